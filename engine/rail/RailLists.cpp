/*
 * Derives the curve list from the alignment and calculates, checks, mirrors and shifts the
 * per-curve and per-range records of a track. Cant, slack and widening records belong to the curve
 * with the same index, so those lists must keep the curve list's order and length. Calculation
 * flows one way: curves first, then cant and slack, then the widenings that read both. The lists
 * reach each other through the parent track. Reversing mirrors a station s to ssta + esta - s and
 * exchanges what lies before and after a curve.
 */
#include "engine/rail/RailLists.h"

#include "core/base/TextHelpers.h"
#include "core/values/ToleranceMath.h"
#include "engine/rail/RailCalc.h"
#include "engine/rail/RailData.h"
#include "engine/rail/RailInfo.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {
// Tolerance of the station range tests, which compare strictly against limits widened by it. With
// a range ending at 100, station 100.0000004 is still inside.
constexpr double kHalf = 0.5e-6;

// Exchanges two fields of any copyable type. Each argument is evaluated twice, so pass plain
// fields without side effects; the do-while form makes the macro one statement, also after an if.
#define KEL_SWAPF(a, b)                                                                                      \
    do {                                                                                                     \
        auto t_ = (a);                                                                                       \
        (a) = (b);                                                                                           \
        (b) = t_;                                                                                            \
    } while (0)

// Turns a missing parent into an exception in place of a null access. Methods that need the other
// lists go through it.
TRailData& Parent(TRailData* p) {
    if (!p)
        throw EKelError("鉄道データの軌道が設定されていません");
    return *p;
}
} // namespace

// ---------------------------------------------------------------------------
// TRailCurve

void TRailCurve::MakeCurveData(const TTeskSYU* ASyu) {
    Clear();
    if (!ASyu || !ASyu->data || ASyu->nn < 2)
        return;
    const int nn = ASyu->nn;
    const TTeskSYU_DATA* E = ASyu->data;
    // The last of the nn entries is not treated as an element, so the elements run from 0 to nn -
    // 2.
    for (int i = 0; i <= nn - 2; ++i) {
        const TTeskSYU_DATA& D = E[i];
        // The first element has no predecessor and stands in for it; the i == 0 test below keeps
        // that from being compared.
        const TTeskSYU_DATA& P = i == 0 ? D : E[i - 1];
        if (D.curve == 2) {
            TRailCurve_Rec& c = GetItem(Add());
            c.no = i;
            c.sta1 = D.sta;
            c.sta2 = D.sta + D.len;
            c.CvType = 0;
            c.rr = D.sr;
            c.len = D.len;
        } else if (D.para != 0) {
            // Two transitions meeting at the same radius have no arc between them, so a curve of
            // length 0 is recorded at the joint. The same is done where the alignment starts with
            // a transition that is already curved. Going 0 to 300 and then 300 to 0 gives one
            // record with radius 300.
            if (D.sr != 0 && (i == 0 || (P.para != 0 && P.er == D.sr))) {
                TRailCurve_Rec& c = GetItem(Add());
                c.no = i;
                c.sta1 = c.sta2 = D.sta;
                c.CvType = 1;
                c.rr = D.sr;
                c.len = 0;
            }
            // An alignment ending inside a transition gets a record of length 0 at its end point.
            if (D.er != 0 && i == nn - 2) {
                TRailCurve_Rec& c = GetItem(Add());
                // One past the element, so that the second pass finds this transition at no - 1,
                // as the element before the record.
                c.no = i + 1;
                c.sta1 = c.sta2 = D.sta + D.len;
                c.CvType = 2;
                c.rr = D.er;
                c.len = 0;
            }
        }
    }
    // The second pass needs the complete first pass, and it goes in order: the record before k
    // already has its own values when the pair is compared and corrected.
    for (int k = 0; k < Count(); ++k) {
        TRailCurve_Rec& c = GetItem(k);
        // Nothing lies before the first element; mode -1 marks a side without a part of its own.
        if (c.no == 0) {
            c.mode1 = -1;
            c.curve1 = 0;
            c.rs1 = c.tcl1 = c.re1 = c.len1 = 0;
        } else {
            const TTeskSYU_DATA& e = E[c.no - 1];
            c.mode1 = 0;
            c.curve1 = e.curve;
            c.rs1 = e.sr;
            c.tcl1 = e.para;
            c.re1 = e.er;
            c.len1 = e.len;
        }
        if (c.no >= nn - 2) {
            c.mode2 = -1;
            c.curve2 = 0;
            c.rs2 = c.tcl2 = c.re2 = c.len2 = 0;
        } else {
            // An arc is followed by the element after it. A CvType 1 record has no element of its
            // own: its number is that of the transition starting there, so that transition is the
            // following one.
            const TTeskSYU_DATA& e = E[c.CvType == 1 ? c.no : c.no + 1];
            c.mode2 = 0;
            c.curve2 = e.curve;
            c.rs2 = e.sr;
            c.tcl2 = e.para;
            c.re2 = e.er;
            c.len2 = e.len;
        }
        if (k == 0)
            continue;
        TRailCurve_Rec& q = GetItem(k - 1);
        // Two arcs bending the same way and touching directly. The sharper one gets mode 1 on the
        // shared side and the flatter one -1: with radii 600 and then 300, the second arc gets it.
        // Equal radii give it to the first arc.
        if (q.CvType == 0 && c.CvType == 0 && q.rr * c.rr > 0 && c.no - q.no == 1) {
            if (std::fabs(q.rr) > std::fabs(c.rr)) {
                q.mode2 = -1;
                c.mode1 = 1;
                // The length copied above was that of the neighbouring arc, not of a transition,
                // so it is cleared.
                c.len1 = 0;
            } else {
                q.mode2 = 1;
                q.len2 = 0;
                c.mode1 = -1;
            }
        }
        // The transition after q is curved the same way at both ends, so it joins two curves
        // directly. The side with the smaller radius owns it with mode 2: from 600 to 300 that is
        // the later curve, from 300 to 600 the earlier one.
        if (q.tcl2 != 0 && q.rs2 * q.re2 > 0) {
            if (std::fabs(q.rs2) > std::fabs(q.re2)) {
                q.mode2 = -1;
                c.mode1 = 2;
            } else {
                q.mode2 = 2;
                c.mode1 = -1;
            }
        }
        // Here the radius changes sign inside a single transition. The earlier curve owns it with
        // mode 3 and keeps in pl the value calculated from both radii and the parameter.
        if (q.tcl2 != 0 && q.rs2 * q.re2 < 0) {
            q.mode2 = 3;
            c.mode1 = -1;
            double t = 0;
            nubTetuK0d(ASyu->curve, q.rs2, q.tcl2, q.re2, 0, &t);
            q.pl = t;
        }
        // Two separate transitions that meet end to start: an arc ending at 100 with 40 after it,
        // and one starting at 180 with 40 before it, both reach 140. A single shared transition of
        // some length does not match, as its far ends are compared.
        if (q.tcl2 != 0 && c.tcl1 != 0 && std::fabs(q.sta2 + q.len2 - (c.sta1 - c.len1)) < 1e-5) {
            q.mode2 = 4;
            c.mode1 = 4;
        }
    }
}

