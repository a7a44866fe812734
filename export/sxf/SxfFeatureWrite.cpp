/*
 * Turns drawing figures into SXF feature records and passes them to the SXF library.
 * WriteSxfFigure chooses a writer by figure type; a typical writer finds its block's clip item,
 * clips in drawing coordinates, gets table codes from GetSxfAttributes and converts to output
 * millimetres last. Tables, block items, side files and the log live in the one state returned by
 * SxfState, which can also hold an override item for one block. Filled hatches take two steps:
 * CollectSxfSolids writes the boundary curves and keeps their ids, and WriteSxfFillArea later
 * refers to those ids. Shapes of composite figures are not clipped but copied, renumbered, moved
 * if placed, and written.
 */
#include "export/sxf/SxfFeatureWrite.h"

#include "core/base/PlotTextHelpers.h"
#include "core/base/ScopedSetter.h"
#include "core/values/ToleranceMath.h"
#include "engine/controls/TextMetric.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/Polyline2Expand.h"
#include "engine/raster/ImageWriters.h"
#include "engine/raster/KelDibz.h"
#include "engine/render/LineDimShape.h"
#include "engine/render/PlotSwitches.h"
#include "engine/render/RasterFigure.h"
#include "engine/sxf/SxfLibrary.h"
#include "export/axis/AxisExports.h"
#include "export/axis/FigureGeometry.h"
#include "export/clip/RegionClip.h"
#include "export/common/AlignFigures.h"
#include "export/options/OutSwitches.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/Codec.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>

namespace kel {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Degrees in one radian. Multiply to get degrees; TShapeMove divides by it to get radians from a
// placement's angle.
constexpr double kDeg = 180.0 / kPi;

// Radians in, degrees out. The check after the conversion folds a value that lands on 360 back to
// 0, so a full turn and no turn are written alike.
double Deg(double rad) {
    double d = NormalizeRad(rad) * kDeg;
    if (d >= 360)
        d -= 360;
    return d;
}

// Brings degrees into 0 up to but not including 360. fmod keeps the sign, so -30 stays -30 and
// becomes 330 by the first correction. The second is needed for tiny negatives: -1e-20 + 360
// rounds to exactly 360 and must become 0.
double NormDeg(double d) {
    d = std::fmod(d, 360.0);
    if (d < 0)
        d += 360;
    if (d >= 360)
        d -= 360;
    return d;
}

// The length is bounded by max because a name that fills its whole array has no terminating zero.
// A blank name gives an empty string. For " A1 " the first kept byte is 1 and the last is 2, so 2
// - 1 + 1 = 2 bytes are taken.
std::string Trimmed(const char* s, size_t max) {
    std::string n(s, strnlen(s, max));
    const size_t b = n.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    return n.substr(b, n.find_last_not_of(" \t\r\n") - b + 1);
}

// Finds the item that carries the clip of the figure's block. While Unclipped runs, its override
// item wins for that one block, and figures of other blocks still go through Fields. True
// guarantees a non-null item; on false the item may never have been set, so callers must leave at
// once.
bool Item(const THeader* h, TBlockFieldItem*& item) {
    TSxfExportState& s = SxfState();
    if (h && s.OverrideItem && h->lpParent == s.OverrideBlock) {
        item = s.OverrideItem;
        return true;
    }
    return h && s.Fields.Find(h->lpParent, item) && item;
}

// A drawing point in output millimetres.
void OutXY(const TDxfOutInfo* F, double x, double y, double& ox, double& oy) {
    // The factor 1000 after the field transform matches the one in OutLen, so points and lengths
    // of one record share a unit: 0.25 becomes 250.
    FieldTransformXY(F, x, y, ox, oy);
    ox *= 1000;
    oy *= 1000;
}

// The length counterpart of OutXY. It needs the block as well, since the field's length scaling is
// asked for per block.
double OutLen(const TDxfOutInfo* F, const TBlock* B, double l) {
    return FieldLength(F, B, l) * 1000;
}

// Null stands both for a number out of range and for an empty slot, so callers have a single case
// to test.
const TSetLayer* LayerOf(const TPlotCtl* P, int32_t n) {
    return n >= 0 && n < kLayerCount ? P->lpLayer[n] : nullptr;
}

// The figure's line style number: 256 is the layer's.
int32_t LineNoOf(const TPlotCtl* P, const THeader* h) {
    int32_t n = h->nAttr;
    if (n == 256) {
        const TSetLayer* l = LayerOf(P, h->nLayer);
        // Without a layer record the number becomes -1, which LineOf answers with null; callers
        // then see a missing style and not a wrong one.
        n = l ? l->nLineNo : -1;
    }
    return n;
}

const TSetLine* LineOf(const TPlotCtl* P, int32_t n) {
    return n >= 0 && n < kStyleCount ? P->lpLine[n] : nullptr;
}

const TSetText* TextOf(const TPlotCtl* P, int32_t n) {
    return n >= 0 && n < kStyleCount ? P->lpText[n] : nullptr;
}

// Builds the key by which the file's line type table is searched: the style's name and its pattern
// lengths.
TSXFLineStyle SxfStyleOf(const TSetLine& s) {
    TSXFLineStyle r;
    r.LTypeName.assign(s.szName, strnlen(s.szName, sizeof s.szName));
    // The count is clamped before it bounds the copy loop: a stored 12 copies ten lengths and a
    // negative count copies none.
    r.PtnCnt = std::clamp(s.PtnCnt, 0, 10);
    for (int32_t i = 0; i < r.PtnCnt; ++i)
        r.PtnLen[i] = s.PtnLen[i];
    return r;
}

// Translates a drawing colour into the file's colour code. 256 means the layer's colour, and
// colour 7 steps in when the layer has no record. The layer argument must still be the drawing's
// layer number, not one already renumbered for the file.
int32_t ColorNo(const TPlotCtl* P, int32_t c, int32_t layer) {
    if (c == 256) {
        const TSetLayer* l = LayerOf(P, layer);
        c = l ? l->nColor : 7;
    }
    return SxfState().Tables.SearchColorTbl(c);
}

// Line type and width numbers of line style n (type 1, width 1 without it).
void LineNumbers(const TPlotCtl* P, int32_t n, int32_t& type, int32_t& width) {
    const TSetLine* s = LineOf(P, n);
    if (!s) {
        type = width = 1;
        return;
    }
    type = SxfState().Tables.SearchLStyle_Ptn(SxfStyleOf(*s));
    width = SxfState().Tables.SearchLW(GetLineWeightOf(s));
}

// Points of one POLYLINE feature, repeated points dropped as they come.
class TSxfPoints {
public:
    // Rounds to six decimals, then compares with the last kept point only. Both axes must be
    // within 1e-5 for a point to be dropped: after x = 10, a point at 10.000004 with the same y
    // goes. Since just the neighbour is compared, the closing point of a ring survives although it
    // equals the first.
    void Add(double x, double y) {
        const double rx = std::round(x * 1e6) / 1e6, ry = std::round(y * 1e6) / 1e6;
        if (!X.empty() && std::fabs(rx - X.back()) <= 1e-5 && std::fabs(ry - Y.back()) <= 1e-5)
            return;
        // X and Y grow together, so X's capacity is tested for both. Room is added in steps of
        // about 4096 points.
        if (X.capacity() == X.size()) {
            X.reserve(X.size() + 4096);
            Y.reserve(Y.size() + 4096);
        }
        X.push_back(rx);
        Y.push_back(ry);
    }
    size_t Count() const noexcept { return X.size(); }
    // A run that has shrunk to fewer than two points writes nothing, so a figure smaller than the
    // tolerance of Add leaves no record.
    void Write(const TSxfAttr& a) {
        if (X.size() < 2)
            return;
        TPolyline_Struct r{};
        r.layer = a.layer;
        r.color = a.color;
        r.type = a.type;
        r.line_width = a.width;
        r.number = int32_t(X.size());
        // The record borrows the vectors' storage. It must be used before the next Add, which may
        // move that storage.
        r.x = X.data();
        r.y = Y.data();
        SXF_write_next_feature("POLYLINE", &r);
    }

private:
    std::vector<double> X, Y;
};

// Clips one polyline and writes what is left. A polyline that leaves the clip region and comes
// back gives several pieces, and those become separate POLYLINE features with the same attributes.
void WritePolylinePoints(const TOutParamRec& Param, const THeader* h, const TSxfAttr& a, const TPolyLine& P) {
    TBlockFieldItem* item;
    if (!Item(h, item) || P.nN < 2)
        return;
    std::vector<TPolyLine> pieces;
    // Clipping works on drawing coordinates, so it has to come before OutXY. The pieces' points
    // are released by the guard below, also when writing throws.
    dclpPolyLineClp(*item, P, pieces);
    const TScopeRestore guard([&p = pieces] { dclpFreePolyLines(p); });
    for (const TPolyLine& piece : pieces) {
        if (piece.nN < 2)
            continue;
        TSxfPoints pts;
        for (int32_t i = 0; i < piece.nN; ++i) {
            double x, y;
            OutXY(Param.FieldAlign, piece.lpPoint[i].dX, piece.lpPoint[i].dY, x, y);
            pts.Add(x, y);
        }
        pts.Write(a);
    }
}

// Common end of the polyline, polygon, ellipse, rectangle and curve writers. The closed argument
// matters only for the double line; it does not add a closing point, so a ring must arrive with
// its first point repeated, as WriteSxfPolygonPoints arranges.
void WriteSxfPolyCore(const TOutParamRec& Param, THeader* h, const TPolyLine& P, bool closed) {
    TBlockFieldItem* item;
    if (!Item(h, item) || P.nN < 2 || !P.lpPoint)
        return;
    TSxfAttr a;
    if (!GetSxfAttributes(Param.lpPlot, h, a, true))
        return;
    // The pointer can be dereferenced because GetSxfAttributes was called with needLine set and
    // has just found a style under this same number. Keep that call in front.
    const TSetLine S = *LineOf(Param.lpPlot, LineNoOf(Param.lpPlot, h));
    // With bit 0x200 and a positive weight the stroke is drawn by geometry: MakeDoubleLine
    // supplies lines at the real width b, and these are written in place of the centre line.
    if ((S.LWMode & 0x200) != 0 && S.LineWeight > 0) {
        const double b = std::fabs(FieldLineWidth(Param.FieldAlign, h->lpParent, S));
        int32_t n = 0;
        TPolyLine* lines = nullptr;
        MakeDoubleLine(closed, &P, b, n, lines);
        // Created after MakeDoubleLine because it captures n and lines by value. Points are freed
        // before the array that holds their pointers.
        const TScopeRestore guard([n, l = lines] {
            for (int32_t i = 0; i < n; ++i)
                std::free(l[i].lpPoint);
            std::free(l);
        });
        for (int32_t i = 0; i < n; ++i)
            if (lines[i].nN >= 2)
                WritePolylinePoints(Param, h, a, lines[i]);
        return;
    }
    WritePolylinePoints(Param, h, a, P);
}

} // namespace

