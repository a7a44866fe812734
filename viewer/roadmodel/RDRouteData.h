#pragma once
// The data of one route of a road scene: its name, its data-file record,
// its alignment, the display and build switches with their defaults, the
// drawing-output indices and pitches, and the installed-object and sign rows
// as the scene file carries them. The loader from the route's data files
// and the geometry queries build on this class.
#include "viewer/roadmodel/DriveIcList.h"
#include "viewer/roadmodel/DriveInfo.h"
#include "viewer/roadmodel/IcStaList.h"
#include "viewer/roadmodel/RoadModelServices.h"
#include "viewer/roadmodel/RoadsideRows.h"
#include "viewer/roadmodel/RouteBlocks.h"
#include "viewer/roadmodel/RouteHeights.h"
#include "viewer/roadmodel/RouteModelInfo.h"
#include "viewer/roadmodel/RouteNoseRanges.h"
#include "viewer/roadmodel/RouteQueries.h"
#include "viewer/roadmodel/RouteSlopes.h"
#include "viewer/roadmodel/RvinRoute.h"
#include "viewer/roadmodel/StationRounding.h"
#include "viewer/scene3d/FukuInfo.h"
#include "viewer/scene3d/RDTypes.h"
#include "viewer/scene3d/SignInfo.h"

#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "core/records/TeskSyu.h"
#include "core/values/StaList.h"
#include "core/values/StaRange.h"
#include "core/values/VoClass.h"

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TStream;
class TOfkData;
class TJsfData;
class THeiData;
class TTeskOdnNrCache;
class TGenkyou;
class TNinData;
class TJBDData;
class TRDRouteInfo;
struct TRDRouteRecord;
struct TPlotCtl;
class TCNoseData;
class TRailList;
class TRailData;
class TMakePolyline;
struct TTeskAR1;
struct TRDMakeModelInfo;
struct TOfkSingleData;
struct TTeskOFK_BLOCK;
struct TTeskJSF_BLOCK;

// Installed-object and sign rows as the scene file carries them: the bytes
// of their stream are kept as read and written back unchanged (the row
// classes themselves are TSecchiData and TSignData).
struct TRawRowData {
    std::vector<std::uint8_t> Bytes;
    bool Empty() const noexcept { return Bytes.empty(); }
    void Clear() { Bytes.clear(); }
    void SaveToStream(TStream& S) const;
    // Takes the rest of S.
    void LoadFromStream(TStream& S);
};

// Bits of the further display switches.
enum TPlotBit : int {
    pbKimen = 0,
    pbRail = 1,
    pbMakuragi = 2,
    pbBrd = 3,
    pbTnl = 4,
    pbRailData = 5,
    pbTrolley = 6,
    pbCLM = 7,
    pbBox = 8,
};

class TRDRouteData {
public:
    TRDRouteData();
    virtual ~TRDRouteData();
    TRDRouteData(const TRDRouteData&) = delete;
    TRDRouteData& operator=(const TRDRouteData&) = delete;

    virtual TACOperation GetACOperation() const { return TACOperation::acoNone; }
    // Forgets the data file, the name, the alignment and the rows; switches,
    // pitches and the plan name stay.
    virtual void Clear();

    // ---- identity
    TDataFileCtl* DataFileCtl() const noexcept { return FDataFile; }
    void SetDataFileCtl(TDataFileCtl* p) noexcept { FDataFile = p; }
    const std::string& Name() const noexcept { return FName; }
    void SetName(const std::string& s) { FName = s; }
    const std::string& plnName() const noexcept { return FPlnName; }
    // A name other than the current one (ignoring case) reloads the
    // cross-section slope model of a loaded route.
    void SetPlnName(const std::string& s);
    bool IsRvinData() const noexcept { return FIsRvinData; }
    void SetIsRvinData(bool v) noexcept { FIsRvinData = v; }
    bool RoadMode() const noexcept { return FRoadMode; }
    void SetRoadMode(bool v) noexcept { FRoadMode = v; }

