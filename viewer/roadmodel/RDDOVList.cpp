/*
 * Turns DOV drawing files into models that can be drawn, one TRDDOVData per drawing, held by a
 * TRDDOVList. RecreateObj drives the work: it gathers the clip and edge lists, has each item read
 * its drawing and sort the figures into nine models, shifts these to the origin and compiles them
 * into display lists. Items reach the services, clip lists, origin point and raster scale through
 * their parent list. Extents have to be taken before the shift, because they subtract the origin
 * themselves. The same drawing code also plots to a canvas, and the list can be stored either as
 * file names or as finished models.
 */
#include "viewer/roadmodel/RDDOVList.h"

#include "viewer/roadmodel/FpuEnvGuard.h"
#include "viewer/roadmodel/PanelContext.h"
#include "viewer/roadmodel/RoadStream.h"

#include "core/base/ScopedSetter.h"
#include "core/base/Stream.h"
#include "engine/canvas/DovCanvas.h"
#include "engine/glview/GLOffscreen.h"
#include "engine/glview/GLPanel.h"
#include "engine/raster/KelDibz.h"
#include "engine/tin/SurfaceList.h"
#include "platform/sys/Codec.h"
#include "platform/sys/FileErrors.h"
#include "platform/sys/KelError.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace kel {

