#pragma once
// Civil structures along a route: the shared item and list bases.
//
// A route's structures are three lists (tunnels, bridges, box culverts) of
// items derived from TCustomCEData. Every item has a station range
// (dSta1 <= dSta2), a name, a GUID identity and, once CalcCstLrSta ran, the
// stations where its skewed start and end edges meet the left and right
// width edges. A list names its items, tests stations against them, sorts
// them and reverses or shifts their stations with the route.
//
// Side lr: 0 left, 1 right. End se: 0 start (smaller station), 1 end.
// Stations compare equal within half the default tolerance (0.5e-6).
#include "core/records/TeskSyu.h"
#include "viewer/structures/CstRoute.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TNorimen;
class TStaList;
class TStream;

using TCstGuid = std::array<std::uint8_t, 16>;
// A fresh random (version 4) identity.
TCstGuid NewCstGuid();

#pragma pack(push, 1)
struct TCEStructureRange_Rec {
    double dSta1;
    double dSta2;
    std::uint8_t Reserved[128];
};
static_assert(sizeof(TCEStructureRange_Rec) == 144);
#pragma pack(pop)

// Reads and writes the 144 bytes, reserved part zeroed.
void ReadRangeRec(TStream& S, TCEStructureRange_Rec& R);
void WriteRangeRec(TStream& S, const TCEStructureRange_Rec& R);

// Station comparisons within half the default tolerance.
bool CstSameSta(double a, double b);
// a - eps/2 < x < b + eps/2.
bool CstStaInRange(double a, double b, double x);

// Whether the hosting program is the suite's railway design program: the
// host's file name equals RailDesignProgramName() ignoring ASCII case.
bool IsRailDesignHost();
const std::string& RailDesignProgramName();
void SetRailDesignProgramName(const std::string& AName);

// Operation mode of the scene document (acoNone..acoPlan3D) to slope data
// mode: acoNone 3, acoNormal 0 (onmNori), acoPlan 1 (onmOdnNr), acoPlan3D 2
// (onmPlan3D); anything else -1.
int ACOperationToNoriMode(int AOperation);
// Whether the (converted) mode is onmPlan3D: slopes come from the 3D slope model.
bool IsNoriModePlan3D(int AMode, bool AIsOperation);

class TCustomCEData {
public:
    TCustomCEData();
    TCustomCEData(const TCustomCEData&) = delete;
    TCustomCEData& operator=(const TCustomCEData&) = delete;
    virtual ~TCustomCEData() = default;

    // Virtual constructor: a new item of the same class.
    virtual std::unique_ptr<TCustomCEData> Create() const = 0;
    // Copies the stored data of Source (same class); identities are copied
    // only by boxes.
    virtual void Assign(const TCustomCEData& Source) = 0;
    virtual void CalcStructModel(TCSTRouteData* /*ARoute*/) {}
    virtual std::string GetName() const = 0;
    virtual void SetName(const std::string& Value) = 0;
    virtual double GetdSta1() const = 0;
    virtual void SetdSta1(double Value) = 0;
    virtual void SetdSta2(double Value) = 0;
    virtual double GetdSta2() const = 0;
    // Skew of end se against the square crossing.
    virtual double GetCstDir(int /*se*/) const { return 0.0; }

    std::string Name() const { return GetName(); }
    double dSta1() const { return GetdSta1(); }
    double dSta2() const { return GetdSta2(); }
    double dLength() const;
    const TCstGuid& ID() const noexcept { return FID; }
    void SetID(const TCstGuid& v) noexcept { FID = v; }
    std::int32_t HashID() const;

