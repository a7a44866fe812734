// Heights of the finished surface across a cross-section: the planned
// height applies at the planned-height position and is carried across the
// components by their widths and cross slopes, plus the step heights.
#include <cmath>

#include "alignment/Sorvan.h"
#include "alignment/internal/OfkTables.h"
#include "alignment/internal/SyuXyd.h"
#include "platform/sys/CBoundary.h"

namespace kel::sorvan {

namespace {

constexpr double kTiny = 1e-9;

// Height at section offset d starting from h0 at the section centre.
double HeightAcross(double h0, const AreaView& a, double sta, double d) {
    if (!a.Present() || !a.HasMaster())
        return h0;
    int side = d < 0 ? 0 : 1;
    std::vector<double> k, f;
    AreaSlopes(side, a, sta, k);
    AreaOffsets(side, a, sta, f);
    double h = h0;
    if (std::fabs(d) > kTiny) {
        int n = a.Components(side);
        double prev = 0;
        for (int c = 0; c < n; ++c) {
            bool inside = side == 0 ? f[c] >= d : d >= f[c];
            if (inside) {
                h += 0.01 * (f[c] - prev) * k[c];
                prev = f[c];
            } else {
                h += 0.01 * (d - prev) * k[c];
                break;
            }
        }
    }
    return h;
}

// Centre height that puts the planned-height position p at H.
double CentreHeight(double H, const AreaView& a, double sta, double p) {
    double t = HeightAcross(H, a, sta, p);
    return H + (H - t);
}

double PlannedHeight(const SyuView& s, const TTeskJSF_BLOCK* jsf, double sta) {
    double kh, ph, g;
    ProfileAt(s, jsf, sta, kh, ph, g);
    return ph;
}

// The two heights at section offset e of side s (k < 0: component found).
void StepHeights(int s, double H, const OfkBlockView& b, double sta, double e, bool stepFlag, int k,
                 double out[2]) {
    out[0] = out[1] = H;
    if (b.Count() <= 0)
        return;
    AreaView a(b.AreaAt(b.AreaIndexAt(sta)));
    int n = a.Components(s);
    if (n <= 0)
        return;
    std::vector<double> slopes, f;
    AreaSlopes(s, a, sta, slopes);
    AreaOffsets(s, a, sta, f);
    if (k < 0) {
        k = n - 1;
        for (int i = 0; i < n; ++i) {
            if (std::fabs(f[i] - e) < kTiny || std::fabs(f[i]) > std::fabs(e)) {
                k = i;
                break;
            }
        }
    }
    if (k >= n)
        k = n - 1;
    double ps = PhPosition(s, a, sta);
    double C = CentreHeight(H, a, sta, ps);
    double h = HeightAcross(C, a, sta, e);
    std::int32_t word = a.Raw().PH.Mode[0];
    if ((word & 0xFF) == 3 && (word & 0xFF00) == 0) {
        double bsh = a.ShiftAt(sta);
        double q = ps + bsh;
        double s0 = slopes[0];
        if (s == 0 && q > bsh)
            h = HeightAcross(H - (q - bsh) * s0 * 0.01, a, sta, e);
        else if (s == 1 && bsh > q)
            h = HeightAcross(H + (bsh - q) * s0 * 0.01, a, sta, e);
    }
    double base = h;
    double m = a.StepHeight(s, k);
    double m2 = k + 1 < n ? a.StepHeight(s, k + 1) : m;
    if (std::fabs(e - f[k]) < kTiny) {
        if (stepFlag && a.Kind(s, k) == AWRTP_CT) {
            if (std::fabs(m - m2) < kTiny) {
                out[0] = out[1] = base + m;
            } else if (std::fabs(m) < kTiny || std::fabs(m2) < kTiny) {
                out[0] = base + m2;
                out[1] = base + m;
            } else {
                out[0] = base + m;
                out[1] = base + m2;
            }
        } else {
            out[0] = base + m;
            out[1] = base + m2;
        }
    } else {
        out[0] = out[1] = base + m;
    }
}

void PutPair(double* out, double a, double b) {
    StoreAt<double>(out, 0, a);
    StoreAt<double>(out, 1, b);
}

std::int32_t OfkHeight(const TTeskSYU* syu, const TTeskJSF_BLOCK* jsf, const TTeskOFK_BLOCK* ofk, double sta,
                       double offset, bool type1, double* out) {
    if (!out)
        return kNoData;
    PutPair(out, 0, 0);
    SyuView s(syu);
    if (!s.Present() || !(sta >= s.Ssta() && sta <= s.Esta()))
        return kNoData;
    double H = PlannedHeight(s, jsf, sta);
    PutPair(out, H, H);
    if (!ofk || (type1 && std::fabs(offset) < kTiny))
        return kOk;
    OfkBlockView b(ofk);
    if (b.Count() <= 0)
        return kOk;
    AreaView a(b.AreaAt(b.AreaIndexAt(sta)));
    double d = offset - a.ShiftAt(sta);
    double r[2] = {H, H};
    if (std::fabs(d) < kTiny) {
        if (type1)
            return kOk;
        double l[2];
        StepHeights(0, H, b, sta, 0.0, false, -1, l);
        StepHeights(1, H, b, sta, 0.0, false, -1, r);
        PutPair(out, l[0], r[1]);
        return kOk;
    }
    int side = d < 0 ? 0 : 1;
    if (a.Components(side) <= 0)
        return kOk;
    StepHeights(side, H, b, sta, d, type1, -1, r);
    PutPair(out, r[0], r[1]);
    return kOk;
}

std::int32_t OfkBreakHeight(const TTeskSYU* syu, const TTeskJSF_BLOCK* jsf, const TTeskOFK_BLOCK* ofk,
                            double sta, std::int32_t idx, bool stepFlag, double* out) {
    if (!out)
        return kNoData;
    PutPair(out, 0, 0);
    SyuView s(syu);
    if (!s.Present() || !(sta >= s.Ssta() && sta <= s.Esta()))
        return kNoData;
    double H = PlannedHeight(s, jsf, sta);
    PutPair(out, H, H);
    OfkBlockView b(ofk);
    if (!ofk || b.Count() <= 0)
        return kOk;
    AreaView a(b.AreaAt(b.AreaIndexAt(sta)));
    int nL = a.Components(0), nR = a.Components(1);
    if (idx < 0 || idx > nL + nR)
        return kOk;
    double r[2] = {H, H};
    if (idx == nL) {
        double l[2];
        StepHeights(0, H, b, sta, 0.0, stepFlag, -1, l);
        StepHeights(1, H, b, sta, 0.0, stepFlag, -1, r);
        PutPair(out, l[0], r[1]);
        return kOk;
    }
    int side = idx < nL ? 0 : 1;
    int comp = idx < nL ? nL - idx - 1 : idx - nL - 1;
    std::vector<double> f;
    AreaOffsets(side, a, sta, f);
    StepHeights(side, H, b, sta, f[comp], stepFlag, comp, r);
    PutPair(out, r[0], r[1]);
    return kOk;
}

} // namespace

} // namespace kel::sorvan

