// Loose 3D points gathered into point clouds per layer after loading.
#include "engine/drawing/PointCloudMerge.h"

#include "DrawingFixture.h"

namespace kel::test {
namespace {

using PointCloudMergeTest = DrawingFixture;

// The chain goes in as point, line, point, point on layer 5, point with a sub-figure, and must
// come out as cloud, line, cloud, point. A cloud takes the slot of its layer's first point, so the
// line keeps its place between them.
TEST_F(PointCloudMergeTest, PointsJoinOneCloudPerLayerWhereTheFirstPointStood) {
    TBlock* b = AddBlock(11);
    THeader* p1 = AddFigure(b, BREL_POINTZ, sizeof(TPointX), 3);
    static_cast<TPointX*>(p1->lpData)->dX = 1;
    p1->nColor = 4;
    THeader* line = AddFigure(b, BREL_LINE, sizeof(TLine), 3);
    THeader* p2 = AddFigure(b, BREL_POINTZ, sizeof(TPointX), 3);
    static_cast<TPointX*>(p2->lpData)->dX = 2;
    p2->nAllowZ = 2;
    AddFigure(b, BREL_POINTZ, sizeof(TPointX), 5);
    // Also on layer 3, so only its lpSubHeader keeps it out of the cloud, which must count 2
    // points and not 3.
    THeader* withSub = AddFigure(b, BREL_POINTZ, sizeof(TPointX), 3);
    withSub->lpSubHeader = NewHeader();
    // Makes a figure current that the merge removes, so lpCurrent has to move to a figure still in
    // the chain.
    b->lpCurrent = p2;

    MergePointsToClouds(p_);
    THeader* first = b->lpTop;
    ASSERT_NE(Val(first), nullptr);
    EXPECT_EQ(Val(first->nType), BREL_POINTCLOUD);
    EXPECT_EQ(Val(first->nLayer), 3);
    const TBrelPointCloud* c3 = first->PointCloud();
    ASSERT_NE(c3, nullptr);
    // An ASSERT, since the lines below read lpPoint[1], which exists only with two points.
    ASSERT_EQ(Val(c3->nN), 2);
    EXPECT_EQ(c3->lpPoint[0].Pnt.dX, 1.0);
    EXPECT_EQ(Val(c3->lpPoint[0].nColor), 4);
    EXPECT_EQ(c3->lpPoint[1].Pnt.dX, 2.0);
    EXPECT_EQ(Val(c3->lpPoint[1].nAllowZ), 2);
    EXPECT_TRUE(c3->lpPoint[1].bPlot);
    EXPECT_EQ(Val(first->lpNext), line);
    // p2 stood between the line and the layer 5 point; its removal makes the two neighbours.
    THeader* c5 = line->lpNext;
    ASSERT_NE(Val(c5), nullptr);
    EXPECT_EQ(Val(c5->nType), BREL_POINTCLOUD);
    // A lone point becomes a cloud too.
    EXPECT_EQ(Val(c5->PointCloud()->nN), 1);
    EXPECT_EQ(Val(c5->lpNext), withSub); // a point with sub-figures stays
    EXPECT_EQ(Val(b->lpLast), withSub);
    EXPECT_EQ(Val(b->lpCurrent), withSub); // the current point was freed
}

// A current figure that is kept stays current; the points of two blocks go
// to clouds of their own block; a block without loose points keeps its
// chain as it was.
TEST_F(PointCloudMergeTest, KeptCurrentFigureAndOtherBlocksStayAsTheyWere) {
    TBlock* b = AddBlock(11);
    THeader* p1 = AddFigure(b, BREL_POINTZ, sizeof(TPointX), 3);
    THeader* line = AddFigure(b, BREL_LINE, sizeof(TLine), 3);
    AddFigure(b, BREL_POINTZ, sizeof(TPointX), 3);
    // The line lies between two points that merge, so it must survive both the relinking and the
    // removal of its successor.
    b->lpCurrent = line;
    TBlock* c = AddBlock(12);
    THeader* q1 = AddFigure(c, BREL_POINTZ, sizeof(TPointX), 3);
    static_cast<TPointX*>(q1->lpData)->dY = 7;
    TBlock* d = AddBlock(13);
    THeader* l1 = AddFigure(d, BREL_LINE, sizeof(TLine), 3);
    THeader* l2 = AddFigure(d, BREL_LINE, sizeof(TLine), 3);
    d->lpCurrent = l1;
    (void)p1;

    MergePointsToClouds(p_);
    ASSERT_NE(Val(b->lpTop), nullptr);
    EXPECT_EQ(Val(b->lpTop->nType), BREL_POINTCLOUD);
    EXPECT_EQ(Val(b->lpTop->PointCloud()->nN), 2);
    EXPECT_EQ(Val(b->lpTop->lpNext), line);
    EXPECT_EQ(Val(line->lpNext), nullptr);
    // The removed second point was the tail, so lpLast has to step back to the line.
    EXPECT_EQ(Val(b->lpLast), line);
    EXPECT_EQ(Val(b->lpCurrent), line);
    ASSERT_NE(Val(c->lpTop), nullptr);
    EXPECT_EQ(Val(c->lpTop->nType), BREL_POINTCLOUD);
    EXPECT_EQ(Val(c->lpTop->lpParent), c);
    ASSERT_EQ(Val(c->lpTop->PointCloud()->nN), 1);
    EXPECT_EQ(c->lpTop->PointCloud()->lpPoint[0].Pnt.dY, 7.0);
    // With a single point in the block, its cloud is both top and last.
    EXPECT_EQ(Val(c->lpLast), c->lpTop);
    EXPECT_EQ(Val(d->lpTop), l1);
    EXPECT_EQ(Val(l1->lpNext), l2);
    EXPECT_EQ(Val(d->lpLast), l2);
    EXPECT_EQ(Val(d->lpCurrent), l1);
}

} // namespace
} // namespace kel::test
