// The model viewer's display data, off-screen through EGL on the machine's
// OpenGL (llvmpipe here) at 1280 x 720, over a model file of a 1 M-triangle
// surface, 50 000 polylines and an 8000 x 6000 aerial photo:
// - opening the file to the first frame (read, sort, photo tiles at the
//   window's default 25 %, draping, display lists, one frame), beside the
//   direct path: the file's bytes read and the same triangles and
//   polylines sent straight into one display list and drawn;
// - draping the surface over the photo's tiles, beside texture coordinates
//   computed for every corner by the photo's affine placement (no cutting);
// - frames while the user turns the model by a drag through the window's
//   view control (the coarse copy), beside the same drag drawing the full
//   model, a frame without the model, and the full model's triangles and
//   polylines drawn from vertex buffers.
#define GL_GLEXT_PROTOTYPES 1
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/glview/GLBitmapSup.h"
#include "engine/glview/GLOffscreen.h"
#include "engine/glview/GLPanel.h"
#include "engine/glview/RstDrape.h"
#include "engine/glview/ViewModelCtrl.h"
#include "engine/raster/KelDibz.h"
#include "engine/render/RasterFigure.h"
#include "engine/tin/LuGuideStyle.h"
#include "engine/tin/LuxFile.h"
#include "viewer/modelview/CoarseView.h"
#include "viewer/modelview/DisplayData.h"
#include "viewer/modelview/ModelFile.h"
#include "viewer/modelview/ModelGL.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <unistd.h>
#include <vector>

