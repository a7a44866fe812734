// IP line list: grouping of elements into IPs, IPs, angles, tangent lengths.
#include <gtest/gtest.h>

#include "alignment/tests/SorvanTestSupport.h"

using namespace kel;
using namespace kel::testing;

namespace {

struct Ipl {
    TTeskIPL2 head{};
    std::vector<TTeskIPL2_DATA> rows;
    std::int32_t Run(TestAlignment& a) {
        rows.assign(a.rows.size(), TTeskIPL2_DATA{});
        head.DATA = rows.data();
        return orvSyuToIPL2(&a.syu, &head);
    }
};

// Intersection of two lines given by point and direction (surveying axes).
void Intersect(const Pose& a, const Pose& b, double& x, double& y) {
    double ax = std::cos(a.s), ay = std::sin(a.s), bx = std::cos(b.s), by = std::sin(b.s);
    double den = ax * by - ay * bx;
    double t = ((b.x - a.x) * by - (b.y - a.y) * bx) / den;
    x = a.x + t * ax;
    y = a.y + t * ay;
}

TEST(SyuToIplTest, ClothoidArcClothoidGivesOneIp) {
    TestAlignment a;
    a.Build({500, 300, 0.2}, 0,
            {Straight(80), Clothoid(70, 0, 150), Arc(150, 90), Clothoid(70, 150, 0), Straight(60)});
    Ipl ipl;
    ASSERT_EQ(ipl.Run(a), 0);
    ASSERT_EQ(+ipl.head.ipnn, 1);
    EXPECT_EQ(+ipl.head.sip, 1);
    EXPECT_EQ(+ipl.head.eip, 1);
    const TTeskIPL2_DATA& d = ipl.rows[0];
    EXPECT_EQ(+d.sno, 1);
    EXPECT_EQ(+d.eno, 4);
    EXPECT_EQ(+d.type1, 13);
    EXPECT_EQ(+d.fl_2PI, 0);
    EXPECT_EQ(+d.fl_ia, 1); // turning right
    // IP: the two straights intersected; angle: the total deflection.
    double x, y;
    Intersect(a.starts[1], a.starts[4], x, y);
    EXPECT_NEAR(+d.xx, x, 1e-6);
    EXPECT_NEAR(+d.yy, y, 1e-6);
    double ia = a.starts[4].s - a.starts[1].s;
    EXPECT_NEAR(+d.ia, ia, 1e-9);
    // Equal parameters: equal tangent lengths, each the distance to the IP.
    EXPECT_NEAR(+d.t1, +d.t2, 1e-6);
    EXPECT_NEAR(+d.t1, std::hypot(x - a.starts[1].x, y - a.starts[1].y), 1e-4);
    EXPECT_NEAR(+d.cl, 70 * 70 / 150.0 * 2 + 90, 1e-9);
    EXPECT_NEAR(+d.BPEPsta[0], 80, 1e-12);
    EXPECT_NEAR(+d.BPEPxx[0], a.starts[1].x, 1e-9);
    EXPECT_NEAR(+d.BPEPyy[1], a.starts[4].y, 1e-6);
    // The polygon: start point to the IP, the IP to the end point.
    EXPECT_NEAR(+d.ipLen[0], std::hypot(x - 500, y - 300), 1e-6);
    const Pose& e = a.starts.back();
    EXPECT_NEAR(+d.ipLen[1], std::hypot(e.x - x, e.y - y), 1e-6);
    EXPECT_NEAR(NormRad(+d.ipSS[1]), NormRad(e.s), 1e-8);
}

TEST(SyuToIplTest, UnequalParametersGiveType14) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0,
            {Straight(50), Clothoid(60, 0, 200), Arc(200, 100), Clothoid(90, 200, 0), Straight(50)});
    Ipl ipl;
    ASSERT_EQ(ipl.Run(a), 0);
    ASSERT_EQ(+ipl.head.ipnn, 1);
    EXPECT_EQ(+ipl.rows[0].type1, 14);
    EXPECT_NE(+ipl.rows[0].z1, 0);
}

