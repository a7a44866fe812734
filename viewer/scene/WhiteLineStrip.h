#pragma once
// One painted strand of a road marking as a thin band of faces 1 cm above
// the road surface: it follows an offset line between two stations, solid or
// dashed with dash and gap lengths measured along the offset line.
#include "core/records/TeskHei.h"
#include "core/records/TeskSyu.h"

#include <cstdint>
#include <functional>

namespace kel {

class TKel3DModel;
class TStaList;

enum TLineType : std::int32_t { ltSolid = 0, ltDash = 1 };

// Road-surface heights of a route at a station for three offsets (the
// route's height computation from its design data).
using TRouteHeights3 = std::function<void(double Sta, const double (&Offsets)[3], double (&Heights)[3])>;

// Adds the faces of one strand to Model. Syu is the route's alignment,
// StaList the area's stations, OfkHeiBlock the offset line followed; LW and
// RW are the painted widths to the left and right of it (signs ignored).
// A dashed line (ltDash with non-zero lengths) lays dashes of LineLen with
// gaps of BlankLen from StSta on (from EdSta back when RevFlg); the last
// dash ends at the range end. A solid line runs through the list stations
// inside the range. Model's ReverseFace (set to RevFlg) and CullFace (set)
// are restored on every exit; errors of the evaluation propagate.
void MakeWhiteLine_Once(TTeskSYU* Syu, TKel3DModel& Model, const TStaList& StaList,
                        const TRouteHeights3& CalcH, TTeskHEI_BLOCK* OfkHeiBlock, double StSta, double EdSta,
                        double LW, double RW, TLineType LineType, double LineLen, double BlankLen,
                        std::int32_t ColorIndex, bool RevFlg);

} // namespace kel
