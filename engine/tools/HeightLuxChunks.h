#pragma once
// The mesh file's records of the height tools: the height-view master
// (chunk 4) and the mesh-making settings (chunk 7), registered for every
// mesh file of the process, and the check of a file's raster names against
// the user's raster master. Installed once at library start.
#include "engine/tin/LuxFile.h"
#include "engine/tools/LuMstFile.h"
#include "engine/tools/MakeMeshInfo.h"

namespace kel {

// Registers both chunk records and the raster-name hook; repeated calls
// do nothing more.
void InstallHeightLuxChunks();

// The records of a mesh file; null before InstallHeightLuxChunks. A file
// without its own master chunk starts from the user's standard master.
TLuMstFile* LuxHVMst(const TLuxFile& lux);
TMakeMeshInfo* LuxMakeMeshInfo(const TLuxFile& lux);

// Each raster name of the file, from the last to the first, replaced by
// where the raster master finds it, and removed when the master does not
// register it.
void AdjustRstFileName(TLuxFile& lux);

} // namespace kel
