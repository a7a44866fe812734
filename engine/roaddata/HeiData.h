#pragma once
// Offset lines: the .AWL file and stream image of a set of offset lines
// (TTeskHEI), the record operations on lines and items, and THeiData, the
// object that owns or borrows a set and edits, evaluates and reshapes it.
#include "core/base/Precision.h"
#include "core/base/Stream.h"
#include "core/records/TeskHei.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

// --- the image: SystemName (16), hnn, then per block Comment (40), Flg,
// Ssta, Esta, NN and NN items of 76 bytes. A block with an empty name reads
// as "(名称未設定)". Any record in Rec is released first; a failed read
// answers false with Rec null.
bool TeskHEI_ReadStream(TStream& Stream, TTeskHEI*& Rec);
bool TeskHEI_WriteStream(TStream& Stream, const TTeskHEI* Rec);
// The extension is replaced by .AWL. A missing file answers false, Rec null.
bool TeskHEI_ReadFile(const std::string& FileName, TTeskHEI*& Rec);
// False for a read-only target; an empty set deletes the file.
bool TeskHEI_WriteFile(const std::string& FileName, const TTeskHEI* Rec);
void TeskHEI_Free(TTeskHEI*& Rec) noexcept;
void TeskHEI_BlockCopy(TTeskHEI_BLOCK& Dest, const TTeskHEI_BLOCK& Source);
bool TeskHEI_IsEmpty(const TTeskHEI* Rec);
// The image held as bytes (a route table keeps its records so).
bool HeiRecordFromBytes(const uint8_t* Bytes, size_t Size, TTeskHEI*& Rec);
std::vector<uint8_t> HeiRecordToBytes(const TTeskHEI* Rec);
inline constexpr const char* kHeiNoName = "(名称未設定)";

bool NearlyEqual(double a, double b);
bool NearlyEqual7(double a, double b);
std::string HeiNameToStr(const char (&field)[40]);
void HeiNameFromStr(char (&field)[40], const std::string& text);

// --- item operations
// mode := 0 when d1 and d2 are equal within the relative tolerance, else 1.
bool HeiDataAdjustMode(TTeskHEI_DATA& Item);
double HeiDataCalcD(const TTeskHEI_DATA& Item, double Sta);
void HeiDataLoadFromStream(TStream& S, TTeskHEI_DATA& Item);
void HeiDataSaveToStream(TStream& S, const TTeskHEI_DATA& Item);
std::string HeiDataDebugText(const TTeskHEI_DATA& Item);

// --- line operations
void HeiBlockSetDataCount(TTeskHEI_BLOCK& B, int32_t Count);
void HeiBlockDelete(TTeskHEI_BLOCK& B, int idx);
// Splits item idx at Sta; answers the offset there.
double HeiBlockInsert(TTeskHEI_BLOCK& B, int idx, double Sta);
void HeiBlockAssignTo(const TTeskHEI_BLOCK& Source, TTeskHEI_BLOCK& Dest);
// First difference: 1 name, 2 Flg, 3 NN, 4 Ssta, 5 Esta, then per item 6
// comment, 7 mode, 8 lsta1, 9 d1, 10 lsta2, 11 d2; 0 when equal.
int HeiBlockCompare(const TTeskHEI_BLOCK& A, const TTeskHEI_BLOCK& B);
bool HeiBlockSame(const TTeskHEI_BLOCK& A, const TTeskHEI_BLOCK& B);
bool HeiBlockIsDataOK(const TTeskHEI_BLOCK& B);
void HeiBlockReverseSta(TTeskHEI_BLOCK& B, double a, double b);
int HeiBlockShiftSta(TTeskHEI_BLOCK& B, double OldSta, double NewSta);
void HeiBlockMergeSameParallel(TTeskHEI_BLOCK& B);
void HeiBlockExclude(TTeskHEI_BLOCK& B, double a, double b);
void HeiBlockFree(TTeskHEI_BLOCK& B) noexcept;

class THeiData {
public:
    THeiData();
    virtual ~THeiData();
    THeiData(const THeiData&) = delete;
    THeiData& operator=(const THeiData&) = delete;

