// The section lines of an earthwork definition: curb, strip, tiers with
// their berms and the special end, in the section frame (X distance, Y
// height), built for the right side and mirrored for the left.
#include "viewer/earthwork/AOEarth.h"

#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

constexpr double kPi = 3.14159265358979323846;

void Move(TPointX& p, double mx, double my) {
    p.dX += mx;
    p.dY += my;
}

// Mirrored before the move; the other way round the offset would be flipped too.
void Place(TMakePolyline& line, int lr, const TPointX& at) {
    if (lr == 0)
        line.FlipX(0);
    for (TPointX& p : line.Points())
        Move(p, at.dX, at.dY);
}

double Dist(const TPointX& a, const TPointX& b) {
    double dir = 0, d = 0;
    nubDirectiond(0, a.dX, a.dY, b.dX, b.dY, &dir, &d);
    return d;
}

} // namespace

// --- curb ---

void TAOASC::CalcASCLine(double dSlp) {
    // Builds the curb from (0, 0) in the right-hand frame; CalcOffset places it afterwards. The
    // helper add takes coordinates by value, so its arguments may read P while P grows.
    double H[3], W[4];
    for (int i = 0; i < 4; ++i) {
        W[i] = FData.dWidth[i];
        if (i < 3)
            H[i] = FData.dHeight[i];
    }
    std::vector<TPointX>& P = FASCLine.Points();
    P.clear();
    auto add = [&P](double x, double y) { P.push_back(TPointX{x, y, 0}); };
    const int type = FData.ASCType;
    add(0, 0);
    // dHeight[1] is the lower stage and dHeight[0] the one above: widths 2, 3, 10, 4 with
    // dHeight[0] 15 and dHeight[1] 5 give (0,0), (2,5), (5,20), (15,20), (19,0).
    if (type == 1) {
        add(W[0], H[1]);
        add(P[1].dX + W[1], H[1] + H[0]);
        add(P[2].dX + W[2], H[1] + H[0]);
        add(P[3].dX + W[3], 0);
    } else if (type == 2 || type == 3) {
        // Seven points with upright ends of height dHeight[2]; the fixed indices 0, 1, 5 and 6
        // further down rely on this layout.
        add(0, H[2]);
        add(W[0], H[2] + H[1]);
        add(P[2].dX + W[1], H[2] + H[1] + H[0]);
        add(P[3].dX + W[2], H[2] + H[1] + H[0]);
        add(P[4].dX + W[3], H[2]);
        add(P[5].dX, 0);
    } else {
        add(W[0], H[0]);
        add(P[1].dX + W[1], H[0]);
        add(P[2].dX + W[2], 0);
    }
    const double sh = FData.dShift;
    if (std::fabs(dSlp) <= 1e-8) {
        for (TPointX& p : P)
            Move(p, sh, 0);
    } else {
        // The shift runs along the slope, dSlp being in percent: 0.5 at 2 percent lifts the curb
        // by 0.01.
        for (TPointX& p : P)
            Move(p, sh, sh * dSlp * 0.01);
        const TPointX p0 = P[0];
        if (FData.IsSit) {
            const double a = dSlp > 0 ? std::atan(std::fabs(dSlp) / 100) : -std::atan(std::fabs(dSlp) / 100);
            const bool vertical = type == 2 || type == 3;
            TPointX keep[4];
            // Tilting the curb about its first point would lean the upright ends, so these four
            // points are kept aside; the far pair is lifted by the slope over the curb's width,
            // 0.4 at 2 percent giving 0.008.
            if (vertical) {
                const double raise = std::fabs(P[0].dX - P[6].dX) * dSlp / 100;
                keep[0] = P[0];
                keep[1] = P[1];
                keep[2] = TPointX{P[5].dX, P[5].dY + raise, 0};
                keep[3] = TPointX{P[6].dX, P[6].dY + raise, 0};
            }
            for (std::size_t i = 1; i < P.size(); ++i) {
                double dir = 0, d = 0;
                nubDirectiond(0, p0.dX, p0.dY, P[i].dX, P[i].dY, &dir, &d);
                nubXY2Gbld(0, p0.dX, p0.dY, dir + a, d, 0, &P[i].dX, &P[i].dY);
            }
            if (vertical) {
                P[0] = keep[0];
                P[1] = keep[1];
                P[5] = keep[2];
                P[6] = keep[3];
            }
        } else {
            // Here the curb is not tilted; its last side is run on to the slope line through the
            // first point. If nubInterLined does not return 0, the last point keeps its place.
            const std::size_t n = P.size();
            double a1 = 0, a2 = 0, d = 0;
            nubDirectiond(0, p0.dX, p0.dY, p0.dX + 10, p0.dY + dSlp * 10 / 100, &a1, &d);
            nubDirectiond(0, P[n - 2].dX, P[n - 2].dY, P[n - 1].dX, P[n - 1].dY, &a2, &d);
            double x = 0, y = 0;
            if (nubInterLined(0, p0.dX, p0.dY, a1, 0, P[n - 1].dX, P[n - 1].dY, a2, 0, &x, &y) == 0) {
                P[n - 1].dX = x;
                P[n - 1].dY = y;
            }
        }
    }
    FASCPnt1 = P.front();
    // The far corner of the top: P[2] of four points, P[3] of five, P[4] of seven for type 2. Type
    // 3 gets P[5], the head of its upright end.
    FASCPnt2 = P[P.size() - (type == 2 ? 3 : 2)];
}

