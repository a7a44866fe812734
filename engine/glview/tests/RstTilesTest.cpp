#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "engine/glview/GLBMP.h"
#include "engine/glview/RstDrape.h"
#include "engine/glview/RstTiles.h"
#include "engine/raster/KelDibz.h"

using namespace kel;

namespace {

// A raster of W x H pixels of size Ps metres whose pixel (0, 0) lies at
// world (X0 north, Y0 east), the image turned by Angle (radians, from the
// image's right towards the south-east... i.e. clockwise seen from above).
struct TGeo {
    int W = 0, H = 0;
    double X0 = 1000, Y0 = 2000, Ps = 0.5, Angle = 0;
    // World point of a fractional image position (x to the right, y down)
    // of the unrotated image about pixel (0, 0): the georeference itself.
    TPointX World(double x, double y) const {
        const double e = x * Ps, s = y * Ps; // east and south before turning
        const double c = std::cos(Angle), sn = std::sin(Angle);
        // Turning clockwise seen from above: east goes towards south.
        const double de = e * c - s * sn, ds = e * sn + s * c;
        return {X0 - ds, Y0 + de, 0};
    }
};

std::unique_ptr<TKelDibz> MakeRaster(const TGeo& g) {
    auto d = std::make_unique<TKelDibz>();
    d->InitDibzData(1);
    d->OrgDib() = TKelDib(g.W, g.H, 24);
    for (int y = 0; y < g.H; ++y)
        for (int x = 0; x < g.W; ++x)
            d->OrgDib().SetPixel(x, y, gdi::Rgb(x % 256, y % 256, 77));
    d->GetPixPos(0)->X = 0;
    d->GetPixPos(0)->Y = 0;
    d->GetPixPos(1)->X = g.W;
    d->GetPixPos(1)->Y = 0;
    const TPointX a = g.World(0, 0), b = g.World(g.W, 0);
    *d->GetRealPos(0) = {a.dX, a.dY};
    *d->GetRealPos(1) = {b.dX, b.dY};
    d->CalcParam();
    d->SetPosFlg(true);
    return d;
}

std::array<TPointX, 4> Corners(const TKelDibz& d) {
    std::array<TPointX, 4> c{};
    const int w = d.OrgWidth(), h = d.OrgHeight();
    const int px[4][2] = {{0, 0}, {0, h - 1}, {w - 1, h - 1}, {w - 1, 0}};
    for (int k = 0; k < 4; ++k)
        d.OrgPixToXy(px[k][0], px[k][1], c[size_t(k)].dX, c[size_t(k)].dY);
    return c;
}

std::unique_ptr<TVMRstData> Tiles(const TGeo& g, int limit) {
    auto d = MakeRaster(g);
    const auto c = Corners(*d);
    return std::make_unique<TVMRstData>(std::move(d), c, limit);
}

// Image column of tile t for a world point: (east distance from the tile's
// outer west edge) / pixel size, and the row from the tile's outer top.
void ExpectedTex(const TGeo& g, const TVMBMP_Rec& t, const TPointX& p, double& u, double& v) {
    // Unrotated rasters only: pixel centre (i, j) at World(i, j).
    const TPointX o = g.World(t.BmpPixX - 0.5, t.BmpPixY - 0.5); // outer north-west corner of the tile image
    const double xi = (p.dY - o.dY) / g.Ps, yi = (o.dX - p.dX) / g.Ps;
    u = xi / t.BmpPixWidth;
    v = (t.BmpPixHeight - yi) / t.BmpPixHeight;
    u = std::clamp(u, 0.5 / t.BmpPixWidth, (t.RstPixWidth - 0.5) / t.BmpPixWidth);
    v = std::clamp(v, (t.BmpPixHeight - t.RstPixHeight + 0.5) / t.BmpPixHeight,
                   (t.BmpPixHeight - 0.5) / t.BmpPixHeight);
}

double DistanceToRing(const TMakePolyline& ring, const TPointX& p) {
    double best = 1e300;
    for (int i = 0; i + 1 < ring.Count(); ++i) {
        const TPointX &a = ring[i], &b = ring[i + 1];
        const double dx = b.dX - a.dX, dy = b.dY - a.dY, l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((p.dX - a.dX) * dx + (p.dY - a.dY) * dy) / l2, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(p.dX - a.dX - t * dx, p.dY - a.dY - t * dy));
    }
    return best;
}

} // namespace

