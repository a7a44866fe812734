#pragma once
// Everything known of one railway track route of a project: its alignment,
// profile, offset lines, named stations, boring and running-speed data, its
// railway settings file (.RWB) and rail data (.RWR), and the alignment and
// profile of the base and the constant routes the settings name. Stations of
// the route convert to and from stations of both; the route's station lists,
// station texts and the track and measurement sections of the measurement
// CSV file are made here.
//
// Stream record (little-endian): file name (ANSI string), Double Alpha,
// Int32 rail index, Int32 profile block, Double calculation start and end,
// Double pitch, Int32 pitch mode, Byte IncludeMain, Byte IncludeNin, Int32
// named-station block, then (newer records) Int32 StartNo, Byte RevOrder,
// Byte IncludeJsf, Byte ExcludeVCL.
//
// Station conversions never raise: a failure answers false and hands back
// the station given.
#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "core/records/TeskSyu.h"
#include "core/values/StaList.h"
#include "engine/rail/RailLineStations.h"
#include "engine/rail/RailRangeSta.h"
#include "engine/roaddata/RailBaseSta.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TAjtData;
class TERCsvFile;
class TJBDData;
class THeiData;
class TJsfData;
class TNinData;
class TRailCurve;
class TRailData;
class TRailList;
class TRWBData;

// Whether the railway reading mode is on: always, never, or only inside the
// railway design host.
enum TRldRwMode : int32_t { rldAuto, rldEnabled, rldDisabled };
bool RldRwModeOn(TRldRwMode AMode);

// The curve flag of stations: whether the element a station lies on is not
// a straight one (a station on a main point belongs to the element starting
// there).
class TNRGetCurveFlg {
public:
    void Init(TTeskSYU* ASyu);
    bool GetFlg(double ASta) const;

private:
    TTeskSYU* FSyu = nullptr;
    std::vector<double> FList;
};

#pragma pack(push, 1)
// One curve of a route's IP table: its stations (curve start, circular-curve
// start and end, curve end), absolute radius, intersection angle, tangent
// lengths, curve length, the distance from the previous curve's end,
// direction (-1 left, 1 right, 0 no radius) and the flag, cant and slack of
// the rail curve over it (all 0 without one).
struct TRailLineCurve {
    double Sta1 = 0, ArcSta1 = 0, ArcSta2 = 0, Sta2 = 0;
    double R = 0;
    double IA = 0, TL1 = 0, TL2 = 0, CL = 0;
    double PrevLen = 0;
    int32_t Dir = 0, Flag = 0, Cant = 0, Slack = 0;
};
static_assert(sizeof(TRailLineCurve) == 96);
#pragma pack(pop)

class TRailLineData : public TRailLineDataBase {
public:
    struct TDefaultSet {
        int32_t PitMode = 0;
        double CalcPitch = 20;
        int32_t StartNo = 1;
        bool IncludeMain = true, IncludeJsf = false, ExcludeVCL = false, RevOrder = false, IncludeNin = true;
        // Pitch 10 with the railway mode on, 20 with it off.
        void Clear(TRldRwMode ARwMode);
    };
    struct TDanRec {
        bool Enabled = false;
        TTeskXYD Xyd{};
        double Len = 0;
    };
    struct TStaInfo {
        int32_t No = 0;
        bool IsCurve = false;
        double Len = 0; // to the next station, 0 for the last
        double Sta = 0;
    };
    using TRailGetFileToDataCtlProc = std::function<TDataFileCtl*(const std::string& FileName)>;
    // May replace the X and Y written for row ARow.
    using TWriteCsvReplaceXY = std::function<void(int ARow, TTeskXYD& AXyd)>;
    // Appends fields to row ARow.
    using TWriteCsvExtData = std::function<void(std::vector<std::string>& AFields, int ARow)>;

    explicit TRailLineData(const TDefaultSet& ADefSet, TRldRwMode ARwMode = rldAuto);
    TRailLineData(int32_t ADefPitMode, double ADefCalcPit, TRldRwMode ARwMode = rldAuto);
    ~TRailLineData();
    TRailLineData(const TRailLineData&) = delete;
    TRailLineData& operator=(const TRailLineData&) = delete;

