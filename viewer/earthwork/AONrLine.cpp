/*
 * Calculates the tiers of a slope, each a slope segment followed by an optional step, and where
 * they meet the ground. SetNrInfo loads a tier's definition, NrCalc sets its corner points and
 * returns the start for the next tier, and MakeLine turns the corners into polylines, so the three
 * run in that order. TGroundIndex speeds up the crossing search by testing just the stretch of
 * ground near the segment. The list owns the tiers and adds the edge point and Hogo lines. Streams
 * carry the tier records but not the corners or polylines, which Assign copies separately.
 */
#include "viewer/earthwork/AONrLine.h"

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

// Side 0 runs toward negative offsets, other values toward positive ones.
double Sgn(int lr) {
    return lr == 0 ? -1.0 : 1.0;
}

TPointX Add(const TPointX& a, double dx, double dy) {
    return TPointX(a.dX + dx, a.dY + dy, 0);
}

bool Cross(const TGroundIndex& G, const TPointX& a, const TPointX& b, bool far, TPointX& X) {
    return G.Cross(a, b, far, X);
}

} // namespace

TGroundIndex::TGroundIndex(const TMakePolyline& G) : FG(G) {
    const int n = G.Count();
    FX.resize(static_cast<std::size_t>(n));
    FMonotone = true;
    for (int i = 0; i < n; ++i) {
        FX[static_cast<std::size_t>(i)] = G.GetPoint(i).dX;
        // Equal neighbours, as at a vertical face, still count as ordered. The negated comparison
        // makes a NaN offset fail too, which sends Cross to the full search.
        if (i > 0 && !(FX[static_cast<std::size_t>(i)] >= FX[static_cast<std::size_t>(i - 1)]))
            FMonotone = false;
    }
}

bool TGroundIndex::Cross(const TPointX& a, const TPointX& b, bool far, TPointX& X) const {
    TMakePolyline seg;
    seg.AddPoint(a.dX, a.dY, 0);
    seg.AddPoint(b.dX, b.dY, 0);
    const int n = static_cast<int>(FX.size());
    if (!FMonotone || n < 2)
        return GetCrossPnt(&FG, &seg, X, far);
    // A ground line ordered by offset: only its stretch under the segment
    // (widened beyond the crossing tolerances, one point more at each end)
    // can cross it; the crossings come in the same order as on the whole.
    const double lo = std::min(a.dX, b.dX) - 0.002, hi = std::max(a.dX, b.dX) + 0.002;
    // For offsets 0, 10, 20, 30, 40 and a segment from 12 to 18, both searches stop at index 2,
    // which gives points 0 to 3. The clamps below keep the range inside the ground when the
    // segment lies near or past an end.
    int i0 = static_cast<int>(std::upper_bound(FX.begin(), FX.end(), lo) - FX.begin()) - 2;
    int i1 = static_cast<int>(std::lower_bound(FX.begin(), FX.end(), hi) - FX.begin()) + 1;
    i0 = std::max(i0, 0);
    i1 = std::min(i1, n - 1);
    if (i1 - i0 < 1) {
        X = TPointX{0, 0, 0};
        return false;
    }
    TMakePolyline sub;
    sub.AddPoints(FG, i0, i1, false);
    return GetCrossPnt(&sub, &seg, X, far);
}

// Type 2 is sized by width with a fall in percent: width 4 and fall 2 give dh 0.08. Other types
// are sized by height with slope as width per height: height 5, slope 1.5, side 0 and NrDirect 0
// give dw -7.5 and dh -5. The side changes the sign of dw but not of dh.
void CalcNrSize(int lr, std::int32_t NrType, std::int32_t NrDirect, double height, double slope, double width,
                double fall, double& dw, double& dh) {
    if (NrType == 2) {
        dw = width;
        dh = width * fall * 0.01;
    } else {
        dw = height * slope;
        dh = NrDirect != 0 ? height : -height;
    }
    if (lr == 0)
        dw = -dw;
}

// The step slope is in percent and its rise does not depend on the side: width 1.5 at 2 gives dh
// 0.03.
void CalcStepSize(int lr, double kWidth, double kSlp, double& dw, double& dh) {
    dw = lr == 0 ? -kWidth : kWidth;
    dh = kWidth * kSlp * 0.01;
}

// --- one tier ---

TAONrLine::TAONrLine() {
    Clear();
}

