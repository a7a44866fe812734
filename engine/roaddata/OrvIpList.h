/*
 * Holds the table in a TIPList, which owns the rows, the IP line and the curve parameters, and in
 * TIpParam rows that read those parameters through a pointer to the list. Rows also point at their
 * reverse neighbours, so a row is good only until its list is cleared, initialised again or
 * destroyed. Set the numbering and split options first, call an Init, then set names and query the
 * rows. The index getters do no range check.
 */
#pragma once
// The IP element table: one row per IP of an alignment's IP line, with the
// IP's coordinates, angle, tangent lengths, curve quantities, the sub-IPs
// of compound curves and hairpins, numbers and names; each row lays itself
// out as a road or railway IP table on a cell grid.
#include "core/records/TeskSyu.h"
#include "engine/roaddata/TeskPL50.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TGdCellGrid;

// The values are bit positions for TIpTypes, not masks: ipRev1 is 6 and so stands for mask 64. The
// 16-bit store leaves room for positions 0 to 15.
enum TIpType : std::uint16_t {
    ipIP,
    ipArc,
    ipCompound,
    ipStCompound,
    ipEdCompound,
    ipHairpin,
    ipRev1,
    ipRev2,
    ipRev1Comb,
    ipRev2Comb
};
struct TIpTypes {
    std::uint16_t bits = 0;
    bool Has(TIpType t) const { return (bits >> t) & 1u; }
    void Add(TIpType t) { bits = std::uint16_t(bits | (1u << t)); }
    void Remove(TIpType t) { bits = std::uint16_t(bits & ~(1u << t)); }
    bool operator==(const TIpTypes&) const = default;
};

// Tells which sides of a row have a non-zero transition length, side 0 being tcl1 and side 1 tcl2.
enum TCLValuePattern { tclBothZero, tcl1Valid, tcl2Valid, tclBothValid };

// One circle of an IP with its tangents: point 1 is the start, xx and yy the crossing and point 2
// the end. An entry added for a circle beyond the row's end carries only a radius, and its element
// range stays 0.
struct TSIP {
    std::int32_t ipno = 0, sno = 0, eno = 0, type1 = 0;
    double ipx1 = 0, ipy1 = 0, ipxx = 0, ipyy = 0, ipx2 = 0, ipy2 = 0;
    double ia = 0, tl1 = 0, tl2 = 0, gl = 0, gs = 0;
    double r = 0, cl = 0, ccl = 0, tcl1 = 0, tcl2 = 0;
    double x1 = 0, x2 = 0, xm1 = 0, xm2 = 0, tau1 = 0, tau2 = 0, F1 = 0, F2 = 0;
};
using PSIP = TSIP*;

// Limits the sub-IPs of a row and also sizes the TAG_Zim4 arrays, so raising it enlarges each such
// record.
inline constexpr int kMaxSubIps = 1000;

// The railway IP record: the circles of one IP (or of a reverse pair) and
// the transitions leading into them, one slot per circle.
struct TAG_Zim4 {
    std::int32_t irr = 0;
    bool IsCompound = false;
    bool IsReverse = false;
    std::int32_t IpNoOffset = 0;
    // The arrays have no initialisers, so a record declared without braces holds indeterminate
    // slots. At 1000 slots the 17 arrays of doubles alone take 136,000 bytes, which matters for a
    // local variable.
    bool IsDivRev[kMaxSubIps];
    double ia[kMaxSubIps], drr[kMaxSubIps], dccl[kMaxSubIps], dtcl[kMaxSubIps], dx[kMaxSubIps],
        dy[kMaxSubIps], dsi[kMaxSubIps], dxa[kMaxSubIps], df[kMaxSubIps], phi[kMaxSubIps], dx2[kMaxSubIps],
        dy2[kMaxSubIps], dxa2[kMaxSubIps], df2[kMaxSubIps], phi2[kMaxSubIps], dal[kMaxSubIps],
        dtl[kMaxSubIps];
};

class TIPList;

class TIpParam {
public:
    // The parent is borrowed and may be null; curve lookups then find nothing and the name falls
    // back to the number.
    explicit TIpParam(TIPList* AParentList) : FParentList(AParentList) {}
    void Clear();
    void Init(const TTeskSYU* Syu, const TTeskIPL2_DATA& IPData, const TPL_IPData& IPData2, int SIpType);

    TTeskIPL2_DATA* Data() { return &FDATA; }
    const TTeskIPL2_DATA* Data() const { return &FDATA; }
    int SIpCount() const { return int(FSIP.size()); }
    // The index must be below SIpCount(), and the pointer is lost when the row is initialised
    // again.
    PSIP GetSIpItems(int nIdx) { return &FSIP[size_t(nIdx)]; }
    const TSIP* GetSIpItems(int nIdx) const { return &FSIP[size_t(nIdx)]; }
    TIpTypes Types() const { return FTypes; }
    // Radius and centre are 0 for a compound row, and for other rows where no circle or common
    // radius was found.
    double r() const { return FR; }
    double XM() const { return FXM; }
    double YM() const { return FYM; }
    double CCL() const { return FCCL; }
    // Stays 0 unless the IP row is marked as part of a reverse curve.
    double RevCL() const { return FRevCL; }
    TCLValuePattern TCLPattern() const { return FTCLPattern; }
    int IPNo() const { return FDATA.no; }
    std::string IPNoText() const;
    std::string IPNoTextRev() const;
    std::string IPName() const { return "IP" + IPNoTextRev(); }
    bool GetRevItem(TIpParam*& Item1, TIpParam*& Item2);
    void GetTCLIdx(int nIdx, int& SyuIdx, int& RvIdx) const;
    // Transition length, tangent angle and shift of side nIdx (0 entry, 1 exit).
    double SideTCL(int nIdx) const;
    double SideTau(int nIdx) const;
    double SideDR(int nIdx) const;
    const TPL_KanwaDataAry& KanwaParas() const { return FKanwaParas; }
    const std::vector<double>& LC() const { return FLC; }
    double SL() const { return FSL; }
    double D1() const { return FD1; }
    double D2() const { return FD2; }
    double CL() const { return FCL; }
    bool FlgW1() const { return FFlgW1; }
    bool FlgW2() const { return FFlgW2; }
    double W1() const { return FW1; }
    double W2() const { return FW2; }

