#include "engine/drawing/KelClip.h"
#include "engine/drawing/internal/ClipGrid.h"
#include "engine/drawing/internal/ClipLibraryRun.h"
#include "engine/drawing/internal/LargeBlocks.h"
#include "engine/drawing/internal/OwnOverlay.h"

#include "PointListTestUtil.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <thread>

using namespace kel;

namespace {
using testing_util::Line;
TMakePolyline Square(double x0, double y0, double x1, double y1, double z = 0) {
    return Line({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}});
}
double TotalArea(const TPolylineList& l) {
    double s = 0;
    for (int i = 0; i < l.Count(); ++i)
        s += l[i].Menseki();
    return s;
}
// Every expected corner appears among the result's points.
void ExpectCorners(const TMakePolyline& p, std::vector<TPointX> corners) {
    for (const auto& c : corners) {
        bool found = false;
        for (const auto& q : p.Points())
            found |= std::fabs(q.dX - c.dX) < 1e-9 && std::fabs(q.dY - c.dY) < 1e-9;
        EXPECT_TRUE(found) << c.dX << "," << c.dY;
    }
}
} // namespace

TEST(KelClipEncode, FloorAndWholeOrigin) {
    TCMClipEncod e;
    EXPECT_EQ(e.Fact, 1e6);
    e.SetOrg(0, 0);
    TPaths64 paths;
    ASSERT_TRUE(e.Poly2Path(Line({{-0.0000005, 0.0000015, 0}}), paths, false));
    EXPECT_EQ(paths[0][0].X, -1);
    EXPECT_EQ(paths[0][0].Y, 1);
    TPolylineList back;
    paths[0].push_back(paths[0][0]); // two points, so the path is kept
    e.Path2Poly(paths, back);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_DOUBLE_EQ(back[0].First().dX, -0.000001);
    EXPECT_DOUBLE_EQ(back[0].First().dY, 0.000001);
    EXPECT_EQ(back[0].First().dZ, 0);

    TCMClipEncod f;
    f.SetKeta(3);
    f.SetOrg(1, 0);
    ASSERT_TRUE(f.Poly2Path(Line({{1.2345, 0}, {0.9995, 0}}), paths, false));
    EXPECT_EQ(paths[0][0].X, 234);
    EXPECT_EQ(paths[0][1].X, -1);
    f.Path2Poly(paths, back);
    EXPECT_DOUBLE_EQ(back[0].GetPoint(0).dX, 1.234);
    EXPECT_DOUBLE_EQ(back[0].GetPoint(1).dX, 0.999);

    TCMClipEncod g;
    ASSERT_TRUE(g.Poly2Path(Line({{100.7, -3.2, 5.6}, {0, 0}}), paths, false));
    EXPECT_TRUE(g.IsOrg());
    EXPECT_EQ(g.MvX, 101);
    EXPECT_EQ(g.MvY, -3);
    ASSERT_TRUE(g.Poly2Path(Line({{0, 0}}), paths, false)); // the origin stays
    EXPECT_EQ(g.MvX, 101);
    TCMClipEncod h;
    h.SetOrg(3, 4);
    EXPECT_EQ(h.MvZ, 0);

    // Coordinates off the grid are refused, not wrapped.
    TCMClipEncod r;
    r.SetOrg(0, 0);
    EXPECT_FALSE(r.Poly2Path(Line({{1e14, 0}}), paths, false));
    EXPECT_FALSE(r.Poly2Path(Line({{std::numeric_limits<double>::quiet_NaN(), 0}}), paths, false));
    EXPECT_TRUE(paths.empty());
}

TEST(KelClip, BooleanOperations) {
    TCKelClip c;
    TPolylineList out;
    out.Add();
    EXPECT_TRUE(c.Execute(out));
    EXPECT_EQ(out.Count(), 1); // no subjects: untouched

    c.AddPoly(Square(0, 0, 10, 10));
    c.AddClip(Square(5, 5, 15, 15));
    ASSERT_TRUE(c.Execute(out));
    ASSERT_EQ(out.Count(), 1);
    EXPECT_NEAR(out[0].Menseki(), 25, 1e-9);
    ExpectCorners(out[0], {{5, 5}, {10, 5}, {10, 10}, {5, 10}});

    struct Case {
        TClipType type;
        double area;
    } cases[] = {{ctUnion, 175}, {ctDifference, 75}, {ctXor, 150}, {ctNoClip, 0}};
    for (const auto& k : cases) {
        c.ClipType = k.type;
        ASSERT_TRUE(c.Execute(out));
        EXPECT_NEAR(TotalArea(out), k.area, 1e-9) << k.type;
    }

    // Collinear vertices of the input stay.
    TCKelClip k;
    k.ClipType = ctUnion;
    k.AddPoly(Line({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}));
    ASSERT_TRUE(k.Execute(out));
    ASSERT_EQ(out.Count(), 1);
    EXPECT_EQ(out[0].Count(), 5);
}

TEST(KelClip, EmptySubjectsAreSkipped) {
    TCKelClip c;
    TPolylineList out;
    out.Add();
    TMakePolyline empty;
    c.AddPoly(empty);
    ASSERT_TRUE(c.Execute(out));
    EXPECT_EQ(out.Count(), 0);
    c.AddPoly(Square(0, 0, 10, 10));
    c.AddClip(Square(5, 5, 15, 15));
    ASSERT_TRUE(c.Execute(out));
    EXPECT_NEAR(TotalArea(out), 25, 1e-9);
}

