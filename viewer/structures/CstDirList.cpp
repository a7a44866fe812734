#include "viewer/structures/CstDirList.h"

#include "platform/sys/KelError.h"
#include "viewer/structures/CstBridge.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kel {

namespace {

constexpr double kHalfTol = 0.5e-6;

bool Beyond(double a, double b) {
    return a > b + kHalfTol;
}

} // namespace

bool TCstDirData::convertDirSta(bool bCst, int lr, double ASta, double& dLRSta) const {
    if (IsZimDanmen)
        return convertDirStaZim(bCst, lr, ASta, dLRSta);
    const int s = lr & 1;
    const double p = LRSta[s], q = LRSta[1 - s];
    // A degenerate entry whose far edge lies on its centre station bends nothing.
    const double den = Sta - q;
    const double k = std::fabs(den) < 1e-12 ? 0.0 : std::fabs(LRSta[0] - LRSta[1]) / den;
    if (bCst == IsFirst) {
        if (Beyond(ASta, p)) {
            dLRSta = p + k * (Sta - ASta);
            return true;
        }
    } else if (Beyond(p, ASta)) {
        dLRSta = p - k * (Sta - ASta);
        return true;
    }
    dLRSta = p;
    return false;
}

bool TCstDirData::convertDirStaZim(bool bCst, int lr, double ASta, double& dLRSta) const {
    const double p = LRSta[lr & 1];
    if (bCst == IsFirst ? Beyond(ASta, p) : Beyond(p, ASta)) {
        dLRSta = ASta;
        return true;
    }
    dLRSta = std::numeric_limits<double>::quiet_NaN();
    return false;
}

void TCstDirData::convertSta(double ASta, int& Base, double dLRSta[2]) const {
    Base = 0;
    for (int lr = 0; lr < 2; ++lr)
        if (convertDirSta(true, lr, ASta, dLRSta[lr]))
            Base = lr;
}

void TCstDirData::SetCeData(int se, const TCustomCEData& ACEData) {
    Sta = se != 0 ? ACEData.dSta2() : ACEData.dSta1();
    for (int lr = 0; lr < 2; ++lr)
        LRSta[lr] = ACEData.GetCstLrSta(lr, se);
    Dir = ACEData.GetCstDir(se);
    IsFirst = se == 0;
    IsZimDanmen = true;
}

TCstDirData& TCstDirList::GetItems(int nIndex) const {
    if (nIndex < 0 || nIndex >= Count())
        throw EListError("List index out of bounds (" + std::to_string(nIndex) + ")");
    return *FList[static_cast<std::size_t>(nIndex)];
}

TCstDirData& TCstDirList::Add() {
    FList.push_back(std::make_unique<TCstDirData>());
    return *FList.back();
}

bool TCstDirList::AddBrdDirData(TCSTRouteData& ARoute, const TCEBrdData& ACst) {
    if (ACst.dLength() < 1e-8)
        return false;
    bool added = false;
    for (int se = 0; se < 2; ++se) {
        const double sta = se == 0 ? ACst.dSta1() : ACst.dSta2();
        int idx;
        if (!ACst.PierList().FindSta(sta, idx))
            continue;
        const double dir = ACst.PierList().GetItems(idx).PlotAngle();
        double s[2] = {sta, sta};
        if (ARoute.CalcDirFkSta(sta, dir, s) != 0)
            continue;
        TCstDirData& d = Add();
        d.Sta = sta;
        d.LRSta[0] = s[0];
        d.LRSta[1] = s[1];
        d.Dir = dir;
        d.IsFirst = se == 0;
        d.IsZimDanmen = false;
        added = true;
    }
    return added;
}

int TCstDirList::IndexOfRange(double ASta) const {
    for (int i = 0; i < Count(); ++i) {
        const TCstDirData& d = *FList[static_cast<std::size_t>(i)];
        const double lo = std::min(d.LRSta[0], d.LRSta[1]), hi = std::max(d.LRSta[0], d.LRSta[1]);
        if (lo - kHalfTol < ASta && ASta < hi + kHalfTol && std::fabs(ASta - lo) >= kHalfTol &&
            std::fabs(ASta - hi) >= kHalfTol)
            return i;
    }
    return -1;
}

} // namespace kel
