#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <random>
#include <set>
#include <string>
#include <unordered_map>

#include "TinTestUtil.h"
#include "core/base/AVLTree.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/VertexIndex.h"

using namespace kel;

namespace {

// A unit grid of n x n cells with z = x + 2y, each cell cut along its
// rising diagonal.
void GridTin(TDwaDelaunay& d, int n, double x0 = 0, double y0 = 0) {
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            d.AddPoint(x0 + i, y0 + j, i + 2.0 * j, true);
    d.VertexList().SetAttr_ListIndex();
    auto idx = [n](int i, int j) { return i * (n + 1) + j; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            d.Tin().AddTriangle(idx(i, j), idx(i + 1, j), idx(i + 1, j + 1), false, 0, true);
            d.Tin().AddTriangle(idx(i, j), idx(i + 1, j + 1), idx(i, j + 1), false, 0, true);
        }
}

TMakePolyline Poly(std::initializer_list<TPointX> pts) {
    TMakePolyline p;
    for (const TPointX& q : pts)
        p.AddPoint(q);
    return p;
}

// The segment v1-v2 is a chain of TIN edges: from v1, each step goes to a
// neighbour on the segment further along, until v2.
bool ChainAlong(const TVertexItem* v1, const TVertexItem* v2) {
    const dVertex A = v1->Vertex, B = v2->Vertex;
    const double l2 = (B.x - A.x) * (B.x - A.x) + (B.y - A.y) * (B.y - A.y);
    auto along = [&](const TVertexItem* w) {
        return ((w->Vertex.x - A.x) * (B.x - A.x) + (w->Vertex.y - A.y) * (B.y - A.y)) / l2;
    };
    const TVertexItem* c = v1;
    for (int guard = 0; c != v2 && guard < 1000; ++guard) {
        const TVertexItem* next = nullptr;
        for (THalfEdge* h : c->FEdgeList) {
            const TVertexItem* w = h->EndVertex();
            const double cr = (B.x - A.x) * (w->Vertex.y - A.y) - (B.y - A.y) * (w->Vertex.x - A.x);
            if (std::fabs(cr) < 1e-6 && along(w) > along(c) + 1e-9 && along(w) <= 1 + 1e-9)
                next = w;
        }
        if (!next)
            return false;
        c = next;
    }
    return c == v2;
}

TFaceLoop* FaceAt(THalfEdgeTIN& tin, double x, double y, TFLTrianglePoint& T) {
    TFaceLoop* F = tin.PointToTriangle(x, y, &T);
    EXPECT_NE(F, nullptr);
    return F;
}

} // namespace

// ---------------------------------------------------------------------------
// Vertex index, answer list, circumcircle

TEST(VertexIndex, MergesWithinTheToleranceIn2DAnd3D) {
    struct TRow {
        bool compare3D;
        double z2;
        bool merged;
    } rows[] = {{false, 2, true}, {true, 2, false}, {true, 1.0005, true}};
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.compare3D);
        TVertexMatchGuard guard(3, r.compare3D);
        TVertexAVLTree t;
        TVertexItem *a = nullptr, *b = nullptr;
        EXPECT_TRUE(t.AddVertex(10, 20, 1, a));
        EXPECT_EQ(t.AddVertex(10.0005, 20.0005, r.z2, b), !r.merged);
        EXPECT_EQ(a == b, r.merged);
        EXPECT_EQ(t.ItemCount(), r.merged ? 1 : 2);
        TVertexList l(true); // the list takes the vertices over
        t.MakeVertexListFromTree(l);
    }
}

// The index as a plain search of the X-keyed tree: the nodes whose X lies
// within the tolerance in the tree's level order, the first vertex of the
// first of them that matches (Y, and Z in 3D mode), else a new vertex.
class TSearchOnlyIndex : public TAVLTree {
public:
    ~TSearchOnlyIndex() override { Clear(); }
    bool IsMultiValue() const override { return true; }
    int32_t Compare(void* a, void* b) const override {
        const double x = *static_cast<double*>(a), y = *static_cast<double*>(b);
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    bool FindValue(TAVLTreeNode* node, void* value, int32_t& idx) const override {
        const dVertex& p = static_cast<TVertexItem*>(value)->Vertex;
        const double tol = VertexTolerance();
        for (idx = 0; idx < node->Count(); ++idx) {
            const dVertex& v = static_cast<TVertexItem*>(node->GetItemList(idx))->Vertex;
            if (Vertex3DCompare() ? std::fabs(p.y - v.y) <= tol && std::fabs(p.z - v.z) <= tol
                                  : std::fabs(p.y - v.y) < tol)
                return true;
        }
        idx = -1;
        return false;
    }
    // The vertex standing for the point: an earlier one or the new one.
    TVertexItem* Add(double x, double y, double z) {
        const double tol = VertexTolerance();
        std::vector<TAVLTreeNode*> nodes;
        GetRange(x - tol, x + tol, nodes);
        auto v = std::make_unique<TVertexItem>(x, y, z);
        for (TAVLTreeNode* n : nodes) {
            int32_t idx = -1;
            if (FindValue(n, v.get(), idx))
                return static_cast<TVertexItem*>(n->GetItemList(idx));
        }
        keys.push_back(x);
        TAVLTreeNode* node = nullptr;
        int32_t idx = -1;
        bool addNode = false, addItem = false;
        TAVLTree::Add(&keys.back(), v.get(), node, idx, addNode, addItem);
        owned.push_back(std::move(v));
        return owned.back().get();
    }
    std::vector<TVertexItem*> InOrder() const {
        std::vector<TVertexItem*> out;
        DumpNodes(
            TDumpNodes::dnInorder,
            [&](TAVLTreeNode* n, void*) {
                const size_t first = out.size();
                for (int32_t i = 0; i < n->Count(); ++i)
                    out.push_back(static_cast<TVertexItem*>(n->GetItemList(i)));
                std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                                 [](const TVertexItem* a, const TVertexItem* b) {
                                     return a->Vertex.x < b->Vertex.x ||
                                            (a->Vertex.x == b->Vertex.x && a->Vertex.y < b->Vertex.y);
                                 });
            },
            nullptr);
        return out;
    }
    std::deque<double> keys;
    std::vector<std::unique_ptr<TVertexItem>> owned;
};

