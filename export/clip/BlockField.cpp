#include "export/clip/BlockField.h"

#include "engine/drawing/BrelSettings.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <utility>

namespace kel {

int32_t TSubClipList::Add(int32_t count) {
    FList.emplace_back(size_t(std::max(count, 0)), TPointX(0, 0, 0));
    return int32_t(FList.size()) - 1;
}

namespace {

// Strictly on the inner side of every edge (no tolerance), or no window.
bool StrictlyInside(const TClipPoly& p, double x, double y) noexcept {
    if (!p.Valid())
        return true;
    for (int e = 0; e < 4; ++e)
        if (!(-(x - p.P[e].dX) * p.Sin[e] + (y - p.P[e].dY) * p.Cos[e] > 0))
            return false;
    return true;
}

// Whether a box (a cell grown for rounding) lies apart from a clip-out
// window as the figure test finds it, whatever points of the box a figure
// has: apart from its extent beyond that test's tolerance, or wholly beyond
// one edge by more than the window's boundary tolerance. A point beyond
// edge 0 (1) is not tested against edge 2 (3): there the box must lie
// wholly inside edge 0 (1) as well.
bool Apart(const TClipPoly& c, double x0, double y0, double x1, double y1) noexcept {
    if (!c.Valid())
        return true;
    constexpr double m = 1e-6;
    if (x1 < c.MinX - m || x0 > c.MaxX + m || y1 < c.MinY - m || y0 > c.MaxY + m)
        return true;
    double lo[4], hi[4];
    for (int e = 0; e < 4; ++e) {
        lo[e] = HUGE_VAL, hi[e] = -HUGE_VAL;
        for (const double x : {x0, x1})
            for (const double y : {y0, y1}) {
                const double d = -(x - c.P[e].dX) * c.Sin[e] + (y - c.P[e].dY) * c.Cos[e];
                lo[e] = std::min(lo[e], d), hi[e] = std::max(hi[e], d);
            }
    }
    constexpr double beyond = -(1e-8 + m);
    for (int e = 0; e < 4; ++e)
        if (hi[e] < beyond && (e < 2 || lo[e - 2] > m))
            return true;
    return false;
}

} // namespace

namespace {

// The cells (row by row) that are not clear: each cell is judged grown by a
// hundredth of its size, so that a point that rounding puts into a
// neighbouring cell is still covered; the clip-out extents are grown beyond
// the tolerance of their box test.
std::vector<uint8_t> BlockedCells(const TFieldWindows& w, const double lo[2], double cw, double ch,
                                  int kCells, std::vector<uint8_t>& inside) {
    const double px = cw / 100, py = ch / 100;
    std::vector<uint8_t> blocked(size_t(kCells) * kCells);
    inside.assign(blocked.size(), 0);
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            const double x0 = lo[0] + i * cw - px, x1 = lo[0] + (i + 1) * cw + px;
            const double y0 = lo[1] + j * ch - py, y1 = lo[1] + (j + 1) * ch + py;
            bool clear = true;
            for (const TClipPoly* p : {&w.Field, &w.Sub})
                clear = clear && StrictlyInside(*p, x0, y0) && StrictlyInside(*p, x1, y0) &&
                        StrictlyInside(*p, x1, y1) && StrictlyInside(*p, x0, y1);
            const bool rim = i == 0 || j == 0 || i == kCells - 1 || j == kCells - 1;
            inside[size_t(j) * kCells + size_t(i)] = clear && !rim ? 1 : 0;
            for (const TClipPoly& c : w.ClipOut) {
                if (!clear)
                    break;
                clear = Apart(c, x0, y0, x1, y1);
            }
            // The rim: every coordinate beyond the extent lands there.
            clear = clear && i > 0 && j > 0 && i < kCells - 1 && j < kCells - 1;
            blocked[size_t(j) * kCells + size_t(i)] = clear ? 0 : 1;
        }
    return blocked;
}

// Sums of the blocked cells below and left of each corner.
std::vector<uint16_t> BlockedSums(const std::vector<uint8_t>& blocked, int kCells) {
    const int W = kCells + 1;
    std::vector<uint16_t> sums(size_t(W) * W, 0);
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i)
            sums[size_t(j + 1) * W + size_t(i + 1)] =
                uint16_t(sums[size_t(j) * W + size_t(i + 1)] + sums[size_t(j + 1) * W + size_t(i)] -
                         sums[size_t(j) * W + size_t(i)] + blocked[size_t(j) * kCells + size_t(i)]);
    return sums;
}

