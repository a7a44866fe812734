#pragma once
// The tool set's pieces of the edit window, given to it through its
// services table when the library starts: the snap window (made with each
// window, shown on request, Ctrl+digit offered to it), the command history
// behind the popup items "繰り返し(&R) " and "コマンド履歴(&H)" (one per
// window, with the window's command buttons), and the display paper
// dialog on the default printer.

class QMenu;

namespace kel {

class TKelAD00Form;
class TLuCmdHistory;
class TLuSnapWndForm;

// Fills the empty entries of the edit window's services table and the
// command-history entry of its dialog table (once is enough; later calls
// keep what is there).
void InstallEditWindowToolServices();
// The raster master dialogs and the master files of the window's setup
// menu (RasterMasterServices.cpp); part of the above.
void InstallRasterMasterServices();

// The command history of a window, made on first use with the window's
// command buttons registered.
TLuCmdHistory& CmdHistoryOf(TKelAD00Form& form);
// The window's snap window when it has one.
TLuSnapWndForm* SnapWindowOf(TKelAD00Form& form);

} // namespace kel
