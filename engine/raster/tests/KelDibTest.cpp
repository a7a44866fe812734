// The image class: checked creation, block layout, 16-bit pixels, Bayer
// copies, shifts, the BMP stream and clipboard forms (with hostile files),
// and the 16-bit and averaging paths of resampling.
#include "engine/raster/KelDib.h"
#include "engine/raster/BmpFile.h"
#include "platform/gdi/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kel {
namespace {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// A BMP file image built by hand: header size hdr, the given size, depth,
// clrUsed, colour table of clr entries, pixel offset off (0: right after
// the table) and the rows.
std::vector<uint8_t> HandBmp(uint32_t hdr, int32_t w, int32_t h, int bits, uint32_t clrUsed, uint32_t clr,
                             uint32_t off, size_t pixelBytes, uint32_t compression = 0) {
    const size_t tableEnd = 14 + hdr + 4 * size_t(clr);
    const size_t pixStart = off ? off : tableEnd;
    std::vector<uint8_t> b(std::max(pixStart, tableEnd) + pixelBytes, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 10, uint32_t(pixStart));
    Put32(b, 14, hdr);
    Put32(b, 18, uint32_t(w));
    Put32(b, 22, uint32_t(h));
    Put16(b, 26, 1);
    Put16(b, 28, uint32_t(bits));
    Put32(b, 30, compression);
    Put32(b, 46, clrUsed);
    return b;
}

std::string LoadError(const std::vector<uint8_t>& b) {
    TKelDib d(2, 2, 24);
    try {
        LoadDibFromBytes(d, b.data(), b.size());
    } catch (const EKelError& e) {
        EXPECT_EQ(d.Width(), 2) << "a refused image leaves the old one";
        return e.what();
    }
    return "";
}

TEST(KelDib, BlockLayoutOfTheImageClass) {
    // 1000 x 1000 at 24 bits: 3000-byte rows, 512 KiB blocks of 174 rows, 6 blocks.
    const TDibBlockLayout l = DibBlockLayout(1000, 1000, 24);
    EXPECT_EQ(l.LineSize, 3000);
    EXPECT_EQ(l.BlkSize, 524288);
    EXPECT_EQ(l.LPB, 174);
    EXPECT_EQ(l.Blocks, 6);
    // A small image is one block; a row longer than a block is a block.
    EXPECT_EQ(DibBlockLayout(4, 3, 1).BlkSize, 12);
    EXPECT_EQ(DibBlockLayout(200000, 2, 24).BlkSize, 600000);
    EXPECT_EQ(DibBlockLayout(200000, 2, 24).LPB, 1);
}

TEST(KelDib, CreateDibChecksBeforeItFrees) {
    TKelDib d;
    CreateDIB(d, 3, 2, 8);
    d.ScanLine(0)[0] = 7;
    struct Case {
        int w, h, bits;
        const char* msg;
    } cases[] = {
        {0, 5, 24, "[CreateDIB] 画像サイズエラー"},
        {5, -1, 24, "[CreateDIB] 画像サイズエラー"},
        {70000, 1, 24, "[CreateDIB] 画像サイズエラー"},
        {5, 5, 32, "[CreateDIB] 32[bit]画像には対応していません"},
        {5, 5, 2, "[CreateDIB] 2[bit]画像には対応していません"},
    };
    for (const Case& c : cases) {
        try {
            CreateDIB(d, c.w, c.h, c.bits);
            ADD_FAILURE() << c.w << "x" << c.h << "x" << c.bits;
        } catch (const EKelDibError& e) {
            EXPECT_STREQ(e.what(), c.msg);
        }
        EXPECT_EQ(d.Width(), 3);
        EXPECT_EQ(d.ScanLine(0)[0], 7);
    }
    // The pixel limit is a setting.
    SetDibPixelLimit(100);
    EXPECT_THROW(CreateDIB(d, 11, 10, 24), EKelDibError);
    EXPECT_NO_THROW(CreateDIB(d, 10, 10, 24));
    SetDibPixelLimit(0);
    EXPECT_NO_THROW(CreateDIB(d, 11, 10, 24));
}

TEST(KelDib, NewImagesAreZeroedWithTheInitialTable) {
    TKelDib d;
    CreateDIB(d, 5, 3, 24);
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < d.Stride(); ++i)
            ASSERT_EQ(d.ScanLine(y)[i], 0);
    CreateDIB(d, 5, 3, 8);
    ASSERT_EQ(d.Palette().size(), 256u);
    EXPECT_EQ(d.Palette()[0].rgbRed, 0);
    EXPECT_EQ(d.Palette()[1].rgbRed, 255);
    EXPECT_EQ(d.Palette()[255].rgbBlue, 255);
    // Without initialising the entries stay.
    d.Palette()[3] = gdi::TRgbQuad{1, 2, 3, 0};
    CreateDIB(d, 7, 7, 8, false);
    EXPECT_EQ(d.Palette()[3].rgbRed, 3);
}

