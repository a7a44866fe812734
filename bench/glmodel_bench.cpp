// The 3D model's OpenGL output, off-screen through EGL on the machine's
// OpenGL (llvmpipe here) at 1280 x 720: a model of 2 M triangles (a terrain
// grid and extruded walls) compiled into a display list and drawn, beside
// the same triangles drawn by a direct immediate-mode loop and from a
// vertex buffer; and the scene record of that model written and read.
#define GL_GLEXT_PROTOTYPES 1
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include "core/base/Stream.h"
#include "engine/glview/GLOffscreen.h"
#include "viewer/scene3d/Kel3DModel.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace kel;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kGrid = 995;       // 995 x 1000 quads: 1.99 M triangles
constexpr int kWallSteps = 2500; // 4 walls of 2500 quads: 20 000 triangles

double Height(int i, int j) {
    return 2.0 * std::sin(i * 0.02) * std::cos(j * 0.015);
}

// The terrain grid as quads over shared vertices, the walls as extrusions.
std::unique_ptr<TKel3DModel> BuildModel() {
    auto m = std::make_unique<TKel3DModel>();
    m->SetReverseXY(false);
    m->SetBaseColor(1, RGBTriple(90, 160, 70));
    m->SetBaseColor(2, RGBTriple(180, 180, 170));
    const int nx = kGrid + 1, ny = 1001;
    m->SetCapacity(nx * ny + 16);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            m->AddPoint(i, j, Height(i, j), 0);
    std::vector<TM3DPoint> q(4);
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            const std::int32_t v = j * nx + i;
            q[0].VertexIndex = v;
            q[1].VertexIndex = v + 1;
            q[2].VertexIndex = v + 1 + nx;
            q[3].VertexIndex = v + nx;
            m->AddFace(q, 1, -1);
        }
    // Four walls along the grid's edges: bottom and top section lines.
    for (int w = 0; w < 4; ++w) {
        TMakePolyline bottom, top;
        for (int k = 0; k <= kWallSteps; ++k) {
            const double t = static_cast<double>(k) / kWallSteps;
            const double x = w < 2 ? t * kGrid : (w == 2 ? 0.0 : kGrid);
            const double y = w < 2 ? (w == 0 ? 0.0 : 1000.0) : t * 1000.0;
            bottom.AddPoint(x, y, 0.0);
            top.AddPoint(x, y, 6.0);
        }
        m->AddExtrude(bottom, top, 2, FaceBit(defExtFace));
    }
    return m;
}

std::size_t TriangleCount() {
    return static_cast<std::size_t>(kGrid) * 1000 * 2 + 4u * kWallSteps * 2;
}

struct TScene {
    std::unique_ptr<TEglOffscreen> Ctx;
    std::unique_ptr<TKel3DModel> Model;
    GLuint List = 0;
    double CompileSeconds = 0;
    // The same triangles as flat arrays: position and normal per corner.
    std::vector<float> Interleaved;
    GLuint Vbo = 0;
};

void SetupView() {
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-10, kGrid + 10, -10, 1010, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
}

TScene& Scene() {
    static TScene* scene = [] {
        auto* s = new TScene;
        s->Ctx = std::make_unique<TEglOffscreen>(kWidth, kHeight);
        s->Ctx->MakeCurrent();
        SetupView();
        s->Model = BuildModel();
        glEnableClientState(GL_VERTEX_ARRAY);
        const auto t0 = std::chrono::steady_clock::now();
        s->List = glGenLists(1);
        glNewList(s->List, GL_COMPILE);
        s->Model->MakeGLObject();
        glEndList();
        glFinish();
        s->CompileSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Flat triangles with the corner normals the model computes.
        s->Interleaved.reserve(TriangleCount() * 3 * 6);
        for (int c = 1; c <= 2; ++c)
            for (const auto& f : s->Model->FaceList(c)) {
                const auto& idx = f->VertexIdx;
                for (std::size_t t = 1; t + 1 < idx.size(); ++t)
                    for (std::size_t k : {std::size_t{0}, t, t + 1}) {
                        const TPointX& p = *s->Model->GetVertex(idx[k]);
                        const TPointX& prev = *s->Model->GetVertex(idx[(k + idx.size() - 1) % idx.size()]);
                        const TPointX& next = *s->Model->GetVertex(idx[(k + 1) % idx.size()]);
                        const TPointX a = next - p, b = prev - p;
                        const double nx = a.dY * b.dZ - a.dZ * b.dY, ny = a.dZ * b.dX - a.dX * b.dZ,
                                     nz = a.dX * b.dY - a.dY * b.dX;
                        const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
                        const double inv = len >= 1e-6 ? 1.0 / len : 1.0;
                        for (double v : {p.dX, p.dY, p.dZ, nx * inv, ny * inv, nz * inv})
                            s->Interleaved.push_back(static_cast<float>(v));
                    }
            }
        glGenBuffers(1, &s->Vbo);
        glBindBuffer(GL_ARRAY_BUFFER, s->Vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s->Interleaved.size() * sizeof(float)),
                     s->Interleaved.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return s;
    }();
    scene->Ctx->MakeCurrent();
    return *scene;
}