// Goes with one CalcASCLine call: the offset adds to the current coordinates, so a second call
// would move the curb again. Both corner points follow the line through the same steps.
void TAOASC::CalcOffset(const TPointX& dFkEdge, int lr) {
    if (lr == 0) {
        FASCLine.FlipX(0);
        FASCPnt1.dX = -FASCPnt1.dX;
        FASCPnt2.dX = -FASCPnt2.dX;
    }
    for (TPointX& p : FASCLine.Points())
        Move(p, dFkEdge.dX, dFkEdge.dY);
    Move(FASCPnt1, dFkEdge.dX, dFkEdge.dY);
    Move(FASCPnt2, dFkEdge.dX, dFkEdge.dY);
}

TPointX TAOASC::GetBackPnt(int idx) const {
    return FASCLine.GetPoint(FASCLine.Count() - 1 - idx);
}

// --- strip ---

TPointX TAOHogoWidth::CalcHogoEdge(int lr, const TPointX& dFkEdge, double dSlp) {
    // FHogoLine keeps its earlier points here, so readers such as MakeLine and GetHogoSub test
    // IsHogo before using it.
    if (!FData.IsHogo) {
        FHogoPnt1 = FHogoPnt2 = dFkEdge;
        return dFkEdge;
    }
    const double s1 = FData.nSlpType1 != 0 ? dSlp : FData.dSlope1;
    const double s2 = FData.nSlpType2 != 0 ? dSlp : FData.dSlope2;
    std::vector<TPointX>& P = FHogoLine.Points();
    P.clear();
    const bool asc = FASC.IsASC();
    if (asc)
        FASC.CalcASCLine(s1);
    // The curb points are read while still in the right-hand frame at the origin, so CalcOffset
    // must not run before this. The surface climbs the curb from its last point to q, then runs
    // the remaining width: 2 wide with q at 0.5 leaves 1.5, rising 0.06 at 4 percent. A curb
    // reaching past the strip leaves 0.
    if (asc && FASC.Data()->IsMtUp) {
        const TPointX q = FASC.ASCPnt2();
        const double c = std::max(FData.dWidth - q.dX, 0.0);
        P.push_back(TPointX{0, 0, 0});
        for (int i = 0; i < FASC.BackCount(); ++i)
            P.push_back(FASC.GetBackPnt(i));
        P.push_back(q);
        P.push_back(TPointX{q.dX + c, q.dY + c * s2 * 0.01, 0});
    } else {
        // This branch gives five points with both ends doubled, so that point 2 is the break
        // GetHogoSub returns. Width 3 with dWidth1 1 gives 1 at s1 and 2 at s2; a dWidth1 of 0, or
        // not below the width, leaves it all at s1.
        double c = FData.dWidth, e = 0;
        if (FData.dWidth1 > 0 && FData.dWidth1 < FData.dWidth) {
            c = FData.dWidth1;
            e = FData.dWidth - FData.dWidth1;
        }
        P.push_back(TPointX{0, 0, 0});
        P.push_back(P.back());
        P.push_back(TPointX{P.back().dX + c, P.back().dY + c * s1 * 0.01, 0});
        P.push_back(TPointX{P.back().dX + e, P.back().dY + e * s2 * 0.01, 0});
        P.push_back(P.back());
    }
    for (TPointX& p : P)
        p.dZ = 0;
    FHogoPnt1 = P.front();
    FHogoPnt2 = P.back();
    if (asc)
        FASC.CalcOffset(dFkEdge, lr);
    if (lr == 0) {
        FHogoLine.FlipX(0);
        FHogoPnt1.dX = -FHogoPnt1.dX;
        FHogoPnt2.dX = -FHogoPnt2.dX;
    }
    for (TPointX& p : P)
        Move(p, dFkEdge.dX, dFkEdge.dY);
    Move(FHogoPnt1, dFkEdge.dX, dFkEdge.dY);
    Move(FHogoPnt2, dFkEdge.dX, dFkEdge.dY);
    return FHogoPnt2;
}

