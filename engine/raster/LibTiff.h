#pragma once
// TIFF and BigTIFF through libtiff on our streams (TIFFClientOpenExt):
// the reader describes every page and decodes one into a TKelDib (strips
// and tiles, planar or interleaved samples, bilevel, 4- and 8-bit palette
// and gray, 16-bit gray, RGB, RGBA composited onto white, JPEG in TIFF);
// the writer writes one page, or several between StartMultiPage and
// EndMultiPage, with the compression the caller sets. libtiff's errors are
// collected per handle (its open options) and end up in the exception's
// text; nothing goes through libtiff's global handlers.
#include "engine/raster/DibFormats.h"

#include <string>

namespace kel {

using LibTiffException = ELibDibException;

// Texts of compression and photometric codes ("" / "不正形式" for others).
std::string TiffCompressionName(int compression);
std::string TiffPhotometricName(int photometric);

class TLibTiffReader final : public TKelDibReader {
public:
    std::string ExtCapton() const override { return "TIFF"; }
    bool IsTiff() const override { return true; }
    int TileWidth() const noexcept { return FTileWidth; }
    int TileLength() const noexcept { return FTileLength; }

protected:
    void ReadInfo() override;
    void ReadImage(TKelDib& dst) override;

private:
    void ReadPageInfo(void* tif);
    int FTileWidth = 0, FTileLength = 0;
    int64_t FTileSize = 0;
    int FTileNumWidth = 0, FTileNumLength = 0;
    int FSamples = 1, FBits = 1, FPlanar = 1, FPhotometric = -1;
};

class TLibTiffWriter final : public TKelDibWriter {
public:
    ~TLibTiffWriter() override;
    void StartMultiPage() override;
    void EndMultiPage() override;
    void Encode(const TKelDib& src) override;

private:
    void* FTiffImage = nullptr;
};

} // namespace kel