// The range includes the elements on both sides of the curve. Where ranges overlap, the first
// record in list order wins; -1 means none.
int TRailCurve::IndexOf(double ASta) const {
    for (int i = 0; i < Count(); ++i) {
        const TRailCurve_Rec& c = GetItem(i);
        if (c.sta1 - c.len1 - kHalf < ASta && ASta < c.sta2 + c.len2 + kHalf)
            return i;
    }
    return -1;
}

// Leaves the neighbouring elements out, so a record of length 0 is found only at its own point,
// within the tolerance.
int TRailCurve::IndexOfArc(double ASta) const {
    for (int i = 0; i < Count(); ++i) {
        const TRailCurve_Rec& c = GetItem(i);
        if (c.sta1 - kHalf < ASta && ASta < c.sta2 + kHalf)
            return i;
    }
    return -1;
}

// Both stations must lie in the same curve; either may be the larger one.
int TRailCurve::ItemOfStaRange(double ASta1, double ASta2) const {
    for (int i = 0; i < Count(); ++i) {
        const TRailCurve_Rec& c = GetItem(i);
        if (c.sta1 - kHalf < ASta1 && ASta1 < c.sta2 + kHalf && c.sta1 - kHalf < ASta2 &&
            ASta2 < c.sta2 + kHalf)
            return i;
    }
    return -1;
}

// Compares the saved bytes, so there is no tolerance: a difference in the last digit of a station
// already counts.
bool TRailCurve::Same(TRailCurve& ACurve) {
    TMemoryStream a, b;
    SaveToStream(a);
    ACurve.SaveToStream(b);
    return a.Bytes() == b.Bytes();
}

// Mirrors the curves for travel in the other direction. On a route from 0 to 1000 a curve from 200
// to 300 moves to 700 to 800, and its radius changes sign because left becomes right.
void TRailCurve::ReverseSta(double ssta, double esta) {
    ReverseOrder();
    const double m2 = ssta + esta;
    for (auto& p : FList) {
        TRailCurve_Rec& c = *p;
        // Both old stations are read before either is written, as each new one comes from the
        // opposite old one.
        const double s1 = c.sta1, s2 = c.sta2;
        c.sta1 = m2 - s2;
        c.sta2 = m2 - s1;
        c.rr = -c.rr;
        KEL_SWAPF(c.mode1, c.mode2);
        KEL_SWAPF(c.curve1, c.curve2);
        KEL_SWAPF(c.tcl1, c.tcl2);
        KEL_SWAPF(c.len1, c.len2);
        // Start and end radii cross over, since a transition is now run from its other end. One
        // from 0 to 300 before the curve becomes one from -300 to 0 after it.
        KEL_SWAPF(c.rs1, c.re2);
        KEL_SWAPF(c.re1, c.rs2);
        c.rs1 = -c.rs1;
        c.re1 = -c.re1;
        c.rs2 = -c.rs2;
        c.re2 = -c.re2;
    }
}

