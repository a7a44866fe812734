// Heights and points along a route: the surface height at a station and
// offsets with the ramp noses taken into account, the alignment point with
// its planned height and vertical angle.
#include "viewer/roadmodel/RDRouteData.h"

#include "viewer/routecache/OfkSingleData.h"
#include "viewer/routecache/TeskNOSE.h"

#include "alignment/Sorvan.h"
#include "core/values/ToleranceMath.h"
#include "engine/rail/RailData.h"
#include "engine/rail/ZimSection.h"
#include "engine/roaddata/SyuGeoHelpers.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kel {

// Chooses mode, blocks and nose for RouteCalcH_Ex2. FB is the nose index and is not looked at in
// chARA mode; in the others an index besides 0 and 1 raises EListError.
TRDCalcHeightRec TRDRouteData::MakeCalcHeightRec(TRDCalcHMode Mode, int FB) const {
    TRDCalcHeightRec r;
    if (Mode != TRDCalcHMode::chARA) {
        r.Nose = &GetCNoseData(FB);
        if (Mode == TRDCalcHMode::chNose && !IsNoseHiki(FB)) {
            // Without ramp height rules the ramp's own blocks at the nose.
            r.Mode = TRDCalcHMode::chARA;
            r.lpJsf = r.Nose->JsfR;
            r.lpOfk = r.Nose->OfkR();
            return r;
        }
    }
    r.Mode = Mode;
    r.lpJsf = CurJsfBlock();
    r.lpOfk = CurOfkBlock();
    return r;
}

TRDCalcHeightRec TRDRouteData::MakeCalcHeightRec_Sta(double Sta) const {
    // A negative result means outside the noses, else it is the nose index. With 1 the record is
    // asked for as chNose, yet it can come back as chARA when that nose has no height rules.
    const std::int32_t i = IsInsideNose(Sta);
    return i < 0 ? MakeCalcHeightRec(TRDCalcHMode::chARA, 0) : MakeCalcHeightRec(TRDCalcHMode::chNose, i);
}

double TRDRouteData::RouteCalcH(const TRDCalcHeightRec& R, double Sta, double dd) const {
    double cSta = 0, cDD = 0;
    return RouteCalcH_Ex(R, Sta, dd, cSta, cDD);
}

double TRDRouteData::RouteCalcH_Ex(const TRDCalcHeightRec& R, double Sta, double dd, double& cSta,
                                   double& cDD) const {
    double h = 0;
    // The single offset is passed as an array of one.
    RouteCalcH_Ex2(R, Sta, &dd, 1, &cSta, &cDD, &h);
    return h;
}

// Heights for n offsets at one station. The three output arrays need room for n entries; with n of
// 0 or less nothing is written. In chNose mode cSta and cDD return the main-line station and
// offset, not those given.
void TRDRouteData::RouteCalcH_Ex2(const TRDCalcHeightRec& R, double Sta, const double* dd, int n,
                                  double* cSta, double* cDD, double* chh) const {
    if (n <= 0)
        return;
    switch (R.Mode) {
    case TRDCalcHMode::chARA: {
        TOfkSingleData sec;
        // Built once and shared by all offsets, as the section depends only on the station.
        MakeOfkSingleData(sec, FSYU.get(), R.lpJsf, R.lpOfk, Sta);
        for (int i = 0; i < n; ++i) {
            double hh[2] = {0, 0};
            if (sec.Err) {
                // Without a section even the station is returned as 0, unlike the chNose case,
                // which keeps the given station and offset when it finds no foot.
                cSta[i] = cDD[i] = chh[i] = 0;
                continue;
            }
            sec.orvOfk_h2(dd[i], hh);
            chh[i] = hh[0];
            cSta[i] = Sta;
            cDD[i] = dd[i];
        }
        return;
    }
    case TRDCalcHMode::chNose: {
        TCNoseData* nose = R.Nose;
        if (nose == nullptr)
            throw EKelError("CalcH_Rec.Mode : Unknown Mode");
        TTeskXYD a{};
        SyuXYDWithOffset(nullptr, nose->SyuR, nullptr, Sta, a);
        const TNoseRange& ns = nose->DAT.dNoseSta;
        // The nose stations may come in either order.
        const double lo = std::min(ns[0], ns[1]), hi = std::max(ns[0], ns[1]);
        for (int i = 0; i < n; ++i) {
            double px = 0, py = 0;
            StaOffsetToXYSide(true, a.xc, a.yc, a.sc, 0, dd[i], px, py);
            // The search range grows with the offset, so that a foot somewhat past the nose ends
            // is still found. For a nose from 100 to 120 and an offset of -3.5 it runs from
            // 96.499999 to 123.500001.
            const double w = std::fabs(dd[i]) + 1e-6;
            TNoseRange range;
            range[0] = lo - w;
            range[1] = hi + w;
            TTeskXYD f{};
            if (!SyuPerpXYD(nose->SyuC, nullptr, range, px, py, f)) {
                // No foot on the main line: no height there.
                cSta[i] = Sta, cDD[i] = dd[i], chh[i] = 0;
                continue;
            }
            double along = 0, off = 0;
            // Turns the plan point into an offset from the main line at the foot; along is not
            // used.
            nubXY2Lcld(2, f.xc, f.yc, f.sc, px, py, &along, &off);
            double h = 0;
            nose->Calch(f.sta, off, h);
            cSta[i] = f.sta, cDD[i] = off, chh[i] = h;
        }
        return;
    }
    case TRDCalcHMode::chTp: {
        TCNoseData* nose = R.Nose;
        if (nose == nullptr)
            throw EKelError("CalcH_Rec.Mode : Unknown Mode");
        for (int i = 0; i < n; ++i) {
            double h = 0;
            // Station and offset are already on the main line here, so no foot is searched.
            nose->Calch(Sta, dd[i], h);
            cSta[i] = Sta, cDD[i] = dd[i], chh[i] = h;
        }
        return;
    }
    }
    // Reached only by a mode value outside the enum, since the cases above return or throw.
    throw EKelError("CalcH_Rec.Mode : Unknown Mode");
}

