#include "viewer/roadview/BigBitmap.h"

#include "platform/gdi/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace kel {
namespace {

std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

TEST(BigBitmap, StripsOfAtMostEightMebibytes) {
    TBigBitmap bb;
    bb.SetBitmaps(3000, 5000, TBigBitmapPixelFormat::bbpf24bit);
    // Row 9,000 bytes: 8,388,608 div 9,000 = 932 rows; 5 x 932 + 340.
    ASSERT_EQ(bb.StripCount(), 6);
    EXPECT_EQ(bb.StripHeight(), 932);
    EXPECT_EQ(bb.Strip(5).Height(), 340);
    for (int i = 0; i < bb.StripCount(); ++i)
        EXPECT_LE(static_cast<std::size_t>(bb.Strip(i).Stride()) * bb.Strip(i).Height(),
                  kBigBitmapStripBytes);
    EXPECT_EQ(bb.Scanline(932), bb.Strip(1).ScanLine(0));
    EXPECT_EQ(bb.Scanline(4999), bb.Strip(5).ScanLine(339));
}

TEST(BigBitmap, WidthLimitAndRangeErrors) {
    TBigBitmap bb;
    EXPECT_NO_THROW(bb.SetBitmaps(21758, 1, TBigBitmapPixelFormat::bbpf24bit)); // row 65,276 bytes
    try {
        bb.SetBitmaps(21759, 1, TBigBitmapPixelFormat::bbpf24bit);
        FAIL();
    } catch (const EBigBitmapError& e) {
        EXPECT_STREQ(e.what(), "TBigBitmap.SetBitmaps: Too Big Width or Too Many Pixel Bits");
    }
    EXPECT_EQ(bb.Width(), 21758); // the old strips stay
    EXPECT_THROW(bb.SetBitmaps(-1, 1, TBigBitmapPixelFormat::bbpf24bit), EBigBitmapError);
    EXPECT_THROW(bb.Scanline(1), EBigBitmapError);
    EXPECT_THROW(bb.Scanline(-1), EBigBitmapError);
    TBigBitmap empty;
    try {
        empty.Scanline(0);
        FAIL();
    } catch (const EBigBitmapError& e) {
        EXPECT_STREQ(e.what(), "TBigBitmap.GetScanline: No Bitomaps");
    }
}

TEST(BigBitmap, TwoByTwoBmpIsSeventyBytesBottomUp) {
    TBigBitmap bb;
    bb.SetBitmaps(2, 2, TBigBitmapPixelFormat::bbpf24bit);
    bb.Canvas().SetPixel(0, 0, 0x0000FF); // red, top left
    bb.Canvas().SetPixel(1, 1, 0xFF0000); // blue, bottom right
    const auto b = bb.SaveToBytes();
    ASSERT_EQ(b.size(), 70u); // 14 + 40 + 2 rows of 8 bytes
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(Get32(b, 2), 70u);
    EXPECT_EQ(Get32(b, 10), 54u);
    EXPECT_EQ(Get32(b, 14), 40u);
    EXPECT_EQ(Get32(b, 18), 2u);
    EXPECT_EQ(Get32(b, 22), 2u);
    EXPECT_EQ(b[28], 24);
    EXPECT_EQ(Get32(b, 34), 0u); // image size 0
    // First stored row is the bottom one: white, then blue (B G R = FF 00 00), 2 pad bytes.
    const std::vector<std::uint8_t> bottom = {255, 255, 255, 0xFF, 0, 0, 0, 0};
    const std::vector<std::uint8_t> top = {0, 0, 0xFF, 255, 255, 255, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 54, b.begin() + 62), bottom);
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 62, b.end()), top);
    TBigBitmap none;
    EXPECT_TRUE(none.SaveToBytes().empty());
}

