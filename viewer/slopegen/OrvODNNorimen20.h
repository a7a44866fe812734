#pragma once
// The slope settings and generated earthworks of a route: two sides, each
// with its slope styles, station patterns, generation lines, rounding
// ranges and fill and cut layers, with the route's generation parameters and
// reference files, kept in the route's ".N3DARA" file.
#include "viewer/earthwork/AONoriMst.h"
#include "viewer/earthwork/AOPtnKinds.h"
#include "viewer/slopegen/EarthLayers.h"
#include "viewer/slopegen/NorimenInfo.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TDwaDelaunayList;

enum TNorimenDataType : std::int32_t { ndt_None = 0, ndt_Struct = 1, ndt_Flat = 2 };

struct TGUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0, Data3 = 0;
    std::array<std::uint8_t, 8> Data4{};
    static TGUID Create();
    friend bool operator==(const TGUID&, const TGUID&) = default;
};

// The loader of a reference file's ground meshes: true when it gave a mesh
// list (which stays owned by whoever made it).
using TGrdLoadFromFileMethod =
    std::function<bool(std::int32_t ADataType, const std::string& AFileName, TDwaDelaunayList*& AGrdList)>;

// Text of what the generation is busy with; empty: nothing is shown.
using TBusyTextProc = std::function<void(const std::string& AText)>;
void SetSlopeBusyTextProc(TBusyTextProc AProc);
void SlopeBusyText(const std::string& AText);

// The style at ASta: the first row containing it, else the list's own
// index, clamped to the styles. EListError when there are no styles.
const TAONoriMstData& FindMstDataAtSta(const TAONoriMstList& AMst, const TAOPtnStdNoriList& APtn,
                                       double ASta);
// Drops the styles no row (nor the list itself) uses and renumbers; the rows
// sorted first. EKelError when no used index lies within the styles.
void PackMstList(TAONoriMstList& AMst, TAOPtnStdNoriList& APtn);
void MergeSamePattern(const TAONoriMstList& AMst, TAOPtnStdNoriList& APtn);
void ConvertFlatPattern(TAONoriMstList& AMst, TAOPtnStdNoriList& APtn);
void FlatEarthToMoriKiri(TAONoriMstData& AMstData);

class TOrvODNnorimenList;

class TOrvODNnorimenData {
public:
    explicit TOrvODNnorimenData(TOrvODNnorimenList* AOwner = nullptr);
    ~TOrvODNnorimenData();
    TOrvODNnorimenData(const TOrvODNnorimenData&) = delete;
    TOrvODNnorimenData& operator=(const TOrvODNnorimenData&) = delete;

    TOrvODNnorimenList* Owner() const noexcept { return FOwner; }
    bool FIsCalcBezier = false;
    TNorimenDataType FDataType = ndt_None;
    std::int32_t FHashCode = 0;

    // The owner's parameters; nil without an owner.
    const TOrvODNnorimenInfo* DataInfo() const;
    int LR() const noexcept { return FLR; }
    void SetLR(int v);
    bool IsHogoRound() const noexcept { return FHogoRound.FIsEnabled; }
    void SetIsHogoRound(bool v) noexcept { FHogoRound.FIsEnabled = v; }
    double HogoRoundLen() const noexcept { return FHogoRound.FLen; }
    void SetHogoRoundLen(double v) { FHogoRound.SetLen(v); }

    TOrvODNNorimenMstList& ConfigMstNorimen() noexcept { return FConfigMstNorimen; }
    TAOPtnStdNoriList& ConfigPtnNorimen() noexcept { return FConfigPtnNorimen; }
    TAOPtnStdNoriList& ConfigNoneNorimen() noexcept { return FConfigNoneNorimen; }
    TOrvODNNorimenMstList& MstNorimen() noexcept { return FMstNorimen; }
    TAOPtnStdNoriList& PtnNorimen() noexcept { return FPtnNorimen; }
    TAOPtnStdNoriList& NoneNorimen() noexcept { return FNoneNorimen; }
    const TOrvODNNorimenMstList& MstNorimen() const noexcept { return FMstNorimen; }
    const TAOPtnStdNoriList& PtnNorimen() const noexcept { return FPtnNorimen; }
    const TAOPtnStdNoriList& NoneNorimen() const noexcept { return FNoneNorimen; }
    TAOExPointsList& RefPoint() noexcept { return FRefPoint; }
    TaoRoundingList& HogoRound() noexcept { return FHogoRound; }
    const TaoRoundingList& HogoRound() const noexcept { return FHogoRound; }
    TaoStdEarthList& GetEarthList(int mk) { return *FEarthList[mk == 0 ? 0 : 1]; }

