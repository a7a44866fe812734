// Angles, numbers, frames, lines, circles, vertical-curve entries and the
// embedded reference-point table.
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/mathul/Mathul.h"
#include "platform/mathul/MathulResource.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(Numbers, SignReciprocalAndConversions) {
    EXPECT_EQ(nubSgnd(-3.5), -1.0);
    EXPECT_EQ(nubSgnd(0.0), 0.0);
    EXPECT_EQ(nubSgnd(2e-300), 1.0);
    EXPECT_EQ(nubRecipd(4.0), 0.25);
    EXPECT_EQ(nubRecipd(0.0), 0.0);
    EXPECT_EQ(nubRecipd(2.220446049250313e-16), 0.0);
    EXPECT_DOUBLE_EQ(nubRecipd(-1e-15), -1e15);
    EXPECT_DOUBLE_EQ(nubDeg2Radd(180.0), kPi);
    EXPECT_DOUBLE_EQ(nubRad2Degd(kPi / 2), 90.0);
    double a = 1, b = 2;
    nubSwapd(&a, &b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(nubHDaiked(0, 10, 10, 20, 5), 15);
    EXPECT_EQ(nubHDaiked(0, 10, 10, 20, 20), 30); // extrapolates
    EXPECT_EQ(nubHDaiked(3, 7, 3, 9, 100), 7);    // X1 = X2 gives Y1
}

TEST(Numbers, AngleNormalisation) {
    struct {
        double in, norm, shift;
    } cases[] = {{0, 0, 0},       {-kPi / 2, 1.5 * kPi, -kPi / 2}, {7 * kPi, kPi, kPi}, {-kPi, kPi, kPi},
                 {2 * kPi, 0, 0}, {1.5 * kPi, 1.5 * kPi, -kPi / 2}};
    for (auto c : cases) {
        EXPECT_NEAR(nubNormRadd(c.in), c.norm, 1e-12) << c.in;
        EXPECT_NEAR(nubNormShiftRadd(c.in), c.shift, 1e-12) << c.in;
        const double r = nubNormRadd(c.in);
        EXPECT_TRUE(r >= 0 && r < 2 * kPi);
    }
    EXPECT_EQ(nubNormRadd(1.25), 1.25);  // inside: unchanged
    EXPECT_EQ(nubNormRadd(-1e-17), 0.0); // rounds to 2 pi: becomes 0
    EXPECT_EQ(nubNormShiftRadd(1e-10, 1e-9), 0.0);
    EXPECT_EQ(nubNormShiftRadd(kPi - 1e-10, 1e-9), kPi);
    EXPECT_EQ(nubNormShiftRadd(-kPi + 1e-10, 1e-9), kPi);
    for (double t : {0.1, 1.0, 2.5, 4.0, 6.0}) {
        const double c = nubChangeRadd(t);
        EXPECT_NEAR(std::sin(c), std::cos(t), 1e-15);
        EXPECT_NEAR(std::cos(c), std::sin(t), 1e-15);
        EXPECT_NEAR(nubChangeRadd(c), t, 1e-14);
    }
}

TEST(Frames, ModeConventions) {
    // (u, v) = (0, 1) at direction 0: the right of travel in each mode.
    double x, y;
    nubXY2Gbld(0, 0, 0, 0, 0, 1, &x, &y);
    EXPECT_NEAR(x, 0, 1e-15);
    EXPECT_NEAR(y, -1, 1e-15);
    nubXY2Gbld(1, 0, 0, 0, 0, 1, &x, &y);
    EXPECT_NEAR(x, 1, 1e-15);
    EXPECT_NEAR(y, 0, 1e-15);
    nubXY2Gbld(2, 0, 0, 0, 0, 1, &x, &y);
    EXPECT_NEAR(x, 0, 1e-15);
    EXPECT_NEAR(y, 1, 1e-15);
    double d, l;
    nubDirectiond(0, 0, 0, 0, 1, &d, &l); // math axes: +Y is 90 degrees
    EXPECT_NEAR(d, kPi / 2, 1e-15);
    nubDirectiond(1, 0, 0, 1, 0, &d, &l); // azimuth: east is 90 degrees
    EXPECT_NEAR(d, kPi / 2, 1e-15);
    nubDirectiond(2, 0, 0, 0, 1, &d, &l); // surveying: +Y (east) is 90 degrees
    EXPECT_NEAR(d, kPi / 2, 1e-15);
    nubDirectiond(1, 3, 4, 0, 0, &d, &l);
    EXPECT_DOUBLE_EQ(l, 5);
    nubDirectiond(1, 3, 4, 3, 4, &d, &l);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(l, 0);
}

