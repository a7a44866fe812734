#include "viewer/roadview/ui/StandAloneHost.h"

#include "viewer/scene/TeskAPE.h"

#include "core/base/ProjectLib.h"

#include <filesystem>

namespace kel {

TDataFileCtl* TStandAloneHost::TFiles::GetProjectFileDataCtl(const std::string& FileName) {
    return kel::GetProjectFileDataCtl(FileName);
}

TStandAloneHost::TStandAloneHost() {
    FServices.ProjectFiles = &FFiles;
    FServices.Slopes = &FSlopes;
    FServices.Railway = &FRailway;
    AllowProjectStub();
    EnterProjectStub();
}

TStandAloneHost::~TStandAloneHost() {
    LeaveProjectStub();
    DisallowProjectStub();
}

bool TStandAloneHost::Open(TTeskRD00Form& Form, const std::string& SettingsFile, TRDCloseProc CloseProc) {
    std::error_code ec;
    const std::string settings = std::filesystem::absolute(SettingsFile, ec).lexically_normal().string();
    TDataFileCtl* ctl = FRecords.AddDmyDataFileCtl(ec ? SettingsFile : settings);
    Form.APEDATA()->SetRouteServices(&FServices);
    Form.APEDATA()->RouteList()->SetRouteServices(&FServices);
    return Form.InitForm(ctl, std::move(CloseProc));
}

} // namespace kel
