/*
 * Keeps one slope list per route, keyed by the route's address, and answers questions about its
 * sides, layers, faces and stations. LoadNorimen3D creates or refills the list, the query methods
 * look it up and report nothing when it is absent, and Forget drops it. Structures, clearances and
 * ODN data are passed on to an optional next reader. GetRoundSta3 differs from the other queries
 * in that it still yields stations for a route without a list, using a default pitch.
 */
#include "viewer/slopegen/Norimen3DReaders.h"

#include "core/values/StaList.h"
#include "engine/drawing/PolylineList.h"
#include "engine/roaddata/NinData.h"
#include "engine/roaddata/Tesksk20.h"
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadmodel/StationRounding.h"
#include "viewer/slopegen/OrvODNCalc40.h"
#include "viewer/slopegen/OrvODNNorimen20.h"

#include <algorithm>
#include <cmath>

namespace kel {

TNorimen3DReaders::TNorimen3DReaders(IRDDesignDataReaders* ANext) : FNext(ANext) {}

TNorimen3DReaders::~TNorimen3DReaders() = default;

void TNorimen3DReaders::LoadStructures(TRDRouteData& Route, const std::string& FileName) {
    if (FNext)
        FNext->LoadStructures(Route, FileName);
}

void TNorimen3DReaders::LoadClearances(TRDRouteData& Route, const std::string& FileName) {
    if (FNext)
        FNext->LoadClearances(Route, FileName);
}

bool TNorimen3DReaders::LoadOdnData(TRDRouteData& Route, const std::string& FileName,
                                    const std::string& PlnName, bool& IsHogoInclude) {
    // Set first so that the caller gets a defined value even when there is no next reader.
    IsHogoInclude = false;
    return FNext && FNext->LoadOdnData(Route, FileName, PlnName, IsHogoInclude);
}

void TNorimen3DReaders::LoadNorimen3D(TRDRouteData& Route, const std::string& FileName, bool Load) {
    // A reference to the map slot, so a first load fills it in place and a later one reuses the
    // same list object. With Load false the route still ends up with an initialised list, and
    // Norimen3D then returns non-null.
    std::unique_ptr<TOrvODNnorimenList>& l = FLists[&Route];
    if (!l)
        l = std::make_unique<TOrvODNnorimenList>();
    l->InitData();
    if (Load)
        l->LoadFromFile(FileName);
}

// Destroys the list, so pointers obtained from Norimen3D or Layer end here. As the key is an
// address, a route must be forgotten before it goes away; otherwise a new route at the same
// address would find the old list.
void TNorimen3DReaders::Forget(const TRDRouteData& Route) noexcept {
    FLists.erase(&Route);
    if (FNext)
        FNext->Forget(Route);
}

TOrvODNnorimenList* TNorimen3DReaders::Norimen3D(const TRDRouteData& Route) const {
    // Uses find rather than the index operator, so asking about an unknown route adds no empty
    // entry.
    const auto it = FLists.find(&Route);
    return it == FLists.end() ? nullptr : it->second.get();
}

// The common lookup for the layer queries: a missing list or any index out of range gives null.
// The result points into the route's list and is not owned by the caller.
TaoStdEarthData* TNorimen3DReaders::Layer(const TRDRouteData& Route, int lr, int mk, int Idx) const {
    TOrvODNnorimenList* l = Norimen3D(Route);
    if (!l || lr < 0 || lr >= l->Count() || mk < 0 || mk > 1)
        return nullptr;
    TaoStdEarthList& e = l->Items(lr).GetEarthList(mk);
    return Idx >= 0 && Idx < e.Count() ? &e.Items(Idx) : nullptr;
}

int TNorimen3DReaders::SideCount(const TRDRouteData& Route) {
    TOrvODNnorimenList* l = Norimen3D(Route);
    return l ? l->Count() : 0;
}

int TNorimen3DReaders::LayerCount(const TRDRouteData& Route, int lr, int mk) {
    TOrvODNnorimenList* l = Norimen3D(Route);
    if (!l || lr < 0 || lr >= l->Count() || mk < 0 || mk > 1)
        return 0;
    return l->Items(lr).GetEarthList(mk).Count();
}

// Kind and Num keep their previous values when the layer does not exist.
bool TNorimen3DReaders::LayerKind(const TRDRouteData& Route, int lr, int mk, int Idx, TNrKdnType& Kind,
                                  int& Num) {
    const TaoStdEarthData* d = Layer(Route, lr, mk, Idx);
    if (!d)
        return false;
    Kind = d->FNrKdnType;
    Num = d->FNrKdnNum;
    return true;
}

bool TNorimen3DReaders::LayerOutline(const TRDRouteData& Route, int lr, int mk, int Idx,
                                     TPolylineList& Outline) {
    Outline.Clear();
    TaoStdEarthData* d = Layer(Route, lr, mk, Idx);
    return d && d->EarthFace().GetOuter(Outline, false);
}

// Fills three parallel outputs, one entry per polyline. The two types are found once per face list
// and repeated: face lists yielding 3, 0 and 2 polylines give five entries, the first three
// sharing one pair of types.
bool TNorimen3DReaders::LayerFaces(const TRDRouteData& Route, int lr, int mk, int Idx, double WallFact,
                                   double FlatSlp, TPolylineList& Faces, std::vector<int>& EarthType,
                                   std::vector<int>& Koubai) {
    Faces.Clear();
    EarthType.clear();
    Koubai.clear();
    TaoStdEarthData* d = Layer(Route, lr, mk, Idx);
    if (!d)
        return false;
    const TaoStdEarthArea& a = d->EarthFace();
    for (int i = 0; i < a.Count(); ++i) {
        const TaoStdFaceList& f = a.Items(i).Face();
        TPolylineList strip(true);
        f.ToPolyLineList(strip, false, amt_None);
        if (strip.Count() == 0)
            continue;
        const int earth = f.KoubaiToEarthType();
        const int koubai = f.IsKoubaiToType(WallFact, FlatSlp);
        for (int k = 0; k < strip.Count(); ++k) {
            // Copied because strip ends with this pass of the loop.
            Faces.Items(Faces.Add()).Assign(strip[k]);
            EarthType.push_back(earth);
            Koubai.push_back(koubai);
        }
    }
    return Faces.Count() > 0;
}

void TNorimen3DReaders::EarthRange(const TRDRouteData& Route, int lr, int mk, TStaRange& Out) {
    TOrvODNnorimenList* l = Norimen3D(Route);
    if (l && lr >= 0 && lr < l->Count() && mk >= 0 && mk <= 1)
        l->Items(lr).GetEarthList(mk).MakeEarthRange(Out);
}

bool TNorimen3DReaders::Pitches(const TRDRouteData& Route, TSk20SyuPit_Rec& Rec) {
    TOrvODNnorimenList* l = Norimen3D(Route);
    if (!l)
        return false;
    l->ConfigInfo().SetSk20Pit(&Rec);
    return true;
}

// Collects stations in three stages into the same list: those from the round object, those from
// GetRoundSta2, and finally the named stations of the NIN block. A reversed range or a route
// without Syu leaves the list empty.
void TNorimen3DReaders::GetRoundSta3(TRDRouteData& Route, TStaList& AStaList, const TTeskJSF_BLOCK* lpJsf,
                                     const TTeskOFK_AREA* lpArea, bool LastArea, double ssta, double esta) {
    AStaList.Clear();
    if (ssta > esta || !Route.Syu())
        return;
    const TOrvODNnorimenList* l = Norimen3D(Route);
    const TOrvODNnorimenInfo* info = l ? &l->ConfigInfo() : nullptr;
    TCSk20SyuRound round(AStaList);
    // Pitches, Syu and flags are all set before MakeList, which works from them.
    if (info)
        info->SetSk20Pit(&round.SyuPit());
    round.SetSyu(Route.Syu());
    round.SetStaFlgs(TSk20StaFlgs{sfSyu, sfPit, sfHoka});
    round.MakeList(ssta, esta);
    double p = info ? info->FRPit[0] : 1.0;
    // The negated test also catches NaN, so a missing, zero or negative pitch becomes 1.0.
    if (!(p > 0))
        p = 1.0;
    const TRDRoundStaRoute r = RoundStaRouteOdn(Route);
    kel::GetRoundSta2(r, AStaList, lpJsf, lpArea, LastArea, p, ssta, esta, {}, &Route.GetNpStaList(0),
                      &Route.GetNpStaList(1));
    if (!info)
        return;
    TNinData& nin = Route.NinData();
    const std::int32_t idx = info->FNinIndex;
    // Without a valid block the stations gathered so far stand as the result.
    if (idx < 0 || idx >= nin.BlockCount())
        return;
    // Named stations pass the range checks of every added station: inside
    // the requested and the plotted range (half the tolerance of slack),
    // snapped onto a range end within that slack.
    constexpr double half = 0.5e-6;
    bool any = false;
    for (int k = 0; k < nin.GetDataCounts(idx); ++k) {
        double s = nin.GetDataSta(idx, k);
        // With ssta = 100, a station at 99.9999998 passes, since the limit is 99.9999995, and is
        // then snapped to 100; one at 99.999999 is dropped. The plotted range applies the same
        // slack.
        if (!(s > ssta - half && s < esta + half && s > r.PlotSSta - half && s < r.PlotESta + half))
            continue;
        // The slack may let a station lie just outside the route itself, so it is brought back
        // before the snapping.
        s = std::clamp(s, Route.Syu()->ssta, Route.Syu()->esta);
        if (std::fabs(s - ssta) < half)
            s = ssta;
        else if (std::fabs(s - esta) < half)
            s = esta;
        AStaList.Add(s, 0, TStaKinds(4194304u));
        any = true;
    }
    // A named station may coincide with one from the earlier stages, especially after snapping, so
    // duplicates are removed once at the end.
    if (any)
        AStaList.DeleteDup();
}

bool TNorimen3DReaders::MakeNoriSectionAtXyd(TRDRouteData& Route, const TTeskXYD& Xyd, TMakePolyline& Poly,
                                             bool /*Flag*/) {
    TOrvODNnorimenList* L = Norimen3D(Route);
    if (!L)
        return false;
    std::vector<TOrvODNnorimenData*> sides;
    // Gathers pointers in list order; the list keeps ownership, and they are needed just for the
    // call below.
    for (int i = 0; i < L->Count(); ++i)
        sides.push_back(&L->Items(i));
    return NorimenNrKdnPoly(Xyd, sides, Poly, 1);
}

} // namespace kel
