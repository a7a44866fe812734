#pragma once
// Drawings placed in a road scene: ground drawings with their meshes and
// plan-linked 3D drawings, each shown through nine 3D models (surface with
// aerial photos, points, general figures, contours, translucent areas) that
// become OpenGL display lists. The list is stored in two forms: the
// settings file (file names) and the 3D scene file (complete models).
#include "viewer/scene3d/Kel3DModel.h"
#include "viewer/scene3d/RDTypes.h"

#include "core/base/ProjectLib.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/PolylineList.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TStream;
class TGLPanelBase;
class TKelDibz;
class TDwaDelaunayList;
class TRDDOVData;
class TRDDOVList;

// Figure type codes and system layers the scene takes from a drawing.
inline constexpr std::uint32_t kDovPointZ = 0x10001, kDovPointCloud = 0x10010, kDovLine = 0x20000,
                               kDovCircle = 0x30000, kDovEllipse = 0x30001, kDovPolyline = 0x70000,
                               kDovPolygon = 0x80000;
inline constexpr std::int32_t kLayerTinTrans = 4090, kLayerHiContour = 4091, kLayerLwContour = 4092,
                              kLayerTin = 4093;

// Draw-item bits of an item's display lists.
inline constexpr std::uint64_t kDrawLinkDov = 1ull << 21, kDrawLinkTin = 1ull << 28,
                               kDrawSurface = 1ull << 29, kDrawPoint = 1ull << 30, kDrawShape = 1ull << 31,
                               kDrawContour = 1ull << 32;
inline constexpr std::uint64_t kDrawItemBits =
    kDrawLinkDov | kDrawLinkTin | kDrawSurface | kDrawPoint | kDrawShape | kDrawContour;
// OpenGL selection names of placed drawings.
inline constexpr unsigned kSelectGround = 268435456u, kSelectLink = 536870912u;

// One visible figure of a drawing as the scene takes it: points in drawing
// axes, per-point colours for a point cloud, the circle or ellipse record.
struct TDovSceneFigure {
    std::uint32_t Type = 0;
    std::int32_t Layer = 0;
    std::uint16_t nAllowZ = 0;
    std::int32_t nColor = 7;     // 256: by layer
    std::int32_t LayerColor = 7; // the colour of the figure's layer
    std::string LayerName;
    std::int32_t nSurface = 0;
    std::vector<TPointX> Points;
    std::vector<std::int32_t> PointColors; // point cloud: one per visible point
    TCircle Circle;
    TEllipse Ellipse;
};

// A drawing loaded for the scene: its visible figures block by block.
class IRDDovDrawing {
public:
    virtual ~IRDDovDrawing() = default;
    virtual void EnumFigures(const std::function<void(const TDovSceneFigure&)>& Proc) = 0;
    // Every placed raster of the drawing, hidden blocks and layers included;
    // a drawing without rasters reports none.
    virtual void EnumRasters(const std::function<void(const TKelDibz&)>& Proc) { (void)Proc; }
};

class TKel3DModel_RDDOV;

// What placed drawings need of the drawing engine and of the scene build
// pipeline: loading a drawing, the TIN test of a drawing file, the mesh
// file and the two builders of the main model.
class IRDDovServices {
public:
    virtual ~IRDDovServices() = default;
    // Nil when the drawing cannot be loaded.
    virtual std::unique_ptr<IRDDovDrawing> LoadDrawing(const std::string& FileName) = 0;
    virtual bool IncludeTin(const std::string& FileName) = 0;
    // Fills List from the mesh file; the result is ignored by the caller.
    virtual bool LoadMeshes(const std::string& LuxFile, TDwaDelaunayList& List) = 0;
    // Ground drawing (a list with FCheckLux): faces in the model's drawing
    // colour, surface faces, contour lists, translucent areas and rasters.
    virtual void MakeRDDov1(TKel3DModel_RDDOV& Model, const std::string& FileName,
                            IRDDovDrawing& Drawing) = 0;
    // Drawing without a mesh file: its polygons as faces in their own colours.
    virtual void MakeRDDov2(TKel3DModel_RDDOV& Model, const std::string& FileName,
                            IRDDovDrawing& Drawing) = 0;
};

