#pragma once
// Ring simplicity on the clipping grid, exact in 128-bit integers: the
// corners of a ring, whether two of its sides meet, and the side sweep that
// pairs the sides whose ranges overlap, among the sides of one or two rings
// (or sets of rings). The facade's own overlay finds its crossings with the
// sweep; the decoding asks whether a result ring is simple before it splits
// one, and the GEOS overlay takes simple rings only.
#include "engine/drawing/KelClip.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kel::clipping {

// A corner of a ring on the grid.
struct TGridPt {
    int64_t x, y;
    bool operator==(const TGridPt&) const = default;
};
using I128 = __int128;

// The ring's corners (corners repeated at once count once, the last
// joined to the first); false for fewer than three or for coordinates
// beyond 2^61 in magnitude.
bool RingCorners(const ClipperLib::Path& path, std::vector<TGridPt>& p);
bool RingCorners(const TPath64& path, std::vector<TGridPt>& p);

inline int Orient(const TGridPt& a, const TGridPt& b, const TGridPt& c) {
    const I128 v = I128(b.x - a.x) * I128(c.y - a.y) - I128(b.y - a.y) * I128(c.x - a.x);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}
// c on the segment a-b, given that the three are collinear.
inline bool Within(const TGridPt& a, const TGridPt& b, const TGridPt& c) {
    return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
           c.y <= std::max(a.y, b.y);
}
// Whether sides i and j meet anywhere but at a corner they share as
// neighbours; side k runs from corner k to corner next(k).
template <class Next> bool SidesMeetBy(const std::vector<TGridPt>& p, Next next, size_t i, size_t j) {
    const TGridPt &a = p[i], &b = p[next(i)], &c = p[j], &d = p[next(j)];
    if (next(i) == j || next(j) == i) {
        // Neighbours meet elsewhere only when the far corner of one lies
        // back along the other.
        const bool after = next(i) == j;
        const TGridPt& s = after ? b : a; // the shared corner
        const TGridPt& u = after ? a : b;
        const TGridPt& v = after ? d : c;
        if (Orient(u, s, v) != 0)
            return false;
        return I128(u.x - s.x) * I128(v.x - s.x) + I128(u.y - s.y) * I128(v.y - s.y) > 0;
    }
    const int o1 = Orient(a, b, c), o2 = Orient(a, b, d), o3 = Orient(c, d, a), o4 = Orient(c, d, b);
    if (o1 * o2 < 0 && o3 * o4 < 0)
        return true;
    return (o1 == 0 && Within(a, b, c)) || (o2 == 0 && Within(a, b, d)) || (o3 == 0 && Within(c, d, a)) ||
           (o4 == 0 && Within(c, d, b));
}

// The pairs of sides whose ranges overlap, among the sides of one or two
// rings: the sides go into horizontal strips a few sides high (a side into
// every strip its Y range reaches), sorted by strip and then by least X (X
// coarsened where strip and X do not fit one key, which keeps the scan
// sound). Two sides that meet share a strip, and within a strip
// each side is paired with the later ones whose X range may reach it and
// whose Y range overlaps its own. visit(s, t, strip) gets side numbers
// (the second ring's after the first's) and returns false to stop; a pair
// spanning several strips is visited in each.
class TSideSweep {
public:
    struct TSide {
        int64_t x0, x1, y0, y1;
    };
    // The sides of ring a, then those of ring b (when given). With next
    // arrays, a and b are sets of rings whose side k runs from corner k to
    // corner next[k].
    explicit TSideSweep(const std::vector<TGridPt>& a, const std::vector<TGridPt>* b = nullptr,
                        const std::vector<uint32_t>* nextA = nullptr,
                        const std::vector<uint32_t>* nextB = nullptr)
        : FA(a), FB(b), FNextA(nextA), FNextB(nextB), FNA(a.size()) {}

    // The range of side i, from its corners.
    TSide Side(size_t i) const {
        const bool first = i < FNA;
        const std::vector<TGridPt>& r = first ? FA : *FB;
        const std::vector<uint32_t>* next = first ? FNextA : FNextB;
        const size_t k = first ? i : i - FNA, n = r.size();
        const TGridPt &u = r[k], &v = r[next ? (*next)[k] : (k + 1 == n ? 0 : k + 1)];
        return {std::min(u.x, v.x), std::max(u.x, v.x), std::min(u.y, v.y), std::max(u.y, v.y)};
    }

    // The strip of Y value y.
    uint64_t StripOf(int64_t y) const { return static_cast<uint64_t>(y - FMinY) >> FShift; }

