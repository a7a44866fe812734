#include "viewer/dialogs/DriveSettingsScene.h"

#include "platform/sys/KelError.h"
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"

namespace kel {

std::int32_t TSceneDriveRoutes::Count() const {
    std::int32_t n = 0;
    for (int i = 0; i < FRoutes.Count(); ++i)
        if (!FRoutes.Items(i)->IsRvinData()) ++n;
    return n;
}

std::int32_t TSceneDriveRoutes::SceneIndex(std::int32_t i) const {
    if (i < 0) return -1;
    const int s = FRoutes.IndexExcludeRvin(i);
    return s < FRoutes.Count() ? s : -1;
}

TRDRoute& TSceneDriveRoutes::Route(std::int32_t i) const {
    const std::int32_t s = SceneIndex(i);
    if (s < 0) throw EListError("List index out of bounds (" + std::to_string(i) + ")");
    return *FRoutes.Items(s);
}

std::string TSceneDriveRoutes::Name(std::int32_t i) const { return Route(i).Name(); }
TDriveInfo& TSceneDriveRoutes::DriveInfo(std::int32_t i) { return *Route(i).DriveInfo(); }

std::vector<std::string> TSceneDriveRoutes::AreaNames(std::int32_t i) const {
    TRDRoute& r = Route(i);
    std::vector<std::string> out;
    const int n = r.AreaCount();
    for (int a = 0; a < n; ++a)
        out.push_back(r.GetAreaName(a));
    return out;
}

std::vector<std::string> TSceneDriveRoutes::LaneNames(std::int32_t i, std::int32_t Area) const {
    const TFukuBlock* b = Route(i).CurFukuData();
    if (!b || Area < 0 || Area >= b->Count()) return {};
    return b->GetItems(Area).Names();
}

std::int32_t TSceneDriveRoutes::RunIdx(std::int32_t i, std::int32_t Area, bool Reverse) const {
    const TFukuBlock* b = Route(i).CurFukuData();
    if (!b || Area < 0 || Area >= b->Count()) return 0;
    const TFukuInfo& f = b->GetItems(Area);
    return Reverse ? f.RunIdxRev() : f.RunIdx();
}

void TSceneDriveRoutes::SetRunIdx(std::int32_t i, std::int32_t Area, bool Reverse, std::int32_t Value) {
    TFukuBlock* b = Route(i).CurFukuData();
    if (!b || Area < 0 || Area >= b->Count()) return;
    TFukuInfo& f = b->GetItems(Area);
    if (Value < 0 || Value >= f.Count()) return;
    if (Reverse)
        f.SetRunIdxRev(Value);
    else
        f.SetRunIdx(Value);
}

void TSceneDriveRoutes::OutputRange(std::int32_t i, double& SSta, double& ESta) const {
    const TRDRoute& r = Route(i);
    SSta = r.FPlotSSta;
    ESta = r.FPlotESta;
}

std::int32_t TSceneDriveRoutes::DesignSpeedCode(std::int32_t i) const {
    const TRDRoute& r = Route(i);
    return r.Syu() ? r.Syu()->kmh : 0;
}

} // namespace kel
