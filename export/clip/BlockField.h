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
#include <cmath>
#include <cstdint>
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

// Cells over the field window's extent, each marked clear when it lies
// wholly inside the field and sub windows and apart from every clip-out
// window's extent: a figure whose extent stays within clear cells passes
// every window unchanged. Two answers of that, both in constant time: the
// reach of the figure's lowest-left cell (the far corner of a rectangle of
// clear cells that cell begins), and failing that a rectangle sum over the
// marks. Empty (holding nothing) without a field window.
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
    bool Empty() const noexcept { return FSumsData == nullptr; }

private:
    static constexpr int kCells = 64;
    static int Cell(double t) noexcept { return std::min(int(t), kCells - 1); }
    // The least coordinate on an axis (0 x, 1 y) that no coordinate below
    // it may reach and stay short of cell n there (the extent's far side
    // at most), as Sums rounds.
    double Bound(int axis, int n) const noexcept;
    // The field's extent (x, y), its far corner and the cells per unit.
    alignas(16) double FLo[2] = {0, 0};
    alignas(16) double FHi[2] = {0, 0};
    alignas(16) double FK[2] = {0, 0};
    // Sums of the cells that are not clear below and left of each corner.
    std::vector<uint16_t> FSums;
    const uint16_t* FSumsData = nullptr;
    // Per cell (row by row) the far corner (x, y) of a rectangle of clear
    // cells whose lowest-left cell it is, as the least coordinates a box's
    // high corner may not reach: every coordinate below lies in the
    // rectangle's cells as Sums finds them, and within the extent. Minus
    // infinity where the cell is not clear.
    std::vector<double> FReach;
    static constexpr double kNoReach[2] = {-HUGE_VAL, -HUGE_VAL};
    const double* FReachData = kNoReach;
};

inline bool TClearGrid::Reaches(double x1, double y1, double x2, double y2) const noexcept {
    // Every comparison below fails for NaN. The box's low corner takes the
    // second corner and its high one the first wherever either is NaN (as
    // the processor's min and max do), so that a NaN shows in one of them.
    // The low corner's cell is clamped to the grid, NaN to its first cell;
    // a low corner outside the grid then fails its own test. An empty grid
    // has a single cell of no reach.
#if defined(__SSE2__)
    const __m128d a = _mm_set_pd(y1, x1), b = _mm_set_pd(y2, x2);
    const __m128d lo = _mm_min_pd(a, b), hi = _mm_max_pd(b, a);
    const __m128d org = _mm_load_pd(FLo);
    const __m128d t = _mm_mul_pd(_mm_sub_pd(lo, org), _mm_load_pd(FK));
    const __m128d c = _mm_min_pd(_mm_max_pd(t, _mm_setzero_pd()), _mm_set1_pd(kCells - 1));
    const int i = _mm_cvttsd_si32(c), j = _mm_cvttsd_si32(_mm_unpackhi_pd(c, c));
    const __m128d reach = _mm_loadu_pd(FReachData + 2 * (j * kCells + i));
    return _mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(lo, org), _mm_cmplt_pd(hi, reach))) == 3;
#else
    auto low = [](double p, double q) { return p < q ? p : q; };
    auto high = [](double p, double q) { return p > q ? p : q; };
    const double lx = low(x1, x2), ly = low(y1, y2), hx = high(x2, x1), hy = high(y2, y1);
    auto cell = [](double t) { return int(low(high(t, 0), kCells - 1)); };
    const double* r = FReachData + 2 * (cell((ly - FLo[1]) * FK[1]) * kCells + cell((lx - FLo[0]) * FK[0]));
    return (lx >= FLo[0]) & (ly >= FLo[1]) & (hx < r[0]) & (hy < r[1]);
#endif
}

// The windows of an item as clip polygons, made once per item.
struct TFieldWindows {
    TClipPoly Field; // ClipRect while ClipFlg is set
    TClipPoly Sub;   // SubClip while ClipFlg is set, for blocks of clip state 0 or 2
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
