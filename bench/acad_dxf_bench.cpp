// 200k canvas primitives (120k lines, 30k arcs, 30k five-point polylines,
// 20k texts) drawn through the CAD canvas into the DXF document and saved
// as DXF 2018, against the same entities with the same attributes written
// straight through the DXF backend of the DWG writing side and saved.
// Target: the canvas path at most 1.3 times the backend's time.
#include "BenchFolder.h"
#include "Ratio.h"

#include "platform/dwgate/DwgateWriter.h"
#include "platform/sys/Codec.h"
#include "viewer/autocad/AcadCanvas.h"
#include "viewer/autocad/AcadDxfDocument.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

using namespace kel;

constexpr int kLines = 120000, kArcs = 30000, kPolys = 30000, kTexts = 20000;

std::string OutFile(const char* name) {
    return (kelbench::RunFolder() / name).string();
}

void DrawThroughCanvas(const std::string& file) {
    TAcadDxfDocument doc;
    TAcadCanvas c(doc);
    TBlockSpInfo sp{1000, 0, 0, 0, 0, 0};
    c.addBlockSp(5, "m", 1, &sp); // plain axes: points pass unchanged
    c.BlockNo = 5;
    const int layer = c.addLayer("L", 3, 0);
    c.addSXFLineStyle(0, "s", 1024, 35, 0, nullptr, 0);
    c.MakeAcadTable(nullptr, nullptr);
    c.SetCurBlock("", 1);
    c.SetLayerNo(layer);
    c.Color = 3;
    c.TextColor = 5;
    c.StrBase = 10;
    c.SetFontFact(1.0);
    for (int i = 0; i < kLines; ++i)
        c.PlotLine(i, 0, i + 0.5, 10);
    for (int i = 0; i < kArcs; ++i)
        c.PlotArc(i, 50, 3, 0, 1.5, 0);
    TPointX pts[5];
    for (int i = 0; i < kPolys; ++i) {
        for (int k = 0; k < 5; ++k)
            pts[k] = TPointX(i + k * 0.2, 100 + k, 0);
        c.PlotPolyLine(5, pts);
    }
    for (int i = 0; i < kTexts; ++i)
        c.PlotTextZ(i, 200, 0, 0, 2.5, "No.1");
    doc.SaveAs(file);
}

void DrawThroughBackend(const std::string& file) {
    auto w = NewDxfDwgateWriter();
    w->odaSetRaiseProc(OdaRaiseError);
    TOdaHandle h = w->odaCreateDWG();
    w->odaSetInsUnits(h, 4);
    w->odaSetColorNo(h, 0, 3);
    w->odaSetLineType(h, 0, u"Continuous");
    w->odaAddLayer(h, u"L", 0);
    w->odaOpenModelSpace(h);
    auto attrs = [&](uint32_t color) {
        w->odaSetLayer(h, 0, u"L");
        w->odaSetColorNo(h, 0, color);
        w->odaSetLineType(h, 0, u"Continuous");
        w->odaSetLineWeight(h, 0, 35);
        w->odaSetLinetypeScale(h, 1.0);
    };
    for (int i = 0; i < kLines; ++i) {
        attrs(3);
        const TOdaPoint a{double(i), 0, 0}, b{i + 0.5, 10, 0};
        w->odaAddLine(h, &a, &b);
    }
    for (int i = 0; i < kArcs; ++i) {
        attrs(3);
        const TOdaPoint c{double(i), 50, 0};
        w->odaAddArc(h, &c, 3, 0, 1.5, 0);
    }
    TOdaPoint pts[5];
    for (int i = 0; i < kPolys; ++i) {
        attrs(3);
        for (int k = 0; k < 5; ++k)
            pts[k] = {i + k * 0.2, 100.0 + k, 0};
        w->odaAddPolyline2d(h, 5, pts, 0, 0, 0);
    }
    for (int i = 0; i < kTexts; ++i) {
        attrs(5);
        w->odaSetTextStyle(h, 0, u"Standard");
        const TOdaPoint p{double(i), 200, 0};
        w->odaAddText(h, &p, 0, 2.5, 1.0, 10, u"No.1");
    }
    w->odaSaveFile(h, Utf8ToUtf16(file).c_str(), kOdaVer2018, kOdaSaveDxf);
    OdaReleaseHandle(*w, h);
}

void BM_CanvasIntoDxfDocument(benchmark::State& state) {
    const std::string f = OutFile("kel_acad_canvas_bench.dxf");
    for (auto _ : state)
        DrawThroughCanvas(f);
    state.SetItemsProcessed(state.iterations() * (kLines + kArcs + kPolys + kTexts));
    std::filesystem::remove(f);
}
BENCHMARK(BM_CanvasIntoDxfDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DxfBackendDirect(benchmark::State& state) {
    const std::string f = OutFile("kel_acad_backend_bench.dxf");
    for (auto _ : state)
        DrawThroughBackend(f);
    state.SetItemsProcessed(state.iterations() * (kLines + kArcs + kPolys + kTexts));
    std::filesystem::remove(f);
}
BENCHMARK(BM_DxfBackendDirect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

KEL_BENCH_RATIO("200k canvas primitives into the DXF document, over the DXF backend direct (target <= 1.3)",
                "BM_CanvasIntoDxfDocument", "BM_DxfBackendDirect");

} // namespace
