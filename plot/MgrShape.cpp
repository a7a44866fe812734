// Filled polygons (also with holes), rectangles, circles, arcs and sectors,
// ellipses, dots and point markers, and clearing the viewport.
#include "platform/sys/CBoundary.h"
#include "plot/internal/MgrDraw.h"

#include <cstring>

namespace kel::mgr {

namespace {

// Mode values from here up ask for a fill, and the low 16 bits carry the kind: 0x10002 is a filled
// figure of kind 2.
constexpr std::int32_t kFill = 0x10000;

// Copies a polyline's points out, so the caller's array isn't touched afterwards. A null pointer
// or a count of zero or less gives an empty vector, which mgrPolygon_Fill2 rejects for the outer
// ring.
std::vector<TMgrPointX> ToPoints(const TMgrPolyLine& pl) {
    std::vector<TMgrPointX> v;
    TMgrPointX* p = nullptr;
    // Copying the pointer byte by byte works even if the field is not aligned for a pointer.
    std::memcpy(&p, reinterpret_cast<const char*>(&pl) + offsetof(TMgrPolyLine, lpPoint), sizeof p);
    const std::int32_t n = pl.nN;
    if (!p || n <= 0)
        return v;
    v.assign(p, p + n);
    return v;
}

// Device box of a circle of radius r about (x, y); false when it misses
// the visible rectangle (touching counts as meeting).
bool CircleBox(const TMgrCtrl* c, double x, double y, double r, TGdiRect& box) {
    double dx, dy;
    Forward(c, x, y, dx, dy);
    // The x factor scales the radius for both directions, so the box is square before rounding. It
    // is filled in even when the result is false.
    const double R = std::fabs(r * c->dvpFact[0]);
    box = {DeviceInt(dx - R), DeviceInt(dy - R), DeviceInt(dx + R), DeviceInt(dy + R)};
    const TGdiRect v = VisibleRect(c);
    return !(box.right < v.left || box.left > v.right || box.bottom < v.top || box.top > v.bottom);
}

// Clips before drawing. A polygon cut down to fewer than two points draws nothing.
void PolygonDevice(TMgrCtrl* c, const std::vector<TGdiPoint>& d) {
    const std::vector<TGdiPoint> clipped = ClipPolygon(d.data(), static_cast<int>(d.size()));
    if (clipped.size() >= 2)
        GdiPolygon(c->vphDC, clipped.data(), static_cast<int>(clipped.size()));
}

void ThinArc(TMgrCtrl* c, double x, double y, double r, double a1, double a2, int kind) {
    std::vector<TMgrPointX> pts = CircleArcPoints(c, x, y, r, a1, a2);
    // Kinds 1 and 3 are sectors: adding the centre and closing the polygon supplies both radii.
    // With equal angles there is no sector to close, so the bare points are drawn.
    if ((kind == 1 || kind == 3) && a1 != a2) {
        pts.push_back({x, y, 0});
        mgrPolygon(c, static_cast<std::int32_t>(pts.size()), pts.data());
    } else {
        mgrPolyline(c, static_cast<std::int32_t>(pts.size()), pts.data());
    }
}

// The corner of a sector's outline offset by o: the adjusted angles and the
// point where the two offset radii meet.
void SectorCorner(double x, double y, double r, double o, double s1, double s2, double& a1, double& a2,
                  double& cx, double& cy) {
    // These defaults, the plain angles and the true centre, stand whenever an early return below
    // finds no usable triangle.
    a1 = s1;
    a2 = s2;
    cx = x;
    cy = y;
    const double cc = r + o, l = std::fabs(o);
    // Equals r * r + 2 * r * o, so for an inward offset it is positive only while r exceeds twice
    // the offset, that is, the full pen width.
    const double m2 = cc * cc - l * l;
    if (!(cc > 0) || !(l > 0) || !(m2 > 0))
        return;
    const double m = std::sqrt(m2);
    const double cosA = (l * l + m * m - cc * cc) / (2 * l * m);
    if (!(cosA >= -1 && cosA <= 1))
        return;
    const double sinA = std::sqrt(std::max(0.0, 1 - cosA * cosA));
    // B is the angle at the centre between a radius and the point where its offset line meets the
    // offset circle. With r = 10 and o = 1, cc is 11, m2 is 120, cosA comes out at about 0 and B
    // is asin(1/11), about 0.091 radians.
    const double sB = l * sinA / cc;
    if (!(sB >= -1 && sB <= 1))
        return;
    double B = std::asin(sB);
    if (std::fabs(B) < 1e-8)
        B = 0;
    // The outward outline opens by B at each end and the inward one closes by B, so its straight
    // edges stay parallel to the radii at distance |o|.
    if (o >= 0) {
        a1 = s1 - B;
        a2 = s2 + B;
    } else {
        a1 = s1 + B;
        a2 = s2 - B;
    }
    double X = 0, Y = 0;
    if (nubInterLined(2, x, y, s1, -o, x, y, s2, o, &X, &Y) == 0 && std::isfinite(X) && std::isfinite(Y)) {
        cx = X;
        cy = Y;
    } else {
        // Without a finite meeting point, as can happen when the radii are parallel (0 and pi),
        // the centre is moved by o at right angles to the start radius. For s1 = 0 and o = 1 that
        // is (x, y - 1).
        cx = x + o * std::sin(s1);
        cy = y - o * std::cos(s1);
    }
}

// Draws the stroke as an area between curves half a pen width either side of the arc. Sectors get
// two closed outlines, and open arcs a single ring.
void WideArc(TMgrCtrl* c, double x, double y, double r, double a1, double a2, int kind) {
    const double h = PenWidthWorld(c) / 2;
    if (kind == 1 || kind == 3) {
        std::vector<TGdiPoint> outlines[2];
        int k = 0;
        for (const double o : {h, -h}) {
            double b1, b2, cx, cy;
            SectorCorner(x, y, r, o, a1, a2, b1, b2, cx, cy);
            std::vector<TMgrPointX> pts = CircleArcPoints(c, x, y, r + o, b1, b2);
            pts.push_back({cx, cy, 0});
            outlines[k++] = DevicePointList(c, pts.data(), static_cast<int>(pts.size()));
        }
        // With this flag set, the two outlines are drawn as separate polygons and the band between
        // them is not painted.
        if (c->nLineType & 0x200) {
            for (const auto& d : outlines)
                PolygonDevice(c, d);
            return;
        }
        TGdiRef<gdi::TGdiRegion> ra = TGdiRef<gdi::TGdiRegion>::Adopt(mgdiCreatePolygonRgn(
            outlines[0].data(), static_cast<std::int32_t>(outlines[0].size()), gdi::ALTERNATE));
        TGdiRef<gdi::TGdiRegion> rb = TGdiRef<gdi::TGdiRegion>::Adopt(mgdiCreatePolygonRgn(
            outlines[1].data(), static_cast<std::int32_t>(outlines[1].size()), gdi::ALTERNATE));
        // XOR keeps what exactly one outline covers. With the inner outline inside the outer one,
        // that leaves the band along the arc and both radii.
        auto band = gdi::TGdiRegion::Combine(ra.get(), rb.get(), gdi::RGN_XOR);
        if (band && c->vphDC)
            c->vphDC->PaintRgn(band.get());
        return;
    }
    // Clamped so that a pen wider than the circle gives an inner curve at the centre: r = 1 and h
    // = 2 use 0, not -1.
    const auto inner = CircleArcPoints(c, x, y, std::max(0.0, r - h), a1, a2);
    const auto outer = CircleArcPoints(c, x, y, r + h, a1, a2);
    std::vector<TGdiPoint> d = DevicePointList(c, inner.data(), static_cast<int>(inner.size()));
    const std::vector<TGdiPoint> o = DevicePointList(c, outer.data(), static_cast<int>(outer.size()));
    // The outer curve is appended backwards so the ring runs out along one side and back along the
    // other. In forward order the joining edges would cross the band.
    d.insert(d.end(), o.rbegin(), o.rend());
    PolygonDevice(c, d);
}

void ArcPiece(TMgrCtrl* c, double x, double y, double r, double a1, double a2, int kind) {
    if (Wide(c))
        WideArc(c, x, y, r, a1, a2, kind);
    else
        ThinArc(c, x, y, r, a1, a2, kind);
}

// Shared by circles, arcs, sectors and point markers. Returns -1 once drawing has been attempted,
// and 0 for a null control, an unknown kind, a non-finite radius or a circle out of view. In
// extent mode it returns the measuring call's result.
std::int32_t CircleRoutine(TMgrCtrl* c, double x, double y, double r, double s1, double s2, std::int32_t mode,
                           bool disc) {
    if (!c)
        return 0;
    // Two zero angles mean a full turn. Other equal pairs are left as they are.
    if (s1 == 0 && s2 == 0)
        s2 = kTwoPi;
    if (ExtentMode(c))
        return mgrLimCircle(c, x, y, r, s1, s2);
    const bool fill = mode >= kFill;
    int kind = mode & 0xFFFF;
    // The pie drawn for a fill already includes its radii, so 1 becomes 0 and 3 becomes 2. The
    // radius unit is unaffected, since 2 and 3 share a divisor.
    if (fill && (kind == 1 || kind == 3))
        kind -= 1;
    // Brings the radius to world units. Kinds 4 and 5 cancel the factor CircleBox applies: with a
    // factor of 2, r = 10 becomes 5 here and 10 again on the device.
    if (kind == 2 || kind == 3)
        r /= c->dscFact[0];
    else if (kind == 4 || kind == 5)
        r /= c->dvpFact[0];
    else if (kind > 5)
        return 0;
    r = std::fabs(r);
    // Also catches a division by a zero factor above.
    if (!std::isfinite(r))
        return 0;
    TGdiRect box;
    if (!CircleBox(c, x, y, r, box))
        return 0;

    TSelectGuard sel(c, true, fill ? kFill : 0);
    const double W = PenWidthWorld(c);
    const bool wide = Wide(c);
    if (fill) {
        // Grows the box by half the pen width. The result is ignored because visibility was
        // already settled with the bare radius.
        if (wide)
            CircleBox(c, x, y, r + W / 2, box);
        TGdiPoint ps = DevicePoint(c, x + r * std::cos(s1), y + r * std::sin(s1));
        TGdiPoint pe = DevicePoint(c, x + r * std::cos(s2), y + r * std::sin(s2));
        // The pie runs from its first radial to its second in a fixed direction, so the ends trade
        // places for the other axis types.
        if (c->nAxisType != 0)
            std::swap(ps, pe);
        if (disc)
            mgdiEllipse(c->vphDC, box.left, box.top, box.right + 1, box.bottom + 1);
        else
            mgdiPie(c->vphDC, box.left, box.top, box.right, box.bottom, ps.x, ps.y, pe.x, pe.y);
        return -1;
    }

    // Unwraps an arc that passes zero so the dash loop can count upwards: 6 to 1 becomes 6 to
    // about 7.28.
    double end = s2;
    if (s1 > s2)
        end += kTwoPi;
    TLINEPTN pat{};
    double total = 0;
    bool usePattern = false;
    if (c->nLinePtnCnt > 1) {
        const bool visible = FillLinePattern(c, pat, total);
        // Arc length over pattern length estimates the repeats. A full circle of r = 100 with a
        // total of 5 needs about 126; at 10000 or more the arc is drawn solid. The test on r
        // protects the division by r in the loop.
        usePattern = visible && std::fabs((end - s1) * r) / total < 10000 && r > 0;
    }
    if (usePattern) {
        const int cnt = std::clamp(pat.nCnt, 1, 10);
        // Each dash is one piece drawn solid: the piece is the dash.
        const std::int32_t saved = c->nLinePtnCnt;
        c->nLinePtnCnt = 0;
        double g = s1;
        int i = 0;
        // Bounds the loop even if pattern entries of zero length leave g standing still.
        const long long maxSteps = 10000LL * cnt + 64;
        for (long long step = 0; g < end && step < maxSteps; ++step) {
            // Dividing a length by the radius gives an angle: 5 at r = 100 is 0.05 radians. The
            // last piece is cut at end.
            const double g2 = std::min(g + pat.dLen[i] / r, end);
            // Even entries are dashes and odd ones gaps. Clearing the low bit makes each dash an
            // open arc, otherwise every dash of a sector would get its own radii.
            if ((i & 1) == 0 && g2 > g)
                ArcPiece(c, x, y, r, g, g2, kind & ~1);
            g = g2;
            i = (i + 1) % cnt;
        }
        c->nLinePtnCnt = saved;
        // The radii left out of the dashes are drawn once here, from the arc's end through the
        // centre to its start.
        if (kind == 1 || kind == 3) {
            const TMgrPointX rad[3] = {{x + r * std::cos(s2), y + r * std::sin(s2), 0},
                                       {x, y, 0},
                                       {x + r * std::cos(s1), y + r * std::sin(s1), 0}};
            TLINEPTN p2{};
            p2.nCnt = -1;
            mgrPolyline_Ptn(c, 3, rad, &p2, 0);
        }
        return -1;
    }
    if (wide) {
        WideArc(c, x, y, r, s1, s2, kind);
    } else if (kind == 1 || kind == 3 || kind == 5) {
        ThinArc(c, x, y, r, s1, s2, kind);
    } else if (disc) {
        // Identical start and end points make the arc call trace the whole ellipse.
        mgdiArc(c->vphDC, box.left, box.top, box.right, box.bottom, box.left, box.top, box.left, box.top);
    } else {
        ThinArc(c, x, y, r, s1, s2, kind);
    }
    return -1;
}

} // namespace

} // namespace kel::mgr