TEST(SyuToIplTest, TwoStraightsGiveAnAnglePoint) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(100), Straight(100)});
    a.rows[1].s1 = 0.5;
    a.rows[1].x2 = 100 + 100 * std::cos(0.5);
    a.rows[1].y2 = 100 * std::sin(0.5);
    a.rows[1].s2 = 0.5;
    Ipl ipl;
    ASSERT_EQ(ipl.Run(a), 0);
    ASSERT_EQ(+ipl.head.ipnn, 1);
    const TTeskIPL2_DATA& d = ipl.rows[0];
    EXPECT_EQ(+d.type1, 0);
    EXPECT_NEAR(+d.xx, 100, 1e-12);
    EXPECT_NEAR(+d.yy, 0, 1e-12);
    EXPECT_EQ(+d.cl, 0);
    EXPECT_EQ(+d.t1, 0);
    EXPECT_EQ(+d.t2, 0);
    EXPECT_NEAR(+d.ia, 0.5, 1e-12);
}

TEST(SyuToIplTest, ReverseClothoidSplitsIntoTwoIps) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0,
            {Straight(50), Clothoid(80, 0, 200), Arc(200, 60), Clothoid(80, 200, -200), Arc(-200, 60),
             Clothoid(80, -200, 0), Straight(50)});
    Ipl ipl;
    ASSERT_EQ(ipl.Run(a), 0);
    ASSERT_EQ(+ipl.head.ipnn, 2);
    EXPECT_EQ(ipl.rows[0].fl_hankou & 2, 2);
    EXPECT_EQ(ipl.rows[1].fl_hankou & 1, 1);
    EXPECT_EQ(+ipl.rows[0].fl_ia, 1);
    EXPECT_EQ(+ipl.rows[1].fl_ia, -1);
    // Both curves meet at the inflection point, halfway through the
    // reverse clothoid (equal radii on both sides).
    double infl = a.rows[3].sta + a.rows[3].len / 2;
    EXPECT_NEAR(+ipl.rows[0].BPEPsta[1], infl, 1e-6);
    EXPECT_NEAR(+ipl.rows[1].BPEPsta[0], infl, 1e-6);
    Pose p = a.At(infl);
    EXPECT_NEAR(+ipl.rows[0].BPEPxx[1], p.x, 1e-6);
    EXPECT_NEAR(+ipl.rows[1].BPEPyy[0], p.y, 1e-6);
}

TEST(SyuToIplTest, ArcsTurningTheSameWayStayOneIp) {
    TestAlignment same, opposite;
    same.Build({0, 0, 0}, 0, {Straight(30), Arc(100, 40), Arc(300, 40), Straight(30)});
    opposite.Build({0, 0, 0}, 0, {Straight(30), Arc(100, 40), Arc(-300, 40), Straight(30)});
    Ipl a, b;
    ASSERT_EQ(a.Run(same), 0);
    EXPECT_EQ(+a.head.ipnn, 1);
    EXPECT_GE(+a.rows[0].type1, 20);
    ASSERT_EQ(b.Run(opposite), 0);
    EXPECT_EQ(+b.head.ipnn, 2);
}

TEST(SyuToIplTest, HairpinIsSplitAtItsMidDirection) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(40), Arc(50, kPi * 50), Straight(40)});
    Ipl ipl;
    ASSERT_EQ(ipl.Run(a), 0);
    ASSERT_EQ(+ipl.head.ipnn, 1);
    const TTeskIPL2_DATA& d = ipl.rows[0];
    EXPECT_EQ(+d.fl_2PI, -1);
    EXPECT_NEAR(+d.ia, kPi, 1e-12);
    // Heading north from (40, 0), turning right about (40, 50): the mid
    // direction (east) is reached at (90, 50), a quarter turn in.
    EXPECT_NEAR(+d.spsta, 40 + kPi * 25, 1e-6);
    EXPECT_NEAR(+d.xx, 90, 1e-6);
    EXPECT_NEAR(+d.yy, 50, 1e-6);
    EXPECT_NEAR(+d.xx1[0], 90, 1e-6);
    EXPECT_NEAR(+d.yy1[0], 0, 1e-6);
    EXPECT_NEAR(+d.xx1[1], 90, 1e-6);
    EXPECT_NEAR(+d.yy1[1], 100, 1e-6);
    EXPECT_NEAR(+d.t1, 50, 1e-6);
    EXPECT_NEAR(+d.tlcl, 100, 1e-6);
    EXPECT_NEAR(+d.t2, 50, 1e-6);
}

