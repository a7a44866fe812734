// Stations to points and points to stations along a route: the ends of the
// output range, the nearest station of a plan point, the centre-line point
// at a station and the points and heights of the offset lines.
#include "viewer/roadmodel/RDRouteData.h"

#include "viewer/roadmodel/RouteModelInfo.h"
#include "viewer/routecache/OfkSingleData.h"

#include "alignment/Sorvan.h"
#include "core/base/Precision.h"
#include "engine/roaddata/SyuGeoHelpers.h"
#include "engine/section/OfkData.h"
#include "platform/sys/KelError.h"

#include <cmath>
#include <limits>

namespace kel {

namespace {

constexpr std::int32_t kNoSolution = 3009;

bool HasElements(const TTeskSYU* s) {
    return s != nullptr && s->nn > 0 && s->data != nullptr;
}

// The chosen offset lines and the first-side line count of a model record.
struct TOfkLines {
    THeiData* Hei;
    TTeskOFK_BLOCK* Ofk;
    std::int32_t n;
};

TOfkLines LinesOf(const TRDMakeModelInfo& Info, bool Yoyuu) {
    if (Yoyuu)
        return {Info.OfkHeiY.get(), Info.lpOfkY, Info.FkMstY[0].nl};
    return {Info.OfkHei.get(), Info.lpOfk, Info.FkMst[0].nl};
}

// The offset of line fkIdx at Sta; an index outside the lines or a station
// that no item of the line holds is "no solution".
double LineOffset(const TOfkLines& L, std::int32_t fkIdx, double Sta) {
    if (fkIdx < 0 || L.Hei == nullptr || fkIdx >= L.Hei->BlockCount())
        throw EKelError(OfkHeightErrorText(kNoSolution, fkIdx));
    double d = 0;
    if (!OffsetAtSta(*L.Hei->GetBlocks(fkIdx), Sta, d))
        throw EKelError(OfkHeightErrorText(kNoSolution, fkIdx));
    return d;
}

TRDOfkXyd LineXyd(const TRDXydCache& C, const TOfkSingleData& H, double d, std::int32_t fkIdx,
                  std::int32_t n) {
    double hh[2] = {0, 0};
    const std::int32_t rc = H.orvOfk_hh2(OfkBreakIndex(fkIdx, n), hh);
    if (rc != 0)
        throw EKelError(OfkHeightErrorText(rc, fkIdx));
    return OfkPointAt(C, d, OfkSide(fkIdx, n), hh);
}

} // namespace

void TRDRouteData::GetEdgeXy(double& sx, double& sy, double& ss, double& ex, double& ey, double& es) const {
    sx = sy = ss = ex = ey = es = 0;
    TTeskSYU* syu = FSYU.get();
    if (!HasElements(syu))
        return;
    TTeskXYD p{};
    if (orvSyuXYD1(syu, nullptr, FPlotSSta, &p) == 0) {
        sx = p.xc, sy = p.yc, ss = p.sc;
    } else {
        const TTeskSYU_DATA& f = syu->data[0];
        sx = f.x1, sy = f.y1, ss = f.s1;
    }
    if (orvSyuXYD1(syu, nullptr, FPlotESta, &p) == 0) {
        ex = p.xc, ey = p.yc, es = p.sc;
    } else {
        // The end of the last element: an end-point row carries it as its start.
        const TTeskSYU_DATA& l = syu->data[syu->nn - 1];
        if (l.curve == 65535)
            ex = l.x1, ey = l.y1, es = l.s1;
        else
            ex = l.x2, ey = l.y2, es = l.s2;
    }
}

bool TRDRouteData::Geo1(double xx, double yy, double& dSta, double& ax, double& ay, double& ass,
                        double& dd) const {
    TTeskSYU* syu = FSYU.get();
    if (!HasElements(syu))
        return false;
    double range[2] = {FPlotSSta, FPlotESta};
    double point[6] = {xx, yy, 0, 0, 0, 0};
    TTeskXYD f{};
    if (orvGeo1x(syu, range, point, &f) == 0 && f.sta >= FPlotSSta - 0.5e-6 && f.sta <= FPlotESta + 0.5e-6) {
        dSta = f.sta, ax = f.xc, ay = f.yc, ass = f.sc;
    } else {
        // No foot inside the range: the ends and element boundaries.
        TOrvPrec prec;
        prec.PrecSta().SetPrecision(4);
        if (!SyuNearestSta(&prec, syu, nullptr, FPlotSSta, FPlotESta, xx, yy, dSta, ax, ay, ass))
            return false;
    }
    dd = (yy - ay) * std::cos(ass) - (xx - ax) * std::sin(ass);
    return true;
}

void TRDRouteData::RouteXyd(double dSta, double& ax, double& ay, double& az, double& hss, double& vss) const {
    ax = ay = az = hss = vss = 0;
    TTeskSYU* syu = FSYU.get();
    if (!HasElements(syu))
        return;
    dSta = std::min(std::max(dSta, syu->ssta), syu->esta);
    TTeskXYD p{};
    if (orvSyuXYD1(syu, nullptr, dSta, &p) == 0) {
        ax = p.xc, ay = p.yc, hss = p.sc;
    }
    TTeskJSF_BLOCK* jsf = CurJsfBlock();
    double h = 0;
    if (FServices != nullptr && FServices->Railway != nullptr &&
        FServices->Railway->BaseStationHeight(*this, dSta, h)) {
        az = h;
    } else {
        TTeskOFK_BLOCK* ofk = CurOfkBlock();
        TOfkSingleData sec;
        MakeOfkSingleData(sec, syu, jsf, ofk, dSta);
        const std::int32_t nL = ofk != nullptr && ofk->nn > 0 && ofk->AREA[0].FK.MstBlk != nullptr
                                    ? ofk->AREA[0].FK.MstBlk->DATA[0].nl
                                    : 0;
        double hh[2] = {sec.clJH, sec.clJH};
        sec.orvOfk_hh2(nL, hh);
        az = hh[0];
    }
    double gh = 0, ph = 0, g = 0;
    if (jsf != nullptr && orvSyuXYD3(syu, jsf, dSta, &gh, &ph, &g) == 0)
        vss = std::atan2(g, 100.0);
}

void TRDRouteData::ClearXydCache() noexcept {
    _bkSta = -std::numeric_limits<double>::max();
}

void TRDRouteData::RouteOfkXyd(const TRDMakeModelInfo& Info, bool Yoyuu, double dSta, std::int32_t fkIdx,
                               TRDOfkXyd& OfkXyd) {
    const TOfkLines L = LinesOf(Info, Yoyuu);
    // Checked before the alignment or the section is touched.
    const double d = LineOffset(L, fkIdx, dSta);
    if (dSta != _bkSta || std::isnan(dSta)) {
        TTeskXYD p{};
        ++FSyuEvalCount;
        if (!FSYU || orvSyuXYD1(FSYU.get(), nullptr, dSta, &p) != 0)
            throw EKelError("orvSyuXyd1");
        _bkSta = dSta;
        _xc = p.xc, _yc = p.yc, _sc = p.sc;
        _sinsg = std::sin(_sc), _cossg = std::cos(_sc);
    }
    TRDXydCache c;
    c.Calced = true;
    c.Sta = _bkSta, c.xc = _xc, c.yc = _yc, c.sc = _sc, c.sinsg = _sinsg, c.cossg = _cossg;
    TOfkSingleData sec;
    MakeOfkSingleData(sec, FSYU.get(), Info.lpJsf, L.Ofk, dSta);
    OfkXyd = LineXyd(c, sec, d, fkIdx, L.n);
}

void TRDRouteData::RouteOfkXydEx(const TRDXydCache& XydCache, const TOfkSingleData& OfkHData,
                                 const TRDMakeModelInfo& Info, bool Yoyuu, std::int32_t fkIdx,
                                 TRDOfkXyd& OfkXyd) const {
    if (fkIdx < 0)
        throw EKelError(OfkHeightErrorText(kNoSolution, fkIdx));
    const TOfkLines L = LinesOf(Info, Yoyuu);
    OfkXyd = LineXyd(XydCache, OfkHData, LineOffset(L, fkIdx, XydCache.Sta), fkIdx, L.n);
}

} // namespace kel
