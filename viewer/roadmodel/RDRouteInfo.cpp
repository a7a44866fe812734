#include "viewer/roadmodel/RDRouteInfo.h"

#include "viewer/roadmodel/RDRouteInfoList.h"

namespace kel {

// Shared design data is released by reference count: the entry drops its
// references and the last holder frees the data.
TRDRouteInfo::~TRDRouteInfo() = default;

std::int32_t TRDRouteInfo::ParentIndexOfDataFile(const TDataFileCtl* Ctl) const {
    return FParentList ? FParentList->IndexOf(Ctl) : -1;
}

std::int32_t TRDRouteInfo::ParentIndexOfRoute(const TRDRouteData* Route) const {
    return FParentList ? FParentList->IndexOfEntry(Route) : -1;
}

TRDRouteData* TRDRouteInfo::ParentItem(std::int32_t Index) const {
    return FParentList ? FParentList->GetItems(Index) : nullptr;
}

} // namespace kel
