#include "viewer/routecache/OfkSingleData.h"

#include "alignment/Sorvan.h"
#include "core/records/OfkAreaIndex.h"
#include "platform/mathul/Mathul.h"
#include "viewer/routecache/internal/NumText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kel {

namespace {

constexpr std::int32_t kAwrtpMedian = 1;
constexpr std::int32_t kAwrtpSurface = 18;
constexpr std::int32_t kAwrtpHogo = 64;

int KindOf(const TTeskOFK_MST_BLOCK* m, int q, int pos) {
    if (!m || !m->DATA[q].AWRTP)
        return 0;
    return m->DATA[q].AWRTP[pos];
}

double StepOf(const TTeskOFK_MST_BLOCK* m, int q, int pos) {
    if (!m || !m->DATA[q].mh)
        return 0.0;
    return m->DATA[q].mh[pos];
}

// Grade in percent between two profile points (0 for a zero run).
double Grade(const TTeskJSF_DATA& a, const TTeskJSF_DATA& b) {
    const double run = b.sta - a.sta;
    return run != 0 ? (b.hyoko - a.hyoko) / run * 100.0 : 0.0;
}

double ExtrapolateProfile(const TTeskJSF_BLOCK* jsf, double sta) {
    if (!jsf || jsf->nn <= 0 || !jsf->Data)
        return 0.0;
    const TTeskJSF_DATA* d = jsf->Data;
    const int n = jsf->nn;
    const double start = jsf->flg == 0 ? d[0].sta : jsf->ssta;
    if (sta < start) {
        const double g = n >= 2 ? Grade(d[0], d[1]) : 0.0;
        return d[0].hyoko + (sta - d[0].sta) * g / 100.0;
    }
    const double g = n >= 2 ? Grade(d[n - 2], d[n - 1]) : 0.0;
    return d[n - 1].hyoko + (sta - d[n - 1].sta) * g / 100.0;
}

// A fixed-capacity outline; the interpolation path needs no allocation.
struct Outline {
    static constexpr int kCap = 4 * kOfkSingleMax + 8;
    double x[kCap];
    double y[kCap];
    int n = 0;
    void Add(double px, double py) {
        if (n < kCap) {
            x[n] = px;
            y[n] = py;
            ++n;
        }
    }
    void Reverse() {
        std::reverse(x, x + n);
        std::reverse(y, y + n);
    }
    // Inserts in x order unless a point with that x exists.
    void InsertX(double px, double py) {
        int i = 0;
        while (i < n && x[i] < px)
            ++i;
        if (i < n && x[i] == px)
            return;
        if (n >= kCap)
            return;
        for (int k = n; k > i; --k) {
            x[k] = x[k - 1];
            y[k] = y[k - 1];
        }
        x[i] = px;
        y[i] = py;
        ++n;
    }
    double YAt(double px) const {
        if (n == 0)
            return 0.0;
        if (px <= x[0])
            return y[0];
        if (px >= x[n - 1])
            return y[n - 1];
        int i = 1;
        while (i < n && x[i] < px)
            ++i;
        if (x[i] == px)
            return y[i];
        const double dx = x[i] - x[i - 1];
        if (dx == 0)
            return y[i];
        return y[i - 1] + (y[i] - y[i - 1]) * (px - x[i - 1]) / dx;
    }
};

} // namespace

int TOfkSingleData::Count(int side) const {
    if (!MST || !OfkBlock)
        return 0;
    const int n = MST->DATA[side == 0 ? 0 : 1].nl;
    return n > 0 && n <= kOfkSingleMax ? n : 0;
}

bool TOfkSingleData::IsPhMode3() const {
    if (!OFKArea)
        return false;
    const std::int32_t w = OFKArea->PH.Mode[0];
    return (w & 0xFF) == 3 && ((w >> 8) & 0xFF) == 0;
}

bool TOfkSingleData::IsFlatCrown() const {
    return IsPhMode3() && OFKArea->PH.DATA.clFlg != 0;
}

