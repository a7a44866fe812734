// Alignment elements: sampling into world points, drawing of the visible
// part with an optional offset and arrowheads, unbounded straights across
// the view, and extents.
#include "platform/sys/CBoundary.h"
#include "plot/internal/MgrDraw.h"

#include <algorithm>
#include <cstring>

namespace kel::mgr {

namespace {

// Draws an alignment element as a line or polyline, or adds it to the drawing's extents. The
// exported calls build or copy an element and an offset record and pass them to DrawElement or
// ElementExtent. DrawElement cuts the station range to the view, then gives a bounded element to
// SampleElement, whose world points go to mgrLine or mgrPolyline, and an unbounded straight to
// DrawUnbounded. Types 7, 8, 11 and 12 are given by station but evaluated by abscissa, so their
// ranges and offset marks are converted on the way. Nothing is kept between calls here; the
// control carries the view and pen settings.
constexpr double kTiny = 1e-8;
constexpr double kEps = 2.220446049250313e-16;
// Samples per device pixel of the drawn curve's length above which the
// sampler's own step is coarsened: four per pixel look the same as any
// denser sampling once rounded to device points.
constexpr double kSamplesPerPixel = 4;
// The fewest steps of an element (the step is at most a 25th of its length),
// and a bound on the steps of any element whatever the device.
constexpr double kMinSteps = 25;
constexpr double kMaxSteps = 16384;

// The square of the curvature, for comparing sharpness whatever the sign of the radius. A radius
// of 0 stands for a straight end and gives 0 instead of a division by zero, as does any radius up
// to about 1.5e-8. Radius 50 gives 0.0004.
double InvSquare(double r) noexcept {
    const double q = r * r;
    return q <= kEps ? 0.0 : 1.0 / q;
}

// A record whose two marks coincide and carry the same offset, so it describes no change of
// offset. It is used to evaluate one side of a transition by itself, such as the part beyond the
// second mark.
THEIKOUd Constant(double l, double d) noexcept {
    THEIKOUd h{};
    h.l1 = h.l2 = l;
    h.d1 = h.d2 = d;
    return h;
}

// A point of an element and the direction there in radians. It starts at zero, so the fields are
// defined even where the library call writes none of them.
struct TPointOut {
    double x = 0, y = 0, dir = 0;
};

TPointOut MathulPoint(std::int32_t mode, const TSENKEId& e, const THEIKOUd* o, double t) {
    TPointOut p;
    nubSenkeiXYD1d(mode, &e, o, t, &p.x, &p.y, &p.dir);
    return p;
}

TPointOut MathulPoint2(std::int32_t mode, const TSENKEId& e, const THEIKOUd* o, double t) {
    TPointOut p;
    nubSenkeiXYD2d(mode, &e, o, t, &p.x, &p.y, &p.dir);
    return p;
}

// A straight of no length (below 1e-8) means a line without ends. Such an element takes its own
// path through sampling and drawing, where the order of the two stations carries meaning.
bool Unbounded(const TSENKEId& e) noexcept {
    return e.mode == 1 && std::fabs(e.len) < kTiny;
}

// Reverses an element whose start is sharper than its end: it then runs
// from its end point backwards, its offsets mirrored about its length.
void ReverseTcl(std::int32_t mode, TSENKEId& e, THEIKOUd& o, double g) {
    // The end point is evaluated first, while the element still has its old start and radii.
    // Travelling the other way turns left bends into right ones, so radii and offsets change sign
    // as well as places. With para 100, marks 20 (offset 3) and 60 (offset 5) become 40 (offset
    // -5) and 80 (offset -3). Mode, len and para stay as they are.
    const TPointOut end = MathulPoint(mode, e, nullptr, g * e.para);
    e.x1 = end.x;
    e.y1 = end.y;
    e.s1 = end.dir + kPi;
    const double rs = e.rs;
    e.rs = -e.re;
    e.re = -rs;
    const THEIKOUd m = o;
    o.l1 = e.para - m.l2;
    o.d1 = -m.d2;
    o.l2 = e.para - m.l1;
    o.d2 = -m.d1;
}

// Most steps worth taking over stations sa .. sb of an element with offsets
// between d1 and d2: four per pixel of an upper bound of the device length
// of that part of the curve, at least the element's fewest, at most the
// overall bound. The offset curve's length is at most the station length
// times 1 + curvature x offset, plus the change of offset; the curvature of
// every element kind lies within its end curvatures along its length and
// grows at most linearly beyond it.
double StepBound(const TMgrCtrl* c, const TSENKEId& e, double sa, double sb, double d1, double d2) {
    // The larger of the two axis scales is taken so that the bound holds in both directions.
    // Example: scale 1, 100 units of an arc of radius 50 at a constant offset of 5 give a bend of
    // 100 x 0.02 x 5 = 10, so 110 pixels and 440 steps.
    const double scale = std::max(std::fabs(c->dvpFact[0]), std::fabs(c->dvpFact[1]));
    const double w = std::fabs(sb - sa);
    double k = 0;
    if (e.mode != 1) {
        k = std::max(std::sqrt(InvSquare(e.rs)), std::sqrt(InvSquare(e.re)));
        const double reach = std::max(std::fabs(sa), std::fabs(sb)), len = std::fabs(e.len);
        // Beyond the element's length the curvature is scaled up by how far the range reaches:
        // stations to 150 on a length of 100 use 1.5 times the sharper end's curvature. Arcs (mode
        // 2) keep theirs. With no length there is no ratio, so a large factor stands in for it.
        if (e.mode != 2 && reach > len)
            k *= len > 0 ? reach / len : kMaxSteps;
    }
    const double dmax = std::max(std::fabs(d1), std::fabs(d2));
    const double bend = dmax > 0 ? w * k * dmax : 0.0;
    const double px = scale * (w + bend + std::fabs(d2 - d1));
    // Written as a negated comparison so that a NaN also ends in the upper bound instead of
    // reaching ceil and the step division.
    if (!(px * kSamplesPerPixel < kMaxSteps))
        return kMaxSteps;
    return std::max(kMinSteps, std::ceil(px * kSamplesPerPixel));
}

// Must be given the element with its station type and para, before the caller replaces them by the
// converted ones. When the conversion fails or is not finite, the station itself is used, so the
// result is as finite as the input.
double ToAbscissa(const TSENKEId& e, double station) {
    double x = station;
    if (nubTcltoX2d(e.mode, e.rs, e.para, e.re, station, &x) != 0 || !std::isfinite(x))
        return station;
    return x;
}

} // namespace

// The types whose stations have to be turned into abscissae before points are computed;
// AbscissaType gives the type to evaluate them with afterwards.
bool IsTclType(std::int32_t type) noexcept {
    return type == 7 || type == 8 || type == 11 || type == 12;
}

std::int32_t AbscissaType(std::int32_t type) noexcept {
    switch (type) {
    case 7:
        return 9;
    case 8:
        return 10;
    case 11:
        return 13;
    case 12:
        return 14;
    default:
        return type;
    }
}

// World points from station a to b, in the element's own direction. The result is empty for a
// range that is not finite, and for an unbounded straight unless flags has bit 2 and a < b;
// otherwise it has at least two points. A straight gives just its two ends, without stops at the
// offset marks. Callers choose between a line and a polyline by the count.
std::vector<TMgrPointX> SampleElement(const TMgrCtrl* c, const TSENKEId& element, const THEIKOUd* offset,
                                      std::int32_t flags, double a, double b) {
    std::vector<TMgrPointX> pts;
    const std::int32_t am = ElementAxisMode(c);
    TSENKEId e = element;
    THEIKOUd o{};
    if (offset)
        o = *offset;
    const double g = e.len >= 0 ? 1.0 : -1.0;
    // Puts the marks in the order they are met when travelling along the element, which the walk
    // below relies on. Each offset moves with its station: marks 60 and 20 on a positive length
    // become 20 and 60.
    if (g * o.l1 > g * o.l2) {
        std::swap(o.l1, o.l2);
        std::swap(o.d1, o.d2);
    }
    const bool unbounded = Unbounded(e);
    // An unbounded straight keeps its order, since a range run backwards is a half-line there and
    // not a range to be sampled.
    if (!unbounded && a > b)
        std::swap(a, b);
    if (!std::isfinite(a) || !std::isfinite(b))
        return pts;

    double step = 0;
    if (e.mode == 1) {
        if (unbounded && (!(flags & 2) || !(a < b)))
            return pts;
    } else if (e.mode == 2) {
        // The step grows with the radius, though less than in proportion. Radius 100 gives k =
        // floor(2 x 4 + 8.5) = 16 and a step of 100 / 8 / 16 = 0.78; on an arc of length 10 the
        // later cap of a 25th of the length brings it down to 0.4.
        const double R = std::fabs(e.rs);
        // In floating point: an infinite or NaN radius has no integer count.
        double k;
        if (R <= 0.5)
            k = 4;
        else if (R < 1)
            k = 8;
        else
            k = std::floor(std::log10(R) * 4 + 8.5);
        step = R / 8 / k;
    } else {
        step = 0.5;
    }
    if (e.mode != 1)
        step = std::min(step, std::fabs(e.len) / 25);
    step = std::fabs(step);

    // Stations of the range (for the offset marks) and the sampling
    // coordinates (abscissae for the converted types).
    bool reversed = false;
    bool abscissa = false;
    double sa = a, sb = b;
    if (IsTclType(e.mode)) {
        // The sharper end is moved to the far end, and the range is mirrored along with the
        // element: with para 100, stations 20 .. 50 become 50 .. 80. The points are put back in
        // the original order at the end.
        if (InvSquare(e.rs) > InvSquare(e.re)) {
            ReverseTcl(am, e, o, g);
            const double na = e.para - b, nb = e.para - a;
            a = na;
            b = nb;
            sa = a;
            sb = b;
            reversed = true;
        }
        double X = e.para;
        if (nubTcltoXd(e.mode, e.rs, e.para, e.re, &X) != 0 || !std::isfinite(X))
            X = e.para;
        // Both ends are converted while e still has its station type and para; the two assignments
        // that follow would make these calls wrong. From here on a, b and the step are abscissae,
        // while sa, sb and the offset marks stay stations.
        const double xa = ToAbscissa(e, a), xb = ToAbscissa(e, b);
        e.para = X;
        e.mode = AbscissaType(e.mode);
        a = xa;
        b = xb;
        abscissa = true;
    }
    const THEIKOUd T = Constant(o.l2, o.d2);
    // The abscissa of a station, and the station of an abscissa.
    const TSENKEId conv = [&] {
        // Converting between stations and abscissae needs the original type and para, which e no
        // longer has, together with the radii as they stand after a reversal.
        TSENKEId k = element;
        k.rs = e.rs;
        k.re = e.re;
        return k;
    }();
    const auto abscissaOf = [&](double station) {
        if (!abscissa)
            return station;
        double x = station;
        if (nubTcltoX2d(conv.mode, conv.rs, conv.para, conv.re, station, &x) != 0 || !std::isfinite(x))
            return station;
        return x;
    };
    const auto stationOf = [&](double s) {
        if (!abscissa)
            return s;
        double st = s;
        if (nubXtoTcl2d(conv.mode, e.rs, e.re, e.para, s, &st) != 0 || !std::isfinite(st))
            return s;
        return st;
    };

    pts.reserve(4096);
    const auto add = [&](double t, const THEIKOUd* rec) {
        const TPointOut p = MathulPoint(am, e, rec, t);
        pts.push_back({p.x, p.y, 0});
    };
    // The two end points are taken 1e-8 inside the range: for 0 .. 100 they lie at 0.00000001 and
    // 99.99999999.
    add(g * (a + kTiny), &o);

    // State of each offset mark: 0 while it is still ahead, 1 once it is passed or when it lies
    // outside the range, 2 after a jump of the offset at a single station. The walk places a point
    // exactly on a mark, so that a corner of the offset line is not cut off between two grid
    // points.
    int m1 = (g * o.l1 < sa || g * o.l1 > sb) ? 1 : 0;
    int m2 = (g * o.l2 < sa || g * o.l2 > sb) ? 1 : 0;
    const THEIKOUd* cur = &o;
    // Without any offset the element is evaluated with no record at all, and both marks count as
    // passed so that the walk leaves them alone.
    if (o.l1 == o.l2 && o.d1 == o.d2 && o.d1 == 0) {
        cur = nullptr;
        m1 = m2 = 1;
    }
    if (e.mode != 1 && step > 0 && std::isfinite(step) && a < b) {
        // No more steps than the device can show of this part of the curve.
        const double most = StepBound(c, element, sa, sb, o.d1, o.d2);
        if (!((b - a) / step <= most))
            step = (b - a) / most;
        // Positions come from a grid index, never by adding the step up, so
        // that a step below the spacing of doubles cannot stall the walk; a
        // move to an offset station restarts the grid there, which adds at
        // most one position per move (three moves at most).
        const auto count = static_cast<std::int64_t>(std::ceil((b - a) / step)) + 3;
        // Grid origin and index. With step 0.5 from 0 and a mark at 0.7 the positions are 0.5,
        // 0.7, 1.2: the candidate 1.0 is pulled back to the mark, which becomes the new origin,
        // and k = 0 is raised to 1 by the loop.
        double base = a;
        std::int64_t k = 1;
        for (std::int64_t n = 0; n < count; ++n, ++k) {
            double s = base + static_cast<double>(k) * step;
            if (!(s < b))
                break;
            if (cur && !(m1 && m2)) {
                const double before = s;
                // Both marks at one station with different offsets: the first pass put a point
                // there with the old offset, and this one puts a second at the same station. From
                // then on T applies, so the line steps sideways at that station.
                if (m1 == 1 && m2 == 0 && o.l1 == o.l2 && o.d1 != o.d2) {
                    s = abscissaOf(g * o.l2);
                    m1 = m2 = 2;
                    cur = &T;
                } else if (m2 == 0 && m1 != 0) {
                    // Marks are compared as stations, because s may be an abscissa; only the
                    // position moved to is converted back.
                    const double l = g * o.l2;
                    if (sa <= l && l <= sb && l <= stationOf(s)) {
                        s = abscissaOf(l);
                        m2 = 1;
                    }
                } else if (m1 == 0) {
                    const double l = g * o.l1;
                    if (sa <= l && l <= sb && l <= stationOf(s)) {
                        s = abscissaOf(l);
                        m1 = 1;
                    }
                }
                if (s != before) {
                    base = s;
                    k = 0;
                }
            }
            add(g * s, cur);
        }
    }
    add(g * (b - kTiny), cur);
    pts.shrink_to_fit();
    if (reversed)
        std::reverse(pts.begin(), pts.end());
    return pts;
}

namespace {

// Whether (x, y) lies outside the convex quadrilateral q (either orientation).
bool OutsideQuad(const double (&q)[5][2], double x, double y) noexcept {
    int pos = 0, neg = 0;
    for (int i = 0; i < 4; ++i) {
        const double cr = (q[i + 1][0] - q[i][0]) * (y - q[i][1]) - (q[i + 1][1] - q[i][1]) * (x - q[i][0]);
        if (cr > 0)
            ++pos;
        if (cr < 0)
            ++neg;
    }
    return pos != 0 && neg != 0;
}

void Ray(TMgrCtrl* c, const TPointOut& p, double dir) {
    DrawLineAcrossView(c, p.x, p.y, dir, false);
}
void Seg(TMgrCtrl* c, const TPointOut& p, const TPointOut& q) {
    DrawWorldSegment(c, p.x, p.y, q.x, q.y);
}

// Draws a straight without ends, whose offset may change between the marks l1 and l2; DrawElement
// has put these in order. With bit 2 the stations choose the shape: from < to is a finite piece,
// equal stations a half-line forwards, from > to a half-line backwards. Without it the whole line
// is drawn and the stations are ignored.
void DrawUnbounded(TMgrCtrl* c, const TSENKEId& e, const THEIKOUd& o, std::int32_t flags, double from,
                   double to) {
    const std::int32_t am = ElementAxisMode(c);
    const THEIKOUd G = Constant(o.l1, o.d1), H = Constant(o.l2, o.d2);
    const auto P = [&](double s, const THEIKOUd& r) { return MathulPoint2(am, e, &r, s); };
    const double s1 = e.s1;
    TSelectGuard sel(c, true);
    if (flags & 2) {
        const double cs = from;
        if (cs < to) {
            const auto pts = SampleElement(c, e, &o, 2, from, to);
            if (pts.size() == 2)
                mgrLine(c, pts[0].X, pts[0].Y, pts[1].X, pts[1].Y);
            else if (pts.size() > 2)
                mgrPolyline(c, static_cast<std::int32_t>(pts.size()), pts.data());
        } else if (cs == to) {
            // Forwards from cs, with a corner at each mark still ahead. For marks 10 and 20, a
            // start at 5 gives segments 5 to 10 and 10 to 20 and a ray from 20; a start at 25
            // gives the ray alone.
            if (cs >= o.l2) {
                Ray(c, P(cs, o), s1);
            } else if (cs < o.l1) {
                Seg(c, P(cs, o), P(o.l1, o));
                Seg(c, P(o.l1, o), P(o.l2, H));
                Ray(c, P(o.l2, H), s1);
            } else {
                Seg(c, P(cs, o), P(o.l2, H));
                Ray(c, P(o.l2, H), s1);
            }
        } else {
            // The same backwards: for marks 10 and 20, a start at 25 gives segments 25 to 20 and
            // 20 to 10, then a ray from 10 against the element's direction.
            if (cs <= o.l1) {
                Ray(c, P(cs, o), s1 + kPi);
            } else if (cs <= o.l2) {
                Seg(c, P(cs, o), P(o.l1, o));
                Ray(c, P(o.l1, o), s1 + kPi);
            } else {
                Seg(c, P(cs, o), P(o.l2, H));
                Seg(c, P(o.l2, H), P(o.l1, o));
                Ray(c, P(o.l1, o), s1 - kPi);
            }
        }
        return;
    }
    if (o.d1 != o.d2) {
        // The whole line with a change of offset: a ray outwards from each side and the slanted
        // piece between the marks. When station 0 lies outside the marks, the ray on its side
        // starts at 0 and a segment joins it to the nearer mark.
        if (o.l1 <= 0 && 0 <= o.l2) {
            Ray(c, P(o.l1, G), s1 - kPi);
            Ray(c, P(o.l2, H), s1);
            Seg(c, P(o.l1, G), P(o.l2, H));
        } else if (o.l1 > 0) {
            Ray(c, P(0, o), s1 - kPi);
            Seg(c, P(0, o), P(o.l1, G));
            Seg(c, P(o.l1, G), P(o.l2, H));
            Ray(c, P(o.l2, H), s1);
        } else {
            Ray(c, P(0, o), s1);
            Seg(c, P(0, o), P(o.l2, H));
            Seg(c, P(o.l2, H), P(o.l1, G));
            Ray(c, P(o.l1, G), s1 - kPi);
        }
        return;
    }
    Ray(c, P(0, o), s1);
    Ray(c, P(0, o), s1 - kPi);
}

} // namespace

// In flags, bit 1 asks for arrowheads and bit 2 says that from and to are a caller's range, which
// matters for unbounded straights. A null offset means none. A bounded element takes its stations
// in either order.
void DrawElement(TMgrCtrl* c, const TSENKEId& element, const THEIKOUd* offset, std::int32_t flags,
                 double from, double to) {
    const std::int32_t am = ElementAxisMode(c);
    const TSENKEId& e = element;
    THEIKOUd o{};
    if (offset)
        o = *offset;
    const double g = e.len >= 0 ? 1.0 : -1.0;
    if (g * o.l1 > g * o.l2) {
        std::swap(o.l1, o.l2);
        std::swap(o.d1, o.d2);
    }
    const bool unbounded = Unbounded(e);
    if (!unbounded && from > to)
        std::swap(from, to);

    if (ExtentMode(c)) {
        // Nothing is drawn while extents are gathered. The extent is that of the whole element,
        // whatever from and to say; where the offset changes, both offsets are applied along the
        // full length so that the limits take in either side.
        if (o.d1 != o.d2) {
            const THEIKOUd S = Constant(o.l1, o.d1), T = Constant(o.l2, o.d2);
            ElementExtent(c, e, &S);
            ElementExtent(c, e, &T);
        } else {
            ElementExtent(c, e, &o);
        }
        return;
    }

    // The visible part: when an end lies outside the view, the range is
    // cut to the crossings with the view's edges.
    const TGdiRect v = VisibleRect(c);
    // The view's corners in world coordinates, as a closed ring: the first is repeated so that
    // edge i always runs from q[i] to q[i + 1]. They form a quadrilateral and not a box, since the
    // view may be turned against the world.
    double q[5][2];
    const double corners[4][2] = {{static_cast<double>(v.left), static_cast<double>(v.top)},
                                  {static_cast<double>(v.right), static_cast<double>(v.top)},
                                  {static_cast<double>(v.right), static_cast<double>(v.bottom)},
                                  {static_cast<double>(v.left), static_cast<double>(v.bottom)}};
    for (int i = 0; i < 4; ++i)
        Inverse(c, corners[i][0], corners[i][1], q[i][0], q[i][1]);
    q[4][0] = q[0][0];
    q[4][1] = q[0][1];
    const TPointOut endPt = MathulPoint(am, e, &o, e.len);
    const bool startOut = OutsideQuad(q, e.x1, e.y1);
    const bool endOut = OutsideQuad(q, endPt.x, endPt.y);
    if (startOut || endOut) {
        double u = 0, w = 0;
        int found = 0;
        for (int i = 0; i < 4; ++i) {
            // Each edge of the view becomes a straight element of its own, so that the library can
            // intersect it with the alignment element. Only the stations on the latter (tb) are
            // used, and u and w collect the smallest and largest of them.
            TSENKEId edge{};
            edge.mode = 1;
            edge.x1 = q[i][0];
            edge.y1 = q[i][1];
            double dir, dist;
            DirectionDistance(q[i][0], q[i][1], q[i + 1][0], q[i + 1][1], dir, dist);
            if (!(dist > 0) || !std::isfinite(dist))
                continue;
            edge.s1 = dir;
            edge.len = dist;
            edge.para = dist;
            std::int32_t n = 0;
            double ta[kNubMaxCross] = {}, tb[kNubMaxCross] = {};
            if (nubInter2d(am, &edge, nullptr, &e, &o, &n, ta, tb) != 0)
                continue;
            n = std::clamp<std::int32_t>(n, 0, kNubMaxCross);
            for (int k = 0; k < n; ++k) {
                const double t = g * tb[k];
                if (!std::isfinite(t))
                    continue;
                if (found == 0) {
                    u = w = t;
                } else {
                    u = std::min(u, t);
                    w = std::max(w, t);
                }
                ++found;
            }
        }
        if (found == 0)
            return;
        // A half-line of an unbounded straight (equal stations, or a range
        // run backwards) is cut by the view itself; cutting its stations
        // would turn its direction round.
        const bool halfLine = unbounded && (flags & 2) && !(from < to);
        if (!halfLine) {
            // The order is noted before the cut, as the cut can turn it round. Range 0 .. 10 with
            // crossings at 20 and 50 becomes 20 .. 10, which DrawUnbounded would take for a
            // backward half-line; it is dropped instead. Only an end that lies outside is moved:
            // with crossings at 30 and 70 and both ends out, 0 .. 100 becomes 30 .. 70.
            const bool ordered = from < to;
            if (startOut)
                from = std::max(from, u);
            if (endOut)
                to = std::min(to, w);
            // A station range of an unbounded straight outside the view.
            if (unbounded && ordered && !(from < to))
                return;
        }
    }

    if (unbounded) {
        DrawUnbounded(c, e, o, flags, from, to);
        return;
    }
    const auto pts = SampleElement(c, e, &o, flags & 2, from, to);
    if (pts.size() == 2)
        mgrLine(c, pts[0].X, pts[0].Y, pts[1].X, pts[1].Y);
    else if (pts.size() > 2)
        mgrPolyline(c, static_cast<std::int32_t>(pts.size()), pts.data());

    // The arrowheads sit at the range as cut to the view, so an element that runs out of sight has
    // its arrow at the view's edge. The one at the start points backwards, hence the half turn.
    // Unbounded straights have returned before this.
    if (flags & 1) {
        TSelectGuard sel(c, true);
        if (c->nArrowVisible[0] == 1) {
            const TPointOut p = MathulPoint2(am, e, &o, g * from);
            DrawArrowHead(c, p.x, p.y, p.dir + kPi);
        }
        if (c->nArrowVisible[1] == 1) {
            const TPointOut p = MathulPoint2(am, e, &o, g * to);
            DrawArrowHead(c, p.x, p.y, p.dir);
        }
    }
}

// Adds the element's box to the limits: first its two ends, then the points between them where it
// runs parallel to an axis, as a curve can bulge past its ends only there. A half circle of radius
// 10 standing on the x axis has both ends at y = 0; the point at its top supplies the 10.
void ElementExtent(TMgrCtrl* c, const TSENKEId& element, const THEIKOUd* offset) {
    TSENKEId e = element;
    THEIKOUd o{};
    if (offset)
        o = *offset;
    const std::int32_t am = ElementAxisMode(c);
    double ra = 0, rb = e.len;
    if (IsTclType(e.mode)) {
        const double g = e.len >= 0 ? 1.0 : -1.0;
        if (InvSquare(e.rs) > InvSquare(e.re))
            ReverseTcl(am, e, o, g);
        // The range and X are computed from the station type and para, so they must come before
        // the assignments that turn e into its abscissa form. The reversal needs no mirrored range
        // here because the whole element is taken.
        ra = ToAbscissa(e, 0);
        rb = ToAbscissa(e, e.len);
        double X = e.para;
        if (nubTcltoXd(e.mode, e.rs, e.para, e.re, &X) != 0 || !std::isfinite(X))
            X = e.para;
        e.len = e.para;
        e.para = X;
        e.mode = AbscissaType(e.mode);
    }
    // An element of type 0 or an arc of no length has no curve to evaluate, so its start point
    // alone counts.
    if (e.mode == 0 || (e.mode == 2 && e.len == 0)) {
        LimAdd(c, e.x1, e.y1);
        return;
    }
    const TPointOut p = MathulPoint(am, e, &o, ra), q = MathulPoint(am, e, &o, rb);
    mgrLimLine(c, p.x, p.y, q.x, q.y);
    if (e.mode == 1)
        return;
    for (const double dir : {0.0, kPi / 2, kPi, 3 * kPi / 2}) {
        double t = 0;
        // A direction the element does not take between ra and rb gives no usable station and is
        // passed over.
        if (nubGeo3zd(am, dir, &e, nullptr, ra, rb, &t) != 0 || !std::isfinite(t))
            continue;
        const TPointOut r = MathulPoint(am, e, &o, t);
        LimAdd(c, r.x, r.y);
    }
}

} // namespace kel::mgr

