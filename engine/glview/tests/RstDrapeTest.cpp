#include <gtest/gtest.h>

#include <cmath>

#include "engine/glview/RstDrape.h"
#include "engine/raster/KelDibz.h"

using namespace kel;

namespace {

// An unrotated raster of W x H pixels of 0.5 m whose pixel (0, 0) has its
// centre at world (1000 north, 2000 east).
constexpr double kX0 = 1000, kY0 = 2000, kPs = 0.5;

std::unique_ptr<TKelDibz> Raster(int W, int H) {
    auto d = std::make_unique<TKelDibz>();
    d->InitDibzData(1);
    d->OrgDib() = TKelDib(W, H, 24);
    d->GetPixPos(0)->X = 0;
    d->GetPixPos(0)->Y = 0;
    d->GetPixPos(1)->X = W;
    d->GetPixPos(1)->Y = 0;
    *d->GetRealPos(0) = {kX0, kY0};
    *d->GetRealPos(1) = {kX0, kY0 + W * kPs};
    d->CalcParam();
    d->SetPosFlg(true);
    return d;
}

// World point of image position (x right, y down).
TPointX W(double x, double y, double z = 0) {
    return {kX0 - y * kPs, kY0 + x * kPs, z};
}

int AddRaster(TVMRstList& l, int w, int h, int limit) {
    auto d = Raster(w, h);
    std::array<TPointX, 4> c{};
    const int px[4][2] = {{0, 0}, {0, h - 1}, {w - 1, h - 1}, {w - 1, 0}};
    for (int k = 0; k < 4; ++k)
        d->OrgPixToXy(px[k][0], px[k][1], c[size_t(k)].dX, c[size_t(k)].dY);
    return l.Add(std::move(d), c, limit);
}

void AddTri(TPolylineList& L, const TPointX& a, const TPointX& b, const TPointX& c) {
    TMakePolyline& t = L.Items(L.Add());
    t.AddPoint(a);
    t.AddPoint(b);
    t.AddPoint(c);
}

// Texture coordinates by the georeference: column and row of the tile
// image from its outer top-left corner, v counted from the bottom, clamped
// to the pixel centres of the raster part.
void Expected(const TVMBMP_Rec& t, double e, double n, double& u, double& v) {
    const double xi = (e - kY0) / kPs + 0.5 - t.BmpPixX, yi = (kX0 - n) / kPs + 0.5 - t.BmpPixY;
    u = std::clamp(xi / t.BmpPixWidth, 0.5 / t.BmpPixWidth, (t.RstPixWidth - 0.5) / t.BmpPixWidth);
    v = std::clamp((t.BmpPixHeight - yi) / t.BmpPixHeight,
                   (t.BmpPixHeight - t.RstPixHeight + 0.5) / t.BmpPixHeight,
                   (t.BmpPixHeight - 0.5) / t.BmpPixHeight);
}

double SignedArea(const TMakePolyline& p) { // x east, y north
    double a = 0;
    for (int i = 0; i < p.Count(); ++i) {
        const TPointX &q = p[i], &r = p[(i + 1) % p.Count()];
        a += q.dX * r.dY - r.dX * q.dY;
    }
    return a / 2;
}

// Height of the plane through the three points at (x, y) (surveying axes).
double Plane(const TMakePolyline& t, double x, double y) {
    const TPointX &a = t[0], &b = t[1], &c = t[2];
    const double ux = b.dX - a.dX, uy = b.dY - a.dY, uz = b.dZ - a.dZ;
    const double vx = c.dX - a.dX, vy = c.dY - a.dY, vz = c.dZ - a.dZ;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    return a.dZ - (nx * (x - a.dX) + ny * (y - a.dY)) / nz;
}

} // namespace

