/*
 * Reads a triangulation and its contour result and hands them on as circles and polylines on a
 * drawing canvas, as point lists, or as polygons on a device. The geometry comes from the
 * half-edges: a face's corners are the start vertices of its edges in order. The list functions
 * empty their output first and copy coordinates into it. The rectangle query goes from grid cells
 * to stored face boxes to the faces themselves, each stage dropping faces before the dearer next
 * one. GetEdgeListA uses the half-edges' attributes as marks, so values kept there are lost.
 */
#include "engine/tin/TinOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/gdi/GdiDevice.h"

namespace kel {

namespace {

// The ring is left open: a triangle gives three points, and the first is not repeated at the end.
std::vector<TPointX> Corners(const TFaceLoop* F) {
    std::vector<TPointX> p;
    p.reserve(size_t(F->EdgeCount()));
    for (int i = 0; i < F->EdgeCount(); ++i) {
        const dVertex& v = F->Edge(i)->FStart->Vertex;
        p.emplace_back(v.x, v.y, v.z);
    }
    return p;
}

// Faces met once: an open-addressing set of pointers, without the node
// allocation per face of a standard set (a query meets thousands).
class TFaceSeen {
public:
    bool Insert(const TFaceLoop* F) {
        // At most half the slots are filled, so a probe always meets an empty one and the loop
        // below ends. The first insertion makes 1024 slots; with 512 faces held, the next one
        // doubles them to 2048.
        if ((FCount + 1) * 2 > FSlots.size())
            Grow();
        const size_t mask = FSlots.size() - 1;
        for (size_t i = Hash(F) & mask;; i = (i + 1) & mask) {
            if (FSlots[i] == F)
                return false;
            // Null marks a free slot, so a null face cannot be a member. Nothing is ever removed,
            // hence the first free slot on the probe path proves that F is new.
            if (!FSlots[i]) {
                FSlots[i] = F;
                ++FCount;
                return true;
            }
        }
    }

private:
    // Aligned pointers agree in their low bits, the very ones the mask keeps; the shifts and the
    // multiplication bring the higher bits down into them.
    static size_t Hash(const TFaceLoop* F) {
        uint64_t h = reinterpret_cast<uintptr_t>(F);
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        return static_cast<size_t>(h);
    }
    // Sizes stay powers of two, as the mask in Insert needs. A face's slot depends on the mask, so
    // the faces are inserted anew, which also counts them again from zero.
    void Grow() {
        std::vector<const TFaceLoop*> old(std::max<size_t>(1024, FSlots.size() * 2), nullptr);
        old.swap(FSlots);
        FCount = 0;
        for (const TFaceLoop* F : old)
            if (F)
                Insert(F);
    }
    std::vector<const TFaceLoop*> FSlots;
    size_t FCount = 0;
};

void Circle(ITinDrawingCanvas& C, double x, double y, double z) {
    C.PlotArcZ(x, y, z, 0.5, 0, 2 * M_PI, kTinCircleMode);
}

} // namespace

void PlotDovCP(TDwaDelaunay& AMesh, ITinDrawingCanvas& ACanvas) {
    for (int i = 0; i < AMesh.VertexCount(); ++i) {
        const dVertex& v = *AMesh.GetVertex(i);
        Circle(ACanvas, v.x, v.y, v.z);
    }
}

void PlotDovTin(TDwaDelaunay& AMesh, ITinDrawingCanvas& ACanvas) {
    for (TFaceLoop* F : AMesh.Tin().Faces())
        ACanvas.PlotPolygon(Corners(F));
}

void PlotDovGoma(const TDwaContour& AContour, ITinDrawingCanvas& ACanvas) {
    for (const TPointX& p : AContour.ContourVertices())
        Circle(ACanvas, p.dX, p.dY, p.dZ);
}

void PlotDovContour(const TDwaContour& AContour, ITinDrawingCanvas& ACanvas) {
    for (const auto& l : AContour.ContourList())
        ACanvas.PlotPolyLine(l);
}

void PlotDov(TDwaDelaunay& AMesh, const TDwaContour* AContour, ITinDrawingCanvas& ACanvas) {
    ACanvas.SetLayerNo(ACanvas.AddLayer("$Kel-CP", 1, 0));
    PlotDovCP(AMesh, ACanvas);
    ACanvas.SetLayerNo(ACanvas.AddLayer("$Kel-TIN", 4, 0));
    PlotDovTin(AMesh, ACanvas);
    ACanvas.SetLayerNo(ACanvas.AddLayer("$Kel-GOMA", 2, 0));
    if (AContour)
        PlotDovGoma(*AContour, ACanvas);
    // This layer is still the current one when the function returns, with or without a contour.
    ACanvas.SetLayerNo(ACanvas.AddLayer("$Kel-CONTOUR", 3, 0));
    if (AContour)
        PlotDovContour(*AContour, ACanvas);
}

void GetEdgeListA(TDwaDelaunay& AMesh, TPointLists& AList) {
    AList.clear();
    THalfEdgeTIN& tin = AMesh.Tin();
    // A mark left from earlier use would make a shared edge look already listed and drop it.
    tin.ZeroClearAttr();
    for (TFaceLoop* F : tin.Faces()) {
        const int n = F->EdgeCount();
        for (int i = 0; i < n; ++i) {
            THalfEdge* h = F->Edge(i);
            // Two triangles sharing a side give five edges, not six: the second face finds its
            // mate marked. An edge without a mate belongs to one face only and is never skipped.
            if (h->FMate && (h->FAttr || h->FMate->FAttr))
                continue;
            const dVertex& a = h->FStart->Vertex;
            // The end point is the start of the face's next edge; the modulo leads the last edge
            // back to the first corner.
            const dVertex& b = F->Edge((i + 1) % n)->FStart->Vertex;
            AList.push_back({TPointX(a.x, a.y, a.z), TPointX(b.x, b.y, b.z)});
            h->FAttr = 1;
        }
    }
}

void GetVertexListA(TDwaDelaunay& AMesh, std::vector<TPointX>& APoly) {
    APoly.clear();
    for (int i = 0; i < AMesh.VertexCount(); ++i) {
        const dVertex& v = *AMesh.GetVertex(i);
        APoly.emplace_back(v.x, v.y, v.z);
    }
}

void GetTinRectToList(TDwaDelaunay& AMesh, const TRectX& ARect, TPointLists& AList) {
    AList.clear();
    TFaceLoopGrid& grid = AMesh.Tin().Grid();
    int x1, x2, y1, y2;
    const TFLRectX r{ARect.dX1, ARect.dY1, ARect.dX2, ARect.dY2};
    if (grid.Count() == 0 || !grid.GetSquareRange(r, x1, x2, y1, y2))
        return;
    TFaceSeen seen;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const int idx = y * grid.XCount() + x;
            if (idx < 0 || idx >= grid.Count())
                continue;
            const TFaceLoopSquare& sq = grid.Item(idx);
            for (size_t k = 0; k < sq.FList.size(); ++k) {
                // Most faces of the cells miss the rectangle: their boxes
                // decide without reading the faces, and only a face that
                // meets it is copied.
                if (!sq.FBox[k].MayMeet(ARect.dX1, ARect.dY1, ARect.dX2, ARect.dY2))
                    continue;
                TFaceLoop* F = sq.FList[k];
                // A face can be registered in several cells. It is remembered before the exact
                // test, so a face that fails below is not measured again in the next cell.
                if (!seen.Insert(F))
                    continue;
                const int n = F->EdgeCount();
                if (n <= 0)
                    continue;
                const dVertex& v0 = F->Edge(0)->FStart->Vertex;
                TRectX b{v0.x, v0.y, v0.x, v0.y, 0};
                for (int i = 1; i < n; ++i) {
                    const dVertex& v = F->Edge(i)->FStart->Vertex;
                    b.dX1 = std::min(b.dX1, v.x);
                    b.dY1 = std::min(b.dY1, v.y);
                    b.dX2 = std::max(b.dX2, v.x);
                    b.dY2 = std::max(b.dY2, v.y);
                }
                // Boxes decide, not the triangles: the face (0,0), (10,0), (0,10) is returned for
                // a rectangle from (8,8) to (9,9), although its sloping side passes well clear.
                if (b.IntersectRect(ARect))
                    AList.push_back(Corners(F));
            }
        }
}

void Draw(TDwaDelaunay& AMesh, gdi::TGdiDevice& ACanvas) {
    // Truncation goes toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    auto ix = [](double v) { return static_cast<int>(std::trunc(v)); };
    THalfEdgeTIN& tin = AMesh.Tin();
    if (tin.FaceCount() == 0) {
        if (AMesh.VertexCount() < 2)
            return;
        const dVertex &a = *AMesh.GetVertex(0), &b = *AMesh.GetVertex(1);
        ACanvas.MoveToEx(ix(a.x), ix(a.y), nullptr);
        ACanvas.LineTo(ix(b.x), ix(b.y));
        return;
    }
    for (TFaceLoop* F : tin.Faces()) {
        gdi::TGdiPoint p[3];
        for (int i = 0; i < 3 && i < F->EdgeCount(); ++i) {
            const dVertex& v = F->Edge(i)->FStart->Vertex;
            p[i] = {ix(v.x), ix(v.y)};
        }
        ACanvas.Polygon(p, 3);
    }
}

} // namespace kel
