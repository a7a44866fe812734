/*
 * Checks the alignments that join two ends of a drive, first as bare geometry and then as transfer
 * sections inside a path. The geometry tests build a turn, an S-curve or a straight and evaluate
 * it at its own stations against the given ends. The fixture puts two straight routes into one
 * path, 10 m apart sideways, and only then asks for the transfers, because these need the sections
 * on both sides. The last test assembles its sections by hand to reach the direction ramp alone.
 * Directions are in radians throughout.
 */
#include "viewer/roadmodel/DriveRoute.h"

#include "FakeDriveGeometry.h"

#include "alignment/Sorvan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace kel {
namespace {

using namespace testing_drive;
constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180;

TRDXYD End(double x, double y, double sc) {
    TRDXYD r;
    r.xx = x, r.yy = y, r.sc = sc;
    return r;
}

TTeskXYD At(TDriveSyu& s, double sta) {
    TTeskXYD p;
    // Clearing the whole record first makes a field that the call leaves unset read as zero
    // instead of stack contents.
    std::memset(&p, 0, sizeof p);
    orvSyuXYD1(&s.Syu, nullptr, sta, &p);
    return p;
}

double AngleGap(double a, double b) {
    // The remainder folds the difference into -pi to pi, so 359 and 1 degrees are 2 degrees apart,
    // not 358.
    return std::fabs(std::remainder(a - b, 2 * kPi));
}

// Direction at a station from two close points, independent of the
// alignment's own direction output.
double ChordDir(TDriveSyu& s, double sta, double h) {
    // Both sample points must lie on the alignment, so callers near an end have to move the
    // station inwards by at least h.
    const TTeskXYD p = At(s, sta - h), q = At(s, sta + h);
    return std::atan2(q.yc - p.yc, q.xc - p.xc);
}

// The first end sits at the origin with direction th1; x2, y2 and th2 describe the second end.
struct ShapeCase {
    const char* name;
    double th1, x2, y2, th2;
};

const ShapeCase kShapes[] = {
    {"left ahead", 0, 40, 15, 0},
    {"right ahead", 0, 40, -15, 0},
    {"turned start", 30 * kDeg, 20, 35, 80 * kDeg},
    {"across north", 350 * kDeg, 30, 2, 10 * kDeg},
    {"steep right", 120 * kDeg, -5, 12, 200 * kDeg},
    {"parallel turned", 40 * kDeg, 10, 30, 40 * kDeg},
    {"parallel right", 300 * kDeg, 25, -30, 300 * kDeg},
};

TEST(DriveExchange, TurnStartsAtP1AlongTheta1AndEndsAtP2) {
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.name);
        TDriveSyu s;
        ASSERT_TRUE(MakeExchangeTurn(End(0, 0, c.th1), End(c.x2, c.y2, c.th2), s));
        const TTeskXYD a = At(s, s.Syu.ssta), b = At(s, s.Syu.esta);
        EXPECT_NEAR(a.xc, 0, 1e-6);
        EXPECT_NEAR(a.yc, 0, 1e-6);
        EXPECT_LT(AngleGap(a.sc, c.th1), 1e-6);
        // Centred 1e-4 inside the start, the chord runs from the start station itself to 2e-4
        // beyond it and never reaches outside the alignment.
        EXPECT_LT(AngleGap(ChordDir(s, s.Syu.ssta + 1e-4, 1e-4), c.th1), 1e-5) << "tangent at the start";
        EXPECT_NEAR(b.xc, c.x2, 1e-6);
        EXPECT_NEAR(b.yc, c.y2, 1e-6);
    }
}

