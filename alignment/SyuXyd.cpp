// Station to coordinates: centre-line and offset-line points, skew points,
// profile heights and cross slopes at a station.
#include <cmath>

#include "alignment/Sorvan.h"
#include "alignment/internal/OfkTables.h"
#include "alignment/internal/SyuFrame.h"
#include "alignment/internal/SyuXyd.h"
#include "platform/mathul/MathulElement.h"
#include "platform/sys/CBoundary.h"

namespace kel::sorvan {

__thread void* tSyuSearchState = nullptr;

namespace {

// The fields of a result record, in its order, each stored by itself: each
// load matches the store that wrote the field (a copy of the packed record
// in wider pieces would wait on those stores).
void PutFields(TTeskXYD* out, double sta, std::int32_t nn, double xc, double yc, double sc, double rx,
               double dd, double sx, double xx, double yy, double ss, double dx) {
    unsigned char* o = reinterpret_cast<unsigned char*>(out);
    const auto put = [o](std::size_t off, double v) { std::memcpy(o + off, &v, sizeof v); };
    put(offsetof(TTeskXYD, sta), sta);
    std::memcpy(o + offsetof(TTeskXYD, nn), &nn, sizeof nn);
    put(offsetof(TTeskXYD, xc), xc);
    put(offsetof(TTeskXYD, yc), yc);
    put(offsetof(TTeskXYD, sc), sc);
    put(offsetof(TTeskXYD, rx), rx);
    put(offsetof(TTeskXYD, dd), dd);
    put(offsetof(TTeskXYD, sx), sx);
    put(offsetof(TTeskXYD, xx), xx);
    put(offsetof(TTeskXYD, yy), yy);
    put(offsetof(TTeskXYD, ss), ss);
    put(offsetof(TTeskXYD, dx), dx);
}

} // namespace

// Hands a result out with its points exchanged into surveying order.
void PutXyd(const TTeskXYD& r, TTeskXYD* out) {
    PutFields(out, r.sta, r.nn, r.yc, r.xc, r.sc, r.rx, r.dd, r.sx, r.yy, r.xx, r.ss, r.dx);
}

namespace {

// The element of a row as the evaluations use it: the entry of the
// thread's table of the alignment's rows where there is one, else the
// element record, found in the math library's cache.
struct RowElement {
    mathul::TElementTable* table = nullptr;
    int index = 0;
    const void* row = nullptr; // with a table: the row, checked in place
    double len = 0;
    TSENKEId elem; // without one
    double Len() const { return len; }
    // The centre-line point at dist along the element (math frame).
    std::int32_t Centre(double dist, double& x, double& y, double& s) const {
        if (table)
            return table->XYDOfRecord<SyuView::kMathKeyLayout>(index, row, dist, &x, &y, &s);
        return mathul::SenkeiXYD(kMathAxis, &elem, nullptr, dist, &x, &y, &s);
    }
    // The centre and the point of the piece p at dist (mathul::SenkeiXYDPair).
    std::int32_t Pair(const THEIKOUd& p, double dist, double* c, double* o, std::int32_t* crc) const {
        if (table)
            return table->XYDPairOfRecord<SyuView::kMathKeyLayout>(index, row, &p, dist, c, o, crc);
        return mathul::SenkeiXYDPair(kMathAxis, &elem, &p, dist, c, o, crc);
    }
};

// Common start of the station evaluations: snap, element index, element
// and distance along it.
[[gnu::always_inline]] inline std::int32_t Locate(const SyuView& a, double& sta, TTeskXYD& r,
                                                  RowElement& elem, double& dist, const HeiView* h) {
    if (a.Count() <= 0)
        return kNoData;
    sta = a.SnapToRows(sta);
    if (h && h->Present()) {
        double first = h->Item(0).lsta1;
        double last = h->Item(h->Count() - 1).lsta2;
        if (std::fabs(sta - first) < kSnapTol && !(sta > first))
            sta = first;
        if (std::fabs(sta - last) < kSnapTol && !(sta < last))
            sta = last;
    }
    r.sta = sta;
    int i = 0;
    if (!a.ElementIndexAt(sta, i))
        return kNoData;
    r.nn = i;
    double rowSta = 0;
    elem.table = a.RowElements();
    elem.index = i;
    if (elem.table) {
        elem.row = a.RowBytes(i);
        rowSta = a.StaOf(i);
        elem.len = a.LenOf(i);
    } else {
        a.MathElement(i, elem.elem, rowSta, elem.len);
    }
    dist = sta - rowSta;
    if (elem.len < 0)
        dist = -dist;
    return kOk;
}

// A value the callee has just stored, read by a load of its own: two such
// neighbours copied by one wider load would wait for both stores.
inline double Loaded(double v) {
    asm("" : "+x"(v));
    return v;
}

// The centre-line point at dist along the element into r (math frame).
std::int32_t CentreAt(const RowElement& elem, double dist, TTeskXYD& r) {
    double x = 0, y = 0, s = 0;
    const std::int32_t rc = elem.Centre(dist, x, y, s);
    r.xc = Loaded(x);
    r.yc = Loaded(y);
    r.sc = Loaded(s);
    return rc;
}

// The item of the offset line at the station and its piece on the element
// (local positions from the element's start, negated when it is reversed),
// with the offset there; kNoData where the line has none.
std::int32_t OffsetPieceAt(const SyuView& a, const HeiView& h, const RowElement& elem, double sta,
                           THEIKOUd& p, double& dd) {
    if (!h.Present())
        return kNoData;
    double A = h.Item(0).lsta1;
    double B = h.Item(h.Count() - 1).lsta2;
    // The first row whose sta reaches the station, as Locate found it for
    // the element (the element before that row; the last one where none
    // does).
    const int e = elem.index + 1 < a.Count() ? elem.index + 1 : -1;
    if (e < 0)
        return kNoData;
    if (h.Flg() != 0 && (sta < A || sta > B))
        return kNoData;
    double base = a.StaOf(e - 1);
    double l1 = base, l2 = a.StaOf(e);
    for (int k = 0; k < h.Count(); ++k) {
        HeiItem it = h.Item(k);
        if (!(it.lsta1 - kSnapTol <= sta && sta <= it.lsta2 + kSnapTol))
            continue;
        dd = Interp(it, sta);
        if (it.lsta1 > l1)
            l1 = it.lsta1;
        if (it.lsta2 < l2)
            l2 = it.lsta2;
        p = THEIKOUd{};
        p.SetData(l1 - base, Interp(it, l1), l2 - base, Interp(it, l2));
        if (elem.Len() < 0) {
            p.l1 = -p.l1;
            p.l2 = -p.l2;
        }
        return kOk;
    }
    return kNoData;
}

// The centre-line point where no offset line is given, copied as the
// offset point (offset 0). Inlined into the export's centre-line path, so
// that the alignment's view is set up in registers there.
[[gnu::always_inline]] inline std::int32_t CentreToXyd(const SyuView& a, const HeiView* h, double sta,
                                                       TTeskXYD& r) {
    RowElement elem;
    double dist = 0;
    std::int32_t rc = Locate(a, sta, r, elem, dist, h);
    if (rc != kOk)
        return rc;
    double x = 0, y = 0, s = 0;
    rc = elem.Centre(dist, x, y, s);
    r.xc = r.xx = Loaded(x);
    r.yc = r.yy = Loaded(y);
    r.sc = r.ss = Loaded(s);
    r.dd = 0;
    return rc;
}

} // namespace

std::int32_t StationToXyd(const SyuView& a, const HeiView* h, double sta, TTeskXYD& r) {
    if (!h || !h->Given())
        return CentreToXyd(a, h, sta, r);
    RowElement elem;
    double dist = 0;
    std::int32_t rc = Locate(a, sta, r, elem, dist, h);
    if (rc != kOk)
        return rc;
    THEIKOUd p{};
    double dd = 0;
    const std::int32_t prc = OffsetPieceAt(a, *h, elem, sta, p, dd);
    if (prc == kOk) {
        // The centre and the offset point from one evaluation; the centre's
        // failure stops before the offset, as evaluated one after the other.
        double c[3] = {0, 0, 0}, o[3] = {0, 0, 0};
        std::int32_t crc = kOk;
        rc = elem.Pair(p, dist, c, o, &crc);
        r.xc = Loaded(c[0]);
        r.yc = Loaded(c[1]);
        r.sc = Loaded(c[2]);
        if (crc != kOk)
            return crc;
        r.dd = dd;
        r.xx = Loaded(o[0]);
        r.yy = Loaded(o[1]);
        r.ss = Loaded(o[2]);
        return rc;
    }
    rc = CentreAt(elem, dist, r);
    // No offset line at the station.
    return rc != kOk ? rc : prc;
}

std::int32_t SkewPointAt(const SyuView& a, double sta, double offset, double angle, TTeskXYD& r) {
    if (a.Count() <= 0)
        return kNoData; // nothing written beyond the zero fill
    r.dx = offset;
    RowElement elem;
    double dist = 0;
    std::int32_t rc = Locate(a, sta, r, elem, dist, nullptr);
    if (rc != kOk)
        return rc;
    rc = CentreAt(elem, dist, r);
    if (rc != kOk)
        return rc; // the point could not be evaluated: report it
    const double halfPi = std::acos(-1.0) / 2;
    r.sx = nubNormRadd(nubNormRadd(r.sc + nubSgnd(offset) * halfPi) + nubNormRadd(angle));
    double px = 0, py = 0;
    rc = nubXY2Gbld(kMathAxis, r.xc, r.yc, r.sx, std::fabs(offset), 0.0, &px, &py);
    r.xx = px;
    r.yy = py;
    return rc;
}

std::int32_t ProfileAt(const SyuView& a, const TTeskJSF_BLOCK* jsf, double sta, double& kh, double& ph,
                       double& grad) {
    kh = ph = grad = 0;
    if (!a.Present() || !jsf)
        return kNoData;
    TTeskJSF_BLOCK b = LoadRecord<TTeskJSF_BLOCK>(jsf);
    int n = b.Data ? b.nn : 0;
    if (n < 2)
        return kNoData;
    double lo = std::min(a.Ssta(), b.ssta), hi = std::max(a.Esta(), b.esta);
    if (lo > hi)
        std::swap(lo, hi);
    if (!(sta >= lo && sta <= hi))
        return kNoData;
    auto P = [&](int k) { return LoadAt<TTeskJSF_DATA>(b.Data, k); };
    double shift = 0;
    if (b.SHIFT)
        for (int k = 0; k < b.snn; ++k) {
            TTeskJSF_SHIFT s = LoadAt<TTeskJSF_SHIFT>(b.SHIFT, k);
            if (s.sta > sta)
                break;
            shift += s.hs;
        }
    auto gradient = [&](int k) {
        TTeskJSF_DATA p = P(k), q = P(k + 1);
        double g = 0;
        nubJyuKoubaid(p.hyoko, q.sta - p.sta, q.hyoko, &g);
        return g;
    };
    int k;
    if (sta <= P(1).sta)
        k = 0;
    else if (sta >= P(n - 2).sta)
        k = n - 2;
    else {
        int lo2 = 1, hi2 = n - 2; // last k with Pk.sta <= sta
        while (lo2 < hi2) {
            int mid = lo2 + (hi2 - lo2 + 1) / 2;
            if (P(mid).sta <= sta)
                lo2 = mid;
            else
                hi2 = mid - 1;
        }
        // Points out of station order can leave the search past the last
        // segment (two points, the station between them in reverse order).
        k = std::min(lo2, n - 2);
        // the first k with Pk.sta <= sta <= Pk+1.sta
        while (k > 1 && P(k - 1).sta <= sta && sta <= P(k).sta)
            --k;
    }
    TTeskJSF_DATA pk = P(k), pk1 = P(k + 1);
    double g = gradient(k);
    double h = (k == 0) ? shift + pk1.hyoko - (pk1.sta - sta) * g * 0.01
                        : shift + pk.hyoko + (sta - pk.sta) * g * 0.01;
    double corr = 0, gr = g;
    auto correction = [&](const TTeskJSF_DATA& cp, double delta, double f) {
        if (b.vflg == 2) {
            if (!(cp.vcr > 0))
                return 0.0;
            return std::floor(f * f * 0.5 / cp.vcr * 1000 + 0.5) * 0.001 * Sgn(delta);
        }
        return delta * f * f / cp.vcl * 0.005;
    };
    double E = pk.sta + pk.vcl / 2;
    double S = pk1.sta - pk1.vcl / 2;
    if (k > 0 && pk.vcl > 0 && sta < E) {
        double g0 = gradient(k - 1);
        double f = E - sta;
        corr = correction(pk, g - g0, f);
        gr = g + (g0 - g) / pk.vcl * f;
    } else if (k + 1 < n - 1 && pk1.vcl > 0 && sta > S) {
        double g1 = gradient(k + 1);
        double f = sta - S;
        corr = correction(pk1, g1 - g, f);
        gr = g + (g1 - g) / pk1.vcl * f;
    }
    kh = h;
    ph = h + corr;
    grad = gr;
    return kOk;
}

namespace {

// The result is written once, whole (zero where nothing was computed);
// should the work throw, it is left zeroed.
std::int32_t SyuXYD1Core(TTeskSYU* Syu, TTeskHEI_BLOCK* Block, double Sta, TTeskXYD* Xyd) {
    if (!Xyd)
        return kNoData;
    if (!Block) {
        // The centre line alone: only the station, the element and the
        // point are ever computed (the offset point is the centre, offset
        // and skew fields 0), so only they are cleared first.
        TTeskXYD r;
        r.sta = 0;
        r.nn = 0;
        r.xc = r.yc = r.sc = 0;
        try {
            SyuView a(Syu);
            const std::int32_t rc = a.HasData() ? CentreToXyd(a, nullptr, Sta, r) : kNoData;
            PutFields(Xyd, r.sta, r.nn, r.yc, r.xc, r.sc, 0, 0, 0, r.yc, r.xc, r.sc, 0);
            return rc;
        } catch (...) {
            std::memset(Xyd, 0, sizeof(TTeskXYD));
            throw;
        }
    }
    TTeskXYD r{};
    try {
        SyuView a(Syu);
        std::int32_t rc = kNoData;
        if (a.HasData()) {
            HeiView h(Block);
            rc = StationToXyd(a, Block ? &h : nullptr, Sta, r);
        }
        PutXyd(r, Xyd);
        return rc;
    } catch (...) {
        std::memset(Xyd, 0, sizeof(TTeskXYD));
        throw;
    }
}

} // namespace

std::int32_t SyuXYD1(TTeskSYU* Syu, TTeskHEI_BLOCK* Block, double Sta, TTeskXYD* Xyd) noexcept {
    try {
        return SyuXYD1Core(Syu, Block, Sta, Xyd);
    } catch (...) {
        return kNoData;
    }
}

} // namespace kel::sorvan