// Seeded test clouds for the index over a square of the given side: points
// apart, pairs and clusters within the tolerance of the moment, a grid of
// it, a crowd in one square, a column of one X, and one point beyond what
// the squares take or with a NaN.
enum TCloudShape { kApart, kPairs, kClusters, kGrid, kCrowd, kColumn, kHuge, kNaN };
struct TCloud {
    TCloud(TCloudShape AShape, uint64_t ASeed, double ASide) : Shape(AShape), G(ASeed), Side(ASide) {}
    TPointX Point(int i) {
        const double tol = VertexTolerance();
        double x = -120000 + U(G) * Side, y = 250000 + U(G) * Side;
        const double z = std::floor(U(G) * 3) * 0.5 * tol;
        const int phase = i % 3;
        if (phase == 0)
            Cx = x, Cy = y;
        else if (Shape == kPairs)
            x = Cx + 0.5 * J(G) * tol, y = Cy + 0.5 * J(G) * tol;
        if (Shape == kClusters) {
            const double dx[3] = {-0.75, 0.75, 0};
            x = Cx + (dx[phase] + 0.1 * J(G)) * tol, y = Cy + 0.2 * J(G) * tol;
        } else if (Shape == kGrid) {
            x = -120000 + (i % 40) * tol, y = 250000 + (i / 40 % 40) * tol;
        } else if (Shape == kCrowd && i % 2 == 0) {
            x = 10 + (i % 7) * 0.1 * tol, y = 20;
        } else if (Shape == kColumn) {
            x = 7, y = i * 1.5 * tol * (i % 4 == 0 ? 0.5 : 1);
        } else if (Shape == kHuge && i == 100) {
            x = 3e16;
        } else if (Shape == kNaN && i == 100) {
            y = std::nan("");
        }
        return TPointX(x, y, z);
    }
    TCloudShape Shape;
    std::mt19937_64 G;
    double Side;
    std::uniform_real_distribution<double> U{0, 1}, J{-1, 1};
    double Cx = 0, Cy = 0;
};

// Seeded clouds fed to the index and to the plain tree search point by
// point: each point merges with the same earlier vertex (by the order the
// vertices came) or makes a new one, and the vertices are handed over in
// the same order. In a cluster two points 1.5 tolerances apart stay two
// vertices and a third between them could merge with either; pairs merge
// with one; on a grid of the tolerance the neighbours lie at its edge.
TEST(VertexIndex, MergesAsTheSearchOfTheTreeDoes) {
    struct TRow {
        const char* name;
        TCloudShape shape;
        bool compare3D;
        int digits, laterDigits; // the tolerance, and from the middle point on
        int treeBuilt;           // whether the tree was needed; -1 either
    } rows[] = {
        {"apart", kApart, false, 3, 3, 0},
        {"pairs, plan", kPairs, false, 3, 3, 0},
        {"pairs, 3D", kPairs, true, 3, 3, 0},
        {"clusters, plan", kClusters, false, 3, 3, 1},
        {"clusters, 3D", kClusters, true, 3, 3, 1},
        {"clusters, tolerance raised half-way", kClusters, false, 3, 2, 1},
        {"pairs, tolerance lowered half-way, 3D", kPairs, true, 2, 5, -1},
        {"grid of the tolerance, plan", kGrid, false, 3, 3, -1},
        {"grid of the tolerance, 3D", kGrid, true, 4, 4, -1},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.name);
        TCloud cloud(r.shape, 11, 30);
        auto guard = std::make_unique<TVertexMatchGuard>(r.digits, r.compare3D);
        TVertexAVLTree index;
        TSearchOnlyIndex plain;
        std::unordered_map<const TVertexItem*, int> ours, theirs;
        const int n = 3000;
        for (int i = 0; i < n; ++i) {
            if (i == n / 2) {
                guard.reset();
                guard = std::make_unique<TVertexMatchGuard>(r.laterDigits, r.compare3D);
            }
            const TPointX p = cloud.Point(i);
            const double x = p.dX, y = p.dY, z = p.dZ;
            TVertexItem* v = nullptr;
            const bool made = index.AddVertex(x, y, z, v);
            TVertexItem* w = plain.Add(x, y, z);
            ASSERT_EQ(made, !theirs.count(w)) << "point " << i;
            if (made) {
                ours[v] = i;
                theirs[w] = i;
            } else {
                ASSERT_EQ(ours.at(v), theirs.at(w)) << "point " << i;
            }
        }
        if (r.treeBuilt >= 0)
            EXPECT_EQ(index.TreeBuilt(), r.treeBuilt == 1);
        EXPECT_EQ(index.ItemCount(), static_cast<int>(theirs.size()));
        EXPECT_LT(index.ItemCount(), r.shape == kApart ? n + 1 : n);
        TVertexList l(true); // the list takes our vertices over
        index.MakeVertexListFromTree(l);
        const std::vector<TVertexItem*> want = plain.InOrder();
        ASSERT_EQ(l.Count(), static_cast<int>(want.size()));
        for (int k = 0; k < l.Count(); ++k)
            ASSERT_EQ(ours.at(l[k]), theirs.at(want[static_cast<size_t>(k)])) << "place " << k;
        EXPECT_TRUE(l.Sorted());
    }
}

