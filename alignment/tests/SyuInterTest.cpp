// Element records, the element walk and the crossings with lines, circles
// and other alignments.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "alignment/LineCrossings.h"
#include "alignment/tests/SorvanTestSupport.h"

using namespace kel;
using namespace kel::testing;

namespace {

TEST(SyuToSenTest, CopiesTheRowWithoutExchange) {
    TestAlignment a;
    a.Build({10, 20, 0.5}, 0, {Straight(30), Arc(-80, 40)});
    TSENKEId e;
    ASSERT_EQ(orvSyuToSen(&a.syu, 1, &e), 0);
    EXPECT_EQ(+e.mode, 2);
    EXPECT_EQ(+e.x1, +a.rows[1].x1);
    EXPECT_EQ(+e.y1, +a.rows[1].y1);
    EXPECT_EQ(+e.rs, -80);
    EXPECT_EQ(+e.len, 40);
    EXPECT_EQ(+e.xm, +a.rows[1].xm1);
    ASSERT_EQ(orvSyuToSen(&a.syu, 0, &e), 0);
    EXPECT_EQ(+e.xm, 0); // only arcs carry a centre
    TSENKEId untouched;
    std::memset(&untouched, 0x5A, sizeof untouched);
    TSENKEId copy = untouched;
    EXPECT_EQ(orvSyuToSen(&a.syu, +a.syu.nn, &copy), 3009);
    EXPECT_EQ(orvSyuToSen(&a.syu, -1, &copy), 3009);
    EXPECT_EQ(std::memcmp(&copy, &untouched, sizeof copy), 0);
    EXPECT_EQ(orvSyuToSen(nullptr, 0, &copy), 3009);
}

class LineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // North 100 m, then a bend to the east by 90 degrees at station 100.
        a.Build({0, 0, 0}, 0, {Straight(100), Straight(100)});
        a.rows[1].s1 = kPi / 2;
        a.rows[1].y2 = 100;
        a.rows[1].x2 = 100;
        a.rows[1].s2 = kPi / 2;
        a.rows[2].x1 = 100;
        a.rows[2].y1 = 100;
    }
    std::vector<double> Line(double x, double y, double dir, TTeskHEI_BLOCK* blk = nullptr, double r0 = 0,
                             double r1 = 0, std::int32_t* rc = nullptr) {
        double range[2] = {r0, r1}, line[3] = {x, y, dir};
        std::int32_t n = -1;
        std::vector<double> st(64, -1.0);
        std::int32_t code = orvSyuLine(&a.syu, blk, range, line, &n, st.data());
        if (rc)
            *rc = code;
        st.resize(code == 0 ? n : 0);
        return st;
    }
    TestAlignment a;
};

TEST_F(LineTest, CrossingOfAStraight) {
    auto st = Line(40, -50, kPi / 2); // a line heading east through X = 40
    ASSERT_EQ(st.size(), 1u);
    EXPECT_NEAR(st[0], 40, 1e-9);
    st = Line(0, 60, 0); // a line heading north through Y = 60 crosses the second leg
    ASSERT_EQ(st.size(), 1u);
    EXPECT_NEAR(st[0], 160, 1e-9);
}

TEST_F(LineTest, AJointTouchedByTheLineIsReportedOnce) {
    auto st = Line(100, 0, kPi / 4 + kPi / 2); // through the joint at (100, 0), crossing both legs
    ASSERT_EQ(st.size(), 1u);
    EXPECT_NEAR(st[0], 100, 1e-9);
}

TEST_F(LineTest, RangesAndGaps) {
    auto whole = Line(40, -50, kPi / 2);
    auto forward = Line(40, -50, kPi / 2, nullptr, 0, 150);
    auto backward = Line(40, -50, kPi / 2, nullptr, 150, 0.0001);
    EXPECT_EQ(whole, forward);
    EXPECT_EQ(forward, backward);
    std::int32_t rc = 0;
    EXPECT_TRUE(Line(40, -50, kPi / 2, nullptr, 50, 150, &rc).empty());
    EXPECT_EQ(rc, 3009);

    TestHei h; // offset line at 0 with a gap from 30 to 60
    h.Add(0, 0, 30, 0);
    h.Add(60, 0, 200, 0);
    EXPECT_EQ(Line(40, -50, kPi / 2, &h.blk, 0, 0, &rc).size(), 0u);
    EXPECT_EQ(rc, 3009);
    EXPECT_EQ(Line(20, -50, kPi / 2, &h.blk).size(), 1u);
    // Flg = 1 limits the search to Ssta .. Esta although the items go on.
    h.blk.Flg = 1;
    h.blk.Ssta = 0;
    h.blk.Esta = 10;
    EXPECT_EQ(Line(20, -50, kPi / 2, &h.blk, 0, 0, &rc).size(), 0u);
    EXPECT_EQ(rc, 3009);
}

