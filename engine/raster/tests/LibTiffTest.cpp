// TIFF through libtiff: round trips over depths and compressions checked by
// tiffinfo, multi-page writing and rewriting, fixtures made with libtiff
// itself (tiles, planes, 16-bit gray, RGBA, colour maps, MinIsWhite,
// resolution units) and damaged files.
#include "engine/raster/LibTiff.h"
#include "engine/raster/tests/RunCommand.h"

#include <gtest/gtest.h>

#include <cstring>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <tiffio.h>

namespace kel {
namespace {

namespace fs = std::filesystem;

// The process id keeps test runs that go on side by side from overwriting each other's files.
// Within one run a name may be used again, since each user removes or overwrites the file.
std::string TempPath(const std::string& name) {
    return (fs::temp_directory_path() / ("kel_libtiff_" + std::to_string(::getpid()) + "_" + name)).string();
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A fixture written by libtiff: tags, then rows (each from row(y, buf)).
std::vector<uint8_t> MakeTiff(const std::function<void(TIFF*)>& tags, int height, size_t rowBytes,
                              const std::function<void(int, uint8_t*, int)>& row, int samplesSeparate = 0) {
    const std::string path = TempPath("fixture.tif");
    TIFF* t = TIFFOpen(path.c_str(), "w");
    tags(t);
    std::vector<uint8_t> buf(rowBytes);
    // Zero separate samples still gives one pass with s = 0, for interleaved rows. A count of 3
    // writes all rows of plane 0, then of plane 1, then of plane 2; libtiff looks at the sample
    // argument only for separate planes.
    for (int s = 0; s < std::max(1, samplesSeparate); ++s)
        for (int y = 0; y < height; ++y) {
            row(y, buf.data(), s);
            TIFFWriteScanline(t, buf.data(), uint32_t(y), uint16_t(s));
        }
    // The directory reaches the file only on closing, so the bytes must not be read before this
    // call.
    TIFFClose(t);
    std::vector<uint8_t> b = FileBytes(path);
    fs::remove(path);
    return b;
}

// Sets the tags shared by the fixtures: interleaved samples and strips of four rows. A negative
// photo leaves the photometric tag out. Callers that need another layout set the tag again after
// this call, and the later value wins.
void Basic(TIFF* t, int w, int h, int spp, int bps, int photo) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bps);
    if (photo >= 0)
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photo);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 4);
}

TKelDib Read(const std::vector<uint8_t>& bytes, int page = 0, TLibTiffReader* info = nullptr) {
    TMemoryStream m(bytes);
    TLibTiffReader r;
    r.BeginReaderStream(m);
    // The page is chosen between opening the stream and decoding. An info reader gets a stream of
    // its own and no page index, and callers take only header fields from it, since that stream
    // ends with the block below.
    r.SetPageIndex(page);
    TKelDib out;
    r.Decode(out);
    if (info) {
        TMemoryStream m2(bytes);
        info->BeginReaderStream(m2);
    }
    return out;
}

// Returns the message of the refusal, or an empty string when page 0 decoded. Exceptions other
// than EKelError are not caught and fail the test.
std::string ReadError(const std::vector<uint8_t>& bytes) {
    try {
        Read(bytes);
    } catch (const EKelError& e) {
        return e.what();
    }
    return "";
}

// Makes an image whose errors show up as wrong colours. Since 7 is odd, i * 7 modulo 256 differs
// for all palette entries, so a wrong index gives a wrong colour. At 24 bits the multiplication
// spreads the small value v over all three channels; at 16 bits v is held to 15 bits.
TKelDib Pattern(int bits, int w, int h) {
    TKelDib d;
    CreateDIB(d, w, h, bits);
    if (bits <= 8)
        for (size_t i = 0; i < d.Palette().size(); ++i)
            d.Palette()[i] = gdi::TRgbQuad{uint8_t(i * 7), uint8_t(i * 3), uint8_t(255 - i), 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = uint32_t(x * 37 + y * 11 + x * y);
            // At 8 bits and below v goes in unmasked, although it reaches 2178 at the far corner
            // of a 37 x 19 image. The tests therefore compare with what the image holds and not
            // with this formula.
            SetPixels(d, x, y, bits == 24 ? (v * 2654435761u) & 0xFFFFFF : bits == 16 ? v & 0x7FFF : v);
        }
    return d;
}

