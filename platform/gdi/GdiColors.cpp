/*
 * Creates and deletes palette objects and keeps a process-wide table of system colours that starts
 * with defaults and can be overwritten entry by entry.
 */
#include "platform/gdi/GdiColors.h"

#include <array>

namespace kel::gdi {

HPALETTE CreatePalette(const TLogPalette& log) {
    if (log.palPalEntry.empty())
        return nullptr;
    // Copies the entries, so log may go away; the caller owns the result until DeletePalette.
    return new TGdiPalette(log);
}

void DeletePalette(HPALETTE palette) noexcept {
    delete palette;
}

namespace {

// The standard desktop colours (0x00BBGGRR) by index.
std::array<TColorRef, kSysColorCount>& SysColors() {
    // Built on first use, so it is ready even for calls made during static initialisation.
    static std::array<TColorRef, kSysColorCount> colors = {
        0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
        0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0,
        0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
        0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0,
    };
    return colors;
}

} // namespace

TColorRef GetSysColor(int index) noexcept {
    return index >= 0 && index < kSysColorCount ? SysColors()[index] : 0;
}

void SetSysColor(int index, TColorRef color) noexcept {
    if (index >= 0 && index < kSysColorCount)
        SysColors()[index] = color & 0xFFFFFF;
}

} // namespace kel::gdi
