#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "TinTestUtil.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/Predicates.h"
#include "platform/sys/LargeBlock.h"

using namespace kel;
using namespace kel::tintest;

namespace {

constexpr double kOffset = 300000.0;

struct TCase {
    const char* name;
    std::vector<std::pair<int, int>> pts;
};

std::vector<std::pair<int, int>> Grid(int nx, int ny) {
    std::vector<std::pair<int, int>> r;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            r.emplace_back(i, j);
    return r;
}

std::vector<std::pair<int, int>> Random(int n, int range, unsigned seed) {
    std::mt19937 g(seed);
    std::uniform_int_distribution<int> d(0, range);
    std::vector<std::pair<int, int>> r;
    for (int i = 0; i < n; ++i)
        r.emplace_back(d(g), d(g));
    return r;
}

int Distinct(const std::vector<std::pair<int, int>>& p) {
    return static_cast<int>(std::set(p.begin(), p.end()).size());
}

} // namespace

// Delaunay property, full hull, every distinct vertex in a face, F = 2n - h - 2,
// checked in exact integer arithmetic on lattice points far from the origin.
TEST(Mesh2, LatticeInputsGiveExactDelaunayTriangulations) {
    std::vector<TCase> cases = {
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"square with centre", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}}},
        {"grid 7x5", Grid(7, 5)},
        {"grid 30x30", Grid(30, 30)},
        {"random with duplicates", Random(2000, 300, 7)},
        {"random dense", Random(3000, 60, 11)},
        {"collinear run and one off", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {2, 3}}},
        {"cross of collinear runs", {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {2, 3}, {2, 4}, {2, 6}, {2, 7}}},
        {"circle-ish octagon", {{5, 0}, {10, 0}, {15, 5}, {15, 10}, {10, 15}, {5, 15}, {0, 10}, {0, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDwaDelaunay d;
        for (auto [x, y] : c.pts)
            d.AddPoint(x + kOffset, y + kOffset, x * 0.5, true);
        d.Mesh2(nullptr);
        d.CheckTin();
        const TCheck r = CheckLattice(d.Tin(), kOffset);
        const int n = Distinct(c.pts);
        EXPECT_EQ(r.Violations, 0);
        EXPECT_EQ(r.BadOrient, 0);
        EXPECT_EQ(r.VerticesInFaces, n);
        EXPECT_EQ(r.Faces, 2 * n - r.HullEdges - 2);
    }
}

TEST(Mesh2, DegenerateInputsMakeNoFaceAndDoNotFail) {
    std::vector<TCase> cases = {
        {"none", {}},
        {"one", {{1, 1}}},
        {"two", {{1, 1}, {2, 2}}},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}, {5, 0}}},
        {"all duplicates", {{3, 3}, {3, 3}, {3, 3}, {3, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDwaDelaunay d;
        for (auto [x, y] : c.pts)
            d.AddPoint(x + kOffset, y + kOffset, 0, true);
        EXPECT_EQ(d.Mesh2(nullptr), 0);
        EXPECT_EQ(d.VertexCount(), static_cast<int>(c.pts.size()));
    }
}

TEST(Mesh2, JitteredGridKeepsEveryVertex) {
    std::mt19937 g(3);
    std::uniform_real_distribution<double> j(-1e-9, 1e-9);
    TDwaDelaunay d;
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 40; ++y)
            d.AddPoint(-120000.0 + x + j(g), 250000.0 + y + j(g), 0, true);
    d.Mesh2(nullptr);
    d.CheckTin();
    std::set<TVertexItem*> used;
    int hull = 0;
    for (TFaceLoop* F : d.Tin().Faces())
        for (int k = 0; k < 3; ++k) {
            used.insert(F->Edge(k)->FStart);
            if (!F->Edge(k)->FMate)
                ++hull;
        }
    EXPECT_EQ(static_cast<int>(used.size()), 1600);
    EXPECT_EQ(d.Tin().FaceCount(), 2 * 1600 - hull - 2);
}