    template <class Visit> bool Run(Visit visit) {
        const size_t n = FNA + (FB ? FB->size() : 0);
        const TSide first = Side(0);
        int64_t minX = first.x0, maxX = first.x1, maxY = first.y1;
        FMinY = first.y0;
        long double extent = 0;
        for (size_t i = 0; i < n; ++i) {
            const TSide q = Side(i);
            minX = std::min(minX, q.x0);
            maxX = std::max(maxX, q.x1);
            FMinY = std::min(FMinY, q.y0);
            maxY = std::max(maxY, q.y1);
            extent += static_cast<long double>(q.y1 - q.y0);
        }
        auto bitsOf = [](uint64_t v) { return v == 0 ? 0 : 64 - __builtin_clzll(v); };
        const uint64_t spanY = static_cast<uint64_t>(maxY - FMinY);
        // Strips of a power of two high, about four sides on average.
        FShift = bitsOf(static_cast<uint64_t>(4 * extent / static_cast<long double>(n)));
        while (FShift < 63 && (spanY >> FShift) > (uint64_t(1) << 20))
            ++FShift;
        size_t entries = 0;
        for (;;) {
            entries = 0;
            for (size_t i = 0; i < n; ++i) {
                const TSide q = Side(i);
                entries += static_cast<size_t>(StripOf(q.y1) - StripOf(q.y0) + 1);
            }
            if (entries <= 4 * n + 1024 || FShift >= 63)
                break;
            ++FShift;
        }
        const int stripBits = bitsOf(spanY >> FShift);
        const int xBits = bitsOf(static_cast<uint64_t>(maxX - minX));
        const int coarse = std::max(0, stripBits + xBits - 64);
        const int stripAt = xBits - coarse; // below 64
        auto coarseX = [&](int64_t x) { return static_cast<uint64_t>(x - minX) >> coarse; };
        // Sorted as (key, side) pairs; the ranges are read from the sides.
        struct TEntry {
            uint64_t key;
            uint32_t side;
        };
        // By strip first (one counting pass: the sides come in ring order,
        // so that few strips take entries at a time), then each strip by
        // key and side, which is the order of a stable sort by key.
        const size_t strips = static_cast<size_t>(spanY >> FShift) + 1;
        std::vector<uint32_t> start(strips + 1, 0);
        for (size_t i = 0; i < n; ++i) {
            const TSide q = Side(i);
            for (uint64_t st = StripOf(q.y0), s1 = StripOf(q.y1); st <= s1; ++st)
                ++start[st + 1];
        }
        for (size_t st = 0; st < strips; ++st)
            start[st + 1] += start[st];
        std::vector<TEntry> e(entries);
        {
            std::vector<uint32_t> fill(start.begin(), start.end() - 1);
            for (size_t i = 0; i < n; ++i) {
                const TSide q = Side(i);
                for (uint64_t st = StripOf(q.y0), s1 = StripOf(q.y1); st <= s1; ++st)
                    e[fill[st]++] = {st << stripAt | coarseX(q.x0), static_cast<uint32_t>(i)};
            }
        }
        const size_t m = e.size();
        for (size_t st = 0; st < strips; ++st)
            std::sort(e.begin() + start[st], e.begin() + start[st + 1], [](const TEntry& a, const TEntry& b) {
                return a.key < b.key || (a.key == b.key && a.side < b.side);
            });
        const uint64_t xMask = (uint64_t(1) << stripAt) - 1;
        for (size_t k = 0; k < m; ++k) {
            const TEntry s = e[k];
            const TSide a = Side(s.side);
            // Keys of the same strip up to the coarse end of this side.
            const uint64_t last = (s.key & ~xMask) | coarseX(a.x1);
            for (size_t j = k + 1; j < m && e[j].key <= last; ++j) {
                const TSide b = Side(e[j].side);
                if (b.y0 > a.y1 || a.y0 > b.y1)
                    continue;
                if (!visit(s.side, e[j].side, s.key >> stripAt))
                    return false;
            }
        }
        return true;
    }

private:
    const std::vector<TGridPt>& FA;
    const std::vector<TGridPt>* FB;
    const std::vector<uint32_t>*FNextA, *FNextB;
    size_t FNA;
    int64_t FMinY = 0;
    int FShift = 0;
};

// Whether a ring on the grid is simple (IsSimpleRing).
bool RingIsSimple(const ClipperLib::Path& path);
bool RingIsSimple(const TPath64& path);

} // namespace kel::clipping
