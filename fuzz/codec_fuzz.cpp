// Code pages (platform/sys/Codec.h): bytes of a code page to UTF-8 and back,
// UTF-8 to the code page and back, UTF-8 to UTF-16 and back.
// Properties: every output meant as UTF-8 is valid UTF-8; a conversion that
// reports no loss round-trips exactly; input that is not valid in its
// encoding is reported as lossy; output stays linear in the input.
#include "fuzz/FuzzSupport.h"
#include "platform/sys/Codec.h"

#include <iterator>

namespace {

const int kCodePages[] = {932, 936, 949, 950, 874, 1250, 1251, 1252, 1253, 1254, 1257, 20932, 50220, 65001};

// Restores the process code page even when a check aborts the run.
struct CodePageScope {
    int saved = kel::SystemCodePage();
    ~CodePageScope() { kel::SetSystemCodePage(saved); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kel;
    using kel::fuzz::ClassifyUtf8;
    using kel::fuzz::IsValidUtf8;
    using kel::fuzz::Utf8Form;
    if (size == 0)
        return 0;
    CodePageScope scope;
    const int cp = kCodePages[data[0] % std::size(kCodePages)];
    SetSystemCodePage(cp);
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const Utf8Form form = ClassifyUtf8(text);
    // The bytes read as code-page bytes.
    {
        bool lossy = true;
        const std::string utf8 = FromAnsi(text, &lossy);
        KEL_FUZZ_CHECK(IsValidUtf8(utf8));
        KEL_FUZZ_CHECK(utf8.size() <= 4 * text.size() + 16);
        if (!lossy) {
            bool back = true;
            const AnsiString ansi = ToAnsi(utf8, &back);
            // The ISO-2022-JP reader also takes the designations of its
            // extensions (Korean, Chinese, Latin-1), which the writer has
            // no form for: that loss is reported, and the rest must hold.
            KEL_FUZZ_CHECK(!back || cp == 50220);
            // Several byte forms may name one character (NEC and IBM rows of
            // 932), so the text, not the bytes, must come back.
            bool again = true;
            const std::string text2 = FromAnsi(ansi, &again);
            KEL_FUZZ_CHECK(back || text2 == utf8);
            KEL_FUZZ_CHECK(!again);
        }
        if (cp == 65001)
            KEL_FUZZ_CHECK(lossy == (form != Utf8Form::Valid));
    }

    // The bytes read as UTF-8 text.
    {
        bool lossy = false;
        const AnsiString ansi = ToAnsi(text, &lossy);
        KEL_FUZZ_CHECK(ansi.size() <= 4 * text.size() + 16);
        if (form != Utf8Form::Valid)
            KEL_FUZZ_CHECK(lossy);
        if (!lossy) {
            bool back = true;
            KEL_FUZZ_CHECK(FromAnsi(ansi, &back) == text);
            KEL_FUZZ_CHECK(!back);
        }
    }

    // UTF-8 and UTF-16 (no code page involved).
    const std::u16string wide = Utf8ToUtf16(text);
    KEL_FUZZ_CHECK(wide.size() <= text.size());
    const std::string narrow = Utf16ToUtf8(wide);
    KEL_FUZZ_CHECK(IsValidUtf8(narrow));
    if (form == Utf8Form::Valid)
        KEL_FUZZ_CHECK(narrow == text);
    // The fuzzer's bytes taken as UTF-16 units: lone surrogates included.
    std::u16string units((size - 1) / 2, u'\0');
    std::memcpy(units.data(), data + 1, units.size() * 2);
    const std::string fromUnits = Utf16ToUtf8(units);
    KEL_FUZZ_CHECK(IsValidUtf8(fromUnits));
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    // Texts written by the codec itself in each code page.
    const char* texts[] = {
        "ABC 123", "測点 No.5+12.345",   "半角ｶﾅ と 全角カナ", "①Ⅲⅲ≒∵",
        "Grüße €", "Ελληνικά Кириллица", "中文 한국어",        "\xF0\x9F\x98\x80 surrogate pair"};
    for (std::size_t i = 0; i < std::size(kCodePages); ++i) {
        CodePageScope scope;
        SetSystemCodePage(kCodePages[i]);
        for (const char* t : texts) {
            const AnsiString a = ToAnsi(t);
            out.push_back(std::string(1, static_cast<char>(i)) + a.bytes());
            out.push_back(std::string(1, static_cast<char>(i)) + t);
        }
    }
}

} // namespace kel::fuzz