using namespace kel;
using namespace kel::mgr;

extern "C" {

std::int32_t mgrPolygon_Fill(TMgrCtrl* ctl, std::int32_t count, const TMgrPointX* pts) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        // Measuring adds each vertex to the extent and draws nothing.
        if (ExtentMode(ctl)) {
            if (pts)
                for (std::int32_t k = 0; k < count; ++k)
                    LimAdd(ctl, pts[k].X, pts[k].Y);
            return -1;
        }
        if (!pts || count <= 0)
            return -1;
        TSelectGuard sel(ctl, true, kFill);
        PolygonDevice(ctl, DevicePointList(ctl, pts, count));
        return -1;
    });
}

// Fills the outer ring minus its holes by subtracting regions, so the holes' point order doesn't
// matter.
std::int32_t mgrPolygon_Fill2(TMgrCtrl* ctl, const TMgrPolyLine* outer, std::int32_t holeCount,
                              const TMgrPolyLine* holes) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl || !outer)
            return 0;
        const std::vector<TMgrPointX> ring = ToPoints(*outer);
        if (ring.empty())
            return 0;
        if (ExtentMode(ctl)) {
            // Holes are not measured, since they can't enlarge the area.
            for (const auto& p : ring)
                LimAdd(ctl, p.X, p.Y);
            return -1;
        }
        const std::vector<TGdiPoint> d = DevicePointList(ctl, ring.data(), static_cast<int>(ring.size()));
        if (d.empty())
            return -1;
        TSelectGuard sel(ctl, true, kFill);
        const auto region = [](const std::vector<TGdiPoint>& pts) {
            const std::vector<TGdiPoint> clipped = ClipPolygon(pts.data(), static_cast<int>(pts.size()));
            // Under the winding rule, parts that a ring covers twice in the same direction stay
            // filled.
            return TGdiRef<gdi::TGdiRegion>::Adopt(mgdiCreatePolygonRgn(
                clipped.data(), static_cast<std::int32_t>(clipped.size()), gdi::WINDING));
        };
        TGdiRef<gdi::TGdiRegion> area = region(d);
        // Holes without points or without a region are skipped. If a subtraction yields no region,
        // the loop ends and nothing is painted.
        if (holes)
            for (std::int32_t k = 0; k < holeCount && area; ++k) {
                const std::vector<TMgrPointX> h = ToPoints(holes[k]);
                const std::vector<TGdiPoint> hd = DevicePointList(ctl, h.data(), static_cast<int>(h.size()));
                if (hd.empty())
                    continue;
                TGdiRef<gdi::TGdiRegion> hr = region(hd);
                if (!hr)
                    continue;
                // Subtracting one hole after another keeps overlapping holes open where they
                // overlap.
                area = gdi::TGdiRegion::Combine(area.get(), hr.get(), gdi::RGN_DIFF);
            }
        if (area && ctl->vphDC)
            ctl->vphDC->PaintRgn(area.get());
        return -1;
    });
}

