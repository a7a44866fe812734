// Zone area texts: both lists hold a text for each zone 1..19 that begins
// with the zone number, and nothing for other zones.
#include "engine/gis/ZoneAreaText.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

TEST(ZoneAreaText, EachZoneNamedByItsNumber) {
    const char* const prefixes[] = {"１:", "２:", "３:", "４:", "５:", "６:", "７:", "８:", "９:", "10:",
                                    "11:", "12:", "13:", "14:", "15:", "16:", "17:", "18:", "19:"};
    for (int z = 1; z <= 19; ++z) {
        EXPECT_EQ(GetZoneAreaText(z).rfind(prefixes[z - 1], 0), 0u) << z;
        EXPECT_EQ(GetZoneAreaCaption(z).rfind(prefixes[z - 1], 0), 0u) << z;
    }
    EXPECT_EQ(GetZoneAreaText(3), "３:山口県 島根県 広島県");
    EXPECT_EQ(GetZoneAreaCaption(3), "３:山口県・島根県・広島県");
    EXPECT_EQ(GetZoneAreaCaption(18), "18:東京都(沖ノ鳥島)");
    for (int z : {0, 20, -1}) {
        EXPECT_EQ(GetZoneAreaText(z), "");
        EXPECT_EQ(GetZoneAreaCaption(z), "");
    }
}

} // namespace
} // namespace kel