void TRailCurve::ShiftSta(double OldSta, double NewSta) {
    const double d = NewSta - OldSta;
    for (auto& p : FList) {
        p->sta1 += d;
        p->sta2 += d;
    }
}

// ---------------------------------------------------------------------------
// TRailCant

std::unique_ptr<TRailCant_Rec> TRailCant::NewRec() {
    auto r = TRailRecList::NewRec();
    if (FParentData) {
        const TTeskSYU* syu = FParentData->RailSYU();
        if (syu && (syu->curve == 6 || syu->curve == 8 || syu->curve == 12)) {
            r->CMode1 = 1;
            r->CMode2 = 1;
        }
    }
    return r;
}

// Reading has a side effect: a speed of 0 or less is replaced by the track's TclVm and stored. A
// later change of TclVm therefore does not reach this record.
int32_t TRailCant::GetSpeed(int nIndex) {
    TRailCant_Rec& r = GetItem(nIndex);
    if (r.Speed <= 0)
        r.Speed = Parent(FParentData).RailInfo().TclVm();
    return r.Speed;
}

// A speed of 0 or less asks for the track's default.
void TRailCant::SetSpeed(int nIndex, int32_t v) {
    TRailCant_Rec& r = GetItem(nIndex);
    r.Speed = v <= 0 ? Parent(FParentData).RailInfo().TclVm() : v;
}

// Cant is handed out and set as a size without sign; the direction of the curve is in the sign of
// its radius.
int32_t TRailCant::GetC(int nIndex) const {
    return std::abs(GetItem(nIndex).Cant);
}

void TRailCant::SetC(int nIndex, int32_t v) {
    GetItem(nIndex).Cant = std::abs(v);
}

// The flag alone is not enough: the record must belong to a true arc, and the station must still
// lie in the range of some curve, transitions included. The flag itself stays as it is when these
// fail.
bool TRailCant::HasInsCant(int Idx) const {
    const TRailCant_Rec& r = GetItem(Idx);
    if (!r.HasInsCant)
        return false;
    TRailCurve& cv = Parent(FParentData).RailCurve();
    if (Idx >= cv.Count() || cv.GetItem(Idx).CvType != 0)
        return false;
    return cv.IndexOf(r.InsCantSta) >= 0;
}

// The calculated cant is CantA times speed squared over radius. With CantA 8.4, speed 60 and
// radius 400 that is 8.4 * 3600 / 400 = 75.6 before the two rounding steps. A radius of 0 gives 0
// and avoids the division.
int32_t TRailCant::Calc_CantM(int nIndex) {
    TRailData& d = Parent(FParentData);
    const double V = std::fabs(static_cast<double>(GetSpeed(nIndex)));
    const double R = std::fabs(d.RailCurve().GetItem(nIndex).rr);
    double v = std::fabs(d.RailInfo().CantA()) * V * V * (R == 0 ? 0.0 : nubRecipd(R));
    v = RoundDigits(v, 1);
    return RoundRailValue(v, 0, 0);
}

// How far the set cant falls short of the calculated one: 76 against 60 gives 16. It is negative
// when more cant is set than calculated.
int32_t TRailCant::Calc_CantD(int nIndex) {
    return Calc_CantM(nIndex) - GetItem(nIndex).Cant;
}

void TRailCant::Calc_Cant(int nIndex, TRailCant_Rec& ARec) {
    TRailData& d = Parent(FParentData);
    TRailInfo& info = d.RailInfo();
    const int32_t mode = info.CalcMode();
    if (IsCalcModeZim(mode)) {
        // The percentage applies to the already rounded cant: 80 percent of 76 is 60.8, which is
        // then rounded to the track's own unit and rounding mode.
        double v = Calc_CantM(nIndex) * info.CantPer() / 100.0;
        v = RoundDigits(v, 1);
        ARec.Cant = RoundRailValue(std::fabs(v), info.CantTani(), info.CantRound());
    } else if (IsCalcModeSubway(mode)) {
        ARec.Cant = CalcCantMetro(info.Gauge(), GetSpeed(nIndex), d.RailCurve().GetItem(nIndex).rr);
        UpdateMetoroParam(nIndex);
    } else {
        throw EKelError("TRailCant.Calc_Cant: CalcModeが不正");
    }
}

// A negative index calculates every record; with an empty list the loop then does not run.
void TRailCant::Calc_Cant(int nIndex) {
    const int lo = nIndex < 0 ? 0 : nIndex;
    const int hi = nIndex < 0 ? Count() - 1 : nIndex;
    for (int k = lo; k <= hi; ++k) {
        TRailCant_Rec work;
        std::memset(&work, 0, sizeof(work));
        Calc_Cant(k, work);
        TRailCant_Rec& r = GetItem(k);
        r.Cant = work.Cant;
        r.qc = work.qc;
        r.qe = work.qe;
        r.h = work.h;
    }
}

