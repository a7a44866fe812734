#pragma once
// The large drawing of the DXF benchmark: an R2010 file of 300 000
// entities on 20 layers (lines, 10-vertex light polylines, arcs, circles,
// texts, points and inserts of a two-entity block), made from a fixed seed,
// as ASCII text and as its binary twin.
#include <cstdint>
#include <string>

namespace kel::dxfbench {

struct TBigDxfCounts {
    int64_t Lines = 0, Polylines = 0, Arcs = 0, Circles = 0, Texts = 0, Points = 0, Inserts = 0;
    int64_t Entities() const { return Lines + Polylines + Arcs + Circles + Texts + Points + Inserts; }
};

// Both forms of the drawing; counts of what was written.
TBigDxfCounts MakeBigDxf(std::string& ascii, std::string& binary, int32_t entities = 300000,
                         uint64_t seed = 20261228);

} // namespace kel::dxfbench
