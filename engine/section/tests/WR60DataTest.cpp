// The transition item: stream form, curve analyses and their execution,
// checked against the alignment library's evaluation of the written rows.
#include "engine/section/WR60Data.h"
#include "alignment/Sorvan.h"
#include "core/base/Stream.h"
#include "engine/roaddata/AraData.h"
#include "engine/section/MACurve.h"
#include "engine/section/OfkData.h"
#include "engine/section/OfkRecords.h"
#include "engine/section/tests/WRTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace kel {
namespace {

using test::El;
using test::LaneWidth;
using test::MakeAlignment;
using test::NoticeCatcher;
using test::Slope;

// Returns the saved form as bytes, which lets the tests compare whole items, including fields they
// do not name.
std::vector<std::uint8_t> Payload(TTeskWR60DATA& item) {
    TMemoryStream ms;
    item.SaveToStream(ms);
    return ms.Bytes();
}

// A clothoid-arc-clothoid curve between two straights: TS 100, SC 150,
// CS 250, ST 300, end 400.
struct CurveFixture : ::testing::Test {
    void SetUp() override {
        // An element is given as length, kind, start radius and end radius. Kind 1 is a straight,
        // 2 an arc and 3 a clothoid, and radius 0 stands for a straight end. The lengths add up to
        // the end station 400.
        MakeAlignment(ara, {{100, 1, 0, 0}, {50, 3, 0, R}, {100, 2, R, R}, {50, 3, R, 0}, {100, 1, 0, 0}});
        item.InitData(0, 0, 4); // 1種1級, ordinary road, 60 km/h
        item.FEnbled = true;
        // The item holds a pointer to the alignment. Members are destroyed in reverse order, so
        // ara has to stay declared before item to outlive it.
        item.FAraData = &ara;
    }
    double R = 60;
    TARAData ara;
    TTeskWR60DATA item;
    TOfkData ofk;
};

TEST_F(CurveFixture, WideningRisesLinearlyOverEachClothoid) {
    item.execute(ofk, 0);
    const double w = item.FFUKUData.WidthData.GetExtentWidth(R);
    // With a zero widening the comparisons below would hold without any ramp at all, so the test
    // stops here.
    ASSERT_GT(w, 0);
    // Only from the element stations: 0 on the straights, full on the arc.
    auto ramp = [](double x) {
        if (x <= 100 || x >= 300)
            return 0.0;
        // Linear over the 50 m clothoid: station 125 gives (125 - 100) / 50 = 0.5, half of the
        // widening.
        if (x < 150)
            return (x - 100) / 50;
        if (x <= 250)
            return 1.0;
        return (300 - x) / 50;
    };
    for (int x = 0; x <= 400; ++x) {
        // Both sides get the full widening w here, in contrast to the ramp rule in the next test.
        for (int side = 0; side < 2; ++side)
            ASSERT_NEAR(LaneWidth(ofk, side, x), 3.0 + w * ramp(x), 1e-9) << "side " << side << " at " << x;
        // The section shifts by the left widening (positive radius).
        double shift = 0;
        orvOfk_shift(ofk.GetBlocks(0), x, &shift);
        ASSERT_NEAR(shift, w * ramp(x), 1e-9) << x;
    }
}

TEST_F(CurveFixture, RampRuleWidensOnlyTheInnerSideAndKeepsTheShift) {
    // The same choice that InitData sets for the ramp class 16 in RoadClassesAndRampTables, here
    // applied to an ordinary road.
    item.FHead.FOPT1 = 2;
    item.execute(ofk, 0);
    const double w = item.FFUKUData.WidthData.GetExtentWidth(R);
    const TAnalysisFukuData2& arc = item.FFUKUData.AnalysisFukuList2.Data[1];
    EXPECT_EQ(arc.FDDSum[0], 0);
    EXPECT_EQ(arc.FDDSum[1], w);
    // The right side takes the whole widening, yet the section shifts by half of it. With w = 1
    // the left lane stays 3.0, the right becomes 4.0 and the shift is 0.5.
    EXPECT_DOUBLE_EQ(arc.FShift, w / 2);
    EXPECT_NEAR(LaneWidth(ofk, 0, 200), 3.0, 1e-12);
    EXPECT_NEAR(LaneWidth(ofk, 1, 200), 3.0 + w, 1e-12);
    double shift = 0;
    orvOfk_shift(ofk.GetBlocks(0), 200, &shift);
    EXPECT_NEAR(shift, w / 2, 1e-12);
}

TEST_F(CurveFixture, DisabledWideningKeepsOneStation) {
    item.FFUKUData.Enbled = false;
    item.execute(ofk, 0);
    EXPECT_EQ(ofk.GetFkCounts(0, 0), 1);
}

TEST(TransitionItem, SingleMainPointWritesOnlyTheSection) {
    TARAData ara;
    // An alignment without elements leaves no curve to analyse, so execute must still succeed and
    // write one width station and one cross-fall row.
    MakeAlignment(ara, {});
    TTeskWR60DATA item;
    item.InitData(0, 0, 4);
    item.FAraData = &ara;
    TOfkData ofk;
    EXPECT_TRUE(item.execute(ofk, 0));
    EXPECT_EQ(ofk.GetFkCounts(0, 0), 1);
    EXPECT_EQ(ofk.GetSlpCounts(0, 0), 1);
    EXPECT_EQ(ofk.MstFkNN(0, 0, 0), item.FHead.MstData.LCount());
}

// A straight into an arc without clothoid: the run-off is laid at its full
// length about the arc's start.
struct LineArcFixture : ::testing::Test {
    void SetUp() override {
        // The arc runs from station 200 to 500 and the route ends at 700; the stations in the
        // tests below come from these lengths.
        MakeAlignment(ara, {{200, 1, 0, 0}, {300, 2, 150, 150}, {200, 1, 0, 0}});
        item.InitData(0, 0, 4);
        item.FEnbled = true;
        item.FAraData = &ara;
    }
    TARAData ara;
    TTeskWR60DATA item;
    TOfkData ofk;
};

TEST_F(LineArcFixture, OuterEdgeRisesOneInTheRunoffRate) {
    item.execute(ofk, 0);
    const TTeskWR63Data& c = item.FSlpData;
    ASSERT_EQ(c.AnalysisSlpList2.size(), 3u);
    const auto& arc = c.AnalysisSlpList2[1];
    // Entry 0 describes the joint at the arc's start and entry 2 the one at its end, so the two
    // flags differ.
    EXPECT_EQ(arc.KKFlg[0], TARAData::cxLR);
    EXPECT_EQ(arc.KKFlg[2], TARAData::cxRL);
    // The larger of the two absolute values serves as the distance from the axis to the edge,
    // which turns a cross-fall into a height.
    const double B = std::max(std::fabs(c.dSmooth9[0]), std::fabs(c.dSmooth9[1]));
    ASSERT_GT(B, 0);
    const double L = arc.FSlpLs2[0];
    ASSERT_GT(L, 0);
    // The outer (left) side turns from +2 % to -s linearly over the run-off.
    const double f = 200 - L / 2, g = 200 + L / 2;
    EXPECT_NEAR(Slope(ofk, 0, f), 2.0, 1e-9);
    EXPECT_NEAR(Slope(ofk, 0, g), -arc.Slp(), 1e-9);
    // Stopping 1 m before g keeps x + 1 inside the run-off; past g the slope is constant and the
    // gradient would no longer match.
    for (double x = f; x < g - 1; x += 1) {
        // Slopes are in percent, so the difference over one metre is divided by 100 and multiplied
        // by B to give the edge's rise per metre. A rate of 125 would mean 0.008.
        const double grad = (Slope(ofk, 0, x) - Slope(ofk, 0, x + 1)) / 100 * B;
        ASSERT_NEAR(grad, 1.0 / c.bRate1, 1e-9) << x;
    }
    // The flat point: a plane section at the mirrored normal cross-fall.
    bool found = false;
    for (int i = 0; i < ofk.GetSlpCounts(0, 0); ++i) {
        const double x = ofk.GetSLP_Sta(0, 0, i);
        // The margins leave out the rows at both ends of the run-off, which have other slopes. The
        // found flag keeps the test from passing when no row lies in between.
        if (x > f + 1e-9 && x < g - 1e-9) {
            EXPECT_NEAR(Slope(ofk, 0, x), -2.0, 1e-9);
            EXPECT_NEAR(Slope(ofk, 1, x), -2.0, 1e-9);
            found = true;
        }
    }
    EXPECT_TRUE(found);
    // The route's ends carry rows too.
    EXPECT_EQ(ofk.GetSLP_Sta(0, 0, 0), 0);
    EXPECT_EQ(ofk.GetSLP_Sta(0, 0, ofk.GetSlpCounts(0, 0) - 1), 700);
}

TEST_F(LineArcFixture, DisabledCrossFallKeepsOneRow) {
    item.FSlpData.FEnbled = false;
    item.execute(ofk, 0);
    EXPECT_EQ(ofk.GetSlpCounts(0, 0), 1);
}

TEST_F(LineArcFixture, PlainWideningLayoutCentresTheRunInOnTheArcStart) {
    item.execute(ofk, 0);
    const auto& arc = item.FFUKUData.AnalysisFukuList2.Data[1];
    const double w = item.FFUKUData.WidthData.GetExtentWidth(150);
    ASSERT_GT(w, 0);
    const double L = arc.SSLL(0, 0);
    ASSERT_GT(L, 0);
    // A run-in longer than the 300 m arc would not fit this layout, and the stations checked below
    // would mean something else.
    ASSERT_LE(L, 300);
    EXPECT_NEAR(LaneWidth(ofk, 0, 200 - L / 2), 3.0, 1e-12);
    EXPECT_NEAR(LaneWidth(ofk, 0, 200 + L / 2), 3.0 + w, 1e-12);
    // The ramp is centred on the arc's start, so exactly half of the widening is reached there.
    EXPECT_NEAR(LaneWidth(ofk, 0, 200), 3.0 + w / 2, 1e-12);
}

// --- stream form ---

TEST_F(CurveFixture, PayloadRoundTripsAndReversesBackToItself) {
    // Runs the item first so that the payload contains filled analysis records, not just settings.
    item.execute(ofk, 0);
    const std::vector<std::uint8_t> p = Payload(item);
    TTeskWR60DATA back;
    TMemoryStream ms(p.data(), p.size());
    back.LoadFromStream(ms);
    ASSERT_TRUE(back.Loaded());
    EXPECT_EQ(Payload(back), p);
    back.ReverseSta(0, 400);
    // Shows that the reversal changes the item; without this check a ReverseSta that did nothing
    // would pass the round trip.
    EXPECT_NE(Payload(back), p);
    back.ReverseSta(0, 400);
    EXPECT_EQ(Payload(back), p);
}

TEST_F(CurveFixture, ReversedAnalysisMirrorsTheCurve) {
    item.execute(ofk, 0);
    TTeskWR60DATA r;
    r.Assign(item);
    r.ReverseSta(0, 400);
    const auto& a = item.FFUKUData.AnalysisFukuList2.Data;
    const auto& b = r.FFUKUData.AnalysisFukuList2.Data;
    ASSERT_EQ(a.size(), b.size());
    const auto& x = a[1];
    // Reversal turns the list around, so the curve at index 1 is now the second from the end.
    const auto& y = b[b.size() - 2];
    EXPECT_EQ(y.RR, -x.RR);
    // Seen from the other direction left and right change places, and the radius and the shift
    // change sign.
    EXPECT_EQ(y.FDDSum[0], x.FDDSum[1]);
    EXPECT_EQ(y.FShift, -x.FShift);
    EXPECT_EQ(y.KKFlg[0], x.KKFlg[2]);
    // Both indexes flip, because the sides and the two ends of the curve are exchanged together.
    EXPECT_EQ(y.FSSLL[1][1], x.FSSLL[0][0]);
}

TEST(TransitionItem, EmptyPayloadLoadsCleared) {
    TTeskWR60DATA item;
    // Set beforehand so that the clearing is visible. No bytes at all count as a valid, cleared
    // item, which is why the prefix test starts at a cut of 1.
    item.FEnbled = true;
    TMemoryStream empty;
    item.LoadFromStream(empty);
    EXPECT_FALSE(item.FEnbled);
    EXPECT_TRUE(item.Loaded());
}

TEST(TransitionItem, NewerVersionIsShownAndNotLoaded) {
    NoticeCatcher n;
    TTeskWR60DATA item;
    std::vector<std::uint8_t> p = Payload(item);
    // The first byte is the version. A version this code does not know gives one notice and leaves
    // Loaded() false instead of throwing.
    p[0] = 1;
    TMemoryStream ms(p.data(), p.size());
    item.LoadFromStream(ms);
    EXPECT_FALSE(item.Loaded());
    ASSERT_EQ(n.texts.size(), 1u);
    EXPECT_EQ(n.texts[0], "最新のプログラムを使用してください");
}

// An item after a run over a clothoid-arc-clothoid curve (analyses filled).
void RunOverACurve(TTeskWR60DATA& item, TARAData& ara) {
    // The caller's alignment must outlive the item, which keeps a pointer to it; the width data
    // below is local and dropped after the run.
    MakeAlignment(ara, {{100, 1, 0, 0}, {50, 3, 0, 80}, {100, 2, 80, 80}, {50, 3, 80, 0}, {100, 1, 0, 0}});
    item.InitData(0, 0, 4);
    item.FAraData = &ara;
    TOfkData ofk;
    item.execute(ofk, 0);
}

TEST(TransitionItem, EveryPrefixLoadsOrReportsItsError) {
    NoticeCatcher n;
    TARAData ara;
    TTeskWR60DATA item;
    RunOverACurve(item, ara);
    const std::vector<std::uint8_t> p = Payload(item);
    TMemoryStream crossFall;
    item.FSlpData.SaveToStream(crossFall);
    // The cross-fall block comes last in the payload. If 300 of 1000 bytes belong to it, cuts up
    // to and including 700 must fail, and longer ones may load.
    const size_t mandatoryEnd = p.size() - static_cast<size_t>(crossFall.Size());
    size_t failed = 0;
    for (size_t cut = 1; cut < p.size(); ++cut) {
        TTeskWR60DATA x;
        TMemoryStream ms(p.data(), cut);
        x.LoadFromStream(ms);
        // Only the cross-fall block's tail items are optional.
        if (cut <= mandatoryEnd)
            ASSERT_FALSE(x.Loaded()) << cut;
        if (!x.Loaded()) {
            ++failed;
            continue;
        }
        TMemoryStream again;
        // What did load has to be saveable too, even with its optional tail missing.
        x.SaveToStream(again);
    }
    // Each failed load showed its read error.
    EXPECT_EQ(n.texts.size(), failed);
}

// Takes the common base class, so the transition item and the builder input both go through it.
std::vector<std::uint8_t> Bytes(TWRExtData& item) {
    TMemoryStream ms;
    item.SaveToStream(ms);
    return ms.Bytes();
}

// Seeded byte mutations: every payload loads or reports its failure, what
// loads saves and reloads to the same bytes, and the transition item runs.
TEST(TransitionItem, MutatedPayloadsLoadOrFailCleanly) {
    NoticeCatcher n;
    TARAData ara;
    TTeskWR60DATA item;
    RunOverACurve(item, ara);
    const std::vector<std::uint8_t> p = Bytes(item);
    // The fixed seed gives the same mutations on each run, so a failing round can be repeated.
    std::mt19937 rng(20261227);
    int loaded = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<std::uint8_t> m = p;
        // Changes one to four bytes, depending on the round. A byte may be hit twice or receive
        // its old value, so a payload can also stay as it was.
        for (int k = 0; k < 1 + round % 4; ++k)
            m[rng() % m.size()] = static_cast<std::uint8_t>(rng());
        TTeskWR60DATA x;
        TMemoryStream ms(m.data(), m.size());
        x.LoadFromStream(ms);
        if (!x.Loaded())
            continue;
        ++loaded;
        // The reference is the first save, not the mutated bytes: loading may normalise a value,
        // but from then on saving and loading must change nothing.
        const std::vector<std::uint8_t> once = Bytes(x);
        TTeskWR60DATA y;
        TMemoryStream ms2(once.data(), once.size());
        y.LoadFromStream(ms2);
        ASSERT_TRUE(y.Loaded());
        ASSERT_EQ(Bytes(y), once);
        // The alignment is linked by a pointer, which has to be set on the loaded item before it
        // can run.
        x.FAraData = &ara;
        TOfkData w;
        EXPECT_TRUE(x.execute(w, 0));
    }
    // Guards against a run in which each mutation is rejected and the checks above are not
    // reached.
    EXPECT_GT(loaded, 0);
}

