#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "TinTestUtil.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/tin/DwaDelaunay.h"
#include "platform/sys/LargeBlock.h"

using namespace kel;

// A vertex's half-edge list holds a few in place and more on the heap: a
// random run of the operations in use keeps it equal to a std::vector fed
// the same, across the change of storage both ways and through copies and
// moves of lists in either state.
TEST(HalfEdgeList, BehavesAsAVectorAcrossItsStorageChange) {
    std::vector<THalfEdge> pool(64);
    std::mt19937 rng(5);
    THalfEdgeList l;
    std::vector<THalfEdge*> v;
    auto same = [](const THalfEdgeList& a, const std::vector<THalfEdge*>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    };
    for (int step = 0; step < 4000; ++step) {
        const unsigned op = rng() % 10;
        if (op < 5 || v.empty()) {
            THalfEdge* h = &pool[rng() % pool.size()];
            l.push_back(h);
            v.push_back(h);
        } else if (op < 7) {
            const size_t i = rng() % v.size();
            l.erase(l.begin() + i);
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (op == 7) {
            THalfEdge* h = v[rng() % v.size()];
            l.erase(std::remove(l.begin(), l.end(), h), l.end());
            v.erase(std::remove(v.begin(), v.end(), h), v.end());
        } else if (op == 8) {
            THalfEdgeList c(l); // a copy, then moved back in
            ASSERT_TRUE(same(c, v));
            l = THalfEdgeList();
            ASSERT_TRUE(l.empty());
            l = std::move(c);
            ASSERT_TRUE(c.empty());
        } else if (rng() % 8 == 0) {
            l.clear();
            v.clear();
        } else {
            l.reserve(v.size() + rng() % 20);
        }
        ASSERT_TRUE(same(l, v)) << "step " << step;
        ASSERT_GE(l.capacity(), l.size());
        if (v.size() > 40) {
            v.resize(3); // back into the room held in place
            l.erase(l.begin() + 3, l.end());
        }
    }
    THalfEdgeList big;
    for (auto& h : pool)
        big.push_back(&h);
    THalfEdgeList moved(std::move(big));
    EXPECT_EQ(moved.size(), pool.size());
    EXPECT_EQ(moved[63], &pool[63]);
    THalfEdgeList copy;
    copy = moved;
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), moved.begin(), moved.end()));
}

TEST(VertexMatching, EveryThreadStartsAtOneMillimetreInPlan) {
    double tol = 0;
    bool cmp = true;
    bool merged = false, apart = true;
    std::thread t([&] {
        tol = VertexTolerance();
        cmp = Vertex3DCompare();
        TVertexList l;
        TVertexItem* a = l.Add(0, 0, 0, false);
        merged = l.Add(0.0009, 0.0009, 5, false) == a;
        apart = l.Add(0.001, 0, 0, false) != a;
    });
    t.join();
    EXPECT_DOUBLE_EQ(tol, 0.001);
    EXPECT_FALSE(cmp);
    EXPECT_TRUE(merged);
    EXPECT_TRUE(apart);
}

TEST(VertexMatching, PushPopRestoresAndIsPerThread) {
    const double before = VertexTolerance();
    PushVertexTolerance(9);
    EXPECT_DOUBLE_EQ(VertexTolerance(), 1e-3);
    PushVertexTolerance(8);
    EXPECT_DOUBLE_EQ(VertexTolerance(), 1e-8);
    PushVertex3DCompare(true);
    double other = 0;
    std::thread t([&] { other = VertexTolerance(); });
    t.join();
    EXPECT_DOUBLE_EQ(other, 0.001);
    PopVertexTolerance();
    PopVertex3DCompare();
    PopVertexTolerance();
    PopVertexTolerance(); // nothing saved: no change
    EXPECT_DOUBLE_EQ(VertexTolerance(), before);
    EXPECT_FALSE(Vertex3DCompare());
    {
        TVertexMatchGuard g(6, true);
        EXPECT_DOUBLE_EQ(VertexTolerance(), 1e-6);
        EXPECT_TRUE(Vertex3DCompare());
        TVertexList l;
        l.Add(0, 0, 0, false);
        l.Add(0, 0, 1, false);
        EXPECT_EQ(l.Count(), 2);
    }
    EXPECT_DOUBLE_EQ(VertexTolerance(), before);
    EXPECT_FALSE(Vertex3DCompare());
}