namespace {

// A null pointer gives an empty string, so records with unset name or text fields can be read
// without a check.
std::string Wide(const char16_t* p) {
    return p ? Utf16ToUtf8(std::u16string_view(p)) : std::string();
}

// The error_code overload is used so that an unreadable path answers false instead of throwing. A
// folder with that name does not count as a file.
bool FileExists(const std::string& name) {
    std::error_code ec;
    return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

// Replaces the last extension: "a/b.dov" with ".lux" gives "a/b.lux". An empty name gives just
// ".lux", so callers have to test the name itself as well.
std::string WithExtension(const std::string& name, const char* ext) {
    return std::filesystem::path(name).replace_extension(ext).string();
}

// TRectX is packed: its fields are copied, never bound by reference.
void WidenRect(TRectX& r, const TRectX& by) {
    // Widening by the rectangle of EmptyShapeRect changes nothing as long as r lies within plus or
    // minus 1e10, so items that hold no shapes do not disturb the extent of the list.
    const double x1 = by.dX1, y1 = by.dY1, x2 = by.dX2, y2 = by.dY2;
    const double rx1 = r.dX1, ry1 = r.dY1, rx2 = r.dX2, ry2 = r.dY2;
    r.dX1 = std::min(rx1, x1);
    r.dY1 = std::min(ry1, y1);
    r.dX2 = std::max(rx2, x2);
    r.dY2 = std::max(ry2, y2);
}

// Five doubles in a fixed order with dZ last. ReadRect takes them back by position, so the two
// must change together.
void WriteRect(TStream& S, const TRectX& r) {
    const double v[5] = {r.dX1, r.dY1, r.dX2, r.dY2, r.dZ};
    for (double x : v)
        WriteValue(S, x);
}
void ReadRect(TStream& S, TRectX& r) {
    double v[5];
    for (double& x : v)
        ReadValue(S, x);
    r.dX1 = v[0], r.dY1 = v[1], r.dX2 = v[2], r.dY2 = v[3], r.dZ = v[4];
}

// Copies what the shape models need. Type, layer number and per-point colours are left behind, so
// TakeFigure has to decide on those before it calls this.
TShapeFigure ShapeOf(const TDovSceneFigure& f) {
    TShapeFigure s;
    s.Points = f.Points;
    s.nColor = f.nColor;
    s.LayerColor = f.LayerColor;
    s.LayerName = f.LayerName;
    s.nSurface = f.nSurface;
    s.Circle = f.Circle;
    s.Ellipse = f.Ellipse;
    return s;
}

} // namespace

// The rectangle is inside out on purpose: the first point taken in sets both sides. With a first x
// of 5, min(1e10, 5) and max(-1e10, 5) both give 5. A result with dX1 greater than dX2 means
// nothing was taken in.
TRectX EmptyShapeRect() {
    TRectX r;
    r.dX1 = 1e10, r.dY1 = 1e10, r.dX2 = -1e10, r.dY2 = -1e10, r.dZ = 0;
    return r;
}

// ---------------------------------------------------------------------------
// TKel3DModel_RDDOV

TKel3DModel_RDDOV::TKel3DModel_RDDOV() {
    SetBaseTColor(0, 0);
}

TKel3DModel_RDDOV::~TKel3DModel_RDDOV() {
    // Textures live in the panel's context: deleted there, not forgotten.
    ClearTexIDs();
}

void TKel3DModel_RDDOV::Clear() {
    if (FMeshList)
        FMeshList->Clear();
    ClearTexIDs();
    FTinXYZList1.Clear();
    FDIBZList.clear();
    FLwContourList.Clear();
    FHiContourList.Clear();
    FTranslucentList.Clear();
    TKel3DModel::Clear();
}

// FTinXYZList1 and FTranslucentList are not moved here; the drawing code adds FOffset to their
// points instead. In viewer mode the shift adds to the offset already held, such as one read from
// a scene, otherwise it replaces it. With dX at 10, a shift of -3 leaves 7 in viewer mode and -3
// outside it.
void TKel3DModel_RDDOV::OffsetXYZ(double mx, double my, double mz) {
    TKel3DModel::OffsetXYZ(mx, my, mz);
    if (FIsViewerMode)
        FOffset = {FOffset.dX + mx, FOffset.dY + my, FOffset.dZ + mz};
    else
        FOffset = {mx, my, mz};
}

// An index outside 0 to 2 falls back to the smallest factor, 0.25. A model without data gets the
// same, since RstMagni then answers 0.
double TKel3DModel_RDDOV::RstMagniFactor(std::int32_t Idx) {
    static constexpr double kMagni[3] = {0.25, 0.5, 1.0};
    return Idx >= 0 && Idx <= 2 ? kMagni[Idx] : kMagni[0];
}

std::int32_t TKel3DModel_RDDOV::RstMagni() const {
    return FRDDovData ? FRDDovData->RstMagni() : 0;
}

// Texture names belong to the panel's context, so they can be deleted only while that context is
// current. If it is not usable the names are simply dropped. The early return avoids switching
// contexts when there is nothing to delete.
void TKel3DModel_RDDOV::ClearTexIDs() {
    if (FTexIDList.empty())
        return;
    TFpuEnvGuard fpu;
    TPanelContext ctx(FGLPanel);
    if (ctx.Usable()) {
        glDeleteTextures(static_cast<GLsizei>(FTexIDList.size()), FTexIDList.data());
        glDisable(GL_TEXTURE_2D);
    }
    FTexIDList.clear();
}

void TKel3DModel_RDDOV::MakeGLObject_Custom() {
    bool textured = false;
    if (OutputMode() == TOutputMode::omOpenGL && FRasterTextures) {
        ClearTexIDs();
        // The starting value of 2048 stands if the query writes nothing. Larger limits are cut
        // down to 2048 below, so a driver that reports 16384 still gets tiles of at most 2048.
        GLint edge = 2048;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &edge);
        textured = FRasterTextures->Prepare(*this, RstMagniFactor(RstMagni()), std::min<GLint>(edge, 2048));
    }
    // Without raster textures, in another output mode, or when Prepare answers false, the surface
    // is drawn as plain faces.
    if (!textured) {
        MakeGLObject_DrawFace();
        return;
    }
    FRasterTextures->DrawTiles(*this, FTexIDList);
    // The surface once more, untextured, over the tiles.
    std::vector<double> pts;
    // Each run holds the first vertex and the vertex count of one face in the shared buffer. A
    // face of 4 points followed by one of 3 gives (0, 4) and (4, 3). Empty faces get no run.
    std::vector<std::pair<GLint, GLsizei>> runs;
    for (const TMakePolyline* pl : FTinXYZList1.List()) {
        if (pl->Count() == 0)
            continue;
        runs.emplace_back(static_cast<GLint>(pts.size() / 3), pl->Count());
        for (const TPointX& p : pl->Points()) {
            // The stored points and the drawn ones have X and Y exchanged, and FOffset is already
            // in drawn order. With the origin at (100, 200, 0), FOffset is (-200, -100, 0) and the
            // point (105, 210) is drawn at (10, 5).
            pts.push_back(p.dY + FOffset.dX);
            pts.push_back(p.dX + FOffset.dY);
            pts.push_back(p.dZ + FOffset.dZ);
        }
    }
    glColor4d(1, 1, 1, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    // The pointer is taken only after the buffer is complete, since a growing vector moves its
    // data. glDrawArrays reads the vertices while a display list is being compiled, so pts must
    // stay alive and unchanged until the loop ends.
    glVertexPointer(3, GL_DOUBLE, 0, pts.data());
    for (auto [first, n] : runs)
        glDrawArrays(GL_POLYGON, first, n);
}

// Stores the rasters, the faces and the offset, in the order LoadFromStream reads them. Each
// raster and each face sits in its own block. Face points are written as raw memory, 24 bytes for
// the three doubles of a point, so a change to the layout of TPointX changes the stored form.
void TKel3DModel_RDDOV::SaveToStream(TStream& S) const {
    WriteValue(S, static_cast<std::int32_t>(FDIBZList.size()));
    for (const auto& d : FDIBZList)
        WriteBlock(S, [&](TStream& B) { d->SaveDibzData(B); });
    WriteValue(S, static_cast<std::int32_t>(FTinXYZList1.Count()));
    for (const TMakePolyline* pl : FTinXYZList1.List())
        WriteBlock(S, [&](TStream& B) {
            WriteValue(B, static_cast<std::int32_t>(pl->Count()));
            if (pl->Count() > 0)
                B.WriteBuffer(pl->Addr(), static_cast<std::int64_t>(pl->Count()) * 24);
        });
    for (double v : {FOffset.dX, FOffset.dY, FOffset.dZ})
        WriteValue(S, v);
}

void TKel3DModel_RDDOV::LoadFromStream(TStream& S) {
    // Everything is read into locals first and the members are replaced only at the end. A stream
    // that breaks off or holds a bad raster throws before that and leaves the model as it was.
    std::vector<std::unique_ptr<TKelDibz>> dibz;
    TPolylineList tin;
    TPointX off{};
    const std::int32_t nd = ReadCount32(S, 4, "TKel3DModel_RDDOV rasters");
    for (std::int32_t i = 0; i < nd; ++i) {
        auto d = std::make_unique<TKelDibz>();
        ReadBlockExact(S, [&](TStream& B) {
            if (!d->LoadDibzData(B))
                throw EReadError("TKel3DModel_RDDOV : raster not read");
        });
        dibz.push_back(std::move(d));
    }
    const std::int32_t np = ReadCount32(S, 8, "TKel3DModel_RDDOV faces");
    for (std::int32_t i = 0; i < np; ++i) {
        TMakePolyline& pl = tin.Items(tin.Add());
        ReadBlockExact(S, [&](TStream& B) {
            const std::int32_t n = ReadCount32(B, 24, "TKel3DModel_RDDOV face points");
            pl.Points().resize(static_cast<std::size_t>(n));
            if (n > 0)
                B.ReadBuffer(pl.Points().data(), static_cast<std::int64_t>(n) * 24);
        });
    }
    ReadValue(S, off.dX);
    ReadValue(S, off.dY);
    ReadValue(S, off.dZ);
    FDIBZList = std::move(dibz);
    FTinXYZList1.Clear();
    for (TMakePolyline* pl : tin.MakeDynArray(false))
        FTinXYZList1.Add_NoCopy(pl);
    FOffset = off;
}

// ---------------------------------------------------------------------------
// TRDDOVDataBase

TRDDOVDataBase::TRDDOVDataBase() = default;
TRDDOVDataBase::~TRDDOVDataBase() = default;

// The mesh list is owned and freed here. The data file record is only pointed to, so just the
// pointer is dropped.
void TRDDOVDataBase::Clear() {
    FMeshList.reset();
    FDataFile = nullptr;
}

std::string TRDDOVDataBase::FileName() const {
    return FDataFile ? Wide(FDataFile->lpName) : std::string();
}

std::string TRDDOVDataBase::Text() const {
    return FDataFile ? Wide(FDataFile->lpText) : std::string();
}

// The meshes are read once and kept until Clear, and the returned pointer is valid only that long.
// Nil means that there is no file name or no .lux file beside the drawing; without services the
// answer is an empty list.
TDwaDelaunayList* TRDDOVDataBase::GetMeshList_LoadFromLux(IRDDovServices* Services) {
    if (FMeshList)
        return FMeshList.get();
    const std::string lux = WithExtension(FileName(), ".lux");
    if (FileName().empty() || !FileExists(lux))
        return nullptr;
    FMeshList = std::make_unique<TDwaDelaunayList>();
    if (Services)
        Services->LoadMeshes(lux, *FMeshList);
    return FMeshList.get();
}

// ---------------------------------------------------------------------------
// TRDDOVData

TRDDOVData::TRDDOVData(TRDDOVList* AParent, TGLPanelBase* APanel)
    : FParentList(AParent), FGLPanel(APanel), FShapeRect(EmptyShapeRect()) {
    // The model points back to this object to reach the raster scale of the parent list. The
    // object must therefore keep its address, which is why the list holds its items by pointer.
    FModel1.FGLPanel = APanel;
    FModel1.FRDDovData = this;
    if (AParent)
        FModel1.FRasterTextures = AParent->FRasterTextures;
    SetModelKinds();
}

// The display lists go first; the textures follow when the FModel1 member is destroyed. Both use
// the panel, so the panel has to outlive this object.
TRDDOVData::~TRDDOVData() {
    FreeGLLists();
}

// The order is part of the stored scene: Road3DSaveToStream writes one block per model in this
// order and ReadRoad3DItem reads them back by position. Reordering or adding models makes existing
// scenes unreadable.
std::array<TKel3DModel*, 9> TRDDOVData::Models() {
    return {&FModel1,       &FModel_Pnt,     &FModel_PolyLine, &FModel_Polygon,    &FModel_Line,
            &FModel_Circle, &FModel_Ellipse, &FModel_Contour,  &FModel_Translucent};
}

void TRDDOVData::SetModelKinds() {
    FModel1.SetModelType(TModelType::mtCustom);
    FModel_Pnt.SetModelType(TModelType::mtPoint);
    FModel_PolyLine.SetModelType(TModelType::mtPolylineList);
    FModel_Polygon.SetModelType(TModelType::mtPolygonList);
    FModel_Line.SetModelType(TModelType::mtLine);
    FModel_Circle.SetModelType(TModelType::mtCircle);
    FModel_Ellipse.SetModelType(TModelType::mtEllipse);
    FModel_Contour.SetModelType(TModelType::mtPolyline);
    FModel_Translucent.SetModelType(TModelType::mtTranslucent);
}

void TRDDOVData::Clear() {
    TRDDOVDataBase::Clear();
    ClearModelData();
}

// An id of 0 means that no list exists. If there are none at all, the panel's context is not
// touched. The ids are set to 0 even when the context is unusable, so a later call does not try
// them again.
void TRDDOVData::FreeGLLists() {
    std::int32_t* ids[] = {&FGLList_TRANS, &FGLList_LKDOV, &FGLList_SURFACE,
                           &FGLList_SHAPE, &FGLList_POINT, &FGLList_CONTOUR};
    bool any = false;
    for (auto* id : ids)
        any = any || *id != 0;
    if (!any)
        return;
    TFpuEnvGuard fpu;
    TPanelContext ctx(FGLPanel);
    for (auto* id : ids) {
        if (*id != 0 && ctx.Usable())
            glDeleteLists(static_cast<GLuint>(*id), 1);
        *id = 0;
    }
}

// Empties the models but keeps the data file, unlike Clear, so that MakeObjectModel can read the
// same drawing again.
void TRDDOVData::ClearModelData() {
    FreeGLLists();
    for (TKel3DModel* m : Models())
        m->Clear();
}

std::int32_t TRDDOVData::RstMagni() const {
    return FParentList ? FParentList->FRstMagni : 0;
}

std::int32_t TRDDOVData::DovColor() const {
    return FParentList ? FParentList->DovColor() : 0;
}

// Answers whether the drawing can take part. With FCheckLux a mesh file must lie beside it, and
// both spellings of the extension are tried because file names may be case-sensitive. Without
// services the answer is false.
bool TRDDOVData::CheckDOV() const {
    const std::string name = FileName();
    if (!FileExists(name))
        return false;
    if (FParentList && FParentList->FCheckLux && !FileExists(WithExtension(name, ".LUX")) &&
        !FileExists(WithExtension(name, ".lux")))
        return false;
    IRDDovServices* sv = FParentList ? FParentList->FServices : nullptr;
    return sv && sv->IncludeTin(name);
}

// Vertices are stored with X and Y exchanged, so the origin's dY is taken from dX and its dX from
// dY. With the origin at (100, 200, 0), the vertex (210, 105, 7) counts as (10, 5). Height 7 goes
// into FTinNearFar unreduced. Call this before OffsetObjectModel(-1), otherwise the origin is
// subtracted twice.
void TRDDOVData::CalcDrawArea(const TKel3DModel& Model) {
    const TPointX o = FParentList && FParentList->FOrgPoint ? *FParentList->FOrgPoint : TPointX{0, 0, 0};
    const TPointX* v = Model.Vertices();
    double x1 = FShapeRect.dX1, y1 = FShapeRect.dY1, x2 = FShapeRect.dX2, y2 = FShapeRect.dY2;
    for (std::int32_t i = 0; i < Model.VertexCount(); ++i) {
        const double a = v[i].dX - o.dY, b = v[i].dY - o.dX, c = v[i].dZ;
        x1 = std::min(x1, a);
        x2 = std::max(x2, a);
        y1 = std::min(y1, b);
        y2 = std::max(y2, b);
        FTinNearFar.v[0] = std::min(FTinNearFar.v[0], c);
        FTinNearFar.v[1] = std::max(FTinNearFar.v[1], c);
    }
    FShapeRect.dX1 = x1, FShapeRect.dY1 = y1, FShapeRect.dX2 = x2, FShapeRect.dY2 = y2;
}

void TRDDOVData::SetDrawArea() {
    for (TKel3DModel* m : Models())
        CalcDrawArea(*m);
}

// With a = -1 the models move from real coordinates to the origin, with 1 back again. The origin
// (100, 200, 0) and a = -1 give mx = -200 and my = -100, exchanged to match the stored vertices. A
// nil origin point counts as zero. Each model is moved by the call that suits the way it keeps its
// shapes.
void TRDDOVData::OffsetObjectModel(std::int8_t a) {
    const TPointX o = FParentList && FParentList->FOrgPoint ? *FParentList->FOrgPoint : TPointX{0, 0, 0};
    const double f = a;
    const double mx = f * o.dY, my = f * o.dX, mz = f * o.dZ;
    FModel_Pnt.OffsetXYZ(mx, my, mz);
    FModel_Contour.OffsetXYZ(mx, my, mz);
    FModel_PolyLine.OffsetPolygon(mx, my, mz);
    FModel_Line.OffsetPolygon(mx, my, mz);
    FModel_Polygon.OffsetPolygon(mx, my, mz);
    FModel_Translucent.OffsetPolygon(mx, my, mz);
    FModel_Circle.OffsetCircle(mx, my, mz);
    FModel_Ellipse.OffsetEllipse(mx, my, mz);
    FModel1.OffsetXYZ(mx, my, mz);
}

// Any standard exception is raised again as EKelError with a prefix. The models are not emptied in
// that case and may hold part of the drawing.
void TRDDOVData::MakeObjectModel() {
    ClearModelData();
    try {
        MakeRdDOV();
    } catch (const std::exception& e) {
        throw EKelError(std::string("MakeSurfaces:") + e.what());
    }
}

// Sorts one figure of the drawing into the models. The tests are independent of each other, so a
// figure may enter two models: a polygon on a contour layer is added to the contours and, if its
// layer number also passes the test for FModel_Polygon, there as well.
void TRDDOVData::TakeFigure(const TDovSceneFigure& f) {
    if (f.nAllowZ != 2)
        return;
    const std::int32_t L = f.Layer;
    const bool contourLayer = L == kLayerHiContour || L == kLayerLwContour;
    const bool systemShapeLayer = L == kLayerTinTrans || contourLayer;
    if (f.Type == kDovPointZ && !f.Points.empty()) {
        const TPointX& p = f.Points.front();
        FModel_Pnt.AddPoint(p.dX, p.dY, p.dZ, 0);
        // One colour is pushed for each point added, because the DXF output pairs points and
        // colours by index.
        FModel_Pnt.PointColor().push_back(f.nColor);
    }
    if (f.Type == kDovPointCloud)
        for (std::size_t i = 0; i < f.Points.size(); ++i) {
            const TPointX& p = f.Points[i];
            FModel_Pnt.AddPoint(p.dX, p.dY, p.dZ, 0);
            // A cloud may bring fewer colours than points. With 5 points and 3 colours, the last
            // two points take the colour of the figure.
            FModel_Pnt.PointColor().push_back(i < f.PointColors.size() ? f.PointColors[i] : f.nColor);
        }
    if (f.Type == kDovPolygon && L == kLayerTinTrans)
        FModel_Translucent.AddPolygon(ShapeOf(f));
    if (f.Type == kDovPolyline && !contourLayer)
        FModel_PolyLine.AddPolylineList(ShapeOf(f));
    if (f.Type == kDovLine)
        FModel_Line.AddLine(ShapeOf(f));
    if (f.Type == kDovCircle && !systemShapeLayer)
        FModel_Circle.AddCircle(ShapeOf(f));
    if (f.Type == kDovEllipse && !systemShapeLayer)
        FModel_Ellipse.AddEllipse(ShapeOf(f));
    if (f.Type == kDovPolygon && (L < kLayerTinTrans || L > kLayerTin) && FParentList &&
        FParentList->FCheckLux)
        FModel_Polygon.AddPolygon(ShapeOf(f));
    if ((f.Type == kDovPolyline || f.Type == kDovPolygon) && contourLayer && !f.Points.empty()) {
        // Colour number 256 means that the figure takes the colour of its layer.
        const std::int32_t colorNo = f.nColor == 256 ? f.LayerColor : f.nColor;
        const std::int32_t ci = FModel_Contour.AddTColor(ColorNoToRefInColor(colorNo));
        const TPolyHandle h = FModel_Contour.AddPolyline(ci, 0, 0);
        for (const TPointX& p : f.Points)
            FModel_Contour.AddPolyPoint(h, M3DPointOf(p));
        // A contour is kept as an open polyline, so a polygon is closed by repeating its first
        // point: 4 corners become 5 points.
        if (f.Type == kDovPolygon)
            FModel_Contour.AddPolyPoint(h, M3DPointOf(f.Points.front()));
    }
}

void TRDDOVData::MakeRdDOV() {
    FModel1.FRdDOVColor = FModel1.AddTColor(static_cast<std::uint32_t>(DovColor()));
    SetModelKinds();
    IRDDovServices* sv = FParentList ? FParentList->FServices : nullptr;
    // Without services the models stay empty and nothing is reported. Past this point FParentList
    // cannot be nil, since the services came from it.
    if (!sv)
        return;
    std::unique_ptr<IRDDovDrawing> drawing = sv->LoadDrawing(FileName());
    // An unread drawing is noted in the list's problems instead of being raised, so the other
    // drawings are still made.
    if (!drawing) {
        if (FParentList && !FileName().empty())
            FParentList->NoteUnreadDrawing(FileName());
        return;
    }
    FModel1.FlpOuterPolyList = FParentList->lpClipOuterList;
    FModel1.FlpInnerPolyList = FParentList->lpClipInnerList;
    FModel1.FlpNoriEdge = FParentList->lpNoriEdgeList;
    FModel1.FlpRoadEdge = FParentList->lpRoadEdgeList;
    FModel1.FlpPlotCtl = drawing.get();
    // FModel1 only borrows the clip lists, the edge lists and the drawing. This guard takes the
    // pointers away again even when a step below throws. It is declared after the drawing, so it
    // runs before the drawing is freed.
    struct TRelease {
        TKel3DModel_RDDOV& m;
        ~TRelease() {
            m.FlpOuterPolyList = nullptr;
            m.FlpInnerPolyList = nullptr;
            m.FlpNoriEdge = nullptr;
            m.FlpRoadEdge = nullptr;
            m.FlpPlotCtl = nullptr;
        }
    } release{FModel1};
    if (FParentList->FCheckLux)
        sv->MakeRDDov1(FModel1, FileName(), *drawing);
    else
        sv->MakeRDDov2(FModel1, FileName(), *drawing);
    FModel1.FlpOuterPolyList = nullptr;
    FModel1.FlpInnerPolyList = nullptr;
    // The figures are taken in after the surface is made, and the extent after both, while the
    // vertices are still in real coordinates.
    drawing->EnumFigures([&](const TDovSceneFigure& f) { TakeFigure(f); });
    SetDrawArea();
    FParentList->UpdateListExtent();
}

void TRDDOVData::PrepareModel(TKel3DModel& m, TOutputMode OutputMode, TDovCanvas* aapt, TDrawType DrawType) {
    m.SetOutputMode(OutputMode, aapt);
    m.SetDrawType(DrawType);
    m.SetLWFactor(1.0);
    m.SetPointSize(FPointSize);
}

void TRDDOVData::DrawModel(TKel3DModel& m, TOutputMode OutputMode, TDovCanvas* aapt, TDrawType DrawType) {
    PrepareModel(m, OutputMode, aapt, DrawType);
    m.MakeGLObject();
}

void TRDDOVData::DoBeginPlot() {
    if (FParentList && FParentList->FOwner)
        FParentList->FOwner->BeginPlot(1, std::filesystem::path(FileName()).filename().string());
}

// Draws the parts chosen by DrawItems. OpenGL output follows the bits model by model, DXF output
// with a canvas plots everything once any item bit is set, and omModel gives the surface alone.
void TRDDOVData::DrawGLObject(TOutputMode OutputMode, TRosenOutputType, TDovCanvas* aapt, TDrawType DrawType,
                              std::uint64_t DrawItems) {
    TFpuEnvGuard fpu;
    // The selection name is set even if nothing is drawn afterwards, so it also becomes part of a
    // display list that is otherwise empty.
    if (OutputMode == TOutputMode::omOpenGL)
        glLoadName(FParentList && (FParentList->FClipInnerFlg || FParentList->FCheckLux) ? kSelectGround
                                                                                         : kSelectLink);
    if ((DrawItems & kDrawItemBits) == 0)
        return;
    DoBeginPlot();
    FModel_Pnt.SetSkipColor(false);
    TKel3DModel* shapes[] = {&FModel_Polygon, &FModel_PolyLine, &FModel_Line,
                             &FModel_Circle,  &FModel_Ellipse,  &FModel_Translucent};
    if (OutputMode == TOutputMode::omDXF && aapt) {
        // The canvas layer is remembered here and put back at the end of this branch, because each
        // part below switches to a layer of its own.
        const std::int32_t layer = aapt->LayerNo();
        aapt->SetLayerNo(kLayerTin);
        if (DrawItems & kDrawLinkTin)
            aapt->SetLayerNo(aapt->addLayer("LINK_TIN", 7, 0));
        DrawModel(FModel1, OutputMode, aapt, DrawType);
        aapt->SetLayerNo(aapt->addLayer("DOV_POINTCLOUD", 7, 0));
        PrepareModel(FModel_Pnt, OutputMode, aapt, DrawType);
        const TPointX* v = FModel_Pnt.Vertices();
        const std::vector<std::int32_t>& pc = FModel_Pnt.PointColor();
        for (std::int32_t i = 0; i < FModel_Pnt.VertexCount(); ++i) {
            // A point beyond the stored colours is plotted in whatever colour was set last. The
            // coordinates are exchanged back in the call below.
            if (static_cast<std::size_t>(i) < pc.size())
                aapt->Color = pc[static_cast<std::size_t>(i)];
            aapt->PlotPointZ(v[i].dY, v[i].dX, v[i].dZ, 2);
        }
        // The placed rasters (aerial photos) on layer 1, as their stored form.
        if (!FModel1.FDIBZList.empty()) {
            aapt->SetLayerNo(1);
            for (const auto& dib : FModel1.FDIBZList) {
                if (!dib)
                    continue;
                TMemoryStream m;
                dib->SaveDibzData(m);
                const auto& bytes = m.Bytes();
                // The body is a separate allocation that the guard below frees at the end of each
                // pass, even when PlotDib throws.
                THeldBody* body = NewHeldBody(bytes.data(), static_cast<std::uint32_t>(m.Size()));
                const TScopeRestore release([b = body] { BrelFreeMem(b); });
                aapt->PlotDib(body);
            }
        }
        // An empty list adds no layer. A layer already on the canvas is reused, which happens from
        // the second drawing on. The contours come from FModel1's own lists here; FModel_Contour
        // is not drawn in DXF output.
        auto contours = [&](const TPolylineList& l, std::int32_t no, const char* name, std::int32_t col) {
            if (l.Count() == 0)
                return;
            if (aapt->FindLayer(name) < 0)
                aapt->addLayerNo(no, name, col, 0, true, true, false, 0);
            aapt->SetLayerNo(no);
            for (const TMakePolyline* pl : l.List())
                aapt->PlotPolyLineZ(*pl);
        };
        contours(FModel1.FLwContourList, kLayerLwContour, "LU_LWCN", 7);
        contours(FModel1.FHiContourList, kLayerHiContour, "LU_HICN", 1);
        for (TKel3DModel* m : shapes)
            DrawModel(*m, OutputMode, aapt, DrawType);
        aapt->SetLayerNo(layer);
        return;
    }
    if (OutputMode == TOutputMode::omModel) {
        DrawModel(FModel1, OutputMode, aapt, DrawType);
        return;
    }
    // kDrawLinkDov stands for surface, points and shapes together, but not for the contours.
    if (DrawItems & (kDrawSurface | kDrawLinkDov))
        DrawModel(FModel1, OutputMode, aapt, DrawType);
    if (DrawItems & (kDrawPoint | kDrawLinkDov))
        DrawModel(FModel_Pnt, OutputMode, aapt, DrawType);
    if (DrawItems & kDrawContour)
        DrawModel(FModel_Contour, OutputMode, aapt, DrawType);
    if (DrawItems & (kDrawShape | kDrawLinkDov))
        for (TKel3DModel* m : shapes)
            DrawModel(*m, OutputMode, aapt, DrawType);
}

// Draws the translucent faces of FModel1, either onto a canvas in their stored coordinates or
// through OpenGL with axes exchanged and offset applied.
void TRDDOVData::DrawTransTins(TOutputMode OutputMode, TRosenOutputType, TDovCanvas* aapt,
                               TDrawType DrawType) {
    TFpuEnvGuard fpu;
    if (OutputMode == TOutputMode::omOpenGL)
        glLoadName(kSelectGround);
    const TPolylineList& tl = FModel1.FTranslucentList;
    if ((OutputMode == TOutputMode::omDXF || OutputMode == TOutputMode::omModel) && aapt) {
        if (tl.Count() == 0)
            return;
        const std::int32_t layer = aapt->LayerNo();
        if (aapt->FindLayer("LU_TIN_TRANS") < 0)
            aapt->addLayerNo(kLayerTinTrans, "LU_TIN_TRANS", 171, 0, true, true, false, 0);
        aapt->SetLayerNo(kLayerTinTrans);
        for (const TMakePolyline* pl : tl.List())
            aapt->PlotPolygonZ(*pl);
        aapt->SetLayerNo(layer);
        return;
    }
    if (OutputMode == TOutputMode::omDXF)
        return;
    glDisable(GL_LIGHTING);
    // Lighting is switched on again on every way out of the function, whatever its state was
    // before.
    struct TLightOn {
        ~TLightOn() { glEnable(GL_LIGHTING); }
    } lightOn;
    for (const TMakePolyline* src : tl.List()) {
        // Exchanging and moving change the points in place, so a copy is used. Working on the
        // source would shift it further with each redraw.
        TMakePolyline pl;
        pl.Assign(*src);
        // Tags above 255 are no usable colour number here and take 171, the colour also given to
        // the LU_TIN_TRANS layer.
        const std::int32_t colorNo = src->Tag > 255 ? 171 : static_cast<std::int32_t>(src->Tag);
        pl.ExchangeXY();
        pl.OffesetPoints(FModel1.FOffset.dX, FModel1.FOffset.dY, FModel1.FOffset.dZ);
        if (pl.Menseki() == 0.0)
            continue;
        const std::uint32_t rgb = ColorNoToRefInColor(colorNo);
        // Red is in the lowest byte: 0xFF8040 gives r = 0x40, g = 0x80 and b = 0xFF. Faces get
        // alpha 128 below, about half, which shows only if blending is enabled; outlines are
        // opaque.
        const GLubyte r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
        if (DrawType == TDrawType::dtFace) {
            glColor4ub(r, g, b, 128);
            TKel3DModel::DrawTessPolygon(pl, 0.0);
        } else {
            glColor4ub(r, g, b, 255);
            glBegin(GL_LINE_LOOP);
            for (const TPointX& p : pl.Points())
                glVertex3d(p.dX, p.dY, p.dZ);
            glEnd();
        }
    }
}

// Compiles the display lists anew from the current models. The old lists are freed first, since
// their ids are about to be overwritten.
void TRDDOVData::MakeGLObject(TDrawType DrawType) {
    if (!FGLPanel)
        return;
    TFpuEnvGuard fpu;
    FreeGLLists();
    TPanelContext ctx(FGLPanel);
    auto compile = [&](std::int32_t& id, const std::function<void()>& body) {
        id = static_cast<std::int32_t>(FGLPanel->MakeDisplayList());
        glNewList(static_cast<GLuint>(id), GL_COMPILE);
        body();
        glEndList();
    };
    // Client state is not recorded in a display list but takes effect at once, so it is set before
    // the compiling starts.
    glEnableClientState(GL_VERTEX_ARRAY);
    auto items = [&](std::int32_t& id, std::uint64_t bit) {
        compile(id, [&] {
            DrawGLObject(TOutputMode::omOpenGL, TRosenOutputType::rtTriangle, nullptr, DrawType, bit);
        });
    };
    // With FCheckLux the surface, shapes, points and contours get separate lists and can be shown
    // one by one. Otherwise a single list holds all the linked drawing. The translucent faces have
    // their own list in both cases.
    if (FParentList && FParentList->FCheckLux) {
        items(FGLList_SURFACE, kDrawSurface);
        items(FGLList_SHAPE, kDrawShape);
        items(FGLList_POINT, kDrawPoint);
        items(FGLList_CONTOUR, kDrawContour);
    } else {
        items(FGLList_LKDOV, kDrawLinkDov);
    }
    compile(FGLList_TRANS,
            [&] { DrawTransTins(TOutputMode::omOpenGL, TRosenOutputType::rtTriangle, nullptr, DrawType); });
}

// ---------------------------------------------------------------------------
// TRDDOVList

TRDDOVList::TRDDOVList(TGLPanelBase* AGLPanel, const TPointX* lpOrgPoint, IRDDovOwner* aOwner, bool ACheckLux,
                       IRDDovServices* AServices)
    : FGLPanel(AGLPanel), FOwner(aOwner), FServices(AServices), FOrgPoint(lpOrgPoint), FCheckLux(ACheckLux),
      FShapeRect(EmptyShapeRect()) {}

TRDDOVList::~TRDDOVList() {
    Clear();
}

// Destroying the items frees their display lists and textures, so the panel must still exist. Both
// problem lists are emptied too, which LoadFromStream has to work around.
void TRDDOVList::Clear() {
    FList.clear();
    FNames.clear();
    FShapeRect = EmptyShapeRect();
    FTinNearFar = TNearFar{};
    FRstMagni = 0;
    FModelsShifted = false;
    FLoadProblems.clear();
    FModelProblems.clear();
}

// FList and FNames run in parallel: whatever adds or removes an entry in one must do the same in
// the other.
std::int32_t TRDDOVList::Add() {
    FList.push_back(std::make_unique<TRDDOVData>(this, FGLPanel));
    FNames.emplace_back();
    return Count() - 1;
}

std::int32_t TRDDOVList::AddDataFileCtl(TDataFileCtl* ADataFileCtl) {
    if (!ADataFileCtl || !FileExists(Wide(ADataFileCtl->lpName)))
        return -1;
    const std::int32_t i = Add();
    if (i < 0)
        return -1;
    // The item has to exist before it can take the record, so it is added first and removed again
    // if that fails. The list is then as it was before.
    if (!FList[static_cast<std::size_t>(i)]->LoadFormDataFileCtl(ADataFileCtl)) {
        Delete(i);
        return -1;
    }
    FNames[static_cast<std::size_t>(i)] = Wide(ADataFileCtl->lpText);
    return i;
}

void TRDDOVList::Delete(std::int32_t Idx) {
    if (Idx < 0 || Idx >= Count())
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(Idx) + ")");
    FList.erase(FList.begin() + Idx);
    FNames.erase(FNames.begin() + Idx);
}

