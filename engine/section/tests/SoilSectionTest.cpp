// Soil sections from a drawing, through a fake drawing that answers the
// cross-section cut with fixed pieces.
#include "engine/section/SoilSection.h"
#include "engine/section/DosouList.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

using Piece = std::vector<std::pair<double, double>>; // (offset, elevation)

// Gives the same pieces at each enabled station it is asked for, and records the calls, the modes
// and the stations, so that a test can tell whether a cut took place and for which stations.
class FakeDrawing : public IDosouDrawing {
public:
    std::vector<std::vector<TDosouSurfaceMaterial>> layers;
    std::vector<TSurfaceAttrInfo> attrs;  // one per soil layer
    std::vector<Piece> ground;            // pieces of the ground line
    // The outer index is the soil layer and has to follow the order of attrs, since a line takes
    // its name and materials from there.
    std::vector<std::vector<Piece>> soil; // per layer, pieces
    int calls = 0;
    std::vector<double> stationsAsked;

    bool HasSoilLayers() override { return !layers.empty(); }
    std::vector<std::vector<TDosouSurfaceMaterial>> SoilLayerMaterials() override { return layers; }
    int32_t PolyInter(const TTeskSYU&, double, double, TJO_CalcModes Modes, bool,
                      IPolyInterXyd& Ans) override {
        ++calls;
        modes = Modes;
        // The cast is unchecked, so this fake works only for callers that pass a TPolyInterXyd as
        // the answer object.
        auto& x = *static_cast<TPolyInterXyd*>(Ans.GetSelf());
        x.ClearAnsData();
        // Without attributes the answer gets a null pointer, not a pointer to an empty vector.
        x.SetSoilAttrs(attrs.empty() ? nullptr : &attrs);
        for (int32_t i = 0; i < x.GetCount(); ++i) {
            if (!x.GetEnabled(i))
                continue;
            stationsAsked.push_back(x.GetSta(i));
            for (const Piece& p : ground)
                x.Item(i).MeshPoly().AddXydList(ListOf(p), true);
            for (size_t k = 0; k < soil.size(); ++k)
                for (const Piece& p : soil[k])
                    x.Item(i).SoilItem(int32_t(k))->AddXydList(ListOf(p), true);
        }
        x.AdjustEmptyData();
        return 0;
    }
    TJO_CalcModes modes;

private:
    // Turns one piece into a point list. The offset goes in twice, as first and third argument,
    // and the elevation last.
    static std::unique_ptr<TInterXYDList> ListOf(const Piece& p) {
        auto l = std::make_unique<TInterXYDList>();
        for (auto [dd, z] : p)
            l->AddXyd(dd, 0, dd, z);
        return l;
    }
};

TTeskSYU gAps{};

class SoilSection : public ::testing::Test {
protected:
    void SetUp() override {
        for (double s : {0.0, 20.0, 40.0})
            list.AddSta(s);
        // Two ground pieces with a gap from -2 to 2 and a step from 5 to 6, so a joined line shows
        // where the second piece begins.
        fake.ground = {{{-10, 5}, {-2, 5}}, {{2, 6}, {10, 6}}};
    }
    TAowDosouList list;
    FakeDrawing fake;
};

TEST_F(SoilSection, GroundPiecesJoinIntoOneLineWithoutSoilLayers) {
    EXPECT_TRUE(list.CalcByDov(fake, gAps, -10, 10));
    EXPECT_EQ(TJO_CalcModes{5}, fake.modes);
    for (int32_t i = 0; i < 3; ++i) {
        const TAowDosouData& d = list.Items(i);
        EXPECT_TRUE(d.IsCalced);
        // Two pieces of two points each make four points in offset order; index 2 is therefore the
        // start of the second piece, at elevation 6.
        ASSERT_EQ(4, d.GenLine().Count());
        EXPECT_EQ(5.0, d.GenLine()[0].dX);   // X the elevation
        EXPECT_EQ(-10.0, d.GenLine()[0].dY); // Y the offset
        EXPECT_EQ(6.0, d.GenLine()[2].dX);
        EXPECT_EQ(0, d.SoilLines().Count());
        EXPECT_EQ(0, d.AttrArea().Count());
    }
    EXPECT_EQ(0, list.AttrList().Count());
    EXPECT_TRUE(list.DovName().empty());
}