namespace {

// Height at offset v from the shift point, walking from base a at 0.
double Walk(const TOfkSingleData& r, double a, double v) {
    if (std::fabs(v) <= 1e-8)
        return a;
    const int q = v >= 0 ? 1 : 0;
    const int n = r.Count(q);
    double h = a, prev = 0;
    for (int pos = 0; pos < n; ++pos) {
        const double brk = r.fuku[q][pos];
        const bool beyond = q == 0 ? v <= brk : v >= brk;
        if (beyond) {
            h += (brk - prev) * r.FukuK[q][pos] / 100.0;
            prev = brk;
            continue;
        }
        return h + (v - prev) * r.FukuK[q][pos] / 100.0;
    }
    return h;
}

// The side-height rule: the section hung on the planned-height point of side c.
double SideHeight(const TOfkSingleData& r, int c, double b) {
    if (r.IsPhMode3() && ((c == 0 && r.phd[0] > 0) || (c == 1 && r.phd[1] < 0)))
        return Walk(r, r.clJH - r.phd[c] * r.FukuK[c][0] / 100.0, b);
    const double d = Walk(r, r.clJH, r.phd[c]);
    return Walk(r, 2 * r.clJH - d, b);
}

void BuildOutline(const TOfkSingleData& r, int LRMode, bool isMh, Outline& o) {
    o.n = 0;
    if (!r.OfkBlock || r.Err) {
        o.Add(0, r.clJH);
        o.Add(0, r.clJH);
        return;
    }
    for (int q = 0; q < 2; ++q) {
        const int n = r.Count(q);
        if (n > 0) {
            if (r.bCLNon)
                o.Add(r.shift, isMh ? r.fclh[q] : r.fclh0[q]);
            for (int pos = 0; pos < n; ++pos) {
                const double px = r.shift + r.fuku[q][pos];
                if (isMh) {
                    o.Add(px, r.fukuh[q][pos][0]);
                    o.Add(px, r.fukuh[q][pos][1]);
                } else {
                    o.Add(px, r.fukuh0[q][pos]);
                }
            }
        }
        if (q == 0)
            o.Reverse();
    }
    if (r.IsFlatCrown())
        for (int k = 0; k < 2; ++k)
            if (r.phdFlg[k])
                o.InsertX(r.shift + r.phd[k], isMh ? r.phdh[k] : r.clJH);
    if (LRMode == 0 || LRMode == 1) {
        int keep = 0;
        for (int i = 0; i < o.n; ++i) {
            const bool in = LRMode == 0 ? o.x[i] <= r.shift : o.x[i] >= r.shift;
            if (in) {
                o.x[keep] = o.x[i];
                o.y[keep] = o.y[i];
                ++keep;
            }
        }
        o.n = keep;
        if (LRMode == 0)
            o.Reverse();
        if (o.n >= 2 && o.x[0] == o.x[1]) {
            for (int i = 1; i < o.n; ++i) {
                o.x[i - 1] = o.x[i];
                o.y[i - 1] = o.y[i];
            }
            --o.n;
        }
    }
}

} // namespace

void TOfkSingleData::ClearForFill() {
    // Every field but the arrays; a new field must be cleared here too.
    static_assert(sizeof(TOfkSingleData) == 9784, "clear the new field in ClearForFill");
    Err = false;
    SYU = nullptr;
    JSF = nullptr;
    OfkBlock = nullptr;
    OFKArea = nullptr;
    MST = nullptr;
    sta = 0;
    AreaIdx = 0;
    clJH = 0;
    shift = 0;
    bCLNon = false;
    for (int q = 0; q < 2; ++q) {
        phd[q] = phdh[q] = fclh[q] = fclh0[q] = fukumax[q] = 0;
        phdFlg[q] = false;
        const int n = std::clamp<int>(FFilled[q], 0, kOfkSingleMax);
        for (int i = 0; i < n; ++i) {
            fuku[q][i] = fukuh0[q][i] = FukuK[q][i] = Fukumh[q][i] = 0;
            fukuh[q][i][0] = fukuh[q][i][1] = 0;
        }
        FFilled[q] = 0;
    }
}

