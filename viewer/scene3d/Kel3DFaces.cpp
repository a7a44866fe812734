/*
 * Prepares polygon faces for drawing. CalcFace drops repeated corners and computes a normal for
 * each one left, TessellateFace hands that result to the GLU tessellator and collects the pieces
 * it emits, and SplitTessPiece turns a piece into single triangles. Vertices are passed on as
 * indexes into the caller's array, so the array must stay unchanged between the steps.
 */
#include "viewer/scene3d/internal/Kel3DFaces.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace kel::faces {

namespace {

// What GLU carries through for each corner: it hands the pointer back to TessVertex, which copies
// the contents into the current piece.
struct TTessCorner {
    std::int32_t Vertex;
    double nx, ny, nz;
};

void TessBegin(GLenum type, void* data) {
    auto* pieces = static_cast<std::vector<TTessFaceData>*>(data);
    pieces->push_back({type, {}});
}

void TessVertex(void* vertexData, void* data) {
    auto* pieces = static_cast<std::vector<TTessFaceData>*>(data);
    if (pieces->empty())
        return;
    const auto* c = static_cast<const TTessCorner*>(vertexData);
    TCalcedFace& f = pieces->back().Face;
    f.VertexIdx.push_back(c->Vertex);
    f.nx.push_back(c->nx);
    f.ny.push_back(c->ny);
    f.nz.push_back(c->nz);
    ++f.Cnt;
}

void TessEnd(void*) {}

// GLU takes its callbacks as plain function pointers of no arguments.
template <class F> _GLUfuncptr TessCallback(F f) {
    return reinterpret_cast<_GLUfuncptr>(f);
}

} // namespace

// Cross product of the edges to the next and the previous corner. With c at the origin, n at
// (1,0,0) and p at (0,1,0) it gives (0,0,1), so a counter-clockwise outline faces the viewer.
// Below a length of 1e-6 the vector is left unscaled, which avoids dividing by nearly zero.
void CornerNormal(const TPointX& c, const TPointX& p, const TPointX& n, double& x, double& y, double& z) {
    const TPointX a = n - c, b = p - c;
    x = a.dY * b.dZ - a.dZ * b.dY;
    y = a.dZ * b.dX - a.dX * b.dZ;
    z = a.dX * b.dY - a.dY * b.dX;
    const double len = std::sqrt(x * x + y * y + z * z);
    if (len >= 1e-6) {
        x /= len;
        y /= len;
        z /= len;
    }
}

// The index list must not be f's own VertexIdx, because that list is emptied before idx is read.
void CalcFace(const TPointX* vertices, const std::vector<std::int32_t>& idx, TCalcedFace& f) {
    std::vector<std::int32_t>& kept = f.VertexIdx;
    kept.clear();
    if (idx.size() >= 2) {
        kept.push_back(idx[0]);
        for (std::size_t i = 1; i < idx.size(); ++i) {
            const TPointX& p = vertices[idx[i]];
            if (p == vertices[kept.back()])
                continue;
            // A closing corner that repeats the first is dropped too: indexes 4, 4, 7, 9, 4 leave
            // 4, 7, 9.
            if (i + 1 == idx.size() && p == vertices[kept.front()])
                continue;
            kept.push_back(idx[i]);
        }
    }
    const std::size_t n = kept.size();
    f.Cnt = static_cast<std::int32_t>(n);
    f.nx.resize(n);
    f.ny.resize(n);
    f.nz.resize(n);
    if (n < 3)
        return;
    for (std::size_t i = 0; i < n; ++i) {
        const TPointX& c = vertices[kept[i]];
        // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at the
        // first corner.
        const TPointX& p = vertices[kept[(i + n - 1) % n]];
        const TPointX& q = vertices[kept[(i + 1) % n]];
        CornerNormal(c, p, q, f.nx[i], f.ny[i], f.nz[i]);
    }
}

std::vector<TTessFaceData> TessellateFace(const TPointX* vertices, const TCalcedFace& f) {
    std::vector<TTessFaceData> pieces;
    GLUtesselator* tess = gluNewTess();
    if (!tess) {
        // Without a tessellator the whole face goes out as one fan, which covers a convex outline
        // correctly.
        pieces.push_back({GL_TRIANGLE_FAN, f});
        return pieces;
    }
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, TessCallback(&TessBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, TessCallback(&TessVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, TessCallback(&TessEnd));
    // Both arrays get their full size up front: GLU keeps pointers into them until
    // gluTessEndPolygon, so they must not be reallocated while corners are added.
    std::vector<TTessCorner> corners(static_cast<std::size_t>(f.Cnt));
    std::vector<GLdouble> coords(static_cast<std::size_t>(f.Cnt) * 3);
    gluTessBeginPolygon(tess, &pieces);
    gluTessBeginContour(tess);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        corners[i] = {f.VertexIdx[i], f.nx[i], f.ny[i], f.nz[i]};
        const TPointX& p = vertices[f.VertexIdx[i]];
        coords[3 * i] = p.dX;
        coords[3 * i + 1] = p.dY;
        coords[3 * i + 2] = p.dZ;
        gluTessVertex(tess, &coords[3 * i], &corners[i]);
    }
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    return pieces;
}

void SplitTessPiece(const TTessFaceData& piece,
                    const std::function<void(std::int32_t, std::int32_t, std::int32_t)>& tri) {
    const auto& v = piece.Face.VertexIdx;
    const std::int32_t n = std::min<std::int32_t>(piece.Face.Cnt, static_cast<std::int32_t>(v.size()));
    if (piece.Mode == GL_TRIANGLES) {
        for (std::int32_t j = 0; j + 2 < n; j += 3)
            tri(v[j], v[j + 1], v[j + 2]);
    } else if (piece.Mode == GL_TRIANGLE_STRIP) {
        for (std::int32_t k = 0; k + 2 < n; ++k)
            if (k % 2 == 0)
                tri(v[k], v[k + 1], v[k + 2]);
            else
                tri(v[k + 2], v[k + 1], v[k]);
    } else {
        for (std::int32_t k = 2; k < n; ++k)
            tri(v[0], v[k - 1], v[k]);
    }
}

} // namespace kel::faces
