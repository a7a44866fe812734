#include "engine/drawing/PointCloudMerge.h"

#include <cstring>
#include <map>
#include <vector>

namespace kel {

namespace {

struct TCloud {
    THeader* Head = nullptr;
    std::vector<TPointXColor> Points;
};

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

void MergeBlock(TPlotCtl* p, TBlock* b) {
    std::map<uint16_t, TCloud> clouds;
    THeader* current = b->lpCurrent;
    bool currentGone = false;
    // One walk of the chain: a kept figure is linked after the last one
    // kept, a merged point is left out, the first of its layer giving its
    // place to the layer's cloud.
    THeader* last = nullptr;
    auto keep = [&](THeader* h) {
        (last ? last->lpNext : b->lpTop) = h;
        last = h;
    };
    auto close = [&] {
        (last ? last->lpNext : b->lpTop) = nullptr;
        b->lpLast = last;
        NoteChainEdit();
    };
    try {
        for (THeader* h = b->lpTop; h;) {
            THeader* next = h->lpNext;
            if (!LoosePoint(*h)) {
                keep(h);
                h = next;
                continue;
            }
            TCloud& c = clouds[h->nLayer];
            if (!c.Head) {
                c.Head = NewCloud(p, b, *h);
                keep(c.Head);
            }
            c.Points.push_back(CloudPoint(*h));
            if (h == current)
                currentGone = true;
            FreeHeader(h);
            h = next;
        }
        for (auto& [layer, c] : clouds)
            FillCloud(c.Head, c.Points);
    } catch (...) {
        // Out of memory part way: the chain ends with what is kept, then report.
        close();
        b->lpCurrent = b->lpLast;
        throw;
    }
    close();
    if (currentGone)
        b->lpCurrent = b->lpLast;
}

} // namespace

void MergePointsToClouds(TPlotCtl* p) {
    if (!p)
        return;
    for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        MergeBlock(p, b);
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