TEST(BuilderInputPayload, PrefixesAndMutationsLoadOrFailCleanly) {
    TMAInputInfo info;
    info.InitData(0x20, 0);
    const std::vector<std::uint8_t> p = Bytes(info);
    {
        TMAInputInfo back;
        TMemoryStream ms(p.data(), p.size());
        back.LoadFromStream(ms);
        EXPECT_EQ(Bytes(back), p);
    }
    auto check = [](const std::vector<std::uint8_t>& m) {
        TMAInputInfo x;
        TMemoryStream ms(m.data(), m.size());
        try {
            x.LoadFromStream(ms);
        } catch (const EKelError&) {
            return;
        }
        const std::vector<std::uint8_t> once = Bytes(x);
        TMAInputInfo y;
        TMemoryStream ms2(once.data(), once.size());
        y.LoadFromStream(ms2);
        ASSERT_EQ(Bytes(y), once);
    };
    for (size_t cut = 0; cut < p.size(); ++cut)
        check(std::vector<std::uint8_t>(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(cut)));
    std::mt19937 rng(7);
    for (int round = 0; round < 400; ++round) {
        std::vector<std::uint8_t> m = p;
        for (int k = 0; k < 1 + round % 4; ++k)
            m[rng() % m.size()] = static_cast<std::uint8_t>(rng());
        check(m);
    }
}

