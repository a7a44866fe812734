/*
 * Builds one fixed drawing for plotting tests and holds the arithmetic that predicts where its
 * points land on paper or in an image. BuildSheet sets up the view, a layer, an arrow and a
 * dimension style, then adds the figures to block 0 and returns a pointer to each. The small
 * builders fill a new record and hand it to SheetFigure, which links it into the drawing.
 */
#pragma once
// A sheet of every common figure kind for the plotting tests: A4 landscape
// at 1:500, view 0 placing world (0, 0) at the paper's bottom-left corner,
// so that a point lies right = Y x 2 mm and up = X x 2 mm on the paper.
#include "engine/dov/DovFile.h"
#include "engine/render/tests/RenderFixture.h"
#include "platform/sys/Codec.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace kel::rtest {

inline constexpr int32_t kBlackNo = 0x3000000;
inline constexpr int32_t kRedNo = 0x30000FF;
inline constexpr double kSheetScale = 500;

// Paper millimetres of a world point on the sheet.
inline double RightMm(double Y) {
    return Y * 1000 / kSheetScale;
}
inline double UpMm(double X) {
    return X * 1000 / kSheetScale;
}
// Pixel column and row of a world point on an image of the sheet at dpi.
inline double PixX(double Y, double dpi) {
    return RightMm(Y) * dpi / 25.4;
}
inline double PixY(double X, double dpi) {
    // Rows count down from the top while X runs up the paper, hence the flip. At 254 dpi the image
    // is 2100 rows high, and X = 10 (20 mm, 200 pixels) falls on row 2100 - 1 - 200 = 1899.
    const double h = std::round(210 * dpi / 25.4);
    return h - 1 - UpMm(X) * dpi / 25.4;
}

// Plain pointers to figures held by the drawing, valid only as long as those figures are.
struct TSheet {
    THeader *solid, *dash, *polyline, *polygon, *circle, *arc, *ellipse, *rect, *hatch, *abc, *japanese, *dim,
        *red, *hidden;
};

inline TSetViewAngle* SheetView(TPlotCtl& p) {
    auto* v = NewRecord<TSetViewAngle>();
    v->nNo = 1;
    v->nScale = int32_t(kSheetScale);
    v->PaperSize.nWidth = 297;
    v->PaperSize.nHeight = 210;
    // Slots 1 and 0 share this one record, so a change made through either shows in both.
    p.lpViewAngle[1] = v;
    p.lpViewAngle[0] = v;
    return v;
}

// Stores the data pointer without copying it, so the record must be of the kind that type names
// and must not be freed by the caller.
inline THeader* SheetFigure(TPlotCtl& p, uint32_t type, void* data, int32_t color = kBlackNo,
                            int16_t attr = 0, uint16_t layer = 0) {
    THeader* h = AppendNewFigure(FindBlockByNo(&p, 0));
    h->nType = type;
    h->lpData = data;
    h->nLayer = layer;
    h->nColor = color;
    h->nAttr = attr;
    return h;
}

inline THeader* SheetLine(TPlotCtl& p, double x1, double y1, double x2, double y2, int32_t color = kBlackNo,
                          int16_t attr = 0, uint16_t layer = 0) {
    auto* l = NewRecord<TLine>();
    l->dX1 = x1;
    l->dY1 = y1;
    l->dX2 = x2;
    l->dY2 = y2;
    return SheetFigure(p, BREL_LINE, l, color, attr, layer);
}

inline TPolyLine* SheetPoints(std::initializer_list<TPointX> pts, bool closed = false) {
    auto* pl = NewRecord<TPolyLine>();
    AllocPolyLine(*pl, int32_t(pts.size()) + (closed ? 1 : 0));
    // Counts the given points only. Four corners with closed set take five slots, but nN stays 4
    // and slot 4 repeats the first corner. A closed list therefore needs at least one point.
    pl->nN = int32_t(pts.size());
    int i = 0;
    for (const TPointX& q : pts)
        pl->lpPoint[i++] = q;
    if (closed)
        pl->lpPoint[i] = *pts.begin();
    return pl;
}

inline THeader* SheetText(TPlotCtl& p, const char* utf8, double x, double y, double height) {
    const AnsiString s = ToAnsi(utf8);
    auto* t = NewRecord<TText>();
    t->lpStr = BrelStrAlloc(s);
    // Length in bytes after the conversion, not in characters.
    t->nLen[0] = int16_t(s.size());
    t->dX = x;
    t->dY = y;
    t->dHeight = height;
    t->nBase = 10;
    t->dS = std::numbers::pi / 2; // along +Y: left to right on the paper
    return SheetFigure(p, BREL_TEXT, t);
}

