// Segments: thin clipped lines, wide strokes as quadrilaterals of the pen
// width, and lines across the whole visible area.
#include "plot/internal/MgrInternal.h"

#include "platform/mathul/Mathul.h"
#include "platform/sys/CBoundary.h"

namespace kel::mgr {

// Turns line segments into device output, with the pen width deciding how: a thin one becomes a
// clipped line, a wide one a quadrilateral built around the segment. World segments are mapped to
// device points in DrawWorldSegment, get their stroke record in DrawDeviceSegment and are drawn in
// DispatchSegment; in extent mode the coordinates go to the limits instead. The two width
// functions read the same nLineWidth under the flags of nLineType, one as half a width in pixels,
// the other as a full width in world units, so a change to one concerns the other.
double HalfPenWidthPx(const TMgrCtrl* c) noexcept {
    if (c->nLineType & 0x400)
        return c->nLineWidth * c->dvvFact[0] / 200.0;
    if (c->nLineType & 0x100)
        return c->nLineWidth * c->dvvFact[0] / (Globals().mmDivisor * 2.0);
    return c->nLineWidth / 2.0;
}

// Flag 0x400 is tested first and so wins over 0x100, as in HalfPenWidthPx, but the result is the
// full width. With width 50 and dscFact[0] of 1, 0x400 gives 50 / 100 = 0.5.
double PenWidthWorld(const TMgrCtrl* c) noexcept {
    if (c->nLineType & 0x400)
        return c->nLineWidth / (c->dscFact[0] * 100.0);
    if (c->nLineType & 0x100)
        return c->nLineWidth / (Globals().mmDivisor * c->dscFact[0]);
    return c->nLineWidth / c->dvpFact[0];
}

void DrawWorldSegment(TMgrCtrl* c, double x1, double y1, double x2, double y2) {
    if (ExtentMode(c)) {
        LimAddRect(c, x1, y1, x2, y2);
        return;
    }
    const TGdiPoint a = DevicePoint(c, x1, y1), b = DevicePoint(c, x2, y2);
    DrawDeviceSegment(c, a.x, a.y, b.x, b.y);
}

void DrawDeviceSegment(const TMgrCtrl* c, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                       std::int32_t y2) {
    TStrokeRec r;
    if (Wide(c)) {
        double dir, dist;
        DirectionDistance(x1, y1, x2, y2, dir, dist);
        r.kind = 1;
        r.startCap = r.endCap = -1;
        r.startDir = dir;
        r.startHalf = HalfPenWidthPx(c);
    }
    DispatchSegment(c, r, x1, y1, x2, y2);
}

void DispatchSegment(const TMgrCtrl* c, const TStrokeRec& r, std::int32_t x1, std::int32_t y1,
                     std::int32_t x2, std::int32_t y2) {
    if (r.kind == 0) {
        DrawClippedSegment(c, x1, y1, x2, y2);
        return;
    }
    // A wide stroke without length has no usable direction and is dropped; a thin one has already
    // gone to DrawClippedSegment above.
    if (x1 == x2 && y1 == y2)
        return;
    // The offset is the direction turned by a right angle and scaled by the half width. From (0,0)
    // to (10,0) with half width 2 it is (0,2), giving the corners (0,2), (10,2), (10,-2), (0,-2).
    const double osx = -r.startHalf * std::sin(r.startDir), osy = r.startHalf * std::cos(r.startDir);
    double oex = osx, oey = osy;
    // Kind 2 has a direction and half width of its own at the far end, so neighbouring pieces can
    // share a slanted joint.
    if (r.kind == 2) {
        oex = -r.endHalf * std::sin(r.endDir);
        oey = r.endHalf * std::cos(r.endDir);
    }
    const TGdiPoint q[4] = {{DeviceInt(x1 + osx), DeviceInt(y1 + osy)},
                            {DeviceInt(x2 + oex), DeviceInt(y2 + oey)},
                            {DeviceInt(x2 - oex), DeviceInt(y2 - oey)},
                            {DeviceInt(x1 - osx), DeviceInt(y1 - osy)}};
    if (c->nLineType & 0x200) {
        const bool all = r.kind == 1;
        DrawClippedSegment(c, q[0].x, q[0].y, q[1].x, q[1].y);
        // For kind 2 the end edges depend on the cap fields, so that inner joints of a chain need
        // not show a line across the stroke.
        if (all || r.endCap)
            DrawClippedSegment(c, q[1].x, q[1].y, q[2].x, q[2].y);
        DrawClippedSegment(c, q[2].x, q[2].y, q[3].x, q[3].y);
        if (all || r.startCap)
            DrawClippedSegment(c, q[3].x, q[3].y, q[0].x, q[0].y);
        return;
    }
    const std::vector<TGdiPoint> clipped = ClipPolygon(q, 4);
    if (!clipped.empty())
        GdiPolygon(c->vphDC, clipped.data(), static_cast<int>(clipped.size()));
}

namespace {

// Whether p lies inside (or on) the convex quadrilateral q, of either orientation.
bool InsideQuad(const double (&q)[5][2], double px, double py) noexcept {
    int pos = 0, neg = 0;
    for (int i = 0; i < 4; ++i) {
        const double cr = (q[i + 1][0] - q[i][0]) * (py - q[i][1]) - (q[i + 1][1] - q[i][1]) * (px - q[i][0]);
        if (cr > 0)
            ++pos;
        if (cr < 0)
            ++neg;
    }
    // Points on an edge give a zero cross product and count on neither side. Accepting either sign
    // allows for mappings that mirror the view.
    return pos == 0 || neg == 0;
}

} // namespace

// Returns 0 when nothing was drawn, 1 for a segment starting at (x, y) and 2 for a whole crossing.
// Without whole the line is a ray from (x, y) in the direction of angle.
int DrawLineAcrossView(TMgrCtrl* c, double x, double y, double angle, bool whole) {
    if (!c)
        return 0;
    if (ExtentMode(c)) {
        LimAdd(c, x, y);
        return 0;
    }
    const TGdiRect v = VisibleRect(c);
    double q[5][2];
    const double corners[4][2] = {{static_cast<double>(v.left), static_cast<double>(v.top)},
                                  {static_cast<double>(v.right), static_cast<double>(v.top)},
                                  {static_cast<double>(v.right), static_cast<double>(v.bottom)},
                                  {static_cast<double>(v.left), static_cast<double>(v.bottom)}};
    for (int i = 0; i < 4; ++i)
        Inverse(c, corners[i][0], corners[i][1], q[i][0], q[i][1]);
    q[4][0] = q[0][0];
    q[4][1] = q[0][1];
    double cx[2] = {0, 0}, cy[2] = {0, 0};
    int found = 0;
    // A line through a corner of the view meets both edges there; the second
    // hit is the same point and must not stand for the far crossing. Points
    // within half a pixel are one crossing.
    const double same = c->Margin[6];
    bool repeated = false;
    for (int i = 0; i < 4 && found < 2; ++i) {
        TSENKEId e{};
        e.mode = kNubKindStraight;
        e.x1 = q[i][0];
        e.y1 = q[i][1];
        double dir, dist;
        DirectionDistance(q[i][0], q[i][1], q[i + 1][0], q[i + 1][1], dir, dist);
        if (!(dist > 0) || !std::isfinite(dist))
            continue;
        e.s1 = dir;
        e.len = dist;
        std::int32_t n = 0;
        double t[kNubMaxCross] = {};
        if (nubLineCurved(2, x, y, angle, &e, nullptr, &n, t) != 0)
            continue;
        n = std::clamp<std::int32_t>(n, 0, kNubMaxCross);
        for (int k = 0; k < n && found < 2; ++k) {
            double px = 0, py = 0, pd = 0;
            if (nubSenkeiXYD2d(2, &e, nullptr, t[k], &px, &py, &pd) != 0)
                continue;
            if (found == 1 && std::hypot(px - cx[0], py - cy[0]) <= same) {
                repeated = true;
                continue;
            }
            cx[found] = px;
            cy[found] = py;
            ++found;
        }
    }
    if (found == 0)
        return 0;
    if (found == 1 && repeated) {
        // The line only touches the view at a corner.
        cx[1] = cx[0];
        cy[1] = cy[0];
        found = 2;
    }
    if (found == 1) {
        DrawWorldSegment(c, x, y, cx[0], cy[0]);
        return 1;
    }
    if (whole) {
        DrawWorldSegment(c, cx[0], cy[0], cx[1], cy[1]);
        return 2;
    }
    // Signed distance from (x, y) to the first crossing along angle. From x = 0 at angle 0 with
    // the first crossing at -5, tt is -5, so an inside point is joined to the second crossing.
    const double tt = (cx[0] - x) * std::cos(angle) + (cy[0] - y) * std::sin(angle);
    if (!InsideQuad(q, x, y)) {
        if (tt >= 0) {
            DrawWorldSegment(c, cx[0], cy[0], cx[1], cy[1]);
            return 2;
        }
        return 0;
    }
    if (tt >= 0)
        DrawWorldSegment(c, x, y, cx[0], cy[0]);
    else
        DrawWorldSegment(c, x, y, cx[1], cy[1]);
    return 1;
}

} // namespace kel::mgr

using namespace kel;
using namespace kel::mgr;

extern "C" void mgrSetMMLineWidthMode(std::int32_t mode) {
    // The divisor sits in Globals(), not in a context. Width 5 under flag 0x100 with dscFact[0] of
    // 1 is 0.5 for mode 0 and 0.05 otherwise.
    kel::CBoundaryVoid([&] { Globals().mmDivisor = mode == 0 ? 10.0 : 100.0; });
}
