// The blend of two earthwork definitions at a station between the stations
// where each holds.
#include "viewer/earthwork/AOEarth.h"

#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

int Sign(double v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// A finite value also when both stations coincide.
double Lerp(double x1, double y1, double x2, double y2, double x) {
    const double v = nubHDaiked(x1, y1, x2, y2, x);
    return std::isfinite(v) ? v : y1;
}

bool HasCurb(const TAOEarth& E) {
    return E.IsHogo() && E.IsASC();
}

} // namespace

// Starts as AEarth1; what is not blended below, such as kType and tiers past the shorter list,
// stays as Assign left it. Curb widths in both arguments may be rewritten on the way.
void TAOEarth::SetDataDaikei(TAOEarth& AEarth1, TAOEarth& AEarth2, double ASta1, double ASta2, double ASta) {
    auto L = [&](double y1, double y2) { return Lerp(ASta1, y1, ASta2, y2, ASta); };
    // Strict, so exactly midway, say station 10 between 0 and 20, the second definition decides.
    const bool near1 = std::fabs(ASta1 - ASta) < std::fabs(ASta2 - ASta);
    Assign(AEarth1);
    TAOHogoWidth &h1 = AEarth1.Hogo(), &h2 = AEarth2.Hogo();
    const TAOHogoWidth_Rec &r1 = *h1.Data(), &r2 = *h2.Data();
    TAOHogoWidth_Rec& r = *FHogo.Data();
    if (!h1.SameData(h2)) {
        if (r1.IsHogo == r2.IsHogo) {
            r.dWidth = L(r1.dWidth, r2.dWidth);
            r.dWidth1 = L(r1.dWidth1, r2.dWidth1);
            r.dSlope1 = L(r1.dSlope1, r2.dSlope1);
            r.dSlope2 = L(r1.dSlope2, r2.dSlope2);
            r.nSlpType1 = (r1.nSlpType1 != 0 || r2.nSlpType1 != 0) ? 1 : 0;
            r.nSlpType2 = (r1.nSlpType2 != 0 || r2.nSlpType2 != 0) ? 1 : 0;
        } else {
            // The missing strip counts as zero, so width and slopes fade: 4 at station 0 and none
            // at 20 gives 3 at station 5. The slope types come from the side that has the strip.
            const bool first = r1.IsHogo;
            const TAOHogoWidth_Rec& h = first ? r1 : r2;
            auto LL = [&](double v) { return first ? L(v, 0) : L(0, v); };
            r.IsHogo = true;
            r.dWidth = LL(h.dWidth);
            r.dWidth1 = LL(h.dWidth1);
            r.dSlope1 = LL(h.dSlope1);
            r.dSlope2 = LL(h.dSlope2);
            r.nSlpType1 = h.nSlpType1;
            r.nSlpType2 = h.nSlpType2;
        }
        TAOASC &c1 = h1.ASC(), &c2 = h2.ASC();
        if (c1.IsASC() || c2.IsASC()) {
            // An enabled bkStr holds the widths from before SetDataDaikeiEx reshaped them; unless
            // they are put back, the reshaped widths would be blended.
            for (TAOASC* c : {&c1, &c2})
                if (c->bkStr()->IsEnabled)
                    for (int i = 0; i < 10; ++i)
                        c->Data()->dWidth[i] = c->bkStr()->dWidth[i];
            const bool k1 = HasCurb(AEarth1), k2 = HasCurb(AEarth2);
            const TAOASC_Rec &a1 = *c1.Data(), &a2 = *c2.Data();
            TAOASC_Rec& a = *FHogo.ASC().Data();
            a.IsASC = true;
            a.IsMtUp = (k1 && a1.IsMtUp) || (k2 && a2.IsMtUp);
            a.IsSit = (k1 && a1.IsSit) || (k2 && a2.IsSit);
            // With IsMtUp on either side, IsSit follows the nearer definition alone, and one
            // without a curb counts as true.
            if ((a1.IsASC && a1.IsMtUp) || (a2.IsASC && a2.IsMtUp)) {
                const bool t1 = (k1 && a1.IsSit) || !a1.IsASC;
                const bool t2 = (k2 && a2.IsSit) || !a2.IsASC;
                a.IsSit = near1 ? t1 : t2;
            }
            a.dShift = L(k1 ? a1.dShift : 0, k2 ? a2.dShift : 0);
            std::int32_t t1 = a1.ASCType, t2 = a2.ASCType;
            // A side without a curb borrows the other's type, so distance settles only two real
            // curbs of different types.
            if (!k1)
                t1 = t2;
            if (!k2)
                t2 = t1;
            a.ASCType = t1 == t2 ? t1 : (near1 ? t1 : t2);
        }
    }
    const int n = std::min(AEarth1.FERSlpList.Count(), AEarth2.FERSlpList.Count());
    for (int i = 0; i < n; ++i) {
        const TAOERSlpData &d1 = AEarth1.FERSlpList[i], &d2 = AEarth2.FERSlpList[i];
        const TAOERSlpData_Rec &s1 = *d1.Data(), &s2 = *d2.Data();
        TAOERSlpData_Rec& s = *FERSlpList[i].Data();
        if (s1.TypeOfEarth == s2.TypeOfEarth) {
            s.nHeight = L(s1.nHeight, s2.nHeight);
            s.nSlp = L(s1.nSlp, s2.nSlp);
            s.hWidth = L(s1.hWidth, s2.hWidth);
            s.hSlp = L(s1.hSlp, s2.hSlp);
        } else {
            // Types differ, so the signed slope offsets are blended and turned back into ratio and
            // height. mkMori of height 4 at slope 1.5 against a rising tier of height 4 at slope 1
            // is (-6, -4) against (-4, 4); a quarter of the way W is -5.5 and H -2, hence mkMori,
            // height 2, slope 2.75.
            double w1 = 0, e1 = 0, w2 = 0, e2 = 0;
            d1.CalcNr(0, w1, e1);
            d2.CalcNr(0, w2, e2);
            const double W = L(w1, w2), H = L(e1, e2);
            if (s1.TypeOfEarth == mkFlat || s2.TypeOfEarth == mkFlat) {
                if (s1.TypeOfEarth == mkFlat)
                    s.TypeOfEarth = Sign(H) != Sign(e2) ? 1 - s2.TypeOfEarth : s2.TypeOfEarth;
                else
                    s.TypeOfEarth = Sign(H) != Sign(e1) ? 1 - s1.TypeOfEarth : s1.TypeOfEarth;
            } else {
                // If H matches neither sign, as at exactly 0 between -4 and 4, the type taken over
                // from AEarth1 stands.
                if (Sign(H) == Sign(e1))
                    s.TypeOfEarth = s1.TypeOfEarth;
                if (Sign(H) == Sign(e2))
                    s.TypeOfEarth = s2.TypeOfEarth;
            }
            s.nSlp = H == 0 ? 0 : std::fabs(W / H);
            s.nHeight = std::fabs(H);
        }
        s.kWidth = L(s1.kWidth, s2.kWidth);
        s.kSlp = L(s1.kSlp, s2.kSlp);
        s.kHeight = L(s1.kHeight, s2.kHeight);
    }
}

