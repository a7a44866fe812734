#include "engine/raster/KelDibz.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <tuple>

namespace kel {
namespace {

TKelDibz Placed(int w, int h) {
    TKelDibz d;
    d.OrgDib() = TKelDib(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d.OrgDib().SetPixel(x, y, gdi::Rgb(x * 7 % 256, y * 11 % 256, 40));
    // Pixel (0,0) at north 2000, east 1000; one pixel 0.5 m; columns east.
    d.GetPixPos(0)->X = 0;
    d.GetPixPos(0)->Y = 0;
    d.GetPixPos(1)->X = w - 1;
    d.GetPixPos(1)->Y = h - 1;
    d.GetRealPos(0)->dX = 2000;
    d.GetRealPos(0)->dY = 1000;
    d.GetRealPos(1)->dX = 2000 - (h - 1) * 0.5;
    d.GetRealPos(1)->dY = 1000 + (w - 1) * 0.5;
    d.SetPosFlg(true);
    d.CalcParam();
    return d;
}

std::vector<uint8_t> Saved(const TKelDibz& d) {
    TMemoryStream s;
    d.SaveDibzData(s);
    return s.Bytes();
}

std::vector<uint8_t> Coded(const TKelDibz& d, int32_t coding) {
    TMemoryStream s;
    d.SaveDibzDataCoded(s, coding);
    return s.Bytes();
}

std::vector<uint8_t> Headerless(const TKelDibz& d) {
    TMemoryStream s;
    d.SaveDibzData_V100(s);
    return s.Bytes();
}

// Every cut and seeded mutations: a stream error with the raster as it was,
// or a raster with an image.
void ExpectCleanFailures(const std::vector<uint8_t>& bytes) {
    for (size_t n = 0; n < bytes.size(); ++n) {
        TKelDibz r;
        r.SetZOrder(9);
        TMemoryStream s(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)));
        try {
            r.LoadDibzData(s);
        } catch (const EKelError&) {
            EXPECT_EQ(r.ZOrder(), 9);
            EXPECT_EQ(r.OrgWidth(), 1);
        }
    }
    std::mt19937 rng(7);
    for (int k = 0; k < 400; ++k) {
        auto m = bytes;
        for (int j = 0; j < 4; ++j)
            m[rng() % m.size()] = uint8_t(rng());
        TKelDibz r;
        TMemoryStream s(m);
        try {
            r.LoadDibzData(s);
        } catch (const EKelError&) {
        }
    }
}

TEST(KelDibz, PlacementFromReferencePoints) {
    TKelDibz d = Placed(40, 30);
    EXPECT_NEAR(d.Data().BAngle, 0, 1e-12);
    EXPECT_NEAR(d.Data().BmpDpi, 25.4 / 500, 1e-12);
    // At full size each source pixel is one shown pixel; pixel centres land
    // on their world positions.
    d.ChangeParam(1, 0, 1, 1, d.Data().BmpDpi);
    double x, y;
    d.OrgPixToXy(0, 0, x, y);
    EXPECT_NEAR(x, 2000, 1e-9);
    EXPECT_NEAR(y, 1000, 1e-9);
    d.OrgPixToXy(10, 4, x, y);
    EXPECT_NEAR(x, 2000 - 4 * 0.5, 1e-9);
    EXPECT_NEAR(y, 1000 + 10 * 0.5, 1e-9);
    int32_t ix, iy;
    d.XyToPix(x, y, ix, iy);
    EXPECT_EQ(ix, 10);
    EXPECT_EQ(iy, 4);
    const TPointXY lt = d.GetLeftTop();
    EXPECT_NEAR(lt.dX, 2000, 1e-9);
    // At 1:500 on a 96 dpi device a 0.5 m pixel covers 0.5/500 m of paper.
    d.ChangeParam(1, 0, 1, 500, 96);
    EXPECT_NEAR(d.Bai(), 0.5 / 500 * 1000 / 25.4 * 96, 1e-9);
}

TEST(KelDibz, BlockRoundTripAndOlderForms) {
    TKelDibz d = Placed(5, 3);
    d.SetZOrder(7);
    const auto bytes = Saved(d);
    ASSERT_EQ(std::memcmp(bytes.data(), "KelDIBZ\x1A", 8), 0);
    int32_t version = -1;
    std::memcpy(&version, bytes.data() + 8, 4);
    EXPECT_EQ(version, 0); // 24-bit image: plain coding
    TKelDibz r;
    TMemoryStream s(bytes);
    ASSERT_TRUE(r.LoadDibzData(s));
    EXPECT_TRUE(r.PosFlg());
    EXPECT_EQ(r.ZOrder(), 7);
    EXPECT_EQ(r.OrgWidth(), 5);
    EXPECT_EQ(r.OrgDib().Pixel(4, 2), d.OrgDib().Pixel(4, 2));
    EXPECT_DOUBLE_EQ(r.Data().Dpi, r.Data().BmpDpi);
    EXPECT_EQ(r.Data().BrightIdx, 10);
    // A bare BMP stream changes only the image.
    TKelDib img(2, 2, 24);
    img.SetPixel(1, 1, 0x123456);
    TMemoryStream bare(img.SaveToBytes());
    ASSERT_TRUE(r.LoadDibzData(bare));
    EXPECT_EQ(r.OrgWidth(), 2);
    EXPECT_EQ(r.ZOrder(), 7);
    EXPECT_TRUE(r.PosFlg());
    // Magic with an unknown coding: read as the headerless form, whose
    // LZSS image then decodes to no bitmap: an error, the raster unchanged.
    auto odd = bytes;
    odd[8] = 3;
    TMemoryStream so(odd);
    EXPECT_THROW(r.LoadDibzData(so), EReadError);
    EXPECT_EQ(r.OrgWidth(), 2);
}

TEST(KelDibz, TruncatedAndMutatedBlocksFailCleanly) {
    TKelDibz d = Placed(4, 4);
    TKelDibz gray = Placed(9, 5);
    gray.OrgDib() = TKelDib(9, 5, 8);
    gray.OrgDib().SetPixel(3, 2, 7);
    for (const auto& bytes : {Saved(d), Coded(d, 1), Saved(gray), Headerless(gray)})
        ExpectCleanFailures(bytes);
}

TEST(KelDibz, TurnedAreaShowsTheSourcePixels) {
    TKelDibz d = Placed(4, 2);
    d.OrgDib().Fill(0x0000FF);
    d.OrgDib().SetPixel(0, 0, 0x00FF00);
    d.ChangeParam(0, M_PI / 2, 1.0, 1, 0); // a quarter turn, full size
    const gdi::TGdiSize box = d.GetBoundRect();
    EXPECT_EQ(box.cx, 2);
    EXPECT_EQ(box.cy, 4);
    TKelDib out;
    d.GetBmpArea(out, gdi::TGdiRect{0, 0, box.cx, box.cy});
    int green = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            green += out.Pixel(x, y) == 0x00FF00;
    EXPECT_EQ(green, 1);
    // Beyond the image: the background (white); the part inside the box
    // is returned.
    TKelDib wide;
    const gdi::TGdiRect part = d.GetBmpArea(wide, gdi::TGdiRect{-3, 0, 1, 1});
    EXPECT_EQ(part, (gdi::TGdiRect{0, 0, 1, 1}));
    ASSERT_EQ(wide.Width(), 4);
    EXPECT_EQ(wide.Pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(wide.Pixel(2, 0), 0xFFFFFFu);
    EXPECT_EQ(wide.Pixel(3, 0), out.Pixel(0, 0));
    // A part wholly beyond the box leaves the image alone.
    const gdi::TGdiRect none = d.GetBmpArea(wide, gdi::TGdiRect{-3, 0, -1, 1});
    EXPECT_EQ(none.right - none.left, 0);
    EXPECT_EQ(wide.Width(), 4);
}

// A placement read from a damaged file (not-a-number or huge factors) gives
// an empty or bounded box and pixel positions, never an undefined
// conversion (the sanitizers watch), and showing it draws nothing wrong.
TEST(KelDibz, DamagedPlacementGivesBoundedPixels) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& [magni, ratio, angle] :
         {std::tuple{nan, 1.0, 0.0}, std::tuple{1.0, nan, 0.0}, std::tuple{1.0, 1.0, nan},
          std::tuple{1e300, 1.0, 0.3}, std::tuple{1.0, -1e300, 0.0}}) {
        SCOPED_TRACE(magni);
        TKelDibz d = Placed(4, 3);
        d.MutableData().Magni = magni;
        d.MutableData().Ratio_y = ratio;
        d.MutableData().Angle = angle;
        const gdi::TGdiSize box = d.GetBoundRect();
        EXPECT_GE(box.cx, 0);
        EXPECT_GE(box.cy, 0);
        EXPECT_LE(box.cx, 1000000000);
        double x = 0, y = 0;
        d.OrgPixToXy(1, 1, x, y);
        int32_t px = 0, py = 0;
        d.XyToPix(x, y, px, py);
        TKelDib out;
        const gdi::TGdiRect part = d.GetBmpArea(out, gdi::TGdiRect{0, 0, 8, 8});
        EXPECT_LE(part.right - part.left, 8);
        EXPECT_LE(out.Width(), 8);
    }
}

TEST(KelDibz, PropertiesAndOrder) {
    TKelDibz d;
    d.SetBrightIdx(-5);
    EXPECT_EQ(d.BrightIdx(), 0);
    d.SetBrightIdx(15);
    EXPECT_EQ(d.BrightIdx(), 10);
    d.MutableData().Ratio_y = 0;
    EXPECT_DOUBLE_EQ(d.Ratio_y(), 1.0);
    TKelDibz a, b;
    a.SetZOrder(2);
    b.SetZOrder(1);
    EXPECT_TRUE(DrawPhotoBefore(b, 9, a, 1));
    b.SetZOrder(2);
    EXPECT_TRUE(DrawPhotoBefore(a, 1, b, 9));
}

} // namespace
} // namespace kel
