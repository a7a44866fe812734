/*
 * Owns a zero-filled pixel block described by a bitmap header and copies it into a TBitmap. A
 * record is created, drawn into, copied and then freed; BMPH and Pixels point to the same block.
 */
#include "platform/gdi/DIBUtils.h"

#include "platform/sys/KelError.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace kel::gdi {

namespace {
constexpr int kMaxSide = 32768;
}

int DIBStride(const TDIBSectionRec& rec) {
    return TBitmap::StrideOf(rec.bmiHeader.biWidth, rec.bmiHeader.biBitCount);
}

void CreateDIBSectionRec(int width, int height, TDIBSectionRec& rec) {
    // Releases the block of an earlier use, so the record must have been initialised: BMPH is
    // either null or a block from here.
    FreeDIBSectionRec(rec);
    rec.bmiHeader.biSize = 40;
    rec.bmiHeader.biWidth = width;
    rec.bmiHeader.biHeight = height;
    rec.bmiHeader.biPlanes = 1;
    rec.bmiHeader.biBitCount = 24;
    rec.bmiHeader.biCompression = 0;
    // The header is already filled at this point, so a refused size can still be read from it
    // while BMPH stays null.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return;
    const std::size_t bytes = static_cast<std::size_t>(DIBStride(rec)) * static_cast<std::size_t>(height);
    void* block = std::calloc(bytes, 1);
    if (!block)
        return;
    rec.BMPH = block;
    rec.Pixels = static_cast<std::uint8_t*>(block);
    rec.bmiHeader.biSizeImage = static_cast<std::uint32_t>(bytes);
}

void FreeDIBSectionRec(TDIBSectionRec& rec) {
    std::free(rec.BMPH);
    // Nulls BMPH as well, so freeing the same record again does nothing.
    rec = TDIBSectionRec{};
}

void CopyDIBSectionToBitmap(TBitmap& bmp, const TDIBSectionRec& rec) {
    const int bits = rec.bmiHeader.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        throw EConvertError("No Support BitCount " + std::to_string(bits));
    const int w = rec.bmiHeader.biWidth;
    const bool bottomUp = rec.bmiHeader.biHeight > 0;
    const int h = bottomUp ? rec.bmiHeader.biHeight : -rec.bmiHeader.biHeight;
    bmp.SetPixelFormat(bits);
    // Without pixels the bitmap becomes 0 x 0 but keeps the format and colour table.
    bmp.SetSize(rec.Pixels ? w : 0, rec.Pixels ? h : 0);
    if (bits <= 8)
        for (std::size_t i = 0; i < bmp.Palette().size(); ++i)
            bmp.Palette()[i] = rec.bmiColors[i];
    if (!rec.Pixels)
        return;
    const std::size_t stride = static_cast<std::size_t>(DIBStride(rec));
    for (int y = 0; y < h; ++y) {
        const int src = bottomUp ? h - 1 - y : y;
        // Both sides take their row length from StrideOf with equal width and bits, so whole rows
        // fit, padding included.
        std::memcpy(bmp.ScanLine(y), rec.Pixels + stride * static_cast<std::size_t>(src), stride);
    }
}

} // namespace kel::gdi
