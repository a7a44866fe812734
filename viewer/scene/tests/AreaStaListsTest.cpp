// Area station lists: the area's range clipped to the build range, the
// excluded-range ends added once with the change kind, made once per area.
#include "viewer/scene/AreaStaLists.h"

#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadmodel/tests/RoadRoute.h"
#include "viewer/routecache/tests/NoseFixture.h"

#include "alignment/Sorvan.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kel {
namespace {

using test::RoadFixture;
using test::TakeRoadData;

// A one-area route on a road of length 200, with a build range of 30 to 170 so that clipping shows
// at both ends. The two root records are declared before the route, so they are destroyed after
// it.
struct AreaRoute {
    RoadFixture road{200, 10, 1};
    TTeskOFK ofkRoot{};
    TTeskJSF jsfRoot{};
    TRDRouteData route;
    AreaRoute() {
        road.AddArea(0, {{1, 3.5, -2, 0}}, {{1, 3.5, -2, 0}});
        TakeRoadData(route, road.Syu(), road.Ofk(), road.Jsf(), ofkRoot, jsfRoot, true);
        route.MakeFukuList();
        route.FDivPitch = 20;
        route.FPlotSSta = 30;
        route.FPlotESta = 170;
    }
    // Returns the index of the one station within 1e-9 of s, -1 when there is none, and -1 - n for
    // n matches (two give -3). A result of 0 or more therefore proves both presence and
    // uniqueness.
    int Find(const TStaList& L, double s) const {
        int n = 0, at = -1;
        for (int i = 0; i < L.Count(); ++i)
            if (std::fabs(L[i] - s) < 1e-9) {
                ++n;
                at = i;
            }
        return n == 1 ? at : -1 - n;
    }
};

TEST(AreaStaLists, ClippedPitchStationsAndExcludedRangeEnds) {
    AreaRoute r;
    // The two excluded ranges meet at 65, and the second ends exactly on the build range's end, so
    // 170 has to carry the change kind too.
    r.route.ExcludeRangeRD().Add(55, 65);
    r.route.ExcludeRangeNR().Add(65, 170);
    TRDAreaStaLists lists;
    lists.Alloc(r.route);
    ASSERT_EQ(lists.Count(), 1);
    EXPECT_EQ(lists.Get(r.route, 1, false), nullptr);
    TStaList* L = lists.Get(r.route, 0, false);
    ASSERT_NE(L, nullptr);
    // Asking again for the same area must hand back the same list, not a second one.
    EXPECT_EQ(lists.Get(r.route, 0, false), L);
    EXPECT_EQ(L->StSta(), 30);
    EXPECT_EQ(L->EdSta(), 170);
    ASSERT_GT(L->Count(), 0);
    for (int i = 0; i < L->Count(); ++i) {
        EXPECT_GE((*L)[i], 30 - 1e-9);
        EXPECT_LE((*L)[i], 170 + 1e-9);
    }
    // Both sources give 65: it appears once.
    for (double s : {55.0, 65.0, 170.0}) {
        const int at = r.Find(*L, s);
        ASSERT_GE(at, 0) << s;
        EXPECT_TRUE(L->Kinds(at).Bits & kStaKindChange) << s;
    }
    // Each record carries the area's edge offsets at its own station, left in dValue and right in
    // dValue2, both with the area shift added.
    for (int i = 0; i < L->Count(); ++i) {
        const TStaRec& rec = L->StaRec(i);
        double left = 0, right = 0, shift = 0;
        orvOfk_ph(0, r.route.CurOfkYoyuuBlock(), rec.dSta, &left);
        orvOfk_ph(1, r.route.CurOfkYoyuuBlock(), rec.dSta, &right);
        orvArea_shift(&r.route.CurOfkYoyuuBlock()->AREA[0], rec.dSta, &shift);
        EXPECT_DOUBLE_EQ(rec.dValue, left + shift);
        EXPECT_DOUBLE_EQ(rec.dValue2, right + shift);
    }
    lists.Free();
    EXPECT_EQ(lists.Count(), 0);
}

TEST(AreaStaLists, AnEndJustBeyondTheAreaIsNotAdded) {
    AreaRoute r;
    // The excess of 1e-6 is far above the 1e-9 tolerance of Find, so a station wrongly added here
    // could not be mistaken for 170.
    r.route.ExcludeRangeRD().Add(100, 170 + 1e-6);
    TRDAreaStaLists lists;
    lists.Alloc(r.route);
    TStaList* L = lists.Get(r.route, 0, false);
    ASSERT_NE(L, nullptr);
    EXPECT_GE(r.Find(*L, 100), 0);
    // Exactly -1 means no match; a duplicate would give -3 and fail as well.
    EXPECT_EQ(r.Find(*L, 170 + 1e-6), -1);
}

TEST(AreaStaLists, AnEmptyClippedRangeStillGetsAList) {
    AreaRoute r;
    // The build range lies wholly past the road's end at 200, so clipping leaves nothing.
    r.route.FPlotSSta = 300;
    r.route.FPlotESta = 400;
    TRDAreaStaLists lists;
    lists.Alloc(r.route);
    EXPECT_NE(lists.Get(r.route, 0, false), nullptr);
}

TEST(AreaStaLists, OffsetLinesCrossingTheEdgesAddStations) {
    RoadFixture road{200, 10, 1}; // alignment 0 .. 200
    TStaList L;
    for (double s : {0.0, 100.0, 200.0}) {
        const int i = L.Add(s);
        // Constant edges at -5 and 5, so a crossing depends on the offset lines alone.
        L.StaRec(i).dValue = -5;
        L.StaRec(i).dValue2 = 5;
    }
    // Item 0 rises from -6 to 4 over 0 .. 100: the left edge at 10. Item 1
    // runs from 4 to 6 over 100 .. 200: the right edge at 150. Item 2 (in a
    // second block) crosses the left edge at 195, outside the build range.
    TTeskHEI_DATA a[2] = {}, b[1] = {};
    // Linear interpolation gives the crossings: -6 + 10 * 10/100 = -5 at station 10, 4 + 2 *
    // 50/100 = 5 at 150, and -4 - 2 * 5/10 = -5 at 195.
    a[0].lsta1 = 0, a[0].d1 = -6, a[0].lsta2 = 100, a[0].d2 = 4;
    a[1].lsta1 = 100, a[1].d1 = 4, a[1].lsta2 = 200, a[1].d2 = 6;
    b[0].lsta1 = 190, b[0].d1 = -4, b[0].lsta2 = 200, b[0].d2 = -6;
    TTeskHEI_BLOCK blocks[2] = {};
    blocks[0].NN = 2, blocks[0].DATA = a;
    blocks[1].NN = 1, blocks[1].DATA = b;
    TTeskHEI hei{};
    hei.hnn = 2;
    hei.Block = blocks;
    AddEdgeCrossStations(L, &hei, *road.Syu(), 0, 180);
    std::vector<double> got;
    for (int i = 0; i < L.Count(); ++i)
        got.push_back(L[i]);
    // Three original stations plus two crossings; 195 lies beyond the limit of 180.
    ASSERT_EQ(got.size(), 5u);
    const double want[5] = {0, 10, 100, 150, 200};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(got[static_cast<std::size_t>(i)], want[i], 1e-9) << i;
    EXPECT_TRUE(L.Kinds(1).Bits & kStaKindEdgeCross);
    EXPECT_TRUE(L.Kinds(3).Bits & kStaKindEdgeCross);
    // Station 100 was there before and the line passes it at offset 4, inside both edges, so it
    // must not gain the crossing kind.
    EXPECT_FALSE(L.Kinds(2).Bits & kStaKindEdgeCross);
}

} // namespace
} // namespace kel
