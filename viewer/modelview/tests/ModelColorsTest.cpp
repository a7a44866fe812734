// Height colourings and the colour rules of the figure lists.
#include <gtest/gtest.h>

#include "viewer/modelview/ModelColors.h"

using namespace kel;

namespace {

TEST(ModelColors, GradientRunsFromBlueGreenToRed) {
    EXPECT_EQ(GradientColor(0), (TGlRGB{0, 255, 128})); // m = 150: blue = round(30 * 255 / 60)
    EXPECT_EQ(GradientColor(1), (TGlRGB{255, 0, 0}));
    EXPECT_EQ(GradientColor(0.6), (TGlRGB{255, 255, 0})) << "m = 60: yellow";
    EXPECT_EQ(GradientColor(0.2), (TGlRGB{0, 255, 0})) << "m = 120: green";
    EXPECT_EQ(GradientColor(-3), GradientColor(0)) << "clamped";
}

TEST(ModelColors, EqualHeightsUseTheLowestColour) {
    TVMHeightRange r{50, 50, 1};
    r.SetRecip();
    EXPECT_EQ(r.Recip, 1.0);
    EXPECT_EQ(ElevationColor(cmGradient, 50, r, {}), (TGlRGB{0, 255, 128}));
    EXPECT_EQ(ElevationColor(cmFigure, 50, r, {}), (TGlRGB{0, 255, 128}));
}

TEST(ModelColors, BrightnessHalves) {
    EXPECT_EQ(BrightnessColor(0), (TGlRGB{0, 155, 0}));
    EXPECT_EQ(BrightnessColor(0.495), (TGlRGB{0, 254, 0})); // k = 99
    EXPECT_EQ(BrightnessColor(0.5), (TGlRGB{0, 255, 0}));   // k = 100
    EXPECT_EQ(BrightnessColor(1), (TGlRGB{100, 255, 100}));
}

TEST(ModelColors, LineStyleBandsAtTheirEdges) {
    const std::vector<TVMHeightBand> b = {
        {0, {10, 10, 10}}, {10, {0, 0, 0}}, {20, {200, 100, 0}}, {30, {50, 50, 50}}};
    EXPECT_EQ(BandColor(-5, b), (TGlRGB{10, 10, 10})) << "below all: the first band";
    EXPECT_EQ(BandColor(5, b), (TGlRGB{10, 10, 10})) << "index 0 is not interpolated";
    EXPECT_EQ(BandColor(10, b), (TGlRGB{0, 0, 0})) << "at the edge: band 1";
    EXPECT_EQ(BandColor(15, b), (TGlRGB{100, 50, 0})) << "half way to band 2";
    EXPECT_EQ(BandColor(19.999, b).r, 200);
    EXPECT_EQ(BandColor(30, b), (TGlRGB{50, 50, 50})) << "the last band";
    EXPECT_EQ(BandColor(99, b), (TGlRGB{50, 50, 50}));
}

TEST(ModelColors, GreysInvertOnBlack) {
    EXPECT_EQ(Contrast({0, 0, 0}, true), (TGlRGB{255, 255, 255}));
    EXPECT_EQ(Contrast({100, 100, 100}, true), (TGlRGB{155, 155, 155}));
    EXPECT_EQ(Contrast({100, 100, 101}, true), (TGlRGB{100, 100, 101}));
    EXPECT_EQ(Contrast({0, 0, 0}, false), (TGlRGB{0, 0, 0}));
    EXPECT_EQ(ColorNoToGlRGB(7, true), (TGlRGB{255, 255, 255}));
    EXPECT_EQ(ColorNoToGlRGB(9, false), (TGlRGB{0, 0, 0}));
    EXPECT_EQ(ColorNoToGlRGB(0x3000000 + 0x00FF8040, true), (TGlRGB{0x40, 0x80, 0xFF}));
}

TEST(ModelColors, VertexRulesInOrder) {
    TVMVertexColorCtx ctx;
    ctx.Range = {0, 100, 0.01};
    const int32_t red = 0x010000FF; // style colour 1, RGB red
    ctx.Mode = cmGradient;
    EXPECT_EQ(VertexColor(0x000000FF, 0, 0, ctx), (TGlRGB{0, 0, 255})) << "selected";
    EXPECT_EQ(VertexColor(red, 0, vcFigureColor, ctx), (TGlRGB{255, 0, 0}));
    EXPECT_EQ(VertexColor(red, 100, vcForeground, ctx), (TGlRGB{255, 0, 0})) << "height colour of the top";
    EXPECT_EQ(VertexColor(red, 0, vcForeground | vcNoElevation, ctx), ColorNoToGlRGB(253, true));
    ctx.Mode = cmFigure;
    EXPECT_EQ(VertexColor(0x01000000, 0, vcForeground, ctx), (TGlRGB{255, 255, 255}))
        << "black line on black";
    EXPECT_EQ(VertexColor(0x01FFFFFF, 0, 0, ctx), (TGlRGB{255, 255, 255})) << "white point stays on black";
    EXPECT_EQ(VertexColor(0x01000000, 0, 0, ctx), (TGlRGB{255, 255, 255})) << "black point turns white";
    ctx.BlackBack = false;
    EXPECT_EQ(VertexColor(0x01FFFFFF, 0, 0, ctx), (TGlRGB{0, 0, 0}));
}

} // namespace
