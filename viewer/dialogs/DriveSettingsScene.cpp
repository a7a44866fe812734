/*
 * Offers the scene's route list to the drive settings dialog as a shorter list without the routes
 * flagged IsRvinData, so a dialog index can differ from a scene index. SceneIndex translates
 * between the two; Route builds on it and throws on a bad index, and most per-route accessors go
 * through Route. Nothing is cached, so a change in FRoutes shows at the next call.
 */
#include "viewer/dialogs/DriveSettingsScene.h"

#include "platform/sys/KelError.h"
#include "viewer/dialogs/DriveIcGrid.h"
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"

namespace kel {

std::int32_t TSceneDriveRoutes::Count() const {
    std::int32_t n = 0;
    for (int i = 0; i < FRoutes.Count(); ++i)
        if (!FRoutes.Items(i)->IsRvinData())
            ++n;
    return n;
}

std::int32_t TSceneDriveRoutes::SceneIndex(std::int32_t i) const {
    // Negative indexes are answered here, so IndexExcludeRvin is only asked for zero and up.
    if (i < 0)
        return -1;
    const int s = FRoutes.IndexExcludeRvin(i);
    // A result at or past the end of the scene list means there is no such ordinary route.
    return s < FRoutes.Count() ? s : -1;
}

TRDRoute& TSceneDriveRoutes::Route(std::int32_t i) const {
    const std::int32_t s = SceneIndex(i);
    if (s < 0)
        throw EListError("List index out of bounds (" + std::to_string(i) + ")");
    return *FRoutes.Items(s);
}

std::string TSceneDriveRoutes::Name(std::int32_t i) const {
    return Route(i).Name();
}
TDriveInfo& TSceneDriveRoutes::DriveInfo(std::int32_t i) {
    return *Route(i).DriveInfo();
}

std::vector<std::string> TSceneDriveRoutes::AreaNames(std::int32_t i) const {
    TRDRoute& r = Route(i);
    std::vector<std::string> out;
    const int n = r.AreaCount();
    for (int a = 0; a < n; ++a)
        out.push_back(r.GetAreaName(a));
    return out;
}

std::vector<std::string> TSceneDriveRoutes::LaneNames(std::int32_t i, std::int32_t Area) const {
    return RouteLaneNames(Route(i), Area);
}

std::int32_t TSceneDriveRoutes::RunIdx(std::int32_t i, std::int32_t Area, bool Reverse) const {
    return RouteRunIdx(Route(i), Area, Reverse);
}

void TSceneDriveRoutes::SetRunIdx(std::int32_t i, std::int32_t Area, bool Reverse, std::int32_t Value) {
    SetRouteRunIdx(Route(i), Area, Reverse, Value);
}

// Gives null for an index outside the list, where Route would throw.
TRDRouteData* TSceneDriveRoutes::RouteData(std::int32_t i) {
    const std::int32_t s = SceneIndex(i);
    return s < 0 ? nullptr : FRoutes.Items(s);
}

// Bypasses the filter, so positions here are scene indexes.
std::vector<TRDRouteData*> TSceneDriveRoutes::AllRoutes() {
    std::vector<TRDRouteData*> out;
    for (int k = 0; k < FRoutes.Count(); ++k)
        out.push_back(FRoutes.Items(k));
    return out;
}

void TSceneDriveRoutes::OutputRange(std::int32_t i, double& SSta, double& ESta) const {
    const TRDRoute& r = Route(i);
    SSta = r.FPlotSSta;
    ESta = r.FPlotESta;
}

std::int32_t TSceneDriveRoutes::DesignSpeedCode(std::int32_t i) const {
    const TRDRoute& r = Route(i);
    // 0 stands for a route without a Syu record.
    return r.Syu() ? r.Syu()->kmh : 0;
}

} // namespace kel