namespace {
struct TTwoFaces : ::testing::Test {
    TVertexList vl;
    THalfEdgeTIN tin{&vl};
    TVertexItem *a, *b, *c, *d;
    void SetUp() override {
        a = tin.NewVertex(0, 0, 0);
        b = tin.NewVertex(10, 0, 10);
        c = tin.NewVertex(0, 10, 20);
        d = tin.NewVertex(10, 10, 30);
        ASSERT_NE(tin.AddTriangle(a, b, c, false, 0, true), nullptr);
        ASSERT_NE(tin.AddTriangle(b, d, c, false, 0, true), nullptr);
    }
};
} // namespace

TEST_F(TTwoFaces, TrianglesLinkMatesAndRefuseRepeats) {
    EXPECT_EQ(tin.FaceCount(), 2);
    int mates = 0;
    for (TFaceLoop* F : tin.Faces())
        for (int k = 0; k < 3; ++k)
            mates += F->Edge(k)->FMate != nullptr;
    EXPECT_EQ(mates, 2);
    std::vector<std::string> log;
    tin.FLogList = &log;
    TFaceLoop* F = tin.AddTriangle(a, b, c, false, 0, true);
    TFaceLoop* G = tin.AddTriangle(a, c, b, false, 0, true);
    EXPECT_EQ(F, G);
    EXPECT_EQ(tin.FaceCount(), 2);
    EXPECT_EQ(tin.AddTriangle(a, a, b, false, 0, true), nullptr);
    EXPECT_EQ(tin.FIDCount, 2);
    tin.DeleteTriangle(F);
    EXPECT_EQ(tin.FaceCount(), 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(tin.Face(0)->Edge(k)->FMate, nullptr);
    EXPECT_TRUE(a->FEdgeList.empty());
    tin.DeleteTriangle(nullptr);
}

// The plan extent is that of the corners as they are now: after GetTri,
// after a corner moved, and for a loop of four corners.
TEST_F(TTwoFaces, PlanExtentFollowsTheCorners) {
    TFaceLoop* F = tin.Face(0); // a, b, c
    TFLTrianglePoint T;
    ASSERT_TRUE(F->GetTri(T));
    auto expect = [](const TFLRectX& r, double x1, double y1, double x2, double y2) {
        EXPECT_EQ(r.dX1, x1);
        EXPECT_EQ(r.dY1, y1);
        EXPECT_EQ(r.dX2, x2);
        EXPECT_EQ(r.dY2, y2);
    };
    expect(F->RectX(), 0, 0, 10, 10);
    b->Vertex.x = 14;
    b->Vertex.y = -3;
    expect(F->RectX(), 0, -3, 14, 10);
    EXPECT_TRUE(F->RectX().PtInRect(13, -2));
    ASSERT_TRUE(F->GetTri(T));
    expect(F->RectX(), 0, -3, 14, 10);
    TVertexItem* e = tin.NewVertex(-5, 4, 0);
    TVertexItem* quad[4] = {a, b, d, e};
    tin.DeleteTriangle(tin.Face(1));
    F->SetLoop(quad, 4);
    expect(F->RectX(), -5, -3, 14, 10);
}

// Faces of more than three corners are counted while they hold their extra
// half-edges: a surface dropped whole passes its faces by only while no face
// holds any, so a count that went wrong would leave a loop's half-edges
// unfreed (leak detection) or look at every face for nothing.
TEST_F(TTwoFaces, LoopsOfMoreCornersAreCountedUntilTheirHalfEdgesGo) {
    const size_t before = TFaceLoop::LoopsWithMore();
    TVertexItem* e = tin.NewVertex(-5, 4, 0);
    TVertexItem* quad[4] = {a, b, d, e};
    TVertexItem* tri[3] = {a, b, c};
    TFaceLoop* F = tin.Face(0);
    tin.DeleteTriangle(tin.Face(1));
    F->SetLoop(quad, 4);
    EXPECT_EQ(TFaceLoop::LoopsWithMore(), before + 1);
    F->SetLoop(quad, 4);
    EXPECT_EQ(TFaceLoop::LoopsWithMore(), before + 1) << "a loop made again counts once";
    F->SetLoop(tri, 3);
    EXPECT_EQ(TFaceLoop::LoopsWithMore(), before);
    F->SetLoop(quad, 4);
    ASSERT_NE(tin.AddTriangle(b, d, c, false, 0, true), nullptr);
    EXPECT_EQ(TFaceLoop::LoopsWithMore(), before + 1);
    // Dropped whole with the four-corner loop among its faces: the loop's
    // half-edges go with it.
    tin.ClearWithVertices();
    EXPECT_EQ(tin.FaceCount(), 0);
    EXPECT_EQ(TFaceLoop::LoopsWithMore(), before);
    // The vertices' lists still name the dropped half-edges (the vertices
    // were to go with them): emptied to build on the vertices again.
    for (TVertexItem* v : {a, b, c, d, e})
        v->FEdgeList.clear();
    // And a surface of triangles alone, dropped whole without a look at its
    // faces, can be built and dropped again.
    for (int round = 0; round < 2; ++round) {
        ASSERT_NE(tin.AddTriangle(a, b, c, false, 0, true), nullptr);
        ASSERT_NE(tin.AddTriangle(b, d, c, false, 0, true), nullptr);
        EXPECT_EQ(tin.FaceCount(), 2);
        tin.ClearWithVertices();
        EXPECT_EQ(tin.FaceCount(), 0);
        EXPECT_EQ(TFaceLoop::LoopsWithMore(), before);
        for (TVertexItem* v : {a, b, c, d})
            v->FEdgeList.clear();
    }
}

// The triangle count a surface keeps is that of its faces counted one by
// one after every kind of face edit: faces added one at a time and by a
// sweep's bulk build (with and without its mates), points inserted, faces
// deleted (a four-corner face among them), faces read from a stream with a
// four-corner face, and the surface cleared either way.
TEST_F(TTwoFaces, TriangleCountFollowsEveryFaceEdit) {
    auto counted = [](const THalfEdgeTIN& t) {
        size_t n = 0;
        for (const TFaceLoop* F : t.Faces())
            n += F->EdgeCount() == 3 ? 1 : 0;
        return n;
    };
    auto expectCount = [&](const THalfEdgeTIN& t, size_t want, const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(counted(t), want);
        EXPECT_EQ(t.TriangleCount(), want);
    };
    expectCount(tin, 2, "two triangles added");
    bool mod = false;
    tin.InsertPoint(tin.Face(0), tin.NewVertex(3, 3, 5), mod);
    expectCount(tin, 4, "a point inserted");
    tin.DeleteTriangle(tin.Face(1));
    expectCount(tin, 3, "a triangle deleted");
    // A surface with a four-corner face, written and read back (its own
    // vertices, taken by one surface at a time).
    TVertexList qv;
    THalfEdgeTIN quadTin(&qv);
    TVertexItem* q[5] = {quadTin.NewVertex(0, 0, 0), quadTin.NewVertex(10, 0, 1), quadTin.NewVertex(0, 10, 2),
                         quadTin.NewVertex(10, 10, 3), quadTin.NewVertex(-5, 4, 4)};
    ASSERT_NE(quadTin.AddTriangle(q[0], q[1], q[2], false, 0, true), nullptr);
    ASSERT_NE(quadTin.AddTriangle(q[0], q[2], q[4], false, 0, true), nullptr);
    TVertexItem* quad[4] = {q[0], q[2], q[3], q[1]}; // the stored turn of the triangles
    quadTin.Face(0)->SetLoop(quad, 4);
    for (int i = 0; i < qv.Count(); ++i)
        qv.GetVertexRec(i)->Attr = i;
    TMemoryStream m;
    quadTin.SaveToStream(m);
    quadTin.Clear();
    THalfEdgeTIN read(&qv);
    auto load = [&] {
        m.SetPosition(0);
        read.LoadFromStream(m);
    };
    load();
    ASSERT_EQ(read.FaceCount(), 2);
    expectCount(read, 1, "read with a four-corner face");
    load();
    expectCount(read, 1, "read again over itself");
    for (TFaceLoop* F : read.Faces())
        if (F->EdgeCount() == 4) {
            read.DeleteTriangle(F);
            break;
        }
    expectCount(read, 1, "the four-corner face deleted");
    ASSERT_NE(read.AddTriangle(q[1], q[3], q[2], false, 0, true), nullptr);
    expectCount(read, 2, "a triangle added after");
    load();
    read.Clear();
    ASSERT_NE(read.AddTriangle(q[0], q[1], q[2], false, 0, true), nullptr);
    expectCount(read, 1, "cleared and built again");
    read.Clear();
    load();
    read.ClearWithVertices();
    for (int i = 0; i < qv.Count(); ++i)
        qv.GetVertexRec(i)->FEdgeList.clear();
    ASSERT_NE(read.AddTriangle(q[0], q[1], q[2], false, 0, true), nullptr);
    expectCount(read, 1, "dropped whole and built again");
    // The sweep's bulk build, with and without the mates given.
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked);
        TVertexList sv;
        THalfEdgeTIN sweep(&sv);
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {0.0, 10.0}, {10.0, 10.0}})
            sweep.NewVertex(x, y, 0);
        const std::vector<int> tri = {0, 1, 2, 1, 3, 2};
        const std::vector<int> half = {-1, 5, -1, -1, -1, 1};
        sweep.AddSweepTriangles(tri, linked ? &half : nullptr);
        ASSERT_EQ(sweep.FaceCount(), 2);
        expectCount(sweep, 2, "a sweep's faces");
    }
}

