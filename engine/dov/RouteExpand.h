#pragma once
// Route figures turned into plain figures: a BREL_ROUTE names a part of a
// route of the drawing's route table and a way to draw it (centre line,
// parallel or width lines, IP line, intermediate points, round stations,
// station flags at main points); its expansion holds the drawn figures as
// sub-figures of the route figure. The alignment-line request (BREL_SYULINE,
// never stored) is expanded into arcs, polylines and radius lines for a sink.
#include "core/records/TeskHei.h"
#include "core/records/TeskSyu.h"
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/AnsiString.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <functional>

namespace kel {

inline constexpr uint32_t BREL_SYULINE = 0x00090001;

#pragma pack(push, 1)
// The alignment-line request (73 bytes).
struct TSyuLineRequest {
    TTeskSYU* lpSyu;
    TTeskHEI_BLOCK* lpHei; // nil: the centre line
    double dSta1, dSta2, dPitch, dR;
    int32_t nLineNo, nLineNo2, nColor, nColor2, nBkColor;
    uint32_t DrawFlg; // bit 0: radius lines
    uint8_t bDivArc;
};
static_assert(sizeof(TSyuLineRequest) == 73);
#pragma pack(pop)

// Receives each figure: BREL_LINE (TLine), BREL_CIRCLE (TCircle) or
// BREL_POLYLINE (TPolyLine, and its points as the second pointer). The
// records are the caller's only for the time of the call.
using TSyuLineSink = std::function<void(const TDiskHeader& head, void* lpData1, void* lpData2)>;
void EnumSyuLine(const TDiskHeader& headTemplate, const TSyuLineRequest& request, const TSyuLineSink& sink);

// Called around a re-expansion of a route that already has sub-figures
// (before: true, then false), so that a drawing's area index drops the old
// sub-figures and takes in the new ones. The rendering module sets it.
using TRouteAreaHook = void (*)(TPlotCtl* plot, THeader* route, bool before);
void SetRouteAreaHook(TRouteAreaHook hook) noexcept;

// Replaces the route's sub-figures by its expansion. Raises
// "brelExpandRoute: BREL_ROUTEではありません" for another type.
void ExpandPlotRoute(TPlotCtl* plot, THeader* route);

// Drops the run of digits and "-" after a main-point name (BC 2-1 -> BC)
// when that run holds exactly one inner "-".
AnsiString StripMainPointSerial(const AnsiString& text);

// The main-point kinds (0..9) of an alignment's points.
std::vector<int32_t> ClassifyMainPoints(const TTeskSYU& syu);

// The eight bytes of a double slot read as text (at most 8 bytes, to the
// first zero).
AnsiString SlotText(double slot);

} // namespace kel

extern "C" {
using TSyuLineSinkProc = void (*)(void* param, const kel::TDiskHeader* head, void* lpData1, void* lpData2);
KEL_EXPORT void brelExpandPlotRoute(kel::TPlotCtl* plot, kel::THeader* header);
KEL_EXPORT void brelEnumSyuLine(const kel::TDiskHeader* headTemplate, const kel::TSyuLineRequest* request,
                                TSyuLineSinkProc sink, void* param);
}
