#pragma once
// The common configuration of a route's cross-section earthwork model: the
// station range and pitches of the calculation, the sampling of the
// existing ground from a drawing, margins per side and earth kind, switches
// of the slope calculation, the model's slope styles and the standard slope
// rows of both sides.
#include "engine/roaddata/JoCalcModes.h"
#include "viewer/earthwork/AOEarth.h"
#include "viewer/earthwork/AONoriMst.h"
#include "viewer/earthwork/AOPtnKinds.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

struct TTeskSYU;
struct TPlotCtl;
struct TSk20SyuPit_Rec;
class TPolylineList;

#pragma pack(push, 1)
struct TAOComConfig_Rec {
    Bool8 IsAll;
    double Sta1, Sta2;
    double LPit;
    double RLen[5];
    double RPit[5];
    Bool8 IsSyu, IsSp, IsOfk, IsJsf, IsKm, IsPtn, IsTin;
    std::int32_t FCalcMode;
    double dd1, dd2;
    Bool8 IsZeroSkip, IsHogoInclude;
    double LYoyu[2];
    double RYoyu[2];
    Bool8 IsKInterGen, IsHogoInterGen;

    void InitData();
    // The 196-byte stream form; the groups after the first 69 bytes are
    // read only while the block has data left.
    void SaveToStream(TStream& AStream) const;
    void LoadFromStream(TStream& AStream);
    // Every field but the station range.
    void SetComConfig(const TAOComConfig_Rec& lpSrc);
    void Assign(const TAOComConfig_Rec& lpSrc) { *this = lpSrc; }
    // The station range: the whole alignment with IsAll; with bLimit the
    // stored range ordered and clipped to the alignment (all of it when
    // they do not overlap).
    void GetSta(const TTeskSYU* SyuData, double& dSta1, double& dSta2, bool bLimit) const;
    TJO_CalcModes GetCalcMode() const noexcept;
    void SetCalcMode(TJO_CalcModes Value) noexcept;
    // 1 vector figures only, 2 TIN only, else 0.
    std::int32_t DispGetCalcMode() const noexcept;
    void DispSetCalcMode(std::int32_t Value) noexcept;
    void SetSk20Pit(TSk20SyuPit_Rec& lpRec) const;
    double GetYoyu(int lr, int mk) const noexcept {
        return lr != 0 ? RYoyu[mk != 0 ? 1 : 0] : LYoyu[mk != 0 ? 1 : 0];
    }
    void SetYoyu(int lr, int mk, double Value) noexcept {
        (lr != 0 ? RYoyu : LYoyu)[mk != 0 ? 1 : 0] = Value;
    }
};
static_assert(sizeof(TAOComConfig_Rec) == 168);
#pragma pack(pop)

class TAOComConfig {
public:
    TAOComConfig();
    ~TAOComConfig();
    TAOComConfig(const TAOComConfig&) = delete;
    TAOComConfig& operator=(const TAOComConfig&) = delete;

    TAOComConfig_Rec* Data() noexcept { return &FData; }
    const TAOComConfig_Rec* Data() const noexcept { return &FData; }
    TAONoriMstList& MstList() noexcept { return FMstList; }
    const TAONoriMstList& MstList() const noexcept { return FMstList; }
    TAOPtnStdNoriListLR& StdNori() noexcept { return FStdNori; }
    const TAOPtnStdNoriListLR& StdNori() const noexcept { return FStdNori; }

    // Empty while IsNone holds.
    std::string FileName() const { return FIsNone ? std::string() : FFileName; }
    // Also forgets the file's id.
    void SetFileName(const std::string& v) {
        FFileName = v;
        FFileID = -1;
    }
    bool IsNone() const noexcept { return FIsNone; }
    void SetIsNone(bool v) noexcept { FIsNone = v; }
    std::int32_t FileID() const noexcept { return FFileID; }
    void SetFileNameID(const std::string& AFileName, std::int32_t AID) {
        FFileName = AFileName;
        FFileID = AID;
    }

    TJO_CalcModes CalcMode() const noexcept { return FData.GetCalcMode(); }
    void SetCalcMode(TJO_CalcModes v) noexcept { FData.SetCalcMode(v); }
    double dd1() const noexcept { return FData.dd1; }
    double dd2() const noexcept { return FData.dd2; }
    void Setdd1(double v) noexcept { FData.dd1 = v; }
    void Setdd2(double v) noexcept { FData.dd2 = v; }
    bool IsZeroSkip() const noexcept { return FData.IsZeroSkip; }
    void SetIsZeroSkip(bool v) noexcept { FData.IsZeroSkip = v; }
    bool IsKInterGen() const noexcept { return FData.IsKInterGen; }
    void SetIsKInterGen(bool v) noexcept { FData.IsKInterGen = v; }
    bool IsHogoInterGen() const noexcept { return FData.IsHogoInterGen; }
    void SetIsHogoInterGen(bool v) noexcept { FData.IsHogoInterGen = v; }
    bool IsHogoInclude() const noexcept { return FData.IsHogoInclude; }

    // Record defaults, no styles, no rows, no file.
    void Clear();
    // Record defaults and the built-in styles; name, rows and flags stay.
    void InitData();
    void SaveToStream(TStream& AStream) const;
    void LoadFromStream(TStream& AStream);
    void Assign(const TAOComConfig& Source);
    // Another configuration's settings (not its station range, rows or
    // IsNone).
    void SetComConfig(const TAOComConfig& lpSrc);

    // The style of side nlr at dSta from the standard rows (or the side's
    // own style), its earth type and its fixed earth direction (0 fill,
    // 1 cut, -1 none). EListError without styles.
    TAONoriMstData& FindNoriMst(int nlr, double dSta, std::int32_t& AFastEarth, std::int32_t& AFixEarthDir);

    // The existing-ground line (offset, height) of the cross-section at
    // dSta sampled from the drawing; an empty mode is the configuration's.
    bool CalcPoly(TPlotCtl* lpPlot, TTeskSYU* lpSyu, double dSta, TMakePolyline& lpPoly,
                  TJO_CalcModes ACalcMode = TJO_CalcModes{});
    // One line per station, all asked of the drawing in one call.
    bool CalcPoly(TPlotCtl* lpPlot, TTeskSYU* lpSyu, const std::vector<double>& aSta, TPolylineList& lpPoly,
                  TJO_CalcModes ACalcMode, bool bShowProgress);

    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);

    // A calculation's station range: begun from the alignment, tested per
    // station, ended after.
    void BeginStaRange(const TTeskSYU* lpSyu);
    bool IsStaRange(double dSta) const noexcept;
    void EndStaRange() noexcept;

private:
    TAOComConfig_Rec FData{};
    TAONoriMstList FMstList;
    TAOPtnStdNoriListLR FStdNori;
    std::string FFileName;
    bool FIsNone = false;
    std::int32_t FFileID = -1;
    bool FIsStaRange = false;
    double FStaRange1 = 0, FStaRange2 = 0;
};

} // namespace kel