TEST(SyuToIplTest, HairpinWithEqualClothoidsKeepsItsAuxiliaryTangents) {
    // Clothoid - arc - clothoid with equal parameters turning through 180
    // degrees: the tangent lengths run to the auxiliary IPs (the tangent of a
    // half turn has no finite IP to measure to).
    TestAlignment a;
    const double tau = 60.0 * 60.0 / (2 * 100.0 * 100.0);
    a.Build({0, 0, 0}, 0,
            {Straight(40), Clothoid(60, 0, 100), Arc(100, 100 * (kPi - 2 * tau)), Clothoid(60, 100, 0),
             Straight(40)});
    Ipl ipl;
    ASSERT_EQ(ipl.Run(a), 0);
    ASSERT_EQ(+ipl.head.ipnn, 1);
    const TTeskIPL2_DATA& d = ipl.rows[0];
    EXPECT_EQ(+d.type1, 13);
    EXPECT_EQ(+d.fl_2PI, -1);
    // The mid direction (east) is met halfway through the arc.
    double mid = a.rows[2].sta + a.rows[2].len / 2;
    EXPECT_NEAR(+d.spsta, mid, 1e-6);
    Pose m = a.At(mid);
    m.s = kPi / 2;
    double x0, y0, x1, y1;
    Intersect(a.starts[1], m, x0, y0);
    Intersect(a.starts[4], m, x1, y1);
    EXPECT_NEAR(+d.xx1[0], x0, 1e-6);
    EXPECT_NEAR(+d.yy1[1], y1, 1e-6);
    EXPECT_NEAR(+d.t1, std::hypot(x0 - a.starts[1].x, y0 - a.starts[1].y), 1e-6);
    EXPECT_NEAR(+d.t2, std::hypot(a.starts[4].x - x1, a.starts[4].y - y1), 1e-6);
    EXPECT_NEAR(+d.tlcl, std::hypot(x1 - x0, y1 - y0), 1e-6);
}

TEST(SyuToIplTest, FailuresAndLongLists) {
    TestAlignment single;
    single.Build({0, 0, 0}, 0, {Straight(100)});
    Ipl ipl;
    ipl.head.ipnn = 9;
    EXPECT_EQ(ipl.Run(single), 3009);
    EXPECT_EQ(+ipl.head.ipnn, 0);
    EXPECT_EQ(+ipl.head.sip, 0);
    EXPECT_EQ(orvSyuToIPL2(nullptr, &ipl.head), 3009);
    EXPECT_EQ(orvSyuToIPL2(&single.syu, nullptr), 3009);

    // 150 angle points: more IPs than any fixed list would hold.
    std::vector<Elem> es(151, Straight(10));
    TestAlignment zig;
    zig.Build({0, 0, 0}, 0, es);
    double x = 0, y = 0;
    for (std::size_t i = 0; i < es.size(); ++i) {
        double s = i % 2 == 0 ? 0.3 : -0.3;
        zig.rows[i].x1 = x;
        zig.rows[i].y1 = y;
        zig.rows[i].s1 = s;
        x += 10 * std::cos(s);
        y += 10 * std::sin(s);
        zig.rows[i].x2 = x;
        zig.rows[i].y2 = y;
        zig.rows[i].s2 = s;
    }
    zig.rows.back().x1 = x;
    zig.rows.back().y1 = y;
    ASSERT_EQ(ipl.Run(zig), 0);
    ASSERT_EQ(+ipl.head.ipnn, 150);
    EXPECT_NEAR(+ipl.rows[149].xx, +zig.rows[150].x1, 1e-9);
    EXPECT_NEAR(+ipl.rows[149].ipLen[1], 10, 1e-9);
}

} // namespace
