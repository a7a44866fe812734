#pragma once
// The guardrail step of one area of a road route: each guardrail row
// places a rail of its master type at a distance from one width element's
// offset line over the row's station range: a W-beam, three pipes or five
// cables on posts at the type's pitch, with a round delineator on every
// n-th post.
#include "viewer/scene/LineObjects.h"
#include "viewer/scene/RoadsideLine.h"

#include "viewer/roadmodel/RoadsideRows.h"
#include "viewer/scene3d/RDMasterLists.h"

#include "core/records/TeskHei.h"
#include "core/values/StaRange.h"
#include "engine/roaddata/HeiData.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kel {

class TKel3DModel;
class TRDRoute;
class TStaList;

// The fixed measures of a guardrail type.
struct TGuardShape {
    double PostWidth = 0; // w, also the post's diameter
    double BeamBase = 0;  // beam base below the post top
    double Side = 0;      // c: beam face beyond the post's half width
    int Strands = 0;      // pipes or cables; 0 for the W-beam
    double StrandR = 0, StrandGap = 0;
    int Lines = 0; // longitudinal outlines
};
// False for a type that is none of the three.
bool GuardShapeOf(std::uint8_t GType, TGuardShape& Shape);

// The post stations of a range into Posts: from StSta + w/2 at the post
// pitch while below EdSta - w/2, then EdSta - w/2, each through Add
// (default: added with attribute 1), merged; a last gap of at most 2/3 of
// the pitch then moves the second-to-last post to the middle of its
// neighbours. A zero pitch gives the two end posts only.
using TGuardPostAdder = std::function<void(TRoadsideStations& Posts, double Sta)>;
void GuardPostStations(TRoadsideStations& Posts, double StSta, double EdSta, double PostWidth, double Pitch,
                       const TGuardPostAdder& Add = {});

// One guardrail of type M along Block over StSta .. EdSta on side LR
// (Row: its beam side GPos).
void MakeGuard_Once(const TRoadsidePaintSource& Src, TKel3DModel& Model, const TStaList& StaList,
                    const TTeskHEI_BLOCK* Block, double StSta, double EdSta, int LR, const TGuardInfoRec& Row,
                    const TMstGuard& M, std::int32_t BeamColor, std::int32_t PoleColor,
                    std::int32_t DelineatorColor, std::int32_t LineColor);

// The guardrail of Row over every range of Ranges along Block moved by
// the row's distance; nothing for an erased row or a type outside Master.
void MakeGuard_Ranges(const TRoadsidePaintSource& Src, TKel3DModel& Model, const TStaList& StaList,
                      const TTeskHEI_BLOCK* Block, int FkIdx, int Lnn, const TStaRange& Ranges,
                      const TGuardInfoRec& Row, const TMstGuardList* Master, bool Reversed);

// The step for area AreaIdx: one new guardrail model appended to the
// route's guardrail models, filled by the line-object walk.
void MakeGuard(TRDRoute& Route, TStaList& StaList, int AreaIdx, THeiData& OfkHei,
               const TLineNoseSource& Noses = LineNoseOf);

} // namespace kel
