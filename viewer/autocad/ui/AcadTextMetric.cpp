/*
 * Gives the DXF document a sizer that converts its UTF-8 text to UTF-16 and has the toolkit
 * measure it in millimetres.
 */
#include "viewer/autocad/ui/AcadTextMetric.h"

#include "viewer/autocad/AcadDxfDocument.h"

#include "platform/gdi/qt/TextMeasure.h"
#include "platform/sys/Codec.h"

namespace kel {

void InstallAcadTextMetric() {
    SetAcadTextSizer(
        [](const std::string& FontName, const std::string& Text, double Height, double& Width,
           double& TextHeight) { gdi::TextSizeMM(FontName, Utf8ToUtf16(Text), Height, Width, TextHeight); });
}

} // namespace kel
