#pragma once
// The dialogs of the dialogs module registered for the road viewer window.
#include <memory>

namespace kel {

// Registers the drive settings, viewpoint name and list, coordinates, pause,
// partner, view settings, key help, colours, slope-data and plan-view dialogs
// (the program calls it once at start; the display data dialog keeps the
// window's plain behaviour).
void InstallStandardRoadViewDialogs();

class TTeskRD00Form;
class IDriveSetupDialog;
// The drive settings dialog over the window's scene routes.
std::unique_ptr<IDriveSetupDialog> MakeDriveSetupDialog(TTeskRD00Form& Owner);

} // namespace kel
