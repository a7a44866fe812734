// Transition quantities against the classic clothoid formulas and tables.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/mathul/Mathul.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(Clothoid, ParameterAndLength) {
    EXPECT_DOUBLE_EQ(nubCloAtoLd(100, 0, 200), 50);
    EXPECT_DOUBLE_EQ(nubCloAtoLd(100, 200, 100), 50);   // egg
    EXPECT_DOUBLE_EQ(nubCloAtoLd(100, -200, 200), 100); // S-shaped adds both
    EXPECT_DOUBLE_EQ(nubCloLtoAd(50, 0, 200), 100);
    EXPECT_EQ(nubCloLtoAd(50, 300, 300), 0.0);
}

TEST(Curves, ClassicTableValuesFromTheStraightEnd) {
    struct Row {
        double A, R, X, Y, Xm, dR, tau;
    } rows[] = {{100, 200, 49.921931, 2.081009, 24.986985, 0.520543, 0.125},
                {60, 100, 35.883535, 2.155006, 17.980577, 0.539376, 0.18},
                {200, 200, 195.057538, 32.742809, 99.172430, 8.259322, 0.5}};
    for (const Row& r : rows) {
        double x, y, tau, xm, dr;
        ASSERT_EQ(nubCurvesd(3, 1e-9, 0, r.A, r.R, &x, &y, &tau, &xm, &dr), 0);
        EXPECT_NEAR(x, r.X, 5e-7);
        EXPECT_NEAR(y, r.Y, 5e-7);
        EXPECT_NEAR(xm, r.Xm, 5e-7);
        EXPECT_NEAR(dr, r.dR, 5e-7);
        EXPECT_NEAR(tau, r.tau, 1e-15);
        // The same transition given by length (kind 4) and to the left.
        ASSERT_EQ(nubCurvesd(4, 0, 0, r.A * r.A / r.R, -r.R, &x, &y, &tau, &xm, &dr), 0);
        EXPECT_NEAR(x, r.X, 5e-7);
        EXPECT_NEAR(y, -r.Y, 5e-7);
        EXPECT_NEAR(tau, -r.tau, 1e-15);
        EXPECT_NEAR(dr, r.dR, 5e-7);
    }
    // Egg clothoid A 100 from R 200 to R 100.
    double x, y, tau, xm, dr;
    ASSERT_EQ(nubCurvesd(3, 1e-9, 200, 100, 100, &x, &y, &tau, &xm, &dr), 0);
    EXPECT_NEAR(x, 49.017044, 5e-7);
    EXPECT_NEAR(y, 8.243527, 5e-7);
    EXPECT_NEAR(tau, 0.375, 1e-15);
    EXPECT_EQ(nubCurvesd(3, 0, 0, 0, 100, &x, &y, &tau, &xm, &dr), kel::kNubZeroParameter);
    EXPECT_EQ(nubCurvesd(3, 0, 150, 100, 150, &x, &y, &tau, &xm, &dr), kel::kNubEqualCurvature);
    EXPECT_EQ(nubCurvesd(15, 0, 0, 100, 100, &x, &y, &tau, &xm, &dr), kel::kNubBadKind);
}

TEST(Curves, OriginAndPointsInTheOriginFrame) {
    // Egg clothoid A 100 from R 200 to R 100: the origin lies 50 m behind the
    // start, and the start is the point at sigma = 50 of the unit clothoid.
    double u0, v0, a0, xm, ym, r;
    ASSERT_EQ(nubKanwad(3, 1e-9, 200, 100, 100, 0, &u0, &v0, &a0, &xm, &ym, &r), 0);
    EXPECT_NEAR(a0, 50.0 * 50.0 / (2 * 100 * 100), 1e-14);
    EXPECT_NEAR(r, 200, 1e-9);
    double X, Y, tau, xmm, dr;
    nubCurvesd(3, 0, 0, 100, 200, &X, &Y, &tau, &xmm, &dr);
    EXPECT_NEAR(u0, X, 1e-9);
    EXPECT_NEAR(v0, Y, 1e-9);
    // The origin of that element, placed in mode 1 from the start.
    double x0, y0, s0;
    ASSERT_EQ(nubCurveOrigind(1, 3, 1e-9, 0, 0, 0, 200, 100, 100, &x0, &y0, &s0), 0);
    // The start seen from the origin is (u0, v0) at angle a0.
    double u, v;
    nubXY2Lcld(1, x0, y0, s0, 0, 0, &u, &v);
    EXPECT_NEAR(u, u0, 1e-9);
    EXPECT_NEAR(v, v0, 1e-9);
    EXPECT_NEAR(std::remainder(s0 + a0, 2 * kPi), 0, 1e-12);
    // Centre of curvature at the end: the R 100 circle, radius 100 from the point.
    double ue, ve, ae;
    ASSERT_EQ(nubKanwad(3, 0, 200, 100, 100, 50, &ue, &ve, &ae, &xm, &ym, &r), 0);
    EXPECT_NEAR(r, 100, 1e-9);
    EXPECT_NEAR(std::hypot(xm - ue, ym - ve), 100, 1e-9);
    EXPECT_EQ(nubCurveOrigind(1, 3, 0, 0, 0, 0, 300, 100, 300, &x0, &y0, &s0), kel::kNubEqualCurvature);
    // From the straight end: the origin is the start; (XM, YM) = (Xm, R + dR).
    ASSERT_EQ(nubKanwad(3, 0, 0, 100, 200, 50, &u, &v, &a0, &xm, &ym, &r), 0);
    EXPECT_NEAR(xm, 24.986985, 5e-7);
    EXPECT_NEAR(ym, 200.520543, 5e-7);
}

