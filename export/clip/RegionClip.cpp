#include "export/clip/RegionClip.h"

#include "engine/drawing/FigureClip.h"
#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kel {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Crossings are worked out in closed form: the math library's general
// crossing of two elements samples them, where a straight and a circle
// have exact answers. Ends count within 1e-9 of a segment's length.
constexpr double kEndTol = 1e-9;

// The crossing of the line through (x1, y1)-(x2, y2) (bounded by its ends
// unless endless) with edge e, as the point on the edge.
bool CrossEdge(double x1, double y1, double x2, double y2, bool endless, const TClipPoly& poly, int e,
               double& X, double& Y) noexcept {
    const TPointX &a = poly.P[e], &b = poly.P[e + 1];
    const double ex = b.dX - a.dX, ey = b.dY - a.dY, dx = x2 - x1, dy = y2 - y1;
    const double den = dx * ey - dy * ex;
    const double le = std::hypot(ex, ey), ld = std::hypot(dx, dy);
    if (!(std::fabs(den) > 1e-15 * le * ld) || !(le > 0) || !(ld > 0))
        return false;
    const double wx = a.dX - x1, wy = a.dY - y1;
    const double t = (wx * ey - wy * ex) / den; // along the line
    const double u = (wx * dy - wy * dx) / den; // along the edge
    const double te = kEndTol / ld, ue = kEndTol / le;
    if (u < -ue || u > 1 + ue || (!endless && (t < -te || t > 1 + te)))
        return false;
    X = a.dX + u * ex;
    Y = a.dY + u * ey;
    return std::isfinite(X) && std::isfinite(Y);
}

// The angle of a point seen from a centre in the axis mode of the field.
double AngleOf(int32_t m, double dx, double dy) noexcept {
    const double a = m == 1 || m == 3 ? std::atan2(dx, dy) : std::atan2(dy, dx);
    return a < 0 ? a + 2 * std::numbers::pi : a;
}

double PlaneDist(double x1, double y1, double x2, double y2) noexcept {
    return std::hypot(x2 - x1, y2 - y1);
}

bool BoxesApart(const TClipPoly& poly, double minX, double minY, double maxX, double maxY) noexcept {
    constexpr double m = 1e-7;
    return maxX < poly.MinX - m || minX > poly.MaxX + m || maxY < poly.MinY - m || minY > poly.MaxY + m;
}

// ---------------------------------------------------------------------------
// Straight figures

void LineVertex(TClipVertexAVLTree& tree, const TPointX& p1, const TPointX& p2, const TClipPoly& poly,
                double s0) {
    const int c1 = poly.OutCode(p1.dX, p1.dY), c2 = poly.OutCode(p2.dX, p2.dY);
    const double L = PlaneDist(p1.dX, p1.dY, p2.dX, p2.dY);
    TClipVertexItem* v = nullptr;
    tree.AddVertex(p1.dX, p1.dY, p1.dZ, 0, s0, cvaPt, v);
    tree.AddVertex(p2.dX, p2.dY, p2.dZ, 0, s0 + L, cvaPt, v);
    if (!poly.Valid() || (c1 == 0 && c2 == 0) || (c1 & c2) != 0)
        return;
    for (const int code : {c1, c2}) {
        if (code == 0)
            continue;
        int edges[2] = {-1, -1};
        switch (code) {
        case 1:
            edges[0] = 1;
            break;
        case 2:
            edges[0] = 0;
            break;
        case 3:
            edges[0] = 0, edges[1] = 1;
            break;
        case 4:
            edges[0] = 2;
            break;
        case 5:
            edges[0] = 1, edges[1] = 2;
            break;
        case 8:
            edges[0] = 3;
            break;
        case 10:
            edges[0] = 0, edges[1] = 3;
            break;
        case 12:
            edges[0] = 2, edges[1] = 3;
            break;
        default:
            continue;
        }
        bool found = false;
        double X = 0, Y = 0;
        for (const int e : edges)
            if (e >= 0 && CrossEdge(p1.dX, p1.dY, p2.dX, p2.dY, false, poly, e, X, Y)) {
                found = true;
                break;
            }
        if (!found)
            return;
        const double d = PlaneDist(p1.dX, p1.dY, X, Y);
        const double z = nubHDaiked(0, p1.dZ, L, p2.dZ, d);
        tree.AddVertex(X, Y, z, 0, s0 + d, cvaIP, v);
    }
}

