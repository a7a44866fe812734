#include "viewer/routecache/A20Data.h"
#include "viewer/routecache/TeskNOSE.h"

#include "NoseFixture.h"
#include "alignment/Sorvan.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kel;
using kel::test::NoseFixture;

namespace {

// C's section in the fixture: grade 1 % from 10 and a cross-fall of -2 %
// times the signed offset on both sides (C runs along X: offset = Y).
double MainSection(double x, double y) {
    return 10 + x / 100 - 0.02 * y;
}

// A point of R at station r and signed offset d (right positive).
void RampPoint(const NoseFixture& f, double r, double d, double& x, double& y) {
    x = 100 + r * std::cos(f.th) - d * std::sin(f.th);
    y = 6 + r * std::sin(f.th) + d * std::cos(f.th);
}

struct Pt {
    bool ok = false;
    TPointX p;
    double ds = 0, cs = 0, h1 = 0, h2 = 0, dd = 0, oc = 0, orr = 0;
};

Pt Core(TCNoseData& n, double sta, bool rev, int attr, int idx, bool ore = true, bool mh = true) {
    Pt r;
    r.ok = n.CalcStaLineCore2(sta, rev, attr, idx, r.p, r.ds, r.cs, r.h1, r.h2, r.dd, r.oc, r.orr, ore, mh);
    return r;
}

} // namespace

TEST(NoseStaLine, PointsOfMainLineAndRampLines) {
    NoseFixture f;
    ASSERT_TRUE(f.nose.MakeHeiData());
    // C: blocks 0..5 = -7, -3.5, 0, 3.5, 7, 9.5. R: blocks 0..4 = -4.5, -1.0,
    // 0, 3.5, 5.5 (its lines from the left).
    const double rOff[5] = {-4.5, -1.0, 0, 3.5, 5.5};
    struct Case {
        int attr, idx;
        double sta;
        bool rev, ok;
        double y; // main-line lines: the point's Y; ramp lines: unused
    } cases[] = {
        {0, 3, 150, false, true, 3.5}, {0, 4, 120, false, true, 7},
        {0, 1, 150, false, false, 0},                               // far side without the reverse flag
        {0, 1, 150, true, true, -3.5}, {0, 3, 250, true, false, 0}, // beyond the NP
        {1, 2, 150, true, true, 0},    {1, 0, 190, true, true, 0},
        {1, 0, 150, true, false, 0},                                // R's nose line starts where it meets C's
        {1, 4, 130, true, true, 0},    {2, 0, 150, true, false, 0}, // no break line
        {4, 0, 150, true, false, 0},
    };
    for (const Case& c : cases) {
        const Pt r = Core(f.nose, c.sta, c.rev, c.attr, c.idx);
        ASSERT_EQ(r.ok, c.ok) << c.attr << " " << c.idx << " " << c.sta;
        if (!c.ok)
            continue;
        EXPECT_NEAR(r.p.dX, c.sta, 1e-6);
        double y = c.y;
        if (c.attr == 1) {
            // On R's line: its station from the X of the point.
            const double d = rOff[c.idx];
            const double rs = (c.sta - 100 + d * std::sin(f.th)) / std::cos(f.th);
            double x = 0;
            RampPoint(f, rs, d, x, y);
            EXPECT_NEAR(r.cs, f.th, 1e-9);
        } else {
            EXPECT_NEAR(r.cs, 0, 1e-9);
        }
        EXPECT_NEAR(r.p.dY, y, 1e-6) << c.attr << " " << c.idx;
        EXPECT_NEAR(r.dd, y, 1e-6);
        EXPECT_NEAR(r.h1, MainSection(c.sta, y), 1e-6) << c.attr << " " << c.idx;
        EXPECT_NEAR(r.h2, r.h1, 1e-9);
    }
}