TEST(Frames, RoundTripsInEveryMode) {
    for (int mode : {0, 1, 2, 3}) {
        for (double a : {0.0, 0.7, 2.9, 4.4}) {
            for (auto uv : {std::pair{3.0, 4.0}, std::pair{-12.5, 0.25}, std::pair{0.0, -7.0}}) {
                double x, y, u, v;
                nubXY2Gbld(mode, 1000, -200, a, uv.first, uv.second, &x, &y);
                nubXY2Lcld(mode, 1000, -200, a, x, y, &u, &v);
                EXPECT_NEAR(u, uv.first, 1e-10);
                EXPECT_NEAR(v, uv.second, 1e-10);
                // The direction of the first axis is the frame's direction.
                double gx, gy, d, l;
                nubXY2Gbld(mode, 1000, -200, a, 10, 0, &gx, &gy);
                nubDirectiond(mode, 1000, -200, gx, gy, &d, &l);
                EXPECT_NEAR(std::remainder(d - a, 2 * kPi), 0, 1e-12);
                EXPECT_NEAR(l, 10, 1e-12);
            }
        }
    }
    // Mode 2: a and -a are mutually inverse rotations about the origin.
    double x, y, bx, by;
    nubXY2Gbld(2, 0, 0, 0.6, 5, 2, &x, &y);
    nubXY2Gbld(2, 0, 0, -0.6, x, y, &bx, &by);
    EXPECT_NEAR(bx, 5, 1e-12);
    EXPECT_NEAR(by, 2, 1e-12);
}

TEST(Lines, IntersectionWithOffsets) {
    // Mode 0: a line along +X and one along +Y through (5, 0); offset 1 to the
    // right of the first is y = -1.
    double x = 99, y = 99;
    ASSERT_EQ(nubInterLined(0, 0, 0, 0, 1, 5, 0, kPi / 2, 0, &x, &y), 0);
    EXPECT_NEAR(x, 5, 1e-12);
    EXPECT_NEAR(y, -1, 1e-12);
    // Mode 2 corner: offset -o on line 1 lies at (x + o sin s1, y - o cos s1).
    const double o = 2, s1 = 0.4;
    ASSERT_EQ(nubInterLined(2, 10, 20, s1, -o, 10, 20, s1 + 1.0, 0, &x, &y), 0);
    double u, v;
    nubXY2Lcld(2, 10, 20, s1, x, y, &u, &v);
    EXPECT_NEAR(v, -o, 1e-12);
    EXPECT_NEAR(10 + o * std::sin(s1) + u * std::cos(s1), x, 1e-12);
    // Parallel lines: 2001, outputs untouched.
    x = y = 99;
    EXPECT_EQ(nubInterLined(1, 0, 0, 1.0, 0, 5, 5, 1.0 + kPi, 0, &x, &y), kel::kNubNoIntersection);
    EXPECT_EQ(x, 99);
    EXPECT_EQ(y, 99);
}

TEST(Circles, CentreThroughTwoPoints) {
    double x, y;
    // Chord from (0,0) to (0,2) going north in mode 1; R = +1 centre to the right (east).
    ASSERT_EQ(nubCircleCenterd(1, 0, 0, 0, 2, 1, &x, &y), 0);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);
    ASSERT_EQ(nubCircleCenterd(1, 0, 0, 0, 1, 5, &x, &y), 0);
    EXPECT_NEAR(x, std::sqrt(25 - 0.25), 1e-12);
    ASSERT_EQ(nubCircleCenterd(1, 0, 0, 0, 1, -5, &x, &y), 0);
    EXPECT_NEAR(x, -std::sqrt(25 - 0.25), 1e-12);
    // Mode 0 clockwise (positive) radius: centre to the right of travel.
    ASSERT_EQ(nubCircleCenterd(0, 0, 0, 2, 0, 1, &x, &y), 0);
    EXPECT_NEAR(x, 1, 1e-12);
    EXPECT_NEAR(y, 0, 1e-12);
    ASSERT_EQ(nubCircleCenterd(0, 0, 0, 2, 0, 5, &x, &y), 0);
    EXPECT_LT(y, 0);
    EXPECT_EQ(nubCircleCenterd(1, 1, 1, 1, 1, 5, &x, &y), kel::kNubSamePoint);
    EXPECT_EQ(nubCircleCenterd(1, 0, 0, 0, 1, 0, &x, &y), kel::kNubZeroRadius);
    EXPECT_EQ(nubCircleCenterd(1, 0, 0, 0, 12, 5, &x, &y), kel::kNubBadDistance);
    EXPECT_NEAR(y, 6, 1e-12); // the midpoint
}