TEST_F(LineTest, OffsetLineCrossing) {
    TestHei h;
    h.Add(0, 5, 200, 5); // 5 m to the right: east of the first leg, south of the second
    auto st = Line(40, -50, kPi / 2, &h.blk);
    ASSERT_EQ(st.size(), 1u);
    EXPECT_NEAR(st[0], 40, 1e-9);
    st = Line(0, 60, 0, &h.blk);
    ASSERT_EQ(st.size(), 1u);
    EXPECT_NEAR(st[0], 160, 1e-9);
}

TEST_F(LineTest, ItemsAfterAZeroLengthItemAreStillSearched) {
    // After a gap from 20 to 30, the offset line starts again with an item
    // of length 0 at station 30, inside the first leg (north along X = 0 .. 100).
    TestHei h;
    h.Add(0, 2, 20, 2);
    h.Add(30, 5, 30, 5);
    h.Add(30, 5, 200, 5);
    // A line heading east through X = 60 crosses the offset line at 60,
    // beyond the step on the same element.
    auto st = Line(60, -50, kPi / 2, &h.blk);
    ASSERT_EQ(st.size(), 1u);
    EXPECT_NEAR(st[0], 60, 1e-9);
    double len = 0;
    orvKfkHei(&a.syu, &h.blk, 80, &len); // 20 along the line, the gap of 10, then 50 more
    EXPECT_NEAR(len, 80, 1e-9);
}

TEST(LineManyTest, MoreCrossingsThanAnyFixedList) {
    // A zigzag about the line Y = 0: 300 straights, each crossing it once.
    std::vector<Elem> es(300, Straight(std::sqrt(2.0)));
    TestAlignment a;
    a.Build({0, -0.5, kPi / 4}, 0, es);
    for (std::size_t i = 0; i < es.size(); ++i) {
        double s = i % 2 == 0 ? kPi / 4 : -kPi / 4;
        a.rows[i].x1 = double(i);
        a.rows[i].y1 = i % 2 == 0 ? -0.5 : 0.5;
        a.rows[i].s1 = s;
    }
    double range[2] = {0, 0}, line[3] = {-1, 0, 0};
    std::vector<double> st(6 * es.size());
    std::int32_t n = 0;
    ASSERT_EQ(orvSyuLine(&a.syu, nullptr, range, line, &n, st.data()), 0);
    ASSERT_EQ(n, 300);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(st[i], (i + 0.5) * std::sqrt(2.0), 1e-9);
}

