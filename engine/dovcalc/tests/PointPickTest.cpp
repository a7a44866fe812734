#include "engine/dovcalc/PointPick.h"

#include "DovCalcFixture.h"
#include "engine/dov/BrelInsertFile.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelSettings.h"
#include "plot/Plotan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace kel {
namespace {

using dctest::DrawingFixture;
using dctest::NewRecord;

constexpr double kPi = 3.141592653589793;

class PickTest : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        mgrInit(&ctl_, nullptr);
        mgrSetVVPort(&ctl_, 1000, 1000);
        mgrSetVVSize(&ctl_, 100, 100);
        mgrSetVPort(&ctl_, 0, 0, 1000, 1000);
        mgrSetAxis(&ctl_, 0);
        mgrSetScale(&ctl_, 1000); // 100 units on 1000 pixels
        mgrSetV0Point(&ctl_, 0, 0, 0, 0, 0);
    }
    // A 7 x 7 pixel box centred on the pixel of (x, y).
    gdi::TGdiRect Box(double x, double y, int half = 3) {
        int32_t px = 0, py = 0;
        mgrConvAxis1(&ctl_, x, y, &px, &py);
        return {px - half, py - half, px + half, py + half};
    }
    double UnitsPerPixel() {
        int32_t a = 0, b = 0, c = 0, d = 0;
        mgrConvAxis1(&ctl_, 0, 0, &a, &b);
        mgrConvAxis1(&ctl_, 10, 0, &c, &d);
        return 10.0 / std::abs(c - a);
    }
    void Prepare() {
        Index();
        brelCalcRect(&ctl_, p_);
    }
    TMgrCtrl ctl_{};
};

TEST_F(PickTest, CallerPointsNearestThenHigherThenLastIndex) {
    const double u = UnitsPerPixel();
    ASSERT_GT(u, 0);
    const gdi::TGdiRect box = Box(50, 50);
    // Index 0 at the centre; 1 and 2 one pixel off, 2 higher; 3 outside.
    std::vector<TPointX> pts = {{50 + 2 * u, 50, 1}, {50 + u, 50, 5}, {50 - u, 50, 9}, {50 + 10 * u, 50, 99}};
    TPointX got{7, 7, 7};
    ASSERT_TRUE(brelGetPoint(&ctl_, 4, pts.data(), &box, &got));
    EXPECT_EQ(got, pts[2]);
    double d = 0;
    EXPECT_EQ(HitPointIndex(&ctl_, 4, pts.data(), box, &d), 2);
    EXPECT_NEAR(d, 1, 1e-9);
    // Equal distance and height: the highest index stays.
    std::vector<TPointX> same = {{50 + u, 50, 5}, {50 - u, 50, 5}};
    EXPECT_EQ(HitPointIndex(&ctl_, 2, same.data(), box), 1);
    // Nothing in the box: false, point untouched.
    got = {7, 7, 7};
    EXPECT_FALSE(brelGetPoint(&ctl_, 1, &pts[3], &box, &got));
    EXPECT_EQ(got, TPointX(7, 7, 7));
    EXPECT_EQ(HitPointIndex(&ctl_, 1, &pts[3], box, &d), -1);
    EXPECT_EQ(d, 2147483647.0);
}