bool LinePieceIn(const TClipPoly& poly, const TClipVertexItem& u, const TClipVertexItem& v) noexcept {
    if (!poly.Valid())
        return true;
    if (u.Has(cvaIP) && v.Has(cvaIP))
        return true;
    return poly.OutCode((u.FX + v.FX) / 2, (u.FY + v.FY) / 2) == 0;
}

TLine MakeLine(const TClipVertexItem& u, const TClipVertexItem& v) noexcept {
    TLine l;
    l.dX1 = u.FX, l.dY1 = u.FY, l.dZ1 = u.FZ;
    l.dX2 = v.FX, l.dY2 = v.FY, l.dZ2 = v.FZ;
    return l;
}

// Whether a window holds a segment whose ends have out codes c1 and c2:
// both ends and its middle inside, the ends numbers. A clip-out window
// leaves nothing of such a segment, as its vertices would: the two ends
// alone (or one, the same point) and their piece judged by its middle.
bool HoldsEndsAndMiddle(const TClipPoly& poly, int c1, int c2, double x1, double y1, double x2,
                        double y2) noexcept {
    return (c1 | c2) == 0 && std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) &&
           std::isfinite(y2) && poly.OutCode((x1 + x2) / 2, (y1 + y2) / 2) == 0;
}

bool ClipLines(std::vector<TLine>& lines, const TClipPoly& poly, bool inside) {
    if (!poly.Valid())
        return !lines.empty();
    // Scratch of the calling thread, kept between calls.
    thread_local std::vector<TLine> out;
    thread_local TClipVertexAVLTree tree;
    thread_local TClipTempVertexList list;
    out.clear();
    for (const TLine& l : lines) {
        const TPointX p1(l.dX1, l.dY1, l.dZ1), p2(l.dX2, l.dY2, l.dZ2);
        // A convex window holds a segment whose ends it holds; a window
        // apart from the segment leaves it as it is.
        if (inside && poly.OutCode(p1.dX, p1.dY) == 0 && poly.OutCode(p2.dX, p2.dY) == 0) {
            out.push_back(l);
            continue;
        }
        const double x1 = p1.dX, y1 = p1.dY, x2 = p2.dX, y2 = p2.dY;
        if (BoxesApart(poly, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2))) {
            if (!inside)
                out.push_back(l);
            continue;
        }
        if (!inside && HoldsEndsAndMiddle(poly, poly.OutCode(x1, y1), poly.OutCode(x2, y2), x1, y1, x2, y2))
            continue;
        tree.Clear();
        LineVertex(tree, p1, p2, poly, 0);
        tree.MakeVertexList(list);
        for (size_t k = 0; k + 1 < list.size(); ++k)
            if (LinePieceIn(poly, *list[k], *list[k + 1]) == inside)
                out.push_back(MakeLine(*list[k], *list[k + 1]));
    }
    lines.assign(out.begin(), out.end());
    return !lines.empty();
}

// Whether a figure with these points and this extent passes every window
// unchanged: all points inside the (convex) field and sub windows, and
// its extent apart from every clip-out window.
bool PassesWindows(const TFieldWindows& w, const TPointX* pts, size_t n) noexcept {
    if (n == 0)
        return false;
    double minX = pts[0].dX, maxX = minX, minY = pts[0].dY, maxY = minY;
    bool finite = true;
    for (size_t i = 0; i < n; ++i) {
        const double x = pts[i].dX, y = pts[i].dY;
        finite = finite && std::isfinite(x) && std::isfinite(y);
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    if (!finite)
        return false;
    // Wholly within clear cells: inside the field and sub windows and
    // apart from every clip-out window.
    if (w.Clear.Holds(minX, minY, maxX, maxY))
        return true;
    for (size_t i = 0; i < n; ++i)
        if (!w.Field.Inside(pts[i].dX, pts[i].dY) || !w.Sub.Inside(pts[i].dX, pts[i].dY))
            return false;
    for (const TClipPoly& c : w.ClipOut) {
        if (!c.Valid() || BoxesApart(c, minX, minY, maxX, maxY))
            continue;
        // All points beyond one edge of a convex window: apart from it.
        int all = ~0;
        for (size_t i = 0; i < n && all != 0; ++i)
            all &= c.OutCode(pts[i].dX, pts[i].dY);
        if (all == 0)
            return false;
    }
    return true;
}

// What the windows do to a segment that the clear cells do not hold.
enum class TLineFate { Passes, Dropped, Cut };

// Passes as PassesWindows finds it (the cells not asked); Dropped where the
// cut would leave nothing at once: inside the field and sub windows, apart
// (by extent) from every clip-out window before one that holds both ends
// and the middle, as ClipLines finds them; Cut for any other. Ends whose
// cells lie inside the field and sub windows are not tested against them.
TLineFate LineFate(const TFieldWindows& w, const TLine& l) noexcept {
    const double x1 = l.dX1, y1 = l.dY1, x2 = l.dX2, y2 = l.dY2;
    if (!(std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2)))
        return TLineFate::Cut;
    if (!(w.Clear.InsideWindows(x1, y1) && w.Clear.InsideWindows(x2, y2)) &&
        (!w.Field.Inside(x1, y1) || !w.Field.Inside(x2, y2) || !w.Sub.Inside(x1, y1) ||
         !w.Sub.Inside(x2, y2)))
        return TLineFate::Cut;
    const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
    // Whether every window so far left the segment as it is.
    bool unchanged = true;
    for (const TClipPoly& c : w.ClipOut) {
        if (!c.Valid() || BoxesApart(c, minX, minY, maxX, maxY))
            continue;
        const int c1 = c.OutCode(x1, y1), c2 = c.OutCode(x2, y2);
        if ((c1 & c2) != 0) {
            unchanged = false; // apart from it, though not by extent
            continue;
        }
        if (unchanged && HoldsEndsAndMiddle(c, c1, c2, x1, y1, x2, y2))
            return TLineFate::Dropped;
        return TLineFate::Cut;
    }
    return TLineFate::Passes;
}

