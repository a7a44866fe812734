// The aerial-photo form's tile interface answers through the GIS module's
// tile service: installed when the library is loaded.
#include "engine/gis/TileAccount.h"

namespace {
const bool gInstalled = [] {
    kel::InstallGisTileService();
    return true;
}();
} // namespace
