/*
 * Checks the loading of BMP files, the RLE and 16-bit conversions and a few small DIB helpers
 * against bytes worked out by hand. Most tests build a file image in memory, load it into a
 * TSepDIB, and then compare the fields, the converted rows or the exact error text. Changing a
 * message in the loader or a converter therefore breaks tests here. The fuzz test reuses the same
 * builder but only requires that failures arrive as EKelError.
 */
#include "viewer/roadview/DibRoutines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace kel {
namespace {

// Low byte first, as BMP files store their numbers; 0x4D42 therefore comes out as the letters B
// and M.
void Put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A BMP file image with an info header, built by hand from the format.
std::vector<std::uint8_t> InfoBmp(int w, int h, int bits, std::uint32_t comp,
                                  const std::vector<std::uint8_t>& pal, const std::vector<std::uint8_t>& px,
                                  std::uint32_t clrUsed = 0) {
    std::vector<std::uint8_t> b;
    // The pixels follow the 14-byte file header, the 40-byte info header and the palette: a
    // palette of 1024 bytes puts them at 1078.
    const std::uint32_t off = 54 + static_cast<std::uint32_t>(pal.size());
    Put16(b, 0x4D42);
    Put32(b, off + static_cast<std::uint32_t>(px.size()));
    Put32(b, 0);
    Put32(b, off);
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(w));
    Put32(b, static_cast<std::uint32_t>(h));
    Put16(b, 1);
    Put16(b, static_cast<std::uint16_t>(bits));
    Put32(b, comp);
    // Compressed pixels have no length that follows from width and height, so their size is
    // stated; for the other formats 0 is written.
    Put32(b, comp == BI_RLE8 || comp == BI_RLE4 ? static_cast<std::uint32_t>(px.size()) : 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, clrUsed);
    Put32(b, 0);
    b.insert(b.end(), pal.begin(), pal.end());
    b.insert(b.end(), px.begin(), px.end());
    return b;
}

// Reads from the first byte of the image; an error of the loader passes through to the caller.
TSepDIB Load(const std::vector<std::uint8_t>& b) {
    TSepDIB d;
    std::size_t pos = 0;
    LoadDIBFromStream(d, b.data(), b.size(), pos);
    return d;
}

// An empty result means that nothing was thrown. Exceptions other than EKelError are not caught
// and fail the calling test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EKelError& e) {
        return e.what();
    }
    return {};
}

TEST(DibRoutines, RleVectorsDecodeAsTheFormatSays) {
    struct Case {
        int w, bits;
        std::uint32_t comp;
        std::vector<std::uint8_t> rle, row;
    } cases[] = {
        {4, 8, BI_RLE8, {0x03, 0x05, 0x00, 0x00, 0x00, 0x01}, {0x05, 0x05, 0x05, 0x00}},
        {4, 4, BI_RLE4, {0x04, 0x12, 0x00, 0x01}, {0x12, 0x12, 0x00, 0x00}},
        // Delta to pixel 3, then one pixel of colour F: low nibble of byte 1.
        {6, 4, BI_RLE4, {0x00, 0x02, 0x03, 0x00, 0x01, 0xF0, 0x00, 0x01}, {0x00, 0x0F, 0x00, 0x00}},
        // Absolute run of three literal bytes, padded to an even count.
        {4, 8, BI_RLE8, {0x00, 0x03, 0x07, 0x08, 0x09, 0x00, 0x00, 0x01}, {0x07, 0x08, 0x09, 0x00}},
    };
    for (const Case& c : cases) {
        // Four bytes for each possible colour: 1024 at 8 bits, 64 at 4 bits. The entries stay zero
        // because only indexes are compared.
        const std::vector<std::uint8_t> pal(4u << c.bits, 0);
        TSepDIB d = Load(InfoBmp(c.w, 1, c.bits, c.comp, pal, c.rle));
        TSepDIB out;
        if (c.comp == BI_RLE8)
            Convert8BitRLETo8BitRGB(d, out);
        else
            Convert4BitRLETo4BitRGB(d, out);
        // Rows are padded to four bytes. In the second case the run 04 12 alternates colours 1 and
        // 2 over four pixels, giving 12 12 and two pad bytes.
        EXPECT_EQ(out.Bits, c.row);
        EXPECT_EQ(out.W3Head.biCompression, BI_RGB);
    }
}

