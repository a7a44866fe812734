#include "viewer/scene/NoseSurface.h"

#include "NoseRouteFixture.h"

#include "alignment/Sorvan.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/roaddata/HeiData.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

using test::NoseRouteFixture;

using test::FaceCount;

// ---- the grid ---------------------------------------------------------------

TEST(RampGrid, HeightStepTakesSecondColumn) {
    struct Case {
        double h1, h2;
        int columns; // columns written
        int nMh;     // of the second column
    };
    const Case cases[] = {
        {10.0, 10.0, 1, 0},
        {10.0, 10.0 + 0.9e-6, 1, 0}, // within 1e-6: one column
        {10.0, 10.15, 2, 1},         // rising step
        {10.15, 10.0, 2, -1},        // falling step
    };
    for (const Case& c : cases) {
        TXydz30List g;
        ASSERT_TRUE(g.InitFkListPlain(4));
        g.Add(120);
        TXYDZ p;
        p.nn = 1;
        p.xx1 = 3;
        p.yy1 = 4;
        g.SetData(p, 1, c.h1, c.h2);
        const TXYDZ30& row = g.last();
        EXPECT_EQ(row[1].nn, 1);
        EXPECT_DOUBLE_EQ(row[1].zz1, c.h1);
        EXPECT_EQ(row[1].NoseIdx, 1);
        EXPECT_EQ(row[1].nMh, 0);
        if (c.columns == 2) {
            EXPECT_EQ(row[2].nn, 1);
            EXPECT_DOUBLE_EQ(row[2].zz1, c.h2);
            EXPECT_DOUBLE_EQ(row[2].xx1, 3);
            EXPECT_EQ(row[2].nMh, c.nMh);
        } else {
            EXPECT_EQ(row[2].nn, 0);
        }
    }
}

TEST(RampGrid, RowsGrowAndStartEmpty) {
    TXydz30List g;
    g.InitFkListPlain(2);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(g.Add(i * 2.0), i);
        TXYDZ p;
        p.nn = 1;
        g.SetData(p, 1, 0, 0);
    }
    EXPECT_EQ(g.Count(), 300);
    EXPECT_DOUBLE_EQ(g.GetSta(299), 598.0);
    EXPECT_EQ(g.GetItems(150)[1].nn, 1);
    EXPECT_EQ(g.GetItems(150)[0].nn, 0);
    // Rows taken back into use by the count start empty too.
    g.SetCount(100);
    g.SetCount(200);
    EXPECT_EQ(g.GetItems(150)[1].nn, 0);
    EXPECT_EQ(g.GetItems(99)[1].nn, 1);
    g.Clear();
    EXPECT_EQ(g.Count(), 0);
    EXPECT_EQ(g.Add(5), 0);
    EXPECT_EQ(g.last()[1].nn, 0);
}

TEST(RampGrid, SubstituteForAMissingStepPoint) {
    TXydz30List g;
    g.InitFkListPlain(5);
    g.Add(0);
    const double mh[2] = {0.1, 0.25};
    double h1 = -1, h2 = -1;
    EXPECT_EQ(g.MakeDmyMh(3, mh, h1, h2).nn, 0); // nothing set before column 3
    EXPECT_EQ(h1, 0);
    TXYDZ p;
    p.nn = 1;
    p.xx1 = 7;
    g.SetData(p, 1, 5.0, 5.0);
    const TXYDZ d = g.MakeDmyMh(3, mh, h1, h2);
    EXPECT_EQ(d.nn, 1);
    EXPECT_DOUBLE_EQ(d.xx1, 7);
    EXPECT_DOUBLE_EQ(h1, 5.1);
    EXPECT_DOUBLE_EQ(h2, 5.25);
}

