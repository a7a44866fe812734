// Loading a route: the ground densification and the default width data.
#include "viewer/roadmodel/RouteLoader.h"

#include "engine/section/Genkyou.h"
#include "engine/section/OfkData.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kel {
namespace {

using Pts = std::vector<std::pair<double, double>>;

// Clearing first makes a repeated call replace the line instead of extending it. The points go in
// as given, unsorted, so the caller supplies them in rising offset order.
void SetLine(TGenKyou_Data& sec, const Pts& pts) {
    sec.Data(0).clear();
    for (auto [o, h] : pts)
        sec.Data(0).Add(o, h);
}

// Returns a copy, so the pairs stay usable after the section is changed.
Pts LineOf(const TGenKyou_Data& sec) {
    Pts v;
    for (const auto& p : sec.Data(0).Points())
        v.push_back({p.Hanare, p.Hyoukou});
    return v;
}

// Section 0 has two points 3 micrometres apart. The second is expected at 0.000001, yet the height
// at 5 is still interpolated from its old offset 0.000003.
TEST(GroundDensify, InsertsEveryFiveMetresAndSpreadsCoincidentPoints) {
    TGenkyou gen;
    gen.SetCount(4);
    SetLine(gen.Getdata(0), {{0, 100}, {0.000003, 100}, {10, 110}});
    SetLine(gen.Getdata(1), {{-7, 0}, {4.999995, 12}, {12, 19}});
    SetLine(gen.Getdata(2), {{-7, 0}, {12, 19}});
    gen.Getdata(2).Setstatype(-1); // not a station of the route
    SetLine(gen.Getdata(3), {{3, 1}});
    DensifyGround(gen);

    const Pts s0 = LineOf(gen.Getdata(0));
    ASSERT_EQ(s0.size(), 4u);
    EXPECT_EQ(s0[0], (std::pair<double, double>{0, 100}));
    EXPECT_DOUBLE_EQ(s0[1].first, 0.000001);
    EXPECT_DOUBLE_EQ(s0[2].first, 5);
    // Between (0.000003, 100) and (10, 110).
    EXPECT_NEAR(s0[2].second, 100 + 10 * (5 - 0.000003) / (10 - 0.000003), 1e-12);
    EXPECT_DOUBLE_EQ(s0[3].first, 10);

    // -5 and 0 and 10 inserted, none beside 4.999995.
    const Pts s1 = LineOf(gen.Getdata(1));
    // Compares the offsets alone and exactly: 4.999995 is too close to 5 for another point, while
    // -5, 0 and 10 are free.
    std::vector<double> offs;
    for (auto& p : s1)
        offs.push_back(p.first);
    EXPECT_EQ(offs, (std::vector<double>{-7, -5, 0, 4.999995, 10, 12}));
    // The new point at 0 lies 7 along the segment from (-7, 0) to (4.999995, 12), so its height is
    // about 7.000003.
    EXPECT_NEAR(s1[2].second, 12.0 * 7 / 11.999995, 1e-9);

    EXPECT_EQ(LineOf(gen.Getdata(2)).size(), 2u);
    // A single point forms no segment, so nothing is inserted.
    EXPECT_EQ(LineOf(gen.Getdata(3)).size(), 1u);
}

// Section 1 spans 2e9, about 400 million points at a spacing of five, far over the 1000000 named
// in the error. Section 0 comes first and would gain a point at 5, so its unchanged count of 2
// shows that the check covers all sections before the first insertion.
TEST(GroundDensify, AHugeLineIsRefusedBeforeAnythingChanges) {
    TGenkyou gen;
    gen.SetCount(2);
    SetLine(gen.Getdata(0), {{0, 0}, {10, 0}});
    SetLine(gen.Getdata(1), {{-1e9, 0}, {1e9, 0}});
    try {
        DensifyGround(gen);
        ADD_FAILURE();
    } catch (const EKelError& e) {
        EXPECT_NE(std::string(e.what()).find("1000000"), std::string::npos);
    }
    EXPECT_EQ(LineOf(gen.Getdata(0)).size(), 2u);
    EXPECT_EQ(LineOf(gen.Getdata(1)).size(), 2u);
}

TEST(DefaultOfk, OneBlockOneAreaNamedFullLength) {
    TOfkData ofk;
    // Starting with three blocks shows that the default data replaces what was there and is not
    // added to it.
    ofk.SetBlockCount(3);
    MakeDefaultOfkData(ofk);
    ASSERT_EQ(ofk.BlockCount(), 1);
    ASSERT_EQ(ofk.GetAreaCounts(0), 1);
    const TTeskOFK_MST_BLOCK* m = ofk.GetAreaPtr(0, 0)->FK.MstBlk;
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->DanName, "\x91\x53\x92\xb7"); // "全長" in the ANSI code page
    EXPECT_EQ(m->DATA[0].nl, 0);
    EXPECT_EQ(m->DATA[1].nl, 0);
}

} // namespace
} // namespace kel