namespace {

// The library evaluates over a private copy of the area and its master
// without step heights; the shared width data is only read.
void EvaluateArea(TOfkSingleData& rec, const TTeskOFK_MST_BLOCK& mst, double sta, const int cnt[2]) {
    double noSteps[kOfkSingleMax] = {};
    TTeskOFK_MST_BLOCK m = mst;
    m.DATA[0].mh = noSteps;
    m.DATA[1].mh = noSteps;
    TTeskOFK_AREA area = *rec.OFKArea;
    area.FK.MstBlk = &m;
    orvArea_shift(&area, sta, &rec.shift);
    for (int q = 0; q < 2; ++q) {
        orvArea_ph(q, &area, sta, &rec.phd[q]);
        if (cnt[q] > 0) {
            orvArea_f(q, &area, sta, rec.fuku[q]);
            orvArea_k(q, &area, sta, rec.FukuK[q]);
        }
    }
}

// Step 6: break heights by the side-height rule.
void SideBreakHeights(TOfkSingleData& rec, const int cnt[2]) {
    for (int q = 0; q < 2; ++q)
        for (int pos = 0; pos < cnt[q]; ++pos) {
            const double h = SideHeight(rec, q, rec.fuku[q][pos]);
            rec.fukuh[q][pos][0] = rec.fukuh[q][pos][1] = h;
            rec.fukuh0[q][pos] = h;
        }
    rec.fclh[0] = SideHeight(rec, 0, 0.0);
    rec.fclh[1] = SideHeight(rec, 1, 0.0);
}

// Step 7: flat crown between the planned-height points.
void FlatCrownHeights(TOfkSingleData& rec, const int cnt[2]) {
    const double* phd = rec.phd;
    if (phd[1] < 0)
        rec.fclh[0] = rec.clJH + (0 - phd[1]) * rec.FukuK[1][0] / 100.0;
    if (phd[0] > 0)
        rec.fclh[1] = rec.clJH + (0 - phd[0]) * rec.FukuK[0][0] / 100.0;
    for (int q = 0; q < 2; ++q) {
        for (int pos = 0; pos < cnt[q]; ++pos) {
            const double X = rec.fuku[q][pos];
            double h = rec.fukuh0[q][pos];
            if (q == 0 && X > phd[1])
                h = rec.clJH + (X - phd[1]) * rec.FukuK[1][0] / 100.0;
            if (q == 1 && X < phd[0])
                h = rec.clJH + (X - phd[0]) * rec.FukuK[0][0] / 100.0;
            if (phd[0] <= X && X <= phd[1])
                h = rec.clJH;
            rec.fukuh[q][pos][0] = rec.fukuh[q][pos][1] = rec.fukuh0[q][pos] = h;
        }
        if (phd[0] <= 0 && 0 <= phd[1])
            rec.fclh[q] = rec.clJH;
    }
}

// Step 10: step heights, zero-width components borrowing a neighbour's.
void StepHeights(TOfkSingleData& rec, const TTeskOFK_MST_BLOCK* mst, const int cnt[2]) {
    for (int q = 0; q < 2; ++q) {
        const int n = cnt[q];
        const double* f = rec.fuku[q];
        auto zeroWidth = [&](int pos) { return pos == 0 ? f[0] == 0 : f[pos] == f[pos - 1]; };
        for (int pos = 0; pos < n; ++pos) {
            const double own = StepOf(mst, q, pos);
            double v = own;
            if (zeroWidth(pos)) {
                int outer = -1, inner = -1;
                for (int k = pos + 1; k < n; ++k)
                    if (f[k] != f[pos]) {
                        outer = k;
                        break;
                    }
                for (int k = pos - 1; k >= 0; --k)
                    if (!zeroWidth(k)) {
                        inner = k;
                        break;
                    }
                if (outer >= 0 && inner >= 0) {
                    const double so = StepOf(mst, q, outer), si = StepOf(mst, q, inner);
                    v = std::fabs(so - own) < std::fabs(si - own) ? so : si;
                } else if (inner >= 0) {
                    v = StepOf(mst, q, inner);
                } else if (outer >= 0) {
                    v = StepOf(mst, q, outer);
                } else {
                    v = 0;
                }
            }
            rec.Fukumh[q][pos] = v;
        }
    }
}

// Step 11: the pair at each break carries the step between components.
void BreakPairHeights(TOfkSingleData& rec, const int cnt[2]) {
    for (int q = 0; q < 2; ++q)
        for (int pos = 0; pos < cnt[q]; ++pos) {
            rec.fukuh[q][pos][0] = rec.fukuh0[q][pos] + rec.Fukumh[q][pos];
            rec.fukuh[q][pos][1] =
                pos + 1 < cnt[q] ? rec.fukuh0[q][pos] + rec.Fukumh[q][pos + 1] : rec.fukuh[q][pos][0];
        }
}

// Step 12: planned-point heights.
void PlannedPointHeights(TOfkSingleData& rec, const int cnt[2]) {
    for (int k = 0; k < 2; ++k)
        for (int q = 0; q < 2; ++q)
            for (int pos = 0; pos < cnt[q]; ++pos) {
                const double prev = pos > 0 ? rec.fuku[q][pos - 1] : 0.0;
                const double lo = q == 0 ? rec.fuku[q][pos] : prev;
                const double hi = q == 0 ? prev : rec.fuku[q][pos];
                if (lo <= rec.phd[k] && rec.phd[k] <= hi)
                    rec.phdh[k] = rec.clJH + rec.Fukumh[q][pos];
            }
}

// Step 14: raised median.
void RaisedMedian(TOfkSingleData& rec, const TTeskOFK_MST_BLOCK* mst, int nl, int nr) {
    rec.bCLNon = true;
    if (nl > 0 && nr > 0 && KindOf(mst, 0, 0) == kAwrtpMedian && KindOf(mst, 1, 0) == kAwrtpMedian &&
        rec.Fukumh[0][0] != 0 && rec.Fukumh[1][0] != 0) {
        rec.bCLNon = false;
        const double x0 = rec.fuku[0][0], x1 = rec.fuku[1][0];
        rec.fclh0[0] = rec.fclh0[1] = nubHDaiked(x0, rec.fukuh0[0][0], x1, rec.fukuh0[1][0], 0.0);
        rec.fclh[0] = rec.fclh[1] = nubHDaiked(x0, rec.fukuh[0][0][0], x1, rec.fukuh[1][0][0], 0.0);
        for (int k = 0; k < 2; ++k)
            if (x0 <= rec.phd[k] && rec.phd[k] <= x1) {
                rec.phdFlg[k] = false;
                rec.phdh[k] = nubHDaiked(x0, rec.fukuh[0][0][0], x1, rec.fukuh[1][0][0], rec.phd[k]);
            }
    }
}

} // namespace