// A function-local static: built on the first call and the same object for every caller. Writers
// change it directly through the reference.
TSxfExportState& SxfState() noexcept {
    static TSxfExportState idle;
    return idle;
}

// Swallows any exception, so that running out of memory for a message cannot stop the export. It
// is therefore usable on error paths.
void SxfLog(const std::string& utf8) {
    try {
        SxfState().Log.push_back(utf8);
    } catch (...) {
    }
}

// Looks up the file's codes for a figure's layer, colour, line and font. A missing layer always
// refuses the figure; a missing line style does so only with needLine, which writers of points,
// texts and rasters leave off. Both refusals are logged. Codes not found here keep the values the
// caller's TSxfAttr started with.
bool GetSxfAttributes(const TPlotCtl* P, const THeader* h, TSxfAttr& a, bool needLine) {
    const TSetLayer* l = LayerOf(P, h->nLayer);
    if (!l) {
        SxfLog("レイヤ(" + std::to_string(h->nLayer) + ")の定義がない図形を出力しません");
        return false;
    }
    // Resolved first, so that the log names the layer's own style number and not 256.
    const int32_t n = LineNoOf(P, h);
    const TSetLine* s = LineOf(P, n);
    if (needLine && !s) {
        SxfLog("線種(" + std::to_string(n) + ")の定義がない図形を出力しません");
        return false;
    }
    TTablesRec& T = SxfState().Tables;
    // The layer name is trimmed before the search, while line style and font names are searched as
    // stored. Layer in TShapeRenumber trims too, so both routes look for the same name.
    a.layer = T.SearchLayerTbl(Trimmed(l->szName, sizeof l->szName));
    a.color = ColorNo(P, h->nColor, h->nLayer);
    if (s) {
        a.type = T.SearchLStyle_Ptn(SxfStyleOf(*s));
        a.width = T.SearchLW(GetLineWeightOf(s));
    }
    // The figure's nAttr is read as a line style above and as a text style here. Both lookups run
    // when the number exists in both lists; a writer then uses just the codes its record has
    // fields for.
    if (const TSetText* t = TextOf(P, h->nAttr))
        a.font = T.SearchFontTbl(std::string(t->szName, strnlen(t->szName, sizeof t->szName)));
    return true;
}

// The tens digit of nBase is the place along the text (1 left, 2 middle, 3 right) and the units
// digit the place across it (0, 1, 2). The code is tens + 3 x units: 31 gives 3 + 3 = 6 and 22
// gives 2 + 6 = 8. Base 10 and unknown values give 1.
int32_t SxfBasePoint(int32_t nBase) noexcept {
    switch (nBase) {
    case 20:
        return 2;
    case 30:
        return 3;
    case 11:
        return 4;
    case 21:
        return 5;
    case 31:
        return 6;
    case 12:
        return 7;
    case 22:
        return 8;
    case 32:
        return 9;
    default:
        return 1;
    }
}

// ---- the write procedures

namespace {

// Shared by single points and point clouds. The point is tested against the clip in drawing
// coordinates, and no line style is demanded, so a point whose style is undefined is still
// written.
void WritePointAt(const TOutParamRec& Param, THeader* h, double x, double y) {
    TBlockFieldItem* item;
    if (!Item(h, item) || !dclpPointVisible(*item, TPointX(x, y, 0)))
        return;
    TSxfAttr a;
    if (!GetSxfAttributes(Param.lpPlot, h, a, false))
        return;
    TPoint_Marker_Struct r{};
    r.layer = a.layer;
    r.color = a.color;
    OutXY(Param.FieldAlign, x, y, r.start_x, r.start_y);
    r.marker_code = 3;
    r.rotate_angle = 0;
    // The marker is sized by the view's nScale; with no view at hand 1000 is taken, the same
    // fallback the text writers use.
    r.scale = Param.lpView ? Param.lpView->nScale : 1000;
    SXF_write_next_feature("POINT_MARKER", &r);
}

// Also installed as a write procedure of its own, so it checks the figure and its data itself
// before reading the point.
void WriteSxfPoint(const TOutParamRec& Param, THeader* h) {
    if (!h || !h->lpData)
        return;
    const TPointX& p = *static_cast<const TPointX*>(h->lpData);
    WritePointAt(Param, h, p.dX, p.dY);
}

// Whether a line is long enough in plan to be written.
bool LongEnough(const TLine& ln) noexcept {
    // Z is left out on purpose of the plan view: a line that differs only in height has length 0
    // here and is skipped.
    return std::hypot(ln.dX2 - ln.dX1, ln.dY2 - ln.dY1) > 1e-8;
}

// The visible pieces of the line figure h.
void WriteSxfLinePieces(const TOutParamRec& Param, THeader* h, std::span<const TLine> pieces) {
    if (pieces.empty())
        return;
    // The figure h supplies only attributes, style and block; the geometry comes from the pieces,
    // which must be clipped already. Both WriteSxfLine and the run clipper in WriteSxfFigures end
    // here.
    TSxfAttr a;
    if (!GetSxfAttributes(Param.lpPlot, h, a, true))
        return;
    const TSetLine S = *LineOf(Param.lpPlot, LineNoOf(Param.lpPlot, h));
    const TDxfOutInfo* F = Param.FieldAlign;
    for (const TLine& p : pieces) {
        if ((S.LWMode & 0x200) != 0) {
            // A band: the outline of the line at its width.
            const double b = FieldLineWidth(F, h->lpParent, S);
            double dir = 0, len = 0;
            // The offset is half the width, turned square to the line's direction. For a line from
            // (0,0) to (10,0) and b = 2 the corners lie at y = 1 and y = -1.
            nubDirectiond(2, p.dX1, p.dY1, p.dX2, p.dY2, &dir, &len);
            double ox, oy;
            nubXY2Gbld(2, 0, 0, dir, 0, b / 2, &ox, &oy);
            // Five points: out along one side, back along the other, then the first corner again,
            // since the POLYLINE is closed only by that repeated point.
            const double xs[5] = {p.dX1 + ox, p.dX2 + ox, p.dX2 - ox, p.dX1 - ox, p.dX1 + ox};
            const double ys[5] = {p.dY1 + oy, p.dY2 + oy, p.dY2 - oy, p.dY1 - oy, p.dY1 + oy};
            TSxfPoints pts;
            for (int i = 0; i < 5; ++i) {
                double x, y;
                OutXY(F, xs[i], ys[i], x, y);
                pts.Add(x, y);
            }
            pts.Write(a);
            continue;
        }
        TLine_Struct r{};
        r.layer = a.layer;
        r.color = a.color;
        r.type = a.type;
        r.line_width = a.width;
        OutXY(F, p.dX1, p.dY1, r.start_x, r.start_y);
        OutXY(F, p.dX2, p.dY2, r.end_x, r.end_y);
        SXF_write_next_feature("LINE", &r);
    }
}

// Length is checked before clipping, so a degenerate line never reaches the clipper.
// WriteSxfFigures must make the same check for runs because those bypass this method.
void WriteSxfLine(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!Item(h, item) || !h->lpData)
        return;
    const TLine& ln = *static_cast<const TLine*>(h->lpData);
    if (!LongEnough(ln))
        return;
    std::vector<TLine> pieces;
    dclpLineClp(*item, ln, pieces);
    WriteSxfLinePieces(Param, h, pieces);
}

// The fill setting sits in the upper 16 bits of nMode: 0x10000 counts as filled, 0x0FFFF does not.
bool Filled(const TCircle& c) {
    return ((c.nMode >> 16) & 0xFFFF) != 0;
}

// An arc piece's output angles (degrees).
void ArcAngles(const TDxfOutInfo* F, double s, double t, double& a, double& b) {
    // The block's angle always counts, the field's own angle only when AngleFlg is set.
    const double add = F->AngleFlg != 0 ? F->dAngle + F->dBlkAngle : F->dBlkAngle;
    s = NormalizeRad(F->RevY != 0 ? s - add : s + add);
    t = NormalizeRad(F->RevY != 0 ? t - add : t + add);
    // Mirroring the y axis turns an angle v into 2 pi - v and reverses the sense of rotation, so
    // start and end must change places to keep the same arc. With no extra turn, 30 to 90 degrees
    // becomes 270 to 330.
    if (F->RevY != 0) {
        const double s2 = NormalizeRad(2 * kPi - t), t2 = NormalizeRad(2 * kPi - s);
        s = s2;
        t = t2;
    }
    if (F->bSurvey != 0) {
        // The survey conversion also hands t over as the start and s as the end. Change both lines
        // together, or the arc becomes its complement.
        a = Deg(nubChangeRadd(t));
        b = Deg(nubChangeRadd(s));
    } else {
        a = Deg(s);
        b = Deg(t);
    }
}

void WriteArcPiece(const TOutParamRec& Param, THeader* h, const TSxfAttr& a, const TCircle& c,
                   const TCircle& p) {
    // The centre is taken from the whole figure c; radius and angles come from the clipped piece
    // p. This way the pieces of one arc share exactly one centre.
    const TDxfOutInfo* F = Param.FieldAlign;
    TArc_Struct r{};
    r.layer = a.layer;
    r.color = a.color;
    r.type = a.type;
    r.line_width = a.width;
    OutXY(F, c.dX, c.dY, r.center_x, r.center_y);
    r.radius = OutLen(F, h->lpParent, p.dR);
    r.direction = 0;
    ArcAngles(F, p.dS1, p.dS2, r.start_angle, r.end_angle);
    SXF_write_next_feature("ARC", &r);
}

// Radii to draw for one circle or arc. An unfilled figure has just its own; a filled one is
// suggested by three concentric rings, so 9 gives 9, 6 and 3.
std::vector<double> Rings(const TCircle& c, double e) {
    if (Filled(c))
        return {e, e * 2 / 3, e / 3};
    return {e};
}