using namespace kel;
using namespace kel::sorvan;

extern "C" {

KEL_EXPORT std::int32_t orvArea_h(TTeskSYU* Syu, TTeskJSF_BLOCK* Jsf, TTeskOFK_AREA* Area, double Sta,
                                  double Offset, double* Heights) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        if (!Heights)
            return kNoData;
        PutPair(Heights, 0, 0);
        SyuView s(Syu);
        if (!s.Present())
            return kNoData;
        double sta = std::min(std::max(Sta, s.Ssta()), s.Esta());
        double H = PlannedHeight(s, Jsf, sta);
        PutPair(Heights, H, H);
        AreaView a(Area);
        if (!a.Present() || !a.HasMaster())
            return kNoData;
        if (std::fabs(Offset) < kTiny)
            return kOk;
        double d = Offset - a.ShiftAt(sta);
        int side = d < 0 ? 0 : 1;
        if (a.Components(side) <= 0 || std::fabs(d) < kTiny)
            return kOk;
        double p0 = PhPosition(0, a, sta), p1 = PhPosition(1, a, sta);
        double p = side == 0 ? (p0 > 0 ? p1 : p0) : (p1 < 0 ? p0 : p1);
        double C = CentreHeight(H, a, sta, p);
        double h = HeightAcross(C, a, sta, d);
        PutPair(Heights, h, h);
        return kOk;
    });
}

KEL_EXPORT std::int32_t orvOfk_h(TTeskSYU* Syu, TTeskJSF_BLOCK* Jsf, TTeskOFK_BLOCK* Ofk, double Sta,
                                 double Offset, double* Heights) {
    return kel::CBoundary(kNoData, [&] { return OfkHeight(Syu, Jsf, Ofk, Sta, Offset, true, Heights); });
}

KEL_EXPORT std::int32_t orvOfk_h2(TTeskSYU* Syu, TTeskJSF_BLOCK* Jsf, TTeskOFK_BLOCK* Ofk, double Sta,
                                  double Offset, double* Heights) {
    return kel::CBoundary(kNoData, [&] { return OfkHeight(Syu, Jsf, Ofk, Sta, Offset, false, Heights); });
}

KEL_EXPORT std::int32_t orvOfk_hh(TTeskSYU* Syu, TTeskJSF_BLOCK* Jsf, TTeskOFK_BLOCK* Ofk, double Sta,
                                  std::int32_t Break, double* Heights) {
    return kel::CBoundary(kNoData, [&] { return OfkBreakHeight(Syu, Jsf, Ofk, Sta, Break, true, Heights); });
}

KEL_EXPORT std::int32_t orvOfk_hh2(TTeskSYU* Syu, TTeskJSF_BLOCK* Jsf, TTeskOFK_BLOCK* Ofk, double Sta,
                                   std::int32_t Break, double* Heights) {
    return kel::CBoundary(kNoData, [&] { return OfkBreakHeight(Syu, Jsf, Ofk, Sta, Break, false, Heights); });
}

} // extern "C"