// The fate of a segment the clear cells do not hold, as
// dclpLineClpBeyondCells gives it: without a field window it passes.
TLineFate FateBeyondCells(const TFieldWindows& w, const TLine& l) noexcept {
    return w.Field.Valid() ? LineFate(w, l) : TLineFate::Passes;
}

bool CutLines(const TBlockFieldItem& item, std::vector<TLine>& out) {
    const TFieldWindows& w = item.Windows();
    if (!ClipLines(out, w.Field, true))
        return false;
    if (w.Sub.Valid() && !ClipLines(out, w.Sub, true))
        return false;
    for (const TClipPoly& c : w.ClipOut)
        if (!ClipLines(out, c, false))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Polylines

using TPointRun = std::vector<TPointX>;

bool ClipPolyLine(const TPointRun& pts, const TClipPoly& poly, bool inside, std::vector<TPointRun>& out) {
    if (pts.size() < 2)
        return false;
    double minX = pts[0].dX, maxX = minX, minY = pts[0].dY, maxY = minY;
    bool allIn = true;
    for (const TPointX& p : pts) {
        const double x = p.dX, y = p.dY;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
        if (allIn && inside && poly.OutCode(x, y) != 0)
            allIn = false;
    }
    if ((inside && allIn) || (!inside && BoxesApart(poly, minX, minY, maxX, maxY))) {
        out.push_back(pts);
        return false;
    }
    if (inside && BoxesApart(poly, minX, minY, maxX, maxY))
        return false;
    TClipVertexAVLTree tree;
    double s = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        LineVertex(tree, pts[i], pts[i + 1], poly, s);
        s += PlaneDist(pts[i].dX, pts[i].dY, pts[i + 1].dX, pts[i + 1].dY);
    }
    TClipTempVertexList list;
    tree.MakeVertexList(list);
    bool met = false;
    for (const TClipVertexItem* v : list)
        met = met || v->Has(cvaIP);
    const TClipVertexItem* last = nullptr;
    TPointRun run;
    auto flush = [&] {
        if (run.size() >= 2)
            out.push_back(std::move(run));
        run.clear();
    };
    for (size_t k = 0; k + 1 < list.size(); ++k) {
        const TClipVertexItem *u = list[k], *v = list[k + 1];
        if (LinePieceIn(poly, *u, *v) != inside)
            continue;
        if (last != u) {
            flush();
            run.push_back(u->MakePointX());
        }
        run.push_back(v->MakePointX());
        last = v;
    }
    flush();
    return met;
}

bool ClipPolyLines(std::vector<TPointRun>& polys, const TClipPoly& poly, bool inside) {
    if (!poly.Valid())
        return false;
    std::vector<TPointRun> out;
    bool met = false;
    for (const TPointRun& p : polys)
        met = ClipPolyLine(p, poly, inside, out) || met;
    polys.swap(out);
    return met;
}

