#pragma once
// Road parts and route caches built by hand for the slope-line tests: a
// route cache list whose caches answer a set comment, visibility and slope
// settings without files, and makers of the four kinds of road part.
#include "viewer/routecache/TeskAraCache.h"
#include "viewer/slopegen/RoadPart.h"
#include "viewer/slopegen/tests/NorimenFixture.h"

#include <map>
#include <memory>
#include <string>

namespace kel::test {

class TFakeAraCache : public TTeskAraCache {
public:
    using TTeskAraCache::TTeskAraCache;
    std::string Comment;
    bool Visible = true;
    void* Norimen = nullptr;
    std::string GetComment() override { return Comment; }
    bool GetIsVisible() override { return Visible; }
    void* GetNorimen3D() override { return Norimen; }
};

class TFakeAraCacheList : public TTeskAraCacheList {
public:
    std::unique_ptr<TTeskAraCache> NewCache() override { return std::make_unique<TFakeAraCache>(this); }
    TFakeAraCache& Cache(int i) { return static_cast<TFakeAraCache&>(*GetItems(i)); }
};

inline TAraInfo_Rec Ara(std::int32_t AID, const std::string& AName = std::string()) {
    TAraInfo_Rec r;
    r.ID = AID;
    r.SetFileName(AName.empty() ? "/data/route" + std::to_string(AID) + ".ARA" : AName);
    return r;
}

inline std::unique_ptr<TOrv3DNorimenAreaAra> Single(std::int32_t AID, int ALR, double ASta1, double ASta2,
                                                    bool ARev = false) {
    auto a = std::make_unique<TOrv3DNorimenAreaAra>();
    a->FAra = Ara(AID);
    a->FLR = ALR;
    a->FSta1 = ASta1;
    a->FSta2 = ASta2;
    a->FRev = ARev;
    return a;
}

inline std::unique_ptr<TOrv3DNorimenAreaNose> Lane(std::int32_t ARId, std::int32_t ACId, int ASe, double AC1,
                                                   double AC2, bool ATaper = false) {
    std::unique_ptr<TOrv3DNorimenAreaNose> a =
        ATaper ? std::make_unique<TOrv3DNorimenAreaNoseTP>() : std::make_unique<TOrv3DNorimenAreaNose>();
    a->FAra[0] = Ara(ARId);
    a->FAra[1] = Ara(ACId);
    a->FLR = {0, 1};
    a->FIOSta = {11, 22};
    a->FSe = ASe;
    a->FSta1 = 300;
    a->FSta2 = 340;
    a->FCSta1 = AC1;
    a->FCSta2 = AC2;
    return a;
}

// An intersection from road AInId (stations AIn1 -> AIn2) through a corner
// cut of length AUni to road AOutId (AOut1 -> AOut2).
inline std::unique_ptr<TOrv3DNorimenAreaRvin> Crossing(std::int32_t AInId, double AIn1, double AIn2,
                                                       std::int32_t AOutId, double AOut1, double AOut2,
                                                       double AUni, int ALR = 0) {
    auto a = std::make_unique<TOrv3DNorimenAreaRvin>();
    a->FIOLine.GetIOLine(0).InitData(Ara(AInId), ALR, AIn1, AIn2, 0, 1, 0);
    a->FIOLine.GetIOLine(1).InitData(Ara(AOutId), ALR, AOut1, AOut2, 0, 2, 0);
    TAOExPointsList& pts = a->FIOLine.RefPoint();
    const double runs[3][2] = {{0, 1}, {1, 1 + AUni}, {1 + AUni, 2 + AUni}};
    for (const auto& r : runs) {
        TAOExPoints* p = pts.NewPoints();
        AddPoint(*p, r[0], 0, 0, r[0]);
        AddPoint(*p, r[1], 0, 0, r[1]);
        p->SetData(r[0], r[1]);
    }
    return a;
}

// Every route file the parts name is known to the project under its own name.
class TRouteProject : public TProjectScope {
public:
    TRouteProject() {
        for (int i = 0; i < 10; ++i)
            KnowFile("/data/route" + std::to_string(i) + ".ARA", "route" + std::to_string(i));
    }
};

} // namespace kel::test
