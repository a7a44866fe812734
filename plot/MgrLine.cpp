// Lines, polylines and polygon outlines: the dash walker that carries the
// pattern across vertices, and mitred joints of wide polylines.
#include "platform/sys/CBoundary.h"
#include "plot/internal/MgrInternal.h"

#include <limits>

namespace kel::mgr {

double DeviceDir(const TMgrCtrl* c, double theta) noexcept {
    const double a = theta + c->dvvAngle;
    const bool up = c->lvvPixel[1] < 0;
    if (c->nAxisType == 0)
        return up ? NormalizeRad(a) : NormalizeRad(kPi - a) - kPi;
    return up ? NormalizeRad(3 * kPi / 2 - a) : NormalizeRad(a + kPi / 2);
}

double MitreDir(const TMgrCtrl* c, double theta) noexcept {
    const double a = theta + c->dvvAngle;
    const bool up = c->lvvPixel[1] < 0;
    if (c->nAxisType == 0)
        return up ? NormalizeRad(a + kPi) : NormalizeRad(kPi - a);
    return up ? NormalizeRad(3 * kPi / 2 - a) : NormalizeRad(a + kPi / 2);
}

namespace {

// Whether v and every value within e of it round alike in Round2 (and so in
// DeviceInt after it): away from the values Round2 keeps as they are and
// from its rounding steps.
bool RoundsAlike(double v, double e) noexcept {
    const double a = std::fabs(v);
    if (!(a > 1e-6 && a < 1e12))
        return false;
    const double u = v * 100.0 + 0.5;
    const double frac = u - FloorNear(u);
    const double tol = 100.0 * e + 1e-13 * std::fabs(u);
    return frac > tol && frac < 1.0 - tol;
}

} // namespace

bool EndPixel(const TMgrCtrl* c, double x1, double y1, double x2, double y2, double L,
              TGdiPoint& q) noexcept {
    return PixelOfNearPoint(c, x1, y1, x2, y2, x2, y2, L, q);
}

namespace {

// NearPointTolerance, inline for the dash walk (a call for each segment).
[[gnu::always_inline]] inline double Tolerance(const TMgrCtrl* c, double x1, double y1, double x2, double y2,
                                               double L) noexcept {
    const double f = std::max(std::fabs(c->dvpFact[0]), std::fabs(c->dvpFact[1]));
    const double world = L + std::fabs(x1) + std::fabs(y1) + std::fabs(x2) + std::fabs(y2) +
                         std::fabs(c->dZero[0]) + std::fabs(c->dZero[1]);
    const double fixed =
        std::fabs(static_cast<double>(c->lvvZero[0])) + std::fabs(static_cast<double>(c->lvvZero[1])) +
        std::fabs(static_cast<double>(c->lvpOffset[0])) + std::fabs(static_cast<double>(c->nYOffset));
    // A bound far above the differences (a hundred last bits of each term).
    return 1e-13 * (f * world + fixed) + 1e-12;
}

} // namespace

double NearPointTolerance(const TMgrCtrl* c, double x1, double y1, double x2, double y2, double L) noexcept {
    return Tolerance(c, x1, y1, x2, y2, L);
}

bool PixelOfNearPoint(const TMgrCtrl* c, double x1, double y1, double x2, double y2, double px, double py,
                      double L, TGdiPoint& q) noexcept {
    double dx, dy;
    Forward(c, px, py, dx, dy);
    const double e = NearPointTolerance(c, x1, y1, x2, y2, L) + 1e-13 * (std::fabs(dx) + std::fabs(dy));
    if (!std::isfinite(e) || !RoundsAlike(dx, e) || !RoundsAlike(dy, e))
        return false;
    q = {DevicePixel(dx), DevicePixel(dy)};
    return true;
}

namespace {

// Whether every pixel the walk of a thin segment from device point (ax, ay)
// to (bx, by) can reach lies beyond one side of the clip rectangle, so that
// each of its pieces is clipped away whole. Its pieces end at pixels of
// points between the two (a few last bits off the segment, at most e), and
// a device value below left - 1 has a pixel below left, one above right + 1
// a pixel above right (DevicePixel rounds to hundredths, then to pixels).
bool BeyondClip(double ax, double ay, double bx, double by, double e) noexcept {
    const TGdiRect& r = Globals().clip;
    const double m = 2 + e;
    return std::max(ax, bx) < r.left - m || std::min(ax, bx) > r.right + m || std::max(ay, by) < r.top - m ||
           std::min(ay, by) > r.bottom + m;
}
// BeyondClip with no more than the two pixels' margin: false wherever
// BeyondClip is false, at the cost of a few comparisons.
bool NearlyBeyondClip(double ax, double ay, double bx, double by) noexcept {
    const TGdiRect& r = Globals().clip;
    return std::max(ax, bx) < r.left - 2.0 || std::min(ax, bx) > r.right + 2.0 ||
           std::max(ay, by) < r.top - 2.0 || std::min(ay, by) > r.bottom + 2.0;
}

// The walk of a segment of length L whose pieces draw nothing: the pattern
// state carried on as the walk below carries it, with the same sums.
[[gnu::noinline]] void CarryPattern(TLINEPTN& p, int cnt, double L) noexcept {
    int i = 0;
    double h = 0;
    if (p.nIdx >= 0) {
        const int idx = p.nIdx % cnt;
        h = p.dBlank;
        if (h >= L) {
            p.dBlank = std::fabs(h - L);
            return;
        }
        i = idx + 1;
    }
    const long long maxSteps = 10000LL * cnt * 4 + 64;
    for (long long step = 0; step < maxSteps; ++step) {
        if (i >= cnt)
            i -= cnt;
        h += p.dLen[i];
        if (h >= L) {
            p.nIdx = i;
            p.dBlank = std::fabs(h - L);
            return;
        }
        ++i;
    }
    p.nIdx = -1;
    p.dBlank = 0;
}

// The thin pieces of one segment's walk on their way to the device (see
// WalkPattern); the walk puts down the gathered ones before it returns.
class TThinPieces {
public:
    explicit TThinPieces(const TMgrCtrl* c) noexcept : FCtl(c) {}
    TThinPieces(const TThinPieces&) = delete;
    TThinPieces& operator=(const TThinPieces&) = delete;

