/*
 * Checks how height points and polylines of a drawing become TIN surfaces, on two levels. Some
 * tests call TMakeMeshVertexClass directly and look at the vertices, edges and chain state it ends
 * up with; two of these feed a pair of such objects the same input by different calls and compare
 * them by value and in order. The others run MakeTinFromDrawing on a drawing held in memory:
 * figures are appended to the top block of TDrawing, TWindow hands that drawing and a TLuxFile to
 * the maker, and the results are read back from the file's mesh list and the drawing's figure
 * list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <new>

#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/HalfEdge.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/MeshMaking.h"
#include "engine/tin/TinFigures.h"
#include "engine/tin/tests/LuxTestUtil.h"

using namespace kel;
using namespace kel::luxtest;

namespace {

// Points one unit apart along X from 0, so a point's index is also its X: Line(36) runs from 0 to
// 35. The culling test reads its expected lists that way.
std::vector<TPointX> Line(int n, double z0 = 1) {
    std::vector<TPointX> p;
    for (int i = 0; i < n; ++i)
        p.emplace_back(i, 0, z0);
    return p;
}

// A minimal drawing with one block, numbered 0, that is both first and last, and two visible
// layers: 5 for height figures and 4094 for area polygons. It owns the plot control and deletes it
// at the end, so whatever points into it must not outlive it.
struct TDrawing {
    TPlotCtl* P = NewPlotCtl();
    TDrawing() {
        TBlock* b = NewBlock();
        b->nBlock = 0;
        P->lpTopBlock = P->lpLastBlock = b;
        for (int no : {5, 4094}) {
            TSetLayer l{};
            l.nNo = no;
            l.bVisible = -1;
            brelAddSetLayer(P, no, &l);
        }
    }
    ~TDrawing() { DeletePlotCtl(P); }
    void Poly(uint32_t type, uint16_t layer, const std::vector<TPointX>& pts) {
        // BrelAllocMem gives raw memory, so the constructor is run in place before AllocPolyLine
        // works on the fields.
        auto* pl = static_cast<TPolyLine*>(BrelAllocMem(sizeof(TPolyLine)));
        new (pl) TPolyLine();
        AllocPolyLine(*pl, int32_t(pts.size()));
        for (size_t i = 0; i < pts.size(); ++i)
            pl->lpPoint[i] = pts[i];
        TBlock* b = P->lpTopBlock;
        THeader* h = NewHeader();
        h->nType = type;
        h->nLayer = layer;
        h->lpData = pl;
        h->bPlot = true;
        h->nAllowZ = 2;
        h->lpParent = b;
        (b->lpLast ? b->lpLast->lpNext : b->lpTop) = h;
        // Moved only after the line above has linked the figure in, because that link is found
        // through the old lpLast: the last figure's lpNext, or the block's lpTop while the block
        // is empty.
        b->lpLast = h;
    }
};

// The window as the mesh maker sees it: only the drawing and the surface file are real, every
// other call does nothing or returns null or false. Both are held by reference, so they are
// declared before the window and outlive it.
struct TWindow : IBrelInterface {
    TDrawing& D;
    TLuxFile& Lux;
    TWindow(TDrawing& d, TLuxFile& l) : D(d), Lux(l) {}
    void ShowGuideMes(unsigned) override {}
    void UpdateDRect() override {}
    void AllRedraw() override {}
    void* GetHWND() override { return nullptr; }
    TPlotCtl* GetPlotCtl() override { return D.P; }
    TLuxFile* GetLux() override { return &Lux; }
    TMgrCtrl* GetGrCtl() override { return nullptr; }
    bool GetViewAngle(TSetViewAngle&) override { return false; }
    THeader* MakeText(double, double, double, double, uint32_t, const AnsiString&, int32_t, int32_t,
                      int32_t) override {
        return nullptr;
    }
    void RegisterFigures(const std::vector<THeader*>&) override {}
};

TMakeMeshInfoRec Settings() {
    TMakeMeshInfoRec s;
    TMakeMeshLayerInfo l;
    l.FLayerNo = 5;
    s.FLayerInfo.push_back(l);
    return s;
}

// Height points over a 30 x 30 square on layer 5.
void Ground(TDrawing& d) {
    // Sixteen polylines, each from a grid node to a point 0.5 further in X and Y at the same
    // height. The heights rise with X from 5 to 8 and the points reach out to 30.5, which is why
    // the area rings used with this ground go to 31.
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 3; ++j)
            d.Poly(BREL_POLYLINE, 5,
                   {{i * 10.0, j * 10.0, 5.0 + i}, {i * 10.0 + 0.5, j * 10.0 + 0.5, 5.0 + i}});
}

} // namespace

TEST(MeshMaking, CullingModes) {
    TCullingPolyline cull;
    cull.FLimLen = 10;
    cull.FLimRad = 1;
    std::vector<TPointX> out;
    // With the flag set, the four points come out as five. The calls below pass false and get no
    // extra point.
    TMakeMeshVertexClass::GetOptPolyline(out, Line(4), true, cull, 0);
    EXPECT_EQ(out.size(), 5u);
    // Mode 2 thins by length: with FLimLen 10 and points 1 apart it keeps 0, 10, 20 and 30, and
    // also the end point 35, though that is only 5 further on. The call must replace what out
    // holds, as the previous result is still in it.
    TMakeMeshVertexClass::GetOptPolyline(out, Line(36), false, cull, 2);
    std::vector<double> xs;
    for (const auto& p : out)
        xs.push_back(p.dX);
    EXPECT_EQ(xs, (std::vector<double>{0, 10, 20, 30, 35}));
    auto stepped = Line(36);
    // A jump in height at 17 keeps that point and its neighbours 16 and 18. The length then counts
    // from 18, not from 10 or 20: the next point kept is 28, and 38 would lie past the end, so 35
    // closes the list.
    stepped[17].dZ = 9;
    TMakeMeshVertexClass::GetOptPolyline(out, stepped, false, cull, 2);
    xs.clear();
    for (const auto& p : out)
        xs.push_back(p.dX);
    EXPECT_EQ(xs, (std::vector<double>{0, 10, 16, 17, 18, 28, 35}));
    // A straight line of one height keeps only its ends by angle culling.
    TMakeMeshVertexClass::GetOptPolyline(out, Line(6), false, cull, 3);
    EXPECT_EQ(out.size(), 2u);
}

TEST(MeshMaking, AreaLimitsPointsAndCutsPolylines) {
    const std::vector<TPointX> area{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    TCullingPolyline cull;
    {
        // The border belongs to the area: the point at X 10 is taken, the one at 10.01 is not, so
        // one vertex remains.
        TMakeMeshVertexClass v(&area);
        v.AddPolyline({{10, 5, 1}}, false, true, cull, 0, 0);
        v.AddPolyline({{10.01, 5, 1}}, false, true, cull, 0, 0);
        EXPECT_EQ(v.VertexTree.ItemCount(), 1);
    }
    {
        // Out, in, out, in again: two pieces ending at the crossings.
        TMakeMeshVertexClass v(&area);
        // The path enters at (0, 2), leaves at (10, 2), comes back at (10, 8) and leaves at (5,
        // 10). Each piece has one inner corner, hence two edges each and four in all; the stretch
        // along X 15 gives none.
        v.AddPolyline({{-5, 2, 0}, {5, 2, 10}, {15, 2, 20}, {15, 8, 20}, {5, 8, 30}, {5, 20, 30}}, false,
                      true, cull, 0, 0);
        EXPECT_EQ(v.EdgeList.Count(), 4);
        // The first edge climbs from 0 at X -5 to 10 at X 5, so halfway, at X 0, the cut must have
        // the interpolated height 5.
        bool crossingHeight = false;
        for (int i = 0; i < v.EdgeList.Count(); ++i)
            for (TVertexItem* e : {v.EdgeList.GetItems(i)->v1, v.EdgeList.GetItems(i)->v2})
                if (e->Vertex.x == 0 && std::fabs(e->Vertex.z - 5) < 1e-9)
                    crossingHeight = true;
        EXPECT_TRUE(crossingHeight);
    }
    {
        // Heights at 0 split the edge chain with the zero skip on.
        TMakeMeshVertexClass v(nullptr);
        // Switched on only for this last block, since the polyline above starts at height 0 and
        // needs that point to form its first crossing. Here the point at X 2 drops out, and the
        // edges 0-1 and 3-4 remain with no edge bridging the gap.
        cull.FSkipZero = true;
        v.AddPolyline({{0, 0, 1}, {1, 0, 1}, {2, 0, 0}, {3, 0, 1}, {4, 0, 1}}, false, true, cull, 0, 0);
        EXPECT_EQ(v.VertexTree.ItemCount(), 4);
        EXPECT_EQ(v.EdgeList.Count(), 2);
    }
}

TEST(MeshMaking, OneMeshPerAreaAndSelfCrossingAreasIgnored) {
    TestDir();
    // No ring gives one mesh over everything, and two rectangles sharing the border X = 15 give
    // one each. The bow tie crosses itself at (15, 15) and counts as no ring, so the result is
    // again one mesh.
    struct TCase {
        std::vector<std::vector<TPointX>> Areas;
        int Meshes;
    } cases[] = {
        {{}, 1},
        {{{{-1, -1, 0}, {15, -1, 0}, {15, 31, 0}, {-1, 31, 0}},
          {{15, -1, 0}, {31, -1, 0}, {31, 31, 0}, {15, 31, 0}}},
         2},
        {{{{-1, -1, 0}, {31, 31, 0}, {31, -1, 0}, {-1, 31, 0}}}, 1}, // a bow tie
    };
    for (const auto& c : cases) {
        TDrawing d;
        Ground(d);
        for (const auto& a : c.Areas)
            d.Poly(BREL_POLYGON, 4094, a);
        TLuxFile lux;
        TWindow w(d, lux);
        std::string err;
        TMeshMakingCallbacks cb;
        cb.Error = [&](const std::string& m) { err = m; };
        ASSERT_TRUE(MakeTinFromDrawing(&w, true, Settings(), cb)) << err;
        // Stops the test on a mismatch, because the loop below indexes the list up to the expected
        // count.
        ASSERT_EQ(lux.MeshList().Count(), c.Meshes);
        int faces = 0;
        for (int i = 0; i < c.Meshes; ++i) {
            EXPECT_GT(lux.MeshList().GetItems(i).Tin().FaceCount(), 0);
            EXPECT_EQ(lux.MeshList().GetAttr(i).Desc, "ExistingGround");
            faces += lux.MeshList().GetItems(i).Tin().FaceCount();
        }
        EXPECT_TRUE(lux.MeshList().IsLuV40());
        EXPECT_EQ(int(HasLayerFigure(*d.P, {LU_TIN})), 1);
        // Each face of each mesh is drawn as one figure on layer LU_TIN in the same block as the
        // input, so the figures are counted against the faces summed over all meshes.
        int tinFigures = 0;
        for (THeader* h = d.P->lpTopBlock->lpTop; h; h = h->lpNext)
            tinFigures += h->nLayer == LU_TIN;
        EXPECT_EQ(tinFigures, faces);
    }
}

TEST(MeshMaking, LayersOffOrReservedGiveNoMesh) {
    TestDir();
    TDrawing d;
    Ground(d);
    TLuxFile lux;
    TWindow w(d, lux);
    TMakeMeshInfoRec s = Settings();
    // Switches off the only layer entry, which leaves no height points. That is not a failure: the
    // call still returns true and the file stays without meshes.
    s.FLayerInfo[0].FValid = false;
    ASSERT_TRUE(MakeTinFromDrawing(&w, true, s, {}));
    EXPECT_EQ(lux.MeshList().Count(), 0);
}

// A point figure goes in through AddPoint; it must leave the vertex class as
// a polyline of that one point leaves it, whatever the settings.
TEST(MeshMaking, PointAddsAsAOnePointPolyline) {
    const std::vector<TPointX> area{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    // Inside, on the border, outside, repeated, at height 0 and below.
    const std::vector<TPointX> points{{5, 5, 3}, {10, 5, 2}, {12, 5, 4}, {5, 5, 7}, {2, 3, 0}, {3, 2, -1},
                                      {4, 4, 1}, {0, 0, 5},  {-1, 4, 2}, {4, 4, 9}, {6, 1, 2}};
    struct TCase {
        bool Area, AddEdge, SkipZero;
        uint8_t CullMode, KeepEdge;
    };
    // All 72 combinations. CullMode goes only to AddPolyline, as AddPoint has no such parameter,
    // so the comparison also shows that culling has no effect on a single point.
    std::vector<TCase> cases;
    for (bool a : {false, true})
        for (bool e : {false, true})
            for (bool z : {false, true})
                for (uint8_t m : {0, 1, 3})
                    for (uint8_t k : {0, 1, 2})
                        cases.push_back({a, e, z, m, k});
    // Compares by value, since the two objects own separate vertices and their pointers differ.
    // Null equals only null.
    auto same = [](const TVertexItem* a, const TVertexItem* b) {
        if (!a || !b)
            return a == b;
        return a->Vertex.x == b->Vertex.x && a->Vertex.y == b->Vertex.y && a->Vertex.z == b->Vertex.z &&
               a->Attr == b->Attr;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.Area << c.AddEdge << c.SkipZero << int(c.CullMode) << int(c.KeepEdge));
        TCullingPolyline cull;
        cull.FLimLen = 1;
        cull.FLimRad = 0.1;
        cull.FSkipZero = c.SkipZero;
        TMakeMeshVertexClass byPoint(c.Area ? &area : nullptr), byPolyline(c.Area ? &area : nullptr);
        // A polyline before them: its last vertex is where an edge would go on.
        for (TMakeMeshVertexClass* v : {&byPoint, &byPolyline})
            v->AddPolyline({{1, 1, 2}, {2, 1, 3}}, false, c.AddEdge, cull, 0, 1);
        for (const TPointX& p : points) {
            byPoint.AddPoint(p, c.AddEdge, cull, c.KeepEdge);
            byPolyline.AddPolyline({p}, false, c.AddEdge, cull, c.CullMode, c.KeepEdge);
            // Checked after each point, so that a difference shows at the point that causes it and
            // not only in the final lists.
            ASSERT_TRUE(same(byPoint.PreVertex, byPolyline.PreVertex));
            ASSERT_EQ(byPoint.VertexTree.FKeepEdge, byPolyline.VertexTree.FKeepEdge);
        }
        // A closing polyline from the last vertex on shows the chain state.
        for (TMakeMeshVertexClass* v : {&byPoint, &byPolyline})
            v->AddPolyline({{7, 7, 1}, {8, 8, 1}}, false, c.AddEdge, cull, 0, c.KeepEdge);
        ASSERT_EQ(byPoint.VertexTree.ItemCount(), byPolyline.VertexTree.ItemCount());
        ASSERT_EQ(byPoint.OwnedVertices.size(), byPolyline.OwnedVertices.size());
        for (size_t i = 0; i < byPoint.OwnedVertices.size(); ++i)
            EXPECT_TRUE(same(byPoint.OwnedVertices[i].get(), byPolyline.OwnedVertices[i].get())) << i;
        ASSERT_EQ(byPoint.EdgeList.Count(), byPolyline.EdgeList.Count());
        for (int i = 0; i < byPoint.EdgeList.Count(); ++i) {
            EXPECT_TRUE(same(byPoint.EdgeList.GetItems(i)->v1, byPolyline.EdgeList.GetItems(i)->v1));
            EXPECT_TRUE(same(byPoint.EdgeList.GetItems(i)->v2, byPolyline.EdgeList.GetItems(i)->v2));
        }
    }
}

// The surface takes height points closer than the vertex tolerance in plan
// as one vertex (the first one's) and keeps every other point: a rebuild
// after the points moved has two faces fewer than the triangulation of the
// same points for each such pair, and no point is lost.
TEST(MeshMaking, PointsWithinTheToleranceAreOneVertexAndNoOtherIsLost) {
    TestDir();
    const double tol = VertexTolerance();
    // Gap is applied to X and Y alike, and the tolerance holds per axis: at 0.999 of it the points
    // are about 1.41 tolerances apart in a straight line and still merge.
    struct TCase {
        double Gap; // of the last point from the centre point, in X and Y
        int Merged;
    } cases[] = {{tol * 0.5, 1}, {tol * 0.999, 1}, {tol * 1.001, 0}, {tol * 3, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Gap);
        TDrawing d;
        // The small shifts turn the square cells into slanted ones, so that the four corners of a
        // cell do not lie on one circle.
        std::vector<TPointX> pts;
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j)
                pts.emplace_back(i * 10.0 + 0.1 * j, j * 10.0 + 0.07 * i, 5.0 + i + j);
        // Index 12 is i = 2, j = 2, the centre of the grid at (20.2, 20.14). The extra point
        // therefore lies inside the hull, which the face count below relies on.
        pts.emplace_back(pts[12].dX + c.Gap, pts[12].dY - c.Gap, 9.0);
        for (const TPointX& p : pts) {
            TBlock* b = d.P->lpTopBlock;
            THeader* h = NewHeader();
            h->nType = BREL_POINTZ;
            h->nLayer = 5;
            // A BREL_POINTZ figure carries a bare TPointX instead of a polyline, so it is built
            // here and not through Poly.
            h->lpData = new (BrelAllocMem(sizeof(TPointX))) TPointX(p);
            h->bPlot = true;
            h->nAllowZ = 2;
            h->lpParent = b;
            (b->lpLast ? b->lpLast->lpNext : b->lpTop) = h;
            b->lpLast = h;
        }
        TLuxFile lux;
        TWindow w(d, lux);
        ASSERT_TRUE(MakeTinFromDrawing(&w, true, Settings(), {}));
        ASSERT_EQ(lux.MeshList().Count(), 1);
        TDwaDelaunay& mesh = lux.MeshList().GetItems(0);
        // The reference triangulation takes all 26 points directly, without merging near ones.
        TDwaDelaunay all;
        for (const TPointX& p : pts)
            all.AddPoint(p.dX, p.dY, p.dZ, true);
        all.Mesh2(nullptr);
        EXPECT_EQ(mesh.VertexCount(), int(pts.size()) - c.Merged);
        // A triangulation of n points with h on the hull has 2n - h - 2 faces, so one inner vertex
        // less means two faces less.
        EXPECT_EQ(mesh.Tin().FaceCount(), all.Tin().FaceCount() - 2 * c.Merged);
        // Every point is a vertex of the surface, or within the tolerance of
        // one (the centre point keeps its own height).
        for (const TPointX& p : pts) {
            bool found = false;
            for (int i = 0; i < mesh.VertexCount() && !found; ++i) {
                const dVertex& v = mesh.VertexList()[i]->Vertex;
                found = std::fabs(v.x - p.dX) < tol && std::fabs(v.y - p.dY) < tol;
            }
            EXPECT_TRUE(found) << p.dX << " " << p.dY;
        }
        for (int i = 0; i < mesh.VertexCount(); ++i)
            if (mesh.VertexList()[i]->Vertex.x == pts[12].dX && mesh.VertexList()[i]->Vertex.y == pts[12].dY)
                EXPECT_EQ(mesh.VertexList()[i]->Vertex.z, pts[12].dZ);
    }
}

// A run of lone points added in one go leaves the vertex class as adding
// them one at a time does: the same vertices in the same order (repeated
// and near points merged, points outside the area or at height 0 under the
// zero skip left out), the same chain state, and the same edges of a
// polyline after them. The run first (into an empty index) and after a
// polyline.
TEST(MeshMaking, PointsAddedAsARunAsOneByOne) {
    const std::vector<TPointX> area{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    // The order counts: (5, 5) comes with height 3 and later 7, and (4, 4) with 1, then 9, so a
    // run that took its points in another order could keep another height.
    const std::vector<TPointX> points{{5, 5, 3},      {10, 5, 2}, {12, 5, 4},       {5, 5, 7},
                                      {2, 3, 0},      {3, 2, -1}, {4, 4, 1},        {0, 0, 5},
                                      {-1, 4, 2},     {4, 4, 9},  {4.0004, 4, 9.5}, {6, 1, 2},
                                      {6.0007, 1, 2}, {8, 8, 1},  {-3, -3, 0},      {9, 9, 4}};
    auto same = [](const TVertexItem* a, const TVertexItem* b) {
        if (!a || !b)
            return a == b;
        return a->Vertex.x == b->Vertex.x && a->Vertex.y == b->Vertex.y && a->Vertex.z == b->Vertex.z &&
               a->Attr == b->Attr;
    };
    for (bool first : {true, false})
        for (bool a : {false, true})
            for (bool e : {false, true})
                for (bool z : {false, true})
                    for (uint8_t k : {0, 1, 2}) {
                        SCOPED_TRACE(::testing::Message() << first << a << e << z << int(k));
                        TCullingPolyline cull;
                        cull.FSkipZero = z;
                        TMakeMeshVertexClass one(a ? &area : nullptr), run(a ? &area : nullptr);
                        // Without this polyline the run meets an empty index and no previous
                        // vertex; with it, both objects already hold vertices and a chain to go on
                        // from.
                        if (!first)
                            for (TMakeMeshVertexClass* v : {&one, &run})
                                v->AddPolyline({{1, 1, 2}, {2, 1, 3}}, false, e, cull, 0, 1);
                        for (const TPointX& p : points)
                            one.AddPoint(p, e, cull, k);
                        run.AddPoints(points, e, cull, k);
                        ASSERT_TRUE(same(one.PreVertex, run.PreVertex));
                        // PreZ is compared only where there is a previous vertex. The line above
                        // has shown that both objects have one or neither has.
                        ASSERT_EQ(one.PreVertex ? one.PreZ : 0, run.PreVertex ? run.PreZ : 0);
                        ASSERT_EQ(one.VertexTree.FKeepEdge, run.VertexTree.FKeepEdge);
                        // Starts 0.0002 from (4, 4), so its first vertex is looked up among those
                        // the run has put in; an index left in a different state would show in the
                        // counts and edges below.
                        for (TMakeMeshVertexClass* v : {&one, &run})
                            v->AddPolyline({{4, 4.0002, 1}, {8, 8, 1}}, false, e, cull, 0, k);
                        ASSERT_EQ(one.VertexTree.ItemCount(), run.VertexTree.ItemCount());
                        ASSERT_EQ(one.OwnedVertices.size(), run.OwnedVertices.size());
                        for (size_t i = 0; i < one.OwnedVertices.size(); ++i)
                            EXPECT_TRUE(same(one.OwnedVertices[i].get(), run.OwnedVertices[i].get())) << i;
                        // The counts must agree before the loop, which reads both lists by the
                        // same index. Edges are compared by their end points in order, so
                        // direction counts too.
                        ASSERT_EQ(one.EdgeList.Count(), run.EdgeList.Count());
                        for (int i = 0; i < one.EdgeList.Count(); ++i) {
                            EXPECT_TRUE(same(one.EdgeList.GetItems(i)->v1, run.EdgeList.GetItems(i)->v1));
                            EXPECT_TRUE(same(one.EdgeList.GetItems(i)->v2, run.EdgeList.GetItems(i)->v2));
                        }
                    }
}
