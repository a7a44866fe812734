/*
 * Checks how road stations are gathered into one sorted list, through two routes and the pitch
 * table that one of them uses. Sk20MakeStaArray is called as a function that fills three parallel
 * arrays with station, kinds and source index. TCSk20SyuRound is an object bound to a list: the
 * alignment, flags and pitches are set first, and MakeList then fills that list for an interval.
 * TSk20SyuPit_Rec supplies a pitch according to the radius of an element. The inputs are small
 * alignments built in memory, so the expected stations can be worked out by hand.
 */
#include "engine/roaddata/Tesksk20.h"

#include "engine/roaddata/RailBaseSta.h"

#include "alignment/tests/OfkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace kel {
namespace {

using testing::Arc;
using testing::Clothoid;
using testing::Straight;
using testing::TestAlignment;
using testing::TestOfk;

// The three arrays run in parallel: kd[i] holds the kinds of station st[i], and ix[i] is
// subscripted by a kind to give the index of the source item, or -1.
struct Built {
    std::vector<double> st;
    TArrayStaTypes kd;
    TArrayStaIndex ix;
};

// NAN stands for "no pitch start given" and selects the overload without that argument, because 0
// and negative values are usable starts. The base alignment is passed as null here, so a test that
// needs one calls Sk20MakeStaArray itself. Every call also checks that the returned count equals
// the length of all three arrays.
Built Make(TTeskSYU* syu, TSk20StaFlgs flags, TSk20PitMode mode, double pitch, double s1, double s2,
           TTeskJSF_BLOCK* jsf = nullptr, TTeskOFK_BLOCK* ofk = nullptr, TTeskNN* nin = nullptr,
           double pitStart = NAN) {
    Built b;
    const int n = std::isnan(pitStart) ? Sk20MakeStaArray(syu, nullptr, jsf, ofk, nin, flags, mode, pitch, s1,
                                                          s2, b.st, b.kd, b.ix)
                                       : Sk20MakeStaArray(syu, nullptr, jsf, ofk, nin, flags, mode, pitch, s1,
                                                          s2, pitStart, b.st, b.kd, b.ix);
    EXPECT_EQ(n, int(b.st.size()));
    EXPECT_EQ(b.kd.size(), b.st.size());
    EXPECT_EQ(b.ix.size(), b.st.size());
    return b;
}

void ExpectStations(const Built& b, std::vector<double> want) {
    // The size is asserted before the loop because want.size() bounds the subscripts into b.st.
    // The assertion leaves just this helper; the calling test runs on.
    ASSERT_EQ(b.st.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(b.st[i], want[i], 1e-9) << i;
}

// A straight alignment 0..100 with one break: back 50, ahead 60.
struct BrokenRoad {
    // a.syu keeps a pointer to brk in the same object, so a BrokenRoad has to stay where it was
    // constructed; a copy would still point at the break of the original.
    TestAlignment a;
    TTeskSYU_BREAK brk{};
    BrokenRoad() {
        a.Build({0, 0, 0}, 0, {Straight(100)});
        brk.bsta1 = 50;
        brk.bsta2 = 60;
        a.syu.bnn = 1;
        a.syu.break_ = &brk;
    }
};

TEST(Sk20StaArray, EmptyRequestsLeaveTheArraysAlone) {
    BrokenRoad r;
    Built b;
    // The 7 is a marker: a result of 0 must leave the caller's old contents in place, not clear
    // them. Make starts with empty arrays and could not show this, hence the direct calls.
    b.st = {7};
    EXPECT_EQ(Sk20MakeStaArray(&r.a.syu, nullptr, nullptr, nullptr, nullptr, TSk20StaFlgs{sfHoka}, pmRound, 0,
                               30, 30, b.st, b.kd, b.ix),
              0);
    EXPECT_EQ(b.st, std::vector<double>{7});
    TestAlignment one;
    // An alignment without elements gives 0 as well, even though the interval 0 to 10 has a
    // length.
    one.Build({0, 0, 0}, 0, {});
    EXPECT_EQ(Sk20MakeStaArray(&one.syu, nullptr, nullptr, nullptr, nullptr, TSk20StaFlgs{sfHoka}, pmRound, 0,
                               0, 10, b.st, b.kd, b.ix),
              0);
    EXPECT_EQ(b.st, std::vector<double>{7});
}

TEST(Sk20StaArray, RoundPitchesFollowTheDisplayedStationAcrossABreak) {
    BrokenRoad r;
    // The stations returned run continuously, while rounding is done on the displayed ones. Behind
    // the break the two differ by 60 - 50 = 10, so displayed 80 is returned as 70 and displayed
    // 100 as 90. Displayed 120 would be 110, past the end at 100.
    const Built b = Make(&r.a.syu, {sfPit}, pmRound, 20, 0, 100);
    // Displayed stations 0, 20, 40, then after the break 60, 80, 100.
    ExpectStations(b, {0, 20, 40, 50, 70, 90});
    for (const auto& k : b.kd)
        EXPECT_TRUE(k == TStaTypes{STA2_PIT});
    // A pitch station comes from no table row or element, so it has no index to report.
    for (const auto& i : b.ix)
        EXPECT_EQ(i[STA2_PIT], -1);
}

TEST(Sk20StaArray, ReversedIntervalGivesTheSameResult) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(100), Arc(300, 150), Straight(200)});
    // Several sources are switched on together so that sorting and merging are compared too, not
    // just the interval ends. Stations are compared exactly: swapping the ends must not alter even
    // the last bit.
    const TSk20StaFlgs f{sfSyu, sfPit, sfHoka, sfSPEN};
    const Built x = Make(&a.syu, f, pmRound, 20, 100, 400);
    const Built y = Make(&a.syu, f, pmRound, 20, 400, 100);
    EXPECT_EQ(x.st, y.st);
    ASSERT_EQ(x.kd.size(), y.kd.size());
    for (size_t i = 0; i < x.kd.size(); ++i)
        EXPECT_TRUE(x.kd[i] == y.kd[i]);
    EXPECT_EQ(x.st.front(), 100);
    EXPECT_EQ(x.st.back(), 400);
}