TEST(NoseStaLine, StepHeightsOfRampLines) {
    NoseFixture f;
    f.r.Steps(0, 1) = {0.15, 0.25}; // R's right lane and shoulder
    ASSERT_TRUE(f.nose.MakeHeiData());
    double mh[2];
    EXPECT_FALSE(f.nose.CalcRampMh(2, mh)); // the centre
    EXPECT_EQ(mh[0], 0);
    EXPECT_EQ(mh[1], 0);
    EXPECT_TRUE(f.nose.CalcRampMh(3, mh));
    EXPECT_DOUBLE_EQ(mh[0], 0.15);
    EXPECT_DOUBLE_EQ(mh[1], 0.25);
    EXPECT_FALSE(f.nose.CalcRampMh(4, mh)); // outermost: both its own
    EXPECT_DOUBLE_EQ(mh[0], 0.25);
    EXPECT_DOUBLE_EQ(mh[1], 0.25);
    // The additions go onto the heights only with the step flag.
    const Pt with = Core(f.nose, 150, true, 1, 3, true, true);
    const Pt without = Core(f.nose, 150, true, 1, 3, true, false);
    ASSERT_TRUE(with.ok);
    ASSERT_TRUE(without.ok);
    EXPECT_NEAR(with.h1 - without.h1, 0.15, 1e-12);
    EXPECT_NEAR(with.h2 - without.h1, 0.25, 1e-12);
    TPointX p;
    double ds = 0, h = 0, dd = 0;
    ASSERT_TRUE(f.nose.CalcStaLine(150, true, 1, 3, p, ds, h, dd, true, false));
    EXPECT_DOUBLE_EQ(h, without.h1);
    EXPECT_DOUBLE_EQ(ds, without.cs);
}

TEST(NoseStaLine, RampStationFacingTheMainLine) {
    NoseFixture f;
    ASSERT_TRUE(f.nose.MakeHeiData());
    double rs = 0, h = 0;
    ASSERT_TRUE(f.nose.CalcRampCL(150, rs, h));
    EXPECT_NEAR(rs, 50 / std::cos(f.th), 1e-6);
    EXPECT_NEAR(h, MainSection(150, 6 + 50 * std::tan(f.th)), 1e-6);
    // At the BP the normal meets R's first point.
    ASSERT_TRUE(f.nose.CalcRampCL(100, rs, h));
    EXPECT_NEAR(rs, 0, 1e-6);
    // Beyond the NP the normal misses the ramp range.
    EXPECT_FALSE(f.nose.CalcRampCL(300, rs, h));
    // From a ramp station: the facing main-line station, then the same.
    double dh = 0;
    ASSERT_TRUE(f.nose.CalcRampStaDh(50, -1, dh));
    EXPECT_NEAR(dh, MainSection(100 + 50 * std::cos(f.th), 6 + 50 * std::sin(f.th)), 1e-6);
    // A ramp line: its point facing the ramp station.
    ASSERT_TRUE(f.nose.CalcRampStaDh(90, 3, dh));
    double x = 0, y = 0;
    RampPoint(f, 90, 3.5, x, y);
    EXPECT_NEAR(dh, MainSection(x, y), 1e-6);
    EXPECT_FALSE(f.nose.CalcRampStaDh(150, -1, dh)); // beyond the NP on R
}

TEST(NoseStaLine, RampProfileFacingTheMainLine) {
    NoseFixture f;
    f.nose.NoseH.mode1 = 2; // ramp profile rules, type 0
    f.nose.NoseH.Mode3 = 0;
    ASSERT_TRUE(f.nose.MakeHeiData());
    // Every point of R's centre line has the main section's height, which is
    // linear along R: the simplified profile is its two ends.
    TMakeNosePolyline cl;
    f.nose.MakeECPPPoly(cl, -1);
    ASSERT_EQ(cl.Count(), 2);
    double x = 0, y = 0;
    EXPECT_NEAR(cl[0].x, 0, 1e-6);
    EXPECT_NEAR(cl[0].y, MainSection(100, 6), 1e-6);
    EXPECT_NEAR(cl[1].x, 100, 1e-6);
    RampPoint(f, 100, 0, x, y);
    EXPECT_NEAR(cl[1].y, MainSection(x, y), 1e-6);
    // R's right lane edge: the main section up to the NP; at the NP the
    // ramp's own section (profile 11 + 1 %, -2 % across).
    TMakeNosePolyline ln;
    f.nose.MakeECPPPoly(ln, 3);
    ASSERT_GE(ln.Count(), 2);
    for (int i = 0; i + 1 < ln.Count(); ++i) {
        RampPoint(f, ln[i].x, 3.5, x, y);
        EXPECT_NEAR(ln[i].y, MainSection(x, y), 1e-6) << i;
    }
    const TNosePolyPoint& last = ln[ln.Count() - 1];
    EXPECT_NEAR(last.x, 100, 1e-6);
    EXPECT_NEAR(last.y, 11 + 1 - 0.02 * 3.5, 1e-6);
    // No main-line width block: nothing.
    f.nose.SetOfkC(nullptr);
    f.nose.MakeECPPPoly(cl, -1);
    EXPECT_EQ(cl.Count(), 0);
}