// A widening part as an older program wrote it: one analysis record of the
// older form before the analysis.
TEST(TransitionItem, OlderWideningRecordsAreReadAndDropped) {
    TARAData ara;
    TTeskWR60DATA item;
    RunOverACurve(item, ara);
    TTeskWR62Data& f = item.FFUKUData;
    f.FRinOpt3 = true;
    TMemoryStream full, analysis;
    f.SaveToStream(full);
    f.AnalysisFukuList2.SaveToStream(analysis);
    std::vector<std::uint8_t> b = full.Bytes();
    // Counts back from the end: two switch bytes, the analysis block, then the four-byte count of
    // older records. With 500 bytes and an analysis of 200 the count starts at 294.
    const size_t countAt = b.size() - 2 - static_cast<size_t>(analysis.Size()) - 4;
    // Confirms that the offset hits the count, which is 0 in a newly saved part.
    ASSERT_EQ(b[countAt], 0);
    TMemoryStream old;
    // From here one older record is written field by field. Order and types must match what the
    // loader reads, or it would lose its place and misread the analysis behind it.
    for (double v : {0.0, 100.0, 1.5})
        WriteValue(old, v);
    WriteValue(old, std::uint8_t{1});
    for (int i = 0; i < 5; ++i)
        WriteValue(old, 7.0);
    WriteValue(old, std::int32_t{1});
    WriteValue(old, std::int32_t{0});
    WriteValue(old, std::int32_t{0});
    WriteString(old, "車線");
    for (double v : {60.0, 1.0})
        WriteValue(old, v);
    WriteBoolean(old, false);
    WriteValue(old, 0.0);
    for (int i = 0; i < 4; ++i)
        WriteValue(old, 1.0);
    WriteBoolean(old, false);
    WriteBoolean(old, false);
    WriteValue(old, 0.0);
    WriteValue(old, 0.0);
    // Raises the first byte of the count from 0 to 1; the record then goes in right after the four
    // count bytes.
    b[countAt] = 1;
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(countAt + 4), old.Bytes().begin(), old.Bytes().end());
    TTeskWR62Data back;
    TMemoryStream in(b.data(), b.size());
    back.LoadFromStream(in);
    TMemoryStream again;
    back.SaveToStream(again);
    // Equal to the form without the record: it was read past, not kept, and the count is written
    // as 0 again.
    EXPECT_EQ(again.Bytes(), full.Bytes());
    // Cut inside the older record: a read error.
    std::vector<std::uint8_t> cut(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(countAt + 4 + 60));
    TMemoryStream shortIn(cut.data(), cut.size());
    TTeskWR62Data x;
    EXPECT_THROW(x.LoadFromStream(shortIn), EReadError);
}