TEST(Sk20StaArray, LengthPitchFromItsOwnStart) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(100)});
    // With pmLength the stations are the start plus whole pitches, not multiples of the pitch: 5,
    // 25 and so on up to 85, since 105 lies past the end.
    ExpectStations(Make(&a.syu, {sfPit}, pmLength, 20, 0, 100, nullptr, nullptr, nullptr, 5),
                   {5, 25, 45, 65, 85});
    // A start before the interval is raised by whole pitches.
    ExpectStations(Make(&a.syu, {sfPit}, pmLength, 30, 10, 100, nullptr, nullptr, nullptr, -25),
                   {35, 65, 95});
}

TEST(Sk20StaArray, MergeBoundaryAndElementPointWins) {
    // Main points at 0, 120.0000005, 150, 150.0000009 + ..., built from lengths.
    TestAlignment a;
    // The second length makes up the odd fraction of the first, so the third element begins at 150
    // while the second begins 5e-7 beside the round pitch station 120.
    a.Build({0, 0, 0}, 0, {Straight(120.0000005), Straight(29.9999995), Straight(100)});
    const Built b = Make(&a.syu, {sfSyu, sfPit}, pmRound, 20, 0, 250);
    // 120.0000005 (element) and 120 (pitch) are one entry at the element's station.
    auto at = [&](double s) {
        // The search width of 1e-5 is wider than the offset of 5e-7, so the entry is found
        // whichever of the two stations was kept; the exact comparison below then tells which one
        // it was.
        for (size_t i = 0; i < b.st.size(); ++i)
            if (std::fabs(b.st[i] - s) < 1e-5)
                return int(i);
        return -1;
    };
    const int i120 = at(120);
    ASSERT_GE(i120, 0);
    EXPECT_EQ(b.st[size_t(i120)], 120.0000005);
    EXPECT_TRUE(b.kd[size_t(i120)] == (TStaTypes{STA2_SYU, STA2_PIT}));
    EXPECT_EQ(b.ix[size_t(i120)][STA2_SYU], 1);
    EXPECT_EQ(b.ix[size_t(i120)][STA2_PIT], -1);
    // Kinds an entry does not carry have index -1.
    EXPECT_EQ(b.ix[size_t(i120)][STA2_NIN], -1);

    // Named stations 9e-7 and 1e-6 beside 150.
    TTeskNN_DATA rows[3] = {};
    rows[0].sta = 150;
    rows[1].sta = 150.0000009;
    rows[2].sta = 160;
    TTeskNN nin{};
    nin.nn = 3;
    nin.data = rows;
    // A gap of 9e-7 is below the merge limit, so rows 0 and 1 become one entry with the station
    // and index of row 0. At a gap of 1e-6 both stay, which places the limit between the two
    // values.
    Built m = Make(&a.syu, {sfNin}, pmRound, 0, 0, 250, nullptr, nullptr, &nin);
    ExpectStations(m, {150, 160});
    EXPECT_EQ(m.ix[0][STA2_NIN], 0);
    rows[1].sta = 150.000001;
    m = Make(&a.syu, {sfNin}, pmRound, 0, 0, 250, nullptr, nullptr, &nin);
    ExpectStations(m, {150, 150.000001, 160});
}

