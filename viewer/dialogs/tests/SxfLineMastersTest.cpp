// The user line types and widths of an SXF table as the master dialogs
// show, read and write them.
#include "viewer/dialogs/SxfLineMasters.h"

#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

// Builds a style from number pairs: pair i goes to slots 2i and 2i + 1, and Seg counts the pairs.
// A style has room for five, so callers must not pass more.
TSXFLineStyle Pattern(std::initializer_list<std::pair<double, double>> pairs) {
    TSXFLineStyle s;
    int i = 0;
    for (auto [a, b] : pairs) {
        s.Style[static_cast<std::size_t>(2 * i)] = a;
        s.Style[static_cast<std::size_t>(2 * i + 1)] = b;
        ++i;
    }
    s.Seg = i;
    return s;
}

TEST(SxfLineMasters, PatternTextStopsAtTheFirstEmptyPair) {
    EXPECT_EQ(SxfPatternText(Pattern({{3, 1}, {0.5, 1}})), "3,1,0.5,1");
    // Seg is 3 here, yet the pair 2,2 behind the gap is not shown: the empty pair ends the text
    // before the count does.
    EXPECT_EQ(SxfPatternText(Pattern({{3, 1}, {0, 0}, {2, 2}})), "3,1");
    EXPECT_EQ(SxfPatternText(Pattern({})), "");
    TSXFLineStyle bad = Pattern({{1, 2}});
    bad.Seg = 99; // never beyond the five pairs
    EXPECT_EQ(SxfPatternText(bad), "1,2");
}

TEST(SxfLineMasters, ReadingFourRowsSetsTheUsedPairs) {
    // All five pairs start as 9 so that leftovers would show. The four rows reach only slots 0 to
    // 7, which is why slots 8 and 9 are checked for having been cleared.
    TSXFLineStyle s = Pattern({{9, 9}, {9, 9}, {9, 9}, {9, 9}, {9, 9}});
    const double rows[4][2] = {{3, 1}, {0, 0}, {0.5, 1}, {0, 0}};
    SxfReadPattern(s, rows);
    // The count runs to the last row with a length: the empty second row is included, the empty
    // fourth is not.
    EXPECT_EQ(s.Seg, 3);
    EXPECT_EQ(s.Style[8], 0);
    EXPECT_EQ(s.Style[9], 0);
    const double none[4][2] = {};
    SxfReadPattern(s, none);
    EXPECT_EQ(s.Seg, 0);
    EXPECT_EQ(SxfPatternText(s), "");
    // A pattern without length previews as one solid line.
    const auto strokes = SxfPreviewStrokes(s, 200);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].x1, 0);
    EXPECT_EQ(strokes[0].x2, 200);
}

TEST(SxfLineMasters, PreviewRepeatsThePatternFiveTimes) {
    const TSXFLineStyle s = Pattern({{3, 1}, {0.5, 1}}); // total 5.5
    const int w = 550;                                   // f = 20
    // Five repeats of 5.5 fill 550 pixels at 20 pixels a unit, 110 for each repeat. The pair 3,1
    // draws 0 to 60 and skips to 80; 0.5,1 draws 80 to 90 and skips to 110.
    const auto strokes = SxfPreviewStrokes(s, w);
    // Five repeats of two strokes, plus a closing one that starts where the last repeat ends. Here
    // that is already the right edge, so it has no length.
    ASSERT_EQ(strokes.size(), 11u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(strokes[2 * k].x1, 110 * k);
        EXPECT_EQ(strokes[2 * k].x2, 110 * k + 60);
        EXPECT_EQ(strokes[2 * k + 1].x1, 110 * k + 80);
        EXPECT_EQ(strokes[2 * k + 1].x2, 110 * k + 90);
    }
    EXPECT_EQ(strokes.back().x1, 550);
    EXPECT_EQ(strokes.back().x2, w);
}

TEST(SxfLineMasters, WidthsInMillimetresAreTruncatedHundredths) {
    struct Case {
        double mm;
        std::int32_t want;
    } cases[] = {{0.25, 25}, {0.155, 15}, {0, 0}, {1.0, 100}, {0.999, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(SxfUserWidthFromMm(c.mm), c.want) << c.mm;
}

TEST(SxfLineMasters, StyleSessionRestoresStandardTypesAndWritesEditsOnOk) {
    // Slots 0 to 15 hold the standard types and 16 to 31 the user types, so index 3 below is a
    // standard type and index 20 a user type.
    TSXFLineStyles table{};
    SetDefaultSxfLineStyles(table);
    table[3].Style[0] += 1; // an altered standard type
    {
        TSxfStyleEdit e(table);
        EXPECT_TRUE(e.Changed());
        EXPECT_TRUE(e.End(false)) << "restored even when cancelled";
    }
    TSXFLineStyle user = Pattern({{2, 1}});
    user.Name = ToAnsi("user");
    table[20] = user;
    {
        TSxfStyleEdit e(table);
        // False here also proves that the first session wrote its repair of type 3 to the table;
        // otherwise this session would find a change again.
        EXPECT_FALSE(e.End(true)) << "nothing changed";
    }
    {
        TSxfStyleEdit e(table);
        // Edits go to the session's own copy, so cancelling leaves the table's name alone.
        e.Edited()[20].Name = ToAnsi("User"); // only the letter case
        EXPECT_FALSE(e.End(false));
        EXPECT_EQ(table[20].Name, ToAnsi("user"));
    }
    {
        TSxfStyleEdit e(table);
        e.Edited()[20].Name = ToAnsi("User");
        // A name that differs only in letter case counts as a change, so the comparison must not
        // ignore case.
        EXPECT_TRUE(e.End(true));
        EXPECT_EQ(table[20].Name, ToAnsi("User"));
    }
    // Double-click: the standard types over the user types.
    SxfUserStylesFromStandard(table);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(
            SxfLineStyleEquals(table[static_cast<std::size_t>(16 + i)], table[static_cast<std::size_t>(i)]));
}

TEST(SxfLineMasters, WidthSessionRestoresStandardWidthsAndStoresUserWidths) {
    TSXFLineWidths table{};
    SetDefaultSxfLineWidths(table);
    table[12] = 40;
    TSxfWidthEdit e(table);
    EXPECT_FALSE(e.Changed());
    // User width r is stored in slot 10 + r in hundredths of a millimetre, so the 40 in slot 12 is
    // row 2 and reads 0.4.
    EXPECT_DOUBLE_EQ(e.UserMm(2), 0.4);
    double mm[kSxfUserWidthCount];
    for (int r = 0; r < kSxfUserWidthCount; ++r)
        mm[r] = e.UserMm(r);
    // Going from hundredths to millimetres and back has to give the same numbers, or pressing OK
    // on an untouched dialog would report a change.
    EXPECT_FALSE(e.End(true, mm)) << "the same widths read back";
    mm[0] = 0.155;
    TSxfWidthEdit e2(table);
    EXPECT_TRUE(e2.End(true, mm));
    // 0.155 mm is 15.5 hundredths, and the half is cut off.
    EXPECT_EQ(table[10], 15);
    table[4] = 1;
    TSxfWidthEdit e3(table);
    EXPECT_TRUE(e3.End(false, mm)) << "a restored standard width counts";
    EXPECT_EQ(table[4], StandardSxfLineWidth(4));
}

} // namespace
} // namespace kel
