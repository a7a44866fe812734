#pragma once
// The facade's own overlay: intersection, union and difference of two sets
// of simple rings on the grid, under the non-zero or even-odd rule, exact in
// integers. It keeps every corner of the inputs (collinear ones too), which
// the clipping library's overlay may not. Corners of one set on the other
// and shared stretches it takes as if the clip were moved by an infinitely
// small step; what it cannot take (rings of one set that meet, too many or
// too wide rings) it hands back for the general overlay.
#include "engine/drawing/KelClip.h"
#include "engine/drawing/internal/SideSweep.h"

#include <polyclipping/clipper.hpp>

#include <cstdint>
#include <vector>

namespace kel::clipping {

// Done: sol holds the result; NotSimple: an input ring is not simple;
// Cannot: the inputs are left to the general overlay.
enum class TOwnOverlay { Done, NotSimple, Cannot };

// The overlay of two sets of simple rings on the grid (each set's rings apart
// from one another): the rings that bound each set's region by the fill rule,
// turned to have it on their left, are split by the crossings into pieces
// alternately inside and outside the other region, and the result rings
// follow the pieces that the operation keeps (the clip backwards for a
// difference), the crossings rounded to the nearest grid point; a ring
// without crossings is kept whole or left out. Where the sets touch (a corner
// of one on a side or corner of the other, a stretch of side shared either
// way) the crossings are those of the clip moved by e (2^31, 1) for an
// infinitely small e > 0, put where they are on the grid, and the folds that
// leaves (parts as thin as the move) are dropped: the region is exact, and
// result rings may touch one another. Outer rings come out counter-clockwise
// and holes clockwise. Rings wider than 2^30 grid units, rings of a set that
// meet, touching sets unless takeContacts, and more than kOverlayRings rings
// a side are left to the general overlay (Cannot); a ring that is not simple
// to the clipping library (NotSimple). way chooses how the crossings are
// searched (tests compare the ways).
//
// With ringsSimple, a result ring of snapFrom points or more that rounding
// made touch or cross itself is made simple: the walk it came from snap
// rounded on its own near the places where it meets itself (each stretch
// within a few units of two sides that meet led through the grid points of
// the walk there that it passes within half a unit of; all along, where that
// leaves a ring not simple), cut into its loops where it then runs through a
// point twice, folds dropped, the other rings left as they are; *ringsSimple
// tells whether every result ring is simple (false where a smaller one is
// not, or where snapping did not suffice: the rings are then those rounded).
//
// Without takeContacts, contactPoints takes one ring a side touching at
// points only (no stretch shared), none cut into loops there: the general
// overlay's rings, which keep a point of contact only where a ring turns
// there, not where it runs straight on along one side (but for the points on
// level sides it keeps: a peak on a top level side, the left end of a rising
// level side of the corner's own ring). Where result rings run through a
// point of contact twice, the passes there are paired as the general overlay
// pairs them, each running on along the input it came in along; so too where
// one input runs straight through the point inside a level side and the
// other turns there with both its sides above it or both below, for an
// intersection, a difference but where the result runs west along the
// subject, and a union where it runs east along the clip or west along the
// subject. Where both inputs turn at such a point, a level side meets it
// otherwise, or it is passed more than twice, the inputs are left to the
// general overlay (Cannot): there its pairing depends on more than the sides
// at the point.
//
// With largeSimple (and ringsSimple), the result rings of snapFrom points or
// more (and three or more) are tested first, in order, as the decoding would:
// where all of them are simple, the rings are left as they are, *largeSimple
// marks those tested (a flag a ring of sol) and *ringsSimple is false (the
// decoding tests the others); else the first one that is not simple ends the
// test and it all goes on as without largeSimple (*largeSimple then marks
// none), the rings tested not tested again.
TOwnOverlay RunOwnOverlay(const ClipperLib::Paths& subj, const ClipperLib::Paths& clip, TClipType type,
                          TFillRule fill, ClipperLib::Paths& sol,
                          TSideSweep::TWay way = TSideSweep::TWay::Suited, bool takeContacts = true,
                          bool* ringsSimple = nullptr, bool contactPoints = false,
                          size_t snapFrom = kClipSnapRingPoints, std::vector<uint8_t>* largeSimple = nullptr);

// A closed range on the grid, [x0, x1] x [y0, y1].
struct TGridRange {
    int64_t x0, x1, y0, y1;
};
// Whether a large ring is simple (RingIsSimple), tested as the snapped loops
// are where snapping changed them: given that its sides whose ranges, a unit
// wider, meet none of the ranges changed meet no other side, it pairs only
// the other sides, each with every side whose range meets its own.
bool SnappedLoopIsSimple(const ClipperLib::Path& loop, const std::vector<TGridRange>& changed);
// Whether each of the ranges asked, in turn, meets one of the ranges, as the
// snapping asks of the places where a ring meets itself for the vertices and
// stretches along it (the search going on from where the last one ended).
std::vector<uint8_t> RangesMetAlong(const std::vector<TGridRange>& ranges,
                                    const std::vector<TGridRange>& asked);

} // namespace kel::clipping
