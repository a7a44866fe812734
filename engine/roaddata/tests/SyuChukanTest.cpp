/*
 * Checks the station labels, label positions and polylines made along a road alignment. The text
 * helpers are tested first on fixed strings; MakeChukanList then combines them with stations, side
 * points from a width area and, when given, the stations of another alignment. MakeSyuPolylines
 * turns a station range into drawn lines, broken where the offset line has a gap. The rail label
 * mode is a setting shared by all calls, so whoever switches it on has to switch it off again.
 */
#include "engine/roaddata/SyuChukan.h"

#include "alignment/tests/OfkTestSupport.h"
#include "core/values/AnsiValueText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

using testing::Arc;
using testing::Straight;
using testing::TestAlignment;
using testing::TestHei;
using testing::TestOfk;

TEST(SyuChukan, ShortKilometreLabels) {
    // Style 2 gives metres and style 1 hundreds of metres, so 340 becomes "340m" or "3.4" and 305
    // becomes "3.05". A full kilometre shows the kilometre instead. Rail mode labels only full
    // hundreds, so 340 gives an empty text. A fraction of a metre other than zero also gives an
    // empty text.
    struct Case {
        int style;
        char sep;
        const char* text;
        bool rail;
        const char* want;
    } cases[] = {
        {2, '.', "12K000", false, "12km000m"}, {1, '.', "12K000", false, "12K"},
        {2, '.', "-1K000", false, "-1km000m"}, {1, '.', "-1K000", false, "-1K"},
        {2, '.', "12K340", false, "340m"},     {1, '.', "12K340", false, "3.4"},
        {1, '.', "12K340", true, ""},          {1, '.', "12K300", true, "3"},
        {2, '.', "12K300", true, "300m"},      {2, '.', "12K340", true, ""},
        {1, '.', "12K340.5", false, ""},       {2, 'M', "12K340M5", false, ""},
        {2, 'M', "12K340M0", false, "340m"},   {0, 'M', "12K340", false, "340M"},
        {0, '.', "12K340", false, "340"},      {1, '.', "12K305", false, "3.05"},
    };
    for (const Case& c : cases) {
        SetChukanRailLabelMode(c.rail);
        EXPECT_EQ(ShortKmStaText(c.style, 'K', c.sep, AnsiString(c.text)).bytes(), c.want)
            << c.style << " " << c.text << " " << c.rail;
    }
    // The mode outlives the call, so it is cleared here for the tests that follow.
    SetChukanRailLabelMode(false);
}

TEST(SyuChukan, NumberFormSplitAtTheSign) {
    // A remainder of zeros marks a whole number, and the part before the sign is answered;
    // otherwise the remainder with its sign is. A leading minus is no split point: "-3" stays
    // whole, while "-3-10" splits at the second sign.
    struct Case {
        const char* text;
        const char* want;
        bool whole;
    } cases[] = {{"3+0", "3", true}, {"3+00", "3", true},  {"3+10", "+10", false}, {"-3-10", "-10", false},
                 {"-3", "-3", true}, {"150", "150", true}, {"-3-00", "-3", true}};
    for (const Case& c : cases) {
        // Starting from the opposite value makes the check fail if the function leaves its output
        // unset.
        bool whole = !c.whole;
        EXPECT_EQ(SplitStaAtSign(AnsiString(c.text), whole).bytes(), c.want) << c.text;
        EXPECT_EQ(whole, c.whole) << c.text;
    }
    // An empty text counts as zero digits.
    EXPECT_TRUE(IsZeroDigits(AnsiString("")));
    EXPECT_TRUE(IsZeroDigits(AnsiString("000")));
    EXPECT_FALSE(IsZeroDigits(AnsiString("010")));
}

// A straight road 0..200 with numbered stations every 20 m.
struct Road {
    TestAlignment a;
    // The style selects how stations are written: 0 gives numbered stations, 2 the kilometre form.
    Road(int style = 0) {
        a.Build({0, 0, 0}, 0, {Straight(200)});
        a.syu.soksyu1 = style;
        a.syu.sokpit = 20;
    }
};

