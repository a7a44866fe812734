// Grid settings: the 22-byte stream (21 bytes in older data), truncation at
// every offset, the coordinate-system checks, and the cell rectangle.
#include "engine/gis/DMCalc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace kel;

namespace {

// Zone 12, 1/1000 sheets on, Tokyo datum mesh, five-fold mesh on, zoom 17,
// NTT aerial tiles on, drawing in JGD2000: built byte by byte.
const std::vector<std::uint8_t> kStream = {12, 0,  0, 0, 4, 1, 0, 3, 0, 0, 0,
                                           1,  17, 0, 0, 0, 4, 0, 0, 0, 1, 1};

TDMCalc_Rec Sample() {
    TDMCalc_Rec r;
    r.AxisOrg = 12;
    r.DMLv = DM1000;
    r.DMFlg = true;
    r.GeoMode = 0;
    r.ArMesh = 3;
    r.ArFlg = true;
    r.ZoomLv = 17;
    r.TileImg = TTileImg::NTTaerial;
    r.TileFlg = true;
    r.XYAXISMode = 1;
    return r;
}

void ExpectSame(const TDMCalc_Rec& a, const TDMCalc_Rec& b) {
    EXPECT_EQ(a.AxisOrg, b.AxisOrg);
    EXPECT_EQ(a.DMLv, b.DMLv);
    EXPECT_EQ(a.DMFlg, b.DMFlg);
    EXPECT_EQ(a.GeoMode, b.GeoMode);
    EXPECT_EQ(a.ArMesh, b.ArMesh);
    EXPECT_EQ(a.ArFlg, b.ArFlg);
    EXPECT_EQ(a.ZoomLv, b.ZoomLv);
    EXPECT_EQ(a.TileImg, b.TileImg);
    EXPECT_EQ(a.TileFlg, b.TileFlg);
    EXPECT_EQ(a.XYAXISMode, b.XYAXISMode);
}

} // namespace

TEST(DMCalcRec, DefaultsAndStreamBytes) {
    TDMCalc_Rec d;
    d.ZoomLv = 3;
    d.Clear();
    EXPECT_EQ(d.AxisOrg, 9);
    EXPECT_EQ(d.DMLv, DM2500);
    EXPECT_EQ(d.GeoMode, 2);
    EXPECT_EQ(d.ArMesh, 1);
    EXPECT_EQ(d.ZoomLv, 15);
    EXPECT_EQ(d.TileImg, TTileImg::GsiXYZ);
    EXPECT_EQ(d.XYAXISMode, 2);
    TMemoryStream m;
    Sample().SaveToStream(m);
    EXPECT_EQ(m.Bytes(), kStream);
    m.SetPosition(0);
    TDMCalc_Rec r;
    r.LoadFromStream(m);
    ExpectSame(r, Sample());
}

TEST(DMCalcRec, TruncatedAtEveryOffset) {
    for (std::size_t n = 0; n <= kStream.size(); ++n) {
        TMemoryStream m(std::vector<std::uint8_t>(kStream.begin(), kStream.begin() + static_cast<long>(n)));
        TDMCalc_Rec r = Sample();
        r.XYAXISMode = 0;
        r.LoadFromStream(m);
        if (n < 21) {
            ExpectSame(r, TDMCalc_Rec());
        } else if (n == 21) {
            TDMCalc_Rec old = Sample();
            old.XYAXISMode = 2; // older data: JGD2011
            ExpectSame(r, old);
        } else {
            ExpectSame(r, Sample());
        }
    }
}

TEST(DMCalcRec, OutOfRangeBytesReadAsDefaults) {
    std::vector<std::uint8_t> b = kStream;
    b[4] = 9;   // level
    b[6] = 7;   // mesh datum
    b[16] = 44; // tile kind
    b[21] = 5;  // drawing datum
    TMemoryStream m(b);
    TDMCalc_Rec r;
    r.LoadFromStream(m);
    EXPECT_EQ(r.DMLv, DM2500);
    EXPECT_EQ(r.GeoMode, 2);
    EXPECT_EQ(r.TileImg, TTileImg::GsiXYZ);
    EXPECT_EQ(r.XYAXISMode, 2);
    EXPECT_EQ(r.ZoomLv, 17);
}

TEST(DMCalcRec, FileRoundTripAndMissingFile) {
    const auto p = std::filesystem::temp_directory_path() / "kel_dmcalc.bin";
    Sample().SaveToFile(p.string());
    EXPECT_EQ(std::filesystem::file_size(p), 22u);
    TDMCalc_Rec r;
    r.LoadFromFile(p.string());
    ExpectSame(r, Sample());
    std::filesystem::remove(p);
    r.LoadFromFile(p.string());
    ExpectSame(r, Sample());
}

TEST(DMCalcRec, CoordinateSystemChecks) {
    struct {
        TLuCSType type;
        bool plot, dm, tile;
        std::uint8_t tileDatum;
    } const cases[] = {
        {csJGD2011, true, true, true, 2},        {csJGD2024, true, true, true, 2},
        {csJGD2000, false, false, true, 1},      {csJPN, false, false, true, 0},
        {csWebMercator, false, false, false, 9}, {csEPSG, false, false, false, 9},
        {csNone, false, false, false, 9},
    };
    for (const auto& c : cases) {
        TLuCSInfo cs;
        cs.SetCSType(c.type);
        cs.SetZone(c.type == csEPSG ? 3857 : 4);
        TDMCalc_Rec r;
        r.DMFlg = true;
        r.ArFlg = true;
        EXPECT_EQ(r.isPlotDMflg(cs), c.plot) << c.type;
        r.DMFlg = false;
        EXPECT_EQ(r.isPlotDMflg(cs), c.plot) << c.type;
        r.ArFlg = false;
        EXPECT_FALSE(r.isPlotDMflg(cs));
        TDMCalc_Rec a;
        a.XYAXISMode = 9;
        EXPECT_EQ(a.SetNubAxisModeDM(cs), c.dm) << c.type;
        EXPECT_EQ(a.AxisOrg, c.dm ? 4 : 9);
        EXPECT_EQ(a.XYAXISMode, c.dm ? 2 : 9);
        TDMCalc_Rec t;
        t.XYAXISMode = 9;
        EXPECT_EQ(t.SetNubAxisModeTile(cs), c.tile) << c.type;
        EXPECT_EQ(t.XYAXISMode, c.tileDatum);
    }
}

TEST(DMPlotRec, RectangleAndIntersection) {
    TDMPlot_Rec c;
    c.BottomLeft = {100, 200, 0};
    c.BottomRight = {99, 300, 0};
    c.TopRight = {160, 301, 0};
    c.TopLeft = {161, 199, 0};
    c.GetRect();
    EXPECT_EQ(c.Rect.X1, 100);
    EXPECT_EQ(c.Rect.Y1, 200);
    EXPECT_EQ(c.Rect.X2, 160);
    EXPECT_EQ(c.Rect.Y2, 301);
    EXPECT_TRUE(c.Intersect({0, 0, 0}, {100, 200, 0}));
    EXPECT_TRUE(c.Intersect({150, 250, 0}, {155, 260, 0}));
    EXPECT_FALSE(c.Intersect({160.5, 0, 0}, {300, 400, 0}));
    EXPECT_FALSE(c.Intersect({0, 0, 0}, {99.9, 400, 0}));
    EXPECT_FALSE(c.Intersect({0, 301.5, 0}, {400, 500, 0}));
    EXPECT_FALSE(c.Intersect({0, 0, 0}, {400, 199.5, 0}));
}
