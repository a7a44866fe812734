#include <cstddef>
#include <cstdio>
#include <gtest/gtest.h>

#include "alignment/tests/SolveTestSupport.h"

using namespace kel;
using namespace kel::testing;

namespace {

struct Ip {
    TIpdInput in;
    std::vector<TIpdPoint> ips;
    std::vector<TIpdCurve> curves;
    Ip() {
        std::memset(&in, 0, sizeof in);
        in.curve = 3;
    }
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
    Pose e = PoseAt({0, 0, 0}, Clothoid(A, 0, R), L); // x along, y right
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
        Ip ip; // kind 1 without radius is dropped
        ip.Point(0, 0);
        ip.Point(100, 0);
        ip.Point(200, 50);
        ip.Curve(1, {30, 0, 30});
        OutSyu o;
        ASSERT_EQ(orvSyu3(2, &ip.in, &o.syu, nullptr), 0);
        EXPECT_EQ(ip.curves[0].Kind, 0);
        EXPECT_EQ(int(o.syu.nn), 3); // two straights and the end point
    }
    {
        Ip ip; // kind 5 with opposite first radii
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
        Ip ip; // convex pair at an IP whose tangents are parallel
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

namespace {

// A curve-row value read by copy (the packed row's doubles are unaligned).
double Val(const TIpdCurve& c, int i) {
    double v;
    std::memcpy(&v, reinterpret_cast<const char*>(&c) + offsetof(TIpdCurve, c) + i * sizeof v, sizeof v);
    return v;
}

Pose Ahead(const Pose& p, double d) {
    return {p.x + d * std::cos(p.s), p.y + d * std::sin(p.s), p.s};
}

// Crossing of the lines through two poses along their directions.
Pose Crossing(const Pose& a, const Pose& b) {
    const double ux = std::cos(a.s), uy = std::sin(a.s), vx = std::cos(b.s), vy = std::sin(b.s);
    const double det = uy * vx - ux * vy;
    const double rx = b.x - a.x, ry = b.y - a.y;
    const double t = (ry * vx - rx * vy) / det;
    return {a.x + t * ux, a.y + t * uy, a.s};
}

// The reference's main points as a solver writes them in an axis mode: mode 1
// and 0 in internal coordinate order (X and Y exchanged), mode 0 with the
// directions in the other angle convention (a quarter turn less the angle).
std::vector<TTeskSYU_DATA> InMode(const TestAlignment& ref, int mode) {
    std::vector<TTeskSYU_DATA> rows = ref.rows;
    if (mode == 2)
        return rows;
    for (TTeskSYU_DATA& r : rows) {
        std::swap(r.x1, r.y1);
        std::swap(r.x2, r.y2);
        if (mode == 0) {
            r.s1 = NormRad(kPi / 2 - r.s1);
            r.s2 = NormRad(kPi / 2 - r.s2);
        }
    }
    return rows;
}

// Compares the main points with an independently built alignment.
void ExpectSameMainPoints(const OutSyu& o, const TestAlignment& ref, double tol, int mode = 2) {
    const std::vector<TTeskSYU_DATA> want = InMode(ref, mode);
    ASSERT_EQ(int(o.syu.nn), int(want.size()));
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "main point " << i);
        const TTeskSYU_DATA &g = o.R(int(i)), &w = want[i];
        EXPECT_NEAR(g.x1, w.x1, tol);
        EXPECT_NEAR(g.y1, w.y1, tol);
        EXPECT_NEAR(AngleDiff(g.s1, w.s1), 0, tol / 100);
        EXPECT_NEAR(g.sta, w.sta, tol);
        EXPECT_EQ(int(g.curve), int(w.curve));
        if (i + 1 < want.size()) {
            EXPECT_NEAR(std::fabs(g.len), w.len, tol);
            EXPECT_NEAR(g.sr, w.sr, 1e-9);
            EXPECT_NEAR(g.er, w.er, 1e-9);
            EXPECT_NEAR(std::fabs(g.para), w.para, 1e-9);
        }
    }
    EXPECT_NEAR(o.syu.esta, ref.syu.esta, tol);
}

// Properties every solved alignment has, read from the output alone: each
// element ends where the next starts, in position and direction; an arc
// turns by len / R; a transition of parameter A between curvatures k1, k2
// has the length A^2 |k2 - k1|.
void ExpectContinuousElements(const OutSyu& o, double tol, int mode = 2) {
    const double turn = mode == 0 ? -1 : 1; // the other convention turns the other way
    for (int i = 0; i + 1 < o.syu.nn; ++i) {
        SCOPED_TRACE(::testing::Message() << "element " << i);
        const TTeskSYU_DATA &r = o.R(i), &n = o.R(i + 1);
        EXPECT_NEAR(r.x2, n.x1, tol);
        EXPECT_NEAR(r.y2, n.y1, tol);
        EXPECT_NEAR(AngleDiff(r.s2, n.s1), 0, tol / 100);
        const double len = std::fabs(r.len);
        if (r.curve == 2)
            EXPECT_NEAR(AngleDiff(r.s2, r.s1), turn * len / r.sr, tol / 100);
        else if (r.curve == 1)
            EXPECT_NEAR(AngleDiff(r.s2, r.s1), 0, tol / 100);
        else
            EXPECT_NEAR(r.para * r.para * std::fabs(Curv(r.er) - Curv(r.sr)), len, tol);
    }
}

// How the tangents of a curve are given as IP rows.
enum class Legs {
    Corner,     // start, the corner of the two tangents, end
    TwoPoints,  // two points on each tangent, no directions
    Directions, // start and end, each with its tangent direction
};

// A curve pattern at one IP: the elements between the two tangents and the
// values of its curve row (the B and m slots filled from the layout).
struct PatternCase {
    const char* name;
    int kind;
    std::vector<Elem> body;
    std::vector<double> values;
    int bSlot = -1, mSlot = -1;
    std::vector<Legs> legs;
    std::vector<std::pair<int, double>> after = {}; // curve-row values expected after the call
};

// Straight, the pattern's elements, straight: the reference alignment, its
// IP rows and the curve row, then the IP method against it.
void RunPattern(const PatternCase& pc, Legs legs, int mode = 2) {
    const double s0 = 140, s9 = 110, ssta = 500;
    const Pose start{2000, -3000, 0.35};
    std::vector<Elem> es{Straight(s0)};
    es.insert(es.end(), pc.body.begin(), pc.body.end());
    es.push_back(Straight(s9));
    TestAlignment ref;
    ref.Build(start, ssta, es);
    const Pose out = ref.starts[es.size() - 1]; // end of the last transition
    const Pose end = ref.starts.back();

    Ip ip;
    std::vector<double> v = pc.values;
    v.resize(30, 0.0);
    if (pc.bSlot >= 0)
        v[pc.bSlot] = s0; // from the incoming point (the start) to the curve
    double m = s9;        // from the curve to the outgoing point
    switch (legs) {
    case Legs::Corner: {
        Pose c = Crossing(start, end);
        ip.Point(start.x, start.y);
        ip.Point(c.x, c.y);
        ip.Point(end.x, end.y);
        break;
    }
    case Legs::TwoPoints: {
        Pose p1 = Ahead(start, 0.3 * s0), p2 = Ahead(out, 0.4 * s9);
        m = 0.4 * s9;
        ip.Point(start.x, start.y);
        ip.Point(p1.x, p1.y);
        ip.Point(p2.x, p2.y);
        ip.Point(end.x, end.y);
        break;
    }
    case Legs::Directions:
        ip.Point(start.x, start.y);
        ip.Point(end.x, end.y);
        ip.ips[0].DirFlg = 2;
        ip.ips[0].Dir = start.s;
        ip.ips[1].DirFlg = 2;
        ip.ips[1].Dir = end.s;
        break;
    }
    if (pc.mSlot >= 0)
        v[pc.mSlot] = m;
    ip.Curve(pc.kind, v);
    if (mode != 2) {
        for (TIpdPoint& q : ip.ips) {
            const double x = q.X;
            q.X = q.Y;
            q.Y = x;
            if (mode == 0 && q.DirFlg != 0) {
                q.DirFlg = 1;
                q.Dir = NormRad(kPi / 2 - q.Dir);
            }
        }
    }
    OutSyu o(64, ssta);
    std::int32_t err = -1;
    ASSERT_EQ(orvSyu3(mode, &ip.in, &o.syu, &err), 0) << "failing curve row " << err;
    EXPECT_EQ(err, 0);
    EXPECT_EQ(int(o.syu.inputflg), 3);
    ExpectSameMainPoints(o, ref, 1e-6, mode);
    ExpectContinuousElements(o, 1e-6, mode);
    for (const auto& [slot, value] : pc.after)
        EXPECT_NEAR(Val(ip.curves[0], slot), value, 1e-9) << "value c" << slot;
}

std::vector<PatternCase> PatternCases() {
    std::vector<PatternCase> cs;
    const auto one = std::vector<Legs>{Legs::Corner, Legs::Directions};
    const auto two = std::vector<Legs>{Legs::TwoPoints, Legs::Directions};
    {
        // Simple curve with transitions of different parameters.
        const double A1 = 80, R = 200, A2 = 120;
        cs.push_back({"asymmetric simple curve",
                      1,
                      {Clothoid(A1, 0, R), Arc(R, 90), Clothoid(A2, R, 0)},
                      {A1, R, A2},
                      -1,
                      -1,
                      one});
        cs.push_back({"asymmetric simple curve left",
                      1,
                      {Clothoid(A2, 0, -R), Arc(-R, 60), Clothoid(A1, -R, 0)},
                      {A2, -R, A1},
                      -1,
                      -1,
                      one});
    }
    {
        // Two arcs of one side joined by an egg-shaped transition.
        const double A1 = 90, R1 = 300, L1 = 80, Ae = 150, R2 = 150, L2 = 60, A2 = 100;
        std::vector<Elem> egg{Clothoid(A1, 0, R1), Arc(R1, L1), Clothoid(Ae, R1, R2), Arc(R2, L2),
                              Clothoid(A2, R2, 0)};
        std::vector<Elem> eggLeft{Clothoid(A1, 0, -R2), Arc(-R2, L2), Clothoid(Ae, -R2, -R1), Arc(-R1, L1),
                                  Clothoid(A2, -R1, 0)};
        cs.push_back({"egg, first arc length", 2, egg, {A1, R1, Ae, R2, A2, L1}, -1, -1, one});
        cs.push_back({"egg left, first arc length", 2, eggLeft, {A1, -R2, Ae, -R1, A2, L2}, -1, -1, one});
        // Parameters and lengths count by their size; the caller's row keeps them absolute.
        cs.push_back({"egg, negative parameters",
                      2,
                      egg,
                      {-A1, R1, -Ae, R2, -A2, -L1},
                      -1,
                      -1,
                      one,
                      {{0, A1}, {2, Ae}, {4, A2}, {5, L1}}});
        cs.push_back({"egg, distance to curve", 3, egg, {A1, R1, Ae, R2, A2}, 5, -1, one});
        cs.push_back({"egg left, distance to curve", 3, eggLeft, {A1, -R2, Ae, -R1, A2}, 5, -1, one});
        cs.push_back({"egg over two IPs, distance", 14, egg, {A1, R1, Ae, R2, A2}, 5, -1, two});
        cs.push_back(
            {"egg over two IPs, first length", 15, eggLeft, {A1, -R2, Ae, -R1, A2, L2}, -1, -1, two});
        cs.push_back({"egg over two IPs, second length", 16, egg, {A1, R1, Ae, R2, A2, L2}, -1, -1, two});
    }
    {
        // Reverse curve: transitions through zero curvature between the arcs.
        const double A1 = 80, R1 = 250, Aa = 100, Ab = 110, R2 = -200, A2 = 90;
        cs.push_back({"reverse curve",
                      4,
                      {Clothoid(A1, 0, R1), Arc(R1, 70), Clothoid(Aa, R1, 0), Clothoid(Ab, 0, R2),
                       Arc(R2, 90), Clothoid(A2, R2, 0)},
                      {A1, R1, Aa, Ab, R2, A2},
                      6,
                      -1,
                      two});
    }
    {
        // Three arcs: egg transitions or transitions through zero between them.
        const double A1 = 90, A2 = 100;
        cs.push_back({"three arcs, two eggs",
                      5,
                      {Clothoid(A1, 0, 400), Arc(400, 50), Clothoid(150, 400, 200), Arc(200, 60),
                       Clothoid(140, 200, 300), Arc(300, 40), Clothoid(A2, 300, 0)},
                      {A1, 400, 150, 200, 140, 300, A2},
                      7,
                      8,
                      two});
        cs.push_back({"three arcs, two eggs, negative parameters",
                      5,
                      {Clothoid(A1, 0, 400), Arc(400, 50), Clothoid(150, 400, 200), Arc(200, 60),
                       Clothoid(140, 200, 300), Arc(300, 40), Clothoid(A2, 300, 0)},
                      {-A1, 400, -150, 200, -140, 300, -A2},
                      7,
                      8,
                      two,
                      {{0, A1}, {2, 150}, {4, 140}, {6, A2}}});
        cs.push_back({"three arcs, two reversals",
                      6,
                      {Clothoid(A1, 0, 300), Arc(300, 50), Clothoid(110, 300, 0), Clothoid(120, 0, -250),
                       Arc(-250, 60), Clothoid(100, -250, 0), Clothoid(115, 0, 350), Arc(350, 45),
                       Clothoid(A2, 350, 0)},
                      {A1, 300, 110, 120, -250, 100, 115, 350, A2},
                      9,
                      10,
                      two});
        cs.push_back({"three arcs, egg then reversal",
                      7,
                      {Clothoid(A1, 0, 300), Arc(300, 50), Clothoid(130, 300, 180), Arc(180, 40),
                       Clothoid(100, 180, 0), Clothoid(110, 0, -250), Arc(-250, 55), Clothoid(A2, -250, 0)},
                      {A1, 300, 130, 180, 100, 110, -250, A2},
                      8,
                      9,
                      two});
        cs.push_back({"three arcs, reversal then egg",
                      8,
                      {Clothoid(A1, 0, -250), Arc(-250, 50), Clothoid(105, -250, 0), Clothoid(100, 0, 200),
                       Arc(200, 45), Clothoid(140, 200, 350), Arc(350, 60), Clothoid(A2, 350, 0)},
                      {A1, -250, 105, 100, 200, 140, 350, A2},
                      8,
                      9,
                      two});
    }
    {
        // Two arcs with a straight between them.
        const double A1 = 85, R1 = 260, Aa = 95, T = 35, Ab = 105, R2 = -220, A2 = 90, L1 = 65, L2 = 75;
        std::vector<Elem> rev{Clothoid(A1, 0, R1), Arc(R1, L1), Clothoid(Aa, R1, 0), Straight(T),
                              Clothoid(Ab, 0, R2), Arc(R2, L2), Clothoid(A2, R2, 0)};
        std::vector<Elem> same{Clothoid(A1, 0, -R1), Arc(-R1, L1), Clothoid(Aa, -R1, 0), Straight(T),
                               Clothoid(Ab, 0, R2),  Arc(R2, L2),  Clothoid(A2, R2, 0)};
        cs.push_back({"straight between, distance", 11, rev, {A1, R1, Aa, T, Ab, R2, A2}, 7, -1, two});
        cs.push_back(
            {"straight between, first length", 12, rev, {A1, R1, Aa, T, Ab, R2, A2, L1}, -1, -1, two});
        cs.push_back(
            {"straight between, second length", 13, same, {A1, -R1, Aa, T, Ab, R2, A2, L2}, -1, -1, two});
        cs.push_back({"straight between, negative values",
                      12,
                      rev,
                      {-A1, R1, -Aa, -T, -Ab, R2, -A2, -L1},
                      -1,
                      -1,
                      two,
                      {{0, A1}, {2, Aa}, {3, T}, {4, Ab}, {6, A2}, {7, L1}}});
    }
    {
        // Convex transition pairs: no arc between the transitions.
        const double A1 = 90, A2 = 120, R = 250;
        cs.push_back({"convex pair, radius computed",
                      9,
                      {Clothoid(A1, 0, R), Clothoid(A2, R, 0)},
                      {A1, 0, A2},
                      -1,
                      -1,
                      one,
                      {{1, R}}});
        cs.push_back({"convex pair left, radius computed",
                      9,
                      {Clothoid(A2, 0, -R), Clothoid(A1, -R, 0)},
                      {A2, 0, A1},
                      -1,
                      -1,
                      one,
                      {{1, -R}}});
        const double A = 100;
        cs.push_back({"convex pair, parameter computed",
                      10,
                      {Clothoid(A, 0, -R), Clothoid(A, -R, 0)},
                      {0, -R, 0},
                      -1,
                      -1,
                      one,
                      {{0, A}, {2, A}}});
    }
    return cs;
}

} // namespace

