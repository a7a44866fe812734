// Numbers of text figures and the text conditions of the selection
// (engine/tools DigitText.h, SelectConditions.h): any bytes as a figure's
// code-page text and as UTF-8, read by both patterns; the first bytes split
// off as a user's pattern compiled and matched against the rest.
// Properties: a reading is a finite number whose shortest form reads back
// to itself; a text read twice through one reader gives the cached first
// answer; a pattern compiles or reports an error, and a match ends (the
// match and depth limits) with a yes or a no.
#include "engine/drawing/BrelFigure.h"
#include "engine/tools/DigitText.h"
#include "engine/tools/SelectConditions.h"
#include "fuzz/FuzzSupport.h"

#include <charconv>
#include <cmath>
#include <cstring>

void kel::fuzz::Seeds(std::vector<std::string>& out) {
    for (const char* s : {"12.5", "H=12.5", "z : -3", "+7.25w", "x=100.5", "・12.5", "１２．５", "Ｈ＝１",
                          "1,234.5", "12.", ".5", "(a+)+$\naaaaaaaaaaaaaaaaaaaaaaaab", "[\n", "a.b\nA.B"})
        out.push_back(s);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kel;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (TDigitPattern p : {TDigitPattern::Height, TDigitPattern::Coordinate}) {
        const std::optional<double> v = ReadDigitText(text, p);
        if (v) {
            KEL_FUZZ_CHECK(std::isfinite(*v));
            char buf[64];
            const auto r = std::to_chars(buf, buf + sizeof buf, *v);
            double back = 0;
            std::from_chars(buf, r.ptr, back);
            KEL_FUZZ_CHECK(back == *v);
        }
    }
    // As the code-page string of a text figure, through one reader twice.
    {
        std::string bytes = text.substr(0, text.find('\0'));
        TText t{};
        t.lpStr = bytes.data();
        THeader h{};
        h.nType = BREL_TEXT;
        h.lpData = &t;
        TGetDigitText reader;
        bool d1 = false, d2 = true;
        double v1 = -1, v2 = -2;
        KEL_FUZZ_CHECK(reader.GetValueHZ(&h, d1, v1));
        KEL_FUZZ_CHECK(reader.GetValueXY(&h, d2, v2));
        KEL_FUZZ_CHECK(d1 == d2 && v1 == v2);
        KEL_FUZZ_CHECK(d1 || v1 == 0);
    }
    // A pattern (up to the first line break) against the rest.
    const size_t cut = text.find('\n');
    const std::string pattern = text.substr(0, cut);
    const std::string subject = cut == std::string::npos ? std::string() : text.substr(cut + 1);
    for (bool regex : {true, false}) {
        TSelectTextParam param(pattern, regex);
        KEL_FUZZ_CHECK(param.Valid() || !param.Error().empty());
        KEL_FUZZ_CHECK(regex || param.Valid());
        const bool m = param.Matches(subject);
        KEL_FUZZ_CHECK(param.Valid() || !m);
    }
    return 0;
}