// Resets the record alone; corner points and polylines keep their values until they are set again.
void TAONrLine::Clear() {
    std::memset(static_cast<void*>(&FDATA), 0, sizeof FDATA);
}

void TAONrLine::Assign(const TAONrLine& Source) {
    if (&Source == this)
        return;
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
    // The stream carried just the record, so the polylines and corner points are copied here.
    FNRLine.Assign(Source.FNRLine);
    FKdnLine.Assign(Source.FKdnLine);
    FnPnt[0] = Source.FnPnt[0];
    FnPnt[1] = Source.FnPnt[1];
    FkPnt[0] = Source.FkPnt[0];
    FkPnt[1] = Source.FkPnt[1];
}

void TAONrLine::SaveToStream(TStream& AStream) const {
    // The reserved bytes are zeroed in a copy, so the saved bytes do not depend on them and the
    // tier itself stays unchanged.
    TAONrLine_Rec r = FDATA;
    std::memset(r.Reserved1, 0, sizeof r.Reserved1);
    r.Reserved2 = 0;
    std::memset(r.Reserved3, 0, sizeof r.Reserved3);
    WriteBlock(AStream, [&](TStream& S) { S.WriteBuffer(&r, sizeof r); });
}

void TAONrLine::LoadFromStream(TStream& AStream) {
    ReadBlock(AStream, [&](TStream& S) {
        // The block's bytes over the cleared record, as far as they go.
        const std::int64_t n = std::min<std::int64_t>(BytesLeft(S), sizeof(TAONrLine_Rec));
        // Filled apart from FDATA and assigned at the end, so a read that throws leaves the tier's
        // record as it was.
        TAONrLine_Rec r;
        std::memset(static_cast<void*>(&r), 0, sizeof r);
        if (n > 0)
            S.ReadBuffer(&r, n);
        std::memset(r.Reserved1, 0, sizeof r.Reserved1);
        r.Reserved2 = 0;
        std::memset(r.Reserved3, 0, sizeof r.Reserved3);
        FDATA = r;
    });
}

// Takes over a tier's definition without calculating its geometry. The size fields of the mode not
// in use stay zero from Clear.
void TAONrLine::SetNrInfo(int lr, const TAOERSlpData& ERSlp) {
    const TAOERSlpData_Rec& t = *ERSlp.Data();
    Clear();
    FDATA.IsEndClose = false;
    FDATA.lr = lr;
    FDATA.NrDirect = t.TypeOfEarth;
    // Crossing the ground is allowed unless the definition says 1.
    FDATA.InterMode = t.InterMode != 1;
    if (t.nMode == 2) {
        FDATA.NrType = 2;
        FDATA.hWidth = t.hWidth;
        FDATA.hSlp = t.hSlp;
    } else {
        FDATA.NrType = t.nMode;
        FDATA.nHeight = t.nHeight;
        FDATA.nSlp = t.nSlp;
    }
    FDATA.kWidth = t.kWidth;
    FDATA.kSlp = t.kSlp;
    FDATA.kInter = t.kInterUmu;
}

// Shrinks the tier to a point with neither size nor step. Side, type and direction survive, and
// SetNrPnt relies on that when it chooses which size fields to fill.
void TAONrLine::InitEdge(const TPointX& dPnt) {
    FDATA.InterMode = false;
    FDATA.InterUmu = false;
    FDATA.nHeight = FDATA.nSlp = FDATA.hWidth = FDATA.hSlp = 0;
    FDATA.kWidth = FDATA.kSlp = 0;
    FDATA.kUmu = false;
    FDATA.kInter = false;
    FnPnt[0] = FnPnt[1] = FkPnt[0] = FkPnt[1] = dPnt;
    FDATA.IsTblN = true;
    FDATA.ANSlp = FDATA.ANHeight = FDATA.ANWidth = 0;
}

// Fixes the tier between two given points without looking at the ground. dSlp is stored as passed,
// not derived from the points, and the step collapses onto the second point.
void TAONrLine::SetNrPnt(const TPointX& dPnt1, const TPointX& dPnt2, double dSlp) {
    InitEdge(dPnt1);
    FnPnt[1] = FkPnt[0] = FkPnt[1] = dPnt2;
    if (FDATA.NrType == 2) {
        FDATA.hWidth = std::fabs(dPnt1.dX - dPnt2.dX);
        FDATA.hSlp = dSlp;
    } else {
        FDATA.nHeight = std::fabs(dPnt1.dY - dPnt2.dY);
        FDATA.nSlp = dSlp;
    }
    FDATA.ANSlp = dSlp;
    FDATA.ANHeight = std::fabs(FnPnt[0].dY - FnPnt[1].dY);
    FDATA.ANWidth = std::fabs(FnPnt[0].dX - FnPnt[1].dX);
}