// SyuLineXYD against orvSyuLine followed by orvSyuXYD1 at every station it
// lists: the same stations, codes and records to the bit. Seeded lines meet
// alignments of straights, arcs and transitions (one of them long enough to
// be searched by bisection), on the centre line and on offset lines of
// constant and of changing width, with gaps and a zero-length item, over the
// whole alignment, over ranges given either way round and over the narrow
// range of a section at a station.
TEST(LineXydTest, SameStationsCodesAndRecordsAsTheLineAndEachStation) {
    struct Case {
        const char* name;
        Pose start;
        double sta;
        std::vector<Elem> elems;
    };
    std::vector<Elem> many;
    for (int i = 0; i < 40; ++i) {
        many.push_back(Straight(15 + i % 7));
        many.push_back(i % 2 == 0 ? Arc(120 + 5 * i, 12) : Arc(-(150 + 3 * i), 9));
    }
    const std::vector<Case> cases = {
        {"straight", {0, 0, 0.3}, 0, {Straight(400)}},
        {"straight arc straight", {100, -50, 1.1}, 250, {Straight(80), Arc(150, 90), Straight(120)}},
        {"transitions",
         {0, 0, 0},
         1000,
         {Straight(60), Clothoid(80, 0, 200), Arc(200, 70), Clothoid(80, 200, 0), Straight(50),
          Clothoid(60, 0, -120), Arc(-120, 40)}},
        {"eighty elements", {-20, 40, -0.4}, 0, many},
    };
    struct Offsets {
        const char* name;
        std::vector<std::array<double, 4>> items; // fractions of the length, offsets
    };
    const std::vector<Offsets> offsets = {
        {"centre", {}},
        {"constant right", {{0, 7.5, 1, 7.5}}},
        {"widening left", {{0, -3, 0.5, -11.25}, {0.5, -11.25, 1, -4}}},
        {"gap and step", {{0, 2, 0.3, 2}, {0.4, 6, 0.4, 6}, {0.4, 6, 0.9, 9.5}}},
    };
    std::mt19937 rng(7301);
    std::uniform_real_distribution<double> unit(0, 1), turn(0, 2 * kPi);
    int crossings = 0, failedPoints = 0;
    for (const Case& c : cases) {
        TestAlignment a;
        a.Build(c.start, c.sta, c.elems);
        const double s0 = +a.syu.ssta, len = a.syu.esta - a.syu.ssta;
        for (const Offsets& o : offsets) {
            TestHei h;
            for (const auto& it : o.items)
                h.Add(s0 + it[0] * len, it[1], s0 + it[2] * len, it[3]);
            TTeskHEI_BLOCK* blk = o.items.empty() ? nullptr : &h.blk;
            for (int k = 0; k < 100; ++k) {
                // A section line through a point near the alignment, at a
                // random station, mostly across it.
                const double at = s0 + unit(rng) * len;
                const Pose p = a.At(at, 20 * (unit(rng) - 0.5));
                const double dir = k % 3 == 0 ? turn(rng) : p.s + kPi / 2 + 0.3 * (unit(rng) - 0.5);
                double line[3] = {p.x, p.y, dir};
                double range[2] = {0, 0};
                if (k % 4 == 1) {
                    range[0] = at - 1e-6;
                    range[1] = at + 1e-6;
                } else if (k % 4 == 2) {
                    range[0] = s0 + len * unit(rng);
                    range[1] = s0 + len * unit(rng); // either way round
                } else if (k % 4 == 3) {
                    range[0] = s0 + len * 0.2;
                    range[1] = s0 + len * 0.9;
                }
                const std::string where = std::string(c.name) + ", " + o.name + ", line " + std::to_string(k);
                double r1[2] = {range[0], range[1]}, l1[3] = {line[0], line[1], line[2]};
                std::vector<double> st(sorvan::StationRoom(&a.syu, blk, 6), -1.0);
                std::int32_t n = -1;
                const std::int32_t rc = orvSyuLine(&a.syu, blk, r1, l1, &n, st.data());
                std::vector<sorvan::LineCrossing> cr(3); // stale entries go
                ASSERT_EQ(sorvan::SyuLineXYD(&a.syu, blk, range, line, cr), rc) << where;
                ASSERT_EQ(cr.size(), rc == 0 ? static_cast<std::size_t>(n) : 0u) << where;
                for (std::size_t i = 0; i < cr.size(); ++i) {
                    EXPECT_EQ(std::memcmp(&cr[i].Sta, &st[i], sizeof(double)), 0) << where << ", " << i;
                    TTeskXYD x;
                    std::memset(&x, 0x5A, sizeof x);
                    EXPECT_EQ(cr[i].Code, orvSyuXYD1(&a.syu, blk, st[i], &x)) << where << ", " << i;
                    EXPECT_EQ(std::memcmp(&cr[i].Xyd, &x, sizeof x), 0) << where << ", " << i;
                    // Its centre point is the one evaluated without the
                    // offset line.
                    TTeskXYD c{};
                    if (blk && cr[i].Code == 0 && orvSyuXYD1(&a.syu, nullptr, st[i], &c) == 0) {
                        EXPECT_EQ(std::memcmp(&cr[i].Xyd, &c, offsetof(TTeskXYD, rx)), 0)
                            << where << ", " << i;
                    }
                    failedPoints += cr[i].Code != 0;
                }
                crossings += static_cast<int>(cr.size());
            }
        }
    }
    EXPECT_GT(crossings, 600);
    EXPECT_LT(failedPoints, crossings / 10);
    // Without an alignment, as orvSyuLine.
    std::vector<sorvan::LineCrossing> cr(1);
    const double range[2] = {0, 0}, line[3] = {0, 0, 0};
    EXPECT_EQ(sorvan::SyuLineXYD(nullptr, nullptr, range, line, cr), 3009);
    EXPECT_TRUE(cr.empty());
}