TEST(RstTiles, TileSideIsTheNextPowerOfTwoUnderTheLimits) {
    const struct {
        int n, m, want;
    } cases[] = {{1000, 4096, 1024}, {700, 4096, 1024},  {1024, 4096, 2048}, {1, 4096, 2}, {0, 4096, 2},
                 {5000, 4096, 4096}, {5000, 8192, 4096}, {300, 256, 256},    {3, 2048, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(RstTileSide(c.n, c.m), c.want) << c.n << " " << c.m;
}

TEST(RstTiles, PixelPlacementFollowsTheGeoreference) {
    TGeo g;
    g.W = 40;
    g.H = 30;
    auto d = MakeRaster(g);
    for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {0, 29}, {17, 5}}) {
        double wx = 0, wy = 0;
        d->PixToXy(x, y, wx, wy);
        const TPointX w = g.World(x, y);
        EXPECT_NEAR(wx, w.dX, 1e-9) << x << "," << y;
        EXPECT_NEAR(wy, w.dY, 1e-9) << x << "," << y;
    }
}

TEST(RstTiles, TilesCutAndCoverTheRasterExactlyAtTheEdges) {
    struct Case {
        int W, H, limit;
        int cols, rows, tw, th, lastW, lastH;
    } cases[] = {
        {1000, 700, 4096, 1, 1, 1024, 1024, 1000, 700},
        {1024, 6, 4096, 1, 1, 2048, 8, 1024, 6},
        {5000, 6, 4096, 2, 1, 4096, 8, 904, 6},
        // A side that is a multiple of the tile side: no empty column.
        {8192, 6, 4096, 2, 1, 4096, 8, 4096, 6},
        {600, 300, 256, 3, 2, 256, 256, 88, 44},
    };
    for (const Case& c : cases) {
        TGeo g;
        g.W = c.W;
        g.H = c.H;
        auto r = Tiles(g, c.limit);
        ASSERT_EQ(r->Count(), c.cols * c.rows) << c.W << "x" << c.H;
        int sumW = 0, sumH = 0;
        for (int i = 0; i < r->Count(); ++i) {
            const TVMBMP_Rec& t = r->GetItems(i);
            EXPECT_EQ(t.BmpPixWidth, c.tw);
            EXPECT_EQ(t.BmpPixHeight, c.th);
            EXPECT_EQ(t.RstPntCount, 0);
            EXPECT_GT(t.RstPixWidth, 0);
            EXPECT_GT(t.RstPixHeight, 0);
            EXPECT_EQ(t.RstPixWidth, std::min(c.tw, c.W - t.RstPixX));
            EXPECT_EQ(t.RstPixHeight, std::min(c.th, c.H - t.RstPixY));
            if (t.RstPixY == 0)
                sumW += t.RstPixWidth;
            if (t.RstPixX == 0)
                sumH += t.RstPixHeight;
            if (t.RstPixX + t.RstPixWidth == c.W) {
                EXPECT_EQ(t.RstPixWidth, c.lastW);
            }
            if (t.RstPixY + t.RstPixHeight == c.H) {
                EXPECT_EQ(t.RstPixHeight, c.lastH);
            }
            // Outer corners of the raster part: half a pixel outside its
            // first and last pixel centres, by the georeference.
            const TPointX nw = g.World(t.RstPixX - 0.5, t.RstPixY - 0.5);
            const TPointX se = g.World(t.RstPixX + t.RstPixWidth - 0.5, t.RstPixY + t.RstPixHeight - 0.5);
            EXPECT_NEAR(t.RstPnt1[0].dX, nw.dX, 1e-7);
            EXPECT_NEAR(t.RstPnt1[0].dY, nw.dY, 1e-7);
            EXPECT_NEAR(t.RstPnt1[2].dX, se.dX, 1e-7);
            EXPECT_NEAR(t.RstPnt1[2].dY, se.dY, 1e-7);
            EXPECT_NEAR(t.RstPnt1[1].dX, se.dX, 1e-7); // south-west
            EXPECT_NEAR(t.RstPnt1[1].dY, nw.dY, 1e-7);
        }
        EXPECT_EQ(sumW, c.W);
        EXPECT_EQ(sumH, c.H);
        // Sorted northern edge first, then eastern edge first.
        for (int i = 1; i < r->Count(); ++i) {
            const TVMBMP_Rec &a = r->GetItems(i - 1), &b = r->GetItems(i);
            EXPECT_TRUE(
                a.RstPnt1[0].dX > b.RstPnt1[0].dX + 1e-9 ||
                (std::fabs(a.RstPnt1[0].dX - b.RstPnt1[0].dX) < 1e-9 && a.RstPnt1[3].dY >= b.RstPnt1[3].dY));
        }
    }
}

