#pragma once
// The raster library's four entries: warp and translate over argument
// vectors of the command-line tools' form (element 0 the tool's name, then
// the options, then the source and the target file), configuration values
// and the georeference test. Texts cross as zero-terminated UTF-16.
//
// Warp takes one option of its own, "-ratio r": the target gets r times the
// pixel size that GDAL proposes for the reprojection (GDALSuggestedWarpOutput2),
// over the same extent. A vector without source or target, or with options
// the tools refuse, fails with a nonzero result.
#include <cstdint>

namespace kel {

// Error classes passed to the error callback, in GDAL's order.
enum class TCPLErr : std::int32_t { CE_None, CE_Debug, CE_Warning, CE_Failure, CE_Fatal };

using TGdalErrorProc = void (*)(void* context, std::int32_t errClass, std::int32_t errNo,
                                const char* msgUtf8);
// Returns nonzero to go on.
using TGdalProgressProc = std::int32_t (*)(void* context, double fraction,
                                           const char* message); // fraction 0..1

// The callbacks of one warp; every field may be null.
struct TGdalWarpCallbacks {
    TGdalErrorProc ErrorProc = nullptr;
    void* ErrorContext = nullptr;
    TGdalProgressProc ProgressProc = nullptr;
    void* ProgressContext = nullptr;
};

// Georeference flags of gdalHasGeoInfo.
enum : std::int32_t {
    kGeoTransformWithSrs = 1, // a geotransform and a coordinate system
    kGeoTransformNoSrs = 2,   // a geotransform, a world file or control points, no coordinate system
    kGcpWithSrs = 4,          // ground control points with their coordinate system
};

// 0 when the target was written (with its world file when an option asked
// for one). Errors go to the callbacks' error procedure, each message once.
std::int32_t gdalWarpKel(std::uint32_t argc, const char16_t* const* argv,
                         const TGdalWarpCallbacks* callbacks);
// 0 when the target was written.
std::int32_t gdalTranslateKel(std::uint32_t argc, const char16_t* const* argv);
// Sets a configuration option of the library for the process (not the
// environment); "PROJ_LIB" and "PROJ_DATA" also become the coordinate
// database's search path. A null or empty value clears the option.
void gdalPutEnv(const char16_t* name, const char16_t* value);
// The flags above; 0 for a file that is not georeferenced or cannot be
// opened.
std::int32_t gdalHasGeoInfo(const char16_t* fileName);

} // namespace kel
