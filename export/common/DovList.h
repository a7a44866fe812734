#pragma once
// The drawing lists an export is handed: the plain record of a count and an
// array of drawings (TDovList_p, as the exports take it), and the list of a
// main drawing with the drawings inserted into it, each with its origin and
// user coordinate system (TDovList2_p). Both only point to drawings the
// caller keeps.
#include "engine/drawing/BrelUCS.h"
#include "engine/drawing/PlotCtl.h"

#include <cstdint>
#include <vector>

namespace kel {

#pragma pack(push, 1)
struct TDovList_p {
    int32_t nN;
    TPlotCtl** lpPlot;
};
#pragma pack(pop)
static_assert(sizeof(TDovList_p) == 12);
using PDovList_p = TDovList_p*;

class TDovList2_p {
public:
    // A drawing at origin 0 without a coordinate system.
    void AddDov(TPlotCtl* plot);
    void AddDov(TPlotCtl* plot, const TPointX& org, const TBrelUCS* ucs);
    int32_t nN() const noexcept { return int32_t(FItems.size()); }
    TPlotCtl* GetlpPlot(int32_t index) const;
    void GetDovOrg(TPointX& org, int32_t index) const;
    const TBrelUCS* GetlpUCS(int32_t index) const;
    // The drawings of a plain list, each at origin 0.
    static TDovList2_p FromList(const TDovList_p* list);
    static TDovList2_p FromPlot(TPlotCtl* plot);

private:
    struct TItem {
        TPlotCtl* Plot;
        TPointX Org;
        const TBrelUCS* UCS;
    };
    const TItem& At(int32_t index) const;
    std::vector<TItem> FItems;
};

} // namespace kel
