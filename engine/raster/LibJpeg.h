#pragma once
// JPEG through libjpeg on our streams: the reader describes the image
// (size, depth, resolution from JFIF or EXIF, camera maker, model and date
// taken from EXIF, read with our TIFF reader) and decodes it into a 24-bit
// TKelDib; the writer writes 3-component RGB baseline JPEG (no chroma
// subsampling above quality 79) with the writer's DPI.
//
// libjpeg's errors end its call through a setjmp/longjmp error manager
// inside the binding; only C frames are left that way, and the binding
// raises ELibDibException with libjpeg's text once it is back in C++
// code. The texts (caption "JPEG Library Error") also go to the message
// handler, which the UI installs. A premature end of the data ends the
// decoding there: the rows not reached stay as the image was created.
#include "engine/raster/DibFormats.h"

#include <functional>
#include <string>

namespace kel {

using LibJpegException = ELibDibException;

// Receives libjpeg's messages (text, caption); none by default. Returns
// the handler before.
using TJpegMessageHandler = std::function<void(const std::string& text, const std::string& caption)>;
TJpegMessageHandler SetJpegMessageHandler(TJpegMessageHandler handler);

class TLibJpegReader final : public TKelDibReader {
public:
    std::string ExtCapton() const override { return "JPEG"; }

protected:
    void ReadInfo() override;
    void ReadImage(TKelDib& dst) override;

private:
    void ReadExif(const uint8_t* block, size_t size);
};

class TLibJpegWriter final : public TKelDibWriter {
public:
    void Encode(const TKelDib& src) override;
};

} // namespace kel
