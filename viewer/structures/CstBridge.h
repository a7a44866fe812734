#pragma once
// Bridges and viaducts of a route: the station range, the deck section (deck
// depth and the form and dimensions of each deck edge) and the supports,
// abutments at the ends and piers between them. Supports are laid out at a
// fixed pitch when a bridge is first initialised and kept, trimmed or
// completed when its range changes. Support names: "A%d橋台", "P%d橋脚".
#include "viewer/structures/CstBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

#pragma pack(push, 1)
struct TCEBrdSection_Rec {
    std::uint8_t bInitFlg;
    double dHeight;
    std::int32_t nType[2];
    double dLen[2][20];
    double dRLToSL;
    std::int32_t nBrdType;
    std::uint8_t Reserved[244];

    double GetAllWidth(int lr) const;
    double GetGroundCover(int lr) const;
};
static_assert(sizeof(TCEBrdSection_Rec) == 593);

struct TCEBrdPierData_Rec {
    double dLength;
    double dSta;
    std::int32_t nType;
    double dLen[20];
    std::uint8_t Reserved[256];

    bool GetIsWing() const { return nType == 3; }
    double GetWLength(int lr) const { return dLen[lr == 0 ? 5 : 8]; }
    double GetWWidth(int lr) const { return dLen[lr == 0 ? 6 : 9]; }
    double GetWShift(int lr) const { return dLen[lr == 0 ? 7 : 10]; }
    void SetWLength(int lr, double v) { dLen[lr == 0 ? 5 : 8] = v; }
    void SetWWidth(int lr, double v) { dLen[lr == 0 ? 6 : 9] = v; }
    void SetWShift(int lr, double v) { dLen[lr == 0 ? 7 : 10] = v; }
};
static_assert(sizeof(TCEBrdPierData_Rec) == 436);

struct TCEBrdPierList_Rec {
    double dSta1;
    double dSta2;
    std::uint8_t Reserved[256];
};
static_assert(sizeof(TCEBrdPierList_Rec) == 272);
#pragma pack(pop)

class TCEBrdData;

// One support. Kinds: 0 abutment, 1 pier of a bridge, 2 pier of a viaduct
// (also a viaduct's end supports), 3 abutment with wing walls.
class TCEBrdPierData {
public:
    TCEBrdPierData();
    void Clear();
    void Assign(const TCEBrdPierData& Source);

    const std::string& Name() const noexcept { return FName; }
    void SetName(const std::string& v) { FName = v; }
    double dLength() const noexcept { return FBrdPier.dLength; }
    void SetdLength(double v) noexcept { FBrdPier.dLength = v; }
    double dSta() const noexcept { return FBrdPier.dSta; }
    void SetdSta(double v) noexcept { FBrdPier.dSta = v; }
    TCEBrdPierData_Rec& Data() noexcept { return FBrdPier; }
    const TCEBrdPierData_Rec& Data() const noexcept { return FBrdPier; }
    int nType() const noexcept { return FBrdPier.nType; }
    // A different kind sets that kind's defaults, keeping the skew.
    void SetnType(int Value);
    double PlotWidth() const noexcept { return FBrdPier.dLen[2]; }
    double PlotAngle() const noexcept { return FBrdPier.dLen[4]; }
    double CrossAngle() const;
    void SetCrossAngle(double a);
    double GetdLen(int nIndex) const;
    void SetdLen(int nIndex, double Value);
    void InitData(int AType, bool bKeepANgle);
    // Wing end points of an abutment with wing walls at an end of BrdData.
    void CalcStruct(TCSTRouteData* ARoute, const TCEBrdData& BrdData);
    double GetWingSta(int lr) const;
    double GetWingDir(int) const { return 0.0; }
    void SwapBrdPier() {}

    void LoadFromStream(TStream& S, bool ABlockStm);
    void SaveToStream(TStream& S) const;

    bool IsCalcStruct = false;
    std::int32_t IsFb = -1;
    TTeskXYD ParaXyd[2]{};
    TTeskXYD WingXyd[2]{};

private:
    std::string FName;
    TCEBrdPierData_Rec FBrdPier{};
};

class TCEBrdPierList {
public:
    TCEBrdPierList() { Clear(); }
    void Clear();
    void Assign(const TCEBrdPierList& Source);

    double dSta1() const noexcept { return FDATA.dSta1; }
    void SetdSta1(double v) noexcept { FDATA.dSta1 = v; }
    double dSta2() const noexcept { return FDATA.dSta2; }
    void SetdSta2(double v) noexcept { FDATA.dSta2 = v; }
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    void SetCount(int Value);