// Gives the breaks inside the strip as the last CalcHogoEdge left them: last point and ASCPnt2 of
// an IsMtUp curb, or the dWidth1 break twice. On false both are the outer end.
bool TAOHogoWidth::GetHogoSub(TPointX& dPnt1, TPointX& dPnt2) const {
    dPnt1 = dPnt2 = FHogoPnt2;
    if (!FData.IsHogo)
        return false;
    if (FASC.IsASC() && FASC.Data()->IsMtUp) {
        dPnt1 = FASC.ASCLine().Last();
        dPnt2 = FASC.ASCPnt2();
        return true;
    }
    if (FData.dWidth1 > 0 && FData.dWidth > FData.dWidth1 && FHogoLine.Count() > 2) {
        dPnt1 = dPnt2 = FHogoLine.GetPoint(2);
        return true;
    }
    return false;
}

bool TAOHogoWidth::GetHogoAsc(TMakePolyline& APoly, bool ADelMtUp) const {
    if (!FData.IsHogo || !FASC.IsASC())
        return false;
    APoly.Assign(FASC.ASCLine());
    // Relies on ASCPnt2 matching a point of the line, as both are moved by the same steps; with no
    // match the loop would empty APoly.
    if (ADelMtUp && FASC.Data()->IsMtUp)
        while (APoly.Count() > 0 && !(APoly.Last() == FASC.ASCPnt2()))
            APoly.DeleteLast();
    return true;
}

// --- tiers ---

void TAOERSlpData::CalcNr(int lr, double& nw, double& nh) const {
    // Mode 2 works from width and percent, otherwise from height and ratio: 4 at 1.5 is 6 wide,
    // and -4 high for mkMori. Any other type takes nHeight as it is. Only the width changes sign
    // for the left.
    if (FData.nMode == 2) {
        nw = FData.hWidth;
        nh = FData.hWidth * FData.hSlp * 0.01;
    } else {
        nw = FData.nHeight * FData.nSlp;
        nh = FData.TypeOfEarth == mkMori ? -FData.nHeight : FData.nHeight;
    }
    if (lr == 0)
        nw = -nw;
}

void TAOERSlpData::CalcStep(int lr, double& kw, double& kh) const {
    kw = FData.kWidth;
    kh = FData.kType != 0 ? FData.kHeight : FData.kWidth * FData.kSlp * 0.01;
    if (lr == 0)
        kw = -kw;
}

TPointX TAOERSlpData::CalcNrStep(int lr, const TPointX& dPnt, TMakePolyline& lpPoly) const {
    double nw = 0, nh = 0, kw = 0, kh = 0;
    // Asked for the right side whatever lr is, because Place does the mirroring; passing lr would
    // flip the widths twice.
    CalcNr(1, nw, nh);
    CalcStep(1, kw, kh);
    lpPoly.Clear();
    lpPoly.Points() = {TPointX{0, 0, 0}, TPointX{nw, nh, 0}, TPointX{nw + kw, nh + kh, 0}};
    Place(lpPoly, lr, dPnt);
    return lpPoly.Last();
}

