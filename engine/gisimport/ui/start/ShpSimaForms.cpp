// The shapefile, SIMA, point-file and elevation-model import forms and the
// edit window's import entries of these kinds.
#include "engine/gisimport/ui/start/ShpSimaForms.h"

#include "engine/gisimport/ui/KelDMF00Form.h"
#include "engine/gisimport/ui/KelGML00Form.h"
#include "engine/gisimport/ui/KelSHP02Form.h"
#include "engine/gisimport/ui/SimaFile00Form.h"
#include "engine/gisimport/ui/TxtFile00Form.h"
#include "engine/sxfimport/ui/SxfColorForm.h"

namespace kel {

void InstallShpSimaForms() {
    InstallShpInForm();
    ShpColourDialog() = [](QWidget* owner, int32_t& colour, int32_t help) {
        return ShowSxfColorDialog(owner, colour, help);
    };
    InstallSimaInForm();
    InstallShpSimaImportDialogs();
    InstallTxtFileInForm();
    InstallGmlDemForm();
    InstallDmInForm();
}

} // namespace kel