    // ---- alignment (owned; the loader supplies the deleter)
    TTeskSYU* Syu() const noexcept { return FSYU.get(); }
    // The alignment with its ownership, to share it with a selection entry.
    const std::shared_ptr<TTeskSYU>& SyuShared() const noexcept { return FSYU; }
    void SetSyu(std::shared_ptr<TTeskSYU> syu) { FSYU = std::move(syu); }
    double ssta() const { return FSYU ? FSYU->ssta : 0.0; }
    double esta() const { return FSYU ? FSYU->esta : 0.0; }

    // ---- display switches (all on after creation)
    bool FPlotGen = true, FPlotNori = true, FPlotOfkPitch = true, FPlotGuard = true, FPlotBarrier = true,
         FPlotSecchi = true, FPlotSign = true, FPlotRamp = true;
    // Off whenever the slope mode is not the plain slope mode.
    bool PlotGen() const { return NoriMode() == TAONoriMode::onmNori && FPlotGen; }
    bool PlotNori() const noexcept { return FPlotNori; }
    bool PlotOfkPitch() const noexcept { return FPlotOfkPitch; }
    bool PlotGuard() const noexcept { return FPlotGuard; }
    bool PlotBarrier() const noexcept { return FPlotBarrier; }
    bool PlotSecchi() const noexcept { return FPlotSecchi; }
    bool PlotSign() const noexcept { return FPlotSign; }
    bool PlotRamp() const noexcept { return FPlotRamp; }
    // Further switches by bit: formation level, rails, sleepers, bridges,
    // tunnels and boxes on; rail data, trolley and clearance envelopes off.
    bool PlotBit(int bit) const { return FPlotBits.GetBit(bit); }
    void SetPlotBit(int bit, bool v) { FPlotBits.SetBit(bit, v); }
    const TYBits& PlotBits() const noexcept { return FPlotBits; }
    bool PlotKimen() const { return PlotBit(pbKimen); }
    bool PlotRail() const { return PlotBit(pbRail); }
    bool PlotMakuragi() const { return PlotBit(pbMakuragi); }
    bool PlotBrd() const { return PlotBit(pbBrd); }
    bool PlotTnl() const { return PlotBit(pbTnl); }
    bool PlotRailData() const { return PlotBit(pbRailData); }
    bool PlotTrolley() const { return PlotBit(pbTrolley); }
    bool PlotCLM() const { return PlotBit(pbCLM); }
    bool PlotBox() const { return PlotBit(pbBox); }

    // ---- output settings
    double FOfkPitch = 20.0;
    std::int32_t FColorIdx = 0;
    std::int32_t FLayerIdx = 0;
    double FPlotSSta = 0.0, FPlotESta = 0.0;
    double FDivPitch = 1.0;
    double FGenLimit[2] = {40.0, 40.0};
    bool FIsTrimGen = false;
    std::int32_t FRailModel = 0;
    std::int32_t FMakuragiModel = 0;
    std::int32_t ColorIdx() const noexcept { return FColorIdx; }
    std::int32_t LayerIdx() const noexcept { return FLayerIdx; }

    // ---- rows carried by the scene file
    TRawRowData& SecchiData() noexcept { return FSecchiData; }
    TRawRowData& SignData() noexcept { return FSignData; }
    const TRawRowData& SecchiData() const noexcept { return FSecchiData; }
    const TRawRowData& SignData() const noexcept { return FSignData; }

    // 1 -> 0; 16, 19 -> 1; 17 -> 2; 18 -> 3; 32 -> 4; 48 -> 5; 64 -> 6; else 7.
    static int FkKindToIdx(int kind);

    // ==== selected blocks, slope edges and slope mode
    // The scene's services (not owned); nil: a road without such data.
    const TRDRouteServices* Services() const noexcept { return FServices; }
    void SetServices(const TRDRouteServices* s) noexcept { FServices = s; }
    virtual TTeskOdnNrCache* GetCacheData() const { return nullptr; }

