#include "core/base/Stream.h"
#include "core/values/StaList.h"
#include "engine/render/Lookup3.h"
#include "engine/tin/DwaDelaunay.h"
#include "platform/sys/ThreadPool.h"
#include "viewer/earthwork/AONoriMst.h"
#include "viewer/slopegen/EarthLayers.h"
#include "viewer/slopegen/OrvODNNorimen20.h"
#include "viewer/slopegen/SideClip2D.h"
#include "viewer/slopegen/tests/GeneratedSide.h"
#include "viewer/tinclip/GroundCut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <random>

namespace kel {
namespace {

// Fixtures in surveying axes (direction 0 along +x, pi/2 along +y, the
// left of +x is -y): a road along +x with its centre line on y = 0, edges
// at y = -5 (left) and y = +5 (right), level at 0, stations = x.

// One slope row of kind mk (0 fill, 1 cut): gradient 1 : slp, tier height h.
TAOEarth Def(int mk, double slp, double h) {
    TAOEarth e;
    e.InitData(mk);
    auto* r = e.ERSlpList().GetItems(0).Data();
    r->nSlp = slp;
    r->nHeight = h;
    r->nMode = 0;
    r->InterMode = 0;
    e.SetIsHogo(false);
    return e;
}

// A ground z = f(x, y) on a jittered 2 m grid over x in [-20, 120], y in
// [-40, 40].
void Ground(TDwaDelaunay& d, const std::function<double(double, double)>& f, double jitter = 0.6) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> j(-jitter, jitter);
    for (int i = 0; i <= 40; ++i)
        for (int k = 0; k <= 70; ++k) {
            const bool edge = i == 0 || i == 40 || k == 0 || k == 70;
            const double y = -40 + 2 * i + (edge ? 0 : j(rng));
            const double x = -20 + 2 * k + (edge ? 0 : j(rng));
            d.AddPoint(x, y, f(x, y));
        }
    ASSERT_GT(d.Mesh(nullptr), 0);
}

class GenFixture : public ::testing::Test {
protected:
    // A layer of side lr and kind mk whose edge runs along y = y0 from x 0
    // to len, a point every pitch.
    TaoStdEarthData& Layer(int lr, int mk, TNrKdnType t, double y0, double len, double pitch) {
        TaoStdEarthList& list = FSide.GetEarthList(mk);
        list.InitData(lr, mk);
        TaoStdEarthData& d = list.Add();
        d.InitData(lr, mk, 0, t);
        TAOExPointsList pts(true);
        TAOExPoints* S = pts.NewPoints();
        for (double x = 0; x <= len + 1e-9; x += pitch) {
            auto* p = new TAOExPoint(S);
            p->SetData(TPointX(x, y0, 0), x, 0, 0);
            S->Add(p);
        }
        S->SetData(0, len, 0);
        d.SetVertexList(pts);
        return d;
    }
    // The area's lines from its layer's points with one definition everywhere.
    static void Lines(TaoStdEarthData& d, TAOEarth& e, const TStaList* mids = nullptr) {
        double s1 = 0, s2 = 0;
        d.PointsList().GetRange(s1, s2);
        d.EarthFace().MakeDataEarthLine(
            d.PointsList(), s1, s2,
            [&e](double, TAOEarth*& F, TAOEarth*& B) {
                F = &e;
                B = nullptr;
                return false;
            },
            mids);
    }
    // Plan area of the clip pieces of an area, and their range across (y).
    // enabled: 1 only valid loops, 0 only invalid ones, -1 all.
    static double PlanArea(const TaoStdEarthArea& a, double* minY = nullptr, double* maxY = nullptr,
                           int enabled = -1) {
        double s = 0;
        for (int i = 0; i < a.Count(); ++i)
            for (int j = 0; j < a.Items(i).Face().Count(); ++j) {
                const TaoVertexListList& c = a.Items(i).Face().Items(j).ClipData();
                for (int k = 0; k < c.Count(); ++k) {
                    const TaoVertexList& l = c[k];
                    if (enabled >= 0 && l.IsEnabled != (enabled == 1))
                        continue;
                    double t = 0;
                    for (int v = 0; v < l.Count(); ++v) {
                        const TPointX p = l.GetPoints(v), q = l.GetPoints((v + 1) % l.Count());
                        t += p.dX * q.dY - q.dX * p.dY;
                        if (minY)
                            *minY = std::min(*minY, p.dY);
                        if (maxY)
                            *maxY = std::max(*maxY, p.dY);
                    }
                    s += std::fabs(t) / 2;
                }
            }
        return s;
    }
    TOrvODNnorimenData FSide;
};

TEST_F(GenFixture, LinesOfPointsAndMiddleStations) {
    TaoStdEarthData& d = Layer(0, 0, nkNori, -5, 20, 10);
    TAOEarth e = Def(0, 1.5, 7);
    Lines(d, e);
    TaoStdEarthArea& a = d.EarthFace();
    ASSERT_EQ(a.Count(), 3);
    // Left fill 1 : 1.5, tier 7: from (x, -5, 0) out to (x, -15.5, -7).
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(a.Items(i).Count(), 2);
        EXPECT_NEAR(a.Items(i).First()->Vertex.y, -5, 1e-9);
        EXPECT_NEAR(a.Items(i).Last()->Vertex.y, -15.5, 1e-9);
        EXPECT_NEAR(a.Items(i).Last()->Vertex.x, 10 * i, 1e-9);
        EXPECT_NEAR(a.Items(i).Last()->Vertex.z, -7, 1e-9);
        EXPECT_FALSE(a.Items(i).IsDmyPnt());
    }
    // A middle station strictly between the first two points adds a line
    // with a made point; one on a point's station adds nothing.
    TStaList mids;
    mids.Add(4);
    mids.Add(10);
    Lines(d, e, &mids);
    ASSERT_EQ(a.Count(), 4);
    EXPECT_TRUE(a.Items(1).IsDmyPnt());
    EXPECT_NEAR(a.Items(1).Sta(), 4, 1e-12);
    EXPECT_NEAR(a.Items(1).Last()->Vertex.x, 4, 1e-9);
    // The right side mirrors.
    TaoStdEarthData& r = Layer(1, 0, nkNori, 5, 20, 10);
    Lines(r, e);
    EXPECT_NEAR(r.EarthFace().Items(0).Last()->Vertex.y, 15.5, 1e-9);
}