// Compression is the number stored in the TIFF tag, for example 1 for none, 5 for LZW and 7 for
// JPEG. The settings come before Encode, and the bytes are taken only after EndWriter has finished
// the file.
std::vector<uint8_t> Write(const TKelDib& d, int compression) {
    TMemoryStream m;
    TLibTiffWriter w;
    w.BeginWriterStream(m);
    w.SetCompression(compression);
    w.SetDPI(150);
    w.Encode(d);
    w.EndWriter();
    return m.Bytes();
}

TEST(LibTiff, RoundTripsOverDepthsAndCompressions) {
    struct Case {
        int bits, compression;
    } cases[] = {{1, 1},  {1, 4},     {1, 5},  {1, 32946}, {1, 32773},  {4, 1},
                 {4, 5},  {4, 32773}, {8, 1},  {8, 5},     {8, 32946},  {8, 32773},
                 {16, 1}, {16, 5},    {24, 1}, {24, 5},    {24, 32946}, {24, 32773}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, compression " + std::to_string(c.compression));
        // A width of 37 leaves the last byte of a row partly used at 1 bit (5 bytes, 3 bits spare)
        // and at 4 bits (19 bytes, 4 bits spare). The 19 rows are an odd number too.
        const TKelDib src = Pattern(c.bits, 37, 19);
        const std::vector<uint8_t> bytes = Write(src, c.compression);
        TLibTiffReader info;
        const TKelDib back = Read(bytes, 0, &info);
        EXPECT_EQ(info.DPI(), 150);
        EXPECT_EQ(info.Compression(), c.compression);
        // 16-bit images are written as 24-bit RGB.
        ASSERT_EQ(back.BitCount(), c.bits == 16 ? 24 : c.bits);
        // One-bit images are compared by index, because Pattern gives them a palette that is not
        // black and white: entry 0 is (0, 0, 255) and entry 1 is (7, 3, 254). The other depths are
        // compared by colour, which also covers the palette and the step from 16 to 24 bits.
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 37; ++x)
                ASSERT_EQ(c.bits == 1 ? GetPixels(back, x, y) : GetPixel_RGBQuad(back, x, y),
                          c.bits == 1 ? GetPixels(src, x, y) : GetPixel_RGBQuad(src, x, y))
                    << x << "," << y;
        // The file is sound for libtiff's own tool.
        const std::string path = TempPath("rt.tif");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        int rc = -1;
        // With -D tiffinfo reads and unpacks the image data as well as listing the tags, so damage
        // inside a strip is noticed. RunCommand joins stderr to the output, which lets the search
        // below see libtiff's messages.
        const std::string out = test::RunCommand("tiffinfo -D " + path, rc);
        EXPECT_EQ(rc, 0) << out;
        EXPECT_EQ(out.find("Error"), std::string::npos) << out;
        fs::remove(path);
    }
}