TEST(RstTiles, TextureCoordinatesOfWorldPointsAreClampedToThePixelCentres) {
    TGeo g;
    g.W = 1000;
    g.H = 700;
    auto r = Tiles(g, 4096);
    ASSERT_EQ(r->Count(), 1);
    const TVMBMP_Rec& t = r->GetItems(0);
    struct P {
        double x, y; // image position
    } pts[] = {{0, 0}, {999, 699}, {500.25, 10.75}, {1200, -30}, {-5, 800}, {0.5, 0.5}};
    for (const P& p : pts) {
        const TPointX w = g.World(p.x, p.y);
        double u = 0, v = 0, eu = 0, ev = 0;
        r->XyToTex(0, w.dX, w.dY, u, v);
        ExpectedTex(g, t, w, eu, ev);
        EXPECT_NEAR(u, eu, 1e-9) << p.x << "," << p.y;
        EXPECT_NEAR(v, ev, 1e-9) << p.x << "," << p.y;
    }
    // The raster part's texture corners.
    EXPECT_NEAR(t.RstTexPnt0[0].dX, 0.5 / 1024, 1e-12);
    EXPECT_NEAR(t.RstTexPnt0[2].dX, 999.5 / 1024, 1e-12);
    EXPECT_NEAR(t.RstTexPnt0[3].dY, 1023.5 / 1024, 1e-12);
    EXPECT_NEAR(t.RstTexPnt0[1].dY, (1024 - 699.5) / 1024, 1e-12);
}

TEST(RstTiles, TurnedRastersKeepOrClipTheirTileOutlines) {
    // 90 degrees: no clipped outlines.
    {
        TGeo g;
        g.W = 300;
        g.H = 200;
        g.Angle = std::numbers::pi / 2;
        auto r = Tiles(g, 256);
        ASSERT_GT(r->Count(), 0);
        for (int i = 0; i < r->Count(); ++i)
            EXPECT_EQ(r->GetItems(i).RstPntCount, 0);
    }
    // 30 degrees: outlines clipped to the raster, tiles off it dropped.
    TGeo g;
    g.W = 600;
    g.H = 600;
    g.Angle = std::numbers::pi / 6;
    auto d = MakeRaster(g);
    const gdi::TGdiSize box = d->GetBoundRect();
    auto r = Tiles(g, 256);
    const int grid = (box.cx / 256 + (box.cx % 256 ? 1 : 0)) * (box.cy / 256 + (box.cy % 256 ? 1 : 0));
    EXPECT_LT(r->Count(), grid);
    TMakePolyline outline;
    for (const TPointX& p : r->OrgPnt())
        outline.AddPoint(p);
    outline.AddPoint(outline.First());
    double area = 0;
    for (int i = 0; i < r->Count(); ++i) {
        const TVMBMP_Rec& t = r->GetItems(i);
        ASSERT_GE(t.RstPntCount, 3);
        TMakePolyline piece;
        for (int k = 0; k < t.RstPntCount; ++k) {
            const TPointX& p = t.RstPnt[size_t(k)];
            // Inside the outline (or on it) and inside the tile's outer rectangle.
            EXPECT_TRUE(outline.PtInPolygon(p, 1e-4) || DistanceToRing(outline, p) < 1e-5)
                << i << " " << k; // the clipper works on a 1e-6 grid
            piece.AddPoint(p);
        }
        area += piece.Menseki();
    }
    // Together the clipped outlines cover the raster's outline area (the
    // outline runs through the corner pixel centres).
    EXPECT_NEAR(area, outline.Menseki(), outline.Menseki() * 1e-6);
}

