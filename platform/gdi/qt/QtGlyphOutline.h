#pragma once
// The Qt glyph outliner of the device layer: outlines from the font's own
// curves (QRawFont paths), face names through the face-name map.
#include "platform/gdi/GlyphOutline.h"

namespace kel::gdi {

class TQtGlyphOutliner final : public TGlyphOutliner {
public:
    bool Outline(const TLogFontA& font, char16_t ch, std::vector<std::uint8_t>& buffer) override;
};

// Installs the Qt outliner once a GUI application runs; returns whether it did.
bool InstallQtGlyphOutliner();

} // namespace kel::gdi