TEST(LibTiff, JpegInTiffRoundTripIsClose) {
    const TKelDib src = Pattern(24, 32, 16);
    TKelDib flat;
    CreateDIB(flat, 32, 16, 24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            flat.SetPixel(x, y, gdi::Rgb(200, 100, 50));
    const TKelDib back = Read(Write(flat, 7));
    const uint32_t c = back.Pixel(5, 5);
    // JPEG is lossy, so the colour may move by a few steps. A flat image keeps the drift small,
    // and any one pixel can stand for the whole.
    EXPECT_NEAR(int(gdi::GetRValue(c)), 200, 4);
    EXPECT_NEAR(int(gdi::GetGValue(c)), 100, 4);
    EXPECT_NEAR(int(gdi::GetBValue(c)), 50, 4);
}

TEST(LibTiff, JpegInTiffInYCbCr) {
    // libtiff's own JPEG-in-TIFF with YCbCr samples, read as RGB.
    const auto b = MakeTiff(
        [](TIFF* t) {
            Basic(t, 32, 16, 3, 8, PHOTOMETRIC_YCBCR);
            // Replaces the four rows set by Basic. YCbCr samples are halved in both directions by
            // default, so JPEG strips must come in multiples of 16 rows, and libtiff would refuse
            // a smaller strip here.
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
            // Lets libtiff take RGB rows and convert them itself, which is why the callback writes
            // plain RGB. The tag belongs to the JPEG codec and is known only once the compression
            // has been set.
            TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            TIFFSetField(t, TIFFTAG_JPEGQUALITY, 95);
        },
        16, 32 * 3,
        [](int, uint8_t* row, int) {
            for (int x = 0; x < 32; ++x) {
                row[3 * x] = 200;
                row[3 * x + 1] = 100;
                row[3 * x + 2] = 50;
            }
        });
    TLibTiffReader info;
    const TKelDib img = Read(b, 0, &info);
    EXPECT_EQ(info.Compression(), 7);
    ASSERT_EQ(img.BitCount(), 24);
    const uint32_t c = img.Pixel(10, 8);
    EXPECT_NEAR(int(gdi::GetRValue(c)), 200, 6);
    EXPECT_NEAR(int(gdi::GetGValue(c)), 100, 6);
    EXPECT_NEAR(int(gdi::GetBValue(c)), 50, 6);
}

TEST(LibTiff, MultiPageWritingAndRewriting) {
    const std::string path = TempPath("pages.tif");
    TLibTiffWriter w;
    w.BeginWriter(path);
    w.SetCompression(32946);
    w.StartMultiPage();
    // Each page has its own width (10, 11, 12), so the checks below can tell by width which page
    // they are looking at.
    for (int i = 0; i < 3; ++i)
        w.Encode(Pattern(8, 10 + i, 5));
    w.EndMultiPage();
    w.EndWriter();
    TLibTiffReader r;
    r.BeginReader(path);
    ASSERT_EQ(r.PageCount(), 3);
    EXPECT_EQ(r.Width(), 10); // the fields describe page 0
    EXPECT_EQ(r.ImageInfo(2)->Width, 12);
    EXPECT_EQ(r.ImageInfo(1)->PageIndex, 1);
    // The reader lets go of the file before a writer opens the same path to change it.
    r.EndReader();
    // Appending at page 1 replaces that page.
    TLibTiffWriter a;
    a.BeginWriter(path, true);
    a.SetCompression(1);
    a.StartMultiPage();
    EXPECT_EQ(a.PageCount(), 3);
    // Selects the page that the next Encode replaces. Without it the test could not tell replacing
    // from adding, as the count must stay at 3.
    a.SetPageIndex(1);
    a.Encode(Pattern(24, 7, 7));
    a.EndMultiPage();
    a.EndWriter();
    r.BeginReader(path);
    ASSERT_EQ(r.PageCount(), 3);
    EXPECT_EQ(r.ImageInfo(1)->Width, 7);
    EXPECT_EQ(r.ImageInfo(1)->BitCount, 24);
    // The page after the replaced one must keep both its place and its content, so its width is
    // still 12.
    EXPECT_EQ(r.ImageInfo(2)->Width, 12);
    TKelDib p1;
    r.SetPageIndex(1);
    r.Decode(p1);
    EXPECT_EQ(p1.Pixel(3, 4), Pattern(24, 7, 7).Pixel(3, 4));
    r.EndReader();
    fs::remove(path);
}

TEST(LibTiff, TiledAndPlanarFixtures) {
    // 40 x 23 RGB in 16 x 16 Deflate tiles.
    const std::string path = TempPath("tiled.tif");
    TIFF* t = TIFFOpen(path.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 40);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 23);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
    std::vector<uint8_t> tile(16 * 16 * 3);
    // Tiles start at x = 0, 16, 32 and y = 0, 16, six in all. Those at the right and bottom edges
    // are still written at full size; what lies past column 39 and row 22 is not part of the
    // image.
    for (int ty = 0; ty < 23; ty += 16)
        for (int tx = 0; tx < 40; tx += 16) {
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    uint8_t* p = &tile[size_t(y * 16 + x) * 3];
                    // The samples hold image coordinates, not tile coordinates, so a misplaced
                    // tile shows at once. Pixel (39, 22) lies in the tile at (32, 16) at x = 7, y
                    // = 6 and holds 32 + 7 = 39 and 16 + 6 = 22.
                    p[0] = uint8_t(tx + x);
                    p[1] = uint8_t(ty + y);
                    p[2] = 9;
                }
            TIFFWriteTile(t, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0);
        }
    TIFFClose(t);
    TLibTiffReader info;
    const TKelDib tiled = Read(FileBytes(path), 0, &info);
    EXPECT_TRUE(info.IsTiled());
    EXPECT_EQ(info.TileWidth(), 16);
    EXPECT_EQ(tiled.Pixel(39, 22), gdi::Rgb(39, 22, 9));
    EXPECT_EQ(tiled.Pixel(17, 3), gdi::Rgb(17, 3, 9));
    fs::remove(path);
    // Planar configuration 2: each sample in its own plane.
    const auto planar = MakeTiff(
        [](TIFF* t) {
            Basic(t, 5, 3, 3, 8, PHOTOMETRIC_RGB);
            // Overrides the interleaved layout from Basic. A row now holds one sample per pixel,
            // so it is 5 bytes long and not 15, and MakeTiff is told to make three passes.
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
        },
        3, 5,
        [](int y, uint8_t* b, int s) {
            for (int x = 0; x < 5; ++x)
                b[x] = uint8_t(s * 100 + y * 10 + x);
        },
        3);
    const TKelDib p = Read(planar);
    // At x = 4, y = 2 plane s holds s * 100 + 20 + 4, hence 24, 124 and 224. Mixed-up planes would
    // swap these values.
    EXPECT_EQ(p.Pixel(4, 2), gdi::Rgb(24, 124, 224));
}