void Frame(benchmark::State& st, void (*draw)(TScene&)) {
    TScene& s = Scene();
    for (auto _ : st) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw(s);
        glFinish();
    }
    st.counters["fps"] =
        benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
    st.counters["triangles"] = static_cast<double>(s.Interleaved.size() / 18);
}

void BM_Compile_DisplayList(benchmark::State& st) {
    TScene& s = Scene();
    for (auto _ : st) {
        glEnableClientState(GL_VERTEX_ARRAY);
        const GLuint list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        s.Model->MakeGLObject();
        glEndList();
        glFinish();
        glDeleteLists(list, 1);
    }
    st.counters["first_compile_s"] = s.CompileSeconds;
}
BENCHMARK(BM_Compile_DisplayList)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference: the same triangles sent straight into a display list, one
// glBegin per 128 quads, without the model's face walk and normal computation.
void BM_Compile_DirectCalls(benchmark::State& st) {
    TScene& s = Scene();
    const float* data = s.Interleaved.data();
    const std::size_t n = s.Interleaved.size() / 6;
    for (auto _ : st) {
        const GLuint list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        const float* v = data;
        for (std::size_t k = 0; k < n; k += 768) {
            glBegin(GL_TRIANGLES);
            for (std::size_t e = std::min(n, k + 768); v < data + 6 * e; v += 6) {
                glNormal3fv(v + 3);
                glVertex3fv(v);
            }
            glEnd();
        }
        glEndList();
        glFinish();
        glDeleteLists(list, 1);
    }
}
BENCHMARK(BM_Compile_DirectCalls)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Frame_DisplayList(benchmark::State& st) {
    Frame(st, [](TScene& s) { glCallList(s.List); });
}
BENCHMARK(BM_Frame_DisplayList)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_Frame_Immediate(benchmark::State& st) {
    Frame(st, [](TScene& s) {
        const float* v = s.Interleaved.data();
        const std::size_t n = s.Interleaved.size() / 6;
        glColor3ub(90, 160, 70);
        glBegin(GL_TRIANGLES);
        for (std::size_t k = 0; k < n; ++k, v += 6) {
            glNormal3fv(v + 3);
            glVertex3fv(v);
        }
        glEnd();
    });
}
BENCHMARK(BM_Frame_Immediate)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_Frame_VertexBuffer(benchmark::State& st) {
    Frame(st, [](TScene& s) {
        glColor3ub(90, 160, 70);
        glBindBuffer(GL_ARRAY_BUFFER, s.Vbo);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), nullptr);
        glNormalPointer(GL_FLOAT, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(s.Interleaved.size() / 6));
        glDisableClientState(GL_NORMAL_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    });
}
BENCHMARK(BM_Frame_VertexBuffer)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_SceneRecord_Write(benchmark::State& st) {
    TScene& s = Scene();
    std::int64_t bytes = 0;
    for (auto _ : st) {
        TMemoryStream out;
        s.Model->Road3DSaveToStream(out);
        bytes += out.Size();
        benchmark::DoNotOptimize(out.Bytes().data());
    }
    st.SetBytesProcessed(bytes);
}
BENCHMARK(BM_SceneRecord_Write)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SceneRecord_Read(benchmark::State& st) {
    TScene& s = Scene();
    TMemoryStream out;
    s.Model->Road3DSaveToStream(out);
    std::int64_t bytes = 0;
    for (auto _ : st) {
        out.SetPosition(0);
        TKel3DModel m;
        m.Road3DLoadFromStream(out);
        bytes += out.Size();
        benchmark::DoNotOptimize(m.VertexCount());
    }
    st.SetBytesProcessed(bytes);
}
BENCHMARK(BM_SceneRecord_Read)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("compiling the model, display list beside direct calls", "BM_Compile_DisplayList",
                "BM_Compile_DirectCalls");
KEL_BENCH_RATIO("a frame from the display list, beside the immediate-mode loop", "BM_Frame_DisplayList",
                "BM_Frame_Immediate");
KEL_BENCH_RATIO("a frame from the display list, beside the vertex buffer", "BM_Frame_DisplayList",
                "BM_Frame_VertexBuffer");