    void InitData();
    void Clear();
    void ClearHash() noexcept { FHashCode = 0; }
    void ClearData();
    // A full copy through the stream.
    void Assign(const TOrvODNnorimenData& ASrc);
    void AssignTo(TOrvODNnorimenData& Dest) const { Dest.Assign(*this); }
    bool AssignConfig(const TOrvODNnorimenData& ASrc);
    bool AssignNorimen(double dSta1, double dSta2, const TOrvODNnorimenData& ASrc);
    void SaveToStream(TStream& S);
    void LoadFromStream(TStream& S);
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);

    // Configuration for generation; EKelError when the patterns name no
    // style of the list.
    void ConfigToData();
    const TAONoriMstData& FindStdEarth(double dSta) const;
    void MakeNorimenPattern(double ASta1, double ASta2, TAONoriMstList& AMst, TAOPtnStdNoriList& APtn) const;
    void AddNorimenPattern(const TAONoriMstList& AMst, const TAOPtnStdNoriList& APtn);
    void AddStdNorimenPattPattern(const TAONoriMstList& AMst, const TAOPtnStdNoriList& APtn);
    void NorimenPatternInterpolate();
    void AddNoneNorimen(double ASta1, double ASta2);
    void ClearStructNone();

    // Generation (full or faces only) against the run's ground meshes.
    void MakeEarthAuto(const std::vector<TDwaDelaunay*>& AGrdMesh, int Amk);
    void MakeEarth(const std::vector<TDwaDelaunay*>& AGrdMesh, int Amk);
    bool ChkTinEnabled(int Amk);
    // The hash of the inputs that decide the layers: the generation lines,
    // the pattern rows, the style master and the ground meshes' vertices.
    std::int32_t CalcHashCode(const std::vector<TDwaDelaunay*>& AGrdMesh) const;
    // The shoulder rounding ranges from a probe of the shoulder layer of
    // both kinds (run at the start of every full generation).
    void MakeHogoRound(const std::vector<TDwaDelaunay*>& AGrdMesh);
    // Bit 0 fill, bit 1 cut: the kinds whose walls were replaced.
    std::uint8_t ReplaeEarthWall(int Amk);
    bool ClearBlendTin();
    void GetOuterAddr(int Amk, int ANrKdnNum, TNrKdnType ANrKdnType, TaoVertexListList& AOuter,
                      bool bBreakSeparate);
    void GetOuterAddr(int Amk, TaoVertexListList& AOuter, bool bBreakSeparate) {
        GetOuterAddr(Amk, -1, nkNone, AOuter, bBreakSeparate);
    }
    void GetTinAddr(int Amk, int ANrKdnNum, TNrKdnType ANrKdnType, double ALen1, double ALen2,
                    TaoVertexListList& ATinList);
    void MakeEarthRange(std::vector<std::unique_ptr<TStaRange>>& AStaRange, int Amk);
    void MakeEarthBoundaryPnt(TaoVertexStaList& APntList, int Amk);
    // The face loops that hang on the generation point APnt, walked outward
    // tier by tier; the loops themselves are appended (ATinList should not
    // own them). APntX: the shared vertex found at the point.
    bool GetPntTinAddr(const TAOExPoint& APnt, int Amk, TaoVertexListList& ATinList, bool& IsSplit,
                       TPointX& APntX);

private:
    friend class TOrvODNnorimenList;
    static bool Selected(int Amk, int mk) { return Amk < 0 || Amk == mk; }
    bool IsLayerSelected(const TaoStdEarthData& L, int ANrKdnNum, TNrKdnType ANrKdnType) const;
    TOrvODNnorimenList* FOwner;
    TOrvODNNorimenMstList FConfigMstNorimen;
    TAOPtnStdNoriList FConfigPtnNorimen;
    TAOPtnStdNoriList FConfigNoneNorimen;
    TOrvODNNorimenMstList FMstNorimen;
    TAOPtnStdNoriList FPtnNorimen;
    TAOPtnStdNoriList FNoneNorimen;
    int FLR = 0;
    TAOExPointsList FRefPoint{true};
    std::array<std::unique_ptr<TaoStdEarthList>, 2> FEarthList;
    TaoRoundingList FHogoRound;
};

