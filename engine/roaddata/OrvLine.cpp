/*
 * Cuts an alignment into pieces for drawing and turns such pieces, and ellipses, into polylines.
 * EnumOrvline2rEx2 walks the element rows, alone or against a block of offset items, while
 * TEmitter grows two parallel arrays, one of pieces and one of references back to the elements.
 * OrvLineToPolyLine then samples one piece at a pitch and applies its offset. Results are handed
 * over in blocks from the allocation helpers here, which throw std::bad_alloc on failure, and the
 * caller releases them with FreeOrvMem.
 */
#include "engine/roaddata/OrvLine.h"

#include "engine/drawing/CurveKinds.h"

#include "platform/mathul/Mathul.h"
#include "platform/mathul/TransitionPoints.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

namespace kel {

// A size below 1 is raised to 1, so a null result can only mean failure. The block is not
// initialised.
void* GetOrvMem(int32_t Size) {
    void* p = std::malloc(size_t(std::max(Size, 1)));
    if (!p)
        throw std::bad_alloc();
    return p;
}

// As GetOrvMem, but the block is zeroed.
void* AllocOrvMem(int32_t Size) {
    void* p = std::calloc(1, size_t(std::max(Size, 1)));
    if (!p)
        throw std::bad_alloc();
    return p;
}

// A null P acts as a fresh allocation. Raising the size to 1 keeps realloc from being asked for 0
// bytes. If it throws, the old block is still valid and still belongs to the caller.
void* ReallocOrvMem(void* P, int32_t NewSize) {
    void* q = std::realloc(P, size_t(std::max(NewSize, 1)));
    if (!q)
        throw std::bad_alloc();
    return q;
}

// Null is accepted, as with free.
int32_t FreeOrvMem(void* P) noexcept {
    std::free(P);
    return 0;
}

// ---------------------------------------------------------------------------
// Enumeration

namespace {

// Refers to the caller's own count and pointers, so each growth is visible there at once and no
// stale pointer is left behind.
struct TEmitter {
    const TTeskSYU_DATA* rows;
    double add;
    int32_t& count;
    TOrvLine2R*& lines;
    TOrvLineElemRef*& refs;

