// Road parts of slope lines: kinds and labels, hashes, inclusion, running
// lengths, records for generation and earthwork ranges, splitting at
// no-slope ranges, structure ranges and the stream forms.
#include "viewer/slopegen/RoadPart.h"
#include "core/base/Stream.h"
#include "viewer/slopegen/OrvODNNorimen20.h"
#include "viewer/slopegen/SlopeLine.h"
#include "viewer/slopegen/tests/SlopeLineFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

using namespace test;

std::vector<std::uint8_t> Bytes(const TOrv3DNorimenAreaBase& A) {
    TMemoryStream m;
    A.SaveToStream(m);
    return m.Bytes();
}

TEST(RoadPart, KindsCodesAndLabels) {
    struct Case {
        std::unique_ptr<TOrv3DNorimenAreaBase> area;
        TOrv3DNorimenAreaClassType code;
        const char* name;
        const char* areaType;
        bool alone, separate;
    };
    Case cases[] = {
        {Single(1, 0, 0, 10), nactAra, "単路線", "", true, false},
        {Lane(1, 2, 0, 0, 10), nactNoseNP, "変速車線", "", false, false},
        {Lane(1, 2, 0, 0, 10, true), nactNoseTP, "変速車線(テーパー部)", "", false, false},
        {Crossing(1, 0, 10, 2, 0, 10, 5), nactRvin, "交差点(流入-隅切り-流出)", "［接続］", false, true},
    };
    for (Case& c : cases) {
        EXPECT_EQ(AreaTypeOf(*c.area), c.code) << c.name;
        EXPECT_EQ(c.area->Name(), c.name);
        EXPECT_EQ(c.area->AreaType(), c.areaType);
        EXPECT_EQ(c.area->IsAloneLine(), c.alone);
        EXPECT_EQ(c.area->IsSeparateLine(), c.separate);
        EXPECT_EQ(c.area->LICount(), c.code == nactRvin ? 2 : 1);
        EXPECT_EQ(AreaClassOfType(c.code)->ClassTypeID(), c.code);
    }
    EXPECT_EQ(AreaClassOfType(0), nullptr);
    EXPECT_EQ(AreaClassOfType(5), nullptr);
    EXPECT_EQ(AreaClassOfType(-1), nullptr);
}

TEST(RoadPart, SideNamesAndDisplayNames) {
    auto s = Single(1, 1, 0, 10);
    s->SetComment("A");
    EXPECT_EQ(s->LRName(), "右側");
    EXPECT_EQ(s->AraName(), "A[右側]");
    s->FLR = 0;
    EXPECT_EQ(s->LRName(), "左側");
    s->FLR = 2;
    EXPECT_EQ(s->LRName(), "－");
    auto l = Lane(1, 2, 0, 0, 10);
    l->SetComment("B");
    EXPECT_EQ(l->LRName(), "－");
    EXPECT_EQ(l->AraName(), "B");
}

TEST(RoadPart, LaneEndsFollowTheNoseSide) {
    auto l = Lane(1, 2, 0, 0, 10);
    // Nose side 0: end 0 is route C.
    EXPECT_EQ(l->GetIOAraInfo(0)->ID, 2);
    EXPECT_EQ(l->GetIOSta(0), 22);
    EXPECT_EQ(l->GetIOLR(1), 0);
    l->FSe = 1;
    EXPECT_EQ(l->GetIOAraInfo(0)->ID, 1);
    EXPECT_EQ(l->GetIOSta(1), 22);
    // The taper part always answers route C, stations by end.
    auto t = Lane(1, 2, 0, 0, 10, true);
    EXPECT_EQ(t->GetIOAraInfo(0)->ID, 2);
    EXPECT_EQ(t->GetIOSta(0), 11);
    EXPECT_EQ(t->AraInfo()->ID, 1);
    EXPECT_EQ(t->DispAraID(), 2);
}

