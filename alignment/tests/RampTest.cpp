#include <gtest/gtest.h>

#include "alignment/tests/SolveTestSupport.h"

using namespace kel;
using namespace kel::testing;

namespace {

struct Nose {
    TTeskNOSE n;
    Nose() { std::memset(&n, 0, sizeof n); }
    TNOSE_DATA& D() { return n.NoseData; }
    void Entry(int c, double sr, double para, double er, double ll) {
        TNOSE_PARA_ITEM it{};
        it.sr = sr;
        it.para = para;
        it.er = er;
        it.ll = ll;
        n.ParaData.Para[c] = it;
        const std::int32_t had = n.ParaData.nn;
        n.ParaData.nn = std::max<std::int32_t>(had, c + 1);
    }
};

// Main line: one straight north along X from station 0 to 500.
struct Main {
    TestAlignment a;
    Main() { a.Build({0, 0, 0}, 0, {Straight(500)}); }
};

} // namespace

TEST(RampNose, BranchPointAtLineEndAndTaperEnd) {
    Main m;
    Nose nose;
    nose.D().TypeK = 0x100;
    nose.D().BpDirect = 1;
    nose.D().BpDist = 3.5;
    ASSERT_EQ(RMP_GetBpXY(&m.a.syu, &nose.n), 0);
    EXPECT_NEAR(nose.D().BpSta, 500, 0);
    EXPECT_NEAR(nose.D().BpXD, 500, 1e-9);
    EXPECT_NEAR(nose.D().BpYD, 3.5, 1e-9);
    // Without bit 0x1000 nothing of EP is touched.
    nose.D().EpSta = 42;
    nose.D().EpType = 1;
    ASSERT_EQ(RMP_GetEpXY(&m.a.syu, &nose.n), 0);
    EXPECT_NEAR(nose.D().EpSta, 42, 0);
    EXPECT_NEAR(nose.D().EpXD, 0, 0);
}

TEST(RampNose, TaperRatioGivesEpStation) {
    Main m;
    Nose nose;
    nose.D().TypeK = 0x1400;
    nose.D().EpType = 1;
    nose.D().EpSS = -25;
    nose.D().BpSta = 100;
    nose.D().BpDist = 3.5;
    nose.D().EpDist = 0;
    nose.D().NpSta = 300;
    ASSERT_EQ(orvNoseXY(&m.a.syu, &nose.n), 0);
    EXPECT_NEAR(nose.D().EpSta, 187.5, 1e-12);
    EXPECT_NEAR(nose.D().EpSS, 25, 0);
    EXPECT_NEAR(nose.D().EpXD, 187.5, 1e-9);
    // Station given with equal offsets: ratio 0.
    nose.D().EpType = 0;
    nose.D().EpDist = 3.5;
    ASSERT_EQ(RMP_GetEpXY(&m.a.syu, &nose.n), 0);
    EXPECT_NEAR(nose.D().EpSS, 0, 0);
    EXPECT_EQ(orvNoseXY(nullptr, &nose.n), 3009);
}

TEST(RampNose, ToolsOffsetLineCrossingAndShift) {
    Main m;
    TTeskHEI_BLOCK blk;
    TTeskHEI_DATA item;
    std::memset(&blk, 0, sizeof blk);
    std::memset(&item, 0, sizeof item);
    blk.DATA = &item;
    RMP_SetHei(&m.a.syu, 4, &blk);
    EXPECT_EQ(int(blk.NN), 1);
    EXPECT_NEAR(item.lsta2, 500, 0);
    EXPECT_NEAR(item.d1, 4, 0);
    double line[3] = {120, -50, kPi / 2}; // eastward across the main line at X 120
    double sta = 0;
    ASSERT_EQ(RMP_SyuLine(&m.a.syu, nullptr, nullptr, line, &sta), 0);
    EXPECT_NEAR(sta, 120, 1e-9);
    double away[3] = {120, -50, 0}; // parallel: no crossing
    EXPECT_EQ(RMP_SyuLine(&m.a.syu, nullptr, nullptr, away, &sta), 2001);
    TestAlignment c;
    c.Build({0, 0, 0}, 0, {Clothoid(50, 0, 100), Straight(10)});
    double pt[6] = {10, 1, 0, 0, 0, 2};
    double shift = 9;
    EXPECT_EQ(orvShift(&c.syu, 0, pt, &shift), 2001);
    EXPECT_EQ(shift, 0);
}

TEST(RampNose, UnknownTypeAfterNosePoints) {
    Main m;
    Nose nose;
    nose.D().TypeK = 0x0400;
    nose.D().BpSta = 50;
    nose.D().NpSta = 100;
    nose.D().NpDistC = 12;
    OutSyu ramp(20);
    Fix f;
    f.Room(4);
    EXPECT_EQ(orvNose(&nose.n, &m.a.syu, &f.fix, &ramp.syu, nullptr), 3009);
    EXPECT_NEAR(nose.D().NpYD, 12, 1e-9);
    EXPECT_EQ(orvNose(nullptr, &m.a.syu, &f.fix, &ramp.syu, nullptr), 3009);
}

