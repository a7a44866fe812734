#pragma once
// The existing ground of a route: one cross-section of the ground per
// station, each with 21 lines of break points across the alignment (line 0
// the ground line, lines 1 to 20 soil-layer lines), the station table, the
// generation parameters and the route's soil-layer list, and the .AGN file
// that holds them all.
//
// A stored break-point offset equals the offset from the section's centre
// plus the section's Hanare; operations that take an offset from the centre
// add Hanare first.
#include "core/base/Precision.h"
#include "core/base/Stream.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/roaddata/JoCalcModes.h"
#include "engine/section/DosouList.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

#pragma pack(push, 1)
// One break point.
struct TM4_OP3_OreData {
    double Hanare;  // offset
    double Hyoukou; // elevation
};
static_assert(sizeof(TM4_OP3_OreData) == 16);

// One station record of the station table.
struct TGenkyouStaData {
    int32_t _No;
    double sta;
    int32_t statype;
};
static_assert(sizeof(TGenkyouStaData) == 16);
#pragma pack(pop)

// The elevation of a line where it has none.
inline constexpr double kGenkyouNoValue = 99999.0;
// The ground elevation outside the ground line.
inline constexpr double kGenkyouNoGround = -100000000000.0;
inline constexpr int32_t kGenkyouLineCount = 21;

// One line of break points.
class TGenkyou_Ore {
public:
    int32_t Count() const noexcept { return static_cast<int32_t>(FData.size()); }
    int32_t Num() const noexcept { return Count(); }
    // Resizes, new points zero; the existing ones stay.
    void SetCount(int32_t n);
    void SetNum(int32_t n) { SetCount(n); }
    TM4_OP3_OreData& Data(int32_t idx) { return FData[size_t(idx)]; }
    const TM4_OP3_OreData& Data(int32_t idx) const { return FData[size_t(idx)]; }
    TM4_OP3_OreData& operator[](int32_t idx) { return Data(idx); }
    const TM4_OP3_OreData& operator[](int32_t idx) const { return Data(idx); }
    TM4_OP3_OreData& GetData(int32_t idx) { return Data(idx); }
    TM4_OP3_OreData& First() { return Data(0); }
    TM4_OP3_OreData& Last() { return Data(Count() - 1); }
    std::vector<TM4_OP3_OreData>& Points() noexcept { return FData; }
    const std::vector<TM4_OP3_OreData>& Points() const noexcept { return FData; }

    void clear() { FData.clear(); }
    void Add(double aHanare, double aHyoukou) { FData.push_back({aHanare, aHyoukou}); }
    void Delete(int32_t Idx);
    // A point at Idx: the mean of its neighbours, or a copy of the point behind it at 0.
    TM4_OP3_OreData& Insert(int32_t Idx);
    int32_t IndexOfOreData(double Hanare) const;
    void Assign(const TGenkyou_Ore& Source) { FData = Source.FData; }
    bool LoadFromStream(TStream& S);
    bool SaveToStream(TStream& S) const;
    std::string ToString() const;

    // The elevation at the stored offset x, level beyond the ends; the
    // outermost segment on each side serves a line that turns back.
    double HyoukouAt(double x) const;
    // Points as (offset, elevation, 0), leaving out absurd elevations (and
    // zeros with Del0); a single point is doubled.
    TMakePolyline ToPolyLine(bool Del0) const;
    bool Optimize(bool Del0);
    // Ascending offsets, equal offsets keeping their order.
    bool Sort(bool bFlg);
    void TrimLeft(double EdgeDD);
    void TrimRight(double EdgeDD);
    void ReverseSta(double ssta, double esta);

private:
    std::vector<TM4_OP3_OreData> FData;
};

// One section at one station.
class TGenKyou_Data {
public:
    TGenKyou_Data() = default;

