// Placed shapes to drawing figures, with the dimensions, labels and
// balloons and their terminators.
#include "engine/sxfexpand/SxfExpand.h"

#include "core/values/ToleranceMath.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/raster/KelDibz.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace kel {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

// Storage comes from BrelAllocMem, so it goes back through the Brel memory functions and not
// through delete. T() value-initialises, so in a plain struct the fields a caller leaves unset,
// such as the Z values in AddDimLine, start at zero.
template <class T> T* NewData() {
    return new (BrelAllocMem(sizeof(T))) T();
}

// Heights are optional per shape: a missing array or an index at or past HCount reads as height 0,
// so callers may ask for a point that has no height.
double HeightOf(const TSFigShape* s, int32_t i) {
    return (s->dHeights && i < s->HCount) ? s->dHeights[i] : 0.0;
}

// A figure of the type with its attributes and data.
THeader* AddFigure(TPlotCtl* ctl, TBlock* block, const TSFigShape* shape, int32_t id, uint32_t type,
                   int32_t attr, int32_t layer, int32_t color, void* data) {
    // Takes over data in either case: the header keeps it, or it is released here by its type when
    // no header could be made. Callers must not touch data after the call, and they can ignore a
    // null result.
    THeader* h = AddSxfFigureHeader(ctl, block, shape, id);
    if (!h) {
        FreeFigureData(type, data);
        return nullptr;
    }
    h->nType = type;
    h->nAttr = int16_t(attr);
    h->nLayer = uint16_t(layer);
    h->nColor = color;
    h->lpData = data;
    return h;
}

// A line from SXF (x1, y1) to (x2, y2): drawing axes exchanged.
void AddLine(TPlotCtl* ctl, TBlock* block, const TSFigShape* shape, int32_t id, int32_t attr, int32_t layer,
             int32_t color, double x1, double y1, double x2, double y2, double z1 = 0, double z2 = 0) {
    auto* l = NewData<TLine>();
    l->dX1 = y1;
    l->dY1 = x1;
    l->dZ1 = z1;
    l->dX2 = y2;
    l->dY2 = x2;
    l->dZ2 = z2;
    AddFigure(ctl, block, shape, id, BREL_LINE, attr, layer, color, l);
}

// Only the centre is exchanged here. s1 and s2 are stored as given, so a partial span must already
// have gone through MirrorSpan; a full turn from 0 to 2 pi needs no mirroring.
void AddCircle(TPlotCtl* ctl, TBlock* block, const TSFigShape* shape, int32_t id, int32_t attr, int32_t layer,
               int32_t color, double cx, double cy, double r, double s1, double s2, int32_t mode,
               double z = 0) {
    auto* c = NewData<TCircle>();
    c->dX = cy;
    c->dY = cx;
    c->dZ = z;
    c->dR = r;
    c->dS1 = s1;
    c->dS2 = s2;
    c->nMode = mode;
    AddFigure(ctl, block, shape, id, BREL_CIRCLE, attr, layer, color, c);
}

// A polyline through SXF points (exchanged), Z per point.
void AddPolyline(TPlotCtl* ctl, TBlock* block, const TSFigShape* shape, int32_t id, int32_t attr,
                 int32_t layer, int32_t color, const TMakePolyline& pts) {
    auto* pl = NewData<TPolyLine>();
    // An empty point list still gives a polyline figure, with no points in it.
    AllocPolyLine(*pl, pts.Count());
    for (int32_t i = 0; i < pts.Count(); ++i) {
        const TPointX& p = pts.GetPoint(i);
        pl->lpPoint[i] = TPointX{p.dY, p.dX, p.dZ};
    }
    AddFigure(ctl, block, shape, id, BREL_POLYLINE, attr, layer, color, pl);
}

// An SXF span from s to e (radians) mirrored with the axes.
void MirrorSpan(double s, double e, double& ds1, double& ds2) {
    // Exchanging x and y turns an angle t into pi/2 - t and reverses the sense of rotation, so the
    // old end becomes the new start. A span from 0 to 30 degrees becomes 60 to 90 degrees.
    ds1 = NormalizeRad(kPi / 2 - e);
    ds2 = NormalizeRad(kPi / 2 - s);
}

// Copies the whole record, then rewrites only position and angle for the exchanged axes. The angle
// stays in degrees: SXF text at 0 is stored as 90, and text at 90 as 0. The font travels as the
// figure's attribute.
void AddText(TPlotCtl* ctl, TBlock* block, const TSFigShape* shape, int32_t id, const TText_Struct& src) {
    auto* t = static_cast<TText_Struct*>(BrelAllocMem(sizeof(TText_Struct)));
    std::memcpy(t, &src, sizeof *t);
    const double x = src.text_x, y = src.text_y;
    t->text_x = y;
    t->text_y = x;
    t->angle = 90.0 - src.angle;
    AddFigure(ctl, block, shape, id, BREL_SXFTEXT, src.font, src.layer, src.color, t);
}