// Points added in one go into an empty index make the vertices that the
// plain tree search makes of them point by point, in the same order, with
// the last point's vertex handed back; later points added one at a time
// still merge with them as the search does, and the hand-over order is the
// search's. Clouds with pairs and clusters within the tolerance, a grid of
// the tolerance, a crowd of repeated points in one square, a column of one
// X, and coordinates the squares cannot take (one by one then).
TEST(VertexIndex, PointsAddedInOneGoMergeAsOneByOne) {
    struct TRow {
        const char* name;
        TCloudShape shape;
        bool compare3D;
        int digits;
    } rows[] = {
        {"apart", kApart, false, 3},
        {"pairs, plan", kPairs, false, 3},
        {"pairs, 3D", kPairs, true, 3},
        {"clusters, plan", kClusters, false, 3},
        {"clusters, 3D", kClusters, true, 4},
        {"grid of the tolerance", kGrid, false, 3},
        {"a crowd in one square", kCrowd, false, 3},
        {"a column of one X", kColumn, true, 3},
        {"beyond the squares", kHuge, false, 3},
        {"a NaN among them", kNaN, false, 3},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.name);
        TCloud cloud(r.shape, 5, 40);
        TVertexMatchGuard guard(r.digits, r.compare3D);
        const double tol = VertexTolerance();
        std::vector<TPointX> pts;
        for (int i = 0; i < 2400; ++i)
            pts.push_back(cloud.Point(i));
        const size_t batch = pts.size() - 300; // the rest one at a time
        TVertexAVLTree index;
        TSearchOnlyIndex plain;
        std::vector<TVertexItem*> made;
        TVertexItem* last = nullptr;
        index.AddVertices(pts.data(), batch, made, last);
        std::unordered_map<const TVertexItem*, int> ours, theirs;
        std::vector<TVertexItem*> plainMade;
        TVertexItem* plainLast = nullptr;
        for (size_t i = 0; i < batch; ++i) {
            TVertexItem* w = plain.Add(pts[i].dX, pts[i].dY, pts[i].dZ);
            if (!theirs.count(w)) {
                theirs[w] = int(i);
                plainMade.push_back(w);
            }
            plainLast = w;
        }
        ASSERT_EQ(made.size(), plainMade.size());
        for (size_t k = 0; k < made.size(); ++k) {
            ours[made[k]] = theirs.at(plainMade[k]);
            const dVertex &a = made[k]->Vertex, &b = plainMade[k]->Vertex;
            ASSERT_TRUE((a.x == b.x || (std::isnan(a.x) && std::isnan(b.x))) &&
                        (a.y == b.y || (std::isnan(a.y) && std::isnan(b.y))) && a.z == b.z)
                << "vertex " << k;
        }
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(ours.at(last), theirs.at(plainLast));
        EXPECT_EQ(index.ItemCount(), static_cast<int>(made.size()));
        if (r.shape != kApart && r.shape != kHuge && r.shape != kNaN) {
            EXPECT_LT(made.size(), batch) << "some points merged";
        }
        {
            // The list straight after the batch, in the order the batch found.
            TVertexAVLTree alone;
            std::vector<TVertexItem*> aloneMade;
            TVertexItem* aloneLast = nullptr;
            alone.AddVertices(pts.data(), batch, aloneMade, aloneLast);
            ASSERT_EQ(aloneMade.size(), plainMade.size());
            std::unordered_map<const TVertexItem*, int> place;
            for (size_t k = 0; k < aloneMade.size(); ++k)
                place[aloneMade[k]] = theirs.at(plainMade[k]);
            EXPECT_EQ(place.at(aloneLast), theirs.at(plainLast));
            TVertexList l(true);
            alone.MakeVertexListFromTree(l);
            const std::vector<TVertexItem*> want = plain.InOrder();
            ASSERT_EQ(l.Count(), static_cast<int>(want.size()));
            if (r.shape != kNaN)
                for (int k = 0; k < l.Count(); ++k) {
                    ASSERT_EQ(place.at(l[k]), theirs.at(want[static_cast<size_t>(k)])) << "place " << k;
                    EXPECT_EQ(l[k]->Attr, k);
                }
        }
        for (size_t i = batch; i < pts.size(); ++i) {
            // Some on an earlier vertex's spot, some new.
            TPointX p = pts[i];
            if (i % 2 == 0)
                p = TPointX(pts[i - batch].dX + 0.3 * tol, pts[i - batch].dY - 0.3 * tol, pts[i - batch].dZ);
            TVertexItem* v = nullptr;
            const bool isNew = index.AddVertex(p.dX, p.dY, p.dZ, v);
            TVertexItem* w = plain.Add(p.dX, p.dY, p.dZ);
            ASSERT_EQ(isNew, !theirs.count(w)) << "point " << i;
            if (isNew) {
                ours[v] = int(i);
                theirs[w] = int(i);
            } else {
                ASSERT_EQ(ours.at(v), theirs.at(w)) << "point " << i;
            }
        }
        TVertexList l(true); // the list takes our vertices over
        index.MakeVertexListFromTree(l);
        const std::vector<TVertexItem*> want = plain.InOrder();
        ASSERT_EQ(l.Count(), static_cast<int>(want.size()));
        if (r.shape == kNaN)
            continue; // a NaN X has no place in the tree's order
        for (int k = 0; k < l.Count(); ++k)
            ASSERT_EQ(ours.at(l[k]), theirs.at(want[static_cast<size_t>(k)])) << "place " << k;
    }
}

