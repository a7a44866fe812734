/*
 * Checks cross-sections that MakeOfkSingleData computes for one station from an alignment, a
 * height profile and a width block. RoadFixture supplies these inputs, and the expected heights
 * come from a separate closed form or from arithmetic in the test. The tests then query the filled
 * record by break index, by offset and as an outline, and look at its error fallbacks. Later tests
 * cover sharing the width data between threads, the slope list, and refilling one record, which
 * must leave nothing behind from the section before.
 */
#include "viewer/routecache/OfkSingleData.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>

using namespace kel;
using kel::test::Comp;
using kel::test::RoadFixture;

namespace {

constexpr double kEps = 1e-9;

// Closed form of a section of constant components with the planned height
// at the centre: break heights without steps from the centre outwards.
struct ClosedForm {
    // Index 0 is the left side and 1 the right; the components run from the centre outwards.
    std::vector<Comp> side[2];
    double h0; // centre height
    // Slopes are per signed offset, so a positive slope falls to the left and rises to the right.
    // With kLeft, Break(0, 1) is h0 - 3.5 * 0.02 - 0.75 * 0.04 = h0 - 0.10.
    double Break(int q, int k) const {
        double h = h0;
        for (int i = 0; i <= k; ++i)
            h += (q == 0 ? -1 : 1) * side[q][static_cast<size_t>(i)].width *
                 side[q][static_cast<size_t>(i)].slope / 100;
        return h;
    }
    double Offset(int q, int k) const {
        double x = 0;
        for (int i = 0; i <= k; ++i)
            x += side[q][static_cast<size_t>(i)].width;
        return q == 0 ? -x : x;
    }
    // Height at offset x inside component k of side q, step included.
    double At(double x) const {
        // Offset 0 counts as the right side.
        const int q = x < 0 ? 0 : 1;
        double inner = 0, h = h0;
        for (size_t k = 0; k < side[q].size(); ++k) {
            const double outer = Offset(q, static_cast<int>(k));
            if (std::fabs(x) <= std::fabs(outer))
                return h + (x - inner) * side[q][k].slope / 100 + side[q][k].step;
            // The next component starts from the break height without a step, so steps do not add
            // up outwards. For kLeft at -4.0 this gives h0 - 0.07 - 0.5 * 0.04 + 0.1 = h0 + 0.01.
            h = Break(q, static_cast<int>(k));
            inner = outer;
        }
        // Past the outer edge the height stays at that of the edge, with the outermost step.
        return h + side[q].back().step;
    }
};

// The last three numbers are width, slope in percent and step. The left edge is at -4.25 and the
// right edge, from the next list, at 3.75.
const std::vector<Comp> kLeft = {{16, 3.5, 2.0, 0.0}, {32, 0.75, 4.0, 0.1}};
const std::vector<Comp> kRight = {{16, 3.25, 2.0, 0.02}, {32, 0.5, -3.0, 0.0}};

// GoogleTest builds a new fixture for each test, so a test may change the road without affecting
// the others.
class SectionTest : public ::testing::Test {
protected:
    RoadFixture road{1000, 100, 1.0};
    void SetUp() override { road.AddArea(0, kLeft, kRight); }
    TOfkSingleData At(double sta) {
        TOfkSingleData r;
        MakeOfkSingleData(r, road.Syu(), road.Jsf(), road.Ofk(), sta);
        return r;
    }
};

TEST_F(SectionTest, BreaksCentreAndOffsetsMatchTheClosedFormAtSeededStations) {
    // The fixed seed draws the same stations on each run with the same library, so a failure can
    // be repeated.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> sta(1, 999);
    for (int n = 0; n < 25; ++n) {
        const double s = sta(rng);
        const TOfkSingleData r = At(s);
        ASSERT_FALSE(r.Err);
        const ClosedForm cf{{kLeft, kRight}, 100 + s * 0.01};
        EXPECT_NEAR(r.clJH, cf.h0, kEps);
        // At an inner break hh[0] carries the step of the component nearer the centre and hh[1]
        // that of the one farther out. At the centre they belong to the left and right sides, and
        // at an outer edge both carry the outermost step.
        double hh[2];
        // Break index 0 is the left outer edge, 2 the centre, 4 the right edge.
        r.orvOfk_hh2(0, hh);
        EXPECT_NEAR(hh[0], cf.Break(0, 1) + 0.1, kEps);
        EXPECT_NEAR(hh[1], cf.Break(0, 1) + 0.1, kEps);
        r.orvOfk_hh2(1, hh); // inner left break: the step of the shoulder outside it
        EXPECT_NEAR(hh[0], cf.Break(0, 0), kEps);
        EXPECT_NEAR(hh[1], cf.Break(0, 0) + 0.1, kEps);
        r.orvOfk_hh2(2, hh);
        EXPECT_NEAR(hh[0], cf.h0, kEps);
        EXPECT_NEAR(hh[1], cf.h0 + 0.02, kEps);
        r.orvOfk_hh2(3, hh);
        EXPECT_NEAR(hh[0], cf.Break(1, 0) + 0.02, kEps);
        EXPECT_NEAR(hh[1], cf.Break(1, 0), kEps);
        r.orvOfk_hh2(4, hh);
        EXPECT_NEAR(hh[0], cf.Break(1, 1), kEps);
        // These offsets lie inside components, away from the breaks, so both values must agree. At
        // 3.5 the height is h0 + 0.065 - 0.25 * 0.03 = h0 + 0.0575.
        for (double x : {-2.0, -4.0, 1.0, 3.5}) {
            ASSERT_EQ(r.orvOfk_h2(x, hh), 0);
            EXPECT_NEAR(hh[0], cf.At(x), kEps) << "offset " << x;
            EXPECT_NEAR(hh[1], cf.At(x), kEps);
        }
    }
}

TEST_F(SectionTest, OutlineAgreesWithHeightsAndSlopes) {
    const TOfkSingleData r = At(250);
    // The outline with steps is compared with the heights. The one without steps serves for the
    // slopes, since its points have no vertical jumps between them.
    TMakePolyline withSteps, flat;
    r.MakePolyLine(-1, withSteps, true, true);
    r.MakePolyLine(-1, flat, false, true);
    // The samples stay inside the edges, and none falls on a break, where two heights or slopes
    // would meet.
    for (double x = -4.2; x <= 3.7; x += 0.13) {
        double hh[2];
        r.orvOfk_h2(x, hh);
        EXPECT_NEAR(withSteps.FindXtoY(x), hh[0], 1e-9) << x;
        double kk[2];
        r.orvOfk_hk(x, kk);
        int i = 0;
        // The slope is taken between points i - 1 and i, so both must exist; a sample that hits a
        // point is skipped.
        if (!flat.FinddX(x, i) && i > 0 && i < flat.Count()) {
            const double s = (flat[i].dY - flat[i - 1].dY) / (flat[i].dX - flat[i - 1].dX) * 100;
            EXPECT_NEAR(kk[0], s, 1e-9) << x;
            EXPECT_NEAR(kk[1], s, 1e-9) << x;
        }
    }
    // On the inner left break the first slope is the one nearer the centre.
    double kk[2];
    r.orvOfk_hk(-3.5, kk);
    EXPECT_NEAR(kk[0], 2.0, 1e-9);
    EXPECT_NEAR(kk[1], 4.0, 1e-9);
    EXPECT_NEAR(r.GetOutMaxD(0), -4.25, 1e-12);
    EXPECT_NEAR(r.GetOutMaxD(1), 3.75, 1e-12);
}

TEST_F(SectionTest, CentreLineBeyondEdgeAndBadIndexes) {
    const TOfkSingleData r = At(100);
    double hh[2];
    // The return value tells the caller that the centre height was used; an offset inside a
    // component returns 0 instead.
    EXPECT_EQ(r.orvOfk_h(0.0, hh), kOfkCentreLine);
    EXPECT_DOUBLE_EQ(hh[0], r.clJH);
    r.orvOfk_h2(-10.0, hh); // beyond the edge: the outline's end
    EXPECT_NEAR(hh[0], r.fukuh[0][1][1], kEps);
    // This section has break indexes 0 to 4, so -1 and 99 both fall back to the centre height.
    r.orvOfk_hh(-1, hh);
    EXPECT_DOUBLE_EQ(hh[0], r.clJH);
    EXPECT_DOUBLE_EQ(hh[1], r.clJH);
    r.orvOfk_hh2(99, hh);
    EXPECT_DOUBLE_EQ(hh[0], r.clJH);
}

// Planned-height point on one side or both: that side is hung so that the
// point has the profile height.
TEST(SectionPlannedHeight, EitherSide) {
    struct Case {
        double dL, dR;
    } cases[] = {{2.0, 0.0}, {0.0, 1.5}, {2.0, 1.5}};
    for (const Case& c : cases) {
        RoadFixture road(1000, 50, 0.0);
        const std::vector<Comp> side = {{16, 3.5, 2.0, 0.0}};
        road.AddArea(0, side, side, 1, 1.0, 0, c.dL, c.dR);
        TOfkSingleData r;
        MakeOfkSingleData(r, road.Syu(), road.Jsf(), road.Ofk(), 10);
        ASSERT_FALSE(r.Err);
        // The distances are given without sign, but phd holds signed offsets, negative on the
        // left.
        EXPECT_NEAR(r.phd[0], -c.dL, kEps);
        EXPECT_NEAR(r.phd[1], c.dR, kEps);
        // Left: height 50 at -dL, cross-fall 2 % per signed metre.
        EXPECT_NEAR(r.fukuh0[0][0], 50 + (-3.5 + c.dL) * 0.02, kEps);
        // The centre can have a different height on each side. With 2.0 and 1.5 the left side
        // reaches it at 50.04 and the right side at 49.97, as each is hung from its own point.
        EXPECT_NEAR(r.fclh[0], 50 + c.dL * 0.02, kEps);
        EXPECT_NEAR(r.fukuh0[1][0], 50 + (3.5 - c.dR) * 0.02, kEps);
        EXPECT_NEAR(r.fclh[1], 50 - c.dR * 0.02, kEps);
    }
}

TEST(SectionFlatCrown, FlatBetweenThePlannedPoints) {
    RoadFixture road(1000, 50, 0.0);
    const std::vector<Comp> side = {{16, 3.5, 2.0, 0.0}};
    road.AddArea(0, side, side, 1, 1.0, 3, 1.0, 1.0, true);
    TOfkSingleData r;
    MakeOfkSingleData(r, road.Syu(), road.Jsf(), road.Ofk(), 10);
    ASSERT_FALSE(r.Err);
    EXPECT_TRUE(r.phdFlg[0]);
    EXPECT_TRUE(r.phdFlg[1]);
    // The centre keeps the profile height 50; hung as in the test above, the left side would reach
    // it at 50.02. The slope starts at the planned point, so the left edge is 2.5 * 0.02 lower, at
    // 49.95.
    EXPECT_NEAR(r.fclh[0], 50, kEps);
    EXPECT_NEAR(r.fukuh0[0][0], 50 + (-3.5 + 1.0) * 0.02, kEps);
    TMakePolyline p;
    r.MakePolyLine(-1, p, true, false);
    // The outline needs a point at each planned offset, where the slope changes. A negative index
    // means that no point has that offset.
    EXPECT_GE(p.IndexOfdX(-1.0), 0);
    EXPECT_NEAR(p[p.IndexOfdX(1.0)].dY, 50, kEps);
}

TEST(SectionProfile, NoWidthBlockAndExtrapolationBeforeTheProfile) {
    RoadFixture road(1000, 100, 1.0);
    TOfkSingleData r;
    MakeOfkSingleData(r, road.Syu(), road.Jsf(), nullptr, 300);
    EXPECT_TRUE(r.Err);
    // Err does not mean an empty record: without widths the centre height is still computed, here
    // 100 + 300 * 0.01, and the height queries return it.
    EXPECT_NEAR(r.clJH, 103, kEps);
    double hh[2];
    r.orvOfk_hh(0, hh);
    EXPECT_DOUBLE_EQ(hh[0], r.clJH);
    EXPECT_DOUBLE_EQ(hh[1], r.clJH);
    EXPECT_EQ(r.orvOfk_h2(1.0, hh), kOfkCentreLine);
    // Outside the profile the first grade is followed backwards.
    MakeOfkSingleData(r, road.Syu(), road.Jsf(), nullptr, -50);
    EXPECT_NEAR(r.clJH, 99.5, kEps);
    MakeOfkSingleData(r, nullptr, road.Jsf(), nullptr, 10);
    EXPECT_TRUE(r.Err);
    // The record held 99.5 from the call before, so a missing alignment must reset the height and
    // not just set Err.
    EXPECT_EQ(r.clJH, 0);
}

TEST(SectionSteps, ZeroWidthComponentTakesTheNearerNeighboursStep) {
    RoadFixture road(1000, 100, 0.0);
    road.AddArea(0, {{16, 3.0, 2.0, 0.1}, {17, 0.0, 2.0, 0.5}, {32, 1.0, 2.0, 0.3}}, {{16, 3.0, 2.0, 0.0}});
    TOfkSingleData r;
    MakeOfkSingleData(r, road.Syu(), road.Jsf(), road.Ofk(), 5);
    ASSERT_FALSE(r.Err);
    // The component of zero width does not keep its own 0.5 but takes 0.3 from the component
    // outside it; the inner one keeps 0.1.
    EXPECT_DOUBLE_EQ(r.Fukumh[0][1], 0.3);
    EXPECT_DOUBLE_EQ(r.Fukumh[0][0], 0.1);
}

TEST(SectionMedian, RaisedMedianInterpolatesTheCentre) {
    RoadFixture road(1000, 100, 0.0);
    road.AddArea(0, {{1, 1.0, 2.0, 0.2}, {16, 3.0, 2.0, 0.0}}, {{1, 1.0, 2.0, 0.2}, {16, 3.0, 2.0, 0.0}});
    TOfkSingleData r;
    MakeOfkSingleData(r, road.Syu(), road.Jsf(), road.Ofk(), 5);
    ASSERT_FALSE(r.Err);
    EXPECT_FALSE(r.bCLNon);
    // The centre is the mean of the two inner breaks, 99.98 and 100.02, which gives 100. fclh0
    // leaves the step out and fclh includes it, hence 100.2 below.
    const double expected0 = ((100 - 0.02) + (100 + 0.02)) / 2;
    EXPECT_NEAR(r.fclh0[0], expected0, kEps);
    EXPECT_NEAR(r.fclh[1], expected0 + 0.2, kEps);
    TMakePolyline p;
    r.MakePolyLine(-1, p, true, false);
    EXPECT_LT(p.IndexOfdX(0.0), 0); // no centre point
}

TEST(SectionLimits, MoreComponentsThanTheRecordHoldsIsAnError) {
    RoadFixture road(1000, 100, 0.0);
    std::vector<Comp> many(101, Comp{16, 0.1, 2.0, 0.0});
    road.AddArea(0, many, {{16, 3.0, 2.0, 0.0}});
    TOfkSingleData r;
    MakeOfkSingleData(r, road.Syu(), road.Jsf(), road.Ofk(), 5);
    EXPECT_TRUE(r.Err);
    double hh[2];
    // Offset 1.0 lies within the widths given, but a section in error answers with the centre
    // height for it all the same.
    EXPECT_EQ(r.orvOfk_h2(1.0, hh), kOfkCentreLine);
    EXPECT_DOUBLE_EQ(hh[0], r.clJH);
}

// The maker reads the shared master's step heights and never writes them:
// they sit in a read-only page here, so a write would fault.
TEST(SectionSharedMaster, StepHeightsAreNeverWritten) {
    RoadFixture road(1000, 100, 1.0);
    road.AddArea(0, kLeft, kRight);
    const long page = sysconf(_SC_PAGESIZE);
    void* mem =
        mmap(nullptr, static_cast<size_t>(page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mem, MAP_FAILED);
    double* mh = static_cast<double*>(mem);
    // The steps must be written before mprotect makes the page read-only. They repeat those of
    // kLeft and then kRight, so the left side reads from mh and the right side from mh + 2.
    mh[0] = 0.0;
    mh[1] = 0.1;
    mh[2] = 0.02;
    mh[3] = 0.0;
    ASSERT_EQ(mprotect(mem, static_cast<size_t>(page), PROT_READ), 0);
    road.Master(0).DATA[0].mh = mh;
    road.Master(0).DATA[1].mh = mh + 2;
    TOfkSingleData one;
    MakeOfkSingleData(one, road.Syu(), road.Jsf(), road.Ofk(), 400);
    ASSERT_FALSE(one.Err);
    // Four threads over the same width data give the same sections.
    std::vector<std::thread> pool;
    // Each thread counts in its own element, so no lock is needed; the counts are read after the
    // joins.
    std::vector<int> bad(4, 0);
    for (int t = 0; t < 4; ++t)
        pool.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                TOfkSingleData r;
                MakeOfkSingleData(r, road.Syu(), road.Jsf(), road.Ofk(), 400);
                // memcmp covers the whole array, including entries beyond the components in use,
                // so those must come out the same on each fill too.
                if (std::memcmp(r.fukuh, one.fukuh, sizeof r.fukuh) != 0 || r.Fukumh[0][1] != 0.1)
                    ++bad[static_cast<size_t>(t)];
            }
        });
    for (auto& th : pool)
        th.join();
    for (int b : bad)
        EXPECT_EQ(b, 0);
    EXPECT_DOUBLE_EQ(one.fukuh[0][1][0], one.fukuh0[0][1] + 0.1);
    // The master's step pointers still lead into the page, so it is unmapped after the last
    // section has been made.
    munmap(mem, static_cast<size_t>(page));
}