TEST(LibTiff, SampleFormatsAndColourTables) {
    // 16-bit gray: scaled to 8 bits, gray table.
    const auto gray16 = MakeTiff([](TIFF* t) { Basic(t, 3, 1, 1, 16, PHOTOMETRIC_MINISBLACK); }, 1, 6,
                                 [](int, uint8_t* b, int) {
                                     const uint16_t v[3] = {0, 32768, 65535};
                                     std::memcpy(b, v, 6);
                                 });
    const TKelDib g = Read(gray16);
    ASSERT_EQ(g.BitCount(), 8);
    EXPECT_EQ(GetPixels(g, 0, 0), 0u);
    // The half is rounded up; cutting it off would give 127.
    EXPECT_EQ(GetPixels(g, 1, 0), 128u); // 32768 x 255 / 65535 = 127.5
    EXPECT_EQ(GetPixels(g, 2, 0), 255u);
    EXPECT_EQ(g.Palette()[200].rgbGreen, 200);
    // RGBA composited onto white.
    const auto rgba = MakeTiff(
        [](TIFF* t) {
            Basic(t, 2, 1, 4, 8, PHOTOMETRIC_RGB);
            const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            // Four samples with an RGB photometric leave one extra sample, and this tag declares
            // it as alpha that is not multiplied into the colours.
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
        },
        1, 8,
        [](int, uint8_t* b, int) {
            // Two red pixels, the first with alpha 0 and the second with alpha 255. On white the
            // first vanishes into (255, 255, 255) and the second stays red, whereas the PNG test
            // expects alpha to be dropped.
            const uint8_t v[8] = {255, 0, 0, 0, 255, 0, 0, 255};
            std::memcpy(b, v, 8);
        });
    const TKelDib a = Read(rgba);
    EXPECT_EQ(a.Pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(a.Pixel(1, 0), gdi::Rgb(255, 0, 0));
    // 4-bit palettes: 16-bit entries divided by 257, 8-bit entries kept.
    for (const bool wide : {true, false}) {
        const auto pal = MakeTiff(
            [wide](TIFF* t) {
                Basic(t, 2, 1, 1, 4, PHOTOMETRIC_PALETTE);
                uint16_t r[16], gg[16], b[16];
                for (int i = 0; i < 16; ++i) {
                    // Both tables mean the same colours. Entry 3 is 13107 in the wide one, and
                    // 13107 / 257 = 51; in the narrow one it is 3 * 17 = 51 already. Dividing the
                    // narrow table as well would turn every entry into 0.
                    r[i] = uint16_t(wide ? i * 4369 : i * 17); // 65535 at 15 / 255
                    gg[i] = 0;
                    b[i] = uint16_t(wide ? 65535 : 255);
                }
                // libtiff takes the number of entries from the bits per sample, here 2^4 = 16 for
                // each array, so Basic has to run first.
                TIFFSetField(t, TIFFTAG_COLORMAP, r, gg, b);
            },
            1, 1, [](int, uint8_t* b, int) { b[0] = 0xF3; });
        const TKelDib p = Read(pal);
        // The byte 0xF3 holds index 15 in its high half, for the left pixel, and index 3 in its
        // low half.
        EXPECT_EQ(GetPixel_TColor(p, 0, 0), gdi::Rgb(255, 0, 255)) << wide;
        EXPECT_EQ(GetPixel_TColor(p, 1, 0), gdi::Rgb(51, 0, 255)) << wide;
    }
    // MinIsWhite bilevel: inverted after reading.
    const auto miw = MakeTiff([](TIFF* t) { Basic(t, 8, 1, 1, 1, PHOTOMETRIC_MINISWHITE); }, 1, 1,
                              [](int, uint8_t* b, int) { b[0] = 0xF0; });
    const TKelDib m = Read(miw);
    // In the file a set bit is black, in the image it is white, so 0xF0 turns into 0x0F.
    EXPECT_EQ(m.ScanLine(0)[0], 0x0F);
}

// A MinIsWhite bilevel image whose last strip has no data: the rows read
// come inverted with their padding, the rows never read stay as created
// and are inverted with them (all 0xFF bytes).
TEST(LibTiff, MinIsWhiteRowsAfterAMissingStrip) {
    const int w = 13, h = 12; // two bytes a row, padded in the image
    const std::string path = TempPath("missing_strip.tif");
    TIFF* t = TIFFOpen(path.c_str(), "w");
    Basic(t, w, h, 1, 1, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // Gives each stored byte its own look: row 0 holds 0x31 and 0x8B, which must come back as 0xCE
    // and 0x74.
    const auto stored = [](int y, int k) { return uint8_t(0x31 * (y + 1) + 0x5A * k); };
    for (int s = 0; s < 2; ++s) { // strips of four rows; the third is left out
        uint8_t strip[8];
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 2; ++k)
                strip[r * 2 + k] = stored(s * 4 + r, k);
        // The raw call puts the bytes into the file as they are, which is all an uncompressed
        // strip needs, and it allows strip 2 (rows 8 to 11) to be left without data while the tags
        // still declare 12 rows.
        TIFFWriteRawStrip(t, uint32_t(s), strip, sizeof strip);
    }
    TIFFClose(t);
    const std::vector<uint8_t> bytes = FileBytes(path);
    fs::remove(path);
    const TKelDib d = Read(bytes);
    ASSERT_EQ(d.Height(), h);
    // Without bytes beyond the two of the file's row, the padding check below would have nothing
    // to look at.
    ASSERT_GT(d.Stride(), 2);
    for (int y = 0; y < h; ++y)
        for (int k = 0; k < d.Stride(); ++k) {
            // The 13 pixels leave three spare bits in the second byte. They come from the file too
            // and are expected inverted like the rest, so whole bytes can be compared.
            const uint8_t want = y < 8 && k < 2 ? uint8_t(~stored(y, k)) : uint8_t(0xFF);
            EXPECT_EQ(d.ScanLine(y)[k], want) << "row " << y << " byte " << k;
        }
}

TEST(LibTiff, ResolutionUnits) {
    // A zero means that the tag is not written. The cases fix these rules: X alone is enough, no
    // resolution at all gives 72, centimetres are turned into inches (100 x 2.54 = 254, with X
    // used and not Y), and without a unit the number is taken as it is.
    struct Case {
        float x, y;
        int unit;
        double dpi;
    } cases[] = {{300, 0, RESUNIT_INCH, 300},
                 {0, 0, RESUNIT_INCH, 72},
                 {100, 50, RESUNIT_CENTIMETER, 254},
                 {96, 96, RESUNIT_NONE, 96}};
    for (const Case& c : cases) {
        const auto b = MakeTiff(
            [&](TIFF* t) {
                Basic(t, 1, 1, 3, 8, PHOTOMETRIC_RGB);
                if (c.x > 0)
                    TIFFSetField(t, TIFFTAG_XRESOLUTION, c.x);
                if (c.y > 0)
                    TIFFSetField(t, TIFFTAG_YRESOLUTION, c.y);
                TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, c.unit);
            },
            1, 3, [](int, uint8_t* b, int) { std::memset(b, 0, 3); });
        TLibTiffReader r;
        Read(b, 0, &r);
        EXPECT_NEAR(r.DPI(), c.dpi, 1e-3) << c.x << " " << c.unit;
    }
}