// Builds the sheet into an initialised drawing with the default tables.
inline TSheet BuildSheet(TPlotCtl& p) {
    SheetView(p);
    // Written through without a check, so these five line styles must already exist.
    for (int i = 0; i < 5; ++i)
        p.lpLine[i]->LineWeight = 0;
    // Layer 5, hidden.
    auto* hiddenLayer = NewRecord<TSetLayer>();
    hiddenLayer->nNo = 5;
    hiddenLayer->bVisible = 0;
    p.lpLayer[5] = hiddenLayer;
    // Dimension style 1 with arrow 1 (30 degrees, 3 mm).
    auto* arrow = NewRecord<TSetArrow>();
    arrow->nNo = 1;
    arrow->Arrow.lFlg = awBoth;
    arrow->Arrow.FdWidth = 3;
    arrow->Arrow.FdAngle = 30;
    p.lpArrow[1] = arrow;
    auto* ds = NewRecord<TSetDStyle>();
    ds->nNo = 1;
    // Both ends refer by number to the arrow stored in slot 1 above.
    ds->nArrowNo1 = 1;
    ds->nArrowNo2 = 1;
    ds->dBlank = 1;
    ds->dExtLen = 2;
    ds->nTextNo = 0;
    p.lpDStyle[1] = ds;

    TSheet s{};
    s.solid = SheetLine(p, 10, 10, 10, 60);
    // Apart from its place, this line differs from the solid one only in nAttr.
    s.dash = SheetLine(p, 20, 10, 20, 60, kBlackNo, 1);
    s.polyline = SheetFigure(p, BREL_POLYLINE, SheetPoints({{30, 10}, {30, 30}, {40, 30}}));
    s.polygon = SheetFigure(p, BREL_POLYGON, SheetPoints({{30, 40}, {30, 50}, {40, 50}, {40, 40}}, true));
    auto* c = NewRecord<TCircle>();
    c->dX = 60;
    c->dY = 20;
    c->dR = 5;
    c->dS2 = 2 * std::numbers::pi;
    s.circle = SheetFigure(p, BREL_CIRCLE, c);
    auto* a = NewRecord<TCircle>();
    a->dX = 60;
    a->dY = 45;
    a->dR = 5;
    // Same figure type as the full circle; the end angle, in radians, makes it an arc.
    a->dS2 = std::numbers::pi / 2;
    s.arc = SheetFigure(p, BREL_CIRCLE, a);
    auto* e = NewRecord<TEllipse>();
    e->dX = 60;
    e->dY = 70;
    e->dR1 = 6;
    e->dR2 = 3;
    e->dS2 = std::numbers::pi;
    s.ellipse = SheetFigure(p, BREL_ELLIPSE, e);
    auto* r = NewRecord<TRectX>();
    r->dX1 = 80;
    r->dY1 = 10;
    r->dX2 = 90;
    r->dY2 = 25;
    s.rect = SheetFigure(p, BREL_RECT, r);
    auto* hs = NewRecord<THatchSolid>();
    TPolyLine* outer = SheetPoints({{75, 40}, {75, 60}, {95, 60}, {95, 40}}, true);
    // The copy takes over the point array, so only the emptied outer record is freed. The hole
    // below is moved the same way.
    hs->Outer = *outer;
    BrelFreeMem(outer);
    hs->nHole = 1;
    hs->lpHole = static_cast<TPolyLine*>(BrelAllocArray(1, sizeof(TPolyLine)));
    TPolyLine* hole = SheetPoints({{82, 47}, {82, 53}, {88, 53}, {88, 47}}, true);
    hs->lpHole[0] = *hole;
    BrelFreeMem(hole);
    s.hatch = SheetFigure(p, BREL_HATCHSOLID, hs);
    s.abc = SheetText(p, "ABC", 50, 90, 5);
    s.japanese = SheetText(p, "道路", 70, 90, 5);
    auto* dim = NewRecord<TBrelLineDim>();
    dim->nDimStyle = 1;
    // Runs from Y = 80 to Y = 120, the 40 units that the fixed text states.
    dim->Line.dX1 = 95;
    dim->Line.dY1 = 80;
    dim->Line.dX2 = 95;
    dim->Line.dY2 = 120;
    dim->dDimDist = 5;
    dim->dHeight = 3;
    dim->nStyles[0] = 2;
    dim->lpStr = BrelStrAlloc(AnsiString(std::string_view("40.0")));
    s.dim = SheetFigure(p, BREL_LINEDIM, dim);
    s.red = SheetLine(p, 100, 10, 100, 60, kRedNo);
    // Lies within the paper, 240 to 280 mm right and 140 mm up, so its layer is what hides it.
    s.hidden = SheetLine(p, 70, 120, 70, 140, kBlackNo, 0, 5);
    return s;
}

} // namespace kel::rtest
