#include "platform/gdi/qt/QtPainterDevice.h"

#include <QFontInfo>
#include "platform/gdi/tests/GuiApp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace kel::gdi {
namespace {

class QtDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        kel::testing::EnsureGuiApp();
    }
    static QRgb Px(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }
};

TEST_F(QtDeviceTest, LinesExcludeTheirEndPixel) {
    TQtImageDevice dev(50, 50);
    EXPECT_EQ(dev.Technology(), DT_RASDISPLAY);
    EXPECT_EQ(dev.DeviceKind(), EGdiDeviceKind::Memory);
    dev.MoveToEx(10, 10, nullptr);
    dev.LineTo(20, 10);
    dev.MoveToEx(30, 30, nullptr);
    dev.LineTo(31, 31); // one pixel
    dev.End();
    const QImage& img = dev.Image();
    EXPECT_EQ(Px(img, 10, 10), 0u);
    EXPECT_EQ(Px(img, 19, 10), 0u);
    EXPECT_EQ(Px(img, 20, 10), 0xFFFFFFu);
    EXPECT_EQ(Px(img, 30, 30), 0u);
    EXPECT_EQ(Px(img, 31, 31), 0xFFFFFFu);
}

TEST_F(QtDeviceTest, RectangleAndPolygonFill) {
    TQtImageDevice dev(50, 50);
    auto brush = TGdiBrush::CreateSolid(0x0000FF);
    auto oldBrush = dev.SelectObject(brush.get());
    dev.Rectangle(5, 5, 15, 15); // black border on 5..14, red inside
    const TGdiPoint tri[] = {{20, 20}, {40, 20}, {20, 40}};
    dev.SelectObject(StockNullPen());
    dev.Polygon(tri, 3);
    dev.End();
    const QImage& img = dev.Image();
    EXPECT_EQ(Px(img, 5, 5), 0u);
    EXPECT_EQ(Px(img, 14, 14), 0u);
    EXPECT_EQ(Px(img, 15, 15), 0xFFFFFFu);
    EXPECT_EQ(Px(img, 10, 10), 0xFF0000u);
    EXPECT_EQ(Px(img, 24, 24), 0xFF0000u);
    EXPECT_EQ(Px(img, 38, 38), 0xFFFFFFu);
}

TEST_F(QtDeviceTest, RegionsFillAndClip) {
    TQtImageDevice dev(60, 60);
    auto outer = TGdiRegion::CreateRect(0, 0, 40, 40);
    auto hole = TGdiRegion::CreateRect(10, 10, 20, 20);
    auto ring = TGdiRegion::Combine(outer.get(), hole.get(), RGN_DIFF);
    auto green = TGdiBrush::CreateSolid(0x00FF00);
    dev.FillRgn(ring.get(), green.get());
    auto clip = TGdiRegion::CreateRect(45, 45, 50, 50);
    dev.SelectClipRgn(clip.get());
    dev.FillRect({40, 40, 60, 60}, green.get());
    dev.End();
    const QImage& img = dev.Image();
    EXPECT_EQ(Px(img, 5, 5), 0x00FF00u);
    EXPECT_EQ(Px(img, 15, 15), 0xFFFFFFu);
    EXPECT_EQ(Px(img, 47, 47), 0x00FF00u);
    EXPECT_EQ(Px(img, 42, 42), 0xFFFFFFu);
    EXPECT_EQ(Px(img, 55, 55), 0xFFFFFFu);
}

TEST_F(QtDeviceTest, JapaneseDefaultFacesResolveToNotoCjk) {
    TLogFontA lf{};
    lf.lfHeight = -24;
    lf.lfWeight = 700;
    // "ＭＳ ゴシック" in code page 932.
    const unsigned char face[] = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x83, 0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E, 0};
    std::memcpy(lf.lfFaceName, face, sizeof(face));
    const QFont f = TQtPainterDevice::MakeFont(lf);
    EXPECT_EQ(f.pixelSize(), 24);
    EXPECT_EQ(f.weight(), QFont::Bold);
    EXPECT_EQ(QFontInfo(f).family(), QStringLiteral("Noto Sans CJK JP"));
}

