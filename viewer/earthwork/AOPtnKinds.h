#pragma once
// The kinds of pattern rows: width edges formed by another route, ranges
// without slopes, slope intersections with another route, earth directions
// and standard slope styles (with the pair of style lists of both sides).
#include "engine/roaddata/OfkHeiList.h"
#include "viewer/earthwork/AOEarth.h"
#include "viewer/earthwork/AOPtn.h"

#include <array>
#include <cstdint>
#include <string>

namespace kel {

class TTeskRampCacheList;
class TTeskRampCache;
class TCNoseData;
struct TTeskXYD;

// The data-file name that the project-file library keeps for Name, or Name
// itself when the library does not know it. Raises the library's binding
// error when it cannot be reached.
std::string ProjectDataFileName(const std::string& Name);

// --- width edges ---

class TAOPtnFkEdgeData : public TAOPtnDataBase {
public:
    explicit TAOPtnFkEdgeData(TAOPtnListBase* AOwner) : TAOPtnDataBase(AOwner) {}
    ~TAOPtnFkEdgeData() override;

    const std::string& FileName() const noexcept { return FFileName; }
    void SetFileName(const std::string& v) { FFileName = v; }
    std::int32_t OfkIdx() const noexcept { return FOfkIdx; }
    std::int32_t JsfIdx() const noexcept { return FJsfIdx; }
    void SetOfkIdx(std::int32_t v) noexcept { FOfkIdx = v; }
    void SetJsfIdx(std::int32_t v) noexcept { FJsfIdx = v; }
    std::int32_t ID() const noexcept { return FID; }
    void SetID(std::int32_t v) noexcept { FID = v; }
    std::int32_t RmpDir() const noexcept { return FRmpDir; }
    void SetRmpDir(std::int32_t v) noexcept { FRmpDir = v; }

    void SetCacheList(TTeskRampCacheList* ACacheList) noexcept { FCacheList = ACacheList; }
    TTeskRampCacheList* CacheList() const noexcept { return FCacheList; }
    TTeskRampCache* AraCache() const noexcept { return FAraCache; }
    const THeiList& HeiList() const noexcept { return FHeiList; }
    bool IsInitAraCache() const noexcept { return FIsInitAraCache; }
    double CacheSta(int se) const noexcept { return FCacheSta[se != 0 ? 1 : 0]; }

    // Binds the row to the cache of its route (added to the list when
    // allowed); a route that is not visible or has no alignment unbinds it.
    void InitAraCache();
    void ClearAra();
    // The first nose end of the bound ramp that joins route cache cCacheID
    // (out, on, with nose heights) and meets dSta1..dSta2.
    bool FindCNoseData(std::int32_t cCacheID, double dSta1, double dSta2, TCNoseData*& CNoseData, int& nSe,
                       int& nID);
    // The width edge that the row's route gives on side lr of this route's
    // cross-section at dSta (lpXyd: this route's point there): through a
    // nose of the route, or where the section line crosses it and its
    // outermost width component.
    bool CalcEdge(std::int32_t cCacheID, int lr, double dSta, const TTeskXYD* lpXyd, bool IsHogoInclude,
                  TPointX& dPnt, double& dSlp, double& dDir);