TEST(RampGrid, NoseNeedingMoreThanThirtyColumnsIsRefused) {
    TCNoseData n;
    for (int i = 0; i < 31; ++i)
        n.DAT.NoseFK[i].Kind = 0;
    n.DAT.NoseNN = 30;
    TXydz30List g;
    EXPECT_TRUE(g.InitFkList(n));
    EXPECT_EQ(g.FkCount(), 30);
    n.DAT.NoseNN = 31;
    EXPECT_FALSE(g.InitFkList(n));
    EXPECT_EQ(g.FkCount(), 0);
    EXPECT_TRUE(g.FkList().empty());
    EXPECT_FALSE(g.InitFkListPlain(31));
    // Nothing is written beyond a row, even for an entry past the columns.
    g.InitFkListPlain(30);
    g.Add(0);
    TXYDZ p;
    p.nn = 1;
    g.SetData(p, 29, 1.0, 2.0); // the step's second column would be 30
    EXPECT_EQ(g.last()[29].nn, 1);
}

TEST(RampGrid, RampLineWithHeightStepTakesTwoColumns) {
    test::NoseFixture f;
    TCNoseData& n = f.nose;
    // A step of 0.15 between the ramp's first and second right components.
    TTeskOFK_MST_DATA& right = f.r.Ofk()->AREA[0].FK.MstBlk->DATA[1];
    right.mh[1] = 0.15;
    int stepLine = -1;
    for (int b = 0; b < 8 && stepLine < 0; ++b) {
        double mh[2];
        if (n.CalcRampMh(b, mh))
            stepLine = b;
    }
    ASSERT_GE(stepLine, 0);
    n.DAT.NoseNN = 3;
    n.DAT.NoseFK[0] = {0, 1, 0, 0, 0, 0, 0};
    n.DAT.NoseFK[1] = {1, 1, stepLine, 0, 1, 0, 0};
    n.DAT.NoseFK[2] = {1, 16, stepLine + 1 == 8 ? 0 : (stepLine == 0 ? 7 : 0), 0, 1, 0, 0};
    double mh[2];
    const bool thirdSteps = n.CalcRampMh(n.DAT.NoseFK[2].Index, mh);
    TXydz30List g;
    ASSERT_TRUE(g.InitFkList(n));
    ASSERT_EQ(g.FkList().size(), 3u);
    EXPECT_EQ(g.FkList()[0], 0);
    EXPECT_EQ(g.FkList()[1], 1);
    EXPECT_EQ(g.FkList()[2], 3);
    EXPECT_EQ(g.FkCount(), thirdSteps ? 5 : 4);
}

// ---- colours ----------------------------------------------------------------

TEST(RampColors, ComponentKindsMapToColourSlots) {
    TCNoseData n;
    const int codes[] = {1, 16, 19, 17, 18, 32, 48, 64, 99};
    const int slots[] = {0, 1, 1, 2, 3, 4, 5, 6, 7};
    n.DAT.NoseNN = 9;
    for (int i = 0; i < 9; ++i)
        n.DAT.NoseFK[i] = {0, codes[i], i, 0, -1, 0, 0};
    for (int i = 0; i < 9; ++i) {
        // Main-line entries take the colours of that nose's main line.
        EXPECT_EQ(RampColorIndex(n, i, 0), 30 + slots[i]) << codes[i];
        EXPECT_EQ(RampColorIndex(n, i, 1), 60 + slots[i]) << codes[i];
    }
    for (int i = 0; i < 9; ++i)
        n.DAT.NoseFK[i].Kind = 1;
    // Ramp entries take the ramp's own colours. With the nose points all
    // at 0, f = (SgnDC < 0) != (SgnLC = SgnLR) is true, so an entry on
    // side 0 looks for a right-side entry of component max(k - 1, 0);
    // there is none, so each keeps its own slot.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(RampColorIndex(n, i, 1), slots[i]) << codes[i];
}