TEST(Sk20StaArray, MergedKindTakesTheIndexOfItsEntry) {
    // The element point at 100 and named station 3 at 100: the named
    // station's index survives the merge into the element's entry.
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(100), Straight(100)});
    TTeskNN_DATA rows[4] = {};
    rows[3].sta = 100;
    rows[0].sta = 20;
    rows[1].sta = 40;
    rows[2].sta = 60;
    TTeskNN nin{};
    nin.nn = 4;
    nin.data = rows;
    const Built b = Make(&a.syu, {sfSyu, sfNin}, pmRound, 0, 0, 200, nullptr, nullptr, &nin);
    ExpectStations(b, {0, 20, 40, 60, 100, 200});
    EXPECT_TRUE(b.kd[4] == (TStaTypes{STA2_SYU, STA2_NIN}));
    EXPECT_EQ(b.ix[4][STA2_SYU], 1);
    // Row 3 is the fourth named station but sits in entry 4 of the result, because the element
    // point at 0 comes before the rows. The index therefore refers to the source table and not to
    // the position in the result.
    EXPECT_EQ(b.ix[4][STA2_NIN], 3);
}

TEST(Sk20StaArray, EndsOnlyAndCurveStations) {
    TestAlignment a;
    // A clothoid of parameter 100 that ends at radius 200 is 100 * 100 / 200 = 50 long. The arc
    // therefore runs from 150 to 300 and its middle is 225.
    a.Build({0, 0, 0}, 0,
            {Straight(100), Clothoid(100, 0, 200), Arc(200, 150), Clothoid(100, 200, 0), Straight(80)});
    ExpectStations(Make(&a.syu, {sfHoka}, pmRound, 0, 10, 300), {10, 300});
    // The middle of the arc element.
    const Built sp = Make(&a.syu, {sfSPEN}, pmRound, 0, 0, 1000);
    ExpectStations(sp, {150 + 75});
    // Index 2 is the arc's place among the elements, counted from 0: straight, clothoid, arc.
    EXPECT_EQ(sp.ix[0][STA2_SPEN], 2);
    // One SP for the curve at its intersection point, inside the arc.
    const Built ip = Make(&a.syu, {sfSP}, pmRound, 0, 0, 1000);
    ASSERT_EQ(ip.st.size(), 1u);
    EXPECT_GT(ip.st[0], 150);
    EXPECT_LT(ip.st[0], 300);

    TestAlignment straight;
    straight.Build({0, 0, 0}, 0, {Straight(100), Straight(100)});
    // Two straights meet in an element point but form no curve, so there is no intersection point
    // to report.
    EXPECT_EQ(Make(&straight.syu, {sfSP}, pmRound, 0, 0, 200).st.size(), 0u);
}