TEST(RoadPart, HashIgnoresStationsAndComments) {
    auto a = Single(3, 1, 0, 100);
    auto b = Single(3, 1, 50, 70);
    b->SetComment("other");
    b->FNoneRange.Add(55, 60);
    EXPECT_EQ(a->AreaHash(0), b->AreaHash(0));
    b->FSection = 4;
    EXPECT_NE(a->AreaHash(0), b->AreaHash(0));
    EXPECT_NE(a->AreaHash(0), a->AreaHash(1)) << "the seed enters";
    auto l = Lane(1, 2, 0, 0, 10), t = Lane(1, 2, 0, 0, 10, true);
    EXPECT_NE(l->AreaHash(0), t->AreaHash(0)) << "the kind enters";
    auto l2 = Lane(1, 2, 0, 50, 80);
    EXPECT_EQ(l->AreaHash(0), l2->AreaHash(0));
    auto c1 = Crossing(1, 0, 10, 2, 0, 10, 5), c2 = Crossing(2, 0, 10, 1, 0, 10, 5);
    EXPECT_NE(c1->AreaHash(0), c2->AreaHash(0)) << "inflow and outflow are told apart";
}

TEST(RoadPart, Inclusion) {
    auto s = Single(3, 1, 100, 200);
    struct Case {
        int id, lr;
        double sta;
        bool in;
    } single[] = {
        {3, 1, 100, true},         {3, -1, 150, true},    {3, 0, 150, false},
        {3, 1, 200.0000004, true}, {3, 1, 200.01, false}, {4, 1, 150, false},
    };
    for (const Case& c : single)
        EXPECT_EQ(s->IsIncludeAra(c.id, c.lr, c.sta), c.in) << c.id << " " << c.lr << " " << c.sta;
    // A lane with its route C stations descending includes nothing, but its
    // generation record and display stations are sorted.
    auto l = Lane(1, 2, 0, 80, 40);
    EXPECT_FALSE(l->IsIncludeAra(2, -1, 60));
    EXPECT_FALSE(l->IsIncludeAra(1, -1, 320)) << "route R is not included";
    EXPECT_EQ(l->DispSta1(), 40);
    EXPECT_EQ(l->DispSta2(), 80);
    TFakeAraCacheList caches;
    for (int i = 0; i < 3; ++i)
        caches.AddCache("/data/route" + std::to_string(i) + ".ARA");
    std::vector<TOrv3DAreaNorimen_Rec> recs;
    l->MakeAreaNorimenRec(caches, recs);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].AraID, 2);
    EXPECT_EQ(recs[0].Sta1, 40);
    EXPECT_EQ(recs[0].Sta2, 80);
    EXPECT_EQ(recs[0].LR, 1);
    EXPECT_EQ(recs[0].se, -1);
    EXPECT_EQ(recs[0].AreaLine, l.get());
    EXPECT_TRUE(l->IsIncludeAraID(2));
    EXPECT_FALSE(l->IsIncludeAraID(1));
    EXPECT_TRUE(l->IsIncludeAraName("/DATA/ROUTE2.ara"));

    auto c = Crossing(1, 120, 100, 2, 0, 30, 5);
    EXPECT_TRUE(c->IsIncludeAra(1, 0, 110)) << "between the lower and the higher station";
    EXPECT_TRUE(c->IsIncludeAra(2, -1, 30));
    EXPECT_FALSE(c->IsIncludeAra(2, 1, 10));
    EXPECT_TRUE(c->IsIncludeAraID(1) && c->IsIncludeAraID(2));
}

TEST(RoadPart, GenerationRecordsNeedAnOpenRoute) {
    TFakeAraCacheList caches;
    TOrvODNnorimenList settings;
    caches.AddCache("/data/route0.ARA");
    caches.Cache(0).Norimen = &settings;
    auto s = Single(0, 1, 200, 100, true);
    std::vector<TOrv3DAreaNorimen_Rec> recs;
    s->MakeAreaNorimenRec(caches, recs);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].Sta1, 100);
    EXPECT_EQ(recs[0].Sta2, 200);
    EXPECT_TRUE(recs[0].Rev);
    EXPECT_EQ(recs[0].NorimenList, &settings);
    EXPECT_EQ(recs[0].StructList, nullptr);
    EXPECT_EQ(recs[0].TestOuputDebug(), ",0,100.000,200.000,1,降順,-,");
    EXPECT_EQ(TOrv3DAreaNorimen_Rec::TestOuputDebugTest(), ",ID,Sta1,Sta2,LR,Rev,se,");
    // An intersection from route 0 to route 7 (not open): one record.
    auto c = Crossing(0, 30, 10, 7, 0, 5, 2);
    recs.clear();
    c->MakeAreaNorimenRec(caches, recs);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].se, 0);
    EXPECT_EQ(recs[0].Sta1, 10);
    EXPECT_FALSE(recs[0].Rev);
    EXPECT_EQ(recs[0].TestOuputDebug(), ",0,10.000,30.000,0,昇順,流入,");
}

