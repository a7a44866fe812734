#pragma once
// Paper in device pixels for a host. The printer a host passes is checked
// against the library's own printer object: anything else is ignored, and
// the printer's resolution comes from the print layer's printer (the print
// commands' hook), never from the host's object.
#include "engine/drawing/PageRecords.h"
#include "platform/sys/KelExport.h"

#include <cstdint>

extern "C" {
// Mode 0 screen, 1 printer, 2 metafile, 3 clipboard. Converts the paper in
// millimetres of VvSize to device pixels of that target (Zoom 0 counts as
// 1; the screen also gets the sizes zoomed by Zoom percent). With no
// printer installed the printer mode logs the error and leaves VvSize as
// it was.
KEL_EXPORT void brelGetPixel(void* Printer, std::int32_t Mode, std::int32_t Zoom, bool FitPage,
                             kel::TVvSize* VvSize, double ZoomValue);
}