    void SaveToStream(TStream& AStream) const override;
    void LoadFromStream(TStream& AStream) override;
    void ChangeFileName(const std::vector<std::string>& AOldName,
                        const std::vector<std::string>& ANewName) override;

private:
    std::string FFileName;
    std::int32_t FOfkIdx = 0, FJsfIdx = 0;
    std::int32_t FID = -1;
    std::int32_t FRmpDir = 0;
    TTeskRampCacheList* FCacheList = nullptr;
    TTeskRampCache* FAraCache = nullptr;
    THeiList FHeiList;
    bool FIsInitAraCache = false;
    std::array<double, 2> FCacheSta{0, 0};
};

// Whether nose end se of a ramp cache joins route cache CacheID with its
// nose laid out and heights set.
bool IsQualifyingNoseEnd(TTeskRampCache& Cache, int se, std::int32_t CacheID);

class TAOPtnFkEdgeList : public TAOPtnListBase {
public:
    std::unique_ptr<TAOPtnDataBase> NewItem() override { return std::make_unique<TAOPtnFkEdgeData>(this); }
    TAOPtnFkEdgeData& GetItems(int nIdx) const {
        return static_cast<TAOPtnFkEdgeData&>(TAOPtnListBase::GetItems(nIdx));
    }
    void ClearAra();
    void SaveToStream(TStream& AStream) const override;
    void LoadFromStream(TStream& AStream) override;
};

// --- ranges without slopes ---

class TAOPtnNrNoneData : public TAOPtnDataBase {
public:
    explicit TAOPtnNrNoneData(TAOPtnListBase* AOwner) : TAOPtnDataBase(AOwner) {}
    // A flag counts only at an excluded end.
    bool IsFixInsert1() const noexcept { return StaEdge1() == semExclude && FIsFixInsert1; }
    bool IsFixInsert2() const noexcept { return StaEdge2() == semExclude && FIsFixInsert2; }
    void SetIsFixInsert1(bool v) noexcept { FIsFixInsert1 = v; }
    void SetIsFixInsert2(bool v) noexcept { FIsFixInsert2 = v; }
    bool RawFixInsert1() const noexcept { return FIsFixInsert1; }
    bool RawFixInsert2() const noexcept { return FIsFixInsert2; }

    void ReverseData(double ssta, double esta) override;
    void SaveToStream(TStream& AStream) const override;
    void LoadFromStream(TStream& AStream) override;

private:
    friend class TAOPtnNrNoneList;
    bool FIsFixInsert1 = false, FIsFixInsert2 = false;
};

class TAOPtnNrNoneList : public TAOPtnListBase {
public:
    std::unique_ptr<TAOPtnDataBase> NewItem() override { return std::make_unique<TAOPtnNrNoneData>(this); }
    TAOPtnNrNoneData& GetItems(int nIdx) const {
        return static_cast<TAOPtnNrNoneData&>(TAOPtnListBase::GetItems(nIdx));
    }
    // seDirect 0: the start included and the end excluded; else the reverse.
    int AddDivSta(double dSta1, double dSta2, int seDirect);
    void mergeOverLap();
    void SaveToStream(TStream& AStream) const override;
    void LoadFromStream(TStream& AStream) override;
};

// --- slope intersections ---

enum TAONrInterOrder : std::uint8_t { nioNone = 0, nioSub = 1, nioMain = 2, nioClear = 3, nioConect = 4 };
enum TAOGrdPolyType : std::uint8_t { gptDefault = 0, gptGrdLine = 1, gptEarthLine = 2 };

class TAOPtnNrInterData : public TAOPtnDataBase {
public:
    explicit TAOPtnNrInterData(TAOPtnListBase* AOwner) : TAOPtnDataBase(AOwner) {}
    const std::string& FileName() const noexcept { return FFileName; }
    void SetFileName(const std::string& v) { FFileName = v; }
    const std::string& PlnName() const noexcept { return FPlnName; }
    void SetPlnName(const std::string& v) { FPlnName = v; }
    TAONrInterOrder Order() const noexcept { return FOrder; }
    void SetOrder(TAONrInterOrder v) noexcept { FOrder = v; }
    TAOGrdPolyType GrdPolyType() const noexcept { return FGrdPolyType; }
    void SetGrdPolyType(TAOGrdPolyType v) noexcept { FGrdPolyType = v; }
    // The order as the index of a selection list (display only).
    std::int32_t OrderIdx() const noexcept;
    void SetOrderIdx(std::int32_t v) noexcept;