TEST(IpMethod, CurvePatternsReproduceIndependentAlignments) {
    for (const PatternCase& pc : PatternCases()) {
        for (Legs legs : pc.legs) {
            SCOPED_TRACE(::testing::Message()
                         << pc.name << " (kind " << pc.kind << ", legs " << int(legs) << ")");
            RunPattern(pc, legs);
        }
    }
}

// Asymmetric simple curve at a corner: the tangent lengths from the IP follow
// from the transition shifts (ends of the transitions by numeric
// integration): with p the shift of the circle and xm the offset of its
// centre along the tangent, T1 = xm1 + ((R + p2) - (R + p1) cos D) / sin D.
TEST(IpMethod, AsymmetricCurveTangentLengthsFromShifts) {
    const double A1 = 70, A2 = 110, R = 220, delta = 0.9, leg = 400;
    for (double side : {1.0, -1.0}) {
        SCOPED_TRACE(side);
        const double s0 = 1.1;
        const double ux = std::cos(s0), uy = std::sin(s0);
        const double s1 = s0 + side * delta, vx = std::cos(s1), vy = std::sin(s1);
        const double ipx = 100 + leg * ux, ipy = 200 + leg * uy;
        Ip ip;
        ip.Point(100, 200);
        ip.Point(ipx, ipy);
        ip.Point(ipx + leg * vx, ipy + leg * vy);
        ip.Curve(1, {A1, side * R, A2});
        OutSyu o(32, 0);
        ASSERT_EQ(orvSyu3(2, &ip.in, &o.syu, nullptr), 0);
        ASSERT_EQ(int(o.syu.nn), 6);

        auto shift = [&](double A, double& xm, double& p, double& tau) {
            const double L = A * A / R;
            tau = L / (2 * R);
            Pose e = PoseAt({0, 0, 0}, Clothoid(A, 0, R), L);
            xm = e.x - R * std::sin(tau);
            p = e.y - R * (1 - std::cos(tau));
        };
        double xm1, p1, t1, xm2, p2, t2;
        shift(A1, xm1, p1, t1);
        shift(A2, xm2, p2, t2);
        const double T1 = xm1 + ((R + p2) - (R + p1) * std::cos(delta)) / std::sin(delta);
        const double T2 = xm2 + ((R + p1) - (R + p2) * std::cos(delta)) / std::sin(delta);
        // The curve leaves the first leg T1 before the IP and joins the second T2 after it.
        EXPECT_NEAR(o.R(1).x1, ipx - T1 * ux, 1e-6);
        EXPECT_NEAR(o.R(1).y1, ipy - T1 * uy, 1e-6);
        EXPECT_NEAR(AngleDiff(o.R(1).s1, s0), 0, 1e-9);
        EXPECT_NEAR(o.R(4).x1, ipx + T2 * vx, 1e-6);
        EXPECT_NEAR(o.R(4).y1, ipy + T2 * vy, 1e-6);
        EXPECT_NEAR(AngleDiff(o.R(4).s1, s1), 0, 1e-9);
        EXPECT_NEAR(o.R(0).len, leg - T1, 1e-6);
        EXPECT_NEAR(o.R(1).len, A1 * A1 / R, 1e-9);
        EXPECT_NEAR(o.R(2).len, R * (delta - t1 - t2), 1e-6);
        EXPECT_NEAR(o.R(3).len, A2 * A2 / R, 1e-9);
        EXPECT_NEAR(o.R(4).len, leg - T2, 1e-6);
        EXPECT_NEAR(o.R(2).sr, side * R, 1e-12);
        ExpectContinuousElements(o, 1e-6);
    }
}