TEST(BigBitmap, ReadsAcrossStripsAndTopDownLikeBottomUp) {
    TBigBitmap bb;
    bb.SetBitmaps(3000, 2000, TBigBitmapPixelFormat::bbpf24bit);
    for (int y = 0; y < 2000; y += 7)
        bb.Canvas().SetPixel((y * 13) % 3000, y, static_cast<gdi::TColorRef>(y * 977));
    auto bytes = bb.SaveToBytes();
    TBigBitmap back;
    back.LoadFromBytes(bytes.data(), bytes.size());
    ASSERT_EQ(back.StripCount(), bb.StripCount());
    EXPECT_EQ(back.SaveToBytes(), bytes);
    // The same picture stored top-down: negative height, rows reversed.
    const std::size_t s = 9000;
    std::vector<std::uint8_t> td(bytes.begin(), bytes.begin() + 54);
    const std::int32_t neg = -2000;
    std::memcpy(&td[22], &neg, 4);
    for (int r = 1999; r >= 0; --r)
        td.insert(td.end(), bytes.begin() + 54 + static_cast<std::ptrdiff_t>(r * s),
                  bytes.begin() + 54 + static_cast<std::ptrdiff_t>((r + 1) * s));
    TBigBitmap fromTd;
    fromTd.LoadFromBytes(td.data(), td.size());
    EXPECT_EQ(fromTd.SaveToBytes(), bytes);
}

TEST(BigBitmap, ClipboardBlockRoundTripsAndShortBlocksAreRefused) {
    TBigBitmap bb;
    bb.SetBitmaps(5, 3, TBigBitmapPixelFormat::bbpf24bit);
    bb.Canvas().SetPixel(4, 2, 0x123456);
    const auto block = bb.SaveToClipboardFormat();
    ASSERT_EQ(block.size(), 40u + 16u * 3u);
    TBigBitmap back;
    back.LoadFromClipboardFormat(block.data(), block.size());
    EXPECT_EQ(back.Canvas().GetPixel(4, 2), 0x123456u);
    EXPECT_THROW(back.LoadFromClipboardFormat(block.data(), 11), EInvalidGraphic);
    // Planes x bits beyond any depth (65,535 x 65,535) is refused, not overflowed.
    auto wide = block;
    for (int i = 12; i < 16; ++i)
        wide[static_cast<std::size_t>(i)] = 0xFF;
    EXPECT_THROW(back.LoadFromClipboardFormat(wide.data(), wide.size()), EInvalidGraphic);
    // Every truncation and random mutations: refused or read, never out of bounds.
    std::mt19937 rng(7);
    for (std::size_t n = 12; n < block.size(); ++n) {
        try {
            back.LoadFromClipboardFormat(block.data(), n);
        } catch (const EKelError&) {
        }
    }
    for (int k = 0; k < 3000; ++k) {
        auto m = block;
        m[rng() % 40] = static_cast<std::uint8_t>(rng());
        try {
            back.LoadFromClipboardFormat(m.data(), m.size());
        } catch (const EKelError&) {
        }
    }
}

// Strip devices that record their lines: the lines of each device, in the
// order the devices finished (until the factory is reset).
std::vector<std::vector<gdi::TRecordingDevice::TSegment>>& RecordStripLines() {
    static std::vector<std::vector<gdi::TRecordingDevice::TSegment>> calls;
    calls.clear();
    SetStripDeviceFactory([](gdi::TBitmap& strip) -> std::unique_ptr<gdi::TGdiDevice> {
        struct Dev : gdi::TRecordingDevice {
            Dev(int w, int h) : gdi::TRecordingDevice(w, h) {}
            ~Dev() override { calls.push_back(Segments()); }
        };
        return std::make_unique<Dev>(strip.Width(), strip.Height());
    });
    return calls;
}

TEST(BigBitmap, CanvasCallsReachEveryStripShiftedByItsTop) {
    auto& calls = RecordStripLines();
    TBigBitmap bb;
    bb.SetBitmaps(3000, 2000, TBigBitmapPixelFormat::bbpf24bit); // strips of 932 rows
    bb.Canvas().MoveTo(10, 900);
    bb.Canvas().LineTo(10, 1000);
    SetStripDeviceFactory(nullptr);
    ASSERT_EQ(calls.size(), 3u);
    // Strip 1 starts at row 932: the line runs from -32 to 68 there.
    bool found = false;
    for (const auto& c : calls[1]) {
        EXPECT_EQ(c.from.y, 900 - 932);
        EXPECT_EQ(c.to.y, 1000 - 932);
        found = true;
    }
    EXPECT_TRUE(found);
}