TEST(Sk20StaArray, VerticalPointsCurveEndsAndCrest) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(400)});
    TTeskJSF_DATA p[3] = {};
    p[0].sta = 0;
    p[0].hyoko = 10;
    p[1].sta = 200;
    p[1].hyoko = 14; // +2 %
    // The curve length is split evenly about the point at 200, which puts the curve ends at 200 -
    // 30 = 170 and 200 + 30 = 230.
    p[1].vcl = 60;
    p[2].sta = 400;
    p[2].hyoko = 10; // -2 %
    TTeskJSF_SHIFT sh{};
    sh.sta = 250;
    TTeskJSF_BLOCK jsf{};
    jsf.nn = 3;
    jsf.Data = p;
    jsf.snn = 1;
    jsf.SHIFT = &sh;
    // With grades of +2 % and -2 % the highest point lies 60 * 2 / (2 + 2) = 30 behind the curve
    // start, at 170 + 30 = 200. It merges with the vertical point, whose entry then carries two
    // kinds.
    const Built b = Make(&a.syu, {sfJsf, sfJsfShift, sfCrestSag}, pmRound, 0, 0, 400, &jsf);
    // A symmetric crest lies at the vertical point itself.
    ExpectStations(b, {0, 170, 200, 230, 250, 400});
    EXPECT_TRUE(b.kd[2] == (TStaTypes{STA2_JSF, STA2_JSF1}));
    EXPECT_TRUE(b.kd[1] == TStaTypes{STA2_JSF_VCL1});
    EXPECT_TRUE(b.kd[4] == TStaTypes{STA2_JSF_SHIFT});
    // A curve end carries the index of the vertical point it belongs to, here point 1, and not its
    // own position in the result.
    EXPECT_EQ(b.ix[3][STA2_JSF_VCL2], 1);
}

TEST(Sk20StaArray, VerticalStationsOfABaseAlignment) {
    // The vertical alignment is given in the stations of a base alignment
    // that runs along the same line numbered from 1000.
    TestAlignment a, base;
    a.Build({0, 0, 0}, 0, {Straight(400)});
    base.Build({0, 0, 0}, 1000, {Straight(400)});
    TTeskJSF_DATA p[2] = {};
    p[0].sta = 1100;
    p[1].sta = 1250;
    TTeskJSF_BLOCK jsf{};
    jsf.nn = 2;
    jsf.Data = p;
    Built b;
    // Station 1100 of the base lies 100 along the line, and so at station 100 of the alignment
    // itself. Results come back in the stations of the first alignment, and the interval 0 to 400
    // is given in them too.
    Sk20MakeStaArray(&a.syu, &base.syu, nullptr, &jsf, nullptr, nullptr, TSk20StaFlgs{sfJsf}, pmRound, 0, 0,
                     400, 0, b.st, b.kd, b.ix);
    ExpectStations(b, {100, 250});
    double r = 0;
    EXPECT_TRUE(TRailLineDataBase::RestoreBaseSta_Core(true, &a.syu, &base.syu, 1100, r));
    EXPECT_EQ(r, 1100);
    EXPECT_TRUE(TRailLineDataBase::RestoreBaseSta_Core(false, &a.syu, nullptr, 1100, r));
    EXPECT_EQ(r, 1100);
}