    void Clear();
    // Loads the route of a project data-file record; false, and the object
    // cleared, for none or when its alignment cannot be read. Other missing
    // or unreadable data files leave their data empty.
    bool SetData(TDataFileCtl* AData);
    void UpdateBaseSyu(TDataFileCtl* AData);
    void UpdateConstSyu(TDataFileCtl* AData);
    bool LoadJBD();

    void SaveToStream(TStream& AStm);
    // Clears first; the record's file name is resolved through
    // OnGetFileToDataDtl when set, else the project library. A record cut
    // short raises EReadError before anything changes.
    void LoadFromStream(TStream& AStm);

    // --- stations of the base and constant routes
    bool CanConvBase() const;
    double CalcBaseSta(double ASta) const;
    double CalcBaseSta(TTeskSYU* ABaseSyu, double ASta) const;
    bool CalcBaseSta(TTeskSYU* ABaseSyu, double ASta, double& BaseSta) const;
    bool CalcBaseStaZ(double ASta, double& BaseSta, double& BaseZ, int32_t* ConvertedFlg = nullptr) const;
    bool CalcBaseStaZ(TTeskSYU* ABaseSyu, double ASta, double& BaseSta, double& BaseZ,
                      int32_t* ConvertedFlg = nullptr) const;
    bool CalcBaseStaSZ(double ASta, double& BaseSta, double& BaseZ, double& BaseSZ,
                       int32_t* ConvertedFlg = nullptr) const;
    bool CalcBaseStaSZ(TTeskSYU* ABaseSyu, double ASta, double& BaseSta, double& BaseZ, double& BaseSZ,
                       int32_t* ConvertedFlg = nullptr) const;
    bool CalcBaseStaSZ(double ASta, double& BaseSta, double& BaseZ, double& BaseSZ, int32_t& ConvertedFlg,
                       bool& bConvertedSta, bool& bConvertedZ, bool& bConvertedSZ) const;
    bool CalcBaseZ(double ABaseSta, double& BaseZ) const;
    bool CalcBaseSZ(double ABaseSta, double& BaseSZ) const;
    bool RestoreBaseSta(double ABaseSta, double& AResSta) const;
    double RestoreBaseSta(double ABaseSta) const;
    // The same conversions on alignment records of the caller's own.
    static bool CalcBaseStaSZ_Core(bool ASkipConvSta, TTeskSYU* ASyu, TTeskSYU* ABaseSyu, TJsfData* ABaseJsf,
                                   double ASta, double& BaseSta, double& BaseZ, double& BaseSZ,
                                   int32_t& ConvertedFlg) noexcept;
    static bool RestoreBaseSta_Core(bool ASkipConvSta, TTeskSYU* ASyu, TTeskSYU* ABaseSyu, double ABaseSta,
                                    double& AResSta) noexcept;

    // The station of the constant route where this route's normal at ASta
    // crosses it, with the constant profile's height and gradient there.
    double CalcConstSta(double ASta, double& BaseZ, double& BaseSZ) const;
    bool CalcConstSZ(double AConstSta, double& BaseZ, double& BaseSZ) const;
    double RestoreConstSta(double AConstSta) const;

    bool CalcXyd(double ASta, TTeskXYD& AXyd, double& AZ) const;
    bool CalcConstXyd(double ASta, TTeskXYD& AXyd, double& AZ) const;
    // Where the section line through (lx, ly) in direction ls crosses the
    // route within the calculation range (and the whole constant route).
    bool InterDanmen(double lx, double ly, double ls, double sinsg, double cossg, double& DanLen,
                     TTeskXYD& xyd) const;
    bool InterDanmenEx(double lx, double ly, double ls, double sinsg, double cossg, bool ACalcConstSyu,
                       TDanRec& ADanXyd, TDanRec& AConstDanXyd) const;

