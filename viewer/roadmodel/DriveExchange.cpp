// Transfer sections of a drive path: the generated alignments that join
// the end of one section to the start of the next, and the pass that gives
// every transfer and pause section its alignment, ramps and duration.
#include "viewer/roadmodel/DriveRoute.h"

#include "viewer/roadmodel/DriveIcList.h"
#include "viewer/roadmodel/RDRouteData.h"

#include "alignment/Sorvan.h"
#include "alignment/SorvanSolve.h"
#include "core/values/ToleranceMath.h"
#include "engine/roaddata/SyuGeoHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

namespace {
constexpr double kEps = 1e-6;
constexpr double kPi = 3.141592653589793;
// Directions closer than this (radians) need no direction ramp.
constexpr double kSameDirection = 2.777777777777778e-6;

TTeskKAT_DATA KatRow(std::int32_t curve, double x, double y, double r = 0) {
    TTeskKAT_DATA d;
    std::memset(&d, 0, sizeof d);
    d.curve = curve;
    d.xx = x;
    d.yy = y;
    d.sr = r;
    d.er = r;
    return d;
}

bool RunKat(std::vector<TTeskKAT_DATA>& rows, TDriveSyu& Out) {
    TTeskKAT kat;
    std::memset(&kat, 0, sizeof kat);
    kat.curve = 3;
    kat.mode = 2;
    kat.nn = static_cast<std::int32_t>(rows.size());
    kat.data = rows.data();
    return CalcExchangeSyu(kat, Out);
}

// Lateral offset of b's drive point from a's, positive to the left of a's
// direction.
double SideOffset(const TRDXYD& a, const TRDXYD& b) {
    double sta = 0, ofs = 0;
    XYToStaOffsetSide(true, a.xx, a.yy, a.sc, b.xx, b.yy, sta, ofs);
    return ofs;
}
// What a turn or an S can be between two ends: nothing for ends closer than
// 1e-6, the straight for an end straight ahead, else arcs. phi and d are the
// direction and distance from a to b, s b's side offset.
enum class TArcShape { None, Straight, Arcs };
TArcShape ArcShape(const TRDXYD& a, const TRDXYD& b, double& phi, double& d, double& s) {
    DirectionDistance(a.xx, a.yy, b.xx, b.yy, phi, d);
    if (d < kEps)
        return TArcShape::None;
    s = SideOffset(a, b);
    return std::fabs(s) <= kEps ? TArcShape::Straight : TArcShape::Arcs;
}
// Heights along a generated alignment over a route (a nose section moved
// onto the main line): the route's height at the nearest station and the
// point's offset there; inside the ramp's nose on this route, the nose's
// surface given on the main line.
TGeneratedDriveLine::THeightOfPoint RouteHeightOfPoint(const TDriveRouteItem& it) {
    TRDRouteData* route = it.FRoute;
    if (!route || !route->Syu())
        return {};
    TRDRouteData* ramp = it.FRouteRamp;
    return [route, ramp](double x, double y) {
        double sta = 0, xc = 0, yc = 0, dir = 0;
        if (!SyuNearestStaAll(nullptr, route->Syu(), nullptr, x, y, sta, xc, yc, dir))
            return 0.0;
        // The offset along the route's own right normal at the foot.
        TTeskXYD n;
        std::memset(&n, 0, sizeof n);
        orvSyuXYD2(route->Syu(), sta, 1.0, 0, &n);
        const double dd = (x - xc) * (n.xx - xc) + (y - yc) * (n.yy - yc);
        const std::int32_t k = ramp && ramp != route ? ramp->IsInsideNoseCL(route, sta) : -1;
        const TRDCalcHeightRec rec =
            k >= 0 ? ramp->MakeCalcHeightRec(TRDCalcHMode::chTp, k) : route->MakeCalcHeightRec_Sta(sta);
        return route->RouteCalcH(rec, sta, dd);
    };
}

} // namespace

bool CalcExchangeSyu(TTeskKAT& Kat, TDriveSyu& Out) {
    Out.Rows.assign(static_cast<std::size_t>(std::max(Kat.nn, 0)), TTeskSYU_DATA{});
    std::memset(&Out.Syu, 0, sizeof Out.Syu);
    Out.Syu.curve = 3;
    Out.Syu.data = Out.Rows.data();
    std::int32_t err = 0;
    const std::int32_t rc = Kat.nn > 0 ? orvSyu2(2, &Kat, &Out.Syu, &err) : -1;
    if (rc != 0 || err != 0 || Out.Syu.nn <= 0) {
        Out.Rows.clear();
        std::memset(&Out.Syu, 0, sizeof Out.Syu);
        return false;
    }
    return true;
}

