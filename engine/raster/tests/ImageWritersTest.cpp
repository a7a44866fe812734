/*
 * Saves small generated images through SaveRasterImage and has outside tools judge the results,
 * then checks paper sizes and the copying of printer settings. Sample builds the pictures and Dir
 * makes the folder the files go to. The JPEG check runs in two stages: djpeg unpacks the file to a
 * PPM beside it, and the test reads that PPM back to compare colours. The tools run through
 * RunCommand, so pngcheck, tiffinfo and djpeg must be installed.
 */
#include "engine/raster/ImageWriters.h"
#include "engine/raster/PrinterInfo.h"
#include "engine/raster/tests/RunCommand.h"

#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kel {
namespace {

using test::RunCommand;

std::string Dir() {
    const std::string d = std::string(KEL_TEST_OUTPUT_DIR) + "/raster";
    std::filesystem::create_directories(d);
    return d;
}

// Left half red, right half blue, a green dot at (3, 2).
TKelDib Sample(int bits) {
    TKelDib img(20, 10, 24);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            img.SetPixel(x, y, x < 10 ? 0x0000FF : 0xFF0000);
    img.SetPixel(3, 2, 0x00FF00);
    if (bits == 24)
        return img;
    // Any depth other than 24 discards the colour picture and gives this 8 x 4 one-bit image.
    TKelDib mono(8, 4, 1);
    mono.Palette() = {gdi::TRgbQuad{0, 0, 0, 0}, gdi::TRgbQuad{255, 255, 255, 0}};
    // The high bit is the leftmost pixel, so 0xF0 sets the left four pixels of row 1 to entry 1,
    // white.
    mono.ScanLine(1)[0] = 0xF0;
    return mono;
}

TEST(ImageWriters, EachFormatWritesAValidFile) {
    const std::string base = Dir() + "/sample";
    const struct {
        int format;
        const char* ext;
        const char* check;
    } cases[] = {
        {0, ".bmp", ""}, {1, ".png", "pngcheck "}, {2, ".tif", "tiffinfo "}, {3, ".jpg", "djpeg -pnm "}};
    for (const auto& c : cases) {
        const std::string path = base + c.ext;
        // A file left by an earlier run would satisfy the existence check below, so it goes first.
        std::filesystem::remove(path);
        ASSERT_TRUE(SaveRasterImage(Utf8ToUtf16(path), c.format, Sample(24))) << c.ext;
        ASSERT_TRUE(std::filesystem::exists(path));
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp~"));
        if (*c.check) {
            int rc = 0;
            const std::string out =
                RunCommand(std::string(c.check) + path + (c.format == 3 ? " > " + path + ".ppm" : ""), rc);
            EXPECT_EQ(rc, 0) << out;
        }
    }
    // The JPEG decodes to red on the left and blue on the right.
    std::ifstream ppm(base + ".jpg.ppm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxv = 0;
    ppm >> magic >> w >> h >> maxv;
    // Extraction stops before the whitespace byte that ends the header; left unread, it would
    // shift each channel by one.
    ppm.get();
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(w, 20);
    std::vector<unsigned char> px(size_t(w * h * 3));
    ppm.read(reinterpret_cast<char*>(px.data()), std::streamsize(px.size()));
    // Three bytes per pixel in rows of w: at(18, 8, 2) reads byte (8 * 20 + 18) * 3 + 2 = 536.
    const auto at = [&](int x, int y, int ch) { return int(px[size_t((y * w + x) * 3 + ch)]); };
    // JPEG is lossy, so the test uses bounds and samples pixels away from the colour edge at x =
    // 10 and the green dot.
    EXPECT_GT(at(1, 8, 0), 200);
    EXPECT_LT(at(1, 8, 2), 60);
    EXPECT_GT(at(18, 8, 2), 200);
    EXPECT_LT(at(18, 8, 0), 60);
    // TIFF of a one-bit image uses the fax coding.
    const std::string mono = base + "_mono.tif";
    ASSERT_TRUE(SaveRasterImage(Utf8ToUtf16(mono), 2, Sample(1)));
    int rc = 0;
    const std::string info = RunCommand("tiffinfo " + mono, rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NE(info.find("CCITT Group 4"), std::string::npos) << info;
}

TEST(ImageWriters, FailuresLeaveNoFile) {
    EXPECT_FALSE(SaveRasterImage(Utf8ToUtf16(Dir() + "/x.raw"), 4, Sample(24)));
    const std::string missing = Dir() + "/no/such/dir/a.png";
    EXPECT_FALSE(SaveRasterImage(Utf8ToUtf16(missing), 1, Sample(24)));
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_FALSE(SaveRasterImage(Utf8ToUtf16(Dir() + "/empty.png"), 1, TKelDib()));
}

TEST(PrinterInfo, PaperNamesAndSettings) {
    const struct {
        const char* name;
        int w, h;
    } cases[] = {{"A4", 210, 297}, {"b5", 182, 257},    {"A3", 297, 420}, {"A0", 841, 1189}, {"a2", 420, 594},
                 {"B4", 257, 364}, {"A-1", 1189, 1682}, {"C4", 0, 0},     {"A", 0, 0}};
    for (const auto& c : cases) {
        // Starting at -1 shows that unknown names such as C4 really store 0 rather than leave the
        // outputs alone.
        int32_t w = -1, h = -1;
        GetPaperSizeMM(c.name, w, h);
        EXPECT_EQ(w, c.w) << c.name;
        EXPECT_EQ(h, c.h) << c.name;
    }
    int32_t w, h;
    EXPECT_THROW(GetPaperSizeMM("Ax", w, h), EConvertError);
    TPrinterObject a, b;
    SetPrinterPaperSize(a, DMPAPER_A3); // no printers: nothing
    EXPECT_EQ(a.DevMode.dmPaperSize, DMPAPER_A4);
    a.Printers = {u"P1", u"P2"};
    b.Printers = {u"P1", u"P2"};
    a.Device = u"P2";
    a.DevMode.dmFields = DM_PAPERLENGTH | DM_PAPERWIDTH;
    SetPrinterPaperSize(a, DMPAPER_A3);
    // Exact equality: the length and width bits must be gone, not merely joined by the paper size
    // bit.
    EXPECT_EQ(a.DevMode.dmFields, DM_PAPERSIZE);
    EXPECT_EQ(a.DevMode.dmPaperSize, DMPAPER_A3);
    CopyPrinterSetting(b, a);
    EXPECT_EQ(b.Device, u"P2");
    // P2 is the second entry in b's own list, hence index 1.
    EXPECT_EQ(b.PrinterIndex, 1);
    EXPECT_EQ(b.DevMode.dmPaperSize, DMPAPER_A3);
    CopyPrinterSetting(b, b); // same object: nothing
    EXPECT_EQ(b.Device, u"P2");
}

} // namespace
} // namespace kel