    // --- the current track
    // Zero-filled without a current track.
    void GetRailD(double ASta, TRailD_Rec& Rec, bool AWideMode, bool IsRound);
    bool InRailCurve(double ASta);
    int IndexOfPlatform(double Sta1, double Sta2);
    int IndexOfTurnR(double Sta1, double Sta2);
    double GetMinSyuR(double ssta, double esta);
    void GetRefValueFoot(int32_t& W1, int32_t& W2, int32_t& W3, int32_t& H1, int32_t& H2, int32_t& H3);
    void GetRefValueFootText(std::string& W1, std::string& W2, std::string& W3, std::string& H1,
                             std::string& H2, std::string& H3);
    int GetFootAttr(double AValue, int32_t& W1, int32_t& W2, int32_t& W3, int32_t& H1, int32_t& H2,
                    int32_t& H3);
    void GetRefValuePlat(int32_t& H, int32_t& D, int32_t& P1, int32_t& P2_1, double& P2_2);
    void GetRefValuePlatText(std::string& sH, std::string& sD, std::string& sP1, std::string& sP2_1,
                             std::string& sP2_2);

    // --- station lists and texts
    void GetStaRange(double& ssta, double& esta) const;
    void GetCalcStaRange(double& ssta, double& esta) const;
    void GetRoundStaMain(TStaList& StaList);
    void GetRoundStaSub(TStaList& StaList);
    static void GetPitStaList(TTeskSYU* ASyu, TStaList& StaList, double APit);
    static void GetStaNoList(TTeskSYU* ASyu, std::vector<TStaInfo>& AStaNo, const TStaList& AStaList,
                             int32_t AStartNo);
    void GetSlopeList(TStaList& StaList, TStaList& PlatList, TStaList& TurnList);
    void GetArcList(TStaList& StaList, TStaList& PlatList, TStaList& TurnList);
    void GetVclList(TStaList& StaList);
    // The curves of the route's IP table (AList emptied first).
    void GetCurveList(std::vector<TRailLineCurve>& AList);
    // The same over any alignment, rail curve list and track (either may be
    // null).
    static void MakeCurveList(const TTeskSYU* ASyu, const TRailCurve* ACurve, TRailData* ARail,
                              std::vector<TRailLineCurve>& AList);
    std::string GetText_Sta(double Value, int SKeta, bool ToLowerKM = false, bool Singed = false) const;
    std::string GetText_StaKM(double Value, int SKeta) const;
    std::string GetStaName(double Value) const;

    // --- the measurement CSV file
    void WriteCsvSyu(TERCsvFile& wkCSV);
    void WriteCsvPit(TERCsvFile& wkCSV, const std::string& AMText, const TStaList& AStaList,
                     const TWriteCsvReplaceXY& AReplaceXYProc = {},
                     const TWriteCsvExtData& AWriteExtProc = {});

    // --- data
    bool IsEmpty() const;
    TDataFileCtl* DataCtl() const { return FDataCtl; }
    TDataFileCtl* BaseDataCtl() const { return FBaseDataCtl; }
    TDataFileCtl* ConstDataCtl() const { return FConstDataCtl; }
    void SetOnGetFileToDataDtl(TRailGetFileToDataCtlProc P) { FOnGetFileToDataDtl = std::move(P); }
    const std::string& FileName() const { return FFileName; }
    const std::string& Comment() const { return FComment; }
    const std::string& BaseFile() const { return FBaseFile; }
    const std::string& BaseComment() const { return FBaseComment; }
    const std::string& ConstFile() const { return FConstFile; }
    const std::string& ConstComment() const { return FConstComment; }
    const std::string& UpDownStr() const { return FUpDownStr; }
    const std::string& UpDownStrRpt() const { return FUpDownStrRpt; }
    double Alpha() const { return FAlpha; }
    void SetAlpha(double v) { FAlpha = v; }
    TTeskSYU* Syu() const { return FSyu; }
    TTeskSYU* BaseSyu() const { return FBaseSyu; }
    TTeskSYU* ConstSyu() const { return FConstSyu; }
    TRWBData& RWB() { return *FRWB; }
    TRailList& RailList() { return *FRailList; }
    TJsfData& JSF() { return *FJSF; }
    TJsfData& BaseJSF() { return *FBaseJSF; }
    TJsfData& ConstJSF() { return *FConstJSF; }
    THeiData& HEI() { return *FHEI; }
    THeiData& BaseHEI() { return *FBaseHEI; }
    TNinData& NinData() { return *FNinData; }
    TJBDData& JBD() { return *FJBD; }
    TAjtData& AJT() { return *FAJT; }
    TJsfData* CurJsf() const;
    TAjtData* CurAJT() const;
    TJBDData* CurJBD() const;
    THeiData* CurHEI() const { return FHEI.get(); }
    TRailData* CurRail() const;
    TRailCurve& RailCurve() const;
    double ssta() const;
    double esta() const;
    int32_t sokpit() const;