// Several patterns in one alignment: a simple curve, convex pairs (whose
// zero-length arcs are removed) and a reverse curve over two IPs; IP rows and
// main-point rows must be consumed in step, and the names standing in the
// caller's rows stay at their positions.
TEST(IpMethod, SeveralPatternsInOneAlignment) {
    const double Rp = 300, Rq = 350;
    std::vector<Elem> es{
        Straight(120),        Clothoid(70, 0, 180),  Arc(180, 60),  Clothoid(70, 180, 0),  Straight(150),
        Clothoid(80, 0, -Rp), Clothoid(100, -Rp, 0), Straight(130), Clothoid(75, 0, 240),  Arc(240, 55),
        Clothoid(95, 240, 0), Clothoid(90, 0, -210), Arc(-210, 70), Clothoid(85, -210, 0), Straight(100),
        Clothoid(60, 0, Rq),  Clothoid(65, Rq, 0),   Straight(90)};
    TestAlignment ref;
    ref.Build({-500, 800, 2.0}, 1200, es);
    const std::vector<Pose>& p = ref.starts;
    const Pose c1 = Crossing(p[0], p[4]), c2 = Crossing(p[4], p[7]), c5 = Crossing(p[14], p[17]);
    const Pose q3 = Ahead(p[7], 50), q4 = Ahead(p[14], 40), end = p.back();
    Ip ip;
    for (const Pose& q : {p[0], c1, c2, q3, q4, c5, end})
        ip.Point(q.x, q.y);
    ip.Curve(1, {70, 180, 70});
    ip.Curve(9, {80, 0, 100});
    // B of the reverse curve runs from its incoming point, the convex pair's IP.
    ip.Curve(4, {75, 240, 95, 90, -210, 85, Dist2(c2.x, c2.y, p[8].x, p[8].y)});
    ip.Curve(9, {60, 0, 65});
    OutSyu o(64, 1200);
    for (int i = 0; i < 64; ++i)
        std::snprintf(o.rows[i].sokmei, sizeof o.rows[i].sokmei, "MP%d", i);
    std::int32_t err = -1;
    ASSERT_EQ(orvSyu3(2, &ip.in, &o.syu, &err), 0) << err;
    EXPECT_NEAR(Val(ip.curves[1], 1), -Rp, 1e-9);
    EXPECT_NEAR(Val(ip.curves[3], 1), Rq, 1e-9);
    ExpectSameMainPoints(o, ref, 1e-6);
    ExpectContinuousElements(o, 1e-6);
    for (int i = 0; i < 24; ++i) {
        char want[20];
        std::snprintf(want, sizeof want, "MP%d", i);
        EXPECT_STREQ(o.rows[i].sokmei, want) << i;
    }
}