void MakeOfkSingleData(TOfkSingleData& rec, TTeskSYU* SYU, TTeskJSF_BLOCK* JSF, TTeskOFK_BLOCK* OFK,
                       double sta) {
    rec.ClearForFill();
    rec.Err = true;
    if (!SYU)
        return;
    rec.SYU = SYU;
    rec.JSF = JSF;
    rec.OfkBlock = OFK;
    double kh = 0, ph = 0, g = 0;
    if (orvSyuXYD3(SYU, JSF, sta, &kh, &ph, &g) == 0)
        rec.clJH = ph;
    else
        rec.clJH = ExtrapolateProfile(JSF, sta);
    if (!OFK)
        return;
    rec.sta = sta;
    const int areaIdx = OfkBlockAreaIndex(sta, *OFK);
    if (areaIdx < 0) {
        rec.OfkBlock = nullptr;
        return;
    }
    rec.AreaIdx = areaIdx;
    rec.OFKArea = OFK->AREA + areaIdx;
    rec.MST = rec.OFKArea->FK.MstBlk;
    const TTeskOFK_MST_BLOCK* mst = rec.MST;
    const int nl = mst ? mst->DATA[0].nl : 0;
    const int nr = mst ? mst->DATA[1].nl : 0;
    if (!mst || nl < 0 || nr < 0 || nl > kOfkSingleMax || nr > kOfkSingleMax) {
        rec.OfkBlock = nullptr; // the section cannot be held: widths unknown
        return;
    }
    const int cnt[2] = {nl, nr};
    rec.FFilled[0] = nl;
    rec.FFilled[1] = nr;

    EvaluateArea(rec, *mst, sta, cnt);
    // Step 6.
    SideBreakHeights(rec, cnt);
    // Step 7.
    const bool flat = rec.IsFlatCrown();
    if (flat)
        FlatCrownHeights(rec, cnt);

    // Steps 8, 9.
    for (int q = 0; q < 2; ++q)
        rec.fukumax[q] = cnt[q] > 0 ? rec.fuku[q][cnt[q] - 1] : 0.0;
    rec.phdh[0] = rec.phdh[1] = rec.clJH;
    for (int k = 0; k < 2; ++k)
        rec.phdFlg[k] = flat && rec.fukumax[0] <= rec.phd[k] && rec.phd[k] <= rec.fukumax[1];

    // Steps 10 to 12.
    StepHeights(rec, mst, cnt);
    BreakPairHeights(rec, cnt);
    PlannedPointHeights(rec, cnt);

    // Step 13.
    rec.fclh0[0] = rec.fclh[0];
    rec.fclh0[1] = rec.fclh[1];
    for (int q = 0; q < 2; ++q)
        if (cnt[q] > 0)
            rec.fclh[q] += rec.Fukumh[q][0];

    // Step 14.
    RaisedMedian(rec, mst, nl, nr);

    // Step 15.
    if (nl == 0)
        rec.fclh[0] = rec.fclh[1];
    if (nr == 0)
        rec.fclh[1] = rec.fclh[0];
    rec.Err = false;
}

