#pragma once
// The dialogs of the dialogs module registered for the road viewer window.
namespace kel {

// Registers the viewpoint name, pause, partner, view settings, key help,
// colours, slope-data and plan-view dialogs (the program calls it once at
// start; the drive settings, coordinates, viewpoint list and display data
// dialogs keep the window's plain behaviour).
void InstallStandardRoadViewDialogs();

} // namespace kel