// Through-NP ramp without an EP of its own: an arc from BP, then the
// tangent straight through NP.
TEST(RampNose, ArcThenTangentThroughNp) {
    Main m;
    Nose nose;
    nose.D().TypeK = 0;
    nose.D().BpSta = 100;
    nose.D().BpDist = 3.5;
    nose.D().NpSta = 250;
    nose.D().NpDistC = 20;
    nose.D().NpDistR = 0;
    nose.Entry(0, 200, 0, 200, 0);
    nose.n.ParaData.nNp = 1;
    OutSyu ramp(kRampSyuRows, 10);
    Fix f;
    f.Room(kRampFixRows);
    std::int32_t err = -1;
    ASSERT_EQ(orvNose(&nose.n, &m.a.syu, &f.fix, &ramp.syu, &err), 0) << err;
    ASSERT_EQ(int(ramp.syu.nn), 3);
    EXPECT_NEAR(ramp.R(0).x1, 100, 1e-9);
    EXPECT_NEAR(ramp.R(0).y1, 3.5, 1e-9);
    EXPECT_NEAR(ramp.R(0).sr, 200, 1e-9);
    // Tangent length from NP to the circle about (100, 203.5).
    const double cn2 = 150.0 * 150.0 + 183.5 * 183.5;
    EXPECT_NEAR(ramp.R(1).len, std::sqrt(cn2 - 200.0 * 200.0), 1e-6);
    EXPECT_NEAR(ramp.R(2).x1, 250, 1e-6);
    EXPECT_NEAR(ramp.R(2).y1, 20, 1e-6);
    EXPECT_NEAR(nose.D().BpStaR, 10, 0);
    EXPECT_NEAR(nose.D().NpStaR, ramp.R(1).sta, 1e-9);
    EXPECT_NEAR(nose.D().EpStaR, ramp.syu.esta, 1e-9);
}

// BP search: an arc from BP that passes through NP. The centre lies 103
// right of the main line, NP 40 right of it, radius 100.
TEST(RampNose, BpSearchFindsTheBranchPoint) {
    Main m;
    Nose nose;
    nose.D().TypeK = 0x200;
    nose.D().BpDist = 3;
    nose.D().NpSta = 200;
    nose.D().NpDistC = 40;
    nose.D().NpDistR = 0;
    nose.Entry(0, 100, 0, 100, 0);
    nose.n.ParaData.nNp = 1;
    OutSyu ramp(kRampSyuRows, 0);
    Fix f;
    f.Room(kRampFixRows);
    ASSERT_EQ(orvNose(&nose.n, &m.a.syu, &f.fix, &ramp.syu, nullptr), 0);
    EXPECT_NEAR(nose.D().BpSta, 200 - std::sqrt(100.0 * 100.0 - 63.0 * 63.0), 1e-6);
    EXPECT_NEAR(ramp.R(ramp.syu.nn - 1).x1, 200, 1e-6);
    EXPECT_NEAR(ramp.R(ramp.syu.nn - 1).y1, 40, 1e-6);
}

// Reversed ramp: stations on the ramp are mirrored.
TEST(RampNose, ReversedRampMirrorsStations) {
    Main m;
    Nose nose;
    nose.D().TypeK = 0;
    nose.D().BpSta = 100;
    nose.D().BpDist = 3.5;
    nose.D().NpSta = 250;
    nose.D().NpDistC = 20;
    nose.Entry(0, 200, 0, 200, 0);
    nose.n.ParaData.nNp = 1;
    nose.n.Mode2 = 1;
    OutSyu ramp(kRampSyuRows, 0);
    Fix f;
    f.Room(kRampFixRows);
    ASSERT_EQ(orvNose(&nose.n, &m.a.syu, &f.fix, &ramp.syu, nullptr), 0);
    EXPECT_NEAR(nose.D().BpStaR, ramp.syu.esta, 1e-9);
    EXPECT_NEAR(ramp.R(0).x1, 250, 1e-6); // the reversed ramp starts at NP
}

// ---- Geometry of the built ramp, checked independently ------------------------

