#include "viewer/slope/NoriToHei.h"

#include "alignment/Sorvan.h"
#include "alignment/tests/SorvanTestSupport.h"
#include "core/base/AppPaths.h"
#include "core/base/Registry.h"
#include "engine/dovcalc/tests/DovCalcFixture.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/Genkyou.h"
#include "viewer/routecache/tests/RoadFixture.h"
#include "viewer/slope/NoriHead.h"
#include "viewer/slope/NoriMst.h"
#include "viewer/slope/SlopeGeneration.h"
#include "viewer/slope/TeskOW3H.h"
#include "viewer/slope/tests/SlopeHeads.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

using test::AddHead;
using test::RoadFixture;

struct Out {
    std::unique_ptr<THeiData> hei[2];
    std::unique_ptr<TJsfData> jsf[2];
};

Out Convert(RoadFixture& f, TNorimen& n, int km, bool withOfk = false) {
    Out o;
    NoriToHei(f.Syu(), f.Jsf(), withOfk ? f.Ofk() : nullptr, &n, true, km, o.hei[0], o.hei[1], o.jsf[0],
              o.jsf[1], true, false, true, nullptr, nullptr, false, false);
    return o;
}

// The converter form is read from the settings store at each conversion.
class ConverterForm : public ::testing::Test {
protected:
    void SetUp() override {
        TRegistryIniFile s(GetAppRegKeyPath());
        had = s.ValueExists("SECT", "GblIsNewFormX");
        old = s.ReadBool("SECT", "GblIsNewFormX", true);
        s.DeleteKey("SECT", "GblIsNewFormX");
        s.UpdateFile();
    }
    void TearDown() override {
        TRegistryIniFile s(GetAppRegKeyPath());
        if (had)
            s.WriteBool("SECT", "GblIsNewFormX", old);
        else
            s.DeleteKey("SECT", "GblIsNewFormX");
        s.UpdateFile();
    }
    static void Set(bool v) {
        TRegistryIniFile s(GetAppRegKeyPath());
        s.WriteBool("SECT", "GblIsNewFormX", v);
        s.UpdateFile();
    }
    bool had = false, old = true;
};

TEST_F(ConverterForm, NewFormUnlessTheStoreSaysOtherwise) {
    EXPECT_TRUE(IsNewFormX());
    RoadFixture f(100, 0, 0);
    TNorimen n;
    AddHead(n, 0, 1, 0, 1);
    AddHead(n, 100, 1, 0, 1);
    Out a = Convert(f, n, 3);
    ASSERT_TRUE(a.jsf[1]);
    EXPECT_EQ(a.jsf[1]->GetData(0)->Data()[1].InpFlg, 0x1000); // the new form marks its points
    Set(false);
    EXPECT_FALSE(IsNewFormX());
    Out b = Convert(f, n, 3);
    EXPECT_EQ(b.jsf[1]->GetData(0)->Data()[1].InpFlg, 0);
    Set(true);
    EXPECT_TRUE(IsNewFormX());
}

TEST(NoriToHeiConversion, HeadsOutsideTheRouteGiveEmptyLines) {
    RoadFixture f(100, 0, 0);
    TNorimen n;
    AddHead(n, -5, 1, 0, 1);
    AddHead(n, 100.01, 1, 0, 1);
    Out o = Convert(f, n, 3);
    ASSERT_TRUE(o.hei[0] && o.hei[1]);
    EXPECT_EQ(o.hei[0]->BlockCount(), 0);
    EXPECT_EQ(o.hei[1]->BlockCount(), 0);
    EXPECT_FALSE(o.jsf[0]);
    EXPECT_FALSE(o.jsf[1]);
    Out none;
    NoriToHei(nullptr, nullptr, nullptr, &n, true, 3, none.hei[0], none.hei[1], none.jsf[0], none.jsf[1],
              true, false, true, nullptr, nullptr, false, false);
    EXPECT_EQ(none.hei[0]->BlockCount(), 0);
}

TEST(NoriToHeiConversion, TiersOnOneSideOnly) {
    RoadFixture f(100, 0, 0);
    TNorimen n;
    AddHead(n, 0, 0, 0, 3);
    AddHead(n, 100, 0, 0, 3);
    Out o = Convert(f, n, 3);
    EXPECT_EQ(o.hei[0]->BlockCount(), 21);
    EXPECT_EQ(o.hei[1]->BlockCount(), 0);
    EXPECT_TRUE(o.jsf[0]);
    EXPECT_FALSE(o.jsf[1]);
}

