// Platform geometry and sections on straight tracks worked by hand.
//
// The rail settings' defaults put the platform edge 1.485 m beside the
// track centre and 1.100 m above the rail; the profile lies at 10 m. With
// init's settings (band 1.0 m, surface 2.0 m at 1 %, slab 0.2 m) a left
// platform of a line running north along x at y = 0 has, at station s,
//   edge A0 = (s, -1.485, 11.1), band end A1 = (s, -2.485, 11.1),
//   far end A2 = (s, -4.485, 11.12).
#include "viewer/railmodel/PlatData.h"

#include "core/values/StaList.h"
#include "engine/rail/RailData.h"
#include "engine/rail/RailLineData.h"
#include "engine/roaddata/HeiData.h"
#include "viewer/railmodel/PlatGeometry.h"

#include "viewer/railmodel/tests/PlatTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

using plattest::LineFolder;
constexpr double kPi = 3.14159265358979323846;

void ExpectPoint(const TPointX& p, double x, double y, double z, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(p.dX, x, 1e-6);
    EXPECT_NEAR(p.dY, y, 1e-6);
    EXPECT_NEAR(p.dZ, z, 1e-6);
}

class PlatLines : public ::testing::Test {
protected:
    std::unique_ptr<TRailRoad> Line(const std::string& file, int posi, double s1 = 50, double s2 = 150) {
        auto r = std::make_unique<TRailRoad>();
        r->init();
        EXPECT_TRUE(r->LoadFromDataFileCtl(folder.Ctl(file)));
        EXPECT_TRUE(r->IsRoad());
        r->SetPF_Posi(posi);
        r->SetSSta(s1);
        r->SetESta(s2);
        return r;
    }
    LineFolder folder;
};

TEST_F(PlatLines, CrossingSearchesOnAStraight) {
    const std::string f = folder.AddStraight("A", 0, 0, 0, 300);
    auto A = Line(f, 0);
    TTeskSYU* syu = A->Syu();
    TTeskXYD x{};
    // An east-west line through (120, 7) crosses at station 120, 7 m along it
    // (the line's own direction points west, so the crossing lies behind).
    ASSERT_TRUE(SyuLineCrossEx(syu, nullptr, 0, 0, 120, 7, kPi / 2, x));
    EXPECT_NEAR(x.sta, 120, 1e-6);
    EXPECT_NEAR(x.dx, -7, 1e-6);
    // A reversed range is searched ascending.
    ASSERT_TRUE(SyuLineCross(syu, nullptr, 130, 110, 120, 7, kPi / 2, x));
    EXPECT_NEAR(x.sta, 120, 1e-6);
    // Outside the range: nothing, the result zeroed.
    EXPECT_FALSE(SyuLineCross(syu, nullptr, 10, 20, 120, 7, kPi / 2, x));
    EXPECT_EQ(x.sta, 0);
    // B's point across A's normal and its signed distance: positive on the right.
    TTeskXYD a{}, b{};
    ASSERT_TRUE(GetCrossXyd(syu, syu, nullptr, 0, 0, 80, a, b));
    EXPECT_NEAR(b.sta, 80, 1e-6);
    const std::string g = folder.AddStraight("B", 0, 6, 0, 300);
    auto B = Line(g, 0);
    ASSERT_TRUE(GetCrossXyd(syu, B->Syu(), nullptr, 0, 0, 80, a, b));
    EXPECT_NEAR(GetSignedDistance(a, b), 6, 1e-9);
    EXPECT_NEAR(GetSignedDistance(b, a), -6, 1e-9);
}

TEST_F(PlatLines, EdgeLinesLieOnThePlatformsSide) {
    const std::string f = folder.AddStraight("A", 0, 0, 0, 300);
    struct Case {
        int posi;
        double nearEdge, farEdge;
    } cases[] = {
        {0, -1.485, -2.485}, // left: the band runs further left
        {1, 1.485, 2.485},   // right: the right edge, band to the right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posi);
        auto A = Line(f, c.posi);
        ASSERT_TRUE(A->MakePlatHei());
        THeiData& h = A->PlatHei();
        ASSERT_EQ(h.BlockCount(), 2);
        ASSERT_GT(h.GetDataCounts(0), 0);
        const TTeskHEI_DATA& d0 = h.GetBlocks(0)->DATA[0];
        const TTeskHEI_DATA& d1 = h.GetBlocks(1)->DATA[0];
        EXPECT_NEAR(d0.d1, c.nearEdge, 1e-9);
        EXPECT_NEAR(d1.d1, c.farEdge, 1e-9);
        EXPECT_EQ(d0.mode, 0); // constant on a straight
        EXPECT_NEAR(h.GetBlocks(0)->DATA[h.GetDataCounts(0) - 1].lsta2, 150, 1e-9);
    }
    // One station only: no blocks.
    auto A = Line(f, 0);
    TStaList one;
    one.Add(100);
    MakePlatHeiBlocks(*A->CurRail(), 0, 1.0, one, A->PlatHei());
    EXPECT_EQ(A->PlatHei().BlockCount(), 0);
}