TEST(RoadPart, RunningLengthsOfEachKind) {
    auto s = Single(1, 0, 100, 150);
    EXPECT_EQ(s->ResetLenInfo(5), 55);
    EXPECT_EQ(s->StaAraToRefLine(120, 0), 25);

    // Lane: route C 80 -> 40 gives the second flag; nose side 1 negates it
    // for the lane but not for its taper part.
    struct LaneCase {
        bool taper;
        int se;
        double c1, c2;
        bool tpRev;
    } lanes[] = {
        {false, 0, 80, 40, true},
        {false, 1, 80, 40, false},
        {true, 1, 80, 40, true},
        {false, 1, 40, 80, true},
    };
    for (const LaneCase& c : lanes) {
        auto l = Lane(1, 2, c.se, c.c1, c.c2, c.taper);
        EXPECT_EQ(l->ResetLenInfo(10), 50);
        EXPECT_EQ(l->FLenInfo.TpRev(), c.tpRev) << c.taper << c.se << c.c1;
    }

    // Intersection: inflow 120 -> 100 (20), corner cut 5, outflow 0..30 (its
    // second station at the corner, so it is walked from 30 down).
    auto c = Crossing(1, 120, 100, 2, 0, 30, 5);
    EXPECT_EQ(c->IOLine().UniLen(), 5);
    EXPECT_EQ(c->ResetLenInfo(10), 65);
    EXPECT_EQ(c->GetLenInfos(0).Len1(), 10);
    EXPECT_EQ(c->GetLenInfos(0).Len2(), 30);
    EXPECT_EQ(c->UniInfo().Len1(), 30);
    EXPECT_EQ(c->UniInfo().Len2(), 35);
    EXPECT_EQ(c->GetLenInfos(1).Len1(), 35);
    // The inflow is walked from 120 down: 110 lies 10 in.
    EXPECT_EQ(c->StaAraToRefLine(110, 0), 20);
    EXPECT_EQ(c->StaAraToRefLine(10, 1), 55);
    EXPECT_EQ(c->StaAraToRefLine(30, 1), 35);
    // Crossed the other way the outflow road comes first.
    c->FRev = true;
    EXPECT_EQ(c->ResetLenInfo(0), 55);
    EXPECT_EQ(c->GetLenInfos(1).Len1(), 0);
    EXPECT_EQ(c->UniInfo().Len1(), 30);
    EXPECT_EQ(c->GetLenInfos(0).Len1(), 35);
}

TEST(RoadPart, EarthworkRangeRecords) {
    auto c = Crossing(1, 120, 100, 2, 0, 30, 5);
    c->ResetLenInfo(0);
    std::vector<TOrv3DAreaIncludeNorimen_Rec> recs;
    ASSERT_TRUE(c->MakeIncludeNorimenRec(15, 40, recs));
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].AraID, 1);
    EXPECT_EQ(recs[0].Sta1, 105);
    EXPECT_EQ(recs[0].Sta2, 100);
    EXPECT_EQ(recs[0].Len1, 15);
    EXPECT_EQ(recs[0].Len2, 20);
    EXPECT_EQ(recs[1].AraID, 2);
    // The outflow road starts at 25 in running length, from station 30 down.
    EXPECT_EQ(recs[1].Sta1, 30);
    EXPECT_EQ(recs[1].Sta2, 15);
    EXPECT_EQ(recs[2].AraID, -1) << "the corner cut";
    EXPECT_EQ(recs[2].LR, -1);
    EXPECT_EQ(recs[2].Sta1, 0);
    EXPECT_EQ(recs[2].Sta2, 5);
    EXPECT_EQ(recs[2].TestOuputDebug(), ",-1,0.000,5.000,20.000,25.000,-1,");
    // A corner cut of zero length gives no corner record.
    auto z = Crossing(1, 120, 100, 2, 0, 30, 0);
    z->ResetLenInfo(0);
    recs.clear();
    ASSERT_TRUE(z->MakeIncludeNorimenRec(0, 100, recs));
    EXPECT_EQ(recs.size(), 2u);
    // A range beyond the part adds nothing.
    auto s = Single(1, 0, 0, 10);
    s->ResetLenInfo(0);
    recs.clear();
    EXPECT_FALSE(s->MakeIncludeNorimenRec(20, 30, recs));
    EXPECT_TRUE(recs.empty());
}

