#pragma once
// The vertical alignment of a route: the .AHR image (TTeskJSF with its
// blocks), the accessor TJsfBlock that evaluates and edits one block (its
// own copy or a block in place), and TJsfData, the whole file with a backup
// that tells whether anything changed.
#include "core/base/Stream.h"
#include "core/records/TeskJsf.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/PolylineList.h"

#include <functional>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

using TJsfDouble2 = double[2];

// --- records
void TeskJSF_BLOCK_Free(TTeskJSF_BLOCK& B) noexcept;
void TeskJSF_Free(TTeskJSF& J) noexcept; // releases every block; J becomes empty
// Block image: Title (80), kflg, flg, ssta, esta, vflg, nn, nn points of 48
// bytes, snn, snn shifts of 16 bytes. Counts are checked against the bytes
// left; the record's old arrays are released.
void TeskJSF_BLOCK_LoadFromStream(TStream& S, TTeskJSF_BLOCK& B);
void TeskJSF_BLOCK_SaveToStream(TStream& S, const TTeskJSF_BLOCK& B);
void TeskJSF_LoadFromStream(TStream& S, TTeskJSF& J);
void TeskJSF_SaveToStream(TStream& S, const TTeskJSF& J);
void TeskJSF_BLOCK_CopyBlock(const TTeskJSF_BLOCK& Source, TTeskJSF_BLOCK& Dest);
void TeskJSF_CopyData(const TTeskJSF& Source, TTeskJSF& Dest);
void TeskJSF_BLOCK_ReverseSta(TTeskJSF_BLOCK& B, double ssta, double esta);
void TeskJSF_BLOCK_ShiftSta(TTeskJSF_BLOCK& B, double OldSta, double NewSta);

bool JsfDataGetInpFlg(const TTeskJSF_DATA& P, int mask);
void JsfDataSetInpFlg(TTeskJSF_DATA& P, int mask, bool on);
int JsfDataGetFixFlg(const TTeskJSF_DATA& P);
void JsfDataSetFixFlg(TTeskJSF_DATA& P, int v);
bool JsfDataInVCL(const TTeskJSF_DATA& P, double sta);

// Grades of a bare block: of the segment ending at point i, of the one
// starting there, and the same with stations and heights rounded first
// (decimals below 0: no rounding).
double JsfBlockSlope(const TTeskJSF_BLOCK& B, int i);
double JsfBlockSlope2(const TTeskJSF_BLOCK& B, int i);
double JsfBlockSlopeRnd(const TTeskJSF_BLOCK& B, int i, int StaDecimals, int HeightDecimals);
double JsfBlockSlope2Rnd(const TTeskJSF_BLOCK& B, int i, int StaDecimals, int HeightDecimals);

class TJsfBlock {
public:
    TJsfBlock();
    virtual ~TJsfBlock();
    TJsfBlock(const TJsfBlock&) = delete;
    TJsfBlock& operator=(const TJsfBlock&) = delete;

    void Initialize();
    void AssignBlock(const TTeskJSF_BLOCK& BlockData);
    void AssignBlock_Ref(TTeskJSF_BLOCK* lpBlockData);
    virtual void AssignTo(TJsfBlock& Dest) const;
    // On a damaged stream the block is left as Initialize makes it and the
    // stream error passes on.
    void LoadFromStream(TStream& Stream, bool Calcflg);
    void SaveToStream(TStream& Stream) const;

    TTeskJSF_DATA* GetData2(int idx) { return FData->Data + idx; }
    int32_t DataCount() const { return FData->nn; }
    void SetDataCount(int32_t Value);
    int32_t ShiftCount() const { return FData->snn; }
    void SetShiftCount(int32_t Value);
    std::string Titles() const;
    void SetTitles(const std::string& Value);
    int32_t SlpMode() const { return FData->kflg; }
    void SetSlpMode(int32_t v) { FData->kflg = v; }
    int32_t flg() const { return FData->flg; }
    void Setflg(int32_t v) { FData->flg = v; }
    int32_t vflg() const { return FData->vflg; }
    void Setvflg(int32_t v) { FData->vflg = v; }
    TTeskJSF_DATA* Data() { return FData->Data; }
    TTeskJSF_DATA* DataLast() { return FData->nn > 0 ? FData->Data + (FData->nn - 1) : nullptr; }
    TTeskJSF_SHIFT* Shift() { return FData->SHIFT; }
    TTeskJSF_BLOCK* Memory() { return FData; }
    const TTeskJSF_BLOCK* Memory() const { return FData; }
    bool RefPointer() const { return FRefPointer; }
    int tag = 0;

