// The DWG record's writer and the module's start in the export library.
#include "engine/controls/OutputMessages.h"
#include "engine/formats/ExportFormats.h"
#include "export/dwg/DwgExport.h"

namespace kel {

TFormatWriter DwgFormatWriter() {
    return [](const TFormatWriteArgs& a) {
        return EditWindowDwgOut(a.Drawings.data(), int32_t(a.Drawings.size()), a.OutFile.c_str(),
                                a.Options) != 0;
    };
}

void InstallDwgFormatWriter() {
    SetDwgMessageSink(&OutputMessage);
    DeclareDwgFormat();
    SetFormatWriter(kDwgFormat, DwgFormatWriter());
}

void RemoveDwgFormatWriter() {
    SetFormatWriter(kDwgFormat, nullptr);
    SetDwgMessageSink(nullptr);
}

} // namespace kel
