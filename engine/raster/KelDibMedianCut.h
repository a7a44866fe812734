#pragma once
// Median-cut colour reduction of 24-bit images to at most 256 colours: a
// histogram in a fixed grid of 64 x 64 x 32 colour cubes (each keeps its
// pixels' count and the sums of their low bits, so its mean colour is
// exact), cut recursively at the mean of the widest (or most varied)
// channel down to a depth, one palette colour per final group, and a table
// of all cubes that answers a colour's palette index. An optional YUV
// mode does the same in YCbCr.
//
// Calling order: BuildHistogram (or AddColor per pixel), QuantColor or
// QuantColorByVariance once, then GetColorIndex and Colors.
#include "engine/raster/KelDib.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

#pragma pack(push, 1)
struct TMcMedianCutCube {
    uint32_t ColorIndex = 0;
    int32_t Index = 0;
    uint32_t NumPixels = 0;
    int64_t Red = 0, Green = 0, Blue = 0;
};
#pragma pack(pop)
static_assert(sizeof(TMcMedianCutCube) == 36);

class TMcMedianCut {
public:
    static constexpr int kCubes = 64 * 64 * 32;
    TMcMedianCut();

    bool YUV() const noexcept { return FYUV; }
    void SetYUV(bool v) noexcept { FYUV = v; }
    // One pixel as blue, green, red bytes.
    void AddColor(const uint8_t* bgr);
    // Every pixel of a 24-bit image; others raise EKelDibError.
    void BuildHistogram(const TKelDib& src);
    // maxDepth 0..8 (at most 2^maxDepth colours); shrinkCubes: only cubes
    // that hold pixels take part (empty ones answer index 0).
    void QuantColor(int maxDepth, bool shrinkCubes);
    void QuantColorByVariance(int maxDepth, bool shrinkCubes);
    uint8_t GetColorIndex(const uint8_t* bgr) const;
    int NumColors() const noexcept { return FNumColors; }
    gdi::TRgbQuad Colors(int idx) const { return FColors[size_t(idx & 255)]; }

    static void RgbToYcc(int r, int g, int b, int& y, int& cb, int& cr) noexcept;
    static void YccToRgb(int y, int cb, int cr, int& r, int& g, int& b) noexcept;

private:
    int CubeOf(int c1, int c2, int c3) const noexcept {
        return (c1 >> 2) * 2048 + (c2 >> 2) * 32 + (c3 >> 3);
    }
    void Channels(const uint8_t* bgr, int& c1, int& c2, int& c3) const noexcept;
    void Prepare(bool shrinkCubes, size_t& count);
    void Cut(size_t first, size_t last, int depth, int maxDepth, bool byVariance);
    void Finish(size_t count);

    std::unique_ptr<TMcMedianCutCube[]> FHistogram;
    std::vector<uint8_t> FColorConvertTable;
    int FNumColors = 0;
    gdi::TRgbQuad FColors[256] = {};
    bool FYUV = false;
};

// The image becomes an 8-bit image of the given size with the palette of
// the median cut.
void CreateFromMedianCut(TKelDib& dib, int width, int height, const TMcMedianCut& mc);
// dst := src reduced to at most 2^maxDepth colours (8 bits, palette).
// Returns 0 without change when maxDepth < 0 or src is not 24-bit, else 1.
int QuantizeMedianCut(TKelDib& dst, const TKelDib& src, int maxDepth);

} // namespace kel
