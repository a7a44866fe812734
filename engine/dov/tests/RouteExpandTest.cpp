/*
 * Checks how an alignment becomes drawable figures and how widths are looked up along it. The
 * expansion tests build a drawing from a list of elements, add a route record, expand it and then
 * pick the resulting sub-figures by type, comparing them with the alignment's own rows or with
 * sums of the element lengths. The division, IP line and line request tests skip the drawing and
 * hand the alignment straight to the function. The width tests fill small tables by hand, so each
 * expected value can be worked out from the numbers beside it.
 */
#include "RouteFixture.h"

#include "engine/dov/RouteWidth.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/roaddata/DovSyuLine.h"
#include "engine/roaddata/OrvLine.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kel {
namespace {

using namespace routetest;

// EXPECT_EQ takes its arguments by reference, and a reference cannot bind to a member of a packed
// record. Returning the value gives the macro a copy to bind to instead.
template <class T> T V(T v) {
    return v;
}

// ---- division of pieces into polylines and arcs

struct DivResult {
    int32_t n = 0;
    TPolyRec* recs = nullptr;
    // Runs also when an ASSERT leaves the test early. A result without records passes 0 and null
    // here.
    ~DivResult() { dovFreePolyRec(n, recs); }
};

// Goes from alignment to pieces to records. The pieces are freed before the caller reads the
// records, so the records must own their points and arcs.
void Divide(const TestAlignment& a, bool arcs, DivResult& out) {
    int32_t count = 0;
    TOrvLine2R* lines = nullptr;
    EnumOrvline2r(&a.syu, nullptr, 0, 0, 0, count, lines);
    dovDivSyuline(2, arcs, count, lines, out.n, out.recs);
    FreeOrvMem(lines);
}

TEST(DivSyuline, JoinsRunsAndKeepsArcs) {
    {
        TestAlignment a;
        a.Build({0, 0, 0}, 0, {Straight(10), Straight(20), Straight(30)});
        DivResult r;
        Divide(a, true, r);
        ASSERT_EQ(1, r.n);
        // Type 0 is a polyline read through Poly, type 1 an arc read through Arc.
        EXPECT_EQ(0, r.recs[0].nType);
        // Each straight gives its two ends; the two joints are written once.
        EXPECT_EQ(4, V(r.recs[0].Poly->nN));
    }
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(50), Arc(100, 40), Straight(50)});
    {
        DivResult r;
        Divide(a, true, r);
        ASSERT_EQ(3, r.n);
        EXPECT_EQ(0, r.recs[0].nType);
        EXPECT_EQ(1, r.recs[1].nType);
        EXPECT_EQ(0, r.recs[2].nType);
        const TCircle& c = *r.recs[1].Arc;
        EXPECT_NEAR(100.0, c.dR, 1e-9);
        // The arc spans 40 / 100 radians and its centre lies 100 right of the start.
        double span = c.dS2 - c.dS1;
        // An arc that passes the zero direction ends at a smaller angle than it starts. From 6.1
        // to 0.2168 the difference is -5.8832, and a full turn added gives the 0.4 expected.
        if (span < 0)
            span += 2 * testing::kPi;
        EXPECT_NEAR(0.4, span, 1e-9);
        EXPECT_NEAR(100.0, std::hypot(c.dX - a.rows[1].x1, c.dY - a.rows[1].y1), 1e-6);
    }
    {
        // Without arcs the curve becomes points too, so nothing separates the three elements and
        // they join into one polyline. Row 3 follows the last element, so its start point is the
        // end of the alignment.
        DivResult r;
        Divide(a, false, r);
        ASSERT_EQ(1, r.n);
        const TPolyLine& pl = *r.recs[0].Poly;
        EXPECT_NEAR(a.rows[3].x1, pl.lpPoint[pl.nN - 1].dX, 1e-6);
        EXPECT_NEAR(a.rows[3].y1, pl.lpPoint[pl.nN - 1].dY, 1e-6);
    }
    {
        // The cut setting is not tied to a call or an object, so it is put back before the check;
        // left on, it would split the polylines of later tests. With it the same three elements
        // stay three records instead of one.
        dovSetCutSyuline(true);
        DivResult r;
        Divide(a, false, r);
        dovSetCutSyuline(false);
        EXPECT_EQ(3, r.n);
    }
    // No pieces must give a zero count and a null array, which the destructor of the result then
    // receives.
    DivResult none;
    dovDivSyuline(2, true, 0, nullptr, none.n, none.recs);
    EXPECT_EQ(0, none.n);
    EXPECT_EQ(nullptr, none.recs);
}

