/*
 * Builds small sets of slope lines, groups and group lists and compares what the library makes of
 * them with values worked out by hand. FillList writes one list of tiers, AddGroup appends a group
 * of such lists, and Stations flattens a whole group list into the station values that the later
 * tests compare. The tests work outward from a single list: record bytes and edge points, shifted
 * and interpolated copies, search and insertion in a group, groups derived from heads, and random
 * cuts and merges. Streams are written, rewound with SetPosition(0) and read back; for damaged
 * group images EReadError is the one exception tolerated.
 */
#include "viewer/earthwork/AONrFix.h"

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"
#include "viewer/earthwork/AONrHead.h"
#include "viewer/earthwork/AOPtnKinds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>

namespace kel {
namespace {

// A list at sta with n height tiers of height h (berms of width 1 on all
// but the last).
void FillList(TAONrFixLineList& l, double sta, int dir, int n, double h) {
    l.Clear();
    l.SetSta(sta);
    l.Data()->EarthDir = dir;
    l.SetCount(n);
    for (int i = 0; i < n; ++i) {
        TAONrFixLine_Rec& d = *l.GetItems(i).Data();
        // Direction 1 alone sets NrDirect; 0 and 2 both store 0.
        d.NrDirect = dir == 1 ? 1 : 0;
        d.NrType = 0;
        d.nHeight = h;
        d.nSlp = 1.5;
        d.kUmu = i + 1 < n;
        d.kWidth = 1;
        // A percentage: over the width of 1 it gives 10 / 100 * 1 = 0.1 of height, which the edge
        // points checked below include.
        d.kSlp = 10;
    }
}

// The lists take the stations in the order given, without sorting, so callers pass them ascending.
// Each list gets two tiers of height 3, the first with a berm.
void AddGroup(TAONrFixHeadList& L, int dir, std::initializer_list<double> stations) {
    L.SetCount(L.Count() + 1);
    // Fetched after SetCount has grown the list, so the last index is the new, still empty group.
    TAONrFixHeads& g = L.GetItems(L.Count() - 1);
    g.SetCount(static_cast<int>(stations.size()));
    int i = 0;
    for (double s : stations)
        FillList(g.GetItems(i++), s, dir, 2, 3);
}

// Goes group by group, so a station present in two groups appears twice. The result is a copy and
// stays valid as a "before" picture when L is changed later.
std::vector<double> Stations(const TAONrFixHeadList& L) {
    std::vector<double> r;
    for (int g = 0; g < L.Count(); ++g)
        for (int i = 0; i < L.GetItems(g).Count(); ++i)
            r.push_back(L.GetItems(g).GetItems(i).Sta());
    return r;
}

TEST(AONrFix, LineRecordsAndEdges) {
    TAONrFixLineList l;
    FillList(l, 12.5, 1, 2, 2);
    TMemoryStream m;
    l.SaveToStream(m);
    const auto& b = m.Bytes();
    // The stream opens with a 4-byte length of the list's own record, 16, and the record begins
    // with the station as an 8-byte double. memcpy is used because offset 4 need not be aligned
    // for a double.
    std::int32_t n = 0;
    std::memcpy(&n, b.data(), 4);
    EXPECT_EQ(n, 16);
    double s = 0;
    std::memcpy(&s, b.data() + 4, 8);
    EXPECT_EQ(s, 12.5);
    // Saving leaves the position at the end, so without this the reader would find nothing.
    m.SetPosition(0);
    TAONrFixLineList back;
    back.LoadFromStream(m);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(std::memcmp(back.GetItems(1).Data(), l.GetItems(1).Data(), 57), 0);
    // A longer line record is cut to its 57 bytes, a shorter one zero-filled.
    for (int len : {40, 70}) {
        TMemoryStream r;
        WriteValue(r, std::int32_t{len});
        std::vector<std::uint8_t> rec(static_cast<std::size_t>(len), 0);
        // The smaller of 57 and len keeps the copy inside both buffers: 40 bytes are copied for
        // the short record, and 57 for the long one, whose last 13 bytes stay 0.
        std::memcpy(rec.data(), l.GetItems(0).Data(), std::min<std::size_t>(57, rec.size()));
        r.WriteBuffer(rec.data(), len);
        r.SetPosition(0);
        TAONrFixLine x;
        x.LoadFromStream(r);
        // The reader must consume the stated length, not its own record size, or whatever follows
        // would be read from the wrong place: 44 for the short record, 74 for the long one.
        EXPECT_EQ(r.Position(), 4 + len);
        // The source line has a berm. Its flag lies beyond byte 40, so the short record reads back
        // as no berm and the long one keeps it.
        EXPECT_EQ(bool(x.kUmu()), len == 70);
    }
    // Edges from the slope start (right side): each slope of height 2 at
    // 1:1.5 runs (3, 2), the berm (1, 0.1).
    auto at = [](TPointX p, double x, double y) {
        EXPECT_NEAR(p.dX, x, 1e-12);
        EXPECT_NEAR(p.dY, y, 1e-12);
    };
    at(l.NrEdgeBegin(1, 0), 0, 0);
    at(l.NrEdgeEnd(1, 0), 3, 2);
    // The berm starts at the slope end (3, 2) and adds (1, 0.1). The next tier must begin exactly
    // there, which the following check confirms.
    at(l.KdnEdgeEnd(1, 0), 4, 2.1);
    at(l.NrEdgeBegin(1, 1), 4, 2.1);
    at(l.NrEdgeEnd(1, 1), 7, 4.1);
    // Side 0 negates x and leaves the heights alone. Tier 1 has no berm, so its berm end is the
    // slope end, 7 out and 4.1 up.
    at(l.KdnEdgeEnd(0, 1), -7, 4.1);
    TAONrFixLineList e;
    // An empty list answers the origin, even for an index such as 3 that it does not hold.
    at(e.KdnEdgeEnd(1, 3), 0, 0);
    EXPECT_EQ(FixLineTypeName(*l.GetItems(0).Data()), "切");
    // With both flags set the name is that of IsCrossTin; IsKmEdge by itself gives another name,
    // as the test of the copies shows.
    l.Data()->IsKmEdge = true;
    l.Data()->IsCrossTin = true;
    EXPECT_EQ(l.DataTypeName(), "地");
    EXPECT_TRUE(l.IsFeaturePoint());
    TAONrFixLine w;
    w.Data()->NrType = 2;
    w.SetNrLine(4, 1);
    // For type 2 the run of 4 and rise of 1 are kept as a percentage: 1 / 4 * 100 = 25. The unary
    // plus hands the macro a copy, so that it binds no reference to a field inside the 57-byte
    // record.
    EXPECT_EQ(+w.Data()->hSlp, 25);
    EXPECT_EQ(FixLineTypeName(*w.Data()), "平");
}

TEST(AONrFix, ShiftCopiesNeedTheirLines) {
    TAONrFixLineList src;
    FillList(src, 0, 0, 2, 3);
    TAONrFixLineList d;
    // The last argument is the index of the shifted line. The tier before it keeps its height of
    // 3, while the shifted one keeps its slope but gets height 0.
    d.MakeFixNrShift(5, src, 1);
    ASSERT_EQ(d.Count(), 2);
    EXPECT_TRUE(d.Data()->IsShift);
    EXPECT_EQ(+d.GetItems(0).Data()->nHeight, 3);
    EXPECT_EQ(+d.GetItems(1).Data()->nHeight, 0); // the shifted line has no extent
    EXPECT_EQ(+d.GetItems(1).Data()->nSlp, 1.5);
    // The index has to name an existing tier of src, here 0 or 1, so the first value past the end
    // and a negative one both throw.
    EXPECT_THROW(d.MakeFixNrShift(5, src, 2), ENrFixLineError);
    EXPECT_THROW(d.MakeFixNrShift(5, src, -1), ENrFixLineError);
    // Replaces the two-tier copy still held in d. One tier remains, and it loses the berm that
    // tier 0 has in src.
    d.MakeFixKmEdge(7, src);
    ASSERT_EQ(d.Count(), 1);
    EXPECT_TRUE(d.Data()->IsKmEdge);
    EXPECT_FALSE(d.GetItems(0).kUmu());
    EXPECT_EQ(d.DataTypeName(), "境");
}

TEST(AONrFix, Daikei) {
    TAONrFixLineList a, b, d;
    FillList(a, 0, 0, 3, 2);
    FillList(b, 10, 1, 2, 4);
    // After these changes tier 0 has a berm at the first station and tier 1 at the second, so each
    // berm is interpolated against a missing one, once from either side.
    b.GetItems(0).Data()->kUmu = false;
    a.GetItems(1).Data()->kUmu = false;
    b.GetItems(1).Data()->kUmu = true;
    b.GetItems(1).Data()->kWidth = 2;
    b.GetItems(1).Data()->kSlp = 20;
    b.Hogo().Data()->IsHogo = true;
    b.Hogo().Data()->dWidth = 1;
    d.MakeDaikei(5, a, b); // equally near: the second is the template
    ASSERT_EQ(d.Count(), 2);
    EXPECT_EQ(d.EarthDir(), 1);
    EXPECT_EQ(+d.GetItems(0).Data()->NrDirect, 1);
    // Halfway between 0 and 10 the heights 2 and 4 give 3. The tier count, 2, comes from the
    // template b, although a has three tiers.
    EXPECT_NEAR(d.GetItems(0).Data()->nHeight, 3, 1e-12);
    // Berm only at the first station: against width 0 and fall 0.
    EXPECT_TRUE(d.GetItems(0).kUmu());
    EXPECT_NEAR(d.GetItems(0).Data()->kWidth, 0.5, 1e-12);
    EXPECT_NEAR(d.GetItems(0).Data()->kSlp, 5, 1e-12);
    EXPECT_TRUE(d.GetItems(1).kUmu());
    // Here the berm is missing at the first station: 0 and 2 give 1 at the midpoint.
    EXPECT_NEAR(d.GetItems(1).Data()->kWidth, 1, 1e-12);
    EXPECT_TRUE(d.Hogo().IsHogo());
    // IsHogo is set at the second station alone, so its width of 1 is blended with 0.
    EXPECT_NEAR(d.Hogo().Data()->dWidth, 0.5, 1e-12);
    d.MakeDaikei(2, a, b);
    EXPECT_EQ(d.EarthDir(), 0); // the first is nearer
    // Station 2 is a fifth of the way from 0 to 10: 2 + (4 - 2) * 0.2 = 2.4.
    EXPECT_NEAR(d.GetItems(0).Data()->nHeight, 2.4, 1e-12);
}

TEST(AONrFix, GroupSearchAndEdges) {
    TAONrFixHeadList L(1);
    AddGroup(L, 0, {0, 10, 20});
    TAONrFixHeads& g = L.GetItems(0);
    // The group takes its side from the list it was created in.
    EXPECT_EQ(g.lr(), 1);
    struct Case {
        double sta;
        int idx;
        bool found;
    };
    // Without a match the index is where a new list belongs: 15 gives 2, between 10 and 20, and
    // 20.1 gives 3, the count. A deviation of 5e-9 still finds station 10, but -1e-9, just before
    // the first station, is not taken as 0.
    for (Case c :
         {Case{10.000000005, 1, true}, Case{-1e-9, 0, false}, Case{20.1, 3, false}, Case{15, 2, false}}) {
        // Starts as true so that a false answer must have been written by the call.
        bool f = true;
        EXPECT_EQ(g.IndexOfSta(c.sta, f), c.idx) << c.sta;
        EXPECT_EQ(f, c.found) << c.sta;
    }
    // Close enough to the existing station 20, so no list is added.
    g.AddCopyEdge(20.000000001);
    EXPECT_EQ(g.Count(), 3);
    g.AddCopyEdge(15);
    ASSERT_EQ(g.Count(), 4);
    EXPECT_EQ(g.GetItems(2).Sta(), 15);
    g.AddEarthEdge(0, -5);
    EXPECT_EQ(g.First().Sta(), -5);
    // With -5 now in front, index 2 lies between 0 and 10, and an interpolated list at 5 keeps the
    // station order.
    g.InsertDaikei(2, 5);
    EXPECT_EQ(g.GetItems(2).Sta(), 5);
    g.MarkSplit(true);
    EXPECT_EQ(g.Tag() & TAONrFixHeads::kSplitTag, TAONrFixHeads::kSplitTag);
    TMemoryStream m;
    L.SaveToStream(m);
    m.SetPosition(0);
    TAONrFixHeadList back(1);
    back.LoadFromStream(m);
    EXPECT_EQ(Stations(back), Stations(L));
    EXPECT_EQ(back.GetItems(0).EarthDir(), -1); // a group of the Count setter
    // The split tag set before saving does not survive the round trip, so code that needs it must
    // mark the group again after reading.
    EXPECT_EQ(back.GetItems(0).Tag(), 0);
    const auto img = m.Bytes();
    for (std::size_t n = 0; n < img.size(); n += 7) {
        TMemoryStream p(std::vector<std::uint8_t>(img.begin(), img.begin() + static_cast<std::ptrdiff_t>(n)));
        TAONrFixHeadList t;
        // An image cut at any of these lengths, 0 included, may load or raise EReadError; another
        // exception type would escape and fail the test.
        try {
            t.LoadFromStream(p);
        } catch (const EReadError&) {
        }
    }
    for (std::size_t i = 0; i < img.size(); i += 3) {
        // A fresh copy each time, so exactly one byte differs from the intact image. Counts and
        // lengths are hit as well as plain values.
        auto x = img;
        x[i] ^= 0x3C;
        TMemoryStream p(x);
        TAONrFixHeadList t;
        try {
            t.LoadFromStream(p);
        } catch (const EReadError&) {
        }
    }
    TAOPlnAraConfigList pl;
    pl.Add({"Plan/A.dov", 1, 2, true});
    pl.Add({"", 0, 0, false});
    // Names are matched without regard to case.
    EXPECT_EQ(pl.indexOfName("plan/a.DOV"), 0);
    EXPECT_EQ(pl.indexOfName(""), 1);
    // Old and new names are paired by position, so the second old name, matched in spite of its
    // case, becomes the second new one.
    pl.ChangeFileName({"x", "PLAN/A.DOV"}, {"y", "b.dov"});
    EXPECT_EQ(pl[0].FileName, "b.dov");
}

TEST(AONrFix, HeadsToGroups) {
    TAONrHeadList heads(1);
    // fill, flat, fill, cut, cut(no model), cut | range [55, 65] | cut
    const double sta[] = {0, 10, 20, 30, 40, 50, 60, 70};
    const int dir[] = {0, 2, 0, 1, 1, 1, 1, 1};
    for (int k = 0; k < 8; ++k) {
        heads.Items(heads.Add(sta[k]))->SetEarthDir(dir[k]);
    }
    // The head at station 40 is a cut like its neighbours, so its absence from the cut group can
    // come only from this flag.
    heads.Items(4)->Data()->IsUsedMdl = false;
    TAOPtnNrNoneList none;
    none.Add(55, 65, semExclude);
    // The two flags ask for a copy at the start and at the end of the range; they are the source
    // of the lists at 55 and 65, where no head stands.
    none.GetItems(0).SetIsFixInsert1(true);
    none.GetItems(0).SetIsFixInsert2(true);
    TAONrFixHeadList L(1);
    L.NrHeadToNrFixHead(heads, &none);
    ASSERT_EQ(L.Count(), 4);
    // Flat stays in the fill group.
    EXPECT_EQ(L.GetItems(0).EarthDir(), 0);
    EXPECT_EQ(L.GetItems(0).Count(), 3);
    // Fill to cut starts a cut group; the unused head is left out; the
    // range start adds a copy at 55.
    EXPECT_EQ(L.GetItems(1).EarthDir(), 1);
    std::vector<double> g1;
    for (int i = 0; i < L.GetItems(1).Count(); ++i)
        g1.push_back(L.GetItems(1).GetItems(i).Sta());
    EXPECT_EQ(g1, (std::vector<double>{30, 50, 55}));
    // The head at 60 inside the range is not dropped but forms a group of its own, marked as
    // having no slope.
    EXPECT_TRUE(L.GetItems(2).IsNrNone());
    EXPECT_EQ(L.GetItems(2).Count(), 1);
    EXPECT_EQ(L.GetItems(2).First().Sta(), 60);
    // After the range a new cut group, which gets the copy at 65 after its
    // first head (AddCopyEdge places it before the last).
    EXPECT_EQ(L.GetItems(3).EarthDir(), 1);
    std::vector<double> g3;
    for (int i = 0; i < L.GetItems(3).Count(); ++i)
        g3.push_back(L.GetItems(3).GetItems(i).Sta());
    EXPECT_EQ(g3, (std::vector<double>{65, 70}));
    TAONrFixHeadList E(1);
    // Here a flat head opens its own group, and no ranges are passed, so the same eight heads are
    // divided at each change of direction.
    E.NrEarthToNrFixHead(heads);
    EXPECT_EQ(E.Count(), 4); // 0 | 2 | 0 | 1 1 1 1 1
}

// Random groups and ranges against what must hold afterwards.
TEST(AONrFix, CutStaRangeAndMergeAgainstAModel) {
    // The fixed seed makes each run use the same data, so a failing round can be reproduced.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        TAONrFixHeadList L(0);
        double s = 0;
        const int groups = 1 + int(rng() % 3);
        for (int g = 0; g < groups; ++g) {
            std::vector<double> st;
            const int n = 2 + int(rng() % 4);
            for (int i = 0; i < n; ++i) {
                // s runs on across the groups, in steps of 5 to 14, so the stations are distinct
                // whole numbers and the groups do not overlap.
                s += 5 + double(rng() % 10);
                st.push_back(s);
            }
            L.SetCount(L.Count() + 1);
            TAONrFixHeads& G = L.GetItems(L.Count() - 1);
            G.SetCount(n);
            for (int i = 0; i < n; ++i)
                FillList(G.GetItems(i), st[static_cast<std::size_t>(i)], int(g % 2), 2, 3);
        }
        const std::vector<double> before = Stations(L);
        // Both bounds end in .5 and so cannot coincide with a station. a may lie past the last
        // station, which also covers ranges that touch no group.
        const double a = double(rng() % int(s + 10)) + 0.5, b = a + 1 + double(rng() % 30);
        if (round % 2 == 0) {
            // Afterwards no station may lie strictly between the bounds; lists at a and b
            // themselves are allowed.
            L.CutStaRange(a, b, -1, -1, true);
            for (double x : Stations(L))
                EXPECT_FALSE(x > a && x < b) << x << " in " << a << ".." << b;
            for (double x : before)
                if (x <= a - 1e-6 || x >= b + 1e-6) {
                    const auto st = Stations(L);
                    EXPECT_NE(std::find(st.begin(), st.end(), x), st.end()) << x;
                }
        } else {
            TAONrFixHeadList src(0);
            AddGroup(src, 1, {a, (a + b) / 2, b});
            // The merged group replaces what L had inside its span: its own three stations must be
            // present, and those of L between a and b gone.
            EXPECT_TRUE(L.MergeData(&src));
            const auto st = Stations(L);
            for (double x : {a, (a + b) / 2, b})
                EXPECT_NE(std::find(st.begin(), st.end(), x), st.end()) << x;
            for (double x : before) {
                // The midpoint is exempt because it can be a whole number: a = 12.5 and b = 15.5
                // give 14, which may have been a station of L before.
                if (x > a && x < b && x != (a + b) / 2)
                    EXPECT_EQ(std::find(st.begin(), st.end(), x), st.end()) << x;
                if (x < a - 1e-6 || x > b + 1e-6)
                    EXPECT_NE(std::find(st.begin(), st.end(), x), st.end()) << x;
            }
        }
        // Every group in station order, the groups in order of their starts.
        const auto st = Stations(L);
        for (int g = 0; g < L.Count(); ++g) {
            const TAONrFixHeads& G = L.GetItems(g);
            // Neither operation may leave an empty group behind; First() further down relies on
            // there being a list.
            EXPECT_GT(G.Count(), 0);
            for (int i = 1; i < G.Count(); ++i)
                EXPECT_LT(G.GetItems(i - 1).Sta(), G.GetItems(i).Sta());
            // Within a group the stations rise strictly, but neighbouring groups may start at the
            // same station, hence the weaker comparison.
            if (g > 0)
                EXPECT_LE(L.GetItems(g - 1).First().Sta(), G.First().Sta());
        }
    }
}

} // namespace
} // namespace kel