// The pieces of a single route cut at its no-slope ranges: per resulting
// line the stations of its pieces.
std::vector<std::vector<std::pair<double, double>>> Pieces(const TAreaLineOwnList& L) {
    std::vector<std::vector<std::pair<double, double>>> out;
    for (const auto& line : L) {
        out.emplace_back();
        for (int i = 0; i < line->Count(); ++i)
            out.back().emplace_back(line->Items(i).Sta1(), line->Items(i).Sta2());
    }
    return out;
}

TEST(RoadPart, SingleRouteSplitsAtNoSlopeRanges) {
    TRouteProject project;
    using P = std::vector<std::vector<std::pair<double, double>>>;
    {
        // Without ranges: appended to the line being filled.
        TAreaLineOwnList lines;
        TOrv3DNorimenAreaLine* current = nullptr;
        Single(1, 0, 0, 100)->MakeAreaLine(lines, current);
        Single(1, 0, 100, 200)->MakeAreaLine(lines, current);
        EXPECT_EQ(Pieces(lines), (P{{{0, 100}, {100, 200}}}));
    }
    {
        // A middle range: the line continues into the first piece, a new
        // one takes the second and stays open.
        TAreaLineOwnList lines;
        TOrv3DNorimenAreaLine* current = nullptr;
        Single(1, 0, -50, 0)->MakeAreaLine(lines, current);
        auto s = Single(1, 0, 0, 100);
        s->FNoneRange.Add(40, 60);
        s->MakeAreaLine(lines, current);
        Single(1, 0, 100, 150)->MakeAreaLine(lines, current);
        EXPECT_EQ(Pieces(lines), (P{{{-50, 0}, {0, 40}}, {{60, 100}, {100, 150}}}));
    }
    {
        // Crossed downward with its higher station covered: the current
        // line ends before the first piece, pieces from the top down.
        TAreaLineOwnList lines;
        TOrv3DNorimenAreaLine* current = nullptr;
        Single(1, 0, 100, 200, true)->MakeAreaLine(lines, current);
        auto s = Single(1, 0, 0, 100, true);
        s->FNoneRange.Add(90, 100);
        s->FNoneRange.Add(30, 50);
        s->MakeAreaLine(lines, current);
        EXPECT_EQ(Pieces(lines), (P{{{100, 200}}, {{50, 90}}, {{0, 30}}}));
        EXPECT_EQ(current, lines.back().get()) << "the lower end is free: the line stays open";
    }
    {
        // Covered completely: no piece, and the line is ended.
        TAreaLineOwnList lines;
        TOrv3DNorimenAreaLine* current = nullptr;
        Single(1, 0, -10, 0)->MakeAreaLine(lines, current);
        auto s = Single(1, 0, 0, 100);
        s->FNoneRange.Add(-5, 120);
        s->MakeAreaLine(lines, current);
        EXPECT_EQ(current, nullptr);
        Single(1, 0, 100, 110)->MakeAreaLine(lines, current);
        EXPECT_EQ(Pieces(lines), (P{{{-10, 0}}, {{100, 110}}}));
    }
}

TEST(RoadPart, StructureRangesOnTheirSideAndRoute) {
    const std::vector<TStructSlopeSpan> items = {
        {false, 0, 0, 0},    // no range
        {true, 10, 20, 1},   // other side
        {true, 40, 60, 0},   // overlaps
        {true, 110, 130, 0}, // beyond
    };
    auto s = Single(1, 0, 50, 100);
    s->ResetLenInfo(0);
    std::int32_t lr = -2;
    double l1 = 0, l2 = 0;
    int item = -1;
    ASSERT_TRUE(s->StructRange("/DATA/route1.ARA", items, lr, l1, l2, item));
    EXPECT_EQ(item, 2);
    EXPECT_EQ(lr, 0);
    EXPECT_EQ(l1, -10);
    EXPECT_EQ(l2, 10);
    EXPECT_FALSE(s->StructRange("/data/route2.ARA", items, lr, l1, l2, item));
    auto c = Crossing(1, 120, 100, 2, 0, 30, 5);
    c->ResetLenInfo(0);
    std::vector<TStructSlopeSpan> onOutflow(1);
    onOutflow[0] = {true, 20, 50, 0};
    ASSERT_TRUE(c->StructRange("/data/route2.ARA", onOutflow, lr, l1, l2, item));
    EXPECT_EQ(l1, 35);
    EXPECT_EQ(l2, 5);
}

