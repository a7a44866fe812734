#include "viewer/roadview/ui/StandAloneHost.h"

#include "viewer/earthwork/AOCalcStd.h"
#include "viewer/roadview/ui/BusyNow.h"
#include "viewer/scene/PlanSlopeStep.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/slopegen/OrvODNNorimen20.h"
#include "viewer/structures/SlopeStructData.h"

#include "core/base/ProjectLib.h"
#include "platform/sys/Codec.h"

#include <filesystem>
#include <mutex>

namespace kel {

std::string TStandAloneHost::TFiles::SoughtFileName(const std::string& FileName) {
    // The stored path may be another machine's: both separators end a folder.
    const std::size_t cut = FileName.find_last_of("/\\");
    const std::string name = cut == std::string::npos ? FileName : FileName.substr(cut + 1);
    if (Folder.empty() || name.empty())
        return FileName;
    return (std::filesystem::path(Folder) / name).string();
}

TDataFileCtl* TStandAloneHost::TFiles::GetProjectFileDataCtl(const std::string& FileName) {
    // A record of the project whose file is gone (kept from before the
    // folder moved) does not count.
    TDataFileCtl* ctl = kel::GetProjectFileDataCtl(FileName);
    std::error_code ec;
    if (ctl && ctl->lpName && std::filesystem::is_regular_file(Utf16ToUtf8(ctl->lpName), ec))
        return ctl;
    const std::string beside = SoughtFileName(FileName);
    TDataFileCtl* moved = beside == FileName ? nullptr : kel::GetProjectFileDataCtl(beside);
    return moved ? moved : ctl;
}

namespace {

// The hooks of the route build from design data, which only the hosted mode
// makes: the route caches collect the ramp stations over the models'
// width-edge rows, the structure slopes read the routes' structure data.
// Once, with the first host, rather than in the viewer library's start
// list: a start on a scene file makes no host and installs neither. They
// read no settings.
void StartProjectRouteHooks() {
    static std::once_flag once;
    std::call_once(once, [] {
        InstallCollectNoseSta();
        InstallAoCesDataMaker();
    });
}

} // namespace

TStandAloneHost::TStandAloneHost()
    : FEarthwork(TEarthworkSettings::OfModels([this](const TRDRouteData& R) { return FReaders.Model(R); })) {
    StartProjectRouteHooks();
    FServices.ProjectFiles = &FFiles;
    FServices.Slopes = &FSlopes;
    FServices.Noses = &FNoses;
    FServices.Railway = &FRailway;
    FServices.Structures = &FStructures;
    FServices.Readers = &FReaders;
    FServices.Norimen3D = &FNorimen3D;
    FServices.SlopeSections = &FNorimen3D;
    FServices.Earthwork = &FEarthwork;
    // Slope generation tells what it is busy with on the busy form.
    SetSlopeBusyTextProc([](const std::string& Text) { SetBusyText(Text); });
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
    FFiles.Folder = std::filesystem::path(ec ? SettingsFile : settings).parent_path().string();
    Form.APEDATA()->SetRouteServices(&FServices);
    Form.APEDATA()->RouteList()->SetRouteServices(&FServices);
    // The plan-3D mode shows the slopes of the scene's 3D slope plan.
    InstallPlanSlopes(*Form.APEDATA());
    if (!Form.InitForm(ctl, std::move(CloseProc)))
        return false;
    // The panel was last painted before the scene was built into it: the
    // first frame of the built scene is asked for once the build is done.
    Form.GLRepaint();
    return true;
}

} // namespace kel