// Reads the stored cant and the slack with the same index, so both must be up to date before this
// is called. The results go into the stored record.
void TRailCant::UpdateMetoroParam(int nIndex) {
    TRailData& d = Parent(FParentData);
    TRailCant_Rec& r = GetItem(nIndex);
    TMetroParam p;
    CalcMetroKen(d.RailInfo(), r.Cant, d.RailSlack().GetItem(nIndex).Slack, p);
    r.qc = p.qc;
    r.qe = p.qe;
    r.h = p.h;
    r.qcx = p.qcx;
    r.qex = p.qex;
    r.qcy = p.qcy;
    r.qey = p.qey;
}

// Has an effect only in the subway modes; in the others the list is left alone.
void TRailCant::UpdateHenni() {
    if (!IsCalcModeSubway(Parent(FParentData).RailInfo().CalcMode()))
        return;
    for (int i = 0; i < Count(); ++i)
        UpdateMetoroParam(i);
}

// Answers false at the first side that should have a length but holds practically 0. Records
// without a matching curve are not checked.
bool TRailCant::ChkLen() const {
    TRailCurve& cv = Parent(FParentData).RailCurve();
    for (int i = 0; i < Count() && i < cv.Count(); ++i) {
        const TRailCurve_Rec& c = cv.GetItem(i);
        const TRailCant_Rec& r = GetItem(i);
        if (c.IsLength1() && c.InLength1() && std::fabs(r.CLen1) < 1e-6)
            return false;
        if (c.IsLength2() && c.InLength2() && std::fabs(r.CLen2) < 1e-6)
            return false;
    }
    return true;
}

void TRailCant::ReverseSta(double ssta, double esta) {
    ReverseOrder();
    for (auto& p : FList) {
        KEL_SWAPF(p->CLen1, p->CLen2);
        KEL_SWAPF(p->CMode1, p->CMode2);
        // The station is mirrored only when an inserted cant is flagged; otherwise the field
        // carries no position to move.
        if (p->HasInsCant)
            p->InsCantSta = ssta + esta - p->InsCantSta;
    }
}

void TRailCant::ShiftSta(double OldSta, double NewSta) {
    for (auto& p : FList)
        if (p->HasInsCant)
            p->InsCantSta += NewSta - OldSta;
}

// ---------------------------------------------------------------------------
// TRailSlack

namespace {
// The walk of the slack and widening length checks.
template <class GetLen>
bool WalkLengths(TRailData& d, int count, GetLen len, bool& AchkZero, bool& AchkCalcValue) {
    bool zero = false, dev = false;
    TRailCurve& cv = d.RailCurve();
    for (int i = 0; i < count && i < cv.Count() && !(zero && dev); ++i) {
        const TRailCurve_Rec& c = cv.GetItem(i);
        for (int side = 0; side < 2 && !(zero && dev); ++side) {
            // Sides that take no length are passed over, so a 0 there is no finding.
            if (!(side == 0 ? c.InLength1() : c.InLength2()))
                continue;
            TTransitionInfo def;
            int r = len(i, side, def);
            if (r == 1)
                zero = true;
            else if (r == 2)
                dev = true;
        }
    }
    // The outputs say that a check passed, so they are the reverse of the findings. An empty list
    // passes both.
    AchkZero = !zero;
    AchkCalcValue = !dev;
    return AchkZero && AchkCalcValue;
}
} // namespace

bool TRailSlack::ChkLen(bool& AchkZero, bool& AchkCalcValue) {
    TRailData& d = Parent(FParentData);
    return WalkLengths(
        d, Count(),
        [&](int i, int side, TTransitionInfo& def) {
            const TRailSlack_Rec& r = GetItem(i);
            const double L = side == 0 ? r.SLen1 : r.SLen2;
            // Zero is decided before the default is fetched, so such a side counts as zero and not
            // also as a deviation.
            if (std::fabs(L) < 1e-6)
                return 1;
            d.GetTransitionInfoDef(i, side, def);
            return std::fabs(L - def.SLen) >= 1e-8 ? 2 : 0;
        },
        AchkZero, AchkCalcValue);
}

// The stations are not used because slack records hold only lengths, measured from their curve.
void TRailSlack::ReverseSta(double, double) {
    ReverseOrder();
    for (auto& p : FList) {
        KEL_SWAPF(p->SLen1, p->SLen2);
        KEL_SWAPF(p->SMode1, p->SMode2);
    }
}

// ---------------------------------------------------------------------------
// TRailKaku