// The reach of each clear cell: the largest square of clear cells it
// begins, stretched right or up as far as its rows or columns stay clear
// (whichever covers more cells).
std::vector<uint8_t> ClearReach(const std::vector<uint8_t>& blocked, int kCells) {
    auto clear = [&](int i, int j) {
        return i < kCells && j < kCells && !blocked[size_t(j) * kCells + size_t(i)];
    };
    std::vector<int> side(size_t(kCells + 1) * (kCells + 1)), right(side.size()), up(side.size());
    auto at = [kCells](int i, int j) { return size_t(j) * (kCells + 1) + size_t(i); };
    for (int j = kCells - 1; j >= 0; --j)
        for (int i = kCells - 1; i >= 0; --i)
            if (clear(i, j)) {
                side[at(i, j)] =
                    1 + std::min({side[at(i + 1, j)], side[at(i, j + 1)], side[at(i + 1, j + 1)]});
                right[at(i, j)] = 1 + right[at(i + 1, j)];
                up[at(i, j)] = 1 + up[at(i, j + 1)];
            }
    std::vector<uint8_t> reach(size_t(2) * kCells * kCells, 0);
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            const int s = side[at(i, j)];
            if (s == 0)
                continue;
            int wide = right[at(i, j)], tall = up[at(i, j)];
            for (int k = 1; k < s; ++k) {
                wide = std::min(wide, right[at(i, j + k)]);
                tall = std::min(tall, up[at(i + k, j)]);
            }
            uint8_t* r = &reach[2 * (size_t(j) * kCells + size_t(i))];
            r[0] = uint8_t(i + (wide >= tall ? wide : s));
            r[1] = uint8_t(j + (wide >= tall ? s : tall));
        }
    return reach;
}

// Each column's (or row's) least coordinate: the least x with
// (x - o) * k at least the column's number, found by bisection over the
// doubles in their order (the arithmetic is monotone in x) between half a
// cell either side; false when the bracket does not hold.
bool CellEdges(double o, double k, int kCells, double* edge) {
    auto key = [](double x) {
        const uint64_t u = std::bit_cast<uint64_t>(x);
        return (u >> 63) != 0 ? ~u : u | (uint64_t(1) << 63);
    };
    auto value = [](uint64_t b) {
        return std::bit_cast<double>((b >> 63) != 0 ? b & ~(uint64_t(1) << 63) : ~b);
    };
    auto t = [&](double x) { return (x - o) * k; };
    for (int c = 0; c <= kCells; ++c) {
        const double lo = o + (c - 0.5) / k, hi = o + (c + 0.5) / k;
        if (!(t(lo) < c) || !(t(hi) >= c))
            return false;
        uint64_t kl = key(lo), kh = key(hi);
        while (kh - kl > 1) {
            const uint64_t km = kl + (kh - kl) / 2;
            (t(value(km)) >= c ? kh : kl) = km;
        }
        edge[c] = value(kh);
    }
    return true;
}

} // namespace

namespace {

// Per clear cell the largest rectangle of clear cells made of it and any of
// its four neighbours' rows and columns (left, right, below, above: bits 0
// to 3 of its four, two cells a byte, the first in the low half); 0 where
// none is clear beside it or the cell is not.
std::vector<uint8_t> NearCells(const std::vector<uint8_t>& blocked, int kCells) {
    auto clear = [&](int i, int j) {
        return i >= 0 && j >= 0 && i < kCells && j < kCells && !blocked[size_t(j) * kCells + size_t(i)];
    };
    // For each choice of neighbours the cells of its rectangle among the
    // nine about the cell (bit 3 * (dy + 1) + dx + 1), and its area.
    int need[16] = {}, area[16] = {};
    for (int n = 0; n < 16; ++n) {
        const int i0 = -(n & 1), i1 = n >> 1 & 1, j0 = -(n >> 2 & 1), j1 = n >> 3;
        for (int y = j0; y <= j1; ++y)
            for (int x = i0; x <= i1; ++x)
                need[n] |= 1 << (3 * (y + 1) + x + 1);
        area[n] = (i1 - i0 + 1) * (j1 - j0 + 1);
    }
    std::vector<uint8_t> near(size_t(kCells) * kCells / 2, 0);
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            if (!clear(i, j))
                continue;
            int nine = 0;
            for (int y = -1; y <= 1; ++y)
                for (int x = -1; x <= 1; ++x)
                    nine |= clear(i + x, j + y) ? 1 << (3 * (y + 1) + x + 1) : 0;
            int best = 0;
            for (int n = 1; n < 16; ++n)
                if ((nine & need[n]) == need[n] && area[n] > area[best])
                    best = n;
            const size_t c = size_t(j) * kCells + size_t(i);
            near[c / 2] |= uint8_t(best << (c % 2 * 4));
        }
    return near;
}

} // namespace

