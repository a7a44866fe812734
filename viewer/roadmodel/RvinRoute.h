#pragma once
// A drive route delivered by the plan library as a named polyline of 3D
// points with its entry and exit alignments and its stop stations, and its
// stream form (UTF-16 names, 16-bit counts, an identifier absent in older
// data).
#include "engine/drawing/BrelPoint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

class TStream;

struct TDriveRoute {
    std::int32_t ID = -1; // negative: unknown
    std::string Name;
    std::string InSyuName;
    std::string OutSyuName;
    std::int32_t InSyuSkhk = 0;
    std::vector<TPointX> Points;
    std::vector<double> StopSta;
};

// The most points or stop stations a stored route can carry.
inline constexpr std::size_t RvinMaxCount = 32767;

// EWriteError, writing nothing, when a count does not fit its 16 bits.
void SaveToStreamRvinData(TStream& S, const TDriveRoute& R);
// Reads into a fresh record taken over on success; at the stream's end
// after the stop stations the ID is -1. Short data and negative counts
// raise EReadError.
void LoadFromStreamRvinData(TStream& S, TDriveRoute& R);
// Whether a route made from A is the route B: same names and entry
// attribute; with an unknown ID every point pair equal, else the same ID
// and equal first and last points.
bool IsSameRvinRoute(const TDriveRoute& A, const TDriveRoute& B);

} // namespace kel