TEST(SlopeList, RecordsTextsAndLevel) {
    TOfkSlopeList l;
    TOfkSlopeData* a = l.NewRec(0);
    a->Slp = -1234.56789;
    TOfkSlopeData* b = l.NewRec(1);
    b->Slp = 0.0004;
    // The text drops the sign, groups the thousands and rounds to three decimals, while ToString
    // below keeps the sign in its Slp field.
    EXPECT_EQ(a->StrSlp(), "1,234.568%");
    EXPECT_FALSE(a->LEVELFlg());
    EXPECT_TRUE(b->LEVELFlg());
    EXPECT_EQ(l.GetCount(0), 1);
    const std::string s = l.ToString();
    EXPECT_NE(s.find("Lr=0, ix=0, nType=0, (0.000000, 0.000000)-(0.000000, 0.000000)[0.000000, "
                     "0.000000][Slp=-1234.567890]1,234.568%"),
              std::string::npos);
    l.DisposeRec(a);
    EXPECT_EQ(l.GetCount(0), 0);
    l.Clear();
    EXPECT_EQ(l.GetCount(1), 0);
}

} // namespace

namespace {

// Every field of two sections, the doubles bit for bit.
void ExpectSameSection(const TOfkSingleData& a, const TOfkSingleData& b, const std::string& where) {
    // The parameters are references, so an array does not decay to a pointer and sizeof covers all
    // of it. Unlike ==, this tells 0.0 from -0.0 and accepts identical NaNs.
    const auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    EXPECT_EQ(a.Err, b.Err) << where;
    // These are compared by address, so both sections must be made from the same road objects.
    EXPECT_TRUE(a.SYU == b.SYU && a.JSF == b.JSF && a.OfkBlock == b.OfkBlock && a.OFKArea == b.OFKArea &&
                a.MST == b.MST)
        << where;
    EXPECT_TRUE(same(a.sta, b.sta) && a.AreaIdx == b.AreaIdx && same(a.clJH, b.clJH) &&
                same(a.shift, b.shift))
        << where;
    EXPECT_TRUE(same(a.phd, b.phd) && a.phdFlg[0] == b.phdFlg[0] && a.phdFlg[1] == b.phdFlg[1] &&
                same(a.phdh, b.phdh) && same(a.fclh, b.fclh) && same(a.fclh0, b.fclh0) &&
                a.bCLNon == b.bCLNon && same(a.fukumax, b.fukumax))
        << where;
    EXPECT_TRUE(same(a.fuku, b.fuku)) << where;
    EXPECT_TRUE(same(a.fukuh0, b.fukuh0)) << where;
    EXPECT_TRUE(same(a.fukuh, b.fukuh)) << where;
    EXPECT_TRUE(same(a.FukuK, b.FukuK)) << where;
    EXPECT_TRUE(same(a.Fukumh, b.Fukumh)) << where;
}

} // namespace