TEST_F(PickTest, CompareItemsTieBreaks) {
    THeader a{}, b{};
    a.HeaderID = 5;
    b.HeaderID = 9;
    struct Case {
        double lenA, lenB;
        uint8_t selA, selB;
        double zA, zB;
        uint32_t idA, idB;
        int expect; // sign of CompareItems(0, 1)
    };
    const Case cases[] = {
        {1, 2, 0, 0, 0, 0, 5, 9, -1}, // nearer first
        {2, 1, 1, 0, 0, 0, 5, 9, 1},  // distance before selection
        {1, 1, 0, 1, 0, 0, 5, 9, 1},  // selected first
        {1, 1, 0, 0, 3, 8, 5, 9, 1},  // both heights valid: higher first
        {1, 1, 0, 0, 3, 0, 9, 5, -1}, // only the first has a height
        {1, 1, 0, 0, 0, 2, 5, 9, 1},  // only the second has a height
        {1, 1, 0, 0, 0, 0, 9, 5, 1},  // smaller figure number first
        {1, 1, 0, 0, 0, 0, 5, 5, 0},  // otherwise equal
    };
    for (const Case& c : cases) {
        a.nAlign = c.selA;
        b.nAlign = c.selB;
        a.HeaderID = c.idA;
        b.HeaderID = c.idB;
        TTanRecList l;
        l.Add(&a, {0, 0, c.zA}, c.lenA, 0, 0);
        l.Add(&b, {0, 0, c.zB}, c.lenB, 0, 0);
        const int r = l.CompareItems(0, 1);
        EXPECT_EQ((r > 0) - (r < 0), c.expect) << c.lenA << " " << int(c.selA) << " " << c.zA << " " << c.idA;
    }
    // Passing over the last answer: the figure and flag given are skipped.
    TTanRecList l;
    a.HeaderID = 1;
    b.HeaderID = 2;
    a.nAlign = b.nAlign = 0;
    l.Add(&a, {0, 0, 0}, 1, 0, 0);
    l.Add(&a, {0, 0, 0}, 1.5, 0, 1);
    l.Add(&b, {0, 0, 0}, 2, 0, 0);
    EXPECT_EQ(l.GetNearestPnt(nullptr, 0), l.GetItems(0));
    EXPECT_EQ(l.GetNearestPnt(&a, 0), l.GetItems(1));
    EXPECT_EQ(l.GetNearestPnt(&a, 1), l.GetItems(0));
    EXPECT_EQ(TTanRecList().GetNearestPnt(nullptr, 0), nullptr);
}

TEST_F(PickTest, EndPointsAndPassingOver) {
    const double u = UnitsPerPixel();
    THeader* l1 = AddLine({20, 20, 1}, {50, 50, 2});
    THeader* l2 = AddLine({50 + u, 50, 3}, {80, 50, 4});
    AddPoly({{50, 50, 0}, {60, 40, 0}, {40, 40, 0}}, true); // polygons have no end points
    Prepare();
    const gdi::TGdiRect box = Box(50, 50);
    THitTestEx hit;
    TTanRec tan;
    ASSERT_TRUE(PickEndPoint(&ctl_, p_, box, hit, tan));
    EXPECT_EQ(static_cast<THeader*>(hit.lpHeader), l1);
    EXPECT_EQ(hit.Cord(), 1);
    EXPECT_EQ(hit.BlockNo, 0);
    EXPECT_NEAR(double(tan.dSS), kPi / 4, 1e-9); // from the point before, out of the figure
    // Rejected: the next candidate is the other line's start.
    hit.lpHeader = l1;
    hit.BlockNo = 1;
    ASSERT_TRUE(PickEndPoint(&ctl_, p_, box, hit, tan));
    EXPECT_EQ(static_cast<THeader*>(hit.lpHeader), l2);
    EXPECT_EQ(hit.Cord(), 0);
    EXPECT_NEAR(double(tan.dSS), kPi, 1e-9);
    TPointX pt;
    THitTestEx h2;
    ASSERT_TRUE(brelGetTanten(&ctl_, p_, &box, &h2, &pt));
    EXPECT_EQ(pt, TPointX(50, 50, 2));
    // Blocks outside the bounds take no part.
    THitTestEx h3;
    h3.MinBlockNo = 1;
    EXPECT_FALSE(brelGetTanten(&ctl_, p_, &box, &h3, &pt));
    EXPECT_EQ(pt, TPointX());
    EXPECT_EQ(static_cast<THeader*>(h3.lpHeader), nullptr);
    EXPECT_EQ(h3.BlockNo, 0);
}

TEST_F(PickTest, VerticesOfANamedFigureAnywhere) {
    THeader* pl = AddPoly({{10, 10, 1}, {30, 10, 2}, {30, 30, 3}});
    Prepare();
    THitTestEx hit;
    hit.lpHeader = pl;
    TTanRec tan;
    // The box is far from every vertex: the nearest one still wins.
    ASSERT_TRUE(PickVertex(&ctl_, p_, Box(80, 80), hit, tan));
    EXPECT_EQ(TPointX(tan.dPnt), TPointX(30, 30, 3));
    EXPECT_EQ(hit.Cord(), 2);
    THitTestEx any;
    EXPECT_FALSE(PickVertex(&ctl_, p_, Box(80, 80), any, tan));
    ASSERT_TRUE(PickVertex(&ctl_, p_, Box(30, 10), any, tan));
    EXPECT_EQ(static_cast<THeader*>(any.lpHeader), pl);
    EXPECT_EQ(any.Cord(), 1);
}

