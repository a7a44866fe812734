#pragma once
// The clipping's runs through the outside libraries: the polygon library's
// general overlay (every operation and fill rule, open subjects too), which
// takes whatever the own overlay leaves, and GEOS's overlay of one subject
// ring and one clip ring, for touching rings where collinear vertices need
// not stay.
#include "engine/drawing/KelClip.h"

#include <polyclipping/clipper.hpp>

namespace kel::clipping {

// One run of the library: closed or open subjects against closed clips;
// false when it fails or throws. The library's clipper is kept a thread:
// emptied after each run (its edges freed, its lists keeping their blocks),
// made anew after one that threw.
bool RunLibrary(const ClipperLib::Paths& subj, bool subjClosed, const ClipperLib::Paths& clip, TClipType type,
                TFillRule fill, ClipperLib::Paths& sol);

// One overlay of a subject ring and a clip ring on the grid through GEOS
// (OverlayNG), its rings rounded back onto the grid: outer rings
// counter-clockwise, holes clockwise, as the clipping library hands them
// out. False (sol empty) when GEOS cannot take the rings or fails, or when
// a ring is not simple.
bool RunOverlay(const ClipperLib::Path& subj, const ClipperLib::Path& clip, TClipType type,
                ClipperLib::Paths& sol);

} // namespace kel::clipping
