#pragma once
// Loading drawing files with the rectangle update (world rectangles, the
// extent and a full refill of the area index at the scale of view 0), and
// marking the figures of a group or a block of a file as deleted.
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/KelExport.h"

namespace kel {
class TLuxFile;
// brelUpdateDRect with view 0's scale after a full refill request.
void UpdateLoadedDrawing(TPlotCtl* plot);
// Drawings loaded into inserted-drawing figures get the same update (the
// loaders install it; idempotent).
void EnsureInsertExtentUpdate();

// A drawing of its own for the time of a call.
struct TScopedPlotCtl {
    TPlotCtl* p = NewPlotCtl();
    TScopedPlotCtl() = default;
    TScopedPlotCtl(const TScopedPlotCtl&) = delete;
    TScopedPlotCtl& operator=(const TScopedPlotCtl&) = delete;
    ~TScopedPlotCtl() { DeletePlotCtl(p); }
};
} // namespace kel

extern "C" {
KEL_EXPORT bool brelFileToMem(const char* fileName, kel::TPlotCtl* plot);
KEL_EXPORT bool brelFileToMem2(const char* fileName, kel::TPlotCtl* plot, kel::TLuxFile* lux);
KEL_EXPORT bool LoadDrawingFile(const char16_t* fileName, kel::TPlotCtl* plot, kel::TLuxFile* lux);
KEL_EXPORT bool dwaFileToMem2W(const char16_t* fileName, kel::TPlotCtl* plot, kel::TLuxFile* lux);
KEL_EXPORT bool dwaFileToMem2W_Mesh(const char16_t* fileName, kel::TPlotCtl* plot, kel::TLuxFile* lux,
                                    bool loadSideFile, bool clearFlag);
KEL_EXPORT bool dwaFileToMemW(const char16_t* fileName, kel::TPlotCtl* plot);
KEL_EXPORT void brelDelete_GroupNo(const char* fileName, std::int32_t groupNo);
KEL_EXPORT void brelDelete_BlockNo(const char* fileName, std::int32_t blockNo);
}
