#pragma once
// Placed rasters in plots: drawn beneath all figures, lowest Z order on top,
// through each block's context, in 512-pixel tiles; the host's raster draw
// hook per block and the rasters' extent.
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/KelExport.h"

#include <cstdint>

namespace kel {

// The host's per-block raster drawing (reference counted by the host).
class IBrelRstDrawProc {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual void Draw(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect* rect, int32_t blockNo,
                      int32_t sheetNo) = 0;

protected:
    virtual ~IBrelRstDrawProc() = default;
};

void SetPlotSheetNo(int32_t no) noexcept;
int32_t GetPlotSheetNo() noexcept;

void brelPlotDibData_All(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect* rect);
void brelPlotDibData_List(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect* rect);
void DrawRasterHeader(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h, const gdi::TGdiRect* rect);

} // namespace kel

extern "C" {
KEL_EXPORT void brelSetRstDrawProc(kel::IBrelRstDrawProc* hook);
}
