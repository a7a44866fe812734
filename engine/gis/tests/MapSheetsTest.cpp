// Base-map sheets and regional mesh squares over an area.
#include "engine/gis/MapSheets.h"

#include "engine/gis/Geodesy.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace kel;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

TDMCalc_Rec Rec(TDMLv lv) {
    TDMCalc_Rec r;
    r.AxisOrg = 9;
    r.DMLv = lv;
    r.GeoMode = JGD2011;
    return r;
}

TPointX PlaneOf(double lat, double lon) {
    double x, y, c, s;
    BLToPlane(epGRS80, 9, lat * kDeg, lon * kDeg, x, y, c, s);
    return {x, y, 0};
}

} // namespace

TEST(MapSheets, SheetCodesOfEveryLevel) {
    // X -45000, Y -25000: 255000 north of the layout's south edge, 135000 east of its west edge.
    struct {
        TDMLv lv;
        const char* code;
    } const cases[] = {{DM50000, "LD"},     {DM5000, "LD43"},   {DM2500, "LD434"},
                       {DM1250, "LD434-4"}, {DM1000, "LD434D"}, {DM500, "LD4397"}};
    for (const auto& c : cases)
        EXPECT_EQ(DMSheetCode(c.lv, -45000, -25000), c.code) << c.lv;
    EXPECT_EQ(DMSheetCode(DM50000, 299999, -159999), "AA");
    EXPECT_EQ(DMSheetCode(DM50000, -299999, 159999), "TH");
    EXPECT_EQ(DMSheetCode(DM2500, -42100, -27900), "LD431"); // north-west quarter
}

TEST(MapSheets, SheetGridEdgesSwapAndClamp) {
    TMeshGridCells g, h;
    // Upper corner exactly on a sheet edge: one sheet, not four.
    ASSERT_TRUE(MakeSheetGrid(Rec(DM5000), {-45000, -28000, 0}, {-42000, -24000, 0}, g));
    ASSERT_EQ(g.size(), 1u);
    ASSERT_EQ(g[0].size(), 1u);
    EXPECT_EQ(g[0][0].Code, "09LD43");
    EXPECT_EQ(g[0][0].Rect.X1, -45000);
    EXPECT_EQ(g[0][0].Rect.Y2, -24000);
    // Corners swapped: the same sheets.
    ASSERT_TRUE(MakeSheetGrid(Rec(DM5000), {-41000, -20000, 0}, {-46000, -29000, 0}, g));
    ASSERT_TRUE(MakeSheetGrid(Rec(DM5000), {-46000, -29000, 0}, {-41000, -20000, 0}, h));
    ASSERT_EQ(g.size(), 3u); // -48000..-39000 northwards
    ASSERT_EQ(g[0].size(), 3u);
    for (std::size_t i = 0; i < g.size(); ++i)
        for (std::size_t j = 0; j < g[i].size(); ++j)
            EXPECT_EQ(g[i][j].Code, h[i][j].Code);
    EXPECT_EQ(g[1][1].Code, "09LD43");
    EXPECT_EQ(g[2][1].Code, "09LD33"); // the next row north
    EXPECT_EQ(g[1][2].Code, "09LD44"); // the next column east
    // Beyond the layout: clamped, no failure.
    ASSERT_TRUE(MakeSheetGrid(Rec(DM50000), {-400000, -200000, 0}, {-290000, -150000, 0}, g));
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0][0].Code, "09TA");
    TDMCalc_Rec bad = Rec(DM5000);
    bad.AxisOrg = 0;
    EXPECT_FALSE(MakeSheetGrid(bad, {0, 0, 0}, {1, 1, 0}, g));
}

TEST(MapSheets, RegionalMeshAcrossAFirstMeshBoundary) {
    TDMCalc_Rec r = Rec(DM5000);
    r.ArMesh = 1;
    TMeshGridCells g;
    ASSERT_TRUE(MakeAreaMeshGrid(r, PlaneOf(35.95, 139.55), PlaneOf(36.05, 139.6), g));
    ASSERT_EQ(g.size(), 2u); // 35.9167..36.0 and 36.0..36.0833
    ASSERT_EQ(g[0].size(), 1u);
    EXPECT_EQ(g[0][0].Code, "533974");
    EXPECT_EQ(g[1][0].Code, "543904");
    // Squares share their corners: the north-east corner of the southern one
    // is the south-east corner of the northern one.
    EXPECT_NEAR(g[0][0].TopRight.dX, g[1][0].TopLeft.dX, 1e-6);
    EXPECT_NEAR(g[0][0].TopRight.dY, g[1][0].TopLeft.dY, 1e-6);
    r.ArMesh = 0;
    ASSERT_TRUE(MakeAreaMeshGrid(r, PlaneOf(35.95, 139.55), PlaneOf(36.05, 139.6), g));
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0][0].Code, "5339");
    EXPECT_EQ(g[1][0].Code, "5439");
}

TEST(MapSheets, ThirdAndFiveFoldCodes) {
    TDMCalc_Rec r = Rec(DM5000);
    r.ArMesh = 2;
    TMeshGridCells g;
    const double lat = 35.6812, lon = 139.7671; // third mesh 53394611
    ASSERT_TRUE(MakeAreaMeshGrid(r, PlaneOf(lat, lon), PlaneOf(lat + 0.001, lon + 0.001), g));
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0][0].Code, "53394611");
    // Five-fold: 2.5' by 3.75' quarters of the second mesh 5339-46.
    r.ArMesh = 3;
    const double lat0 = 53 / 1.5 + 4 * 5.0 / 60, lon0 = 139 + 6 * 7.5 / 60;
    ASSERT_TRUE(MakeAreaMeshGrid(r, PlaneOf(lat0 + 0.01, lon0 + 0.07), PlaneOf(lat0 + 0.05, lon0 + 0.13), g));
    ASSERT_EQ(g.size(), 2u);
    ASSERT_EQ(g[0].size(), 2u);
    EXPECT_EQ(g[0][0].Code, "5339462"); // south-east quarter
    EXPECT_EQ(g[0][1].Code, "5339471"); // next column: south-west of 47
    EXPECT_EQ(g[1][0].Code, "5339464");
    EXPECT_EQ(g[1][1].Code, "5339473");
}
