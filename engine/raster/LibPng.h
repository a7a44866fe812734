#pragma once
// PNG through libpng on our streams. The reader describes the image from
// its signature and IHDR chunk (CRC checked) without decoding it, and
// decodes it into a TKelDib: palette and gray images of 1, 2, 4 and 8 bits
// as 1-, 4- or 8-bit images with their colour table (2-bit samples widened
// to 4 bits), 16-bit samples narrowed to 8, RGB as 24 bits; alpha channels
// are dropped, not blended; text chunks are not read. The writer writes
// indexed images as palette PNG and 16- and 24-bit images as RGB.
#include "engine/raster/DibFormats.h"

namespace kel {

using LibPngException = ELibDibException;

class TLibPngReader final : public TKelDibReader {
public:
    std::string ExtCapton() const override { return "PNG"; }

protected:
    void ReadInfo() override;
    void ReadImage(TKelDib& dst) override;
};

class TLibPngWriter final : public TKelDibWriter {
public:
    void Encode(const TKelDib& src) override;
};

} // namespace kel
