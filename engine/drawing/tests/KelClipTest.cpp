#include "engine/drawing/KelClip.h"

#include "PointListTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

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
// rings of each orientation.
struct TRings {
    double area = 0;
    int outer = 0, holes = 0;
};
TRings Rings(const TPolylineList& l) {
    TRings s;
    for (int i = 0; i < l.Count(); ++i) {
        const auto& q = l[i].Points();
        double a = 0;
        for (size_t k = 0; k < q.size(); ++k) {
            const TPointX& p0 = q[k];
            const TPointX& p1 = q[(k + 1) % q.size()];
            a += ((p0.dX - 1000) * (p1.dY - 2000) - (p1.dX - 1000) * (p0.dY - 2000)) / 2;
        }
        s.area += a;
        ++(a > 0 ? s.outer : s.holes);
    }
    return s;
}
} // namespace

// Without collinear vertices asked for, one subject and one clip ring go
// through the overlay: on seeded random rings its results have the area of
// the clipping library's to 1e-9 relative, and as many outer rings and
// holes, oriented as the library's.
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
                    ASSERT_TRUE(c.Execute(keep ? lib : ovl));
                }
                const TRings x = Rings(lib), y = Rings(ovl);
                ASSERT_GT(std::fabs(x.area), 1);
                EXPECT_NEAR(y.area, x.area, 1e-9 * std::fabs(x.area));
                EXPECT_EQ(y.outer, x.outer);
                EXPECT_EQ(y.holes, x.holes);
            }
    }
}

// What the overlay does not take runs through the clipping library as with
// collinear vertices kept: a self-crossing subject, heights, two subjects,
// exclusive or.
TEST(KelClip, OverlayFallsBackToTheClippingLibrary) {
    const TMakePolyline bowtie = Line({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    const TMakePolyline square = Square(2, -1, 8, 11, 5);
    struct TCase {
        const char* name;
        std::vector<TMakePolyline> subjects;
        TClipType type;
        TCalcZFill z;
    } cases[] = {
        {"self-crossing", {bowtie}, ctIntersection, czNone},
        {"heights", {Square(0, 0, 10, 10, 1)}, ctIntersection, czPoly},
        {"two subjects", {Square(0, 0, 4, 4), Square(6, 6, 10, 10)}, ctUnion, czNone},
        {"xor", {Square(0, 0, 10, 10)}, ctXor, czNone},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TPolylineList out[2];
        for (int keep = 0; keep < 2; ++keep) {
            TCKelClip c;
            c.ClipType = k.type;
            c.CalcZFill = k.z;
            c.KeepCollinear = keep != 0;
            for (const auto& s : k.subjects)
                c.AddPoly(s);
            c.AddClip(square);
            ASSERT_TRUE(c.Execute(out[keep]));
        }
        ASSERT_EQ(out[0].Count(), out[1].Count());
        ASSERT_GT(out[0].Count(), 0);
        for (int i = 0; i < out[0].Count(); ++i) {
            ASSERT_EQ(out[0][i].Count(), out[1][i].Count());
            for (int j = 0; j < out[0][i].Count(); ++j) {
                EXPECT_EQ(out[0][i].Points()[static_cast<size_t>(j)].dX,
                          out[1][i].Points()[static_cast<size_t>(j)].dX);
                EXPECT_EQ(out[0][i].Points()[static_cast<size_t>(j)].dY,
                          out[1][i].Points()[static_cast<size_t>(j)].dY);
                EXPECT_EQ(out[0][i].Points()[static_cast<size_t>(j)].dZ,
                          out[1][i].Points()[static_cast<size_t>(j)].dZ);
            }
        }
    }
}
