// The GIS module's services installed when the library is loaded: the
// aerial-photo form's tile interface, and the coordinate system and
// base-map grid records of mesh files.
#include "engine/gis/LuxChunks.h"
#include "engine/gis/TileAccount.h"

namespace {
const bool gInstalled = [] {
    kel::InstallGisTileService();
    kel::InstallGisLuxChunks();
    return true;
}();
} // namespace
