#pragma once
// Test alignments built independently of the library: element ends come
// from closed forms (straights, arcs) and from numerical integration of the
// direction (transitions), in surveying axes (X north, Y east, directions
// from +X towards +Y, positive radii turning right).
#include <cmath>
#include <cstring>
#include <vector>

#include "alignment/Sorvan.h"

namespace kel::testing {

inline const double kPi = std::acos(-1.0);

struct Elem {
    int kind; // 1 straight, 2 arc, 3 clothoid
    double len;
    double sr, er; // signed radii (0 straight)
    double para;   // clothoid A
};

inline Elem Straight(double len) {
    return {1, len, 0, 0, 0};
}
inline Elem Arc(double r, double len) {
    return {2, len, r, r, 0};
}
// Clothoid of parameter A from radius r1 to r2 (0 = straight).
inline Elem Clothoid(double a, double r1, double r2) {
    double k1 = r1 != 0 ? 1 / r1 : 0, k2 = r2 != 0 ? 1 / r2 : 0;
    return {3, a * a * std::fabs(k2 - k1), r1, r2, a};
}

struct Pose {
    double x, y, s;
};

inline double Curv(double r) {
    return r != 0 ? 1 / r : 0;
}

// Direction at distance t into the element.
inline double DirAt(const Pose& p, const Elem& e, double t) {
    double k1 = Curv(e.sr), k2 = Curv(e.er);
    return p.s + k1 * t + (e.len > 0 ? (k2 - k1) * t * t / (2 * e.len) : 0.0);
}

// Point at distance t: Simpson integration of the direction.
inline Pose PoseAt(const Pose& p, const Elem& e, double t) {
    if (e.kind == 1)
        return {p.x + t * std::cos(p.s), p.y + t * std::sin(p.s), p.s};
    if (e.kind == 2) {
        double s = p.s + t / e.sr;
        double cx = p.x - e.sr * std::sin(p.s), cy = p.y + e.sr * std::cos(p.s);
        return {cx + e.sr * std::sin(s), cy - e.sr * std::cos(s), s};
    }
    const int n = 4000;
    double h = t / n, sx = 0, sy = 0;
    for (int i = 0; i <= n; ++i) {
        double w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
        double s = DirAt(p, e, i * h);
        sx += w * std::cos(s);
        sy += w * std::sin(s);
    }
    return {p.x + sx * h / 3, p.y + sy * h / 3, DirAt(p, e, t)};
}

// Offset point: positive offsets to the right of the direction.
inline Pose Offset(const Pose& p, double d) {
    return {p.x - d * std::sin(p.s), p.y + d * std::cos(p.s), p.s};
}

struct TestAlignment {
    TTeskSYU syu;
    std::vector<TTeskSYU_DATA> rows;
    std::vector<Elem> elems;
    std::vector<Pose> starts;
    double sta0 = 0;

    TestAlignment() { std::memset(&syu, 0, sizeof syu); }
    TestAlignment(const TestAlignment&) = delete;
    TestAlignment& operator=(const TestAlignment&) = delete;

    void Build(Pose start, double sta, const std::vector<Elem>& es) {
        elems = es;
        sta0 = sta;
        rows.assign(es.size() + 1, TTeskSYU_DATA{});
        for (auto& r : rows)
            std::memset(&r, 0, sizeof r);
        starts.clear();
        Pose p = start;
        double st = sta;
        for (std::size_t i = 0; i < es.size(); ++i) {
            const Elem& e = es[i];
            TTeskSYU_DATA& r = rows[i];
            Pose q = PoseAt(p, e, e.len);
            starts.push_back(p);
            r.sta = st;
            r.len = e.len;
            r.curve = e.kind;
            r.sr = e.sr;
            r.er = e.er;
            r.para = e.para;
            r.x1 = p.x;
            r.y1 = p.y;
            r.s1 = p.s;
            r.x2 = q.x;
            r.y2 = q.y;
            r.s2 = q.s;
            if (e.sr != 0) {
                Pose c = Offset(p, e.sr);
                r.xm1 = c.x;
                r.ym1 = c.y;
            }
            if (e.er != 0) {
                Pose c = Offset(q, e.er);
                r.xm2 = c.x;
                r.ym2 = c.y;
            }
            p = q;
            st += e.len;
        }
        TTeskSYU_DATA& end = rows.back();
        end.sta = st;
        end.curve = kSyuEndKind;
        end.x1 = end.x2 = p.x;
        end.y1 = end.y2 = p.y;
        end.s1 = end.s2 = p.s;
        starts.push_back(p);
        std::memset(&syu, 0, sizeof syu);
        syu.curve = 3;
        syu.ssta = sta;
        syu.esta = st;
        syu.nn = static_cast<std::int32_t>(rows.size());
        syu.data = rows.data();
    }

    // Independent point at a station (offset d to the right).
    Pose At(double sta, double d = 0) const {
        std::size_t i = 0;
        while (i + 1 < elems.size() && rows[i + 1].sta < sta)
            ++i;
        Pose c = PoseAt(starts[i], elems[i], sta - rows[i].sta);
        return Offset(c, d);
    }

    // A byte image of the record and its rows, to check nothing changed.
    std::vector<unsigned char> Image() const {
        std::vector<unsigned char> v(sizeof syu + rows.size() * sizeof(TTeskSYU_DATA));
        std::memcpy(v.data(), &syu, sizeof syu);
        if (!rows.empty())
            std::memcpy(v.data() + sizeof syu, rows.data(), rows.size() * sizeof(TTeskSYU_DATA));
        return v;
    }
};

// An offset-line block with its items.
struct TestHei {
    TTeskHEI_BLOCK blk;
    std::vector<TTeskHEI_DATA> items;
    TestHei() { std::memset(&blk, 0, sizeof blk); }
    TestHei(const TestHei&) = delete;
    void Add(double s1, double d1, double s2, double d2) {
        TTeskHEI_DATA d;
        std::memset(&d, 0, sizeof d);
        d.mode = d1 == d2 ? 0 : 1;
        d.lsta1 = s1;
        d.d1 = d1;
        d.lsta2 = s2;
        d.d2 = d2;
        items.push_back(d);
        blk.NN = static_cast<std::int32_t>(items.size());
        blk.DATA = items.data();
    }
};

inline double NormRad(double a) {
    a = std::fmod(a, 2 * kPi);
    return a < 0 ? a + 2 * kPi : a;
}

} // namespace kel::testing