void TRailKaku::Calc_Kaku(int Idx, TRailKaku_Rec& ARec) {
    TRailData& d = Parent(FParentData);
    TRailInfo& info = d.RailInfo();
    const double C = std::abs(d.RailCant().GetItem(Idx).Cant);
    const double S = std::abs(d.RailSlack().GetItem(Idx).Slack);
    const double R = std::fabs(d.RailCurve().GetItem(Idx).rr);
    const int32_t mode = info.CalcMode();
    if (IsCalcModeZim(mode)) {
        TKakuValues v;
        CalcKenWide(info, C, S, R, v);
        ARec.Wib = RoundUpRailValue(v.Wib);
        ARec.Wob = RoundUpRailValue(v.Wob);
        ARec.Wit = RoundUpRailValue(v.Wit);
        ARec.Wot = RoundUpRailValue(v.Wot);
        ARec.Dib = RoundUpRailValue(v.Dib);
        ARec.Dob = RoundUpRailValue(v.Dob);
        ARec.Dit = RoundUpRailValue(v.Dit);
        ARec.Dot = RoundUpRailValue(v.Dot);
    } else if (IsCalcModeSubway(mode)) {
        const TRailCant_Rec& c = d.RailCant().GetItem(Idx);
        const int32_t qc = c.qc, qe = c.qe;
        // The displacement is the constant over the radius, and 0 for a radius of practically 0.
        // With 24000 and radius 300 it is 80.
        ARec.Dib = R < 1e-8 ? 0 : RoundUpRailValue(info.Hen_Kib() / R);
        ARec.Dob = R < 1e-8 ? 0 : RoundUpRailValue(info.Hen_Kob() / R);
        // The rounded displacement enters the sum, so the stored parts add up exactly:
        // displacement 80, qc 20 and slack 5 give 105. The outer side subtracts qe instead and can
        // become negative.
        ARec.Wib = RoundUpRailValue(static_cast<double>(ARec.Dib) + qc + S);
        ARec.Wob = RoundUpRailValue(static_cast<double>(ARec.Dob) - qe);
    } else {
        throw EKelError("TRailKaku.Calc_Kaku: CalcModeが不正");
    }
    TPFKakuValues f;
    CalcFormWide(info, C, S, R, info.WideOutMinus(), f);
    ARec.Wip = FloorToInt32(f.Wip);
    ARec.Wop = FloorToInt32(f.Wop);
    ARec.Dip = FloorToInt32(f.Dip);
    ARec.Dop = FloorToInt32(f.Dop);
}

// A negative index recalculates the whole list and writes straight into the stored records,
// replacing widths set by hand.
void TRailKaku::Calc_Kaku(int nIndex) {
    const int lo = nIndex < 0 ? 0 : nIndex;
    const int hi = nIndex < 0 ? Count() - 1 : nIndex;
    for (int k = lo; k <= hi; ++k)
        Calc_Kaku(k, GetItem(k));
}

// Refreshes the displacements after a change of cant or slack without recalculating the widths in
// the Zim modes, where widths set by hand must survive.
void TRailKaku::UpdateHenni() {
    TRailData& d = Parent(FParentData);
    TRailInfo& info = d.RailInfo();
    const int32_t mode = info.CalcMode();
    TRailKaku_Rec work;
    std::memset(&work, 0, sizeof(work));
    for (int i = 0; i < Count(); ++i) {
        TRailKaku_Rec& r = GetItem(i);
        if (IsCalcModeZim(mode)) {
            // Calculated into a scratch record, from which only the displacements are taken.
            Calc_Kaku(i, work);
            r.Dib = work.Dib;
            r.Dob = work.Dob;
            r.Dit = work.Dit;
            r.Dot = work.Dot;
            r.Dip = work.Dip;
            r.Dop = work.Dop;
            // When negative outer widening is not allowed, values stored earlier are raised to 0
            // as well.
            if (!info.WideOutMinus()) {
                if (r.Wob < 0)
                    r.Wob = 0;
                if (r.Wot < 0)
                    r.Wot = 0;
                if (r.Wop < 0)
                    r.Wop = 0;
            }
        } else if (IsCalcModeSubway(mode)) {
            const TRailCant_Rec& c = d.RailCant().GetItem(i);
            // Builds the width from the stored displacement and the current qc, so the cant list
            // must have been refreshed before this one.
            r.Wib = r.Dib + c.qc + std::abs(d.RailSlack().GetItem(i).Slack);
            r.Wob = r.Dob - c.qe;
            r.Dip = work.Dip;
            r.Dop = work.Dop;
        } else {
            r.Dip = work.Dip;
            r.Dop = work.Dop;
        }
    }
}

int TRailKaku::IndexOf_WLen(double ASta) const {
    TRailCurve& cv = Parent(FParentData).RailCurve();
    for (int i = 0; i < Count() && i < cv.Count(); ++i) {
        const TRailCurve_Rec& c = cv.GetItem(i);
        const TRailKaku_Rec& r = GetItem(i);
        // The widening length counts only on sides that take one. An arc from 200 to 300 with
        // WLen1 of 30 is found from 170 on, or from 200 when that side takes none.
        const double lo = c.sta1 - (c.InLength1() ? r.WLen1 : 0) - kHalf;
        const double hi = c.sta2 + (c.InLength2() ? r.WLen2 : 0) + kHalf;
        if (lo < ASta && ASta < hi)
            return i;
    }
    return -1;
}

