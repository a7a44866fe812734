/*
 * Expands one composite figure of a shapes list into figures of a block. ExpandSFig walks the
 * composite's shapes and hands each to ExpandSFigShape, which places it; an SFIG_LOCATE shape is
 * first expanded into a temporary list, whose results are then placed again by the outer
 * placement. TSFigExpandState is shared by the whole run and carries the path of open composites,
 * the shape count and the stop flag. Shapes bound for the main list are converted at once by
 * ConvertDirectly, or kept as copies that ConvertPending converts in turn, so figures follow the
 * order of the shapes. The lists of top-level placements are converted last. The ellipse functions
 * at the end serve placements whose x and y ratios differ.
 */
#include "engine/sxfexpand/SxfExpand.h"

#include "core/base/DebugOutput.h"
#include "core/values/ToleranceMath.h"
#include "engine/dov/DovFile.h"
#include "engine/sxf/SxfImportTables.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

namespace kel {

namespace {

constexpr double kPi = std::numbers::pi;
// Degrees times kDeg give radians; radians divided by kDeg give degrees.
constexpr double kDeg = kPi / 180.0;

// The signs count too: ratios 1 and -1 are unequal, so a mirrored circle takes the ellipse path.
bool EqualRatios(const TSfigloc_Struct& l) noexcept {
    return std::fabs(l.ratio_x - l.ratio_y) < 1e-8;
}

// Sine and cosine are worked out once here because PlacePoint needs them for each point. Each call
// also registers the placement with ctl, and the layer is not part of the key.
TSFigPlace MakePlace(TPlotCtl* ctl, const TSfigloc_Struct& loc) {
    TSFigPlace p;
    p.Loc = loc;
    p.Sin = std::sin(loc.angle * kDeg);
    p.Cos = std::cos(loc.angle * kDeg);
    const TBrel_Sfigloc_Struct key{loc.x, loc.y, loc.angle, loc.ratio_x, loc.ratio_y};
    p.LocNo = RegisterSfigLocParam(ctl, key);
    return p;
}

// xOff is a byte offset, with y in the 8 bytes after x. The values go through memcpy because the
// record is untyped here.
void PlaceAt(const TSFigPlace& pl, bool flag3, void* rec, int xOff) {
    double x, y;
    std::memcpy(&x, static_cast<uint8_t*>(rec) + xOff, 8);
    std::memcpy(&y, static_cast<uint8_t*>(rec) + xOff + 8, 8);
    PlacePoint(pl, flag3, x, y, x, y);
    std::memcpy(static_cast<uint8_t*>(rec) + xOff, &x, 8);
    std::memcpy(static_cast<uint8_t*>(rec) + xOff + 8, &y, 8);
}

// A null array or a count of zero or less leaves everything unchanged.
void PlaceArrays(const TSFigPlace& pl, bool flag3, int32_t n, double* xs, double* ys) {
    for (int32_t i = 0; xs && ys && i < n; ++i)
        PlacePoint(pl, flag3, xs[i], ys[i], xs[i], ys[i]);
}

// The text part at offset off of a record placed: position, direction,
// width, height and spacing through the placed points of the text box.
void PlaceTextPart(const TSFigPlace& pl, bool flag3, void* rec, int off) {
    TSxfTextPart t;
    std::memcpy(&t, static_cast<uint8_t*>(rec) + off, sizeof t);
    const double a = t.angle * kDeg, c = std::cos(a), s = std::sin(a);
    // P1 = P moved w along a, P2 = P1 moved h to the right, P3 = P moved s.
    double p0x, p0y, p1x, p1y, p2x, p2y, p3x, p3y;
    PlacePoint(pl, flag3, t.text_x, t.text_y, p0x, p0y);
    // With angle 0 the text runs along +x and its right-hand side is -y, so P1 is (x + width, y)
    // and P2 is (x + width, y - height).
    PlacePoint(pl, flag3, t.text_x + t.width * c, t.text_y + t.width * s, p1x, p1y);
    PlacePoint(pl, flag3, t.text_x + t.width * c + t.height * s, t.text_y + t.width * s - t.height * c, p2x,
               p2y);
    PlacePoint(pl, flag3, t.text_x + t.spc * c, t.text_y + t.spc * s, p3x, p3y);
    // The direction is measured on the placed baseline because unequal ratios turn it. A text of
    // width 10 at 45 degrees under ratios 2 and 1 gets a baseline of (14.14, 7.07), so the angle
    // becomes 26.57 degrees and the width 15.81.
    double dir = std::atan2(p1y - p0y, p1x - p0x);
    if (std::fabs(p1x - p0x) < 1e-300 && std::fabs(p1y - p0y) < 1e-300)
        dir = 0;
    const double dc = std::cos(dir), ds = std::sin(dir);
    auto along = [&](double x, double y) { return (x - p0x) * dc + (y - p0y) * ds; };
    // Measures to the right of the new direction, the side P2 lies on. A sheared box therefore
    // keeps only its perpendicular height: in the example above, height h becomes about 1.265 h.
    auto across = [&](double x, double y) { return (x - p0x) * ds - (y - p0y) * dc; };
    t.text_x = p0x;
    t.text_y = p0y;
    t.angle = NormalizeDeg(dir / kDeg);
    // The absolute values keep the sizes from going negative when a negative ratio mirrors the
    // box.
    t.width = std::fabs(along(p1x, p1y));
    t.height = std::fabs(across(p2x, p2y));
    t.spc = std::fabs(along(p3x, p3y));
    std::memcpy(static_cast<uint8_t*>(rec) + off, &t, sizeof t);
}

// Dimension texts: sizes by the ratios, angle by the placement angle.
void ScaleTextPart(const TSFigPlace& pl, bool flag3, void* rec, int off) {
    TSxfTextPart t;
    std::memcpy(&t, static_cast<uint8_t*>(rec) + off, sizeof t);
    PlacePoint(pl, flag3, t.text_x, t.text_y, t.text_x, t.text_y);
    // The ratios are applied without regard to the text's own angle, unlike PlaceTextPart, which
    // measures the placed box. The angle sum below is not normalized either: 350 plus 20 stays
    // 370.
    t.width *= pl.Loc.ratio_x;
    t.height *= pl.Loc.ratio_y;
    t.spc *= pl.Loc.ratio_x;
    t.angle += pl.Loc.angle;
    std::memcpy(static_cast<uint8_t*>(rec) + off, &t, sizeof t);
}

// The height step of the expansion on a source shape.
void HeightStep(const TSFigShapes* composite, TSFigShape* s) {
    // Bit 8 marks this step as done, so a shape met again through another placement is not
    // initialised twice. Bit 4, set beforehand or when InitShapeHeights returns false, keeps that
    // call from being made.
    if ((s->HState & 8u) || !composite->IsCont())
        return;
    if (!(s->HState & 4u) && InitShapeHeights(s, composite->dContH()))
        s->HState |= 4u;
    s->HState |= 8u;
}

// A new shape of the kind made from source (its links and heights).
TSFigShape* AddMadeShape(TSFigExpandState& st, TSFigShapes* out, const char* name, const void* rec,
                         TSFigShape* source, const TSFigPlace& pl, const TSFigShapes* composite) {
    const int32_t k = out->AddShape(name, rec, source);
    // A negative index means that no shape was added, so there is nothing to link.
    if (k < 0)
        return nullptr;
    TSFigShape* s = out->GetItems(k);
    s->OwnerList = st.List;
    s->LocList.push_back(pl.LocNo);
    HeightStep(composite, s);
    return s;
}

// Places the record of a shape of a kind with nothing outside its record
// (all but balloons, fills and placements); false for the others.
bool PlaceRecord(int32_t kind, const TSFigPlace& pl, bool flag3, void* r) {
    const TSfigloc_Struct& L = pl.Loc;
    // One ratio is enough for a radius: ExpandSFigShape has already turned circles and arcs under
    // unequal ratios into ellipses before they get here.
    const double rx = flag3 ? 1.0 : L.ratio_x;
    const double pa = L.angle;
    switch (kind) {
    case fnLINE:
        PlaceAt(pl, flag3, r, 16);
        PlaceAt(pl, flag3, r, 32);
        break;
    case fnCIRCLE: {
        auto* c = static_cast<TCircle_Struct*>(r);
        PlaceAt(pl, flag3, r, 16);
        c->radius *= rx;
        break;
    }
    case fnARC: {
        auto* a = static_cast<TArc_Struct*>(r);
        PlaceAt(pl, flag3, r, 16);
        a->radius *= rx;
        a->start_angle += pa;
        a->end_angle += pa;
        break;
    }
    case fnELLIPSE: {
        auto* e = static_cast<TEllipse_Struct*>(r);
        // The same fields are input and output. This works because the inputs are passed by value,
        // so writing a result cannot disturb a later step.
        TransformEllipse(pl, flag3, e->center_x, e->center_y, e->radius_x, e->radius_y, e->rotation_angle,
                         e->center_x, e->center_y, e->radius_x, e->radius_y, e->rotation_angle);
        break;
    }
    case fnELLIPSE_ARC: {
        auto* e = static_cast<TEllipse_Arc_Struct*>(r);
        TransformEllipse(pl, flag3, e->center_x, e->center_y, e->radius_x, e->radius_y, e->rotation_angle,
                         e->center_x, e->center_y, e->radius_x, e->radius_y, e->rotation_angle);
        break;
    }
    case fnPOLYLINE: {
        auto* p = static_cast<TPolyline_Struct*>(r);
        PlaceArrays(pl, flag3, p->number, p->x, p->y);
        break;
    }
    case fnSPLINE: {
        auto* p = static_cast<TSpline_Struct*>(r);
        PlaceArrays(pl, flag3, p->number, p->x, p->y);
        break;
    }
    case fnTEXT:
        PlaceTextPart(pl, flag3, r, 272);
        break;
    case fnPOINT_MARKER: {
        auto* m = static_cast<TPoint_Marker_Struct*>(r);
        double x = m->start_x, y = m->start_y;
        PlacePoint(pl, flag3, x, y, x, y);
        m->start_x = x;
        m->start_y = y;
        m->rotate_angle += pa;
        break;
    }
    case fnEXTERNALLY_DEFINED_SYMBOL: {
        auto* m = static_cast<TExternally_Defined_Symbol_Struct*>(r);
        PlaceAt(pl, flag3, r, 272);
        m->rotate_angle += pa;
        break;
    }
    case fnLINEAR_DIMENSION: {
        // Each number is the byte offset of an x, y pair and must follow the struct's layout. The
        // pairs at 16 and 32 adjoin, while between 32 and 56 there are 8 bytes that are not a
        // coordinate pair and stay untouched.
        for (int off : {16, 32, 56, 72, 88, 112, 128, 144, 168, 200})
            PlaceAt(pl, flag3, r, off);
        ScaleTextPart(pl, flag3, r, 496);
        break;
    }
    case fnANGULAR_DIMENSION: {
        auto* d = static_cast<TAngularDim_Struct*>(r);
        PlaceAt(pl, flag3, r, 16);
        d->radius *= rx;
        d->angle0 += pa;
        d->angle1 += pa;
        for (int off : {64, 80, 96, 120, 136, 152, 176, 208})
            PlaceAt(pl, flag3, r, off);
        ScaleTextPart(pl, flag3, r, 504);
        break;
    }
    case fnRADIUS_DIMENSION:
        for (int off : {16, 32, 56})
            PlaceAt(pl, flag3, r, off);
        ScaleTextPart(pl, flag3, r, 352);
        break;
    case fnDIAMETER_DIMENSION:
        for (int off : {16, 32, 56, 88})
            PlaceAt(pl, flag3, r, off);
        ScaleTextPart(pl, flag3, r, 384);
        break;
    case fnLABEL: {
        auto* l = static_cast<TLabel_Struct*>(r);
        PlaceArrays(pl, flag3, l->vertex_number, l->vertex_x, l->vertex_y);
        ScaleTextPart(pl, flag3, r, 328);
        break;
    }
    // False tells ExpandSFigShape to go on to its own switch, which deals with balloons and fills.
    default:
        return false;
    }
    return true;
}

// Converts the shapes of the direct list not converted yet, in order.
void ConvertPending(TSFigExpandState& st) {
    // DirectDone remembers how far the list has been converted, so calling this again converts
    // only shapes added since.
    for (; st.DirectDone < st.Direct->Count(); ++st.DirectDone)
        ConvertSxfShape(*st.List, st.Ctl, st.Block, st.Direct, st.DirectDone);
}

// A shape of the direct list made into figures at once: its record placed
// in the state's scratch storage, the scratch shape given what a copy would
// take from it (heights lent, placement numbers), no copy kept. False, with
// nothing done, for kinds whose copy the expansion still works on (fills,
// balloons, placements, annotations, rasters, arrays of odd counts).
bool ConvertDirectly(TSFigExpandState& st, TSFigShape* shape, const TSFigPlace& pl, bool flag3) {
    const int32_t kind = shape->FType;
    TSFigShape& t = st.Scratch;
    // All refusals come before the first change to the state, so the caller can still take the
    // copying path. Kinds other than polylines must also fit into Record, which holds 72 doubles.
    if (kind == fnPOLYLINE) {
        const auto* p = static_cast<const TPolyline_Struct*>(shape->lpStruct);
        if (shape->IsRaster || p->number <= 0 || !p->x || !p->y)
            return false;
    } else if (!(kind >= fnLINE && kind <= fnPOINT_MARKER) ||
               size_t(SxfFeatureRecordSize(kind)) > sizeof st.Record)
        return false;
    // Copies kept earlier must become figures before this shape does. If a fill was copied and a
    // line follows it, the fill is converted here first, then the line.
    ConvertPending(st);
    shape->OwnerList = st.List;
    void* r = st.Record.data();
    if (kind == fnPOLYLINE) {
        TPolyline_Struct p = *static_cast<const TPolyline_Struct*>(shape->lpStruct);
        const size_t n = size_t(p.number);
        // The points are copied because PlaceRecord changes them in place, and the stored shape
        // must stay unplaced for any further placement. Xs and Ys keep their capacity from one
        // polyline to the next.
        st.Xs.assign(p.x, p.x + n);
        st.Ys.assign(p.y, p.y + n);
        p.wk = 0;
        p.x = st.Xs.data();
        p.y = st.Ys.data();
        std::memcpy(r, &p, sizeof p);
    } else
        CopySxfFixedFeature(kind, r, shape->lpStruct);
    // A negative layer in the placement means that the shape keeps its own.
    if (pl.Loc.layer >= 0)
        SetFeatureLayer(kind, r, pl.Loc.layer);
    PlaceRecord(kind, pl, flag3, r);
    t.FType = kind;
    t.HState = shape->HState;
    const bool heights = shape->HCount > 0 && shape->dHeights;
    t.HCount = heights ? shape->HCount : 0;
    t.dHeights = heights ? shape->dHeights : nullptr;
    // The link goes to the stored shape even if this one is itself a copy from a temporary list.
    t.OrgShape = shape->OrgShape ? shape->OrgShape : shape;
    t.OwnerList = st.List;
    // The numbers already collected come first and this placement's is added last, so the list
    // runs from the innermost placement outwards.
    t.LocList.assign(shape->LocList.begin(), shape->LocList.end());
    t.LocList.push_back(pl.LocNo);
    t.lpStruct = r;
    // Clears the borrowed pointers on every way out, including an exception, so that the scratch
    // shape does not hold on to Record or to another shape's heights.
    struct Lent {
        TSFigShape& t;
        ~Lent() {
            t.lpStruct = nullptr;
            t.dHeights = nullptr;
            t.HCount = 0;
        }
    } lent{t};
    ConvertSxfShape(*st.List, st.Ctl, st.Block, &t);
    return true;
}
} // namespace

TSfigloc_Struct IdentitySfigLoc() noexcept {
    TSfigloc_Struct l{};
    // Layer -1 is below the range tested for before SetFeatureLayer, so this placement leaves
    // layers alone.
    l.layer = -1;
    l.ratio_x = l.ratio_y = 1.0;
    return l;
}

bool TSFigExpandState::Count(int64_t n) {
    // Once stopped, the state stays stopped, and returning here keeps the debug line from being
    // written again.
    if (Stopped)
        return false;
    Made += n;
    // Exactly 500,000 shapes are accepted; the next one stops the run. The loops of the expansion
    // see Stopped and end, and what has been made so far is still converted.
    if (Made > kMaxExpandShapes) {
        Stopped = true;
        DebugWrite("Expand_SFigShape: more than " + std::to_string(kMaxExpandShapes) +
                   " shapes, the expansion stops");
        return false;
    }
    return true;
}

void PlacePoint(const TSFigPlace& pl, bool flag3, double x, double y, double& px, double& py) noexcept {
    if (flag3) {
        px = x;
        py = y;
        return;
    }
    // Scales along the composite's own axes, then turns counter-clockwise, then shifts. The point
    // (3, 0) with ratios 2, angle 90 and position (10, 5) becomes (6, 0), then (0, 6), then (10,
    // 11). Both results are computed before either is stored, and x and y are passed by value, so
    // callers may pass the same variables for input and output.
    const double rx = pl.Loc.ratio_x, ry = pl.Loc.ratio_y;
    const double X = x * rx * pl.Cos - y * ry * pl.Sin + pl.Loc.x;
    const double Y = x * rx * pl.Sin + y * ry * pl.Cos + pl.Loc.y;
    px = X;
    py = Y;
}

void SetCurveShapesLayer(TSFigShapes* shapes, int32_t layer) {
    if (!shapes)
        return;
    for (int32_t i = 0; i < shapes->Count(); ++i) {
        TSFigShape* s = shapes->GetItems(i);
        if (s->FType == fnARC || s->FType == fnELLIPSE_ARC || s->FType == fnPOLYLINE || s->FType == fnSPLINE)
            SetFeatureLayer(s->FType, s->lpStruct, layer);
    }
}

void ExpandSFigShapes(TSFigExpandState& st, TSFigShapes* out, int32_t index, const TSFigPlace& place,
                      double scale) {
    const TSFigShapes* c = st.List->GetItems(index);
    for (int32_t i = 0; i < c->Count() && !st.Stopped; ++i)
        ExpandSFigShape(st, out, index, c->GetItems(i), place, scale);
}

void ExpandSFigShape(TSFigExpandState& st, TSFigShapes* out, int32_t index, TSFigShape* shape,
                     const TSFigPlace& pl, double scale) {
    if (st.Stopped || !shape || !shape->lpStruct)
        return;
    // In solid mode only colour fills and placements are taken from the source. Shapes that
    // already have an OrgShape were made by an earlier pass and must get through, or the results
    // of nested placements would be dropped here.
    if (st.Solid && !shape->OrgShape && shape->FType != fnFILL_AREA_STYLE_COLOUR &&
        shape->FType != fnSFIG_LOCATE)
        return;
    const TSFigShapes* composite = st.List->GetItems(index);
    const bool flag3 = composite->Flg() == 3;
    // Done on the source before it is copied or lent, so that its heights and state are ready to
    // be taken over.
    HeightStep(composite, shape);
    const TSfigloc_Struct& L = pl.Loc;
    const int32_t kind = shape->FType;

    if (kind == fnSFIG_LOCATE) {
        const auto* loc = static_cast<const TSfigloc_Struct*>(shape->lpStruct);
        const int32_t ref = st.List->IndexOf(SxfText(loc->name));
        if (ref < 0)
            return;
        // Only composites still open are refused. One that places another twice side by side gets
        // both, because the entry is popped after the first; A placing B placing A stops at the
        // second A.
        if (std::find(st.Path.begin(), st.Path.end(), ref) != st.Path.end()) {
            DebugWrite("Expand_SFigShape: a composite figure places itself, skipped");
            return;
        }
        // The path already holds the top composite, so 31 levels of placement fit below it.
        if (int32_t(st.Path.size()) >= kMaxSFigDepth) {
            DebugWrite("Expand_SFigShape: composite figures nested too deep, skipped");
            return;
        }
        TSFigShapes* temp = st.List->UseSFigShapes(AnsiString("SFIG"));
        // Returns the borrowed list on each exit from this block. Every level of nesting needs a
        // list of its own, since the outer one is still in use during the recursion.
        struct Return {
            TSFigShapesList* list;
            TSFigShapes* temp;
            ~Return() { list->UnusedSFigShapes(temp); }
        } ret{st.List, temp};
        const int32_t refFlag = st.List->GetItems(ref)->Flg();
        const bool refFlag3 = refFlag == 3;
        // A sub-drawing's figures keep their own layers: its placement
        // names a layer only because every SXF feature must have one. A
        // part placed on a layer puts its figures on that layer.
        TSfigloc_Struct place = *loc;
        if (refFlag == 1 || refFlag == 2)
            place.layer = -1;
        // A composite of flag 3 ignores the position, angle, ratios and layer of its placement and
        // is expanded with the identity.
        const TSFigPlace inner = refFlag3 ? MakePlace(st.Ctl, IdentitySfigLoc()) : MakePlace(st.Ctl, place);
        // The scale multiplies the x ratios down the nesting: 2 outside and 0.5 inside give 1. It
        // is handed on to the fills.
        const double innerScale = refFlag3 ? scale : scale * loc->ratio_x;
        st.Path.push_back(ref);
        ExpandSFigShapes(st, temp, ref, inner, innerScale);
        st.Path.pop_back();
        // Second pass: the shapes now stand in this composite's coordinates and are moved by its
        // own placement. Each pass goes through Count, so a shape one placement deep counts twice
        // towards the limit.
        for (int32_t i = 0; i < temp->Count() && !st.Stopped; ++i)
            ExpandSFigShape(st, out, index, temp->GetItems(i), pl, innerScale);
        return;
    }
    if (kind <= fnNone || kind >= kSxfFeatureKinds)
        return;
    if (!st.Count(1))
        return;

    const bool equal = EqualRatios(L);
    // Circles, arcs and balloons under unequal ratios become ellipses.
    if (kind == fnCIRCLE && !equal && !flag3) {
        const auto* c = static_cast<const TCircle_Struct*>(shape->lpStruct);
        TEllipse_Struct e{c->layer, c->color, c->type, c->line_width, 0, 0, 0, 0, 0};
        if (L.layer >= 0)
            e.layer = L.layer;
        PlacePoint(pl, false, c->center_x, c->center_y, e.center_x, e.center_y);
        // The ratios act along the composite's axes before the turn, so those axes become the
        // ellipse's axes and the placement angle its rotation. Radius 5 under ratios 2 and 1 gives
        // radii 10 and 5.
        e.radius_x = c->radius * L.ratio_x;
        e.radius_y = c->radius * L.ratio_y;
        e.rotation_angle = L.angle;
        AddMadeShape(st, out, "ELLIPSE", &e, shape, pl, composite);
        return;
    }
    if (kind == fnARC && !equal && !flag3) {
        const auto* a = static_cast<const TArc_Struct*>(shape->lpStruct);
        TEllipse_Arc_Struct e{};
        e.layer = L.layer >= 0 ? L.layer : a->layer;
        e.color = a->color;
        e.type = a->type;
        e.line_width = a->line_width;
        e.direction = a->direction;
        PlacePoint(pl, false, a->center_x, a->center_y, e.center_x, e.center_y);
        e.radius_x = a->radius * L.ratio_x;
        e.radius_y = a->radius * L.ratio_y;
        e.rotation_angle = L.angle;
        // The placement angle has gone into rotation_angle, so the end angles are taken over
        // unchanged, whereas PlaceRecord adds it to those of a plain arc.
        e.start_angle = a->start_angle;
        e.end_angle = a->end_angle;
        AddMadeShape(st, out, "ELLIPSE_ARC", &e, shape, pl, composite);
        return;
    }

    // Shapes bound for a temporary list or for a top-level placement's list must remain as copies,
    // because they are placed again or converted later.
    if (out == st.Direct && ConvertDirectly(st, shape, pl, flag3))
        return;
    const int32_t k = out->AddShape(shape);
    TSFigShape* s = out->GetItems(k);
    s->OwnerList = st.List;
    shape->OwnerList = st.List;
    s->LocList.push_back(pl.LocNo);
    void* r = s->lpStruct;
    // The layer has to be set before the switch below, which reads it from the copy for fills and
    // for a balloon's ellipse.
    if (L.layer >= 0)
        SetFeatureLayer(kind, r, L.layer);
    if (PlaceRecord(kind, pl, flag3, r))
        return;
    const double rx = flag3 ? 1.0 : L.ratio_x;

    switch (kind) {
    case fnBALLOON: {
        auto* b = static_cast<TBalloon_Struct*>(r);
        PlaceArrays(pl, flag3, b->vertex_number, b->vertex_x, b->vertex_y);
        PlaceAt(pl, flag3, r, 40);
        ScaleTextPart(pl, flag3, r, 352);
        if (equal || flag3)
            b->radius *= rx;
        else {
            // A balloon record has a single radius and cannot hold an ellipse. Its radius is set
            // to 0 and the outline is added as a separate ELLIPSE shape linked to the same source.
            const double radius = b->radius;
            b->radius = 0;
            TEllipse_Struct e{b->layer,           b->color,           b->type,
                              b->line_width,      b->center_x,        b->center_y,
                              radius * L.ratio_x, radius * L.ratio_y, L.angle};
            AddMadeShape(st, out, "ELLIPSE", &e, shape, pl, composite);
        }
        break;
    }
    // The four fill kinds differ only in the struct through which their fields are read. The index
    // k lets the fill code find the copy just added to out.
    case fnFILL_AREA_STYLE_HATCHING: {
        const auto* h = static_cast<const TFillArea_Style_Hatching_Struct*>(r);
        ExpandSxfFillArea(st, out, k, index, shape, pl, h->layer, h->out_id, h->number, h->in_id, scale);
        break;
    }
    case fnEXTERNALLY_DEFINED_HATCH: {
        const auto* h = static_cast<const TExternally_Defined_Hatch_Struct*>(r);
        ExpandSxfFillArea(st, out, k, index, shape, pl, h->layer, h->out_id, h->number, h->in_id, scale);
        break;
    }
    case fnFILL_AREA_STYLE_COLOUR: {
        const auto* h = static_cast<const TFillArea_Style_Colour_Struct*>(r);
        ExpandSxfFillArea(st, out, k, index, shape, pl, h->layer, h->out_id, h->number, h->in_id, scale);
        break;
    }
    case fnFILL_AREA_STYLE_TILES: {
        const auto* h = static_cast<const TFillArea_Style_Tiles_Struct*>(r);
        ExpandSxfFillArea(st, out, k, index, shape, pl, h->layer, h->out_id, h->number, h->in_id, scale);
        break;
    }
    default:
        break;
    }
}

void ExpandSFig(TPlotCtl* ctl, TBlock* block, TSFigShapesList& list, int32_t index,
                const TSfigloc_Struct& loc, bool solid) {
    if (!ctl || !block || index < 0 || index >= list.Count())
        return;
    TSFigExpandState st;
    st.Ctl = ctl;
    st.List = &list;
    st.Solid = solid;
    const TSFigPlace pl = MakePlace(ctl, loc);
    TSFigShapesList output;
    // Runs on every exit, also by exception. Being declared after output, it frees the list's
    // working data before the placed copies are destroyed.
    struct Release {
        TSFigShapesList& list;
        ~Release() {
            list.FreeMakePolyline();
            list.FreeSFigShapes();
        }
    } release{list};
    list.MakeTable();
    auto t0 = std::chrono::steady_clock::now();
    const TSFigShapes* src = list.GetItems(index);
    const int32_t mainOut = output.AddShapes(src->Name(), src->Flg());
    // The shapes of the main list are converted as they come (the lists of
    // the placements after it, as before).
    st.Direct = output.GetItems(mainOut);
    st.Block = block;
    // The top composite goes on the path first, so a nested placement that leads back to it is
    // refused.
    st.Path.push_back(index);
    for (int32_t i = 0; i < src->Count() && !st.Stopped; ++i) {
        TSFigShape* s = src->GetItems(i);
        // The direct conversion depends on this being the very pointer held in st.Direct, so
        // adding lists to output must not move the existing ones.
        TSFigShapes* out = output.GetItems(mainOut);
        // Each top-level placement gets a list of its own, even when the same composite is placed
        // twice.
        if (s->FType == fnSFIG_LOCATE && s->lpStruct) {
            const auto* l = static_cast<const TSfigloc_Struct*>(s->lpStruct);
            out = output.GetItems(output.AddShapes(SxfText(l->name), src->Flg()));
        }
        // The scale starts at 1.0; the ratios of loc reach the shapes through pl.
        ExpandSFigShape(st, out, index, s, pl, 1.0);
    }
    // Restarts the clock on each call, so each debug line times its own phase. The first includes
    // the shapes converted directly during the loop.
    auto ms = [&] {
        const auto t1 = std::chrono::steady_clock::now();
        const auto d = std::chrono::duration_cast<std::chrono::milliseconds>(t1 - t0).count();
        t0 = t1;
        return std::to_string(d);
    };
    DebugWrite("Expand_SFigShape:" + ms() + "[ms]");
    // Converts copies that no later direct shape has flushed, such as a fill at the end of the
    // composite.
    ConvertPending(st);
    for (int32_t c = 0; c < output.Count(); ++c) {
        TSFigShapes* out = output.GetItems(c);
        // These shapes have been converted already; a second conversion would double their
        // figures.
        if (c == mainOut)
            continue;
        for (int32_t i = 0; i < out->Count(); ++i)
            ConvertSxfShape(list, ctl, block, out, i);
    }
    DebugWrite("ExpandDov_SxfShape:" + ms() + "[ms]");
}

void ExpandSFigPlacement(TPlotCtl* plot, TSFigShapesList& list, int32_t index, TBlock* block,
                         const TSfigloc_Struct& loc, bool solid) {
    ExpandSFig(plot, block, list, index, loc, solid);
}

// ---------------------------------------------------------------------------
// Ellipses.

namespace {

double NormRad(double a) {
    a = std::fmod(a, 2 * kPi);
    if (a < 0)
        a += 2 * kPi;
    // A tiny negative angle plus a full turn can round to exactly 2 pi; this brings it to 0 and
    // keeps the result below a full turn.
    if (a >= 2 * kPi)
        a -= 2 * kPi;
    return a;
}

// Unsigned angle between two directions, from 0 to pi. For 350 and 10 degrees, b - a is -340, a
// full turn makes it 20; the other way round, 340 is folded back to 20.
double SmallerDiff(double a, double b) {
    a = NormRad(a);
    b = NormRad(b);
    double d = b - a;
    if (a > b)
        d += 2 * kPi;
    return d >= kPi ? 2 * kPi - d : d;
}

// The extreme point of the origin ellipse (rx, ry, rotation h) with a
// tangent of slope tan(beta).
void ExtremePoint(double rx, double ry, double h, double beta, double& x, double& y) {
    beta = NormRad(beta);
    bool swapped = false;
    // The tangent's slope grows without bound near the vertical. There the axes are exchanged and
    // the complement of beta is used, and x and y are exchanged back at the end. With h 0 and beta
    // pi / 2 this gives (rx, 0).
    if (std::fabs(beta - kPi / 2) < 0.001 || std::fabs(beta - 3 * kPi / 2) < 0.001) {
        beta = kPi / 2 - beta;
        std::swap(rx, ry);
        swapped = true;
    }
    const double s = std::sin(-h), c = std::cos(-h), k = std::tan(beta);
    const double D = (s * s + c * c) * std::sqrt(rx * rx * k * k + ry * ry);
    x = (rx * rx * c * k - ry * ry * s) / D;
    y = (rx * rx * s * k + ry * ry * c) / D;
    if (swapped)
        std::swap(x, y);
}

} // namespace

// Solves for the conic A x^2 + B xy + C y^2 + D x + E y = -1 relative to the centre, using four
// point equations and one tangent equation, then reads the axis direction and both radii from it.
// The outputs are valid only when it returns true.
bool FitEllipse(double cx, double cy, double refAngle, const double px[4], const double py[4], double tangent,
                double& r1, double& r2, double& axis) {
    double x[4], y[4], r[4];
    for (int i = 0; i < 4; ++i) {
        x[i] = px[i] - cx;
        y[i] = py[i] - cy;
        // Clears rounding residue left by subtracting the centre.
        if (std::fabs(x[i]) < 1e-8)
            x[i] = 0;
        if (std::fabs(y[i]) < 1e-8)
            y[i] = 0;
        r[i] = std::hypot(x[i], y[i]);
    }
    // Four equal distances are taken as a circle, whose axis is arbitrary, so the reference angle
    // is kept.
    if (std::fabs(r[1] - r[0]) < 1e-6 && std::fabs(r[2] - r[0]) < 1e-6 && std::fabs(r[3] - r[0]) < 1e-6) {
        r1 = r2 = r[0];
        axis = refAngle;
        return true;
    }
    const double J = std::tan(tangent);
    double m[5][6];
    for (int i = 0; i < 4; ++i) {
        const double row[6] = {x[i] * x[i], x[i] * y[i], y[i] * y[i], x[i], y[i], -1};
        std::memcpy(m[i], row, sizeof row);
    }
    // This row is the derivative of the conic along (1, J) at the first point, set to zero: 2Ax +
    // B(Jx + y) + 2CJy + D + EJ = 0.
    const double trow[6] = {2 * x[0], J * x[0] + y[0], 2 * J * y[0], 1, J, 0};
    std::memcpy(m[4], trow, sizeof trow);
    // Gauss-Jordan elimination with row pivoting. After the last column the matrix part is the
    // identity and column 5 holds A to E.
    for (int col = 0; col < 5; ++col) {
        int piv = col;
        for (int i = col + 1; i < 5; ++i)
            if (std::fabs(m[i][col]) > std::fabs(m[piv][col]))
                piv = i;
        if (m[piv][col] == 0)
            return false;
        if (piv != col)
            for (int j = 0; j < 6; ++j)
                std::swap(m[piv][j], m[col][j]);
        const double d = m[col][col];
        for (int j = 0; j < 6; ++j)
            m[col][j] /= d;
        for (int i = 0; i < 5; ++i)
            if (i != col) {
                const double f = m[i][col];
                for (int j = 0; j < 6; ++j)
                    m[i][j] -= f * m[col][j];
            }
    }
    const double A = m[0][5], B = m[1][5], C = m[2][5], D = m[3][5], E = m[4][5];
    // Only a positive 4AC - B^2 belongs to an ellipse; zero or less means a parabola, a hyperbola
    // or a degenerate conic.
    if (4 * A * C - B * B <= 0)
        return false;
    if (std::fabs(C - A) < 1e-8) {
        r1 = r2 = r[0];
        axis = refAngle;
        return true;
    }
    // The arctangent fixes the axis only up to quarter turns. The loop tries all four and keeps
    // the one closest to refAngle, so that r1 continues the radius that lay nearest that direction
    // instead of trading places with r2.
    const double t0 = NormRad(-std::atan(B / (C - A)) / 2);
    double best = t0, bestDiff = 1e300;
    for (int k = 0; k < 4; ++k) {
        const double t = NormRad(t0 + k * kPi / 2);
        const double d = SmallerDiff(refAngle, t);
        if (d < bestDiff) {
            bestDiff = d;
            best = t;
        }
    }
    // Distance from the centre to the conic in direction phi. Putting x = r cos(phi) and y = r
    // sin(phi) into the conic gives q r^2 + a r + 1 = 0; no real root or a zero q means failure.
    auto dist = [&](double phi, double& out) {
        const double c = std::cos(phi), s = std::sin(phi);
        const double a = D * c + E * s, q = A * c * c + B * s * c + C * s * s;
        const double disc = a * a - 4 * q;
        if (disc < 0 || q == 0)
            return false;
        out = std::fabs((-a + std::sqrt(disc)) / (2 * q));
        return true;
    };
    if (!dist(best, r1) || !dist(best + kPi / 2, r2))
        return false;
    axis = best;
    return true;
}

void TransformEllipse(const TSFigPlace& pl, bool flag3, double cx, double cy, double rx, double ry,
                      double rot, double& ocx, double& ocy, double& orx, double& ory, double& orot) {
    const double h = rot * kDeg;
    double x1, y1, x3, y3;
    ExtremePoint(rx, ry, h, -h, x1, y1);
    ExtremePoint(rx, ry, h, kPi / 2 - h, x3, y3);
    // The first two points have a horizontal tangent, the other two a vertical one. Scaling along
    // x and y keeps these tangents horizontal and vertical, which is why FitEllipse can be given
    // tangent 0 after the ratios are applied. Radii 3 and 2, unrotated, under ratios 2 and 1 give
    // (0, 2), (0, -2), (-6, 0) and (6, 0), and the fit returns 6 and 2.
    double px[4] = {-x1, x1, -x3, x3}, py[4] = {y1, -y1, y3, -y3};
    const double sx = flag3 ? 1.0 : pl.Loc.ratio_x, sy = flag3 ? 1.0 : pl.Loc.ratio_y;
    for (int i = 0; i < 4; ++i) {
        px[i] *= sx;
        py[i] *= sy;
    }
    double r1, r2, axis;
    double ncx, ncy;
    PlacePoint(pl, flag3, cx, cy, ncx, ncy);
    // The fit is made around the origin because the shape does not depend on the centre, which is
    // placed separately. The placement angle is added afterwards, since the turn follows the
    // scaling.
    if (FitEllipse(0, 0, h, px, py, 0, r1, r2, axis)) {
        orx = r1;
        ory = r2;
        orot = NormalizeDeg(axis / kDeg + pl.Loc.angle);
    } else {
        const double n = NormalizeDeg(rot);
        // Without a fit the radii are scaled directly. At 90 or 270 degrees rx lies along y and
        // takes the y ratio: radii 5 and 2 under ratios 2 and 3 become 15 and 4.
        if (std::fabs(n - 90) < 0.001 || std::fabs(n - 270) < 0.001) {
            orx = rx * sy;
            ory = ry * sx;
        } else {
            orx = rx * sx;
            ory = ry * sy;
        }
        orot = NormalizeDeg(rot + pl.Loc.angle);
    }
    ocx = ncx;
    ocy = ncy;
}

// Registers the adapter and not ExpandSFig itself, which takes the same values in another order.
void InstallSFigExpansion() noexcept {
    SetExpandSFigPlacement(ExpandSFigPlacement);
}

} // namespace kel
