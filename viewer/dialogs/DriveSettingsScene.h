#pragma once
// The drive settings dialog's view of a scene's route list: the ordinary
// routes (named-point routes are left out) with their drive settings,
// cross-section areas and lanes.
#include "viewer/dialogs/DriveSettings.h"

#include <functional>

namespace kel {

class TRDRouteList;
class TRDRoute;

class TSceneDriveRoutes : public IDriveSettingsRoutes {
public:
    explicit TSceneDriveRoutes(TRDRouteList& Routes) : FRoutes(Routes) {}
    std::int32_t Count() const override;
    std::string Name(std::int32_t i) const override;
    std::int32_t SceneIndex(std::int32_t i) const override;
    TDriveInfo& DriveInfo(std::int32_t i) override;
    std::vector<std::string> AreaNames(std::int32_t i) const override;
    std::vector<std::string> LaneNames(std::int32_t i, std::int32_t Area) const override;
    std::int32_t RunIdx(std::int32_t i, std::int32_t Area, bool Reverse) const override;
    void SetRunIdx(std::int32_t i, std::int32_t Area, bool Reverse, std::int32_t Value) override;
    void OutputRange(std::int32_t i, double& SSta, double& ESta) const override;
    std::int32_t DesignSpeedCode(std::int32_t i) const override;
    std::vector<std::string> RvinNames() const override {
        return RvinNamesSource ? RvinNamesSource() : std::vector<std::string>{};
    }
    // The intersection names of the scene, from whoever holds them.
    std::function<std::vector<std::string>()> RvinNamesSource;
    TRDRouteData* RouteData(std::int32_t i) override;
    std::vector<TRDRouteData*> AllRoutes() override;

private:
    // EListError outside the listed routes.
    TRDRoute& Route(std::int32_t i) const;
    TRDRouteList& FRoutes;
};

} // namespace kel
