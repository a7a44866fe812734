#pragma once
// Independent checks of a triangulated surface for the tests: exact integer
// in-circle on lattice inputs, face and hull counts, vertex coverage.
#include <cstdint>
#include <set>
#include <vector>

#include "engine/tin/DwaDelaunay.h"

namespace kel::tintest {

// In-circle of integer points in 128-bit arithmetic: > 0 inside.
inline __int128 InCircle128(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy,
                            int64_t dx, int64_t dy) {
    const __int128 adx = ax - dx, ady = ay - dy, bdx = bx - dx, bdy = by - dy, cdx = cx - dx, cdy = cy - dy;
    return (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
           (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
           (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
}
inline __int128 Orient128(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy) {
    return static_cast<__int128>(bx - ax) * (cy - ay) - static_cast<__int128>(by - ay) * (cx - ax);
}

struct TCheck {
    int Faces = 0;
    int HullEdges = 0;
    int Violations = 0; // a neighbour's far corner strictly inside a face's circle
    int BadOrient = 0;  // faces not clockwise in the mathematical plane
    int VerticesInFaces = 0;
};

// Coordinates are integers plus Offset (exact in doubles).
inline TCheck CheckLattice(THalfEdgeTIN& tin, double Offset) {
    TCheck r;
    auto ix = [Offset](const TVertexItem* v) { return static_cast<int64_t>(v->Vertex.x - Offset); };
    auto iy = [Offset](const TVertexItem* v) { return static_cast<int64_t>(v->Vertex.y - Offset); };
    std::set<const TVertexItem*> used;
    for (TFaceLoop* F : tin.Faces()) {
        ++r.Faces;
        const TVertexItem* a = F->Edge(0)->FStart;
        const TVertexItem* b = F->Edge(1)->FStart;
        const TVertexItem* c = F->Edge(2)->FStart;
        used.insert(a);
        used.insert(b);
        used.insert(c);
        // Stored clockwise (mathematical plane): a, c, b turns counter-clockwise.
        if (Orient128(ix(a), iy(a), ix(c), iy(c), ix(b), iy(b)) <= 0)
            ++r.BadOrient;
        for (int k = 0; k < 3; ++k) {
            THalfEdge* h = F->Edge(k);
            if (!h->FMate) {
                ++r.HullEdges;
                continue;
            }
            const TVertexItem* d = h->FMate->FNext->FNext->FStart;
            if (InCircle128(ix(a), iy(a), ix(c), iy(c), ix(b), iy(b), ix(d), iy(d)) > 0)
                ++r.Violations;
        }
    }
    r.VerticesInFaces = static_cast<int>(used.size());
    return r;
}

// Two faces over the square (0, 0)-(10, 10), cut along (10, 0)-(0, 10);
// z = 0, 10, 20, 30 at a, b, c, d.
struct TTwoFaceTin {
    TVertexList vl{true};
    THalfEdgeTIN tin{&vl};
    TVertexItem* a = tin.NewVertex(0, 0, 0);
    TVertexItem* b = tin.NewVertex(10, 0, 10);
    TVertexItem* c = tin.NewVertex(0, 10, 20);
    TVertexItem* d = tin.NewVertex(10, 10, 30);
    TFaceLoop* F = tin.AddTriangle(a, b, c, false, 0, true);
    TFaceLoop* G = tin.AddTriangle(b, d, c, false, 0, true);
};

} // namespace kel::tintest