class TOrvODNnorimenList {
public:
    static constexpr std::int32_t kFileHead = 110;
    static constexpr std::int32_t kGrdMeshDataType = 16384;

    // No sides; a new identifier.
    TOrvODNnorimenList();
    ~TOrvODNnorimenList();
    TOrvODNnorimenList(const TOrvODNnorimenList&) = delete;
    TOrvODNnorimenList& operator=(const TOrvODNnorimenList&) = delete;

    std::int32_t FFileHead = 0;
    TGUID FID;
    bool FIsReCalc = false;

    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TOrvODNnorimenData& Items(int i) const;
    TOrvODNnorimenInfo& ConfigInfo() noexcept { return *FConfigInfo; }
    const TOrvODNnorimenInfo& ConfigInfo() const noexcept { return *FConfigInfo; }
    TOrvODNnorimenRefList& ConfigRef() noexcept { return *FConfigRef; }
    bool IsNoneData() const noexcept { return !FConfigRef->FIsInitData; }
    // Why the last LoadFromFile gave false; empty after a load that worked.
    const std::string& LastError() const noexcept { return FLastError; }

    void InitData();
    int Add();
    void Clear() { FList.clear(); }
    void Assign(const TOrvODNnorimenList& ASrc);
    bool AssignConfig(const TOrvODNnorimenList& ASrc);
    void Swap(TOrvODNnorimenList& AOther) noexcept;

    void SaveToStream(TStream& S);
    void LoadFromStream(TStream& S);
    // The ".N3DARA" beside FileName, written to a temporary and renamed.
    bool SaveToFile(const std::string& FileName);
    // False, with the list as after InitData, when the file is missing or
    // cannot be read; the file is left as it is.
    bool LoadFromFile(const std::string& FileName);
    // The stream read into a fresh list, swapped in on success; otherwise
    // the list as after InitData and false, with the reason in LastError.
    bool TryLoadFromStream(TStream& S);
    // The ".N3DARA" name for a route file name.
    static std::string ResultFileName(const std::string& FileName);

    void ConfigToData();
    void MakeEarthAuto(const TGrdLoadFromFileMethod& ALoadGrdProc, int Alr = -1, int Amk = -1);
    void MakeEarthAuto(const std::vector<TDwaDelaunay*>& AGrdList, int Alr = -1, int Amk = -1);
    // The meshes of the visible references, through ALoadGrdProc or this
    // list's own loader; the list does not own them.
    void LoadGrdMesh(const TGrdLoadFromFileMethod& ALoadGrdProc, std::vector<TDwaDelaunay*>& GrdList);
    bool LoadFromGrdFile(std::int32_t ADataType, const std::string& AFileName, TDwaDelaunayList*& AGrdList);
    void ClearLoadGrdMesh();
    int CacheGrdCount() const noexcept { return static_cast<int>(FCacheGrdList.size()); }
    void ClearHash();
    void ClearData();
    void GetOuterAddr(int Amk, int ANrKdnNum, TNrKdnType ANrKdnType, TaoVertexListList& AOuter,
                      bool bBreakSeparate);
    void GetOuterAddr(int Amk, TaoVertexListList& AOuter, bool bBreakSeparate) {
        GetOuterAddr(Amk, -1, nkNone, AOuter, bBreakSeparate);
    }
    void MakeEarthRange(std::vector<std::unique_ptr<TStaRange>>& AStaRange, int Amk);
    void MakeEarthBoundaryPnt(TaoVertexStaList& APntList, int Amk);
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);

private:
    void Reset();
    std::unique_ptr<TOrvODNnorimenInfo> FConfigInfo;
    std::unique_ptr<TOrvODNnorimenRefList> FConfigRef;
    std::vector<std::unique_ptr<TOrvODNnorimenData>> FList;
    std::vector<std::unique_ptr<TDwaDelaunayList>> FCacheGrdList;
    std::string FLastError;
    // The length of the stream form last read or written.
    std::int64_t FFormBytes = 0;
};

} // namespace kel