// The translation places the fixed centres of kinds with B and m: the first
// arc's centre lies where the transition that starts B along the incoming
// tangent reaches its arc, the last one where the transition ending m before
// the outgoing point leaves it.
TEST(IpMethod, TranslationPlacesCentresFromDistances) {
    const double B = 90, m = 70;
    std::vector<Elem> es{Straight(B),  Clothoid(90, 0, 400),    Arc(400, 50), Clothoid(150, 400, 200),
                         Arc(200, 60), Clothoid(140, 200, 300), Arc(300, 40), Clothoid(100, 300, 0),
                         Straight(m)};
    TestAlignment ref;
    ref.Build({10, 20, 0.6}, 0, es);
    const Pose a = ref.starts[0], b = ref.starts.back();
    Ip ip;
    ip.Point(a.x, a.y);
    ip.Point(b.x, b.y);
    ip.ips[0].DirFlg = ip.ips[1].DirFlg = 2;
    ip.ips[0].Dir = a.s;
    ip.ips[1].Dir = b.s;
    ip.Curve(5, {90, 400, 150, 200, 140, 300, 100, B, m});
    Fix f;
    f.Room(12);
    std::int32_t err = -1;
    ASSERT_EQ(orvIPtoFix(2, &ip.in, &f.fix, &err), 0);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(int(f.fix.nn), 5);
    EXPECT_EQ(int(f.rows[0].mode1), 3);
    EXPECT_NEAR(f.rows[0].x1, a.x, 1e-12);
    EXPECT_EQ(int(f.rows[1].mode1), 4);
    EXPECT_NEAR(f.rows[1].xm, ref.rows[2].xm1, 1e-6);
    EXPECT_NEAR(f.rows[1].ym, ref.rows[2].ym1, 1e-6);
    EXPECT_EQ(int(f.rows[2].mode1), 0);
    EXPECT_EQ(int(f.rows[3].mode1), 4);
    EXPECT_NEAR(f.rows[3].xm, ref.rows[6].xm1, 1e-6);
    EXPECT_NEAR(f.rows[3].ym, ref.rows[6].ym1, 1e-6);
    EXPECT_EQ(int(f.rows[4].mode1), 3);
    EXPECT_NEAR(f.rows[4].y1, b.y, 1e-12);
    // Egg-shaped transitions are marked by a negative parameter after the arc.
    EXPECT_LT(double(f.rows[1].al2), 0);
    EXPECT_LT(double(f.rows[2].al2), 0);
    EXPECT_GT(double(f.rows[3].al2), 0);
    // The caller's IP rows are left as they were.
    EXPECT_EQ(double(ip.ips[0].X), a.x);
    EXPECT_EQ(double(ip.ips[1].Y), b.y);
}

