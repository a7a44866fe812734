#pragma once
// The shapefile, SIMA, point-file and elevation-model import forms and the
// edit window's import entries of these kinds (with the SXF colour dialog
// of the shapefile form): installed by the engine library's start list.

namespace kel {

void InstallShpSimaForms();

} // namespace kel
