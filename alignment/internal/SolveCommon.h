#pragma once
// Helpers shared by the main-point solvers, reversals, conversions and the
// ramp construction. The records are packed with alignment 1, so their
// members are read and written by value only; no pointer or reference is
// ever bound to a member.
#include <cmath>
#include <cstdint>
#include <vector>

#include "alignment/internal/RowsWritten.h"
#include "core/records/TeskSyu.h"
#include "platform/mathul/Mathul.h"

namespace kel::solve {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2;
constexpr double kTwoPi = 2 * kPi;
constexpr std::int32_t kOk = 0;
constexpr std::int32_t kNoData = 3009;
constexpr int kInt = 1;  // the math library's frame (Sorvan's exchanged axes)
constexpr int kSurv = 2; // surveying order

inline double Sgn(double v) {
    return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}
inline double NormRad(double a) {
    return nubNormRadd(a);
}

inline void SetErr(std::int32_t* err, std::int32_t v) {
    if (err)
        *err = v;
}

// Direction and distance from (x1, y1) to (x2, y2) in the given axis mode.
inline double Dir(int mode, double x1, double y1, double x2, double y2) {
    double d = 0, l = 0;
    nubDirectiond(mode, x1, y1, x2, y2, &d, &l);
    return d;
}
inline double Dist(double x1, double y1, double x2, double y2) {
    return std::hypot(x2 - x1, y2 - y1);
}
struct Pt {
    double x = 0, y = 0;
};
inline Pt Gbl(int mode, double x0, double y0, double dir, double u, double v) {
    Pt p;
    nubXY2Gbld(mode, x0, y0, dir, u, v, &p.x, &p.y);
    return p;
}
inline Pt Lcl(int mode, double x0, double y0, double dir, double x, double y) {
    Pt p;
    nubXY2Lcld(mode, x0, y0, dir, x, y, &p.x, &p.y);
    return p;
}

// Element shape: kind 2 for a parameterless curve with radius, 1 without.
inline void SetShape(TSENKEId& e, std::int32_t kind, double rs, double para, double re) {
    e.rs = rs;
    e.para = std::fabs(para);
    e.re = re;
    if (para == 0)
        e.mode = rs != 0 ? kNubKindArc : kNubKindStraight;
    else
        e.mode = kind;
}
inline double TransLen(std::int32_t kind, double rs, double para, double re) {
    if (para == 0)
        return 0;
    if (kind == kNubKindClothoid)
        return nubCloAtoLd(std::fabs(para), rs, re);
    return std::fabs(para);
}

// Point and direction of an element at a length (internal axes).
inline std::int32_t Evaluate(const TSENKEId& e, double len, double& x, double& y, double& s) {
    TSENKEId c = e;
    c.len = len;
    double ox = 0, oy = 0, os = 0;
    std::int32_t rc = nubSenkeiXYD2d(kInt, &c, nullptr, len, &ox, &oy, &os);
    if (rc == 0) {
        x = ox;
        y = oy;
        s = os;
    }
    return rc;
}
// As Evaluate, the element's start standing in when the evaluation fails.
inline void EvaluateAt(const TSENKEId& e, double len, double& x, double& y, double& s) {
    if (Evaluate(e, len, x, y, s) != 0) {
        x = e.x1;
        y = e.y1;
        s = e.s1;
    }
}

// Writes an element into a main-point row (station, name and carried
// fields are left as they are).
inline void ElementToRow(const TSENKEId& e, TTeskSYU_DATA& r) {
    r.len = e.len;
    r.curve = e.mode;
    r.sr = e.rs;
    r.para = e.para;
    r.er = e.re;
    r.x1 = e.x1;
    r.y1 = e.y1;
    r.s1 = NormRad(e.s1);
    r.x2 = e.x2;
    r.y2 = e.y2;
    r.s2 = NormRad(e.s2);
    r.xa = 0;
    r.xm1 = r.ym1 = r.xm2 = r.ym2 = 0;
    if (r.sr != 0) {
        Pt c = Gbl(kInt, r.x1, r.y1, r.s1, 0, r.sr);
        r.xm1 = c.x;
        r.ym1 = c.y;
    }
    if (r.er != 0) {
        Pt c = Gbl(kInt, r.x2, r.y2, r.s2, 0, r.er);
        r.xm2 = c.x;
        r.ym2 = c.y;
    }
}

template <class T> inline void Swap2(T& a, T& b) {
    T t = a;
    a = b;
    b = t;
}

// Alignment rows between internal axes and an axis mode (its own inverse
// in mode 2; mode 0 converts the directions).
inline void ConvertRow(TTeskSYU_DATA& r, int mode) {
    if (mode == 2) {
        double t;
        t = r.x1;
        r.x1 = r.y1;
        r.y1 = t;
        t = r.x2;
        r.x2 = r.y2;
        r.y2 = t;
        t = r.xm1;
        r.xm1 = r.ym1;
        r.ym1 = t;
        t = r.xm2;
        r.xm2 = r.ym2;
        r.ym2 = t;
    } else if (mode == 0) {
        r.s1 = nubChangeRadd(r.s1);
        r.s2 = nubChangeRadd(r.s2);
    }
}
inline void ConvertAlignment(TTeskSYU* syu, int mode) {
    if (!syu || !syu->data)
        return;
    sorvan::NoteRowsWritten();
    int n = syu->nn;
    for (int i = 0; i < n; ++i) {
        TTeskSYU_DATA r = syu->data[i];
        ConvertRow(r, mode);
        syu->data[i] = r;
    }
}

// Fixed-element input rows between an axis mode and internal axes.
inline void ConvertFixRow(TTeskFIX_DATA& r, int mode) {
    if (mode == 2) {
        double t;
        t = r.x1;
        r.x1 = r.y1;
        r.y1 = t;
        t = r.x2;
        r.x2 = r.y2;
        r.y2 = t;
        t = r.xm;
        r.xm = r.ym;
        r.ym = t;
    } else if (mode == 0 && r.mode1 == 3) {
        r.s1 = nubChangeRadd(r.s1);
    }
}

// Element kind of an element-list row.
inline std::int32_t RowElement(std::int32_t curve, const TTeskKAT_DATA& r) {
    if (r.para != 0)
        return curve;
    return r.sr != 0 ? kNubKindArc : kNubKindStraight;
}

// Trailing rows without condition are not part of a fixed-element input.
inline int TrimFixRows(const TTeskFIX& fix) {
    int n = fix.nn;
    if (n <= 0 || !fix.data)
        return 0;
    while (n > 1) {
        TTeskFIX_DATA r = fix.data[n - 1];
        if (r.mode1 != 0 || r.mode2 != 0)
            break;
        --n;
    }
    return n;
}

} // namespace kel::solve
