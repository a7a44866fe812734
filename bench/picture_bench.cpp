// A 4000 x 3000 picture of the 10 km drive scene (the road viewer's
// 1280 x 720 window), off-screen through EGL on the machine's OpenGL
// (llvmpipe here), as the picture output makes it: the scene's lists
// compiled in the off-screen context, 48 tiles of 512 x 512 rendered,
// read back and collected in the big bitmap, then written as BMP or PNG
// (compression level 9). Each iteration also runs the reference, in turn
// with ours: one plain off-screen render and readback of the same
// 4000 x 3000 pixels without tiling (one pass, one viewport, one read).
// Counters: tiles/s of the tiled render, the render, encoding and
// reference times (s) apart, and the tiled render against the reference.
// The Time column covers ours and the reference together.
#include "DriveScene.h"

#include "viewer/roadview/PictureOutput.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace kel;
using namespace kel::bench;

constexpr int kPicW = 4000, kPicH = 3000;

double Seconds(std::chrono::steady_clock::time_point a) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

// The share of picture pixels that are not the sky (the scene is there).
double ScenePct(const TBigBitmap& bb, std::uint32_t back) {
    std::size_t n = 0;
    for (int y = 0; y < bb.Height(); ++y) {
        const auto* row = static_cast<const std::uint8_t*>(bb.Scanline(y));
        for (int x = 0; x < bb.Width(); ++x)
            n += row[3 * x] != ((back >> 16) & 0xFF) || row[3 * x + 1] != ((back >> 8) & 0xFF) ||
                 row[3 * x + 2] != (back & 0xFF);
    }
    return 100.0 * static_cast<double>(n) / (static_cast<double>(bb.Width()) * bb.Height());
}

void Picture(benchmark::State& state, TPictureType type) {
    if (Skip(state))
        return;
    TDriveScene s;
    s.Open(SettingsFile());
    double at = s.Geo.Line.L.back() / 3;
    s.HookOffscreen(&at, static_cast<double>(kPicW) / kPicH);
    TPanelOffscreenView view(s.Panel);
    const std::string file = (std::filesystem::temp_directory_path() /
                              (type == TPictureType::Png ? "kel_picture_bench.png" : "kel_picture_bench.bmp"))
                                 .string();
    const double tiles = static_cast<double>(TileList(TBounds{0, 0, kPicW, kPicH}).size());
    double render = 0, encode = 0, ref = 0, pct = 0;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        TBigBitmap bb;
        RenderToBigBitmap(view, kPicW, kPicH, bb);
        render += Seconds(t);
        t = std::chrono::steady_clock::now();
        if (type == TPictureType::Png)
            WritePicturePNG(bb, file);
        else
            WritePictureBMP(bb, file);
        encode += Seconds(t);
        if (pct == 0)
            pct = ScenePct(bb, s.Back);

        // The reference: the same pixels in one untiled pass.
        t = std::chrono::steady_clock::now();
        view.BeginOffscreen(kPicW, kPicH);
        const gdi::TDIBSectionRec* dib = view.RenderPart(kPicW, kPicH, 0, 0, kPicW, kPicH);
        benchmark::DoNotOptimize(dib);
        view.EndOffscreen();
        ref += Seconds(t);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["tiles_per_s"] = tiles * n / render;
    state.counters["render_s"] = render / n;
    state.counters["encode_s"] = encode / n;
    state.counters["picture_s"] = (render + encode) / n;
    state.counters["ref_untiled_s"] = ref / n;
    state.counters["tiled_vs_untiled"] = render / ref;
    state.counters["scene_pixels_pct"] = pct;
    if (!std::getenv("KEL_BENCH_KEEP"))
        std::remove(file.c_str());
}

void BM_Picture4000x3000Bmp(benchmark::State& state) {
    Picture(state, TPictureType::Bmp);
}
BENCHMARK(BM_Picture4000x3000Bmp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Picture4000x3000Png(benchmark::State& state) {
    Picture(state, TPictureType::Png);
}
BENCHMARK(BM_Picture4000x3000Png)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