    void SaveToStream(TStream& AStream) const override;
    void LoadFromStream(TStream& AStream) override;
    void ChangeFileName(const std::vector<std::string>& AOldName,
                        const std::vector<std::string>& ANewName) override;

private:
    std::string FFileName, FPlnName;
    TAONrInterOrder FOrder = nioNone;
    TAOGrdPolyType FGrdPolyType = gptDefault;
};

class TAOPtnNrInterList : public TAOPtnListBase {
public:
    std::unique_ptr<TAOPtnDataBase> NewItem() override { return std::make_unique<TAOPtnNrInterData>(this); }
    TAOPtnNrInterData& GetItems(int nIdx) const {
        return static_cast<TAOPtnNrInterData&>(TAOPtnListBase::GetItems(nIdx));
    }
    int AddInter(double dSta1, double dSta2, const std::string& szName, TAONrInterOrder AOrder);
    void SaveToStream(TStream& AStream) const override;
    void LoadFromStream(TStream& AStream) override;
};

// --- earth directions ---

class TAOPtnEarthDirData : public TAOPtnDataBase {
public:
    explicit TAOPtnEarthDirData(TAOPtnListBase* AOwner) : TAOPtnDataBase(AOwner) {}
    std::int32_t EarthDir() const noexcept { return FEarthDir; }
    void SetEarthDir(std::int32_t v) noexcept { FEarthDir = v; }
    // The row keeps nothing in streams.
    void SaveToStream(TStream&) const override {}
    void LoadFromStream(TStream&) override {}

private:
    std::int32_t FEarthDir = 0;
};

class TAOPtnEarthDirList : public TAOPtnListBase {
public:
    std::unique_ptr<TAOPtnDataBase> NewItem() override { return std::make_unique<TAOPtnEarthDirData>(this); }
    TAOPtnEarthDirData& GetItems(int nIdx) const {
        return static_cast<TAOPtnEarthDirData&>(TAOPtnListBase::GetItems(nIdx));
    }
    std::int32_t FindEarthDir(double dSta) const;
    void SaveToStream(TStream& AStream) const override;
    void LoadFromStream(TStream& AStream) override;
};

// --- standard slopes ---

enum TAONrFixEarthDir : std::uint8_t { fedNone = 0, fedFill = 1, fedCut = 2 };
// A set of TMKHEarthType bits: fill 1, cut 2, flat 4.
using TMKHEarthTypes = std::uint8_t;
inline constexpr TMKHEarthTypes kEarthFill = 1u << mkMori;
inline constexpr TMKHEarthTypes kEarthCut = 1u << mkKiri;
inline constexpr TMKHEarthTypes kEarthFlat = 1u << mkFlat;

// The selection index of an earth-type set: 1 {fill}, 2 {cut}, 3 {flat},
// else 0; and back (0 {fill, cut}; other values: false, nothing set).
std::int32_t EarthTypesToIdx(TMKHEarthTypes v) noexcept;
bool EarthIdxToTypes(std::int32_t idx, TMKHEarthTypes& v) noexcept;

class TAOPtnStdNoriList;

class TAOPtnStdNoriData : public TAOPtnDataBase {
public:
    explicit TAOPtnStdNoriData(TAOPtnListBase* AOwner);

    std::int32_t DataIndex() const noexcept { return FIndex; }
    void SetDataIndex(std::int32_t v) noexcept { FIndex = v; }
    std::int32_t FastEarth() const noexcept { return FFastEarth; }
    void SetFastEarth(std::int32_t v) noexcept { FFastEarth = v; }
    bool IsNrNone() const noexcept { return FIsNrNone; }
    void SetIsNrNone(bool v) noexcept { FIsNrNone = v; }
    TAONrFixEarthDir FixEarthDir() const noexcept { return FFixEarthDir; }
    bool IsFixEarthDir() const noexcept { return FFixEarthDir != fedNone; }
    TMKHEarthTypes ValidEarthType() const noexcept { return FValidEarthType; }
    void SetValidEarthType(TMKHEarthTypes v) noexcept { FValidEarthType = v; }
    const std::string& DataName() const noexcept { return FDataName; }
    void SetDataName(const std::string& v) { FDataName = v; }