std::int32_t mgrRect(TMgrCtrl* ctl, double x1, double y1, double x2, double y2) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        if (ExtentMode(ctl))
            return mgrLimRect(ctl, x1, y1, x2, y2);
        // The corners follow the perimeter, so swapped coordinates only change the direction of
        // travel.
        const TMgrPointX pts[4] = {{x1, y2, 0}, {x2, y2, 0}, {x2, y1, 0}, {x1, y1, 0}};
        return mgrPolygon(ctl, 4, pts);
    });
}

std::int32_t mgrVCls(TMgrCtrl* ctl) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl || ExtentMode(ctl))
            return 0;
        // The null pen leaves no border, and the mask keeps the low 24 bits of the background
        // colour.
        TSelectGuard sel(ctl->vphDC, TGdiRef<TGdiPen>::Share(gdi::StockNullPen()),
                         TGdiBrush::CreateSolid(ctl->lBkColor & 0xFFFFFF));
        // One pixel beyond the viewport on each side makes up for the edge a rectangle loses with
        // a null pen: a width of 640 is painted from -1 to 641. Adding in 64 bits avoids overflow
        // before the clamp.
        const std::int64_t w = static_cast<std::int64_t>(ctl->lvpPixel[0]) + 1;
        const std::int64_t h = static_cast<std::int64_t>(ctl->lvpPixel[1]) + 1;
        GdiRectangle(ctl->vphDC, -1, -1, static_cast<std::int32_t>(std::min<std::int64_t>(w, INT32_MAX)),
                     static_cast<std::int32_t>(std::min<std::int64_t>(h, INT32_MAX)));
        return -1;
    });
}

