#include "core/values/CharWidth.h"

#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

using namespace kel;

TEST(CharWidth, ClassesAtTheTableEdges) {
    struct C {
        char32_t cp;
        TEastAsianWidth cls;
        bool wide;
    } cases[] = {
        {U'A', eaNarrow, false},      {0x00A1, eaAmbiguous, true}, // inverted exclamation mark
        {0x00A2, eaNarrow, false},    {0x0100, eaNeutral, false},   {0x3000, eaFullwidth, true},
        {0xFF21, eaFullwidth, true},  {0xFF71, eaHalfwidth, false}, // half-width katakana
        {0x4E00, eaWide, true},       {0x9FBB, eaWide, true},       // last CJK ideograph of the table
        {0x9FBC, eaNeutral, false},   {0xAC00, eaWide, true},       {0xD7A3, eaWide, true},
        {0xD7A4, eaNeutral, false},   {0x20000, eaWide, true},      {0xE000, eaAmbiguous, true},
        {0x0391, eaAmbiguous, true}, // Greek capital alpha
        {0x2614, eaAmbiguous, true}, // umbrella with rain drops
        {0x2615, eaAmbiguous, true}, // hot beverage
        {0x2616, eaNeutral, false},  // white shogi piece
        {0x10FFFF, eaNeutral, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EastAsianWidthOf(c.cp), c.cls) << std::hex << static_cast<uint32_t>(c.cp);
        EXPECT_EQ(IsWideChar(c.cp), c.wide) << std::hex << static_cast<uint32_t>(c.cp);
    }
}

TEST(CharWidth, DisplayWidths) {
    EXPECT_EQ(TextDisplayWidth(u"漢字abc"), 7);
    EXPECT_EQ(TextDisplayWidth("漢字abc"), 7);
    EXPECT_EQ(TextDisplayWidth(u"ｱｲｳ"), 3);
    EXPECT_EQ(TextDisplayWidth(u"\U00020000x"), 3); // a surrogate pair is one wide character
    EXPECT_EQ(TextDisplayWidth(u"\xD840"), 1);      // a lone high surrogate
    EXPECT_EQ(TextDisplayWidth(u"漢字abc", 2), 4);
    EXPECT_EQ(TextDisplayWidth(u""), 0);
}

TEST(CharWidth, MalformedUtf8CountsAsItsReplacementCharacters) {
    // Each byte that starts no valid sequence is one U+FFFD, an Ambiguous
    // (two-column) character, as in the text's UTF-16 form.
    EXPECT_EQ(TextDisplayWidth("a\x80"), 3);
    EXPECT_EQ(TextDisplayWidth("\xC0\x80"), 4);     // overlong NUL: two stray bytes
    EXPECT_EQ(TextDisplayWidth("\xED\xA0\x80"), 6); // encoded surrogate: three
    EXPECT_EQ(TextDisplayWidth("\xE6\xBC"), 4);     // a cut-off kanji
    for (const char* s : {"a\x80", "\xC0\x80", "\xED\xA0\x80", "\xE6\xBC", "x\xF4\x90\x80\x80y"})
        EXPECT_EQ(TextDisplayWidth(s), TextDisplayWidth(Utf8ToUtf16(s))) << s;
}