    void Add(TGdiPoint a, TGdiPoint b) {
        if (!FClip)
            FClip = &Globals().clip;
        if (!Inside(a) || !Inside(b)) {
            Flush();
            DrawClippedSegment(FCtl, a.x, a.y, b.x, b.y);
            return;
        }
        if (a == b)
            b = {a.x < INT32_MAX ? a.x + 1 : a.x, a.y < INT32_MAX ? a.y + 1 : a.y};
        FEnds[FCount++] = a;
        FEnds[FCount++] = b;
        if (FCount == kEnds)
            Flush();
    }
    void Flush() {
        if (FCount == 0)
            return;
        const int n = FCount / 2;
        FCount = 0;
        GdiSegments(FCtl->vphDC, FEnds, n);
    }

private:
    // As ClipSegment's outcode 0.
    bool Inside(TGdiPoint q) const noexcept {
        const TGdiRect& r = *FClip;
        return q.x >= r.left && q.x <= r.right && q.y >= r.top && q.y <= r.bottom;
    }
    static constexpr int kEnds = 64;
    const TMgrCtrl* FCtl;
    const TGdiRect* FClip = nullptr;
    int FCount = 0;
    TGdiPoint FEnds[kEnds];
};

// The walk of one segment with a pattern of two or more entries; Thin:
// neither wide nor given stroke ends, so that each piece is a plain device
// line.
// L is the segment's length, std::hypot(x2 - x1, y2 - y1).
template <bool Thin>
void WalkPattern(TMgrCtrl* c, TLINEPTN& p, double x1, double y1, double x2, double y2, double L,
                 const TStrokeRec* rec) {
    // The distance as DirectionDistance gives it; the direction only once a
    // point inside the segment or a stroke direction needs it.
    const double ddx = x2 - x1, ddy = y2 - y1;
    if (!(L >= 1e-6) || !std::isfinite(L))
        return;
    const int cnt = std::min(p.nCnt, 10);
    // A thin segment that lies wholly in a gap of the pattern draws nothing
    // and only carries the gap on (a finely divided curve meets this at
    // most of its points): the walk below would find the pixels of its ends
    // and drop them.
    if (Thin && p.nIdx >= 0 && p.dBlank >= L && (p.nIdx % cnt) & 1) {
        p.dBlank = std::fabs(p.dBlank - L);
        return;
    }
    double theta = 0, ct = 0, st = 0;
    bool haveDir = false;
    const auto direction = [&] {
        if (haveDir)
            return;
        theta = std::atan2(ddy, ddx);
        if (theta < 0)
            theta += kTwoPi;
        ct = std::cos(theta);
        st = std::sin(theta);
        haveDir = true;
    };
    const double w = Thin ? 0.0 : HalfPenWidthPx(c);
    const bool outline = (c->nLineType & 0x200) != 0;
    if (Wide(c) || rec)
        direction();

    TStrokeRec plain;
    plain.kind = Wide(c) ? 1 : 0;
    plain.startCap = plain.endCap = -1;
    // Thin pieces are plain device lines: their stroke directions are
    // never read.
    plain.startDir = plain.kind != 0 || rec ? DeviceDir(c, theta) : 0.0;
    plain.startHalf = w;
    TStrokeRec first = plain, last = plain;
    if (rec) {
        first = *rec;
        first.endCap = -1;
        first.endDir = DeviceDir(c, theta);
        first.endHalf = w;
        last = *rec;
        last.startCap = -1;
        last.startDir = DeviceDir(c, theta);
        last.startHalf = w;
    }
    // The device points of the ends; a point inside lies between them in
    // the segment's own ratio (as the ends, a few last bits off the point
    // the direction gives).
    double d1x, d1y, d2x, d2y;
    Forward(c, x1, y1, d1x, d1y);
    Forward(c, x2, y2, d2x, d2y);
    const double tolerance = Tolerance(c, x1, y1, x2, y2, L), perL = 1 / L;
    // A thin segment beyond the clip rectangle (most of a long line seen
    // through a small window) only carries the pattern on. The points its
    // walk finds lie within a few last bits of the ends' extent (a bound far
    // above them: a thousand tolerances and a billionth of the values). A
    // segment inside one piece is left to the walk (the many short chords
    // of a curve: one piece, no test).
    if (Thin && !(p.nIdx >= 0 && p.dBlank >= L) && NearlyBeyondClip(d1x, d1y, d2x, d2y) &&
        BeyondClip(d1x, d1y, d2x, d2y,
                   1000 * tolerance +
                       1e-9 * (std::fabs(d1x) + std::fabs(d1y) + std::fabs(d2x) + std::fabs(d2y)))) {
        CarryPattern(p, cnt, L);
        return;
    }
    const auto at = [&](double h) __attribute__((always_inline)) {
        // The end of the segment: its end point's pixel, when the point the
        // direction gives is sure to round the same; a point inside: the
        // pixel of the point between the ends' device points, on the same
        // condition.
        TGdiPoint q;
        if (!haveDir) {
            double nx = d2x, ny = d2y;
            if (h != L) {
                // (The product with 1 / L is a last bit off the quotient,
                // far inside the tolerance.)
                const double t = h * perL;
                nx = d1x + t * (d2x - d1x);
                ny = d1y + t * (d2y - d1y);
            }
            const double e = tolerance + 1e-13 * (std::fabs(nx) + std::fabs(ny));
            if (std::isfinite(e) && CertainDeviceInt(nx, e, q.x) && CertainDeviceInt(ny, e, q.y))
                return q;
        }
        direction();
        return DevicePoint(c, x1 + h * ct, y1 + h * st);
    };

    // A thin line's pieces are plain clipped device lines: those inside the
    // clip rectangle, as DrawClippedSegment passes them on (a single pixel
    // as a line to the next one down and across), gathered and handed on
    // together; any other piece through DrawClippedSegment, those gathered
    // before it first.
    TThinPieces pieces(c);
    const auto draw = [&](const TStrokeRec& r, TGdiPoint from, TGdiPoint to) __attribute__((always_inline)) {
        if constexpr (Thin)
            pieces.Add(from, to);
        else
            DispatchSegment(c, r, from.x, from.y, to.x, to.y);
    };
    TGdiPoint pen{DevicePixel(d1x), DevicePixel(d1y)};
    const TStrokeRec* current = &first;
    int i = 0;
    double h = 0;
    if (p.nIdx >= 0) {
        const int idx = p.nIdx % cnt;
        if (outline)
            first.startCap = 0;
        h = p.dBlank;
        bool covered = false;
        double carry = 0;
        if (h >= L) {
            covered = true;
            carry = h - L;
            h = L;
            if (outline)
                first.endCap = 0;
        }
        const TGdiPoint q = at(h);
        if (idx & 1) {
            pen = q;
        } else {
            draw(first, pen, q);
            pen = q;
        }
        if (covered) {
            p.dBlank = std::fabs(carry);
            pieces.Flush();
            return;
        }
        current = &plain;
        i = idx + 1;
    }
    // Each repeat advances by the pattern total (> 0), and the callers keep
    // segments below 10000 repeats; the bound only guards against misuse.
    const long long maxSteps = 10000LL * cnt * 4 + 64;
    for (long long step = 0; step < maxSteps; ++step) {
        if (i >= cnt) // i runs from 0 to cnt at the most
            i -= cnt;
        h += p.dLen[i];
        const TStrokeRec* r = current;
        bool end = false;
        double carry = 0;
        if (h >= L) {
            end = true;
            carry = h - L;
            h = L;
            if (outline)
                last.endCap = 0;
            r = &last;
        }
        const TGdiPoint q = at(h);
        if (i & 1) {
            pen = q;
        } else {
            draw(*r, pen, q);
            pen = q;
        }
        if (end) {
            p.nIdx = i;
            p.dBlank = std::fabs(carry);
            pieces.Flush();
            return;
        }
        current = &plain;
        ++i;
    }
    // Not reached for a sound pattern: finish the segment solid.
    const TGdiPoint q = at(L);
    draw(last, pen, q);
    pieces.Flush();
    p.nIdx = -1;
    p.dBlank = 0;
}

// WalkDashes of a segment whose length L the caller has measured already.
void WalkDashesOfLength(TMgrCtrl* c, TLINEPTN& p, double x1, double y1, double x2, double y2, double L,
                        const TStrokeRec* rec) {
    if (p.nCnt <= 1) {
        if (rec) {
            const TGdiPoint a = DevicePoint(c, x1, y1), b = DevicePoint(c, x2, y2);
            DispatchSegment(c, *rec, a.x, a.y, b.x, b.y);
        } else {
            DrawWorldSegment(c, x1, y1, x2, y2);
        }
        return;
    }
    if (!rec && !Wide(c))
        WalkPattern<true>(c, p, x1, y1, x2, y2, L, nullptr);
    else
        WalkPattern<false>(c, p, x1, y1, x2, y2, L, rec);
}

} // namespace

void WalkDashes(TMgrCtrl* c, TLINEPTN& p, double x1, double y1, double x2, double y2, const TStrokeRec* rec) {
    // The length only matters to a pattern.
    const double L = p.nCnt <= 1 ? 0.0 : std::hypot(x2 - x1, y2 - y1);
    WalkDashesOfLength(c, p, x1, y1, x2, y2, L, rec);
}

std::vector<TGdiPoint> DevicePointList(const TMgrCtrl* c, const TMgrPointX* pts, int count) {
    std::vector<TGdiPoint> out;
    DevicePointList(c, pts, count, out);
    return out;
}

namespace {

// The next device point of a list: a repeat is dropped, and a point that
// turns straight back through the last one takes its place.
[[gnu::always_inline]] inline void AddDevicePoint(std::vector<TGdiPoint>& out, TGdiPoint d) {
    if (!out.empty() && out.back() == d)
        return;
    if (out.size() >= 2) {
        const TGdiPoint a = out[out.size() - 2], b = out.back();
        const double v1x = static_cast<double>(a.x) - b.x, v1y = static_cast<double>(a.y) - b.y;
        const double v2x = static_cast<double>(d.x) - b.x, v2y = static_cast<double>(d.y) - b.y;
        // A turn back through b needs opposite directions (a negative dot
        // product) and a sine far below 1e-3: the test below with its
        // two square roots is only reached then.
        const double dot = v1x * v2x + v1y * v2y, cross = v1x * v2y - v1y * v2x;
        if (!(dot < 0) || cross * cross > 1e-6 * (v1x * v1x + v1y * v1y) * (v2x * v2x + v2y * v2y)) {
            out.push_back(d);
            return;
        }
        const double prod = std::hypot(v1x, v1y) * std::hypot(v2x, v2y);
        const double cosv = prod < 1e-6 ? 1.0 : (v1x * v2x + v1y * v2y) / prod;
        if (std::fabs(cosv + 1.0) <= 1e-8) {
            out.back() = d;
            return;
        }
    }
    out.push_back(d);
}

} // namespace

void DevicePointList(const TMgrCtrl* c, const TMgrPointX* pts, int count, std::vector<TGdiPoint>& out) {
    out.clear();
    if (!pts || count <= 0)
        return;
    out.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
        AddDevicePoint(out, DevicePoint(c, pts[k].X, pts[k].Y));
}

namespace {

double Dir(const TMgrPointX& a, const TMgrPointX& b) noexcept {
    double d, l;
    DirectionDistance(a.X, a.Y, b.X, b.Y, d, l);
    return d;
}

bool Spike(const TMgrPointX& v, const TMgrPointX& a, const TMgrPointX& b) noexcept {
    const double ax = a.X - v.X, ay = a.Y - v.Y, bx = b.X - v.X, by = b.Y - v.Y;
    const double prod = std::hypot(ax, ay) * std::hypot(bx, by);
    double cosv = prod < 1e-15 ? 1.0 : (ax * bx + ay * by) / prod;
    cosv = std::clamp(cosv, -1.0, 1.0);
    return cosv >= 0.866025403;
}

struct TMitre {
    double out;  // outgoing direction
    double half; // half length of the mitre
    double dir;  // device direction of the mitre
    bool reversed;
};

TMitre Mitre(const TMgrCtrl* c, const TMgrPointX& v, double in, const TMgrPointX& w,
             double halfWidth) noexcept {
    TMitre m{Dir(v, w), 0, 0, false};
    if (std::fabs(NormalizeRad(m.out - in) - kPi) < 1e-8) {
        m.out = in;
        m.reversed = true;
    }
    const double h = (m.out - in - kPi) / 2;
    double mu = NormalizeRad(in + h);
    const double rel = NormalizeRad(mu - in);
    if (rel > 0 && rel < kPi)
        mu += kPi;
    const double sh = std::sin(h);
    m.half = std::fabs(sh) <= 2.220446049250313e-16 ? 0.0 : std::fabs(halfWidth / sh);
    const double nu = c->nAxisType == 1 ? mu + kPi : mu;
    m.dir = MitreDir(c, nu - kPi / 2);
    return m;
}

void MitredPolyline(TMgrCtrl* c, TLINEPTN& p, const std::vector<TMgrPointX>& P, bool closed) {
    const std::size_t m = P.size();
    const double w = HalfPenWidthPx(c);
    const bool open = (c->nLineType & 0x200) && p.nCnt < 2;
    TStrokeRec R;
    R.kind = 2;
    if (closed) {
        R.startCap = open ? 0 : -1;
        R.endCap = open ? 0 : -1;
    } else {
        R.startCap = -1;
        R.endCap = open ? 0 : -1;
    }
    double phi;
    bool haveStartMitre = false;
    TMitre startMitre{};
    if (!closed || Spike(P[0], P[m - 2], P[1])) {
        phi = Dir(P[0], P[1]);
        R.startDir = DeviceDir(c, phi);
        R.startHalf = w;
    } else {
        startMitre = Mitre(c, P[0], Dir(P[m - 2], P[m - 1]), P[1], w);
        haveStartMitre = true;
        phi = startMitre.out;
        R.startDir = startMitre.dir;
        R.startHalf = startMitre.half;
    }
    for (std::size_t i = 1; i + 1 < m; ++i) {
        double psi;
        bool reversed;
        if (Spike(P[i], P[i - 1], P[i + 1])) {
            psi = Dir(P[i - 1], P[i]);
            R.endDir = DeviceDir(c, psi);
            R.endHalf = w;
            reversed = true;
        } else {
            const TMitre mt = Mitre(c, P[i], phi, P[i + 1], w);
            psi = mt.out;
            R.endDir = mt.dir;
            R.endHalf = mt.half;
            reversed = mt.reversed;
        }
        WalkDashes(c, p, P[i - 1].X, P[i - 1].Y, P[i].X, P[i].Y, &R);
        phi = psi;
        if (reversed) {
            phi = NormalizeRad(psi + kPi);
            R.endDir = NormalizeRad(R.endDir + kPi);
        }
        R.startDir = R.endDir;
        R.startHalf = R.endHalf;
        if (open)
            R.startCap = R.endCap = 0;
    }
    if (closed) {
        R.startCap = open ? 0 : -1;
        R.endCap = open ? 0 : -1;
    } else if (open) {
        R.startCap = 0;
        R.endCap = -1;
    } else {
        R.startCap = R.endCap = -1;
    }
    if (haveStartMitre) {
        R.endDir = startMitre.dir;
        R.endHalf = startMitre.half;
    } else {
        R.endDir = DeviceDir(c, Dir(P[m - 2], P[m - 1]));
        R.endHalf = w;
    }
    WalkDashes(c, p, P[m - 2].X, P[m - 2].Y, P[m - 1].X, P[m - 1].Y, &R);
}

// Walks the points kept by the half-pixel tolerance: keep(point) for each
// after the first, and measured(k, d) with the length d of each segment
// (pts[k - 1], pts[k]) measured on the way (those from a kept point);
// gives their length.
template <class Keep, class Measured>
double WalkReduced(const TMgrCtrl* c, const TMgrPointX* pts, int n, Keep&& keep, Measured&& measured) {
    TMgrPointX last = pts[0];
    int lastAt = 0;
    double length = 0;
    const double tol = c->Margin[6];
    for (int k = 1; k < n; ++k) {
        const double d = std::hypot(pts[k].X - last.X, pts[k].Y - last.Y);
        if (lastAt == k - 1)
            measured(k, d);
        if (d >= tol) {
            keep(pts[k]);
            last = pts[k];
            lastAt = k;
            length += d;
        }
    }
    return length;
}

// Points kept by the half-pixel tolerance, and their length.
std::vector<TMgrPointX> Reduced(const TMgrCtrl* c, const TMgrPointX* pts, int n, double& length) {
    std::vector<TMgrPointX> r;
    r.reserve(static_cast<std::size_t>(n));
    r.push_back(pts[0]);
    length = WalkReduced(
        c, pts, n, [&](const TMgrPointX& p) { r.push_back(p); }, [](int, double) {});
    return r;
}

// Their length alone.
double ReducedLength(const TMgrCtrl* c, const TMgrPointX* pts, int n) {
    return WalkReduced(
        c, pts, n, [](const TMgrPointX&) {}, [](int, double) {});
}

// The length of each segment (pts[k - 1], pts[k]) in segments[k - 1], as
// std::hypot gives it, for the dash walk; gives their sum.
double SegmentLengths(const TMgrPointX* pts, int n, std::vector<double>& segments) {
    segments.resize(static_cast<std::size_t>(n - 1));
    double sum = 0;
    for (int k = 1; k < n; ++k) {
        const double d = std::hypot(pts[k].X - pts[k - 1].X, pts[k].Y - pts[k - 1].Y);
        segments[static_cast<std::size_t>(k - 1)] = d;
        sum += d;
    }
    return sum;
}

// The segments of a thin solid line through the device points of a list.
void ThinSolidSegments(TMgrCtrl* c, const std::vector<TGdiPoint>& d) {
    if (d.size() == 1) {
        std::int32_t x1 = d[0].x, y1 = d[0].y, x2 = d[0].x + 1, y2 = d[0].y;
        if (ClipSegment(x1, y1, x2, y2) != 0)
            GdiSegment(c->vphDC, x1, y1, x2, y2);
        return;
    }
    for (std::size_t k = 1; k < d.size(); ++k) {
        std::int32_t x1 = d[k - 1].x, y1 = d[k - 1].y, x2 = d[k].x, y2 = d[k].y;
        if (ClipSegment(x1, y1, x2, y2) != 0)
            GdiSegment(c->vphDC, x1, y1, x2, y2);
    }
}

// One buffer per thread: a drawing has many short polylines.
thread_local std::vector<TGdiPoint> tDevicePoints;

void ThinSolidPolyline(TMgrCtrl* c, const TMgrPointX* pts, int n) {
    DevicePointList(c, pts, n, tDevicePoints);
    ThinSolidSegments(c, tDevicePoints);
}

} // namespace

} // namespace kel::mgr