TPointRun RunOf(const TPolyLine& p) {
    if (p.nN <= 0 || !p.lpPoint)
        return {};
    return TPointRun(p.lpPoint, p.lpPoint + p.nN);
}

TPolyLine NewPolyLine(const TPointX* pts, size_t n) {
    TPolyLine p;
    p.nN = int32_t(n);
    p.lpPoint = static_cast<TPointX*>(std::malloc(std::max<size_t>(n, 1) * sizeof(TPointX)));
    if (!p.lpPoint)
        throw std::bad_alloc();
    std::memcpy(static_cast<void*>(p.lpPoint), pts, n * sizeof(TPointX));
    return p;
}

TPolyLine NewPolyLine(const TPointRun& run) {
    return NewPolyLine(run.data(), run.size());
}

void Emit(const std::vector<TPointRun>& runs, std::vector<TPolyLine>& out) {
    dclpFreePolyLines(out);
    out.reserve(runs.size());
    for (const TPointRun& r : runs)
        out.push_back(NewPolyLine(r));
}

// Field and sub window, keeping the inside; false when nothing remains.
bool CutInside(const TBlockFieldItem& item, std::vector<TPointRun>& runs, bool& met) {
    const TFieldWindows& w = item.Windows();
    met = ClipPolyLines(runs, w.Field, true) || met;
    if (w.Sub.Valid())
        met = ClipPolyLines(runs, w.Sub, true) || met;
    return !runs.empty();
}

// ---------------------------------------------------------------------------
// Arcs

void ArcVertex(TClipVertexAVLTree& tree, const TCircle& arc, const TClipPoly& poly, double b, int32_t m) {
    const double R = arc.dR, s1 = arc.dS1, s2 = arc.dS2;
    TClipVertexItem* v = nullptr;
    double x = 0, y = 0;
    nubXY2Gbld(m, arc.dX, arc.dY, s1, R, 0, &x, &y);
    tree.AddVertex(x, y, 0, s1, dclpAngleFrom(b, s1) * R, cvaPt, v);
    nubXY2Gbld(m, arc.dX, arc.dY, s2, R, 0, &x, &y);
    tree.AddVertex(x, y, 0, s2, dclpAngleFrom(b, s2) * R, cvaPt, v);
    if (!poly.Valid())
        return;
    const double s2p = s1 > s2 ? s2 + kTwoPi : s2;
    const double rr = std::fabs(R), span = std::fabs(s2p - s1) * rr;
    if (!(rr > 0) || !std::isfinite(span))
        return;
    for (int edge = 0; edge < 4; ++edge) {
        const TPointX &pa = poly.P[edge], &pb = poly.P[edge + 1];
        const double ex = pb.dX - pa.dX, ey = pb.dY - pa.dY, fx = pa.dX - arc.dX, fy = pa.dY - arc.dY;
        const double qa = ex * ex + ey * ey, qb = 2 * (fx * ex + fy * ey), qc = fx * fx + fy * fy - rr * rr;
        const double disc = qb * qb - 4 * qa * qc;
        if (!(qa > 0) || !(disc >= 0))
            continue;
        const double sq = std::sqrt(disc), ue = kEndTol / std::sqrt(qa);
        const double roots[2] = {(-qb - sq) / (2 * qa), (-qb + sq) / (2 * qa)};
        for (int k = 0; k < (sq > 0 ? 2 : 1); ++k) {
            const double u = roots[k];
            if (u < -ue || u > 1 + ue)
                continue;
            const double X = pa.dX + u * ex, Y = pa.dY + u * ey;
            // Distance along the arc from its start, within its length.
            const double t = dclpAngleFrom(s1, AngleOf(m, X - arc.dX, Y - arc.dY)) * rr;
            if (t > span + kEndTol && t < kTwoPi * rr - kEndTol)
                continue;
            const double tt = t > span + kEndTol ? 0.0 : t;
            const double a = tt / R + s1;
            tree.AddVertex(X, Y, 0, a, dclpAngleFrom(b, a) * R, cvaIP, v);
        }
    }
}

bool ArcPieceIn(const TClipPoly& poly, const TCircle& ref, int32_t m, double b, const TClipVertexItem& u,
                const TClipVertexItem& v) noexcept {
    if (!poly.Valid())
        return true;
    double x = ref.dX, y = ref.dY;
    nubXY2Gbld(m, ref.dX, ref.dY, b + (u.FLEN + v.FLEN) / 2 / std::fabs(ref.dR), std::fabs(ref.dR), 0, &x,
               &y);
    return poly.OutCode(x, y) == 0;
}

