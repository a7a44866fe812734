// Plane rectangular coordinates against an independent projection library's
// results (the table below was produced by cs2cs from EPSG:6668 to
// EPSG:6669..6687 and from EPSG:4301 to EPSG:30161..30179), a live cs2cs run
// when the program is installed, and the properties of the projection.
#include "engine/gis/Geodesy.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>

using namespace kel;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
// One millimetre on the ground, as an angle.
constexpr double kMmRad = 1e-3 / 6.4e6;

struct Cs2csRow {
    int isBessel;
    int zone;
    double latDeg, lonDeg;
    double x, y;
};

const Cs2csRow kCs2cs[] = {
    {0, 1, 33.8, 130.9, 89601.55732, 129633.02410},
    {0, 1, 31.9, 128.6, -121618.67117, -85129.04382},
    {0, 1, 33.3, 127.8, 34558.57752, -158324.09722},
    {0, 2, 33.8, 132.4, 89601.55732, 129633.02410},
    {0, 2, 31.9, 130.1, -121618.67117, -85129.04382},
    {0, 2, 33.3, 129.3, 34558.57752, -158324.09722},
    {0, 3, 36.8, 133.566667, 89678.69492, 124933.04530},
    {0, 3, 34.9, 131.266667, -121661.90246, -82252.10337},
    {0, 3, 36.3, 130.466667, 34626.43816, -152687.09136},
    {0, 4, 33.8, 134.9, 89601.55732, 129633.02410},
    {0, 4, 31.9, 132.6, -121618.67117, -85129.04382},
    {0, 4, 33.3, 131.8, 34558.57752, -158324.09722},
    {0, 5, 36.8, 135.733333, 89678.69405, 124932.98581},
    {0, 5, 34.9, 133.433333, -121661.90191, -82252.16430},
    {0, 5, 36.3, 132.633333, 34626.43922, -152687.15124},
    {0, 6, 36.8, 137.4, 89678.69449, 124933.01555},
    {0, 6, 34.9, 135.1, -121661.90219, -82252.13384},
    {0, 6, 36.3, 134.3, 34626.43869, -152687.12130},
    {0, 7, 36.8, 138.566667, 89678.69492, 124933.04530},
    {0, 7, 34.9, 136.266667, -121661.90246, -82252.10337},
    {0, 7, 36.3, 135.466667, 34626.43816, -152687.09136},
    {0, 8, 36.8, 139.9, 89678.69449, 124933.01555},
    {0, 8, 34.9, 137.6, -121661.90219, -82252.13384},
    {0, 8, 36.3, 136.8, 34626.43869, -152687.12130},
    {0, 9, 36.8, 141.233333, 89678.69405, 124932.98581},
    {0, 9, 34.9, 138.933333, -121661.90191, -82252.16430},
    {0, 9, 36.3, 138.133333, 34626.43922, -152687.15124},
    {0, 10, 40.8, 142.233333, 89768.15577, 118134.48810},
    {0, 10, 38.9, 139.933333, -121729.24406, -78066.29469},
    {0, 10, 40.3, 139.133333, 34694.87456, -144521.35317},
    {0, 11, 44.8, 141.65, 89840.73504, 110757.93351},
    {0, 11, 42.9, 139.35, -121806.47296, -73498.64654},
    {0, 11, 44.3, 138.55, 34736.90976, -135648.56541},
    {0, 12, 44.8, 143.65, 89840.73504, 110757.93351},
    {0, 12, 42.9, 141.35, -121806.47296, -73498.64654},
    {0, 12, 44.3, 140.55, 34736.90976, -135648.56541},
    {0, 13, 44.8, 145.65, 89840.73504, 110757.93351},
    {0, 13, 42.9, 143.35, -121806.47296, -73498.64654},
    {0, 13, 44.3, 142.55, 34736.90976, -135648.56541},
    {0, 14, 26.8, 143.4, 89393.33205, 139196.18900},
    {0, 14, 24.9, 141.1, -121544.75443, -90921.81693},
    {0, 14, 26.3, 140.3, 34349.85434, -169763.75028},
    {0, 15, 26.8, 128.9, 89393.33205, 139196.18900},
    {0, 15, 24.9, 126.6, -121544.75443, -90921.81693},
    {0, 15, 26.3, 125.8, 34349.85434, -169763.75028},
    {0, 16, 26.8, 125.4, 89393.33205, 139196.18900},
    {0, 16, 24.9, 123.1, -121544.75443, -90921.81693},
    {0, 16, 26.3, 122.3, 34349.85434, -169763.75028},
    {0, 17, 26.8, 132.4, 89393.33205, 139196.18900},
    {0, 17, 24.9, 130.1, -121544.75443, -90921.81693},
    {0, 17, 26.3, 129.3, 34349.85434, -169763.75028},
    {0, 18, 20.8, 137.4, 89191.01960, 145747.92287},
    {0, 18, 18.9, 135.1, -121513.88379, -94812.89228},
    {0, 18, 20.3, 134.3, 34122.61341, -177562.75305},
    {0, 19, 26.8, 155.4, 89393.33205, 139196.18900},
    {0, 19, 24.9, 153.1, -121544.75443, -90921.81693},
    {0, 19, 26.3, 152.3, 34349.85434, -169763.75028},
    {1, 1, 33.8, 130.9, 89592.13949, 129617.58482},
    {1, 1, 31.9, 128.6, -121605.96545, -85118.93084},
    {1, 1, 33.3, 127.8, 34554.93583, -158305.25354},
    {1, 2, 33.8, 132.4, 89592.13949, 129617.58482},
    {1, 2, 31.9, 130.1, -121605.96545, -85118.93084},
    {1, 2, 33.3, 129.3, 34554.93583, -158305.25354},
    {1, 3, 36.8, 133.566667, 89669.13667, 124918.10384},
    {1, 3, 34.9, 131.266667, -121649.01432, -82242.29242},
    {1, 3, 36.3, 130.466667, 34622.73886, -152668.84338},
    {1, 4, 33.8, 134.9, 89592.13949, 129617.58482},
    {1, 4, 31.9, 132.6, -121605.96545, -85118.93084},
    {1, 4, 33.3, 131.8, 34554.93583, -158305.25354},
    {1, 5, 36.8, 135.733333, 89669.13580, 124918.04435},
    {1, 5, 34.9, 133.433333, -121649.01378, -82242.35335},
    {1, 5, 36.3, 132.633333, 34622.73991, -152668.90325},
    {1, 6, 36.8, 137.4, 89669.13623, 124918.07409},
    {1, 6, 34.9, 135.1, -121649.01405, -82242.32289},
    {1, 6, 36.3, 134.3, 34622.73939, -152668.87331},
    {1, 7, 36.8, 138.566667, 89669.13667, 124918.10384},
    {1, 7, 34.9, 136.266667, -121649.01432, -82242.29242},
    {1, 7, 36.3, 135.466667, 34622.73886, -152668.84338},
    {1, 8, 36.8, 139.9, 89669.13623, 124918.07409},
    {1, 8, 34.9, 137.6, -121649.01405, -82242.32289},
    {1, 8, 36.3, 136.8, 34622.73939, -152668.87331},
    {1, 9, 36.8, 141.233333, 89669.13580, 124918.04435},
    {1, 9, 34.9, 138.933333, -121649.01378, -82242.35335},
    {1, 9, 36.3, 138.133333, 34622.73991, -152668.90325},
    {1, 10, 40.8, 142.233333, 89758.40501, 118120.27880},
    {1, 10, 38.9, 139.933333, -121716.10125, -78056.93047},
    {1, 10, 40.3, 139.133333, 34691.09834, -144503.98253},
    {1, 11, 44.8, 141.65, 89830.78920, 110744.53396},
    {1, 11, 42.9, 139.35, -121793.06686, -73489.77916},
    {1, 11, 44.3, 138.55, 34733.05794, -135632.16645},
    {1, 12, 44.8, 143.65, 89830.78920, 110744.53396},
    {1, 12, 42.9, 141.35, -121793.06686, -73489.77916},
    {1, 12, 44.3, 140.55, 34733.05794, -135632.16645},
    {1, 13, 44.8, 145.65, 89830.78920, 110744.53396},
    {1, 13, 42.9, 143.35, -121793.06686, -73489.77916},
    {1, 13, 44.3, 142.55, 34733.05794, -135632.16645},
    {1, 14, 26.8, 143.4, 89384.21957, 139179.75904},
    {1, 14, 24.9, 141.1, -121532.43402, -90911.10881},
    {1, 14, 26.3, 140.3, 34346.34303, -169743.72406},
    {1, 15, 26.8, 128.9, 89384.21957, 139179.75904},
    {1, 15, 24.9, 126.6, -121532.43402, -90911.10881},
    {1, 15, 26.3, 125.8, 34346.34303, -169743.72406},
    {1, 16, 26.8, 125.4, 89384.21957, 139179.75904},
    {1, 16, 24.9, 123.1, -121532.43402, -90911.10881},
    {1, 16, 26.3, 122.3, 34346.34303, -169743.72406},
    {1, 17, 26.8, 132.4, 89384.21957, 139179.75904},
    {1, 17, 24.9, 130.1, -121532.43402, -90911.10881},
    {1, 17, 26.3, 129.3, 34346.34303, -169743.72406},
    {1, 18, 20.8, 137.4, 89182.13330, 145730.83232},
    {1, 18, 18.9, 135.1, -121501.83547, -94801.79462},
    {1, 18, 20.3, 134.3, 34119.20465, -177541.94194},
    {1, 19, 26.8, 155.4, 89384.21957, 139179.75904},
    {1, 19, 24.9, 153.1, -121532.43402, -90911.10881},
    {1, 19, 26.3, 152.3, 34346.34303, -169743.72406},
};