// Bad curve rows: the check reports the first failing row (here the second,
// after a sound simple curve), and the caller's parameters are left absolute.
TEST(IpMethod, CurveRowErrors) {
    struct Row {
        int kind;
        std::vector<double> v;
        int code;
    };
    const std::vector<Row> rows = {
        {2, {-50, 300, 60, 0, 40, 30}, 6101},
        {2, {-50, 300, 60, -200, 40, 30}, 6107},
        {2, {-50, 300, 60, 300, 40, 30}, 6102},
        {3, {-50, 0, 60, 200, 40, 30}, 6101},
        {3, {-50, -300, 60, 200, 40, 30}, 6107},
        {3, {-50, -300, 60, -300, 40, 30}, 6102},
        {4, {-50, 300, 60, 60, 0, 40, 30}, 6101},
        {5, {-50, 300, 60, 200, 60, 0, 40, 30, 30}, 6101},
        {5, {-50, 300, 60, 200, 60, -400, 40, 30, 30}, 6109},
        {5, {-50, 300, 60, 300, 60, -400, 40, 30, 30}, 6109}, // sides before equal radii
        {5, {-50, 300, 60, 300, 60, 400, 40, 30, 30}, 6102},
        {5, {-50, 300, 60, 200, 60, 200, 40, 30, 30}, 6103},
        {6, {-50, 300, 60, 60, 0, 60, 60, -200, 40, 30, 30}, 6101},
        {7, {-50, 0, 60, 200, 60, 60, -300, 40, 30, 30}, 6101},
        {7, {-50, 300, 60, -200, 60, 60, 300, 40, 30, 30}, 6107},
        {7, {-50, 200, 60, 200, 60, 60, -300, 40, 30, 30}, 6102},
        {8, {-50, 300, 60, 60, -200, 60, 0, 40, 30, 30}, 6101},
        {8, {-50, 300, 60, 60, -200, 60, 300, 40, 30, 30}, 6109},
        {8, {-50, 300, 60, 60, -200, 60, -200, 40, 30, 30}, 6103},
        {11, {-50, 300, 60, 20, 60, 0, 40, 30}, 6101},
        {12, {-50, 0, 60, 20, 60, -300, 40, 30}, 6101},
        {13, {-50, 300, 60, 20, 60, 0, 40, 30}, 6101},
        {14, {-50, 0, 60, 200, 40, 30}, 6101},
        {15, {-50, 300, 60, 0, 40, 30}, 6101},
        {16, {-50, 300, 60, 0, 40, 30}, 6101},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "kind " << row.kind << ", code " << row.code);
        Ip ip;
        ip.Point(0, 0);
        ip.Point(300, 0);
        ip.Point(600, 200);
        ip.Point(900, 200);
        ip.Curve(1, {-40, 200, 40});
        ip.Curve(row.kind, row.v);
        OutSyu o;
        std::int32_t err = 0;
        EXPECT_EQ(orvSyu3(2, &ip.in, &o.syu, &err), row.code);
        EXPECT_EQ(err, 2);
        EXPECT_EQ(Val(ip.curves[0], 0), 40);
        EXPECT_EQ(Val(ip.curves[1], 0), 50);
        EXPECT_EQ(ip.curves[1].Kind, row.kind);
    }
}