void WriteSxfCircle(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!Item(h, item) || !h->lpData)
        return;
    const TCircle& c = *static_cast<const TCircle*>(h->lpData);
    if (std::fabs(c.dR) < 1e-8)
        return;
    TSxfAttr a;
    if (!GetSxfAttributes(Param.lpPlot, h, a, true))
        return;
    const TDxfOutInfo* F = Param.FieldAlign;
    // The end is put a full turn past its normalized value. With both angles 0 this gives s = 0
    // and t = 2 pi, a whole circle for the clipper.
    const double s = NormalizeRad(c.dS1), t = NormalizeRad(c.dS2) + 2 * kPi;
    for (const double e : Rings(c, FieldCircleRadius(F, h->lpParent, c))) {
        TCircle k{c.dX, c.dY, c.dZ, e, s, t, c.nMode, {}};
        std::vector<TCircle> pieces;
        dclpArcClp(*item, k, pieces);
        // Exact comparison on purpose: only a single piece that still has the very ends passed in
        // is an uncut circle. Anything else was cut, and is written as ARC features.
        if (pieces.size() == 1 && pieces[0].dS1 == s && pieces[0].dS2 == t) {
            TCircle_Struct r{};
            r.layer = a.layer;
            r.color = a.color;
            r.type = a.type;
            r.line_width = a.width;
            OutXY(F, c.dX, c.dY, r.center_x, r.center_y);
            r.radius = OutLen(F, h->lpParent, pieces[0].dR);
            SXF_write_next_feature("CIRCLE", &r);
            continue;
        }
        for (const TCircle& p : pieces)
            WriteArcPiece(Param, h, a, c, p);
    }
}

// Handles arcs and circles, which share TCircle. No sweep writes nothing, and a full turn or more
// goes to WriteSxfCircle. From 0 to 2 pi the difference is 0, which passes the -1e-8 test; the
// tolerance also catches full turns lost to rounding.
void WriteSxfArc(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!Item(h, item) || !h->lpData)
        return;
    const TCircle& c = *static_cast<const TCircle*>(h->lpData);
    if (std::fabs(c.dS2 - c.dS1) < 1e-8)
        return;
    if (std::fabs(c.dS2 - c.dS1) - 2 * kPi >= -1e-8) {
        WriteSxfCircle(Param, h);
        return;
    }
    TSxfAttr a;
    if (!GetSxfAttributes(Param.lpPlot, h, a, true))
        return;
    for (const double e : Rings(c, FieldCircleRadius(Param.FieldAlign, h->lpParent, c))) {
        // The arc's own angles go to the clipper, not the normalized ones WriteSxfCircle uses;
        // ArcAngles normalizes them at the end.
        TCircle k{c.dX, c.dY, c.dZ, e, c.dS1, c.dS2, c.nMode, {}};
        std::vector<TCircle> pieces;
        dclpArcClp(*item, k, pieces);
        for (const TCircle& p : pieces)
            WriteArcPiece(Param, h, a, c, p);
    }
}

void WriteSxfPolyline(const TOutParamRec& Param, THeader* h) {
    if (h && h->lpData)
        WriteSxfPolyCore(Param, h, *static_cast<const TPolyLine*>(h->lpData), false);
}

// Makes a closed copy first and draws that; the copy is freed when the method ends, so the caller
// keeps ownership of P and may pass points on the stack.
void WriteSxfPolygonPoints(const TOutParamRec& Param, THeader* h, const TPolyLine& P) {
    TPolyLine closed{};
    ClosePolyline(closed, P);
    const TScopeRestore guard([&p = closed] { FreePolyLine(p); });
    WriteSxfPolyCore(Param, h, closed, true);
}

void WriteSxfPolygon(const TOutParamRec& Param, THeader* h) {
    if (h && h->lpData)
        WriteSxfPolygonPoints(Param, h, *static_cast<const TPolyLine*>(h->lpData));
}

// Searches lower-case copies but cuts from the original, so the rest of the text keeps its case.
// Lowering touches single ASCII letters only, so positions agree in both. "1:%%s" with "%%S" to
// "500" gives "1:500". The from text must not be empty: the search would never advance.
std::string ReplaceNoCase(const std::string& s, const std::string& from, const std::string& to) {
    auto lower = [](std::string t) {
        for (auto& c : t)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return t;
    };
    std::string r;
    const std::string ls = lower(s), lf = lower(from);
    size_t at = 0;
    for (size_t k; (k = ls.find(lf, at)) != std::string::npos; at = k + from.size())
        r += s.substr(at, k - at) + to;
    return r + s.substr(at);
}

// At most 256 bytes of a code-page text, never cutting a double-byte
// character.
std::string Fit256(const std::string& s) {
    if (s.size() <= 256)
        return s;
    size_t n = 0;
    // Walks from the start because a second byte cannot be told from a single character when seen
    // alone. The ranges are the Shift_JIS lead bytes.
    while (n < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[n]);
        const size_t w = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
        // If 255 bytes are taken and a double-byte character follows, 255 + 2 exceeds 256 and the
        // text ends at 255.
        if (n + w > 256)
            break;
        n += w;
    }
    SxfLog("256バイトを超える文字列を切り詰めました");
    return s.substr(0, n);
}

// Width and height of a text as it is written, in drawing units.
void TextMeasure(const TOutParamRec& Param, const THeader* h, int32_t mode, double height,
                 const std::string& s, double& W, double& H) {
    // Works in three steps: choose the height, measure the string at that height, then scale both
    // results from plotted size to drawing units. Callers need W and H before conversion by
    // OutLen, because they also build boxes in drawing coordinates from them.
    const TSetText* st = TextOf(Param.lpPlot, h->nAttr);
    H = height;
    // Height 0 means that the text follows the height of its text style.
    if (height == 0 && st && (st->fWidth == 0 || st->fHeight != 0))
        H = st->fHeight;
    // Must precede the measurement: the width is measured at the corrected height, so correcting
    // afterwards would leave W and H out of proportion.
    if (GetCapHeightModeFlag() && st)
        H *= GetAcadFontFact(std::string(st->szName, strnlen(st->szName, sizeof st->szName)), {});
    double w = 0, hh = 0;
    MeasureTextMm(s.c_str(), H, w, hh);
    W = w;
    const TBlock* B = h->lpParent;
    const TDxfOutInfo* F = Param.FieldAlign;
    const bool fontMode = GetMFontMode();
    // The first match wins: font mode with mode 1, the block's own scale, a reversed field, then
    // the view. At view scale 500 k is 0.5, so a text 3 high becomes 1.5 drawing units high.
    double k;
    if (fontMode && mode == 1)
        k = 1;
    else if (B && B->nSpMode != 0)
        k = B->SpInfo.SpScale / 1000.0 * (fontMode && mode == 2 ? 25.4 / 96.0 : 1.0);
    else if (F->RevY != 0)
        k = 1;
    else
        k = (Param.lpView ? Param.lpView->nScale : 1000) / 1000.0;
    W *= k;
    H *= k;
}

// Tests visibility with a box built from the measured size, then writes the text by its base
// point. The alignment shift goes only into the box, because the record states the alignment
// through b_pnt.
void WriteSxfText(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!Item(h, item) || !h->lpData)
        return;
    const TText& t = *static_cast<const TText*>(h->lpData);
    if (!t.lpStr)
        return;
    std::string str(t.lpStr);
    {
        // Only decides whether anything printable is there. The string itself is not trimmed, so
        // leading and trailing blanks still count in the width and in the record.
        size_t b = 0, e = str.size();
        while (b < e && static_cast<unsigned char>(str[b]) <= ' ')
            ++b;
        while (e > b && static_cast<unsigned char>(str[e - 1]) <= ' ')
            --e;
        if (b == e)
            return;
    }
    const TDxfOutInfo* F = Param.FieldAlign;
    const TSetViewAngle* V = Param.lpView;
    const TBlock* B = h->lpParent;
    // The scale is filled in before measuring, since it changes the string's length. Without a
    // view the placeholder becomes 0.
    str = ReplaceNoCase(str, "%%S", std::to_string(V ? V->nScale : 0));
    double W, H;
    TextMeasure(Param, h, t.StrHeightMode, t.dHeight, str, W, H);
    const int32_t flags = t.nLen[1];
    double a = t.dS;
    // Flag 1 keeps the text at a fixed angle on the sheet. The rotations subtracted here are added
    // back below: with dS = 0, a field turn of 30 degrees that is in force and no mirroring, a is
    // 330 and g returns to 0.
    if (flags & 1)
        a = NormalizeRad(t.dS - F->dAngle - F->dBlkAngle);
    else if (F->RevY != 0)
        a = 2 * kPi - t.dS;
    const double turn = F->AngleFlg != 0 ? F->dAngle : 0.0;
    // Here g is the angle that gets written, and f the one that decides whether the text reads
    // upside down. They differ in that g includes the field's angle only under AngleFlg, while f
    // always does.
    double g = F->RevY != 0 ? 2 * kPi - a + turn : a + turn + F->dBlkAngle;
    double f = F->RevY != 0 ? a + F->dAngle : a + F->dAngle + F->dBlkAngle;
    g = NormalizeRad(g);
    f = NormalizeRad(f);
    if (std::fabs(f) < 1e-8)
        f = 0;
    // Flag 2 turns texts lying beyond half a turn, flag 4 those up to and including it; flag 1
    // rules out both. With flag 2, f = 200 degrees is turned and 90 is not.
    const bool turned = !(flags & 1) && (((flags & 2) && f > kPi) || ((flags & 4) && f <= kPi));
    int32_t base = t.nBase;
    // Where the box starts relative to the insertion point, in the text's own directions. For base
    // 22, W = 40 and H = 5 it starts at -20 along and -5 across.
    double along = 0, across = 0;
    if (base >= 20 && base <= 22)
        along = -W / 2;
    else if (base >= 30 && base <= 32)
        along = -W;
    if (base == 11 || base == 21 || base == 31)
        across = -H / 2;
    else if (base == 12 || base == 22 || base == 32)
        across = -H;
    double v;
    // Brings the stored shift dMvX, dMvY to drawing units by the same order of choices as in
    // TextMeasure, but without font mode. Keep the two in step, or text and shift scale
    // differently.
    if (B && B->nSpMode != 0)
        v = B->SpInfo.SpScale / 1000.0;
    else if (F->RevY != 0)
        v = 1;
    else
        v = (V ? V->nScale : 1000) / 1000.0;
    const double mx = t.dMvX * v, my = t.dMvY * v;
    along += mx;
    across += my;
    // In a block with its own scale and nPlotMode 1, the across direction is reversed. The sign is
    // applied to the box and to the insertion point alike, so the test fits what is written.
    const double sign = (B && B->nSpMode != 0 && B->nPlotMode == 1) ? -1.0 : 1.0;
    const double aw = std::fabs(W), ah = std::fabs(H);
    const double us[4] = {along, along + aw, along + aw, along};
    const double vs[4] = {across, across, across + ah, across + ah};
    TPointX box[4];
    for (int i = 0; i < 4; ++i) {
        nubXY2Gbld(0, t.dX, t.dY, a, us[i], vs[i] * sign, &box[i].dX, &box[i].dY);
        box[i].dZ = 0;
    }
    // A text is written whole or not at all; it is never cut at the clip edge.
    if (!dclpRectVisible(*item, box))
        return;
    TSxfAttr at;
    if (!GetSxfAttributes(Param.lpPlot, h, at, false))
        return;
    double bx, by;
    // Uses the shift alone, without the alignment offsets. Adding those as well would move the
    // text twice, as b_pnt already tells a reader where the point sits.
    nubXY2Gbld(0, t.dX, t.dY, a, mx, my * sign, &bx, &by);
    TText_Struct r{};
    r.layer = at.layer;
    r.color = at.color;
    r.font = at.font;
    SetSxfText(r.str, Fit256(str));
    OutXY(F, bx, by, r.text_x, r.text_y);
    r.height = OutLen(F, B, H);
    r.width = OutLen(F, B, W);
    r.spc = 0;
    // Turning by half a turn about the base point would throw the text to the other side, so the
    // base point is reversed as well and the text stays over the same place.
    if (turned) {
        g = NormalizeRad(g + kPi);
        base = ReverseTextOrigin(base);
    }
    r.angle = F->bSurvey != 0 ? Deg(nubChangeRadd(g)) : Deg(g);
    r.slant = 0;
    r.b_pnt = SxfBasePoint(base);
    r.direct = 1;
    // Fonts whose name starts with @ are the vertical-writing variants on Windows. The conversion
    // takes the record itself, so it runs after the fields are filled.
    if (const TSetText* st = TextOf(Param.lpPlot, h->nAttr); st && st->szName[0] == '@')
        ConvVirtical(r);
    SXF_write_next_feature("TEXT", &r);
}