std::int32_t TOfkSingleData::HeightAt(double dd, double hh[2], bool firstMode) const {
    hh[0] = hh[1] = clJH;
    if (firstMode && std::fabs(dd) < 1e-8)
        return kOfkCentreLine;
    if (!OfkBlock || Err)
        return kOfkCentreLine;
    const double v = dd - shift;
    if (firstMode && std::fabs(v) <= 1e-8)
        return 0;
    const int q = v >= 0 ? 1 : 0;
    const int n = Count(q);
    bool found = false;
    for (int pos = 0; pos < n; ++pos)
        if (std::fabs(fuku[q][pos] - v) <= 1e-10) {
            hh[0] = fukuh[q][pos][0];
            hh[1] = fukuh[q][pos][1];
            found = true;
            break;
        }
    if (!found) {
        Outline o;
        BuildOutline(*this, -1, true, o);
        if (o.n > 0)
            hh[0] = hh[1] = o.YAt(dd);
    }
    if (!firstMode && std::fabs(v) < 1e-8)
        hh[0] = hh[1] = fclh[0];
    return 0;
}

std::int32_t TOfkSingleData::BreakHeights(int idx, double hh[2], bool reverseMedian) const {
    hh[0] = hh[1] = clJH;
    if (!OfkBlock || Err || idx < 0)
        return 0;
    const int L = Count(0);
    if (idx == L) {
        hh[0] = fclh[0];
        hh[1] = fclh[1];
        return 0;
    }
    const int q = idx < L ? 0 : 1;
    int j = q == 0 ? L - idx - 1 : idx - L - 1;
    if (j >= kOfkSingleMax)
        j = 0;
    if (j >= Count(q))
        return 0;
    hh[0] = fukuh[q][j][0];
    hh[1] = fukuh[q][j][1];
    if (reverseMedian && KindOf(MST, q, j) == kAwrtpMedian) {
        const double next = j + 1 < Count(q) ? Fukumh[q][j + 1] : 0.0;
        if (Fukumh[q][j] == 0 || next == 0)
            std::swap(hh[0], hh[1]);
    }
    return 0;
}

void TOfkSingleData::MakePolyLine(int LRMode, TMakePolyline& PolyLine, bool isMh, bool isOptimize) const {
    Outline o;
    BuildOutline(*this, LRMode, isMh, o);
    PolyLine.Clear();
    for (int i = 0; i < o.n; ++i)
        PolyLine.Points().push_back(TPointX{o.x[i], o.y[i], 0.0});
    if (isOptimize)
        PolyLine.Optimization(0);
    PolyLine.AdjustCapacity();
}

std::int32_t TOfkSingleData::orvOfk_hk(double dd, double kk[2]) const {
    kk[0] = kk[1] = 0;
    TMakePolyline p;
    MakePolyLine(-1, p, false, true);
    const int c = p.Count();
    auto slope = [&](int b, int a) {
        const double dx = p[a].dX - p[b].dX;
        return dx != 0 ? (p[a].dY - p[b].dY) / dx * 100.0 : 0.0;
    };
    int i = 0;
    if (p.FinddX(dd, i)) {
        if (c >= 2) {
            if (i == 0)
                kk[1] = slope(0, 1);
            else if (i == c - 1)
                kk[0] = slope(c - 2, c - 1);
            else {
                kk[0] = slope(i - 1, i);
                kk[1] = slope(i, i + 1);
            }
        }
    } else if (i > 0 && i < c) {
        kk[0] = kk[1] = slope(i - 1, i);
    }
    if (dd < shift)
        std::swap(kk[0], kk[1]);
    return 0;
}

double TOfkSingleData::GetOutMaxD(int lr) const {
    Outline o;
    BuildOutline(*this, lr, true, o);
    return o.n > 0 ? o.x[o.n - 1] : 0.0;
}

