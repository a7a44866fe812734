// The raster library's entries on small rasters made here: georeference
// flags of GeoTIFF, world-filed and plain images; translation with resizing
// and control points; warping with the ratio, its callbacks; configuration
// values that stay out of the environment.
#include "platform/gdalkel/GdalKel.h"

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kel {
namespace {

namespace fs = std::filesystem;

// The path depends only on the process id, so tests of one process use the same directory in turn,
// each creating it anew and removing it at the end.
struct TDir {
    fs::path P = fs::temp_directory_path() / ("kel_gdalkel_" + std::to_string(::getpid()));
    TDir() { fs::create_directories(P); }
    ~TDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(P, ec);
    }
    std::string operator/(const std::string& n) const { return (P / n).string(); }
};

// Widens byte by byte, which is correct only for ASCII text; file names and options in these tests
// must stay within it.
std::u16string U(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// A 3-band byte raster of w x h; geotransform and EPSG code when given.
void MakeRaster(const std::string& driver, const std::string& name, int w, int h, const double* gt,
                int epsg) {
    // Needed here because this helper uses GDAL directly, before any library entry has registered
    // the drivers.
    GDALAllRegister();
    GDALDriverH mem = GDALGetDriverByName("MEM");
    GDALDatasetH ds = GDALCreate(mem, "", w, h, 3, GDT_Byte, nullptr);
    std::vector<unsigned char> row(static_cast<size_t>(w));
    for (int b = 1; b <= 3; ++b)
        for (int y = 0; y < h; ++y) {
            // A pattern that varies by column, row and band: x = 1, y = 1, b = 1 gives 7 + 3 + 50
            // = 60. The remainder keeps each value within a byte.
            for (int x = 0; x < w; ++x)
                row[static_cast<size_t>(x)] = static_cast<unsigned char>((x * 7 + y * 3 + b * 50) % 250);
            ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, b), GF_Write, 0, y, w, 1, row.data(), w, 1, GDT_Byte,
                                   0, 0),
                      CE_None);
        }
    if (gt)
        GDALSetGeoTransform(ds, const_cast<double*>(gt));
    // Zero means no coordinate system. The dataset keeps its own copy, so the reference is
    // destroyed right after.
    if (epsg > 0) {
        OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
        OSRImportFromEPSG(srs, epsg);
        GDALSetSpatialRef(ds, srs);
        OSRDestroySpatialReference(srs);
    }
    // The raster is built in memory and then copied, since the PNG and JPEG drivers can only write
    // copies of a finished dataset. The driver comes from the argument, not from the file's
    // extension.
    GDALDatasetH out =
        GDALCreateCopy(GDALGetDriverByName(driver.c_str()), name.c_str(), ds, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(out, nullptr);
    // Closing completes the file on disk, which the tests then open by name.
    GDALClose(out);
    GDALClose(ds);
}

// H is null when the file cannot be opened, so tests assert on it before use.
struct TOpened {
    GDALDatasetH H;
    explicit TOpened(const std::string& n) : H(GDALOpen(n.c_str(), GA_ReadOnly)) {}
    ~TOpened() {
        if (H)
            GDALClose(H);
    }
};

// Calls the entries as a foreign caller would, with an array of UTF-16 pointers. cb matters only
// for warp, as translate takes no callbacks.
std::int32_t RunTool(bool warp, const std::vector<std::string>& args,
                     const TGdalWarpCallbacks* cb = nullptr) {
    std::vector<std::u16string> u;
    for (const auto& a : args)
        u.push_back(U(a));
    // Pointers are collected in a second pass: growing u moves its strings, and short ones hold
    // their text inside the object, so earlier pointers would dangle.
    std::vector<const char16_t*> p;
    for (const auto& s : u)
        p.push_back(s.c_str());
    auto n = static_cast<std::uint32_t>(p.size());
    return warp ? gdalWarpKel(n, p.data(), cb) : gdalTranslateKel(n, p.data());
}

