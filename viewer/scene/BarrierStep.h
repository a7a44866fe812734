#pragma once
// The noise-barrier step of one area of a road route: each barrier row
// places a wall of its master type at a distance from one width element's
// offset line over the row's station range. The wall stands up to the
// type's height, subdivided by the type's height pitch, and then bends
// into a circular overhang; outlines run along the wall and, at every
// along-route pitch station and at the range ends, across it.
#include "viewer/scene/LineObjects.h"
#include "viewer/scene/RoadsideLine.h"

#include "viewer/roadmodel/RoadsideRows.h"
#include "viewer/scene3d/Kel3DModel.h"
#include "viewer/scene3d/RDMasterLists.h"

#include "core/records/TeskHei.h"
#include "core/values/StaRange.h"
#include "engine/roaddata/HeiData.h"

#include <cstdint>
#include <vector>

namespace kel {

class TRDRoute;
class TStaList;

// The section points of a wall of type M at the foot (X, Y, H), the route
// direction Dir there and side LR (1 right): foot, the height pitch
// points, the top and, with a height pitch, the overhang points.
std::vector<TM3DPoint> BarrierSection(const TRDBarrier& M, double X, double Y, double H, double Dir, int LR);

// One wall of type M along Block over StSta .. EdSta on side LR. The
// stations are the along-route pitch stations, the range ends (both with
// a cross outline) and StaList's stations, where the offset line exists.
void MakeBarrier_Once(const TRoadsidePaintSource& Src, TKel3DModel& Model, const TStaList& StaList,
                      const TTeskHEI_BLOCK* Block, double StSta, double EdSta, int LR, const TRDBarrier& M,
                      std::int32_t FaceColor, std::int32_t LineColor);

// The wall of Row over every range of Ranges along Block moved by the
// row's distance; nothing for an erased row or a type outside Master.
void MakeBarrier_Ranges(const TRoadsidePaintSource& Src, TKel3DModel& Model, const TStaList& StaList,
                        const TTeskHEI_BLOCK* Block, int FkIdx, int Lnn, const TStaRange& Ranges,
                        const TBarrierInfoRec& Row, const TMstBarrierList* Master, bool Reversed);

// The step for area AreaIdx (StaList: its stations, OfkHei: its offset
// lines): one new barrier model appended to the route's barrier models,
// filled by the line-object walk over the area's barrier rows.
void MakeBarrier(TRDRoute& Route, TStaList& StaList, int AreaIdx, THeiData& OfkHei,
                 const TLineNoseSource& Noses = LineNoseOf);

} // namespace kel