// A 3000-pixel-wide picture has strips of 932 rows: a shape around row 932
// lies in two strips.
struct StripPicture : ::testing::Test {
    TBigBitmap bb;
    void SetUp() override {
        bb.Canvas().SetBrushColor(0xFFFFFF);
        bb.SetBitmaps(3000, 1200, TBigBitmapPixelFormat::bbpf24bit);
        ASSERT_EQ(bb.StripHeight(), 932);
    }
    // The outline of [l, r] x [t, b] in the colour.
    void Frame(int l, int t, int r, int b, gdi::TColorRef c) {
        for (int x = l; x <= r; ++x) {
            bb.Canvas().SetPixel(x, t, c);
            bb.Canvas().SetPixel(x, b, c);
        }
        for (int y = t; y <= b; ++y) {
            bb.Canvas().SetPixel(l, y, c);
            bb.Canvas().SetPixel(r, y, c);
        }
    }
};

TEST_F(StripPicture, FloodFillRunsAcrossTheStripBorder) {
    // A frame over rows 900..960: its inside lies in two strips, so only a
    // fill that crosses the strip border reaches all of it.
    Frame(100, 900, 200, 960, 0x0000FF);
    bb.Canvas().SetBrushColor(0x00FF00);
    bb.Canvas().FloodFill(150, 910, 0x0000FF, 0); // up to the red border
    EXPECT_EQ(bb.Canvas().GetPixel(150, 910), 0x00FF00u);
    EXPECT_EQ(bb.Canvas().GetPixel(150, 931), 0x00FF00u);
    EXPECT_EQ(bb.Canvas().GetPixel(150, 932), 0x00FF00u);
    EXPECT_EQ(bb.Canvas().GetPixel(199, 959), 0x00FF00u);
    EXPECT_EQ(bb.Canvas().GetPixel(200, 959), 0x0000FFu) << "the border stays";
    EXPECT_EQ(bb.Canvas().GetPixel(150, 961), 0xFFFFFFu) << "outside untouched";
    EXPECT_EQ(bb.Canvas().GetPixel(99, 930), 0xFFFFFFu);
    // The surface style replaces the green region only.
    bb.Canvas().SetBrushColor(0x123456);
    bb.Canvas().FloodFill(101, 959, 0x00FF00, 1);
    EXPECT_EQ(bb.Canvas().GetPixel(150, 901), 0x123456u);
    EXPECT_EQ(bb.Canvas().GetPixel(100, 940), 0x0000FFu);
    EXPECT_EQ(bb.Canvas().GetPixel(50, 50), 0xFFFFFFu);
    // A start on the border colour (border style) fills nothing.
    bb.Canvas().FloodFill(100, 940, 0x0000FF, 0);
    EXPECT_EQ(bb.Canvas().GetPixel(100, 940), 0x0000FFu);
}

TEST_F(StripPicture, StretchAndCopyAcrossStripsByTheNearestPixel) {
    gdi::TBitmap two(2, 2, 24);
    const gdi::TColorRef c[2][2] = {{0x000011, 0x000022}, {0x000033, 0x000044}}; // [row][column]
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            two.SetPixel(x, y, c[y][x]);
    // Doubled over rows 930..933, the seam between the source rows at 932.
    bb.Canvas().StretchDraw({10, 930, 14, 934}, two);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(bb.Canvas().GetPixel(10 + x, 930 + y), c[y / 2][x / 2]) << x << "," << y;
    EXPECT_EQ(bb.Canvas().GetPixel(14, 930), 0xFFFFFFu);
    // A reversed rectangle mirrors.
    bb.Canvas().StretchDraw({22, 10, 20, 12}, two);
    EXPECT_EQ(bb.Canvas().GetPixel(20, 10), c[0][1]);
    EXPECT_EQ(bb.Canvas().GetPixel(21, 10), c[0][0]);

    // Big to big: the doubled block at half size lands as the 2 x 2 source.
    TBigBitmap other;
    other.SetBitmaps(100, 100, TBigBitmapPixelFormat::bbpf24bit);
    other.Canvas().CopyRect({50, 50, 52, 52}, bb, {10, 930, 14, 934});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(other.Canvas().GetPixel(50 + x, 50 + y), c[y][x]);
    EXPECT_EQ(other.Canvas().GetPixel(52, 50), 0xFFFFFFu) << "only the destination rectangle";
    // Within one picture, overlapping: the copy reads the rows as they were.
    bb.Canvas().CopyRect({10, 931, 14, 935}, bb, {10, 930, 14, 934});
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(bb.Canvas().GetPixel(10, 931 + y), c[y / 2][0]) << y;
    // A source of no width counts as one pixel wide.
    other.Canvas().CopyRect({0, 0, 3, 1}, bb, {12, 930, 12, 931});
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(other.Canvas().GetPixel(x, 0), c[0][1]) << x;
}

