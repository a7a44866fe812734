// The DWG writer's model output saved as DXF of release 2018 through the
// DXF backend of the DWG library's writing side: one surface of 500k
// triangles gathered into polyface meshes of at most 32767 faces, 200k 3D
// polylines and 50k texts, end to end into a file (bytes per second), and
// the mesh building and splitting alone (faces per second). The same
// entities through ezdxf's document path (ezdxf.new('R2018') ... saveas)
// are timed by bench/tools/ezdxf_dwg_write.py for the ratio.
#include "BenchFolder.h"
#include "export/dwg/DwgShapeParam.h"
#include "platform/dwgate/DwgateWriter.h"
#include "platform/sys/Codec.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace kel;

constexpr int kGridX = 500, kGridY = 500; // 2 x 500 x 500 = 500k triangles
constexpr int kPolylines = 200000, kTexts = 50000;

// Counts the meshes' faces and drops them.
class TCountingWriter : public TRecordingDwgateWriter {
public:
    int64_t Faces = 0, Meshes = 0;
    void odaAddPolyFaceMesh(TOdaHandle, int32_t, const TOdaPoint*, int32_t faceCount,
                            const int32_t*) override {
        Faces += faceCount;
        ++Meshes;
    }
    void odaSetLayer(TOdaHandle, int32_t, const char16_t*) override {}
    void odaSetColorNo(TOdaHandle, int32_t, uint32_t) override {}
    void odaSetBackColorNo(TOdaHandle, int32_t, uint32_t) override {}
};

TDwaPolyFaceMeshKey SurfaceKey() {
    TOdaShapeHeadParam p;
    p.GetShapeParam({}, nullptr, nullptr, u"TIN", TSetLine{}, 7);
    TDwaPolyFaceMeshKey k;
    k.Init(p, 0);
    return k;
}

void AddSurface(TDwaPolyFaceMesh& m) {
    for (int i = 0; i < kGridX; ++i)
        for (int j = 0; j < kGridY; ++j) {
            auto z = [](int x, int y) { return 0.01 * x + 0.02 * y; };
            const TPointX a(i, j, z(i, j)), b(i + 1, j, z(i + 1, j)), c(i + 1, j + 1, z(i + 1, j + 1)),
                d(i, j + 1, z(i, j + 1));
            const TPointX t1[3] = {a, b, c}, t2[3] = {a, c, d};
            m.Add3DFace(3, t1);
            m.Add3DFace(3, t2);
        }
}

void BM_MeshBuildAndSplit(benchmark::State& state) {
    int64_t faces = 0;
    for (auto _ : state) {
        TDwaPolyFaceMesh mesh(SurfaceKey());
        AddSurface(mesh);
        TCountingWriter w;
        mesh.WritePolyFaceMesh(w, 1);
        faces = w.Faces;
        benchmark::DoNotOptimize(w.Meshes);
    }
    if (faces != 2LL * kGridX * kGridY)
        state.SkipWithError("faces lost");
    state.counters["faces/s"] =
        benchmark::Counter(double(faces) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MeshBuildAndSplit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ModelOutputAC1032(benchmark::State& state) {
    const std::string file = (kelbench::RunFolder() / "kel_dwg_dxf_bench.dxf").string();
    const std::u16string file16 = Utf8ToUtf16(file);
    int64_t bytes = 0;
    for (auto _ : state) {
        auto w = NewDxfDwgateWriter();
        w->odaSetRaiseProc(OdaRaiseError);
        const TOdaHandle h = w->odaCreateDWG();
        w->odaSetInsUnits(h, 6);
        w->odaOpenModelSpace(h);
        TDwaPolyFaceMesh mesh(SurfaceKey());
        AddSurface(mesh);
        mesh.WritePolyFaceMesh(*w, h);
        w->odaSetLayer(h, 0, u"線");
        TOdaPoint pts[5];
        for (int i = 0; i < kPolylines; ++i) {
            for (int k = 0; k < 5; ++k)
                pts[k] = {i * 0.5 + k, k * 1.25, 10.0 + k * 0.1};
            w->odaAddPolyline(h, 5, pts, 0, 0);
        }
        w->odaSetLayer(h, 0, u"文字");
        for (int i = 0; i < kTexts; ++i) {
            const TOdaPoint p{i * 2.0, 100.0, 0};
            w->odaAddText(h, &p, 0.5, 2.5, 1.0, 10, u"測点 No.123+45.678");
        }
        w->odaZoomExtents(h);
        w->odaSaveFile(h, file16.c_str(), kOdaVer2018, kOdaSaveDxf);
        w->odaDestroyDWG(h);
        bytes = int64_t(std::filesystem::file_size(file));
    }
    state.SetBytesProcessed(bytes * int64_t(state.iterations()));
    state.counters["MB"] = double(bytes) / 1e6;
    std::remove(file.c_str());
}
BENCHMARK(BM_ModelOutputAC1032)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