// A record filled again and again (as a calculation keeps one) equals a
// fresh one filled once, whatever the section before it: areas of many and
// of few components a side, none on one side, steps, a raised median, a
// station before the widths, a section the record cannot hold and a route
// without widths.
TEST(SectionRefill, AReusedRecordEqualsAFreshOne) {
    RoadFixture road(1000, 100, 1.0);
    std::vector<Comp> wide;
    for (int i = 0; i < 12; ++i)
        wide.push_back({i == 11 ? 32 : 16, 0.5 + 0.1 * i, 1.0 + 0.25 * i, i % 3 == 0 ? 0.05 : 0.0});
    // Stations before 100 have no area, and the areas alternate between many and few components,
    // so entries left over from a longer side would show up.
    road.AddArea(100, wide, kRight);
    road.AddArea(300, kLeft, {});
    road.AddArea(500, {{1, 1.0, 2.0, 0.2}, {16, 3.0, 2.0, 0.0}}, {{1, 1.0, 2.0, 0.2}, {16, 3.0, 2.0, 0.0}});
    road.AddArea(700, {{16, 3.0, 2.0, 0.1}, {17, 0.0, 2.0, 0.5}, {32, 1.0, 2.0, 0.3}}, wide);
    RoadFixture tooMany(1000, 100, 0.0);
    tooMany.AddArea(0, std::vector<Comp>(101, Comp{16, 0.1, 2.0, 0.0}), {{16, 3.0, 2.0, 0.0}});
    RoadFixture bare(1000, 80, 0.5);
    struct Step {
        RoadFixture* road;
        bool widths;
        double sta;
    };
    std::vector<Step> steps = {{&road, true, 150},   {&road, true, 350}, {&road, true, 50},
                               {&road, true, 750},   {&road, true, 550}, {&road, true, 120},
                               {&tooMany, true, 10}, {&road, true, 800}, {&bare, false, 20},
                               {&road, true, 900},   {&road, true, 310}};
    std::mt19937 rng(90);
    std::uniform_real_distribution<double> st(0, 1000);
    for (int i = 0; i < 30; ++i)
        steps.push_back({&road, true, st(rng)});
    // Declared outside the loop so that it carries the previous section into the next fill; fresh
    // is built anew on each pass.
    TOfkSingleData reused;
    int filled = 0;
    for (const Step& s : steps) {
        TTeskOFK_BLOCK* ofk = s.widths ? s.road->Ofk() : nullptr;
        MakeOfkSingleData(reused, s.road->Syu(), s.road->Jsf(), ofk, s.sta);
        TOfkSingleData fresh;
        MakeOfkSingleData(fresh, s.road->Syu(), s.road->Jsf(), ofk, s.sta);
        ExpectSameSection(reused, fresh, "station " + std::to_string(s.sta));
        filled += fresh.Err ? 0 : 1;
    }
    // Guards against a run that compares mostly error records. Of the 41 steps, the tooMany and
    // bare ones always give Err, so at most 39 can count.
    EXPECT_GT(filled, 30);
}