TEST(RoadPart, StreamsRoundTripWithOptionalTails) {
    TRouteProject project;
    auto s = Single(1, 1, 0, 100, true);
    s->SetComment("本線");
    s->FNoneRange.Add(10, 20);
    s->FNoneRange.Add(15, 30); // merged on adding
    s->FSection = 3;
    s->ResetLenInfo(4);
    auto l = Lane(1, 2, 1, 80, 40, true);
    l->ResetLenInfo(2);
    auto c = Crossing(1, 120, 100, 2, 0, 30, 5);
    c->FRvinID = 12;
    c->ResetLenInfo(0);
    for (TOrv3DNorimenAreaBase* a :
         {static_cast<TOrv3DNorimenAreaBase*>(s.get()), static_cast<TOrv3DNorimenAreaBase*>(l.get()),
          static_cast<TOrv3DNorimenAreaBase*>(c.get())}) {
        const auto b = Bytes(*a);
        std::unique_ptr<TOrv3DNorimenAreaBase> back = a->Clone();
        EXPECT_EQ(Bytes(*back), b) << a->Name();
        EXPECT_EQ(back->AreaHash(0), a->AreaHash(0));
        // Every cut raises or loads; none crashes.
        for (std::size_t n = 0; n < b.size(); ++n) {
            std::vector<std::uint8_t> part(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
            TMemoryStream m(part);
            std::unique_ptr<TOrv3DNorimenAreaBase> t = AreaClassOfType(a->ClassTypeID());
            try {
                t->LoadFromStream(m);
            } catch (const EReadError&) {
            }
        }
    }
    auto back = s->Clone();
    auto& sb = static_cast<TOrv3DNorimenAreaAra&>(*back);
    EXPECT_EQ(sb.Comment(), "本線");
    ASSERT_EQ(sb.FNoneRange.Count(), 1);
    EXPECT_EQ(sb.FNoneRange.Items(0).esta(), 30);
    EXPECT_EQ(sb.FSection, 3);
    EXPECT_EQ(sb.FLenInfo.Len1(), 4);

    // A single route whose block ends after its stations: defaults.
    TMemoryStream m;
    Single(1, 1, 0, 100)->SaveToStream(m);
    std::vector<std::uint8_t> b = m.Bytes();
    const std::size_t tail = 4 + 4 + 4 + 4 + 27; // ranges block, section, length block
    b.resize(b.size() - tail);
    TMemoryStream mc(b);
    TOrv3DNorimenAreaAra shortForm;
    shortForm.FSection = 9;
    shortForm.LoadFromStream(mc);
    EXPECT_EQ(shortForm.FSta2, 100);
    EXPECT_EQ(shortForm.FSection, -1);
    EXPECT_FALSE(shortForm.FLenInfo.FInit);

    // A no-slope range whose station is no number, or infinite, is refused.
    for (double station : {std::nan(""), -std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        SCOPED_TRACE(station);
        auto nan = Single(1, 1, 0, 100);
        nan->FNoneRange.Add(10, 20);
        nan->FNoneRange.Items(0).Setesta(station);
        TMemoryStream mn;
        nan->SaveToStream(mn);
        mn.SetPosition(0);
        TOrv3DNorimenAreaAra read;
        EXPECT_THROW(read.LoadFromStream(mn), EReadError);
    }

    // A no-slope count beyond the bytes is refused before anything is added.
    TMemoryStream mb;
    auto big = Single(1, 1, 0, 100);
    big->SaveToStream(mb);
    std::vector<std::uint8_t> bb = mb.Bytes();
    const std::size_t countAt = bb.size() - tail + 4;
    bb[countAt + 3] = 0x10;
    TMemoryStream bad(bb);
    TOrv3DNorimenAreaAra t;
    EXPECT_THROW(t.LoadFromStream(bad), EReadError);

    // Assigning between kinds is refused.
    auto other = Lane(1, 2, 0, 0, 10);
    EXPECT_THROW(s->AssignTo(*other), EConvertError);
}

} // namespace
} // namespace kel
