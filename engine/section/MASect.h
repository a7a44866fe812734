#pragma once
// The cross-section builder's standard section (width components left and
// right of the centre line) and its slope groups, with their stream forms.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/records/TeskOfk.h"

namespace kel {

class TStream;
class TMAInputInfo;

enum TLRFlg : std::uint8_t { lfL = 0, lfR = 1 };
enum TUseSlopeType : std::uint8_t { usLine = 0, usCurve = 1 };

#pragma pack(push, 1)
// One width component; also its stream form.
struct TMAWidth {
    char szWName[40];
    double dWidth;
    double dMountUp;
    std::int32_t nAttr;
    double dSlp_Line;
    double dSlp_Curve;
};
#pragma pack(pop)
static_assert(sizeof(TMAWidth) == 76);

// Builder component kinds.
constexpr std::int32_t kMaMedian = 256, kMaMedianStrip = 257, kMaLane = 512, kMaShoulderStrip = 768,
                       kMaSurface = 769, kMaShoulder = 770, kMaProtective = 1280;

// Long name of a builder kind ("その他" outside the table), the width-master
// kind it converts to, and its default straight and curve cross-falls.
std::string GetWidthKindName(int nAttr);
int MasterKindOf(int nAttr);
double DefaultSlpLine(int nAttr);
double DefaultSlpCurve(int nAttr);

// A component is a lane when the second byte of its kind is 2.
inline bool IsShaAttr(std::int32_t nAttr) {
    return ((nAttr >> 8) & 0xFF) == 2;
}

class TMAPersistent {
public:
    explicit TMAPersistent(TMAInputInfo* AInfo) : FInfo(AInfo) {}
    virtual ~TMAPersistent() = default;
    bool Modified = false;
    TMAInputInfo* Info() const { return FInfo; }

private:
    TMAInputInfo* FInfo;
};

class TMASect : public TMAPersistent {
public:
    explicit TMASect(TMAInputInfo* AInfo = nullptr);

    int Count() const { return static_cast<int>(FItems.size()); }
    int LCount() const { return FLCount; }
    void SetLCount(int v);
    int RCount() const { return Count() - FLCount; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& v);
    double Shift = 0;
    TTeskOFK_DATA_PH& PhInfo() { return FPhInfo; }
    const TTeskOFK_DATA_PH& PhInfo() const { return FPhInfo; }
    int PhMode() const { return FPhInfo.Mode[0]; }
    void SetPhMode(int v);

    // List order runs from the left edge; side views count from the centre.
    TMAWidth& Items(int i);
    const TMAWidth& Items(int i) const;
    TMAWidth& LItems(int i) { return Items(FLCount - 1 - i); }
    TMAWidth& RItems(int i) { return Items(FLCount + i); }
    const TMAWidth& SideItem(TLRFlg lr, int i) const {
        return Items(lr == lfL ? FLCount - 1 - i : FLCount + i);
    }
    int SideCount(TLRFlg lr) const { return lr == lfL ? FLCount : RCount(); }
    bool IsLeft(int Index) const { return Index < FLCount; }
    TLRFlg GetLrFlg(int Index) const { return IsLeft(Index) ? lfL : lfR; }

    int Add(const TMAWidth& Item);
    void Insert(int Index, const TMAWidth& Item);
    void Delete(int Index);
    void Exchange(int Index1, int Index2);
    void Move(int CurIndex, int NewIndex);
    void Clear();
    void Reversal();
    bool Equal(const TMASect& Item) const;
    void Assign(const TMASect& Source);

    std::string GetszWName(int nIdx) const;
    void SetszWName(int nIdx, const std::string& Value);
    double GetdWidth(int nIdx) const { return Items(nIdx).dWidth; }
    void SetdWidth(int nIdx, double Value);
    double GetdMountUp(int nIdx) const { return Items(nIdx).dMountUp; }
    void SetdMountUp(int nIdx, double Value);
    double GetdSlpLine(int nIdx) const { return Items(nIdx).dSlp_Line; }
    void SetdSlpLine(int nIdx, double Value);
    double GetdSlpCurve(int nIdx) const { return Items(nIdx).dSlp_Curve; }
    void SetdSlpCurve(int nIdx, double Value);
    int GetnAttr(int nIdx) const { return Items(nIdx).nAttr; }
    void SetnAttr(int nIdx, int Value);