TEST(FigurePoints, VerticesByKind) {
    auto vertices = [](uint32_t type, void* data, int32_t mode = 0) {
        THeader h{};
        h.nType = type;
        h.lpData = data;
        std::vector<TPointX> v;
        GetHeaderVertices(&h, v, mode);
        return v;
    };
    TCircle full{};
    full.dR = 2;
    full.dS1 = 0;
    full.dS2 = 2 * kPi;
    EXPECT_TRUE(vertices(BREL_CIRCLE, &full).empty());
    TCircle arc{};
    arc.dX = 1;
    arc.dZ = 4;
    arc.dR = 2;
    arc.dS1 = 0;
    arc.dS2 = kPi / 2;
    auto v = vertices(BREL_CIRCLE, &arc);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0].dX, 3, 1e-12);
    EXPECT_NEAR(v[1].dY, 2, 1e-12);
    EXPECT_EQ(v[1].dZ, 4);
    TRectX r{};
    r.dX1 = 1;
    r.dY1 = 2;
    r.dX2 = 3;
    r.dY2 = 4;
    r.dZ = 5;
    EXPECT_EQ(vertices(BREL_RECT, &r), (std::vector<TPointX>{{1, 2, 5}, {3, 2, 5}, {1, 4, 5}, {3, 4, 5}}));
    std::vector<TPointX> pts = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    TPolyLine pl{4, pts.data()};
    EXPECT_EQ(vertices(BREL_POLYLINE, &pl).size(), 4u);
    EXPECT_EQ(vertices(BREL_POLYLINE, &pl, 2), (std::vector<TPointX>{pts[1], pts[2]}));
    EXPECT_EQ(vertices(BREL_POLYGON, &pl, 2).size(), 4u);
    EXPECT_TRUE(vertices(BREL_POLYLINE, &pl, 3).empty());
    EXPECT_TRUE(vertices(BREL_TEXT, &pl).empty());
}

