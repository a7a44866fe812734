#pragma once
// The height tools' services from modules the tools do not link: the line
// style dialog of the 3D view support for the cut-line and section drawing
// dialogs, the LandXML criteria version that decides the soil-layer
// dialog's change-rate column, and the preview window of the section
// drawings. Installed by the engine library's start list.

namespace kel {

void InstallHeightToolServices();

} // namespace kel
