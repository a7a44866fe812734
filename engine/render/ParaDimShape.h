#pragma once
// A flag figure as plain geometry: the line parts and text parts of its
// dimension line (parallel to the alignment, outside the road's edges, with
// arrow wings) and of its station lines, in drawing units; and the rotation
// of points and coordinate systems about the figure's alignment that stands
// the figure up in space. Plotting, rectangles and the 3D transfer use it.
#include "engine/drawing/BrelArrow.h"
#include "engine/drawing/BrelUCS.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/drawing/Polyline2Expand.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <vector>

namespace kel {

struct TBrelArrowState;
struct TTeskSYU;
struct TTeskHEI_BLOCK;

// The wing lines of one end of a dimension line (end 0 first, 1 second).
void ArrowWingParts(double x, double y, double direction, double s, int end, const TBrelArrowState& arrow,
                    TBrelPtrList& lineList);
// The parallel line between two stations sampled at 0.5 as line parts.
void ParallelLineParts(TTeskSYU* syu, const TTeskHEI_BLOCK* block, double sta1, double sta2, double shift,
                       TBrelPtrList& lineList);
// An arrow head at an end of a flag figure's dimension line, as the plot
// draws it.
struct TParaDimHead {
    double x, y, dir;
    bool atEnd;
    TBrelArrowState arrow;
};
// The flag figure's parts as its plot draws them: with heads, the ends
// whose arrow state opens an angle are reported there instead of drawn as
// wings, and the others get short strokes beside the line at the arrow's
// distance. Without heads the same as brelGetShape_ParaDim.
bool ParaDimPlotParts(TPlotCtl* plot, THeader* header, std::int32_t scale, TBrelPtrList* lineList,
                      TBrelPtrList* textList, std::vector<TParaDimHead>* heads);
// A point moved across a direction by a signed offset, positive to the
// right as the alignment library's offsets are.
void AcrossPoint(double x, double y, double direction, double offset, double& ox, double& oy) noexcept;

} // namespace kel

extern "C" {
KEL_EXPORT bool brelGetShape_ParaDim(kel::TPlotCtl* plot, kel::THeader* header, std::int32_t scale,
                                     kel::TBrelPtrList* lineList, kel::TBrelPtrList* textList);
KEL_EXPORT std::int32_t brelGetParaDimColor(std::int32_t textIndex, const kel::TBrelParaDim* record);
KEL_EXPORT kel::TPointX* brelParaDimAngle(kel::TPointX* out, kel::TPlotCtl* plot, kel::THeader* header,
                                          const kel::TPointX* point, double angle);
KEL_EXPORT void brelParaDimAngleUCS(kel::TPlotCtl* plot, kel::THeader* header, const kel::TPointX* point,
                                    double angle, kel::TBrelUCS* ucs);
}