bool TRailKaku::ChkLen(bool& AchkZero, bool& AchkCalcValue) {
    TRailData& d = Parent(FParentData);
    return WalkLengths(
        d, Count(),
        [&](int i, int side, TTransitionInfo& def) {
            const TRailKaku_Rec& r = GetItem(i);
            const double L = side == 0 ? r.WLen1 : r.WLen2;
            const double H = side == 0 ? r.WShift1 : r.WShift2;
            if (std::fabs(L) < 1e-6)
                return 1;
            d.GetTransitionInfoDef(i, side, def);
            // The stored length excludes the shift, so the two are added before comparing: a
            // default of 40 with shift 10 needs 30 here. The shift is tested by itself too,
            // because 35 and 5 would give the same sum.
            if (std::fabs(L + H - def.WLen) >= 1e-8 || std::fabs(H - def.WShift) >= 1e-8)
                return 2;
            return 0;
        },
        AchkZero, AchkCalcValue);
}

// True when the stored widths equal a fresh calculation. The displacements are left out of the
// comparison, and nothing stored is changed.
bool TRailKaku::ChkWide_Zim() {
    TRailKaku_Rec work;
    std::memset(&work, 0, sizeof(work));
    for (int i = 0; i < Count(); ++i) {
        Calc_Kaku(i, work);
        const TRailKaku_Rec& r = GetItem(i);
        if (r.Wib != work.Wib || r.Wob != work.Wob || r.Wit != work.Wit || r.Wot != work.Wot ||
            r.Wip != work.Wip || r.Wop != work.Wop)
            return false;
    }
    return true;
}

void TRailKaku::ReverseSta(double, double) {
    ReverseOrder();
    for (auto& p : FList) {
        KEL_SWAPF(p->WLen1, p->WLen2);
        KEL_SWAPF(p->WMode1, p->WMode2);
        KEL_SWAPF(p->WShift1, p->WShift2);
    }
}

// ---------------------------------------------------------------------------
// TRailFormKaku

void TRailFormKaku::Calc_Kaku(int nIndex, TRailFormKaku_Rec& ARec) {
    TRailData& d = Parent(FParentData);
    TRailInfo& info = d.RailInfo();
    const double C = std::abs(d.RailCant().GetItem(nIndex).Cant);
    const double S = std::abs(d.RailSlack().GetItem(nIndex).Slack);
    const double R = std::fabs(d.RailCurve().GetItem(nIndex).rr);
    TPFKakuValues f;
    CalcFormWide(info, C, S, R, info.PF_WideOutMinus(), f);
    ARec.K1 = FloorToInt32(f.Wip);
    ARec.K2 = FloorToInt32(f.Wop);
    ARec.Kd1 = FloorToInt32(f.Dip);
    ARec.Kd2 = FloorToInt32(f.Dop);
}

void TRailFormKaku::Calc_Kaku(int nIndex) {
    const int lo = nIndex < 0 ? 0 : nIndex;
    const int hi = nIndex < 0 ? Count() - 1 : nIndex;
    for (int k = lo; k <= hi; ++k)
        Calc_Kaku(k, GetItem(k));
}

// Renews the displacements from the current cant, slack and radius. The widths K1 and K2 stay as
// set, apart from a negative K2 where that is not allowed.
void TRailFormKaku::UpdateHenni() {
    TRailData& d = Parent(FParentData);
    TRailInfo& info = d.RailInfo();
    for (int i = 0; i < Count(); ++i) {
        const double C = std::abs(d.RailCant().GetItem(i).Cant);
        const double S = std::abs(d.RailSlack().GetItem(i).Slack);
        const double R = std::fabs(d.RailCurve().GetItem(i).rr);
        TPFKakuValues f;
        CalcFormWide(info, C, S, R, info.PF_WideOutMinus(), f);
        TRailFormKaku_Rec& r = GetItem(i);
        r.Kd1 = RoundUpRailValue(f.Dip);
        r.Kd2 = RoundUpRailValue(f.Dop);
        if (!info.PF_WideOutMinus()) {
            if (r.K2 < 0)
                r.K2 = 0;
            if (r.Kd2 < 0)
                r.Kd2 = 0;
        }
    }
}

bool TRailFormKaku::ChkLen(bool& AchkZero, bool& AchkCalcValue) {
    TRailData& d = Parent(FParentData);
    return WalkLengths(
        d, Count(),
        [&](int i, int side, TTransitionInfo& def) {
            const TRailFormKaku_Rec& r = GetItem(i);
            const double L = side == 0 ? r.KLen1 : r.KLen2;
            const double H = side == 0 ? r.KShift1 : r.KShift2;
            if (std::fabs(L) < 1e-6)
                return 1;
            d.GetTransitionInfoDef(i, side, def);
            // As with TRailKaku, length plus shift must equal the default total and the shift must
            // match by itself.
            if (std::fabs(L + H - def.KLen) >= 1e-8 || std::fabs(H - def.KShift) >= 1e-8)
                return 2;
            return 0;
        },
        AchkZero, AchkCalcValue);
}

bool TRailFormKaku::ChkWide_Zim() {
    TRailFormKaku_Rec work;
    std::memset(&work, 0, sizeof(work));
    for (int i = 0; i < Count(); ++i) {
        Calc_Kaku(i, work);
        const TRailFormKaku_Rec& r = GetItem(i);
        if (r.K1 != work.K1 || r.K2 != work.K2)
            return false;
    }
    return true;
}