    TOfkData& Ofk() const noexcept { return *FOFK; }
    TOfkData& OfkYoyuu() const noexcept { return *FOFK_Yoyuu; }
    TJsfData& Jsf() const noexcept { return *FJSF; }
    TOfkData& OfkOffset() const noexcept { return *FOfkOffSet; }
    TOfkData& OfkOffsetYoyuu() const noexcept { return *FOfkOffset_Yoyuu; }
    TFukuData& FukuData() const noexcept { return *FFukuData; }
    bool IsAdjustNoseBlkOffset() const noexcept { return FIsAdjustNoseBlkOffset; }
    void SetIsAdjustNoseBlkOffset(bool v) noexcept { FIsAdjustNoseBlkOffset = v; }
    std::int32_t OfkIdx() const noexcept { return FOfkIdx; }
    std::int32_t JsfIdx() const noexcept { return FJsfIdx; }
    void SetJsfIdx(std::int32_t v) noexcept { FJsfIdx = v; }
    std::int32_t RailIdx() const noexcept { return FRailIdx; }
    void SetRailIdx(std::int32_t v) noexcept { FRailIdx = v; }
    // The route's railway data items (tracks), owned (shared with a
    // selection entry like the other design data); nil for a road.
    TRailList* Rail() const noexcept { return FRail.get(); }
    void SetRail(std::unique_ptr<TRailList> ARail);
    // The railway data item RailIdx of the rail list; nil without a list,
    // with an empty one, or when RailIdx lies outside it.
    TRailData* CurRailData() const;
    bool NoriBoundary() const noexcept { return FbNoriBoundary; }
    void SetbNoriBoundary(bool v) noexcept { FbNoriBoundary = v; }
    // The drawing held for the route, whose ground TIN the slope conversion
    // searches for cut/fill boundaries (with NoriBoundary); shared with a
    // selection entry like the design data, dropped when the route loads.
    TPlotCtl* PlotCtl() const noexcept { return FPlotCtl.get(); }
    const std::shared_ptr<TPlotCtl>& PlotCtlShared() const noexcept { return FPlotCtl; }
    void SetPlotCtl(std::shared_ptr<TPlotCtl> APlotCtl) noexcept { FPlotCtl = std::move(APlotCtl); }

    // Width block FOfkIdx of the nose-adjusted widths when they are in use,
    // else of the widths; nil when that data has no such block.
    TTeskOFK_BLOCK* CurOfkBlock() const;
    // The same of the margin widths.
    TTeskOFK_BLOCK* CurOfkYoyuuBlock() const;
    // Profile block FJsfIdx; nil outside the blocks.
    TTeskJSF_BLOCK* CurJsfBlock() const;
    // Width-composition block FOfkIdx; nil outside the blocks.
    TFukuBlock* CurFukuData() const;
    // Side 0 left, 1 right; other sides raise EListError.
    double GetGenLimit(int lr) const;
    void SetGenLimit(int lr, double v);
    // The 40-character name of an area of the current width block; empty
    // without that area.
    std::string GetAreaName(int AreaIdx) const;
    // The nose-adjusted widths := copies of the widths, not in use.
    void InitOffsetOfk();
    // Width-line index k of width list (Block, Area) as a cross-section line
    // number (a list not there counts no left lines).
    std::int32_t FukuIdxToOfkIdx(std::int32_t Block, std::int32_t Area, std::int32_t k) const;
    // Slope edge data of side lr (0 left, 1 right; others raise EListError),
    // built by the slope-height conversion; nil before it.
    THeiData* GetNoriEdge(int lr) const;
    THeiData* GetNoriEdge2(int lr) const;
    THeiData* GetNoriHei_Kiri(int lr) const;
    THeiData* GetNoriHei_Mori(int lr) const;
    TJsfData* GetNoriJsf_Kiri(int lr) const;
    TJsfData* GetNoriJsf_Mori(int lr) const;
    // Items [0][lr] := the cut edges of side lr, [1][lr] := the fill edges.
    void FillNoriEdgeTbl(TRDNoriEdgeTbl& Tbl) const;

    TAONoriMode NoriMode() const;
    std::int32_t NoriModeIdx() const { return kel::NoriModeIdx(NoriMode()); }
    // Plan-slope mode and the earthwork settings leave out slope protection.
    bool IsHogoExclude() const;
    // ==== end of selected blocks, slope edges and slope mode

