/*
 * Checks the text, array and byte helpers with fixed inputs and exact results: splitting, trimming
 * of control characters, copies into ANSI buffers, byte swaps, small vector edits and stream
 * comparison. The tests stand alone and build their own data, apart from one that reads the shared
 * list returned by UnuseStringList(). ANSI text here means code page 932, where a character takes
 * one or two bytes, so several cases watch that none is cut in half.
 */
#include "core/base/TextHelpers.h"

#include "core/base/Stream.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace kel {
namespace {

std::vector<std::string> Split(std::string_view text, std::string_view delims = ",", char quote = '\'') {
    std::vector<std::string> out;
    SplitToArray(out, text, delims, quote);
    return out;
}

using V = std::vector<std::string>;

// Leading blanks are dropped. A leading or doubled delimiter gives an empty field but a trailing
// one does not: ",a" has two fields, "a," has one.
TEST(TextHelpersTest, SplitDelimitedCases) {
    struct Case {
        const char* text;
        V fields;
    } cases[] = {
        {"a, 'b,c' ,d", {"a", "b,c", "d"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a"}},
        {"'it''s',x", {"it's", "x"}},
        {"", {}},
        {"  \t ", {}},
        {" a \t, b ", {"a \t", "b "}}, // characters before a delimiter stay in the field
        {",a", {"", "a"}},
        {"'open", {"open"}},
        {"日本,語", {"日本", "語"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Split(c.text), c.fields) << c.text;
    // Each character of delims separates on its own, so "; " splits at the semicolon and at the
    // space, not only at the pair.
    EXPECT_EQ(Split("a;b c", "; "), (V{"a", "b", "c"}));
}

TEST(TextHelpersTest, SetDelimitedStringsReplacesTheList) {
    V list{"old"};
    SetDelimitedStrings(list, "x,y", ",", '"');
    EXPECT_EQ(list, (V{"x", "y"}));
    int calls = 0;
    SplitDelimited([&](const std::string&) { ++calls; }, "1,2,3", ",", '"');
    EXPECT_EQ(calls, 3);
}

TEST(TextHelpersTest, TrimCtlKeepsZeroCharacter) {
    // The explicit length 6 keeps the leading zero character, where a plain literal would end.
    // That character stops the trim from the left, so the tab behind it stays and 4 characters
    // remain.
    std::string withZero("\0\tab\t\n", 6);
    EXPECT_EQ(TrimCtl(withZero), std::string("\0\tab", 4));
    EXPECT_EQ(TrimCtl("\t ab \r\n"), "ab");
    EXPECT_EQ(TrimCtlLeft("\t ab "), "ab ");
    EXPECT_EQ(TrimCtlRight("\t ab "), "\t ab");
    // The ideographic space U+3000 is not trimmed, but the ASCII space behind it is.
    EXPECT_EQ(TrimCtl(u"\t ab\u3000 "), u"ab\u3000");
    EXPECT_EQ(TrimCtl(std::string_view(" \x01\x1f ")), "");
}

TEST(TextHelpersTest, StrPCopyAnsiConvertsAndNeverSplitsACharacter) {
    char field[6];
    StrPCopyAnsi(field, "ab");
    EXPECT_STREQ(field, "ab");
    // "aあいう" is 7 bytes in code page 932; 5 text bytes fit, "aあい" is 5.
    StrPCopyAnsi(field, "aあいう");
    EXPECT_EQ(std::string(field), ToAnsi("aあい").bytes());
    // Room for 4 text bytes: the second character would be cut, so it goes.
    char small[5];
    StrPCopyAnsi(small, "aあいう");
    EXPECT_EQ(std::string(small), ToAnsi("aあ").bytes());
    char buf[10];
    // The limit of 3 counts bytes: the first character takes 2 and the second would need bytes 3
    // and 4, so only one is copied although buf has room.
    StrPLCopyAnsi(buf, sizeof buf, "あいう", 3);
    EXPECT_EQ(std::string(buf), ToAnsi("あ").bytes());
    StrPLCopyAnsi(buf, 0, "x"); // nothing written, no crash
}

TEST(TextHelpersTest, ByteSwaps) {
    EXPECT_EQ(SwapBytes16(0x1234), 0x3412);
    EXPECT_EQ(SwapBytes32(0x12345678u), 0x78563412u);
    EXPECT_EQ(SwapBytes64(0x0102030405060708ull), 0x0807060504030201ull);
    EXPECT_EQ(SwapBytes64(SwapBytes64(0xDEADBEEFCAFEF00Dull)), 0xDEADBEEFCAFEF00Dull);
}

TEST(TextHelpersTest, ArrayHelpers) {
    uint32_t d[4] = {1, 2, 3, 4};
    FillDWord(d, 3, 9);
    EXPECT_EQ(d[2], 9u);
    EXPECT_EQ(d[3], 4u);
    // A zero or negative count writes nothing, so d[0] keeps its 9.
    FillDWord(d, 0, 7);
    FillDWord(d, -5, 7);
    EXPECT_EQ(d[0], 9u);

    EXPECT_FALSE(SameDoubleArrays({1, 2}, {1, 2}, 0)); // strictly below the tolerance
    EXPECT_TRUE(SameDoubleArrays({1, 2}, {1, 2.05}, 0.1));
    EXPECT_FALSE(SameDoubleArrays({1, 2}, {1, 2.2}, 0.1));
    EXPECT_FALSE(SameDoubleArrays({1}, {1, 2}, 1));
    EXPECT_TRUE(SameDoubleArrays({}, {}, 1));

    std::vector<double> a{1, 2, 3};
    DeleteDoubleAt(a, 2);
    EXPECT_EQ(a, (std::vector<double>{1, 2}));
    DeleteDoubleAt(a, 0);
    EXPECT_EQ(a, (std::vector<double>{2}));
    EXPECT_THROW(DeleteDoubleAt(a, 1), ERangeError);

    std::vector<uint16_t> w{5, 6, 7};
    InsertZeroWord(w, 2);
    EXPECT_EQ(w, (std::vector<uint16_t>{5, 6, 0, 7}));
    InsertZeroWord(w, 4);
    EXPECT_EQ(w.back(), 0);
    std::vector<uint16_t> e;
    // On an empty vector position 3 is accepted and gives a single zero, while position 9 on the
    // five entries of w throws.
    InsertZeroWord(e, 3);
    EXPECT_EQ(e, (std::vector<uint16_t>{0}));
    EXPECT_THROW(InsertZeroWord(w, 9), ERangeError);
}

TEST(TextHelpersTest, SameMemoryStream) {
    TMemoryStream a(std::vector<uint8_t>{1, 2, 3}), b(std::vector<uint8_t>{1, 2, 3});
    TMemoryStream c(std::vector<uint8_t>{1, 2, 4}), d(std::vector<uint8_t>{1, 2});
    EXPECT_TRUE(SameMemoryStream(a, b));
    EXPECT_FALSE(SameMemoryStream(a, c));
    EXPECT_FALSE(SameMemoryStream(a, d));
    EXPECT_TRUE(SameMemoryStream(TMemoryStream(), TMemoryStream()));
}

// Packs a one- or two-byte character into a number, lead byte high: 0x81, 0x40 gives 0x8140. The
// casts to unsigned char prevent sign extension of bytes from 0x80 up where char is signed. s must
// hold at least one byte.
uint16_t Code(const AnsiString& s) {
    if (s.size() == 1)
        return static_cast<unsigned char>(s[0]);
    return static_cast<uint16_t>(static_cast<unsigned char>(s[0]) << 8 | static_cast<unsigned char>(s[1]));
}

TEST(TextHelpersTest, UnusableCharacterList) {
    const TUnuseStringList& l = UnuseStringList();
    ASSERT_EQ(l.Count(), 378);
    EXPECT_EQ(Code(l[0]), 0x8140);
    EXPECT_EQ(Code(l[1]), 0x20);
    EXPECT_EQ(Code(l[2]), 0x8141);
    EXPECT_EQ(Code(l[377]), 0xFA55);
    EXPECT_EQ(l.IndexOf(AnsiString("\x81\x40", 2)), 0);
    EXPECT_EQ(l.IndexOfText("\u3000"), 0);
    EXPECT_EQ(l.IndexOf(AnsiString(" ")), 1);
    EXPECT_EQ(l.IndexOf(AnsiString("\x81\x5B", 2)), -1); // long-vowel mark is allowed
    EXPECT_EQ(l.IndexOfText("ー"), -1);
    EXPECT_EQ(l.IndexOfText("あ"), -1);
    EXPECT_GE(l.IndexOfText("①"), 0); // 8740, NEC special
    EXPECT_GE(l.IndexOfText("α"), 0); // 83BF
    EXPECT_GE(l.IndexOfText("Б"), 0); // 8441
    EXPECT_GE(l.IndexOfText("─"), 0); // 849F
    EXPECT_EQ(l.IndexOfText("a"), -1);
    // Every entry is a distinct character that converts without loss.
    std::set<std::string> texts;
    for (const AnsiString& e : l.Data()) {
        bool lossy = false;
        texts.insert(ConvertEncoding(e.view(), "CP932", "UTF-8", &lossy));
        EXPECT_FALSE(lossy) << std::hex << Code(e);
    }
    EXPECT_EQ(texts.size(), 378u);
}

TEST(TextHelpersTest, UnuseListAddReturnsExistingIndex) {
    TUnuseStringList l;
    EXPECT_EQ(l.Add(AnsiString("A")), 0);
    EXPECT_EQ(l.Add(AnsiString("\x81\x40", 2)), 1);
    EXPECT_EQ(l.Add(AnsiString("a")), 0); // ASCII case ignored
    EXPECT_EQ(l.IndexOf(AnsiString("a")), 0);
    EXPECT_EQ(l.Count(), 2);
    // The literal is split because B is a hex digit and would be read as part of the escape \x40.
    // The 5 bytes form three characters, the first already listed, so the count goes from 2 to 4.
    l.AddChars(AnsiString("\x81\x40"
                          "B\x83\xBF",
                          5));
    EXPECT_EQ(l.Count(), 4);
}

} // namespace
} // namespace kel
