// The LandXML module's services installed when the library is loaded: the
// LandXML header record of mesh files and the coordinate system it gives a
// file without its own.
#include "engine/landxml/LandXMLInfo.h"

namespace {
const bool gInstalled = [] {
    kel::InstallLandXMLLuxChunks();
    return true;
}();
} // namespace