    void SwapSta();
    // Edge station of side lr at end se; zero before CalcCstLrSta.
    double GetCstLrSta(int lr, int se) const;
    void CalcCstLrSta(TCSTRouteData* ARoute);
    bool IsCalcCstLrSta() const noexcept { return FIsCalcCstLrSta; }
    // Whether ASta lies in the skewed extent; nDirArea -1 covered on both
    // sides, 0 the skewed start zone, 1 the skewed end zone.
    bool CheckRangeLRSta(double ASta, int& nDirArea) const;

protected:
    void ClearCstLrSta() noexcept { FIsCalcCstLrSta = false; }

private:
    bool FIsCalcCstLrSta = false;
    double FwkCstLrSta1[2] = {0, 0};
    double FwkCstLrSta2[2] = {0, 0};
    TCstGuid FID{};
};

class TCustomCEList {
public:
    TCustomCEList() = default;
    TCustomCEList(const TCustomCEList&) = delete;
    TCustomCEList& operator=(const TCustomCEList&) = delete;
    virtual ~TCustomCEList() = default;

    // A new item of the list's class.
    virtual std::unique_ptr<TCustomCEData> NewItem() const = 0;
    virtual std::string GetDefaultName() const = 0;
    virtual void Clear() { FList.clear(); }
    virtual bool IsBox() const { return false; }

    int Count() const noexcept { return static_cast<int>(FList.size()); }
    // Larger: items named GetDefaultName appended; smaller: deleted from the end.
    void SetCount(int Value);

    int Add(const std::string& AName);
    void Insert(int nIndex, const std::string& AName);
    void Delete(int nIndex);
    void Exchange(int nIndex1, int nIndex2);
    // Item DstIdx takes the data of SrcIdx, named "コピー" + the source's name.
    void Copy(int DstIdx, int SrcIdx);
    void Sort();
    int IndexOf(const std::string& AName) const;
    bool CompareRange(int ix, double ASta1, double ASta2) const;
    void GetNameList(std::vector<std::string>& StrList, bool bNoFlg) const;
    bool ChkSpaceName() const;
    bool ChkSameName() const;
    bool IsHitSta(double ASta) const;
    bool IsHitSta1(double ASta) const;
    bool IsHitSta2(double ASta) const;
    void ResetRangeSta();
    // Brings the named no-slope intervals of the slope definition in line
    // with the items' edge stations (CalcCstArea first); intervals of items
    // of APreCESList (the list before the edit) that are gone are deleted.
    // The slope heads whose results change are added to AStaList.
    void Reset(TNorimen& NoriData, const TCustomCEList* APreCESList, TStaList* AStaList) const;
    void CalcCstArea(TCSTRouteData* ARoute);
    void CalcStructModel(TCSTRouteData* ARoute);
    TCustomCEData& GetCustomItems(int nIndex) const;

    // The route is reversed between ssta and esta: order reversed, each range
    // mirrored about their middle, then the kind's own step.
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);

protected:
    virtual void ReverseItem(TCustomCEData& /*Item*/, double /*ssta*/, double /*esta*/) {}
    virtual void ShiftItem(TCustomCEData& /*Item*/, double /*OldSta*/, double /*NewSta*/) {}
    // Appends a fresh item and returns it (readers).
    TCustomCEData& AddNew();
    void CheckIndex(int nIndex) const;

    std::vector<std::unique_ptr<TCustomCEData>> FList;
};

// Shared stream helpers of the structure readers: raw little-endian values
// and counts bounded by the bytes left.
namespace cst {
void WriteZeros(TStream& S, int n);
void SkipBytes(TStream& S, std::int64_t n);
// An item count: negative as 0, and at most what the bytes left can hold
// at MinItemBytes an item.
std::int32_t ReadCount(TStream& S, std::int64_t MinItemBytes);
void ReadBytes(TStream& S, void* p, std::int64_t n);
void WriteBytes(TStream& S, const void* p, std::int64_t n);
template <class T> void ReadRaw(TStream& S, T& v) {
    ReadBytes(S, &v, sizeof v);
}
template <class T> void WriteRaw(TStream& S, const T& v) {
    WriteBytes(S, &v, sizeof v);
}
} // namespace cst

} // namespace kel
