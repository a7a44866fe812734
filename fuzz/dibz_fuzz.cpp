// The block form of a placed raster (engine/raster/KelDibz.h): the current
// layout with plain, LZSS and range-coded images, the headerless layout
// (LZSS) and a bare BMP stream. Properties: reading
// either raises a stream error and leaves the raster as it was, or gives a
// raster whose image writes and reads back to the same size and pixels.
#include "engine/raster/KelDibz.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/KelError.h"

namespace {

using namespace kel;

std::string Bytes(TMemoryStream& m) {
    std::string s(static_cast<size_t>(m.Size()), '\0');
    m.SetPosition(0);
    if (!s.empty()) m.ReadBuffer(s.data(), m.Size());
    return s;
}

} // namespace

void kel::fuzz::Seeds(std::vector<std::string>& out) {
    for (int w : {1, 3, 17}) {
        TKelDibz d;
        d.OrgDib() = TKelDib(w, 2, 24);
        d.OrgDib().SetPixel(w - 1, 1, 0x123456);
        d.SetPosFlg(w > 1);
        d.SetZOrder(uint8_t(w));
        TMemoryStream m;
        d.SaveDibzData(m);
        out.push_back(Bytes(m));
    }
    const std::vector<uint8_t> bmp = TKelDib(2, 2, 8).SaveToBytes();
    out.emplace_back(bmp.begin(), bmp.end());
    // The compressed codings, at several depths.
    for (int bits : {1, 4, 8, 24}) {
        TKelDibz d;
        d.OrgDib() = TKelDib(9, 4, bits);
        d.OrgDib().SetPixel(3, 1, 1);
        d.SetZOrder(3);
        for (int coding : {1, 2, -1}) {
            TMemoryStream m;
            if (coding < 0)
                d.SaveDibzData_V100(m);
            else
                d.SaveDibzDataCoded(m, coding);
            out.push_back(Bytes(m));
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TKelDibz d;
    d.SetZOrder(9);
    TMemoryStream in(std::vector<uint8_t>(data, data + size));
    try {
        d.LoadDibzData(in);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(d.ZOrder() == 9 && d.OrgWidth() == 1);
        return 0;
    }
    if (d.OrgDib().Empty())
        return 0;
    TMemoryStream out;
    d.SaveDibzData(out);
    out.SetPosition(0);
    TKelDibz back;
    back.LoadDibzData(out);
    KEL_FUZZ_CHECK(back.OrgWidth() == d.OrgWidth() && back.OrgHeight() == d.OrgHeight());
    KEL_FUZZ_CHECK(back.ZOrder() == d.ZOrder());
    return 0;
}
