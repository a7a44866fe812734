#pragma once
// The road-surface step (and the formation level of a railway route) of one
// cross-section area: walking the area's stations in pairs it adds one face
// per width element, a vertical face where an offset line carries a step
// (kerb), the edge polylines along the offset lines, and the plan outlines
// of the paved surface.
#include "engine/drawing/PolylineList.h"

#include <cstdint>
#include <string>

namespace kel {

class TKel3DModel;
class TRDRouteData;
class TRDMST;
class TStaList;
class TFukuInfo;
struct TRDMakeModelInfo;

// The colour of entry Name of colour set ColorIdx (0 when the index is
// negative or not below the set count); false (Color unchanged) without a
// master, sets or such an entry.
bool ColorSetEntry(const TRDMST* Mst, std::int32_t ColorIdx, const std::string& Name, std::uint32_t& Color);

// Colour index of a width-element kind: 1 -> 0, 16 and 19 -> 1, 17 -> 2,
// 18 -> 3, 32 -> 4, 48 -> 5, 64 -> 6, any other -> 7.
int RomenColorIndex(int Kind);

struct TRomenStepOptions {
    const TFukuInfo* Fuku = nullptr;   // the area's width composition (may be null)
    std::int32_t RouteIndex = 0;       // the route's index in the route list
    bool SlideMup = false;             // the route list's slide switch
    TPolylineList* Outlines = nullptr; // the route's paved outlines (may be null)
    // Copies of the paved outlines alone, without the edge lines that
    // Outlines receives after them (may be null).
    TPolylineList* PavedOutlines = nullptr;
    // The road's outlines through tunnels, which Outlines leaves out (may be
    // null).
    TPolylineList* TunnelOutlines = nullptr;
};

// The step: fills Model from the area's stations L. Stations within 1e-8 of
// the previous one are skipped; a pair inside one road exclusion range adds
// no faces and breaks every edge polyline and outline.
void MakeRomen(TRDRouteData& Route, TKel3DModel& Model, const TRDMakeModelInfo& Info, const TStaList& L,
               const TRomenStepOptions& Options);

} // namespace kel