TEST(NoriToHeiConversion, OnlyTheSelectedKindGivesItems) {
    RoadFixture f(100, 0, 0);
    TNorimen n;
    AddHead(n, 0, 1, 1, 2);
    AddHead(n, 100, 1, 1, 2);
    Out o = Convert(f, n, 1);
    ASSERT_EQ(o.hei[1]->BlockCount(), 14);
    for (int b = 0; b < 14; ++b)
        EXPECT_EQ(o.hei[1]->GetDataCounts(b), 0);
    EXPECT_EQ(Convert(f, n, 2).hei[1]->GetDataCounts(0), 1);
}

TEST(NoriToHeiConversion, SectionRangesAreLeftOutWithAWidthBlock) {
    RoadFixture f(100, 0, 0);
    f.AddArea(0, {{16, 5, 0, 0}}, {{16, 5, 0, 0}});
    TNorimen n;
    AddHead(n, 0, 1, 0, 1);
    AddHead(n, 100, 1, 0, 1);
    n.kukanDataLR().GetData(1).Add("", 20, 30);
    Out o = Convert(f, n, 3, true);
    ASSERT_EQ(o.hei[1]->GetDataCounts(0), 2);
    EXPECT_DOUBLE_EQ(o.hei[1]->GetBlocks(0)->DATA[0].lsta2, 20);
    EXPECT_DOUBLE_EQ(o.hei[1]->GetBlocks(0)->DATA[1].lsta1, 30);
    // Without a width block the ranges stay.
    EXPECT_EQ(Convert(f, n, 3, false).hei[1]->GetDataCounts(0), 1);
    // A range over the whole route leaves nothing.
    n.kukanDataLR().GetData(1).Add("", -10, 110);
    Out w = Convert(f, n, 3, true);
    for (int b = 0; b < w.hei[1]->BlockCount(); ++b)
        EXPECT_EQ(w.hei[1]->GetDataCounts(b), 0);
}

TEST(NoriToHeiConversion, RoadEdgeBreakInsideACutItemSplitsIt) {
    // The width rows at 0, 20 and 40 are breaks of the road edge: the cut
    // lines are split there at road edge + margin + their distance from
    // line 0.
    RoadFixture f(100, 0, 0);
    f.AddArea(0, {{16, 5, 0, 0}}, {{16, 5, 0, 0}}, 3, 20.0);
    TNorimen n;
    AddHead(n, 0, 1, 0, 1, 1.0);
    AddHead(n, 100, 1, 0, 1, 1.0);
    Out o = Convert(f, n, 3, true);
    const int items = o.hei[1]->GetDataCounts(0);
    ASSERT_GE(items, 3);
    const TTeskHEI_BLOCK* b = o.hei[1]->GetBlocks(0);
    EXPECT_DOUBLE_EQ(b->DATA[0].lsta2, 20);
    EXPECT_DOUBLE_EQ(b->DATA[0].d2, 5 + 1.0); // road edge 5, margin 1, line 0 itself
    EXPECT_DOUBLE_EQ(o.hei[1]->GetBlocks(1)->DATA[0].d2, 5 + 1.0 + 3);
}

TEST(NoriToHeiConversion, BoundaryStepWithoutADrawingLeavesTheHeads) {
    RoadFixture f(100, 0, 0);
    TNorimen n;
    AddHead(n, 0, 1, 0, 1);
    AddHead(n, 50, 1, 0, 1).SetstaType(3);
    AddHead(n, 100, 1, 1, 1);
    Out o;
    NoriToHei(f.Syu(), f.Jsf(), nullptr, &n, true, 3, o.hei[0], o.hei[1], o.jsf[0], o.jsf[1], true, false,
              true, nullptr, nullptr, true, false);
    EXPECT_EQ(n.Count(), 3);
    EXPECT_EQ(n[1].staType(), 3);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// A level road at 0 with 5 m lanes over the ground z = -0.04 (x - 50):
// cut before station 50, fill after it.
class BoundaryConversion : public dctest::DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        auto z = [](double x) { return -0.04 * (x - 50); };
        AddTri({-20, -60, z(-20)}, {220, -60, z(220)}, {220, 60, z(220)});
        AddTri({-20, -60, z(-20)}, {220, 60, z(220)}, {-20, 60, z(-20)});
        Index();
        road.AddArea(0, {{16, 5, 0, 0}}, {{16, 5, 0, 0}});
        nori.NoriMst().Assign(TNoriMst(TNoriMst::TBuiltIn{}));
        for (double s : {20.0, 80.0}) {
            TNoriHead& h = nori.AddNoriHead();
            h.Setsta(s);
            h.SetstaType(1);
            for (int lr = 0; lr < 2; ++lr) {
                h.SetPata(lr, s < 50 ? 0 : 1);
                h.SetMstIdx(lr, 0, 0); // the first cut and fill blocks of the master
                h.SetMstIdx(lr, 1, 0);
                h.SetOD(lr, lr == 0 ? -5 : 5);
                h.Setdansuu(lr, 1);
                TNoriData& d = *h.Getdata(lr, 0);
                d.noriG = 1;
                d.noriH = 5;
                d.noriY = lr == 0 ? -5 : 5;
                h.NoriKeisan(lr);
            }
        }
    }
    RoadFixture road{100, 0, 0};
    TNorimen nori;
};

