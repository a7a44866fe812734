#pragma once
// The element walk: the alignment's elements are visited in station order
// over a working range and cut into offset pieces (one per overlapping
// offset-line item, none in the gaps between items).
#include <algorithm>
#include <cmath>
#include <vector>

#include "alignment/internal/SyuFrame.h"

namespace kel::sorvan {

// How far past a piece's ends a crossing's position may lie (as in
// orvSyuLine).
constexpr double kLinePosTol = 1e-9;

// One piece of the walk.
struct WalkPiece {
    int index;          // element (row) index
    TSENKEId elem;      // element in the math library's frame
    THEIKOUd piece;     // local positions from the element start, as made
    THEIKOUd mathPiece; // the copy for the math library (negated when reversed)
    double x;           // station of the element start
    bool reversed;      // len < 0
};

// Working range of one walk: (0, 0) or no range is the whole alignment;
// an offset-line block with items narrows it.
inline void WorkingRange(const SyuView& a, const HeiView& h, const double* range, double& lo, double& hi) {
    double r0 = range ? LoadAt<double>(range, 0) : 0.0;
    double r1 = range ? LoadAt<double>(range, 1) : 0.0;
    if (r0 == 0.0 && r1 == 0.0) {
        lo = a.Ssta();
        hi = a.Esta();
    } else {
        lo = std::min(r0, r1);
        hi = std::max(r0, r1);
    }
    if (h.Present()) {
        double s, e;
        if (h.Flg() == 1) {
            s = h.Ssta();
            e = h.Esta();
        } else {
            s = h.Item(0).lsta1;
            e = h.Item(h.Count() - 1).lsta2;
        }
        lo = std::max(lo, s);
        hi = std::min(hi, e);
    }
}

// Offset piece over s .. t of the element starting at station x; s and t
// are narrowed to the covering item. False when no item overlaps.
inline bool OffsetPieceOf(double x, const HeiView& h, double& s, double& t, THEIKOUd& p) {
    p = THEIKOUd{};
    if (!h.Present()) {
        p.SetData(s - x, 0.0, t - x, 0.0);
        return true;
    }
    for (int k = 0; k < h.Count(); ++k) {
        HeiItem it = h.Item(k);
        bool after = it.lsta1 > s && it.lsta1 >= t;
        bool before = it.lsta2 <= s && it.lsta2 < t;
        if (after || before)
            continue;
        if (it.lsta1 > s)
            s = it.lsta1;
        if (it.lsta2 < t)
            t = it.lsta2;
        p.SetData(s - x, Interp(it, s), t - x, Interp(it, t));
        return true;
    }
    return false;
}

// Visits every piece of the alignment over lo .. hi; f(const WalkPiece&)
// returns false to stop the whole walk.
template <class F> inline void WalkPieces(const SyuView& a, const HeiView& h, double lo, double hi, F&& f) {
    int n = a.Count();
    if (n < 2)
        return;
    // On rows whose stations ascend the elements ending before lo are a
    // prefix: the walk starts after it.
    int first = 0;
    if (n > 64 && !std::isnan(lo) && a.RowsAscend()) {
        const int j = a.FirstEndAtOrAfter(lo);
        if (j < 0)
            return;
        first = j - 1;
    }
    double e0 = a.StaOf(first);
    for (int i = first; i + 1 < n; ++i) {
        double s0 = e0;
        e0 = a.StaOf(i + 1);
        if (s0 > hi)
            break;
        if (e0 < lo)
            continue;
        WalkPiece w;
        w.index = i;
        w.elem = a.Element(i);
        w.x = s0;
        w.reversed = w.elem.len < 0;
        double s = std::max(s0, lo), e = std::min(e0, hi);
        while (e > s) {
            double t = e;
            double ps = s;
            if (!OffsetPieceOf(s0, h, ps, t, w.piece))
                break;
            // The covering item ends beyond s, so t > s and the walk moves on;
            // a zero-length item gives an empty piece and the later items of
            // the element still follow. Only a NaN station could stall it.
            if (!(t > s))
                break;
            w.mathPiece = w.piece;
            if (w.reversed) {
                w.mathPiece.l1 = -w.piece.l1;
                w.mathPiece.l2 = -w.piece.l2;
            }
            if (!f(static_cast<const WalkPiece&>(w)))
                return;
            s = t;
        }
    }
}

// Exchange sort ascending, then drop values closer than 1e-5 to the kept one before.
inline void SortStations(std::vector<double>& v) {
    std::stable_sort(v.begin(), v.end());
}
inline void MergeStations(std::vector<double>& v) {
    if (v.empty())
        return;
    std::vector<double> out;
    out.reserve(v.size());
    out.push_back(v[0]);
    for (std::size_t i = 1; i < v.size(); ++i)
        if (!(std::fabs(v[i] - out.back()) < 1e-5))
            out.push_back(v[i]);
    v.swap(out);
}

// The stations where the straight Line (X, Y, direction) crosses the
// alignment, or the offset line of h, over Range, in the walk's order: what
// orvSyuLine finds before its merge (it walks the same way, in its own body,
// so that the export keeps its inlined walk).
inline void LineStations(const SyuView& a, const HeiView& h, const double* Range, const double* Line,
                         std::vector<double>& found) {
    found.clear();
    double lo, hi;
    WorkingRange(a, h, Range, lo, hi);
    // The line's point in the exchanged frame.
    double lx = LoadAt<double>(Line, 1), ly = LoadAt<double>(Line, 0), dir = LoadAt<double>(Line, 2);
    WalkPieces(a, h, lo, hi, [&](const WalkPiece& w) {
        std::int32_t n = 0;
        double t[kNubMaxCross] = {};
        if (nubLineCurved(kMathAxis, lx, ly, dir, &w.elem, &w.mathPiece, &n, t) != kOk)
            return true;
        n = std::clamp(n, 0, kNubMaxCross);
        for (int i = 0; i < n; ++i)
            t[i] = std::fabs(t[i]);
        for (int i = 1; i < n; ++i) // ascending, as the merge expects
            for (int j = i; j > 0 && t[j - 1] > t[j]; --j)
                std::swap(t[j - 1], t[j]);
        for (int i = 0; i < n; ++i)
            if (w.piece.l1 - kLinePosTol <= t[i] && t[i] <= w.piece.l2 + kLinePosTol)
                found.push_back(w.x + t[i]);
        return true;
    });
}

// Writes a station list into the caller's count and array of the given
// room (at least one entry): 3009 and a zero first slot when the list is
// empty; never more entries than the room holds.
inline std::int32_t CopyStations(const std::vector<double>& v, std::uint64_t room, std::int32_t* count,
                                 double* stations) {
    if (v.empty()) {
        StoreAt<std::int32_t>(count, 0, 0);
        StoreAt<double>(stations, 0, 0.0);
        return kNoData;
    }
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(v.size(), room));
    StoreAt<std::int32_t>(count, 0, static_cast<std::int32_t>(n));
    for (std::size_t i = 0; i < n; ++i)
        StoreAt<double>(stations, std::ptrdiff_t(i), v[i]);
    return kOk;
}

} // namespace kel::sorvan