TEST(SyuChukan, NumberFormLabelsShortAndLong) {
    Road r;
    TChukanRecArray list;
    MakeChukanList(list, &r.a.syu, nullptr, 20, 0, 200, 3, 1, AnsiString(""), true, 0, false, nullptr);
    // Both ends are listed: 200 / 20 + 1 = 11 entries. Station 60 is the third step of 20 m, hence
    // NO.3.
    ASSERT_EQ(list.size(), 11u);
    EXPECT_EQ(list[3].szSta.bytes(), "NO.3");
    EXPECT_EQ(list[3].Sta, 60);
    EXPECT_TRUE(list[3].StaType.Has(STA2_PIT));
    EXPECT_EQ(list[3].mode, 0);
    EXPECT_NEAR(list[3].xc, 60, 1e-9); // surveying X runs along the direction 0
    // Without a width block there are no side points, so they coincide with the centre.
    EXPECT_EQ(list[3].dx1, list[3].xc);

    // Long labels carry both prefixes in front of the station text.
    MakeChukanList(list, &r.a.syu, nullptr, 10, 0, 200, 3, 2, AnsiString("P"), false, 0, false, nullptr);
    // At 10 m steps entry 6 is station 60, a numbered one, and entry 7 is station 70, which lies
    // between two numbers.
    ASSERT_EQ(list.size(), 21u);
    const std::string t = StaToAnsiStrEx(&r.a.syu, 70, 3, true).bytes();
    EXPECT_EQ(list[7].szSta.bytes(), "PSTA " + t);
    // Short labels of a station between numbers are the remainder alone.
    MakeChukanList(list, &r.a.syu, nullptr, 10, 0, 200, 3, 1, AnsiString("P"), true, 0, false, nullptr);
    EXPECT_EQ(list[7].szSta.bytes().front(), '+');
    EXPECT_EQ(list[6].szSta.bytes(), "PNO.3");
}

TEST(SyuChukan, MainPointsOfKilometreFormGetNoLabel) {
    Road r(2);
    TChukanRec rec;
    rec.Sta = 100;
    // The same record goes through both calls; only the station form of the alignment and the
    // label arguments change. The second call must replace the empty text left by the first.
    rec.StaType = TStaTypes{STA2_SYU, STA2_PIT};
    SetChukanStaText(rec, &r.a.syu, 3, 0, AnsiString(""), false, 0, false);
    EXPECT_TRUE(rec.szSta.empty());
    Road n(0);
    SetChukanStaText(rec, &n.a.syu, 3, 1, AnsiString("X"), false, 0, false);
    EXPECT_EQ(rec.szSta.bytes(), "XNO." + StaToAnsiStrEx(&n.a.syu, 100, 3, false).bytes());
}

TEST(SyuChukan, RailwayModeUsesTwentyMetres) {
    Road r(2);
    TChukanRecArray list;
    // The interval passed is 100 m, but railway mode steps by 20 m and gives 200 / 20 + 1 = 11
    // entries. The same call without the mode gives 0, 100 and 200.
    MakeChukanList(list, &r.a.syu, nullptr, 100, 0, 200, 3, 0, AnsiString(""), false, 2, true, nullptr);
    EXPECT_EQ(list.size(), 11u);
    EXPECT_FALSE(ChukanRailLabelMode()); // reset after the call
    MakeChukanList(list, &r.a.syu, nullptr, 100, 0, 200, 3, 0, AnsiString(""), false, 2, false, nullptr);
    EXPECT_EQ(list.size(), 3u);
}