void TRDRouteData::RouteJsfXyd(double Sta, double& X, double& Y, double& Z, double& hss, double& vss) const {
    X = Y = Z = hss = vss = 0;
    TTeskSYU* syu = FSYU.get();
    if (syu == nullptr)
        return;
    // A station past the ends is moved to the nearer end: on an alignment from 0 to 500, 512.3
    // becomes 500.
    Sta = std::min(std::max(Sta, syu->ssta), syu->esta);
    TTeskXYD p{};
    if (orvSyuXYD1(syu, nullptr, Sta, &p) == 0)
        X = p.xc, Y = p.yc, hss = p.sc;
    TTeskJSF_BLOCK* jsf = CurJsfBlock();
    // Without a profile the plan point and direction are still returned, with Z and vss at 0.
    if (jsf == nullptr)
        return;
    double gh = 0, ph = 0, g = 0;
    orvSyuXYD3_Plot(syu, jsf, Sta, &gh, &ph, &g);
    double bh = 0;
    const bool base = FServices != nullptr && FServices->Railway != nullptr &&
                      FServices->Railway->BaseStationHeight(*this, Sta, bh);
    // The railway height replaces only Z; the vertical angle below still comes from the profile's
    // gradient.
    Z = base ? bh : ph;
    // The gradient is in percent: 5 gives atan2(5, 100), about 0.04996 rad.
    vss = std::atan2(g, 100.0);
}

void TRDRouteData::GetTrainClearance(double Sta, TMakePolyline& TopPoly, TMakePolyline& BasePoly) const {
    TopPoly.Clear();
    BasePoly.Clear();
    TRailData* rail = CurRailData();
    if (rail == nullptr)
        return;
    double x = 0, y = 0, z = 0, hss = 0, vss = 0;
    RouteXyd(Sta, x, y, z, hss, vss);
    try {
        TRailD_Rec rec;
        rail->GetRailD(Sta, rec, true, true);
        TZimSection sect;
        sect.SetRailD(static_cast<TRailCalcMode>(rail->RailInfo().CalcMode()), rec);
        sect.MakeSection(rail->RailLim());
        // The scene's plane axes are the survey axes exchanged.
        THousen normal;
        // Exchanging the axes also turns the direction: hss of 0 becomes pi/2 and pi/2 becomes 0.
        // BasePoly comes before TopPoly here, the reverse of this method's own parameters.
        sect.Get3DPolyline(BasePoly, TopPoly, normal, y, x, z, std::numbers::pi / 2 - hss);
    } catch (const EKelError&) {
        // A track whose clearance set cannot be built (no rail type) has no
        // outline; this is asked while drawing, where nothing may be raised.
        TopPoly.Clear();
        // Both are emptied, so that a failure midway leaves no partial outline. Exceptions of
        // other types still reach the caller.
        BasePoly.Clear();
    }
}

bool TRDRouteData::CalcNrKdnPolyProc(double ASta, TMakePolyline& APoly) {
    TTeskXYD p{};
    // On this path, and without a slope service, APoly is left as the caller passed it.
    if (!FSYU || orvSyuXYD1(FSYU.get(), nullptr, ASta, &p) != 0)
        return false;
    IRDSlopeSectionServices* svc = FServices != nullptr ? FServices->SlopeSections : nullptr;
    return svc != nullptr && svc->MakeNoriSectionAtXyd(*this, p, APoly, true);
}

void TRDRouteData::OdnConfigSta(double& Sta1, double& Sta2) const {
    IRDEarthworkSettings* svc = FServices != nullptr ? FServices->Earthwork : nullptr;
    if (svc != nullptr && svc->ConfigSta(*this, Sta1, Sta2))
        return;
    // Both stations are set again, so anything a declining service wrote into them is dropped and
    // the route's full range applies.
    Sta1 = ssta();
    Sta2 = esta();
}

} // namespace kel
