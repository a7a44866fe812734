#pragma once
// The figure commands of the edit window on its menus and buttons: undo,
// redo, the undo memory, delete, duplicate removal and the flag direction;
// the enabling of the undo items follows the history. The command's
// questions and messages are message boxes owned by the window.
namespace kel {

class TKelAD00Form;

void ConnectEditCommands(TKelAD00Form& form);
// Fills the question and message entries of the command dialogs when they
// are empty.
void InstallCommandMessageBoxes();

} // namespace kel
