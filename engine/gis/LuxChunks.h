#pragma once
// The coordinate system (chunk 17) and the base-map grid settings (chunk 18)
// of a mesh file as this module's records. InstallGisLuxChunks registers
// them for the process at library start; until then a mesh file keeps the
// two chunks as bytes.
#include "engine/gis/CSInfo.h"
#include "engine/gis/DMCalc.h"
#include "engine/tin/LuxFile.h"

namespace kel {

// Registers both records (idempotent).
void InstallGisLuxChunks();

// The file's records, changed in place; null while they are not installed.
TLuCSInfo* LuxCsInfo(const TLuxFile& lux);
TDMCalc_Rec* LuxDMGridInfo(const TLuxFile& lux);

} // namespace kel
