// Element evaluation, offsets, crossings and constructions, checked against
// independent numerical integration and against each other.
#include <gtest/gtest.h>

#include <array>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/mathul/Mathul.h"
#include "platform/mathul/MathulElement.h"
#include "platform/mathul/tests/MathulTestSupport.h"

using kel::THEIKOUd;
using kel::TSENKEId;

namespace {

constexpr double kPi = 3.14159265358979323846;

using kel::mathultest::Elem;

// Independent reference: composite Simpson over a heading-change function,
// in the mode-1 frame (tangent (sin a, cos a), right normal (cos a, -sin a)).
struct RefPoint {
    double x, y, dir;
};
RefPoint Integrate(double x0, double y0, double s0, const std::function<double(double)>& phi, double t,
                   int n = 20000) {
    const double h = t / n;
    double u = 0, v = 0;
    for (int i = 0; i <= n; ++i) {
        const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
        const double p = phi(i * h);
        u += w * std::cos(p);
        v += w * std::sin(p);
    }
    u *= h / 3.0;
    v *= h / 3.0;
    return {x0 + u * std::sin(s0) + v * std::cos(s0), y0 + u * std::cos(s0) - v * std::sin(s0), s0 + phi(t)};
}

double AngDiff(double a, double b) {
    double d = std::fmod(a - b, 2 * kPi);
    if (d > kPi)
        d -= 2 * kPi;
    if (d < -kPi)
        d += 2 * kPi;
    return d;
}

struct ClothoidCase {
    const char* name;
    double rs, A, re, t;
};

class ClothoidPoints : public ::testing::TestWithParam<ClothoidCase> {};

TEST_P(ClothoidPoints, MatchIndependentIntegration) {
    const ClothoidCase c = GetParam();
    const double k1 = c.rs == 0 ? 0 : 1 / c.rs, k2 = c.re == 0 ? 0 : 1 / c.re;
    const double kp = (k2 > k1 ? 1 : -1) / (c.A * c.A);
    const double L = c.A * c.A * std::fabs(k2 - k1);
    const TSENKEId e = Elem(3, 1000.0, -500.0, 0.7, c.rs, c.A, c.re, L);
    const auto phi = [&](double s) { return k1 * s + 0.5 * kp * s * s; };
    for (double t : {0.0, c.t * 0.25, c.t * 0.5, c.t, -c.t * 0.3}) {
        const RefPoint r = Integrate(1000.0, -500.0, 0.7, phi, t);
        double x, y, d;
        ASSERT_EQ(nubSenkeiXYD1d(1, &e, nullptr, t, &x, &y, &d), 0);
        EXPECT_NEAR(x, r.x, 1e-9) << c.name << " t=" << t;
        EXPECT_NEAR(y, r.y, 1e-9) << c.name << " t=" << t;
        EXPECT_NEAR(AngDiff(d, r.dir), 0.0, 1e-12) << c.name << " t=" << t;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ClothoidPoints,
    ::testing::Values(
        ClothoidCase{"from straight right", 0, 100, 200, 50},
        ClothoidCase{"from straight left", 0, 60, -100, 36}, ClothoidCase{"large tau", 0, 200, 200, 200},
        ClothoidCase{"to straight", 300, 150, 0, 75}, ClothoidCase{"egg", 200, 100, 100, 50},
        ClothoidCase{"egg decreasing", 100, 100, 200, 50}, ClothoidCase{"S-shaped", -300, 150, 250, 165},
        ClothoidCase{"far origin (integration)", 50, 2000, 49, 30},
        ClothoidCase{"beyond series (many turns)", 0, 30, 3, 120},
        // Series limit tau = 3 lies at sigma = A sqrt(6) = 244.949 m.
        ClothoidCase{"across the series limit", 0, 100, 100 / std::sqrt(6.0), 245.2},
        ClothoidCase{"tiny parameter", 0, 0.5, 0.25, 1.0}, ClothoidCase{"huge parameter", 0, 1e5, 2e5, 25000},
        ClothoidCase{"egg to the left", -200, 100, -100, 50},
        ClothoidCase{"S-shaped right to left", 300, 150, -250, 165}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(ClothoidAnchors, PublishedTableValues) {
    // Standard clothoid table values, from a straight end.
    struct Row {
        double A, R, X, Y;
    } rows[] = {
        {100, 200, 49.921931, 2.081009}, {60, 100, 35.883535, 2.155006}, {200, 200, 195.057538, 32.742809}};
    for (const Row& r : rows) {
        const double L = r.A * r.A / r.R;
        const TSENKEId e = Elem(3, 0, 0, 0, 0, r.A, r.R, L);
        double x, y, d;
        ASSERT_EQ(nubSenkeiXYD2d(1, &e, nullptr, L, &x, &y, &d), 0);
        // Mode 1 at direction 0 runs along +y, right is +x.
        EXPECT_NEAR(y, r.X, 5e-7);
        EXPECT_NEAR(x, r.Y, 5e-7);
        EXPECT_NEAR(d, L / (2 * r.R), 1e-14);
    }
    // Egg clothoid A = 100 from R1 = 200 to R2 = 100: end in the start frame.
    const TSENKEId egg = Elem(3, 0, 0, 0, 200, 100, 100, 50);
    double x, y, d;
    ASSERT_EQ(nubSenkeiXYD1d(1, &egg, nullptr, 50, &x, &y, &d), 0);
    EXPECT_NEAR(y, 49.017044, 5e-7);
    EXPECT_NEAR(x, 8.243527, 5e-7);
    EXPECT_NEAR(d, 0.375, 1e-14);
}

TEST(OtherTransitions, LawsAgainstIntegration) {
    // Sine half-wave along the length (kind 6), by independent integration.
    const double L = 80, R = 250, k = 1 / R;
    const TSENKEId e = Elem(6, 10, 20, 1.2, 0, L, R, L);
    const auto phi = [&](double s) { return 0.5 * k * (s - L / kPi * std::sin(kPi * s / L)); };
    for (double t : {0.0, 20.0, 55.0, 80.0}) {
        const RefPoint r = Integrate(10, 20, 1.2, phi, t);
        double x, y, d;
        ASSERT_EQ(nubSenkeiXYD1d(1, &e, nullptr, t, &x, &y, &d), 0);
        EXPECT_NEAR(x, r.x, 1e-9);
        EXPECT_NEAR(y, r.y, 1e-9);
        EXPECT_NEAR(AngDiff(d, r.dir), 0, 1e-12);
    }
    // Cubic parabola by abscissa (kind 9): y = x^3 / (6 R X) in the start frame.
    const double X = 60;
    const TSENKEId c = Elem(9, 0, 0, 0, 0, X, R, X);
    for (double xa : {0.0, 15.0, 42.0, 60.0}) {
        double x, y, d;
        ASSERT_EQ(nubSenkeiXYD1d(1, &c, nullptr, xa, &x, &y, &d), 0);
        EXPECT_NEAR(y, xa, 1e-12);
        EXPECT_NEAR(x, xa * xa * xa / (6 * R * X), 1e-12);
        EXPECT_NEAR(d, std::atan(xa * xa / (2 * R * X)), 1e-14);
    }
    // Sine along the abscissa (kind 10): y'' = sin^2(pi x / 2X) / R, so
    // y = (x^2 / 4 + X^2 (cos(pi x / X) - 1) / (2 pi^2)) / R; and its point
    // 2.5 m to the right along the normal.
    const TSENKEId sx = Elem(10, 0, 0, 0, 0, X, R, X);
    THEIKOUd right{};
    right.SetData(0, 2.5, X, 2.5);
    for (double xa : {0.0, 15.0, 42.0, 60.0}) {
        const double yv = (xa * xa / 4 + X * X * (std::cos(kPi * xa / X) - 1) / (2 * kPi * kPi)) / R;
        const double dir = std::atan((xa / 2 - X / (2 * kPi) * std::sin(kPi * xa / X)) / R);
        double x, y, d;
        ASSERT_EQ(nubSenkeiXYD1d(1, &sx, nullptr, xa, &x, &y, &d), 0);
        EXPECT_NEAR(y, xa, 1e-12);
        EXPECT_NEAR(x, yv, 1e-12);
        EXPECT_NEAR(d, dir, 1e-14);
        ASSERT_EQ(nubSenkeiXYD1d(1, &sx, &right, xa, &x, &y, &d), 0);
        EXPECT_NEAR(y, xa - 2.5 * std::sin(dir), 1e-12);
        EXPECT_NEAR(x, yv + 2.5 * std::cos(dir), 1e-12);
    }
    // Kind 7 (by length) agrees with kind 9 at the converted abscissa.
    double xext = 0;
    ASSERT_EQ(nubTcltoXd(7, 0, 60.0, R, &xext), 0);
    double s = 0;
    ASSERT_EQ(nubXtoTcl2d(9, 0, R, xext, xext, &s), 0);
    EXPECT_NEAR(s, 60.0, 1e-10);
    // Curve length over the abscissa by Simpson, independently.
    {
        const int n = 20000;
        double sum = 0;
        for (int i = 0; i <= n; ++i) {
            const double xi = xext * i / n;
            const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
            const double p = xi * xi / (2 * R * xext);
            sum += w * std::sqrt(1 + p * p);
        }
        EXPECT_NEAR(sum * xext / n / 3, 60.0, 1e-9);
    }
    const TSENKEId k7 = Elem(7, 5, 5, 0.3, 0, 60.0, R, 60.0);
    const TSENKEId k9 = Elem(9, 5, 5, 0.3, 0, xext, R, xext);
    double xs;
    ASSERT_EQ(nubTcltoX2d(7, 0, 60.0, R, 33.0, &xs), 0);
    double x7, y7, d7, x9, y9, d9;
    ASSERT_EQ(nubSenkeiXYD1d(1, &k7, nullptr, 33.0, &x7, &y7, &d7), 0);
    ASSERT_EQ(nubSenkeiXYD1d(1, &k9, nullptr, xs, &x9, &y9, &d9), 0);
    EXPECT_NEAR(x7, x9, 1e-9);
    EXPECT_NEAR(y7, y9, 1e-9);
    EXPECT_NEAR(d7, d9, 1e-12);
}

TEST(Offsets, PieceLawClampedAndJump) {
    // A straight along +y (mode 1, direction 0): offsets are +x.
    const TSENKEId e = Elem(1, 0, 0, 0, 0, 0, 0, 100);
    THEIKOUd p{};
    p.SetData(20, 1.0, 60, 3.0);
    p.KfkMode = 12345; // never read
    struct {
        double t, d;
    } cases[] = {{0, 1.0}, {20, 1.0}, {40, 2.0}, {60, 3.0}, {90, 3.0}};
    for (auto c : cases) {
        double x, y, d;
        ASSERT_EQ(nubSenkeiXYD1d(1, &e, &p, c.t, &x, &y, &d), 0);
        EXPECT_NEAR(x, c.d, 1e-12);
        EXPECT_NEAR(y, c.t, 1e-12);
        EXPECT_EQ(d, 0.0); // centre-line direction
    }
    THEIKOUd rev{};
    rev.SetData(60, 3.0, 20, 1.0); // reversed order, same law
    double x, y, d;
    nubSenkeiXYD1d(1, &e, &rev, 10, &x, &y, &d);
    EXPECT_NEAR(x, 1.0, 1e-12);
    THEIKOUd jump{};
    jump.SetData(50, -2.0, 50, 4.0);
    nubSenkeiXYD1d(1, &e, &jump, 50, &x, &y, &d);
    EXPECT_NEAR(x, -2.0, 1e-12);
    nubSenkeiXYD1d(1, &e, &jump, 50.001, &x, &y, &d);
    EXPECT_NEAR(x, 4.0, 1e-12);
    // Arc with a constant offset: radius R - d about the same centre.
    const double R = 100;
    const TSENKEId a = Elem(2, 0, 0, 0, R, 0, R, 150);
    THEIKOUd c{};
    c.SetData(0, 5, 0, 5);
    for (double t : {0.0, 40.0, 150.0}) {
        nubSenkeiXYD1d(1, &a, &c, t, &x, &y, &d);
        EXPECT_NEAR(std::hypot(x - R, y), R - 5, 1e-10);
    }
    // Offset length of that arc: (1 - d/R) X.
    double len;
    ASSERT_EQ(nubKfkxd(&a, &c, 150, &len), 0);
    EXPECT_NEAR(len, (1 - 5 / R) * 150, 1e-10);
    // Linear offset on a straight: hypotenuse.
    ASSERT_EQ(nubKfkxd(&e, &p, 100, &len), 0);
    EXPECT_NEAR(len, 20 + std::hypot(40.0, 2.0) + 40, 1e-10);
    // A 32-byte piece (no KfkMode) is accepted: only 32 bytes are read.
    alignas(8) unsigned char buf[32];
    const double v[4] = {0, 5, 0, 5};
    std::memcpy(buf, v, 32);
    ASSERT_EQ(nubKfkxd(&a, reinterpret_cast<const THEIKOUd*>(buf), 150, &len), 0);
    EXPECT_NEAR(len, (1 - 5 / R) * 150, 1e-10);
}

TEST(Offsets, RampOnTransitionsAndReversedElements) {
    // Offset points of transitions with a ramp: the centre point by
    // integration (or the closed-form cubic), moved by d(s) along the right
    // normal, where d is linear between the ramp ends and constant outside.
    // Abscissa kinds take abscissa positions while the ramp is in curve length.
    const auto law = [](double l1, double d1, double l2, double d2, double s) {
        const double lo = std::min(l1, l2), hi = std::max(l1, l2);
        const double c = std::min(std::max(s, lo), hi);
        return d1 + (d2 - d1) * (c - l1) / (l2 - l1);
    };
    const double k = 1 / 200.0, A = 100, L = A * A * k;
    const auto phi = [&](double s) { return 0.5 * k / L * s * s; };
    struct Case {
        double len, l1, d1, l2, d2, t;
    } cases[] = {{L, 10, 1.0, 40, 4.0, 5},
                 {L, 10, 1.0, 40, 4.0, 25},
                 {L, 10, 1.0, 40, 4.0, 48},
                 {L, 40, 4.0, 10, 1.0, 25},
                 // Measured against its direction: negated positions and ramp.
                 {-L, -10, 1.0, -40, 4.0, -25},
                 {-L, -10, 1.0, -40, 4.0, -45}};
    for (const Case& c : cases) {
        const TSENKEId e = Elem(3, 30, 40, 2.5, 0, A, 1 / k, c.len);
        THEIKOUd p{};
        p.SetData(c.l1, c.d1, c.l2, c.d2);
        const RefPoint r = Integrate(30, 40, 2.5, phi, c.t);
        const double d = law(c.l1, c.d1, c.l2, c.d2, c.t);
        double x, y, dir;
        ASSERT_EQ(nubSenkeiXYD1d(1, &e, &p, c.t, &x, &y, &dir), 0);
        EXPECT_NEAR(x, r.x + d * std::cos(r.dir), 1e-9) << c.t;
        EXPECT_NEAR(y, r.y - d * std::sin(r.dir), 1e-9) << c.t;
        EXPECT_NEAR(AngDiff(dir, r.dir), 0, 1e-12);
    }
    // Cubic parabola by abscissa (kind 9) with the ramp in curve length.
    const double R = 150, X = 60;
    const TSENKEId cub = Elem(9, 0, 0, 0, 0, X, R, X);
    THEIKOUd p{};
    p.SetData(0, 0.0, 40, -2.0);
    for (double xa : {20.0, 45.0, 60.0}) {
        const int n = 20000; // curve length to xa by Simpson
        double sl = 0;
        for (int i = 0; i <= n; ++i) {
            const double xi = xa * i / n, q = xi * xi / (2 * R * X);
            sl += ((i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0)) * std::sqrt(1 + q * q);
        }
        sl *= xa / n / 3;
        const double d = law(0, 0.0, 40, -2.0, sl), a = std::atan(xa * xa / (2 * R * X));
        double x, y, dir;
        ASSERT_EQ(nubSenkeiXYD1d(1, &cub, &p, xa, &x, &y, &dir), 0);
        EXPECT_NEAR(x, xa * xa * xa / (6 * R * X) + d * std::cos(a), 1e-9) << xa;
        EXPECT_NEAR(y, xa - d * std::sin(a), 1e-9) << xa;
    }
}

// A variety of elements for the consistency checks.
std::vector<TSENKEId> Elements() {
    return {Elem(1, 3, 4, 0.4, 0, 0, 0, 120),        Elem(2, -20, 10, 2.0, -80, 0, -80, 200),
            Elem(3, 0, 0, 0.2, 0, 90, 150, 54),      Elem(3, 5, 5, 1.0, 300, 120, -200, 120),
            Elem(3, 50, 0, 5.0, 100, 80, 250, 38.4), Elem(6, 0, 0, 0.0, 0, 70, 180, 70),
            Elem(9, 0, 0, 3.0, 0, 50, -200, 50),     Elem(8, 1, 1, 0.5, 0, 60, 220, 60),
            Elem(3, 0, 0, 0.8, 0, 100, 200, -50)};
}

double Extent(const TSENKEId& e) {
    return e.len;
}

TEST(Consistency, EvaluateFootSamePosition) {
    THEIKOUd p{};
    p.SetData(0, 2.0, 30, -1.5);
    for (const TSENKEId& e : Elements()) {
        const double L = Extent(e);
        for (double f : {0.1, 0.5, 0.9}) {
            const double t = L * f;
            double x, y, d;
            ASSERT_EQ(nubSenkeiXYD1d(1, &e, nullptr, t, &x, &y, &d), 0);
            // A point 3 m to the right of the centre line has its foot at t.
            const double px = x + 3 * std::cos(d), py = y - 3 * std::sin(d);
            double t1, t2;
            ASSERT_EQ(nubGeo1xd(1, px, py, &e, std::min(0.0, L), std::max(0.0, L), &t1, &t2), 0) << e.mode;
            const double best = std::fabs(t1 - t) < std::fabs(t2 - t) ? t1 : t2;
            EXPECT_NEAR(best, t, 1e-7) << "kind " << e.mode;
            // The same on the offset curve.
            double ox, oy, od;
            ASSERT_EQ(nubSenkeiXYD1d(1, &e, &p, t, &ox, &oy, &od), 0);
            ASSERT_EQ(nubGeo1zd(1, ox, oy, &e, &p, std::min(0.0, L), std::max(0.0, L), &t1, &t2), 0);
            EXPECT_TRUE(std::fabs(t1 - t) < 1e-7 || std::fabs(t2 - t) < 1e-7) << "kind " << e.mode;
        }
    }
}

TEST(Consistency, CrossingsEvaluateBackOnBothElements) {
    // Element B is moved so that its point at 40 % lies on A's offset curve at
    // 60 %, crossing it at 1 rad: that crossing must be found, and every
    // reported crossing must evaluate back onto both elements.
    const std::vector<TSENKEId> es = Elements();
    THEIKOUd p{};
    p.SetData(10, 1.0, 40, 4.0);
    for (size_t i = 0; i < es.size(); ++i) {
        for (size_t j = 0; j < es.size(); ++j) {
            const TSENKEId& A = es[i];
            const double tA = A.len * 0.6;
            double xa, ya, da;
            nubSenkeiXYD1d(1, &A, &p, tA, &xa, &ya, &da);
            TSENKEId B = es[j];
            B.x1 = 0;
            B.y1 = 0;
            const double tB0 = B.len * 0.4;
            double xb, yb, db;
            nubSenkeiXYD1d(1, &B, nullptr, tB0, &xb, &yb, &db);
            // Rotate B about its start so that its direction at tB0 is da + 1.
            const double rot = da + 1.0 - db;
            B.s1 += rot;
            nubSenkeiXYD1d(1, &B, nullptr, tB0, &xb, &yb, &db);
            B.x1 = xa - xb;
            B.y1 = ya - yb;
            int32_t n = -1;
            double ta[6], tb[6];
            ASSERT_EQ(nubInter2d(1, &A, &p, &B, nullptr, &n, ta, tb), 0);
            ASSERT_GE(n, 1) << i << "," << j;
            ASSERT_LE(n, 6);
            bool found = false;
            for (int k = 0; k < n; ++k) {
                double x1, y1, d1, x2, y2, d2;
                nubSenkeiXYD1d(1, &A, &p, ta[k], &x1, &y1, &d1);
                nubSenkeiXYD1d(1, &B, nullptr, tb[k], &x2, &y2, &d2);
                EXPECT_NEAR(x1, x2, 1e-9);
                EXPECT_NEAR(y1, y2, 1e-9);
                found |= std::fabs(ta[k] - tA) < 1e-7 && std::fabs(tb[k] - tB0) < 1e-7;
            }
            EXPECT_TRUE(found) << "kinds " << A.mode << "," << B.mode;
        }
    }
}

TEST(Consistency, LineAndCircleCrossings) {
    for (const TSENKEId& e : Elements()) {
        const double L = Extent(e);
        double x, y, d;
        nubSenkeiXYD1d(1, &e, nullptr, L * 0.37, &x, &y, &d);
        // A line through that point at 1 rad to the tangent.
        int32_t n = 0;
        double t[6];
        ASSERT_EQ(nubLineCurved(1, x, y, d + 1.0, &e, nullptr, &n, t), 0);
        bool found = false;
        for (int k = 0; k < n; ++k) {
            double cx, cy, cd;
            nubSenkeiXYD1d(1, &e, nullptr, t[k], &cx, &cy, &cd);
            // On the line: across distance zero.
            double u, v;
            nubXY2Lcld(1, x, y, d + 1.0, cx, cy, &u, &v);
            EXPECT_NEAR(v, 0.0, 1e-9);
            found |= std::fabs(t[k] - L * 0.37) < 1e-8;
        }
        EXPECT_TRUE(found) << "kind " << e.mode;
        // A circle of radius 7 centred 4 m beside the point.
        const double ccx = x + 4 * std::cos(d), ccy = y - 4 * std::sin(d);
        ASSERT_EQ(nubArcCurved(1, ccx, ccy, 7.0, &e, nullptr, &n, t), 0);
        EXPECT_GE(n, 1);
        for (int k = 0; k < n; ++k) {
            double cx, cy, cd;
            nubSenkeiXYD1d(1, &e, nullptr, t[k], &cx, &cy, &cd);
            EXPECT_NEAR(std::hypot(cx - ccx, cy - ccy), 7.0, 1e-9);
        }
    }
}

TEST(Consistency, CrossingsAndFeetAtElementEnds) {
    // A line, a circle and a bounded straight through an end point of the
    // element, and a point on the normal there: the end position itself must be
    // found, whatever the sign of the rounding error at that end. The line's
    // base point lies away from the end so the condition there is not exactly 0.
    struct Case {
        TSENKEId e;
        double lo, hi; // position range of the element
    };
    const Case cases[] = {
        {Elem(2, 3, 4, 0.3, 150, 0, 150, 80), 0, 80},
        {Elem(3, 1, 2, 0.7, 0, 90, 200, 8100.0 / 200), 0, 8100.0 / 200},
        {Elem(3, 0, 0, 0.2, 300, 100, -200, 1e4 * (1.0 / 300 + 1.0 / 200)), 0, 1e4 * (1.0 / 300 + 1.0 / 200)},
        {Elem(6, 0, 0, 1.1, 0, 70, 180, 70), 0, 70},
        {Elem(9, 0, 0, 3.0, 0, 50, -200, 50), 0, 50},
        {Elem(3, 0, 0, 0.8, 0, 100, 200, -50), -50, 0},
    };
    for (const Case& c : cases) {
        for (const double tEnd : {c.lo, c.hi}) {
            int missLine = 0, missArc = 0, missStraight = 0, missFoot = 0;
            for (int k = 0; k < 24; ++k) {
                TSENKEId e = c.e;
                e.x1 += 13.37 * k;
                e.y1 -= 7.1 * k;
                double x, y, d;
                ASSERT_EQ(nubSenkeiXYD1d(1, &e, nullptr, tEnd, &x, &y, &d), 0);
                const double ang = d + 0.3 + 0.05 * k;
                const auto has = [&](int n, const double* t) {
                    for (int i = 0; i < n; ++i)
                        if (std::fabs(t[i] - tEnd) < 1e-8)
                            return true;
                    return false;
                };
                int32_t n = 0;
                double t[6], tb[6];
                ASSERT_EQ(nubLineCurved(1, x + 37.3 * std::sin(ang), y + 37.3 * std::cos(ang), ang, &e,
                                        nullptr, &n, t),
                          0);
                missLine += !has(n, t);
                // A circle of radius 13 whose centre lies 13 m across the line.
                ASSERT_EQ(
                    nubArcCurved(1, x + 13 * std::cos(ang), y - 13 * std::sin(ang), 13, &e, nullptr, &n, t),
                    0);
                missArc += !has(n, t);
                const TSENKEId s = Elem(1, x - 20 * std::sin(ang), y - 20 * std::cos(ang), ang, 0, 0, 0, 40);
                ASSERT_EQ(nubInter2d(1, &e, nullptr, &s, nullptr, &n, t, tb), 0);
                missStraight += !has(n, t);
                // A point (3 + 0.7 k) m to the right of the end has its foot there.
                const double off = 3 + 0.7 * k;
                double t1 = 1e9, t2 = 1e9;
                nubGeo1xd(1, x + off * std::cos(d), y - off * std::sin(d), &e, c.lo, c.hi, &t1, &t2);
                missFoot += !(std::fabs(t1 - tEnd) < 1e-8 || std::fabs(t2 - tEnd) < 1e-8);
            }
            EXPECT_EQ(missLine, 0) << "kind " << c.e.mode << " at " << tEnd;
            EXPECT_EQ(missArc, 0) << "kind " << c.e.mode << " at " << tEnd;
            EXPECT_EQ(missStraight, 0) << "kind " << c.e.mode << " at " << tEnd;
            EXPECT_EQ(missFoot, 0) << "kind " << c.e.mode << " at " << tEnd;
        }
    }
}

TEST(Crossings, NeverMoreThanSixAndNoneIsNotAnError) {
    // A long arc wound many times around, crossed by a line through its centre.
    const TSENKEId a = Elem(2, 0, 0, 0, 10, 0, 10, 2 * kPi * 10 * 5);
    int32_t n = -1;
    double t[6];
    ASSERT_EQ(nubLineCurved(1, 10, 0, 0, &a, nullptr, &n, t), 0);
    EXPECT_EQ(n, 6);
    for (int k = 1; k < n; ++k)
        EXPECT_LT(t[k - 1], t[k]);
    const TSENKEId s = Elem(1, 100, 100, 0, 0, 0, 0, 10);
    ASSERT_EQ(nubLineCurved(1, 0, 0, kPi / 2, &s, nullptr, &n, t), 0);
    EXPECT_EQ(n, 0);
    // An unbounded straight (length 0) is an infinite line.
    const TSENKEId inf = Elem(1, 0, 1000, 0, 0, 0, 0, 0);
    ASSERT_EQ(nubLineCurved(1, -5, 0, kPi / 2, &inf, nullptr, &n, t), 0);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(t[0], -1000, 1e-9);
}

TEST(Constructions, DirectionPointsAndClosestApproach) {
    // Arc of radius 100 turning right from direction 0: direction 0.5 at t = 50.
    const TSENKEId a = Elem(2, 0, 0, 0, 100, 0, 100, 150);
    double t;
    ASSERT_EQ(nubGeo3xd(1, 0.5, &a, 0, 0, &t), 0);
    EXPECT_NEAR(t, 50, 1e-9);
    EXPECT_EQ(nubGeo3xd(1, 3.0, &a, 0, 150, &t), kel::kNubNoSolution);
    // Tangent points from the far side: two, on the whole circle (230 and
    // 398 from the start); none on the arc of 150, whose search stops at its
    // end however far the range reaches.
    const TSENKEId full = Elem(2, 0, 0, 0, 100, 0, 100, 2 * kPi * 100);
    double t1, t2;
    EXPECT_EQ(nubGeo2xd(1, 250, 0, &a, nullptr, 0, 2 * kPi * 100, &t1, &t2), kel::kNubNoSolution);
    ASSERT_EQ(nubGeo2xd(1, 250, 0, &full, nullptr, 0, 2 * kPi * 100, &t1, &t2), 0);
    double x, y, d;
    for (double tt : {t1, t2}) {
        nubSenkeiXYD1d(1, &full, nullptr, tt, &x, &y, &d);
        // The tangent at the point passes through (250, 0).
        double u, v;
        nubXY2Lcld(1, x, y, d, 250, 0, &u, &v);
        EXPECT_NEAR(v, 0, 1e-8);
    }
    // A range that holds only one of them reports it twice.
    double o1, o2;
    ASSERT_EQ(nubGeo2xd(1, 250, 0, &full, nullptr, 0, 300, &o1, &o2), 0);
    EXPECT_NEAR(o1, std::min(t1, t2), 1e-8);
    EXPECT_EQ(o1, o2);
    EXPECT_EQ(nubGeo2xd(1, 250, 0, &full, nullptr, 0, 10, &o1, &o2), kel::kNubNoSolution);
    // On a constant offset of 20 the tangents touch the offset circle; both
    // variants agree. The touching point sees (250, 0) along its tangent.
    THEIKOUd off{};
    off.l1 = 0;
    off.d1 = 20;
    off.l2 = 150;
    off.d2 = 20;
    for (auto fn : {&nubGeo2xd, &nubGeo2zd}) {
        double u1, u2;
        ASSERT_EQ(fn(1, 250, 0, &full, &off, 0, 2 * kPi * 100, &u1, &u2), 0);
        for (double tt : {u1, u2}) {
            nubSenkeiXYD1d(1, &full, &off, tt, &x, &y, &d);
            double u, v;
            nubXY2Lcld(1, x, y, d, 250, 0, &u, &v);
            EXPECT_NEAR(v, 0, 1e-8);
            EXPECT_GT(std::fabs(tt - t1) + std::fabs(tt - t2), 1e-3); // not the centre line's
        }
    }
    // Closest approach of two parallel straights 5 m apart.
    const TSENKEId s1 = Elem(1, 0, 0, 0, 0, 0, 0, 100);
    const TSENKEId s2 = Elem(1, 5, 0, 0, 0, 0, 0, 100);
    double ta, tb;
    ASSERT_EQ(nubGeo4xd(1, &s1, nullptr, 0, 100, &s2, nullptr, 0, 100, &ta, &tb), 0);
    EXPECT_NEAR(ta, tb, 1e-6);
    // Clothoid and a disjoint arc: the distance found is the sampled minimum or less.
    const TSENKEId c = Elem(3, 0, 0, 0, 0, 100, 200, 50);
    const TSENKEId r = Elem(2, 20, 0, 0, -50, 0, -50, 60);
    ASSERT_EQ(nubGeo4xd(1, &c, nullptr, 0, 50, &r, nullptr, 0, 60, &ta, &tb), 0);
    double xa, ya, xb, yb;
    nubSenkeiXYD1d(1, &c, nullptr, ta, &xa, &ya, &d);
    nubSenkeiXYD1d(1, &r, nullptr, tb, &xb, &yb, &d);
    const double dist = std::hypot(xa - xb, ya - yb);
    for (int i = 0; i <= 200; ++i)
        for (int j = 0; j <= 200; ++j) {
            nubSenkeiXYD1d(1, &c, nullptr, 50.0 * i / 200, &xa, &ya, &d);
            nubSenkeiXYD1d(1, &r, nullptr, 60.0 * j / 200, &xb, &yb, &d);
            ASSERT_LE(dist, std::hypot(xa - xb, ya - yb) + 1e-9);
        }
}

TEST(AxisModes, SameGeometryInEveryFrame) {
    // Mode 1 (x east, azimuth) is the reference; mode 0 takes math angles
    // (pi/2 - azimuth) on the same coordinates, mode 2 exchanges the coordinates.
    THEIKOUd p{};
    p.SetData(0, 1.5, 40, -2.0);
    for (const TSENKEId& e1 : Elements()) {
        TSENKEId e0 = e1, e2 = e1;
        e0.s1 = kPi / 2 - e1.s1;
        e2.x1 = e1.y1;
        e2.y1 = e1.x1;
        for (double t : {0.0, e1.len * 0.3, e1.len}) {
            double x1, y1, d1, x0, y0, d0, x2, y2, d2;
            ASSERT_EQ(nubSenkeiXYD1d(1, &e1, &p, t, &x1, &y1, &d1), 0);
            ASSERT_EQ(nubSenkeiXYD1d(0, &e0, &p, t, &x0, &y0, &d0), 0);
            ASSERT_EQ(nubSenkeiXYD1d(2, &e2, &p, t, &x2, &y2, &d2), 0);
            EXPECT_NEAR(x0, x1, 1e-9);
            EXPECT_NEAR(y0, y1, 1e-9);
            EXPECT_NEAR(AngDiff(d0, kPi / 2 - d1), 0, 1e-12);
            EXPECT_NEAR(x2, y1, 1e-9);
            EXPECT_NEAR(y2, x1, 1e-9);
            EXPECT_NEAR(AngDiff(d2, d1), 0, 1e-12);
        }
    }
}

// Far beyond its ends a transition winds without end: a point there is
// refused, while points just past the ends and on arcs far away still come.
TEST(ResultCodes, EvaluationFarBeyondATransition) {
    const TSENKEId clo = Elem(3, 0, 0, 0, 0, 100, 200, 50);
    const TSENKEId arc = Elem(2, 0, 0, 0, 100, 0, 100, 50);
    struct TCase {
        const char* name;
        const TSENKEId* e;
        double t;
        int32_t rc;
    } cases[] = {
        {"clothoid just past its end", &clo, 50.001, 0},
        {"clothoid before its start", &clo, -20, 0},
        {"clothoid hundreds of turns out", &clo, 5.6e6, kel::kNubErrorTooLarge},
        {"arc far away", &arc, 5.6e6, 0},
    };
    THEIKOUd ramp{};
    ramp.l1 = 0;
    ramp.d1 = 2;
    ramp.l2 = 50;
    ramp.d2 = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double len = -1;
        EXPECT_EQ(nubKfkxd(c.e, &ramp, c.t, &len), c.rc); // the offset line's length, likewise
        EXPECT_TRUE(std::isfinite(len));
        double x = -1, y = -1, d = -1;
        EXPECT_EQ(nubSenkeiXYD1d(1, c.e, nullptr, c.t, &x, &y, &d), c.rc);
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(d));
        if (c.rc != 0) {
            EXPECT_EQ(x, 0);
            EXPECT_EQ(y, 0);
        }
    }
}

TEST(ResultCodes, Elements) {
    TSENKEId bad = Elem(16, 7, 8, 0.25, 0, 0, 0, 10);
    double x, y, d;
    EXPECT_EQ(nubSenkeiXYD1d(1, &bad, nullptr, 5, &x, &y, &d), kel::kNubBadKind);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    EXPECT_EQ(d, 0.25);
    TSENKEId arc0 = Elem(2, 0, 0, 0, 0, 0, 0, 10);
    EXPECT_EQ(nubSenkeiXYD1d(1, &arc0, nullptr, 5, &x, &y, &d), kel::kNubZeroRadius);
    // No foot: a point behind the start of a short straight.
    const TSENKEId s = Elem(1, 0, 0, 0, 0, 0, 0, 10);
    double t1, t2;
    EXPECT_EQ(nubGeo1xd(1, 0, -5, &s, 0, 10, &t1, &t2), kel::kNubNoSolution);
    // Searches on an element winding hundreds of times are refused.
    const TSENKEId coil = Elem(2, 0, 0, 0, 1, 0, 1, 5000);
    int32_t n = -1;
    double t[6];
    EXPECT_EQ(nubLineCurved(1, 0, 0, 0, &coil, nullptr, &n, t), kel::kNubErrorTooLarge);
    EXPECT_EQ(n, 0);
    // A transition with parameter 0 is the arc of rs.
    const TSENKEId z = Elem(3, 0, 0, 0, 100, 0, 200, 10);
    const TSENKEId arc = Elem(2, 0, 0, 0, 100, 0, 100, 10);
    double ax, ay, ad;
    ASSERT_EQ(nubSenkeiXYD1d(1, &z, nullptr, 10, &x, &y, &d), 0);
    ASSERT_EQ(nubSenkeiXYD1d(1, &arc, nullptr, 10, &ax, &ay, &ad), 0);
    EXPECT_NEAR(x, ax, 1e-12);
    EXPECT_NEAR(y, ay, 1e-12);
}

} // namespace

namespace {

// Searches over long transitions whose points come from a heading
// integration (a clothoid beyond its series range, a sine transition), run
// forwards and against the direction: the feet from points abreast of the
// curve and the crossings of the normals there give back the positions the
// points were taken at.
TEST(Constructions, SearchesAlongLongWindingTransitions) {
    const TSENKEId elems[] = {Elem(3, 10, 20, 0.4, 0, 100, 20, 500), Elem(3, 10, 20, 0.4, 0, 100, 20, -500),
                              Elem(6, -5, 7, 1.0, 0, 400, 25, 400), Elem(6, -5, 7, 1.0, 0, 400, 25, -400)};
    for (const TSENKEId& e : elems) {
        const int kind = e.mode;
        const double len = e.len;
        SCOPED_TRACE(::testing::Message() << kind << " " << len);
        const double g = len < 0 ? -1 : 1;
        for (double s : {50.0, 200.0, 300.0, 380.0}) {
            const double t = g * s;
            double x, y, d;
            ASSERT_EQ(nubSenkeiXYD1d(1, &e, nullptr, t, &x, &y, &d), 0);
            // 3 m to the right of travel (mode 1: right normal (cos d, -sin d)).
            const double qx = x + 3 * std::cos(d), qy = y - 3 * std::sin(d);
            double t1 = 0, t2 = 0;
            ASSERT_EQ(nubGeo1xd(1, qx, qy, &e, t - 20, t + 20, &t1, &t2), 0);
            EXPECT_NEAR(t1, t, 1e-6);
            int32_t n = 0;
            double T[6];
            ASSERT_EQ(nubLineCurved(1, qx, qy, d + kPi / 2, &e, nullptr, &n, T), 0);
            bool found = false;
            for (int i = 0; i < n; ++i)
                found |= std::fabs(T[i] - t) < 1e-6;
            EXPECT_TRUE(found);
        }
    }
}

// The length of a constant offset d to the right of a transition is its
// own length less d times its change of direction; the abscissa laws that
// take lengths (7, 8) find every integration node's abscissa by a sweep.
TEST(Offsets, ConstantOffsetLengthsOfTransitions) {
    const TSENKEId elems[] = {Elem(7, 0, 0, 0.2, 0, 120, 150, 120), Elem(8, 3, 4, 1.0, 300, 200, -400, 200),
                              Elem(6, 0, 0, 0.5, 0, 400, 25, 400), Elem(3, 0, 0, 0.1, 0, 100, 20, 500)};
    for (const TSENKEId& e : elems) {
        const int kind = e.mode;
        SCOPED_TRACE(kind);
        THEIKOUd p{};
        p.SetData(0, 2, 1, 2);
        double x, y, d0, d1, len = 0;
        ASSERT_EQ(nubSenkeiXYD1d(1, &e, nullptr, 0, &x, &y, &d0), 0);
        for (double t : {40.0, 110.0}) {
            ASSERT_EQ(nubSenkeiXYD1d(1, &e, nullptr, t, &x, &y, &d1), 0);
            double turn = d1 - d0;
            while (turn > kPi)
                turn -= 2 * kPi;
            while (turn < -kPi)
                turn += 2 * kPi;
            ASSERT_EQ(nubKfkxd(&e, &p, t, &len), 0);
            EXPECT_NEAR(len, t - 2 * turn, 1e-6) << t;
        }
    }
}

} // namespace

// Evaluation reuses the set-up of the element it saw last on the thread. A
// record rewritten in place (same address, other values), every field and
// the axis mode in turn, must give what a thread that never saw the old
// values gives.
// Callers alternating between more records than the thread keeps (and
// between records that share a place) get each record's own points: the
// same bits on every round as in a thread that saw only that record.
TEST(Evaluation, RecordsTakenInTurnGiveTheirOwnPoints) {
    std::vector<TSENKEId> es = Elements();
    for (int k = 0; k < 40; ++k) {
        TSENKEId e = es[std::size_t(k) % es.size()];
        e.x1 += 10.0 * k;
        es.push_back(e);
    }
    std::vector<std::array<double, 3>> fresh(es.size());
    for (std::size_t i = 0; i < es.size(); ++i) {
        std::thread th(
            [&] { nubSenkeiXYD1d(2, &es[i], nullptr, 11.5, &fresh[i][0], &fresh[i][1], &fresh[i][2]); });
        th.join();
    }
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < es.size(); i += (round == 1 ? 2 : 1)) {
            double x, y, d;
            nubSenkeiXYD1d(2, &es[i], nullptr, 11.5, &x, &y, &d);
            EXPECT_TRUE(std::memcmp(&x, &fresh[i][0], 8) == 0 && std::memcmp(&y, &fresh[i][1], 8) == 0 &&
                        std::memcmp(&d, &fresh[i][2], 8) == 0)
                << "round " << round << " record " << i;
        }
}