void TClearGrid::Build(const TFieldWindows& w) {
    FSums.clear();
    FSumsData = nullptr;
    FReach.clear();
    FReachData = kNoReach;
    FAround.reset();
    FCellBits.clear();
    FCellBitsData = kNoCells;
    FNearCells.clear();
    FNearCellsData = kNoNear;
    FLo[0] = FLo[1] = FHi[0] = FHi[1] = FK[0] = FK[1] = 0;
    const TClipPoly& f = w.Field;
    if (!f.Valid())
        return;
    FLo[0] = f.MinX, FLo[1] = f.MinY, FHi[0] = f.MaxX, FHi[1] = f.MaxY;
    const double cw = (FHi[0] - FLo[0]) / kCells, ch = (FHi[1] - FLo[1]) / kCells;
    if (!(cw > 0) || !(ch > 0) || !std::isfinite(cw) || !std::isfinite(ch))
        return;
    const double kx = 1 / cw, ky = 1 / ch;
    if (!std::isfinite(kx) || !std::isfinite(ky))
        return;
    for (const TClipPoly& c : w.ClipOut)
        if (c.Valid() && !(std::isfinite(c.MinX) && std::isfinite(c.MaxX) && std::isfinite(c.MinY) &&
                           std::isfinite(c.MaxY)))
            return;
    std::vector<uint8_t> inside;
    const std::vector<uint8_t> blocked = BlockedCells(w, FLo, cw, ch, kCells, inside);
    FSums = BlockedSums(blocked, kCells);
    FSumsData = FSums.data();
    FK[0] = kx, FK[1] = ky;
    FReach = ClearReach(blocked, kCells);
    FReachData = FReach.data();
    FCellBits.assign(size_t(kCells) * 2 * kRowWords, 0);
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i)
            for (const int k : {0, 1})
                if (k == 0 ? !blocked[size_t(j) * kCells + size_t(i)]
                           : inside[size_t(j) * kCells + size_t(i)])
                    FCellBits[(size_t(j) * 2 + size_t(k)) * kRowWords + size_t(i) / 64] |= uint64_t(1)
                                                                                           << (i % 64);
    FCellBitsData = FCellBits.data();
    // The rectangles about the cells are worked out as lines come to them.
    FAround.reset(new std::atomic<uint32_t>[size_t(kCells) * kCells]);
    for (size_t c = 0; c < size_t(kCells) * kCells; ++c)
        FAround[c].store(kUnknown, std::memory_order_relaxed);
    // Should the bracket of an edge not hold, no rectangle holds anything.
    for (int axis = 0; axis < 2; ++axis)
        if (!CellEdges(FLo[axis], FK[axis], kCells, axis == 0 ? FEdgeX : FEdgeY)) {
            FAround.reset();
            return;
        }
    FNearCells = NearCells(blocked, kCells);
    FNearCellsData = FNearCells.data();
}

uint32_t TClearGrid::AroundOf(int i, int j) const noexcept {
    // The largest square centred on the cell, then widened and heightened
    // as far as its rows and columns stay clear (each found by bisection
    // over the sums).
    constexpr int W = kCells + 1;
    auto clearBox = [&](int i0, int j0, int i1, int j1) { // inclusive cells
        if (i0 < 0 || j0 < 0 || i1 >= kCells || j1 >= kCells)
            return false;
        return FSums[size_t(j1 + 1) * W + size_t(i1 + 1)] + FSums[size_t(j0) * W + size_t(i0)] ==
               FSums[size_t(j0) * W + size_t(i1 + 1)] + FSums[size_t(j1 + 1) * W + size_t(i0)];
    };
    if (!clearBox(i, j, i, j))
        return 0;
    // The largest k in [lo, hi] for which ok(k) holds, ok(lo) holding and
    // ok falling once.
    auto largest = [](int lo, int hi, auto ok) {
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (ok(mid))
                lo = mid;
            else
                hi = mid - 1;
        }
        return lo;
    };
    const int s = largest(0, kCells / 2, [&](int k) { return clearBox(i - k, j - k, i + k, j + k); });
    int j0 = j - s, j1 = j + s;
    const int i0 = i - s - largest(0, i - s, [&](int k) { return clearBox(i - s - k, j0, i + s, j1); });
    const int i1 =
        i + s + largest(0, kCells - 1 - i - s, [&](int k) { return clearBox(i0, j0, i + s + k, j1); });
    j0 -= largest(0, j0, [&](int k) { return clearBox(i0, j0 - k, i1, j1); });
    j1 += largest(0, kCells - 1 - j1, [&](int k) { return clearBox(i0, j0, i1, j1 + k); });
    return uint32_t(i0) | uint32_t(j0) << 8 | uint32_t(i1 + 1) << 16 | uint32_t(j1 + 1) << 24;
}