// Raster textures of aerial photos (resampled tiles of the placed rasters);
// without one the surface is drawn untextured.
class IRDRasterTextures {
public:
    virtual ~IRDRasterTextures() = default;
    // Prepares the tiles of Model's rasters at Magni; false when none.
    virtual bool Prepare(TKel3DModel_RDDOV& Model, double Magni, int MaxTextureEdge) = 0;
    // Draws every tile, appending the texture names it makes to TexIDs.
    virtual void DrawTiles(TKel3DModel_RDDOV& Model, std::vector<unsigned>& TexIDs) = 0;
};

// The scene document as the drawing list sees it.
class IRDDovOwner {
public:
    virtual ~IRDDovOwner() = default;
    virtual bool PointSize() const = 0;
    virtual bool PlotSurface() const = 0;
    virtual bool PlotPoint() const = 0;
    virtual bool PlotShape() const = 0;
    virtual bool PlotContour() const = 0;
    virtual std::int32_t DovColor() const = 0;
    virtual TACOperation ACOperation() const = 0;
    virtual TDataFileCtl* GetProjectFileDataCtl(const std::string& FileName) = 0;
    // The road's inner polygons (with the outline list's) into C.
    virtual void MakeInnerListPolygon(TPolylineList& C, const TPolylineList* Outline) = 0;
    virtual void MakeInterArea(TPolylineList& I) = 0;
    virtual void MakeNoriEdgeList(TPolylineList& E, const TPolylineList& W) = 0;
    // Copies of every route's 3D slope edge polylines with more than 2 points.
    virtual void AddRouteNoriEdges3(TPolylineList& E) = 0;
    // The road edges where the ground, cut by the polygons of Cut, meets a
    // road with nothing between them (no slope, no other road), as 3D
    // polylines with the road on their left, appended to E; nothing by
    // default.
    virtual void AddBareRoadEdges(TPolylineList& /*E*/, const TPolylineList& /*Cut*/) {}
    // The plot notification (kind 0 routes, 1 drawings); nothing by default.
    virtual void BeginPlot(int /*Kind*/, const std::string& /*Name*/) {}
};

// An extent as created: empty (minimum above maximum).
TRectX EmptyShapeRect();
struct TNearFar {
    double v[3] = {1e10, -1e10, 1.0};
    friend bool operator==(const TNearFar&, const TNearFar&) = default;
};

// The main model of a placed drawing: surface faces, aerial photos,
// contours and translucent areas, with its accumulated shift.
class TKel3DModel_RDDOV : public TKel3DModel {
public:
    TKel3DModel_RDDOV();
    ~TKel3DModel_RDDOV() override;

    void Clear() override;
    // The inherited shift; FOffset becomes (mx, my, mz), or in viewer mode
    // has it added.
    void OffsetXYZ(double mx, double my, double mz) override;
    using TKel3DModel::OffsetXYZ;

    // Raster and surface record of the 3D scene file.
    void SaveToStream(TStream& S) const;
    // Reads into fresh lists, taken over only when the whole record was read.
    void LoadFromStream(TStream& S);
    // The owning item's aerial-photo resolution index (0 without an item).
    std::int32_t RstMagni() const;
    // 0.25, 0.5, 1.0 by RstMagni; an index outside 0..2 uses 0.25.
    static double RstMagniFactor(std::int32_t Idx);
    // Deletes the model's textures in the panel's context (made current
    // for the call when none is) and forgets them.
    void ClearTexIDs();

    TGLPanelBase* FGLPanel = nullptr;
    std::int32_t FRdDOVColor = 0;
    TRDDOVData* FRDDovData = nullptr;
    std::vector<std::unique_ptr<TKelDibz>> FDIBZList;
    std::unique_ptr<TDwaDelaunayList> FMeshList;
    std::vector<unsigned> FTexIDList;
    TPolylineList FTinXYZList1;
    TPolylineList FLwContourList;
    TPolylineList FHiContourList;
    TPointX FOffset{0, 0, 0};
    IRDDovDrawing* FlpPlotCtl = nullptr;
    const TPolylineList* FlpNoriEdge = nullptr;
    // Road edges the ground is closed up to, the road on their left.
    const TPolylineList* FlpRoadEdge = nullptr;
    const TPolylineList* FlpOuterPolyList = nullptr;
    const TPolylineList* FlpInnerPolyList = nullptr;
    TPolylineList FTranslucentList; // each polyline's tag its colour number
    bool FIsViewerMode = false;
    IRDRasterTextures* FRasterTextures = nullptr;

protected:
    void MakeGLObject_Custom() override;
};

