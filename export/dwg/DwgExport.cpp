/*
 * Writes one or more drawings to a DWG or DXF file through the IDwgateWriter interface.
 * DovToDwgRun checks the request, builds a TDwgState on its stack and publishes it through gState,
 * where the writing helpers reach the writer, its handle and the lookup tables. Tables and blocks
 * go out first, then the entities, because later steps refer to names written by earlier ones.
 * Figures pass through WriteDwgFigure: Item finds the clip record of the figure's block, the
 * figure is cut to it, SetAttrs loads the attributes and one or more entities are added. The
 * exported C functions adapt their arguments and keep exceptions from crossing the boundary.
 */
#include "export/dwg/DwgExport.h"

#include "core/base/ScopedSetter.h"
#include "core/values/ToleranceMath.h"
#include "engine/controls/MessageDlg.h"
#include "engine/controls/TextMetric.h"
#include "engine/dov/BrelInsertFile.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/BrelUCS.h"
#include "engine/drawing/DwaHeaderEnumerator.h"
#include "engine/drawing/DxfOption.h"
#include "engine/raster/ImageWriters.h"
#include "engine/render/PlotSwitches.h"
#include "engine/render/RasterFigure.h"
#include "export/axis/AxisExports.h"
#include "export/axis/FigureGeometry.h"
#include "export/clip/BlockField.h"
#include "export/clip/LineRuns.h"
#include "export/clip/RegionClip.h"
#include "export/common/AlignFigures.h"
#include "export/common/OutputTables.h"
#include "export/common/StyleTables.h"
#include "export/common/WriteProcs.h"
#include "export/dwg/DwgShapeParam.h"
#include "export/dxf/DxfExport.h"
#include "export/options/EngineLink.h"
#include "export/options/OutSwitches.h"
#include "platform/dwgate/DwgateWriter.h"
#include "platform/gdi/GdiDevice.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"
#include "plot/PlotanDraw.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <span>
#include <unordered_map>

namespace kel {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Taken in place of the version when a caller passes 32766; SetDefaultDwgVer changes it for later
// exports.
uint16_t gDefaultVer = kOdaVer2007;
// Held in a function, so that a library loading this one may install it
// from its own static start whatever the order of the starts.
TDwgMessageBoxSink& Sink() {
    static TDwgMessageBoxSink sink;
    return sink;
}

// The sink; without one a modal box with an OK button and no icon where a
// dialog layer is installed, else the error stream.
void ShowFailure(const std::string& text, const std::string& caption) {
    if (Sink())
        Sink()(text, caption);
    else if (MessageDialogs())
        dwaMessageBox(text, caption, 0, 0);
    else
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

// One written hatch block: where and how its reference is placed.
struct TStdBlockInfo {
    std::u16string Name;
    TDxfOutInfo BlkFieldAlign{}; // the block's options record
    TPointX SubClip[4]{};        // its own copy of the block's clip window
    const THeader* lpHeader = nullptr;
    const TBlock* lpBlock = nullptr;
    TPlotCtl* lpPlot = nullptr;
    double dX = 0, dY = 0; // the centre of the figures' extent, untransformed
    double dS = 0, dFactX = 1.0, dFactY = 1.0;
};

// The state of the running export (one at a time).
struct TDwgState {
    // Null until DovToDwgRun has fetched the writer; its cleanup releases H only when this is set.
    IDwgateWriter* W = nullptr;
    TOdaHandle H = 0;
    TTablesRec Tables;
    TBlockFieldList Fields;
    // Maps a pattern's key to the line type name written for it. WriteLineTypes fills it;
    // WriteLayers and the attribute setup of the figures read it, so it must be complete before
    // either runs.
    TDwgLineTypeDict LineTypes;
    // Collects faces while the joined-face switch is on. Nothing of it reaches the file until
    // WriteAll is called after the last drawing.
    TDwaPolyFaceMeshDict Meshes;
    const TDxfOutInfo* Export = nullptr;
    std::u16string FileName;
    TFontList Fonts;
    // The entries point into themselves (BlkFieldAlign.SubClip at SubClip), which holds because an
    // unordered_map does not move its elements when it grows. A copy of an entry would still point
    // at the stored one.
    std::unordered_map<const TBlock*, TStdBlockInfo> HatchBlocks;
    // An inserted drawing to the block holding the figure that inserts it.
    std::unordered_map<const TPlotCtl*, TBlock*> Inserts;
    // While the paper frames are written: the unclipped item of the top block.
    const TBlock* OverrideBlock = nullptr;
    // WriteSolidHatch and WriteExpandedSolidHatches use this pair too. Both pointers name objects
    // local to those functions, so they must be reset before the function that set them returns.
    TBlockFieldItem* OverrideItem = nullptr;
};
// Points at a local of DovToDwgRun and is null outside a run, so St() may be called only while an
// export is under way.
TDwgState* gState = nullptr;
TDwgState& St() {
    return *gState;
}

std::u16string AnsiText(const std::string& s) {
    return Utf8ToUtf16(FromAnsi(s));
}

// The name fields have a fixed size and may be filled to the last byte without a terminator, so
// the length is bounded by max instead of read with strlen.
std::u16string AnsiName(const char* s, size_t max) {
    return Utf8ToUtf16(FromAnsi(std::string_view(s, strnlen(s, max))));
}

// Falls back to "0", the layer a DWG always has, for a number out of range, an unset layer or an
// empty name.
std::u16string LayerName(const TPlotCtl* P, int32_t n) {
    const TSetLayer* l = (n >= 0 && n < kLayerCount) ? P->lpLayer[n] : nullptr;
    if (!l)
        return u"0";
    std::u16string s = AnsiName(l->szName, sizeof l->szName);
    return s.empty() ? u"0" : s;
}

// The figure's line style: the layer's for 256; a missing style is empty; at
// most one pattern element (or forced) is a plain "CONTINUOUS" line.
TSetLine FigureLineStyle(const TPlotCtl* P, const THeader* h, bool force) {
    // Stays all zero when no style is found, so its element count of 0 leads to the plain line
    // below.
    TSetLine s{};
    int32_t n = h->nAttr;
    if (n == 256) {
        const TSetLayer* l = h->nLayer < kLayerCount ? P->lpLayer[h->nLayer] : nullptr;
        // -1 fails the range test that follows, so a missing layer ends up like a missing style.
        n = l ? l->nLineNo : -1;
    }
    if (n >= 0 && n < kStyleCount && P->lpLine[n])
        s = *P->lpLine[n];
    if (force || s.PtnCnt <= 1) {
        // The whole name is cleared first because only the ten letters are copied, without a
        // terminator. The weight fields are left alone, so a forced plain line keeps its width and
        // its double-line bit.
        std::memset(s.szName, 0, sizeof s.szName);
        std::memcpy(s.szName, "CONTINUOUS", 10);
        s.PtnCnt = 0;
    }
    return s;
}

// Loads the writer's current attributes, which the next added entity takes. They stay in force
// until changed, so the figure writers call this before each entity they add. Only the parent,
// layer and colour are read from h; the line style comes from S.
void SetAttrs(const TOutParamRec& Param, THeader* h, const TSetLine& S) {
    TOdaShapeHeadParam p;
    p.GetShapeParam(St().LineTypes, Param.FieldAlign, h->lpParent, LayerName(Param.lpPlot, h->nLayer), S,
                    h->nColor);
    p.odaSetShapeParam(*St().W, St().H);
}

// Finds the clip record of the figure's block; every figure writer starts here and writes nothing
// when it fails. While an override is set it applies just to figures whose parent is the override
// block, and other blocks still go through Fields.
bool Item(THeader* h, TBlockFieldItem*& item) {
    if (h && St().OverrideItem && h->lpParent == St().OverrideBlock) {
        item = St().OverrideItem;
        return true;
    }
    // A block can be listed without a record, so both the search result and the pointer are
    // tested.
    return h && St().Fields.Find(h->lpParent, item) && item;
}

// Turns drawing coordinates into output coordinates: x and y go through the field's transform and
// then its unit, z through the unit alone. A height that is NaN is written as 0.
TOdaPoint Out(const TDxfOutInfo* F, double x, double y, double z) {
    double ox, oy;
    FieldTransformXY(F, x, y, ox, oy);
    return {FieldUnitLength(F, ox), FieldUnitLength(F, oy), FieldUnitLength(F, std::isnan(z) ? 0.0 : z)};
}
TOdaPoint Out(const TDxfOutInfo* F, const TPointX& p) {
    return Out(F, p.dX, p.dY, p.dZ);
}

// ---- figures

// A double line (bit 0x200 of its style's weight mode) is drawn by its two
// sides and, for open lines, its two ends.
bool DoubleLineStyle(const TSetLine& S) {
    return (S.LWMode & 0x200) != 0;
}

// The visible pieces of the line figure h.
void WriteDwgLinePieces(const TOutParamRec& Param, THeader* h, std::span<const TLine> pieces) {
    const TSetLine S = FigureLineStyle(Param.lpPlot, h, false);
    const TDxfOutInfo* F = Param.FieldAlign;
    const bool dbl = DoubleLineStyle(S);
    // Half the width in drawing units, since the offset is added before Out transforms the points.
    const double half = dbl ? FieldLineWidth(F, h->lpParent, S) / 2 : 0;
    // Sets the attributes again for each line, so the four lines of a double-line piece come out
    // alike.
    auto line = [&](double x1, double y1, double z1, double x2, double y2, double z2) {
        SetAttrs(Param, h, S);
        const TOdaPoint a = Out(F, x1, y1, z1), b = Out(F, x2, y2, z2);
        St().W->odaAddLine(St().H, &a, &b);
    };
    for (const TLine& p : pieces) {
        const double dx = p.dX2 - p.dX1, dy = p.dY2 - p.dY1, dz = p.dZ2 - p.dZ1;
        // Written as a negated comparison so that a NaN length is skipped as well as a tiny one.
        // The length counts z, so a vertical line is kept.
        if (!(std::sqrt(dx * dx + dy * dy + dz * dz) > 1e-8))
            continue;
        if (!dbl) {
            line(p.dX1, p.dY1, p.dZ1, p.dX2, p.dY2, p.dZ2);
            continue;
        }
        // The offset across the piece, half the style's width each side.
        double dir = 0, len = 0, ox = 0, oy = 0;
        nubDirectiond(2, p.dX1, p.dY1, p.dX2, p.dY2, &dir, &len);
        // For a piece from (0, 0) to (10, 0) and a width of 2, half is 1: the sides run at y = 1
        // and y = -1 and the ends close them at x = 0 and x = 10. Each piece is closed this way,
        // also where the window cut it.
        nubXY2Gbld(2, 0, 0, dir, 0, half, &ox, &oy);
        line(p.dX1 + ox, p.dY1 + oy, p.dZ1, p.dX2 + ox, p.dY2 + oy, p.dZ2);
        line(p.dX1 - ox, p.dY1 - oy, p.dZ1, p.dX2 - ox, p.dY2 - oy, p.dZ2);
        line(p.dX1 + ox, p.dY1 + oy, p.dZ1, p.dX1 - ox, p.dY1 - oy, p.dZ1);
        line(p.dX2 + ox, p.dY2 + oy, p.dZ2, p.dX2 - ox, p.dY2 - oy, p.dZ2);
    }
}

void WriteDwgLineFigure(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!Item(h, item) || !h->lpData)
        return;
    std::vector<TLine> pieces;
    dclpLineClp(*item, *static_cast<const TLine*>(h->lpData), pieces);
    WriteDwgLinePieces(Param, h, pieces);
}

// Writes p when it lies in the block's window. The colour is a parameter because the points of a
// cloud carry their own.
void WritePointAt(const TOutParamRec& Param, THeader* h, const TPointX& p, int32_t color) {
    TBlockFieldItem* item;
    if (!Item(h, item) || !dclpPointVisible(*item, p))
        return;
    // The colour is changed in a copy, so the drawing's header stays as it is.
    THeader c = *h;
    c.nColor = color;
    SetAttrs(Param, &c, FigureLineStyle(Param.lpPlot, h, false));
    const TOdaPoint q = Out(Param.FieldAlign, p);
    St().W->odaAddPoint(St().H, &q);
}

// An endless line (flag set) or a ray.
void WriteLine2(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!Item(h, item) || !h->lpData)
        return;
    const TBrelLine2& l = *static_cast<const TBrelLine2*>(h->lpData);
    std::vector<TLine> pieces;
    // The pieces serve only to tell whether any part is visible. The entity itself is written
    // endless, not cut to the window.
    dclpXLineClp(*item, TXLine{l.dX, l.dY, l.dZ, l.dS}, pieces);
    // Without any window the whole line is visible.
    const TDxfOutInfo* W = item->Field();
    if (pieces.empty() && W && (W->ClipFlg != 0 || W->SubClip))
        return;
    SetAttrs(Param, h, FigureLineStyle(Param.lpPlot, h, false));
    const TDxfOutInfo* F = Param.FieldAlign;
    const TOdaPoint base = Out(F, l.dX, l.dY, l.dZ);
    // The direction is found by transforming the unit point at the angle and the origin and taking
    // the difference. The shift of the transform cancels out, while its turn and mirror remain;
    // the division by the length takes the scale out.
    const TOdaPoint a = Out(F, std::cos(l.dS), std::sin(l.dS), l.dZ), o = Out(F, 0, 0, l.dZ);
    double dx = a.X - o.X, dy = a.Y - o.Y, dz = a.Z - o.Z;
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Also true for a NaN length, so no undefined direction is handed to the writer.
    if (!(len > 0))
        return;
    const TOdaPoint dir{dx / len, dy / len, dz / len};
    if (l.nMode != 0)
        St().W->odaAddXLine(St().H, &base, &dir);
    else
        St().W->odaAddRay(St().H, &base, &dir);
}