TEST_F(GenFixture, SeparatedStations) {
    TaoStdEarthData& d = Layer(0, 0, nkNori, -5, 20, 10);
    TAOEarth e1 = Def(0, 1.5, 7), e2 = Def(0, 1.0, 7);
    double s1 = 0, s2 = 0;
    d.PointsList().GetRange(s1, s2);
    struct Case {
        const char* name;
        double sepSta;
        int count;
        std::vector<bool> backs;
    } cases[] = {
        {"middle point gives a front and a back line", 10, 4, {false, false, true, false}},
        {"first point: the front line is dropped", 0, 3, {true, false, false}},
        {"last point: the back line is dropped", 20, 3, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.EarthFace().MakeDataEarthLine(
            d.PointsList(), s1, s2,
            [&](double s, TAOEarth*& F, TAOEarth*& B) {
                F = s < c.sepSta + 1e-9 ? &e1 : &e2;
                B = &e2;
                return std::fabs(s - c.sepSta) < 1e-9;
            },
            nullptr);
        TaoStdEarthArea& a = d.EarthFace();
        ASSERT_EQ(a.Count(), c.count);
        for (int i = 0; i < a.Count(); ++i)
            EXPECT_EQ(a.Items(i).FIsSeparate, c.backs[static_cast<std::size_t>(i)]) << i;
    }
    // The back line at a separated middle point is drawn with the back
    // definition (1 : 1.0 reaches y = -12).
    d.EarthFace().MakeDataEarthLine(
        d.PointsList(), s1, s2,
        [&](double s, TAOEarth*& F, TAOEarth*& B) {
            F = s < 10 + 1e-9 ? &e1 : &e2;
            B = &e2;
            return std::fabs(s - 10) < 1e-9;
        },
        nullptr);
    EXPECT_NEAR(d.EarthFace().Items(1).Last()->Vertex.y, -15.5, 1e-9);
    EXPECT_NEAR(d.EarthFace().Items(2).Last()->Vertex.y, -12, 1e-9);
}

// Two edges meeting at (10, -5): along +x, then turning right along +y. On
// the left side the corner is outward and gets two lines to the crossing
// of the outer ends; on the right side it is inward and gets none.
TEST_F(GenFixture, CornerExtension) {
    for (int lr = 0; lr < 2; ++lr) {
        SCOPED_TRACE(lr);
        TaoStdEarthList& list = FSide.GetEarthList(0);
        list.Clear();
        list.InitData(lr, 0);
        TaoStdEarthData& d = list.Add();
        d.InitData(lr, 0, 0, nkNori);
        TAOExPointsList pts(true);
        TAOExPoints* S = pts.NewPoints();
        const auto add = [&](double x, double y, double sta, double dir) {
            auto* p = new TAOExPoint(S);
            p->SetData(TPointX(x, y, 0), sta, dir, 0);
            S->Add(p);
        };
        add(0, -5, 0, 0);
        add(10, -5, 10, 0);
        add(10, -5, 10, std::numbers::pi / 2);
        add(10, 5, 20, std::numbers::pi / 2);
        S->SetData(0, 20, 0);
        d.SetVertexList(pts);
        TAOEarth e = Def(0, 1.5, 7);
        Lines(d, e);
        TaoStdEarthArea& a = d.EarthFace();
        ASSERT_EQ(a.Count(), 4);
        a.ExtendLines();
        if (lr == 1) {
            EXPECT_EQ(a.Count(), 4);
            continue;
        }
        ASSERT_EQ(a.Count(), 6);
        // A ends at (10, -15.5), C at (20.5, -5); both new lines run from
        // the corner to (20.5, -15.5) at the common height -7.
        for (int i : {2, 3}) {
            ASSERT_EQ(a.Items(i).Count(), 2);
            EXPECT_NEAR(a.Items(i).Last()->Vertex.x, 20.5, 1e-9);
            EXPECT_NEAR(a.Items(i).Last()->Vertex.y, -15.5, 1e-9);
            EXPECT_NEAR(a.Items(i).Last()->Vertex.z, -7, 1e-9);
            EXPECT_EQ(a.Items(i).First(), a.Items(1).First());
        }
        EXPECT_EQ(a.Items(2).Pnt(), a.Items(1).Pnt());
        EXPECT_EQ(a.Items(3).Pnt(), a.Items(4).Pnt());
    }
}

TEST_F(GenFixture, TrianglesAreaLimitAndSides) {
    struct Case {
        double h;
        int lr;
        int tris;
    } cases[] = {{2e-7, 0, 2}, {1e-7, 0, 0}, {1.0, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        TaoStdEarthData& d = Layer(c.lr, 0, nkNori, 0, 1, 1);
        TaoStdEarthArea& a = d.EarthFace();
        a.Clear();
        for (double y : {0.0, c.h}) {
            TaoStdEarthLine& l = a.Add();
            TMakePolyline p;
            p.Points() = {TPointX{0, y, 0}, TPointX{1, y, 0}};
            l.SetData(nullptr, p);
        }
        a.MakeFaces();
        ASSERT_EQ(a.Items(0).Face().Count(), 1);
        const TaoVertexListList& o = a.Items(0).Face().Items(0).AddrOrigin();
        EXPECT_EQ(o.Count(), c.tris);
        if (c.lr == 1 && o.Count() > 0) {
            // (a0, b0, a1) stored as (a0, a1, b0).
            EXPECT_EQ(o[0].GetVertexRec(1), a.Items(0).Last());
            EXPECT_EQ(o[0].GetVertexRec(2), a.Items(1).First());
        }
        EXPECT_EQ(a.Items(0).Face().FNext, &a.Items(1));
        EXPECT_EQ(a.Items(1).Face().FPrev, &a.Items(0));
    }
    // A line of three vertices beside one of two: two faces, the second with
    // one triangle.
    TaoStdEarthData& d = Layer(0, 0, nkNori, 0, 1, 1);
    TaoStdEarthArea& a = d.EarthFace();
    a.Clear();
    TMakePolyline p3, p2;
    p3.Points() = {TPointX{0, 0, 0}, TPointX{1, 0, 0}, TPointX{2, 0, 0}};
    p2.Points() = {TPointX{0, 1, 0}, TPointX{1, 1, 0}};
    a.Add().SetData(nullptr, p3);
    a.Add().SetData(nullptr, p2);
    a.MakeFaces();
    ASSERT_EQ(a.Items(0).Face().Count(), 2);
    EXPECT_EQ(a.Items(0).Face().Items(0).AddrOrigin().Count(), 2);
    EXPECT_EQ(a.Items(0).Face().Items(1).AddrOrigin().Count(), 1);
}

// Closed forms over 100 m: fill 1 : 1.5 against a level ground at -3
// reaches it 4.5 beyond the edge (daylight 9.5); cut 1 : 1.0 against a
// ground at +2 reaches it 2 beyond (daylight 7, slope plan area 200 a side);
// against a ground rising 10 % to the right the cut meets it at 5.5556 and
// the fill at -5.8824.
TEST_F(GenFixture, ClosedFormDaylights) {
    struct Case {
        const char* name;
        int lr, mk;
        double slp;
        std::function<double(double, double)> ground;
        double daylight, area;
    } cases[] = {
        {"left fill, ground -3", 0, 0, 1.5, [](double, double) { return -3.0; }, -9.5, 450},
        {"right fill, ground -3", 1, 0, 1.5, [](double, double) { return -3.0; }, 9.5, 450},
        {"left cut, ground +2", 0, 1, 1.0, [](double, double) { return 2.0; }, -7, 200},
        {"right cut, ground +2", 1, 1, 1.0, [](double, double) { return 2.0; }, 7, 200},
        {"right cut, rising ground", 1, 1, 1.0, [](double, double y) { return 0.1 * y; }, 50.0 / 9,
         100 * 5.0 / 9},
        {"left fill, rising ground", 0, 0, 1.5, [](double, double y) { return 0.1 * y; }, -100.0 / 17,
         100 * 15.0 / 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDwaDelaunay g;
        Ground(g, c.ground);
        TaoStdEarthData& d = Layer(c.lr, c.mk, nkNori, c.lr == 0 ? -5 : 5, 100, 5);
        TAOEarth e = Def(c.mk, c.slp, 7);
        Lines(d, e);
        d.EarthFace().CalcClipMesh(g);
        double mn = 1e9, mx = -1e9;
        EXPECT_NEAR(PlanArea(d.EarthFace(), &mn, &mx), c.area, 1e-4 * c.area);
        EXPECT_NEAR(c.lr == 0 ? mn : mx, c.daylight, 1e-6);
        EXPECT_NEAR(c.lr == 0 ? mx : mn, c.lr == 0 ? -5 : 5, 1e-9);
    }
}

// The grouped parallel clip gives, face by face, the pieces that clipping
// every face on its own gives; faces on the wrong side keep no pieces and
// a second mesh clips them again.
TEST_F(GenFixture, GroupedClipMatchesPlainClip) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1, 1);
    TDwaDelaunay g;
    Ground(g, [&](double x, double y) { return -3 + 0.8 * std::sin(0.2 * x + 0.3 * y); });
    TaoStdEarthData& d = Layer(0, 0, nkNori, -5, 100, 1);
    TAOEarth e = Def(0, 1.5, 7);
    Lines(d, e);
    // Random jitter of the outer ends.
    TaoStdEarthArea& a = d.EarthFace();
    for (int i = 0; i < a.Count(); ++i) {
        TaoStdEarthLine& l = a.Items(i);
        const dVertex v = l.Last()->Vertex;
        a.MoveLineEnd(l, TPointX{v.x + 0.3 * u(rng), v.y + u(rng), v.z + u(rng)});
    }
    a.CalcClipMesh(g);
    int faces = 0;
    for (int i = 0; i + 1 < a.Count(); ++i)
        for (int j = 0; j < a.Items(i).Face().Count(); ++j) {
            TaoStdEarthLineFace& f = a.Items(i).Face().Items(j);
            TCMClipMeshTin plain;
            plain.TinKeta = 8;
            plain.SetOnLineKeta(7);
            plain.IncludeNone = true;
            TPolylineList tris(true);
            f.AddrOrigin().ToPolyLineList(tris);
            plain.Calc2(g, tris);
            const auto& want = plain.GetTinList(0);
            const TaoVertexListList& got = f.ClipData();
            ASSERT_EQ(got.Count(), static_cast<int>(want.size())) << i;
            for (int k = 0; k < got.Count(); ++k) {
                ASSERT_EQ(got[k].Count(), want[static_cast<std::size_t>(k)]->Count());
                for (int v = 0; v < got[k].Count(); ++v) {
                    const TPointX p = got[k].GetPoints(v), q = want[static_cast<std::size_t>(k)]->GetPoint(v);
                    EXPECT_NEAR(p.dX, q.dX, 1e-7);
                    EXPECT_NEAR(p.dY, q.dY, 1e-7);
                    EXPECT_NEAR(p.dZ, q.dZ, 1e-7);
                }
            }
            ++faces;
        }
    EXPECT_EQ(faces, 100);

    // A fill face wholly below a ground at +5 keeps nothing and stays uncut;
    // a second mesh at -3 then clips it.
    TDwaDelaunay high, low;
    Ground(high, [](double, double) { return 5.0; });
    Ground(low, [](double, double) { return -3.0; });
    TaoStdEarthData& d2 = Layer(0, 0, nkNori, -5, 100, 5);
    Lines(d2, e);
    d2.EarthFace().CalcClipMesh(high);
    EXPECT_EQ(PlanArea(d2.EarthFace()), 0);
    EXPECT_FALSE(d2.EarthFace().Items(0).Face().Items(0).IsCuttingFace());
    const std::vector<TDwaDelaunay*> both{&high, &low};
    d2.EarthFace().CalcClipMesh(&both);
    EXPECT_NEAR(PlanArea(d2.EarthFace()), 450, 0.05);
}

TEST_F(GenFixture, MovingALineEnd) {
    TaoStdEarthData& d = Layer(0, 0, nkNori, 0, 1, 1);
    TaoStdEarthArea& a = d.EarthFace();
    a.Clear();
    TMakePolyline p3, p2;
    p3.Points() = {TPointX{0, 0, 0}, TPointX{3, 0, 1}, TPointX{6, 0, 2}};
    p2.Points() = {TPointX{0, 0, 0}, TPointX{6, 0, 2}};
    TaoStdEarthLine& l3 = a.Add();
    l3.SetData(nullptr, p3);
    TaoStdEarthLine& l2 = a.Add();
    l2.SetData(nullptr, p2);
    // Swing the three-vertex line onto the +y axis, its end at (0, 8, 5):
    // the inner vertex keeps its height and its distance 3 from the first.
    a.MoveLineEnd(l3, TPointX{0, 8, 5});
    EXPECT_NEAR(l3.Items(1)->Vertex.x, 0, 1e-9);
    EXPECT_NEAR(l3.Items(1)->Vertex.y, 3, 1e-9);
    EXPECT_NEAR(l3.Items(1)->Vertex.z, 1, 1e-9);
    EXPECT_NEAR(l3.Last()->Vertex.y, 8, 1e-9);
    EXPECT_NEAR(l3.Last()->Vertex.z, 5, 1e-9);
    // A two-vertex line only changes its second vertex.
    TVertexItem* first = l2.First();
    a.MoveLineEnd(l2, TPointX{1, 1, 1});
    EXPECT_EQ(l2.First(), first);
    EXPECT_NEAR(l2.Last()->Vertex.x, 1, 1e-9);
}

// The layer list's loop on a level road over 100 m with one style (fill
// 1 : 1.5, cut 1 : 1.0, tiers of 7, no shoulder): against a ground at -3
// the fill list holds slope tier 0, cut to daylight 9.5, and the berm that
// keeps no faces and ends the loop; the cut list against the same ground
// keeps nothing.
TEST_F(GenFixture, LayerListLoop) {
    FSide.MstNorimen().Clear();
    TAONoriMstData& st = FSide.MstNorimen().GetItems(FSide.MstNorimen().Add());
    for (int mk = 0; mk < 2; ++mk) {
        TAOEarth& e = st.GetEarth(mk);
        e.SetIsHogo(false);
        auto* r = e.ERSlpList().GetItems(0).Data();
        r->nSlp = mk == 0 ? 1.5 : 1.0;
        r->nHeight = 7;
        r->InterMode = 0;
    }
    TDwaDelaunay g;
    Ground(g, [](double, double) { return -3.0; });
    const std::vector<TDwaDelaunay*> grounds{&g};
    for (int mk = 0; mk < 2; ++mk) {
        SCOPED_TRACE(mk);
        TAOExPointsList pts(true);
        TAOExPoints* S = pts.NewPoints();
        for (double x = 0; x <= 100 + 1e-9; x += 10) {
            auto* p = new TAOExPoint(S);
            p->SetData(TPointX(x, -5, 0), x, 0, 0);
            S->Add(p);
        }
        S->SetData(0, 100, 0);
        TaoStdEarthList& list = FSide.GetEarthList(mk);
        list.InitData(0, mk);
        list.MakeEarthAuto(pts, grounds);
        ASSERT_GE(list.Count(), 2);
        EXPECT_EQ(list.Items(0).FNrKdnType, nkNori);
        EXPECT_EQ(list.Items(list.Count() - 1).FNrKdnType, nkKdn);
        double mn = 1e9, mx = -1e9;
        const double area = PlanArea(list.Items(0).EarthFace(), &mn, &mx);
        if (mk == 0) {
            EXPECT_EQ(list.Count(), 2);
            EXPECT_NEAR(area, 450, 0.05);
            EXPECT_NEAR(mn, -9.5, 1e-6);
        } else {
            EXPECT_EQ(area, 0);
        }
        EXPECT_EQ(PlanArea(list.Items(list.Count() - 1).EarthFace()), 0);
    }
}

// Invalid areas: beyond the daylight at -9.5 a ground falling from -3 at
// y = -10 to -10 at y = -12 dips below the fill slope again from
// y = -10.1176 on; that far island shares no position with the road-side
// pieces and stays invalid, the near pieces become valid.
TEST_F(GenFixture, FarIslandStaysInvalid) {
    TaoStdEarthList& empty = FSide.GetEarthList(1);
    EXPECT_FALSE(empty.ChkTinEnabled());

    TDwaDelaunay g;
    Ground(
        g, [](double, double y) { return y > -11 ? -3.0 : -10.0; }, 0);
    TaoStdEarthData& d = Layer(0, 0, nkNori, -5, 100, 5);
    TAOEarth e = Def(0, 1.5, 7);
    Lines(d, e);
    d.EarthFace().CalcClipMesh(g);
    TaoStdEarthList& list = FSide.GetEarthList(0);
    ASSERT_EQ(list.Count(), 1);
    double mn = 1e9, mx = -1e9;
    EXPECT_NEAR(PlanArea(d.EarthFace(), &mn, &mx, 0), 450 + 100 * (15.5 - 10 - 2.0 / 17), 0.05);
    EXPECT_TRUE(list.ChkTinEnabled());
    mn = 1e9;
    EXPECT_NEAR(PlanArea(d.EarthFace(), &mn, &mx, 1), 450, 0.05);
    EXPECT_NEAR(mn, -9.5, 1e-6);
    mn = 1e9;
    EXPECT_NEAR(PlanArea(d.EarthFace(), &mn, &mx, 0), 100 * (15.5 - 10 - 2.0 / 17), 0.05);
    EXPECT_NEAR(mn, -15.5, 1e-6);
    // A second run starts from scratch and gives the same.
    EXPECT_TRUE(list.ChkTinEnabled());
    EXPECT_NEAR(PlanArea(d.EarthFace(), nullptr, nullptr, 1), 450, 0.05);
}

// Attach faces beside a line whose faces were cut: the strip between the
// lines at x = 0 and x = 10 keeps only the piece x 0 .. 6, y 0 .. -4
// after the ground cut. A level attach strip over y 1 .. -5 keeps the 24 m2
// over that piece; a vertical attach strip along y = -1 of height 1 keeps
// its 6 m2 up to x = 6. Beside an uncut valid line the attach faces stay
// whole; beside an uncut invalid one, or without a next line, they are
// left alone.
TEST_F(GenFixture, AttachFacesFollowTheirLine) {
    const auto area3D = [](const TaoVertexListList& set, bool enabledOnly) {
        double a = 0;
        for (int k = 0; k < set.Count(); ++k) {
            const TaoVertexList& l = set[k];
            if (enabledOnly && !l.IsEnabled)
                continue;
            const TPointX o = l.GetPoints(0);
            double cx = 0, cy = 0, cz = 0;
            for (int v = 1; v + 1 < l.Count(); ++v) {
                const TPointX p = l.GetPoints(v), q = l.GetPoints(v + 1);
                const double ux = p.dX - o.dX, uy = p.dY - o.dY, uz = p.dZ - o.dZ;
                const double wx = q.dX - o.dX, wy = q.dY - o.dY, wz = q.dZ - o.dZ;
                cx += uy * wz - uz * wy;
                cy += uz * wx - ux * wz;
                cz += ux * wy - uy * wx;
            }
            a += std::sqrt(cx * cx + cy * cy + cz * cz) / 2;
        }
        return a;
    };
    struct Case {
        const char* name;
        bool cut, valid, vertical, linked;
        double area; // of the valid attach loops afterwards
    } cases[] = {
        {"level attach beside a cut line", true, false, false, true, 24},
        {"vertical attach beside a cut line", true, false, true, true, 6},
        {"level attach beside a valid uncut line", false, true, false, true, 60},
        {"level attach beside an invalid uncut line", false, false, false, true, 0},
        {"no next line", true, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaoStdEarthData& d = Layer(0, 0, nkHogo, 0, 10, 10);
        TaoStdEarthArea& a = d.EarthFace();
        TAOExPoints& e = *d.PointsList().Items(0);
        for (int i = 0; i < 2; ++i) {
            const double x = 10.0 * i;
            TMakePolyline line, attach;
            line.Points() = {{x, 0, 0}, {x, -4, -2}};
            if (c.vertical)
                attach.Points() = {{x, -1, 0}, {x, -1, 1}};
            else
                attach.Points() = {{x, 1, 0.5}, {x, -5, 0.5}};
            TaoStdEarthLine& L = a.Add();
            L.SetData(e.Items(i), line);
            L.SetAttachLine(attach);
        }
        a.LinkLines();
        TaoStdEarthLine& L0 = a.Items(0);
        TaoStdEarthLine& L1 = a.Items(1);
        TaoStdEarthLineFace& f = L0.Face().Add();
        f.AddTin(L0.First(), L0.Last(), L1.Last());
        f.AddTin(L0.First(), L1.Last(), L1.First());
        TDicVertexList& dict = a.Vertex();
        if (c.cut) {
            auto* piece = new TaoVertexList(false);
            for (const TPointX& p :
                 {TPointX{0, 0, 0}, TPointX{0, -4, -2}, TPointX{6, -4, -2}, TPointX{6, 0, 0}})
                piece->AddItem(dict.AddPoint(p));
            f.AddClipPoly(piece);
        } else {
            L0.Face().CopyOriginToClipData();
        }
        f.ClipData()[0].IsEnabled = c.valid;
        TaoStdEarthLineFace& af = L0.MutableAttachFace().Add();
        const auto& A0 = L0.AttachLine();
        const auto& A1 = L1.AttachLine();
        af.AddTin(A0[0], A1[0], A0[1]);
        af.AddTin(A1[0], A1[1], A0[1]);
        L0.MutableAttachFace().CopyOriginToClipData();
        if (!c.linked)
            L0.MutableAttachFace().FNext = nullptr;
        const double before = area3D(af.ClipData(), false);
        EXPECT_NEAR(before, c.vertical ? 10 : 60, 1e-9);
        TDicVertexList fix(8, false);
        FSide.GetEarthList(0).ChkTinEnabledAttach(fix);
        EXPECT_NEAR(area3D(af.ClipData(), true), c.area, 1e-6);
        if (c.area == 0)
            EXPECT_NEAR(area3D(af.ClipData(), false), before, 1e-9);
        // The kept attach pieces lie within the cut piece in plan.
        if (c.cut && c.linked)
            for (int k = 0; k < af.ClipData().Count(); ++k)
                for (int v = 0; v < af.ClipData()[k].Count(); ++v) {
                    const TPointX p = af.ClipData()[k].GetPoints(v);
                    EXPECT_LE(p.dX, 6 + 1e-9);
                    EXPECT_GE(p.dY, -4 - 1e-9);
                    EXPECT_LE(p.dY, 1e-9);
                }
        FSide.GetEarthList(0).Clear();
    }
}

// The earth list's plan clip by polygons in which no slope is wanted: the
// fill slope of a level embankment (450 m2 plan a side, from y = -5 to
// -9.5) loses x 20 .. 40 to a rectangle (360 m2 of loops left), whether
// the rectangle is handed in, kept in the list's own polygons, or both;
// with no polygon the faces keep their loops. Polygons differing in any
// coordinate have different keys.
TEST_F(GenFixture, EarthListPlanClipByHandedAndOwnPolygons) {
    TDwaDelaunay g;
    LevelGround(g, -3);
    TMakePolyline rect;
    rect.Points() = {{20, -30, 0}, {40, -30, 0}, {40, 0, 0}, {20, 0, 0}};
    struct Case {
        const char* name;
        bool given, own;
        double area;
    } cases[] = {
        {"no polygon", false, false, 450},
        {"handed in", true, false, 360},
        {"the list's own", false, true, 360},
        {"both, equal", true, true, 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOrvODNnorimenData side;
        GeneratedSide(side, 0, -5, g);
        TaoStdEarthList& L = side.GetEarthList(0);
        ASSERT_GT(L.Count(), 0);
        TPolylineList given(true);
        if (c.given)
            given.Items(given.Add()).Points() = rect.Points();
        if (c.own)
            L.PolyList2D().Items(L.PolyList2D().Add()).Points() = rect.Points();
        EarthListBeginMakeClipList2D(L);
        EarthListMakeClipList2D(L, &given);
        EarthListEndMakeClipList2D(L);
        EXPECT_NEAR(PlanArea(L.Items(0).EarthFace()), c.area, 0.05);
    }
    TMakePolyline moved = rect;
    moved.Points()[0].dZ = 1e-9;
    EXPECT_NE(PolygonPointsHash(moved), PolygonPointsHash(rect));
}

// The side's generation: a full run stores the input hash; the same inputs
// again rebuild the faces only (the layers stay, so a mark put on one
// survives); a changed ground or a changed style forces a full run.
TEST_F(GenFixture, SideHashDecidesFullOrFacesOnly) {
    FSide.MstNorimen().Clear();
    TAONoriMstData& st = FSide.MstNorimen().GetItems(FSide.MstNorimen().Add());
    for (int mk = 0; mk < 2; ++mk) {
        TAOEarth& e = st.GetEarth(mk);
        e.SetIsHogo(false);
        auto* r = e.ERSlpList().GetItems(0).Data();
        r->nSlp = mk == 0 ? 1.5 : 1.0;
        r->nHeight = 7;
        r->InterMode = 0;
    }
    TAOExPoints* S = FSide.RefPoint().NewPoints();
    for (double x = 0; x <= 100 + 1e-9; x += 10) {
        auto* p = new TAOExPoint(S);
        p->SetData(TPointX(x, -5, 0), x, 0, 0);
        S->Add(p);
    }
    S->SetData(0, 100, 0);
    FSide.GetEarthList(0).InitData(0, 0);
    FSide.GetEarthList(1).InitData(0, 1);
    TDwaDelaunay g, g2;
    Ground(g, [](double, double) { return -3.0; });
    Ground(g2, [](double, double) { return -2.0; });
    const std::vector<TDwaDelaunay*> one{&g}, other{&g2};
    const auto mark = [&] { FSide.GetEarthList(0).Items(0).FNrKdnNum = 99; };
    const auto marked = [&] { return FSide.GetEarthList(0).Items(0).FNrKdnNum == 99; };

    FSide.MakeEarthAuto(one, -1);
    EXPECT_NE(FSide.FHashCode, 0);
    EXPECT_NEAR(PlanArea(FSide.GetEarthList(0).Items(0).EarthFace(), nullptr, nullptr, 1), 450, 0.05);
    mark();
    FSide.MakeEarthAuto(one, -1);
    EXPECT_TRUE(marked());
    EXPECT_NEAR(PlanArea(FSide.GetEarthList(0).Items(0).EarthFace(), nullptr, nullptr, 1), 450, 0.05);

    FSide.MakeEarthAuto(other, -1);
    EXPECT_FALSE(marked());
    // Ground at -2: the toe 3 beyond the edge.
    EXPECT_NEAR(PlanArea(FSide.GetEarthList(0).Items(0).EarthFace(), nullptr, nullptr, 1), 300, 0.05);

    mark();
    st.GetEarth(0).ERSlpList().GetItems(0).Data()->nSlp = 2.0;
    FSide.MakeEarthAuto(other, -1);
    EXPECT_FALSE(marked());
    EXPECT_NEAR(PlanArea(FSide.GetEarthList(0).Items(0).EarthFace(), nullptr, nullptr, 1), 400, 0.05);

    FSide.ClearHash();
    mark();
    FSide.MakeEarthAuto(other, 0);
    EXPECT_FALSE(marked());

    // A side read back from its saved form takes the faces-only path with
    // the same inputs.
    mark();
    TMemoryStream m;
    FSide.SaveToStream(m);
    m.SetPosition(0);
    TOrvODNnorimenData back;
    back.LoadFromStream(m);
    ASSERT_GT(back.GetEarthList(0).Count(), 0);
    EXPECT_EQ(back.GetEarthList(0).Items(0).FNrKdnNum, 99);
    back.MakeEarthAuto(other, -1);
    EXPECT_EQ(back.GetEarthList(0).Items(0).FNrKdnNum, 99);
    EXPECT_NEAR(PlanArea(back.GetEarthList(0).Items(0).EarthFace(), nullptr, nullptr, 1), 400, 0.05);
}

// The plan trim at an inward corner of the left side: the edge runs along
// +x to (20, -5) and turns left along -y. The outer ends of the first leg
// lie on y = -15.5, those of the second on x = 9.5; they cross at
// (9.5, -15.5). The lines of the loop (first leg x > 9.5, second leg
// y > -15.5) are switched off and end at the crossing; a line is added at
// the crossing on each leg, and on the first leg, whose height the fill
// gives up on a tie, one at the end of the 1.0 blend (x = 8.5).
TEST_F(GenFixture, PlanTrimAtAnInwardCorner) {
    TaoStdEarthList& list = FSide.GetEarthList(0);
    list.InitData(0, 0);
    TaoStdEarthData& d = list.Add();
    d.InitData(0, 0, 0, nkNori);
    TAOExPointsList pts(true);
    TAOExPoints* S = pts.NewPoints();
    const auto add = [&](double x, double y, double sta, double dir) {
        auto* p = new TAOExPoint(S);
        p->SetData(TPointX(x, y, 0), sta, dir, 0);
        S->Add(p);
    };
    for (int x = 0; x <= 20; x += 2)
        add(x, -5, x, 0);
    for (int k = 0; k <= 10; ++k)
        add(20, -5 - 2 * k, 20 + 2 * k, -std::numbers::pi / 2);
    S->SetData(0, 40, 0);
    d.SetVertexList(pts);
    TAOEarth e = Def(0, 1.5, 7);
    Lines(d, e);
    TaoStdEarthArea& a = d.EarthFace();
    ASSERT_EQ(a.Count(), 22);
    a.ExtendLines();
    ASSERT_EQ(a.Count(), 22);
    a.TrimLines2D();
    ASSERT_EQ(a.Count(), 25);
    int off = 0;
    TMakePolyline outer;
    for (int i = 0; i < a.Count(); ++i) {
        const TaoStdEarthLine& l = a.Items(i);
        const dVertex& v = l.Last()->Vertex;
        if (l.FIsDisablePnt) {
            ++off;
            EXPECT_NEAR(v.x, 9.5, 1e-9);
            EXPECT_NEAR(v.y, -15.5, 1e-9);
            EXPECT_NEAR(v.z, -7, 1e-9);
        } else if (outer.Count() == 0 || !SamePoint2D(outer.Last(), TPointX(v))) {
            // The two crossing lines meet at one point.
            outer.Points().push_back(TPointX(v));
        }
    }
    // First leg x = 10 .. 20 (6 lines), second leg y = -5 .. -15 (6 lines).
    EXPECT_EQ(off, 12);
    TCrossIndex idx;
    EXPECT_EQ(outer.CrossPoint(idx).Count(), 0);
    // The added lines of the first leg: the blend end, then the crossing.
    for (int i : {5, 6}) {
        EXPECT_TRUE(a.Items(i).IsDmyPnt());
        EXPECT_NEAR(a.Items(i).First()->Vertex.x, i == 5 ? 8.5 : 9.5, 1e-9);
        EXPECT_NEAR(a.Items(i).Last()->Vertex.x, i == 5 ? 8.5 : 9.5, 1e-9);
        EXPECT_NEAR(a.Items(i).Last()->Vertex.y, -15.5, 1e-9);
        EXPECT_NEAR(a.Items(i).Last()->Vertex.z, -7, 1e-9);
        EXPECT_FALSE(a.Items(i).FIsDisablePnt);
    }
}

// The plan trim where the two passes differ in height: the second leg's
// edge falls 1 in 10 (z = 0.1 (y + 5)), its points 0.4 apart, so at the
// crossing (9.5, -15.5) the first pass is at -7 and the second at -8.05.
// The fill keeps the higher: the crossing lines end at -7; on the second
// pass a line is added 1.0 beyond the crossing, at y = -16.5, at the outer
// edge's own height -8.15, and the two lines between (y = -15.8, -16.2)
// take heights on the grade from -7 to -8.15 (-7.345, -7.805); the lines
// beyond keep theirs.
TEST_F(GenFixture, PlanTrimBlendsTheLowerPass) {
    TaoStdEarthList& list = FSide.GetEarthList(0);
    list.InitData(0, 0);
    TaoStdEarthData& d = list.Add();
    d.InitData(0, 0, 0, nkNori);
    TAOExPointsList pts(true);
    TAOExPoints* S = pts.NewPoints();
    const auto add = [&](double x, double y, double z, double sta, double dir) {
        auto* p = new TAOExPoint(S);
        p->SetData(TPointX(x, y, z), sta, dir, 0);
        S->Add(p);
    };
    for (int x = 0; x <= 20; x += 2)
        add(x, -5, 0, x, 0);
    for (int k = 0; k <= 50; ++k)
        add(20, -5 - 0.4 * k, -0.04 * k, 20 + 0.4 * k, -std::numbers::pi / 2);
    S->SetData(0, 40, 0);
    d.SetVertexList(pts);
    TAOEarth e = Def(0, 1.5, 7);
    Lines(d, e);
    TaoStdEarthArea& a = d.EarthFace();
    ASSERT_EQ(a.Count(), 62);
    a.TrimLines2D();
    ASSERT_EQ(a.Count(), 65);
    int off = 0, crossing = 0, blendEnd = 0;
    for (int i = 0; i < a.Count(); ++i) {
        const TaoStdEarthLine& l = a.Items(i);
        const dVertex& v = l.Last()->Vertex;
        if (l.FIsDisablePnt) {
            ++off;
            EXPECT_NEAR(v.x, 9.5, 1e-9);
            EXPECT_NEAR(v.y, -15.5, 1e-9);
            EXPECT_NEAR(v.z, -7, 1e-9);
            continue;
        }
        if (std::fabs(v.x - 9.5) < 1e-9 && std::fabs(v.y + 15.5) < 1e-9) {
            ++crossing;
            EXPECT_NEAR(v.z, -7, 1e-9);
        }
        if (std::fabs(v.x - 9.5) < 1e-9 && std::fabs(v.y + 16.5) < 1e-9) {
            ++blendEnd;
            EXPECT_TRUE(l.IsDmyPnt());
            EXPECT_NEAR(v.z, -8.15, 1e-9);
        }
        if (i > 0 && std::fabs(v.x - 9.5) < 1e-9) {
            struct Want {
                double y, z;
            } wants[] = {{-15.8, -7.345}, {-16.2, -7.805}, {-16.6, -8.16}, {-25, -9}};
            for (const Want& w : wants)
                if (std::fabs(v.y - w.y) < 1e-9)
                    EXPECT_NEAR(v.z, w.z, 1e-9) << w.y;
        }
    }
    // The first leg x = 10 .. 20 (6 lines), the second y = -5 .. -15.4 (27).
    EXPECT_EQ(off, 33);
    EXPECT_EQ(crossing, 2);
    EXPECT_EQ(blendEnd, 1);
}

// The space trim at the same inward corner: the strips of the two legs
// (z = (y + 5) / 1.5 and z = (x - 20) / 1.5) meet along the line from the
// corner (20, -5, 0) to (9.5, -15.5, -7). The first leg's lines beyond the
// meeting (x > 10) end at the meeting point, switched off; the line just
// after it (x = 10) ends there too but stays on; lines before it keep
// their ends.
TEST_F(GenFixture, SpaceTrimAtAnInwardCorner) {
    TaoStdEarthList& list = FSide.GetEarthList(0);
    list.InitData(0, 0);
    TaoStdEarthData& d = list.Add();
    d.InitData(0, 0, 0, nkNori);
    TAOExPointsList pts(true);
    TAOExPoints* S = pts.NewPoints();
    const auto add = [&](double x, double y, double sta, double dir) {
        auto* p = new TAOExPoint(S);
        p->SetData(TPointX(x, y, 0), sta, dir, 0);
        S->Add(p);
    };
    for (int x = 0; x <= 20; x += 2)
        add(x, -5, x, 0);
    for (int k = 0; k <= 10; ++k)
        add(20, -5 - 2 * k, 20 + 2 * k, -std::numbers::pi / 2);
    S->SetData(0, 40, 0);
    d.SetVertexList(pts);
    TAOEarth e = Def(0, 1.5, 7);
    Lines(d, e);
    TaoStdEarthArea& a = d.EarthFace();
    ASSERT_EQ(a.Count(), 22);
    a.TrimLines3D();
    ASSERT_EQ(a.Count(), 22);
    for (int i = 0; i <= 10; ++i) {
        SCOPED_TRACE(i);
        const TaoStdEarthLine& l = a.Items(i);
        const dVertex& v = l.Last()->Vertex;
        if (i < 5) {
            EXPECT_FALSE(l.FIsDisablePnt);
            EXPECT_NEAR(v.y, -15.5, 1e-9);
            EXPECT_NEAR(v.x, 2 * i, 1e-9);
        } else {
            EXPECT_EQ(l.FIsDisablePnt, i > 5);
            EXPECT_NEAR(v.x, 9.5, 1e-6);
            EXPECT_NEAR(v.y, -15.5, 1e-6);
            EXPECT_NEAR(v.z, -7, 1e-6);
        }
    }
    // The second leg mirrors it: lines at y > -15.5 end at the meeting.
    int off = 0;
    for (int i = 11; i < 22; ++i)
        off += a.Items(i).FIsDisablePnt ? 1 : 0;
    EXPECT_EQ(off, 5);
}

// The plan clip of a level fill's pieces (y -9.5 .. -5 over x 0 .. 100)
// by the rectangle x 20 .. 60: 40 x 4.5 inside, the rest outside; a face
// without pieces still switches to its removal loops.
TEST_F(GenFixture, PlanClipOfTheFaces) {
    TDwaDelaunay g;
    Ground(g, [](double, double) { return -3.0; });
    TPolylineList rect(true);
    rect.Items(rect.Add()).Points() = {{20, -30, 0}, {60, -30, 0}, {60, 10, 0}, {20, 10, 0}};
    for (bool inside : {true, false}) {
        SCOPED_TRACE(inside);
        TaoStdEarthData& d = Layer(0, 0, nkNori, -5, 100, 5);
        TAOEarth e = Def(0, 1.5, 7);
        Lines(d, e);
        TaoStdEarthArea& a = d.EarthFace();
        a.CalcClipMesh(g);
        a.BeginMakeClipList2D();
        a.MakeClipList2D(rect, inside);
        a.EndMakeClipList2D();
        EXPECT_NEAR(PlanArea(a), inside ? 180 : 270, 1e-6);
        EXPECT_EQ(a.Items(0).Face().Items(0).IsRemove(), 1);
    }
    TaoStdEarthData& d = Layer(0, 0, nkNori, -5, 100, 5);
    TAOEarth e = Def(0, 1.5, 7);
    Lines(d, e);
    d.EarthFace().MakeFaces();
    TaoStdEarthLineFace& f = d.EarthFace().Items(0).Face().Items(0);
    ASSERT_EQ(f.ClipData().Count(), 0);
    f.BeginMakeClipList2D();
    TPolylineList outer(true), holes(true);
    f.MakeClipList2D(d.EarthFace().Vertex(), outer, holes, true);
    f.EndMakeClipList2D();
    EXPECT_EQ(f.IsRemove(), 1);
}

// Shoulder rounding where a level road passes from fill to cut: ground
// z = 0.04 (x - 50), a fill shoulder 1.5 wide and a cut shoulder 0.5 wide.
// The probe finds the transition near station 50 and a pair of ranges (one
// of each kind) is made there; switched off, the list stays empty.
TEST_F(GenFixture, ShoulderRoundingAtAFillCutTransition) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        TOrvODNnorimenData side;
        side.MstNorimen().Clear();
        TAONoriMstData& st = side.MstNorimen().GetItems(side.MstNorimen().Add());
        for (int mk = 0; mk < 2; ++mk) {
            TAOEarth& e = st.GetEarth(mk);
            e.SetIsHogo(true);
            e.Hogo().Data()->dWidth = mk == 0 ? 1.5 : 0.5;
            e.Hogo().Data()->dWidth1 = 0;
            auto* r = e.ERSlpList().GetItems(0).Data();
            r->nSlp = mk == 0 ? 1.5 : 1.0;
            r->nHeight = 7;
            r->InterMode = 0;
        }
        TAOExPoints* S = side.RefPoint().NewPoints();
        for (double x = 0; x <= 100 + 1e-9; x += 2) {
            auto* p = new TAOExPoint(S);
            p->SetData(TPointX(x, -5, 0), x, 0, 0);
            S->Add(p);
        }
        S->SetData(0, 100, 0);
        side.GetEarthList(0).InitData(0, 0);
        side.GetEarthList(1).InitData(0, 1);
        side.SetIsHogoRound(on);
        TDwaDelaunay g;
        Ground(g, [](double x, double) { return 0.04 * (x - 50); });
        side.MakeHogoRound({&g});
        const TaoRoundingList& R = side.HogoRound();
        if (!on) {
            EXPECT_EQ(R.Count(), 0);
            continue;
        }
        ASSERT_GE(R.Count(), 2);
        bool kinds[2] = {false, false};
        for (int i = 0; i < R.Count(); ++i) {
            kinds[R.Items(i).Fmk] = true;
            EXPECT_NEAR(R.Items(i).FSta1, 50, 5);
            EXPECT_NEAR(R.Items(i).FLen, 1.0, 1e-12);
        }
        EXPECT_TRUE(kinds[0] && kinds[1]);
        // Inside a range of the other kind both ends are anchored.
        const TaoRoundingData& c = R.Items(0);
        TaoRoundingInfo a{}, b{};
        EXPECT_TRUE(R.GetRoundInfo(0.5 * (c.FSta1 + c.FSta2), 1 - c.Fmk, a, b));
        EXPECT_TRUE(a.IsEnabled && b.IsEnabled);
    }
}

// One style (fill 1 : 1.5, cut 1 : 1.0, tiers of 7, no shoulder) and a
// level generation line along y = -5 over 100 m with a point every 2 m.
void LevelSide(TOrvODNnorimenData& side) {
    side.MstNorimen().Clear();
    TAONoriMstData& st = side.MstNorimen().GetItems(side.MstNorimen().Add());
    for (int mk = 0; mk < 2; ++mk) {
        TAOEarth& e = st.GetEarth(mk);
        e.SetIsHogo(false);
        auto* r = e.ERSlpList().GetItems(0).Data();
        r->nSlp = mk == 0 ? 1.5 : 1.0;
        r->nHeight = 7;
        r->InterMode = 0;
    }
    TAOExPoints* S = side.RefPoint().NewPoints();
    for (double x = 0; x <= 100 + 1e-9; x += 2) {
        auto* p = new TAOExPoint(S);
        p->SetData(TPointX(x, -5, 0), x, 0, 0);
        S->Add(p);
    }
    S->SetData(0, 100, 0);
    side.GetEarthList(0).InitData(0, 0);
    side.GetEarthList(1).InitData(0, 1);
}

// The saved side is the same byte for byte whether the generation runs on
// the calling thread alone (no pool thread), on two, eight or nine threads,
// and on a repeated run; so is the faces-only regeneration that follows.
TEST(SlopeGeneration, SameBytesForAnyPoolSize) {
    TDwaDelaunay g;
    Ground(g, [](double x, double y) { return -1.5 + 2.0 * std::sin(0.11 * x) + 0.05 * y; });
    const std::vector<TDwaDelaunay*> grounds{&g};
    TThreadPool& pool = dwaGetThreadPool();
    const int oldMin = pool.MinWorkers(), oldMax = pool.MaxWorkers();
    std::vector<std::vector<std::uint8_t>> full, faces;
    for (int threads : {0, 1, 7, 8, 0}) {
        pool.SetMinWorkers(0);
        pool.SetMaxWorkersDirect(threads);
        TOrvODNnorimenData side;
        LevelSide(side);
        side.MakeEarthAuto(grounds, -1);
        TMemoryStream m;
        side.SaveToStream(m);
        full.push_back(m.Bytes());
        // The same input again: only the faces are made anew.
        side.MakeEarthAuto(grounds, -1);
        TMemoryStream again;
        side.SaveToStream(again);
        faces.push_back(again.Bytes());
    }
    pool.SetMaxWorkersDirect(oldMax);
    pool.SetMinWorkers(oldMin);
    ASSERT_GT(full[0].size(), 1000u);
    for (std::size_t i = 1; i < full.size(); ++i) {
        EXPECT_TRUE(full[i] == full[0]) << i;
        EXPECT_TRUE(faces[i] == faces[0]) << i;
    }
}

// The side's input hash reads a ground of many vertices in runs on the
// pool: the same on the calling thread alone and on eight threads, and a
// single height changed near the ground's last vertex changes it.
TEST(SideHash, GroundOfManyVerticesHashesAlikeOnAnyPoolAndSeesEveryHeight) {
    const auto Dense = [](TDwaDelaunay& d, double lastZ) {
        const int n = 260; // 67,600 vertices: three runs of the hash
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k) {
                const double x = -15 + 0.5 * k, y = -65 + 0.5 * i;
                const bool last = i == n - 1 && k == n - 2;
                d.AddPoint(x, y, last ? lastZ : -1.5 + 0.02 * x);
            }
        ASSERT_GT(d.Mesh(nullptr), 0);
    };
    TDwaDelaunay g, changed;
    Dense(g, -1.5);
    Dense(changed, -1.25);
    ASSERT_GT(g.VertexCount(), 2 * 32768);
    TThreadPool& pool = dwaGetThreadPool();
    const int oldMin = pool.MinWorkers(), oldMax = pool.MaxWorkers();
    std::vector<std::int32_t> codes;
    for (int threads : {0, 7}) {
        pool.SetMinWorkers(0);
        pool.SetMaxWorkersDirect(threads);
        TOrvODNnorimenData side;
        LevelSide(side);
        side.MakeEarthAuto({&g}, -1);
        codes.push_back(side.FHashCode);
    }
    TOrvODNnorimenData other;
    LevelSide(other);
    other.MakeEarthAuto({&changed}, -1);
    pool.SetMaxWorkersDirect(oldMax);
    pool.SetMinWorkers(oldMin);
    EXPECT_NE(codes[0], 0);
    EXPECT_EQ(codes[1], codes[0]);
    EXPECT_NE(other.FHashCode, codes[0]);
}

// The side's hash runs the ground's vertices through the three-double form
// of the hash: it must give the general form's value for every input.
TEST(SideHash, ThreeDoubleHashIsTheGeneralOne) {
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> u(-1e6, 1e6);
    const double special[] = {0.0,
                              -0.0,
                              1e-300,
                              -1e300,
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(),
                              0.1,
                              2.5};
    std::uint32_t h = 0;
    for (int i = 0; i < 2000; ++i) {
        double xyz[3];
        for (double& v : xyz)
            v = i < 64 ? special[static_cast<std::size_t>(rng() % 8)] : u(rng);
        const std::uint32_t seed = i % 5 == 0 ? static_cast<std::uint32_t>(rng()) : h;
        const std::uint32_t want = hashlittle(xyz, sizeof xyz, seed);
        ASSERT_EQ(hashlittle24(xyz, seed), want) << i;
        h = want;
    }
}

} // namespace
} // namespace kel
