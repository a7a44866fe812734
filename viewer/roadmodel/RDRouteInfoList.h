#pragma once
// The route selection list of the display-data dialog: one entry per scene
// route (sharing its design data) plus entries for data files and Rvin
// routes the user adds. Loading goes through a narrow loader interface;
// errors come back as texts for the UI to show, never as boxes from here.
#include "viewer/roadmodel/RDRouteInfo.h"
#include "viewer/roadmodel/RvinRoute.h"

#include "engine/drawing/BrelPoint.h"
#include "platform/kelplan/PlanInterface.h"

#include <memory>
#include <string>
#include <vector>

namespace kel {

// What the list needs of the route loader, the nose linking and the scene.
class IRDRouteInfoLoader {
public:
    virtual ~IRDRouteInfoLoader() = default;
    // Reads the alignment of the data file (clearing the route on failure).
    virtual bool LoadAlignment(TRDRouteInfo& Route, TDataFileCtl* Ctl) = 0;
    // The other design files, existing ground, offsets and default settings.
    virtual void LoadDesignData(TRDRouteInfo& Route) = 0;
    virtual bool LoadFromRvinData(TRDRouteInfo& Route, TDataFileCtl* Ctl, const TDriveRoute& R,
                                  const std::string& Name) = 0;
    virtual void CheckEntryNose(TRDRouteInfo& /*Route*/) {}
    virtual void CheckNoseData(std::vector<TRDRouteInfo*>& /*Entries*/) {}
    virtual TDataFileCtl* GetProjectFileDataCtl(const std::string& /*FileName*/) { return nullptr; }
    // A Rvin intersection recorded in the scene route list.
    virtual void AddRvinIntersection(const std::string& /*Name*/, const TPointX& /*Centre*/) {}
};

class TRDRouteInfoList {
public:
    explicit TRDRouteInfoList(IRDRouteInfoLoader* ALoader = nullptr) : FLoader(ALoader) {}
    ~TRDRouteInfoList() = default;
    TRDRouteInfoList(const TRDRouteInfoList&) = delete;
    TRDRouteInfoList& operator=(const TRDRouteInfoList&) = delete;

    std::int32_t Add() { return Add2(nullptr, std::string()); }
    // With a data file the entry loads and owns its design data; -1 when
    // the alignment does not load, the message in LastError().
    std::int32_t Add2(TDataFileCtl* Ctl, const std::string& PlnName);
    // Loads Route from Ctl; false with ErrorText "「%s」は主要点ファイルが無効です".
    bool SetDataFileCtl(TRDRouteInfo& Route, TDataFileCtl* Ctl, const std::string& PlnName,
                        std::string& ErrorText);
    // The Rvin routes of the plan: intersections into the scene, each route
    // an entry; an entry that fails to load is dropped.
    void AddWinC(pln::IPlanInterfaceBase* APlnInf);
    void CheckNoseData();
    void Clear() { FList.clear(); }
    void Delete(std::int32_t Idx);
    void Exchange(std::int32_t a, std::int32_t b);
    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(FList.size()); }
    TRDRouteInfo* GetItems(std::int32_t Idx) const;
    std::int32_t IndexOf(const TDataFileCtl* Ctl) const;
    std::int32_t IndexOfEntry(const TRDRouteData* Entry) const;
    std::int32_t IndexOfFileName(const std::string& FileName) const;
    // The shown names of every entry that is not Rvin data.
    const std::vector<std::string>& NameStrings();
    // The plan file name without folder and extension.
    std::string PlnName() const;

    const std::string& LastError() const noexcept { return FLastError; }
    TACOperation FACOperation = TACOperation::acoNone;
    std::string FPlnFileName;

private:
    std::unique_ptr<TRDRouteInfo> NewEntry();
    IRDRouteInfoLoader* FLoader = nullptr;
    std::vector<std::unique_ptr<TRDRouteInfo>> FList;
    std::vector<std::string> FNameList;
    std::string FLastError;
};

// "「%s」は主要点ファイルが無効です" with the data file's shown name.
std::string InvalidAlignmentMessage(const std::string& Text);

} // namespace kel
