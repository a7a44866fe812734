/*
 * Feeds small pieces of a LandXML surface to the functions that turn source data into point lists:
 * contours, breaklines, boundaries, data points, retaining walls and area points. Each test parses
 * its text into a SurfaceDoc, passes the Surface node with a length factor and then checks the
 * lists that come back. A result of true goes with lists being added; elements that give no usable
 * points leave none behind.
 */
#include <gtest/gtest.h>

#include "engine/landxml/LandXMLData.h"
#include "engine/landxml/LandXMLSource.h"

#include <cmath>

using namespace kel;
using namespace kel::landxml;

namespace {

// A parsed Surface element.
struct SurfaceDoc {
    pugi::xml_document doc;
    // A handle into doc, valid for as long as doc lives, which is why the two are kept in one
    // object.
    pugi::xml_node s;
    explicit SurfaceDoc(const std::string& inner) {
        // The text is wrapped in a single root element, so it may hold several siblings such as a
        // definition and a feature.
        EXPECT_TRUE(doc.load_string(("<Surface>" + inner + "</Surface>").c_str()));
        s = doc.first_child();
    }
};

} // namespace

TEST(LandXMLSource, ContourTakesItsElevation) {
    SurfaceDoc d(R"(<SourceData><Contours><Contour elev="12.5"><PntList2D>1 2 3 4</PntList2D></Contour>
        <Contour elev="3"><PntList2D> </PntList2D></Contour></Contours></SourceData>)");
    TLXMLPointListGrp g;
    // The factor applies to the elevation as well as to the coordinates: 12.5 * 2 = 25, and the
    // point 1 2 becomes 2 4.
    ASSERT_TRUE(MakeContour(g, d.s, 2.0));
    ASSERT_EQ(g.size(), 1u); // the empty contour leaves no list
    ASSERT_EQ(g[0].Count(), 2);
    EXPECT_EQ(g[0].GetPoint(0).dX, 2);
    EXPECT_EQ(g[0].GetPoint(0).dY, 4);
    EXPECT_EQ(g[0].GetPoint(0).dZ, 25);
    EXPECT_EQ(g[0].GetPoint(1).dX, 6);
    EXPECT_EQ(g[0].GetPoint(1).dY, 8);
}

TEST(LandXMLSource, BreaklinesByTheirPointLists) {
    SurfaceDoc d(R"(<SourceData><Breaklines><Breakline><PntList3D>1 2 3 4 5 6</PntList3D></Breakline>
        </Breaklines></SourceData>)");
    TLXMLPointListGrp g2, g3;
    // The breakline has just a 3D list, so the 2D reader finds nothing, returns false and leaves
    // its group empty.
    EXPECT_FALSE(MakeBreakLine2D(g2, d.s, 1));
    EXPECT_TRUE(g2.empty());
    ASSERT_TRUE(MakeBreakLine3D(g3, d.s, 1));
    ASSERT_EQ(g3.size(), 1u);
    EXPECT_EQ(g3[0].GetPoint(1).dZ, 6);
}

TEST(LandXMLSource, BoundaryKindsFromBndType) {
    SurfaceDoc d(R"(<SourceData><Boundaries><Boundary bndType="ISLAND"><PntList3D>0 0 0</PntList3D></Boundary>
        <Boundary bndType="void"><PntList3D>0 0 0</PntList3D></Boundary>
        <Boundary bndType="hole"><PntList3D>0 0 0</PntList3D></Boundary></Boundaries></SourceData>)");
    TLXMLPointListGrp g;
    ASSERT_TRUE(MakeBoundaryLine3D(g, d.s, 1));
    ASSERT_EQ(g.size(), 3u);
    // The type is compared without regard to case. An island gives 2, a void 1 and a type such as
    // "hole" 0; the last still keeps its points.
    EXPECT_EQ(g[0].FTag, 2);
    EXPECT_EQ(g[1].FTag, 1);
    EXPECT_EQ(g[2].FTag, 0);
}

TEST(LandXMLSource, DataPointsOneListEach) {
    SurfaceDoc d(
        R"(<SourceData><DataPoints><PntList3D>1 1 1</PntList3D><PntList3D>2 2 2</PntList3D></DataPoints>
        <DataPoints><PntList3D>3 3 3</PntList3D><PntList3D>4 4 4</PntList3D></DataPoints></SourceData>)");
    TLXMLPointListGrp g;
    ASSERT_TRUE(MakeDataPoints3D(g, d.s, 1));
    // Two elements with two lists each give four lists; points of neighbouring lists are not
    // joined.
    EXPECT_EQ(g.size(), 4u);
}