// Compares the record's address, not its file name. A nil argument finds the first item that has
// no data file.
std::int32_t TRDDOVList::IndexOf(const TDataFileCtl* ADataFileCtl) const {
    for (std::int32_t i = 0; i < Count(); ++i)
        if (FList[static_cast<std::size_t>(i)]->DataFile() == ADataFileCtl)
            return i;
    return -1;
}

TRDDOVData& TRDDOVList::GetItems(std::int32_t Idx) const {
    if (Idx < 0 || Idx >= Count())
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(Idx) + ")");
    return *FList[static_cast<std::size_t>(Idx)];
}

void TRDDOVList::DrawGLObject(TOutputMode OutputMode, TRosenOutputType DxfType, TDovCanvas* aapt,
                              TDrawType DrawType, std::uint64_t DrawItems) {
    for (auto& it : FList)
        it->DrawGLObject(OutputMode, DxfType, aapt, DrawType, DrawItems);
}

// A negative value marks the models as shifted, a positive one as back in real coordinates, and 0
// leaves the mark alone. RecreateObj relies on it in viewer mode to avoid shifting twice.
void TRDDOVList::OffsetModelAll(std::int8_t a) {
    for (auto& it : FList)
        it->OffsetObjectModel(a);
    if (a != 0)
        FModelsShifted = a < 0;
}