// Writes a text that the drawing already holds as an SXF record. The box test uses the stored
// record, and only codes, position, sizes and, for survey coordinates, the angle are replaced.
void WriteKeptSxfText(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!Item(h, item) || !h->lpData)
        return;
    const TText_Struct& t = *static_cast<const TText_Struct*>(h->lpData);
    TPointX box[4];
    if (!GetSxfTextBox(box, t) || !dclpRectVisible(*item, box))
        return;
    TSxfAttr a;
    if (!GetSxfAttributes(Param.lpPlot, h, a, false))
        return;
    // Work on a copy: the original belongs to the drawing and must keep its own numbers.
    TText_Struct r = t;
    ZeroStringTail(r.str);
    r.layer = a.layer;
    r.color = a.color;
    r.font = a.font;
    OutXY(Param.FieldAlign, t.text_x, t.text_y, r.text_x, r.text_y);
    // Plain unit conversion. Unlike the position, these sizes do not go through the field's length
    // scaling.
    r.height = t.height * 1000;
    r.width = t.width * 1000;
    r.spc = t.spc * 1000;
    if (Param.FieldAlign->bSurvey != 0)
        r.angle = NormDeg(90 - t.angle);
    SXF_write_next_feature("TEXT", &r);
}

// A linear dimension as lines, arrow heads and texts.
void WriteLineDimDecomposed(const TOutParamRec& Param, THeader* h) {
    TPlotCtl* P = Param.lpPlot;
    TBlock* B = h->lpParent;
    const TDxfOutInfo* F = Param.FieldAlign;
    TBrelLineDim& dim = *static_cast<TBrelLineDim*>(h->lpData);
    const TSetDStyle* ds =
        dim.nDimStyle >= 0 && dim.nDimStyle < kStyleCount ? P->lpDStyle[dim.nDimStyle] : nullptr;
    if (!ds)
        return;
    // Arrow lookup with the same rule as LayerOf: null for a bad number or an empty slot.
    auto arrowOf = [&](int32_t n) -> const TSetArrow* {
        return n >= 0 && n < kStyleCount ? P->lpArrow[n] : nullptr;
    };
    const TSetArrow* a1 = arrowOf(ds->nArrowNo1);
    const TSetArrow* a2 = arrowOf(ds->nArrowNo2);
    const TBrelArrowState none{};
    int32_t scale;
    double angle;
    // Same order of choice as for texts: the block's own scale and angle, then the fixed 1000 and
    // 0 of a reversed field, then the view.
    if (B && B->nSpMode != 0) {
        scale = B->SpInfo.SpScale;
        angle = B->SpInfo.dSpAngle;
    } else if (F->RevY != 0) {
        scale = 1000;
        angle = 0;
    } else {
        scale = Param.lpView ? Param.lpView->nScale : 1000;
        angle = Param.lpView ? Param.lpView->dAngle : 0;
    }
    const TSetText* st = TextOf(P, ds->nTextNo);
    const std::u16string font =
        st ? Utf8ToUtf16(FromAnsi(std::string_view(st->szName, strnlen(st->szName, sizeof st->szName))))
           : std::u16string();
    TBrelPtrList lines{}, texts{};
    // Declared right after the lists so that the shapes are released on every way out, including
    // the return below. Pointers taken from the lists are good only inside this method.
    TShapeListsGuard guard{lines, texts};
    // Copies are passed because the call takes changeable pointers; the arrow styles of the
    // drawing stay as they are. A missing style is replaced by an empty arrow state.
    TBrelArrowState s1 = a1 ? a1->Arrow : none, s2 = a2 ? a2->Arrow : none;
    if (!brelGetShape_LineDimension(scale, angle, B, ds, &s1, &s2, &dim, font.c_str(), &lines, &texts))
        return;
    if (brelHeaderVisible(P, h)) {
        // The generated parts are sent through the ordinary writers as temporary figures, so
        // clipping and table codes work as for drawn ones.
        for (int32_t i = 0; i < texts.Count; ++i) {
            const auto& item = *static_cast<const TPolyline2_Text*>(texts.Items[i]);
            TText t{};
            THeader th = TextItemHeader(*h, item, ds->nTextNo, t);
            // The text takes the dimension's colour, whatever colour the header builder chose.
            th.nColor = h->nColor;
            WriteSxfText(Param, &th);
        }
        for (int32_t i = 0; i < lines.Count; ++i) {
            const auto& l = *static_cast<const TPolyline2_Line*>(lines.Items[i]);
            TLine ln{l.StX, l.StY, 0, l.EdX, l.EdY, 0};
            // The header copy keeps block, layer, colour and style. Its data points to a local
            // line, so it must not be kept after the call.
            THeader lh = *h;
            lh.nType = BREL_LINE;
            lh.lpData = &ln;
            WriteSxfLine(Param, &lh);
            // A negative number means no arrow at that end. The start arrow gets the line's
            // direction less pi, so that both arrows point outwards from the line.
            if (l.stArrowNo >= 0)
                if (const TSetArrow* s = arrowOf(l.stArrowNo))
                    WriteArrowHead(Param, B, h->nLayer, h->nAttr, h->nColor, l.StX, l.StY, l.dS - kPi, 0, 0,
                                   false, s);
            if (l.edArrowNo >= 0)
                if (const TSetArrow* s = arrowOf(l.edArrowNo))
                    WriteArrowHead(Param, B, h->nLayer, h->nAttr, h->nColor, l.EdX, l.EdY, l.dS, 0, 1, false,
                                   s);
        }
    }
}

