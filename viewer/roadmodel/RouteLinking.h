#pragma once
// Linking across the routes of a scene or a route selection: each ramp's
// noses with their main lines (nose ranges, nose points, extra stations,
// nose-adjusted widths) and the interchange stations of every route from
// the noses, from route ends that meet and from route ends on another
// route's side.
#include <vector>

namespace kel {

class TRDRouteData;

// Every route's noses, nose ranges and interchange stations, rebuilt.
void CheckNoseDataList(const std::vector<TRDRouteData*>& Routes);
// The interchange stations of the noses and of the route ends, and of Rvin
// routes (by the Rvin route each was made from) near each other and by the
// names of their entry and exit alignments.
// Pairs of routes whose extents lie too far apart to link are skipped;
// AllPairs walks every pair (the same entries, in the same order).
void LinkRouteEnds(const std::vector<TRDRouteData*>& Routes, bool AllPairs = false);

} // namespace kel