void TAOERSlpList::CalcOdnLine(int lr, TMakePolyline& APoly) const {
    // Continues from the last point of APoly, or from the origin if it is empty. The step after
    // the last tier is left out, so three tiers add five points.
    TPointX p = APoly.Count() > 0 ? APoly.Last() : TPointX{0, 0, 0};
    for (int i = 0; i < Count(); ++i) {
        double w = 0, h = 0;
        GetItems(i).CalcNr(lr, w, h);
        p = TPointX{p.dX + w, p.dY + h, 0};
        APoly.Points().push_back(p);
        if (i + 1 < Count()) {
            GetItems(i).CalcStep(lr, w, h);
            p = TPointX{p.dX + w, p.dY + h, 0};
            APoly.Points().push_back(p);
        }
    }
}

void TAOEndOfEarth::MakeEndSlp(int lr, TAOERSlpData& EndSlp, double& dWX, double& dWY,
                               double& dKShift) const {
    EndSlp.Clear();
    TAOERSlpData_Rec& r = *EndSlp.Data();
    r.TypeOfEarth = FData.TypeOfEarth;
    r.InterMode = 1;
    r.nMode = 1;
    r.nHeight = FData.dHeight;
    r.nSlp = FData.dSlope;
    const double a = std::fabs(FData.dHeight);
    dWX = a * std::fabs(FData.dSlope);
    dWY = FData.TypeOfEarth == mkMori ? -a : a;
    dKShift = 0;
    if (IsEndOfStep()) {
        r.kUmu = true;
        r.kType = FData.kType;
        r.kWidth = std::fabs(FData.kWidth);
        r.kSlp = FData.kSlope;
        r.kHeight = FData.kHeight;
        dWX += std::fabs(FData.kWidth);
        dWY += FData.kHeight;
    }
    if (lr == 0) {
        dWX = -dWX;
        dKShift = -dKShift;
    }
}

TPointX TAOEndOfEarth::CalcNrStep(int lr, const TPointX& dPnt, TMakePolyline& lpPoly) const {
    // Signs of height, slope and step width are dropped; TypeOfEarth alone sets the direction of
    // the slope. Three points come out even for a zero step, as MakeLine needs to split slope from
    // step.
    const double a = std::fabs(FData.dHeight), b = std::fabs(FData.dSlope);
    const double h = FData.TypeOfEarth == mkMori ? -a : a;
    const double kw = std::fabs(FData.kWidth);
    const double kh = FData.kType != 0 ? FData.kHeight : kw * FData.kSlope / 100;
    lpPoly.Clear();
    lpPoly.Points() = {TPointX{0, 0, 0}, TPointX{a * b, h, 0}, TPointX{a * b + kw, h + kh, 0}};
    Place(lpPoly, lr, dPnt);
    return lpPoly.Last();
}

// --- the definition ---

TPointX TAOEarth::CalcNrEdge(const TPointX& dFkEdge, double dSlp, double dDir, int nLr) {
    FFkEdge = dFkEdge;
    FFkSlp = dSlp;
    FFkDir = dDir;
    FNrEdge = FHogo.CalcHogoEdge(nLr, dFkEdge, dSlp);
    return FNrEdge;
}

void TAOEarth::MakeStdSlpStep(int nIdx, TAOERSlpData& lpERSlp, TAOERSlpData& lpERStep) const {
    // Without an end step both rows stay as taken from tier nIdx. With one, its step sizes go into
    // lpERStep, while lpERSlp changes only in InterMode.
    lpERSlp.Assign(FERSlpList[nIdx]);
    lpERStep.Assign(FERSlpList[nIdx]);
    if (!FEndOfEarth.IsEndOfStep())
        return;
    lpERSlp.Data()->InterMode = 0;
    TAOERSlpData_Rec& s = *lpERStep.Data();
    s.InterMode = 1;
    s.kUmu = true;
    s.kInterUmu = true;
    s.kType = FEndOfEarth.Data()->kType;
    s.kWidth = std::fabs(FEndOfEarth.Data()->kWidth);
    s.kSlp = FEndOfEarth.Data()->kSlope;
    s.kHeight = FEndOfEarth.Data()->kHeight;
}