class TRDDOVDataBase {
public:
    TRDDOVDataBase();
    virtual ~TRDDOVDataBase();
    TRDDOVDataBase(const TRDDOVDataBase&) = delete;
    TRDDOVDataBase& operator=(const TRDDOVDataBase&) = delete;

    virtual void Clear();
    std::string FileName() const;
    std::string Text() const;
    bool LoadFormDataFileCtl(TDataFileCtl* ADataFileCtl) {
        FDataFile = ADataFileCtl;
        return true;
    }
    TDataFileCtl* DataFile() const noexcept { return FDataFile; }
    // The meshes of the ".lux" file beside the drawing, loaded on the first
    // request; nil (and nothing made) while that file is missing.
    TDwaDelaunayList* GetMeshList_LoadFromLux(IRDDovServices* Services);

protected:
    TDataFileCtl* FDataFile = nullptr;
    std::unique_ptr<TDwaDelaunayList> FMeshList;
};

class TRDDOVData : public TRDDOVDataBase {
public:
    TRDDOVData(TRDDOVList* AParent, TGLPanelBase* APanel);
    ~TRDDOVData() override;

    void Clear() override;
    // Frees the display lists (in the panel's context) and empties the models.
    void ClearModelData();
    void FreeGLLists();
    bool CheckDOV() const;
    void CalcDrawArea(const TKel3DModel& Model);
    void SetDrawArea();
    void OffsetObjectModel(std::int8_t a);
    // Rebuilds the models; an exception comes back as "MakeSurfaces:" and
    // the first message.
    void MakeObjectModel();
    void MakeRdDOV();
    void MakeGLObject(TDrawType DrawType);
    void DrawGLObject(TOutputMode OutputMode, TRosenOutputType DxfType, TDovCanvas* aapt, TDrawType DrawType,
                      std::uint64_t DrawItems);
    void DrawTransTins(TOutputMode OutputMode, TRosenOutputType DxfType, TDovCanvas* aapt,
                       TDrawType DrawType);
    void DoBeginPlot();
    std::int32_t RstMagni() const;
    std::int32_t DovColor() const;
    TRDDOVList* ParentList() const noexcept { return FParentList; }

    // The nine models in the order of the scene file.
    std::array<TKel3DModel*, 9> Models();

    TRDDOVList* FParentList = nullptr;
    TGLPanelBase* FGLPanel = nullptr;
    std::int32_t FGLList_TRANS = 0, FGLList_LKDOV = 0, FGLList_SURFACE = 0, FGLList_SHAPE = 0,
                 FGLList_POINT = 0, FGLList_CONTOUR = 0;
    TKel3DModel_RDDOV FModel1;
    TKel3DModel FModel_Pnt, FModel_PolyLine, FModel_Polygon, FModel_Line, FModel_Circle, FModel_Ellipse,
        FModel_Contour, FModel_Translucent;
    bool FPointSize = false;
    TRectX FShapeRect;
    TNearFar FTinNearFar;

private:
    void SetModelKinds();
    void TakeFigure(const TDovSceneFigure& f);
    void PrepareModel(TKel3DModel& m, TOutputMode OutputMode, TDovCanvas* aapt, TDrawType DrawType);
    void DrawModel(TKel3DModel& m, TOutputMode OutputMode, TDovCanvas* aapt, TDrawType DrawType);
};

class TRDDOVList {
public:
    TRDDOVList(TGLPanelBase* AGLPanel, const TPointX* lpOrgPoint, IRDDovOwner* aOwner, bool ACheckLux,
               IRDDovServices* AServices = nullptr);
    ~TRDDOVList();
    TRDDOVList(const TRDDOVList&) = delete;
    TRDDOVList& operator=(const TRDDOVList&) = delete;

