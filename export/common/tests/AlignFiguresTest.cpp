// The alignment figures decomposed through a recording writer: routes with
// their radius lines and marks, route dimensions with their marks and
// texts, and single alignment elements as arcs or polylines.
#include "export/common/AlignFigures.h"

#include "alignment/tests/SorvanTestSupport.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "export/options/OutSwitches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace kel {
namespace {

using namespace kel::testing;

struct TPart {
    uint32_t Cell; // the figure type of the cell's header
    char Kind;     // L line, C circle, A arc, P polyline, G polygon, T text
    std::vector<TPointX> Points;
    TCircle Circle{};
    int32_t Color = 0, Attr = 0, Layer = 0;
    std::string Text;
    int32_t Base = 0;
    double MvY = 0, Angle = 0;
};

class AlignFiguresTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetOutFlags();
        TWriteProcs p;
        auto rec = [this](char kind) {
            return [this, kind](const TOutParamRec&, THeader* h) {
                TPart part;
                part.Cell = h->nType;
                part.Kind = kind;
                part.Color = h->nColor;
                part.Attr = h->nAttr;
                part.Layer = h->nLayer;
                if (kind == 'L') {
                    const TLine& l = *static_cast<const TLine*>(h->lpData);
                    part.Points = {{l.dX1, l.dY1, 0}, {l.dX2, l.dY2, 0}};
                } else if (kind == 'C' || kind == 'A') {
                    part.Circle = *static_cast<const TCircle*>(h->lpData);
                    part.Circle.PlotPoly = TPolyLine{};
                } else if (kind == 'T') {
                    const TText& t = *static_cast<const TText*>(h->lpData);
                    part.Text = t.lpStr;
                    part.Points = {{t.dX, t.dY, 0}};
                    part.Base = t.nBase;
                    part.MvY = t.dMvY;
                    part.Angle = t.dS;
                } else {
                    const TPolyLine& pl = *static_cast<const TPolyLine*>(h->lpData);
                    part.Points.assign(pl.lpPoint, pl.lpPoint + pl.nN);
                }
                parts.push_back(part);
            };
        };
        p.WriteLineProc = rec('L');
        p.WriteCircleProc = rec('C');
        p.WriteArcProc = rec('A');
        p.WritePolylineProc = rec('P');
        p.WritePolygonProc = rec('G');
        p.WriteTextProc = rec('T');
        p.WriteHeaderProc = [this](const TOutParamRec&, THeader* h) {
            TPart part;
            part.Cell = h->nType;
            part.Kind = 'H';
            parts.push_back(part);
        };
        SetWriteProcs(p);
        plot = NewPlotCtl();
        brelAddBlock_mem(plot, 0, "b", 0);
        view.nScale = 1000;
        brelAddViewAngle(plot, 0, &view);
        brelAddTextStyle_mem(plot, 1, "s", 2.5f, 2.5f, 0);
        field = ZeroDxfOutInfo();
        field.lScale = 1000;
        param.lpPlot = plot;
        param.lpView = plot->lpViewAngle[0];
        param.FieldAlign = &field;
    }
    void TearDown() override {
        ClearWriteProcs();
        if (plot->lpRoute[3] == &route)
            plot->lpRoute[3] = nullptr;
        DeletePlotCtl(plot);
    }
    // A straight of 100 from (0, 0) along +X, then an arc of radius 200 and
    // length 100, stations from 0 (surveying axes: X north, right turns).
    void MakeRoute(const std::vector<Elem>& es) {
        align.Build({0, 0, 0}, 0, es);
        std::memset(&route, 0, sizeof route);
        route.nNo = 3;
        route.Syu = &align.syu;
        plot->lpRoute[3] = &route;
    }
    THeader RouteFigure(int32_t kind, double s1, double s2) {
        std::memset(&fig, 0, sizeof fig);
        fig.nKNo = 3;
        fig.nKind = kind;
        fig.dSta1 = s1;
        fig.dSta2 = s2;
        fig.nColor[0] = 5; // radius lines in colour 5
        fig.nColor[1] = 2; // of line style 2
        fig.dSize[0] = 1.5;
        THeader h{};
        h.nType = BREL_ROUTE;
        h.nLayer = 1;
        h.nColor = 3;
        h.lpParent = plot->lpTopBlock;
        h.lpData = &fig;
        h.bPlot = true;
        return h;
    }
    int Count(char kind) const {
        int n = 0;
        for (const TPart& p : parts)
            n += p.Kind == kind;
        return n;
    }
    const TPart* First(char kind, int nth = 0) const {
        for (const TPart& p : parts)
            if (p.Kind == kind && nth-- == 0)
                return &p;
        return nullptr;
    }

    std::vector<TPart> parts;
    TPlotCtl* plot = nullptr;
    TSetViewAngle view{};
    TDxfOutInfo field{};
    TOutParamRec param;
    TestAlignment align;
    TSetRoute route{};
    TBrelRoute fig{};
};