using namespace kel;
using namespace kel::sorvan;

extern "C" {

KEL_EXPORT std::int32_t orvSyuXYD1(TTeskSYU* Syu, TTeskHEI_BLOCK* Block, double Sta, TTeskXYD* Xyd) {
    return kel::CBoundary(kNoData, [&] { return SyuXYD1Core(Syu, Block, Sta, Xyd); });
}

KEL_EXPORT std::int32_t orvSyuXYD2(TTeskSYU* Syu, double Sta, double Dist, double Angle, TTeskXYD* Xyd) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        if (!Xyd)
            return kNoData;
        TTeskXYD r{};
        std::memset(Xyd, 0, sizeof(TTeskXYD));
        SyuView a(Syu);
        if (!a.HasData())
            return kNoData;
        std::int32_t rc = SkewPointAt(a, Sta, Dist, Angle, r);
        PutXyd(r, Xyd);
        return rc;
    });
}

KEL_EXPORT std::int32_t orvSyuXYD3(TTeskSYU* Syu, TTeskJSF_BLOCK* Jsf, double Sta, double* GradeHeight,
                                   double* Height, double* Gradient) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        double kh, ph, g;
        std::int32_t rc = ProfileAt(SyuView(Syu), Jsf, Sta, kh, ph, g);
        if (GradeHeight)
            StoreAt<double>(GradeHeight, 0, kh);
        if (Height)
            StoreAt<double>(Height, 0, ph);
        if (Gradient)
            StoreAt<double>(Gradient, 0, g);
        return rc;
    });
}

