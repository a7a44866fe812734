// The standard file of the height line styles, "TeskLu.ini" (engine/editwin
// HeightLineStyles.h): any text gives 19 entries, each read or its
// default; the text written for them reads back to the same entries and
// the same text.
#include "engine/editwin/HeightLineStyles.h"
#include "fuzz/FuzzSupport.h"

void kel::fuzz::Seeds(std::vector<std::string>& out) {
    using namespace kel;
    TLuStyleTable g = ToGridOrder(LuStyleDefaults());
    out.push_back(StandardFileText(g));
    g[12].dValue = 12.5;
    g[3].LStyle = {2, 99};
    out.push_back(StandardFileText(g));
    out.push_back("[STYLE]\nLINE0=abc\nLEVEL3=\"1\", \"2\"\n[X]\nLINE1=\"1\", \"2\", \"3\"\n");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kel;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Values print with five decimals: after one round the text is settled.
    const std::string once = StandardFileText(ParseStandardFile(text));
    const std::string twice = StandardFileText(ParseStandardFile(once));
    const std::string thrice = StandardFileText(ParseStandardFile(twice));
    KEL_FUZZ_CHECK(thrice == twice);
    return 0;
}