    std::int32_t DispIndex() const noexcept { return FIsNrNone ? 0 : FIndex + 1; }
    void SetDispIndex(std::int32_t v) noexcept;
    std::int32_t DispFastEarth() const noexcept;
    void SetDispFastEarth(std::int32_t v) noexcept;
    std::int32_t ValidEarthIdx() const noexcept { return EarthTypesToIdx(FValidEarthType); }
    void SetValidEarthIdx(std::int32_t v) noexcept { EarthIdxToTypes(v, FValidEarthType); }

    bool GetDispIsEarthRound(int se) const noexcept { return FIsEarthRound[Se(se)]; }
    void SetDispIsEarthRound(int se, bool v) noexcept { FIsEarthRound[Se(se)] = v; }
    double GetDispEarthRoundLen(int se) const noexcept { return FEarthRoundLen[Se(se)]; }
    void SetDispEarthRoundLen(int se, double v) noexcept;
    bool GetIsEarthRound(int se) const noexcept;
    double GetEarthRoundLen(int se) const noexcept;
    double GetEarthRoundSta(int se) const noexcept;
    bool ChkValidRoundLen() noexcept;
    std::int32_t MakeHashCode(std::int32_t ACode) const noexcept;
    void SwapData() noexcept;

    void SaveToStream(TStream& AStream) const override;
    void LoadFromStream(TStream& AStream) override;

private:
    static std::size_t Se(int se) noexcept { return se != 0 ? 1 : 0; }
    void Defaults() noexcept;

    std::int32_t FIndex = 0;
    std::int32_t FFastEarth = 0;
    bool FIsNrNone = false;
    TAONrFixEarthDir FFixEarthDir = fedNone;
    TMKHEarthTypes FValidEarthType = kEarthFill | kEarthCut;
    std::array<bool, 2> FIsEarthRound{false, false};
    std::array<double, 2> FEarthRoundLen{10.0, 10.0};
    std::string FDataName;
};

class TAOPtnStdNoriList : public TAOPtnListBase {
public:
    std::unique_ptr<TAOPtnDataBase> NewItem() override { return std::make_unique<TAOPtnStdNoriData>(this); }
    // nil outside the list.
    TAOPtnStdNoriData* GetItems(int nIdx) const;

    std::int32_t DataIndex() const noexcept { return FIndex; }
    void SetDataIndex(std::int32_t v) noexcept { FIndex = v; }
    std::int32_t FastEarth() const noexcept { return FFastEarth; }
    void SetFastEarth(std::int32_t v) noexcept { FFastEarth = v; }
    TMKHEarthTypes ValidEarthType() const noexcept { return FValidEarthType; }
    void SetValidEarthType(TMKHEarthTypes v) noexcept { FValidEarthType = v; }
    std::int32_t ValidEarthIdx() const noexcept { return EarthTypesToIdx(FValidEarthType); }
    void SetValidEarthIdx(std::int32_t v) noexcept { EarthIdxToTypes(v, FValidEarthType); }

    int AddNrNone(double dSta1, double dSta2);
    void DeleteInterNrNone();
    void SetNrNone(TAOPtnNrNoneList& lpNrNone) const;
    bool IsRangeNrNone(double dSta, std::int32_t& Akind) const;
    bool IsRangeNrNone(double dSta, double ssta, double esta, std::int32_t& Akind) const;

    void Clear() override;
    void Sort() override;
    void ReverseSta(double ssta, double esta) override;
    void SaveToStream(TStream& AStream) const override;
    void LoadFromStream(TStream& AStream) override;

private:
    std::int32_t FIndex = 0;
    std::int32_t FFastEarth = 0;
    TMKHEarthTypes FValidEarthType = kEarthFill | kEarthCut;
};

class TAOPtnStdNoriListLR : public TAOPtnListLRBase {
public:
    TAOPtnStdNoriListLR();
    TAOPtnStdNoriList& GetItems(int nLr) const {
        return static_cast<TAOPtnStdNoriList&>(TAOPtnListLRBase::GetItems(nLr));
    }
    void SaveToStream(TStream& AStream) const override;
    void LoadFromStream(TStream& AStream) override;
};

} // namespace kel
