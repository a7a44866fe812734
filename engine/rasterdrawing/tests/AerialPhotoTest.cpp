// The aerial-photo conversion on rasters made here (a GeoTIFF in EPSG:6677,
// a PNG with a world file, a plain JPEG, a sheet-named BMP), read back as
// drawings; its messages and temporary files; the export's buffer; and the
// two operations on the placed raster of a drawing in memory.
#include "engine/rasterdrawing/AerialPhoto.h"
#include "core/base/AppPaths.h"
#include "core/values/TempFiles.h"
#include "engine/dov/DovFile.h"
#include "engine/raster/DibFormats.h"
#include "engine/raster/DibResample.h"
#include "engine/rasterdrawing/RasterDrawing.h"
#include "engine/rasterdrawing/tests/RasterTestSupport.h"
#include "engine/render/RasterFigure.h"
#include "engine/render/RasterList.h"

#include <gdal.h>
#include <ogr_srs_api.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace kel {
namespace {

using namespace kel::test;

namespace fs = std::filesystem;

struct TRecorder : IPhotoUi {
    std::vector<std::string> Errors;
    int Cursor = 0, Progress = 0, MaxCursor = 0;
    std::vector<std::int64_t> Positions;
    void ShowError(void*, const std::string& text) override { Errors.push_back(text); }
    void PushCursor() override { MaxCursor = std::max(MaxCursor, ++Cursor); }
    void PopCursor() override { --Cursor; }
    void ProgressCreate(void*) override { ++Progress; }
    void ProgressSetPos(std::int64_t p) override { Positions.push_back(p); }
    void ProgressFree() override { --Progress; }
};

// A private temporary folder, the images' folder and the recording interface.
class AerialPhoto : public ::testing::Test {
protected:
    fs::path Root = fs::temp_directory_path() / ("kel_aerial_" + std::to_string(::getpid()));
    fs::path Images = Root / "images";
    std::string OldTmp;
    TRecorder Ui;
    IPhotoUi* OldUi = nullptr;

    void SetUp() override {
        fs::create_directories(Images);
        fs::create_directories(Root / "tmp");
        const char* t = std::getenv("TMPDIR");
        OldTmp = t ? t : "";
        ::setenv("TMPDIR", (Root / "tmp").c_str(), 1);
        OldUi = SetPhotoUi(&Ui);
    }
    void TearDown() override {
        SetPhotoUi(OldUi);
        if (OldTmp.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", OldTmp.c_str(), 1);
        std::error_code ec;
        fs::remove_all(Root, ec);
    }
    std::string Img(const std::string& n) const { return (Images / n).string(); }
    // Files left in the temporary folder.
    std::vector<std::string> TempLeft(const std::string& keep = {}) const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(Root / "tmp"))
            if (e.is_regular_file() && e.path().string() != keep &&
                e.path().stem().string() != fs::path(keep).stem().string())
                out.push_back(e.path().filename().string());
        return out;
    }
};

void MakeGeoTiff(const std::string& name, int w, int h, int epsg) {
    GDALAllRegister();
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), name.c_str(), w, h, 3, GDT_Byte, nullptr);
    std::vector<unsigned char> px(static_cast<size_t>(w) * h);
    for (int b = 1; b <= 3; ++b) {
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = static_cast<unsigned char>((i * 7 + b * 60) % 230);
        EXPECT_EQ(
            GDALRasterIO(GDALGetRasterBand(ds, b), GF_Write, 0, 0, w, h, px.data(), w, h, GDT_Byte, 0, 0),
            CE_None);
    }
    double gt[6] = {-10000.0, 2.0, 0.0, 20000.0, 0.0, -2.0};
    GDALSetGeoTransform(ds, gt);
    if (epsg > 0) {
        OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
        OSRImportFromEPSG(srs, epsg);
        GDALSetSpatialRef(ds, srs);
        OSRDestroySpatialReference(srs);
    }
    GDALClose(ds);
}

