#pragma once
// The view, grid, photo and in-house commands of the edit window on its
// menus and buttons (MapSheetCommands.h): the 3D model view, placement, the
// map-sheet grid and the drawing's coordinate system, photo insertion and
// ordering, background rasters, the virtual-globe test, the vertex copy,
// the TIN boundary test and the debug submenu "状態設定". Empty entries of
// the services table get the raster module's dialogs.
namespace kel {

class TKelAD00Form;

void ConnectViewCommands(TKelAD00Form& form);
// Fills the empty dialog entries of the services table.
void InstallViewCommandDialogs();

} // namespace kel
