#pragma once
// Contour lines of a surface at a fixed height interval: every face is cut
// at the contour heights it spans, cuts become segments between shared
// contour vertices, duplicates are dropped and segments are chained.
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
    // in More, in the order of adding.
    struct TCVertex {
        double x, y, z;
        int NextSameX;
        int Seg[2];
        int NSeg;
        std::vector<int> More;
        int SegAt(int i) const { return i < 2 ? Seg[i] : More[size_t(i - 2)]; }
        void AddSeg(int k) {
            if (NSeg < 2)
                Seg[NSeg] = k;
            else
                More.push_back(k);
            ++NSeg;
        }
    };
    struct TSeg {
        int v0, v1;
        bool Enabled;
    };
    int AddVertex(double x, double y, double z);
    std::vector<TCVertex> FVertex;
    std::vector<TSeg> FSeg;
    TContourList FContourList;
};

}  // namespace kel
