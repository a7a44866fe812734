#include "viewer/earthwork/EarthworkSettings.h"

#include "viewer/earthwork/AOCalcStd.h"
#include "viewer/earthwork/AOComConfig.h"
#include "viewer/earthwork/OrvODNNRData.h"
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadmodel/StationRounding.h"
#include "viewer/routecache/TeskRampCache.h"

#include "core/values/StaList.h"
#include "engine/roaddata/Tesksk20.h"

#include <cmath>

namespace kel {

TEarthworkSettings TEarthworkSettings::OfModels(TModelOf AModelOf) {
    TEarthworkSettings s([AModelOf](const TRDRouteData& R) -> TAOComConfig* {
        TOrvODNNRData* m = AModelOf ? AModelOf(R) : nullptr;
        return m ? &m->Config() : nullptr;
    });
    s.FModelOf = std::move(AModelOf);
    return s;
}

bool TEarthworkSettings::IsHogoInclude(const TRDRouteData& Route) {
    const TAOComConfig* c = FConfigOf ? FConfigOf(Route) : nullptr;
    return c ? c->IsHogoInclude() : true;
}

bool TEarthworkSettings::ConfigSta(const TRDRouteData& Route, double& Sta1, double& Sta2) {
    const TAOComConfig* c = FConfigOf ? FConfigOf(Route) : nullptr;
    if (!c)
        return false;
    c->Data()->GetSta(Route.Syu(), Sta1, Sta2, true);
    return true;
}

void TEarthworkSettings::GetRoundSta2(TRDRouteData& Route, TStaList& AStaList, const TTeskJSF_BLOCK* lpJsf,
                                      const TTeskOFK_AREA* lpArea, bool LastArea, double ssta, double esta) {
    AStaList.Clear();
    TAOComConfig* c = FConfigOf ? FConfigOf(Route) : nullptr;
    double p = c ? c->Data()->RPit[0] : 1.0;
    if (!(p > 0))
        p = 1.0;
    if (ssta > esta || !Route.Syu())
        return;
    TCSk20SyuRound round(AStaList);
    if (c)
        c->Data()->SetSk20Pit(round.SyuPit());
    round.SetSyu(Route.Syu());
    round.SetStaFlgs(TSk20StaFlgs{sfSyu, sfPit, sfHoka});
    round.MakeList(ssta, esta);

    std::vector<double> extra;
    TOrvODNNRData* m = FModelOf ? FModelOf(Route) : nullptr;
    if (m) {
        for (int lr = 0; lr < 2; ++lr) {
            const TAONrFixHeadList& fl = m->Items(lr).NrFixHead();
            for (int g = 0; g < fl.Count(); ++g) {
                const TAONrFixHeads& grp = fl.GetItems(g);
                for (int i = 0; i < grp.Count(); ++i) {
                    const double s = grp.GetItems(i).Sta();
                    if (s < ssta)
                        continue;
                    if (!(s < esta || std::fabs(s - esta) < 1e-8))
                        break;
                    extra.push_back(s);
                }
            }
        }
        if (TTeskOdnNrCache* cache = Route.GetCacheData()) {
            TStaList ramps;
            for (int lr = 0; lr < 2; ++lr)
                CollectNoseSta(cache->GetCacheList(), cache->CacheID(), &m->Items(lr).FkEdge(), ramps, false,
                               false, 1e-6);
            for (int i = 0; i < ramps.Count(); ++i)
                extra.push_back(ramps.Items(i));
        }
    }
    kel::GetRoundSta2(RoundStaRouteOdn(Route), AStaList, lpJsf, lpArea, LastArea, p, ssta, esta, extra,
                      &Route.GetNpStaList(0), &Route.GetNpStaList(1));
}

} // namespace kel
