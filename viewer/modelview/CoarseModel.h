#pragma once
// The coarse copy of the model viewer's display data, drawn while the user
// turns or moves the view: surfaces (batch triangles and draped photo
// tiles) thinned by vertex clustering on one 3D grid for the whole model,
// polylines thinned along their length. Works without OpenGL; the build
// runs its parts on a thread pool and gives the same result for any pool.
#include "viewer/modelview/DisplayData.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

class TThreadPool;

// The unit normal of three points; a vector shorter than 1e-8 as it is.
void UnitFaceNormal(const double* a, const double* b, const double* c, double n[3]);

// Triangles (three corners each) thinned by vertex clustering. Corners of
// equal position (the bits of their floats) are one vertex. A vertex on
// the edge of the triangle set (the angles of its triangles in plan do not
// add up to a full turn: a tile's border, the edge of a surface, the edge
// of a photo) keeps its place and its own cluster, so that neighbouring
// sets still meet; the others fall into cubic cells of the grid, each cell
// drawn by its vertex nearest to the mean of its vertices. A triangle
// whose corners lie in fewer than three clusters, whose new corners span
// no area, turn it over or repeat a triangle already kept, is dropped.
// Triangles with a corner that is not finite are dropped.
class TVMClusterMesh {
public:
    // Corner c lies at Data + Stride * (Index ? Index[c] : c); Corners / 3
    // triangles. Data and Index must outlive the object.
    TVMClusterMesh(const float* Data, size_t Stride, const uint32_t* Index, size_t Corners,
                   const std::atomic<bool>* Cancel = nullptr);
    size_t TriangleCount() const { return FCorners / 3; }
    // The vertex numbers (Index's values, or corner numbers) kept in place.
    std::vector<uint32_t> FixedVertices() const;
    // The sum of the triangles' areas.
    double Area() const { return FArea; }
    // The triangles kept with cells of side Cell from the grid's origin
    // (0, 0, 0): per kept triangle the number of its triangle and the
    // vertex numbers of its three new corners, four values each. Without
    // KeepEdges the edge vertices fall into cells too.
    std::vector<uint32_t> Coarse(double Cell, bool KeepEdges = true) const;
    // Their count and area alone.
    struct TCount {
        size_t Triangles = 0;
        double Area = 0;
    };
    TCount CoarseCount(double Cell, bool KeepEdges = true) const;

private:
    const float* Pos(uint32_t Vertex) const { return FData + FStride * FSource[Vertex]; }
    template <class F> void Cluster(double Cell, bool KeepEdges, F&& Emit) const;
    const float* FData;
    size_t FStride;
    size_t FCorners;
    const std::atomic<bool>* FCancel;
    std::vector<uint32_t> FCornerVertex; // corner -> welded vertex (kNone: triangle left out)
    std::vector<uint32_t> FSource;       // welded vertex -> its first source vertex number
    std::vector<uint8_t> FFixed;         // welded vertex kept in place
    double FArea = 0;
};

// A polyline of N points (three floats each, Stride floats apart) thinned:
// its ends stay, an inner point closer than Tolerance to the point kept
// last goes. At least one segment stays: a closed polyline that would
// shrink to its ends keeps the point farthest from its start. The numbers
// of the points kept, in order (all of them below three points).
std::vector<uint32_t> ThinPolyline(const float* Pts, size_t Stride, size_t N, double Tolerance);

// The coarse copy: batches of the same shape as the full data (the same
// meshes and soil layers, the same labels), their triangle runs thinned,
// their line strips thinned into separate segments (consecutive strips of
// the same kind in one run of lines: a frame draws them at once), points
// and filled polygons as they are; tiles refer to ready meshes held here. The batches' visibility and colour
// numbers are not copied: frames take them from the full data.
struct TVMCoarseData {
    TVMDisplayData Data;
    std::vector<std::unique_ptr<TVMTileMesh>> TileMeshes;
    double Cell = 0; // the grid's cell side, also the polylines' tolerance
    int64_t Triangles = 0, Segments = 0;
};

// The line segments of a run (strips and separate lines).
int64_t SegmentCount(const TVMRun& R);
// The triangles (batch runs and tiles) and line segments of display data.
int64_t TriangleCount(const TVMDisplayData& D);
int64_t SegmentCount(const TVMDisplayData& D);

// What a line segment costs a frame against a triangle (a software
// renderer sets up and bins a short line more slowly than a triangle).
inline constexpr double kSegmentWeight = 1.4;

// Builds the coarse copy of D on Pool (null: the current pool) within
// Budget primitives, a segment counted kSegmentWeight triangles: the
// polylines are thinned first (every one keeps a segment); the triangles
// get what they leave, at least an eighth of the budget, and the grid is
// made coarser until they fit (edge vertices are let go only when they
// alone keep too many). The tiles of D are read through their triangle
// lists (TileMesh). Nothing (null) when D fits the budget as it is, when
// the copy would keep less than half of the surface's area, or when
// Cancel is set while it runs.
std::unique_ptr<TVMCoarseData> MakeCoarseData(const TVMDisplayData& D, int64_t Budget, TThreadPool* Pool,
                                              const std::atomic<bool>* Cancel = nullptr);

} // namespace kel