// Arcs of the same radius that follow each other smoothly share a centre, so one record covers
// both: 30 + 50 = 80 along a radius of 200 is 0.4 radians.
TEST(DivSyuline, TwoArcPiecesOfOneCircleJoin) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Arc(200, 30), Arc(200, 50)});
    DivResult r;
    Divide(a, true, r);
    ASSERT_EQ(1, r.n);
    ASSERT_EQ(1, r.recs[0].nType);
    double span = r.recs[0].Arc->dS2 - r.recs[0].Arc->dS1;
    if (span < 0)
        span += 2 * testing::kPi;
    EXPECT_NEAR(80.0 / 200.0, span, 1e-9);
}

// ---- IP line

TEST(IpLine, MarkAndTangentsOfOneIp) {
    TestAlignment a;
    // A radius of 0 stands for the straight end of a clothoid. The two clothoids and the arc
    // between them form a single curve, so there is one IP, where the outer straights would meet.
    a.Build({0, 0, 0}, 0,
            {Straight(100), Clothoid(60, 0, 150), Arc(150, 80), Clothoid(60, 150, 0), Straight(100)});
    int32_t n = 0;
    TIpLineSeg* segs = nullptr;
    dovEnumIpLine(&a.syu, 0, 0, n, segs, 0);
    // The checks below read a mark and the two lines meeting at it, so fewer than three segments
    // must stop the test.
    ASSERT_GE(n, 3);
    ASSERT_TRUE(segs[0].IsMark());
    // The IP lies on both tangent lines: on the X axis (first straight) and
    // on the line of the last straight.
    const TTeskSYU_DATA& last = a.rows[4];
    const double x = segs[0].P1.dX, y = segs[0].P1.dY;
    EXPECT_NEAR(0.0, y, 1e-6);
    // Cross product of the way from the last straight's start to the IP with that straight's unit
    // direction. It equals the distance from the line, so the tolerance is a length.
    const double cross = (x - last.x1) * std::sin(last.s1) - (y - last.y1) * std::cos(last.s1);
    EXPECT_NEAR(0.0, cross, 1e-6);
    EXPECT_EQ(1, segs[0].Tag().IpNo);
    EXPECT_FALSE(segs[1].IsMark());
    EXPECT_NEAR(x, segs[1].P2.dX, 1e-9); // the first line ends at the IP
    EXPECT_NEAR(x, segs[2].P1.dX, 1e-9); // the second starts there
    FreeOrvMem(segs);
}

// ---- route expansion

TEST(RouteExpand, WrongTypeAndNilArguments) {
    RouteDrawing d({Straight(100)});
    THeader* h = d.AddRoute(RouteRec(0));
    h->nType = BREL_LINE;
    // The C++ expansion raises; the export keeps the reason as the last error.
    EXPECT_THROW(ExpandPlotRoute(d.p, h), EKelError);
    brelExpandPlotRoute(d.p, h);
    EXPECT_EQ(std::string("brelExpandRoute: BREL_ROUTEではありません"), kel::LastErrorMessage());
    // The right type is restored first, so that in the next two calls the null argument alone is
    // what stops the expansion. After all the calls the figure must still have no sub-figures.
    h->nType = BREL_ROUTE;
    brelExpandPlotRoute(nullptr, h);
    brelExpandPlotRoute(d.p, nullptr);
    EXPECT_EQ(nullptr, h->lpSubHeader);
}