TEST(TransitionItem, WideningPartWithoutItsLastSwitchesKeepsThem) {
    TTeskWR62Data f;
    f.FRinOpt3 = true;
    f.FRinOpt4 = true;
    TMemoryStream full;
    f.SaveToStream(full);
    std::vector<std::uint8_t> b = full.Bytes();
    // Removes the two switch bytes at the end.
    b.resize(b.size() - 2);
    TTeskWR62Data back;
    // Saved as true but preset to false here, so it shows that a missing switch keeps the value
    // the object had before loading.
    back.FRinOpt3 = false;
    back.FRinOpt4 = true;
    TMemoryStream in(b.data(), b.size());
    back.LoadFromStream(in);
    EXPECT_FALSE(back.FRinOpt3);
    EXPECT_TRUE(back.FRinOpt4);
}

TEST(TransitionItem, HostNeverStoresBackAnItemThatDidNotLoad) {
    NoticeCatcher n;
    TOfkData ofk;
    TTeskWR60DATA item;
    item.InitData(0, 0, 4);
    item.FHead.execute(item, ofk, 0);
    std::vector<std::uint8_t> p = Payload(item);
    p[0] = 7; // a newer version
    ofk.ExtList().SetCount(1);
    ofk.ExtList().GetItems(0).AddRaw(2, p.data(), static_cast<std::int32_t>(p.size()));
    // Reversing and shifting the width data also touch the stored items. One that cannot be loaded
    // must keep its bytes unchanged, or data from a newer program would be lost.
    ofk.ReverseSta(0, 100);
    ofk.ShiftSta(0, 10);
    const TWRDataRec& r = ofk.ExtList().GetItems(0).GetItems(0);
    ASSERT_EQ(r.nSize, static_cast<std::int32_t>(p.size()));
    EXPECT_EQ(std::vector<std::uint8_t>(r.lpData, r.lpData + r.nSize), p);
}

