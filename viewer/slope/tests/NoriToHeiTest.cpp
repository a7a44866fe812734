#include "viewer/slope/NoriToHei.h"

#include "core/base/AppPaths.h"
#include "core/base/Registry.h"
#include "engine/dovcalc/tests/DovCalcFixture.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "viewer/routecache/tests/RoadFixture.h"
#include "viewer/slope/NoriHead.h"
#include "viewer/slope/NoriMst.h"
#include "viewer/slope/tests/SlopeHeads.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

using test::AddHead;
using test::RoadFixture;

struct Out {
    std::unique_ptr<THeiData> hei[2];
    std::unique_ptr<TJsfData> jsf[2];
};

Out Convert(RoadFixture& f, TNorimen& n, int km, bool withOfk = false) {
    Out o;
    NoriToHei(f.Syu(), f.Jsf(), withOfk ? f.Ofk() : nullptr, &n, true, km, o.hei[0], o.hei[1], o.jsf[0],
              o.jsf[1], true, false, true, nullptr, nullptr, false, false);
    return o;
}

// The converter form is read from the settings store at each conversion.
class ConverterForm : public ::testing::Test {
protected:
    void SetUp() override {
        TRegistryIniFile s(GetAppRegKeyPath());
        had = s.ValueExists("SECT", "GblIsNewFormX");
        old = s.ReadBool("SECT", "GblIsNewFormX", true);
        s.DeleteKey("SECT", "GblIsNewFormX");
        s.UpdateFile();
    }
    void TearDown() override {
        TRegistryIniFile s(GetAppRegKeyPath());
        if (had)
            s.WriteBool("SECT", "GblIsNewFormX", old);
        else
            s.DeleteKey("SECT", "GblIsNewFormX");
        s.UpdateFile();
    }
    static void Set(bool v) {
        TRegistryIniFile s(GetAppRegKeyPath());
        s.WriteBool("SECT", "GblIsNewFormX", v);
        s.UpdateFile();
    }
    bool had = false, old = true;
};

TEST_F(ConverterForm, NewFormUnlessTheStoreSaysOtherwise) {
    EXPECT_TRUE(IsNewFormX());
    RoadFixture f(100, 0, 0);
    TNorimen n;
    AddHead(n, 0, 1, 0, 1);
    AddHead(n, 100, 1, 0, 1);
    Out a = Convert(f, n, 3);
    ASSERT_TRUE(a.jsf[1]);
    EXPECT_EQ(a.jsf[1]->GetData(0)->Data()[1].InpFlg, 0x1000); // the new form marks its points
    Set(false);
    EXPECT_FALSE(IsNewFormX());
    Out b = Convert(f, n, 3);
    EXPECT_EQ(b.jsf[1]->GetData(0)->Data()[1].InpFlg, 0);
    Set(true);
    EXPECT_TRUE(IsNewFormX());
}

TEST(NoriToHeiConversion, HeadsOutsideTheRouteGiveEmptyLines) {
    RoadFixture f(100, 0, 0);
    TNorimen n;
    AddHead(n, -5, 1, 0, 1);
    AddHead(n, 100.01, 1, 0, 1);
    Out o = Convert(f, n, 3);
    ASSERT_TRUE(o.hei[0] && o.hei[1]);
    EXPECT_EQ(o.hei[0]->BlockCount(), 0);
    EXPECT_EQ(o.hei[1]->BlockCount(), 0);
    EXPECT_FALSE(o.jsf[0]);
    EXPECT_FALSE(o.jsf[1]);
    Out none;
    NoriToHei(nullptr, nullptr, nullptr, &n, true, 3, none.hei[0], none.hei[1], none.jsf[0], none.jsf[1],
              true, false, true, nullptr, nullptr, false, false);
    EXPECT_EQ(none.hei[0]->BlockCount(), 0);
}

TEST(NoriToHeiConversion, TiersOnOneSideOnly) {
    RoadFixture f(100, 0, 0);
    TNorimen n;
    AddHead(n, 0, 0, 0, 3);
    AddHead(n, 100, 0, 0, 3);
    Out o = Convert(f, n, 3);
    EXPECT_EQ(o.hei[0]->BlockCount(), 21);
    EXPECT_EQ(o.hei[1]->BlockCount(), 0);
    EXPECT_TRUE(o.jsf[0]);
    EXPECT_FALSE(o.jsf[1]);
}

TEST(NoriToHeiConversion, OnlyTheSelectedKindGivesItems) {
    RoadFixture f(100, 0, 0);
    TNorimen n;
    AddHead(n, 0, 1, 1, 2);
    AddHead(n, 100, 1, 1, 2);
    Out o = Convert(f, n, 1);
    ASSERT_EQ(o.hei[1]->BlockCount(), 14);
    for (int b = 0; b < 14; ++b)
        EXPECT_EQ(o.hei[1]->GetDataCounts(b), 0);
    EXPECT_EQ(Convert(f, n, 2).hei[1]->GetDataCounts(0), 1);
}

TEST(NoriToHeiConversion, SectionRangesAreLeftOutWithAWidthBlock) {
    RoadFixture f(100, 0, 0);
    f.AddArea(0, {{16, 5, 0, 0}}, {{16, 5, 0, 0}});
    TNorimen n;
    AddHead(n, 0, 1, 0, 1);
    AddHead(n, 100, 1, 0, 1);
    n.kukanDataLR().GetData(1).Add("", 20, 30);
    Out o = Convert(f, n, 3, true);
    ASSERT_EQ(o.hei[1]->GetDataCounts(0), 2);
    EXPECT_DOUBLE_EQ(o.hei[1]->GetBlocks(0)->DATA[0].lsta2, 20);
    EXPECT_DOUBLE_EQ(o.hei[1]->GetBlocks(0)->DATA[1].lsta1, 30);
    // Without a width block the ranges stay.
    EXPECT_EQ(Convert(f, n, 3, false).hei[1]->GetDataCounts(0), 1);
    // A range over the whole route leaves nothing.
    n.kukanDataLR().GetData(1).Add("", -10, 110);
    Out w = Convert(f, n, 3, true);
    for (int b = 0; b < w.hei[1]->BlockCount(); ++b)
        EXPECT_EQ(w.hei[1]->GetDataCounts(b), 0);
}