TEST(LibTiff, RefusedPages) {
    // The message has a fixed first line, an empty line and then the reason, which names the
    // colour model here and the sample counts in the next case.
    const auto cmyk = MakeTiff([](TIFF* t) { Basic(t, 1, 1, 4, 8, PHOTOMETRIC_SEPARATED); }, 1, 4,
                               [](int, uint8_t* b, int) { std::memset(b, 0, 4); });
    EXPECT_EQ(ReadError(cmyk), "TIFFファイルが開けませんでした\r\n\r\n未対応の色情報です(CMYK)");
    const auto twoSamples = MakeTiff([](TIFF* t) { Basic(t, 1, 1, 2, 8, PHOTOMETRIC_MINISBLACK); }, 1, 2,
                                     [](int, uint8_t* b, int) { std::memset(b, 0, 2); });
    EXPECT_EQ(ReadError(twoSamples),
              "TIFFファイルが開けませんでした\r\n\r\n未対応のピクセル形式です(spp=2, bps=8)");
    // A file that is no TIFF: libtiff's own words follow.
    const std::string e = ReadError(std::vector<uint8_t>(64, 'x'));
    // rfind from position 0 tests for a prefix. Only the part up to the bracket is fixed, since
    // the words after it are libtiff's.
    EXPECT_EQ(e.rfind("TIFFファイルが開けませんでした\r\n\r\n[", 0), 0u) << e;
}

TEST(LibTiff, DamagedFilesFailCleanly) {
    const std::vector<uint8_t> good = Write(Pattern(24, 9, 9), 32946);
    // A shortened file may be refused with EKelError or may still be read in part, and both are
    // accepted. Any other exception, or a crash, fails the test.
    for (size_t n = 0; n < good.size(); n += 3) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        try {
            Read(cut);
        } catch (const EKelError&) {
        }
    }
    uint32_t seed = 7;
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> b = good;
        for (int k = 0; k < 4; ++k) {
            seed = seed * 1103515245u + 12345u;
            b[(seed >> 8) % b.size()] = uint8_t(seed >> 24);
        }
        try {
            Read(b);
        } catch (const EKelError&) {
        }
    }
    // Huge dimensions without their data: refused before allocation.
    const auto huge = MakeTiff([](TIFF* t) { Basic(t, 60000, 60000, 3, 8, PHOTOMETRIC_RGB); }, 1, 180000,
                               [](int, uint8_t* b, int) { std::memset(b, 0, 180000); });
    // The tags declare 60000 x 60000 x 3 = 10.8e9 bytes, while MakeTiff was told to write a single
    // row of 180000.
    EXPECT_NE(ReadError(huge), "");
}

} // namespace
} // namespace kel
