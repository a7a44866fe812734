#pragma once
// The field of every block of an export: the options record that carries
// the block's figure coordinates to output coordinates with its clip
// windows (TBlockFieldItem), one per block and one root item per drawing
// (TBlockFieldList), and the clip-out windows that blocks of a higher clip
// level cut into lower ones. Calling order of an export: MakeBlockField
// once, after the output tables; then Find / GetField per figure and
// GetRootField per drawing while writing. Items point to blocks and
// drawings the caller keeps loaded for the export.
#include "export/clip/ClipVertex.h"
#include "export/common/DovList.h"
#include "export/options/DxfOutInfo.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kel {

// Clip-out windows of one block: point arrays (5 points each) it owns.
class TSubClipList {
public:
    int32_t Add(int32_t count);
    void Clear() noexcept { FList.clear(); }
    int32_t Count() const noexcept { return int32_t(FList.size()); }
    TPointX* Items(int32_t i) { return FList[size_t(i)].data(); }
    const TPointX* Items(int32_t i) const { return FList[size_t(i)].data(); }
    int32_t ItemCount(int32_t i) const { return int32_t(FList[size_t(i)].size()); }
    TPointX* Last() { return FList.empty() ? nullptr : FList.back().data(); }

private:
    std::vector<std::vector<TPointX>> FList;
};

struct TFieldWindows;

// A rectangle of clear cells in figure coordinates (x, y): a box within
// [Lo, Hi) lies within clear cells. Empty as made.
struct TClearRect {
    alignas(16) double Lo[2] = {0, 0};
    alignas(16) double Hi[2] = {0, 0};
};

