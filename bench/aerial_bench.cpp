// Aerial photos through the raster library on one core (GDAL_NUM_THREADS=1,
// GDAL_CACHEMAX 256 MiB): a GeoTIFF of N x N pixels (KEL_AERIAL_BENCH_SIZE,
// 20000 by default) in 256-pixel Deflate tiles in EPSG:6677, made once in
// the temporary folder. Translated at Ratio 1 and 0.5 and warped to
// EPSG:6676 at 0.25: the library step beside GDALTranslate / GDALWarp
// called directly with the same arguments (their outputs' checksums must
// agree: counter "same_output"), the whole conversion into a drawing
// (colour reduction off) beside the step plus a bare libtiff read of the
// working file; and ChangeSizePhoto at 0.5 on a 10000 x 10000 raster in a
// drawing in memory, beside the bare copy, halving and copy of its pixels.
// Counters: MPix/s of the source pixels and the peak resident set (MiB).
#include "BenchFolder.h"
#include "Ratio.h"

#include "core/values/TempFiles.h"
#include "engine/dov/DovFile.h"
#include "engine/raster/KelDib.h"
#include "engine/rasterdrawing/AerialPhoto.h"
#include "engine/rasterdrawing/GdalWrapper.h"
#include "engine/rasterdrawing/RasterDrawing.h"
#include "engine/render/RasterFigure.h"
#include "engine/render/RasterList.h"

#include <benchmark/benchmark.h>
#include <cpl_conv.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <gdal_utils.h>
#include <ogr_srs_api.h>
#include <sys/resource.h>
#include <tiffio.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace kel;
namespace fs = std::filesystem;

int Size() {
    const char* s = std::getenv("KEL_AERIAL_BENCH_SIZE");
    int n = s ? std::atoi(s) : 20000;
    return n >= 256 ? n : 20000;
}

double PeakMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

fs::path Folder() {
    static const fs::path p = [] {
        fs::path d = kelbench::RunFolder() / "kel_aerial_bench";
        fs::create_directories(d);
        return d;
    }();
    return p;
}

void Setup() {
    static bool done = [] {
        GDALAllRegister();
        CPLSetConfigOption("GDAL_NUM_THREADS", "1");
        CPLSetConfigOption("GDAL_CACHEMAX", "256");
        InitGdalDataFolder();
        return true;
    }();
    (void)done;
}

// The source GeoTIFF: a smooth pattern in three bands, written strip by strip.
const std::string& Source() {
    static const std::string name = [] {
        Setup();
        const int n = Size();
        const std::string f = (Folder() / ("src_" + std::to_string(n) + ".tif")).string();
        if (fs::exists(f))
            return f;
        const char* opts[] = {"TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256", "COMPRESS=DEFLATE", nullptr};
        GDALDatasetH ds =
            GDALCreate(GDALGetDriverByName("GTiff"), f.c_str(), n, n, 3, GDT_Byte, const_cast<char**>(opts));
        double gt[6] = {-20000.0, 0.2, 0.0, 30000.0, 0.0, -0.2};
        GDALSetGeoTransform(ds, gt);
        OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
        OSRImportFromEPSG(srs, 6677);
        GDALSetSpatialRef(ds, srs);
        OSRDestroySpatialReference(srs);
        std::vector<unsigned char> buf(static_cast<size_t>(n) * 256 * 3);
        for (int y0 = 0; y0 < n; y0 += 256) {
            const int rows = std::min(256, n - y0);
            for (int b = 0; b < 3; ++b)
                for (int y = 0; y < rows; ++y)
                    for (int x = 0; x < n; ++x)
                        buf[(static_cast<size_t>(b) * rows + y) * n + x] = static_cast<unsigned char>(
                            ((x >> 3) + ((y0 + y) >> 2) * (b + 1) + (x * (y0 + y) >> 12)) % 250);
            int bands[3] = {1, 2, 3};
            GDALDatasetRasterIO(ds, GF_Write, 0, y0, n, rows, buf.data(), n, rows, GDT_Byte, 3, bands, 0, 0,
                                0);
        }
        GDALClose(ds);
        return f;
    }();
    return name;
}

int Checksum(const std::string& f) {
    GDALDatasetH ds = GDALOpen(f.c_str(), GA_ReadOnly);
    if (!ds)
        return -1;
    int c = 0;
    for (int b = 1; b <= GDALGetRasterCount(ds); ++b)
        c ^= GDALChecksumImage(GDALGetRasterBand(ds, b), 0, 0, GDALGetRasterXSize(ds), GDALGetRasterYSize(ds))
             << b;
    GDALClose(ds);
    return c;
}

// The arguments of the library step, without the tool's name, source and target.
std::vector<std::string> Options(const std::vector<std::string>& args) {
    return std::vector<std::string>(args.begin() + 1, args.end() - 2);
}

