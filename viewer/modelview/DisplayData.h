#pragma once
// The model viewer's display data: the sorting of a drawing's figures into
// draw lists (with the height range and the shape extent), the road-model
// face list, and the build of the vertex batches that the window compiles
// into display lists: one batch for all figures, one per mesh, one per soil
// layer. Works without OpenGL; the window uploads the batches.
#include "engine/drawing/PlotCtl.h"
#include "viewer/modelview/ModelColors.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace kel {

class TDwaDelaunayList;
class TDwaSoilLayerList;
class TPolylineList;
class TVMRstList;
class TVMTexData;

// A polyline in model coordinates (x east, y north, z height) with its
// colour value (low 24 bits RGB, high byte the line-style colour number or
// 0 when the figure is selected; for translucent faces the colour number).
struct TVMPolyline {
    std::vector<TPointX> Pts;
    int32_t Tag = 0;
};

struct TVMDrawLists {
    std::vector<THeader*> OnTin, OffTin, Dib, Text, PtHeadTin;
    std::vector<TVMPolyline> Translucent;
    std::vector<TVMPolyline> OnLine, OffLine, OnSolid, OffSolid;
    std::vector<TVMPolyline> OnLineNZ, OffLineNZ, OnSolidNZ, OffSolidNZ;
    std::vector<TVMPolyline> HataLine, HataTin, OnContour, OffContour;
    std::vector<TPointX> Points, PointsNZ;
    std::vector<int32_t> PointColor, PointNZColor;
    TVMHeightRange Range;     // lowest, highest (0, 0 when no height was seen)
    double ShapeRect[4] = {}; // lowest x, y, highest x, y in model coordinates
    void Clear();
};

struct TVMSortParams {
    TPointX Origin{0, 0, 0}; // survey origin subtracted from every point
    int32_t Scale = 1;       // the drawing's scale: radii sized on paper
    bool RoadModel = false;  // heights of kind 1 count as valid
    // TIN triangles of layer 4093 skipped; the vertices of these meshes and
    // of the meshes of every soil layer give the range and the extent.
    bool MeshExtents = false;
    const TDwaDelaunayList* Meshes = nullptr;
    const TDwaSoilLayerList* Soils = nullptr;
    const std::unordered_set<const THeader*>* Selection = nullptr;
    // The colour number of a figure's line style (high byte of its colour
    // value); default: the figure's own colour number, 1..255.
    std::function<int32_t(const THeader&, int32_t ColorNo)> LineStyleColorNo;
};

// The origin of the drawing's first view (dX, dY, 0).
TPointX DrawingOrigin(const TPlotCtl& Plot);
// The scale of the drawing's first view (1 without one).
int32_t DrawingScale(const TPlotCtl& Plot);
// The radius of a circle in drawing units by its size kind (low 16 bits of
// its mode): kinds 2 and 3 are millimetres on paper at the scale, kinds 4
// and 5 screen pixels at the scale, other kinds drawing units.
double CircleRadius(const TCircle& C, int32_t Scale);
// The colour value of a figure (colour number 256: the layer's colour).
int32_t FigureColorWord(const TPlotCtl& Plot, const THeader& H, const TVMSortParams& P);
// The sorting pass over every shown figure of every block.
void MakeDrawLists(TPlotCtl& Plot, const TVMSortParams& P, TVMDrawLists& L);
// Shown unfilled faces on ordinary layers: the road-model faces.
void MakeRoadFaceList(TPlotCtl& Plot, TVMDrawLists& L);

// The figures of a drawing flattened for the plan view of an edit window
// while the object lives: every shown figure off the system layers moves to
// layer 4095 with the colour (as a direct colour) and line style the
// drawing would draw it with; an unfilled polygon becomes a polyline that
// draws its closing point. Everything is put back on destruction.
class TVMFHeaderBackup {
public:
    explicit TVMFHeaderBackup(TPlotCtl& Plot);
    ~TVMFHeaderBackup();
    TVMFHeaderBackup(const TVMFHeaderBackup&) = delete;
    TVMFHeaderBackup& operator=(const TVMFHeaderBackup&) = delete;
    int Count() const { return int(FList.size()); }

private:
    struct TItem {
        THeader* Head;
        uint32_t nType;
        uint16_t Layer;
        int32_t Color;
        int16_t Attr;
        int32_t Count; // saved point count, -1 when unchanged
    };
    std::vector<TItem> FList;
};

// ---- the build
struct TVMSwitches {
    bool BackColor = true, Lighting = true, TinDraw = true, SolidDraw = true, ShapeDraw = true;
    bool PointDraw = true, ZeroDraw = false, HataDraw = true, ContourDraw = false, RstDraw = false;
    bool DotSize = false, PolyDot = false, EnableAlpha = false, PolygonRev = false, DotView = true;
    bool TranslucentFrame = true, DrawText = false, Polygon = false;
    int ColorMode = cmGradient;
    friend bool operator==(const TVMSwitches&, const TVMSwitches&) = default;
};

// A text label of the drawing: its model position (height as drawn, before
// the middle height is taken off) and its text in UTF-8.
struct TVMTextLabel {
    double X = 0, Y = 0, Z = 0;
    std::string Text;
};
// The labels of the text figures: a text's height is its placement height,
// or the text read as a number when that is zero (SXF texts: always the
// number); a height of zero skips the text when only entered heights are
// shown (ZeroDraw).
std::vector<TVMTextLabel> TextLabels(const std::vector<THeader*>& Texts, const TPointX& Origin,
                                     bool ZeroDraw);
