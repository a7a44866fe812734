#include "core/base/ByteTrie.h"

#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <vector>
#include <wctype.h>

using namespace kel;

namespace {

int p, q, r; // addresses used as stored values

bool Finds(const TAnsiStrTree& t, const AnsiString& key, void* expected) {
    void* d = &r;
    const bool found = t.SearchString(key, d);
    return found && d == expected;
}

bool Misses(const TAnsiStrTree& t, const AnsiString& key) {
    void* d = &r;
    return !t.SearchString(key, d) && d == nullptr;
}

} // namespace

TEST(AnsiStrTree, PlainAndCaseInsensitiveKeys) {
    TAnsiStrTree t;
    EXPECT_TRUE(Misses(t, "abc")); // empty tree
    t.AddIString("Abc", &p);
    EXPECT_TRUE(Finds(t, "abc", &p));
    EXPECT_TRUE(Finds(t, "ABC", &p));
    EXPECT_TRUE(Finds(t, "aBc", &p));
    EXPECT_TRUE(Misses(t, "ab"));
    EXPECT_TRUE(Misses(t, "abcd"));

    TAnsiStrTree plain;
    plain.AddString("Abc", &p);
    EXPECT_TRUE(Finds(plain, "Abc", &p));
    EXPECT_TRUE(Misses(plain, "abc"));
    EXPECT_TRUE(Misses(plain, "ABC"));
    plain.AddString("Abc", &q); // a repeated key overwrites
    EXPECT_TRUE(Finds(plain, "Abc", &q));
}

TEST(AnsiStrTree, ExistingLowerCasePathIsFollowed) {
    TAnsiStrTree t;
    t.AddString("abc", &p);
    t.AddIString("ABC", &q);
    EXPECT_TRUE(Finds(t, "abc", &q));
    EXPECT_TRUE(Misses(t, "ABC"));
    t.AddString("ab", &p);
    EXPECT_TRUE(Finds(t, "ab", &p));
    EXPECT_TRUE(Misses(t, "a"));
}

TEST(AnsiStrTree, EmptyKeyAndClear) {
    TAnsiStrTree t;
    t.AddString("", &p);
    EXPECT_TRUE(Finds(t, "", &p));
    EXPECT_TRUE(Misses(t, "x"));
    t.Clear();
    EXPECT_EQ(t.NodeCount(), 0u);
    EXPECT_TRUE(Misses(t, ""));
}

TEST(AnsiStrTree, DoubleByteLetters) {
    // Full-width A is 82 60 and a is 82 81; Greek Alpha 83 9F / alpha 83 BF;
    // hiragana A (82 A0) has no case form; byte 5C of "so" (83 5C) is a
    // trail byte, not a backslash.
    const AnsiString fullA("\x82\x60", 2), fullSmallA("\x82\x81", 2);
    const AnsiString alpha("\x83\x9F", 2), smallAlpha("\x83\xBF", 2);
    const AnsiString hira("\x82\xA0", 2), so("\x83\x5C", 2);
    TAnsiStrTree t;
    t.AddIString(fullA + AnsiString("x") + alpha, &p);
    EXPECT_TRUE(Finds(t, fullSmallA + AnsiString("X") + smallAlpha, &p));
    EXPECT_TRUE(Finds(t, fullA + AnsiString("x") + alpha, &p));
    EXPECT_TRUE(Finds(t, fullSmallA + AnsiString("x") + alpha, &p));
    t.AddIString(hira + so, &q);
    EXPECT_TRUE(Finds(t, hira + so, &q));
    EXPECT_TRUE(Misses(t, hira + AnsiString("\x83\x7C", 2)));
    // The same results under other locales.
    for (const char* loc : {"de_DE.UTF-8", "ja_JP.UTF-8"}) {
        if (!std::setlocale(LC_ALL, loc))
            continue;
        TAnsiStrTree u;
        u.AddIString(fullSmallA, &r);
        EXPECT_TRUE(Finds(u, fullA, &r)) << loc;
    }
    std::setlocale(LC_ALL, "C");
}

