#include "viewer/util/CharWidth.h"

#include <gtest/gtest.h>

using namespace kel;

TEST(CharWidth, ClassesAtTheTableEdges) {
    struct C {
        char32_t cp;
        TEastAsianWidth cls;
        bool wide;
    } cases[] = {
        {U'A', eaNarrow, false},        {0x00A1, eaAmbiguous, true}, // inverted exclamation mark
        {0x00A2, eaNarrow, false},      {0x0100, eaNeutral, false},  {0x3000, eaFullwidth, true},
        {0xFF21, eaFullwidth, true},    {0xFF71, eaHalfwidth, false}, // half-width katakana
        {0x4E00, eaWide, true},         {0x9FBB, eaWide, true},       // last CJK ideograph of the table
        {0x9FBC, eaNeutral, false},     {0xAC00, eaWide, true},       {0xD7A3, eaWide, true},
        {0xD7A4, eaNeutral, false},     {0x20000, eaWide, true},      {0xE000, eaAmbiguous, true},
        {0x0391, eaAmbiguous, true},    // Greek capital alpha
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
