#pragma once
// The data of one route of a road scene: its name, its data-file record,
// its alignment, the display and build switches with their defaults, the
// drawing-output indices and pitches, and the installed-object and sign rows
// as the scene file carries them. The loader from the route's data files
// and the geometry queries build on this class.
#include "viewer/roadmodel/RoadModelServices.h"
#include "viewer/roadmodel/RouteBlocks.h"
#include "viewer/roadmodel/RouteQueries.h"
#include "viewer/scene3d/FukuInfo.h"
#include "viewer/scene3d/RDTypes.h"

#include "engine/base/ProjectLib.h"
#include "engine/roaddata/TeskSyu.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TStream;
class TOfkData;
class TJsfData;
class THeiData;
class TTeskOdnNrCache;
class TCNoseData;
struct TTeskAR1;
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
    void SetPlnName(const std::string& s) { FPlnName = s; }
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
    bool PlotBit(int bit) const { return FPlotBits.test(static_cast<std::size_t>(bit)); }
    void SetPlotBit(int bit, bool v) { FPlotBits.set(static_cast<std::size_t>(bit), v); }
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
    bool NoriBoundary() const noexcept { return FbNoriBoundary; }
    void SetbNoriBoundary(bool v) noexcept { FbNoriBoundary = v; }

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

    // ==== ramp record and noses
    // The ramp record of a ramp route (nil otherwise).
    TTeskAR1* Nose() const noexcept { return FNose.get(); }
    void SetNose(std::unique_ptr<TTeskAR1> p);
    TCNoseData& GetCNoseData(int i) const;
    bool GetValidNose(int i) const { return i >= 0 && i < 2 && FValidNose[i]; }
    // ==== end of ramp record and noses

protected:
    TDataFileCtl* FDataFile = nullptr;
    std::string FName;
    std::shared_ptr<TTeskSYU> FSYU;
    std::bitset<512> FPlotBits;
    TRawRowData FSecchiData;
    TRawRowData FSignData;
    bool FIsRvinData = false;
    bool FRoadMode = true;
    std::string FPlnName;

    // ==== selected blocks, slope edges and slope mode
    const TRDRouteServices* FServices = nullptr;
    std::unique_ptr<TOfkData> FOFK, FOFK_Yoyuu, FOfkOffSet, FOfkOffset_Yoyuu;
    std::unique_ptr<TJsfData> FJSF;
    std::unique_ptr<TFukuData> FFukuData;
    bool FIsAdjustNoseBlkOffset = false;
    bool FbNoriBoundary = false;
    std::int32_t FOfkIdx = 0, FJsfIdx = 0, FRailIdx = 0;
    // Filled by the slope-height conversion; [lr], FNoriEdge's two are two lines.
    std::unique_ptr<THeiData> FNoriHei_Kiri[2], FNoriHei_Mori[2], FNoriEdge[2], FNoriEdge2[2], FNoriHei_KiMo[2];
    std::unique_ptr<TJsfData> FNoriJsf_Kiri[2], FNoriJsf_Mori[2], FNoriJsf2[2], FNoriJsf_KiMo[2];
    // ==== end of selected blocks, slope edges and slope mode

    // ==== ramp record and noses
    std::unique_ptr<TTeskAR1> FNose;
    std::unique_ptr<TCNoseData> FCNoseData[2];
    bool FValidNose[2] = {false, false};
    // ==== end of ramp record and noses
};

} // namespace kel