TEST(LandXMLSource, StraightRetainingWallGetsAnOffsetLine) {
    // Along +X; the offset line lies 0.001 beside it at -Y.
    SurfaceDoc d(
        R"(<SourceData><Breaklines><RetWall><RetWallPnt>0 0 1</RetWallPnt><RetWallPnt>5 0 2</RetWallPnt>
        <RetWallPnt>10 0 3</RetWallPnt></RetWall><RetWall><RetWallPnt>0 0 0</RetWallPnt></RetWall>
        <RetWall><RetWallPnt>0 0 0</RetWallPnt><RetWallPnt>1 1</RetWallPnt></RetWall></Breaklines></SourceData>)");
    TLXMLPointListGrp g;
    ASSERT_TRUE(MakeReWallLine3D(g, d.s, 1));
    // The first wall gives two lists, its own line and then the offset line. The wall with one
    // point and the wall whose second point has just two numbers add nothing.
    ASSERT_EQ(g.size(), 2u);
    ASSERT_EQ(g[1].Count(), 3);
    const double x[] = {0, 5, 10}, z[] = {1, 2, 3};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(g[1].GetPoint(k).dX, x[k], 1e-12);
        EXPECT_NEAR(g[1].GetPoint(k).dY, -0.001, 1e-12);
        // Heights are carried over unchanged and can be compared exactly; the offset moves a point
        // in plan only.
        EXPECT_EQ(g[1].GetPoint(k).dZ, z[k]);
    }
}

TEST(LandXMLSource, RetainingWallCornerMeetsBothOffsets) {
    // Along +X, then along +Y. The offset side is that of the station-offset
    // frame (X = X0 + off sin, Y = Y0 - off cos): y = -0.001 beside the first
    // leg, x = 10.001 beside the second; the corner is where they cross.
    SurfaceDoc d(
        R"(<SourceData><Breaklines><RetWall><RetWallPnt>0 0 0</RetWallPnt><RetWallPnt>10 0 0</RetWallPnt>
        <RetWallPnt>10 10 0</RetWallPnt></RetWall></Breaklines></SourceData>)");
    TLXMLPointListGrp g;
    ASSERT_TRUE(MakeReWallLine3D(g, d.s, 1));
    ASSERT_EQ(g.size(), 2u);
    // The end points are moved square to their own leg. The corner belongs to both legs and has to
    // satisfy both offsets at once, giving 10.001 and -0.001.
    EXPECT_NEAR(g[1].GetPoint(2).dX, 10.001, 1e-12);
    EXPECT_NEAR(g[1].GetPoint(0).dY, -0.001, 1e-12);
    EXPECT_NEAR(g[1].GetPoint(1).dX, 10.001, 1e-12);
    EXPECT_NEAR(g[1].GetPoint(1).dY, -0.001, 1e-12);
}

TEST(LandXMLSource, AreaPointsResolveIdsAndSkipBadLines) {
    SurfaceDoc d(
        R"(<Definition><Pnts><P id="1">1 2 3</P><P id="2">4 5 6</P><P id="3">7 8 9</P></Pnts></Definition>
        <Feature name="AreaPnts"><Property label="areaList" value="1 2 3"/><Property label="areaList" value="1  2"/>
        <Property label="areaList" value="1 7"/><Property label="areaList" value="3 1"/></Feature>)");
    TLXMLPointListGrp g;
    TLogList log;
    // A line with a double blank and a line naming the unknown point 7 are left out with one log
    // entry each, and the lines after them are still read.
    ASSERT_TRUE(ImportAreaPnts(g, d.s, 1, &log));
    ASSERT_EQ(g.size(), 2u);
    ASSERT_EQ(g[0].Count(), 3);
    EXPECT_EQ(g[0].GetPoint(2).dZ, 9);
    // The last line is "3 1", so its list starts with point 3 at 7 8 9: the order of the ids is
    // kept.
    EXPECT_EQ(g[1].GetPoint(0).dX, 7);
    EXPECT_EQ(log.size(), 2u);
}
