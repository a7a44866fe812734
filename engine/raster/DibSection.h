#pragma once
// A DIB section: a bottom-up pixel block the program reads and writes
// directly while a device draws into it. Rendering uses 24-bit sections off
// screen: clear to white, draw a figure through Device(), ask HitCheck
// whether any byte changed. Sections also load and save 24-bit BMP files
// and copy rectangles between each other.
//
// The device comes from the device layer's image factory (platform/gdi
// DIBSection.h); between BeginPaintDIB and EndPaintDIB drawing goes to it,
// and every operation that reads the pixels (Clear, HitCheck, CopyRect,
// SaveToFile, EndPaintDIB) first takes the drawn pixels into the block.
// Warnings go to the warning callback (none: silent); the operation then
// returns false and leaves the section as it was.
#include "platform/gdi/DIBSection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

struct TKelRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TKelDIBSection {
public:
    TKelDIBSection() = default;
    ~TKelDIBSection();
    TKelDIBSection(const TKelDIBSection&) = delete;
    TKelDIBSection& operator=(const TKelDIBSection&) = delete;

    // A white-free (zeroed) 24-bit section; false when the size is not
    // 1..32768 a side or memory is short (the section is then absent).
    bool CreateDIB(int width, int height);
    // The same at 1, 4, 8, 16, 24 or 32 bits.
    bool InitDIB(int width, int height, int bitCount);
    void FreeDIB();
    bool ExistDIB() const noexcept { return !FBits.empty(); }
    bool ExistDC() const noexcept { return FDevice != nullptr; }
    // The device that draws into the section (24-bit sections only); a
    // second call keeps the first device. Null when no image factory is
    // installed.
    gdi::TGdiDevice* BeginPaintDIB();
    void EndPaintDIB();

    // Fills every byte of the pixel block.
    void Clear(uint8_t value);
    // True when any 32-bit word of the block is not 0xFFFFFFFF.
    bool HitCheck();
    // Copies the rows of dest (memory rows, the first at Addr) from src's
    // rows of source; overlapping copies inside one section keep their
    // content. Rectangles are cut to both sections.
    void CopyRect(const TKelRect& dest, TKelDIBSection& src, const TKelRect& source);

    // A 24-bit BMP file: "BMPファイルではありません" for another file,
    // "24bpp以外のBMPファイルは読み込めません" for another depth; a short
    // file or a size that cannot be made fails too; the section is kept
    // then. true when the file was taken.
    bool LoadFromFile(const std::string& fileName);
    // "DIBを保持していません" without a section. Writes the section's own
    // depth (with a grey colour table for indexed ones) through the safe
    // saver; false on failure.
    bool SaveToFile(const std::string& fileName);

    uint8_t* Addr() noexcept { return FBits.empty() ? nullptr : FBits.data(); }
    uint8_t* ImageTop() noexcept { return Addr() ? Addr() + size_t(FHeight - 1) * size_t(-FPitch) : nullptr; }
    int Width() const noexcept { return FWidth; }
    int Height() const noexcept { return FHeight; }
    int BitCount() const noexcept { return FBitCount; }
    // Minus the row length: adding it to a row's address gives the row below.
    int Pitch() const noexcept { return FPitch; }
    uint32_t ImageSize() const noexcept { return uint32_t(FBits.size()); }

    using TWarning = std::function<void(const std::string&)>;
    static void SetWarningHandler(TWarning handler);

private:
    void TakeDrawing();
    bool Warn(const std::string& text);

    std::vector<uint8_t> FBits; // bottom row first
    int FWidth = 0, FHeight = 0, FBitCount = 0, FPitch = 0;
    std::unique_ptr<gdi::TDIBSection> FDevice;
};

} // namespace kel
