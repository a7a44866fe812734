#pragma once
// After loading: loose 3D points of a block are gathered into one point
// cloud per layer, placed where the first point of that layer stood.
#include "engine/drawing/PlotCtl.h"

#include <map>
#include <utility>
#include <vector>

namespace kel {

// Points with sub-figures and other figures stay where they are.
void MergePointsToClouds(TPlotCtl* p);

// The same merge done while a drawing is read, figure by figure as each is
// appended to its block, so that the chains are not walked again after:
// Take is given each figure just linked at the end of its block's chain
// (before: the figure linked before it), Finish gives the clouds their
// points once all are read. The result is that of MergePointsToClouds
// after the read, provided no figure is given sub-figures once taken.
class TPointCloudGather {
public:
    explicit TPointCloudGather(TPlotCtl* p) : FPlot(p) {}
    // A loose point is freed (its place given to its layer's cloud if it is
    // the first of it); true when h was taken so.
    bool Take(TBlock* b, THeader* h, THeader* before);
    void Finish();

private:
    TPlotCtl* FPlot;
    std::map<std::pair<TBlock*, uint16_t>, std::pair<THeader*, std::vector<TPointXColor>>> FClouds;
};

} // namespace kel
