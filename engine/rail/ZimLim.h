#pragma once
// The clearance-limit master: for each of seven rail types a list of named
// clearance-limit sets. A set (TZimLimData) is a rail type and a record of
// integer dimensions in mm from which the clearance outline is built, with
// the dimension functions other parts read (clearance width, arc and roof
// heights, platform widths). TZimLimList holds the sets of one rail type,
// TZimLimKMst the seven lists and their file KelRWK.MST in the master
// folder.
//
// Rail types: 0 DC, 1 AC, 2 high-speed, 3 subway G, 4 subway M, 5 subway
// H,Z,N, 6 private railway T; -1 not set.
#include "core/base/Stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

#pragma pack(push, 1)
struct TZimLim_Rec {
    int32_t Base_Dim[32];
    int32_t Top_Type;
    int32_t Top_Dim[33];
    int32_t Hosei_Dim[2][33];
    int32_t Trolley_Dim[32];
    int32_t fill[96];

    void Clear();
    void InitTrolley(int32_t RailType);
};
#pragma pack(pop)
static_assert(sizeof(TZimLim_Rec) == 1040);

inline constexpr const char* kZimMstVersionError = "このバージョンの鉄道断面マスタファイルは読み込めません";

// The display name of a rail type ("" outside 0..6).
std::string RailTypeName(int32_t RailType);
// The default list name of a rail type ("" outside 0..6).
std::string RailTypeListName(int32_t RailType);

class TZimLimData {
public:
    TZimLimData();
    TZimLimData(const std::string& AName, int32_t ARailType);

    void Clear() {}
    void InitData();
    void InitTopData();
    void InitTrolley() { FData.InitTrolley(FRailType); }
    void Assign(const TZimLimData& Src);

    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S);
    void ReverseSta(double, double) {}
    void ShiftSta(double, double) {}

    const std::string& Name() const { return FName; }
    void SetName(const std::string& v) { FName = v; }
    int32_t RailType() const { return FRailType; }
    void SetRailType(int32_t v) { FRailType = v; }
    std::string RailTypeStr() const { return RailTypeName(FRailType); }
    int32_t Top_Type() const { return FData.Top_Type; }
    void SetTop_Type(int32_t v) { FData.Top_Type = v; }
    TZimLim_Rec& Data() { return FData; }
    const TZimLim_Rec& Data() const { return FData; }

    int32_t GetBase_Dim(int i) const { return FData.Base_Dim[i]; }
    void SetBase_Dim(int i, int32_t v) { FData.Base_Dim[i] = v; }
    int32_t GetTop_Dim(int i) const { return FData.Top_Dim[i]; }
    void SetTop_Dim(int i, int32_t v) { FData.Top_Dim[i] = v; }
    int32_t GetHose_Dim(int lr, int i) const { return FData.Hosei_Dim[lr][i]; }
    void SetHosei_Dim(int lr, int i, int32_t v) { FData.Hosei_Dim[lr][i] = v; }
    int32_t GetTrolley_Dim(int i) const { return FData.Trolley_Dim[i]; }
    void SetTrolley_Dim(int i, int32_t v) { FData.Trolley_Dim[i] = v; }

    // Dimension functions; each raises EKelError for a rail type (or, for the
    // high-speed type, a Top_Type) outside its table.
    int32_t GetKenWide() const;
    int32_t GetKenPWide() const;
    int32_t GetKenHF() const;
    double GetKenHPH() const;
    int32_t GetFootH1() const { return GetKenHF(); }
    int32_t GetFootH2() const;
    int32_t GetFootH3() const;
    int32_t GetFootW1() const;
    int32_t GetFootW2() const;
    int32_t GetFootW3() const;
    int32_t GetKenHB() const;
    int32_t GetKenH3() const;
    int32_t GetKenHT() const;
    double GetKenWA() const;
    double GetKenWB(int32_t G) const;
    double GetKenWPB(int32_t G) const;

private:
    std::string FName;
    int32_t FRailType = -1;
    TZimLim_Rec FData{};
};

class TZimLimList {
public:
    explicit TZimLimList(int32_t ARailType) : FRailType(ARailType) {}

    void Clear() { FList.clear(); }
    void InitData(const std::string& DefName);
    int Add(const std::string& S);
    int Add();
    void Insert(const std::string& S, int nIndex);
    void Delete(int nIndex);
    void Copy(int DstIdx, int SrcIdx);
    void Exchange(int nIndex1, int nIndex2);
    TZimLimData& Last();
    int Count() const { return static_cast<int>(FList.size()); }
    TZimLimData& GetItems(int nIndex);
    const TZimLimData& GetItems(int nIndex) const;
    std::string GetName(int nIndex) const { return GetItems(nIndex).Name(); }
    void SetName(int nIndex, const std::string& v) { GetItems(nIndex).SetName(v); }
    std::vector<std::string> Names() const;
    std::string RailTypeStr() const { return RailTypeName(FRailType); }
    int32_t RailType() const { return FRailType; }
    void Assign(const TZimLimList& Src);

    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S);

private:
    int32_t FRailType;
    std::vector<std::unique_ptr<TZimLimData>> FList;
};

class TZimLimKMst {
public:
    TZimLimKMst();

    TZimLimList* GetList(int32_t ARailType);
    void MakeDefData(int DefNameIdx);
    void Clear();
    uint32_t VER() const { return FVER; }

    static std::string MstFileName();
    static bool IsMstFile();
    // A missing file keeps what the master holds; a bad one raises and
    // leaves the master as it was.
    void LoadFromFile();
    void LoadFromFile(const std::string& FileName);
    void SaveToFile();
    void SaveToFile(const std::string& FileName);
    // Reads into a fresh master and takes it over only when the whole read
    // succeeded.
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S);

private:
    void ReadInto(TStream& S);
    uint32_t FVER = 102;
    std::unique_ptr<TZimLimList> FLists[7];
};

} // namespace kel