TEST(DriveExchange, SCurvePassesTheChordMiddleWithAContinuousTangent) {
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.name);
        TDriveSyu s;
        ASSERT_TRUE(MakeExchangeSCurve(End(0, 0, c.th1), End(c.x2, c.y2, c.th2), s));
        // Three rows stand for the start, the joint between the two arcs and the end, which is why
        // Rows[1].sta serves as the middle below.
        ASSERT_EQ(s.Syu.nn, 3);
        const TTeskXYD a = At(s, s.Syu.ssta), b = At(s, s.Syu.esta);
        EXPECT_NEAR(a.xc, 0, 1e-6);
        EXPECT_NEAR(a.yc, 0, 1e-6);
        EXPECT_LT(AngleGap(a.sc, c.th1), 1e-6);
        EXPECT_NEAR(b.xc, c.x2, 1e-6);
        EXPECT_NEAR(b.yc, c.y2, 1e-6);
        const double mid = s.Rows[1].sta;
        const TTeskXYD m = At(s, mid);
        EXPECT_NEAR(m.xc, c.x2 / 2, 1e-6);
        EXPECT_NEAR(m.yc, c.y2 / 2, 1e-6);
        // Each arc's radius follows the tangent of its own end, so the
        // directions at the middle agree where both ends are parallel.
        if (c.th1 != c.th2)
            continue;
        // Each chord is centred 2e-4 from the joint and reaches 1e-4 to either side, so it stays
        // on a single arc and the two directions are not mixed.
        const double before = ChordDir(s, mid - 2e-4, 1e-4), after = ChordDir(s, mid + 2e-4, 1e-4);
        EXPECT_LT(AngleGap(before, after), 1e-4);
        // The two arcs turn opposite ways.
        EXPECT_LT(s.Rows[0].sr * s.Rows[1].sr, 0);
    }
}

TEST(DriveExchange, DegenerateInputs) {
    TDriveSyu s;
    // End straight ahead: the turn is the straight.
    ASSERT_TRUE(MakeExchangeTurn(End(0, 0, 0), End(25, 0, 0), s));
    EXPECT_EQ(s.Syu.nn, 2);
    EXPECT_NEAR(s.Syu.esta - s.Syu.ssta, 25, 1e-9);
    EXPECT_EQ(s.Rows[0].sr, 0);
    // Coincident ends: no alignment.
    EXPECT_FALSE(MakeExchangeTurn(End(3, 4, 0), End(3, 4 + 1e-7, 1), s));
    // The straight built above was still in s, so a refused build must also empty its output.
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_FALSE(MakeExchangeSCurve(End(3, 4, 0), End(3, 4, 1), s));
    EXPECT_TRUE(s.IsEmpty());
    ASSERT_TRUE(MakeExchangeStraight(End(1, 1, 0), End(4, 5, 0), s));
    // The ends differ by 3 and 4, which gives a length of 5.
    EXPECT_NEAR(s.Syu.esta - s.Syu.ssta, 5, 1e-9);
}

class DriveTransfer : public ::testing::Test {
protected:
    // The geometry is declared before the path that holds its address, so it is destroyed after
    // it.
    TStraightGeometry geo;
    TRDRouteData a, b;
    TDriveRouteList path{&geo};
    void SetUp() override {
        MakeRoute(a, 0, 100);
        MakeRoute(b, 100, 200);
        geo.y0[&b] = 10;
    }
    void Build(std::int32_t mode, double len) {
        // The connection settings of d, the section being left, shape the transfer. Its length is
        // cut from the end of A: with 20, A stops at 80 and the transfer leads from there to B's
        // start at 100.
        TDriveInfo d = Drive(36, 0, 100);
        d.ConnectMode = mode;
        d.ConnectLen = len;
        const TDriveInfo e = Drive(72, 100, 200);
        path.MakeDriveData(a, d, e);
        path.MakeDriveData(b, e, e);
        path.MakeExchangeRoute();
    }
};

TEST_F(DriveTransfer, ParallelLanesGetAnSWithoutDirectionRamp) {
    Build(3, 20);
    ASSERT_EQ(path.Count(), 3);
    const TDriveRouteItem& t = path.GetItems(1);
    ASSERT_TRUE(t.FDriveSyu && !t.FDriveSyu->IsEmpty());
    EXPECT_TRUE(t.FCalcScFlg);
    EXPECT_TRUE(t.FCalcZFlg);
    EXPECT_EQ(t.FScFact, 0);
    // Heights ramp from A's end (2 % of 80 m) to B's start (2 % of 100 m).
    EXPECT_NEAR(t.FdZ1, 1.6, 1e-9);
    EXPECT_NEAR(t.FdZ2, 2.0, 1e-9);
    // The path is continuous through the transfer.
    TRDXYD p, q;
    ASSERT_TRUE(path.drvXyd(t.FStLen + 1e-9, p));
    EXPECT_NEAR(p.xx, 80, 1e-6);
    EXPECT_NEAR(p.yy, 0, 1e-6);
    ASSERT_TRUE(path.drvXyd(t.FEdLen - 1e-9, q));
    EXPECT_NEAR(q.xx, 100, 1e-6);
    EXPECT_NEAR(q.yy, 10, 1e-6);
    EXPECT_NEAR(q.hh, 2.0, 1e-6);
    // The S-curve cannot be shorter than the straight between its ends, about 22.36 m.
    EXPECT_GT(t.FLen, std::hypot(20, 10) - 1e-9);
    EXPECT_GT(t.FTimeLen, 0);
    EXPECT_NEAR(path.FDriveLen, 80 + t.FLen + 100, 1e-9);
}