TEST(Sk20StaArray, CrossSectionStations) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(500)});
    TestOfk ofk;
    const int a0 = ofk.AddArea(0, {AWRTP_SY}, {AWRTP_SY});
    // Width rows and slope rows hang on the area whose number AddArea returned. Each source adds
    // its own station: the area start at 0, the width row at 50 and the slope row at 70.
    ofk.AddWidthRow(a0, 50, 0, {3}, {3});
    ofk.AddSlopeRow(a0, 70, {2}, {2});
    const int a1 = ofk.AddArea(300, {AWRTP_SY}, {AWRTP_SY});
    ofk.AddWidthRow(a1, 300, 0, {3}, {3});
    const Built b = Make(&a.syu, {sfOfk}, pmRound, 0, 0, 500, nullptr, ofk.Block());
    ExpectStations(b, {0, 50, 70, 300});
    EXPECT_EQ(b.ix[0][STA2_OFK_FK], 0);
    EXPECT_EQ(b.ix[3][STA2_OFK_FK], 1); // area start and table station merged
    EXPECT_TRUE(b.kd[2] == TStaTypes{STA2_OFK_SLP});
}

TEST(Sk20StaArray, TinyPitchIsRefusedRatherThanExhaustingMemory) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(100000)});
    // This pitch would ask for 100000 / 1e-9 = 1e14 stations. The pitch stations are left out as a
    // whole, while the interval ends requested by sfHoka still arrive.
    const Built b = Make(&a.syu, {sfPit, sfHoka}, pmRound, 1e-9, 0, 100000);
    ExpectStations(b, {0, 100000});
}

// ---------------------------------------------------------------------------

TEST(Sk20SyuPit, PitchPerRadiusTable) {
    TSk20SyuPit_Rec t;
    t.Init(25);
    EXPECT_TRUE(t.Add(300, 10));
    EXPECT_TRUE(t.Add(1000, 20));
    // A pitch of zero is refused and leaves the count as it was; stepping by it would never
    // advance.
    EXPECT_FALSE(t.Add(500, 0));
    EXPECT_EQ(t.Count, 2);
    struct Case {
        int curve;
        // Radii work as upper limits and their sign is ignored: 250 falls under 300 and gets 10,
        // -600 falls under 1000 and gets 20, and 2000 exceeds both and gets the 25 from Init. For
        // curve 3 a zero radius at one end is passed over in favour of the other, so 0 and 400
        // give 20; with both zero the first entry's 10 is taken.
        double sr, er, pit;
    } cases[] = {{2, 250, 250, 10}, {2, -600, -600, 20}, {2, 2000, 2000, 25},
                 {1, 0, 0, 25},     {3, 0, 400, 20},     {3, 0, 0, 10}};
    for (const Case& c : cases) {
        TTeskSYU_DATA d{};
        d.curve = c.curve;
        d.sr = c.sr;
        d.er = c.er;
        EXPECT_EQ(t.GetPit(d), c.pit) << c.curve << " " << c.sr << " " << c.er;
    }
    t.Init(0);
    // A pitch of 0 given to Init is replaced by 20, so LPit stays usable as a step.
    EXPECT_EQ(t.LPit, 20);
    EXPECT_EQ(t.FirstPit(), 10); // the entries stay, only the count is reset
}

TEST(Sk20SyuPit, AnEleventhEntryIsRefused) {
    TSk20SyuPit_Rec t;
    t.Init(20);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(t.Add(100.0 * (i + 1), i + 1));
    // The table holds ten entries. Add reports a full table by returning false and leaves count
    // and entries untouched.
    EXPECT_FALSE(t.Add(5000, 99));
    EXPECT_EQ(t.Count, 10);
    EXPECT_EQ(t.RPit[9], 10);
    // Element 0 of the first list becomes LPit and the later elements become entries, so three
    // values give a count of 2 and the 200 lands in RLen[1]. The ten earlier entries no longer
    // count.
    t.Init2({30, 100, 200}, {0, 5, 8});
    EXPECT_EQ(t.LPit, 30);
    EXPECT_EQ(t.Count, 2);
    EXPECT_EQ(t.RLen[1], 200);
}

