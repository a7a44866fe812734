#pragma once
// Mesh making from drawing figures: the height-carrying figures of the
// layers switched on are culled, clipped to the area polygons of layer 4094
// (one mesh per area, or one mesh without areas), gathered with constraint
// edges and triangulated into the mesh list of the window's mesh file.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/drawing/BrelPoint.h"
#include "engine/tin/ConstEdge.h"
#include "engine/tin/VertexIndex.h"

namespace kel {

class IBrelInterface;
struct THeader;
struct TPlotCtl;
struct TTinTail;

struct TCullingPolyline {
    bool FValid = false;
    double FLimLen = 0;
    double FLimRad = 0;
    bool FSkipZero = false;
};
struct TCullingArc {
    bool FValid = false;
    double FLimRadius = 0;
};
struct TLimDistance {
    bool FValid = false;
    double FLimDistance = 0;
};
struct TMakeMeshLayerInfo {
    std::string FLayerName;
    bool FValid = true;
    uint8_t FKeepEdge = 0; // 0 edges, 1 edges holding their heights, 2 points only
    uint8_t FArcMode = 0;  // 0 divided, 1 centre point, others left out
    uint8_t FCullPolyMode = 0;
    int32_t FLayerNo = 0;
    int32_t FColorNo = 0;
    bool FVisible = true;
};

// The mesh-making settings of the mesh file as a plain record.
struct TMakeMeshInfoRec {
    std::vector<TMakeMeshLayerInfo> FLayerInfo;
    TCullingPolyline FCullPolyline;
    TCullingArc FCullArc;
    TLimDistance FLimtDistance;
    // Entry n: the layer info of layer n, null for layers not listed.
    std::array<const TMakeMeshLayerInfo*, 4096> GetVector() const;
};

class TMakeMeshVertexClass {
public:
    explicit TMakeMeshVertexClass(const std::vector<TPointX>* AAreaPoly) : OuterPoly(AAreaPoly) {}
    TVertexAVLTree VertexTree;
    TConstEdgeList EdgeList;
    const std::vector<TPointX>* OuterPoly; // fewer than 3 points: no area limit
    TVertexItem* PreVertex = nullptr;
    double PreZ = 0;
    // Vertices that the tree handed out and nobody has taken over yet.
    std::vector<std::unique_ptr<TVertexItem>> OwnedVertices;

    void ClearPolylineInfo() { PreVertex = nullptr; }
    void AddEdgeVertex(TVertexItem* AVertex, double AZ);
    static void GetOptPolyline(std::vector<TPointX>& OptPoly, const std::vector<TPointX>& Poly, bool Closed,
                               const TCullingPolyline& ACull, uint8_t ACullPolyMode);
    // One point, as AddPolyline adds a polyline of that point alone.
    void AddPoint(const TPointX& P, bool AddEdge, const TCullingPolyline& ACull, uint8_t KeepEdge);
    // As AddPoint for each point in turn, the vertices found in one go.
    void AddPoints(const std::vector<TPointX>& P, bool AddEdge, const TCullingPolyline& ACull,
                   uint8_t KeepEdge);
    void AddPolyline(const std::vector<TPointX>& Poly, bool Closed, bool AddEdge,
                     const TCullingPolyline& ACull, uint8_t ACullPolyMode, uint8_t KeepEdge);
    void AddPolylineVertices(const std::vector<TPointX>& Points, bool AddEdge, bool ASkipZero);
    // The next vertex of an edge chain (a height at 0 under the zero skip
    // breaks the chain instead).
    void AddChainVertex(const TPointX& P, bool AddEdge, bool ASkipZero);
};

// Visible polylines and polygons of layer 4094 that do not cross themselves.
std::vector<std::vector<TPointX>> GetAreaPolygons(TPlotCtl& PlotCtl);
void AddFiguresToVertices(TPlotCtl& PlotCtl, TMakeMeshVertexClass& Vertex, bool AUseEdges,
                          const std::array<const TMakeMeshLayerInfo*, 4096>& LayerInfos,
                          const TMakeMeshInfoRec& MeshInfo);
// In one walk of the drawing: the area polygons (as GetAreaPolygons) and
// the figures that AddFiguresToVertices reads, in drawing order (those of
// the layers listed as valid in the blocks it reads); with ATail, where the
// surface figures lie as the walk met them.
void CollectSurfaceSources(TPlotCtl& PlotCtl, const std::array<const TMakeMeshLayerInfo*, 4096>& LayerInfos,
                           std::vector<std::vector<TPointX>>& AAreas, std::vector<THeader*>& AFigures,
                           TTinTail* ATail = nullptr);
// AddFiguresToVertices over the figures of CollectSurfaceSources.
void AddFiguresToVertices(TPlotCtl& PlotCtl, TMakeMeshVertexClass& Vertex, bool AUseEdges,
                          const std::array<const TMakeMeshLayerInfo*, 4096>& LayerInfos,
                          const TMakeMeshInfoRec& MeshInfo, const std::vector<THeader*>& AFigures);

struct TMeshMakingCallbacks {
    // Title and position of the progress display; false asks to stop.
    std::function<void(const std::string& ATitle)> Title;
    std::function<bool(int APosition, int AMax)> Progress;
    // The failure's message, shown by the caller (no dialog here).
    std::function<void(const std::string& AMessage)> Error;
    // When set, makes the surface figures of the new meshes in place of
    // MakeTinPlotHeaders; it is told where the drawing's surface figures
    // lay at the walk that read the figures (the drawing unchanged since).
    std::function<void(const TTinTail&)> Figures;
};

// The whole command; false after a failure, which has been reported and
// has left the file without meshes and the drawing without TIN figures.
bool MakeTinFromDrawing(IBrelInterface* mIF, bool AUseEdges, const TMakeMeshInfoRec& MeshInfo,
                        const TMeshMakingCallbacks& ACallbacks);

} // namespace kel
