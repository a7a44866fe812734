#pragma once
// Road clearance envelope dimensions of a route: one dimension set per width
// area, the road class the defaults came from, an on switch, and their
// ".CLM" file beside the route's data file.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TStream;
class TOfkData;
struct TTeskSYU;

#pragma pack(push, 1)
// Side index 0 = left, 1 = right.
struct TCLMDim_Rec {
    double dSta1;
    double dSta2;
    double dHeight;
    double dSlope;
    std::uint8_t bOverLay;
    double dOverLayS;
    double dOverLayR;
    double dConerCutW1[2];
    double dConerCutH1[2];
    double dCurbW1[2];
    double dCurbH1[2];
    double dConerCutW2[2];
    double dConerCutH2[2];
    double dCurbW2[2];
    double dCurbH2[2];
};
static_assert(sizeof(TCLMDim_Rec) == 177);

struct TCLMData_Rec {
    std::int32_t Syubetu;
    std::int32_t SyuSub;
    std::uint8_t FEnabled;
};
static_assert(sizeof(TCLMData_Rec) == 9);
#pragma pack(pop)

class TCLMDim {
public:
    TCLMDim() { Clear(); }
    void Clear();
    void Assign(const TCLMDim& src) { FDATA = src.FDATA; }
    // The defaults of a road-class index (0..18) and sub-class (0 or 1).
    void InitData(int ASyubetu, int ASyuSub);
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S) const;
    void ShiftSta(double, double) {}
    void ReverseSta(double, double) {}

    const TCLMDim_Rec& Data() const noexcept { return FDATA; }
    TCLMDim_Rec& Data() noexcept { return FDATA; }
    double dHeight() const noexcept { return FDATA.dHeight; }
    void SetdHeight(double v) noexcept { FDATA.dHeight = v; }
    double dSlope() const noexcept { return FDATA.dSlope; }
    void SetdSlope(double v) noexcept { FDATA.dSlope = v; }
    bool bOverLay() const noexcept { return FDATA.bOverLay != 0; }
    void SetbOverLay(bool v) noexcept { FDATA.bOverLay = v ? 1 : 0; }
    double dOverLayS() const noexcept { return FDATA.dOverLayS; }
    void SetdOverLayS(double v) noexcept { FDATA.dOverLayS = v; }
    double dOverLayR() const noexcept { return FDATA.dOverLayR; }
    void SetdOverLayR(double v) noexcept { FDATA.dOverLayR = v; }

    // Per-side values: answered and stored as absolute values.
    double GetConerCutW1(int i) const { return Get(&FDATA.dConerCutW1, i); }
    void SetConerCutW1(int i, double v) { Set(&FDATA.dConerCutW1, i, v); }
    double GetConerCutH1(int i) const { return Get(&FDATA.dConerCutH1, i); }
    void SetConerCutH1(int i, double v) { Set(&FDATA.dConerCutH1, i, v); }
    double GetCurbW1(int i) const { return Get(&FDATA.dCurbW1, i); }
    void SetCurbW1(int i, double v) { Set(&FDATA.dCurbW1, i, v); }
    double GetCurbH1(int i) const { return Get(&FDATA.dCurbH1, i); }
    void SetCurbH1(int i, double v) { Set(&FDATA.dCurbH1, i, v); }
    double GetConerCutW2(int i) const { return Get(&FDATA.dConerCutW2, i); }
    void SetConerCutW2(int i, double v) { Set(&FDATA.dConerCutW2, i, v); }
    double GetConerCutH2(int i) const { return Get(&FDATA.dConerCutH2, i); }
    void SetConerCutH2(int i, double v) { Set(&FDATA.dConerCutH2, i, v); }
    double GetCurbW2(int i) const { return Get(&FDATA.dCurbW2, i); }
    void SetCurbW2(int i, double v) { Set(&FDATA.dCurbW2, i, v); }
    double GetCurbH2(int i) const { return Get(&FDATA.dCurbH2, i); }
    void SetCurbH2(int i, double v) { Set(&FDATA.dCurbH2, i, v); }

private:
    // A side index outside 0..1 reads 0 and stores nothing.
    // The record is packed: its pairs are read and written byte-wise.
    static double Get(const void* pair, int i);
    static void Set(void* pair, int i, double v);
    TCLMDim_Rec FDATA;
};

class TCLMDimList {
public:
    void Clear() { FList.clear(); }
    int Add();
    void Insert(int nIndex);
    void Delete(int nIndex);
    void Copy(int DstIdx, int SrcIdx);
    void Exchange(int nIndex1, int nIndex2);
    TCLMDim& Last() const;
    // EListError outside 0..Count - 1.
    TCLMDim& GetItems(int nIndex) const;
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    void Assign(const TCLMDimList& src);
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S) const;
    void ShiftSta(double, double) {}
    void ReverseSta(double, double) {}

private:
    std::vector<std::unique_ptr<TCLMDim>> FList;
};

class TCLMData {
public:
    TCLMData() { Clear(); }
    void Clear();
    void Assign(const TCLMData& src);
    // The file named like FileName with the extension ".CLM", written through
    // a temporary renamed over it; false when writing fails.
    bool SaveToFile(const std::string& FileName) const;
    // False for a missing, truncated or damaged file (the data then hold what
    // was read before the fault).
    bool LoadFromFile(const std::string& FileName);
    bool SaveToStream(TStream& S) const;
    // The set count is bounded by the bytes left before anything is read
    // for the sets (EReadError beyond it).
    bool LoadFromStream(TStream& S);
    // One set of defaults per width area of block OfkIndex unless class,
    // sub-class and set count already agree (edited sets survive).
    void ResetData(const TTeskSYU* SyuData, const TOfkData& OfkData, int OfkIndex);
    void ResetData(int SyubetuValue, int SyuSubValue, int AreaCount);
    void ShiftSta(double, double) {}
    void ReverseSta(double, double) {}

    static std::string ClmFileName(const std::string& FileName);

    TCLMDimList& DIMList() noexcept { return FDIMList; }
    const TCLMDimList& DIMList() const noexcept { return FDIMList; }
    std::int32_t Syubetu() const noexcept { return FDATA.Syubetu; }
    std::int32_t SyuSub() const noexcept { return FDATA.SyuSub; }
    bool Enabled() const noexcept { return FDATA.FEnabled != 0; }
    void SetEnabled(bool v) noexcept { FDATA.FEnabled = v ? 1 : 0; }

private:
    TCLMData_Rec FDATA;
    TCLMDimList FDIMList;
};

} // namespace kel