std::vector<double> Stations(const TStaList& l) {
    std::vector<double> v;
    for (int i = 0; i < l.Count(); ++i)
        v.push_back(l.Items(i));
    return v;
}

TEST(Sk20SyuRound, FlagsAccumulateAndEmptyIntervals) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(100), Straight(100)});
    TStaList list;
    TCSk20SyuRound r(list);
    r.SetStaFlgs({sfSyu});
    // The second call adds to the flags of the first instead of replacing them, so a flag once set
    // stays in force for later MakeList calls on the same object.
    r.SetStaFlgs({sfPit});
    EXPECT_TRUE(r.StaFlgs().Has(sfSyu));
    EXPECT_TRUE(r.StaFlgs().Has(sfPit));
    r.SetSyu(&a.syu);
    // The stale entry shows that MakeList empties the list even when the interval has no length.
    // Sk20MakeStaArray differs here, as it leaves its arrays alone.
    list.Add(5);
    r.MakeList(50, 50);
    EXPECT_EQ(list.Count(), 0);
    r.MakeList(300, 400); // wholly beyond the end
    EXPECT_EQ(list.Count(), 0);
}

TEST(Sk20SyuRound, KinkTwinAfterTwoStraights) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(120), Straight(80)});
    TStaList list;
    TCSk20SyuRound r(list);
    r.SetSyu(&a.syu);
    r.SetStaFlgs({sfSyu});
    r.MakeList(0, 200);
    // The join of the two straights at 120 appears twice, 1e-6 apart and with different kinds, so
    // both sides of the kink have a station. The alignment's end at 200 gets no such twin.
    ASSERT_EQ(Stations(list), (std::vector<double>{0, 120, 120.000001, 200}));
    EXPECT_TRUE(list.Kinds(1) == TStaKinds{1});
    EXPECT_TRUE(list.Kinds(2) == TStaKinds{0});
    // A kink at the very end of the interval gets its twin appended (and
    // refused by the list when it lies beyond the interval).
    TStaList tail;
    TCSk20SyuRound t(tail);
    t.SetSyu(&a.syu);
    t.SetStaFlgs({sfSyu});
    t.MakeList(0, 119);
    EXPECT_EQ(Stations(tail), (std::vector<double>{0}));
}

TEST(Sk20SyuRound, VerticalCurveEndsWithoutCrestSag) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(400)});
    // All heights stay 0, so the grade does not change at 200. The curve ends are still listed, as
    // they follow from vcl alone: 200 - 30 and 200 + 30.
    TTeskJSF_DATA p[3] = {};
    p[1].sta = 200;
    p[1].vcl = 60;
    p[2].sta = 400;
    TTeskJSF_BLOCK jsf{};
    jsf.nn = 3;
    jsf.Data = p;
    TStaList list;
    TCSk20SyuRound r(list);
    r.SetSyu(&a.syu);
    r.SetJsf(&jsf);
    r.SetStaFlgs({sfJsf});
    r.MakeList(0, 400);
    ASSERT_EQ(Stations(list), (std::vector<double>{0, 170, 200, 230, 400}));
    EXPECT_TRUE(list.Kinds(1) == TStaKinds{8});
    EXPECT_TRUE(list.Kinds(2) == TStaKinds{7});
}

TEST(Sk20SyuRound, PitchStationsInsideVerticalCurves) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(400)});
    TTeskJSF_DATA p[3] = {};
    p[1].sta = 200;
    p[1].vcl = 40;
    p[2].sta = 400;
    TTeskJSF_BLOCK jsf{};
    jsf.nn = 3;
    jsf.Data = p;
    TCustomStaList list;
    TCSk20SyuRound r(list);
    r.SetSyu(&a.syu);
    r.SetJsf(&jsf);
    r.SetStaFlgs({sfJsf, sfJsfPit, sfCrestSag});
    r.SyuPit().Init(20);
    // The pitch inside the vertical curve is the table entry's 10 and not the general 20: with a
    // curve length of 40 that gives 180 to 220 in steps of 10, both ends included.
    r.SyuPit().Add(1000, 10);
    r.MakeList(0, 400);
    std::vector<double> got;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Kinds(i).Has(28))
            got.push_back(list.Sta(i));
    EXPECT_EQ(got, (std::vector<double>{180, 190, 200, 210, 220}));
}