std::int32_t Ep(const Cs2csRow& r) {
    return r.isBessel ? epBessel : epGRS80;
}

} // namespace

TEST(PlaneRect, ForwardMatchesReferenceTableInAllZones) {
    for (const Cs2csRow& r : kCs2cs) {
        double x, y, c, s;
        BLToPlane(Ep(r), r.zone, r.latDeg * kDeg, r.lonDeg * kDeg, x, y, c, s);
        EXPECT_NEAR(x, r.x, 1e-3) << "zone " << r.zone << " bessel " << r.isBessel;
        EXPECT_NEAR(y, r.y, 1e-3) << "zone " << r.zone << " bessel " << r.isBessel;
    }
}

TEST(PlaneRect, InverseMatchesReferenceTableInAllZones) {
    for (const Cs2csRow& r : kCs2cs) {
        double b, l, c, s;
        PlaneToBL(Ep(r), r.zone, r.x, r.y, b, l, c, s);
        EXPECT_NEAR(b, r.latDeg * kDeg, kMmRad) << "zone " << r.zone << " bessel " << r.isBessel;
        EXPECT_NEAR((l - r.lonDeg * kDeg) * std::cos(b), 0.0, kMmRad) << "zone " << r.zone;
    }
}

// Random points within 200 km of each origin, forward and inverse, against
// cs2cs run now (skipped when the program is not installed).
TEST(PlaneRect, LiveCs2csAgreesToTheMillimetre) {
    if (std::system("cs2cs >/dev/null 2>&1 </dev/null") != 0 &&
        std::system("command -v cs2cs >/dev/null") != 0)
        GTEST_SKIP() << "cs2cs not installed";
    std::mt19937 rng(86);
    std::uniform_real_distribution<double> off(-1.2, 1.2);
    for (int bessel = 0; bessel < 2; ++bessel) {
        for (int zone = 1; zone <= 19; ++zone) {
            double B0, L0;
            GetZoneOrigin(zone, B0, L0);
            const double b = B0 / kDeg + off(rng), l = L0 / kDeg + off(rng) * 1.2;
            const int src = bessel ? 4301 : 6668;
            const int dst = (bessel ? 30160 : 6668) + zone;
            char cmd[200];
            std::snprintf(cmd, sizeof cmd, "echo '%.9f %.9f' | cs2cs -f %%.6f EPSG:%d EPSG:%d", b, l, src,
                          dst);
            FILE* p = popen(cmd, "r");
            ASSERT_NE(p, nullptr);
            double rx = 0, ry = 0;
            const int n = std::fscanf(p, "%lf %lf", &rx, &ry);
            pclose(p);
            ASSERT_EQ(n, 2) << cmd;
            const std::int32_t ep = bessel ? epBessel : epGRS80;
            double x, y, c, s;
            BLToPlane(ep, zone, b * kDeg, l * kDeg, x, y, c, s);
            EXPECT_NEAR(x, rx, 1e-3) << cmd;
            EXPECT_NEAR(y, ry, 1e-3) << cmd;
            double bb, ll;
            PlaneToBL(ep, zone, rx, ry, bb, ll, c, s);
            EXPECT_NEAR(bb, b * kDeg, kMmRad) << cmd;
            EXPECT_NEAR((ll - l * kDeg) * std::cos(bb), 0.0, kMmRad) << cmd;
        }
    }
}

