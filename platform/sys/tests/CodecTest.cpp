#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace kel {
namespace {

struct CodecCase {
    const char* ansi; // code-page 932 bytes
    const char* utf8; // the same character in UTF-8
};

void PrintTo(const CodecCase& c, std::ostream* os) {
    *os << c.utf8;
}

class CodecRoundTrip : public ::testing::TestWithParam<CodecCase> {};

TEST_P(CodecRoundTrip, BothDirections) {
    const auto& c = GetParam();
    bool lossy = true;
    EXPECT_EQ(FromAnsi(AnsiString(c.ansi), &lossy), c.utf8);
    EXPECT_FALSE(lossy);
    EXPECT_EQ(ToAnsi(c.utf8, &lossy), AnsiString(c.ansi));
    EXPECT_FALSE(lossy);
}

INSTANTIATE_TEST_SUITE_P(Cp932, CodecRoundTrip,
                         ::testing::Values(CodecCase{"\x5C", "\\"},               // backslash stays ASCII
                                           CodecCase{"\x81\x5F", "\xEF\xBC\xBC"}, // U+FF3C
                                           CodecCase{"\x81\x60", "\xEF\xBD\x9E"}, // U+FF5E
                                           CodecCase{"\x87\x40", "\xE2\x91\xA0"}, // NEC row: U+2460
                                           CodecCase{"\xFA\x40", "\xE2\x85\xB0"}, // IBM row: U+2170
                                           CodecCase{"\x82\xA0", "\xE3\x81\x82"}, // hiragana a
                                           CodecCase{"\xB1", "\xEF\xBD\xB1"},     // half-width katakana
                                           CodecCase{"abc", "abc"}));

// An object of a thread destroyed after the thread's converters (made
// before them, so destroyed after) still converts text: objects destroyed
// at the program's end do so too.
std::string gConvertedAtThreadEnd;
struct TConvertsWhenDestroyed {
    bool armed = false;
    ~TConvertsWhenDestroyed() {
        if (armed)
            gConvertedAtThreadEnd = FromAnsi(AnsiString("\x82\xA0"));
    }
};
thread_local TConvertsWhenDestroyed tlsConvertsWhenDestroyed;

TEST(Codec, ConvertsInObjectsDestroyedAfterTheThreadsConverters) {
    gConvertedAtThreadEnd.clear();
    std::thread([] {
        tlsConvertsWhenDestroyed.armed = true; // made before the converters
        EXPECT_EQ(FromAnsi(AnsiString("A")), "A");
    }).join();
    EXPECT_EQ(gConvertedAtThreadEnd, "\xE3\x81\x82");
}

TEST(Codec, UnencodableCharacterBecomesQuestionMarkAndIsReported) {
    bool lossy = false;
    // U+00E9 (e acute) has no code-page 932 form.
    AnsiString a = ToAnsi("caf\xC3\xA9!", &lossy);
    EXPECT_TRUE(lossy);
    EXPECT_EQ(a, AnsiString("caf?!"));
}

// A character held only as a look-alike reads back as another character:
// the conversion keeps the look-alike and reports the loss.
TEST(Codec, ALookAlikeIsReportedAsALoss) {
    const std::string text = "A\u00AC"; // NOT SIGN: code page 932 has only the full-width one
    bool lossy = false;
    const AnsiString a = ToAnsi(text, &lossy);
    EXPECT_TRUE(lossy);
    EXPECT_EQ(a.view(), std::string_view("A\x81\xCA"));
    bool plain = true;
    ToAnsi("A\u00A7", &plain); // SECTION SIGN: held as it is
    EXPECT_FALSE(plain);
}

TEST(Codec, BadSequenceConsumedAtTheEndStaysWithinTheInput) {
    // The CP949 converter takes this unassigned pair whole before it
    // reports it; the conversion must end there, not step past the input.
    const int saved = SystemCodePage();
    SetSystemCodePage(949);
    for (const char* bytes : {"\xA2\xE8", "ab\xA2\xE8"}) {
        bool lossy = false;
        const std::string text = FromAnsi(std::string_view(bytes), &lossy);
        EXPECT_TRUE(lossy) << bytes;
        EXPECT_EQ(text, std::string(bytes, std::strlen(bytes) - 2) + "?") << bytes;
    }
    SetSystemCodePage(saved);
}

// ASCII text converts as the converter itself converts it in every code
// page, also where ASCII bytes are not themselves (UTF-16, the shifts of
// ISO-2022-JP).
TEST(Codec, AsciiTextAsTheConverterConvertsIt) {
    const int saved = SystemCodePage();
    std::string all(128, '\0');
    for (int i = 0; i < 128; ++i)
        all[size_t(i)] = char(i);
    for (int cp : {932, 936, 1252, 20932, 50220, 1200, 65001}) {
        SetSystemCodePage(cp);
        for (const std::string& text : {all, std::string("NO.12+3.456"), std::string("\\~")}) {
            bool lossy = true;
            EXPECT_EQ(ToAnsi(text, &lossy).bytes(), ConvertEncoding(text, "UTF-8", IconvName(cp))) << cp;
            bool back = true;
            EXPECT_EQ(FromAnsi(text, &back), ConvertEncoding(text, IconvName(cp), "UTF-8")) << cp;
        }
    }
    SetSystemCodePage(saved);
}

TEST(Codec, ShiftControlsCannotEnterAStatefulCodePage) {
    // ESC, SO and SI in text would be read back from ISO-2022-JP as shifts.
    const int saved = SystemCodePage();
    SetSystemCodePage(50220);
    for (const char* text : {"\x1B$B",
                             "a\x0E"
                             "b\x0F"
                             "c",
                             "\x1B(J\xE6\xB8\xAC"}) {
        bool lossy = false;
        const AnsiString a = ToAnsi(text, &lossy);
        EXPECT_TRUE(lossy) << text;
        bool back = true;
        const std::string again = FromAnsi(a, &back);
        EXPECT_FALSE(back) << text;
        EXPECT_EQ(again.find_first_of("\x1B\x0E\x0F"), std::string::npos) << text;
        EXPECT_EQ(again.size(), std::string(text).size()) << text; // one "?" per control, the rest kept
    }
    bool lossy = true;
    EXPECT_EQ(FromAnsi(ToAnsi("\xE6\xB8\xAC\xE7\x82\xB9", &lossy)), "\xE6\xB8\xAC\xE7\x82\xB9");
    EXPECT_FALSE(lossy);
    SetSystemCodePage(saved);
}

TEST(Codec, InvalidCodePageBytesAreReported) {
    bool lossy = false;
    std::string s = FromAnsi(AnsiString("a\x82"), &lossy); // lead byte without trail
    EXPECT_TRUE(lossy);
    EXPECT_EQ(s, "a?");
}

TEST(Codec, BadDoubleByteSequenceKeepsTheBytesAroundIt) {
    struct Case {
        const char* ansi;
        const char* utf8;
    } cases[] = {
        {"A\x81 B", "A? B"}, // stray lead byte: the blank after it is a character of its own
        {"\x81\n", "?\n"},   // likewise a line feed
        {"\x85\x5Cx", "?x"}, // unassigned pair: its trail byte is no backslash
        {"\x85\x7C|", "?|"}, // nor a bar
        {"\x81\xFD\x82\xA0", "??\xE3\x81\x82"}, // 0xFD is no trail byte: two bad bytes, then hiragana a
    };
    for (const Case& c : cases) {
        bool lossy = false;
        EXPECT_EQ(FromAnsi(AnsiString(c.ansi), &lossy), c.utf8) << c.utf8;
        EXPECT_TRUE(lossy) << c.utf8;
    }
    // The other double-byte code pages by their own trail-byte ranges.
    struct Other {
        const char* encoding;
        const char* bytes;
        const char* utf8;
    } others[] = {
        {"CP936", "\xA1\x5Cx", "?x"},   // 5C is a trail byte of code page 936
        {"CP950", "\x81\x5Cx", "?x"},   // and of 950
        {"CP949", "\x81\x5Cx", "?\\x"}, // but not of 949
        {"CP936", "\xA1 x", "? x"},
    };
    for (const Other& o : others)
        EXPECT_EQ(ConvertEncoding(o.bytes, o.encoding, "UTF-8"), o.utf8) << o.encoding << " " << o.utf8;
}

TEST(Codec, BadUtf32UnitIsSkippedWhole) {
    // A, then a unit beyond U+10FFFF, then B: the bad unit is one "?" and
    // the units after it stay aligned.
    const std::string le("A\0\0\0\0\0\x11\0B\0\0\0", 12);
    const std::string be("\0\0\0A\0\x11\0\0\0\0\0B", 12);
    bool lossy = false;
    EXPECT_EQ(ConvertEncoding(le, "UTF-32LE", "UTF-8", &lossy), "A?B");
    EXPECT_TRUE(lossy);
    EXPECT_EQ(ConvertEncoding(be, "UTF-32BE", "UTF-8", &lossy), "A?B");
    EXPECT_TRUE(lossy);
    // Into UTF-32 the replacement is a whole unit too.
    EXPECT_EQ(ConvertEncoding("a\xC3(", "UTF-8", "UTF-32BE"), std::string("\0\0\0a\0\0\0?\0\0\0(", 12));
}

TEST(Codec, Utf16RoundTripIncludingSurrogates) {
    std::string utf8 = "a\xE3\x81\x82\xF0\x9F\x98\x80"; // a, hiragana a, U+1F600
    std::u16string u = Utf8ToUtf16(utf8);
    ASSERT_EQ(u.size(), 4u);
    EXPECT_EQ(u[1], u'\u3042');
    EXPECT_EQ(u[2], 0xD83D);
    EXPECT_EQ(Utf16ToUtf8(u), utf8);
}

TEST(Codec, InvalidUtf8BecomesReplacementCharacter) {
    std::u16string u = Utf8ToUtf16("a\xC3(\xE3\x81");
    EXPECT_EQ(u, std::u16string(u"a\uFFFD(\uFFFD\uFFFD"));
}

TEST(Codec, CodePointStepsOfUtf8) {
    // Encodings written out by hand from the UTF-8 bit layout.
    struct Case {
        char32_t cp;
        const char* utf8;
    } cases[] = {
        {U'A', "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x3042, "\xE3\x81\x82"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        std::string out;
        AppendUtf8CodePoint(out, c.cp);
        EXPECT_EQ(out, c.utf8) << static_cast<uint32_t>(c.cp);
        size_t pos = 0;
        EXPECT_EQ(NextUtf8CodePoint(out, pos), c.cp);
        EXPECT_EQ(pos, out.size());
    }
    // What cannot be a character is written as U+FFFD.
    for (char32_t bad : {char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000), char32_t(0xFFFFFFFF)}) {
        std::string out;
        AppendUtf8CodePoint(out, bad);
        EXPECT_EQ(out, "\xEF\xBF\xBD") << static_cast<uint32_t>(bad);
    }
}

TEST(Codec, MalformedUtf8StepsOneByteAsUtf8ToUtf16Does) {
    const char* inputs[] = {
        "\x80",             // stray continuation byte
        "\xC3(",            // continuation missing
        "\xE3\x81",         // cut off at the end
        "\xC0\x80",         // overlong NUL
        "\xE0\x80\xAF",     // overlong "/"
        "\xED\xA0\x80",     // surrogate U+D800
        "\xF4\x90\x80\x80", // beyond U+10FFFF
        "\xFF\xFE",         // never valid
    };
    for (const char* in : inputs) {
        const std::string_view s(in);
        size_t pos = 0;
        EXPECT_EQ(NextUtf8CodePoint(s, pos), char32_t(0xFFFD)) << in;
        EXPECT_EQ(pos, 1u) << in;
        // Walking the text gives exactly the units of the whole conversion.
        std::u16string walked;
        for (size_t i = 0; i < s.size();) {
            const char32_t cp = NextUtf8CodePoint(s, i);
            ASSERT_LT(cp, 0x10000u);
            walked.push_back(static_cast<char16_t>(cp));
        }
        EXPECT_EQ(walked, Utf8ToUtf16(s)) << in;
    }
}

TEST(Codec, CodePointStepsOfUtf16) {
    const std::u16string s = u"a\U0001F600\xD800z\xDC00";
    const char32_t expected[] = {U'a', 0x1F600, 0xD800, U'z', 0xDC00}; // lone surrogates as they are
    size_t pos = 0;
    for (char32_t cp : expected) {
        ASSERT_LT(pos, s.size());
        EXPECT_EQ(NextUtf16CodePoint(s, pos), cp);
    }
    EXPECT_EQ(pos, s.size());
    // A high surrogate at the very end stays alone.
    const std::u16string tail = u"\xD83D";
    pos = 0;
    EXPECT_EQ(NextUtf16CodePoint(tail, pos), char32_t(0xD83D));
    EXPECT_EQ(pos, 1u);
    // The whole conversion writes lone surrogates as U+FFFD.
    EXPECT_EQ(Utf16ToUtf8(s), "a\xF0\x9F\x98\x80\xEF\xBF\xBDz\xEF\xBF\xBD");
}

TEST(Codec, UnknownEncodingThrows) {
    EXPECT_THROW(ConvertEncoding("x", "NO-SUCH-ENCODING", "UTF-8"), EConvertError);
    EXPECT_THROW(SetSystemCodePage(12345), EConvertError);
}

TEST(Codec, LeadBytes) {
    EXPECT_TRUE(IsAnsiLeadByte(0x81));
    EXPECT_TRUE(IsAnsiLeadByte(0xFC));
    EXPECT_FALSE(IsAnsiLeadByte(0xA0));
    EXPECT_FALSE(IsAnsiLeadByte('A'));
}

// At the UTF-8 code page every sequence that is not UTF-8 (a surrogate, a
// value beyond U+10FFFF, an overlong form) is replaced and reported as a
// loss, in both directions and into other encodings alike.
TEST(Codec, Utf8CodePageReportsEveryInvalidSequence) {
    struct Case {
        const char* bytes;
        const char* what;
    } cases[] = {
        {"a\xF4\x90\x80\x80z", "U+110000"},   {"a\xF7\xBF\xBF\xBFz", "U+1FFFFF"},
        {"a\xED\xA0\x80z", "high surrogate"}, {"a\xED\xBF\xBFz", "low surrogate"},
        {"a\xC0\xAFz", "overlong slash"},     {"a\xE0\x80\xAFz", "overlong three bytes"},
    };
    const int saved = SystemCodePage();
    SetSystemCodePage(65001);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool lossy = false;
        EXPECT_EQ(FromAnsi(AnsiString(c.bytes), &lossy), "a?z");
        EXPECT_TRUE(lossy);
        lossy = false;
        EXPECT_EQ(ToAnsi(c.bytes, &lossy), AnsiString("a?z"));
        EXPECT_TRUE(lossy);
        lossy = false;
        EXPECT_EQ(ConvertEncoding(c.bytes, "UTF-8", "UTF-16LE", &lossy), std::string("a\0?\0z\0", 6));
        EXPECT_TRUE(lossy);
    }
    // Valid text, the largest code point and U+FFFD itself included, passes unchanged.
    const std::string valid = "a\xF4\x8F\xBF\xBF\xEF\xBF\xBD\xE3\x81\x82";
    bool lossy = true;
    EXPECT_EQ(FromAnsi(AnsiString(valid), &lossy), valid);
    EXPECT_FALSE(lossy);
    SetSystemCodePage(saved);
}

// File names of the code-page entries: what the code page spells passes as
// UTF-8, what it cannot spell is refused instead of becoming "?".
TEST(Codec, FileNamesOfCodePageEntries) {
    EXPECT_EQ(AnsiFileName(nullptr), "");
    EXPECT_EQ(WideFileNameViaAnsi(nullptr), "");
    // "道路 案1.dov" in code page 932: 93 B9 98 48 20 88 C4 31 2E 64 6F 76.
    EXPECT_EQ(AnsiFileName("\x93\xB9\x98\x48\x20\x88\xC4\x31.dov"), "道路 案1.dov");
    EXPECT_EQ(WideFileNameViaAnsi(u"/tmp/道路 案1.dov"), "/tmp/道路 案1.dov");
    // A lead byte followed by a byte that cannot trail it.
    EXPECT_THROW(AnsiFileName("caf\x82\x20.dov"), EConvertError);
    // "é" has no code-page-932 form.
    try {
        WideFileNameViaAnsi(u"/tmp/café.dov");
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_NE(std::string(e.what()).find("café.dov"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace kel
