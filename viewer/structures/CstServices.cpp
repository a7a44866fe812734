#include "viewer/structures/CstServices.h"

#include "core/values/StaRange.h"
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

} // namespace kel
