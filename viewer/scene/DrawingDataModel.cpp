#include "viewer/scene/DrawingDataModel.h"

#include "viewer/scene/SceneDrawingFile.h"
#include "viewer/scene/TerrainTriangulate.h"

#include "core/base/ScopedSetter.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelColor.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "engine/raster/KelDibz.h"
#include "engine/tin/LuxExports.h"
#include "engine/tin/SurfaceList.h"
#include "platform/sys/KelError.h"

#include <filesystem>
#include <vector>

namespace kel {

namespace {

void ReadMeshList(void* AContext, TStream& S) {
    static_cast<TDwaDelaunayList*>(AContext)->LoadFromStream(S);
}

std::vector<TM3DPoint> FacePoints(const TMakePolyline& p) {
    std::vector<TM3DPoint> face;
    face.reserve(static_cast<std::size_t>(p.Count()));
    for (int k = 0; k < p.Count(); ++k)
        face.push_back(M3DPointOf(p[k]));
    return face;
}

} // namespace

bool LoadLuxMeshes(const std::string& FileName, TDwaDelaunayList& List) {
    List.Clear();
    // The list reads into a fresh one of its own; a failure after the mesh
    // part (a damaged later chunk) leaves nothing either.
    if (MeshList_LoadFromLux(FileName.c_str(), &List, &ReadMeshList))
        return true;
    List.Clear();
    return false;
}

void CollectDibz(TKel3DModel_RDDOV& Model, IRDDovDrawing& Drawing) {
    Drawing.EnumRasters([&](const TKelDibz& r) {
        auto d = std::make_unique<TKelDibz>();
        d->CopyDibz(&r);
        Model.FDIBZList.push_back(std::move(d));
    });
}

bool MakeRDDov1(TKel3DModel_RDDOV& Model, const std::string& FileName, IRDDovDrawing& Drawing,
                TThreadPool* Pool) {
    const TScopeRestore clear([&Model] { Model.AttrClear(); });
    Model.SetCullFace(false);
    Model.SetReverseXY(true);
    Model.FlpPlotCtl = &Drawing;
    Model.CurAttr()->Mode = 7;
    const std::int32_t color = Model.FRdDOVColor;
    CollectDibz(Model, Drawing);
    if (!Model.FMeshList)
        Model.FMeshList = std::make_unique<TDwaDelaunayList>();
    if (!LoadLuxMeshes(FileName, *Model.FMeshList))
        return false;
    roadTriangulate(Model, Model.FlpInnerPolyList, Model.FTinXYZList1, Model.FLwContourList,
                    Model.FHiContourList, Model.FTranslucentList, Pool);
    for (int i = 0; i < Model.FTinXYZList1.Count(); ++i) {
        const TMakePolyline& p = Model.FTinXYZList1[i];
        if (p.Count() >= 3)
            Model.AddFace(FacePoints(p), color, -1);
    }
    return true;
}

void MakeRDDov2(TKel3DModel_RDDOV& Model, const std::string& /*FileName*/, IRDDovDrawing& Drawing) {
    std::int32_t mode = 0;
    std::uint32_t fixed = 0;
    brelGetColorMode(&mode, &fixed);
    const TScopeRestore restore([mode, fixed] { brelSetColorMode(mode, fixed); });
    brelSetColorMode(80, fixed);

    Model.FlpPlotCtl = &Drawing;
    Model.FTinXYZList1.Clear();
    Drawing.EnumFigures([&](const TDovSceneFigure& f) {
        if (f.Type != kDovPolygon || f.Points.empty())
            return;
        TMakePolyline& p = Model.FTinXYZList1[Model.FTinXYZList1.Add()];
        p.Tag = f.nColor;
        // A point equal to the one before it is not added.
        p.CheckMode = mdpCube;
        for (const TPointX& q : f.Points)
            p.AddPoint(q);
        p.AdjustCapacity();
    });
    for (int i = 0; i < Model.FTinXYZList1.Count(); ++i) {
        const TMakePolyline& p = Model.FTinXYZList1[i];
        if (p.Count() <= 2)
            continue;
        const auto no = static_cast<std::int32_t>(p.Tag);
        const std::uint32_t color = no == 7 ? 0xFFFFFFu : static_cast<std::uint32_t>(ColorNoToRGB(no));
        Model.AddFace(FacePoints(p), Model.AddTColor(color), -1);
    }
}

// ---------------------------------------------------------------------------
// TSceneDovServices

std::unique_ptr<IRDDovDrawing> TSceneDovServices::LoadDrawing(const std::string& FileName) {
    return DrawingLoader ? DrawingLoader(FileName) : LoadSceneDrawing(FileName);
}

bool TSceneDovServices::IncludeTin(const std::string& FileName) {
    // The name is UTF-8: asked of the drawing file itself, not through the
    // export that takes a code-page path. A file that cannot be read holds
    // no surface.
    try {
        return (GetDovShapeFlags(FileName) & 4) != 0;
    } catch (const EKelError&) {
        return false;
    }
}

bool TSceneDovServices::LoadMeshes(const std::string& LuxFile, TDwaDelaunayList& List) {
    return LoadLuxMeshes(LuxFile, List);
}

void TSceneDovServices::MakeRDDov1(TKel3DModel_RDDOV& Model, const std::string& FileName,
                                   IRDDovDrawing& Drawing) {
    if (!kel::MakeRDDov1(Model, FileName, Drawing, Pool)) {
        std::filesystem::path lux(FileName);
        lux.replace_extension(".lux");
        FFailures.push_back("メッシュファイルを読み込めません : " + lux.string());
    }
}

void TSceneDovServices::MakeRDDov2(TKel3DModel_RDDOV& Model, const std::string& FileName,
                                   IRDDovDrawing& Drawing) {
    kel::MakeRDDov2(Model, FileName, Drawing);
}

} // namespace kel
