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
        EXPECT_LE(static_cast<std::size_t>(bb.Strip(i).Stride()) * bb.Strip(i).Height(), kBigBitmapStripBytes);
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

TEST(BigBitmap, CanvasCallsReachEveryStripShiftedByItsTop) {
    static std::vector<std::vector<gdi::TRecordingDevice::TSegment>> calls;
    calls.clear();
    SetStripDeviceFactory([](gdi::TBitmap& strip) -> std::unique_ptr<gdi::TGdiDevice> {
        struct Dev : gdi::TRecordingDevice {
            Dev(int w, int h) : gdi::TRecordingDevice(w, h) {}
            ~Dev() override { calls.push_back(Segments()); }
        };
        return std::make_unique<Dev>(strip.Width(), strip.Height());
    });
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

} // namespace
} // namespace kel
