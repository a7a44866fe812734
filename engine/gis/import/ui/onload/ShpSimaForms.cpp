// The shapefile and SIMA import forms and the edit window's import entries
// of both kinds, installed when the library is loaded.
#include "engine/gis/import/ui/KelSHP02Form.h"
#include "engine/gis/import/ui/SimaFile00Form.h"

namespace {
const bool gInstalled = [] {
    kel::InstallShpInForm();
    kel::InstallSimaInForm();
    kel::InstallShpSimaImportDialogs();
    return true;
}();
} // namespace
