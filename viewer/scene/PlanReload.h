#pragma once
// Bringing a hosted scene up to date with its design data: a road master
// file changed since the scene was saved, and the routes and intersections
// of the plan (through the outside plan library's interface). The plan
// library itself is reached by the caller; these routines take its
// interface, so that a stand-in answers in tests.
#include "platform/kelplan/PlanInterface.h"

#include "engine/drawing/BrelPoint.h"
#include "viewer/scene3d/RDTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kel {

class TTeskAPE;
class TPolylineList;
class TStaRange;
class TRDDmyDataFileCtl;
class TRDRoute;
class TRDRouteData;
class TPlnRouteInfoList;
struct TPlnRouteInfo_Rec;
struct TDataFileCtl;
struct TDriveRoute;

// The file counts as unchanged when its year is 2000 or when its year,
// month, day, hour, minute and second equal the scene's (day of the week
// and milliseconds are not compared).
bool MstFileUnchanged(const TSystemTime& File, const TSystemTime& Scene);

inline constexpr const char* kMstUpdateQuestion =
    "マスタ設定に変更があります。マスタ設定の変更を走行データへ更新しますか？\r\n"
    "※同じデータ名称が複数存在する項目は更新されません";

// When the master file (empty: the default "TeskROAD.MST") changed and
// its lists differ from the scene's master, asks (AskUpdate, true for Yes)
// and on Yes copies the file's entries into the scene's master. True when
// the scene's master was updated; a file that cannot be read changes
// nothing.
bool UpdateAPEMST(TTeskAPE& Doc, const std::function<bool()>& AskUpdate, const std::string& MstFile = "");

// An intersection of the scene: its name and centre point.
struct TRvinInfo {
    std::string Name;
    TPointX Center;
};

struct TPlanReloadHost {
    // The railway host: no intersections and no linked drawings.
    bool RailwayHost = false;
    // The project's data-file record of a data file; nil when it cannot be
    // obtained (that plan route is skipped).
    std::function<TDataFileCtl*(const std::string& FileName)> DataFileCtl;
    // Loads a new route from its record (default: the route's own loader).
    std::function<bool(TRDRoute& Route, TDataFileCtl* Ctl)> LoadRoute;
    // Loads an intersection route (default: the route's own loader).
    std::function<bool(TRDRoute& Route, TDataFileCtl* Ctl, const TDriveRoute& Data, const std::string& Name)>
        LoadRvinRoute;
    // Rebuilds the plan-link drawings, the outline and the exclusion
    // ranges; run before and after outside the railway host.
    std::function<void()> UpdateLinkApt3D;
};

// Synchronises the scene's routes with the plan's: routes the plan no
// longer shows are deleted (the interchange lists naming them cleared),
// shown routes the scene lacks are added, each shown route's block
// indexes are clamped to its data, intersection routes follow the plan's
// intersections. False (nothing changed) without an interface or when no
// plan route is shown with a cross-section block. Rvins receives the
// intersection list.
bool ReLoadPlanARAData(TTeskAPE& Doc, pln::IPlanInterfaceBase* PlnInf, const TPlanReloadHost& Host,
                       std::vector<TRvinInfo>* Rvins = nullptr);

// What the plan library needs to build the drawings linked to the plan.
enum class TPlan3DPrdInfo : std::uint8_t { Make3DPLAN, Make3DROAD };
enum class TMakeZuPlanMode : std::uint8_t {
    plnMakeZuModeNone,
    plnMakeZuMode2D,
    plnMakeZuMode2DPlan,
    plnMakeZuMode3DPlan
};
struct TPlan3DInfo {
    std::string Path; // the plan file without its extension
    std::uint32_t Bunri = 0, Romen = 0, RokaSoku = 0, Surface = 0, Rokata = 0, Hodou = 0, Hogo = 0, Other = 0,
                  Kiri1 = 0, KdnKiri1 = 0, Kiri2 = 0, KdnKiri2 = 0, Mori1 = 0, KdnMori1 = 0, Mori2 = 0,
                  KdnMori2 = 0, SlpKiri = 0, SlpMori = 0;
    double dSlpKiri = 0, dSlpMori = 0;
    TPlan3DPrdInfo MakePrdInfo = TPlan3DPrdInfo::Make3DROAD;
    bool Noriflg = false;
    TMakeZuPlanMode MakeZuPlanMode = TMakeZuPlanMode::plnMakeZuModeNone;
};
// The record from the scene: colours and slope ratios of the master's first
// colour entry, the drawing mode by the slope mode.
TPlan3DInfo MakePlan3DInfo(TTeskAPE& Doc);

// The linked-drawing answers of the plan library.
class IPlanLinkSource {
public:
    virtual ~IPlanLinkSource() = default;
    virtual void Prepare() = 0;
    // The drawing files and outline polylines linked to the plan; false
    // when it has none.
    virtual bool LinkedDrawings(std::vector<std::string>& Files, TPolylineList& Outer,
                                const TPlan3DInfo& Info) = 0;
    // The stations of a route's data file the plan excludes, by kind (0 the
    // road model's, 1 the slopes'), into an empty range.
    virtual void ExcludeRange(const std::string& RouteFile, int Kind, TStaRange& Out) = 0;
};

// The progress display shown while the plan library builds the linked
// drawings: started after the source prepared, finished in every case.
class ILinkProgress {
public:
    virtual ~ILinkProgress() = default;
    virtual void Start() = 0;
    virtual void Finish() = 0;
};

// Clears the plan-link drawings, the plan outline and every route's
// exclusion ranges; then, with a source, takes its linked drawings (files
// that exist, each as a record of Records), outline and exclusion ranges.
// The drawing engine's colour mode is 80 and Progress is shown meanwhile;
// both are restored also when a step fails.
void UpdateLinkApt3D(TTeskAPE& Doc, IPlanLinkSource* Source, TRDDmyDataFileCtl& Records,
                     ILinkProgress* Progress = nullptr);

// The route's data file name; empty without one.
std::string RouteFileName(const TRDRouteData& R);
// A plan row is shown when visible with a cross-section block.
bool PlanRouteShown(const TPlnRouteInfo_Rec& r);
// Whether a shown row of the plan names the file (ignoring case).
bool PlanShowsFile(const TPlnRouteInfoList& Plan, const std::string& FileName);
// Block index Idx kept within 0 .. Count - 1.
std::int32_t ClampBlock(std::int32_t Idx, std::int32_t Count);

// The plan file's name without folder and extension.
std::string PlanBaseName(const std::string& PlnFileName);
// Every route's plan name := the plan file's base name.
void ReSetRoutePlanName(TTeskAPE& Doc);

} // namespace kel
