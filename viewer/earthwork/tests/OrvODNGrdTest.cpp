/*
 * Checks the ground-line table and the earth-volume records that go with it, both kept by station.
 * The table holds one list of layers and, at each station, one polyline per layer, so the tests
 * change the layers and then read the polylines to see that the two still agree. Searches return a
 * flag and write an index, which on a miss is the place to insert. Stream tests save, load and
 * then reverse or shift the loaded copy, and they also feed damaged images to the loader.
 */
#include "viewer/earthwork/OrvODNGrd.h"

#include "core/base/Stream.h"
#include "engine/section/Genkyou.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

// Replaces the points of p instead of adding to them, so one polyline can be used again within a
// test.
void Line(TMakePolyline& p, std::initializer_list<std::pair<double, double>> pts) {
    p.Clear();
    for (auto [x, y] : pts)
        p.AddPoint(x, y, 0);
}

TEST(OrvODNGrd, LayersNamesAndCounts) {
    TOrvODNGrdData g;
    ASSERT_EQ(g.DosoCount(), 1);
    EXPECT_EQ(g.DosoName(0), "現況線");
    EXPECT_EQ(g.DosoFact(0), 1.0);
    // An empty name is replaced by one made from the layer's index.
    g.AddDoso("", 0);
    EXPECT_EQ(g.DosoName(1), "土層線1");
    g.SetDosoFact(1, 0.9);
    EXPECT_EQ(g.DosoFact(1), 0.9);
    g.AddDoso("砂", 1.2);
    g.AddDoso("礫", 1.1);
    const int s = g.AddSta(100);
    // One line per layer, layer 0 included: 1 + 3 = 4.
    EXPECT_EQ(g.Items(s).Count(), 4);
    EXPECT_TRUE(g.Items(s).IsAuto());
    g.AddSta(120);
    // A single point marks layer 3's line, so its move to index 2 can be seen after the deletion.
    Line(g.Items(0).GetPoly(3), {{0, 3}});
    g.DeleteDoso(2);
    for (int i = 0; i < g.Count(); ++i)
        EXPECT_EQ(g.Items(i).Count(), 3);
    EXPECT_EQ(g.Items(0).GetPoly(2).Count(), 1); // the lines of the kept layer moved with it
    EXPECT_THROW(g.Items(5), EListError);
}

TEST(OrvODNGrd, SetComDosoDeletesInsertsAndRenames) {
    TOrvODNGrdData g;
    g.AddDoso("a", 1);
    g.AddDoso("b", 2);
    g.AddDoso("c", 3);
    g.AddSta(0);
    // The x of each line is its layer index, which tells after the edit where a line came from.
    for (int k = 0; k < 4; ++k)
        Line(g.Items(0).GetPoly(k), {{double(k), 0}});
    TOrvODNGLDosoList edit;
    edit.Assign(g.Doso());
    // Must come before the edits: lines are matched by the positions layers had here, since a name
    // may change.
    edit.MakeIndex();
    edit.Delete(2);              // old layer 2 removed
    edit.Insert(1, "new", 5);    // a new layer at 1
    // The list is now layer 0, "new", "a", "c", so index 3 is old layer 3 again.
    edit.Items(3).SetName("C2"); // old layer 3 renamed
    g.SetComDoso(edit);
    ASSERT_EQ(g.DosoCount(), 4);
    EXPECT_EQ(g.Doso().Items(1).Name(), "new");
    EXPECT_EQ(g.Doso().Items(1).Fact(), 5);
    EXPECT_EQ(g.Doso().Items(2).Name(), "a");
    EXPECT_EQ(g.Doso().Items(3).Name(), "C2");
    const TOrvODNGLData& e = g.Items(0);
    ASSERT_EQ(e.Count(), 4);
    EXPECT_EQ(e.GetPoly(0).GetPoint(0).dX, 0);
    EXPECT_EQ(e.GetPoly(1).Count(), 0); // the new layer's line is empty
    EXPECT_EQ(e.GetPoly(2).GetPoint(0).dX, 1);
    EXPECT_EQ(e.GetPoly(3).GetPoint(0).dX, 3); // old layer 2's line went with it
}

