#include "core/base/AnsiTextHelpers.h"

#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>

namespace kel {
namespace {

AnsiString A(const char* bytes) {
    return AnsiString(bytes, std::strlen(bytes));
}
AnsiString J(const char* utf8) {
    return ToAnsi(utf8);
}

TEST(AnsiTextHelpersTest, TrimWideBlank) {
    const AnsiString framed = J("\u3000\t漢字 \u3000\t");
    EXPECT_EQ(TrimAnsiWideBlank(framed, true), J("漢字"));
    EXPECT_EQ(TrimAnsiWideBlank(framed, false), J("\u3000\t漢字 \u3000"));
    EXPECT_EQ(TrimAnsiWideBlank(J("\u3000 \u3000"), true), AnsiString());
    EXPECT_TRUE(AnsiWideBlankIsBlank()); // code page 932 is the default
    EXPECT_EQ(TrimAnsiWideBlank(framed), J("漢字"));
    // A double-byte character whose trail byte is 0x81 followed by '@':
    // the "81 40" seen from the right is not a full-width space.
    const AnsiString tricky("\x88\x81@", 3); // 0x8881 then '@'
    EXPECT_EQ(TrimAnsiWideBlank(tricky, true), tricky);
    // A trail byte that equals a blank value never occurs (trail >= 0x40),
    // but a trail byte 0x40 after lead 0x81 is exactly the full-width space.
    EXPECT_EQ(TrimAnsiWideBlank(AnsiString("x\x81\x40", 3), true), A("x"));
}

TEST(AnsiTextHelpersTest, StrLCopyMbcsKeepsCharactersWhole) {
    const char src[] = "A\x88\x9F"; // A, then a double-byte character
    char dest[8];
    EXPECT_STREQ(StrLCopyMbcs(dest, src, 2), "A");
    EXPECT_STREQ(StrLCopyMbcs(dest, src, 3), src);
    EXPECT_STREQ(StrLCopyMbcs(dest, src, 1), "A");
    EXPECT_STREQ(StrLCopyMbcs(dest, src, 0), "");
    EXPECT_STREQ(StrLCopyMbcs(dest, nullptr, 5), "");
    // Two characters whose trail byte is in the lead-byte range: a check of
    // the single byte at MaxLen - 1 would take the trail 0x9F for a lead.
    const char two[] = "\x88\x9F\x88\x9F";
    EXPECT_EQ(std::strlen(StrLCopyMbcs(dest, two, 2)), 2u);
    EXPECT_EQ(std::strlen(StrLCopyMbcs(dest, two, 3)), 2u);
    EXPECT_EQ(std::strlen(StrLCopyMbcsStr(dest, AnsiString(two), 4)), 4u);
}

TEST(AnsiTextHelpersTest, CuttingNeverSplitsADoubleByteCharacter) {
    // Random mixes of ASCII and double-byte characters cut at every length:
    // the result is always a whole-character prefix.
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        AnsiString s;
        std::vector<size_t> boundaries{0};
        const int n = static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i) {
            if (rng() % 2) {
                s.push_back(static_cast<char>('a' + rng() % 26));
            } else {
                s.push_back(static_cast<char>(0x88 + rng() % 8));    // lead
                s.push_back(static_cast<char>(0x80 + rng() % 0x7C)); // trail, often in lead range
            }
            boundaries.push_back(s.size());
        }
        for (size_t len = 0; len <= s.size() + 1; ++len) {
            AnsiString t = s;
            SetLengthMbcs(t, static_cast<int64_t>(len));
            if (len <= s.size()) {
                size_t expect = 0;
                for (size_t b : boundaries)
                    if (b <= len)
                        expect = b;
                ASSERT_EQ(t.size(), expect);
                char buf[32];
                ASSERT_EQ(std::strlen(StrLCopyMbcsStr(buf, s, len)), expect);
            }
        }
    }
    AnsiString s = A("ab");
    SetLengthMbcs(s, -3);
    EXPECT_TRUE(s.empty());
}

TEST(AnsiTextHelpersTest, SetLengthMbcsBetweenLeadAndTrail) {
    AnsiString s = J("a漢b");
    SetLengthMbcs(s, 2); // would end after the lead byte
    EXPECT_EQ(s, A("a"));
    s = J("a漢b");
    SetLengthMbcs(s, 3);
    EXPECT_EQ(s, J("a漢"));
}

TEST(AnsiTextHelpersTest, StrAllocCopy) {
    EXPECT_EQ(StrAllocCopyA(static_cast<const char*>(nullptr)), nullptr);
    auto p = StrAllocCopyA("abc");
    EXPECT_STREQ(p.get(), "abc");
    auto q = StrAllocCopyA(A("xy"));
    EXPECT_STREQ(q.get(), "xy");
}