// The ends the automatic connection tool joins: open figures of at least
// two defining points only, taken from the owner of a piece.
TEST(FigurePoints, EndPointsByKind) {
    const TPointX p1{1, 2, 3}, p2{4, 5, 6}, p3{7, 8, 9};
    const TLine line{1, 2, 3, 4, 5, 6};
    TBrelLineOffset offset{};
    offset.Line = line;
    TCircle arc{};
    arc.dX = 1;
    arc.dZ = 4;
    arc.dR = 2;
    arc.dS1 = 0;
    arc.dS2 = kPi / 2; // (3, 0, 4) to (1, 2, 4)
    TCircle full = arc;
    full.dS2 = 2 * kPi;
    TEllipse ellipse{};
    ellipse.dR1 = 2;
    ellipse.dR2 = 1;
    ellipse.dS1 = 0;
    ellipse.dS2 = kPi / 2; // (2, 0, 0) to (0, 1, 0)
    TEllipse fullEllipse = ellipse;
    fullEllipse.dS2 = 2 * kPi;
    TRectX rect{1, 2, 3, 4, 5};
    std::vector<TPointX> three = {p1, p2, p3}, one = {p1};
    TPolyLine poly3{3, three.data()}, poly1{1, one.data()};
    TOrvLine2R element{};
    element.PlotPoly = poly3;
    alignas(8) unsigned char zeros[1024] = {}; // kinds without defining points

    struct Case {
        const char* name;
        uint32_t type;
        const void* data;
        bool ends;
        TPointX first, last;
    };
    const Case cases[] = {
        {"null", BREL_NULL, zeros, false, {}, {}},
        {"point", BREL_POINT, zeros, false, {}, {}},
        {"point with height (one point)", BREL_POINTZ, &p1, false, {}, {}},
        {"point cloud", BREL_POINTCLOUD, zeros, false, {}, {}},
        {"point cloud piece", BREL_POINTCLOUD_DIV, zeros, false, {}, {}},
        {"line", BREL_LINE, &line, true, p1, p2},
        {"branch point", BREL_TYUPOINT, zeros, false, {}, {}},
        {"infinite line", BREL_LINE2, zeros, false, {}, {}},
        {"offset line", BREL_LINEOFFSET, &offset, true, p1, p2},
        {"line dimension", BREL_LINEDIM, zeros, false, {}, {}},
        {"arc", BREL_CIRCLE, &arc, true, {3, 0, 4}, {1, 2, 4}},
        {"full circle", BREL_CIRCLE, &full, false, {}, {}},
        {"elliptic arc", BREL_ELLIPSE, &ellipse, true, {2, 0, 0}, {0, 1, 0}},
        {"full ellipse", BREL_ELLIPSE, &fullEllipse, false, {}, {}},
        {"rectangle (closed)", BREL_RECT, &rect, false, {}, {}},
        {"text", BREL_TEXT, zeros, false, {}, {}},
        {"SXF text", BREL_SXFTEXT, zeros, false, {}, {}},
        {"alignment element", BREL_ORVLINE2R, &element, true, p1, p3},
        {"polyline", BREL_POLYLINE, &poly3, true, p1, p3},
        {"polyline of one point", BREL_POLYLINE, &poly1, false, {}, {}},
        {"polyline with widths", BREL_POLYLINELW, zeros, false, {}, {}},
        {"polyline 2", BREL_POLYLINE2, zeros, false, {}, {}},
        {"polyline piece", BREL_POLYLINE_DIV, zeros, false, {}, {}},
        {"NURBS", BREL_NURBS, zeros, false, {}, {}},
        {"polygon (closed)", BREL_POLYGON, &poly3, false, {}, {}},
        {"route", BREL_ROUTE, zeros, false, {}, {}},
        {"parallel dimension", BREL_PARADIM, zeros, false, {}, {}},
        {"route dimension", BREL_ROUTEDIM, zeros, false, {}, {}},
        {"axis line", BREL_AXISLINE, zeros, false, {}, {}},
        {"cross-section", BREL_DANMEN, zeros, false, {}, {}},
        {"raster", BREL_DIBDATA, zeros, false, {}, {}},
        {"raster file", BREL_DIBFILE, zeros, false, {}, {}},
        {"solid hatch", BREL_HATCHSOLID, zeros, false, {}, {}},
        {"composite figure", BREL_SFIGSHAPES, zeros, false, {}, {}},
        {"inserted file", BREL_INSERTFILE, zeros, false, {}, {}},
    };
    auto near = [](const TPointX& a, const TPointX& b) {
        return std::fabs(a.dX - b.dX) < 1e-12 && std::fabs(a.dY - b.dY) < 1e-12 &&
               std::fabs(a.dZ - b.dZ) < 1e-12;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THeader h{};
        h.nType = c.type;
        h.lpData = const_cast<void*>(c.data);
        THeaderEndPoints rec;
        rec.Head = &h; // cleared whatever the answer
        const bool ends = GetHeaderEndPoints(&h, rec);
        EXPECT_EQ(ends, c.ends);
        if (!ends) {
            EXPECT_EQ(rec.Head, nullptr);
        }
        if (!ends || !c.ends)
            continue;
        EXPECT_EQ(rec.Head, &h);
        EXPECT_TRUE(near(rec.First, c.first));
        EXPECT_TRUE(near(rec.Last, c.last));
    }

    // A piece of an owner figure answers for its owner.
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "piece of a polygon" : "piece of a polyline");
        THeader owner{};
        owner.nType = closed ? BREL_POLYGON : BREL_POLYLINE;
        owner.lpData = &poly3;
        std::vector<TPointX> two = {p2, p3};
        TPolyLine piecePoly{2, two.data()};
        THeader piece{};
        piece.nType = BREL_POLYLINE;
        piece.lpData = &piecePoly;
        piece.bNotFree = true;
        piece.lpParentHeader = &owner;
        THeaderEndPoints rec;
        ASSERT_EQ(GetHeaderEndPoints(&piece, rec), !closed);
        if (closed)
            continue;
        EXPECT_EQ(rec.Head, &owner);
        EXPECT_TRUE(near(rec.First, p1));
        EXPECT_TRUE(near(rec.Last, p3));
    }
}

