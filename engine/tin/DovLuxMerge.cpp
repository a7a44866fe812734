#include "engine/tin/DovLuxMerge.h"

#include "engine/drawing/BrelMerge.h"
#include "engine/tin/LuLines.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/SurfaceList.h"

namespace kel {

bool MergeDovWithLux(TPlotCtl* dest, TPlotCtl* source, TLuxFile* destLux, const TLuxFile* sourceLux,
                     bool withPaperLine, bool withViews) {
    if (!brelMergeDov(dest, source, withPaperLine, withViews))
        return false;
    if (!destLux || !sourceLux || destLux == sourceLux)
        return true;
    destLux->LuLines().AddLines(sourceLux->LuLines());
    destLux->MeshList().CloneAndAddItems(sourceLux->MeshList());
    const TDwaSoilLayerList& from = sourceLux->SoilList();
    TDwaSoilLayerList& to = destLux->SoilList();
    for (int k = 0; k < from.Count(); ++k) {
        const int i = to.Emplace();
        to.GetItems(i).Assign(from.GetItems(k));
    }
    return true;
}

} // namespace kel