    void Clear();
    std::int32_t Add();
    std::int32_t AddDataFileCtl(TDataFileCtl* ADataFileCtl);
    void Delete(std::int32_t Idx);
    std::int32_t IndexOf(const TDataFileCtl* ADataFileCtl) const;
    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(FList.size()); }
    TRDDOVData& GetItems(std::int32_t Idx) const;
    const std::vector<std::string>& NameStrings() const noexcept { return FNames; }

    void DrawGLObject(TOutputMode OutputMode, TRosenOutputType DxfType, TDovCanvas* aapt, TDrawType DrawType,
                      std::uint64_t DrawItems);
    void OffsetModelAll(std::int8_t a);
    void RecreateObj(bool bMakeModel, TDrawType DrawType, const TPolylineList* OutlineList = nullptr);
    void SetDrawArea();
    // The union of the items' extents.
    void UpdateListExtent();

    // Settings-file form: never raises; a failure leaves the list empty.
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    // The drawings that did not read, each named with its reason: those the
    // last LoadFromStream could not resolve and those whose file the last
    // building of the models could not read.
    std::vector<std::string> LoadProblems() const;
    // An item notes that its drawing file did not read while its models
    // were made.
    void NoteUnreadDrawing(const std::string& FileName);
    // 3D scene-file form: items keep the extents they were stored with and
    // the list extent is their union. Stream errors are raised (EReadError);
    // the list is then empty.
    void Road3DSaveToStream(TStream& Stm) const;
    void Road3DLoadFromStream(TStream& Stm);
    // Copy through the settings-file form.
    void AssignTo(TRDDOVList& Dest) const;

    bool PointSize() const { return FOwner && FOwner->PointSize(); }
    bool PlotSurface() const { return FOwner && FOwner->PlotSurface(); }
    bool PlotPoint() const { return FOwner && FOwner->PlotPoint(); }
    bool PlotShape() const { return FOwner && FOwner->PlotShape(); }
    bool PlotContour() const { return FOwner && FOwner->PlotContour(); }
    std::int32_t DovColor() const { return FOwner ? FOwner->DovColor() : 0; }

    TGLPanelBase* FGLPanel = nullptr;
    IRDDovOwner* FOwner = nullptr;
    IRDDovServices* FServices = nullptr;
    IRDRasterTextures* FRasterTextures = nullptr;
    const TPointX* FOrgPoint = nullptr;
    bool FCheckLux = false;
    bool FClipInnerFlg = false;
    bool FLinkFlg = false;
    bool FIsViewerMode = false;
    std::int32_t FRstMagni = 0;
    TRectX FShapeRect;
    TNearFar FTinNearFar;
    const TPolylineList* lpClipInnerList = nullptr;
    const TPolylineList* lpClipOuterList = nullptr;
    const TPolylineList* lpNoriEdgeList = nullptr;
    // Road edges without a slope that the ground's cut meets (the road on
    // their left); set only while RecreateObj runs, else nil.
    const TPolylineList* lpRoadEdgeList = nullptr;

private:
    void ReadRoad3DItem(TStream& S, TRDDOVData& Item);
    // The models lie at the scene origin (read models are moved once).
    bool FModelsShifted = false;
    std::vector<std::unique_ptr<TRDDOVData>> FList;
    std::vector<std::string> FNames;
    std::vector<std::string> FLoadProblems;
    std::vector<std::string> FModelProblems;
};

// Data-file records the program makes for drawing files outside a
// project: zeroed records whose lpName is an owned copy of the file name.
class TRDDmyDataFileCtl {
public:
    TRDDmyDataFileCtl() = default;
    ~TRDDmyDataFileCtl() { DataCtlFreeMem(); }
    TRDDmyDataFileCtl(const TRDDmyDataFileCtl&) = delete;
    TRDDmyDataFileCtl& operator=(const TRDDmyDataFileCtl&) = delete;
    TDataFileCtl* AddDmyDataFileCtl(const std::string& AFileName);
    // Frees every record and name; the slots stay, nil.
    void DataCtlFreeMem();
    std::size_t Count() const noexcept { return FList.size(); }
    TDataFileCtl* Items(std::size_t i) const { return FList.at(i); }

private:
    std::vector<TDataFileCtl*> FList;
};

} // namespace kel
