// The road viewer's frame, off-screen through EGL on the machine's OpenGL
// (llvmpipe here) at 1280 x 720, over the generated sample road made 10 km
// long (two lanes, white lines, fill slopes on both sides, far from the
// plane origin):
//  - opening the scene: file read, origin shift, display lists, first frame;
//  - frames while orbiting in the free view and while moving along the road
//    in perspective, each through the display lists of the frame plan;
//  - the reference: the same orbit frames with every model sent directly
//    (no display lists), so the ratio shows what the lists save.
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include "engine/glview/GLOffscreen.h"
#include "engine/glview/GLPanel.h"
#include "engine/glview/ViewModelCtrl.h"
#include "viewer/roadview/FrameLists.h"
#include "viewer/roadview/SceneDocView.h"
#include "viewer/roadview/SceneExtent.h"
#include "viewer/scene/SampleScene.h"
#include "viewer/scene/TeskAPE.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kel;

constexpr int kWidth = 1280, kHeight = 720;

const std::string& SceneFile() {
    static const std::string file = [] {
        const std::string f =
            (std::filesystem::temp_directory_path() / "kel_viewer_frame_bench.orv3d").string();
        TTeskAPE doc;
        TSampleSceneParams p;
        p.Length = 10000.0;
        p.Step = 10.0;
        BuildSampleScene(doc, p);
        doc.Road3DSaveToFile(f);
        return f;
    }();
    return file;
}

// A scene opened as the window opens it, on an off-screen panel.
struct TOpenScene {
    TOffscreenGLPanel Panel{kWidth, kHeight};
    std::unique_ptr<TTeskAPE> Doc;
    TViewModelCtrl Ctrl;
    TFrameSwitches Switches;
    std::uint32_t Back = 0;

    void Open() {
        Doc = std::make_unique<TTeskAPE>(&Panel);
        Doc->RouteList()->SetIsViewerMode(true);
        TSceneExtent ext;
        OpenSceneFile(*Doc, SceneFile(), ext);
        SceneFrameSwitches(*Doc, Switches, Back);
        Panel.MakeCurrent();
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glClearColor((Back & 0xFF) / 255.0f, ((Back >> 8) & 0xFF) / 255.0f, ((Back >> 16) & 0xFF) / 255.0f,
                     1);
        SetupFrameLighting(Switches.DrawType);
        RecreateSceneObjects(*Doc, ext.Origin(), true, Switches.DrawType);
        Ctrl.Init(&Panel);
        Ctrl.SetIsRoadView(true);
        ext.SetupFreeView(Ctrl);
    }
    void Clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); }
    void Lists() {
        SetFrameLightPositions(Switches.DrawType);
        DrawFrameLists(
            Switches, [this](const std::string& p) { CallSceneLists(*Doc, p); }, SceneClassLighting);
    }
    void FreeViewFrame() {
        Clear();
        Ctrl.ResetViewModel();
        Lists();
        glFinish();
    }
    ~TOpenScene() {
        if (Doc) {
            Panel.MakeCurrent();
            Doc.reset();
        }
        TEglOffscreen::Release();
    }
};

bool Skip(benchmark::State& state) {
    if (TEglOffscreen::Available())
        return false;
    state.SkipWithError("no off-screen OpenGL");
    return true;
}

void BM_SceneOpenToFirstFrame(benchmark::State& state) {
    if (Skip(state))
        return;
    SceneFile();
    for (auto _ : state) {
        TOpenScene s;
        s.Open();
        s.FreeViewFrame();
    }
    state.SetLabel(std::to_string(std::filesystem::file_size(SceneFile()) / 1024) + " KiB scene file");
}
BENCHMARK(BM_SceneOpenToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FrameOrbit(benchmark::State& state) {
    if (Skip(state))
        return;
    TOpenScene s;
    s.Open();
    // The whole 10 km road in view, turning 2 degrees a frame.
    s.Ctrl.SetZoomFact(100);
    for (auto _ : state) {
        s.Ctrl.OnRotateShaft(0, 2.0);
        s.FreeViewFrame();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameOrbit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the same frames with the models sent directly each frame.
void BM_FrameOrbitDirect(benchmark::State& state) {
    if (Skip(state))
        return;
    TOpenScene s;
    s.Open();
    s.Ctrl.SetZoomFact(100);
    for (auto _ : state) {
        s.Ctrl.OnRotateShaft(0, 2.0);
        s.Clear();
        s.Ctrl.ResetViewModel();
        SetFrameLightPositions(s.Switches.DrawType);
        TRDRouteList* routes = s.Doc->RouteList();
        for (int i = 0; i < routes->Count(); ++i)
            routes->Items(i)->ForEachModel([](TKel3DModel& m) { m.MakeGLObject(); });
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameOrbitDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameAlongTheRoad(benchmark::State& state) {
    if (Skip(state))
        return;
    TOpenScene s;
    s.Open();
    // The eye path: points of the road surface model in their order, which
    // runs along the road (drawn axes, origin-relative).
    std::vector<TPointX> path;
    TRDRoute* route = s.Doc->RouteList()->Items(0);
    for (const auto& m : route->RomenModel)
        for (std::int32_t i = 0; i < m->VertexCount(); i += 8)
            path.push_back(*m->GetVertex(i));
    if (path.size() < 40) {
        state.SkipWithError("the road has too few points");
        return;
    }
    std::size_t k = 0;
    for (auto _ : state) {
        const TPointX& e = path[k];
        const TPointX& t = path[(k + 20) % path.size()];
        k = (k + 1) % (path.size() - 20);
        s.Clear();
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, static_cast<double>(kWidth) / kHeight, 1.0, 2000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(e.dX, e.dY, e.dZ + 1.5, t.dX, t.dY, t.dZ + 1.5, 0, 0, 1);
        s.Lists();
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    std::size_t vertices = 0;
    route->ForEachModel([&](TKel3DModel& m) { vertices += static_cast<std::size_t>(m.VertexCount()); });
    state.SetLabel(std::to_string(vertices) + " model vertices");
}
BENCHMARK(BM_FrameAlongTheRoad)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("a frame orbiting the scene through the display lists, beside every model sent directly",
                "BM_FrameOrbit", "BM_FrameOrbitDirect");