KEL_EXPORT std::int32_t orvSyuXYD3_Plot(TTeskSYU* Syu, TTeskJSF_BLOCK* Jsf, double Sta, double* GradeHeight,
                                        double* Height, double* Gradient) {
    return kel::CBoundary(kNoData, [&] { return orvSyuXYD3(Syu, Jsf, Sta, GradeHeight, Height, Gradient); });
}

KEL_EXPORT std::int32_t orvSyuXYD4(TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, double Sta, double* Result) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        if (!Syu || !Ofk || !Result)
            return kNoData;
        OfkBlockView blk(Ofk);
        if (blk.Count() <= 0)
            return kNoData; // a block without areas
        AreaView area(blk.AreaAt(blk.AreaIndexAt(Sta)));
        if (!area.HasMaster())
            return kNoData;
        double out[6] = {0, 0, 0, 0, 0, 0};
        for (int side = 0; side < 2; ++side) {
            int n = area.Components(side);
            for (int c = 0; c < n; ++c) {
                std::int32_t kind = area.Kind(side, c);
                int slot = -1;
                if (kind == AWRTP_CT || kind == AWRTP_SY || kind == AWRTP_RS || kind == AWRTP_CS)
                    slot = side == 0 ? 2 : 3;
                else if (kind == AWRTP_RO)
                    slot = side == 0 ? 1 : 4;
                else if (kind == AWRTP_HG)
                    slot = side == 0 ? 0 : 5;
                if (slot >= 0)
                    out[slot] = area.SlopeAt(side, c, Sta);
            }
        }
        for (int i = 0; i < 6; ++i)
            StoreAt<double>(Result, i, out[i]);
        return kOk;
    });
}

} // extern "C"
