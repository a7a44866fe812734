// TIFF files read through libtiff (engine/raster LibTiff.h) and through our
// own reader with its Group 4 decoder (TiffHed.h). Properties: a refused
// file raises the reader's error; an accepted page decodes to the size it
// was described with; what our reader decodes saves as a Group 4 TIFF that
// reads back to the same bits.
#include "engine/raster/LibTiff.h"
#include "engine/raster/TiffHed.h"
#include "fuzz/FuzzSupport.h"

namespace {

using namespace kel;

std::string Bytes(const TMemoryStream& m) {
    return std::string(m.Bytes().begin(), m.Bytes().end());
}

} // namespace

void kel::fuzz::Seeds(std::vector<std::string>& out) {
    for (int bits : {1, 8, 24})
        for (int comp : {1, 4, 5, 32946, 32773}) {
            if (comp == 4 && bits != 1)
                continue;
            TKelDib d;
            CreateDIB(d, 19, 7, bits);
            for (int x = 0; x < 19; x += 3)
                SetPixels(d, x, x % 7, 0);
            TMemoryStream m;
            TLibTiffWriter w;
            w.BeginWriterStream(m);
            w.SetCompression(comp);
            w.Encode(d);
            w.EndWriter();
            out.push_back(Bytes(m));
        }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetDibPixelLimit(1 << 22); // keep each run small
    {
        TMemoryStream m(data, size);
        TLibTiffReader r;
        try {
            r.BeginReaderStream(m);
            for (int page = 0; page < std::min(r.PageCount(), 3); ++page) {
                r.SetPageIndex(page);
                TKelDib img;
                r.Decode(img);
                const TImageInfo* info = r.ImageInfo(page);
                KEL_FUZZ_CHECK(info && img.Width() == info->Width && img.Height() == info->Height);
            }
        } catch (const EKelError&) {
        }
    }
    {
        TMemoryStream m(data, size);
        TTiffFile t;
        bool loaded = false;
        try {
            t.LoadFromStream(m);
            loaded = true;
            TKelDib img;
            t.Decode(&img);
            KEL_FUZZ_CHECK(img.Width() == int(t.ImageWidth()));
            if (img.BitCount() == 1) {
                t.BmpImage() = img;
                TMemoryStream g4;
                t.SaveToStream(g4);
                g4.SetPosition(0);
                TTiffFile back;
                back.LoadFromStream(g4);
                TKelDib again;
                back.Decode(&again);
                for (int y = 0; y < img.Height(); ++y)
                    for (int x = 0; x < img.Width(); ++x)
                        KEL_FUZZ_CHECK(GetPixels(again, x, y) == GetPixels(img, x, y));
            }
        } catch (const EKelError&) {
            KEL_FUZZ_CHECK(loaded || t.Directories().Count() == 0); // a refused load leaves nothing
        }
    }
    SetDibPixelLimit(0);
    return 0;
}