TEST(KelClip, FigureEightSplitAndOpenMode) {
    const TMakePolyline eight = Line({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    EXPECT_TRUE(IsSelfCrossingPolygon(eight));
    EXPECT_FALSE(IsSelfCrossingPolygon(Square(0, 0, 1, 1)));
    TCMClipEncod e;
    TPolylineList pieces;
    ASSERT_TRUE(SplitCrossPolygon(e, eight, pieces));
    ASSERT_EQ(pieces.Count(), 2);
    EXPECT_NEAR(TotalArea(pieces), 50, 1e-9);

    // Decoding a crossing path: two simple loops, or one ring unsplit.
    TPaths64 paths;
    ASSERT_TRUE(e.Poly2Path(eight, paths, false));
    e.Path2Poly(paths, pieces);
    EXPECT_EQ(pieces.Count(), 2);
    e.IsCrossSplit = false;
    e.Path2Poly(paths, pieces);
    ASSERT_EQ(pieces.Count(), 1);
    EXPECT_EQ(pieces[0].Count(), 4);
    paths[0].resize(1); // one point: dropped
    e.Path2Poly(paths, pieces);
    EXPECT_EQ(pieces.Count(), 0);

    // A figure-eight subject: with splitting two simple triangles, without one ring.
    TCKelClip c;
    c.AddPoly(eight);
    c.AddClip(Square(-1, -1, 11, 11));
    c.FillType = frEvenOdd;
    TPolylineList out;
    ASSERT_TRUE(c.Execute(out));
    EXPECT_NEAR(TotalArea(out), 50, 1e-9);
    for (int i = 0; i < out.Count(); ++i)
        EXPECT_FALSE(IsSelfCrossingPolygon(out[i]));

    TCKelClip o = TCKelClip::CreatePoly(true);
    EXPECT_FALSE(o.IsCrossSplit());
    o.AddPoly(Line({{-5, 5}, {15, 5}}));
    o.AddClip(Square(0, 0, 10, 10));
    ASSERT_TRUE(o.Execute(out));
    ASSERT_EQ(out.Count(), 1);
    EXPECT_NEAR(out[0].CalcLen(), 10, 1e-9);
    o.ClipType = ctDifference;
    ASSERT_TRUE(o.Execute(out));
    EXPECT_EQ(out.Count(), 2);
    double len = 0;
    for (int i = 0; i < out.Count(); ++i)
        len += out[i].CalcLen();
    EXPECT_NEAR(len, 10, 1e-9);
}

namespace {
// A ring on the micrometre grid (Keta 6, origin 0) that is simple although
// two of its sides, a short fold apart, come within a few grid units of
// each other: the test in plan counts them as crossing (its tolerance is an
// area). Counter-clockwise, or clockwise as a hole.
TPath64 NearlyTouchingRing(bool cw) {
    const int64_t ax = 1000000, ay = 1500000;
    TPath64 r{{ax, ay, 0},          {ax - 85, ay - 559, 0}, {ax - 83, ay - 555, 0}, {ax - 86, ay - 563, 0},
              {ax - 86, 500000, 0}, {1500000, 500000, 0},   {1500000, 1500000, 0}};
    if (cw)
        std::reverse(r.begin(), r.end());
    return r;
}
// The ring in metres, each coordinate half a grid unit in, so that it
// floors back onto its grid point.
TMakePolyline InMetres(const TPath64& r) {
    TMakePolyline p;
    for (const TPoint64& q : r)
        p.AddPoint((static_cast<double>(q.X) + 0.5) / 1e6, (static_cast<double>(q.Y) + 0.5) / 1e6, 0);
    return p;
}
} // namespace

// A ring that is simple on the grid comes back as it is, in its turn and
// from its first corner, when the decoding splits self-crossing rings, even
// where the test in plan finds its sides touching; a hole stays a hole
// through the facade (the split made it an outer ring, so that the result
// lost the hole's area).
TEST(KelClip, ARingSimpleOnTheGridIsNotSplit) {
    for (const bool cw : {false, true}) {
        SCOPED_TRACE(cw ? "clockwise" : "counter-clockwise");
        const TPath64 ring = NearlyTouchingRing(cw);
        ASSERT_TRUE(IsSimpleRing(ring));
        TCMClipEncod e;
        e.SetOrg(0, 0);
        TPolylineList out;
        e.Path2Poly({ring}, out);
        ASSERT_TRUE(IsSelfCrossingPolygon(out[0])); // in plan, with its tolerance
        ASSERT_EQ(out.Count(), 1);
        ASSERT_EQ(out[0].Count(), static_cast<int>(ring.size()));
        for (size_t k = 0; k < ring.size(); ++k) {
            EXPECT_EQ(out[0].Points()[k].dX, static_cast<double>(ring[k].X) / 1e6) << k;
            EXPECT_EQ(out[0].Points()[k].dY, static_cast<double>(ring[k].Y) / 1e6) << k;
        }
    }
    // A square of 2 m with that ring as its hole, cut by a larger square.
    TCKelClip c;
    c.AddPoly(Square(0, 0, 2, 2));
    c.AddPoly(InMetres(NearlyTouchingRing(true)));
    c.AddClip(Square(-1, -1, 3, 3));
    TPolylineList out;
    ASSERT_TRUE(c.Execute(out));
    ASSERT_EQ(out.Count(), 2);
    // The two rings turn opposite ways: their signed areas add up to the
    // square's less the hole's.
    EXPECT_LT(out[0].MensekiRaw() * out[1].MensekiRaw(), 0);
    const double hole = std::min(out[0].Menseki(), out[1].Menseki());
    EXPECT_NEAR(hole, 0.5, 1e-3);
    EXPECT_NEAR(std::fabs(out[0].MensekiRaw() + out[1].MensekiRaw()), 4 - hole, 1e-9);
}

TEST(KelClip, ZFill) {
    // Grid Z values 1000 and 3000 at Keta 0: the subject edge from x 0 to 10
    // is crossed halfway by the clip's edge x = 5.
    TCKelClip c;
    c.Keta = 0;
    c.CalcZFill = czPoly;
    c.AddPoly(Line({{0, 0, 1000}, {10, 0, 3000}, {10, 10, 3000}, {0, 10, 1000}}));
    c.AddClip(Square(5, -5, 20, 20));
    TPolylineList out;
    ASSERT_TRUE(c.Execute(out));
    ASSERT_EQ(out.Count(), 1);
    int halfway = 0;
    for (const auto& p : out[0].Points()) {
        if (p.dX == 5) {
            EXPECT_EQ(p.dZ, 2000);
            ++halfway;
        }
        if (p.dX == 10) {
            EXPECT_EQ(p.dZ, 3000); // input vertices keep their Z
        }
    }
    EXPECT_EQ(halfway, 2);

    struct Case {
        TPoint64 a, b, p;
        int64_t z;
    } cases[] = {
        {{0, 0, 1000}, {10, 0, 3000}, {5, 0, 0}, 2000},
        {{0, 0, 1000}, {0, 0, 3000}, {0, 0, 0}, 2000}, // zero-length edge: the mean
        {{0, 0, 1000}, {10, 0, 3000}, {0, 0, 0}, 1000},
        {{0, 0, 1000}, {10, 0, 3000}, {10, 0, 0}, 3000},
        {{0, 0, 0}, {3, 0, 1}, {1, 0, 0}, 0}, // 0.333 + 0.5 cut to 0
    };
    for (const auto& k : cases)
        EXPECT_EQ(TCKelClip::InterpolateZ(k.a, k.b, k.p), k.z);

    c.CalcZFill = czDiv; // clip edge at height 0: the mean of 2000 and 0
    ASSERT_TRUE(c.Execute(out));
    for (const auto& p : out[0].Points())
        if (p.dX == 5) {
            EXPECT_EQ(p.dZ, 1000);
        }

    // A corner the subject shares with the clip keeps the subject's height.
    TCKelClip u;
    u.Keta = 0;
    u.CalcZFill = czDiv;
    u.ClipType = ctUnion;
    u.AddPoly(Square(0, 0, 10, 10, 1000));
    u.AddClip(Square(10, 10, 20, 20, 3000));
    ASSERT_TRUE(u.Execute(out));
    int shared = 0;
    for (int i = 0; i < out.Count(); ++i)
        for (const auto& p : out[i].Points())
            if (p.dX == 10 && p.dY == 10) {
                EXPECT_EQ(p.dZ, 1000);
                ++shared;
            }
    EXPECT_GT(shared, 0);
}

TEST(KelClip, OffsetMiterAndRangeFailure) {
    TCKelClip c;
    TPolylineList out;
    ASSERT_TRUE(c.OffsetMiter(out, Square(0, 0, 10, 10), 1, true, 2));
    ASSERT_EQ(out.Count(), 1);
    EXPECT_NEAR(out[0].Menseki(), 144, 1e-6);
    ASSERT_TRUE(c.OffsetMiter(out, Line({{0, 0}, {10, 0}}), 1, false, 2));
    ASSERT_EQ(out.Count(), 1);
    EXPECT_NEAR(out[0].Menseki(), 20, 1e-6); // square-cut ends: 10 x 2
    ASSERT_TRUE(c.OffsetMiter(out, TMakePolyline(), 1, true, 2));
    EXPECT_EQ(out.Count(), 0);

    TCKelClip r;
    r.AddPoly(Line({{0, 0}, {1e14, 0}, {0, 1}}));
    r.AddClip(Square(0, 0, 1, 1));
    out.Add();
    EXPECT_FALSE(r.Execute(out));
    EXPECT_EQ(out.Count(), 0);
}

namespace {
// A star-shaped ring of n vertices round (cx, cy) with random radii.
TMakePolyline RandomStar(std::mt19937_64& g, int n, double cx, double cy) {
    std::uniform_real_distribution<double> r(6, 10);
    TMakePolyline p;
    for (int k = 0; k < n; ++k) {
        const double t = 2 * M_PI * k / n, q = r(g);
        p.AddPoint(cx + q * std::cos(t), cy + q * std::sin(t), 0);
    }
    return p;
}
// Signed area of the rings (counter-clockwise positive) and the number of
// rings of each orientation; coordinates taken relative to (ox, oy), a point
// near the rings, so that the products keep their precision.
struct TRings {
    double area = 0;
    int outer = 0, holes = 0;
};
TRings Rings(const TPolylineList& l, double ox = 1000, double oy = 2000) {
    TRings s;
    for (int i = 0; i < l.Count(); ++i) {
        const auto& q = l[i].Points();
        double a = 0;
        for (size_t k = 0; k < q.size(); ++k) {
            const TPointX& p0 = q[k];
            const TPointX& p1 = q[(k + 1) % q.size()];
            a += ((p0.dX - ox) * (p1.dY - oy) - (p1.dX - ox) * (p0.dY - oy)) / 2;
        }
        s.area += a;
        ++(a > 0 ? s.outer : s.holes);
    }
    return s;
}

// Puts the rings of a run into c, on the grid of keta.
void Load(TCKelClip& c, int keta, TClipType type, TFillRule fill, const std::vector<TMakePolyline>& subj,
          const std::vector<TMakePolyline>& clip) {
    c.Keta = keta;
    c.ClipType = type;
    c.FillType = fill;
    for (const auto& r : subj)
        c.AddPoly(r);
    for (const auto& r : clip)
        c.AddClip(r);
}

// Whether two results cover the same region: on a lattice of samples
// x samples points over both (at odd multiples of half a grid unit, the grid
// of factor fact), both are inside or both outside by the even-odd rule
// (the split of a ring that touches itself turns its pieces
// counter-clockwise). Points on a side of either are left out, and points nearer than tol grid
// units to a side (where rounding crossings differently moves a side).
// Twice the areas, exact on the grid, go to area2 when given.
bool SameRegion(const TPolylineList& want, const TPolylineList& got, double fact, double tol,
                std::string& why, int samples = 48, int64_t (*area2)[2] = nullptr) {
    using TRing = std::vector<std::pair<int64_t, int64_t>>;
    std::vector<TRing> rings[2];
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    for (int w = 0; w < 2; ++w) {
        const TPolylineList& l = w == 0 ? want : got;
        int64_t a2 = 0;
        for (int i = 0; i < l.Count(); ++i) {
            TRing r;
            for (const auto& q : l[i].Points()) {
                // Twice the grid coordinates: samples fall on odd numbers.
                r.push_back({2 * std::llround(q.dX * fact), 2 * std::llround(q.dY * fact)});
                x0 = std::min(x0, r.back().first);
                x1 = std::max(x1, r.back().first);
                y0 = std::min(y0, r.back().second);
                y1 = std::max(y1, r.back().second);
            }
            for (size_t k = 0; k < r.size(); ++k) {
                const auto &u = r[k], &v = r[(k + 1) % r.size()];
                a2 += ((u.first - r[0].first) * (v.second - r[0].second) -
                       (v.first - r[0].first) * (u.second - r[0].second)) /
                      4;
            }
            rings[w].push_back(std::move(r));
        }
        if (area2)
            (*area2)[w] = a2;
    }
    if (x0 > x1)
        return true; // both empty
    // 1 inside at (x, y), 0 outside, INT_MIN on or near a side.
    auto winding = [&](const std::vector<TRing>& rs, int64_t x, int64_t y) {
        int wn = 0;
        for (const TRing& r : rs)
            for (size_t k = 0; k < r.size(); ++k) {
                const auto &u = r[k], &v = r[(k + 1) % r.size()];
                const __int128 side = __int128(v.first - u.first) * (y - u.second) -
                                      __int128(v.second - u.second) * (x - u.first);
                const double dx = double(v.first - u.first), dy = double(v.second - u.second);
                const double len2 = dx * dx + dy * dy;
                double t = len2 > 0 ? ((x - u.first) * dx + (y - u.second) * dy) / len2 : 0;
                t = std::clamp(t, 0.0, 1.0);
                const double ex = u.first + t * dx - double(x), ey = u.second + t * dy - double(y);
                if (side == 0 && std::min(u.first, v.first) <= x && x <= std::max(u.first, v.first) &&
                    std::min(u.second, v.second) <= y && y <= std::max(u.second, v.second))
                    return INT_MIN;
                if (tol > 0 && ex * ex + ey * ey < 4 * tol * tol)
                    return INT_MIN;
                if ((u.second <= y && v.second > y && side > 0) ||
                    (u.second > y && v.second <= y && side < 0))
                    wn ^= 1;
            }
        return wn;
    };
    int compared = 0;
    for (int i = 0; i < samples; ++i)
        for (int j = 0; j < samples; ++j) {
            const int64_t x = (x0 - 2 + (x1 - x0 + 4) * (2 * i + 1) / (2 * samples)) | 1;
            const int64_t y = (y0 - 2 + (y1 - y0 + 4) * (2 * j + 1) / (2 * samples)) | 1;
            const int a = winding(rings[0], x, y), b = winding(rings[1], x, y);
            if (a == INT_MIN || b == INT_MIN)
                continue;
            ++compared;
            if (a != b) {
                why = "inside " + std::to_string(a) + " and " + std::to_string(b) + " at (" +
                      std::to_string(x / (2 * fact)) + ", " + std::to_string(y / (2 * fact)) + ")";
                return false;
            }
        }
    if (compared < samples * samples / 4) {
        why = "only " + std::to_string(compared) + " samples off the sides";
        return false;
    }
    return true;
}
} // namespace

// One subject and one clip ring go through the overlay: on seeded random
// rings its results have the area of the clipping library's to 1e-9
// relative, and as many outer rings and holes, oriented as the library's.
TEST(KelClip, OverlayEqualsTheClippingLibraryInArea) {
    std::mt19937_64 g(11);
    std::uniform_real_distribution<double> shift(-4, 4);
    for (int round = 0; round < 20; ++round) {
        const int n = 50 + 40 * round;
        const TMakePolyline a = RandomStar(g, n, 1000, 2000);
        const TMakePolyline b = RandomStar(g, n + 7, 1000 + shift(g), 2000 + shift(g));
        for (TClipType type : {ctIntersection, ctUnion, ctDifference})
            for (TFillRule fill : {frNonZero, frEvenOdd}) {
                SCOPED_TRACE(testing::Message() << round << " " << type << " " << fill);
                TPolylineList lib, ovl;
                for (bool keep : {true, false}) {
                    TCKelClip c(false);
                    c.ClipType = type;
                    c.FillType = fill;
                    c.KeepCollinear = keep;
                    c.AddPoly(a);
                    c.AddClip(b);
                    ASSERT_TRUE(keep ? TClipLibraryRun::Execute(c, nullptr, lib) : c.Execute(ovl));
                }
                const TRings x = Rings(lib), y = Rings(ovl);
                ASSERT_GT(std::fabs(x.area), 1);
                EXPECT_NEAR(y.area, x.area, 1e-9 * std::fabs(x.area));
                EXPECT_EQ(y.outer, x.outer);
                EXPECT_EQ(y.holes, x.holes);
            }
    }
}

// What the overlay does not take runs through the clipping library with
// collinear vertices kept or not: a self-crossing subject, rings with
// heights sharing a stretch of side (without collinear vertices kept; with
// them the own overlay takes it, the same region), subject rings that cross,
// exclusive or.
TEST(KelClip, OverlayFallsBackToTheClippingLibrary) {
    const TMakePolyline bowtie = Line({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    const TMakePolyline square = Square(2, -1, 8, 11, 5);
    struct TCase {
        const char* name;
        std::vector<TMakePolyline> subjects;
        TClipType type;
        TCalcZFill z;
        bool touching;
    } cases[] = {
        {"self-crossing", {bowtie}, ctIntersection, czNone, false},
        {"heights, a shared stretch", {Square(2, 0, 10, 10, 1)}, ctIntersection, czPoly, true},
        {"subjects that cross", {Square(0, 0, 6, 6), Square(4, 4, 10, 10)}, ctUnion, czNone, false},
        {"xor", {Square(0, 0, 10, 10)}, ctXor, czNone, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TPolylineList out[3];
        for (int run = 0; run < 3; ++run) {
            TCKelClip c;
            c.ClipType = k.type;
            c.CalcZFill = k.z;
            c.KeepCollinear = run != 0;
            for (const auto& s : k.subjects)
                c.AddPoly(s);
            c.AddClip(square);
            ASSERT_TRUE(run == 2 ? TClipLibraryRun::Execute(c, nullptr, out[run]) : c.Execute(out[run]));
        }
        if (k.touching) {
            std::string why;
            EXPECT_TRUE(SameRegion(out[2], out[1], 1e6, 0, why)) << why;
        }
        const int second = k.touching ? 2 : 1;
        for (int run = second; run < 3; ++run)
            ASSERT_EQ(out[0].Count(), out[run].Count());
        ASSERT_GT(out[0].Count(), 0);
        for (int run = second; run < 3; ++run)
            for (int i = 0; i < out[0].Count(); ++i) {
                ASSERT_EQ(out[0][i].Count(), out[run][i].Count());
                for (int j = 0; j < out[0][i].Count(); ++j) {
                    EXPECT_EQ(out[0][i].Points()[static_cast<size_t>(j)].dX,
                              out[run][i].Points()[static_cast<size_t>(j)].dX);
                    EXPECT_EQ(out[0][i].Points()[static_cast<size_t>(j)].dY,
                              out[run][i].Points()[static_cast<size_t>(j)].dY);
                    EXPECT_EQ(out[0][i].Points()[static_cast<size_t>(j)].dZ,
                              out[run][i].Points()[static_cast<size_t>(j)].dZ);
                }
            }
    }
}

// The ring simplicity test that decides whether a ring may go to the
// overlay agrees with GEOS's on seeded rings: small lattices full of
// touching corners, folds, repeated and collinear points, and random
// stars with a spike pulled across the ring or onto one of its corners.
TEST(KelClip, RingSimplicityAgreesWithGeos) {
    GEOSContextHandle_t h = GEOS_init_r();
    auto geosSimple = [h](const TPath64& r, bool& made) {
        GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(r.size() + 1), 2);
        for (size_t k = 0; k <= r.size(); ++k)
            GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(k), static_cast<double>(r[k % r.size()].X),
                                 static_cast<double>(r[k % r.size()].Y));
        GEOSGeometry* ring = GEOSGeom_createLinearRing_r(h, s);
        made = ring != nullptr;
        if (!ring)
            return false;
        const char v = GEOSisSimple_r(h, ring);
        GEOSGeom_destroy_r(h, ring);
        return v == 1;
    };
    std::mt19937_64 g(17);
    int simple = 0, notSimple = 0;
    auto check = [&](const TPath64& r) {
        bool made = false;
        const bool expected = geosSimple(r, made);
        if (!made)
            return;
        // Fewer than three distinct corners: never simple here (GEOS takes
        // a ring of one repeated point as simple).
        std::set<std::pair<int64_t, int64_t>> corners;
        for (const auto& p : r)
            corners.insert({p.X, p.Y});
        if (corners.size() < 3) {
            EXPECT_FALSE(IsSimpleRing(r));
            return;
        }
        const bool got = IsSimpleRing(r);
        (expected ? simple : notSimple) += 1;
        if (got != expected) {
            std::string text;
            for (const auto& p : r)
                text += "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")";
            ADD_FAILURE() << text << " geos " << expected;
        }
    };
    for (int round = 0; round < 20000; ++round) {
        std::uniform_int_distribution<int> len(3, 9), coord(0, round % 2 ? 3 : 6);
        TPath64 r;
        const int n = len(g);
        for (int k = 0; k < n; ++k)
            r.push_back({coord(g), coord(g), 0});
        if (round % 5 == 0)
            r.push_back(r[static_cast<size_t>(n / 2)]); // a corner repeated at once or later
        check(r);
    }
    std::uniform_real_distribution<double> rad(600, 1000);
    for (int round = 0; round < 400; ++round) {
        const int n = 8 + round;
        TPath64 r;
        for (int k = 0; k < n; ++k) {
            const double t = 2 * M_PI * k / n, q = rad(g);
            r.push_back({std::llround(5e8 + q * std::cos(t)), std::llround(-3e8 + q * std::sin(t)), 0});
        }
        check(r);
        const size_t at = static_cast<size_t>(round) % r.size();
        TPath64 spike = r;
        // Across the ring, onto a far corner, onto the middle of a far side.
        spike[at] = {2 * static_cast<int64_t>(5e8) - r[at].X, 2 * static_cast<int64_t>(-3e8) - r[at].Y, 0};
        check(spike);
        spike[at] = r[(at + r.size() / 2) % r.size()];
        check(spike);
        const TPoint64 &u = r[(at + r.size() / 2) % r.size()], &v = r[(at + r.size() / 2 + 1) % r.size()];
        if ((u.X + v.X) % 2 == 0 && (u.Y + v.Y) % 2 == 0) {
            spike[at] = {(u.X + v.X) / 2, (u.Y + v.Y) / 2, 0};
            check(spike);
        }
    }
    GEOS_finish_r(h);
    EXPECT_GT(simple, 1000);
    EXPECT_GT(notSimple, 1000);
}

namespace {
// GEOS's overlay of the same polygons (the first ring outer, the others
// holes) with its vertices rounded to whole numbers (the facade's grid at
// Keta 0): outer rings counter-clockwise, holes clockwise, rings rounded
// flat left out.
void GeosPolygons(const std::vector<TMakePolyline>& a, const std::vector<TMakePolyline>& b, TClipType type,
                  TPolylineList& out) {
    GEOSContextHandle_t h = GEOS_init_r();
    auto ring = [h](const TMakePolyline& p) {
        const auto& q = p.Points();
        GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(q.size() + 1), 2);
        for (size_t k = 0; k <= q.size(); ++k)
            GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(k), q[k % q.size()].dX, q[k % q.size()].dY);
        return GEOSGeom_createLinearRing_r(h, s);
    };
    auto polygon = [&](const std::vector<TMakePolyline>& p) {
        std::vector<GEOSGeometry*> holes;
        for (size_t k = 1; k < p.size(); ++k)
            holes.push_back(ring(p[k]));
        return GEOSGeom_createPolygon_r(h, ring(p[0]), holes.data(), static_cast<unsigned>(holes.size()));
    };
    GEOSGeometry *ga = polygon(a), *gb = polygon(b);
    GEOSGeometry* r = type == ctIntersection ? GEOSIntersection_r(h, ga, gb)
                      : type == ctUnion      ? GEOSUnion_r(h, ga, gb)
                                             : GEOSDifference_r(h, ga, gb);
    out.Clear();
    auto add = [&](const GEOSGeometry* g, bool outer) {
        const GEOSCoordSequence* q = GEOSGeom_getCoordSeq_r(h, g);
        unsigned n = 0;
        GEOSCoordSeq_getSize_r(h, q, &n);
        TMakePolyline p;
        double area = 0;
        for (unsigned k = 0; k + 1 < n; ++k) {
            double x = 0, y = 0, x1 = 0, y1 = 0;
            GEOSCoordSeq_getXY_r(h, q, k, &x, &y);
            GEOSCoordSeq_getXY_r(h, q, k + 1, &x1, &y1);
            x = std::round(x);
            y = std::round(y);
            area +=
                ((x - 1000000) * (std::round(y1) - 2000000) - (std::round(x1) - 1000000) * (y - 2000000)) / 2;
            p.AddPoint(x, y, 0);
        }
        if (std::fabs(area) == 0)
            return;
        if ((area > 0) != outer) {
            TMakePolyline back;
            for (int k = p.Count() - 1; k >= 0; --k)
                back.AddPoint(p.GetPoint(k).dX, p.GetPoint(k).dY, 0);
            p = back;
        }
        out[out.Add()].Assign(p);
    };
    for (int i = 0; i < GEOSGetNumGeometries_r(h, r); ++i) {
        const GEOSGeometry* g = GEOSGetGeometryN_r(h, r, i);
        if (GEOSGeomTypeId_r(h, g) != GEOS_POLYGON || GEOSisEmpty_r(h, g))
            continue;
        add(GEOSGetExteriorRing_r(h, g), true);
        for (int k = 0; k < GEOSGetNumInteriorRings_r(h, g); ++k)
            add(GEOSGetInteriorRingN_r(h, g, k), false);
    }
    GEOSGeom_destroy_r(h, r);
    GEOSGeom_destroy_r(h, ga);
    GEOSGeom_destroy_r(h, gb);
    GEOS_finish_r(h);
}

// Signed area and ring counts of a result on whole numbers round (1e6, 2e6).
TRings WholeRings(const TPolylineList& l) {
    return Rings(l, 1000000, 2000000);
}

// The signed area (outer rings positive) and ring counts of GEOS's overlay
// of two rings rounded to whole numbers.
TRings GeosRounded(const TMakePolyline& a, const TMakePolyline& b, TClipType type) {
    TPolylineList l;
    GeosPolygons({a}, {b}, type, l);
    return WholeRings(l);
}

TMakePolyline WholeStar(std::mt19937_64& g, int n, double cx, double cy, double r0, double r1, bool cw) {
    std::uniform_real_distribution<double> r(r0, r1);
    TMakePolyline p;
    for (int k = 0; k < n; ++k) {
        const double t = 2 * M_PI * (cw ? n - k : k) / n, q = r(g);
        p.AddPoint(std::round(cx + q * std::cos(t)), std::round(cy + q * std::sin(t)), 0);
    }
    return p;
}

TMakePolyline Whole(std::initializer_list<std::pair<double, double>> pts) {
    TMakePolyline p;
    for (auto [x, y] : pts)
        p.AddPoint(1000000 + x, 2000000 + y, 0);
    return p;
}
} // namespace