// Cells over the field window's extent, each marked clear when it lies
// wholly inside the field and sub windows and apart from every clip-out
// window: a figure whose extent stays within clear cells passes every
// window unchanged. The cells on the extent's rim are never clear, so that
// a coordinate beyond the extent (clamped to the rim) or NaN fails. Two
// answers of that, both in constant time: the reach of the figure's
// lowest-left cell (the far cells of a rectangle of clear cells that cell
// begins, a byte each, so that the table stays in the first-level cache),
// and failing that a rectangle sum over the marks. Empty (holding nothing)
// without a field window.
class TClearGrid {
public:
    TClearGrid() = default;
    TClearGrid(const TClearGrid& o) { *this = o; }
    TClearGrid& operator=(const TClearGrid& o) {
        std::copy(o.FLo, o.FLo + 2, FLo), std::copy(o.FHi, o.FHi + 2, FHi), std::copy(o.FK, o.FK + 2, FK);
        FSums = o.FSums;
        FReach = o.FReach;
        FSumsData = o.FSumsData ? FSums.data() : nullptr;
        FReachData = o.FReachData != kNoReach ? FReach.data() : kNoReach;
        FCellBits = o.FCellBits;
        FCellBitsData = o.FCellBitsData != kNoCells ? FCellBits.data() : kNoCells;
        FNearCells = o.FNearCells;
        FNearCellsData = o.FNearCellsData != kNoNear ? FNearCells.data() : kNoNear;
        FAround.reset();
        if (o.FAround) {
            FAround.reset(new std::atomic<uint32_t>[size_t(kCells) * kCells]);
            for (size_t c = 0; c < size_t(kCells) * kCells; ++c)
                FAround[c].store(o.FAround[c].load(std::memory_order_relaxed), std::memory_order_relaxed);
        }
        std::copy(o.FEdgeX, o.FEdgeX + kCells + 1, FEdgeX),
            std::copy(o.FEdgeY, o.FEdgeY + kCells + 1, FEdgeY);
        return *this;
    }
    void Build(const TFieldWindows& w);
    // Whether the box of these two corners lies within clear cells; false
    // for a coordinate that is not a number or beyond the field's extent.
    bool Holds(double x1, double y1, double x2, double y2) const noexcept {
        return Reaches(x1, y1, x2, y2) || Sums(x1, y1, x2, y2);
    }
    // The two answers alone (Reaches holds only boxes that Sums holds).
    bool Reaches(double x1, double y1, double x2, double y2) const noexcept;
    // Whether the box lies within r (false for a coordinate that is not a
    // number): four comparisons, for a rectangle kept from line to line.
    static bool Within(const TClearRect& r, double x1, double y1, double x2, double y2) noexcept {
#if defined(__SSE2__)
        return Within(_mm_load_pd(r.Lo), _mm_load_pd(r.Hi), x1, y1, x2, y2);
#else
        return (x1 >= r.Lo[0]) & (x2 >= r.Lo[0]) & (x1 < r.Hi[0]) & (x2 < r.Hi[0]) & (y1 >= r.Lo[1]) &
               (y2 >= r.Lo[1]) & (y1 < r.Hi[1]) & (y2 < r.Hi[1]);
#endif
    }
    // Whether the box lies within the large rectangle of clear cells about
    // the cell of its first corner; r becomes that rectangle (empty where
    // the cell is not clear).
    bool Around(double x1, double y1, double x2, double y2, TClearRect& r) const noexcept {
        const double tx = (x1 - FLo[0]) * FK[0], ty = (y1 - FLo[1]) * FK[1];
        if (!(tx >= 0 && tx < kCells && ty >= 0 && ty < kCells) || !FAround)
            return false;
        std::atomic<uint32_t>& cell = FAround[size_t(ty) * kCells + size_t(tx)];
        uint32_t a = cell.load(std::memory_order_relaxed);
        if (a == kUnknown)
            cell.store(a = AroundOf(int(tx), int(ty)), std::memory_order_relaxed);
        return SetWithin(r, a & 0xFF, a >> 8 & 0xFF, a >> 16 & 0xFF, a >> 24, x1, y1, x2, y2);
    }
    // Whether the box lies within the clear cells about the cell of its
    // first corner that the cell's four bits name (the cell and the
    // neighbours left, right, below and above whose bits are set, the
    // largest such rectangle of clear cells); r becomes those cells, or
    // empty where no bit is set. Four bits a cell: the table stays
    // in the first-level cache, and the cells' edges are read right after
    // it, so that a line among other figures is judged at once.
    bool Near(double x1, double y1, double x2, double y2, TClearRect& r) const noexcept {
        uint32_t i, j;
        if (!CellOf(x1, y1, i, j))
            return false;
        const uint32_t c = j * kCells + i;
        const uint32_t n = FNearCellsData[c / 2] >> (c % 2 * 4) & 0xF;
        // A bit is set only towards a clear cell, never beyond the rim:
        // the edges exist. Without bits the rectangle is empty.
        return SetWithin(r, i - (n & 1), j - (n >> 2 & 1), i + (n != 0) + (n >> 1 & 1), j + 1 + (n >> 3), x1,
                         y1, x2, y2);
    }
    // Whether no box with a corner at (x, y) lies within clear cells: its
    // cell is not clear, or it lies beyond the extent or is not a number
    // (always without cells). A bit a cell, beside the bits Near reads.
    bool Blocked(double x, double y) const noexcept {
        uint32_t i, j;
        return !CellOf(x, y, i, j) || !(FCellBitsData[j * 2 * kRowWords + i / 64] >> (i % 64) & 1);
    }
    // Whether (x, y) lies inside the field and sub windows as the figure
    // test finds it, known by its cell (wholly inside both, off the rim);
    // false where that is not known. A bit a cell beside Blocked's.
    bool InsideWindows(double x, double y) const noexcept {
        uint32_t i, j;
        return CellOf(x, y, i, j) && (FCellBitsData[(j * 2 + 1) * kRowWords + i / 64] >> (i % 64) & 1);
    }
    // Asks for the cell of (x, y) in the table Around reads, without
    // waiting for it.
    void Prefetch(double x, double y) const noexcept {
        const double tx = (x - FLo[0]) * FK[0], ty = (y - FLo[1]) * FK[1];
        if (tx >= 0 && tx < kCells && ty >= 0 && ty < kCells && FAround)
            __builtin_prefetch(&FAround[size_t(ty) * kCells + size_t(tx)]);
    }
    bool Sums(double x1, double y1, double x2, double y2) const noexcept {
        // The box first, then its range: four comparisons instead of eight.
        // Every one fails for NaN: min and max pass on a NaN given as their
        // first operand, and x1 and y1 are checked for themselves.
        const double lx = std::min(x2, x1), hx = std::max(x2, x1);
        const double ly = std::min(y2, y1), hy = std::max(y2, y1);
        const bool in =
            (lx >= FLo[0]) & (hx < FHi[0]) & (ly >= FLo[1]) & (hy < FHi[1]) & (x1 == x1) & (y1 == y1);
        if (!in || !FSumsData)
            return false;
        const int i1 = Cell((lx - FLo[0]) * FK[0]), i2 = Cell((hx - FLo[0]) * FK[0]);
        const int j1 = Cell((ly - FLo[1]) * FK[1]), j2 = Cell((hy - FLo[1]) * FK[1]);
        const uint16_t* s = FSumsData;
        constexpr int w = kCells + 1;
        return s[(j2 + 1) * w + i2 + 1] + s[j1 * w + i1] == s[j1 * w + i2 + 1] + s[(j2 + 1) * w + i1];
    }
    bool Empty() const noexcept {
        return FSumsData == nullptr;
    }

private:
    static constexpr int kCells = 128;
    static int Cell(double t) noexcept {
        return std::min(int(t), kCells - 1);
    }
    // The field's extent (x, y), its far corner and the cells per unit.
    alignas(16) double FLo[2] = {0, 0};
    alignas(16) double FHi[2] = {0, 0};
    alignas(16) double FK[2] = {0, 0};
    // Sums of the cells that are not clear below and left of each corner.
    std::vector<uint16_t> FSums;
    const uint16_t* FSumsData = nullptr;
    // Per cell (row by row) the columns and rows (x, y) just beyond a
    // rectangle of clear cells whose lowest-left cell it is; 0 where the
    // cell is not clear. A rim cell is never clear: every reach is below
    // the last cell.
    std::vector<uint8_t> FReach;
    static_assert(kCells <= 128, "a reach is compared as a signed byte");
    static constexpr uint8_t kNoReach[2] = {0, 0};
    const uint8_t* FReachData = kNoReach;
    // Per cell a large rectangle of clear cells holding it, a byte each
    // (from the lowest): its first column and row and those just beyond
    // it; 0 where the cell is not clear (the empty rectangle). Worked out
    // at the first line that needs it (AroundOf), so that a block of few
    // figures does not pay for every cell.
    static constexpr uint32_t kUnknown = ~uint32_t(0);
    // Per row of cells kRowWords words, a bit a cell set where the cell is
    // clear, then kRowWords more, a bit a cell set where it lies inside the
    // field and sub windows and off the rim (none without cells).
    static constexpr size_t kRowWords = kCells / 64;
    static_assert(kCells % 64 == 0, "a row of cell bits is whole words");
    std::vector<uint64_t> FCellBits;
    static constexpr uint64_t kNoCells[size_t(kCells) * 2 * kRowWords] = {};
    // Per cell (row by row, two a byte, the first in the low half) the
    // neighbours Near's rectangle takes: bit 0 left, 1 right, 2 below, 3
    // above; none where the cell is not clear or without edges.
    std::vector<uint8_t> FNearCells;
    static constexpr uint8_t kNoNear[size_t(kCells) * kCells / 2] = {};
    const uint8_t* FNearCellsData = kNoNear;
#if defined(__SSE2__)
    static bool Within(__m128d lo, __m128d hi, double x1, double y1, double x2, double y2) noexcept {
        const __m128d a = _mm_set_pd(y1, x1), b = _mm_set_pd(y2, x2);
        const __m128d in = _mm_and_pd(_mm_cmpge_pd(_mm_min_pd(a, b), lo), _mm_cmplt_pd(_mm_max_pd(b, a), hi));
        return _mm_movemask_pd(in) == 3;
    }
#endif
    // r becomes the rectangle from column i0 and row j0 to just before
    // column i1 and row j1, and whether the box lies within it. Each corner
    // is stored whole and tested as it is read (the test does not wait for
    // two halves stored apart).
    bool SetWithin(TClearRect& r, uint32_t i0, uint32_t j0, uint32_t i1, uint32_t j1, double x1, double y1,
                   double x2, double y2) const noexcept {
#if defined(__SSE2__)
        const __m128d lo = _mm_loadh_pd(_mm_load_sd(&FEdgeX[i0]), &FEdgeY[j0]);
        const __m128d hi = _mm_loadh_pd(_mm_load_sd(&FEdgeX[i1]), &FEdgeY[j1]);
        _mm_store_pd(r.Lo, lo), _mm_store_pd(r.Hi, hi);
        return Within(lo, hi, x1, y1, x2, y2);
#else
        r.Lo[0] = FEdgeX[i0], r.Lo[1] = FEdgeY[j0], r.Hi[0] = FEdgeX[i1], r.Hi[1] = FEdgeY[j1];
        return Within(r, x1, y1, x2, y2);
#endif
    }
    const uint64_t* FCellBitsData = kNoCells;
    // The cell (column i, row j) of (x, y) as the cell arithmetic finds it;
    // false beyond the extent or for a coordinate that is not a number. A
    // point less than a cell below the extent is given the rim cell beside
    // it (never clear), as the conversion to integers rounds towards zero.
    bool CellOf(double x, double y, uint32_t& i, uint32_t& j) const noexcept {
#if defined(__SSE2__) && defined(__x86_64__)
        const __m128d t = _mm_mul_pd(_mm_sub_pd(_mm_set_pd(y, x), _mm_load_pd(FLo)), _mm_load_pd(FK));
        // Beyond the integers or NaN: the conversion gives INT_MIN.
        const uint64_t ij = uint64_t(_mm_cvtsi128_si64(_mm_cvttpd_epi32(t)));
        i = uint32_t(ij), j = uint32_t(ij >> 32);
        return (i | j) < uint32_t(kCells);
#else
        const double tx = (x - FLo[0]) * FK[0], ty = (y - FLo[1]) * FK[1];
        if (!(tx > -1 && tx < kCells && ty > -1 && ty < kCells))
            return false;
        i = uint32_t(tx), j = uint32_t(ty);
        return true;
#endif
    }
    std::unique_ptr<std::atomic<uint32_t>[]> FAround;
    uint32_t AroundOf(int i, int j) const noexcept;
    // The least coordinate of each column and row as the cell arithmetic
    // finds it (the last entries the far side of the last cells); with
    // these a rectangle of cells is one in coordinates, exactly.
    double FEdgeX[kCells + 1] = {}, FEdgeY[kCells + 1] = {};
};

