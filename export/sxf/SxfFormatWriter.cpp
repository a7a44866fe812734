// The SXF record's writer and the module's start in the export library.
#include "engine/controls/OutputMessages.h"
#include "engine/formats/ExportFormats.h"
#include "export/sxf/SxfExport.h"

namespace kel {

TFormatWriter SxfFormatWriter() {
    return [](const TFormatWriteArgs& a) {
        return EditWindowSxfOut(a.Drawings.data(), int32_t(a.Drawings.size()), a.OutFile.c_str(), a.Options,
                                a.SaveKind == stSfc ? 1 : 0) != 0;
    };
}

void InstallSxfFormatWriter() {
    SetSxfMessageSink(&OutputMessage);
    DeclareSxfFormat();
    SetFormatWriter(kSxfFormat, SxfFormatWriter());
}

void RemoveSxfFormatWriter() {
    SetFormatWriter(kSxfFormat, nullptr);
    SetSxfMessageSink(nullptr);
}

} // namespace kel