TEST(Mesh2, ProgressFalseStopsQuietly) {
    TDwaDelaunay d;
    for (auto [x, y] : Grid(5, 5))
        d.AddPoint(x, y, 0, true);
    int asked = 0;
    EXPECT_EQ(d.Mesh2([&](int) { return ++asked, false; }), 0);
    EXPECT_EQ(asked, 1);
    int seen = 0;
    d.Tin().Clear();
    d.Mesh2([&](int) { return ++seen, true; });
    EXPECT_EQ(seen, 25);
    EXPECT_GT(d.Tin().FaceCount(), 0);
}

TEST(Mesh2, LimDistanceAndAreaPolygonCutBack) {
    // Three points far out make long boundary edges around a unit grid.
    TDwaDelaunay d;
    for (auto [x, y] : Grid(4, 4))
        d.AddPoint(x, y, 0, true);
    d.AddPoint(50, 1.5, 0, true);
    d.SetLimDistance(5);
    d.Mesh2(nullptr);
    for (TFaceLoop* F : d.Tin().Faces())
        for (int k = 0; k < 3; ++k)
            EXPECT_LE(F->Edge(k)->Calc2DLength(), 60);
    for (TFaceLoop* F : d.Tin().Faces())
        for (int k = 0; k < 3; ++k)
            EXPECT_NE(F->Edge(k)->FStart->Vertex.x, 50);
    EXPECT_EQ(d.Tin().FaceCount(), 18);

    TDwaDelaunay e;
    for (auto [x, y] : Grid(4, 4))
        e.AddPoint(x, y, 0, true);
    std::vector<TPointX> all = {{-1, -1}, {4, -1}, {4, 4}, {-1, 4}};
    EXPECT_EQ(e.Mesh2(nullptr, &all), 18);
    e.Tin().Clear();
    std::vector<TPointX> half = {{-1, -1}, {1.2, -1}, {1.2, 4}, {-1, 4}};
    e.Mesh2(nullptr, &half);
    EXPECT_EQ(e.Tin().FaceCount(), 6);

    TDwaDelaunay f;
    for (auto [x, y] : Grid(3, 3))
        f.AddPoint(x, y, 0, true);
    f.SetLimDistance(-1);
    EXPECT_EQ(f.Mesh2(nullptr), 0);
}

namespace {

using TXY = std::pair<double, double>;
using TTri = std::array<TXY, 3>;

// A triangle as its corners in ascending (x, y) order: the same triangle
// whatever its corner order or its place in the face list.
TTri Canonical(TXY a, TXY b, TXY c) {
    TTri t{a, b, c};
    std::sort(t.begin(), t.end());
    return t;
}

std::vector<TTri> CgalTriangles(const std::vector<TXY>& pts) {
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    std::vector<K::Point_2> p;
    for (auto [x, y] : pts)
        p.emplace_back(x, y);
    CGAL::Delaunay_triangulation_2<K> dt;
    dt.insert(p.begin(), p.end());
    std::vector<TTri> r;
    for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f) {
        auto xy = [&](int i) { return TXY(f->vertex(i)->point().x(), f->vertex(i)->point().y()); };
        r.push_back(Canonical(xy(0), xy(1), xy(2)));
    }
    std::sort(r.begin(), r.end());
    return r;
}

// The faces as sorted canonical triangles; counts the interior edges whose
// far corner across lies strictly inside the face's circumcircle (exact
// in-circle), and the faces not stored clockwise in the mathematical plane.
std::vector<TTri> MeshTriangles(THalfEdgeTIN& tin, int& violations, int& badOrient) {
    std::vector<TTri> r;
    violations = badOrient = 0;
    for (TFaceLoop* F : tin.Faces()) {
        const dVertex& a = F->Edge(0)->FStart->Vertex;
        const dVertex& b = F->Edge(1)->FStart->Vertex;
        const dVertex& c = F->Edge(2)->FStart->Vertex;
        if (F->EdgeCount() != 3 || Orient2D(a.x, a.y, c.x, c.y, b.x, b.y) <= 0)
            ++badOrient;
        for (int k = 0; k < 3; ++k)
            if (THalfEdge* m = F->Edge(k)->FMate) {
                const dVertex& d = m->FNext->FNext->FStart->Vertex;
                if (InCircle(a.x, a.y, c.x, c.y, b.x, b.y, d.x, d.y) > 0)
                    ++violations;
            }
        r.push_back(Canonical({a.x, a.y}, {b.x, b.y}, {c.x, c.y}));
    }
    std::sort(r.begin(), r.end());
    return r;
}