std::int32_t mgrPointZ(TMgrCtrl* ctl, double x, double y) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        if (ExtentMode(ctl))
            return mgrLimLine(ctl, x, y, x, y);
        const TGdiPoint p = DevicePoint(ctl, x, y);
        DrawDot(ctl, p.x, p.y);
        return -1;
    });
}

std::int32_t mgrCircle(TMgrCtrl* ctl, double x, double y, double radius, double start, double end,
                       std::int32_t mode) {
    return kel::CBoundary(0, [&] { return CircleRoutine(ctl, x, y, radius, start, end, mode, false); });
}

std::int32_t mgrPset(TMgrCtrl* ctl, double x, double y) {
    // A filled disc of kind 2, so its diameter of 1 is divided by dscFact[0]: a factor of 0.25
    // gives a world radius of 2.
    return kel::CBoundary(0, [&] { return CircleRoutine(ctl, x, y, 0.5, 0, kTwoPi, 0x10002, true); });
}

std::int32_t mgrPlotPoint(TMgrCtrl* ctl, double x, double y, double radius, std::int32_t fill) {
    return kel::CBoundary(
        0, [&] { return CircleRoutine(ctl, x, y, radius, 0, kTwoPi, fill ? 0x10002 : 2, true); });
}

std::int32_t mgrEllipse(TMgrCtrl* ctl, double x, double y, double radius1, double radius2, double start,
                        double end, double rotation, std::int32_t mode) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        double r1 = std::fabs(radius1), r2 = std::fabs(radius2);
        if (start == 0 && end == 0)
            end = kTwoPi;
        if (ExtentMode(ctl))
            return mgrLimEllipse(ctl, x, y, r1, r2, start, end, rotation);
        const int kind = mode & 0xFFFF;
        if (kind > 3)
            return 0;
        if (kind > 1) {
            r1 /= ctl->dscFact[0];
            r2 /= ctl->dscFact[0];
        }
        if (!std::isfinite(r1) || !std::isfinite(r2))
            return 0;
        TGdiRect box;
        // A circle with the larger radius encloses the ellipse at any rotation, so the test can't
        // drop a visible one.
        if (!CircleBox(ctl, x, y, std::max(r1, r2), box))
            return 0;
        if (mode < 0x10000) {
            std::vector<TMgrPointX> pts = EllipseArcPoints(ctl, x, y, r1, r2, start, end, rotation);
            if (kind == 0 || kind == 2)
                return mgrPolyline(ctl, static_cast<std::int32_t>(pts.size()), pts.data());
            // Kinds 1 and 3 close through the centre, like a circle's sector.
            pts.push_back({x, y, 0});
            return mgrPolygon(ctl, static_cast<std::int32_t>(pts.size()), pts.data());
        }
        // A wide pen enlarges both radii by half its width, so the fill reaches the outer edge of
        // the stroke.
        const double h = Wide(ctl) ? PenWidthWorld(ctl) / 2 : 0.0;
        std::vector<TMgrPointX> pts = EllipseArcPoints(ctl, x, y, r1 + h, r2 + h, start, end, rotation);
        // Fills go through the centre whatever the kind. For a full turn this adds a slit without
        // area, and for a part turn it makes a sector.
        pts.push_back({x, y, 0});
        return mgrPolygon_Fill(ctl, static_cast<std::int32_t>(pts.size()), pts.data());
    });
}

} // extern "C"