    // Adds the part of element i from a to b, both measured from the element's start.
    void Emit(int i, double a, double b, const TTeskHEI_DATA* item) {
        const int32_t n = count + 1;
        // Each new pointer is stored before the next allocation, and the count rises only after
        // both succeed. If the second one throws, the caller still holds two valid blocks and the
        // old count.
        lines = static_cast<TOrvLine2R*>(ReallocOrvMem(lines, n * int32_t(sizeof(TOrvLine2R))));
        refs = static_cast<TOrvLineElemRef*>(ReallocOrvMem(refs, n * int32_t(sizeof(TOrvLineElemRef))));
        count = n;
        const TTeskSYU_DATA& r = rows[i];
        TOrvLine2R l{};
        l.nCurve = r.curve;
        l.dX = r.x1;
        l.dY = r.y1;
        l.dS = r.s1;
        l.dR1 = r.sr;
        // Curve 3 is described by its parameter, the others by their signed length;
        // OrvLineToPolyLine reads the field by the same rule.
        l.dPara = r.curve == 3 ? double(r.para) : double(r.len);
        l.dR2 = r.er;
        if (item) {
            // The item's stations are made relative to the element and may fall outside it, so the
            // offset runs on evenly from piece to piece. An item from 100 to 200 on an element
            // starting at 150 gives dL1 -50 and dL2 50.
            l.dL1 = item->lsta1 - r.sta;
            l.dD1 = item->d1 + add;
            l.dL2 = item->lsta2 - r.sta;
            l.dD2 = item->d2 + add;
        } else {
            l.dL1 = 0;
            l.dD1 = add;
            l.dL2 = std::fabs(double(r.len));
            l.dD2 = add;
        }
        l.dSta1 = a;
        l.dSta2 = b;
        lines[n - 1] = l;
        refs[n - 1] = TOrvLineElemRef{int32_t(i), double(r.sta)};
    }
};

} // namespace

// Lists the pieces between two stations, where equal stations ask for the whole alignment. If Sta1
// is greater than Sta2, or there are no rows, Count is 0. Whatever Lines and Refs then hold can be
// passed to FreeOrvMem.
void EnumOrvline2rEx2(bool Flag, const TTeskSYU* Syu, const TTeskHEI_BLOCK* Hei, double Sta1, double Sta2,
                      double AddOffset, int32_t& Count, TOrvLine2R*& Lines, TOrvLineElemRef*& Refs) {
    Count = 0;
    // Tiny blocks to start with, which the emitter later resizes.
    Lines = static_cast<TOrvLine2R*>(GetOrvMem(1));
    Refs = static_cast<TOrvLineElemRef*>(GetOrvMem(1));
    if (!Syu || Syu->nn == 0 || !Syu->data)
        return;
    const TTeskSYU_DATA* rows = Syu->data;
    const int nn = Syu->nn;
    auto sta = [&](int i) { return double(rows[i].sta); };
    auto len = [&](int i) { return std::fabs(double(rows[i].len)); };
    if (Sta1 == Sta2) {
        Sta1 = sta(0);
        Sta2 = sta(nn - 1);
    }
    if (Sta1 > Sta2)
        return;
    if (sta(0) > Sta1)
        Sta1 = sta(0);
    if (Sta2 > sta(nn - 1))
        Sta2 = sta(nn - 1);
    TEmitter out{rows, AddOffset, Count, Lines, Refs};
    if (!Hei || Hei->NN <= 0 || !Hei->DATA) {
        // The last row only closes the alignment, so nn rows make nn - 1 elements.
        for (int i = 0; i + 1 < nn; ++i) {
            if (Sta1 > sta(i + 1))
                continue;
            if (sta(i) > Sta2)
                break;
            const double s1 = std::max(sta(i), Sta1), s2 = std::min(sta(i + 1), Sta2);
            // Flag drops elements of practically no length; without it they are listed too.
            if (Flag && len(i) < 1e-8)
                continue;
            out.Emit(i, s1 - sta(i), s2 - sta(i), nullptr);
        }
    } else {
        // With offset items, very short pieces and elements are dropped whatever Flag says.
        auto emit = [&](int i, double a, double b, const TTeskHEI_DATA* item) {
            if (b - a >= 1e-8 && !(b < a) && len(i) >= 1e-8)
                out.Emit(i, a, b, item);
        };
        for (int k = 0; k < Hei->NN; ++k) {
            const TTeskHEI_DATA* item = &Hei->DATA[k];
            const double l1 = item->lsta1, l2 = item->lsta2;
            if (Sta1 > l2)
                continue;
            // Stops at the first item that starts past the range, which relies on the items being
            // in ascending order of station.
            if (l1 > Sta2)
                break;
            const double rs = std::clamp(l1, Sta1, Sta2), re = std::clamp(l2, Sta1, Sta2);
            // f is the first element that ends beyond the item's start, and inside counts the
            // element starts strictly within the item. With nodes at 0, 100, 200 and 300 and an
            // item from 50 to 250, f is 0 and inside is 2. That gives 50 to 100 on element 0, all
            // of element 1, and 0 to 50 on element 2.
            int f = -1, inside = 0;
            for (int i = 0; i + 1 < nn; ++i) {
                if (!(rs < sta(i + 1)))
                    continue;
                if (sta(i) > re)
                    break;
                if (f < 0)
                    f = i;
                if (rs < sta(i) && sta(i) < re)
                    ++inside;
            }
            if (f < 0)
                continue;
            if (inside == 0) {
                emit(f, rs - sta(f), re - sta(f), item);
                continue;
            }
            emit(f, rs - sta(f), len(f), item);
            int j = f + 1;
            for (int m = 1; m < inside; ++m, ++j)
                emit(j, 0, len(j), item);
            emit(j, 0, re - sta(j), item);
        }
    }
    // When nothing was listed the starting blocks are released and the caller gets null pointers.
    if (Count == 0) {
        FreeOrvMem(Lines);
        FreeOrvMem(Refs);
        Lines = nullptr;
        Refs = nullptr;
    }
}

void EnumOrvline2rEx(bool Flag, const TTeskSYU* Syu, const TTeskHEI_BLOCK* Hei, double Sta1, double Sta2,
                     double AddOffset, int32_t& Count, TOrvLine2R*& Lines) {
    // The element references are not wanted here, so they are released straight away; the pointer
    // may be null by then.
    TOrvLineElemRef* refs = nullptr;
    EnumOrvline2rEx2(Flag, Syu, Hei, Sta1, Sta2, AddOffset, Count, Lines, refs);
    FreeOrvMem(refs);
}

void EnumOrvline2r(const TTeskSYU* Syu, const TTeskHEI_BLOCK* Hei, double Sta1, double Sta2, double AddOffset,
                   int32_t& Count, TOrvLine2R*& Lines) {
    EnumOrvline2rEx(true, Syu, Hei, Sta1, Sta2, AddOffset, Count, Lines);
}

// ---------------------------------------------------------------------------
// Division of a piece

namespace {

// The most points one division gives; a finer pitch is raised to fit.
constexpr double kMaxDivisionPoints = 10'000'000;

// Room for the samples of span at the pitch, the two ramp breaks and the
// end point. A pitch that is not positive (or not a number), or a span that
// is not finite, divides nothing: the end point alone. Raises the pitch
// when the span would take more than the most points.
int64_t DivisionCapacity(double& pitch, double span) {
    if (!(pitch > 0) || !std::isfinite(pitch) || !std::isfinite(span)) {
        pitch = 0;
        return 3;
    }
    // A span of 100 at a pitch of 0.000001 would need 100 million points, so the pitch is raised
    // to 0.00001.
    if (span / pitch > kMaxDivisionPoints)
        pitch = span / kMaxDivisionPoints;
    // A span of 95 at a pitch of 10 gives 10 + 3 = 13. The sampling loop takes the 3 off again to
    // limit its regular samples.
    return int64_t(std::ceil(span / pitch)) + 3;
}

} // namespace

// Samples one piece into a new polyline. The caller owns two blocks, the TPolyLine and its point
// array.
void OrvLineToPolyLine(int32_t AxisMode, const TOrvLine2R& Line, double Pitch, TPolyLine*& Poly) {
    Poly = static_cast<TPolyLine*>(AllocOrvMem(int32_t(sizeof(TPolyLine))));
    const int32_t kind0 = Line.nCurve;
    const double dSta1 = Line.dSta1, dSta2 = Line.dSta2, dL1 = Line.dL1, dL2 = Line.dL2;
    double L = kind0 == 3 ? nubCloAtoLd(Line.dPara, Line.dR1, Line.dR2) : double(Line.dPara);
    // Curve 1 takes its full length as the pitch, as it needs no points between its ends.
    double pitch = kind0 == 1 ? std::fabs(L) : Pitch;
    // Samples are counted as positive distances; the sign turns them into positions on an element
    // of negative length.
    const double sign = L >= 0 ? 1 : -1;
    int64_t cap = DivisionCapacity(pitch, std::fabs(dSta2 - dSta1));

    TSENKEId E{};
    E.mode = kind0;
    E.x1 = Line.dX;
    E.y1 = Line.dY;
    E.s1 = Line.dS;
    E.rs = Line.dR1;
    E.para = Line.dPara;
    E.re = Line.dR2;
    E.len = L;
    THEIKOUd P{sign * std::min(dL1, dL2), Line.dD1, sign * std::max(dL1, dL2), Line.dD2, 0};
    // The places where the offset ramp starts and ends. Each becomes an extra point if it lies
    // within the piece, and neither is needed when the offset is constant.
    double b[2] = {std::min(dL1, dL2), std::max(dL1, dL2)};
    bool flag[2] = {false, false};
    if (Line.dD1 != Line.dD2)
        for (int k = 0; k < 2; ++k)
            flag[k] = dSta1 <= b[k] && b[k] <= dSta2;
    if (kind0 == 2)
        E.re = E.rs;

    double X1 = dSta1, X2 = dSta2;
    bool reversed = false;
    const bool abscissa = IsTclCurveType(kind0);
    const double lengthValue = E.para; // unmapped length (or parameter)
    if (abscissa) {
        // The start is more sharply curved than the end, so the element is run backwards: it
        // begins at its old end, faces the other way, and its radii and offsets swap ends and
        // change sign. With L 100 the range 20 to 50 becomes 50 to 80.
        if (nubRecipd(E.rs * E.rs) > nubRecipd(E.re * E.re)) {
            reversed = true;
            double ex = 0, ey = 0, es = 0;
            nubSenkeiXYD1d(AxisMode, &E, nullptr, lengthValue, &ex, &ey, &es);
            E.x1 = ex;
            E.y1 = ey;
            E.s1 = es + std::numbers::pi;
            const double r1 = E.rs, r2 = E.re;
            E.rs = -r2;
            E.re = -r1;
            // A copy is needed because each new end is made from the opposite old one.
            const THEIKOUd old = P;
            P.l1 = lengthValue - old.l2;
            P.d1 = -old.d2;
            P.l2 = lengthValue - old.l1;
            P.d2 = -old.d1;
            X1 = L - dSta2;
            X2 = L - dSta1;
            // Mirroring also changes the order: breaks at 10 and 40 with L 100 become 60 and 90,
            // and their flags change places.
            const double b0 = b[0], b1 = b[1];
            b[0] = L - b1;
            b[1] = L - b0;
            std::swap(flag[0], flag[1]);
        }
        double x0 = 0, xa = 0, xb = 0;
        // From here the piece is measured by abscissa instead of length. lengthValue keeps the
        // unmapped value, which the conversions still need after E.para is replaced.
        nubTcltoXd(kind0, E.rs, lengthValue, E.re, &x0);
        nubTcltoX2d(kind0, E.rs, lengthValue, E.re, X1, &xa);
        nubTcltoX2d(kind0, E.rs, lengthValue, E.re, X2, &xb);
        E.para = x0;
        E.mode = TclToXdCurveType(kind0);
        X1 = xa;
        X2 = xb;
        // The pitch now steps along the abscissa, so the room is worked out again for the new
        // span.
        cap = DivisionCapacity(pitch, std::fabs(X2 - X1));
    } else {
        X1 = dSta1;
        X2 = dSta2;
    }
    const int kind = E.mode;
    const bool ownFrame = kind >= 3 && kind <= 14;
    double ox = 0, oy = 0, os = 0;
    if (ownFrame) {
        double sx = E.x1, sy = E.y1, sd = E.s1;
        // The work below is done in axis mode 1, so the start is converted here and pointAt swaps
        // the result back for mode 2.
        if (AxisMode == 2)
            std::swap(sx, sy);
        if (AxisMode == 0)
            sd = nubChangeRadd(sd);
        nubCurveOrigind(1, kind, 1e-8, sx, sy, sd, E.rs, E.para, E.re, &ox, &oy, &os);
    }
    const bool mappedAbscissa = kind == 9 || kind == 10 || kind == 13 || kind == 14;
    // Offsets and breaks are given by length, but the loop steps by abscissa on the mapped kinds;
    // the other kinds pass through unchanged.
    auto toLength = [&](double x) {
        if (!mappedAbscissa)
            return x;
        double s = 0;
        nubXtoTcl2d(kind, E.rs, E.re, E.para, x, &s);
        return s;
    };
    // The transition's set-up once for the piece (nubKanwad makes it anew for
    // every position).
    mathul::TransitionPoints transition;
    const int32_t transitionRc = ownFrame ? transition.Init(kind, E.rs, E.para, E.re) : 0;
    const mathul::LocalFrame origin(1, ox, oy, os);
    auto pointAt = [&](double x) -> TPointX {
        const double t = sign * x;
        if (!ownFrame) {
            double px = 0, py = 0, pd = 0;
            nubSenkeiXYD1d(AxisMode, &E, &P, t, &px, &py, &pd);
            return TPointX(px, py, 0);
        }
        const double d = nubHDaiked(P.l1, P.d1, P.l2, P.d2, mappedAbscissa ? sign * toLength(x) : t);
        double u = 0, v = 0, a = 0;
        // If the transition could not be set up, the piece's origin stands in for the sample.
        if (transitionRc != 0) {
            double px = ox, py = oy;
            if (AxisMode == 2)
                std::swap(px, py);
            return TPointX(px, py, 0);
        }
        transition.At(t, &u, &v, &a, nullptr, nullptr, nullptr);
        double cx = 0, cy = 0, px = 0, py = 0;
        origin.ToGlobal(u, v, &cx, &cy);
        // The offset is measured from the direction of the curve at this sample, os + a.
        nubXY2Gbld(1, cx, cy, os + a, 0, d, &px, &py);
        if (AxisMode == 2)
            std::swap(px, py);
        return TPointX(px, py, 0);
    };

    std::vector<TPointX> pts;
    pts.reserve(size_t(std::max<int64_t>(cap, 1)));
    // Index of the next break to insert, or -1 when none is left.
    int pending = flag[0] ? 0 : (flag[1] ? 1 : -1);
    auto advance = [&] { pending = (pending == 0 && flag[1]) ? 1 : -1; };
    double o = X1, t = 0;
    int64_t i = 0;
    while (i < cap - 3 && o < X2) {
        const double xx = toLength(o);
        // A break that lies between the last sample and this one goes in first. It changes neither
        // i nor o, so the regular sample at o follows on a later pass, and the room reserved for
        // breaks is not taken from the samples.
        if (i > 0 && pending >= 0 && t <= b[pending] && b[pending] <= xx) {
            double at = b[pending];
            if (abscissa) {
                double xb = 0;
                nubTcltoX2d(kind0, E.rs, lengthValue, E.re, at, &xb);
                at = xb;
            }
            pts.push_back(pointAt(at));
            advance();
        } else {
            pts.push_back(pointAt(i == 0 ? o + 1e-9 : o));
            ++i;
            o += pitch;
        }
        t = xx;
    }
    // The end is added exactly, and the loop stops short of it so it is not doubled. A range of 0
    // to 25 at pitch 10 gives 0, 10, 20 and 25. With a pitch of 0 the loop does not run and this
    // is the only point.
    pts.push_back(pointAt(X2));
    // Puts the points back in the element's own direction.
    if (reversed)
        std::reverse(pts.begin(), pts.end());
    auto* arr = static_cast<TPointX*>(AllocOrvMem(int32_t(pts.size() * sizeof(TPointX))));
    std::memcpy(static_cast<void*>(arr), pts.data(), pts.size() * sizeof(TPointX));
    Poly->nN = int32_t(pts.size());
    Poly->lpPoint = arr;
}

// ---------------------------------------------------------------------------
// Division of an ellipse

bool EllipseToPolyLine(TEllipse& Ellipse) {
    // The old pointer is overwritten, not freed; the new point array set at the end belongs to the
    // caller.
    Ellipse.PlotPoly.nN = 0;
    Ellipse.PlotPoly.lpPoint = nullptr;
    const double r1 = Ellipse.dR1, r2 = Ellipse.dR2;
    // The larger radius decides how many points an eighth of a turn gets: 4 up to 0.5, 12 at 10,
    // 16 at 100.
    const double r = std::fabs(std::max(r1, r2));
    int k;
    if (r <= 0.5)
        k = 4;
    else if (r < 1)
        k = 8;
    else
        k = int(std::nearbyint(std::log10(r) * 4 + 8)); // halves to even
    const double pi = std::numbers::pi;
    double c = TEllipse::EllipseToCircleAngle(r1, r2, Ellipse.dS1);
    double e = TEllipse::EllipseToCircleAngle(r1, r2, Ellipse.dS2);
    if (e < c)
        e += 2 * pi;
    // Counts the eighths of a turn that the arc touches. A quarter arc with radius 10 takes 2
    // eighths of 12 points, 24 in all, and a short arc still gets one full share.
    int n = k * int(std::ceil((e - c) / (pi / 4)));
    if (n < k)
        n = k;
    const double a1 = std::fabs(r1), a2 = std::fabs(r2);
    double g = TEllipse::EllipseToCircleAngle(a1, a2, Ellipse.dS1);
    double h = TEllipse::EllipseToCircleAngle(a1, a2, Ellipse.dS2);
    // Equal start and end angles are taken as a full turn.
    if (!(g < h))
        h += 2 * pi;
    std::vector<TPointX> unit(static_cast<size_t>(n));
    unit[0] = TPointX(std::cos(g), std::sin(g), 0);
    // k is at least 4 and n is not below k, so the divisor cannot be 0.
    const double step = (h - g) / (n - 1);
    const double cs = std::cos(step), sn = std::sin(step);
    for (int i = 1; i + 1 < n; ++i) {
        // Turns the previous point by one step, which needs a single sine and cosine for the whole
        // arc. Rounding builds up on the way, so the last point is set directly from its angle.
        const TPointX q = unit[size_t(i) - 1];
        unit[size_t(i)] = TPointX(q.dX * cs - q.dY * sn, q.dX * sn + q.dY * cs, 0);
    }
    if (n > 1)
        unit[size_t(n) - 1] = TPointX(std::cos(h), std::sin(h), 0);
    auto* arr = static_cast<TPointX*>(AllocOrvMem(int32_t(size_t(n) * sizeof(TPointX))));
    const double cr = std::cos(Ellipse.dRad), sr = std::sin(Ellipse.dRad);
    for (int i = 0; i < n; ++i) {
        // The unit circle is stretched by the radii first, then turned by dRad and moved to the
        // centre; another order would skew the ellipse.
        const double x = unit[size_t(i)].dX * a1, y = unit[size_t(i)].dY * a2;
        arr[i] = TPointX(Ellipse.dX + x * cr - y * sr, Ellipse.dY + x * sr + y * cr, 0);
    }
    Ellipse.PlotPoly.nN = n;
    Ellipse.PlotPoly.lpPoint = arr;
    return true;
}

} // namespace kel