TEST(Sk20SyuRound, LengthPitchesFromTheIntervalStart) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(100)});
    TStaList list;
    TCSk20SyuRound r(list);
    r.SetSyu(&a.syu);
    r.SetStaFlgs({sfPit});
    // No pitch is set, so the object's initial 20 applies. With pmLength and no start given,
    // counting begins at the interval start: 3, 23 and so on up to 83, since 103 is past the end.
    r.SetPitMode(pmLength);
    r.MakeList(3, 100);
    EXPECT_EQ(Stations(list), (std::vector<double>{3, 23, 43, 63, 83}));
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_TRUE(list.Kinds(i) == TStaKinds{2});
}

TEST(Sk20SyuRound, RadiusPitchPerElementByRounding) {
    // A straight of 100 (pitch 20) and an arc of radius 250 over 60 (pitch
    // 10), then a straight; rounding to whole multiples.
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(100), Arc(250, 60), Straight(100)});
    TStaList list;
    TCSk20SyuRound r(list);
    r.SetSyu(&a.syu);
    r.SetStaFlgs({sfPit});
    r.SyuPit().Init(20);
    r.SyuPit().Add(300, 10);
    r.MakeList(0, 260);
    // The pitch changes at the element ends: steps of 20 up to 100, steps of 10 on the arc up to
    // 160, then 20 again from 180. The shared stations 100 and 160 appear once each.
    EXPECT_EQ(Stations(list), (std::vector<double>{0, 20, 40, 60, 80, 100, 110, 120, 130, 140, 150, 160, 180,
                                                   200, 220, 240, 260}));
}

// Rounded pitches over a short interval of a long element: the run over
// the element skips the stations outside the interval, so the list is the
// whole element's list (where every station is taken) cut to the interval,
// kinds included, besides the interval's own ends.
TEST(Sk20SyuRound, ShortIntervalOfALongElementIsTheWholeListCut) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(1000)});
    auto build = [&](TStaList& list, double s1, double s2) {
        TCSk20SyuRound r(list);
        r.SetSyu(&a.syu);
        r.SetStaFlgs({sfPit});
        r.SyuPit().Init(1);
        r.MakeList(s1, s2);
    };
    TStaList whole, part;
    build(whole, 0, 1000);
    ASSERT_EQ(whole.Count(), 1001);
    // Both ends lie between whole stations, so leaving them out by exact comparison cannot drop a
    // genuine pitch station.
    const double s1 = 412.3, s2 = 420.7;
    build(part, s1, s2);
    std::vector<double> got, want;
    std::vector<TStaKinds> gotKinds, wantKinds;
    for (int i = 0; i < part.Count(); ++i)
        if (part[i] != s1 && part[i] != s2) {
            got.push_back(part[i]);
            gotKinds.push_back(part.Kinds(i));
        }
    for (int i = 0; i < whole.Count(); ++i)
        if (whole[i] > s1 && whole[i] < s2) {
            want.push_back(whole[i]);
            wantKinds.push_back(whole.Kinds(i));
        }
    EXPECT_EQ(got, (std::vector<double>{413, 414, 415, 416, 417, 418, 419, 420}));
    EXPECT_EQ(got, want);
    // The sizes must agree before the loop, which subscripts both lists by the same index.
    ASSERT_EQ(gotKinds.size(), wantKinds.size());
    for (std::size_t i = 0; i < gotKinds.size(); ++i)
        EXPECT_TRUE(gotKinds[i] == wantKinds[i]) << i;
}

} // namespace
} // namespace kel
