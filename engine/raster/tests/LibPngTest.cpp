// PNG: the description from the header, decoding of hand-made files of
// each colour type and depth, round trips checked by pngcheck, refused
// and damaged files.
#include "engine/raster/LibPng.h"
#include "engine/raster/tests/RunCommand.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <zlib.h>

namespace kel {
namespace {

// The length field counts only the data, while the CRC runs over the type and the data, so those
// two are first joined in body. Both numbers go out high byte first, as PNG demands. Empty data
// gives a valid 12-byte chunk, which is how IEND is made.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    const uint32_t n = uint32_t(data.size());
    out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    const uint32_t crc = uint32_t(crc32(0, body.data(), uInt(body.size())));
    out.insert(out.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
}

// A PNG of the given header and rows (filter byte 0 added to each row).
std::vector<uint8_t> MakePng(uint32_t w, uint32_t h, int depth, int type,
                             const std::vector<std::vector<uint8_t>>& rows,
                             const std::vector<uint8_t>& plte = {}) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The three closing zeros are the compression, filter and interlace methods, the last meaning
    // no interlacing. Nothing here checks the rows against w and h, so a test can declare a size
    // that its data does not back.
    Chunk(out, "IHDR",
          {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w), uint8_t(h >> 24),
           uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h), uint8_t(depth), uint8_t(type), 0, 0, 0});
    if (!plte.empty())
        Chunk(out, "PLTE", plte);
    std::vector<uint8_t> raw;
    for (const auto& r : rows) {
        raw.push_back(0);
        raw.insert(raw.end(), r.begin(), r.end());
    }
    // compressBound gives the worst case and compress then lowers n to the length used. Without
    // the resize the IDAT chunk would carry stray zeros after the zlib stream.
    uLongf n = compressBound(uLong(raw.size()));
    std::vector<uint8_t> z(n);
    compress(z.data(), &n, raw.data(), uLong(raw.size()));
    z.resize(n);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

// The bit count is asked for after the stream is opened and before any pixel is decoded, so it is
// the reader's own report and can be compared with the depth of the image that follows.
TKelDib Decode(const std::vector<uint8_t>& png, int* bits = nullptr) {
    TMemoryStream m(png);
    TLibPngReader r;
    r.BeginReaderStream(m);
    if (bits)
        *bits = r.BitCount();
    TKelDib out;
    r.Decode(out);
    return out;
}

// An empty result means that the file decoded. An exception of any type other than EKelError
// passes through and fails the test.
std::string Error(const std::vector<uint8_t>& png) {
    try {
        Decode(png);
    } catch (const EKelError& e) {
        return e.what();
    }
    return "";
}

TEST(LibPng, ColourTypesAndDepths) {
    int bits = 0;
    // 16-bit gray: reported and decoded as 8 bits (the high bytes).
    TKelDib g = Decode(MakePng(2, 1, 16, 0, {{0x12, 0x34, 0xFE, 0xDC}}), &bits);
    EXPECT_EQ(bits, 8);
    ASSERT_EQ(g.BitCount(), 8);
    EXPECT_EQ(GetPixels(g, 0, 0), 0x12u);
    EXPECT_EQ(GetPixels(g, 1, 0), 0xFEu);
    // 8-bit gray: the sample values with the gray table.
    g = Decode(MakePng(3, 1, 8, 0, {{0, 77, 255}}), &bits);
    EXPECT_EQ(GetPixels(g, 1, 0), 77u);
    EXPECT_EQ(g.Palette()[77].rgbRed, 77);
    // 2-bit palette: reported 4 bits, indices kept.
    g = Decode(
        MakePng(5, 1, 2, 3, {{0b00011011, 0b10000000}}, {0, 0, 0, 10, 20, 30, 40, 50, 60, 255, 255, 255}),
        &bits);
    EXPECT_EQ(bits, 4);
    ASSERT_EQ(g.BitCount(), 4);
    // Five pixels of two bits take ten bits: 00 01 10 11 give the indices 0 to 3, and the leading
    // 10 of the second byte gives 2. The last six bits are padding.
    EXPECT_EQ(GetPixels(g, 0, 0), 0u);
    EXPECT_EQ(GetPixels(g, 1, 0), 1u);
    EXPECT_EQ(GetPixels(g, 3, 0), 3u);
    EXPECT_EQ(GetPixels(g, 4, 0), 2u);
    EXPECT_EQ(GetPixel_TColor(g, 1, 0), gdi::Rgb(10, 20, 30));
    // RGBA: 24 bits, alpha dropped (not blended).
    g = Decode(MakePng(1, 1, 8, 6, {{200, 100, 50, 0}}), &bits);
    EXPECT_EQ(bits, 24);
    EXPECT_EQ(g.Pixel(0, 0), gdi::Rgb(200, 100, 50));
    // 1-bit gray: a 1-bit image, 0 black.
    g = Decode(MakePng(8, 1, 1, 0, {{0x0F}}), &bits);
    EXPECT_EQ(bits, 1);
    EXPECT_EQ(g.ScanLine(0)[0], 0x0F);
    EXPECT_EQ(GetPixel_TColor(g, 7, 0), 0xFFFFFFu);
}

