// The surface file of the raster master tests, in a unit of its own (the
// surface headers and the window's option records declare the same names).
#include "engine/gis/LuxChunks.h"
#include "engine/tin/LuxFile.h"

#include <string>
#include <vector>

namespace kel::rastertest {

TLuxFile* NewLux() {
    InstallGisLuxChunks();
    return new TLuxFile();
}

void DeleteLux(TLuxFile* lux) {
    delete lux;
}

std::vector<std::string>& RasterNames(TLuxFile& lux) {
    return lux.LuRstList();
}

} // namespace kel::rastertest
