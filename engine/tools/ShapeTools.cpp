/*
 * Ties tool ids to the functions that make their tools, so that a tool can be chosen by its number
 * alone.
 */
#include "engine/tools/ShapeTools.h"

#include "engine/editwin/DwaTool.h"
#include "engine/tools/ClipExisting.h"
#include "engine/tools/ClipRegion.h"
#include "engine/tools/MakeLine.h"
#include "engine/tools/PolyArea.h"
#include "engine/tools/ShapeEdit.h"
#include "engine/tools/ShapeExtendTrim.h"

namespace kel {

// Must have run before one of these ids is given to the tool manager's SetToolFlg. The last six
// ids are declared in ShapeTools.h, the first five come from elsewhere.
void RegisterShapeTools() {
    RegisterToolClass(kToolPolyAreaId, &MakeToolOf<TToolPolyArea>);
    RegisterToolClass(kToolPolyOptId, &MakeToolOf<TToolPolyOpt>);
    RegisterToolClass(kToolMakeLine2Id, &MakeToolOf<TToolMakeLine2>);
    RegisterToolClass(kToolCutLineId, &MakeToolOf<TToolCutLine>);
    RegisterToolClass(kToolOffsetId, &MakeToolOf<TToolOffset>);
    RegisterToolClass(kToolMakeCircle, &MakeToolOf<TToolMakeCircle>);
    RegisterToolClass(kToolMakeArc, &MakeToolOf<TToolMakeArc>);
    RegisterToolClass(kToolMakeClipExisting, &MakeToolOf<TToolMakeClipExisting>);
    RegisterToolClass(kToolClipExisting, &MakeToolOf<TToolClipExisting>);
    RegisterToolClass(kToolExtendShape, &MakeToolOf<TToolExtendShape>);
    RegisterToolClass(kToolTrimShape, &MakeToolOf<TToolTrimShape>);
}

} // namespace kel