// The plan coordinates handed over with the list are the list's, and the
// triangulation given them makes the faces it makes reading the vertices.
TEST(VertexIndex, PlanHandedOverMeshesAsTheVerticesDo) {
    TCloud cloud(kPairs, 5, 40);
    TVertexMatchGuard guard(3, false);
    std::vector<TPointX> pts;
    for (int i = 0; i < 3000; ++i)
        pts.push_back(cloud.Point(i));
    auto faces = [&](bool handed) {
        TVertexAVLTree index;
        std::vector<TVertexItem*> made;
        TVertexItem* last = nullptr;
        index.AddVertices(pts.data(), pts.size(), made, last);
        TDwaDelaunay d;
        std::vector<double> x, y;
        d.MakeVertexList(&index, handed ? &x : nullptr, handed ? &y : nullptr);
        if (handed) {
            EXPECT_EQ(x.size(), static_cast<size_t>(d.VertexCount()));
            EXPECT_EQ(y.size(), static_cast<size_t>(d.VertexCount()));
            for (int k = 0; k < d.VertexCount() && k < static_cast<int>(x.size()); ++k) {
                EXPECT_EQ(x[size_t(k)], d.GetVertex(k)->x) << k;
                EXPECT_EQ(y[size_t(k)], d.GetVertex(k)->y) << k;
                EXPECT_EQ(d.GetAttr(k), k);
            }
        }
        d.Mesh2(nullptr, nullptr, nullptr, nullptr, handed ? &x : nullptr, handed ? &y : nullptr);
        std::vector<std::vector<int>> out;
        for (TFaceLoop* F : d.Tin().Faces()) {
            std::vector<int> c;
            for (int i = 0; i < F->EdgeCount(); ++i)
                c.push_back(F->Edge(i)->FStart->Attr);
            out.push_back(c);
        }
        return out;
    };
    const auto read = faces(false), handed = faces(true);
    EXPECT_GT(read.size(), 1000u);
    EXPECT_EQ(handed, read);
}

TEST(VertexIndex, HandOverOrdersByXThenYWithIndicesAsAttr) {
    TVertexAVLTree t;
    TVertexItem* v = nullptr;
    t.AddVertex(7, 9, 0, v);
    t.AddVertex(3, 5, 0, v);
    t.AddVertex(3, 0, 0, v); // same X, 5 apart: a second vertex of that node
    t.AddVertex(-1, 4, 0, v);
    TVertexList l(true);
    t.MakeVertexListFromTree(l);
    ASSERT_EQ(l.Count(), 4);
    const double want[4][2] = {{-1, 4}, {3, 0}, {3, 5}, {7, 9}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(l[i]->Vertex.x, want[i][0]);
        EXPECT_EQ(l[i]->Vertex.y, want[i][1]);
        EXPECT_EQ(l[i]->Attr, i);
    }
    EXPECT_TRUE(l.Sorted());
}

// -0 and 0 are one X: their vertices go by Y, as in the comparison.
TEST(VertexIndex, HandOverTakesMinusZeroAsZero) {
    TVertexAVLTree t;
    TVertexItem* v = nullptr;
    t.AddVertex(0.0, 5, 0, v);
    t.AddVertex(-0.0, 3, 0, v);
    t.AddVertex(0.0, 1, 0, v);
    t.AddVertex(-0.0, -2, 0, v);
    t.AddVertex(-1e-300, 9, 0, v);
    ASSERT_FALSE(t.TreeBuilt());
    TVertexList l(true);
    t.MakeVertexListFromTree(l);
    ASSERT_EQ(l.Count(), 5);
    const double wantY[5] = {9, -2, 1, 3, 5};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(l[i]->Vertex.y, wantY[i]) << i;
}

TEST(VertexIndex, KeepZTakesTheFirstThenTheLarger) {
    TVertexAVLTree t;
    TVertexItem v(0, 0, 0);
    t.UpdateKeepZ(&v, 3);
    EXPECT_EQ(v.Vertex.z, 0); // only keep-edge mode 1 acts
    t.FKeepEdge = 1;
    t.UpdateKeepZ(&v, 3);
    EXPECT_EQ(v.Attr, 1);
    t.UpdateKeepZ(&v, 2);
    EXPECT_EQ(v.Vertex.z, 3);
    t.UpdateKeepZ(&v, 4);
    EXPECT_EQ(v.Vertex.z, 4);
}