struct TPointCase {
    const char* name;
    std::vector<TXY> pts;
};

std::vector<TPointCase> PointCases() {
    const double x0 = -120000.0, y0 = 250000.0;
    std::vector<TPointCase> cases;
    std::mt19937_64 g(17);
    std::uniform_real_distribution<double> u(0, 1);
    {
        TPointCase c{"uniform", {}};
        for (int i = 0; i < 20000; ++i)
            c.pts.emplace_back(x0 + u(g) * 150, y0 + u(g) * 150);
        cases.push_back(std::move(c));
    }
    {
        // Gaussian clusters of very different spread over a sparse background.
        TPointCase c{"clustered", {}};
        for (int k = 0; k < 12; ++k) {
            const double cx = x0 + u(g) * 1000, cy = y0 + u(g) * 1000, s = std::pow(10.0, -3 + k % 5);
            std::normal_distribution<double> n(0, s);
            for (int i = 0; i < 1500; ++i)
                c.pts.emplace_back(cx + n(g), cy + n(g));
        }
        for (int i = 0; i < 2000; ++i)
            c.pts.emplace_back(x0 + u(g) * 1000, y0 + u(g) * 1000);
        cases.push_back(std::move(c));
    }
    {
        // Every cell of a unit grid is a cocircular quadruple; each point twice.
        TPointCase c{"grid with duplicates", {}};
        for (int i = 0; i < 60; ++i)
            for (int j = 0; j < 45; ++j)
                for (int r = 0; r < 2; ++r)
                    c.pts.emplace_back(x0 + i, y0 + j);
        std::shuffle(c.pts.begin(), c.pts.end(), g);
        cases.push_back(std::move(c));
    }
    {
        // Quarter-unit steps: points on many common circles of larger radius.
        TPointCase c{"dense lattice", {}};
        std::uniform_int_distribution<int> d(0, 40);
        for (int i = 0; i < 3000; ++i)
            c.pts.emplace_back(x0 + d(g) * 0.25, y0 + d(g) * 0.25);
        cases.push_back(std::move(c));
    }
    {
        // Long collinear runs in X and in Y (also along the hull), a diagonal
        // run and scattered points between them.
        TPointCase c{"collinear runs", {}};
        for (int i = 0; i <= 200; ++i) {
            c.pts.emplace_back(x0 + i * 0.5, y0);
            c.pts.emplace_back(x0 + i * 0.5, y0 + 100);
            c.pts.emplace_back(x0, y0 + i * 0.5);
            c.pts.emplace_back(x0 + 37.25, y0 + i * 0.5);
            c.pts.emplace_back(x0 + i * 0.25, y0 + i * 0.25);
        }
        for (int i = 0; i < 500; ++i)
            c.pts.emplace_back(x0 + u(g) * 100, y0 + u(g) * 100);
        cases.push_back(std::move(c));
    }
    {
        // Points on one circle (exactly cocircular in doubles: the corners of
        // a square and its rotations by multiples of 90 degrees) and its centre.
        TPointCase c{"regular octagon lattice", {}};
        for (int i = -5; i <= 5; ++i)
            for (int j = -5; j <= 5; ++j)
                if (std::abs(i) + std::abs(j) <= 5 && (i * i + j * j == 25 || (i == 0 && j == 0)))
                    c.pts.emplace_back(x0 + i, y0 + j);
        cases.push_back(std::move(c));
    }
    {
        // Thousands of points on one circle and a few near its centre: the
        // first of those inserted conflicts with nearly every triangle, a
        // cavity far beyond the insertion's first work-list sizes.
        TPointCase c{"ring and centre", {}};
        for (int i = 0; i < 3000; ++i) {
            const double a = 2 * M_PI * i / 3000;
            c.pts.emplace_back(x0 + 100 * std::cos(a), y0 + 100 * std::sin(a));
        }
        for (int i = 0; i < 8; ++i)
            c.pts.emplace_back(x0 + u(g) - 0.5, y0 + u(g) - 0.5);
        cases.push_back(std::move(c));
    }
    return cases;
}

} // namespace

