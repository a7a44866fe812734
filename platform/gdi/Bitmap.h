#pragma once
// A device-independent bitmap held in memory: 1, 4, 8, 16, 24 or 32 bits per
// pixel, rows top-down with the Windows row stride (a multiple of 4 bytes),
// an optional colour table, and its stream form as a Windows BMP file image.
// It stands in for the platform's bitmap class wherever pictures travel in
// files or are built pixel by pixel without a device.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace kel::gdi {

// An allocator whose default construction leaves the bytes as they are: a
// buffer that is copied over whole is not cleared first.
template <class T> struct TNoInitAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = TNoInitAllocator<U>; };
    TNoInitAllocator() = default;
    template <class U> TNoInitAllocator(const TNoInitAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... A> void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};

// A colour-table entry in file order: blue, green, red, reserved.
struct TRgbQuad {
    std::uint8_t rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};
static_assert(sizeof(TRgbQuad) == 4);

class TBitmap {
public:
    TBitmap() = default;
    TBitmap(int width, int height, int bitCount);

    int Width() const noexcept { return FWidth; }
    int Height() const noexcept { return FHeight; }
    int BitCount() const noexcept { return FBitCount; }
    bool Empty() const noexcept { return FWidth <= 0 || FHeight <= 0; }
    // Bytes per row: ((bits x width + 31) div 32) x 4.
    int Stride() const noexcept { return StrideOf(FWidth, FBitCount); }
    static int StrideOf(int width, int bitCount) noexcept;

    // Bits per pixel: 1, 4, 8, 16, 24 or 32; any other count raises EConvertError
    // "No Support BitCount %d". The pixels are cleared to zero.
    void SetPixelFormat(int bitCount);
    // New size; the pixels are cleared to zero.
    void SetSize(int width, int height);
    // Row y counted from the top of the picture.
    std::uint8_t* ScanLine(int y);
    const std::uint8_t* ScanLine(int y) const;
    std::vector<TRgbQuad>& Palette() noexcept { return FPalette; }
    const std::vector<TRgbQuad>& Palette() const noexcept { return FPalette; }

    // 24 and 32 bits: a pixel as a Windows colour value (0x00BBGGRR); others 0.
    std::uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, std::uint32_t color);
    // Fills every pixel of a 24- or 32-bit bitmap with a colour value.
    void Fill(std::uint32_t color);
    // Fills every row, padding included, with one byte.
    void Clear(std::uint8_t fill);

    // Transparency mask: one bit a pixel, a set bit drawn, a clear bit
    // transparent. Enabling only marks it in use; UseMaskData makes it for
    // the current size with every pixel present. A new size drops it.
    bool MaskEnabled() const noexcept { return FMaskEnabled; }
    void SetMaskEnabled(bool on) noexcept { FMaskEnabled = on; }
    void UseMaskData();
    bool HasMaskData() const noexcept { return !FMask.empty(); }
    // True when the mask is not in use (or not made) or outside the image.
    bool GetMaskData(int x, int y) const;
    // Nothing when the mask is not in use or not made.
    void SetMaskData(int x, int y, bool present);
    // The mask bytes as made ((width + 7) div 8 a row, top row first; bit
    // 7 - x mod 8 of byte x div 8), null when no mask is made.
    const std::uint8_t* MaskBits() const noexcept { return FMask.empty() ? nullptr : FMask.data(); }
    std::uint8_t* MaskBits() noexcept { return FMask.empty() ? nullptr : FMask.data(); }
    // Drops the mask buffer; whether the mask is in use stays as it was.
    void ReleaseMaskData() noexcept { FMask.clear(); }

    // BMP file image: 14-byte file header, 40-byte info header, colour
    // table, bottom-up rows. An empty bitmap writes a 0 x 0 image.
    std::vector<std::uint8_t> SaveToBytes() const;
    // The same image's headers and colour table (what precedes the rows),
    // and the byte count of the whole image.
    std::vector<std::uint8_t> BmpHeaderBytes() const;
    std::size_t BmpSize() const noexcept;
    // Reads a BMP file image into a fresh bitmap and takes it on success;
    // EReadError on a short, corrupt or unsupported image (uncompressed
    // 1/4/8/16/24/32 bits only; negative heights are top-down images). Returns
    // the bytes the image took.
    std::size_t LoadFromBytes(const std::uint8_t* data, std::size_t size);

private:
    int FWidth = 0;
    int FHeight = 0;
    int FBitCount = 24;
    std::vector<TRgbQuad> FPalette;
    // Top-down rows; every way of sizing them but the reader clears them.
    std::vector<std::uint8_t, TNoInitAllocator<std::uint8_t>> FBits;
    bool FMaskEnabled = false;
    std::vector<std::uint8_t> FMask; // (width + 7) div 8 bytes a row, top row first
};

} // namespace kel::gdi
