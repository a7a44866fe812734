// A short plot through the QPainter backend into a PNG and a PDF; pixels
// are probed at positions computed from the scale, not compared with
// stored pictures.
#include "platform/gdi/qt/QtPainterDevice.h"
#include "plot/Plotan.h"
#include "plot/internal/MgrInternal.h"

#include "platform/gdi/tests/GuiApp.h"
#include <QColor>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace kel {
namespace {

class RenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        kel::testing::EnsureGuiApp();
        std::filesystem::create_directories(KEL_TEST_OUTPUT_DIR);
    }
    void SetUp() override {
        mgrInitClipRect();
        mgrSetMgrOrg(0, 0);
    }

    // Paper of 100 x 75 mm at 1:1000, world (0, 0) at the bottom-left corner.
    static void Plot(gdi::TGdiDevice* dev, int width, int height) {
        TMgrCtrl c{};
        mgrInit(&c, dev);
        mgrSetVVPort(&c, width, height);
        mgrSetVVSize(&c, 100, 75);
        mgrSetScale(&c, 1000);
        mgrSetV0Point(&c, 0, 0, 0, 0, 0);
        mgrSetVPort(&c, 0, 0, width, height);
        mgrSetPen(&c, 1, 0x0000FF); // red
        mgrLine(&c, 10, 10, 90, 10);
        mgrLineStyle(&c, 0x100, 0, 0, 0); // 5 mm wide blue stroke
        mgrSetPen(&c, 50, 0xFF0000);
        mgrLine(&c, 10, 50, 90, 50);
        mgrLineStyle(&c, 1, 2, 1, 0); // dashed green, 2 m dashes and 1 m gaps
        mgrSetPen(&c, 1, 0x008000);
        mgrLine(&c, 10, 70, 90, 70);
        mgrLineStyle(&c, 0, 0, 0, 0);
        mgrSetColor(&c, 0);
        const TMgrPointX dot[] = {{50, 30, 0}, {50.01, 30.01, 0}, {50.02, 30, 0}};
        mgrPolyline(&c, 3, dot);
    }

    static QRgb Px(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }
};

// 4 pixels per millimetre: world (x, y) lands on pixel (4x, 299 - 4y).
TEST_F(RenderTest, PngWithPixelProbes) {
    gdi::TQtImageDevice dev(400, 300);
    Plot(&dev, 400, 300);
    dev.End();
    const QString file = QStringLiteral(KEL_TEST_OUTPUT_DIR "/plot_render.png");
    ASSERT_TRUE(dev.Image().save(file, "PNG"));
    QImage img(file);
    ASSERT_FALSE(img.isNull());
    ASSERT_EQ(img.width(), 400);
    const QRgb white = 0xFFFFFF, red = 0xFF0000, blue = 0x0000FF, green = 0x008000, black = 0;
    // Thin red line at y = 10 m: row 259, columns 40 .. 359.
    EXPECT_EQ(Px(img, 200, 259), red);
    EXPECT_EQ(Px(img, 41, 259), red);
    EXPECT_EQ(Px(img, 200, 257), white);
    EXPECT_EQ(Px(img, 20, 259), white);
    // The wide stroke at y = 50 m: row 99, half width 10 px.
    EXPECT_EQ(Px(img, 200, 99), blue);
    EXPECT_EQ(Px(img, 200, 92), blue);
    EXPECT_EQ(Px(img, 200, 106), blue);
    EXPECT_EQ(Px(img, 200, 113), white);
    EXPECT_EQ(Px(img, 200, 85), white);
    // Dashes at y = 70 m (row 19): dash 10..12 m = columns 40..47, gap 48..51.
    EXPECT_EQ(Px(img, 44, 19), green);
    EXPECT_EQ(Px(img, 50, 19), white);
    EXPECT_EQ(Px(img, 54, 19), green); // next dash 13..15 m = 52..59
    // The one-pixel polyline at (50, 30): exactly pixel (200, 179).
    EXPECT_EQ(Px(img, 200, 179), black);
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        EXPECT_EQ(Px(img, 200 + dx, 179 + dy), white) << dx << "," << dy;
}

TEST_F(RenderTest, PdfReadBackByPoppler) {
    const std::string pdf = KEL_TEST_OUTPUT_DIR "/plot_render.pdf";
    {
        gdi::TQtPdfDevice dev(QString::fromStdString(pdf), 100, 75, 300);
        const int w = dev.GetDeviceCaps(gdi::HORZRES), h = dev.GetDeviceCaps(gdi::VERTRES);
        ASSERT_NEAR(w, 1181, 2);
        ASSERT_NEAR(h, 886, 2);
        Plot(&dev, w, h);
    }
    QFile f(QString::fromStdString(pdf));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF-"));
    f.close();
    if (std::system("command -v pdftoppm > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftoppm not installed";
    // 254 dpi: 10 pixels per millimetre of paper; 1 m of world is 1 mm.
    const std::string prefix = KEL_TEST_OUTPUT_DIR "/plot_render_pdf";
    const std::string cmd = "pdftoppm -r 254 -png -singlefile '" + pdf + "' '" + prefix + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    QImage img(QString::fromStdString(prefix + ".png"));
    ASSERT_FALSE(img.isNull());
    EXPECT_NEAR(img.width(), 1000, 2);
    // The wide stroke at y = 50 m: 25 mm from the top, 5 mm wide on paper
    // (2.5 mm = 25 pixels here to each side).
    const QColor mid = img.pixelColor(500, 250);
    EXPECT_LT(mid.red(), 40);
    EXPECT_GT(mid.blue(), 215);
    EXPECT_LT(img.pixelColor(500, 230).red(), 40);
    EXPECT_LT(img.pixelColor(500, 270).red(), 40);
    const QColor above = img.pixelColor(500, 215);
    EXPECT_GT(above.red(), 215);
    EXPECT_GT(above.green(), 215);
    const QColor empty = img.pixelColor(500, 400);
    EXPECT_GT(empty.red(), 215);
    // The stroke runs from 10 to 90 mm.
    EXPECT_GT(img.pixelColor(50, 250).red(), 215);
    EXPECT_LT(img.pixelColor(150, 250).red(), 40);
}

} // namespace
} // namespace kel

// Fontconfig keeps its configuration for the life of the process; that is
// not a leak of ours.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