bool TAOEarth::ChkHogoLine(const TMakePolyline& lpPoly) const {
    TPointX p;
    return IsHogo() && GetCrossPntNear(&lpPoly, &FHogo.HogoLine(), p);
}

void TAOEarth::MakeNrKdnLine(int ALR, TMakePolyline& ALine) {
    ALine.Clear();
    // Rebuilds the strip at the origin with slope 0, so the edge points of an earlier CalcNrEdge
    // are overwritten.
    FHogo.CalcHogoEdge(ALR, TPointX{0, 0, 0}, 0);
    ALine.Points().push_back(FHogo.HogoPnt1());
    ALine.Points().push_back(FHogo.HogoPnt2());
    FERSlpList.CalcOdnLine(ALR, ALine);
}

void TAOEarth::MakeLine(double ASlp, int Alr, int ANrKdn, bool AEnd, TNrKdnType ANrKdnType,
                        TMakePolyline& ALine) {
    ALine.Clear();
    FHogo.CalcHogoEdge(Alr, TPointX{0, 0, 0}, ASlp);
    if (ANrKdnType == nkHogo) {
        if (IsHogo())
            ALine.Assign(FHogo.HogoLine());
        if (ALine.Count() == 0) {
            ALine.Points().push_back(FHogo.HogoPnt1());
            ALine.Points().push_back(FHogo.HogoPnt2());
        }
        return;
    }
    const int n = FERSlpList.Count();
    if (n == 0)
        return;
    TPointX p = FHogo.HogoPnt2();
    const int mode = FERSlpList.Data()->AutoSlpMode;
    // ALine is cleared on each round and p carries the end over, so it finally holds tier ANrKdn
    // alone, placed after those before it. A negative ANrKdn runs no round and leaves ALine empty.
    for (int i = 0; i <= ANrKdn; ++i) {
        ALine.Clear();
        if (AEnd && i == ANrKdn && FEndOfEarth.IsEndOfEarth()) {
            p = FEndOfEarth.CalcNrStep(Alr, p, ALine);
            continue;
        }
        // Mode 1 cycles the rows: with three, tier 4 uses row 1. Otherwise two rows mean row 1 for
        // the asked tier and at most RepeatIndex for those before it; other counts use row 0.
        int b = 0;
        if (mode == 1)
            b = i % n;
        else if (n == 2)
            b = i == ANrKdn ? 1 : std::min(i, FERSlpList.Data()->RepeatIndex);
        p = FERSlpList[b].CalcNrStep(Alr, p, ALine);
    }
    if (ANrKdn < 0)
        return;
    // The three points are slope start, slope end and step end: nkNori keeps the first two, other
    // types the last two.
    if (ANrKdnType == nkNori)
        while (ALine.Count() > 2)
            ALine.DeleteLast();
    else
        while (ALine.Count() > 2)
            ALine.DelPoint(0, 1);
}

void TAOEarth::FindERSlpIdx(int ANrKdn, int& idx, bool& bEndEarth) const {
    bEndEarth = true;
    const int n = FERSlpList.Count();
    // An empty list also gives index 0, so a caller has to look at the count before using it, as
    // EarthUnUsedDump does.
    if (n <= 1) {
        idx = 0;
        return;
    }
    idx = ((ANrKdn % n) + n) % n;
    if (ANrKdn < n) {
        bEndEarth = false;
        return;
    }
    // Past the list, the last row that is not mkFlat stands in: with two sloped rows and a flat
    // third, number 3 gives index 1. If all are flat, the last row is used.
    idx = n - 1;
    bool anySlope = false;
    for (int i = 0; i < n; ++i)
        anySlope = anySlope || FERSlpList[i].Data()->TypeOfEarth != mkFlat;
    if (anySlope)
        while (idx > 0 && FERSlpList[idx].Data()->TypeOfEarth == mkFlat)
            --idx;
}

