#pragma once
// An entry of the route selection list: a full route data object that
// shares the design data of the scene route it was copied from while the
// display-data dialog is open. Sharing is by shared ownership, so whichever
// of route and entry goes first, the other keeps valid data.
#include "viewer/roadmodel/RDRouteData.h"

namespace kel {

class TRDRouteInfoList;

class TRDRouteInfo : public TRDRouteData {
public:
    explicit TRDRouteInfo(TRDRouteInfoList* ParentList = nullptr) : FParentList(ParentList) {}
    ~TRDRouteInfo() override;

    TRDRouteInfoList* ParentList() const noexcept { return FParentList; }
    // The list slots answered from the selection list (−1 or nil for an
    // entry in no list).
    std::int32_t ParentIndexOfDataFile(const TDataFileCtl* Ctl) const override;
    std::int32_t ParentIndexOfRoute(const TRDRouteData* Route) const override;
    TRDRouteData* ParentItem(std::int32_t Index) const override;
    // The operation mode of the list's scene document, set by the list.
    TACOperation GetACOperation() const override { return FACOperation; }
    void SetACOperation(TACOperation Op) noexcept { FACOperation = Op; }
    // The design data is shared with a scene route.
    bool ShareSyu() const noexcept { return FShareSyu; }
    void SetShareSyu(bool v) noexcept { FShareSyu = v; }

private:
    TRDRouteInfoList* FParentList = nullptr;
    TACOperation FACOperation = TACOperation::acoNone;
    bool FShareSyu = false;
};

} // namespace kel
