#pragma once
// The dialogs of the dialogs module registered for the road viewer window.
namespace kel {

// Registers the viewpoint name and list, pause, partner, view settings, key
// help, colours, slope-data and plan-view dialogs (the program calls it once
// at start; the drive settings, coordinates and display data dialogs keep
// the window's plain behaviour).
void InstallStandardRoadViewDialogs();

} // namespace kel