// Builds an index for this one call; a loop over tiers does better to build one itself and use the
// other overload.
int TAONrLine::NrCalc(double dX, double dY, const TMakePolyline& GPoly, TPointX& APnt, bool IsFarSide,
                      bool IsKInterGen) {
    return NrCalc(dX, dY, TGroundIndex(GPoly), APnt, IsFarSide, IsKInterGen);
}

// Places the tier from the start point and returns 0 when the ground is not met, 2 when the step
// is closed on it, and 1 for other contacts. APnt receives the start of the next tier.
int TAONrLine::NrCalc(double dX, double dY, const TGroundIndex& GPoly, TPointX& APnt, bool IsFarSide,
                      bool IsKInterGen) {
    const double s = Sgn(FDATA.lr);
    const TPointX S(dX, dY, 0);
    int result = 0;
    if (FDATA.NrType == 2) {
        const double w = FDATA.hWidth, f = FDATA.hSlp;
        TPointX E(dX + s * w, dY + w * f / 100, 0);
        // The search runs 100 along the fall, not just the tier's width: width 3 and fall 2 end at
        // (3, 0.06) from the start, but the ground is sought as far as (100, 2), and a crossing
        // there becomes the end. A width under 0.001 is not extended.
        const TPointX T = std::fabs(w) >= 0.001 ? TPointX(dX + s * 100, dY + f, 0) : E;
        TPointX X;
        if (FDATA.InterMode && Cross(GPoly, S, T, false, X)) {
            E = TPointX(X.dX, X.dY, 0);
            FDATA.IsEndClose = true;
            result = 1;
        }
        // A tier of this type that met the ground loses its step flag, which lets CalcNrLine stop
        // there.
        FDATA.kUmu = result == 0;
        FnPnt[0] = S;
        FnPnt[1] = E;
        FkPnt[0] = FkPnt[1] = E;
        APnt = TPointX(E.dX, E.dY, 0);
    } else {
        FnPnt[0] = S;
        const double h = FDATA.nHeight;
        TPointX E(dX + s * h * FDATA.nSlp, dY + (FDATA.NrDirect != 0 ? 1.0 : -1.0) * h, 0);
        const double bx = s * FDATA.kWidth, by = FDATA.kWidth * FDATA.kSlp / 100;
        TPointX X;
        // Tried first: the slope is shifted by the step, so the crossing is where the step's outer
        // end touches the ground, and shifting back gives the slope's foot. From (0, 10) down at
        // slope 1.5 with a level step of 1 over flat ground at 8, the shifted line meets it at (4,
        // 8) and the foot is (3, 8).
        if (FDATA.kInter && Cross(GPoly, Add(S, bx, by), Add(E, bx, by), IsFarSide, X)) {
            const TPointX e2 = Add(X, -bx, -by);
            FnPnt[1] = e2;
            FkPnt[0] = e2;
            FkPnt[1] = Add(e2, bx, by);
            FDATA.kUmu = true;
            FDATA.IsEndClose = true;
            APnt = FkPnt[1];
            result = 2;
        } else {
            bool found = false;
            if (FDATA.InterMode && Cross(GPoly, S, E, IsFarSide, X)) {
                found = true;
                E = TPointX(X.dX, X.dY, 0);
            }
            FnPnt[1] = E;
            if (found) {
                // The slope itself met the ground although the step's outer end did not, so the
                // step is added at full width from the crossing.
                if (FDATA.kInter) {
                    FkPnt[0] = E;
                    FkPnt[1] = Add(E, bx, by);
                    FDATA.kUmu = true;
                    FDATA.IsEndClose = true;
                    APnt = FkPnt[1];
                } else {
                    APnt = E;
                }
                result = 1;
            } else {
                // The slope ends in the air at its full height, so the step follows and may still
                // run into the ground.
                FDATA.kUmu = true;
                FkPnt[0] = E;
                FkPnt[1] = Add(E, bx, by);
                APnt = FkPnt[1];
                if (FDATA.InterMode && Cross(GPoly, FkPnt[0], FkPnt[1], false, X)) {
                    if (IsKInterGen) {
                        FkPnt[1] = TPointX(X.dX, X.dY, 0);
                        // The stored width becomes the cut one: a step from 7.5 that meets the
                        // ground at 8.2 is left with 0.7, which ReCalcPnt later reuses.
                        FDATA.kWidth = std::fabs(FkPnt[0].dX - FkPnt[1].dX);
                        FDATA.IsEndClose = true;
                        result = 2;
                    } else {
                        result = 1;
                    }
                }
            }
        }
    }
    // The AN fields record the tier as placed. One defined with height 5 but cut by the ground
    // after 2 has ANHeight 2, while nHeight stays 5.
    FDATA.IsTblN = FDATA.NrType != 2;
    FDATA.ANSlp = FDATA.NrType != 2 ? FDATA.nSlp : FDATA.hSlp;
    FDATA.ANHeight = std::fabs(FnPnt[0].dY - FnPnt[1].dY);
    FDATA.ANWidth = std::fabs(FnPnt[0].dX - FnPnt[1].dX);
    return result;
}