TEST(KelDib, PixelEncodings) {
    TKelDib d;
    CreateDIB(d, 4, 1, 1);
    EXPECT_EQ(d.Stride(), 4);
    SetPixels(d, 0, 0, 1);
    EXPECT_EQ(d.ScanLine(0)[0], 0x80);
    // 16 bits: stored 0x7C00 is pure red; the value has red in bits 0-4.
    CreateDIB(d, 2, 1, 16);
    d.ScanLine(0)[0] = 0x00;
    d.ScanLine(0)[1] = 0x7C;
    EXPECT_EQ(GetPixels(d, 0, 0), 0x001Fu);
    EXPECT_EQ(GetPixel_RGBQuad(d, 0, 0), 0xFF0000u); // red in bits 16-23
    EXPECT_EQ(GetPixel_TColor(d, 0, 0), 0x0000FFu);
    SetPixels(d, 1, 0, 0x7C00); // blue in the value
    EXPECT_EQ(d.ScanLine(0)[2], 0x1F);
    EXPECT_EQ(d.ScanLine(0)[3], 0x00);
    // 5-bit expansion: i x 255 div 31.
    EXPECT_EQ(Expand5(0), 0);
    EXPECT_EQ(Expand5(1), 8);
    EXPECT_EQ(Expand5(16), 131);
    EXPECT_EQ(Expand5(31), 255);
    // 24 bits: bytes 10, 20, 30 are the colour value 0x000A141E.
    CreateDIB(d, 1, 1, 24);
    d.ScanLine(0)[0] = 10;
    d.ScanLine(0)[1] = 20;
    d.ScanLine(0)[2] = 30;
    EXPECT_EQ(GetPixels(d, 0, 0), 0x000A141Eu);
    EXPECT_EQ(GetPixel_RGBQuad(d, -1, 0), 0xFFFFFFu);
}

TEST(KelDib, AverageOfTheFourNeighbours) {
    TKelDib d;
    CreateDIB(d, 3, 2, 24);
    d.SetPixel(0, 0, gdi::Rgb(100, 0, 0));
    d.SetPixel(1, 0, gdi::Rgb(0, 0, 0));
    d.SetPixel(0, 1, gdi::Rgb(50, 0, 0));
    d.SetPixel(1, 1, gdi::Rgb(10, 0, 0));
    d.SetPixel(2, 0, gdi::Rgb(0, 90, 0));
    d.SetPixel(2, 1, gdi::Rgb(0, 30, 0));
    EXPECT_EQ(GetPixel_Avg(d, 0, 0), gdi::Rgb(40, 0, 0)); // (100+0+50+10)/4
    EXPECT_EQ(GetPixel_Avg(d, 2, 0), gdi::Rgb(0, 60, 0)); // the last column: two
    EXPECT_EQ(GetPixel_Avg(d, 2, 1), gdi::Rgb(0, 30, 0)); // one
}

TEST(KelDib, PaletteInitialisers) {
    TKelDib d;
    CreateDIB(d, 2, 2, 4);
    InitPalette_Grayscale16(d, false);
    EXPECT_EQ(d.Palette()[1].rgbRed, 17); // MulDiv(255, 1, 15)
    EXPECT_EQ(d.Palette()[15].rgbGreen, 255);
    InitPalette_Grayscale16(d, true);
    EXPECT_EQ(d.Palette()[0].rgbBlue, 255);
    InitPalette_MonoColor16(d, gdi::TRgbQuad{0, 0, 200, 0}, false); // red 200 towards black
    EXPECT_EQ(d.Palette()[0].rgbRed, 200);
    EXPECT_EQ(d.Palette()[15].rgbRed, 0);
    EXPECT_EQ(d.Palette()[5].rgbRed, 133);                         // MulDiv(200, 10, 15) = 133.3
    InitPalette_MonoColor16(d, gdi::TRgbQuad{0, 0, 200, 0}, true); // towards white
    EXPECT_EQ(d.Palette()[15].rgbRed, 255);
    EXPECT_EQ(d.Palette()[15].rgbBlue, 255);
    EXPECT_EQ(d.Palette()[3].rgbRed, 211); // 200 + MulDiv(55, 3, 15) = 200 + 11
    EXPECT_THROW(SetDibPalette(d, std::vector<gdi::TRgbQuad>(257)), EKelDibError);
}

