// The alignment figures decomposed through a recording writer: routes with
// their radius lines and marks, route dimensions with their marks and
// texts, parallel dimensions and section marks worked out by hand on a
// straight alignment, and single alignment elements as arcs or polylines.
#include "export/common/AlignFigures.h"

#include "alignment/tests/SorvanTestSupport.h"
#include "engine/dov/ParaDimRecord.h"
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

// ---- parallel dimensions and section marks on a straight of 200 along +X

// Offset lines: one block per offset, each constant from station 0 to 200
// (Linear: from the first to the second value over that range).
struct TOffsetLines {
    std::vector<TTeskHEI_DATA> items;
    std::vector<TTeskHEI_BLOCK> blocks;
    TTeskHEI hei{};
    TOffsetLines(const std::vector<std::pair<double, double>>& offsets) {
        items.resize(offsets.size());
        blocks.resize(offsets.size());
        for (size_t i = 0; i < offsets.size(); ++i) {
            TTeskHEI_DATA& d = items[i];
            d = TTeskHEI_DATA{};
            d.mode = 1;
            d.lsta1 = 0;
            d.lsta2 = 200;
            d.d1 = offsets[i].first;
            d.d2 = offsets[i].second;
            blocks[i] = TTeskHEI_BLOCK{};
            blocks[i].Ssta = 0;
            blocks[i].Esta = 200;
            blocks[i].NN = 1;
            blocks[i].DATA = &d;
        }
        hei.hnn = int32_t(blocks.size());
        hei.Block = blocks.data();
    }
};

class FlagFiguresTest : public AlignFiguresTest {
protected:
    void SetUp() override {
        AlignFiguresTest::SetUp();
        MakeRoute({Straight(200)});
        // Surveying axes, as the alignment's offsets are (right of +X is +Y).
        field.bSurvey = 2;
    }
    template <class T> T* Table() {
        auto* t = static_cast<T*>(brelAllocMem(sizeof(T)));
        std::memset(static_cast<void*>(t), 0, sizeof(T));
        return t;
    }
    void ExpectPoint(const TPointX& p, double x, double y, const char* what) {
        EXPECT_NEAR(p.dX, x, 1e-9) << what;
        EXPECT_NEAR(p.dY, y, 1e-9) << what;
    }
};

