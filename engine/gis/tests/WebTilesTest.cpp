// Web map tiles: the cells of an area, their corners against cs2cs in Web
// Mercator, the addresses, and the cache with a fake fetcher (no network).
#include "engine/gis/WebTiles.h"

#include "engine/gis/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sys/stat.h>
#include <unistd.h>

using namespace kel;
namespace fs = std::filesystem;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

TPointX PlaneOf(double latDeg, double lonDeg) {
    double x, y, c, s;
    BLToPlane(epGRS80, 9, latDeg * kDeg, lonDeg * kDeg, x, y, c, s);
    return {x, y, 0};
}

// Centre of tile (x, y) at zoom z by the slippy-map formulas.
void TileCentre(int z, double x, double y, double& lat, double& lon) {
    const double n = std::ldexp(1.0, z);
    lon = (x + 0.5) / n * 360.0 - 180.0;
    lat = std::atan(std::sinh(std::numbers::pi * (1 - 2 * (y + 0.5) / n))) / kDeg;
}

TDMCalc_Rec Rec(int zoom) {
    TDMCalc_Rec r;
    r.AxisOrg = 9;
    r.XYAXISMode = JGD2011;
    r.ZoomLv = zoom;
    return r;
}

struct FakeFetcher : ITileFetcher {
    std::string body = std::string("\x89PNG\r\n\x1a\n", 8) + "tile";
    bool ok = true;
    int calls = 0;
    std::string lastUrl;
    bool Fetch(const std::string& url, std::size_t maxBytes, std::string& out) override {
        ++calls;
        lastUrl = url;
        EXPECT_EQ(maxBytes, TTileCache::kMaxTileBytes);
        out = body;
        return ok;
    }
};

} // namespace

