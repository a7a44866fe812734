#include "engine/raster/KelScanline.h"

#include "platform/sys/KelError.h"

#include <cstdlib>
#include <string>

namespace kel {

bool TKelCustomScanline::SameSize(const TKelCustomScanline& other) const {
    return GetWidth() == other.GetWidth() && GetHeight() == other.GetHeight();
}

void TKelCustomScanline::Convert(TKelCustomScanline& src, int srcBytes, int dstBytes, const char* name) {
    if (!SameSize(src))
        throw EKelError(std::string(name) + ": サイズが異なる");
    const int w = GetWidth(), h = GetHeight();
    if (w <= 0 || h <= 0)
        return;
    if (src.GetRowBytes() < int64_t(w) * srcBytes || GetRowBytes() < int64_t(w) * dstBytes)
        throw EKelError(std::string(name) + ": 行の長さが足りない");
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src.GetScanline(y);
        uint8_t* d = GetScanline(y);
        for (int x = 0; x < w; ++x, s += srcBytes, d += dstBytes) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            if (dstBytes == 4)
                d[3] = srcBytes == 4 ? s[3] : 255;
        }
    }
}

void TKelCustomScanline::BGRtoBGR(TKelCustomScanline& src) {
    Convert(src, 3, 3, "BGRtoBGR");
}
void TKelCustomScanline::BGRtoBGRA(TKelCustomScanline& src) {
    Convert(src, 3, 4, "BGRtoBGRA");
}
void TKelCustomScanline::BGRAtoBGR(TKelCustomScanline& src) {
    Convert(src, 4, 3, "BGRAtoBGR");
}
void TKelCustomScanline::BGRAtoBGRA(TKelCustomScanline& src) {
    Convert(src, 4, 4, "BGRAtoBGRA");
}

void TBufferScanline::Init(void* buf, int width, int height, int stride, bool keepScanlineOrder) {
    if (width < 0 || height < 0 || (!buf && height > 0))
        throw ERangeError("TBufferScanline: invalid buffer");
    FScanLine.assign(size_t(height), nullptr);
    uint8_t* base = static_cast<uint8_t*>(buf);
    for (int i = 0; i < height; ++i) {
        const int row = keepScanlineOrder ? i : height - 1 - i;
        FScanLine[size_t(row)] = base + int64_t(i) * stride;
    }
    FWidth = width;
    FHeight = height;
    FStride = std::abs(int64_t(stride));
}

uint8_t* TBufferScanline::GetScanline(int y) {
    if (y < 0 || y >= FHeight)
        throw ERangeError("TBufferScanline: row out of range");
    return FScanLine[size_t(y)];
}

uint8_t* TBitmapScanline::GetScanline(int y) {
    if (!FBmp)
        throw ERangeError("TBitmapScanline: no bitmap");
    return FBmp->ScanLine(y);
}

} // namespace kel