// A text read as a number (blanks around it allowed); nothing otherwise.
bool TextAsNumber(const char* S, size_t MaxLen, double& V);

// Lines: separate segments (the coarse copy's thinned polylines, one run
// for many).
enum class TVMPrim : uint8_t { Triangles, LineStrip, Polygon, Points, Lines };
struct TVMRun {
    TVMPrim Prim = TVMPrim::Triangles;
    int First = 0, Count = 0;
    bool Lighting = false;
    uint8_t Alpha = 255;
    float PointSize = 0;
    bool Colored = false; // keeps its vertex colours in a fixed-colour batch
};
// One raster tile with the surface triangles draped over it: the tile
// image and, per triangle, its vertices in model coordinates and their
// texture coordinates (owned by the raster list of the window).
struct TVMTileMesh;
struct TVMTileRef {
    const std::string* File = nullptr;
    const TPolylineList* Xyz = nullptr;
    const TPolylineList* Uv = nullptr;
    // A ready mesh (vertices already relative to the middle height) drawn
    // instead of the lists: the coarse copy's tiles.
    const TVMTileMesh* Mesh = nullptr;
};
// A tile's triangles as indexed vertices (x, y, z - ZMid, normal, u, v:
// eight floats each); see TileMesh.
struct TVMTileMesh {
    std::vector<float> Vertices;
    std::vector<uint32_t> Indices;
};
// Vertices relative to the middle height, one colour per vertex.
struct TVMBatch {
    std::vector<float> Xyz;
    std::vector<TGlRGB> Rgb;
    std::vector<TVMRun> Runs;
    // Textured tiles, drawn before run TilesAt (after the last run when it
    // equals the run count; none when negative).
    std::vector<TVMTileRef> Tiles;
    int TilesAt = -1;
    bool Visible = true;
    bool FixedColor = false; // soil layers: the paint sets the layer's colour
    int32_t ColorNo = 0;     // that colour number
    int VertexCount() const { return int(Rgb.size()); }
    int RunCount(TVMPrim p) const;
    void Add(TVMPrim Prim, const std::vector<TPointX>& Pts, const std::vector<TGlRGB>& Colors, double ZMid,
             bool Lighting, uint8_t Alpha = 255, float PointSize = 0, bool Colored = false);
};

struct TVMDisplayData {
    bool Empty = true; // nothing to show ("表示データが存在しません")
    double ZMid = 0;
    TVMHeightRange Range;
    TVMSwitches BuiltWith;
    TVMBatch Figures;
    std::vector<TVMBatch> Meshes, Soils;
    std::vector<TVMTextLabel> Texts; // drawn after the figures, relative to ZMid
};

struct TVMBuildInput {
    const TPlotCtl* Plot = nullptr;
    const TVMDrawLists* Lists = nullptr;
    const TDwaDelaunayList* Meshes = nullptr;
    const TDwaSoilLayerList* Soils = nullptr;
    TPointX Origin{0, 0, 0};
    bool RoadModel = false;
    bool ExistedContour = false;
    const std::vector<TVMHeightBand>* Bands = nullptr;
    bool ExistedRaster = false;
    // Prepared rasters (MakeTextures) and the draped surfaces; with raster
    // display the drawing's TIN triangles and the meshes that are draped
    // are drawn as textured tiles and the triangles no tile covers.
    TVMRstList* Rasters = nullptr;
    std::vector<TVMTexData>* MeshTex = nullptr;
    std::vector<TVMTexData>* SoilTex = nullptr;
};
// Whether the build shows aerial photos: the drawing holds one and both
// the photo and the surface switches are on.
inline bool RasterDisplay(const TVMBuildInput& In, const TVMSwitches& S) {
    return In.ExistedRaster && S.RstDraw && S.TinDraw;
}
// Prepares the rasters of the drawing's placed photos at a magnification
// (100, 50 or 25 %) when it differs from the one they were made for: each
// photo that has a position, unrotated corners, resampled, cut into tiles
// no larger than MaxTexSize; the triangles to drape are the drawing's TIN
// triangles and the three-point faces of every mesh and of every
// existing-ground soil layer. BackWhite: the tiles' background. True when
// at least one raster is prepared.
bool MakeTextures(const TVMBuildInput& In, int Magni, int32_t MaxTexSize, bool BackWhite);
// Drapes what is not draped yet: the drawing's triangles and those of
// each mesh and existing-ground soil layer (the tile triangles are then
// moved into model coordinates).
void DrapeTextures(const TVMBuildInput& In);
// Whether a soil layer's first surface names the existing ground.
bool IsExistingGroundLayer(const TDwaDelaunayList& Layer);
// The work count of the build (zero: nothing to show).
int64_t DisplayWorkCount(const TVMBuildInput& In, const TVMSwitches& S);
TVMDisplayData MakeDisplayData(const TVMBuildInput& In, const TVMSwitches& S);
// True when a change of switches from Built to Now needs a new build.
bool NeedsRebuild(const TVMSwitches& Built, const TVMSwitches& Now);

} // namespace kel
