/*
 * Reduces 24-bit colours to a small palette. Pixels are gathered into a grid of cubes, Prepare
 * turns their sums into mean colours, Cut splits the cube array recursively in place and writes
 * the palette, and Finish fills the table that GetColorIndex reads. Prepare overwrites the sums
 * and may move the cubes, so one object serves one histogram and one quantization. The YUV flag
 * has to stay the same from the first counted pixel to the last lookup.
 */
#include "engine/raster/KelDibMedianCut.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

int Round255(double v) noexcept {
    const int r = int(std::trunc(v + 0.5));
    return std::clamp(r, 0, 255);
}

int64_t Channel(const TMcMedianCutCube& c, int ch) noexcept {
    return ch == 0 ? c.Red : ch == 1 ? c.Green : c.Blue;
}

} // namespace

// The weights of cb and of cr each sum to zero, so a grey input leaves just the 127.5 offset,
// which YccToRgb subtracts again.
void TMcMedianCut::RgbToYcc(int r, int g, int b, int& y, int& cb, int& cr) noexcept {
    y = Round255(0.299 * r + 0.587 * g + 0.114 * b);
    cb = Round255(-0.16874 * r - 0.33126 * g + 0.5 * b + 127.5);
    cr = Round255(0.5 * r - 0.41869 * g - 0.08131 * b + 127.5);
}

void TMcMedianCut::YccToRgb(int y, int cb, int cr, int& r, int& g, int& b) noexcept {
    r = Round255(y + 1.402 * (cr - 127.5));
    g = Round255(y - 0.34414 * (cb - 127.5) - 0.71414 * (cr - 127.5));
    b = Round255(y + 1.772 * (cb - 127.5));
}

TMcMedianCut::TMcMedianCut() : FHistogram(new TMcMedianCutCube[kCubes]()), FColorConvertTable(kCubes, 0) {
    // Index remembers the home cell, because Prepare and Cut reorder the array and Finish must
    // find the way back.
    for (int i = 0; i < kCubes; ++i)
        FHistogram[size_t(i)].Index = i;
}

// In YUV mode the outputs are Y, Cb and Cr, and the cube fields Red, Green and Blue then hold
// these. The third channel gets the coarser grid step of 8.
void TMcMedianCut::Channels(const uint8_t* bgr, int& c1, int& c2, int& c3) const noexcept {
    if (FYUV)
        RgbToYcc(bgr[2], bgr[1], bgr[0], c1, c2, c3);
    else {
        c1 = bgr[2];
        c2 = bgr[1];
        c3 = bgr[0];
    }
}

void TMcMedianCut::AddColor(const uint8_t* bgr) {
    int c1, c2, c3;
    Channels(bgr, c1, c2, c3);
    TMcMedianCutCube& c = FHistogram[size_t(CubeOf(c1, c2, c3))];
    ++c.NumPixels;
    // Just the bits below the grid step are summed; Prepare adds the step back. Red 203 goes to
    // step 50 with remainder 3, and 4 * 50 + 3 is 203 again.
    c.Red += c1 & 3;
    c.Green += c2 & 3;
    c.Blue += c3 & 7;
}

void TMcMedianCut::BuildHistogram(const TKelDib& src) {
    if (src.BitCount() != 24)
        throw EKelDibError("色数が異なります");
    for (int y = 0; y < src.Height(); ++y) {
        const uint8_t* row = src.ScanLine(y);
        for (int x = 0; x < src.Width(); ++x)
            AddColor(row + 3 * x);
    }
}

void TMcMedianCut::Prepare(bool shrinkCubes, size_t& count) {
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j)
            for (int k = 0; k < 32; ++k) {
                TMcMedianCutCube& c = FHistogram[size_t(i * 2048 + j * 32 + k)];
                if (c.NumPixels > 0) {
                    c.Red = c.Red / c.NumPixels + 4 * i;
                    c.Green = c.Green / c.NumPixels + 4 * j;
                    c.Blue = c.Blue / c.NumPixels + 8 * k;
                } else {
                    // An empty cube gets its centre as colour, so that it can still join a group
                    // when shrinkCubes is false.
                    c.Red = 4 * i + 2;
                    c.Green = 4 * j + 2;
                    c.Blue = 8 * k + 4;
                }
            }
    FNumColors = 0;
    count = kCubes;
    if (shrinkCubes) {
        // Occupied cubes to the front, in grid order.
        auto* h = FHistogram.get();
        count = size_t(
            std::stable_partition(h, h + kCubes, [](const TMcMedianCutCube& c) { return c.NumPixels > 0; }) -
            h);
    }
}