using namespace kel;
using namespace kel::mgr;

extern "C" {

std::int32_t mgrLine(TMgrCtrl* ctl, double x1, double y1, double x2, double y2) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        if (ExtentMode(ctl))
            return mgrLimLine(ctl, x1, y1, x2, y2);
        TSelectGuard sel(ctl, true);
        TSegmentBatch batch(ctl->vphDC);
        if (ctl->nLinePtnCnt <= 1) {
            DrawWorldSegment(ctl, x1, y1, x2, y2);
            return -1;
        }
        TLINEPTN p{};
        double total = 0;
        const bool visible = FillLinePattern(ctl, p, total);
        const double len = std::hypot(x2 - x1, y2 - y1);
        if (!visible || !(len / total < 10000)) {
            const std::int32_t saved = ctl->nLinePtnCnt;
            ctl->nLinePtnCnt = 1;
            DrawWorldSegment(ctl, x1, y1, x2, y2);
            ctl->nLinePtnCnt = saved;
            return -1;
        }
        WalkDashesOfLength(ctl, p, x1, y1, x2, y2, len, nullptr);
        return -1;
    });
}

std::int32_t mgrLine_pix(TMgrCtrl* ctl, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        TSelectGuard sel(ctl, true);
        DrawDeviceSegment(ctl, x1, y1, x2, y2);
        return -1;
    });
}