TEST(KelDib, BayerMatrixAndWhite) {
    const auto& m = BayerMatrix();
    const int row0[16] = {0, 128, 32, 160, 8, 136, 40, 168, 2, 130, 34, 162, 10, 138, 42, 170};
    const int row1[16] = {192, 64, 224, 96, 200, 72, 232, 104, 194, 66, 226, 98, 202, 74, 234, 106};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m[0][i], row0[i]);
        EXPECT_EQ(m[1][i], row1[i]);
    }
    TKelDib white, mono;
    CreateDIB(white, 32, 32, 24);
    white.Clear(0xFF);
    DibCopy_Bayer(mono, white);
    ASSERT_EQ(mono.BitCount(), 1);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            EXPECT_EQ(GetPixels(mono, x, y), (x % 16 == 0 && y % 16 == 15) ? 0u : 1u) << x << "," << y;
}

TEST(KelDib, MoveArea) {
    TKelDib d;
    CreateDIB(d, 3, 3, 8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            SetPixels(d, x, y, uint32_t(10 * y + x));
    MoveArea(d, 0, 1);
    EXPECT_EQ(GetPixels(d, 0, 0), 0xFFu);
    EXPECT_EQ(GetPixels(d, 2, 1), 2u);
    EXPECT_EQ(GetPixels(d, 1, 2), 11u);
    MoveArea(d, -1, 0);
    EXPECT_EQ(GetPixels(d, 0, 2), 11u);
    EXPECT_EQ(GetPixels(d, 2, 2), 0xFFu);
    MoveArea(d, 3, 0);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(GetPixels(d, 1, y), 0xFFu);
}

TEST(KelDib, DrawDibAndBlendOnWhite) {
    TKelDib a, b;
    CreateDIB(a, 2, 1, 8);
    CreateDIB(b, 3, 1, 8);
    SetPixels(a, 0, 0, 0x0F);
    SetPixels(a, 1, 0, 0xF0);
    SetPixels(b, 1, 0, 0x3C);
    SetPixels(b, 2, 0, 0x3C);
    DrawDib(a, b, 1, 0, TKelDibROP::ropXOR);
    EXPECT_EQ(GetPixels(b, 1, 0), 0x33u);
    EXPECT_EQ(GetPixels(b, 2, 0), 0xCCu);
    TKelDib c;
    CreateDIB(c, 1, 1, 24);
    try {
        DrawDib(a, c, 0, 0, TKelDibROP::ropNone);
        ADD_FAILURE();
    } catch (const EKelDibError& e) {
        EXPECT_STREQ(e.what(), "色数が異なります");
    }
    uint8_t bgr[3];
    BlendOnWhite(0x000000FF, bgr); // red, alpha 0: white
    EXPECT_EQ(bgr[0], 255);
    EXPECT_EQ(bgr[2], 255);
    BlendOnWhite(0xFF0000FF, bgr); // opaque red
    EXPECT_EQ(bgr[0], 0);
    EXPECT_EQ(bgr[1], 0);
    EXPECT_EQ(bgr[2], 255);
}

TEST(KelDib, TriplesAndBlending) {
    TKelDib d;
    CreateDIB(d, 3, 1, 24);
    SetPixel_RGBTriple24(d, 1, 0, TRgbTriple{1, 2, 3});
    SetPixel_RGBTriple24(d, 9, 0, TRgbTriple{1, 2, 3}); // outside: nothing
    EXPECT_EQ(d.Pixel(1, 0), gdi::Rgb(3, 2, 1));
    EXPECT_EQ(GetPixel_RGBTriple24(d, -1, 0).rgbtRed, 255);
    TKelDib eight;
    CreateDIB(eight, 1, 1, 8);
    EXPECT_THROW(GetPixel_RGBTriple24(eight, 0, 0), EKelDibError);
    // The mean of target and source inside the rectangle, a copy outside.
    static uint8_t mean[256][256];
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            mean[a][b] = uint8_t((a + b) / 2);
    TKelDib src, dst;
    CreateDIB(src, 2, 1, 24);
    CreateDIB(dst, 3, 1, 24);
    src.SetPixel(0, 0, gdi::Rgb(100, 100, 100));
    src.SetPixel(1, 0, gdi::Rgb(100, 100, 100));
    dst.SetPixel(1, 0, gdi::Rgb(200, 0, 50));
    dst.SetPixel(2, 0, gdi::Rgb(200, 0, 50));
    BlendDib(src, dst, {gdi::TGdiRect{2, 0, 3, 1}}, 1, 0, mean);
    EXPECT_EQ(dst.Pixel(1, 0), gdi::Rgb(100, 100, 100));
    EXPECT_EQ(dst.Pixel(2, 0), gdi::Rgb(150, 50, 75));
    EXPECT_THROW(BlendDib(eight, dst, {}, 0, 0, mean), EKelDibError);
}

TEST(KelDibBmp, EightBitSaveHasTheFullTable) {
    TKelDib d;
    CreateDIB(d, 3, 2, 8);
    const std::vector<uint8_t> b = SaveDibToBytes(d);
    ASSERT_EQ(b.size(), 1078u + 2 * 4);
    EXPECT_EQ(b[10] | b[11] << 8, 1078);
    EXPECT_EQ(b[46] | b[47] << 8, 256);             // biClrUsed
    EXPECT_EQ(b[54], 0);                            // entry 0 black
    EXPECT_EQ(b[58], 255);                          // entry 1 white
    EXPECT_EQ(b[2] | b[3] << 8 | b[4] << 16, 1086); // file size
    TKelDib back;
    LoadDibFromBytes(back, b.data(), b.size());
    EXPECT_EQ(back.Width(), 3);
    EXPECT_EQ(SaveDibToBytes(back), b);
}

TEST(KelDibBmp, StreamCutAtItsEnd) {
    TKelDib d;
    CreateDIB(d, 2, 2, 24);
    TMemoryStream m(std::vector<uint8_t>(500, 0xAA));
    SaveDibToStream(d, m);
    EXPECT_EQ(m.Size(), 54 + 16);
}

TEST(KelDibBmp, LongHeadersGapsAndSixteenBits) {
    // 108- and 124-byte headers load when uncompressed.
    for (uint32_t hdr : {108u, 124u}) {
        std::vector<uint8_t> b = HandBmp(hdr, 1, 1, 24, 0, 0, 0, 4);
        b[b.size() - 4] = 9; // blue of the one pixel
        TKelDib d;
        LoadDibFromBytes(d, b.data(), b.size());
        EXPECT_EQ(d.ScanLine(0)[0], 9) << hdr;
    }
    // A pixel offset behind the colour table is honoured.
    std::vector<uint8_t> b = HandBmp(40, 1, 1, 24, 0, 0, 70, 4);
    b[70] = 33;
    TKelDib d;
    LoadDibFromBytes(d, b.data(), b.size());
    EXPECT_EQ(d.ScanLine(0)[0], 33);
    // A 16-bit image loads with its words.
    b = HandBmp(40, 1, 1, 16, 0, 0, 0, 4);
    b[55] = 0x7C;
    LoadDibFromBytes(d, b.data(), b.size());
    EXPECT_EQ(GetPixels(d, 0, 0), 0x1Fu);
    // A short colour table keeps its entries, filled up with black to
    // the 256 an 8-bit pixel can index.
    b = HandBmp(40, 1, 1, 8, 2, 2, 0, 4);
    b[54 + 4] = 200; // blue of entry 1
    LoadDibFromBytes(d, b.data(), b.size());
    ASSERT_EQ(d.Palette().size(), 256u);
    EXPECT_EQ(d.Palette()[1].rgbBlue, 200);
    EXPECT_EQ(d.Palette()[255].rgbBlue, 0);
}

// A colour table shorter than the pixels' indices (a 4-bit image whose
// header says 10 colours, its pixels using 0 to 15; 1- and 8-bit ones
// alike): both BMP readers give every index an entry, the ones beyond the
// table black, and a save writes the whole table.
TEST(KelDibBmp, ShortColourTablesCoverEveryIndex) {
    struct TCase {
        int bits;
        uint32_t used;
    } const cases[] = {{1, 1}, {4, 10}, {8, 3}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.bits);
        const size_t full = size_t(1) << c.bits;
        std::vector<uint8_t> b = HandBmp(40, 8, 1, c.bits, c.used, c.used, 0, 8);
        for (uint32_t i = 0; i < c.used; ++i)
            b[54 + 4 * i + 2] = uint8_t(100 + i); // red of entry i
        // The row: the highest index, then the one after the table.
        const size_t row = 54 + 4 * size_t(c.used);
        const uint32_t top = uint32_t(full - 1), past = c.used;
        if (c.bits == 8) {
            b[row] = uint8_t(top);
            b[row + 1] = uint8_t(past);
        } else if (c.bits == 4) {
            b[row] = uint8_t(top << 4 | past);
        } else {
            b[row] = 0xFF;
        }
        TKelDib d;
        LoadDibFromBytes(d, b.data(), b.size());
        ASSERT_EQ(d.Palette().size(), full);
        for (uint32_t i = 0; i < c.used; ++i)
            EXPECT_EQ(d.Palette()[i].rgbRed, 100 + i);
        EXPECT_EQ(d.Palette()[top].rgbRed, 0);
        EXPECT_EQ(GetPixels(d, 0, 0), top);
        const std::vector<uint8_t> again = SaveDibToBytes(d);
        EXPECT_EQ(again[46] | again[47] << 8, int(full)) << "the whole table written";

        const TBmpFileParts parts = ReadBmpFileParts(b.data(), b.size(), 0);
        EXPECT_EQ(parts.FileClrUsed, c.used);
        ASSERT_EQ(parts.Colors.size(), full);
        EXPECT_EQ(parts.Head.biClrUsed, full);
        EXPECT_EQ(parts.Colors[c.used - 1].rgbRed, 100 + c.used - 1);
        EXPECT_EQ(parts.Colors[top].rgbRed, 0);
    }
}