bool FillFlag(const THeader* h, const TCircle& c) {
    // The fill mark sits in the upper 16 bits of nMode: 0x00010000 is filled, 0x00000001 is not.
    // With the solid hatch switch off nothing counts as filled.
    return GetHatchSolid() && ((c.nMode >> 16) & 0xFFFF) != 0 && h;
}

// Arc angles into output angles: the block's turn, mirror and axes.
void OutAngles(const TDxfOutInfo* F, double& a, double& b) {
    // The block's own angle always counts, the field's angle only when its flag is set.
    const double add = F->AngleFlg != 0 ? F->dAngle + F->dBlkAngle : F->dBlkAngle;
    a = NormalizeRad(F->RevY != 0 ? a - add : a + add);
    b = NormalizeRad(F->RevY != 0 ? b - add : b + add);
    if (F->RevY != 0) {
        // A mirror reverses the sense of an arc, so start and end change places to keep it
        // counter-clockwise. With no turn, 30 to 90 degrees becomes 270 to 330.
        const double s = NormalizeRad(2 * kPi - b), e = NormalizeRad(2 * kPi - a);
        a = s;
        b = e;
    }
    if (F->bSurvey != 0) {
        // Exchanging the axes also reverses the sense, hence the same swap: 30 to 90 degrees
        // becomes 0 to 60. This comes after the mirror and works on its result.
        const double s = NormalizeRad(kPi / 2 - b), e = NormalizeRad(kPi / 2 - a);
        a = s;
        b = e;
    }
}

// Writes a full circle, as a circle entity when the window leaves it whole and as arcs when it is
// cut. WriteDwgArcFigure hands its full-turn figures over to this.
void WriteDwgCircleFigure(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!Item(h, item) || !h->lpData)
        return;
    const TDxfOutInfo* F = Param.FieldAlign;
    const TCircle& c = *static_cast<const TCircle*>(h->lpData);
    if (std::fabs(c.dR) < 1e-8)
        return;
    // The end is placed one turn on after both angles are normalized, so a circle stored as 0 to 0
    // and one stored as 0 to a full turn both run from 0 to 2 pi.
    const double s = NormalizeRad(c.dS1), t = NormalizeRad(c.dS2) + 2 * kPi;
    const double r = FieldCircleRadius(F, h->lpParent, c);
    const bool f = FillFlag(h, c);
    std::vector<std::pair<double, int32_t>> passes{{r, f ? 1 : 0}};
    // A filled circle may instead become three unfilled rings: a radius of 9 gives rings of 9, 6
    // and 3. Each ring is clipped separately.
    if (GetConvTriCir() && f)
        passes = {{r, 0}, {r * 2 / 3, 0}, {r / 3, 0}};
    const TSetLine S = FigureLineStyle(Param.lpPlot, h, f);
    const TOdaPoint centre = Out(F, c.dX, c.dY, c.dZ);
    for (const auto& [pr, flag] : passes) {
        TCircle k{c.dX, c.dY, c.dZ, pr, s, t, c.nMode, {}};
        std::vector<TCircle> pieces;
        dclpArcClp(*item, k, pieces);
        if (pieces.empty())
            continue;
        // A filled circle is not cut: if any of it is visible, the whole circle is written.
        if (flag)
            pieces.assign(1, k);
        const double rad = FieldUnitLength(F, FieldLength(F, h->lpParent, pr));
        // An exact comparison is meant here: a single piece that still has the angles passed in
        // was not cut and can be one circle entity.
        if (pieces.size() == 1 && pieces[0].dS1 == s && pieces[0].dS2 == t) {
            SetAttrs(Param, h, S);
            St().W->odaAddCircle(St().H, &centre, rad, flag);
            continue;
        }
        for (const TCircle& p : pieces) {
            double a = p.dS1, b = p.dS2;
            OutAngles(F, a, b);
            SetAttrs(Param, h, S);
            St().W->odaAddArc(St().H, &centre, FieldUnitLength(F, FieldLength(F, h->lpParent, p.dR)), a, b,
                              flag);
        }
    }
}

void WriteDwgArcFigure(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!Item(h, item) || !h->lpData)
        return;
    const TDxfOutInfo* F = Param.FieldAlign;
    const TCircle& c = *static_cast<const TCircle*>(h->lpData);
    // Tests radius times sweep, so both a tiny radius and a tiny sweep drop the arc.
    if (std::fabs(c.dR * (c.dS2 - c.dS1)) < 1e-6)
        return;
    // A sweep of a full turn, less a small tolerance, goes out as a circle instead of an arc whose
    // two ends coincide.
    if (std::fabs(c.dS2 - c.dS1) - 2 * kPi >= -1e-8) {
        WriteDwgCircleFigure(Param, h);
        return;
    }
    const double r = FieldCircleRadius(F, h->lpParent, c);
    const bool f = FillFlag(h, c);
    TCircle k{c.dX, c.dY, c.dZ, r, c.dS1, c.dS2, c.nMode, {}};
    std::vector<TCircle> pieces;
    dclpArcClp(*item, k, pieces);
    const TSetLine S = FigureLineStyle(Param.lpPlot, h, f);
    const TOdaPoint centre = Out(F, c.dX, c.dY, c.dZ);
    for (const TCircle& p : pieces) {
        double a = p.dS1, b = p.dS2;
        OutAngles(F, a, b);
        SetAttrs(Param, h, S);
        // Unlike a filled circle, a filled arc is cut to the window and the fill flag goes with
        // each piece.
        St().W->odaAddArc(St().H, &centre, FieldUnitLength(F, FieldLength(F, h->lpParent, p.dR)), a, b,
                          f ? 1 : 0);
    }
}

// The polyline core: 3D polylines, or planar ones with the style's width;
// a double-line style gives the outlines of its band instead, drawn thin
// (the band's width is the style's, whether widths are written or not).
void WritePolylineCore(const TOutParamRec& Param, THeader* h, const TPolyLine& P, bool C) {
    TBlockFieldItem* item;
    if (!Item(h, item) || P.nN < 2 || !P.lpPoint)
        return;
    const TDxfOutInfo* F = Param.FieldAlign;
    const TSetLine S = FigureLineStyle(Param.lpPlot, h, false);
    const double z0 = P.lpPoint[0].dZ;
    // Planar means that all heights are exactly equal. A NaN first height counts as not planar,
    // and Out then writes those heights as 0.
    bool planar = !std::isnan(z0);
    for (int32_t i = 1; i < P.nN && planar; ++i)
        planar = P.lpPoint[i].dZ == z0;
    const bool band = DoubleLineStyle(S) && S.LineWeight > 0;
    // The width belongs to the planar form only. It is 0 for a band, whose outlines already show
    // the width.
    const double w = F->bWriteLW != 0 && !band
                         ? FieldUnitLength(F, FieldLength(F, h->lpParent, FieldLineWidth(F, h->lpParent, S)))
                         : 0;
    int32_t bandCount = 0;
    TPolyLine* bands = nullptr;
    // The outlines come from MakeDoubleLine and are released with free, first each point list and
    // then the array. The guard holds references and is set up before the call, so it sees the
    // final count and also runs when a later step throws.
    const TScopeRestore freeBands([&n = bandCount, &p = bands] {
        for (int32_t i = 0; i < n; ++i)
            std::free(p[i].lpPoint);
        std::free(p);
    });
    std::vector<const TPolyLine*> lists;
    if (band) {
        MakeDoubleLine(C, &P, std::fabs(FieldLineWidth(F, h->lpParent, S)), bandCount, bands);
        for (int32_t i = 0; i < bandCount; ++i)
            lists.push_back(&bands[i]);
    } else {
        lists.push_back(&P);
    }
    for (const TPolyLine* list : lists) {
        if (list->nN < 2)
            continue;
        std::vector<TPolyLine> pieces;
        const bool met = dclpPolyLineClp(*item, *list, pieces);
        // Declared inside the loop so that the pieces of one outline are freed before the next is
        // cut.
        const TScopeRestore guard([&p = pieces] { dclpFreePolyLines(p); });
        // A closed figure stays closed only if the window did not touch it; once cut, its pieces
        // are open lines.
        const bool closed = C && pieces.size() == 1 && !met;
        for (const TPolyLine& piece : pieces) {
            int32_t n = piece.nN;
            // The closed flag draws the last side, so the repeated first point is dropped: a
            // square held as 5 points is written with 4.
            if (closed && n > 1)
                --n;
            if (n < 2)
                continue;
            std::vector<TOdaPoint> pts;
            pts.reserve(size_t(n));
            for (int32_t i = 0; i < n; ++i)
                pts.push_back(Out(F, piece.lpPoint[i]));
            SetAttrs(Param, h, S);
            if (planar)
                St().W->odaAddPolyline2d(St().H, n, pts.data(), w, closed ? -1 : 0, 0);
            else
                St().W->odaAddPolyline(St().H, n, pts.data(), closed ? -1 : 0, 0);
        }
    }
}

void WriteDwgPolylineFigure(const TOutParamRec& Param, THeader* h) {
    if (h && h->lpData)
        WritePolylineCore(Param, h, *static_cast<const TPolyLine*>(h->lpData), false);
}

// Expects at least one corner in P; WritePolygonPoints passes three or four. The face is not cut,
// since the caller has already decided that it is visible.
void Write3DFace(const TOutParamRec& Param, THeader* h, const TPolyLine& P) {
    TBlockFieldItem* item;
    if (!Item(h, item))
        return;
    const TDxfOutInfo* F = Param.FieldAlign;
    TPointX pts[4];
    for (int32_t i = 0; i < 4; ++i) {
        // A triangle repeats its last corner to fill four places: index 3 with nN of 3 reads
        // corner 2.
        const TOdaPoint q = Out(F, P.lpPoint[std::min(i, P.nN - 1)]);
        pts[i] = TPointX(q.X, q.Y, q.Z);
    }
    const TSetLine S = FigureLineStyle(Param.lpPlot, h, false);
    // With joining on, the face is only collected, already in output coordinates, under a key made
    // of its attributes and group number. Faces that share the key go into the same mesh.
    if (GetUnion3DFace()) {
        TOdaShapeHeadParam p;
        p.GetShapeParam(St().LineTypes, F, h->lpParent, LayerName(Param.lpPlot, h->nLayer), S, h->nColor);
        TDwaPolyFaceMeshKey key;
        key.Init(p, h->nGroupNo);
        St().Meshes.Get(key).Add3DFace(P.nN, pts);
        return;
    }
    SetAttrs(Param, h, S);
    TOdaPoint q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = {pts[i].dX, pts[i].dY, pts[i].dZ};
    St().W->odaAdd3dFace(St().H, 4, q);
}

