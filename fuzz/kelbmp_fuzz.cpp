// BMP images read into the image class (engine/raster KelDib.h, the BMP
// format entry of DibFormats.h) and taken apart for the converting callers
// (BmpFile.h). Properties: a refused image leaves the old one; an accepted
// one saves to a BMP that reads back to the same bytes; the parts lie
// inside the input.
#include "engine/raster/BmpFile.h"
#include "engine/raster/DibFormats.h"
#include "fuzz/FuzzSupport.h"

namespace {

using namespace kel;

} // namespace

void kel::fuzz::Seeds(std::vector<std::string>& out) {
    for (int bits : {1, 4, 8, 16, 24}) {
        TKelDib d;
        CreateDIB(d, 5, 3, bits);
        SetPixels(d, 4, 2, 1);
        const std::vector<uint8_t> b = SaveDibToBytes(d);
        out.emplace_back(b.begin(), b.end());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TKelDib d(2, 1, 24);
    try {
        LoadDibFromBytes(d, data, size);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(d.Width() == 2 && d.Height() == 1);
        d = TKelDib();
    }
    if (!d.Empty()) {
        const std::vector<uint8_t> saved = SaveDibToBytes(d);
        TKelDib again;
        LoadDibFromBytes(again, saved.data(), saved.size());
        KEL_FUZZ_CHECK(SaveDibToBytes(again) == saved);
    }
    try {
        const TBmpFileParts p = ReadBmpFileParts(data, size, 0);
        KEL_FUZZ_CHECK(p.PixelPos <= size && p.PixelBytes <= size - p.PixelPos);
        KEL_FUZZ_CHECK(p.Colors.size() <= 256);
    } catch (const EKelError&) {
    }
    return 0;
}
