// The LandXML module's services installed when the library is loaded: the
// LandXML header record of mesh files with the coordinate system it gives a
// file without its own, the edit window's LandXML output and the LandXML
// import entries of the edit window and the conversion dialog.
#include "engine/landxml/LandXMLExport.h"
#include "engine/landxml/LandXMLImport.h"
#include "engine/landxml/LandXMLInfo.h"

namespace {
const bool gInstalled = [] {
    kel::InstallLandXMLLuxChunks();
    kel::landxml::InstallLandXMLExchange();
    kel::landxml::InstallLandXMLImportEntries();
    return true;
}();
} // namespace
