#include "viewer/scene/NoseBlocks.h"

#include "NoseRouteFixture.h"

#include "alignment/Sorvan.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkData.h"
#include "engine/section/OfkRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace kel {
namespace {

using test::NoseRouteFixture;

using test::FaceCount;

// Plan area of the model's faces.
double FacePlanArea(const TKel3DModel& m) {
    double a = 0;
    for (int c = 0; c < TKel3DModel::kColorCount; ++c)
        for (const auto* list : {&m.FaceList(c), &m.FaceListCull(c)})
            for (const auto& f : *list) {
                const auto& v = f->VertexIdx;
                double s = 0;
                for (std::size_t i = 0; i < v.size(); ++i) {
                    const TPointX& p = m.Vertices()[v[i]];
                    const TPointX& q = m.Vertices()[v[(i + 1) % v.size()]];
                    s += p.dX * q.dY - q.dX * p.dY;
                }
                a += std::fabs(s) / 2;
            }
    return a;
}

// ---- zebra length ------------------------------------------------------------

TEST(NoseZebraLength, ByNoseType) {
    test::NoseFixture f;
    TCNoseData& n = f.nose;
    // With an end point 60 m before the nose point the marking runs over
    // half of it outwards and a third of it inwards.
    n.NoseOUT.dNpStaC = 160;
    n.NoseOUT.dEpUmu = true;
    n.NoseOUT.dEpStaC = 100;
    struct {
        int type;
        double len;
    } cases[] = {{0, 30}, {1, 20}, {2, 20}};
    for (auto c : cases) {
        double d = 0;
        ZebraLengthOf(n, c.type, d);
        EXPECT_NEAR(d, c.len, 1e-12) << c.type;
    }
}

// ---- nose blocks -------------------------------------------------------------

TEST(NoseBlockSolid, WallsFromBelowAndTopThroughTheTip) {
    TKel3DModel_Ramp m(nullptr);
    TMakePolyline sq;
    sq.InsPoint(0, 0, 0, 10.0);
    sq.InsPoint(1, 1, 0, 10.2);
    sq.InsPoint(2, 1, 1, 10.4);
    sq.InsPoint(3, 0, 1, 10.1);
    for (bool reversed : {false, true}) {
        m.Clear();
        TMakePolyline p(sq);
        if (reversed)
            p.Reverse();
        MakeNoseBlockSolid(m, p, {-0.5, 0.5, 10.0}, 0.3);
        // 3 walls of 2 triangles, and the top pentagon in 3 triangles.
        EXPECT_EQ(FaceCount(m), 9u) << reversed;
        std::set<long> zs;
        for (int i = 0; i < m.VertexCount(); ++i)
            zs.insert(std::lround(m.Vertices()[i].dZ * 1000));
        // Bottom 0.2 below the lowest point, tops 0.3 above each point.
        const std::set<long> want = {9800, 10300, 10500, 10700, 10400};
        EXPECT_EQ(zs, want) << reversed;
    }
    // The top covers the square and the tip's triangle: 1 + 0.25 in plan;
    // the walls stand vertically (no plan area).
    m.Clear();
    MakeNoseBlockSolid(m, sq, {-0.5, 0.5, 10.0}, 0.3);
    EXPECT_NEAR(FacePlanArea(m), 1.25, 1e-9);
}

TEST(NoseBlocks, BuiltPerValidNoseWithAttributesAndArea) {
    NoseRouteFixture r;
    r.LinkNose();
    r.ramp.GetCNoseData(0).NoseBlk.Height = 0.25;
    TKel3DModel_Ramp m(nullptr);
    MakeNose(m, r.ramp, r.ctx);
    ASSERT_GT(FaceCount(m), 0u);
    ASSERT_EQ(r.blk.Count(), 1);
    EXPECT_GT(r.blk[0].Menseki(), 0.0);
    // Its foot, which the ground is closed up to.
    ASSERT_EQ(r.paved.Count(), 1);
    EXPECT_TRUE(r.paved[0].IsEqual(r.blk[0]));
    bool found = false;
    for (std::size_t g = 0; g < m.AttrGroupCount(); ++g) {
        const TModelAttr_Rec& a = m.AttrGroupKey(g);
        if (a.Mode == 4 && a.Kind == 3 && a.Attr == 10 && a.ID == 1)
            found = true;
    }
    EXPECT_TRUE(found);
    EXPECT_FALSE(m.CullFace());
    // The nose's outline lies inside the block area in plan.
    TPointX tip{r.f.nose.NoseOUT.dNpX, r.f.nose.NoseOUT.dNpY, 0};
    double minDist = 1e9;
    for (const TPointX& p : r.blk[0].Points())
        minDist = std::min(minDist, std::hypot(p.dX - tip.dX, p.dY - tip.dY));
    EXPECT_LT(minDist, 2.0);

    // An invalid nose builds nothing.
    TKel3DModel_Ramp none(nullptr);
    r.ramp.SetValidNose(0, false);
    r.blk.Clear();
    MakeNose(none, r.ramp, r.ctx);
    EXPECT_EQ(FaceCount(none), 0u);
    EXPECT_EQ(r.blk.Count(), 0);
}

// ---- zebra marks -------------------------------------------------------------

TEST(NoseZebraMarks, RowsCorrectedAndStripesAboveTheSurface) {
    NoseRouteFixture r;
    r.f.BreakLineOnC(); // drawn-out kind
    TCNoseData& n = r.LinkNose();
    ASSERT_TRUE(n.isHiki());
    ASSERT_GT(r.mst.RampList().Count(), 0);
    TRampInfoRec& row = *r.ramp.RampData().GetNoseInfo(0);
    row.Zebra_Idx = r.mst.RampList().Count() + 3;
    row.Hojo_Idx = 9999;
    row.NoseType = -1;
    row.Zebra_Len = 0;
    // Guide-line type 0 without lines: only the stripes are drawn, but the
    // parts' colours are still set.
    ASSERT_GT(r.mst.WLineList().Count(), 0);
    TWLineInfo& g = *r.mst.WLineList().GetItem(0);
    for (int k = 0; k < 3; ++k) {
        g.LData[k].LStyle = wsNone;
        g.LData[k].Color = 0x101010 * (k + 1);
        g.LData[k].Weight = 0.15;
    }
    TKel3DModel_Ramp m(nullptr);
    MakeZebra(m, r.ramp, r.ctx);
    for (int k = 1; k <= 3; ++k)
        EXPECT_NE(m.GetBaseTColor(k), 0u) << k;
    EXPECT_EQ(row.Zebra_Idx, 0);
    EXPECT_EQ(row.Hojo_Idx, 0);
    EXPECT_TRUE(row.NoseType == 0 || row.NoseType == 1);
    double want = 0;
    ZebraLengthOf(n, row.NoseType, want);
    EXPECT_NEAR(row.Zebra_Len, want, 1e-9);
    EXPECT_EQ(m.GetBaseTColor(0), std::uint32_t(r.mst.RampList().GetItem(0)->Color));
    EXPECT_TRUE(m.CullFace());
    // The nose's own width blocks are back after the call.
    EXPECT_EQ(n.OfkC(), r.f.c.Ofk());
    // The stripes lie beyond the main line's right edge (9.5) on the nose
    // side, within the nose range, near the road surface (the marking is
    // lifted onto the surfaces of the narrowed widths).
    const TNoseRange range = SortRange(n.DAT.dNoseSta[0], n.DAT.dNoseSta[1]);
    for (int i = 0; i < m.VertexCount(); ++i) {
        const TPointX& v = m.Vertices()[i];
        const TPointX p{v.dY, v.dX, v.dZ}; // model vertices hold X and Y exchanged
        EXPECT_GE(p.dY, 9.5 - 0.2) << i;
        EXPECT_GE(p.dX, range[0] - 12) << i; // the marking may run on past the range
        EXPECT_LE(p.dX, range[1] + 12) << i;
        double h = 0;
        n.Calch(p.dX, p.dY, h);
        EXPECT_NEAR(p.dZ, h, 0.3) << i;
    }
    ASSERT_GT(m.VertexCount(), 0);

    // Solid guide lines add their strands.
    for (int k = 0; k < 3; ++k)
        g.LData[k].LStyle = wsSolid;
    TKel3DModel_Ramp withLines(nullptr);
    MakeZebra(withLines, r.ramp, r.ctx);
    EXPECT_GT(withLines.VertexCount(), m.VertexCount());
}

TEST(NoseZebraMarks, NoZebraTypesNoMarksButBlocksStay) {
    NoseRouteFixture r;
    r.f.BreakLineOnC();
    r.LinkNose();
    r.mst.RampList().Clear();
    TKel3DModel_Ramp z(nullptr), b(nullptr);
    MakeZebra(z, r.ramp, r.ctx);
    EXPECT_EQ(FaceCount(z), 0u);
    MakeNose(b, r.ramp, r.ctx);
    EXPECT_GT(FaceCount(b), 0u);
}

// ---- nose set-up and stations -------------------------------------------------

struct SetupFixture : NoseRouteFixture {
    SetupFixture() {
        TTeskAR1& a = *ramp.Nose();
        TNOSE_DATA& d = a.Nose[0].NoseData;
        d.TypeK = 0x2000;
        d.BpSta = 100;
        d.BpXD = 100;
        d.BpYD = 6;
        d.BpDist = 6;
        d.NpSta = f.nose.NoseOUT.dNpStaC;
        d.NpXD = f.nose.NoseOUT.dNpX;
        d.NpYD = f.nose.NoseOUT.dNpY;
        d.NpXR = d.NpXD;
        d.NpYR = d.NpYD;
        a.NoseHei[0].Mode = 1;
        a.NoseHei[0].NPCL = 0.5;
        a.AR1HDATA.NOSEH[0].ofkidx = 0;
        a.AR1HDATA.NOSEH[0].jsfIdx = 0;
        a.NoseShp[0] = f.nose.NoseBlk;
        a.Zebra[0] = f.nose.Zebra;
    }
};

TEST(NoseSetup, FillsTheNoseFromTheRampRecord) {
    SetupFixture s;
    TCNoseData n;
    ASSERT_TRUE(SetupNoseData(s.ramp, s.main, 0, n));
    EXPECT_EQ(n.SyuC, s.main.Syu());
    EXPECT_EQ(n.SyuR, s.ramp.Syu());
    EXPECT_EQ(n.OfkC(), s.main.Ofk().GetBlocks(0));
    EXPECT_EQ(n.OfkR(), s.ramp.Ofk().GetBlocks(0));
    EXPECT_EQ(n.JsfC, s.main.Jsf().Block());
    EXPECT_EQ(n.JsfR, s.ramp.Jsf().Block());
    // The main line runs along X from 0: its station is the point's X.
    EXPECT_NEAR(n.NoseOUT.dBpStaC, 100, 1e-9);
    EXPECT_NEAR(n.NoseOUT.dNpStaC, s.f.nose.NoseOUT.dNpX, 1e-6);
    EXPECT_EQ(n.HeiData.Mode, 1);
    EXPECT_GT(n.DAT.NoseNN, 0);

    // Through the services the nose's OkFlg follows the answer.
    TRDNoseSetup svc;
    EXPECT_TRUE(svc.SetupRouteNose(s.ramp, 0, s.main));
    EXPECT_TRUE(s.ramp.GetCNoseData(0).OkFlg);
}

TEST(NoseSetup, IncompleteDataAnswersFalse) {
    struct Case {
        const char* what;
        std::function<void(SetupFixture&)> spoil;
    };
    const std::vector<Case> cases = {
        {"main-line width block out of range",
         [](SetupFixture& s) { s.ramp.Nose()->AR1HDATA.NOSEH[0].ofkidx = 1; }},
        {"main-line profile block out of range",
         [](SetupFixture& s) { s.ramp.Nose()->AR1HDATA.NOSEH[0].jsfIdx = -1; }},
        {"main line without widths", [](SetupFixture& s) { s.main.Ofk().SetBlockCount(0); }},
        {"ramp without profile", [](SetupFixture& s) { s.ramp.Jsf().Clear(); }},
        {"height mode 0", [](SetupFixture& s) { s.ramp.Nose()->NoseHei[0].Mode = 0; }},
        {"height mode 4", [](SetupFixture& s) { s.ramp.Nose()->NoseHei[0].Mode = 4; }},
        {"no nose type and not drawn out",
         [](SetupFixture& s) { s.ramp.Nose()->Nose[0].NoseData.TypeK = 0; }},
        {"no ramp record", [](SetupFixture& s) { s.ramp.SetNose(nullptr); }},
    };
    for (const Case& c : cases) {
        SetupFixture s;
        c.spoil(s);
        TCNoseData n;
        EXPECT_FALSE(SetupNoseData(s.ramp, s.main, 0, n)) << c.what;
        TRDNoseSetup svc;
        EXPECT_FALSE(svc.SetupRouteNose(s.ramp, 0, s.main)) << c.what;
        EXPECT_FALSE(s.ramp.GetCNoseData(0).OkFlg) << c.what;
    }
}

TEST(NoseStations, RampLineBreaksProjectedOntoTheMainLine) {
    SetupFixture s;
    TCNoseData& n = s.ramp.GetCNoseData(0);
    TRDNoseSetup svc;
    ASSERT_TRUE(svc.SetupRouteNose(s.ramp, 0, s.main));
    svc.AddNoseBreakStations(s.ramp, 0, s.main);
    const TStaList& L = s.main.AddStaList();
    ASSERT_GT(L.Count(), 0);
    for (int i = 0; i < L.Count(); ++i)
        EXPECT_EQ(L.Kinds(i), TStaKinds(kStaKindNose)) << i;
    auto has = [&](double sta) {
        for (int i = 0; i < L.Count(); ++i)
            if (std::fabs(L.Items(i) - sta) < 1e-6)
                return true;
        return false;
    };
    // Every segment start of the ramp's edge lines inside the nose range
    // comes back as the main-line station below that point: the main line
    // is the X axis, so that station is the point's X.
    int checked = 0;
    for (int e = std::max(n.DAT.HeiIdxR[0], 0); e <= n.DAT.HeiIdxR[1]; ++e) {
        TTeskHEI_BLOCK* b = n.HeiR->GetBlocks(e);
        for (int k = 0; k < b->NN; ++k) {
            const double rs = b->DATA[k].lsta1;
            if (!StaInRange(n.DAT.dNoseStaR, rs))
                continue;
            TTeskXYD p{};
            ASSERT_EQ(orvSyuXYD1(n.SyuR, b, rs, &p), 0);
            if (p.xx < std::min(n.DAT.dNoseStaC[0], n.DAT.dNoseStaC[1]) ||
                p.xx > std::max(n.DAT.dNoseStaC[0], n.DAT.dNoseStaC[1]))
                continue;
            EXPECT_TRUE(has(p.xx)) << "line " << e << " segment " << k;
            // A nose that is not drawn out also adds the ramp station itself.
            if (k < b->NN - 1) {
                EXPECT_TRUE(has(rs)) << "line " << e << " segment " << k;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// Height mode 3 builds the stripes only: no band to the guide line and no
// guide lines, even of a solid type.
TEST(NoseZebraMarks, HeightMode3BuildsStripesOnly) {
    auto build = [](int mode, bool solid, std::uint32_t& guideColour) {
        test::NoseRouteFixture r(mode);
        r.f.BreakLineOnC();
        r.LinkNose();
        TWLineInfo& g = *r.mst.WLineList().GetItem(0);
        for (int k = 0; k < 3; ++k) {
            g.LData[k].LStyle = solid ? wsSolid : wsNone;
            g.LData[k].Color = 0x202020;
            g.LData[k].Weight = 0.15;
        }
        r.ramp.RampData().GetNoseInfo(0)->Hojo_Idx = 0;
        TKel3DModel_Ramp m(nullptr);
        MakeZebra(m, r.ramp, r.ctx);
        guideColour = m.GetBaseTColor(1);
        return m.VertexCount();
    };
    std::uint32_t c = 0;
    const int stripes = build(3, false, c);
    const int withLines = build(3, true, c);
    ASSERT_GT(stripes, 0);
    EXPECT_EQ(withLines, stripes);
    EXPECT_NE(c, 0x202020u); // the marks end before the guide colours are set
    // Mode 1 with solid lines sets the guide colours and adds the strands.
    const int mode1 = build(1, true, c);
    EXPECT_EQ(c, 0x202020u);
    EXPECT_GT(mode1, 0);
}

} // namespace
} // namespace kel