TEST(RouteExpand, CentreLineWholeAlignmentWithRadiusLinesAndCircles) {
    RouteDrawing d({Straight(100), Arc(200, 60), Straight(50)}, {}, 0, 1000);
    TBrelRoute r = RouteRec(0);
    r.nColor[0] = 5; // radius lines in colour 5
    r.nColor[1] = 3; // line style 3
    // For the centre line the layer is stored one higher than it is used: 8 here puts the radius
    // lines on layer 7.
    r.nColor[2] = 8; // layer 7
    r.dSize[0] = 1.5;
    THeader* h = d.AddRoute(r);
    brelExpandPlotRoute(d.p, h);
    auto* rec = static_cast<TBrelRoute*>(h->lpData);
    // The record ends up with the range of the whole alignment: it starts at 1000, and 100 + 60 +
    // 50 = 210 more gives 1210.
    EXPECT_EQ(1000.0, V(rec->dSta1));
    EXPECT_EQ(1210.0, V(rec->dSta2));
    EXPECT_TRUE(h->bPlot);
    EXPECT_EQ(1, h->UnknownRect);
    // The polylines run from the first to the last main point.
    const auto polys = Subs(h, BREL_POLYLINE);
    ASSERT_FALSE(polys.empty());
    const auto* first = static_cast<TPolyLine*>(polys.front()->lpData);
    const auto* last = static_cast<TPolyLine*>(polys.back()->lpData);
    EXPECT_NEAR(0.0, first->lpPoint[0].dX, 1e-9);
    EXPECT_NEAR(d.a.rows[3].x1, last->lpPoint[last->nN - 1].dX, 1e-6);
    EXPECT_NEAR(d.a.rows[3].y1, last->lpPoint[last->nN - 1].dY, 1e-6);
    EXPECT_EQ(1u, Subs(h, BREL_NULL).size()); // the end mark
    // One arc: radius lines at its start and end, to its centre.
    const auto lines = Subs(h, BREL_LINE);
    ASSERT_EQ(2u, lines.size());
    for (THeader* l : lines) {
        const auto* ln = static_cast<TLine*>(l->lpData);
        EXPECT_NEAR(200.0, std::hypot(ln->dX2 - ln->dX1, ln->dY2 - ln->dY1), 1e-6);
        EXPECT_EQ(5, V(l->nColor));
        EXPECT_EQ(3, V(l->nAttr));
        EXPECT_EQ(7, V(l->nLayer));
    }
    const auto circles = Subs(h, BREL_CIRCLE);
    // Three elements have four main points: the start, the two joints and the end.
    ASSERT_EQ(4u, circles.size()); // every main point
    EXPECT_EQ(1.5, V(static_cast<TCircle*>(circles[0]->lpData)->dR));
    EXPECT_EQ(2 | (1 << 16), V(static_cast<TCircle*>(circles[0]->lpData)->nMode));

    // No radius lines with a negative colour; the circles stay, of radius 0.
    TBrelRoute r2 = RouteRec(0);
    r2.nColor[0] = -1;
    THeader* h2 = d.AddRoute(r2);
    brelExpandPlotRoute(d.p, h2);
    EXPECT_TRUE(Subs(h2, BREL_LINE).empty());
    ASSERT_EQ(4u, Subs(h2, BREL_CIRCLE).size());
    EXPECT_EQ(0.0, V(static_cast<TCircle*>(Subs(h2, BREL_CIRCLE)[0]->lpData)->dR));
}

TEST(RouteExpand, LineKindsWithoutDataFail) {
    RouteDrawing d({Straight(100)}, {{0, 100, 3}});
    struct Case {
        int32_t route, kind, line;
        bool plot;
    } cases[] = {{0, 0, 0, true},  {5, 0, 0, false},  {0, 1, 0, true}, {0, 1, 4, false},
                 {0, 2, 0, false}, {5, 10, 0, false}, {5, 11, 0, true}};
    for (const Case& c : cases) {
        TBrelRoute r = RouteRec(c.kind);
        r.nKNo = c.route;
        r.nLNo = c.line;
        THeader* h = d.AddRoute(r);
        brelExpandPlotRoute(d.p, h);
        EXPECT_EQ(c.plot, h->bPlot) << c.route << " " << c.kind << " " << c.line;
    }
}

TEST(RouteExpand, ParallelLineStopsBeforeMarks) {
    RouteDrawing d({Straight(100), Arc(200, 50)}, {{0, 150, 3}});
    TBrelRoute r = RouteRec(1);
    // For the centre line this colour asks for radius lines. The parallel line must ignore it,
    // although the alignment has an arc.
    r.nColor[0] = 1;
    THeader* h = d.AddRoute(r);
    brelExpandPlotRoute(d.p, h);
    EXPECT_TRUE(Subs(h, BREL_LINE).empty());
    EXPECT_TRUE(Subs(h, BREL_CIRCLE).empty());
    const auto polys = Subs(h, BREL_POLYLINE);
    ASSERT_FALSE(polys.empty());
    // 3 to the right of the first straight (surveying axes: +Y).
    EXPECT_NEAR(3.0, static_cast<TPolyLine*>(polys[0]->lpData)->lpPoint[0].dY, 1e-9);
}

