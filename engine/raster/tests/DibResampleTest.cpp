// Scaled, turned and tinted parts of placed rasters: the source position of
// each shown pixel, the display modes, brightness, the inverted showing of
// black-and-white images, colour tables, background and mask.
#include "engine/raster/DibResample.h"
#include "engine/raster/KelDibz.h"

#include <gtest/gtest.h>

#include <functional>

namespace kel {
namespace {

using Color = uint32_t; // 0x00BBGGRR

TKelDib Image24(int w, int h, const std::function<Color(int, int)>& at) {
    TKelDib d(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d.SetPixel(x, y, at(x, y));
    return d;
}

// An indexed image whose pixels are written straight into the rows: the
// leftmost pixel in the highest bits of a byte.
TKelDib Indexed(int w, int h, int bits, const std::vector<gdi::TRgbQuad>& pal,
                const std::function<int(int, int)>& index) {
    TKelDib d(w, h, bits);
    for (size_t i = 0; i < pal.size() && i < d.Palette().size(); ++i)
        d.Palette()[i] = pal[i];
    for (int y = 0; y < h; ++y) {
        uint8_t* line = d.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            const int perByte = 8 / bits;
            const int shift = 8 - bits * (x % perByte + 1);
            line[x / perByte] = uint8_t(line[x / perByte] | index(x, y) << shift);
        }
    }
    return d;
}

gdi::TRgbQuad Quad(int r, int g, int b) {
    return gdi::TRgbQuad{uint8_t(b), uint8_t(g), uint8_t(r), 0};
}

struct TShow {
    double magni = 1, angle = 0, ratioY = 1;
    int bk = 1, gray = 1, bright = 10;
    uint32_t mono = 0;
    bool mask = false;
};

// The part rect of a raster holding src, shown unturned at magni.
TKelDib Shown(const TKelDib& src, const gdi::TGdiRect& rect, const TShow& s = {}) {
    TKelDibz d;
    d.OrgDib() = src;
    d.MutableData().Ratio_y = s.ratioY;
    d.ChangeParam(0, s.angle, s.magni, 1, 0);
    d.SetBkColor(uint16_t(s.bk));
    d.SetGrayScale(uint16_t(s.gray));
    d.SetBrightIdx(s.bright);
    d.SetMonoColor(s.mono);
    TKelDib out;
    out.SetMaskEnabled(s.mask);
    d.GetBmpArea(out, rect);
    EXPECT_EQ(out.BitCount(), 24);
    return out;
}

Color Pattern(int x, int y) {
    return gdi::Rgb(30 + 20 * x, 60 + 25 * y, 90 + 7 * x * y);
}

TEST(DibResample, SizesAndSpreadFlags) {
    int W = 0, H = 0;
    GetMagSize(W, H, 100, 50, 1, 1, 1, 0);
    EXPECT_EQ(W, 50);
    EXPECT_EQ(H, 100);
    EXPECT_EQ(MakeYTBL(5, 3), (std::vector<uint8_t>{1, 0, 1, 0, 1}));
    EXPECT_EQ(MakeYTBL(1, 3), (std::vector<uint8_t>{1}));
    EXPECT_EQ(MakeYTBL(8, 8), std::vector<uint8_t>(8, 1));
    EXPECT_EQ(MakeYTBL(2, 3), (std::vector<uint8_t>{1, 1}));
}

TEST(DibResample, UnturnedFullSizeReproducesTheSource) {
    const TKelDib src = Image24(7, 5, Pattern);
    TShow s;
    s.mask = true;
    const TKelDib out = Shown(src, {0, 0, 7, 5}, s);
    ASSERT_EQ(out.Width(), 7);
    ASSERT_EQ(out.Height(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(out.Pixel(x, y), Pattern(x, y)) << x << "," << y;
            EXPECT_TRUE(out.GetMaskData(x, y));
        }
    // A part of it: the same pixels, shifted.
    const TKelDib part = Shown(src, {2, 1, 6, 4});
    ASSERT_EQ(part.Width(), 4);
    ASSERT_EQ(part.Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(part.Pixel(x, y), Pattern(x + 2, y + 1));
}

TEST(DibResample, QuarterTurnAndPixelRatio) {
    // A quarter turn (sine 1, cosine 0): the source's top row becomes the
    // right column, its left column the top row.
    const TKelDib src = Image24(3, 2, Pattern);
    TKelDib dst;
    const gdi::TGdiRect r = GetDibArea(src, dst, {0, 0, 2, 3}, 1, 1, 1, 0, 1, 1, 10, 0, true);
    EXPECT_EQ(r, (gdi::TGdiRect{0, 0, 2, 3}));
    ASSERT_EQ(dst.Width(), 2);
    ASSERT_EQ(dst.Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(dst.Pixel(x, y), Pattern(y, 1 - x)) << x << "," << y;
    // Pixels twice as high as wide: every source row shows twice.
    TShow tall;
    tall.ratioY = 2;
    const TKelDib sq = Image24(2, 2, Pattern);
    const TKelDib out = Shown(sq, {0, 0, 2, 4}, tall);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(out.Pixel(x, y), Pattern(x, y / 2)) << x << "," << y;
}

TEST(DibResample, BrightnessScalesEveryChannelToTheNearest) {
    // Steps k of (200, 105, 15): each channel v x k / 10, halves upwards.
    const struct {
        int k;
        Color expected;
    } cases[] = {
        {10, gdi::Rgb(200, 105, 15)}, {5, gdi::Rgb(100, 53, 8)}, {3, gdi::Rgb(60, 32, 5)},
        {1, gdi::Rgb(20, 11, 2)},     {0, gdi::Rgb(0, 0, 0)},
    };
    // A 24-bit source and an 8-bit source whose colour table holds it.
    const TKelDib rgb = Image24(3, 3, [](int, int) { return gdi::Rgb(200, 105, 15); });
    const TKelDib pal = Indexed(3, 3, 8, {Quad(0, 0, 0), Quad(9, 9, 9), Quad(1, 2, 3), Quad(200, 105, 15)},
                                [](int, int) { return 3; });
    for (const TKelDib* src : {&rgb, &pal})
        for (const auto& c : cases) {
            TShow s;
            s.bright = c.k;
            EXPECT_EQ(Shown(*src, {0, 0, 3, 3}, s).Pixel(1, 1), c.expected)
                << "step " << c.k << ", " << src->BitCount() << " bits";
        }
}

TEST(DibResample, GrayModeWeighsTheChannels) {
    // Gray = (Round(r x 76.521472) + Round(g x 150.172416) +
    // Round(b x 29.306368)) div 256: (0, 0, 255) gives 7473 div 256 = 29,
    // (10, 20, 250) gives (765 + 3003 + 7327) div 256 = 43, (200, 100, 50)
    // gives (15304 + 15017 + 1465) div 256 = 124; at step 7 these are 20,
    // 30 and 87.
    const Color colours[] = {gdi::Rgb(0, 0, 255), gdi::Rgb(10, 20, 250), gdi::Rgb(200, 100, 50)};
    const int gray10[] = {29, 43, 124}, gray7[] = {20, 30, 87};
    const TKelDib rgb = Image24(3, 1, [&](int x, int) { return colours[x]; });
    const TKelDib pal = Indexed(3, 1, 4, {Quad(0, 0, 255), Quad(10, 20, 250), Quad(200, 100, 50)},
                                [](int x, int) { return x; });
    for (const TKelDib* src : {&rgb, &pal})
        for (int x = 0; x < 3; ++x) {
            TShow s;
            s.gray = 0;
            const int g = gray10[x], g7 = gray7[x];
            EXPECT_EQ(Shown(*src, {0, 0, 3, 1}, s).Pixel(x, 0), gdi::Rgb(g, g, g)) << src->BitCount();
            s.bright = 7;
            EXPECT_EQ(Shown(*src, {0, 0, 3, 1}, s).Pixel(x, 0), gdi::Rgb(g7, g7, g7)) << src->BitCount();
        }
}

TEST(DibResample, BlackAndWhiteImagesOnBlack) {
    constexpr Color kBlack = 0x000000, kWhite = 0xFFFFFF, kMono = gdi::Rgb(0x20, 0x80, 0xC0);
    const auto ink = [](int x, int y) { return (x + y) % 2 == 0; }; // black where set
    const TKelDib rgb = Image24(4, 4, [&](int x, int y) { return ink(x, y) ? kBlack : kWhite; });
    const TKelDib mono = Indexed(8, 8, 1, {Quad(0, 0, 0), Quad(255, 255, 255)},
                                 [&](int x, int y) { return ink(x, y) ? 0 : 1; });
    // Expected colours of ink and paper pixels.
    const struct {
        const TKelDib* src;
        int bk, gray, bright;
        Color inkShown, paperShown;
    } cases[] = {
        // 24 bits: inverted in colour mode; gray mode and single colour
        // keep the pixels as they are.
        {&rgb, 0, 1, 10, kWhite, kBlack},
        {&rgb, 0, 1, 5, gdi::Rgb(128, 128, 128), kBlack},
        {&rgb, 0, 0, 10, kBlack, kWhite},
        {&rgb, 0, 2, 10, kBlack, kWhite},
        {&rgb, 1, 1, 10, kBlack, kWhite},
        // 1 bit: inverted in colour and gray mode; in single colour the
        // ink takes the colour and the paper the background.
        {&mono, 0, 1, 10, kWhite, kBlack},
        {&mono, 0, 0, 10, kWhite, kBlack},
        {&mono, 0, 2, 10, kMono, kBlack},
        {&mono, 1, 2, 10, kMono, kWhite},
        {&mono, 1, 1, 10, kBlack, kWhite},
    };
    for (const auto& c : cases) {
        TShow s;
        s.bk = c.bk;
        s.gray = c.gray;
        s.bright = c.bright;
        s.mono = kMono;
        const TKelDib out = Shown(*c.src, {0, 0, 4, 4}, s);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(out.Pixel(x, y), ink(x, y) ? c.inkShown : c.paperShown)
                    << c.src->BitCount() << " bits, bk " << c.bk << ", mode " << c.gray << ", step "
                    << c.bright << " at " << x << "," << y;
    }
}

TEST(DibResample, OutsideTheSourceKeepsTheBackgroundAndTurnsTransparent) {
    const TKelDib rgb = Image24(2, 4, Pattern);
    // The background of an indexed image is its entry nearest to black or
    // white: here entries 4 and 5.
    const TKelDib pal = Indexed(2, 4, 8,
                                {Quad(30, 60, 90), Quad(50, 60, 90), Quad(30, 85, 90), Quad(50, 85, 97),
                                 Quad(255, 255, 255), Quad(0, 0, 0)},
                                [](int x, int y) { return x + 2 * (y % 2); });
    const auto colourOf = [&](const TKelDib& src, int x, int y) {
        return src.BitCount() == 24 ? Pattern(x, y)
                                    : gdi::Rgb(30 + 20 * x, 60 + 25 * (y % 2), 90 + 7 * x * (y % 2));
    };
    for (const TKelDib* src : {&rgb, &pal})
        for (int bk : {0, 1}) {
            TShow s;
            s.bk = bk;
            s.mask = true;
            // Two columns left of the image, then its two columns.
            const TKelDib out = Shown(*src, {-2, 0, 2, 4}, s);
            ASSERT_EQ(out.Width(), 4);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    const bool inside = x >= 2;
                    EXPECT_EQ(out.GetMaskData(x, y), inside) << x << "," << y;
                    EXPECT_EQ(out.Pixel(x, y), inside    ? colourOf(*src, x - 2, y)
                                               : bk == 0 ? 0x000000u
                                                         : 0xFFFFFFu)
                        << src->BitCount() << " bits, bk " << bk << " at " << x << "," << y;
                }
        }
}

TEST(DibResample, RedrawnDestinationStartsAsANewOne) {
    // A destination of the same shape drawn again: the background, the
    // pixels and the mask come only from the second drawing.
    const TKelDib src = Image24(2, 4, Pattern);
    TKelDib dst;
    dst.SetMaskEnabled(true);
    MagRedTurnDib_Rect(dst, src, 1, 1, 0, 1, 0, 0, 10, 0, {-2, 0, 2, 4}, true); // gray, black
    ASSERT_FALSE(dst.GetMaskData(0, 0));
    ASSERT_EQ(dst.Pixel(0, 0), 0u);
    // One column left of the image, its two columns, and one column right
    // of the whole image, which is not computed: present, background.
    MagRedTurnDib_Rect(dst, src, 1, 1, 0, 1, 1, 1, 10, 0, {-1, 0, 3, 4}, true); // colour, white
    ASSERT_EQ(dst.Width(), 4);
    ASSERT_EQ(dst.BitCount(), 24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool inside = x == 1 || x == 2;
            EXPECT_EQ(dst.GetMaskData(x, y), x != 0) << x << "," << y;
            EXPECT_EQ(dst.Pixel(x, y), inside ? Pattern(x - 1, y) : 0xFFFFFFu) << x << "," << y;
        }
    // Drawn again without the mask in use: no mask is left over.
    dst.SetMaskEnabled(false);
    MagRedTurnDib_Rect(dst, src, 1, 1, 0, 1, 1, 1, 10, 0, {-1, 0, 3, 4}, true);
    EXPECT_FALSE(dst.HasMaskData());
}

TEST(DibResample, IndexedSourcesGoThroughTheirColourTables) {
    const std::vector<gdi::TRgbQuad> pal{Quad(200, 0, 0), Quad(0, 0, 200), Quad(10, 150, 20),
                                         Quad(90, 90, 40)};
    for (int bits : {1, 4, 8}) {
        const int colours = bits == 1 ? 2 : 4;
        const auto index = [&](int x, int y) { return (x + 3 * y) % colours; };
        const TKelDib src = Indexed(9, 3, bits, pal, index);
        const TKelDib out = Shown(src, {0, 0, 9, 3});
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 9; ++x) {
                const gdi::TRgbQuad& q = pal[size_t(index(x, y))];
                EXPECT_EQ(out.Pixel(x, y), gdi::Rgb(q.rgbRed, q.rgbGreen, q.rgbBlue)) << bits << " bits";
            }
    }
}

TEST(DibResample, ReductionAveragesThroughTheColourTable) {
    // Entry i = (16 i, 255 - 16 i, 3 i); pixel (x, y) holds x + 4 y. At
    // half size the shown pixel (X, Y) starts at source (2X + 1, 2Y + 1)
    // and averages up to 2 x 2 pixels inside the image.
    std::vector<gdi::TRgbQuad> pal;
    for (int i = 0; i < 16; ++i)
        pal.push_back(Quad(16 * i, 255 - 16 * i, 3 * i));
    const TKelDib src = Indexed(4, 4, 8, pal, [](int x, int y) { return x + 4 * y; });
    TShow half;
    half.magni = 0.5;
    const TKelDib out = Shown(src, {0, 0, 2, 2}, half);
    EXPECT_EQ(out.Pixel(0, 0), gdi::Rgb(120, 135, 22)); // entries 5, 6, 9, 10
    EXPECT_EQ(out.Pixel(1, 0), gdi::Rgb(144, 111, 27)); // 7, 11
    EXPECT_EQ(out.Pixel(0, 1), gdi::Rgb(216, 39, 40));  // 13, 14
    EXPECT_EQ(out.Pixel(1, 1), gdi::Rgb(240, 15, 45));  // 15
    // Reducing in one direction only still averages into 24 bits; full
    // size keeps the source's depth and colour table.
    TKelDib dst;
    GetDibArea(src, dst, {0, 0, 2, 8}, 0.5, 2, 0, 1, 1, 1, 10, 0, true);
    EXPECT_EQ(dst.BitCount(), 24);
    GetDibArea(src, dst, {0, 0, 4, 4}, 1, 1, 0, 1, 1, 1, 10, 0, true);
    EXPECT_EQ(dst.BitCount(), 8);
    EXPECT_EQ(GetPixels(dst, 2, 1), 6u);
}

} // namespace
} // namespace kel