    // ==== loading from the data files
    // Loads the route from the data files of the record (the alignment must
    // load and have main points, else the route is cleared and false);
    // every other file that cannot be read leaves its data empty or
    // defaulted.
    bool LoadFromDataFileCtl(TDataFileCtl* ADataFileCtl);
    // The width composition rebuilt from the widths, taken over only when
    // its structure changed.
    void MakeFukuList();
    void InitRunIdx();
    TRDMakeModelInfo GetMakeModelInfo(int AreaIdx) const;
    static void FreeMakeModelInfo(TRDMakeModelInfo& Info);
    void ClearExcludeRange();
    // Kind 0 the road model's, 1 the slopes' exclusion ranges.
    void AddExcludeRange(int AKind, const TStaRange* ARange);
    void AddPauseData(const TDrivePauseInfo& Info);
    // The setter converts the slope heights again when the block changes.
    void SetOfkIdx(std::int32_t v);
    // Width areas of the current width block (FOfkIdx reset to 0 first when
    // it is past the last block).
    int AreaCount();
    TTeskSYU* BaseSyu() const noexcept { return FBaseSYU.get(); }
    void SetBaseSyu(std::shared_ptr<TTeskSYU> syu) { FBaseSYU = std::move(syu); }
    TGenkyou& Gen() const noexcept { return *FGen; }
    TNinData& NinData() const noexcept { return *FNinData; }
    TJBDData& JBD() const noexcept { return *FJBD; }
    // What the route reads of its slope data.
    TRDNoriOutline& Nori() const noexcept { return *FNori; }
    TStaRange& ExcludeRangeRD() noexcept { return FExcludeRangeRD; }
    TStaRange& ExcludeRangeNR() noexcept { return FExcludeRangeNR; }
    TDriveInfo* DriveInfo() noexcept { return &FDriveInfo; }
    TGuardData& GuardData() noexcept { return FGuardData; }
    TBarrierData& BarrierData() noexcept { return FBarrierData; }
    // The typed installed-object and sign rows of the settings record.
    TSecchiData& SecchiRows() noexcept { return FSecchiRows; }
    TSignData& SignRows() noexcept { return FSignRows; }
    TRampData& RampData() noexcept { return FRampData; }
    const TDriveRoute& RvinRouteData() const noexcept { return FRvinRouteData; }
    // Why the last load left data empty: each design file that was needed
    // and missing, or there and unreadable, named with its reason.
    const std::vector<std::string>& LoadErrors() const noexcept { return FLoadErrors; }
    // The design-data readers note a file of theirs that did not read.
    void AddLoadError(std::string Why) { FLoadErrors.push_back(std::move(Why)); }
    // ==== end of loading from the data files

    // ==== slope heights
    void ConvNoriHei();
    void FreeNoriHei();
    void LinkNoriHei();
    // The point of slope line KMFlg (0 cut, 1 fill, 2 connecting pieces) of
    // side lr at the cached station; false without one.
    bool NoriXydEx(const TRDXydCache& XydCache, int KMFlg, int lr, TRDNoriXyd& OfkXyd) const;
    THeiData* GetNoriHei_KiMo(int lr) const;
    TJsfData* GetNoriJsf_KiMo(int lr) const;
    // ==== end of slope heights

    // ==== station rounding
    // The stations at which the model is cut, by the slope mode. EKelError
    // when a pitch would give more than a million stations.
    void GetRoundSta(TStaList& AStaList, const TTeskJSF_BLOCK* lpJsf, const TTeskOFK_AREA* lpArea,
                     bool LastArea, bool DivLine, double APitch, double ssta, double esta);
    void GetRoundSta1(TStaList& AStaList, const TTeskJSF_BLOCK* lpJsf, const TTeskOFK_AREA* lpArea,
                      bool LastArea, bool DivLine, double APitch, double ssta, double esta);
    // ==== end of station rounding