TEST(RstDrape, SurfaceInsideOneTileIsTexturedWholeAndCounterClockwise) {
    TVMRstList l;
    AddRaster(l, 100, 80, 4096);
    // Two triangles, one of each orientation, and a 4-point entry.
    AddTri(l.XYZList(), W(10, 10, 5), W(40, 12, 6), W(20, 50, 7));
    AddTri(l.XYZList(), W(60, 10, 1), W(62, 70, 2), W(90, 20, 3));
    TMakePolyline& quad = l.XYZList().Items(l.XYZList().Add());
    for (auto p : {W(1, 1), W(2, 1), W(2, 2), W(1, 2)})
        quad.AddPoint(p);
    l.MakeTextureData();
    EXPECT_TRUE(l.IsCache());
    EXPECT_EQ(l.XYZList().Count(), 0);
    TVMRstData& r = l.GetItems(0);
    ASSERT_EQ(r.Count(), 1);
    const TPolylineList& xyz = *r.XYZList()[0];
    const TPolylineList& uv = *r.TexList()[0];
    ASSERT_EQ(xyz.Count(), 2);
    ASSERT_EQ(uv.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_GT(SignedArea(xyz[i]), 0) << i;
        for (int k = 0; k < 3; ++k) {
            const TPointX& p = xyz[i][k]; // X east, Y north
            double eu = 0, ev = 0;
            Expected(r.GetItems(0), p.dX, p.dY, eu, ev);
            EXPECT_NEAR(uv[i][k].dX, eu, 1e-9);
            EXPECT_NEAR(uv[i][k].dY, ev, 1e-9);
            EXPECT_EQ(uv[i][k].dZ, 0);
        }
    }
    // The heights came along with their points.
    double zsum = 0;
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k)
            zsum += xyz[i][k].dZ;
    EXPECT_EQ(zsum, 5 + 6 + 7 + 1 + 2 + 3);
}

TEST(RstDrape, TriangleAcrossATileBorderIsCutOntoBothTilesOnItsPlane) {
    TVMRstList l;
    AddRaster(l, 300, 20, 256); // tiles of 256: columns 0..255 and 256..299
    TVMRstData& r = l.GetItems(0);
    ASSERT_EQ(r.Count(), 2);
    AddTri(l.XYZList(), W(230, 2, 10), W(290, 5, 40), W(240, 18, 25));
    const TMakePolyline uncut = l.XYZList()[0];
    TMakePolyline outside; // beyond the raster
    AddTri(l.XYZList(), W(400, 2, 1), W(420, 2, 1), W(410, 10, 1));
    outside.Assign(l.XYZList()[1]);
    TVMTexData tex;
    tex.XYZList().AddLines(&l.XYZList());
    l.MakeTextureData2(tex);
    EXPECT_TRUE(tex.Cached());
    // What lies on no raster stays unchanged.
    ASSERT_EQ(tex.XYZList().Count(), 1);
    EXPECT_TRUE(tex.XYZList()[0].IsEqual(outside));
    TVMTexSortedItem* item = tex.GetItems(0);
    ASSERT_NE(item, nullptr);
    double area = 0;
    for (int t = 0; t < 2; ++t) {
        const TVMBMP_Rec& rec = r.GetItems(t);
        const TPolylineList& xyz = *item->XYZList()[size_t(t)];
        const TPolylineList& uv = *item->UVList()[size_t(t)];
        ASSERT_GT(xyz.Count(), 0) << "tile " << t;
        ASSERT_EQ(uv.Count(), xyz.Count());
        for (int i = 0; i < xyz.Count(); ++i) {
            area += SignedArea(xyz[i]);
            for (int k = 0; k < 3; ++k) {
                const TPointX& p = xyz[i][k];
                // On the tile (its outer edges) and on the plane of the uncut triangle.
                const double col = (p.dX - kY0) / kPs + 0.5;
                EXPECT_GE(col, rec.RstPixX - 1e-6);
                EXPECT_LE(col, rec.RstPixX + rec.RstPixWidth + 1e-6);
                EXPECT_NEAR(p.dZ, Plane(uncut, p.dY, p.dX), 1e-6);
                double eu = 0, ev = 0;
                Expected(rec, p.dX, p.dY, eu, ev);
                EXPECT_NEAR(uv[i][k].dX, eu, 1e-9);
                EXPECT_NEAR(uv[i][k].dY, ev, 1e-9);
            }
        }
    }
    // The pieces add up to the triangle.
    double whole = 0;
    {
        TMakePolyline s;
        for (const TPointX& p : uncut.Points())
            s.AddPoint(p.dY, p.dX, 0);
        whole = std::fabs(SignedArea(s));
    }
    EXPECT_NEAR(area, whole, whole * 1e-6);
    // A second draping of an emptied list adds nothing.
    tex.XYZList().Clear();
    l.MakeTextureData2(tex);
    ASSERT_NE(tex.GetItems(0), nullptr);
    EXPECT_EQ(tex.GetItems(0)->XYZList()[0]->Count() + tex.GetItems(0)->XYZList()[1]->Count(), 0);
}

