/*
 * Checks the slope lines that run from a road edge to the ground, mostly against points that can
 * be worked out by hand on level ground. SetupHead gives a head its side, tiers and start edge and
 * must run before CalcNrLine, which turns the tiers into the lines held in NrLine. Further tests
 * take single lines through NrCalc, write records to streams and read them back, and follow a
 * list's calls to its owner, for which FakeOwner stands in. The last one compares TGroundIndex
 * with GetCrossPnt on random ground.
 */
#include "viewer/earthwork/AONrHead.h"

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"
#include "viewer/earthwork/AOComConfig.h"
#include "viewer/earthwork/OrvODNGrd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace kel {
namespace {

// The ground reaches 1000 to either side, far beyond the slopes tested here, so a slope that
// misses it does so because of its height, not because the ground ends.
TMakePolyline Level(double y) {
    TMakePolyline g;
    g.AddPoint(-1000, y, 0);
    g.AddPoint(1000, y, 0);
    return g;
}

// A head on side lr whose slopes start at the road edge (x, 0): no strip,
// n tiers of 7 m at 1:slope with a level berm of berm metres.
void SetupHead(TAONrHeadData& h, int lr, int earth, double slope, int n, double berm) {
    h.Setlr(lr);
    TAOEarth& e = h.Nori();
    // InitData fills in values for the kind of earthwork, so it comes before the settings that
    // replace some of them. The same order is kept for each tier below.
    e.InitData(earth);
    e.SetIsHogo(false);
    TAOERSlpList& t = e.ERSlpList();
    // Drops whatever tiers are already there, so that exactly n remain after the loop.
    t.Clear();
    for (int i = 0; i < n; ++i) {
        TAOERSlpData& d = t.GetItems(t.Add());
        d.InitData(earth);
        d.Data()->nSlp = slope;
        d.Data()->nHeight = 7;
        d.Data()->kWidth = berm;
        d.Data()->kSlp = 0;
    }
    // Comes last because the edge depends on the settings above: with the strip switched off the
    // slopes start at the road edge itself, x = -5 on side 0 and x = 5 on side 1.
    e.CalcNrEdge(TPointX(lr == 0 ? -5 : 5, 0, 0), 0, 0, lr);
}

void ExpectPnt(const TPointX& p, double x, double y) {
    EXPECT_NEAR(p.dX, x, 1e-12);
    EXPECT_NEAR(p.dY, y, 1e-12);
}

TEST(AONrHead, ClosedFormsOnLevelGround) {
    {
        TAONrHeadData h(nullptr);
        SetupHead(h, 1, mkKiri, 1.0, 2, 1.5);
        ExpectPnt(h.Nori().NrEdge(), 5, 0);
        EXPECT_TRUE(h.CalcNrLine(Level(2), nullptr, false, false, true));
        // The chain stops at the tier that meets the ground, so the second tier yields no line. At
        // 1:1 the 2 m of height need 2 m of width, from x = 5 to 7; ANHeight and ANWidth hold this
        // actual extent, not the 7 m of the tier.
        ASSERT_EQ(h.NrLine().Count(), 1);
        ExpectPnt(h.NrLine().GetItems(0).nPnt2(), 7, 2);
        EXPECT_NEAR(h.NrLine().GetItems(0).DATA()->ANHeight, 2, 1e-12);
        EXPECT_NEAR(h.NrLine().GetItems(0).DATA()->ANWidth, 2, 1e-12);
    }
    {
        TAONrHeadData h(nullptr);
        SetupHead(h, 1, mkMori, 1.5, 2, 1.5);
        EXPECT_TRUE(h.CalcNrLine(Level(-3), nullptr, false, false, true));
        ASSERT_EQ(h.NrLine().Count(), 1);
        // A fill goes down: 3 m at 1:1.5 run 4.5 m, from 5 to 9.5.
        ExpectPnt(h.NrLine().GetItems(0).nPnt2(), 9.5, -3);
    }
    {
        TAONrHeadData h(nullptr);
        SetupHead(h, 1, mkKiri, 1.0, 3, 1.5);
        EXPECT_TRUE(h.CalcNrLine(Level(10), nullptr, false, false, true));
        // The first tier uses its full 7 m and ends at (12, 7), the berm leads to 13.5, and the
        // remaining 3 m end at (16.5, 10). The third tier is not needed.
        ASSERT_EQ(h.NrLine().Count(), 2);
        const TAONrLine& a = h.NrLine().GetItems(0);
        ExpectPnt(a.nPnt2(), 12, 7);
        ExpectPnt(a.kPnt2(), 13.5, 7);
        ExpectPnt(h.NrLine().GetItems(1).nPnt1(), 13.5, 7);
        ExpectPnt(h.NrLine().GetItems(1).nPnt2(), 16.5, 10);
        TMakePolyline all;
        h.NrLine().GetNrLine(all);
        // Each of the three pieces contributes both its ends, so the points where they join appear
        // twice.
        ASSERT_EQ(all.Count(), 6); // slope, berm, slope; no berm after the last
        ExpectPnt(all.GetPoint(5), 16.5, 10);
    }
    {
        // The left side mirrors.
        TAONrHeadData h(nullptr);
        SetupHead(h, 0, mkKiri, 1.0, 1, 1.5);
        EXPECT_TRUE(h.CalcNrLine(Level(2), nullptr, false, false, true));
        // From -5 the slope runs 2 m outward, to x = -7; the height keeps its sign.
        ExpectPnt(h.NrLine().GetItems(0).nPnt2(), -7, 2);
    }
    {
        // Never reaching the ground: all tiers kept, false; a last berm
        // of no width is dropped.
        TAONrHeadData h(nullptr);
        SetupHead(h, 1, mkKiri, 1.0, 2, 0);
        // Two tiers of 7 m rise to 14, well short of 50.
        EXPECT_FALSE(h.CalcNrLine(Level(50), nullptr, false, false, true));
        EXPECT_EQ(h.NrLine().Count(), 2);
        EXPECT_FALSE(h.NrLine().GetItems(1).kUmu());
        EXPECT_TRUE(h.NrLine().GetItems(0).kUmu());
    }
}

// Twice the area of a polygon on a 1 mm grid, exactly.
long long ShoelaceMm2(const TMakePolyline& p) {
    long long s = 0;
    for (int i = 0; i < p.Count(); ++i) {
        // The modulo joins the last point to the first, so the ring need not repeat its start.
        const TPointX a = p.GetPoint(i), b = p.GetPoint((i + 1) % p.Count());
        // Rounded to whole millimetres, the products and the sum are exact integers; 7 m becomes
        // 7000.
        const long long ax = std::llround(a.dX * 1000), ay = std::llround(a.dY * 1000);
        const long long bx = std::llround(b.dX * 1000), by = std::llround(b.dY * 1000);
        s += ax * by - bx * ay;
    }
    // The sign depends on the direction in which the ring is drawn, and callers want the size
    // alone.
    return s < 0 ? -s : s;
}

TEST(AONrHead, CutAreaOfTheClosedForm) {
    TAONrHeadData l(nullptr), r(nullptr);
    SetupHead(l, 0, mkKiri, 1.0, 1, 1.5);
    SetupHead(r, 1, mkKiri, 1.0, 1, 1.5);
    ASSERT_TRUE(l.CalcNrLine(Level(2), nullptr, false, false, true));
    ASSERT_TRUE(r.CalcNrLine(Level(2), nullptr, false, false, true));
    // Formation, right slope, ground back, left slope.
    TOrvODNDryouData d;
    TPolylineList& cut = d.CutArea(0);
    TMakePolyline& p = cut.Items(cut.Add());
    // The points must follow the outline in order, or the ring would cross itself and give a wrong
    // area: (-5, 0), (5, 0), (7, 2), (-7, 2).
    p.AddPoint(l.NrLine().GetItems(0).nPnt1());
    p.AddPoint(r.NrLine().GetItems(0).nPnt1());
    p.AddPoint(r.NrLine().GetItems(0).nPnt2());
    p.AddPoint(l.NrLine().GetItems(0).nPnt2());
    // A trapezoid with sides of 10 and 14 and a height of 2: (10 + 14) / 2 * 2 = 24.
    EXPECT_NEAR(d.GetCutMenseki(0), 24.0, 1e-12);
    EXPECT_EQ(ShoelaceMm2(p), 48'000'000LL);
    // One square metre is 1e6 square millimetres and the integer sum is twice the area, hence the
    // factor 2e6.
    EXPECT_NEAR(d.GetCutMenseki(0) * 2e6, double(ShoelaceMm2(p)), 1e-6);
    // Fill parts are rounded each before the sum.
    TPolylineList& fill = d.FillArea();
    // Each strip is w wide and 1 high, so the areas 0.12345 and 0.23456 become 0.123 and 0.235 at
    // three decimals.
    for (double w : {0.12345, 0.23456}) {
        TMakePolyline& f = fill.Items(fill.Add());
        f.AddPoint(0, 0, 0);
        f.AddPoint(w, 0, 0);
        f.AddPoint(w, 1, 0);
        f.AddPoint(0, 1, 0);
    }
    EXPECT_DOUBLE_EQ(d.GetFillMensekiRnd(), 0.123 + 0.235);
}

TEST(AONrLine, WidthTiersBermsAndStops) {
    TMakePolyline g = Level(1);
    // A width tier: below 0.001 wide it tests itself only.
    {
        TAONrLine l;
        TAOERSlpData t;
        t.InitData(mkFlat);
        // At 10 percent this width rises 0.0005 * 10 / 100 = 0.00005, far below the ground at 1.
        // The answer is 0, and the berm collapses to the end point of the line.
        t.Data()->hWidth = 0.0005;
        t.Data()->hSlp = 10;
        l.SetNrInfo(1, t);
        TPointX a;
        EXPECT_EQ(l.NrCalc(0, 0, g, a, false, true), 0);
        EXPECT_TRUE(l.kUmu());
        ExpectPnt(l.kPnt1(), 0.0005, 0.00005);
        ExpectPnt(l.kPnt2(), 0.0005, 0.00005);
    }
    {
        // Wider: the line continued to 100 finds the ground at x = 10.
        TAONrLine l;
        TAOERSlpData t;
        t.InitData(mkFlat);
        // The tier itself ends at x = 2, only 0.2 up. Its continuation at 10 percent reaches the
        // ground height of 1 at x = 10, and the line is extended to there.
        t.Data()->hWidth = 2;
        t.Data()->hSlp = 10;
        l.SetNrInfo(1, t);
        TPointX a;
        EXPECT_EQ(l.NrCalc(0, 0, g, a, false, true), 1);
        EXPECT_FALSE(l.kUmu());
        ExpectPnt(l.nPnt2(), 10, 1);
        ExpectPnt(l.kPnt1(), 0, 0); // no berm: read as the origin
        ExpectPnt(a, 10, 1);
        EXPECT_TRUE(l.DATA()->IsEndClose);
        EXPECT_FALSE(l.DATA()->IsTblN);
    }
    // A height tier whose berm meets the ground: cut there only with
    // IsKInterGen; the next start is the uncut berm end either way.
    for (bool gen : {true, false}) {
        TAONrLine l;
        TAOERSlpData t;
        t.InitData(mkMori);
        t.Data()->nHeight = 2;
        t.Data()->nSlp = 1;
        t.Data()->kWidth = 4;
        t.Data()->kSlp = -50; // the berm falls 2 m over its 4 m
        l.SetNrInfo(1, t);
        TMakePolyline ground = Level(-3);
        TPointX a;
        // The slope ends at (2, -2) and the berm would run on to (6, -4). It passes the ground at
        // -3 halfway, at x = 4, so cutting leaves 2 of its 4 m and the answer 2.
        EXPECT_EQ(l.NrCalc(0, 0, ground, a, false, gen), gen ? 2 : 1);
        ExpectPnt(l.nPnt2(), 2, -2);
        ExpectPnt(a, 6, -4);
        if (gen) {
            ExpectPnt(l.kPnt2(), 4, -3);
            EXPECT_NEAR(l.DATA()->kWidth, 2, 1e-12);
        } else {
            ExpectPnt(l.kPnt2(), 6, -4);
        }
    }
    {
        // kInter: the berm-shifted slope meets the ground, the berm ends on it.
        TAONrLine l;
        TAOERSlpData t;
        t.InitData(mkMori);
        t.Data()->nHeight = 7;
        t.Data()->nSlp = 1;
        t.Data()->kWidth = 2;
        t.Data()->kSlp = 0;
        // The slope is also tried moved outward by the berm width: from (2, 0) at 1:1 it meets -3
        // at x = 5. The berm takes the last 2 m, so the slope ends at (3, -3), well short of its 7
        // m height.
        t.Data()->kInterUmu = true;
        l.SetNrInfo(1, t);
        TMakePolyline ground = Level(-3);
        TPointX a;
        EXPECT_EQ(l.NrCalc(0, 0, ground, a, false, true), 2);
        ExpectPnt(l.nPnt2(), 3, -3);
        ExpectPnt(l.kPnt2(), 5, -3);
        ExpectPnt(a, 5, -3);
        EXPECT_TRUE(l.DATA()->IsEndClose);
    }
    {
        // The standard height: no crossing leaves the height; a crossing on
        // the wrong side stores the negative height and answers 0.
        TAONrLine l;
        TAOERSlpData t;
        t.InitData(mkKiri);
        t.Data()->nHeight = 3;
        t.Data()->nSlp = 1;
        t.Data()->kWidth = 0;
        l.SetNrInfo(1, t);
        TMakePolyline far = Level(50);
        // The ground at 50 is not reached, so the tier keeps its height of 3.
        EXPECT_EQ(l.NrCalcStdHeight(0, 0, 0, 0, 0, far, false), 0);
        EXPECT_EQ(+l.DATA()->nHeight, 3);
        TMakePolyline g2 = Level(2);
        // Now the slope meets the ground at 2, and that height overwrites the tier's 3.
        EXPECT_EQ(l.NrCalcStdHeight(0, 0, 0, 0, 0, g2, false), 1);
        EXPECT_NEAR(l.DATA()->nHeight, 2, 1e-12);
        TMakePolyline steep;
        // A floor at -5 and a vertical wall at x = 1, a piece of ground without any run in x for
        // the slope to cross.
        steep.AddPoint(-1, -5, 0);
        steep.AddPoint(1, -5, 0);
        steep.AddPoint(1, 5, 0);
        // The previous call stored 2 here, so the height is set again before the next one.
        l.DATA()->nHeight = 3;
        EXPECT_EQ(l.NrCalcStdHeight(0, -1, 0, 0, 0, steep, false), 1);
    }
}

TEST(AONrLine, RecordStreamAndMoves) {
    TAONrLine l;
    TAOERSlpData t;
    t.InitData(mkKiri);
    l.SetNrInfo(1, t);
    TPointX a;
    TMakePolyline g = Level(3);
    l.NrCalc(5, 0, g, a, false, true);
    // A mark in the reserved area of the record; the saved bytes 65 to 160 must still be zero,
    // whatever memory holds there.
    l.DATA()->Reserved1[3] = 9; // not stored
    TAONrLineList list;
    list.Add();
    list.GetItems(0).Assign(l);
    TMemoryStream m;
    list.SaveToStream(m);
    const auto& b = m.Bytes();
    // The count of lines, the block length and one record of 266 bytes. The length is stored low
    // byte first: 10 + 1 * 256 = 266.
    ASSERT_EQ(b.size(), 4u + 4u + 266u);
    EXPECT_EQ(b[4], 10); // block length 266
    EXPECT_EQ(b[5], 1);
    // The record follows the two 4-byte integers. Its fields sit at unaligned offsets, so they are
    // fetched with memcpy.
    const std::size_t r = 8;
    std::int32_t lr = 0;
    std::memcpy(&lr, b.data() + r + 1, 4);
    EXPECT_EQ(lr, 1);
    double v = 0;
    std::memcpy(&v, b.data() + r + 23, 8);
    EXPECT_EQ(v, 1.0); // nSlp
    std::memcpy(&v, b.data() + r + 170, 8);
    EXPECT_NEAR(v, 3, 1e-12); // ANHeight
    EXPECT_EQ(b[r + 161], 1); // IsTblN
    for (std::size_t k = 65; k < 161; ++k)
        EXPECT_EQ(b[r + k], 0) << k;
    m.SetPosition(0);
    TAONrLineList back;
    back.LoadFromStream(m);
    ASSERT_EQ(back.Count(), 1);
    // The comparison stops at byte 65 because the reserved bytes after it are not stored and may
    // differ.
    EXPECT_EQ(std::memcmp(back.GetItems(0).DATA(), list.GetItems(0).DATA(), 65), 0);
    TAONrLineList empty;
    TMemoryStream e;
    empty.SaveToStream(e);
    // An empty list writes its count and nothing more.
    EXPECT_EQ(e.Size(), 4);
    // Moved to a new start with its actual extent.
    list.ReCalcPnt(1, TPointX(10, 1, 0));
    ExpectPnt(list.GetItems(0).nPnt2(), 13, 4);
    EXPECT_TRUE(list.IsNrEdge());
    // A connecting line.
    TAONrHeadData h(nullptr);
    h.Setlr(1);
    // Kind 0 goes down by 2 over a width of 3, and the slope is stored as width over height: 3 / 2
    // = 1.5.
    h.CalcEdgeConnect(TPointX(5, 1, 0), 0, 2, 3);
    ExpectPnt(h.NrLine().GetItems(0).nPnt2(), 8, -1);
    EXPECT_EQ(+h.NrLine().GetItems(0).DATA()->ANSlp, 1.5);
    h.Setlr(0);
    // Kind 2 stores a percentage instead: 0.5 over 10 is 5, negative here because the line rises
    // away from the road. Side 0 runs toward negative x.
    h.CalcEdgeConnect(TPointX(-5, 1, 0), 2, 0.5, 10);
    ExpectPnt(h.NrLine().GetItems(0).nPnt2(), -15, 1.5);
    EXPECT_EQ(+h.NrLine().GetItems(0).DATA()->ANSlp, -5);
    // With a height of 0 the ratio of width to height cannot be formed, and 999 is stored in its
    // place.
    h.CalcEdgeConnect(TPointX(-5, 1, 0), 1, 0, 10);
    EXPECT_EQ(+h.NrLine().GetItems(0).DATA()->ANSlp, 999);
}

// Records the list's calls so that the test can check them, and provides the ground data through
// Grd().
class FakeOwner : public IAONrHeadOwner {
public:
    TOrvODNGrdData G;
    std::vector<std::pair<int, double>> Added, Deleted;
    TOrvODNGrdData* Grd() override { return &G; }
    void AddHeadSta(int lr, double s) override { Added.emplace_back(lr, s); }
    void DeleteHeadSta(int lr, double s) override { Deleted.emplace_back(lr, s); }
};

TEST(AONrHead, ListHooksSearchAndGround) {
    FakeOwner o;
    // The list calls back through this pointer, so the owner is declared first and outlives it.
    TAONrHeadList l(1, &o);
    for (double s : {0.0, 10.0, 20.0})
        l.Add(s);
    EXPECT_EQ(o.Added.size(), 3u);
    EXPECT_EQ(l.Items(1)->lr(), 1);
    // An index past the end gives a null pointer rather than an exception, so callers have to test
    // the result.
    EXPECT_EQ(l.Items(3), nullptr);
    struct Case {
        double sta;
        int idx;
        bool found;
    };
    // Near matches count only inside the range of the list: 10.000000001 finds station 10, but a
    // hair before 0 or after 20 is not found and gets index 0 or 3, the place for a new head.
    for (Case c : {Case{12, 2, false}, Case{10.000000001, 1, true}, Case{-0.000000001, 0, false},
                   Case{20.000000001, 3, false}, Case{20, 2, true}}) {
        bool f = true;
        EXPECT_EQ(l.IndexOfSta(c.sta, f), c.idx) << c.sta;
        EXPECT_EQ(f, c.found) << c.sta;
    }
    // The owner is told the station, not the index. The heads left are 0 and 20, so Items(1) below
    // is station 20.
    l.Delete(1);
    ASSERT_EQ(o.Deleted.size(), 1u);
    EXPECT_EQ(o.Deleted[0].second, 10.0);
    // The ground polyline comes from the model's ground data.
    o.G.AddSta(20);
    // GlPoly still has two points after this: the setting moves the first one outward, from -3 to
    // -4, instead of adding another.
    o.G.Items(0).SetHanare(1);
    o.G.Items(0).GetPoly(0).AddPoint(-3, 4, 0);
    o.G.Items(0).GetPoly(0).AddPoint(3, 5, 0);
    TAONrHeadData& h = *l.Items(1);
    ASSERT_EQ(h.GlPoly().Count(), 2);
    ExpectPnt(h.GlPoly().GetPoint(0), -4, 4);
    TMakePolyline p;
    // The default kind returns the ground with two more points, the first 1000 further out at the
    // same height: -4 - 1000 = -1004.
    h.GetPoly(p, gptDefault);
    ASSERT_EQ(p.Count(), 4);
    ExpectPnt(p.GetPoint(0), -1004, 4);
    h.InterPoly().AddPoint(1, 1, 0);
    // Kind 0 now returns the single point just added to InterPoly, while kind 1 still gives the
    // ground.
    h.GetPoly(p, 0);
    EXPECT_EQ(p.Count(), 1);
    h.GetPoly(p, 1);
    EXPECT_EQ(p.Count(), 4);
    h.GetPoly(p, 2); // no earth line: the ground
    EXPECT_EQ(p.Count(), 4);
    TAONrHeadData lone(nullptr);
    // A head without a list has no ground to ask for. The four points left in p from the call
    // before must be gone, not kept.
    lone.GetPoly(p, gptGrdLine);
    EXPECT_EQ(p.Count(), 0);
    // The reader's rebuild adds entries for stations the ground data lacks.
    l.Items(0)->GrdPolyRaw().AddPoint(7, 7, 0);
    // The ground data knew station 20 alone. The head at 0 supplies its raw polyline for a new
    // entry, which is placed in front by station.
    l.RebuildGround();
    ASSERT_EQ(o.G.Count(), 2);
    EXPECT_EQ(o.G.Items(0).Sta(), 0);
    EXPECT_EQ(o.G.Items(0).GetPoly(0).Count(), 1);
    // Stations are mirrored in the range: 0 becomes 100 and 20 becomes 80. The order of the heads
    // is turned round as well, so 80 comes first, and the side changes from 1 to 0.
    l.ReverseSta(0, 100);
    EXPECT_EQ(l.Lr(), 0);
    EXPECT_EQ(l.Items(0)->Sta(), 80);
    EXPECT_EQ(l.Items(1)->lr(), 0);
    EXPECT_THROW(TAONrHeadList(0).First(), EListError);
}

TEST(AONrHead, HeadStreamAndShortRecords) {
    TAONrHeadData h(nullptr);
    SetupHead(h, 1, mkKiri, 1.0, 2, 1.5);
    h.CalcNrLine(Level(10), nullptr, false, false, true);
    h.Data()->IsManualSetting = true;
    h.Data()->EarthDir = 2;
    h.EarthPoly().AddPoint(1, 2, 0);
    h.GrdPolyRaw().AddPoint(3, 4, 0);
    EXPECT_EQ(h.Data()->CurEarthDirName(), "平");
    EXPECT_EQ(h.Data()->szHeadFkEdge(), "－");
    TMemoryStream m;
    h.SaveToStream(m);
    const auto img = m.Bytes();
    // One leading byte, then the 4-byte record length of 29; the record itself starts at byte 5.
    EXPECT_EQ(img[0], 0);
    EXPECT_EQ(img[1], 29);
    m.SetPosition(0);
    TAONrHeadData b(nullptr);
    b.LoadFromStream(m);
    EXPECT_EQ(std::memcmp(b.Data(), h.Data(), 29), 0);
    EXPECT_EQ(b.NrLine().Count(), 2);
    EXPECT_EQ(b.EarthPoly().Count(), 1);
    EXPECT_EQ(b.GrdPolyRaw().Count(), 1);
    // A 28-byte record and one of 40 bytes.
    for (int n : {28, 40}) {
        std::vector<std::uint8_t> c(img.begin(), img.begin() + 5);
        // Overwrites the length in the copied header, so that the stream stays consistent with the
        // shortened or padded record built next.
        std::memcpy(c.data() + 1, &n, 4);
        c.insert(c.end(), img.begin() + 5, img.begin() + 5 + std::min(n, 29));
        // The padding is deliberately not zero: if the reader took it for the data that follows,
        // the line count checked below would not come out as 2.
        for (int k = 29; k < n; ++k)
            c.push_back(0xEE);
        c.insert(c.end(), img.begin() + 5 + 29, img.end());
        TMemoryStream s(c);
        TAONrHeadData r(nullptr);
        r.LoadFromStream(s);
        // The flag is the last of the 29 bytes, so the 28-byte record lacks it and it reads as
        // false, while the 40-byte record keeps it.
        EXPECT_EQ(bool(r.Data()->IsManualSetting), n == 40) << n;
        EXPECT_EQ(r.EarthDir(), 2);
        EXPECT_EQ(r.NrLine().Count(), 2);
    }
    // Without the earth-line block.
    TMemoryStream o;
    TAONrHeadData old(nullptr);
    old.Assign(h);
    // Emptied first, so that the block at the end of the stream has a known size of 8 bytes and
    // can be cut off whole.
    old.EarthPoly().Clear();
    old.SaveToStream(o);
    std::vector<std::uint8_t> c = o.Bytes();
    c.resize(c.size() - 8); // the empty earth-line block: length and count
    TMemoryStream os(c);
    TAONrHeadData r(nullptr);
    // A point already present shows that reading clears the earth line even when the stream has no
    // block for it.
    r.EarthPoly().AddPoint(9, 9, 0);
    r.LoadFromStream(os);
    EXPECT_EQ(r.EarthPoly().Count(), 0);
    EXPECT_EQ(r.NrLine().Count(), 2);
    // Prefixes and changed bytes of a list image.
    TAONrHeadList l(1);
    l.Add(5);
    l.Items(0)->Assign(h);
    TMemoryStream lm;
    l.SaveToStream(lm);
    const auto limg = lm.Bytes();
    for (std::size_t n = 0; n < limg.size(); n += 5) {
        TMemoryStream p(
            std::vector<std::uint8_t>(limg.begin(), limg.begin() + static_cast<std::ptrdiff_t>(n)));
        TAONrHeadList t(1);
        // Loading may succeed or raise EReadError. Any other exception type leaves the loop and
        // fails the test.
        try {
            t.LoadFromStream(p);
        } catch (const EReadError&) {
        }
    }
    for (std::size_t i = 0; i < limg.size(); i += 3) {
        auto x = limg;
        x[i] ^= 0x5A;
        TMemoryStream p(x);
        TAONrHeadList t(1);
        try {
            t.LoadFromStream(p);
        } catch (const EReadError&) {
        }
    }
}

TEST(AONrHead, ConfigurationSwitchesReplaceTheArguments) {
    TAONrHeadData h(nullptr);
    SetupHead(h, 1, mkMori, 1.0, 1, 4);
    // With this tier the slope ends at (7, -2) and the berm falls 2 m over its 4 m to (11, -4),
    // passing the ground at -3 at x = 9.
    h.Nori().ERSlpList()[0].Data()->nHeight = 2;
    h.Nori().ERSlpList()[0].Data()->kSlp = -50;
    TAOComConfig cfg;
    cfg.SetIsKInterGen(false);
    h.FOdnConfig = &cfg;
    // The berm meets the ground at -3; the configuration's switch keeps it
    // whole, so the chain does not end there.
    EXPECT_FALSE(h.CalcNrLine(Level(-3), nullptr, false, false, true));
    // The configuration serves a single calculation and is then detached, so it has to be set
    // again before each call it should govern. The next call follows its own argument, true, and
    // ends on the berm.
    EXPECT_EQ(h.FOdnConfig, nullptr);
    EXPECT_TRUE(h.CalcNrLine(Level(-3), nullptr, false, false, true));
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// The prepared ground answers as the plain crossing over the whole line.
TEST(AONrLine, PreparedGroundCrossesAsTheWholeLine) {
    std::uint32_t seed = 12345;
    // The 32-bit seed wraps on overflow, which is well defined for unsigned values. The upper 24
    // bits divided by 2^24 give a number from 0 up to but not including 1, the same sequence in
    // each run.
    auto rnd = [&] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    for (int round = 0; round < 300; ++round) {
        TMakePolyline g;
        // In every third round the steps range from -0.7 to 1.3, so the ground doubles back in x
        // and a search that relies on rising x would go wrong.
        const bool monotone = round % 3 != 0;
        double x = -20;
        for (int i = 0; i < 40; ++i) {
            x += monotone ? rnd() : rnd() * 2 - 0.7;
            g.AddPoint(x, rnd() * 6 - 3, 0);
        }
        if (round % 5 == 0)
            g.AddPoint(x, 1, 0); // a vertical step at the end
        // Built once the ground has all its points, then asked repeatedly.
        const TGroundIndex idx(g);
        for (int k = 0; k < 20; ++k) {
            const TPointX a(rnd() * 40 - 20, rnd() * 8 - 4, 0), b(rnd() * 40 - 20, rnd() * 8 - 4, 0);
            TMakePolyline seg;
            seg.AddPoint(a);
            seg.AddPoint(b);
            for (bool far : {false, true}) {
                TPointX p, q;
                const bool r1 = GetCrossPnt(&g, &seg, p, far);
                const bool r2 = idx.Cross(a, b, far, q);
                ASSERT_EQ(r1, r2) << round << " " << k;
                if (r1) {
                    // Compared exactly, not within a tolerance: the index has to choose the same
                    // crossing and arrive at the same digits.
                    EXPECT_EQ(p.dX, q.dX);
                    EXPECT_EQ(p.dY, q.dY);
                }
            }
        }
        // A segment that runs through a ground vertex.
        const TPointX v = g.GetPoint(10);
        TPointX p, q;
        TMakePolyline seg;
        seg.AddPoint(TPointX(v.dX, v.dY + 5, 0));
        seg.AddPoint(v);
        EXPECT_EQ(GetCrossPnt(&g, &seg, p, false), idx.Cross(seg.GetPoint(0), v, false, q));
    }
}

} // namespace
} // namespace kel