TKelDib Picture(int w, int h) {
    TKelDib d;
    CreateDIB(d, w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d.SetPixel(x, y, static_cast<std::uint32_t>((x * 3) << 16 | (y * 5) << 8 | ((x + y) & 0xFF)));
    return d;
}

struct TLoaded {
    TPlotCtl* Plot = NewPlotCtl();
    ~TLoaded() { DeletePlotCtl(Plot); }
    std::unique_ptr<TKelDibz> Raster() const {
        std::unique_ptr<TKelDibz> d;
        brelSearchDibz(Plot, d);
        return d;
    }
};

std::unique_ptr<TKelDibz> LoadRaster(const std::string& dov, TLoaded& l) {
    EXPECT_TRUE(LoadDrawingFileChecked(dov, l.Plot, nullptr, TBrelReadSkipRec()));
    return l.Raster();
}

TLuPhotoConfig Config(bool translate, TLuCSInfo src, double ratio, bool reduce) {
    TLuPhotoConfig c;
    c.IsTranslateCS = translate;
    c.SrcCS = src;
    c.Ratio = ratio;
    c.IsDecreaseColor = reduce;
    return c;
}

TEST_F(AerialPhoto, GeoTiffTranslatedAtFullSizeKeepsItsPlace) {
    MakeGeoTiff(Img("site.tif"), 40, 30, 6677);
    const size_t registered = RegisteredTempFiles().size();
    std::string target;
    ASSERT_TRUE(ConvertGeoTIFFFile(nullptr, Img("site.tif"), CS(csJGD2011, 9),
                                   Config(false, CS(csJGD2011, 9), 1, false), target))
        << (Ui.Errors.empty() ? "" : Ui.Errors[0]);
    EXPECT_TRUE(Ui.Errors.empty());
    EXPECT_EQ(Ui.Cursor, 0);
    EXPECT_EQ(Ui.MaxCursor, 1);
    TLoaded l;
    auto r = LoadRaster(target, l);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->PosFlg());
    EXPECT_EQ(r->OrgWidth(), 40);
    EXPECT_EQ(r->OrgHeight(), 30);
    EXPECT_EQ(r->OrgBitCount(), 24);
    // The centre of the top-left pixel and of the bottom-right one, within half a pixel.
    double n, e;
    r->OrgPixToXy(0, 0, n, e);
    EXPECT_NEAR(n, 19999, 1);
    EXPECT_NEAR(e, -9999, 1);
    r->OrgPixToXy(39, 29, n, e);
    EXPECT_NEAR(n, 20000 - 59, 1);
    EXPECT_NEAR(e, -10000 + 79, 1);
    // Only the drawing is left, for the caller to merge and delete.
    EXPECT_EQ(TempLeft(target), std::vector<std::string>{});
    // Every temporary, the drawing among them, is registered for the
    // program's end: the working TIFF and its world file too.
    const std::vector<std::string> all = RegisteredTempFiles();
    const std::vector<std::string> added(all.begin() + std::ptrdiff_t(registered), all.end());
    auto has = [&](const std::string& ext, const std::string& not_) {
        return std::any_of(added.begin(), added.end(), [&](const std::string& f) {
            return fs::path(f).extension() == ext && fs::path(f).stem() != fs::path(not_).stem();
        });
    };
    EXPECT_NE(std::find(added.begin(), added.end(), target), added.end());
    EXPECT_TRUE(has(".tif", target));
    EXPECT_TRUE(has(".tfw", target));
    for (const std::string& f : added)
        EXPECT_EQ(fs::path(f).parent_path(), fs::path(target).parent_path()) << f;
    DeleteRegisteredTempFiles();
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(AerialPhoto, ReducedAndHalved) {
    MakeGeoTiff(Img("site.tif"), 40, 30, 6677);
    std::string target;
    ASSERT_TRUE(ConvertGeoTIFFFile(nullptr, Img("site.tif"), CS(csJGD2011, 9),
                                   Config(false, CS(csJGD2011, 9), 0.5, true), target));
    TLoaded l;
    auto r = LoadRaster(target, l);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->OrgWidth(), 20);
    EXPECT_EQ(r->OrgHeight(), 15);
    EXPECT_EQ(r->OrgBitCount(), 8);
    double n, e;
    r->OrgPixToXy(0, 0, n, e); // 4 m pixels now
    EXPECT_NEAR(n, 19998, 2);
    EXPECT_NEAR(e, -9998, 2);
    DeleteFileAndTmp(target);
}