// The triangulation is the unique Delaunay triangulation of the points, with
// cocircular ties resolved by the symbolic perturbation that CGAL uses, so
// that the triangle set does not depend on the insertion order or on the
// order of the input list.
TEST(Mesh2, TriangleSetEqualsCgalDelaunay) {
    for (const auto& c : PointCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<TTri> expected = CgalTriangles(c.pts);
        ASSERT_FALSE(expected.empty());
        for (int shuffled = 0; shuffled < 2; ++shuffled) {
            SCOPED_TRACE(shuffled);
            std::vector<TXY> pts = c.pts;
            if (shuffled) {
                std::mt19937 g(5);
                std::shuffle(pts.begin(), pts.end(), g);
            }
            TDwaDelaunay d;
            for (auto [x, y] : pts)
                d.AddPoint(x, y, 0, true);
            const int faces = d.Mesh2(nullptr);
            d.CheckTin();
            int violations = 0, badOrient = 0;
            const std::vector<TTri> got = MeshTriangles(d.Tin(), violations, badOrient);
            EXPECT_EQ(faces, static_cast<int>(expected.size()));
            EXPECT_EQ(violations, 0);
            EXPECT_EQ(badOrient, 0);
            EXPECT_TRUE(got == expected);
            // The vertex list stays in ascending X, Y order with Attr = index.
            for (int i = 0; i < d.VertexCount(); ++i) {
                EXPECT_EQ(d.GetAttr(i), i);
                if (i > 0) {
                    const dVertex& p = *d.GetVertex(i - 1);
                    const dVertex& q = *d.GetVertex(i);
                    ASSERT_TRUE(p.x < q.x || (p.x == q.x && p.y <= q.y)) << i;
                }
            }
        }
    }
}

// Faces come in ascending order of their smallest corner's index in the
// vertex list, whatever order the triangulation made them in.
TEST(Mesh2, FacesComeInOrderOfTheirSmallestCorner) {
    TDwaDelaunay d;
    std::mt19937_64 g(3);
    std::uniform_real_distribution<double> u(0, 50);
    for (int i = 0; i < 3000; ++i)
        d.AddPoint(1000 + u(g), 2000 + u(g), 0, true);
    d.Mesh2(nullptr);
    int last = -1;
    for (TFaceLoop* F : d.Tin().Faces()) {
        const int m =
            std::min({F->Edge(0)->FStart->Attr, F->Edge(1)->FStart->Attr, F->Edge(2)->FStart->Attr});
        EXPECT_LE(last, m);
        last = m;
    }
}

TEST(Predicates, SignsAreExactFarFromTheOrigin) {
    const double o = 1e5;
    EXPECT_EQ(Orient2D(o, o, o + 1, o, o + 2, o), 0);
    EXPECT_GT(Orient2D(o, o, o + 1, o, o + 1, o + 1e-9), 0);
    EXPECT_LT(Orient2D(o, o, o + 1, o, o + 1, o - 1e-9), 0);
    // Four corners of a unit square far out are exactly cocircular.
    EXPECT_EQ(InCircle(o, o, o + 1, o, o + 1, o + 1, o, o + 1), 0);
    EXPECT_GT(InCircle(o, o, o + 1, o, o + 1, o + 1, o + 0.5, o + 1 - 1e-9), 0);
    EXPECT_LT(InCircle(o, o, o + 1, o, o + 1, o + 1, o - 1e-9, o + 1 + 1e-9), 0);
}