// Chooses between a face and a closed outline. Three or four corners become a face when the switch
// asks for it, when the figure is on the LU_TIN layer and TinMode is set, or when its fill
// attribute is mfOnFill.
void WritePolygonPoints(const TOutParamRec& Param, THeader* h, const TPolyLine& P) {
    const TDxfOutInfo* F = Param.FieldAlign;
    if ((P.nN == 3 || P.nN == 4) &&
        (GetConv3DFace() || (h->nLayer == LU_TIN && F->TinMode != 0) || h->GetFillAttr() == mfOnFill)) {
        TBlockFieldItem* item;
        // Faces are kept whole when any corner is visible.
        bool visible = false;
        if (Item(h, item))
            for (int32_t i = 0; i < P.nN && !visible; ++i)
                visible = dclpPointVisible(*item, P.lpPoint[i]);
        if (visible)
            Write3DFace(Param, h, P);
        // Leaves even when nothing was visible, so a figure that qualifies as a face does not turn
        // into an outline instead.
        return;
    }
    TPolyLine closed;
    // The closing point goes into a copy that is freed on leaving; the drawing's own point list is
    // not changed.
    ClosePolylineZ(closed, P);
    const TScopeRestore guard([&p = closed] { FreePolyLine(p); });
    WritePolylineCore(Param, h, closed, true);
}

void WriteDwgPolygonFigure(const TOutParamRec& Param, THeader* h) {
    if (h && h->lpData)
        WritePolygonPoints(Param, h, *static_cast<const TPolyLine*>(h->lpData));
}

// The side file of the next raster: the output's folder and name without
// its last extension, then "(n).tif".
std::u16string SideFileName(std::u16string& shortName) {
    const std::u16string& f = St().FileName;
    const size_t slash = f.find_last_of(u'/');
    const std::u16string folder = slash == std::u16string::npos ? u"" : f.substr(0, slash + 1);
    std::u16string base = f.substr(folder.size());
    const size_t dot = base.find_last_of(u'.');
    if (dot != std::u16string::npos)
        base.resize(dot);
    shortName = base + u"(" + Utf8ToUtf16(std::to_string(LastRasterFiles().size() + 1)) + u").tif";
    return folder + shortName;
}

// A placed raster: its image as a TIFF side file and an image reference.
void WriteRaster(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!Item(h, item) || !h->lpData)
        return;
    // The figure holds the raster's stored bytes; decoded as the renderer does.
    const std::unique_ptr<TKelDibz> z = FigureDibz(h);
    if (!z)
        return;
    const int32_t w = z->OrgWidth(), hh = z->OrgHeight();
    if (w <= 0 || hh <= 0)
        return;
    TOdaShapeHeadParam attrs;
    attrs.GetShapeParam(St().LineTypes, Param.FieldAlign, nullptr, LayerName(Param.lpPlot, h->nLayer),
                        FigureLineStyle(Param.lpPlot, h, false), h->nColor);
    attrs.odaSetShapeParam(*St().W, St().H);
    // Must follow odaSetShapeParam, which has just set the figure's own colour.
    St().W->odaSetColorNo(St().H, 0, 7);
    z->ChangeParam(1, z->Data().BAngle, 1.0, 1, z->Data().BmpDpi);
    struct TP {
        double x, y;
    };
    auto pix = [&](int32_t ix, int32_t iy) {
        TP p{};
        z->OrgPixToXy(ix, iy, p.x, p.y);
        return p;
    };
    // The centres of the four corner pixels. The corner at index 1, the start of the last row, is
    // the origin: u runs from it along the row and v towards the first row.
    TP c[4] = {pix(0, 0), pix(0, hh - 1), pix(w - 1, hh - 1), pix(w - 1, 0)};
    const TP p1 = pix(1, 0);
    // The size of a pixel, as the distance between two neighbouring pixels of the first row.
    const double px = std::hypot(p1.x - c[0].x, p1.y - c[0].y);
    auto unit = [](TP a, TP b, TP& u) {
        const double d = std::hypot(b.x - a.x, b.y - a.y);
        u = {(b.x - a.x) / d, (b.y - a.y) / d};
        // The direction is computed before the length is tested, so u may be used only when this
        // returns true.
        return d >= 1e-6;
    };
    TP u{}, v{};
    if (!unit(c[1], c[2], u) || !unit(c[1], c[0], v))
        return;
    // The corners on the outer pixel edges.
    const double k = px / 2;
    const int su[4] = {-1, -1, 1, 1}, sv[4] = {1, -1, -1, 1};
    TOdaPoint o[4];
    for (int i = 0; i < 4; ++i)
        o[i] = Out(Param.FieldAlign, c[i].x + k * (su[i] * u.x + sv[i] * v.x),
                   c[i].y + k * (su[i] * u.y + sv[i] * v.y), 0);
    // The edges are taken from the transformed corners, so they include the turn, mirror and scale
    // of the field.
    TOdaPoint U{o[2].X - o[1].X, o[2].Y - o[1].Y, o[2].Z - o[1].Z},
        V{o[0].X - o[1].X, o[0].Y - o[1].Y, o[0].Z - o[1].Z};
    if (std::hypot(U.X, U.Y, U.Z) < 1e-6 || std::hypot(V.X, V.Y, V.Z) < 1e-6)
        return;
    // The image reference wants the step of one pixel rather than the whole edge: an edge of 50
    // over 100 pixels gives 0.5.
    U = {U.X / w, U.Y / w, U.Z / w};
    V = {V.X / hh, V.Y / hh, V.Z / hh};
    std::u16string shortName;
    const std::u16string path = SideFileName(shortName);
    auto writer = MakeImageWriter(EImageFormat::Tiff);
    // These are TIFF compression codes: 4 is CCITT Group 4, which holds one-bit images only, and
    // 32946 is Deflate for the deeper ones.
    writer->FCompression = z->OrgBitCount() == 1 ? 4 : 32946;
    // A failed side file throws and so ends the whole export, instead of leaving a reference to an
    // image that was not written.
    if (!writer->BeginWriter(path) || !writer->Encode(z->OrgDib()) || !writer->EndWriter())
        throw EKelError("ラスタファイルを書き込めません: " + Utf16ToUtf8(path));
    // The reference holds the bare file name without a folder, so the drawing and its images can
    // be moved together.
    St().W->odaAddRaster(St().H, shortName.c_str(), &o[1], &U, &V, 0, 0);
    // Appended last, once file and reference both exist; this is what moves SideFileName on to the
    // next number.
    LastRasterFiles().push_back(path);
}

// An ellipse or elliptic arc: its major radius first, cut to the region.
void WriteEllipse(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!Item(h, item) || !h->lpData)
        return;
    // Not const, because the point approximation is filled in on first use.
    TEllipse& e = *static_cast<TEllipse*>(h->lpData);
    if (e.PlotPoly.nN <= 0)
        dovEllipseToPolyLine(&e); // the approximation stays in the drawing
    if (std::fabs(e.dR1) < 1e-8 || std::fabs(e.dR2) < 1e-8)
        return;
    const TDxfOutInfo* F = Param.FieldAlign;
    // A full ellipse has two different angles that normalize to the same value, such as 0 and 2
    // pi. Two equal angles are not taken as full.
    const bool full = std::fabs(e.dS2 - e.dS1) > 1e-8 && NormalizeRad(e.dS1) == NormalizeRad(e.dS2);
    TEllipse w = e;
    // The struct copy shares the point list of the drawing's ellipse, so the copy lets go of it
    // here.
    w.PlotPoly = TPolyLine{};
    w.dR1 = std::fabs(e.dR1);
    w.dR2 = std::fabs(e.dR2);
    // The entity is given as a major axis and a ratio, so the larger radius has to come first.
    // Radii 2 and 5 at turn 0 become 5 and 2 at 90 degrees, and angles of 0 to 90 degrees become
    // 270 to 0, measured from the new axis.
    if (w.dR1 < w.dR2) {
        std::swap(w.dR1, w.dR2);
        w.dRad += kPi / 2;
        w.dS1 = NormalizeRad(w.dS1 - kPi / 2);
        w.dS2 = NormalizeRad(w.dS2 - kPi / 2);
    }
    // Set after the exchange of axes, since normalizing has made both angles equal and the full
    // turn would otherwise be lost.
    if (full) {
        w.dS1 = 0;
        w.dS2 = 2 * kPi;
    }
    // FieldCircleRadius takes a circle, so each radius is passed through a temporary one.
    TCircle c1{w.dX, w.dY, w.dZ, w.dR1, 0, 0, w.nMode, {}}, c2{w.dX, w.dY, w.dZ, w.dR2, 0, 0, w.nMode, {}};
    w.dR1 = FieldCircleRadius(F, h->lpParent, c1);
    w.dR2 = FieldCircleRadius(F, h->lpParent, c2);
    std::vector<TEllipse> pieces;
    dclpEllipseClp(*item, w, pieces);
    if (pieces.empty())
        return;
    const bool f = GetHatchSolid() && ((e.nMode >> 16) & 0xFFFF) != 0;
    // As with circles, a filled ellipse is written whole as soon as any part is visible.
    if (f)
        pieces.assign(1, w);
    const TSetLine S = FigureLineStyle(Param.lpPlot, h, f);
    for (const TEllipse& p : pieces) {
        double ea = p.dRad, b = p.dS1, c = p.dS2;
        // A mirror negates the axis angle and both ends, and the ends change places to keep the
        // direction.
        if (F->RevY != 0) {
            ea = NormalizeRad(2 * kPi - ea);
            const double nb = NormalizeRad(2 * kPi - c), nc = NormalizeRad(2 * kPi - b);
            b = nb;
            c = nc;
        }
        // The ends are measured from the major axis, so the quarter turn goes into the axis angle
        // alone while the ends are just negated and swapped.
        if (F->bSurvey != 0) {
            ea = kPi / 2 - ea;
            const double nb = NormalizeRad(-c), nc = NormalizeRad(-b);
            b = nb;
            c = nc;
        }
        const double g = FieldUnitLength(F, FieldLength(F, h->lpParent, p.dR1));
        const double l = FieldUnitLength(F, FieldLength(F, h->lpParent, p.dR2));
        // Taken from the piece's own angles, because the normalized b and c of a full turn
        // coincide.
        const bool whole = std::fabs(p.dS2 - p.dS1) >= 2 * kPi - 1e-12;
        // The ends are angles seen from the centre, while the entity takes ellipse parameters; on
        // a circle the two would be the same.
        double sp = whole ? 0 : TEllipse::EllipseToCircleAngle(p.dR1, p.dR2, b);
        double epar = whole ? 2 * kPi : TEllipse::EllipseToCircleAngle(p.dR1, p.dR2, c);
        if (std::fabs(sp) < 1e-8)
            sp = 0;
        if (std::fabs(epar) < 1e-8)
            epar = 0;
        if (g < 1e-6 || std::fabs(l / g) < 1e-6)
            break;
        SetAttrs(Param, h, S);
        const TOdaPoint centre = Out(F, p.dX, p.dY, p.dZ);
        // The major axis is a vector from the centre, not a point; the minor axis is given by the
        // ratio l / g.
        const TOdaPoint major{g * std::cos(ea), g * std::sin(ea), 0};
        St().W->odaAddEllipse(St().H, &centre, &major, l / g, sp, epar, f ? 1 : 0);
    }
}

// A solid hatch: filled closed outlines with switch 6 and no holes,
// otherwise its boundaries and holes as polygons.
void WriteSolidHatch(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!Item(h, item) || !h->lpData)
        return;
    const THatchSolid& hs = *static_cast<const THatchSolid*>(h->lpData);
    std::vector<TPolyLine> outer, holes;
    const TScopeRestore guard([&a = outer, &b = holes] {
        dclpFreePolyLines(a);
        dclpFreePolyLines(b);
    });
    GetHatchAreas(
        outer, holes,
        [&](const TPolyLine& area, std::vector<TPolyLine>& pieces) { dclpAreaClp(*item, area, pieces); }, hs);
    const TDxfOutInfo* F = Param.FieldAlign;
    if (GetHatchSolid() && holes.empty()) {
        const TSetLine S = FigureLineStyle(Param.lpPlot, h, true);
        for (const TPolyLine& b : outer) {
            if (b.nN <= 2)
                continue;
            std::vector<TOdaPoint> pts;
            for (int32_t i = 0; i < b.nN; ++i)
                pts.push_back(Out(F, b.lpPoint[i]));
            SetAttrs(Param, h, S);
            // The two -1 values mark the outline as closed and filled. The route is open only
            // without holes, as a single outline cannot express them.
            St().W->odaAddPolyline(St().H, int32_t(pts.size()), pts.data(), -1, -1);
        }
        return;
    }
    // The areas are cut already: written with the block's clipping off.
    TDxfOutInfo f = *F;
    f.ClipFlg = 0;
    TBlockFieldItem whole;
    whole.Assign(h->lpParent, f);
    // The previous override is kept and put back on leaving, because this can run inside another
    // one, for example for figures written by WriteExpandedSolidHatches.
    const TScopedSetter keepBlock(St().OverrideBlock);
    const TScopedSetter keepItem(St().OverrideItem);
    St().OverrideBlock = h->lpParent;
    St().OverrideItem = &whole;
    TOutParamRec param = Param;
    // The parameters must name the same unclipped record that Item now returns, so that cutting
    // and transforming agree.
    param.FieldAlign = whole.Field();
    for (auto* v : {&outer, &holes})
        for (const TPolyLine& b : *v)
            if (b.nN > 2)
                WritePolygonPoints(param, h, b);
}