TEST_F(AerialPhoto, WorldFiledPngWarpedFromItsGivenSystem) {
    LibPngInfo().MakeWriter()->SaveToFile(Img("photo.png"), Picture(32, 24));
    // 2 m pixels, the centre of the top-left pixel at east -9999, north 19999 (JGD2011 zone 9).
    std::ofstream(Img("photo.pgw")) << "2.0\n0.0\n0.0\n-2.0\n-9999.0\n19999.0\n";
    std::string target;
    ASSERT_TRUE(ConvertGeoTIFFFile(nullptr, Img("photo.png"), CS(csJGD2011, 8),
                                   Config(true, CS(csJGD2011, 9), 1, false), target))
        << (Ui.Errors.empty() ? "" : Ui.Errors[0]);
    EXPECT_EQ(Ui.Progress, 0); // the progress window was closed again
    ASSERT_FALSE(Ui.Positions.empty());
    EXPECT_EQ(Ui.Positions.back(), 100);
    TLoaded l;
    auto r = LoadRaster(target, l);
    ASSERT_TRUE(r);
    // The top-left corner of the photo carried from zone 9 into zone 8 by PROJ.
    std::string out;
    {
        std::unique_ptr<FILE, int (*)(FILE*)> p(
            popen("echo 20000 -10000 | cs2cs -f %.3f EPSG:6677 EPSG:6676", "r"), pclose);
        ASSERT_TRUE(p);
        char buf[256] = {};
        ASSERT_NE(fgets(buf, sizeof buf, p.get()), nullptr);
        out = buf;
    }
    double wn = 0, we = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf", &wn, &we), 2);
    double n, e;
    r->OrgPixToXy(0, 0, n, e);
    // The warped raster's top-left pixel lies within two pixels of that corner.
    EXPECT_NEAR(n, wn, 4.5);
    EXPECT_NEAR(e, we, 4.5);
    DeleteFileAndTmp(target);
}

TEST_F(AerialPhoto, SheetNamedScanTakesTheSheetsZone) {
    // Zone 4, sheet MD50 at 1:5000: 4000 m x 3000 m, north edge -75000, west edge -40000.
    LibBmpInfo().MakeWriter()->SaveToFile(Img("04MD50.bmp"), Picture(80, 60));
    std::string target;
    // The photo's system says JGD2000 zone 9, the sheet says zone 4: JGD2000 zone 4 (2446), not 2451.
    ASSERT_TRUE(ConvertGeoTIFFFile(nullptr, Img("04MD50.bmp"), CS(csJGD2011, 4),
                                   Config(true, CS(csJGD2000, 9), 1, false), target))
        << (Ui.Errors.empty() ? "" : Ui.Errors[0]);
    TLoaded l;
    auto r = LoadRaster(target, l);
    ASSERT_TRUE(r);
    double n, e;
    r->OrgPixToXy(0, 0, n, e);
    EXPECT_NEAR(n, -75000 - 25, 60);
    EXPECT_NEAR(e, -40000 + 25, 60);
    // The copy and its world file are gone; the photo's folder is as it was.
    EXPECT_EQ(TempLeft(target), std::vector<std::string>{});
    EXPECT_EQ(std::distance(fs::directory_iterator(Images), fs::directory_iterator()), 1);
    DeleteFileAndTmp(target);
}

TEST_F(AerialPhoto, PlainPhotoIsNotPlaced) {
    LibJpegInfo().MakeWriter()->SaveToFile(Img("plain.jpg"), Picture(16, 16));
    std::string target = "x";
    EXPECT_FALSE(ConvertGeoTIFFFile(nullptr, Img("plain.jpg"), CS(csJGD2011, 9),
                                    Config(true, CS(csJGD2011, 9), 1, true), target));
    EXPECT_EQ(target, "");
    EXPECT_TRUE(Ui.Errors.empty());
    EXPECT_EQ(TempLeft(), std::vector<std::string>{});
}

TEST_F(AerialPhoto, FailuresShowTheirMessagesAndLeaveNothing) {
    MakeGeoTiff(Img("site.tif"), 8, 8, 6677);
    std::string target;
    // No system to warp into.
    EXPECT_FALSE(ConvertGeoTIFFFile(nullptr, Img("site.tif"), CS(csEPSG, 999999),
                                    Config(true, CS(csJGD2011, 9), 1, false), target));
    ASSERT_EQ(Ui.Errors.size(), 1u);
    EXPECT_EQ(Ui.Errors[0].rfind("座標変換失敗\r\n", 0), 0u);
    EXPECT_GT(Ui.Errors[0].size(), std::string("座標変換失敗\r\n").size()); // the library's lines follow
    EXPECT_EQ(Ui.Progress, 0);
    // A file the library cannot read.
    std::ofstream(Img("broken.tif")) << "not a tiff";
    EXPECT_FALSE(ConvertGeoTIFFFile(nullptr, Img("broken.tif"), CS(csJGD2011, 9),
                                    Config(false, CS(csJGD2011, 9), 1, false), target));
    ASSERT_EQ(Ui.Errors.size(), 2u);
    EXPECT_EQ(Ui.Errors[1], "縮小失敗");
    EXPECT_EQ(target, "");
    EXPECT_EQ(TempLeft(), std::vector<std::string>{});
    EXPECT_EQ(Ui.Cursor, 0);
}

