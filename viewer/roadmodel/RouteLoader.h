#pragma once
// Loading a route from its data files: the pieces that work on the loaded
// data themselves (the existing-ground densification, the default width
// data of a route without widths).
#include <cstdint>
#include <string>

namespace kel {

class TGenkyou;
class TOfkData;

// The most points the densification may add to one ground line.
inline constexpr std::int64_t GroundDensifyMaxPoints = 1000000;

// For every section with a station type of 0 or more whose ground line has
// at least 2 points: a point every 5 m from the first multiple at or after
// its first offset up to (not including) its last offset, unless one lies
// within 1e-5, its height interpolated; then points closer than 1e-5 to the
// last distinct one are spread by 1e-6 each. A line that would get more
// than GroundDensifyMaxPoints points raises EKelError before anything
// changes.
void DensifyGround(TGenkyou& Gen);

// One block with one area whose width master is all zeros but its name,
// "全長" unless given.
void MakeDefaultOfkData(TOfkData& Ofk, const std::string& Name = "全長");

} // namespace kel
