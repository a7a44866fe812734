#include "engine/tools/ShapeTools.h"

#include "engine/editwin/DwaTool.h"
#include "engine/tools/ShapeExtendTrim.h"

namespace kel {

void RegisterShapeTools() {
    RegisterToolClass(kToolExtendShape, &MakeToolOf<TToolExtendShape>);
    RegisterToolClass(kToolTrimShape, &MakeToolOf<TToolTrimShape>);
}

} // namespace kel