TEST(DibRoutines, RleRunsPastTheRowAreBadData) {
    const std::vector<std::uint8_t> pal(1024, 0);
    // A run of five pixels in a row of four.
    TSepDIB d = Load(InfoBmp(4, 1, 8, BI_RLE8, pal, {0x05, 0x01}));
    TSepDIB out;
    EXPECT_EQ(ErrorOf([&] { Convert8BitRLETo8BitRGB(d, out); }), "Convert8BitRLETo8BitRGB: Bad RLE Data 4");
    // The same 8-bit picture given to the 4-bit converter must fail on its format, before the run
    // is looked at.
    EXPECT_EQ(ErrorOf([&] { Convert4BitRLETo4BitRGB(d, out); }),
              "Convert4BitRLETo4BitRGB: Invalid Bitcount & Compression Combination");
}

TEST(DibRoutines, SixteenBitDefaultMasksScaleTo255) {
    // $7FFF gives white, $0421 gives 8 in each channel (8 x 255 div 248).
    std::vector<std::uint8_t> px = {0xFF, 0x7F, 0x21, 0x04};
    TSepDIB d = Load(InfoBmp(2, 1, 16, BI_RGB, {}, px));
    TSepDIB out;
    ConvertBitFieldsTo24Bit(d, out);
    // Two pixels take 6 bytes, padded to 8; only the first 6 are compared.
    ASSERT_EQ(out.Bits.size(), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(out.Bits.begin(), out.Bits.begin() + 6),
              (std::vector<std::uint8_t>{255, 255, 255, 8, 8, 8}));
    EXPECT_EQ(out.W3Head.biBitCount, 24);
    // The shift brings the mask's top bit to bit 7: from bit 14 that is 7 to the right, from bit 4
    // it is 3 to the left, written as -3.
    EXPECT_EQ(MaskShift(0x7C00), 7);
    EXPECT_EQ(MaskShift(0x1F), -3);
}

TEST(DibRoutines, CoreHeaderBecomesAnInfoHeader) {
    std::vector<std::uint8_t> b;
    Put16(b, 0x4D42);
    // The file size stays 0 here, and the loader is expected to take the file all the same.
    Put32(b, 0);
    Put32(b, 0);
    // The core header has 12 bytes and its palette 256 entries of three bytes, 768 in all, without
    // the reserved byte of the newer form.
    Put32(b, 14 + 12 + 768);
    Put32(b, 12);
    Put16(b, 2);
    Put16(b, 1);
    Put16(b, 1);
    Put16(b, 8);
    // Each entry is stored blue, green, red, so entry 5 must come back with blue 5 and red 2, and
    // with a reserved byte of 0 added.
    for (int i = 0; i < 256; ++i) {
        b.push_back(static_cast<std::uint8_t>(i));
        b.push_back(1);
        b.push_back(2);
    }
    b.insert(b.end(), {9, 8, 0, 0});
    TSepDIB d = Load(b);
    EXPECT_EQ(d.W3Head.biSize, 40u);
    EXPECT_EQ(d.W3Head.biClrUsed, 256u);
    EXPECT_EQ(d.W3Head.biXPelsPerMeter, 3780);
    EXPECT_EQ(d.W3Head.biYPelsPerMeter, 3780);
    ASSERT_EQ(d.Colors.size(), 256u);
    EXPECT_EQ(d.Colors[5].rgbBlue, 5);
    EXPECT_EQ(d.Colors[5].rgbRed, 2);
    EXPECT_EQ(d.Colors[5].rgbReserved, 0);
    EXPECT_EQ(d.Bits, (std::vector<std::uint8_t>{9, 8, 0, 0}));
}

TEST(DibRoutines, HeaderFaultsAreRefused) {
    auto bmp = InfoBmp(1, 1, 24, BI_RGB, {}, {1, 2, 3, 0});
    auto ba = bmp;
    ba[1] = 'A';
    EXPECT_EQ(ErrorOf([&] { Load(ba); }), "LoadDIBFromStream: File type is invalid");
    auto hdr = bmp;
    // Byte 14 starts the info header with its own size; 20 is neither the 12 nor the 40 used by
    // the pictures above.
    hdr[14] = 20;
    EXPECT_EQ(ErrorOf([&] { Load(hdr); }), "LoadDIBFromStream: Invalid Bitmap Header Size");
    auto bits = bmp;
    bits[28] = 7;
    EXPECT_EQ(ErrorOf([&] { Load(bits); }), "LoadDIBFromStream: Invalid BitCout");
    // The header claims more pixel bytes than are present.
    auto big = bmp;
    // Bytes 18 to 21 hold the width: 200 pixels of 24 bits need 600 bytes, and only four are
    // there. Just the refusal is checked, not its wording.
    big[18] = 200;
    EXPECT_NE(ErrorOf([&] { Load(big); }), "");
    // A width whose row bytes would not fit an int is refused, not wrapped.
    auto wide = InfoBmp(1, 1, 32, BI_RGB, {}, {1, 2, 3, 4});
    // The width becomes 0x7FFFFFFF, which at four bytes a pixel is far beyond an int.
    wide[18] = wide[19] = wide[20] = 0xFF;
    wide[21] = 0x7F;
    EXPECT_EQ(ErrorOf([&] { Load(wide); }), "LoadDIBFromStream: Invalid Image Size");
}

