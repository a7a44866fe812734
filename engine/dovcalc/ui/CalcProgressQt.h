#pragma once
// The calculation progress window of a program with Qt widgets: the shared
// progress window. Without a widget application no window is made.
namespace kel {

// Installs the factory of the calculations' progress window.
void InstallQtCalcProgress();

} // namespace kel