// Small integer ranges far from the origin make most quadruples cocircular or
// nearly so, which sends the in-circle test to its exact stage; its sign must
// match the 128-bit integer determinant.
TEST(Predicates, ExactStageAgreesWithIntegerDeterminants) {
    std::mt19937 g(21);
    std::uniform_int_distribution<int> d(0, 6);
    const double o = 3e5;
    // Whole differences take the integer stage, quarter steps the expansion
    // stage; scaling keeps every sign.
    for (double step : {1.0, 0.25}) {
        SCOPED_TRACE(step);
        int zeros = 0;
        for (int i = 0; i < 20000; ++i) {
            int v[8];
            for (int& c : v)
                c = d(g);
            double p[8];
            for (int k = 0; k < 8; ++k)
                p[k] = o + v[k] * step;
            const __int128 ref = InCircle128(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
            const double got = InCircle(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
            const int rs = ref > 0 ? 1 : ref < 0 ? -1 : 0;
            const int gs = got > 0 ? 1 : got < 0 ? -1 : 0;
            ASSERT_EQ(rs, gs) << i;
            zeros += rs == 0;
            const __int128 oref = Orient128(v[0], v[1], v[2], v[3], v[4], v[5]);
            const double og = Orient2D(p[0], p[1], p[2], p[3], p[4], p[5]);
            ASSERT_EQ(oref > 0 ? 1 : oref < 0 ? -1 : 0, og > 0 ? 1 : og < 0 ? -1 : 0) << i;
        }
        EXPECT_GT(zeros, 1000);
    }
    // Differences that are not exact in doubles: a tiny coordinate against a
    // large one. (0, 0), (1, 0), (0, 1) span the circle x^2 + y^2 = x + y.
    EXPECT_GT(InCircle(0, 0, 1, 0, 0, 1, 1, 1 - 0x1p-52), 0);
    EXPECT_LT(InCircle(0, 0, 1, 0, 0, 1, 1, 1 + 0x1p-52), 0);
    EXPECT_EQ(InCircle(0, 0, 1, 0, 0, 1, 1, 1), 0);
    EXPECT_GT(InCircle(1e-300, 0, 1, 0, 0, 1, 1, 1), 0);
    EXPECT_LT(InCircle(-1e-300, 0, 1, 0, 0, 1, 1, 1), 0);
}

// The integer stage takes exact differences on any one power-of-two grain
// (scaled to whole numbers below 2^30); everything else goes on to the
// expansions. Lattices of several grains and offsets, nudged coordinates
// and spans too wide for the integer stage: every sign equals the sign of
// the expansion stage alone, and on a lattice the sign of the integer
// determinant.
TEST(Predicates, IntegerStageOnAnyPowerOfTwoGrainAgreesWithTheExpansions) {
    using namespace predicates_detail;
    auto sign = [](auto v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
    struct TCase {
        double step, origin;
        bool lattice; // o + v * step exactly: the integer determinant applies
        double nudge; // added to the fourth point's X every other time
    };
    const TCase cases[] = {
        {0.5, 0, true, 0},           {0.25, 3e5, true, 0},       {0x1p-20, -7.25e3, true, 0},
        {3 * 0x1p-7, 12.5, true, 0}, {0x1p12, 0x1p40, true, 0},  {1.5, 1e4, true, 0},
        {0.1, 0, false, 0},          {0.5, 3e5, false, 0x1p-30}, {0.25, 0, false, 0x1p29},
        {0x1p-40, 1, false, 0},      {0.5, 1e-300, false, 0},
    };
    std::mt19937 g(29);
    std::uniform_int_distribution<int> d(0, 6);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.step);
        int zeros = 0;
        for (int i = 0; i < 6000; ++i) {
            int v[8];
            for (int& k : v)
                k = d(g);
            double p[8];
            for (int k = 0; k < 8; ++k)
                p[k] = c.origin + v[k] * c.step;
            if (i % 2)
                p[6] += c.nudge;
            const int in = sign(InCircle(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]));
            ASSERT_EQ(in, sign(InCircleByExpansion(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]))) << i;
            const int on = sign(Orient2D(p[0], p[1], p[2], p[3], p[6], p[7]));
            ASSERT_EQ(on, sign(Orient2DByExpansion(p[0], p[1], p[2], p[3], p[6], p[7]))) << i;
            if (c.lattice) {
                ASSERT_EQ(in, sign(InCircle128(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]))) << i;
                ASSERT_EQ(on, sign(Orient128(v[0], v[1], v[2], v[3], v[6], v[7]))) << i;
            }
            zeros += in == 0;
        }
        // Degenerate cases abound on every lattice.
        if (c.lattice)
            EXPECT_GT(zeros, 300);
    }
}

