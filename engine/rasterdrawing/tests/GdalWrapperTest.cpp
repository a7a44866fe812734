// The raster library's argument vectors: the splitting rule, the vectors of
// the three calls, the data folders; and the calls on real rasters, read
// back by gdalinfo and checked against cs2cs.
#include "engine/rasterdrawing/GdalWrapper.h"
#include "platform/sys/KelError.h"

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace kel {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

struct TDir {
    fs::path P = fs::temp_directory_path() / ("kel_gdalwrap_" + std::to_string(::getpid()));
    TDir() { fs::create_directories(P); }
    ~TDir() {
        std::error_code ec;
        fs::remove_all(P, ec);
    }
    std::string operator/(const std::string& n) const { return (P / n).string(); }
};

std::string Shell(const std::string& cmd) {
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    std::string out;
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p.get())) > 0)
        out.append(buf, n);
    return out;
}

std::string Q(const std::string& s) {
    return "'" + s + "'";
}

TEST(TMakeArgv, SplittingRule) {
    struct {
        std::string text;
        Args args;
    } cases[] = {
        {"-srcnodata \"255 255 255\"", {"-srcnodata", "255 255 255"}},
        {"  a \t\r\n  b  ", {"a", "b"}},
        {"\"x\"\"y\"z", {"x\"y", "z"}},
        {"\"\"", {""}},
        {"a\"b c\"", {"a", "b c"}},
        {"\"open to the end", {"open to the end"}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : cases) {
        TMakeArgv a;
        a.AddCmdLine(c.text);
        EXPECT_EQ(a.Args(), c.args) << c.text;
        EXPECT_EQ(a.Count(), int(c.args.size()));
    }
}

TEST(TMakeArgv, QuotedTextIsOneArgumentAndPointersFollowChanges) {
    TMakeArgv a;
    const std::string path = "/tmp/a b/\"写真\" c.tif";
    a.AddCmdLineQuate(path);
    a.AddCmdLineQuate(std::string());
    ASSERT_EQ(a.Count(), 2);
    EXPECT_EQ(a.Args()[0], path);
    const char16_t* const* w = a.AddrW();
    EXPECT_EQ(std::u16string(w[0]), u"/tmp/a b/\"写真\" c.tif");
    ASSERT_NE(w[1], nullptr); // an empty argument is an empty text
    EXPECT_EQ(w[1][0], u'\0');
    EXPECT_STREQ(a.Addr()[1], "");
    a.AddCmdLine(std::string("x"));
    EXPECT_EQ(a.Count(), 3);
    EXPECT_EQ(std::u16string(a.AddrW()[2]), u"x");
    a.Clear();
    EXPECT_EQ(a.Count(), 0);
}

TEST(GdalVectors, TranslateFile) {
    struct {
        std::string dst;
        bool world;
        double ratio;
        Args args;
    } cases[] = {
        {"o.tif",
         true,
         1,
         {"gdalTranslate", "-r", "lanczos", "-co", "COMPRESS=Deflate", "-co", "TFW=TRUE", "s", "o.tif"}},
        {"o.TIFF",
         false,
         0.5,
         {"gdalTranslate", "-r", "lanczos", "-co", "COMPRESS=Deflate", "-outsize", "50.0%", "50.0%", "s",
          "o.TIFF"}},
        {"o.png",
         true,
         0.125,
         {"gdalTranslate", "-r", "lanczos", "-co", "WORLDFILE=YES", "-outsize", "12.5%", "12.5%", "s",
          "o.png"}},
        {"o.tf", false, 1, {"gdalTranslate", "-r", "lanczos", "s", "o.tf"}},
    };
    for (const auto& c : cases) {
        TMakeArgv a;
        MakeTranslateFileArgv(a, "s", c.dst, c.world, c.ratio);
        EXPECT_EQ(a.Args(), c.args) << c.dst;
    }
}

TEST(GdalVectors, Warp) {
    struct {
        TBrelGdalFile src, dst;
        bool world;
        double ratio;
        Args args;
    } cases[] = {
        {{-1, "s.tif"},
         {6676, "o.tif"},
         false,
         0.25,
         {"gdalwarp", "-t_srs", "epsg:6676", "-r", "lanczos", "-overwrite", "-ratio", "0.25000000",
          "-srcnodata", "255 255 255", "-dstnodata", "255 255 255", "-co", "COMPRESS=Deflate", "-co",
          "TFW=TRUE", "s.tif", "o.tif"}},
        {{6677, "s.png"},
         {-1, "o.png"},
         false,
         1,
         {"gdalwarp", "-s_srs", "epsg:6677", "-r", "lanczos", "-overwrite", "-ratio", "1.00000000",
          "-srcnodata", "255 255 255", "-dstnodata", "255 255 255", "s.png", "o.png"}},
        {{6677, "s.png"},
         {-1, "o.png"},
         true,
         1,
         {"gdalwarp", "-s_srs", "epsg:6677", "-r", "lanczos", "-overwrite", "-ratio", "1.00000000",
          "-srcnodata", "255 255 255", "-dstnodata", "255 255 255", "-co", "WORLDFILE=YES", "s.png",
          "o.png"}},
        {{-1, "s.tif"},
         {-1, "o.Tiff"},
         false,
         0.5,
         {"gdalwarp", "-r", "lanczos", "-overwrite", "-ratio", "0.50000000", "-srcnodata", "255 255 255",
          "-dstnodata", "255 255 255", "-co", "COMPRESS=Deflate", "s.tif", "o.Tiff"}},
    };
    for (const auto& c : cases) {
        TMakeArgv a;
        MakeWarpFileArgv(a, c.src, c.dst, c.world, c.ratio);
        EXPECT_EQ(a.Args(), c.args) << c.dst.FileName;
    }
}

TEST(GdalVectors, ControlPointsWithPointsUnderAnyLocale) {
    // Numbers keep their decimal point whatever the locale says.
    const char* old = std::setlocale(LC_ALL, nullptr);
    std::string saved = old ? old : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    TMakeArgv a;
    MakeTranslateGcpArgv(a, "in.png", "out.png",
                         {TGDalGCP::Create2D(0, 0, 139.5, 35.25), TGDalGCP::Create2D(255, 0, 139.75, 35.25),
                          TGDalGCP::Create2D(0, 255.5, 139.5, 35.125)});
    std::setlocale(LC_ALL, saved.c_str());
    Args args = a.Args();
    ASSERT_EQ(args.size(), 20u);
    const Args head = {"gdalTranslate", "-a_srs", "epsg:4326", "-gcp",  "0.0",   "0.0",
                       "139.5",         "35.25",  "-gcp",      "255.0", "0.0",   "139.75",
                       "35.25",         "-gcp",   "0.0",       "255.5", "139.5", "35.125"};
    EXPECT_EQ(Args(args.begin(), args.begin() + 18), head);
    EXPECT_EQ(args[18], "in.png");
    EXPECT_EQ(args[19], "out.tif");
}

TEST(GdalDataFolder, InstalledFoldersOrTheMessages) {
    TDir d;
    EXPECT_THROW(
        {
            try {
                SetGdalDataEnv(d / "none", FindGdalDataFolder());
            } catch (const EKelError& e) {
                EXPECT_STREQ(e.what(), "PROJ: 座標系変換パラメータファイル作成に失敗しました");
                throw;
            }
        },
        EKelError);
    EXPECT_THROW(
        {
            try {
                SetGdalDataEnv(FindProjDataFolder(), d.P.string());
            } catch (const EKelError& e) {
                EXPECT_STREQ(e.what(), "GDAL: 座標系変換パラメータファイル作成に失敗しました");
                throw;
            }
        },
        EKelError);
    ASSERT_FALSE(FindProjDataFolder().empty());
    ASSERT_FALSE(FindGdalDataFolder().empty());
    ::unsetenv("GDAL_DATA");
    InitGdalDataFolder();
    EXPECT_EQ(std::string(CPLGetConfigOption("GDAL_DATA", "")), FindGdalDataFolder());
    EXPECT_EQ(std::string(CPLGetConfigOption("GEOTIFF_CSV", "")), FindGdalDataFolder());
    EXPECT_EQ(std::string(CPLGetConfigOption("PROJ_LIB", "")), FindProjDataFolder());
    EXPECT_EQ(std::getenv("GDAL_DATA"), nullptr); // configuration, not the environment
}

// A 3-band GeoTIFF in EPSG:6677 with 2 m pixels, top left at east -10000, north 20000.
void MakeGeoTiff(const std::string& name, int w, int h) {
    GDALAllRegister();
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), name.c_str(), w, h, 3, GDT_Byte, nullptr);
    std::vector<unsigned char> px(static_cast<size_t>(w) * h);
    for (int b = 1; b <= 3; ++b) {
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = static_cast<unsigned char>((i * 13 + b * 40) % 240);
        EXPECT_EQ(
            GDALRasterIO(GDALGetRasterBand(ds, b), GF_Write, 0, 0, w, h, px.data(), w, h, GDT_Byte, 0, 0),
            CE_None);
    }
    double gt[6] = {-10000.0, 2.0, 0.0, 20000.0, 0.0, -2.0};
    GDALSetGeoTransform(ds, gt);
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, 6677);
    GDALSetSpatialRef(ds, srs);
    OSRDestroySpatialReference(srs);
    GDALClose(ds);
}

