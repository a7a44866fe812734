#pragma once
// The popup-owner rule: a popup menu that a control opens without an owner
// of its own (a menu without a parent widget) is owned by the top-level
// window that holds the control, also when the engine's windows live in a
// host program's process. Installed once per process at the library's
// start; a menu that already has an owner is left as it is.
class QWidget;

namespace kel {

// Installs the rule (once; later calls do nothing). Needs a running
// QApplication; without one nothing is installed and false is returned.
bool InstallPopupOwnerRule();

// The window that owns a menu opened now from a control: the control's
// top-level window, or null when the control has none.
QWidget* PopupOwnerOf(QWidget* control);

} // namespace kel