// Equal stations draw the whole alignment: the radius lines of the arc
// (start and end to its centre), a filled mark at each of the three main
// points, the straight as a polyline and the arc as an arc.
TEST_F(AlignFiguresTest, CentreLineWithRadiusLinesAndMarks) {
    MakeRoute({Straight(100), Arc(200, 100)});
    THeader h = RouteFigure(0, 50, 50);
    WriteRoute(param, &h);
    ASSERT_EQ(Count('L'), 2);
    const TPart& r1 = *First('L');
    EXPECT_EQ(r1.Color, 5);
    EXPECT_EQ(r1.Attr, 2);
    EXPECT_EQ(r1.Layer, 1);
    EXPECT_NEAR(r1.Points[0].dX, 100, 1e-9);
    EXPECT_NEAR(r1.Points[0].dY, 0, 1e-9);
    // The centre lies 200 to the right of the direction +X (surveying axes).
    EXPECT_NEAR(r1.Points[1].dX, 100, 1e-9);
    EXPECT_NEAR(r1.Points[1].dY, 200, 1e-9);
    const TPart& r2 = *First('L', 1);
    EXPECT_NEAR(std::hypot(r2.Points[0].dX - 100, r2.Points[0].dY - 200), 200, 1e-6);
    ASSERT_EQ(Count('C'), 3);
    for (int i = 0; i < 3; ++i) {
        const TPart& m = *First('C', i);
        EXPECT_EQ(m.Cell, BREL_ROUTE);
        EXPECT_EQ(m.Color, 3);
        EXPECT_DOUBLE_EQ(m.Circle.dR, 1.5);
        EXPECT_EQ(m.Circle.nMode, 2 | 0x10000);
        EXPECT_NEAR(m.Circle.dX, align.rows[size_t(i)].x1, 1e-12);
    }
    ASSERT_EQ(Count('P'), 1);
    const TPart& s = *First('P');
    EXPECT_NEAR(
        std::hypot(s.Points.front().dX - s.Points.back().dX, s.Points.front().dY - s.Points.back().dY), 100,
        1e-6);
    ASSERT_EQ(Count('A'), 1);
    const TPart& a = *First('A');
    EXPECT_NEAR(a.Circle.dR, 200, 1e-9);
    EXPECT_NEAR(ArcLength(a.Circle), 100, 1e-6);
    EXPECT_EQ(a.Color, 3);
}

// A route of one main point writes its mark and nothing else; arcs shorter
// than 1e-5 are left out of a route line; bit 0 of ArcFlg makes arcs
// polylines.
TEST_F(AlignFiguresTest, OnePointShortArcsAndPolylineArcs) {
    MakeRoute({});
    THeader h = RouteFigure(0, 0, 0);
    WriteRoute(param, &h);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].Kind, 'C');
    parts.clear();
    MakeRoute({Straight(100), Arc(200, 5e-6), Straight(50)});
    h = RouteFigure(0, 0, 0);
    fig.nColor[0] = -1; // no radius lines
    WriteRoute(param, &h);
    EXPECT_EQ(Count('A'), 0);
    EXPECT_EQ(Count('L'), 0);
    EXPECT_EQ(Count('C'), 4);
    parts.clear();
    MakeRoute({Straight(100), Arc(200, 100)});
    h = RouteFigure(0, 0, 0);
    fig.nColor[0] = -1;
    field.ArcFlg = 1;
    WriteRoute(param, &h);
    EXPECT_EQ(Count('A'), 0);
    EXPECT_GE(Count('P'), 1);
    // An unknown route number writes nothing.
    parts.clear();
    fig.nKNo = 7;
    WriteRoute(param, &h);
    EXPECT_TRUE(parts.empty());
}

// Kinds 10 to 12 hand their drawn parts to the writer's figure cell.
TEST_F(AlignFiguresTest, DrawnPartsGoToTheFigureCell) {
    MakeRoute({Straight(100)});
    THeader sub1{}, sub2{};
    sub1.nType = BREL_LINE;
    sub2.nType = BREL_TEXT;
    sub1.lpNext = &sub2;
    THeader h = RouteFigure(11, 0, 0);
    h.lpSubHeader = &sub1;
    WriteRoute(param, &h);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].Kind, 'H');
    EXPECT_EQ(parts[0].Cell, BREL_LINE);
    EXPECT_EQ(parts[1].Cell, BREL_TEXT);
}

