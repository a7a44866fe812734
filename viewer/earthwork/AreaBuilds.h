#pragma once
// The area polygons of a slope mesh while they are collected, section by
// section.
#include "engine/drawing/BrelPoint.h"
#include "platform/sys/LargeBlock.h"

#include <cstddef>
#include <vector>

namespace kel {

class TVertexItem;

// The area polygons being collected. The points put in front of an area
// are listed in reverse; its polygon is those reversed followed by the
// points put at its back. Every point of every area goes to one list (an
// area's own lists would cost several blocks each, and the areas are
// many); the polygons are laid out from it at the end. A point may carry
// a vertex (one the caller knows to be that point's), laid out beside it.
class TAreaBuilds {
public:
    void AddArea() { FAreas.emplace_back(); }
    // Room for Areas areas and Points points in all, taken at once: the
    // points of a long mesh grow far beyond the caches, and each doubling
    // copies them to fresh pages.
    void Reserve(std::size_t Areas, std::size_t Points) {
        FAreas.reserve(Areas);
        FPuts.reserve(Points);
    }
    // P at the back of area A unless it is the last point already.
    void AddNew(int A, const TPointX& P, TVertexItem* V = nullptr) {
        TArea& a = FAreas[static_cast<std::size_t>(A)];
        if (a.Back > 0 && a.Last == P)
            return;
        Push(a, A, false, P, V);
    }
    // P in front of area A unless it is the first point already (into an
    // empty area at its back).
    void InsFrontNew(int A, const TPointX& P, TVertexItem* V = nullptr) {
        TArea& a = FAreas[static_cast<std::size_t>(A)];
        if (a.Back == 0) {
            Push(a, A, false, P, V);
            return;
        }
        if (a.First == P)
            return;
        Push(a, A, true, P, V);
    }
    // The polygon of every area into its polyline (Dest(i) for area i);
    // with Vertices, the vertices of the points too, area after area
    // (those of area i from the sum of the point counts of the areas
    // before it).
    template <class TDest> void LayOut(TDest Dest, std::vector<TVertexItem*>* Vertices = nullptr) {
        std::vector<std::vector<TPointX>*> pts(FAreas.size());
        std::vector<std::size_t> front(FAreas.size()), back(FAreas.size()), start(FAreas.size());
        std::size_t total = 0;
        for (std::size_t i = 0; i < FAreas.size(); ++i) {
            pts[i] = &Dest(static_cast<int>(i));
            pts[i]->resize(FAreas[i].Front + FAreas[i].Back);
            front[i] = FAreas[i].Front; // the front is filled from its end
            back[i] = FAreas[i].Front;
            start[i] = total;
            total += FAreas[i].Front + FAreas[i].Back;
        }
        if (Vertices)
            Vertices->assign(total, nullptr);
        for (const TPut& p : FPuts) {
            const std::size_t a = static_cast<std::size_t>(p.Area);
            const std::size_t j = p.Front ? --front[a] : back[a]++;
            (*pts[a])[j] = p.P;
            if (Vertices)
                (*Vertices)[start[a] + j] = p.V;
        }
    }

private:
    struct TArea {
        TPointX First, Last; // the polygon's end points so far
        std::size_t Front = 0, Back = 0;
    };
    struct TPut {
        TPointX P;
        TVertexItem* V;
        int Area;
        bool Front;
    };
    void Push(TArea& a, int A, bool Front, const TPointX& P, TVertexItem* V) {
        FPuts.push_back({P, V, A, Front});
        if (Front) {
            ++a.Front;
            a.First = P;
        } else {
            if (a.Back++ == 0)
                a.First = P;
            a.Last = P;
        }
    }
    std::vector<TArea> FAreas;
    largeblock::TBlockVector<TPut> FPuts;
};

} // namespace kel