TEST_F(PlatLines, OneEdgeSectionOnAStraight) {
    const std::string f = folder.AddStraight("A", 0, 0, 0, 300);
    for (int posi : {0, 1}) {
        SCOPED_TRACE(posi);
        auto A = Line(f, posi);
        A->MakePlatHei();
        TPlatDData d;
        ASSERT_TRUE(d.MakePlatD(0, A.get(), nullptr, 100));
        const double s = posi ? 1 : -1;
        EXPECT_NEAR(d.A_RL(), 10, 1e-9);
        EXPECT_NEAR(d.A_H(), 1.1, 1e-9);
        EXPECT_NEAR(d.A_HL(), 11.1, 1e-9);
        EXPECT_NEAR(d.A_L(), 1.485, 1e-9);
        EXPECT_NEAR(d.APlatD.Plat_X[1], s * 2.485, 1e-9);
        EXPECT_NEAR(d.APlatD.Plat_X[2], s * 4.485, 1e-9);
        EXPECT_NEAR(d.APlatD.Plat_Y[2] - d.APlatD.Plat_Y[1], 0.02, 1e-12);
        EXPECT_EQ(d.InterChk(), 0);
        EXPECT_DOUBLE_EQ(d.Plat_L, 2.0);
        EXPECT_DOUBLE_EQ(d.Plat_FullL, 3.0);
        ASSERT_EQ(d.Poly3D.Count(), 7);
        EXPECT_EQ(d.Attr3D, std::vector<int32_t>(7, 0));
        // Table order A0 A1 A2 A2' A1' A0' A0; reversed for a right platform.
        const int i0 = posi ? 6 : 0, i2 = posi ? 4 : 2, i3 = posi ? 3 : 3;
        ExpectPoint(d.GetPoly3D(i0), 100, s * 1.485, 11.1, "A0");
        ExpectPoint(d.GetPoly3D(i2), 100, s * 4.485, 11.12, "A2");
        ExpectPoint(d.GetPoly3D(i3), 100, s * 4.485, 10.92, "A2'");
        ASSERT_EQ(d.Poly2D.Count(), 7);
        ExpectPoint(d.Poly2D.GetPoint(i0), s * 1.485, 1.1, 0, "A0 in the section");
        ExpectPoint(d.Poly2D.GetPoint(i3), s * 4.485, 0.92, 0, "A2' in the section");
        std::vector<double> D, H;
        d.GetERValueArray(D, H, true);
        EXPECT_EQ(D, (std::vector<double>{1485, 0, 0}));
        EXPECT_EQ(H, (std::vector<double>{1100, 0, 0}));
    }
}

