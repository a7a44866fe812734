// Raster images on one core: a 6000 x 6000 RGB TIFF in 256-pixel Deflate
// tiles read into the image class beside a bare libtiff TIFFReadTile loop
// over the same file; a 9350 x 6600 Group 4 scan (half an A0 sheet at 400
// dpi) read and decoded into a 1-bit image by our reader beside libtiff's; a 1920 x 1080 window of a
// 4000 x 3000 photo scaled and turned at factors 1, 0.25 and 0.05 and
// angles 0 and 30 degrees; median cut of 20 M pixels into 256 colours.
// The fixtures are written once into the temporary folder by libtiff.
#include "Ratio.h"
#include "engine/raster/DibResample.h"
#include "engine/raster/KelDibMedianCut.h"
#include "engine/raster/LibTiff.h"
#include "engine/raster/TiffHed.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <tiffio.h>

namespace kel {
namespace {

std::string Fixture(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("kel_raster_bench_") + name)).string();
}

// A photo-like pattern: smooth gradients with some texture.
uint8_t Sample(int x, int y, int c) {
    return uint8_t((x * (c + 1) + y * (3 - c) + ((x * y) >> 7)) & 0xFF);
}

const std::string& TiledRgb() {
    static const std::string path = [] {
        const std::string p = Fixture("tiled.tif");
        if (std::filesystem::exists(p))
            return p;
        TIFF* t = TIFFOpen(p.c_str(), "w");
        const int n = 6000;
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, n);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, n);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(t, TIFFTAG_TILEWIDTH, 256);
        TIFFSetField(t, TIFFTAG_TILELENGTH, 256);
        std::vector<uint8_t> tile(256 * 256 * 3);
        for (int ty = 0; ty < n; ty += 256)
            for (int tx = 0; tx < n; tx += 256) {
                for (int y = 0; y < 256; ++y)
                    for (int x = 0; x < 256; ++x)
                        for (int c = 0; c < 3; ++c)
                            tile[size_t((y * 256 + x) * 3 + c)] = Sample(tx + x, ty + y, c);
                TIFFWriteTile(t, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0);
            }
        TIFFClose(t);
        return p;
    }();
    return path;
}

const std::string& G4Scan() {
    static const std::string path = [] {
        const std::string p = Fixture("g4.tif");
        if (std::filesystem::exists(p))
            return p;
        const int w = 9350, h = 6600;
        TIFF* t = TIFFOpen(p.c_str(), "w");
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
        std::vector<uint8_t> row(size_t((w + 7) / 8));
        for (int y = 0; y < h; ++y) {
            // A drawing: grid lines, a few thick strokes, sparse text-like dots.
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < w; ++x) {
                const bool ink = x % 400 < 3 || y % 400 < 3 || (std::abs((x - y) % 1500) < 6) ||
                                 ((x / 9 + y / 13) % 97 == 0 && (x * 7 + y * 3) % 5 < 2);
                if (ink)
                    row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            }
            TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
        }
        TIFFClose(t);
        return p;
    }();
    return path;
}