bool MakeExchangeStraight(const TRDXYD& a, const TRDXYD& b, TDriveSyu& Out) {
    std::vector<TTeskKAT_DATA> rows{KatRow(1, a.xx, a.yy), KatRow(2, b.xx, b.yy)};
    return RunKat(rows, Out);
}

bool MakeExchangeTurn(const TRDXYD& a, const TRDXYD& b, TDriveSyu& Out) {
    double phi = 0, d = 0, s = 0;
    switch (ArcShape(a, b, phi, d, s)) {
    case TArcShape::None:
        Out = TDriveSyu{};
        return false;
    case TArcShape::Straight:
        return MakeExchangeStraight(a, b, Out);
    case TArcShape::Arcs:
        break;
    }
    double R = std::fabs((d / 2) / std::cos(kPi / 2 - (phi - a.sc)));
    if (s < 0)
        R = -R;
    std::vector<TTeskKAT_DATA> rows{KatRow(2, a.xx, a.yy, R), KatRow(2, b.xx, b.yy)};
    return RunKat(rows, Out);
}

bool MakeExchangeSCurve(const TRDXYD& a, const TRDXYD& b, TDriveSyu& Out) {
    double phi = 0, d = 0, s = 0;
    switch (ArcShape(a, b, phi, d, s)) {
    case TArcShape::None:
        Out = TDriveSyu{};
        return false;
    case TArcShape::Straight:
        return MakeExchangeStraight(a, b, Out);
    case TArcShape::Arcs:
        break;
    }
    double R1 = std::fabs((d / 4) / std::cos(kPi / 2 - (phi - a.sc)));
    double R2 = std::fabs((d / 4) / std::cos(kPi / 2 - (phi - b.sc)));
    if (s >= 0)
        R2 = -R2;
    else
        R1 = -R1;
    std::vector<TTeskKAT_DATA> rows{KatRow(2, a.xx, a.yy, R1),
                                    KatRow(2, (a.xx + b.xx) / 2, (a.yy + b.yy) / 2, R2),
                                    KatRow(2, b.xx, b.yy)};
    return RunKat(rows, Out);
}

// ---------------------------------------------------------------------------
// TGeneratedDriveLine

void TGeneratedDriveLine::PointAt(double Sta, TRDXYD& xyd, double& GradePercent) {
    GradePercent = 0;
    if (!FSyu || FSyu->IsEmpty())
        return;
    TTeskXYD p;
    std::memset(&p, 0, sizeof p);
    orvSyuXYD1(&FSyu->Syu, nullptr, Sta, &p);
    xyd.xc = xyd.xx = p.xc;
    xyd.yc = xyd.yy = p.yc;
    xyd.sc = p.sc;
    xyd.dd = 0;
}

double TGeneratedDriveLine::HeightAt(double Sta) {
    if (!FHeight || !FSyu || FSyu->IsEmpty())
        return 0;
    TRDXYD p;
    double g = 0;
    PointAt(Sta, p, g);
    return FHeight(p.xx, p.yy);
}

void TGeneratedDriveLine::Extent(double Sta1, double Sta2, double& x1, double& y1, double& x2, double& y2) {
    x1 = y1 = x2 = y2 = 0;
    if (!FSyu || FSyu->IsEmpty())
        return;
    // A transfer is a few short arcs: sampled points bound it closely
    // enough for the chord search's coarse test, widened by the sag of one
    // sample step.
    constexpr int kSteps = 32;
    const double lo = std::min(Sta1, Sta2), hi = std::max(Sta1, Sta2);
    TRDXYD q;
    double g = 0;
    for (int i = 0; i <= kSteps; ++i) {
        PointAt(lo + (hi - lo) * i / kSteps, q, g);
        if (i == 0) {
            x1 = x2 = q.xx;
            y1 = y2 = q.yy;
        }
        x1 = std::min(x1, q.xx), x2 = std::max(x2, q.xx);
        y1 = std::min(y1, q.yy), y2 = std::max(y2, q.yy);
    }
    const double pad = (hi - lo) / kSteps;
    x1 -= pad, y1 -= pad, x2 += pad, y2 += pad;
}

