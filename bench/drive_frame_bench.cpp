// The drive-through frame of the road viewer window, off-screen through EGL
// on the machine's OpenGL (llvmpipe here) at 1280 x 720 in perspective
// (45 degrees, far plane 2,000 m), over the generated sample road made
// 10 km long:
//  - a drive: per frame one pass of the drive session (clock, position,
//    sight point, viewpoint), the eye axis and the display lists of the
//    frame plan, as the window draws it; the path follows the road's
//    surface points; the counters give the mean and the slowest-second
//    frame rates;
//  - the reference: the same drive with every model sent directly each
//    frame (no display lists);
//  - opening: a settings file read, the scene built, its display lists
//    made and the first drive frame drawn.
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
#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kel;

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
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glClearColor((Back & 0xFF) / 255.0f, ((Back >> 8) & 0xFF) / 255.0f, ((Back >> 16) & 0xFF) / 255.0f, 1);
        SetupFrameLighting(Switches.DrawType);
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
                pts.push_back({(a.dY + b.dY) / 2 + Org.dX, (a.dX + b.dX) / 2 + Org.dY, (a.dZ + b.dZ) / 2 + Org.dZ});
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
    ~TDriveScene() {
        if (Doc) {
            Panel.MakeCurrent();
            Doc.reset();
        }
        TEglOffscreen::Release();
    }
};

const std::string& SettingsFile() {
    static const std::string f = [] {
        const std::string name = (std::filesystem::temp_directory_path() / "kel_drive_frame_bench.APE").string();
        TTeskAPE doc;
        doc.Option().VisibilityLength = 2000;
        doc.SaveToFile(name);
        return name;
    }();
    return f;
}

// The window: the session's frame drawn at once.
class TBenchWindow : public IDriveWindow {
public:
    TDriveScene* S = nullptr;
    bool Direct = false;
    TViewPoint vp;
    TViewPoint CurrentVP() override { return vp; }
    void ShowDriveFrame(const TDriveFrame& f) override {
        vp = f.VP;
        S->Frame(vp, Direct);
    }
    void DriveRepaint() override {}
    void DriveStateChanged() override {}
    void DriveTurn(TMoveAction) override {}
};

bool Skip(benchmark::State& state) {
    if (TEglOffscreen::Available())
        return false;
    state.SkipWithError("no off-screen OpenGL");
    return true;
}

// The drive's own clock runs at 1/30 s per frame so that every run covers
// the same positions; the rates come from the real time of each frame.
class TFrameClock : public IMonotonicClock {
public:
    std::int64_t t = 0;
    std::int64_t NowMs() override { return t; }
};

void Drive(benchmark::State& state, bool Direct) {
    if (Skip(state))
        return;
    TDriveScene s;
    s.Open(SettingsFile());
    TFrameClock clock;
    TDriveSession session(clock);
    TBenchWindow win;
    win.S = &s;
    win.Direct = Direct;
    using Clock = std::chrono::steady_clock;
    std::vector<double> stamps;
    // 10 km in 2,000 frames: 60 km/h with 0.3 s of drive per frame.
    double covered = 0;
    for (auto _ : state) {
        if (!session.Driving())
            session.Begin(s.Path(60), &win);
        clock.t += 300;
        session.Pass();
        stamps.push_back(std::chrono::duration<double>(Clock::now().time_since_epoch()).count());
        if (stamps.size() == 1000) {
            // What the frame shows: the share of pixels that are not the sky.
            std::vector<std::uint8_t> px(static_cast<std::size_t>(kWidth) * kHeight * 4);
            glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
            std::size_t drawn = 0;
            for (std::size_t i = 0; i < px.size(); i += 4)
                drawn += px[i] != (s.Back & 0xFF) || px[i + 1] != ((s.Back >> 8) & 0xFF) ||
                         px[i + 2] != ((s.Back >> 16) & 0xFF);
            covered = 100.0 * static_cast<double>(drawn) / (static_cast<double>(kWidth) * kHeight);
        }
    }
    state.counters["scene_pixels_pct"] = covered;
    state.SetLabel(std::to_string(static_cast<int>(s.Route.FPlotESta)) + " m path");
    const double total = stamps.size() > 1 ? stamps.back() - stamps.front() : 0;
    // The slowest second: the fewest frames finished within any one second.
    std::size_t worst = stamps.size();
    for (std::size_t i = 0, j = 0; i < stamps.size(); ++i) {
        while (j < stamps.size() && stamps[j] - stamps[i] <= 1.0)
            ++j;
        if (stamps.back() - stamps[i] >= 1.0)
            worst = std::min(worst, j - i - 1);
    }
    state.counters["fps"] = total > 0 ? (stamps.size() - 1) / total : 0;
    state.counters["fps_slowest_second"] = total >= 1.0 ? static_cast<double>(worst) : 0;
}

void BM_DriveFrame(benchmark::State& state) {
    Drive(state, false);
}
BENCHMARK(BM_DriveFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2000);

void BM_DriveFrameDirect(benchmark::State& state) {
    Drive(state, true);
}
BENCHMARK(BM_DriveFrameDirect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1200);

void BM_HostedOpenToFirstFrame(benchmark::State& state) {
    if (Skip(state))
        return;
    SettingsFile();
    for (auto _ : state) {
        TDriveScene s;
        s.Open(SettingsFile());
        TFrameClock clock;
        TDriveSession session(clock);
        TBenchWindow win;
        win.S = &s;
        session.Begin(s.Path(60), &win);
        session.Pass();
    }
}
BENCHMARK(BM_HostedOpenToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
