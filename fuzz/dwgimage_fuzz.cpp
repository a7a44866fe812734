// The image side file the DXF backend of the DWG library's writing side
// reads for an image reference (platform/dwgate DwgateWriter.h): any bytes
// as the TIFF named by the reference; the drawing still saves, and the
// image's pixel size in the file is positive.
#include "fuzz/FuzzSupport.h"
#include "platform/dwgate/DwgateWriter.h"
#include "platform/sys/Codec.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string dir = kel::fuzz::ScratchFolder();
    kel::fuzz::WriteWholeFile(dir + "/a(1).tif", std::string_view(reinterpret_cast<const char*>(data), size));
    auto w = kel::NewDxfDwgateWriter();
    w->odaSetRaiseProc(kel::OdaRaiseError);
    const kel::TOdaHandle h = w->odaCreateDWG();
    const kel::TOdaPoint o{0, 0, 0}, u{1, 0, 0}, v{0, 1, 0};
    w->odaAddRaster(h, u"a(1).tif", &o, &u, &v, 0, 0);
    const std::string out = dir + "/a.dxf";
    w->odaSaveFile(h, kel::Utf8ToUtf16(out).c_str(), size % 2 ? 27 : 21, 1);
    w->odaDestroyDWG(h);
    std::string text;
    KEL_FUZZ_CHECK(kel::fuzz::ReadWholeFile(out, text));
    const size_t at = text.find("  0\nIMAGEDEF\n");
    KEL_FUZZ_CHECK(at != std::string::npos);
    const size_t s = text.find("\n 10\n", at);
    KEL_FUZZ_CHECK(s != std::string::npos && std::stod(text.substr(s + 5, 20)) >= 1);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    // A 2 x 3 grey TIFF of one strip, little- and big-endian headers, a cut one.
    std::string t(
        "II*\0\x08\0\0\0\x02\0\x00\x01\x03\0\x01\0\0\0\x02\0\0\0\x01\x01\x03\0\x01\0\0\0\x03\0\0\0\0\0\0\0",
        8 + 2 + 24 + 4);
    out.push_back(t);
    out.push_back(std::string("MM\0*\0\0\0\x08\0\x01\x01\0\0\x04\0\0\0\x01\0\0\0\x07\0\0\0\0", 26));
    out.push_back(t.substr(0, 12));
    out.push_back("");
}

} // namespace kel::fuzz