// Composite Simpson of a heading-change function: the point (u along, v right)
// reached after length t from a start at heading 0.
void SimpsonPoint(const std::function<double(double)>& phi, double t, double& u, double& v) {
    const int n = 4000;
    const double h = t / n;
    u = v = 0;
    for (int i = 0; i <= n; ++i) {
        const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
        u += w * std::cos(phi(i * h));
        v += w * std::sin(phi(i * h));
    }
    u *= h / 3;
    v *= h / 3;
}

TEST(Curves, OriginFramePlacesEveryTransition) {
    // The two-step placement callers use (origin once, then local points
    // placed from it) must give the element's own points, also for laws whose
    // curvature never reaches zero: such an element keeps its start frame.
    // References: the curvature laws integrated here, or the closed-form
    // abscissa curves.
    struct Case {
        const char* name;
        int kind;
        double r1, para, r2;
    } cases[] = {{"sine egg", 6, 600, 80, 300},
                 {"sine egg left", 6, -600, 80, -300},
                 {"sine exit", 6, 300, 80, 0},
                 {"equal radii by length", 4, 300, 80, 300},
                 {"abscissa sine egg", 10, 600, 60, 250},
                 {"abscissa sine egg left", 14, -600, 60, -250},
                 {"abscissa sine S", 10, -600, 60, 250}};
    const double X = 100, Y = -50, S = 0.9;
    for (const Case& c : cases) {
        const double k1 = c.r1 ? 1 / c.r1 : 0, k2 = c.r2 ? 1 / c.r2 : 0, L = c.para;
        const bool abscissa = c.kind >= 9;
        double x0, y0, s0;
        nubCurveOrigind(1, c.kind, 1e-8, X, Y, S, c.r1, c.para, c.r2, &x0, &y0, &s0);
        for (double t : {0.0, 0.3 * L, L}) {
            // Reference point in the start frame, heading and law curvature.
            const double g = 0.5 * (1 - std::cos(kPi * t / L));
            double u, v, phi, kappa = k1 + (k2 - k1) * g;
            if (abscissa) {
                const double w = L / kPi;
                u = t;
                v = 0.5 * k1 * t * t + 0.5 * (k2 - k1) * (0.5 * t * t - w * w * (1 - std::cos(t / w)));
                phi = std::atan(k1 * t + 0.5 * (k2 - k1) * (t - w * std::sin(t / w)));
            } else {
                const auto head = [&](double s) {
                    return c.kind == 6 ? k1 * s + 0.5 * (k2 - k1) * (s - L / kPi * std::sin(kPi * s / L))
                                       : k1 * s + 0.5 * (k2 - k1) / L * s * s;
                };
                if (c.kind != 6)
                    kappa = k1 + (k2 - k1) * t / L;
                SimpsonPoint(head, t, u, v);
                phi = head(t);
            }
            double ex, ey;
            nubXY2Gbld(1, X, Y, S, u, v, &ex, &ey);
            double lu, lv, la, xm, ym, r;
            ASSERT_EQ(nubKanwad(c.kind, 1e-8, c.r1, c.para, c.r2, t, &lu, &lv, &la, &xm, &ym, &r), 0)
                << c.name << " t=" << t;
            double px, py;
            nubXY2Gbld(1, x0, y0, s0, lu, lv, &px, &py);
            EXPECT_NEAR(px, ex, 1e-9) << c.name << " t=" << t;
            EXPECT_NEAR(py, ey, 1e-9) << c.name << " t=" << t;
            EXPECT_NEAR(std::remainder(s0 + la - (S + phi), 2 * kPi), 0, 1e-12) << c.name;
            if (!abscissa) {
                EXPECT_NEAR(r, kappa ? 1 / std::fabs(kappa) : 0, 1e-9) << c.name;
            }
        }
    }
}

