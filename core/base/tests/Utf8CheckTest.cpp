#include "core/base/internal/Utf8Check.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace kel::xmlutil;

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Sequences that are not UTF-8 at their first byte, whatever follows them.
const std::string kBad[] = {
    "\x80",             // a stray continuation byte
    "\xBF",             // another one
    "\xC2",             // a lead byte with no continuation (ASCII follows)
    "\xE3\x81",         // a three-byte sequence cut off after two
    "\xF0\x9F\x98",     // a four-byte sequence cut off after three
    "\xC0\xAF",         // overlong "/"
    "\xC1\xBF",         // overlong U+007F
    "\xE0\x80\x80",     // overlong U+0000 in three bytes
    "\xF0\x8F\xBF\xBF", // overlong U+FFFF in four bytes
    "\xED\xA0\x80",     // the surrogate U+D800
    "\xED\xBF\xBF",     // the surrogate U+DFFF
    "\xF4\x90\x80\x80", // U+110000, beyond Unicode
    "\xF8\x88\x80\x80", // a five-byte lead
    "\xFE",
    "\xFF",
};

// Valid characters of every length, U+FFFD among them.
const std::string kGood[] = {
    "a",
    "\x7F",
    std::string(1, '\0'),
    "\xC2\x80",
    "\xDF\xBF",
    "\xE6\xB8\xAC",
    "\xEF\xBF\xBD",
    "\xED\x9F\xBF",
    "\xEE\x80\x80",
    "\xF0\x90\x80\x80",
    "\xF4\x8F\xBF\xBF",
};

// The copying check: the same offset as the per-character check, and for
// valid text a whole copy and whether an '&' is in it; the check without a
// copy the same.
void ExpectCopyAgrees(std::string_view s, const std::string& what) {
    std::string out(s.size(), '\x01');
    const TUtf8Copy c = CopyCheckedUtf8(s, out.data());
    const std::size_t want = FindInvalidUtf8PerChar(s);
    ASSERT_EQ(c.InvalidAt, want) << what;
    // The check where the text lies gives the same verdict.
    const TUtf8Copy inPlace = CheckUtf8(s);
    ASSERT_EQ(inPlace.InvalidAt, want) << what;
    if (want == kNone)
        ASSERT_EQ(inPlace.HasAmpersand, c.HasAmpersand) << what;
    if (want == kNone) {
        ASSERT_EQ(out, s) << what;
        ASSERT_EQ(c.HasAmpersand, s.find('&') != kNone) << what;
    } else {
        // What lies before the bad byte was copied as it stands.
        ASSERT_EQ(out.substr(0, want), s.substr(0, want)) << what;
    }
}

} // namespace

TEST(Utf8Check, ValidTextHasNoInvalidByte) {
    EXPECT_EQ(FindInvalidUtf8(""), kNone);
    std::string all;
    for (const auto& g : kGood)
        all += g;
    for (std::size_t run : {0u, 1u, 15u, 16u, 17u, 63u, 64u, 65u, 200u}) {
        const std::string s = std::string(run, 'x') + all + std::string(run, 'y') + all;
        EXPECT_EQ(FindInvalidUtf8(s), kNone) << run;
        EXPECT_EQ(FindInvalidUtf8PerChar(s), kNone) << run;
    }
}

TEST(Utf8Check, BadSequenceIsFoundAtEveryPositionOfAnAsciiRun) {
    // A bad sequence at offset p of a run of ASCII, with more ASCII behind
    // it or at the very end, is found at p; so is one after a valid
    // multi-byte character that follows the run.
    for (const auto& bad : kBad) {
        for (std::size_t len : {1u, 8u, 16u, 40u, 64u, 130u}) {
            for (std::size_t p = 0; p <= len; ++p) {
                std::string s(len, 'q');
                s.insert(p, bad);
                ASSERT_EQ(FindInvalidUtf8(s), p) << len << " " << p;
                ASSERT_EQ(FindInvalidUtf8PerChar(s), p) << len << " " << p;
                ExpectCopyAgrees(s, std::to_string(len) + " " + std::to_string(p));
                // A cut-off sequence at the end of the text.
                std::string end(p, 'q');
                end += bad;
                ASSERT_EQ(FindInvalidUtf8(end), p) << "end " << p;
                // Behind a run, a character of three bytes and some ASCII.
                std::string after = std::string(len, 'r') + "\xE6\xB8\xAC" + std::string(p, 's') + bad + "tt";
                ASSERT_EQ(FindInvalidUtf8(after), len + 3 + p) << len << " " << p;
                // Right behind a multi-byte character, with no ASCII between.
                std::string direct = std::string(p, 'u') + "\xF0\x90\x80\x80" + bad;
                ASSERT_EQ(FindInvalidUtf8(direct), p + 4) << p;
            }
        }
    }
}

