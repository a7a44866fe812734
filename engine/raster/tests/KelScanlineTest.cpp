// Row adapters over buffers and bitmaps and the pixel copies between them.
#include "engine/raster/KelScanline.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kel {
namespace {

// Two views share one 24-byte buffer and differ only in the last Init argument. With true, row y
// starts at byte y * 8; with false, it starts at byte (2 - y) * 8.
TEST(KelScanline, BufferRowOrder) {
    std::vector<uint8_t> buf(3 * 8);
    TBufferScanline keep, flip;
    keep.Init(buf.data(), 2, 3, 8, true);
    flip.Init(buf.data(), 2, 3, 8, false);
    EXPECT_EQ(keep.GetWidth(), 2);
    EXPECT_EQ(keep.GetHeight(), 3);
    EXPECT_EQ(keep.GetScanline(1), buf.data() + 8);
    EXPECT_EQ(flip.GetScanline(2), buf.data()) << "the last row first in memory";
    EXPECT_EQ(flip.GetScanline(0), buf.data() + 16);
    // Valid rows are 0 to 2. Without the range check, row 3 of the flipped view would start at
    // byte -8, before the buffer, and row -1 at byte 24, just past its end.
    EXPECT_THROW(flip.GetScanline(3), ERangeError);
    EXPECT_THROW(flip.GetScanline(-1), ERangeError);
    // A null buffer and a negative width are refused by Init itself, before a row is asked for.
    EXPECT_THROW(flip.Init(nullptr, 2, 3, 8, true), ERangeError);
    EXPECT_THROW(flip.Init(buf.data(), -1, 3, 8, true), ERangeError);
}

TEST(KelScanline, PixelCopiesBetweenThreeAndFourBytes) {
    // A bottom-up 2 x 2 buffer of BGR pixels, stride 6: memory row 0 is
    // the bottom row.
    std::vector<uint8_t> bgr = {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16};
    TBufferScanline src;
    src.Init(bgr.data(), 2, 2, 6, false);

    gdi::TBitmap b32(2, 2, 32);
    TBitmapScanline dst32;
    dst32.Init(b32);
    // The copy is called on the destination and takes the source. Rows are matched by logical
    // number, so source row 0, which starts at byte 6 of bgr, lands in ScanLine(0) with 255 added
    // as alpha.
    dst32.BGRtoBGRA(src);
    const std::vector<uint8_t> top(b32.ScanLine(0), b32.ScanLine(0) + 8);
    EXPECT_EQ(top, (std::vector<uint8_t>{11, 12, 13, 255, 14, 15, 16, 255}));
    // Byte 4 is the first byte of the second four-byte pixel, so it must hold bgr[3].
    EXPECT_EQ(b32.ScanLine(1)[4], 4);

    // Alpha kept four to four, dropped four to three; a 24-bit row's
    // padding stays.
    b32.ScanLine(1)[3] = 77;
    gdi::TBitmap copy(2, 2, 32);
    TKelDibScanline c;
    c.Init(copy);
    c.BGRAtoBGRA(dst32);
    EXPECT_EQ(copy.ScanLine(1)[3], 77);
    gdi::TBitmap b24(2, 2, 24);
    // Two 24-bit pixels fill 6 bytes of an 8-byte row. The 0xEE fill shows whether the copy
    // touches bytes 6 and 7.
    b24.Clear(0xEE);
    TKelDibScanline d24;
    d24.Init(b24);
    d24.BGRAtoBGR(dst32);
    const std::vector<uint8_t> bottom(b24.ScanLine(1), b24.ScanLine(1) + 8);
    EXPECT_EQ(bottom, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0xEE, 0xEE}));

    // Three to three into a top-down buffer.
    std::vector<uint8_t> out(12, 0);
    TBufferScanline o;
    o.Init(out.data(), 2, 2, 6, true);
    o.BGRtoBGR(d24);
    EXPECT_EQ(out, (std::vector<uint8_t>{11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6}));
}

TEST(KelScanline, RefusedCopies) {
    std::vector<uint8_t> buf(64, 0);
    TBufferScanline small, shortRows;
    small.Init(buf.data(), 1, 2, 8, true);
    // Two four-byte pixels would need 8 bytes a row, and these rows have 6.
    shortRows.Init(buf.data(), 2, 2, 6, true); // room for 3-byte pixels only
    gdi::TBitmap b24(2, 2, 24), b8(2, 2, 8);
    TBitmapScanline s24, s8;
    s24.Init(b24);
    s8.Init(b8);
    struct Case {
        void (TKelCustomScanline::*copy)(TKelCustomScanline&);
        TKelCustomScanline* dst;
        TKelCustomScanline* src;
        const char* message;
    };
    // The first two cases differ in width (2 against 1) and fail on size. The others are all 2 x 2
    // and fail on row length, with the short side as destination, then source, then an 8-bit
    // bitmap whose 4-byte rows cannot take 6 bytes.
    const Case cases[] = {
        {&TKelCustomScanline::BGRtoBGR, &s24, &small, "BGRtoBGR: サイズが異なる"},
        {&TKelCustomScanline::BGRAtoBGRA, &small, &s24, "BGRAtoBGRA: サイズが異なる"},
        {&TKelCustomScanline::BGRtoBGRA, &shortRows, &s24, "BGRtoBGRA: 行の長さが足りない"},
        {&TKelCustomScanline::BGRAtoBGR, &s24, &shortRows, "BGRAtoBGR: 行の長さが足りない"},
        {&TKelCustomScanline::BGRtoBGR, &s8, &s24, "BGRtoBGR: 行の長さが足りない"},
    };
    for (const Case& c : cases) {
        try {
            (c.dst->*c.copy)(*c.src);
            ADD_FAILURE() << c.message;
        } catch (const EKelError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    EXPECT_EQ(b8.ScanLine(1)[3], 0) << "a refused copy writes nothing";
    // SameSize compares pixel dimensions and not row length: these two are both 2 x 2, though
    // their rows take 8 and 6 bytes.
    EXPECT_TRUE(s24.SameSize(shortRows));
    EXPECT_FALSE(s24.SameSize(small));
}

} // namespace
} // namespace kel