// Reorders h[first, last) in place. The upper part of a split can be empty; that call returns at
// once and the other goes on with the same cubes, so it is the depth limit that ends the
// recursion.
void TMcMedianCut::Cut(size_t first, size_t last, int depth, int maxDepth, bool byVariance) {
    if (first >= last)
        return;
    TMcMedianCutCube* h = FHistogram.get();
    int64_t mn[3] = {INT64_MAX, INT64_MAX, INT64_MAX}, mx[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
    int64_t sum[3] = {0, 0, 0}, plain[3] = {0, 0, 0};
    double sq[3] = {0, 0, 0};
    int64_t n = 0;
    for (size_t i = first; i < last; ++i) {
        const TMcMedianCutCube& c = h[i];
        for (int ch = 0; ch < 3; ++ch) {
            const int64_t v = Channel(c, ch);
            mn[ch] = std::min(mn[ch], v);
            mx[ch] = std::max(mx[ch], v);
            sum[ch] += int64_t(c.NumPixels) * v;
            plain[ch] += v;
            sq[ch] += double(c.NumPixels) * double(v) * double(v);
        }
        n += c.NumPixels;
    }
    int64_t mean[3];
    for (int ch = 0; ch < 3; ++ch)
        mean[ch] = n > 0 ? sum[ch] / n : plain[ch] / int64_t(last - first);
    if (depth >= maxDepth || n == 0 || FNumColors >= 256) {
        int r = int(mean[0]), g = int(mean[1]), b = int(mean[2]);
        // YccToRgb takes its inputs by value, so r, g and b can be source and target at once.
        if (FYUV)
            YccToRgb(r, g, b, r, g, b);
        const int idx = std::min(FNumColors, 255);
        FColors[size_t(idx)] = gdi::TRgbQuad{uint8_t(b), uint8_t(g), uint8_t(r), 0};
        for (size_t i = first; i < last; ++i)
            h[i].ColorIndex = uint32_t(idx);
        if (FNumColors < 256)
            ++FNumColors;
        return;
    }
    int ch;
    if (!byVariance) {
        // In RGB mode ranges of 100, 90 and 120 become 120, 126 and 120, so green is cut.
        const double wr = FYUV ? 1.0 : 1.2, wg = FYUV ? 1.0 : 1.4;
        const double r = double(mx[0] - mn[0]) * wr, g = double(mx[1] - mn[1]) * wg,
                     b = double(mx[2] - mn[2]);
        ch = (r >= g && r >= b) ? 0 : (g >= r && g >= b) ? 1 : 2;
    } else {
        double var[3];
        for (int c = 0; c < 3; ++c)
            var[c] = sq[c] / double(n) - double(mean[c]) * double(mean[c]);
        ch = (3 * var[0] >= 4 * var[1] && 3 * var[0] >= 2 * var[2])   ? 0
             : (4 * var[1] >= 3 * var[0] && 3 * var[1] >= 2 * var[2]) ? 1
                                                                      : 2;
    }
    // The mean is truncated and cubes equal to it go down: 10 and 13 with one pixel each give 11,
    // so 10 goes to the lower part and 13 to the upper.
    const int64_t m = mean[ch];
    TMcMedianCutCube* mid =
        std::partition(h + first, h + last, [&](const TMcMedianCutCube& c) { return Channel(c, ch) <= m; });
    const size_t split = size_t(mid - h);
    // The order of the calls decides the palette order: the upper part gets the smaller indices
    // here, the lower part in variance mode.
    if (!byVariance) {
        Cut(split, last, depth + 1, maxDepth, byVariance);
        Cut(first, split, depth + 1, maxDepth, byVariance);
    } else {
        Cut(first, split, depth + 1, maxDepth, byVariance);
        Cut(split, last, depth + 1, maxDepth, byVariance);
    }
}

void TMcMedianCut::Finish(size_t count) {
    // Clearing first gives the cubes beyond count index 0.
    std::fill(FColorConvertTable.begin(), FColorConvertTable.end(), uint8_t(0));
    for (size_t i = 0; i < count; ++i)
        FColorConvertTable[size_t(FHistogram[i].Index)] = uint8_t(FHistogram[i].ColorIndex);
}

void TMcMedianCut::QuantColor(int maxDepth, bool shrinkCubes) {
    size_t count = 0;
    Prepare(shrinkCubes, count);
    // Depth 8 gives at most 256 groups, as many as a palette byte can address; 12 acts as 8.
    Cut(0, count, 0, std::clamp(maxDepth, 0, 8), false);
    Finish(count);
}

void TMcMedianCut::QuantColorByVariance(int maxDepth, bool shrinkCubes) {
    size_t count = 0;
    Prepare(shrinkCubes, count);
    Cut(0, count, 0, std::clamp(maxDepth, 0, 8), true);
    Finish(count);
}

uint8_t TMcMedianCut::GetColorIndex(const uint8_t* bgr) const {
    int c1, c2, c3;
    Channels(bgr, c1, c2, c3);
    return FColorConvertTable[size_t(CubeOf(c1, c2, c3))];
}

void CreateFromMedianCut(TKelDib& dib, int width, int height, const TMcMedianCut& mc) {
    CreateDIB(dib, width, height, 8, true);
    auto& pal = dib.Palette();
    pal.resize(size_t(std::max(mc.NumColors(), 1)));
    for (int i = 0; i < mc.NumColors(); ++i)
        pal[size_t(i)] = mc.Colors(i);
}

int QuantizeMedianCut(TKelDib& dst, const TKelDib& src, int maxDepth) {
    if (maxDepth < 0 || src.BitCount() != 24 || src.Empty())
        return 0;
    auto mc = std::make_unique<TMcMedianCut>();
    mc->BuildHistogram(src);
    mc->QuantColor(maxDepth, true);
    // Built apart from dst, since dst and src may be the same image and src is read up to the last
    // row.
    TKelDib out;
    CreateFromMedianCut(out, src.Width(), src.Height(), *mc);
    for (int y = 0; y < src.Height(); ++y) {
        const uint8_t* in = src.ScanLine(y);
        uint8_t* o = out.ScanLine(y);
        for (int x = 0; x < src.Width(); ++x)
            o[x] = mc->GetColorIndex(in + 3 * x);
    }
    out.SetMaskEnabled(dst.MaskEnabled());
    dst = std::move(out);
    return 1;
}

} // namespace kel
