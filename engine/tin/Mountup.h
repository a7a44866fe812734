#pragma once
// Mount-up of a TIN: every area of a mesh-area list is lifted by its value
// and the surface steps up at the area's rim with vertical walls; areas
// that overlap become nested levels. Modes 1 and 2 then take the heights of
// the area's vertices from the caller's callbacks.
#include "engine/tin/HalfEdgeTIN.h"
#include "engine/tin/MeshArea.h"

namespace kel {

// Changes ATin in place (constraint edges, moved and added vertices, new
// and deleted faces). Opens a height batch of its own for the height
// queries it makes. Areas of mode 5 get a final pass: heights from their
// callback, new walls where heights changed, hanging walls removed.
void Mountup(THalfEdgeTIN& ATin, TDwaMeshAreaList& AMountupList);

} // namespace kel