TEST(NoriToHeiConversion, RoadEdgeBreakInsideACutItemSplitsIt) {
    // The width rows at 0, 20 and 40 are breaks of the road edge: the cut
    // lines are split there at road edge + margin + their distance from
    // line 0.
    RoadFixture f(100, 0, 0);
    f.AddArea(0, {{16, 5, 0, 0}}, {{16, 5, 0, 0}}, 3, 20.0);
    TNorimen n;
    AddHead(n, 0, 1, 0, 1, 1.0);
    AddHead(n, 100, 1, 0, 1, 1.0);
    Out o = Convert(f, n, 3, true);
    const int items = o.hei[1]->GetDataCounts(0);
    ASSERT_GE(items, 3);
    const TTeskHEI_BLOCK* b = o.hei[1]->GetBlocks(0);
    EXPECT_DOUBLE_EQ(b->DATA[0].lsta2, 20);
    EXPECT_DOUBLE_EQ(b->DATA[0].d2, 5 + 1.0); // road edge 5, margin 1, line 0 itself
    EXPECT_DOUBLE_EQ(o.hei[1]->GetBlocks(1)->DATA[0].d2, 5 + 1.0 + 3);
}

TEST(NoriToHeiConversion, BoundaryStepWithoutADrawingLeavesTheHeads) {
    RoadFixture f(100, 0, 0);
    TNorimen n;
    AddHead(n, 0, 1, 0, 1);
    AddHead(n, 50, 1, 0, 1).SetstaType(3);
    AddHead(n, 100, 1, 1, 1);
    Out o;
    NoriToHei(f.Syu(), f.Jsf(), nullptr, &n, true, 3, o.hei[0], o.hei[1], o.jsf[0], o.jsf[1], true, false,
              true, nullptr, nullptr, true, false);
    EXPECT_EQ(n.Count(), 3);
    EXPECT_EQ(n[1].staType(), 3);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// A level road at 0 with 5 m lanes over the ground z = -0.04 (x - 50):
// cut before station 50, fill after it.
class BoundaryConversion : public dctest::DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        auto z = [](double x) { return -0.04 * (x - 50); };
        AddTri({-20, -60, z(-20)}, {220, -60, z(220)}, {220, 60, z(220)});
        AddTri({-20, -60, z(-20)}, {220, 60, z(220)}, {-20, 60, z(-20)});
        Index();
        road.AddArea(0, {{16, 5, 0, 0}}, {{16, 5, 0, 0}});
        nori.NoriMst().Assign(TNoriMst(TNoriMst::TBuiltIn{}));
        for (double s : {20.0, 80.0}) {
            TNoriHead& h = nori.AddNoriHead();
            h.Setsta(s);
            h.SetstaType(1);
            for (int lr = 0; lr < 2; ++lr) {
                h.SetPata(lr, s < 50 ? 0 : 1);
                h.SetMstIdx(lr, 0, 0); // the first cut and fill blocks of the master
                h.SetMstIdx(lr, 1, 0);
                h.SetOD(lr, lr == 0 ? -5 : 5);
                h.Setdansuu(lr, 1);
                TNoriData& d = *h.Getdata(lr, 0);
                d.noriG = 1;
                d.noriH = 5;
                d.noriY = lr == 0 ? -5 : 5;
                h.NoriKeisan(lr);
            }
        }
    }
    RoadFixture road{100, 0, 0};
    TNorimen nori;
};

TEST_F(BoundaryConversion, BoundaryHeadsAreAddedAtTheGroundCrossing) {
    Out o;
    NoriToHei(road.Syu(), road.Jsf(), road.Ofk(), &nori, true, 3, o.hei[0], o.hei[1], o.jsf[0], o.jsf[1],
              true, false, true, nullptr, p_, true, false);
    // Two boundary heads a double section apart at the crossing, between
    // the two heads given.
    ASSERT_EQ(nori.Count(), 4);
    EXPECT_DOUBLE_EQ(nori[0].sta(), 20);
    EXPECT_NEAR(nori[1].sta(), 50, 3e-7);
    EXPECT_NEAR(nori[2].sta() - nori[1].sta(), 1e-5, 1e-9);
    EXPECT_DOUBLE_EQ(nori[3].sta(), 80);
    for (int i : {1, 2}) {
        EXPECT_TRUE(nori[i].IsBoundary() || nori[i].IsBoundaryDummy()) << i;
        EXPECT_FALSE(nori[i].ValidStaType2()) << i;
    }
    // The cut boundary takes its kind from the level ground there (the
    // default kind, cut); its partner stands for the fill head at 80.
    EXPECT_EQ(nori[1].GetPata(1), 0);
    EXPECT_EQ(nori[2].GetPata(1), 1);
    // A second run replaces them instead of adding more.
    NoriToHei(road.Syu(), road.Jsf(), road.Ofk(), &nori, true, 3, o.hei[0], o.hei[1], o.jsf[0], o.jsf[1],
              true, false, true, nullptr, p_, true, false);
    EXPECT_EQ(nori.Count(), 4);
    EXPECT_GT(o.hei[1]->BlockCount(), 0);
}

} // namespace
} // namespace kel