TEST(RampColors, RampEntryTakesColourOfInnerNeighbour) {
    TCNoseData n;
    n.DAT.NoseNN = 3;
    n.DAT.NoseFK[0] = {0, 1, 0, 0, 0, 0, 0};
    n.DAT.NoseFK[1] = {1, 1, 0, 2, 0, 0, 0};  // lane, component 2, side 0
    n.DAT.NoseFK[2] = {1, 17, 0, 1, 0, 0, 0}; // code 17, component 1, side 0
    // f is true (see above): the side-0 entry of component 2 looks for a
    // side-0 entry (f = (1 < 0) is false) of component 1: entry 2, slot 2.
    EXPECT_EQ(RampColorIndex(n, 1, 0), 2);
    // Entry 2 (component 1) looks for component 0 on side 0: none, own slot.
    EXPECT_EQ(RampColorIndex(n, 2, 0), 2);
    // A side-1 entry does not look further (its side flag equals f).
    n.DAT.NoseFK[1].Side = 1;
    EXPECT_EQ(RampColorIndex(n, 1, 0), 0);
}

TEST(RampColors, RampWithoutValidNosesHasOnlyItsBaseColours) {
    NoseRouteFixture r;
    const int set1 = r.mst.ColorList().Add("second", false);
    TRDCrolor* c0 = r.mst.ColorList().GetItem(0);
    TRDCrolor* c1 = r.mst.ColorList().GetItem(set1);
    for (int k = 0; k < 30; ++k) {
        c0->Color[std::size_t(k)] = 0x010000 * k + 0x11;
        c1->Color[std::size_t(k)] = 0x000100 * k + 0x22;
    }
    TKel3DModel_Ramp model(nullptr);
    r.ramp.FColorIdx = set1;
    MakeRamp(model, r.ramp, r.ctx);
    for (int k = 0; k < 30; ++k) {
        EXPECT_EQ(model.GetBaseTColor(k), std::uint32_t(c1->Color[std::size_t(k)])) << k;
        // Without noses both main-line sets default to set 0.
        EXPECT_EQ(model.GetBaseTColor(30 + k), std::uint32_t(c0->Color[std::size_t(k)])) << k;
        EXPECT_EQ(model.GetBaseTColor(60 + k), std::uint32_t(c0->Color[std::size_t(k)])) << k;
    }
    EXPECT_EQ(FaceCount(model), 0u);
    EXPECT_EQ(r.romen.Count(), 0);
    // An index past the sets falls back to set 0.
    r.ramp.FColorIdx = 7;
    SetRampColors(model, r.ramp, &r.mst);
    EXPECT_EQ(model.GetBaseTColor(5), std::uint32_t(c0->Color[5]));
}

// ---- surfaces -----------------------------------------------------------------

// The main line runs along X; the ramp leaves to the right (+Y) from
// (100, 6) at atan(0.1). Every surface point lies between the main line's
// left edge (7 left) and the ramp's right edge, and inside the nose range.
TEST(RampSurface, FacesLieBetweenTheTwoRoutesEdges) {
    for (bool drawnOut : {false, true}) {
        SCOPED_TRACE(drawnOut ? "drawn-out nose" : "plain nose");
        NoseRouteFixture r;
        if (drawnOut)
            r.f.BreakLineOnC();
        TCNoseData& n = r.LinkNose();
        ASSERT_EQ(n.isHiki(), drawnOut);
        ASSERT_GT(n.DAT.NoseNN, 0);
        TKel3DModel_Ramp model(nullptr);
        MakeRamp(model, r.ramp, r.ctx);
        ASSERT_GT(FaceCount(model), 0u);
        const double th = r.f.th;
        const TNoseRange range = SortRange(n.DAT.dNoseSta[0], n.DAT.dNoseSta[1]);
        for (int i = 0; i < model.VertexCount(); ++i) {
            // Model vertices hold plan points with X and Y exchanged.
            const TPointX& v = model.Vertices()[i];
            const TPointX p{v.dY, v.dX, v.dZ};
            // Ramp's right edge: 3.5 + 2.0 right of the ramp's centre line.
            const double rampCentreY = 6 + (p.dX - 100) * std::tan(th);
            const double rampRightY = rampCentreY + 5.5 / std::cos(th);
            EXPECT_GE(p.dY, -7.0 - 1e-6) << i;
            EXPECT_LE(p.dY, rampRightY + 1e-6) << i;
            EXPECT_GE(p.dX, range[0] - 25) << i;
            EXPECT_LE(p.dX, range[1] + 25) << i;
        }
    }
}

} // namespace
} // namespace kel

