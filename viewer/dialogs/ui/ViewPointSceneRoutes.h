#pragma once
// The coordinates dialog's route page over a scene's route list: station
// choices, width lines of the section at a station and the eye at a
// station, width line and offset.
#include "viewer/dialogs/ui/ViewPointForms.h"

namespace kel {

class TRDRouteList;
class TRDRoute;
struct TTeskOFK_BLOCK;

class TSceneViewPointRoutes : public IViewPointRoutes {
public:
    explicit TSceneViewPointRoutes(TRDRouteList& Routes) : FRoutes(Routes) {}
    std::vector<std::string> RouteNames() const override;
    // The alignment's main points with the current block's area starts,
    // within the alignment's range; none without an alignment.
    std::vector<double> StationChoices(std::int32_t Route) const override;
    std::string StationText(std::int32_t Route, double Sta) const override;
    // The width items of the area holding Sta in the current width block.
    std::vector<std::string> WidthLines(std::int32_t Route, double Sta) const override;
    // The centre point at Sta moved across the direction (to the right for
    // positive values) by the width line's offset plus Offset; the road
    // surface's height there plus Height; the direction and vertical angle
    // plus the shifts. A width line below 0 (or outside the area) counts
    // as the centre line.
    TViewPoint EyeAt(std::int32_t Route, double Sta, std::int32_t WidthLine, double Offset, double Height,
                     double ShiftH, double ShiftV) const override;

private:
    TRDRoute* Route(std::int32_t i) const;
    TRDRouteList& FRoutes;
};

// The area of a width block whose range holds Sta (the last area starting
// at or before it); -1 without areas.
std::int32_t AreaAtStation(const TTeskOFK_BLOCK* Ofk, double Sta);

} // namespace kel
