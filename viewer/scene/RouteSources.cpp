/*
 * Wraps a loaded route and one area's build information in structs of pointers and callbacks that
 * the model builders query for sections, heights and ranges. Little is computed while a struct is
 * filled; the callbacks do the work when they are called. They hold references or raw pointers and
 * own nothing, so whatever they refer to must outlive the returned value.
 */
#include "viewer/scene/RouteSources.h"

#include "viewer/routecache/OfkSingleData.h"
#include "viewer/scene3d/FukuInfo.h"

#include "engine/rail/RailLineStations.h"

namespace kel {

TRouteHeights3 RouteHeights3Of(const TRDRouteData& Route, const TRDCalcHeightRec& Rec) {
    return [&Route, &Rec](double Sta, const double(&Offsets)[3], double(&Heights)[3]) {
        double cSta[3], cDD[3];
        // All three offsets go through one call; cSta and cDD only serve that call and are
        // dropped.
        Route.RouteCalcH_Ex2(Rec, Sta, Offsets, 3, cSta, cDD, Heights);
    };
}

namespace {

int LnnOf(const TFukuInfo* Fuku) {
    return Fuku ? Fuku->Lnn() : 0;
}

} // namespace

TRomenCacheSource RomenCacheSourceOf(const TRDRouteData& Route, const TRDMakeModelInfo& Info,
                                     const TFukuInfo* Fuku, bool SlideMup) {
    TRomenCacheSource s;
    s.Syu = Route.Syu();
    s.Jsf = Info.lpJsf;
    s.Ofk = Info.lpOfk;
    s.OfkY = Info.lpOfkY;
    s.OfkHeiY = Info.OfkHeiY ? Info.OfkHeiY->Memory() : nullptr;
    s.Lnn = LnnOf(Fuku);
    s.SlideMup = SlideMup;
    // A route on a base alignment takes its sections at the base station
    // (the given station where it does not convert).
    if (Route.BaseSyu() && Route.BaseSyu() != Route.Syu())
        s.BaseStation = [&Route](double Sta, double& BaseSta) -> TTeskSYU* {
            double z = 0, sz = 0;
            std::int32_t flg = 0;
            TRailLineStations::CalcBaseStaSZ_Core(false, Route.Syu(), Route.BaseSyu(), nullptr, Sta, BaseSta,
                                                  z, sz, flg);
            return Route.BaseSyu();
        };
    // Info is held by reference here, while Jsf, Ofk and OfkY above are pointers copied now.
    // Replacing a block in Info later would reach this callback but not those fields.
    s.OfkXyd = [&Route, &Info](const TRDXydCache& Centre, const TOfkSingleData& Section, int FkIdx) {
        TRDOfkXyd out;
        Route.RouteOfkXydEx(Centre, Section, Info, true, FkIdx, out);
        return out;
    };
    s.NoriXyd = [&Route](const TRDXydCache& Centre, int Kind, int LR, TRDNoriXyd& Point) {
        return Route.NoriXydEx(Centre, Kind, LR, Point);
    };
    return s;
}

rdpoly::TCutHeightSource CutHeightSourceOf(const TRDRouteData& Route, const TRDMakeModelInfo& Info,
                                           const TFukuInfo* Fuku, const TRomenXyzCache* Cache) {
    rdpoly::TCutHeightSource s;
    s.Syu = Route.Syu();
    s.OfkHeiY = Info.OfkHeiY ? Info.OfkHeiY->Memory() : nullptr;
    s.LeftCount = LnnOf(Fuku);
    // CachedSection stays unset without a cache; the two margin callbacks below are set either
    // way.
    if (Cache)
        s.CachedSection = [Cache](double X, double Y, int& Line, double(&Z)[2]) {
            return Cache->chkGeo1_h(X, Y, {}, Line, Z);
        };
    // Copied out so that the callbacks depend on the records themselves, not on Route or Info
    // staying in place.
    TTeskSYU* syu = Route.Syu();
    TTeskJSF_BLOCK* jsf = Info.lpJsf;
    TTeskOFK_BLOCK* ofkY = Info.lpOfkY;
    s.HeightsAtBreak = [syu, jsf, ofkY](int Break, double Sta, double(&Z)[2]) {
        // Zeroed first, so a missing alignment or margin block gives heights 0 and 0 instead of
        // the caller's old values.
        Z[0] = Z[1] = 0;
        if (syu && ofkY)
            OfkHeightAtBreak(syu, jsf, ofkY, Sta, Break, Z);
    };
    s.HeightsAtOffset = [syu, jsf, ofkY](double Sta, double Offset, double(&Z)[2]) {
        Z[0] = Z[1] = 0;
        if (syu && ofkY)
            OfkHeightAtOffset(syu, jsf, ofkY, Sta, Offset, Z);
    };
    return s;
}

int WidthKindOf(const TFukuInfo* Fuku, int FkIdx) {
    if (!Fuku)
        return -1;
    // FkIdx is a line number, not a position, so it is looked up first; a negative position must
    // not reach GetItem.
    const int i = Fuku->IndexOfFkIdx(FkIdx);
    return i < 0 ? -1 : Fuku->GetItem(i)->MstAttr;
}

TPlotRangeSource PlotRangeSourceOf(TRDRouteData& Route, const TFukuInfo* Fuku) {
    TPlotRangeSource s;
    // The addresses of the route's lists are stored, not copies, so later changes to the lists
    // show through.
    for (int lr = 0; lr < 2; ++lr)
        s.NoseList[lr] = &Route.GetNoseRange(lr);
    s.ExcludeRangeRD = &Route.ExcludeRangeRD();
    s.WidthKind = [Fuku](int FkIdx) { return WidthKindOf(Fuku, FkIdx); };
    return s;
}

} // namespace kel
