#pragma once
// The cross-section builder's input info (extension item 1 of width data):
// road class and size, the setup of the standard section, the section and its
// slope groups, the widening and smoothing switches and the widening table;
// with the 25 built-in widening tables.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/section/MACurve.h"
#include "engine/section/MASect.h"
#include "engine/section/WRExtData.h"
#include "platform/sys/KelError.h"

namespace kel {

struct TTeskSYU;

enum TRTypeEnum : std::uint8_t { reMain = 0, reNorm = 1, reSub = 2 };
enum TAreaEnum : std::uint8_t { aeArea_A = 0, aeArea_B = 1, aeArea_C = 2, aeArea_D = 3 };
enum TWidthFlg : std::uint8_t { tsAuto = 0, tsSel = 1, tsCustom = 2 };

#pragma pack(push, 1)
struct TMASetupRefInfo {
    std::uint8_t rsFlg;
    std::uint8_t RouteType;
    std::uint8_t AreaType;
    std::int32_t nIndex;
};
struct TMASetupCustomInfo {
    std::uint8_t rsFlg;
    std::uint8_t Chk[2];
    std::uint8_t ChkCt[2];
    std::uint8_t ChkRo[2];
    std::uint8_t ChkEv[2];
    std::int32_t NumSha[2];
};
#pragma pack(pop)
static_assert(sizeof(TMASetupRefInfo) == 7);
static_assert(sizeof(TMASetupCustomInfo) == 17);

// The builder's errors.
class ESetSectRaise : public EKelError {
public:
    using EKelError::EKelError;
};

// The default setup of a road class code (types 1 to 4, ramps); other codes
// leave the record as it is.
void InitCustomInfo(TMASetupCustomInfo& Info, int aRsFlg);
// The standard width of a kind for a road class code, road size and
// direction type; -1 where the tables have none.
double StdWidth(int rsFlg, int rType, int drType, int nAttr, TLRFlg side);
// Appends the standard components of the setup to the (empty) section.
void BuildSectFromCustomInfo(TMASect* Sect, const TMASetupCustomInfo& Info, int rType, int drType);
inline void CreateSect(const TMASetupCustomInfo& Info, TMASect* Sect, int rType, int drType) {
    BuildSectFromCustomInfo(Sect, Info, rType, drType);
}

// One widening table: radius thresholds by 0.25 m step.
class TWidthData {
public:
    struct TDef {
        int Level;
        int ID;
        const char* Name;
        const char* Data;
        double Len1;
    };
    TWidthData() { Clear(); }
    explicit TWidthData(const TDef& def);
    void Clear();

    const std::string& Name() const { return FName; }
    int Level() const { return FLevel; }
    int ID() const { return FID; }
    int GetData(int Index) const;
    void SetData(int Index, int Value);
    int DataCount() const { return static_cast<int>(DataS.size()); }
    void SetDataCount(int n);
    void Pack();
    int LimitR() const;
    bool CHeckData() const;
    double GetExtentWidth(double dR) const;
    bool SameData(const TWidthData& aData) const;
    void Assign(const TWidthData& Source);
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);

    std::vector<std::int32_t> DataS;
    double Len1 = 0;
    double Len2 = 2.0;
    bool RinFlg1 = false;
    bool RinFlg2 = false;

private:
    std::string FName;
    std::int32_t FLevel = 0;
    std::int32_t FID = 0;
};

class TWidthList {
public:
    TWidthList() { InitData(); }
    void InitData();
    void Clear() { FList.clear(); }
    int Count() const { return static_cast<int>(FList.size()); }
    TWidthData* Get(int i) const { return FList.at(static_cast<size_t>(i)).get(); }
    TWidthData* SercID(int ID) const;
    // The default table of a road class code and road size.
    TWidthData* SercID(int rsFlg, int FrType) const;

private:
    std::vector<std::unique_ptr<TWidthData>> FList;
};

class TMAInputInfo : public TWRExtData {
public:
    TMAInputInfo();
    ~TMAInputInfo() override;
    TMAInputInfo(const TMAInputInfo&) = delete;
    TMAInputInfo& operator=(const TMAInputInfo&) = delete;
    void Clear() override {}
    std::uint32_t DataID() const override { return 1; }
    void SaveToStream(TStream& S) override;
    void LoadFromStream(TStream& S) override;

    void ClearFlg();
    // A standard section of a road class code and size, with its groups.
    void InitData(std::uint8_t arsFlg, std::uint8_t aRtype);
    bool CheckLineLength(double ALen) const;
    bool CheckWidthData() const;

    TWidthFlg GetWidthFlg() const { return FWidthFlg; }
    void SetWidthFlg(TWidthFlg v);
    int GetWidthSel() const { return FWidthSel; }
    void SetWidthSel(int v);
    double GetdSmooth4() const { return bSmooth4 ? FdSmooth4 : 0.0; }
    void SetdSmooth4(double v) { FdSmooth4 = v > 0 ? v : 0.0; }
    double GetMaxR() const { return (bSmooth6 && !bSmooth8) ? FMaxR : 0.0; }
    void SetMaxR(double v) { FMaxR = v; }
    TMASect& OrgSect() { return *FOrgSect; }
    TMASlp& OrgSlp() { return *FOrgSlp; }
    void SetOrgSect(const TMASect& v) { FOrgSect->Assign(v); }
    void SetOrgSlp(const TMASlp& v) { FOrgSlp->Assign(v); }
    TWidthData& WidthData() { return FWidthData; }
    const TWidthList& WidthList() const { return FWidthList; }

    std::int32_t Idx = 0;
    TMASetupRefInfo RefInfo{};
    TMASetupCustomInfo CustomInfo{};
    bool bSpread1 = true, bSpread2 = false, bSpread3 = false, bSpread4 = true, bSpread5 = false,
         bSpread6 = false, bSpread7 = false, bSpread8 = false;
    bool bSmooth1 = true, bSmooth2 = false, bSmooth3 = true, bSmooth4 = false, bSmooth5 = false,
         bSmooth6 = true, bSmooth7 = true, bSmooth8 = false;
    std::uint8_t rsFlg = 0;
    std::uint8_t rType = 0;
    std::int32_t Kmh = 0;
    const TTeskSYU* lpARA = nullptr;
    // The route's design-standard data (empty: none; the built-in rows serve).
    TDesignStandardLookup RefAryData;

    // The radius below which superelevation is first asked, less 1 (0: no
    // design-standard data).
    double GetSlpMaxRR() const;
    // Rebuild the work alignment from Ara (short straights out, flat curves
    // straight, with bSlpFlg straights between curves very flat circles).
    void GetwkARA(const TTeskSYU* Ara, bool bSlpFlg);
    void GetwkARA2(const TTeskSYU* Ara, double RR);
    const TTeskSYU* wkARA() const { return FwkARA; }
    std::vector<std::string> LogList, DebugList;

private:
    std::unique_ptr<TMASect> FOrgSect;
    std::unique_ptr<TMASlp> FOrgSlp;
    double FdSmooth4 = 0;
    double FMaxR = 0;
    TWidthFlg FWidthFlg = tsAuto;
    std::int32_t FWidthSel = 0;
    TWidthData FWidthData;
    TWidthList FWidthList;
    TTeskSYU* FwkARA = nullptr;
};

} // namespace kel