    // ==== route settings record
    // Writes the record (version 2.1); the route must have a data file.
    void SaveToStream(TStream& S) const;
    // Reads one record of any version, loads the data file it names and
    // reconciles the settings with it; a data file that cannot be loaded
    // clears the route (no data file, no name).
    void LoadFromStream(TStream& S);
    // The route's interchange transfer chain, written by the scene's route
    // list for every route after all records behind the tag "DRIC". A
    // route without a chain writes an empty one and reads a chain into a
    // scratch list (its routes unresolved), so the routes after it stay in
    // step.
    void SaveToStream_DriveIC(TStream& S) const;
    void LoadFromStream_DriveIC(TStream& S);
    TDriveIcList* DriveIcList() const noexcept { return FDriveIcList.get(); }
    void SetDriveIcList(std::unique_ptr<TDriveIcList> List) { FDriveIcList = std::move(List); }
    void InitData();
    void InitDriveInfo();
    void InitPauseInfo();
    void InitPauseInfo(std::int32_t Idx);
    bool EqualRouteInfo(const TRDRouteInfo& Info) const;
    void LoadFromRouteInfo(TRDRouteInfo& Info);
    void SaveToRouteInfo(TRDRouteInfo& Info) const;
    // Rebuilds the route from Rvin points: an alignment through them, a
    // profile of their heights, default widths. False under 2 points.
    bool LoadFromRvinData(TDataFileCtl* ADataFile, const TDriveRoute& RouteData,
                          const std::string& RouteName);
    void SetRvinRouteData(const TDriveRoute& R) { FRvinRouteData = R; }
    // This route was made from the Rvin route RouteData (same names and
    // entry attribute; all points when an ID is unknown, else the same ID
    // and end points).
    bool IsEqualRvinData(const TDriveRoute& RouteData) const;
    // The route's settings record (none without a data file) differs, in
    // length or bytes, from the backup StoreBackup took (empty until then).
    bool Modified() const;
    // The backup := the route's settings record as it stands now.
    void StoreBackup();
    const TMemoryStream& BkStream() const noexcept { return FBkStream; }
    // Lines about the route for a debug log: none are written.
    void DebugLog(std::vector<std::string>& DstStrings) const;
    // ==== end of route settings record

    // ==== ramp record and noses
    // The ramp record of a ramp route (nil otherwise).
    TTeskAR1* Nose() const noexcept { return FNose.get(); }
    void SetNose(std::unique_ptr<TTeskAR1> p);
    TCNoseData& GetCNoseData(int i) const;
    bool GetValidNose(int i) const { return i >= 0 && i < 2 && FValidNose[i]; }
    // ==== end of ramp record and noses

    // ==== geometry queries
    // Plan point and direction at FPlotSSta and FPlotESta (the first
    // element's start or the last element's end when that fails).
    void GetEdgeXy(double& sx, double& sy, double& ss, double& ex, double& ey, double& es) const;
    // Nearest station within [FPlotSSta, FPlotESta] of a plan point, its
    // foot point and direction and the point's offset; false when none.
    bool Geo1(double xx, double yy, double& dSta, double& ax, double& ay, double& ass, double& dd) const;
    // Centre-line point at dSta (clamped to the alignment): plan point,
    // height, direction and vertical angle.
    void RouteXyd(double dSta, double& ax, double& ay, double& az, double& hss, double& vss) const;
    // Point and heights of offset line fkIdx at dSta, the alignment point
    // kept for the next call at the same station. Raises "orvSyuXyd1" when
    // the point cannot be computed and "PasOrvOfk_hh2 : <text> (fkIdx)" for
    // an fkIdx outside the lines or heights that cannot be computed.
    void RouteOfkXyd(const TRDMakeModelInfo& Info, bool Yoyuu, double dSta, std::int32_t fkIdx,
                     TRDOfkXyd& OfkXyd);
    // The same from the caller's point and section evaluated at its station.
    void RouteOfkXydEx(const TRDXydCache& XydCache, const TOfkSingleData& OfkHData,
                       const TRDMakeModelInfo& Info, bool Yoyuu, std::int32_t fkIdx, TRDOfkXyd& OfkXyd) const;
    // Forgets the kept alignment point (Clear does too).
    void ClearXydCache() noexcept;
    // Alignment points computed by RouteOfkXyd so far.
    std::uint64_t SyuEvalCount() const noexcept { return FSyuEvalCount; }
    // ==== end of geometry queries

    // ==== nose ranges and nose lookups
    // The owning list's answers; a plain route in no list raises
    // EKelError "Abstract Error". The route of a data-file record, the index
    // of a route and the route at an index (nil outside the list).
    virtual std::int32_t ParentIndexOfDataFile(const TDataFileCtl* Ctl) const;
    virtual std::int32_t ParentIndexOfRoute(const TRDRouteData* Route) const;
    virtual TRDRouteData* ParentItem(std::int32_t Index) const;