// Mark flags 0x20: two heads on the first side (at the point and 3 back
// along the mark's direction + pi/2) and the tick of 5, nothing on the
// second side; the leader of 10 along direction 0.
TEST_F(AlignFiguresTest, RouteDimensionMarks) {
    TRouteDim rd{};
    rd.nAttr2[0] = -1;
    rd.dLen = 10;
    rd.RRInfo.bRailroad = 1;
    rd.RRInfo.nArrowType = 0x20;
    rd.RRInfo.FdArWidth = 2;
    rd.RRInfo.FdArAngle = 15;
    rd.RRInfo.FdArInterval = 3;
    rd.RRInfo.FdArLeaderLen = 5;
    THeader h{};
    h.nType = BREL_ROUTEDIM;
    h.lpParent = plot->lpTopBlock;
    h.lpData = &rd;
    WriteRouteDim(param, &h);
    ASSERT_EQ(Count('L'), 2);
    ASSERT_EQ(Count('P'), 2);
    const TPart& leader = *First('L');
    EXPECT_NEAR(leader.Points[1].dX, 10, 1e-12);
    EXPECT_NEAR(leader.Points[1].dY, 0, 1e-12);
    const TPart& tick = *First('L', 1);
    EXPECT_NEAR(tick.Points[1].dX, 0, 1e-12);
    EXPECT_NEAR(tick.Points[1].dY, -5, 1e-12);
    // Each one-wing head: its wing end, then its tip.
    EXPECT_NEAR(First('P')->Points[1].dY, 0, 1e-12);
    EXPECT_NEAR(First('P', 1)->Points[1].dY, -3, 1e-12);
    EXPECT_EQ(First('P')->Points.size(), 2u);
    // No leader (mode 1): marks only.
    parts.clear();
    rd.RRInfo.ArrMode = 1;
    rd.RRInfo.nArrowType = 0x01; // one head on the second side
    WriteRouteDim(param, &h);
    EXPECT_EQ(Count('L'), 1);
    EXPECT_EQ(Count('P'), 1);
}

// Texts at the leader's end: the upper text's two lines above (0.5, then
// the style's height + 1), the lower text below, turned by pi on side 1.
TEST_F(AlignFiguresTest, RouteDimensionTexts) {
    TRouteDim rd{};
    rd.nAttr2[0] = 1;
    rd.nAttr2[1] = 6;
    rd.dX = 1;
    rd.dLen = 10;
    char upper[] = "A\r\nB";
    char lower[] = "C";
    rd.szStr1 = upper;
    rd.szStr2 = lower;
    THeader h{};
    h.nType = BREL_ROUTEDIM;
    h.lpParent = plot->lpTopBlock;
    h.lpData = &rd;
    WriteRouteDim(param, &h);
    ASSERT_EQ(Count('T'), 3);
    const TPart& a = *First('T');
    EXPECT_EQ(a.Text, "A");
    EXPECT_EQ(a.Base, 30);
    EXPECT_DOUBLE_EQ(a.MvY, 0.5);
    EXPECT_NEAR(a.Points[0].dX, 11, 1e-12);
    EXPECT_EQ(a.Color, 6);
    EXPECT_EQ(a.Attr, 1);
    EXPECT_EQ(First('T', 1)->Text, "B");
    EXPECT_DOUBLE_EQ(First('T', 1)->MvY, 3.5);
    EXPECT_EQ(First('T', 2)->Base, 32);
    EXPECT_DOUBLE_EQ(First('T', 2)->MvY, -0.5);
    parts.clear();
    rd.ssFlg = 1;
    WriteRouteDim(param, &h);
    EXPECT_EQ(First('T')->Base, 10);
    EXPECT_NEAR(First('T')->Angle, kPi, 1e-12);
    EXPECT_EQ(First('T', 2)->Base, 12);
}

// An alignment arc of radius 100 from station 0 to 50 starting at (0, 0)
// in direction 0: centre 100 to the right, from pi/2 - 0.5 to pi/2; a span
// above a full turn is a full circle; with ArcFlg bit 0 a polyline.
TEST_F(AlignFiguresTest, AlignmentElement) {
    TOrvLine2R l;
    l.nCurve = 2;
    l.dR1 = 100;
    l.dSta2 = 50;
    THeader h{};
    h.nType = BREL_ORVLINE2R;
    h.lpData = &l;
    WriteOrvLine2R(param, &h);
    ASSERT_EQ(Count('A'), 1);
    const TCircle& c = First('A')->Circle;
    EXPECT_NEAR(c.dX, 0, 1e-12);
    EXPECT_NEAR(c.dY, -100, 1e-12);
    EXPECT_DOUBLE_EQ(c.dR, 100);
    EXPECT_NEAR(c.dS1, kPi / 2 - 0.5, 1e-12);
    EXPECT_NEAR(c.dS2, kPi / 2, 1e-12);
    parts.clear();
    l.dSta2 = 1000;
    WriteOrvLine2R(param, &h);
    ASSERT_EQ(Count('A'), 1);
    EXPECT_NEAR(First('A')->Circle.dS2 - First('A')->Circle.dS1, 2 * kPi, 1e-12);
    parts.clear();
    l.dSta2 = 50;
    field.ArcFlg = 1;
    WriteOrvLine2R(param, &h);
    EXPECT_EQ(Count('A'), 0);
    ASSERT_EQ(Count('P'), 1);
    EXPECT_GE(First('P')->Points.size(), 2u);
}

} // namespace
} // namespace kel
