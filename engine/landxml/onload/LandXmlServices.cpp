// The LandXML module's services installed when the library is loaded: the
// LandXML header record of mesh files with the coordinate system it gives a
// file without its own, and the edit window's LandXML output.
#include "engine/landxml/LandXMLExport.h"
#include "engine/landxml/LandXMLInfo.h"

namespace {
const bool gInstalled = [] {
    kel::InstallLandXMLLuxChunks();
    kel::landxml::InstallLandXMLExchange();
    return true;
}();
} // namespace
