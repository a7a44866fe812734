#include "engine/drawing/PointCloudMerge.h"

#include <cstring>
#include <map>
#include <vector>

namespace kel {

namespace {

// A loose point: a 3D point with no sub-figures.
bool LoosePoint(const THeader& h) {
    return h.nType == BREL_POINTZ && !h.lpSubHeader;
}

// The cloud of block b whose attributes are those of its layer's first point.
THeader* NewCloud(TPlotCtl* p, TBlock* b, const THeader& first) {
    THeader* cloud = NewHeader();
    cloud->CopyHead(first, true, true);
    cloud->bPlot = true;
    cloud->nType = BREL_POINTCLOUD;
    cloud->lpParent = b;
    cloud->lpData = BrelAllocMem(sizeof(TBrelPointCloud));
    if (p)
        cloud->HeaderID = p->ID_Current++;
    return cloud;
}

TPointXColor CloudPoint(const THeader& h) {
    TPointXColor pt{};
    if (h.lpData)
        pt.Pnt = *static_cast<const TPointX*>(h.lpData);
    pt.nColor = h.nColor;
    pt.bPlot = true;
    pt.nAlign = 0;
    pt.nAllowZ = h.nAllowZ;
    return pt;
}

void FillCloud(THeader* cloud, const std::vector<TPointXColor>& points) {
    auto* list = static_cast<TBrelPointCloud*>(cloud->lpData);
    list->lpPoint = static_cast<TPointXColor*>(
        BrelAllocArray(points.size() > 0 ? points.size() : 1, sizeof(TPointXColor)));
    std::memcpy(static_cast<void*>(list->lpPoint), points.data(), sizeof(TPointXColor) * points.size());
    list->nN = static_cast<int32_t>(points.size());
}

} // namespace

void MergePointsToClouds(TPlotCtl* p) {
    if (!p)
        return;
    // Each block's chain linked again figure by figure, every figure given
    // to the gather as a read gives it; a block's clouds get their points
    // once its chain is walked.
    TPointCloudGather clouds(p);
    for (TBlock* b = p->lpTopBlock; b; b = b->lpNext) {
        THeader* const current = b->lpCurrent;
        bool currentGone = false;
        THeader* h = b->lpTop;
        THeader* next = nullptr;
        b->lpTop = nullptr;
        b->lpLast = nullptr;
        b->lpCurrent = nullptr;
        try {
            while (h) {
                next = h->lpNext;
                THeader* const before = b->lpLast;
                (before ? before->lpNext : b->lpTop) = h;
                h->lpNext = nullptr;
                b->lpLast = h;
                const bool isCurrent = h == current;
                if (clouds.Take(b, h, before) && isCurrent)
                    currentGone = true;
                h = next;
            }
        } catch (...) {
            // Out of memory part way: the figures not walked follow the
            // chain's end again, the last of them current; then report.
            if (h) {
                b->lpLast->lpNext = next;
                while (b->lpLast->lpNext)
                    b->lpLast = b->lpLast->lpNext;
            }
            b->lpCurrent = b->lpLast;
            NoteChainEdit();
            throw;
        }
        clouds.Finish();
        NoteChainEdit();
        b->lpCurrent = currentGone ? b->lpLast : current;
    }
}

bool TPointCloudGather::Take(TBlock* b, THeader* h, THeader* before) {
    if (!LoosePoint(*h))
        return false;
    auto& [cloud, points] = FClouds[{b, h->nLayer}];
    points.push_back(CloudPoint(*h));
    THeader* made = nullptr;
    if (!cloud) {
        try {
            made = NewCloud(FPlot, b, *h);
        } catch (...) {
            points.pop_back();
            throw;
        }
        cloud = made;
    }
    // The point leaves the chain's end; the first of its layer leaves its
    // place to the cloud.
    (before ? before->lpNext : b->lpTop) = nullptr;
    b->lpLast = before;
    if (made)
        LinkAtChainEnd(b, made);
    if (b->lpCurrent == h)
        b->lpCurrent = b->lpLast;
    NoteChainEdit();
    FreeHeader(h);
    return true;
}

void TPointCloudGather::Finish() {
    for (auto& [key, c] : FClouds)
        FillCloud(c.first, c.second);
    FClouds.clear();
}

} // namespace kel