TEST(AnsList, SortKeepsNearKeysInOrderAndAdjustFillsRuns) {
    TAnsList a;
    a.Add(10.0000004, TPointX(1, 0, 0), true);
    a.Add(10.0, TPointX(2, 0, 0), true);
    a.Add(10.00001, TPointX(3, 0, 0), true);
    a.Add(5, TPointX(4, 0, 0), true);
    a.Sort();
    const double order[] = {4, 1, 2, 3};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.GetItems(i).Pnt.dX, order[i]);

    // Known heights 1 and 4 around two unknown items at the thirds of a
    // straight stretch; a run at each end copies its one neighbour.
    TAnsList b;
    b.Add(0, TPointX(-1, 0, 0), false);
    b.Add(1, TPointX(0, 0, 1), true);
    b.Add(2, TPointX(1, 0, 0), false);
    b.Add(3, TPointX(2, 0, 0), false);
    b.Add(4, TPointX(3, 0, 4), true);
    b.Add(5, TPointX(4, 0, 0), false);
    b.AdjustHeight(0, 0);
    b.AdjustHeight(2, 3);
    b.AdjustHeight(5, 5);
    EXPECT_DOUBLE_EQ(b.GetItems(0).Pnt.dZ, 1);
    EXPECT_DOUBLE_EQ(b.GetItems(2).Pnt.dZ, 2);
    EXPECT_DOUBLE_EQ(b.GetItems(3).Pnt.dZ, 3);
    EXPECT_DOUBLE_EQ(b.GetItems(5).Pnt.dZ, 4);
}

TEST(CircleTri, CircumcircleAndTheFlatCase) {
    TVertexList l(true);
    l.Add(0, 0, 0, true);
    l.Add(2, 0, 0, true);
    l.Add(0, 2, 0, true);
    l.Add(5, 0, 0, true);
    TCircleTri t;
    t.v[0] = 0, t.v[1] = 1, t.v[2] = 2;
    t.CalcCircumcircle(l);
    EXPECT_NEAR(t.cx, 1, 1e-12);
    EXPECT_NEAR(t.cy, 1, 1e-12);
    EXPECT_NEAR(t.r, std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(t.rOut2, std::pow(std::sqrt(2.0) + 0.001, 2), 1e-12);
    TCircleTri f;
    f.v[0] = 0, f.v[1] = 1, f.v[2] = 3;
    f.CalcCircumcircle(l);
    EXPECT_EQ(f.r, -1);
    EXPECT_EQ(f.v[0] + f.v[1] + f.v[2], 0);
}

// ---------------------------------------------------------------------------
// Mesh positions and tracing

TEST(MeshPos, SidesCornersAndInside) {
    TDwaDelaunay d;
    GridTin(d, 2);
    d.Tin().BeginCalcHeight();
    TFLTrianglePoint T;
    // (0.5, 0) lies on the bottom side y = 0 of the face below the diagonal.
    FaceAt(d.Tin(), 0.5, 0.00005, T);
    TMeshPos p;
    p.SetPoint(T, {0.5, 0.00005}, 0, true);
    EXPECT_EQ(p.Kind, mptEdge);
    EXPECT_NEAR(p.EdgePntX.y, 0, 1e-12);
    EXPECT_NEAR(p.EdgeHeight, 0.5, 1e-9);
    p.SetPoint(T, {0.5, 0.0002}, 0, true);
    EXPECT_EQ(p.Kind, mptInner);
    // Within the vertex tolerance of two corners the nearer one is taken.
    SetVertexTolerance(0.8);
    FaceAt(d.Tin(), 0.6, 0.3, T);
    p.SetPoint(T, {0.6, 0.3}, 0, true);
    EXPECT_EQ(p.Kind, mptVertex);
    EXPECT_EQ(p.Edge->FStart->Vertex.x, 1);
    EXPECT_EQ(p.Edge->FStart->Vertex.y, 0);
    SetVertexTolerance(0.001);
    d.Tin().EndCalcHeight();
}

TEST(MeshPos, TracingCrossesSidesPassesVerticesAndLeaves) {
    TDwaDelaunay d;
    GridTin(d, 4);
    THalfEdgeTIN& tin = d.Tin();
    tin.BeginCalcHeight();
    TFLTrianglePoint T;
    struct TRow {
        const char* name;
        TFloatLine seg;
        TMeshPosType endKind;
        int crossings;
    } rows[] = {
        // Inside one face to inside its neighbour across the diagonal.
        {"neighbour", {0.7, 0.2, 0.3, 0.6}, mptInner, 1},
        // Along y = 0.5 through the sides and diagonals of a row of cells.
        {"row", {0.2, 0.5, 3.8, 0.5}, mptInner, 7},
        // Exactly through the vertex (1, 1) along the diagonal direction.
        {"through a vertex", {0.25, 0.75, 1.75, 1.25}, mptInner, -1},
        // Ending within the tolerance of the corner (2, 2).
        {"to a corner", {1.3, 1.6, 2.0004, 2.0003}, mptVertex, -1},
        // Leaving the TIN on its right side.
        {"leaving", {3.5, 1.5, 5.5, 1.5}, mptNone, -1},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.name);
        ++tin.FTempCounter;
        FaceAt(tin, r.seg.sx, r.seg.sy, T);
        TMakePolyline pts;
        TMeshPos end;
        tin.TraceSegmentPoints(r.seg, T, pts, end);
        EXPECT_EQ(end.Kind, r.endKind);
        if (r.crossings >= 0) {
            EXPECT_EQ(pts.Count(), r.crossings);
        }
        // Every crossing lies on the segment with the surface height, in order.
        double last = -1;
        for (int k = 0; k < pts.Count(); ++k) {
            const TPointX& c = pts[k];
            const double t = (c.dX - r.seg.sx) / (r.seg.ex - r.seg.sx);
            EXPECT_NEAR(r.seg.sy + (r.seg.ey - r.seg.sy) * t, c.dY, 1e-9);
            EXPECT_NEAR(c.dZ, c.dX + 2 * c.dY, 1e-9);
            EXPECT_GT(t, last);
            last = t;
        }
        if (std::string(r.name) == "through a vertex") {
            bool met = false;
            for (int k = 0; k < pts.Count(); ++k)
                met = met || (pts[k].dX == 1 && pts[k].dY == 1);
            EXPECT_TRUE(met);
        }
        if (r.endKind == mptVertex) {
            EXPECT_EQ(end.Edge->FStart->Vertex.x, 2);
            EXPECT_EQ(end.Edge->FStart->Vertex.y, 2);
        }
        if (r.endKind == mptInner) {
            EXPECT_NEAR(end.Height, r.seg.ex + 2 * r.seg.ey, 1e-9);
        }
    }
    // A step across one side from inside: LineProj strictly between the ends.
    ++tin.FTempCounter;
    FaceAt(tin, 0.7, 0.2, T);
    TMeshPos start, next;
    start.SetPoint(T, {0.7, 0.2}, 0, true);
    ASSERT_TRUE(tin.StepFromInner({0.7, 0.2, 0.3, 0.6}, start, next));
    EXPECT_EQ(next.Kind, mptEdge);
    EXPECT_GT(next.LineProj, 0);
    EXPECT_LT(next.LineProj, 1);
    tin.EndCalcHeight();
}

