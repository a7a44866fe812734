#include <gtest/gtest.h>

#include "alignment/tests/SolveTestSupport.h"

using namespace kel;
using namespace kel::testing;

namespace {

struct Ip {
    TIpdInput in;
    std::vector<TIpdPoint> ips;
    std::vector<TIpdCurve> curves;
    Ip() { std::memset(&in, 0, sizeof in); in.curve = 3; }
    Ip(const Ip&) = delete;
    void Point(double x, double y) {
        TIpdPoint p;
        std::memset(&p, 0, sizeof p);
        p.X = x;
        p.Y = y;
        ips.push_back(p);
        Sync();
    }
    void Curve(int kind, std::vector<double> v) {
        TIpdCurve c;
        std::memset(&c, 0, sizeof c);
        c.Kind = kind;
        for (std::size_t i = 0; i < v.size(); ++i)
            c.c[i] = v[i];
        curves.push_back(c);
        Sync();
    }
    void Sync() {
        in.IpCount = static_cast<std::int32_t>(ips.size());
        in.Ips = ips.data();
        in.CurveCount = static_cast<std::int32_t>(curves.size());
        in.Curves = curves.data();
    }
};

} // namespace

TEST(IpMethod, TwoIpsGiveOneStraight) {
    Ip ip;
    ip.Point(0, 0);
    ip.Point(100, 0);
    Fix f;
    f.Room(8);
    ASSERT_EQ(orvIPtoFix(2, &ip.in, &f.fix, nullptr), 0);
    ASSERT_EQ(int(f.fix.nn), 1);
    EXPECT_EQ(int(f.rows[0].mode1), 2);
    EXPECT_NEAR(f.rows[0].x2, 100, 1e-12);
    OutSyu o(16, 0);
    ASSERT_EQ(orvSyu3(2, &ip.in, &o.syu, nullptr), 0);
    ASSERT_EQ(int(o.syu.nn), 2);
    EXPECT_NEAR(o.R(0).len, 100, 1e-9);
    EXPECT_NEAR(o.syu.esta, 100, 1e-9);
    EXPECT_EQ(int(o.syu.inputflg), 3);
}

// A simple curve with symmetric clothoids at one IP, against main points
// computed independently (clothoid end by numeric integration).
TEST(IpMethod, SimpleCurveReproducesIndependentMainPoints) {
    const double A = 60, R = 150, delta = 1.0, leg = 300;
    Ip ip;
    ip.Point(0, 0);
    ip.Point(leg, 0);
    ip.Point(leg + leg * std::cos(delta), leg * std::sin(delta));
    ip.Curve(1, {A, R, A});
    OutSyu o(32, 1000);
    std::int32_t err = -1;
    ASSERT_EQ(orvSyu3(2, &ip.in, &o.syu, &err), 0) << err;
    ASSERT_EQ(int(o.syu.nn), 6);
    // Independent tangent length T = (R + dR) tan(delta / 2) + Xm.
    const double L = A * A / R, tau = L / (2 * R);
    Pose e = PoseAt({0, 0, 0}, Clothoid(A, 0, R), L);  // x along, y right
    const double dR = e.y - R * (1 - std::cos(tau));
    const double xm = e.x - R * std::sin(tau);
    const double T = (R + dR) * std::tan(delta / 2) + xm;
    const double arc = R * (delta - 2 * tau);
    std::vector<Elem> es = {Straight(leg - T), Clothoid(A, 0, R), Arc(R, arc), Clothoid(A, R, 0),
                            Straight(leg - T)};
    TestAlignment ref;
    ref.Build({0, 0, 0}, 1000, es);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(o.R(i).x1, ref.rows[i].x1, 1e-6);
        EXPECT_NEAR(o.R(i).y1, ref.rows[i].y1, 1e-6);
        EXPECT_NEAR(o.R(i).sta, ref.rows[i].sta, 1e-6);
        EXPECT_EQ(int(o.R(i).curve), int(ref.rows[i].curve));
    }
    EXPECT_NEAR(o.syu.esta, ref.syu.esta, 1e-6);
}

TEST(IpMethod, CurveRowChecks) {
    {
        Ip ip;  // kind 1 without radius is dropped
        ip.Point(0, 0);
        ip.Point(100, 0);
        ip.Point(200, 50);
        ip.Curve(1, {30, 0, 30});
        OutSyu o;
        ASSERT_EQ(orvSyu3(2, &ip.in, &o.syu, nullptr), 0);
        EXPECT_EQ(ip.curves[0].Kind, 0);
        EXPECT_EQ(int(o.syu.nn), 3);  // two straights and the end point
    }
    {
        Ip ip;  // kind 5 with opposite first radii
        ip.Point(0, 0);
        ip.Point(100, 0);
        ip.Point(200, 50);
        ip.Curve(5, {0, 100, 0, -200, 0, 300, 0, 0, 0});
        OutSyu o;
        std::int32_t err = 0;
        EXPECT_EQ(orvSyu3(2, &ip.in, &o.syu, &err), 6107);
        EXPECT_EQ(err, 1);
    }
    {
        Ip ip;  // convex pair at an IP whose tangents are parallel
        ip.Point(0, 0);
        ip.Point(100, 0);
        ip.Point(200, 0);
        ip.Curve(9, {50, 0, 50});
        OutSyu o;
        std::int32_t err = 0;
        EXPECT_EQ(orvSyu3(2, &ip.in, &o.syu, &err), 6111);
        EXPECT_EQ(err, 1);
    }
}

TEST(IpMethod, Dispatcher) {
    OutSyu o;
    Kat k;
    k.Add(0, 0, 0, 10);
    EXPECT_EQ(orvSyu(2, 5, &k.kat, &o.syu, nullptr), 3008);
    EXPECT_EQ(orvSyu(2, 1, nullptr, &o.syu, nullptr), 3009);
    ASSERT_EQ(orvSyu(2, 1, &k.kat, &o.syu, nullptr), 0);
    EXPECT_EQ(int(o.syu.nn), 2);
}
