// What the scene's drawings and plan data ask of the document: the export
// layer names from the master's layer sets, the polygons drawings are cut
// around, the display switches.
#include "viewer/scene/TeskAPE.h"

#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene3d/RDMST.h"

#include "engine/drawing/MakePolyline.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kel {
namespace {

void AddPolygon(TPolylineList& L, int points, double at) {
    TMakePolyline& p = L.Items(L.Add());
    for (int i = 0; i < points; ++i)
        p.AddPoint(at + i, at + i * i, 0);
}

TEST(SceneDrawings, PlanExportLayersComeFromTheMastersLayerSets) {
    TTeskAPE doc;
    // The built-in set: slopes of cut are kind 2, "%d" the route number 1.
    EXPECT_EQ(doc.RDPlanFile().ExportLayerName(2), "L_CUT_1");
    EXPECT_EQ(doc.RDPlanFile().ExportLayerName(3), "L_FILL_1");
    EXPECT_EQ(doc.Drawings().SxfLayerLineName(0, 13), "") << "outside the set";
    EXPECT_EQ(doc.Drawings().SxfLayerLineName(1, 0), "") << "outside the list";
    // A second set chosen by the plan data.
    TSxfLayersList& L = doc.RDMST()->LayerList();
    L.Add("mine", false);
    InitDefLayers(L.GetItems(1));
    L.GetItems(1).SetLineName(2, ToAnsi("切土_%d"));
    EXPECT_EQ(doc.Drawings().SxfLayerSetCount(), 2);
    EXPECT_EQ(doc.Drawings().SxfLayerLineName(1, 2), "切土_%d");
}

TEST(SceneDrawings, InnerPolygonsInOrderWithoutShortOnes) {
    TTeskAPE doc;
    TSceneDrawings& d = doc.Drawings();
    d.RouteInnerPolygons = [](TPolylineList& out) {
        AddPolygon(out, 4, 100);
        AddPolygon(out, 2, 0); // two points: left out
    };
    AddPolygon(doc.RDPlanFile().FClipInnerList, 3, 200);
    AddPolygon(doc.PlnLinkOuter(), 5, 300);
    TPolylineList rvin;
    AddPolygon(rvin, 3, 400);
    AddPolygon(rvin, 1, 0);
    TPolylineList out;
    d.MakeInnerListPolygon(out, &rvin);
    ASSERT_EQ(out.Count(), 4);
    const double starts[] = {100, 200, 300, 400};
    const int counts[] = {4, 3, 5, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out.Items(i).Count(), counts[i]) << i;
        EXPECT_EQ(out.Items(i).Points()[0].dX, starts[i]) << i;
    }
    TPolylineList none;
    d.MakeInnerListPolygon(none, nullptr);
    EXPECT_EQ(none.Count(), 3);
}

TEST(SceneDrawings, SwitchesAndColourFollowTheDocument) {
    TTeskAPE doc;
    TSceneDrawings& d = doc.Drawings();
    doc.Option().PlotContour = false;
    doc.Option().PointSize = true;
    doc.SetDovColor(0x123456);
    doc.SetACOperation(TACOperation::acoPlan3D);
    EXPECT_FALSE(d.PlotContour());
    EXPECT_TRUE(d.PointSize());
    EXPECT_EQ(d.DovColor(), 0x123456);
    EXPECT_EQ(d.ACOperation(), TACOperation::acoPlan3D);
    EXPECT_EQ(d.RoadMaster(), doc.RDMST());
    doc.SetPlnFileName("plan.pln");
    EXPECT_EQ(d.PlnFileName(), "plan.pln");
    // The placed drawings drape their aerial photos; plan links have none.
    EXPECT_NE(doc.RDDovList().FRasterTextures, nullptr);
    EXPECT_EQ(doc.PlnLinkList().FRasterTextures, nullptr);
    // Without a slope builder the plan data reports the build failure.
    EXPECT_THROW(doc.RDPlanFile().MakeNorimen(nullptr), EKelError);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

void AddSquare(TPolylineList& L, double x1, double y1, double x2, double y2) {
    TMakePolyline& p = L.Items(L.Add());
    p.AddPoint(x1, y1, 0);
    p.AddPoint(x2, y1, 0);
    p.AddPoint(x2, y2, 0);
    p.AddPoint(x1, y2, 0);
}

// Route 0's slope edge runs along y = 0 from 0 to 100 at height 5; route 1's
// road surface covers 40 to 60 across it.
TEST(SceneDrawings, SlopeEdgesLeaveOutTheOtherRoutesAreas) {
    TTeskAPE doc;
    TRDRouteList& routes = *doc.RouteList();
    TRDRoute* a = routes.Insert(0);
    TRDRoute* b = routes.Insert(1);
    ASSERT_TRUE(a && b);
    TMakePolyline& edge = a->NoriEdge3.Items(a->NoriEdge3.Add());
    edge.AddPoint(0, 0, 5);
    edge.AddPoint(100, 0, 5);
    TPolylineList none;
    TPolylineList out;
    doc.Drawings().MakeNoriEdgeList(out, none);
    ASSERT_EQ(out.Count(), 1); // nothing to leave out: the edge as it is
    EXPECT_EQ(out.Items(0).Count(), 2);

    AddSquare(b->RomenAreas, 40, -10, 60, 10);
    out.Clear();
    doc.Drawings().MakeNoriEdgeList(out, none);
    ASSERT_EQ(out.Count(), 2);
    double lo = 1e9, hi = -1e9, total = 0;
    for (int i = 0; i < out.Count(); ++i) {
        const TMakePolyline& p = out.Items(i);
        ASSERT_EQ(p.Count(), 2);
        total += std::fabs(p.Last().dX - p.First().dX);
        for (int k = 0; k < 2; ++k) {
            lo = std::min(lo, p[k].dX);
            hi = std::max(hi, p[k].dX);
            EXPECT_NEAR(p[k].dZ, 5, 1e-6);
        }
    }
    EXPECT_NEAR(total, 80, 1e-6);
    EXPECT_NEAR(lo, 0, 1e-6);
    EXPECT_NEAR(hi, 100, 1e-6);

    // A work area alone is left out as well.
    b->RomenAreas.Clear();
    TPolylineList work;
    AddSquare(work, 90, -1, 120, 1);
    out.Clear();
    doc.Drawings().MakeNoriEdgeList(out, work);
    ASSERT_EQ(out.Count(), 1);
    EXPECT_NEAR(std::max(out.Items(0)[0].dX, out.Items(0)[1].dX), 90, 1e-6);
}

} // namespace
} // namespace kel