    int32_t _FNo = 0;
    double sta() const noexcept { return Fsta; }
    void Setsta(double v) noexcept { Fsta = v; }
    double Hanare() const noexcept { return FHanare; }
    void SetHanare(double v) noexcept { FHanare = v; }
    int32_t Num() const noexcept { return kGenkyouLineCount; }
    int32_t Count() const noexcept { return kGenkyouLineCount; }
    // Line idx, 0 to 20 (not checked).
    TGenkyou_Ore& Data(int32_t idx) { return Fdata[size_t(idx)]; }
    const TGenkyou_Ore& Data(int32_t idx) const { return Fdata[size_t(idx)]; }
    TGenkyou_Ore& GetData(int32_t idx) { return Data(idx); }
    TGenkyou_Ore& operator[](int32_t idx) { return Data(idx); }
    const TGenkyou_Ore& operator[](int32_t idx) const { return Data(idx); }
    std::string Memo() const;
    void SetMemo(const std::string& v);
    int32_t statype() const noexcept { return Fstatype; }
    void Setstatype(int32_t v) noexcept { Fstatype = v; }
    bool IsMakeAuto = false;

    // Number, station and centre offset 0, all lines empty (memo and
    // station type stay).
    void clear();
    void Assign(const TGenKyou_Data& Source);
    bool LoadFromStream(TStream& S);
    bool SaveToStream(TStream& S) const;

    double CalcHyoko(int32_t idx, double HanareX) const;
    bool InRange(int32_t idx, double HanareX) const;
    double owCalcGH() const { return CalcHyoko(0, 0); }
    double owCalcGH(double w, bool bExtend) const;
    bool InsPoint_Gen(double DD);
    TMakePolyline MakePolyLine(int32_t idx) const;
    TMakePolyline MakePolyLine3D(int32_t idx, double xx, double yy, double ss) const;
    void TrimLeft(double EdgeDD);
    void TrimRight(double EdgeDD);
    bool Optimize(bool Del0);
    bool SameData(const TGenKyou_Data& Source) const;
    void ReverseSta(double ssta, double esta);

private:
    double Fsta = 0;
    double FHanare = 0;
    std::array<TGenkyou_Ore, kGenkyouLineCount> Fdata;
    std::array<char, 22> FMemo{};
    int32_t Fstatype = 0;
};

// The station table written ahead of the sections.
class TGenkyou_Sta {
public:
    int32_t FVersion = 1;
    int32_t Count() const noexcept { return static_cast<int32_t>(FData.size()); }
    void SetCount(int32_t n);
    double Pitch = 20.0;
    int32_t SyuYou = 0;
    TGenkyouStaData& Getdata(int32_t idx) { return FData[size_t(idx)]; }
    const TGenkyouStaData& Getdata(int32_t idx) const { return FData[size_t(idx)]; }
    void Assign(const TGenkyou_Sta& Source) { *this = Source; }
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S) const;

private:
    std::vector<TGenkyouStaData> FData;
};

// Parameters with which the sections were last taken from a drawing.
struct TOudanParamRec {
    double StDD = -100.0;
    double EdDD = 100.0;
    std::string OudanApt;
    bool SkipZero = true;
    TJO_CalcModes CalcModes{7};
};

// The existing ground of one route.
class TGenkyou {
public:
    TGenkyou();
    TGenkyou(const TGenkyou&) = delete;
    TGenkyou& operator=(const TGenkyou&) = delete;
    ~TGenkyou();

    int32_t Version() const noexcept { return FVersion; }
    int32_t Count() const noexcept { return FCount; }
    int32_t Num() const noexcept { return FCount; }
    // Frees sections from n on, creates empty ones up to n, and sizes the
    // soil-layer list with them.
    void SetCount(int32_t n);
    // Section idx; ERangeError "GenDataで範囲外" outside 0 .. Count - 1.
    TGenKyou_Data& Getdata(int32_t idx) const;
    TGenKyou_Data& data(int32_t idx) const { return Getdata(idx); }
    TGenKyou_Data& operator[](int32_t idx) const { return Getdata(idx); }
    TGenKyou_Data& First() const { return Getdata(0); }
    TGenKyou_Data& Last() const { return Getdata(FCount - 1); }
    // Storage length of the section array (grows in steps of 4096).
    int32_t Capacity() const noexcept { return static_cast<int32_t>(FData.size()); }