namespace {

Elem RowElem(const TTeskSYU_DATA& r) {
    return {r.curve == 1 ? 1 : (r.curve == 2 ? 2 : 3), std::fabs(r.len), r.sr, r.er, r.para};
}

// Point on a built alignment at a station, integrated from its rows.
Pose RampAt(const TTeskSYU& s, double sta) {
    int i = 0;
    while (i + 2 < s.nn && s.data[i + 1].sta <= sta)
        ++i;
    const TTeskSYU_DATA& r = s.data[i];
    return PoseAt({r.x1, r.y1, r.s1}, RowElem(r), sta - r.sta);
}

// Ends a chain of elements started at a pose.
Pose Walk(Pose p, const std::vector<Elem>& es) {
    for (const Elem& e : es)
        p = PoseAt(p, e, e.len);
    return p;
}

#define EXPECT_AT(pose, X, Y, tol)                                                                           \
    do {                                                                                                     \
        EXPECT_NEAR((pose).x, (X), (tol));                                                                   \
        EXPECT_NEAR((pose).y, (Y), (tol));                                                                   \
    } while (0)

// What every built ramp must satisfy: its rows chain up (each element ends
// where the next starts, stations advance by the element lengths), BP, EP and
// NP lie on the main line's offsets at their stations, the ramp passes
// through BP and EP at their ramp stations and passes NP at NpDistR.
void CheckRamp(const TestAlignment& main, const TTeskSYU& ramp, const TTeskNOSE& nose, bool epOnRamp) {
    const TNOSE_DATA& d = nose.NoseData;
    ASSERT_GE(int(ramp.nn), 2);
    EXPECT_EQ(int(ramp.data[ramp.nn - 1].curve), int(kSyuEndKind));
    EXPECT_NEAR(ramp.data[0].sta, ramp.ssta, 1e-9);
    EXPECT_NEAR(ramp.data[ramp.nn - 1].sta, ramp.esta, 1e-9);
    for (int i = 0; i + 1 < ramp.nn; ++i) {
        const TTeskSYU_DATA& r = ramp.data[i];
        const TTeskSYU_DATA& n = ramp.data[i + 1];
        EXPECT_NEAR(n.sta, r.sta + std::fabs(r.len), 1e-9) << "row " << i;
        Pose e = PoseAt({r.x1, r.y1, r.s1}, RowElem(r), std::fabs(r.len));
        EXPECT_AT(e, n.x1, n.y1, 1e-6);
        EXPECT_NEAR(AngleDiff(e.s, n.s1), 0, 1e-8) << "row " << i;
    }
    const Pose bp = main.At(d.BpSta, d.BpDist);
    EXPECT_AT(bp, d.BpXD, d.BpYD, 1e-6);
    EXPECT_AT(RampAt(ramp, d.BpStaR), bp.x, bp.y, 1e-6);
    const Pose np = main.At(d.NpSta, d.NpDistC);
    EXPECT_AT(np, d.NpXD, d.NpYD, 1e-6);
    // Reversal turns the ramp round, so NP changes side.
    const double side = nose.Mode2 == 1 ? -1.0 : 1.0;
    EXPECT_AT(Offset(RampAt(ramp, d.NpStaR), side * d.NpDistR), np.x, np.y, 1e-6);
    if (epOnRamp) {
        const Pose ep = main.At(d.EpSta, d.EpDist);
        EXPECT_AT(ep, d.EpXD, d.EpYD, 1e-6);
        EXPECT_AT(RampAt(ramp, d.EpStaR), ep.x, ep.y, 1e-6);
    }
}

struct Built {
    OutSyu ramp{kRampSyuRows, 10};
    Fix f;
    std::int32_t err = -1;
    Built() { f.Room(kRampFixRows); }
    std::int32_t Run(Nose& nose, Main& m) { return orvNose(&nose.n, &m.a.syu, &f.fix, &ramp.syu, &err); }
};

} // namespace

// Taper from BP at ratio 1:20 (offset 1 to 4.5 gives EP 70 further on), a
// tangent arc of radius 300 from 150 along the taper and NP at the arc's end
// or NpDistR beside it. Shape A: taper, arc of 100. Shape B: taper of fixed
// length 150, arc of 60, straight of 80. The taper-start types find EP on the
// offset line; the through-EP types are given the same EP by ratio.
struct TaperCase {
    const char* name;
    std::int32_t typeK;
    std::int32_t epType;
    bool shapeB;
    double npDistR;
    int dir; // +1 ramp towards increasing stations, -1 decreasing
};

class RampTaper : public ::testing::TestWithParam<TaperCase> {};

