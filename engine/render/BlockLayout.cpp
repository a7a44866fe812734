/*
 * Maps block points to paper, derives each block's paper extent from them and builds the table of
 * move blocks from those extents. BlockPointToPaper is the base; GetBlockPaperExtent feeds it the
 * corners of a clip rectangle or of the figures; MakeMoveFigInfo fills the entries, sorts them,
 * widens the ancestors and compares with the table as it was. Entries name their parent by number,
 * and the find list resolves a number to a place in the entry array, so it must be rebuilt
 * whenever entries move.
 */
#include "engine/render/BlockLayout.h"

#include "core/base/Precision.h"
#include "core/base/ScopedSetter.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/render/FigureRect.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/CBoundary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

namespace kel {

void BlockPointToPaper(const TBlock* b, double offX, double offY, double x, double y, double& px,
                       double& py) {
    // Paper units per world unit: a scale of 500 gives 1000 / 500 = 2. A scale of zero or less
    // counts as 1 instead of dividing by it.
    const auto unit = [](int32_t scale) { return scale > 0 ? 1000.0 / scale : 1.0; };
    double r1 = 0, r2 = 0;
    if (b->nSpMode != 0) {
        const TBlockSpInfo sp = b->SpInfo;
        const double u = unit(sp.SpScale);
        nubXY2Gbld(2, 0, 0, sp.dSpAngle, x - sp.dSpX0, y - sp.dSpY0, &r1, &r2);
        // Paper y grows downwards, hence the minus signs; the plot mode decides which local axis
        // runs to the right. With dSpX 100, dSpY 200, u 2, r1 10 and r2 5, mode 1 gives (120, 190)
        // and the other modes give (110, 180).
        if (b->nPlotMode == 1) {
            px = sp.dSpX + r1 * u;
            py = sp.dSpY - r2 * u;
        } else {
            px = sp.dSpX + r2 * u;
            py = sp.dSpY - r1 * u;
        }
        px -= offX;
        py -= offY;
    } else if (b->nPlotMode != 0) {
        // Here the point passes through unchanged; offX and offY are not subtracted, unlike in the
        // other cases.
        px = x;
        py = y;
    } else {
        const TMgrCtrl* c = b->BlkCtl;
        if (!c) {
            px = x - offX;
            py = y - offY;
            return;
        }
        const double u = unit(c->lScale);
        nubXY2Gbld(2, 0, 0, c->dvvAngle, x - c->dZero[0], y - c->dZero[1], &r1, &r2);
        px = c->lvvZero[0] / c->dvvFact[0] + r2 * u - offX;
        // The zero point is brought to paper units by dvvFact and taken from the paper height,
        // which turns a distance from the bottom into one from the top.
        py = std::fabs(c->dvvSize[1] - c->lvvZero[1] / c->dvvFact[1]) - r1 * u - offY;
    }
}

bool GetBlockPaperExtent(TPlotCtl* plot, TBlock* b, double offX, double offY, double& x, double& y, double& w,
                         double& h) {
    if (!b)
        return false;
    const TDRect clip = {b->dClpRect[0], b->dClpRect[1]};
    // Mode 1 holds world corners. All four are mapped, since under a rotation any of them can
    // become the extreme one.
    if (b->nClpMode == 1) {
        double xs[4], ys[4];
        const double cx[4] = {clip[0].dX, clip[1].dX, clip[1].dX, clip[0].dX};
        const double cy[4] = {clip[0].dY, clip[0].dY, clip[1].dY, clip[1].dY};
        for (int i = 0; i < 4; ++i)
            BlockPointToPaper(b, offX, offY, cx[i], cy[i], xs[i], ys[i]);
        x = *std::min_element(xs, xs + 4);
        y = *std::min_element(ys, ys + 4);
        w = *std::max_element(xs, xs + 4) - x;
        h = *std::max_element(ys, ys + 4) - y;
        return true;
    }
    // Mode 2 is used as paper coordinates without mapping. The corners may come in either order,
    // and the margins come off just for a placed block.
    if (b->nClpMode == 2) {
        x = std::min(clip[0].dX, clip[1].dX);
        y = std::min(clip[0].dY, clip[1].dY);
        w = std::fabs(clip[1].dX - clip[0].dX);
        h = std::fabs(clip[1].dY - clip[0].dY);
        if (b->nSpMode != 0) {
            x -= offX;
            y -= offY;
        }
        return true;
    }
    // On this return, as for a null block, x, y, w and h are left as they were; the search over
    // figures below sets them to zero when it finds nothing.
    if (b->nClpMode != 0)
        return false;
    SetRectLineWeight(false);
    // The guard turns line weight on again on every way out, including an exception from the
    // measuring calls.
    const TScopeRestore on([] { SetRectLineWeight(true); });
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const int32_t scale = b->BlkCtl ? b->BlkCtl->lScale : View0Scale(plot, 1000);
    for (THeader* f = b->lpTop; f; f = f->lpNext) {
        if (!brelHeaderVisible(plot, f))
            continue;
        // These types add nothing to the extent, so an unclipped block holding nothing else counts
        // as having none.
        switch (f->nType) {
        case BREL_PARADIM:
        case BREL_ROUTEDIM:
        case BREL_AXISLINE:
        case BREL_DIBDATA:
        case BREL_CIRCLE:
        case BREL_ELLIPSE:
            continue;
        default:
            break;
        }
        // The corners start as NaN so that a figure whose rectangle is not filled in fails the
        // finite test below. Starting from zeros would pull the world origin into the extent.
        const double q = std::nan("");
        TDRect r = {TPointD(q, q), TPointD(q, q)};
        CalcHeaderDRect(plot, scale, f, r);
        if (!std::isfinite(r[0].dX) || !std::isfinite(r[1].dY) || !std::isfinite(r[0].dY) ||
            !std::isfinite(r[1].dX))
            continue;
        const double cx[4] = {r[0].dX, r[1].dX, r[1].dX, r[0].dX};
        const double cy[4] = {r[0].dY, r[0].dY, r[1].dY, r[1].dY};
        for (int i = 0; i < 4; ++i) {
            double px, py;
            BlockPointToPaper(b, offX, offY, cx[i], cy[i], px, py);
            // The first corner seeds both ends of the range; comparing with the initial zeros
            // would stretch the extent to the paper origin.
            if (!any) {
                x0 = x1 = px;
                y0 = y1 = py;
                any = true;
            }
            x0 = std::min(x0, px);
            x1 = std::max(x1, px);
            y0 = std::min(y0, py);
            y1 = std::max(y1, py);
        }
    }
    if (!any) {
        x = y = w = h = 0;
        return false;
    }
    x = x0;
    y = y0;
    w = std::fabs(x1 - x0);
    h = std::fabs(y1 - y0);
    return true;
}

namespace {

// Calls f on each ancestor of entry, nearest first. The walk ends at a
// missing parent, at the entry itself and after as many steps as the list
// has entries, so that a loop of parent links cannot hold it.
template <class F> void ForEachFigAncestor(const TFigInfoBucketList* list, const TFigInfo* entry, F&& f) {
    if (!list || !entry)
        return;
    const TFigInfo* cur = entry;
    // From A with parents A to B, B to C and C to B, the walk never meets A again; with three
    // entries the step count ends it after B, C, B. f may therefore see an entry twice, and it
    // must leave ParentBlock alone.
    for (size_t steps = list->Count(); steps > 0 && cur->ParentBlock != 0; --steps) {
        TFigInfo* parent = list->Find(cur->ParentBlock);
        if (!parent || parent == entry)
            return;
        f(parent);
        cur = parent;
    }
}

int Compare3(int32_t a, int32_t b) {
    // Gives -1, 0 or 1. A plain a - b could overflow for numbers far apart.
    return (a > b) - (a < b);
}

// An entry with its place in the family tree, taken once before sorting.
struct TFigSortItem {
    // Points into the copy made by the sort, so writing the table back cannot overwrite an entry
    // still to be read.
    TFigInfo* info;
    int32_t depth;
    // Null for an entry without ancestors. It points into the table itself, so sorting has to be
    // finished before the table is written.
    const TFigInfo* root;
};

// An entry without a root stands for its own family, and equality with the other's root number
// puts it ahead of its descendants. With 9 a child of 5, and 7 alone, the order is 5, 9, 7: 9 is
// compared with 7 through its root's number 5.
int CompareFigSortItems(const TFigSortItem& a, const TFigSortItem& b) {
    const int32_t na = a.info->nNo, nb = b.info->nNo;
    if (!a.root && !b.root)
        return Compare3(na, nb);
    if (!a.root)
        return na == b.root->nNo ? -1 : Compare3(na, b.root->nNo);
    if (!b.root)
        return a.root->nNo == nb ? 1 : Compare3(a.root->nNo, nb);
    if (a.root->nNo != b.root->nNo)
        return Compare3(a.root->nNo, b.root->nNo);
    if (a.depth != b.depth)
        return Compare3(a.depth, b.depth);
    return Compare3(na, nb);
}

// dst := the rectangle holding both (tolerant compares).
void UniteFigExtent(TFigInfo& dst, const TFigInfo& src) {
    // All four edges are worked out before dst changes, because the right and bottom edges still
    // need its old position.
    const double x0 = MinValueTol(dst.dMoveX, src.dMoveX), y0 = MinValueTol(dst.dMoveY, src.dMoveY);
    const double x1 = MaxValueTol(dst.dMoveX + dst.dWidth, src.dMoveX + src.dWidth);
    const double y1 = MaxValueTol(dst.dMoveY + dst.dHeight, src.dMoveY + src.dHeight);
    dst.dMoveX = x0;
    dst.dMoveY = y0;
    dst.dWidth = x1 - x0;
    dst.dHeight = y1 - y0;
}

void FillFigInfo(TPlotCtl* plot, TBlock* b, double offX, double offY, TFigInfo& e) {
    // Copies a fixed number of bytes whatever the name's length, then ends it with a zero, so a
    // name filling the field loses its last byte.
    std::memcpy(e.szName, b->szName, sizeof(e.szName) - 1);
    e.szName[sizeof(e.szName) - 1] = 0;
    e.nNo = b->nBlock;
    e.bVisible = brelBlockVisible(plot, b);
    // A block flagged bMoveBlock carries its parent's number itself; for others the parent is
    // worked out from the block number. 0 means no parent and ends every ancestor walk.
    if (b->bMoveBlock)
        e.ParentBlock = b->ParentBlock;
    else if (MFigChildBlock(b->nBlock) != 0)
        e.ParentBlock = MFigParentBlock(b->nBlock);
    else
        e.ParentBlock = 0;
    double x = 0, y = 0, w = 0, h = 0;
    e.isEmpty = !GetBlockPaperExtent(plot, b, offX, offY, x, y, w, h);
    if (e.isEmpty)
        x = y = w = h = 0;
    e.dMoveX = x;
    e.dMoveY = y;
    e.dWidth = w;
    e.dHeight = h;
}

const TSetViewAngle* View0(const TPlotCtl* plot) {
    return plot && IsTableRecord(plot->lpViewAngle[0]) ? plot->lpViewAngle[0] : nullptr;
}

} // namespace

TBlock* GetPlacedBlockOfParam(TPlotCtl* plot, int64_t param) {
    // Block 7 is passed as 7 * 2^32 = 30064771072. Bits 8 to 31 take no part in the test, and the
    // lower bound also turns away negative values and block number 0.
    if (!plot || (param & 0xFF) != 0 || param < (int64_t(1) << 32))
        return nullptr;
    TBlock* b = FindBlockByNo(plot, static_cast<int32_t>(static_cast<uint64_t>(param) >> 32));
    return b && b->nSpMode != 0 ? b : nullptr;
}

TFigInfo* FindFigInfo(const TFigInfoBucketList* list, int32_t no) {
    return list ? list->Find(no) : nullptr;
}

int32_t GetFigInfoDepth(const TFigInfoBucketList* list, const TFigInfo* entry, TFigInfo*& root) {
    root = nullptr;
    int32_t depth = 0;
    // Ancestors arrive nearest first, so the last one stored is the topmost. A parent number that
    // is not in the list counts as no parent.
    ForEachFigAncestor(list, entry, [&](TFigInfo* a) {
        ++depth;
        root = a;
    });
    return depth;
}

void brelSortModifiedInfo(TMoveFigInfo& info) {
    if (!info.lpFigInfo || info.nFigNum <= 0)
        return;
    info.MakeFindList();
    const auto n = static_cast<size_t>(info.nFigNum);
    std::vector<TFigInfo> copy(info.lpFigInfo, info.lpFigInfo + n);
    std::vector<TFigSortItem> items(n);
    for (size_t i = 0; i < n; ++i) {
        TFigInfo* root = nullptr;
        const int32_t depth = GetFigInfoDepth(info.FindList, &info.lpFigInfo[i], root);
        items[i] = {&copy[i], depth, root};
    }
    // Stable, so entries that compare equal, such as duplicate numbers, keep their former order.
    std::stable_sort(items.begin(), items.end(), [](const TFigSortItem& a, const TFigSortItem& b) {
        return CompareFigSortItems(a, b) < 0;
    });
    for (size_t i = 0; i < n; ++i)
        info.lpFigInfo[i] = *items[i].info;
    // The list pointed at the places the entries had before.
    info.MakeFindList();
}

void CopyMoveFigInfo(TMoveFigInfo& dest, const TMoveFigInfo& source) {
    // The new record is completed in r before dest is touched: if an allocation throws, dest keeps
    // its contents, and dest may even be the source.
    TMoveFigInfo r = source;
    const int32_t n = source.lpFigInfo && source.nFigNum > 0 ? source.nFigNum : 0;
    std::unique_ptr<TFigInfo[]> entries(n > 0 ? new TFigInfo[n] : nullptr);
    if (n > 0)
        std::memcpy(static_cast<void*>(entries.get()), source.lpFigInfo, sizeof(TFigInfo) * size_t(n));
    r.nFigNum = n;
    r.lpFigInfo = entries.get();
    // r began as a member-by-member copy and still shares the source's find list. Dropping the
    // pointer makes MakeFindList build one of its own, and keeps the error path from freeing the
    // source's.
    r.FindList = nullptr;
    try {
        r.MakeFindList();
    } catch (...) {
        r.FreeFindList();
        throw;
    }
    FreeMoveFigInfo(dest);
    dest = r;
    // dest owns the array from here on; without the release it would be deleted at the end of this
    // function.
    entries.release();
}

void FreeMoveFigInfo(TMoveFigInfo& info) noexcept {
    info.FreeFindList();
    // The entries must come from new[]. Clearing the record afterwards makes a second call
    // harmless.
    delete[] info.lpFigInfo;
    info = TMoveFigInfo{};
}

void MakeMoveFigInfo(TMgrCtrl*, TPlotCtl* plot, int64_t param, TMoveFigInfo& info) {
    // 1. The previous table; the record is cleared but keeps its entry
    // array (zeroed) and its find list.
    TMoveFigInfo prev{};
    const TScopeRestore freePrev([&prev] { FreeMoveFigInfo(prev); });
    TFigInfoBucketList* const list = info.FindList;
    TFigInfo* entries = info.lpFigInfo;
    int32_t prevCount = 0;
    if (entries && info.nFigNum > 0) {
        CopyMoveFigInfo(prev, info);
        prevCount = info.nFigNum;
        std::memset(static_cast<void*>(entries), 0, sizeof(TFigInfo) * size_t(prevCount));
    } else {
        delete[] entries;
        entries = nullptr;
    }
    info = TMoveFigInfo{};
    info.lpFigInfo = entries;
    info.FindList = list;
    // The old entries have been zeroed or deleted, so what the list recorded about them no longer
    // holds.
    if (list)
        list->Clear();

    // 2. The move blocks.
    int32_t count = 0;
    for (TBlock* b = plot ? plot->lpTopBlock : nullptr; b; b = b->lpNext)
        if (brelIsMoveBlock(b))
            ++count;

    // 3. The reference placement.
    const TSetViewAngle* view = View0(plot);
    if (const TBlock* placed = GetPlacedBlockOfParam(plot, param)) {
        const TBlockSpInfo sp = placed->SpInfo;
        info.nScale = sp.SpScale;
        info.dAngle = sp.dSpAngle;
        info.dOrgX = sp.dSpX0;
        info.dOrgY = sp.dSpY0;
    } else if (view) {
        info.nScale = view->nScale;
        info.dAngle = view->dAngle;
        info.dOrgX = view->dX;
        info.dOrgY = view->dY;
    }

    // 4. The entry array, reused while it is large enough.
    if (!info.lpFigInfo || prevCount < count) {
        delete[] info.lpFigInfo;
        info.lpFigInfo = nullptr;
        if (count > 0)
            info.lpFigInfo = new TFigInfo[count]();
    }

    // 5, 6. One entry per move block, measured from view 0's paper margins.
    const double offX = view ? view->PaperSize.nLeft : 0.0;
    const double offY = view ? view->PaperSize.nTop : 0.0;
    int32_t filled = 0;
    try {
        for (TBlock* b = plot ? plot->lpTopBlock : nullptr; b && filled < count; b = b->lpNext)
            if (brelIsMoveBlock(b)) {
                FillFigInfo(plot, b, offX, offY, info.lpFigInfo[filled]);
                ++filled;
            }
    } catch (const std::exception&) {
        // The walk ends here; the entry it was filling is dropped.
        if (filled < count)
            info.lpFigInfo[filled] = TFigInfo{};
    }
    info.nFigNum = filled;

    // 7.
    info.MakeFindList();
    brelSortModifiedInfo(info);

    // 8. Every ancestor is widened over its non-empty descendants.
    for (int32_t i = 0; i < info.nFigNum; ++i) {
        const TFigInfo* child = &info.lpFigInfo[i];
        if (child->ParentBlock == 0)
            continue;
        // child climbs along with the walk, so each level is widened by the one just below it. A
        // child spanning x 10 to 20 fills an empty parent with 10 to 20, and a grandparent
        // spanning 0 to 5 then becomes 0 to 20. An empty child adds nothing, but its parent's own
        // extent still travels upwards.
        ForEachFigAncestor(info.FindList, child, [&](TFigInfo* a) {
            if (!child->isEmpty) {
                if (a->isEmpty) {
                    a->dMoveX = child->dMoveX;
                    a->dMoveY = child->dMoveY;
                    a->dWidth = child->dWidth;
                    a->dHeight = child->dHeight;
                    a->isEmpty = false;
                } else {
                    UniteFigExtent(*a, *child);
                }
            }
            child = a;
        });
    }

    // 9. Displacements against the previous table.
    for (int32_t i = 0; i < prev.nFigNum; ++i) {
        const TFigInfo& old = prev.lpFigInfo[i];
        // Matched by number, since sorting and added or removed blocks change the positions in the
        // array.
        if (TFigInfo* e = FindFigInfo(info.FindList, old.nNo)) {
            // These two hold the shift, not a size: an entry that was at x 10 and is now at 14
            // gets dMoveW 4. It runs after the widening, so a parent's shift includes what its
            // children did to its corner.
            e->dMoveW = e->dMoveX - old.dMoveX;
            e->dMoveH = e->dMoveY - old.dMoveY;
        }
    }
}

} // namespace kel

using namespace kel;

extern "C" {
KEL_EXPORT bool brelDovLeftTop(TMgrCtrl*, TPlotCtl* plot, double* left, double* top) {
    return kel::CBoundary(false, [&]() -> bool {
        double l = std::numeric_limits<double>::max(), t = std::numeric_limits<double>::max();
        bool any = false;
        // Goes over all blocks of the drawing, not just move blocks. A null plot ends like a
        // drawing without extents, and either output pointer may be null.
        if (plot)
            for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext) {
                double x, y, w, h;
                if (!GetBlockPaperExtent(plot, b, 0, 0, x, y, w, h))
                    continue;
                l = std::min(l, x);
                t = std::min(t, y);
                any = true;
            }
        if (left)
            *left = l;
        if (top)
            *top = t;
        return any;
    });
}
}