// Side flag set, offsets 4 -> 8 over the alignment (5 at station 50, 7 at
// 150): the span lies at base 10 + pitch 5 x (level 2 - 1) + the larger
// offset 7 = 22; the first leader reaches from its gap 2 beyond the offset
// 5 there to 15.5 + 5 + the extension 7 - 5 = 22.5, the second from 3 + 7
// to 22.5. First end: an open head of 30 degrees and length 2 pointing
// back along the line; second end: strokes 3 long at 22 +- 1. Texts at
// the middle of the span 0.1 inside and outside it, leader texts from the
// inner end along the leader (turned at the second end).
TEST_F(FlagFiguresTest, ParallelDimension) {
    TOffsetLines lines({{4, 8}});
    route.Hei = &lines.hei;
    auto* table = Table<TSetHata>();
    table->dLen1 = 10;
    table->dLen2 = 5;
    table->nTextMode = 2;
    table->nStaMode = 2;
    plot->lpHataInfo[1] = table;
    TBrelParaDim rec;
    TParaDimFixed f{};
    f.nKind = 2;
    f.dBlank1 = 2;
    f.dBlank2 = 3;
    f.nKno = 3;
    f.nOfkNo = -1;
    f.nHeiFLg = 1;
    f.nHataMode = 1;
    f.nLevel = 2;
    f.nLineNo = 4;
    f.nColor = 9;
    f.nTextNo3 = 1;
    f.nTextColor3 = 13;
    f.dHeightSta = 2;
    f.nTextNo = 1;
    f.nTextColor = 11;
    f.dHeight1 = 3;
    f.nTextNo2 = 1;
    f.nTextColor2 = 12;
    f.dHeight2 = 4;
    f.nOutFlg = 3;
    f.stSta = f.dSta1 = 50;
    f.edSta = f.dSta2 = 150;
    SetParaDimFixed(rec, f);
    char up[] = "UP", lo[] = "LO", s1[] = "S1", s2[] = "S2";
    rec.lpStr[0] = up;
    rec.lpStr[1] = lo;
    rec.lpStr[2] = s1;
    rec.lpStr[3] = s2;
    rec.nValue[2] = 1; // the second leader's text turned
    const int32_t ext[8] = {5000, -10, 5000, 10, 1000, 0, 2000, 0};
    std::memcpy(rec.nBlock8, ext, sizeof ext);
    rec.Arrow[0].SetData(awBoth, 2, 30, apNormal, 0);
    rec.Arrow[1].SetData(awBoth, 3, 0, apNormal, 1);
    THeader h{};
    h.nType = BREL_PARADIM;
    h.nAttr = 1; // the flag table entry
    h.nLayer = 2;
    h.lpParent = plot->lpTopBlock;
    h.lpData = &rec;
    WriteParaDim(param, &h);
    route.Hei = nullptr;

    ASSERT_EQ(Count('P'), 4);
    const double w = 2 * std::tan(kPi / 12);
    const TPart& head = *First('P');
    ASSERT_EQ(head.Points.size(), 3u);
    ExpectPoint(head.Points[0], 52, 22 - w, "head wing A");
    ExpectPoint(head.Points[1], 50, 22, "head tip");
    ExpectPoint(head.Points[2], 52, 22 + w, "head wing B");
    EXPECT_EQ(head.Attr, 4);
    EXPECT_EQ(head.Color, 9);
    EXPECT_EQ(head.Layer, 2);
    const TPart& strokeA = *First('P', 1);
    ExpectPoint(strokeA.Points.front(), 147, 23, "stroke A start");
    ExpectPoint(strokeA.Points.back(), 150, 23, "stroke A end");
    const TPart& strokeB = *First('P', 2);
    ExpectPoint(strokeB.Points.front(), 147, 21, "stroke B start");
    ExpectPoint(strokeB.Points.back(), 150, 21, "stroke B end");
    const TPart& span = *First('P', 3);
    ExpectPoint(span.Points.front(), 50, 22, "span start");
    ExpectPoint(span.Points.back(), 150, 22, "span end");
    EXPECT_EQ(span.Attr, 4);
    EXPECT_EQ(span.Color, 9);

    ASSERT_EQ(Count('L'), 2);
    const TPart& lead1 = *First('L');
    ExpectPoint(lead1.Points[0], 50, 22.5, "first leader outer");
    ExpectPoint(lead1.Points[1], 50, 7, "first leader inner");
    EXPECT_EQ(lead1.Color, 9);
    const TPart& lead2 = *First('L', 1);
    ExpectPoint(lead2.Points[0], 150, 22.5, "second leader outer");
    ExpectPoint(lead2.Points[1], 150, 10, "second leader inner");

    ASSERT_EQ(Count('T'), 4);
    const TPart& tu = *First('T');
    EXPECT_EQ(tu.Text, "UP");
    ExpectPoint(tu.Points[0], 100, 21.9, "upper text");
    EXPECT_EQ(tu.Base, 20);
    EXPECT_DOUBLE_EQ(tu.MvY, 0.5);
    EXPECT_NEAR(tu.Angle, 0, 1e-12);
    EXPECT_EQ(tu.Color, 11);
    const TPart& tl = *First('T', 1);
    EXPECT_EQ(tl.Text, "LO");
    ExpectPoint(tl.Points[0], 100, 22.1, "lower text");
    EXPECT_EQ(tl.Base, 22);
    EXPECT_DOUBLE_EQ(tl.MvY, -0.5);
    const TPart& t1 = *First('T', 2);
    EXPECT_EQ(t1.Text, "S1");
    ExpectPoint(t1.Points[0], 50, 7 + 15.5 * 0.1, "first leader text");
    EXPECT_EQ(t1.Base, 10);
    EXPECT_NEAR(t1.Angle, kPi / 2, 1e-12);
    EXPECT_EQ(t1.Color, 13);
    const TPart& t2 = *First('T', 3);
    EXPECT_EQ(t2.Text, "S2");
    ExpectPoint(t2.Points[0], 150, 10 + 12.5 * 0.2, "second leader text");
    EXPECT_EQ(t2.Base, 30);
    EXPECT_NEAR(t2.Angle, 3 * kPi / 2, 1e-12);

    // Equal stations: no span, the leaders all the same.
    parts.clear();
    f.dSta2 = f.edSta = 50;
    SetParaDimFixed(rec, f);
    route.Hei = &lines.hei;
    WriteParaDim(param, &h);
    route.Hei = nullptr;
    EXPECT_EQ(Count('P'), 0);
    EXPECT_EQ(Count('L'), 2);
    // Both stations beyond the alignment's end leave no span (not the whole
    // alignment, which an offset line of equal stations would be); strokes
    // of no length are left out the same way.
    parts.clear();
    f.nKind = 0;
    f.dSta1 = f.stSta = 250;
    f.dSta2 = f.edSta = 300;
    SetParaDimFixed(rec, f);
    WriteParaDim(param, &h);
    EXPECT_TRUE(parts.empty());
    f.dSta1 = f.stSta = 50;
    f.dSta2 = f.edSta = 150;
    SetParaDimFixed(rec, f);
    rec.Arrow[1].SetData(awBoth, 0, 0, apNormal, 1);
    WriteParaDim(param, &h);
    ASSERT_EQ(Count('P'), 2);
    ExpectPoint(First('P', 1)->Points.front(), 50, 15, "span start without offsets");
    ExpectPoint(First('P', 1)->Points.back(), 150, 15, "span end without offsets");
    // Without the flag table entry nothing.
    parts.clear();
    h.nAttr = 2;
    WriteParaDim(param, &h);
    EXPECT_TRUE(parts.empty());
}