TEST(OrvODNGrd, StationSearches) {
    TOrvODNGrdData g;
    for (double s : {100.015, 100.019, 120.0, 140.0})
        g.AddSta(s);
    int i = -5;
    // The looser search accepts a difference of 0.015 and gives the first of the two close
    // stations; IndexOfSta rejects the same value.
    EXPECT_TRUE(g.IndexOfStaSima(100.0, i));
    EXPECT_EQ(i, 0);
    EXPECT_FALSE(g.IndexOfSta(100.0, i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(g.IndexOfSta(120.000000005, i));
    EXPECT_EQ(i, 2);
    EXPECT_FALSE(g.IndexOfSta(130, i));
    // The insert position on a miss: 130 belongs before 140, and 140.1 below gives 4, the count.
    EXPECT_EQ(i, 3);
    EXPECT_FALSE(g.IndexOfSta(140.1, i));
    EXPECT_EQ(i, 4);
    EXPECT_TRUE(g.IndexOfSta2(140.05, 0.1, i));
    EXPECT_EQ(i, 3);
    EXPECT_FALSE(g.IndexOfSta2(99.99, 0.1, i)); // no tolerance before the first
    EXPECT_EQ(i, 0);
}

TEST(OrvODNGrd, ElevationAndGroundLine) {
    TOrvODNGrdData g;
    g.AddSta(0);
    TOrvODNGLData& e = g.Items(0);
    Line(e.GetPoly(0), {{-10, 5}, {0, 6}, {10, 5}});
    EXPECT_DOUBLE_EQ(e.CalcElevation(5), 5.5);
    EXPECT_DOUBLE_EQ(e.CalcElevation(-5), 5.5);
    // No segment brackets x = 11, so 99999.0 comes back in place of a height.
    EXPECT_EQ(e.CalcElevation(11), 99999.0);
    // A line that doubles back: at x >= 0 the latest bracketing segment, at
    // x < 0 the earliest.
    Line(e.GetPoly(0), {{-10, 0}, {10, 10}, {-10, 20}});
    // At x = 0 the two segments give 5 and 15, and the later one is taken. At x = -5 they give 2.5
    // and 17.5, and the earlier one is taken.
    EXPECT_DOUBLE_EQ(e.CalcElevation(0), 15);
    EXPECT_DOUBLE_EQ(e.CalcElevation(-5), 2.5);
    e.SetHanare(2);
    Line(e.GetPoly(0), {{0, 1}, {4, 1}});
    TMakePolyline p;
    e.GrdPoly(0, p, true);
    ASSERT_EQ(p.Count(), 4);
    // The offset 2 moves the stored x of 0 and 4 to -2 and 2; the true argument adds a point 1000
    // further out at each end, at the height of that end.
    const double want[4] = {-1002, -2, 2, 1002};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(p.GetPoint(k).dX, want[k]);
        EXPECT_EQ(p.GetPoint(k).dY, 1);
    }
    EXPECT_EQ(e.GrdPoly().Count(), 2);
    EXPECT_EQ(e.GrdPoly().GetPoint(0).dX, -2);
    EXPECT_DOUBLE_EQ(e.CalcElevation(-1), 1); // stored frame x = 1
    e.SetIsAuto(false);
    EXPECT_FALSE(e.IsAutoPoly());
    e.GetPoly(0).Clear();
    EXPECT_TRUE(e.IsAutoPoly());
}

TEST(OrvODNGrd, StreamReverseAndOldGround) {
    TOrvODNGrdData g;
    g.AddDoso("砂", 1.5);
    g.AddSta(10);
    g.AddSta(30);
    g.Items(1).SetHanare(3);
    g.Items(1).SetName("No.1");
    g.Items(1).SetIsAuto(false);
    Line(g.Items(1).GetPoly(0), {{-4, 1}, {6, 2}});
    TMemoryStream m;
    g.SaveToStream(m);
    const auto img = m.Bytes();
    m.SetPosition(0);
    TOrvODNGrdData b;
    b.LoadFromStream(m);
    ASSERT_EQ(b.Count(), 2);
    EXPECT_EQ(b.DosoName(1), "砂");
    EXPECT_EQ(b.Items(1).Name(), "No.1");
    EXPECT_FALSE(b.Items(1).IsAuto());
    EXPECT_EQ(b.Items(1).Hanare(), 3);
    EXPECT_EQ(b.Items(1).GetPoly(0).GetPoint(1).dY, 2);
    // A station s becomes 100 - s and the order turns round: 30 is now first at 70, and 10 is
    // second at 90. The offset changes sign, and the line is mirrored with its points reversed, so
    // (6, 2) comes first as (-6, 2).
    b.ReverseSta(0, 100);
    EXPECT_EQ(b.Items(0).Sta(), 70);
    EXPECT_EQ(b.Items(0).Hanare(), -3);
    EXPECT_EQ(b.Items(0).GetPoly(0).GetPoint(0).dX, -6);
    EXPECT_EQ(b.Items(0).GetPoly(0).GetPoint(0).dY, 2);
    b.ShiftSta(0, 5);
    EXPECT_EQ(b.Items(1).Sta(), 95);
    TGenkyou old;
    g.MakeOldGenkyou(old);
    ASSERT_EQ(old.Count(), 2);
    EXPECT_EQ(old.Getdata(1).sta(), 30);
    ASSERT_EQ(old.Getdata(1).GetData(0).Num(), 2);
    // The stored x is handed over as it is, without the entry's offset of 3.
    EXPECT_EQ(old.Getdata(1).GetData(0).GetData(0).Hanare, -4);
    // Prefixes and changed bytes: loaded or a read error.
    for (std::size_t n = 0; n < img.size(); ++n) {
        TMemoryStream p(std::vector<std::uint8_t>(img.begin(), img.begin() + static_cast<std::ptrdiff_t>(n)));
        TOrvODNGrdData t;
        // Any exception other than EReadError leaves the loop and fails the test.
        try {
            t.LoadFromStream(p);
        } catch (const EReadError&) {
        }
    }
    for (std::size_t i = 0; i < img.size(); ++i) {
        auto c = img;
        c[i] = 0xff;
        TMemoryStream p(c);
        TOrvODNGrdData t;
        try {
            t.LoadFromStream(p);
        } catch (const EReadError&) {
        }
    }
}

TEST(OrvODNDryou, SumsRoundingAndState) {
    TOrvODNDryouData d;
    EXPECT_TRUE(d.GetIsEnabled());
    d.SetIsNone(0, true);
    d.SetIsNone(1, true);
    EXPECT_FALSE(d.GetIsEnabled());
    // One enabled match line is enough to enable the record while both sides are set to none.
    d.GetMatchLine(1)->IsEnabled = 1;
    EXPECT_TRUE(d.GetIsEnabled());
    // Two fill polygons of 1.0004 m² each (1 × 1.0004 rectangles).
    for (int k = 0; k < 2; ++k) {
        TPolylineList& a = d.FillArea();
        Line(a.Items(a.Add()), {{0, 0}, {1, 0}, {1, 1.0004}, {0, 1.0004}});
    }
    EXPECT_NEAR(d.GetFillMenseki(), 2.0008, 1e-12);
    // Rounding the sum 2.0008 to three decimals would give 2.001; rounding each polygon first
    // gives 1.000 + 1.000.
    EXPECT_DOUBLE_EQ(d.GetFillMensekiRnd(), 2.0);
    // Asking for cut area 2 creates the ones before it too, hence the count of 3. Reading the area
    // of index 5 gives 0 and does not throw.
    TPolylineList& c = d.CutArea(2);
    Line(c.Items(c.Add()), {{0, 0}, {2, 0}, {2, 3}});
    EXPECT_EQ(d.CutCount(), 3);
    EXPECT_DOUBLE_EQ(d.GetCutMenseki(2), 3);
    EXPECT_EQ(d.GetCutMenseki(5), 0.0);
    TPolylineList& fl = d.FillLine(1);
    Line(fl.Items(fl.Add()), {{0, 0}, {3, 4}});
    EXPECT_DOUBLE_EQ(d.GetFillLen(1), 5);
    EXPECT_EQ(d.GetFillLen(0), 0);
    TPolylineList& cl = d.CutLine(0, 1);
    Line(cl.Items(cl.Add()), {{0, 0}, {0, 1.23456}});
    EXPECT_DOUBLE_EQ(d.GetCutLenRnd(0, 1), 1.235);
    EXPECT_EQ(d.GetCutLen(1, 1), 0);
    Line(d.OdnPoly(), {{-7, 0}, {8, 0}});
    d.GetMatchLine(0)->len = 2;
    d.GetMatchLine(1)->len = 3;
    // The length is added outward from the end of the ground line: -7 - 2 = -9 on side 0 and 8 + 3
    // = 11 on side 1.
    EXPECT_EQ(d.GetMLLen(0), -9);
    EXPECT_EQ(d.GetMLLen(1), 11);

    TOrvODNDryouData copy;
    copy.Assign(d);
    EXPECT_FALSE(copy.IsModified(d));
    EXPECT_DOUBLE_EQ(copy.GetCutMenseki(2), 3);
    EXPECT_EQ(copy.OdnPoly().Count(), 0); // working data is not stored
    copy.GetMatchLine(0)->len = 2.5;
    EXPECT_TRUE(copy.IsModified(d));

    // Stored without the area and line blocks.
    TMemoryStream m;
    // Field order is an Int32, the station, then a flag byte and a length for each side. The
    // loader accepts the end of the stream here.
    WriteValue(m, std::int32_t{0});
    WriteValue(m, 12.5);
    WriteValue(m, std::uint8_t{1});
    WriteValue(m, 4.0);
    WriteValue(m, std::uint8_t{0});
    WriteValue(m, 0.0);
    m.SetPosition(0);
    TOrvODNDryouData s;
    s.LoadFromStream(m);
    EXPECT_EQ(s.Sta(), 12.5);
    EXPECT_EQ(s.GetMatchLine(0)->IsEnabled, 1);
    // Unary plus yields a temporary value, so EXPECT_EQ binds no reference to the field itself.
    EXPECT_EQ(+s.GetMatchLine(0)->len, 4.0);
    EXPECT_EQ(s.FillArea().Count(), 0);
    EXPECT_EQ(s.CutCount(), 0);
}

TEST(OrvODNDryou, ListSearchReverseAndStream) {
    TOrvODNDryouList l;
    int i = 7;
    EXPECT_FALSE(l.IndexOfDryo(5, 1, i));
    for (double s : {10.0, 20.0, 30.0})
        l.Add(s);
    l.Items(0).GetMatchLine(0)->len = 1;
    TPolylineList& f = l.Items(0).FillLine(0);
    f.Add();
    struct Case {
        double sta, eps;
        bool found;
        // Compared only where found is true.
        int idx;
    };
    // The tolerance works on both sides of a station, also before the first: 9.5 finds 10 with 1
    // but not with 0.1. 31.5 is 1.5 past the last and misses.
    for (Case c :
         {Case{20, 0, true, 1}, Case{9.5, 1, true, 0}, Case{9.5, 0.1, false, 0}, Case{30.5, 1, true, 2},
          Case{31.5, 1, false, 3}, Case{20.4, 1, true, 1}, Case{25, 1, false, 2}, Case{29.6, 1, true, 2}}) {
        int k = -9;
        EXPECT_EQ(l.IndexOfDryo(c.sta, c.eps, k), c.found) << c.sta;
        if (c.found)
            EXPECT_EQ(k, c.idx) << c.sta;
    }
    // This search rejects a difference of 1e-9, where the ground table's IndexOfSta accepts 5e-9.
    EXPECT_FALSE(l.IndexOf(30.000000001, i));
    EXPECT_EQ(i, 3);
    TMemoryStream m;
    l.SaveToStream(m);
    m.SetPosition(0);
    TOrvODNDryouList b;
    b.LoadFromStream(m);
    ASSERT_EQ(b.Count(), 3);
    b.ReverseSta(0, 100);
    EXPECT_EQ(b.Items(0).Sta(), 70);
    EXPECT_EQ(b.Items(2).Sta(), 90);
    // Station 10 is now last at 90, and what was on side 0 is on side 1.
    EXPECT_EQ(+b.Items(2).GetMatchLine(1)->len, 1);
    EXPECT_EQ(b.Items(2).FillLine(1).Count(), 1);
    EXPECT_EQ(b.Items(2).FillLine(0).Count(), 0);
    // Moves station 10 to 0, so 10 is subtracted from each station.
    b.ShiftSta(10, 0);
    EXPECT_EQ(b.Items(0).Sta(), 60);
}

} // namespace
} // namespace kel