// A linear dimension: aligned, or rotated when its direction is fixed.
void WriteLineDim(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!Item(h, item) || !h->lpData)
        return;
    const TBrelLineDim& dim = *static_cast<const TBrelLineDim*>(h->lpData);
    TLine flat = dim.Line;
    flat.dZ1 = flat.dZ2 = 0;
    std::vector<TLine> pieces;
    // Only tells whether the measured line is visible, and at height 0. The dimension itself is
    // written whole.
    dclpLineClp(*item, flat, pieces);
    if (pieces.empty())
        return;
    TLineDimParam D;
    if (!MakeLineDimParam(Param.lpPlot, Param.FieldAlign, h, D))
        return;
    const TDxfOutInfo* F = Param.FieldAlign;
    const TPlotCtl* P = Param.lpPlot;
    const TBlock* B = h->lpParent;
    SetAttrs(Param, h, FigureLineStyle(P, h, false));
    St().W->odaSetColorNo(St().H, 1, uint32_t(h->nColor));
    // "<>" is the placeholder that CAD programs replace with the measured length; otherwise the
    // drawing's own text is fixed in the entity.
    const std::string text = GetDimMeasured() ? std::string("<>") : D.szText;
    const TSetDStyle* ds =
        dim.nDimStyle >= 0 && dim.nDimStyle < kStyleCount ? P->lpDStyle[dim.nDimStyle] : nullptr;
    TTableList& dims = St().Tables.DimStyleTbl();
    const int32_t di = ds ? dims.IndexOf(ds) : -1;
    const std::u16string dsName = di >= 0 ? AnsiText(dims.GetItems(di)->DxfName) : std::u16string();
    // A null name stands for no style of its own, when the style number is out of range, unset or
    // missing from the table.
    St().W->odaSetDimStyle(St().H, 0, dsName.empty() ? nullptr : dsName.c_str());
    const TOdaPoint p1 = Out(F, D.ax1, D.ay1, 0), p2 = Out(F, D.bx1, D.by1, 0), pl = Out(F, D.bx3, D.by3, 0);
    double len = 0, th = 0;
    const int32_t textNo = ds ? ds->nTextNo : 0;
    GetTextExtent(Param.lpView, P, B, F, textNo, dim.dHeight, false, D.szText.c_str(), len, th);
    // Divides by the font's size factor, just as WriteTextStyles does for the style heights, so
    // that both match.
    if (!IsRawTextHeight() && ds) {
        const TSetText* t = textNo >= 0 && textNo < kStyleCount ? P->lpText[textNo] : nullptr;
        const int32_t fi = t ? St().Fonts.IndexOf(t) : -1;
        if (fi >= 0 && St().Fonts.Items(fi)->TTFSizeFact != 0)
            th /= St().Fonts.Items(fi)->TTFSizeFact;
    }
    th = FieldUnitLength(F, FieldLength(F, B, th));
    const double length = FieldUnitLength(F, FieldLength(F, B, FieldFigureScale(F, B) / 2));
    // The text's position along the line (at the first or second end, or
    // outside them) and its placement above the line.
    const int32_t pos = dim.nStyles[0];
    const int32_t vert = pos == 0 ? 1 : pos == 1 ? 2 : pos == 3 ? 3 : pos == 4 ? 4 : 0;
    const int32_t place = dim.nStyles[3];
    const int32_t hor = place == 1 ? 2 : place == 2 ? 4 : 1;
    const int32_t flags = dim.nStyle & 31;
    // Turned across the line, less the extension lines' slant, when both
    // the offset and the slant are set.
    double textRot = 0;
    // With a positive offset and a slant of 0.1 the turn is -pi/2 - 0.1, normalized to about 4.61.
    // For axis mode 2 the quarter turn has the opposite sign.
    if (dim.dDimDist != 0 && dim.dStyle != 0) {
        double q = dim.dDimDist > 0 ? -kPi / 2 : kPi / 2;
        if (F->bSurvey == 2)
            q = -q;
        textRot = NormalizeRad(q - dim.dStyle);
    }
    const std::u16string t16 = Utf8ToUtf16(FromAnsi(text));
    const std::u16string n1 = Utf8ToUtf16(D.Arrow1.szArrowName), n2 = Utf8ToUtf16(D.Arrow2.szArrowName);
    const char16_t* a1 = n1.empty() ? nullptr : n1.c_str();
    const char16_t* a2 = n2.empty() ? nullptr : n2.c_str();
    // A rotated dimension measures along the fixed direction DimS, converted to an output angle;
    // an aligned one takes its direction from the two points.
    if (dim.nDirMode != 0)
        St().W->odaAddRotatedDimension(St().H, &p1, &p2, &pl, FieldOutAngle(F, D.DimS), t16.c_str(), a1, a2,
                                       th, vert, hor, length, flags, textRot);
    else
        St().W->odaAddAlignedDimension(St().H, &p1, &p2, &pl, t16.c_str(), a1, a2, th, vert, hor, length,
                                       flags, textRot);
}

// Replaces every match, ignoring the case of ASCII letters. from must not be empty: the search
// would find it at the same place again and never advance.
std::string ReplaceNoCase(std::string s, const std::string& from, const std::string& to) {
    auto lower = [](std::string t) {
        for (auto& c : t)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return t;
    };
    std::string r;
    // Lowering keeps the length, so positions found in the lowered copy are valid in s, whose own
    // spelling is kept outside the matches.
    const std::string ls = lower(s), lf = lower(from);
    size_t at = 0;
    // The search goes on behind the match in the source, so inserted text is not searched again.
    // That lets "^" be replaced by "^ " without looping.
    for (size_t k; (k = ls.find(lf, at)) != std::string::npos; at = k + from.size())
        r += s.substr(at, k - at) + to;
    return r + s.substr(at);
}

// A single-line text: cell and character heights, its turn, its visible
// box, then one text entity on its baseline.
// A text's height as the style's TrueType size factor gives it (a) and its
// character height (v), scaled from the sheet as the text's block or view
// has it.
void DwgTextHeights(const TText& t, const TSetText* style, const TDxfOutInfo* F, const TBlock* B,
                    const TSetViewAngle* V, double& a, double& v) {
    double fact = 1.0;
    if (style) {
        const int32_t i = St().Fonts.IndexOf(style);
        if (i >= 0)
            fact = St().Fonts.Items(i)->TTFSizeFact;
    }
    const bool fontMode = GetMFontMode();
    // dHeight is either the factored height or the character height, and the other one is derived.
    // With a factor of 1.25 and a height of 5, this branch gives a = 5 and v = 6.25, the other one
    // v = 5 and a = 4.
    if ((t.StrHeightMode == 1 && fontMode) || IsRawTextHeight()) {
        a = t.dHeight;
        v = a * fact;
    } else {
        v = t.dHeight;
        a = fact != 0 ? v / fact : v;
    }
    // The first matching case decides: a text that keeps its own height, then a block with its own
    // scale (500 gives 0.5), then a mirrored field, and last the view's scale, 1000 when there is
    // no view.
    double k;
    if (fontMode && t.StrHeightMode == 1)
        k = 1;
    else if (B && B->nSpMode != 0)
        k = B->SpInfo.SpScale / 1000.0;
    else if (F->RevY != 0)
        k = 1;
    else
        k = (V ? V->nScale : 1000) / 1000.0;
    // In this mode the height counts screen pixels, which are turned into millimetres on top of
    // the scale.
    if (fontMode && t.StrHeightMode == 2)
        k *= EngineScreenMMPerPixel();
    v *= k;
    a *= k;
}

// A text's box on the drawing (its length from its characters, placed by
// its base point code and its move), with the move and the across sign
// the insertion point takes too.
void DwgTextBox(const std::string& str, const TText& t, double v, const TBlock* B, const TDxfOutInfo* F,
                double ang, TPointX box[4], double& mx, double& my, double& sign) {
    int32_t narrow, wide1, dbl;
    CountTextChars(str.c_str(), narrow, wide1, dbl);
    // An estimate without font data: half a cell for each narrow or single wide character and a
    // full cell for each double one. At height 4, six halves and two doubles give 4 * (3 + 2) =
    // 20.
    const double W = v * (0.5 * (narrow + wide1) + dbl);
    const int32_t base = t.nBase;
    // The base code's tens place the text along the line (1 start, 2 middle, 3 end) and its units
    // across it (0 bottom, 1 middle, 2 top). Code 21 thus shifts by -W / 2 and -v / 2.
    double uo = 0, to = 0;
    if (base >= 20 && base <= 22)
        uo = -W / 2;
    else if (base >= 30 && base <= 32)
        uo = -W;
    if (base == 11 || base == 21 || base == 31)
        to = -v / 2;
    else if (base == 12 || base == 22 || base == 32)
        to = -v;
    const double bs = FieldFigureScale(F, B);
    mx = t.dMvX * bs, my = t.dMvY * bs;
    // Such a block counts its across direction the other way, so shifts across the text change
    // sign. The caller applies the same sign to the insertion point, which keeps box and text
    // together.
    sign = (B && B->nSpMode != 0 && B->nPlotMode == 1) ? -1.0 : 1.0;
    const double along[4] = {uo + mx, uo + mx + W, uo + mx + W, uo + mx};
    const double across[4] = {to + my, to + my, to + my + v, to + my + v};
    for (int i = 0; i < 4; ++i) {
        nubXY2Gbld(0, t.dX, t.dY, ang, along[i], across[i] * sign, &box[i].dX, &box[i].dY);
        box[i].dZ = 0;
    }
}