TEST(AnsiTextHelpersTest, StrReplaceInPlace) {
    char b1[16] = "abab";
    EXPECT_TRUE(StrReplaceInPlace(b1, sizeof b1, "ab", "ab"));
    EXPECT_STREQ(b1, "abab");
    char b2[16] = "aXa";
    EXPECT_TRUE(StrReplaceInPlace(b2, sizeof b2, "a", "aa"));
    EXPECT_STREQ(b2, "aaXaa");
    char b3[16] = "a-b-c";
    EXPECT_TRUE(StrReplaceInPlace(b3, sizeof b3, "-", nullptr));
    EXPECT_STREQ(b3, "abc");
    EXPECT_TRUE(StrReplaceInPlace(b3, sizeof b3, nullptr, "x"));
    EXPECT_STREQ(b3, "abc");
    char small[6] = "aXa";
    EXPECT_FALSE(StrReplaceInPlace(small, sizeof small, "a", "aaa")); // 7 bytes would not fit
    EXPECT_STREQ(small, "aXa");
    // 表 is 95 5C: its trail byte is a backslash that must not be replaced.
    AnsiString hyo = J("表\\");
    EXPECT_EQ(StrReplaceAll(hyo, A("\\"), A("/")), J("表/"));
}

TEST(AnsiTextHelpersTest, DxfLineBreaksAndSplitAtX) {
    EXPECT_EQ(DxfLineBreaks(std::string("a\\Pb\\pc")), "a\r\nb\\pc");
    std::vector<std::string> above, below;
    EXPECT_TRUE(SplitDxfTextAtX(above, below, "12.5\\XL=3\\PM"));
    EXPECT_EQ(above, (std::vector<std::string>{"12.5"}));
    EXPECT_EQ(below, (std::vector<std::string>{"L=3", "M"}));
    EXPECT_FALSE(SplitDxfTextAtX(above, below, "a\\Pb"));
    EXPECT_EQ(above, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(below.empty());
    // "表P" holds the bytes 5C 50 inside a character: not a line break.
    AnsiString hyoP = J("表P");
    EXPECT_EQ(DxfLineBreaks(hyoP), hyoP);
    EXPECT_EQ(DxfLineBreaks(A("x\\Py")), A("x\r\ny"));
}

TEST(AnsiTextHelpersTest, DecodeDxfTextTable) {
    struct Case {
        AnsiString in, out;
    } cases[] = {
        {A("%%c100"), J("φ100")},
        {A("50%%%"), A("50%")},
        {A("%%U%%uA"), A("A")},
        {A("\\U+00B0"), J("°")},
        {A("\\u+00b0C"), J("°C")},
        {A("%%d %%P %%C"), J("° ± φ")},
        {A("A^ B"), A("A^B")},
        {A("A^IB"), A("AIB")},
        {A("end^"), A("end^")},
        {A("^^x"), A("^x")},
        {A("\\M+28140x"), A("x")},       // code page digit other than 1: dropped
        {A("\\M+18140x"), J("\u3000x")}, // digit 1: the code page 932 character 81 40
        {A("\\U+65E5\\U+672C"), J("日本")},
        {A("\\U+12"), A("\\U+12")}, // too few digits: kept
        {A("a%%b"), A("ab")},
        {J("表^"), J("表^")}, // 5C inside a character is no escape
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeDxfText(c.in), c.out) << FromAnsi(c.in);
}

TEST(AnsiTextHelpersTest, DecodeDxfTextSurvivesAnyBytes) {
    std::mt19937 rng(5);
    const char alphabet[] = "\\Uu+M1%^0123456789ABCDEFcdpo \x81\x40\x95\x5C\xFF";
    for (int i = 0; i < 2000; ++i) {
        AnsiString s;
        const size_t n = rng() % 20;
        for (size_t k = 0; k < n; ++k)
            s.push_back(alphabet[rng() % (sizeof alphabet - 1)]);
        AnsiString out = DecodeDxfText(s);
        EXPECT_LE(out.size(), s.size() * 3 + 3);
    }
}

TEST(AnsiTextHelpersTest, AsciiCaseLessFoldsLettersOnly) {
    const std::set<std::string, TAsciiCaseLess> names = {"Dash", "DASH", "dash2", "Lu_TIN", "LU_tin"};
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(names.count("lu_tin"), 1u);
    const TAsciiCaseLess less;
    EXPECT_TRUE(less("a", "B"));
    EXPECT_TRUE(less("Dash", "dash2"));         // a prefix first
    EXPECT_FALSE(less("\x8E\x9A", "\x8E\x7A")); // bytes past ASCII as they are: 0x9A above 0x7A
    EXPECT_TRUE(less("\x8E\x7A", "\x8E\x9A"));
}

} // namespace
} // namespace kel
