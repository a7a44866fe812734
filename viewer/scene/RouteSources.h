#pragma once
// The route services the model builders of an area take, bound to a loaded
// route and the build information of one of its areas.
#include "viewer/scene/PlotRanges.h"
#include "viewer/scene/RomenXyzCache.h"
#include "viewer/scene/SurfacePolylines.h"
#include "viewer/scene/WhiteLineStrip.h"

#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadmodel/RouteHeights.h"
#include "viewer/roadmodel/RouteModelInfo.h"

namespace kel {

class TFukuInfo;

// Surface heights through the route's height computation of Rec (the
// route and Rec must outlive the result).
TRouteHeights3 RouteHeights3Of(const TRDRouteData& Route, const TRDCalcHeightRec& Rec);

// The coordinate cache's inputs: the route's alignment, the area's blocks
// and offset lines (Info, with margin widths), its offset-line points and
// its slope points. Lnn comes from the area's width composition (0 without).
TRomenCacheSource RomenCacheSourceOf(const TRDRouteData& Route, const TRDMakeModelInfo& Info,
                                     const TFukuInfo* Fuku, bool SlideMup);

// Cut-point heights of the area: from Cache's sections when given, else
// from the margin cross-section of Info.
rdpoly::TCutHeightSource CutHeightSourceOf(const TRDRouteData& Route, const TRDMakeModelInfo& Info,
                                           const TFukuInfo* Fuku, const TRomenXyzCache* Cache);

// The line ranges' inputs: the route's nose range lists, its road exclusion
// ranges and the element kinds of the area's width composition.
TPlotRangeSource PlotRangeSourceOf(TRDRouteData& Route, const TFukuInfo* Fuku);

// The element kind code of the width item of offset line FkIdx; -1 when
// the composition has none (or is null).
int WidthKindOf(const TFukuInfo* Fuku, int FkIdx);

} // namespace kel