inline bool TClearGrid::Reaches(double x1, double y1, double x2, double y2) const noexcept {
    // The cells of the box's corners as Sums finds them. Where a coordinate
    // is NaN the low corner takes the second corner and the high one the
    // first (as the processor's min and max do), so that a NaN shows in one
    // of them; the low corner's NaN goes to the first cell and the high
    // one's to the last, both rim cells of no reach, as does any corner
    // beyond the extent once clamped. An empty grid (no extent, no cells
    // per unit) has a single cell of no reach.
#if defined(__SSE2__)
    const __m128d org = _mm_load_pd(FLo), k = _mm_load_pd(FK);
    const __m128d ta = _mm_mul_pd(_mm_sub_pd(_mm_set_pd(y1, x1), org), k);
    const __m128d tb = _mm_mul_pd(_mm_sub_pd(_mm_set_pd(y2, x2), org), k);
    const __m128d last = _mm_set1_pd(kCells - 1);
    const __m128d lo = _mm_min_pd(_mm_max_pd(_mm_min_pd(ta, tb), _mm_setzero_pd()), last);
    const __m128d hi = _mm_min_pd(_mm_max_pd(tb, ta), last);
    const __m128i l = _mm_cvttpd_epi32(lo), h = _mm_cvttpd_epi32(hi);
    const uint8_t* r = FReachData + 2 * (_mm_extract_epi16(l, 2) * kCells + _mm_cvtsi128_si32(l));
    // The high corner's cells as bytes against the reach's two bytes.
    const __m128i hb = _mm_packus_epi16(_mm_packs_epi32(h, h), _mm_setzero_si128());
    uint16_t rr;
    std::memcpy(&rr, r, 2);
    return (_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_cvtsi32_si128(rr), hb)) & 3) == 3;