TEST(FigurePoints, HeightAtPlanPosition) {
    std::vector<TPointX> pts = {{0, 0, 10}, {10, 0, 20}, {10, 10, 40}};
    TPolyLine pl{3, pts.data()};
    THeader h{};
    h.nType = BREL_POLYLINE;
    h.lpData = &pl;
    EXPECT_NEAR(FigureZAtPoint(&h, 4, 1), 14, 1e-9);  // foot on the first segment
    EXPECT_NEAR(FigureZAtPoint(&h, 11, 5), 30, 1e-9); // foot on the second
    EXPECT_EQ(FigureZAtPoint(&h, -5, -5), 0);         // no foot on any segment
    std::vector<TPointX> flat = {{0, 0, 7}, {10, 0, 7}};
    TPolyLine pf{2, flat.data()};
    h.lpData = &pf;
    EXPECT_EQ(FigureZAtPoint(&h, 50, 50), 7);
    TCircle c{};
    c.dZ = 3;
    c.dR = 1;
    c.dS2 = 2 * kPi;
    h.nType = BREL_CIRCLE;
    h.lpData = &c;
    EXPECT_EQ(FigureZAtPoint(&h, 9, 9), 3);

    // A polyline made from an SXF spline: the spline's first height, not
    // its outline's; without heights 0; from a polyline shape the outline.
    double heights[] = {42, 1};
    TSFigShape spline;
    spline.FType = fnSPLINE;
    spline.HState = 1;
    spline.HCount = 2;
    spline.dHeights = heights;
    h.nType = BREL_POLYLINE;
    h.lpData = &pl;
    h.OrgSxfShape = &spline;
    EXPECT_EQ(FigureZAtPoint(&h, 4, 1), 42);
    spline.HCount = 0;
    EXPECT_EQ(FigureZAtPoint(&h, 4, 1), 0);
    spline.FType = fnPOLYLINE;
    EXPECT_NEAR(FigureZAtPoint(&h, 4, 1), 14, 1e-9);
    spline.dHeights = nullptr;
    h.OrgSxfShape = nullptr;
}

// An inserted drawing of two lines, (0,0,1)-(10,0,11) and (0,20,100) to
// (10,20,100), placed with its insertion point at (100, 50, 5): heights at
// world positions come from the nearer line, moved by the placement; an
// origin of (2, 0, 0) in the inserted drawing shifts it by -2 in X; a
// drawing inserted into it counts with both placements.
TEST(FigurePoints, HeightOfTheFiguresOfAnInsertedDrawing) {
    TPlotCtl* inner = NewPlotCtl();
    ASSERT_TRUE(brelAddBlock_mem(inner, 11, "B", 0));
    auto line = [&](TPlotCtl* p, TLine l) {
        THeader* h = brelAddHeader_mem(p, 11);
        h->nType = BREL_LINE;
        h->bPlot = true;
        auto* d = NewRecord<TLine>();
        *d = l;
        h->lpData = d;
    };
    line(inner, {0, 0, 1, 10, 0, 11});
    line(inner, {0, 20, 100, 10, 20, 100});
    TBrelInsertFile ins;
    ins.SetlpPlot(inner);
    ins.UCS().SetInsPnt({100, 50, 5});
    THeader h{};
    h.nType = BREL_INSERTFILE;
    h.lpData = &ins;
    EXPECT_NEAR(FigureZAtPoint(&h, 104, 52), 10, 1e-9);  // foot at x 4 on the first line
    EXPECT_NEAR(FigureZAtPoint(&h, 104, 69), 105, 1e-9); // the second line is nearer
    EXPECT_EQ(FigureZAtPoint(&h, 50, 52), 0);            // no foot on any line
    ins.SetFileOrg({2, 0, 0});
    EXPECT_NEAR(FigureZAtPoint(&h, 104, 52), 12, 1e-9); // x 6 of the inserted drawing

    // The drawing holding the insert, itself inserted at (0, 0, 1000).
    TPlotCtl* outer = NewPlotCtl();
    ASSERT_TRUE(brelAddBlock_mem(outer, 11, "B", 0));
    THeader* nested = brelAddHeader_mem(outer, 11);
    nested->nType = BREL_INSERTFILE;
    nested->bPlot = true;
    auto* nestedIns = new TBrelInsertFile;
    nestedIns->SetlpPlot(inner);
    nestedIns->UCS().SetInsPnt({100, 50, 5});
    nested->lpData = nestedIns;
    TBrelInsertFile top;
    top.SetlpPlot(outer);
    top.UCS().SetInsPnt({0, 0, 1000});
    h.lpData = &top;
    EXPECT_NEAR(FigureZAtPoint(&h, 104, 52), 1010, 1e-9);

    // Drawings of other file kinds are not read.
    ins.SetFileType(3);
    h.lpData = &ins;
    EXPECT_EQ(FigureZAtPoint(&h, 104, 52), 0);
    DeletePlotCtl(outer);
    DeletePlotCtl(inner);
}

} // namespace
} // namespace kel