void TRDDOVList::SetDrawArea() {
    for (auto& it : FList)
        it->SetDrawArea();
}

// Computed from scratch over all items, so it can be called after every single drawing that was
// made.
void TRDDOVList::UpdateListExtent() {
    FShapeRect = EmptyShapeRect();
    FTinNearFar = TNearFar{};
    for (auto& it : FList) {
        WidenRect(FShapeRect, it->FShapeRect);
        FTinNearFar.v[0] = std::min(FTinNearFar.v[0], it->FTinNearFar.v[0]);
        FTinNearFar.v[1] = std::max(FTinNearFar.v[1], it->FTinNearFar.v[1]);
    }
}

void TRDDOVList::RecreateObj(bool bMakeModel, TDrawType DrawType, const TPolylineList* OutlineList) {
    TPolylineList C, E, I, W, R;
    // The list members point to the local lists above only during this call. The guard is declared
    // after them and therefore clears the pointers before they are destroyed, also when a model
    // throws.
    struct TReset {
        TRDDOVList& l;
        ~TReset() {
            l.lpClipInnerList = nullptr;
            l.lpNoriEdgeList = nullptr;
            l.lpRoadEdgeList = nullptr;
        }
    } reset{*this};
    if (FClipInnerFlg) {
        if (FOwner)
            FOwner->MakeInnerListPolygon(C, OutlineList);
        if (OutlineList && OutlineList->Count() > 0) {
            C.AddLines(OutlineList);
            W.AddLines(OutlineList);
        }
        const TACOperation op = FOwner ? FOwner->ACOperation() : TACOperation::acoNone;
        if (op == TACOperation::acoPlan) {
            if (FOwner)
                FOwner->MakeInterArea(I);
            C.AddLines(&I);
            W.AddLines(&I);
            W.AddLines(OutlineList);
            if (FOwner)
                FOwner->MakeNoriEdgeList(E, W);
        } else if (op != TACOperation::acoPlan3D && FOwner) {
            FOwner->AddRouteNoriEdges3(E);
        }
        // The ground is closed up to the road, as up to a slope's edge,
        // where its cut meets a road edge that has no slope.
        if (FOwner)
            FOwner->AddBareRoadEdges(R, C);
        lpClipInnerList = &C;
        lpNoriEdgeList = &E;
        lpRoadEdgeList = &R;
    } else {
        lpClipInnerList = nullptr;
        lpNoriEdgeList = nullptr;
        lpRoadEdgeList = nullptr;
    }
    // Models made here are in real coordinates and are moved to the origin
    // every time; models read from a scene file only the first time.
    const bool shift = bMakeModel && (!FIsViewerMode || !FModelsShifted);
    // Problems of the previous making are dropped only when the drawings are read again. In viewer
    // mode nothing is read, so they stay.
    if (bMakeModel && !FIsViewerMode)
        FModelProblems.clear();
    for (auto& it : FList) {
        it->FPointSize = PointSize();
        // The flag must be set before the shift below, as OffsetXYZ uses it to choose between
        // adding to the offset and replacing it.
        it->FModel1.FIsViewerMode = FIsViewerMode;
        if (bMakeModel) {
            if (!FIsViewerMode)
                it->MakeObjectModel();
            if (shift)
                it->OffsetObjectModel(-1);
        }
        // The display lists are rebuilt even when the models are kept, so a change of DrawType
        // needs no new reading.
        it->MakeGLObject(DrawType);
    }
    if (shift)
        FModelsShifted = true;
}