TEST(TransitionItem, WidthDataReversalReversesTheStoredItem) {
    TOfkData ofk;
    TARAData ara;
    MakeAlignment(ara, {{100, 1, 0, 0}, {100, 2, 60, 60}, {100, 1, 0, 0}});
    TTeskWR60DATA item;
    item.InitData(0, 0, 4);
    item.FAraData = &ara;
    item.execute(ofk, 0);
    ofk.ExtList().SetCount(1);
    ofk.ExtList().AddExtData(0, item);
    ofk.ReverseSta(0, 300);
    TTeskWR60DATA back;
    // WriteExtData fills back from the stored entry, so the data goes from the list to the item.
    ASSERT_TRUE(ofk.ExtList().WriteExtData(0, back));
    TTeskWR60DATA expect;
    // The expected bytes come from reversing a copy directly, over the same 300 m as the width
    // data.
    expect.Assign(item);
    expect.ReverseSta(0, 300);
    EXPECT_EQ(Payload(back), Payload(expect));
}

// --- tables and worked values ---

TEST(TransitionTables, RunoffRowsOfTheStandardSpeeds) {
    struct Case {
        int kmh;
        std::vector<double> len;
    };
    const Case cases[] = {
        {0, {4, 8, 12, 15, 19, 23, 30, 30, 35, 40, 45, 45, 50, 55, 60, 60, 65, 70, 75, 75, 80}},
        {3, {8, 15, 23, 30, 40, 45, 55, 60, 70, 75, 85, 90, 100, 110, 120, 120, 130, 140, 150, 150, 160}},
        {7, {18,  35,  55,  70,  90,  110, 130, 140, 160, 180, 200,
             210, 230, 250, 270, 280, 300, 320, 340, 350, 370}},
        // 25 km/h takes the 30 km/h column.
        {8, {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100, 110}},
    };
    for (const Case& c : cases) {
        TTeskWR33DATA t;
        t.InitData(c.kmh);
        EXPECT_EQ(t.Len, c.len) << c.kmh;
    }
    TTeskWR33DATA t;
    t.InitData(4);
    EXPECT_EQ(t.CalcDDtoLen(0.25), 10);
    EXPECT_EQ(t.CalcDDtoLen(0.3), 20);
    // Rows are 0.25 apart and a value between two rows takes the next higher one, so 0.3 uses the
    // 0.5 row. A table of 21 rows ends at 5.25, and 5.3 beyond it gives 0.
    EXPECT_EQ(t.CalcDDtoLen(5.3), 0);
}

