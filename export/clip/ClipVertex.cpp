/*
 * Keeps a figure's vertices sorted by their length parameter, merging coinciding ones, and turns
 * four corners into a clip polygon with edge directions and bounds. Vertices of one key form a
 * chain that MakeVertexList walks in key order. The deque owns them, so pointers handed out dangle
 * after Clear.
 */
#include "export/clip/ClipVertex.h"

#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {
constexpr double kKeyTol = 5e-7;
constexpr double kSameTol = 1e-8;

// Two NaNs count as equal, so a vertex with a NaN coordinate still merges with its twin.
bool Near(double a, double b) noexcept {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::fabs(a - b) < kSameTol;
}
} // namespace

bool TClipVertexAVLTree::AddVertex(double x, double y, double z, double ss, double len, uint8_t attr,
                                   TClipVertexItem*& Vertex) {
    Vertex = nullptr;
    if (!std::isfinite(len))
        return false;
    // Finds the first key above len - 5e-7. With a key at 1.0, len 1.0000003 joins it, while
    // 1.0000006 passes it and opens its own key.
    auto it = std::lower_bound(FKeys.begin(), FKeys.end(), len,
                               [](const TKey& k, double l) { return k.Len <= l - kKeyTol; });
    const bool known = it != FKeys.end() && it->Len - len < kKeyTol;
    if (known)
        for (TClipVertexItem* v = it->First; v; v = v->FNext)
            if (Near(v->FX, x) && Near(v->FY, y) && Near(v->FZ, z)) {
                v->FAttr |= attr;
                Vertex = v;
                return false;
            }
    FStore.push_back(TClipVertexItem{x, y, z, ss, len, attr, nullptr});
    Vertex = &FStore.back();
    if (known) {
        it->Last->FNext = Vertex;
        it->Last = Vertex;
    } else {
        // Here it is the first key at least the tolerance above len, or the end, so FKeys stays
        // sorted.
        FKeys.insert(it, TKey{len, Vertex, Vertex});
    }
    return true;
}

bool TClipVertexAVLTree::AddVertex(const TClipVertexItem& item, TClipVertexItem*& Vertex) {
    return AddVertex(item.FX, item.FY, item.FZ, item.FSS, item.FLEN, item.FAttr, Vertex);
}

void TClipVertexAVLTree::MakeVertexList(TClipTempVertexList& list) const {
    list.clear();
    for (const TKey& k : FKeys)
        for (TClipVertexItem* v = k.First; v; v = v->FNext)
            list.push_back(v);
}

void TClipVertexAVLTree::Clear() noexcept {
    FKeys.clear();
    FStore.clear();
}

TClipPoly TClipPoly::Make(const TPointX* corners, int count) {
    TClipPoly p;
    if (!corners || count < 4)
        return p;
    // Corners enclosing no area (a drawing without a sheet) make no window:
    // their edges would share one direction and keep a half-plane.
    double area = 0, span = 0;
    for (int i = 0; i < 4; ++i) {
        const TPointX &a = corners[i], &b = corners[(i + 1) % 4];
        area += a.dX * b.dY - b.dX * a.dY;
        span = std::max({span, std::fabs(b.dX - a.dX), std::fabs(b.dY - a.dY)});
    }
    // The sum is twice the area, compared with the squared span to be independent of scale: a 10
    // by 10 square gives 200 against 1e-10. The negated form also refuses NaN.
    if (!(std::fabs(area) > 1e-12 * span * span) || !std::isfinite(area))
        return p;
    for (int i = 0; i < 4; ++i)
        p.P[i] = TPointX(corners[i].dX, corners[i].dY, 0);
    // The edge loop below reads up to P[4], so the ring is closed first.
    p.P[4] = p.P[0];
    p.Count = 5;
    p.MinX = p.MaxX = p.P[0].dX;
    p.MinY = p.MaxY = p.P[0].dY;
    for (int i = 0; i < 4; ++i) {
        double dir = 0, dist = 0;
        nubDirectiond(0, p.P[i].dX, p.P[i].dY, p.P[i + 1].dX, p.P[i + 1].dY, &dir, &dist);
        p.Cos[i] = std::cos(dir);
        p.Sin[i] = std::sin(dir);
        const double x = p.P[i].dX, y = p.P[i].dY;
        p.MinX = std::min(p.MinX, x);
        p.MaxX = std::max(p.MaxX, x);
        p.MinY = std::min(p.MinY, y);
        p.MaxY = std::max(p.MaxY, y);
    }
    return p;
}

} // namespace kel