void TGeneratedDriveLine::CircleStations(double cx, double cy, double r, double Sta1, double Sta2,
                                         std::vector<double>& Out) {
    if (!FSyu || FSyu->IsEmpty())
        return;
    double range[2] = {std::min(Sta1, Sta2), std::max(Sta1, Sta2)};
    double circle[3] = {cx, cy, r};
    std::vector<double> st(static_cast<std::size_t>(6 * std::max(FSyu->Syu.nn, 1)));
    std::int32_t n = static_cast<std::int32_t>(st.size());
    if (orvSyuArc(&FSyu->Syu, nullptr, range, circle, &n, st.data()) != 0)
        return;
    n = std::clamp(n, 0, static_cast<std::int32_t>(st.size()));
    Out.insert(Out.end(), st.begin(), st.begin() + n);
}

// ---------------------------------------------------------------------------
// The transfer pass

void TDriveRouteList::MakeIcAreaDriveInfo(const TDriveIC& I, const TDriveIC* J, std::int32_t k, bool Last,
                                          bool SpFlg, std::vector<TDriveInfo>& Out) {
    TRDRouteData& route = *I.Route;
    double as = route.ssta(), ae = route.esta();
    if (FGeometry)
        FGeometry->AreaRange(route, k, as, ae);
    if (as > I.EdSta || I.StSta > ae)
        return;
    TDriveInfo d = *route.DriveInfo();
    d.RouteObj = &route;
    d.DriveAll = false;
    d.AreaIdx = k;
    d.RSSta = std::max(I.StSta, as);
    d.RESta = std::min(I.EdSta, ae);
    d.RevFlg = I.Direction != 0;
    // The chain's last route stops 5 m short of its end when asked.
    const bool lastRoute = !J || !J->Route;
    if (lastRoute && SpFlg) {
        if (!d.RevFlg && d.RESta - 5 > d.RSSta)
            d.RESta -= 5;
        else if (d.RevFlg && d.RESta > d.RSSta + 5)
            d.RSSta += 5;
    }
    const std::size_t ci = static_cast<std::size_t>(k - I.AreaStIdx);
    TIcConnect con = ci < I.ConnectInfo.size() ? I.ConnectInfo[ci] : TIcConnect{};
    if (route.IsRvinData())
        con.ConnectLen = 1.0;
    if (Last) {
        d.HalfMode = false;
        if (lastRoute)
            con = TIcConnect{0, 0};
        else if (J->bNose)
            con.ConnectLen = 0;
    } else {
        d.HalfMode = true;
    }
    d.ConnectMode = con.ConnectMode;
    d.ConnectLen = con.ConnectLen;
    Out.push_back(d);
}

void TDriveRouteList::MakeDriveIcData(TDriveIcList& FICRoute) {
    Clear();
    std::vector<TDriveInfo> recs;
    recs.reserve(static_cast<std::size_t>(std::max(FICRoute.DriveAreaCount(), 0)));
    const bool spFlg =
        FICRoute.Count() > 0 && FICRoute.Getitems(0).Route && FICRoute.Getitems(0).Route->DriveInfo()->SpFlg;
    for (std::int32_t i = 0; i < FICRoute.Count(); ++i) {
        const TDriveIC& I = FICRoute.Getitems(i);
        if (!I.Route)
            break;
        const TDriveIC* J = i + 1 < FICRoute.Count() ? &FICRoute.Getitems(i + 1) : nullptr;
        if (I.Direction == 1) {
            for (std::int32_t k = I.AreaEdIdx; k >= I.AreaStIdx; --k)
                MakeIcAreaDriveInfo(I, J, k, k == I.AreaStIdx, spFlg, recs);
        } else {
            for (std::int32_t k = I.AreaStIdx; k <= I.AreaEdIdx; ++k)
                MakeIcAreaDriveInfo(I, J, k, k == I.AreaEdIdx, spFlg, recs);
        }
    }
    if (recs.empty())
        return;
    recs.back().ConnectMode = 0;
    recs.back().ConnectLen = 0;
    for (std::size_t k = 0; k < recs.size(); ++k)
        MakeDriveData(*recs[k].RouteObj, recs[k], recs[k + 1 < recs.size() ? k + 1 : k]);
    MakeExchangeRoute();
}