using namespace kel;
using namespace kel::mgr;

namespace {

// What para means depends on the type: for type 3 the length is derived from it and the radii,
// otherwise it is the length itself. Type 2 has one radius, so the end radius passed in is
// ignored. A length that is not finite becomes 0, which makes a straight an unbounded one.
void BuildElement(std::int32_t type, double x, double y, double dir, double rs, double para, double re,
                  TSENKEId& e) {
    std::memset(&e, 0, sizeof e);
    e.mode = type;
    e.x1 = x;
    e.y1 = y;
    e.s1 = dir;
    e.rs = rs;
    e.para = para;
    e.re = type == 2 ? rs : re;
    e.len = type == 3 ? nubCloAtoLd(para, rs, re) : para;
    if (!std::isfinite(e.len))
        e.len = 0;
}

// The offset goes from d1 at station 0 to d2 at the element's length. Returns 0 without a control,
// otherwise -1 once drawing is done, even if nothing was visible.
std::int32_t OrvLine(TMgrCtrl* ctl, std::int32_t type, double x, double y, double dir, double rs, double para,
                     double re, double d1, double d2, std::int32_t flags) {
    if (!ctl)
        return 0;
    TSENKEId e;
    BuildElement(type, x, y, dir, rs, para, re, e);
    THEIKOUd o{};
    o.SetData(0, d1, std::fabs(e.len), d2);
    DrawElement(ctl, e, &o, flags, 0, std::fabs(e.len));
    return -1;
}

} // namespace