TEST_F(DriveTransfer, StraightTransferAndRouteStationQueries) {
    Build(1, 10);
    const TDriveRouteItem& t = path.GetItems(1);
    EXPECT_NEAR(t.FLen, std::hypot(10, 10), 1e-9);
    // Stations of B map onto the path after the transfer.
    EXPECT_NEAR(path.CalcDriveLength(b, 150), 90 + t.FLen + 50, 1e-9);
    EXPECT_NEAR(path.CalcDriveLength(a, 30), 30, 1e-9);
    EXPECT_EQ(path.CalcDriveLength(a, 95), 0) << "trimmed off by the transfer";
    TRDXYD x;
    ASSERT_TRUE(path.drvXyd_CSta(b, 150, x));
    EXPECT_EQ(x.Route, &b);
    EXPECT_NEAR(x.xx, 150, 1e-9);
    EXPECT_NEAR(x.yy, 10, 1e-9);
    EXPECT_NEAR(x.vc, std::atan2(2.0, 100), 1e-12) << "the profile angle";
    TRDRouteData other;
    MakeRoute(other, 0, 50);
    // A leftover value is planted so that the checks below show a failed query clearing the
    // record.
    x.xx = 7;
    EXPECT_FALSE(path.drvXyd_CSta(other, 10, x));
    EXPECT_EQ(x.xx, 0);
    EXPECT_EQ(x.Route, nullptr);
}

TEST_F(DriveTransfer, DirectionChangeAcrossNorthTurnsTheShortWay) {
    // Directly exercise the ramp: ends at 350 and 10 degrees with the end
    // point to the left.
    TDriveRouteList p;
    TDriveInfo d = Drive(36, 0, 10);
    // Three sections without a route are added, and only the middle one is marked as a transfer.
    for (int k = 0; k < 3; ++k)
        p.AddSection(nullptr, d, -1, k == 1);
    TDriveRouteItem& t = p.GetItems(1);
    t.FConnectMode = 2;
    t.Fkmh = t.Fkmh2 = 36;
    // The neighbours have no line: feed the end records through a line each.
    struct Fixed : IDriveLine {
        // The same record comes back for whatever station is asked, so the neighbours' ends are
        // exactly the positions and directions set below.
        TRDXYD r;
        double LenAtSta(double s) override { return s; }
        double StaAtLen(double l) override { return l; }
        void PointAt(double, TRDXYD& x, double& g) override { x = r, g = 0; }
        double HeightAt(double) override { return 0; }
        void Extent(double, double, double& a, double& b, double& c, double& e) override {
            a = b = c = e = 0;
        }
        void CircleStations(double, double, double, double, double, std::vector<double>&) override {}
    };
    auto l0 = std::make_unique<Fixed>(), l2 = std::make_unique<Fixed>();
    l0->r = End(0, 0, 350 * kDeg);
    l2->r = End(20, 3, 10 * kDeg);
    p.GetItems(0).FDriveLine = std::move(l0);
    p.GetItems(2).FDriveLine = std::move(l2);
    p.summary();
    p.MakeExchangeRoute();
    ASSERT_TRUE(t.FDriveSyu && !t.FDriveSyu->IsEmpty());
    const double span = t.FStaArea[1] - t.FStaArea[0];
    // FScFact is the direction change per unit of station, so multiplying by the span gives the
    // whole turn. From 350 to 10 degrees that is +20, where plain subtraction would give -340.
    EXPECT_NEAR(t.FScFact * span, 20 * kDeg, 1e-9) << "through 0, not back through 180";
}

} // namespace
} // namespace kel
