#pragma once
// The raised nose block at the tip of a ramp nose, the zebra marking on the
// main line's side of a nose, the set-up of a nose from the ramp's design
// data and the main-line stations a nose needs cross-sections at.
#include "viewer/scene/NoseSurface.h"

#include "viewer/roadmodel/RoadModelServices.h"

namespace kel {

class TStaList;

// The station kind of the stations a nose adds to its main line.
inline constexpr std::uint32_t kStaKindNose = 2048;

// The step "MakeNose": the blocks of every valid nose (attribute Mode 4,
// Kind 3, Attr 10 at nose 0 and 20 at nose 1), unculled, in base colour 0.
void MakeNose(TKel3DModel& Model, TRDRouteData& Route, const TRampBuildContext& Ctx);
// One nose's blocks; their outline is appended to Ctx.NoseBlkAreas.
void MakeNoseBlock(TKel3DModel& Model, TRDRouteData& Route, int NoseIdx, const TRampBuildContext& Ctx);
// A block of height Height over Polygon: walls from 0.2 below its lowest
// point, and a top through Polygon and TipPoint raised by Height.
void MakeNoseBlockSolid(TKel3DModel& Model, TMakePolyline Polygon, const TPointX& TipPoint, double Height);

// The step "MakeZebra": the zebra marks of every valid nose of the drawn-out
// kind. It writes the route's ramp rows: out-of-range zebra and guide-line
// types become 0, an automatic nose type becomes 0 or 1, and the zebra
// length is stored.
void MakeZebra(TKel3DModel& Model, TRDRouteData& Route, const TRampBuildContext& Ctx);
void MakeZebraMarks(TKel3DModel& Model, TRDRouteData& Route, int NoseIdx, const TRampBuildContext& Ctx);

// The zebra length of the nose for nose type 0 (outwards) or any other
// (inwards).
void ZebraLengthOf(const TCNoseData& Nose, int NoseType, double& Length);

// Fills Nose for nose NoseIdx of the ramp RampRoute with main line
// MainRoute from the ramp's record; true when the nose is complete.
bool SetupNoseData(TRDRouteData& RampRoute, TRDRouteData& MainRoute, int NoseIdx, TCNoseData& Nose);
// Adds the main-line stations at which the nose needs cross-sections to
// MainStations with kind 2048; always true.
bool AddNoseStations(const TCNoseData& Nose, TStaList& MainStations);

// The nose services of the route data, answered by the routines above.
class TRDNoseSetup : public IRDNoseServices {
public:
    bool SetupRouteNose(TRDRouteData& Route, int NoseIdx, TRDRouteData& Main) override;
    void AddNoseBreakStations(TRDRouteData& Route, int NoseIdx, TRDRouteData& Main) override;
};

} // namespace kel