TEST_F(SoilSection, SoilLayersSeedTheAttributesAndGiveSoilLines) {
    // In a layer entry the coefficient belongs to the second name: 砂 gets 1.1, 粘土 1.3 and 礫 1.4.
    fake.layers = {{{kGenkyouChikei, "砂", 1.1}, {"砂", "粘土", 1.3}}, {{"粘土", "礫", 1.4}}};
    fake.attrs = {{"層1", "上層", "砂", "粘土", {}}, {"層2", "", "粘土", "礫", {}}};
    fake.soil = {{{{-10, 3}, {-1, 3}}, {{1, 3}, {10, 3}}}, {{{-10, 1}, {10, 1}}}};
    list.SetIsSkipZero(false);
    EXPECT_TRUE(list.CalcByDov(fake, gAps, -10, 10));
    EXPECT_EQ(TJO_CalcModes{4}, fake.modes);
    const TAowAttrList& a = list.AttrList();
    ASSERT_EQ(3, a.Count()); // 現況地形 removed
    EXPECT_EQ("砂", a.Items(0).AttrName);
    EXPECT_DOUBLE_EQ(1.1, a.Items(0).DosouKei);
    EXPECT_EQ("粘土", a.Items(1).AttrName);
    EXPECT_DOUBLE_EQ(1.3, a.Items(1).DosouKei);
    EXPECT_DOUBLE_EQ(1.4, a.Items(2).DosouKei);
    const TAowDosouData& d = list.Items(1);
    // One line per piece, not per layer: two pieces of 層1 and one of 層2 make three, and both
    // pieces of 層1 carry its name and description.
    ASSERT_EQ(3, d.SoilLines().Count()); // the first layer crossed twice
    EXPECT_EQ("層1", d.SoilLines().Items(0).Name);
    EXPECT_EQ("層1", d.SoilLines().Items(1).Name);
    EXPECT_EQ("上層", d.SoilLines().Items(1).Desc);
    EXPECT_EQ("粘土", d.SoilLines().Items(1).Lower);
    EXPECT_EQ(3u, d.AttrList().size());
    EXPECT_EQ(3, d.AttrArea().Count());

    // Stations already calculated are not cut again.
    fake.calls = 0;
    EXPECT_FALSE(list.CalcByDov());
    EXPECT_EQ(0, fake.calls);
}

TEST_F(SoilSection, AKnownAttributeListTakesNoCoefficientsFromTheLayers) {
    // One entry already in the list is enough to stop the seeding. 粘土 stands only in the layer
    // materials and stays out, while 砂 and 新 come in through the attributes of the cut, 新 with the
    // coefficient 1.0.
    list.AttrList().AddAttr("既存", 2.0);
    fake.layers = {{{"砂", "粘土", 1.3}}};
    fake.attrs = {{"層1", "", "砂", "新", {}}};
    fake.soil = {{{{-10, 3}, {10, 3}}}};
    EXPECT_TRUE(list.CalcByDov(fake, gAps, -10, 10));
    ASSERT_EQ(3, list.AttrList().Count());
    EXPECT_EQ("既存", list.AttrList().Items(0).AttrName);
    EXPECT_EQ(-1, list.AttrList().SearchAttrName("粘土"));
    EXPECT_DOUBLE_EQ(1.0, list.AttrList().Items(list.AttrList().SearchAttrName("新")).DosouKei);
}

TEST_F(SoilSection, OnlyEnabledUncalculatedStationsAndTheOverloadRecalculates) {
    list.Items(0).IsCalced = true;
    // A marker point: if the new calculation added to the old line instead of replacing it, the
    // count at the end would be 5, not 4.
    list.Items(0).GenLine().AddPoint(TPointX{99, 0, 0});
    // The list's own calculation skips calculated and disabled stations.
    auto old = SetDosouDrawingLoader(nullptr);
    EXPECT_FALSE(list.CalcByDov()); // no alignment, no file, no loader
    SetDosouDrawingLoader(old);
    list.SetStaEnabled(2, false);
    EXPECT_TRUE(list.CalcByDov(fake, gAps, -10, 10));
    EXPECT_EQ((std::vector<double>{0, 20}), fake.stationsAsked); // every enabled one anew
    EXPECT_FALSE(list.Items(2).IsCalced);
    EXPECT_EQ(4, list.Items(0).GenLine().Count());

    TAowDosouList all;
    all.AddSta(0);
    all.Items(0).IsCalced = true;
    FakeDrawing f2;
    // The layers are there so that unwanted seeding would show up as names in the attribute list.
    f2.layers = {{{"砂", "粘土", 1.3}}};
    // Nothing to calculate: no cut and no seeding (reached through the
    // overload after marking the station calculated again).
    all.SetStaEnabled(0, false);
    EXPECT_FALSE(all.CalcByDov(f2, gAps, -10, 10));
    EXPECT_EQ(0, f2.calls);
    EXPECT_EQ(0, all.AttrList().Count());
}

} // namespace
} // namespace kel