TEST(TransitionTables, SuperElevationWithoutDesignStandardData) {
    struct Case {
        int kmh;
        double r;
        bool small;
        double v;
    };
    // The flag matters at radius 1500, where the same speed index gives 2.0 without it and 1.5
    // with it.
    const Case cases[] = {{4, 2500, false, 2.0}, {4, 600, false, 3.0},  {4, 150, false, 9.0},
                          {4, 100, false, 10.0}, {4, 1500, false, 2.0}, {4, 1500, true, 1.5},
                          {0, 10, false, 8.0},   {8, 200, false, 3.0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetSuperElevation(nullptr, c.kmh, c.r, c.small), c.v) << c.kmh << " " << c.r;
}

TEST(TransitionTables, TaperRoutinesRefuseDegenerateInput) {
    // Left uninitialised on purpose of the calls' contract: the results are read only after a call
    // that returned true.
    double P, Q, S;
    // No widening.
    EXPECT_FALSE(CalcTaperArc(100, 95, 0, 20, P, Q, S));
    // A = B: the arcsine would divide by zero.
    EXPECT_FALSE(CalcTaperArc(100, 2, 2, 20, P, Q, S));
    // L = 0 and D = 0 make the first divisor 0.
    EXPECT_FALSE(CalcTaperPoint(1, 1, 0, P, Q, S));
    // A regular taper: the widened edge is reached within the run-off.
    ASSERT_TRUE(CalcTaperArc(100, 95, 1.0, 20, P, Q, S));
    EXPECT_GT(P, 0);
    EXPECT_GT(S, 0);
    EXPECT_TRUE(std::isfinite(Q));
}

TEST(TransitionTables, RoadClassesAndRampTables) {
    EXPECT_EQ(RoadClassIndex(0x20), 6);
    EXPECT_EQ(RoadClassIndex(0xE2), 17);
    EXPECT_EQ(RoadClassIndex(0x15), 0);
    TTeskWR60DATA ramp;
    ramp.InitData(16, 0, 4); // ランプB規格
    EXPECT_EQ(ramp.FHead.FOPT1, 2);
    EXPECT_EQ(ramp.FHead.FOPT3, 1);
    EXPECT_EQ(ramp.FFUKUData.LastSelectID, 2102);
    EXPECT_EQ(ramp.FSlpData.LastSelectID, 2002);
    // A class byte outside the list finds no cross-fall table: the one in use stays.
    TTeskWR63Data c;
    c.InitData(0, 3); // 50 km/h
    ASSERT_EQ(c.LastSelectID, 1005);
    // Class 40 has no table, so the one for speed index 3 stays, while the rate checked below is
    // the value CrossfallRunoffRate gives for index 4.
    EXPECT_NO_THROW(c.InitData(40, 4));
    EXPECT_EQ(c.LastSelectID, 1005);
    EXPECT_EQ(c.SlpData.ID(), 1005);
    EXPECT_EQ(c.SlpOpr3, 1300);
    EXPECT_EQ(c.SlpOPt3, 8);
    EXPECT_EQ(c.bRate1, 125);
}

TEST(TransitionTables, HeadDefaultCrossFallFollowsTheChoice) {
    TTeskWR61Head h;
    h.FOPT2 = 1;
    // Choice 1 decides the result after loading: 1.5 is returned, not the 3.0 set here.
    h.SetDefSLP(3.0);
    TMemoryStream ms;
    h.SaveToStream(ms);
    ms.SetPosition(0);
    TTeskWR61Head back;
    back.LoadFromStream(ms);
    EXPECT_EQ(back.DefSLP(), 1.5);
    // Without the trailing field (an older head) and choice 0.
    h.FOPT2 = 0;
    TMemoryStream full;
    h.SaveToStream(full);
    std::vector<std::uint8_t> b = full.Bytes();
    // Cuts the trailing eight-byte field. Choice 0 then gives 2.0, and neither the 3.0 set earlier
    // nor the 1.5 from the previous load may remain.
    b.resize(b.size() - 8);
    TMemoryStream older(b.data(), b.size());
    back.LoadFromStream(older);
    EXPECT_EQ(back.DefSLP(), 2.0);
}

TEST(TransitionTables, HeadRefusesLaneCountsBeyondTheLimit) {
    TTeskWR61Head h;
    // Saving accepts the count; the limit is enforced on loading, before such a count can be used.
    h.CustomInfo.NumSha[1] = 101;
    TMemoryStream ms;
    h.SaveToStream(ms);
    ms.SetPosition(0);
    TTeskWR61Head back;
    EXPECT_THROW(back.LoadFromStream(ms), EReadError);
}

} // namespace
} // namespace kel