namespace {

using namespace kel;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kLattice = 708; // 708 x 708 points, 2 m apart: 999 698 triangles
constexpr double kStep = 2.0;
constexpr int kPolylines = 50000;             // of 10 points each
constexpr int kPhotoW = 8000, kPhotoH = 6000; // 0.25 m pixels: 2000 m x 1500 m
// The photo's north-west corner (north, east): the surface's middle lies
// at the survey origin, which the window's view is centred on and turns
// about (the file keeps no origin of its own).
constexpr double kX0 = 707, kY0 = -707;

double Height(double x, double y) {
    return 40 + 8 * std::sin(x * 0.01) * std::cos(y * 0.013);
}

template <class T> T* NewRec() {
    T* r = static_cast<T*>(BrelAllocMem(sizeof(T)));
    new (r) T();
    return r;
}

// The model file, written once into the temporary folder.
struct TModelFile {
    std::string Path;
    // The surface's triangles and the polylines' points in model coordinates
    // (x east, y north, heights less the middle height), for the references.
    std::vector<float> Tri;
    std::vector<float> Lines; // pairs of points (GL_LINES)
    double ZMid = 0;
    TModelFile() {
        Path = (std::filesystem::temp_directory_path() /
                ("kel_modelview_bench_" + std::to_string(getpid()) + ".orv3d"))
                   .string();
        TPlotCtl* p = NewPlotCtl();
        InitDrawingDefaults(p);
        auto* v = NewRec<TSetViewAngle>();
        v->nScale = 1000;
        v->dX = kX0;
        v->dY = kY0;
        p->lpViewAngle[0] = v;
        auto* layer = NewRec<TSetLayer>();
        layer->nNo = 0;
        layer->bVisible = -1;
        layer->nColor = 3;
        p->lpLayer[0] = layer;
        TBlock* b = FindBlockByNo(p, 0);
        // Polylines over the surface's area, heights entered.
        double lo = 1e9, hi = -1e9;
        for (int i = 0; i < kPolylines; ++i) {
            auto* pl = NewRec<TPolyLine>();
            AllocPolyLine(*pl, 10);
            pl->nN = 10;
            const double n0 = kX0 - 5 - (i % 250) * 5.6, e0 = kY0 + 5 + (i / 250) * 7.0;
            for (int k = 0; k < 10; ++k) {
                const double n = n0 - k * 0.5, e = e0 + (k % 2) * 0.8;
                pl->lpPoint[k] = {n, e, Height(e, n) + 1};
            }
            THeader* h = AppendNewFigure(b);
            h->nType = BREL_POLYLINE;
            h->nLayer = 0;
            h->nColor = 0x3000000 + 0x2060C0;
            h->nAllowZ = kAllowZEntered;
            h->lpData = pl;
            for (int k = 0; k + 1 < 10; ++k)
                for (int e : {k, k + 1}) {
                    Lines.push_back(float(pl->lpPoint[e].dY - kY0));
                    Lines.push_back(float(pl->lpPoint[e].dX - kX0));
                    Lines.push_back(float(pl->lpPoint[e].dZ));
                }
        }
        // The photo: north-west corner at the origin.
        TKelDibz d;
        d.InitDibzData(1);
        d.OrgDib() = TKelDib(kPhotoW, kPhotoH, 24);
        for (int y = 0; y < kPhotoH; ++y)
            for (int x = 0; x < kPhotoW; ++x)
                d.OrgDib().SetPixel(x, y,
                                    uint32_t((x * 7) & 0xFF) | uint32_t((y * 5) & 0xFF) << 8 | 0x400000);
        d.GetPixPos(1)->X = kPhotoW;
        *d.GetRealPos(0) = {kX0, kY0};
        *d.GetRealPos(1) = {kX0, kY0 + kPhotoW * 0.25};
        d.CalcParam();
        d.SetPosFlg(true);
        THeader* ph = AppendNewFigure(b);
        ph->nType = BREL_DIBDATA;
        ph->nLayer = 0;
        SetFigureDibz(ph, d);
        // The surface below the photo.
        TLuxFile lux;
        TDwaDelaunay& m = lux.MeshList().GetItems(lux.MeshList().Emplace());
        for (int i = 0; i < kLattice; ++i)
            for (int j = 0; j < kLattice; ++j) {
                const double n = kX0 - 2 - i * kStep, e = kY0 + 2 + j * kStep;
                m.AddPoint(n, e, Height(e, n));
                lo = std::min(lo, Height(e, n));
                hi = std::max(hi, Height(e, n));
            }
        m.Mesh2(nullptr);
        ZMid = lo + (std::max(hi, lo) - lo) * 0.5;
        for (const auto& f : m.GetTinListA())
            for (const auto& q : f) {
                Tri.push_back(float(q.dY - kY0));
                Tri.push_back(float(q.dX - kX0));
                Tri.push_back(float(q.dZ - ZMid));
            }
        for (size_t i = 2; i < Lines.size(); i += 3)
            Lines[i] -= float(ZMid);
        if (!SaveModelFile(Path, *p, lux, TVMCamera()))
            std::fprintf(stderr, "the model file could not be written\n");
        DeletePlotCtl(p);
    }
    ~TModelFile() { std::filesystem::remove(Path); }
};

TModelFile& File() {
    static TModelFile f;
    return f;
}

TEglOffscreen& Context() {
    static TEglOffscreen* c = [] {
        auto* ctx = new TEglOffscreen(kWidth, kHeight);
        ctx->MakeCurrent();
        return ctx;
    }();
    c->MakeCurrent();
    return *c;
}

// Looks down on the model, tilted and turned by Angle degrees about the
// point (CX, CY) of the model plane.
void SetupView(double Angle, double CX = 707, double CY = -707) {
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-900, 900, -520, 520, -3000, 3000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The window's lights and material rules: set after the tilt, before
    // the turn.
    glEnable(GL_LIGHTING);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_NORMALIZE);
    glRotated(-45, 1, 0, 0);
    SetupModelViewLights();
    glRotated(Angle, 0, 0, 1);
    glTranslated(-CX, -CY, 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0, 0, 0, 0);
}

