// Our own TIFF reader: headers of both kinds and byte orders, entry
// decoding, directory chains (self-pointing, cyclic), class tests,
// uncompressed strips, FillOrder 2, damaged strips, and the Group 4
// decoder against libtiff's decoding of the same files.
#include "engine/raster/TiffHed.h"
#include "engine/raster/LibTiff.h"
#include "engine/raster/tests/TiffBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <tiffio.h>

namespace kel {
namespace {

using test::TTagEntry;
using test::TTiffBuilder;

// The stream is gone when this returns, so a later Decode on the result works only from what the
// load brought in. With tagOnly the tags are read without the image data.
TTiffFile Load(const std::vector<uint8_t>& b, bool tagOnly = false) {
    TMemoryStream m(b);
    TTiffFile t;
    t.LoadFromStream(m, tagOnly);
    return t;
}

// Unlike Load, this also decodes when the image data was asked for, so errors from both steps end
// up in the result. An empty string means that every step asked for succeeded.
std::string LoadError(const std::vector<uint8_t>& b, bool tagOnly = false) {
    try {
        TMemoryStream m(b);
        TTiffFile t;
        t.LoadFromStream(m, tagOnly);
        if (!tagOnly)
            t.Decode();
    } catch (const EKelError& e) {
        return e.what();
    }
    return "";
}

// A bilevel uncompressed image of width 10 (2-byte rows).
std::vector<TTagEntry> Bilevel(uint64_t stripOffset, uint64_t stripBytes, int photometric, int rows,
                               int rowsPerStrip = 0) {
    // Tests change these entries by position: 0 width, 1 height, 3 compression, 5 strip offsets, 7
    // strip byte counts. Keep the order, and add new entries at the end, as is done for
    // RowsPerStrip below.
    std::vector<TTagEntry> e = {
        {256, 3, {10}},
        {257, 3, {uint64_t(rows)}},
        {258, 3, {1}},
        {259, 3, {1}},
        {262, 3, {uint64_t(photometric)}},
        {273, 4, {stripOffset}},
        {277, 3, {1}},
        {279, 4, {stripBytes}},
    };
    if (rowsPerStrip)
        e.push_back({278, 4, {uint64_t(rowsPerStrip)}});
    return e;
}

TEST(TiffHed, Headers) {
    struct Case {
        std::vector<uint8_t> bytes;
        bool tiff, bigEndian, bigTiff;
    } cases[] = {
        {{0x49, 0x49, 0x2A, 0x00, 0, 0, 0, 0}, true, false, false},
        {{0x4D, 0x4D, 0x00, 0x2A, 0, 0, 0, 0}, true, true, false},
        {{0x49, 0x49, 0x2B, 0x00, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true, false, true},
        {{0x4D, 0x4D, 0x00, 0x2B, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true, true, true},
        {{0x49, 0x49, 0x2B, 0x00, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, false, true}, // offset size 4
        {{0x49, 0x49, 0x2C, 0x00, 0, 0, 0, 0}, false, false, false},                        // version 44
        {{0x49, 0x4D, 0x2A, 0x00, 0, 0, 0, 0}, false, false, false},
        {{0x49, 0x49}, false, false, false},
    };
    // The good headers carry a first-directory offset of 0, so they go only through
    // ReadTiffHeader. The refused ones are also sent through a whole load, which must fail with
    // the message for a file that is no TIFF. The byte order and BigTIFF columns count only for
    // accepted headers.
    for (const Case& c : cases) {
        TMemoryStream m(c.bytes);
        int64_t zero = -1;
        TTIFF_Header h;
        EXPECT_EQ(TIFDList::ReadTiffHeader(m, zero, h), c.tiff);
        if (c.tiff) {
            EXPECT_EQ(h.ByteOrder == 0x4D4D, c.bigEndian);
            EXPECT_EQ(h.VersionNumber == 43, c.bigTiff);
        } else {
            EXPECT_EQ(LoadError(c.bytes, true), "TIFFファイルではありません");
        }
    }
}

TEST(TiffHed, EntriesInAllFourLayouts) {
    for (const bool big : {false, true})
        for (const bool bigTiff : {false, true}) {
            SCOPED_TRACE(std::to_string(big) + std::to_string(bigTiff));
            TTiffBuilder b(big, bigTiff);
            // The sizes are picked so that values change place between the layouts. An entry holds
            // 4 bytes in classic files and 8 in BigTIFF: the three shorts (6 bytes) and the
            // rational (8 bytes) lie outside the entry in the first and inside it in the second,
            // the 4-byte text is inside in both and the 10-byte text outside in both.
            b.AddDirectory({
                {258, 3, {8, 8, 8}},
                {262, 3, {2}},
                {270, 2, {}, std::string("abc\0", 4)},
                {271, 2, {}, std::string("abcd\0efghi", 10)},
                {282, 5, {300, 1}},
                {34665, 4, {123456}},
            });
            const TTiffFile t = Load(b.Bytes(), true);
            EXPECT_EQ(t.IsBigEndian(), big);
            EXPECT_EQ(t.IsBigTIFF(), bigTiff);
            EXPECT_EQ(t.IFDCount(), 6);
            // The three values of the tag are added up: 8 + 8 + 8 = 24.
            EXPECT_EQ(t.BitsPerSample(), 24u);
            EXPECT_EQ(t.GetStringTag(270), "abc");
            // A text ends at its first zero byte, so the rest of the ten stored bytes does not
            // show up.
            EXPECT_EQ(t.GetStringTag(271), "abcd");
            const TTIFF_IFD* r = t.IFDS(t.IndexOfTagNumber(282));
            ASSERT_EQ(r->Values.size(), 2u);
            EXPECT_EQ(r->Values[0], 300u);
            EXPECT_EQ(r->Values[1], 1u);
            const TTIFF_IFD* p = t.IFDS(t.IndexOfTagNumber(262));
            EXPECT_EQ(p->Values[0], 2u);
            // The value field keeps the raw bytes: 00 02 00 00 big-endian.
            uint8_t raw[8];
            std::memcpy(raw, &p->ValueOrOffset, 8);
            // The short 2 is stored as 02 00 in little-endian files and as 00 02 in big-endian
            // ones. The field is looked at byte by byte because it is kept in file order, while
            // Values already holds the number.
            EXPECT_EQ(raw[big ? 1 : 0], 2);
            EXPECT_EQ(t.IFDS(t.IndexOfTagNumber(34665))->Values[0], 123456u);
        }
}

TEST(TiffHed, DirectoryChainsStopAtAnyDirectoryReadBefore) {
    // A directory pointing to itself is read once.
    {
        TTiffBuilder b(false, false);
        const uint64_t at = b.AddDirectory({{256, 3, {1}}}, 8);
        // A classic header takes 2 + 2 + 4 bytes, so the first directory starts at 8. The next
        // offset of 8 given above is a self-reference only if this holds.
        ASSERT_EQ(at, 8u);
        EXPECT_EQ(Load(b.Bytes(), true).Directories().Count(), 1);
    }
    // Two directories pointing at each other: both read once, then stop.
    {
        TTiffBuilder b(true, false);
        // Given no next offset, the builder leaves this one open, and the following AddDirectory
        // fills in its own position. That second directory then points back to 8, which closes the
        // circle.
        b.AddDirectory({{256, 3, {1}}});
        b.AddDirectory({{257, 3, {2}}}, 8);
        const TTiffFile t = Load(b.Bytes(), true);
        EXPECT_EQ(t.Directories().Count(), 2);
        // The first directory has one entry, with index 0, so the only entry of the second
        // directory gets index 1.
        EXPECT_EQ(t.IndexOfTagNumber(257), 1); // flat index across directories
    }
}

TEST(TiffHed, ClassTests) {
    std::vector<TTagEntry> e = {{256, 3, {1}},    {257, 3, {1}}, {259, 3, {1}}, {262, 3, {0}},
                                {273, 4, {0}},    {278, 4, {1}}, {279, 4, {0}}, {282, 5, {1, 1}},
                                {283, 5, {1, 1}}, {296, 3, {2}}};
    TTiffBuilder b(false, false);
    b.AddDirectory(e);
    TTiffFile t = Load(b.Bytes(), true);
    EXPECT_TRUE(t.IsClassB());
    EXPECT_FALSE(t.IsClassF());
    // Entry 2 is tag 259, the compression. With 4 in place of 1 the same set of tags passes the
    // Group 4 fax test.
    e[2].Values = {4};
    // A new builder is needed for each variant, since a second AddDirectory on the old one would
    // append to its chain and leave the first directory in front.
    TTiffBuilder b4(false, false);
    b4.AddDirectory(e);
    t = Load(b4.Bytes(), true);
    EXPECT_TRUE(t.IsClassF_G4());
    EXPECT_TRUE(t.IsCompression());
    e.pop_back();
    TTiffBuilder b5(false, false);
    b5.AddDirectory(e);
    EXPECT_FALSE(Load(b5.Bytes(), true).IsClassB());
}

TEST(TiffHed, UncompressedBilevelStrips) {
    // Rows 0xAB 0xC0 and 0x12 0x40 of a width-10 image, MinIsWhite: inverted.
    const std::vector<uint8_t> pix = {0xAB, 0xC0, 0x12, 0x40};
    for (const int photometric : {0, 1}) {
        TTiffBuilder b(false, false);
        // The pixel data is written before the directory, because the strip offset has to be known
        // when the entries are built.
        const uint64_t at = b.Data(pix);
        b.AddDirectory(Bilevel(at, 4, photometric, 2)); // no RowsPerStrip: the strip holds both rows
        TTiffFile t = Load(b.Bytes());
        TKelDib out;
        t.Decode(&out);
        ASSERT_EQ(out.BitCount(), 1);
        // Photometric 0 means that a zero bit is white, the reverse of the image, so 0xAB must
        // come out as 0x54 and 0x12 as 0xED. With photometric 1 the bytes stay as they are.
        const uint8_t k = photometric == 1 ? 0x00 : 0xFF;
        EXPECT_EQ(out.ScanLine(0)[0], uint8_t(0xAB ^ k));
        EXPECT_EQ(out.ScanLine(1)[0], uint8_t(0x12 ^ k));
    }
}

TEST(TiffHed, FillOrderTwoDecodesAlikeEachTime) {
    TTiffBuilder b(false, false);
    const uint64_t at = b.Data({0x01, 0x00}); // reversed: 0x80
    auto e = Bilevel(at, 2, 1, 1);
    // Tag 266 with value 2 says that the lowest bit of a byte is the leftmost pixel. Photometric 1
    // keeps inversion out of the result, so 0x01 must come out as exactly 0x80.
    e.push_back({266, 3, {2}});
    b.AddDirectory(e);
    TTiffFile t = Load(b.Bytes());
    TKelDib a, c;
    t.Decode(&a);
    t.Decode(&c);
    EXPECT_EQ(a.ScanLine(0)[0], 0x80);
    EXPECT_EQ(c.ScanLine(0)[0], 0x80) << "a second decode reverses a copy again, not the reversed strip";
}

TEST(TiffHed, ReloadingReplacesTheDirectories) {
    TTiffBuilder b(false, false);
    b.AddDirectory({{256, 3, {1}}});
    TMemoryStream m(b.Bytes());
    TTiffFile t;
    t.LoadFromStream(m, true);
    // Rewinds the stream so that the second load meets the header again. The loads share one
    // object on purpose: directories kept from the first would make both counts 2.
    m.SetPosition(0);
    t.LoadFromStream(m, true);
    EXPECT_EQ(t.Directories().Count(), 1);
    EXPECT_EQ(t.IFDCount(), 1);
}

TEST(TiffHed, MissingAndDamagedStrips) {
    // No StripByteCounts: tags load, the image does not.
    {
        TTiffBuilder b(false, false);
        b.AddDirectory({{256, 3, {10}}, {257, 3, {1}}, {273, 4, {0}}});
        // The same bytes go through both ways of loading: reading tags alone does not need the
        // strip tables, while loading the image does and names the missing tag.
        EXPECT_EQ(LoadError(b.Bytes(), true), "");
        EXPECT_EQ(LoadError(b.Bytes()), "TIFFファイル読み取りエラー\r\nStripByteCountがない");
    }
    // Two strips of one row, one byte count only, the other beyond the file:
    // the readable strip is read, the other rows stay white.
    {
        TTiffBuilder b(false, false);
        const uint64_t at = b.Data({0x00, 0x00});
        auto e = Bilevel(at, 2, 1, 3, 1);
        // With one row to a strip, strip 0 can be read, strip 1 starts 100000 bytes past it and so
        // outside the file, and strip 2 has an offset but no byte count. Photometric 1 means no
        // inversion, so 0xFF in rows 1 and 2 is the white of rows that were not filled.
        e[5].Values = {at, at + 100000, at};
        e[7].Values = {2, 2};
        b.AddDirectory(e);
        TTiffFile t = Load(b.Bytes());
        TKelDib out;
        t.Decode(&out);
        EXPECT_EQ(out.ScanLine(0)[0], 0x00);
        EXPECT_EQ(out.ScanLine(1)[0], 0xFF);
        EXPECT_EQ(out.ScanLine(2)[0], 0xFF);
    }
    // Counts and offsets beyond the file.
    {
        TTiffBuilder b(false, false);
        // The last argument forges the count: the entry claims 2^30 numbers of 4 bytes, that is 4
        // GiB, while 12 bytes are written. The refusal must come while the tags are read.
        b.AddDirectory({{256, 3, {10}}, {273, 4, {1, 2, 3}, "", 1u << 30}});
        EXPECT_NE(LoadError(b.Bytes(), true), "");
    }
    // An image larger than the pixel limit.
    {
        TTiffBuilder b(false, false);
        const uint64_t at = b.Data({0});
        auto e = Bilevel(at, 1, 1, 60000);
        // Together with the 60000 rows this makes 3.6e9 pixels, more than a signed 32-bit number
        // can hold. The expected message is that of CreateDIB, so the size is refused when the
        // image is created.
        e[0].Values = {60000};
        e[0].Type = 4;
        e[1].Type = 4;
        b.AddDirectory(e);
        EXPECT_EQ(LoadError(b.Bytes()), "[CreateDIB] 画像サイズエラー");
    }
}

TEST(TiffHed, RefusedCompressions) {
    struct Case {
        int comp;
        const char* msg;
    } cases[] = {{2, "対応していない圧縮形式(CCITT 1D)"},
                 {3, "対応していない圧縮形式(G3)"},
                 {5, "対応していない圧縮形式(LZW)"},
                 {32773, "対応していない圧縮形式(PackBits)"},
                 {9, "対応していない圧縮形式(未知の圧縮形式)"}};
    for (const Case& c : cases) {
        TTiffBuilder b(false, false);
        const uint64_t at = b.Data({0, 0});
        auto e = Bilevel(at, 2, 1, 1);
        // Only the number in the tag is changed, as the refusal depends on it and not on the
        // strip. LZW and PackBits are refused by this reader although the libtiff one takes them,
        // and an unknown number gets a general text.
        e[3].Values = {uint64_t(c.comp)};
        b.AddDirectory(e);
        EXPECT_EQ(LoadError(b.Bytes()), c.msg);
    }
}

// ---- Group 4

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("kel_tiffhed_" + std::to_string(::getpid()) + name))
        .string();
}

// A 1-bit test picture: lines, blocks and noise.
TKelDib Scan(int w, int h, uint32_t seed) {
    TKelDib d;
    CreateDIB(d, w, h, 1);
    d.Clear(0xFF);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            // Three kinds of black are mixed: blocks of 7 x 5 pixels, single dots where the top
            // four bits of the seed are zero (one value in sixteen), and two black rows out of
            // every nine in the right half. The seed is an argument, so a picture can be made
            // again exactly.
            const bool black = (x / 7 + y / 5) % 3 == 0 || (seed >> 28) == 0 || (x > w / 2 && y % 9 < 2);
            if (black)
                SetPixels(d, x, y, 0);
        }
    return d;
}

// The G4 file that libtiff writes of the raw rows (a set bit is the coded
// black run), in strips of the rows given.
std::vector<uint8_t> G4FileOfRows(const std::vector<std::vector<uint8_t>>& rows, int w, int rowsPerStrip,
                                  int fillOrder, int photometric) {
    const std::string path = TempPath("g4rows.tif");
    TIFF* t = TIFFOpen(path.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, int(rows.size()));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_FILLORDER, fillOrder);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    // EqualsLibtiffBitForBit expects files made here to pass IsClassF_G4, and the resolution tags
    // belong to the directory that ClassTests uses for that class.
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 400.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 400.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    std::vector<uint8_t> row;
    for (size_t y = 0; y < rows.size(); ++y) {
        row = rows[y]; // the writer may change the buffer
        TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
    }
    TIFFClose(t);
    std::ifstream f(path, std::ios::binary);
    // The extra brackets around the first iterator are needed, as without them the line would
    // declare a function.
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return b;
}

// The G4 file that libtiff writes for the picture (MinIsWhite, fill order
// as given, several strips).
std::vector<uint8_t> G4File(const TKelDib& d, int fillOrder) {
    // Rows are cut to the bytes that hold pixels, for example 22 for a width of 173. The image's
    // own rows may be longer because of their padding.
    std::vector<std::vector<uint8_t>> rows(size_t(d.Height()),
                                           std::vector<uint8_t>(size_t((d.Width() + 7) / 8)));
    for (int y = 0; y < d.Height(); ++y)
        for (size_t i = 0; i < rows[size_t(y)].size(); ++i)
            rows[size_t(y)][i] = uint8_t(~d.ScanLine(y)[i]); // MinIsWhite: 1 is black
    // With 37 rows to a strip a picture of 121 rows gives strips of 37, 37, 37 and 10 rows, so a
    // short last strip is covered too.
    return G4FileOfRows(rows, d.Width(), 37, fillOrder, PHOTOMETRIC_MINISWHITE);
}

TEST(FaxMMR, CodeTreesAndRunCodes) {
    EXPECT_TRUE(FaxCodeTreesValid());
    TFaxCode c;
    // The second argument picks the code table: 1 for white runs, 0 for black runs, -1 for the
    // two-dimensional mode codes. A Colorbit of -1 in the result marks a code that holds for both
    // colours.
    ASSERT_TRUE(DecodeFaxCodeForTest("000000011111", 1, c)); // extended make-up 2560, either colour
    EXPECT_EQ(c.Len, 2560);
    EXPECT_EQ(c.Colorbit, -1);
    ASSERT_TRUE(DecodeFaxCodeForTest("00101001", 1, c)); // white 40
    EXPECT_EQ(c.Len, 40);
    ASSERT_TRUE(DecodeFaxCodeForTest("0000110111", 0, c)); // black 0
    EXPECT_EQ(c.Len, 0);
    EXPECT_EQ(c.Colorbit, 0);
    // For mode codes Len is no run length but tells the modes apart: 3 here, and 10 for the end of
    // block below.
    ASSERT_TRUE(DecodeFaxCodeForTest("011", -1, c)); // VR1
    EXPECT_EQ(c.Len, 3);
    ASSERT_TRUE(DecodeFaxCodeForTest("000000000001000000000001", -1, c)); // end of block
    EXPECT_EQ(c.Len, 10);
}

// Packs the bits from the highest down and fills the last byte with zeros. The decoder therefore
// sees these extra zeros after the given code: "1" becomes 0x80, a one followed by seven zeros.
std::vector<uint8_t> BitsToBytes(const std::string& bits) {
    std::vector<uint8_t> b((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1')
            b[i / 8] = uint8_t(b[i / 8] | (0x80u >> (i % 8)));
    return b;
}

std::string DecodeBits(const std::string& bits, int width, TKelDib& img) {
    CreateDIB(img, width, 2, 1);
    // 0x55 is neither black nor white, so bytes that the decoder did not write can be told from
    // those it did.
    img.Clear(0x55);
    TMMRStats st;
    try {
        DecodeMMR({BitsToBytes(bits)}, -1, 1, img, st);
    } catch (const EKelError& e) {
        return e.what();
    }
    return "";
}

TEST(FaxMMR, EdgeCases) {
    TKelDib img;
    // V0 on the all-white reference row fills the row white and ends it.
    EXPECT_EQ(DecodeBits("1", 12, img), "");
    EXPECT_EQ(img.ScanLine(0)[0], 0xFF);
    // The row has 12 pixels, so only the upper four bits of the second byte are part of it. The
    // others are masked out and may hold anything.
    EXPECT_EQ(img.ScanLine(0)[1] & 0xF0, 0xF0);
    EXPECT_EQ(img.ScanLine(1)[0], 0x55) << "the second row was not reached";
    // Horizontal: white 2600 = 2560 + 40, then black 0, on a wide row.
    EXPECT_EQ(DecodeBits("001"
                         "000000011111"
                         "00101001"
                         "0000110111",
                         2700, img),
              "");
    EXPECT_EQ(img.ScanLine(0)[0], 0xFF);
    // Pixel 2599 is the last of the white run. It lies in byte 324 at bit position 7, which makes
    // the mask 0x01.
    EXPECT_EQ(img.ScanLine(0)[2599 / 8] & (0x80 >> (2599 % 8)), 0x80 >> (2599 % 8));
    // White make-up 64 followed by an extended make-up code.
    EXPECT_EQ(DecodeBits("001"
                         "11011"
                         "00000001000",
                         4000, img),
              "MH符号読み取りエラー(Runlengthの並びがおかしい)");
    // In Group 4 the code 0000001 opens an extension. The decoder has to refuse it by name and not
    // skip it.
    EXPECT_EQ(DecodeBits("0000001000", 8, img), "Not Support Extension: 0000");
    // After the horizontal code 001 a white run code has to follow, and none begins with eight
    // zeros. This is an error, unlike the lone 0 further down, which is only the start of a code
    // that the strip cuts off.
    EXPECT_EQ(DecodeBits("001"
                         "00000000",
                         8, img),
              "MH符号読み取りエラー");
    // A code cut by the end of the strip ends the strip quietly.
    EXPECT_EQ(DecodeBits("0", 8, img), "");
    // Runs longer than the row are cut at the width.
    EXPECT_EQ(DecodeBits("001"
                         "000000011111"
                         "000000011111"
                         "00110101"
                         "0000110111",
                         16, img),
              "");
    // The white run adds up to 2560 + 2560 + 0 = 5120 pixels in a row of 16. Extended make-up
    // codes may follow each other, so this is no error; both bytes of the row end up white.
    EXPECT_EQ(img.ScanLine(0)[1], 0xFF);
}

// The file decoded by our reader (returned, with its log) and by the
// libtiff reader.
TTiffFile DecodeByBothReaders(const std::vector<uint8_t>& file, TKelDib& ours, TKelDib& theirs) {
    // Both readers get the same bytes, each through a stream of its own. The returned file object
    // keeps the log of the decoding, which callers can check.
    TTiffFile t = Load(file);
    t.Decode(&ours);
    TMemoryStream m(file);
    TLibTiffReader r;
    r.LoadFromStream(m, theirs);
    return t;
}

TEST(FaxMMR, EqualsLibtiffBitForBit) {
    // The widths cover a row of less than a byte (1), one bit into a second byte (9), whole bytes
    // only (64) and a longer row with five bits over (173). Each is run with both bit orders.
    for (const int fillOrder : {1, 2})
        for (const int w : {1, 9, 64, 173}) {
            SCOPED_TRACE(std::to_string(w) + " fill order " + std::to_string(fillOrder));
            const TKelDib src = Scan(w, 121, uint32_t(w));
            const std::vector<uint8_t> file = G4File(src, fillOrder);
            TKelDib ours, theirs;
            const TTiffFile t = DecodeByBothReaders(file, ours, theirs);
            EXPECT_TRUE(t.IsClassF_G4());
            ASSERT_EQ(ours.Width(), w);
            for (int y = 0; y < 121; ++y)
                for (int x = 0; x < w; ++x) {
                    // The libtiff result is also compared with the source, not just with ours, so
                    // a failure shows which reader is wrong.
                    ASSERT_EQ(GetPixels(ours, x, y), GetPixels(src, x, y)) << x << "," << y;
                    ASSERT_EQ(GetPixels(theirs, x, y), GetPixels(src, x, y)) << x << "," << y;
                }
            ASSERT_GE(t.Log().size(), 6u);
            // The log must end with the time of decoding; only the start of the line is fixed, as
            // the time itself varies.
            EXPECT_EQ(t.Log().back().rfind("  DecodeTime", 0), 0u);
        }
}

// Bilevel pictures of the kinds fax files hold, as raw rows (a set bit is
// the coded "black" run): a drawing of thin grid lines, strokes and dots;
// dense noise (mostly horizontal codes); long runs past the extended
// make-up codes with whole black rows.
std::vector<std::vector<uint8_t>> FaxRows(int kind, int w, int h) {
    std::vector<std::vector<uint8_t>> rows(size_t(h), std::vector<uint8_t>(size_t((w + 7) / 8), 0));
    // The seed depends on kind and width, so each case has its own noise and repeats it on every
    // run. It moves on for each pixel, though only the noise kind uses it.
    uint32_t seed = uint32_t(kind * 7919 + w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            bool ink = false;
            // In the noise the first condition holds for three seeds in four and the second for
            // about two in three, so roughly half the pixels are ink. In the long runs every 17th
            // row is all ink: at width 6003 that run needs the codes 2560 + 2560 + 832 + 51.
            if (kind == 0)
                ink = x % 97 < 3 || y % 61 < 2 || std::abs((x - y) % 350) < 5 ||
                      ((x / 9 + y / 13) % 23 == 0 && (x * 7 + y * 3) % 5 < 2);
            else if (kind == 1)
                ink = (seed >> 30) != 0 && (seed >> 16) % 3 != 0;
            else
                ink = y % 17 == 0 || (y % 5 == 1 && x > w / 3) || (x > 2700 && x < 2705 + y);
            if (ink)
                rows[size_t(y)][size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        }
    return rows;
}

// Our reader and the libtiff reader decode every pixel as libtiff's own
// scanlines of the file say: the bit is white (set) where the coded run is
// white, inverted for BlackIsZero files.
TEST(FaxMMR, FaxPicturesEqualLibtiffScanlines) {
    struct TCase {
        const char* Name;
        int Kind, W, H, RowsPerStrip, FillOrder, Photometric;
    };
    // Where a file is split, the last strip is short: 300 rows in strips of 64 leave 44, 90 in
    // strips of 7 leave 6, and 90 in strips of 11 leave 2. Both bit orders and both photometric
    // values occur among the split files.
    const TCase cases[] = {
        {"drawing", 0, 1500, 420, 420, 1, PHOTOMETRIC_MINISWHITE},
        {"drawing in strips, reversed bits", 0, 1333, 300, 64, 2, PHOTOMETRIC_MINISWHITE},
        {"drawing, black is zero", 0, 1029, 200, 200, 1, PHOTOMETRIC_MINISBLACK},
        {"noise", 1, 613, 150, 150, 1, PHOTOMETRIC_MINISWHITE},
        {"noise in strips, reversed bits", 1, 250, 90, 7, 2, PHOTOMETRIC_MINISBLACK},
        {"long runs", 2, 6003, 120, 120, 1, PHOTOMETRIC_MINISWHITE},
        {"long runs in strips", 2, 5800, 90, 11, 1, PHOTOMETRIC_MINISBLACK},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto raw = FaxRows(c.Kind, c.W, c.H);
        const std::vector<uint8_t> file = G4FileOfRows(raw, c.W, c.RowsPerStrip, c.FillOrder, c.Photometric);
        // libtiff's scanlines of the file.
        const std::string path = TempPath("g4check.tif");
        {
            // The inner block closes the file, so all bytes are on disk before libtiff opens it.
            std::ofstream o(path, std::ios::binary);
            o.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        }
        TIFF* t = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(t, nullptr);
        std::vector<std::vector<uint8_t>> lib(raw.size(), std::vector<uint8_t>(size_t(TIFFScanlineSize(t))));
        for (uint32_t y = 0; y < uint32_t(c.H); ++y)
            ASSERT_EQ(TIFFReadScanline(t, lib[y].data(), y, 0), 1);
        TIFFClose(t);
        std::filesystem::remove(path);
        TKelDib ours, theirs;
        DecodeByBothReaders(file, ours, theirs);
        ASSERT_EQ(ours.Width(), c.W);
        ASSERT_EQ(ours.Height(), c.H);
        ASSERT_EQ(theirs.Width(), c.W);
        // In the images a set bit is white. MinIsWhite files store black as 1 and need the bit
        // turned, MinIsBlack files do not.
        const uint32_t flip = c.Photometric == PHOTOMETRIC_MINISBLACK ? 0 : 1;
        for (int y = 0; y < c.H; ++y)
            for (int x = 0; x < c.W; ++x) {
                // Pixels run from the highest bit down: x = 10 is in byte 1, and the shift is 7 -
                // 2 = 5.
                const uint32_t coded = (lib[size_t(y)][size_t(x / 8)] >> (7 - x % 8)) & 1;
                // Checks the fixture before the readers: libtiff must give back the rows it was
                // handed. If this fails, the two comparisons below say nothing about the readers.
                ASSERT_EQ(coded, (raw[size_t(y)][size_t(x / 8)] >> (7 - x % 8)) & 1u) << x << "," << y;
                ASSERT_EQ(GetPixels(ours, x, y), coded ^ flip) << x << "," << y;
                ASSERT_EQ(GetPixels(theirs, x, y), coded ^ flip) << x << "," << y;
            }
    }
}

// Inverting an image turns every byte of every row, the row padding too.
TEST(KelDib, FlipBitTurnsEveryByte) {
    for (const int w : {1, 13, 64, 100, 333}) {
        SCOPED_TRACE(w);
        TKelDib d;
        CreateDIB(d, w, 7, 1);
        uint32_t seed = uint32_t(w);
        for (int y = 0; y < 7; ++y)
            for (int i = 0; i < d.Stride(); ++i) {
                seed = seed * 1103515245u + 12345u;
                d.ScanLine(y)[i] = uint8_t(seed >> 24);
            }
        // The copy must have pixels of its own. If it shared them with d, the comparison would set
        // each byte against its own inverse.
        const TKelDib before = d;
        FlipBit(d);
        for (int y = 0; y < 7; ++y)
            for (int i = 0; i < d.Stride(); ++i)
                ASSERT_EQ(d.ScanLine(y)[i], uint8_t(~before.ScanLine(y)[i])) << y << "," << i;
    }
}

TEST(FaxMMR, OurG4WriterReadsBack) {
    TTiffFile t;
    // The writer takes its picture from BmpImage, so it has to be set before saving. The same
    // object serves as the reference below.
    t.BmpImage() = Scan(50, 20, 3);
    TMemoryStream m;
    t.SaveToStream(m);
    // Writing leaves the stream at its end, so it is rewound before the second object reads it.
    m.SetPosition(0);
    TTiffFile back;
    back.LoadFromStream(m);
    TKelDib out;
    back.Decode(&out);
    // Only the 50 pixels of a row are compared, which is six bytes and two bits; the padding
    // behind them is left open.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(GetPixels(out, x, y), GetPixels(t.BmpImage(), x, y));
}

TEST(FaxMMR, TruncatedAndMutatedStripsNeverCrash) {
    const std::vector<uint8_t> good = G4File(Scan(77, 60, 5), 1);
    for (size_t n = 0; n < good.size(); n += 2) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        // LoadError runs the whole way through header, tags, strips and decoder. Its result is
        // dropped, since a cut file may be refused or decode in part; what counts is that nothing
        // but EKelError comes out.
        LoadError(cut);
    }
    uint32_t seed = 99;
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> b = good;
        for (int k = 0; k < 3; ++k) {
            seed = seed * 1103515245u + 12345u;
            // The position is taken over the whole file, so header, tags and coded strips are all
            // hit. It uses the seed from bit 8 upwards and the new value uses the top eight bits.
            b[(seed >> 8) % b.size()] = uint8_t(seed >> 24);
        }
        LoadError(b);
    }
}

} // namespace
} // namespace kel
