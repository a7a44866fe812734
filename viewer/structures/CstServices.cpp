#include "viewer/structures/CstServices.h"

#include "core/values/StaRange.h"
#include "viewer/slope/NoriHead.h"
#include "viewer/slope/Norimen.h"
#include "viewer/structures/ClmDataReaders.h"

namespace kel {

void TCstStructureServices::BridgeTunnelRanges(const TRDRouteData& Route, TStaRange& Out) {
    const TCESData* d = FReaders.CesData(Route);
    if (!d)
        return;
    for (int k = 0; k < 2; ++k) {
        const TCustomCEList& l = *d->GetCstList(k);
        for (int i = 0; i < l.Count(); ++i) {
            const TCustomCEData& s = l.GetCustomItems(i);
            Out.Add(s.dSta1(), s.dSta2());
        }
    }
}

void TCstStructureServices::TunnelRanges(const TRDRouteData& Route, TStaRange& Out) {
    const TCESData* d = FReaders.CesData(Route);
    if (!d)
        return;
    const TCustomCEList& l = *d->GetCstList(0);
    for (int i = 0; i < l.Count(); ++i)
        Out.Add(l.GetCustomItems(i).dSta1(), l.GetCustomItems(i).dSta2());
}

void TCstSlopeServices::ClearMarginsInStructures(TRDRouteData& Route) {
    TNorimen* nori = RouteNorimenOf(Route);
    const TCESData* ces = FReaders.CesData(Route);
    if (!nori || !ces)
        return;
    const TkukanDataLR& sections = nori->kukanDataLR();
    for (int i = 0; i < nori->Count(); ++i) {
        TNoriHead& h = (*nori)[i];
        const double sta = h.sta();
        if (!ces->IsHitSta(sta, {0, 1}) || !sections.IsHitSta(0, sta) || !sections.IsHitSta(1, sta))
            continue;
        h.Setyoyuu(0, 0);
        h.Setyoyuu(1, 0);
    }
}

} // namespace kel
