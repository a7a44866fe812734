// The DWG record's save side: one row, offered where the host allows DWG
// files; the writer honours the no-paper-frame option and replaces the
// target through the safe saver itself, under the export switches of the
// window's mode. The writer comes from export/dwg.
#include "engine/formats/ExportFormats.h"

namespace kel {

void DeclareDwgFormat() {
    DeclareExportLibraryFormat(
        kDwgFormat, {".dwg"},
        {{stDWG, "AutoCAD DWGファイル (*.dwg)", ".dwg", 10, FormatSwitches({fsAllowDwg})}},
        foPaperFrame | foSavesItself | foExportSwitches);
}

} // namespace kel
