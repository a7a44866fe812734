// The DXF record's save side: one row, always offered; the writer honours
// the no-paper-frame option and replaces the target through the safe saver
// itself (one hidden temporary, its messages naming the target), under the
// export switches of the window's mode. The writer comes from export/dxf.
#include "engine/formats/ExportFormats.h"

namespace kel {

void DeclareDxfFormat() {
    DeclareExportLibraryFormat(kDxfFormat, {".dxf"}, {{stDxf, "AutoCAD DXFファイル (*.dxf)", ".dxf", 20, {}}},
                               foPaperFrame | foSavesItself | foExportSwitches);
}

} // namespace kel