TEST_F(TTwoFaces, HeightsAgreeOnTheSharedSideAndInside) {
    tin.BeginCalcHeight();
    tin.BeginCalcHeight();
    double h = 0;
    // z = x + 2y on both faces.
    ASSERT_TRUE(tin.CalcHeight(TPointX(5, 5), h));
    EXPECT_NEAR(h, 15, 1e-12);
    ASSERT_TRUE(tin.CalcHeight(TPointX(2, 3), h));
    EXPECT_NEAR(h, 8, 1e-12);
    ASSERT_TRUE(tin.CalcHeight(TPointX(10, 10), h));
    EXPECT_NEAR(h, 30, 1e-12);
    EXPECT_FALSE(tin.CalcHeight(TPointX(11, 5), h));
    EXPECT_TRUE(std::isnan(h));
    tin.EndCalcHeight();
    EXPECT_GT(tin.Grid().Count(), 0);
    // A face deleted and made again during the batch is found at once.
    tin.DeleteTriangle(tin.Face(1));
    EXPECT_FALSE(tin.CalcHeight(TPointX(8, 8), h));
    tin.AddTriangle(b, d, c, false, 0, true);
    EXPECT_TRUE(tin.CalcHeight(TPointX(8, 8), h));
    EXPECT_NEAR(h, 24, 1e-12);
    tin.EndCalcHeight();
    EXPECT_EQ(tin.Grid().Count(), 0);
}

