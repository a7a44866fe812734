// Running length over a route stretch: setting, both mapping directions,
// the direction flags and the stream form.
#include "viewer/slopegen/RoadPartLength.h"
#include "core/base/Stream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kel {
namespace {

std::vector<std::uint8_t> Bytes(const TOrv3DLenInfo& L) {
    TMemoryStream m;
    L.SaveToStream(m);
    return m.Bytes();
}

TEST(RoadPartLength, SetLenInfoSortsStationsAndReturnsTheExitLength) {
    TOrv3DLenInfo li;
    EXPECT_DOUBLE_EQ(li.SetLenInfo(10, 250, 200, false), 60);
    EXPECT_TRUE(li.FInit);
    EXPECT_EQ(li.Sta1(), 200);
    EXPECT_EQ(li.Sta2(), 250);
    EXPECT_EQ(li.Len1(), 10);
    EXPECT_EQ(li.Len2(), 60);
    EXPECT_DOUBLE_EQ(li.StaAraToRefLine(210), 20);
}

TEST(RoadPartLength, DirectionFlagsDecideTheWalk) {
    // Stretch 200..250 entered at 10; station 210 lies 10 above the lower
    // end and 40 below the higher one.
    struct Case {
        bool rev, tpRev;
        double at210;
    } cases[] = {
        {false, false, 20}, {true, false, 50}, {false, true, 50}, {true, true, 20}, // both set: upward again
    };
    for (const Case& c : cases) {
        TOrv3DLenInfo li;
        li.FTpRev = c.tpRev;
        li.SetLenInfo(10, 200, 250, c.rev);
        EXPECT_EQ(li.TpRev(), c.tpRev) << "SetLenInfo keeps the second flag";
        EXPECT_DOUBLE_EQ(li.StaAraToRefLine(210), c.at210) << c.rev << c.tpRev;
        // Outside the stretch it extrapolates.
        EXPECT_DOUBLE_EQ(li.StaAraToRefLine(190), c.at210 == 20 ? 0 : 70);
    }
}

TEST(RoadPartLength, LengthsBackToStations) {
    TOrv3DLenInfo li;
    li.SetLenInfo(10, 250, 200, false);
    double s1 = 0, s2 = 0, l1 = 0, l2 = 0;
    ASSERT_TRUE(li.LenToAraSta(60, 80, s1, s2, l1, l2));
    EXPECT_EQ(s1, 250);
    EXPECT_EQ(s2, 250);
    EXPECT_EQ(l1, 60);
    EXPECT_EQ(l2, 60);
    // Touching ranges meet; a range beyond does not.
    ASSERT_TRUE(li.LenToAraSta(0, 10, s1, s2));
    EXPECT_EQ(s1, 200);
    EXPECT_EQ(s2, 200);
    EXPECT_FALSE(li.LenToAraSta(60.001, 80, s1, s2));
    EXPECT_FALSE(li.LenToAraSta(0, 9.999, s1, s2));
    // Clipped inside: 0..30 is 10..30 on the stretch, stations 200..220.
    ASSERT_TRUE(li.LenToAraSta(0, 30, s1, s2, l1, l2));
    EXPECT_EQ(l1, 10);
    EXPECT_EQ(l2, 30);
    EXPECT_EQ(s1, 200);
    EXPECT_EQ(s2, 220);
    // Walking downward the first station is the higher.
    TOrv3DLenInfo down;
    down.SetLenInfo(10, 200, 250, true);
    ASSERT_TRUE(down.LenToAraSta(20, 30, s1, s2));
    EXPECT_EQ(s1, 240);
    EXPECT_EQ(s2, 230);
    TOrv3DLenInfo cleared;
    EXPECT_FALSE(cleared.LenToAraSta(-1e9, 1e9, s1, s2));
}

TEST(RoadPartLength, IntersectionRoadsSetTheSecondFlagByTheirOrder) {
    struct Case {
        double sta1, sta2;
        int se;
        bool tpRev;
    } cases[] = {
        {250, 200, 0, true},  // inflow walked downward
        {200, 250, 0, false}, // inflow walked upward
        {200, 250, 1, true},  // outflow leaves upward
        {250, 200, 1, false},
    };
    for (const Case& c : cases) {
        TOrv3DLenInfo li;
        EXPECT_DOUBLE_EQ(li.SetLenInfoRvin(5, c.sta1, c.sta2, false, c.se), 55);
        EXPECT_EQ(li.TpRev(), c.tpRev) << c.sta1 << " " << c.sta2 << " " << c.se;
    }
}

TEST(RoadPartLength, StreamFormAndShortForms) {
    TOrv3DLenInfo li;
    li.FTpRev = true;
    li.SetLenInfo(10, 200, 250, true);
    const std::vector<std::uint8_t> b = Bytes(li);
    ASSERT_EQ(b.size(), 27u); // Boolean, three Doubles, two Booleans
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[25], 1);
    EXPECT_EQ(b[26], 1);
    double sta1 = 0;
    std::memcpy(&sta1, b.data() + 1, 8);
    EXPECT_EQ(sta1, 200);

    TOrv3DLenInfo back;
    TMemoryStream m(b);
    back.LoadFromStream(m);
    EXPECT_EQ(Bytes(back), b);

    // Without its last byte: FTpRev false.
    std::vector<std::uint8_t> cut(b.begin(), b.end() - 1);
    TMemoryStream mc(cut);
    TOrv3DLenInfo shortForm;
    shortForm.LoadFromStream(mc);
    EXPECT_FALSE(shortForm.TpRev());
    EXPECT_TRUE(shortForm.Rev());
    EXPECT_EQ(shortForm.StLen(), 10);

    // Shorter still: a read error.
    for (std::size_t n = 0; n + 1 < cut.size(); ++n) {
        std::vector<std::uint8_t> part(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
        TMemoryStream mp(part);
        TOrv3DLenInfo t;
        EXPECT_THROW(t.LoadFromStream(mp), EReadError) << n;
    }

    TOrv3DLenInfo copy;
    li.AssignTo(copy);
    EXPECT_EQ(Bytes(copy), b);
}

TEST(RoadPartLength, DebugTexts) {
    TOrv3DLenInfo li;
    li.SetLenInfo(10, 200, 250, false);
    EXPECT_EQ(TOrv3DLenInfo::DebugTextStr(), ",FSta1,FSta2,FRev,FStLen,Len1,Len2,");
    EXPECT_EQ(li.DebugText(), ",200.00000000,250.00000000,False,10.00000000,10.00000000,60.00000000,");
}

} // namespace
} // namespace kel