TEST(AnsiStrTree, RomanNumeralsHaveCaseForms) {
    // Roman numeral one is 87 54; its small form is U+2170, written FA 40.
    const AnsiString one("\x87\x54", 2), smallOne("\xFA\x40", 2);
    TAnsiStrTree t;
    t.AddIString(one + AnsiString("-") + AnsiString("\x87\x5D", 2), &p); // I-X
    EXPECT_TRUE(Finds(t, smallOne + AnsiString("-") + AnsiString("\xFA\x49", 2), &p));
    EXPECT_TRUE(Finds(t, one + AnsiString("-") + AnsiString("\xFA\x49", 2), &p));
    TAnsiStrTree u;
    u.AddIString(smallOne, &q);
    EXPECT_TRUE(Finds(u, one, &q));
}

// Every double-byte character of code page 932, and its case pairs by the
// wide-character case mapping of the C library (the reference, independent
// of the trie's own tables).
struct Cp932Chars {
    struct Pair {
        AnsiString lower, upper;
    };
    std::vector<AnsiString> all;      // every decodable two-byte code
    std::vector<AnsiString> caseless; // canonical codes of characters without case forms
    std::vector<Pair> pairs;          // canonical codes of both forms
    bool ok = false;

    static const Cp932Chars& Get() {
        static const Cp932Chars c = Make();
        return c;
    }

private:
    static Cp932Chars Make() {
        Cp932Chars c;
        locale_t loc = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (!loc)
            return c;
        c.ok = true;
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (lead > 0x9F && lead < 0xE0)
                continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                const AnsiString key(std::string{static_cast<char>(lead), static_cast<char>(trail)});
                bool lossy = false;
                const std::u16string w = Utf8ToUtf16(FromAnsi(key, &lossy));
                if (lossy || w.size() != 1)
                    continue;
                c.all.push_back(key);
                // Duplicate codes of a character (the code page writes it
                // back under another code) count only through their canonical code.
                if (ToAnsi(Utf16ToUtf8(w)) != key)
                    continue;
                const auto lower = static_cast<char16_t>(::towlower_l(w[0], loc));
                const auto upper = static_cast<char16_t>(::towupper_l(lower, loc));
                bool lossyL = false, lossyU = false;
                const AnsiString lowerKey = ToAnsi(Utf16ToUtf8(std::u16string(1, lower)), &lossyL);
                const AnsiString upperKey = ToAnsi(Utf16ToUtf8(std::u16string(1, upper)), &lossyU);
                if (lower == upper || lossyL || lossyU || lowerKey.size() != 2 || upperKey.size() != 2)
                    c.caseless.push_back(key);
                else if (key == lowerKey)
                    c.pairs.push_back({lowerKey, upperKey});
            }
        }
        ::freelocale(loc);
        return c;
    }
};

// The code point of a two-byte code.
unsigned CodeOf(const AnsiString& key) {
    return Utf8ToUtf16(FromAnsi(key))[0];
}

TEST(AnsiStrTree, EveryDoubleByteCasePairMatches) {
    const Cp932Chars& cp = Cp932Chars::Get();
    if (!cp.ok)
        GTEST_SKIP() << "no C.UTF-8 locale";
    for (const auto& pr : cp.pairs)
        for (const AnsiString& added : {pr.lower, pr.upper}) {
            TAnsiStrTree t;
            t.AddIString(added, &p);
            EXPECT_TRUE(Finds(t, pr.lower, &p)) << std::hex << CodeOf(pr.lower);
            EXPECT_TRUE(Finds(t, pr.upper, &p)) << std::hex << CodeOf(pr.lower);
        }
    // Full-width Latin 26, Greek 24, Cyrillic 33, Roman numerals 10.
    EXPECT_EQ(cp.pairs.size(), 26u + 24 + 33 + 10);
}