namespace {

// The records of a TIN in index terms: per face its corners (vertex list
// indices, stored order) and the (face, side) of each mate (-1 on the
// hull); per vertex its Attr and its half-edges as (face, side) in list
// order.
struct TTinRecords {
    std::vector<std::array<int, 3>> corners;
    std::vector<std::array<int, 3>> mates;
    std::vector<int> attr;
    std::vector<std::vector<int>> edges;
    std::vector<int> ids; // face identifiers in store order
    bool operator==(const TTinRecords&) const = default;
};

TTinRecords Records(TDwaDelaunay& d) {
    TTinRecords r;
    const auto& faces = d.Tin().Faces();
    std::map<const THalfEdge*, int> side;
    for (size_t f = 0; f < faces.size(); ++f)
        for (int k = 0; k < faces[f]->EdgeCount(); ++k)
            side[faces[f]->Edge(k)] = static_cast<int>(3 * f) + k;
    std::map<const TVertexItem*, int> index;
    for (int i = 0; i < d.VertexCount(); ++i)
        index[d.VertexList()[i]] = i;
    for (TFaceLoop* F : faces) {
        std::array<int, 3> c{}, m{};
        for (int k = 0; k < 3; ++k) {
            c[static_cast<size_t>(k)] = index.at(F->Edge(k)->FStart);
            m[static_cast<size_t>(k)] = F->Edge(k)->FMate ? side.at(F->Edge(k)->FMate) : -1;
        }
        r.corners.push_back(c);
        r.mates.push_back(m);
        r.ids.push_back(F->FID);
    }
    for (int i = 0; i < d.VertexCount(); ++i) {
        TVertexItem* v = d.VertexList()[i];
        r.attr.push_back(v->Attr);
        std::vector<int> e;
        for (THalfEdge* h : v->FEdgeList)
            e.push_back(side.at(h));
        r.edges.push_back(e);
    }
    return r;
}

} // namespace