TEST(Grid, ExtentWithoutWidthHasNoCells) {
    TVertexList vl;
    THalfEdgeTIN tin(&vl);
    tin.NewVertex(5, 0, 0);
    tin.NewVertex(5, 3, 0);
    tin.BeginCalcHeight();
    double h;
    EXPECT_EQ(tin.Grid().Count(), 0);
    EXPECT_FALSE(tin.CalcHeight(TPointX(5, 1), h));
    tin.EndCalcHeight();

    TFaceLoopGrid g;
    g.Init(0, 0, 10, 5, 100);
    EXPECT_EQ(g.Count(), 10000);
    EXPECT_NEAR(g.XPitch(), 0.1, 1e-15);
    EXPECT_NE(g.GetSquare(10 + 5e-9, 2), nullptr);
    EXPECT_EQ(g.GetSquare(10 + 1e-7, 2), nullptr);
    EXPECT_EQ(g.GetSquare(10 + 5e-9, 2), &g.Item(99 + 40 * 100));
}

TEST(Insertion, CentreInnerSideAndOuterSide) {
    {
        TVertexList vl;
        THalfEdgeTIN tin(&vl);
        TVertexItem* a = tin.NewVertex(0, 0, 0);
        TVertexItem* b = tin.NewVertex(9, 0, 0);
        TVertexItem* c = tin.NewVertex(0, 9, 0);
        TFaceLoop* F = tin.AddTriangle(a, b, c, false, 0, true);
        bool mod = true;
        tin.InsertPoint(F, tin.NewVertex(3, 3, 1), mod);
        EXPECT_EQ(tin.FaceCount(), 3);
        EXPECT_FALSE(mod);
    }
    for (bool outer : {false, true}) {
        SCOPED_TRACE(outer);
        TVertexList vl;
        THalfEdgeTIN tin(&vl);
        TVertexItem* a = tin.NewVertex(0, 0, 0);
        TVertexItem* b = tin.NewVertex(10, 0, 0);
        TVertexItem* c = tin.NewVertex(0, 10, 0);
        TVertexItem* d = tin.NewVertex(10, 10, 0);
        tin.AddTriangle(a, b, c, false, 0, true);
        tin.AddTriangle(b, d, c, false, 0, true);
        tin.BeginCalcHeight();
        // Just off the side, within the 1e-4 side tolerance: moved onto it.
        TVertexItem* v = outer ? tin.NewVertex(5, 0.00005, 0) : tin.NewVertex(5 + 0.00003, 5 - 0.00001, 0);
        bool mod = !outer;
        tin.InsertPoint(v, mod);
        tin.EndCalcHeight();
        EXPECT_EQ(tin.FaceCount(), outer ? 3 : 4);
        EXPECT_EQ(mod, outer);
        EXPECT_NEAR(v->Vertex.x + v->Vertex.y, outer ? 5 : 10, 1e-12);
        if (outer) {
            EXPECT_EQ(v->Vertex.y, 0);
        }
        bool again = false;
        tin.InsertPoint(tin.Face(0), v, again); // already in a face: nothing
        EXPECT_EQ(tin.FaceCount(), outer ? 3 : 4);
    }
}

