#include "viewer/roadview/BigBitmap.h"
#include "viewer/roadview/MovieOutput.h"
#include "engine/glview/GLOffscreen.h"
#include "engine/glview/GLPanel.h"
#include "viewer/roadview/PrintOutput.h"
#include "viewer/roadview/ui/BitmapDevice.h"
#include "viewer/roadview/ui/RoadOutput.h"

#include <GL/gl.h>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include <QApplication>

#include <gtest/gtest.h>

#include "engine/controls/tests/ui/WidgetApp.h"

namespace kel {
namespace {

TEST(OutputUi, LineAcrossAStripBorderIsDrawnInBothStrips) {
    testing::EnsureWidgetApp();
    InstallBitmapDeviceFactory();
    TBigBitmap bb;
    bb.SetBitmaps(3000, 2000, TBigBitmapPixelFormat::bbpf24bit); // strips of 932 rows
    bb.Canvas().SetPen(0, 1, 0x000000);
    bb.Canvas().MoveTo(100, 900);
    bb.Canvas().LineTo(100, 1000);
    for (int y = 900; y < 1000; ++y)
        ASSERT_EQ(bb.Canvas().GetPixel(100, y), 0u) << y;
    EXPECT_EQ(bb.Canvas().GetPixel(101, 931), 0xFFFFFFu);
    EXPECT_EQ(bb.Canvas().GetPixel(100, 1000), 0xFFFFFFu); // the end pixel is left out
}

TEST(OutputUi, ShapesAcrossStripsJoinAsOnOneImage) {
    testing::EnsureWidgetApp();
    InstallBitmapDeviceFactory();
    // The same shapes on a picture of strips and on one strip of the same size.
    auto draw = [](TBigBitmap& bb) {
        bb.Canvas().SetBrushColor(0x00FF00);
        bb.Canvas().SetPen(0, 3, 0x0000FF);
        bb.Canvas().Ellipse(40, 880, 300, 990);
        bb.Canvas().Pie(400, 850, 600, 1050, 600, 950, 400, 950);
        bb.Canvas().RoundRect(700, 900, 900, 960, 20, 20);
    };
    TBigBitmap strips;
    strips.SetBitmaps(3000, 1100, TBigBitmapPixelFormat::bbpf24bit); // strips of 932 rows
    ASSERT_EQ(strips.StripCount(), 2);
    draw(strips);
    TBigBitmap one;
    one.SetBitmaps(1000, 1100, TBigBitmapPixelFormat::bbpf24bit); // one strip
    ASSERT_EQ(one.StripCount(), 1);
    draw(one);
    int differ = 0, drawn = 0;
    for (int y = 840; y < 1060; ++y)
        for (int x = 0; x < 1000; ++x) {
            differ += strips.Canvas().GetPixel(x, y) != one.Canvas().GetPixel(x, y);
            drawn += one.Canvas().GetPixel(x, y) != 0xFFFFFFu;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(drawn, 20000);
    EXPECT_EQ(strips.Canvas().GetPixel(170, 932), 0x00FF00u); // inside the ellipse, first row of strip 2
}

TEST(OutputUi, CaptionTextIsDrawnInsideTheBand) {
    testing::EnsureWidgetApp();
    InstallBitmapDeviceFactory();
    gdi::TBitmap frame(200, 50, 24);
    frame.Fill(0x000000);
    DrawCaptionBand(frame, 0, 10, 120, 16, "線形:A");
    int dark = 0;
    for (int y = 10; y < 26; ++y)
        for (int x = 0; x < 120; ++x)
            dark += frame.Pixel(x, y) == 0;
    EXPECT_GT(dark, 0);  // text pixels in black over the lightened band
    EXPECT_EQ(frame.Pixel(150, 15), 0u);          // right of the band untouched
    EXPECT_EQ(frame.Pixel(110, 24), 0x7F7F7Fu);  // lightened band
}

void PaintRed(TGLPanelBase&, bool) {
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

TEST(OutputUi, PrintFillsThePageCentredInPrinterPixels) {
    testing::EnsureWidgetApp();
    if (!TEglOffscreen::Available())
        GTEST_SKIP() << "no off-screen OpenGL";
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("s45prn_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string pdf = (dir / "p.pdf").string();
    TOffscreenGLPanel panel(800, 600);
    panel.OnPaint = PaintRed;
    TPanelOffscreenView view(panel);
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        printer.setResolution(100);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        PrintViewOn(printer, view, nullptr, 0, 800, 600);
    }
    const std::string png = (dir / "p").string();
    ASSERT_EQ(std::system(("pdftoppm -r 100 -png -singlefile '" + pdf + "' '" + png + "'").c_str()), 0);
    QImage img(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(img.isNull());
    // A4 at 100 DPI is 827 x 1169 pixels: the 800 x 600 view fills the width
    // (827 x 620) centred vertically.
    const TBounds want = PrintPlacement(img.width(), img.height(), 800, 600);
    int top = -1, bottom = -1, left = img.width(), right = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60) {
                if (top < 0)
                    top = y;
                bottom = y;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    EXPECT_NEAR(top, want.Top, 2);
    EXPECT_NEAR(bottom + 1, want.Top + want.Height, 2);
    EXPECT_NEAR(left, want.Left, 2);
    EXPECT_NEAR(right + 1, want.Left + want.Width, 2);
    fs::remove_all(dir);
}

} // namespace
} // namespace kel