TEST_F(BoundaryConversion, BoundaryHeadsAreAddedAtTheGroundCrossing) {
    Out o;
    NoriToHei(road.Syu(), road.Jsf(), road.Ofk(), &nori, true, 3, o.hei[0], o.hei[1], o.jsf[0], o.jsf[1],
              true, false, true, nullptr, p_, true, false);
    // Two boundary heads a double section apart at the crossing, between
    // the two heads given.
    ASSERT_EQ(nori.Count(), 4);
    EXPECT_DOUBLE_EQ(nori[0].sta(), 20);
    EXPECT_NEAR(nori[1].sta(), 50, 3e-7);
    EXPECT_NEAR(nori[2].sta() - nori[1].sta(), 1e-5, 1e-9);
    EXPECT_DOUBLE_EQ(nori[3].sta(), 80);
    for (int i : {1, 2}) {
        EXPECT_TRUE(nori[i].IsBoundary() || nori[i].IsBoundaryDummy()) << i;
        EXPECT_FALSE(nori[i].ValidStaType2()) << i;
    }
    // The cut boundary takes its kind from the level ground there (the
    // default kind, cut); its partner stands for the fill head at 80.
    EXPECT_EQ(nori[1].GetPata(1), 0);
    EXPECT_EQ(nori[2].GetPata(1), 1);
    // A second run replaces them instead of adding more.
    NoriToHei(road.Syu(), road.Jsf(), road.Ofk(), &nori, true, 3, o.hei[0], o.hei[1], o.jsf[0], o.jsf[1],
              true, false, true, nullptr, p_, true, false);
    EXPECT_EQ(nori.Count(), 4);
    EXPECT_GT(o.hei[1]->BlockCount(), 0);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// Cut heads every 20 m from 0 to 100 on both sides, each laid by the slope
// generation from a 1:1 master tier 5 m high at the road edge (+-5, height
// 0) against level ground at +2: one tier 2 m high, its foot at +-7.
void LevelCut(TNorimen& n) {
    n.clear();
    TGenKyou_Data ground;
    TGenkyou_Ore& l = ground.Data(0);
    l.SetCount(2);
    l.Data(0) = {-50, 2};
    l.Data(1) = {50, 2};
    TM4_OP3_Kekka_Data road;
    road.InitOudan();
    for (int lr = 0; lr < 2; ++lr) {
        road.num[lr] = 2;
        road.data[lr][1].d = lr == 0 ? -5 : 5;
    }
    for (int i = 0; i <= 5; ++i) {
        TNoriHead& h = n.AddNoriHead();
        h.Setsta(20.0 * i);
        h.SetstaType(1);
        for (int lr = 0; lr < 2; ++lr) {
            h.SetPata(lr, 0);
            h.SetOD(lr, lr == 0 ? -5 : 5);
            h.Setdansuu(lr, 1);
            TNoriData& d = *h.Getdata(lr, 0);
            d = TNoriData{};
            d.noriG = 1;
            d.noriH = 5;
            h.Setkouten(lr, -1);
            h.Setyoyuu(lr, 0);
            aowNoriKouKei(ground, road, true, h, lr);
        }
    }
}

// Offsets of block b along the stations [0, 100], item by item: every item
// constant at d and the items following each other without gaps.
void ExpectConstantLine(THeiData& h, int b, double d) {
    const int n = h.GetDataCounts(b);
    ASSERT_GT(n, 0) << b;
    const TTeskHEI_BLOCK& blk = *h.GetBlocks(b);
    EXPECT_NEAR(blk.DATA[0].lsta1, 0, 1e-6) << b;
    EXPECT_NEAR(blk.DATA[n - 1].lsta2, 100, 1e-6) << b;
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(blk.DATA[i].d1, d, 1e-9) << b << " " << i;
        EXPECT_NEAR(blk.DATA[i].d2, d, 1e-9) << b << " " << i;
        if (i > 0)
            EXPECT_NEAR(blk.DATA[i].lsta1, blk.DATA[i - 1].lsta2, 1e-6) << b << " " << i;
    }
}