std::vector<std::string> TRDDOVList::LoadProblems() const {
    std::vector<std::string> all = FLoadProblems;
    all.insert(all.end(), FModelProblems.begin(), FModelProblems.end());
    return all;
}

void TRDDOVList::NoteUnreadDrawing(const std::string& FileName) {
    FModelProblems.push_back(FileNotReadText(FileName));
}

// Only the file names and the raster scale are stored. The models have to be made again from the
// drawings after loading.
void TRDDOVList::SaveToStream(TStream& S) const {
    WriteValue(S, Count());
    for (const auto& it : FList)
        WriteString(S, it->FileName());
    WriteValue(S, FRstMagni);
}

// All or nothing: one unknown file empties the whole list. The exception ends here, so the caller
// sees an empty list and finds the reason in LoadProblems. The problems are collected in a local
// and stored last, because Clear would wipe them.
void TRDDOVList::LoadFromStream(TStream& S) {
    Clear();
    std::vector<std::string> problems;
    try {
        const std::int32_t n = ReadCount32(S, 4, "TRDDOVList");
        for (std::int32_t i = 0; i < n; ++i) {
            const std::string name = ReadString(S);
            TDataFileCtl* ctl = FOwner ? FOwner->GetProjectFileDataCtl(name) : nullptr;
            if (!ctl) {
                if (FOwner)
                    problems.push_back(FileNotReadText(name));
                throw EReadError("TRDDOVList : unknown file " + name);
            }
            const std::int32_t k = Add();
            TRDDOVData& it = *FList[static_cast<std::size_t>(k)];
            it.Clear();
            it.LoadFormDataFileCtl(ctl);
            FNames[static_cast<std::size_t>(k)] = Wide(ctl->lpText);
        }
        // The raster scale is optional: a stream that ends after the names leaves it at 0.
        if (BytesLeft(S) > 0)
            ReadValue(S, FRstMagni);
    } catch (const std::exception&) {
        Clear();
    }
    FLoadProblems = std::move(problems);
}