TEST(Curves, InflectionAndConvexPairs) {
    double k0;
    ASSERT_EQ(nubTetuK0d(3, -300, 150, 250, 0, &k0), 0);
    EXPECT_NEAR(k0, 150.0 * 150 / 300, 1e-12);
    ASSERT_EQ(nubTetuK0d(5, -300, 110, 250, 0, &k0), 0);
    EXPECT_NEAR(k0, 110.0 * (1.0 / 300) / (1.0 / 300 + 1.0 / 250), 1e-12);
    // Sine law: zero curvature where sin^2(pi s / 2L) = k1 / (k1 - k2).
    ASSERT_EQ(nubTetuK0d(6, -300, 110, 300, 0, &k0), 0);
    EXPECT_NEAR(k0, 55, 1e-9);
    EXPECT_EQ(nubTetuK0d(3, 300, 150, 250, 0, &k0), kel::kNubNoSolution);
    EXPECT_EQ(k0, 0);
    double r;
    ASSERT_EQ(nubTotu3d(3, 100, 100, 0.5, &r), 0);
    EXPECT_NEAR(r, 141.42135623730951, 1e-9); // tau = A^2 / 2R^2 each, sum 0.5
    ASSERT_EQ(nubTotu3d(4, 60, 40, 0.25, &r), 0);
    EXPECT_NEAR(r, 200, 1e-12);
    EXPECT_EQ(nubTotu3d(3, 100, 100, 0, &r), kel::kNubNoSolution);
    double a;
    ASSERT_EQ(nubTotu1d(3, 200, 0.5, &a), 0);
    EXPECT_NEAR(a * a / (2 * 200.0 * 200), 0.25, 1e-12);
    ASSERT_EQ(nubTotu1d(4, 200, 0.5, &a), 0);
    EXPECT_NEAR(a, 100, 1e-12);
}

TEST(Curves, CentreDistances) {
    // Reverse curve with a straight: centres at across R + dR on both sides.
    double m;
    ASSERT_EQ(nubEnsinMLd(3, 200, 100, 60, -100, 10, &m), 0);
    const double along = 24.986985 + 10 + 17.980577;
    const double across = (200 + 0.520543) + (100 + 0.539376);
    EXPECT_NEAR(m, std::hypot(along, across), 2e-6);
    // Egg: centre distance of R 200 and R 100 joined by A 100.
    ASSERT_EQ(nubEnsinMLd(3, 200, -100, 0, 100, 0, &m), 0);
    double x, y, tau, xm, dr;
    nubCurvesd(3, 0, 200, 100, 100, &x, &y, &tau, &xm, &dr);
    EXPECT_NEAR(m, std::hypot(x - 100 * std::sin(tau), y + 100 * std::cos(tau) - 200), 1e-12);
    EXPECT_GT(m, 0);
    EXPECT_LT(m, 100); // the smaller circle lies inside the larger
    EXPECT_EQ(nubEnsinMLd(3, 0, 100, 60, -100, 10, &m), kel::kNubZeroRadius);
}

TEST(Abscissa, ConversionsAreInverse) {
    const double R = 300, L = 70;
    for (int kind : {7, 8, 11, 12}) {
        double X;
        ASSERT_EQ(nubTcltoXd(kind, 0, L, R, &X), 0);
        EXPECT_LT(X, L);
        EXPECT_GT(X, L * 0.99);
        for (double s : {0.0, 10.0, 35.0, 70.0}) {
            double x, back;
            ASSERT_EQ(nubTcltoX2d(kind, 0, L, R, s, &x), 0);
            ASSERT_EQ(nubXtoTcl2d(kind + 2, 0, R, X, x, &back), 0);
            EXPECT_NEAR(back, s, 1e-10);
        }
        // Each conversion takes the shape in either measure.
        double X2, x1, x2, s1, s2;
        ASSERT_EQ(nubTcltoXd(kind + 2, 0, L, R, &X2), 0);
        EXPECT_EQ(X2, X);
        ASSERT_EQ(nubTcltoX2d(kind, 0, L, R, 35.0, &x1), 0);
        ASSERT_EQ(nubTcltoX2d(kind + 2, 0, L, R, 35.0, &x2), 0);
        EXPECT_EQ(x2, x1);
        ASSERT_EQ(nubXtoTcl2d(kind, 0, R, X, x1, &s1), 0);
        ASSERT_EQ(nubXtoTcl2d(kind + 2, 0, R, X, x1, &s2), 0);
        EXPECT_EQ(s1, s2);
    }
    double x;
    ASSERT_EQ(nubTcltoXd(3, 0, L, R, &x), 0);
    EXPECT_EQ(x, L);
    EXPECT_EQ(nubTcltoXd(15, 0, L, R, &x), kel::kNubBadKind);
    EXPECT_EQ(nubXtoTcl2d(0x3000, 0, R, L, 5, &x), kel::kNubBadKind);
    // Cubic parabola end abscissa: S(X) = L with y' = x^2 / (2 R X); for small
    // slopes S(X) = X + X^3 / (40 R^2) - X^5 / (1152 R^4) + O(X^7 / R^6).
    double X;
    nubTcltoXd(7, 0, L, R, &X);
    EXPECT_NEAR(X + std::pow(X, 3) / (40 * R * R) - std::pow(X, 5) / (1152 * std::pow(R, 4)), L, 2e-6);
}

} // namespace