// A device that lays the bitmaps it is given onto a 24-bit target.
struct TPasteDevice : gdi::TRecordingDevice {
    gdi::TBitmap& target;
    explicit TPasteDevice(gdi::TBitmap& t) : gdi::TRecordingDevice(t.Width(), t.Height()), target(t) {}
    void DoDrawBitmap(int x, int y, const gdi::TBitmap& bmp, const std::uint8_t*) override {
        for (int j = 0; j < bmp.Height(); ++j)
            for (int i = 0; i < bmp.Width(); ++i)
                if (x + i >= 0 && y + j >= 0 && x + i < target.Width() && y + j < target.Height())
                    target.SetPixel(x + i, y + j, bmp.Pixel(i, j));
    }
};

TEST(BigBitmap, BandingReductionFactors) {
    struct Case {
        int d, image;
        bool preview;
        int small, want;
    } cases[] = {
        {255, 10, false, 255, 1},    // small destinations are never reduced
        {256, 10, false, 256, 1},    // the vertical limit is one more
        {256, 100, true, 255, 4},    // preview
        {1000, 3000, false, 255, 1}, // reducing the picture
        {1999, 1000, false, 255, 1}, // less than twice
        {2000, 1000, false, 255, 2}, {3999, 1000, false, 255, 2}, {4000, 1000, false, 255, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BandingReduction(c.d, c.image, c.preview, c.small), c.want) << c.d << " " << c.image;
}

TEST(BigBitmap, BandingSamplesAtTheReducedSizeAndOriginalDrawStretchesStripsIntoBands) {
    // Banding at 300 x 300 of a 100 x 100 picture: factor 2, so device
    // pixels 2k and 2k + 1 share the picture column k x 100 / 150.
    TBigBitmap small;
    small.SetBitmaps(100, 100, TBigBitmapPixelFormat::bbpf24bit);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            small.Canvas().SetPixel(x, y, static_cast<gdi::TColorRef>(x | (y << 8)));
    small.SetDrawMode(TBigBitmapDrawMode::dmUseBanding);
    gdi::TBitmap target(300, 300, 24);
    {
        TPasteDevice dc(target);
        small.DrawOn(dc, {0, 0, 300, 300});
    }
    for (int u = 0; u < 300; u += 7) {
        EXPECT_EQ(target.Pixel(u, 5) & 0xFF, static_cast<unsigned>((u / 2) * 100 / 150)) << u;
        EXPECT_EQ(target.Pixel(5, u) >> 8 & 0xFF, static_cast<unsigned>((u / 2) * 100 / 150)) << u;
    }
    // Preview reduces by 4: four device pixels share a sample.
    small.SetPreview(true);
    {
        TPasteDevice dc(target);
        small.DrawOn(dc, {0, 0, 300, 300});
    }
    EXPECT_EQ(target.Pixel(203, 0) & 0xFF, static_cast<unsigned>(50 * 100 / 75));
    EXPECT_EQ(target.Pixel(200, 0), target.Pixel(203, 0));

    // Original draw of a 3000 x 2000 picture (strips of 932, 932 and 136
    // rows) at 300 x 200: strip 0 goes to rows 0..92 (932 x 200 / 2000 =
    // 93), so device row 92 shows picture row 927, not row 920.
    TBigBitmap big;
    big.SetBitmaps(3000, 2000, TBigBitmapPixelFormat::bbpf24bit);
    big.Canvas().SetBrushColor(0xFF0000);
    big.Canvas().FillRect({0, 926, 3000, 2000});
    gdi::TBitmap dev(300, 200, 24);
    for (auto mode : {TBigBitmapDrawMode::dmUseOriginalDraw, TBigBitmapDrawMode::dmUseBanding}) {
        big.SetDrawMode(mode);
        TPasteDevice dc(dev);
        big.DrawOn(dc, {0, 0, 300, 200});
        EXPECT_EQ(dev.Pixel(10, 92), mode == TBigBitmapDrawMode::dmUseOriginalDraw ? 0xFF0000u : 0xFFFFFFu);
        EXPECT_EQ(dev.Pixel(10, 91), 0xFFFFFFu);
        EXPECT_EQ(dev.Pixel(10, 199), 0xFF0000u);
    }
}

TEST(BigBitmap, PalettePicturesHoldTheNearestEntryAcrossStrips) {
    // 8 bits, 3000 wide: strips of 2796 rows.
    TBigBitmap bb;
    bb.SetBitmaps(3000, 3000, TBigBitmapPixelFormat::bbpf8bit);
    ASSERT_EQ(bb.StripCount(), 2);
    EXPECT_EQ(bb.Canvas().GetPixel(5, 5), 0xFFFFFFu) << "filled with the white brush";
    bb.Canvas().SetBrushColor(0x0000FF);
    bb.Canvas().FillRect({10, 2790, 20, 2800});
    EXPECT_EQ(bb.Canvas().GetPixel(15, 2795), 0x0000FFu);
    EXPECT_EQ(bb.Canvas().GetPixel(15, 2796), 0x0000FFu);
    EXPECT_EQ(bb.Canvas().GetPixel(20, 2796), 0xFFFFFFu);
    bb.Canvas().SetPixel(0, 0, 0x0101FE); // nearest: pure red
    EXPECT_EQ(bb.Canvas().GetPixel(0, 0), 0x0000FFu);

    // 1 bit: black and white, a grey of 64 goes to black, one of 192 to white.
    TBigBitmap mono;
    mono.SetBitmaps(16, 2, TBigBitmapPixelFormat::bbpf1bit);
    mono.Canvas().SetPixel(1, 0, 0x404040);
    mono.Canvas().SetPixel(2, 0, 0xC0C0C0);
    mono.Canvas().SetPixel(3, 0, 0x000000);
    EXPECT_EQ(mono.Canvas().GetPixel(1, 0), 0u);
    EXPECT_EQ(mono.Canvas().GetPixel(2, 0), 0xFFFFFFu);
    // Row 0 is the last row of the file: bits 1 0 1 0 then ones.
    const auto file = mono.SaveToBytes();
    ASSERT_EQ(file.size(), 14u + 40 + 8 + 2 * 4);
    EXPECT_EQ(file[28], 1);
    EXPECT_EQ(Get32(file, 46), 2u) << "two colours";
    EXPECT_EQ(file[62 + 4], 0xAF); // 1010 1111
    EXPECT_EQ(file[62 + 5], 0xFF);
    // A new colour table goes to every strip; the indexes stay.
    mono.SetPalette({{0, 0, 255, 0}, {255, 0, 0, 0}}); // red, blue
    EXPECT_EQ(mono.Canvas().GetPixel(1, 0), 0x0000FFu);
    EXPECT_EQ(mono.Canvas().GetPixel(0, 0), 0xFF0000u);

    // 4 bits: two pixels a byte, the first in the high half.
    TBigBitmap four;
    four.SetBitmaps(3, 1, TBigBitmapPixelFormat::bbpf4bit);
    four.Canvas().SetPixel(0, 0, 0x000000);
    four.Canvas().SetPixel(1, 0, 0x00FF00); // entry 10 of the 16 standard colours
    EXPECT_EQ(four.Scanline(0)[0], 0x0A);
    EXPECT_EQ(four.Scanline(0)[1] >> 4, 15) << "white";
    // Copies into a palette picture map each colour to its entry.
    gdi::TBitmap two(2, 1, 24);
    two.SetPixel(0, 0, 0xFF0000);
    two.SetPixel(1, 0, 0x00FFFF);
    four.Canvas().Draw(1, 0, two);
    EXPECT_EQ(four.Canvas().GetPixel(1, 0), 0xFF0000u);
    EXPECT_EQ(four.Canvas().GetPixel(2, 0), 0x00FFFFu);
}

TEST_F(StripPicture, CopyModesCombineSourceBrushAndPicture) {
    const gdi::TColorRef S = 0x00F0F0, D = 0x3C3C3C, P = 0x0F00FF;
    struct Case {
        std::uint32_t rop;
        gdi::TColorRef want;
    } cases[] = {
        {SRCCOPY, S},
        {SRCPAINT, S | D},
        {SRCAND, S & D},
        {SRCINVERT, S ^ D},
        {NOTSRCCOPY, ~S & 0xFFFFFF},
        {DSTINVERT, ~D & 0xFFFFFF},
        {PATCOPY, P},
        {BLACKNESS, 0},
        {WHITENESS, 0xFFFFFF},
    };
    gdi::TBitmap src(4, 4, 24);
    src.Fill(S);
    for (const Case& c : cases) {
        EXPECT_EQ(RasterOp(c.rop, P, S, D), c.want) << std::hex << c.rop;
        // Through Draw over the strip border (rows 930..933).
        bb.Canvas().SetBrushColor(D);
        bb.Canvas().FillRect({0, 930, 4, 934});
        bb.Canvas().SetBrushColor(P);
        bb.Canvas().SetCopyMode(c.rop);
        bb.Canvas().Draw(0, 930, src);
        EXPECT_EQ(bb.Canvas().GetPixel(1, 931), c.want) << std::hex << c.rop;
        EXPECT_EQ(bb.Canvas().GetPixel(1, 932), c.want) << std::hex << c.rop;
        bb.Canvas().SetCopyMode(SRCCOPY);
    }
}

TEST_F(StripPicture, ClipRegionLimitsFillsCopiesAndPixels) {
    // A rectangle and a triangle: pixels outside both keep their colour.
    auto rect = gdi::TGdiRegion::CreateRect(100, 920, 110, 940);
    const gdi::TGdiPoint tri[3] = {{200, 900}, {260, 960}, {200, 960}};
    auto poly = gdi::TGdiRegion::CreatePolygon(tri, 3, gdi::ALTERNATE);
    bb.Canvas().SetClipRgn(gdi::TGdiRegion::Combine(rect.get(), poly.get(), gdi::RGN_OR));
    bb.Canvas().SetBrushColor(0x00FF00);
    bb.Canvas().FillRect({0, 0, 3000, 1200});
    EXPECT_EQ(bb.Canvas().GetPixel(105, 925), 0x00FF00u);
    EXPECT_EQ(bb.Canvas().GetPixel(105, 935), 0x00FF00u) << "below the strip border";
    EXPECT_EQ(bb.Canvas().GetPixel(105, 945), 0xFFFFFFu);
    EXPECT_EQ(bb.Canvas().GetPixel(205, 950), 0x00FF00u);
    EXPECT_EQ(bb.Canvas().GetPixel(255, 910), 0xFFFFFFu) << "outside the triangle";
    gdi::TBitmap blue(3000, 40, 24);
    blue.Fill(0xFF0000);
    bb.Canvas().CopyRect({0, 915, 3000, 955}, blue, {0, 0, 3000, 40});
    EXPECT_EQ(bb.Canvas().GetPixel(101, 939), 0xFF0000u);
    EXPECT_EQ(bb.Canvas().GetPixel(111, 939), 0xFFFFFFu);
    bb.Canvas().SetPixel(500, 500, 0);
    EXPECT_EQ(bb.Canvas().GetPixel(500, 500), 0xFFFFFFu);
    bb.Canvas().SetClipRgn({});
    bb.Canvas().SetPixel(500, 500, 0);
    EXPECT_EQ(bb.Canvas().GetPixel(500, 500), 0u);
}

TEST_F(StripPicture, FocusFrameInvertsEveryOtherPixelAndTwiceUndoesIt) {
    const gdi::TGdiRect rc{10, 928, 20, 936}; // over the strip border at 932
    bb.Canvas().DrawFocusRect(rc);
    // Dots where x + y is even, on all four sides.
    EXPECT_EQ(bb.Canvas().GetPixel(10, 928), 0u);
    EXPECT_EQ(bb.Canvas().GetPixel(11, 928), 0xFFFFFFu);
    EXPECT_EQ(bb.Canvas().GetPixel(10, 932), 0u) << "left side below the border";
    EXPECT_EQ(bb.Canvas().GetPixel(10, 931), 0xFFFFFFu);
    EXPECT_EQ(bb.Canvas().GetPixel(19, 933), 0u);
    EXPECT_EQ(bb.Canvas().GetPixel(11, 935), 0u);
    EXPECT_EQ(bb.Canvas().GetPixel(15, 932), 0xFFFFFFu) << "inside untouched";
    EXPECT_EQ(bb.Canvas().GetPixel(20, 930), 0xFFFFFFu);
    bb.Canvas().DrawFocusRect(rc);
    for (int y = 926; y < 938; ++y)
        for (int x = 8; x < 22; ++x)
            ASSERT_EQ(bb.Canvas().GetPixel(x, y), 0xFFFFFFu) << x << "," << y;
}

TEST_F(StripPicture, BrushCopyReplacesTheColourWithTheBrush) {
    gdi::TBitmap two(2, 2, 24);
    two.Fill(0x0000FF);
    two.SetPixel(1, 1, 0x123456);
    bb.Canvas().SetBrushColor(0x00FF00);
    bb.Canvas().BrushCopy({10, 930, 14, 934}, two, {0, 0, 2, 2}, 0x0000FF);
    EXPECT_EQ(bb.Canvas().GetPixel(10, 930), 0x00FF00u);
    EXPECT_EQ(bb.Canvas().GetPixel(11, 931), 0x00FF00u);
    EXPECT_EQ(bb.Canvas().GetPixel(12, 932), 0x123456u);
    EXPECT_EQ(bb.Canvas().GetPixel(13, 933), 0x123456u);
    EXPECT_EQ(bb.Canvas().GetPixel(10, 933), 0x00FF00u);
    EXPECT_EQ(bb.Canvas().GetPixel(14, 933), 0xFFFFFFu);
}

TEST(BigBitmap, CurvesAndChordsReachEveryStripShiftedByItsTop) {
    auto& calls = RecordStripLines();
    TBigBitmap bb;
    bb.SetBitmaps(3000, 2000, TBigBitmapPixelFormat::bbpf24bit); // strips of 932 rows
    // A curve with its control points on the line x = 10 is that line.
    bb.Canvas().PolyBezier({{10, 900}, {10, 930}, {10, 960}, {10, 990}});
    // Too few points: nothing.
    bb.Canvas().PolyBezier({{0, 0}, {1, 1}});
    SetStripDeviceFactory(nullptr);
    ASSERT_EQ(calls.size(), 3u);
    int lo = 1 << 30, hi = -(1 << 30);
    for (const auto& c : calls[1]) {
        EXPECT_EQ(c.from.x, 10);
        EXPECT_EQ(c.to.x, 10);
        lo = std::min({lo, c.from.y, c.to.y});
        hi = std::max({hi, c.from.y, c.to.y});
    }
    EXPECT_EQ(lo, 900 - 932);
    EXPECT_EQ(hi, 990 - 932);
}

TEST(BigBitmap, ARectangleFarLargerThanTheDeviceIsDrawnOnlyWhereTheDeviceIs) {
    // 3000 x 2000, its right half blue, laid over 100,000 x 100,000 device
    // pixels around a 100 x 100 device: 33 device pixels a picture pixel.
    TBigBitmap bb;
    bb.SetBitmaps(3000, 2000, TBigBitmapPixelFormat::bbpf24bit);
    bb.Canvas().SetBrushColor(0xFF0000);
    bb.Canvas().FillRect({1500, 0, 3000, 2000});
    for (auto mode : {TBigBitmapDrawMode::dmUseOriginalDraw, TBigBitmapDrawMode::dmUseBanding}) {
        bb.SetDrawMode(mode);
        gdi::TBitmap dev(100, 100, 24);
        dev.Fill(0x000000);
        TPasteDevice dc(dev);
        bb.DrawOn(dc, {-50000, -50000, 50000, 50000});
        // Device column x shows picture column (x + 50000) x 3000 / 100000:
        // 1500 and on from x = 0; the whole device is covered.
        EXPECT_EQ(dev.Pixel(0, 50), 0xFF0000u);
        EXPECT_EQ(dev.Pixel(99, 99), 0xFF0000u);
    }
    // Moved right by 100 device pixels (reduced by 4: 25,000 samples across),
    // device columns 0 .. 99 show picture columns 1497 .. 1499, still white.
    bb.SetDrawMode(TBigBitmapDrawMode::dmUseBanding);
    gdi::TBitmap dev(100, 100, 24);
    TPasteDevice dc(dev);
    bb.DrawOn(dc, {-49900, -50000, 50100, 50000});
    EXPECT_EQ(dev.Pixel(0, 50), 0xFFFFFFu);
    EXPECT_EQ(dev.Pixel(99, 50), 0xFFFFFFu);
}

} // namespace
} // namespace kel
