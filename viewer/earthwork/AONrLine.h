#pragma once
// Slope lines of a slope head: one tier (a slope face with the berm that may
// follow it) in the cross-section plane, and the chain of tiers of one head
// with copies of its shoulder-protection lines.
#include "engine/drawing/MakePolyline.h"
#include "viewer/earthwork/AOEarth.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

class TStream;

// The horizontal and vertical extent of a tier: a width tier (NrType 2)
// runs width at the cross fall in percent, a height tier height at 1:slope,
// downwards for NrDirect 0; the width is negative on the left (lr 0).
void CalcNrSize(int lr, std::int32_t NrType, std::int32_t NrDirect, double height, double slope, double width,
                double fall, double& dw, double& dh);
// The extent of a berm of width kWidth at the cross fall kSlp in percent.
void CalcStepSize(int lr, double kWidth, double kSlp, double& dw, double& dh);

// A ground line prepared for many crossings: a line ordered by offset is
// searched only under the segment; any other the whole way.
class TGroundIndex {
public:
    explicit TGroundIndex(const TMakePolyline& G);
    // GetCrossPnt of the ground with the segment a-b.
    bool Cross(const TPointX& a, const TPointX& b, bool far, TPointX& X) const;

private:
    const TMakePolyline& FG;
    std::vector<double> FX;
    bool FMonotone = true;
};

#pragma pack(push, 1)
// The tier record in its stored layout (the reserved parts are zero).
struct TAONrLine_Rec {
    Bool8 IsEndClose;
    std::int32_t lr;
    std::int32_t NrDirect;
    Bool8 InterMode;
    Bool8 InterUmu;
    std::int32_t NrType;
    double nHeight, nSlp, hWidth, hSlp;
    Bool8 kUmu, kInter;
    double kWidth, kSlp;
    std::uint8_t Reserved1[96];
    Bool8 IsTblN;
    double ANSlp, ANHeight;
    double Reserved2;
    double ANWidth;
    std::uint8_t Reserved3[72];
};
static_assert(sizeof(TAONrLine_Rec) == 266);
#pragma pack(pop)

class TAONrLine {
public:
    TAONrLine();
    TAONrLine(const TAONrLine&) = delete;
    TAONrLine& operator=(const TAONrLine&) = delete;

    TAONrLine_Rec* DATA() noexcept { return &FDATA; }
    const TAONrLine_Rec* DATA() const noexcept { return &FDATA; }
    std::int32_t NrDirect() const noexcept { return FDATA.NrDirect; }
    std::int32_t NrType() const noexcept { return FDATA.NrType; }
    double NrSlp() const noexcept { return FDATA.nSlp; }
    bool kUmu() const noexcept { return FDATA.kUmu; }
    void SetkUmu(bool v) noexcept { FDATA.kUmu = v; }
    bool InterUmu() const noexcept { return FDATA.InterUmu; }
    bool InterMode() const noexcept { return FDATA.InterMode; }
    const TPointX& nPnt1() const noexcept { return FnPnt[0]; }
    const TPointX& nPnt2() const noexcept { return FnPnt[1]; }
    // (0, 0, 0) while no berm follows.
    TPointX kPnt1() const noexcept { return FDATA.kUmu ? FkPnt[0] : TPointX{0, 0, 0}; }
    TPointX kPnt2() const noexcept { return FDATA.kUmu ? FkPnt[1] : TPointX{0, 0, 0}; }
    const TMakePolyline& NRLine() const noexcept { return FNRLine; }
    const TMakePolyline& KdnLine() const noexcept { return FKdnLine; }

    void Clear();
    // The record through the stream form, then the points and lines.
    void Assign(const TAONrLine& Source);
    void SaveToStream(TStream& AStream) const;
    void LoadFromStream(TStream& AStream);

    void SetNrInfo(int lr, const TAOERSlpData& ERSlp);
    void InitEdge(const TPointX& dPnt);
    void SetNrPnt(const TPointX& dPnt1, const TPointX& dPnt2, double dSlp);
    // 0 the ground not reached, 1 the slope (or a whole berm) met it, 2 the
    // chain ends at a berm on the ground. APnt: the next tier's start.
    int NrCalc(double dX, double dY, const TMakePolyline& GPoly, TPointX& APnt, bool IsFarSide,
               bool IsKInterGen);
    int NrCalc(double dX, double dY, const TGroundIndex& GPoly, TPointX& APnt, bool IsFarSide,
               bool IsKInterGen);
    int NrCalcStdHeight(double dX, double dY, double dWX, double dWY, double dShiftY,
                        const TMakePolyline& GPoly, bool IsFarSide);
    void MakeLine();
    TPointX ReCalcPnt(int lr, const TPointX& dPnt);

private:
    TAONrLine_Rec FDATA{};
    TMakePolyline FNRLine, FKdnLine;
    TPointX FnPnt[2];
    TPointX FkPnt[2];
};

class TAONrLineList {
public:
    TAONrLineList() = default;
    TAONrLineList(const TAONrLineList&) = delete;
    TAONrLineList& operator=(const TAONrLineList&) = delete;

    int Count() const noexcept { return static_cast<int>(FList.size()); }
    void SetCount(int n);
    // EListError outside the list.
    TAONrLine& GetItems(int nIdx) const;
    const TMakePolyline& HogoLine() const noexcept { return FHogoLine; }
    const TMakePolyline& Hogo() const noexcept { return FHogo; }
    const TMakePolyline& Asc() const noexcept { return FAsc; }
    bool IsNrEdge() const noexcept { return FIsNrEdge; }
    const TPointX& NrEdge() const noexcept { return FNrEdge; }

    void Clear();
    void NrClear() { FList.clear(); }
    int Add();
    void Delete(int nIdx);
    void Assign(const TAONrLineList& Source);
    void SaveToStream(TStream& AStream) const;
    void LoadFromStream(TStream& AStream);

    void MakeLine(const TAOEarth& lpEarth);
    void GetNrLine(TMakePolyline& lpPoly) const;
    void ReCalcPnt(int lr, const TPointX& dNrEdge);

private:
    std::vector<std::unique_ptr<TAONrLine>> FList;
    bool FIsNrEdge = false;
    TPointX FNrEdge{0, 0, 0};
    TMakePolyline FHogoLine, FHogo, FAsc, FRohai;
};

} // namespace kel
