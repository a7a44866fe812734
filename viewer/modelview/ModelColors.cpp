// Height colourings and colour rules of the model viewer.
#include "viewer/modelview/ModelColors.h"

#include "engine/drawing/BrelColor.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {
uint8_t Byte(double v) {
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}
} // namespace

TGlRGB GradientColor(double t) {
    t = std::clamp(t, 0.0, 1.0);
    const long k = std::lround(150 * t);
    const long m = 150 - k;
    TGlRGB c;
    c.r = m <= 60 ? 255 : m <= 120 ? Byte(255 - std::lround((m - 60) * 255.0 / 60)) : 0;
    c.g = m < 60 ? Byte(m * 255.0 / 60) : 255;
    c.b = m >= 120 && m < 180 ? Byte((m - 120) * 255.0 / 60) : 0;
    return c;
}

TGlRGB BrightnessColor(double t) {
    t = std::clamp(t, 0.0, 1.0);
    const long k = std::lround(200 * t);
    if (k <= 99)
        return {0, uint8_t(155 + k), 0};
    return {uint8_t(k - 100), 255, uint8_t(k - 100)};
}

TGlRGB BandColor(double Height, const std::vector<TVMHeightBand>& Bands) {
    if (Bands.empty())
        return {};
    const int n = int(Bands.size());
    int i = 0;
    for (int j = n - 1; j >= 1; --j)
        if (Bands[size_t(j)].Height <= Height) {
            i = j;
            break;
        }
    if (i == 0 || i == n - 1)
        return Bands[size_t(i)].Color;
    const TVMHeightBand& a = Bands[size_t(i)];
    const TVMHeightBand& b = Bands[size_t(i + 1)];
    const double d = b.Height - a.Height;
    const double s = d == 0 ? 0.0 : std::clamp((Height - a.Height) / d, 0.0, 1.0);
    auto mix = [s](uint8_t x, uint8_t y) { return Byte(x + (double(y) - x) * s); };
    return {mix(a.Color.r, b.Color.r), mix(a.Color.g, b.Color.g), mix(a.Color.b, b.Color.b)};
}

TGlRGB ElevationColor(int Mode, double Height, const TVMHeightRange& Range,
                      const std::vector<TVMHeightBand>& Bands) {
    if (Mode == cmLineStyle)
        return BandColor(Height, Bands);
    const double t = std::clamp((Height - Range.Low) * Range.Recip, 0.0, 1.0);
    return Mode == cmBrightness ? BrightnessColor(t) : GradientColor(t);
}

TGlRGB Contrast(TGlRGB c, bool BlackBack) {
    if (BlackBack && c.r == c.g && c.g == c.b)
        return {uint8_t(255 - c.r), uint8_t(255 - c.g), uint8_t(255 - c.b)};
    return c;
}

TGlRGB ColorNoToGlRGB(int32_t ColorNo, bool BlackBack) {
    if (ColorNo == 7 || ColorNo == 9)
        return BlackBack ? TGlRGB{255, 255, 255} : TGlRGB{0, 0, 0};
    if (ColorNo >= 0x3000000 && ColorNo <= 0x3FFFFFF)
        return RGBOf(uint32_t(ColorNo) & 0xFFFFFF);
    return RGBOf(ColorNoToRGB(ColorNo & 0xFF));
}

TGlRGB VertexColor(int32_t c, double z, unsigned Flags, const TVMVertexColorCtx& Ctx) {
    static const std::vector<TVMHeightBand> kNoBands;
    const auto& bands = Ctx.Bands ? *Ctx.Bands : kNoBands;
    const uint32_t u = uint32_t(c);
    if ((u >> 24) == 0)
        return {0, 0, 255}; // selected figure
    if (Flags & vcFigureColor)
        return Contrast(RGBOf(u), Ctx.BlackBack);
    if (!(Flags & vcNoElevation) && (Ctx.Mode == cmGradient || Ctx.Mode == cmBrightness))
        return ElevationColor(Ctx.Mode, z, Ctx.Range, bands);
    if (Ctx.Mode == cmLineStyle)
        return ColorNoToGlRGB(int32_t(u >> 24), Ctx.BlackBack);
    if (Ctx.Mode == cmGradient || Ctx.Mode == cmBrightness)
        return ColorNoToGlRGB(253, Ctx.BlackBack);
    if (Flags & vcForeground)
        return Contrast(RGBOf(u), Ctx.BlackBack);
    TGlRGB p = RGBOf(u);
    if (Ctx.BlackBack && p == TGlRGB{0, 0, 0})
        return {255, 255, 255};
    if (!Ctx.BlackBack && p == TGlRGB{255, 255, 255})
        return {0, 0, 0};
    return p;
}

} // namespace kel