bool ClipArcs(std::vector<TCircle>& arcs, const TClipPoly& poly, int32_t m, bool inside, double b) {
    if (arcs.empty())
        return false;
    if (!poly.Valid())
        return true;
    const TCircle first = arcs[0];
    const double R = first.dR;
    std::vector<TCircle> out;
    TClipVertexAVLTree tree;
    TClipTempVertexList list;
    for (const TCircle& arc : arcs) {
        tree.Clear();
        ArcVertex(tree, arc, poly, b, m);
        tree.MakeVertexList(list);
        for (size_t k = 0; k + 1 < list.size(); ++k) {
            const TClipVertexItem &u = *list[k], &v = *list[k + 1];
            if (ArcPieceIn(poly, first, m, b, u, v) != inside)
                continue;
            TCircle c{};
            c.dX = first.dX;
            c.dY = first.dY;
            c.dZ = first.dZ;
            c.dR = R;
            c.dS1 = u.Has(cvaPt) ? u.FSS : u.FLEN / R + b;
            c.dS2 = v.Has(cvaPt) ? v.FSS : v.FLEN / R + b;
            out.push_back(c);
        }
    }
    arcs.swap(out);
    return !arcs.empty();
}

TClipPoly Transformed(const TClipPoly& p, TClipWindowTransform t, const void* data) {
    if (!t || !p.Valid())
        return p;
    TPointX c[4];
    for (int i = 0; i < 4; ++i) {
        double x = p.P[i].dX, y = p.P[i].dY;
        t(data, x, y);
        c[i] = TPointX(x, y, 0);
    }
    return TClipPoly::Make(c, 4);
}

struct TStretch {
    double X, Y, Rad, Factor;
};

void StretchAcross(const void* data, double& x, double& y) {
    const auto& s = *static_cast<const TStretch*>(data);
    // Along the main axis and to its left, the across part stretched.
    const double dx = x - s.X, dy = y - s.Y;
    const double along = dx * std::cos(s.Rad) + dy * std::sin(s.Rad);
    const double left = -dx * std::sin(s.Rad) + dy * std::cos(s.Rad);
    const double l2 = left * s.Factor;
    x = s.X + along * std::cos(s.Rad) - l2 * std::sin(s.Rad);
    y = s.Y + along * std::sin(s.Rad) + l2 * std::cos(s.Rad);
}

} // namespace

double dclpAngleFrom(double b, double a) noexcept {
    // The sweep within one turn (a full turn stays 2 pi), whatever turn the
    // two angles are given in: crossings come back in [0, 2 pi) while an
    // arc's own angles may lie in any turn.
    double d = a - b;
    if (d >= 0 && d <= kTwoPi)
        return d;
    // A whole turn given as s and s + 2 pi may differ from 2 pi by the
    // rounding of the sum: it stays a whole turn, not a sweep of nothing.
    if (d > kTwoPi && d - kTwoPi <= 8 * std::numeric_limits<double>::epsilon() *
                                        std::max({std::fabs(a), std::fabs(b), kTwoPi}))
        return kTwoPi;
    d = std::fmod(d, kTwoPi);
    return d < 0 ? d + kTwoPi : d;
}

void dclpFreePolyLines(std::vector<TPolyLine>& polys) noexcept {
    for (TPolyLine& p : polys)
        std::free(p.lpPoint);
    polys.clear();
}

bool dclpPointVisible(const TBlockFieldItem& item, const TPointX& p) {
    const TFieldWindows& w = item.Windows();
    if (w.Field.OutCode(p.dX, p.dY) != 0)
        return false;
    if (w.Sub.OutCode(p.dX, p.dY) != 0)
        return false;
    for (const TClipPoly& c : w.ClipOut)
        if (c.Valid() && c.OutCode(p.dX, p.dY) == 0)
            return false;
    return true;
}

bool dclpLineClpFull(const TBlockFieldItem& item, const TLine& line, std::vector<TLine>& out) {
    out.assign(1, line);
    const TFieldWindows& w = item.Windows();
    if (!w.Field.Valid())
        return true;
    const TPointX ends[2] = {TPointX(line.dX1, line.dY1, 0), TPointX(line.dX2, line.dY2, 0)};
    if (PassesWindows(w, ends, 2))
        return true;
    return CutLines(item, out);
}

