#include "viewer/roadmodel/PlanLibrary.h"

#include "core/base/AppPaths.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace kel {

namespace {
void* gHandle = nullptr;
int gLoads = 0;
std::string gFolder;

std::string UpperAscii(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}
} // namespace

void SetPlanLibraryFolder(const std::string& Folder) {
    gFolder = Folder;
}

std::string PlanLibraryFile() {
    std::string folder = gFolder;
    if (folder.empty())
        folder = std::filesystem::path(dwaGetAppFileName(true, kRailwayProgramName)).parent_path().string();
    return (std::filesystem::absolute(folder) / kPlanLibraryName).string();
}

bool LoadPlanLibrary(bool MustLoad) {
    if (gHandle)
        return true;
    const std::string file = PlanLibraryFile();
    std::error_code ec;
    if (MustLoad && !std::filesystem::is_regular_file(file, ec))
        throw EKelError(std::string(kPlanLibraryName) + "が見つかりません");
    gHandle = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!gHandle && MustLoad) {
        gHandle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (gHandle)
            ++gLoads;
    }
    if (MustLoad && !gHandle) {
        const char* err = dlerror();
        throw EKelError(err ? err : file);
    }
    return gHandle != nullptr;
}

void* GetPlanProc(const char* Name) {
    return gHandle ? dlsym(gHandle, Name) : nullptr;
}

int PlanLibraryLoadCount() {
    return gLoads;
}

void CreatePlanArgInterface(pln::IPlanInterfaceBase*& Intf, const std::string& PlanFile) {
    Intf = nullptr;
    LoadPlanLibrary(true);
    if (auto* proc = reinterpret_cast<pln::TPlnCreateArgInterface>(GetPlanProc("plnCreateArgInterface"))) {
        const std::u16string name = Utf8ToUtf16(PlanFile);
        proc(&Intf, name.c_str());
    }
}

void FreePlanArgInterface(pln::IPlanInterfaceBase*& Intf) {
    if (!Intf)
        return;
    LoadPlanLibrary(true);
    if (auto* proc = reinterpret_cast<pln::TPlnFreeArgInterface>(GetPlanProc("plnFreeArgInterface")))
        proc(&Intf);
}

void TPlnRouteInfo_Rec::ConvFrom(pln::IRefRoute* ARoute) {
    if (!ARoute)
        return;
    Init();
    std::u16string name;
    ARoute->FileName(name);
    FileName = Utf16ToUtf8(name);
    Visible = ARoute->Visible();
    OfkIndex = ARoute->OfkIndex();
    JsfIndex = ARoute->JsfIndex();
    CacheID = ARoute->CacheID();
}

std::int32_t TPlnRouteInfoList::MakeRouteInfo(pln::IPlanInterfaceBase* APlnInf) {
    FList.clear();
    if (!APlnInf)
        return 0;
    const auto group = [&](std::int32_t n,
                           void (pln::IPlanInterfaceBase::*get)(pln::IRefRoute*&, std::int32_t)) {
        for (std::int32_t i = 0; i < n; ++i) {
            pln::IRefRoute* r = nullptr;
            (APlnInf->*get)(r, i);
            if (!r)
                continue;
            TPlnRouteInfo_Rec rec;
            rec.ConvFrom(r);
            FList.push_back(rec);
        }
    };
    group(APlnInf->RouteCount1(), &pln::IPlanInterfaceBase::Route1);
    group(APlnInf->RouteCount2(), &pln::IPlanInterfaceBase::Route2);
    return 0;
}

std::int32_t TPlnRouteInfoList::IndexOfName(const std::string& szFileName) const {
    const std::string key = UpperAscii(szFileName);
    for (std::size_t i = 0; i < FList.size(); ++i)
        if (UpperAscii(FList[i].FileName) == key)
            return static_cast<std::int32_t>(i);
    return -1;
}

TDriveRoute DriveRouteFromPlan(const pln::TPlnDriveRoute& P) {
    TDriveRoute r;
    r.ID = P.ID;
    r.Name = Utf16ToUtf8(P.Name);
    r.InSyuName = Utf16ToUtf8(P.InSyuName);
    r.OutSyuName = Utf16ToUtf8(P.OutSyuName);
    r.InSyuSkhk = P.InSyuSkhk;
    for (std::size_t i = 0; i + 2 < P.Points.size(); i += 3)
        r.Points.push_back({P.Points[i], P.Points[i + 1], P.Points[i + 2]});
    r.StopSta = P.StopSta;
    return r;
}

} // namespace kel