// Each item is one block that holds FModel1's own data, a block for each of the nine models, the
// rectangle and the two heights. FModel1 thus appears twice, once for its rasters and faces and
// once for its general model data. ReadRoad3DItem must follow the same order.
void TRDDOVList::Road3DSaveToStream(TStream& Stm) const {
    WriteValue(Stm, Count());
    for (const auto& it : FList)
        WriteBlock(Stm, [&](TStream& B) {
            WriteBlock(B, [&](TStream& M) { it->FModel1.SaveToStream(M); });
            for (TKel3DModel* m : it->Models())
                WriteBlock(B, [&](TStream& M) { m->Road3DSaveToStream(M); });
            WriteRect(B, it->FShapeRect);
            for (double v : it->FTinNearFar.v)
                WriteValue(B, v);
        });
    WriteValue(Stm, FRstMagni);
}

void TRDDOVList::ReadRoad3DItem(TStream& S, TRDDOVData& Item) {
    ReadBlockExact(S, [&](TStream& M) { Item.FModel1.LoadFromStream(M); });
    for (TKel3DModel* m : Item.Models())
        ReadBlockExact(S, [&](TStream& M) { m->Road3DLoadFromStream(M); });
    ReadRect(S, Item.FShapeRect);
    for (double& v : Item.FTinNearFar.v)
        ReadValue(S, v);
}