void WriteLineDimFeature(const TOutParamRec& Param, THeader* h) {
    TPlotCtl* P = Param.lpPlot;
    const TBlock* B = h->lpParent;
    const TDxfOutInfo* F = Param.FieldAlign;
    const TBrelLineDim& dim = *static_cast<const TBrelLineDim*>(h->lpData);
    // Geometry is worked out in drawing coordinates by MakeLineDimParam; this method only converts
    // it and fills one LINEAR_DIMENSION record. Nothing is clipped here, as WriteLineDim has
    // already decided that the dimension is shown.
    TLineDimParam D;
    if (!MakeLineDimParam(P, F, h, D))
        return;
    TSxfAttr a;
    if (!GetSxfAttributes(P, h, a, true))
        return;
    const TSetDStyle* ds = P->lpDStyle[dim.nDimStyle];
    TLinearDim_Struct r{};
    r.layer = a.layer;
    r.color = a.color;
    r.type = a.type;
    r.line_width = a.width;
    OutXY(F, D.ax3, D.ay3, r.sun_x1, r.sun_y1);
    OutXY(F, D.bx3, D.by3, r.sun_x2, r.sun_y2);
    // Fills one extension line from three points. The flag is set only if the line is not
    // suppressed and at least one of its two stretches is 1e-6 or longer; the coordinates are
    // filled either way.
    auto proj = [&](TSxfProjLine& p, bool suppressed, double x1, double y1, double x2, double y2, double x4,
                    double y4) {
        p.flg = !suppressed && (std::hypot(x2 - x1, y2 - y1) >= 1e-6 || std::hypot(x4 - x2, y4 - y2) >= 1e-6);
        OutXY(F, x1, y1, p.x0, p.y0);
        OutXY(F, x2, y2, p.x1, p.y1);
        OutXY(F, x4, y4, p.x2, p.y2);
    };
    // In nStyle, bits 1 and 2 suppress the first and second extension line, and bits 4 and 8 the
    // first and second arrow.
    proj(r.ho1, dim.nStyle & 1, D.ax1, D.ay1, D.ax2, D.ay2, D.ax4, D.ay4);
    proj(r.ho2, dim.nStyle & 2, D.bx1, D.by1, D.bx2, D.by2, D.bx4, D.by4);
    auto arrow = [&](TSxfArrow& ar, int32_t no, int32_t suppressBit, double x, double y) {
        const TSetArrow* s = no >= 0 && no < kStyleCount ? P->lpArrow[no] : nullptr;
        const uint8_t ptn = s ? s->Arrow.nPtn : 0, wing = s ? s->Arrow.lFlg : 0;
        const double w = s ? s->Arrow.FdWidth : 0;
        ar.code1 = ptn == kApClose ? 11 : 9;
        // An arrow with wings, not suppressed and wider than 0, gets its size as width / 7.5, so 3
        // gives 0.4. Otherwise code2 is 0 and the size 1; code1 and the position are set in both
        // cases.
        if (wing != kAwNone && !(dim.nStyle & suppressBit) && w > 0) {
            ar.code2 = 1;
            ar.r = w / 7.5;
        } else {
            ar.code2 = 0;
            ar.r = 1;
        }
        OutXY(F, x, y, ar.x, ar.y);
    };
    arrow(r.arr1, ds->nArrowNo1, 4, D.ax3, D.ay3);
    arrow(r.arr2, ds->nArrowNo2, 8, D.bx3, D.by3);
    const std::string text = dim.lpStr ? std::string(dim.lpStr) : std::string();
    // Without text, flg4 and the text part stay zero from the record's initialization.
    if (!text.empty()) {
        r.flg4 = 1;
        const TSetText* st = TextOf(P, ds->nTextNo);
        r.font = st ? SxfState().Tables.SearchFontTbl(
                          std::string(st->szName, strnlen(st->szName, sizeof st->szName)))
                    : 1;
        SetSxfText(r.str, Fit256(text));
        const int32_t kind = LineDimTextPosKind(dim);
        const TTextPos& tp = kind == 0 ? D.TxtPos1 : kind == 1 ? D.TxtPos2 : D.TxtPosC;
        // Built in the same tens and units scheme SxfBasePoint reads: 10, 20, 30 or 12, 22, 32 by
        // the text's place and vFlg.
        int32_t align = D.vFlg ? (kind == 0   ? 10
                                  : kind == 1 ? 30
                                              : 20)
                               : (kind == 0   ? 12
                                  : kind == 1 ? 32
                                              : 22);
        double m = D.DimS;
        double px = tp.lx, py = tp.ly;
        // A reversed text turns by half a turn, so left and right swap while the units digit
        // stays: 12 becomes 30 + 2 = 32, and its SXF code changes from 7 to 9. The anchor must
        // move to the other point, rx and ry, at the same time.
        if (D.TxtRev) {
            m -= kPi;
            align = (align / 10 == 1 ? 30 : align / 10 == 3 ? 10 : 20) + align % 10;
            px = tp.rx;
            py = tp.ry;
        }
        double g = F->RevY != 0 ? 2 * kPi - m + (F->AngleFlg != 0 ? F->dAngle : 0.0)
                                : m + (F->AngleFlg != 0 ? F->dAngle : 0.0) + F->dBlkAngle;
        r.text.angle = F->bSurvey != 0 ? Deg(nubChangeRadd(g)) : Deg(g);
        OutXY(F, px, py, r.text.text_x, r.text.text_y);
        double W, H;
        TextMeasure(Param, h, 0, dim.dHeight, text, W, H);
        r.text.width = OutLen(F, B, W);
        r.text.height = OutLen(F, B, H);
        r.text.spc = 0;
        r.text.slant = 0;
        r.text.b_pnt = SxfBasePoint(align);
        r.text.direct = 1;
    }
    SXF_write_next_feature("LINEAR_DIMENSION", &r);
}

// Chooses between one dimension feature and separate lines, arrows and texts. The clipped
// dimension line serves only as a visibility test: if any of it shows, the dimension goes on to be
// written.
void WriteLineDim(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!Item(h, item) || !h->lpData)
        return;
    const TBrelLineDim& dim = *static_cast<const TBrelLineDim*>(h->lpData);
    TLine flat = dim.Line;
    // Heights are dropped in a copy, so the clip test works in plan and the figure is untouched.
    flat.dZ1 = flat.dZ2 = 0;
    std::vector<TLine> pieces;
    dclpLineClp(*item, flat, pieces);
    if (pieces.empty())
        return;
    const std::string text = dim.lpStr ? std::string(dim.lpStr) : std::string();
    const int32_t place = LineDimTextPlacement(dim);
    // Cases kept out of the single feature: both arrows suppressed, placements 3 and 4, and text
    // with \\X or \\P codes. One suppressed arrow is no reason: 4 & 12 is 4, not 12.
    const bool decompose = ((dim.nStyle & 12) == 12) || place == 3 || place == 4 ||
                           text.find("\\X") != std::string::npos || text.find("\\P") != std::string::npos;
    if (GetDimAsFeature() && !decompose)
        WriteLineDimFeature(Param, h);
    else
        WriteLineDimDecomposed(Param, h);
}

// Places the sub-figure of a raster. An empty name means the tables know none for this figure, and
// nothing is written.
void WriteRasterPlacement(const TOutParamRec& Param, THeader* h) {
    const std::string name = SxfState().Tables.GetDibSFigName(h);
    if (name.empty())
        return;
    TSxfAttr a;
    if (!GetSxfAttributes(Param.lpPlot, h, a, false))
        return;
    TSfigloc_Struct r{};
    r.layer = a.layer;
    SetSxfText(r.name, name);
    // Position and angle stay 0 and the ratio is 1, because WriteSxfRaster writes the outline in
    // output coordinates already.
    r.ratio_x = r.ratio_y = 1.0;
    SXF_write_next_feature("SFIG_LOCATE", &r);
}

} // namespace

namespace {

void WriteSxfPointCloud(const TOutParamRec& Param, THeader* h) {
    // Points are tested one by one, so a cloud crossing the clip edge keeps its visible points.
    if (const TBrelPointCloud* pc = h->PointCloud())
        for (int32_t i = 0; i < pc->nN; ++i)
            WritePointAt(Param, h, pc->lpPoint[i].Pnt.dX, pc->lpPoint[i].Pnt.dY);
}

// A construction line as the lines its field's clip leaves of it.
void WriteSxfConstructionLine(const TOutParamRec& Param, THeader* h) {
    if (!h->lpData)
        return;
    TBlockFieldItem* item;
    if (!Item(h, item))
        return;
    const TBrelLine2& l = *static_cast<const TBrelLine2*>(h->lpData);
    std::vector<TLine> pieces;
    // An endless line must be cut before it can be a LINE record. The pieces then pass through
    // WriteSxfLine like drawn lines, with its length check and clip.
    dclpXLineClp(*item, TXLine{l.dX, l.dY, l.dZ, l.dS}, pieces);
    for (TLine& p : pieces) {
        THeader c = *h;
        c.nType = BREL_LINE;
        c.lpData = &p;
        WriteSxfLine(Param, &c);
    }
}

// An ellipse as its plotted polyline, made first where it has none.
void WriteSxfEllipse(const TOutParamRec& Param, THeader* h) {
    if (!h->lpData)
        return;
    // The figure is not const here: a polyline made now stays in the ellipse and is reused by
    // later calls.
    TEllipse& e = *static_cast<TEllipse*>(h->lpData);
    if (e.PlotPoly.nN <= 0)
        dovEllipseToPolyLine(&e);
    WriteSxfPolyCore(Param, h, e.PlotPoly, false);
}

void WriteSxfRect(const TOutParamRec& Param, THeader* h) {
    if (!h->lpData)
        return;
    // Corners go round in order, not row by row, or the outline would cross itself. The array
    // lives on the stack, which is fine since WriteSxfPolygonPoints makes its own closed copy.
    const TRectX& r = *static_cast<const TRectX*>(h->lpData);
    TPointX pts[4] = {{r.dX1, r.dY1, r.dZ}, {r.dX2, r.dY1, r.dZ}, {r.dX2, r.dY2, r.dZ}, {r.dX1, r.dY2, r.dZ}};
    WriteSxfPolygonPoints(Param, h, TPolyLine{4, pts});
}

// A curve as the polyline of its points.
void WriteSxfNurbs(const TOutParamRec& Param, THeader* h) {
    if (!h->lpData)
        return;
    const TBrelNurbs& n = *static_cast<const TBrelNurbs*>(h->lpData);
    // The temporary polyline shares the curve's points and does not own them, so it must not be
    // freed.
    WriteSxfPolyCore(Param, h, TPolyLine{n.nPoint, n.lpPoint}, false);
}

} // namespace

// Entry for a single figure. A null figure is ignored, a missing layer is logged, and the output
// switches are asked before any writer is chosen. The writers reached from the switch rely on the
// data behind lpData matching nType.
void WriteSxfFigure(const TOutParamRec& Param, THeader* h) {
    if (!h)
        return;
    // The layer filters below would drop such a figure silently.
    if (!LayerOf(Param.lpPlot, h->nLayer)) {
        SxfLog("レイヤ(" + std::to_string(h->nLayer) + ")の定義がない図形を出力しません");
        return;
    }
    if (!IsOutputFigure(Param.lpPlot, h, Param.FieldAlign))
        return;
    switch (h->nType) {
    case BREL_POINT:
    case BREL_POINTZ:
        WriteSxfPoint(Param, h);
        break;
    case BREL_POINTCLOUD:
        WriteSxfPointCloud(Param, h);
        break;
    case BREL_LINE:
        WriteSxfLine(Param, h);
        break;
    case BREL_LINE2:
        WriteSxfConstructionLine(Param, h);
        break;
    // The offset line is computed elsewhere and comes back through WriteSxfLine, which is passed
    // along as the writer.
    case BREL_LINEOFFSET:
        WriteOffsetLine(Param, h, WriteSxfLine);
        break;
    case BREL_LINEDIM:
        WriteLineDim(Param, h);
        break;
    // Circles and arcs share this type, so WriteSxfArc is the entry; it passes full turns on to
    // WriteSxfCircle.
    case BREL_CIRCLE:
        WriteSxfArc(Param, h);
        break;
    case BREL_ELLIPSE:
        WriteSxfEllipse(Param, h);
        break;
    case BREL_RECT:
        WriteSxfRect(Param, h);
        break;
    case BREL_TEXT:
        WriteSxfText(Param, h);
        break;
    case BREL_SXFTEXT:
        WriteKeptSxfText(Param, h);
        break;
    case BREL_POLYLINE:
        WriteSxfPolyline(Param, h);
        break;
    case BREL_NURBS:
        WriteSxfNurbs(Param, h);
        break;
    case BREL_POLYGON:
        WriteSxfPolygon(Param, h);
        break;
    case BREL_DIBDATA:
        WriteRasterPlacement(Param, h);
        break;
    default:
        // The figures every writer decomposes alike.
        WriteComposedFigure(Param, h);
        break;
    }
}