std::int32_t mgrLine2(TMgrCtrl* ctl, double x, double y, double angle) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        if (ExtentMode(ctl))
            return mgrLimPoint(ctl, x, y);
        TSelectGuard sel(ctl, true);
        DrawLineAcrossView(ctl, x, y, angle, true);
        return -1;
    });
}

std::int32_t mgrLine2h(TMgrCtrl* ctl, double x, double y, double angle) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        if (ExtentMode(ctl))
            return mgrLimPoint(ctl, x, y);
        TSelectGuard sel(ctl, true);
        DrawLineAcrossView(ctl, x, y, angle, false);
        return -1;
    });
}

std::int32_t mgrPolyline_Ptn(TMgrCtrl* ctl, std::int32_t count, const TMgrPointX* pts, TLINEPTN* pattern,
                             std::int32_t closed) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl || !pts)
            return 0;
        if (ExtentMode(ctl)) {
            for (std::int32_t k = 0; k < count; ++k)
                LimAdd(ctl, pts[k].X, pts[k].Y);
            return -1;
        }
        if (count < 2 || !pattern)
            return 0;
        TSelectGuard sel(ctl, false);
        TSegmentBatch batch(ctl->vphDC);
        TLINEPTN& p = *pattern;
        double total = 0;
        if (ctl->nLinePtnCnt > 1) {
            // A record that already holds a pattern (count above 1, left by a
            // previous call) carries its walking state on, so that a line
            // drawn piece by piece keeps its dash phase across the pieces; a
            // count of -1 (or 0, 1) starts the pattern afresh.
            const bool resume = p.nCnt > 1;
            const std::int32_t idx = p.nIdx;
            const double blank = p.dBlank;
            FillLinePattern(ctl, p, total);
            if (resume && p.nCnt > 1 && idx >= 0 && idx < p.nCnt && std::isfinite(blank) && blank >= 0) {
                p.nIdx = idx;
                p.dBlank = std::min(blank, p.dLen[idx]);
            }
        } else {
            p.nCnt = 1;
            p.nIdx = -1;
            p.dBlank = 0;
        }
        // The reduced points (and their length) matter only to patterns
        // and wide lines: a thin solid line goes without them.
        if (!Wide(ctl) && p.nCnt <= 1) {
            ThinSolidPolyline(ctl, pts, count);
            return -1;
        }
        if (!Wide(ctl)) {
            // One buffer per thread, as for the device points.
            thread_local std::vector<double> segments;
            // The points kept by the half-pixel tolerance make a path no
            // longer than all of them (a chord is no longer than the points
            // between its ends; the sums' rounding lies far below the
            // margin): a length of all well below the bound decides alone.
            const double all = SegmentLengths(pts, count, segments);
            const bool within =
                all / total < 10000 * (1 - 1e-6) || ReducedLength(ctl, pts, count) / total < 10000;
            if (!within)
                ThinSolidPolyline(ctl, pts, count);
            else
                for (std::int32_t k = 1; k < count; ++k)
                    WalkDashesOfLength(ctl, p, pts[k - 1].X, pts[k - 1].Y, pts[k].X, pts[k].Y,
                                       segments[static_cast<std::size_t>(k - 1)], nullptr);
            return -1;
        }
        double length = 0;
        std::vector<TMgrPointX> reduced = Reduced(ctl, pts, count, length);
        const std::int32_t saved = ctl->nLinePtnCnt;
        if (p.nCnt > 1 && !(length / total < 10000)) {
            p.nCnt = 0;
            ctl->nLinePtnCnt = 0;
        }
        sel.SelectBrush(ContextBrush(ctl));
        if (reduced.size() == 2 && p.nCnt > 1)
            WalkDashes(ctl, p, reduced[0].X, reduced[0].Y, reduced[1].X, reduced[1].Y, nullptr);
        else if (reduced.size() == 2)
            mgrLine(ctl, reduced[0].X, reduced[0].Y, reduced[1].X, reduced[1].Y);
        else if (reduced.size() >= 3)
            MitredPolyline(ctl, p, reduced, closed != 0);
        ctl->nLinePtnCnt = saved;
        return -1;
    });
}