// Unlike LoadFromStream, a failure is passed on to the caller after the list has been emptied. The
// items get no data file, so their FileName is empty. Clear also resets the shifted mark, so the
// first RecreateObj in viewer mode moves the models to the origin.
void TRDDOVList::Road3DLoadFromStream(TStream& Stm) {
    Clear();
    try {
        const std::int32_t n = ReadCount32(Stm, 4, "TRDDOVList");
        for (std::int32_t i = 0; i < n; ++i) {
            TRDDOVData& it = GetItems(Add());
            it.FModel1.AddTColor(static_cast<std::uint32_t>(DovColor()));
            ReadBlockExact(Stm, [&](TStream& B) { ReadRoad3DItem(B, it); });
        }
        if (BytesLeft(Stm) > 0)
            ReadValue(Stm, FRstMagni);
    } catch (...) {
        Clear();
        throw;
    }
    UpdateListExtent();
}

// Copies by way of the stream, so only names and raster scale arrive, and Dest looks the names up
// through its own owner. If one is unknown there, Dest ends up empty without an exception.
void TRDDOVList::AssignTo(TRDDOVList& Dest) const {
    TMemoryStream m;
    SaveToStream(m);
    m.SetPosition(0);
    Dest.LoadFromStream(m);
}

// ---------------------------------------------------------------------------
// TRDDmyDataFileCtl

TDataFileCtl* TRDDmyDataFileCtl::AddDmyDataFileCtl(const std::string& AFileName) {
    // The record stays owned by FList and callers must not delete it. Zeroing leaves lpText nil,
    // which reads as an empty text. The name buffer has room for the closing zero: 3 units take 4.
    auto* rec = new TDataFileCtl;
    std::memset(rec, 0, sizeof(TDataFileCtl));
    const std::u16string w = Utf8ToUtf16(AFileName);
    rec->lpName = new char16_t[w.size() + 1];
    std::copy(w.begin(), w.end(), rec->lpName);
    rec->lpName[w.size()] = 0;
    FList.push_back(rec);
    return rec;
}

// Nothing may still refer to the records when this is called. Only the name buffer and the record
// are freed, not what other fields point to. The entries stay in the list as nil, so a second call
// skips them.
void TRDDmyDataFileCtl::DataCtlFreeMem() {
    for (auto*& rec : FList) {
        if (!rec)
            continue;
        delete[] rec->lpName;
        delete rec;
        rec = nullptr;
    }
}

} // namespace kel