double TOfkSingleData::GetOutMaxH(int lr) const {
    Outline o;
    BuildOutline(*this, lr, true, o);
    return o.n > 0 ? o.y[o.n - 1] : 0.0;
}

double TOfkSingleData::GetfukuEdge(int lr, bool IsHogoInclude) const {
    const int q = lr == 0 ? 0 : 1;
    if (!IsHogoInclude)
        for (int pos = Count(q) - 1; pos >= 0; --pos) {
            const int k = KindOf(MST, q, pos);
            if (k != kAwrtpSurface && k != kAwrtpHogo)
                return fuku[q][pos] + shift;
        }
    return fukumax[q] + shift;
}

namespace {

template <class Ask>
bool AskOnce(TTeskSYU* SYU, TTeskJSF_BLOCK* JSF, TTeskOFK_BLOCK* OFK, double sta, Ask ask) {
    TOfkSingleData r;
    MakeOfkSingleData(r, SYU, JSF, OFK, sta);
    ask(r);
    return r.Err;
}

} // namespace

bool OfkHeightAtOffset(TTeskSYU* SYU, TTeskJSF_BLOCK* JSF, TTeskOFK_BLOCK* OFK, double sta, double dd,
                       double hh[2]) {
    return AskOnce(SYU, JSF, OFK, sta, [&](const TOfkSingleData& r) { r.orvOfk_h2(dd, hh); });
}

bool OfkHeightAtBreakHH(TTeskSYU* SYU, TTeskJSF_BLOCK* JSF, TTeskOFK_BLOCK* OFK, double sta, int idx,
                        double hh[2]) {
    return AskOnce(SYU, JSF, OFK, sta, [&](const TOfkSingleData& r) { r.orvOfk_hh(idx, hh); });
}

bool OfkHeightAtBreak(TTeskSYU* SYU, TTeskJSF_BLOCK* JSF, TTeskOFK_BLOCK* OFK, double sta, int idx,
                      double hh[2]) {
    return AskOnce(SYU, JSF, OFK, sta, [&](const TOfkSingleData& r) { r.orvOfk_hh2(idx, hh); });
}

// --- slope segments

std::string TOfkSlopeData::StrSlp() const {
    return routecache::FixedText(std::fabs(Slp), 3, true) + "%";
}

bool TOfkSlopeData::LEVELFlg() const {
    return std::round(std::fabs(Slp) * 1000.0) == 0.0;
}

void TOfkSlopeList::Clear() {
    FList[0].clear();
    FList[1].clear();
}

TOfkSlopeData* TOfkSlopeList::NewRec(int lr) {
    auto& l = FList[lr == 0 ? 0 : 1];
    l.push_back(std::make_unique<TOfkSlopeData>());
    return l.back().get();
}

void TOfkSlopeList::DisposeRec(TOfkSlopeData* lpRec) {
    for (auto& l : FList)
        for (auto it = l.begin(); it != l.end(); ++it)
            if (it->get() == lpRec) {
                l.erase(it);
                return;
            }
}

int TOfkSlopeList::GetCount(int lr) const {
    return static_cast<int>(FList[lr == 0 ? 0 : 1].size());
}

TOfkSlopeData* TOfkSlopeList::GetItems(int lr, int nIdx) const {
    const auto& l = FList[lr == 0 ? 0 : 1];
    if (nIdx < 0 || nIdx >= static_cast<int>(l.size()))
        return nullptr;
    return l[static_cast<size_t>(nIdx)].get();
}

std::string TOfkSlopeList::ToString() const {
    using routecache::FixedText;
    std::string out;
    for (int lr = 0; lr < 2; ++lr)
        for (size_t i = 0; i < FList[lr].size(); ++i) {
            const TOfkSlopeData& d = *FList[lr][i];
            auto f = [](double v) { return FixedText(v, 6, false); };
            if (!out.empty())
                out += "\n";
            out += "Lr=" + std::to_string(lr) + ", ix=" + std::to_string(i) +
                   ", nType=" + std::to_string(d.nType) + ", (" + f(d.x1) + ", " + f(d.y1) + ")-(" + f(d.x2) +
                   ", " + f(d.y2) + ")[" + f(d.x1 - d.x2) + ", " + f(d.y1 - d.y2) + "][Slp=" + f(d.Slp) +
                   "]" + d.StrSlp();
        }
    return out;
}

} // namespace kel