TEST(WebTiles, AreaInsideOneTile) {
    double lat, lon;
    TileCentre(15, 29106, 12903, lat, lon); // near Tokyo station
    const TPointX p = PlaneOf(lat, lon);
    TMeshGridCells g;
    MakeTileMesh(Rec(15), {p.dX - 10, p.dY - 10, 0}, {p.dX + 10, p.dY + 10, 0}, g);
    ASSERT_EQ(g.size(), 1u);
    ASSERT_EQ(g[0].size(), 1u);
    EXPECT_EQ(g[0][0].Code, "15/29106/12903");
    const TDMPlot_Rec& c = g[0][0];
    EXPECT_LT(c.Rect.X1, p.dX);
    EXPECT_GT(c.Rect.X2, p.dX);
    EXPECT_LT(c.Rect.Y1, p.dY);
    EXPECT_GT(c.Rect.Y2, p.dY);
    // Corners in Web Mercator fall on the tile boundaries.
    if (std::system("command -v cs2cs >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "cs2cs not installed";
    const double R = 20037508.342789244, T = 2 * R / 32768;
    const double ex[4] = {-R + 29106 * T, -R + 29107 * T, -R + 29107 * T, -R + 29106 * T};
    const double ny[4] = {R - 12904 * T, R - 12904 * T, R - 12903 * T, R - 12903 * T};
    for (int k = 0; k < 4; ++k) {
        char cmd[160];
        std::snprintf(cmd, sizeof cmd, "echo '%.12f %.12f' | cs2cs -f %%.4f EPSG:4326 EPSG:3857", c.BLS[k][0],
                      c.BLS[k][1]);
        FILE* f = popen(cmd, "r");
        double e = 0, n = 0;
        ASSERT_EQ(std::fscanf(f, "%lf %lf", &e, &n), 2);
        pclose(f);
        EXPECT_NEAR(e, ex[k], 1e-3) << k;
        EXPECT_NEAR(n, ny[k], 1e-3) << k;
    }
}

TEST(WebTiles, GridOfFifteenByFourteen) {
    double latS, lonW, latN, lonE;
    TileCentre(15, 29100, 12913, latS, lonW);
    TileCentre(15, 29114, 12900, latN, lonE);
    TMeshGridCells g;
    MakeTileMesh(Rec(15), PlaneOf(latS, lonW), PlaneOf(latN, lonE), g);
    ASSERT_EQ(g.size(), 15u);
    for (const auto& col : g)
        ASSERT_EQ(col.size(), 14u);
    EXPECT_EQ(g[0][0].Code, "15/29100/12913");   // south-west
    EXPECT_EQ(g[14][13].Code, "15/29114/12900"); // north-east
    // Cells run south to north in a column: the next cell's south is this one's north.
    EXPECT_DOUBLE_EQ(g[3][4].BLS[2][0], g[3][5].BLS[1][0]);
    EXPECT_TRUE(CheckMergeTileSize(Rec(15), PlaneOf(latS, lonW), PlaneOf(latN, lonE)));
    EXPECT_TRUE(TileCountFits(10000));
    EXPECT_FALSE(TileCountFits(11000));
}

TEST(WebTiles, Addresses) {
    const TTileHosts hosts{"tiles.example.jp"};
    EXPECT_EQ(TileUrl(TTileImg::GsiXYZ, 15, 29106, 12903, hosts),
              "https://tiles.example.jp/xyz/std/15/29106/12903.png");
    EXPECT_EQ(TileUrl(TTileImg::GSIseamlessphoto, 15, 1, 2, hosts),
              "https://tiles.example.jp/xyz/seamlessphoto/15/1/2.jpg");
    EXPECT_EQ(TileUrl(TTileImg::GSIDEM, 15, 1, 2, hosts),
              "https://tiles.example.jp/xyz/dem5a_png/15/1/2.png");
    EXPECT_EQ(TileUrl(TTileImg::GSIDEM, 14, 1, 2, hosts), "");
    EXPECT_EQ(TileUrl(TTileImg::NTTRoad, 15, 1, 2, hosts), "");
    EXPECT_EQ(TileUrl(TTileImg::GSITEST, 15, 1, 2, hosts), "");
    EXPECT_EQ(TileUrl(TTileImg::GsiXYZ, 15, 1, 2, TTileHosts{}), "");
    EXPECT_EQ(TileUrl(TTileImg::GsiXYZ, 15, 1, 2, TTileHosts{"evil.example/x?"}), "");
    EXPECT_EQ(TileUrl(TTileImg::GsiXYZ, 15, 1, 2, TTileHosts{"user@evil.example"}), "");
}

class TileCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("kel_tiles_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
    TTileHosts hosts{"tiles.example.jp"};
};

TEST_F(TileCacheTest, FetchesOnceAndRefreshesAfterAMonth) {
    TTileCache cache(root.string());
    FakeFetcher f;
    const std::string file = cache.Tile(TTileImg::GsiXYZ, 15, 29106, 12903, hosts, f);
    EXPECT_EQ(file, (root / "std" / "15_29106_12903.png").string());
    EXPECT_EQ(f.calls, 1);
    EXPECT_EQ(f.lastUrl, "https://tiles.example.jp/xyz/std/15/29106/12903.png");
    struct stat st {};
    ASSERT_EQ(::stat((root / "std").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(cache.Tile(TTileImg::GsiXYZ, 15, 29106, 12903, hosts, f), file);
    EXPECT_EQ(f.calls, 1);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 32);
    fs::last_write_time(file, old);
    f.body = std::string("\xFF\xD8\xFF", 3) + "newer";
    EXPECT_EQ(cache.Tile(TTileImg::GsiXYZ, 15, 29106, 12903, hosts, f), file);
    EXPECT_EQ(f.calls, 2);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), f.body);
}

TEST_F(TileCacheTest, BadBodiesAreNotCachedAndFailuresRemembered) {
    TTileCache cache(root.string());
    struct {
        std::string body;
        bool ok;
    } const cases[] = {
        {std::string(TTileCache::kMaxTileBytes + 1, '\xFF').replace(0, 3, "\xFF\xD8\xFF"), true}, // oversize
        {"<html>not found</html>", true},             // not an image
        {std::string("\x89PNG", 4), true},            // cut short
        {std::string("\x89PNG\r\n\x1a\n", 8), false}, // transfer failed
    };
    int y = 0;
    for (const auto& c : cases) {
        FakeFetcher f;
        f.body = c.body;
        f.ok = c.ok;
        EXPECT_EQ(cache.Tile(TTileImg::GsiXYZ, 15, 1, y, hosts, f), "") << y;
        EXPECT_EQ(cache.Tile(TTileImg::GsiXYZ, 15, 1, y, hosts, f), "") << y;
        EXPECT_EQ(f.calls, 1) << "asked again at once: " << y;
        EXPECT_FALSE(fs::exists(root / "std" / ("15_1_" + std::to_string(y) + ".png")));
        ++y;
    }
    // With no memory of failures the address is asked again.
    TTileCache forgetful(root.string(), std::chrono::hours(0));
    FakeFetcher f;
    f.ok = false;
    forgetful.Tile(TTileImg::GsiXYZ, 15, 9, 9, hosts, f);
    forgetful.Tile(TTileImg::GsiXYZ, 15, 9, 9, hosts, f);
    EXPECT_EQ(f.calls, 2);
}

TEST_F(TileCacheTest, LinkedCacheFolderIsRefused) {
    fs::create_directories(root);
    fs::create_directories(root.parent_path() / (root.filename().string() + "_elsewhere"));
    const fs::path elsewhere = root.parent_path() / (root.filename().string() + "_elsewhere");
    fs::create_directory_symlink(elsewhere, root / "std");
    TTileCache cache(root.string());
    FakeFetcher f;
    EXPECT_EQ(cache.Tile(TTileImg::GsiXYZ, 15, 1, 1, hosts, f), "");
    EXPECT_TRUE(fs::is_empty(elsewhere));
    fs::remove_all(elsewhere);
}

TEST_F(TileCacheTest, RunLimitsAndCancel) {
    TTileCache cache(root.string());
    FakeFetcher f;
    TMeshGridCells big(40, std::vector<TDMPlot_Rec>(26));
    for (auto& col : big)
        for (auto& c : col)
            c.Code = "15/1/1";
    EXPECT_FALSE(cache.Download(big, TTileImg::GsiXYZ, hosts, f));
    EXPECT_EQ(f.calls, 0);
    TMeshGridCells g(2, std::vector<TDMPlot_Rec>(2));
    int k = 0;
    for (auto& col : g)
        for (auto& c : col)
            c.Code = "15/5/" + std::to_string(k++);
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(cache.Download(g, TTileImg::GsiXYZ, hosts, f, &cancel));
    EXPECT_EQ(f.calls, 0);
    cancel = false;
    int present = 0;
    EXPECT_TRUE(cache.Download(g, TTileImg::GsiXYZ, hosts, f, &cancel, &present));
    EXPECT_EQ(present, 4);
    EXPECT_EQ(f.calls, 4);
    EXPECT_EQ(g[1][1].ImgFileName, (root / "std" / "15_5_3.png").string());
}