namespace kel {
namespace {

using test::NoseRouteFixture;

int PointTotal(const TPolylineList& l) {
    int n = 0;
    for (int i = 0; i < l.Count(); ++i)
        n += l[i].Count();
    return n;
}

// Rows at the main line's stations every 5 m inside the nose range.
int RowsInRange(const TCNoseData& n, const TStaList& L, const TNoseRange* excluded) {
    const TNoseRange r = RampNoseRange(n);
    int rows = 0;
    for (int i = 0; i < L.Count(); ++i) {
        const double s = L.Items(i);
        if (!StaInRange(r, s))
            continue;
        if (excluded && s > std::min((*excluded)[0], (*excluded)[1]) + 1e-6 &&
            s < std::max((*excluded)[0], (*excluded)[1]) - 1e-6)
            continue;
        ++rows;
    }
    return rows;
}

TEST(RampOutline, OneClosedOutlineAroundTheGore) {
    NoseRouteFixture r;
    TCNoseData& n = r.LinkNose();
    ASSERT_TRUE(MakeRampAreaRows(r.ramp, 0, r.ctx));
    ASSERT_EQ(r.romen.Count(), 1);
    const TMakePolyline& o = r.romen[0];
    // Two edge points a row, and the nose tip in the last row.
    const int rows = RowsInRange(n, r.mainSta, &n.DAT.StaNC);
    ASSERT_GT(rows, 2);
    EXPECT_GE(o.Count(), 2 * rows);
    EXPECT_LE(o.Count(), 2 * rows + 2);
    EXPECT_GT(o.Menseki(), 0.0);
    EXPECT_FALSE(o.HasCrossPoint());
    // The same outline once more with the surfaces' heights (the plain one
    // has none), which the ground is closed up to.
    ASSERT_EQ(r.paved.Count(), 1);
    const TMakePolyline& h = r.paved[0];
    ASSERT_EQ(h.Count(), o.Count());
    for (int i = 0; i < o.Count(); ++i) {
        EXPECT_EQ(h[i].dX, o[i].dX);
        EXPECT_EQ(h[i].dY, o[i].dY);
        EXPECT_EQ(o[i].dZ, 0);
        EXPECT_GT(std::fabs(h[i].dZ), 1e-3) << i;
    }
}

// Rows where no edge line has a point (all cells empty) add nothing to the
// outline: the empty cells are no place on the ground.
TEST(RampOutline, RowsWithoutPointsAreLeftOut) {
    NoseRouteFixture r;
    r.LinkNose();
    TXydz30List rows(3);
    auto set = [&](int c, double x, double y) {
        TXYDZ& p = rows.last()[std::size_t(c)];
        p.nn = 1;
        p.xx1 = x;
        p.yy1 = y;
        p.zz1 = 10;
    };
    rows.Add(100); // empty before the points begin
    rows.Add(110);
    set(1, 110, 6);
    set(2, 110, 9);
    rows.Add(120);
    set(1, 120, 6);
    set(2, 120, 10);
    rows.Add(130); // empty after them
    TPolylineList areas;
    AddRampAreas(r.ramp, 0, rows, true, areas);
    ASSERT_EQ(areas.Count(), 1);
    const TMakePolyline& o = areas[0];
    ASSERT_EQ(o.Count(), 4);
    for (const TPointX& p : o.Points()) {
        EXPECT_GE(p.dX, 110) << "a point of an empty row";
        EXPECT_LE(p.dX, 120);
    }
    EXPECT_NEAR(std::fabs(o.Menseki()), 10 * 3.5, 1e-9);
}

TEST(RampOutline, ExcludedRangeDropsTheRowsStrictlyInside) {
    NoseRouteFixture r;
    TCNoseData& n = r.LinkNose();
    ASSERT_TRUE(MakeRampAreaRows(r.ramp, 0, r.ctx));
    const int all = PointTotal(r.romen);
    const TNoseRange range = RampNoseRange(n);
    // Exclude three inner stations: the range from one grid station to the
    // station 20 m on; its ends still make rows.
    const double a = std::ceil(range[0] / 5) * 5 + 10;
    n.DAT.StaNC = {{a, a + 20}};
    r.romen.Clear();
    ASSERT_TRUE(MakeRampAreaRows(r.ramp, 0, r.ctx));
    EXPECT_EQ(PointTotal(r.romen), all - 2 * 3);
}

class TFakeStructures : public IRDStructureServices {
public:
    const TRDRouteData* Main = nullptr;
    double S = 0, E = 0;
    void BridgeTunnelRanges(const TRDRouteData& Route, TStaRange& Out) override {
        if (&Route == Main)
            Out.Add(S, E);
    }
};

TEST(RampOutline, BridgeSplitsTheOutline) {
    NoseRouteFixture r;
    TCNoseData& n = r.LinkNose();
    const TNoseRange range = RampNoseRange(n);
    TFakeStructures st;
    st.Main = &r.main;
    // Rows at a, a + 5 and a + 10 lie on the bridge: the second and third
    // follow a row on the bridge and end the outline.
    const double a = std::ceil(range[0] / 5) * 5 + 10;
    st.S = a - 1;
    st.E = a + 11;
    r.svc.Structures = &st;
    ASSERT_TRUE(MakeRampAreaRows(r.ramp, 0, r.ctx));
    ASSERT_EQ(r.romen.Count(), 2);
    const int rows = RowsInRange(n, r.mainSta, &n.DAT.StaNC);
    // The second outline starts again from the last row on the bridge,
    // so one row of the bridge (a + 5) is left out.
    const int pts = PointTotal(r.romen);
    EXPECT_GE(pts, 2 * (rows - 1));
    EXPECT_LE(pts, 2 * (rows - 1) + 4);
}

TEST(RampSurface, NoseNeedingTooManyColumnsIsRefusedAndReported) {
    NoseRouteFixture r;
    TCNoseData& n = r.LinkNose();
    const int nn = n.DAT.NoseNN;
    ASSERT_GT(nn, 1);
    // Pad the main-line entries until the arrangement needs 31 columns.
    const TNoseFkRec lastRec = n.DAT.NoseFK[nn - 1];
    for (int i = nn - 1; i < 30; ++i)
        n.DAT.NoseFK[i] = n.DAT.NoseFK[0];
    n.DAT.NoseFK[30] = lastRec;
    n.DAT.NoseNN = 31;
    TKel3DModel_Ramp model(nullptr);
    EXPECT_THROW(MakeRamp(model, r.ramp, r.ctx), EKelError);
    EXPECT_EQ(FaceCount(model), 0u);
    EXPECT_EQ(r.romen.Count(), 0);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// Height mode 2: the taper part between the begin point (100) and the
// taper's end (150) is built with attribute mode 3, beside the main line
// up to its taper lines (which widen by 6 over the taper).
TEST(RampSurface, TaperPartBetweenBeginPointAndTaperEnd) {
    test::NoseRouteFixture r(2);
    r.f.Taper(120, 150, 0, 6);
    TCNoseData& n = r.LinkNose();
    ASSERT_EQ(n.HeiData.Mode, 2);
    TKel3DModel_Ramp model(nullptr);
    MakeRamp(model, r.ramp, r.ctx);
    std::size_t taperFaces = 0;
    for (std::size_t g = 0; g < model.AttrGroupCount(); ++g) {
        if (model.AttrGroupKey(g).Mode != 3)
            continue;
        for (const TDrawFace* f : model.AttrGroupFaces(g)) {
            ++taperFaces;
            for (std::int32_t vi : f->VertexIdx) {
                const TPointX& v = model.Vertices()[vi];
                const double x = v.dY, y = v.dX; // model vertices hold X and Y exchanged
                EXPECT_GE(x, 100 - 1e-6);
                EXPECT_LE(x, 150 + 1e-6);
                EXPECT_GE(y, -7 - 1e-6);
                EXPECT_LE(y, 9.5 + 6 + 1e-6);
            }
        }
    }
    EXPECT_GT(taperFaces, 0u);
}

} // namespace
} // namespace kel
