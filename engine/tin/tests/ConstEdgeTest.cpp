/*
 * Checks how constraint edges are forced into a triangulation: crossed triangle sides are split,
 * existing edges and vertices on the way are reused, and an edge that leaves the mesh ends at its
 * border. Small meshes are built by hand, so that face counts, new vertices and heights can be
 * compared with worked values; one case goes through the full meshing call instead. The last test
 * covers the edge list alone, whose record addresses and order must survive growth, deletion and a
 * move.
 */
#include <gtest/gtest.h>

#include "engine/tin/DwaDelaunay.h"

using namespace kel;

namespace {
struct TSquare : ::testing::Test {
    // Square split by the diagonal a-d; heights a 0, b 10, c 30, d 20.
    TDwaDelaunay s;
    TVertexItem *a, *b, *c, *d;
    void SetUp() override {
        a = s.AddPoint(0, 0, 0);
        b = s.AddPoint(10, 0, 10);
        c = s.AddPoint(0, 10, 30);
        d = s.AddPoint(10, 10, 20);
        s.VertexList().SetAttr_ListIndex();
        s.Tin().AddTriangle(a, b, d, false, 0, true);
        s.Tin().AddTriangle(a, d, c, false, 0, true);
    }
};
} // namespace

TEST_F(TSquare, CrossingEdgeSplitsTheDiagonalInBothHeightModes) {
    // Edge b-c meets the diagonal at (5, 5). There the diagonal a-d has height (0 + 20) / 2 = 10
    // and b-c itself (10 + 30) / 2 = 20, so the mode decides which of the two gives z.
    for (auto [mode, z] : {std::pair{achmTIN, 10.0}, std::pair{achmEdge, 20.0}}) {
        SCOPED_TRACE(mode);
        TDwaDelaunay t;
        t.Assign(s);
        TConstEdgeList l;
        l.Add(t.VertexList()[1], t.VertexList()[2]);
        TVertexList out(false);
        t.AddConstEdge(&l, mode, &out);
        t.CheckTin();
        // The new vertex lies on the side shared by both triangles and splits each in two.
        EXPECT_EQ(t.Tin().FaceCount(), 4);
        ASSERT_EQ(t.VertexCount(), 5);
        const dVertex& n = t.VertexList()[4]->Vertex;
        EXPECT_NEAR(n.x, 5, 1e-12);
        EXPECT_NEAR(n.y, 5, 1e-12);
        EXPECT_NEAR(n.z, z, 1e-12);
        ASSERT_EQ(out.Count(), 3);
        EXPECT_EQ(out[1], t.VertexList()[4]);
        // b - n - c are edges now.
        EXPECT_TRUE(t.VertexList()[1]->EdgeTo(t.VertexList()[4]) ||
                    t.VertexList()[4]->EdgeTo(t.VertexList()[1]));
        EXPECT_TRUE(t.VertexList()[4]->EdgeTo(t.VertexList()[2]) ||
                    t.VertexList()[2]->EdgeTo(t.VertexList()[4]));
    }
}

TEST_F(TSquare, ExistingEdgeChangesNothing) {
    TConstEdgeList l;
    l.Add(a, d);
    TVertexList out(false);
    s.AddConstEdge(&l, achmEdge, &out);
    EXPECT_EQ(s.Tin().FaceCount(), 2);
    EXPECT_EQ(s.VertexCount(), 4);
    // The output list still receives the two ends when nothing is split.
    ASSERT_EQ(out.Count(), 2);
    EXPECT_EQ(out[0], a);
    EXPECT_EQ(out[1], d);
}

TEST(ConstEdge, PassingThroughAVertexStopsThereAndKeepsOrTakesItsHeight) {
    for (uint8_t keep : {uint8_t{0}, uint8_t{1}}) {
        TDwaDelaunay s;
        TVertexItem* a = s.AddPoint(0, 0, 0);
        TVertexItem* b = s.AddPoint(2, 0, 0);
        TVertexItem* c = s.AddPoint(0, 2, 0);
        TVertexItem* d = s.AddPoint(2, 2, 10);
        TVertexItem* e = s.AddPoint(1, 1, 99);
        s.VertexList().SetAttr_ListIndex();
        for (auto [p, q] : {std::pair{a, b}, std::pair{b, d}, std::pair{d, c}, std::pair{c, a}})
            s.Tin().AddTriangle(p, q, e, false, 0, true);
        TConstEdgeList l;
        l.GetItems(l.Add(a, d))->KeepEdge = keep;
        s.AddConstEdge(&l, achmEdge, nullptr);
        EXPECT_EQ(s.Tin().FaceCount(), 4);
        EXPECT_EQ(s.VertexCount(), 5);
        // e lies halfway from a at 0 to d at 10: with the mark the edge's height 5 replaces 99,
        // without it e keeps its own.
        EXPECT_EQ(e->Vertex.z, keep ? 5.0 : 99.0);
    }
}