// The half-edge build from the triangulation's own mates (faces first, then
// each vertex's list in one go) against the build that finds every mate
// through the vertices' lists, face by face; and triangles handed over out
// of order against the same triangles in order. Duplicates leave vertices
// in no face, which get their index as Attr all the same.
TEST(Mesh2, SweepBuildFromMatesEqualsBuildThroughVertexLists) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 g(seed);
        std::uniform_int_distribution<int> u(0, 120);
        std::vector<TXY> pts;
        for (int i = 0; i < 4000; ++i)
            pts.emplace_back(5000 + u(g) * 0.25, 7000 + u(g) * 0.25);
        auto fresh = [&](TDwaDelaunay& d, std::vector<double>& x, std::vector<double>& y) {
            for (auto [px, py] : pts)
                d.AddPoint(px, py, 0, true);
            d.VertexList().Sort(x, y);
        };
        TDwaDelaunay fast, slow, gridded, shuffledFast, shuffledSlow;
        std::vector<double> x, y;
        fresh(fast, x, y);
        fresh(slow, x, y);
        fresh(gridded, x, y);
        fresh(shuffledFast, x, y);
        fresh(shuffledSlow, x, y);
        std::vector<int> tri, half, left;
        ASSERT_TRUE(DelaunayTriangles(x, y, tri, nullptr, &left, &half));
        fast.Tin().AddSweepTriangles(tri, &half);
        slow.Tin().AddSweepTriangles(tri, nullptr);
        fast.CheckTin();
        const TTinRecords a = Records(fast), b = Records(slow);
        EXPECT_TRUE(a == b);
        for (size_t i = 0; i < a.attr.size(); ++i)
            ASSERT_EQ(a.attr[i], static_cast<int>(i));
        EXPECT_TRUE(std::any_of(a.edges.begin(), a.edges.end(), [](const auto& e) { return e.empty(); }));
        // With a location grid to keep up, mates are linked back face by
        // face instead of all at once: the same records.
        gridded.Tin().BeginHeightQueries();
        gridded.Tin().AddSweepTriangles(tri, &half);
        gridded.Tin().EndCalcHeight();
        gridded.CheckTin();
        EXPECT_TRUE(Records(gridded) == a);
        // Reversed triangle order, the mates renumbered to match.
        const size_t nt = tri.size() / 3;
        std::vector<int> rtri(tri.size()), rhalf(half.size());
        for (size_t t = 0; t < nt; ++t)
            for (size_t j = 0; j < 3; ++j) {
                rtri[3 * (nt - 1 - t) + j] = tri[3 * t + j];
                const int m = half[3 * t + j];
                rhalf[3 * (nt - 1 - t) + j] = m < 0 ? -1 : 3 * static_cast<int>(nt - 1 - m / 3) + m % 3;
            }
        shuffledFast.Tin().AddSweepTriangles(rtri, &rhalf);
        shuffledSlow.Tin().AddSweepTriangles(rtri, nullptr);
        shuffledFast.CheckTin();
        const TTinRecords c = Records(shuffledFast), e = Records(shuffledSlow);
        EXPECT_TRUE(c == e);
        EXPECT_EQ(c.corners.size(), a.corners.size());
    }
}

// The triangulation's large blocks are kept for the next surface holding
// the last one's data: a surface built on them has the same records as one
// built on fresh (cleared) blocks, also for the face store of a large one.
// (Arrays below half a huge page come from the heap: the smaller surface is
// the smallest whose triangle records are mapped. A surface built again
// and again keeps its face store from four huge pages up: the middle one's
// is among the smallest so kept, the largest one's is always mapped.)
TEST(Mesh2, KeptBlocksOfAnEarlierSurfaceGiveTheSameRecords) {
    auto build = [](int n, unsigned seed) {
        auto d = std::make_unique<TDwaDelaunay>();
        d->Tin().SetKeptFaceStore(true);
        std::mt19937_64 g(seed);
        std::uniform_real_distribution<double> u(0, 400);
        for (int i = 0; i < n; ++i)
            d->AddPoint(-9000 + u(g), 4000 + u(g), 0, true);
        d->Mesh2(nullptr);
        return d;
    };
    for (int n : {17000, 40000, 120000}) {
        SCOPED_TRACE(n);
        const size_t old = largeblock::SetKeptLimit(0);
        const TTinRecords fresh = Records(*build(n, 11));
        largeblock::SetKeptLimit(size_t(1) << 30);
        build(n + 500, 12).reset(); // leaves its blocks kept
        ASSERT_GT(largeblock::KeptBytes(), 0u);
        auto again = build(n, 11);
        again->CheckTin();
        EXPECT_TRUE(Records(*again) == fresh);
        again.reset();
        largeblock::SetKeptLimit(old);
    }
}