// Fills the fields with 0 only when the rail information does not mark them as initialised.
// Without the early return, shifts that were set would be lost.
void TRailFormKaku::Convert(const TRailInfo& ARailInfo) {
    if (ARailInfo.CheckInitField(0x0400))
        return;
    for (auto& p : FList) {
        p->KShift1 = 0;
        p->KShift2 = 0;
        p->Index = 0;
    }
}

void TRailFormKaku::ReverseSta(double, double) {
    ReverseOrder();
    for (auto& p : FList) {
        KEL_SWAPF(p->KLen1, p->KLen2);
        KEL_SWAPF(p->KMode1, p->KMode2);
        KEL_SWAPF(p->KShift1, p->KShift2);
    }
}

// ---------------------------------------------------------------------------
// Station-range lists

void TRailKenRange::ReverseSta(double ssta, double esta) {
    ReverseOrder();
    for (auto& p : FList) {
        const double s1 = p->Sta1, s2 = p->Sta2;
        // Each end comes from the opposite old one, so Sta1 stays the lower station.
        p->Sta1 = ssta + esta - s2;
        p->Sta2 = ssta + esta - s1;
    }
}

void TRailKenRange::ShiftSta(double OldSta, double NewSta) {
    for (auto& p : FList) {
        p->Sta1 += NewSta - OldSta;
        p->Sta2 += NewSta - OldSta;
    }
}

// A new range has the formation on both sides until one is switched off.
std::unique_ptr<TRailFormRange_Rec> TRailFormRange::NewRec() {
    auto r = TRailRecList::NewRec();
    r->Umu1 = 1;
    r->Umu2 = 1;
    return r;
}

int TRailFormRange::ItemOfSta(double ASta) const {
    for (int i = 0; i < Count(); ++i) {
        const TRailFormRange_Rec& r = GetItem(i);
        if (r.Sta1 - kHalf < ASta && ASta < r.Sta2 + kHalf)
            return i;
    }
    return -1;
}

// Umu1 is the left side and Umu2 the right. A station outside the ranges has no formation on
// either side.
void TRailFormRange::GetForm(double ASta, bool& PFormL, bool& PFormR) const {
    const int i = ItemOfSta(ASta);
    PFormL = i >= 0 && GetItem(i).Umu1 != 0;
    PFormR = i >= 0 && GetItem(i).Umu2 != 0;
}

// Packs the two sides into one number: 1 for left only, 2 for right only, 3 for both, 0 for
// neither.
int TRailFormRange::GetIdent(int Idx) const {
    const TRailFormRange_Rec& r = GetItem(Idx);
    return (r.Umu2 ? 2 : 0) + (r.Umu1 ? 1 : 0);
}

void TRailFormRange::ReverseSta(double ssta, double esta) {
    ReverseOrder();
    for (auto& p : FList) {
        const double s1 = p->Sta1, s2 = p->Sta2;
        p->Sta1 = ssta + esta - s2;
        p->Sta2 = ssta + esta - s1;
        // Left and right change places when the route is run the other way.
        KEL_SWAPF(p->Umu1, p->Umu2);
    }
}

void TRailFormRange::ShiftSta(double OldSta, double NewSta) {
    for (auto& p : FList) {
        p->Sta1 += NewSta - OldSta;
        p->Sta2 += NewSta - OldSta;
    }
}

// ---------------------------------------------------------------------------
// TRailKimen

std::string TRailKimen::GetName(int nIndex) const {
    const TRailKimen_Rec& r = GetItem(nIndex);
    // The length is limited to the field, as a name filling it completely need not end in a zero.
    return FromAnsi(std::string_view(r.Name, strnlen(r.Name, sizeof(r.Name))));
}

void TRailKimen::SetName(int nIndex, const std::string& Value) {
    TRailKimen_Rec& r = GetItem(nIndex);
    char buf[sizeof(r.Name)];
    // The whole field is replaced through a cleared buffer, so no bytes of a longer old name
    // remain behind the new one.
    std::memset(buf, 0, sizeof(buf));
    StrPLCopyAnsi(buf, sizeof(buf), Value, 79);
    std::memcpy(r.Name, buf, sizeof(buf));
}

void TRailKimen::InitData(int nIndex, double SSta, double ESta) {
    TRailKimen_Rec& r = GetItem(nIndex);
    // Clears the name as well, so the name has to be set after this.
    std::memset(&r, 0, sizeof(r));
    SetName(nIndex, "高架区間");
    r.SSta = SSta;
    r.ESta = ESta;
    r.Width = 2.75;
    r.WideFlg = 1;
    r.Width2 = 2.75;
    r.TrackW1 = 0;
    r.TrackW2 = 0;
    r.TrackType = 0;
    r.DuctWidth1 = 2.4;
    r.DuctWidth2 = 2.4;
}

// Replaces whatever sections there are by a single default one over the whole range.
void TRailKimen::InitData(double SSta, double ESta) {
    Clear();
    Add();
    InitData(0, SSta, ESta);
}