TEST(PlaneRect, OriginOfEveryZoneMapsToZero) {
    for (int zone = 1; zone <= 19; ++zone) {
        double B0, L0;
        GetZoneOrigin(zone, B0, L0);
        double x, y, c, s;
        BLToPlane(epGRS80, zone, B0, L0, x, y, c, s);
        EXPECT_NEAR(x, 0.0, 1e-9);
        EXPECT_NEAR(y, 0.0, 1e-9);
        EXPECT_NEAR(c, 0.0, 1e-15);
        EXPECT_NEAR(s, 0.9999, 1e-15);
        double b, l;
        PlaneToBL(epGRS80, zone, 0, 0, b, l, c, s);
        EXPECT_NEAR(b, B0, 1e-14);
        EXPECT_NEAR(l, L0, 1e-14);
    }
}

TEST(PlaneRect, ZoneOriginsInDegreesAndMinutes) {
    struct {
        int zone;
        double b, l;
    } const cases[] = {{1, 33, 129.5},
                       {3, 36, 132 + 10.0 / 60},
                       {9, 36, 139 + 50.0 / 60},
                       {13, 44, 144.25},
                       {18, 20, 136},
                       {19, 26, 154},
                       {0, 0, 0},
                       {20, 0, 0}};
    for (const auto& c : cases) {
        double B0, L0;
        GetZoneOrigin(c.zone, B0, L0);
        EXPECT_NEAR(B0, c.b * kDeg, 1e-15) << c.zone;
        EXPECT_NEAR(L0, c.l * kDeg, 1e-15) << c.zone;
    }
}