TEST(KelDibBmp, RefusedFiles) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* msg;
    } cases[] = {
        {"no BM",
         [] {
             auto b = HandBmp(40, 1, 1, 24, 0, 0, 0, 4);
             b[0] = 'X';
             return b;
         }(),
         "ビットマップイメージが不正です"},
        {"OS/2", HandBmp(12, 1, 1, 24, 0, 0, 0, 40), "OS/2形式のビットマップには対応していません"},
        {"planes",
         [] {
             auto b = HandBmp(40, 1, 1, 24, 0, 0, 0, 4);
             b[26] = 2;
             return b;
         }(),
         "ビットマップイメージが不正です"},
        {"bit fields", HandBmp(40, 1, 1, 16, 0, 0, 0, 4, 3),
         "16/32bit形式のビットフィールドには対応していません"},
        {"RLE", HandBmp(40, 1, 1, 8, 0, 256, 0, 4, 1), "圧縮されたビットマップには対応していません"},
        {"300 colours", HandBmp(40, 1, 1, 8, 300, 300, 0, 4), "パレットの色数が多すぎます"},
        {"top-down", HandBmp(40, 1, -1, 24, 0, 0, 0, 4), "[CreateDIB] 画像サイズエラー"},
        {"32 bits", HandBmp(40, 1, 1, 32, 0, 0, 0, 4), "[CreateDIB] 32[bit]画像には対応していません"},
        {"huge", HandBmp(40, 60000, 60000, 24, 0, 0, 0, 4), "[CreateDIB] 画像サイズエラー"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadError(c.bytes), c.msg) << c.what;
    // Large dimensions within the limit but without their pixels: a read
    // error before anything is allocated.
    EXPECT_NE(LoadError(HandBmp(40, 20000, 20000, 24, 0, 0, 0, 4)), "");
    // An empty stream gives an empty image without error.
    TKelDib d(2, 2, 24);
    LoadDibFromBytes(d, nullptr, 0);
    EXPECT_TRUE(d.Empty());
}

