#include "viewer/slopegen/SideClip2D.h"

#include "engine/render/Lookup3.h"
#include "viewer/slopegen/EarthLayers.h"
#include "viewer/slopegen/OrvODNNorimen20.h"

#include <set>

namespace kel {

std::uint32_t PolygonPointsHash(const TMakePolyline& APoly) {
    std::uint32_t h = 0;
    for (const TPointX& p : APoly.Points()) {
        const double v[3] = {p.dX, p.dY, p.dZ};
        h = hashlittle(v, sizeof v, h);
    }
    return h;
}

void EarthListMakeClipList2D(TaoStdEarthList& AList, const TPolylineList* ANonePolygon) {
    TPolylineList polys(false);
    std::set<std::uint32_t> keys;
    auto collect = [&](const TPolylineList& L) {
        for (int i = 0; i < L.Count(); ++i)
            if (keys.insert(PolygonPointsHash(L.Items(i))).second)
                polys.Add_NoCopy(&L.Items(i));
    };
    if (ANonePolygon)
        collect(*ANonePolygon);
    collect(AList.PolyList2D());
    if (polys.Count() == 0)
        return;
    for (int i = 0; i < AList.Count(); ++i)
        AList.Items(i).EarthFace().MakeClipList2D(polys);
}

void EarthListBeginMakeClipList2D(TaoStdEarthList& AList) {
    for (int i = 0; i < AList.Count(); ++i)
        AList.Items(i).EarthFace().BeginMakeClipList2D();
}

void EarthListEndMakeClipList2D(TaoStdEarthList& AList) {
    for (int i = 0; i < AList.Count(); ++i)
        AList.Items(i).EarthFace().EndMakeClipList2D();
}

namespace {
template <class F> void EachKind(TOrvODNnorimenData& ASide, int Amk, F f) {
    for (int mk = 0; mk < 2; ++mk)
        if (Amk < 0 || Amk == mk)
            f(ASide.GetEarthList(mk));
}
} // namespace

void SideMakeClipList2D(TOrvODNnorimenData& ASide, const TPolylineList* ANonePolygon, int Amk) {
    EachKind(ASide, Amk, [&](TaoStdEarthList& L) { EarthListMakeClipList2D(L, ANonePolygon); });
}

void SideBeginMakeClipList2D(TOrvODNnorimenData& ASide, int Amk) {
    EachKind(ASide, Amk, [](TaoStdEarthList& L) { EarthListBeginMakeClipList2D(L); });
}

void SideEndMakeClipList2D(TOrvODNnorimenData& ASide, int Amk) {
    EachKind(ASide, Amk, [](TaoStdEarthList& L) { EarthListEndMakeClipList2D(L); });
}

} // namespace kel
