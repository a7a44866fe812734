#pragma once
// The binding of the outside plan library (libkelplan.so in the program's
// folder, opened by its absolute path on first use and never unloaded) and
// the plan route records made from the routes its interface names.
#include "platform/kelplan/PlanInterface.h"
#include "viewer/roadmodel/RvinRoute.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

inline constexpr const char* kPlanLibraryName = "libkelplan.so";

// The folder the library is looked for in: the program's folder unless a
// folder was set (tests, hosts that install it elsewhere).
void SetPlanLibraryFolder(const std::string& Folder);
std::string PlanLibraryFile();

// Makes sure the library is loaded; answers whether a handle exists. With
// MustLoad a missing file raises EKelError "libkelplan.soが見つかりません"
// and a file that does not load the loader's error.
bool LoadPlanLibrary(bool MustLoad);
// The address of an entry of the loaded library, or nil.
void* GetPlanProc(const char* Name);
// How many times the library was opened in this process (0 or 1).
int PlanLibraryLoadCount();

// Nil when the entry is missing or the plan yields nothing.
void CreatePlanArgInterface(pln::IPlanInterfaceBase*& Intf, const std::string& PlanFile);
// Releases Intf (left nil); nothing, and no loading, for a nil interface.
void FreePlanArgInterface(pln::IPlanInterfaceBase*& Intf);

// An intersection route of the plan as the routes keep it: UTF-8 names and
// whole points (a trailing partial triple is dropped).
TDriveRoute DriveRouteFromPlan(const pln::TPlnDriveRoute& P);

struct TPlnRouteInfo_Rec {
    std::string FileName;
    bool Visible = false;
    std::int32_t OfkIndex = 0;
    std::int32_t JsfIndex = 0;
    std::int32_t CacheID = 0;
    void Init() { *this = TPlnRouteInfo_Rec{}; }
    // Init, then the route's values; a nil route leaves the record as it is.
    void ConvFrom(pln::IRefRoute* ARoute);
};

class TPlnRouteInfoList {
public:
    // The routes of both groups in order. Each record starts fresh; a nil
    // route is skipped (it does not repeat the record before it).
    std::int32_t MakeRouteInfo(pln::IPlanInterfaceBase* APlnInf);
    // The first record whose file name equals the name, ignoring case; -1.
    std::int32_t IndexOfName(const std::string& szFileName) const;
    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(FList.size()); }
    const TPlnRouteInfo_Rec& Items(std::int32_t i) const { return FList.at(static_cast<std::size_t>(i)); }
    void Add(const TPlnRouteInfo_Rec& r) { FList.push_back(r); }
    void Clear() { FList.clear(); }

private:
    std::vector<TPlnRouteInfo_Rec> FList;
};

} // namespace kel
