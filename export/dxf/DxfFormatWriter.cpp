// The DXF record's writer and the module's start in the export library.
#include "engine/controls/InstalledFonts.h"
#include "engine/controls/OutputMessages.h"
#include "engine/formats/ExportFormats.h"
#include "export/common/StyleTables.h"
#include "export/dxf/DxfExport.h"

namespace kel {

TFormatWriter DxfFormatWriter() {
    return [](const TFormatWriteArgs& a) {
        return EditWindowDxfOut(a.Drawings.data(), int32_t(a.Drawings.size()), a.OutFile.c_str(),
                                a.Options) != 0;
    };
}

void InstallDxfFormatWriter() {
    SetDxfMessageSink(&OutputMessage);
    SetFontFamilySource(&InstalledFonts);
    DeclareDxfFormat();
    SetFormatWriter(kDxfFormat, DxfFormatWriter());
}

void RemoveDxfFormatWriter() {
    SetFormatWriter(kDxfFormat, nullptr);
    SetDxfMessageSink(nullptr);
    SetFontFamilySource(nullptr);
}

} // namespace kel
