// A ground drawing placed in a road scene: 10^6 surface faces (filled by a
// stand-in of the ground builder), 10^6 cloud points and 10^4 contours of 50
// points. Model building from the drawing's figures; the 3D scene form
// written and read (MB/s, against copying the same bytes); and compiling
// the item's display lists on the off-screen OpenGL (llvmpipe here).
#include "Ratio.h"
#include "viewer/roadmodel/RDDOVList.h"

#include "core/base/Stream.h"
#include "engine/glview/GLOffscreen.h"
#include "engine/glview/GLPanel.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

using namespace kel;

// The face count is split into squares of two triangles each, so it should stay even.
constexpr int kFaces = 1000000, kPoints = 1000000, kContours = 10000;

// All figures are made in the constructor and handed out by reference, the cloud first and then
// the contours. A receiver that keeps a figure beyond the drawing's life must copy it.
class TBigDrawing : public IRDDovDrawing {
public:
    TDovSceneFigure cloud;
    std::vector<TDovSceneFigure> contours;
    TBigDrawing() {
        cloud.Type = kDovPointCloud;
        cloud.nAllowZ = 2;
        cloud.Points.resize(kPoints);
        // One colour entry per point, so this vector must stay as long as Points.
        cloud.PointColors.resize(kPoints, 3);
        // The points form a 1000 x 1000 grid: i = 123456 gives 456, 123 and, from the remainder
        // 24, a height of 2.4. The division by 1000 is done on integers, before the
        // multiplication, which is what keeps each row at one whole value.
        for (int i = 0; i < kPoints; ++i)
            cloud.Points[static_cast<std::size_t>(i)] = {i % 1000 * 1.0, i / 1000 * 1.0, (i % 37) * 0.1};
        contours.resize(kContours);
        for (int c = 0; c < kContours; ++c) {
            TDovSceneFigure& f = contours[static_cast<std::size_t>(c)];
            f.Type = kDovPolyline;
            // The two contour layers alternate, 5,000 lines each, and the colours run from 1 to 8.
            f.Layer = c % 2 ? kLayerHiContour : kLayerLwContour;
            f.nAllowZ = 2;
            f.nColor = 1 + c % 8;
            // Each contour keeps one height, c * 0.01, along its 50 points; 10,000 contours make
            // 500,000 points.
            for (int k = 0; k < 50; ++k)
                f.Points.push_back({c * 0.1, k * 2.0, c * 0.01});
        }
    }
    void EnumFigures(const std::function<void(const TDovSceneFigure&)>& Proc) override {
        Proc(cloud);
        for (const auto& f : contours)
            Proc(f);
    }
};

class TServices : public IRDDovServices {
public:
    std::unique_ptr<IRDDovDrawing> LoadDrawing(const std::string&) override {
        // Each call makes a complete new drawing, owned by the caller.
        return std::make_unique<TBigDrawing>();
    }
    bool IncludeTin(const std::string&) override { return true; }
    bool LoadMeshes(const std::string&, TDwaDelaunayList&) override { return true; }
    // A 1000 x 500 grid of squares, two faces each.
    void MakeRDDov1(TKel3DModel_RDDOV& m, const std::string&, IRDDovDrawing&) override {
        m.SetAutoSharePoint(false);
        for (int i = 0; i < kFaces / 2; ++i) {
            // The integer division gives the row: i = 1500 lies at x = 500, y = 1. Both triangles
            // contain the diagonal from (x, y) to (x + 1, y + 1) and run counter-clockwise seen
            // from above, so their normals agree.
            const double x = i % 1000, y = i / 1000;
            m.AddFace({M3DPoint(x, y, 0), M3DPoint(x + 1, y, 0), M3DPoint(x + 1, y + 1, 0)}, m.FRdDOVColor,
                      -1);
            m.AddFace({M3DPoint(x, y, 0), M3DPoint(x + 1, y + 1, 0), M3DPoint(x, y + 1, 0)}, m.FRdDOVColor,
                      -1);
        }
    }
    void MakeRDDov2(TKel3DModel_RDDOV&, const std::string&, IRDDovDrawing&) override {}
};