TEST(RouteExpand, IpLineLabelsAndTrimmedSegments) {
    RouteDrawing d({Straight(100), Arc(150, 80), Straight(100)});
    TBrelRoute r = RouteRec(10);
    // Three settings share one number, a byte each from the lowest up, which makes 0x020101 here.
    r.nColor[0] = 1 | (1 << 8) | (2 << 16); // trim, bearings, 2 digits
    r.dSize[0] = 2;
    r.dSize[1] = 2.5;
    r.dSize[3] = 3;
    THeader* h = d.AddRoute(r);
    brelExpandPlotRoute(d.p, h);
    ASSERT_TRUE(h->bPlot);
    std::vector<std::string> texts;
    for (THeader* t : Subs(h, BREL_TEXT))
        texts.emplace_back(static_cast<TText*>(t->lpData)->lpStr);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ("IP.1", texts[0]);
    EXPECT_EQ(2u, Subs(h, BREL_LINEOFFSET).size());
    const auto* first = static_cast<TBrelLineOffset*>(Subs(h, BREL_LINEOFFSET)[0]->lpData);
    // The segment starts at the beginning of the alignment, where there is no IP circle to make
    // room for, so that end is not shortened.
    EXPECT_EQ(0.0, V(first->dLen1));
    EXPECT_EQ(2.0, V(first->dLen2)); // the segment ending at the IP is trimmed there
    EXPECT_EQ(1u, Subs(h, BREL_CIRCLE).size());
    EXPECT_EQ(3u, texts.size()); // IP label and both bearings after the first IP
}

TEST(RouteExpand, IpLineStubsRunFromTheTrimmedIp) {
    RouteDrawing d({Straight(100), Arc(150, 80), Straight(100)});
    TBrelRoute r = RouteRec(10);
    r.nColor[0] = 1; // trim at the IP circle
    r.nColor[2] = 7; // text layer of the stubs
    r.dSize[0] = 2;  // IP circle
    r.dSize[2] = 10; // stub length
    THeader* h = d.AddRoute(r);
    h->nColor = 5;
    brelExpandPlotRoute(d.p, h);
    const auto circles = Subs(h, BREL_CIRCLE);
    ASSERT_EQ(1u, circles.size());
    const auto* ip = static_cast<TCircle*>(circles[0]->lpData);
    EXPECT_TRUE(Subs(h, BREL_LINE).empty());
    const auto stubs = Subs(h, BREL_POLYLINE2);
    ASSERT_EQ(2u, stubs.size());
    for (THeader* s : stubs) {
        const auto* p = static_cast<TPolyline2*>(s->lpData);
        // Both points are read below, so any other count must stop the test here.
        ASSERT_EQ(2, p->nn);
        EXPECT_EQ(7, p->nTextLayer);
        EXPECT_EQ(h->nLayer, p->nLineLayer);
        EXPECT_EQ(5, p->lpPnt[0].nColor);
        // Starts on the circle around the IP and ends the stub length away.
        const auto& a = p->lpPnt[0].Pnt;
        const auto& b = p->lpPnt[1].Pnt;
        // The stub length counts from the IP and not from the circle, so a length of 10 with a
        // circle of 2 leaves 8 drawn.
        EXPECT_NEAR(2.0, std::hypot(a.dX - ip->dX, a.dY - ip->dY), 1e-9);
        EXPECT_NEAR(10.0, std::hypot(b.dX - ip->dX, b.dY - ip->dY), 1e-9);
    }
    // The first stub lies back along the incoming straight (the X axis).
    const auto& in = static_cast<TPolyline2*>(stubs[0]->lpData)->lpPnt[1].Pnt;
    EXPECT_NEAR(0.0, in.dY, 1e-9);
    EXPECT_NEAR(ip->dX - 10.0, in.dX, 1e-9);
}

TEST(RouteExpand, StationFlagsTwoLabelsAtCurvatureReversal) {
    // The sign of the radius gives the turning side, so the curvature reverses where the arcs
    // meet, at 100 + 50 = 150.
    RouteDrawing d({Straight(100), Arc(300, 50), Arc(-300, 50), Straight(100)});
    TBrelRoute r = RouteRec(20);
    r.dSize[0] = 2;
    THeader* h = d.AddRoute(r);
    brelExpandPlotRoute(d.p, h);
    int atReversal = 0;
    int sides = 0;
    for (THeader* s : Subs(h, BREL_ROUTEDIM)) {
        const auto* rd = static_cast<TRouteDim*>(s->lpData);
        if (std::fabs(rd->dSta - 150) < 1e-9) {
            ++atReversal;
            // Each side sets its own bit: side 0 gives 1 and side 1 gives 2. The sum 3 proves one
            // label on either side, which the count of two alone would not.
            sides |= 1 << rd->ssFlg;
        }
    }
    EXPECT_EQ(2, atReversal);
    EXPECT_EQ(3, sides);
    EXPECT_EQ(6u, Subs(h, BREL_ROUTEDIM).size()); // five main points, two at the reversal
}

