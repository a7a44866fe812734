// The LandXML import's settings dialog, installed when the library is loaded.
#include "engine/landxml/ui/LandXMLImportForm.h"

namespace {
const bool gInstalled = [] {
    kel::InstallLandXMLImportForm();
    return true;
}();
} // namespace
