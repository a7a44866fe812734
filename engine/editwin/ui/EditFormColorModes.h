#pragma once
// The window's colour modes on its menus: the three shape colour modes of
// "色表示モード(&M)" (stored per user), the figure-colour display's single
// colour or eight colours of the Debug menu, the text-transparency switch
// with its check read when the Debug menu opens, and the setup menu's
// master-file captions in the debug style and the in-house mode.
namespace kel {

class TKelAD00Form;

void ConnectColorModes(TKelAD00Form& form);

} // namespace kel