TEST(Clear, TwoSurfacesClearedOnTwoThreadsStayConsistent) {
    TVertexList shared(false);
    std::vector<std::unique_ptr<TVertexItem>> own;
    for (int i = 0; i < 50; ++i)
        for (int j = 0; j < 50; ++j) {
            own.push_back(std::make_unique<TVertexItem>(i, j, 0));
            shared.AddItem(own.back().get());
        }
    auto build = [&](TDwaDelaunay& d) {
        for (int i = 0; i < 50; ++i)
            for (int j = 0; j < 50; ++j)
                d.AddPoint(i, j, 0, true);
        d.Mesh2(nullptr);
    };
    for (int round = 0; round < 5; ++round) {
        TDwaDelaunay s1, s2;
        build(s1);
        build(s2);
        std::thread t1([&] { s1.Tin().Clear(); });
        std::thread t2([&] { s2.Tin().Clear(); });
        t1.join();
        t2.join();
        for (TVertexItem* v : s1.VertexList().Items())
            EXPECT_TRUE(v->FEdgeList.empty());
        for (TVertexItem* v : s2.VertexList().Items())
            EXPECT_TRUE(v->FEdgeList.empty());
    }
}

TEST(VertexList, RangesRangeCopiesSearchesAndPolygonTests) {
    TVertexList l(true);
    l.Add(0, 0, 5, true);
    l.Add(4, 0, -1, true);
    l.Add(4, 3, 2, true);
    l.Add(0, 3, 7, true);
    TRectX r;
    ASSERT_TRUE(l.GetRangeXY(r));
    EXPECT_EQ(r.dX1, 0);
    EXPECT_EQ(r.dX2, 4);
    EXPECT_EQ(r.dY2, 3);
    double hi = 0, lo = 0;
    ASSERT_TRUE(l.GetRangeZ(hi, lo));
    EXPECT_EQ(hi, 7);
    EXPECT_EQ(lo, -1);
    TVertexList empty(false);
    EXPECT_FALSE(empty.GetRangeXY(r));

    TVertexList c(false);
    EXPECT_EQ(c.AddItems(l, -1, -1, true), 4);
    EXPECT_EQ(c[0], l[3]);
    EXPECT_EQ(c.AddItems(l, 3, 1, false), 0);

    EXPECT_EQ(l.IndexOfVertex(4.0009, 2.9995, 0, 3), 2);
    EXPECT_EQ(l.IndexOfVertex(4.001, 3, 0, 3), -1);
    EXPECT_EQ(l.IndexOfVertex(4, 3, 2.000000005, 0, 3, true), 2);
    EXPECT_EQ(l.IndexOfVertex(4, 3, 2.00000002, 0, 3, true), -1);

    // Either orientation of the polygon; points on sides.
    for (bool rev : {false, true}) {
        if (rev)
            l.Reverse();
        EXPECT_TRUE(l.PtInPolygon(TPointX(2, 1)));
        EXPECT_FALSE(l.PtInPolygon(TPointX(5, 1)));
    }
    EXPECT_TRUE(l.OnlineCheck(TPointX(4, 1.5)));
    EXPECT_FALSE(l.OnlineCheck(TPointX(4, 3.5)));

    // A, B, C, B, D loses the spike C and the second B.
    TMakePolyline p;
    for (TPointX q : {TPointX(0, 0), TPointX(1, 0), TPointX(2, 0), TPointX(1, 0), TPointX(1, 5)})
        p.AddPoint(q);
    EXPECT_TRUE(THalfEdgeTIN::CleanOuterPolyline(p));
    ASSERT_EQ(p.Count(), 3);
    EXPECT_EQ(p[1], TPointX(1, 0));
    EXPECT_EQ(p[2], TPointX(1, 5));
}