    // Input flags (values 1, 2, 4, 8, 16, 32, 64).
    bool Getinpflg1(int i) const;
    void Setinpflg1(int i, bool f);
    bool Getinpflg2(int i) const;
    void Setinpflg2(int i, bool f);
    bool Getinpflg3(int i) const;
    void setinpflg3(int i, bool f);
    bool GetVc2Flg(int i) const;
    void SetVcl2Flg(int i, bool f);
    bool Getinpflg4(int i) const;
    void Setinpflg4(int i, bool f);
    bool GetinpflgFixSt(int i) const;
    void SetInpflgFixSt(int i, bool f);
    bool GetinpflgFixEd(int i) const;
    void SetInpflgFixEd(int i, bool f);

    // --- evaluation
    int32_t OrvSyuXYD3(double sta, double& hs, double& hk, double& kk, bool IsShift) const;
    double GetKeikaku(double sta, bool ShiftFlg) const;
    void GetKeikaku2(double sta, bool ShiftFlg, TJsfDouble2& hx) const;
    double GetSessen(double sta, bool ShiftFlg) const;
    void GetSessen2(double sta, bool ShiftFlg, TJsfDouble2& hx) const;
    double GetSlope(double sta) const;
    void GetSHIFT2(double sta, TJsfDouble2& sh) const;
    double GetSHIFT(double sta) const;
    int IsShiftSta(double sta) const;
    int SerchIndex(double sta) const;
    int SerchVcl(double sta) const;
    int GetVCFlg(double sta) const;
    double Slope1(int n2) const;
    double Slope2(int n2) const;
    double Slope1x(int n2) const { return Slope1(n2) * 0.01; }
    double Slope2x(int n2) const { return Slope2(n2) * 0.01; }
    bool GetbConvex(int n2) const { return Slope1(n2) > Slope2(n2); }
    double GetSsta() const;
    double GetEsta() const;
    double SSta() const { return GetSsta(); }
    double ESta() const { return GetEsta(); }
    double BlockLength() const { return GetEsta() - GetSsta(); }
    double MaxHyoko() const;
    double MinHyoko() const;
    // Stations at equal slope distance aPit from aSSta while below aEsta;
    // empty for a pitch that is not positive.
    std::vector<double> CalcLen(double aSSta, double aEsta, double aPit) const;

    // --- editing
    void AddSta(double Sta, double HH, double vcl, double vcr);
    bool InsertSta(int N2, double Sta, double HH, double vcl, double vcr);
    void InsertStaNormal(int N2, double Sta, double HH, double vcl, double vcr);
    bool DeleteSta(int N2);
    void PurgeSta(double sSta, double eSta);
    void DeleteARSt();
    void DeleteAREd();
    bool SetLastSta(double NewEsta);
    void SortData();
    void SortShift();
    // Drops points on the line through their neighbours (stations and
    // heights move down; the other fields stay with their index); true when
    // the count changed.
    bool Optimization();
    bool IsPLANHData() const;
    int ChkCalcInpFlg() const;
    void CalcJsfData(int st, int ed);
    void CalcVclVcR(int se, bool bCalcVCR, bool bVCLChkRiv);
    void CalcVCRLandXML();
    std::string DEBUGDUMP() const;

    // --- sight distance (eye 1.2 m, object 0.1 m above the planned height)
    // True when the profile rises above the line from P1 to P2 somewhere
    // between them (sampled every 0.5 m; touching does not count).
    bool CheckCrossing(const TPointX& P1, const TPointX& P2) const;
    // True when a sight line of length Dist around point n2 (eyes 1 m apart,
    // both directions of travel) is obstructed.
    bool CheckSightError(int n2, double Dist) const;
    // The obstructed sight lines of the window around point n2, eyes Step
    // apart: forward lines eye first (Tag 0), backward lines eye first at
    // the higher station (Tag 1); Found returning false stops the walk.
    // CheckSightError with eyes 5 m apart, appending every obstructed line
    // to aSightLin (eye first; Tag 0 forward, 1 backward). imode is reserved.
    bool CheckSightError2(int n2, int imode, double Dist, TPolylineList& aSightLin) const;
    using TSightLineProc = std::function<bool(const TPointX& Eye, const TPointX& Target, int Tag)>;
    bool WalkSightLines(int n2, double Dist, double Step, const TSightLineProc& Found) const;

private:
    bool InPoints(int i) const { return i >= 0 && i < FData->nn; }
    bool GetFlag(int i, int mask) const;
    void SetFlag(int i, int mask, bool f);
    void SetCountRaw(int32_t n);
    void DeleteFlagged(int mask);
    double Grade(int k) const; // grade of segment k

    TTeskJSF_BLOCK* FData;
    TTeskJSF_BLOCK FJsfBlock{};
    bool FRefPointer = false;
};