void WriteDwgTextFigure(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!Item(h, item) || !h->lpData)
        return;
    const TText& t = *static_cast<const TText*>(h->lpData);
    if (!t.lpStr)
        return;
    std::string str(t.lpStr);
    // A text of nothing but blanks and line breaks gives no entity.
    if (str.find_first_not_of(" \t\r\n") == std::string::npos)
        return;
    const TDxfOutInfo* F = Param.FieldAlign;
    const TPlotCtl* P = Param.lpPlot;
    const TSetViewAngle* V = Param.lpView;
    const TBlock* B = h->lpParent;
    const TSetText* style = (h->nAttr >= 0 && h->nAttr < kStyleCount) ? P->lpText[h->nAttr] : nullptr;
    double a, v;
    DwgTextHeights(t, style, F, B, V, a, v);
    // "%%S" stands for the scale of the view, and becomes 0 when there is no view.
    str = ReplaceNoCase(str, "%%S", std::to_string(V ? V->nScale : 0));
    // In DXF text a caret introduces a control code and caret plus space means the caret itself.
    // The box below is therefore measured with the added space.
    str = ReplaceNoCase(str, "^", "^ ");
    const int32_t flags = t.nLen[1];
    double ang = t.dS;
    // Flag 1 takes the turn of field and block back out of the angle, so the text does not turn
    // with them.
    if (flags & 1)
        ang = NormalizeRad(t.dS - F->dAngle - F->dBlkAngle);
    else if (F->RevY != 0)
        ang = 2 * kPi - t.dS;
    double outAng, dirAng;
    FieldTextAngle(F, ang, outAng, dirAng);
    outAng = NormalizeRad(outAng);
    dirAng = NormalizeRad(dirAng);
    // Rounding noise around 0 is removed because the test below compares the direction with pi.
    if (std::fabs(dirAng) < 1e-8)
        dirAng = 0;
    // Tells whether the text must be turned round to stay readable: flag 2 does so for directions
    // above pi, flag 4 for the others. Flag 1 rules both out.
    const bool turned = !(flags & 1) && (((flags & 2) && dirAng > kPi) || ((flags & 4) && dirAng <= kPi));
    TPointX box[4];
    double mx, my, sign;
    DwgTextBox(str, t, v, B, F, ang, box, mx, my, sign);
    const int32_t base = t.nBase;
    // The test uses the estimated box and the text is written whole or not at all.
    if (!dclpRectVisible(*item, box))
        return;
    double ix, iy;
    nubXY2Gbld(0, t.dX, t.dY, ang, mx, my * sign, &ix, &iy);
    int hc = (base >= 10 && base <= 12) ? 0 : (base >= 20 && base <= 22) ? 1 : 2;
    int vc = (base == 11 || base == 21 || base == 31) ? 2 : (base == 12 || base == 22 || base == 32) ? 3 : 1;
    // A half turn about the alignment point would move the text to its other side, so the
    // alignment is reversed too. Start and bottom (hc 0, vc 1) become end and top (hc 2, vc 3);
    // the middles stay.
    if (turned) {
        outAng += kPi;
        if (hc != 1)
            hc = 2 - hc;
        if (vc != 2)
            vc = 4 - vc;
    }
    THeader c = *h;
    c.nAttr = -1;
    // Texts are written with an empty line style, so only layer, colour and block come from the
    // figure.
    SetAttrs(Param, &c, TSetLine{});
    const std::u16string styleName = AnsiText(St().Fonts.GetDxfStyle(P, h->nAttr));
    St().W->odaSetTextStyle(St().H, 0, styleName.empty() ? nullptr : styleName.c_str());
    TOdaPoint at = Out(F, ix, iy, t.dZ);
    const double height = FieldUnitLength(F, FieldLength(F, B, a));
    const double rot = FieldOutAngle(F, outAng);
    // A text aligned by its top (middle) has its baseline its height (half
    // of it) below the alignment point, as a top-aligned TEXT is placed
    // from its alignment point (and the DXF export writes it): the text
    // goes in at that baseline.
    if (vc == 2 || vc == 3) {
        // For a top alignment, height 4 and no turn, the point moves down by 4; turned by 90
        // degrees it moves by +4 in x, which is below the text then.
        const double d = height * (vc == 2 ? 0.5 : 1.0);
        at.X += d * std::sin(rot);
        at.Y -= d * std::cos(rot);
    }
    const std::u16string text = Utf8ToUtf16(FromAnsi(str));
    // The code has no units digit, only 10, 20 or 30, as the shift above has already taken care of
    // the vertical alignment.
    St().W->odaAddText(St().H, &at, rot, height, 1.0, 10 * (hc + 1), text.c_str());
}

// Extent of one character of an SXF text in a face at 256 pixels, by the
// engine's text metric.
void MeasureChar(const std::string& face, const std::string& ch, double& w, double& h) {
    TextExtentOfFont(FromAnsi(face), 0, FromAnsi(ch), 256, w, h);
}

// The characters of a code-page text, a double-byte character as one.
std::vector<std::string> TextChars(const std::string& s) {
    std::vector<std::string> r;
    for (size_t i = 0; i < s.size();) {
        const auto c = uint8_t(s[i]);
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        const size_t n = lead && i + 1 < s.size() ? 2 : 1;
        r.push_back(s.substr(i, n));
        i += n;
    }
    return r;
}

// An SXF text: one text of the whole line (mode 1) or one text per
// character down its column (mode 2).
void WriteSxfText(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!Item(h, item) || !h->lpData)
        return;
    TText_Struct T;
    std::memcpy(static_cast<void*>(&T), h->lpData, sizeof T);
    TPointX box[4];
    if (!GetSxfTextBox(box, T) || !dclpRectVisible(*item, box))
        return;
    const TDxfOutInfo* F = Param.FieldAlign;
    const TPlotCtl* P = Param.lpPlot;
    const TSetViewAngle* V = Param.lpView;
    // The text field has a fixed size and may lack a terminator.
    std::string str(T.str, strnlen(T.str, sizeof T.str));
    str = ReplaceNoCase(str, "%%S", std::to_string(V ? V->nScale : 0));
    str = ReplaceNoCase(str, "^", "^ ");
    if (str.empty() || (T.direct != 1 && T.direct != 2))
        return;
    double a = T.angle * kPi / 180.0;
    if (F->AngleFlg != 0)
        a += F->dAngle;
    double rot = a + F->dBlkAngle;
    // With the axes exchanged, angles count from the other axis and in the other sense.
    if (F->bSurvey != 0)
        rot = kPi / 2 - rot;
    const TSetText* style = (h->nAttr >= 0 && h->nAttr < kStyleCount) ? P->lpText[h->nAttr] : nullptr;
    const int32_t fi = style ? St().Fonts.IndexOf(style) : -1;
    const std::string face =
        fi >= 0 ? St().Fonts.Items(fi)->DxfName : std::string(ToAnsi("ＭＳ ゴシック").view());
    double fact = fi >= 0 ? St().Fonts.Items(fi)->TTFSizeFact : 1.0;
    // Heights are divided by this factor below, so 0 is replaced by 1.
    if (fact == 0)
        fact = 1.0;
    const int32_t bp = T.b_pnt;
    // Base points count from 1 to 9 in rows of three, bottom row first: 5 is the centre of the
    // middle row and gives hc 1 and vc 2.
    const int hc = (bp == 2 || bp == 5 || bp == 8) ? 1 : (bp == 3 || bp == 6 || bp == 9) ? 2 : 0;
    const int vc = (bp >= 4 && bp <= 6) ? 2 : (bp >= 7 && bp <= 9) ? 3 : 1;
    const double dir = T.angle * kPi / 180.0, H = T.height, W = T.width;
    const std::vector<std::string> chars = TextChars(str);
    const std::u16string styleName = AnsiText(face);
    auto text = [&](double x, double y, double height, double widthFactor, int32_t code,
                    const std::string& t) {
        THeader c = *h;
        c.nAttr = -1;
        SetAttrs(Param, &c, TSetLine{});
        St().W->odaSetTextStyle(St().H, 0, styleName.c_str());
        const TOdaPoint at = Out(F, x, y, 0);
        const std::u16string t16 = AnsiText(t);
        St().W->odaAddText(St().H, &at, rot, FieldUnitLength(F, height), widthFactor, code, t16.c_str());
    };
    if (T.direct == 1) {
        double sum = 0;
        for (const std::string& ch : chars) {
            double ew = 0, eh = 0;
            MeasureChar(face, ch, ew, eh);
            // The character's natural width at height H. One with no measured height is left out,
            // which avoids dividing by zero.
            if (eh > 0)
                sum += H * ew / eh;
        }
        // Stretches or squeezes the line to the stored width: with W of 20 and a natural length of
        // 25 the factor is 0.8. Without any measured width it stays 1.
        const double widthFactor = sum > 0 ? W / sum : 1.0;
        // The figure's position is the point its alignment names.
        text(T.text_x, T.text_y, H / fact, widthFactor, 10 * (hc + 1) + (vc == 2 ? 1 : vc == 3 ? 2 : 0), str);
        return;
    }
    const int32_t n = int32_t(chars.size());
    // The cell height left after the gaps: H of 23, a gap of 1 and 4 characters give (23 - 3) / 4
    // = 5. n is at least 1, since an empty text has returned above.
    const double m = (H - T.spc * (n - 1)) / n;
    // Gaps that use up the whole height leave no cell, and the text is dropped.
    if (!(m > 0))
        return;
    // Each character is centred in the column (code 20), so the position moves from the base point
    // to the column's middle.
    const double along = hc == 0 ? W / 2 : hc == 2 ? -W / 2 : 0;
    // The height of the column's top above the base point; the loop works downwards from there.
    double across = vc == 1 ? H : vc == 2 ? H / 2 : 0;
    for (const std::string& ch : chars) {
        across -= m + T.spc;
        double x, y;
        nubXY2Gbld(2, T.text_x, T.text_y, dir, along, across, &x, &y);
        text(x, y, m / fact, W / m, 20, ch);
    }
}

void WriteTextStyles(const std::vector<TPlotCtl*>& plots, TPlotCtl* main) {
    TFontList& fl = St().Fonts;
    // Every text style is registered, used or not, because WriteDimStyles and the text writers
    // look styles up in this list later. Only the fonts in use are written below.
    for (TPlotCtl* p : plots)
        for (int32_t i = 0; i < kStyleCount; ++i)
            if (p->lpText[i])
                fl.AddFont(p, i);
    const double s = std::fabs(main->lpViewAngle[0] ? main->lpViewAngle[0]->nScale : 1000) / 1000.0;
    for (int32_t r = 0; r < fl.Count(); ++r) {
        const TFontRec* rec = fl.Items(r);
        const TSetText* used = nullptr;
        for (const auto& f : rec->FFontInfo) {
            const TSetText* t = f.P->lpText[f.AttrIdx];
            if (t && St().Tables.SearchText(t) >= 0) {
                // Several styles can share a font record. The first one the tables refer to
                // supplies the height, and a record without any is not written.
                used = t;
                break;
            }
        }
        if (!used)
            continue;
        double H = used->fHeight * s;
        if (!IsRawTextHeight() && rec->TTFSizeFact != 0)
            H /= rec->TTFSizeFact;
        const std::u16string n = AnsiText(rec->DxfName);
        St().W->odaAddTextStyle(St().H, n.c_str(), n.c_str(), nullptr, 0.0, H, 1.0, 0);
    }
}

// The sheet frames of the main drawing, never clipped: the clip window's
// corners for the inner paper line, the field's for the outer one.
void WritePaperFrames(TPlotCtl* P, const TDxfOutInfo& AF) {
    TBlock* first = P->lpTopBlock;
    TBlockFieldItem* item = nullptr;
    if (!first || !St().Fields.Find(first, item) || !item)
        return;
    TDxfOutInfo f = *item->Field();
    f.ClipFlg = 0;
    TBlockFieldItem whole;
    whole.Assign(first, f);
    // Every figure made below has this block as parent, so Item returns the unclipped record for
    // it.
    St().OverrideBlock = first;
    St().OverrideItem = &whole;
    // Declared after the record it guards, so the pointers are cleared before that record goes
    // away.
    const TScopeRestore reset([] {
        St().OverrideBlock = nullptr;
        St().OverrideItem = nullptr;
    });
    TOutParamRec param;
    param.lpView = P->lpViewAngle[0];
    param.lpPlot = P;
    param.FieldAlign = whole.Field();
    param.Oda = uintptr_t(St().H);
    for (int k = 0; k < 2; ++k) {
        const TLineState& ls = k == 0 ? P->PaperLine.InPaperLine : P->PaperLine.OutPaperLine;
        if (ls.nFlg == 0)
            continue;
        // A sheet without margins: the paper is the frame, written once.
        if (k == 1 && P->PaperLine.InPaperLine.nFlg != 0 && SameSheetFrames(AF))
            continue;
        TPointX pts[4];
        // Both rectangles are read as four consecutive corner points.
        std::memcpy(pts,
                    k == 0 ? static_cast<const void*>(&AF.ClipRect) : static_cast<const void*>(&AF.FieldRect),
                    sizeof pts);
        // Four coinciding corners mean that the rectangle was not set, so there is no frame to
        // write.
        bool degenerate = true;
        for (int i = 1; i < 4; ++i)
            degenerate = degenerate && pts[i].dX == pts[0].dX && pts[i].dY == pts[0].dY;
        if (degenerate)
            continue;
        // A header that lives only for this call, with just the fields filled in that the polygon
        // route reads. Its data points at the local corners.
        THeader h{};
        h.nType = BREL_POLYGON;
        h.nLayer = uint16_t(ls.nLayer);
        h.nAttr = int16_t(ls.nPenNo);
        h.nColor = ls.nColorNo;
        h.lpParent = first;
        h.bPlot = true;
        TPolyLine pl{4, pts};
        h.lpData = &pl;
        WritePolygonPoints(param, &h, pl);
    }
}

