#pragma once
// The benchmarks' drive scene: the generated sample road made 10 km long,
// built and drawn as the hosted road viewer window holds it (1280 x 720,
// perspective 45 degrees, far plane 2,000 m), with a drive line along the
// road's surface points.
#include <benchmark/benchmark.h>

#include "engine/glview/GLOffscreen.h"
#include "engine/glview/GLPanel.h"
#include "viewer/roadmodel/DriveRoute.h"
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadview/DriveSession.h"
#include "viewer/roadview/FrameLists.h"
#include "viewer/roadview/Matrix33.h"
#include "viewer/roadview/SceneDocView.h"
#include "viewer/roadview/ViewMove.h"
#include "viewer/scene/SampleScene.h"
#include "viewer/scene/TeskAPE.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kel::bench {

constexpr int kWidth = 1280, kHeight = 720;

// A drive line through survey points (X north, Y east, height) by length.
class TPolyDriveLine : public IDriveLine {
public:
    std::vector<std::array<double, 3>> P;
    std::vector<double> L;
    double LenAtSta(double s) override { return s; }
    double StaAtLen(double l) override { return l; }
    std::size_t Seg(double s) const {
        const auto it = std::upper_bound(L.begin(), L.end(), s);
        const std::size_t i = it == L.begin() ? 0 : static_cast<std::size_t>(it - L.begin() - 1);
        return std::min(i, P.size() - 2);
    }
    void PointAt(double s, TRDXYD& x, double& grade) override {
        const std::size_t i = Seg(s);
        const auto& a = P[i];
        const auto& b = P[i + 1];
        const double len = std::max(1e-9, L[i + 1] - L[i]);
        const double t = std::clamp((s - L[i]) / len, 0.0, 1.0);
        x.sta = s;
        x.xc = x.xx = a[0] + (b[0] - a[0]) * t;
        x.yc = x.yy = a[1] + (b[1] - a[1]) * t;
        x.sc = std::atan2(b[1] - a[1], b[0] - a[0]);
        x.dd = 0;
        grade = (b[2] - a[2]) / len * 100.0;
    }
    double HeightAt(double s) override {
        const std::size_t i = Seg(s);
        const double len = std::max(1e-9, L[i + 1] - L[i]);
        const double t = std::clamp((s - L[i]) / len, 0.0, 1.0);
        return P[i][2] + (P[i + 1][2] - P[i][2]) * t;
    }
    void Extent(double, double, double& x1, double& y1, double& x2, double& y2) override {
        x1 = y1 = -1e12;
        x2 = y2 = 1e12;
    }
    void CircleStations(double, double, double, double, double, std::vector<double>&) override {}
};

class TPolyGeometry : public IDriveRouteGeometry {
public:
    TPolyDriveLine Line;
    std::int32_t AreaCount(const TRDRouteData&) override { return 1; }
    void AreaRange(const TRDRouteData&, std::int32_t, double& s, double& e) override {
        s = 0;
        e = Line.L.back();
    }
    std::unique_ptr<IDriveLine> DriveLine(TRDRouteData&, std::int32_t, bool, double) override {
        return std::make_unique<TPolyDriveLine>(Line);
    }
    double PlotSSta(const TRDRouteData&) override { return 0; }
    double PlotESta(const TRDRouteData&) override { return Line.L.back(); }
};

// The scene built and drawn as the hosted window holds it.
struct TDriveScene {
    TOffscreenGLPanel Panel{kWidth, kHeight};
    std::unique_ptr<TTeskAPE> Doc;
    TFrameSwitches Switches;
    std::uint32_t Back = 0;
    TPointX Org;
    TPolyGeometry Geo;
    TRDRouteData Route;
    TMatrix33 RotH, RotV, Look;

