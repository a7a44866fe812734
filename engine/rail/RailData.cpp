/*
 * Keeps the cant, slack, widening and platform data of one track and works out what holds at any
 * station along it. The edited records sit in lists with one record per curve, while the curves
 * and the alignment belong to the parent list, so most calculations need that list. ResetData
 * adjusts the records to changed curves and turns them into station ranges; GetRailD reads those
 * ranges at one station and places rails and platform edges in the cross-section, and GetSect and
 * MakeHeiData build on its result. The ranges hold copies of the records, so ResetData must run
 * after an edit before GetRailD is asked again.
 */
#include "engine/rail/RailData.h"

#include "core/base/TextHelpers.h"
#include "core/values/ToleranceMath.h"
#include "engine/rail/RailCalc.h"
#include "engine/rail/RailList.h"
#include "engine/rail/RailStaLists.h"
#include "engine/rail/ZimSection.h"
#include "engine/rail/internal/RailIO.h"
#include "engine/roaddata/HeiData.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>

namespace kel {

// ---------------------------------------------------------------------------
// TRailDList

void TRailDList::Insert(int nIndex) {
    // An index equal to Count() is accepted here and appends, whereas Delete, Exchange and GetItem
    // need an existing item.
    if (nIndex < 0 || nIndex > Count())
        rail::IndexError(nIndex, Count());
    FList.insert(FList.begin() + nIndex, TRailD_Rec{});
}
void TRailDList::Delete(int nIndex) {
    rail::CheckIndex(nIndex, Count());
    FList.erase(FList.begin() + nIndex);
}
void TRailDList::Exchange(int nIndex1, int nIndex2) {
    rail::CheckIndex(nIndex1, Count());
    rail::CheckIndex(nIndex2, Count());
    std::swap(FList[nIndex1], FList[nIndex2]);
}
// The reference points into the list itself and does not survive a later Insert, Delete or Clear.
TRailD_Rec& TRailDList::GetItem(int nIndex) {
    rail::CheckIndex(nIndex, Count());
    return FList[nIndex];
}
// The search starts from 0, so an empty list gives 0 and a negative value never shows in the
// result.
double TRailDList::MaxCant() const {
    double m = 0;
    for (auto& r : FList)
        m = std::max(m, r.Cant);
    return m;
}
// One maximum over both sides: a record with 5 on the left and 8 on the right counts as 8. An
// empty list gives 0.
double TRailDList::MaxSlack() const {
    double m = 0;
    for (auto& r : FList)
        m = std::max({m, r.SlackL, r.SlackR});
    return m;
}
double TRailDList::MaxK() const {
    double m = 0;
    for (auto& r : FList)
        m = std::max({m, r.KL, r.KR});
    return m;
}

// ---------------------------------------------------------------------------
// TRailData: life cycle and streams

TRailData::TRailData()
    : FName("新規"), FRailInfo(std::make_unique<TRailInfo>()), FRailLim(std::make_unique<TZimLimData>()),
      FRailkenRange(std::make_unique<TRailKenRange>()), FRailCant(std::make_unique<TRailCant>()),
      FRailSlack(std::make_unique<TRailSlack>()), FRailKaku(std::make_unique<TRailKaku>()),
      FRailFormKaku(std::make_unique<TRailFormKaku>()), FRailFormRange(std::make_unique<TRailFormRange>()),
      FRailKimen(std::make_unique<TRailKimen>()), FRailTcl(std::make_unique<TZimTclData>()),
      FRangeStaC(std::make_unique<TRailRangeSta>(this)), FRangeStaCex(std::make_unique<TRailRangeSta>(this)),
      FRangeStaS(std::make_unique<TRailRangeSta>(this)), FRangeStaW(std::make_unique<TRailRangeSta>(this)),
      FRangeStaK(std::make_unique<TRailRangeSta>(this)) {
    // The range lists already got this in the initialiser list; the record lists get their parent
    // here.
    FixParents();
}

TRailData::~TRailData() = default;

// Points each part that keeps a back pointer at this object. It has to run whenever parts change
// owner, otherwise they would go on reading the rail information and curves of the track they came
// from.
void TRailData::FixParents() {
    FRailInfo->SetParent(this);
    FRailkenRange->SetParent(this);
    FRailCant->SetParent(this);
    FRailSlack->SetParent(this);
    FRailKaku->SetParent(this);
    FRailFormKaku->SetParent(this);
    FRailFormRange->SetParent(this);
    FRailKimen->SetParent(this);
    for (TRailRangeSta* r :
         {FRangeStaC.get(), FRangeStaCex.get(), FRangeStaS.get(), FRangeStaW.get(), FRangeStaK.get()})
        r->FRailData = this;
}

// Exchanges the contents by swapping the owning pointers, so nothing is copied. FParentList and
// the diagram lines in FHeiLines stay where they are, which lets LoadFromStream swap in a
// temporary object without disturbing the track's place in its list.
void TRailData::SwapContents(TRailData& o) {
    std::swap(FCLFileName, o.FCLFileName);
    std::swap(FName, o.FName);
    std::swap(FRailInfo, o.FRailInfo);
    std::swap(FRailLim, o.FRailLim);
    std::swap(FRailkenRange, o.FRailkenRange);
    std::swap(FRailCant, o.FRailCant);
    std::swap(FRailSlack, o.FRailSlack);
    std::swap(FRailKaku, o.FRailKaku);
    std::swap(FRailFormKaku, o.FRailFormKaku);
    std::swap(FRailFormRange, o.FRailFormRange);
    std::swap(FRailKimen, o.FRailKimen);
    std::swap(FRailTcl, o.FRailTcl);
    std::swap(FRangeStaC, o.FRangeStaC);
    std::swap(FRangeStaCex, o.FRangeStaCex);
    std::swap(FRangeStaS, o.FRangeStaS);
    std::swap(FRangeStaW, o.FRangeStaW);
    std::swap(FRangeStaK, o.FRangeStaK);
    std::swap(FRailDList, o.FRailDList);
    // The swapped parts still point at their former owner, so both objects have to be set right.
    FixParents();
    o.FixParents();
}

// Empties the parts in place instead of replacing them, so their parent pointers stay valid and no
// FixParents is needed.
void TRailData::Clear() {
    FName.clear();
    FRailInfo->Clear();
    FRailLim->Clear();
    FRailkenRange->Clear();
    FRailCant->Clear();
    FRailSlack->Clear();
    FRailKaku->Clear();
    FRailFormKaku->Clear();
    FRailFormRange->Clear();
    FRailKimen->Clear();
    FRangeStaC->Clear();
    FRangeStaCex->Clear();
    FRangeStaS->Clear();
    FRangeStaW->Clear();
    FRangeStaK->Clear();
    FRailDList.Clear();
}

// Dest becomes a full copy that also joins the parent list of this track, so it reads the same
// curves and alignment afterwards.
void TRailData::AssignTo(TRailData& Dest) const {
    if (&Dest == this)
        return;
    // This would wipe the source as well if Dest were this object, hence the test above.
    Dest.Clear();
    std::memcpy(Dest.FCLFileName, FCLFileName, sizeof(FCLFileName));
    Dest.FName = FName;
    FRailInfo->AssignTo(*Dest.FRailInfo);
    Dest.FRailLim->Assign(*FRailLim);
    Dest.FRailkenRange->AssignFrom(*FRailkenRange);
    Dest.FRailCant->AssignFrom(*FRailCant);
    Dest.FRailSlack->AssignFrom(*FRailSlack);
    Dest.FRailKaku->AssignFrom(*FRailKaku);
    Dest.FRailFormKaku->AssignFrom(*FRailFormKaku);
    Dest.FRailFormRange->AssignFrom(*FRailFormRange);
    Dest.FRailKimen->AssignFrom(*FRailKimen);
    Dest.FRailTcl->Assign(*FRailTcl);
    FRangeStaC->AssignTo(*Dest.FRangeStaC);
    FRangeStaCex->AssignTo(*Dest.FRangeStaCex);
    FRangeStaS->AssignTo(*Dest.FRangeStaS);
    FRangeStaW->AssignTo(*Dest.FRangeStaW);
    FRangeStaK->AssignTo(*Dest.FRangeStaK);
    Dest.FParentList = FParentList;
    Dest.FixParents();
}

// Reads into a temporary track and swaps it in as the last step, so an exception on a damaged or
// short stream leaves this track as it was. The order of the reads must match SaveToStream
// exactly, since the parts follow each other without any marker handled here.
void TRailData::LoadFromStream(TStream& S) {
    TRailData t;
    // The temporary needs the parent list too: without it RailSYU() below gives null and the
    // section conversion is skipped.
    t.FParentList = FParentList;
    // The fixed head is a reserved block of 252 bytes and the file name field of 260 bytes, 512 in
    // all; less than that cannot be a track.
    if (BytesLeft(S) < 252 + 260)
        throw EReadError("軌道データが途中で終わっています");
    ReadSkip(S, 252);
    S.ReadBuffer(t.FCLFileName, sizeof(t.FCLFileName));
    // The name comes straight from the stream and may fill the whole field, so the last byte is
    // forced to end it.
    t.FCLFileName[sizeof(t.FCLFileName) - 1] = 0;
    t.FName = ReadString(S);
    t.FRailInfo->LoadFromStream(S);
    t.FRailLim->LoadFromStream(S);
    t.FRailkenRange->LoadFromStream(S);
    t.FRailCant->LoadFromStream(S);
    t.FRailSlack->LoadFromStream(S);
    t.FRailKaku->LoadFromStream(S);
    t.FRailFormKaku->LoadFromStream(S);
    t.FRailFormRange->LoadFromStream(S);
    t.FRailKimen->LoadFromStream(S);
    // Bit 0x20 tells that the stream carries its own transition table. Reading it without the bit
    // would consume bytes that belong to whatever follows, so the current entry of the parent's
    // master is copied instead, provided its index is valid.
    if (t.FRailInfo->CheckInitField(0x20)) {
        t.FRailTcl->LoadFromStream(S);
    } else if (FParentList) {
        TZimTclMst& m = FParentList->ZimTCL();
        if (m.CurIndex() >= 0 && m.CurIndex() < m.Count())
            t.FRailTcl->Assign(m.CurData());
    }
    // The conversions run only after all parts are read, because they work across parts: the rail
    // information with the limits, the other two with the converted rail information.
    t.FRailInfo->Convert(*t.FRailLim);
    // Without an alignment the sections cannot be fitted; they are kept as
    // read rather than dropped, so that a later save does not lose them.
    TTeskSYU* syu = t.RailSYU();
    if (syu)
        t.FRailKimen->Convert(*t.FRailInfo, syu->ssta, syu->esta);
    t.FRailFormKaku->Convert(*t.FRailInfo);
    t.FRailInfo->UpdateInitField();
    SwapContents(t);
}

// Writes the parts in the order LoadFromStream expects; a new part has to be added to both at the
// same place. The transition table is written without a condition, while the reader takes it only
// when the rail information carries bit 0x20.
void TRailData::SaveToStream(TStream& S) {
    WriteReserved(S, 252);
    S.WriteBuffer(FCLFileName, sizeof(FCLFileName));
    WriteString(S, FName);
    FRailInfo->SaveToStream(S);
    FRailLim->SaveToStream(S);
    FRailkenRange->SaveToStream(S);
    FRailCant->SaveToStream(S);
    FRailSlack->SaveToStream(S);
    FRailKaku->SaveToStream(S);
    FRailFormKaku->SaveToStream(S);
    FRailFormRange->SaveToStream(S);
    FRailKimen->SaveToStream(S);
    FRailTcl->SaveToStream(S);
}

// strnlen stops at the size of the field, so the read stays inside it even if no terminating zero
// is found.
std::string TRailData::CLFileName() const {
    return FromAnsi(std::string_view(FCLFileName, strnlen(FCLFileName, sizeof(FCLFileName))));
}

// The field is zeroed first because SaveToStream writes it whole: bytes left from a longer earlier
// name would otherwise reach the file. At most 259 bytes are copied; a longer name is cut.
void TRailData::SetCLFileName(const std::string& v) {
    std::memset(FCLFileName, 0, sizeof(FCLFileName));
    StrPLCopyAnsi(FCLFileName, sizeof(FCLFileName), v, 259);
}

// The curves belong to the parent list, not to the track. A track outside a list has none, and
// since a reference cannot say so, an EKelError is thrown.
TRailCurve& TRailData::RailCurve() const {
    if (!FParentList)
        throw EKelError("軌道が路線の鉄道リストに属していません");
    return FParentList->RailCurve();
}
TRailCurve& TRailData::BK_Curve() const {
    if (!FParentList)
        throw EKelError("軌道が路線の鉄道リストに属していません");
    return FParentList->BK_Curve();
}
// Unlike RailCurve() this returns null for a track without a list, so callers can test for a
// missing alignment instead of catching an exception.
TTeskSYU* TRailData::RailSYU() const {
    return FParentList ? FParentList->SYU() : nullptr;
}

// nIndex1 picks the curve whose speed and special flag are used, nIndex2 the entry in the
// transition table; GetTCL takes its indexes in the same order.
double TRailData::GetCalcTclK(int nIndex1, int nIndex2) {
    return FRailTcl->GetCalcTclK(nIndex2, GetV(nIndex1), GetSpFlg(nIndex1));
}

int32_t TRailData::GetTCL(int nIndex1, int nIndex2) {
    return FRailTcl->GetTcl(nIndex2, FRailInfo->TclVm(), GetC(nIndex1), GetCd(nIndex1), GetV(nIndex1),
                            FRailInfo->Gauge(), GetSpFlg(nIndex1));
}

// Takes over only the settings of the master: rail information, limits and transition table. The
// records per curve stay, so they keep values worked out under the old settings until they are
// calculated again.
void TRailData::AssignMst(TZimDMSTData& AMstData) {
    AMstData.RailInfo().AssignTo(*FRailInfo);
    FRailLim->Assign(AMstData.RailLim());
    FRailTcl->Assign(AMstData.RailTcl());
}

void TRailData::AssignToMst(TZimDMSTData& AMstData) const {
    FRailInfo->AssignTo(AMstData.RailInfo());
    AMstData.RailLim().Assign(*FRailLim);
    AMstData.RailTcl().Assign(*FRailTcl);
}

// Sets up a new track: settings from the given master, or from the current one when null is
// passed, then one clearance range over the whole alignment and freshly calculated records.
// Without a parent list or alignment it does nothing. If no master is current either, the present
// settings are kept.
void TRailData::InitData(TZimDMSTData* AMstData) {
    TTeskSYU* syu = RailSYU();
    if (!FParentList || !syu)
        return;
    if (!AMstData) {
        TZimDMst& m = FParentList->ZimDMST();
        if (m.CurIndex() >= 0 && m.CurIndex() < m.Count())
            AMstData = &m.CurData();
    }
    if (AMstData)
        AssignMst(*AMstData);
    FRailkenRange->Clear();
    const int k = FRailkenRange->Add();
    FRailkenRange->GetItem(k).Sta1 = syu->ssta;
    FRailkenRange->GetItem(k).Sta2 = syu->esta;
    // With no old curves passed, every curve counts as new, so lengths, cant and widening are all
    // calculated. This must follow AssignMst, whose settings the calculation reads.
    UpdateTransitions(RailCurve(), nullptr, RDT(rtAutoUpdate_L));
    FRailKimen->InitData(syu->ssta, syu->esta);
}

// ---------------------------------------------------------------------------
// Station edits

void TRailData::ReverseSta(double ssta, double esta, bool WithCurve) {
    // The curves are shared through the parent list, so WithCurve may be set for only one track of
    // a list: reversing them again for a second track would undo the first reversal. The station
    // ranges are not touched here; ResetData rebuilds them.
    if (WithCurve && FParentList)
        RailCurve().ReverseSta(ssta, esta);
    FRailLim->ReverseSta(ssta, esta);
    FRailSlack->ReverseSta(ssta, esta);
    FRailkenRange->ReverseSta(ssta, esta);
    FRailCant->ReverseSta(ssta, esta);
    FRailKaku->ReverseSta(ssta, esta);
    FRailFormKaku->ReverseSta(ssta, esta);
    FRailFormRange->ReverseSta(ssta, esta);
    FRailKimen->ReverseSta(ssta, esta);
}

// As in ReverseSta, the shared curves are moved only on request, so that they do not move once per
// track, and the ranges need a ResetData afterwards.
void TRailData::ShiftSta(double OldSta, double NewSta, bool WithCurve) {
    if (WithCurve && FParentList)
        RailCurve().ShiftSta(OldSta, NewSta);
    FRailLim->ShiftSta(OldSta, NewSta);
    FRailSlack->ShiftSta(OldSta, NewSta);
    FRailkenRange->ShiftSta(OldSta, NewSta);
    FRailCant->ShiftSta(OldSta, NewSta);
    FRailKaku->ShiftSta(OldSta, NewSta);
    FRailFormKaku->ShiftSta(OldSta, NewSta);
    FRailFormRange->ShiftSta(OldSta, NewSta);
    FRailKimen->ShiftSta(OldSta, NewSta);
}

// ---------------------------------------------------------------------------
// Transitions

void TRailData::LengthsByType(TTransitionInfo& I, bool Default) {
    // A transition parameter below 1e-4 in magnitude counts as no transition and its length is
    // ignored. In the overflow type the widening still gets its extra length then: with 20 extra
    // and no shift, WLen is 0 + 20 = 20.
    const double L = std::fabs(I.AorTcl) < 1e-4 ? 0 : I.Len;
    I.CLen = I.SLen = L;
    switch (I.LenType) {
    case tlmJust:
        I.WLen = I.KLen = L;
        I.WShift = I.KShift = 0;
        break;
    case tlmOverflow:
        if (IsCalcModeZim(FRailInfo->CalcMode())) {
            const double shift = FRailInfo->EnabledWideShift() ? FRailInfo->WideShiftStd() : 0;
            I.WShift = I.KShift = shift;
            // The stored length is shortened by the shift because MakeWideRange moves the ramp
            // outwards by that shift. With a length of 50, 20 extra and a shift of 5, WLen is 65;
            // for a curve starting at 100 the ramp runs from 30 to 95, so its outer end stays 70
            // before the curve. The default keeps the full 70. max() stops a large shift from
            // giving a negative length.
            if (Default)
                I.WLen = I.KLen = L + FRailInfo->WideLenStd();
            else
                I.WLen = I.KLen = std::max(0.0, L + FRailInfo->WideLenStd() - shift);
        } else {
            // The other modes take their extra length from the mode table and know no shift.
            I.WLen = I.KLen = L + CalcModeRow(FRailInfo->CalcMode()).WideLen;
            I.WShift = I.KShift = 0;
        }
        break;
    default:
        I.WLen = I.KLen = 0;
        I.WShift = I.KShift = 0;
        break;
    }
}

void TRailData::UpdateTransitionInfo(TTransitionInfo& I, bool Force, bool Auto) {
    if (!I.IsLength) {
        I.CLen = I.SLen = I.WLen = I.KLen = 0;
        I.WShift = I.KShift = 0;
        return;
    }
    const bool need = !I.IsLengthOld || (Auto && I.LenOld != I.Len);
    if (!Force && !need)
        return;
    LengthsByType(I, false);
}

// Gives the lengths a side would have by default, InOut 0 for the entry and any other value for
// the exit. The records of the track are not read or changed. For a side without a transition the
// lengths stay as Clear() left them.
void TRailData::GetTransitionInfoDef(int nIndex, int InOut, TTransitionInfo& I) {
    I.Clear();
    const TRailCurve_Rec& c = RailCurve().GetItem(nIndex);
    if (InOut == 0) {
        I.IsLength = c.IsLength1();
        I.LenType = c.DefLenType1();
        I.AorTcl = c.tcl1;
        I.Len = c.len1;
    } else {
        I.IsLength = c.IsLength2();
        I.LenType = c.DefLenType2();
        I.AorTcl = c.tcl2;
        I.Len = c.len2;
    }
    if (!I.IsLength)
        return;
    LengthsByType(I, true);
}

// Brings the four record lists to the number of curves and recalculates what the flags and the
// differences from Old call for. Curves are matched by index alone, so a curve inserted in the
// middle is compared with whatever stood at its index before. A curve with no counterpart in Old
// is calculated in full whatever the flags say.
void TRailData::UpdateTransitions(TRailCurve& Curves, TRailCurve* Old, TResetDataTypes Flags) {
    const int n = Curves.Count();
    FRailCant->SetCount(n);
    FRailSlack->SetCount(n);
    FRailKaku->SetCount(n);
    FRailFormKaku->SetCount(n);
    for (int i = 0; i < n; ++i) {
        const TRailCurve_Rec c = Curves.GetItem(i);
        const bool isNew = !Old || i >= Old->Count();
        TRailCant_Rec& cr = FRailCant->GetItem(i);
        TRailSlack_Rec& sr = FRailSlack->GetItem(i);
        TRailKaku_Rec& wr = FRailKaku->GetItem(i);
        TRailFormKaku_Rec& kr = FRailFormKaku->GetItem(i);
        // The speed has to be in place before Calc_Cant runs for the new curve further down.
        if (isNew)
            cr.Speed = FRailInfo->TclVm();
        const bool force = isNew || InSet(Flags, rtForceUpdate_L);
        const bool autoL = InSet(Flags, rtAutoUpdate_L);
        for (int side = 0; side < 2; ++side) {
            TTransitionInfo I;
            if (!isNew) {
                const TRailCurve_Rec& o = Old->GetItem(i);
                I.IsLengthOld = side == 0 ? o.IsLength1() : o.IsLength2();
                I.LenOld = side == 0 ? o.len1 : o.len2;
            }
            if (side == 0) {
                I.IsLength = c.IsLength1();
                I.LenType = c.DefLenType1();
                I.AorTcl = c.tcl1;
                I.Len = c.len1;
                I.CLen = cr.CLen1;
                I.SLen = sr.SLen1;
                I.WLen = wr.WLen1;
                I.KLen = kr.KLen1;
                I.WShift = wr.WShift1;
                I.KShift = kr.KShift1;
            } else {
                I.IsLength = c.IsLength2();
                I.LenType = c.DefLenType2();
                I.AorTcl = c.tcl2;
                I.Len = c.len2;
                I.CLen = cr.CLen2;
                I.SLen = sr.SLen2;
                I.WLen = wr.WLen2;
                I.KLen = kr.KLen2;
                I.WShift = wr.WShift2;
                I.KShift = kr.KShift2;
            }
            UpdateTransitionInfo(I, force, autoL);
            if (side == 0) {
                cr.CLen1 = I.CLen;
                sr.SLen1 = I.SLen;
                wr.WLen1 = I.WLen;
                kr.KLen1 = I.KLen;
                wr.WShift1 = I.WShift;
                kr.KShift1 = I.KShift;
            } else {
                cr.CLen2 = I.CLen;
                sr.SLen2 = I.SLen;
                wr.WLen2 = I.WLen;
                kr.KLen2 = I.KLen;
                wr.WShift2 = I.WShift;
                kr.KShift2 = I.KShift;
            }
        }
        // The force flags recalculate regardless, the auto flags only when the signed radius
        // differs, so a change of direction alone also counts.
        const bool rrChanged = !isNew && Old->GetItem(i).rr != c.rr;
        if (isNew || InSet(Flags, rtForceUpdate_C) || (InSet(Flags, rtAutoUpdate_C) && rrChanged))
            FRailCant->Calc_Cant(i);
        // Cant comes before widening, since the widening formulas take the cant as an input.
        if (isNew || InSet(Flags, rtForceUpdate_W) || (InSet(Flags, rtAutoUpdate_W) && rrChanged)) {
            FRailKaku->Calc_Kaku(i);
            FRailFormKaku->Calc_Kaku(i);
        }
    }
}

// Prepares the lengths and shifts of curve nIdx twice: AStdParam as stored, ABaseParam converted
// to the base line. The result is true only for widenings (IsKen) with both the shift and the base
// length mode enabled; only then does ABaseParam differ, and callers keep their stored values on
// false.
bool TRailData::GetShiftParam(int nIdx, bool IsKen, double ALen1, double ALen2, double AShift1,
                              double AShift2, TWShiftParam& AStdParam, TWShiftParam& ABaseParam) {
    AStdParam.Clear();
    const TRailCurve_Rec& c = RailCurve().GetItem(nIdx);
    AStdParam.Sta1 = c.sta1;
    AStdParam.Sta2 = c.sta2;
    AStdParam.Tcl1 = c.tcl1;
    AStdParam.Tcl2 = c.tcl2;
    AStdParam.Len1 = ALen1;
    AStdParam.Len2 = ALen2;
    ABaseParam = AStdParam;
    const bool shifting = IsKen && FRailInfo->EnabledWideShift();
    const bool result = shifting && FRailInfo->WLenMode();
    if (result) {
        // A transition with a parameter near 0 has no length to work with, so the length of the
        // cant ramp on the same side stands in for it.
        const TRailCant_Rec& cr = FRailCant->GetItem(nIdx);
        if (c.IsLength1() && AStdParam.Tcl1 < 1e-8)
            AStdParam.Tcl1 = cr.CLen1;
        if (c.IsLength2() && AStdParam.Tcl2 < 1e-8)
            AStdParam.Tcl2 = cr.CLen2;
    }
    // Shifts are ignored unless they are enabled, even if the record still holds values for them.
    if (shifting)
        AStdParam.UpdateAlpha(AShift1, AShift2);
    else
        AStdParam.UpdateAlpha(0, 0);
    ABaseParam = AStdParam;
    if (result && FParentList)
        ABaseParam.ConvertBaseLen(FParentList->CalcBaseSta());
    return result;
}

// Cant and slack have no shift: both pass false and zero shifts, so GetCShiftParam and
// GetSShiftParam return false and Ans equals Src.
bool TRailData::GetCShiftParam(int nIdx, TWShiftParam& Src, TWShiftParam& Ans) {
    const TRailCant_Rec& r = FRailCant->GetItem(nIdx);
    return GetShiftParam(nIdx, false, r.CLen1, r.CLen2, 0, 0, Src, Ans);
}
bool TRailData::GetSShiftParam(int nIdx, TWShiftParam& Src, TWShiftParam& Ans) {
    const TRailSlack_Rec& r = FRailSlack->GetItem(nIdx);
    return GetShiftParam(nIdx, false, r.SLen1, r.SLen2, 0, 0, Src, Ans);
}
bool TRailData::GetWShiftParam(int nIdx, TWShiftParam& Src, TWShiftParam& Ans) {
    const TRailKaku_Rec& r = FRailKaku->GetItem(nIdx);
    return GetShiftParam(nIdx, true, r.WLen1, r.WLen2, r.WShift1, r.WShift2, Src, Ans);
}
bool TRailData::GetPFShiftParam(int nIdx, TWShiftParam& Src, TWShiftParam& Ans) {
    const TRailFormKaku_Rec& r = FRailFormKaku->GetItem(nIdx);
    return GetShiftParam(nIdx, true, r.KLen1, r.KLen2, r.KShift1, r.KShift2, Src, Ans);
}

// Forces a range into ssta..esta in rising order. For limits 0..1000, 800..300 becomes 300..800,
// -50..300 becomes 0..300, and 1200..1500 becomes the whole 0..1000, because each end outside is
// replaced by its own limit. -50..0 shrinks to nothing and so becomes the whole range too.
void TRailData::FitStaRange(double ssta, double esta, double& Sta1, double& Sta2) {
    const double t = Epsilon(-1);
    if (std::fabs(Sta1 - Sta2) < t) {
        Sta1 = ssta;
        Sta2 = esta;
    }
    // Written as a negated test so that a NaN station, for which both comparisons fail, is
    // replaced as well.
    if (!(ssta - t / 2 < Sta1 && Sta1 < esta + t / 2))
        Sta1 = ssta;
    if (!(ssta - t / 2 < Sta2 && Sta2 < esta + t / 2))
        Sta2 = esta;
    if (Sta1 > Sta2)
        std::swap(Sta1, Sta2);
    // A range the fitting leaves without length is the whole range, as the
    // next fitting (the next load of the file) would make it.
    if (std::fabs(Sta1 - Sta2) < t) {
        Sta1 = ssta;
        Sta2 = esta;
    }
}

// ---------------------------------------------------------------------------
// Range building

namespace {
// In these modes a ramp runs from or to the value of the neighbouring curve; in others it runs
// from or to 0.
bool Chained(int32_t mode) {
    return mode == 1 || mode == 2 || mode == 3;
}
// The cant height where two opposite ramps meet, out from the start and out2 from the end. The
// curve with the flatter ramp decides: its cant is spread in a straight line over the whole out +
// out2 and read at the meeting point. With out 30, C1 90, out2 60, C2 60 the first ramp is steeper
// (3 against 1), giving 60 x 30 / 90 = 20; with C1 20 the second is, giving 20 x 60 / 90 = 13.3.
double JoinedCantHeight(double out, double C1, double out2, double C2) {
    if (out + out2 <= 0)
        return 0;
    // The tests on out and out2 come first to keep the divisions away from 0; as the sum is
    // positive, at least one of them is too.
    const bool firstSteeper = out2 <= 0 || (out > 0 && C1 / out >= C2 / out2);
    return (firstSteeper ? C2 * out : C1 * out2) / (out + out2);
}
} // namespace

// Tells whether the exit of curve i and the entry of the next curve form one continuous reverse
// ramp, which exists only in the subway modes. Out and Out2 are the lengths on either side, Gap
// the distance between them; all three are 0 when the result is false because of the mode or a
// missing next curve.
bool TRailData::IsJoinedReverse(int i, double& Out, double& Out2, double& Gap) {
    Out = Out2 = Gap = 0;
    TRailCurve& cv = RailCurve();
    if (!IsCalcModeSubway(FRailInfo->CalcMode()) || i + 1 >= cv.Count())
        return false;
    const TRailCurve_Rec& c = cv.GetItem(i);
    const TRailCurve_Rec& n = cv.GetItem(i + 1);
    // Mode 3 is joined by definition, without looking at the radii, and pl divides the transition:
    // tcl2 100 with pl 40 gives 40 and 60.
    if (c.mode2 == 3) {
        Out = c.pl;
        Out2 = c.tcl2 - c.pl;
        Gap = 0;
        return true;
    }
    if (!(c.rr * n.rr < 0))
        return false;
    const double cl2 = FRailCant->GetItem(i).CLen2;
    const double ncl1 = FRailCant->GetItem(i + 1).CLen1;
    // With the first curve ending at 100, a ramp of 30, the next curve starting at 180 and a ramp
    // of 35, the gap is 145 - 130 = 15. The absolute value makes overlapping ramps count by the
    // size of their overlap. The pair is joined when the gap is no longer than a car.
    Gap = std::fabs(n.sta1 - ncl1 - (c.sta2 + cl2));
    if (Gap < CalcModeRow(FRailInfo->CalcMode()).CarLen + 1e-6) {
        Out = cl2;
        Out2 = ncl1;
        return true;
    }
    return false;
}

// Appends the ranges of curve i in station order: entry ramp, full cant, an inserted change of
// cant if there is one, exit ramp. Offset moves the ends of the full cant inwards when positive.
// Out1 and Out2 mark ramps already made, so the curves must be handled in rising order with the
// same two vectors.
void TRailData::MakeCantRange(TRailRangeSta& L, int i, double Offset, std::vector<uint8_t>& Out1,
                              std::vector<uint8_t>& Out2) {
    TRailCurve& cv = RailCurve();
    const TRailCurve_Rec c = cv.GetItem(i);
    const TRailCant_Rec cr = FRailCant->GetItem(i);
    const int n = cv.Count();
    const bool hasPrev = i > 0, hasNext = i + 1 < n;
    const double Cp = hasPrev ? FRailCant->GetItem(i - 1).Cant : 0,
                 Ep = hasPrev ? FRailCant->GetItem(i - 1).ce : 0;
    const double Cn = hasNext ? FRailCant->GetItem(i + 1).Cant : 0,
                 En = hasNext ? FRailCant->GetItem(i + 1).ce : 0;
    int32_t C = cr.Cant;
    const int32_t E = cr.ce;
    const int rs = c.RSgn();
    double ms = c.sta1, me = c.sta2;
    if (std::fabs(Offset) >= 1e-8) {
        if (FRailInfo->WLenMode() && FParentList) {
            // In base length mode the offset is measured along the base line; where that cannot be
            // converted, it is simply added to the station.
            if (!FParentList->CalcBaseSta().OffsetSta_BaseLen(c.sta1, Offset, ms))
                ms = c.sta1 + Offset;
            if (!FParentList->CalcBaseSta().OffsetSta_BaseLen(c.sta2, -Offset, me))
                me = c.sta2 - Offset;
        } else {
            ms = c.sta1 + Offset;
            me = c.sta2 - Offset;
        }
    }
    const int pos = L.Count();
    int circ = -1;
    // An offset of more than half the curve leaves no full cant; circ then stays -1 and an
    // inserted cant is skipped as well.
    if (me > ms) {
        circ = L.Add();
        TRailRangeSta_Rec& r = L.GetItem(circ);
        r.CvIdx = i;
        r.Curve = 2;
        r.Sta1 = ms;
        r.Sta2 = me;
        r.r1 = r.r2 = c.rr;
        r.Rsgn = rs;
        r.Lmode = -1;
        r.mode = -1;
        r.TMode = cmNone;
        r.C1 = r.C2 = C;
        r.E1 = r.E2 = E;
    }
    if (c.IsLength1() && !Out1[i]) {
        Out1[i] = 1;
        // The entry is made after the circular part but belongs before it, so it is inserted at
        // the remembered position and the index of the circular part moves up by one.
        L.Insert(pos);
        if (circ >= 0)
            ++circ;
        TRailRangeSta_Rec& r = L.GetItem(pos);
        r.CvIdx = i;
        r.Curve = c.curve1;
        r.Sta1 = c.sta1 - cr.CLen1;
        r.Sta2 = ms;
        r.r1 = c.rs1;
        r.r2 = c.curve1 == 1 ? c.rr : c.re1;
        r.Rsgn = rs;
        r.tcl = c.tcl1;
        r.Lmode = cr.CMode1;
        r.mode = c.mode1;
        r.TMode = cmIn;
        r.C1 = Chained(c.mode1) ? static_cast<int32_t>(Cp) : 0;
        r.C2 = C;
        r.E1 = Chained(c.mode1) ? static_cast<int32_t>(Ep) : 0;
        r.E2 = E;
    }
    // Splits the circular part around the inserted ramp: with its centre at 500 and a length of
    // 40, the first cant holds to 480, the ramp runs to 520 and the inserted cant holds from
    // there.
    if (FRailCant->HasInsCant(i) && circ >= 0) {
        const double s = cr.InsCantSta, h = cr.InsCLen / 2;
        L.GetItem(circ).Sta2 = s - h;
        TRailRangeSta_Rec& a = L.GetItem(L.Add());
        a.CvIdx = i;
        a.Curve = 2;
        a.Sta1 = s - h;
        a.Sta2 = s + h;
        a.RLen = h;
        a.r1 = a.r2 = c.rr;
        a.Rsgn = rs;
        a.Lmode = cr.InsCMode;
        a.mode = 2;
        a.TMode = cmRtoR2;
        a.C1 = C;
        a.C2 = cr.InsCant;
        a.E1 = a.E2 = E;
        TRailRangeSta_Rec& b = L.GetItem(L.Add());
        b.CvIdx = i;
        b.Curve = 2;
        b.Sta1 = s + h;
        b.Sta2 = c.sta2;
        b.r1 = b.r2 = c.rr;
        b.Rsgn = rs;
        b.Lmode = -1;
        b.mode = -1;
        b.TMode = cmNone;
        b.C1 = b.C2 = cr.InsCant;
        b.E1 = b.E2 = E;
        // The exit ramp below must start from the inserted cant, which now holds at the end of the
        // curve.
        C = cr.InsCant;
    }
    if (c.IsLength2() && !Out2[i]) {
        Out2[i] = 1;
        double out = 0, out2 = 0, gap = 0;
        TRailRangeSta_Rec& r = L.GetItem(L.Add());
        r.CvIdx = i;
        r.Curve = c.curve1;
        r.tcl = c.tcl2;
        r.TMode = cmOut;
        r.C1 = C;
        r.E1 = E;
        if (IsJoinedReverse(i, out, out2, gap)) {
            const TRailCurve_Rec& nx = cv.GetItem(i + 1);
            r.Sta1 = c.sta2;
            r.Sta2 = nx.sta1;
            // The point of reversal lies in the middle of the gap, counted from the end of this
            // curve: a ramp of 30 and a gap of 15 give 37.5.
            r.RLen = gap / 2 + out;
            r.r1 = c.rr;
            r.r2 = nx.rr;
            // The single range covers two curves of opposite direction, so it carries no direction
            // of its own.
            r.Rsgn = 0;
            r.Lmode = 0;
            r.mode = 6;
            r.C2 = static_cast<int32_t>(Cn);
            r.E2 = static_cast<int32_t>(En);
            r.H = JoinedCantHeight(out, C, out2, Cn);
            // This range also serves as the entry of the next curve; without the mark that curve
            // would add a second ramp over the same stations.
            Out1[i + 1] = 1;
        } else {
            r.Sta1 = me;
            r.Sta2 = c.sta2 + cr.CLen2;
            r.RLen = c.pl;
            r.r1 = c.curve1 == 1 ? c.rr : c.rs2;
            r.r2 = c.re2;
            r.Rsgn = rs;
            r.Lmode = cr.CMode2;
            r.mode = c.mode2;
            r.C2 = Chained(c.mode2) ? static_cast<int32_t>(Cn) : 0;
            r.E2 = Chained(c.mode2) ? static_cast<int32_t>(En) : 0;
        }
    }
}

// Builds the slack ranges the way MakeCantRange builds the cant, but with no offset, inserted
// change or joined reverse ramp: the full slack lies exactly between the curve ends and each ramp
// lies outside them.
void TRailData::MakeSlackRange(TRailRangeSta& L, int i) {
    TRailCurve& cv = RailCurve();
    const TRailCurve_Rec c = cv.GetItem(i);
    const TRailSlack_Rec sr = FRailSlack->GetItem(i);
    const int n = cv.Count();
    const int32_t S = sr.Slack;
    const int32_t Sp = i > 0 ? FRailSlack->GetItem(i - 1).Slack : 0;
    const int32_t Sn = i + 1 < n ? FRailSlack->GetItem(i + 1).Slack : 0;
    const int rs = c.RSgn();
    const int pos = L.Count();
    {
        TRailRangeSta_Rec& r = L.GetItem(L.Add());
        r.CvIdx = i;
        r.Curve = 2;
        r.Sta1 = c.sta1;
        r.Sta2 = c.sta2;
        r.r1 = r.r2 = c.rr;
        r.Rsgn = rs;
        r.Lmode = -1;
        r.mode = -1;
        r.TMode = cmNone;
        r.S1 = r.S2 = S;
    }
    if (c.IsLength1()) {
        L.Insert(pos);
        TRailRangeSta_Rec& r = L.GetItem(pos);
        r.CvIdx = i;
        r.Curve = c.curve1;
        r.Sta1 = c.sta1 - sr.SLen1;
        r.Sta2 = c.sta1;
        r.r1 = c.rs1;
        r.r2 = c.curve1 == 1 ? c.rr : c.re1;
        r.Rsgn = rs;
        r.tcl = c.tcl1;
        r.Lmode = sr.SMode1;
        r.mode = c.mode1;
        r.TMode = cmIn;
        r.S1 = Chained(c.mode1) ? Sp : 0;
        r.S2 = S;
    }
    if (c.IsLength2()) {
        TRailRangeSta_Rec& r = L.GetItem(L.Add());
        r.CvIdx = i;
        r.Curve = c.curve1;
        r.Sta1 = c.sta2;
        r.Sta2 = c.sta2 + sr.SLen2;
        r.RLen = c.pl;
        r.r1 = c.curve1 == 1 ? c.rr : c.rs2;
        r.r2 = c.re2;
        r.Rsgn = rs;
        r.tcl = c.tcl2;
        r.Lmode = sr.SMode2;
        r.mode = c.mode2;
        r.TMode = cmOut;
        r.S1 = S;
        r.S2 = Chained(c.mode2) ? Sn : 0;
    }
}

// Returns a copy of widening record k with base line lengths and shifts where GetWShiftParam
// supplies them; the stored record is not changed. An index off either end gives a zeroed record
// with Index -1, so callers can ask for the neighbours of the first and last curve without a test.
TRailKaku_Rec TRailData::GetWideRecOf(int k) {
    TRailKaku_Rec w;
    std::memset(&w, 0, sizeof(w));
    if (k < 0 || k >= FRailKaku->Count()) {
        w.Index = -1;
        return w;
    }
    w = FRailKaku->GetItem(k);
    w.Index = k;
    TWShiftParam st, base;
    if (GetWShiftParam(k, st, base)) {
        w.WShift1 = base.B1;
        w.WShift2 = base.B2;
        w.WLen1 = base.Len1;
        w.WLen2 = base.Len2;
    }
    return w;
}

// Works like GetWideRecOf and also renews the platform offsets Kd1 and Kd2 from the present
// radius. They are rounded up, so 12.2 becomes 13.
TRailFormKaku_Rec TRailData::GetFormWideRecOf(int k) {
    TRailFormKaku_Rec f;
    std::memset(&f, 0, sizeof(f));
    if (k < 0 || k >= FRailFormKaku->Count()) {
        f.Index = -1;
        return f;
    }
    f = FRailFormKaku->GetItem(k);
    f.Index = k;
    double di = 0, dO = 0;
    CalcPFHenniValues(*FRailInfo, RailCurve().GetItem(k).rr, di, dO);
    f.Kd1 = RoundUpRailValue(di);
    f.Kd2 = RoundUpRailValue(dO);
    TWShiftParam st, base;
    if (GetPFShiftParam(k, st, base)) {
        f.KShift1 = base.B1;
        f.KShift2 = base.B2;
        f.KLen1 = base.Len1;
        f.KLen2 = base.Len2;
    }
    return f;
}

// Appends the widening ranges of curve i in the order entry, circle, exit and notes pointers to
// them in Groups[i]. The list keeps owning the items.
void TRailData::MakeWideRange(TRailRangeSta& L, std::vector<std::vector<TRailRangeSta_Rec*>>& Groups, int i) {
    TRailCurve& cv = RailCurve();
    const TRailCurve_Rec c = cv.GetItem(i);
    TRailKaku_Rec W = GetWideRecOf(i);
    const TRailKaku_Rec Wp = GetWideRecOf(i - 1), Wn = GetWideRecOf(i + 1);
    TRailKaku_Rec zero;
    std::memset(&zero, 0, sizeof(zero));
    const int32_t cm = FRailInfo->CalcMode();
    const TRailCalcModeRow& row = CalcModeRow(cm);
    const double Lb = row.CarL1, cb = row.CarB;
    // Such an end is worked from the car dimensions instead of a linear ramp. It needs a subway
    // mode, widening mode 2 and a curve end that is not tied to a neighbour.
    auto stdEnd = [&](int32_t WMode, int32_t mode) {
        return IsCalcModeSubway(cm) && WMode == 2 && (mode == 0 || mode == 4);
    };
    const bool std1 = c.IsLength1() && stdEnd(W.WMode1, c.mode1);
    const bool std2 = c.IsLength2() && stdEnd(W.WMode2, c.mode2);
    const double R = std::fabs(c.rr);
    // With no transition at such an end the offsets come directly from the car: Lb 12 and R 200
    // give 144 / 1600 x 1000 = 90 for the inside, and cb 3 gives 3 x 15 / 400 x 1000 = 112.5,
    // rounded up to 113, for the outside. W is the local copy, so the stored record keeps its own
    // values. The radius test avoids a division by 0.
    if (((std1 && c.tcl1 == 0) || (std2 && c.tcl2 == 0)) && R > 1e-8) {
        W.Dib = RoundUpRailValue(Lb * Lb / (8 * R) * 1000.0);
        W.Dob = RoundUpRailValue(cb * (Lb + cb) / (2 * R) * 1000.0);
    }
    double f = 0, e = 0;
    if (FRailInfo->EnabledWideShift()) {
        f = stdEnd(W.WMode1, c.mode1) ? 0 : W.WShift1;
        e = stdEnd(W.WMode2, c.mode2) ? 0 : W.WShift2;
    }
    // The factor of the cubic parabola y = A x³ through the end point of the transition: x 60 and
    // y 3 give 3 / 216000. No transition, or an x of practically 0, gives 0 instead of a division
    // by 0.
    auto cubic = [&](int32_t kind, double ra, double para, double rb, double len) {
        if (para == 0)
            return 0.0;
        double x = 0, y = 0, a = 0, xm = 0, ym = 0, r = 0;
        nubKanwad(kind, 1e-8, std::fabs(ra), para, std::fabs(rb), len, &x, &y, &a, &xm, &ym, &r);
        x = RoundHalfUp3(x);
        y = RoundHalfUp3(y);
        if (std::fabs(x) < 1e-12)
            return 0.0;
        return y / (x * x * x);
    };
    const int pos = L.Count();
    TRailRangeSta_Rec* circ = nullptr;
    {
        TRailRangeSta_Rec& r = L.GetItem(L.Add());
        r.CvIdx = i;
        r.Curve = 2;
        r.Sta1 = c.sta1 - f;
        r.Sta2 = c.sta2 + e;
        // Negative shifts can push the ends past each other on a short curve, and later steps need
        // the stations in rising order.
        if (r.Sta1 > r.Sta2)
            std::swap(r.Sta1, r.Sta2);
        r.r1 = r.r2 = c.rr;
        r.Lmode = -1;
        r.mode = -1;
        r.TMode = cmNone;
        r.Kaku1 = r.Kaku2 = W;
        // The pointer outlives the Insert below because the list holds its items through pointers;
        // only their positions change.
        circ = &r;
    }
    TRailRangeSta_Rec* entry = nullptr;
    if (c.IsLength1()) {
        L.Insert(pos);
        TRailRangeSta_Rec& r = L.GetItem(pos);
        r.CvIdx = i;
        r.Curve = c.curve1;
        r.r1 = c.rs1;
        r.r2 = c.curve1 == 1 ? c.rr : c.re1;
        r.tcl = c.tcl1;
        r.mode = c.mode1;
        r.Kaku1 = Chained(c.mode1) ? Wp : zero;
        r.Kaku2 = W;
        if (std1) {
            // The range reaches from a car length and overhang before the transition to half a car
            // length inside the curve. For a curve starting at 500 with no transition, Lb 12 and
            // cb 3, that is 485 to 506. BaseSta marks the outer end and ArcSta the start of the
            // arc.
            r.Sta1 = c.sta1 - c.tcl1 - (Lb + cb);
            r.Sta2 = c.sta1 + Lb / 2;
            r.Lmode = W.WMode1;
            r.TMode = cmNone;
            r.InCurve = true;
            r.BaseSta = r.Sta1;
            r.ArcSta = c.sta1;
            r.A = cubic(c.curve1, c.rs1, c.tcl1, c.re1, c.len1);
        } else {
            r.Sta1 = c.sta1 - W.WLen1 - f;
            r.Sta2 = c.sta1 - f;
            r.Lmode = 0;
            r.TMode = cmIn;
        }
        entry = &r;
    }
    TRailRangeSta_Rec* exit = nullptr;
    if (c.IsLength2()) {
        TRailRangeSta_Rec& r = L.GetItem(L.Add());
        r.CvIdx = i;
        r.Curve = c.curve2;
        r.r1 = c.curve2 == 1 ? c.rr : c.rs2;
        r.r2 = c.re2;
        r.tcl = c.tcl2;
        r.mode = c.mode2;
        r.Kaku1 = W;
        r.Kaku2 = Chained(c.mode2) ? Wn : zero;
        if (std2) {
            // Mirror image of the entry: a curve ending at 700 gives 694 to 715, with the base at
            // the far end.
            r.Sta1 = c.sta2 - Lb / 2;
            r.Sta2 = c.sta2 + c.tcl2 + (Lb + cb);
            r.Lmode = W.WMode2;
            r.TMode = cmNone;
            r.InCurve = false;
            r.BaseSta = r.Sta2;
            r.ArcSta = c.sta2;
            // The radii are passed in reverse order compared with the entry, so that this
            // transition too is worked from its outer end.
            r.A = cubic(c.curve2, c.re2, c.tcl2, c.rs2, c.len2);
        } else {
            r.Sta1 = c.sta2 + e;
            r.Sta2 = c.sta2 + W.WLen2 + e;
            r.RLen = c.pl;
            r.Lmode = 0;
            r.TMode = cmOut;
        }
        exit = &r;
    }
    for (TRailRangeSta_Rec* p : {entry, circ, exit})
        if (p)
            Groups[i].push_back(p);
}

// Builds the platform widening ranges like MakeWideRange, but with linear ramps at both ends in
// every mode and without groups. K holds the lengths already converted to the base line.
void TRailData::MakeFormKakuRange(TRailRangeSta& L, int i) {
    TRailCurve& cv = RailCurve();
    const TRailCurve_Rec c = cv.GetItem(i);
    const TRailFormKaku_Rec own = FRailFormKaku->GetItem(i);
    const TRailFormKaku_Rec K = GetFormWideRecOf(i), Kp = GetFormWideRecOf(i - 1),
                            Kn = GetFormWideRecOf(i + 1);
    TRailFormKaku_Rec zero;
    std::memset(&zero, 0, sizeof(zero));
    const double a = FRailInfo->EnabledWideShift() ? K.KShift1 : 0;
    const double b = FRailInfo->EnabledWideShift() ? K.KShift2 : 0;
    const int pos = L.Count();
    {
        TRailRangeSta_Rec& r = L.GetItem(L.Add());
        r.CvIdx = i;
        r.Curve = 2;
        r.Sta1 = c.sta1 - a;
        r.Sta2 = c.sta2 + b;
        if (r.Sta1 > r.Sta2)
            std::swap(r.Sta1, r.Sta2);
        r.r1 = r.r2 = c.rr;
        r.Lmode = -1;
        r.mode = -1;
        r.TMode = cmNone;
        r.FormKaku1 = r.FormKaku2 = K;
    }
    if (c.IsLength1()) {
        L.Insert(pos);
        TRailRangeSta_Rec& r = L.GetItem(pos);
        r.CvIdx = i;
        r.Curve = c.curve1;
        r.Sta1 = c.sta1 - K.KLen1 - a;
        r.Sta2 = c.sta1 - a;
        r.r1 = c.rs1;
        r.r2 = c.curve1 == 1 ? c.rr : c.re1;
        r.tcl = c.tcl1;
        r.Lmode = own.KMode1;
        r.mode = c.mode1;
        r.TMode = cmIn;
        r.FormKaku1 = Chained(c.mode1) ? Kp : zero;
        r.FormKaku2 = K;
    }
    if (c.IsLength2()) {
        TRailRangeSta_Rec& r = L.GetItem(L.Add());
        r.CvIdx = i;
        r.Curve = c.curve2;
        r.Sta1 = c.sta2 + b;
        r.Sta2 = c.sta2 + K.KLen2 + b;
        r.RLen = c.pl;
        r.r1 = c.curve2 == 1 ? c.rr : c.rs2;
        r.r2 = c.re2;
        r.tcl = c.tcl2;
        r.Lmode = own.KMode2;
        r.mode = c.mode2;
        r.TMode = cmOut;
        r.FormKaku1 = K;
        r.FormKaku2 = Chained(c.mode2) ? Kn : zero;
    }
}

// Rebuilds all station ranges from the records and the curves. UpdateFlg says which values may be
// recalculated for curves that differ from the backup curves. Without a parent list or an
// alignment it returns before anything is cleared, so the old ranges stay.
void TRailData::ResetData(TResetDataTypes UpdateFlg) {
    TTeskSYU* syu = RailSYU();
    if (!FParentList || !syu)
        return;
    FRailDList.Clear();
    for (int k = 0; k < FRailkenRange->Count(); ++k) {
        TRailKenRange_Rec& r = FRailkenRange->GetItem(k);
        double s1 = r.Sta1, s2 = r.Sta2;
        FitStaRange(syu->ssta, syu->esta, s1, s2);
        // The fitted stations are written back to the records, so they are also what gets saved.
        r.Sta1 = s1;
        r.Sta2 = s2;
    }
    for (int k = 0; k < FRailFormRange->Count(); ++k) {
        TRailFormRange_Rec& r = FRailFormRange->GetItem(k);
        double s1 = r.Sta1, s2 = r.Sta2;
        FitStaRange(syu->ssta, syu->esta, s1, s2);
        r.Sta1 = s1;
        r.Sta2 = s2;
    }
    TRailCurve& cv = RailCurve();
    // Must precede everything below: it brings the record lists to the number of curves, and the
    // range builders index them by curve.
    UpdateTransitions(cv, &BK_Curve(), UpdateFlg);
    const int n = cv.Count();
    // One element more than there are curves, as a joined ramp marks the curve after its own. The
    // extended list has its own pair because it needs its own joined ranges.
    std::vector<uint8_t> outC1(n + 1, 0), outC2(n + 1, 0), outX1(n + 1, 0), outX2(n + 1, 0);
    std::vector<std::vector<TRailRangeSta_Rec*>> groups(n);
    FRangeStaC->Clear();
    FRangeStaCex->Clear();
    FRangeStaS->Clear();
    FRangeStaW->Clear();
    FRangeStaK->Clear();
    // The widening ranges take copies of the records, so the offsets have to be renewed before the
    // ranges are made.
    FRailCant->UpdateHenni();
    FRailKaku->UpdateHenni();
    FRailFormKaku->UpdateHenni();
    const double ext = FRailInfo->PF_ExtendCHGLenStd();
    for (int i = 0; i < n; ++i) {
        MakeCantRange(*FRangeStaC, i, 0, outC1, outC2);
        MakeCantRange(*FRangeStaCex, i, ext, outX1, outX2);
        MakeSlackRange(*FRangeStaS, i);
        MakeWideRange(*FRangeStaW, groups, i);
        MakeFormKakuRange(*FRangeStaK, i);
    }
    FRangeStaC->ResetDataC();
    FRangeStaCex->ResetDataC_G();
    FRangeStaS->ResetDataS();
    FRangeStaW->ResetDataW();
    FRangeStaK->ResetDataK();
    // Items removed by the clean-up leave their groups.
    std::vector<TRailRangeSta_Rec*> alive;
    for (auto& p : FRangeStaW->FList)
        alive.push_back(p.get());
    // Sorted so that each pointer can be looked up by binary search. The pointers of removed items
    // are only compared here, never followed; without this step the loops below would follow them.
    std::sort(alive.begin(), alive.end());
    for (auto& g : groups)
        g.erase(std::remove_if(
                    g.begin(), g.end(),
                    [&](TRailRangeSta_Rec* p) { return !std::binary_search(alive.begin(), alive.end(), p); }),
                g.end());
    // The stations from the first start to the last end of one curve's ranges. An empty group
    // leaves s1 and s2 as they were.
    auto area = [&](int k, double& s1, double& s2) {
        if (groups[k].empty())
            return false;
        s1 = DBL_MAX;
        s2 = -DBL_MAX;
        for (auto* p : groups[k]) {
            s1 = std::min(s1, p->Sta1);
            s2 = std::max(s2, p->Sta2);
        }
        return true;
    };
    int a = -1;
    for (int i = 0; i < n; ++i) {
        double p1 = 0, p2 = 0, q1 = 0, q2 = 0;
        area(i > 0 ? i - 1 : 0, p1, p2);
        area(i, q1, q2);
        // Curves whose widening areas overlap must not share an LR value, so the value alternates
        // while the overlap lasts; otherwise it follows the direction of the curve. Two right-hand
        // curves over 10..100 and 90..200 get 0 and 1, and a third starting at 210 gets 0 again.
        if (a >= 0 && p2 > q1)
            a = 1 - a;
        else
            a = cv.GetItem(i).RSgn() == -1 ? 1 : 0;
        for (auto* p : groups[i])
            p->LR = a;
    }
    // The items changed after ResetDataW, so any index built from them has to be made anew.
    FRangeStaW->FIndexValid = false;
}

// ---------------------------------------------------------------------------
// Per-station results

namespace {

// The cross-section plane turned by the cant angle, its sine and cosine taken
// once for every point placed in it. Each placement repeats, operation for
// operation, the axis-mode-0 arithmetic of nubXY2Gbld and of nubInterLined
// against the vertical through the origin, so the results are the same to
// the last bit.
struct TCantFrame {
    // For an angle of 0, sa is 1 and ca practically 0, so U runs to the right and a positive V
    // runs downwards.
    double sa = 0, ca = 1; // of the internal direction π/2 - angle
    explicit TCantFrame(double angle) {
        const double a = std::numbers::pi / 2 - angle;
        sa = std::sin(a);
        ca = std::cos(a);
    }
    // (U, V) in the frame at (X0, Y0).
    void ToGlobal(double X0, double Y0, double U, double V, double& X, double& Y) const {
        X = (X0 + U * sa) + V * ca;
        Y = (Y0 + U * ca) + V * -sa;
    }
    // Where the line through (X1, Y1), moved Off1 to its right, meets the
    // vertical X = Off2; X and Y are left as they are when the line is
    // (nearly) vertical itself.
    void MeetVertical(double X1, double Y1, double Off1, double Off2, double& X, double& Y) const {
        const double t2x = 0.0, t2y = 1.0, n2x = 1.0, n2y = -0.0;
        const double den = sa * t2y - ca * t2x;
        // The line is vertical when the cant angle reaches a quarter turn. The negated test also
        // catches NaN.
        if (!(std::fabs(den) >= 1e-12))
            return;
        const double p1x = X1 + Off1 * ca, p1y = Y1 + Off1 * -sa;
        const double p2x = 0.0 + Off2 * n2x, p2y = 0.0 + Off2 * n2y;
        const double t = ((p2x - p1x) * t2y - (p2y - p1y) * t2x) / den;
        X = p1x + t * sa;
        Y = p1y + t * ca;
    }
};

} // namespace

// Works out all values at one station. The order matters: the slack widens the gauge used for the
// angle, the cant enters the widening, and the angle places the rails and then the platform edges.
// Without AExtend the clearance widening is left as Clear() set it. The ranges must be up to date
// from ResetData.
void TRailData::GetRailD(double ASta, TRailD_Rec& Rec, bool AExtend, bool IsRound) {
    Rec.Clear();
    TRailInfo& info = *FRailInfo;
    Rec.Sta = ASta;
    Rec.Gauge = info.Gauge();
    Rec.CantType = info.CantType();
    Rec.CantHoldCenter = info.CantHoldCenter();
    Rec.PlatFormH = info.PF_H();
    Rec.PlatFormW = info.PF_W();
    FRangeStaS->GetSLack(ASta, Rec.SlackL, Rec.SlackR);
    const bool ce = info.CeMode() != 0;
    FRangeStaC->GetCant(ASta, Rec.RSgn, Rec, 0, 0, -1, ce, ce);
    const double AC = Rec.Cant;
    double ACexI = 0, ACexO = 0;
    FRangeStaCex->GetCantMaxMin(ASta, ACexI, ACexO);
    if (AExtend)
        FRangeStaW->GetKakuHeni(ASta, AC, ACexI, ACexO, Rec, IsRound);
    // The platform widening takes a single slack, the larger of the two sides.
    const double S = Rec.SlackL > Rec.SlackR ? Rec.SlackL : Rec.SlackR;
    FRangeStaK->GetFormKaku(ASta, AC, ACexI, ACexO, S, Rec.KL, Rec.KR);
    FRailFormRange->GetForm(ASta, Rec.IsFormL, Rec.IsFormR);
    // Translates left and right into the C and E sides, which depend on the direction of the
    // curve; a direction of 0 is treated like a negative one.
    if (Rec.RSgn > 0) {
        Rec.IsFormC = Rec.IsFormR;
        Rec.IsFormE = Rec.IsFormL;
    } else {
        Rec.IsFormC = Rec.IsFormL;
        Rec.IsFormE = Rec.IsFormR;
    }
    double angle = 0;
    const double half = Rec.Gauge / 2;
    if (Rec.Cant > 0) {
        double G = Rec.Gauge;
        // The subway modes measure the cant over the gauge including the slack on both sides.
        if (IsCalcModeSubway(info.CalcMode()))
            G = Rec.Gauge + Rec.SlackL + Rec.SlackR;
        // asin is defined only up to 1, so a cant as large as the gauge is taken as a quarter
        // turn.
        if (std::fabs(Rec.Cant) >= G)
            angle = std::numbers::pi / 2;
        else
            angle = std::asin(-Rec.RSgn * Rec.Cant / G);
        // Any type but 1 turns the track about its lower rail, which moves the centre; type 1
        // turns about the centre, which stays at 0. With a gauge of 1000, no slack, a cant of 100
        // and direction 1, the centre moves to X 2.5, Y 50, the right rail stays at height 0 and
        // the left one rises to 100.
        if (Rec.CantType != 1) {
            double B = 0;
            if (Rec.CantHoldCenter) {
                const double H = half + Rec.SlackL;
                // Cancels the sideways movement of the centre caused by turning about a rail: in
                // the example above B is -2.5 and the centre returns to X 0.
                B = -Rec.RSgn * (H - H * std::cos(angle));
            }
            if (std::fabs(Rec.Cant) < 1e-8) {
                Rec.Rail_CX = Rec.Rail_CY = 0;
            } else if (Rec.RSgn == -1) {
                const double h = half + Rec.SlackL;
                TCantFrame(angle).ToGlobal(-h, 0, h, 0, Rec.Rail_CX, Rec.Rail_CY);
            } else {
                const double h = half + Rec.SlackR;
                TCantFrame(angle).ToGlobal(h, 0, -h, 0, Rec.Rail_CX, Rec.Rail_CY);
            }
            Rec.Rail_CX += B;
        }
    }
    Rec.Rail_Sit = angle;
    const TCantFrame frame(angle);
    frame.ToGlobal(Rec.Rail_CX, Rec.Rail_CY, -(half + Rec.SlackL), 0, Rec.Rail_LX, Rec.Rail_LY);
    frame.ToGlobal(Rec.Rail_CX, Rec.Rail_CY, half + Rec.SlackR, 0, Rec.Rail_RX, Rec.Rail_RY);
    // The platform height is passed negative because positive offsets point downwards in this
    // frame. On level track the left edge comes out at X = -(width + KL) and Y = height; on canted
    // track Y follows the slope. This has to happen before the division below, as the platform
    // sizes are in mm.
    frame.MeetVertical(Rec.Rail_CX, Rec.Rail_CY, -Rec.PlatFormH, -Rec.PlatFormW - Rec.KL, Rec.Plat_X[0],
                       Rec.Plat_Y[0]);
    frame.MeetVertical(Rec.Rail_CX, Rec.Rail_CY, -Rec.PlatFormH, Rec.PlatFormW + Rec.KR, Rec.Plat_X[1],
                       Rec.Plat_Y[1]);
    // From mm to m; everything above works in mm, so no position may be used together with gauge
    // or slack after this point.
    Rec.Rail_CX /= 1000;
    Rec.Rail_CY /= 1000;
    Rec.Rail_LX /= 1000;
    Rec.Rail_LY /= 1000;
    Rec.Rail_RX /= 1000;
    Rec.Rail_RY /= 1000;
    // The reference point is the centre for type 1 and the lower rail otherwise; with rails of
    // equal height it is the left one.
    if (Rec.CantType == 1) {
        Rec.Rail_X = Rec.Rail_CX;
        Rec.Rail_Y = Rec.Rail_CY;
    } else if (Rec.Rail_LY > Rec.Rail_RY) {
        Rec.Rail_X = Rec.Rail_RX;
        Rec.Rail_Y = Rec.Rail_RY;
    } else {
        Rec.Rail_X = Rec.Rail_LX;
        Rec.Rail_Y = Rec.Rail_LY;
    }
    for (int k = 0; k < 2; ++k) {
        Rec.Plat_X[k] /= 1000;
        Rec.Plat_Y[k] /= 1000;
    }
}

// The old contents are dropped and the results follow the order of AStaList, one for each entry,
// so a station listed twice gives two equal records.
void TRailData::CalcRailD(const std::vector<double>& AStaList, TRailDList& ARailDList, bool AExtend) {
    ARailDList.Clear();
    for (double s : AStaList)
        GetRailD(s, ARailDList.GetItem(ARailDList.Add()), AExtend, true);
}

// The record must be set before the section is made from the limits, since it carries the cant and
// widening at that station, and the dummy points are added to the finished section.
void TRailData::GetSect(const TRailD_Rec& Rec, TZimSection& ASect) {
    ASect.SetRailD(static_cast<TRailCalcMode>(FRailInfo->CalcMode()), Rec);
    ASect.MakeSection(*FRailLim);
    ASect.SetDummyPoint();
}

void TRailData::CalcSect(TRailDList& ARailDList, TZimSectList& AZimSectList) {
    AZimSectList.Clear();
    for (int i = 0; i < ARailDList.Count(); ++i)
        GetSect(ARailDList.GetItem(i), AZimSectList.GetItem(AZimSectList.Add()));
}

void TRailData::AddStaList(TStaList& AStaList) {
    AddRailStaList(*this, AStaList.StSta(), AStaList.EdSta(), AStaList, true, false);
}

// Created on first use, so a track whose diagrams are never asked for carries none. MakeHeiFlg()
// tests the pointer itself and therefore creates nothing.
TRailHeiLines& TRailData::HeiLines() {
    if (!FHeiLines)
        FHeiLines = std::make_unique<TRailHeiLines>();
    return *FHeiLines;
}

bool TRailData::MakeHeiFlg() const {
    return FHeiLines && FHeiLines->MakeHeiFlg;
}

void TRailData::MakeTouchHeiData(THeiData& AHei, double BaseDist) {
    MakeTouchHei(RailSYU(), *this, BaseDist, FRailInfo->HeiPit(), 0, 0, 1, AHei);
}

namespace {

// The count is set before the copy, as it gives the target block its room, and the reference to
// that block is taken only afterwards. An empty block is not copied, because its data pointer may
// be null.
void CopyHeiBlock(THeiData& Src, int s, THeiData& Dst, int d) {
    const TTeskHEI_BLOCK& b = Src.Block()[s];
    Dst.SetNames(d, Src.GetNames(s));
    Dst.SetDataCounts(d, b.NN);
    TTeskHEI_BLOCK& t = Dst.Block()[d];
    t.Flg = b.Flg;
    t.Ssta = b.Ssta;
    t.Esta = b.Esta;
    if (b.NN > 0)
        std::memcpy(static_cast<void*>(t.DATA), b.DATA, sizeof(TTeskHEI_DATA) * static_cast<size_t>(b.NN));
}

} // namespace

// Makes the diagram lines of the whole track. The section at the start station is built first,
// then the lines, their names and finally the touch lines. Without alignment data it stops after
// emptying the first four sets, with a new, empty section.
void TRailData::MakeHeiData(bool MakeFileMode) {
    TRailHeiLines& h = HeiLines();
    h.BHei.SetBlockCount(0);
    h.THei.SetBlockCount(0);
    h.TroHei.SetBlockCount(0);
    h.RHei.SetBlockCount(0);
    h.HeiSect = std::make_unique<TZimSection>();
    TTeskSYU* syu = RailSYU();
    if (!syu || !syu->data || syu->nn <= 0)
        return;
    TRailD_Rec rec;
    GetRailD(syu->ssta, rec, true, true);
    GetSect(rec, *h.HeiSect);
    TRailHeiTargets t;
    // In file mode these three sets are not asked for and stay at 0 blocks.
    if (!MakeFileMode) {
        t.BHei = &h.BHei;
        t.THei = &h.THei;
        t.TroHei = &h.TroHei;
    }
    t.RHei = &h.RHei;
    t.DHei = &h.DHei;
    t.PHei = &h.PHei;
    t.DHeiMax = &h.DHeiMax;
    t.BDHei = &h.BDHei;
    t.BDHeiMax = &h.BDHeiMax;
    MakeRailHei(syu, *this, true, FRailInfo->HeiPit(), 0, 0, 1, t);
    // Names the blocks in order with the track name as prefix; suffixes beyond the number of
    // blocks are ignored.
    auto name = [&](THeiData& d, std::initializer_list<const char*> suffixes) {
        int i = 0;
        for (const char* s : suffixes) {
            if (i < d.BlockCount())
                d.SetNames(i, FName + s);
            ++i;
        }
    };
    name(h.DHei, {"L1", "L2", "R1", "R2"});
    name(h.DHeiMax, {"LMAX", "RMAX"});
    name(h.BDHei, {"BL1", "BL2", "BR1", "BR2"});
    name(h.BDHeiMax, {"BLMAX", "BRMAX"});
    // These blocks already have names from MakeRailHei, so the track name is put in front instead
    // of replacing them.
    for (THeiData* d : {&h.RHei, &h.PHei})
        for (int i = 0; i < d->BlockCount(); ++i)
            d->SetNames(i, FName + d->GetNames(i));
    THeiData touch;
    MakeTouchHeiData(touch, FRailInfo->TouchDist() / 2);
    // Blocks 0 to 3 hold the four named lines; the touch lines follow as blocks 4 and 5. If fewer
    // than two were made, the remaining blocks get no copy.
    h.DHei.SetBlockCount(6);
    for (int i = 0; i < 2 && i < touch.BlockCount(); ++i)
        CopyHeiBlock(touch, i, h.DHei, 4 + i);
    // Set last, so the flag is raised by a run only once all lines are complete.
    h.MakeHeiFlg = true;
}

} // namespace kel
