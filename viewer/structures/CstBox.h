#pragma once
// Box culverts crossing a route: the crossing's station range, the box
// section, a wing record for each end (wing dimensions, edge shifts, skew
// setting) and the axis, end and crown points that the box culvert
// calculation works out and writes back.
#include "engine/drawing/BrelPoint.h"
#include "viewer/structures/CstBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kel {

#pragma pack(push, 1)
struct TCEBoxSection_Rec {
    std::uint8_t bInitflg;
    double dA, dB, dT1, dT2, dT3, dDH, dH1, dH2, dKW, dKH, dDW;
};
static_assert(sizeof(TCEBoxSection_Rec) == 89);

// Skew of one end: type 0 automatic, 1 input; the angle kept in π/3..2π/3.
struct TCEBoxSyakaku_Rec {
    std::int32_t FSyakakuType;
    double FdInputAngleRad;

    void Init();
    bool IsAuto() const { return FSyakakuType == 0; }
    bool IsInput() const { return FSyakakuType == 1; }
    std::int32_t SyakakuType() const { return FSyakakuType; }
    void SetSyakakuType(std::int32_t v) { FSyakakuType = v; }
    double InputAngleRad() const;
    void SetInputAngleRad(double v);
};
static_assert(sizeof(TCEBoxSyakaku_Rec) == 12);

struct TCEBoxWing_Rec {
    std::int32_t Dataver;
    double dL[2];
    double dH[2];
    double dTH;
    double dTW;
    double EdgeShift[2];
    TCEBoxSyakaku_Rec BoxSyakaku;
};
static_assert(sizeof(TCEBoxWing_Rec) == 80);

struct TCEBOXList_Rec {
    std::uint8_t Reserved[128];
};
#pragma pack(pop)

class TCEBoxData : public TCustomCEData {
public:
    TCEBoxData();

    std::unique_ptr<TCustomCEData> Create() const override { return std::make_unique<TCEBoxData>(); }
    // Through the stream form: the identity is copied, computed values are not.
    void Assign(const TCustomCEData& Source) override;
    std::string GetName() const override { return FName; }
    void SetName(const std::string& Value) override { FName = Value; }
    double GetdSta1() const override { return FBoxRane.dSta1; }
    void SetdSta1(double Value) override { FBoxRane.dSta1 = Value; }
    void SetdSta2(double Value) override { FBoxRane.dSta2 = Value; }
    double GetdSta2() const override { return FBoxRane.dSta2; }

    void Clear();
    TCEBoxSection_Rec& BoxSect() noexcept { return FBoxSect; }
    const TCEBoxSection_Rec& BoxSect() const noexcept { return FBoxSect; }
    TCEBoxWing_Rec& GetBoxWing(int se) noexcept { return FBoxWing[se & 1]; }
    const TCEBoxWing_Rec& GetBoxWing(int se) const noexcept { return FBoxWing[se & 1]; }

    double GetdL(int se, int i) const { return FBoxWing[se & 1].dL[i & 1]; }
    void SetdL(int se, int i, double v) { FBoxWing[se & 1].dL[i & 1] = v; }
    double GetdH(int se, int i) const { return FBoxWing[se & 1].dH[i & 1]; }
    void SetdH(int se, int i, double v) { FBoxWing[se & 1].dH[i & 1] = v; }
    double GetdTH(int se) const { return FBoxWing[se & 1].dTH; }
    void SetdTH(int se, double v) { FBoxWing[se & 1].dTH = v; }
    double GetdTW(int se) const { return FBoxWing[se & 1].dTW; }
    void SetdTW(int se, double v) { FBoxWing[se & 1].dTW = v; }

    double dBoxSS() const noexcept { return FdBoxSS; }
    void SetdBoxSS(double v) noexcept { FdBoxSS = v; }
    double GetdHonSS(int se) const { return FdHonSS[se & 1]; }
    void SetdHonSS(int se, double v) { FdHonSS[se & 1] = v; }
    const TPointX& GetBoxPntSE(int i) const { return FBoxPntSE[i & 1]; }
    void SetBoxPntSE(int i, const TPointX& p) { FBoxPntSE[i & 1] = p; }
    const TPointX& GetBoxTembaL(int i) const { return FBoxTembaL[i & 1]; }
    const TPointX& GetBoxTembaR(int i) const { return FBoxTembaR[i & 1]; }
    const TPointX& GetBoxTembaLR(int se, int lr) const {
        return lr == 0 ? FBoxTembaL[se & 1] : FBoxTembaR[se & 1];
    }
    void SetBoxTembaLR(int se, int lr, const TPointX& p) { (lr == 0 ? FBoxTembaL : FBoxTembaR)[se & 1] = p; }
    const double* dWLWR() const noexcept { return FWLWR; }
    void SetdWLWR(int i, double v) { FWLWR[i & 1] = v; }

    TCEBoxSyakaku_Rec GetBoxSyakaku(int se) const { return FBoxWing[se & 1].BoxSyakaku; }
    void SetBoxSyakaku(int se, const TCEBoxSyakaku_Rec& r) { FBoxWing[se & 1].BoxSyakaku = r; }
    // Absolute value, at most π/3.
    double GetEdgeShift(int se, int lr) const;
    void SetEdgeShift(int se, int lr, double Value);
    double GetEdgeWidth(int) const { return FBoxWing[0].dL[0]; }
    bool HasWing() const { return FBoxWing[0].dL[0] == 0.5; }
    double GetClipEdgeSS(int se, int lr) const;
    // Skew ratio of end se, rounded up at 6 decimals.
    double SyahiCalc(int se) const;

    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S) const;

private:
    std::string FName;
    TCEStructureRange_Rec FBoxRane{};
    TCEBoxSection_Rec FBoxSect{};
    TCEBoxWing_Rec FBoxWing[2]{};
    double FdBoxSS = 0;
    double FdHonSS[2] = {0, 0};
    TPointX FBoxTembaL[2];
    TPointX FBoxTembaR[2];
    TPointX FBoxPntSE[2];
    double FWLWR[2] = {0, 0};
};

// Culvert edge point of end e, side s: ext beyond the box edge along the
// crossing direction, shift along the culvert axis (negated at end 1); Z 0.
TPointX BoxEdgePoint(const TCEBoxData& ABox, int e, int s, double ext, double shift);

class TCEBoxList : public TCustomCEList {
public:
    TCEBoxList() { Clear(); }
    std::unique_ptr<TCustomCEData> NewItem() const override { return std::make_unique<TCEBoxData>(); }
    std::string GetDefaultName() const override { return "ボックス"; }
    bool IsBox() const override { return true; }

    TCEBoxData& GetItems(int nIndex) const { return static_cast<TCEBoxData&>(GetCustomItems(nIndex)); }
    TCEBoxData& Last() const { return GetItems(Count() - 1); }
    void Assign(const TCEBoxList& Source);

    // A damaged list ends with the boxes read in full.
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S) const;
};

} // namespace kel
