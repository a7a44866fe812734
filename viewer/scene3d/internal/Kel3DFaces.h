#pragma once
// Face computation shared by the OpenGL and the canvas output of the 3D
// model: corner clean-up with corner normals, and the GLU tessellation of
// faces of five corners or more (GLU needs no rendering context for it).
#include "engine/drawing/BrelPoint.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kel::faces {

struct TCalcedFace {
    std::int32_t Cnt = 0;
    std::vector<std::int32_t> VertexIdx;
    std::vector<double> nx, ny, nz;
};

// A piece the tessellator reported: its primitive (GL_TRIANGLES,
// GL_TRIANGLE_STRIP or GL_TRIANGLE_FAN) and its corners.
struct TTessFaceData {
    unsigned Mode = 0;
    TCalcedFace Face;
};

// Corner normal at c with neighbours p (previous) and n (next): (n - c) x (p - c),
// unit length when its length is at least 1e-6.
void CornerNormal(const TPointX& c, const TPointX& p, const TPointX& n, double& x, double& y, double& z);
// Keeps a corner when it is the first, or differs from the last kept corner
// and, for the last corner, also from the first; normals when 3 or more remain.
void CalcFace(const TPointX* vertices, const std::vector<std::int32_t>& idx, TCalcedFace& f);
// The pieces of the face; one fan of the face itself when no tessellator
// can be made.
std::vector<TTessFaceData> TessellateFace(const TPointX* vertices, const TCalcedFace& f);
// The triangles of one piece as vertex index triples: GL_TRIANGLES by
// threes, GL_TRIANGLE_STRIP alternating (k, k+1, k+2) and (k+2, k+1, k) so
// that every triangle keeps the strip's turn, anything else as a fan.
void SplitTessPiece(const TTessFaceData& piece,
                    const std::function<void(std::int32_t, std::int32_t, std::int32_t)>& tri);

} // namespace kel::faces