TEST(NoseStaLine, BreakLineAndNosePoint) {
    NoseFixture f;
    f.BreakLineOnC();
    ASSERT_TRUE(f.nose.MakeHeiData());
    ASSERT_TRUE(f.nose.DAT.OreFlg);
    TCNoseData& n = f.nose;
    // At the NP the break-line entry is the nose point and a ramp line takes
    // the ramp's own section at its foot (R station 100, 4.5 left).
    const Pt b = Core(n, n.NpStaC(), true, 2, 0);
    ASSERT_TRUE(b.ok);
    EXPECT_NEAR(b.p.dX, n.NoseOUT.dNpX, 1e-9);
    EXPECT_NEAR(b.p.dY, n.NoseOUT.dNpY, 1e-9);
    const Pt r = Core(n, n.NpStaC(), true, 1, 0);
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(r.h1, 11 + 1 + 0.02 * 4.5, 1e-6);
    EXPECT_NEAR(r.oc, -2, 1e-9);
    EXPECT_NEAR(r.orr, -2, 1e-9);
    // Inside the break line's range a ramp line's point is the foot of the
    // break-line point on that line.
    const double s = n.DAT.OreStaC[1] - 5;
    const Pt bm = Core(n, s, true, 2, 0);
    const Pt rm = Core(n, s, true, 1, 0);
    ASSERT_TRUE(bm.ok);
    ASSERT_TRUE(rm.ok);
    TTeskXYD foot{};
    ASSERT_TRUE(SyuPerpXYD(n.SyuR, nullptr, SortRange(0, 300), bm.p.dX, bm.p.dY, foot));
    double x = 0, y = 0;
    RampPoint(f, foot.sta, -4.5, x, y);
    EXPECT_NEAR(rm.p.dX, x, 1e-6);
    EXPECT_NEAR(rm.p.dY, y, 1e-6);
    // Without the break-line flag the ramp line is crossed by C's normal.
    const Pt rn = Core(n, s, true, 1, 0, false);
    ASSERT_TRUE(rn.ok);
    EXPECT_NEAR(rn.p.dX, s, 1e-6);
}

