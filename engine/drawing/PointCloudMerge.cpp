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
            if (h->nType != BREL_POINTZ || h->lpSubHeader) {
                keep(h);
                h = next;
                continue;
            }
            TCloud& c = clouds[h->nLayer];
            if (!c.Head) {
                THeader* cloud = NewHeader();
                cloud->CopyHead(*h, true, true);
                cloud->bPlot = true;
                cloud->nType = BREL_POINTCLOUD;
                cloud->lpParent = b;
                cloud->lpData = BrelAllocMem(sizeof(TBrelPointCloud));
                if (p)
                    cloud->HeaderID = p->ID_Current++;
                c.Head = cloud;
                keep(cloud);
            }
            TPointXColor pt{};
            if (h->lpData)
                pt.Pnt = *static_cast<const TPointX*>(h->lpData);
            pt.nColor = h->nColor;
            pt.bPlot = true;
            pt.nAlign = 0;
            pt.nAllowZ = h->nAllowZ;
            c.Points.push_back(pt);
            if (h == current)
                currentGone = true;
            FreeHeader(h);
            h = next;
        }
        for (auto& [layer, c] : clouds) {
            auto* list = static_cast<TBrelPointCloud*>(c.Head->lpData);
            list->lpPoint = static_cast<TPointXColor*>(
                BrelAllocArray(c.Points.size() > 0 ? c.Points.size() : 1, sizeof(TPointXColor)));
            std::memcpy(static_cast<void*>(list->lpPoint), c.Points.data(),
                        sizeof(TPointXColor) * c.Points.size());
            list->nN = static_cast<int32_t>(c.Points.size());
        }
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

} // namespace kel
