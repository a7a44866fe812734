#pragma once
// Regions between lines that are functions of offset. The ground, the soil
// layer roofs and floors and a design section rise or fall once across a
// cross-section, so the region between two of them, and the common part of
// two such regions, follow from one merge of their sorted vertices instead
// of general polygon clipping. In a section point dY is the offset and dX
// the elevation.
#include "engine/drawing/PolylineList.h"

#include <vector>

namespace kel {

// A vertex of a function of offset.
struct TOfsVertex {
    double Y = 0; // offset
    double X = 0; // elevation
};
// Vertices of strictly increasing offset, two or more.
using TOfsLine = std::vector<TOfsVertex>;

// The region Upper(y) >= x >= Lower(y) over the offsets both lines span
// (their first and last offsets are the same).
struct TOfsBand {
    TOfsLine Upper, Lower;
    double Y0() const { return Upper.front().Y; }
    double Y1() const { return Upper.back().Y; }
};

// The polyline as a function of offset, reversed when its offsets fall;
// false unless it has two points or more, finite coordinates and strictly
// monotone offsets.
bool OffsetLineOf(const TMakePolyline& p, TOfsLine& out);
// The level x over [y0, y1].
TOfsLine LevelLine(double x, double y0, double y1);
// The band a closed ring encloses (a closing point equal to the first is
// optional): false unless the ring is one chain of rising offsets and one
// of falling offsets joined by at most one vertical edge at either end,
// the one never above the other.
bool OffsetBandOf(const TMakePolyline& ring, TOfsBand& out);
// The bands of a list of rings, by rising offset; false unless every ring
// is a band and no two overlap in offset.
bool OffsetBandsOf(const TPolylineList& rings, std::vector<TOfsBand>& out);

// Appends the pieces of the common part of a and b of positive height
// (a touch at one offset separates two pieces), by rising offset. Each
// piece keeps only the vertices of the lines bounding it and the places
// where its bounding line changes.
void IntersectBands(const TOfsBand& a, const TOfsBand& b, std::vector<TOfsBand>& out);
// Every pair of a and b; the bands of b do not overlap in offset.
void IntersectBands(const std::vector<TOfsBand>& a, const std::vector<TOfsBand>& b,
                    std::vector<TOfsBand>& out);

// The ring of a band: along Upper with rising offset, back along Lower,
// without a closing point and without a repeated vertex where the two
// meet (counter-clockwise with elevation as X and offset as Y, as the
// clipping library orients outer rings).
void BandRing(const TOfsBand& b, TMakePolyline& out);
// out cleared, then one ring a band.
void BandRings(const std::vector<TOfsBand>& bands, TPolylineList& out);

// Appends the parts of an open polyline strictly inside the bands (which do
// not overlap in offset), each in the direction of the line. False, out
// unchanged, when some part runs along the edge of a band, where inside and
// outside are a matter of convention.
bool ClipLineToBands(const TMakePolyline& line, const std::vector<TOfsBand>& bands, TPolylineList& out);

} // namespace kel
