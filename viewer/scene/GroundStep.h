#pragma once
// The existing-ground step of a route: its existing-ground cross-sections
// become two ground models, one per side, as strips of consecutive
// sections that meet the toes of the cut and fill slopes and stop where the
// road's own slopes take over; sections without slopes form strips across
// the whole section.
#include "viewer/scene/RoadModels.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kel {

class TRDRouteData;
class TStaList;
class TGenKyou_Data;
class TGenkyou;

// Where the slope of one side meets the ground: the ground segment holding
// it (negative: no toe), its offset from the alignment and its height, and
// the attribute of the toe's ground point.
struct TSlopeToe {
    std::int32_t Seg = -1;
    double Offset = 0, Height = 0;
    std::int32_t Attr = 1;
};

// The ground segment k (from 0) of the section's first line holding the toe
// (Offset, Height): its end offsets less the section's reference distance,
// within 1e-5 in offset and height and closer than 0.001 to its line; -1
// when none holds it.
std::int32_t FindToeSegment(const TGenKyou_Data& Gen, double Offset, double Height);

// What the step takes besides the route.
struct TGenStepSource {
    // The station list of an area (nullptr: none).
    std::function<const TStaList*(int Area)> StaList;
    // The toe of side LR (0 left, 1 right) of ground section GenIdx; false
    // when that side has no slope. Empty: the edge offset of the route's
    // slope head of the section on a side with slopes, at the ground's
    // height there, in the ground segment holding it (attribute 1).
    std::function<bool(int GenIdx, int LR, TSlopeToe& Toe)> ToeCandidate;
    // The user setting that adds only the flagged ends of the slope lines.
    bool NewFormX = true;
};

// The densification of the existing ground over every section with a
// non-negative station type and more than one point: a ground point at
// every multiple of 5 m of offset between the first and last point, then
// points closer than 1e-5 to the one before moved apart in steps of 1e-6.
void DensifyGenkyou(TGenkyou& Gen);

// Builds both models anew (index 0 left, 1 right) from the route's ground
// sections; nothing (not even the models) with fewer than two sections.
// Limit: the distances the ground runs beyond the slopes, left and right.
void MakeGen(TRDRouteData& Route, std::array<std::unique_ptr<TKel3DModel_Gen>, 2>& Models,
             const double (&Limit)[2], int AreaCount, const TRDGetMstProc& MstGetter,
             const TGenStepSource& Source);

// The points of one point segment of a ground model, gathered before they
// go to the model: a point at the plan position of a gathered one (squared
// distance below 1e-16) only raises its height (and takes its attribute)
// when it is not lower; plain points are added as they come.
class TGenSegment {
public:
    struct TPoint {
        double X = 0, Y = 0, Z = 0;
        std::int32_t Attr = 0;
    };
    void AddUnique(double X, double Y, double Z, std::int32_t Attr);
    void AddPlain(double X, double Y, double Z, std::int32_t Attr) { FPoints.push_back({X, Y, Z, Attr}); }
    const std::vector<TPoint>& Points() const noexcept { return FPoints; }
    // Adds the points to Model's current segment and forgets them.
    void Flush(TKel3DModel& Model);

private:
    std::vector<TPoint> FPoints;
};

} // namespace kel