void TAOEarth::MakeAscLine(double ASlp, int Alr, TMakePolyline& ALine) {
    ALine.Clear();
    if (!IsHogo() || !IsASC())
        return;
    TAOASC& asc = FHogo.ASC();
    if (!asc.bkStr()->IsEnabled) {
        ALine.Assign(asc.ASCLine());
        return;
    }
    // The bkStr sizes are lent to the curb for one build and then put back. Only the sizes return:
    // strip and curb lines stay as built here until the next CalcHogoEdge.
    const TAOASCstr_Rec saved = asc.Data()->GetbkStr();
    asc.Data()->SetbkStr(*asc.bkStr());
    FHogo.CalcHogoEdge(Alr, TPointX{0, 0, 0}, ASlp);
    ALine.Assign(asc.ASCLine());
    asc.Data()->SetbkStr(saved);
}

void TAOEarth::EarthUnUsedDump(TNrKdnType nrKdnType, int NrKdnNum, bool& bEndEarth) {
    bEndEarth = false;
    FEndOfEarth.Data()->Clear();
    if (nrKdnType == nkHogo) {
        FERSlpList.Clear();
        bEndEarth = true;
        return;
    }
    int idx = 0;
    bool end = false;
    FindERSlpIdx(NrKdnNum, idx, end);
    if (FERSlpList.Count() == 0)
        return;
    // The row is taken out before the list is cleared, since it becomes the only one left.
    TAOERSlpData row;
    row.Assign(FERSlpList[idx]);
    SetIsHogo(false);
    TAOERSlpData_Rec& r = *row.Data();
    if (nrKdnType != nkNori) {
        r.nSlp = 1.0;
        r.nHeight = 0;
        r.hWidth = 0;
        r.hSlp = 0;
        if (end)
            bEndEarth = true;
    }
    if (nrKdnType == nkNori || r.nMode == 2) {
        r.kWidth = 0;
        r.kSlp = 0;
        r.kHeight = 0;
        if (r.nMode == 2 && end)
            bEndEarth = true;
    }
    if (end)
        r.InterMode = 0;
    FERSlpList.Clear();
    FERSlpList[FERSlpList.Add()].Assign(row);
}

// --- free operations ---

bool GetCrossPnt(const TMakePolyline* A, const TMakePolyline* B, TPointX& APnt, bool AFar) {
    APnt = TPointX{0, 0, 0};
    if (!A || !B || B->Count() == 0)
        return false;
    TCrossIndex index;
    std::vector<TPointX> cand = A->CrossPoint(*B, index).Points();
    // With no crossing found, points of B that touch A count: within 0.001 of a corner in both X
    // and Y, or accepted by Online_hani_Check on a segment.
    if (cand.empty())
        for (const TPointX& q : B->Points())
            for (int k = 0; k + 1 < A->Count(); ++k) {
                const TPointX& a = A->GetPoint(k);
                const TPointX& b = A->GetPoint(k + 1);
                const bool nearA = std::fabs(q.dX - a.dX) <= 0.001 && std::fabs(q.dY - a.dY) <= 0.001;
                const bool nearB = std::fabs(q.dX - b.dX) <= 0.001 && std::fabs(q.dY - b.dY) <= 0.001;
                if (nearA || nearB || A->Online_hani_Check(k, k + 1, q))
                    cand.push_back(q);
            }
    if (cand.empty())
        return false;
    const TPointX first = B->First();
    APnt = cand[0];
    const double d0 = Dist(first, cand[0]);
    for (std::size_t i = 1; i < cand.size(); ++i) {
        const double d = Dist(first, cand[i]);
        if (AFar ? d > d0 : d <= d0)
            APnt = cand[i];
    }
    return true;
}

bool GetCrossPntNear(const TMakePolyline* A, const TMakePolyline* B, TPointX& APnt) {
    return GetCrossPnt(A, B, APnt, false);
}

TPointX SectionPntToXyz(double cx, double cy, double BaseZ, double Dir, const TPointX& P) {
    // P.dX is laid off a quarter turn from Dir, a negative one to the other side, and the height
    // becomes Z: dY 2.5 on BaseZ 10 gives 12.5.
    TPointX r;
    nubXY2Gbld(0, cx, cy, Dir + kPi / 2, P.dX, 0, &r.dX, &r.dY);
    r.dZ = P.dY + BaseZ;
    return r;
}

} // namespace kel