TEST(PlaneRect, ExampleOfZoneNineAndConvergenceSign) {
    double x, y, c, s;
    BLToPlane(epGRS80, 9, 35.5 * kDeg, 139.5 * kDeg, x, y, c, s);
    EXPECT_NEAR(x, -55420.558, 1e-3);
    EXPECT_NEAR(y, -30240.162, 1e-3);
    EXPECT_GT(c, 0.0); // west of the central meridian
    BLToPlane(epGRS80, 9, 36.2 * kDeg, 140.3 * kDeg, x, y, c, s);
    EXPECT_LT(c, 0.0);
    // Convergence approx. -sin(B) * dL near the meridian; scale m0 (1 + y^2 / 2R^2).
    EXPECT_NEAR(c, -std::sin(36.2 * kDeg) * (140.3 - 139 - 50.0 / 60) * kDeg, 1e-5);
    EXPECT_NEAR(s, 0.9999 * (1 + y * y / (2 * 6.37e6 * 6.37e6)), 2e-6);
}

TEST(PlaneRect, RoundTripWithin150Km) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> off(-1.0, 1.0);
    for (int zone = 1; zone <= 19; ++zone)
        for (int ep = 0; ep < 2; ++ep)
            for (int i = 0; i < 20; ++i) {
                const double x0 = off(rng) * 100000, y0 = off(rng) * 100000;
                double b, l, c, s, x, y;
                PlaneToBL(ep, zone, x0, y0, b, l, c, s);
                BLToPlane(ep, zone, b, l, x, y, c, s);
                EXPECT_NEAR(x, x0, 1e-3);
                EXPECT_NEAR(y, y0, 1e-3);
            }
}

