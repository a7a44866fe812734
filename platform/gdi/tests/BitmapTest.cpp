#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DIBUtils.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>

namespace kel::gdi {
namespace {

TBitmap Sample(int w, int h, int bits) {
    TBitmap b(w, h, bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b.Stride(); ++x)
            b.ScanLine(y)[x] = static_cast<std::uint8_t>(x * 7 + y * 13 + 1);
    for (std::size_t i = 0; i < b.Palette().size(); ++i)
        b.Palette()[i] = TRgbQuad{std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 3), 0};
    return b;
}

TEST(Bitmap, BmpImageRoundTripsEveryFormat) {
    for (int bits : {1, 4, 8, 24, 32}) {
        const TBitmap a = Sample(5, 3, bits);
        const auto bytes = a.SaveToBytes();
        // File header: "BM", total size, pixel offset; rows of the stride, bottom-up.
        ASSERT_EQ(bytes[0], 'B');
        ASSERT_EQ(bytes[1], 'M');
        const std::size_t offBits = bytes[10] | bytes[11] << 8;
        EXPECT_EQ(bytes.size(), offBits + 3u * a.Stride());
        EXPECT_EQ(bytes[offBits], a.ScanLine(2)[0]) << "the bottom row comes first";
        TBitmap b;
        EXPECT_EQ(b.LoadFromBytes(bytes.data(), bytes.size()), bytes.size());
        ASSERT_EQ(b.Width(), 5);
        ASSERT_EQ(b.Height(), 3);
        ASSERT_EQ(b.BitCount(), bits);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < a.Stride(); ++x)
                ASSERT_EQ(b.ScanLine(y)[x], a.ScanLine(y)[x]) << bits;
        ASSERT_EQ(b.Palette().size(), a.Palette().size());
    }
}

TEST(Bitmap, PixelColoursAreWindowsColourValues) {
    TBitmap b(2, 2, 24);
    b.SetPixel(1, 0, 0x00332211);
    EXPECT_EQ(b.ScanLine(0)[3], 0x33); // blue first in memory
    EXPECT_EQ(b.ScanLine(0)[5], 0x11);
    EXPECT_EQ(b.Pixel(1, 0), 0x00332211u);
    EXPECT_NO_THROW(b.SetPixelFormat(16));
    EXPECT_THROW(b.SetPixelFormat(12), EConvertError);
}

TEST(Bitmap, MaskBitsAndTheirLifetime) {
    TBitmap b(10, 2, 24);
    b.SetMaskData(3, 0, false); // not in use: nothing to clear
    EXPECT_TRUE(b.GetMaskData(3, 0));
    b.SetMaskEnabled(true);
    EXPECT_TRUE(b.GetMaskData(3, 0)) << "enabled but not made: every pixel present";
    b.UseMaskData();
    b.SetMaskData(9, 1, false); // second row, second byte, bit 6
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(b.GetMaskData(x, y), !(x == 9 && y == 1)) << x << "," << y;
    b.SetMaskData(9, 1, true);
    EXPECT_TRUE(b.GetMaskData(9, 1));
    b.SetMaskData(2, 0, false);
    // A new size or a read image drops the mask but keeps it in use.
    b.SetSize(10, 2);
    EXPECT_FALSE(b.HasMaskData());
    EXPECT_TRUE(b.GetMaskData(2, 0));
    const auto bytes = Sample(3, 3, 8).SaveToBytes();
    b.UseMaskData();
    b.LoadFromBytes(bytes.data(), bytes.size());
    EXPECT_TRUE(b.MaskEnabled());
    EXPECT_FALSE(b.HasMaskData());
    b.Clear(0xA5);
    EXPECT_EQ(b.ScanLine(2)[3], 0xA5) << "padding included";
}

TEST(Bitmap, MaskBytesAreTheBitsOfTheMask) {
    TBitmap b(10, 2, 8);
    EXPECT_EQ(b.MaskBits(), nullptr) << "no mask made";
    b.SetMaskEnabled(true);
    b.UseMaskData();
    ASSERT_NE(b.MaskBits(), nullptr);
    b.SetMaskData(9, 1, false); // row bytes 2: byte 3, bit 6
    b.SetMaskData(0, 0, false); // byte 0, bit 7
    const std::uint8_t* m = std::as_const(b).MaskBits();
    EXPECT_EQ(m[0], 0x7F);
    EXPECT_EQ(m[1], 0xFF);
    EXPECT_EQ(m[2], 0xFF);
    EXPECT_EQ(m[3], 0xBF);
    b.MaskBits()[2] = 0x7F; // row 1, column 0 transparent
    EXPECT_FALSE(b.GetMaskData(0, 1));
    b.ReleaseMaskData();
    EXPECT_FALSE(b.HasMaskData());
    EXPECT_EQ(b.MaskBits(), nullptr);
    EXPECT_TRUE(b.MaskEnabled()) << "still in use";
    EXPECT_TRUE(b.GetMaskData(0, 1));
}

TEST(Bitmap, TruncatedAndMutatedImagesFailCleanly) {
    const auto bytes = Sample(7, 4, 24).SaveToBytes();
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        TBitmap b(1, 1, 24);
        EXPECT_THROW(b.LoadFromBytes(bytes.data(), n), EReadError) << n;
        EXPECT_EQ(b.Width(), 1) << "a failed read leaves the bitmap as it was";
    }
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        auto m = bytes;
        for (int k = 0; k < 4; ++k)
            m[rng() % 54] = static_cast<std::uint8_t>(rng());
        TBitmap b;
        try {
            const std::size_t used = b.LoadFromBytes(m.data(), m.size());
            EXPECT_LE(used, m.size());
            EXPECT_GE(b.Width(), 0);
        } catch (const EReadError&) {
        }
    }
}

TEST(DIBUtils, SectionIsBottomUpAndCopiesTopRowFirst) {
    TDIBSectionRec rec;
    CreateDIBSectionRec(3, 2, rec);
    ASSERT_NE(rec.BMPH, nullptr);
    EXPECT_EQ(rec.bmiHeader.biSize, 40u);
    EXPECT_EQ(rec.bmiHeader.biHeight, 2);
    EXPECT_EQ(rec.bmiHeader.biBitCount, 24);
    EXPECT_EQ(DIBStride(rec), 12); // 9 bytes raised to a multiple of 4
    rec.Pixels[0] = 0xAA;          // bottom row, first pixel, blue
    rec.Pixels[12] = 0xBB;         // top row
    TBitmap b;
    DIBToBitmapWhole(b, rec);
    EXPECT_EQ(b.BitCount(), 24);
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.ScanLine(0)[0], 0xBB);
    EXPECT_EQ(b.ScanLine(1)[0], 0xAA);
    rec.bmiHeader.biBitCount = 12;
    EXPECT_THROW(CopyDIBSectionToBitmap(b, rec), EConvertError);
    FreeDIB(rec);
    EXPECT_EQ(rec.BMPH, nullptr);
    EXPECT_EQ(rec.bmiHeader.biWidth, 0);
    CreateDIB24(0, 5, rec);
    EXPECT_EQ(rec.BMPH, nullptr) << "no block for an empty size";
}

} // namespace
} // namespace kel::gdi
