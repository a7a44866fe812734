#pragma once
// Ring simplicity on the clipping grid, exact in 128-bit integers: the
// corners of a ring, whether two of its sides meet, and the side sweep that
// pairs the sides whose ranges overlap, among the sides of one or two rings
// (or sets of rings). The facade's own overlay finds its crossings with the
// sweep; the decoding asks whether a result ring is simple before it splits
// one, and the GEOS overlay takes simple rings only.
#include "engine/drawing/KelClip.h"
#include "engine/drawing/internal/LargeBlocks.h"
#include "platform/sys/LargeBlock.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace kel::clipping {

// A corner of a ring on the grid.
struct TGridPt {
    int64_t x, y;
    bool operator==(const TGridPt&) const = default;
};
using I128 = __int128;
// A list of corners or other work array of a large ring: its blocks of
// 32 MiB and more, which the heap would map afresh every time, are kept when
// released and taken again by the next, so that the sweep's entries and the
// corners of one stage reuse the pages of the last rather than fresh ones
// the kernel must clear; smaller ones come from the heap, which reuses them.
inline constexpr size_t kKeptFrom = size_t(32) << 20;
template <class T> using TKeptVector = std::vector<T, largeblock::TBlockAllocator<T, kKeptFrom>>;
using TGridPts = TKeptVector<TGridPt>;
// Strips of the side-by-side scan of this many entries and more are sorted
// digit by digit.
inline constexpr size_t kSweepRadixFrom = 2048;