TEST(ArcCrossTest, CircleAboutAPointOfAStraight) {
    TestAlignment a;
    a.Build({0, 0, 0.4}, 10, {Straight(200)});
    Pose c = a.At(110);
    double range[2] = {0, 0}, circle[3] = {c.x, c.y, 25};
    std::int32_t n = 0;
    double st[12];
    ASSERT_EQ(orvSyuArc(&a.syu, nullptr, range, circle, &n, st), 0);
    ASSERT_EQ(n, 2);
    EXPECT_NEAR(st[0], 85, 1e-9);
    EXPECT_NEAR(st[1], 135, 1e-9);
    circle[2] = 0.5;
    circle[0] += 10; // far away: nothing
    EXPECT_EQ(orvSyuArc(&a.syu, nullptr, range, circle, &n, st), 3009);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(st[0], 0);
    EXPECT_EQ(orvSyuArc(nullptr, nullptr, range, circle, &n, st), 3009);
}

TEST(InterTest, CrossingOfTwoAlignments) {
    TestAlignment a, b;
    a.Build({0, 0, 0}, 0, {Straight(100), Arc(200, 100)});
    b.Build({50, -30, kPi / 2}, 1000, {Straight(100)});
    double ra[2] = {0, 0}, rb[2] = {0, 0};
    std::int32_t n = 0;
    double sa[12], sb[12];
    ASSERT_EQ(orvInter(&a.syu, nullptr, ra, &b.syu, nullptr, rb, &n, sa, sb), 0);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(sa[0], 50, 1e-8);
    EXPECT_NEAR(sb[0], 1030, 1e-8);

    // With offset lines: A's line 4 m right (east), B's 2 m right (south).
    TestHei ha, hb;
    ha.Add(0, 4, 200, 4);
    hb.Add(1000, 2, 1100, 2);
    ASSERT_EQ(orvInter(&a.syu, &ha.blk, ra, &b.syu, &hb.blk, rb, &n, sa, sb), 0);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(sa[0], 48, 1e-8);
    EXPECT_NEAR(sb[0], 1034, 1e-8);
}

TEST(InterTest, AnAlignmentWithItselfIsRefused) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(100), Arc(200, 100), Straight(50)});
    double r[2] = {0, 0};
    std::int32_t n = 7;
    double sa[8] = {1, 1}, sb[8] = {1, 1};
    EXPECT_EQ(orvInter(&a.syu, nullptr, r, &a.syu, nullptr, r, &n, sa, sb), 3009);
    EXPECT_EQ(n, 0);
    // An equal copy is refused as well.
    TestAlignment b;
    b.Build({0, 0, 0}, 0, {Straight(100), Arc(200, 100), Straight(50)});
    EXPECT_EQ(orvInter(&a.syu, nullptr, r, &b.syu, nullptr, r, &n, sa, sb), 3009);
    EXPECT_EQ(orvInter(nullptr, nullptr, r, &b.syu, nullptr, r, &n, sa, sb), 3009);
}

TEST(InterTest, IdenticalPiecesAreSkippedNotReportedEverywhere) {
    // Same alignment, A with an offset line only over its first element:
    // B's centre line there is crossed nowhere, and the common elements
    // elsewhere are identical pieces.
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(100), Arc(150, 100)});
    TestHei h;
    h.Add(0, 0, 200, 0);
    double r[2] = {0, 0};
    std::int32_t n = 0;
    double sa[64], sb[64];
    std::int32_t rc = orvInter(&a.syu, &h.blk, r, &a.syu, nullptr, r, &n, sa, sb);
    // Identical pieces are skipped; the straight of one and the arc of the
    // other touch at their common joint (the straight is the arc's tangent
    // there), which is reported once, after merging.
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(sa[0], 100, 1e-6);
    EXPECT_NEAR(sb[0], 100, 1e-6);
}

} // namespace