TEST(RstDrape, ChecksOfTrianglesAgainstTiles) {
    TVMRstList l;
    AddRaster(l, 100, 80, 4096);
    TMakePolyline in, out, across;
    for (auto p : {W(10, 10), W(20, 10), W(10, 20)})
        in.AddPoint(p);
    for (auto p : {W(200, 10), W(220, 10), W(210, 20)})
        out.AddPoint(p);
    for (auto p : {W(90, 10), W(120, 10), W(90, 20)})
        across.AddPoint(p);
    const TVMRstData& r = l.GetItems(0);
    EXPECT_TRUE(r.ChkTinIn(0, in));
    EXPECT_FALSE(r.ChkTinIn(0, across));
    EXPECT_FALSE(r.ChkTinOut(0, across));
    EXPECT_TRUE(r.ChkTinOut(0, out));
    EXPECT_TRUE(l.ChkTinOut(out));
    EXPECT_FALSE(l.ChkTinOut(in));
    // Clear empties everything.
    AddTri(l.XYZList(), W(1, 1), W(2, 1), W(1, 2));
    l.SetEnabled(true);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.XYZList().Count(), 0);
    EXPECT_FALSE(l.Enabled());
    EXPECT_EQ(l.RstMagni(), -1);
}

// Draping runs on parts of the list in parallel: any part size gives the
// pieces and the remaining list of one walk over the whole list.
TEST(RstDrape, DrapingInPartsGivesTheResultOfOneWalk) {
    TVMRstList l;
    AddRaster(l, 300, 20, 256);
    TVMRstData& r = l.GetItems(0);
    ASSERT_EQ(r.Count(), 2);
    for (int j = 0; j < r.Count(); ++j) {
        TVMBMP_Rec& t = r.GetItems(j);
        t.lpQuad = std::make_unique<TMakePolyline>();
        r.MakeRstPoly(j, *t.lpQuad);
        t.wkRect = t.lpQuad->Rect();
    }
    // Inside the first tile, across its border, beyond the raster, and
    // entries that are not triangles, mixed.
    TPolylineList source;
    for (int i = 0; i < 60; ++i) {
        const double x = (i * 37) % 340, y = (i * 11) % 16;
        if (i % 9 == 4) {
            TMakePolyline& p = source.Items(source.Add());
            for (auto q : {W(x, y), W(x + 3, y), W(x + 3, y + 3), W(x, y + 3)})
                p.AddPoint(q);
        } else {
            AddTri(source, W(x, y, i), W(x + 25, y + 1, i + 1), W(x + 5, y + 3, i + 2));
        }
    }
    const auto drape = [&](int part, TPolylineList& rest) {
        rest.AddLines(&source);
        TDrapedPieces out;
        DrapeTile(r, 0, rest, true, out, nullptr, part);
        return out;
    };
    TPolylineList whole;
    const TDrapedPieces one = drape(1000, whole);
    ASSERT_GT(one.Xyz.size(), 10u);
    ASSERT_LT(whole.Count(), source.Count()) << "textured entries taken out";
    for (int part : {1, 3, 7, 59}) {
        TPolylineList rest;
        const TDrapedPieces got = drape(part, rest);
        ASSERT_EQ(got.Xyz.size(), one.Xyz.size()) << part;
        ASSERT_EQ(got.Uv.size(), one.Uv.size()) << part;
        for (size_t i = 0; i < one.Xyz.size(); ++i) {
            EXPECT_TRUE(got.Xyz[i]->IsEqual(*one.Xyz[i])) << part << " piece " << i;
            EXPECT_TRUE(got.Uv[i]->IsEqual(*one.Uv[i])) << part << " piece " << i;
        }
        ASSERT_EQ(rest.Count(), whole.Count()) << part;
        for (int i = 0; i < whole.Count(); ++i)
            EXPECT_TRUE(rest[i].IsEqual(whole[i])) << part << " entry " << i;
    }
}