// Mesh2 builds its faces from the triangulation's records in one run of
// slots; the same triangles handed over as a list and built face by face
// through the vertices' lists give the same faces, identifiers, mates and
// vertex lists. Inputs with exact duplicates, collinear runs, clusters,
// cocircular lattices and all points on one line.
TEST(Mesh2, FacesBuiltFromTheTriangulationEqualTheBuildThroughVertexLists) {
    enum TInput { kScatter, kDuplicates, kCollinearRuns, kClusters, kLattice, kOneLine };
    const struct {
        TInput input;
        int n;
    } cases[] = {{kScatter, 5},        {kScatter, 3000},  {kDuplicates, 2500}, {kCollinearRuns, 3000},
                 {kClusters, 4000},    {kLattice, 400},   {kLattice, 1600},    {kOneLine, 300},
                 {kDuplicates, 60000}, {kClusters, 60000}};
    for (const auto& c : cases)
        for (unsigned seed : {1u, 2u}) {
            SCOPED_TRACE(testing::Message() << "input " << c.input << " n " << c.n << " seed " << seed);
            std::mt19937_64 g(seed);
            std::uniform_real_distribution<double> u(0, 1);
            std::normal_distribution<double> spread(0, 1.5);
            const double side = std::sqrt(static_cast<double>(c.n));
            std::vector<TXY> pts;
            for (int i = 0; i < c.n; ++i) {
                double x = u(g) * side, y = u(g) * side;
                switch (c.input) {
                case kDuplicates:
                    x = std::floor(x);
                    y = std::floor(y);
                    break;
                case kCollinearRuns:
                    if (i % 3 == 0)
                        y = 0.5 * (x = i * 0.01) + 1;
                    break;
                case kClusters:
                    x = (i % 7) * 12 + spread(g);
                    y = (i % 5) * 12 + spread(g);
                    break;
                case kLattice:
                    x = i % 20;
                    y = i / 20;
                    break;
                case kOneLine:
                    y = 3;
                    break;
                case kScatter:
                    break;
                }
                pts.emplace_back(-120000 + x, 250000 + y);
            }
            TDwaDelaunay made, listed;
            for (auto [x, y] : pts) {
                made.AddPoint(x, y, 0, true);
                listed.AddPoint(x, y, 0, true);
            }
            made.Mesh2(nullptr);
            made.CheckTin();
            std::vector<double> x, y;
            listed.VertexList().Sort(x, y);
            std::vector<int> tri, half, left;
            ASSERT_TRUE(DelaunayTriangles(x, y, tri, nullptr, &left, &half));
            ASSERT_TRUE(tri.empty() || left.empty());
            listed.Tin().AddSweepTriangles(tri, nullptr);
            EXPECT_EQ(made.Tin().FaceCount(), static_cast<int>(tri.size() / 3));
            EXPECT_TRUE(Records(made) == Records(listed));
            for (size_t f = 0; f < made.Tin().Faces().size(); ++f)
                ASSERT_EQ(made.Tin().Faces()[f]->FStoreIndex, static_cast<int>(f));
        }
}

// A surface over vertices it does not own leaves them as they were when it
// is cleared or freed (no half-edge left on them), so that the owner meshes
// them again; one over its own vertices frees them with the faces.
TEST(Mesh2, SurfaceOverBorrowedVerticesLeavesThemClean) {
    TDwaDelaunay owner;
    for (const auto& [x, y] : Random(400, 1000, 3))
        owner.AddPoint(x, y, 0, true);
    owner.Mesh2(nullptr);
    const int faces = owner.Tin().FaceCount();
    ASSERT_GT(faces, 0);
    owner.Tin().Clear();
    auto clean = [&owner] {
        for (int i = 0; i < owner.VertexCount(); ++i)
            if (!owner.VertexList()[i]->FEdgeList.empty())
                return false;
        return true;
    };
    ASSERT_TRUE(clean());
    for (bool freed : {false, true}) {
        SCOPED_TRACE(freed);
        {
            auto borrower = std::make_unique<TDwaDelaunay>(owner.VertexList());
            borrower->Mesh2(nullptr);
            EXPECT_EQ(borrower->Tin().FaceCount(), faces);
            EXPECT_FALSE(clean());
            if (!freed)
                borrower->Clear();
        }
        EXPECT_TRUE(clean());
        EXPECT_EQ(owner.VertexCount(), 400);
    }
    owner.Mesh2(nullptr);
    EXPECT_EQ(owner.Tin().FaceCount(), faces);
    owner.CheckTin();
}
