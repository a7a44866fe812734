/*
 * Exercises slope face colouring and a plan file's settings, scene models, drawing and rebuilding.
 * PlanFaceColor is checked alone against a table, while the other tests construct a TRDPlanFile on
 * a fake owner. The plan file asks that owner for colours, layer names and the operation mode, and
 * calls back into it to build models and set edges. The tests then read the plan file's public
 * lists, the streams it wrote or the calls the owner recorded. The owner is declared before the
 * plan files that point to it, so it is destroyed after them.
 */
#include "viewer/roadmodel/RDPlanFile.h"

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"
#include "viewer/scene3d/RDMST.h"

#include <gtest/gtest.h>

#include <random>

namespace kel {
namespace {

// Answers the plan file's questions from plain fields, so a test can change op or fail between
// calls. It also records what comes back: builds counts the slope builds, and drawn keeps the
// model and edge flag of each SetDrawEdge call, in order.
class TFakePlanOwner : public IRDPlanOwner {
public:
    TRDMST mst;
    TACOperation op = TACOperation::acoPlan3D;
    int builds = 0;
    bool fail = false;
    std::vector<std::pair<const TKel3DModel*, bool>> drawn;
    std::vector<std::string> layerNames{"法面-%d", "切土-%d", "盛土%d-%d"};
    TFakePlanOwner() {
        // Colour values encode their own origin: entry 0 holds 1000 to 1099 and entry 1 holds 2000
        // to 2099. A result of 1006 can therefore only be index 6 of entry 0.
        mst.ColorList().SetCount(2);
        for (int e = 0; e < 2; ++e)
            for (int i = 0; i < 100; ++i)
                mst.ColorList().GetItem(e)->Color[static_cast<std::size_t>(i)] = (e + 1) * 1000 + i;
        mst.ColorList().GetItem(0)->Nori2_Mori = 3;
        mst.ColorList().GetItem(0)->Nori2_Kiri = 4;
        mst.ColorList().GetItem(0)->dSlpMori = 0.5;
        mst.ColorList().GetItem(0)->dSlpKiri = 0.3;
    }
    TACOperation ACOperation() const override { return op; }
    const TRDMST* RoadMaster() const override { return &mst; }
    std::int32_t DovColor() const override { return 0x123456; }
    std::string PlnFileName() const override { return "plan.p3d"; }
    void SetDrawEdge(TKel3DModel& m, bool on) override { drawn.emplace_back(&m, on); }
    void Make3DNorimen(TRDPlanFile& P, const TPolylineList*) override {
        ++builds;
        // The fill model goes in before the possible throw, so a failed build leaves one fill
        // model and no cut or dummy ground model from this call.
        P.FNoriModel_Mori.push_back(P.NewModel());
        if (fail)
            throw EKelError("plan file unreadable");
        P.FNoriModel_Kiri.push_back(P.NewModel());
        P.FDmyGrdModel.push_back(P.NewModel());
        // One triangle gives the cut model the three vertices that the scene round trip counts
        // after loading.
        P.FNoriModel_Kiri.back()->AddFace({M3DPoint(0, 0, 0), M3DPoint(1, 0, 0), M3DPoint(0, 1, 0)}, 2, -1);
        TMakePolyline& pl = P.FClipInnerList.Items(P.FClipInnerList.Add());
        pl.AddPoint(0, 0, 0);
    }
    std::int32_t SxfLayerSetCount() const override { return static_cast<std::int32_t>(layerNames.size()); }
    std::string SxfLayerLineName(std::int32_t Idx, std::int32_t) override {
        return layerNames[static_cast<std::size_t>(Idx)];
    }
};

TEST(PlanFaceColor, FollowsTheRuleOfEachLayerKind) {
    // Side 0 is fill and side 1 is cut. The values are the base colour, the wall colour, the step
    // threshold NrKdnDan and the wall factor. The two sides differ in all four, so a mix-up of
    // sides shows in the result.
    TPlanSideColors sides[2] = {{6, 11, 2, 0.5}, {2, 10, 4, 0.3}};
    struct TCase {
        int mk;
        TPlanFaceKind k;
        std::int32_t color;
    } cases[] = {
        {0, {nkHogo, 9, true, 0, true}, 1},   // protective shoulder, whatever else
        {0, {nkKdn, 1, false, 0, false}, 7},  // berm: fill 6 + 1
        {0, {nkKdn, 3, false, 0, false}, 9},  // berm above the fill threshold 2: + 2
        {1, {nkKdn, 4, false, 0, false}, 3},  // cut threshold 4 not below 4
        {1, {nkNone, 0, true, 2, false}, 1},  // earth type 2
        {0, {nkNone, 0, true, 1, true}, 10},  // cut faces on a fill side: the cut wall colour
        {1, {nkNone, 5, true, 0, false}, 8},  // fill faces, 2 < 5: 6 + 2
        {1, {nkNone, 1, false, 0, false}, 1}, // no earth line: base mk
        {0, {nkNone, 3, false, 0, false}, 2}, // no earth line, fill above threshold: 0 + 2
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlanFaceColor(sides, c.mk, c.k), c.color)
            << c.mk << " " << c.k.NrKdnType << " " << c.k.NrKdnNum;
}

TEST(RDPlanFile, SettingsBlockRoundTripsAndEmptyOrLongerBlocksAreRead) {
    TFakePlanOwner owner;
    TRDPlanFile a(nullptr, nullptr, &owner);
    a.FPlotNori = false;
    a.FColorIdx = 5;
    a.FLayerIdx = -2;
    TMemoryStream m;
    a.SaveToStream(m);
    // A four-byte length comes first, then one byte for the flag and four each for the two
    // indexes, 13 bytes in total.
    EXPECT_EQ(m.Size(), 4 + 1 + 4 + 4);
    TRDPlanFile b(nullptr, nullptr, &owner);
    m.SetPosition(0);
    b.LoadFromStream(m);
    EXPECT_FALSE(b.FPlotNori);
    EXPECT_EQ(b.FColorIdx, 5);
    EXPECT_EQ(b.FLayerIdx, -2);

    TRDPlanFile c(nullptr, nullptr, &owner);
    // The length is zero, so no field is read and c keeps its defaults. The byte 0xAA belongs to
    // whatever follows, and a position of 4 proves it was not consumed.
    TMemoryStream empty(std::vector<std::uint8_t>{0, 0, 0, 0, 0xAA});
    c.LoadFromStream(empty);
    EXPECT_TRUE(c.FPlotNori);
    EXPECT_EQ(c.FColorIdx, 0);
    EXPECT_EQ(empty.Position(), 4);

    // A longer block from a newer writer: its tail is skipped.
    TMemoryStream longer;
    // The body is 1 + 4 + 4 + 8 = 17 bytes, of which the reader knows the first nine. The value 99
    // written behind the block comes back only if the last eight are skipped.
    WriteBlock(longer, [](TStream& B) {
        WriteValue(B, std::uint8_t{1});
        WriteValue(B, std::int32_t{7});
        WriteValue(B, std::int32_t{8});
        WriteValue(B, 3.5);
    });
    WriteValue(longer, std::int32_t{99});
    longer.SetPosition(0);
    c.LoadFromStream(longer);
    EXPECT_EQ(c.FLayerIdx, 8);
    std::int32_t next = 0;
    ReadValue(longer, next);
    EXPECT_EQ(next, 99);
    // Prefixes of 1 to 12 bytes cut either the length or the body, and both must raise
    // EStreamError instead of leaving fields silently unread.
    for (std::size_t n = 1; n < m.Bytes().size(); ++n) {
        TMemoryStream cut(std::vector<std::uint8_t>(m.Bytes().begin(), m.Bytes().begin() + n));
        EXPECT_THROW(c.LoadFromStream(cut), EStreamError) << n;
    }
}

TEST(RDPlanFile, SceneFormRoundTripsAndTheDummyGroundIsOptional) {
    TFakePlanOwner owner;
    TRDPlanFile a(nullptr, nullptr, &owner);
    a.MakeNorimen(nullptr);
    TMemoryStream m;
    a.Road3DSaveToStream(m);
    TRDPlanFile b(nullptr, nullptr, &owner);
    m.SetPosition(0);
    b.Road3DLoadFromStream(m);
    EXPECT_EQ(b.FNoriModel_Kiri.size(), 1u);
    EXPECT_EQ(b.FNoriModel_Mori.size(), 1u);
    EXPECT_EQ(b.FDmyGrdModel.size(), 1u);
    EXPECT_EQ(b.FNoriModel_Kiri[0]->VertexCount(), 3);
    TMemoryStream again;
    // Saving the loaded copy must give the same bytes, which also covers model content that the
    // counts above don't look at.
    b.Road3DSaveToStream(again);
    EXPECT_EQ(again.Bytes(), m.Bytes());

    // Ends after the fill slopes: no dummy ground.
    TMemoryStream two;
    // The two zeros are the counts of the cut and fill lists. As b still holds a dummy ground
    // model from the earlier load, an empty list afterwards shows that loading replaces old
    // content.
    WriteValue(two, std::int32_t{0});
    WriteValue(two, std::int32_t{0});
    two.SetPosition(0);
    b.Road3DLoadFromStream(two);
    EXPECT_TRUE(b.FDmyGrdModel.empty());

    std::size_t last = 0;
    // Every offset at the ends, every 7th inside the model records.
    for (std::size_t n = 0; n < m.Bytes().size(); ++n) {
        if (n > 64 && n + 64 < m.Bytes().size() && n % 7 != 0)
            continue;
        TMemoryStream cut(std::vector<std::uint8_t>(m.Bytes().begin(), m.Bytes().begin() + n));
        // A shortened stream may load or raise EStreamError. An exception of another type escapes
        // the handler and fails the test.
        try {
            b.Road3DLoadFromStream(cut);
            last = n;
        } catch (const EStreamError&) {
        }
    }
    EXPECT_LT(last, m.Bytes().size()) << "only cuts at the end of the fill list read";
    // The fixed seed repeats the same damage on every run. Each round flips one bit in a fresh
    // copy of the saved bytes, and the load may succeed or raise EKelError.
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> v = m.Bytes();
        v[rng() % v.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        TMemoryStream mut(v);
        try {
            b.Road3DLoadFromStream(mut);
        } catch (const EKelError&) {
        }
    }
}

TEST(RDPlanFile, ColourTableReadsTheNamedFieldsAndClampsTheEntry) {
    TFakePlanOwner owner;
    TRDPlanFile p(nullptr, nullptr, &owner);
    // With two entries, -1 and 2 are both out of range, and both fall back to entry 0 rather than
    // to the nearest one. Index 0 itself must give the same table.
    for (std::int32_t idx : {-1, 2, 0}) {
        p.FColorIdx = idx;
        p.FixColors();
        EXPECT_EQ(p.FColorTable[0], 0u);
        // Positions in these messages run 201 ahead of the array index: 207 is index 6, hence
        // 1006, and 227 is index 26, hence 1026.
        EXPECT_EQ(p.FColorTable[1], 1006u) << "position 207 of entry 0";
        EXPECT_EQ(p.FColorTable[2], 1011u) << "position 212";
        EXPECT_EQ(p.FColorTable[10], 1025u) << "position 226";
        EXPECT_EQ(p.FColorTable[11], 1026u) << "position 227";
        EXPECT_EQ(p.FColorTable[12], 8421504u);
        EXPECT_EQ(p.FColorTable[13], 0x123456u);
        EXPECT_EQ(p.FSides[0].NrKdnDan, 3) << "fill: Nori2_Mori";
        EXPECT_EQ(p.FSides[1].NrKdnDan, 4) << "cut: Nori2_Kiri";
        EXPECT_DOUBLE_EQ(p.FSides[0].WallFact, 0.5);
        EXPECT_DOUBLE_EQ(p.FSides[1].WallFact, 0.3);
    }
    p.FColorIdx = 1;
    p.FixColors();
    EXPECT_EQ(p.FColorTable[1], 2006u);
    // A new model takes over the colour table, so slot 13 returns the owner's DovColor split into
    // its three bytes.
    auto m = p.NewModel();
    EXPECT_EQ(m->CurAttr()->Mode, 8);
    EXPECT_EQ(m->GetBaseColor(13), RGBTriple(0x12, 0x34, 0x56)) << "high byte first";

    p.FLayerIdx = 7;
    EXPECT_EQ(p.ExportLayerName(3), "盛土1-1") << "beyond the list: the last set, %d as 1";
    p.FLayerIdx = -3;
    EXPECT_EQ(p.ExportLayerName(3), "法面-1");
}

TEST(RDPlanFile, DrawItemsSelectTheModelListsAndEdges) {
    TFakePlanOwner owner;
    TRDPlanFile p(nullptr, nullptr, &owner);
    p.MakeNorimen(nullptr);
    // These are borrowed pointers into the plan file's lists, valid as long as the slopes are not
    // rebuilt.
    const TKel3DModel *cut = p.FNoriModel_Kiri[0].get(), *fill = p.FNoriModel_Mori[0].get(),
                      *dmy = p.FDmyGrdModel[0].get();
    using V = std::vector<std::pair<const TKel3DModel*, bool>>;
    owner.drawn.clear();
    // Item 8 picks the fill slopes and the dummy ground without edges, while item 16 below picks
    // the cut and fill slopes with edges. The vector comparison checks the order of the calls too.
    p.DrawGLObject(TOutputMode::omModel, TRosenOutputType::rtTriangle, nullptr, TDrawType::dtFace, 8, 0.5);
    EXPECT_EQ(owner.drawn, (V{{fill, false}, {dmy, false}}));
    EXPECT_DOUBLE_EQ(fill->LWFactor(), 1.0) << "a factor below 1 draws as 1";
    owner.drawn.clear();
    p.DrawGLObject(TOutputMode::omModel, TRosenOutputType::rtTriangle, nullptr, TDrawType::dtFace, 16, 2.0);
    EXPECT_EQ(owner.drawn, (V{{cut, true}, {fill, true}}));
    EXPECT_DOUBLE_EQ(cut->LWFactor(), 2.0);
    owner.drawn.clear();
    p.FPlotNori = false;
    // 28 is 4 + 8 + 16, so one call asks for three items at once. Switching the slopes off
    // suppresses the dummy ground as well.
    p.DrawGLObject(TOutputMode::omModel, TRosenOutputType::rtTriangle, nullptr, TDrawType::dtFace, 28, 1.0);
    EXPECT_TRUE(owner.drawn.empty());
    try {
        // FPlotNori is still false here, so the output mode is rejected even when there would be
        // nothing to draw.
        p.DrawGLObject(TOutputMode::omDXF, TRosenOutputType::rtTriangle, nullptr, TDrawType::dtFace, 4, 1.0);
        FAIL();
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "calling Rule Error");
    }
}

TEST(RDPlanFile, RebuildsOnlyInPlan3DOrViewerModeAndPrefixesBuildErrors) {
    TFakePlanOwner owner;
    owner.op = TACOperation::acoPlan;
    TRDPlanFile p(nullptr, nullptr, &owner);
    p.RecreateObj(true, TDrawType::dtFace);
    EXPECT_EQ(owner.builds, 0);
    owner.op = TACOperation::acoPlan3D;
    p.RecreateObj(true, TDrawType::dtFace);
    EXPECT_EQ(owner.builds, 1);
    EXPECT_EQ(p.FClipInnerList.Count(), 1);
    p.FPlotNori = false;
    p.RecreateObj(true, TDrawType::dtFace);
    EXPECT_EQ(p.FClipInnerList.Count(), 0) << "hidden slopes cut nothing out of the ground";
    owner.fail = true;
    try {
        p.MakeNorimen(nullptr);
        FAIL();
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "MakeNorimen: plan file unreadable\n");
    }
    // The count is 1 and not 2, so models of earlier builds were dropped before the failing build
    // added its own.
    EXPECT_EQ(p.FNoriModel_Mori.size(), 1u) << "models built before the failure stay";
}

} // namespace
} // namespace kel
