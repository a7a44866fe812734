// A plan view, rendered off-screen, of a built road with drawing data whose
// terrain mesh lies under it: the placed terrain shows around the road and
// not inside the road's cut outline.
#include "BuildRouteFixture.h"

#include "viewer/scene/DrawingDataModel.h"
#include "viewer/scene/SceneDrawings.h"

#include "core/base/Stream.h"
#include "engine/glview/GLOffscreen.h"
#include "engine/glview/GLPanel.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/LuxExports.h"
#include "engine/tin/SurfaceList.h"

#include "viewer/scene/tests/FlatShot.h"
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace kel {
namespace {

struct TNoFigures : IRDDovDrawing {
    void EnumFigures(const std::function<void(const TDovSceneFigure&)>&) override {}
};

void SaveMeshList(void* AContext, TStream& S) {
    static_cast<TDwaDelaunayList*>(AContext)->SaveToStream(S);
}

TEST(TerrainView, PlacedTerrainDoesNotShowInsideTheRoadsCutOutline) {
    if (!TEglOffscreen::Available())
        GTEST_SKIP() << "no off-screen OpenGL on this machine";
    constexpr int kPx = 160;
    constexpr double kView = 40.0; // metres across the picture
    TOffscreenGLPanel panel(kPx, kPx);
    test::BuildScene s;
    TRDRouteList& list = *s.ape.RouteList();
    list.BeginMakeModel(false);
    list.RecreateObj(true, TDrawType::dtFace);
    list.EndMakeModel();
    const TPolylineList& road = s.route->RomenAreas;
    ASSERT_GT(road.Count(), 0);

    // A flat terrain mesh 30 m beyond the road's areas on every side.
    double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
    for (int i = 0; i < road.Count(); ++i)
        for (const TPointX& p : road[i].Points())
            x1 = std::min(x1, p.dX), x2 = std::max(x2, p.dX), y1 = std::min(y1, p.dY),
            y2 = std::max(y2, p.dY);
    const auto dir =
        std::filesystem::temp_directory_path() / ("kel_terrainview_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string dov = (dir / "ground.dov").string();
    std::ofstream(dov) << "x";
    {
        TDwaDelaunayList meshes;
        auto m = std::make_unique<TDwaDelaunay>();
        for (double x = x1 - 30; x <= x2 + 30 + 1e-9; x += 3)
            for (double y = y1 - 30; y <= y2 + 30 + 1e-9; y += 3)
                m->AddPoint(x, y, 0);
        m->Mesh2(nullptr);
        meshes.Add(std::move(m));
        ASSERT_TRUE(MeshList_SaveToLux(dov.c_str(), &meshes, &SaveMeshList));
    }

    TSceneDrawings& sd = s.ape.Drawings();
    s.ape.SetDovColor(0x00C000);
    sd.RDDovList().FGLPanel = &panel;
    sd.DovServices().DrawingLoader = [](const std::string&) { return std::make_unique<TNoFigures>(); };
    TRDDmyDataFileCtl files;
    ASSERT_EQ(sd.RDDovList().AddDataFileCtl(files.AddDmyDataFileCtl(dov)), 0);
    sd.RecreateObj(true, TDrawType::dtFace);
    EXPECT_TRUE(sd.DovServices().Failures().empty());
    TRDDOVData& item = sd.RDDovList().GetItems(0);
    ASSERT_NE(item.FGLList_SURFACE, 0);

    // Centred on the first road area; drawing coordinates are exchanged
    // into the model's (X east, Y north).
    TPointX c;
    ASSERT_TRUE(road[0].Centroid(c));
    ASSERT_TRUE(road[0].PtInPolygon(c));
    panel.OnPaint = [&](TGLPanelBase&, bool) {
        test::BeginFlatShot(c.dY - kView / 2, c.dY + kView / 2, c.dX - kView / 2, c.dX + kView / 2, -1e4,
                            1e4);
        glCallList(static_cast<GLuint>(item.FGLList_SURFACE));
    };
    panel.PaintOpenGL();
    gdi::TBitmap b;
    panel.Capture(b);

    // Every pixel clearly inside the road's areas (the cut outline) is empty, every pixel clearly
    // outside all of them shows the terrain.
    const TRDRoute& r = *s.route;
    auto inside = [&](double x, double y) {
        for (const TPolylineList* a : {&r.NoriAreas, &r.RomenAreas, &r.TnlAreaS, &r.NoseBlkAreas})
            for (int i = 0; i < a->Count(); ++i)
                if ((*a)[i].Count() > 2 && (*a)[i].PtInPolygon(x, y))
                    return true;
        return false;
    };
    int empty = 0, shown = 0;
    const double m = 0.6; // a margin of a few pixels
    for (int py = 2; py < kPx - 2; py += 3)
        for (int px = 2; px < kPx - 2; px += 3) {
            const double east = c.dY - kView / 2 + (px + 0.5) * kView / kPx;
            const double north = c.dX - kView / 2 + (py + 0.5) * kView / kPx;
            const bool in[] = {inside(north, east), inside(north + m, east), inside(north - m, east),
                               inside(north, east + m), inside(north, east - m)};
            const std::uint32_t pix = b.Pixel(px, kPx - 1 - py) & 0xFFFFFFu;
            if (std::all_of(std::begin(in), std::end(in), [](bool v) { return v; })) {
                EXPECT_EQ(pix, 0u) << "terrain inside the road at " << north << ", " << east;
                ++empty;
            } else if (std::none_of(std::begin(in), std::end(in), [](bool v) { return v; })) {
                EXPECT_NE(pix, 0u) << "no terrain outside the road at " << north << ", " << east;
                ++shown;
            }
        }
    EXPECT_GT(empty, 100);
    EXPECT_GT(shown, 100);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
} // namespace kel