TEST(KelDibBmp, TruncationAndMutationNeverCrash) {
    TKelDib d;
    CreateDIB(d, 13, 5, 4);
    SetPixels(d, 12, 4, 9);
    const std::vector<uint8_t> good = SaveDibToBytes(d);
    for (size_t n = 1; n < good.size(); ++n)
        EXPECT_NE(LoadError(std::vector<uint8_t>(good.begin(), good.begin() + long(n))), "") << n;
    uint32_t seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> b = good;
        for (int k = 0; k < 3; ++k) {
            seed = seed * 1103515245u + 12345u;
            b[(seed >> 8) % 60] = uint8_t(seed >> 24);
        }
        TKelDib t;
        try {
            LoadDibFromBytes(t, b.data(), b.size());
        } catch (const EKelError&) {
        }
    }
}

TEST(KelDibBmp, ClipboardDib) {
    TKelDib d;
    CreateDIB(d, 1000, 1000, 24);
    EXPECT_EQ(MakeClipboardDib(d).size(), 40u + 1000u * 3000u);
    CreateDIB(d, 2, 2, 1);
    const auto c = MakeClipboardDib(d);
    EXPECT_EQ(c.size(), 40u + 8u + 8u);
    EXPECT_EQ(c[0], 40);
    TKelDib empty;
    EXPECT_THROW(SaveDibToBytes(empty), EKelDibError);
}

// 16-bit destinations of resampling, against a per-pixel reference worked
// from the rules: widen each field through E5, convert, brighten, narrow
// back to 5 bits by rounding.
TEST(KelDibResample, SixteenBitDestinations) {
    TKelDib src;
    CreateDIB(src, 4, 2, 16);
    const uint32_t values[8] = {0x0000, 0x001F, 0x03E0, 0x7C00, 0x1234, 0x4321, 0x7FFF, 0x0842};
    for (int i = 0; i < 8; ++i)
        SetPixels(src, i % 4, i / 4, values[i]);
    const auto narrow = [](int c) { return (c * 31 + 127) / 255; };
    for (int mode : {0, 1}) {
        for (int bright : {10, 6}) {
            TKelDib dst;
            MagRedTurnDib_Rect(dst, src, 1, 1, 0, 1, 1, mode, bright, 0, gdi::TGdiRect{0, 0, 4, 2}, true);
            ASSERT_EQ(dst.BitCount(), 16);
            for (int i = 0; i < 8; ++i) {
                const uint32_t v = values[i];
                const int r = Expand5(int(v & 31)), g = Expand5(int(v >> 5) & 31),
                          b = Expand5(int(v >> 10) & 31);
                uint32_t expect;
                if (mode == 0) {
                    const int gr = DibTables().Bright[bright][GrayValue(r, g, b)];
                    expect = uint32_t(narrow(gr) * (1 + 32 + 1024));
                } else {
                    expect = v; // colour mode keeps the value
                }
                EXPECT_EQ(GetPixels(dst, i % 4, i / 4), expect) << mode << " " << bright << " " << i;
            }
        }
    }
    // Narrowing gives back every widened field.
    for (int f = 0; f < 32; ++f)
        EXPECT_EQ(narrow(Expand5(f)), f);
}

