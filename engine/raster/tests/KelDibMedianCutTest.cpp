// Median-cut colour reduction, with the cases worked by hand from the
// cutting rules.
#include "engine/raster/KelDibMedianCut.h"

#include <gtest/gtest.h>

#include <set>

namespace kel {
namespace {

TKelDib Pixels(const std::vector<uint32_t>& colours) { // colour values, one row
    TKelDib d;
    CreateDIB(d, int(colours.size()), 1, 24);
    for (size_t i = 0; i < colours.size(); ++i)
        d.SetPixel(int(i), 0, colours[i]);
    return d;
}

gdi::TRgbQuad Quad(int r, int g, int b) {
    return gdi::TRgbQuad{uint8_t(b), uint8_t(g), uint8_t(r), 0};
}

bool Same(gdi::TRgbQuad a, gdi::TRgbQuad b) {
    return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

TEST(MedianCut, SingleColourAtEveryDepth) {
    for (int depth = 0; depth <= 8; ++depth) {
        TMcMedianCut mc;
        mc.BuildHistogram(Pixels(std::vector<uint32_t>(9, gdi::Rgb(10, 200, 77))));
        mc.QuantColor(depth, true);
        ASSERT_EQ(mc.NumColors(), 1) << depth;
        EXPECT_TRUE(Same(mc.Colors(0), Quad(10, 200, 77)));
    }
}

TEST(MedianCut, DepthZeroIsTheWeightedMean) {
    TMcMedianCut mc;
    // Three pixels of (0, 0, 0) and one of (200, 100, 40): the weighted mean
    // is (50, 25, 10).
    mc.BuildHistogram(Pixels({0, 0, 0, gdi::Rgb(200, 100, 40)}));
    mc.QuantColor(0, true);
    ASSERT_EQ(mc.NumColors(), 1);
    EXPECT_TRUE(Same(mc.Colors(0), Quad(50, 25, 10)));
}

TEST(MedianCut, BlackAndWhiteInBothOrders) {
    const TKelDib bw = Pixels({0, 0xFFFFFF});
    TMcMedianCut a;
    a.BuildHistogram(bw);
    a.QuantColor(1, true);
    ASSERT_EQ(a.NumColors(), 2);
    EXPECT_TRUE(Same(a.Colors(0), Quad(255, 255, 255))) << "the upper part is cut first";
    const uint8_t white[3] = {255, 255, 255};
    EXPECT_EQ(a.GetColorIndex(white), 0);
    TMcMedianCut v;
    v.BuildHistogram(bw);
    v.QuantColorByVariance(1, true);
    ASSERT_EQ(v.NumColors(), 2);
    EXPECT_TRUE(Same(v.Colors(0), Quad(0, 0, 0))) << "the lower part is cut first";
}

TEST(MedianCut, WeightedRangesChooseTheChannel) {
    // Red range 100 and green range 90: 90 x 1.4 = 126 beats 100 x 1.2, so
    // the cut is on green. Pixels (0, 0, 0), (100, 0, 0), (0, 90, 0): the
    // green mean is 30, so (0, 90, 0) alone is above it (and first).
    TMcMedianCut mc;
    mc.BuildHistogram(Pixels({0, gdi::Rgb(100, 0, 0), gdi::Rgb(0, 90, 0)}));
    mc.QuantColor(1, true);
    ASSERT_EQ(mc.NumColors(), 2);
    EXPECT_TRUE(Same(mc.Colors(0), Quad(0, 90, 0)));
    EXPECT_TRUE(Same(mc.Colors(1), Quad(50, 0, 0)));
}

TEST(MedianCut, CubeMeansByIntegerDivision) {
    TMcMedianCut mc;
    mc.BuildHistogram(Pixels({gdi::Rgb(1, 2, 3), gdi::Rgb(2, 3, 4)}));
    mc.QuantColor(8, true);
    ASSERT_EQ(mc.NumColors(), 1); // one cube
    EXPECT_TRUE(Same(mc.Colors(0), Quad(1, 2, 3)));
}

TEST(MedianCut, AtMost256ColoursAndEmptyCubesWithoutShrinking) {
    TKelDib d;
    CreateDIB(d, 64, 64, 24);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            d.SetPixel(x, y, gdi::Rgb(x * 4, y * 4, (x ^ y) * 4));
    TMcMedianCut mc;
    mc.BuildHistogram(d);
    mc.QuantColor(8, true);
    EXPECT_LE(mc.NumColors(), 256);
    EXPECT_GT(mc.NumColors(), 200);
    TMcMedianCut all;
    all.BuildHistogram(Pixels({0}));
    // Empty cubes take part: the first cut (on green, the widest weighted
    // range) puts every empty cube above the mean 0; that group has no
    // pixel, stops at once and takes entry 0; the black cube takes entry 1.
    all.QuantColor(2, false);
    EXPECT_EQ(all.NumColors(), 2);
    const uint8_t black[3] = {0, 0, 0}, grey[3] = {100, 100, 100};
    EXPECT_EQ(all.GetColorIndex(black), 1);
    EXPECT_EQ(all.GetColorIndex(grey), 0);
}

TEST(MedianCut, QuantizeMedianCut) {
    TKelDib src;
    CreateDIB(src, 3, 2, 24);
    src.SetPixel(0, 0, gdi::Rgb(255, 0, 0));
    src.SetPixel(1, 1, gdi::Rgb(0, 0, 255));
    TKelDib dst;
    ASSERT_EQ(QuantizeMedianCut(dst, src, 4), 1);
    ASSERT_EQ(dst.BitCount(), 8);
    EXPECT_EQ(GetPixel_TColor(dst, 0, 0), gdi::Rgb(255, 0, 0));
    EXPECT_EQ(GetPixel_TColor(dst, 1, 1), gdi::Rgb(0, 0, 255));
    EXPECT_EQ(GetPixel_TColor(dst, 2, 0), 0u);
    TKelDib eight;
    CreateDIB(eight, 2, 2, 8);
    EXPECT_EQ(QuantizeMedianCut(dst, eight, 4), 0);
    EXPECT_EQ(QuantizeMedianCut(dst, src, -1), 0);
}

TEST(MedianCut, YccConversions) {
    int y, cb, cr, r, g, b;
    TMcMedianCut::RgbToYcc(255, 255, 255, y, cb, cr);
    EXPECT_EQ(y, 255);
    EXPECT_EQ(cb, 128); // 127.5 + 0 rounded up
    TMcMedianCut::RgbToYcc(255, 0, 0, y, cb, cr);
    EXPECT_EQ(y, 76);   // 76.245
    EXPECT_EQ(cr, 255); // 255 clamped
    TMcMedianCut::YccToRgb(76, 85, 255, r, g, b);
    EXPECT_EQ(r, 255);
    TMcMedianCut yuv;
    yuv.SetYUV(true);
    yuv.BuildHistogram(Pixels(std::vector<uint32_t>(4, gdi::Rgb(128, 128, 128))));
    yuv.QuantColor(3, true);
    ASSERT_EQ(yuv.NumColors(), 1);
    EXPECT_NEAR(yuv.Colors(0).rgbRed, 128, 2);
}

} // namespace
} // namespace kel