// The text part of an annotation as a text record.
TText_Struct AnnotationText(const void* rec, int32_t font, int textOff, int partOff) {
    // Reads the annotation record by byte offset, so it depends on layout. The record must begin
    // with layer and color as two int32 values, textOff must be where its string starts and
    // partOff where its TSxfTextPart starts. Changing an annotation struct means changing the
    // offsets that ConvertSxfAnnotation passes.
    TText_Struct t{};
    t.layer = *static_cast<const int32_t*>(rec);
    t.color = static_cast<const int32_t*>(rec)[1];
    t.font = font;
    const char* s = static_cast<const char*>(rec) + textOff;
    // The string may fill its field without a terminating zero, so the length is capped at 256
    // bytes.
    SetSxfText(t.str, std::string_view(s, strnlen(s, 256)));
    // Copies position and the other text settings in one block, which requires the members of
    // TText_Struct from text_x onward to have the same layout as TSxfTextPart.
    std::memcpy(reinterpret_cast<uint8_t*>(&t) + offsetof(TText_Struct, text_x),
                static_cast<const uint8_t*>(rec) + partOff, sizeof(TSxfTextPart));
    return t;
}

// Draws the marker from separate figures, all with part id 0 and at the shape's first height. A
// marker code without a case draws nothing.
void ConvertMarker(TPlotCtl* ctl, TBlock* block, const TSFigShape* shape) {
    const auto* m = static_cast<const TPoint_Marker_Struct*>(shape->lpStruct);
    // mm is the full size of the marker and h its half: scale 2 gives mm = 5 and h = 2.5. The
    // rotation arrives in degrees and is added to each direction below.
    const double mm = 2.5 * m->scale, h = mm / 2, a = m->rotate_angle * kDeg;
    const double px = m->start_x, py = m->start_y, z = HeightOf(shape, 0);
    const int32_t layer = m->layer, color = m->color;
    auto at = [&](double d, double dir, double& x, double& y) {
        x = px + d * std::cos(dir);
        y = py + d * std::sin(dir);
    };
    auto line = [&](double x1, double y1, double x2, double y2) {
        AddLine(ctl, block, shape, 0, 0, layer, color, x1, y1, x2, y2, z, z);
    };
    // A stroke of full length mm centred on the marker's position, in direction b.
    auto through = [&](double b) {
        double x1, y1, x2, y2;
        at(h, b, x1, y1);
        at(h, b + kPi, x2, y2);
        line(x1, y1, x2, y2);
    };
    switch (m->marker_code) {
    case 1:
        // Three strokes 60 degrees apart make a six-armed star, with one stroke upright when the
        // rotation is 0.
        for (double b : {90.0, 150.0, 210.0})
            through(a + b * kDeg);
        break;
    case 2:
        AddCircle(ctl, block, shape, 0, 0, layer, color, px, py, h, 0, 2 * kPi, 0, z);
        break;
    case 3: {
        // This branch skips the Add helpers, so it exchanges the axes itself.
        auto* p = NewData<TPointX>();
        *p = TPointX{py, px, z};
        AddFigure(ctl, block, shape, 0, BREL_POINTZ, 0, layer, color, p);
        break;
    }
    case 4:
        through(a + kPi / 2);
        through(a);
        break;
    case 5: {
        const double c = std::cos(a), s = std::sin(a);
        // Corners at (+-h along, +-h across); across is to the right.
        auto corner = [&](double u, double v, double& x, double& y) {
            x = px + u * c + v * s;
            y = py + u * s - v * c;
        };
        double xs[4], ys[4];
        corner(h, h, xs[0], ys[0]);
        corner(h, -h, xs[1], ys[1]);
        corner(-h, -h, xs[2], ys[2]);
        corner(-h, h, xs[3], ys[3]);
        for (int i = 0; i < 4; ++i)
            line(xs[i], ys[i], xs[(i + 1) % 4], ys[(i + 1) % 4]);
        break;
    }
    case 6: {
        double ax, ay;
        // An equilateral triangle of height mm: its side is mm / cos 30. The apex lies 2/3 mm from
        // the position and the base 1/3 mm on the other side, so the marker's position is the
        // centroid and the triangle turns about it.
        at(2 * mm / 3, a + kPi / 2, ax, ay);
        const double side = mm / std::cos(30 * kDeg);
        const double bx = ax + side * std::cos(a - 120 * kDeg), by = ay + side * std::sin(a - 120 * kDeg);
        const double cx = ax + side * std::cos(a - 60 * kDeg), cy = ay + side * std::sin(a - 60 * kDeg);
        line(ax, ay, bx, by);
        line(bx, by, cx, cy);
        line(cx, cy, ax, ay);
        break;
    }
    case 7:
        through(a + kPi / 4);
        through(a - kPi / 4);
        break;
    default:
        break;
    }
}

