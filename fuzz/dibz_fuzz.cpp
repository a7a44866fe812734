// The block form of a placed raster (engine/raster/KelDibz.h): the current
// layout with plain, LZSS and range-coded images, the headerless layout
// (LZSS) and a bare BMP stream. Properties: reading
// either raises a stream error and leaves the raster as it was, or gives a
// raster whose image writes and reads back to the same size and pixels;
// reading the bytes in place, with or without keeping them, agrees.
#include "engine/raster/KelDibz.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/KelError.h"

#include <algorithm>

namespace {

using namespace kel;

std::string Bytes(TMemoryStream& m) {
    std::string s(static_cast<size_t>(m.Size()), '\0');
    m.SetPosition(0);
    if (!s.empty())
        m.ReadBuffer(s.data(), m.Size());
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
    bool failed = false;
    try {
        d.LoadDibzData(in);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(d.ZOrder() == 9 && d.OrgWidth() == 1);
        failed = true;
    }
    // Read where the bytes lie, kept or not: the same outcome and image.
    for (const bool keep : {true, false}) {
        TKelDibz v;
        v.SetZOrder(9);
        try {
            v.LoadDibzData(data, size, keep);
        } catch (const EKelError&) {
            KEL_FUZZ_CHECK(failed && v.ZOrder() == 9 && v.OrgWidth() == 1);
            continue;
        }
        KEL_FUZZ_CHECK(!failed);
        const TKelDibz& cv = v;
        const TKelDibz& cd = d;
        KEL_FUZZ_CHECK(cv.OrgDib().SaveToBytes() == cd.OrgDib().SaveToBytes());
        KEL_FUZZ_CHECK(v.HoldsLoadedBytes() == keep);
        if (cv.OrgDib().Empty())
            continue;
        TMemoryStream a, b;
        v.SaveDibzData(a);
        KEL_FUZZ_CHECK(v.DibzDataSize() < 0 || v.DibzDataSize() == a.Size());
        if (keep) {
            d.SaveDibzData(b);
            KEL_FUZZ_CHECK(a.Bytes() == b.Bytes());
        }
    }
    if (failed || d.OrgDib().Empty())
        return 0;
    // The raster shown as a plot shows it, from the stored placement: a
    // part of at most 64 x 64 pixels of its turned and scaled image, each
    // display mode with a brightness step.
    for (const int mode : {0, 1, 2}) {
        TKelDibz shown;
        TMemoryStream copy(std::vector<uint8_t>(data, data + size));
        shown.LoadDibzData(copy);
        shown.ChangeParam(1, 0.3 * mode, 1.0, 500, 96.0);
        shown.SetGrayScale(uint16_t(mode));
        shown.SetBrightIdx(3 + mode);
        shown.SetBkColor(uint16_t(mode & 1));
        const gdi::TGdiSize box = shown.GetBoundRect();
        const gdi::TGdiRect part{0, 0, std::min(box.cx, 64), std::min(box.cy, 64)};
        TKelDib img;
        img.SetMaskEnabled(true);
        const gdi::TGdiRect r = shown.GetBmpArea(img, part);
        KEL_FUZZ_CHECK(img.Empty() || (img.Width() <= 64 && img.Height() <= 64));
        KEL_FUZZ_CHECK(r.right - r.left <= 64 && r.bottom - r.top <= 64);
    }
    TMemoryStream out;
    d.SaveDibzData(out);
    out.SetPosition(0);
    TKelDibz back;
    back.LoadDibzData(out);
    KEL_FUZZ_CHECK(back.OrgWidth() == d.OrgWidth() && back.OrgHeight() == d.OrgHeight());
    KEL_FUZZ_CHECK(back.ZOrder() == d.ZOrder());
    return 0;
}
