// The string search tree: exact keys, keys stored lower-cased with ASCII
// letters in either case, prefixes, replacement, Clear, surrogates.
#include "export/common/StrTree.h"

#include "export/common/SimpleLower.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace kel {
namespace {

// Fills a tree through AddString or AddIString, each key carrying a pointer, and reads it back
// with SearchString, which returns whether the key was found and writes the pointer, or null on a
// miss. The three ints serve only as distinct addresses and are never read. The character mapping
// behind the lower-cased keys is checked on its own at the end.
int a, b, c;

TEST(StrTreeTest, CaseOfAsciiLettersInQueries) {
    TStrTree t;
    t.AddIString(u"Layer-01a", &a);
    void* d = nullptr;
    for (const char16_t* q : {u"layer-01a", u"LAYER-01A", u"lAyEr-01A", u"Layer-01a"}) {
        EXPECT_TRUE(t.SearchString(q, d)) << std::u16string_view(q).size();
        EXPECT_EQ(d, &a);
    }
    // A proper prefix of a stored key is a miss, and the miss also overwrites the &a left by the
    // loop.
    EXPECT_FALSE(t.SearchString(u"layer-01", d));
    EXPECT_EQ(d, nullptr);
}

TEST(StrTreeTest, LettersBeyondAsciiMatchOnlyLowerCased) {
    TStrTree t;
    // Stored lower-cased by the simple mapping, whatever the locale.
    std::setlocale(LC_ALL, "C");
    t.AddIString(u"ÄΩＡ", &a);
    void* d = nullptr;
    EXPECT_TRUE(t.SearchString(u"äωａ", d));
    EXPECT_EQ(d, &a);
    // The key was stored as "äωａ" and a query is folded for ASCII letters only, so a caller must
    // lower-case other letters before searching.
    EXPECT_FALSE(t.SearchString(u"ÄΩＡ", d));
}

TEST(StrTreeTest, EmptyKeyPrefixesAndReplacement) {
    TStrTree t;
    void* d = nullptr;
    EXPECT_FALSE(t.SearchString(u"", d));
    t.AddString(u"ab", &a);
    t.AddString(u"abc", &b);
    EXPECT_FALSE(t.SearchString(u"", d));
    EXPECT_FALSE(t.SearchString(u"a", d));
    EXPECT_TRUE(t.SearchString(u"ab", d));
    EXPECT_EQ(d, &a);
    EXPECT_TRUE(t.SearchString(u"abc", d));
    EXPECT_EQ(d, &b);
    EXPECT_FALSE(t.SearchString(u"AB", d)); // exact keys are exact
    // The empty key matches only once it has been stored itself; adding longer keys does not make
    // it present.
    t.AddIString(u"", &c);
    EXPECT_TRUE(t.SearchString(u"", d));
    EXPECT_EQ(d, &c);
    t.AddString(u"ab", &c);
    EXPECT_TRUE(t.SearchString(u"ab", d));
    EXPECT_EQ(d, &c);
}

TEST(StrTreeTest, ClearEmptiesAndTheTreeFillsAgain) {
    TStrTree t;
    // The length, letter and digit cycles (7, 26 and 10) repeat together only after 910 steps, so
    // all 300 keys differ; i = 0 gives "a0", the key probed after Clear.
    for (int i = 0; i < 300; ++i)
        t.AddIString(std::u16string(size_t(i % 7 + 1), char16_t(u'a' + i % 26)) + char16_t(u'0' + i % 10),
                     &a);
    t.Clear();
    // Starts non-null so that the null check below proves the failed search wrote it.
    void* d = &b;
    EXPECT_FALSE(t.SearchString(u"a0", d));
    EXPECT_EQ(d, nullptr);
    t.AddIString(u"X", &b);
    EXPECT_TRUE(t.SearchString(u"x", d));
    EXPECT_EQ(d, &b);
}

TEST(StrTreeTest, Surrogates) {
    TStrTree t;
    const std::u16string pair = u"a\U0001F600b"; // a, a pair, b
    t.AddIString(pair, &a);
    void* d = nullptr;
    EXPECT_TRUE(t.SearchString(u"A\U0001F600B", d));
    EXPECT_EQ(d, &a);
    // U+1F600 and U+1F601 share the high surrogate 0xD83D and differ only in the low one, so both
    // units must take part in the match.
    EXPECT_FALSE(t.SearchString(u"a\U0001F601b", d));
    // A name ending in a lone surrogate is stored with it and nothing more.
    std::u16string lone = u"k";
    lone += char16_t(0xD83D);
    t.AddIString(lone, &b);
    EXPECT_TRUE(t.SearchString(lone, d));
    EXPECT_EQ(d, &b);
    EXPECT_FALSE(t.SearchString(u"k", d));
}

// The mapping is one unit to one unit: "×" lies among the Latin-1 capitals yet stays as it is, and
// half of a surrogate pair passes through unchanged.
TEST(SimpleLowerTest, Table) {
    const struct {
        char16_t in, out;
    } cases[] = {
        {u'A', u'a'}, {u'z', u'z'},   {u'0', u'0'},   {u'À', u'à'},   {u'×', u'×'},
        {u'Ā', u'ā'}, {u'ā', u'ā'},   {u'İ', u'i'},   {u'Σ', u'σ'},   {u'Я', u'я'},
        {u'Ѐ', u'ѐ'}, {u'Ａ', u'ａ'}, {u'ａ', u'ａ'}, {u'あ', u'あ'}, {char16_t(0xD83D), char16_t(0xD83D)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SimpleLower(c.in), c.out) << int(c.in);
}

} // namespace
} // namespace kel
