// The SXF record's save side: the two forms (P21 and SFC) as two rows,
// offered under the engine's SXF switch; one writer takes the form from the
// row chosen. The writer comes from export/sxf.
#include "engine/formats/ExportFormats.h"

namespace kel {

void DeclareSxfFormat() {
    const TFormatSwitches sxf = FormatSwitches({fsSxf});
    DeclareExportLibraryFormat(kSxfFormat, {".p21", ".sfc"},
                               {{stP21, "SXFファイル(STEP/AP202) (*.p21)", ".p21", 30, sxf},
                                {stSfc, "SXFファイル (*.sfc)", ".sfc", 40, sxf}},
                               // The SXF writer works in a folder of its own and moves
                               // the file (and the images beside it) over the target:
                               // the header and the images name the saved file.
                               foSavesItself);
}

} // namespace kel