// The records hold ANSI text, so expected texts are converted from the UTF-8 of the source and
// compared byte by byte.
AnsiString A(const char* utf8) {
    return ToAnsi(utf8);
}

TEST(RouteExpand, StationFlagTexts) {
    RouteDrawing d({Straight(100), Arc(300, 50), Straight(100)});
    // Row 1 is the arc, so this name belongs to the main point at station 100, where the first
    // straight ends.
    std::memcpy(d.Syu()->data[1].sokmei, "BC 2-1", 6);
    // Railroad notation drops the serial 2-1 and has no element text: mode 0 then leaves an empty
    // string, mode 2 a null pointer. Without it, mode 2 puts station and element into both texts,
    // the first for the straight that ends here (R=∞, L=100) and the second for the arc that
    // begins (R=300, L=50).
    struct Case {
        uint8_t rail;
        int32_t mode;
        const char* s1;
        const char* s2; // nullptr: no text
    } cases[] = {
        {0, 0, "BC 2-1  100.000", "R=300.000  L=50.000"},
        {1, 0, "BC =   100.000", ""},
        {1, 2, "BC =   100.000", nullptr},
        {0, 2, "BC 2-1  100.000 R=∞  L=100.000", "BC 2-1  100.000 R=300.000  L=50.000"},
    };
    for (const Case& c : cases) {
        TBrelRoute r = RouteRec(30); // all labels on side 0
        r.bRailroad = c.rail;
        r.nColor[2] = 1;
        // Three digit counts, a byte each. With 3 in all of them the texts read 100.000, 300.000
        // and 50.000.
        r.nColor[3] = 3 | (3 << 8) | (3 << 16);
        r.nColor[4] = c.mode;
        THeader* h = d.AddRoute(r);
        brelExpandPlotRoute(d.p, h);
        const TRouteDim* bc = nullptr;
        for (THeader* s : Subs(h, BREL_ROUTEDIM))
            if (std::fabs(static_cast<TRouteDim*>(s->lpData)->dSta - 100) < 1e-9)
                bc = static_cast<TRouteDim*>(s->lpData);
        ASSERT_NE(nullptr, bc);
        ASSERT_NE(nullptr, V(bc->szStr1));
        EXPECT_EQ(A(c.s1).bytes(), std::string(bc->szStr1)) << int(c.rail) << " " << c.mode;
        if (c.s2) {
            ASSERT_NE(nullptr, V(bc->szStr2));
            EXPECT_EQ(A(c.s2).bytes(), std::string(bc->szStr2)) << int(c.rail) << " " << c.mode;
        } else {
            EXPECT_EQ(nullptr, V(bc->szStr2));
        }
    }
}

// The station and element texts of the labels are kept by the values they
// are made from: editing the alignment in place (the same records), its
// notation or the digits asked for gives the new texts on the next
// expansion, and going back gives the first ones again.
TEST(RouteExpand, StationFlagTextsFollowEditsInPlace) {
    RouteDrawing d({Straight(100), Arc(300, 50), Straight(100)});
    std::memcpy(d.Syu()->data[1].sokmei, "BC 2-1", 6);
    TBrelRoute r = RouteRec(30);
    r.nColor[2] = 1;
    r.nColor[3] = 3 | (3 << 8) | (3 << 16);
    THeader* h = d.AddRoute(r);
    // Expands the figure again on each call and takes the first complete label at station 100, so
    // a label left over from the expansion before would show the old texts. With no such label it
    // returns an empty string, which matches none of the expected texts.
    const auto bcTexts = [&] {
        brelExpandPlotRoute(d.p, h);
        for (THeader* s : Subs(h, BREL_ROUTEDIM)) {
            const auto* rd = static_cast<TRouteDim*>(s->lpData);
            if (std::fabs(rd->dSta - 100) < 1e-9 && rd->szStr1 && rd->szStr2)
                return std::string(rd->szStr1) + "|" + std::string(rd->szStr2);
        }
        return std::string();
    };
    const std::string first = bcTexts();
    EXPECT_EQ(A("BC 2-1  100.000|R=300.000  L=50.000").bytes(), first);
    d.Syu()->data[1].sr = d.Syu()->data[1].er = 250; // the radius text only
    EXPECT_EQ(A("BC 2-1  100.000|R=250.000  L=50.000").bytes(), bcTexts());
    d.Syu()->data[1].sr = d.Syu()->data[1].er = 300;
    EXPECT_EQ(first, bcTexts());
    r.nColor[3] = 2 | (2 << 8) | (2 << 16); // two decimals everywhere
    // The lambda holds h by reference, so from here on it expands this new figure with the changed
    // digits.
    h = d.AddRoute(r);
    EXPECT_EQ(A("BC 2-1  100.00|R=300.00  L=50.00").bytes(), bcTexts());
}