TEST(KelDibResample, InvertedSixteenBitBlackAndWhite) {
    TKelDib src;
    CreateDIB(src, 2, 1, 16);
    SetPixels(src, 0, 0, 0x7FFF); // white
    SetPixels(src, 1, 0, 0x0000); // black
    TKelDib dst;
    // bkcolor 0, colour mode, black and white: inverted.
    MagRedTurnDib_Rect(dst, src, 1, 1, 0, 1, 0, 1, 10, 0, gdi::TGdiRect{0, 0, 2, 1}, true);
    EXPECT_EQ(GetPixels(dst, 0, 0), 0u);
    EXPECT_EQ(GetPixels(dst, 1, 0), 0x7FFFu);
}

TEST(KelDibResample, ReducedSixteenBitsAverageInto24) {
    TKelDib src;
    CreateDIB(src, 4, 4, 16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            SetPixels(src, x, y, (x + y) % 2 ? 0x001F : 0x0000); // red and black
    TKelDib dst;
    MagRedTurnDib_Rect(dst, src, 0.5, 0.5, 0, 1, 1, 1, 10, 0, gdi::TGdiRect{0, 0, 2, 2}, true);
    ASSERT_EQ(dst.BitCount(), 24);
    // 2 x 2 blocks of two reds and two blacks: red 127.
    EXPECT_EQ(dst.Pixel(0, 0), gdi::Rgb(127, 0, 0));
}

TEST(KelDibResample, AveragingColourTables) {
    TKelDib d;
    CreateDIB(d, 2, 2, 4);
    InitDibInfo_TurnDib(d, true, false, 1, 2, 10, gdi::Rgb(200, 0, 0));
    EXPECT_EQ(d.Palette()[0].rgbRed, 200);
    EXPECT_EQ(d.Palette()[15].rgbRed, 0);
    // The background is white: the entry nearest to white is entry 0
    // (200, 0, 0) before any darker one; its index fills both nibbles.
    EXPECT_EQ(d.ScanLine(0)[0], 0x00);
    InitDibInfo_TurnDib(d, true, true, 0, 1, 10, 0);
    EXPECT_EQ(d.Palette()[0].rgbRed, 255); // 16 grays reversed
    EXPECT_EQ(d.Palette()[15].rgbRed, 0);
    EXPECT_EQ(d.ScanLine(0)[0], 0xFF); // black is entry 15
}

} // namespace
} // namespace kel