// Flattens the curve to a polyline. The control points form groups of four in which the last point
// of one group is the first of the next, hence the step of 3: seven points give groups starting at
// 0 and 3.
void ConvertSpline(TPlotCtl* ctl, TBlock* block, const TSFigShape* shape) {
    const auto* sp = static_cast<const TSpline_Struct*>(shape->lpStruct);
    const int32_t n = sp->number;
    if (n <= 0 || !sp->x || !sp->y)
        return;
    const int32_t N = GetSplineDivision();
    const double z = HeightOf(shape, 0);
    TMakePolyline pts;
    for (int32_t m = 0; m < n - 3; m += 3) {
        const double xs[4] = {sp->x[m], sp->x[m + 1], sp->x[m + 2], sp->x[m + 3]};
        const double ys[4] = {sp->y[m], sp->y[m + 1], sp->y[m + 2], sp->y[m + 3]};
        // Each group yields its points 0 to N - 1 and leaves out its end, since the next group
        // starts there. The very last control point is added once after the loop. With N = 10,
        // seven control points give 2 * 10 + 1 = 21 points before thinning.
        for (int32_t k = 0; k < N; ++k) {
            double px, py;
            SplinePointAt(k, xs, ys, px, py);
            pts.AddPoint(px, py, z);
        }
    }
    pts.AddPoint(sp->x[n - 1], sp->y[n - 1], z);
    pts.Optimization(1e-8);
    double tol = ctl ? ctl->FSpSimplyCapa : 0;
    // Written as a negated range test so that NaN also falls back to 0, which turns simplification
    // off.
    if (!(tol >= 0 && tol <= 9999.999999))
        tol = 0;
    if (tol > 0)
        pts.Simply(tol);
    AddPolyline(ctl, block, shape, 0, sp->type, sp->layer, sp->color, pts);
}

// The image of a raster polyline placed by its vertices 0, 1 and 2 (SXF
// points; vertex 1 is pixel (0, 0), vertex 2 pixel (width - 1, 0) and vertex
// 0 gives the height of the image) as one raster figure. Nothing without
// three vertices, an image, or distinct vertices 0, 1 and 1, 2.
void ConvertRasterPolyline(TPlotCtl* ctl, TBlock* block, const TSFigShape* s, const TPolyline_Struct& p) {
    if (!s->Dibz || p.number < 3 || !p.x || !p.y)
        return;
    const int32_t w = s->Dibz->OrgWidth(), h = s->Dibz->OrgHeight();
    if (w < 1 || h < 1)
        return;
    const double top = Distance2D(p.x[1], p.y[1], p.x[2], p.y[2]);
    const double side = Distance2D(p.x[0], p.y[0], p.x[1], p.y[1]);
    // The lengths are divisors or scale factors below. The negated comparisons reject NaN as well
    // as zero, and the finite tests reject overflowed distances.
    if (!(top > 0) || !(side > 0) || !std::isfinite(top) || !std::isfinite(side))
        return;
    TKelDibz placed;
    placed.CopyDibz(s->Dibz);
    TKelDibzData& d = placed.MutableData();
    // The two pixel positions pair with the two real positions that follow, in the same order.
    // PixPos is (column, row), while RealPos already has the drawing's exchanged axes. CalcParam
    // works from these pairs, so they and the ratio must be set before it is called.
    d.PixPos[0] = {0, 0};
    d.PixPos[1] = {w - 1, 0};
    d.RealPos[0][0] = p.y[1];
    d.RealPos[0][1] = p.x[1];
    d.RealPos[1][0] = p.y[2];
    d.RealPos[1][1] = p.x[2];
    // Real height per pixel row divided by real width per pixel column. For a 200 by 100 image
    // with top = 100 and side = 100 this is 1 / 0.5 = 2, so rows are drawn twice as tall as
    // columns are wide.
    d.Ratio_y = side / h / (top / w);
    // Angle between the pixel pair (as (-row, column)) and the real pair,
    // resolution from their lengths, then the centre of the shown image.
    placed.CalcParam();
    placed.SetPosFlg(true);
    TMemoryStream m;
    placed.SaveDibzData(m);
    THeldBody* held = NewHeldBody(m.Bytes().data(), uint32_t(m.Bytes().size()));
    TDibData* rec = nullptr;
    // Until it is stored in rec, the held body has no owner, so a failed allocation must release
    // it here before the exception goes on.
    try {
        rec = NewData<TDibData>();
    } catch (...) {
        BrelFreeMem(held);
        throw;
    }
    rec->Dibz = held;
    AddFigure(ctl, block, s, 1, BREL_DIBDATA, p.type, p.layer, p.color, rec);
}

} // namespace

