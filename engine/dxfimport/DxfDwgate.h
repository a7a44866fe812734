#pragma once
// A Dwgate backend over the DXF record reader: a DXF file opens as a
// drawing whose layer table and model-space entities the DWG import walks
// as it walks a DWG drawing. Auditing and purging have nothing to do;
// blocks are not expanded (INSERT stays an entity of its own). The other
// operations come from the system's backend (PDF pages).
#include "platform/dwgate/Dwgate.h"

#include <memory>

namespace kel {

std::unique_ptr<IDwgate> NewDxfDwgate();

} // namespace kel