nlohmann::json GdalInfo(const std::string& file) {
    std::string out = Shell("gdalinfo -json " + Q(file) + " 2>/dev/null");
    return nlohmann::json::parse(out, nullptr, false);
}

TEST(GdalCalls, TranslateKeepsGeoreferenceAndHalvesTheSize) {
    TDir d;
    MakeGeoTiff(d / "src.tif", 40, 30);
    EXPECT_EQ(GetGeoInfoFlags(d / "src.tif"), kGeoTransformWithSrs);
    InitGdalDataFolder();
    ASSERT_EQ(GdalTranslateFile(d / "src.tif", d / "work dir.tif", true, 0.5), 0);
    auto j = GdalInfo(d / "work dir.tif");
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["size"], nlohmann::json::array({20, 15}));
    const auto gt = j["geoTransform"];
    EXPECT_DOUBLE_EQ(gt[0].get<double>(), -10000.0);
    EXPECT_DOUBLE_EQ(gt[1].get<double>(), 4.0);
    EXPECT_DOUBLE_EQ(gt[3].get<double>(), 20000.0);
    EXPECT_DOUBLE_EQ(gt[5].get<double>(), -4.0);
    EXPECT_NE(j["coordinateSystem"]["wkt"].get<std::string>().find("ID[\"EPSG\",6677]"), std::string::npos);
    EXPECT_EQ(j["metadata"]["IMAGE_STRUCTURE"]["COMPRESSION"], "DEFLATE");
    // The world file: pixel size and the centre of the top-left pixel.
    std::ifstream tfw(d / "work dir.tfw");
    double v[6];
    for (double& x : v)
        tfw >> x;
    EXPECT_DOUBLE_EQ(v[0], 4.0);
    EXPECT_DOUBLE_EQ(v[3], -4.0);
    EXPECT_DOUBLE_EQ(v[4], -9998.0);
    EXPECT_DOUBLE_EQ(v[5], 19998.0);
}

