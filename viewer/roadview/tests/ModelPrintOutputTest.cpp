#include "viewer/roadview/ModelOutput.h"
#include "viewer/roadview/PrintOutput.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

TEST(ModelOutput, SceneFileByExactExtensionAndConverterFlags) {
    EXPECT_EQ(ModelConversionFlags(1), 1216);
    EXPECT_EQ(ModelConversionFlags(2), 704);
    EXPECT_EQ(ModelConversionFlags(3), 192);
    EXPECT_EQ(ModelConversionFlags(0), 192);
    EXPECT_TRUE(IsSceneFileName("a/b.orv3d"));
    EXPECT_FALSE(IsSceneFileName("a/b.ORV3D")); // capitals go to the drawing converter
    EXPECT_FALSE(IsSceneFileName("a/b.dwg"));
    EXPECT_FALSE(IsSceneFileName("a/b.orv3d.dxf"));
}

TEST(ModelOutput, DriveLinePointsEveryMetreAndAtTheEnd) {
    const auto pts = AddDriveLinePoints({{0.0, 2.5}}, 1.2, [](std::size_t, double l) {
        return TDriveLinePoint{l, 2 * l, 10.0};
    });
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_DOUBLE_EQ(pts[0].x, 0.0);
    EXPECT_DOUBLE_EQ(pts[1].x, 1.0);
    EXPECT_DOUBLE_EQ(pts[2].x, 2.0);
    EXPECT_DOUBLE_EQ(pts[3].x, 2.5);
    EXPECT_DOUBLE_EQ(pts[3].z, 11.2);
}

TEST(PrintOutput, PlacementFitsAndCentres) {
    // 800 x 600 on 4,800 x 6,800: k = 6, 4,800 x 3,600 at (0, 1,600).
    EXPECT_EQ(PrintPlacement(4800, 6800, 800, 600), (TBounds{0, 1600, 4800, 3600}));
    TBounds b1, b2;
    const TBounds p = PrintPlacement(4800, 6800, 800, 600);
    ASSERT_TRUE(GetDivBounds(0, p.Width, p.Height, b1, b2));
    EXPECT_EQ(b1.Left + p.Left, 0);
    EXPECT_EQ(b1.Top + p.Top, 2500);
    EXPECT_EQ(b2.Left + p.Left, 2400);
    EXPECT_EQ(b1.Width, 2400);
    EXPECT_EQ(b1.Height, 1800);
    EXPECT_EQ(PrintJobTitle("道路A"), "Velmar 画面印刷 [道路A]");
}

TEST(PrintOutput, OpenGLInfoLines) {
    TGLInfo i;
    i.Vendor = "V";
    i.Renderer = "llvmpipe";
    i.Version = "4.5";
    i.DriverType = 2;
    i.ColorBits = 24;
    i.DepthBits = 24;
    i.MaxTextureSize = 8192;
    const std::string t = OpenGLInfoText(i);
    EXPECT_EQ(t, "GL_VENDOR   = \"V\"\nGL_RENDERER = \"llvmpipe\"\nGL_VERSION  = \"4.5\"\n"
                 "----------------------------------------\nDRIVER = GENERIC\nCOLORBITS = 24\n"
                 "GL_DEPTH_BITS = 24\nGL_MAX_TEXTURE_SIZE = 8192");
    i.DriverType = 0;
    i.Debug = true;
    i.Versions[0] = true;
    const std::string d = OpenGLInfoText(i);
    EXPECT_NE(d.find("DRIVER = ICD"), std::string::npos);
    EXPECT_NE(d.find("GL_VERSION_1_0 = True\nGL_VERSION_1_1 = False"), std::string::npos);
    EXPECT_EQ(d.find("GL_VERSION_1_6"), std::string::npos);
}

} // namespace
} // namespace kel