    double CalcSSta() const { return FCalcSSta; }
    void SetCalcSSta(double v) { FCalcSSta = v; }
    double CalcESta() const { return FCalcESta; }
    void SetCalcESta(double v) { FCalcESta = v; }
    double CalcPitch() const { return FCalcPitch; }
    void SetCalcPitch(double v) { FCalcPitch = v; }
    void SetDefCalcPitch(double v);
    int32_t PitMode() const { return FPitMode; }
    void SetPitMode(int32_t v) { FPitMode = v; }
    int32_t StartNo() const { return FStartNo; }
    void SetStartNo(int32_t v) { FStartNo = v; }
    bool IncludeMain() const { return FIncludeMain; }
    void SetIncludeMain(bool v) { FIncludeMain = v; }
    bool IncludeJsf() const { return FIncludeJsf; }
    void SetIncludeJsf(bool v) { FIncludeJsf = v; }
    bool ExcludeVCL() const { return FExcludeVCL; }
    void SetExcludeVCL(bool v) { FExcludeVCL = v; }
    bool RevOrder() const { return FRevOrder; }
    void SetRevOrder(bool v) { FRevOrder = v; }
    bool IncludeNin() const { return FIncludeNin; }
    void SetIncludeNin(bool v) { FIncludeNin = v; }
    int32_t NinIndex() const { return FNinIndex; }
    void SetNinIndex(int32_t v) { FNinIndex = v; }
    TRldRwMode RwMode() const { return FRwMode; }
    bool SkipConvSta() const { return FSkipConvSta; }
    bool PrioritySyu() const { return FPrioritySyu; }
    void SetPrioritySyu(bool v) { FPrioritySyu = v; }
    bool UseBaseJBD() const { return FUseBaseJBD; }
    void SetUseBaseJBD(bool v) { FUseBaseJBD = v; }
    bool ShowFileNameOnly() const { return FShowFileNameOnly; }
    void SetShowFileNameOnly(bool v) { FShowFileNameOnly = v; }

private:
    void ApplyDefaults();
    TDataFileCtl* ResolveFile(const std::string& AFile) const;
    // The selected block of the current profile, -1 when it has none.
    int32_t JsfSelect(TJsfData* AJsf) const;

    TDataFileCtl* FDataCtl = nullptr;
    TDataFileCtl* FBaseDataCtl = nullptr;
    TDataFileCtl* FConstDataCtl = nullptr;
    TRailGetFileToDataCtlProc FOnGetFileToDataDtl;
    TDefaultSet FDefSet;
    std::string FFileName, FComment, FBaseFile, FBaseComment, FConstFile, FConstComment;
    double FAlpha = 0;
    TTeskSYU* FSyu = nullptr;
    TTeskSYU* FBaseSyu = nullptr;
    TTeskSYU* FConstSyu = nullptr;
    std::unique_ptr<TRWBData> FRWB;
    std::unique_ptr<TRailList> FRailList;
    std::unique_ptr<TJsfData> FJSF, FBaseJSF, FConstJSF;
    std::unique_ptr<THeiData> FHEI, FBaseHEI;
    double FCalcSSta = 0, FCalcESta = 0;
    std::string FUpDownStr, FUpDownStrRpt;
    double FCalcPitch = 20;
    int32_t FPitMode = 0;
    int32_t FStartNo = 1;
    bool FIncludeMain = true, FIncludeJsf = false, FExcludeVCL = false, FRevOrder = false, FIncludeNin = true;
    std::unique_ptr<TNinData> FNinData;
    int32_t FNinIndex = -1;
    std::unique_ptr<TJBDData> FJBD, FBaseJBD;
    std::unique_ptr<TAjtData> FAJT, FBaseAJT;
    TRldRwMode FRwMode = rldAuto;
    bool FSkipConvSta = false;
    bool FPrioritySyu = false;
    bool FUseBaseJBD = false;
    bool FShowFileNameOnly = false;
    // Search indexes of this and the base alignment for the conversions,
    // rebuilt whenever either is loaded.
    mutable TRailBaseStaIndex FBaseIndex;
};

} // namespace kel
