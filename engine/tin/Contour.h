#pragma once
// Contour lines of a surface at a fixed height interval: every face is cut
// at the contour heights it spans, cuts become segments between shared
// contour vertices, duplicates are dropped and segments are chained.
#include <unordered_map>
#include <vector>

#include "engine/drawing/BrelPoint.h"
#include "engine/tin/DwaDelaunay.h"

namespace kel {

using TContourList = std::vector<std::vector<TPointX>>;

class TDwaContour {
public:
    // Contours at multiples of APitch (every whole unit for a pitch within
    // 1e-8 of 0 or negative). AKeta and ADist drive the test that skips faces
    // standing vertically in the plan. Faces with a non-finite corner are
    // skipped. A pitch that would give more than kMaxLevels contour heights
    // over the surface's height range is refused: false, no lines.
    bool MakeContour(TDwaDelaunay& AMesh, double APitch, int AKeta = 8, double ADist = 0.1);
    void Clear();

    static constexpr double kMaxLevels = 1e6;

    const TContourList& ContourList() const { return FContourList; }
    // The contour vertices in ascending X (the order of the vertex index).
    std::vector<TPointX> ContourVertices() const;

private:
    // Segments ending at a vertex: two inline (the usual case), the rest
    // in FMore under the vertex's index, in the order of adding.
    struct TCVertex {
        double x, y, z;
        int Seg[2];
        int NSeg;
    };
    int SegAt(int v, int i) const {
        return i < 2 ? FVertex[size_t(v)].Seg[i] : FMore.at(v)[size_t(i - 2)];
    }
    void AddSeg(int v, int k) {
        TCVertex& cv = FVertex[size_t(v)];
        if (cv.NSeg < 2)
            cv.Seg[cv.NSeg] = k;
        else
            FMore[v].push_back(k);
        ++cv.NSeg;
    }
    std::unordered_map<int, std::vector<int>> FMore;
    struct TSeg {
        int v0, v1;
        bool Enabled;
    };
    std::vector<TCVertex> FVertex;
    std::vector<TSeg> FSeg;
    TContourList FContourList;
};

}  // namespace kel
