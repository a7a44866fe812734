#pragma once
// Logical palettes and the system colours of the device layer. A palette is
// an object handed out as a handle (HPALETTE) and freed by DeletePalette.
// System colours are the desktop's standard colours by index, settable by
// the toolkit layer that knows the real desktop theme.
#include "platform/gdi/GdiObjects.h"

#include <cstdint>
#include <vector>

namespace kel::gdi {

struct TPaletteEntry {
    std::uint8_t peRed;
    std::uint8_t peGreen;
    std::uint8_t peBlue;
    std::uint8_t peFlags;
};
static_assert(sizeof(TPaletteEntry) == 4);

struct TLogPalette {
    std::uint16_t palVersion = 0x300;
    std::vector<TPaletteEntry> palPalEntry;
};

class TGdiPalette {
public:
    explicit TGdiPalette(const TLogPalette& log) : FVersion(log.palVersion), FEntries(log.palPalEntry) {}
    std::uint16_t Version() const noexcept { return FVersion; }
    int EntryCount() const noexcept { return static_cast<int>(FEntries.size()); }
    const std::vector<TPaletteEntry>& Entries() const noexcept { return FEntries; }

private:
    std::uint16_t FVersion;
    std::vector<TPaletteEntry> FEntries;
};
using HPALETTE = TGdiPalette*;

// A new palette of the logical palette's entries; null for no entries.
HPALETTE CreatePalette(const TLogPalette& log);
void DeletePalette(HPALETTE palette) noexcept;

// Standard system colour indexes.
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int kSysColorCount = 31;
// The colour of a system colour index; 0 for an index outside 0..30.
TColorRef GetSysColor(int index) noexcept;
// Replaces one system colour (the toolkit layer sets the desktop's theme).
void SetSysColor(int index, TColorRef color) noexcept;

} // namespace kel::gdi
