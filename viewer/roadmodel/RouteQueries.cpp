/*
 * Small rules that turn a route's width lines, offsets and stations into points. Width-line
 * indexes are mapped to cross-section line numbers, and OfkXydAt maps those back to a break and a
 * side before OfkPointAt places the point. OffsetAtSta supplies an offset from station-ordered
 * items.
 */
#include "viewer/roadmodel/RouteQueries.h"

#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>

namespace kel {

std::int32_t TRDNoriXydList::HasItem(std::int32_t km) const {
    for (std::size_t i = 0; i < size(); ++i)
        if ((*this)[i].km == km)
            return static_cast<std::int32_t>(i);
    return -1;
}

void TRDNoriXydList::SortDD() {
    std::stable_sort(begin(), end(), [](const TRDNoriXyd& a, const TRDNoriXyd& b) {
        const double x = std::fabs(a.dd), y = std::fabs(b.dd);
        return x < y && y - x >= 0.5e-6;
    });
}

// Only the plain plan operation looks at the plan name; the 3D plan mode ignores it.
TAONoriMode NoriModeOf(TACOperation Op, const std::string& PlnName) {
    switch (Op) {
    case TACOperation::acoPlan:
        return PlnName.empty() ? TAONoriMode::onmNori : TAONoriMode::onmOdnNr;
    case TACOperation::acoPlan3D:
        return TAONoriMode::onmPlan3D;
    default:
        return TAONoriMode::onmNori;
    }
}

std::string CalcErrorMessage(std::int32_t Code) {
    switch (Code) {
    case 0:
        return "計算エラーなし";
    case 1001:
        return "分母がゼロ";
    case 1002:
        return "関数ポインターがNULL";
    case 2001:
        return "交点無し";
    case 2002:
        return "座標間距離不正";
    case 2003:
        return "同一座標";
    case 2004:
        return "誤差多い";
    case 3001:
        return "両端のRの符号が同じでない";
    case 3002:
        return "パラメーターがゼロ";
    case 3003:
        return "緩和区間両端の曲率が同じ";
    case 3004:
        return "始端からの距離がマイナス";
    case 3005:
        return "始端からの距離がR2を超えた";
    case 3006:
        return "R がゼロ";
    case 3007:
        return "緩和曲線種不正";
    case 3008:
        return "クロソイド表モードエラー";
    case 3009:
        return "解無し";
    case 4001:
        return "辺長がゼロ";
    case 4002:
        return "辺長が大きい";
    default:
        return "未知のエラー";
    }
}

std::string OfkHeightErrorText(std::int32_t Code, std::int32_t FkIdx) {
    return "PasOrvOfk_hh2 : " + CalcErrorMessage(Code) + " (" + std::to_string(FkIdx) + ")";
}

std::int32_t FukuIdxToOfkIdx(std::int32_t nL, std::int32_t k) {
    if (k < nL)
        return k + 1;
    if (k == nL)
        return 0;
    return k;
}

std::int32_t OfkBreakIndex(std::int32_t fkIdx, std::int32_t n) {
    if (fkIdx == 0)
        return n;
    return fkIdx - 1 < n ? fkIdx - 1 : fkIdx;
}

std::int32_t OfkSide(std::int32_t fkIdx, std::int32_t n) {
    if (fkIdx == 0)
        return 0;
    return fkIdx - 1 < n ? -1 : 1;
}

TRDOfkXyd OfkXydAt(const TRDXydCache& Cache, double d, std::int32_t fkIdx, std::int32_t n,
                   std::int32_t LineCount, const double (*Heights)[2], std::int32_t BreakCount) {
    constexpr std::int32_t kNoSolution = 3009;
    if (fkIdx < 0 || fkIdx >= LineCount)
        throw EKelError(OfkHeightErrorText(kNoSolution, fkIdx));
    // The break is checked as well as the line, because the evaluated section may have fewer
    // breaks than there are offset lines.
    const std::int32_t br = OfkBreakIndex(fkIdx, n);
    if (br < 0 || br >= BreakCount || Heights == nullptr)
        throw EKelError(OfkHeightErrorText(kNoSolution, fkIdx));
    return OfkPointAt(Cache, d, OfkSide(fkIdx, n), Heights[br]);
}

// Cache.Calced is not tested, so the caller must have filled the cache. The sign of d alone
// decides where the point falls; with sinsg 0, cossg 1 and d = 3 it is (xc, yc + 3). LR is only
// recorded.
TRDOfkXyd OfkPointAt(const TRDXydCache& Cache, double d, std::int32_t LR, const double hh[2]) {
    TRDOfkXyd o;
    o.LR = LR;
    o.xx = Cache.xc - d * Cache.sinsg;
    o.yy = Cache.yc + d * Cache.cossg;
    o.sc = Cache.sc;
    o.sinsg = Cache.sinsg;
    o.cossg = Cache.cossg;
    o.zz[0] = hh[0];
    o.zz[1] = hh[1];
    return o;
}

bool OffsetAtSta(const TTeskHEI_BLOCK& Block, double Sta, double& d) {
    constexpr double tol = 0.5e-6;
    // NaN is refused here because its comparisons are all false, so the first item would seem to
    // hold it.
    if (Block.NN <= 0 || Block.DATA == nullptr || std::isnan(Sta))
        return false;
    const TTeskHEI_DATA* first = Block.DATA;
    const TTeskHEI_DATA* last = Block.DATA + Block.NN;
    // The first item that does not end before Sta.
    const TTeskHEI_DATA* it = std::lower_bound(
        first, last, Sta, [](const TTeskHEI_DATA& x, double s) { return x.lsta2 < s - tol; });
    // Where one item ends at 100 and the next starts there, station 100 takes the earlier one. A
    // station in a gap returns false and leaves d unchanged.
    if (it == last || it->lsta1 > Sta + tol)
        return false;
    const double len = it->lsta2 - it->lsta1;
    if (it->mode == 0 || len <= 0) {
        d = it->d1;
        return true;
    }
    // The clamp stops a station just outside the item, but within the tolerance, from
    // extrapolating. Offsets 3 to 5 over 0 to 100 give 3.5 at 25.
    const double t = std::clamp((Sta - it->lsta1) / len, 0.0, 1.0);
    d = it->d1 + (it->d2 - it->d1) * t;
    return true;
}

} // namespace kel