bool dclpLineClpBeyondCells(const TBlockFieldItem& item, const TLine& line, std::vector<TLine>& out) {
    switch (FateBeyondCells(item.Windows(), line)) {
    case TLineFate::Passes:
        out.assign(1, line);
        return true;
    case TLineFate::Dropped:
        out.clear();
        return false;
    case TLineFate::Cut:
        break;
    }
    out.assign(1, line);
    return CutLines(item, out);
}

namespace {

// The lines of a run: an array of them, or of their addresses (the
// figures' own data, not copied first).
const TLine& LineAt(const TLine* lines, size_t i) noexcept {
    return lines[i];
}
const TLine& LineAt(const TLine* const* lines, size_t i) noexcept {
    return *lines[i];
}

// Copies the lines from l on while they lie within r (as TClearGrid::Within
// finds it), each with its end, the first numbered n + 1; how many.
template <class TLines>
size_t CopyWithin(const TClearRect& r, TLines l, size_t count, TLine* to, uint32_t* ends,
                  uint32_t n) noexcept {
    size_t k = 0;
#if defined(__SSE2__)
    const __m128d lo = _mm_load_pd(r.Lo), hi = _mm_load_pd(r.Hi);
    for (; k < count; ++k) {
        // The line's six numbers in three pairs (as a copy would just have
        // stored them: a load across two stores waits for both), its
        // second end taken from the last two.
        const double* d = &LineAt(l, k).dX1;
        const __m128d a = _mm_loadu_pd(d), m = _mm_loadu_pd(d + 2), e = _mm_loadu_pd(d + 4);
        const __m128d b = _mm_shuffle_pd(m, e, 1);
        const __m128d in = _mm_and_pd(_mm_cmpge_pd(_mm_min_pd(a, b), lo), _mm_cmplt_pd(_mm_max_pd(b, a), hi));
        if (_mm_movemask_pd(in) != 3)
            break;
        double* o = &to[k].dX1;
        _mm_storeu_pd(o, a), _mm_storeu_pd(o + 2, m), _mm_storeu_pd(o + 4, e);
        ends[k] = n + uint32_t(k) + 1;
    }
#else
    for (; k < count; ++k) {
        const TLine& x = LineAt(l, k);
        if (!TClearGrid::Within(r, x.dX1, x.dY1, x.dX2, x.dY2))
            break;
        to[k] = x;
        ends[k] = n + uint32_t(k) + 1;
    }
#endif
    return k;
}

template <class TLines>
void LinesClp(const TBlockFieldItem& item, TLines lines, size_t count, std::vector<TLine>& pieces,
              std::vector<uint32_t>& ends) {
    const TFieldWindows& w = item.Windows();
    const TClearGrid& clear = w.Clear;
    ends.resize(count);
    if (w.Whole) {
        pieces.resize(count);
        for (size_t i = 0; i < count; ++i) {
            pieces[i] = LineAt(lines, i);
            ends[i] = uint32_t(i + 1);
        }
        return;
    }
    // Room for one piece of every line still to come, grown only when a
    // line gives more, so that a line within clear cells is stored without
    // a test of room (the common case).
    if (pieces.size() < count)
        pieces.resize(count);
    thread_local std::vector<TLine> cut;
    TLine* to = pieces.data();
    size_t n = 0;
    // One line as the line-by-line clip gives it.
    auto one = [&](size_t i) {
        const TLine& l = LineAt(lines, i);
        if (clear.Reaches(l.dX1, l.dY1, l.dX2, l.dY2)) [[likely]] {
            to[n++] = l;
        } else {
            dclpLineClp(item, l, cut);
            const size_t need = n + cut.size() + (count - i - 1);
            if (need > pieces.size()) {
                pieces.resize(std::max(need, pieces.size() * 2));
                to = pieces.data();
            }
            std::copy(cut.begin(), cut.end(), to + n);
            n += cut.size();
        }
        ends[i] = uint32_t(n);
    };
    // Lines that follow each other in a drawing lie close: most stay within
    // the large clear rectangle about the cell of the first of them, four
    // comparisons each. Where rectangles keep holding only their own line
    // (lines at random), a stretch of lines goes line by line.
    TClearRect rect;
    int alone = 0;
    for (size_t i = 0; i < count;) {
        const TLine& l = LineAt(lines, i);
        if (!clear.Around(l.dX1, l.dY1, l.dX2, l.dY2, rect)) {
            one(i++);
            continue;
        }
        to[n++] = l;
        ends[i++] = uint32_t(n);
        const size_t more = CopyWithin(rect, lines + i, count - i, to + n, ends.data() + i, uint32_t(n));
        n += more, i += more;
        alone = more == 0 ? alone + 1 : 0;
        if (alone >= 2) {
            for (const size_t e = std::min(count, i + 1024); i < e;)
                one(i++);
            alone = 0;
        }
    }
    pieces.resize(n);
}

} // namespace