    // The window's drawing state, in the current context.
    void InitGL() const {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glClearColor((Back & 0xFF) / 255.0f, ((Back >> 8) & 0xFF) / 255.0f, ((Back >> 16) & 0xFF) / 255.0f,
                     1);
        SetupFrameLighting(Switches.DrawType);
    }
    void Open(const std::string& Settings) {
        Doc = std::make_unique<TTeskAPE>(&Panel);
        Doc->LoadFromFile(Settings);
        Doc->RouteList()->SetIsViewerMode(false);
        TSampleSceneParams p;
        p.Length = 10000.0;
        p.Step = 10.0;
        BuildSampleScene(*Doc, p);
        SceneFrameSwitches(*Doc, Switches, Back);
        Panel.MakeCurrent();
        InitGL();
        Doc->InitOrgPoint();
        Org = *Doc->OrgPoint();
        RecreateSceneObjects(*Doc, Org, true, Switches.DrawType);
        // The drive line: the road-surface points, drawn axes back to survey ones.
        TRDRoute* r = Doc->RouteList()->Items(0);
        std::vector<std::array<double, 3>> pts;
        // One strip of the surface: its quads run along the road.
        if (!r->RomenModel.empty()) {
            const auto& m = r->RomenModel.front();
            for (std::int32_t i = 0; i + 1 < m->VertexCount(); i += 4) {
                const TPointX& a = *m->GetVertex(i);
                const TPointX& b = *m->GetVertex(i + 1);
                pts.push_back(
                    {(a.dY + b.dY) / 2 + Org.dX, (a.dX + b.dX) / 2 + Org.dY, (a.dZ + b.dZ) / 2 + Org.dZ});
            }
        }
        Geo.Line.P.clear();
        Geo.Line.L.clear();
        double len = 0;
        for (const auto& q : pts) {
            if (!Geo.Line.P.empty()) {
                const auto& a = Geo.Line.P.back();
                const double d = std::hypot(q[0] - a[0], q[1] - a[1]);
                if (d < 0.5)
                    continue;
                len += d;
            }
            Geo.Line.P.push_back(q);
            Geo.Line.L.push_back(len);
        }
        auto syu = std::make_shared<TTeskSYU>();
        syu->ssta = 0;
        syu->esta = len;
        Route.SetSyu(syu);
        Route.FPlotSSta = 0;
        Route.FPlotESta = len;
    }
    std::unique_ptr<TDriveRouteList> Path(double Kmh) {
        auto p = std::make_unique<TDriveRouteList>(&Geo);
        TDriveInfo d;
        d.Kmh = Kmh;
        d.RSSta = 0;
        d.RESta = Route.FPlotESta;
        d.EyeHeight = 1.2;
        d.SightDistance = 100;
        p->MakeDriveData(Route, d, d);
        return p;
    }
    // The window's frame: perspective, the eye made relative to the origin,
    // the eye axis, then the display lists.
    void Frame(TViewPoint vp, bool Direct) {
        glViewport(0, 0, kWidth, kHeight);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, static_cast<double>(kWidth) / kHeight, 1.0, 2000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        UpdateEyeAxis(vp, RotH, RotV, Look);
        const double ex = vp.eyeX - Org.dX, ey = vp.eyeY - Org.dY, ez = vp.eyeZ - Org.dZ;
        gluLookAt(ey, ex, ez, ey + Look.yy, ex + Look.yx, ez + Look.yz, Look.zy, Look.zx, Look.zz);
        SetFrameLightPositions(Switches.DrawType);
        if (Direct) {
            TRDRouteList* routes = Doc->RouteList();
            for (int i = 0; i < routes->Count(); ++i)
                routes->Items(i)->ForEachModel([](TKel3DModel& m) { m.MakeGLObject(); });
        } else {
            DrawFrameLists(
                Switches, [this](const std::string& p) { CallSceneLists(*Doc, p); }, SceneClassLighting);
        }
        glFinish();
    }
    // The view from the drive line at length s along the road, drawn
    // from scratch: an off-screen context holds none of the window's state.
    // The viewport is the caller's (a tile's part of the virtual one).
    void PaintAt(double s, double Aspect) {
        InitGL();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, Aspect, 1.0, 2000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The surface points' order jumps now and then, so the eye stands on
        // the point before s and looks at the next point 20 to 200 m away.
        const auto& P = Geo.Line.P;
        const std::size_t i = Geo.Line.Seg(std::clamp(s, 0.0, Geo.Line.L.back()));
        std::size_t k = i + 1;
        for (std::size_t j = i + 1; j < P.size(); ++j) {
            const double d = std::hypot(P[j][0] - P[i][0], P[j][1] - P[i][1]);
            if (d >= 20 && d <= 200) {
                k = j;
                break;
            }
        }
        const auto& a = P[i];
        const auto& b = P[k];
        // Survey X north / Y east against the model's X east / Y north.
        gluLookAt(a[1] - Org.dY, a[0] - Org.dX, a[2] + 1.2 - Org.dZ, b[1] - Org.dY, b[0] - Org.dX,
                  b[2] + 1.2 - Org.dZ, 0, 0, 1);
        SetFrameLightPositions(Switches.DrawType);
        DrawFrameLists(
            Switches, [this](const std::string& p) { CallSceneLists(*Doc, p); }, SceneClassLighting);
        glFinish();
    }
    // Off-screen passes of the panel draw PaintAt(*At) with the scene's
    // lists compiled again in the pass's context.
    void HookOffscreen(const double* At, double Aspect) {
        Panel.OnOffscreenBegin = [this](TGLPanelBase&) { Lists.Build(*Doc, Switches.DrawType); };
        Panel.OnOffscreenEnd = [this](TGLPanelBase&) { Lists.Free(*Doc); };
        Panel.OnPaint = [this, At, Aspect](TGLPanelBase&, bool) { PaintAt(*At, Aspect); };
    }
    TOffscreenSceneLists Lists;
    ~TDriveScene() {
        if (Doc) {
            Panel.MakeCurrent();
            Doc.reset();
        }
        TEglOffscreen::Release();
    }
};

inline const std::string& SettingsFile() {
    static const std::string f = [] {
        const std::string name =
            (std::filesystem::temp_directory_path() / "kel_drive_scene_bench.APE").string();
        TTeskAPE doc;
        doc.Option().VisibilityLength = 2000;
        doc.SaveToFile(name);
        return name;
    }();
    return f;
}

inline bool Skip(benchmark::State& state) {
    if (TEglOffscreen::Available())
        return false;
    state.SkipWithError("no off-screen OpenGL");
    return true;
}

} // namespace kel::bench