    int Add();
    void Insert(int nIndex);
    void Delete(int nIndex);
    void Copy(int DstIdx, int SrcIdx);
    void Exchange(int nIndex1, int nIndex2);
    TCEBrdPierData& GetItems(int nIndex) const;
    TCEBrdPierData& First() const { return GetItems(0); }
    TCEBrdPierData& Last() const { return GetItems(Count() - 1); }
    void Sort();
    void ResetSta();
    void ResetLength();
    void ResetPierName();
    bool IsSta(double dSta) const;
    bool FindSta(double dSta, int& Idx) const;
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);

    void LoadFromStream(TStream& S, bool ABlockStm);
    void SaveToStream(TStream& S) const;

private:
    void LoadBody(TStream& S, bool ABlockStm);

    TCEBrdPierList_Rec FDATA{};
    std::vector<std::unique_ptr<TCEBrdPierData>> FList;
};

class TCEBrdData : public TCustomCEData {
public:
    TCEBrdData();

    std::unique_ptr<TCustomCEData> Create() const override { return std::make_unique<TCEBrdData>(); }
    // Name, range, section and supports; not the identity.
    void Assign(const TCustomCEData& Source) override;
    void CalcStructModel(TCSTRouteData* ARoute) override;
    std::string GetName() const override { return FName; }
    void SetName(const std::string& Value) override { FName = Value; }
    double GetdSta1() const override { return FBrdRane.dSta1; }
    void SetdSta1(double Value) override { FBrdRane.dSta1 = Value; }
    void SetdSta2(double Value) override { FBrdRane.dSta2 = Value; }
    double GetdSta2() const override { return FBrdRane.dSta2; }
    double GetCstDir(int se) const override;

    void Clear();
    bool bInitFlg() const noexcept { return FBrdSect.bInitFlg != 0; }
    void SetbInitFlg(bool v) noexcept { FBrdSect.bInitFlg = v ? 1 : 0; }
    int nBrdType() const noexcept { return FBrdSect.nBrdType; }
    void SetnBrdType(int v) noexcept { FBrdSect.nBrdType = v; }
    TCEBrdSection_Rec& BrdSect() noexcept { return FBrdSect; }
    const TCEBrdSection_Rec& BrdSect() const noexcept { return FBrdSect; }
    double dHeight() const;
    void SetdHeight(double v) { FBrdSect.dHeight = v; }
    // A stored value not above 1e-8 becomes 0.5 (stored back).
    double dRLToSL();
    void SetdRLToSL(double v) { FBrdSect.dRLToSL = v; }
    TCEBrdPierList& PierList() noexcept { return FPierList; }
    const TCEBrdPierList& PierList() const noexcept { return FPierList; }

    int GetnType(int nIndex) const { return FBrdSect.nType[nIndex & 1]; }
    void SetnType(int nIndex, int Value) { FBrdSect.nType[nIndex & 1] = Value; }
    double GetdLen(int nIndex1, int nIndex2) const;
    void SetdLen(int nIndex1, int nIndex2, double Value);
    std::string GetdLenName(int nIndex1, int nIndex2) const;
    int GetdLenCount(int nIndex) const;
    void SwapBrdSect();

    // ANorimenFlg: the route's slope mode (0 none, 1 cross-section model,
    // 2 3D slope model); abutments with wing walls in mode 2.
    void InitData(bool AFlg, int ANorimenFlg);
    void InitLen(int nIndex, int AType);
    void InitPier(int ABrdType, int ANorimenFlg);
    void UpdatePier(int ANorimenFlg);
    void ResetSta() { FPierList.ResetSta(); }
    void ResetLength() { FPierList.ResetLength(); }
    void ResetPierName() { FPierList.ResetPierName(); }
    void PierListReverseSta(double ssta, double esta) { FPierList.ReverseSta(ssta, esta); }
    void PierListShiftSta(double OldSta, double NewSta) { FPierList.ShiftSta(OldSta, NewSta); }

    void LoadFromStream(TStream& S, bool ABlockStm);
    void SaveToStream(TStream& S) const;

private:
    void LoadCore(TStream& S, bool ABlockStm);

    std::string FName;
    TCEStructureRange_Rec FBrdRane{};
    TCEBrdSection_Rec FBrdSect{};
    TCEBrdPierList FPierList;
};

class TCEBrdList : public TCustomCEList {
public:
    TCEBrdList() { Clear(); }
    std::unique_ptr<TCustomCEData> NewItem() const override { return std::make_unique<TCEBrdData>(); }
    std::string GetDefaultName() const override { return "橋梁"; }

    TCEBrdData& GetItems(int nIndex) const { return static_cast<TCEBrdData&>(GetCustomItems(nIndex)); }
    TCEBrdData& Last() const { return GetItems(Count() - 1); }
    void Assign(const TCEBrdList& Source);
    void InitData(bool AFlg, int ANorimenFlg);

    void LoadFromStream(TStream& S, bool ABlockStm);
    void SaveToStream(TStream& S) const;

protected:
    void ReverseItem(TCustomCEData& Item, double ssta, double esta) override;
    void ShiftItem(TCustomCEData& Item, double OldSta, double NewSta) override;

private:
    void LoadBody(TStream& S, bool ABlockStm);
};

} // namespace kel