extern "C" {

std::int32_t mgrOrvLine(TMgrCtrl* ctl, std::int32_t type, double x, double y, double dir, double startRadius,
                        double paraOrLength, double endRadius, double startOffset, double endOffset) {
    return kel::CBoundary(0, [&] {
        return OrvLine(ctl, type, x, y, dir, startRadius, paraOrLength, endRadius, startOffset, endOffset, 0);
    });
}

// As mgrOrvLine, with arrowheads asked for; the control's nArrowVisible still decides which of the
// two ends gets one.
std::int32_t mgrOrvArLine(TMgrCtrl* ctl, std::int32_t type, double x, double y, double dir,
                          double startRadius, double paraOrLength, double endRadius, double startOffset,
                          double endOffset) {
    return kel::CBoundary(0, [&] {
        return OrvLine(ctl, type, x, y, dir, startRadius, paraOrLength, endRadius, startOffset, endOffset, 1);
    });
}

std::int32_t mgrOrvLine2(TMgrCtrl* ctl, const TSENKEId* element, const THEIKOUd* offset) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl || !element)
            return 0;
        const TSENKEId e = *element;
        DrawElement(ctl, e, offset, 0, 0, std::fabs(e.len));
        return -1;
    });
}

// Draws the part between two stations. On a straight without length, equal stations draw a
// half-line forwards from there and a start greater than the end draws one backwards.
std::int32_t mgrOrvLine2r(TMgrCtrl* ctl, const TSENKEId* element, const THEIKOUd* offset, double startSta,
                          double endSta) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl || !element)
            return 0;
        const TSENKEId e = *element;
        DrawElement(ctl, e, offset, 2, startSta, endSta);
        return -1;
    });
}

std::int32_t mgrLimOrvLine(TMgrCtrl* ctl, std::int32_t type, double x, double y, double dir,
                           double startRadius, double paraOrLength, double endRadius, double startOffset,
                           double endOffset) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        TSENKEId e;
        BuildElement(type, x, y, dir, startRadius, paraOrLength, endRadius, e);
        THEIKOUd o{};
        o.SetData(0, startOffset, e.len, endOffset);
        ElementExtent(ctl, e, &o);
        return -1;
    });
}

// Without an element an all-zero one is used. Its type 0 makes ElementExtent add the single point
// (0, 0) to the limits, and the call still returns -1.
std::int32_t mgrLimOrvLine2(TMgrCtrl* ctl, const TSENKEId* element, const THEIKOUd* offset) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        TSENKEId e{};
        if (element)
            e = *element;
        ElementExtent(ctl, e, offset);
        return -1;
    });
}

} // extern "C"