// The serial is removed when it is two numbers joined by one hyphen and the whole name before it
// is accepted. ABC keeps its 1-2 although it ends in BC, and a missing second number or a third
// one leaves the text as it is.
TEST(RouteExpand, StripMainPointSerial) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"BC 2-1", "BC"},       {"BC 2", "BC 2"},         {"BC 2-", "BC 2-"},  {"EBC 1-2", "EBC"},
                 {"ABC 1-2", "ABC 1-2"}, {"KA 1-2-3", "KA 1-2-3"}, {"折れ 3-1", "折れ"}};
    for (const auto& c : cases)
        EXPECT_EQ(A(c.out).bytes(), StripMainPointSerial(A(c.in)).bytes()) << c.in;
}

// The slot is a double whose eight bytes hold characters. Reading must stop after the eighth byte
// when there is no zero, and at the first zero otherwise, even with more characters behind it.
TEST(RouteExpand, SlotTextReadsAtMostEightBytes) {
    double slot = 0;
    std::memcpy(&slot, "ABCDEFGH", 8); // no zero in the slot
    EXPECT_EQ("ABCDEFGH", SlotText(slot).bytes());
    std::memcpy(&slot, "No\0XYZ\0\0", 8);
    EXPECT_EQ("No", SlotText(slot).bytes());
}

TEST(RouteExpand, RoundStationsDoubleCircleAtKm) {
    RouteDrawing d({Straight(2500)});
    d.Syu()->soksyu1 = 1; // kilometre notation
    TBrelRoute r = RouteRec(12);
    r.dSize[0] = 1000;
    r.dSize[1] = 2;
    r.dSize[2] = 3;
    THeader* h = d.AddRoute(r);
    brelExpandPlotRoute(d.p, h);
    int doubles = 0, singles = 0;
    std::vector<double> radii;
    for (THeader* c : Subs(h, BREL_CIRCLE))
        radii.push_back(static_cast<TCircle*>(c->lpData)->dR);
    // A label showing km has a second circle, of radius 2.5, around its ordinary one. The ordinary
    // circles must therefore match the number of labels, and the second ones the number of labels
    // with km.
    for (double rr : radii)
        (rr == 2.5 ? doubles : singles)++;
    const auto texts = Subs(h, BREL_TEXT);
    ASSERT_FALSE(texts.empty());
    int km = 0;
    for (THeader* t : texts)
        km += std::string(static_cast<TText*>(t->lpData)->lpStr).find("km") != std::string::npos;
    EXPECT_EQ(int(texts.size()), singles);
    EXPECT_EQ(km, doubles);
}

// ---- the alignment-line request

TEST(EnumSyuLine, WholeAlignmentRadiusLinesAndStartMark) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(100), Arc(200, 50), Straight(60)});
    TSyuLineRequest q{};
    q.lpSyu = &a.syu;
    q.nLineNo = 4;
    q.nColor = 6;
    q.nColor2 = 7;
    q.DrawFlg = 1;
    q.dR = 1;
    q.bDivArc = 1;
    TDiskHeader head;
    // Set to a value other than 0 to show that the headers handed out do not simply carry it over.
    head.nAllowZ = 2;
    std::vector<std::pair<int32_t, TDiskHeader>> got;
    double endX = 0;
    // Headers are copied out for counting, while the points are read inside the callback, so
    // nothing depends on how long the data lives. Each polyline overwrites endX, which leaves the
    // end of the last one.
    EnumSyuLine(head, q, [&](const TDiskHeader& h, void* d1, void*) {
        got.emplace_back(h.nType, h);
        if (h.nType == int32_t(BREL_POLYLINE)) {
            const auto* p = static_cast<TPolyLine*>(d1);
            endX = p->lpPoint[p->nN - 1].dX;
        }
    });
    // Arcs of the line and circles at main points both arrive as BREL_CIRCLE. The arcs are told
    // apart by nAttr 4, the value given in nLineNo.
    int polys = 0, arcs = 0, lines = 0, circles = 0;
    for (auto& [t, h] : got) {
        EXPECT_EQ(0, h.nAllowZ);
        if (t == int32_t(BREL_POLYLINE)) {
            ++polys;
            EXPECT_EQ(6, h.nColor);
        } else if (t == int32_t(BREL_LINE)) {
            ++lines;
            EXPECT_EQ(7, h.nColor);
        } else if (t == int32_t(BREL_CIRCLE))
            (h.nAttr == 4 ? arcs : circles)++;
    }
    EXPECT_EQ(2, polys);
    EXPECT_EQ(1, arcs);
    EXPECT_EQ(2, lines);
    EXPECT_EQ(5, circles); // four main points and the second circle at the first
    EXPECT_NEAR(a.rows[3].x1, endX, 1e-6);
}

