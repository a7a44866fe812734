// Picks on the road viewer's panel: the nearest record of a selection
// buffer, the kind of a picked name, the pick message, the eye it moves
// to, the bird-view grab and the eye's status text.
#include "viewer/roadview/ViewPick.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kel {
namespace {

// Selection records: name count, minimum depth, maximum depth, names.
TEST(ViewPick, TheNearestRecordWinsTheFirstOnEqualDepths) {
    const std::vector<std::uint32_t> buf = {
        1, 300, 400, 5,    // far
        0, 10,  20,        // no names: never the result
        2, 100, 900, 7, 8, // nearest, first name 7
        1, 100, 100, 9,    // as near, but later
    };
    const TPickHit h = NearestPickHit(buf.data(), static_cast<int>(buf.size()), 4);
    ASSERT_TRUE(h.Hit);
    EXPECT_EQ(h.Name, 7u);
    EXPECT_DOUBLE_EQ(h.Depth, 100.0 / 4294967295.0);
}

TEST(ViewPick, NoHitsAnOverflowedBufferOrACutRecordGiveNoPastTheEndRead) {
    const std::vector<std::uint32_t> buf = {1, 50, 60, 3, 4, 10, 20, 1, 2};
    struct Case {
        const char* what;
        int size, hits;
        bool hit;
        std::uint32_t name;
    } cases[] = {
        {"no hits", 9, 0, false, 0},
        {"an overflowed buffer reports -1", 9, -1, false, 0},
        {"the first record alone", 4, 1, true, 3},
        // The second record claims four names but the buffer ends after two.
        {"a record past the end is left out", 9, 2, true, 3},
        {"a record header past the end", 5, 2, true, 3},
    };
    for (const Case& c : cases) {
        const TPickHit h = NearestPickHit(buf.data(), c.size, c.hits);
        EXPECT_EQ(h.Hit, c.hit) << c.what;
        if (c.hit)
            EXPECT_EQ(h.Name, c.name) << c.what;
    }
    EXPECT_FALSE(NearestPickHit(nullptr, 0, 3).Hit);
}

TEST(ViewPick, TheTopFourBitsGiveTheKindTheRestTheIndex) {
    const struct {
        std::uint32_t name;
        int kind, index;
    } cases[] = {
        {0x00000000u, 1, 0}, {0x00000003u, 1, 3}, {0x0FFFFFFFu, 1, 0x0FFFFFFF}, {0x10000000u, 2, 0},
        {0x20000005u, 3, 5}, {0x30000000u, 2, 0}, {0xF0000001u, 2, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PickKind(c.name), c.kind) << std::hex << c.name;
        EXPECT_EQ(PickIndex(c.name), c.index) << std::hex << c.name;
    }
}

TEST(ViewPick, TheMessageNamesTheRouteAndStationAndKeepsTheHeightWithoutCtrl) {
    const std::string route = "本線";
    const TPickPoint p{100.25, -3.0, 1.1234567};
    EXPECT_EQ(PickPointText(&route, "12.5", p, false),
              "線形 = 本線\r\nSTA = 12.5\r\nX = 100.25\r\nY = -3\r\nZ = 現在値を維持(クリック位置=1.123457)");
    EXPECT_EQ(PickPointText(nullptr, "", {0.5, 2.0000001, 5.5}, true), "X = 0.5\r\nY = 2\r\nZ = 5.5");
    EXPECT_EQ(PickStationText(nullptr, 1, 2), "垂線計算失敗") << "no alignment, no foot";
}

TEST(ViewPick, TheEyeMovesOverThePointAndRisesOnlyWhenLowerUnlessCtrl) {
    const struct {
        const char* what;
        double eyeZ;
        bool ctrl;
        double z;
    } cases[] = {
        {"an eye lower than 1.2 m above the point rises", 10.0, false, 21.2},
        {"a higher eye keeps its height", 30.0, false, 30.0},
        {"with Ctrl the eye stands 1.2 m above the point", 30.0, true, 21.2},
        {"with Ctrl also when lower", 10.0, true, 21.2},
    };
    for (const auto& c : cases) {
        TViewPoint vp{1, 2, c.eyeZ, 0.5, 0.25, 0};
        MoveToPickPoint(vp, {100, 200, 20}, c.ctrl);
        EXPECT_EQ(vp.eyeX, 100.0) << c.what;
        EXPECT_EQ(vp.eyeY, 200.0) << c.what;
        EXPECT_NEAR(vp.eyeZ, c.z, 1e-12) << c.what;
        EXPECT_EQ(vp.AngleH, 0.5) << c.what;
        EXPECT_EQ(vp.AngleV, 0.25) << c.what;
    }
}

TEST(ViewPick, TheBirdViewGrabMovesTheEyeAgainstThePointer) {
    // The point grabbed at (10, 20) is now under the pointer at (13, 16):
    // the eye goes 3 m south and 4 m east, so that it comes back under it.
    const TViewPoint start{100, 200, 50, 1.0, -0.5, 0};
    const TViewPoint vp = BirdGrabViewPoint(start, {10, 20, 0}, {13, 16, 5});
    EXPECT_DOUBLE_EQ(vp.eyeX, 97.0);
    EXPECT_DOUBLE_EQ(vp.eyeY, 204.0);
    EXPECT_EQ(vp.eyeZ, 50.0);
    EXPECT_EQ(vp.AngleH, 1.0);
    EXPECT_EQ(vp.AngleV, -0.5);
}

TEST(ViewPick, TheStatusTextHasThreeDecimalsAndThousandsSeparators) {
    EXPECT_EQ(ViewPointStatusText({1234.5, -0.25, 12, 0, 0, 0}), "VP 1,234.500, -0.250, 12.000");
    EXPECT_EQ(ViewPointStatusText({-1234567.0625, 0, 0, 0, 0, 0}), "VP -1,234,567.063, 0.000, 0.000");
}

} // namespace
} // namespace kel
