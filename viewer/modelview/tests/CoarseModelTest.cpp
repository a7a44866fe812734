// The coarse copy of the display data: the triangle budget, the shape of
// the thinned surface against the full one, tile borders that still meet,
// polylines that keep their ends and a segment, colours that stay with
// their points, the same result on any pool, and safe odd input.
#include <gtest/gtest.h>

#include "viewer/modelview/CoarseModel.h"
#include "viewer/modelview/CoarseView.h"
#include "viewer/modelview/ModelGL.h"

#include "engine/drawing/PolylineList.h"
#include "platform/sys/ThreadPool.h"

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <set>

using namespace kel;

namespace {

constexpr double kAmp = 5, kKx = 40, kKy = 50;
double Surface(double x, double y) {
    return kAmp * std::sin(x / kKx) * std::cos(y / kKy);
}
// The steepest slope of Surface.
constexpr double kSlope = kAmp / kKx + kAmp / kKy;

// A colour that is a function of the height alone.
TGlRGB ColourOf(double z) {
    const float f = float(z); // as the batch keeps it
    return {uint8_t(int(std::lround(f * 20.f + 128.f)) & 0xFF), uint8_t(7), uint8_t(9)};
}

// The lattice (N x N points, Step apart from (X0, 0)) as triangle corners,
// counter-clockwise from above.
std::vector<TPointX> LatticeTriangles(int N, double Step, double X0 = 0, double W = -1) {
    std::vector<TPointX> t;
    const double w = W < 0 ? (N - 1) * Step : W;
    const int nx = int(std::lround(w / Step)) + 1;
    auto p = [&](int i, int j) {
        const double x = X0 + i * Step, y = j * Step;
        return TPointX{x, y, Surface(x, y)};
    };
    for (int i = 0; i + 1 < nx; ++i)
        for (int j = 0; j + 1 < N; ++j) {
            t.insert(t.end(), {p(i, j), p(i + 1, j), p(i + 1, j + 1)});
            t.insert(t.end(), {p(i, j), p(i + 1, j + 1), p(i, j + 1)});
        }
    return t;
}

std::vector<TGlRGB> Colours(const std::vector<TPointX>& Pts) {
    std::vector<TGlRGB> c;
    for (const auto& p : Pts)
        c.push_back(ColourOf(p.dZ));
    return c;
}

// Display data of one mesh batch: the lattice as a triangle run.
TVMDisplayData LatticeData(int N, double Step) {
    TVMDisplayData d;
    d.Empty = false;
    TVMBatch& b = d.Meshes.emplace_back();
    const auto t = LatticeTriangles(N, Step);
    b.Add(TVMPrim::Triangles, t, Colours(t), 0, true);
    return d;
}

// The height of a batch's triangle runs at (x, y) in plan; NaN outside.
double HeightAt(const TVMBatch& B, double x, double y) {
    for (const TVMRun& r : B.Runs) {
        if (r.Prim != TVMPrim::Triangles)
            continue;
        for (int i = r.First; i + 2 < r.First + r.Count; i += 3) {
            const float* a = &B.Xyz[size_t(i) * 3];
            const double x0 = a[0], y0 = a[1], x1 = a[3], y1 = a[4], x2 = a[6], y2 = a[7];
            const double d = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
            if (d == 0)
                continue;
            const double l0 = ((y1 - y2) * (x - x2) + (x2 - x1) * (y - y2)) / d;
            const double l1 = ((y2 - y0) * (x - x2) + (x0 - x2) * (y - y2)) / d;
            const double l2 = 1 - l0 - l1;
            if (l0 >= -1e-9 && l1 >= -1e-9 && l2 >= -1e-9)
                return l0 * a[2] + l1 * a[5] + l2 * a[8];
        }
    }
    return std::numeric_limits<double>::quiet_NaN();
}

TEST(CoarseModel, SurfaceWithinBudgetAndCloseToTheFullSurface) {
    const TVMDisplayData full = LatticeData(160, 1.0); // 50 562 triangles
    const int64_t budget = 4000;
    const auto c = MakeCoarseData(full, budget, nullptr);
    ASSERT_TRUE(c);
    EXPECT_LE(c->Triangles, budget);
    EXPECT_GT(c->Triangles, budget / 4); // not thinned far beyond the need
    const TVMBatch& b = c->Data.Meshes.at(0);
    ASSERT_EQ(b.Runs.size(), 1u);
    EXPECT_TRUE(b.Runs[0].Lighting);
    // Every triangle spans an area and faces up, as the full surface does;
    // every corner keeps the colour of its height.
    for (int i = 0; i + 2 < b.VertexCount(); i += 3) {
        const float* a = &b.Xyz[size_t(i) * 3];
        const double cz = (a[3] - a[0]) * (a[7] - a[1]) - (a[4] - a[1]) * (a[6] - a[0]);
        EXPECT_GT(cz, 0) << "triangle " << i / 3;
        for (int k = 0; k < 3; ++k) {
            const TGlRGB want = ColourOf(a[3 * k + 2]);
            EXPECT_EQ(b.Rgb[size_t(i + k)].r, want.r);
        }
    }
    // Inside, away from the edge by two cells, the coarse surface covers
    // every point within the clustering tolerance of the full height.
    const double tol = c->Cell * kSlope;
    int probes = 0;
    for (double x = 2 * c->Cell; x < 159 - 2 * c->Cell; x += 3.7)
        for (double y = 2 * c->Cell; y < 159 - 2 * c->Cell; y += 4.3) {
            const double h = HeightAt(b, x, y);
            ASSERT_FALSE(std::isnan(h)) << "a hole at " << x << ", " << y;
            EXPECT_NEAR(h, Surface(x, y), tol) << x << ", " << y;
            ++probes;
        }
    EXPECT_GT(probes, 1000);
}

TEST(CoarseModel, NoCopyWhenTheDataFitsOrIsUnusable) {
    EXPECT_FALSE(MakeCoarseData(TVMDisplayData(), 10, nullptr));
    EXPECT_FALSE(MakeCoarseData(LatticeData(10, 1.0), 1000, nullptr)) << "162 triangles fit";
    EXPECT_FALSE(MakeCoarseData(LatticeData(10, 1.0), 0, nullptr));
    // Triangles on one line: no area to size a grid by.
    TVMDisplayData flat;
    flat.Empty = false;
    std::vector<TPointX> t;
    for (int i = 0; i < 300; ++i)
        t.insert(t.end(), {{double(i), 0, 0}, {i + 1.0, 0, 0}, {i + 2.0, 0, 0}});
    flat.Figures.Add(TVMPrim::Triangles, t, std::vector<TGlRGB>(t.size()), 0, false);
    EXPECT_FALSE(MakeCoarseData(flat, 10, nullptr));
    // Separate small triangles: every corner on an edge, and a grid that
    // would fit them to the budget drops them all.
    TVMDisplayData apart;
    apart.Empty = false;
    t.clear();
    for (int i = 0; i < 300; ++i)
        t.insert(t.end(), {{i * 3.0, 0, 0}, {i * 3.0 + 1, 0, 0}, {i * 3.0, 1, 0}});
    apart.Figures.Add(TVMPrim::Triangles, t, std::vector<TGlRGB>(t.size()), 0, false);
    EXPECT_FALSE(MakeCoarseData(apart, 10, nullptr));
}

TEST(CoarseModel, CornersThatAreNotFiniteLeaveTheirTrianglesOut) {
    TVMDisplayData d = LatticeData(60, 1.0);
    TVMBatch& b = d.Meshes[0];
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (size_t i = 0; i < b.Xyz.size(); i += 301)
        b.Xyz[i] = nan;
    b.Xyz[5] = std::numeric_limits<float>::infinity();
    const auto c = MakeCoarseData(d, 500, nullptr);
    ASSERT_TRUE(c);
    EXPECT_LE(c->Triangles, 500);
    EXPECT_GT(c->Triangles, 0);
    for (float v : c->Data.Meshes[0].Xyz)
        ASSERT_TRUE(std::isfinite(v));
}

// Two photo tiles side by side (the border at x = 40) over the lattice,
// draped as the raster list does: per tile its triangles and their
// texture coordinates.
struct TTwoTiles {
    TPolylineList Xyz[2], Uv[2];
    std::string File[2] = {"left", "right"};
    TVMDisplayData Data;
    TTwoTiles() {
        Data.Empty = false;
        TVMBatch& b = Data.Meshes.emplace_back();
        b.TilesAt = 0;
        for (int k = 0; k < 2; ++k) {
            const auto t = LatticeTriangles(81, 0.5, k * 40.0, 40.0);
            for (size_t i = 0; i < t.size(); i += 3) {
                Xyz[k]
                    .Items(Xyz[k].Add())
                    .Points()
                    .assign(t.begin() + std::ptrdiff_t(i), t.begin() + std::ptrdiff_t(i) + 3);
                TMakePolyline& uv = Uv[k].Items(Uv[k].Add());
                for (int e = 0; e < 3; ++e)
                    uv.Points().push_back(
                        {(t[i + size_t(e)].dX - k * 40.0) / 40.0, t[i + size_t(e)].dY / 40.0, 0});
            }
            b.Tiles.push_back({&File[k], &Xyz[k], &Uv[k]});
        }
    }
};

// The points of a tile mesh's vertices that lie on x = X.
std::set<std::pair<float, float>> OnLine(const TVMTileMesh& M, float X) {
    std::set<std::pair<float, float>> s;
    for (size_t v = 0; v + 7 < M.Vertices.size(); v += 8)
        if (M.Vertices[v] == X)
            s.insert({M.Vertices[v + 1], M.Vertices[v + 2]});
    return s;
}

TEST(CoarseModel, TileBordersKeepTheirVerticesAndMeet) {
    TTwoTiles tiles;
    const auto c = MakeCoarseData(tiles.Data, 3000, nullptr);
    ASSERT_TRUE(c);
    EXPECT_LE(c->Triangles, 3000);
    const TVMBatch& b = c->Data.Meshes[0];
    ASSERT_EQ(b.Tiles.size(), 2u);
    EXPECT_EQ(b.TilesAt, 0);
    const TVMTileMesh* m[2] = {b.Tiles[0].Mesh, b.Tiles[1].Mesh};
    ASSERT_TRUE(m[0] && m[1]);
    EXPECT_EQ(b.Tiles[1].File, &tiles.File[1]);
    // Every full vertex on the common border is in both coarse tiles.
    const auto full = OnLine(TileMesh(tiles.Data.Meshes[0].Tiles[0], 0), 40.f);
    EXPECT_EQ(full.size(), 81u);
    EXPECT_EQ(OnLine(*m[0], 40.f), full);
    EXPECT_EQ(OnLine(*m[1], 40.f), full);
    for (int k = 0; k < 2; ++k) {
        const auto& v = m[k]->Vertices;
        const auto& ix = m[k]->Indices;
        ASSERT_EQ(ix.size() % 3, 0u);
        for (size_t i = 0; i < ix.size(); i += 3) {
            const float* p[3] = {&v[size_t(ix[i]) * 8], &v[size_t(ix[i + 1]) * 8], &v[size_t(ix[i + 2]) * 8]};
            // Texture coordinates by the tile's own placement.
            for (const float* q : p) {
                EXPECT_NEAR(q[6], (q[0] - k * 40.0) / 40.0, 1e-6);
                EXPECT_NEAR(q[7], q[1] / 40.0, 1e-6);
            }
            // The last corner carries the face's unit normal (flat shading).
            const double a[3] = {p[0][0], p[0][1], p[0][2]}, bb[3] = {p[1][0], p[1][1], p[1][2]},
                         cc[3] = {p[2][0], p[2][1], p[2][2]};
            double n[3];
            UnitFaceNormal(a, bb, cc, n);
            EXPECT_GT(n[2], 0);
            for (int e = 0; e < 3; ++e)
                EXPECT_NEAR(p[2][3 + e], n[e], 1e-5);
        }
    }
}

TEST(CoarseModel, ClusterMeshFixesEdgesAndCutBorders) {
    // The left half of a lattice cut at x = 20: its fixed vertices are its
    // outline, nothing inside.
    const auto t = LatticeTriangles(41, 1.0, 0, 20);
    std::vector<float> xyz;
    for (const auto& p : t)
        xyz.insert(xyz.end(), {float(p.dX), float(p.dY), float(p.dZ)});
    TVMClusterMesh m(xyz.data(), 3, nullptr, xyz.size() / 3);
    EXPECT_EQ(m.TriangleCount(), t.size() / 3);
    EXPECT_NEAR(m.Area(), 20 * 40, 20.0); // the lattice's plan area, a little more for its slopes
    size_t outline = 0;
    for (uint32_t c : m.FixedVertices()) {
        const float x = xyz[size_t(c) * 3], y = xyz[size_t(c) * 3 + 1];
        EXPECT_TRUE(x == 0 || x == 20 || y == 0 || y == 40) << x << ", " << y;
        ++outline;
    }
    EXPECT_EQ(outline, size_t(2 * 21 + 2 * 39));
    // Without a grid every triangle stays.
    EXPECT_EQ(m.CoarseCount(0).Triangles, t.size() / 3);
}

TEST(CoarseModel, ThinnedPolylines) {
    struct TCase {
        const char* Name;
        std::vector<TPointX> Pts;
        double Tol;
        std::vector<uint32_t> Keep;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<TCase> cases = {
        {"empty", {}, 1, {}},
        {"one segment", {{0, 0, 0}, {0.1, 0, 0}}, 1, {0, 1}},
        {"short zigzag to its ends", {{0, 0, 0}, {0.3, 0.2, 0}, {0.6, 0, 0}, {0.9, 0.2, 0}}, 1, {0, 3}},
        {"points a tolerance apart stay",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2.5, 0, 0}, {3, 0, 0}},
         1,
         {0, 1, 2, 4}},
        {"heights count", {{0, 0, 0}, {0, 0, 2}, {0, 0, 2.1}, {0, 0, 4}}, 1, {0, 1, 3}},
        {"a small ring keeps its farthest point",
         {{0, 0, 0}, {0.2, 0, 0}, {0.2, 0.3, 0}, {0, 0.2, 0}, {0, 0, 0}},
         1,
         {0, 2, 4}},
        {"no tolerance keeps all", {{0, 0, 0}, {0.1, 0, 0}, {0.2, 0, 0}}, 0, {0, 1, 2}},
        {"a point that is not finite stays",
         {{0, 0, 0}, {nan, 0, 0}, {0.1, 0, 0}, {0.2, 0, 0}},
         1,
         {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        std::vector<float> f;
        for (const auto& p : c.Pts)
            f.insert(f.end(), {float(p.dX), float(p.dY), float(p.dZ)});
        EXPECT_EQ(ThinPolyline(f.data(), 3, c.Pts.size(), c.Tol), c.Keep) << c.Name;
    }
}

// A surface with many short polylines over it, in the figures batch.
TVMDisplayData SurfaceAndPolylines() {
    TVMDisplayData d = LatticeData(120, 1.0);
    for (int i = 0; i < 400; ++i) {
        std::vector<TPointX> pl;
        const double x0 = (i % 20) * 5.0, y0 = (i / 20) * 5.0;
        for (int k = 0; k < 10; ++k)
            pl.push_back({x0 + k * 0.4, y0 + (k % 2) * 0.5, Surface(x0, y0) + 1});
        std::vector<TGlRGB> c(pl.size(), TGlRGB{uint8_t(i), 2, 3});
        c.back() = {uint8_t(i), 200, 100};
        d.Figures.Add(TVMPrim::LineStrip, pl, c, 0, i % 2 == 0);
        if (i % 50 == 0)
            d.Figures.Add(TVMPrim::Points, pl, c, 0, false, 255, 2.f);
    }
    d.Texts.push_back({1, 2, 3, "label"});
    return d;
}

TEST(CoarseModel, PolylinesKeepTheirEndsColoursAndASegment) {
    const TVMDisplayData full = SurfaceAndPolylines();
    const auto c = MakeCoarseData(full, 3000, nullptr);
    ASSERT_TRUE(c);
    const TVMBatch& f = full.Figures;
    const TVMBatch& g = c->Data.Figures;
    EXPECT_EQ(c->Data.Texts.size(), 1u);
    // The coarse line vertices by position: their colour and lighting.
    struct TSeen {
        TGlRGB Colour;
        bool Lit;
    };
    std::map<std::array<float, 3>, TSeen> seen;
    int64_t segments = 0, points = 0;
    for (const TVMRun& r : g.Runs) {
        if (r.Prim == TVMPrim::Points) {
            points += r.Count;
            continue;
        }
        ASSERT_EQ(r.Prim, TVMPrim::Lines);
        ASSERT_EQ(r.Count % 2, 0);
        segments += r.Count / 2;
        for (int i = r.First; i < r.First + r.Count; ++i)
            seen[{g.Xyz[size_t(i) * 3], g.Xyz[size_t(i) * 3 + 1], g.Xyz[size_t(i) * 3 + 2]}] = {
                g.Rgb[size_t(i)], r.Lighting};
    }
    int64_t strips = 0, fullPoints = 0;
    for (const TVMRun& r : f.Runs) {
        if (r.Prim == TVMPrim::Points) {
            fullPoints += r.Count;
            continue;
        }
        ++strips;
        for (int i : {r.First, r.First + r.Count - 1}) {
            const auto it =
                seen.find({f.Xyz[size_t(i) * 3], f.Xyz[size_t(i) * 3 + 1], f.Xyz[size_t(i) * 3 + 2]});
            ASSERT_NE(it, seen.end()) << "an end of strip " << strips << " is gone";
            EXPECT_EQ(it->second.Colour.g, f.Rgb[size_t(i)].g);
            EXPECT_EQ(it->second.Lit, r.Lighting);
        }
    }
    EXPECT_EQ(points, fullPoints) << "points as they are";
    EXPECT_GE(segments, strips) << "a segment for every polyline";
    EXPECT_LT(segments, SegmentCount(full));
    EXPECT_EQ(c->Segments, segments);
}

TEST(CoarseModel, StripsOfOneKindShareARun) {
    TVMDisplayData d = LatticeData(60, 1.0);
    for (int i = 0; i < 100; ++i) {
        const std::vector<TPointX> pl = {{i * 1.0, 0, 0}, {i + 0.1, 0.1, 0}, {i + 0.2, 0.5, 0}};
        d.Figures.Add(TVMPrim::LineStrip, pl, std::vector<TGlRGB>(3), 0, i >= 50);
    }
    d.Figures.TilesAt = 25; // the tiles' place between strips 24 and 25
    const auto c = MakeCoarseData(d, 500, nullptr);
    ASSERT_TRUE(c);
    const TVMBatch& g = c->Data.Figures;
    ASSERT_EQ(g.Runs.size(), 3u);
    EXPECT_EQ(g.TilesAt, 1);
    EXPECT_EQ(g.Runs[0].Count, 25 * 2);
    EXPECT_EQ(g.Runs[1].Count, 25 * 2);
    EXPECT_FALSE(g.Runs[1].Lighting);
    EXPECT_EQ(g.Runs[2].Count, 50 * 2);
    EXPECT_TRUE(g.Runs[2].Lighting);
}

TEST(CoarseModel, SameCopyOnEveryPool) {
    TTwoTiles tiles;
    TVMDisplayData d = SurfaceAndPolylines();
    d.Meshes.push_back(tiles.Data.Meshes[0]);
    std::unique_ptr<TVMCoarseData> first;
    for (int workers : {0, 1, 8}) {
        TThreadPool pool(workers);
        const auto c = MakeCoarseData(d, 5000, &pool);
        ASSERT_TRUE(c) << workers;
        if (!first) {
            first = std::make_unique<TVMCoarseData>();
            first->Cell = c->Cell;
            first->Data = c->Data;
            for (const auto& m : c->TileMeshes)
                first->TileMeshes.push_back(std::make_unique<TVMTileMesh>(*m));
            continue;
        }
        EXPECT_EQ(c->Cell, first->Cell) << workers;
        for (size_t i = 0; i < d.Meshes.size(); ++i) {
            EXPECT_EQ(c->Data.Meshes[i].Xyz, first->Data.Meshes[i].Xyz) << workers;
        }
        EXPECT_EQ(c->Data.Figures.Xyz, first->Data.Figures.Xyz) << workers;
        ASSERT_EQ(c->TileMeshes.size(), first->TileMeshes.size());
        for (size_t i = 0; i < c->TileMeshes.size(); ++i) {
            EXPECT_EQ(c->TileMeshes[i]->Vertices, first->TileMeshes[i]->Vertices) << workers;
            EXPECT_EQ(c->TileMeshes[i]->Indices, first->TileMeshes[i]->Indices) << workers;
        }
    }
}

TEST(CoarseModel, CancelledBuildGivesNothing) {
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(MakeCoarseData(LatticeData(100, 1.0), 1000, nullptr, &cancel));
}

} // namespace

namespace {

TEST(CoarseView, BuildsOnThePoolOnceAndStopsWhenDropped) {
    const TVMDisplayData d = LatticeData(100, 1.0);
    TVMCoarseView v(2000);
    std::atomic<int> calls{0};
    v.Start(d, [&] { ++calls; });
    v.Start(d, [&] { ++calls; }); // started already: no second build
    v.Wait();
    ASSERT_TRUE(v.Ready());
    EXPECT_EQ(calls, 1);
    EXPECT_LE(v.Data()->Triangles, 2000);
    EXPECT_FALSE(v.LastCoarse());
    v.Drop(false);
    EXPECT_FALSE(v.Started());
    EXPECT_FALSE(v.Ready());
    // Data that fits the budget as it is: no copy and no call.
    const TVMDisplayData small = LatticeData(5, 1.0);
    v.Start(small, [&] { ++calls; });
    v.Wait();
    EXPECT_TRUE(v.Started());
    EXPECT_FALSE(v.Ready());
    EXPECT_EQ(calls, 1);
    v.Drop(false);
    // Dropped while it may still run: afterwards nothing is left.
    const TVMDisplayData big = LatticeData(300, 1.0);
    v.Start(big, [&] { ++calls; });
    v.Drop(false);
    EXPECT_FALSE(v.Ready());
    EXPECT_LE(calls, 2);
}

} // namespace