// Lets the run clipper handle neighbouring lines together and supplies it with four callbacks: the
// clip item, the test for a usable line, the writer for a single figure and the writer for
// finished pieces. The returned figure comes straight from the run clipper; for a null figure it
// is null.
THeader* WriteSxfFigures(const TOutParamRec& Param, THeader* h, TLineRunClip& run) {
    if (!h) {
        WriteSxfFigure(Param, h);
        return nullptr;
    }
    return run.Write(
        h,
        [&](THeader* x) {
            // Starts as null because Item may return false without touching it.
            TBlockFieldItem* item = nullptr;
            return Item(x, item) ? item : nullptr;
        },
        [&](THeader* x) {
            // Repeats the checks of WriteSxfFigure and WriteSxfLine, since pieces of a run go
            // directly to WriteSxfLinePieces, which makes none of them. The figure must be a line
            // with its data set.
            return LayerOf(Param.lpPlot, x->nLayer) && IsOutputFigure(Param.lpPlot, x, Param.FieldAlign) &&
                   LongEnough(*static_cast<const TLine*>(x->lpData));
        },
        [&](THeader* x) { WriteSxfFigure(Param, x); },
        [&](THeader* x, std::span<const TLine> pieces) { WriteSxfLinePieces(Param, x, pieces); });
}

// Installs this set of writers as the current write procedures. Slots not assigned here keep
// whatever TWriteProcs starts with.
void SetWriteProcs_SXF() {
    TWriteProcs p;
    p.WriteHeaderProc = WriteSxfFigure;
    p.WritePointProc = WriteSxfPoint;
    p.WriteLineProc = WriteSxfLine;
    p.WriteCircleProc = WriteSxfCircle;
    p.WriteArcProc = WriteSxfArc;
    p.WritePolylineProc = WriteSxfPolyline;
    p.WritePolygonProc = WriteSxfPolygon;
    p.WriteTextProc = WriteSxfText;
    SetWriteProcs(std::move(p));
}

// Writes the raster into the work folder and returns the bare file name. The name is the target's
// stem with .tif, so a target plan.sfc gives plan.tif.
std::string SaveRasterSideFile(TKelDibz& z) {
    TSxfExportState& st = SxfState();
    namespace fs = std::filesystem;
    const std::string tif = fs::path(st.TargetFile).stem().string() + ".tif";
    const fs::path path = fs::path(st.WorkFolder) / tif;
    auto writer = MakeImageWriter(EImageFormat::Tiff);
    // Values of TIFF's compression tag: 4 is CCITT Group 4, which handles one-bit images only, and
    // 32946 is Deflate for the rest.
    writer->FCompression = z.OrgBitCount() == 1 ? 4 : 32946;
    // The steps run in this order and stop at the first failure, which is thrown. The list of side
    // files below therefore names only files that were completed.
    if (!writer->BeginWriter(Utf8ToUtf16(path.string())) || !writer->Encode(z.OrgDib()) ||
        !writer->EndWriter())
        throw EInOutError("ラスタファイルを書き込めません: " + path.string(), 5);
    // Saving the same name again does not list it twice.
    if (std::find(st.SideFiles.begin(), st.SideFiles.end(), tif) == st.SideFiles.end())
        st.SideFiles.push_back(tif);
    return tif;
}

// Defines a raster as a sub-figure: the image goes to a side file, and the sub-figure, named after
// that file, holds its outline. An empty result means that no sub-figure was written.
std::string WriteSxfRaster(const TOutParamRec& Param, THeader* h) {
    if (!h || !h->lpData)
        return {};
    // The figure holds the raster's stored bytes; decoded as the renderer does.
    const std::unique_ptr<TKelDibz> z = FigureDibz(h);
    if (!z || z->OrgWidth() <= 0 || z->OrgHeight() <= 0)
        return {};
    TSxfAttr a;
    if (!GetSxfAttributes(Param.lpPlot, h, a, false))
        return {};
    z->ChangeParam(1, Param.lpView ? Param.lpView->dAngle : 0, 1.0, 1, 96);
    const std::string tif = SaveRasterSideFile(*z);
    const std::string name = "$$RASTER$$" + ToAnsi(tif).bytes();
    TSfigorg_Struct r{};
    SetSxfText(r.name, name);
    r.flag = 3;
    // The name goes out first, as the outline polyline written below is the sub-figure's content.
    SXF_write_assembly_name(sxfAsmSfig, &r);
    const int32_t w = z->OrgWidth(), hh = z->OrgHeight();
    // Corner pixels run from 0 to size - 1, and the first is repeated to close the outline. A 100
    // x 50 image gives (0,49), (0,0), (99,0), (99,49), (0,49).
    const int32_t px[5] = {0, 0, w - 1, w - 1, 0}, py[5] = {hh - 1, 0, 0, hh - 1, hh - 1};
    TSxfPoints pts;
    for (int i = 0; i < 5; ++i) {
        double x, y, ox, oy;
        z->OrgPixToXy(px[i], py[i], x, y);
        OutXY(Param.FieldAlign, x, y, ox, oy);
        pts.Add(ox, oy);
    }
    // The outline's codes as they stand (the tables hold colour 5,
    // continuous and 0.13 mm for rasters).
    TSxfAttr outline = a;
    outline.color = 4;
    outline.type = 1;
    outline.width = 1;
    pts.Write(outline);
    return name;
}

// ---- filled hatches

namespace {

// Runs f with an unclipped item standing in for the block's own.
template <class Fn> void Unclipped(const TOutParamRec& Param, THeader* h, Fn&& f) {
    // Hatch loops are clipped already when they arrive here. A second clip could break a closed
    // boundary into open pieces, so clipping is switched off in a copy of the field.
    TSxfExportState& s = SxfState();
    TDxfOutInfo field = *Param.FieldAlign;
    field.ClipFlg = 0;
    TBlockFieldItem whole;
    whole.Assign(h->lpParent, field);
    // The setters restore the old values when the method ends, also by an exception. The item is
    // declared before them, so the shared pointer never outlives it.
    const TScopedSetter keepBlock(s.OverrideBlock, h->lpParent);
    const TScopedSetter keepItem(s.OverrideItem, &whole);
    TOutParamRec p = Param;
    // Points to the item's own field, so that coordinate conversion and clip lookup use the same
    // settings during f.
    p.FieldAlign = whole.Field();
    f(p);
}

// Splits a hatch into outer loops and holes, clipped to the block's region. Both lists stay empty
// when the block has no item or the figure no data. The caller frees the loops, which TLoops does.
void HatchLoops(THeader* h, std::vector<TPolyLine>& outer, std::vector<TPolyLine>& holes) {
    TBlockFieldItem* item;
    if (!Item(h, item) || !h->lpData)
        return;
    GetHatchAreas(
        outer, holes,
        [&](const TPolyLine& area, std::vector<TPolyLine>& pieces) { dclpAreaClp(*item, area, pieces); },
        *static_cast<const THatchSolid*>(h->lpData));
}

// Owns the clipped loops and frees their points at the end of the scope. Do not copy it: two
// copies would free the same points.
struct TLoops {
    std::vector<TPolyLine> outer, holes;
    ~TLoops() {
        dclpFreePolyLines(outer);
        dclpFreePolyLines(holes);
    }
};

} // namespace

// First step of a filled hatch: writes the boundaries as composite curves and notes their ids in
// Solids. A line style is demanded because the curve records carry type and width.
void CollectSxfSolids(const TOutParamRec& Param, THeader* h, std::vector<TTempSolidInfo>& Solids) {
    TLoops L;
    HatchLoops(h, L.outer, L.holes);
    TSxfAttr a;
    if ((L.outer.empty() && L.holes.empty()) || !GetSxfAttributes(Param.lpPlot, h, a, true))
        return;
    // These point into L, so its lists must not change until the writing is done.
    std::vector<const TPolyLine*> outs, ins;
    if (!L.outer.empty()) {
        // Loops of fewer than three points enclose no area and are left out.
        for (const TPolyLine& p : L.outer)
            if (p.nN > 2)
                outs.push_back(&p);
        for (const TPolyLine& p : L.holes)
            if (p.nN > 2)
                ins.push_back(&p);
    } else {
        // With no outer loop at all, the holes themselves become the areas to fill.
        for (const TPolyLine& p : L.holes)
            if (p.nN > 2)
                outs.push_back(&p);
    }
    Unclipped(Param, h, [&](const TOutParamRec& P) {
        // Each outer loop becomes a fill of its own and gets a fresh set of hole curves, whether
        // or not a hole lies within it. Two outer loops and three holes write 2 x (1 + 3) = 8
        // curves.
        for (const TPolyLine* o : outs) {
            TTempSolidInfo info;
            info.PH = h;
            TCcurve_Org_Struct c{a.color, a.type, a.width, 0};
            // The curve's header must come directly before its polygon: the id it returns stands
            // for the outline written next.
            info.OutCvId = SXF_write_assembly_name(sxfAsmCurve, &c);
            WriteSxfPolygonPoints(P, h, *o);
            for (const TPolyLine* i : ins) {
                info.InCvId.push_back(SXF_write_assembly_name(sxfAsmCurve, &c));
                WriteSxfPolygonPoints(P, h, *i);
            }
            Solids.push_back(std::move(info));
        }
    });
}

// Second step: writes the fill that refers to curves made by CollectSxfSolids. An id of 0 or less
// means there is no outer curve, so there is nothing to fill.
void WriteSxfFillArea(const TOutParamRec& Param, const TTempSolidInfo& S) {
    if (S.OutCvId <= 0 || !S.PH)
        return;
    TSxfAttr a;
    if (!GetSxfAttributes(Param.lpPlot, S.PH, a, false))
        return;
    TFillArea_Style_Colour_Struct r{};
    r.layer = a.layer;
    r.color = a.color;
    r.out_id = S.OutCvId;
    // A copy, because the record takes a changeable pointer while S is const. It lives until the
    // feature is written.
    std::vector<int32_t> in = S.InCvId;
    r.number = int32_t(in.size());
    r.in_id = in.empty() ? nullptr : in.data();
    SXF_write_next_feature("FILL_AREA_STYLE_COLOUR", &r);
}