// On a grid of whole numbers (Keta 0) the overlay of two rings has the area
// and the ring counts of GEOS's overlay rounded to the same grid: crossing
// stars of either orientation and of 3 to 1,400 corners, rings inside,
// around and apart from each other, interlocking horseshoes whose union
// encloses a hole, and very wide rings, touching rings and shared
// stretches (which the overlay leaves to GEOS).
TEST(KelClip, OverlayEqualsGeosOnTheGrid) {
    struct TPair {
        std::string name;
        TMakePolyline a, b;
    };
    std::vector<TPair> pairs;
    std::mt19937_64 g(23);
    std::uniform_real_distribution<double> shift(-40000, 40000);
    for (int round = 0; round < 24; ++round) {
        const int n = round < 4 ? 3 + round : 20 + 60 * round;
        pairs.push_back({"stars " + std::to_string(round),
                         WholeStar(g, n, 1000000, 2000000, 60000, 100000, round % 3 == 1),
                         WholeStar(g, n + round % 5, 1000000 + shift(g), 2000000 + shift(g), 60000, 100000,
                                   round % 4 == 2)});
    }
    pairs.push_back({"inside", WholeStar(g, 300, 1000000, 2000000, 60000, 100000, false),
                     WholeStar(g, 200, 1000000, 2000000, 20000, 50000, true)});
    pairs.push_back({"around", WholeStar(g, 200, 1000000, 2000000, 20000, 50000, false),
                     WholeStar(g, 300, 1000000, 2000000, 60000, 100000, false)});
    pairs.push_back({"apart", WholeStar(g, 200, 1000000, 2000000, 20000, 50000, false),
                     WholeStar(g, 300, 1300000, 2000000, 60000, 100000, false)});
    // Horseshoes opening towards each other, arms overlapping.
    pairs.push_back({"horseshoes",
                     Whole({{0, 0}, {20, 0}, {20, 6}, {6, 6}, {6, 14}, {20, 14}, {20, 20}, {0, 20}}),
                     Whole({{14, -1}, {34, -1}, {34, 21}, {14, 21}, {14, 13}, {28, 13}, {28, 7}, {14, 7}})});
    // Wider than the own overlay takes (2^30 grid units): GEOS's.
    pairs.push_back({"wide", WholeStar(g, 500, 1000000, 2000000, 7e8, 9e8, false),
                     WholeStar(g, 400, 1000000 + 3e8, 2000000, 7e8, 9e8, false)});
    pairs.push_back(
        {"shared corner", Whole({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), Whole({{10, 10}, {20, 5}, {20, 20}})});
    pairs.push_back({"shared stretch", Whole({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
                     Whole({{5, 0}, {15, 0}, {15, 7}, {5, 7}})});
    pairs.push_back({"corner on a side", Whole({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
                     Whole({{5, 5}, {15, 2}, {15, 12}, {10, 8}})});
    int holes = 0;
    for (const auto& p : pairs)
        for (TClipType type : {ctIntersection, ctUnion, ctDifference}) {
            SCOPED_TRACE(testing::Message() << p.name << " " << type);
            TCKelClip c(false);
            c.Keta = 0;
            c.ClipType = type;
            c.KeepCollinear = false;
            c.SetIsCrossSplit(false); // the rings as the overlay makes them
            c.AddPoly(p.a);
            c.AddClip(p.b);
            TPolylineList out;
            ASSERT_TRUE(c.Execute(out));
            const TRings got = WholeRings(out), want = GeosRounded(p.a, p.b, type);
            EXPECT_NEAR(got.area, want.area, 1e-9 * std::max(1.0, std::fabs(want.area)));
            EXPECT_EQ(got.outer, want.outer);
            EXPECT_EQ(got.holes, want.holes);
            holes += got.holes;
        }
    EXPECT_GE(holes, 2); // the horseshoes' union, the difference with a ring inside
}

namespace {
// Whether a result ring turns straight back at a corner or repeats one.
bool HasFold(const TMakePolyline& p) {
    const auto& q = p.Points();
    for (size_t k = 0, n = q.size(); k < n; ++k) {
        const TPointX &u = q[(k + n - 1) % n], &v = q[k], &w = q[(k + 1) % n];
        const double ux = u.dX - v.dX, uy = u.dY - v.dY, wx = w.dX - v.dX, wy = w.dY - v.dY;
        if ((ux == 0 && uy == 0) || (ux * wy == uy * wx && ux * wx + uy * wy > 0))
            return true;
    }
    return false;
}

TMakePolyline Reversed(const TMakePolyline& p) {
    TMakePolyline r;
    for (int k = p.Count() - 1; k >= 0; --k)
        r.AddPoint(p.GetPoint(k).dX, p.GetPoint(k).dY, p.GetPoint(k).dZ);
    return r;
}

ClipperLib::Paths WholePaths(const std::vector<TMakePolyline>& rings) {
    ClipperLib::Paths out;
    for (const auto& r : rings) {
        out.emplace_back();
        for (const auto& q : r.Points())
            out.back().emplace_back(std::llround(q.dX), std::llround(q.dY));
    }
    return out;
}
} // namespace

// Subjects and clips that touch on the grid (a corner on a side from
// outside or inside, a corner on a corner, stretches of side shared the same
// way or the other way, the same ring twice, a clockwise clip, a clip along
// a hole, a subject corner on a clip side, a bar closing a U, whose union
// has a hole) take the own overlay with the
// default call, which before left them to the clipping library: its result
// has exactly the area of the library's and of GEOS's, lies inside where
// theirs do on a lattice of points, and has no folds; the own overlay's
// rings are simple. A ring that touches itself is not simple: it still goes
// to the library.
TEST(KelClip, TouchingRingsTakeTheOwnOverlayWithTheSameRegion) {
    auto sq = [](double x0, double y0, double x1, double y1) {
        return Whole({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    };
    const TMakePolyline a = sq(0, 0, 10, 10);
    struct TCase {
        const char* name;
        std::vector<TMakePolyline> subj, clip;
        bool own; // taken by the own overlay
    } cases[] = {
        {"a corner on a side from outside", {a}, {Whole({{10, 5}, {20, 0}, {20, 10}})}, true},
        {"a corner on a side from inside", {a}, {Whole({{6, 4}, {14, 2}, {14, 12}, {10, 8}})}, true},
        {"a subject corner on a clip side", {Whole({{10, 5}, {20, 0}, {20, 10}})}, {a}, true},
        {"a corner on a corner, apart", {a}, {sq(10, 10, 20, 20)}, true},
        {"corners on corners, across", {a}, {Whole({{0, 0}, {20, 10}, {10, 10}, {-5, 15}})}, true},
        {"a stretch shared the same way", {a}, {sq(5, 0, 15, 7)}, true},
        {"a stretch shared the other way", {a}, {sq(10, 3, 20, 7)}, true},
        {"a side shared the other way", {a}, {sq(10, -3, 20, 13)}, true},
        {"sides shared, a corner inside", {a}, {Whole({{0, 0}, {10, 0}, {10, 10}, {5, 5}})}, true},
        {"the same ring", {a}, {a}, true},
        {"a clockwise clip along a side inside", {a}, {Reversed(sq(0, 2, 5, 6))}, true},
        {"a clip along a hole", {sq(0, 0, 20, 20), Reversed(sq(5, 5, 15, 15))}, {sq(15, 8, 25, 12)}, true},
        {"a bar over the tips of a U",
         {Whole({{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}})},
         {sq(0, 10, 10, 12)},
         true},
        {"a U whose tips touch a bar's corners",
         {Whole({{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}})},
         {sq(3, 10, 7, 12)},
         true},
        {"a ring touching itself",
         {Whole({{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}, {0, 10}})},
         {sq(5, 5, 15, 15)},
         false},
    };
    int nonEmpty = 0;
    for (const auto& k : cases)
        for (TClipType type : {ctIntersection, ctUnion, ctDifference})
            for (TFillRule fill : {frNonZero, frEvenOdd}) {
                SCOPED_TRACE(testing::Message() << k.name << " " << type << " " << fill);
                // The route: the own overlay takes the rings only with touching
                // sides taken.
                ClipperLib::Paths sol;
                const clipping::TOwnOverlay with =
                    clipping::RunOwnOverlay(WholePaths(k.subj), WholePaths(k.clip), type, fill, sol,
                                            clipping::TSideSweep::TWay::Suited, true);
                ClipperLib::Paths left;
                const clipping::TOwnOverlay without =
                    clipping::RunOwnOverlay(WholePaths(k.subj), WholePaths(k.clip), type, fill, left,
                                            clipping::TSideSweep::TWay::Suited, false);
                EXPECT_EQ(with == clipping::TOwnOverlay::Done, k.own);
                EXPECT_NE(without, clipping::TOwnOverlay::Done);
                // Rings that ran through a point of contact twice come out cut
                // into simple loops (the decoding has nothing to split).
                if (with == clipping::TOwnOverlay::Done)
                    for (const auto& r : sol) {
                        TPath64 q;
                        for (const auto& v : r)
                            q.push_back({v.X, v.Y, 0});
                        EXPECT_TRUE(IsSimpleRing(q)) << r.size();
                    }
                TPolylineList got, lib;
                for (bool library : {false, true}) {
                    TCKelClip c(false);
                    Load(c, 0, type, fill, k.subj, k.clip);
                    ASSERT_TRUE(library ? TClipLibraryRun::Execute(c, nullptr, lib)
                                        : TClipLibraryRun::ExecuteWithContacts(c, nullptr, got));
                }
                TPolylineList geos;
                GeosPolygons(k.subj, k.clip, type, geos);
                std::string why;
                int64_t area2[2] = {0, 0}, geosArea2[2] = {0, 0};
                EXPECT_TRUE(SameRegion(lib, got, 1, 0, why, 64, &area2)) << why;
                EXPECT_TRUE(SameRegion(geos, got, 1, 0, why, 64, &geosArea2)) << why;
                EXPECT_EQ(area2[1], area2[0]);
                EXPECT_EQ(geosArea2[1], geosArea2[0]);
                for (int i = 0; i < got.Count(); ++i)
                    EXPECT_FALSE(HasFold(got[i])) << i;
                nonEmpty += got.Count() > 0;
            }
    EXPECT_GT(nonEmpty, 60);
}

TEST(KelClip, AMovedFacadeKeepsItsSettings) {
    TCKelClip a(false);
    a.Keta = 3;
    a.ClipType = ctDifference;
    a.FillType = frEvenOdd;
    a.CalcZFill = czDiv;
    a.KeepCollinear = false;
    a.SetIsCrossSplit(false);
    const TCKelClip b(std::move(a));
    EXPECT_EQ(b.Keta, 3);
    EXPECT_EQ(b.ClipType, ctDifference);
    EXPECT_EQ(b.FillType, frEvenOdd);
    EXPECT_EQ(b.CalcZFill, czDiv);
    EXPECT_FALSE(b.KeepCollinear);
    EXPECT_FALSE(b.IsCrossSplit());
}

namespace {
// A star of whole-number corners round (cx, cy) with heights; every third
// side gets its midpoint as an extra corner on the straight run (its
// height halfway), where the side's ends allow an exact midpoint.
TMakePolyline CollinearStar(std::mt19937_64& g, int n, double cx, double cy, bool cw) {
    std::uniform_real_distribution<double> r(60, 100);
    std::uniform_int_distribution<int> z(0, 400);
    std::vector<TPointX> c;
    for (int k = 0; k < n; ++k) {
        const double t = 2 * M_PI * (cw ? n - k : k) / n, q = r(g);
        c.push_back({std::round(cx + q * std::cos(t)), std::round(cy + q * std::sin(t)), 2.0 * z(g)});
    }
    TMakePolyline p;
    for (size_t k = 0; k < c.size(); ++k) {
        const TPointX &u = c[k], &v = c[(k + 1) % c.size()];
        p.AddPoint(u);
        const double dx = v.dX - u.dX, dy = v.dY - u.dY;
        if (k % 3 == 0 && std::fmod(dx, 2) == 0 && std::fmod(dy, 2) == 0)
            p.AddPoint(u.dX + dx / 2, u.dY + dy / 2, (u.dZ + v.dZ) / 2);
    }
    return p;
}

// The grid of the comparison below: three decimals.
constexpr int kCmpKeta = 3;
constexpr double kCmpFact = 1000;

// Whether (px, py) lies within one grid unit of the edge a-b (its box
// widened by one unit first), as the brute-force height searches ask.
bool WithinOneUnitOfEdge(const TPoint64& a, const TPoint64& b, double px, double py) {
    const double ax = static_cast<double>(a.X), ay = static_cast<double>(a.Y), bx = static_cast<double>(b.X),
                 by = static_cast<double>(b.Y);
    if (px < std::min(ax, bx) - 1 || px > std::max(ax, bx) + 1 || py < std::min(ay, by) - 1 ||
        py > std::max(ay, by) + 1)
        return false;
    const double len = std::hypot(bx - ax, by - ay);
    const double dist = len == 0 ? std::hypot(px - ax, py - ay)
                                 : std::fabs((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / len;
    return dist <= 1;
}

// The height of a new vertex p as the facade defines it, found by trying
// every edge in order on the grid: along the first subject edge within one
// grid unit of p (the first clip edge when both its ends have height 0), for
// czDiv the mean with the first clip edge. NaN when p is not near both.
double CrossingHeight(const TMakePolyline& subj, const TMakePolyline& clip, TCalcZFill mode,
                      const TPointX& p) {
    auto grid = [](double v) { return std::llround(v * kCmpFact); };
    const TPoint64 at{grid(p.dX), grid(p.dY), 0};
    // Clip heights are on the grid only for czDiv.
    auto edge = [&](const TMakePolyline& r, bool heights, TPoint64& a, TPoint64& b) {
        const auto& v = r.Points();
        for (size_t k = 0; k < v.size(); ++k) {
            const TPointX &u = v[k], &w = v[(k + 1) % v.size()];
            a = {grid(u.dX), grid(u.dY), heights ? grid(u.dZ) : 0};
            b = {grid(w.dX), grid(w.dY), heights ? grid(w.dZ) : 0};
            if (WithinOneUnitOfEdge(a, b, static_cast<double>(at.X), static_cast<double>(at.Y)))
                return true;
        }
        return false;
    };
    TPoint64 a1, b1, a2, b2;
    if (!edge(subj, true, a1, b1) || !edge(clip, mode == czDiv, a2, b2))
        return std::numeric_limits<double>::quiet_NaN();
    const double z1 = static_cast<double>(TCKelClip::InterpolateZ(a1, b1, at)),
                 z2 = static_cast<double>(TCKelClip::InterpolateZ(a2, b2, at));
    if (mode == czPoly)
        return (a1.Z == 0 && b1.Z == 0 ? z2 : z1) / kCmpFact;
    return std::trunc(z1 + (z2 - z1) / 2 + 0.5) / kCmpFact;
}

// Whether two results hold the same rings: each ring of one is a ring of
// the other with the same points in the same cyclic order, whatever point
// it starts at. Crossings may stand one grid unit apart (the library rounds
// them in floating point, the overlay exactly to the nearest): such points
// count as equal, their heights checked by the caller; points at the same
// place have the same height.
bool SameRings(const TPolylineList& a, const TPolylineList& b, std::string& why) {
    if (a.Count() != b.Count()) {
        why = "ring counts " + std::to_string(a.Count()) + " and " + std::to_string(b.Count());
        return false;
    }
    std::vector<bool> used(static_cast<size_t>(b.Count()), false);
    for (int i = 0; i < a.Count(); ++i) {
        const auto& p = a[i].Points();
        bool found = false;
        for (int j = 0; j < b.Count() && !found; ++j) {
            const auto& q = b[j].Points();
            if (used[static_cast<size_t>(j)] || q.size() != p.size())
                continue;
            for (size_t shift = 0; shift < q.size() && !found; ++shift) {
                bool all = true;
                for (size_t k = 0; k < p.size() && all; ++k) {
                    const TPointX &u = p[k], &v = q[(k + shift) % q.size()];
                    all = std::fabs(u.dX - v.dX) * kCmpFact <= 1.001 &&
                          std::fabs(u.dY - v.dY) * kCmpFact <= 1.001 &&
                          (u.dX != v.dX || u.dY != v.dY || u.dZ == v.dZ);
                }
                if (all) {
                    found = true;
                    used[static_cast<size_t>(j)] = true;
                }
            }
        }
        if (!found) {
            why = "ring " + std::to_string(i) + " of " + std::to_string(p.size()) + " points";
            return false;
        }
    }
    return true;
}
} // namespace

// The default call (collinear vertices kept) gives the rings of the clipping
// library's run, vertex for vertex up to the start of each ring, on seeded
// inputs under both fill rules: crossing stars of either orientation with
// extra corners on their straight runs and heights (none, czPoly, czDiv;
// through an encoder too), a ring inside another (the difference has a
// hole), horseshoes whose union encloses a hole, several rings a side (a star
// with a hole, two stars apart, a star inside a star of the same turn, which
// the non-zero rule fills and the even-odd rule does not, islands in a hole),
// and the inputs the overlay leaves to the library (touching rings, a shared
// stretch, rings of one side that cross, a figure eight). Input corners keep
// their heights; a crossing's height is the one found by trying every edge in
// order.
TEST(KelClip, DefaultCallMatchesTheClippingLibrary) {
    struct TPair {
        std::string name;
        std::vector<TMakePolyline> subj, clip;
    };
    std::vector<TPair> pairs;
    std::mt19937_64 g(29);
    std::uniform_real_distribution<double> shift(-40, 40);
    for (int round = 0; round < 20; ++round) {
        const int n = 5 + 31 * round;
        pairs.push_back(
            {"stars " + std::to_string(round),
             {CollinearStar(g, n, 5000, 7000, round % 3 == 1)},
             {CollinearStar(g, n + round % 4, 5000 + shift(g), 7000 + shift(g), round % 4 == 2)}});
    }
    // Stars of radius 60 to 100 scaled round their centre.
    auto scaled = [&g](int n, double cx, double cy, double f, bool cw) {
        TMakePolyline p = CollinearStar(g, n, 0, 0, cw);
        TMakePolyline q;
        for (const auto& v : p.Points())
            q.AddPoint(cx + std::round(v.dX * f), cy + std::round(v.dY * f), v.dZ);
        return q;
    };
    pairs.push_back(
        {"inside", {CollinearStar(g, 200, 5000, 7000, false)}, {Square(4980, 6980, 5020, 7020, 8)}});
    pairs.push_back({"horseshoes",
                     {Line({{0, 0, 2},
                            {20, 0, 2},
                            {20, 6, 2},
                            {6, 6, 4},
                            {6, 14, 4},
                            {20, 14, 6},
                            {20, 20, 6},
                            {0, 20, 6}})},
                     {Line({{14, -1, 10},
                            {34, -1, 10},
                            {34, 21, 10},
                            {14, 21, 10},
                            {14, 13, 20},
                            {28, 13, 20},
                            {28, 7, 20},
                            {14, 7, 20}})}});
    for (int round = 0; round < 4; ++round) {
        const int n = 40 + 70 * round;
        const bool cw = round % 2 == 1;
        pairs.push_back({"a star with a hole " + std::to_string(round),
                         {scaled(n, 5000, 7000, 1, cw), scaled(n / 2, 5000, 7000, 0.4, !cw)},
                         {scaled(n, 5030 + round, 7010, 1, false)}});
        pairs.push_back({"two stars apart " + std::to_string(round),
                         {scaled(n, 5000, 7000, 0.5, cw), scaled(n, 5150, 7000, 0.5, false)},
                         {scaled(n, 5075, 7000 + round, 0.9, cw)}});
        pairs.push_back({"a star in a star of the same turn " + std::to_string(round),
                         {scaled(n, 5000, 7000, 1, cw), scaled(n, 5000, 7000, 0.45, cw)},
                         {scaled(n, 5035, 7005, 0.8, !cw)}});
        pairs.push_back({"islands in a hole " + std::to_string(round),
                         {scaled(n, 5000, 7000, 1, false), scaled(n, 5000, 7000, 0.5, true)},
                         {scaled(n, 4990, 7000, 0.15, false), scaled(n, 5040, 7000, 0.15, cw),
                          scaled(n, 5000, 7045, 0.3, false)}});
    }
    pairs.push_back(
        {"shared corner", {Square(0, 0, 10, 10, 3)}, {Line({{10, 10, 1}, {20, 5, 1}, {20, 20, 1}})}});
    pairs.push_back({"shared stretch", {Square(0, 0, 10, 10, 3)}, {Square(5, 0, 15, 7, 9)}});
    pairs.push_back({"corner on a side",
                     {Square(0, 0, 10, 10, 3)},
                     {Line({{5, 5, 2}, {15, 2, 2}, {15, 12, 2}, {10, 8, 2}})}});
    pairs.push_back(
        {"two squares", {Square(0, 0, 4, 4, 1), Square(6, 6, 10, 10, 2)}, {Square(2, 2, 8, 8, 5)}});
    pairs.push_back(
        {"subjects that cross", {Square(0, 0, 6, 6, 1), Square(4, 4, 10, 10, 2)}, {Square(2, 1, 8, 9, 5)}});
    pairs.push_back({"figure eight",
                     {Line({{0, 0, 1}, {10, 10, 1}, {10, 0, 1}, {0, 10, 1}})},
                     {Square(2, -1, 8, 11, 5)}});
    int compared = 0, nonEmpty = 0, collinear = 0, holes = 0, crossings = 0, touching = 0;
    for (const auto& p : pairs)
        for (TClipType type : {ctIntersection, ctUnion, ctDifference})
            for (TCalcZFill z : {czNone, czPoly, czDiv})
                for (int run = 0; run < 4; ++run) {
                    const bool withEncoder = run % 2 != 0;
                    const TFillRule fill = run < 2 ? frNonZero : frEvenOdd;
                    SCOPED_TRACE(testing::Message()
                                 << p.name << " " << type << " " << z << " " << withEncoder << " " << fill);
                    // The run whose own overlay takes touching sides, the
                    // library's run, and the default call.
                    TPolylineList got, want, before;
                    for (int route = 0; route < 3; ++route) {
                        TCKelClip c(false);
                        Load(c, kCmpKeta, type, fill, p.subj, p.clip);
                        c.CalcZFill = z;
                        TCMClipEncod e;
                        e.SetKeta(kCmpKeta);
                        e.SetOrg(0, 0, 0);
                        TCMClipEncod* enc = withEncoder ? &e : nullptr;
                        ASSERT_TRUE(route == 0   ? TClipLibraryRun::ExecuteWithContacts(c, enc, got)
                                    : route == 1 ? TClipLibraryRun::Execute(c, enc, want)
                                                 : c.Execute(enc, before));
                    }
                    std::string why;
                    if (!SameRings(want, got, why)) {
                        // Where the subject and the clip touch, the own overlay
                        // takes what the default call leaves to the library:
                        // the same region, and the default call gives the
                        // library's rings.
                        EXPECT_TRUE(SameRings(want, before, why)) << why;
                        EXPECT_TRUE(SameRegion(want, got, kCmpFact, 2, why, 32)) << why;
                        ++touching;
                    }
                    ++compared;
                    nonEmpty += got.Count() > 0;
                    // The corners of the inputs on straight runs that the result holds,
                    // its holes, and the heights of its crossings.
                    std::set<std::pair<double, double>> extra;
                    std::vector<const TMakePolyline*> rings;
                    for (const auto* side : {&p.subj, &p.clip})
                        for (const auto& r : *side)
                            rings.push_back(&r);
                    for (const TMakePolyline* r : rings)
                        for (size_t k = 0; k < r->Points().size(); ++k) {
                            const auto& v = r->Points();
                            const TPointX &u = v[(k + v.size() - 1) % v.size()], &w = v[(k + 1) % v.size()];
                            if ((w.dX - u.dX) * (v[k].dY - u.dY) == (w.dY - u.dY) * (v[k].dX - u.dX))
                                extra.insert({v[k].dX, v[k].dY});
                        }
                    holes += Rings(got).holes;
                    for (int i = 0; i < got.Count(); ++i) {
                        for (const auto& q : got[i].Points()) {
                            collinear += extra.count({q.dX, q.dY}) > 0;
                            if (z == czNone || p.subj.size() != 1 || p.clip.size() != 1)
                                continue;
                            // Corners keep their own heights; a crossing within two grid
                            // units of a corner may be where rounding made the ring touch
                            // itself, and the split takes heights from the result's edges.
                            bool nearCorner = false;
                            for (const TMakePolyline* r : rings)
                                for (const auto& v : r->Points())
                                    nearCorner |= std::fabs(v.dX - q.dX) * kCmpFact < 2.001 &&
                                                  std::fabs(v.dY - q.dY) * kCmpFact < 2.001;
                            if (nearCorner)
                                continue;
                            const double h = CrossingHeight(p.subj[0], p.clip[0], z, q);
                            if (std::isnan(h))
                                continue;
                            EXPECT_NEAR(q.dZ, h, 1e-9) << q.dX << "," << q.dY;
                            ++crossings;
                        }
                    }
                }
    EXPECT_EQ(compared, static_cast<int>(pairs.size()) * 36);
    EXPECT_GT(nonEmpty, compared * 3 / 4);
    EXPECT_GT(collinear, 1000); // corners on straight runs stay in the result
    EXPECT_GT(holes, 4);
    EXPECT_GT(crossings, 1000);
    EXPECT_GT(touching, 0);
}

namespace {
// The height of a result vertex at grid place p as the facade defines it,
// by trying every input corner and edge in order: an input corner's own
// (the last one at that place, the subject's after the clip's); else along
// the first subject edge within one unit of p, with the first clip edge (or
// a second subject edge) beside it: for czPoly the second where both ends
// of the first have height 0, for czDiv the mean of the two.
// bySecond, when given, tells whether a second subject edge stood in for a
// missing clip edge.
int64_t ReferenceHeight(const TPaths64& subj, const TPaths64& clip, TCalcZFill mode, int64_t x, int64_t y,
                        bool* bySecond = nullptr) {
    if (bySecond)
        *bySecond = false;
    bool corner = false;
    int64_t z = 0;
    for (const TPaths64* side : {&clip, &subj})
        for (const auto& path : *side)
            for (const auto& v : path)
                if (v.X == x && v.Y == y) {
                    corner = true;
                    z = v.Z;
                }
    if (corner)
        return z;
    const TPoint64 p{x, y, 0};
    // The first edge through p other than the one given.
    auto first = [&](const TPaths64& side, const TPoint64* a0, const TPoint64* b0, TPoint64& a, TPoint64& b) {
        for (const auto& path : side)
            for (size_t k = 0; k < path.size(); ++k) {
                a = path[k];
                b = path[(k + 1) % path.size()];
                if (a0 && a == *a0 && b == *b0)
                    continue;
                if (WithinOneUnitOfEdge(a, b, double(x), double(y)))
                    return true;
            }
        return false;
    };
    TPoint64 a1, b1, a2, b2;
    bool has1 = first(subj, nullptr, nullptr, a1, b1), has2 = first(clip, nullptr, nullptr, a2, b2);
    if (has1 && !has2) {
        has2 = first(subj, &a1, &b1, a2, b2);
        if (bySecond)
            *bySecond = has2;
    }
    if (!has1 && has2) {
        a1 = a2;
        b1 = b2;
        has1 = true;
        has2 = first(clip, &a1, &b1, a2, b2);
    }
    if (!has1)
        return 0;
    const int64_t z1 = TCKelClip::InterpolateZ(a1, b1, p);
    if (mode == czPoly)
        return a1.Z == 0 && b1.Z == 0 && has2 ? TCKelClip::InterpolateZ(a2, b2, p) : z1;
    if (!has2)
        return z1;
    const int64_t z2 = TCKelClip::InterpolateZ(a2, b2, p);
    return static_cast<int64_t>(std::trunc(double(z1) + double(z2 - z1) / 2 + 0.5));
}

// A star of whole-metre corners on a whole-metre grid (Keta 0), so that a
// rounded crossing lies within a unit of several edges: heights whole,
// some of them 0.
TMakePolyline CoarseStar(std::mt19937_64& g, int n, double cx, double cy, double r0, double r1) {
    std::uniform_real_distribution<double> r(r0, r1);
    std::uniform_int_distribution<int> z(-3, 12);
    TMakePolyline p;
    for (int k = 0; k < n; ++k) {
        const double t = 2 * M_PI * k / n, q = r(g);
        p.AddPoint(std::round(cx + q * std::cos(t)), std::round(cy + q * std::sin(t)),
                   std::max(0, z(g)) * 10.0);
    }
    return p;
}

// The facade's clip of subj by clip on a whole-metre grid (Keta 0), rings
// not split at their own crossings, so that each vertex is the clipping's.
void ClipOnWholeMetres(const std::vector<TMakePolyline>& subj, const std::vector<TMakePolyline>& clip,
                       TClipType type, TCalcZFill mode, TPolylineList& out) {
    TCKelClip c(false);
    c.Keta = 0;
    c.ClipType = type;
    c.CalcZFill = mode;
    c.SetIsCrossSplit(false);
    for (const auto& s : subj)
        c.AddPoly(s);
    for (const auto& s : clip)
        c.AddClip(s);
    EXPECT_TRUE(c.Execute(out));
}

// The rings of side on that grid, with origin (ox, oy) and their heights
// or none.
TPaths64 OnWholeMetres(const std::vector<TMakePolyline>& side, bool heights, double ox, double oy) {
    TPaths64 r;
    for (const auto& s : side) {
        r.emplace_back();
        for (const auto& v : s.Points())
            r.back().push_back(
                {std::llround(v.dX - ox), std::llround(v.dY - oy), heights ? std::llround(v.dZ) : 0});
    }
    return r;
}
} // namespace

// Heights of every result vertex equal the ones found by trying every
// input corner and edge in order, on coarse seeded stars whose crossings
// lie within a unit of many edges (so that the first edge in order, the
// second subject edge and the clip's fallbacks decide), several rings a
// side, for every operation and both height modes; rings are not split,
// so that each vertex is the clipping's own.
TEST(KelClip, HeightsOfEveryVertexFollowTheFirstEdgesInOrder) {
    std::mt19937_64 g(41);
    int checked = 0, crossings = 0;
    for (int round = 0; round < 60; ++round) {
        std::vector<TMakePolyline> subj{CoarseStar(g, 8 + round % 23, 100, 200, 4, 12)},
            clip{CoarseStar(g, 7 + round % 19, 102, 201, 3, 11)};
        if (round % 3 == 0)
            subj.push_back(CoarseStar(g, 9, 118, 200, 2, 5));
        if (round % 4 == 1)
            clip.push_back(CoarseStar(g, 11, 100, 186, 3, 6));
        for (TClipType type : {ctIntersection, ctUnion, ctDifference})
            for (TCalcZFill mode : {czPoly, czDiv}) {
                SCOPED_TRACE(testing::Message() << "round " << round << " " << type << " " << mode);
                TPolylineList out;
                ClipOnWholeMetres(subj, clip, type, mode, out);
                // The inputs on the facade's grid: origin at the first corner,
                // clip heights only for czDiv.
                const double ox = subj[0].First().dX, oy = subj[0].First().dY;
                const TPaths64 gs = OnWholeMetres(subj, true, ox, oy),
                               gc = OnWholeMetres(clip, mode == czDiv, ox, oy);
                for (int i = 0; i < out.Count(); ++i)
                    for (const auto& q : out[i].Points()) {
                        const int64_t x = std::llround(q.dX - ox), y = std::llround(q.dY - oy);
                        ASSERT_EQ(q.dX - ox, double(x));
                        ASSERT_EQ(q.dY - oy, double(y));
                        EXPECT_EQ(q.dZ, double(ReferenceHeight(gs, gc, mode, x, y))) << q.dX << "," << q.dY;
                        ++checked;
                        bool corner = false;
                        for (const auto* side : {&gs, &gc})
                            for (const auto& path : *side)
                                for (const auto& v : path)
                                    corner |= v.X == x && v.Y == y;
                        crossings += !corner;
                    }
            }
    }
    EXPECT_GT(checked, 5000);
    EXPECT_GT(crossings, 1000);
}

// Self-crossing subjects (star polygons {n/k}) inside a larger clip ring:
// the result's corners where two subject edges cross lie on no clip edge,
// so that the second subject edge gives their other height. Each such
// vertex, and every other, has the height of the every-edge reference.
TEST(KelClip, CrossingsOfASelfCrossingSubjectTakeTheSecondSubjectEdge) {
    std::mt19937_64 g(43);
    std::uniform_int_distribution<int> z(-3, 12);
    int checked = 0, bySecondEdge = 0;
    for (int round = 0; round < 24; ++round) {
        const int n = 5 + round % 4 * 2, k = 2 + round % 2; // 5/2, 7/3, 9/2, 11/3, ...
        TMakePolyline star;
        for (int i = 0; i < n; ++i) {
            const double t = 2 * M_PI * (i * k % n) / n, r = 40 + round % 5;
            star.AddPoint(std::round(300 + r * std::cos(t)), std::round(200 + r * std::sin(t)),
                          std::max(0, z(g)) * 10.0);
        }
        // The clip holds the whole star, or cuts through part of it.
        std::vector<TMakePolyline> clip{round % 3 == 2 ? CoarseStar(g, 9, 320, 205, 25, 35)
                                                       : CoarseStar(g, 9, 300, 200, 60, 70)};
        for (TClipType type : {ctIntersection, ctUnion, ctDifference})
            for (TCalcZFill mode : {czPoly, czDiv}) {
                SCOPED_TRACE(testing::Message() << "round " << round << " " << type << " " << mode);
                TPolylineList out;
                ClipOnWholeMetres({star}, clip, type, mode, out);
                const double ox = star.First().dX, oy = star.First().dY;
                const TPaths64 gs = OnWholeMetres({star}, true, ox, oy),
                               gc = OnWholeMetres(clip, mode == czDiv, ox, oy);
                for (int i = 0; i < out.Count(); ++i)
                    for (const auto& q : out[i].Points()) {
                        const int64_t x = std::llround(q.dX - ox), y = std::llround(q.dY - oy);
                        bool second = false;
                        EXPECT_EQ(q.dZ, double(ReferenceHeight(gs, gc, mode, x, y, &second)))
                            << q.dX << "," << q.dY;
                        ++checked;
                        bySecondEdge += second;
                    }
            }
    }
    EXPECT_GT(checked, 1000);
    EXPECT_GT(bySecondEdge, 100);
}

// The facade's working paths and the library's clipper are kept a thread
// from run to run: a run after any other (one of many points, whose paths
// are let go after it; one refused for a coordinate that is not a number,
// which leaves its paths half filled; open subjects; heights; an encoder)
// gives, bit for bit, what the same run gives on a thread of its own.
TEST(KelClip, RunsAfterOtherRunsEqualRunsOnAFreshThread) {
    std::mt19937_64 g(5);
    struct TRun {
        std::vector<TMakePolyline> Subj, Clip;
        TClipType Type = ctIntersection;
        TFillRule Fill = frNonZero;
        TCalcZFill Z = czNone;
        bool Open = false, Encoder = false;
    };
    std::vector<TRun> runs;
    auto stars = [&](int count, int n, double x, double y) {
        std::vector<TMakePolyline> v;
        for (int i = 0; i < count; ++i)
            v.push_back(RandomStar(g, n, x + 7 * i, y + 3 * (i % 2)));
        return v;
    };
    for (TClipType t : {ctIntersection, ctUnion, ctDifference, ctXor})
        runs.push_back({stars(2, 12, 1000, 2000), stars(3, 9, 1004, 2001), t});
    // Many points: more than the paths kept after a run (two circles that
    // cross twice).
    auto circle = [](int n, double cx, double cy, double r) {
        TMakePolyline p;
        for (int k = 0; k < n; ++k)
            p.AddPoint(cx + r * std::cos(2 * M_PI * k / n), cy + r * std::sin(2 * M_PI * k / n), 0);
        return p;
    };
    runs.push_back({{circle(40000, 1000, 2000, 50)}, {circle(30000, 1030, 2000, 40)}, ctDifference});
    runs.push_back({stars(3, 200, 1000, 2000), stars(2, 150, 1002, 2000), ctUnion, frEvenOdd});
    TMakePolyline nan = Square(1000, 2000, 1010, 2010);
    nan.Points()[2].dY = std::nan("");
    runs.push_back({stars(3, 20, 1000, 2000), {nan}, ctIntersection});
    runs.push_back({{Square(1000, 2000, 1010, 2010, 3), Square(1005, 2005, 1020, 2020, 5)},
                    stars(2, 16, 1006, 2006),
                    ctDifference,
                    frNonZero,
                    czPoly});
    runs.push_back({{Line({{995, 2005}, {1015, 2005}, {1015, 2012}})},
                    {Square(1000, 2000, 1010, 2010)},
                    ctIntersection,
                    frNonZero,
                    czNone,
                    true});
    runs.push_back(
        {stars(2, 30, 1000, 2000), stars(2, 25, 1001, 2003), ctIntersection, frNonZero, czDiv, false, true});
    runs.push_back({{nan}, stars(2, 8, 1000, 2000), ctUnion, frNonZero, czNone, false, true});
    // Each run once more, after every other kind.
    const std::size_t kinds = runs.size();
    for (std::size_t i = 0; i < kinds; ++i)
        runs.push_back(runs[(i * 5) % kinds]);

    struct TResult {
        bool Ok = false;
        std::vector<std::vector<TPointX>> Rings;
    };
    auto run = [](const TRun& r) {
        TCKelClip c = r.Open ? TCKelClip::CreatePoly(true) : TCKelClip(true);
        c.ClipType = r.Type;
        c.FillType = r.Fill;
        c.CalcZFill = r.Z;
        for (const TMakePolyline& p : r.Subj)
            c.AddPoly(p);
        for (const TMakePolyline& p : r.Clip)
            c.AddClip(p);
        TCMClipEncod e;
        e.SetKeta(6);
        TPolylineList out;
        TResult res;
        res.Ok = c.Execute(r.Encoder ? &e : nullptr, out);
        for (int i = 0; i < out.Count(); ++i)
            res.Rings.push_back(out[i].Points());
        return res;
    };
    auto same = [](const TResult& a, const TResult& b) {
        if (a.Ok != b.Ok || a.Rings.size() != b.Rings.size())
            return false;
        for (std::size_t i = 0; i < a.Rings.size(); ++i)
            if (a.Rings[i].size() != b.Rings[i].size() ||
                (!a.Rings[i].empty() &&
                 std::memcmp(a.Rings[i].data(), b.Rings[i].data(), a.Rings[i].size() * sizeof(TPointX)) != 0))
                return false;
        return true;
    };
    int ok = 0, refused = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const TResult here = run(runs[i]);
        TResult fresh;
        std::thread([&] { fresh = run(runs[i]); }).join();
        EXPECT_TRUE(same(here, fresh)) << i;
        ++(here.Ok ? ok : refused);
    }
    // Both kinds of run came up, and the runs that clip give rings.
    EXPECT_GT(refused, 0);
    EXPECT_GT(ok, refused);
    EXPECT_FALSE(run(runs[0]).Rings.empty());

    // The crossing test keeps its ring too: the same answers whatever ring
    // it saw before (one of many points among them).
    const TMakePolyline eight = Line({{0, 0}, {10, 10}, {10, 0}, {0, 10}}), square = Square(0, 0, 1, 1),
                        round = circle(70000, 0, 0, 50);
    for (const TMakePolyline* p : {&round, &eight, &square, &eight, &round, &square, &eight})
        EXPECT_EQ(IsSelfCrossingPolygon(*p), p == &eight);
}

// The working blocks of many megabytes are advised to take huge pages: each
// helper leaves a vector holding what the plain vector call would (elements
// kept, new ones value-initialised or the value given, room for the
// elements asked), below one huge page, at two and at several, and the
// whole block can be written. The default call on two wavy rings of
// 300,000 corners, whose blocks run to several huge pages, gives the
// library's result: as many outer rings and holes, the same area.
TEST(KelClip, LargeWorkingBlocksKeepWhatTheyHold) {
    using clipping::kHugePage;
    const size_t sizes[] = {0, 5, kHugePage / 64, kHugePage / 4, kHugePage / 4 + 3, 11 * kHugePage / 16};
    for (size_t n : sizes) {
        SCOPED_TRACE(n);
        std::vector<uint64_t> base(n / 2);
        for (size_t k = 0; k < base.size(); ++k)
            base[k] = k * 0x9E3779B97F4A7C15ull;
        std::vector<uint64_t> reserved = base, resized = base, assigned = base, grown = base;
        clipping::ReserveLarge(reserved, n);
        EXPECT_EQ(reserved, base);
        EXPECT_GE(reserved.capacity(), n);
        clipping::ResizeLarge(resized, n);
        std::vector<uint64_t> want = base;
        want.resize(n);
        EXPECT_EQ(resized, want);
        clipping::AssignLarge(assigned, n, uint64_t(7));
        EXPECT_EQ(assigned, std::vector<uint64_t>(n, 7));
        clipping::GrowLarge(grown);
        EXPECT_EQ(grown, base);
        EXPECT_GT(grown.capacity(), base.size());
        for (size_t k = 0; k < n; ++k)
            resized[k] = ~k;
        for (size_t k = 0; k < n; ++k)
            ASSERT_EQ(resized[k], ~k);
    }

    auto wavy = [](int n, double cx, double cy, double phase) {
        TMakePolyline p;
        for (int k = 0; k < n; ++k) {
            const double t = 2 * M_PI * k / n, r = 100 + 6 * std::sin(9 * t + phase) + 2 * std::sin(31 * t);
            p.AddPoint(cx + r * std::cos(t), cy + r * std::sin(t), 0);
        }
        return p;
    };
    const std::vector<TMakePolyline> a{wavy(300000, 1000, 2000, 0)}, b{wavy(300000, 1004, 1997, 1)};
    for (TClipType type : {ctIntersection, ctUnion, ctDifference}) {
        SCOPED_TRACE(type);
        TPolylineList got, lib;
        for (bool library : {false, true}) {
            TCKelClip c(false);
            Load(c, 6, type, frNonZero, a, b);
            ASSERT_TRUE(library ? TClipLibraryRun::Execute(c, nullptr, lib) : c.Execute(got));
        }
        const TRings g = Rings(got), l = Rings(lib);
        EXPECT_GT(got.Count(), 0);
        EXPECT_EQ(g.outer, l.outer);
        EXPECT_EQ(g.holes, l.holes);
        EXPECT_NEAR(g.area, l.area, 1e-9 * std::fabs(l.area));
        size_t points = 0;
        for (int i = 0; i < got.Count(); ++i)
            points += got[i].Points().size();
        EXPECT_GT(points * sizeof(TPointX), 2 * kHugePage);
    }
}

namespace {
// Rings of whole units drawn along each other: the same wavy outline round
// (cx, cy) of radius about r, each vertex's radius and angle moved at random
// by up to jitter units, so that the two cross about everywhere along
// slivers a unit or two wide, where rounding the crossings to the grid makes
// rings touch or cross themselves.
ClipperLib::Path AlongRing(std::mt19937_64& g, int n, int64_t cx, int64_t cy, double r, double jitter) {
    std::uniform_real_distribution<double> u(-1, 1);
    ClipperLib::Path p;
    for (int k = 0; k < n; ++k) {
        const double t = 2 * M_PI * (k + 0.45 * u(g)) / n;
        const double q = r + 0.02 * r * std::sin(7 * t) + jitter * u(g);
        p.emplace_back(cx + std::llround(q * std::cos(t)), cy + std::llround(q * std::sin(t)));
    }
    return p;
}

// The two rings along each other of a round of the snapping tests: 150 to
// 400 corners, twenty units a side, the clip 26 and 12 units off the
// subject (drawn in that order from g).
struct TAlongRings {
    ClipperLib::Path a, b;
};
TAlongRings AlongRingsOfRound(std::mt19937_64& g, int round) {
    const int n = 150 + 50 * (round % 6);
    const double r = 20.0 * n / (2 * M_PI);
    TAlongRings rings;
    rings.a = AlongRing(g, n, 500000, 700000, r, 60);
    rings.b = AlongRing(g, n, 500026, 700012, r, 60);
    return rings;
}

// got holds want's lines, point for point in plan.
void ExpectSamePlanPoints(const TPolylineList& want, const TPolylineList& got) {
    ASSERT_EQ(got.Count(), want.Count());
    for (int i = 0; i < got.Count(); ++i) {
        ASSERT_EQ(got[i].Points().size(), want[i].Points().size()) << i;
        for (size_t k = 0; k < want[i].Points().size(); ++k) {
            EXPECT_EQ(got[i].Points()[k].dX, want[i].Points()[k].dX);
            EXPECT_EQ(got[i].Points()[k].dY, want[i].Points()[k].dY);
        }
    }
}

// Twice the signed area of the rings.
int64_t Area2(const ClipperLib::Paths& rings) {
    int64_t a = 0;
    for (const auto& q : rings)
        for (size_t k = 0, n = q.size(); k < n; ++k)
            a += q[k].X * q[(k + 1) % n].Y - q[(k + 1) % n].X * q[k].Y;
    return a;
}

// The length of a ring's sides.
double Perimeter(const ClipperLib::Path& q) {
    double s = 0;
    for (size_t k = 0, n = q.size(); k < n; ++k)
        s += std::hypot(double(q[(k + 1) % n].X - q[k].X), double(q[(k + 1) % n].Y - q[k].Y));
    return s;
}

std::vector<std::pair<int64_t, int64_t>> PointsOf(const ClipperLib::Path& r) {
    std::vector<std::pair<int64_t, int64_t>> q;
    for (const auto& v : r)
        q.emplace_back(v.X, v.Y);
    return q;
}

// A ring on whole units as a polyline, every corner at height z.
TMakePolyline InUnits(const ClipperLib::Path& r, double z) {
    TMakePolyline p;
    for (const auto& v : r)
        p.AddPoint(double(v.X), double(v.Y), z);
    return p;
}

bool IsSimple(const ClipperLib::Path& r) {
    TPath64 q;
    for (const auto& v : r)
        q.push_back({v.X, v.Y, 0});
    return IsSimpleRing(q);
}
} // namespace

// Where rounding the crossings to the grid makes a result ring of the own
// overlay touch or cross itself (rings of whole units drawn along each other,
// every operation, with and without touching sides), the ring is snap
// rounded: every result ring is then simple, the rings that were simple are
// kept as they were (without contacts, where a walk makes one ring), the snapped rings have no point that the
// rounded ring had not and the region moves by less than half a unit along the rounded rings' sides; the
// facade's default call and its call with heights leave rings this small to the decoding's split, as
// before.
TEST(KelClip, RingsRoundedIntoThemselvesAreSnapRounded) {
    std::mt19937_64 g(41);
    int snapped = 0, kept = 0, splitBefore = 0;
    for (int round = 0; round < 100; ++round) {
        const auto [a, b] = AlongRingsOfRound(g, round);
        for (TClipType type : {ctIntersection, ctUnion, ctDifference})
            for (bool contacts : {false, true}) {
                SCOPED_TRACE(testing::Message() << round << " " << type << " " << contacts);
                ClipperLib::Paths plain, snap;
                bool simple = false;
                const auto r0 = clipping::RunOwnOverlay({a}, {b}, type, frNonZero, plain,
                                                        clipping::TSideSweep::TWay::Suited, contacts);
                // Every ring snapped, whatever its size.
                const auto r1 =
                    clipping::RunOwnOverlay({a}, {b}, type, frNonZero, snap,
                                            clipping::TSideSweep::TWay::Suited, contacts, &simple, false, 0);
                ASSERT_EQ(r0, r1);
                if (r0 != clipping::TOwnOverlay::Done)
                    continue; // touching sides left to the library
                EXPECT_TRUE(simple);
                for (const auto& q : snap)
                    EXPECT_TRUE(IsSimple(q)) << q.size();
                // Simple rings stay; the others' perimeter bounds how far the
                // region may move.
                std::multiset<std::vector<std::pair<int64_t, int64_t>>> after;
                for (const auto& q : snap)
                    after.insert(PointsOf(q));
                std::set<std::pair<int64_t, int64_t>> points;
                double moved = 0;
                int bad = 0;
                for (const auto& q : plain) {
                    for (const auto& v : q)
                        points.insert({v.X, v.Y});
                    if (IsSimple(q)) {
                        const auto it = after.find(PointsOf(q));
                        // With contacts a walk may make several loops, which are
                        // snapped together.
                        EXPECT_TRUE(contacts || it != after.end()) << q.size();
                        if (it != after.end())
                            after.erase(it);
                        ++kept;
                    } else {
                        moved += Perimeter(q);
                        ++bad;
                    }
                }
                for (const auto& q : after)
                    for (const auto& v : q)
                        EXPECT_TRUE(points.count(v)) << v.first << "," << v.second;
                EXPECT_LE(double(std::abs(Area2(snap) - Area2(plain))), 2 * (0.75 * moved + 4 * bad));
                snapped += bad;
                // Before, the decoding split such a ring through the polygon
                // library (its even-odd union, where it crossed itself); the
                // snapped rings differ from those only within two units of
                // the other's points, and hold the same region to within the
                // slivers rounding made.
                if (bad && !contacts) {
                    TPolylineList before;
                    clipping::Decode(plain, clipping::TGrid{0, 0, 0, 1.0}, true, before);
                    std::set<std::pair<int64_t, int64_t>> was, now;
                    ClipperLib::Paths split;
                    for (int i = 0; i < before.Count(); ++i) {
                        split.emplace_back();
                        for (const auto& v : before[i].Points()) {
                            split.back().emplace_back(std::llround(v.dX), std::llround(v.dY));
                            was.insert({std::llround(v.dX), std::llround(v.dY)});
                        }
                    }
                    for (const auto& q : snap)
                        for (const auto& v : q)
                            now.insert({v.X, v.Y});
                    // A ring rounded to touch itself at a point, which the
                    // decoding kept whole, now comes out as its loops.
                    EXPECT_GE(snap.size(), split.size());
                    EXPECT_LE(snap.size(), split.size() + static_cast<size_t>(bad));
                    auto near = [](const std::pair<int64_t, int64_t>& p,
                                   const std::set<std::pair<int64_t, int64_t>>& in) {
                        for (auto it = in.lower_bound({p.first - 2, INT64_MIN});
                             it != in.end() && it->first <= p.first + 2; ++it)
                            if (std::abs(it->second - p.second) <= 2)
                                return true;
                        return false;
                    };
                    for (const auto& p : was)
                        if (!now.count(p))
                            EXPECT_TRUE(near(p, now)) << p.first << "," << p.second;
                    for (const auto& p : now)
                        if (!was.count(p))
                            EXPECT_TRUE(near(p, was)) << p.first << "," << p.second;
                    EXPECT_LE(double(std::abs(Area2(snap) - Area2(split))), 2 * (0.75 * moved + 4 * bad));
                    splitBefore += bad;
                }
                if (contacts)
                    continue;
                // The default call, without and with heights: rings this small
                // are split by the decoding as before.
                TPolylineList before;
                clipping::Decode(plain, clipping::TGrid{0, 0, 0, 1.0}, true, before);
                for (TCalcZFill z : {czNone, czPoly}) {
                    const std::vector<TMakePolyline> side[2] = {{InUnits(a, 1)}, {InUnits(b, 1)}};
                    TCKelClip c(false);
                    Load(c, 0, type, frNonZero, side[0], side[1]);
                    c.CalcZFill = z;
                    TPolylineList out;
                    ASSERT_TRUE(c.Execute(out));
                    ASSERT_NO_FATAL_FAILURE(ExpectSamePlanPoints(before, out));
                }
            }
    }
    EXPECT_GT(snapped, 10);    // rings that rounding made touch or cross themselves
    EXPECT_GT(splitBefore, 4); // of those, ones the default call took before
    EXPECT_GT(kept, 100);
}

namespace {
// The rings of a result on whole units, each from its least point, sorted.
std::vector<std::vector<std::pair<int64_t, int64_t>>> RingSet(const TPolylineList& l) {
    std::vector<std::vector<std::pair<int64_t, int64_t>>> out;
    for (int i = 0; i < l.Count(); ++i) {
        std::vector<std::pair<int64_t, int64_t>> q;
        for (const auto& v : l[i].Points())
            q.emplace_back(std::llround(v.dX), std::llround(v.dY));
        std::rotate(q.begin(), std::min_element(q.begin(), q.end()), q.end());
        out.push_back(std::move(q));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A star-shaped ring of 3 to 9 corners picked at random on a lattice of
// 13 x 13 points step apart, from x0.
TMakePolyline LatticeRing(std::mt19937_64& g, double x0, double step) {
    std::uniform_int_distribution<int> at(0, 12), count(3, 9);
    std::vector<std::pair<double, std::pair<int, int>>> v;
    for (int k = 0, n = count(g); k < n; ++k) {
        const int x = at(g), y = at(g);
        v.push_back({std::atan2(y - 6.1, x - 6.1), {x, y}});
    }
    std::sort(v.begin(), v.end());
    TMakePolyline p;
    for (const auto& e : v) {
        const double x = x0 + e.second.first * step, y = e.second.second * step;
        if (p.Count() == 0 || p.Last().dX != x || p.Last().dY != y)
            p.AddPoint(x, y, 0);
    }
    return p;
}

// Whether a picked ring is one to test: three corners or more, simple on
// the grid.
bool SimpleOnTheGrid(const TMakePolyline& r) {
    return r.Count() >= 3 && IsSimpleRing(OnWholeMetres({r}, false, 0, 0)[0]);
}
} // namespace

// Subjects and clips that touch at points only (a corner on a side from
// inside or outside, level or slanting, corners on corners, a pointed U's
// tips on a bar's side, a corner whose difference leaves a fold at it,
// and seeded rings of lattice corners a million grid units apart, which
// touch often) take the own overlay; the default call then gives the
// clipping library's rings exactly, point for point: a point of contact that
// a ring runs straight through along one side is left out, as the library
// does. Where both inputs turn at a point two result rings meet at, the call
// still takes the library.
TEST(KelClip, RingsTouchingAtPointsGiveTheLibrarysRings) {
    // Corners a thousand units apart, so that rounding the crossings to the
    // grid moves nothing the comparison sees.
    auto W = [](std::initializer_list<std::pair<double, double>> pts) {
        TMakePolyline p;
        for (auto [x, y] : pts)
            p.AddPoint(1000000 + 1000 * x, 2000000 + 1000 * y, 0);
        return p;
    };
    auto sq = [&W](double x0, double y0, double x1, double y1) {
        return W({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    };
    const TMakePolyline
        a = sq(0, 0, 10, 10),
        d = W({{0, 5}, {5, 0}, {10, 5}, {5, 10}}),
        u = W({{0, 0}, {10, 0}, {10, 8}, {8, 10}, {6, 8}, {6, 3}, {4, 3}, {4, 8}, {2, 10}, {0, 8}});
    struct TCase {
        const char* name;
        std::vector<TMakePolyline> subj, clip;
        bool own[3]; // taken by the own overlay, by operation
    } cases[] = {
        {"a corner on a side from outside", {a}, {W({{10, 5}, {20, 0}, {20, 10}})}, {true, true, true}},
        {"a corner on a side from inside",
         {a},
         {W({{6, 4}, {14, 2}, {14, 12}, {10, 8}})},
         {true, true, true}},
        {"a subject corner on a clip side", {W({{10, 5}, {20, 0}, {20, 10}})}, {a}, {true, false, true}},
        {"corners on corners, across", {a}, {W({{0, 0}, {20, 10}, {10, 10}, {-5, 15}})}, {true, true, true}},
        {"a pointed U's tips on a bar's side", {u}, {sq(0, 10, 10, 12)}, {true, true, true}},
        {"a triangle's corner on a side from inside",
         {a},
         {W({{5, 10}, {8, 5}, {2, 5}})},
         {true, true, false}},
        {"two corners on sides", {a}, {W({{5, 10}, {-3, 5}, {5, 0}, {13, 5}})}, {true, true, false}},
        {"a corner on a slanting side from outside",
         {d},
         {W({{7, 8}, {12, 9}, {9, 12}})},
         {true, true, true}},
        {"a corner on a slanting side from inside", {d}, {W({{7, 8}, {3, 7}, {4, 3}})}, {true, true, false}},
        {"a corner whose difference leaves a fold at it",
         {W({{11, 0}, {11, 1}, {9, 6}, {8, 7}, {9, 12}, {5, 7}})},
         {W({{4, 3}, {7, 12}, {6, 11}})},
         {true, true, true}},
        {"corners on slanting sides",
         {d},
         {W({{7, 8}, {1, 3}, {8, 1}, {13, 4}, {8, 3}})},
         {true, true, true}},
    };
    for (const auto& k : cases)
        for (int op = 0; op < 3; ++op) {
            const TClipType type = op == 0 ? ctIntersection : op == 1 ? ctUnion : ctDifference;
            SCOPED_TRACE(testing::Message() << k.name << " " << type);
            ClipperLib::Paths sol;
            const bool own = clipping::RunOwnOverlay(WholePaths(k.subj), WholePaths(k.clip), type, frNonZero,
                                                     sol, clipping::TSideSweep::TWay::Suited, false, nullptr,
                                                     true) == clipping::TOwnOverlay::Done;
            EXPECT_EQ(own, k.own[op]);
            TPolylineList got, lib;
            for (bool library : {false, true}) {
                TCKelClip c(false);
                Load(c, 0, type, frNonZero, k.subj, k.clip);
                ASSERT_TRUE(library ? TClipLibraryRun::Execute(c, nullptr, lib) : c.Execute(got));
            }
            EXPECT_EQ(RingSet(got), RingSet(lib));
        }
    std::mt19937_64 g(43);
    int taken = 0, left = 0;
    for (int round = 0; round < 3000; ++round) {
        const TMakePolyline p = LatticeRing(g, 0, 1e6), q = LatticeRing(g, 3e6, 1e6);
        const std::vector<TMakePolyline> subj{p}, clip{q}; // the facade keeps pointers to them
        if (!SimpleOnTheGrid(p) || !SimpleOnTheGrid(q))
            continue;
        for (TClipType type : {ctIntersection, ctUnion, ctDifference}) {
            SCOPED_TRACE(testing::Message() << round << " " << type);
            ClipperLib::Paths sol;
            const auto paths = [](const TMakePolyline& r) { return WholePaths({r}); };
            const bool touch = clipping::RunOwnOverlay(paths(p), paths(q), type, frNonZero, sol,
                                                       clipping::TSideSweep::TWay::Suited,
                                                       false) != clipping::TOwnOverlay::Done;
            const bool own = clipping::RunOwnOverlay(paths(p), paths(q), type, frNonZero, sol,
                                                     clipping::TSideSweep::TWay::Suited, false, nullptr,
                                                     true) == clipping::TOwnOverlay::Done;
            if (!touch)
                continue;
            (own ? taken : left)++;
            TPolylineList got, lib;
            for (bool library : {false, true}) {
                TCKelClip c(false);
                Load(c, 0, type, frNonZero, subj, clip);
                ASSERT_TRUE(library ? TClipLibraryRun::Execute(c, nullptr, lib) : c.Execute(got));
            }
            EXPECT_EQ(RingSet(got), RingSet(lib));
        }
    }
    EXPECT_GT(taken, 300);
    EXPECT_GT(left, 100);
}

// The default call's own overlay rings that rounding made touch or cross
// themselves, where they have as many points as the facade snaps (here every
// size, on the rings of whole units drawn along each other): the decoding
// stops at them, the overlay runs again with them snap rounded, and the call
// gives those rings, every one simple, without the decoding's split.
TEST(KelClip, LargeRingsRoundedIntoThemselvesAreSnapRoundedByTheDefaultCall) {
    std::mt19937_64 g(41);
    int snapped = 0;
    for (int round = 0; round < 100; ++round) {
        const auto [a, b] = AlongRingsOfRound(g, round);
        const std::vector<TMakePolyline> side[2] = {{InUnits(a, 0)}, {InUnits(b, 0)}};
        for (TClipType type : {ctIntersection, ctUnion, ctDifference}) {
            SCOPED_TRACE(testing::Message() << round << " " << type);
            ClipperLib::Paths plain, snap;
            bool simple = false;
            if (clipping::RunOwnOverlay({a}, {b}, type, frNonZero, plain, clipping::TSideSweep::TWay::Suited,
                                        false, nullptr, true) != clipping::TOwnOverlay::Done ||
                std::all_of(plain.begin(), plain.end(),
                            [](const ClipperLib::Path& q) { return IsSimple(q); }))
                continue;
            ASSERT_EQ(clipping::RunOwnOverlay({a}, {b}, type, frNonZero, snap,
                                              clipping::TSideSweep::TWay::Suited, false, &simple, true, 0),
                      clipping::TOwnOverlay::Done);
            ASSERT_TRUE(simple);
            TCKelClip c(false);
            Load(c, 0, type, frNonZero, side[0], side[1]);
            TPolylineList out;
            ASSERT_TRUE(TClipLibraryRun::ExecuteSnappingFrom(c, 0, nullptr, out));
            ASSERT_EQ(out.Count(), static_cast<int>(snap.size()));
            for (int i = 0; i < out.Count(); ++i) {
                const auto& q = snap[static_cast<size_t>(i)];
                EXPECT_TRUE(IsSimple(q)) << i;
                ASSERT_EQ(out[i].Points().size(), q.size()) << i;
                for (size_t k = 0; k < q.size(); ++k) {
                    EXPECT_EQ(out[i].Points()[k].dX, double(q[k].X));
                    EXPECT_EQ(out[i].Points()[k].dY, double(q[k].Y));
                }
            }
            ++snapped;
        }
    }
    EXPECT_GT(snapped, 4);
}

// The default call tests the own overlay's large rings in the overlay's run
// and snaps those that rounding made touch or cross themselves from that run:
// for every threshold between the result rings' sizes (so that large rings
// are simple and small ones not, and the other way round), its rings are
// point for point those of the overlay run on its own, run again with the
// large rings snapped where one of them is not simple, and decoded, split
// where not simple but where snapping made every ring simple.
TEST(KelClip, DefaultCallSnapsLargeRingsAsTheOverlayRunAgainWould) {
    std::mt19937_64 g(47);
    int snappedRuns = 0, smallSplit = 0;
    for (int round = 0; round < 60; ++round) {
        const auto [a, b] = AlongRingsOfRound(g, round);
        const std::vector<TMakePolyline> side[2] = {{InUnits(a, 0)}, {InUnits(b, 0)}};
        // The facade's grid: whole units from the subject's first point.
        auto shifted = [&a](const ClipperLib::Path& p) {
            ClipperLib::Path q;
            for (const auto& v : p)
                q.emplace_back(v.X - a[0].X, v.Y - a[0].Y);
            return ClipperLib::Paths{q};
        };
        const clipping::TGrid grid{a[0].X, a[0].Y, 0, 1.0};
        for (TClipType type : {ctIntersection, ctUnion, ctDifference}) {
            ClipperLib::Paths plain;
            if (clipping::RunOwnOverlay(shifted(a), shifted(b), type, frNonZero, plain,
                                        clipping::TSideSweep::TWay::Suited, false, nullptr,
                                        true) != clipping::TOwnOverlay::Done)
                continue;
            std::set<size_t> from{0};
            for (const auto& q : plain) {
                from.insert(q.size());
                from.insert(q.size() + 1);
            }
            for (const size_t at : from) {
                SCOPED_TRACE(testing::Message() << round << " " << type << " " << at);
                bool largeBad = false, smallBad = false;
                for (const auto& q : plain)
                    (q.size() >= std::max<size_t>(at, 3) ? largeBad : smallBad) |= !IsSimple(q);
                ClipperLib::Paths rings = plain;
                bool simple = false;
                if (largeBad) {
                    ASSERT_EQ(clipping::RunOwnOverlay(shifted(a), shifted(b), type, frNonZero, rings,
                                                      clipping::TSideSweep::TWay::Suited, false, &simple,
                                                      true, at),
                              clipping::TOwnOverlay::Done);
                    ++snappedRuns;
                } else if (smallBad)
                    ++smallSplit;
                TPolylineList want, got;
                clipping::Decode(rings, grid, !simple, want);
                TCKelClip c(false);
                Load(c, 0, type, frNonZero, side[0], side[1]);
                ASSERT_TRUE(TClipLibraryRun::ExecuteSnappingFrom(c, at, nullptr, got));
                ASSERT_NO_FATAL_FAILURE(ExpectSamePlanPoints(want, got));
            }
        }
    }
    EXPECT_GT(snappedRuns, 10); // a large ring snapped
    EXPECT_GT(smallSplit, 10);  // large rings simple, a small one split
}

// Snap rounding leads a ring through the hot pixels near where rounding made
// it touch or cross itself only: every side of the snapped rings that is not
// a side of the rounded rings (either way round) ends within a few units of
// two sides of a rounded ring that meet, and the rest of each ring is as it
// was rounded.
TEST(KelClip, SnapRoundingKeepsRingsAwayFromWhereTheyMeetThemselves) {
    std::mt19937_64 g(53);
    int snapped = 0, sides = 0;
    for (int round = 0; round < 60; ++round) {
        const auto [a, b] = AlongRingsOfRound(g, round);
        for (TClipType type : {ctIntersection, ctUnion, ctDifference}) {
            SCOPED_TRACE(testing::Message() << round << " " << type);
            ClipperLib::Paths plain, snap;
            bool simple = false;
            if (clipping::RunOwnOverlay({a}, {b}, type, frNonZero, plain, clipping::TSideSweep::TWay::Suited,
                                        false, nullptr, true) != clipping::TOwnOverlay::Done)
                continue;
            ASSERT_EQ(clipping::RunOwnOverlay({a}, {b}, type, frNonZero, snap,
                                              clipping::TSideSweep::TWay::Suited, false, &simple, true, 0),
                      clipping::TOwnOverlay::Done);
            // The places where a rounded ring meets itself (all pairs of
            // its sides, apart from neighbours at their shared corner).
            std::vector<std::array<int64_t, 4>> meets;
            std::set<std::pair<std::pair<int64_t, int64_t>, std::pair<int64_t, int64_t>>> was;
            for (const auto& q : plain) {
                std::vector<clipping::TGridPt> p;
                for (const auto& v : q)
                    if (p.empty() || p.back().x != v.X || p.back().y != v.Y)
                        p.push_back({v.X, v.Y});
                while (p.size() > 1 && p.front() == p.back())
                    p.pop_back();
                const size_t m = p.size();
                auto next = [m](size_t k) { return k + 1 == m ? 0 : k + 1; };
                for (size_t i = 0; i < m; ++i) {
                    was.insert({{p[i].x, p[i].y}, {p[next(i)].x, p[next(i)].y}});
                    was.insert({{p[next(i)].x, p[next(i)].y}, {p[i].x, p[i].y}});
                    for (size_t j = i + 1; j < m; ++j)
                        if (clipping::SidesMeetBy(p, next, i, j)) {
                            const clipping::TGridPt* c[4] = {&p[i], &p[next(i)], &p[j], &p[next(j)]};
                            std::array<int64_t, 4> box{c[0]->x, c[0]->x, c[0]->y, c[0]->y};
                            for (const auto* v : c)
                                box = {std::min(box[0], v->x), std::max(box[1], v->x), std::min(box[2], v->y),
                                       std::max(box[3], v->y)};
                            meets.push_back(box);
                        }
                }
            }
            if (meets.empty())
                continue;
            ++snapped;
            auto nearMeeting = [&meets](const ClipperLib::IntPoint& v) {
                for (const auto& m : meets)
                    if (v.X >= m[0] - 3 && v.X <= m[1] + 3 && v.Y >= m[2] - 3 && v.Y <= m[3] + 3)
                        return true;
                return false;
            };
            for (const auto& q : snap)
                for (size_t k = 0; k < q.size(); ++k) {
                    const auto &u = q[k], &v = q[(k + 1) % q.size()];
                    if (was.count({{u.X, u.Y}, {v.X, v.Y}}))
                        continue;
                    ++sides;
                    EXPECT_TRUE(nearMeeting(u) && nearMeeting(v))
                        << u.X << "," << u.Y << " " << v.X << "," << v.Y;
                }
        }
    }
    EXPECT_GT(snapped, 10);
    EXPECT_GT(sides, 10);
}

// A long ring whose sides away from two corners meet no other side, closed
// near the corners in three ways: by a long side crossing a far side of the
// bottom row, by one ending on a far side, and by sides that meet none. The
// test of only what snapping changed gives the full test's answer.
TEST(KelClip, SnappedLoopsAreTestedWhereverTheirChangedSidesReach) {
    ClipperLib::Path rows;
    for (int64_t k = 0; k <= 2500; ++k)
        rows.emplace_back(10 * k, 0);
    for (int64_t k = 2500; k >= 1; --k)
        rows.emplace_back(10 * k, 1000);
    const std::vector<clipping::TGridRange> changed = {{0, 20, 990, 1010}, {-5, 5, -5, 5}};
    struct TCase {
        const char* name;
        std::vector<ClipperLib::IntPoint> closing; // after (10, 1000), back to (0, 0)
        bool simple;
    } cases[] = {
        {"crossing a far side", {{12505, -10}}, false},
        {"ending on a far side", {{12505, 0}, {12505, -10}}, false},
        {"meeting none", {{0, 500}}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClipperLib::Path loop = rows;
        loop.insert(loop.end(), c.closing.begin(), c.closing.end());
        EXPECT_EQ(clipping::RingIsSimple(loop), c.simple);
        EXPECT_EQ(clipping::SnappedLoopIsSimple(loop, changed), c.simple);
    }
}

// The snapping asks whether each vertex and stretch of a ring lies near a
// place where the ring meets itself, going on from where the last search
// ended: the answers are those of looking at every place. Places share least
// X, one reaches far in X over others, and the ranges asked walk in small
// steps, jump, and end on the places' edges.
TEST(KelClip, PlacesNearARingAreFoundAlongItAsByLookingAtEach) {
    std::mt19937_64 g(7);
    auto uniform = [&g](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(g); };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::vector<clipping::TGridRange> places;
        const int count = 1 + round % 13;
        for (int k = 0; k < count; ++k) {
            const int64_t x0 = k > 0 && uniform(0, 3) == 0 ? places.back().x0 : uniform(0, 400);
            const int64_t y0 = uniform(0, 400), w = uniform(0, round % 5 == 0 ? 300 : 8);
            places.push_back({x0, x0 + w, y0, y0 + uniform(0, 8)});
        }
        std::vector<clipping::TGridRange> asked;
        int64_t x = uniform(0, 400), y = uniform(0, 400);
        for (int k = 0; k < 2000; ++k) {
            if (uniform(0, 50) == 0) {
                x = uniform(-20, 420);
                y = uniform(-20, 420);
            } else if (uniform(0, 20) == 0) {
                const clipping::TGridRange& p = places[static_cast<size_t>(uniform(0, count - 1))];
                x = uniform(0, 1) ? p.x0 : p.x1 + 1;
                y = p.y0;
            } else {
                x += uniform(-3, 3);
                y += uniform(-3, 3);
            }
            const int64_t w = uniform(0, 2) == 0 ? 0 : uniform(0, 4);
            asked.push_back({x - w, x, y - uniform(0, 2), y});
        }
        const std::vector<uint8_t> met = clipping::RangesMetAlong(places, asked);
        ASSERT_EQ(met.size(), asked.size());
        int found = 0;
        for (size_t k = 0; k < asked.size(); ++k) {
            const clipping::TGridRange& q = asked[k];
            bool any = false;
            for (const clipping::TGridRange& p : places)
                any = any || (p.x0 <= q.x1 && q.x0 <= p.x1 && p.y0 <= q.y1 && q.y0 <= p.y1);
            EXPECT_EQ(met[k] != 0, any) << k << ": " << q.x0 << ".." << q.x1 << ", " << q.y0 << ".." << q.y1;
            found += any;
        }
        EXPECT_GT(found, 0);
    }
}

namespace {
// Whether a corner of one ring lies on a level side of the other (at its end
// or inside it), or a corner at the end of a level side of its own ring lies
// on a side of the other.
bool TouchOnLevel(const TMakePolyline& p, const TMakePolyline& q) {
    auto onSide = [](const TPointX& u, const TPointX& v, const TPointX& c) {
        return (v.dX - u.dX) * (c.dY - u.dY) == (v.dY - u.dY) * (c.dX - u.dX) &&
               std::min(u.dX, v.dX) <= c.dX && c.dX <= std::max(u.dX, v.dX) && std::min(u.dY, v.dY) <= c.dY &&
               c.dY <= std::max(u.dY, v.dY);
    };
    for (const auto* r : {&p, &q}) {
        const auto& a = r->Points();
        const auto& b = (r == &p ? q : p).Points();
        for (size_t k = 0; k < a.size(); ++k) {
            const TPointX &c = a[k], &cn = a[(k + 1) % a.size()], &cp = a[(k + a.size() - 1) % a.size()];
            for (size_t m = 0; m < b.size(); ++m) {
                const TPointX &u = b[m], &v = b[(m + 1) % b.size()];
                if (onSide(u, v, c) && (u.dY == v.dY || cn.dY == c.dY || cp.dY == c.dY))
                    return true;
            }
        }
    }
    return false;
}

// Whether a result's rings run through a point twice: a corner of one on
// another ring's side, or of the same ring's but its own two.
bool MeetAtAPoint(const TPolylineList& l) {
    for (int i = 0; i < l.Count(); ++i)
        for (size_t k = 0; k < l[i].Points().size(); ++k) {
            const TPointX& c = l[i].Points()[k];
            for (int j = 0; j < l.Count(); ++j) {
                const auto& q = l[j].Points();
                for (size_t m = 0; m < q.size(); ++m) {
                    if (i == j && (m == k || (m + 1) % q.size() == k))
                        continue;
                    const TPointX &u = q[m], &v = q[(m + 1) % q.size()];
                    if ((v.dX - u.dX) * (c.dY - u.dY) == (v.dY - u.dY) * (c.dX - u.dX) &&
                        std::min(u.dX, v.dX) <= c.dX && c.dX <= std::max(u.dX, v.dX) &&
                        std::min(u.dY, v.dY) <= c.dY && c.dY <= std::max(u.dY, v.dY))
                        return true;
                }
            }
        }
    return false;
}

// Seeded rings of lattice corners a million units apart (crossings far from
// the corners) through the default call and the library, for the pairs with
// touches that pick says: where the own overlay takes them, the library's
// rings point for point. The pairs taken.
template <class Pick> int CompareTouchingLattices(unsigned seed, Pick&& pick) {
    std::mt19937_64 g(seed);
    int taken = 0;
    for (int round = 0; round < 4000; ++round) {
        const double step = 1e6;
        const TMakePolyline p = LatticeRing(g, 0, step), q = LatticeRing(g, 3 * step, step);
        const std::vector<TMakePolyline> subj{p}, clip{q};
        if (!SimpleOnTheGrid(p) || !SimpleOnTheGrid(q))
            continue;
        for (TClipType type : {ctIntersection, ctUnion, ctDifference}) {
            SCOPED_TRACE(testing::Message() << round << " " << type);
            ClipperLib::Paths sol;
            const auto paths = [](const TMakePolyline& r) { return WholePaths({r}); };
            if (clipping::RunOwnOverlay(paths(p), paths(q), type, frNonZero, sol,
                                        clipping::TSideSweep::TWay::Suited,
                                        false) == clipping::TOwnOverlay::Done ||
                clipping::RunOwnOverlay(paths(p), paths(q), type, frNonZero, sol,
                                        clipping::TSideSweep::TWay::Suited, false, nullptr,
                                        true) != clipping::TOwnOverlay::Done)
                continue; // no touch, or left to the library
            TPolylineList got, lib;
            for (bool library : {false, true}) {
                TCKelClip c(false);
                Load(c, 0, type, frNonZero, subj, clip);
                EXPECT_TRUE(library ? TClipLibraryRun::Execute(c, nullptr, lib) : c.Execute(got));
            }
            if (!pick(p, q, lib))
                continue;
            ++taken;
            EXPECT_EQ(RingSet(got), RingSet(lib));
        }
    }
    return taken;
}
} // namespace

// Where a corner of one ring lies on a level side of the other, the library
// keeps the point in a ring that runs straight through it along the level
// side only where the corner is a peak (both its neighbours below) and the
// level side a top (the ones beyond both its ends below); and where the
// corner ends a level side of its own ring, only at the left end of a level
// side reached from below that goes on up: the default call's rings are the
// library's, point for point, on seeded lattices.
TEST(KelClip, RingsTouchingOnLevelSidesGiveTheLibrarysRings) {
    EXPECT_GT(CompareTouchingLattices(43, [](const TMakePolyline& p, const TMakePolyline& q,
                                             const TPolylineList&) { return TouchOnLevel(p, q); }),
              800);
}

// Where result rings meet at a point of contact, the library pairs the
// passes through it so that each runs on along the input it came in along:
// two rings that touch there become one through the point twice (and one
// through it twice two) where the walk's passes came in along one input and
// went on along the other; the default call's rings are the library's,
// point for point, on seeded lattices. Where both inputs turn at such a
// point, or a level side meets it, the call leaves them to the library.
TEST(KelClip, RingsMeetingAtAPointOfContactGiveTheLibrarysRings) {
    EXPECT_GT(CompareTouchingLattices(44, [](const TMakePolyline&, const TMakePolyline&,
                                             const TPolylineList& lib) { return MeetAtAPoint(lib); }),
              100);
}

// Where one ring runs straight along a level side through a point that a
// corner of the other touches from above or below, and the result runs
// through the point twice, the library pairs the passes by input as
// elsewhere: for an intersection always, for a difference but where the
// result runs west along the subject, for a union where it runs east along
// the clip or west along the subject (elsewhere the call leaves them to the
// library). The default call's rings are the library's, point for point.
TEST(KelClip, LevelSidesThroughAPointTwiceGiveTheLibrarysRings) {
    // A corner of one ring inside a level side of the other, both its
    // neighbours above the side or both below.
    auto cornerOnLevel = [](const TMakePolyline& p, const TMakePolyline& q) {
        for (const auto* r : {&p, &q}) {
            const auto& a = r->Points();
            const auto& b = (r == &p ? q : p).Points();
            for (size_t k = 0; k < a.size(); ++k) {
                const TPointX &c = a[k], &cn = a[(k + 1) % a.size()], &cp = a[(k + a.size() - 1) % a.size()];
                if ((cn.dY - c.dY) * (cp.dY - c.dY) <= 0)
                    continue;
                for (size_t m = 0; m < b.size(); ++m) {
                    const TPointX &u = b[m], &v = b[(m + 1) % b.size()];
                    if (u.dY == v.dY && u.dY == c.dY && std::min(u.dX, v.dX) < c.dX &&
                        c.dX < std::max(u.dX, v.dX))
                        return true;
                }
            }
        }
        return false;
    };
    int taken = 0;
    for (const unsigned seed : {45u, 46u, 47u, 48u})
        taken += CompareTouchingLattices(
            seed, [&](const TMakePolyline& p, const TMakePolyline& q, const TPolylineList& lib) {
                return cornerOnLevel(p, q) && MeetAtAPoint(lib);
            });
    EXPECT_GT(taken, 100);
}