// Every plot switch is on, so surface, points, shapes and contours are all asked for. The
// remaining methods supply no file data and leave the lists passed to them unchanged.
struct TOwner : IRDDovOwner {
    bool PointSize() const override { return false; }
    bool PlotSurface() const override { return true; }
    bool PlotPoint() const override { return true; }
    bool PlotShape() const override { return true; }
    bool PlotContour() const override { return true; }
    std::int32_t DovColor() const override { return 0x808080; }
    TACOperation ACOperation() const override { return TACOperation::acoNormal; }
    TDataFileCtl* GetProjectFileDataCtl(const std::string&) override { return nullptr; }
    void MakeInnerListPolygon(TPolylineList&, const TPolylineList*) override {}
    void MakeInterArea(TPolylineList&) override {}
    void MakeNoriEdgeList(TPolylineList&, const TPolylineList&) override {}
    void AddRouteNoriEdges3(TPolylineList&) override {}
};

struct TScene {
    // The owner and the services must be declared before the list: its initializer takes their
    // addresses, and members are destroyed in reverse order, so both outlive it.
    TOwner owner;
    TServices services;
    TRDDOVList list{nullptr, nullptr, &owner, true, &services};
    // Item() relies on this one entry at index 0.
    TScene() { list.Add(); }
    TRDDOVData& Item() { return list.GetItems(0); }
};

TScene& Built() {
    static std::unique_ptr<TScene> s;
    // The model is made on the first call only. The benchmarks that share this scene call it
    // before their timed loops, so its building is in none of their times.
    if (!s) {
        s = std::make_unique<TScene>();
        s->Item().MakeObjectModel();
    }
    return *s;
}

void BM_MakeRdDOV(benchmark::State& st) {
    // A scene of its own, so rebuilding the model here leaves the shared one untouched.
    TScene s;
    for (auto _ : st)
        s.Item().MakeObjectModel();
    st.counters["faces"] = kFaces;
}
BENCHMARK(BM_MakeRdDOV)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SceneFormWrite(benchmark::State& st) {
    TScene& s = Built();
    std::int64_t bytes = 0;
    for (auto _ : st) {
        TMemoryStream m;
        s.list.Road3DSaveToStream(m);
        // Assigned, not added up: each pass writes the same scene, so the size of one is
        // multiplied by the number of iterations below.
        bytes = m.Size();
    }
    st.SetBytesProcessed(bytes * st.iterations());
}
BENCHMARK(BM_SceneFormWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SceneFormRead(benchmark::State& st) {
    TScene& s = Built();
    TMemoryStream m;
    s.list.Road3DSaveToStream(m);
    for (auto _ : st) {
        TOwner o;
        // This list gets no services, unlike the one in TScene. It is declared after its owner and
        // so destroyed before it, and its creation and destruction are part of the time.
        TRDDOVList back(nullptr, nullptr, &o, true);
        m.SetPosition(0);
        back.Road3DLoadFromStream(m);
        benchmark::DoNotOptimize(back.Count());
    }
    st.SetBytesProcessed(m.Size() * st.iterations());
}
BENCHMARK(BM_SceneFormRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference: copying the same number of bytes.
void BM_CopySameBytes(benchmark::State& st) {
    TScene& s = Built();
    TMemoryStream m;
    s.list.Road3DSaveToStream(m);
    std::vector<std::uint8_t> dst;
    for (auto _ : st) {
        // The first pass allocates the buffer; later ones reuse its capacity and only copy.
        dst.assign(m.Bytes().begin(), m.Bytes().end());
        benchmark::DoNotOptimize(dst.data());
    }
    st.SetBytesProcessed(m.Size() * st.iterations());
}
BENCHMARK(BM_CopySameBytes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CompileDisplayLists(benchmark::State& st) {
    // Tested before Built(), so no scene is made for this benchmark when there is nothing to draw
    // on.
    if (!TEglOffscreen::Available()) {
        st.SkipWithError("no off-screen OpenGL");
        return;
    }
    TScene& s = Built();
    TOffscreenGLPanel panel(64, 64);
    // The shared scene outlives this local panel, so the pointer set here has to be cleared again
    // before the function returns.
    s.Item().FGLPanel = &panel;
    for (auto _ : st)
        s.Item().MakeGLObject(TDrawType::dtFace);
    // The lists are freed while the item still points to the panel they were compiled for;
    // clearing the pointer first would leave this call without it.
    s.Item().FreeGLLists();
    s.Item().FGLPanel = nullptr;
}
BENCHMARK(BM_CompileDisplayLists)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("writing the 3D scene form, beside copying the same bytes", "BM_SceneFormWrite",
                "BM_CopySameBytes");
// Reading and writing are both set against the same copy benchmark, which works on the bytes of
// the same saved scene.
KEL_BENCH_RATIO("reading the 3D scene form, beside copying the same bytes", "BM_SceneFormRead",
                "BM_CopySameBytes");
