// JPEG: writing (sampling by quality, density), reading (size, depth,
// JFIF density by unit, EXIF in both byte orders), libjpeg's messages, and
// damaged files.
#include "engine/raster/LibJpeg.h"
#include "engine/raster/tests/RunCommand.h"
#include "engine/raster/tests/TiffBuilder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace kel {
namespace {

using test::TTagEntry;
using test::TTiffBuilder;

// Red grows by 8 per column and green by 8 per row, wrapping to 0 at 32. Pictures up to 32 pixels
// a side are therefore smooth ramps, which lossy coding keeps close to the source.
TKelDib Picture(int w, int h) {
    TKelDib d;
    CreateDIB(d, w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d.SetPixel(x, y, gdi::Rgb(x * 8 % 256, y * 8 % 256, 128));
    return d;
}

// Quality and density are set after BeginWriterStream and before Encode, and the bytes are taken
// only once EndWriter has run.
std::vector<uint8_t> WriteJpeg(const TKelDib& d, int quality, double dpi = 96) {
    TMemoryStream m;
    TLibJpegWriter w;
    w.BeginWriterStream(m);
    w.SetQuality(quality);
    w.SetDPI(dpi);
    w.Encode(d);
    w.EndWriter();
    return m.Bytes();
}

// The sampling byte of each component of the frame header.
std::vector<int> Sampling(const std::vector<uint8_t>& j) {
    // The search starts after the two-byte start marker and stops at the first baseline frame
    // header.
    for (size_t i = 2; i + 4 < j.size(); ++i)
        if (j[i] == 0xFF && j[i + 1] == 0xC0) {
            // Marker (2), length (2), precision (1), height (2) and width (2) come first, so the
            // component count is at offset 9. Three bytes per component follow, the second being
            // its sampling.
            const int n = j[i + 9];
            std::vector<int> s;
            for (int k = 0; k < n; ++k)
                s.push_back(j[i + 10 + 3 * size_t(k) + 1]);
            return s;
        }
    return {};
}

// The reader's description (its fields outlive the stream).
std::unique_ptr<TLibJpegReader> Describe(const std::vector<uint8_t>& j) {
    // The stream dies with this function, so callers may query the returned reader but not decode
    // with it.
    TMemoryStream m(j);
    auto r = std::make_unique<TLibJpegReader>();
    r->BeginReaderStream(m);
    return r;
}

// The JPEG with its JFIF segment replaced by an APP1 EXIF block.
std::vector<uint8_t> WithExif(const std::vector<uint8_t>& j, const std::vector<uint8_t>& tiff) {
    // This relies on the JFIF segment directly following the start marker. Its big-endian length
    // counts itself but not the marker, so the next segment begins at 4 + app0Len.
    const size_t app0Len = size_t(j[4] << 8 | j[5]);
    std::vector<uint8_t> out(j.begin(), j.begin() + 2);
    // The segment length covers its own 2 bytes, the 6-byte Exif signature and the TIFF block. It
    // is stored in 16 bits, so the total must not exceed 65535.
    const size_t len = 2 + 6 + tiff.size();
    out.insert(out.end(), {0xFF, 0xE1, uint8_t(len >> 8), uint8_t(len)});
    out.insert(out.end(), {'E', 'x', 'i', 'f', 0, 0});
    out.insert(out.end(), tiff.begin(), tiff.end());
    out.insert(out.end(), j.begin() + 4 + long(app0Len), j.end());
    return out;
}

TEST(LibJpeg, WritingSamplingAndDensity) {
    const TKelDib d = Picture(33, 17);
    // The high half of each byte is the horizontal factor and the low half the vertical one. 0x11
    // throughout keeps colour at full resolution, while 0x22 for the first component halves the
    // other two both ways.
    EXPECT_EQ(Sampling(WriteJpeg(d, 80)), (std::vector<int>{0x11, 0x11, 0x11}));
    EXPECT_EQ(Sampling(WriteJpeg(d, 75)), (std::vector<int>{0x22, 0x11, 0x11}));
    const std::vector<uint8_t> j = WriteJpeg(d, 90, 300);
    // The unit follows the start marker (2), segment marker (2), length (2), identifier (5) and
    // version (2), hence byte 13.
    EXPECT_EQ(j[13], 1);                // dots per inch
    EXPECT_EQ(j[14] << 8 | j[15], 300); // X density
    const auto r = Describe(j);
    EXPECT_EQ(r->Width(), 33);
    EXPECT_EQ(r->Height(), 17);
    EXPECT_EQ(r->BitCount(), 24);
    EXPECT_EQ(r->DPI(), 300);
    EXPECT_EQ(r->CompressionText(), "JPEG");
    // djpeg reads what we write.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("kel_jpeg_" + std::to_string(::getpid()) + ".jpg"))
            .string();
    // The temporary stream closes at the end of this statement, so the file is complete before
    // djpeg opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(j.data()), long(j.size()));
    int rc = -1;
    test::RunCommand("djpeg -pnm " + path + " > /dev/null", rc);
    EXPECT_EQ(rc, 0);
    std::filesystem::remove(path);
}

TEST(LibJpeg, DecodesCloseToTheSourceAndPalettesAsColours) {
    const TKelDib d = Picture(24, 16);
    TMemoryStream m(WriteJpeg(d, 95));
    TKelDib back;
    TLibJpegReader().LoadFromStream(m, back);
    ASSERT_EQ(back.BitCount(), 24);
    for (int y = 0; y < 16; y += 5)
        for (int x = 0; x < 24; x += 5)
            EXPECT_NEAR(int(gdi::GetRValue(back.Pixel(x, y))), int(gdi::GetRValue(d.Pixel(x, y))), 12);
    // An 8-bit palette image is written as RGB with the palette's colours.
    TKelDib p;
    CreateDIB(p, 16, 16, 8);
    // The quad lists blue, green, red, so index 3 is a red of 200.
    p.Palette()[3] = gdi::TRgbQuad{0, 0, 200, 0};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            SetPixels(p, x, y, 3);
    TMemoryStream m2(WriteJpeg(p, 95));
    TLibJpegReader().LoadFromStream(m2, back);
    EXPECT_NEAR(int(gdi::GetRValue(back.Pixel(8, 8))), 200, 3);
    EXPECT_NEAR(int(gdi::GetBValue(back.Pixel(8, 8))), 0, 3);
}

TEST(LibJpeg, JfifDensityByUnit) {
    // Unit 2 counts dots per centimetre, so 100 becomes 100 * 2.54 = 254 dpi. Unit 0 gives only an
    // aspect ratio, for which the reader reports 72.
    struct Case {
        int unit, density;
        double dpi;
    } cases[] = {{1, 96, 96}, {2, 100, 254}, {0, 1, 72}};
    for (const Case& c : cases) {
        std::vector<uint8_t> j = WriteJpeg(Picture(8, 8), 90);
        j[13] = uint8_t(c.unit);
        j[14] = uint8_t(c.density >> 8);
        j[15] = uint8_t(c.density);
        EXPECT_NEAR(Describe(j)->DPI(), c.dpi, 1e-9) << c.unit;
    }
}

TEST(LibJpeg, ExifInBothByteOrders) {
    for (const bool big : {false, true}) {
        TTiffBuilder t(big, false);
        t.AddDirectory({
            {271, 2, {}, std::string("Maker\0", 6)},
            {272, 2, {}, std::string("Cam\0", 4)},
            {282, 5, {300, 1}},
            {296, 3, {3}},
            {34665, 4, {0}}, // patched below
        });
        std::vector<uint8_t> tiff = t.Bytes();
        // The EXIF sub-directory after the first one.
        TTiffBuilder sub(big, false);
        // The text takes 20 bytes with its terminator. That is more than the 4 an entry can hold,
        // so the entry stores an offset to it.
        sub.AddDirectory({{36867, 2, {}, std::string("2024:01:02 03:04:05\0", 20)}});
        std::vector<uint8_t> sb = sub.Bytes();
        const uint32_t subAt = uint32_t(tiff.size());
        // The sub-builder wrote its directory at 8 with out-of-line text
        // after it: move it, shifting the text offset.
        const uint32_t shift = subAt - 8;
        // The sub-builder's own 8-byte header is dropped. Offsets count from the start of the
        // whole TIFF block, so with subAt at 90, say, the shift is 82 and an offset of 26 becomes
        // 108.
        std::vector<uint8_t> dir(sb.begin() + 8, sb.end());
        auto put32 = [&](std::vector<uint8_t>& v, size_t at, uint32_t x) {
            for (int i = 0; i < 4; ++i)
                v[at + size_t(i)] = uint8_t(x >> (8 * (big ? 3 - i : i)));
        };
        auto get32 = [&](const std::vector<uint8_t>& v, size_t at) {
            uint32_t x = 0;
            for (int i = 0; i < 4; ++i)
                x |= uint32_t(v[at + size_t(i)]) << (8 * (big ? 3 - i : i));
            return x;
        };
        // Skip the 2-byte entry count, then the entry's tag, type and count (8 bytes) to reach its
        // value field.
        put32(dir, 2 + 8, get32(dir, 2 + 8) + shift); // the text's offset
        tiff.insert(tiff.end(), dir.begin(), dir.end());
        // Entry 4 of the first directory (at 8 + 2 + 4 x 12) holds the pointer.
        put32(tiff, 8 + 2 + 4 * 12 + 8, subAt);
        const auto r = Describe(WithExif(WriteJpeg(Picture(8, 8), 90), tiff));
        EXPECT_TRUE(r->ValidExif()) << big;
        // 300 dots per centimetre give 300 * 2.54 = 762 dpi. The 96 dpi from WriteJpeg went away
        // with the JFIF segment.
        EXPECT_NEAR(r->DPI(), 762, 1e-9) << big;
        EXPECT_EQ(r->Maker(), "Maker");
        EXPECT_EQ(r->Model(), "Cam");
        EXPECT_EQ(r->DateTimeOriginal(), "2024:01:02 03:04:05");
    }
    // A damaged EXIF block leaves the picture readable.
    const std::vector<uint8_t> bad =
        WithExif(WriteJpeg(Picture(8, 8), 90), {'I', 'I', 42, 0, 0xFF, 0xFF, 0, 0});
    // The block's directory offset is 65535, far beyond its 8 bytes.
    TMemoryStream m(bad);
    TKelDib img;
    TLibJpegReader().LoadFromStream(m, img);
    EXPECT_EQ(img.Width(), 8);
}

TEST(LibJpeg, LibjpegMessagesGoToTheHandler) {
    std::vector<std::string> seen;
    // The lambda holds a reference to the local seen, so the previous handler is put back before
    // this test ends.
    const TJpegMessageHandler old = SetJpegMessageHandler(
        [&](const std::string& text, const std::string& caption) { seen.push_back(caption + ":" + text); });
    TMemoryStream empty;
    TLibJpegReader r;
    // The error is both reported to the handler and thrown.
    EXPECT_THROW(r.BeginReaderStream(empty), LibJpegException);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rfind("JPEG Library Error:", 0), 0u) << seen[0];
    // A file cut short decodes with a warning to the handler.
    std::vector<uint8_t> j = WriteJpeg(Picture(64, 64), 90);
    j.resize(j.size() / 2);
    TMemoryStream cut(j);
    TKelDib img;
    TLibJpegReader().LoadFromStream(cut, img);
    EXPECT_EQ(img.Width(), 64);
    // The header survives the cut, so the size is still known, and the missing data adds exactly
    // one message to the earlier error.
    EXPECT_EQ(seen.size(), 2u);
    SetJpegMessageHandler(old);
}

TEST(LibJpeg, TruncatedAndMutatedFilesFailCleanly) {
    const std::vector<uint8_t> good = WriteJpeg(Picture(20, 12), 85);
    for (size_t n = 0; n < good.size(); n += 3) {
        TMemoryStream m(std::vector<uint8_t>(good.begin(), good.begin() + long(n)));
        TKelDib img;
        try {
            // Decoding may succeed or throw an EKelError; another exception type would escape and
            // fail the test.
            TLibJpegReader().LoadFromStream(m, img);
        } catch (const EKelError&) {
        }
    }
    // The fixed seed makes each run damage the same bytes. Each round starts from a fresh copy of
    // the good file, so at most three bytes differ from it.
    uint32_t seed = 5;
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> b = good;
        for (int k = 0; k < 3; ++k) {
            seed = seed * 1103515245u + 12345u;
            b[(seed >> 8) % b.size()] = uint8_t(seed >> 24);
        }
        TMemoryStream m(b);
        TKelDib img;
        try {
            TLibJpegReader().LoadFromStream(m, img);
        } catch (const EKelError&) {
        }
    }
}

} // namespace
} // namespace kel
