#include "viewer/roadview/BigBitmap.h"
#include "viewer/roadview/MovieOutput.h"
#include "viewer/roadview/ui/BitmapDevice.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace kel {
namespace {

void EnsureApp() {
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "kel_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

TEST(OutputUi, LineAcrossAStripBorderIsDrawnInBothStrips) {
    EnsureApp();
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

TEST(OutputUi, CaptionTextIsDrawnInsideTheBand) {
    EnsureApp();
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

} // namespace
} // namespace kel