struct LevelCutRoad {
    LevelCutRoad() {
        road.AddArea(0, {{16, 5, 0, 0}}, {{16, 5, 0, 0}});
        LevelCut(nori);
    }
    RoadFixture road{100, 0, 0};
    TNorimen nori;
};

TEST(NoriToHeiClosedForm, LevelCutFeetLieAtSevenAlongTheRoute) {
    LevelCutRoad f;
    Out o;
    NoriToHei(f.road.Syu(), f.road.Jsf(), f.road.Ofk(), &f.nori, true, 1, o.hei[0], o.hei[1], o.jsf[0],
              o.jsf[1], true, false, true, nullptr, nullptr, false, false);
    for (int lr = 0; lr < 2; ++lr) {
        SCOPED_TRACE(lr);
        const double s = lr == 0 ? -1 : 1;
        ASSERT_TRUE(o.hei[lr]);
        ASSERT_EQ(o.hei[lr]->BlockCount(), 7);
        ExpectConstantLine(*o.hei[lr], 0, 5 * s); // slope start at the road edge
        ExpectConstantLine(*o.hei[lr], 1, 7 * s); // slope foot on the ground
        // Heights: the start at the road's 0, the foot on the ground at 2.
        ASSERT_TRUE(o.jsf[lr]);
        ASSERT_GE(o.jsf[lr]->BlockCount(), 2);
        for (int b = 0; b < 2; ++b) {
            const TTeskJSF_BLOCK& j = o.jsf[lr]->Block()[b];
            ASSERT_GE(j.nn, 2);
            EXPECT_NEAR(j.Data[0].sta, 0, 1e-6);
            EXPECT_NEAR(j.Data[j.nn - 1].sta, 100, 1e-6);
            for (int k = 0; k < j.nn; ++k)
                EXPECT_NEAR(j.Data[k].hyoko, b == 0 ? 0 : 2, 1e-9) << b << " " << k;
        }
    }
}

// The same slopes on a circular curve of radius 200 turning right over the
// 100 m (theta 0.5): the plan band between road edge and slope foot is the
// ring sector theta (R1^2 - R2^2) / 2, right 195 / 193 (194 m^2), left
// 205 / 207 (206 m^2). The shoelace of points 0.5 m apart falls short of it
// by less than the sum of the chord segments, n delta^3 (R1^2 + R2^2) / 12.
TEST(NoriToHeiClosedForm, PlanAreaOfTheSlopeBandOnACurve) {
    LevelCutRoad f;
    testing::TestAlignment a;
    constexpr double R = 200, L = 100, theta = L / R;
    a.Build({0, 0, 0}, 0, {testing::Arc(R, L)});
    Out o;
    NoriToHei(&a.syu, f.road.Jsf(), f.road.Ofk(), &f.nori, true, 1, o.hei[0], o.hei[1], o.jsf[0], o.jsf[1],
              true, false, true, nullptr, nullptr, false, false);
    constexpr int n = 200;
    const double delta = theta / n;
    for (int lr = 0; lr < 2; ++lr) {
        SCOPED_TRACE(lr);
        ASSERT_TRUE(o.hei[lr]);
        ASSERT_EQ(o.hei[lr]->BlockCount(), 7);
        std::vector<std::pair<double, double>> ring;
        for (int b : {0, 1})
            for (int k = 0; k <= n; ++k) {
                const double sta = b == 0 ? L * k / n : L * (n - k) / n;
                int hit = 0;
                double d = 0;
                ASSERT_TRUE(o.hei[lr]->CalcHanareEx(b, sta, hit, d)) << b << " " << sta;
                TTeskXYD x{};
                ASSERT_EQ(orvSyuXYD2(&a.syu, sta, d, 0, &x), 0);
                ring.emplace_back(double(x.xx), double(x.yy));
            }
        double area = 0;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const auto& [x1, y1] = ring[i];
            const auto& [x2, y2] = ring[(i + 1) % ring.size()];
            area += x1 * y2 - x2 * y1;
        }
        area = std::fabs(area) / 2;
        const double s = lr == 0 ? -1 : 1;
        const double r1 = R - 5 * s, r2 = R - 7 * s;
        const double want = theta * std::fabs(r1 * r1 - r2 * r2) / 2;
        EXPECT_NEAR(want, lr == 0 ? 206 : 194, 1e-9);
        EXPECT_NEAR(area, want, n * std::pow(delta, 3) * (r1 * r1 + r2 * r2) / 12);
    }
}

} // namespace
} // namespace kel
