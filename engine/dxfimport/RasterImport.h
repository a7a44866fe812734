#pragma once
// Raster import: a BMP, TIFF, JPEG or PNG image into a raster drawing (one
// placed raster on an A0 sheet at 1:1000), placed by its world file or by
// the map-sheet code of its name. The exports fix the format; a failure
// writes no drawing and is logged, nothing leaves the export.
#include "platform/sys/KelExport.h"

#include <string>

namespace kel {

class TKelDibFileformat;

// Converts with the given format; true when a drawing was written. The
// error text (the reader's or the writer's message) goes to error and to
// the import log on failure. placed tells whether the image was placed.
bool RasterImport(const TKelDibFileformat& format, const std::string& imageFile,
                  const std::string& drawingFile, const std::string& title, bool* placed = nullptr,
                  std::string* error = nullptr);

} // namespace kel

extern "C" {
// Names are zero-terminated code-page-932 bytes; a null title is empty.
KEL_EXPORT void brelBmpIn(const char* AFileName, const char* FileName, const char* Title);
KEL_EXPORT void brelTiffIn(const char* AFileName, const char* FileName, const char* Title);
KEL_EXPORT void brelJpegIn(const char* AFileName, const char* FileName, const char* Title);
KEL_EXPORT void brelPngIn(const char* AFileName, const char* FileName, const char* Title);
}