// Creates the header and ties it to its source shape in both directions: the shape lists the
// header, and the header records the shape and the part id. Type, layer, color and data are left
// for the caller to fill in. Returns null when no header could be added.
THeader* AddSxfFigureHeader(TPlotCtl* ctl, TBlock* block, const TSFigShape* shape, int32_t id) {
    THeader* h = brelAddHeader_mem2(ctl, block);
    if (!h)
        return nullptr;
    h->bPlot = true;
    if (!shape) {
        // Without a shape there is nothing to link to; the value is the one a shape with only bit
        // 2 of HState set would get.
        h->nAllowZ = 0x8001;
        return h;
    }
    // Bit 4 of HState selects 2 instead of 1, and bit 2 adds the high bit. HState 6 therefore
    // gives 0x8002, and HState 0 gives 1.
    uint16_t z = (shape->HState & 4u) ? 2 : 1;
    if (shape->HState & 2u)
        z = uint16_t(z + 0x8000);
    h->nAllowZ = z;
    if (!shape->LocList.empty()) {
        const size_t n = shape->LocList.size();
        // The header gets its own array, so it does not depend on the lifetime of the shape's
        // LocList.
        h->SFigLocList = static_cast<int32_t*>(BrelAllocMem(sizeof(int32_t) * n));
        std::memcpy(h->SFigLocList, shape->LocList.data(), sizeof(int32_t) * n);
        h->SFigLocCount = int32_t(n);
    }
    // Headers are collected on the original shape when this one refers to one, so figures from
    // several placements end up in one list. The cast is needed because that list, created on
    // first use, is changed through a const shape.
    TSFigShape* stored = const_cast<TSFigShape*>(shape->OrgShape ? shape->OrgShape : shape);
    if (!stored->SxfHeaderList)
        stored->SxfHeaderList = new std::vector<THeader*>();
    stored->SxfHeaderList->push_back(h);
    h->OrgSxfShape = stored;
    h->OrgSxfID = id;
    return h;
}

void ConvertSxfShape(TSFigShapesList& list, TPlotCtl* ctl, TBlock* block, TSFigShapes* shapes,
                     int32_t index) {
    ConvertSxfShape(list, ctl, block, shapes->GetItems(index));
}

