#pragma once
// Alignment-element figures as points: the sampling of one element between
// two distances along it, at an offset that may change linearly between two
// further distances, and the reversal of a transition curve so that it runs
// from its larger radius. The geometry of every element kind comes from the
// math library.
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/CurveKinds.h"
#include "engine/drawing/PlotCtl.h"
#include "platform/mathul/Mathul.h"

#include <cstdint>

namespace kel {

// The block plots in the mirrored (mathematical-axes) mode.
bool IsMMPlotBlock(const TBlock* Block) noexcept;

// (l1, d1, l2, d2) := (L - l2, -d2, L - l1, -d1); nothing for null.
void ReverseOffsetSegment(THEIKOUd* Seg, double L) noexcept;
// A transition element whose para is its length L, seen from its end: the
// end point and direction evaluated at L become the start (direction turned
// by pi), the radii exchanged and negated, the taper reversed.
void ReverseAlignmentElement(std::int32_t AxisMode, TSENKEId& Elem, THEIKOUd* Seg);

// Samples the element figure into points (X, Y, Z = 0) and stores them in
// Ctx (its earlier points freed). False, Ctx left empty, when the kind is
// not one of 1..14, the figure's length, distances or the pitch are not
// finite numbers or the points would not fit in memory.
bool TransCurveToPoints(TPolyLine& Ctx, const TBlock* Block, const TOrvLine2R& Elem, double Pitch);

} // namespace kel
