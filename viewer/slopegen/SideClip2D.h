#pragma once
// The plan clip of a side's generated faces by polygons in which no slope
// is wanted: the polygons handed in and each earth list's own plan
// polygons, taken once each (equal point sequences count as one), clip
// every face of every layer. Bracketed per side by the begin and end steps,
// which open and close the faces' working piece lists.
#include "engine/drawing/PolylineList.h"

#include <cstdint>

namespace kel {

class TaoStdEarthList;
class TOrvODNnorimenData;

// The lookup3 key of a polygon's points in order (each point's 24 bytes
// seeded by the hash so far, starting from 0).
std::uint32_t PolygonPointsHash(const TMakePolyline& APoly);

// The earth list's plan clip: ANonePolygon (may be null) and then the
// list's own plan polygons; nothing happens when no polygon is left.
void EarthListMakeClipList2D(TaoStdEarthList& AList, const TPolylineList* ANonePolygon);
void EarthListBeginMakeClipList2D(TaoStdEarthList& AList);
void EarthListEndMakeClipList2D(TaoStdEarthList& AList);

// The same on every earth list of the side that Amk selects (0 fill, 1
// cut, negative both).
void SideMakeClipList2D(TOrvODNnorimenData& ASide, const TPolylineList* ANonePolygon, int Amk);
void SideBeginMakeClipList2D(TOrvODNnorimenData& ASide, int Amk);
void SideEndMakeClipList2D(TOrvODNnorimenData& ASide, int Amk);

} // namespace kel