TBlockFieldItem::TBlockFieldItem() : FField(ZeroDxfOutInfo()) {}

TBlockFieldItem::~TBlockFieldItem() {
    Clear();
}

void TBlockFieldItem::Clear() noexcept {
    FBlock = nullptr;
    if (FOwnsSubClip)
        FreeSubClip(FField);
    FOwnsSubClip = false;
    FField = ZeroDxfOutInfo();
    FClipOutList.Clear();
    FWindows.reset();
}

void TBlockFieldItem::Derive(const TSetViewAngle* view, const TBlock* block, const TDxfOutInfo& field) {
    Clear();
    FBlock = block;
    if (view && block) {
        MakeBlockFieldAlign(*view, *block, field, FField);
        FOwnsSubClip = FField.SubClip != nullptr;
    } else {
        FField = field;
        FField.SubClip = nullptr;
    }
}

void TBlockFieldItem::Assign(const TBlock* block, const TDxfOutInfo& field) {
    Clear();
    FBlock = block;
    FField = field;
}

int32_t TBlockFieldItem::ClipState() const noexcept {
    return FBlock ? brelBlockClipState(const_cast<TBlock*>(FBlock)) : 0;
}

void TBlockFieldItem::MakeWindows() const {
    {
        auto w = std::make_unique<TFieldWindows>();
        if (FField.ClipFlg != 0) {
            w->Field = TClipPoly::Make(FField.ClipRect, 4);
            const int32_t state = ClipState();
            if (FField.SubClip && (state == 0 || state == 2))
                w->Sub = TClipPoly::Make(FField.SubClip, 4);
        }
        for (int32_t i = 0; i < FClipOutList.Count(); ++i)
            w->ClipOut.push_back(TClipPoly::Make(FClipOutList.Items(i), FClipOutList.ItemCount(i)));
        w->Whole = !w->Field.Valid();
        if (FUseClearGrid)
            w->Clear.Build(*w);
        FWindows = std::move(w);
    }
}

void TBlockFieldItem::SetClipOut(const TBlockFieldItem& AItem) {
    const TDxfOutInfo& a = AItem.FField;
    if (!a.SubClip)
        return;
    FWindows.reset();
    TPointX* w = FClipOutList.Items(FClipOutList.Add(5));
    for (int i = 0; i < 4; ++i) {
        double x, y;
        FieldXY(&a, a.SubClip[i].dX, a.SubClip[i].dY, x, y);
        if (a.bSurvey > 1)
            std::swap(x, y);
        if (FField.bSurvey > 1)
            std::swap(x, y);
        double bx, by;
        FieldInverseXY(&FField, x, y, bx, by);
        w[i] = TPointX(bx, by, 0);
    }
    // Each exchange of axes and each mirror turns the corner order round.
    const bool exchanged = (a.bSurvey <= 1) != (FField.bSurvey <= 1);
    const bool mirrored = (a.RevY != 0) != (FField.RevY != 0);
    if (exchanged != mirrored)
        std::reverse(w, w + 4);
    w[4] = w[0];
}

// ---------------------------------------------------------------------------

int ClipLevelOf(TBlock* block) noexcept {
    const int32_t state = brelBlockClipState(block);
    if ((state == 1 || state == 2) && !block->EmptyClipRect())
        return brelIsMoveBlock(block) ? 2 : 1;
    return 0;
}

void TBrelClipOutCtl::AddPlotCtl(TPlotCtl* plot, const TMakeData& make) {
    if (!plot)
        return;
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext) {
        const int32_t sxf = brelBlockSxfState(b);
        if (sxf >= 1 && sxf <= 5)
            continue;
        void* data = make(plot, b);
        if (brelBlockVisible(plot, b))
            FEntries.push_back({data, ClipLevelOf(b)});
    }
}