// ---------------------------------------------------------------------------
// Delayed points

TEST(DelayList, GroupsByFaceAndReplacesOnlyKnownFaces) {
    tintest::TTwoFaceTin t;
    TFaceLoop* F = t.F;
    TFaceLoop* G = t.G;
    TVertexItem p(1, 1, 0), q(2, 1, 0), r(8, 8, 0);
    TDelayVertexItemList l;
    l.AddDelayItem(F, &p);
    l.AddDelayItem(F, &q);
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(l.GetItems(0).InsVertexList().Count(), 2);
    l.AddDelayItem(G, &r);
    EXPECT_EQ(l.Count(), 2);
    TDelayVertexItem& item = l.GetItems(0);
    item.ReplaceRefLoop(G->FID, {G}); // not one of its faces
    EXPECT_EQ(item.LoopCount(), 1);
    EXPECT_EQ(item.GetLoopItems(0).Loop(), F);
}

TEST(DelayList, InsertionThroughTheListSplitsAndFollowsReplacedFaces) {
    tintest::TTwoFaceTin t;
    THalfEdgeTIN& tin = t.tin;
    TFaceLoop* F = t.F;
    TFaceLoop* G = t.G;
    // The first point splits the shared side, which replaces G; the second,
    // waiting in G, must be found in G's replacements.
    TVertexItem* mid = tin.NewVertex(5, 5, 0);
    TVertexItem* inG = tin.NewVertex(8, 6, 0);
    TDelayVertexItemList l;
    l.AddDelayItem(F, mid);
    l.AddDelayItem(G, inG);
    bool modified = true;
    tin.InsertPoint_Tri(l, modified);
    EXPECT_FALSE(modified);
    EXPECT_EQ(tin.FaceCount(), 6);
    EXPECT_FALSE(inG->FEdgeList.empty());
}

// ---------------------------------------------------------------------------
// Polylines imprinted into the TIN

TEST(ConstPolyline, InsertsVerticesWithTinHeightsAndForcesTheirEdges) {
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed);
        TDwaDelaunay d;
        GridTin(d, 6, -120000, 250000);
        THalfEdgeTIN& tin = d.Tin();
        const TMakePolyline outer =
            Poly({{-120000, 250000}, {-119994, 250000}, {-119994, 250006}, {-120000, 250006}});
        // Z values of the polyline are not used: the vertices take TIN heights.
        TMakePolyline line =
            closed ? Poly({{-119998.5, 250001.5, 99},
                           {-119995.5, 250002.3, 99},
                           {-119996.2, 250004.7, 99},
                           {-119998.5, 250001.5, 99}})
                   : Poly({{-120003, 250001.2, 99}, {-119997.3, 250003.3, 99}, {-119994.7, 250005.1, 99}});
        TConstEdgeList edges;
        TVertexList vl(false);
        bool modified = false;
        const int before = d.VertexCount();
        tin.BeginCalcHeight();
        tin.AddConstPolyline(outer, line, edges, &vl, modified);
        tin.EndCalcHeight();
        d.CheckTin();
        EXPECT_GT(d.VertexCount(), before);
        ASSERT_GE(vl.Count(), 2);
        for (int i = 0; i < vl.Count(); ++i) {
            const dVertex& v = vl[i]->Vertex;
            EXPECT_NEAR(v.z, (v.x + 120000) + 2 * (v.y - 250000), 1e-6);
            EXPECT_FALSE(vl[i]->FEdgeList.empty());
        }
        EXPECT_EQ(edges.Count(), vl.Count() - 1);
        d.VertexList().SetAttr_ListIndex();
        tin.AddConstEdge(&edges, achmTIN);
        d.CheckTin();
        for (int i = 0; i < edges.Count(); ++i) {
            const TEdgeRec& e = *edges.GetItems(i);
            if (e.v1 == e.v2)
                continue;
            EXPECT_TRUE(ChainAlong(e.v1, e.v2));
        }
    }
}