// Brings the sections up to the present set of fields. Until default data has been made once, the
// contents are replaced by one default section; the flag keeps later calls from doing that again.
void TRailKimen::Convert(const TRailInfo& ARailInfo, double SSta, double ESta) {
    if (!FIsMakeDef) {
        InitData(SSta, ESta);
        FIsMakeDef = true;
    }
    // The two field groups are tested separately, since either may be present without the other.
    // For a section just made above, these steps only write the same values again.
    if (!ARailInfo.CheckInitField(0x0100)) {
        for (auto& p : FList) {
            p->Width2 = p->Width;
            p->TrackW1 = 0;
            p->TrackW2 = 0;
            p->TrackType = 0;
        }
    }
    if (!ARailInfo.CheckInitField(0x4000)) {
        for (auto& p : FList) {
            p->DuctWidth1 = 2.4;
            p->DuctWidth2 = 2.4;
        }
    }
}

// Closes gaps and overlaps by ending each section where the next one starts: 0 to 100 and 120 to
// 200 become 0 to 120 and 120 to 200. The sections must be in station order, so call Sort first.
// The end of the last one stays.
void TRailKimen::Reset() {
    for (int i = 1; i < Count(); ++i)
        GetItem(i - 1).ESta = GetItem(i).SSta;
}

// Sorts index numbers and not the records, so that FNames can follow in the same order. Both lists
// must have the same length. Sections with equal stations keep their order.
void TRailKimen::Sort() {
    std::vector<int> idx(Count());
    for (int i = 0; i < Count(); ++i)
        idx[i] = i;
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
        const TRailKimen_Rec& x = *FList[a];
        const TRailKimen_Rec& y = *FList[b];
        if (x.SSta != y.SSta)
            return x.SSta < y.SSta;
        return x.ESta < y.ESta;
    });
    std::vector<std::unique_ptr<TRailKimen_Rec>> l;
    std::vector<std::string> n;
    for (int i : idx) {
        l.push_back(std::move(FList[i]));
        n.push_back(FNames[i]);
    }
    FList = std::move(l);
    FNames = std::move(n);
}

// Where sections overlap, the widest one wins, and the first among equals. The test on best lets a
// section of width 0 be found too.
int TRailKimen::IndexOf(double ASta) const {
    int best = -1;
    double w = 0;
    for (int i = 0; i < Count(); ++i) {
        const TRailKimen_Rec& r = GetItem(i);
        if (r.SSta - kHalf < ASta && ASta < r.ESta + kHalf && (best < 0 || r.Width > w)) {
            best = i;
            w = r.Width;
        }
    }
    return best;
}

int TRailKimen::IndexOfSta(double ASta) const {
    for (int i = 0; i < Count(); ++i) {
        const TRailKimen_Rec& r = GetItem(i);
        if (r.SSta - kHalf < ASta && ASta < r.ESta + kHalf)
            return i;
    }
    return -1;
}

// Stations before the first or after the last section take the type of that section; a gap between
// sections and an empty list give 0. This relies on the sections being in station order.
int TRailKimen::RailTypeToSta(double dSta) const {
    if (Count() == 0)
        return 0;
    if (dSta <= GetItem(0).SSta)
        return GetRailType(0);
    if (dSta >= GetItem(Count() - 1).ESta)
        return GetRailType(Count() - 1);
    const int i = IndexOfSta(dSta);
    return i < 0 ? 0 : GetRailType(i);
}

bool TRailKimen::IncludeDoubleTrack() const {
    for (auto& p : FList)
        if (p->TrackType == 1)
            return true;
    return false;
}

bool TRailKimen::IncludeKaku() const {
    for (auto& p : FList)
        if (p->WideFlg)
            return true;
    return false;
}

// Tests for overlap, not containment, and without tolerance. Touching is enough: section 100 to
// 200 and range 200 to 250 give true. Sta1 must not be greater than Sta2.
bool TRailKimen::ChkRange(int nIndex, double Sta1, double Sta2) const {
    const TRailKimen_Rec& r = GetItem(nIndex);
    return !(Sta2 < r.SSta || Sta1 > r.ESta);
}

// The result is 0 for a section without widening, and the parent track is then not needed.
// Otherwise it is KimenA times C, taken without sign and rounded to the track's unit.
void TRailKimen::CalcKaku(int nIndex, double C, double& y) {
    y = 0;
    if (!GetItem(nIndex).WideFlg)
        return;
    TRailInfo& info = Parent(FParentData).RailInfo();
    double v = info.KimenA() * C;
    v = RoundDigits(v, 1);
    y = RoundRailValue(std::fabs(v), info.KimenTani(), info.KimenRound());
}

void TRailKimen::ReverseSta(double ssta, double esta) {
    ReverseOrder();
    for (auto& p : FList) {
        const double s1 = p->SSta, s2 = p->ESta;
        p->SSta = ssta + esta - s2;
        p->ESta = ssta + esta - s1;
    }
}

void TRailKimen::ShiftSta(double OldSta, double NewSta) {
    for (auto& p : FList) {
        p->SSta += NewSta - OldSta;
        p->ESta += NewSta - OldSta;
    }
}

} // namespace kel