TEST_F(QtDeviceTest, TextIsDrawnInTheTextColour) {
    TQtImageDevice dev(200, 60);
    TLogFontA lf{};
    lf.lfHeight = -32;
    std::memcpy(lf.lfFaceName, "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", 9); // "ＭＳ 明朝"
    auto font = TGdiFont::Create(lf);
    dev.SelectObject(font.get());
    dev.SetBkMode(TRANSPARENT);
    dev.SetTextColor(0x0000FF);
    dev.SetTextAlign(TA_TOP | TA_LEFT);
    dev.TextOutW(10, 10, u"道路", 2);
    TGdiSize sz{};
    ASSERT_TRUE(dev.GetTextExtentPoint32W(u"道路", 2, &sz));
    EXPECT_GE(sz.cx, 60); // two full-width characters of 32 pixels
    dev.End();
    int red = 0;
    const QImage& img = dev.Image();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (Px(img, x, y) == 0xFF0000u) ++red;
    EXPECT_GT(red, 50);
    // Nothing left of the start point or above the top.
    for (int y = 0; y < 60; ++y) EXPECT_EQ(Px(img, 5, y), 0xFFFFFFu);
    for (int x = 0; x < 200; ++x) EXPECT_EQ(Px(img, x, 5), 0xFFFFFFu);
}

// Text of a PDF as pdftotext (poppler) reads it back.
std::string PdfText(const std::string& file) {
    std::string text;
    FILE* p = popen(("pdftotext -enc UTF-8 '" + file + "' - 2>/dev/null").c_str(), "r");
    if (!p) return text;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    pclose(p);
    return text;
}

// Latin letters and digits in the Japanese faces come back out of the PDF,
// whether the text is drawn whole or character by character with advances.
TEST_F(QtDeviceTest, PdfTextKeepsLatinAndDigitsInJapaneseFaces) {
    const std::string file = std::string(KEL_TEST_OUTPUT_DIR) + "/gdi-pdf-text.pdf";
    std::filesystem::create_directories(KEL_TEST_OUTPUT_DIR);
    std::filesystem::remove(file);
    const char* faces[] = {"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", // "ＭＳ ゴシック"
                           "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9"};                 // "ＭＳ 明朝"
    const std::u16string lines[] = {u"測点 No.0123 EP", u"起点 BP 4567", u"KP 89+12.5"};
    {
        TQtPdfDevice dev(QString::fromStdString(file), 200, 150, 150);
        dev.SetBkMode(TRANSPARENT);
        dev.SetTextAlign(TA_TOP | TA_LEFT);
        int y = 20;
        for (const char* face : faces) {
            TLogFontA lf{};
            lf.lfHeight = -24;
            lf.lfQuality = 3;
            std::memcpy(lf.lfFaceName, face, std::strlen(face));
            auto font = TGdiFont::Create(lf);
            dev.SelectObject(font.get());
            for (const std::u16string& s : lines) {
                dev.TextOutW(20, y, s.data(), static_cast<int>(s.size()));
                // Per-character advances: 24 px for full-width, 12 for the others.
                std::vector<std::int32_t> dx;
                for (char16_t ch : s) dx.push_back(ch >= 0x3000 ? 24 : 12);
                dev.ExtTextOutW(600, y, 0, nullptr, s.data(), static_cast<int>(s.size()), dx.data());
                y += 60;
            }
        }
        dev.End();
    }
    const std::string text = PdfText(file);
    for (const char* want : {"測点 No.0123 EP", "起点 BP 4567", "KP 89+12.5"}) {
        std::size_t count = 0;
        for (std::size_t at = text.find(want); at != std::string::npos; at = text.find(want, at + 1)) ++count;
        EXPECT_GE(count, 2u) << want << "\n" << text; // at least the whole-string line in both faces
    }
    // The per-character lines: the same characters, whatever spacing the
    // reader puts between glyphs that the advances moved apart.
    std::string squeezed;
    for (char ch : text)
        if (ch != ' ') squeezed += ch;
    for (const char* want : {"測点No.0123EP", "起点BP4567", "KP89+12.5"}) {
        std::size_t count = 0;
        for (std::size_t at = squeezed.find(want); at != std::string::npos; at = squeezed.find(want, at + 1))
            ++count;
        EXPECT_EQ(count, 4u) << want << "\n" << text;
    }
}

} // namespace
} // namespace kel::gdi

// Fontconfig keeps its configuration for the life of the process; that is
// not a leak of ours.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