// Rows that describe no curve are dropped to kind 0: the IP is then a plain
// corner of two straights.
TEST(IpMethod, RowsWithoutCurveBecomeCorners) {
    struct Row {
        int kind;
        std::vector<double> v;
    };
    const std::vector<Row> rows = {
        {9, {0, 123, 0}},  // convex pair without parameters
        {10, {40, 0, 40}}, // convex pair without radius
        {17, {60, 200, 60}},
        {-3, {60, 200, 60}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        Ip ip;
        ip.Point(0, 0);
        ip.Point(100, 0);
        ip.Point(200, 100);
        ip.Curve(row.kind, row.v);
        OutSyu o(16, 10);
        ASSERT_EQ(orvSyu3(2, &ip.in, &o.syu, nullptr), 0);
        EXPECT_EQ(ip.curves[0].Kind, 0);
        ASSERT_EQ(int(o.syu.nn), 3);
        EXPECT_NEAR(o.R(1).x1, 100, 1e-9);
        EXPECT_NEAR(o.R(1).y1, 0, 1e-9);
        EXPECT_NEAR(o.syu.esta, 10 + 100 + 100 * std::sqrt(2.0), 1e-9);
    }
}

// Convex pairs need a deflection: parallel tangents fail with 6111 for both
// kinds, from the translation as from the whole method.
TEST(IpMethod, ConvexPairOnParallelTangents) {
    for (int kind : {9, 10}) {
        SCOPED_TRACE(kind);
        Ip ip;
        ip.Point(0, 0);
        ip.Point(100, 0);
        ip.Point(150, 80);
        ip.Point(250, 80);
        ip.Point(350, 80);
        ip.Curve(1, {30, 100, 30});
        ip.Curve(1, {30, 100, 30});
        ip.Curve(kind, {40, 150, 40});
        OutSyu o;
        std::int32_t err = 0;
        EXPECT_EQ(orvSyu3(2, &ip.in, &o.syu, &err), 6111);
        EXPECT_EQ(err, 3);
        Fix f;
        f.Room(16);
        err = 0;
        EXPECT_EQ(orvIPtoFix(2, &ip.in, &f.fix, &err), 6111);
        EXPECT_EQ(err, 3);
    }
}

// A curve that cannot be fitted between its tangents fails the solve with
// 6001 and names its curve row: the egg's first circle, placed by B from the
// previous IP, stays 435 m clear of the outgoing tangent, out of reach of a
// smaller circle inside it.
TEST(IpMethod, UnsolvableCurveNamesItsRow) {
    const double u = -std::atan2(150.0, 300.0), w = std::atan2(200.0, 300.0);
    ASSERT_GT(300 * std::cos(w - u) + 330 * std::sin(w - u), 400);
    Ip ip;
    ip.Point(0, 0);
    ip.Point(300, 0);
    ip.Point(600, -150);
    ip.Point(900, 50);
    ip.Curve(1, {80, -250, 80});
    ip.Curve(3, {60, 300, 90, 100, 50, 5});
    OutSyu o;
    std::int32_t err = 0;
    EXPECT_EQ(orvSyu3(2, &ip.in, &o.syu, &err), 6001);
    EXPECT_EQ(err, 2);
}

// Transitions that alone turn further than the corner (A = R = 200 turns 0.5
// on each side of a 0.56 corner) leave no room for the arc: the solve fails
// on that curve row instead of looping the arc the far way round.
TEST(IpMethod, TransitionsLongerThanTheCornerFail) {
    const double delta = 0.56, leg = 300;
    Ip ip;
    ip.Point(0, 0);
    ip.Point(leg, 0);
    ip.Point(leg + leg * std::cos(delta), leg * std::sin(delta));
    ip.Curve(1, {200, 200, 200});
    OutSyu o(32, 1000);
    std::int32_t err = -1;
    EXPECT_EQ(orvSyu3(2, &ip.in, &o.syu, &err), 6001);
    EXPECT_EQ(err, 1);
}

// The IP rows may also come in internal coordinate order (mode 1) or with
// directions in the other angle convention (mode 0); the main points are
// returned the same way.
TEST(IpMethod, AxisModesOfTheInput) {
    for (const PatternCase& pc : PatternCases()) {
        if (pc.kind != 5 && pc.kind != 9)
            continue;
        for (int mode : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << pc.name << ", mode " << mode);
            RunPattern(pc, Legs::Directions, mode);
        }
    }
}