// Draws the loops as plain polygons, without composite curves or a fill. If HatchLoops finds
// nothing, nothing is written.
void WriteSxfSolidOutlines(const TOutParamRec& Param, THeader* h) {
    TLoops L;
    HatchLoops(h, L.outer, L.holes);
    Unclipped(Param, h, [&](const TOutParamRec& P) {
        for (auto* v : {&L.outer, &L.holes})
            for (const TPolyLine& p : *v)
                if (p.nN > 2)
                    WriteSxfPolygonPoints(P, h, p);
    });
}

// ---- composite-figure shapes

namespace {

// A shape's numbers in the drawing's tables renumbered as the file's:
// layer, colour, line type and width, font and composite curve.
struct TShapeRenumber {
    // The drawing that the shape's present numbers refer to. Curves translates curve ids, and T
    // holds the file's tables.
    const TPlotCtl* D;
    const TSXFCurveIDTable& Curves;
    TTablesRec& T;

    // Replaces the number in place, so call it after Colour and Line: both need the drawing's
    // layer number to resolve 256.
    void Layer(int32_t& n) const {
        const TSetLayer* l = LayerOf(D, n);
        // Without a record the first layer: code 0 does not exist.
        n = l ? T.SearchLayerTbl(Trimmed(l->szName, sizeof l->szName)) : 1;
    }
    void Colour(int32_t& c, int32_t layerNo) const { c = ColorNo(D, c, layerNo); }
    void Line(int32_t& type, int32_t& width, int32_t layerNo) const {
        // Taken out first, because type is both the style number going in and the line type code
        // coming out.
        int32_t n = type;
        if (n == 256) {
            const TSetLayer* l = LayerOf(D, layerNo);
            n = l ? l->nLineNo : -1;
        }
        LineNumbers(D, n, type, width);
        (void)width;
    }
    void Font(int32_t& f) const {
        const TSetText* t = TextOf(D, f);
        f = T.SearchFontTbl(t ? std::string(t->szName, strnlen(t->szName, sizeof t->szName)) : std::string());
    }
    void Curve(int32_t& id) const { id = Curves.GetNewID(id); }
    // Curve kinds share their first four fields.
    void Common4(int32_t* f) const {
        // Expects layer, colour, type and width as four int32 fields in a row. The layer number is
        // saved and the layer itself renumbered last, so that colour and line are still resolved
        // by the drawing's layer.
        const int32_t layerNo = f[0];
        Colour(f[1], layerNo);
        Line(f[2], f[3], layerNo);
        Layer(f[0]);
    }
    // A fill's outer and inner boundaries.
    template <class TFill> void Boundaries(TFill& f) const {
        // Changes the id array in place, so the record must be a copy whose array is its own.
        Curve(f.out_id);
        for (int32_t i = 0; i < f.number; ++i)
            Curve(f.in_id[i]);
    }
};

// A dimension of two arrows: its curve fields, its font and its arrows' size.
template <class TDim> void RenumberTwoArrowDimension(const TShapeRenumber& n, TDim& d, double q) {
    n.Common4(&d.layer);
    n.Font(d.font);
    d.arr1.r *= q;
    d.arr2.r *= q;
}

// A label or a balloon: its curve fields, its font and its leader's end.
template <class TLeader> void RenumberLeader(const TShapeRenumber& n, TLeader& d, double q) {
    n.Common4(&d.layer);
    n.Font(d.font);
    d.ter_size *= q;
}

void RenumberHatching(const TShapeRenumber& n, TFillArea_Style_Hatching_Struct& f) {
    const int32_t layerNo = f.layer;
    n.Curve(f.out_id);
    // At most four hatch lines are handled, however large the stored count: 6 is treated as 4.
    // MoveHatching uses the same bound.
    for (int32_t i = 0; i < std::clamp(f.hatch_number, 0, 4); ++i) {
        n.Colour(f.hatch_color[i], layerNo);
        n.Line(f.hatch_type[i], f.hatch_line_width[i], layerNo);
    }
    n.Layer(f.layer);
    for (int32_t i = 0; i < f.number; ++i)
        n.Curve(f.in_id[i]);
}

// A fill of tiles or of a colour: its colour, layer and boundaries.
template <class TFill> void RenumberColouredFill(const TShapeRenumber& n, TFill& f, int32_t& colour) {
    // The colour is passed by reference because its field has different names in the two records.
    // It has to be resolved before the layer is renumbered.
    n.Colour(colour, f.layer);
    n.Layer(f.layer);
    n.Boundaries(f);
}

} // namespace

// Changes a copied shape in place; rec must be the struct that belongs to kind. Coordinates are
// not touched. q scales sizes that are not coordinates, such as arrows and symbols, and is 1 when
// TransformSxfShape follows, which would otherwise scale them twice. Kinds not listed stay as they
// are.
void RenumberSxfShape(const TPlotCtl* D, const TSXFCurveIDTable& Curves, TFeatureType kind, void* rec,
                      double q) {
    const TShapeRenumber n{D, Curves, SxfState().Tables};
    switch (kind) {
    case fnLINE:
    case fnCIRCLE:
    case fnARC:
    case fnELLIPSE:
    case fnELLIPSE_ARC:
    case fnPOLYLINE:
    case fnSPLINE:
        n.Common4(static_cast<int32_t*>(rec));
        break;
    case fnTEXT: {
        auto& t = *static_cast<TText_Struct*>(rec);
        n.Colour(t.color, t.layer);
        n.Layer(t.layer);
        n.Font(t.font);
        break;
    }
    case fnPOINT_MARKER: {
        auto& p = *static_cast<TPoint_Marker_Struct*>(rec);
        n.Colour(p.color, p.layer);
        n.Layer(p.layer);
        p.scale *= q;
        break;
    }
    case fnEXTERNALLY_DEFINED_SYMBOL: {
        auto& s = *static_cast<TExternally_Defined_Symbol_Struct*>(rec);
        // With color_flag 0 the colour field is left alone and only the layer is translated.
        if (s.color_flag != 0)
            n.Colour(s.color, s.layer);
        n.Layer(s.layer);
        s.scale *= q;
        break;
    }
    case fnLINEAR_DIMENSION:
        RenumberTwoArrowDimension(n, *static_cast<TLinearDim_Struct*>(rec), q);
        break;
    case fnANGULAR_DIMENSION:
        RenumberTwoArrowDimension(n, *static_cast<TAngularDim_Struct*>(rec), q);
        break;
    case fnRADIUS_DIMENSION: {
        auto& d = *static_cast<TRadiusDim_Struct*>(rec);
        n.Common4(&d.layer);
        n.Font(d.font);
        d.arr.r *= q;
        break;
    }
    case fnDIAMETER_DIMENSION:
        RenumberTwoArrowDimension(n, *static_cast<TDiameterDim_Struct*>(rec), q);
        break;
    case fnLABEL:
        RenumberLeader(n, *static_cast<TLabel_Struct*>(rec), q);
        break;
    case fnBALLOON:
        RenumberLeader(n, *static_cast<TBalloon_Struct*>(rec), q);
        break;
    case fnFILL_AREA_STYLE_HATCHING:
        RenumberHatching(n, *static_cast<TFillArea_Style_Hatching_Struct*>(rec));
        break;
    case fnFILL_AREA_STYLE_TILES: {
        auto& f = *static_cast<TFillArea_Style_Tiles_Struct*>(rec);
        RenumberColouredFill(n, f, f.hatch_color);
        break;
    }
    case fnFILL_AREA_STYLE_COLOUR: {
        auto& f = *static_cast<TFillArea_Style_Colour_Struct*>(rec);
        RenumberColouredFill(n, f, f.color);
        break;
    }
    case fnEXTERNALLY_DEFINED_HATCH: {
        auto& f = *static_cast<TExternally_Defined_Hatch_Struct*>(rec);
        n.Layer(f.layer);
        n.Boundaries(f);
        break;
    }
    case fnSFIG_LOCATE:
        n.Layer(static_cast<TSfigloc_Struct*>(rec)->layer);
        break;
    default:
        break;
    }
}

namespace {

// A placement's move of a shape: points turned, scaled and moved, angles
// turned, lengths scaled.
struct TShapeMove {
    // Held by reference, so the placement must outlive this object. The sine, cosine and ratio
    // beside it are computed once for the whole shape.
    const TSxfPlacement& P;
    double c, s, r;