// A case-insensitive key matches its own two forms and nothing else: after
// adding one character of each case pair, no other double-byte code (of
// either lead byte, such as circled 1 at 87 40 beside small roman one at
// FA 40) is found.
TEST(AnsiStrTree, NoUnrelatedDoubleByteCodeMatchesACasePair) {
    const Cp932Chars& cp = Cp932Chars::Get();
    if (!cp.ok)
        GTEST_SKIP() << "no C.UTF-8 locale";
    for (const auto& pr : cp.pairs) {
        TAnsiStrTree t;
        t.AddIString(pr.upper, &p);
        t.AddIString(AnsiString("x") + pr.lower + AnsiString("y"), &q);
        const unsigned lower = CodeOf(pr.lower), upper = CodeOf(pr.upper);
        for (const AnsiString& other : cp.all) {
            const unsigned c = CodeOf(other);
            if (c == lower || c == upper)
                continue;
            EXPECT_TRUE(Misses(t, other)) << std::hex << lower << " lets in " << c;
            EXPECT_TRUE(Misses(t, AnsiString("x") + other + AnsiString("y")))
                << std::hex << lower << " lets in " << c;
        }
    }
}

// Adding the characters without case forms, before or after the case pairs,
// neither takes a pair's key nor loses one of their own.
TEST(AnsiStrTree, CasePairsAndOtherCharactersKeepTheirOwnKeys) {
    const Cp932Chars& cp = Cp932Chars::Get();
    if (!cp.ok)
        GTEST_SKIP() << "no C.UTF-8 locale";
    std::vector<int> tags(cp.caseless.size() + cp.pairs.size());
    for (const bool pairsFirst : {true, false}) {
        TAnsiStrTree t;
        auto addPairs = [&] {
            for (size_t i = 0; i < cp.pairs.size(); ++i)
                t.AddIString(cp.pairs[i].lower, &tags[cp.caseless.size() + i]);
        };
        if (pairsFirst)
            addPairs();
        for (size_t i = 0; i < cp.caseless.size(); ++i)
            t.AddIString(cp.caseless[i], &tags[i]);
        if (!pairsFirst)
            addPairs();
        for (size_t i = 0; i < cp.caseless.size(); ++i)
            EXPECT_TRUE(Finds(t, cp.caseless[i], &tags[i]))
                << std::hex << CodeOf(cp.caseless[i]) << pairsFirst;
        for (size_t i = 0; i < cp.pairs.size(); ++i) {
            EXPECT_TRUE(Finds(t, cp.pairs[i].lower, &tags[cp.caseless.size() + i])) << pairsFirst;
            EXPECT_TRUE(Finds(t, cp.pairs[i].upper, &tags[cp.caseless.size() + i])) << pairsFirst;
        }
    }
}

// A case-insensitive key over an upper-case path that a plain key already
// uses keeps that key reachable.
TEST(AnsiStrTree, APlainUpperCaseKeyIsNotCutOff) {
    TAnsiStrTree t;
    t.AddString("A", &p);
    t.AddIString("a", &q);
    EXPECT_TRUE(Finds(t, "A", &p));
    EXPECT_TRUE(Finds(t, "a", &q));
    const AnsiString one("\x87\x54", 2), smallOne("\xFA\x40", 2);
    TAnsiStrTree u;
    u.AddString(one, &p);
    u.AddIString(smallOne, &q);
    EXPECT_TRUE(Finds(u, one, &p));
    EXPECT_TRUE(Finds(u, smallOne, &q));
}

TEST(StackStream, FixedSizeForgetsTheOldest) {
    TStackStream s(4, false);
    for (uint8_t b = 1; b <= 6; ++b)
        EXPECT_TRUE(s.BytePush(b));
    EXPECT_EQ(s.Count(), 4);
    uint8_t v = 0;
    for (uint8_t want : {6, 5, 4, 3}) {
        ASSERT_TRUE(s.BytePop(v));
        EXPECT_EQ(v, want);
    }
    v = 99;
    EXPECT_FALSE(s.BytePop(v));
    EXPECT_EQ(v, 99);
}