TEST(LibPng, RoundTripsPassPngcheck) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("kel_png_" + std::to_string(::getpid()) + ".png"))
            .string();
    for (const int bitsIn : {1, 4, 8, 16, 24}) {
        TKelDib d;
        // Thirteen pixels end inside a byte at 1 bit (13 bits) and at 4 bits (52 bits), so the
        // rows also exercise the padding.
        CreateDIB(d, 13, 7, bitsIn);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x)
                SetPixels(d, x, y,
                          uint32_t(x * 31 + y * 17) & (bitsIn == 24   ? 0xFFFFFF
                                                       : bitsIn == 16 ? 0x7FFF
                                                                      : 0xFF));
        TLibPngWriter w;
        w.SaveToFile(path, d);
        int rc = -1;
        const std::string out = test::RunCommand("pngcheck " + path, rc);
        EXPECT_EQ(rc, 0) << out;
        TKelDib back;
        TLibPngReader().LoadFromFile(path, back);
        // Colours are compared and not raw pixel values, so a file may come back at another depth
        // than that of the image it was written from.
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(GetPixel_RGBQuad(back, x, y), GetPixel_RGBQuad(d, x, y)) << bitsIn;
    }
    std::filesystem::remove(path);
}

TEST(LibPng, RefusedFiles) {
    // Five bytes are fewer than the eight of the signature and get a message of their own. The
    // JPEG start below is long enough to be compared and is refused as no PNG.
    EXPECT_EQ(Error({0x89, 'P', 'N', 'G', 0x0D}), "無効なファイルです");
    EXPECT_EQ(Error({0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0}), "PNGファイルではありません");
    std::vector<uint8_t> noIhdr = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Chunk(noIhdr, "IEND", {});
    EXPECT_EQ(Error(noIhdr), "PNGファイルが開けませんでした");
    std::vector<uint8_t> badCrc = MakePng(1, 1, 8, 0, {{1}});
    // Byte 29 is the first CRC byte of IHDR: 8 signature + 4 length + 4 type + 13 data = 29.
    badCrc[29] ^= 1;
    EXPECT_EQ(Error(badCrc), "PNGファイルが開けませんでした");
    // Huge dimensions without their data.
    EXPECT_NE(Error(MakePng(60000, 60000, 8, 2, {{1, 2, 3}})), "");
    // This size asks for 1.2e9 bytes of pixels, which fits a signed 32-bit count. The size above
    // asks for 10.8e9, which does not.
    EXPECT_NE(Error(MakePng(20000, 20000, 8, 2, {{1, 2, 3}})), "");
}

TEST(LibPng, TruncatedAndMutatedFilesFailCleanly) {
    std::vector<std::vector<uint8_t>> rows(9, std::vector<uint8_t>(30, 7));
    const std::vector<uint8_t> good = MakePng(10, 9, 8, 2, rows);
    // Every shorter prefix must be refused, from the empty file to the one that lacks just the
    // last CRC byte of IEND.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_NE(Error(std::vector<uint8_t>(good.begin(), good.begin() + long(n))), "") << n;
    uint32_t seed = 11;
    for (int round = 0; round < 500; ++round) {
        std::vector<uint8_t> b = good;
        for (int k = 0; k < 3; ++k) {
            seed = seed * 1103515245u + 12345u;
            b[(seed >> 8) % b.size()] = uint8_t(seed >> 24);
        }
        // The result is dropped because a changed file may still decode. The round passes when the
        // call returns at all, with or without an EKelError inside; the fixed seed repeats the
        // same changes on each run.
        Error(b);
    }
}

} // namespace
} // namespace kel