// Adjusts the height so that a point carried beyond the step by dWX and dWY, and lowered by
// dShiftY, lands on the ground. Starting at elevation 10 and going down at slope 1, with a level
// step of 1 and dWX 0.5, the carried line starts at (1.5, 10), meets flat ground at 7 and gives
// height 3. No corners are set, so NrCalc must follow; without a crossing the height is unchanged.
int TAONrLine::NrCalcStdHeight(double dX, double dY, double dWX, double dWY, double dShiftY,
                               const TMakePolyline& Ground, bool IsFarSide) {
    const TGroundIndex GPoly(Ground);
    const double s = Sgn(FDATA.lr);
    const double bx = s * FDATA.kWidth, by = FDATA.kWidth * FDATA.kSlp / 100;
    const double h = FDATA.nHeight;
    const TPointX S(dX, dY, 0);
    const TPointX E(dX + s * h * FDATA.nSlp, dY + (FDATA.NrDirect != 0 ? 1.0 : -1.0) * h, 0);
    const TPointX A = Add(S, bx + dWX, by + dWY - dShiftY);
    const TPointX A2 = Add(E, bx + dWX, by + dWY - dShiftY);
    TPointX X;
    if (!Cross(GPoly, A, A2, IsFarSide, X))
        return 0;
    FDATA.nHeight = FDATA.NrDirect == 1 ? X.dY - A.dY : A.dY - X.dY;
    return FDATA.nHeight >= 0 ? 1 : 0;
}

void TAONrLine::MakeLine() {
    FNRLine.Clear();
    FKdnLine.Clear();
    FNRLine.AddPoint(FnPnt[0]);
    FNRLine.AddPoint(FnPnt[1]);
    if (FDATA.kUmu) {
        FKdnLine.AddPoint(FkPnt[0]);
        FKdnLine.AddPoint(FkPnt[1]);
    }
}

// Places the tier again from a new start with the sizes it last had, without searching the ground.
// With ANHeight 2, slope 1.5, a level step of 1, side 1 and direction 0, a start at (0, 10) gives
// the foot (3, 8) and returns (4, 8). The polylines change at the next MakeLine.
TPointX TAONrLine::ReCalcPnt(int lr, const TPointX& dPnt) {
    double dw = 0, dh = 0;
    CalcNrSize(lr, FDATA.NrType, FDATA.NrDirect, FDATA.ANHeight, FDATA.nSlp, FDATA.ANWidth, FDATA.hSlp, dw,
               dh);
    const TPointX E(dPnt.dX + dw, dPnt.dY + dh, 0);
    FnPnt[0] = dPnt;
    FnPnt[1] = E;
    if (FDATA.kUmu) {
        double bw = 0, bh = 0;
        CalcStepSize(lr, FDATA.kWidth, FDATA.kSlp, bw, bh);
        FkPnt[0] = E;
        FkPnt[1] = Add(E, bw, bh);
        return FkPnt[1];
    }
    FkPnt[0] = FkPnt[1] = E;
    return E;
}

// --- the chain ---

void TAONrLineList::SetCount(int n) {
    // A negative count empties the list. Growing adds cleared tiers, and shrinking drops them from
    // the end.
    n = std::max(n, 0);
    while (Count() < n)
        Add();
    while (Count() > n)
        FList.pop_back();
}