TEST(RstTiles, TileImagesArePrivateFilesRemovedWithTheirTiles) {
    TGeo g;
    g.W = 300;
    g.H = 20;
    auto r = Tiles(g, 256);
    ASSERT_EQ(r->Count(), 2);
    const std::string folder = RstTileFolder();
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::vector<std::string> names;
    for (int i = 0; i < r->Count(); ++i) {
        const TVMBMP_Rec& t = r->GetItems(i);
        const std::filesystem::path p(t.FileName[0]);
        EXPECT_EQ(p.parent_path().string() + "/", folder);
        EXPECT_EQ(p.filename().string().substr(0, 3), "Kel");
        EXPECT_EQ(p.extension(), ".bmp");
        EXPECT_TRUE(t.FileName[1].empty());
        // The tile image: full tile size, the raster's pixels at the top left.
        TGLBMP img;
        ASSERT_TRUE(img.LoadImage(t.FileName[0]));
        EXPECT_EQ(img.Width(), t.BmpPixWidth);
        EXPECT_EQ(img.Height(), t.BmpPixHeight);
        const tagGLRGBQUAD px = img.GetScanline(3)[5];
        EXPECT_EQ(px.red, (t.RstPixX + 5) % 256);
        EXPECT_EQ(px.green, 3);
        EXPECT_EQ(px.blue, 77);
        // Beyond the raster: background 1 (white).
        const tagGLRGBQUAD bg = img.GetScanline(t.BmpPixHeight - 1)[0];
        EXPECT_EQ(bg.red, 255);
        names.push_back(t.FileName[0]);
    }
    std::ofstream(std::filesystem::path(names[0]).replace_extension(".Tmp")) << "x";
    r->Tiles().Delete(0);
    EXPECT_FALSE(std::filesystem::exists(names[0]));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(names[0]).replace_extension(".Tmp")));
    EXPECT_TRUE(std::filesystem::exists(names[1]));
    r.reset();
    EXPECT_FALSE(std::filesystem::exists(names[1]));
}

TEST(RstTiles, BackColourRepaintsOnlyWhenItChanges) {
    TGeo g;
    g.W = 100;
    g.H = 10;
    TVMRstList l;
    auto d = MakeRaster(g);
    const auto c = Corners(*d);
    l.Add(std::move(d), c, 4096);
    const std::string f = l.GetItems(0).GetItems(0).FileName[0];
    std::ofstream(f, std::ios::trunc) << "marker";
    l.SetBackColor(0); // the stored value
    EXPECT_EQ(std::filesystem::file_size(f), 6u);
    l.SetBackColor(1);
    TGLBMP img;
    ASSERT_TRUE(img.LoadImage(f));
    EXPECT_EQ(img.GetScanline(15)[0].red, 255);
    l.SetBackColor(0);
    ASSERT_TRUE(img.LoadImage(f));
    EXPECT_EQ(img.GetScanline(15)[0].red, 0);
}