// The share of the frame's pixels that are not the black background: a
// frame whose model lies outside the view would measure nothing.
double DrawnShare() {
    std::vector<uint8_t> px(size_t(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    size_t drawn = 0;
    for (size_t i = 0; i < px.size(); i += 4)
        drawn += (px[i] | px[i + 1] | px[i + 2]) != 0;
    return double(drawn) / double(size_t(kWidth) * kHeight);
}

// What the window holds once a file is shown.
struct TShown {
    TPlotCtl* Plot = nullptr;
    std::unique_ptr<TLuxFile> Lux;
    TVMDrawLists Lists;
    TVMRstList Rst;
    std::vector<TVMTexData> MeshTex, SoilTex;
    TVMDisplayData Data;
    TVMGLLists GL;
    double Read = 0, Sort = 0, Tiles = 0, Build = 0, Upload = 0, Frame = 0;
    // The point the references turn about, in the model coordinates of the
    // file as read (the drawing's origin is not the one it was written with).
    double CX = 0, CY = 0;
    ~TShown() {
        GL.Free();
        if (Plot)
            DeletePlotCtl(Plot);
    }
    TVMBuildInput Input() {
        TVMBuildInput in;
        in.Plot = Plot;
        in.Lists = &Lists;
        in.Meshes = &Lux->MeshList();
        in.Soils = &Lux->SoilList();
        in.Origin = DrawingOrigin(*Plot);
        in.ExistedRaster = !Lists.Dib.empty();
        in.Rasters = &Rst;
        in.MeshTex = &MeshTex;
        in.SoilTex = &SoilTex;
        return in;
    }
};

double Since(std::chrono::steady_clock::time_point& t) {
    const auto now = std::chrono::steady_clock::now();
    const double s = std::chrono::duration<double>(now - t).count();
    t = now;
    return s;
}

TVMSwitches ShownSwitches() {
    TVMSwitches s;
    s.RstDraw = true; // a drawing with a photo opens with the photo shown
    s.ShapeDraw = true;
    return s;
}

// The window's steps from the file to the first frame.
std::unique_ptr<TShown> Open(const std::string& Path) {
    auto s = std::make_unique<TShown>();
    auto t = std::chrono::steady_clock::now();
    if (!LoadModelFile(Path, s->Plot, s->Lux))
        return nullptr;
    s->Read = Since(t);
    TVMSortParams p;
    p.Origin = DrawingOrigin(*s->Plot);
    p.Scale = DrawingScale(*s->Plot);
    p.MeshExtents = true;
    p.Meshes = &s->Lux->MeshList();
    p.Soils = &s->Lux->SoilList();
    MakeDrawLists(*s->Plot, p, s->Lists);
    MakeRoadFaceList(*s->Plot, s->Lists);
    s->MeshTex = std::vector<TVMTexData>(size_t(s->Lux->MeshList().Count()));
    s->SoilTex = std::vector<TVMTexData>(size_t(s->Lux->SoilList().Count()));
    s->Sort = Since(t);
    s->CX = kY0 + 707 - p.Origin.dY;
    s->CY = kX0 - 707 - p.Origin.dX;
    const TVMBuildInput in = s->Input();
    GLint maxTex = 2048;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
    s->Rst.SetEnabled(MakeTextures(in, 25, std::min<GLint>(maxTex, 2048), false));
    s->Tiles = Since(t);
    s->Data = MakeDisplayData(in, ShownSwitches());
    s->Build = Since(t);
    UploadDisplayData(s->Data, true, true, s->GL);
    s->Upload = Since(t);
    SetupView(0, s->CX, s->CY);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    CallDisplayData(s->Data, s->GL, true, false);
    glFinish();
    s->Frame = Since(t);
    return s;
}

void BM_OpenToFirstFrame(benchmark::State& st) {
    const TModelFile& f = File();
    Context();
    double read = 0, sort = 0, tiles = 0, build = 0, upload = 0, frame = 0;
    for (auto _ : st) {
        auto s = Open(f.Path);
        if (!s) {
            st.SkipWithError("the model file did not open");
            return;
        }
        read += s->Read, sort += s->Sort, tiles += s->Tiles, build += s->Build, upload += s->Upload;
        frame += s->Frame;
        st.PauseTiming();
        st.counters["drawn"] = DrawnShare();
        s.reset();
        st.ResumeTiming();
    }
    const double n = double(st.iterations());
    st.counters["read_s"] = read / n;
    st.counters["sort_s"] = sort / n;
    st.counters["tiles_s"] = tiles / n;
    st.counters["build_drape_s"] = build / n;
    st.counters["lists_s"] = upload / n;
    st.counters["frame_s"] = frame / n;
}
BENCHMARK(BM_OpenToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(2);

// The direct path: the file's bytes read whole, the same triangles and
// line segments straight into one display list, one frame.
void BM_OpenToFirstFrame_Direct(benchmark::State& st) {
    const TModelFile& f = File();
    Context();
    for (auto _ : st) {
        std::ifstream in(f.Path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(bytes.data());
        const GLuint list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        glColor3ub(90, 160, 70);
        glBegin(GL_TRIANGLES);
        for (size_t i = 0; i + 8 < f.Tri.size(); i += 9) {
            const float* a = &f.Tri[i];
            glNormal3f((a[4] - a[1]) * (a[8] - a[2]) - (a[5] - a[2]) * (a[7] - a[1]),
                       (a[5] - a[2]) * (a[6] - a[0]) - (a[3] - a[0]) * (a[8] - a[2]),
                       (a[3] - a[0]) * (a[7] - a[1]) - (a[4] - a[1]) * (a[6] - a[0]));
            glVertex3fv(a);
            glVertex3fv(a + 3);
            glVertex3fv(a + 6);
        }
        glEnd();
        glBegin(GL_LINES);
        for (size_t i = 0; i + 2 < f.Lines.size(); i += 3)
            glVertex3fv(&f.Lines[i]);
        glEnd();
        glEndList();
        SetupView(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glCallList(list);
        glFinish();
        st.PauseTiming();
        st.counters["drawn"] = DrawnShare();
        glDeleteLists(list, 1);
        st.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToFirstFrame_Direct)->Unit(benchmark::kMillisecond)->Iterations(2);

// The surface draped over the photo's tiles (prepared outside the timing).
void BM_Drape(benchmark::State& st) {
    const TModelFile& f = File();
    Context();
    auto s = std::make_unique<TShown>();
    if (!LoadModelFile(f.Path, s->Plot, s->Lux)) {
        st.SkipWithError("the model file did not open");
        return;
    }
    TVMSortParams p;
    p.Origin = DrawingOrigin(*s->Plot);
    MakeDrawLists(*s->Plot, p, s->Lists);
    int64_t triangles = 0;
    for (auto _ : st) {
        st.PauseTiming();
        s->MeshTex = std::vector<TVMTexData>(size_t(s->Lux->MeshList().Count()));
        s->Rst.SetRstMagni(-1);
        const TVMBuildInput in = s->Input();
        s->Rst.SetEnabled(MakeTextures(in, 25, 2048, false));
        triangles = s->MeshTex[0].XYZList().Count();
        st.ResumeTiming();
        DrapeTextures(in);
    }
    st.counters["triangles"] = double(triangles);
    st.counters["tiles"] = s->Rst.Count() ? double(s->Rst.GetItems(0).Count()) : 0;
}
BENCHMARK(BM_Drape)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference: texture coordinates of every corner by the photo's affine
// placement, into flat arrays.
void BM_Drape_DirectAffine(benchmark::State& st) {
    const TModelFile& f = File();
    std::vector<double> uv(f.Tri.size() / 3 * 2);
    const double w = kPhotoW * 0.25, h = kPhotoH * 0.25;
    for (auto _ : st) {
        for (size_t i = 0, k = 0; i + 2 < f.Tri.size(); i += 3, k += 2) {
            uv[k] = f.Tri[i] / w;             // east from the west edge
            uv[k + 1] = 1 + f.Tri[i + 1] / h; // north from the south edge
        }
        benchmark::DoNotOptimize(uv.data());
    }
    st.counters["triangles"] = double(f.Tri.size() / 9);
}
BENCHMARK(BM_Drape_DirectAffine)->Unit(benchmark::kMillisecond)->Iterations(3);

// The window's frames through its view control on an off-screen panel of
// the same size: the view the window opens the model with, turned by a
// drag as a user's drag turns it (press, a move per frame, release); the
// frame as the window's paint draws it (lists, guide planes, axis cross)
// and waits for it to be done.
struct TTurning {
    TOffscreenGLPanel Panel{kWidth, kHeight};
    TViewModelCtrl Ctrl;
    std::unique_ptr<TShown> Shown;
    TVMCoarseView Coarse;
    TGLBitmapSup Labels;
    bool AllowCoarse = true, DrawModel = true;
    double CoarseBuild = 0;
    int X = kWidth / 2;
    TTurning() {
        Panel.OnInit = [](TGLPanelBase&) { InitModelViewContext(); };
        Panel.OnPaint = [this](TGLPanelBase&, bool Offscreen) { Frame(Offscreen); };
        Panel.MakeCurrent();
        Shown = Open(File().Path);
        if (!Shown)
            return;
        // The window's view of a model it opens.
        const double* r = Shown->Lists.ShapeRect;
        const TVMHeightRange& h = Shown->Lists.Range;
        Ctrl.Init(&Panel);
        Ctrl.SetViewData(std::max(std::fabs(r[0]), std::fabs(r[2])),
                         std::max(std::fabs(r[1]), std::fabs(r[3])), (h.Low + h.High) * 0.5 - h.Low);
        Ctrl.ClearViewModel();
        Ctrl.SetIsLight(true);
        TLu3DViewGuideStyleList& g = Shown->Lux->GuideStyles();
        if (g.FirstTime) {
            g.FirstTime = false;
            if (TLu3DViewGuideStyle* face = g.GuideFace())
                face->Value = h.Low;
        }
        // The coarse copy, made and uploaded before any frame is timed.
        auto t = std::chrono::steady_clock::now();
        Coarse.Start(Shown->Data);
        Coarse.Wait();
        CoarseBuild = Since(t);
        Coarse.Upload(Shown->GL, true, true);
        Panel.ReleaseContext();
        Ctrl.OnResize(); // takes the panel's size and paints
    }
    void Frame(bool Offscreen) {
        TFpuGuard fpu;
        Ctrl.ResetViewModel();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (DrawModel) {
            const bool coarse = AllowCoarse && Ctrl.IsDown() && !Offscreen;
            CallDisplayData(Shown->Data, Coarse.Lists(coarse, Shown->GL, true, true), true, false);
        }
        TVMGuideFrame g;
        std::copy(std::begin(Shown->Lists.ShapeRect), std::end(Shown->Lists.ShapeRect), g.ShapeRect);
        g.Low = Shown->Data.Range.Low;
        g.High = Shown->Data.Range.High;
        g.ZMid = Shown->Data.ZMid;
        DrawGuidePlanes(Shown->Lux->GuideStyles(), g, Labels);
        glClear(GL_DEPTH_BUFFER_BIT);
        Ctrl.PlotModelVector();
        glFinish();
    }
    // Frames of a drag, one per iteration, then the release's full frame.
    void Drag(benchmark::State& st) {
        Ctrl.StMouseDown(TMouseButton::mbLeft, 0, X, kHeight / 2);
        for (auto _ : st) {
            X += 3; // a degree of turn per frame
            Ctrl.MouseMove(0, X, kHeight / 2 + 1);
            Panel.PaintOpenGL();
        }
        Panel.MakeCurrent();
        st.counters["drawn"] = DrawnShare();
        st.counters["primitives"] =
            double(Coarse.LastCoarse() ? Coarse.CoarseLists().Triangles + Coarse.CoarseLists().Segments
                                       : Shown->GL.Triangles + Shown->GL.Segments);
        Panel.ReleaseContext();
        auto t = std::chrono::steady_clock::now();
        Ctrl.EdMouseDown(TMouseButton::mbLeft, 0, X, kHeight / 2 + 1); // repaints at full detail
        st.counters["release_frame_s"] = Since(t);
        st.counters["fps"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
    }
};

TTurning* Turning() {
    static TTurning* t = new TTurning(); // its lists live with the process
    return t->Shown ? t : nullptr;
}

double CoarseFps = 0;

// Frames while the user turns the model: the coarse copy.
void BM_RotatingFrame(benchmark::State& st) {
    TTurning* t = Turning();
    if (!t || !t->Coarse.Ready()) {
        st.SkipWithError(t ? "no coarse copy was made" : "the model file did not open");
        return;
    }
    t->AllowCoarse = t->DrawModel = true;
    auto start = std::chrono::steady_clock::now();
    t->Drag(st);
    CoarseFps = double(st.iterations()) / Since(start);
    st.counters["coarse_build_s"] = t->CoarseBuild;
    st.counters["coarse_triangles"] = double(t->Coarse.Data()->Triangles);
    st.counters["coarse_segments"] = double(t->Coarse.Data()->Segments);
}
BENCHMARK(BM_RotatingFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The reference: the same drag drawing the full model (as before the copy).
void BM_RotatingFrame_FullModel(benchmark::State& st) {
    TTurning* t = Turning();
    if (!t) {
        st.SkipWithError("the model file did not open");
        return;
    }
    t->AllowCoarse = false;
    t->DrawModel = true;
    auto start = std::chrono::steady_clock::now();
    t->Drag(st);
    const double fps = double(st.iterations()) / Since(start);
    if (CoarseFps > 0)
        st.counters["coarse_vs_full"] = CoarseFps / fps;
    t->AllowCoarse = true;
}
BENCHMARK(BM_RotatingFrame_FullModel)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The reference as this benchmark measured it before the window's path:
// the full lists turned by the bench's own view about the model's middle.
void BM_RotatingFrame_FullModelOwnView(benchmark::State& st) {
    TTurning* t = Turning();
    if (!t) {
        st.SkipWithError("the model file did not open");
        return;
    }
    t->Panel.MakeCurrent();
    double angle = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : st) {
        SetupView(angle += 3, t->Shown->CX, t->Shown->CY);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        CallDisplayData(t->Shown->Data, t->Shown->GL, true, false);
        glFinish();
    }
    const double fps = double(st.iterations()) / Since(start);
    st.counters["drawn"] = DrawnShare();
    t->Panel.ReleaseContext();
    if (CoarseFps > 0)
        st.counters["coarse_vs_full"] = CoarseFps / fps;
    st.counters["fps"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RotatingFrame_FullModelOwnView)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// What a dragged frame costs besides the model: clear, guide planes, axis
// cross, waiting for the frame.
void BM_RotatingFrame_WithoutModel(benchmark::State& st) {
    TTurning* t = Turning();
    if (!t) {
        st.SkipWithError("the model file did not open");
        return;
    }
    t->DrawModel = false;
    t->Drag(st);
    t->DrawModel = true;
}
BENCHMARK(BM_RotatingFrame_WithoutModel)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// The reference: the same triangles (textured with one tile-sized texture)
// and line segments from vertex buffers.
void BM_RotatingFrame_DirectBuffers(benchmark::State& st) {
    const TModelFile& f = File();
    Context();
    static GLuint tri = 0, lines = 0, uvb = 0, tex = 0;
    if (!tri) {
        std::vector<float> uv;
        for (size_t i = 0; i + 2 < f.Tri.size(); i += 3) {
            uv.push_back(f.Tri[i] / float(kPhotoW * 0.25));
            uv.push_back(1 + f.Tri[i + 1] / float(kPhotoH * 0.25));
        }
        glGenBuffers(1, &tri);
        glBindBuffer(GL_ARRAY_BUFFER, tri);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(f.Tri.size() * sizeof(float)), f.Tri.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &uvb);
        glBindBuffer(GL_ARRAY_BUFFER, uvb);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uv.size() * sizeof(float)), uv.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &lines);
        glBindBuffer(GL_ARRAY_BUFFER, lines);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(f.Lines.size() * sizeof(float)), f.Lines.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        std::vector<uint8_t> px(size_t(2048) * 2048 * 4, 128);
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2048, 2048, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    double angle = 0;
    for (auto _ : st) {
        SetupView(angle += 3);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, tex);
        glColor3ub(255, 255, 255);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, tri);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, uvb);
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(f.Tri.size() / 3));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glBindBuffer(GL_ARRAY_BUFFER, lines);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glDrawArrays(GL_LINES, 0, GLsizei(f.Lines.size() / 3));
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDisableClientState(GL_VERTEX_ARRAY);
        glFinish();
    }
    st.counters["drawn"] = DrawnShare();
    st.counters["fps"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RotatingFrame_DirectBuffers)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

} // namespace

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("opening the file to the first frame, beside the direct path", "BM_OpenToFirstFrame",
                "BM_OpenToFirstFrame_Direct");
KEL_BENCH_RATIO("draping the surface over the photo tiles, beside the affine texture coordinates", "BM_Drape",
                "BM_Drape_DirectAffine");
KEL_BENCH_RATIO("a frame while turning (coarse copy), beside the full model from vertex buffers",
                "BM_RotatingFrame", "BM_RotatingFrame_DirectBuffers");
KEL_BENCH_RATIO("a frame while turning with the full model, beside the full model from vertex buffers",
                "BM_RotatingFrame_FullModel", "BM_RotatingFrame_DirectBuffers");
