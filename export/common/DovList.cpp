#include "export/common/DovList.h"

#include "platform/sys/KelError.h"

namespace kel {

void TDovList2_p::AddDov(TPlotCtl* plot) {
    FItems.push_back({plot, TPointX(0, 0, 0), nullptr});
}

void TDovList2_p::AddDov(TPlotCtl* plot, const TPointX& org, const TBrelUCS* ucs) {
    FItems.push_back({plot, org, ucs});
}

const TDovList2_p::TItem& TDovList2_p::At(int32_t index) const {
    if (index < 0 || index >= nN())
        throw EKelError("TDovList2_p: index out of range");
    return FItems[size_t(index)];
}

TPlotCtl* TDovList2_p::GetlpPlot(int32_t index) const {
    return At(index).Plot;
}

void TDovList2_p::GetDovOrg(TPointX& org, int32_t index) const {
    org = At(index).Org;
}

const TBrelUCS* TDovList2_p::GetlpUCS(int32_t index) const {
    return At(index).UCS;
}

TDovList2_p TDovList2_p::FromList(const TDovList_p* list) {
    TDovList2_p r;
    if (list && list->lpPlot)
        for (int32_t i = 0; i < list->nN; ++i)
            r.AddDov(list->lpPlot[i]);
    return r;
}

TDovList2_p TDovList2_p::FromPlot(TPlotCtl* plot) {
    TDovList2_p r;
    r.AddDov(plot);
    return r;
}

} // namespace kel