// Tiers are held by pointer, so a reference stays valid while others are added, but not once its
// own tier is removed.
TAONrLine& TAONrLineList::GetItems(int nIdx) const {
    if (nIdx < 0 || nIdx >= Count())
        throw EListError("List index out of bounds (" + std::to_string(nIdx) + ")");
    return *FList[static_cast<std::size_t>(nIdx)];
}

void TAONrLineList::Clear() {
    NrClear();
    FHogoLine.Clear();
    FHogo.Clear();
    FAsc.Clear();
    FRohai.Clear();
    FIsNrEdge = false;
    FNrEdge = TPointX{0, 0, 0};
}

int TAONrLineList::Add() {
    FList.push_back(std::make_unique<TAONrLine>());
    return Count() - 1;
}

void TAONrLineList::Delete(int nIdx) {
    // Called for its range check, which throws before the erase.
    GetItems(nIdx);
    FList.erase(FList.begin() + nIdx);
}

void TAONrLineList::Assign(const TAONrLineList& Source) {
    if (&Source == this)
        return;
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
    // These follow the load because loading begins with Clear, which would empty them.
    FHogoLine.Assign(Source.FHogoLine);
    FHogo.Assign(Source.FHogo);
    FAsc.Assign(Source.FAsc);
    FRohai.Assign(Source.FRohai);
    FNrEdge = Source.FNrEdge;
    FIsNrEdge = Source.FIsNrEdge;
    for (int i = 0; i < Count() && i < Source.Count(); ++i)
        GetItems(i).Assign(Source.GetItems(i));
}

void TAONrLineList::SaveToStream(TStream& AStream) const {
    WriteValue(AStream, static_cast<std::int32_t>(Count()));
    for (const auto& l : FList)
        l->SaveToStream(AStream);
}

void TAONrLineList::LoadFromStream(TStream& AStream) {
    Clear();
    std::int32_t n = 0;
    ReadValue(AStream, n);
    // Each tier is taken to need at least four bytes, which bounds the loop before tiers are
    // created.
    if (n < 0 || n > BytesLeft(AStream) / 4)
        throw EReadError("slope line count " + std::to_string(n) + " beyond the data");
    for (std::int32_t i = 0; i < n; ++i)
        GetItems(Add()).LoadFromStream(AStream);
}

// Rebuilds the polylines from corners already set by NrCalc, SetNrPnt, InitEdge or ReCalcPnt. The
// edge is taken from lpEarth, not from the first tier.
void TAONrLineList::MakeLine(const TAOEarth& lpEarth) {
    FHogoLine.Clear();
    FHogo.Clear();
    FAsc.Clear();
    FRohai.Clear();
    if (lpEarth.IsHogo()) {
        // The joined line starts with the ASC part and continues with the Hogo part, while FAsc
        // and FHogo keep the parts separately.
        if (lpEarth.IsASC()) {
            FHogoLine.AddPoints(lpEarth.Hogo().ASC().ASCLine(), -1, -1, false);
            FAsc.Assign(lpEarth.Hogo().ASC().ASCLine());
        }
        FHogoLine.AddPoints(lpEarth.Hogo().HogoLine(), -1, -1, false);
        FHogo.Assign(lpEarth.Hogo().HogoLine());
    }
    FNrEdge = lpEarth.NrEdge();
    FIsNrEdge = true;
    for (auto& l : FList)
        l->MakeLine();
}

// Joins the Hogo line and then slope and step tier by tier from the edge outward. It reads the
// stored polylines, so MakeLine must have run since the last change of corners.
void TAONrLineList::GetNrLine(TMakePolyline& lpPoly) const {
    lpPoly.Clear();
    lpPoly.AddPoints(FHogoLine, -1, -1, false);
    for (const auto& l : FList) {
        lpPoly.AddPoints(l->NRLine(), -1, -1, false);
        lpPoly.AddPoints(l->KdnLine(), -1, -1, false);
    }
}

// Moves the whole chain to a new edge, each tier starting where the one before it ended.
void TAONrLineList::ReCalcPnt(int lr, const TPointX& dNrEdge) {
    FNrEdge = dNrEdge;
    FIsNrEdge = true;
    TPointX P = dNrEdge;
    for (auto& l : FList)
        P = l->ReCalcPnt(lr, P);
}

} // namespace kel
