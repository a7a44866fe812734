#pragma once
// The clipping grid: points in metres floored onto an integer grid (an
// origin of whole numbers and a decimal factor) and back, straight into the
// paths the overlays take; decoding splits a result ring that is not simple
// on the grid into its simple pieces (the even-odd union of the ring through
// the polygon library, heights from the ring's own edges).
#include "engine/drawing/KelClip.h"

#include <polyclipping/clipper.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kel::clipping {

// Working points kept a thread from run to run are let go after a run of
// more than this many.
inline constexpr size_t kKeptPathPoints = size_t(1) << 16;

// 10^keta, computed in single precision.
double FactorOf(int keta);

// A whole-number origin coordinate; false when v cannot be one.
bool WholeOrigin(double v, int64_t& out);

struct TGrid {
    int64_t ox = 0, oy = 0, oz = 0;
    double f = 1e6;
};

// The grid of factor f whose plan origin is o rounded; false when o's plan
// coordinates cannot be one.
bool GridAt(const TPointX& o, double f, TGrid& g);

// The paths of dst are refilled in place (a dst kept from call to call
// keeps their blocks); on failure dst holds the paths done.
bool Encode(const std::vector<const TMakePolyline*>& src, const TGrid& g, bool zfill, TPaths64& dst);
// Onto the grid straight into the library's paths (no heights).
bool EncodeFlat(const std::vector<const TMakePolyline*>& src, const TGrid& g, ClipperLib::Paths& dst);

// The paths without heights, refilled in place as Encode's.
void ToClipperInto(const TPaths64& paths, ClipperLib::Paths& out);
ClipperLib::Paths ToClipper(const TPaths64& paths);

// Clears dst and decodes every path of two points or more, splitting a ring
// that crosses itself when split (withZ: with its heights, else Z 0). The
// paths marked in simple (one flag a path, when given) were found simple on
// the grid already and are not tested again.
void Decode(const TPaths64& src, const TGrid& g, bool split, bool withZ, TPolylineList& dst,
            const std::vector<uint8_t>* simple = nullptr);
// Without heights: the result of the clipping library decoded directly.
void Decode(const ClipperLib::Paths& src, const TGrid& g, bool split, TPolylineList& dst,
            const std::vector<uint8_t>* simple = nullptr);

} // namespace kel::clipping