// cs2cs between two EPSG systems, in their axis order (north, east).
void Cs2cs(int from, int to, double n, double e, double& on, double& oe) {
    std::string out = Shell("echo " + std::to_string(n) + " " + std::to_string(e) +
                            " | cs2cs -f %.4f EPSG:" + std::to_string(from) + " EPSG:" + std::to_string(to));
    on = oe = NAN;
    std::sscanf(out.c_str(), "%lf %lf", &on, &oe);
}

TEST(GdalCalls, WarpIntoTheNeighbouringZone) {
    TDir d;
    MakeGeoTiff(d / "src.tif", 64, 48);
    InitGdalDataFolder();
    TBrelGdalFile src{-1, d / "src.tif"}, dst{6676, d / "warp.tif"};
    ASSERT_EQ(GdalWarpFile(src, dst, true, nullptr, 0.25), 0);
    auto j = GdalInfo(d / "warp.tif");
    ASSERT_FALSE(j.is_discarded());
    EXPECT_NE(j["coordinateSystem"]["wkt"].get<std::string>().find("ID[\"EPSG\",6676]"), std::string::npos);
    EXPECT_EQ(j["bands"][0]["noDataValue"].get<double>(), 255.0);
    const auto gt = j["geoTransform"];
    const int w = j["size"][0], h = j["size"][1];
    const double x0 = gt[0], px = gt[1], y0 = gt[3], py = gt[5];
    // A quarter of GDAL's own proposal of about 64 x 48 pixels.
    EXPECT_NEAR(w, 16, 1);
    EXPECT_NEAR(h, 12, 1);
    // The extent holds the source's corners carried over by PROJ, within a pixel.
    double minE = 1e30, maxE = -1e30, minN = 1e30, maxN = -1e30;
    for (auto [e, n] : {std::pair{-10000.0, 20000.0},
                        {-10000.0 + 128, 20000.0},
                        {-10000.0, 20000.0 - 96},
                        {-10000.0 + 128, 20000.0 - 96}}) {
        double on, oe;
        Cs2cs(6677, 6676, n, e, on, oe);
        ASSERT_FALSE(std::isnan(on));
        minE = std::min(minE, oe);
        maxE = std::max(maxE, oe);
        minN = std::min(minN, on);
        maxN = std::max(maxN, on);
    }
    EXPECT_NEAR(x0, minE, std::fabs(px));
    EXPECT_NEAR(x0 + px * w, maxE, std::fabs(px));
    EXPECT_NEAR(y0, maxN, std::fabs(py));
    EXPECT_NEAR(y0 + py * h, minN, std::fabs(py));
    EXPECT_TRUE(fs::exists(d / "warp.tfw"));
}

TEST(GdalCalls, ControlPointsGiveAGeographicTiff) {
    TDir d;
    MakeGeoTiff(d / "src.tif", 16, 16);
    InitGdalDataFolder();
    ASSERT_EQ(GdalTranslateGcp(d / "src.tif", d / "gcp.png",
                               {TGDalGCP::Create2D(0, 0, 139.5, 35.5), TGDalGCP::Create2D(16, 0, 139.6, 35.5),
                                TGDalGCP::Create2D(0, 16, 139.5, 35.4)}),
              0);
    EXPECT_EQ(GetGeoInfoFlags(d / "gcp.tif"), kGcpWithSrs);
    EXPECT_FALSE(fs::exists(d / "gcp.png"));
}

} // namespace
} // namespace kel
