#include <gtest/gtest.h>

#include <random>
#include <set>
#include <thread>

#include "TinTestUtil.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/Predicates.h"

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
