/*
 * Checks area-point loops on small literal cases, from normalising and splitting id lists to
 * deriving outlines from face triples.
 */
#include <gtest/gtest.h>

#include "engine/landxml/AreaPnts.h"

using namespace kel::landxml;

TEST(AreaPnts, NormalizeDropsTheClosingIdAndStartsAtTheSmallest) {
    struct Case {
        std::vector<int32_t> in, out;
    } cases[] = {
        {{5, 3, 9, 5}, {3, 9, 5}}, {{4, 2, 8}, {2, 8, 4}}, {{1, 2, 3}, {1, 2, 3}}, {{7}, {7}}, {{}, {}},
    };
    for (auto c : cases) {
        NormalizeLoopIds(c.in);
        EXPECT_EQ(c.in, c.out);
    }
}

// The cut takes the ids from the first 3 up to the one before its repeat, so both resulting lines
// are free of repeated ids.
TEST(AreaPnts, RemoveLoopSequenceCutsAtARepeatedId) {
    TAreaPntsList l;
    l.Lines = {"1 2 3 4 5 3 6"};
    l.RemoveLoopSequence();
    // 3 4 5 goes to a line of its own; the repeated 3 stays in the first.
    ASSERT_EQ(l.Lines.size(), 2u);
    EXPECT_EQ(l.Lines[0], "1 2 3 6");
    EXPECT_EQ(l.Lines[1], "3 4 5");
}

TEST(AreaPnts, SortByNumberComparesIntegers) {
    TAreaPntsList l;
    l.Lines = {"10 11 12", "9 1 2", "2 3 4"};
    l.SortByNumber();
    EXPECT_EQ(l.Lines, (std::vector<std::string>{"2 3 4", "9 1 2", "10 11 12"}));
}

// Faces 1 2 3 and 1 3 4 share edge 1-3, which drops out of the outline. In the fan around point 5
// each spoke is shared, so 5 is missing from the line. A face that repeats an id gives no line.
TEST(AreaPnts, LoopsOfFaces) {
    struct Case {
        std::vector<std::array<int32_t, 3>> faces;
        std::vector<std::string> lines;
    } cases[] = {
        {{{1, 2, 3}, {1, 3, 4}}, {"1 2 3 4"}},
        {{{1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 1, 5}}, {"1 2 3 4"}},
        {{{7, 8, 9}, {1, 2, 3}}, {"1 2 3", "7 8 9"}},
        {{{1, 1, 2}}, {}},
        // Two triangles touching at point 3: two loops.
        {{{1, 2, 3}, {3, 4, 5}}, {"1 2 3", "3 4 5"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AreaPntsOfFaces(c.faces), c.lines);
}