// The ring's corners (corners repeated at once count once, the last
// joined to the first); false for fewer than three or for coordinates
// beyond 2^61 in magnitude.
bool RingCorners(const ClipperLib::Path& path, std::vector<TGridPt>& p);
bool RingCorners(const TPath64& path, std::vector<TGridPt>& p);
bool RingCorners(const ClipperLib::Path& path, TGridPts& p);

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
template <class Next>
[[gnu::always_inline]] inline bool SidesMeetBy(std::span<const TGridPt> p, Next next, size_t i, size_t j) {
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
// rings (or sets of rings), found in one of two ways.
//
// Rings whose sides run on in one direction for many corners (smooth
// outlines) are taken in monotone chains: runs of sides along a ring that
// never turn back in X nor in Y, whose range is that of their end corners.
// Two sides of one chain never meet but as neighbours at their shared corner
// (each corner of a chain lies between its neighbours in both X and Y), so
// only sides of two chains are paired. The chains go into horizontal strips
// a few chains high (a chain into every strip its Y range reaches), each
// strip sorted by least X (coarsened where strip and X do not fit one key,
// which keeps the scan sound); within a strip each chain is paired with the
// later ones whose X range may reach it and whose Y range overlaps its own,
// once for a pair (in the lowest strip both reach), and the sides of two
// paired chains by halving the longer run of sides while the ranges of the
// two runs overlap. A long smooth ring thus costs a few chains.
//
// Rings that turn at about every corner (chains of fewer than sixteen sides
// on average, judged from stretches of each set) are scanned side by side
// in the same strips, the sides taking the place of the chains.
//
// visit(s, t) gets each such pair once (side numbers: the second ring's
// after the first's; either order) and returns false to stop. ScanOrder is
// the order of the side-by-side scan: its visits come in it, and callers
// whose result follows that order sort what chained visits found by it.
class TSideSweep {
public:
    struct TSide {
        int64_t x0, x1, y0, y1;
    };
    // The sides of ring a, then those of ring b (when given). With next
    // arrays, a and b are sets of rings, each ring's corners one after the
    // other, whose side k runs from corner k to corner next[k].
    explicit TSideSweep(std::span<const TGridPt> a, const std::vector<TGridPt>* b = nullptr,
                        const std::vector<uint32_t>* nextA = nullptr,
                        const std::vector<uint32_t>* nextB = nullptr)
        : FA(a), FB(b), FNextA(nextA), FNextB(nextB), FNA(a.size()) {}

    size_t Sides() const { return FNA + (FB ? FB->size() : 0); }
    // The corners of side i.
    [[gnu::always_inline]] const TGridPt& From(size_t i) const { return i < FNA ? FA[i] : (*FB)[i - FNA]; }
    [[gnu::always_inline]] const TGridPt& To(size_t i) const {
        if (i < FNA)
            return FA[FNextA ? (*FNextA)[i] : (i + 1 == FNA ? 0 : i + 1)];
        const size_t k = i - FNA, n = FB->size();
        return (*FB)[FNextB ? (*FNextB)[k] : (k + 1 == n ? 0 : k + 1)];
    }
    // The range of side i, from its corners.
    [[gnu::always_inline]] TSide Side(size_t i) const {
        const bool first = i < FNA;
        const std::span<const TGridPt> r = first ? FA : std::span<const TGridPt>(*FB);
        const std::vector<uint32_t>* next = first ? FNextA : FNextB;
        const size_t k = first ? i : i - FNA, n = r.size();
        const TGridPt &u = r[k], &v = r[next ? (*next)[k] : (k + 1 == n ? 0 : k + 1)];
        return {std::min(u.x, v.x), std::max(u.x, v.x), std::min(u.y, v.y), std::max(u.y, v.y)};
    }

    // The order of the side-by-side scan: sides in strips of 2^shift high
    // from minY, each strip by (coarsened least X, side); a pair was met in
    // the lowest strip both reach, after the pairs of lower strips, and
    // within a strip by the rank of its earlier side, then of its later one.
    struct TScanOrder {
        int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
        int shift = 0, coarse = 0;
        uint64_t Strip(int64_t y) const { return static_cast<uint64_t>(y - minY) >> shift; }
        uint64_t CoarseX(int64_t x) const { return static_cast<uint64_t>(x - minX) >> coarse; }
    };
    // After a Run in chains it is read from the chains: a chain's range is
    // that of its sides, its Y extent their sum, and the strips its sides
    // reach beyond their first add up to those the chain reaches beyond its
    // first (Y runs one way along a chain).
    TScanOrder ScanOrder() const {
        const size_t n = Sides();
        const bool chained = FChained && !FChains.empty();
        TScanOrder o;
        // The sum of the Y extents, exact in 128 bits; below 2^64 it is
        // what adding them up one by one in long double gives.
        unsigned __int128 sum = 0;
        {
            int64_t minX = std::numeric_limits<int64_t>::max(), minY = minX;
            int64_t maxX = std::numeric_limits<int64_t>::min(), maxY = maxX;
            auto range = [&](int64_t x0, int64_t x1, int64_t y0, int64_t y1) {
                minX = std::min(minX, x0);
                maxX = std::max(maxX, x1);
                minY = std::min(minY, y0);
                maxY = std::max(maxY, y1);
                sum += static_cast<uint64_t>(y1 - y0);
            };
            if (chained)
                for (const TChain& c : FChains)
                    range(c.x0, c.x1, c.y0, c.y1);
            else
                ForEachSide([&](const TGridPt& u, const TGridPt& v) {
                    range(std::min(u.x, v.x), std::max(u.x, v.x), std::min(u.y, v.y), std::max(u.y, v.y));
                });
            o.minX = minX;
            o.maxX = maxX;
            o.minY = minY;
            o.maxY = maxY;
        }
        long double extent = 0;
        if (sum >> 64 == 0)
            extent = static_cast<long double>(static_cast<uint64_t>(sum));
        else
            ForEachSide([&](const TGridPt& u, const TGridPt& v) {
                extent += static_cast<long double>(u.y < v.y ? v.y - u.y : u.y - v.y);
            });
        const uint64_t spanY = static_cast<uint64_t>(o.maxY - o.minY);
        o.shift = BitsOf(static_cast<uint64_t>(4 * extent / static_cast<long double>(n)));
        while (o.shift < 63 && (spanY >> o.shift) > (uint64_t(1) << 20))
            ++o.shift;
        for (;;) {
            // A side in every strip it reaches.
            size_t entries = 0;
            const int64_t minY = o.minY;
            const int shift = o.shift;
            auto strip = [minY, shift](int64_t y) { return static_cast<uint64_t>(y - minY) >> shift; };
            if (chained) {
                entries = n;
                for (const TChain& c : FChains)
                    entries += static_cast<size_t>(strip(c.y1) - strip(c.y0));
            } else
                ForEachSide([&](const TGridPt& u, const TGridPt& v) {
                    entries += static_cast<size_t>(strip(std::max(u.y, v.y)) - strip(std::min(u.y, v.y)) + 1);
                });
            if (entries <= 4 * n + 1024 || o.shift >= 63)
                break;
            ++o.shift;
        }
        o.coarse =
            std::max(0, BitsOf(spanY >> o.shift) + BitsOf(static_cast<uint64_t>(o.maxX - o.minX)) - 64);
        return o;
    }

    // f(from, to) for every side in side order.
    template <class F> void ForEachSide(F f) const {
        auto each = [&f](std::span<const TGridPt> p, const std::vector<uint32_t>* next) {
            const size_t n = p.size();
            if (next)
                for (size_t k = 0; k < n; ++k)
                    f(p[k], p[(*next)[k]]);
            else if (n > 0) {
                for (size_t k = 0; k + 1 < n; ++k)
                    f(p[k], p[k + 1]);
                f(p[n - 1], p[0]);
            }
        };
        each(FA, FNextA);
        if (FB)
            each(*FB, FNextB);
    }

    // Whether the last Run paired chains (else sides, in ScanOrder).
    bool Chained() const { return FChained; }

    // Which way Run pairs: as the rings suit, or in chains or side by side
    // whatever they are like (the results are the same).
    enum class TWay { Suited, Chains, Sides };

    template <class Visit> bool Run(Visit visit, TWay way = TWay::Suited) {
        // Chains of sixteen sides or more on average pay their way; else
        // the sides are scanned one by one. Stretches spread over each set
        // tell; a few sides are scanned at once.
        if (way == TWay::Sides || (way == TWay::Suited && Sides() < kSampled)) {
            FChained = false;
            return RunSides(visit);
        }
        size_t chains = 0, sides = 0;
        auto count = [&chains](size_t, size_t) { ++chains; };
        for (size_t k = 0; k < kSamples; ++k) {
            sides += WalkChains(FA, FNextA, 0, count, FA.size() * k / kSamples, kSampleSides);
            if (FB)
                sides += WalkChains(*FB, FNextB, FNA, count, FB->size() * k / kSamples, kSampleSides);
        }
        FChained = way == TWay::Suited ? 16 * chains <= sides : way == TWay::Chains;
        if (!FChained)
            return RunSides(visit);
        // Room for twice the chains the stretches promise.
        BuildChains(2 * chains * (Sides() / std::max<size_t>(sides, 1) + 1) + 16);
        const size_t n = FChains.size();
        if (n < 2)
            return true;
        const TChain& first = FChains[0];
        int64_t minX = first.x0, maxX = first.x1, minY = first.y0, maxY = first.y1;
        long double extent = 0;
        for (const TChain& q : FChains) {
            minX = std::min(minX, q.x0);
            maxX = std::max(maxX, q.x1);
            minY = std::min(minY, q.y0);
            maxY = std::max(maxY, q.y1);
            extent += static_cast<long double>(q.y1 - q.y0);
        }
        const uint64_t spanY = static_cast<uint64_t>(maxY - minY);
        // Strips of a power of two high, about four chains on average.
        int shift = BitsOf(static_cast<uint64_t>(4 * extent / static_cast<long double>(n)));
        while (shift < 63 && (spanY >> shift) > (uint64_t(1) << 20))
            ++shift;
        auto stripOf = [&](int64_t y) { return static_cast<uint64_t>(y - minY) >> shift; };
        size_t entries = 0;
        for (;;) {
            entries = 0;
            for (const TChain& q : FChains)
                entries += static_cast<size_t>(stripOf(q.y1) - stripOf(q.y0) + 1);
            if (entries <= 4 * n + 1024 || shift >= 63)
                break;
            ++shift;
        }
        const int stripBits = BitsOf(spanY >> shift);
        const int xBits = BitsOf(static_cast<uint64_t>(maxX - minX));
        const int coarse = std::max(0, stripBits + xBits - 64);
        const int stripAt = xBits - coarse; // below 64
        auto coarseX = [&](int64_t x) { return static_cast<uint64_t>(x - minX) >> coarse; };
        struct TEntry {
            uint64_t key;
            uint32_t chain;
        };
        // By strip first (one counting pass), then each strip by key.
        const size_t strips = static_cast<size_t>(spanY >> shift) + 1;
        TKeptVector<uint32_t> start;
        AssignLarge(start, strips + 1, 0u);
        for (const TChain& q : FChains)
            for (uint64_t st = stripOf(q.y0), s1 = stripOf(q.y1); st <= s1; ++st)
                ++start[st + 1];
        for (size_t st = 0; st < strips; ++st)
            start[st + 1] += start[st];
        TKeptVector<TEntry> e;
        ResizeLarge(e, entries);
        {
            TKeptVector<uint32_t> fill;
            ReserveLarge(fill, strips);
            fill.assign(start.begin(), start.end() - 1);
            for (size_t c = 0; c < n; ++c) {
                const TChain& q = FChains[c];
                for (uint64_t st = stripOf(q.y0), s1 = stripOf(q.y1); st <= s1; ++st)
                    e[fill[st]++] = {st << stripAt | coarseX(q.x0), static_cast<uint32_t>(c)};
            }
        }
        for (size_t st = 0; st < strips; ++st)
            if (start[st + 1] - start[st] > 1)
                std::sort(e.begin() + start[st], e.begin() + start[st + 1],
                          [](const TEntry& a, const TEntry& b) { return a.key < b.key; });
        const uint64_t xMask = (uint64_t(1) << stripAt) - 1;
        const size_t m = e.size();
        for (size_t k = 0; k < m; ++k) {
            const TChain& a = FChains[e[k].chain];
            const uint64_t strip = e[k].key >> stripAt;
            // Keys of the same strip up to the coarse end of this chain.
            const uint64_t last = (e[k].key & ~xMask) | coarseX(a.x1);
            for (size_t j = k + 1; j < m && e[j].key <= last; ++j) {
                const TChain& b = FChains[e[j].chain];
                if (b.y0 > a.y1 || a.y0 > b.y1 || b.x0 > a.x1 || a.x0 > b.x1)
                    continue;
                if (stripOf(std::max(a.y0, b.y0)) != strip)
                    continue; // met in a lower strip
                if (!PairRuns(a.s0, a.s1, b.s0, b.s1, visit))
                    return false;
            }
        }
        return true;
    }

private:
    static int BitsOf(uint64_t v) { return v == 0 ? 0 : 64 - __builtin_clzll(v); }

    // The entries of one strip, which come in side order, by key and side:
    // long strips by the key's digits from the lowest, each pass stable
    // (ties keep the side order), over the digits in which some keys differ,
    // with room for a copy; short ones by comparison. Both give the one
    // order, as no two entries share key and side.
    template <class Entry> static void SortStrip(Entry* e, size_t len, TKeptVector<Entry>& room) {
        if (len < kSweepRadixFrom) {
            std::sort(e, e + len, [](const Entry& a, const Entry& b) {
                return a.key < b.key || (a.key == b.key && a.side < b.side);
            });
            return;
        }
        uint64_t any = 0, all = ~uint64_t(0);
        for (size_t i = 0; i < len; ++i) {
            any |= e[i].key;
            all &= e[i].key;
        }
        const uint64_t differ = any ^ all;
        constexpr int kDigit = 11;
        constexpr size_t kValues = size_t(1) << kDigit;
        if (room.size() < len)
            ResizeLarge(room, len);
        Entry *from = e, *to = room.data();
        size_t count[kValues];
        for (int shift = 0; shift < 64; shift += kDigit) {
            if (((differ >> shift) & (kValues - 1)) == 0)
                continue;
            std::fill(count, count + kValues, size_t(0));
            for (size_t i = 0; i < len; ++i)
                ++count[(from[i].key >> shift) & (kValues - 1)];
            for (size_t d = 0, at = 0; d < kValues; ++d)
                at += std::exchange(count[d], at);
            for (size_t i = 0; i < len; ++i)
                to[count[(from[i].key >> shift) & (kValues - 1)]++] = from[i];
            std::swap(from, to);
        }
        if (from != e)
            std::copy(from, from + len, e);
    }

    // The sides one by one in the strips of ScanOrder, each strip by key and
    // side; a pair is visited in the lowest strip both reach, so that the
    // visits come in ScanOrder.
    template <class Visit> bool RunSides(Visit& visit) {
        const size_t n = Sides();
        const TScanOrder o = ScanOrder();
        const uint64_t spanY = static_cast<uint64_t>(o.maxY - o.minY);
        const int stripAt = BitsOf(static_cast<uint64_t>(o.maxX - o.minX)) - o.coarse; // below 64
        struct TEntry {
            uint64_t key;
            uint32_t side;
        };
        // By strip first (one counting pass: the sides come in ring order,
        // so that few strips take entries at a time), then each strip by
        // key and side, which is the order of a stable sort by key.
        const size_t strips = static_cast<size_t>(spanY >> o.shift) + 1;
        TKeptVector<uint32_t> start;
        AssignLarge(start, strips + 1, 0u);
        for (size_t i = 0; i < n; ++i) {
            const TSide q = Side(i);
            for (uint64_t st = o.Strip(q.y0), s1 = o.Strip(q.y1); st <= s1; ++st)
                ++start[st + 1];
        }
        for (size_t st = 0; st < strips; ++st)
            start[st + 1] += start[st];
        TKeptVector<TEntry> e;
        ResizeLarge(e, start[strips]);
        {
            TKeptVector<uint32_t> fill;
            ReserveLarge(fill, strips);
            fill.assign(start.begin(), start.end() - 1);
            for (size_t i = 0; i < n; ++i) {
                const TSide q = Side(i);
                for (uint64_t st = o.Strip(q.y0), s1 = o.Strip(q.y1); st <= s1; ++st)
                    e[fill[st]++] = {st << stripAt | o.CoarseX(q.x0), static_cast<uint32_t>(i)};
            }
        }
        const size_t m = e.size();
        TKeptVector<TEntry> room;
        for (size_t st = 0; st < strips; ++st)
            if (start[st + 1] - start[st] > 1)
                SortStrip(e.data() + start[st], start[st + 1] - start[st], room);
        const uint64_t xMask = (uint64_t(1) << stripAt) - 1;
        for (size_t k = 0; k < m; ++k) {
            const TEntry s = e[k];
            const TSide a = Side(s.side);
            const uint64_t strip = s.key >> stripAt;
            // Keys of the same strip up to the coarse end of this side.
            const uint64_t last = (s.key & ~xMask) | o.CoarseX(a.x1);
            for (size_t j = k + 1; j < m && e[j].key <= last; ++j) {
                const TSide b = Side(e[j].side);
                if (b.y0 > a.y1 || a.y0 > b.y1)
                    continue;
                if (o.Strip(std::max(a.y0, b.y0)) != strip)
                    continue; // met in a lower strip
                if (!visit(static_cast<size_t>(s.side), static_cast<size_t>(e[j].side)))
                    return false;
            }
        }
        return true;
    }

    // Sides s0 to s1 - 1, one after the other along a ring, and their range.
    struct TChain {
        uint32_t s0, s1;
        int64_t x0, x1, y0, y1;
    };

    // The direction of a step in one coordinate: -1, 0 or 1.
    static int Sign(int64_t d) { return (d > 0) - (d < 0); }

    // The chains of each set of rings, in side order, room for about so
    // many made first.
    void BuildChains(size_t chains) {
        FChains.clear();
        ReserveLarge(FChains, chains);
        auto add = [this](size_t s0, size_t s1) {
            const TGridPt &u = From(s0), &v = To(s1 - 1);
            FChains.push_back({static_cast<uint32_t>(s0), static_cast<uint32_t>(s1), std::min(u.x, v.x),
                               std::max(u.x, v.x), std::min(u.y, v.y), std::max(u.y, v.y)});
        };
        WalkChains(FA, FNextA, 0, add);
        if (FB)
            WalkChains(*FB, FNextB, FNA, add);
    }

    // Each chain of the rings p (side k from corner k to corner next[k], or
    // to k + 1 round one ring without next) as chain(first, end) in side
    // numbers from base: a side continues the chain when it starts where the
    // last one ends and turns back in neither X nor Y.
    // The stretches of sides of each set that decide between chains and
    // sides: so many, so long.
    static constexpr size_t kSamples = 32, kSampleSides = 256;
    // Below so many sides the sides are scanned without asking.
    static constexpr size_t kSampled = 4096;

    // Returns the sides walked: those from from on, count of them at most
    // (a chain starts at from).
    template <class Chain>
    static size_t WalkChains(std::span<const TGridPt> p, const std::vector<uint32_t>* next, size_t base,
                             Chain& chain, size_t from = 0, size_t count = SIZE_MAX) {
        const size_t n = from + std::min(p.size() - from, count);
        auto to = [&](size_t k) -> size_t { return next ? (*next)[k] : (k + 1 == p.size() ? 0 : k + 1); };
        size_t s0 = from;
        int dx = 0, dy = 0;
        for (size_t k = from; k < n; ++k) {
            const size_t e = to(k);
            const int sx = Sign(p[e].x - p[k].x), sy = Sign(p[e].y - p[k].y);
            const bool joined = k > s0 && to(k - 1) == k;
            if (!joined || (sx != 0 && dx != 0 && sx != dx) || (sy != 0 && dy != 0 && sy != dy)) {
                if (k > s0)
                    chain(base + s0, base + k);
                s0 = k;
                dx = dy = 0;
            }
            dx = dx != 0 ? dx : sx;
            dy = dy != 0 ? dy : sy;
        }
        if (n > s0)
            chain(base + s0, base + n);
        return n - from;
    }

    // The overlapping sides of runs a0..a1 - 1 and b0..b1 - 1 of two chains
    // (the range of a run is that of its end corners).
    template <class Visit> bool PairRuns(uint32_t a0, uint32_t a1, uint32_t b0, uint32_t b1, Visit& visit) {
        const TGridPt &p = From(a0), &q = To(a1 - 1), &r = From(b0), &t = To(b1 - 1);
        if (std::max(p.x, q.x) < std::min(r.x, t.x) || std::max(r.x, t.x) < std::min(p.x, q.x) ||
            std::max(p.y, q.y) < std::min(r.y, t.y) || std::max(r.y, t.y) < std::min(p.y, q.y))
            return true;
        if (a1 - a0 == 1 && b1 - b0 == 1)
            return visit(static_cast<size_t>(a0), static_cast<size_t>(b0));
        if (a1 - a0 >= b1 - b0) {
            const uint32_t mid = a0 + (a1 - a0) / 2;
            return PairRuns(a0, mid, b0, b1, visit) && PairRuns(mid, a1, b0, b1, visit);
        }
        const uint32_t mid = b0 + (b1 - b0) / 2;
        return PairRuns(a0, a1, b0, mid, visit) && PairRuns(a0, a1, mid, b1, visit);
    }

    std::span<const TGridPt> FA;
    const std::vector<TGridPt>* FB;
    const std::vector<uint32_t>*FNextA, *FNextB;
    size_t FNA;
    bool FChained = false;
    TKeptVector<TChain> FChains;
};

// Whether a ring on the grid is simple (IsSimpleRing).
bool RingIsSimple(const ClipperLib::Path& path);
bool RingIsSimple(const TPath64& path);

} // namespace kel::clipping
