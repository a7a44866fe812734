#pragma once
// Installed roadside objects (boards, crossed boards and boxes standing
// beside the carriageway) built from a route's installed-object rows, and
// the placement on a width edge that these objects and the road signs
// share: an edge line of the area moved sideways, evaluated at a station,
// with the road height at the edge.
#include "viewer/scene3d/Kel3DModel.h"

#include <array>
#include <cstdint>
#include <memory>

namespace kel {

class TRDRoute;
class THeiData;
struct TTeskHEI_BLOCK;

// The installed-object model: base colour 0 white, 1 black.
class TKel3DModel_Secchi : public TKel3DModel {
public:
    TKel3DModel_Secchi();
};

// The route's installed-object model, made (or a fresh plain one replaced)
// as the installed-object class.
TKel3DModel& SecchiModelOf(TRDRoute& Route);

// A point on an edge line of an area moved sideways by a distance.
struct TRoadsidePoint {
    double X = 0, Y = 0; // plan point (surveying axes)
    double Dir = 0;      // centre-line direction at the station
    double Z = 0;        // road height at the edge line
    double EdgeOffset = 0;
};

// The evaluation of width edges of one area: the area's station range, the
// side of each edge and its point at a station.
class TRoadsidePlacer {
public:
    // HeiData: the area's edge lines, one block per cross-section line.
    TRoadsidePlacer(TRDRoute& Route, int AreaIdx, THeiData& HeiData);
    ~TRoadsidePlacer();
    TRoadsidePlacer(const TRoadsidePlacer&) = delete;
    TRoadsidePlacer& operator=(const TRoadsidePlacer&) = delete;

    double StartSta() const noexcept { return FRange[0]; }
    double EndSta() const noexcept { return FRange[1]; }
    double Clamp(double Sta) const;
    // The cross-section line of width edge FkIdx; -1 outside the area's lines.
    int EdgeLine(int FkIdx) const;
    bool RightSide(int FkIdx) const;
    int Lnn() const noexcept { return FLnn; }
    // The offset of the edge line of FkIdx at Sta; false outside it.
    bool EdgeOffset(int FkIdx, double Sta, double& Offset) const;
    // The point at Sta (not clamped here) of edge FkIdx moved by Dist;
    // false when the station lies outside the edge line or the moved line
    // cannot be evaluated.
    bool Place(int FkIdx, double Dist, double Sta, TRoadsidePoint& P);
    TRDRoute& Route() noexcept { return FRoute; }

private:
    const TTeskHEI_BLOCK* Edge(int FkIdx) const;
    TRDRoute& FRoute;
    int FArea;
    THeiData& FHei;
    std::unique_ptr<THeiData> FWork;
    double FRange[2] = {0, 0};
    int FLnn = 0;
};

// The rows of width block Block, area Area of a route's roadside row data
// (block list of area lists); null where the data has no such list.
template <class Data> auto AreaRowsOf(Data& D, int Block, int Area) -> decltype(&D.GetItems(0).GetItems(0)) {
    if (Block < 0 || Block >= D.Count())
        return nullptr;
    auto& b = D.GetItems(Block);
    return Area >= 0 && Area < b.Count() ? &b.GetItems(Area) : nullptr;
}

// One board rectangle of an installed object.
struct TSecchiFrame {
    int HMode = 0; // 0, 1 (centred) or 2, after mirroring
    double Width = 0, Height = 0;
    double DepthShift = 0;
};
using TQuadCorners = std::array<TM3DPoint, 4>;

// The four corners of a board about (X, Y) at height Z, direction Dir,
// turned by Turn about the point: bottom corners, then the top ones in
// reverse order.
void MakeSecchiBoard(TQuadCorners& Points, double X, double Y, double Z, double Dir, double Turn,
                     const TSecchiFrame& Frame);
// Tilts the corners forward by DownAngle about the horizontal axis across
// direction Dir through (X, Y, Z).
void TiltPoints(TQuadCorners& Points, double X, double Y, double Z, double Dir, double DownAngle);
// The six faces of a box between a front and a back rectangle.
void AddSecchiBox(TKel3DModel& Model, std::int32_t ColorIndex, const TQuadCorners& Front,
                  const TQuadCorners& Back);

// Appends the installed objects of area AreaIdx of the route's current
// width block; HeiData holds the area's edge lines. Textures come from the
// route's image list only.
void MakeSecchi(TRDRoute& Route, TKel3DModel& Model, int AreaIdx, THeiData& HeiData);

} // namespace kel