// A section mark at station 100 across offsets -4, 2 and 5 (a fourth,
// outermost line takes no part): lengths 1, 2 and 3 give the feet 1 along,
// the total width 9 at 1 + 2 + 3 = 6 with its extension lines to 6.5, the
// widths 6 and 3 at 3 with one tick between them; titles "AB" 1.5 beyond
// both ends, 4 across and 2.5 x 2 + 4 / 5 = 5.8 along.
TEST_F(FlagFiguresTest, SectionMark) {
    TOffsetLines lines({{-4, -4}, {2, 2}, {5, 5}, {9, 9}});
    route.Hei = &lines.hei;
    auto* table = Table<TSetDan>();
    table->dBlank = 1;
    table->dLen1 = 2;
    table->dLen2 = 3;
    table->nKeta = 2;
    plot->lpDanInfo[1] = table;
    TBrelDanmen d{};
    d.nOne = 1; // as every mark the canvas builds
    d.nKno = 3;
    d.dSta = 100;
    d.nLineAttr = 4;
    d.nLineColor = 5;
    d.nLineAttr2 = 6;
    d.nLineColor2 = 7;
    d.nTextAttr2 = 1;
    d.nTextColor2 = 8;
    d.dDSize = 4;
    std::strcpy(d.szName, "AB");
    d.Arrow[0].SetData(awNone, 1, 30, apNormal, 0);
    d.Arrow[1].SetData(awBoth, 1, 30, apClose, 0);
    THeader h{};
    h.nType = BREL_DANMEN;
    h.nAttr = 1;
    h.lpParent = plot->lpTopBlock;
    h.lpData = &d;
    WriteDanmen(param, &h);

    ASSERT_EQ(Count('L'), 10);
    ASSERT_EQ(Count('T'), 5);
    EXPECT_EQ(Count('G'), 6);
    auto line = [&](int i, double x1, double y1, double x2, double y2, int32_t attr, const char* what) {
        const TPart& l = *First('L', i);
        ExpectPoint(l.Points[0], x1, y1, what);
        ExpectPoint(l.Points[1], x2, y2, what);
        EXPECT_EQ(l.Attr, attr) << what;
    };
    line(0, 100, -5.5, 100, -9.5, 4, "left title across");
    line(1, 100, -9.5, 105.8, -9.5, 4, "left title along");
    line(2, 100, 6.5, 100, 10.5, 4, "right title across");
    line(3, 100, 10.5, 105.8, 10.5, 4, "right title along");
    line(4, 101, -4, 106.5, -4, 6, "left extension");
    line(5, 101, 5, 106.5, 5, 6, "right extension");
    line(6, 106, -4, 106, 5, 6, "total width");
    line(7, 103, 2, 103.5, 2, 6, "tick between the widths");
    line(8, 103, -4, 103, 2, 6, "first width");
    line(9, 103, 2, 103, 5, 6, "second width");
    const TPart& left = *First('T');
    EXPECT_EQ(left.Text, "AB");
    ExpectPoint(left.Points[0], 100.4, -9.1, "left title text");
    EXPECT_EQ(left.Base, 10);
    EXPECT_NEAR(left.Angle, kPi / 2, 1e-12);
    const TPart& right = *First('T', 1);
    ExpectPoint(right.Points[0], 100.4, 10.1, "right title text");
    EXPECT_EQ(right.Base, 30);
    const char* texts[3] = {"9", "6", "3"};
    const double mids[3] = {0.5, -1, 3.5};
    const double xs[3] = {106, 103, 103};
    for (int i = 0; i < 3; ++i) {
        const TPart& t = *First('T', 2 + i);
        EXPECT_EQ(t.Text, texts[i]);
        ExpectPoint(t.Points[0], xs[i], mids[i], texts[i]);
        EXPECT_EQ(t.Base, 20);
        EXPECT_NEAR(t.Angle, kPi / 2, 1e-12);
        EXPECT_EQ(t.Color, 8);
    }
    // The heads of the total width: tip at its far end pointing on, then
    // at its near end pointing back.
    EXPECT_NEAR(First('G')->Points[1].dY, 5, 1e-9);
    EXPECT_NEAR(First('G', 1)->Points[1].dY, -4, 1e-9);

    // Title only.
    parts.clear();
    d.nSizeFlg = 1;
    WriteDanmen(param, &h);
    EXPECT_EQ(Count('L'), 4);
    EXPECT_EQ(Count('T'), 2);
    // Width mode 1: the total alone at 1 + 3.
    parts.clear();
    d.nSizeFlg = 0;
    d.nDanMode = 1;
    std::memset(d.szName, 0, sizeof d.szName);
    WriteDanmen(param, &h);
    ASSERT_EQ(Count('L'), 3);
    line(0, 101, -4, 104.5, -4, 6, "left extension, total only");
    line(2, 104, -4, 104, 5, 6, "total width, total only");
    ASSERT_EQ(Count('T'), 1);
    EXPECT_EQ(First('T')->Text, "9");
    // Reversed: the same offsets measured from the other side, the widths
    // in reverse order, the feet back along the alignment.
    parts.clear();
    d.nDanMode = 0;
    const int32_t one = 1;
    std::memcpy(d.FlagMode, &one, 4);
    WriteDanmen(param, &h);
    ASSERT_EQ(Count('T'), 3);
    line(0, 99, 5, 93.5, 5, 6, "left extension, reversed");
    EXPECT_EQ(First('T', 1)->Text, "3");
    EXPECT_EQ(First('T', 2)->Text, "6");
    // Kind 0 draws nothing, as on screen.
    parts.clear();
    d.nOne = 0;
    WriteDanmen(param, &h);
    EXPECT_TRUE(parts.empty());
    route.Hei = nullptr;
}

} // namespace
} // namespace kel
