#pragma once
// Colours of the model viewer: the height colourings of the four colour
// modes, the contrast rule against the background, colour numbers to
// OpenGL colours and the per-vertex colour rules of the figure lists.
#include <cstdint>
#include <vector>

namespace kel {

struct TGlRGB {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const TGlRGB&, const TGlRGB&) = default;
};

// Colour modes: 0 figure colours, 1 height gradient, 2 height brightness,
// 3 line-style gradient.
enum TVMColorMode : int { cmFigure = 0, cmGradient = 1, cmBrightness = 2, cmLineStyle = 3 };

// One height band of the line-style gradient (sorted by height).
struct TVMHeightBand {
    double Height = 0;
    TGlRGB Color;
};

// The height range of a build: lowest, highest, reciprocal of the range.
struct TVMHeightRange {
    double Low = 0, High = 0, Recip = 1;
    // The reciprocal of High - Low, 1 for an empty range.
    void SetRecip() { Recip = High - Low == 0 ? 1.0 : 1.0 / (High - Low); }
};

// Colour of a height by mode (modes 0 and 1 share the gradient).
TGlRGB ElevationColor(int Mode, double Height, const TVMHeightRange& Range,
                      const std::vector<TVMHeightBand>& Bands);
TGlRGB GradientColor(double t);
TGlRGB BrightnessColor(double t);
TGlRGB BandColor(double Height, const std::vector<TVMHeightBand>& Bands);

// Greys (equal components) inverted on a black background.
TGlRGB Contrast(TGlRGB c, bool BlackBack);
// A platform colour value (red in the low byte) as a triple.
inline TGlRGB RGBOf(uint32_t c) {
    return {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)};
}
// Colour numbers 7 and 9 give the foreground (black, white on black);
// direct colours their low 24 bits; any other number the engine's colour of
// its low byte.
TGlRGB ColorNoToGlRGB(int32_t ColorNo, bool BlackBack);

// The rules that colour one vertex of a figure list.
struct TVMVertexColorCtx {
    int Mode = cmGradient;
    bool BlackBack = true;
    TVMHeightRange Range;
    const std::vector<TVMHeightBand>* Bands = nullptr;
};
enum : unsigned { vcNoElevation = 1, vcFigureColor = 2, vcForeground = 4 };
// c: the colour value (low 24 bits RGB, high byte the line-style colour
// number, 0 for a selected figure); z: the vertex's height.
TGlRGB VertexColor(int32_t c, double z, unsigned Flags, const TVMVertexColorCtx& Ctx);

} // namespace kel