// ---- widths

TEST(RouteWidth, OffsetListsAndBlocks) {
    TTeskHEI_DATA items[4] = {};
    auto item = [](TTeskHEI_DATA& it, double s1, double d1, double s2, double d2) {
        it.lsta1 = s1;
        it.d1 = d1;
        it.lsta2 = s2;
        it.d2 = d2;
    };
    item(items[0], 0, -3, 100, -3);
    item(items[1], 0, 1, 100, 5); // linear 1 .. 5
    item(items[2], 0, 4, 100, 4);
    item(items[3], 0, 99, 100, 99); // the last block is not used
    TTeskHEI_BLOCK blocks[4] = {};
    for (int i = 0; i < 4; ++i) {
        blocks[i].NN = 1;
        blocks[i].DATA = &items[i];
    }
    TTeskHEI hei{};
    hei.hnn = 4;
    hei.Block = blocks;
    double d = 0;
    // A quarter of the way from 1 to 5 is 1 + 4 * 0.25 = 2.
    EXPECT_TRUE(BlockOffsetAtSta(&blocks[1], 25, d));
    EXPECT_DOUBLE_EQ(2.0, d);
    EXPECT_FALSE(BlockOffsetAtSta(&blocks[1], 101, d));
    // Outside the items the offset is set to 0 and does not keep the 2 of the call before.
    EXPECT_EQ(0.0, d);
    TRouteWidthList l;
    ASSERT_EQ(0, MakeHeiWidthList(&hei, 25, l));
    // At 25 the offsets used are -3, 2 and 4, so the widths between neighbours are 2 - (-3) = 5
    // and 4 - 2 = 2.
    EXPECT_EQ(2, l.count);
    EXPECT_EQ(-3.0, l.dLeft);
    EXPECT_EQ(4.0, l.dRight);
    EXPECT_DOUBLE_EQ(5.0, l.widths[0]);
    EXPECT_DOUBLE_EQ(2.0, l.widths[1]);
    // Looking the other way swaps the sides: the right edge 4 becomes the left edge -4, the left
    // edge -3 becomes 3, and the widths change order.
    ReverseWidthList(l);
    EXPECT_EQ(-4.0, l.dLeft);
    EXPECT_EQ(3.0, l.dRight);
    EXPECT_DOUBLE_EQ(2.0, l.widths[0]);
    EXPECT_EQ(kRouteNoData, MakeHeiWidthList(&hei, 500, l));
    double mx = 0, mn = 0;
    GetHeiMinMaxAtSta(nullptr, nullptr, &hei, 25, mx, mn);
    // Unlike the width list, the extremes include the last block, hence 99 and not 4.
    EXPECT_EQ(99.0, mx);
    EXPECT_EQ(-3.0, mn);
}

TEST(RouteWidth, HeiWidthListHoldsAtMostHundredEntries) {
    std::vector<TTeskHEI_DATA> items(160);
    std::vector<TTeskHEI_BLOCK> blocks(160);
    for (int i = 0; i < 160; ++i) {
        items[size_t(i)] = TTeskHEI_DATA{};
        items[size_t(i)].lsta2 = 10;
        items[size_t(i)].d1 = items[size_t(i)].d2 = i;
        blocks[size_t(i)] = TTeskHEI_BLOCK{};
        blocks[size_t(i)].NN = 1;
        blocks[size_t(i)].DATA = &items[size_t(i)];
    }
    TTeskHEI hei{};
    hei.hnn = 160;
    hei.Block = blocks.data();
    TRouteWidthList l;
    ASSERT_EQ(0, MakeHeiWidthList(&hei, 5, l));
    // Without the last line there are 159 offsets, 0 to 158, and so 158 widths, more than the list
    // holds. The entries stop at the limit, but the right edge is still that of the outermost line
    // used.
    EXPECT_EQ(kRouteWidthMax, l.count);
    EXPECT_EQ(158.0, l.dRight);
}