class TJsfData {
public:
    TJsfData();
    virtual ~TJsfData();
    TJsfData(const TJsfData&) = delete;
    TJsfData& operator=(const TJsfData&) = delete;

    // The extension is replaced by .AHR. Missing or empty: false, data empty.
    // A file that cannot be read or an image shorter than its counts: the
    // error passes on and the data is left empty.
    bool LoadFromFile(const std::string& FileName);
    // Nothing is written while unmodified; a read-only target answers false;
    // data without blocks deletes the file.
    bool SaveToFile(const std::string& FileName);
    void LoadFromStream(TStream& Stream, bool Calcflg);
    void SaveToStream(TStream& Stream) const;
    void Clear() { SetBlockCount(0); }
    void Assign(const TTeskJSF* data);
    void BackupData() { TeskJSF_CopyData(FData, FDataBak); }
    void RestoreData() { TeskJSF_CopyData(FDataBak, FData); }
    bool Modified() const;

    TJsfBlock* GetData(int n1);
    bool GetBlockClass(TJsfBlock& ABlockClass, int BlockIdx) const;
    bool GetBlockClass_Ref(TJsfBlock& ABlockClass, int BlockIdx);
    bool BlockInsert(int n1);
    bool BlockDelete(int n1);
    bool BlockExchange(int n1, int n2);
    bool BlockDuplicate(int n1);
    void AddBlocks(const TJsfData& Src);

    bool GetBlockList(std::vector<std::string>& list) const;
    std::string UniqBlkName() const;
    bool UniqTitles(const std::string& Value) const;
    int FindName(const std::string& Name) const;

    TTeskJSF_BLOCK* Block() { return FData.BLOCK; }
    int32_t Select() const { return FData.Select >= 0 && FData.Select < FData.bnn ? FData.Select : 0; }
    void SetSelect(int32_t v) { FData.Select = v; }
    int32_t BlockCount() const { return FData.bnn; }
    int32_t Bnn() const { return FData.bnn; }
    int32_t Count() const { return FData.bnn; }
    void SetBlockCount(int32_t Value);
    TTeskJSF* Memory() { return &FData; }
    const TTeskJSF* Memory() const { return &FData; }
    TTeskJSF* BkAddr() { return &FDataBak; }

    // Per-block forwarders (an invalid block answers 0, false or nothing).
    std::string GetTitle(int n1);
    void SetTitle(int n1, const std::string& dat);
    int32_t GetDataCount(int n1);
    void SetDataCount(int n1, int32_t Count);
    int32_t GetShiftCount(int n1);
    void SetShiftCount(int n1, int32_t Count);
    bool Getinpflg1(int n1, int n2);
    void Setinpflg1(int n1, int n2, bool Flg);
    bool Getinpflg2(int n1, int n2);
    void Setinpflg2(int n1, int n2, bool Flg);
    bool Getinpflg3(int n1, int n2);
    void setinpflg3(int n1, int n2, bool Flg);
    bool Getinpflg4(int n1, int n2);
    void setinpflg4(int n1, int n2, bool Flg);
    bool GetinpflgFixSt(int n1, int n2);
    void SetInpflgFixSt(int n1, int n2, bool Flg);
    bool GetinpflgFixEd(int n1, int n2);
    void SetInpflgFixEd(int n1, int n2, bool Flg);
    double Ssta(int n1);
    double Esta(int n1);
    double BlockLength(int n1);
    double Slope1(int n1, int n2);
    double Slope2(int n1, int n2);
    double Slope1x(int n1, int n2);
    double Slope2x(int n1, int n2);
    double GetKeikaku(int n1, double sta, bool ShiftFlg);
    double GetSessen(int n1, double sta, bool ShiftFlg);
    double GetSlope(int n1, double sta);
    double GetSHIFT(int n1, double sta);
    void GetKeikaku2(int n1, double sta, bool ShiftFlg, TJsfDouble2& hx);
    void GetSessen2(int n1, double sta, bool ShiftFlg, TJsfDouble2& hx);
    void GetSHIFT2(int n1, double sta, TJsfDouble2& sh);
    int IsShiftSta(int n1, double sta);
    bool DeleteSta(int N1, int N2);
    bool InsertSta(int N1, int N2, double Sta, double HH, double vcl, double vcr);
    void DataSort(int n1);
    void ShiftSort(int n1);
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);

private:
    TTeskJSF FDataBak{};
    TTeskJSF FData{};
    std::unique_ptr<TJsfBlock> FBlockClass;
};

inline constexpr const char* kJsfNoName = "(名称未設定)";
inline constexpr const char* kJsfCopyPrefix = "ｺﾋﾟｰ ～ ";
inline constexpr const char* kJsfUniqPattern = "縦断線形(%d)";
inline constexpr const char* kJsfNoData = "データなし";

} // namespace kel