// The drawing's user coordinate system in output coordinates, its origin
// moved back by the list entry's origin; none: the world system.
void WriteUCS(const TBrelUCS* U, const TBlock* B, const TPointX& O) {
    TBlockFieldItem* item = nullptr;
    if (!U || !U->Enabled() || !B || !St().Fields.Find(B, item) || !item) {
        // The writer keeps its coordinate system between drawings, so one without a system of its
        // own has to clear that of the drawing before.
        St().W->odaClearUCS(St().H);
        return;
    }
    const TDxfOutInfo* F = item->Field();
    const TPointX ins = U->InsPnt();
    const TOdaPoint p0 = Out(F, ins);
    auto axis = [&](const TPointX& a) {
        // An axis is transformed as the difference of two points, which cancels the shift, and
        // then brought to length 1.
        const TOdaPoint q = Out(F, TPointX(ins.dX + a.dX, ins.dY + a.dY, ins.dZ + a.dZ));
        double x = q.X - p0.X, y = q.Y - p0.Y, z = q.Z - p0.Z;
        const double l = std::sqrt(x * x + y * y + z * z);
        return l > 0 ? TOdaPoint{x / l, y / l, z / l} : TOdaPoint{};
    };
    const TOdaPoint X = axis(U->XAxis()), Y = axis(U->YAxis());
    // This is Y cross X, not X cross Y, to match the order in which the axes are handed over
    // below. With X (0, 1, 0) and Y (1, 0, 0) it gives (0, 0, 1).
    TOdaPoint Z{Y.Y * X.Z - Y.Z * X.Y, Y.Z * X.X - Y.X * X.Z, Y.X * X.Y - Y.Y * X.X};
    const double zl = std::sqrt(Z.X * Z.X + Z.Y * Z.Y + Z.Z * Z.Z);
    if (zl > 0)
        Z = {Z.X / zl, Z.Y / zl, Z.Z / zl};
    const double ox = FieldUnitLength(F, O.dX), oy = FieldUnitLength(F, O.dY),
                 oz = FieldUnitLength(F, std::isnan(O.dZ) ? 0.0 : O.dZ);
    // Steps back along the output axes by the list entry's origin. With p0 (100, 50, 0), X (0, 1,
    // 0) and an origin of 10 in X, the result is (100, 40, 0).
    const TOdaPoint origin{p0.X - X.X * ox - Y.X * oy - Z.X * oz, p0.Y - X.Y * ox - Y.Y * oy - Z.Y * oz,
                           p0.Z - X.Z * ox - Y.Z * oy - Z.Z * oz};
    // Y goes in as the first axis and X as the second. Changing this order means changing the
    // cross product for Z as well.
    St().W->odaSetUCS(St().H, &origin, &Y, &X);
}

// Sends one figure to the writer for its type. Figures and layers that are not for output are
// dropped here, so the single writers do not test for that.
void WriteDwgFigure(const TOutParamRec& Param, THeader* h) {
    if (!IsOutputFigure(Param.lpPlot, h, Param.FieldAlign) || !IsOutputLayer(h->nLayer, Param.FieldAlign))
        return;
    switch (h->nType) {
    case BREL_POINT:
    case BREL_POINTZ:
        if (h->lpData)
            WritePointAt(Param, h, *static_cast<const TPointX*>(h->lpData), h->nColor);
        break;
    case BREL_POINTCLOUD:
        if (const TBrelPointCloud* c = h->PointCloud())
            for (int32_t i = 0; i < c->nN; ++i)
                WritePointAt(Param, h, c->lpPoint[i].Pnt, c->lpPoint[i].nColor);
        break;
    case BREL_LINE:
        WriteDwgLineFigure(Param, h);
        break;
    case BREL_LINE2:
        WriteLine2(Param, h);
        break;
    case BREL_CIRCLE:
        WriteDwgArcFigure(Param, h);
        break;
    case BREL_RECT:
        if (h->lpData) {
            const TRectX& r = *static_cast<const TRectX*>(h->lpData);
            TPointX pts[4] = {
                {r.dX1, r.dY1, r.dZ}, {r.dX2, r.dY1, r.dZ}, {r.dX2, r.dY2, r.dZ}, {r.dX1, r.dY2, r.dZ}};
            WritePolygonPoints(Param, h, TPolyLine{4, pts});
        }
        break;
    case BREL_POLYLINE:
        WriteDwgPolylineFigure(Param, h);
        break;
    case BREL_NURBS:
        // A curve figure: its drawn points through the polyline core.
        if (h->lpData) {
            const TBrelNurbs& n = *static_cast<const TBrelNurbs*>(h->lpData);
            WritePolylineCore(Param, h, TPolyLine{n.nPoint, n.lpPoint}, false);
        }
        break;
    case BREL_POLYGON:
        WriteDwgPolygonFigure(Param, h);
        break;
    case BREL_LINEOFFSET:
        // The offset line is worked out elsewhere; WriteDwgLineFigure is handed over to write what
        // results.
        WriteOffsetLine(Param, h, WriteDwgLineFigure);
        break;
    case BREL_ELLIPSE:
        WriteEllipse(Param, h);
        break;
    case BREL_LINEDIM:
        WriteLineDim(Param, h);
        break;
    case BREL_TEXT:
        WriteDwgTextFigure(Param, h);
        break;
    case BREL_SXFTEXT:
        WriteSxfText(Param, h);
        break;
    case BREL_HATCHSOLID:
        WriteSolidHatch(Param, h);
        break;
    case BREL_DIBDATA:
        WriteRaster(Param, h);
        break;
    default:
        // The figures every writer decomposes alike.
        WriteComposedFigure(Param, h);
        break;
    }
}

// Writes h, or the run of line figures from h on cut in one call (each as
// WriteDwgFigure writes it); the header after what was written.
THeader* WriteDwgFigures(const TOutParamRec& Param, THeader* h, TLineRunClip& run) {
    return run.Write(
        h,
        [&](THeader* x) {
            TBlockFieldItem* item = nullptr;
            // Returns null for a figure without a clip record.
            return Item(x, item) ? item : nullptr;
        },
        [&](THeader* x) {
            // The same test as in WriteDwgFigure; it is repeated because lines written as a run go
            // straight to WriteDwgLinePieces and bypass it.
            return IsOutputFigure(Param.lpPlot, x, Param.FieldAlign) &&
                   IsOutputLayer(x->nLayer, Param.FieldAlign);
        },
        [&](THeader* x) { WriteDwgFigure(Param, x); },
        [&](THeader* x, std::span<const TLine> pieces) { WriteDwgLinePieces(Param, x, pieces); });
}

// Installs this format's writers for the shared code that breaks figures down. The setting is
// global, so DovToDwgRun installs it anew at the start of each run.
void SetWriteProcs_DWG() {
    TWriteProcs p;
    p.WriteHeaderProc = WriteDwgFigure;
    p.WriteLineProc = WriteDwgLineFigure;
    p.WriteCircleProc = WriteDwgCircleFigure;
    p.WriteArcProc = WriteDwgArcFigure;
    p.WritePolylineProc = WriteDwgPolylineFigure;
    p.WritePolygonProc = WriteDwgPolygonFigure;
    p.WriteTextProc = WriteDwgTextFigure;
    SetWriteProcs(std::move(p));
}

// ---- tables

void WriteArrowBlocks() {
    IDwgateWriter& W = *St().W;
    const TOdaHandle h = St().H;
    struct TOpen {
        IDwgateWriter& W;
        TOdaHandle h;
        // Goes back to model space on every way out, so that later entities do not land in the
        // last block. Exceptions are swallowed, as one leaving a destructor during unwinding would
        // end the program.
        ~TOpen() {
            try {
                W.odaOpenModelSpace(h);
            } catch (...) {
            }
        }
    } open{W, h};
    // Everything is set to ByBlock, with weight -2 and colour 0 being the DXF values for it, so an
    // arrow takes its look from the dimension that uses it.
    W.odaSetLineType(h, 0, u"ByBlock");
    W.odaSetLineWeight(h, 0, -2);
    W.odaSetLayer(h, 0, u"ByBlock");
    W.odaSetColorNo(h, 0, 0);
    const TOdaPoint base{0, 0, 0}, a{-1, 0, 0};
    W.odaAddBlock(h, u"Kel_ARROW_NONE", &base);
    W.odaOpenBlock(h, u"Kel_ARROW_NONE");
    W.odaAddLine(h, &a, &base);
    for (const auto& [name, style] : ArrowNameList()) {
        std::string upper = name;
        for (auto& c : upper)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        // The name already written above is left out in any spelling, as are entries without a
        // style and arrows of no shape.
        if (upper == "KEL_ARROW_NONE" || !style || style->Arrow.lFlg == kAwNone)
            continue;
        TDXFArrow A;
        // Arrows are drawn at unit size with the tip at (0, 0) and the tail at x = -1; their real
        // size comes from the dimension.
        MakeDxfArrow(A, 0, 1.0, style);
        struct TL {
            double x1, y1, x2, y2;
        };
        std::vector<TL> full, up, down;
        if (A.dAngle == 0) {
            // Without an opening angle the arrow is a pair of parallel lines. Their distance is
            // relative to the width: 1 over 4 puts them at y = 0.25 and -0.25.
            const double y = A.dWidth != 0 ? A.dDist / A.dWidth : 0;
            full = {{-1, y, 0, y}, {-1, -y, 0, -y}, {-1, 0, 0, 0}};
            up = {{-1, y, 0, y}, {-1, 0, 0, 0}};
            down = {{-1, -y, 0, -y}, {-1, 0, 0, 0}};
        } else {
            // At length 1 the wing's height is the tangent of half the opening: 60 degrees gives
            // about 0.577.
            const double y = std::tan(A.dAngle / 2);
            if (A.nPtn == kApClose) {
                full = {{-1, y, 0, 0}, {-1, -y, 0, 0}, {-1, 0, 0, 0}, {-1, y, -1, -y}};
                up = {{-1, y, 0, 0}, {-1, 0, 0, 0}, {-1, y, 0, 0}};
                down = {{-1, -y, 0, 0}, {-1, 0, 0, 0}, {0, 0, -1, -y}};
            } else {
                full = {{-1, y, 0, 0}, {-1, -y, 0, 0}, {-1, 0, 0, 0}};
                up = {{-1, y, 0, 0}, {-1, 0, 0, 0}};
                down = {{-1, -y, 0, 0}, {-1, 0, 0, 0}};
            }
        }
        const std::u16string n = Utf8ToUtf16(name);
        // Each arrow yields three blocks: the whole shape, the upper half with "_U" and the lower
        // half with "_D".
        const std::pair<std::u16string, const std::vector<TL>*> blocks[3] = {
            {n, &full}, {n + u"_U", &up}, {n + u"_D", &down}};
        for (const auto& [bn, lines] : blocks) {
            W.odaAddBlock(h, bn.c_str(), &base);
            W.odaOpenBlock(h, bn.c_str());
            for (const TL& l : *lines) {
                const TOdaPoint p1{l.x1, l.y1, 0}, p2{l.x2, l.y2, 0};
                W.odaAddLine(h, &p1, &p2);
            }
        }
    }
}

void WriteDimStyles(bool unitMm) {
    TTableList& dims = St().Tables.DimStyleTbl();
    for (int32_t i = 0; i < dims.Count(); ++i) {
        const TTableRec* r = dims.GetItems(i);
        if (!r || !r->P || !r->Table)
            continue;
        const TPlotCtl* P = r->P;
        const TSetDStyle& D = *r->Table;
        const double s2 = (P->lpViewAngle[0] ? P->lpViewAngle[0]->nScale : 1000) / 1000.0;
        // Returns the arrow's name, empty when there is none, and raises width to that arrow's
        // width if it is larger. Called for both arrows, it leaves the larger width in size.
        auto arrow = [&](int32_t no, double& width) {
            const TSetArrow* a = no >= 0 && no < kStyleCount ? P->lpArrow[no] : nullptr;
            const std::string name = a ? ArrowNameOf(a) : std::string();
            if (!name.empty()) {
                const double w = a->Arrow.FdWidth; // a packed field: read by value
                width = std::max(width, w);
            }
            return Utf8ToUtf16(name);
        };
        double size = 0;
        const std::u16string a1 = arrow(D.nArrowNo1, size), a2 = arrow(D.nArrowNo2, size);
        const std::u16string ts = AnsiText(St().Fonts.GetDxfStyle(P, D.nTextNo));
        // The text style is not an argument of odaAddDimStyle, so it is made current just before
        // the call.
        St().W->odaSetTextStyle(St().H, 0, ts.empty() ? nullptr : ts.c_str());
        const std::u16string n = AnsiText(r->DxfName);
        // Sizes are scaled from the sheet by the drawing's first view: a width of 3 at scale 500
        // is written as 1.5.
        St().W->odaAddDimStyle(St().H, n.c_str(), a1.empty() ? nullptr : a1.c_str(),
                               a2.empty() ? nullptr : a2.c_str(), size * s2, D.dBlank * s2, D.dExtLen * s2,
                               unitMm ? 1000 : 1);
    }
}