// FType decides how lpStruct is cast, so the two must agree; nothing else checks the record's
// type. A shape without a record, or of a type without a case, adds no figure. The list is needed
// only by the fills, which pass it on.
void ConvertSxfShape(TSFigShapesList& list, TPlotCtl* ctl, TBlock* block, TSFigShape* s) {
    if (!s->lpStruct)
        return;
    const void* r = s->lpStruct;
    switch (s->FType) {
    case fnLINE: {
        const auto* l = static_cast<const TLine_Struct*>(r);
        // Heights count only when both ends have one; with a single height the line lies flat at
        // 0.
        const bool z = s->HCount >= 2;
        AddLine(ctl, block, s, 0, l->type, l->layer, l->color, l->start_x, l->start_y, l->end_x, l->end_y,
                z ? s->dHeights[0] : 0, z ? s->dHeights[1] : 0);
        break;
    }
    case fnCIRCLE: {
        const auto* c = static_cast<const TCircle_Struct*>(r);
        AddCircle(ctl, block, s, 0, c->type, c->layer, c->color, c->center_x, c->center_y, c->radius, 0,
                  2 * kPi, 0, HeightOf(s, 0));
        break;
    }
    case fnARC: {
        const auto* a = static_cast<const TArc_Struct*>(r);
        double st = a->start_angle * kDeg, en = a->end_angle * kDeg;
        // A non-zero direction means the arc runs the other way. Swapping the ends expresses it as
        // a span in the usual sense, which must happen before MirrorSpan exchanges them again for
        // the axes.
        if (a->direction != 0)
            std::swap(st, en);
        double s1, s2;
        MirrorSpan(st, en, s1, s2);
        AddCircle(ctl, block, s, 0, a->type, a->layer, a->color, a->center_x, a->center_y, a->radius, s1, s2,
                  0, HeightOf(s, 0));
        break;
    }
    case fnELLIPSE:
    case fnELLIPSE_ARC: {
        double cx, cy, rx, ry, rot, st = 0, en = 2 * kPi;
        int32_t layer, color, type;
        if (s->FType == fnELLIPSE) {
            const auto* e = static_cast<const TEllipse_Struct*>(r);
            cx = e->center_x, cy = e->center_y, rx = e->radius_x, ry = e->radius_y, rot = e->rotation_angle;
            layer = e->layer, color = e->color, type = e->type;
        } else {
            const auto* e = static_cast<const TEllipse_Arc_Struct*>(r);
            cx = e->center_x, cy = e->center_y, rx = e->radius_x, ry = e->radius_y, rot = e->rotation_angle;
            layer = e->layer, color = e->color, type = e->type;
            st = e->start_angle * kDeg;
            en = e->end_angle * kDeg;
            if (e->direction != 0)
                std::swap(st, en);
            // Converts the angles to the ellipse's parameter using the SXF radii, so it must come
            // before the radii are exchanged and the span is mirrored.
            st = TEllipse::EllipseToCircleAngle(rx, ry, st);
            en = TEllipse::EllipseToCircleAngle(rx, ry, en);
        }
        auto* el = NewData<TEllipse>();
        el->dX = cy;
        el->dY = cx;
        el->dZ = HeightOf(s, 0);
        // Exchanging the radii along with negating the rotation mirrors the ellipse. With rx = 5,
        // ry = 2 and rotation 30, the first axis has radius 2 at -30 degrees and the second radius
        // 5 at 60 degrees, which is 90 - 30.
        el->dR1 = ry;
        el->dR2 = rx;
        el->dRad = -rot * kDeg;
        // A full ellipse sets its span directly, because mirrored ends 0 and 2 pi describe the
        // same direction and no longer tell a full turn from an empty one.
        if (s->FType == fnELLIPSE) {
            el->dS1 = 0;
            el->dS2 = 2 * kPi;
        } else
            MirrorSpan(st, en, el->dS1, el->dS2);
        AddFigure(ctl, block, s, 0, BREL_ELLIPSE, type, layer, color, el);
        break;
    }
    case fnPOLYLINE: {
        const auto* p = static_cast<const TPolyline_Struct*>(r);
        // A raster polyline never falls back to a line figure: when its image cannot be placed,
        // nothing is drawn.
        if (s->IsRaster) {
            ConvertRasterPolyline(ctl, block, s, *p);
            break;
        }
        // The points straight into the figure (axes exchanged, Z per point).
        auto* pl = NewData<TPolyLine>();
        // Missing coordinates or a count of zero or less give a polyline without points, and the
        // loop then reads nothing.
        AllocPolyLine(*pl, p->x && p->y && p->number > 0 ? p->number : 0);
        for (int32_t i = 0; i < pl->nN; ++i)
            pl->lpPoint[i] = TPointX{p->y[i], p->x[i], HeightOf(s, i)};
        AddFigure(ctl, block, s, 0, BREL_POLYLINE, p->type, p->layer, p->color, pl);
        break;
    }
    case fnTEXT:
        AddText(ctl, block, s, 0, *static_cast<const TText_Struct*>(r));
        break;
    case fnPOINT_MARKER:
        ConvertMarker(ctl, block, s);
        break;
    case fnSPLINE:
        ConvertSpline(ctl, block, s);
        break;
    case fnEXTERNALLY_DEFINED_SYMBOL:
        ConvertSxfSymbol(ctl, block, s);
        break;
    case fnLINEAR_DIMENSION:
    case fnANGULAR_DIMENSION:
    case fnRADIUS_DIMENSION:
    case fnDIAMETER_DIMENSION:
    case fnLABEL:
    case fnBALLOON:
        ConvertSxfAnnotation(ctl, block, s);
        break;
    case fnFILL_AREA_STYLE_HATCHING:
    case fnEXTERNALLY_DEFINED_HATCH:
    case fnFILL_AREA_STYLE_COLOUR:
    case fnFILL_AREA_STYLE_TILES:
        ConvertSxfFill(list, ctl, block, s);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Annotations.

void DrawTerminator(TPlotCtl* ctl, TBlock* block, const TSFigShape* shape, int32_t id,
                    const TSxfTerminator& t) {
    const double a = t.Dir, r = t.R, px = t.X, py = t.Y;
    auto line = [&](double x1, double y1, double x2, double y2) {
        AddLine(ctl, block, shape, id, t.LineType, t.Layer, t.Color, x1, y1, x2, y2);
    };
    // 57.8125 is 7.5 squared plus 1.25 squared, and 1/6 is 1.25 / 7.5. The two barb ends thus lie
    // 7.5 r behind the tip and 1.25 r to either side: for r = 2, 15 back and 2.5 aside. Gaps uses
    // the same 7.5 and 1.25, so the sizes must change together.
    const double L = std::sqrt(57.8125) * r, off = std::atan(1.0 / 6.0);
    const double p1x = px - L * std::cos(a + off), p1y = py - L * std::sin(a + off);
    const double p2x = px - L * std::cos(a - off), p2y = py - L * std::sin(a - off);
    // q is half the side of the square and the radius of the circles, so both are 2.5 r wide.
    const double c = std::cos(a), s = std::sin(a), q = 1.25 * r;
    // (u along a, v to the right of it)
    auto pt = [&](double u, double v, double& x, double& y) {
        x = px + u * c + v * s;
        y = py + u * s - v * c;
    };
    switch (t.Shape) {
    case 1:
    case 6:
    case 11:
        line(px, py, p1x, p1y);
        line(p1x, p1y, p2x, p2y);
        line(p2x, p2y, px, py);
        break;
    case 2:
    case 5: {
        double xs[4], ys[4];
        pt(q, q, xs[0], ys[0]);
        pt(q, -q, xs[1], ys[1]);
        pt(-q, -q, xs[2], ys[2]);
        pt(-q, q, xs[3], ys[3]);
        for (int i = 0; i < 4; ++i)
            line(xs[i], ys[i], xs[(i + 1) % 4], ys[(i + 1) % 4]);
        break;
    }
    case 3:
    case 4:
        AddCircle(ctl, block, shape, id, t.LineType, t.Layer, t.Color, px, py, q, 0, 2 * kPi, 0);
        break;
    case 7:
        // Same circle as above, differing only in the mode value.
        AddCircle(ctl, block, shape, id, t.LineType, t.Layer, t.Color, px, py, q, 0, 2 * kPi, 1 << 16);
        break;
    case 8:
    case 10: {
        double x1, y1, x2, y2;
        // One diagonal of the square that shapes 2 and 5 draw, as a slanting stroke through the
        // end point.
        pt(q, q, x1, y1);
        pt(-q, -q, x2, y2);
        line(x1, y1, x2, y2);
        break;
    }
    case 9:
        line(px, py, p1x, p1y);
        line(px, py, p2x, p2y);
        break;
    default:
        break;
    }
}

namespace {

// Tells whether the dimension line may run through this end uncut. That holds when no terminator
// is drawn (code2 is 0) or when its shape is 0 or 4 to 11; shapes 1, 2 and 3 need the line broken
// around them.
bool PlainEnd(const TSxfArrow& a) {
    if (a.code2 == 0)
        return true;
    return a.code1 == 0 || (a.code1 >= 4 && a.code1 <= 11);
}

// Lengths to leave free on the two sides of an arrow: g1 towards the near end of the dimension
// line, g2 towards the other arrow. An arrowhead takes 7.5 r on the side its body covers, while
// the square and circle take 1.25 r on both. Shape 1 with code2 = 1 and r = 2 gives g1 = 0, g2 =
// 15.
void Gaps(const TSxfArrow& a, double& g1, double& g2) {
    g1 = g2 = 0;
    if (a.code2 == 0)
        return;
    if (a.code1 == 1) {
        if (a.code2 == 1)
            g2 = 7.5 * a.r;
        else
            g1 = 7.5 * a.r;
    } else if (a.code1 == 2 || a.code1 == 3)
        g1 = g2 = 1.25 * a.r;
}

// Stores the full end points and keeps the gaps beside them, gap1 belonging to the first point and
// gap2 to the second, so the order of the points matters.
void AddDimLine(TPlotCtl* ctl, TBlock* block, const TSFigShape* shape, int32_t attr, int32_t layer,
                int32_t color, double x1, double y1, double x2, double y2, double gap1, double gap2) {
    auto* d = NewData<TBrelLineOffset>();
    d->nFlg[0] = d->nFlg[1] = 1;
    d->Line.dX1 = y1;
    d->Line.dY1 = x1;
    d->Line.dX2 = y2;
    d->Line.dY2 = x2;
    d->dLen1 = gap1;
    d->dLen2 = gap2;
    AddFigure(ctl, block, shape, 0, BREL_LINEOFFSET, attr, layer, color, d);
}

TSxfTerminator Term(const TSxfArrow& a, double dir, int32_t layer, int32_t type, int32_t color) {
    TSxfTerminator t;
    t.Shape = a.code1;
    t.Place = a.code2;
    t.X = a.x;
    t.Y = a.y;
    t.Dir = NormalizeRad(dir);
    t.R = a.r;
    t.Layer = layer;
    t.LineType = type;
    t.Color = color;
    return t;
}

void ProjLine(TPlotCtl* ctl, TBlock* block, const TSFigShape* shape, int32_t id, int32_t type, int32_t layer,
              int32_t color, const TSxfProjLine& p) {
    if (p.flg)
        AddLine(ctl, block, shape, id, type, layer, color, p.x1, p.y1, p.x2, p.y2);
}

// Part 0 is the polyline and part 1 the terminator at the first vertex. With missing vertex arrays
// an empty polyline is still added, but no terminator.
void Leader(TPlotCtl* ctl, TBlock* block, const TSFigShape* shape, int32_t type, int32_t layer, int32_t color,
            int32_t n, const double* xs, const double* ys, int32_t terCode, double terSize) {
    TMakePolyline pts;
    for (int32_t i = 0; xs && ys && i < n; ++i) {
        pts.SetCount(i + 1);
        pts.SetPoint(i, TPointX{xs[i], ys[i], 0});
    }
    AddPolyline(ctl, block, shape, 0, type, layer, color, pts);
    if (n >= 2 && xs && ys) {
        TSxfArrow a{terCode, 1, xs[0], ys[0], terSize};
        // Half a turn is added so that the terminator points away from the second vertex and its
        // body lies over the leader. For vertices (0, 0) and (10, 0) the direction is pi, with the
        // tip at (0, 0).
        const double dir = std::atan2(ys[1] - ys[0], xs[1] - xs[0]) + kPi;
        TSxfTerminator t = Term(a, dir, layer, type, color);
        DrawTerminator(ctl, block, shape, 1, t);
    }
}

} // namespace

// The part ids tell the figures of one annotation apart and keep their meaning when a part is
// absent: a linear dimension without projection lines still has its text as part 5. Pieces of a
// broken dimension line share id 0.
void ConvertSxfAnnotation(TPlotCtl* ctl, TBlock* block, const TSFigShape* shape) {
    const void* r = shape->lpStruct;
    switch (shape->FType) {
    case fnLINEAR_DIMENSION: {
        const auto* d = static_cast<const TLinearDim_Struct*>(r);
        const double dir = std::atan2(d->sun_y2 - d->sun_y1, d->sun_x2 - d->sun_x1);
        const bool p1 = PlainEnd(d->arr1), p2 = PlainEnd(d->arr2);
        double g1, g2, h1, h2;
        // For the second arrow the near end lies after it along the line, so h1 is the gap behind
        // it and h2 the one before it, the reverse of g1 and g2.
        Gaps(d->arr1, g1, g2);
        Gaps(d->arr2, h1, h2);
        const int32_t T = d->type, Ly = d->layer, C = d->color;
        if (p1 && p2)
            AddLine(ctl, block, shape, 0, T, Ly, C, d->sun_x1, d->sun_y1, d->sun_x2, d->sun_y2);
        else if (p2) {
            // Only the first arrow breaks the line. The piece arriving from the near end stops g1
            // short of it, and the piece going on to the far end starts g2 after it.
            AddDimLine(ctl, block, shape, T, Ly, C, d->sun_x1, d->sun_y1, d->arr1.x, d->arr1.y, 0, g1);
            AddDimLine(ctl, block, shape, T, Ly, C, d->arr1.x, d->arr1.y, d->sun_x2, d->sun_y2, g2, 0);
        } else if (p1) {
            AddDimLine(ctl, block, shape, T, Ly, C, d->sun_x1, d->sun_y1, d->arr2.x, d->arr2.y, 0, h2);
            AddDimLine(ctl, block, shape, T, Ly, C, d->arr2.x, d->arr2.y, d->sun_x2, d->sun_y2, h1, 0);
        } else {
            AddDimLine(ctl, block, shape, T, Ly, C, d->sun_x1, d->sun_y1, d->arr1.x, d->arr1.y, 0, g1);
            AddDimLine(ctl, block, shape, T, Ly, C, d->arr1.x, d->arr1.y, d->arr2.x, d->arr2.y, g2, h2);
            // The piece from the second arrow to the line's end carries the
            // arrow's own gap on its arrow side, as when only that end has
            // a terminator.
            AddDimLine(ctl, block, shape, T, Ly, C, d->arr2.x, d->arr2.y, d->sun_x2, d->sun_y2, h1, 0);
        }
        ProjLine(ctl, block, shape, 1, T, Ly, C, d->ho1);
        ProjLine(ctl, block, shape, 2, T, Ly, C, d->ho2);
        // With code2 = 1 the terminators point outwards, away from each other, so their bodies lie
        // between the arrows; any other non-zero value turns both round. On a line running along
        // +x the first points to -x and the second to +x.
        if (d->arr1.code2 != 0)
            DrawTerminator(ctl, block, shape, 3,
                           Term(d->arr1, d->arr1.code2 == 1 ? dir + kPi : dir, Ly, T, C));
        if (d->arr2.code2 != 0)
            DrawTerminator(ctl, block, shape, 4,
                           Term(d->arr2, d->arr2.code2 == 1 ? dir : dir + kPi, Ly, T, C));
        if (d->flg4)
            AddText(ctl, block, shape, 5, AnnotationText(r, d->font, 232, 496));
        break;
    }
    case fnANGULAR_DIMENSION: {
        const auto* d = static_cast<const TAngularDim_Struct*>(r);
        const int32_t T = d->type, Ly = d->layer, C = d->color;
        const double a0 = d->angle0 * kDeg, a1 = d->angle1 * kDeg;
        double s1, s2;
        // Only the arc needs the mirrored span. The arrow directions below stay in SXF angles,
        // since AddLine exchanges the axes when a terminator is drawn.
        MirrorSpan(a0, a1, s1, s2);
        AddCircle(ctl, block, shape, 0, T, Ly, C, d->cx, d->cy, d->radius, s1, s2, 0);
        ProjLine(ctl, block, shape, 1, T, Ly, C, d->ho1);
        ProjLine(ctl, block, shape, 2, T, Ly, C, d->ho2);
        if (d->arr1.code2 != 0) {
            // The tangent at the start of the arc, pointing out of the span; at the other end a
            // quarter turn is added instead. For 0 to 90 degrees the outward directions are -90
            // and 180 degrees.
            const double base = a0 - kPi / 2;
            DrawTerminator(ctl, block, shape, 3,
                           Term(d->arr1, d->arr1.code2 == 1 ? base : base + kPi, Ly, T, C));
        }
        if (d->arr2.code2 != 0) {
            const double base = a1 + kPi / 2;
            DrawTerminator(ctl, block, shape, 4,
                           Term(d->arr2, d->arr2.code2 == 1 ? base : base + kPi, Ly, T, C));
        }
        if (d->flg4)
            AddText(ctl, block, shape, 5, AnnotationText(r, d->font, 240, 504));
        break;
    }
    case fnRADIUS_DIMENSION: {
        const auto* d = static_cast<const TRadiusDim_Struct*>(r);
        const int32_t T = d->type, Ly = d->layer, C = d->color;
        const double dir = std::atan2(d->sun_y2 - d->sun_y1, d->sun_x2 - d->sun_x1);
        AddLine(ctl, block, shape, 0, T, Ly, C, d->sun_x1, d->sun_y1, d->sun_x2, d->sun_y2);
        // The single arrow follows the line from its first to its second point when code2 is 1,
        // and points back otherwise.
        if (d->arr.code2 != 0)
            DrawTerminator(ctl, block, shape, 1, Term(d->arr, d->arr.code2 == 1 ? dir : dir + kPi, Ly, T, C));
        if (d->flg)
            AddText(ctl, block, shape, 2, AnnotationText(r, d->font, 88, 352));
        break;
    }
    case fnDIAMETER_DIMENSION: {
        const auto* d = static_cast<const TDiameterDim_Struct*>(r);
        const int32_t T = d->type, Ly = d->layer, C = d->color;
        const double dir = std::atan2(d->sun_y2 - d->sun_y1, d->sun_x2 - d->sun_x1);
        AddLine(ctl, block, shape, 0, T, Ly, C, d->sun_x1, d->sun_y1, d->sun_x2, d->sun_y2);
        // Same outward and inward rule as for the linear dimension, but the line itself is drawn
        // whole, without gaps.
        if (d->arr1.code2 != 0)
            DrawTerminator(ctl, block, shape, 1,
                           Term(d->arr1, d->arr1.code2 == 1 ? dir + kPi : dir, Ly, T, C));
        if (d->arr2.code2 != 0)
            DrawTerminator(ctl, block, shape, 2,
                           Term(d->arr2, d->arr2.code2 == 1 ? dir : dir + kPi, Ly, T, C));
        if (d->flg)
            AddText(ctl, block, shape, 3, AnnotationText(r, d->font, 120, 384));
        break;
    }
    case fnLABEL: {
        const auto* d = static_cast<const TLabel_Struct*>(r);
        Leader(ctl, block, shape, d->type, d->layer, d->color, d->vertex_number, d->vertex_x, d->vertex_y,
               d->ter_type, d->ter_size);
        if (d->flg)
            AddText(ctl, block, shape, 2, AnnotationText(r, d->font, 64, 328));
        break;
    }
    case fnBALLOON: {
        const auto* d = static_cast<const TBalloon_Struct*>(r);
        Leader(ctl, block, shape, d->type, d->layer, d->color, d->vertex_number, d->vertex_x, d->vertex_y,
               d->ter_type, d->ter_size);
        // A zero radius means no circle; the text keeps part id 3 either way.
        if (d->radius != 0)
            AddCircle(ctl, block, shape, 2, d->type, d->layer, d->color, d->center_x, d->center_y, d->radius,
                      0, 2 * kPi, 0);
        if (d->flg)
            AddText(ctl, block, shape, 3, AnnotationText(r, d->font, 88, 352));
        break;
    }
    default:
        break;
    }
}

} // namespace kel
