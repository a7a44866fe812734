#pragma once
// The figure property window's colour and line-style buttons open the
// edit window's dialogs: the SXF colour dialog with the layer's colour
// offered (through the exchange services, filled by the SXF module) and the
// line-style dialog of the drawing tools.
namespace kel {

class TLuLin00Form;

void WireLin00Dialogs(TLuLin00Form* f);

} // namespace kel