void WriteLineTypes(const std::vector<TPlotCtl*>& plots) {
    std::vector<std::pair<std::u16string, const TSetLine*>> names;
    std::set<std::u16string> used;
    for (TPlotCtl* p : plots)
        for (int32_t i = 0; i < kStyleCount; ++i) {
            const TSetLine* s = p->lpLine[i];
            // The same limit as in FigureLineStyle, which makes these styles "CONTINUOUS"; they
            // need no entry.
            if (!s || s->PtnCnt <= 1)
                continue;
            const std::string key = LineTypeKey(*s);
            // Equal patterns share one entry, across drawings too, and the first name found is
            // kept.
            if (St().LineTypes.count(key))
                continue;
            std::u16string name = ValidTableName(AnsiName(s->szName, sizeof s->szName));
            if (name.empty())
                name = u"NONAME";
            // Different patterns may carry the same name. The later ones are numbered, so a second
            // "DASH" becomes "DASH(1)" and a third "DASH(2)".
            if (used.count(name)) {
                for (int k = 1;; ++k) {
                    const std::u16string n = name + u"(" + Utf8ToUtf16(std::to_string(k)) + u")";
                    if (!used.count(n)) {
                        name = n;
                        break;
                    }
                }
            }
            used.insert(name);
            St().LineTypes[key] = name;
            names.emplace_back(name, s);
        }
    for (const auto& [name, s] : names) {
        const int32_t n = std::min(s->PtnCnt, 10);
        double len[10];
        // Strokes are positive and gaps negative, as line type tables expect: 5, 2, 1, 2 becomes
        // 5, -2, 1, -2. At most ten elements are written.
        for (int32_t i = 0; i < n; ++i)
            len[i] = i % 2 == 0 ? std::fabs(s->PtnLen[i]) : -std::fabs(s->PtnLen[i]);
        St().W->odaAddLineType(St().H, name.c_str(), name.c_str(), n, len);
    }
}

void WriteLayers(const std::vector<TPlotCtl*>& plots, const TDxfOutInfo* F) {
    std::set<std::u16string> done;
    for (TPlotCtl* p : plots)
        for (int32_t i = 0; i < kLayerCount; ++i) {
            const TSetLayer* l = p->lpLayer[i];
            // Only layers that the collected tables refer to and that are chosen for output get an
            // entry.
            if (!l || St().Tables.SearchLayer(l) < 0 || !IsOutputLayer(i, F))
                continue;
            const std::u16string name = ValidTableName(AnsiName(l->szName, sizeof l->szName));
            // Layers of several drawings with the same name become one entry, which takes its
            // colour, line type and visibility from the first.
            if (name.empty() || done.count(name))
                continue;
            if (GetDxfOutVTQ() && (name == u"SYSLAYER" || name == u"SYSLAYER_RST"))
                continue;
            done.insert(name);
            std::u16string lt = u"CONTINUOUS";
            const TSetLine* s = l->nLineNo >= 0 && l->nLineNo < kStyleCount ? p->lpLine[l->nLineNo] : nullptr;
            if (s && s->PtnCnt > 1) {
                // Needs the dictionary WriteLineTypes fills, so the line types have to be written
                // before the layers.
                const auto it = St().LineTypes.find(LineTypeKey(*s));
                if (it != St().LineTypes.end())
                    lt = it->second;
            }
            St().W->odaSetLineType(St().H, 0, lt.c_str());
            // The sign of the colour is dropped; visibility goes out through the flag of
            // odaAddLayer.
            St().W->odaSetColorNo(St().H, 0, uint32_t(std::abs(l->nColor)));
            St().W->odaAddLayer(St().H, name.c_str(), l->bVisible == 0 ? 1 : 0);
        }
}

// ---- hatch blocks

// The middle of the extent of a visible block's existing figures: first
// points of single-point figures, both ends of lines, every point of point
// lists; (0, 0) without any point.
void HatchBlockCentre(TPlotCtl* P, TBlock* b, double& cx, double& cy) {
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool any = false;
    auto add = [&](double x, double y) {
        // The first point sets all four limits, so the zeros they start with do not count. Points
        // at x = 100 and 300 give a centre of 200, where counting the zero would give 150.
        if (!any) {
            x0 = x1 = x;
            y0 = y1 = y;
            any = true;
        }
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    };
    auto addPoly = [&](const TPolyLine& pl) {
        for (int32_t i = 0; i < pl.nN && pl.lpPoint; ++i)
            add(pl.lpPoint[i].dX, pl.lpPoint[i].dY);
    };
    const bool visible = brelBlockVisible(P, b);
    for (THeader* h = b->lpTop; visible && h; h = h->lpNext) {
        if (!h->lpData || !brelExistHeader(P, h))
            continue;
        switch (h->nType) {
        case BREL_POINTZ:
        case BREL_LINE2:
            // Read through TPointX for both types, which relies on their data starting with X and
            // Y.
            add(static_cast<const TPointX*>(h->lpData)->dX, static_cast<const TPointX*>(h->lpData)->dY);
            break;
        case BREL_CIRCLE:
            add(static_cast<const TCircle*>(h->lpData)->dX, static_cast<const TCircle*>(h->lpData)->dY);
            break;
        case BREL_ELLIPSE:
            add(static_cast<const TEllipse*>(h->lpData)->dX, static_cast<const TEllipse*>(h->lpData)->dY);
            break;
        case BREL_LINE: {
            const TLine& l = *static_cast<const TLine*>(h->lpData);
            add(l.dX1, l.dY1);
            add(l.dX2, l.dY2);
            break;
        }
        case BREL_LINEOFFSET: {
            TBrelLineOffset o;
            std::memcpy(static_cast<void*>(&o), h->lpData, sizeof o);
            add(o.Line.dX1, o.Line.dY1);
            add(o.Line.dX2, o.Line.dY2);
            break;
        }
        case BREL_TEXT:
            add(static_cast<const TText*>(h->lpData)->dX, static_cast<const TText*>(h->lpData)->dY);
            break;
        case BREL_POINTCLOUD:
            if (const TBrelPointCloud* c = h->PointCloud())
                for (int32_t i = 0; i < c->nN; ++i)
                    add(c->lpPoint[i].Pnt.dX, c->lpPoint[i].Pnt.dY);
            break;
        case BREL_POLYLINE:
        case BREL_POLYGON:
            addPoly(*static_cast<const TPolyLine*>(h->lpData));
            break;
        case BREL_HATCHSOLID: {
            const THatchSolid& hs = *static_cast<const THatchSolid*>(h->lpData);
            addPoly(hs.Outer);
            for (int32_t i = 0; i < hs.nHole && hs.lpHole; ++i)
                addPoly(hs.lpHole[i]);
            break;
        }
        default:
            break;
        }
    }
    cx = any ? (x0 + x1) / 2 : 0;
    cy = any ? (y0 + y1) / 2 : 0;
}

// The hatch-pattern blocks (state bit 16) of every drawing as block
// definitions "HatchBlock<n>" based at the centre of their figures.
void WriteHatchBlocks(const std::vector<TPlotCtl*>& plots) {
    IDwgateWriter& W = *St().W;
    const TOdaHandle H = St().H;
    // Leaves the open block on every exit, as in WriteArrowBlocks, so the entities that follow go
    // to model space.
    struct TOpen {
        IDwgateWriter& W;
        TOdaHandle h;
        ~TOpen() {
            try {
                W.odaOpenModelSpace(h);
            } catch (...) {
            }
        }
    } open{W, H};
    int32_t n = 1;
    TLineRunClip run;
    for (TPlotCtl* p : plots)
        for (TBlock* b = p->lpTopBlock; b; b = b->lpNext) {
            const int32_t sxf = brelBlockSxfState(b);
            if (sxf >= 1 && sxf <= 5)
                continue;
            TDxfOutInfo* F = St().Fields.GetField(b);
            if ((b->nStateFlg & 0x10000) == 0)
                continue;
            // Counted over all drawings, so the names stay unique. Blocks without figures use up a
            // number too.
            const std::u16string name = u"HatchBlock" + Utf8ToUtf16(std::to_string(n++));
            double cx, cy;
            HatchBlockCentre(p, b, cx, cy);
            const TOdaPoint base = Out(F, cx, cy, 0);
            W.odaAddBlock(H, name.c_str(), &base);
            W.odaOpenBlock(H, name.c_str());
            if (brelBlockVisible(p, b)) {
                TOutParamRec param;
                param.lpView = p->lpViewAngle[0];
                param.lpPlot = p;
                param.FieldAlign = F;
                param.Oda = uintptr_t(H);
                // WriteDwgFigures returns the header after all it has written, so the loop must
                // not step on by itself. Only a skipped header is stepped over here.
                for (THeader* h = b->lpTop; h;)
                    h = brelExistHeader(p, h) ? WriteDwgFigures(param, h, run) : h->lpNext;
            }
            // An empty block has its definition but no entry, so the entities pass writes no
            // reference for it.
            if (!b->lpTop)
                continue;
            TStdBlockInfo info;
            info.Name = name;
            info.BlkFieldAlign = *F;
            if (F->SubClip) {
                // The clip window is copied so that the stored record does not depend on the
                // field's array. The pointer is cleared first, because the address of the copy is
                // settled only when the entry is in the map.
                std::memcpy(static_cast<void*>(info.SubClip), F->SubClip, sizeof info.SubClip);
                info.BlkFieldAlign.SubClip = nullptr; // pointed at the copy once stored
            }
            info.lpHeader = b->lpTop;
            info.lpBlock = b;
            info.lpPlot = p;
            info.dX = cx;
            info.dY = cy;
            auto& stored = St().HatchBlocks[b] = info;
            if (F->SubClip)
                stored.BlkFieldAlign.SubClip = stored.SubClip;
        }
}

// The reference of a written hatch block: the colour and layer of its first
// figure; line type and weight stay as the entity before left them.
void WriteHatchReference(const TStdBlockInfo& I) {
    IDwgateWriter& W = *St().W;
    W.odaSetColorNo(St().H, 0, uint32_t(I.lpHeader->nColor));
    const std::u16string layer = ValidTableName(LayerName(I.lpPlot, I.lpHeader->nLayer));
    W.odaSetLayer(St().H, 0, layer.empty() ? nullptr : layer.c_str());
    // The same point the block was based at, so with a factor of 1 and no turn the figures land
    // where they were in the drawing.
    const TOdaPoint at = Out(&I.BlkFieldAlign, I.dX, I.dY, 0);
    const TOdaPoint scale{I.dFactX, I.dFactY, 1.0};
    W.odaInsertBlock(St().H, I.Name.c_str(), &at, &scale, NormalizeRad(I.dS));
}

// The drawing's composite figures, expanded by the engine into a temporary
// block and written with the root options record, then freed.
void WriteExpandedSolidHatches(TPlotCtl* p) {
    TBlock temp{};
    EngineExpandSolidHatch(p, &temp);
    // Frees the expanded figures on every exit, also when writing throws. The override is reset
    // first, as it refers to the block being freed.
    struct TRelease {
        TBlock& b;
        ~TRelease() {
            St().OverrideBlock = nullptr;
            St().OverrideItem = nullptr;
            EngineFreeExpandedBlock(b);
        }
    } release{temp};
    if (!temp.lpTop)
        return;
    TBlockFieldItem item;
    item.Assign(&temp, *St().Fields.GetField(nullptr));
    // The temporary block is not in Fields, so Item can find a record for its figures only through
    // the override.
    St().OverrideBlock = &temp;
    St().OverrideItem = &item;
    TOutParamRec param;
    param.lpView = p->lpViewAngle[0];
    param.lpPlot = p;
    param.FieldAlign = item.Field();
    param.Oda = uintptr_t(St().H);
    TLineRunClip run;
    for (THeader* h = temp.lpTop; h;)
        h = WriteDwgFigures(param, h, run);
}

// Compares the last four characters and lowers only ASCII letters, so ".DXF" matches as well.
bool SameExtDxf(const std::u16string& name) {
    if (name.size() < 4)
        return false;
    std::u16string e = name.substr(name.size() - 4);
    for (auto& c : e)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return e == u".dxf";
}

} // namespace