TEST(ConstPolyline, APieceOutsideTheOuterPolygonAddsNothing) {
    TDwaDelaunay d;
    GridTin(d, 3);
    const TMakePolyline outer = Poly({{0, 0}, {3, 0}, {3, 3}, {0, 3}});
    TConstEdgeList edges;
    bool modified = true;
    d.Tin().BeginCalcHeight();
    d.Tin().AddConstPolyline(outer, Poly({{5, 5}, {6, 7}}), edges, modified);
    d.Tin().EndCalcHeight();
    EXPECT_FALSE(modified);
    EXPECT_EQ(edges.Count(), 0);
    EXPECT_EQ(d.VertexCount(), 16);
}

TEST(Drape, EnteringPolylineWithMidPointsAndAdjustOuterTakesNearestHeights) {
    TDwaDelaunay d;
    GridTin(d, 4);
    TMakePolyline p = Poly({{-2, 1.5, 0}, {-1, 1.5, 0}, {2.5, 1.5, 0}});
    d.Tin().BeginCalcHeight();
    d.Tin().CalcPolyLineHeight(p, true, true, false);
    d.Tin().EndCalcHeight();
    // Outside: both take the height of the boundary crossing (0, 1.5).
    ASSERT_GT(p.Count(), 3);
    EXPECT_NEAR(p[0].dZ, 3, 1e-9);
    EXPECT_NEAR(p[1].dZ, 3, 1e-9);
    EXPECT_NEAR(p[2].dX, 0, 1e-9);
    for (int i = 2; i < p.Count(); ++i)
        EXPECT_NEAR(p[i].dZ, p[i].dX + 3, 1e-9);
    for (int i = 1; i < p.Count(); ++i)
        EXPECT_GT(p[i].dX, p[i - 1].dX);
}

// ---------------------------------------------------------------------------
// Boundary loops of half-edges

TEST(OuterEdges, LoopsOfHalfEdgesAndOpenPolylines) {
    TVertexList vl(true);
    THalfEdgeTIN tin(&vl);
    TVertexItem* a = tin.NewVertex(0, 0, 1);
    TVertexItem* b = tin.NewVertex(4, 0, 2);
    TVertexItem* c = tin.NewVertex(0, 4, 3);
    tin.AddTriangle(a, b, c, false, 0, true);
    TPolylineList l;
    tin.GetOuterEdge(l, true);
    ASSERT_EQ(l.Count(), 1);
    EXPECT_EQ(l[0].Count(), 3);
    TAllOuterBoundaries loops;
    tin.GetOuter(loops);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].size(), 3u);
    for (THalfEdge* h : loops[0])
        EXPECT_EQ(h->FAttr, -1);

    TDwaDelaunay e;
    GridTin(e, 3);
    // Remove the two faces of the middle cell: a hole.
    TFLTrianglePoint T;
    e.Tin().BeginCalcHeight();
    TFaceLoop* f1 = e.Tin().PointToTriangle(1.7, 1.2, &T);
    e.Tin().DeleteTriangle(f1);
    TFaceLoop* f2 = e.Tin().PointToTriangle(1.2, 1.7, &T);
    e.Tin().DeleteTriangle(f2);
    e.Tin().EndCalcHeight();
    e.Tin().GetOuter(loops);
    ASSERT_EQ(loops.size(), 2u);
    std::multiset<size_t> sizes{loops[0].size(), loops[1].size()};
    EXPECT_EQ(sizes, (std::multiset<size_t>{4, 12}));
    e.Tin().GetOuterEdge(l, false);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l[0].Count(), 12); // largest first, first point not repeated
    EXPECT_EQ(l[1].Count(), 4);
}

// ---------------------------------------------------------------------------
// The height grid follows face changes in a batch

TEST(HeightGrid, LocationStaysExactWhileFacesChange) {
    std::mt19937 g(9);
    std::uniform_real_distribution<double> u(0, 50);
    TDwaDelaunay d;
    for (int i = 0; i < 400; ++i)
        d.AddPoint(-120000 + u(g), 250000 + u(g), u(g), true);
    d.Mesh2(nullptr);
    THalfEdgeTIN& tin = d.Tin();
    tin.BeginCalcHeight();
    // Insertions delete and make faces (and move faces in the store).
    for (int i = 0; i < 150; ++i) {
        TVertexItem* v = d.VertexList().Add(-120000 + u(g), 250000 + u(g), 0, true);
        bool m = false;
        tin.InsertPoint(v, m);
    }
    d.CheckTin();
    int found = 0;
    for (int i = 0; i < 2000; ++i) {
        const double x = -120000 + u(g), y = 250000 + u(g);
        TFLTrianglePoint T;
        TFaceLoop* F = tin.PointToTriangle(x, y, &T);
        bool any = false;
        for (TFaceLoop* G : tin.Faces()) {
            TFLTrianglePoint U;
            any = any || (G->GetTri(U) && PointInTriangle(x, y, U));
        }
        EXPECT_EQ(F != nullptr, any);
        if (!F)
            continue;
        ++found;
        EXPECT_TRUE(tin.Contains(F));
        TFLTrianglePoint U;
        ASSERT_TRUE(F->GetTri(U));
        EXPECT_TRUE(PointInTriangle(x, y, U));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(T[k].Pnt, U[k].Pnt);
    }
    EXPECT_GT(found, 1500);
    tin.EndCalcHeight();
}

