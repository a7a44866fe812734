#include "engine/render/FigureRect.h"

#include "engine/dov/ArcDivision.h"
#include "engine/render/PlotSwitches.h"
#include "engine/render/tests/RenderFixture.h"
#include "platform/sys/Codec.h"

#include <cmath>

namespace kel::rtest {
namespace {

class FigureRect : public RenderFixture {
protected:
    void Calc(THeader* h, int32_t scale = 500) { CalcHeaderDRect(p_, scale, h, h->dRect); }
};

TEST_F(FigureRect, TextBoxFromHeightAndCharacterCounts) {
    // Two double-byte and three single-byte characters, 1 mm at 1:500.
    const AnsiString s = ToAnsi("道路ABC");
    THeader* h = AddText(s.c_str(), 100, 200, 1.0);
    Calc(h);
    ExpectRect(h, 100, 200 - 0.5, 100 + 2.05, 200);
    // Centred and middle: shifted by half of each side.
    static_cast<TText*>(h->lpData)->nBase = 21;
    Calc(h);
    ExpectRect(h, 100 - 1.025, 200 - 0.25, 100 + 1.025, 200 + 0.25);
    // "%%S" counts as the scale's digits (case-sensitive): at 1:10000 e = 20,
    // "10000" is five characters, "%%s" stays three.
    SetScale(10000);
    THeader* mark = AddText("%%S", 0, 0, 2.0);
    Calc(mark);
    ExpectRect(mark, 0, -20, 5 * 0.7 * 20, 0);
    THeader* lower = AddText("%%s", 0, 0, 2.0);
    Calc(lower);
    ExpectRect(lower, 0, -20, 3 * 0.7 * 20, 0);
}

TEST_F(FigureRect, TextBoxTurnsWithItsAngleAndBlock) {
    THeader* h = AddText("AB", 0, 0, 2.0, 10, 3.141592653589793 / 2);
    Calc(h);
    // e = 1, t = 1.4 along +Y, offset to the right of +Y is +X.
    ExpectRect(h, 0, 0, 1, 1.4);
    // In the paper block sizes are millimetres: e = 2.
    THeader* mm = AddText("AB", 0, 0, 2.0, 10, 0, 1);
    Calc(mm);
    ExpectRect(mm, 0, -2, 2.8, 0);
    // No text style: the box stays.
    THeader* none = AddText("AB", 5, 5, 2.0);
    none->nAttr = 9;
    none->dRect[0] = TPointD(-1, -1);
    Calc(none);
    ExpectRect(none, -1, -1, 0, 0);
}

TEST_F(FigureRect, CircleBoxesBySizeMode) {
    SetLineWeight(0);
    brelSetDivArcMode(1);
    // Mode 2: 5 mm at 1:200 is 1 unit; thin style: divided anew.
    THeader* c = AddCircle(10, 20, 5, 2);
    Calc(c, 200);
    ExpectRect(c, 9, 19, 11, 21, 2e-3);
    const auto* rec = static_cast<const TCircle*>(c->lpData);
    ASSERT_GT(rec->PlotPoly.nN, 0);
    EXPECT_NEAR(std::hypot(rec->PlotPoly.lpPoint[3].dX - 10, rec->PlotPoly.lpPoint[3].dY - 20), 1, 1e-12);
    // Thick style: the square, no division.
    SetLineWeight(5);
    SetRectLineWeight(false);
    THeader* thick = AddCircle(0, 0, 3);
    Calc(thick);
    ExpectRect(thick, -3, -3, 3, 3);
    EXPECT_EQ(static_cast<const TCircle*>(thick->lpData)->PlotPoly.nN, 0);
    // A quarter arc: the box of its points only.
    SetLineWeight(0);
    THeader* arc = AddCircle(0, 0, 2, 0, 0, 3.141592653589793 / 2);
    Calc(arc);
    ExpectRect(arc, 0, 0, 2, 2, 1e-12);
    brelSetDivArcMode(0);
}

TEST_F(FigureRect, LineWeightWidensBoxes) {
    THeader* l = AddLine(0, 0, 10, 5);
    const struct {
        int32_t weight, mode;
        double e; // millimetres on paper
    } cases[] = {{0, 0, 0}, {35, 0x400, 0.35}, {5, 0x100, 0.5}, {2, 0, 2 / (96 * 0.03937007874015748)}};
    for (const auto& c : cases) {
        SetLineWeight(c.weight, c.mode);
        Calc(l, 1000);
        ExpectRect(l, -c.e, -c.e, 10 + c.e, 5 + c.e, 1e-12);
    }
    SetRectLineWeight(false);
    Calc(l, 1000);
    ExpectRect(l, 0, 0, 10, 5);
}

TEST_F(FigureRect, SmallKinds) {
    SetLineWeight(0);
    // Line dimension: 250 mm on paper around its points (125 at 1:500).
    auto* dim = NewRecord<TBrelLineDim>();
    dim->Line.dX1 = 10;
    dim->Line.dY1 = 20;
    dim->Line.dX2 = 30;
    dim->Line.dY2 = 25;
    THeader* d = Add(BREL_LINEDIM, dim);
    d->UnknownRect = 2;
    Calc(d);
    ExpectRect(d, 10 - 125, 20 - 125, 30 + 125, 25 + 125);
    EXPECT_EQ(d->UnknownRect, 0);
    // Construction line and plain point: the point itself.
    auto* l2 = NewRecord<TBrelLine2>();
    l2->dX = 4;
    l2->dY = 5;
    THeader* c = Add(BREL_LINE2, l2);
    Calc(c);
    ExpectRect(c, 4, 5, 4, 5);
    // A point cloud with nothing plotted: all zero.
    auto* pc = NewRecord<TBrelPointCloud>();
    pc->nN = 2;
    pc->lpPoint = static_cast<TPointXColor*>(BrelAllocArray(2, sizeof(TPointXColor)));
    pc->lpPoint[0].Pnt = TPointX(5, 6, 0);
    pc->lpPoint[1].Pnt = TPointX(7, 9, 0);
    THeader* cloud = Add(BREL_POINTCLOUD, pc);
    cloud->dRect[1] = TPointD(99, 99);
    Calc(cloud);
    ExpectRect(cloud, 0, 0, 0, 0);
    pc->lpPoint[1].bPlot = true;
    pc->lpPoint[0].bPlot = true;
    Calc(cloud);
    ExpectRect(cloud, 5, 6, 7, 9);
    // An unknown kind keeps what it had and reports true.
    THeader* odd = Add(0x00770000, NewRecord<TLine>());
    odd->dRect[0] = TPointD(1, 2);
    odd->dRect[1] = TPointD(3, 4);
    EXPECT_TRUE(CalcHeaderDRect(p_, 500, odd, odd->dRect));
    ExpectRect(odd, 1, 2, 3, 4);
    // Offset line: 1 mm (0.5 units at 1:500) off each end, along X.
    auto* off = NewRecord<TBrelLineOffset>();
    off->nFlg[0] = 1;
    off->nFlg[1] = 0;
    off->Line.dX1 = 0;
    off->Line.dX2 = 10;
    off->dLen1 = 1;
    off->dLen2 = 2;
    THeader* o = Add(BREL_LINEOFFSET, off);
    Calc(o);
    ExpectRect(o, 0.5, 0, 8, 0);
}

} // namespace
} // namespace kel::rtest