#else
    auto low = [](double p, double q) { return p < q ? p : q; };
    auto high = [](double p, double q) { return p > q ? p : q; };
    const double tx1 = (x1 - FLo[0]) * FK[0], ty1 = (y1 - FLo[1]) * FK[1];
    const double tx2 = (x2 - FLo[0]) * FK[0], ty2 = (y2 - FLo[1]) * FK[1];
    constexpr double last = kCells - 1;
    const int i = int(low(high(low(tx1, tx2), 0), last)), j = int(low(high(low(ty1, ty2), 0), last));
    const int hx = int(low(high(tx2, tx1), last)), hy = int(low(high(ty2, ty1), last));
    const uint8_t* r = FReachData + 2 * (j * kCells + i);
    return (hx < r[0]) & (hy < r[1]);
#endif
}

// The windows of an item as clip polygons, made once per item.
struct TFieldWindows {
    bool Whole = false; // no field window: every figure passes as it is
    TClipPoly Field;    // ClipRect while ClipFlg is set
    TClipPoly Sub;      // SubClip while ClipFlg is set, for blocks of clip state 0 or 2
    std::vector<TClipPoly> ClipOut;
    TClearGrid Clear;
};

class TBlockFieldItem {
public:
    TBlockFieldItem();
    ~TBlockFieldItem();
    TBlockFieldItem(const TBlockFieldItem&) = delete;
    TBlockFieldItem& operator=(const TBlockFieldItem&) = delete;