    double GetSumDD(TLRFlg lrFlg, int nIdx) const;
    double GetLSumDD(int nIdx) const { return GetSumDD(lfL, nIdx); }
    double GetRSumDD(int nIdx) const { return GetSumDD(lfR, nIdx); }
    int LOuterShaIdx() const { return OuterShaIdx(lfL); }
    int ROuterShaIdx() const { return OuterShaIdx(lfR); }
    int ShaCount() const { return LShaCount() + RShaCount(); }
    int LShaCount() const { return SideShaCount(lfL); }
    int RShaCount() const { return SideShaCount(lfR); }
    double GetPhDD(TLRFlg lrFlg) const;
    void SetPhDD(TLRFlg lrFlg, double Value);
    int GetPhFk(TLRFlg lrFlg) const;
    void SetPhFk(TLRFlg lrFlg, int Value);
    int GetPhFkArea(TLRFlg lrFlg, int nFlg) const;
    void SetPhFkArea(TLRFlg lrFlg, int nFlg, int Value);
    double GetCalcPhDD(TLRFlg lrFlg) const;
    double GetCalcPhB(TLRFlg lrFlg) const;

    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);

    // The section as one width-master block (the block owns new arrays; a
    // surface component's width and mount-up come out separately).
    // Widens the lanes by AddWidth for a curve of radius dR (all lanes, or
    // those of the curve's side with the input info's bSpread3; bSpread2
    // shifts the centre line).
    void shaExpand(double dR, double AddWidth);

    void ConvToOfkMst(TTeskOFK_MST_BLOCK& Mst, const std::string& szOfkName, bool& bSfd, double& SfdW_L,
                      double& SfdH_L, double& SfdW_R, double& SfdH_R) const;

private:
    int OuterShaIdx(TLRFlg lr) const;
    int SideShaCount(TLRFlg lr) const;

    std::vector<TMAWidth> FItems;
    int FLCount = 0;
    std::string FName;
    TTeskOFK_DATA_PH FPhInfo{};
};

struct TMASlpRec {
    TLRFlg nLRFlg = lfL;
    double dSlp_line = 0;
    double dSlp_Curve = 0;
    std::string szName;
    std::vector<std::int32_t> IdxList;
};

class TMASlp : public TMAPersistent {
public:
    explicit TMASlp(TMAInputInfo* AInfo = nullptr) : TMAPersistent(AInfo) {}

    int Count() const { return static_cast<int>(FItems.size()); }
    TMASect* WList() const { return FWList; }
    void SetWList(TMASect* v) { FWList = v; }
    bool Rewite() const { return FRewrite; }
    void SetRewite(bool v) { FRewrite = v; }
    TUseSlopeType UseSlope = usLine;
    std::int32_t ShaIdx[2] = {0, 0};
    std::int32_t RoIdx[2] = {0, 0};
    int LCount() const { return FWList ? FWList->LCount() : 0; }
    int RCount() const { return FWList ? FWList->RCount() : 0; }

    TMASlpRec& GetItems(int nIdx);
    const TMASlpRec& GetItems(int nIdx) const;
    // Appends a group (the builder fills the groups).
    TMASlpRec& AddGroup();
    void ClearGroups();
    TLRFlg GetLRFlg(int nIdx) const { return GetItems(nIdx).nLRFlg; }
    const std::string& GetSlpName(int nIdx) const { return GetItems(nIdx).szName; }
    void SetSlpName(int nIdx, const std::string& v);
    double GetSlpLine(int nIdx) const { return GetItems(nIdx).dSlp_line; }
    void SetSlp_Line(int nIdx, double v);
    double GetSlpCurve(int nIdx) const { return GetItems(nIdx).dSlp_Curve; }
    void SetSlp_Curve(int nIdx, double v);
    double GetSlope(int nIdx) const;
    void SetSlope(int nIdx, double v);
    void UseLineSlope() { UseSlope = usLine; }
    void UseCurveSlope() { UseSlope = usCurve; }
    int IdxToSlpIdx(int nIdx) const;
    int SlpIdxToIdx(int nIdx) const;
    double GetLSlope(int nIdx) const;
    void SetLSlope(int nIdx, double v);
    double GetRSlope(int nIdx) const;
    void SetRSlope(int nIdx, double v);
    double GetSlopeSha(TLRFlg lr, int nIdx) const;
    double GetSlopeRo(TLRFlg lr, int nIdx) const;
    bool Equal(const TMASlp& Item) const;
    void Assign(const TMASlp& Source);
    void InitSlp(TMASect* AWList, bool bRewrite);
    // Rebuilds the groups from the section: lanes (with median parts and
    // shoulder strips) and shoulders one group a side, every other kind a
    // group of its own, surfaces none.
    void MakeSlpData();
    // Signs (and on curves sizes) the group slopes for a curve of radius dR
    // at design-speed index kmh.
    void AdjustSigned(int kmh, double dR);

    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);

private:
    void WriteBack(const TMASlpRec& g);
    double GroupSlope(int group, int nIdx) const;

    std::vector<TMASlpRec> FItems;
    TMASect* FWList = nullptr;
    bool FRewrite = false;
};

} // namespace kel
