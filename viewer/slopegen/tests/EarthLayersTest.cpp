#include "viewer/slopegen/EarthLayers.h"

#include "core/base/Stream.h"
#include "core/values/StaList.h"
#include "core/values/StaRange.h"
#include "platform/sys/KelError.h"
#include "viewer/slopegen/NorimenInfo.h"
#include "viewer/slopegen/OrvODNNorimen20.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <typeinfo>

namespace kel {
namespace {

// A definition of kind mk whose first slope row has gradient slp.
TAOEarth Def(int mk, double slp) {
    TAOEarth e;
    e.InitData(mk);
    e.ERSlpList().GetItems(0).Data()->nSlp = slp;
    return e;
}

double Slp(const TAOEarth& e) {
    return e.ERSlpList().GetItems(0).Data()->nSlp;
}

std::unique_ptr<TEarthInfoData> Entry(double sta, const TAOEarth& front, const TAOEarth* back = nullptr) {
    auto e = std::make_unique<TEarthInfoData>();
    e->FSta = sta;
    e->Earth().Assign(front);
    if (back)
        e->SetSeparate(*back, true);
    return e;
}

// A side with one layer list of kind mk; lines are added to a layer of it
// with their own edge points.
class LayerFixture : public ::testing::Test {
protected:
    TaoStdEarthList& List(int mk = 0) { return FSide.GetEarthList(mk); }
    TaoStdEarthData& Layer(TNrKdnType t, int num, int mk = 0) {
        TaoStdEarthData& d = List(mk).Add();
        d.InitData(0, mk, num, t);
        return d;
    }
    // A line at station sta from (sta, 0, z0) to (sta + dx, dy, z1).
    TaoStdEarthLine& Line(TaoStdEarthArea& a, double sta, double dx, double dy, double z0, double z1) {
        auto* p = new TAOExPoint(&FEdge);
        p->SetData(TPointX(sta, 0, z0), sta, 0, 1);
        FEdge.Add(p);
        TMakePolyline poly;
        poly.AddPoint(sta, 0, z0);
        poly.AddPoint(sta + dx, dy, z1);
        TaoStdEarthLine& l = a.Add();
        l.SetData(p, poly);
        return l;
    }
    // One enabled clip triangle on every strip of the area.
    static void Faces(TaoStdEarthArea& a) {
        a.LinkLines();
        for (int i = 0; i + 1 < a.Count(); ++i) {
            TaoStdEarthLine& l0 = a.Items(i);
            TaoStdEarthLine& l1 = a.Items(i + 1);
            TaoStdEarthLineFace& f = l0.Face().Add();
            f.AddTin(l0.First(), l0.Last(), l1.Last());
            f.AddTin(l0.First(), l1.Last(), l1.First());
            for (int k = 0; k < 2; ++k) {
                auto* c = new TaoVertexList(false);
                const TaoVertexList& o = f.AddrOrigin()[k];
                for (int v = 0; v < o.Count(); ++v)
                    c->AddItem(o.GetVertexRec(v));
                c->IsEnabled = true;
                f.AddClipPoly(c);
            }
        }
    }
    TOrvODNnorimenData FSide;
    TAOExPoints FEdge;
};

TEST_F(LayerFixture, FaceListLinksAndEmptyLists) {
    TaoStdEarthData& d = Layer(nkNori, 0);
    TaoStdEarthArea& a = d.EarthFace();
    for (int i = 0; i < 5; ++i)
        Line(a, 10.0 * i, 0, 3, 5, 4);
    a.NumberLines();
    TaoStdFaceList& f = a.Items(4).Face();
    f.FPrev = &a.Items(3);
    TMemoryStream m;
    f.SaveToStream(m, &List().Vertex());
    const std::vector<std::uint8_t>& b = m.Bytes();
    // An empty face in its block, the links 16 * 3 + 15 and 0, a block with count 0.
    TMemoryStream emptyFace;
    TaoStdEarthLineFace(nullptr).SaveToStream(emptyFace, nullptr);
    const std::size_t at = emptyFace.Bytes().size();
    ASSERT_EQ(b.size(), at + 4 + 4 + 4 + 4);
    std::uint32_t prev = 0, next = 1, cnt = 1;
    std::memcpy(&prev, &b[at], 4);
    std::memcpy(&next, &b[at + 4], 4);
    std::memcpy(&cnt, &b[at + 12], 4);
    EXPECT_EQ(prev, 63u);
    EXPECT_EQ(next, 0u);
    EXPECT_EQ(cnt, 0u);
    struct Case {
        std::uint32_t link;
        int line; // -1 none, -2 refused
    } cases[] = {{63, 3}, {15, 0}, {0, -1}, {62, -1}, {16 * 5 + 15, -2}, {0xFFFFFFFFu, -2}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> v = b;
        std::memcpy(&v[at], &c.link, 4);
        TaoStdFaceList r(&a.Items(4));
        TMemoryStream in(v);
        r.LoadFromStream(in, List().Vertex());
        EXPECT_EQ(r.Count(), 0);
        if (c.line == -2) {
            EXPECT_THROW(r.UpdateIOattrToAddr(), EReadError) << c.link;
            continue;
        }
        r.UpdateIOattrToAddr();
        EXPECT_EQ(r.FPrev, c.line < 0 ? nullptr : &a.Items(c.line)) << c.link;
    }
    // A list written before lists had more than one face: the block is
    // missing and the one face is taken.
    std::vector<std::uint8_t> old(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(at + 8));
    TaoStdFaceList r(&a.Items(4));
    TMemoryStream in(old);
    r.LoadFromStream(in, List().Vertex());
    EXPECT_EQ(r.Count(), 1);
}

TEST_F(LayerFixture, WallFlatAndOrdinaryStrips) {
    TaoStdEarthArea& a = Layer(nkNori, 0).EarthFace();
    struct Case {
        double h0, v0; // owner line: horizontal run and fall
        bool next;
        double h1, v1;
        double wall, flat;
        int result;
    } cases[] = {
        {0.5, 1, true, 1, 2, 1.0, 25, 1},   // both walls
        {0.5, 1, false, 0, 0, 1.0, 25, 0},  // a wall beside no next line
        {10, 2, true, 10, 2, 1.0, 25, 2},   // 20 % both: flat
        {10, 2, true, 10, 2, 1.0, 15, 0},   // not flat for 15 %
        {10, 0, false, 0, 0, 1.0, 25, 2},   // level, no next line: flat
        {1, 1, true, 0.999, 1, 1.0, 25, 0}, // H / V equal to the factor within 0.001
        {2, 1, true, 0.5, 1, 1.0, 25, 0},   // one wall only
    };
    for (const Case& c : cases) {
        a.Clear();
        Line(a, 0, c.h0, 0, 10, 10 - c.v0);
        if (c.next)
            Line(a, 10, c.h1, 0, 10, 10 - c.v1);
        a.LinkLines();
        EXPECT_EQ(a.Items(0).Face().IsKoubaiToType(c.wall, c.flat), c.result) << c.h0 << " " << c.h1;
    }
    a.Clear();
    Line(a, 0, 10, 0, 10, 10);
    a.LinkLines();
    EXPECT_EQ(a.Items(0).Face().KoubaiToEarthType(), mkFlat);
    a.Clear();
    Line(a, 0, 3, 0, 10, 6);
    Line(a, 10, 3, 0, 10, 6);
    a.LinkLines();
    EXPECT_EQ(a.Items(0).Face().KoubaiToEarthType(), mkMori);
    a.Clear();
    Line(a, 0, 3, 0, 6, 10);
    Line(a, 10, 3, 0, 6, 10);
    a.LinkLines();
    EXPECT_EQ(a.Items(0).Face().KoubaiToEarthType(), mkKiri);
}

TEST_F(LayerFixture, StripStationRange) {
    TaoStdEarthArea& a = Layer(nkNori, 0).EarthFace();
    Line(a, 100, 3, 0, 5, 4);
    Line(a, 120, 3, 0, 5, 4);
    a.LinkLines();
    const TaoStdFaceList& f = a.Items(0).Face();
    EXPECT_TRUE(f.IsInterSta(120.0000000005, 130));
    EXPECT_FALSE(f.IsInterSta(120.00001, 130));
    EXPECT_TRUE(f.IsInterSta(50, 99.9999999995));
    EXPECT_FALSE(f.IsInterSta(50, 99.999));
    EXPECT_FALSE(a.Items(1).Face().IsInterSta(0, 1000));
}

TEST_F(LayerFixture, LayerNames) {
    struct Case {
        int lr, mk, num;
        TNrKdnType t;
        const char* name;
    } cases[] = {{0, 0, 2, nkNori, "1007_左_盛土_2_法面"},
                 {1, 1, 1, nkKdn, "2005_右_切土_1_小段"},
                 {0, 1, 0, nkHogo, "1000_左_切土_0_保護路肩"},
                 {1, 0, 3, nkNone, "2009_右_盛土_3"}};
    for (const Case& c : cases) {
        FSide.SetLR(c.lr);
        TaoStdEarthData& d = Layer(c.t, c.num, c.mk);
        EXPECT_EQ(d.EarthFace().NrKdnName(), c.name);
    }
}

TEST_F(LayerFixture, OuterEdgeBreaksWhereLinesShareAnEndVertex) {
    TaoStdEarthArea& a = Layer(nkNori, 0).EarthFace();
    Line(a, 0, 3, 2, 5, 4);
    Line(a, 10, 3, 2, 5, 4);
    // The third line ends where the second ends, from another edge point.
    TaoStdEarthLine& third = Line(a, 20, -7, 2, 5, 4);
    ASSERT_EQ(third.Last(), a.Items(1).Last());
    Line(a, 30, 3, 2, 5, 4);
    TaoStdEarthLine& off = Line(a, 40, 3, 2, 5, 4);
    off.FIsDisablePnt = true;
    Line(a, 50, 3, 2, 5, 4);
    FEdge.SetData(0, 50);
    TAOExPointsList out;
    a.GetVertexList(out, out);
    ASSERT_EQ(out.Count(), 2);
    ASSERT_EQ(out.Items(0)->Count(), 2);
    EXPECT_DOUBLE_EQ(out.Items(0)->Items(1)->dSta, 10);
    EXPECT_DOUBLE_EQ(out.Items(0)->Items(1)->dx, 13);
    EXPECT_DOUBLE_EQ(out.Items(0)->Items(1)->dy, 2);
    EXPECT_DOUBLE_EQ(out.Items(0)->Items(1)->dz, 4);
    EXPECT_DOUBLE_EQ(out.Items(0)->ESta(), 50);
    // The second run starts at the third line's end point; the disabled
    // line adds nothing and does not break it.
    ASSERT_EQ(out.Items(1)->Count(), 3);
    EXPECT_DOUBLE_EQ(out.Items(1)->Items(0)->dSta, 20);
    EXPECT_DOUBLE_EQ(out.Items(1)->Items(1)->dSta, 30);
    EXPECT_DOUBLE_EQ(out.Items(1)->Items(2)->dSta, 50);
}

TEST_F(LayerFixture, EmptyAreaStream) {
    TaoStdEarthArea& a = Layer(nkKdn, 4, 1).EarthFace();
    TMemoryStream m;
    a.SaveToStream(m);
    const std::vector<std::uint8_t> expect{1, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 0};
    EXPECT_EQ(m.Bytes(), expect);
    TaoStdEarthArea r(nullptr, &List().Vertex());
    TMemoryStream in(m.Bytes());
    r.LoadFromStream(in);
    EXPECT_EQ(r.Count(), 0);
    EXPECT_EQ(r.mk(), 1);
    EXPECT_EQ(r.NrKdn(), 4);
    EXPECT_EQ(r.NrKdnType(), nkKdn);
    // Kinds outside the enumeration are refused.
    std::vector<std::uint8_t> bad = expect;
    bad[8] = 4;
    TMemoryStream bin(bad);
    EXPECT_THROW(r.LoadFromStream(bin), EReadError);
}

TEST_F(LayerFixture, OutlinesRangesAndBoundaryPoints) {
    TaoStdEarthData& d = Layer(nkNori, 0);
    TaoStdEarthArea& a = d.EarthFace();
    Line(a, 0, 0, 3, 5, 4);
    Line(a, 10, 0, 3, 5, 4);
    Line(a, 20, 0, 3, 5, 4);
    Faces(a);
    TaoVertexListList outer(true);
    ASSERT_TRUE(List().GetOuter(outer));
    ASSERT_EQ(outer.Count(), 1);
    EXPECT_EQ(outer[0].Count(), 6);
    TStaRange r;
    List().MakeEarthRange(r);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_DOUBLE_EQ(r[0].ssta(), 0);
    EXPECT_DOUBLE_EQ(r[0].esta(), 20);
    TStaRange en;
    a.CalcEnabledSta(en);
    ASSERT_EQ(en.Count(), 1);
    EXPECT_DOUBLE_EQ(en[0].esta(), 20);
    // The profile outline: station and height of every outline vertex.
    const TPolylineList& jsf = a.JsfPoly();
    ASSERT_EQ(jsf.Count(), 1);
    EXPECT_EQ(jsf[0].Count(), 6);
    // Clip lists are cached per key.
    TaoVertexListList& c1 = a.ClipList();
    EXPECT_EQ(c1.Count(), 4);
    EXPECT_EQ(&a.ClipList(), &c1);
    TaoFaceLoopList fl;
    a.AddFaceLoop(fl, false, 1);
    EXPECT_EQ(a.ClipList().Count(), 4);
}

TEST_F(LayerFixture, EarthInformationLookups) {
    TaoStdEarthData& d = Layer(nkNori, 0);
    TEarthInfoList& L = d.EarthInfoList();
    const TAOEarth a = Def(0, 1), b = Def(0, 2), bb = Def(0, 4), c = Def(0, 6);
    L.Add(Entry(0, a));
    L.Add(Entry(10, b, &bb));
    L.Add(Entry(20, c));
    struct Case {
        double sta;
        bool sep;
        double front, back;
    } cases[] = {{-5, false, 1, 0}, {0, false, 1, 0},  {0.000000001, false, 1, 0}, {5, false, 1.5, 0},
                 {10, true, 2, 4},  {15, false, 5, 0}, {25, false, 6, 0}};
    for (const Case& k : cases) {
        TAOEarth *f = nullptr, *bk = nullptr;
        EXPECT_EQ(L.FindStdEarthInfoCore(k.sta, f, bk), k.sep) << k.sta;
        EXPECT_DOUBLE_EQ(Slp(*f), k.front) << k.sta;
        if (k.sep) {
            EXPECT_DOUBLE_EQ(Slp(*bk), k.back);
        } else {
            EXPECT_EQ(bk, nullptr);
        }
    }
    int idx = 0;
    EXPECT_TRUE(L.FindSta(10.000000009, idx));
    EXPECT_EQ(idx, 1);
    EXPECT_FALSE(L.FindSta(10.00000002, idx));
    EXPECT_EQ(idx, 2);
    // A separate entry is written with two definitions and read back so.
    TEarthInfoList copy(&d);
    copy.Assign(L);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_TRUE(copy.Items(1).IsSeparate());
    EXPECT_FALSE(copy.Items(0).IsSeparate());
}

TEST_F(LayerFixture, EntriesOfOtherThanOneOrTwoDefinitionsAreRefused) {
    TaoStdEarthData& d = Layer(nkNori, 0);
    TEarthInfoData e;
    e.FSta = 3;
    e.Earth().Assign(Def(0, 1));
    TMemoryStream m;
    e.SaveToStream(m);
    for (const std::int32_t c : {0, 3, -1, 1}) {
        std::vector<std::uint8_t> b = m.Bytes();
        std::memcpy(&b[9], &c, 4);
        TEarthInfoData r;
        TMemoryStream in(b);
        if (c == 1) {
            r.LoadFromStream(in);
            EXPECT_DOUBLE_EQ(r.FSta, 3);
        } else {
            EXPECT_THROW(r.LoadFromStream(in), EReadError) << c;
        }
    }
    (void)d;
}

TEST_F(LayerFixture, RepeatedDefinitionsAreRemoved) {
    TaoStdEarthData& d = Layer(nkNori, 0);
    TEarthInfoList& L = d.EarthInfoList();
    const TAOEarth a = Def(0, 1), b = Def(0, 2);
    for (double s : {0.0, 10.0, 20.0, 30.0})
        L.Add(Entry(s, a));
    L.Add(Entry(40, a, &b));
    L.Add(Entry(50, b));
    L.Add(Entry(60, b));
    EXPECT_TRUE(L.DeleteDump());
    // 50 repeats the back definition of the separation at 40.
    ASSERT_EQ(L.Count(), 4);
    const double expect[4] = {0, 30, 40, 60};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(L.Items(i).FSta, expect[i]);
    EXPECT_FALSE(L.DeleteDump());
    TEarthInfoData e;
    e.Earth().Assign(a);
    EXPECT_FALSE(e.SetSeparate(a, true));
    EXPECT_FALSE(e.IsSeparate());
    EXPECT_TRUE(e.SetSeparate(b, true));
    EXPECT_EQ(e.Count(), 2);
}

TEST_F(LayerFixture, OverwritingASpan) {
    TaoStdEarthData& d = Layer(nkNori, 0);
    TEarthInfoList& L = d.EarthInfoList();
    const TAOEarth w = Def(0, 9);
    const auto fill = [&] {
        L.Clear();
        L.Add(Entry(0, Def(0, 1)));
        L.Add(Entry(10, Def(0, 2)));
        L.Add(Entry(20, Def(0, 3)));
        L.Add(Entry(30, Def(0, 4)));
    };
    // Both ends inside: the entries between go, separations keep the old
    // definitions outside the span.
    fill();
    L.AddEarthData(5, 25, w, true, true);
    ASSERT_EQ(L.Count(), 4);
    EXPECT_DOUBLE_EQ(L.Items(1).FSta, 5);
    EXPECT_DOUBLE_EQ(Slp(L.Items(1).GetEarths(0)), 1.5);
    EXPECT_DOUBLE_EQ(Slp(L.Items(1).GetEarths(1)), 9);
    EXPECT_DOUBLE_EQ(L.Items(2).FSta, 25);
    EXPECT_DOUBLE_EQ(Slp(L.Items(2).GetEarths(0)), 9);
    EXPECT_DOUBLE_EQ(Slp(L.Items(2).GetEarths(1)), 3.5);
    EXPECT_DOUBLE_EQ(L.Items(3).FSta, 30);
    // The whole list covered: two plain entries.
    fill();
    L.AddEarthData(-5, 40, w, true, true);
    ASSERT_EQ(L.Count(), 2);
    EXPECT_FALSE(L.Items(0).IsSeparate());
    EXPECT_DOUBLE_EQ(L.Items(1).FSta, 40);
    // From before the first entry to inside.
    fill();
    L.AddEarthData(-5, 15, w, true, true);
    ASSERT_EQ(L.Count(), 3);
    EXPECT_DOUBLE_EQ(L.Items(0).FSta, 15);
    EXPECT_DOUBLE_EQ(Slp(L.Items(0).GetEarths(1)), 2.5);
    // From inside to beyond the last.
    fill();
    L.AddEarthData(20, 45, w, true, false);
    ASSERT_EQ(L.Count(), 3);
    EXPECT_DOUBLE_EQ(L.Items(2).FSta, 20);
    EXPECT_DOUBLE_EQ(Slp(L.Items(2).GetEarths(0)), 3);
    EXPECT_DOUBLE_EQ(Slp(L.Items(2).GetEarths(1)), 9);
    // Wholly before the first entry.
    fill();
    L.AddEarthData(-9, -5, w, false, false);
    ASSERT_EQ(L.Count(), 5);
    EXPECT_DOUBLE_EQ(L.Items(0).FSta, -5);
    // A wall section: one slope row for the list's kind.
    fill();
    L.AddEarthData(12, 18, 0.3, 5.5, 1);
    ASSERT_EQ(L.Count(), 6);
    const TAOEarth& wall = L.Items(2).GetEarths(1);
    ASSERT_EQ(wall.ERSlpList().Count(), 1);
    EXPECT_DOUBLE_EQ(wall.ERSlpList().GetItems(0).Data()->nSlp, 0.3);
    EXPECT_DOUBLE_EQ(wall.ERSlpList().GetItems(0).Data()->nHeight, 5.5);
    EXPECT_EQ(wall.ERSlpList().GetItems(0).Data()->nMode, 1);
    EXPECT_FALSE(wall.IsHogo());
}

TEST_F(LayerFixture, CombinedDefinitionUpToATier) {
    TaoStdEarthData& h = Layer(nkHogo, 0);
    TAOEarth hogo = Def(0, 0);
    hogo.Hogo().Data()->IsHogo = true;
    hogo.Hogo().Data()->dWidth = 0.75;
    h.EarthInfoList().Add(Entry(0, hogo));
    for (int t = 0; t < 2; ++t) {
        TaoStdEarthData& n = Layer(nkNori, t);
        n.EarthInfoList().Add(Entry(0, Def(0, 1.5 + t)));
        TaoStdEarthData& k = Layer(nkKdn, t);
        TAOEarth berm = Def(0, 0);
        berm.ERSlpList().GetItems(0).Data()->kWidth = 1 + t;
        berm.ERSlpList().GetItems(0).Data()->kSlp = 0.05;
        k.EarthInfoList().Add(Entry(0, berm));
    }
    TAOEarth out;
    List().GetEarthData(out, 0, true, 0);
    EXPECT_TRUE(out.IsHogo());
    EXPECT_DOUBLE_EQ(out.Hogo().Data()->dWidth, 0.75);
    ASSERT_EQ(out.ERSlpList().Count(), 1);
    EXPECT_DOUBLE_EQ(Slp(out), 1.5);
    EXPECT_DOUBLE_EQ(out.ERSlpList().GetItems(0).Data()->kWidth, 1);
    List().GetEarthData(out, 0, true, -1);
    ASSERT_EQ(out.ERSlpList().Count(), 2);
    EXPECT_DOUBLE_EQ(out.ERSlpList().GetItems(1).Data()->nSlp, 2.5);
    EXPECT_DOUBLE_EQ(out.ERSlpList().GetItems(1).Data()->kWidth, 2);
    // The unrounded shoulder pads to the asked tier.
    FSide.MstNorimen().Clear();
    FSide.MstNorimen().Add();
    List().GetEarthDataNormalHogo(out, 0, true, 3);
    EXPECT_EQ(out.ERSlpList().Count(), 4);
    EXPECT_DOUBLE_EQ(out.ERSlpList().GetItems(3).Data()->nSlp, 2.5);
    List().DeleteItemsOfType(nkKdn);
    ASSERT_EQ(List().Count(), 3);
    EXPECT_EQ(List().Items(2).FNrKdnType, nkNori);
    EXPECT_EQ(List().Items(2).FNrKdnNum, 1);
}

TEST_F(LayerFixture, DivisionStations) {
    FSide.HogoRound().SetLen(1);
    FSide.HogoRound().AddData(12, 14, 0);
    TAOPtnStdNoriData* r = FSide.PtnNorimen().GetItems(FSide.PtnNorimen().Add(0, 10));
    r->SetDispIsEarthRound(1, true);
    r->SetDispEarthRoundLen(1, 6);
    TStaList s;
    List().MakeDivStaList(s);
    // Rounding 11, 15, 12, 14; row ends 0 and 10, the rounding station 4 and
    // between 4 and 10 the middle 7 only (5 and 9 lie within 1 of the ends).
    const double expect[] = {0, 4, 7, 10, 11, 12, 14, 15};
    ASSERT_EQ(s.Count(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(s[i], expect[i]);
    EXPECT_TRUE(s.Kinds(0).Bits == 4u);
}

TEST_F(LayerFixture, WallReplacement) {
    FSide.MstNorimen().Clear();
    TAOWallEarth_Rec* wall = FSide.MstNorimen().GetItems(FSide.MstNorimen().Add()).GetEarth(0).WallEarth();
    wall->IsWall = true;
    wall->Slope = 0.3;
    wall->Height = 6;
    wall->Depth = 0.5;
    // Tier 0: enabled strips 0-9.99 and 20-30; tier 1: 50-60 and 70-80,
    // which a range of tier 2 (75-90) overlaps.
    const double t0[] = {0, 9.99}, t0b[] = {20, 30}, t1[] = {50, 60}, t1b[] = {70, 80}, t2[] = {75, 90};
    const auto tier = [&](int n, std::vector<const double*> ranges) {
        TaoStdEarthData& d = Layer(nkNori, n);
        Layer(nkKdn, n);
        if (n < 2) {
            d.EarthInfoList().Add(Entry(0, Def(0, 1.8)));
            d.EarthInfoList().Add(Entry(100, Def(0, 1.8)));
        }
        TaoStdEarthArea& a = d.EarthFace();
        for (const double* r : ranges) {
            const int first = a.Count();
            Line(a, r[0], 0, 3, 5, 4);
            Line(a, r[1], 0, 3, 5, 4);
            a.LinkLines();
            TaoStdEarthLine& l0 = a.Items(first);
            TaoStdEarthLine& l1 = a.Items(first + 1);
            TaoStdEarthLineFace& f = l0.Face().Add();
            auto* c = new TaoVertexList(false);
            c->AddItem(l0.First());
            c->AddItem(l0.Last());
            c->AddItem(l1.Last());
            c->IsEnabled = true;
            f.AddClipPoly(c);
        }
        return &d;
    };
    TaoStdEarthData* d0 = tier(0, {t0, t0b});
    TaoStdEarthData* d1 = tier(1, {t1, t1b});
    TaoStdEarthData* d2 = tier(2, {t2});
    int idx = -1;
    ASSERT_TRUE(List().ReplaeEarthWall(idx));
    EXPECT_EQ(idx, 0);
    // Tier 0: only 20-30 (exactly 10) is replaced, the old definition kept
    // outside it.
    TEarthInfoList& e0 = d0->EarthInfoList();
    ASSERT_EQ(e0.Count(), 4);
    EXPECT_DOUBLE_EQ(e0.Items(1).FSta, 20);
    EXPECT_DOUBLE_EQ(e0.Items(2).FSta, 30);
    EXPECT_DOUBLE_EQ(Slp(e0.Items(1).GetEarths(0)), 1.8);
    EXPECT_DOUBLE_EQ(Slp(e0.Items(1).GetEarths(1)), 0.3);
    EXPECT_DOUBLE_EQ(e0.Items(1).GetEarths(1).ERSlpList().GetItems(0).Data()->nHeight, 5.5);
    EXPECT_DOUBLE_EQ(Slp(e0.Items(2).GetEarths(0)), 0.3);
    EXPECT_DOUBLE_EQ(Slp(e0.Items(2).GetEarths(1)), 1.8);
    // Tier 1 keeps 50-60; 70-80 went to the later tier 2.
    TEarthInfoList& e1 = d1->EarthInfoList();
    ASSERT_EQ(e1.Count(), 4);
    EXPECT_DOUBLE_EQ(e1.Items(1).FSta, 50);
    EXPECT_DOUBLE_EQ(e1.Items(2).FSta, 60);
    // An empty earth information list takes the span alone.
    ASSERT_EQ(d2->EarthInfoList().Count(), 2);
    EXPECT_DOUBLE_EQ(d2->EarthInfoList().Items(0).FSta, 75);
    EXPECT_EQ(FSide.ReplaeEarthWall(1), 0);
}

TEST_F(LayerFixture, AutomaticFinderEntries) {
    // Style 0 (the list's own) and style 1 with fill gradient 1.
    FSide.MstNorimen().Clear();
    FSide.MstNorimen().Add();
    FSide.MstNorimen().GetItems(FSide.MstNorimen().Add()).GetEarth(0).ERSlpList().GetItems(0).Data()->nSlp =
        1;
    const double own = Slp(FSide.MstNorimen().GetItems(0).GetEarth(0));
    ASSERT_NE(own, 1);
    TAOPtnStdNoriData* r = FSide.PtnNorimen().GetItems(FSide.PtnNorimen().Add(0, 10));
    r->SetDataIndex(1);
    r->SetDispIsEarthRound(1, true);
    r->SetDispEarthRoundLen(1, 4);
    TaoStdEarthData& d = Layer(nkNori, 0);
    TEarthInfoList& L = d.EarthInfoList();
    L.FIsEndEarth = true;
    TAOEarth *f = nullptr, *b = nullptr;
    // Inside the row's core: its style, one entry, reduced to the tier's row.
    EXPECT_FALSE(L.FindStdEarthAutoCore(3, f, b));
    ASSERT_EQ(L.Count(), 1);
    EXPECT_DOUBLE_EQ(Slp(L.Items(0).Earth()), 1);
    EXPECT_EQ(L.Items(0).Earth().ERSlpList().Count(), 1);
    // Inside the end rounding zone 6-10: interpolated, no entry.
    EXPECT_FALSE(L.FindStdEarthAutoCore(8, f, b));
    EXPECT_EQ(L.Count(), 1);
    EXPECT_DOUBLE_EQ(Slp(*f), (1 + own) / 2);
    // At the zone's start an entry of the row's style.
    EXPECT_FALSE(L.FindStdEarthAutoCore(6, f, b));
    ASSERT_EQ(L.Count(), 2);
    EXPECT_DOUBLE_EQ(L.Items(1).FSta, 6);
    EXPECT_DOUBLE_EQ(Slp(L.Items(1).Earth()), 1);
    // Outside every row: the list's own style.
    EXPECT_FALSE(L.FindStdEarthAutoCore(50, f, b));
    ASSERT_EQ(L.Count(), 3);
    EXPECT_DOUBLE_EQ(Slp(L.Items(2).Earth()), own);
}

TEST_F(LayerFixture, WallsOfAttachFaces) {
    for (const double above : {0.5, 0.0}) {
        List().Clear();
        TaoStdEarthArea& a = Layer(nkHogo, 0).EarthFace();
        // A level strip at height 10 between stations 0 and 10.
        Line(a, 0, 0, 3, 10, 10);
        Line(a, 10, 0, 3, 10, 10);
        Faces(a);
        // A curb over its middle, `above` over the strip.
        TMakePolyline curb;
        const double z = 10 + above;
        curb.AddPoint(1, 1, z);
        curb.AddPoint(9, 1, z);
        curb.AddPoint(9, 2, z);
        curb.AddPoint(1, 2, z);
        TaoStdEarthLine& l0 = a.Items(0);
        l0.SetAttachLine(curb);
        auto* loop = new TaoVertexList(false);
        for (TVertexItem* v : l0.AttachLine())
            loop->AddItem(v);
        loop->IsEnabled = true;
        l0.MutableAttachFace().Add().AddClipPoly(loop);
        TPolylineList walls;
        a.MakeAttachWall(walls);
        if (above == 0.0) {
            // Ends on the faces: no wall.
            EXPECT_EQ(walls.Count(), 0);
            continue;
        }
        // Four sides of two triangles each, from the curb down to the strip.
        ASSERT_EQ(walls.Count(), 8);
        for (int i = 0; i < walls.Count(); ++i) {
            ASSERT_EQ(walls[i].Count(), 3);
            double lo = 1e9, hi = -1e9;
            for (int k = 0; k < 3; ++k) {
                lo = std::min(lo, walls[i][k].dZ);
                hi = std::max(hi, walls[i][k].dZ);
            }
            EXPECT_DOUBLE_EQ(lo, 10);
            EXPECT_DOUBLE_EQ(hi, 10.5);
        }
    }
}

TEST_F(LayerFixture, LoopListsPerFaceBand) {
    TaoStdEarthArea& a = Layer(nkNori, 0).EarthFace();
    for (int i = 0; i < 4; ++i)
        Line(a, 10.0 * i, 0, 3, 5, 4);
    a.Items(2).FIsSeparate = true;
    Faces(a);
    std::vector<std::unique_ptr<TaoVertexListList>> bands;
    a.GetClipSeparateList(-1, bands);
    // The strip before the separated line is left out and ends the band.
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0]->Count(), 2);
    EXPECT_EQ(bands[1]->Count(), 2);
    EXPECT_EQ(&(*bands[1])[0], &a.Items(2).Face().Items(0).AddrClipData()[0]);
    // A falling tier is fill: none of its strips is cut.
    bands.clear();
    a.GetClipSeparateList(1, bands);
    EXPECT_TRUE(bands.empty());
    a.GetClipSeparateListAsc(bands);
    EXPECT_TRUE(bands.empty());
}

// --- the stream form against its value-by-value definition ---

std::uint32_t RefLink(const TaoStdEarthLine* l) {
    return l ? static_cast<std::uint32_t>(l->FIOattr) * 16u + 15u : 0u;
}

// A face list as the stream form defines it: the first face (a fresh empty
// one for an empty list), the links, and a block of the count and the
// further faces, each value written on its own.
void RefSaveFaces(TStream& S, const TaoStdFaceList& L) {
    if (L.Count() == 0)
        TaoStdEarthLineFace(nullptr).SaveToStream(S, nullptr);
    else
        L.Items(0).SaveToStream(S, nullptr);
    WriteValue(S, RefLink(L.FPrev));
    WriteValue(S, RefLink(L.FNext));
    WriteBlock(S, [&](TStream& B) {
        WriteValue(B, static_cast<std::int32_t>(L.Count()));
        for (int i = 1; i < L.Count(); ++i)
            L.Items(i).SaveToStream(B, nullptr);
    });
}

void RefSaveLine(TStream& S, const TaoStdEarthLine& l) {
    WriteBoolean(S, l.FIsSeparate);
    WriteBoolean(S, l.IsDmyPnt());
    WriteBoolean(S, l.FIsDisablePnt);
    WriteBoolean(S, l.FInterMode);
    if (l.IsDmyPnt()) {
        WriteValue(S, l.Pnt()->Owner() ? l.Pnt()->Owner()->Attr : std::int32_t{-1});
        WriteBlock(S, [&](TStream& B) { l.Pnt()->SaveToStream(B); });
    } else {
        WriteValue(S, l.Pnt() ? l.Pnt()->Attr : std::int32_t{-1});
    }
    WriteValue(S, static_cast<std::int32_t>(l.Vertices().size()));
    for (const TVertexItem* v : l.Vertices())
        WriteValue(S, static_cast<std::int32_t>(v->Attr));
    RefSaveFaces(S, l.Face());
    WriteValue(S, static_cast<std::int32_t>(l.AttachLine().size()));
    for (const TVertexItem* v : l.AttachLine())
        WriteValue(S, static_cast<std::int32_t>(v->Attr));
    RefSaveFaces(S, l.AttachFace());
}

// The face count block read as the stream form defines it: a checked block
// of the count and the further faces. -1 when refused, else the faces kept.
int RefLoadFaceCount(TStream& S, TDicVertexList& d) {
    try {
        TaoStdEarthLineFace first(nullptr);
        first.LoadFromStream(S, d);
        std::uint32_t prev = 0, next = 0;
        ReadValue(S, prev);
        ReadValue(S, next);
        if (IsStreamEnd(S))
            return 1;
        int kept = 0;
        ReadBlockChecked(S, [&](TStream& B) {
            std::int32_t c = 0;
            ReadValue(B, c);
            if (c < 0 || (c > 0 && c - 1 > BytesLeft(B) / 4))
                throw EReadError("count");
            for (std::int32_t i = 1; i < c; ++i) {
                TaoStdEarthLineFace f(nullptr);
                f.LoadFromStream(B, d);
            }
            kept = c;
        });
        return kept;
    } catch (const EReadError&) {
        return -1;
    }
}

// Every loop of a face as flags and coordinates, the four lists apart.
std::vector<double> FaceValues(const TaoStdEarthLineFace& f) {
    std::vector<double> out;
    for (const TaoVertexListList* set :
         {&f.AddrOrigin(), &f.AddrClipData(), &f.AddrRemoveData(), &f.AddrExClipData()}) {
        out.push_back(-1.0 - set->Count());
        for (int i = 0; i < set->Count(); ++i) {
            const TaoVertexList& l = (*set)[i];
            out.push_back(l.IsEnabled ? 1.0 : 0.0);
            for (int k = 0; k < l.Count(); ++k)
                out.insert(out.end(), {l.GetVertexRec(k)->Vertex.x, l.GetVertexRec(k)->Vertex.y,
                                       l.GetVertexRec(k)->Vertex.z});
        }
    }
    out.insert(out.end(), {double(f.IsRemove()), double(f.IsClip()), double(f.IsExData())});
    return out;
}

// A line as the values a reader must give back: switches, point, vertices,
// and per face list its links (line index, -1 none) and faces.
std::vector<double> LineValues(const TaoStdEarthArea& a, const TaoStdEarthLine& l) {
    const auto index = [&](const TaoStdEarthLine* x) {
        for (int i = 0; i < a.Count(); ++i)
            if (&a.Items(i) == x)
                return double(i);
        return -1.0;
    };
    std::vector<double> out{double(l.FIsSeparate), double(l.IsDmyPnt()), double(l.FIsDisablePnt),
                            double(l.FInterMode), l.Pnt() ? l.Pnt()->dSta : -1e9};
    for (const TVertexRow* vs : {&l.Vertices(), &l.AttachLine()}) {
        out.push_back(double(vs->size()));
        for (const TVertexItem* v : *vs)
            out.insert(out.end(), {v->Vertex.x, v->Vertex.y, v->Vertex.z});
    }
    for (const TaoStdFaceList* fl : {static_cast<const TaoStdFaceList*>(&l.Face()), &l.AttachFace()}) {
        out.insert(out.end(), {index(fl->FPrev), index(fl->FNext), double(fl->Count())});
        for (int i = 0; i < fl->Count(); ++i) {
            const std::vector<double> f = FaceValues(fl->Items(i));
            out.insert(out.end(), f.begin(), f.end());
        }
    }
    return out;
}

// A side of one layer whose lines cover the stream's cases: strips of one
// face, of none and of several, an attach line with its faces, a made
// point, switches on and off. The attach lists of the lines without attach
// lines are linked as the face lists are, or (AAttachLinked false) left
// unlinked as the generator leaves them.
struct StreamSide {
    TOrvODNnorimenData Side;
    explicit StreamSide(bool AAttachLinked = true) {
        Side.InitData();
        TAOExPoints* e = Side.RefPoint().NewPoints();
        for (int i = 0; i < 6; ++i) {
            auto* p = new TAOExPoint(e);
            p->SetData(TPointX(100.0 + 2 * i, 50.0, 10.0 + 0.1 * i), 2.0 * i, 0, 1.5);
            e->Add(p);
        }
        e->SetData(0, 10);
        TaoStdEarthList& L = Side.GetEarthList(0);
        TaoStdEarthData& d = L.Add();
        d.InitData(0, 0, 0, nkNori);
        d.SetVertexList(Side.RefPoint());
        TaoStdEarthArea& a = d.EarthFace();
        TAOExPoints& pts = *d.PointsList().Items(0);
        for (int i = 0; i < pts.Count(); ++i) {
            TMakePolyline poly;
            const TAOExPoint* p = pts.Items(i);
            poly.AddPoint(p->dx, p->dy, p->dz);
            poly.AddPoint(p->dx, p->dy + 4, p->dz - 2);
            poly.AddPoint(p->dx, p->dy + 7, p->dz - 3.5);
            if (i == 4) // numbers written in more than one piece
                for (int k = 0; k < 130; ++k)
                    poly.AddPoint(p->dx, p->dy + 8 + 0.25 * k, p->dz - 4 - 0.1 * k);
            TaoStdEarthLine& l = a.Add();
            if (i == 3) {
                auto made = std::make_unique<TAOExPoint>(&pts);
                made->SetData(TPointX(p->dx + 0.5, p->dy, p->dz), p->dSta + 0.5, 0, 1.5);
                l.SetDataDmy(made.release(), poly);
            } else {
                l.SetData(pts.Items(i), poly);
            }
            l.FIsSeparate = i == 2;
            l.FIsDisablePnt = i == 4;
            l.FInterMode = i != 1;
        }
        TMakePolyline attach;
        attach.AddPoint(pts.Items(1)->dx, pts.Items(1)->dy - 1, pts.Items(1)->dz);
        attach.AddPoint(pts.Items(1)->dx, pts.Items(1)->dy - 2, pts.Items(1)->dz - 1);
        a.Items(1).SetAttachLine(attach);
        a.LinkLines();
        const int faces[] = {1, 3, 0, 1, 2}; // per strip; the last line has none
        for (int i = 0; i + 1 < a.Count(); ++i) {
            TaoStdEarthLine& l0 = a.Items(i);
            TaoStdEarthLine& l1 = a.Items(i + 1);
            for (int f = 0; f < faces[i]; ++f) {
                TaoStdEarthLineFace& face = l0.Face().Add();
                face.AddTin(l0.First(), l0.Last(), l1.Last());
                face.AddTin(l0.First(), l1.Last(), l1.First());
                auto* c = new TaoVertexList(false);
                for (TVertexItem* v : {l0.First(), l0.Items(1), l1.Items(1), l1.First()})
                    c->AddItem(v);
                c->IsEnabled = f % 2 == 0;
                face.AddClipPoly(c);
                if (f == 2)
                    face.AddExClipPoly_Copy(face.AddrOrigin()[0]);
            }
        }
        TaoStdEarthLine& l = a.Items(1);
        TaoStdEarthLineFace& af = l.MutableAttachFace().Add();
        af.AddTin(l.AttachLine()[0], l.AttachLine()[1], l.First());
        l.MutableAttachFace().Add().AddTin(l.AttachLine()[1], l.First(), l.Last());
        l.MutableAttachFace().FPrev = nullptr; // an attach list linked one way only
        if (!AAttachLinked)
            for (int i = 0; i < a.Count(); ++i)
                if (i != 1)
                    a.Items(i).MutableAttachFace().FPrev = a.Items(i).MutableAttachFace().FNext = nullptr;
    }
};

// Lines whose attach lists are linked and lines whose are not: a line read
// holds an attach side only when its attach part is not the empty one
// (no attach vertex, no face, no link), and every line writes the bytes it
// was read from, as one holding an empty attach side does.
TEST(EarthLayerStream, LinesWriteTheValueByValueBytesAndReadBack) {
    for (const bool linked : {true, false}) {
        SCOPED_TRACE(linked ? "attach lists linked" : "attach lists unlinked");
        StreamSide s(linked);
        TMemoryStream all;
        s.Side.SaveToStream(all); // numbers vertices, points and lines
        const TaoStdEarthArea& a = s.Side.GetEarthList(0).Items(0).EarthFace();
        ASSERT_EQ(a.Count(), 6);
        for (int i = 0; i < a.Count(); ++i) {
            TMemoryStream ours, ref;
            a.Items(i).SaveToStream(ours);
            RefSaveLine(ref, a.Items(i));
            EXPECT_EQ(ours.Bytes(), ref.Bytes()) << "line " << i;
        }
        TOrvODNnorimenData r;
        TMemoryStream in(all.Bytes());
        r.LoadFromStream(in);
        TaoStdEarthArea& b = r.GetEarthList(0).Items(0).EarthFace();
        ASSERT_EQ(b.Count(), a.Count());
        for (int i = 0; i < a.Count(); ++i) {
            EXPECT_EQ(LineValues(b, b.Items(i)), LineValues(a, a.Items(i))) << "line " << i;
            // The made point's line reads through the stream reader, which
            // keeps the attach side it read.
            EXPECT_EQ(b.Items(i).HasAttach(), linked || i == 1 || i == 3) << "line " << i;
        }
        TMemoryStream again;
        r.SaveToStream(again);
        EXPECT_EQ(again.Bytes(), all.Bytes());
        // An attach side made and left empty writes what none writes.
        for (int i = 0; i < b.Count(); ++i)
            b.Items(i).MutableAttachFace();
        TMemoryStream made;
        r.SaveToStream(made);
        EXPECT_EQ(made.Bytes(), all.Bytes());
    }
}

// The count block of a face list, altered: length, count and what follows;
// the reader keeps the faces the value-by-value reading keeps, refuses
// what it refuses and stops where it stops.
TEST(EarthLayerStream, FaceCountBlocksReadAsTheCheckedBlock) {
    StreamSide s;
    TMemoryStream all;
    s.Side.SaveToStream(all);
    TaoStdEarthList& L = s.Side.GetEarthList(0);
    const TaoStdEarthArea& a = L.Items(0).EarthFace();
    TMemoryStream one;
    a.Items(0).Face().SaveToStream(one, &L.Vertex());
    const std::vector<std::uint8_t> b = one.Bytes();
    const std::size_t at = b.size() - 8; // the block's length, then the count
    TMemoryStream dictBytes;
    L.Vertex().BeginSaveStream(dictBytes);
    struct Case {
        std::uint32_t len;
        std::int32_t count;
        std::vector<std::uint8_t> tail; // bytes after the count
    } cases[] = {{4, 1, {}},           {4, 0, {}},           {4, -1, {}},          {4, 2, {}},
                 {4, 1, {9, 9, 9, 9}}, {8, 1, {0, 0, 0, 0}}, {8, 2, {0, 0, 0, 0}}, {5, 1, {7}},
                 {6, 1, {7}},          {3, 1, {}},           {0, 1, {}},           {4, 0x7FFFFFFF, {}}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> v(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(at));
        v.resize(at + 8);
        std::memcpy(&v[at], &c.len, 4);
        std::memcpy(&v[at + 4], &c.count, 4);
        v.insert(v.end(), c.tail.begin(), c.tail.end());
        // Cut short as well: the count's bytes missing in part.
        for (std::size_t cut : {std::size_t{0}, std::size_t{2}, std::size_t{6}}) {
            std::vector<std::uint8_t> w(v.begin(),
                                        v.end() - static_cast<std::ptrdiff_t>(std::min(cut, v.size())));
            int got = 0, want = 0;
            int64_t endGot = -1, endWant = -2;
            {
                TDicVertexList d(8, true);
                TMemoryStream ds(dictBytes.Bytes());
                d.BeginLoadStream(ds);
                TMemoryStream in(w);
                TaoStdFaceList r(nullptr);
                try {
                    r.LoadFromStream(in, d);
                    got = r.Count();
                    endGot = in.Position();
                } catch (const EReadError&) {
                    got = -1;
                }
                d.EndLoadStream();
            }
            {
                TDicVertexList d(8, true);
                TMemoryStream ds(dictBytes.Bytes());
                d.BeginLoadStream(ds);
                TMemoryStream in(w);
                want = RefLoadFaceCount(in, d);
                endWant = want < 0 ? -1 : in.Position();
                d.EndLoadStream();
            }
            EXPECT_EQ(got, want) << c.len << " " << c.count << " cut " << cut;
            if (want >= 0)
                EXPECT_EQ(endGot, endWant) << c.len << " " << c.count << " cut " << cut;
        }
    }
}

// What reading one line's block gives: the line's values, the dictionary's
// keys in the order the reading entered them, or the error raised.
struct LineReading {
    std::vector<double> values;
    std::vector<double> keys;
    std::string error;
    bool operator==(const LineReading& o) const {
        return values == o.values && keys == o.keys && error == o.error;
    }
};

// A line's block read into line 2 of a fresh six-line area whose dictionary
// and layer points are open as a side's reading leaves them, through the
// stream reader (bytes in memory) or from the bytes themselves.
LineReading ReadLineBlock(const std::vector<std::uint8_t>& AData, const std::vector<std::uint8_t>& ADict,
                          const std::vector<std::uint8_t>& APoints, bool AFromMemory) {
    LineReading out;
    TOrvODNnorimenData side;
    side.InitData();
    TaoStdEarthList& L = side.GetEarthList(0);
    TaoStdEarthData& d = L.Add();
    d.InitData(0, 0, 0, nkNori);
    TMemoryStream ds(ADict), ps(APoints);
    L.Vertex().BeginLoadStream(ds);
    d.PointsList().BeginLoadStream(ps);
    TaoStdEarthArea& a = d.EarthFace();
    for (int i = 0; i < 6; ++i)
        a.Add();
    TaoStdEarthLine& l = a.Items(2);
    try {
        if (AFromMemory) {
            l.LoadFromBytes(AData.data(), static_cast<std::int64_t>(AData.size()));
        } else {
            TMemoryStream in(AData);
            l.LoadFromStream(in);
        }
        l.Face().UpdateIOattrToAddr();
        if (TaoStdFaceList* attach = l.AttachFaceIfAny())
            attach->UpdateIOattrToAddr();
        out.values = LineValues(a, l);
    } catch (const std::exception& e) {
        out.error = std::string(typeid(e).name()) + ": " + e.what();
    }
    for (const TPointX& k : L.Vertex().Keys())
        out.keys.insert(out.keys.end(), {k.dX, k.dY, k.dZ});
    d.PointsList().EndLoadStream();
    L.Vertex().EndLoadStream();
    return out;
}

// Every line's block, whole, cut short at every length and with each byte
// altered: reading the bytes in memory gives what the stream reader gives.
TEST(EarthLayerStream, LinesReadFromMemoryAsFromTheStream) {
    for (const bool linked : {true, false}) {
        SCOPED_TRACE(linked ? "attach lists linked" : "attach lists unlinked");
        StreamSide s(linked);
        TMemoryStream all;
        s.Side.SaveToStream(all); // numbers vertices, points and lines
        TaoStdEarthList& L = s.Side.GetEarthList(0);
        TaoStdEarthData& d = L.Items(0);
        TMemoryStream dict, points;
        L.Vertex().BeginSaveStream(dict);
        d.PointsList().BeginSaveStream(points);
        const TaoStdEarthArea& a = d.EarthFace();
        int read = 0, refused = 0;
        for (int i = 0; i < a.Count(); ++i) {
            TMemoryStream m;
            a.Items(i).SaveToStream(m);
            const std::vector<std::uint8_t> b = m.Bytes();
            std::vector<std::vector<std::uint8_t>> variants{b};
            for (std::size_t n = 0; n < b.size(); ++n)
                variants.emplace_back(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
            for (std::size_t k = 0; k < b.size(); ++k)
                for (const std::uint8_t v :
                     {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{4}, std::uint8_t{0xFF}}) {
                    std::vector<std::uint8_t> w = b;
                    w[k] = v;
                    variants.push_back(std::move(w));
                }
            for (std::size_t k = 0; k < variants.size(); ++k) {
                const LineReading want = ReadLineBlock(variants[k], dict.Bytes(), points.Bytes(), false);
                const LineReading got = ReadLineBlock(variants[k], dict.Bytes(), points.Bytes(), true);
                EXPECT_TRUE(got == want)
                    << "line " << i << " variant " << k << ": " << got.error << " / " << want.error;
                ++(want.error.empty() ? read : refused);
            }
            if (i != 3) // the made point's line
                EXPECT_EQ(ReadLineBlock(b, dict.Bytes(), points.Bytes(), true).values,
                          LineValues(a, a.Items(i)))
                    << "line " << i;
        }
        // Both outcomes are exercised.
        EXPECT_GT(read, 100);
        EXPECT_GT(refused, 100);
    }
}

// Room handed out by a load arena: aligned, within one block, never shared,
// larger than a block when asked; objects made there are only destroyed.
TEST(LoadArena, RoomIsAlignedApartAndObjectsAreDestroyed) {
    TLoadArena arena;
    struct Ask {
        std::size_t size, align;
    } asks[] = {{1, 1}, {24, 8}, {3, 1}, {16, 16}, {200, 8}, {5000, 8}, {40000, 8}, {3 << 20, 8}, {8, 8}};
    std::vector<std::pair<std::uintptr_t, std::size_t>> given;
    for (int round = 0; round < 3; ++round)
        for (const Ask& a : asks) {
            void* p = arena.Allocate(a.size, a.align);
            const auto at = reinterpret_cast<std::uintptr_t>(p);
            EXPECT_EQ(at % a.align, 0u) << a.size;
            std::memset(p, 0xA5, a.size); // the room is really there (checked)
            for (const auto& g : given)
                EXPECT_TRUE(at + a.size <= g.first || g.first + g.second <= at) << a.size;
            given.emplace_back(at, a.size);
        }
    int alive = 0;
    struct Counted {
        int& N;
        explicit Counted(int& n) : N(n) { ++N; }
        ~Counted() { --N; }
    };
    {
        std::vector<TArenaPtr<Counted>> v;
        for (int i = 0; i < 1000; ++i)
            v.push_back(MakeInArena<Counted>(i % 2 ? &arena : nullptr, alive));
        v.push_back(std::make_unique<Counted>(alive)); // on its own, converted
        EXPECT_EQ(alive, 1001);
        EXPECT_TRUE(v[1].get_deleter().InArena);
        EXPECT_FALSE(v[0].get_deleter().InArena);
        EXPECT_FALSE(v.back().get_deleter().InArena);
    }
    EXPECT_EQ(alive, 0);
    arena.Clear();
    EXPECT_NE(arena.Allocate(8, 8), nullptr);
}

// A side read (lines and faces in the areas' arenas) whose lines are then
// edited, cleared and made again, and read once more: the edits reach only
// live lines (the sanitized build checks) and the bytes come back.
TEST(EarthLayerStream, LinesReadThenEditedAndReadAgain) {
    StreamSide s;
    TMemoryStream all;
    s.Side.SaveToStream(all);
    TOrvODNnorimenData r;
    TMemoryStream in(all.Bytes());
    r.LoadFromStream(in);
    TaoStdEarthArea& b = r.GetEarthList(0).Items(0).EarthFace();
    ASSERT_EQ(b.Count(), 6);
    b.Delete(0);
    b.Insert(2).SetData(b.Items(0).Pnt());
    b.Items(1).Face().Clear();
    b.Items(3).MutableAttachFace().Add();
    EXPECT_EQ(b.Count(), 6);
    TMemoryStream in2(all.Bytes());
    r.LoadFromStream(in2); // clears the edited lines first
    TMemoryStream again;
    r.SaveToStream(again);
    EXPECT_EQ(again.Bytes(), all.Bytes());
    TaoStdEarthArea& c = r.GetEarthList(0).Items(0).EarthFace(); // a layer read afresh
    c.Delete(5);
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
}

} // namespace
} // namespace kel