TEST(DibRoutines, EveryTruncationAndMutationIsRefusedOrDecodedInBounds) {
    std::vector<std::vector<std::uint8_t>> seeds = {
        InfoBmp(4, 1, 8, BI_RLE8, std::vector<std::uint8_t>(1024, 0), {0x03, 0x05, 0x00, 0x00, 0x00, 0x01}),
        InfoBmp(6, 1, 4, BI_RLE4, std::vector<std::uint8_t>(64, 0), {0x00, 0x02, 0x03, 0x00, 0x01, 0xF0}),
        InfoBmp(2, 1, 16, BI_RGB, {}, {0xFF, 0x7F, 0x21, 0x04}),
        InfoBmp(2, 2, 24, BI_RGB, {}, std::vector<std::uint8_t>(16, 7)),
    };
    auto run = [](const std::vector<std::uint8_t>& b) {
        try {
            TSepDIB d = Load(b), out;
            // The converter is chosen from the header as loaded, not from the seed, since a
            // mutation can change the compression or the depth.
            if (d.W3Head.biCompression == BI_RLE8)
                Convert8BitRLETo8BitRGB(d, out);
            else if (d.W3Head.biCompression == BI_RLE4)
                Convert4BitRLETo4BitRGB(d, out);
            else if (d.W3Head.biBitCount == 16 || d.W3Head.biBitCount == 32)
                ConvertBitFieldsTo24Bit(d, out);
        } catch (const EKelError&) {
        }
    };
    // The fixed seed repeats the same mutations on each run, so a failure can be reproduced.
    std::mt19937 rng(45);
    for (const auto& s : seeds) {
        // From the empty file up to one byte short of the whole.
        for (std::size_t n = 0; n < s.size(); ++n)
            run(std::vector<std::uint8_t>(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n)));
        for (int k = 0; k < 2000; ++k) {
            auto m = s;
            m[rng() % m.size()] = static_cast<std::uint8_t>(rng());
            run(m);
        }
    }
}

TEST(DibRoutines, DibToBitmapTakesTheLowerLeftOfABottomUpSection) {
    gdi::TDIBSectionRec rec;
    // A row of four 24-bit pixels is exactly 12 bytes, so the loop below can step by 12 without
    // padding.
    gdi::CreateDIB24(4, 3, rec);
    // Memory row 0 is the picture's bottom row.
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 4; ++x)
            rec.Pixels[r * 12 + x * 3] = static_cast<std::uint8_t>(10 * r + x);
    gdi::TBitmap bmp;
    DIBToBitmap(bmp, rec, 1, 1, 2, 2); // picture rows 1..2, columns 1..2
    ASSERT_EQ(bmp.Width(), 2);
    ASSERT_EQ(bmp.Height(), 2);
    // Memory row 1, column 1 was filled with 10 x 1 + 1.
    EXPECT_EQ(bmp.ScanLine(0)[0], 11); // picture row 1 = memory row 1
    // Index 3 is the first byte of the second pixel.
    EXPECT_EQ(bmp.ScanLine(1)[3], 2);  // picture row 2 = memory row 0, column 2
    // Columns 3 and 4 are asked for, but the section ends at column 3.
    EXPECT_THROW(DIBToBitmap(bmp, rec, 3, 0, 2, 1), EDIBUtilsError);
    gdi::FreeDIB(rec);
    EXPECT_EQ(rec.Pixels, nullptr);
}

TEST(DibRoutines, AverageTableIsTheRoundedDownMean) {
    const auto& t = AverageTable();
    // The index is one value times 256 plus the other: 255 and 0 average 127.5, stored as 127.
    EXPECT_EQ(t[255 * 256 + 0], 127);
    EXPECT_EQ(t[255 * 256 + 255], 255);
    EXPECT_EQ(t[3 * 256 + 5], 4);
    EXPECT_EQ(t[3 * 256 + 4], 3);
    EXPECT_EQ(DefaultColorCount(4), 16);
    // 24-bit pixels carry their colour themselves, so there is no table to count.
    EXPECT_EQ(DefaultColorCount(24), 0);
    // Five pixels take 15 bytes, rounded up to a multiple of four.
    EXPECT_EQ(DIBBytesPerLine(24, 5), 16);
}

} // namespace
} // namespace kel