TEST(Utf8Check, CopyFindsAnAmpersandAnywhere) {
    // In a 64-byte block, in a 16-byte block, in the tail, before a high
    // byte within a block and after one; none in text of every length.
    for (std::size_t len : {1u, 15u, 16u, 17u, 63u, 64u, 65u, 100u, 150u}) {
        for (std::size_t p = 0; p < len; ++p) {
            std::string s(len, 'a');
            s[p] = '&';
            ExpectCopyAgrees(s, "amp " + std::to_string(len) + " " + std::to_string(p));
            std::string mixed = s;
            mixed.insert(len / 2, "\xE6\xB8\xAC");
            ExpectCopyAgrees(mixed, "mixed " + std::to_string(len) + " " + std::to_string(p));
        }
        ExpectCopyAgrees(std::string(len, 'b') + "\xC3\xA9" + std::string(len, 'c'), "none");
    }
}

TEST(Utf8Check, FirstOfSeveralBadBytesIsReported) {
    const std::string s = std::string(70, 'a') + "\xFF" + std::string(20, 'b') + "\x80";
    EXPECT_EQ(FindInvalidUtf8(s), 70u);
    // A lead byte whose continuation is missing is the bad byte, not what follows.
    EXPECT_EQ(FindInvalidUtf8(std::string(33, 'a') + "\xE6\xB8" + std::string(40, 'c')), 33u);
    // The continuation bytes of a cut-off sequence are not reported first.
    EXPECT_EQ(FindInvalidUtf8(std::string(17, 'a') + "\xE6\xB8\xE6\xB8\xAC"), 17u);
}

TEST(Utf8Check, AgreesWithThePerCharacterCheckOnRandomText) {
    // Mixtures of ASCII runs, valid characters, bad sequences and random
    // bytes; the verdict and the offset must be the per-character check's.
    for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
        std::mt19937 rng(seed);
        std::string s;
        const int pieces = 1 + static_cast<int>(rng() % 40);
        // Most texts are valid; some get one bad piece, some random bytes.
        const int mode = static_cast<int>(rng() % 4);
        for (int k = 0; k < pieces; ++k) {
            switch (rng() % 6) {
            case 0:
            case 1:
            case 2:
                s.append(rng() % 90, static_cast<char>(' ' + rng() % 95));
                break;
            case 3:
            case 4:
                s += kGood[rng() % std::size(kGood)];
                break;
            default:
                if (mode == 1)
                    s += kBad[rng() % std::size(kBad)];
                else if (mode == 2)
                    s += static_cast<char>(rng() & 0xFF);
                break;
            }
        }
        if (mode == 3 && !s.empty())
            s[rng() % s.size()] = static_cast<char>(0x80 | (rng() & 0x7F));
        ASSERT_EQ(FindInvalidUtf8(s), FindInvalidUtf8PerChar(s)) << "seed " << seed;
        ExpectCopyAgrees(s, "seed " + std::to_string(seed));
        // Every prefix too: sequences cut off at every point.
        if (seed % 10 == 0) {
            for (std::size_t n = 0; n <= s.size(); ++n) {
                const std::string_view prefix = std::string_view(s).substr(0, n);
                ASSERT_EQ(FindInvalidUtf8(prefix), FindInvalidUtf8PerChar(prefix))
                    << "seed " << seed << " prefix " << n;
                ExpectCopyAgrees(prefix, "seed " + std::to_string(seed) + " prefix " + std::to_string(n));
            }
        }
    }
}