    // Block null, owned sub-clip corners freed, field zero, windows freed.
    void Clear() noexcept;
    // Adds AItem's sub-clip window, carried into this item's coordinates,
    // as a clip-out window (nothing when AItem has none).
    void SetClipOut(const TBlockFieldItem& AItem);

    const TBlock* Block() const noexcept { return FBlock; }
    TDxfOutInfo* Field() noexcept { return &FField; }
    const TDxfOutInfo* Field() const noexcept { return &FField; }
    TSubClipList& ClipOutList() noexcept {
        FWindows.reset();
        return FClipOutList;
    }
    const TSubClipList& ClipOutList() const noexcept { return FClipOutList; }
    // Clip state of the block (0 for a root item).
    int32_t ClipState() const noexcept;
    const TFieldWindows& Windows() const {
        if (!FWindows)
            MakeWindows();
        return *FWindows;
    }
    // The clear cells are a speed-up only: off, every figure takes the full
    // test of every window (as a comparison does).
    void UseClearGrid(bool on) noexcept {
        FUseClearGrid = on;
        FWindows.reset();
    }

    // The item of a block: its field derived from the drawing's.
    void Derive(const TSetViewAngle* view, const TBlock* block, const TDxfOutInfo& field);
    // A root item holding a copy of a field (its SubClip is not owned).
    void Assign(const TBlock* block, const TDxfOutInfo& field);

private:
    const TBlock* FBlock = nullptr;
    TDxfOutInfo FField;
    bool FOwnsSubClip = false;
    TSubClipList FClipOutList;
    void MakeWindows() const;
    bool FUseClearGrid = true;
    mutable std::unique_ptr<TFieldWindows> FWindows;
};

// The blocks of drawings by clip level, and the pairs of blocks where a
// higher one cuts into a lower one.
class TBrelClipOutCtl {
public:
    using TMakeData = std::function<void*(TPlotCtl* plot, TBlock* block)>;
    using TClipOut = std::function<void(void* lower, void* higher)>;
    // Every block of the drawing except those of SXF state 1 to 5 gets its
    // data; invisible blocks are then left out of the levels.
    void AddPlotCtl(TPlotCtl* plot, const TMakeData& make);
    // With two levels or more: cut(lower, higher) for each block of each
    // lower level against every block of all higher levels.
    void ClipOut(const TClipOut& cut) const;

private:
    struct TEntry {
        void* Data;
        int Level;
    };
    std::vector<TEntry> FEntries;
};

// Clip level of a block: 2 a cutting moved block, 1 another cutting block
// (clip state 1 or 2 and a clip rectangle), 0 any other.
int ClipLevelOf(TBlock* block) noexcept;

class TBlockFieldList {
public:
    TBlockFieldList();
    ~TBlockFieldList();
    TBlockFieldList(const TBlockFieldList&) = delete;
    TBlockFieldList& operator=(const TBlockFieldList&) = delete;

    void MakeBlockField(TPlotCtl* P, const TDovList_p* OutPlot, const TDxfOutInfo& AField);
    void MakeBlockField(TPlotCtl* P, const TDovList2_p& OutPlot, const TDxfOutInfo& AField);
    void AppendBlockField(TPlotCtl* P, const std::vector<TPlotCtl*>& OutPlot, const TDxfOutInfo& AField);
    TBlockFieldItem& Add(const TSetViewAngle* lpView, const TBlock* ABlock, const TDxfOutInfo& AField);
    // An empty block gives the root item.
    bool Find(const TBlock* ABlock, TBlockFieldItem*& AItem) noexcept;
    // EKelError "TBlockFieldList.GetField: 未知のBlock" for an unknown block.
    TDxfOutInfo* GetField(const TBlock* ABlock);
    // EKelError "TBlockFieldList.GetRootField: 未知のPlotCtl" for an unknown drawing.
    TDxfOutInfo* GetRootField(const TPlotCtl* lpPlot);
    void Clear() noexcept;
    bool HasClipOut() const noexcept { return FHasClipOut; }
    TBlockFieldItem& RootItem() noexcept { return FRootItem; }

private:
    std::unordered_map<const TBlock*, std::unique_ptr<TBlockFieldItem>> FList;
    TBlockFieldItem FRootItem;
    std::unordered_map<const TPlotCtl*, std::unique_ptr<TBlockFieldItem>> FRootField;
    bool FHasClipOut = false;
};

} // namespace kel