TEST_P(RampTaper, RampRunsAlongTheTaperAndReachesNp) {
    const TaperCase& c = GetParam();
    Main m;
    Nose nose;
    const double bpSta = c.dir > 0 ? 100 : 400;
    // Offsets are to the right of the main line's direction (east); the
    // taper widens eastwards in both directions, which is a right turn going
    // north and a left turn going south.
    const double taper = std::atan2(1.0, 20.0);
    const double s0 = c.dir > 0 ? taper : kPi - taper;
    const double rad = c.dir > 0 ? 300 : -300;
    const Pose bp{bpSta, 1, s0};
    std::vector<Elem> chain = {Straight(150), Arc(rad, c.shapeB ? 60 : 100)};
    if (c.shapeB)
        chain.push_back(Straight(80));
    const Pose q = Walk(bp, chain);
    const Pose np = Offset(q, c.npDistR);
    nose.D().TypeK = c.typeK;
    nose.D().EpType = c.epType;
    nose.D().BpSta = bpSta;
    nose.D().BpDist = 1;
    nose.D().EpDist = 4.5;
    nose.D().EpSS = 20;
    nose.D().NpSta = np.x;
    nose.D().NpDistC = np.y;
    nose.D().NpDistR = c.npDistR;
    nose.Entry(0, 0, 0, 0, c.shapeB ? 150 : 0);
    nose.Entry(1, rad, 0, rad, 0);
    if (c.shapeB)
        nose.Entry(2, 0, 0, 0, 0);
    nose.n.ParaData.nEp = 1;
    nose.n.ParaData.nNp = nose.n.ParaData.nn;
    Built b;
    ASSERT_EQ(b.Run(nose, m), 0) << b.err;
    const TTeskSYU& r = b.ramp.syu;
    const bool taperStart = c.epType == 2;
    CheckRamp(m.a, r, nose.n, !taperStart);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(int(r.nn), int(chain.size()) + 1);
    EXPECT_NEAR(b.ramp.R(0).x1, bp.x, 1e-9);
    EXPECT_NEAR(b.ramp.R(0).y1, bp.y, 1e-9);
    EXPECT_NEAR(AngleDiff(b.ramp.R(0).s1, s0), 0, 1e-9);
    double total = 0;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        EXPECT_NEAR(std::fabs(b.ramp.R(int(i)).len), chain[i].len, 1e-6) << "element " << i;
        EXPECT_NEAR(b.ramp.R(int(i)).sr, chain[i].sr, 1e-9) << "element " << i;
        total += chain[i].len;
    }
    EXPECT_NEAR(r.esta, 10 + total, 1e-6);
    EXPECT_NEAR(nose.D().BpStaR, 10, 1e-9);
    EXPECT_NEAR(nose.D().NpStaR, r.esta, 1e-6);
    // EP: 70 along the main line from BP, at offset 4.5.
    EXPECT_NEAR(nose.D().EpSta, bpSta + c.dir * 70, 1e-6);
    EXPECT_NEAR(nose.D().EpXD, bpSta + c.dir * 70, 1e-6);
    EXPECT_NEAR(nose.D().EpYD, 4.5, 1e-6);
    if (!taperStart) {
        EXPECT_NEAR(nose.D().EpStaR, 10 + std::hypot(70.0, 3.5), 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, RampTaper,
    ::testing::Values(TaperCase{"TaperStartA_0x1400", 0x1400, 2, false, 0, 1},
                      TaperCase{"TaperStartA_0x1400_NpBeside", 0x1400, 2, false, 2, 1},
                      TaperCase{"TaperStartA_0x1302", 0x1302, 2, false, 0, 1},
                      TaperCase{"TaperStartA_0x1500_Back", 0x1500, 2, false, 2, -1},
                      TaperCase{"TaperStartB_0x1600", 0x1600, 2, true, 0, 1},
                      TaperCase{"TaperStartB_0x1700_NpBeside", 0x1700, 2, true, 2, 1},
                      TaperCase{"TaperStartB_0x1800_Back", 0x1800, 2, true, 0, -1},
                      TaperCase{"ThroughA_0x1302", 0x1302, 1, false, 0, 1},
                      TaperCase{"ThroughA_0x1302_NpBeside_Back", 0x1302, 1, false, 2, -1},
                      TaperCase{"ThroughB_0x1600", 0x1600, 1, true, 0, 1},
                      TaperCase{"ThroughB_0x1600_NpBeside", 0x1600, 1, true, 2, 1},
                      TaperCase{"ThroughB_0x1700_Back", 0x1700, 1, true, 2, -1}),
    [](const ::testing::TestParamInfo<TaperCase>& i) { return std::string(i.param.name); });

// Two-point scheme: an arc of radius 400 through BP joins the straight
// through EP and NP. The ramp is laid out forwards from BP (direction 0.02,
// arc of 40, then the straight); EP is 30 and NP 150 along the straight, or
// NP lies NpDistR to the right of the straight's end.
struct TwoPointCase {
    const char* name;
    std::int32_t typeK;
    double npDistR;
    bool reversed;
};

class RampTwoPoint : public ::testing::TestWithParam<TwoPointCase> {};

TEST_P(RampTwoPoint, ArcThroughBpJoinsTheLineThroughEpAndNp) {
    const TwoPointCase& c = GetParam();
    Main m;
    Nose nose;
    const Pose bp{100, 1, 0.02};
    const Pose t = Walk(bp, {Arc(400, 40)});
    const Pose ep = Walk(t, {Straight(30)});
    const Pose q = Walk(t, {Straight(150)});
    const Pose np = Offset(q, c.npDistR);
    nose.D().TypeK = c.typeK;
    nose.D().EpType = 0;
    nose.D().BpSta = bp.x;
    nose.D().BpDist = bp.y;
    nose.D().EpSta = ep.x;
    nose.D().EpDist = ep.y;
    nose.D().NpSta = np.x;
    nose.D().NpDistC = np.y;
    nose.D().NpDistR = c.npDistR;
    nose.Entry(0, 400, 0, 400, 0);
    nose.Entry(1, 0, 0, 0, 0);
    nose.n.ParaData.nEp = 2;
    nose.n.ParaData.nNp = 2;
    nose.n.Mode2 = c.reversed ? 1 : 0;
    Built b;
    ASSERT_EQ(b.Run(nose, m), 0) << b.err;
    const TTeskSYU& r = b.ramp.syu;
    CheckRamp(m.a, r, nose.n, true);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(int(r.nn), 3);
    const double total = 40 + 150;
    EXPECT_NEAR(r.esta - r.ssta, total, 1e-6);
    // Stations on the ramp measured from BP (from the far end when reversed).
    const double bpR = c.reversed ? r.esta : r.ssta;
    const double sgn = c.reversed ? -1 : 1;
    EXPECT_NEAR(nose.D().BpStaR, bpR, 1e-9);
    EXPECT_NEAR(nose.D().EpStaR, bpR + sgn * 70, 1e-6);
    EXPECT_NEAR(nose.D().NpStaR, bpR + sgn * total, 1e-6);
    const int arc = c.reversed ? 1 : 0;
    EXPECT_NEAR(std::fabs(b.ramp.R(arc).sr), 400, 1e-9);
    EXPECT_NEAR(std::fabs(b.ramp.R(arc).len), 40, 1e-6);
    const TTeskSYU_DATA& first = b.ramp.R(0);
    if (c.reversed) {
        EXPECT_NEAR(first.x1, q.x, 1e-6);
        EXPECT_NEAR(first.y1, q.y, 1e-6);
        EXPECT_NEAR(AngleDiff(first.s1, t.s + kPi), 0, 1e-9);
    } else {
        EXPECT_NEAR(first.x1, bp.x, 1e-9);
        EXPECT_NEAR(first.y1, bp.y, 1e-9);
        EXPECT_NEAR(AngleDiff(first.s1, bp.s), 0, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, RampTwoPoint,
                         ::testing::Values(TwoPointCase{"ThroughNp_0x1400", 0x1400, 0, false},
                                           TwoPointCase{"BesideNp_0x1500", 0x1500, 2.5, false},
                                           TwoPointCase{"ThroughNp_Reversed", 0x1400, 0, true},
                                           TwoPointCase{"BesideNp_Reversed", 0x1400, 2.5, true}),
                         [](const ::testing::TestParamInfo<TwoPointCase>& i) {
                             return std::string(i.param.name);
                         });

// The two-point ramp of the cases above with EP looked for on the arc, or NP
// on an element that the ramp no longer has once the element touching the
// circle about NP is dropped: the ramp is built, but the checks fail.
TEST(RampNose, TwoPointChecksTheNamedElements) {
    struct {
        int nEp, nNp;
        double npDistR;
        std::int32_t rc;
    } cases[] = {{2, 2, 0, 0}, {2, 2, 2.5, 0}, {1, 2, 0, 7003}, {2, 3, 2.5, 7004}};
    for (const auto& c : cases) {
        Main m;
        Nose nose;
        const Pose bp{100, 1, 0.02};
        const Pose t = Walk(bp, {Arc(400, 40)});
        const Pose ep = Walk(t, {Straight(30)});
        const Pose np = Offset(Walk(t, {Straight(150)}), c.npDistR);
        nose.D().TypeK = 0x1400;
        nose.D().BpSta = bp.x;
        nose.D().BpDist = bp.y;
        nose.D().EpSta = ep.x;
        nose.D().EpDist = ep.y;
        nose.D().NpSta = np.x;
        nose.D().NpDistC = np.y;
        nose.D().NpDistR = c.npDistR;
        nose.Entry(0, 400, 0, 400, 0);
        nose.Entry(1, 0, 0, 0, 0);
        if (c.nNp == 3)
            nose.Entry(2, 0, 0, 0, 0);
        nose.n.ParaData.nEp = c.nEp;
        nose.n.ParaData.nNp = c.nNp;
        Built b;
        EXPECT_EQ(b.Run(nose, m), c.rc) << c.nEp << " " << c.nNp;
    }
}

// EP found from the ramp: a single element from BP (100, 1) to NP (300, 11),
// or a straight from BP touching the circle of NpDistR about NP. EP is where
// the normal of the main line at station 150 crosses the ramp.
struct EpFromRampCase {
    const char* name;
    std::int32_t typeK;
    double radius; // 0 straight
    double npDistR;
    std::int32_t epType;
    bool reversed;
};

class RampEpFromRamp : public ::testing::TestWithParam<EpFromRampCase> {};

TEST_P(RampEpFromRamp, EpIsWhereTheMainLineNormalCrossesTheRamp) {
    const EpFromRampCase& c = GetParam();
    Main m;
    Nose nose;
    const double bx = 100, by = 1, nx = 300, ny = 11;
    nose.D().TypeK = c.typeK;
    nose.D().EpType = c.epType;
    nose.D().BpSta = bx;
    nose.D().BpDist = by;
    // EP station 150: given directly, or by the ratio 25 over a provisional
    // offset change of 2.
    nose.D().EpSta = 150;
    nose.D().EpDist = c.epType == 1 ? 3 : 0;
    nose.D().EpSS = 25;
    nose.D().NpSta = nx;
    nose.D().NpDistC = ny;
    nose.D().NpDistR = c.npDistR;
    nose.Entry(0, c.radius, 0, c.radius, 0);
    if (c.npDistR != 0)
        nose.Entry(1, 0, 0, 0, 0);
    nose.n.ParaData.nEp = 1;
    nose.n.ParaData.nNp = 1;
    nose.n.Mode2 = c.reversed ? 1 : 0;

    // Expected ramp, by hand.
    const double chord = std::hypot(nx - bx, ny - by);
    const double chordDir = std::atan2(ny - by, nx - bx);
    double len, epY;
    if (c.radius == 0) {
        // Tangent from BP to the circle about NP, NP on the right.
        const double dir = chordDir - std::asin(c.npDistR / chord);
        len = std::sqrt(chord * chord - c.npDistR * c.npDistR);
        epY = by + (150 - bx) * std::tan(dir);
    } else {
        // Arc of the signed radius through BP and NP; the centre lies on the
        // turning side of the chord.
        const double h = chord / 2, rr = std::fabs(c.radius);
        const double mx = (bx + nx) / 2, my = (by + ny) / 2;
        const double k = (c.radius > 0 ? 1 : -1) * std::sqrt(rr * rr - h * h);
        const double cx = mx - k * std::sin(chordDir), cy = my + k * std::cos(chordDir);
        len = 2 * rr * std::asin(h / rr);
        const double dy = std::sqrt(rr * rr - (150 - cx) * (150 - cx));
        // Of the two points abreast of station 150, the one near the chord.
        const double chordY = by + (150 - bx) * std::tan(chordDir);
        epY = std::fabs(cy + dy - chordY) < std::fabs(cy - dy - chordY) ? cy + dy : cy - dy;
    }

    Built b;
    ASSERT_EQ(b.Run(nose, m), 0) << b.err;
    const TTeskSYU& r = b.ramp.syu;
    CheckRamp(m.a, r, nose.n, true);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(int(r.nn), 2);
    EXPECT_NEAR(r.esta - r.ssta, len, 1e-6);
    EXPECT_NEAR(b.ramp.R(0).sr, c.radius, 1e-9);
    EXPECT_NEAR(nose.D().EpSta, 150, 1e-9);
    EXPECT_NEAR(nose.D().EpXD, 150, 1e-6);
    EXPECT_NEAR(nose.D().EpYD, epY, 1e-6);
    EXPECT_NEAR(nose.D().EpDist, epY, 1e-6);
    EXPECT_NEAR(nose.D().EpSS, 50 / std::fabs(epY - by), 1e-6);
    const double bpR = c.reversed ? r.esta : r.ssta;
    EXPECT_NEAR(nose.D().BpStaR, bpR, 1e-9);
    EXPECT_NEAR(nose.D().NpStaR, c.reversed ? r.ssta : r.esta, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, RampEpFromRamp,
    ::testing::Values(EpFromRampCase{"Straight_0x1300", 0x1300, 0, 0, 0, false},
                      EpFromRampCase{"StraightTouchingNp_0x1301", 0x1301, 0, 2, 1, false},
                      EpFromRampCase{"ArcLeft_0x1300", 0x1300, -800, 0, 0, false},
                      EpFromRampCase{"ArcRight_0x1301", 0x1301, 1500, 0, 1, false},
                      EpFromRampCase{"Straight_Reversed", 0x1300, 0, 0, 0, true},
                      EpFromRampCase{"StraightTouching_Reversed", 0x1301, 0, 2, 0, true}),
    [](const ::testing::TestParamInfo<EpFromRampCase>& i) { return std::string(i.param.name); });

// Two-point and EP-from-ramp need a straight or an arc as NP's element.
TEST(RampNose, PointSchemesRefuseATransitionAtNp) {
    for (std::int32_t type : {0x1400, 0x1500, 0x1300, 0x1301}) {
        Main m;
        Nose nose;
        nose.D().TypeK = type;
        nose.D().BpSta = 100;
        nose.D().BpDist = 1;
        nose.D().EpSta = 150;
        nose.D().EpDist = 3;
        nose.D().NpSta = 300;
        nose.D().NpDistC = 11;
        nose.Entry(0, 0, 0, 0, 0);
        nose.Entry(1, 0, 80, 400, 0);
        nose.n.ParaData.nEp = 1;
        nose.n.ParaData.nNp = 2;
        Built b;
        EXPECT_EQ(b.Run(nose, m), 2001) << std::hex << type;
        // Past the element list: no element to hold NP.
        nose.n.ParaData.nNp = 3;
        EXPECT_EQ(b.Run(nose, m), 2001) << std::hex << type;
    }
}

// Line-end type 0x100 on the straight main line: BP starts at the line's
// start (or end) and is moved to where an arc of radius R0 tangent to the
// main line's direction at BP passes NP at NpDistR. The arc's centre lies
// R0 beside BP, so it is found at distance |R0 - NpDistR| from NP.
struct LineEndCase {
    const char* name;
    std::int32_t bpDirect;
    double npSta, npDistC, npDistR;
    bool reversed;
};

class RampLineEndArc : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(RampLineEndArc, ArcFromTheMovedBranchPointPassesNp) {
    const LineEndCase& c = GetParam();
    Main m;
    Nose nose;
    const double bpDist = 3, r0 = 200;
    const double s = c.bpDirect == 0 ? 1 : -1; // along the main line
    nose.D().TypeK = 0x100;
    nose.D().BpDirect = c.bpDirect;
    nose.D().BpSta = 250; // replaced by the line's end, then searched
    nose.D().BpDist = bpDist;
    nose.D().NpSta = c.npSta;
    nose.D().NpDistC = c.npDistC;
    nose.D().NpDistR = c.npDistR;
    nose.Entry(0, r0, 0, r0, 0);
    nose.n.ParaData.nNp = 1;
    nose.n.Mode2 = c.reversed ? 1 : 0;
    // Going north a right turn has its centre to the east, going south to
    // the west.
    const double cy = bpDist + s * r0;
    const double gap = std::fabs(r0 - c.npDistR), dy = c.npDistC - cy;
    const double cx = c.npSta - s * std::sqrt(gap * gap - dy * dy);
    const double swept = std::atan2(c.npSta - cx, s * (cy - c.npDistC));
    Built b;
    ASSERT_EQ(b.Run(nose, m), 0) << b.err;
    const TTeskSYU& r = b.ramp.syu;
    CheckRamp(m.a, r, nose.n, false);
    if (HasFatalFailure())
        return;
    EXPECT_NEAR(nose.D().BpSta, cx, 1e-6);
    EXPECT_NEAR(nose.D().BpXD, cx, 1e-6);
    EXPECT_NEAR(nose.D().BpYD, bpDist, 1e-9);
    EXPECT_NEAR(AngleDiff(nose.D().BpSC, c.bpDirect == 0 ? 0 : kPi), 0, 1e-9);
    ASSERT_EQ(int(r.nn), 2);
    EXPECT_NEAR(std::fabs(b.ramp.R(0).sr), r0, 1e-9);
    EXPECT_NEAR(r.esta - r.ssta, r0 * std::fabs(swept), 1e-6);
    // No EP of its own: EP is the ramp's far end.
    EXPECT_NEAR(nose.D().EpStaR, c.reversed ? r.ssta : r.esta, 1e-9);
    EXPECT_NEAR(nose.D().NpStaR, c.reversed ? r.ssta : r.esta, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Schemes, RampLineEndArc,
                         ::testing::Values(LineEndCase{"FromStartThroughNp", 0, 200, 40, 0, false},
                                           LineEndCase{"FromStartBesideNp", 0, 200, 40, 2, false},
                                           LineEndCase{"FromEndThroughNp", 1, 300, -40, 0, false},
                                           LineEndCase{"FromEndBesideNp", 1, 300, -40, 2, false},
                                           LineEndCase{"FromStartReversed", 0, 200, 40, 2, true}),
                         [](const ::testing::TestParamInfo<LineEndCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(RampNose, LineEndWithoutACrossingFails) {
    Main m;
    Nose nose;
    nose.D().TypeK = 0x100;
    nose.D().BpDist = 3;
    // The arc's centre runs 203 east of the main line; NP 450 east of it is
    // out of reach of a circle of 200.
    nose.D().NpSta = 200;
    nose.D().NpDistC = 450;
    nose.Entry(0, 200, 0, 200, 0);
    nose.n.ParaData.nNp = 1;
    Built b;
    EXPECT_EQ(b.Run(nose, m), 7001);
    nose.D().TypeK = 0x101;
    nose.D().NpDistC = 40; // the straight main line has no tangent through NP
    nose.Entry(0, 0, 0, 0, 0);
    EXPECT_EQ(b.Run(nose, m), 7001);
}

// Line-end type 0x101 on a main line curving left with radius 1000: the
// ramp is the straight along the main line's direction at BP that passes NP
// at NpDistR. Its parallel through NP touches the offset line at BpDist +
// NpDistR, a circle about the main line's centre, so BP lies where the
// tangent from NP touches that circle, before NP.
TEST(RampNose, LineEndStraightTangentFromNp) {
    Main m;
    const double R = 1000, bpDist = 3, npDistR = 2, npSta = 300, npDistC = 20;
    m.a.Build({0, 0, 0}, 0, {Arc(-R, 500)});
    Nose nose;
    nose.D().TypeK = 0x101;
    nose.D().BpDist = bpDist;
    nose.D().NpSta = npSta;
    nose.D().NpDistC = npDistC;
    nose.D().NpDistR = npDistR;
    nose.Entry(0, 0, 0, 0, 0);
    nose.n.ParaData.nNp = 1;
    const double rd = R + bpDist + npDistR, dn = R + npDistC;
    const double bpSta = R * (npSta / R - std::acos(rd / dn));
    const double len = std::sqrt(dn * dn - rd * rd);
    Built b;
    ASSERT_EQ(b.Run(nose, m), 0) << b.err;
    const TTeskSYU& r = b.ramp.syu;
    CheckRamp(m.a, r, nose.n, false);
    EXPECT_NEAR(nose.D().BpSta, bpSta, 1e-6);
    ASSERT_EQ(int(r.nn), 2);
    EXPECT_EQ(int(r.data[0].curve), 1);
    EXPECT_NEAR(r.esta - r.ssta, len, 1e-6);
    EXPECT_NEAR(nose.D().NpStaR, r.esta, 1e-6);
}

// A list ending in a transition: the straight from BP along the main line
// is lengthened until the transition passes NP at NpDistR. Laid out
// forwards: straight of 50, transition A 100 to radius 200, NP beside the
// point 30 into the transition.
TEST(RampNose, TransitionEndSlidesAlongTheStraightToNp) {
    for (double npDistR : {0.0, -2.0}) {
        Main m;
        Nose nose;
        const Pose bp{100, 3.5, 0};
        const Pose t = Walk(bp, {Straight(50)});
        const Elem cl = Clothoid(100, 0, 200);
        const Pose np = Offset(PoseAt(t, cl, 30), npDistR);
        nose.D().TypeK = 0;
        nose.D().BpSta = bp.x;
        nose.D().BpDist = bp.y;
        nose.D().NpSta = np.x;
        nose.D().NpDistC = np.y;
        nose.D().NpDistR = npDistR;
        nose.Entry(0, 0, 0, 0, 0);
        nose.Entry(1, 0, 100, 200, 0);
        nose.n.ParaData.nNp = 2;
        Built b;
        ASSERT_EQ(b.Run(nose, m), 0) << b.err;
        CheckRamp(m.a, b.ramp.syu, nose.n, false);
        if (HasFatalFailure())
            return;
        ASSERT_GE(int(b.ramp.syu.nn), 3);
        EXPECT_NEAR(std::fabs(b.ramp.R(0).len), 50, 1e-6) << npDistR;
        EXPECT_NEAR(b.ramp.R(1).x1, t.x, 1e-6);
        EXPECT_NEAR(b.ramp.R(1).y1, t.y, 1e-6);
        EXPECT_NEAR(std::fabs(b.ramp.R(1).len), cl.len, 1e-6);
        EXPECT_NEAR(nose.D().NpStaR, 10 + 50 + 30, 1e-6);
        EXPECT_NEAR(nose.D().NpDR, npDistR, 1e-9);
    }
}

// BP search of type byte 0x300 on a main line whose BP falls on a transition:
// the ramp's first element starts parallel to the main line's offset line,
// its start radius being the main line's radius at BP less BpDist. Main line:
// straight 100, transition A 200 to radius 400, arc. The ramp leaves at
// station 110 (main radius 200^2 / 10 = 4000), runs a transition A 80 to
// radius 100 and an arc of 100 that passes NP 20 along it. A main line built
// from an element list carries the kinds in its rows only, so the record's
// own transition kind must not matter.
TEST(RampNose, BpSearchOnATransitionTakesTheParallelRadius) {
    for (std::int32_t recordKind : {3, 0}) {
        SCOPED_TRACE(recordKind);
        Main m;
        m.a.Build({0, 0, 0}, 0, {Straight(100), Clothoid(200, 0, 400), Arc(400, 300)});
        m.a.syu.curve = recordKind;
        const double bpDist = 3, h = 110;
        const double rho = 200.0 * 200.0 / (h - 100);
        const Pose bp = m.a.At(h, bpDist);
        const Elem first{3, 80.0 * 80.0 * std::fabs(1 / 100.0 - 1 / (rho - bpDist)), rho - bpDist, 100, 80};
        const Pose np = Walk(bp, {first, Arc(100, 20)});
        // NP's station and offset: the foot of its perpendicular on the main
        // line, by bisection of the along distance.
        double lo = 100, hi = 300;
        for (int it = 0; it < 200; ++it) {
            const double mid = 0.5 * (lo + hi);
            const Pose c = m.a.At(mid);
            const double along = (np.x - c.x) * std::cos(c.s) + (np.y - c.y) * std::sin(c.s);
            (along > 0 ? lo : hi) = mid;
        }
        const double npSta = 0.5 * (lo + hi);
        const Pose c = m.a.At(npSta);
        const double npDistC = -(np.x - c.x) * std::sin(c.s) + (np.y - c.y) * std::cos(c.s);
        ASSERT_GT(npSta, 100);
        ASSERT_LT(npSta, 200); // NP abreast of the transition too
        Nose nose;
        nose.D().TypeK = 0x300;
        nose.D().BpDist = bpDist;
        nose.D().NpSta = npSta;
        nose.D().NpDistC = npDistC;
        nose.D().NpDistR = 0;
        nose.Entry(0, 0, 80, 100, 0);
        nose.Entry(1, 100, 0, 100, 0);
        nose.n.ParaData.nNp = 2;
        Built b;
        ASSERT_EQ(b.Run(nose, m), 0) << b.err;
        EXPECT_NEAR(nose.D().BpSta, h, 1e-6);
        // The start radius written back: the parallel radius at the BP found.
        const double found = nose.D().BpSta;
        EXPECT_NEAR(nose.n.ParaData.Para[0].sr, 200.0 * 200.0 / (found - 100) - bpDist, 1e-6);
        CheckRamp(m.a, b.ramp.syu, nose.n, false);
    }
}

// BP search on the straight main line: a transition A 60 from straight to
// radius 150 (24 long), then an arc of 150 to NP. Type 0x115 searches only
// five transition lengths (120) behind NP, so a ramp reaching further ahead
// is not found there and the search runs off the line's only element; the
// BP fields then hold the last candidate, the end of that span.
TEST(RampNose, BpSearchSpanAndRunningOffTheLine) {
    struct {
        std::int32_t typeK;
        double arcLen;
        std::int32_t rc;
    } cases[] = {{0x115, 30, 0}, {0x200, 150, 0}, {0x115, 150, 7007}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeK);
        SCOPED_TRACE(c.arcLen);
        Main m;
        const double h = 150, bpDist = 3;
        const Pose np = Walk({h, bpDist, 0}, {Clothoid(60, 0, 150), Arc(150, c.arcLen)});
        Nose nose;
        nose.D().TypeK = c.typeK;
        nose.D().BpDist = bpDist;
        nose.D().NpSta = np.x;
        nose.D().NpDistC = np.y;
        nose.Entry(0, 0, 60, 150, 0);
        nose.Entry(1, 150, 0, 150, 0);
        nose.n.ParaData.nNp = 2;
        Built b;
        ASSERT_EQ(b.Run(nose, m), c.rc) << b.err;
        if (c.rc == 0) {
            EXPECT_NEAR(nose.D().BpSta, h, 1e-6);
            CheckRamp(m.a, b.ramp.syu, nose.n, false);
        } else {
            EXPECT_NEAR(nose.D().BpXD, np.x - 5 * 60.0 * 60.0 / 150, 1e-9);
            EXPECT_NEAR(nose.D().BpYD, bpDist, 1e-9);
        }
    }
}
