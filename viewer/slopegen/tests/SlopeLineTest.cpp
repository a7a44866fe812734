// Slope lines and their road-part chains: chain streams with unknown kinds,
// cutting chains into lines, hashes and the choice among equal hashes,
// names, no-slope ranges at intersections, route filters, comments and
// the line list's stream.
#include "viewer/slopegen/SlopeLine.h"
#include "core/base/Stream.h"
#include "engine/drawing/PolylineList.h"
#include "viewer/slopegen/OrvODNNorimen20.h"
#include "viewer/slopegen/tests/SlopeLineFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace kel {
namespace {

using namespace test;

// The saved form serves as the measure of equality in the tests below: two lists count as the same
// when they save to the same bytes.
std::vector<std::uint8_t> Bytes(const TOrv3DNorimenLineList& L) {
    TMemoryStream m;
    L.SaveToStream(m);
    return m.Bytes();
}

TEST(SlopeLine, ChainSkipsUnknownKindsWithTheirBlock) {
    TRouteProject project;
    TMemoryStream m;
    // A chain is a block holding a count, then a kind number and a block for each part. Kinds 1
    // and 4 are known here, 7 and 0 are not. The reader has to step over an unknown part by its
    // block length; otherwise the -1 inside kind 7 would be read as the next kind. Kind 0 has an
    // empty block, so a length of zero must work too.
    WriteBlock(m, [](TStream& S) {
        WriteValue(S, std::int32_t{4});
        WriteValue(S, std::int32_t{1});
        WriteBlock(S, [](TStream& B) { Single(1, 0, 0, 10)->SaveToStream(B); });
        WriteValue(S, std::int32_t{7});
        WriteBlock(S, [](TStream& B) { WriteValue(B, std::int32_t{-1}); });
        WriteValue(S, std::int32_t{0});
        WriteBlock(S, [](TStream&) {});
        WriteValue(S, std::int32_t{4});
        WriteBlock(S, [](TStream& B) { Crossing(1, 10, 0, 2, 0, 5, 3)->SaveToStream(B); });
    });
    m.SetPosition(0);
    TOrv3DNorimenAreaLine chain;
    chain.LoadFromStream(m);
    ASSERT_EQ(chain.Count(), 2);
    EXPECT_EQ(chain.Items(0).ClassTypeID(), nactAra);
    EXPECT_EQ(chain.Items(1).ClassTypeID(), nactRvin);
    // A count beyond the bytes is refused and the chain kept.
    TMemoryStream bad;
    // The outer block is well formed and only the count is false: it promises 1000 parts with no
    // bytes behind it.
    WriteBlock(bad, [](TStream& S) { WriteValue(S, std::int32_t{1000}); });
    bad.SetPosition(0);
    EXPECT_THROW(chain.LoadFromStream(bad), EReadError);
    EXPECT_EQ(chain.Count(), 2);
}

// Takes over the parts and deletes each one once it is added, so the caller's pointers are dead
// afterwards. Raw pointers are passed because a braced list copies its elements, which a
// unique_ptr does not allow.
std::unique_ptr<TOrv3DNorimenAreaLine> Chain(const std::vector<TOrv3DNorimenAreaBase*>& AParts) {
    auto c = std::make_unique<TOrv3DNorimenAreaLine>();
    for (TOrv3DNorimenAreaBase* p : AParts) {
        c->AddArea(*p);
        delete p;
    }
    return c;
}

TEST(SlopeLine, ChainsAreCutAtIntersections) {
    TRouteProject project;
    struct Case {
        const char* what;
        // These pointers are deleted when the chain is built, so each case can be run only once.
        std::vector<TOrv3DNorimenAreaBase*> parts;
        std::vector<int> partsPerLine;
    };
    std::vector<Case> cases;
    cases.push_back({"one intersection stays one line",
                     {Single(1, 0, 0, 100).release(), Crossing(1, 100, 110, 2, 0, 10, 5).release(),
                      Single(2, 0, 10, 200).release()},
                     {3}});
    // With a second intersection the whole chain is cut, including the plain parts between: five
    // parts give five lines of one part each.
    cases.push_back({"two intersections: each its own line",
                     {Single(1, 0, 0, 100).release(), Crossing(1, 100, 110, 2, 0, 10, 5).release(),
                      Single(2, 0, 10, 200).release(), Crossing(2, 200, 210, 3, 0, 10, 5).release(),
                      Single(3, 0, 10, 50).release()},
                     {1, 1, 1, 1, 1}});
    cases.push_back(
        {"a lane joins its neighbours",
         {Single(1, 0, 0, 100).release(), Lane(1, 2, 0, 0, 40).release(), Single(2, 0, 40, 90).release()},
         {3}});
    for (Case& c : cases) {
        auto chain = Chain(c.parts);
        TAreaLineOwnList lines;
        chain->MakeAreaLine(lines);
        std::vector<int> got;
        for (const auto& l : lines)
            got.push_back(l->Count());
        // Comparing the whole vector checks the number of lines, their order and their sizes
        // together.
        EXPECT_EQ(got, c.partsPerLine) << c.what;
    }
}

// Adds a line built from the given parts and deletes them, as Chain does. The returned reference
// is to the line inside L, and callers go on using it after adding further lines, so the list must
// not move its lines when it grows.
TOrv3DNorimenLineData& AddLine(TOrv3DNorimenLineList& L, const std::vector<TOrv3DNorimenAreaBase*>& AParts,
                               int ALR = 0) {
    TOrv3DNorimenLineData& l = L.Add();
    l.SetLR(ALR);
    for (TOrv3DNorimenAreaBase* p : AParts) {
        l.AddArea(*p);
        delete p;
    }
    // This comes after the loop so that the lengths are worked out over the complete chain.
    l.AreaLine().ResetLenInfo();
    return l;
}

TEST(SlopeLine, EqualHashesAreToldApartByTheirStations) {
    TRouteProject project;
    TOrv3DNorimenLineList lines;
    AddLine(lines, {Single(1, 0, 0, 100).release()});
    AddLine(lines, {Single(2, 0, 0, 100).release()});
    AddLine(lines, {Single(1, 0, 200, 300).release()});
    const std::int32_t h = lines.Items(0).AreaLine().MakeHashCode();
    EXPECT_EQ(h, lines.Items(2).AreaLine().MakeHashCode()) << "stations do not enter the hash";
    EXPECT_NE(h, lines.Items(1).AreaLine().MakeHashCode());
    EXPECT_EQ(lines.FindHashCode(h), 2) << "the later of equal chains";
    EXPECT_EQ(lines.FindHashCode(12345), -1);
    // The stretches passed along break the tie: among lines with this hash, the one that overlaps
    // them the longest is chosen.
    EXPECT_EQ(lines.FindHashCode(h, lines.Items(0).Stretches()), 0);
    EXPECT_EQ(lines.FindHashCode(h, lines.Items(2).Stretches()), 2);
    // Nothing overlapping: the later one still.
    EXPECT_EQ(lines.FindHashCode(h, {{1, 0, 500, 600}}), 2);
    EXPECT_EQ(lines.FindHashCode(h, {{1, 0, 50, 250}}), 2) << "50 against 50: a tie goes to the later";
    EXPECT_EQ(lines.FindHashCode(h, {{1, 0, 50, 240}}), 0);
    EXPECT_EQ(lines.FindHashCode(h, {{1, 1, 0, 100}}), 2) << "another side does not overlap";
}

TEST(SlopeLine, NamesAutomaticAndOwn) {
    TRouteProject project;
    TOrv3DNorimenLineList lines;
    auto s = Single(1, 1, 0, 100);
    s->SetComment("Main");
    auto lane = Lane(1, 2, 0, 0, 10);
    lane->SetComment("lane");
    auto c = Crossing(1, 100, 110, 2, 0, 10, 5);
    c->SetComment("X");
    TOrv3DNorimenLineData& l = AddLine(lines, {s.release(), lane.release(), c.release()});
    // The plain part gives its comment with the side in brackets and the intersection follows
    // after the dash. The lane between them adds nothing to the name.
    EXPECT_EQ(l.AraName(), "Main[右側]－X");
    EXPECT_EQ(l.Name(), "Main[右側]－X");
    // This is the automatic name in other letter case. It does not count as a name of its own, so
    // the line goes on showing the automatic one.
    l.SetName("MAIN[右側]－x");
    EXPECT_FALSE(l.HasOwnName());
    EXPECT_EQ(l.Name(), "Main[右側]－X");
    l.SetName("東側法面");
    EXPECT_TRUE(l.HasOwnName());
    EXPECT_EQ(l.Name(), "東側法面");
}

TEST(SlopeLine, NameAndLineTakenOverByHashAndStations) {
    TRouteProject project;
    TOrv3DNorimenLineList old;
    AddLine(old, {Single(1, 0, 0, 100).release()}).SetName("N1");
    AddLine(old, {Single(1, 0, 200, 300).release()}).SetName("N2");
    TOrv3DNorimenLineList rebuilt;
    AddLine(rebuilt, {Single(1, 0, 210, 290).release()});
    AddLine(rebuilt, {Single(3, 0, 0, 10).release()});
    // Both old lines have the hash of the first rebuilt line. Its 210 to 290 lies within N2's 200
    // to 300 and does not touch N1, so it takes N2. The line on route 3 matches no old hash and
    // stays without a name.
    rebuilt.ResetLineList(old);
    EXPECT_EQ(rebuilt.Items(0).Name(), "N2") << "the old line over the same stations";
    EXPECT_FALSE(rebuilt.Items(1).HasOwnName());
    // Stations taken over part by part when the chains match in size.
    rebuilt.Items(0).UpdateLineAreaInfo(old.Items(0).AreaLine());
    EXPECT_EQ(rebuilt.Items(0).AreaLine().Items(0).Sta1(), 0);
    EXPECT_EQ(rebuilt.Items(0).AreaLine().Items(0).Sta2(), 100);
    // Neither a valid index nor the -1 of a failed search, so the checks show that the call has
    // written it.
    int idx = -2;
    // Station 50 is found only because the line now runs from 0 to 100.
    EXPECT_TRUE(rebuilt.FindLineIndex(1, 0, 50, idx));
    EXPECT_EQ(idx, 0);
    // Side -1 matches either side, and station 10 is the very end of the part, so the end belongs
    // to the range.
    EXPECT_TRUE(rebuilt.FindLineIndex(3, -1, 10, idx));
    EXPECT_EQ(idx, 1);
    EXPECT_FALSE(rebuilt.FindLineIndex(3, 1, 5, idx));
    EXPECT_EQ(idx, -1);
}

// Adds a reference list with a single run, one point per station, whose range goes from the first
// station to the last. The stations must not be empty, since both ends are read from the list.
TAOExPointsList& RefPoints(TOrv3DNorimenLineData& L, std::initializer_list<double> AStations) {
    TAOExPointsList& r = L.AddRefList();
    TAOExPoints* p = r.NewPoints();
    for (double s : AStations)
        AddPoint(*p, s, 5, 1, s);
    p->SetData(*AStations.begin(), *(AStations.end() - 1));
    return r;
}

TEST(SlopeLine, NoSlopeRangesSnapToNearReferencePoints) {
    TRouteProject project;
    TOrv3DNorimenLineList lines;
    TOrv3DNorimenLineData& l = AddLine(lines, {Single(1, 0, 0, 30).release()});
    RefPoints(l, {0, 20, 30});
    // The slope data are made from the reference lists, so these have to be in place first.
    l.InitNorimen();
    ASSERT_EQ(l.Norimen().Count(), 1);
    EXPECT_EQ(l.Norimen().Items(0).LR(), 0);
    EXPECT_EQ(l.Norimen().Items(0).RefPoint().Count(), 1);
    // 2.5 from 0 and 17.5 from 20: kept; 18 is 2.0 from 20: moved; 20 on a
    // point; 35 beyond the last point: kept.
    l.AddRvinNone(2.5, 18);
    l.AddRvinNone(20, 35);
    // Hands the line's no-slope ranges to the slope data, moving a station onto a reference point
    // that is close enough. A gap of 2.0 is closed and one of 2.5 is not. The ranges must be added
    // before this call.
    l.SetRvinNone();
    const TAOPtnStdNoriList& none = l.Norimen().Items(0).NoneNorimen();
    ASSERT_EQ(none.Count(), 2);
    EXPECT_EQ(none.GetItems(0)->RawSta1(), 2.5);
    EXPECT_EQ(none.GetItems(0)->RawSta2(), 20);
    EXPECT_EQ(none.GetItems(1)->RawSta1(), 20);
    EXPECT_EQ(none.GetItems(1)->RawSta2(), 35);
    EXPECT_EQ(l.RvinNone().GetItems(0)->RawSta2(), 18) << "the line's own ranges stay";
}

TEST(SlopeLine, ReferencePolylinesAndBoxRange) {
    TRouteProject project;
    TOrv3DNorimenLineList lines;
    TOrv3DNorimenLineData& l = AddLine(lines, {Single(1, 0, 0, 30).release()});
    RefPoints(l, {0, 10});
    RefPoints(l, {10, 20, 30});
    double a = 0, b = 0;
    // The two reference lists do not count here; the range needs points in the line's own
    // reference line.
    EXPECT_FALSE(l.BoxLineRange(a, b)) << "no reference line";
    TPolylineList polys;
    l.MakePointLine(polys);
    EXPECT_EQ(polys.Count(), 2);
    TAOExPoints* p = l.RefLine().NewPoints();
    AddPoint(*p, 3, 0, 0, 3);
    AddPoint(*p, 4, 0, 0, 4);
    AddPoint(*p, 28, 0, 0, 28);
    // A fresh list, so that the count belongs to this call alone. Once the reference line has
    // points it is drawn by itself and the two reference lists are left out.
    TPolylineList only;
    l.MakePointLine(only);
    ASSERT_EQ(only.Count(), 1);
    EXPECT_EQ(only.Items(0).Points().size(), 3u);
    ASSERT_TRUE(l.BoxLineRange(a, b));
    // The range follows the reference line's points, 3 to 28, and not the 0 to 30 that the
    // reference lists cover.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 28);
}

TEST(SlopeLine, RouteFilterAndComments) {
    TRouteProject project;
    TFakeAraCacheList caches;
    // Routes 0 to 2 are open; route 9, used below, is not.
    for (int i = 0; i < 3; ++i)
        caches.AddCache("/data/route" + std::to_string(i) + ".ARA");
    caches.Cache(0).Comment = "本線A";
    caches.Cache(1).Visible = false;
    TOrv3DNorimenLineList lines;
    TOrv3DNorimenLineData& l = AddLine(lines, {Single(0, 0, 0, 10).release(), Single(2, 0, 0, 10).release(),
                                               Single(9, 0, 0, 10).release(), Lane(0, 1, 0, 0, 5).release()});
    TOrv3DNorimenLineData& hidden = AddLine(lines, {Lane(0, 1, 0, 0, 5).release()});
    EXPECT_FALSE(l.IsIncludeAraCache(nullptr));
    // One visible route is enough: the line counts although route 9 is not open and its lane leads
    // to the hidden route 1.
    EXPECT_TRUE(l.IsIncludeAraCache(&caches));
    EXPECT_FALSE(hidden.IsIncludeAraCache(&caches)) << "its route C is not visible";
    caches.Cache(1).Visible = true;
    EXPECT_TRUE(hidden.IsIncludeAraCache(&caches));
    lines.updateLineComment(caches);
    const TOrv3DNorimenAreaLine& c = l.AreaLine();
    EXPECT_EQ(c.Items(0).Comment(), "本線A");
    EXPECT_EQ(c.Items(1).Comment(), "route2") << "the bare file name when the cache has no comment";
    EXPECT_EQ(c.Items(2).Comment(), "単路線") << "a route that is not open";
    // A lane gets this fixed text even though its first route has a comment in the cache.
    EXPECT_EQ(c.Items(3).Comment(), "変速車線");
}

// Fills a list with one rich line and one bare line, so that a stream holds both full and empty
// forms. The first line has a plain part, an intersection, a lane and a tapered lane, besides its
// own name, reference points, a no-slope range and a reference line.
void FillPlan(TOrv3DNorimenLineList& lines) {
    TOrv3DNorimenLineData& a =
        AddLine(lines,
                {Single(1, 0, 0, 100, true).release(), Crossing(1, 100, 110, 2, 0, 10, 5).release(),
                 Lane(2, 3, 1, 10, 40).release(), Lane(2, 3, 0, 40, 60, true).release()},
                1);
    a.SetName("本線左");
    RefPoints(a, {0, 50, 100});
    a.InitNorimen();
    a.AddRvinNone(40, 60);
    TAOExPoints* p = a.RefLine().NewPoints();
    AddPoint(*p, 0, 0, 0, 0);
    AddPoint(*p, 1, 0, 0, 1);
    AddLine(lines, {Single(4, 1, 0, 10).release()});
}

TEST(SlopeLine, ListStreamRoundTripsAndRefusesDamage) {
    TRouteProject project;
    TOrv3DNorimenLineList lines;
    FillPlan(lines);
    const auto b = Bytes(lines);
    TOrv3DNorimenLineList back;
    TMemoryStream m(b);
    back.LoadFromStream(m);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(Bytes(back), b);
    EXPECT_EQ(back.Items(0).Name(), "本線左");
    EXPECT_EQ(back.Items(0).AreaLine().Count(), 4);
    EXPECT_EQ(back.Items(0).RefCount(), 1);
    // The owner must be the list that was loaded into, wherever the lines were built.
    EXPECT_EQ(back.Items(0).Owner(), &back);
    EXPECT_EQ(back.Items(0).AreaLine().MakeHashCode(), lines.Items(0).AreaLine().MakeHashCode());
    TOrv3DNorimenLineList copy;
    copy.Assign(lines);
    EXPECT_EQ(Bytes(copy), b);

    // Cut at many places: refused, the held list unchanged.
    const auto held = Bytes(back);
    // The step grows with the position: every byte up to 40, then every second one, and every
    // eleventh near 400. The head is tested densely while the run stays short.
    for (std::size_t n = 0; n < b.size(); n += 1 + n / 40) {
        std::vector<std::uint8_t> part(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
        TMemoryStream mp(part);
        EXPECT_THROW(back.LoadFromStream(mp), EReadError) << n;
        ASSERT_EQ(Bytes(back), held) << n;
    }
    // A line without its two last blocks loads with an empty reference line
    // and no no-slope ranges.
    TOrv3DNorimenLineList one;
    TOrv3DNorimenLineData& l = AddLine(one, {Single(4, 1, 0, 10).release()});
    TMemoryStream lm;
    l.SaveToStream(lm);
    TMemoryStream noneForm;
    // Saving the empty no-slope list gives the size of its form, so the cut below need not assume
    // a number.
    l.RvinNone().SaveToStream(noneForm);
    std::vector<std::uint8_t> lb = lm.Bytes();
    // Reference line block: length and an empty run count; no-slope block.
    lb.resize(lb.size() - 8 - (4 + noneForm.Bytes().size()));
    l.AddRvinNone(1, 2);
    // The probe starts with a no-slope range and a run, so the load has to clear them; a default
    // line would pass even if the short form left them alone.
    TOrv3DNorimenLineData probe;
    probe.AddRvinNone(5, 6);
    probe.RefLine().NewPoints();
    TMemoryStream shortForm(lb);
    probe.LoadFromStream(shortForm);
    EXPECT_EQ(probe.RefLine().Count(), 0);
    EXPECT_EQ(probe.RvinNone().Count(), 0);
    EXPECT_EQ(probe.AreaLine().Count(), 1);
}

TEST(SlopeLine, EarthworkRangesInRouteStations) {
    TRouteProject project;
    TOrv3DNorimenLineList lines;
    // Running length 0..3 on route 1 upward, 3..18 on route 2 downward.
    TOrv3DNorimenLineData& l =
        AddLine(lines, {Single(1, 0, 100, 103).release(), Single(2, 0, 50, 65, true).release()});
    BuildRoute(l.Norimen());
    std::vector<TOrv3DAreaIncludeNorimen_Rec> recs;
    // The first part covers running length 0 to 3, so a fill from 0 to 5 is split there into 0 to
    // 3 and 3 to 5.
    l.MakeEarthRange(recs, 0);
    // The fill of both data spans running length 0..5 (its first tier's
    // generated lines): a stretch on each route, per datum.
    ASSERT_EQ(recs.size(), 4u);
    for (int d = 0; d < 2; ++d) {
        // Records come datum by datum with two stretches each, so datum 1 has records 2 and 3.
        const TOrv3DAreaIncludeNorimen_Rec& a = recs[2 * d];
        const TOrv3DAreaIncludeNorimen_Rec& b = recs[2 * d + 1];
        EXPECT_EQ(a.AraID, 1);
        EXPECT_EQ(a.Sta1, 100);
        EXPECT_EQ(a.Sta2, 103);
        EXPECT_EQ(a.Len2, 3);
        EXPECT_EQ(b.AraID, 2);
        EXPECT_EQ(b.Sta1, 65);
        // Route 2 is run backwards: running length 3 is station 65, and length 5 is 65 - (5 - 3) =
        // 63. Sta1 is therefore the larger of the two.
        EXPECT_EQ(b.Sta2, 63);
        EXPECT_EQ(b.Len1, 3);
        EXPECT_EQ(b.Len2, 5);
    }
    std::vector<TOrvODNnorimenData*> data;
    EXPECT_TRUE(l.MakeNorimenList(data));
    EXPECT_EQ(data.size(), 2u);
    // The list holds pointers to the line's own slope data, not to copies, so they are good only
    // as long as those data exist.
    EXPECT_EQ(data[1], &l.Norimen().Items(1));
}

TEST(SlopeLine, MutatedListsAreRefusedWholeOrSaveStably) {
    TRouteProject project;
    TOrv3DNorimenLineList lines;
    FillPlan(lines);
    const auto good = Bytes(lines);
    // A fixed seed gives the same changes on every run, so the round number in a failure message
    // is enough to repeat it.
    std::mt19937 rng(20261229);
    int refused = 0, taken = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<std::uint8_t> b = good;
        // One to four bytes are overwritten. A new byte may happen to equal the old one, so a
        // round can leave the data as it was.
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int f = 0; f < flips; ++f)
            b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
        TOrv3DNorimenLineList held;
        FillPlan(held);
        const auto before = Bytes(held);
        TMemoryStream m(b);
        try {
            held.LoadFromStream(m);
        } catch (const EKelError&) {
            // Any error of the EKelError family counts as a refusal, provided the list is
            // untouched. Another kind of exception escapes and fails the test.
            ++refused;
            ASSERT_EQ(Bytes(held), before) << round;
            continue;
        }
        ++taken;
        // Accepted data may differ from the original list. What must hold is that saving, loading
        // and saving again gives the same bytes.
        const auto once = Bytes(held);
        TOrv3DNorimenLineList again;
        TMemoryStream m2(once);
        again.LoadFromStream(m2);
        ASSERT_EQ(Bytes(again), once) << round;
    }
    // Both outcomes have to occur, or one of the two branches above would have checked nothing.
    EXPECT_GT(refused, 0);
    EXPECT_GT(taken, 0);
}

} // namespace
} // namespace kel