// ---------------------------------------------------------------------------
// Surface odds and ends

TEST(Surface, TransformByPlanKeepsHeightsAnd3DMovesAll) {
    TDwaDelaunay d;
    d.AddPoint(1, 2, 3);
    d.TransformBy(TMatrixd::CreateTranslation(10, 20));
    EXPECT_EQ(d.VertexList()[0]->Vertex, (dVertex{11, 22, 3}));
    d.TransformBy(TMatrix3Dd::CreateTranslation(TPoint3Dd(1, 1, 1)));
    EXPECT_EQ(d.VertexList()[0]->Vertex, (dVertex{12, 23, 4}));
}

TEST(Surface, FaceDebugTextIsAThreeDPolyline) {
    TVertexList vl(true);
    THalfEdgeTIN tin(&vl);
    TFaceLoop* F = tin.AddTriangle(tin.NewVertex(0, 0, 1), tin.NewVertex(1.5, 0, 2),
                                   tin.NewVertex(0, 2.25, 3), false, 0, true);
    ASSERT_NE(F, nullptr);
    const std::string s = F->DebugTextString();
    EXPECT_EQ(s.rfind("3dpoly\n", 0), 0u);
    EXPECT_NE(s.find("1.50000,0.00000,2.00000\n"), std::string::npos);
    EXPECT_EQ(s.substr(s.size() - 2), "C\n");
}

TEST(Surface, InterpHeightGoesToTheInstalledCalculator) {
    TVertexList vl(true);
    THalfEdgeTIN tin(&vl);
    THeader* seen = nullptr;
    TInterpHeightCalc old = SetInterpHeightCalc([&seen](THeader* h) { seen = h; });
    auto* h = reinterpret_cast<THeader*>(&vl); // only passed through
    tin.CalcInterpHeight(h);
    EXPECT_EQ(seen, h);
    SetInterpHeightCalc(old);
}

TEST(Mesh2, AStopLaterKeepsTheFacesMadeSoFar) {
    TDwaDelaunay d;
    std::mt19937 g(4);
    std::uniform_int_distribution<int> u(0, 200);
    for (int i = 0; i < 300; ++i)
        d.AddPoint(300000.0 + u(g), 300000.0 + u(g), 0, true);
    const int faces = d.Mesh2([](int p) { return p < 150; });
    EXPECT_GT(faces, 0);
    EXPECT_EQ(faces, d.Tin().FaceCount());
    d.CheckTin();
    const tintest::TCheck r = tintest::CheckLattice(d.Tin(), 300000.0);
    EXPECT_EQ(r.BadOrient, 0);
    EXPECT_EQ(r.Violations, 0); // a Delaunay triangulation of the points so far
    EXPECT_LT(r.VerticesInFaces, 300);
}

TEST(Plot, EveryFaceOnceWithTheRecordThenTheWindowCalls) {
    struct TRecorder : ITinEditWindow {
        std::vector<std::string> calls;
        void ShowGuideMes(unsigned s) override { calls.push_back("ShowGuideMes:" + std::to_string(s)); }
        void UpdateDRect() override { calls.push_back("UpdateDRect"); }
        void AllRedraw() override { calls.push_back("AllRedraw"); }
    } rec;
    tintest::TTwoFaceTin t;
    std::vector<THeader*> heads;
    std::set<TFaceLoop*> seen;
    t.tin.PlotTin(
        &rec,
        [&](TFaceLoop* F, TPlotAptInfo& info) {
            EXPECT_EQ(info.mIF, &rec);
            const TPointX* lp = info.TempPoly.lpPoint; // a packed member: read by value
            EXPECT_EQ(lp, &info.TempPnt[0]);
            EXPECT_EQ(info.MakedList, &heads);
            EXPECT_TRUE(seen.insert(F).second);
        },
        &heads);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"ShowGuideMes:0", "UpdateDRect", "AllRedraw"}));
    int n = 0;
    t.tin.PlotTinX([&](TFaceLoop*, TPlotAptInfo& info) { n += info.mIF == nullptr; }, nullptr);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(rec.calls.size(), 3u);
}

TEST(Surface, MakeVertexListTakesTheIndexAndMeshesItsVertices) {
    TVertexAVLTree index;
    TVertexItem* v = nullptr;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            index.AddVertex(-120000.0 + i, 250000.0 + j, i + j, v);
    index.AddVertex(-120000.0 + 0.0004, 250000.0, 9, v); // merges with (0, 0)
    TDwaDelaunay d;
    d.MakeVertexList(&index);
    EXPECT_EQ(d.VertexCount(), 25);
    EXPECT_EQ(d.VertexTree(), &index);
    EXPECT_TRUE(d.VertexList().Sorted());
    TConstEdgeList hard;
    hard.Add(d.VertexList()[0], d.VertexList()[24]);
    EXPECT_GT(d.Mesh(nullptr, &hard, nullptr), 0);
    d.CheckTin();
    EXPECT_TRUE(ChainAlong(hard.GetItems(0)->v1, hard.GetItems(0)->v2));
}