TEST_F(AerialPhoto, ExportReturnsTheNameOnlyWhenItFits) {
    MakeGeoTiff(Img("site.tif"), 8, 8, 6677);
    TLuPhotoConfig c = Config(false, CS(csJGD2011, 9), 1, false);
    const std::string site = Img("site.tif");
    std::u16string src(site.begin(), site.end());
    char16_t small[8] = {u'x'};
    EXPECT_FALSE(ConvertGeoTIFF(nullptr, src.c_str(), CS(csJGD2011, 9), &c, small, 8));
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(TempLeft(), std::vector<std::string>{});
    char16_t big[1024];
    ASSERT_TRUE(ConvertGeoTIFF(nullptr, src.c_str(), CS(csJGD2011, 9), &c, big, 1024));
    std::u16string name(big);
    std::string n(name.begin(), name.end());
    EXPECT_TRUE(fs::exists(n));
    EXPECT_EQ(fs::path(n).extension(), ".dov");
    DeleteFileAndTmp(n);
    EXPECT_FALSE(ConvertGeoTIFF(nullptr, nullptr, CS(csJGD2011, 9), &c, big, 1024));
    EXPECT_FALSE(ConvertGeoTIFF(nullptr, src.c_str(), CS(csJGD2011, 9), nullptr, big, 1024));
}

TEST_F(AerialPhoto, ReduceColorFileRefusesUnknownFormats) {
    LibPngInfo().MakeWriter()->SaveToFile(Img("a.png"), Picture(8, 8));
    EXPECT_THROW(ReduceColorFile(Img("a.xyz"), Img("a.png"), 8), EInOutError);
    try {
        ReduceColorFile(Img("b.png"), Img("a.qqq"), 8);
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()), "未対応の画像形式\r\n" + Img("a.qqq"));
    }
    ReduceColorFile(Img("b.png"), Img("a.png"), 8);
    TKelDib back;
    LibPngInfo().MakeReader()->LoadFromFile(Img("b.png"), back);
    EXPECT_EQ(back.BitCount(), 8);
}

// A drawing in memory with one placed raster of w x h, 0.5 m pixels turned by 30 degrees.
struct TPlacedDrawing {
    TLoaded L;
    explicit TPlacedDrawing(const std::string& dir, int w, int h, int bits = 24) {
        TKelDibz dz;
        TKelDib img;
        CreateDIB(img, w, h, bits);
        dz.OrgDib() = img;
        const double a = 30 * M_PI / 180;
        *dz.GetPixPos(0) = TDibzPixPoint{0, 0};
        *dz.GetRealPos(0) = TPointXY{1000, 2000};
        *dz.GetPixPos(1) = TDibzPixPoint{w - 1, 0};
        // Columns run east turned by a towards north... along (sin a, cos a) in (north, east).
        *dz.GetRealPos(1) = TPointXY{1000 + 0.5 * (w - 1) * std::sin(a), 2000 + 0.5 * (w - 1) * std::cos(a)};
        dz.SetPosFlg(true);
        dz.CalcParam();
        const std::string dov = dir + "/placed.dov";
        const std::string bmp = dir + "/placed.bmp";
        LibBmpInfo().MakeWriter()->SaveToFile(bmp, dz.OrgDib());
        WriteImageDrawing(dz.OrgDib(), dov, "");
        EXPECT_TRUE(LoadDrawingFileChecked(dov, L.Plot, nullptr, TBrelReadSkipRec()));
        std::vector<THeader*> hs;
        EXPECT_TRUE(GetRasterHeaders(L.Plot, hs));
        SetFigureDibz(hs.at(0), dz);
    }
    // The outer corners from the reference pairs: pixel centres map by a
    // similarity with rows running against north; a corner lies half a
    // pixel beyond the corner pixels' centres.
    void OuterCorners(double n[4], double e[4]) const {
        auto r = L.Raster();
        const TKelDibzData& d = r->Data();
        const double pn = -(d.PixPos[1].Y - d.PixPos[0].Y), pe = d.PixPos[1].X - d.PixPos[0].X;
        const double wn = d.RealPos[1][0] - d.RealPos[0][0], we = d.RealPos[1][1] - d.RealPos[0][1];
        const double k = std::hypot(wn, we) / std::hypot(pn, pe);
        const double th = std::atan2(we, wn) - std::atan2(pe, pn);
        const double W = r->OrgWidth(), H = r->OrgHeight();
        const double cols[4] = {-0.5, W - 0.5, W - 0.5, -0.5}, rows[4] = {-0.5, -0.5, H - 0.5, H - 0.5};
        for (int i = 0; i < 4; ++i) {
            const double qn = -(rows[i] - d.PixPos[0].Y), qe = cols[i] - d.PixPos[0].X;
            n[i] = d.RealPos[0][0] + k * (qn * std::cos(th) - qe * std::sin(th));
            e[i] = d.RealPos[0][1] + k * (qn * std::sin(th) + qe * std::cos(th));
        }
    }
};

