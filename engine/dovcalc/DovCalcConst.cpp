/*
 * Turns drawing figures into records that can be crossed with one another, works out the crossings
 * and the heights at them, and gathers the points per layer group. A figure becomes an unbounded
 * line, a chain of segments or an alignment, and IntersectInterRecs picks the calculation from the
 * forms present. BuildAreas cuts an alignment into elements with bounding rectangles. Distance
 * along a figure links the steps: crossings yield it, and HeaderZAt turns it into a height. In
 * line records sinsg holds the cosine of the direction (x part) and cossg the sine (y part), which
 * every formula here relies on.
 */
#include "engine/dovcalc/DovCalcConst.h"

#include "alignment/Sorvan.h"
#include "alignment/SorvanSolve.h"
#include "core/base/HoareSort.h"
#include "core/values/ToleranceMath.h"
#include "engine/dov/ArcDivision.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/CurveKinds.h"
#include "engine/drawing/HeaderList.h"
#include "engine/render/PlotSwitches.h"
#include "engine/roaddata/HeiData.h"
#include "engine/tin/HalfEdge.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/CBoundary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace kel {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
// One tolerance serves several quantities: lengths, lateral distances, the sine of the angle
// between two lines, and the difference of squares in CircleLineCross. Changing it shifts all of
// these decisions together.
constexpr double kSegTol = 1e-8;