TEST(RouteWidth, AreaIndexAndInterpolation) {
    TTeskSYU ara{};
    ara.ssta = 0;
    ara.esta = 300;
    TTeskOFK_AREA areas[3] = {};
    areas[0].sta = 0;
    areas[1].sta = 100;
    areas[2].sta = 200;
    TTeskOFK_BLOCK blk{};
    blk.nn = 3;
    blk.AREA = areas;
    const struct {
        double sta;
        int32_t idx;
    } cases[] = {{0, 0}, {99.9, 0}, {100, 1}, {250, 2}, {300, 2}, {300.1, -1}, {-1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.idx, GetOfkAreaIdx(&ara, &blk, c.sta)) << c.sta;
    blk.nn = 1;
    EXPECT_EQ(0, GetOfkAreaIdx(&ara, &blk, 300));

    const double table[] = {1, 10, 3, 30, 5, 50}; // three rows of two columns
    const double rows[] = {0, 10, 20};
    std::vector<double> v;
    ASSERT_EQ(0, InterpolateWidthTable(2, 3, table, rows, 15, v));
    // Station 15 lies halfway between the rows at 10 and 20, giving (3 + 5) / 2 = 4 and (30 + 50)
    // / 2 = 40.
    EXPECT_DOUBLE_EQ(4.0, v[0]);
    EXPECT_DOUBLE_EQ(40.0, v[1]);
    // Outside the rows the nearest row counts unchanged, with no extrapolation: -5 gives the first
    // row and 25 the last. A table without columns is the case that reports no data.
    InterpolateWidthTable(2, 3, table, rows, -5, v);
    EXPECT_EQ(1.0, v[0]);
    InterpolateWidthTable(2, 3, table, rows, 25, v);
    EXPECT_EQ(50.0, v[1]);
    EXPECT_EQ(kRouteNoData, InterpolateWidthTable(0, 3, table, rows, 15, v));
}

TEST(RouteWidth, AreaWidthsLeaveTheTableUnchanged) {
    int32_t kinds[2] = {16, 18};
    double dd[2] = {3.5, 0.5}, mh[2] = {0, 0};
    TTeskOFK_MST_BLOCK mst{};
    mst.DATA[0].nl = 2;
    mst.DATA[0].AWRTP = kinds;
    mst.DATA[0].dd = dd;
    mst.DATA[0].mh = mh;
    double sta[2] = {0, 100};
    double fkl[4] = {3.5, 0.75, 3.5, 0.75};
    TTeskOFK_AREA area{};
    area.FK.nn = 2;
    area.FK.MstBlk = &mst;
    area.FK.sta = sta;
    // The area points straight at this array, so working on the widths in place would show up in
    // the checks below. Both rows are equal, so any station between them gives 3.5 in the first
    // column.
    area.FK.FK_L = fkl;
    std::vector<double> v;
    ASSERT_EQ(0, GetAreaWidths(0, &area, 50, v));
    EXPECT_DOUBLE_EQ(3.5, v[0]);
    EXPECT_EQ(0.75, fkl[1]); // the surface column keeps its values
    EXPECT_EQ(0.75, fkl[3]);
    EXPECT_EQ(kRouteNoData, GetAreaWidths(0, nullptr, 50, v));
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// The print angle is a quarter turn in each case; the base point is what follows the direction.
// With flip, the base is the one that a direction a quarter turn less has without it: pi with flip
// gives 12, as pi / 2 does without.
TEST(RouteWidth, SectionNameBaseAndAngle) {
    const double pi = std::acos(-1.0);
    const struct {
        double angle;
        bool flip;
        int32_t base;
        double print;
    } cases[] = {{0, false, 10, pi / 2},          {0, true, 30, pi / 2},         {pi, false, 32, pi / 2},
                 {pi, true, 12, pi / 2},          {pi / 2, false, 12, pi / 2},   {pi / 2, true, 10, pi / 2},
                 {3 * pi / 2, false, 30, pi / 2}, {3 * pi / 2, true, 32, pi / 2}};
    for (const auto& c : cases) {
        int32_t base = 0;
        double print = 0;
        SectionNameBase(c.angle, 0, c.flip, base, print);
        EXPECT_EQ(c.base, base) << c.angle << " " << c.flip;
        EXPECT_NEAR(c.print, print, 1e-12) << c.angle << " " << c.flip;
    }
}

} // namespace
} // namespace kel
