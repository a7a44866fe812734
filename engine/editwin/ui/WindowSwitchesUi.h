#pragma once
// The window's debug and view switches on its menus: the displayed
// coordinate system, the switches of "状態設定" with the check marks the
// Debug menu reads when it opens, the division rectangles, reload, the
// fixed window sizes, the table clean-up, the background-map grey and
// brightness items and the duplicate-removal button.
namespace kel {

class TKelAD00Form;

void ConnectWindowSwitches(TKelAD00Form& form);

} // namespace kel
