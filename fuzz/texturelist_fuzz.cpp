// Texture size lists ("Texturelist.csv", viewer/dialogs TextureList.h): any
// bytes read into lines whose bytes read back to the same lines; a size set
// for a listed name is found again; a rebuilt list has its header first and
// a line for every present bitmap.
#include "fuzz/FuzzSupport.h"
#include "viewer/dialogs/TextureList.h"

namespace {

bool HasReplacement(const kel::TTextureLines& l) {
    for (const auto& s : l)
        if (s.find("\xEF\xBF\xBD") != std::string::npos)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kel;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TTextureLines lines = ParseTextureList(bytes);
    if (!HasReplacement(lines))
        KEL_FUZZ_CHECK(ParseTextureList(TextureListBytes(lines)) == lines);
    std::string name;
    if (lines.size() > 1) {
        const auto f = SplitTextureLine(lines[1]);
        if (!f.empty())
            name = f[0];
    }
    if (!name.empty() && name.find('\0') == std::string::npos) {
        TTextureLines edited = lines;
        SetTextureSize(edited, name, 1.5, 2);
        std::string w, h;
        TextureSizeOf(edited, name, w, h);
        KEL_FUZZ_CHECK(w == "1.5" && h == "2");
    }
    std::vector<std::string> present;
    if (!name.empty())
        present.push_back(name);
    present.push_back("z.bmp");
    const TTextureLines rebuilt = RebuildTextureList(lines, present);
    KEL_FUZZ_CHECK(!rebuilt.empty() && rebuilt[0] == kTextureListHeader);
    for (const auto& p : present)
        KEL_FUZZ_CHECK(FindTextureLine(rebuilt, p) >= 1);
    (void)TextureCategory(std::string(bytes.substr(0, 256)));
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    TTextureLines l{kTextureListHeader};
    SetTextureSize(l, "301.bmp", 0.6, 0.6);
    SetTextureSize(l, "案内標識 1.bmp", 2.5, 0);
    SetTextureSize(l, "a,\"b\".bmp", 1, 1);
    out.push_back(TextureListBytes(l));
    out.push_back(TextureListBytes(RebuildTextureList(l, {"301.bmp", "new.bmp"})));
    out.push_back(TextureListBytes({kTextureListHeader}));
    out.push_back(std::string("x.bmp,1.5\rY.BMP,,3\n\x1A") + "tail");
}

} // namespace kel::fuzz