void SetDwgMessageSink(TDwgMessageBoxSink sink) {
    Sink() = std::move(sink);
}
bool DwgWriteAvailable() noexcept {
    return true;
}
uint16_t GetDefaultDwgVer() noexcept {
    return gDefaultVer;
}
void SetDefaultDwgVer(uint16_t ver) noexcept {
    gDefaultVer = ver;
}
// The side files of the latest export, kept after it returns so that callers can read them. Each
// run empties the list before it writes, and after a failed run it holds the files finished until
// then.
std::vector<std::u16string>& LastRasterFiles() noexcept {
    static std::vector<std::u16string> list;
    return list;
}

// Returns -1 on success and 0 otherwise. Unusable arguments give 0 without a message; an
// unwritable version and failures while writing are shown through ShowFailure.
int32_t DovToDwgRun(TPlotCtl* lpPlot, const TDovList2_p& OutPlot, const TDxfOutInfo* AField,
                    const std::u16string& FileName, int8_t SaveType, uint16_t DwgVer) {
    // Names the part being written. It is updated before each stage and added to the caption of a
    // failure message.
    std::string section = "-";
    const std::string caption = "ファイル出力";
    try {
        SetWriteProcs_DWG();
        if (OutPlot.nN() <= 0 || !OutPlot.GetlpPlot(0) || !lpPlot || FileName.empty())
            return 0;
        // A DWG the encoder cannot write (none at all, or of a version code
        // that names no release): refused before anything is built, the
        // target untouched.
        const int8_t type = SaveType != -1 ? SaveType : SameExtDxf(FileName) ? kOdaSaveDxf : kOdaSaveDwg;
        // 32766 asks for the default version set for the process.
        const uint16_t ver = DwgVer == 32766 ? gDefaultVer : DwgVer;
        if (type == kOdaSaveDwg && (!DwgWriteAvailable() || OdaAcadVer(ver).empty())) {
            ShowFailure("DWG形式は出力できません", caption);
            return 0;
        }
        // Works on a copy, with zeroed defaults when the caller gives no options.
        const TDxfOutInfo AF = AField ? *AField : ZeroDxfOutInfo();
        TDwgState st;
        st.Export = &AF;
        st.FileName = FileName;
        gState = &st;
        // Created after st, so it runs before st is destroyed. During an exception it runs before
        // the handlers below, which therefore must not use St().
        const TScopeRestore reset([&st] {
            if (st.W)
                OdaReleaseHandle(*st.W, st.H);
            gState = nullptr;
        });
        // The output list: the given drawings, then the drawings the first
        // one inserts, each with the inserting figure's origin and system.
        TDovList2_p list;
        for (int32_t i = 0; i < OutPlot.nN(); ++i) {
            TPointX org;
            OutPlot.GetDovOrg(org, i);
            list.AddDov(OutPlot.GetlpPlot(i), org, OutPlot.GetlpUCS(i));
        }
        TDwaHeaderEnumerator walk;
        for (walk.Init(OutPlot.GetlpPlot(0), false, nullptr); walk.Header(); walk.NextHeader()) {
            THeader* h = walk.Header();
            if (h->nType != BREL_INSERTFILE || !h->lpData)
                continue;
            auto* ins = static_cast<TBrelInsertFile*>(h->lpData);
            TPlotCtl* inserted = ins->lpPlot();
            if (!inserted)
                continue;
            list.AddDov(inserted, ins->FileOrg(), &ins->UCS());
            // Remembers the block that holds the insertion, whose field the coordinate system is
            // later converted with. If a drawing is inserted more than once, the last block found
            // is kept.
            st.Inserts[inserted] = walk.Block();
        }
        std::vector<TPlotCtl*> plots;
        for (int32_t i = 0; i < list.nN(); ++i)
            if (TPlotCtl* p = list.GetlpPlot(i))
                plots.push_back(p);
        // The arrow and raster lists outlive a run, so what the previous export left in them is
        // removed.
        ArrowNameList().clear();
        st.Fonts.SetIsExtFont2(true);
        st.Fonts.SetIsTTFStyle(true);
        st.Fonts.EnumWindowsFont();
        LastRasterFiles().clear();
        st.W = &DwgateWriter();
        st.W->odaSetRaiseProc(OdaRaiseError);
        st.H = st.W->odaCreateDWG();
        // In DXF unit codes 4 is millimetres and 6 is metres; the dimension scale and
        // WriteDimStyles follow the same flag.
        st.W->odaSetInsUnits(st.H, AF.UnitFlg != 0 ? 4 : 6);
        st.W->odaSetDimScale(st.H, AF.UnitFlg != 0 ? 1000 : 1);
        // Tables and block fields must be ready before anything is written: layers and styles are
        // filtered by the first, and figures find their clip records in the second.
        st.Tables.MakeTableInfo(lpPlot, list);
        st.Fields.MakeBlockField(lpPlot, list, AF);
        MakeArrowNameList(plots);
        section = "BlocksSection(Arrow)";
        WriteArrowBlocks();
        section = "TablesSection";
        WriteLineTypes(plots);
        WriteLayers(plots, &AF);
        WriteTextStyles(plots, lpPlot);
        WriteDimStyles(AF.UnitFlg != 0);
        section = "BlocksSection";
        WriteHatchBlocks(plots);
        section = "EntitiesSection";
        TLineRunClip run;
        for (int32_t di = 0; di < list.nN(); ++di) {
            TPlotCtl* p = list.GetlpPlot(di);
            if (!p)
                continue;
            TPointX org;
            list.GetDovOrg(org, di);
            const auto ins = st.Inserts.find(p);
            // An inserted drawing uses the field of the block that inserts it, any other its own
            // top block. Set for each drawing, since the writer keeps the last system.
            WriteUCS(list.GetlpUCS(di), ins != st.Inserts.end() ? ins->second : p->lpTopBlock, org);
            for (TBlock* b = p->lpTopBlock; b; b = b->lpNext) {
                TBlockFieldItem* item = nullptr;
                if (!st.Fields.Find(b, item) || !item)
                    continue;
                // A hatch block's figures were written in the blocks stage, so only its reference
                // goes here.
                if ((b->nStateFlg & 0x10000) != 0) {
                    const auto hb = st.HatchBlocks.find(b);
                    if (hb != st.HatchBlocks.end())
                        WriteHatchReference(hb->second);
                    continue;
                }
                TOutParamRec param;
                param.lpView = p->lpViewAngle[0];
                param.lpPlot = p;
                param.FieldAlign = item->Field();
                param.Oda = uintptr_t(st.H);
                for (THeader* h = b->lpTop; h;)
                    h = WriteDwgFigures(param, h, run);
            }
            WriteExpandedSolidHatches(p);
        }
        // Written once after all drawings, because any of them may have added faces to a mesh.
        st.Meshes.WriteAll(*st.W, st.H);
        st.W->odaClearUCS(st.H);
        // After the coordinate system is cleared, so the frames do not fall under that of the last
        // drawing.
        WritePaperFrames(lpPlot, AF);
        st.W->odaZoomExtents(st.H);
        // Nothing is saved before this call, so a failure in an earlier stage leaves an existing
        // target file as it was.
        st.W->odaSaveFile(st.H, FileName.c_str(), ver, type);
        return -1;
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base class, to give memory shortage its own message.
        ShowFailure("ファイルの書き込みに失敗しました\r\nメモリが不足しています",
                    caption + "(" + section + ")");
    } catch (const std::exception& e) {
        ShowFailure(std::string("ファイルの書き込みに失敗しました\r\n") + e.what(),
                    caption + "(" + section + ")");
    } catch (...) {
        ShowFailure("ファイルの書き込みに失敗しました", caption + "(" + section + ")");
    }
    return 0;
}

// Exports drawings with the edit window's options; returns 1 on success and 0 otherwise. The first
// drawing is the main one and must not be null.
int32_t EditWindowDwgOut(TPlotCtl* const* Drawings, int32_t Count, const char* FileNameUtf8,
                         const IDxfOpt* Opt) {
    return CBoundary(int32_t(0), [&]() -> int32_t {
        if (!Drawings || Count <= 0 || !Drawings[0] || !FileNameUtf8 || !Opt)
            return 0;
        TDxfOutInfo field = ZeroDxfOutInfo();
        // Set up before the field is filled, so the clip window is freed even when filling it
        // fails halfway.
        const TScopeRestore freeField([&f = field] { FreeSubClip(f); });
        if (!MakeEditWindowField(Drawings[0], *Opt, field))
            return 0;
        // The switches the options set, as they were before.
        const TScopeRestore keep([faces = OutFlag(TOutSwitch::Conv3DFace),
                                  fill = OutFlag(TOutSwitch::HatchSolid),
                                  joined = OutFlag(TOutSwitch::Union3DFace)] {
            SetOutFlag(TOutSwitch::Conv3DFace, faces);
            SetOutFlag(TOutSwitch::HatchSolid, fill);
            SetOutFlag(TOutSwitch::Union3DFace, joined);
        });
        SetOutFlag(TOutSwitch::HatchSolid, Opt->HatchSolid());
        SetOutFlag(TOutSwitch::Conv3DFace, Opt->Conv3DFace());
        SetOutFlag(TOutSwitch::Union3DFace, Opt->Union3DFace());
        TDovList2_p list;
        for (int32_t i = 0; i < Count; ++i)
            list.AddDov(Drawings[i]);
        // The type by the file's extension, the default version.
        return DovToDwgRun(Drawings[0], list, &field, Utf8ToUtf16(FileNameUtf8), -1, 32766) != 0 ? 1 : 0;
    });
}

} // namespace kel

// Takes drawings with their origins and coordinate systems. Exceptions that get out of the run are
// turned into 0.
extern "C" KEL_EXPORT int32_t DovToDwg3(kel::TPlotCtl* lpPlot, kel::TDovList2_p* OutPlot,
                                        kel::TDxfOutInfo* AField, const char16_t* FileName, int8_t SaveType,
                                        uint16_t DwgVer) {
    return kel::CBoundary(int32_t(0), [&] {
        // Tested here because the list is dereferenced and the name made into a string before
        // DovToDwgRun can check them.
        if (!OutPlot || !FileName)
            return int32_t(0);
        return kel::DovToDwgRun(lpPlot, *OutPlot, AField, FileName, SaveType, DwgVer);
    });
}

// Takes a plain list of drawings and adds each without an origin or coordinate system, then runs
// like DovToDwg3.
extern "C" KEL_EXPORT int32_t DovToDwg2(kel::TPlotCtl* lpPlot, kel::TDovList_p* OutPlot,
                                        kel::TDxfOutInfo* AField, const char16_t* FileName, int8_t SaveType,
                                        uint16_t DwgVer) {
    return kel::CBoundary(int32_t(0), [&] {
        if (!OutPlot || OutPlot->nN <= 0 || !OutPlot->lpPlot || !FileName)
            return int32_t(0);
        kel::TDovList2_p list;
        for (int32_t i = 0; i < OutPlot->nN; ++i)
            list.AddDov(OutPlot->lpPlot[i]);
        return kel::DovToDwgRun(lpPlot, list, AField, FileName, SaveType, DwgVer);
    });
}

// Exports a single drawing as a list of one. The array lives on this stack frame, which lasts for
// the whole call.
extern "C" KEL_EXPORT int32_t DovToDwg(kel::TPlotCtl* lpPlot, kel::TDxfOutInfo* AField,
                                       const char16_t* FileName, int8_t SaveType, uint16_t DwgVer) {
    kel::TPlotCtl* one[1] = {lpPlot};
    kel::TDovList_p list{1, one};
    return DovToDwg2(lpPlot, &list, AField, FileName, SaveType, DwgVer);
}

extern "C" KEL_EXPORT void dovSetDefaultDwgVer(int32_t Ver) {
    // Only the low 16 bits count: 65537 is stored as 1.
    kel::SetDefaultDwgVer(uint16_t(uint32_t(Ver) & 0xFFFF));
}
extern "C" KEL_EXPORT int32_t dovGetDefaultDwgVer() {
    return kel::GetDefaultDwgVer();
}
extern "C" KEL_EXPORT int32_t dovGetLastRasterCount() {
    return int32_t(kel::LastRasterFiles().size());
}
// Returns null for an index out of range. The text belongs to the list, so the pointer holds only
// until the list is cleared or another export starts; callers that need it longer must copy it.
extern "C" KEL_EXPORT const char16_t* dovGetLastRasterFile(int32_t Index) {
    const auto& l = kel::LastRasterFiles();
    return Index >= 0 && size_t(Index) < l.size() ? l[size_t(Index)].c_str() : nullptr;
}
extern "C" KEL_EXPORT void dovClearLastRasterFile() {
    kel::LastRasterFiles().clear();
}
