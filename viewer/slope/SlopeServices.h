#pragma once
// The slope services of the route data: each route's slope definition read
// from its .ANR file and aligned with its existing ground, and where the
// slopes of a section meet its existing ground.
#include "viewer/roadmodel/RoadModelServices.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace kel {

class TGenKyou_Data;
class TNoriHead;
class TNorimen;

// Where the slope of one side meets the ground: the segment of the ground
// line holding it (negative: none), its offset and height.
struct TSlopeToeResult {
    std::int32_t Seg = -1;
    double Offset = 0, Height = 0;
};

// The first segment of the section's ground line (offsets less the
// section's reference distance) holding the point, -1 when none does.
std::int32_t FindGroundSegment(const TGenKyou_Data& Gen, double Offset, double Height);

// Per side (0 left, 1 right) the toe of the head's slope on the section's
// ground: the last crossing of the slope line with the ground line, else
// the end of the last tier's berm, and the ground segment holding it. A
// side without slope (intersection not computed, no slope pattern or no
// tiers) keeps its negative index (left -1, right -2).
void FindSlopeToes(const TGenKyou_Data& AGen, const TNoriHead& ANori, TSlopeToeResult (&AToes)[2]);

class TRDSlopeServices : public IRDSlopeServices {
public:
    TRDSlopeServices();
    ~TRDSlopeServices() override;

    // The route's slope definition as slope edge lines and profiles per
    // side (Kind 1 cut, 2 fill, 3 both); false (nothing made) without one.
    bool ConvNoriToHei(const TRDRouteData& Route, int Kind, bool ExcludeRanges,
                       std::unique_ptr<THeiData> (&Hei)[2], std::unique_ptr<TJsfData> (&Jsf)[2]) override;
    // Reads the .ANR, drops invalid heads, aligns the heads with the
    // route's ground sections and fills Outline from them.
    bool LoadSlopes(TRDRouteData& Route, const std::string& FileName, TRDNoriOutline& Outline) override;
    void ClearMarginsInStructures(TRDRouteData& Route) override;

    // The definition last loaded for the route; nil when none.
    const TNorimen* RouteNorimen(const TRDRouteData& Route) const;
    void Forget(const TRDRouteData& Route) noexcept override;
    // How many routes have a definition kept.
    std::size_t RouteCount() const noexcept { return FNori.size(); }
    // The message of the last load (empty when none).
    const std::string& LastMessage() const noexcept { return FLastMessage; }

protected:
    // The definition kept for the route, for services that adjust it.
    TNorimen* RouteNorimenOf(const TRDRouteData& Route);

private:
    std::map<const TRDRouteData*, std::unique_ptr<TNorimen>> FNori;
    std::string FLastMessage;
};

} // namespace kel