    // Nose i has a type and a height mode above 0 (a ramp record is needed).
    bool IsNoseLink(int i) const;
    bool IsNoseHiki(int i) const;
    bool IsNoseMode3(int i) const;
    // Nose i is valid when it is linked, its main line's file is known to
    // the project-file layer, a route of the list has that record and the
    // file exists; the nose's main-line name then becomes that file's name.
    void CheckNoseData();
    // The same with the list's answer whether a route has a data-file record.
    void CheckNoseData(const std::function<bool(const TDataFileCtl*)>& Listed);
    void SetValidNose(int i, bool v);
    // The project's record of valid nose i's main-line file; nil otherwise.
    TDataFileCtl* NoseMainCtl(int i) const;
    std::int32_t GetNoseCL_Idx(int i) const;
    TRDRouteData* GetNoseCL(int i) const;
    TNoseStaRange& GetNoseStaRange(int i);
    TNoseStaRangeList& GetNoseRange(int i);
    TNoseStaRangeList& NoseRangeAll() noexcept { return FNoseRangeAll; }
    TStaList& GetNpStaList(int i);
    TIcStaList& GetIcStaList(int i);
    TStaList& AddStaList() noexcept { return FAddStaList; }
    // The first valid nose whose ramp range holds the station; -1 when none.
    std::int32_t IsInsideNose(double Sta) const;
    // The first valid nose on main line CL whose (non-empty) main-line range
    // holds the station; -1 when none.
    std::int32_t IsInsideNoseCL(const TRDRouteData* CL, double Sta) const;
    std::int32_t IndexOnList() const { return ParentIndexOfRoute(this); }
    void ClearPassCount();
    // Appends a text dump of both interchange station lists.
    void SaveToStream_IcStaList(std::vector<std::string>& Lines) const;
    // ==== end of nose ranges and nose lookups

    // ==== route heights and points
    // chARA: the current blocks; chNose with a nose without ramp height
    // rules: chARA on the nose's ramp blocks; else the mode on nose FB.
    TRDCalcHeightRec MakeCalcHeightRec(TRDCalcHMode Mode, int FB) const;
    // chNose on the nose whose ramp range holds Sta, else chARA.
    TRDCalcHeightRec MakeCalcHeightRec_Sta(double Sta) const;
    double RouteCalcH(const TRDCalcHeightRec& R, double Sta, double dd) const;
    // Also the station and offset at which the height was taken.
    double RouteCalcH_Ex(const TRDCalcHeightRec& R, double Sta, double dd, double& cSta, double& cDD) const;
    // For each of the n offsets dd: the station, offset and height taken;
    // nothing for n <= 0. A section that cannot be evaluated gives zeros; a
    // nose mode without a nose raises "CalcH_Rec.Mode : Unknown Mode".
    void RouteCalcH_Ex2(const TRDCalcHeightRec& R, double Sta, const double* dd, int n, double* cSta,
                        double* cDD, double* chh) const;
    // Point, planned (or base-line) height, direction and vertical angle at
    // Sta clamped to the alignment; height and angle 0 without a profile.
    void RouteJsfXyd(double Sta, double& X, double& Y, double& Z, double& hss, double& vss) const;
    // The clearance outline at Sta; empty without railway data.
    void GetTrainClearance(double Sta, TMakePolyline& TopPoly, TMakePolyline& BasePoly) const;
    // The cross-section of the route's 3D slopes at ASta appended to APoly;
    // false when the alignment cannot be evaluated there or the route has
    // no slope-section services.
    bool CalcNrKdnPolyProc(double ASta, TMakePolyline& APoly);
    // The station range of the route's cross-section earthwork settings;
    // the whole alignment without such settings.
    void OdnConfigSta(double& Sta1, double& Sta2) const;
    // ==== end of route heights and points

