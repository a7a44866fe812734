// The soil layers of a section intersection container: one attribute object
// per soil layer of a surface data set, from the layer's first surface.
#include "engine/drawing/PolyInterXyd.h"
#include "engine/tin/SurfaceList.h"

#include <vector>

namespace kel {

void TPolyInterXyd::SetSoilLayers(const TDwaSoilLayerList* layers) {
    if (!layers) {
        SetSoilAttrs(nullptr);
        return;
    }
    std::vector<TSurfaceAttrInfo> attrs(static_cast<size_t>(layers->Count()));
    for (int i = 0; i < layers->Count(); ++i) {
        const TDwaDelaunayList& layer = layers->GetItems(i);
        if (layer.Count() == 0)
            continue;
        const TDwaSurfAttr& a = layer.GetAttr(0);
        TSurfaceAttrInfo& info = attrs[static_cast<size_t>(i)];
        info.Name = a.Name;
        info.Desc = a.Desc;
        info.MaterialUpper = a.MaterialUpper;
        info.MaterialLower = a.MaterialLower;
        info.AlignmentRefs = a.AlignmentRefs;
    }
    SetSoilAttrs(&attrs);
}

} // namespace kel