    explicit TShapeMove(const TSxfPlacement& p)
        : P(p), c(std::cos(p.angle / kDeg)), s(std::sin(p.angle / kDeg)), r(p.ratio) {}
    // Turns about the origin, scales, then shifts. Both results are computed before either is
    // stored, because each needs the old x and y. At 90 degrees, ratio 2 and shift (10, 0), the
    // point (1, 0) goes to (10, 2).
    void Point(double& x, double& y) const {
        const double nx = (x * c - y * s) * r + P.x, ny = (x * s + y * c) * r + P.y;
        x = nx;
        y = ny;
    }
    // Degrees, unlike the angles of drawing figures: 350 turned by 20 gives 10.
    void Angle(double& a) const { a = NormDeg(a + P.angle); }
    // The slant is left alone, since turning and even scaling do not change it.
    void Text(TSxfTextPart& t) const {
        Point(t.text_x, t.text_y);
        t.height *= r;
        t.width *= r;
        t.spc *= r;
        Angle(t.angle);
    }
    void ProjLines(TSxfProjLine& a, TSxfProjLine& b) const {
        for (TSxfProjLine* p : {&a, &b}) {
            Point(p->x0, p->y0);
            Point(p->x1, p->y1);
            Point(p->x2, p->y2);
        }
    }
    void Arrow(TSxfArrow& a) const {
        Point(a.x, a.y);
        a.r *= r;
    }
};

void MoveLine(const TShapeMove& m, TLine_Struct& l) {
    m.Point(l.start_x, l.start_y);
    m.Point(l.end_x, l.end_y);
}

void MoveCircle(const TShapeMove& m, TCircle_Struct& k) {
    m.Point(k.center_x, k.center_y);
    k.radius *= m.r;
}

// Both ends turn by the same angle, so the sweep is kept.
void MoveArc(const TShapeMove& m, TArc_Struct& k) {
    m.Point(k.center_x, k.center_y);
    k.radius *= m.r;
    m.Angle(k.start_angle);
    m.Angle(k.end_angle);
}

// An ellipse or an elliptic arc: its angles are its axis's.
template <class TEllipseRec> void MoveEllipse(const TShapeMove& m, TEllipseRec& e) {
    m.Point(e.center_x, e.center_y);
    e.radius_x *= m.r;
    e.radius_y *= m.r;
    m.Angle(e.rotation_angle);
}

// A polyline or a spline: its points.
template <class TPointsRec> void MovePoints(const TShapeMove& m, TPointsRec& p) {
    // Writes into the record's own point arrays, which must therefore not be shared with the
    // drawing.
    for (int32_t i = 0; i < p.number; ++i)
        m.Point(p.x[i], p.y[i]);
}

void MoveMarker(const TShapeMove& m, TPoint_Marker_Struct& k) {
    m.Point(k.start_x, k.start_y);
    k.scale *= m.r;
}

void MoveSymbol(const TShapeMove& m, TExternally_Defined_Symbol_Struct& k) {
    m.Point(k.start_x, k.start_y);
    m.Angle(k.rotate_angle);
    k.scale *= m.r;
}

void MoveLocate(const TShapeMove& m, TSfigloc_Struct& l) {
    m.Point(l.x, l.y);
    m.Angle(l.angle);
    l.ratio_x *= m.r;
    l.ratio_y *= m.r;
}

void MoveText(const TShapeMove& m, TText_Struct& t) {
    // This record keeps its text fields loose, so they are gathered into a TSxfTextPart to use the
    // same Text move as dimensions. Slant, base point and direction do not change and are not
    // copied back.
    TSxfTextPart part{t.text_x, t.text_y, t.height, t.width, t.spc, t.angle, t.slant, t.b_pnt, t.direct};
    m.Text(part);
    t.text_x = part.text_x, t.text_y = part.text_y, t.height = part.height, t.width = part.width;
    t.spc = part.spc, t.angle = part.angle;
}

// A linear or diameter dimension: its two points, arrows and text (the
// fields are apart: the order of their moves does not matter).
template <class TDim> void MoveTwoPointDimension(const TShapeMove& m, TDim& d) {
    m.Point(d.sun_x1, d.sun_y1);
    m.Point(d.sun_x2, d.sun_y2);
    m.Arrow(d.arr1);
    m.Arrow(d.arr2);
    m.Text(d.text);
}

// Adds the extension lines, which the diameter dimension handled by the shared move does not have.
void MoveLinearDimension(const TShapeMove& m, TLinearDim_Struct& d) {
    m.ProjLines(d.ho1, d.ho2);
    MoveTwoPointDimension(m, d);
}

// Centre, radius and the two angles describe the dimension arc, so they are moved like an arc;
// arrows and text follow as in the other dimensions.
void MoveAngularDimension(const TShapeMove& m, TAngularDim_Struct& d) {
    m.Point(d.cx, d.cy);
    d.radius *= m.r;
    m.Angle(d.angle0);
    m.Angle(d.angle1);
    m.ProjLines(d.ho1, d.ho2);
    m.Arrow(d.arr1);
    m.Arrow(d.arr2);
    m.Text(d.text);
}

void MoveRadiusDimension(const TShapeMove& m, TRadiusDim_Struct& d) {
    m.Point(d.sun_x1, d.sun_y1);
    m.Point(d.sun_x2, d.sun_y2);
    m.Arrow(d.arr);
    m.Text(d.text);
}

void MoveLabel(const TShapeMove& m, TLabel_Struct& d) {
    for (int32_t i = 0; i < d.vertex_number; ++i)
        m.Point(d.vertex_x[i], d.vertex_y[i]);
    d.ter_size *= m.r;
    m.Text(d.text);
}

void MoveBalloon(const TShapeMove& m, TBalloon_Struct& d) {
    for (int32_t i = 0; i < d.vertex_number; ++i)
        m.Point(d.vertex_x[i], d.vertex_y[i]);
    m.Point(d.center_x, d.center_y);
    d.radius *= m.r;
    d.ter_size *= m.r;
    m.Text(d.text);
}

// Moves start points, spacing and angles of the hatch lines only. The boundaries are named by
// curve ids, so there are no boundary points here.
void MoveHatching(const TShapeMove& m, TFillArea_Style_Hatching_Struct& f) {
    for (int32_t i = 0; i < std::clamp(f.hatch_number, 0, 4); ++i) {
        m.Point(f.hatch_start_x[i], f.hatch_start_y[i]);
        f.hatch_spacing[i] *= m.r;
        m.Angle(f.hatch_angle[i]);
    }
}

// The two pattern vectors are stored as length and angle, so the length is scaled and the angle
// turned separately.
void MoveTiles(const TShapeMove& m, TFillArea_Style_Tiles_Struct& f) {
    m.Point(f.hatch_pattern_x, f.hatch_pattern_y);
    f.hatch_pattern_vector1 *= m.r;
    f.hatch_pattern_vector2 *= m.r;
    m.Angle(f.hatch_pattern_vector1_angle);
    m.Angle(f.hatch_pattern_vector2_angle);
    m.Angle(f.hatch_pattern_angle);
}

} // namespace

// Applies a placement to a copied shape in place, with rec matching kind. Kinds without a case are
// left unchanged; a colour fill, for example, knows its area only through curve ids.
void TransformSxfShape(TFeatureType kind, void* rec, const TSxfPlacement& P) {
    const TShapeMove m(P);
    switch (kind) {
    case fnLINE:
        return MoveLine(m, *static_cast<TLine_Struct*>(rec));
    case fnCIRCLE:
        return MoveCircle(m, *static_cast<TCircle_Struct*>(rec));
    case fnARC:
        return MoveArc(m, *static_cast<TArc_Struct*>(rec));
    case fnELLIPSE:
        return MoveEllipse(m, *static_cast<TEllipse_Struct*>(rec));
    case fnELLIPSE_ARC:
        return MoveEllipse(m, *static_cast<TEllipse_Arc_Struct*>(rec));
    case fnPOLYLINE:
        return MovePoints(m, *static_cast<TPolyline_Struct*>(rec));
    case fnSPLINE:
        return MovePoints(m, *static_cast<TSpline_Struct*>(rec));
    case fnTEXT:
        return MoveText(m, *static_cast<TText_Struct*>(rec));
    case fnPOINT_MARKER:
        return MoveMarker(m, *static_cast<TPoint_Marker_Struct*>(rec));
    case fnEXTERNALLY_DEFINED_SYMBOL:
        return MoveSymbol(m, *static_cast<TExternally_Defined_Symbol_Struct*>(rec));
    case fnLINEAR_DIMENSION:
        return MoveLinearDimension(m, *static_cast<TLinearDim_Struct*>(rec));
    case fnANGULAR_DIMENSION:
        return MoveAngularDimension(m, *static_cast<TAngularDim_Struct*>(rec));
    case fnRADIUS_DIMENSION:
        return MoveRadiusDimension(m, *static_cast<TRadiusDim_Struct*>(rec));
    case fnDIAMETER_DIMENSION:
        return MoveTwoPointDimension(m, *static_cast<TDiameterDim_Struct*>(rec));
    case fnLABEL:
        return MoveLabel(m, *static_cast<TLabel_Struct*>(rec));
    case fnBALLOON:
        return MoveBalloon(m, *static_cast<TBalloon_Struct*>(rec));
    case fnFILL_AREA_STYLE_HATCHING:
        return MoveHatching(m, *static_cast<TFillArea_Style_Hatching_Struct*>(rec));
    case fnFILL_AREA_STYLE_TILES:
        return MoveTiles(m, *static_cast<TFillArea_Style_Tiles_Struct*>(rec));
    case fnSFIG_LOCATE:
        return MoveLocate(m, *static_cast<TSfigloc_Struct*>(rec));
    default:
        return;
    }
}

// Writes the shapes of one composite figure. For each: find its kind, copy it, renumber the copy,
// move it if required, then write it if the shape mode lets it through. Shapes without a struct,
// with an unknown name or that cannot be copied are passed over.
void WriteSFigShapes(const TPlotCtl* D, const TDxfOutInfo* F, const TSXFCurveIDTable& Curves,
                     const TSFigShapes& S, const TSxfPlacement& P, bool Placed) {
    for (int32_t i = 0; i < S.Count(); ++i) {
        const TSFigShape* shape = S.GetItems(i);
        if (!shape || !shape->lpStruct)
            continue;
        const std::string_view name(shape->FeatureName,
                                    strnlen(shape->FeatureName, sizeof shape->FeatureName));
        const TFeatureType kind = SxfFeatureNameToType(name);
        if (kind == fnNone)
            continue;
        void* copy = nullptr;
        // Renumbering and moving change the record in place, so they need a copy; otherwise a
        // second placement would start from changed numbers. The guard frees it at the end of each
        // round.
        CopySxfFeatureKind(kind, copy, shape->lpStruct);
        if (!copy)
            continue;
        const TScopeRestore guard([k = kind, p = copy] { FreeSxfFeatureKind(k, p); });
        // A sheet, or a placed figure with flag 3, is moved bodily into place, so its sizes are
        // scaled by the move and q is 1. Otherwise the coordinates stay and just the arrows,
        // symbols and similar sizes take the placement's ratio.
        if (S.Flg() == kSFigFlagSheet || (S.Flg() == 3 && Placed)) {
            RenumberSxfShape(D, Curves, kind, copy, 1);
            TransformSxfShape(kind, copy, P);
        } else {
            RenumberSxfShape(D, Curves, kind, copy, P.ratio);
        }
        if (kind == fnSFIG_LOCATE) {
            auto& l = *static_cast<TSfigloc_Struct*>(copy);
            // The inner sub-figure may have a new name in this file. The reference is translated
            // through the tables so that it still finds its definition.
            SetSxfText(l.name, Fit256(SxfState().Tables.NewSFigName(std::string(SxfText(l.name).bytes()))));
        }
        // HState bit 2 selects mask 1, else bit 4 selects mask 2, else the mask is 4. A shape is
        // dropped if its mask bit is set in InternalNShapeMode: mask 1 is skipped with mode 1 and
        // written with mode 2.
        const uint32_t mask = (shape->HState & 2) ? 1u : (shape->HState & 4) ? 2u : 4u;
        if ((mask & ~F->InternalNShapeMode) != 0) {
            SXF_write_next_feature(SxfFeatureTypeToString(kind).c_str(), copy);
            // Inside the test, so that a dropped shape leaves no image file behind.
            if (shape->IsRaster && shape->Dibz)
                SaveRasterSideFile(*shape->Dibz);
        }
    }
}

} // namespace kel