TEST(Circles, LineArcTangentsAndFits) {
    double px[2], py[2];
    // Mode 0: the X axis against the unit circle about (0.5, 0).
    ASSERT_EQ(nubLineArcd(0, -5, 0, 0, 0, 0.5, 0, 1, 0, px, py), 0);
    EXPECT_NEAR(px[0], -0.5, 1e-12);
    EXPECT_NEAR(px[1], 1.5, 1e-12);
    EXPECT_EQ(nubLineArcd(0, -5, 3, 0, 0, 0.5, 0, 1, 0, px, py), kel::kNubNoIntersection);
    // Common tangents: an outer tangent of two equal circles is parallel to
    // the centre line at distance R.
    double x, y, d;
    ASSERT_EQ(nubCircleTangd(1, 0, 0, 10, 0, 100, 10, &x, &y, &d), 0);
    EXPECT_NEAR(x, -10, 1e-12);
    EXPECT_NEAR(y, 0, 1e-12);
    EXPECT_NEAR(d, 0, 1e-12);
    // Inner tangent (opposite signs): both circles at distance |R| on opposite sides.
    ASSERT_EQ(nubCircleTangd(1, 0, 0, 10, 0, 100, -20, &x, &y, &d), 0);
    double u, v;
    nubXY2Lcld(1, x, y, d, 0, 0, &u, &v);
    EXPECT_NEAR(v, 10, 1e-10);
    nubXY2Lcld(1, x, y, d, 0, 100, &u, &v);
    EXPECT_NEAR(v, -20, 1e-10);
    EXPECT_EQ(nubCircleTangd(1, 0, 0, 10, 0, 5, -10, &x, &y, &d), kel::kNubNoIntersection);
    // Regression circle: points on a circle give it back; collinear points fail.
    kel::Double2 pts[8];
    for (int i = 0; i < 8; ++i) {
        pts[i][0] = 300 + 25 * std::cos(0.3 * i);
        pts[i][1] = -40 + 25 * std::sin(0.3 * i);
    }
    kel::Double2 c;
    double r, rms;
    ASSERT_EQ(nubKaikiCircled(2, 8, pts, c, &r, &rms), 0);
    EXPECT_NEAR(c[0], 300, 1e-8);
    EXPECT_NEAR(c[1], -40, 1e-8);
    EXPECT_NEAR(r, 25, 1e-8);
    EXPECT_NEAR(rms, 0, 1e-8);
    ASSERT_EQ(nubKaikiCircled(2, 3, pts, c, &r, &rms), 0);
    EXPECT_NEAR(r, 25, 1e-8);
    kel::Double2 line[3] = {{0, 0}, {1, 1}, {2, 2}};
    EXPECT_EQ(nubKaikiCircled(2, 3, line, c, &r, &rms), kel::kNubSamePoint);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(nubKaikiCircled(2, 2, pts, c, &r, &rms), kel::kNubSamePoint);
    // Three points (0,0), (1,1), (2,0): centre (1,0), radius 1.
    kel::Double2 three[3] = {{0, 0}, {1, 1}, {2, 0}};
    ASSERT_EQ(nubKaikiCircled(1, 3, three, c, &r, &rms), 0);
    EXPECT_NEAR(c[0], 1, 1e-12);
    EXPECT_NEAR(c[1], 0, 1e-12);
    EXPECT_NEAR(r, 1, 1e-12);
}