void TDriveRouteList::MakeExchangeRoute() {
    const std::int32_t n = Count();
    for (std::int32_t i = 1; i + 1 < n; ++i) {
        TDriveRouteItem& it = GetItems(i);
        if (!it.FExchange)
            continue;
        it.FTpMode = true;
        if (it.FDirectIC) {
            // A nose section on the ramp becomes a join over the main line.
            it.FRoute = it.FRouteCL;
            it.FRevArea = it.FRevCL;
        }
        const TDriveRouteItem& prev = GetItems(i - 1);
        const TDriveRouteItem& next = GetItems(i + 1);
        drvXyd_Idx(prev.FEdLen, i - 1, it.FXyd[0]);
        drvXyd_Idx(next.FStLen, i + 1, it.FXyd[1]);
        it.FSc1 = it.FXyd[0].sc;
        it.FSc2 = it.FXyd[1].sc;
        it.FdZ1 = it.FXyd[0].hh;
        it.FdZ2 = it.FXyd[1].hh;
    }
    for (std::int32_t i = 1; i + 1 < n; ++i) {
        TDriveRouteItem& it = GetItems(i);
        if (!it.FExchange)
            continue;
        auto syu = std::make_shared<TDriveSyu>();
        const std::int32_t mode = it.FConnectMode;
        switch (mode) {
        case 1:
            MakeExchangeStraight(it.FXyd[0], it.FXyd[1], *syu);
            break;
        case 2:
            MakeExchangeTurn(it.FXyd[0], it.FXyd[1], *syu);
            break;
        case 3:
            MakeExchangeSCurve(it.FXyd[0], it.FXyd[1], *syu);
            break;
        case 4:
            MakeExchangeStraight(it.FXyd[0], it.FXyd[1], *syu);
            it.Fkmh = it.Fkmh2 = 0;
            break;
        default:
            break;
        }
        it.FDriveSyu = syu;
        it.FDriveLine = std::make_unique<TGeneratedDriveLine>(syu, RouteHeightOfPoint(it));
        const bool shaped = mode >= 1 && mode <= 4;
        if (shaped) {
            it.FCalcScFlg = true;
            it.FCalcZFlg = it.FRoute == nullptr;
        }
        it.FRevArea = false;
        it.FRevRoute = false;
        it.FStaArea[0] = syu->IsEmpty() ? 0 : syu->Syu.ssta;
        it.FStaArea[1] = syu->IsEmpty() ? 0 : syu->Syu.esta;
        const double span = it.FStaArea[1] - it.FStaArea[0];
        if (it.FCalcScFlg) {
            const double a1 = NormalizeRad(it.FSc1), a2 = NormalizeRad(it.FSc2);
            if (std::fabs(a1 - a2) < kSameDirection || !(span > 0)) {
                it.FScFact = 0;
            } else {
                double e = a2 - a1;
                if (std::fabs(e) >= kPi) {
                    // The turn is taken on the side where the end point lies.
                    const double s = SideOffset(it.FXyd[0], it.FXyd[1]);
                    if (s >= 0 && e < 0)
                        e = 2 * kPi - std::fabs(e);
                    else if (s < 0 && e > 0)
                        e = -(2 * kPi - std::fabs(e));
                }
                it.FScFact = e / span;
            }
            it.FSc1 = a1;
        }
        if (it.FCalcZFlg)
            it.FdZFact = span > 0 ? (it.FdZ2 - it.FdZ1) / span : 0;
        it.CalcParam();
        if (mode == 4)
            it.FTimeLen = it.FPauseInfo ? std::max(it.FPauseInfo->Time, 0.0) : 0.0;
    }
    summary();
}

// ---------------------------------------------------------------------------
// Route-station queries

std::int32_t TDriveRouteList::SearchDriveIdx_CSta(const TRDRouteData& Route, double cSta) const {
    constexpr double h = kEps / 2;
    for (std::int32_t i = 0; i < Count(); ++i) {
        const TDriveRouteItem& it = GetItems(i);
        if (!it.FRoute || it.FDriveSyu || it.FRoute->Syu() != Route.Syu())
            continue;
        if (it.FStaArea[0] - h < cSta && cSta < it.FStaArea[1] + h)
            return i;
    }
    return -1;
}

double TDriveRouteList::CalcDriveLength(const TRDRouteData& Route, double CSta) const {
    const std::int32_t i = SearchDriveIdx_CSta(Route, CSta);
    return i < 0 ? 0.0 : GetItems(i).CalcDriveLen(CSta);
}

bool TDriveRouteList::drvXyd_CSta(const TRDRouteData& Route, double CSta, TRDXYD& xyd) const {
    xyd = TRDXYD{};
    const std::int32_t i = SearchDriveIdx_CSta(Route, CSta);
    if (i < 0)
        return false;
    xydAtSta(GetItems(i), CSta, xyd);
    return true;
}

} // namespace kel