TEST(SyuChukan, SidePointsFromTheWidthArea) {
    Road r;
    TestOfk ofk;
    const int a0 = ofk.AddArea(0, {AWRTP_SY}, {AWRTP_SY, AWRTP_SY});
    // One width on the left and two on the right; the widths of a side add up, so the right edge
    // lies at 3 + 1.5 = 4.5 m.
    ofk.AddWidthRow(a0, 0, 0, {3}, {3, 1.5});
    TChukanRecArray list;
    MakeChukanList(list, &r.a.syu, ofk.Block(), 50, 0, 200, 3, 0, AnsiString(""), false, 0, false, nullptr);
    ASSERT_EQ(list.size(), 5u);
    for (const TChukanRec& c : list) {
        EXPECT_EQ(c.mode, 1);
        EXPECT_NEAR(c.xc, c.Sta, 1e-9);
        EXPECT_NEAR(c.yc, 0, 1e-9);
        // Left edge 3 m to the left (surveying Y negative), right 4.5 m.
        EXPECT_NEAR(c.dy1, -3, 1e-9);
        EXPECT_NEAR(c.dy2, 4.5, 1e-9);
        EXPECT_NEAR(c.dx1, c.Sta, 1e-9);
    }
}

TEST(SyuChukan, StationOnAnotherAlignment) {
    Road r;
    TestAlignment other;
    // The other alignment runs along the same line but starts at station 1000, so point 40 has
    // station 1040 on it.
    other.Build({0, 0, 0}, 1000, {Straight(300)});
    double s = 0;
    EXPECT_TRUE(StaOnOtherSyu(&r.a.syu, &other.syu, 40, s));
    EXPECT_NEAR(s, 1040, 1e-6);
    // Without another alignment the station is passed through unchanged.
    EXPECT_TRUE(StaOnOtherSyu(&r.a.syu, nullptr, 40, s));
    EXPECT_EQ(s, 40);
    TChukanRecArray list;
    MakeChukanList(list, &r.a.syu, nullptr, 100, 0, 200, 3, 0, AnsiString(""), false, 0, false, &other.syu);
    ASSERT_EQ(list.size(), 3u);
    // The list is stepped along the first alignment, but each entry carries the station on the
    // other one: 100 becomes 1100.
    EXPECT_NEAR(list[1].Sta, 1100, 1e-6);
}

// Sums the chords, which are never longer than the curve itself; the callers therefore compare
// with a tolerance of 1 cm.
double PolyLength(const TMakePolyline& p) {
    double s = 0;
    for (int i = 1; i < p.Count(); ++i)
        s += std::hypot(p[i].dX - p[i - 1].dX, p[i].dY - p[i - 1].dY);
    return s;
}

TEST(SyuChukan, PolylinesJoinAtPieceEndsAndSplitAtGaps) {
    TestAlignment a;
    // The three elements are 100, 150 and 80 m long, 330 m in all. One polyline is expected, so
    // the pieces must be joined where the elements meet.
    a.Build({0, 0, 0}, 0, {Straight(100), Arc(200, 150), Straight(80)});
    TPolylineList list;
    MakeSyuPolylines(list, &a.syu, nullptr, 50, 50, 0, 1); // equal ends: the whole alignment
    ASSERT_EQ(list.Count(), 1);
    EXPECT_NEAR(PolyLength(list[0]), 330, 0.01);
    EXPECT_NEAR(list[0].First().dX, 0, 1e-6);

    MakeSyuPolylines(list, &a.syu, nullptr, -50, 130, 0, 1); // raised to the start
    ASSERT_EQ(list.Count(), 1);
    EXPECT_NEAR(PolyLength(list[0]), 130, 0.01);

    // The offset stays at 2 m on both sides of the gap, so only the missing 20 m can separate the
    // two polylines. Their ends must not be joined across it.
    TestHei h;
    h.Add(0, 2, 120, 2);
    h.Add(140, 2, 300, 2); // no offset line between 120 and 140
    MakeSyuPolylines(list, &a.syu, &h.blk, 0, 330, 0, 1);
    ASSERT_EQ(list.Count(), 2);
    const TPointX end0 = list[0].Last(), start1 = list[1].First();
    EXPECT_GT(std::hypot(end0.dX - start1.dX, end0.dY - start1.dY), 10);
}

} // namespace
} // namespace kel
