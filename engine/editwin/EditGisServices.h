#pragma once
// The GIS services the edit window calls (map-sheet grid settings, the
// datum and zone choice, the grid drawing, lines to a virtual globe). The
// GIS module lies below the window's user interface but its forms lie
// above the model: one process-wide table, filled at library start; an
// empty entry means the service is not there.
#include "engine/drawing/BrelPoint.h"
#include "engine/gis/CSInfo.h"
#include "engine/gis/DMCalc.h"
#include "engine/gis/Geodesy.h"

#include <cstdint>
#include <functional>

namespace kel {

class TDovCanvas;
struct TPlotCtl;

struct TEditGisServices {
    // "図郭表示設定" on the grid settings and the coordinate system; true
    // when both were written back.
    std::function<bool(void* owner, TDMCalc_Rec& grid, TLuCSInfo& cs)> ShowDMGridDialog;
    // "座標系の選択": datum 0..2 and zone 1..19 in and out; true on OK.
    std::function<bool(void* owner, std::uint8_t& datum, std::uint8_t& zone)> ShowTky2JGDSelectDialog;
    // The map-sheet outlines and the regional mesh over p1..p2 into the canvas.
    std::function<void(TDMCalc_Rec& grid, void* window, TDovCanvas& canvas, const TLuCSInfo& cs,
                       const TPointX& p1, const TPointX& p2, TPlotCtl* plot)>
        MakeDovDM;
    // Each list of plane points of the datum and zone as a line in a KMZ,
    // opened with the desktop's program.
    std::function<bool(std::int32_t datum, std::int32_t zone, const TXYBLLists& lists)> ExportKmlLines;
};

TEditGisServices& EditGisServices() noexcept;

} // namespace kel
