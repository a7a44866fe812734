// The window's output commands on the bundled sample road, under a virtual
// X server so that the window gets a real OpenGL panel.
#include "viewer/roadview/ui/RoadOutput.h"
#include "viewer/roadview/ui/TeskRD00Form.h"
#include "viewer/roadview/ui/tests/TestApp.h"

#include <QApplication>
#include <QImage>
#include <QOpenGLContext>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace kel {
namespace {

namespace fs = std::filesystem;
using test::EnsureApp;
using test::Settle;

TEST(OutputWindow, PictureOfTheSampleRoadAtAGivenSize) {
    EnsureApp();
    QOpenGLContext probe;
    if (!probe.create())
        GTEST_SKIP() << "no OpenGL window system here (run under xvfb-run)";
    if (!fs::exists(KEL_SAMPLE_SCENE))
        GTEST_SKIP() << "the sample scene is not generated";
    auto form = std::make_unique<TTeskRD00Form>();
    form->resize(800, 600);
    form->show();
    Settle();
    form->Init3DBrowser(KEL_SAMPLE_SCENE);
    Settle();
    fs::create_directories(KEL_TEST_OUTPUT_DIR);
    const std::string png = std::string(KEL_TEST_OUTPUT_DIR) + "/roadview-picture.png";
    TRoadOutput out(*form);
    TSavePictureInfo info;
    info.SizeMode = 1;
    info.Width = 1000;
    info.Height = 700;
    out.SavePicture(png, info);
    const QImage img(QString::fromStdString(png));
    ASSERT_EQ(img.width(), 1000);
    ASSERT_EQ(img.height(), 700);
    const QColor sky(0x20, 0xB2, 0xFF);
    EXPECT_EQ(img.pixelColor(2, 2), sky);
    EXPECT_EQ(img.pixelColor(997, 2), sky);
    // The road reaches the off-screen pass (its lists are compiled again in
    // the off-screen context) and crosses the tile rows without a break:
    // the first road pixel of row 511 and of row 512 lie side by side.
    int road = 0;
    for (int y = 0; y < 700; y += 2)
        for (int x = 0; x < 1000; x += 2)
            road += img.pixelColor(x, y) != sky;
    EXPECT_GT(road, 1000 * 700 / 4 / 100);
    auto firstRoad = [&](int y) {
        for (int x = 0; x < 1000; ++x)
            if (img.pixelColor(x, y) != sky)
                return x;
        return -1;
    };
    const int above = firstRoad(511), below = firstRoad(512);
    ASSERT_GE(above, 0);
    ASSERT_GE(below, 0);
    EXPECT_LE(std::abs(above - below), 3);
    // The commands are in the window's menus.
    EXPECT_NE(form->Action("itmSavePicture"), nullptr);
    EXPECT_NE(form->Action("itmPrint"), nullptr);
}

} // namespace
} // namespace kel
