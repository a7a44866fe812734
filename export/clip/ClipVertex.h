#pragma once
// The vertices of the region clipping and the convex windows they are cut
// by. A figure is parametrised by a length along it; its end points and its
// crossings with window edges become vertices ordered by that length in a
// vertex tree: parameters within 5e-7 are one key, and among the vertices
// of one key a vertex within 1e-8 in X, Y and Z of a held one is that
// vertex (it takes the new attributes as well). The tree is a sorted vector
// of keys, each with the few vertices of that key; it owns its vertices,
// whose addresses stay valid until Clear.
#include "engine/drawing/BrelPoint.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

namespace kel {

enum TClipVetexAttr : uint8_t { cvaPt = 1, cvaIP = 2 };

struct TClipVertexItem {
    double FX = 0, FY = 0, FZ = 0;
    double FSS = 0;  // angle of an arc vertex
    double FLEN = 0; // parameter along the figure
    uint8_t FAttr = 0;
    TClipVertexItem* FNext = nullptr; // the next vertex of the same key

    TPointX MakePointX() const noexcept { return TPointX(FX, FY, FZ); }
    bool Has(TClipVetexAttr a) const noexcept { return (FAttr & a) != 0; }
};

using TClipTempVertexList = std::vector<TClipVertexItem*>;

class TClipVertexAVLTree {
public:
    // True when a new vertex was stored; Vertex is the stored or the held
    // one. A parameter that is not finite stores nothing (Vertex null).
    bool AddVertex(double x, double y, double z, double ss, double len, uint8_t attr,
                   TClipVertexItem*& Vertex);
    bool AddVertex(const TClipVertexItem& item, TClipVertexItem*& Vertex);
    // All vertices in key order (one key's in the order they were stored).
    void MakeVertexList(TClipTempVertexList& list) const;
    void Clear() noexcept;
    bool Empty() const noexcept { return FKeys.empty(); }

private:
    struct TKey {
        double Len;
        TClipVertexItem* First;
        TClipVertexItem* Last;
    };
    std::vector<TKey> FKeys;
    std::deque<TClipVertexItem> FStore;
};

// A clip window: 4 corners counter-clockwise and the first again, with the
// unit direction of each edge. Fewer than 5 points: no window.
struct TClipPoly {
    int Count = 0;
    TPointX P[5];
    double Cos[4] = {}, Sin[4] = {};
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;

    bool Valid() const noexcept { return Count >= 5; }
    // From 4 corners (X and Y; Z 0), or 5 with the closing point.
    static TClipPoly Make(const TPointX* corners, int count);
    // Edge bits of a point beyond the edges (edge 0 = 2, 1 = 1, 2 = 4,
    // 3 = 8); 0 inside or within 1e-8 of the boundary.
    int OutCode(double x, double y) const noexcept {
        if (!Valid())
            return 0;
        constexpr int kBit[4] = {2, 1, 4, 8};
        int code = 0;
        for (int e = 0; e < 4; ++e) {
            if ((e == 2 && (code & 2)) || (e == 3 && (code & 1)))
                continue;
            const double d = -(x - P[e].dX) * Sin[e] + (y - P[e].dY) * Cos[e];
            if (std::fabs(d) >= 1e-8 && d < 0)
                code |= kBit[e];
        }
        return code;
    }
    // OutCode(x, y) == 0, without the bits: within 1e-8 of every edge's
    // inner side (always for no window).
    bool Inside(double x, double y) const noexcept {
        if (!Valid())
            return true;
        bool in = true;
        for (int e = 0; e < 4; ++e)
            in &= -(x - P[e].dX) * Sin[e] + (y - P[e].dY) * Cos[e] > -1e-8;
        return in;
    }
};

} // namespace kel
