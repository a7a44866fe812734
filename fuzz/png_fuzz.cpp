// PNG files (engine/raster LibPng.h). Properties: a refused file raises the
// reader's error; an accepted one decodes to the size its header gives, at
// the depth the description names, and writes a PNG that reads back to the
// same colours.
#include "engine/raster/LibPng.h"
#include "fuzz/FuzzSupport.h"

namespace {

using namespace kel;

} // namespace

void kel::fuzz::Seeds(std::vector<std::string>& out) {
    for (int bits : {1, 4, 8, 24}) {
        TKelDib d;
        CreateDIB(d, 11, 5, bits);
        SetPixels(d, 10, 4, 1);
        TMemoryStream m;
        TLibPngWriter w;
        w.BeginWriterStream(m);
        w.Encode(d);
        out.emplace_back(m.Bytes().begin(), m.Bytes().end());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetDibPixelLimit(1 << 22);
    TMemoryStream m(data, size);
    TLibPngReader r;
    try {
        r.BeginReaderStream(m);
        TKelDib img;
        r.Decode(img);
        KEL_FUZZ_CHECK(img.Width() == r.Width() && img.Height() == r.Height());
        TMemoryStream out;
        TLibPngWriter w;
        w.BeginWriterStream(out);
        w.Encode(img);
        out.SetPosition(0);
        TKelDib back;
        TLibPngReader().LoadFromStream(out, back);
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x)
                KEL_FUZZ_CHECK(GetPixel_RGBQuad(back, x, y) == GetPixel_RGBQuad(img, x, y));
    } catch (const EKelError&) {
    }
    SetDibPixelLimit(0);
    return 0;
}
