// The set-ups made once for many evaluations agree with the per-call forms:
// feet of perpendiculars bracketed over certified intervals against the
// dense sampling, a transition's points from one set-up against nubKanwad.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/mathul/Mathul.h"
#include "platform/mathul/TransitionPoints.h"
#include "platform/mathul/internal/Curve.h"
#include "platform/mathul/internal/Roots.h"
#include "platform/mathul/tests/MathulTestSupport.h"

using kel::TSENKEId;

namespace {

using kel::mathultest::Elem;

struct TFeet {
    int32_t rc = 0;
    double t1 = 0, t2 = 0;
};

TFeet FeetOf(bool brackets, double px, double py, const TSENKEId& e, double l1, double l2,
             const kel::THEIKOUd* piece = nullptr) {
    kel::mathul::SetFootBracketing(brackets);
    TFeet f;
    f.rc = piece ? nubGeo1zd(1, px, py, &e, piece, l1, l2, &f.t1, &f.t2)
                 : nubGeo1xd(1, px, py, &e, l1, l2, &f.t1, &f.t2);
    kel::mathul::SetFootBracketing(true);
    return f;
}

// Random arcs and clothoids (both turning senses, from and to straights,
// between two radii) and points near and far on both sides, inside and
// beyond the ends, with and without offset pieces: the same result codes and
// feet as the dense search.
TEST(FootBrackets, SameFeetAsDenseSampling) {
    std::mt19937 rng(20261227);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    int compared = 0, found = 0;
    for (int i = 0; i < 3000; ++i) {
        const double sign = u01(rng) < 0.5 ? -1.0 : 1.0;
        const double r1 = sign * (30 + 2000 * u01(rng));
        const double x = 1000 * u01(rng) - 500, y = 1000 * u01(rng) - 500, s = 6.28 * u01(rng);
        TSENKEId e;
        double len;
        switch (i % 4) {
        case 0: // arc
            len = 5 + 400 * u01(rng);
            e = Elem(2, x, y, s, r1, len, r1, len);
            break;
        case 1: { // clothoid from a straight
            const double a = 30 + 300 * u01(rng);
            len = a * a / std::fabs(r1);
            e = Elem(3, x, y, s, 0, a, r1, len);
            break;
        }
        case 2: { // clothoid to a straight
            const double a = 30 + 300 * u01(rng);
            len = a * a / std::fabs(r1);
            e = Elem(3, x, y, s, r1, a, 0, len);
            break;
        }
        default: { // clothoid between two radii of one sense
            const double r2 = r1 * (1.5 + 3 * u01(rng));
            const double a = 30 + 300 * u01(rng);
            len = a * a * std::fabs(1 / r1 - 1 / r2);
            e = Elem(3, x, y, s, r1, a, r2, len);
            break;
        }
        }
        double ex = 0, ey = 0, es = 0;
        const double t = len * (1.4 * u01(rng) - 0.2);
        nubSenkeiXYD1d(1, &e, nullptr, t, &ex, &ey, &es);
        // Offsets from a few metres to well beyond the radius, either side.
        const double off = (u01(rng) < 0.5 ? -1 : 1) * std::exp(std::log(0.5) + u01(rng) * std::log(8000.0));
        const double px = ex + off * std::cos(es), py = ey - off * std::sin(es);
        const double l1 = u01(rng) < 0.3 ? len * u01(rng) * 0.5 : 0.0;
        const double l2 = u01(rng) < 0.3 ? len * (0.5 + u01(rng) * 0.5) : len;
        // Without an offset piece, with a zero, a constant and a varying one.
        kel::THEIKOUd piece{};
        const double d = (i / 4) % 4 == 2 ? 3.5 : 0.0;
        piece.SetData(0, d, len, (i / 4) % 4 == 3 ? 2.0 : d);
        const kel::THEIKOUd* pp = (i / 4) % 4 == 0 ? nullptr : &piece;
        const TFeet dense = FeetOf(false, px, py, e, l1, l2, pp);
        const TFeet fast = FeetOf(true, px, py, e, l1, l2, pp);
        ASSERT_EQ(fast.rc, dense.rc) << "case " << i;
        ++compared;
        if (dense.rc != 0)
            continue;
        ++found;
        const double tol = 1e-9 * std::max(1.0, len);
        EXPECT_NEAR(fast.t1, dense.t1, tol) << "case " << i;
        EXPECT_NEAR(fast.t2, dense.t2, tol) << "case " << i;
    }
    EXPECT_EQ(compared, 3000);
    EXPECT_GT(found, 1000); // most points have a foot
}

// Two feet on one arc (a point inside a half circle) and a foot at the very
// end of the range: found alike by both searches.
TEST(FootBrackets, TwoFeetAndEndFeet) {
    const TSENKEId arc = Elem(2, 0, 0, 0, 100, 314, 100, 314);
    const TFeet d1 = FeetOf(false, 100, 0.001, arc, 0, 314), f1 = FeetOf(true, 100, 0.001, arc, 0, 314);
    ASSERT_EQ(d1.rc, 0);
    ASSERT_EQ(f1.rc, 0);
    EXPECT_NEAR(f1.t1, d1.t1, 1e-9);
    EXPECT_NEAR(f1.t2, d1.t2, 1e-9);
    // The point straight out from the start of a clothoid from a straight.
    const TSENKEId clo = Elem(3, 0, 0, 0, 0, 100, 200, 50);
    const TFeet d2 = FeetOf(false, 30, 0, clo, 0, 50), f2 = FeetOf(true, 30, 0, clo, 0, 50);
    ASSERT_EQ(f2.rc, d2.rc);
    if (d2.rc == 0) {
        EXPECT_NEAR(f2.t1, d2.t1, 1e-9);
        EXPECT_NEAR(f2.t1, 0.0, 1e-6);
    }
}

struct TCross {
    int32_t rc = 0, n = 0;
    double t[6] = {};
};

TCross CrossOf(bool brackets, double x, double y, double dir, const TSENKEId& e, const kel::THEIKOUd* p) {
    kel::mathul::SetLineBracketing(brackets);
    TCross c;
    c.rc = nubLineCurved(1, x, y, dir, &e, p, &c.n, c.t);
    kel::mathul::SetLineBracketing(true);
    return c;
}

// Random arcs and clothoids crossed by lines through points near and far,
// in any direction, and by lines along the tangent at a point of the curve
// (turned by nothing or by a hair), without an offset piece and with a zero,
// a constant and a varying one: the same result codes, counts and crossings
// as the dense search.
TEST(LineBrackets, SameCrossingsAsDenseSampling) {
    std::mt19937 rng(20261228);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    int crossings = 0, tangents = 0;
    for (int i = 0; i < 4000; ++i) {
        const double sign = u01(rng) < 0.5 ? -1.0 : 1.0;
        const double r1 = sign * (30 + 2000 * u01(rng));
        const double x = 1000 * u01(rng) - 500, y = 1000 * u01(rng) - 500, s = 6.28 * u01(rng);
        TSENKEId e;
        double len;
        switch (i % 4) {
        case 0:
            len = 5 + 600 * u01(rng);
            e = Elem(2, x, y, s, r1, len, r1, len);
            break;
        case 1: {
            const double a = 30 + 300 * u01(rng);
            len = a * a / std::fabs(r1);
            e = Elem(3, x, y, s, 0, a, r1, len);
            break;
        }
        case 2: {
            const double a = 30 + 300 * u01(rng);
            len = a * a / std::fabs(r1);
            e = Elem(3, x, y, s, r1, a, 0, len);
            break;
        }
        default: {
            const double r2 = r1 * (1.5 + 3 * u01(rng));
            const double a = 30 + 300 * u01(rng);
            len = a * a * std::fabs(1 / r1 - 1 / r2);
            e = Elem(3, x, y, s, r1, a, r2, len);
            break;
        }
        }
        double ex = 0, ey = 0, es = 0;
        nubSenkeiXYD1d(1, &e, nullptr, len * u01(rng), &ex, &ey, &es);
        double lx = ex, ly = ey, dir = 0;
        const int kind = i % 3;
        if (kind == 0) { // along the tangent, exactly or turned a hair
            dir = es + (u01(rng) < 0.5 ? 0.0 : 1e-7 * (u01(rng) - 0.5));
            ++tangents;
        } else { // through a point beside the curve in any direction
            const double off = (u01(rng) < 0.5 ? -1 : 1) * std::exp(u01(rng) * std::log(3000.0));
            lx = ex + off * std::cos(es);
            ly = ey - off * std::sin(es);
            dir = 6.28 * u01(rng);
        }
        kel::THEIKOUd piece{};
        const double d = (i / 3) % 4 == 2 ? 3.5 : 0.0;
        piece.SetData(0, d, len, (i / 3) % 4 == 3 ? 2.0 : d);
        const kel::THEIKOUd* pp = (i / 3) % 4 == 0 ? nullptr : &piece;
        const TCross dense = CrossOf(false, lx, ly, dir, e, pp);
        const TCross fast = CrossOf(true, lx, ly, dir, e, pp);
        ASSERT_EQ(fast.rc, dense.rc) << "case " << i;
        ASSERT_EQ(fast.n, dense.n) << "case " << i;
        const double tol = 1e-9 * std::max(1.0, len);
        for (int k = 0; k < dense.n; ++k)
            EXPECT_NEAR(fast.t[k], dense.t[k], tol) << "case " << i << " crossing " << k;
        crossings += dense.n;
    }
    EXPECT_GT(crossings, 1500);
    EXPECT_GT(tangents, 1000);
}

// One set-up serves every position: the same values, bit for bit, as a
// fresh set-up for each position (nubKanwad), over all transition kinds.
TEST(TransitionPoints, OneSetUpEqualsOnePerPosition) {
    struct TCase {
        int kind;
        double r1, para, r2;
    };
    const TCase cases[] = {{3, 0, 120, 300}, {3, 300, 120, 0}, {3, 200, 100, 600}, {3, -500, 150, 0},
                           {4, 0, 80, 250},  {5, 250, 80, 0},  {6, 0, 90, -300},   {7, 0, 60, 400},
                           {8, 400, 60, 0},  {9, 0, 70, 500},  {10, 500, 70, 0},   {11, 0, 50, 350},
                           {12, 350, 50, 0}, {13, 0, 65, 450}, {14, 450, 65, 0},   {3, 0, 120, -300}};
    for (const TCase& c : cases) {
        kel::mathul::TransitionPoints tp;
        double u0, v0, a0, xm0, ym0, r0;
        const int32_t rc0 = nubKanwad(c.kind, 1e-8, c.r1, c.para, c.r2, 0, &u0, &v0, &a0, &xm0, &ym0, &r0);
        ASSERT_EQ(tp.Init(c.kind, c.r1, c.para, c.r2), rc0) << "kind " << c.kind;
        if (rc0 != 0)
            continue;
        for (int i = -20; i <= 220; ++i) {
            const double x = c.para * i / 200.0;
            double u, v, a, xm, ym, r;
            ASSERT_EQ(nubKanwad(c.kind, 1e-8, c.r1, c.para, c.r2, x, &u, &v, &a, &xm, &ym, &r), 0);
            double uu, vv, aa, xxm, yym, rr;
            tp.At(x, &uu, &vv, &aa, &xxm, &yym, &rr);
            ASSERT_EQ(uu, u) << "kind " << c.kind << " at " << x;
            ASSERT_EQ(vv, v) << "kind " << c.kind << " at " << x;
            ASSERT_EQ(aa, a) << "kind " << c.kind << " at " << x;
            ASSERT_EQ(xxm, xm) << "kind " << c.kind << " at " << x;
            ASSERT_EQ(yym, ym) << "kind " << c.kind << " at " << x;
            ASSERT_EQ(rr, r) << "kind " << c.kind << " at " << x;
            // Without the centre asked for, the rest stays the same.
            double u2, v2, a2, r2;
            tp.At(x, &u2, &v2, &a2, nullptr, nullptr, &r2);
            ASSERT_EQ(u2, u);
            ASSERT_EQ(a2, a);
            ASSERT_EQ(r2, r);
        }
    }
    kel::mathul::TransitionPoints bad;
    EXPECT_NE(bad.Init(1, 0, 10, 0), 0);
    EXPECT_NE(bad.Init(3, 0, 0, 100), 0);
}

// A frame set up once places every local point where the per-call form
// (the origin plus U along the direction and V to its right, in the axis
// mode's order) places it, bit for bit, in all three axis modes.
// Lengths along a constant offset in closed form (the centre line's length
// less the offset times its turning) against the integration of the offset
// point's speed they replace: 10^4 random elements of every kind (both
// turning senses, from straights and between radii, abscissa kinds from
// their flatter end), offsets on both sides up to near the radius, positions
// inside and somewhat beyond the element.
TEST(OffsetLengths, ClosedFormAgreesWithTheIntegration) {
    std::mt19937 rng(6214);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    double worst = 0;
    for (int i = 0; i < 10000; ++i) {
        const int kind = 2 + i % 13; // 2 .. 14
        const double sign = u01(rng) < 0.5 ? -1.0 : 1.0;
        const double rSharp = sign * (60 + 2000 * u01(rng));
        const double rFlat = u01(rng) < 0.4 ? 0.0 : rSharp * (1.5 + 4 * u01(rng));
        const double para = 20 + 200 * u01(rng);
        TSENKEId e;
        double len;
        if (kind == 2) {
            len = para;
            e = Elem(2, 100, 200, 0.3, rSharp, 0, rSharp, len);
        } else if (kind == 3) {
            const double a = std::sqrt(para * std::fabs(rSharp));
            len = a * a * std::fabs(1 / rSharp - (rFlat != 0 ? 1 / rFlat : 0.0));
            e = Elem(3, 100, 200, 0.3, rFlat, a, rSharp, len);
        } else {
            len = para;
            e = Elem(kind, 100, 200, 0.3, rFlat, para, rSharp, len);
        }
        const double d = (u01(rng) < 0.5 ? -1 : 1) * 0.9 * std::fabs(rSharp) * u01(rng) * u01(rng);
        kel::THEIKOUd p{};
        p.SetData(0, d, len, d);
        const double t = len * (1.2 * u01(rng) - 0.1);
        double fast = 0, slow = 0;
        const int32_t rcFast = nubKfkxd(&e, &p, t, &fast);
        kel::mathul::SetClosedOffsetLengths(false);
        const int32_t rcSlow = nubKfkxd(&e, &p, t, &slow);
        kel::mathul::SetClosedOffsetLengths(true);
        ASSERT_EQ(rcFast, rcSlow) << "case " << i;
        EXPECT_NEAR(fast, slow, 1e-9 * std::max(1.0, std::fabs(slow))) << "case " << i << " kind " << kind;
        worst = std::max(worst, std::fabs(fast - slow));
    }
    RecordProperty("worst", std::to_string(worst));
}

// Straights and arcs with offsets changing along them (widenings that start
// and end inside the element, before or beyond it, and reversed pieces), in
// closed form against the integration.
TEST(OffsetLengths, ArcsWithChangingOffsetsAgreeWithTheIntegration) {
    std::mt19937 rng(6215);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    for (int i = 0; i < 10000; ++i) {
        const double sign = u01(rng) < 0.5 ? -1.0 : 1.0;
        const double r = sign * (40 + 3000 * u01(rng));
        const double len = 10 + 300 * u01(rng);
        const bool straight = i % 5 == 0;
        const TSENKEId e =
            straight ? Elem(1, 100, 200, 0.3, 0, 0, 0, len) : Elem(2, 100, 200, 0.3, r, 0, r, len);
        const double l1 = len * (1.4 * u01(rng) - 0.2), l2 = len * (1.4 * u01(rng) - 0.2);
        const double lim = std::min(std::fabs(r), 60.0);
        const double d1 = lim * (2 * u01(rng) - 1), d2 = lim * (2 * u01(rng) - 1);
        kel::THEIKOUd p{};
        p.SetData(l1, d1, l2, d2);
        const double t = len * (1.2 * u01(rng) - 0.1);
        double fast = 0, slow = 0;
        const int32_t rcFast = nubKfkxd(&e, &p, t, &fast);
        kel::mathul::SetClosedOffsetLengths(false);
        const int32_t rcSlow = nubKfkxd(&e, &p, t, &slow);
        kel::mathul::SetClosedOffsetLengths(true);
        ASSERT_EQ(rcFast, rcSlow) << "case " << i;
        EXPECT_NEAR(fast, slow, 1e-9 * std::max(1.0, std::fabs(slow))) << "case " << i;
    }
}

// The series of the integrated laws (kinds 6 to 14) against the integration
// they replace: 10^4 random elements (from straights and between radii of
// one sense, flatter end first), each asked for a point with and without an
// offset piece and for the length along it, positions over the element and
// beyond its ends (where the integration remains).
TEST(LawSeries, PointsAndLengthsAgreeWithTheIntegration) {
    std::mt19937 rng(6216);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    const TSENKEId other = Elem(2, 0, 0, 0, 100, 0, 100, 10);
    double worst = 0;
    for (int i = 0; i < 10000; ++i) {
        const int kind = 6 + i % 9;
        const double sign = u01(rng) < 0.5 ? -1.0 : 1.0;
        const double rSharp = sign * (40 + 2000 * u01(rng));
        const double rFlat = u01(rng) < 0.5 ? 0.0 : rSharp * (1.5 + 4 * u01(rng));
        const double para = 10 + 250 * u01(rng);
        const TSENKEId e =
            Elem(kind, 1000 * u01(rng), 1000 * u01(rng), 6.28 * u01(rng), rFlat, para, rSharp, para);
        const double d1 = 10 * (2 * u01(rng) - 1), d2 = u01(rng) < 0.5 ? d1 : 10 * (2 * u01(rng) - 1);
        kel::THEIKOUd p{};
        p.SetData(0.2 * para * u01(rng), d1, para * (0.5 + 0.5 * u01(rng)), d2);
        const double t = para * (1.2 * u01(rng) - 0.1);
        double fast[7], slow[7];
        int32_t rcFast[3], rcSlow[3];
        const auto ask = [&](double* out, int32_t* rc) {
            rc[0] = nubSenkeiXYD1d(1, &e, nullptr, t, &out[0], &out[1], &out[2]);
            rc[1] = nubSenkeiXYD1d(1, &e, &p, t, &out[3], &out[4], &out[5]);
            rc[2] = nubKfkxd(&e, &p, t, &out[6]);
        };
        nubSenkeiXYD1d(1, &other, nullptr, 1, &slow[0], &slow[1], &slow[2]); // the next record is built anew
        ask(fast, rcFast);
        kel::mathul::SetLawSeries(false);
        nubSenkeiXYD1d(1, &other, nullptr, 1, &slow[0], &slow[1], &slow[2]);
        ask(slow, rcSlow);
        kel::mathul::SetLawSeries(true);
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(rcFast[k], rcSlow[k]) << "case " << i << " kind " << kind;
        for (int k = 0; k < 7; ++k) {
            if (k == 2 || k == 5) { // directions
                EXPECT_NEAR(std::remainder(fast[k] - slow[k], 2 * 3.141592653589793), 0.0, 1e-12)
                    << "case " << i << " kind " << kind;
                continue;
            }
            EXPECT_NEAR(fast[k], slow[k], 1e-9) << "case " << i << " kind " << kind << " value " << k;
            worst = std::max(worst, std::fabs(fast[k] - slow[k]));
        }
    }
    RecordProperty("worst", std::to_string(worst * 1e12) + " pm");
}

// The abscissa of a length from the reverted series (and the ordinate, slope
// and heading from the composed ones) against Halley's method on the forward
// series and the closed forms they replace, on random laws of the abscissa that take
// lengths (both senses, from straights and between radii), at positions over
// the length extent and beyond its ends (where Halley's method remains); and
// the same elements' offset points and lengths through the entries with the
// reverted series on and off.
TEST(LawSeries, RevertedAbscissaAgreesWithTheSolvedOne) {
    std::mt19937 rng(6218);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    constexpr int kKinds[] = {7, 8, 11, 12};
    const TSENKEId other = Elem(2, 0, 0, 0, 100, 0, 100, 10);
    double worstX = 0, worstPt = 0;
    int reverted = 0, full = 0;
    constexpr int kCases = 10000;
    for (int i = 0; i < kCases; ++i) {
        const int kind = kKinds[i % 4];
        const double sign = u01(rng) < 0.5 ? -1.0 : 1.0;
        const double rSharp = sign * (40 + 2000 * u01(rng));
        const double rFlat = u01(rng) < 0.5 ? 0.0 : rSharp * (1.5 + 4 * u01(rng));
        const double para = 10 + 250 * u01(rng);
        const double t = para * (1.2 * u01(rng) - 0.1);
        kel::mathul::Shape sh;
        ASSERT_EQ(sh.Init(kind, rFlat, para, rSharp), 0);
        kel::mathul::LawSeries series;
        sh.series = &series;
        if (series.InvAt(sh, t))
            ++reverted;
        const double x = sh.XOfLen(t), solved = sh.XOfLenSolved(t);
        EXPECT_NEAR(x, solved, 1e-12 * std::max(1.0, std::fabs(t))) << "case " << i << " kind " << kind;
        worstX = std::max(worstX, std::fabs(x - solved));
        double sx, sy, sp, sphi;
        if (sh.AtLenSeries(t, sx, sy, sp, sphi)) {
            EXPECT_NEAR(sx, solved, 1e-12 * std::max(1.0, std::fabs(t))) << "case " << i;
            EXPECT_NEAR(sy, sh.YOfX(solved), 1e-12 * std::max(1.0, std::fabs(t))) << "case " << i;
            EXPECT_NEAR(sp, sh.DyOfX(solved), 1e-13) << "case " << i;
            EXPECT_NEAR(sphi, std::atan(sh.DyOfX(solved)), 1e-13) << "case " << i;
            worstX = std::max({worstX, std::fabs(sx - solved), std::fabs(sy - sh.YOfX(solved))});
            ++full;
        }

        const TSENKEId e =
            Elem(kind, 1000 * u01(rng), 1000 * u01(rng), 6.28 * u01(rng), rFlat, para, rSharp, para);
        kel::THEIKOUd p{};
        p.SetData(0, -2.0, para, -2.0);
        double fast[4], slow[4];
        nubSenkeiXYD1d(1, &other, nullptr, 1, &slow[0], &slow[1], &slow[2]);
        nubSenkeiXYD1d(1, &e, &p, t, &fast[0], &fast[1], &fast[2]);
        nubKfkxd(&e, &p, t, &fast[3]);
        kel::mathul::SetInverseLawSeries(false);
        nubSenkeiXYD1d(1, &e, &p, t, &slow[0], &slow[1], &slow[2]);
        nubKfkxd(&e, &p, t, &slow[3]);
        kel::mathul::SetInverseLawSeries(true);
        for (int k : {0, 1, 3}) {
            EXPECT_NEAR(fast[k], slow[k], 1e-10) << "case " << i << " kind " << kind << " value " << k;
            worstPt = std::max(worstPt, std::fabs(fast[k] - slow[k]));
        }
        EXPECT_NEAR(fast[2], slow[2], 1e-12) << "case " << i << " kind " << kind;
    }
    // Positions beyond the ends (a sixth) and elements without a series
    // stay solved; most of the rest take the reverted series.
    EXPECT_GT(reverted, kCases * 2 / 3);
    EXPECT_GT(full, reverted * 9 / 10);
    RecordProperty("worst abscissa", std::to_string(worstX * 1e12) + " pm");
    RecordProperty("worst point or length", std::to_string(worstPt * 1e12) + " pm");
    RecordProperty("reverted", std::to_string(reverted));
    RecordProperty("with ordinate, slope and heading", std::to_string(full));
}

// The sine law of the length: the point, heading and the heading's cosine
// and sine from one segment's series against the point sums and closed-form
// heading they replace; the laws along the abscissa: the curve length and
// heading from one segment's series against the length's sum and the
// closed-form heading; on random shapes (both senses, from straights and
// between radii) over the element.
TEST(LawSeries, HeadingSeriesAgreeWithTheClosedForms) {
    std::mt19937 rng(6219);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    double worstPt = 0, worstDir = 0;
    int used = 0;
    constexpr int kCases = 10000;
    for (int i = 0; i < kCases; ++i) {
        const double sign = u01(rng) < 0.5 ? -1.0 : 1.0;
        const double rSharp = sign * (40 + 2000 * u01(rng));
        const double rFlat = u01(rng) < 0.5 ? 0.0 : rSharp * (1.5 + 4 * u01(rng));
        const double para = 10 + 250 * u01(rng);
        const double t = para * u01(rng);
        kel::mathul::Shape sh;
        ASSERT_EQ(sh.Init(6, rFlat, para, rSharp), 0);
        kel::mathul::LawSeries series;
        sh.series = &series;
        double u, v, phi, c, sn;
        if (!sh.SineLenSeries(t, u, v, phi, c, sn))
            continue;
        ++used;
        const kel::mathul::LawSeries::Segment* g = series.At(sh, t);
        ASSERT_NE(g, nullptr);
        double su, sv;
        kel::mathul::LawSeries::EvalBoth(*g, t, su, sv);
        const double sphi = sh.PhiLen(t);
        EXPECT_NEAR(u, su, 1e-12 * para) << "case " << i;
        EXPECT_NEAR(v, sv, 1e-12 * para) << "case " << i;
        EXPECT_NEAR(phi, sphi, 1e-13) << "case " << i;
        EXPECT_NEAR(c, std::cos(sphi), 1e-13) << "case " << i;
        EXPECT_NEAR(sn, std::sin(sphi), 1e-13) << "case " << i;
        worstPt = std::max({worstPt, std::fabs(u - su), std::fabs(v - sv)});
        worstDir = std::max(
            {worstDir, std::fabs(phi - sphi), std::fabs(c - std::cos(sphi)), std::fabs(sn - std::sin(sphi))});
    }
    EXPECT_GT(used, kCases * 9 / 10);
    // The laws along the abscissa: curve length and heading.
    int usedX = 0;
    for (int i = 0; i < kCases; ++i) {
        const double sign = u01(rng) < 0.5 ? -1.0 : 1.0;
        const double rSharp = sign * (40 + 2000 * u01(rng));
        const double rFlat = u01(rng) < 0.5 ? 0.0 : rSharp * (1.5 + 4 * u01(rng));
        const double para = 10 + 250 * u01(rng);
        const double t = para * u01(rng);
        kel::mathul::Shape sh;
        ASSERT_EQ(sh.Init(9 + i % 2, rFlat, para, rSharp), 0);
        kel::mathul::LawSeries series;
        sh.series = &series;
        double x, len, phi;
        if (!sh.LenPhiSeries(t, x, len, phi))
            continue;
        ++usedX;
        EXPECT_EQ(x, t);
        EXPECT_NEAR(len, sh.LenOfX(x), 1e-12 * para) << "case " << i;
        EXPECT_NEAR(phi, std::atan(sh.DyOfX(x)), 1e-13) << "case " << i;
        worstPt = std::max(worstPt, std::fabs(len - sh.LenOfX(x)));
        worstDir = std::max(worstDir, std::fabs(phi - std::atan(sh.DyOfX(x))));
    }
    EXPECT_GT(usedX, kCases * 8 / 10);
    RecordProperty("worst point", std::to_string(worstPt * 1e12) + " pm");
    RecordProperty("worst heading", std::to_string(worstDir * 1e15) + " e-15");
    RecordProperty("with series", std::to_string(used) + " and " + std::to_string(usedX));
}

// The clothoid's sums with the heading's cosine and sine, ended by the
// cosine's test alone where the other tests follow from it: the same bits
// as with the full test, over the whole range where it is used.
TEST(ClothoidSeries, ShortTestGivesTheSameSums) {
    std::mt19937_64 rng(6217);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    for (int i = 0; i < 200000; ++i) {
        const double a2 = std::exp(std::log(1.0) + u01(rng) * std::log(1e8)); // A^2 from 1 to 1e8
        const double kp = (u01(rng) < 0.5 ? -1.0 : 1.0) / a2;
        const double tau = i % 1000 == 0 ? 1.0 : u01(rng) * (i % 3 == 0 ? 1e-3 : 1.0);
        const double sigma = (u01(rng) < 0.5 ? -1.0 : 1.0) * std::sqrt(2.0 * tau * a2);
        double fast[4], full[4];
        kel::mathul::ClothoidUVHeading(kp, sigma, fast[0], fast[1], fast[2], fast[3]);
        kel::mathul::ClothoidUVHeadingFullTest(kp, sigma, full[0], full[1], full[2], full[3]);
        ASSERT_EQ(std::memcmp(fast, full, sizeof fast), 0) << "kp " << kp << " sigma " << sigma;
    }
}

// ToGlobal as the direct form and as nubXY2Gbld; ToLocal as nubXY2Lcld.
TEST(LocalFrame, SameAsTheDirectTransform) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1000.0, 1000.0);
    for (int mode : {0, 1, 2}) {
        for (int i = 0; i < 200; ++i) {
            const double x0 = u(rng), y0 = u(rng), dir = u(rng) / 100;
            const kel::mathul::LocalFrame f(mode, x0, y0, dir);
            for (int k = 0; k < 20; ++k) {
                const double du = u(rng), dv = u(rng);
                // The direct form.
                const double a = mode == 0 ? 1.5707963267948966 - dir : dir;
                const double px = mode == 2 ? y0 : x0, py = mode == 2 ? x0 : y0;
                const double gx = px + du * std::sin(a) + dv * std::cos(a);
                const double gy = py + du * std::cos(a) + dv * -std::sin(a);
                double x = 0, y = 0;
                f.ToGlobal(du, dv, &x, &y);
                ASSERT_EQ(x, mode == 2 ? gy : gx) << mode;
                ASSERT_EQ(y, mode == 2 ? gx : gy) << mode;
                double cx = 0, cy = 0;
                ASSERT_EQ(nubXY2Gbld(mode, x0, y0, dir, du, dv, &cx, &cy), 0);
                ASSERT_EQ(cx, x);
                ASSERT_EQ(cy, y);
                // And back into the frame, as nubXY2Lcld takes it, for the
                // point and for one far off.
                for (const double q : {0.0, 1e4}) {
                    double lu = 0, lv = 0, cu = 0, cv = 0;
                    f.ToLocal(x + q, y - q, &lu, &lv);
                    ASSERT_EQ(nubXY2Lcld(mode, x0, y0, dir, x + q, y - q, &cu, &cv), 0);
                    ASSERT_EQ(std::memcmp(&lu, &cu, sizeof lu), 0) << mode;
                    ASSERT_EQ(std::memcmp(&lv, &cv, sizeof lv), 0) << mode;
                }
            }
        }
    }
}