    // ==== nose and route-end linking
    // Stations of this ramp, within its noses, opposite a bridge or tunnel
    // of the main line.
    TStaRange& ClCESRange() noexcept { return FClCESRange; }
    // ==== end of nose and route-end linking

protected:
    TMemoryStream FBkStream;
    std::unique_ptr<TDriveIcList> FDriveIcList;
    TDataFileCtl* FDataFile = nullptr;
    std::string FName;
    std::shared_ptr<TTeskSYU> FSYU;
    TYBits FPlotBits;
    TRawRowData FSecchiData;
    TRawRowData FSignData;
    bool FIsRvinData = false;
    bool FRoadMode = true;
    std::string FPlnName;

    // ==== selected blocks, slope edges and slope mode
    const TRDRouteServices* FServices = nullptr;
    // Shared with a selection entry while the display-data dialog is open.
    std::shared_ptr<TOfkData> FOFK, FOFK_Yoyuu, FOfkOffSet, FOfkOffset_Yoyuu;
    std::shared_ptr<TJsfData> FJSF;
    std::unique_ptr<TFukuData> FFukuData;
    bool FIsAdjustNoseBlkOffset = false;
    bool FbNoriBoundary = false;
    std::shared_ptr<TPlotCtl> FPlotCtl;
    std::int32_t FOfkIdx = 0, FJsfIdx = 0, FRailIdx = 0;
    std::shared_ptr<TRailList> FRail;
    // Filled by the slope-height conversion; [lr], FNoriEdge's two are two lines.
    std::unique_ptr<THeiData> FNoriHei_Kiri[2], FNoriHei_Mori[2], FNoriEdge[2], FNoriEdge2[2],
        FNoriHei_KiMo[2];
    std::unique_ptr<TJsfData> FNoriJsf_Kiri[2], FNoriJsf_Mori[2], FNoriJsf2[2], FNoriJsf_KiMo[2];
    // ==== end of selected blocks, slope edges and slope mode

    // ==== ramp record and noses
    std::shared_ptr<TTeskAR1> FNose;
    std::unique_ptr<TCNoseData> FCNoseData[2];
    bool FValidNose[2] = {false, false};
    // ==== end of ramp record and noses
    // ==== loading from the data files
    // The route's nose ranges of side i as station spans for the station
    // lists (none until the nose ranges are linked).
    virtual std::vector<TRDStaSpan> RoundStaNoseRanges(int i) const;
    // The design data of a route shared with a selection entry.
    void ShareDesignData(const TRDRouteData& From);
    void DeepCopySettings(const TRDRouteData& From);
    TRDRouteRecord MakeRouteRecord() const;
    // Step j of the loader: the cross-section slope model of FileName.
    void LoadOdnData(const std::string& FileName);
    void ApplyRouteRecord(TRDRouteRecord& R);
    // Calls Copy(route field, record field) for every setting the two share
    // (Self a route, const or not): one list for both directions.
    template <class Self, class Copy>
    static void ForEachRecordSetting(Self& Route, TRDRouteRecord& R, Copy&& C);
    std::shared_ptr<TTeskSYU> FBaseSYU;
    std::shared_ptr<TGenkyou> FGen;
    std::shared_ptr<TNinData> FNinData;
    std::shared_ptr<TJBDData> FJBD;
    std::shared_ptr<TRDNoriOutline> FNori;
    TStaRange FExcludeRangeRD, FExcludeRangeNR;
    TDriveInfo FDriveInfo;
    TGuardData FGuardData;
    TBarrierData FBarrierData;
    TSecchiData FSecchiRows;
    TSignData FSignRows;
    TRampData FRampData;
    TDriveRoute FRvinRouteData;
    std::vector<std::string> FLoadErrors;
    // ==== end of loading from the data files

    // ==== geometry queries
    double _bkSta = -1.7976931348623157e308;
    double _xc = 0, _yc = 0, _sc = 0, _sinsg = 0, _cossg = 0;
    std::uint64_t FSyuEvalCount = 0;
    // ==== end of geometry queries

    // ==== nose ranges and nose lookups
    TNoseStaRange FNoseStaRange[2];
    TNoseStaRangeList FNoseRange[2];
    TNoseStaRangeList FNoseRangeAll;
    TStaList FNpStaList[2];
    TStaList FAddStaList;
    TIcStaList FIcStaList[2];
    // ==== end of nose ranges and nose lookups

    // ==== nose and route-end linking
    TStaRange FClCESRange;
    // ==== end of nose and route-end linking
};

} // namespace kel