TEST(ConstEdge, LeavingThroughAnOuterSideSplitsItAndStops) {
    TDwaDelaunay s;
    TVertexItem* a = s.AddPoint(0, 0, 0);
    TVertexItem* b = s.AddPoint(10, 0, 0);
    TVertexItem* c = s.AddPoint(0, 10, 0);
    TVertexItem* far = s.AddPoint(10, 10, 0);
    s.VertexList().SetAttr_ListIndex();
    s.Tin().AddTriangle(a, b, c, false, 0, true);
    TConstEdgeList l;
    l.Add(a, far);
    s.AddConstEdge(&l, achmTIN, nullptr);
    s.CheckTin();
    // The edge crosses b-c at (5, 5), which gives the fifth vertex and halves the triangle; far
    // lies outside it and stays unconnected.
    EXPECT_EQ(s.Tin().FaceCount(), 2);
    EXPECT_EQ(s.VertexCount(), 5);
    EXPECT_TRUE(far->FEdgeList.empty());
}

TEST(ConstEdge, Mesh2ForcesHardEdgesAcrossDelaunayDiagonals) {
    // A thin break line across a grid: it becomes a chain of TIN edges.
    TDwaDelaunay s;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j)
            s.AddPoint(-120000.0 + i, 250000.0 + j, 0);
    s.VertexList().Sort();
    TVertexItem* p = s.VertexList()[0];                   // (0, 0)
    TVertexItem* q = s.VertexList()[s.VertexCount() - 2]; // (4, 3)
    TConstEdgeList hard;
    hard.Add(p, q);
    s.Mesh2(nullptr, &hard, nullptr, nullptr);
    s.CheckTin();
    // Walk the chain from p: every vertex on it lies on the segment.
    EXPECT_GT(s.VertexCount(), 25);
    for (int i = 25; i < s.VertexCount(); ++i) {
        const dVertex& v = s.VertexList()[i]->Vertex;
        // The segment runs 4 in x for 3 in y, so 3 dx = 4 dy on it: where it crosses dx = 1, dy is
        // 0.75 and both products are 3.
        EXPECT_NEAR((v.x + 120000.0) * 3, (v.y - 250000.0) * 4, 1e-6);
        EXPECT_FALSE(s.VertexList()[i]->FEdgeList.empty());
    }
}

// Records stay where they were while the list grows past many chunks and
// after entries before them are taken out, in the order they were added,
// with the ends and mark Add gave them.
TEST(ConstEdge, ListRecordsStayInPlaceAndInOrder) {
    TVertexItem va{}, vb{};
    TConstEdgeList l;
    std::vector<PEdgeRec> first;
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(l.Add(i % 2 ? &va : &vb, i % 2 ? &vb : &va), i);
        first.push_back(l.GetItems(i));
    }
    first[7]->KeepEdge = 0;
    for (int i = 0; i < 50000; ++i)
        l.Add(&va, &va);
    // The higher index goes first so that deleting it does not shift the other.
    l.Delete(3);
    l.Delete(0);
    ASSERT_EQ(l.Count(), 54998);
    for (int i = 0; i < 5000; ++i) {
        if (i == 0 || i == 3)
            continue;
        // Records 1 and 2 move down by one, those after 3 by two: record 7 is now at 5.
        const int at = i - (i > 3 ? 2 : 1);
        ASSERT_EQ(l.GetItems(at), first[size_t(i)]) << i;
        EXPECT_EQ(first[size_t(i)]->v1, i % 2 ? &va : &vb);
        EXPECT_EQ(first[size_t(i)]->v2, i % 2 ? &vb : &va);
        EXPECT_EQ(first[size_t(i)]->KeepEdge, i == 7 ? 0 : 1);
    }
    // A moved list keeps its records where they are.
    TConstEdgeList m(std::move(l));
    EXPECT_EQ(m.GetItems(0), first[1]);
    m.Clear();
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(m.Add(&va, &vb), 0);
}