    // Works on AData (not owned) until SetShareData(nullptr).
    void SetShareData(TTeskHEI* AData);
    bool Shared() const { return FShared; }
    void Clear();
    // A missing file answers false and leaves the object as it was; a
    // damaged one answers false and leaves it cleared.
    bool LoadFromFile(const std::string& FileName);
    bool SaveToFile(const std::string& FileName) const;
    bool LoadFromStream(TStream& Stream);
    bool SaveToStream(TStream& Stream) const;
    void Assign(const TTeskHEI* Src);
    void AssignTo(TTeskHEI*& Dst) const;
    void Assign(const THeiData& Src);
    void AssignTo(THeiData& Dest) const { Dest.Assign(*this); }
    void AddBlockS(const TTeskHEI* Src);

    TTeskHEI_BLOCK* GetBlocks(int n1) { return FData->Block + n1; }
    bool BlockInsert(int n1);
    bool BlockDelete(int n1);
    bool BlockExchange(int nFrom, int nTo);
    bool BlockMove(int nFrom, int nTo);
    std::string GetNames(int n1) const;
    bool SetNames(int n1, const std::string& Name);

    int32_t GetDataCounts(int n1) const;
    bool SetDataCounts(int n1, int32_t aCount);
    bool DataInsert(int n1, int n2);
    bool DataInsert(int n1, int n2, double sta, double dd);
    bool DataDelete(int n1, int n2);
    bool DataExchange(int n1, int n2, int n3);
    std::string GetDataNames(int n1, int n2) const;
    bool SetDataNames(int n1, int n2, const std::string& Name);
    int32_t GetModes(int n1, int n2) const;
    bool SetModes(int n1, int n2, int32_t Dat);

    int32_t BlockCount() const { return FData->hnn; }
    int32_t Count() const { return FData->hnn; }
    void SetBlockCount(int32_t Value);
    TTeskHEI_BLOCK* Block() { return FData->Block; }
    TTeskHEI* Memory() { return FData; }
    const TTeskHEI* Memory() const { return FData; }
    TTeskHEI_BLOCK* Last() { return FData->hnn > 0 ? FData->Block + (FData->hnn - 1) : nullptr; }
    int GetBlockNameS(std::vector<std::string>& Strs) const;
    bool IsEmpty() const { return TeskHEI_IsEmpty(FData); }
    std::string DebugText() const;
    struct TExtraObject {
        virtual ~TExtraObject() = default;
    };
    TExtraObject* ExtraObject() { return FExtraObject.get(); }
    void SetExtraObject(std::unique_ptr<TExtraObject> o) { FExtraObject = std::move(o); }
    int32_t Ofk_nl = 0, Ofk_nr = 0;

    // --- evaluation and reshaping
    // Offset of block n1 at Sta with the position code kx (-1 before, NN
    // after, -2 none).
    double CalcHanare(int n1, double Sta, int& kx) const;
    // Offset of block BlkIdx at dSta by binary search, bounds included (a
    // station shared by two items answers the left one).
    bool CalcHanareEx(int BlkIdx, double dSta, int& HitIdx, double& dd,
                      const TOrvPrec* ApsPrec = nullptr) const;
    bool BlockOptimization(int n1, bool noriFlg);
    bool BlockOptimization(bool noriFlg);
    bool BlockOptimization2(int n1, bool noriFlg);
    bool BlockOptimization2(bool noriFlg);
    void PressEdge();
    void ExcludeRange(double aSSta, double aEsta);
    bool AdjustSta(double aStart, double aEnd);
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);
    void Shift(int BlkIdx, double dShift);
    void FilterKiriMori(bool IsKiri) { FilterKiriMori2(IsKiri ? 0 : 1); }
    void FilterKiriMori2(int kmhType);

private:
    bool ValidBlock(int n1) const { return n1 >= 0 && n1 < FData->hnn; }
    bool ValidItem(int n1, int n2) const { return ValidBlock(n1) && n2 >= 0 && n2 < FData->Block[n1].NN; }
    void TakeOver(TTeskHEI*& Rec);
    bool Optimize(int n1, bool noriFlg, bool (*eq)(double, double));

    TTeskHEI FInternalData{};
    TTeskHEI* FData = &FInternalData;
    bool FShared = false;
    std::unique_ptr<TExtraObject> FExtraObject;
};

} // namespace kel