// A thread asking for far more records than its first table holds, at
// random (most calls build their element), moves on to the larger table: on
// every round, and for records rewritten in place there, each record gives
// the bits of a thread that saw only that record, with and without an
// offset piece.
TEST(Evaluation, ManyRecordsAtRandomGiveTheirOwnPoints) {
    const std::vector<TSENKEId> base = Elements();
    std::vector<TSENKEId> es;
    for (int k = 0; k < 1500; ++k) {
        TSENKEId e = base[std::size_t(k) % base.size()];
        e.x1 += 7.0 * k;
        e.s1 += 1e-3 * k;
        es.push_back(e);
    }
    THEIKOUd p{};
    p.SetData(0, 1.5, 30, -2.5);
    using TPoint = std::array<double, 3>;
    const auto alone = [&](const TSENKEId& e, bool piece) {
        TPoint out{};
        std::thread th([&] { nubSenkeiXYD1d(1, &e, piece ? &p : nullptr, 11.5, &out[0], &out[1], &out[2]); });
        th.join();
        return out;
    };
    std::vector<TPoint> want(es.size());
    for (std::size_t i = 0; i < es.size(); ++i)
        want[i] = alone(es[i], i % 3 == 0);
    const auto same = [](const TPoint& a, const TPoint& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    std::thread th([&] {
        std::mt19937 rng(62);
        std::uniform_int_distribution<std::size_t> pick(0, es.size() - 1);
        const auto ask = [&](std::size_t i) {
            TPoint got{};
            nubSenkeiXYD1d(1, &es[i], i % 3 == 0 ? &p : nullptr, 11.5, &got[0], &got[1], &got[2]);
            return got;
        };
        int wrong = 0;
        for (int call = 0; call < 20000; ++call) {
            const std::size_t i = pick(rng);
            wrong += same(ask(i), want[i]) ? 0 : 1;
            if (call % 997 == 0) {
                // Rewritten in place while the thread may hold it.
                const std::size_t j = pick(rng);
                es[j].len *= 1.01;
                want[j] = alone(es[j], j % 3 == 0);
                wrong += same(ask(j), want[j]) ? 0 : 1;
            }
        }
        EXPECT_EQ(wrong, 0);
    });
    th.join();
}

TEST(Evaluation, RecordsRewrittenInPlaceGiveTheirOwnPoints) {
    const std::vector<TSENKEId> es = Elements();
    THEIKOUd p{};
    p.SetData(0, 1.5, 30, -2.5);
    struct Probe {
        int mode;
        bool piece;
        double t;
    };
    const Probe probes[] = {{1, false, 17.0}, {1, true, 17.0}, {2, true, 23.0}, {0, false, 9.0}};
    // Fresh values: each record and probe evaluated in a thread of its own.
    const auto fresh = [&](const TSENKEId& e, const Probe& q, double out[3]) {
        std::thread th(
            [&] { nubSenkeiXYD1d(q.mode, &e, q.piece ? &p : nullptr, q.t, &out[0], &out[1], &out[2]); });
        th.join();
    };
    TSENKEId buf = es[0];
    for (const TSENKEId& next : es) {
        // One field at a time moves from the old record to the next one.
        const std::size_t offsets[] = {offsetof(TSENKEId, mode), offsetof(TSENKEId, x1),
                                       offsetof(TSENKEId, y1),   offsetof(TSENKEId, s1),
                                       offsetof(TSENKEId, rs),   offsetof(TSENKEId, para),
                                       offsetof(TSENKEId, re),   offsetof(TSENKEId, len)};
        for (std::size_t k = 0; k < std::size(offsets); ++k) {
            const std::size_t size = k == 0 ? sizeof(std::int32_t) : sizeof(double);
            std::memcpy(reinterpret_cast<unsigned char*>(&buf) + offsets[k],
                        reinterpret_cast<const unsigned char*>(&next) + offsets[k], size);
            for (const Probe& q : probes) {
                double want[3];
                fresh(buf, q, want);
                double x, y, d;
                nubSenkeiXYD1d(q.mode, &buf, q.piece ? &p : nullptr, q.t, &x, &y, &d);
                EXPECT_EQ(x, want[0]) << "kind " << next.mode << " field " << k;
                EXPECT_EQ(y, want[1]) << "kind " << next.mode << " field " << k;
                EXPECT_EQ(d, want[2]) << "kind " << next.mode << " field " << k;
            }
        }
    }
}

// SenkeiXYDPair against nubSenkeiXYD2d without and with the piece, bit for
// bit, codes and untouched outputs included: every law (straight, arc,
// clothoid, the sine and cubic transitions along the length and along the
// abscissa), the three axis modes, pieces of constant, changing, zero and
// non-finite offset and reversed positions, inside the element, beyond its
// ends and far beyond them.
TEST(SenkeiPairTest, SameAsTheCentreAndTheOffsetEvaluatedApart) {
    using kel::mathultest::Elem;
    const std::vector<TSENKEId> elems = {
        Elem(1, 10, 20, 0.4, 0, 0, 0, 80),         Elem(2, -5, 7, 1.9, -150, 0, -150, 120),
        Elem(3, 1000, -500, 0.7, 0, 120, 300, 48), Elem(3, 0, 0, 2.5, 200, 100, 100, 50),
        Elem(6, 10, 20, 1.2, 0, 90, 250, 90),      Elem(7, 5, 5, 0.3, 0, 60, 300, 60),
        Elem(9, 0, 0, 0, 0, 70, 350, 70),          Elem(10, 3, -2, 5.9, 0, 65, -280, 65),
    };
    const double nan = std::nan("");
    struct Piece {
        bool given;
        double l1, d1, l2, d2;
    };
    const std::vector<Piece> pieces = {
        {true, 0, 5, 1, 5},       {true, 0.1, -2, 0.8, 7},  {true, 0, 0, 1, 0},
        {true, -1, 3, -0.2, 3.5}, {true, 0.3, nan, 0.6, 1}, {false, 0, 0, 0, 0},
    };
    const double at[] = {0, 0.37, 0.5, 1, -0.25, 1.3, 40, -3000};
    const auto bits = [](const double* v) {
        std::array<std::uint64_t, 3> b;
        std::memcpy(b.data(), v, sizeof b);
        return b;
    };
    int shared = 0;
    for (std::size_t ei = 0; ei < elems.size(); ++ei) {
        const TSENKEId& e = elems[ei];
        const double L = e.len;
        for (const Piece& pc : pieces) {
            THEIKOUd p{};
            p.l1 = pc.l1 * L;
            p.d1 = pc.d1;
            p.l2 = pc.l2 * L;
            p.d2 = pc.d2;
            const THEIKOUd* pp = pc.given ? &p : nullptr;
            for (int mode = 0; mode < 3; ++mode)
                for (double f : at) {
                    const double t = f * L;
                    double c0[3] = {-7, -7, -7}, o0[3] = {-7, -7, -7}, c1[3] = {-7, -7, -7},
                           o1[3] = {-7, -7, -7};
                    const std::int32_t rc0 = nubSenkeiXYD2d(mode, &e, nullptr, t, &c0[0], &c0[1], &c0[2]);
                    const std::int32_t orc0 = nubSenkeiXYD2d(mode, &e, pp, t, &o0[0], &o0[1], &o0[2]);
                    std::int32_t rc1 = -1;
                    const std::int32_t orc1 = kel::mathul::SenkeiXYDPair(mode, &e, pp, t, c1, o1, &rc1);
                    const std::string where = "element " + std::to_string(ei) + ", mode " +
                                              std::to_string(mode) + ", at " + std::to_string(t) +
                                              ", offset " + std::to_string(pc.d1);
                    EXPECT_EQ(rc1, rc0) << where;
                    EXPECT_EQ(orc1, orc0) << where;
                    EXPECT_EQ(bits(c1), bits(c0)) << where;
                    EXPECT_EQ(bits(o1), bits(o0)) << where;
                    shared += rc0 == 0 && orc0 == 0;
                }
        }
    }
    EXPECT_GT(shared, 500);
    // No element: nothing written, as by the calls.
    double c[3] = {1, 2, 3}, o[3] = {4, 5, 6};
    std::int32_t rc = 0;
    EXPECT_EQ(kel::mathul::SenkeiXYDPair(1, nullptr, nullptr, 0, c, o, &rc),
              nubSenkeiXYD2d(1, nullptr, nullptr, 0, &c[0], &c[1], &c[2]));
    EXPECT_EQ(rc, nubSenkeiXYD2d(1, nullptr, nullptr, 0, &c[0], &c[1], &c[2]));
    EXPECT_EQ(c[0], 1);
    EXPECT_EQ(o[2], 6);
}

// A caller's element table against the thread's cache, bit for bit, codes
// and untouched outputs included: every law, a bad kind and an arc of
// radius 0, the three axis modes, with and without pieces (constant,
// changing, non-finite), inside, beyond and far beyond the ends; every
// entry asked for its own element, then for another one (built again),
// then numbers outside the table (served by the cache).
TEST(ElementTableTest, SameAsTheCache) {
    using kel::mathultest::Elem;
    const std::vector<TSENKEId> elems = {
        Elem(1, 10, 20, 0.4, 0, 0, 0, 80),
        Elem(2, -5, 7, 1.9, -150, 0, -150, 120),
        Elem(3, 1000, -500, 0.7, 0, 120, 300, 48),
        Elem(3, 0, 0, 2.5, 200, 100, 100, -50),
        Elem(6, 10, 20, 1.2, 0, 90, 250, 90),
        Elem(7, 5, 5, 0.3, 0, 60, 300, 60),
        Elem(8, 5, 5, 0.3, 300, 60, 0, 60),
        Elem(9, 0, 0, 0, 0, 70, 350, 70),
        Elem(10, 3, -2, 5.9, 0, 65, -280, 65),
        Elem(11, 1, 2, 3, 0, 50, 200, 50),
        Elem(12, 1, 2, 3, -200, 50, 0, 50),
        Elem(13, 0, 0, 1, 0, 40, 250, 40),
        Elem(14, 0, 0, 1, 250, 40, 0, 40),
        Elem(99, 0, 0, 0, 0, 10, 0, 10),
        Elem(2, 0, 0, 0, 0, 0, 0, 10),
    };
    const auto keyOf = [](const TSENKEId& e) {
        kel::mathul::TElementKey k;
        k.kind = e.mode;
        k.x1 = e.x1;
        k.y1 = e.y1;
        k.s1 = e.s1;
        k.rs = e.rs;
        k.para = e.para;
        k.re = e.re;
        k.len = e.len;
        return k;
    };
    const double nan = std::nan("");
    struct Piece {
        bool given;
        double l1, d1, l2, d2;
    };
    const std::vector<Piece> pieces = {
        {false, 0, 0, 0, 0}, {true, 0, 5, 1, 5}, {true, 0.1, -2, 0.8, 7}, {true, 0.3, nan, 0.6, 1}};
    const double at[] = {0, 0.37, 1, -0.25, 1.3, -3000};
    const auto bits = [](const double* v) {
        std::array<std::uint64_t, 3> b;
        std::memcpy(b.data(), v, sizeof b);
        return b;
    };
    const int n = int(elems.size());
    int compared = 0;
    for (int mode = 0; mode < 3; ++mode) {
        kel::mathul::TElementTable table(mode, n);
        ASSERT_EQ(table.Count(), n);
        // Entry i for element i, then for element (i + 5) % n, then numbers
        // outside the table.
        for (const int shift : {0, 5, -1}) {
            for (int i = 0; i < n; ++i) {
                const int index = shift < 0 ? (i % 2 == 0 ? -1 - i : n + i) : i;
                const TSENKEId& e = elems[std::size_t(shift < 0 ? i : (i + shift) % n)];
                const kel::mathul::TElementKey key = keyOf(e);
                for (const Piece& pc : pieces) {
                    THEIKOUd p{};
                    p.l1 = pc.l1 * e.len;
                    p.d1 = pc.d1;
                    p.l2 = pc.l2 * e.len;
                    p.d2 = pc.d2;
                    const THEIKOUd* pp = pc.given ? &p : nullptr;
                    for (double f : at) {
                        const double t = f * e.len;
                        const std::string where = "element " + std::to_string(i) + ", entry " +
                                                  std::to_string(index) + ", mode " + std::to_string(mode) +
                                                  ", at " + std::to_string(t) + ", offset " +
                                                  std::to_string(pc.d1);
                        double c0[3] = {-7, -7, -7}, c1[3] = {-7, -7, -7};
                        if (!pp) {
                            const std::int32_t rc0 =
                                kel::mathul::SenkeiXYD(mode, &e, nullptr, t, &c0[0], &c0[1], &c0[2]);
                            const std::int32_t rc1 = table.XYD(index, key, t, &c1[0], &c1[1], &c1[2]);
                            EXPECT_EQ(rc1, rc0) << where;
                            EXPECT_EQ(bits(c1), bits(c0)) << where;
                        }
                        double o0[3] = {-7, -7, -7}, o1[3] = {-7, -7, -7};
                        std::int32_t crc0 = -1, crc1 = -1;
                        const std::int32_t orc0 = kel::mathul::SenkeiXYDPair(mode, &e, pp, t, c0, o0, &crc0);
                        const std::int32_t orc1 = table.XYDPair(index, key, pp, t, c1, o1, &crc1);
                        EXPECT_EQ(crc1, crc0) << where;
                        EXPECT_EQ(orc1, orc0) << where;
                        EXPECT_EQ(bits(c1), bits(c0)) << where;
                        EXPECT_EQ(bits(o1), bits(o0)) << where;
                        ++compared;
                    }
                }
            }
        }
    }
    EXPECT_EQ(compared, 3 * 3 * n * int(pieces.size()) * int(std::size(at)));
}

namespace {

// A caller's record holding an element's key among other fields, in an
// order of its own and partly misaligned (as alignment rows are packed).
#pragma pack(push, 1)
struct TestRow {
    double sta;
    double len;
    std::int32_t kind;
    double re, para, rs;
    char gap;
    double s1, y1, x1;
};
#pragma pack(pop)
constexpr kel::mathul::TElementKeyLayout kTestRowLayout{
    offsetof(TestRow, kind), offsetof(TestRow, x1),   offsetof(TestRow, y1), offsetof(TestRow, s1),
    offsetof(TestRow, rs),   offsetof(TestRow, para), offsetof(TestRow, re), offsetof(TestRow, len)};

TestRow RowOf(const TSENKEId& e) {
    TestRow r{};
    r.sta = -1;
    r.len = e.len;
    r.kind = e.mode;
    r.re = e.re;
    r.para = e.para;
    r.rs = e.rs;
    r.s1 = e.s1;
    r.y1 = e.y1;
    r.x1 = e.x1;
    return r;
}

std::array<std::uint64_t, 3> Bits3(const double* v) {
    std::array<std::uint64_t, 3> b;
    std::memcpy(b.data(), v, sizeof b);
    return b;
}

// One evaluation through the record path (row, holding e) against the
// cache's for e (centre alone, then centre and offset point), codes and
// every output bit for bit.
void ExpectRecordPathAsCache(kel::mathul::TElementTable& table, int mode, int index, const TestRow& row,
                             const TSENKEId& e, const THEIKOUd* p, double t, const std::string& where) {
    double c0[3] = {-7, -7, -7}, c1[3] = {-7, -7, -7};
    if (!p) {
        const std::int32_t rc0 = kel::mathul::SenkeiXYD(mode, &e, nullptr, t, &c0[0], &c0[1], &c0[2]);
        const std::int32_t rc1 = table.XYDOfRecord<kTestRowLayout>(index, &row, t, &c1[0], &c1[1], &c1[2]);
        EXPECT_EQ(rc1, rc0) << where;
        EXPECT_EQ(Bits3(c1), Bits3(c0)) << where;
    }
    double o0[3] = {-7, -7, -7}, o1[3] = {-7, -7, -7};
    std::int32_t crc0 = -1, crc1 = -1;
    const std::int32_t orc0 = kel::mathul::SenkeiXYDPair(mode, &e, p, t, c0, o0, &crc0);
    const std::int32_t orc1 = table.XYDPairOfRecord<kTestRowLayout>(index, &row, p, t, c1, o1, &crc1);
    EXPECT_EQ(crc1, crc0) << where;
    EXPECT_EQ(orc1, orc0) << where;
    EXPECT_EQ(Bits3(c1), Bits3(c0)) << where;
    EXPECT_EQ(Bits3(o1), Bits3(o0)) << where;
}

} // namespace

// Entries asked for through the caller's own records (the key checked
// where it lies) give what the cache gives for the element read from the
// record, bit for bit: every law, a bad kind, an arc of radius 0, three
// axis modes, with and without pieces, inside and far beyond the ends;
// each entry asked for its own row, then the rows rewritten in place with
// other elements (each entry built again), then numbers outside the table.
TEST(ElementTableTest, RecordsCheckedInPlaceGiveTheResultsOfTheCache) {
    const std::vector<TSENKEId> elems = {
        Elem(1, 10, 20, 0.4, 0, 0, 0, 80),         Elem(2, -5, 7, 1.9, -150, 0, -150, 120),
        Elem(3, 1000, -500, 0.7, 0, 120, 300, 48), Elem(3, 0, 0, 2.5, 200, 100, 100, -50),
        Elem(6, 10, 20, 1.2, 0, 90, 250, 90),      Elem(8, 5, 5, 0.3, 300, 60, 0, 60),
        Elem(10, 3, -2, 5.9, 0, 65, -280, 65),     Elem(13, 0, 0, 1, 0, 40, 250, 40),
        Elem(99, 0, 0, 0, 0, 10, 0, 10),           Elem(2, 0, 0, 0, 0, 0, 0, 10),
    };
    const int n = int(elems.size());
    THEIKOUd fixed{}, changing{};
    fixed.SetData(0, 3.5, 1e6, 3.5);
    changing.SetData(0, -2, 30, 6);
    const double at[] = {0, 0.37, 1, -0.25, 1.3, -3000};
    int compared = 0;
    for (int mode = 0; mode < 3; ++mode) {
        kel::mathul::TElementTable table(mode, n);
        std::vector<TestRow> rows(std::size_t(n) + 2);
        for (const int shift : {0, 3, -1}) {
            for (int i = 0; i < n; ++i) {
                const TSENKEId& e = elems[std::size_t(shift < 0 ? i : (i + shift) % n)];
                const int index = shift < 0 ? (i % 2 == 0 ? -1 - i : n + i) : i;
                TestRow& row = rows[std::size_t(i)];
                row = RowOf(e);
                for (const THEIKOUd* p : std::array<const THEIKOUd*, 3>{nullptr, &fixed, &changing})
                    for (const double f : at) {
                        ExpectRecordPathAsCache(table, mode, index, row, e, p, f * e.len,
                                                "element " + std::to_string(i) + ", entry " +
                                                    std::to_string(index) + ", mode " + std::to_string(mode) +
                                                    ", at " + std::to_string(f));
                        ++compared;
                    }
            }
        }
    }
    EXPECT_EQ(compared, 3 * 3 * n * 3 * int(std::size(at)));
}

// Each field of the key changed in the record in place, one at a time,
// after its entry was built (on an element whose point that field moves,
// but for the length): the entry is built again, giving what the cache
// gives for the changed element.
TEST(ElementTableTest, AnyKeyFieldChangedInTheRecordIsNoticed) {
    const TSENKEId clothoid = Elem(3, 1000, -500, 0.7, 0, 120, 300, 48);
    const TSENKEId sine = Elem(6, 10, 20, 1.2, 0, 90, 250, 90);
    struct Change {
        const char* field;
        TSENKEId base;
        void (*apply)(TSENKEId&);
        bool moves = true; // the length bounds the element but moves no point
    };
    const Change changes[] = {
        {"kind", clothoid, [](TSENKEId& e) { e.mode = 6; }},
        {"x1", clothoid, [](TSENKEId& e) { e.x1 += 0.5; }},
        {"y1", clothoid, [](TSENKEId& e) { e.y1 -= 0.5; }},
        {"s1", clothoid, [](TSENKEId& e) { e.s1 += 1e-3; }},
        {"rs", clothoid, [](TSENKEId& e) { e.rs = 2000; }},
        {"para", clothoid, [](TSENKEId& e) { e.para = 110; }},
        {"re", sine, [](TSENKEId& e) { e.re = 200; }},
        {"len", clothoid, [](TSENKEId& e) { e.len = 20; }, false},
    };
    const double t = 31.0;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.field);
        kel::mathul::TElementTable table(1, 4);
        const TSENKEId& base = c.base;
        TestRow row = RowOf(base);
        double before[3], after[3];
        ASSERT_EQ(table.XYDOfRecord<kTestRowLayout>(2, &row, t, &before[0], &before[1], &before[2]), 0);
        TSENKEId changed = base;
        c.apply(changed);
        row = RowOf(changed);
        table.XYDOfRecord<kTestRowLayout>(2, &row, t, &after[0], &after[1], &after[2]);
        if (c.moves) {
            EXPECT_NE(Bits3(after), Bits3(before)) << "the change moves the point";
        }
        ExpectRecordPathAsCache(table, 1, 2, row, changed, nullptr, t, "changed");
        THEIKOUd p{};
        p.SetData(0, 2, 40, 2);
        ExpectRecordPathAsCache(table, 1, 2, row, changed, &p, t, "changed, with a piece");
    }
}
