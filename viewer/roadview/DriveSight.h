#pragma once
// The sight point of a drive (a point of the drive path at the sight
// distance ahead of or behind a position, along the path or as a chord)
// and the interference entries of railway routes that the sight point
// meets: the drive stops at them and the frame colours the object.
#include "viewer/railmodel/ZimInterfere.h"
#include "viewer/roadmodel/DriveRoute.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kel {

// The point at Pos + Dist (ahead) or Pos - Dist (behind) along the path;
// Inside is false when the target lay beyond the end (ahead) or before
// the start (behind), the point is then that end.
bool SightPointAhead(const TDriveRouteList& Path, double Pos, double Dist, TRDXYD& Xyd);
bool SightPointBehind(const TDriveRouteList& Path, double Pos, double Dist, TRDXYD& Xyd);
// The point whose straight distance from the base position is Chord.
bool ChordPointAhead(const TDriveRouteList& Path, double BasePos, double Chord, TRDXYD& Xyd);
bool ChordPointBehind(const TDriveRouteList& Path, double BasePos, double Chord, TRDXYD& Xyd);
// The chord variant when the path's sight length type is not 0.
bool DriveSightAhead(const TDriveRouteList& Path, double Pos, double Len, TRDXYD& Xyd);
bool DriveSightBehind(const TDriveRouteList& Path, double Pos, double Len, TRDXYD& Xyd);

// The window's list of met entries: grows by 4 when full and is never
// shrunk; Count is reset at the start of each collection.
class TInterfereIndexList {
public:
    void Add(std::int32_t Idx);
    void Reset() noexcept { FCount = 0; }
    std::int32_t Count() const noexcept { return FCount; }
    std::int32_t operator[](std::int32_t i) const { return FList.at(static_cast<std::size_t>(i)); }
    std::size_t Capacity() const noexcept { return FList.size(); }

private:
    std::vector<std::int32_t> FList;
    std::int32_t FCount = 0;
};

// Rebuilds the list with the enabled entries of the route that hold Sta,
// one lookup per existing-ground object of the scene, in the scene's order.
void CollectInterfereAt(const TInterfereInfoList& Route, const std::vector<std::string>& GenNames, double Sta,
                        TInterfereIndexList& Out);
// Rebuilds the list with the enabled entries meeting the range, and gives
// among those not yet stopped at the one with the smallest start (First)
// and the one with the largest end (Last); false and -1, -1 when none.
bool CollectInterfereInRange(const TInterfereInfoList& Route, const std::vector<std::string>& GenNames,
                             double a, double b, TInterfereIndexList& Out, std::int32_t& First,
                             std::int32_t& Last);

// "支障物" and per listed entry CR LF CR LF "名称: " name CR LF "キロ程: "
// start "～" end; empty for an empty list.
std::string InterfereInfoMessage(const TInterfereInfoList& Route, const TInterfereIndexList& List,
                                 const std::function<std::string(double)>& StaText);

} // namespace kel