// A thread asking for far more elements than its element table holds builds
// most of them in one spare entry instead of their slots; when it comes back
// to a few elements, they go back to the table. Either way each point is the
// one the table alone gives: a fresh thread runs the same calls with the
// spare entry and without it, stations at random among 10^5 elements of all
// kinds (with and without an offset piece, the laws with series among them),
// then alternating between six of them.
TEST(CurveSpare, PointsAreTheOnesOfTheTable) {
    const auto element = [](std::uint32_t i) {
        std::mt19937 rng(i);
        std::uniform_real_distribution<double> u01(0.0, 1.0);
        constexpr int kKinds[] = {1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14};
        const int kind = kKinds[i % 12];
        const double sign = u01(rng) < 0.5 ? -1.0 : 1.0;
        const double rSharp = sign * (40 + 2000 * u01(rng));
        const double rFlat = u01(rng) < 0.5 ? 0.0 : rSharp * (1.5 + 4 * u01(rng));
        const double para = 10 + 250 * u01(rng);
        const double x = 1000 * u01(rng), y = 1000 * u01(rng), s = 6.28 * u01(rng);
        if (kind == 1)
            return Elem(1, x, y, s, 0, 0, 0, para);
        if (kind == 2)
            return Elem(2, x, y, s, rSharp, 0, rSharp, para);
        if (kind == 3)
            return Elem(3, x, y, s, rFlat, para, rSharp, para * para / std::fabs(rSharp));
        return Elem(kind, x, y, s, rFlat, para, rSharp, para);
    };
    struct Ask {
        std::uint32_t element;
        double t;
        bool offset;
    };
    std::vector<Ask> asks;
    std::mt19937 rng(6219);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    for (int k = 0; k < 6000; ++k)
        asks.push_back({std::uint32_t(rng() % 100000), 100 * u01(rng), k % 3 == 0});
    for (int k = 0; k < 3000; ++k)
        asks.push_back({std::uint32_t(100000 + k % 6), 100 * u01(rng), k % 2 == 0});
    kel::THEIKOUd p{};
    p.SetData(5, -2.5, 60, 3.0);
    const auto run = [&](bool spare) {
        std::vector<double> out(asks.size() * 3);
        std::vector<std::int32_t> rc(asks.size());
        std::thread th([&] {
            kel::mathul::SetCurveSpare(spare);
            for (std::size_t k = 0; k < asks.size(); ++k) {
                const TSENKEId e = element(asks[k].element);
                rc[k] = nubSenkeiXYD1d(1, &e, asks[k].offset ? &p : nullptr, asks[k].t, &out[3 * k],
                                       &out[3 * k + 1], &out[3 * k + 2]);
            }
            kel::mathul::SetCurveSpare(true);
        });
        th.join();
        return std::make_pair(out, rc);
    };
    const auto [with, withRc] = run(true);
    const auto [without, withoutRc] = run(false);
    for (std::size_t k = 0; k < asks.size(); ++k) {
        ASSERT_EQ(withRc[k], withoutRc[k]) << "call " << k;
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(std::memcmp(&with[3 * k + i], &without[3 * k + i], sizeof(double)), 0)
                << "call " << k << " value " << i << " element " << asks[k].element;
    }
}

} // namespace