    std::string GetDosouName(int32_t idx) const;
    void SetDosouName(int32_t idx, const std::string& Value);
    double GetOffset(int32_t idx) const { return FOffset[size_t(idx)]; }
    void SetOffset(int32_t idx, double Value) { FOffset[size_t(idx)] = Value; }
    double GetDosouKei(int32_t idx) const;
    void SetDosouKei(int32_t idx, double Value);
    // 21 lines: "現況線", "土層線1" .. "土層線20", each with "(name)" when named.
    void GetDosouNameList(std::vector<std::string>& List) const;

    double dSta1 = 0, dSta2 = 0;
    bool StaFlg = false;
    bool StaFix = false;
    bool SPFlg = false;
    bool JSFlg = false;
    double Pitch = 20.0;
    int32_t Syuyou = 0;
    TOudanParamRec& PreData() noexcept { return FPreData; }
    const TOudanParamRec& PreData() const noexcept { return FPreData; }
    int32_t DosouMode = 0;
    TAowDosouList& DosouList() noexcept { return *FDosouList; }
    const TAowDosouList& DosouList() const noexcept { return *FDosouList; }
    TGenkyou_Sta& GenSta() noexcept { return *FGenSta; }
    const std::string& LastName() const noexcept { return FLastName; }

    void Clear();
    void Assign(const TGenkyou& Source);
    // False and a cleared object when the file is missing or bad; with Bopt
    // the sections are sorted, purged and made unique.
    bool LoadFromFile(const std::string& FileName, bool Bopt);
    // Sorts first; writes the .AGN beside FileName (temporary file renamed).
    bool SaveToFile(const std::string& FileName);
    bool NeedSaveToFile(const std::string& FName);
    // Reads into a fresh object and takes it over only on success
    // (EReadError on short or corrupt input, this object unchanged).
    void LoadFromStream(TStream& Stream);
    void SaveToStream(TStream& Stream);

    // --- searching, editing and clean-up
    int32_t SerchSta(double sta) const;
    int32_t SerchStaBefor(double sta) const;
    bool Find(double Sta, int32_t& index) const;
    int32_t Find(double Sta) const;
    TGenKyou_Data& Add(double sta);
    TGenKyou_Data& Insert(int32_t Idx);
    void Delete(int32_t Idx);
    void ExChange(int32_t idx1, int32_t idx2);
    bool SortSta(bool bFlg);
    bool UniqSta(bool bFlg);
    bool PurgeData();
    bool DeleteNotUse();
    void aowGenCheck(const double (&chksta)[2]);
    bool CheckLandXMLData();
    void PurgeJLXMLDBL();
    int32_t owSearchGen(const TOrvPrec* ApsPrec, double dSta, bool bLand) const;
    void FixNearSta(const std::vector<double>& aFixList, double EPS);
    bool Optimize(bool Del0);
    bool OffsetCopy(int32_t Index);
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);
    void SetDosouToGenkyou();
    void DosouToGenData(int32_t StaIdx, TGenKyou_Data& AGenData) const;

    void Swap(TGenkyou& Other) noexcept;

private:
    void ResizeSections(int32_t n);
    void ReportCleanUp(int32_t oldCount, bool toMemo, bool withName) const;

    int32_t FVersion = 0;
    int32_t FCount = 0;
    std::vector<std::unique_ptr<TGenKyou_Data>> FData;
    std::array<std::array<char, 22>, kGenkyouLineCount> FDosouName{};
    std::array<double, 20> FOffset{};
    std::array<int16_t, kGenkyouLineCount> FDosouKei{};
    std::unique_ptr<TGenkyou_Sta> FGenSta;
    TOudanParamRec FPreData;
    std::unique_ptr<TAowDosouList> FDosouList;
    std::string FLastName;
};

} // namespace kel