// The top left corner is at -10000, 20000 with pixels of 2 units. A 40 x 30 raster therefore spans
// -10000 to -9920 east and 20000 to 19940 north.
const double kGt6677[6] = {-10000.0, 2.0, 0.0, 20000.0, 0.0, -2.0}; // east, north

TEST(GdalHasGeoInfo, FlagsByKindOfGeoreference) {
    TDir d;
    MakeRaster("GTiff", d / "geo.tif", 40, 30, kGt6677, 6677);
    MakeRaster("GTiff", d / "nosrs.tif", 40, 30, kGt6677, 0);
    MakeRaster("PNG", d / "world.png", 20, 10, nullptr, 0);
    {
        // The inner block closes the stream, so the file is complete before the library looks for
        // it.
        std::ofstream w(d / "world.pgw");
        // The last two lines of a world file give the centre of the top left pixel: with pixels of
        // 2 units, -9999 and 19999 put the corner at -10000, 20000.
        w << "2.0\n0.0\n0.0\n-2.0\n-9999.0\n19999.0\n";
    }
    MakeRaster("JPEG", d / "plain.jpg", 20, 10, nullptr, 0);
    // Removes any side file the copy may have left, so that nothing beside the JPEG could supply a
    // georeference. A file that does not exist is no error here.
    fs::remove(d / "plain.jpg.aux.xml");
    struct {
        std::string file;
        std::int32_t flags;
    } cases[] = {{"geo.tif", kGeoTransformWithSrs},
                 {"nosrs.tif", kGeoTransformNoSrs},
                 {"world.png", kGeoTransformNoSrs},
                 {"plain.jpg", 0},
                 {"missing.tif", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(gdalHasGeoInfo(U(d / c.file).c_str()), c.flags) << c.file;
    // A null name becomes an empty one and returns before GDAL is asked to open anything.
    EXPECT_EQ(gdalHasGeoInfo(nullptr), 0);
}

TEST(GdalHasGeoInfo, ControlPointsWithTheirSystem) {
    TDir d;
    // Written as a GeoTIFF despite its name; GDAL recognises a raster by its content, so translate
    // can still open it.
    MakeRaster("GTiff", d / "src.png", 10, 10, nullptr, 0);
    ASSERT_EQ(
        RunTool(false, {"gdalTranslate", "-a_srs", "epsg:4326", "-gcp", "0.0",         "0.0",        "139.0",
                        "36.0",          "-gcp",   "9.0",       "0.0",  "139.1",       "36.0",       "-gcp",
                        "0.0",           "9.0",    "139.0",     "35.9", d / "src.png", d / "gcp.tif"}),
        0);
    TOpened o(d / "gcp.tif");
    ASSERT_NE(o.H, nullptr);
    EXPECT_EQ(GDALGetGCPCount(o.H), 3);
    // Equality, not a bit test: the file must show control points with a system and no
    // geotransform flag as well.
    EXPECT_EQ(gdalHasGeoInfo(U(d / "gcp.tif").c_str()), kGcpWithSrs);
}

TEST(GdalTranslateKel, OutsizeHalvesAndWorldFileIsWritten) {
    TDir d;
    MakeRaster("GTiff", d / "geo.tif", 40, 30, kGt6677, 6677);
    // The percentages halve 40 x 30 to 20 x 15. The space in the target name shows that arguments
    // are passed as separate elements and not split again.
    ASSERT_EQ(RunTool(false, {"gdalTranslate", "-r", "lanczos", "-co", "COMPRESS=Deflate", "-co", "TFW=TRUE",
                              "-outsize", "50.0%", "50.0%", d / "geo.tif", d / "half name.tif"}),
              0);
    TOpened o(d / "half name.tif");
    ASSERT_NE(o.H, nullptr);
    EXPECT_EQ(GDALGetRasterXSize(o.H), 20);
    EXPECT_EQ(GDALGetRasterYSize(o.H), 15);
    double gt[6];
    ASSERT_EQ(GDALGetGeoTransform(o.H, gt), CE_None);
    // The same extent with pixels twice as large.
    EXPECT_DOUBLE_EQ(gt[0], -10000.0);
    // The width of 80 units over 20 pixels makes 4 per pixel; the height of 60 over 15 makes the
    // same, negative because rows run south.
    EXPECT_DOUBLE_EQ(gt[1], 4.0);
    EXPECT_DOUBLE_EQ(gt[3], 20000.0);
    EXPECT_DOUBLE_EQ(gt[5], -4.0);
    EXPECT_TRUE(fs::exists(d / "half name.tfw"));
    EXPECT_STREQ(GDALGetMetadataItem(o.H, "COMPRESSION", "IMAGE_STRUCTURE"), "DEFLATE");
}

TEST(GdalTranslateKel, RefusedVectorsFail) {
    TDir d;
    MakeRaster("GTiff", d / "a.tif", 4, 4, kGt6677, 6677);
    // One element is below the minimum of three, so nothing is opened.
    EXPECT_NE(RunTool(false, {"gdalTranslate"}), 0);
    EXPECT_NE(RunTool(false, {"gdalTranslate", d / "missing.tif", d / "b.tif"}), 0);
    // "-outsize" is the only option left once source and target are taken off, and it lacks its
    // two values, so the options are refused.
    EXPECT_NE(RunTool(false, {"gdalTranslate", "-outsize", d / "a.tif", d / "b.tif"}), 0);
    // A null vector counts as empty even with a count of 3, which gives the argument error 1.
    EXPECT_EQ(gdalTranslateKel(3, nullptr), 1);
}

// Serves as context for both callbacks. Stop makes LogProgress return 0, which asks GDAL to end
// the work.
struct TLog {
    std::vector<std::string> Errors;
    std::vector<double> Progress;
    bool Stop = false;
};
void LogError(void* ctx, std::int32_t, std::int32_t, const char* msg) {
    static_cast<TLog*>(ctx)->Errors.emplace_back(msg);
}
std::int32_t LogProgress(void* ctx, double f, const char*) {
    auto* l = static_cast<TLog*>(ctx);
    l->Progress.push_back(f);
    return l->Stop ? 0 : 1;
}

TEST(GdalWarpKel, RatioScalesTheProposedSize) {
    TDir d;
    MakeRaster("GTiff", d / "geo.tif", 40, 30, kGt6677, 6677);
    std::vector<std::string> base = {"gdalwarp",  "-s_srs", "epsg:6677", "-t_srs",
                                     "epsg:6676", "-r",     "lanczos",   "-overwrite"};
    // A ratio of 1 adds no size options, so this target has the size GDAL chooses itself and
    // serves as the measure for the quarter.
    auto full = base;
    full.insert(full.end(), {"-ratio", "1.00000000", d / "geo.tif", d / "full.tif"});
    auto quarter = base;
    quarter.insert(quarter.end(), {"-ratio", "0.25000000", "-co", "TFW=TRUE", d / "geo.tif", d / "q.tif"});
    TLog log;
    TGdalWarpCallbacks cb{LogError, &log, LogProgress, &log};
    ASSERT_EQ(RunTool(true, full, &cb), 0);
    ASSERT_EQ(RunTool(true, quarter, &cb), 0);
    ASSERT_FALSE(log.Progress.empty());
    // The adapter limits fractions to 1, and a finished warp ends there.
    EXPECT_DOUBLE_EQ(log.Progress.back(), 1.0);
    TOpened f(d / "full.tif"), q(d / "q.tif");
    ASSERT_TRUE(f.H && q.H);
    int fw = GDALGetRasterXSize(f.H), fh = GDALGetRasterYSize(f.H);
    // Repeats the library's rounding, half a pixel upwards, on the full raster's size; a plain
    // integer division would differ for some widths.
    EXPECT_EQ(GDALGetRasterXSize(q.H), static_cast<int>(std::floor(fw * 0.25 + 0.5)));
    EXPECT_EQ(GDALGetRasterYSize(q.H), static_cast<int>(std::floor(fh * 0.25 + 0.5)));
    double gf[6], gq[6];
    ASSERT_EQ(GDALGetGeoTransform(f.H, gf), CE_None);
    ASSERT_EQ(GDALGetGeoTransform(q.H, gq), CE_None);
    // The same extent: the left and top edges agree, the right edges within a pixel of the smaller raster.
    EXPECT_NEAR(gq[0], gf[0], 1e-6);
    EXPECT_NEAR(gq[3], gf[3], 1e-6);
    // Rounding the pixel count changes the pixel size slightly, so the right edge is compared with
    // a tolerance of one quarter-size pixel.
    EXPECT_NEAR(gq[0] + gq[1] * GDALGetRasterXSize(q.H), gf[0] + gf[1] * fw, std::fabs(gq[1]));
    EXPECT_TRUE(fs::exists(d / "q.tfw"));
    const char* wkt = GDALGetProjectionRef(q.H);
    ASSERT_NE(wkt, nullptr);
    // The name belongs to the target system, epsg:6676, so finding it shows that the result did
    // not simply keep the source's 6677.
    EXPECT_NE(std::string(wkt).find("Japan Plane Rectangular CS VIII"), std::string::npos);
}

TEST(GdalWarpKel, ErrorsReachTheCallbackAndFail) {
    TDir d;
    MakeRaster("GTiff", d / "geo.tif", 8, 8, kGt6677, 6677);
    TLog log;
    // A null progress procedure is allowed; the warp then runs without the adapter.
    TGdalWarpCallbacks cb{LogError, &log, nullptr, nullptr};
    EXPECT_NE(RunTool(true, {"gdalwarp", d / "missing.tif", d / "o.tif"}, &cb), 0);
    ASSERT_FALSE(log.Errors.empty());
    // The first message must name the file, which shows that GDAL's own open error reaches the
    // procedure.
    EXPECT_NE(log.Errors.front().find("missing.tif"), std::string::npos);
    log.Errors.clear();
    // "-1" parses as a number but is not positive, so the call ends with the library's own message
    // before the source is opened.
    EXPECT_NE(RunTool(true, {"gdalwarp", "-ratio", "-1", d / "geo.tif", d / "o.tif"}, &cb), 0);
    EXPECT_FALSE(log.Errors.empty());
    EXPECT_NE(RunTool(true, {"gdalwarp", "-t_srs", "epsg:999999", d / "geo.tif", d / "o.tif"}, &cb), 0);
    // A progress procedure that stops the work makes the warp fail.
    log.Stop = true;
    TGdalWarpCallbacks stop{LogError, &log, LogProgress, &log};
    // The source and options are valid here, so the failure comes from LogProgress returning 0.
    EXPECT_NE(RunTool(true, {"gdalwarp", "-overwrite", d / "geo.tif", d / "s.tif"}, &stop), 0);
    // Without callbacks nothing is needed.
    EXPECT_NE(RunTool(true, {"gdalwarp", d / "missing.tif", d / "o.tif"}), 0);
}

TEST(GdalPutEnv, SetsConfigurationNotEnvironment) {
    ::unsetenv("KEL_GDALKEL_TEST_OPTION");
    // The option is readable through GDAL's configuration while getenv still finds nothing, which
    // is the difference from setting the environment.
    gdalPutEnv(u"KEL_GDALKEL_TEST_OPTION", u"/data/gdal");
    EXPECT_STREQ(CPLGetConfigOption("KEL_GDALKEL_TEST_OPTION", nullptr), "/data/gdal");
    EXPECT_EQ(std::getenv("KEL_GDALKEL_TEST_OPTION"), nullptr);
    // Null clears the option, so the lookup returns its default, here null.
    gdalPutEnv(u"KEL_GDALKEL_TEST_OPTION", nullptr);
    EXPECT_EQ(CPLGetConfigOption("KEL_GDALKEL_TEST_OPTION", nullptr), nullptr);
    // A null name returns early; the test only needs the call to come back.
    gdalPutEnv(nullptr, u"x");
}

} // namespace
} // namespace kel
