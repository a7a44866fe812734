// BMP images and clipboard DIB blocks read into the road viewer's big
// bitmap (viewer/roadview BigBitmap.h, DibRoutines.h): core and info
// headers, bit-field, RLE4 and RLE8 images, top-down rows. Properties: a
// read either raises the picture units' error and leaves the picture as it
// was, or gives a picture whose BMP image reads back to the same bytes.
#include "fuzz/FuzzSupport.h"
#include "platform/sys/KelError.h"
#include "viewer/roadview/BigBitmap.h"

#include <cstring>

namespace {

using namespace kel;

std::vector<std::uint8_t> Head(int w, int h, int bits, std::uint32_t comp, std::uint32_t colours,
                               std::size_t pixels) {
    std::vector<std::uint8_t> b(54, 0);
    const std::uint32_t off = 54 + 4 * colours;
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, off + static_cast<std::uint32_t>(pixels));
    put32(10, off);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    put32(22, static_cast<std::uint32_t>(h));
    b[26] = 1;
    b[28] = static_cast<std::uint8_t>(bits);
    put32(30, comp);
    put32(34, comp ? static_cast<std::uint32_t>(pixels) : 0);
    put32(46, colours);
    b.resize(off, 0x40);
    return b;
}

} // namespace

void kel::fuzz::Seeds(std::vector<std::string>& out) {
    TBigBitmap bb;
    bb.SetBitmaps(5, 3, TBigBitmapPixelFormat::bbpf24bit);
    bb.Canvas().SetPixel(4, 2, 0x123456);
    const auto bmp = bb.SaveToBytes();
    out.emplace_back(bmp.begin(), bmp.end());
    const auto clip = bb.SaveToClipboardFormat();
    out.emplace_back(clip.begin(), clip.end());
    auto add = [&](std::vector<std::uint8_t> head, std::vector<std::uint8_t> px) {
        head.insert(head.end(), px.begin(), px.end());
        out.emplace_back(head.begin(), head.end());
    };
    add(Head(4, 1, 8, 1, 256, 6), {0x03, 0x05, 0x00, 0x00, 0x00, 0x01});
    add(Head(6, 2, 4, 2, 16, 10), {0x00, 0x02, 0x03, 0x00, 0x01, 0xF0, 0x00, 0x00, 0x02, 0x34});
    add(Head(2, -2, 16, 0, 0, 8), {0xFF, 0x7F, 0x21, 0x04, 0x00, 0x7C, 0x1F, 0x00});
    add(Head(1, 1, 32, 0, 0, 4), {1, 2, 3, 4});
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (int clipboard = 0; clipboard < 2; ++clipboard) {
        TBigBitmap bb;
        bb.SetBitmaps(2, 1, TBigBitmapPixelFormat::bbpf24bit);
        const auto before = bb.SaveToBytes();
        try {
            if (clipboard)
                bb.LoadFromClipboardFormat(data, size);
            else
                bb.LoadFromBytes(data, size);
        } catch (const EKelError&) {
            KEL_FUZZ_CHECK(bb.SaveToBytes() == before);
            continue;
        }
        const auto saved = bb.SaveToBytes();
        TBigBitmap again;
        again.LoadFromBytes(saved.data(), saved.size());
        KEL_FUZZ_CHECK(again.SaveToBytes() == saved);
    }
    return 0;
}
