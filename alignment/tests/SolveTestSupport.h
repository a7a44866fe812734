/*
 * Supplies zeroed records paired with the vectors that own their rows, plus two small geometry
 * helpers. The solver tests fill inputs through Add or set aside output rows through Room, then
 * pass the record itself. Its data pointer leads into the vector and has to be renewed whenever
 * that vector is resized.
 */
#pragma once
// Records for the main-point solver tests: element lists, fixed-element
// inputs and alignments with room for their rows.
#include <cmath>
#include <cstring>
#include <vector>

#include "alignment/SorvanSolve.h"
#include "alignment/tests/SorvanTestSupport.h"

namespace kel::testing {

struct OutSyu {
    TTeskSYU syu;
    std::vector<TTeskSYU_DATA> rows;
    explicit OutSyu(int room = 64, double ssta = 0) : rows(room) {
        std::memset(&syu, 0, sizeof syu);
        std::memset(rows.data(), 0, rows.size() * sizeof(TTeskSYU_DATA));
        syu.ssta = ssta;
        syu.data = rows.data();
        syu.curve = 3;
    }
    // A copy's data pointer would still lead into the source object's rows.
    OutSyu(const OutSyu&) = delete;
    const TTeskSYU_DATA& R(int i) const { return rows[i]; }
};

struct Kat {
    TTeskKAT kat;
    std::vector<TTeskKAT_DATA> rows;
    Kat() {
        std::memset(&kat, 0, sizeof kat);
        kat.curve = 3;
    }
    Kat(const Kat&) = delete;
    TTeskKAT_DATA& Add(double sr, double para, double er, double ll, double x = 0, double y = 0) {
        TTeskKAT_DATA r;
        std::memset(&r, 0, sizeof r);
        r.sr = sr;
        r.para = para;
        r.er = er;
        r.ll = ll;
        r.xx = x;
        r.yy = y;
        // May move the rows, so data is set again below and references from earlier Add calls
        // become invalid.
        rows.push_back(r);
        kat.nn = static_cast<std::int32_t>(rows.size());
        kat.data = rows.data();
        return rows.back();
    }
};

struct Fix {
    TTeskFIX fix;
    std::vector<TTeskFIX_DATA> rows;
    Fix() {
        std::memset(&fix, 0, sizeof fix);
        fix.curve = 3;
    }
    Fix(const Fix&) = delete;
    TTeskFIX_DATA& Add() {
        TTeskFIX_DATA r;
        std::memset(&r, 0, sizeof r);
        rows.push_back(r);
        fix.nn = static_cast<std::int32_t>(rows.size());
        fix.data = rows.data();
        return rows.back();
    }
    // Sets the room alone; nn stays as it was.
    void Room(int n) {
        rows.resize(n);
        fix.data = rows.data();
    }
};

inline double Dist2(double x1, double y1, double x2, double y2) {
    return std::hypot(x2 - x1, y2 - y1);
}

// Difference of two directions, in (-pi, pi].
inline double AngleDiff(double a, double b) {
    // Example: 3 - (-3) = 6 exceeds pi and becomes 6 - 2 pi, about -0.283.
    double d = std::fmod(a - b, 2 * kPi);
    if (d > kPi)
        d -= 2 * kPi;
    if (d < -kPi)
        d += 2 * kPi;
    return d;
}

} // namespace kel::testing