// Line B 6 m east of A, both running north: A sees B on its right (posi 1),
// B sees A on its left (posi 0). A's right edge at 1.485, band end 2.485;
// B's left edge at 6 - 1.485 = 4.515, band end 3.515.
TEST_F(PlatLines, TwoEdgeSectionsBetweenParallelTracks) {
    const std::string fa = folder.AddStraight("A", 0, 0, 0, 300);
    struct Case {
        const char* name;
        double by, bx, bdir; // B's start
        int bposi;
        double a1, b1; // plan y of the band ends after folding
        int chk, attr;
    } cases[] = {
        {"apart", 6, 0, 0, 0, 2.485, 3.515, 1, 0},
        {"opposite direction", 6, 300, kPi, 1, 2.485, 3.515, 1, 0},
        {"bands meet", 4.97, 0, 0, 0, 2.485, 2.485, 0, -2},
        {"bands overlap", 4.5, 0, 0, 0, 1.485, 3.015, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fb = folder.AddStraight(std::string("B") + c.name, c.bx, c.by, c.bdir, 300);
        auto A = Line(fa, 1);
        auto B = Line(fb, c.bposi, 0, 300);
        A->MakePlatHei();
        B->MakePlatHei();
        TPlatDData d;
        ASSERT_TRUE(d.MakePlatD(1, A.get(), B.get(), 100));
        EXPECT_EQ(d.InterChk(), c.chk);
        // B's edge record in A's section frame whatever B's direction.
        EXPECT_NEAR(d.BPlatD[0].Plat_X[0], c.by - 1.485, 1e-6);
        EXPECT_NEAR(d.BPlatD[0].Rail_CX, c.by, 1e-6);
        EXPECT_NEAR(d.ADist, 2.485, 1e-6);
        EXPECT_NEAR(d.BDist, c.by - 2.485, 1e-6);
        EXPECT_NEAR(d.Plat_L, std::fabs(c.by - 2.485 - 2.485), 1e-6);
        EXPECT_NEAR(d.Plat_FullL, d.Plat_L + 2.0, 1e-9);
        EXPECT_NEAR(d.Plat_Slope, 0, 1e-9);
        ASSERT_EQ(d.Poly3D.Count(), 9);
        // Right platform of A: reversed table, A0 last but one ... point 7 is A1.
        ExpectPoint(d.GetPoly3D(7), 100, c.a1, 11.1, "A1");
        ExpectPoint(d.GetPoly3D(6), 100, c.b1, 11.1, "B1");
        // Table points 1, 2, 5, 6 carry the fold; reversed they are 7, 6, 3, 2.
        for (int i : {2, 3, 6, 7})
            EXPECT_EQ(d.Attr3D[static_cast<size_t>(i)], c.attr) << i;
        EXPECT_EQ(d.Attr3D[0] + d.Attr3D[1] + d.Attr3D[4] + d.Attr3D[5] + d.Attr3D[8], 0);
        EXPECT_EQ(d.Attr2D, d.Attr3D);
    }
}

TEST_F(PlatLines, SettingsReadWithTheirDefaults) {
    TRailRoad r;
    EXPECT_EQ(r.PF_Block(), 1200);
    EXPECT_EQ(r.PF_Atu(), 100);
    EXPECT_EQ(r.NinIdx(), -1);
    r.SetPF_Wide(0);
    EXPECT_EQ(r.RawPF_Wide(), 0);
    EXPECT_EQ(r.PF_Wide(), 2000);
    EXPECT_EQ(r.RawPF_Wide(), 2000);
    r.SetPF_Block(-700);
    r.SetPF_Atu(-150);
    r.SetdPit(-2.5);
    r.SetnPit(-3);
    EXPECT_EQ(r.PF_Block(), 700);
    EXPECT_EQ(r.PF_Atu(), 150);
    EXPECT_DOUBLE_EQ(r.dPit(), 2.5);
    EXPECT_EQ(r.nPit(), 3);
    r.SetdPit(1e-9);
    EXPECT_DOUBLE_EQ(r.dPit(), 5.0);
    r.SetnPit(0);
    EXPECT_EQ(r.nPit(), 5);
    r.SetRoundFlg(7);
    EXPECT_EQ(r.RoundFlg(), 0);
    // Without line data the range reads 0 and a section fails cleared.
    r.SetSSta(120);
    EXPECT_EQ(r.SSta(), 0);
    TPlatD_Rec rec;
    rec.RL = 5;
    EXPECT_FALSE(r.GetPlatD(100, rec));
    EXPECT_EQ(rec.RL, 0);
    TPlatDData d;
    EXPECT_FALSE(d.MakePlatD(0, &r, nullptr, 100));
    ExpectPoint(d.GetPoly3D(0), 0, 0, 0, "empty outline");
}

TEST(PlatDList, CountAndRangeErrors) {
    TPlatDList l;
    l.SetCount(3);
    EXPECT_EQ(l.Count(), 3);
    l.GetItem(2).Comment = "x";
    l.SetCount(2);
    EXPECT_EQ(l.Count(), 2);
    EXPECT_THROW(l.GetItem(2), ERangeError);
    EXPECT_THROW(l.GetItem(-1), ERangeError);
    l.Delete(0);
    EXPECT_EQ(l.Count(), 1);
}

} // namespace
} // namespace kel
