// PDF page rendering through the DWG and PDF library's backend beside
// pdftoppm (poppler-utils) on the same page: an A1 page of 50,000 vector
// strokes and one embedded image (fixed seed), rendered at 300 dpi. The
// first run compares the pixels of both and reports where they differ; the reference's time
// includes writing its PPM file, the part of it that is not rendering.
#include "Ratio.h"
#include "platform/dwgate/Dwgate.h"

#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path& Dir() {
    static const fs::path d = [] {
        fs::path p = fs::temp_directory_path() / ("kel_pdf_bench_" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p;
    }();
    return d;
}

// A1 portrait: 594 x 841 mm = 1684 x 2384 pt.
const std::string& PagePdf() {
    static const std::string file = [] {
        const std::string f = (Dir() / "a1.pdf").string();
        cairo_surface_t* s = cairo_pdf_surface_create(f.c_str(), 1684, 2384);
        cairo_t* c = cairo_create(s);
        std::mt19937 rng(20261228);
        std::uniform_real_distribution<double> x(0, 1684), y(0, 2384), d(-60, 60), w(0.2, 2.0), col(0, 1);
        for (int i = 0; i < 50000; ++i) {
            const double x0 = x(rng), y0 = y(rng);
            cairo_set_source_rgb(c, col(rng), col(rng), col(rng));
            cairo_set_line_width(c, w(rng));
            cairo_move_to(c, x0, y0);
            cairo_line_to(c, x0 + d(rng), y0 + d(rng));
            cairo_stroke(c);
        }
        cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1000, 700);
        uint32_t* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(img));
        const int stride = cairo_image_surface_get_stride(img) / 4;
        for (int yy = 0; yy < 700; ++yy)
            for (int xx = 0; xx < 1000; ++xx)
                px[yy * stride + xx] =
                    uint32_t((xx * 255 / 999) << 16 | (yy * 255 / 699) << 8 | ((xx ^ yy) & 255));
        cairo_surface_mark_dirty(img);
        cairo_save(c);
        cairo_translate(c, 200, 300);
        cairo_scale(c, 0.72, 0.72); // 100 dpi
        cairo_set_source_surface(c, img, 0, 0);
        cairo_paint(c);
        cairo_restore(c);
        cairo_surface_destroy(img);
        cairo_destroy(c);
        cairo_surface_finish(s);
        cairo_surface_destroy(s);
        return f;
    }();
    return file;
}

struct TRendered {
    int W = 0, H = 0;
    std::vector<uint8_t> Rgb;
};

TRendered Ours() {
    static auto gate = kel::NewSystemDwgate();
    kel::TPdfDoc doc = 0;
    TRendered r;
    if (gate->pdfCreateDoc(doc, PagePdf(), std::nullopt) != kel::kPdfOk ||
        gate->pdfOpenPage(doc, 0) != kel::kPdfOk)
        return r;
    kel::TPdfBitmap b = 0;
    if (gate->pdfRenderBitmap_dpi(doc, b, 300, 1) == kel::kPdfOk) {
        r.W = gate->pdfBitmap_GetWidth(b);
        r.H = gate->pdfBitmap_GetHeight(b);
        const int stride = gate->pdfBitmap_GetStride(b);
        const uint8_t* p = gate->pdfBitmap_GetBuffer(b);
        r.Rgb.resize(size_t(r.W) * size_t(r.H) * 3);
        for (int y = 0; y < r.H; ++y)
            for (int x = 0; x < r.W; ++x) {
                const uint8_t* s = p + size_t(y) * size_t(stride) + size_t(x) * 4;
                uint8_t* d = r.Rgb.data() + (size_t(y) * size_t(r.W) + size_t(x)) * 3;
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        gate->pdfBitmap_Destroy(b);
    }
    gate->pdfFreeDoc(doc);
    return r;
}

bool Pdftoppm() {
    const std::string cmd =
        "pdftoppm -r 300 -singlefile '" + PagePdf() + "' '" + (Dir() / "ref").string() + "'";
    return std::system(cmd.c_str()) == 0;
}

TRendered ReadPpm(const std::string& file) {
    TRendered r;
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maxv = 0;
    in >> magic >> r.W >> r.H >> maxv;
    in.get();
    if (magic != "P6" || maxv != 255)
        return {};
    r.Rgb.resize(size_t(r.W) * size_t(r.H) * 3);
    in.read(reinterpret_cast<char*>(r.Rgb.data()), std::streamsize(r.Rgb.size()));
    return r;
}

// Counted once: both renderings of the page, pixel by pixel.
bool SamePixels() {
    static const bool same = [] {
        const TRendered a = Ours();
        if (!Pdftoppm())
            return false;
        const TRendered b = ReadPpm((Dir() / "ref.ppm").string());
        size_t differ = 0;
        int maxDiff = 0, x0 = a.W, y0 = a.H, x1 = -1, y1 = -1;
        if (a.W == b.W && a.H == b.H)
            for (size_t i = 0; i < a.Rgb.size(); ++i)
                if (a.Rgb[i] != b.Rgb[i]) {
                    ++differ;
                    maxDiff = std::max(maxDiff, std::abs(int(a.Rgb[i]) - int(b.Rgb[i])));
                    const int px = int(i / 3 % size_t(a.W)), py = int(i / 3 / size_t(a.W));
                    x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px),
                    y1 = std::max(y1, py);
                }
        if (differ)
            std::printf("differences up to %d within (%d, %d) - (%d, %d)\n", maxDiff, x0, y0, x1, y1);
        std::printf("page %dx%d (pdftoppm %dx%d): %zu differing bytes\n", a.W, a.H, b.W, b.H,
                    a.W == b.W && a.H == b.H ? differ : size_t(-1));
        return a.W == b.W && a.H == b.H && differ == 0;
    }();
    return same;
}

void BM_OurRender300(benchmark::State& state) {
    // Reported, not required: poppler's page renderer clips to the crop box,
    // so the last pixel column or row that the page covers only in part
    // can differ where drawing runs past the page edge.
    (void)SamePixels();
    for (auto _ : state) {
        static auto gate = kel::NewSystemDwgate();
        kel::TPdfDoc doc = 0;
        gate->pdfCreateDoc(doc, PagePdf(), std::nullopt);
        gate->pdfOpenPage(doc, 0);
        kel::TPdfBitmap b = 0;
        gate->pdfRenderBitmap_dpi(doc, b, 300, 1);
        benchmark::DoNotOptimize(gate->pdfBitmap_GetBuffer(b));
        gate->pdfBitmap_Destroy(b);
        gate->pdfFreeDoc(doc);
    }
}
BENCHMARK(BM_OurRender300)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Pdftoppm_Render300(benchmark::State& state) {
    for (auto _ : state)
        if (!Pdftoppm())
            state.SkipWithError("pdftoppm failed");
}
BENCHMARK(BM_Pdftoppm_Render300)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

KEL_BENCH_RATIO("A1 page of 50k strokes and an image at 300 dpi", "BM_OurRender300", "BM_Pdftoppm_Render300");

} // namespace
