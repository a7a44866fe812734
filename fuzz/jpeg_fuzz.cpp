// JPEG files (engine/raster LibJpeg.h), EXIF blocks included. Properties:
// a refused file raises the reader's error; an accepted one decodes to the
// size it was described with, as 24 bits.
#include "engine/raster/LibJpeg.h"
#include "fuzz/FuzzSupport.h"

namespace {

using namespace kel;

} // namespace

void kel::fuzz::Seeds(std::vector<std::string>& out) {
    for (int q : {50, 90}) {
        TKelDib d;
        CreateDIB(d, 17, 9, 24);
        for (int x = 0; x < 17; ++x)
            d.SetPixel(x, x % 9, 0x123456 * uint32_t(x));
        TMemoryStream m;
        TLibJpegWriter w;
        w.BeginWriterStream(m);
        w.SetQuality(q);
        w.Encode(d);
        out.emplace_back(m.Bytes().begin(), m.Bytes().end());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetDibPixelLimit(1 << 22);
    TMemoryStream m(data, size);
    TLibJpegReader r;
    try {
        r.BeginReaderStream(m);
        TKelDib img;
        r.Decode(img);
        KEL_FUZZ_CHECK(img.BitCount() == 24 && img.Width() == r.Width() && img.Height() == r.Height());
    } catch (const EKelError&) {
    }
    SetDibPixelLimit(0);
    return 0;
}