// Copies the bytes out instead of casting the pointer, so the record may lie at an address that is
// not aligned for T. T must be trivially copyable.
template <class T> T ReadRec(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

double Cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

// Lateral distance of (px, py) from the line through l's start in its direction.
double Lateral(const TMcLineRec& l, double px, double py) {
    // Positive to the left of the direction when y points up: for a line along +x through the
    // origin, the point (0, 2) gives 1*2 - 0*0 = 2.
    return Cross(l.sinsg, l.cossg, px - l.x, py - l.y);
}
// Projection onto the direction, signed and not limited to the segment: negative before the start,
// above len past the end.
double Along(const TMcLineRec& l, double px, double py) {
    return (px - l.x) * l.sinsg + (py - l.y) * l.cossg;
}

// Only zeroes the struct. The rows that data pointed to belong to a vector elsewhere and are not
// released here.
void ClearSyu(TTeskSYU& s) {
    std::memset(static_cast<void*>(&s), 0, sizeof s);
}
void ClearHei(TTeskHEI_BLOCK& h) {
    std::memset(static_cast<void*>(&h), 0, sizeof h);
}

// Points of a polyline-like figure with consecutive plan duplicates dropped.
void AppendKatRow(std::vector<TTeskKAT_DATA>& rows, double x, double y) {
    // The comparison is exact and looks only at the previous row, so a figure that returns later
    // to an earlier point keeps both.
    if (!rows.empty() && rows.back().xx == x && rows.back().yy == y)
        return;
    TTeskKAT_DATA r{};
    r.curve = 1;
    r.xx = x;
    r.yy = y;
    rows.push_back(r);
}

// Runs one of two solvers: orvSyu2 for a row of points, orvSyu1 for a start point, a heading and
// elements. On success syu.data points into rows, so rows must neither be resized nor destroyed
// while syu is used. On failure syu may still point there, which is why the callers clear both.
bool RunSyuMethod(bool pointMethod, TTeskKAT& kat, TTeskSYU& syu, std::vector<TTeskSYU_DATA>& rows) {
    if (pointMethod && kat.nn < 2)
        return false;
    const int32_t room = kat.nn + 10;
    rows.assign(size_t(room), TTeskSYU_DATA{});
    syu.data = rows.data();
    // nn goes in as the room available, ten rows more than the input has, and is read afterwards
    // as the number of main points produced.
    syu.nn = room;
    int32_t err = 0;
    int32_t rc = -1;
    // An exception from the solver counts as an ordinary failure, so one bad figure does not end
    // the whole run.
    try {
        rc = pointMethod ? orvSyu2(2, &kat, &syu, &err) : orvSyu1(2, &kat, &syu, &err);
    } catch (...) {
        rc = -1;
    }
    // An element needs a main point at each end, so fewer than two rows give no usable alignment.
    if (rc != 0 || syu.nn < 2)
        return false;
    syu.soksyu1 = 3;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Elements.

double TMcLineRec::CalcZ(double d) const noexcept {
    return nubHDaiked(0, z, len, z2, d);
}

// Builds a bounded segment with heights at both ends. From (0, 0) to (3, 4) the length is 5, sinsg
// 0.6 and cossg 0.8. Coincident points give length 0 and the direction (1, 0), so no division by
// zero occurs; the crossing routines treat such a record as too short or as unbounded.
TMcLineRec LineRecFromPoints(const TPointX& p1, const TPointX& p2) {
    TMcLineRec r;
    r.x = p1.dX;
    r.y = p1.dY;
    r.z = p1.dZ;
    r.x2 = p2.dX;
    r.y2 = p2.dY;
    r.z2 = p2.dZ;
    double th = 0, len = 0;
    DirectionDistance(p1.dX, p1.dY, p2.dX, p2.dY, th, len);
    r.len = len;
    r.s = nubChangeRadd(th);
    // The unit direction from the differences (the cosine and sine of θ).
    if (len > 0) {
        r.sinsg = (p2.dX - p1.dX) / len;
        r.cossg = (p2.dY - p1.dY) / len;
    } else {
        r.sinsg = 1;
        r.cossg = 0;
    }
    return r;
}

// With length 0 the record stands for an unbounded line: the end equals the start, and
// LineRecsCross skips its segment test for it.
TMcLineRec LineRecInit(double x, double y, double direction, double length) {
    TMcLineRec r;
    r.x = x;
    r.y = y;
    r.s = nubChangeRadd(direction);
    r.len = length;
    r.sinsg = std::cos(direction);
    r.cossg = std::sin(direction);
    if (length >= kSegTol) {
        r.x2 = x + length * r.sinsg;
        r.y2 = y + length * r.cossg;
    } else {
        r.x2 = x;
        r.y2 = y;
    }
    return r;
}

// ---------------------------------------------------------------------------
// Figure records.

void TMcInterRec::Clear() noexcept {
    // Vectors are cleared but keep their capacity, so a record reused figure after figure seldom
    // allocates. lpSyu and lpHei must be reset too, because they point at this record's own Syu
    // and Hei.
    lpHead = nullptr;
    mode = 0;
    ClearSyu(Syu);
    ClearHei(Hei);
    Line[0] = Line[1] = Line[2] = 0;
    lpSyu = nullptr;
    lpHei = nullptr;
    bPoly = false;
    lnn = 0;
    Ldata.clear();
    SyuRows.clear();
    HeiRows.clear();
    SyuPending = false;
    SyuTried = false;
}

// Converts the figure to an alignment the first time one is needed. It gives false when no
// conversion was pending, as for a record built with alignmentWanted false that already has its
// segments. The result stays valid until Clear.
bool TMcInterRec::EnsureSyu() {
    if (lpSyu)
        return true;
    if (!SyuPending || SyuTried)
        return false;
    // Set before the attempt, so a figure that cannot be converted is tried once and not again for
    // each crossing.
    SyuTried = true;
    if (brelHeaderToSyu(lpHead, Syu, SyuRows, Hei, HeiRows)) {
        lpSyu = &Syu;
        lpHei = Hei.NN > 0 ? &Hei : nullptr;
    }
    return lpSyu != nullptr;
}

void ReleaseInterRec(TMcInterRec& rec) noexcept {
    rec.Clear();
}

namespace {

// n points give n - 1 segments, or n when closed. Repeated points are kept as zero-length
// segments, so the segment index still matches the point index; the polyline crossing routines
// skip them by length.
void PushPoints(TMcInterRec& rec, const TPointX* pts, int32_t n, bool closed) {
    if (!pts || n <= 0)
        return;
    rec.Ldata.reserve(size_t(n));
    for (int32_t i = 0; i + 1 < n; ++i)
        rec.Ldata.push_back(LineRecFromPoints(pts[i], pts[i + 1]));
    if (closed)
        rec.Ldata.push_back(LineRecFromPoints(pts[n - 1], pts[0]));
}

} // namespace

// Fills rec in one of three forms: mode 1 with a single line for BREL_LINE2, segments (bPoly) for
// lines, ellipses and polylines when vectorAllowed, otherwise an alignment. With alignmentWanted a
// segment record gets an alignment as well, at once or, with lazyAlignment, on the first
// EnsureSyu. A circle has no segment form and always goes through the conversion. rec keeps the
// figure pointer, so the figure must outlive it.
bool InterRecFromFigure(THeader* figure, TMcInterRec& rec, bool alignmentWanted, bool vectorAllowed,
                        bool lazyAlignment) {
    rec.Clear();
    rec.lpHead = figure;
    if (!figure || !figure->lpData)
        return false;
    const uint32_t type = figure->nType;
    if (type == BREL_LINE2) {
        const auto l = ReadRec<TBrelLine2>(figure->lpData);
        rec.mode = 1;
        rec.Line[0] = l.dX;
        rec.Line[1] = l.dY;
        rec.Line[2] = l.dS;
        rec.Ldata.push_back(LineRecInit(l.dX, l.dY, l.dS, 0));
        return true;
    }
    bool step = false;
    if (vectorAllowed) {
        switch (type) {
        case BREL_LINE: {
            const auto l = ReadRec<TLine>(figure->lpData);
            rec.Ldata.push_back(LineRecFromPoints({l.dX1, l.dY1, l.dZ1}, {l.dX2, l.dY2, l.dZ2}));
            step = true;
            break;
        }
        case BREL_ELLIPSE: {
            auto* e = static_cast<TEllipse*>(figure->lpData);
            // The division is stored in the figure itself, so this call can modify the drawing,
            // and later calls find the points ready.
            if (e->PlotPoly.nN <= 0 || !e->PlotPoly.lpPoint)
                DivideEllipseToPlotPoly(e);
            PushPoints(rec, e->PlotPoly.lpPoint, e->PlotPoly.nN, false);
            step = true;
            break;
        }
        case BREL_POLYLINE:
        case BREL_POLYGON: {
            const auto* p = static_cast<TPolyLine*>(figure->lpData);
            PushPoints(rec, p->lpPoint, p->nN, type == BREL_POLYGON && p->nN > 0);
            step = true;
            break;
        }
        default:
            break;
        }
        if (step) {
            // Set even when the figure has no points, so bPoly does not promise that Ldata holds a
            // segment. GetExtLine tests both for that reason.
            rec.bPoly = true;
            rec.lnn = int32_t(rec.Ldata.size());
        }
    }
    // Leaves before SyuPending is set, so a later EnsureSyu on this record fails instead of
    // converting.
    if (!alignmentWanted && rec.bPoly)
        return step;
    if (lazyAlignment && rec.bPoly) {
        rec.SyuPending = true;
        return step;
    }
    rec.SyuPending = true;
    const bool conv = rec.EnsureSyu();
    return step || conv;
}

// Makes two straight pieces that prolong a figure at its ends, both running in the figure's own
// direction. For a figure from (0, 0) to (10, 0) and extLen 5, ext1 runs from (-5, 0) to (0, 0)
// and ext2 from (10, 0) to (15, 0). An unbounded line has no ends: the result is false and ext1
// and ext2 keep their old contents.
bool GetExtLine(TMcInterRec& rec, TMcInterRec& ext1, TMcInterRec& ext2, double extLen) {
    if (rec.mode == 1)
        return false;
    ext1.Clear();
    ext2.Clear();
    TPointX a1, b1, a2, b2;
    double dir1 = 0, dir2 = 0;
    if (rec.bPoly && !rec.Ldata.empty()) {
        const TMcLineRec& f = rec.Ldata.front();
        const TMcLineRec& l = rec.Ldata.back();
        // cossg is the first argument because it holds the sine; swapping the two would mirror the
        // heading.
        dir1 = std::atan2(f.cossg, f.sinsg);
        dir2 = std::atan2(l.cossg, l.sinsg);
        // The extensions stay level at the height of the end they touch. The alignment branch
        // below has no heights to carry on and uses 0.
        a1 = {f.x - extLen * f.sinsg, f.y - extLen * f.cossg, f.z};
        b1 = {f.x, f.y, f.z};
        a2 = {l.x2, l.y2, l.z2};
        b2 = {l.x2 + extLen * l.sinsg, l.y2 + extLen * l.cossg, l.z2};
    } else {
        if (!rec.EnsureSyu())
            return false;
        TTeskXYD s{}, e{};
        if (orvSyuXYD1(rec.lpSyu, rec.lpHei, rec.lpSyu->ssta, &s) != 0 ||
            orvSyuXYD1(rec.lpSyu, rec.lpHei, rec.lpSyu->esta, &e) != 0)
            return false;
        dir1 = s.ss;
        dir2 = e.ss;
        a1 = {s.xx - extLen * std::cos(dir1), s.yy - extLen * std::sin(dir1), 0};
        b1 = {s.xx, s.yy, 0};
        a2 = {e.xx, e.yy, 0};
        b2 = {e.xx + extLen * std::cos(dir2), e.yy + extLen * std::sin(dir2), 0};
    }
    // Fills both the segment form and the alignment form, so IntersectInterRecs can cross the
    // piece with either kind of record. lpSyu and Syu.data point into x itself.
    auto make = [](TMcInterRec& x, const TPointX& p, const TPointX& q, double dir) {
        x.bPoly = true;
        x.lnn = 1;
        x.Ldata.push_back(LineRecFromPoints(p, q));
        const double len = x.Ldata[0].len;
        // An alignment of one main point: a straight element from p to q.
        x.SyuRows.assign(1, TTeskSYU_DATA{});
        TTeskSYU_DATA& r = x.SyuRows[0];
        r.curve = kNubKindStraight;
        r.x1 = p.dX;
        r.y1 = p.dY;
        r.x2 = q.dX;
        r.y2 = q.dY;
        r.s1 = r.s2 = dir;
        r.len = len;
        x.Syu.ssta = 0;
        x.Syu.esta = len;
        x.Syu.sokpit = 20;
        x.Syu.curve = 3;
        x.Syu.nn = 1;
        x.Syu.data = x.SyuRows.data();
        x.lpSyu = &x.Syu;
    };
    make(ext1, a1, b1, dir1);
    make(ext2, a2, b2, dir2);
    return true;
}

// Each figure type is reduced to rows for one of the two solvers, and an offset on BREL_ORVLINE2R
// becomes a separate offset block. syu.data points into rows and hei.DATA into heiRows, so the
// caller must keep both vectors alive and unchanged. On failure everything comes back empty.
bool brelHeaderToSyu(THeader* figure, TTeskSYU& syu, std::vector<TTeskSYU_DATA>& rows, TTeskHEI_BLOCK& hei,
                     std::vector<TTeskHEI_DATA>& heiRows) {
    ClearHei(hei);
    heiRows.clear();
    ClearSyu(syu);
    rows.clear();
    if (!figure || !figure->lpData)
        return false;
    TTeskKAT kat{};
    std::vector<TTeskKAT_DATA> kr;
    bool pointMethod = true;
    const TOrvLine2R* orv = nullptr;
    switch (figure->nType) {
    case BREL_LINE: {
        const auto l = ReadRec<TLine>(figure->lpData);
        TTeskKAT_DATA a{}, b{};
        a.curve = b.curve = 1;
        a.xx = l.dX1;
        a.yy = l.dY1;
        b.xx = l.dX2;
        b.yy = l.dY2;
        kr = {a, b};
        break;
    }
    case BREL_CIRCLE: {
        const auto* c = static_cast<const TCircle*>(figure->lpData);
        // The sign of the radius gives the sense of turning. With dS1 = 0, dS2 = π/2 and radius 2
        // the arc starts at angle 0 heading π/2; with radius -2 it starts at angle π/2 heading 0
        // and runs back. The length is π in both cases.
        const bool neg = c->dR < 0;
        const double ang = neg ? c->dS2 : c->dS1;
        kat.xx = c->dX + std::fabs(c->dR) * std::cos(ang);
        kat.yy = c->dY + std::fabs(c->dR) * std::sin(ang);
        kat.ss = neg ? c->dS2 - kPi / 2 : c->dS1 + kPi / 2;
        kat.hou = 0;
        double s2 = c->dS2;
        // Lifts the end angle above the start when the arc passes angle 0: from 3π/2 to π/2 the
        // end becomes 5π/2 and the sweep π.
        if (c->dS1 > s2)
            s2 += kTwoPi;
        TTeskKAT_DATA r{};
        r.curve = 0;
        r.sr = r.er = c->dR;
        r.ll = std::fabs(c->dR * (s2 - c->dS1));
        kr = {r};
        pointMethod = false;
        break;
    }
    case BREL_ELLIPSE: {
        TEllipse copy = *static_cast<const TEllipse*>(figure->lpData);
        // Emptying the copied polygon makes the division use a buffer of its own. Without this the
        // free below would release the points that the figure still owns.
        copy.PlotPoly = TPolyLine{};
        if (DivideEllipseToPlotPoly(&copy) && copy.PlotPoly.lpPoint)
            for (int32_t i = 0; i < copy.PlotPoly.nN; ++i)
                AppendKatRow(kr, copy.PlotPoly.lpPoint[i].dX, copy.PlotPoly.lpPoint[i].dY);
        BrelFreeMem(copy.PlotPoly.lpPoint);
        break;
    }
    case BREL_RECT: {
        const auto r = ReadRec<TRectX>(figure->lpData);
        // The first corner comes again as the fifth point, so the alignment also covers the fourth
        // side.
        const double pts[5][2] = {
            {r.dX1, r.dY1}, {r.dX2, r.dY1}, {r.dX2, r.dY2}, {r.dX1, r.dY2}, {r.dX1, r.dY1}};
        for (const auto& p : pts) {
            TTeskKAT_DATA k{};
            k.curve = 1;
            k.xx = p[0];
            k.yy = p[1];
            kr.push_back(k);
        }
        break;
    }
    case BREL_ORVLINE2R: {
        orv = static_cast<const TOrvLine2R*>(figure->lpData);
        kat.curve = orv->nCurve;
        kat.xx = orv->dX;
        kat.yy = orv->dY;
        kat.ss = orv->dS;
        TTeskKAT_DATA r{};
        r.curve = orv->nCurve;
        r.xx = orv->dX;
        r.yy = orv->dY;
        r.sr = orv->dR1;
        r.para = orv->dPara;
        r.er = orv->dR2;
        // For curve 3 dPara is a clothoid parameter and the length follows from it and the two
        // radii; for other curves dPara is the length itself.
        r.ll = orv->nCurve == 3 ? nubCloAtoLd(orv->dPara, orv->dR1, orv->dR2) : orv->dPara;
        kr = {r};
        pointMethod = false;
        break;
    }
    case BREL_POLYLINE:
    case BREL_POLYGON: {
        const auto* p = static_cast<const TPolyLine*>(figure->lpData);
        for (int32_t i = 0; p->lpPoint && i < p->nN; ++i)
            AppendKatRow(kr, p->lpPoint[i].dX, p->lpPoint[i].dY);
        // Closes the ring with a copy of the first point unless the polygon already ends there. A
        // non-empty kr implies that lpPoint is not null.
        if (figure->nType == BREL_POLYGON && !kr.empty() &&
            !(kr.back().xx == p->lpPoint[0].dX && kr.back().yy == p->lpPoint[0].dY)) {
            TTeskKAT_DATA k{};
            k.curve = 1;
            k.xx = p->lpPoint[0].dX;
            k.yy = p->lpPoint[0].dY;
            kr.push_back(k);
        }
        break;
    }
    default:
        return false;
    }
    kat.nn = int32_t(kr.size());
    // The pointer is taken only now, when kr has its final size; growth after this would move the
    // rows.
    kat.data = kr.empty() ? nullptr : kr.data();
    if (kat.nn < 1 || !RunSyuMethod(pointMethod, kat, syu, rows)) {
        ClearSyu(syu);
        rows.clear();
        return false;
    }
    // Describes the lateral offset as up to three rows: constant dD1 up to dL1, a change from dD1
    // to dD2 between dL1 and dL2, constant dD2 after that. With esta 100, dL1 20, dL2 80, dD1 1
    // and dD2 3 the rows hold 1 up to station 20, go from 1 to 3 by 80 and hold 3 to the end. A
    // constant row is left out where the change already reaches past that end.
    if (orv && (orv->dD1 != 0 || orv->dD2 != 0)) {
        const bool b = orv->dL1 < 0;
        const bool a = orv->dL2 > syu.esta;
        auto item = [](int32_t mode, double l1, double d1, double l2, double d2) {
            TTeskHEI_DATA d{};
            d.mode = mode;
            d.lsta1 = l1;
            d.d1 = d1;
            d.lsta2 = l2;
            d.d2 = d2;
            return d;
        };
        // The outer rows reach 1e-8 beyond the alignment, so that stations at its very start and
        // end still fall inside a row.
        if (!b)
            heiRows.push_back(item(0, -1e-8, orv->dD1, orv->dL1, orv->dD1));
        heiRows.push_back(item(1, orv->dL1, orv->dD1, orv->dL2, orv->dD2));
        if (!a)
            heiRows.push_back(item(0, orv->dL2, orv->dD2, syu.esta + 1e-8, orv->dD2));
        hei.NN = int32_t(heiRows.size());
        hei.DATA = heiRows.data();
    }
    return true;
}

// Fails, with syu and rows empty, when fewer than two points remain after consecutive duplicates
// are dropped. rows holds the memory behind syu and must live as long as it does.
bool SyuFromPoints(const std::vector<TPointD>& points, TTeskSYU& syu, std::vector<TTeskSYU_DATA>& rows) {
    ClearSyu(syu);
    rows.clear();
    std::vector<TTeskKAT_DATA> kr;
    for (const TPointD& p : points)
        AppendKatRow(kr, p.dX, p.dY);
    TTeskKAT kat{};
    kat.nn = int32_t(kr.size());
    kat.data = kr.empty() ? nullptr : kr.data();
    if (RunSyuMethod(true, kat, syu, rows))
        return true;
    ClearSyu(syu);
    rows.clear();
    return false;
}

// ---------------------------------------------------------------------------
// Areas.

TMcLineRec TMcArea::GetLineRec() const {
    // Describes the whole element, not just the part between ssta and esta, and without the
    // offset. A distance along it therefore counts from the element's first main point.
    TMcLineRec r;
    r.x = Rows[0].x1;
    r.y = Rows[0].y1;
    r.x2 = Rows[0].x2;
    r.y2 = Rows[0].y2;
    r.len = Rows[0].len;
    r.s = a_sg;
    r.sinsg = a_sinsg;
    r.cossg = a_cossg;
    return r;
}

TMcArcRec TMcArea::GetArcRec() const {
    TMcArcRec r;
    r.xm = Rows[0].xm1;
    r.ym = Rows[0].ym1;
    r.x = Rows[0].x1;
    r.y = Rows[0].y1;
    // Keeps its sign, since ArcDistance reads the sense of turning from it.
    r.r = Rows[0].sr;
    r.len = Rows[0].len;
    return r;
}

bool TMcArea::Equal(const TMcArea& a, const TMcArea& b) noexcept {
    for (int i = 0; i < 4; ++i)
        if (!SameDouble(a.dRect[i], b.dRect[i]))
            return false;
    return SameDouble(a.a_sg, b.a_sg) && SameDouble(a.a_sinsg, b.a_sinsg) && SameDouble(a.a_cossg, b.a_cossg);
}

// Rewrites a row to the other curve type family with the flatter end first, and returns whether it
// had to be turned round. With sr = 100 and er = -400 the start is the sharper end, so the row
// becomes sr = 400, er = -100. After a turn a distance d along the new row is len - d along the
// old one, so the caller must keep the result.
bool ConvertTclElement(TTeskSYU_DATA& row) {
    if (!IsTclCurveType(row.curve))
        return false;
    bool rev = false;
    const double ks = nubRecipd(row.sr), ke = nubRecipd(row.er);
    // Squares compare the amount of curvature regardless of its sign.
    if (ks * ks > ke * ke) {
        TTeskSYU_DATA r = row;
        r.x1 = row.x2;
        r.y1 = row.y2;
        r.x2 = row.x1;
        r.y2 = row.y1;
        // Travelling the other way turns each heading by π, swaps the ends and centres, and
        // reverses the sign of both radii. All these changes belong together; leaving one out
        // describes a different curve.
        r.s1 = nubNormRadd(row.s2 + kPi);
        r.s2 = nubNormRadd(row.s1 + kPi);
        r.sr = -row.er;
        r.er = -row.sr;
        r.xm1 = row.xm2;
        r.ym1 = row.ym2;
        r.xm2 = row.xm1;
        r.ym2 = row.ym1;
        row = r;
        rev = true;
    }
    double x = 0;
    if (nubTcltoXd(row.curve, row.sr, row.para, row.er, &x) == 0)
        row.para = x;
    row.curve = TclToXdCurveType(row.curve);
    return rev;
}

// Makes one area for each element that overlaps the range ssta to esta, with a rectangle around
// just the overlapping part. For the range 50 to 120 and elements 0 to 100 and 100 to 200, the
// rectangles cover element distances 50 to 100 and 0 to 20. The last main point starts no element.
// Elements whose offset cannot be read or whose points cannot be computed yield no area.
void BuildAreas(TTeskSYU* ara, THeiData* hei, int32_t hidx, double ssta, double esta, TMcAreaList& areas) {
    areas.clear();
    if (!ara || !ara->data || ara->nn < 2 || CompareTol6(ssta, esta) == 0)
        return;
    const bool useHei = hei && hidx >= 0 && hidx < hei->BlockCount();
    for (int32_t k = 0; k + 1 < ara->nn; ++k) {
        const TTeskSYU_DATA& row = ara->data[k];
        const double a = row.sta, b = row.sta + row.len;
        if (b < ssta || a > esta)
            continue;
        const double p = std::max(a, ssta), q = std::min(b, esta);
        // An element that merely touches the end of the range passes the test above with an empty
        // part and is dropped here.
        if (CompareTol6(p, q) == 0)
            continue;
        double o1 = 0, o2 = 0;
        if (useHei) {
            int hit = 0;
            if (!hei->CalcHanareEx(hidx, p, hit, o1) || !hei->CalcHanareEx(hidx, q, hit, o2))
                continue;
        }
        auto ar = std::make_unique<TMcArea>();
        TSENKEId e{};
        orvSyuToSen(ara, k, &e);
        ar->DataIdx = k;
        ar->a_sg = nubChangeRadd(row.s1);
        ar->a_sinsg = std::cos(row.s1);
        ar->a_cossg = std::sin(row.s1);
        THEIKOUd off{};
        off.SetData(p - a, o1, q - a, o2);
        // Starts inverted, so the first computed point sets all four sides. If no point can be
        // computed the rectangle stays inverted, and the test further down drops the element.
        double mnx = std::numeric_limits<double>::infinity(), mny = mnx, mxx = -mnx, mxy = -mnx;
        auto grow = [&](double t) {
            double x = 0, y = 0, d = 0;
            if (nubSenkeiXYD2d(2, &e, &off, t, &x, &y, &d) != 0)
                return;
            mnx = std::min(mnx, x);
            mny = std::min(mny, y);
            mxx = std::max(mxx, x);
            mxy = std::max(mxy, y);
        };
        grow(p - a);
        grow(q - a);
        // A curve can bulge beyond its two ends. Its extreme x and y lie where it runs parallel to
        // an axis, so those places are added too: a half circle from (r, 0) over the top to (-r,
        // 0) reaches y = r only at its middle.
        if (row.curve != kNubKindStraight) {
            for (double ang : {0.0, kPi / 2, kPi, 3 * kPi / 2}) {
                double t = 0;
                if (nubGeo3zd(2, ang, &e, &off, p - a, q - a, &t) == 0 && t > p - a - 0.5e-6 &&
                    t < q - a + 0.5e-6)
                    grow(t);
            }
        }
        if (!(mnx <= mxx))
            continue;
        ar->dRect[0] = mnx;
        ar->dRect[1] = mny;
        ar->dRect[2] = mxx;
        ar->dRect[3] = mxy;
        // Takes over the settings of the full alignment, then narrows the copy to a two-row
        // alignment over Rows while keeping the original stations a and b. wkSen.data points into
        // the area itself, which is why each area is held by a unique_ptr: the list can grow
        // without moving it.
        std::memcpy(static_cast<void*>(&ar->wkSen), ara, sizeof(TTeskSYU));
        ar->Rows[0] = ara->data[k];
        ar->Rows[1] = ara->data[k + 1];
        ar->wkSen.nn = 2;
        ar->wkSen.bnn = 0;
        ar->wkSen.break_ = nullptr;
        ar->wkSen.data = ar->Rows.data();
        ar->wkSen.ssta = a;
        ar->wkSen.esta = b;
        // Comes after the heading fields and the rectangle were derived from the original row;
        // RevFlg records whether distances along Rows[0] now run backwards.
        ar->RevFlg = ConvertTclElement(ar->Rows[0]);
        // The second row only closes the element and must not describe one of its own.
        ar->Rows[1].len = 0;
        ar->Rows[1].curve = 0xFFFF;
        ar->Rows[1].sr = ar->Rows[1].para = ar->Rows[1].er = 0;
        areas.push_back(std::move(ar));
    }
}

// ---------------------------------------------------------------------------
// Rectangles.

void NormalizeDRect(double r[4]) noexcept {
    if (r[0] > r[2])
        std::swap(r[0], r[2]);
    if (r[1] > r[3])
        std::swap(r[1], r[3]);
}

// Both rectangles must have their minimum corner first. Touching counts as overlap, so the flat
// rectangle of a horizontal or vertical figure is still found.
bool DRectsOverlap(const double a[4], const double b[4]) noexcept {
    return b[2] >= a[0] && b[3] >= a[1] && a[2] >= b[0] && a[3] >= b[1];
}

// Tests an unbounded line: it meets the rectangle when the corners do not all lie strictly on one
// side. c is the y part of the direction and s the x part, matching cossg and sinsg. For a
// vertical line at x = 1 (c = 1, s = 0) and a rectangle from x = 0 to 2, the first two corners
// give -1 and 1, so it meets.
bool LineMeetsDRect(double x, double y, double c, double s, const double rect[4]) noexcept {
    const double cx[4] = {rect[0], rect[2], rect[2], rect[0]};
    const double cy[4] = {rect[1], rect[1], rect[3], rect[3]};
    // 2 means that no corner has been classified yet, as the signs are only -1 and 1 here.
    int first = 2;
    for (int i = 0; i < 4; ++i) {
        const double v = (cx[i] - x) * c - (cy[i] - y) * s;
        const int sg = v > 0 ? 1 : (v < 0 ? -1 : 0);
        if (sg == 0)
            return true;
        if (first == 2)
            first = sg;
        else if (sg != first)
            return true;
    }
    return false;
}

// Returns the corners as stored, which may be in either order; call NormalizeDRect before
// DRectsOverlap.
void HeaderDRect(const THeader* h, double r[4]) noexcept {
    TDRect d;
    std::memcpy(&d, reinterpret_cast<const char*>(h) + offsetof(THeader, dRect), sizeof d);
    r[0] = d[0].dX;
    r[1] = d[0].dY;
    r[2] = d[1].dX;
    r[3] = d[1].dY;
}

// ---------------------------------------------------------------------------
// Element crossings.

int32_t LineRecsCross(const TMcLineRec& a, const TMcLineRec& b, TPointX& p, double& ta, double& tb) {
    const bool shortA = a.len < kSegTol, shortB = b.len < kSegTol;
    // Shared end points are answered directly, so that they come out with the exact stored
    // coordinates and lengths instead of rounded ones. Records with the same direction are left
    // out here, as they have no single crossing.
    if (a.s != b.s) {
        if (a.x == b.x && a.y == b.y) {
            p = {a.x, a.y, 0};
            ta = tb = 0;
            return kInterFound;
        }
        if (!shortA && !shortB) {
            if (a.x == b.x2 && a.y == b.y2) {
                p = {a.x, a.y, 0};
                ta = 0;
                tb = b.len;
                return kInterFound;
            }
            if (a.x2 == b.x && a.y2 == b.y) {
                p = {a.x2, a.y2, 0};
                ta = a.len;
                tb = 0;
                return kInterFound;
            }
            if (a.x2 == b.x2 && a.y2 == b.y2) {
                p = {a.x2, a.y2, 0};
                ta = a.len;
                tb = b.len;
                return kInterFound;
            }
        }
    }
    if (!shortA && !shortB && !SegmentsIntersect(a.x, a.y, a.x2, a.y2, b.x, b.y, b.x2, b.y2))
        return kInterNone;
    // k is the same sine worked out from the unit vectors; testing both keeps the division below
    // away from zero.
    const double sn = std::sin(b.s - a.s);
    if (std::fabs(sn) < kSegTol)
        return kInterNone;
    const double k = Cross(a.sinsg, a.cossg, b.sinsg, b.cossg);
    if (k == 0)
        return kInterNone;
    const double ox = b.x - a.x, oy = b.y - a.y;
    // Solves for the distance along a. For a along +x from (0, 0) and b along +y from (3, -2), k
    // is 1, ta is 3 and the point is (3, 0), which lies tb = 2 along b.
    ta = Cross(ox, oy, b.sinsg, b.cossg) / k;
    p = {a.x + ta * a.sinsg, a.y + ta * a.cossg, 0};
    tb = Along(b, p.dX, p.dY);
    return kInterFound;
}

// In the answers d is the distance along a and param the distance along b. A crossing at a vertex
// can be reported once for each pair of segments meeting there; repeats are not removed.
int32_t PolylinesCross(const std::vector<TMcLineRec>& a, const std::vector<TMcLineRec>& b,
                       TMcCrossAnsList& ans) {
    ans.clear();
    double la = 0;
    for (const TMcLineRec& sa : a) {
        if (sa.len >= kSegTol) {
            double lb = 0;
            for (const TMcLineRec& sb : b) {
                if (sb.len >= kSegTol) {
                    TPointX p;
                    double ta = 0, tb = 0;
                    if (LineRecsCross(sa, sb, p, ta, tb) == kInterFound && ta >= 0 && ta <= sa.len &&
                        tb >= 0 && tb <= sb.len)
                        ans.push_back({p, la + ta, lb + tb});
                }
                lb += sb.len;
            }
        }
        // Skipped segments still add their length, so the distances stay those of the full
        // polyline.
        la += sa.len;
    }
    return ans.empty() ? kInterNone : kInterFound;
}

// Crosses an unbounded line with a full circle; the callers limit both. p1 comes before p2 along
// the line. With radius 5 and the centre 3 away, w is 8 * 2 = 16 and the points lie 4 either side
// of the foot of the perpendicular. The sign of r does not matter.
int32_t CircleLineCross(const TMcLineRec& l, double xm, double ym, double r, TPointX& p1, TPointX& p2) {
    const double d = Lateral(l, xm, ym);
    double w = (r + d) * (r - d);
    // A line that nearly touches counts as tangent, and both points then coincide.
    if (std::fabs(w) < kSegTol)
        w = 0;
    // Written as a negation so that a NaN is rejected as well.
    if (!(w >= 0))
        return kInterNone;
    const double t = Along(l, xm, ym);
    const double fx = l.x + t * l.sinsg, fy = l.y + t * l.cossg;
    const double q = std::sqrt(w);
    p1 = {fx - q * l.sinsg, fy - q * l.cossg, 0};
    p2 = {fx + q * l.sinsg, fy + q * l.cossg, 0};
    return kInterFound;
}

// Measures from the start of the arc in its sense of turning. For a point a quarter turn
// counter-clockwise from the start, radius 10 gives about 15.7 and radius -10 about 47.1, the long
// way round.
double ArcDistance(const TMcArcRec& arc, const TPointX& p) {
    double a1 = 0, a2 = 0, dist = 0;
    DirectionDistance(arc.xm, arc.ym, arc.x, arc.y, a1, dist);
    DirectionDistance(arc.xm, arc.ym, p.dX, p.dY, a2, dist);
    double h = nubNormRadd((a2 - a1) * nubSgnd(arc.r));
    // Rounding can put the start point itself a hair before the start, which would read as a full
    // turn; that is pulled back to 0.
    if (std::fabs((h - kTwoPi) * arc.r) < kSegTol)
        h = 0;
    return h * std::fabs(arc.r);
}

// Treats l as unbounded and does not limit the answer to seg either, so t may be negative or
// exceed seg.len. Here d is the distance along seg and param the distance along l.
int32_t LineCrossSegment(const TMcLineRec& seg, const TMcLineRec& l, TMcCrossAnsList& ans) {
    ans.clear();
    const double sn = std::sin(l.s - seg.s);
    const double k = Cross(seg.sinsg, seg.cossg, l.sinsg, l.cossg);
    // For a parallel line, whichever ends of seg lie on it are the answers: both for a segment on
    // the line, none for one beside it.
    if (std::fabs(sn) < kSegTol || k == 0) {
        if (seg.len < kSegTol)
            return kInterNone;
        if (std::fabs(Lateral(l, seg.x, seg.y)) < kSegTol)
            ans.push_back({{seg.x, seg.y, 0}, 0, Along(l, seg.x, seg.y)});
        if (std::fabs(Lateral(l, seg.x2, seg.y2)) < kSegTol)
            ans.push_back({{seg.x2, seg.y2, 0}, seg.len, Along(l, seg.x2, seg.y2)});
        return ans.empty() ? kInterNone : kInterFound;
    }
    const double ox = l.x - seg.x, oy = l.y - seg.y;
    const double t = Cross(ox, oy, l.sinsg, l.cossg) / k;
    const TPointX p{seg.x + t * seg.sinsg, seg.y + t * seg.cossg, 0};
    ans.push_back({p, t, Along(l, p.dX, p.dY)});
    return kInterFound;
}

// d is the distance along the line and param the distance along the polyline, the reverse of
// LineCrossSegment. The search stops once the count exceeds maxCount, so maxCount + 1 answers are
// possible: 3 allows 4.
int32_t LineCrossPolyline(const TMcLineRec& l, const std::vector<TMcLineRec>& segs, int32_t maxCount,
                          TMcCrossAnsList& ans) {
    ans.clear();
    TMcCrossAnsList one;
    double cum = 0;
    int32_t count = 0;
    for (const TMcLineRec& s : segs) {
        if (count > maxCount)
            break;
        if (s.len >= kSegTol && LineCrossSegment(s, l, one) == kInterFound) {
            for (const TMcCrossAns& a : one) {
                if (a.d < -kSegTol || a.d > s.len + kSegTol)
                    continue;
                ans.push_back({{a.P.dX, a.P.dY, 0}, a.param, a.d + cum});
                if (++count > maxCount)
                    break;
            }
        }
        cum += s.len;
    }
    return ans.empty() ? kInterNone : kInterFound;
}

// Both sides are bounded here, with kSegTol to spare at each end. d runs along l, param along the
// polyline, and the height of the point comes from the polyline segment. A crossing at a vertex
// may come from both neighbouring segments.
int32_t LineRecCrossPolyline(const TMcLineRec& l, const std::vector<TMcLineRec>& segs, TMcCrossAnsList& ans) {
    ans.clear();
    double cum = 0;
    for (const TMcLineRec& s : segs) {
        if (s.len >= kSegTol) {
            TPointX p;
            double ts = 0, u = 0;
            if (LineRecsCross(s, l, p, ts, u) == kInterFound && ts >= -kSegTol && ts <= s.len + kSegTol) {
                u = Along(l, p.dX, p.dY);
                if (u >= -kSegTol && u <= l.len + kSegTol)
                    ans.push_back({{p.dX, p.dY, s.CalcZ(ts)}, u, ts + cum});
            }
        }
        cum += s.len;
    }
    return ans.empty() ? kInterNone : kInterFound;
}

// Arc counterpart of LineRecCrossPolyline: d is the distance along the arc, and heights come from
// the segments. A tangent segment yields the same point twice, because CircleLineCross then
// returns two equal points.
int32_t ArcRecCrossPolyline(const TMcArcRec& c, const std::vector<TMcLineRec>& segs, TMcCrossAnsList& ans) {
    ans.clear();
    double cum = 0;
    for (const TMcLineRec& s : segs) {
        if (s.len >= kSegTol) {
            TPointX p[2];
            if (CircleLineCross(s, c.xm, c.ym, c.r, p[0], p[1]) == kInterFound) {
                for (const TPointX& q : p) {
                    const double ts = Along(s, q.dX, q.dY);
                    if (ts < -kSegTol || ts > s.len + kSegTol)
                        continue;
                    const double d = ArcDistance(c, q);
                    if (d < -kSegTol || d > c.len + kSegTol)
                        continue;
                    ans.push_back({{q.dX, q.dY, s.CalcZ(ts)}, d, ts + cum});
                }
            }
        }
        cum += s.len;
    }
    return ans.empty() ? kInterNone : kInterFound;
}

// Entry i of staA and of staB describe the same crossing, as distances or stations along a and b.
// Segment and line forms are preferred because they need no solver. A segment record meeting a
// pure alignment falls to the alignment branch, which needs EnsureSyu to succeed for both.
int32_t IntersectInterRecs(TMcInterRec& a, TMcInterRec& b, std::vector<double>& staA,
                           std::vector<double>& staB) {
    staA.clear();
    staB.clear();
    TMcCrossAnsList ans;
    if (a.bPoly && b.bPoly) {
        PolylinesCross(a.Ldata, b.Ldata, ans);
        for (const auto& x : ans) {
            staA.push_back(x.d);
            staB.push_back(x.param);
        }
    } else if ((a.bPoly && b.mode == 1) || (a.mode == 1 && b.bPoly)) {
        TMcInterRec& poly = a.bPoly ? a : b;
        TMcInterRec& line = a.bPoly ? b : a;
        // Each segment gives at most two answers, namely both ends when it lies on the line, so
        // twice the segment count is enough. The call passes one less because LineCrossPolyline
        // accepts one more than its limit.
        const int32_t cap = 2 * std::max(std::max(a.lnn, b.lnn), 1);
        LineCrossPolyline(line.Ldata[0], poly.Ldata, cap - 1, ans);
        for (const auto& x : ans) {
            staA.push_back(a.bPoly ? x.param : x.d);
            staB.push_back(a.bPoly ? x.d : x.param);
        }
    } else if (a.mode == 1 && b.mode == 1) {
        const TMcLineRec& la = a.Ldata[0];
        const TMcLineRec& lb = b.Ldata[0];
        const double k = Cross(la.sinsg, la.cossg, lb.sinsg, lb.cossg);
        // k is the sine of the angle between the lines; near zero they are parallel and have no
        // single crossing.
        if (std::fabs(k) < 1e-12)
            return kInterNone;
        const double t = Cross(lb.x - la.x, lb.y - la.y, lb.sinsg, lb.cossg) / k;
        const double px = la.x + t * la.sinsg, py = la.y + t * la.cossg;
        staA.push_back(Along(la, px, py));
        staB.push_back(Along(lb, px, py));
    } else if (a.mode == 0 && b.mode == 0) {
        if (!a.EnsureSyu() || !b.EnsureSyu())
            return kInterNone;
        const uint64_t room64 = sorvan::InterRoom(a.lpSyu, a.lpHei, b.lpSyu, b.lpHei);
        // Refuses calculations needing more than 67,108,864 entries, which for the two buffers
        // together would be 1 GiB; the pair is then reported as not crossing.
        if (room64 > (1u << 26))
            return kInterNone;
        std::vector<double> sa(room64), sb(room64);
        double ra[2] = {0, 0}, rb[2] = {0, 0};
        int32_t n = 0;
        if (orvInter(a.lpSyu, a.lpHei, ra, b.lpSyu, b.lpHei, rb, &n, sa.data(), sb.data()) == 0)
            for (int32_t i = 0; i < n && size_t(i) < room64; ++i) {
                staA.push_back(sa[size_t(i)]);
                staB.push_back(sb[size_t(i)]);
            }
    } else {
        TMcInterRec& curve = a.mode == 0 ? a : b;
        TMcInterRec& line = a.mode == 0 ? b : a;
        if (!curve.EnsureSyu())
            return kInterNone;
        const uint64_t room64 = sorvan::StationRoom(curve.lpSyu, curve.lpHei, 6);
        if (room64 > (1u << 26))
            return kInterNone;
        std::vector<double> st(room64);
        double range[2] = {0, 0};
        double ln[3] = {line.Line[0], line.Line[1], line.Line[2]};
        int32_t n = 0;
        if (orvSyuLine(curve.lpSyu, curve.lpHei, range, ln, &n, st.data()) == 0)
            for (int32_t i = 0; i < n && size_t(i) < room64; ++i) {
                TTeskXYD x{};
                if (orvSyuXYD1(curve.lpSyu, curve.lpHei, st[size_t(i)], &x) != 0)
                    continue;
                // The solver yields only stations on the curve, so each is turned into a point and
                // projected onto the line to get the matching distance there.
                const double dl = Along(line.Ldata[0], x.xx, x.yy);
                staA.push_back(a.mode == 0 ? st[size_t(i)] : dl);
                staB.push_back(a.mode == 0 ? dl : st[size_t(i)]);
            }
    }
    return staA.empty() ? kInterNone : kInterFound;
}

// ---------------------------------------------------------------------------
// Heights.

double PolylineZAt(const TPointX* points, int32_t n, double d, bool closeRing) {
    if (!points || n <= 0)
        return 0;
    if (d < 0)
        return points[0].dZ;
    double b = 0;
    const int32_t segs = closeRing ? n : n - 1;
    for (int32_t i = 0; i < segs; ++i) {
        const TPointX& p = points[i];
        const TPointX& q = points[(i + 1) % n];
        // Points that coincide in plan add no distance and cannot be interpolated. At a vertical
        // step the earlier segment wins, so exactly there the height before the step is returned.
        if (p.dX == q.dX && p.dY == q.dY)
            continue;
        const double e = b + std::hypot(q.dX - p.dX, q.dY - p.dY);
        if (d >= b && d <= e)
            return nubHDaiked(b, p.dZ, e, q.dZ, d);
        b = e;
    }
    return closeRing ? points[0].dZ : points[n - 1].dZ;
}

// ansL must be a distance along the figure in the same measure as its record. A result of 0 can
// also mean that there is no height: an old version, a missing figure or a type not handled here.
double HeaderZAt(uint32_t version, const TMcInterRec& rec, double ansL) {
    if (version < kHeightVersion || !rec.lpHead || !rec.lpHead->lpData)
        return 0;
    const THeader* h = rec.lpHead;
    switch (h->nType) {
    case BREL_POINTZ:
        return ReadRec<TPointX>(h->lpData).dZ;
    case BREL_CIRCLE:
        return static_cast<const TCircle*>(h->lpData)->dZ;
    case BREL_ELLIPSE:
        return static_cast<const TEllipse*>(h->lpData)->dZ;
    case BREL_LINE: {
        const auto l = ReadRec<TLine>(h->lpData);
        // Takes the length from whichever form the record has; if it has neither, the length is 0.
        const double len =
            rec.bPoly && !rec.Ldata.empty() ? rec.Ldata[0].len : (rec.lpSyu ? rec.lpSyu->esta : 0);
        return nubHDaiked(0, l.dZ1, len, l.dZ2, ansL);
    }
    case BREL_POLYLINE: {
        const auto* p = static_cast<const TPolyLine*>(h->lpData);
        return PolylineZAt(p->lpPoint, p->nN, ansL, false);
    }
    case BREL_POLYGON: {
        const auto* p = static_cast<const TPolyLine*>(h->lpData);
        return PolylineZAt(p->lpPoint, p->nN, ansL, true);
    }
    default:
        return 0;
    }
}

} // namespace kel

// ---------------------------------------------------------------------------
// TIN heights of a drawing.

namespace kel {
namespace {

// Accepts only three-point polygons on the LU_TIN layer. z is written only when the point is
// covered.
bool TinTriangleHeight(const THeader* h, double x, double y, double& z) {
    if (h->nLayer != LU_TIN || h->nType != BREL_POLYGON || !h->lpData)
        return false;
    const auto* p = static_cast<const TPolyLine*>(h->lpData);
    if (p->nN != 3 || !p->lpPoint)
        return false;
    std::vector<TFloatPoint> tri = {{p->lpPoint[0].dX, p->lpPoint[0].dY},
                                    {p->lpPoint[1].dX, p->lpPoint[1].dY},
                                    {p->lpPoint[2].dX, p->lpPoint[2].dY}};
    if (!PtInPolygonOrEdge(tri, 2, {x, y}, 8))
        return false;
    z = TriangleInterpolateZ(x, y, {p->lpPoint[0].dX, p->lpPoint[0].dY, p->lpPoint[0].dZ},
                             {p->lpPoint[1].dX, p->lpPoint[1].dY, p->lpPoint[1].dZ},
                             {p->lpPoint[2].dX, p->lpPoint[2].dY, p->lpPoint[2].dZ});
    return true;
}

} // namespace

// Searches the area cells of the drawing instead of all its figures, so it finds nothing until
// those cells exist. The first covering triangle wins. A point on a cell border is looked up in
// each cell that touches it.
bool CalcTinHeightOf(TPlotCtl* plot, double x, double y, double& z) {
    z = 0;
    if (!plot || plot->nRangeFlg == 0 || !plot->AreaHed)
        return false;
    for (auto& row : *plot->AreaHed)
        for (auto& cell : row) {
            TDRect r;
            std::memcpy(&r, &cell.dRect, sizeof r);
            if (x < r[0].dX || x > r[1].dX || y < r[0].dY || y > r[1].dY)
                continue;
            for (THeaderCtl* c = cell.lpHedCtl; c; c = c->lpNext)
                if (c->lpHead && TinTriangleHeight(c->lpHead, x, y, z))
                    return true;
        }
    z = 0;
    return false;
}

// ---------------------------------------------------------------------------
// Answer groups.

bool TInterAnsDupIndex::Add(double key, double z) {
    const double tol = VertexTolerance();
    for (auto it = FMap.lower_bound(key - tol); it != FMap.end() && it->first <= key + tol; ++it)
        if (std::fabs(it->first - key) < tol && it->second == z)
            return false;
    FMap.emplace(key, z);
    return true;
}

void TMcInterGroupRec::SetLayerGroupAll(bool v) {
    std::fill(LayerGroup.begin(), LayerGroup.end(), v ? 1 : 0);
}

bool TMcInterGroupRec::ValidLayerNo(int32_t layer) const noexcept {
    return layer >= 0 && layer < kLayerCount && size_t(layer) < LayerGroup.size() &&
           LayerGroup[size_t(layer)] != 0;
}

// Starts with an empty index, so points added earlier are unknown to it; create it before the
// first AddPoint. Without an index duplicates are kept.
void TMcInterGroupRec::CreateAVLTree() {
    Chk = std::make_unique<TInterAnsDupIndex>();
}
void TMcInterGroupRec::FreeAVLTree() noexcept {
    Chk.reset();
}

// Returns false only when a fixed buffer is full; points on layers not switched on and duplicates
// are skipped with true. A negative nn selects the group's own growing buffer, otherwise at most
// nn points go to the buffer behind lpWk.
bool TMcInterGroupRec::AddPoint(int32_t layer, bool vertex, int32_t dataIdx, double key, double x, double y,
                                double z) {
    if (!ValidLayerNo(layer))
        return true;
    // Only the comparison uses rounded values; the stored key and height keep full precision.
    if (Chk && !Chk->Add(RoundDigits(key, 6), RoundDigits(z, 5)))
        return true;
    TInterXYD e;
    e.Pnt = {x, y, z};
    e.Key = key;
    e.DataIdx = dataIdx;
    if (nn < 0) {
        if (nIdx >= FCapacity) {
            // Capacity goes 16, 32, 64 and so on. The old block is freed only after its points are
            // copied, and pointers into pBuf become invalid at this step.
            const int32_t cap = std::max(16, FCapacity * 2);
            auto* nb = static_cast<TInterXYD*>(BrelAllocMem(size_t(cap) * sizeof(TInterXYD)));
            if (pBuf && nIdx > 0)
                std::memcpy(static_cast<void*>(nb), pBuf, size_t(nIdx) * sizeof(TInterXYD));
            BrelFreeMem(pBuf);
            pBuf = nb;
            FCapacity = cap;
        }
        std::memcpy(static_cast<void*>(pBuf + nIdx), &e, sizeof e);
        IsVertex.resize(size_t(nIdx) + 1);
        IsVertex[size_t(nIdx)] = vertex;
    } else {
        if (nIdx >= nn || !lpWk) {
            // Counting continues after the buffer is full, so nIdx ends as the size needed: 13
            // points offered to a buffer of 10 leave 10 stored and nIdx at 13.
            ++nIdx;
            return false;
        }
        std::memcpy(static_cast<void*>(lpWk), &e, sizeof e);
        ++lpWk;
        if (IsVertex.size() > size_t(nIdx))
            IsVertex[size_t(nIdx)] = vertex;
    }
    ++nIdx;
    return true;
}

// Sorts by Key in place and moves the flags along with their points. Flags shorter than n are
// ignored altogether, which leaves them out of step with the points.
void SortInterXYD(TInterXYD* xyd, int32_t n, bool ascending, std::vector<bool>* flags) {
    if (!xyd || n < 2)
        return;
    const bool useFlags = flags && flags->size() >= size_t(n);
    auto key = [&](int32_t i) {
        double k;
        std::memcpy(&k, reinterpret_cast<const char*>(xyd + i) + offsetof(TInterXYD, Key), sizeof k);
        return k;
    };
    auto less = [&](double a, double b) { return ascending ? a < b : a > b; };
    auto swapAt = [&](int32_t i, int32_t j) {
        TInterXYD t;
        std::memcpy(static_cast<void*>(&t), xyd + i, sizeof t);
        std::memcpy(static_cast<void*>(xyd + i), xyd + j, sizeof t);
        std::memcpy(static_cast<void*>(xyd + j), &t, sizeof t);
        if (useFlags) {
            // A real bool is needed here: the elements of vector<bool> are proxies, and a kept
            // proxy would change with the assignment that follows.
            const bool f = (*flags)[size_t(i)];
            (*flags)[size_t(i)] = (*flags)[size_t(j)];
            (*flags)[size_t(j)] = f;
        }
    };
    HoareSort(
        n, key, [&](int32_t i, double p) { return less(key(i), p); },
        [&](double p, int32_t j) { return less(p, key(j)); }, swapAt);
}

void TMcInterGroupRec::Sort(bool ascending) {
    // nIdx may exceed nn after an overflow, so the smaller value limits the sort to points
    // actually stored.
    if (nIdx > 1)
        SortInterXYD(pBuf, nn < 0 ? nIdx : std::min(nIdx, nn), ascending,
                     IsVertex.empty() ? nullptr : &IsVertex);
}

// ---------------------------------------------------------------------------
// Pieces of long polylines.

bool TMcPolylineDivider::Init(THeader* h) {
    FHeaderList.clear();
    FPolylineList.clear();
    FCurIdx = 0;
    if (!h || !h->lpData || (h->nType != BREL_POLYLINE && h->nType != BREL_POLYGON))
        return false;
    const auto* poly = static_cast<const TPolyLine*>(h->lpData);
    const int32_t n = poly->nN;
    if (n <= 100 || !poly->lpPoint)
        return false;
    const bool polygon = h->nType == BREL_POLYGON;
    // Neighbouring pieces share one point, so each covers 99 segments and none is lost between
    // them. 101 points give 198 / 99 = 2 pieces: points 0 to 99 and 99 to 100.
    const int32_t pieces = (n + 97) / 99;
    const size_t total = size_t(pieces) + (polygon ? 1 : 0);
    // Both lists get their full size first, because each header stores the address of its polyline
    // and later growth would break it.
    FHeaderList.resize(total);
    FPolylineList.resize(total);
    for (size_t i = 0; i < total; ++i) {
        TPolyLine& pl = FPolylineList[i];
        if (i < size_t(pieces)) {
            const int32_t start = int32_t(i) * 99;
            pl.nN = std::min(n - start, 100);
            pl.lpPoint = poly->lpPoint + start;
        } else {
            // A polygon has one more segment, from the last point back to the first. Those points
            // are not adjacent in memory, so they are copied.
            FExPoly[0] = poly->lpPoint[n - 1];
            FExPoly[1] = poly->lpPoint[0];
            pl.nN = 2;
            pl.lpPoint = FExPoly;
        }
        THeader& w = FHeaderList[i];
        // Layer and height flags carry over from the figure, so filters treat a piece like the
        // whole. The type becomes polyline so that no piece is closed on itself.
        std::memcpy(static_cast<void*>(&w), h, sizeof(THeader));
        w.nType = BREL_POLYLINE;
        w.lpData = &pl;
        w.lpSubHeader = nullptr;
        w.lpNext = nullptr;
        TDRect r;
        r[0] = {1e50, 1e50};
        r[1] = {-1e50, -1e50};
        for (int32_t k = 0; k < pl.nN; ++k) {
            r[0].dX = std::min(r[0].dX, pl.lpPoint[k].dX);
            r[0].dY = std::min(r[0].dY, pl.lpPoint[k].dY);
            r[1].dX = std::max(r[1].dX, pl.lpPoint[k].dX);
            r[1].dY = std::max(r[1].dY, pl.lpPoint[k].dY);
        }
        std::memcpy(reinterpret_cast<char*>(&w) + offsetof(THeader, dRect), &r, sizeof r);
    }
    return true;
}

THeader* TMcPolylineDivider::CurHead() {
    return FCurIdx < FHeaderList.size() ? &FHeaderList[FCurIdx] : nullptr;
}

// ---------------------------------------------------------------------------
// Figure filter, crossed figures, centroid.

bool IsCalcHeaderFlags(TJO_CalcModes modes, TPlotCtl* plot, THeader* h) {
    if (!h)
        return false;
    const bool heights = (h->nAllowZ & 0xFF) != 0 || (plot && plot->dwVer < kHeightVersion);
    if (!heights || !IsHeaderUsable(h, false) || !brelHeaderVisible(plot, h))
        return false;
    const int32_t layer = h->nLayer;
    if (layer == LU_TIN_OUTER)
        return false;
    if (layer == LU_TIN)
        return modes.Has(jocmShapeTIN);
    return modes.Has(jocmShapeVect);
}

// Lists the figures crossed by the segment from (x1, y1) to (x2, y2), nearest crossing first. The
// rectangle test comes before the conversion to an alignment because the conversion is the costly
// step. Unbounded lines have no alignment and are therefore left out.
void SelectCrossingHeaders(TPlotCtl* plot, double x1, double y1, double x2, double y2, THeaderList& list) {
    list.Clear();
    if (!plot)
        return;
    double dir = 0, len = 0;
    nubDirectiond(2, x1, y1, x2, y2, &dir, &len);
    const TJO_CalcModes modes =
        GetHideTinLayer() ? TJO_CalcModes(jocmShapeVect) : jocmShapeVect | jocmShapeTIN;
    double seg[4] = {x1, y1, x2, y2};
    NormalizeDRect(seg);
    const TMcLineRec line = LineRecFromPoints({x1, y1, 0}, {x2, y2, 0});
    TMcInterRec rec;
    std::unordered_map<const THeader*, int32_t> listed; // figure to its list index
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            if (!IsCalcHeaderFlags(modes, plot, h))
                continue;
            double r[4];
            HeaderDRect(h, r);
            NormalizeDRect(r);
            TDRect d;
            d[0] = {r[0], r[1]};
            d[1] = {r[2], r[3]};
            // Writes the ordered corners back, so this search modifies the figures of the drawing.
            std::memcpy(reinterpret_cast<char*>(h) + offsetof(THeader, dRect), &d, sizeof d);
            if (!DRectsOverlap(r, seg) || !InterRecFromFigure(h, rec, true, false) || !rec.lpSyu) {
                rec.Clear();
                continue;
            }
            const uint64_t room = sorvan::StationRoom(rec.lpSyu, rec.lpHei, 6);
            std::vector<double> st(std::min<uint64_t>(room, 1u << 24));
            double range[2] = {0, 0};
            double ln[3] = {x1, y1, line.len > 0 ? std::atan2(line.cossg, line.sinsg) : 0};
            // atan2 gives -π to π; this moves the heading into the range from 0 to 2π.
            if (ln[2] < 0)
                ln[2] += kTwoPi;
            int32_t n = 0;
            // A figure needing more than 16,777,216 stations is skipped, since the buffer was
            // capped at that size and would be too small.
            if (room <= (1u << 24) && orvSyuLine(rec.lpSyu, rec.lpHei, range, ln, &n, st.data()) == 0) {
                for (int32_t i = 0; i < n; ++i) {
                    TTeskXYD x{};
                    if (orvSyuXYD1(rec.lpSyu, rec.lpHei, st[size_t(i)], &x) != 0)
                        continue;
                    double u = 0, v = 0;
                    nubXY2Lcld(2, x1, y1, dir, x.xx, x.yy, &u, &v);
                    // The solver treats the segment as an unbounded line, so crossings before its
                    // start or past its end are removed here.
                    if (u < 0 || u > len)
                        continue;
                    // Parts of a compound figure are listed as their parent, so it appears once,
                    // tagged with the smallest distance among all crossings of its parts.
                    THeader* rep = h->lpParentHeader ? h->lpParentHeader : h;
                    // The list is sorted only at the end: its own lookup
                    // (a binary search) cannot be used while it fills.
                    const auto [it, fresh] = listed.try_emplace(rep, 0);
                    if (fresh)
                        list.SetTags(it->second = list.Add2(rep, -1), u);
                    else if (u < list.Tags(it->second))
                        list.SetTags(it->second, u);
                }
            }
            rec.Clear();
        }
    list.Sort_Tags();
}

// Returns the area without sign and sets the centroid, which stays at (0, 0) when the area is 0.
// The ring is closed implicitly.
double PolygonCentroid(const TPolyLine& poly, TPointX& centroid) {
    centroid = {0, 0, 0};
    const int32_t n = poly.nN;
    if (!poly.lpPoint || n <= 0)
        return 0;
    double A = 0, Mx = 0, My = 0;
    for (int32_t i = 0; i < n; ++i) {
        const TPointX& p = poly.lpPoint[i];
        const TPointX& q = poly.lpPoint[(i + 1) % n];
        const double dx = q.dX - p.dX, dy = q.dY - p.dY;
        // Each edge adds the trapezoid between itself and the x axis, split into a triangle and a
        // rectangle, and the moments weight each part by its own centre. A is positive for
        // clockwise points: the square (0, 0), (0, 1), (1, 1), (1, 0) gives A = 1, Mx = 0.5 and My
        // = -0.5.
        A += dx * dy / 2 + dx * p.dY;
        Mx += dx * dy / 2 * (q.dX - dx / 3) + dx * p.dY * (q.dX - dx / 2);
        My += dx * dy / 2 * (q.dY - dy / 3) + dy * p.dX * (q.dY - dy / 2);
    }
    // My is summed over strips towards the y axis, whose area has the opposite sign, so it is
    // divided by -A. The square above gives the centroid (0.5, 0.5).
    if (A != 0)
        centroid = {Mx / A, My / (-A), 0};
    return std::fabs(A);
}

} // namespace kel

extern "C" {

// Returns 1 when a triangle covers the point and 0 otherwise. z may be null if only that answer is
// wanted.
KEL_EXPORT std::int32_t brelCalcTinHeight(kel::TPlotCtl* plot, double x, double y, double* z) {
    return kel::CBoundary(0, [&] {
        // A failed calculation leaves 0 in z.
        if (z)
            *z = 0;
        double v = 0;
        const bool ok = kel::CalcTinHeightOf(plot, x, y, v);
        if (z)
            *z = v;
        return ok ? 1 : 0;
    });
}

// Sorts the points alone; vertex flags kept elsewhere by the caller are not reordered with them.
KEL_EXPORT void brelSortInterXYD(std::int32_t n, kel::TInterXYD* xyd, bool ascending) {
    kel::CBoundaryVoid([&] { kel::SortInterXYD(xyd, n, ascending); });
}

} // extern "C"
