#pragma once
// The area polygons of a slope mesh while they are collected, section by
// section.
#include "engine/drawing/BrelPoint.h"

#include <cstddef>
#include <vector>

namespace kel {

// The area polygons being collected. The points put in front of an area
// are listed in reverse; its polygon is those reversed followed by the
// points put at its back. Every point of every area goes to one list (an
// area's own lists would cost several blocks each, and the areas are
// many); the polygons are laid out from it at the end.
class TAreaBuilds {
public:
    void AddArea() { FAreas.emplace_back(); }
    // P at the back of area A unless it is the last point already.
    void AddNew(int A, const TPointX& P) {
        TArea& a = FAreas[static_cast<std::size_t>(A)];
        if (a.Back > 0 && a.Last == P)
            return;
        Push(a, A, false, P);
    }
    // P in front of area A unless it is the first point already (into an
    // empty area at its back).
    void InsFrontNew(int A, const TPointX& P) {
        TArea& a = FAreas[static_cast<std::size_t>(A)];
        if (a.Back == 0) {
            Push(a, A, false, P);
            return;
        }
        if (a.First == P)
            return;
        Push(a, A, true, P);
    }
    // The polygon of every area into its polyline (Dest(i) for area i).
    template <class TDest> void LayOut(TDest Dest) {
        std::vector<std::vector<TPointX>*> pts(FAreas.size());
        std::vector<std::size_t> front(FAreas.size()), back(FAreas.size());
        for (std::size_t i = 0; i < FAreas.size(); ++i) {
            pts[i] = &Dest(static_cast<int>(i));
            pts[i]->resize(FAreas[i].Front + FAreas[i].Back);
            front[i] = FAreas[i].Front; // the front is filled from its end
            back[i] = FAreas[i].Front;
        }
        for (const TPut& p : FPuts) {
            const std::size_t a = static_cast<std::size_t>(p.Area);
            (*pts[a])[p.Front ? --front[a] : back[a]++] = p.P;
        }
    }

private:
    struct TArea {
        TPointX First, Last; // the polygon's end points so far
        std::size_t Front = 0, Back = 0;
    };
    struct TPut {
        TPointX P;
        int Area;
        bool Front;
    };
    void Push(TArea& a, int A, bool Front, const TPointX& P) {
        FPuts.push_back({P, A, Front});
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
    std::vector<TPut> FPuts;
};

} // namespace kel