    bool MakeIpFig(TGdCellGrid& Grid);
    bool MakeIpFigRR(TGdCellGrid& Grid);
    void AdjustColWidth(TGdCellGrid& Grid, double TitleW, double ValueW) const;
    // Valid transition ends over the row's transition records.
    int ValidEnds() const;

private:
    friend class TIPList;
    // A tangent, as a point and its direction s.
    struct TLine {
        double x = 0, y = 0, s = 0;
    };
    void AddSubIP(const TTeskSYU& Syu, const TLine& P0, const TLine& P1, double qx, double qy, int f, int t);
    void SplitAtCircles(const TTeskSYU& Syu);
    void OnePerElement(const TTeskSYU& Syu);
    const TCurveParam* CurveParam(int i) const;

    TIPList* FParentList;
    TIpTypes FTypes;
    TTeskIPL2_DATA FDATA{};
    double FCCL = 0, FRevCL = 0, FXM = 0, FYM = 0, FR = 0;
    std::vector<TSIP> FSIP;
    // Borrowed neighbours, set by TIPList::Build only where two rows share a reverse curve, and
    // null otherwise.
    TIpParam* FPrevItem = nullptr;
    TIpParam* FNextItem = nullptr;
    TPL_KanwaDataAry FKanwaParas;
    std::vector<double> FLC;
    double FSL = 0, FD1 = 0, FD2 = 0, FCL = 0;
    bool FFlgW1 = false, FFlgW2 = false;
    double FW1 = 0, FW2 = 0;
    TCLValuePattern FTCLPattern = tclBothZero;
};

class TIPList {
public:
    TIPList() = default;
    // Rows point back at this object, so a copy would need each of those pointers set anew.
    TIPList(const TIPList&) = delete;
    TIPList& operator=(const TIPList&) = delete;

    void Clear();
    // The overloads without an IP line work one out from the alignment, while those with one copy
    // it. Where no comment text is passed, the alignment's own comment becomes the name.
    void Init(const TTeskSYU* Syu);
    void Init(const TTeskSYU* Syu, const std::string& SyuComment);
    void Init(const TTeskSYU* Syu, const TTeskIPL2& AIPL);
    void Init(const TTeskSYU* Syu, const TTeskIPL2& AIPL, const std::string& SyuComment);

    int Count() const { return int(FList.size()); }
    // The index must be from 0 to Count() - 1.
    TIpParam* GetItems(int nIdx) { return FList[size_t(nIdx)].get(); }
    int ParamCount() const { return int(FCurveParams.size()); }
    PCurveParam GetCurveParam(int nIdx) { return &FCurveParams[size_t(nIdx)]; }
    const TCurveParam* GetCurveParam(int nIdx) const { return &FCurveParams[size_t(nIdx)]; }
    int IndexOf(int SyuNo) const;
    const std::vector<std::string>& IPNameList() const { return FIPNameList; }
    void SetIPNameList(const std::vector<std::string>& v) { FIPNameList = v; }
    const TTeskIPL2& IPL() const { return FIPL; }
    const TTeskSYU* Syu() const { return FSyu; }

    // Sets the digits for coordinates, parameters and lengths together; the angle digits keep
    // their own value.
    void SetSKeta(int v) { SKeta_XY = SKeta_Para = SKeta_Len = v; }
    // Read while the rows are built, so a change takes effect at the next Init.
    int SIpType = 0;
    // Numbers the rows during Init and is read again when a name is looked up, so changing it in
    // between shifts the names against the rows.
    int StartIP = 1;
    int SKeta_XY = 6, SKeta_Para = 6, SKeta_Len = 6, SKeta_Angle = 3;
    bool VisibleAraComment = false;
    bool VisibleBorder = true;
    int IpFigMode = 1;
    int SyuCount() const { return FSyuCount; }
    const std::string& Name() const { return FName; }

    void zim4_set(const TTeskSYU* Syu, TAG_Zim4& Zim, int dataIdx, int AIpNoOffset);
    void zim4_GetIdxList(std::vector<int>& IdxList);

private:
    void Build(const TTeskSYU* Syu, const std::string& Name);

    // DATA points into FIplRows, so the two must be changed together.
    TTeskIPL2 FIPL{};
    std::vector<TTeskIPL2_DATA> FIplRows;
    // Held by pointer so that a row's address stays the same when the vector moves its contents.
    std::vector<std::unique_ptr<TIpParam>> FList;
    std::vector<TCurveParam> FCurveParams;
    std::vector<std::string> FIPNameList;
    std::string FName;
    int FSyuCount = 0;
    const TTeskSYU* FSyu = nullptr;
};

} // namespace kel