TEST(Vertical, GradesRadiiAndCurves) {
    double g, run, h;
    ASSERT_EQ(nubJyuKoubaid(10, 200, 14, &g), 0);
    EXPECT_DOUBLE_EQ(g, 2.0);
    EXPECT_EQ(nubJyuKoubaid(10, 0, 14, &g), kel::kNubZeroDenominator);
    ASSERT_EQ(nubJyuKouKyorid(10, 14, 2, &run), 0);
    EXPECT_DOUBLE_EQ(run, 200);
    EXPECT_EQ(nubJyuKouKyorid(10, 14, 0, &run), kel::kNubZeroDenominator);
    ASSERT_EQ(nubJyuKouDakad(10, -3, -50, &h), 0);
    EXPECT_DOUBLE_EQ(h, 11.5);
    double r, l;
    ASSERT_EQ(nubJyuVcl2Vcrd(-2, 3, 100, &r), 0);
    EXPECT_DOUBLE_EQ(r, 2000);
    EXPECT_EQ(nubJyuVcl2Vcrd(1.5, 1.5, 100, &r), kel::kNubZeroDenominator);
    EXPECT_EQ(r, 0);
    ASSERT_EQ(nubJyuVcr2Vcld(-2, 3, 2000, &l), 0);
    EXPECT_DOUBLE_EQ(l, 100);
    double d;
    ASSERT_EQ(nubJyuKoubaiKensakud(-2, 3, 100, 0, &d), 0);
    EXPECT_DOUBLE_EQ(d, -10);
    EXPECT_EQ(nubJyuKoubaiKensakud(2, 3, 100, 0, &d), kel::kNubNoSolution);
    EXPECT_EQ(nubJyuKoubaiKensakud(-2, 3, 0, 0, &d), kel::kNubNoSolution);
    // Parabola: at the VIP h + dG L / 800; the grade is zero at the sag point;
    // outside the curve on the grade lines.
    double line, curve, grade;
    ASSERT_EQ(nubJyuKyokusend(50, -2, 3, 100, 0, &line, &curve, &grade), 0);
    EXPECT_DOUBLE_EQ(line, 50);
    EXPECT_DOUBLE_EQ(curve, 50 + 5.0 * 100 / 800);
    EXPECT_DOUBLE_EQ(grade, 0.5);
    nubJyuKyokusend(50, -2, 3, 100, -10, &line, &curve, &grade);
    EXPECT_NEAR(grade, 0, 1e-12);
    nubJyuKyokusend(50, -2, 3, 100, 80, &line, &curve, &grade);
    EXPECT_DOUBLE_EQ(curve, 50 + 3 * 0.8);
    EXPECT_DOUBLE_EQ(grade, 3);
    // The height follows the grade: a central difference of the curve height.
    double c1, c2, gm;
    nubJyuKyokusend(50, -2, 3, 100, 20 - 1e-3, &line, &c1, &grade);
    nubJyuKyokusend(50, -2, 3, 100, 20 + 1e-3, &line, &c2, &grade);
    nubJyuKyokusend(50, -2, 3, 100, 20, &line, &curve, &gm);
    EXPECT_NEAR((c2 - c1) / 2e-3 * 100, gm, 1e-6);
}

TEST(Resource, ReferencePointTableParses) {
    const std::string_view t = kel::MathulResource("JPRCS19");
    ASSERT_FALSE(t.empty());
    EXPECT_TRUE(kel::MathulResource("OTHER").empty());
    size_t pos = t.find('\n') + 1; // heading dropped
    int rows = 0;
    bool zone[20] = {};
    while (pos < t.size()) {
        const size_t e = t.find('\n', pos);
        const std::string_view line = t.substr(pos, e - pos);
        pos = e == std::string_view::npos ? t.size() : e + 1;
        std::string_view f[7];
        size_t start = 0;
        for (int k = 0; k < 7; ++k) {
            const size_t c = k < 6 ? line.find(',', start) : line.size();
            ASSERT_NE(c, std::string_view::npos) << line;
            f[k] = line.substr(start, c - start);
            start = c + 1;
        }
        int code = 0, z = 0;
        double lat = 0, lon = 0;
        ASSERT_EQ(std::from_chars(f[0].data(), f[0].data() + f[0].size(), code).ec, std::errc());
        ASSERT_EQ(std::from_chars(f[4].data(), f[4].data() + f[4].size(), lat).ec, std::errc());
        ASSERT_EQ(std::from_chars(f[5].data(), f[5].data() + f[5].size(), lon).ec, std::errc());
        ASSERT_EQ(std::from_chars(f[6].data(), f[6].data() + f[6].size(), z).ec, std::errc());
        EXPECT_TRUE(z >= 1 && z <= 19);
        EXPECT_TRUE(lat > 19 && lat < 46 && lon > 122 && lon < 155) << line;
        zone[z] = true;
        ++rows;
    }
    EXPECT_GE(rows, 19 + 47);
    for (int z = 1; z <= 19; ++z)
        EXPECT_TRUE(zone[z]) << z;
    // Zone origin rows come first: zone IX at 36 N, 139 deg 50 min E.
    EXPECT_NE(t.find("9,原点,第IX系,Zone IX origin,36.0,139.8333333333,9\n"), std::string_view::npos);
}

TEST(Reentrancy, LocaleDoesNotMatter) {
    double x1, y1;
    nubXY2Gbld(1, 1.5, 2.5, 0.3, 10, 2, &x1, &y1);
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    for (const char* loc : {"de_DE.UTF-8", "ja_JP.UTF-8"}) {
        if (!std::setlocale(LC_ALL, loc))
            continue;
        double x2, y2;
        nubXY2Gbld(1, 1.5, 2.5, 0.3, 10, 2, &x2, &y2);
        EXPECT_EQ(x1, x2);
        EXPECT_EQ(y1, y2);
        EXPECT_EQ(kel::MathulResource("JPRCS19").substr(0, 4), "code");
    }
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