// Two coincident IPs give a tangent without direction, which the solve
// rejects before it writes anything: the caller's alignment rows stay exactly
// as they were, in every axis mode (no exchange of X and Y, no turning of
// directions), and so does its method number.
TEST(IpMethod, RejectedSolveLeavesTheAlignmentRows) {
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        Ip ip;
        ip.Point(0, 0);
        ip.Point(0, 0);
        ip.Point(100, 50);
        OutSyu o(16, 0);
        for (int i = 0; i < 2; ++i) {
            TTeskSYU_DATA& r = o.rows[i];
            r.x1 = 1 + 10 * i;
            r.y1 = 2 + 10 * i;
            r.s1 = 0.3 + i;
            r.x2 = 3 + 10 * i;
            r.y2 = 4 + 10 * i;
            r.s2 = 0.7 + i;
            r.xm1 = 5 + 10 * i;
            r.ym1 = 6 + 10 * i;
        }
        o.syu.nn = 2;
        o.syu.inputflg = 1;
        const std::vector<TTeskSYU_DATA> before = o.rows;
        std::int32_t err = -1;
        EXPECT_EQ(orvSyu3(mode, &ip.in, &o.syu, &err), 6001);
        EXPECT_EQ(err, 0); // no curve rows to name
        EXPECT_EQ(int(o.syu.nn), 2);
        EXPECT_EQ(int(o.syu.inputflg), 1);
        EXPECT_EQ(std::memcmp(o.rows.data(), before.data(), before.size() * sizeof(TTeskSYU_DATA)), 0);
    }
}