// Runs the plain blend, then redoes strip and curb for spans where one end lacks a part: its size
// can then be held instead of faded, and bSeparate reports that the ends differ in this way.
void TAOEarth::SetDataDaikeiEx(TAOEarth& AEarth1, TAOEarth& AEarth2, double ASta1, double ASta2, double ASta,
                               bool& bSeparate) {
    auto L = [&](double y1, double y2) { return Lerp(ASta1, y1, ASta2, y2, ASta); };
    bSeparate = false;
    TAOHogoWidth &h1 = AEarth1.Hogo(), &h2 = AEarth2.Hogo();
    const double W1 = h1.IsHogo() ? h1.Data()->dWidth : 0;
    SetDataDaikei(AEarth1, AEarth2, ASta1, ASta2, ASta);
    if (!IsHogo() || h1.SameData(h2))
        return;
    const TAOHogoWidth_Rec &r1 = *h1.Data(), &r2 = *h2.Data();
    TAOHogoWidth_Rec& r = *FHogo.Data();
    const bool bothHogo = r1.IsHogo && r2.IsHogo;
    if (!bothHogo)
        bSeparate = true;
    // flag names the side whose value was zero, 1 or 2. With W1 above zero, 0.5 against 0 stays
    // 0.5 over the whole span and sets flag 2; with W1 zero, or the part on both sides, the blend
    // is plain and flag 0.
    auto B = [&](double y1, double y2, bool both, int& flag) {
        flag = 0;
        if (both || W1 == 0)
            return L(y1, y2);
        if (y1 == 0 && y2 == 0)
            return 0.0;
        if (y1 == 0) {
            y1 = y2;
            flag = 1;
        } else if (y2 == 0) {
            y2 = y1;
            flag = 2;
        }
        bSeparate = bSeparate || flag != 0;
        return L(y1, y2);
    };
    // CalcHogoEdge runs a strip without a dWidth1 break at dSlope1 throughout, so that side's
    // dSlope1 is what meets the other side's dSlope2.
    auto secondSlope = [&](int flag) {
        if (flag == 0)
            return;
        double s1 = r1.dSlope1, s2 = r2.dSlope1;
        std::int32_t t1 = r1.nSlpType1, t2 = r2.nSlpType1;
        if (flag == 1) {
            s2 = r2.dSlope2;
            t2 = r2.nSlpType2;
        } else {
            s1 = r1.dSlope2;
            t1 = r1.nSlpType2;
        }
        r.dSlope2 = L(s1, s2);
        // The distances are signed, so the nearer type is picked only for ASta1 <= ASta <= ASta2;
        // a tie takes the second.
        r.nSlpType2 = t1 == t2 ? t1 : (ASta2 - ASta > ASta - ASta1 ? t1 : t2);
    };
    int flag = 0;
    r.dWidth = B(r1.IsHogo ? r1.dWidth : 0, r2.IsHogo ? r2.dWidth : 0, bothHogo, flag);
    r.dWidth1 = B(r1.IsHogo ? r1.dWidth1 : 0, r2.IsHogo ? r2.dWidth1 : 0, bothHogo, flag);
    secondSlope(flag);
    TAOASC& asc = FHogo.ASC();
    if (!asc.IsASC())
        return;
    if (!(h1.IsAsc() && h2.IsAsc()))
        bSeparate = true;
    const bool k1 = HasCurb(AEarth1), k2 = HasCurb(AEarth2), both = k1 && k2;
    const TAOASC_Rec &a1 = *h1.ASC().Data(), &a2 = *h2.ASC().Data();
    TAOASC_Rec& a = *asc.Data();
    a.dShift = B(k1 ? a1.dShift : 0, k2 ? a2.dShift : 0, both, flag);
    secondSlope(flag);
    for (int i = 0; i < 10; ++i) {
        int f = 0;
        a.dWidth[i] = B(k1 ? a1.dWidth[i] : 0, k2 ? a2.dWidth[i] : 0, both, f);
    }
    double top[10];
    for (int i = 0; i < 10; ++i) {
        const double v1 = k1 ? a1.dHeight[i] : 0, v2 = k2 ? a2.dHeight[i] : 0;
        a.dHeight[i] = L(v1, v2);
        top[i] = std::max(v1, v2);
    }
    TAOASCstr_Rec& bk = *asc.bkStr();
    if (!(h1.ASC().bkStr()->IsEnabled && h2.ASC().bkStr()->IsEnabled)) {
        // Taken before the widths are reshaped below, so bkStr keeps the blended widths along with
        // the full heights from top.
        bk = a.GetbkStr();
        bk.IsEnabled = true;
        for (int i = 0; i < 10; ++i)
            bk.dHeight[i] = top[i];
    }
    if (a.IsMtUp && a.ASCType >= 0 && a.ASCType <= 2) {
        // k is the index of the flat top in dWidth and k + 1 that of the side behind it: type 0
        // has one width ahead of the top, types 1 and 2 have two.
        const int k = a.ASCType == 0 ? 1 : 2;
        const double B0 = bk.dHeight[0] + bk.dHeight[1];
        double E = a.dHeight[0] + a.dHeight[1];
        const double G = a.dHeight[2];
        if (E + G > bk.dHeight[2]) {
            a.dHeight[2] = bk.dHeight[2];
            E = E + bk.dHeight[2] - G;
        }
        // The side behind the top is cut at height E and its lost width goes to the top, so the
        // sum stays: B0 20, E 10, side 4 and top 5 give m 2 and top 7.
        const double m = Lerp(0, 0, B0, a.dWidth[k + 1], E);
        a.dWidth[k] = a.dWidth[k] + a.dWidth[k + 1] - m;
        a.dWidth[k + 1] = m;
    }
}

} // namespace kel
