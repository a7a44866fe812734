#pragma once
// The window's open commands: "開く(&O)..." (sbnOpen) opens a file in this
// window after the save question, "新しいウィンドウで開く(&N)..." (sbnNew)
// hands it to the host to open in a window of its own. Both show the open
// dialog with the import options, which come from and go back to the
// user's settings; the chosen file's folder becomes the open dialogs'
// folder.
namespace kel {

class TKelAD00Form;

// The command; true when a file was opened (or handed to the host).
bool OpenFileCommand(TKelAD00Form& f, bool newWindow);
void ConnectOpenCommands(TKelAD00Form& f);

} // namespace kel