TEST(FaceLoop, CornerLookupAndEdgeIndexLists) {
    tintest::TTwoFaceTin t;
    TVertexItem *a = t.a, *b = t.b;
    TFaceLoop* F = t.F;
    TVertexItem* d = t.tin.NewVertex(9, 9, 0);
    THalfEdge *e0, *e1, *e2;
    ASSERT_TRUE(F->InTriVertex(b, e0, e1, e2));
    EXPECT_EQ(e0->FStart, b);
    EXPECT_EQ(e1, e0->FNext);
    EXPECT_EQ(e2->FNext, e0);
    EXPECT_FALSE(F->InTriVertex(d, e0, e1, e2));
    EXPECT_EQ(e0, nullptr);
    std::vector<int> idx;
    EXPECT_TRUE(IndexOfNext(a->FEdgeList, a->FEdgeList[0]->EndVertex()->Attr, idx));
    EXPECT_EQ(idx.size(), 1u);
    EXPECT_FALSE(IndexOfNext(a->FEdgeList, d, idx));
}

namespace {

// Each face as its corners' coordinates, starting at the smallest corner.
std::vector<std::array<double, 6>> FaceCorners(THalfEdgeTIN& tin) {
    std::vector<std::array<double, 6>> out;
    for (TFaceLoop* f : tin.Faces()) {
        if (f->EdgeCount() != 3)
            continue;
        std::array<std::pair<double, double>, 3> c;
        for (int i = 0; i < 3; ++i)
            c[size_t(i)] = {f->Edge(i)->FStart->Vertex.x, f->Edge(i)->FStart->Vertex.y};
        std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
        out.push_back({c[0].first, c[0].second, c[1].first, c[1].second, c[2].first, c[2].second});
    }
    return out;
}

} // namespace

// Vertices made one at a time share blocks; each keeps its own place and
// values, goes back on its own on any thread, and a block is freed with its
// last vertex once no thread takes from it.
TEST(VertexBlocks, VerticesKeepTheirPlacesAndBlocksGoWithTheLastVertex) {
    const size_t before = TVertexItem::LiveBlocks();
    constexpr int kCount = 80000;
    std::vector<TVertexItem*> made;
    std::vector<THalfEdge> edges(12);
    std::thread maker([&] {
        for (int i = 0; i < kCount; ++i) {
            made.push_back(new TVertexItem(i, -i, i * 0.5, i % 7));
            // Some edge lists outgrow the vertex and take heap blocks.
            for (int k = 0; k < (i % 5 == 0 ? 12 : 3); ++k)
                made.back()->AddEdge(&edges[size_t(k)]);
        }
    });
    maker.join();
    const size_t blocks = TVertexItem::LiveBlocks() - before;
    EXPECT_GE(blocks, 3u) << "the vertices should fill several blocks";
    std::vector<TVertexItem*> byPlace = made;
    std::sort(byPlace.begin(), byPlace.end());
    for (size_t k = 1; k < byPlace.size(); ++k)
        ASSERT_GE(reinterpret_cast<char*>(byPlace[k]) - reinterpret_cast<char*>(byPlace[k - 1]),
                  std::ptrdiff_t(sizeof(TVertexItem)))
            << "two vertices overlap";
    std::mt19937 g(3);
    std::vector<int> order(kCount);
    for (int i = 0; i < kCount; ++i)
        order[size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), g);
    // Half go back on a second thread, half on this one.
    std::thread freer([&] {
        for (int k = 0; k < kCount / 2; ++k)
            delete made[size_t(order[size_t(k)])];
    });
    freer.join();
    for (int k = kCount / 2; k + 1 < kCount; ++k) {
        const int i = order[size_t(k)];
        const TVertexItem& v = *made[size_t(i)];
        ASSERT_EQ(v.Vertex.x, i);
        ASSERT_EQ(v.Vertex.y, -i);
        ASSERT_EQ(v.Vertex.z, i * 0.5);
        ASSERT_EQ(v.Attr, i % 7);
        ASSERT_EQ(v.FEdgeList.size(), size_t(i % 5 == 0 ? 12 : 3));
        delete made[size_t(i)];
    }
    EXPECT_EQ(TVertexItem::LiveBlocks() - before, 1u) << "the last vertex keeps its block";
    delete made[size_t(order.back())];
    EXPECT_EQ(TVertexItem::LiveBlocks(), before);
    // A vertex through a unique_ptr, and arrays from the heap.
    auto one = std::make_unique<TVertexItem>(1, 2, 3);
    auto many = std::make_unique<TVertexItem[]>(3);
    many[2].Vertex = one->Vertex;
    EXPECT_EQ(many[2].Vertex.z, 3);
}