void BM_OurTiledRead(benchmark::State& state) {
    const std::string& p = TiledRgb();
    for (auto _ : state) {
        TKelDib d;
        TLibTiffReader r;
        r.LoadFromFile(p, d);
        benchmark::DoNotOptimize(d.ScanLine(0));
    }
    state.counters["MPix/s"] =
        benchmark::Counter(36.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OurTiledRead)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_Libtiff_TileLoop(benchmark::State& state) {
    const std::string& p = TiledRgb();
    for (auto _ : state) {
        TIFF* t = TIFFOpen(p.c_str(), "r");
        std::vector<uint8_t> image(size_t(6000) * 6000 * 3);
        std::vector<uint8_t> tile(size_t(TIFFTileSize(t)));
        for (int y = 0; y < 6000; y += 256)
            for (int x = 0; x < 6000; x += 256) {
                TIFFReadTile(t, tile.data(), uint32_t(x), uint32_t(y), 0, 0);
                const int n = std::min(256, 6000 - x);
                for (int r = 0; r < 256 && y + r < 6000; ++r)
                    std::memcpy(&image[(size_t(y + r) * 6000 + size_t(x)) * 3], &tile[size_t(r) * 256 * 3],
                                size_t(n) * 3);
            }
        TIFFClose(t);
        benchmark::DoNotOptimize(image.data());
    }
    state.counters["MPix/s"] =
        benchmark::Counter(36.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Libtiff_TileLoop)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The file read and decoded into a 1-bit image, as the reader is called.
// Each Group 4 row runs its work once before the timing, so that the one
// that happens to run first does not pay alone for the allocator's growth to
// a whole image (its first images are fresh pages).
void BM_OurG4(benchmark::State& state) {
    const std::string& p = G4Scan();
    const auto once = [&] {
        TTiffFile f;
        f.LoadFromFile(p);
        TKelDib d;
        f.Decode(&d);
        benchmark::DoNotOptimize(d.ScanLine(0));
    };
    once();
    for (auto _ : state)
        once();
}
BENCHMARK(BM_OurG4)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The same file through the libtiff reader into the image (inverted there
// from MinIsWhite).
void BM_LibTiffReaderG4(benchmark::State& state) {
    const std::string& p = G4Scan();
    const auto once = [&] {
        TKelDib d;
        TLibTiffReader r;
        r.LoadFromFile(p, d);
        benchmark::DoNotOptimize(d.ScanLine(0));
    };
    once();
    for (auto _ : state)
        once();
}
BENCHMARK(BM_LibTiffReaderG4)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_Libtiff_G4(benchmark::State& state) {
    const std::string& p = G4Scan();
    const auto once = [&] {
        TIFF* t = TIFFOpen(p.c_str(), "r");
        uint32_t h = 0;
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
        // The same work: the whole 1-bit image in memory.
        const size_t rowBytes = size_t(TIFFScanlineSize(t));
        std::vector<uint8_t> image(rowBytes * h);
        for (uint32_t y = 0; y < h; ++y)
            TIFFReadScanline(t, image.data() + rowBytes * y, y, 0);
        TIFFClose(t);
        benchmark::DoNotOptimize(image.data());
    };
    once();
    for (auto _ : state)
        once();
}
BENCHMARK(BM_Libtiff_G4)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

const TKelDib& Photo() {
    static const TKelDib d = [] {
        TKelDib p(4000, 3000, 24);
        for (int y = 0; y < 3000; ++y) {
            uint8_t* row = p.ScanLine(y);
            for (int x = 0; x < 4000; ++x)
                for (int c = 0; c < 3; ++c)
                    row[3 * x + c] = Sample(x, y, c);
        }
        return p;
    }();
    return d;
}

void BM_MagRedTurn(benchmark::State& state) {
    const double factor = double(state.range(0)) / 100.0;
    const double angle = double(state.range(1)) * M_PI / 180.0;
    const TKelDib& src = Photo();
    TKelDib dst;
    for (auto _ : state) {
        MagRedTurnDib_Rect(dst, src, factor, factor, std::sin(angle), std::cos(angle), 1, 1, 10, 0,
                           gdi::TGdiRect{0, 0, 1920, 1080}, true);
        benchmark::DoNotOptimize(dst.ScanLine(0));
    }
}
BENCHMARK(BM_MagRedTurn)
    ->ArgsProduct({{100, 25, 5}, {0, 30}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

void BM_MedianCut20MPix(benchmark::State& state) {
    TKelDib src(5000, 4000, 24);
    for (int y = 0; y < 4000; ++y) {
        uint8_t* row = src.ScanLine(y);
        for (int x = 0; x < 5000; ++x)
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = Sample(x, y, c);
    }
    for (auto _ : state) {
        TKelDib dst;
        QuantizeMedianCut(dst, src, 8);
        benchmark::DoNotOptimize(dst.ScanLine(0));
    }
}
BENCHMARK(BM_MedianCut20MPix)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

KEL_BENCH_RATIO("tiled Deflate RGB into the image", "BM_OurTiledRead", "BM_Libtiff_TileLoop");
KEL_BENCH_RATIO("Group 4 decoding", "BM_OurG4", "BM_Libtiff_G4");
KEL_BENCH_RATIO("Group 4 through the libtiff reader", "BM_LibTiffReaderG4", "BM_Libtiff_G4");

} // namespace
} // namespace kel
