#pragma once
// Row adapters: one view of the rows of a memory buffer, a bitmap or an
// image (row 0 at the top), and the pixel copies between two of them with
// three-byte blue-green-red and four-byte blue-green-red-alpha pixels.
//
// A copy needs both adapters of the same size ("<name>: サイズが異なる"
// otherwise) and rows long enough for the pixels it moves: a bitmap of
// fewer bits per pixel or a buffer stride shorter than a row of pixels is
// refused ("<name>: 行の長さが足りない") instead of being written past.
#include "engine/raster/DibResample.h"

#include <cstdint>
#include <vector>

namespace kel {

class TKelCustomScanline {
public:
    virtual ~TKelCustomScanline() = default;
    // Address of row y, row 0 at the top; ERangeError outside the rows.
    virtual uint8_t* GetScanline(int y) = 0;
    virtual int GetHeight() const { return 0; }
    virtual int GetWidth() const { return 0; }
    // Bytes a row holds.
    virtual int64_t GetRowBytes() const = 0;

    bool SameSize(const TKelCustomScanline& other) const;
    // This adapter's rows from src's: three bytes to three, three to four
    // (alpha 255), four to three (alpha dropped), four to four.
    void BGRtoBGR(TKelCustomScanline& src);
    void BGRtoBGRA(TKelCustomScanline& src);
    void BGRAtoBGR(TKelCustomScanline& src);
    void BGRAtoBGRA(TKelCustomScanline& src);

private:
    void Convert(TKelCustomScanline& src, int srcBytes, int dstBytes, const char* name);
};

// Rows of a memory buffer: memory row i starts at buf + i x stride and is
// row i with keepScanlineOrder, row height - 1 - i otherwise (a bottom-up
// buffer). The buffer stays the caller's.
class TBufferScanline : public TKelCustomScanline {
public:
    // A negative size, or a null buffer with rows, raises ERangeError.
    void Init(void* buf, int width, int height, int stride, bool keepScanlineOrder);
    uint8_t* GetScanline(int y) override;
    int GetHeight() const override { return FHeight; }
    int GetWidth() const override { return FWidth; }
    int64_t GetRowBytes() const override { return FStride; }

private:
    int FWidth = 0, FHeight = 0;
    int64_t FStride = 0;
    std::vector<uint8_t*> FScanLine;
};

// Rows, width and height of a bitmap or an image (not owned).
class TBitmapScanline : public TKelCustomScanline {
public:
    void Init(gdi::TBitmap& bmp) { FBmp = &bmp; }
    uint8_t* GetScanline(int y) override;
    int GetHeight() const override { return FBmp ? FBmp->Height() : 0; }
    int GetWidth() const override { return FBmp ? FBmp->Width() : 0; }
    int64_t GetRowBytes() const override { return FBmp ? FBmp->Stride() : 0; }

private:
    gdi::TBitmap* FBmp = nullptr;
};
// The image is a bitmap: its adapter is the bitmap's.
using TKelDibScanline = TBitmapScanline;

} // namespace kel