TEST(NoseStaLine, WholeStationLineAcrossTheNose) {
    NoseFixture f;
    ASSERT_TRUE(f.nose.MakeHeiData());
    TA20StaLineData line;
    ASSERT_TRUE(f.nose.MakeStaLine(line, 150, true, true));
    // Centre on C's width centre line, the far side on C's left outer line
    // (-7), the nose-side end on R's outer line away from the nose (5.5).
    EXPECT_NEAR(line.XY(0).dX, 150, 1e-9);
    EXPECT_NEAR(line.XY(0).dY, 0, 1e-9);
    EXPECT_NEAR(line.XY(-1).dY, -7, 1e-9);
    ASSERT_TRUE(line.XY(3).Flg);
    EXPECT_NEAR(line.XY(3).dX, 150, 1e-6);
    double x = 0, y = 0;
    const double rs = (50 + 5.5 * std::sin(f.th)) / std::cos(f.th);
    RampPoint(f, rs, 5.5, x, y);
    EXPECT_NEAR(line.XY(3).dY, y, 1e-6);
    // The nose side: C's lines 3.5, 7, 9.5, then R's lines 1.0 left, centre,
    // 3.5 and 5.5 right (R's outer left line starts further on); the far side
    // C's -3.5 and -7.
    const TA20PointBlock& pb = line.FPointData;
    ASSERT_EQ(pb.GetCount(1), 7);
    const int lno[7] = {103, 104, 105, 301, 302, 303, 304};
    const int kind[7] = {1, 1, 16, 16, 16, 1, 16};
    double last = 0;
    for (int i = 0; i < 7; ++i) {
        const std::int32_t code = pb.ReadPoint(1, i)->FAWRTP, no = pb.ReadPoint(1, i)->FLno; // packed fields
        EXPECT_EQ(code, kind[i]) << i;
        EXPECT_EQ(no, lno[i]) << i;
        const TA20PointData* p = pb.ReadPoint(1, i);
        EXPECT_GT(p->FDL, last) << i;
        last = p->FDL;
        EXPECT_NEAR(p->FPointX.dX, 150, 1e-6);
        EXPECT_NEAR(p->FDL, p->FPointX.dY, 1e-6);
        EXPECT_NEAR(p->FPointX.dZ, MainSection(150, p->FPointX.dY), 1e-6) << i;
    }
    ASSERT_EQ(pb.GetCount(0), 2);
    EXPECT_NEAR(pb.ReadPoint(0, 0)->FPointX.dY, -3.5, 1e-9);
    EXPECT_NEAR(pb.ReadPoint(0, 1)->FPointX.dY, -7, 1e-9);
    EXPECT_NEAR(pb.ReadPoint(0, 1)->FPointX.dZ, MainSection(150, -7), 1e-9);
    // Without the reverse flag the far side keeps its points and the centre
    // stands in for the far-side point.
    TA20StaLineData only;
    only.FPointData.AddPoint(0, TPointX(1, 2, 3), 0, -1, 0, 0);
    ASSERT_TRUE(f.nose.MakeStaLine(only, 150, false, true));
    ASSERT_EQ(only.FPointData.GetCount(0), 1);
    const double kept = only.FPointData.ReadPoint(0, 0)->FPointX.dZ;
    EXPECT_EQ(kept, 3);
    EXPECT_NEAR(only.XY(-1).dY, 0, 1e-9);
    EXPECT_EQ(only.FPointData.GetCount(1), 7);
    // At the NP the nose-side end is the nose point.
    TA20StaLineData np;
    ASSERT_TRUE(f.nose.MakeStaLine(np, f.nose.NpStaC(), true, true));
    EXPECT_DOUBLE_EQ(np.XY(2).dX, f.nose.NoseOUT.dNpX);
    EXPECT_DOUBLE_EQ(np.XY(2).dY, f.nose.NoseOUT.dNpY);
    // Off the main line: nothing.
    TA20StaLineData off;
    EXPECT_FALSE(f.nose.MakeStaLine(off, 450, true, true));
}

TEST(NoseStaLine, TaperLinePoints) {
    NoseFixture f(2);
    f.Taper(120, 150, 0, 6);
    ASSERT_TRUE(f.nose.MakeHeiData());
    ASSERT_TRUE(f.nose.DAT.HeiFlgT[1]);
    // R's inner left line (1.0 left) lies D from C at the BP; its taper line
    // keeps D to the TBP and widens by 6 to the TEP, crossing C's nose line
    // (9.5) where it starts being used.
    const double D = 6 - std::cos(f.th);
    const double start = 120 + (9.5 - D) / 6 * 30;
    EXPECT_NEAR(f.nose.DAT.HeiStaT[1][0], start, 1e-6);
    for (double sta : {start + 0.5, 145.0, 150.0}) {
        const Pt r = Core(f.nose, sta, true, 3, 1);
        ASSERT_TRUE(r.ok) << sta;
        const double y = D + 6 * (sta - 120) / 30;
        EXPECT_NEAR(r.p.dX, sta, 1e-6);
        EXPECT_NEAR(r.p.dY, y, 1e-6) << sta;
        EXPECT_NEAR(r.h1, MainSection(sta, y), 1e-6);
    }
    // Before the crossing, and a line without a taper line: no point.
    EXPECT_FALSE(Core(f.nose, start - 1, true, 3, 1).ok);
    EXPECT_FALSE(Core(f.nose, 145, true, 3, 0).ok);
}