std::int32_t mgrPolyline_pix(TMgrCtrl* ctl, std::int32_t count, const TGdiPoint* pts, TLINEPTN* pattern) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl || !pts || count < 2 || !pattern || ExtentMode(ctl) || Wide(ctl) || ctl->nLinePtnCnt > 1)
            return 0;
        // As mgrPolyline_Ptn draws a thin solid line.
        TSelectGuard sel(ctl, false);
        TSegmentBatch batch(ctl->vphDC);
        pattern->nCnt = 1;
        pattern->nIdx = -1;
        pattern->dBlank = 0;
        tDevicePoints.clear();
        tDevicePoints.reserve(static_cast<std::size_t>(count));
        for (std::int32_t k = 0; k < count; ++k)
            AddDevicePoint(tDevicePoints, pts[k]);
        ThinSolidSegments(ctl, tDevicePoints);
        return -1;
    });
}

std::int32_t mgrPolyline(TMgrCtrl* ctl, std::int32_t count, const TMgrPointX* pts) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        TLINEPTN p{};
        p.nCnt = -1;
        return mgrPolyline_Ptn(ctl, count, pts, &p, 0);
    });
}

std::int32_t mgrPolygon_Ptn(TMgrCtrl* ctl, std::int32_t count, const TMgrPointX* pts, TLINEPTN* pattern) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl || !pts)
            return 0;
        if (count <= 0)
            return ExtentMode(ctl) ? -1 : 0;
        std::vector<TMgrPointX> copy(pts, pts + count);
        copy.push_back(pts[0]);
        return mgrPolyline_Ptn(ctl, count + 1, copy.data(), pattern, 1);
    });
}

std::int32_t mgrPolygon(TMgrCtrl* ctl, std::int32_t count, const TMgrPointX* pts) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        TLINEPTN p{};
        p.nCnt = -1;
        return mgrPolygon_Ptn(ctl, count, pts, &p);
    });
}

} // extern "C"