// A block freed with its last vertex is kept for the next large block (the
// vertices of a new surface take the memory of the old one), and all of it
// is the next user's: written end to end and read back.
TEST(VertexBlocks, AFreedBlockIsKeptWhollyForTheNextLargeBlock) {
    const size_t limit = largeblock::SetKeptLimit(0);
    largeblock::SetKeptLimit(size_t(1) << 30);
    const size_t before = TVertexItem::LiveBlocks();
    std::vector<TVertexItem*> made;
    // The maker's hold on its last block goes with the thread.
    std::thread maker([&] {
        for (int i = 0; i < 80000; ++i)
            made.push_back(new TVertexItem(i, -i, i * 0.25, i % 5));
    });
    maker.join();
    const size_t blocks = TVertexItem::LiveBlocks() - before;
    ASSERT_GE(blocks, 2u);
    for (TVertexItem* v : made)
        delete v;
    EXPECT_EQ(TVertexItem::LiveBlocks(), before);
    EXPECT_EQ(largeblock::KeptBytes(), blocks * largeblock::kHuge);
    std::vector<largeblock::TBlockArray<uint64_t>> again;
    for (size_t k = 0; k < blocks; ++k) {
        again.emplace_back(largeblock::kHuge / sizeof(uint64_t));
        largeblock::TBlockArray<uint64_t>& a = again.back();
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = i ^ (k << 40);
    }
    EXPECT_EQ(largeblock::KeptBytes(), 0u) << "each block should be taken again";
    size_t wrong = 0;
    for (size_t k = 0; k < blocks; ++k)
        for (size_t i = 0; i < again[k].size(); ++i)
            wrong += again[k][i] != (i ^ (k << 40));
    EXPECT_EQ(wrong, 0u);
    again.clear();
    largeblock::SetKeptLimit(0);
    largeblock::SetKeptLimit(limit);
}

// A surface on vertices from the blocks is the surface on the same points
// held as heap vertices (one array, lent to the list).
TEST(VertexBlocks, SurfaceOnBlockVerticesIsTheSurfaceOnHeapVertices) {
    std::mt19937_64 g(11);
    std::uniform_real_distribution<double> u(0, 100);
    std::vector<dVertex> pts(4000);
    for (dVertex& p : pts)
        p = {u(g), u(g), u(g) * 0.1};
    TDwaDelaunay blocks;
    for (const dVertex& p : pts)
        blocks.AddPoint(p.x, p.y, p.z, true);
    blocks.Mesh2(nullptr);
    auto heap = std::make_unique<TVertexItem[]>(pts.size());
    TDwaDelaunay lent;
    for (size_t i = 0; i < pts.size(); ++i) {
        heap[i].Vertex = pts[i];
        lent.VertexList().AddItem(&heap[i]);
    }
    lent.Mesh2(nullptr);
    ASSERT_GT(blocks.Tin().FaceCount(), 7000);
    EXPECT_EQ(FaceCorners(blocks.Tin()), FaceCorners(lent.Tin()));
    // The lent vertices stay the array's.
    lent.Tin().Clear();
    lent.VertexList().Items().clear();
}
