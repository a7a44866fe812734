#pragma once
// The data of one route of a road scene: its name, its data-file record,
// its alignment, the display and build switches with their defaults, the
// drawing-output indices and pitches, and the installed-object and sign rows
// as the scene file carries them. The loader from the route's data files
// and the geometry queries build on this class.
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
    bool PlotGen() const noexcept { return FPlotGen; }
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
};

} // namespace kel