TEST(PlaneRect, ArithmeticFailureFallsBack) {
    double x = 1, y = 1, c = 1, s = 1;
    BLToPlane(epGRS80, 9, std::nan(""), 2.4, x, y, c, s);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(c, 0.0);
    EXPECT_EQ(s, 0.9999);
    double b, l, B0, L0;
    GetZoneOrigin(9, B0, L0);
    PlaneToBL(epGRS80, 9, 0.0, std::nan(""), b, l, c, s);
    EXPECT_EQ(b, B0);
    EXPECT_EQ(l, L0);
    EXPECT_EQ(s, 0.9999);
}

TEST(Ellipsoid, ParametersFromAxisAndFlattening) {
    const TEllipParC& g = Ellipsoid(epGRS80);
    const TEllipParC& b = Ellipsoid(epBessel);
    EXPECT_EQ(g.a, 6378137.0);
    EXPECT_EQ(b.a, 6377397.155);
    EXPECT_NEAR(g.e, 0.00669438002290, 1e-14);  // published GRS-80 e^2
    EXPECT_NEAR(b.e, 0.006674372230614, 1e-11); // published Bessel e^2 (F 299.1528128)
    EXPECT_EQ(g.name, "GRS-80楕円体");
    EXPECT_EQ(b.name, "ベッセル楕円体");
    // Quarter meridian of GRS-80: 10001965.729 m (published).
    EXPECT_NEAR(g.MeridianArc(std::numbers::pi / 2), 10001965.7293, 1e-3);
}

TEST(Ellipsoid, GeocentricRoundTripAndQuadrants) {
    const TEllipParC& g = Ellipsoid(epGRS80);
    struct {
        double b, l, h;
    } const pts[] = {{35.5, 139.5, 0}, {-33.9, -70.6, 520}, {10, -160, 2000}, {60, 179.9, -30}};
    for (const auto& p : pts) {
        double X, Y, Z, B, L, h;
        g.BLHToXYZ(p.b * kDeg, p.l * kDeg, p.h, X, Y, Z);
        g.XYZToBLH(X, Y, Z, B, L, h);
        EXPECT_NEAR(B, p.b * kDeg, 1e-10);
        EXPECT_NEAR(L, p.l * kDeg, 1e-12);
        EXPECT_NEAR(h, p.h, 1e-3);
    }
    // On the equator at longitude 0 the point lies at X = a.
    double X, Y, Z;
    g.BLHToXYZ(0, 0, 0, X, Y, Z);
    EXPECT_NEAR(X, 6378137.0, 1e-6);
    double B, L, h;
    g.XYZToBLH(-1000, -1000, 0, B, L, h);
    EXPECT_NEAR(L, -0.75 * std::numbers::pi, 1e-12);
    EXPECT_THROW(g.XYZToBLH(0, 0, 6356752.0, B, L, h), EAbort);
}

TEST(ZoneSearch, HakodateAndTableRules) {
    EXPECT_EQ(FindZoneOfBL(41.77 * kDeg, 140.73 * kDeg), 11);
    TJPRCS19 t;
    t.LoadFromText("code,n1,n2,n3,lat,lon,zone\n1,a,b,c,35,139,9\n2,a,b,c,35,141,10\n");
    ASSERT_EQ(t.FList.size(), 2u);
    // Exactly between the two rows: the earlier wins.
    EXPECT_EQ(t.FindAxisNo(35 * kDeg, 140 * kDeg), 9);
    EXPECT_EQ(t.FindAxisNo(35 * kDeg, 140.1 * kDeg), 10);
    TJPRCS19 empty;
    empty.bLoadResource = true;
    EXPECT_EQ(empty.FindAxisNo(0.1, 0.2), 9);
    TJPRCS19 bad;
    EXPECT_THROW(bad.LoadFromText("h\n1,a,b,c,3x5,139,9\n"), EConvertError);
    EXPECT_FALSE(bad.bLoadResource);
    EXPECT_TRUE(bad.FList.empty());
}
