/*
 * Keeps one slope definition per route in a map keyed by the route's address, and works out where
 * a section's slopes end on its ground line. LoadSlopes must succeed for a route before
 * ConvNoriToHei or the lookups find anything, and Forget drops the entry again. FindSlopeToes
 * crosses a head's slope line with the ground and asks FindGroundSegment which segment holds the
 * point.
 */
#include "viewer/slope/SlopeServices.h"

#include "core/values/ToleranceMath.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/Genkyou.h"
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/slope/NoriToHei.h"
#include "viewer/slope/Norimen.h"

#include <algorithm>
#include <cmath>

namespace kel {

std::int32_t FindGroundSegment(const TGenKyou_Data& Gen, double Offset, double Height) {
    const TGenkyou_Ore& g = Gen.Data(0);
    const double h = Gen.Hanare();
    for (int k = 0; k + 1 < g.Count(); ++k) {
        double o1 = g[k].Hanare - h, z1 = g[k].Hyoukou, o2 = g[k + 1].Hanare - h, z2 = g[k + 1].Hyoukou;
        // Segments may run in either direction, so the ends are put in rising offset order for the
        // box test; with Hanare 12 to 10 and a reference distance of 10, the offsets 2 and 0
        // become 0 and 2.
        if (o1 > o2) {
            std::swap(o1, o2);
            std::swap(z1, z2);
        }
        const double zmin = std::min(z1, z2), zmax = std::max(z1, z2);
        // The 1e-5 margin keeps flat and upright segments from having an empty box, and lets a
        // point on a shared vertex match; the lower index wins there.
        if (!(Offset > o1 - 1e-5 && Offset < o2 + 1e-5 && Height > zmin - 1e-5 && Height < zmax + 1e-5))
            continue;
        if (std::fabs(PointSide(o1, z1, o2, z2, Offset, Height)) < 0.001)
            return k;
    }
    return -1;
}

void FindSlopeToes(const TGenKyou_Data& AGen, const TNoriHead& ANori, TSlopeToeResult (&AToes)[2]) {
    AToes[0] = TSlopeToeResult{-1, 0, 0};
    AToes[1] = TSlopeToeResult{-2, 0, 0};
    // The ground line in the slope line's plane: X height, Y offset.
    TMakePolyline ground;
    for (const auto& p : AGen.Data(0).Points())
        ground.Points().push_back(TPointX{p.Hyoukou, p.Hanare, 0});
    ground.Optimization(0);
    for (int lr = 0; lr < 2; ++lr) {
        const int n = ANori.Getdansuu(lr);
        if (ANori.Getkouten(lr) < 0 || ANori.GetPata(lr) == 2 || n <= 0)
            continue;
        auto line = ANori.MakeNoriLine(lr);
        line->Optimization(0);
        TCrossIndex index;
        const TMakePolyline cross = line->CrossPoint(ground, index);
        double offset = 0, height = 0;
        if (cross.Count() > 0) {
            offset = cross.Last().dY;
            height = cross.Last().dX;
        } else {
            // n is above 0 here, so a last tier exists.
            const TNoriData& last = *ANori.Getdata(lr, n - 1);
            offset = last.kodanY;
            height = last.kodanX;
        }
        const std::int32_t seg = FindGroundSegment(AGen, offset, height);
        // A point that no segment holds leaves the side's negative index and its zero offset and
        // height in place, even when a crossing was found.
        if (seg >= 0)
            AToes[lr] = TSlopeToeResult{seg, offset, height};
    }
}

TRDSlopeServices::TRDSlopeServices() = default;
TRDSlopeServices::~TRDSlopeServices() = default;

bool TRDSlopeServices::ConvNoriToHei(const TRDRouteData& Route, int Kind, bool ExcludeRanges,
                                     std::unique_ptr<THeiData> (&Hei)[2],
                                     std::unique_ptr<TJsfData> (&Jsf)[2]) {
    // Cleared first, so a false return leaves all four results null.
    for (int lr = 0; lr < 2; ++lr) {
        Hei[lr].reset();
        Jsf[lr].reset();
    }
    const auto it = FNori.find(&Route);
    if (it == FNori.end() || !it->second || !Route.Syu())
        return false;
    TNorimen* nori = it->second.get();
    std::unique_ptr<TNorimen> copy;
    if (ExcludeRanges) {
        // copy owns the new definition until return, since nori merely points to it during the
        // conversion.
        copy = CopyNorimenWithRanges(nori, &const_cast<TRDRouteData&>(Route).ExcludeRangeNR());
        nori = copy.get();
    }
    // The boundary step searches the route's drawing; without one it is
    // skipped.
    NoriToHei(Route.Syu(), Route.CurJsfBlock(), Route.CurOfkBlock(), nori, true, Kind, Hei[0], Hei[1], Jsf[0],
              Jsf[1], true, false, true, nullptr, Route.PlotCtl(), Route.NoriBoundary(), false);
    return true;
}

bool TRDSlopeServices::LoadSlopes(TRDRouteData& Route, const std::string& FileName, TRDNoriOutline& Outline) {
    Outline.Clear();
    // The old definition goes before the file is read, so a failed load leaves the route with none
    // and an empty outline.
    FNori.erase(&Route);
    auto nori = std::make_unique<TNorimen>();
    if (!nori->LoadFromFile(FileName, &FLastMessage))
        return false;
    nori->PurgeData();
    SyncGenkyouNori(Route.Gen(), *nori);
    for (int i = 0; i < nori->Count(); ++i) {
        const TNoriHead& h = (*nori)[i];
        TRDNoriHead o;
        o.Sta = h.sta();
        o.StaType = h.staType();
        for (int lr = 0; lr < 2; ++lr) {
            o.HasSlope[lr] = !h.IsNoneNori(lr);
            const int n = h.Getdansuu(lr);
            // Without tiers there is no berm end to take, so the head's own GetOD value is used.
            o.EdgeOffset[lr] = n > 0 ? h.Getdata(lr, n - 1)->kodanY : h.GetOD(lr);
        }
        Outline.Heads.push_back(o);
    }
    for (int lr = 0; lr < 2; ++lr) {
        const TkukanData& k = nori->kukanDataLR().GetData(lr);
        for (int i = 0; i < k.Count(); ++i)
            Outline.Sections[lr].emplace_back(k.Getsta(i, 0), k.Getsta(i, 1));
    }
    FNori[&Route] = std::move(nori);
    return true;
}

void TRDSlopeServices::ClearMarginsInStructures(TRDRouteData&) {}

TNorimen* TRDSlopeServices::RouteNorimenOf(const TRDRouteData& Route) {
    const auto it = FNori.find(&Route);
    return it == FNori.end() ? nullptr : it->second.get();
}

const TNorimen* TRDSlopeServices::RouteNorimen(const TRDRouteData& Route) const {
    // find is used instead of operator[], which would add a null entry and raise RouteCount.
    const auto it = FNori.find(&Route);
    return it == FNori.end() ? nullptr : it->second.get();
}

void TRDSlopeServices::Forget(const TRDRouteData& Route) noexcept {
    FNori.erase(&Route);
}

} // namespace kel
