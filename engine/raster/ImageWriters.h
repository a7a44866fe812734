#pragma once
// Image writers of BMP, PNG (libpng), TIFF (libtiff) and JPEG (libjpeg):
// begin on a file, set the options, encode one image, end. The file is
// written beside the target under a temporary name and renamed at the end;
// a failure leaves no file behind.
#include "engine/raster/KelDibz.h"

#include <memory>
#include <string>

namespace kel {

enum class EImageFormat { Bmp = 0, Png = 1, Tiff = 2, Jpeg = 3 };

class TImageWriter {
public:
    virtual ~TImageWriter();
    bool BeginWriter(const std::u16string& fileName);
    // Writes the image (1, 4, 8, 24 or 32 bits); false on any failure.
    bool Encode(const TKelDib& image);
    // Renames the written file into place; false when nothing was encoded.
    bool EndWriter();

    int FQuality = 90;    // JPEG and TIFF-JPEG quality
    int FZipQuality = 9;  // deflate level
    int FCompression = 0; // TIFF compression code (0: by image depth)

protected:
    virtual bool DoEncode(const TKelDib& image, const std::string& path) = 0;

private:
    std::string FTarget, FTemp;
    bool FEncoded = false;
};

std::unique_ptr<TImageWriter> MakeImageWriter(EImageFormat format);
// Writes the image with the writer of the format and the options of drawing
// raster exports (PNG level 9; TIFF 4 for 1 bit else 32946, quality 90,
// level 9; JPEG quality 90). False for another format or a failure.
bool SaveRasterImage(const std::u16string& fileName, int32_t format, const TKelDib& image);

// The image as 8-bit RGB rows, top row first (palette images expanded).
std::vector<uint8_t> ImageToRgb(const TKelDib& image);

} // namespace kel