namespace kel {
namespace {

TEST(KelDibDraw, MaskAndTransparentColour) {
    gdi::TRecordingDevice dc(100, 100);
    TKelDib d;
    CreateDIB(d, 4, 3, 24);
    DrawDC(d, dc, 5, 6);
    auto bitmaps = dc.Find(gdi::EGdiOp::Bitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(bitmaps[0]->points[0].x, 5);
    EXPECT_EQ(bitmaps[0]->a, 0);
    // The mask in use with no present pixel draws nothing.
    dc.Clear();
    d.SetMaskEnabled(true);
    d.UseMaskData();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            d.SetMaskData(x, y, false);
    DrawDC(d, dc, 0, 0);
    EXPECT_TRUE(dc.Find(gdi::EGdiOp::Bitmap).empty());
    d.SetMaskData(2, 1, true);
    DrawDC(d, dc, 0, 0);
    bitmaps = dc.Find(gdi::EGdiOp::Bitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(bitmaps[0]->a, 1);
    // A transparent colour that every pixel has: nothing drawn.
    dc.Clear();
    TKelDib t;
    CreateDIB(t, 2, 2, 24);
    DrawDC(t, dc, 0, 0, true, 0);
    EXPECT_TRUE(dc.Find(gdi::EGdiOp::Bitmap).empty());
    // An indexed image reaches the device in its colours.
    struct TColours : gdi::TRecordingDevice {
        using TRecordingDevice::TRecordingDevice;
        uint32_t Seen = 1;
        void DoDrawBitmap(int x, int y, const gdi::TBitmap& bmp, const uint8_t* mask) override {
            Seen = bmp.Pixel(0, 0);
            TRecordingDevice::DoDrawBitmap(x, y, bmp, mask);
        }
    } colours(10, 10);
    TKelDib p;
    CreateDIB(p, 2, 2, 8);
    p.Palette()[5] = gdi::TRgbQuad{30, 20, 10, 0};
    SetPixels(p, 0, 0, 5);
    DrawDC(p, colours, 0, 0);
    EXPECT_EQ(colours.Seen, gdi::Rgb(10, 20, 30));
    // 16-bit images are drawn (through a 24-bit copy).
    TKelDib s;
    CreateDIB(s, 2, 2, 16);
    DrawDC(s, dc, 0, 0);
    EXPECT_EQ(dc.Find(gdi::EGdiOp::Bitmap).size(), 1u);
}

TEST(KelDibCopy, CopyMaskCopiesOrDropsTheBytes) {
    TKelDib src(10, 2, 8), dst(10, 2, 8);
    src.SetMaskEnabled(true);
    src.UseMaskData();
    src.SetMaskData(0, 0, false); // byte 0, bit 7
    src.SetMaskData(9, 1, false); // row bytes 2: byte 3, bit 6
    CopyMask(dst, src);
    ASSERT_NE(dst.MaskBits(), nullptr) << "made where missing";
    const uint8_t want[4] = {0x7F, 0xFF, 0xFF, 0xBF};
    EXPECT_EQ(std::memcmp(dst.MaskBits(), want, 4), 0);
    EXPECT_FALSE(dst.MaskEnabled()) << "the flag is not copied";

    // An existing mask is overwritten.
    TKelDib other(10, 2, 24);
    other.SetMaskEnabled(true);
    other.UseMaskData();
    other.MaskBits()[1] = 0;
    CopyMask(other, src);
    EXPECT_EQ(std::memcmp(other.MaskBits(), want, 4), 0);
    EXPECT_TRUE(other.MaskEnabled());

    // No mask in the source drops the destination's; a different size
    // leaves it.
    TKelDib bare(10, 2, 8), wide(11, 2, 8);
    CopyMask(wide, src);
    EXPECT_FALSE(wide.HasMaskData());
    CopyMask(other, wide); // different size: unchanged
    ASSERT_TRUE(other.HasMaskData());
    CopyMask(other, bare);
    EXPECT_FALSE(other.HasMaskData());
    EXPECT_TRUE(other.MaskEnabled());
}

TEST(KelDibCopy, CopyToBmpByDepth) {
    // 3 x 2 at 4 bits: rows of 4 bytes, pixel 2 the high nibble of byte 1.
    TKelDib d4;
    CreateDIB(d4, 3, 2, 4);
    InitPalette_Grayscale16(d4, false);
    SetPixels(d4, 2, 1, 9);
    gdi::TBitmap bmp(7, 7, 24);
    bmp.SetMaskEnabled(true);
    bmp.UseMaskData();
    CopyToBmp(d4, bmp);
    EXPECT_EQ(bmp.Width(), 3);
    EXPECT_EQ(bmp.Height(), 2);
    EXPECT_EQ(bmp.BitCount(), 4);
    ASSERT_EQ(bmp.Palette().size(), 16u);
    EXPECT_EQ(bmp.Palette()[9].rgbGreen, 153); // MulDiv(255, 9, 15)
    EXPECT_EQ(bmp.ScanLine(1)[1], 0x90);
    EXPECT_FALSE(bmp.HasMaskData());

    // A shorter table stays as long as it is.
    TKelDib d8;
    CreateDIB(d8, 2, 1, 8);
    SetDibPalette(d8, {gdi::TRgbQuad{1, 2, 3, 9}, gdi::TRgbQuad{4, 5, 6, 9}});
    SetPixels(d8, 1, 0, 1);
    CopyToBmp(d8, bmp);
    ASSERT_EQ(bmp.Palette().size(), 2u);
    EXPECT_EQ(bmp.Palette()[1].rgbRed, 6);
    EXPECT_EQ(bmp.Palette()[1].rgbReserved, 0);
    EXPECT_EQ(bmp.ScanLine(0)[1], 1);

    TKelDib d24;
    CreateDIB(d24, 1, 1, 24);
    SetPixels(d24, 0, 0, 0x00302010); // stored blue 0x30, green 0x20, red 0x10
    CopyToBmp(d24, bmp);
    EXPECT_EQ(bmp.BitCount(), 24);
    EXPECT_TRUE(bmp.Palette().empty());
    EXPECT_EQ(bmp.ScanLine(0)[0], 0x30);
    EXPECT_EQ(bmp.ScanLine(0)[2], 0x10);

    for (int bits : {16, 32}) {
        TKelDib other(2, 2, bits);
        try {
            CopyToBmp(other, bmp);
            ADD_FAILURE() << bits;
        } catch (const EKelError& e) {
            EXPECT_STREQ(e.what(), "未知のBitCount");
        }
        EXPECT_EQ(bmp.Width(), 1) << "the bitmap is left as it was";
    }
}

TEST(KelDibCopy, CopyFromBmpByPixelFormat) {
    gdi::TBitmap bmp(5, 1, 8);
    bmp.Palette() = {gdi::TRgbQuad{10, 20, 30, 7}, gdi::TRgbQuad{40, 50, 60, 7}, gdi::TRgbQuad{1, 1, 1, 7}};
    bmp.ScanLine(0)[4] = 2;
    TKelDib d;
    CreateDIB(d, 2, 2, 24);
    d.SetMaskEnabled(true);
    d.UseMaskData();
    CopyFromBmp(d, bmp);
    EXPECT_EQ(d.Width(), 5);
    EXPECT_EQ(d.BitCount(), 8);
    ASSERT_EQ(d.Palette().size(), 3u) << "the table takes the palette's count";
    EXPECT_EQ(d.Palette()[1].rgbGreen, 50);
    EXPECT_EQ(d.Palette()[1].rgbReserved, 0);
    EXPECT_EQ(GetPixels(d, 4, 0), 2u);
    EXPECT_EQ(GetPixel_RGBQuad(d, 4, 0), 0x00010101u);
    EXPECT_TRUE(d.MaskEnabled());
    EXPECT_FALSE(d.HasMaskData());

    gdi::TBitmap one(9, 1, 1);
    one.ScanLine(0)[1] = 0x80; // pixel 8
    CopyFromBmp(d, one);
    EXPECT_EQ(d.BitCount(), 1);
    EXPECT_EQ(GetPixels(d, 8, 0), 1u);
    EXPECT_EQ(GetPixels(d, 7, 0), 0u);

    struct Case {
        gdi::TBitmap bmp;
        const char* message;
    };
    gdi::TBitmap big(2, 2, 8);
    big.Palette().resize(257);
    Case cases[] = {{gdi::TBitmap(2, 2, 16), "対応していないPixelFormat"},
                    {gdi::TBitmap(2, 2, 32), "対応していないPixelFormat"},
                    {gdi::TBitmap(0, 0, 24), "[CreateDIB] 画像サイズエラー"},
                    {big, "パレットの色数が多すぎます"}};
    for (const Case& c : cases) {
        try {
            CopyFromBmp(d, c.bmp);
            ADD_FAILURE() << c.message;
        } catch (const EKelError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(d.Width(), 9) << "the image keeps its content";
        EXPECT_EQ(d.BitCount(), 1);
    }
}

TEST(KelDibCopy, PaletteHandles) {
    TKelDib d;
    CreateDIB(d, 1, 1, 8);
    SetDibPalette(d, {gdi::TRgbQuad{1, 2, 3, 0}, gdi::TRgbQuad{4, 5, 6, 0}, gdi::TRgbQuad{7, 8, 9, 0}});
    const TKelPaletteHandle h = CreateHPalette(d);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->Version(), 0x300);
    ASSERT_EQ(h->EntryCount(), 3);
    const gdi::TPaletteEntry e = h->Entries()[0]; // red and blue exchanged
    EXPECT_EQ(e.peRed, 3);
    EXPECT_EQ(e.peGreen, 2);
    EXPECT_EQ(e.peBlue, 1);
    EXPECT_EQ(e.peFlags, 0);
    EXPECT_FALSE(CreateHPalette(TKelDib(1, 1, 24))) << "no palette above 8 bits";
    TKelDib empty(1, 1, 8);
    empty.Palette().clear();
    EXPECT_FALSE(CreateHPalette(empty)) << "none for an empty table";

    TKelDib t;
    CreateDIB(t, 1, 1, 4);
    SetPalette(t, h.get());
    ASSERT_EQ(t.Palette().size(), 3u);
    EXPECT_EQ(t.Palette()[2].rgbRed, 9);
    EXPECT_EQ(t.Palette()[2].rgbBlue, 7);

    gdi::TLogPalette log;
    log.palPalEntry.resize(257, gdi::TPaletteEntry{1, 1, 1, 0});
    const TKelPaletteHandle big(gdi::CreatePalette(log));
    EXPECT_THROW(SetPalette(t, big.get()), EKelDibError);
    EXPECT_EQ(t.Palette().size(), 3u) << "a refused palette changes nothing";
    SetPalette(t, nullptr);
    EXPECT_TRUE(t.Palette().empty());
}

} // namespace
} // namespace kel
