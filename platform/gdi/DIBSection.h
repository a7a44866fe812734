#pragma once
// The off-screen bitmap of hit tests: a white-cleared image of a given size
// with a memory device that draws into it and a check for drawn pixels. The
// device layer has no image backend of its own: a toolkit backend installs
// the factory (the Qt backend in platform/gdi/qt), tests may install theirs.
#include "platform/gdi/GdiDevice.h"

#include <cstdint>
#include <memory>

namespace kel::gdi {

class TDIBSection {
public:
    TDIBSection(const TDIBSection&) = delete;
    TDIBSection& operator=(const TDIBSection&) = delete;
    virtual ~TDIBSection() = default;

    int Width() const noexcept { return FWidth; }
    int Height() const noexcept { return FHeight; }
    // The memory device that draws into the image (pixel (0, 0) top left).
    virtual TGdiDevice* Device() noexcept = 0;
    // Finishes pending drawing and sets every colour byte to value (255:
    // white).
    virtual void Clear(std::uint8_t value) = 0;
    // Finishes pending drawing; true when any pixel is not pure white (RGB
    // other than 0xFFFFFF).
    virtual bool HitCheck() = 0;
    // Finishes pending drawing; true when any pixel of the rectangle (left,
    // top inclusive, right, bottom exclusive, cut to the image) is not white.
    virtual bool HitCheckRect(int left, int top, int right, int bottom) = 0;
    // Finishes pending drawing and whitens the rectangle only (same bounds).
    virtual void ClearRect(int left, int top, int right, int bottom) = 0;
    // Row y of the image as 32-bit pixels whose low 24 bits are the RGB
    // value (0xFFFFFF white), valid until the next drawing; call Flush first.
    virtual const std::uint32_t* ScanLine32(int y) = 0;
    // Finishes pending drawing so that ScanLine32 shows it.
    virtual void Flush() = 0;

protected:
    TDIBSection(int width, int height) : FWidth(width), FHeight(height) {}

private:
    int FWidth;
    int FHeight;
};

// Makes a white image of width x height pixels (both at least 1), or null.
using TDIBSectionFactory = std::unique_ptr<TDIBSection> (*)(int width, int height);
// The installed factory's image, or null when no factory is installed or
// the size is outside 1..32768.
std::unique_ptr<TDIBSection> CreateDIBSection(int width, int height);
// Installs a factory (null removes it); returns the one before.
TDIBSectionFactory SetDIBSectionFactory(TDIBSectionFactory factory) noexcept;
bool HasDIBSectionFactory() noexcept;

} // namespace kel::gdi