void dclpLinesClp(const TBlockFieldItem& item, std::span<const TLine> lines, std::vector<TLine>& pieces,
                  std::vector<uint32_t>& ends) {
    LinesClp(item, lines.data(), lines.size(), pieces, ends);
}

void dclpLinesClp(const TBlockFieldItem& item, std::span<const TLine* const> lines,
                  std::vector<TLine>& pieces, std::vector<uint32_t>& ends) {
    LinesClp(item, lines.data(), lines.size(), pieces, ends);
}

void TLinePiecesCut::AddOther(const TLine& l) {
    const TClearGrid& clear = FWindows->Clear;
    if (FWindows->Whole) {
        FTo[FN++] = l;
    } else if (clear.Blocked(l.dX1, l.dY1)) {
        // A line from a cell that is not clear takes the window tests at
        // once (no rectangle, reach or sums asked); one that passes or is
        // dropped as it is (most of them) is stored or left without a cut.
        switch (FateBeyondCells(*FWindows, l)) {
        case TLineFate::Passes:
            FTo[FN++] = l;
            break;
        case TLineFate::Dropped:
            break;
        case TLineFate::Cut:
            FCut.assign(1, l);
            CutLines(*FItem, FCut);
            AddCut();
            break;
        }
    } else if (clear.Around(l.dX1, l.dY1, l.dX2, l.dY2, FRect)) {
        FTo[FN++] = l;
    } else {
        dclpLineClp(*FItem, l, FCut);
        AddCut();
    }
    FEnd[FCount++] = uint32_t(FN);
}

void TLinePiecesCut::AddCut() {
    // Room for these pieces and one for every line still to come.
    const size_t need = FN + FCut.size() + (FMost - FCount - 1);
    if (need > FRoom.size()) {
        FRoom.resize(std::max(need, FRoom.size() * 2));
        FTo = FRoom.data();
    }
    std::copy(FCut.begin(), FCut.end(), FTo + FN);
    FN += FCut.size();
}

bool dclpXLineClp(const TBlockFieldItem& item, const TXLine& line, std::vector<TLine>& out) {
    out.clear();
    const TClipPoly& f = item.Windows().Field;
    if (!f.Valid())
        return true;
    double ex = line.X, ey = line.Y;
    nubXY2Gbld(0, line.X, line.Y, line.Angle, 1, 0, &ex, &ey);
    double px[2] = {}, py[2] = {};
    int n = 0;
    for (int e = 0; e < 4 && n < 2; ++e) {
        double X = 0, Y = 0;
        if (CrossEdge(line.X, line.Y, ex, ey, true, f, e, X, Y))
            px[n] = X, py[n] = Y, ++n;
    }
    if (n < 2)
        return false;
    TLine l;
    l.dX1 = px[0], l.dY1 = py[0], l.dZ1 = line.Z;
    l.dX2 = px[1], l.dY2 = py[1], l.dZ2 = line.Z;
    out.assign(1, l);
    return CutLines(item, out);
}

bool dclpArcClp(const TBlockFieldItem& item, const TCircle& arc, std::vector<TCircle>& out,
                TClipWindowTransform transform, const void* data) {
    out.assign(1, arc);
    const TFieldWindows& w = item.Windows();
    if (!w.Field.Valid())
        return true;
    const int32_t m = item.Field()->bSurvey;
    const double b = arc.dS1;
    if (!ClipArcs(out, Transformed(w.Field, transform, data), m, true, b))
        return false;
    if (w.Sub.Valid() && !ClipArcs(out, Transformed(w.Sub, transform, data), m, true, b))
        return false;
    for (const TClipPoly& c : w.ClipOut)
        if (c.Valid() && !ClipArcs(out, Transformed(c, transform, data), m, false, b))
            return false;
    return true;
}