// Shortest round-trip text, as the library writes the extent.
std::string Num(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::vector<char*> CVector(std::vector<std::string>& v) {
    std::vector<char*> out;
    for (auto& s : v)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

void SetRates(benchmark::State& state, double pixels) {
    state.counters["MPix/s"] = benchmark::Counter(pixels / 1e6 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
    state.counters["peak_MiB"] = PeakMiB();
}

const double kRatios[] = {1.0, 0.5, 0.25};
bool IsWarp(int i) {
    return i == 2;
}

void BM_LibStep(benchmark::State& state) {
    const std::string& src = Source();
    const int i = static_cast<int>(state.range(0));
    const std::string out = (Folder() / ("lib_" + std::to_string(i) + ".tif")).string();
    for (auto _ : state) {
        std::int32_t r = IsWarp(i) ? GdalWarpFile({-1, src}, {6676, out}, true, nullptr, kRatios[i])
                                   : GdalTranslateFile(src, out, true, kRatios[i]);
        if (r != 0)
            state.SkipWithError("library step failed");
    }
    SetRates(state, double(Size()) * Size());
}

void BM_GdalDirect(benchmark::State& state) {
    const std::string& src = Source();
    const int i = static_cast<int>(state.range(0));
    const std::string out = (Folder() / ("gdal_" + std::to_string(i) + ".tif")).string();
    TMakeArgv a;
    if (IsWarp(i))
        MakeWarpFileArgv(a, {-1, src}, {6676, out}, true, kRatios[i]);
    else
        MakeTranslateFileArgv(a, src, out, true, kRatios[i]);
    std::vector<std::string> opts = Options(a.Args());
    GDALDatasetH in = GDALOpen(src.c_str(), GA_ReadOnly);
    if (IsWarp(i)) {
        // The size the library gives for "-ratio": GDAL's proposal times the ratio, over its extent.
        for (size_t k = 0; k < opts.size(); ++k)
            if (opts[k] == "-ratio") {
                opts.erase(opts.begin() + static_cast<std::ptrdiff_t>(k),
                           opts.begin() + static_cast<std::ptrdiff_t>(k) + 2);
                break;
            }
        std::vector<std::string> tro = {"DST_SRS=epsg:6676"};
        auto trv = CVector(tro);
        void* tr = GDALCreateGenImgProjTransformer2(in, nullptr, trv.data());
        double gt[6], ext[4];
        int px = 0, ln = 0;
        GDALSuggestedWarpOutput2(in, GDALGenImgProjTransform, tr, gt, &px, &ln, ext, 0);
        GDALDestroyGenImgProjTransformer(tr);
        opts.insert(opts.end(), {"-ts", std::to_string(int(std::floor(px * kRatios[i] + 0.5))),
                                 std::to_string(int(std::floor(ln * kRatios[i] + 0.5))), "-te", Num(ext[0]),
                                 Num(ext[1]), Num(ext[2]), Num(ext[3])});
    }
    auto ov = CVector(opts);
    for (auto _ : state) {
        GDALDatasetH o = nullptr;
        if (IsWarp(i)) {
            GDALWarpAppOptions* wo = GDALWarpAppOptionsNew(ov.data(), nullptr);
            o = GDALWarp(out.c_str(), nullptr, 1, &in, wo, nullptr);
            GDALWarpAppOptionsFree(wo);
        } else {
            GDALTranslateOptions* to = GDALTranslateOptionsNew(ov.data(), nullptr);
            o = GDALTranslate(out.c_str(), in, to, nullptr);
            GDALTranslateOptionsFree(to);
        }
        if (!o)
            state.SkipWithError("GDAL failed");
        else
            GDALClose(o);
    }
    GDALClose(in);
    const std::string lib = (Folder() / ("lib_" + std::to_string(i) + ".tif")).string();
    if (fs::exists(lib))
        state.counters["same_output"] = Checksum(lib) == Checksum(out) ? 1 : 0;
    SetRates(state, double(Size()) * Size());
}

void BM_ConvertGeoTIFF(benchmark::State& state) {
    const std::string& src = Source();
    const int i = static_cast<int>(state.range(0));
    TLuPhotoConfig c;
    c.IsTranslateCS = IsWarp(i);
    c.Ratio = kRatios[i];
    c.IsDecreaseColor = false;
    TLuCSInfo cs;
    cs.SetEpsgCode(IsWarp(i) ? 6676 : 6677);
    SetDibPixelLimit(uint64_t(1) << 31);
    for (auto _ : state) {
        std::string target;
        if (!ConvertGeoTIFFFile(nullptr, src, cs, c, target))
            state.SkipWithError("conversion failed");
        state.PauseTiming();
        DeleteFileAndTmp(target);
        state.ResumeTiming();
    }
    SetDibPixelLimit(0);
    SetRates(state, double(Size()) * Size());
}

// A bare libtiff read of the working file the library step wrote.
void BM_LibtiffRead(benchmark::State& state) {
    const int i = static_cast<int>(state.range(0));
    const std::string f = (Folder() / ("lib_" + std::to_string(i) + ".tif")).string();
    if (!fs::exists(f)) {
        state.SkipWithError("run BM_LibStep first");
        return;
    }
    double pixels = 0;
    for (auto _ : state) {
        TIFF* t = TIFFOpen(f.c_str(), "r");
        uint32_t w = 0, h = 0;
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
        std::vector<unsigned char> row(static_cast<size_t>(TIFFScanlineSize(t)));
        for (uint32_t y = 0; y < h; ++y)
            TIFFReadScanline(t, row.data(), y, 0);
        benchmark::DoNotOptimize(row.data());
        TIFFClose(t);
        pixels = double(w) * h;
    }
    SetRates(state, pixels);
}

void BM_ChangeSizePhoto(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    SetDibPixelLimit(uint64_t(1) << 31);
    TKelDibz dz;
    {
        TKelDib img;
        CreateDIB(img, n, n, 24);
        for (int y = 0; y < n; y += 7)
            for (int x = 0; x < n; x += 5)
                img.SetPixel(x, y, static_cast<std::uint32_t>(x * 31 + y * 17));
        dz.OrgDib() = img;
    }
    *dz.GetPixPos(0) = TDibzPixPoint{0, 0};
    *dz.GetRealPos(0) = TPointXY{1000, 2000};
    *dz.GetPixPos(1) = TDibzPixPoint{n - 1, 0};
    *dz.GetRealPos(1) = TPointXY{1000, 2000 + 0.1 * (n - 1)};
    dz.SetPosFlg(true);
    dz.CalcParam();
    const std::string dov = (Folder() / "resize.dov").string();
    WriteImageDrawing(dz.OrgDib(), dov, "");
    for (auto _ : state) {
        state.PauseTiming();
        TPlotCtl* plot = NewPlotCtl();
        LoadDrawingFileChecked(dov, plot, nullptr, TBrelReadSkipRec());
        std::vector<THeader*> hs;
        GetRasterHeaders(plot, hs);
        SetFigureDibz(hs.at(0), dz);
        state.ResumeTiming();
        ChangeSizePhoto(plot, 0.5);
        state.PauseTiming();
        FreePlotCtl(plot);
        state.ResumeTiming();
    }
    SetDibPixelLimit(0);
    SetRates(state, double(n) * n);
}

// The bare work of a halving in place, as a reference: the raster's pixels
// copied out of the figure's block, each 2 x 2 square averaged into a new
// image, and that copied into a new block.
void BM_ChangeSizeBare(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TKelDib img;
    CreateDIB(img, n, n, 24);
    for (int y = 0; y < n; y += 7)
        for (int x = 0; x < n; x += 5)
            img.SetPixel(x, y, static_cast<std::uint32_t>(x * 31 + y * 17));
    const std::vector<std::uint8_t> block = img.SaveToBytes();
    const size_t stride = size_t(img.Stride()), head = block.size() - stride * size_t(n);
    img = TKelDib();
    for (auto _ : state) {
        std::vector<std::uint8_t> src(block.begin() + std::ptrdiff_t(head), block.end());
        const int w = n / 2;
        const size_t outStride = (size_t(w) * 3 + 3) / 4 * 4;
        std::vector<std::uint8_t> out(outStride * size_t(w));
        for (int y = 0; y < w; ++y) {
            const std::uint8_t* r0 = src.data() + size_t(2 * y) * stride;
            const std::uint8_t* r1 = r0 + stride;
            std::uint8_t* d = out.data() + size_t(y) * outStride;
            for (int x = 0; x < 3 * w; ++x) {
                const size_t i = size_t(x / 3) * 6 + size_t(x % 3);
                d[x] = std::uint8_t((unsigned(r0[i]) + r0[i + 3] + r1[i] + r1[i + 3]) / 4);
            }
        }
        std::vector<std::uint8_t> written(out.begin(), out.end());
        benchmark::DoNotOptimize(written.data());
    }
    SetRates(state, double(n) * n);
}

BENCHMARK(BM_LibStep)->DenseRange(0, 2)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_GdalDirect)->DenseRange(0, 2)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_LibtiffRead)->DenseRange(0, 2)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ConvertGeoTIFF)->DenseRange(0, 2)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ChangeSizePhoto)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ChangeSizeBare)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
KEL_BENCH_RATIO("translate at Ratio 1: library over GDALTranslate", "BM_LibStep/0", "BM_GdalDirect/0");
KEL_BENCH_RATIO("translate at Ratio 0.5: library over GDALTranslate", "BM_LibStep/1", "BM_GdalDirect/1");
KEL_BENCH_RATIO("warp at 0.25: library over GDALWarp", "BM_LibStep/2", "BM_GdalDirect/2");
KEL_BENCH_RATIO("ChangeSizePhoto at 0.5 over a bare copy, halving and copy", "BM_ChangeSizePhoto/10000",
                "BM_ChangeSizeBare/10000");

} // namespace
