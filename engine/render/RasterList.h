#pragma once
// The placed rasters of drawings: finding them in a drawing in memory, and
// exports that write the rasters of a drawing file as image files (BMP, PNG,
// TIFF, JPEG) with their placement in drawing coordinates.
#include "engine/drawing/PlotCtl.h"
#include "engine/raster/KelDibz.h"
#include "platform/sys/KelExport.h"

#include <memory>
#include <string>
#include <vector>

namespace kel {

struct TDov2RasterInfo {
    std::u16string FileName;
    double x = 0;     // drawing Y of the bottom-left corner
    double y = 0;     // drawing X of the bottom-left corner
    double scale = 0; // length of the bottom edge
    double angle = 0; // pi/2 minus the bottom edge's direction, [0, 2pi)
};
using TDov2RasterList = std::vector<std::unique_ptr<TDov2RasterInfo>>;

bool brelSearchDibz(const TPlotCtl* plot, std::unique_ptr<TKelDibz>& dibz);
bool brelSearchDibzIdx(const TPlotCtl* plot, int32_t index, std::unique_ptr<TKelDibz>& dibz);
uint8_t GetDrawingDibz(const TPlotCtl* plot, std::unique_ptr<TKelDibz>& dibz);
bool ListDibzObjects(const TPlotCtl* plot, std::vector<std::unique_ptr<TKelDibz>>& list);
bool GetRasterHeaders(const TPlotCtl* plot, std::vector<THeader*>& list);
// Outer corners (bottom left, top left, top right, bottom right).
void GetRasterCorners(const TKelDibz& dibz, double xs[4], double ys[4]);
// The placement of an exported raster (resets its parameters).
void RasterPlacement(TKelDibz& dibz, TDov2RasterInfo& info);

} // namespace kel

extern "C" {
KEL_EXPORT std::int32_t brelGetDovRasterA(const char* drawingFile, const char* imageFile, std::int32_t format,
                                          double* y, double* x, double* scale, double* angle);
KEL_EXPORT std::int32_t brelGetDovRasterW(const char16_t* drawingFile, const char16_t* imageFile,
                                          std::int32_t format, double* y, double* x, double* scale,
                                          double* angle);
KEL_EXPORT std::int32_t brelGetRaster_ACAD(const char* drawingFile, const char* imageFile, double* y,
                                           double* x, double* scale, double* angle);
// The list is the caller's (release it with brelFreeRasterList).
KEL_EXPORT std::int32_t brelEnumDovRaster(const char16_t* drawingFile, const char16_t* imageFile,
                                          std::int32_t format, kel::TDov2RasterList** list);
KEL_EXPORT std::int32_t brelRasterListCount(const kel::TDov2RasterList* list);
KEL_EXPORT bool brelRasterListInfo(const kel::TDov2RasterList* list, std::int32_t index,
                                   const char16_t** fileName, double* x, double* y, double* scale,
                                   double* angle);
KEL_EXPORT void brelFreeRasterList(kel::TDov2RasterList* list);
}
