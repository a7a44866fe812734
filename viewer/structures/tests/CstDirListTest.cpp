// Skewed bridge ends and the side stations near them.
#include "viewer/structures/CstDirList.h"

#include "viewer/structures/CstBridge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kel {
namespace {

constexpr double kPi = std::numbers::pi;

// Edge stations S - 4 and S + 4 for any skew; result code as set.
class TRoute : public TCSTRouteData {
public:
    int result = 0;
    int CalcDirFkSta(double dSta, double, double ASta[2]) override {
        ASta[0] = dSta - 4;
        ASta[1] = dSta + 4;
        return result;
    }
};

TCstDirData Entry(double S, double k, bool first) {
    TCstDirData d;
    d.Sta = S;
    d.LRSta[0] = S - k;
    d.LRSta[1] = S + k;
    d.IsFirst = first;
    return d;
}

TEST(CstDirList, SideStationsOfAStartEnd) {
    const TCstDirData d = Entry(100, 4, true);
    struct {
        double sta, left, right;
        int base;
    } const cases[] = {
        {100, 96, 104, 0},                           // S gives S - k and S + k
        {102, 100, 104, 0},                          // S + k/2 gives S and S + k
        {96, 96, 104, 0},                            // at the left edge nothing bends
        {103.9, 103.8, 104, 0}, {104.5, 105, 95, 1}, // past both edges (outside the entry) both sides convert
    };
    for (const auto& c : cases) {
        double s[2];
        int base = -1;
        d.convertSta(c.sta, base, s);
        EXPECT_NEAR(s[0], c.left, 1e-9) << c.sta;
        EXPECT_NEAR(s[1], c.right, 1e-9) << c.sta;
        EXPECT_EQ(base, c.base) << c.sta;
    }
    // The adjoining road surface before the start: only the right side bends.
    double v;
    EXPECT_TRUE(d.convertDirSta(false, 1, 102, v));
    EXPECT_NEAR(v, 104 - 2 * (100 - 102), 1e-12);
    EXPECT_FALSE(d.convertDirSta(false, 0, 102, v));
    EXPECT_EQ(v, 96);
    // An end entry turns the other way round.
    const TCstDirData e = Entry(200, 4, false);
    double s[2];
    int base;
    e.convertSta(198, base, s);
    EXPECT_NEAR(s[1], 200, 1e-9);
    EXPECT_EQ(s[0], 196);
    EXPECT_EQ(base, 1);
}

TEST(CstDirList, RailwayEntriesAnswerNaNBeforeTheSide) {
    TCEBrdData b;
    b.SetdSta1(100);
    b.SetdSta2(200);
    b.InitData(true, 0);
    b.PierList().First().SetCrossAngle(kPi / 2 + 0.2);
    TRoute route;
    b.CalcCstLrSta(&route);
    TCstDirData d;
    d.SetCeData(0, b);
    EXPECT_TRUE(d.IsZimDanmen);
    EXPECT_TRUE(d.IsFirst);
    EXPECT_EQ(d.LRSta[0], 96);
    EXPECT_NEAR(d.Dir, 0.2, 1e-12);
    double v;
    EXPECT_FALSE(d.convertDirSta(true, 1, 100, v));
    EXPECT_TRUE(std::isnan(v));
    EXPECT_TRUE(d.convertDirSta(true, 0, 100, v));
    EXPECT_EQ(v, 100);
}

TEST(CstDirList, BridgeEndsAndRanges) {
    TCEBrdData b;
    b.SetdSta1(100);
    b.SetdSta2(200);
    b.InitData(true, 0);
    b.PierList().Last().SetCrossAngle(kPi / 2 - 0.3);
    TRoute route;
    TCstDirList l;
    EXPECT_TRUE(l.AddBrdDirData(route, b));
    ASSERT_EQ(l.Count(), 2);
    EXPECT_TRUE(l.GetItems(0).IsFirst);
    EXPECT_FALSE(l.GetItems(1).IsFirst);
    EXPECT_NEAR(l.GetItems(1).Dir, 2 * kPi - 0.3, 1e-12);
    const double stations[][2] = {{96, -1},  {96.0000004, -1}, {96.001, 0}, {100, 0},
                                  {104, -1}, {150, -1},        {199, 1},    {204, -1}};
    for (const auto& s : stations)
        EXPECT_EQ(l.IndexOfRange(s[0]), s[1]) << s[0];
    // A square end has equal edge stations and never matches.
    TCstDirList sq;
    sq.Add() = Entry(100, 0, true);
    EXPECT_EQ(sq.IndexOfRange(100), -1);
    // Failed searches and short bridges add nothing.
    route.result = 3;
    TCstDirList none;
    EXPECT_FALSE(none.AddBrdDirData(route, b));
    TCEBrdData c;
    c.SetdSta1(100);
    c.SetdSta2(100);
    route.result = 0;
    EXPECT_FALSE(none.AddBrdDirData(route, c));
    EXPECT_EQ(none.Count(), 0);
}

} // namespace
} // namespace kel