void TBrelClipOutCtl::ClipOut(const TClipOut& cut) const {
    std::map<int, std::vector<void*>, std::greater<int>> levels;
    for (const TEntry& e : FEntries)
        levels[e.Level].push_back(e.Data);
    if (levels.size() < 2)
        return;
    auto it = levels.begin();
    std::vector<void*> higher = it->second;
    for (++it; it != levels.end(); ++it) {
        for (void* lower : it->second)
            for (void* h : higher)
                cut(lower, h);
        higher.insert(higher.end(), it->second.begin(), it->second.end());
    }
}

// ---------------------------------------------------------------------------

TBlockFieldList::TBlockFieldList() = default;
TBlockFieldList::~TBlockFieldList() = default;

void TBlockFieldList::Clear() noexcept {
    FHasClipOut = false;
    FList.clear();
    FRootItem.Clear();
    FRootField.clear();
}

void TBlockFieldList::MakeBlockField(TPlotCtl* P, const TDovList_p* OutPlot, const TDxfOutInfo& AField) {
    Clear();
    FRootItem.Assign(nullptr, AField);
    std::vector<TPlotCtl*> plots;
    if (OutPlot && OutPlot->lpPlot)
        for (int32_t i = 0; i < OutPlot->nN; ++i)
            plots.push_back(OutPlot->lpPlot[i]);
    AppendBlockField(P, plots, AField);
}

void TBlockFieldList::MakeBlockField(TPlotCtl* P, const TDovList2_p& OutPlot, const TDxfOutInfo& AField) {
    Clear();
    FRootItem.Assign(nullptr, AField);
    std::vector<TPlotCtl*> group0;
    std::vector<std::pair<TPlotCtl*, TDxfOutInfo>> own;
    for (int32_t i = 0; i < OutPlot.nN(); ++i) {
        TPlotCtl* plot = OutPlot.GetlpPlot(i);
        const TBrelUCS* ucs = OutPlot.GetlpUCS(i);
        if (ucs && ucs->Enabled()) {
            TDxfOutInfo f = ZeroDxfOutInfo();
            PlotCtlToFieldAlign(plot, 2, 0, 1, 0, 0, &f);
            f.UnitFlg = AField.UnitFlg;
            f.TinMode = 0;
            f.ContourMode = 0;
            own.emplace_back(plot, f);
        } else {
            group0.push_back(plot);
        }
    }
    AppendBlockField(P, group0, AField);
    for (const auto& [plot, f] : own)
        AppendBlockField(P, {plot}, f);
}

void TBlockFieldList::AppendBlockField(TPlotCtl*, const std::vector<TPlotCtl*>& OutPlot,
                                       const TDxfOutInfo& AField) {
    TBrelClipOutCtl ctl;
    for (TPlotCtl* plot : OutPlot) {
        if (!plot)
            continue;
        auto root = std::make_unique<TBlockFieldItem>();
        root->Assign(nullptr, AField);
        FRootField[plot] = std::move(root);
        const TSetViewAngle* view = plot->lpViewAngle[0];
        ctl.AddPlotCtl(plot, [&](TPlotCtl*, TBlock* b) -> void* { return &Add(view, b, AField); });
    }
    ctl.ClipOut([&](void* lower, void* higher) {
        static_cast<TBlockFieldItem*>(lower)->SetClipOut(*static_cast<TBlockFieldItem*>(higher));
        FHasClipOut = true;
    });
}

TBlockFieldItem& TBlockFieldList::Add(const TSetViewAngle* lpView, const TBlock* ABlock,
                                      const TDxfOutInfo& AField) {
    auto& slot = FList[ABlock];
    if (!slot) {
        auto item = std::make_unique<TBlockFieldItem>();
        item->Derive(lpView, ABlock, AField);
        slot = std::move(item);
    }
    return *slot;
}

bool TBlockFieldList::Find(const TBlock* ABlock, TBlockFieldItem*& AItem) noexcept {
    if (!ABlock) {
        AItem = &FRootItem;
        return true;
    }
    const auto it = FList.find(ABlock);
    AItem = it == FList.end() ? nullptr : it->second.get();
    return AItem != nullptr;
}

TDxfOutInfo* TBlockFieldList::GetField(const TBlock* ABlock) {
    TBlockFieldItem* item = nullptr;
    if (!Find(ABlock, item))
        throw EKelError("TBlockFieldList.GetField: 未知のBlock");
    return item->Field();
}

TDxfOutInfo* TBlockFieldList::GetRootField(const TPlotCtl* lpPlot) {
    const auto it = FRootField.find(lpPlot);
    if (it == FRootField.end())
        throw EKelError("TBlockFieldList.GetRootField: 未知のPlotCtl");
    return it->second->Field();
}

} // namespace kel