TEST(StackStream, GrowsByItsCapacity) {
    TStackStream s(3, true);
    for (uint32_t i = 0; i < 5; ++i)
        s.DWordPush(0x01010101u * i);
    EXPECT_EQ(s.Count(), 21); // 20 bytes need 7 steps of 3
    EXPECT_EQ(s.PositionDW(), 5);
    uint32_t v = 0;
    for (int i = 4; i >= 0; --i) {
        ASSERT_TRUE(s.DWordPop(v));
        EXPECT_EQ(v, 0x01010101u * static_cast<uint32_t>(i));
    }
    EXPECT_FALSE(s.DWordPop(v));
    TStackStream d;
    EXPECT_EQ(d.Count(), 16384);
    EXPECT_TRUE(d.DupFlg());
}

TEST(StackStream, WordsAndDuplicates) {
    TStackStream s(8, true);
    s.WordPush(0x1234);
    EXPECT_EQ(s.DataAry()[0], 0x34);
    EXPECT_EQ(s.DataAry()[1], 0x12);
    EXPECT_EQ(s.DataAryW(0), 0x1234);

    TStackStream one(8, true);
    one.BytePush(9);
    uint16_t w = 0;
    EXPECT_FALSE(one.WordPop(w));
    EXPECT_EQ(one.Position(), 1);

    TStackStream dup(16, true);
    dup.SetDupFlg(false);
    dup.DWordPush(7);
    dup.DWordPush(7);
    uint32_t v = 0;
    EXPECT_TRUE(dup.DWordPop(v));
    EXPECT_EQ(v, 7u);
    EXPECT_FALSE(dup.DWordPop(v));
    // A 32-bit value whose two halves are equal is pushed whole.
    dup.DWordPush(0x00050005u);
    EXPECT_EQ(dup.Position(), 4);
    EXPECT_TRUE(dup.DWordPop(v));
    EXPECT_EQ(v, 0x00050005u);
    dup.BytePush(3);
    dup.BytePush(3);
    EXPECT_EQ(dup.Position(), 1);

    // The zoom history: 512 bytes of 32-bit values keep the last 128.
    TStackStream zoom(512, false);
    for (uint32_t i = 1; i <= 130; ++i)
        zoom.DWordPush(i);
    EXPECT_EQ(zoom.PositionDW(), 128);
    for (uint32_t want = 130; want >= 3; --want) {
        ASSERT_TRUE(zoom.DWordPop(v));
        ASSERT_EQ(v, want);
    }
    EXPECT_FALSE(zoom.DWordPop(v));
    zoom.DWordPush(1);
    zoom.Init();
    EXPECT_EQ(zoom.Position(), 0);
}

// A key added without regard to case is found as it was given where its case
// forms are other characters (the IBM Roman numerals FA 4A..53, whose forms
// are FA 40.. and 87 54..).
TEST(AnsiStrTree, AnInsensitiveKeyIsFoundAsGiven) {
    for (unsigned t = 0x4A; t <= 0x53; ++t) {
        TAnsiStrTree tree;
        const AnsiString key(std::string("\x6C\x41") + static_cast<char>(0xFA) + static_cast<char>(t) + "-");
        tree.AddIString(key, &p);
        EXPECT_TRUE(Finds(tree, key, &p)) << std::hex << t;
    }
    // Whichever form comes first, all four forms of a numeral meet.
    for (const char* first : {"\xFA\x48", "\x87\x5C", "\xFA\x52", "\xEE\xF7"}) {
        TAnsiStrTree tree;
        tree.AddIString(AnsiString(std::string("x") + first), &p);
        for (const char* other : {"\xFA\x48", "\x87\x5C", "\xFA\x52", "\xEE\xF7"})
            EXPECT_TRUE(Finds(tree, AnsiString(std::string("X") + other), &p))
                << std::hex
                << (static_cast<unsigned char>(first[0]) << 8 | static_cast<unsigned char>(first[1])) << " "
                << (static_cast<unsigned char>(other[0]) << 8 | static_cast<unsigned char>(other[1]));
    }
}
