#include "engine/base/Codec.h"
#include "engine/base/KelError.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

struct CodecCase {
    const char* ansi;  // code-page 932 bytes
    const char* utf8;  // the same character in UTF-8
};

void PrintTo(const CodecCase& c, std::ostream* os) { *os << c.utf8; }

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
                         ::testing::Values(CodecCase{"\x5C", "\\"},                 // backslash stays ASCII
                                           CodecCase{"\x81\x5F", "\xEF\xBC\xBC"},   // U+FF3C
                                           CodecCase{"\x81\x60", "\xEF\xBD\x9E"},   // U+FF5E
                                           CodecCase{"\x87\x40", "\xE2\x91\xA0"},   // NEC row: U+2460
                                           CodecCase{"\xFA\x40", "\xE2\x85\xB0"},   // IBM row: U+2170
                                           CodecCase{"\x82\xA0", "\xE3\x81\x82"},   // hiragana a
                                           CodecCase{"\xB1", "\xEF\xBD\xB1"},       // half-width katakana
                                           CodecCase{"abc", "abc"}));

TEST(Codec, UnencodableCharacterBecomesQuestionMarkAndIsReported) {
    bool lossy = false;
    // U+00E9 (e acute) has no code-page 932 form.
    AnsiString a = ToAnsi("caf\xC3\xA9!", &lossy);
    EXPECT_TRUE(lossy);
    EXPECT_EQ(a, AnsiString("caf?!"));
}

TEST(Codec, InvalidCodePageBytesAreReported) {
    bool lossy = false;
    std::string s = FromAnsi(AnsiString("a\x82"), &lossy); // lead byte without trail
    EXPECT_TRUE(lossy);
    EXPECT_EQ(s, "a?");
}

TEST(Codec, Utf16RoundTripIncludingSurrogates) {
    std::string utf8 = "a\xE3\x81\x82\xF0\x9F\x98\x80";  // a, hiragana a, U+1F600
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

} // namespace
} // namespace kel