TEST_F(AerialPhoto, ChangeSizeKeepsTheOuterCorners) {
    TPlacedDrawing d(Images.string(), 1000, 800);
    double n0[4], e0[4];
    d.OuterCorners(n0, e0);
    ChangeSizePhoto(d.L.Plot, 0.5);
    auto r = d.L.Raster();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->OrgWidth(), 500);
    EXPECT_EQ(r->OrgHeight(), 400);
    double n1[4], e1[4];
    d.OuterCorners(n1, e1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(n1[i], n0[i], 1e-6) << i;
        EXPECT_NEAR(e1[i], e0[i], 1e-6) << i;
    }
}

TEST_F(AerialPhoto, ChangeSizeRefusesRatiosWithoutASize) {
    TPlacedDrawing d(Images.string(), 40, 30);
    auto before = d.L.Raster();
    for (double ratio : {1.0, 0.0, -0.5, std::nan(""), double(INFINITY)}) {
        ChangeSizePhoto(d.L.Plot, ratio);
        auto r = d.L.Raster();
        EXPECT_EQ(r->OrgWidth(), 40) << ratio;
        EXPECT_EQ(r->OrgHeight(), 30) << ratio;
        const double now = r->Data().RealPos[1][0], was = before->Data().RealPos[1][0];
        EXPECT_EQ(now, was) << ratio;
    }
    ChangeSizePhoto(nullptr, 0.5);
    TLoaded empty;
    ChangeSizePhoto(empty.Plot, 0.5);
    QuantColorPhoto(empty.Plot);
    QuantColorPhoto(nullptr);
}

TEST_F(AerialPhoto, QuantColorOnlyForTrueColour) {
    TPlacedDrawing d(Images.string(), 20, 10);
    QuantColorPhoto(d.L.Plot);
    auto r = d.L.Raster();
    EXPECT_EQ(r->OrgBitCount(), 8);
    EXPECT_TRUE(r->PosFlg());
    TPlacedDrawing g(Images.string(), 20, 10, 8);
    auto before = g.L.Raster();
    QuantColorPhoto(g.L.Plot);
    auto after = g.L.Raster();
    EXPECT_EQ(after->OrgBitCount(), 8);
    TMemoryStream a, b;
    before->SaveDibzData(a);
    after->SaveDibzData(b);
    EXPECT_EQ(a.Bytes(), b.Bytes());
}

// Halving a 24-bit image in one pass gives the general resampler's pixels
// at a ratio of 1/2, odd and even sizes and single rows and columns alike.
TEST(HalveImage24, SameAsTheResamplerAtOneHalf) {
    const int sizes[][2] = {{1, 1}, {2, 2}, {3, 3}, {5, 3}, {7, 1}, {1, 7}, {64, 48}, {101, 77}, {2, 9}};
    std::uint32_t seed = 12345;
    for (const auto& sz : sizes) {
        SCOPED_TRACE(std::to_string(sz[0]) + "x" + std::to_string(sz[1]));
        TKelDib img;
        CreateDIB(img, sz[0], sz[1], 24);
        for (int y = 0; y < sz[1]; ++y)
            for (int x = 0; x < sz[0]; ++x) {
                seed = seed * 1103515245u + 12345u;
                img.SetPixel(x, y, seed >> 8 & 0xFFFFFF);
            }
        TKelDib fast, general;
        ASSERT_TRUE(HalveImage24(img, fast));
        std::int32_t W = 0, H = 0;
        GetMagSize(W, H, sz[0], sz[1], 0.5, 0.5, 0, 1);
        GetDibArea(img, general, gdi::TGdiRect{0, 0, W, H}, 0.5, 0.5, 0, 1, 0, 1, 10, 0, true);
        EXPECT_EQ(fast.SaveToBytes(), general.SaveToBytes());
    }
    TKelDib pal, out;
    CreateDIB(pal, 4, 4, 8);
    EXPECT_FALSE(HalveImage24(pal, out));
}

} // namespace
} // namespace kel