bool dclpEllipseClp(const TBlockFieldItem& item, const TEllipse& ellipse, std::vector<TEllipse>& out) {
    out.assign(1, ellipse);
    if (!item.Windows().Field.Valid())
        return true;
    out.clear();
    if (ellipse.dR2 == 0 || !std::isfinite(ellipse.dR1 / ellipse.dR2))
        return false;
    TCircle c{};
    c.dX = ellipse.dX;
    c.dY = ellipse.dY;
    c.dZ = ellipse.dZ;
    c.dR = ellipse.dR1;
    c.dS1 = ellipse.dS1 + ellipse.dRad;
    c.dS2 = ellipse.dS2 + ellipse.dRad;
    const TStretch s{ellipse.dX, ellipse.dY, ellipse.dRad, ellipse.dR1 / ellipse.dR2};
    std::vector<TCircle> arcs;
    if (!dclpArcClp(item, c, arcs, &StretchAcross, &s))
        return false;
    // A piece that starts or ends at an end of the input keeps the input's
    // angle there exactly (adding and taking the axis direction may round).
    auto back = [&](double s) {
        return s == c.dS1 ? ellipse.dS1 : s == c.dS2 ? ellipse.dS2 : s - ellipse.dRad;
    };
    for (const TCircle& a : arcs) {
        TEllipse e = ellipse;
        e.dS1 = back(a.dS1);
        e.dS2 = back(a.dS2);
        out.push_back(e);
    }
    return !out.empty();
}

bool dclpPolyLineClp(const TBlockFieldItem& item, const TPolyLine& poly, std::vector<TPolyLine>& out) {
    const TFieldWindows& w = item.Windows();
    if (!w.Field.Valid() ||
        (poly.nN >= 2 && poly.lpPoint && PassesWindows(w, poly.lpPoint, size_t(poly.nN)))) {
        dclpFreePolyLines(out);
        if (poly.nN > 0 && poly.lpPoint)
            out.push_back(NewPolyLine(poly.lpPoint, size_t(poly.nN)));
        return false;
    }
    std::vector<TPointRun> runs{RunOf(poly)};
    bool met = false;
    if (CutInside(item, runs, met))
        for (const TClipPoly& c : w.ClipOut) {
            met = ClipPolyLines(runs, c, false) || met;
            if (runs.empty())
                break;
        }
    Emit(runs, out);
    return met;
}

bool dclpRectVisible(const TBlockFieldItem& item, const TPointX* corners) {
    if (!corners)
        return false;
    std::vector<TPointRun> runs{TPointRun{corners[0], corners[1], corners[2], corners[3], corners[0]}};
    bool met = false;
    if (!CutInside(item, runs, met))
        return false;
    for (const TClipPoly& c : item.Windows().ClipOut) {
        if (!c.Valid())
            continue;
        if (ClipPolyLines(runs, c, false) || runs.empty())
            return false;
    }
    return true;
}

bool dclpAreaClp(const TBlockFieldItem& item, const TPolyLine& area, std::vector<TPolyLine>& out) {
    if (area.nN <= 0 || !area.lpPoint)
        return false;
    TMakePolyline first;
    for (int32_t i = 0; i < area.nN; ++i)
        first.AddPoint(area.lpPoint[i]);
    const TPointX &a = area.lpPoint[0], &z = area.lpPoint[area.nN - 1];
    double d2 = (a.dX - z.dX) * (a.dX - z.dX) + (a.dY - z.dY) * (a.dY - z.dY);
    if (!std::isnan(a.dZ) && !std::isnan(z.dZ))
        d2 += (a.dZ - z.dZ) * (a.dZ - z.dZ);
    if (!(d2 < 1e-16))
        first.AddPoint(a);
    std::vector<TMakePolyline> list{first};
    auto cut = [&](const TClipPoly& w, bool keepInside) {
        if (!w.Valid())
            return;
        TMakePolyline window;
        for (const TPointX& p : w.P)
            window.AddPoint(TPointX(p.dX, p.dY, 0));
        std::vector<TMakePolyline> next;
        TMakePolyLineDynArray pieces;
        for (const TMakePolyline& subject : list) {
            ClipPolygonByPolygon(window, subject, keepInside, pieces);
            for (TMakePolyline* p : pieces)
                next.push_back(*p);
            FreePolylineArray(pieces);
        }
        list.swap(next);
    };
    const TFieldWindows& w = item.Windows();
    cut(w.Field, true);
    cut(w.Sub, true);
    for (const TClipPoly& c : w.ClipOut)
        cut(c, false);
    std::vector<TPointRun> runs;
    for (const TMakePolyline& p : list)
        if (p.Count() > 2)
            runs.emplace_back(p.Points().begin(), p.Points().end());
    Emit(runs, out);
    return !out.empty();
}

} // namespace kel
