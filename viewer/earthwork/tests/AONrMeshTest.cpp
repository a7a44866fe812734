#include "viewer/earthwork/AONrMesh.h"

#include "engine/canvas/DovCanvas.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/drawing/PolylineList.h"
#include "engine/tin/ConstEdge.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/HalfEdgeTIN.h"
#include "engine/tin/VertexIndex.h"
#include "platform/sys/LargeBlock.h"
#include "viewer/earthwork/AOEarth.h"
#include "viewer/earthwork/AOMesh.h"
#include "viewer/earthwork/AONrFix.h"
#include "viewer/earthwork/AONrMesh.h"
#include "viewer/earthwork/AOOdnNrPoly.h"
#include "viewer/earthwork/AreaBuilds.h"
#include "viewer/earthwork/OrvODNNRData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace kel {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A fixed-line list at Sta of cut tiers 2 m high at 1:slope, each with a
// berm of 1.5 m at 5 % where berms says so; no strip.
void Tiers(TAONrFixLineList& l, double Sta, const std::vector<bool>& berms, double slope = 1.0) {
    l.SetSta(Sta);
    l.SetCount(static_cast<int>(berms.size()));
    int t = 0;
    for (bool b : berms) {
        TAONrFixLine_Rec& d = *l.GetItems(t++).Data();
        d.NrDirect = 1;
        d.nHeight = 2;
        d.nSlp = slope;
        d.kUmu = b;
        d.kWidth = 1.5;
        d.kSlp = 5;
    }
}

TEST(NrMesh, SectionOfAStationAndBetweenTwo) {
    TAONrFixLineList a, b;
    Tiers(a, 100, {true, false});
    Tiers(b, 200, {false, false});
    TAONrMeshLineList m;
    m.MakeData(1, a, TPointX(5, 10, 0), 2, 0);
    ASSERT_EQ(m.Count(), 2);
    EXPECT_FALSE(m.IsHogo());
    EXPECT_EQ(m.Hogo1(), TPointX(5, 10, 0));
    EXPECT_EQ(m.GetItems(0).NrPnt2(), TPointX(7, 12, 0));
    EXPECT_TRUE(m.GetItems(0).IsKdn());
    EXPECT_EQ(m.GetItems(0).KdnPnt2(), TPointX(8.5, 12.075, 0));
    EXPECT_EQ(m.GetItems(1).NrPnt2(), TPointX(10.5, 14.075, 0));
    // A tier without a berm keeps its berm points at its slope end.
    EXPECT_FALSE(m.GetItems(1).IsKdn());
    EXPECT_EQ(m.GetItems(1).KdnPnt1(), m.GetItems(1).NrPnt2());
    // Half way between a list with a berm on tier 1 and one without: no
    // berm, its points at the origin, and tier 2 starts where both slopes 1
    // end; the left side mirrors the offsets.
    m.MakeDataMid(0, a, b, TPointX(-5, 10, 0), 2, 0, 150);
    ASSERT_EQ(m.Count(), 2);
    EXPECT_FALSE(m.GetItems(0).IsKdn());
    EXPECT_EQ(m.GetItems(0).KdnPnt1(), TPointX(0, 0, 0));
    EXPECT_EQ(m.GetItems(0).NrPnt2(), TPointX(-7, 12, 0));
    EXPECT_EQ(m.GetItems(1).NrPnt1(), TPointX(-7, 12, 0));
    // A quarter of the way from a 1:1 list to a 1:2 list.
    TAONrFixLineList c;
    Tiers(c, 200, {false}, 2.0);
    TAONrFixLineList d;
    Tiers(d, 100, {false});
    m.MakeDataMid(1, d, c, TPointX(5, 10, 0), 2, 0, 125);
    ASSERT_EQ(m.Count(), 1);
    EXPECT_NEAR(m.GetItems(0).NrPnt2().dX, 5 + 2.5, 1e-12); // between 7 and 9

    // The line into a polyline that held other points: the same points as
    // made into a fresh one, for sections with and without berms and edges.
    for (TAONrFixLineList* l : {&a, &b, &c})
        for (const bool edge : {false, true}) {
            m.MakeData(1, *l, TPointX(5, 10, 0), 2, 0);
            TMakePolyline fresh, reused;
            reused.Points().assign(7, TPointX(1, 2, 3));
            m.MakeLine(fresh, edge);
            m.MakeLineInto(reused, edge);
            ASSERT_GT(fresh.Count(), 0);
            EXPECT_EQ(fresh.Points(), reused.Points()) << edge;
        }
}

// One section made again and again (tiers with and without berms, more
// and fewer of them, at a station and between two, on both sides) gives
// what a section made afresh gives, tier by tier: nothing of an earlier
// tier is left in the one made after it.
TEST(NrMesh, SectionMadeAgainEqualsAFreshOne) {
    const std::vector<std::vector<bool>> shapes = {
        {true, true, true, true, false}, {false, false}, {true}, {true, false, true}, {},
        {false, true, true, false}};
    auto same = [](const TAONrMeshLineList& a, const TAONrMeshLineList& b) {
        if (a.Count() != b.Count() || a.IsHogo() != b.IsHogo() || !(a.Hogo1() == b.Hogo1()) ||
            !(a.Rohai2() == b.Rohai2()))
            return false;
        for (int i = 0; i < a.Count(); ++i) {
            const TAONrMeshLine &p = a.GetItems(i), &q = b.GetItems(i);
            if (p.IsNr() != q.IsNr() || p.IsKdn() != q.IsKdn() || !(p.NrPnt1() == q.NrPnt1()) ||
                !(p.NrPnt2() == q.NrPnt2()) || !(p.KdnPnt1() == q.KdnPnt1()) ||
                !(p.KdnPnt2() == q.KdnPnt2()) || p.NrDir() != q.NrDir() || p.NrType() != q.NrType())
                return false;
        }
        return true;
    };
    TAONrMeshLineList again;
    int made = 0;
    for (int lr = 0; lr < 2; ++lr)
        for (std::size_t k = 0; k < shapes.size(); ++k) {
            const std::vector<bool>& s = shapes[k];
            const std::vector<bool>& t = shapes[(k + 1) % shapes.size()];
            TAONrFixLineList a, b;
            Tiers(a, 100, {});
            a.SetCount(static_cast<int>(s.size()));
            for (std::size_t i = 0; i < s.size(); ++i) {
                TAONrFixLine_Rec& d = *a.GetItems(static_cast<int>(i)).Data();
                d.NrDirect = 1;
                d.nHeight = 2 + static_cast<double>(i);
                d.nSlp = 1.5;
                d.kUmu = s[i];
                d.kWidth = 1.5;
                d.kSlp = 5;
            }
            Tiers(b, 120, {});
            b.SetCount(static_cast<int>(t.size()));
            for (std::size_t i = 0; i < t.size(); ++i) {
                TAONrFixLine_Rec& d = *b.GetItems(static_cast<int>(i)).Data();
                d.NrDirect = 1;
                d.nHeight = 3;
                d.nSlp = 1;
                d.kUmu = t[i];
                d.kWidth = 2;
                d.kSlp = 4;
            }
            const TPointX edge(lr ? 5 : -5, 10, 0);
            TAONrMeshLineList fresh;
            fresh.MakeData(lr, a, edge, 2, 0);
            again.MakeData(lr, a, edge, 2, 0);
            EXPECT_TRUE(same(again, fresh)) << lr << " at a station, shape " << k;
            TAONrMeshLineList freshMid;
            freshMid.MakeDataMid(lr, a, b, edge, 2, 0, 110);
            again.MakeDataMid(lr, a, b, edge, 2, 0, 110);
            EXPECT_TRUE(same(again, freshMid)) << lr << " between two, shape " << k;
            made += again.Count();
        }
    EXPECT_GT(made, 10);
}

TEST(NrMesh, WorldCoordinatesAndTheSlideOfVerticalFaces) {
    TAONrFixLineList l;
    Tiers(l, 100, {false}, 0.0); // a vertical face
    TTeskXYD xyd{};
    xyd.xc = 1000;
    xyd.yc = 2000;
    xyd.sc = 0; // the road runs along +X; offsets go along +Y
    for (bool slide : {true, false}) {
        TAONrMeshLineList m;
        m.MakeDataXyz(1, l, TPointX(5, 10, 0), 2, 0, xyd, slide);
        const TPointX p1 = m.GetItems(0).NrPnt1(), p2 = m.GetItems(0).NrPnt2();
        EXPECT_NEAR(p1.dX, 1000, 1e-9);
        EXPECT_NEAR(p1.dY, slide ? 2004.999 : 2005, 1e-9);
        EXPECT_NEAR(p1.dZ, 10, 1e-12);
        EXPECT_NEAR(p2.dY, 2005, 1e-9);
        EXPECT_NEAR(p2.dZ, 12, 1e-12);
        EXPECT_NEAR(m.Hogo1().dY, 2005, 1e-9);
    }
    TAONrMeshLineList m;
    m.MakeDataXyz(1, l, TPointX(5, 10, 0), 2, 0, xyd, false);
    m.ReverseDegXyd();
    EXPECT_NEAR(m.DegXyd().sc, kPi, 1e-12);
}

TEST(NrMesh, TrianglesBetweenSections) {
    TAONrFixLineList a, b;
    Tiers(a, 100, {true, false});
    Tiers(b, 110, {true, false});
    TAONrMeshs s;
    s.GetItems(s.Add()).MakeData(1, a, TPointX(5, 10, 0), 2, 0);
    TPolylineList t;
    EXPECT_FALSE(s.MakeTin(&t, true)); // one section
    EXPECT_EQ(t.Count(), 0);
    s.GetItems(s.Add()).MakeData(1, b, TPointX(5, 10, 0), 2, 0);
    TPolylineList t1, t2, t3;
    EXPECT_TRUE(s.MakeTin(&t1, &t2, &t3, false));
    EXPECT_EQ(t1.Count(), 0); // no strips
    ASSERT_EQ(t2.Count(), 4); // two faces, two triangles each
    EXPECT_EQ(t3.Count(), 2); // one berm band
    EXPECT_EQ(MeshTagNo(static_cast<std::int32_t>(t2[2].Tag)), 2);
    EXPECT_EQ(MeshTagDir(static_cast<std::int32_t>(t2[0].Tag)), 1);
    EXPECT_EQ(MeshTagKind(static_cast<std::int32_t>(t3[0].Tag)), 2);
    // Both sections start at the same edge point: with the check the first
    // triangle of each face, whose first two corners coincide, is left out.
    TAONrMeshList L;
    for (int k = 0; k < 2; ++k) {
        TAONrMeshs& m = L.GetItems(L.Add());
        for (TAONrFixLineList* f : {&a, &b})
            m.GetItems(m.Add()).MakeData(1, *f, TPointX(5, 10, 0), 2, 0);
    }
    TPolylineList all;
    EXPECT_TRUE(L.MakeTin(&all, false));
    EXPECT_EQ(all.Count(), 2 * 6); // each set's triangles once
    EXPECT_EQ(MeshTagNo(EncodeMeshTag(1, 3, 2, 1)), 3);
    EXPECT_EQ(EncodeMeshTag(1, 3, 2, 1), (1 << 28) | (3 << 8) | (2 << 4) | 1);
    TMakePolyline outer;
    EXPECT_TRUE(s.MakeOutline(&outer));
    EXPECT_GE(outer.Count(), 3);
    TMakePolyline edge;
    TAONrMeshs empty;
    EXPECT_TRUE(empty.MakeEdgeLine(&edge));
}

// A side of the model keeps its slope meshes: its outlines and triangles
// are those of its mesh list, outlines of the right side and triangles of
// the left side turned round; nothing while the meshes are not current,
// and ClearCache drops them.
TEST(NrMesh, SideOfTheModelKeepsItsMeshes) {
    TAONrFixLineList a, b;
    Tiers(a, 100, {true, false});
    Tiers(b, 110, {true, false});
    auto fill = [&](TAONrMeshList& L) {
        TAONrMeshs& m = L.GetItems(L.Add());
        for (TAONrFixLineList* f : {&a, &b})
            m.GetItems(m.Add()).MakeData(1, *f, TPointX(5, 10, 0), 2, 0);
    };
    TAONrMeshList ref;
    fill(ref);
    TPolylineList refOuter, refTin;
    ASSERT_TRUE(ref.MakeOutline(&refOuter));
    ASSERT_TRUE(ref.MakeTin(&refTin, false));
    auto same = [](const TPolylineList& got, const TPolylineList& want, bool reversed) {
        ASSERT_EQ(got.Count(), want.Count());
        for (int i = 0; i < got.Count(); ++i) {
            ASSERT_EQ(got[i].Count(), want[i].Count()) << i;
            const int n = got[i].Count();
            for (int k = 0; k < n; ++k) {
                const TPointX& w = want[i][reversed ? n - 1 - k : k];
                EXPECT_EQ(got[i][k].dX, w.dX) << i << " " << k;
                EXPECT_EQ(got[i][k].dY, w.dY) << i << " " << k;
                EXPECT_EQ(got[i][k].dZ, w.dZ) << i << " " << k;
            }
        }
    };
    for (int lr = 0; lr < 2; ++lr) {
        SCOPED_TRACE(lr);
        TOrvODNNRData model;
        TAONrHead& side = model.Items(lr);
        fill(side.MeshData());
        TPolylineList outer, tin;
        outer.Add();
        EXPECT_FALSE(side.MakeOutline(&outer));
        EXPECT_EQ(outer.Count(), 1);
        EXPECT_FALSE(side.MakeTin(&tin, false));
        side.SetIsMakeMesh(true);
        EXPECT_FALSE(side.MakeOutline(nullptr));
        ASSERT_TRUE(side.MakeOutline(&outer));
        same(outer, refOuter, lr == 1);
        ASSERT_TRUE(side.MakeTin(&tin, false));
        same(tin, refTin, lr == 0);
        side.ClearCache();
        EXPECT_FALSE(side.IsMakeMesh());
        EXPECT_EQ(side.MeshData().Count(), 0);
    }
}

TEST(NrMesh, CheckedTrianglesOfADegenerateFace) {
    // The first section's tier has no height: its slope start and end
    // coincide, so the first triangle of the face, (A, B, C) with A = B, is
    // left out with the check and kept without it.
    TAONrFixLineList a, b;
    Tiers(a, 100, {false});
    a.GetItems(0).Data()->nHeight = 0;
    Tiers(b, 110, {false});
    TAONrMeshs s;
    for (TAONrFixLineList* f : {&a, &b})
        s.GetItems(s.Add()).MakeData(1, *f, TPointX(5, 10, 0), 2, 0);
    for (bool check : {true, false}) {
        TPolylineList t;
        ASSERT_TRUE(s.MakeTin(&t, check));
        EXPECT_EQ(t.Count(), check ? 1 : 2);
    }
}

TAOOdnNrPnt_Rec NrPnt(int idx, int nSe, double dx, double dy) {
    TAOOdnNrPnt_Rec p;
    p.nType = opt_NrKdn;
    p.idx = idx;
    p.nSe = nSe;
    p.dx = dx;
    p.dy = dy;
    return p;
}

TEST(OdnNrPolyLineList, SlopeBodiesAndIncompleteTiers) {
    {
        // One tier met twice along the line: two slope bodies.
        TAOOdnNrPolyLine raw;
        for (auto p :
             {NrPnt(0, 1, 22, 12), NrPnt(0, 0, 4.25, 10), NrPnt(0, 0, 20, 10), NrPnt(0, 1, 6.25, 12)})
            raw.Add(p);
        TAOOdnNrPolyLineList L;
        L.DivLine(raw);
        ASSERT_EQ(L.Count(), 2);
        EXPECT_EQ(L.GetItems(0)->GetPolyNrKdn()[0].dX, 4.25);
        EXPECT_EQ(L.GetItems(1)->GetPolyNrKdn()[1].dX, 22);
    }
    {
        // A tier whose berm end is missing ends the polyline after it.
        TAOOdnNrPolyLine raw;
        for (auto p : {NrPnt(0, 0, 4, 10), NrPnt(0, 1, 6, 12), NrPnt(0, 2, 6.0000001, 12),
                       NrPnt(1, 0, 7.6, 12.1), NrPnt(1, 1, 9.6, 14.1)})
            raw.Add(p);
        TAOOdnNrPolyLineList L;
        L.DivLine(raw);
        ASSERT_EQ(L.Count(), 1);
        EXPECT_EQ(L.GetItems(0)->Count(), 3);
    }
}

// The split done point by point on the records themselves: sorted along
// the line, a body closed before a point whose kind it holds or which
// breaks every slope point at the offset before it, each body sorted by
// kind, tier and end and cut at its first incomplete or repeated tier.
std::vector<std::vector<TAOOdnNrPnt_Rec>> SplitByRecords(TAOOdnNrPolyLine& raw) {
    raw.xSort();
    std::vector<std::vector<TAOOdnNrPnt_Rec>> out;
    auto close = [&](TAOOdnNrPolyLine& cur) {
        cur.DivLineSort();
        cur.DivPurgeOrder();
        out.emplace_back();
        for (int k = 0; k < cur.Count(); ++k)
            out.back().push_back(*cur.GetItems(k));
        cur.Clear();
    };
    TAOOdnNrPolyLine cur;
    std::vector<TAOOdnNrPnt_Rec> group;
    const int n = raw.Count();
    for (int k = 0; k < n; ++k) {
        const TAOOdnNrPnt_Rec p = *raw.GetItems(k);
        if (cur.Count() > 0) {
            bool repeat = false;
            for (int j = 0; j < cur.Count(); ++j) {
                const TAOOdnNrPnt_Rec& c = *cur.GetItems(j);
                repeat = repeat || (c.nType == p.nType && c.nSe == p.nSe && c.idx == p.idx);
            }
            TAOOdnNrPnt_Rec q = p;
            if (k + 1 < n && std::fabs(raw.GetItems(k + 1)->dx - p.dx) <= 1e-8)
                q = *raw.GetItems(k + 1);
            bool allBreak = !group.empty();
            for (const TAOOdnNrPnt_Rec& g : group)
                allBreak = allBreak && g.nType == opt_NrKdn && q.nType == opt_NrKdn && q.nSe == g.nSe &&
                           std::fabs(q.dx - g.dx) >= 1e-8;
            if (repeat || allBreak)
                close(cur);
        }
        cur.Add(p);
        if (!group.empty() && std::fabs(group.back().dx - p.dx) > 1e-8)
            group.clear();
        group.push_back(p);
    }
    if (cur.Count() > 0)
        close(cur);
    return out;
}

// Seeded raw lines (offsets drawn from a few values, so that points tie
// exactly or within 1e-8; tiers beyond the usual count and below zero
// among them) split into the same bodies, the same points in the same
// order, as the split on the records gives; the raw line is left empty.
TEST(OdnNrPolyLineList, SplitEqualsTheSplitOnTheRecords) {
    std::mt19937 rng(20270101);
    const double offsets[] = {4, 4 + 5e-9, 6, 6.25, 7.75, 9.5, 12};
    const int tiers[] = {0, 1, 2, 3, 70, -1};
    int bodies = 0, several = 0;
    for (int run = 0; run < 400; ++run) {
        TAOOdnNrPolyLine raw, copy;
        const int n = 1 + static_cast<int>(rng() % 40);
        for (int k = 0; k < n; ++k) {
            TAOOdnNrPnt_Rec p;
            p.nType = static_cast<TAOOdnNrPntType>(rng() % 3);
            p.nSe = static_cast<int>(rng() % 4);
            p.idx = tiers[rng() % (run % 4 == 0 ? 6 : 3)];
            p.dx = offsets[rng() % 7];
            p.dy = k; // which point it is
            p.Xyd.sta = 100 + k;
            raw.Add(p);
            copy.Add(p);
        }
        const auto want = SplitByRecords(copy);
        TAOOdnNrPolyLineList L;
        L.DivLine(raw);
        EXPECT_EQ(raw.Count(), 0);
        ASSERT_EQ(L.Count(), static_cast<int>(want.size())) << "run " << run;
        for (int b = 0; b < L.Count(); ++b) {
            const TAOOdnNrPolyLine& got = *L.GetItems(b);
            ASSERT_EQ(got.Count(), static_cast<int>(want[b].size())) << "run " << run << " body " << b;
            for (int k = 0; k < got.Count(); ++k) {
                const TAOOdnNrPnt_Rec &g = *got.GetItems(k), &w = want[b][k];
                EXPECT_TRUE(g.nType == w.nType && g.nSe == w.nSe && g.idx == w.idx && g.dx == w.dx &&
                            g.dy == w.dy && g.Xyd.sta == w.Xyd.sta)
                    << "run " << run << " body " << b << " point " << k << ": " << g.DebugString() << " / "
                    << w.DebugString();
            }
        }
        bodies += L.Count();
        several += L.Count() > 1;
    }
    EXPECT_GT(several, 100); // the runs split, not only keep one body
    EXPECT_GT(bodies, 400);
}

double PlanArea(const TMakePolyline& t) {
    const TPointX &a = t[0], &b = t[1], &c = t[2];
    return std::fabs((b.dX - a.dX) * (c.dY - a.dY) - (c.dX - a.dX) * (b.dY - a.dY)) / 2;
}
double SpaceArea(const TMakePolyline& t) {
    const TPointX &a = t[0], &b = t[1], &c = t[2];
    const double u[3] = {b.dX - a.dX, b.dY - a.dY, b.dZ - a.dZ},
                 v[3] = {c.dX - a.dX, c.dY - a.dY, c.dZ - a.dZ};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2;
}

// A straight road along +X with its right edge 5 from the centre at height
// 0 and a 1:1 cut 2 m high (to level ground at +2) over 100 m, sections
// every 20 m: the slope face covers 2 x 100 = 200 m2 in plan and
// 100 x 2 sqrt 2 = 282.843 m2 in space.
TEST(NrMesh, TriangulatedSlopeFaceOfAStraightRoad) {
    TAONrFixLineList l;
    Tiers(l, 0, {false});
    TAONrMeshs s;
    for (int k = 0; k <= 5; ++k) {
        TTeskXYD xyd{};
        xyd.sta = xyd.xc = 20.0 * k;
        s.GetItems(s.Add()).MakeDataXyz(1, l, TPointX(5, 0, 0), 2, 0, xyd, true);
    }
    ASSERT_TRUE(s.Triangulate());
    ASSERT_NE(s.Mesh(), nullptr);
    TPolylineList faces;
    const std::int32_t tag = EncodeMeshTag(0, 0, 1, 1);
    ASSERT_TRUE(s.Mesh()->GetTin(faces, tag));
    double plan = 0, space = 0;
    for (int i = 0; i < faces.Count(); ++i) {
        plan += PlanArea(faces[i]);
        space += SpaceArea(faces[i]);
    }
    EXPECT_NEAR(plan, 200, 200 * 1e-9);
    EXPECT_NEAR(space, 200 * std::sqrt(2.0), 283 * 1e-9);
    // Every triangle of the surface belongs to exactly that one area.
    EXPECT_EQ(faces.Count(), s.Mesh()->Mesh().Tin().FaceCount());
    EXPECT_EQ(s.Mesh()->AreaList().Count(), 1);
    TPolylineList none;
    EXPECT_FALSE(s.Mesh()->GetTin(none, EncodeMeshTag(0, 0, 0, 2)));
    // Colours by tag: a first cut face.
    s.Mesh()->UpdateAreaColor(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(s.Mesh()->AreaList().Items(0).Color2, 4);
}

// Sections of a straight road along +X every Step from 0, Count + 1 of
// them, with cut tiers (berms as given) on the right from 5 off the centre.
void RightSideSections(TAONrMeshs& s, std::initializer_list<bool> berms, int Count, double Step) {
    TAONrFixLineList l;
    Tiers(l, 0, berms);
    for (int k = 0; k <= Count; ++k) {
        TTeskXYD xyd{};
        xyd.sta = xyd.xc = Step * k;
        s.GetItems(s.Add()).MakeDataXyz(1, l, TPointX(5, 0, 0), 2, 0, xyd, true);
    }
}

// Records the triangles reaching the canvas with the layer, line number and
// colour current at the time.
class TTriangleCanvas : public TDovCanvas {
public:
    struct Tri {
        std::int32_t layer, line, colour;
        bool z;
        double plan;
    };
    std::vector<Tri> Tris;
    void PlotPolygonZ(int32_t n, const TPointX* p) override { Add(n, p, true); }
    void PlotPolygon(int32_t n, const TPointX* p) override { Add(n, p, false); }

private:
    void Add(int32_t n, const TPointX* p, bool z) {
        ASSERT_EQ(n, 3);
        const double a =
            ((p[1].dX - p[0].dX) * (p[2].dY - p[0].dY) - (p[2].dX - p[0].dX) * (p[1].dY - p[0].dY)) / 2;
        Tris.push_back({LayerNo(), LineNo, Color, z, std::fabs(a)});
    }
};

// Two cut tiers, the first with its berm, over 100 m: every face is drawn
// once, a face of an area with that area's layer, line number and lower
// colour, as many of them as GetTin gives for the area's tag.
TEST(NrMesh, PlotDovMeshDrawsEachFaceWithItsAreasAttributes) {
    TAONrMeshs s;
    RightSideSections(s, {true, false}, 5, 20);
    ASSERT_TRUE(s.Triangulate());
    TAOMesh& m = *s.Mesh();
    m.UpdateAreaColor(1, 2, 3, 4, 5, 6, 7, 8, 9);
    ASSERT_GE(m.AreaList().Count(), 3);
    for (int i = 0; i < m.AreaList().Count(); ++i) {
        m.AreaList().Items(i).LayerNo = 10 + i;
        m.AreaList().Items(i).LineNo = 20 + i;
        m.AreaList().Items(i).Color1 = 30 + i; // the upper colour is not drawn
    }
    // The triangles GetTin gives per tag.
    std::map<std::int32_t, int> byTag;
    for (int i = 0; i < m.Areas().Count(); ++i) {
        const auto tag = static_cast<std::int32_t>(m.Areas().Items(i).Tag);
        if (byTag.count(tag))
            continue;
        TPolylineList l2;
        m.GetTin(l2, tag);
        byTag[tag] = l2.Count();
    }
    m.PlotDovMesh(nullptr);
    EXPECT_TRUE(m.TinRecs().empty());

    TPlotCtl* plot = NewPlotCtl();
    TTriangleCanvas c;
    c.BeginWriteDataMem(plot, "");
    m.PlotDovMesh(&c);
    const int faces = m.FaceCount();
    EXPECT_EQ(static_cast<int>(c.Tris.size()), faces);
    EXPECT_EQ(static_cast<int>(m.TinRecs().size()), faces);
    std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t>, int> drawn;
    double plan = 0;
    for (const auto& t : c.Tris) {
        EXPECT_TRUE(t.z);
        ++drawn[{t.layer, t.line, t.colour}];
        plan += t.plan;
    }
    // Both tiers 2 wide in plan and the 1.5 m berm, over 100 m.
    EXPECT_NEAR(plan, 100 * (2 + 1.5 + 2), 1e-6);
    int areaFaces = 0;
    std::map<std::int32_t, int> drawnByTag;
    for (int i = 0; i < m.Areas().Count(); ++i) {
        const TAOMeshPolyline& a = m.Areas().Items(i);
        const int n = drawn[std::make_tuple(10 + i, 20 + i, a.Color2)];
        drawnByTag[static_cast<std::int32_t>(a.Tag)] += n;
        areaFaces += n;
    }
    for (const auto& [tag, n] : byTag)
        EXPECT_EQ(drawnByTag[tag], n) << tag;
    // The faces no area took: colour 7 on layer 0.
    const int others = drawn[{0, 0, 7}];
    EXPECT_EQ(others, faces - areaFaces);

    // Without colouring the plain triangulation is drawn.
    TPlotCtl* plainPlot = NewPlotCtl();
    TTriangleCanvas plain;
    plain.BeginWriteDataMem(plainPlot, "");
    m.SetColoring(false);
    m.PlotDovMesh(&plain);
    EXPECT_EQ(static_cast<int>(plain.Tris.size()), faces);
    for (const auto& t : plain.Tris)
        EXPECT_FALSE(t.z);
    EXPECT_TRUE(m.TinRecs().empty());
    DeletePlotCtl(plainPlot);
    DeletePlotCtl(plot);
}

// A strip of the given width and fixed cross fall (percent), no curb.
void Strip(TAOHogoWidth& h, double width, double slope1, double width1 = 0, double slope2 = 0) {
    h.Data()->IsHogo = true;
    h.Data()->dWidth = width;
    h.Data()->dWidth1 = width1;
    h.Data()->dSlope1 = slope1;
    h.Data()->dSlope2 = slope2;
}

// A type 0 curb: widths 0.1, 0.2, 0.1, height h0, no shift.
void Curb(TAOHogoWidth& h, double h0, bool mtUp) {
    TAOASC& c = h.ASC();
    c.Data()->IsASC = true;
    c.Data()->ASCType = 0;
    c.Data()->IsMtUp = mtUp;
    c.Data()->dShift = 0;
    c.Data()->dHeight[0] = h0;
    c.Data()->dWidth[0] = 0.1;
    c.Data()->dWidth[1] = 0.2;
    c.Data()->dWidth[2] = 0.1;
}

void ExpectLine(const TMakePolyline& p, std::initializer_list<std::pair<double, double>> want,
                const char* what) {
    ASSERT_EQ(p.Count(), static_cast<int>(want.size())) << what;
    int i = 0;
    for (auto [x, y] : want) {
        EXPECT_NEAR(p[i].dX, x, 1e-12) << what << " point " << i;
        EXPECT_NEAR(p[i].dY, y, 1e-12) << what << " point " << i;
        EXPECT_EQ(p[i].dZ, 0) << what << " point " << i;
        ++i;
    }
}

// The area polygons laid out from the one list of points against each
// area's own front and back lists: the same points in the same order, for
// runs that repeat the first or last point (which are left out) and areas
// that stay empty.
TEST(NrMesh, AreaBuildsLayOutAsEachAreasOwnLists) {
    struct TRef {
        std::vector<TPointX> Front, Body;
        bool Empty() const { return Front.empty() && Body.empty(); }
        void AddNew(const TPointX& P) {
            if (!Empty() && (Body.empty() ? Front.front() : Body.back()) == P)
                return;
            Body.push_back(P);
        }
        void InsFrontNew(const TPointX& P) {
            if (Empty())
                Body.push_back(P);
            else if (!((Front.empty() ? Body.front() : Front.back()) == P))
                Front.push_back(P);
        }
    };
    std::mt19937 rng(7);
    for (const int areas : {1, 3, 40}) {
        TAreaBuilds b;
        std::vector<TRef> ref(static_cast<std::size_t>(areas));
        for (int i = 0; i < areas; ++i)
            b.AddArea();
        // Few distinct points, so that repeats are common.
        for (int k = 0; k < 2000; ++k) {
            const int a = static_cast<int>(rng() % static_cast<unsigned>(areas));
            const TPointX p(static_cast<double>(rng() % 3), static_cast<double>(rng() % 2), 0.5);
            if (rng() % 2) {
                b.AddNew(a, p);
                ref[static_cast<std::size_t>(a)].AddNew(p);
            } else {
                b.InsFrontNew(a, p);
                ref[static_cast<std::size_t>(a)].InsFrontNew(p);
            }
        }
        std::vector<std::vector<TPointX>> got(static_cast<std::size_t>(areas) + 1);
        b.LayOut([&](int i) -> std::vector<TPointX>& { return got[static_cast<std::size_t>(i)]; });
        for (int i = 0; i < areas; ++i) {
            const TRef& r = ref[static_cast<std::size_t>(i)];
            std::vector<TPointX> want(r.Front.rbegin(), r.Front.rend());
            want.insert(want.end(), r.Body.begin(), r.Body.end());
            const auto& g = got[static_cast<std::size_t>(i)];
            ASSERT_EQ(g.size(), want.size()) << areas << " " << i;
            for (std::size_t j = 0; j < want.size(); ++j)
                EXPECT_EQ(std::memcmp(&g[j], &want[j], sizeof(TPointX)), 0) << areas << " " << i << " " << j;
        }
        EXPECT_TRUE(got.back().empty());
    }
}

// GetTin gives, for each tag, the corners of the faces the areas with that
// tag took, in the order they were taken, as the faces themselves give them:
// read through the faces PlotDovMesh draws for each area. Three tiers, the
// first two with berms, over 60 m at 2 m sections and both sides.
TEST(NrMesh, GetTinGivesTheCornersOfEachTagsFacesInOrder) {
    TAONrFixLineList l;
    Tiers(l, 0, {true, true, false});
    for (int lr = 0; lr < 2; ++lr) {
        TAONrMeshs s;
        for (int k = 0; k <= 30; ++k) {
            TTeskXYD xyd{};
            xyd.sta = xyd.xc = 2.0 * k;
            s.GetItems(s.Add()).MakeDataXyz(lr, l, TPointX(lr == 0 ? -5 : 5, 0, 0), 2, 0, xyd, true);
        }
        ASSERT_TRUE(s.Triangulate());
        TAOMesh& m = *s.Mesh();
        ASSERT_GE(m.Areas().Count(), 6);
        for (int i = 0; i < m.AreaList().Count(); ++i)
            m.AreaList().Items(i).LayerNo = 10 + i;
        // Asked before and after drawing: the assignment is the same.
        std::map<std::int32_t, std::vector<TPointX>> before;
        std::set<std::int32_t> asked;
        for (int i = 0; i < m.Areas().Count(); ++i) {
            const auto tag = static_cast<std::int32_t>(m.Areas().Items(i).Tag);
            if (!asked.insert(tag).second)
                continue;
            TPolylineList t;
            m.GetTin(t, tag);
            for (int j = 0; j < t.Count(); ++j) {
                ASSERT_EQ(t[j].Count(), 3);
                for (int c = 0; c < 3; ++c)
                    before[tag].push_back(t[j][c]);
            }
        }
        std::unique_ptr<TPlotCtl, void (*)(TPlotCtl*)> plot(NewPlotCtl(), DeletePlotCtl);
        TTriangleCanvas canvas;
        canvas.BeginWriteDataMem(plot.get(), "");
        m.PlotDovMesh(&canvas);
        std::map<std::int32_t, std::vector<TPointX>> want;
        int taken = 0;
        for (const TAOTinRec& r : m.TinRecs()) {
            const int a = r.LayerNo - 10;
            if (a < 0 || a >= m.Areas().Count())
                continue;
            TFLTrianglePoint t;
            ASSERT_TRUE(r.Loop->GetTri(t));
            ++taken;
            for (const auto& q : t)
                want[static_cast<std::int32_t>(m.Areas().Items(a).Tag)].push_back(
                    TPointX(q.Pnt.x, q.Pnt.y, q.Pnt.z));
        }
        EXPECT_GT(taken, 100);
        EXPECT_EQ(before.size(), want.size());
        for (const auto& [tag, pts] : want) {
            TPolylineList t;
            EXPECT_TRUE(m.GetTin(t, tag));
            ASSERT_EQ(static_cast<std::size_t>(t.Count()) * 3, pts.size()) << tag;
            ASSERT_EQ(before[tag].size(), pts.size()) << tag;
            for (int j = 0; j < t.Count(); ++j)
                for (int c = 0; c < 3; ++c) {
                    const TPointX& w = pts[static_cast<std::size_t>(3 * j + c)];
                    EXPECT_TRUE(t[j][c] == w) << tag << " " << j << " " << c;
                    EXPECT_TRUE(before[tag][static_cast<std::size_t>(3 * j + c)] == w) << tag << " " << j;
                    EXPECT_EQ(std::memcmp(&t[j][c], &w, sizeof w), 0);
                }
            // The same corners in one array.
            const std::span<const TPointX> flat = m.TinCorners(tag);
            ASSERT_EQ(flat.size(), pts.size()) << tag;
            EXPECT_EQ(std::memcmp(flat.data(), pts.data(), pts.size() * sizeof(TPointX)), 0) << tag;
        }
        EXPECT_TRUE(m.TinCorners(0x7fff).empty());
        TPolylineList none;
        EXPECT_FALSE(m.GetTin(none, 0x7fff));
    }
}

// Everything an assignment of faces to areas leaves: the faces drawn with
// their attributes in drawing order, every face's mark word, every
// half-edge's mark and the triangles of every tag.
struct TAssignmentSeen {
    std::vector<std::tuple<const TFaceLoop*, std::int32_t, std::int32_t, std::int32_t>> Drawn;
    std::vector<std::intptr_t> Words;
    std::vector<int> EdgeMarks;
    std::map<std::int32_t, std::vector<TPointX>> ByTag;
    bool Compact = false;
};

TAssignmentSeen SeeAssignment(TAOMesh& m, bool compact) {
    TAssignmentSeen r;
    m.SetCompactPass(compact);
    // Marks left on the faces and their half-edges by earlier work: the
    // assignment starts from cleared ones either way.
    int scribble = 0;
    for (TFaceLoop* F : m.Mesh().Tin().Faces()) {
        F->FAttr = 0x5a5a00 + ++scribble;
        for (int k = 0; k < F->EdgeCount(); ++k)
            F->Edge(k)->FAttr = 0x3c3c00 + scribble + k;
    }
    std::unique_ptr<TPlotCtl, void (*)(TPlotCtl*)> plot(NewPlotCtl(), DeletePlotCtl);
    TTriangleCanvas canvas;
    canvas.BeginWriteDataMem(plot.get(), "");
    m.PlotDovMesh(&canvas);
    r.Compact = m.LastPassCompact();
    for (const TAOTinRec& t : m.TinRecs())
        r.Drawn.emplace_back(t.Loop, t.LayerNo, t.ColorLow, t.LineNo);
    for (const TFaceLoop* F : m.Mesh().Tin().Faces()) {
        r.Words.push_back(F->FAttr);
        for (int k = 0; k < F->EdgeCount(); ++k)
            r.EdgeMarks.push_back(F->Edge(k)->FAttr);
    }
    for (int i = 0; i < m.Areas().Count(); ++i) {
        const auto tag = static_cast<std::int32_t>(m.Areas().Items(i).Tag);
        if (r.ByTag.count(tag))
            continue; // each tag once (a long road has thousands of areas a tag)
        TPolylineList t;
        const bool any = m.GetTin(t, tag);
        EXPECT_EQ(any, t.Count() > 0);
        std::vector<TPointX>& pts = r.ByTag[tag];
        for (int j = 0; j < t.Count(); ++j)
            pts.insert(pts.end(), t[j].Points().begin(), t[j].Points().end());
    }
    return r;
}

void ExpectSameAssignment(const TAssignmentSeen& a, const TAssignmentSeen& b, const std::string& what) {
    EXPECT_EQ(a.Drawn, b.Drawn) << what;
    EXPECT_EQ(a.Words, b.Words) << what;
    EXPECT_EQ(a.EdgeMarks, b.EdgeMarks) << what;
    EXPECT_TRUE(std::all_of(b.EdgeMarks.begin(), b.EdgeMarks.end(), [](int e) { return e == 0; })) << what;
    ASSERT_EQ(a.ByTag.size(), b.ByTag.size()) << what;
    for (const auto& [tag, pts] : a.ByTag) {
        const std::vector<TPointX>& q = b.ByTag.at(tag);
        ASSERT_EQ(pts.size(), q.size()) << what << " tag " << tag;
        if (!pts.empty()) {
            EXPECT_EQ(std::memcmp(pts.data(), q.data(), pts.size() * sizeof(TPointX)), 0)
                << what << " tag " << tag;
        }
    }
}

// The compact assignment against the one through the face and vertex
// records, over slope meshes of both sides with tier counts changing along
// the road (areas without points), vertical faces, tiers of no height (flat
// and repeated points), a bend, a long road (tens of thousands of faces, its
// strip and berms each one area along all of it), and the areas then
// changed: raised levels, inner areas whose faces later levels take, and
// overlapping copies.
TEST(NrMesh, CompactAreaPassAsThroughTheRecords) {
    struct TCase {
        const char* Name;
        std::vector<bool> First, Later; // berms of the tiers before and after the middle
        double Slope, Height, Step, Bend;
        int Sections;
        int MinFaces; // of each side's mesh
    };
    const TCase cases[] = {
        {"one tier", {false}, {false}, 1, 2, 20, 0, 6, 0},
        {"berms", {true, true, false}, {true, true, false}, 1, 2, 2, 0, 40, 0},
        {"more tiers later", {true, false}, {true, true, true, false}, 1.5, 2, 3, 0, 30, 0},
        {"fewer tiers later", {true, true, false}, {false}, 1, 2, 4, 0, 24, 0},
        {"vertical faces", {true, false}, {true, false}, 0, 2, 5, 0, 16, 0},
        {"no height", {true, false}, {true, true}, 1, 0, 5, 0, 12, 0},
        {"bend", {true, true, false}, {true, true, false}, 0.5, 3, 2, 0.02, 50, 0},
        {"long road", {true, true, true, true, false}, {true, true, false}, 1, 2, 2, 0.0002, 2700, 36000},
    };
    for (const TCase& c : cases)
        for (int lr = 0; lr < 2; ++lr) {
            const std::string what = std::string(c.Name) + (lr ? " right" : " left");
            TAONrFixLineList first, later;
            for (auto [l, b] : {std::pair{&first, &c.First}, std::pair{&later, &c.Later}}) {
                l->SetCount(static_cast<int>(b->size()));
                for (std::size_t t = 0; t < b->size(); ++t) {
                    TAONrFixLine_Rec& d = *l->GetItems(static_cast<int>(t)).Data();
                    d.NrDirect = 1;
                    d.nHeight = c.Height;
                    d.nSlp = c.Slope;
                    d.kUmu = (*b)[t];
                    d.kWidth = 1.5;
                    d.kSlp = 5;
                }
            }
            TAONrMeshs s;
            for (int k = 0; k <= c.Sections; ++k) {
                TTeskXYD xyd{};
                const double a = c.Bend * k;
                xyd.sta = c.Step * k;
                xyd.xc = a == 0 ? xyd.sta : std::sin(a) / c.Bend * c.Step;
                xyd.yc = a == 0 ? 0 : (1 - std::cos(a)) / c.Bend * c.Step;
                xyd.sc = a;
                s.GetItems(s.Add()).MakeDataXyz(lr, k * 2 < c.Sections ? first : later,
                                                TPointX(lr == 0 ? -5 : 5, 0, 0), 2, 0, xyd, true);
            }
            if (!s.Triangulate()) {
                ADD_FAILURE() << what;
                continue;
            }
            TAOMesh& m = *s.Mesh();
            EXPECT_GE(m.FaceCount(), c.MinFaces) << what;
            const TAssignmentSeen want = SeeAssignment(m, false);
            const TAssignmentSeen got = SeeAssignment(m, true);
            EXPECT_FALSE(want.Compact) << what;
            EXPECT_TRUE(got.Compact) << what;
            EXPECT_FALSE(want.Drawn.empty()) << what;
            ExpectSameAssignment(want, got, what);

            // Levels and inner areas, and overlapping copies of areas.
            TAOMeshPolylineList& areas = m.AreaList();
            const int n = areas.Count();
            for (int i = 0; i < n; i += 3) {
                TAOMeshPolyline& copy = areas.AddItem();
                areas.Items(i).AssignTo(copy);
                copy.Tag = 0x7000 + i;
            }
            for (int i = 0; i < areas.Count(); ++i)
                areas.Items(i).SetAttrFlg((i % 4 == 1 ? 0x100 : 0) | (i % 3));
            areas.SortA();
            const TAssignmentSeen want2 = SeeAssignment(m, false);
            const TAssignmentSeen got2 = SeeAssignment(m, true);
            EXPECT_TRUE(got2.Compact) << what;
            ExpectSameAssignment(want2, got2, what + " levels");

            // Made again (the mesh before freed with its vertices): the same.
            ASSERT_TRUE(s.Triangulate()) << what;
            TAssignmentSeen again = SeeAssignment(*s.Mesh(), true);
            ASSERT_EQ(again.Drawn.size(), got.Drawn.size()) << what;
            for (std::size_t i = 0; i < got.Drawn.size(); ++i) {
                std::get<0>(again.Drawn[i]) = std::get<0>(got.Drawn[i]); // new faces
                ASSERT_EQ(again.Drawn[i], got.Drawn[i]) << what << " again " << i;
            }
            ExpectSameAssignment(got, again, what + " again");
        }
}

// An area (after all the others) with vertices the triangulation does not
// hold: the assignment runs through the records, and the same as before.
TEST(NrMesh, CompactAreaPassLeavesAreasOfOtherVertices) {
    TAONrMeshs s;
    RightSideSections(s, {true, false}, 10, 4);
    ASSERT_TRUE(s.Triangulate());
    TAOMesh& m = *s.Mesh();
    const TAssignmentSeen want = SeeAssignment(m, true);
    ASSERT_TRUE(want.Compact);
    TVertexItem stray[3] = {{1000, 1000, 0}, {1010, 1000, 0}, {1000, 1010, 0}};
    TAOMeshPolyline& odd = m.AreaList().AddItem();
    for (const TVertexItem& v : stray)
        odd.Points().push_back(TPointX(v.Vertex.x, v.Vertex.y, v.Vertex.z));
    odd.SetVertexItems({&stray[0], &stray[1], &stray[2]});
    odd.Tag = 0x7fff;
    TAssignmentSeen got = SeeAssignment(m, true);
    EXPECT_FALSE(got.Compact);
    EXPECT_TRUE(got.ByTag.at(0x7fff).empty());
    got.ByTag.erase(0x7fff);
    ExpectSameAssignment(want, got, "stray vertex");
}

// The slope mesh's work arrays come from large blocks that an earlier mesh
// released and that are kept with its data still in them: a mesh built on
// them is the mesh built on fresh blocks, its assignment and the corners
// of every tag bit for bit. The road is long enough for the arrays to be
// mapped blocks of their own.
TEST(NrMesh, MeshOnKeptBlocksOfAnotherEqualsOneOnFreshBlocks) {
    auto see = [](TAONrMeshs& s) {
        EXPECT_TRUE(s.Triangulate());
        return SeeAssignment(*s.Mesh(), true);
    };
    const std::size_t limit = largeblock::SetKeptLimit(0);
    TAssignmentSeen fresh;
    {
        TAONrMeshs s;
        RightSideSections(s, {true, true, false}, 2700, 2);
        fresh = see(s);
    }
    largeblock::SetKeptLimit(std::size_t(1) << 30);
    {
        // Another road's mesh, its blocks kept when it goes.
        TAONrMeshs other;
        RightSideSections(other, {true, false, true, true}, 3000, 1.5);
        ASSERT_TRUE(other.Triangulate());
        SeeAssignment(*other.Mesh(), true);
    }
    EXPECT_GT(largeblock::KeptBytes(), 0u);
    TAONrMeshs s;
    RightSideSections(s, {true, true, false}, 2700, 2);
    TAssignmentSeen kept = see(s);
    largeblock::SetKeptLimit(limit);
    EXPECT_TRUE(fresh.Compact && kept.Compact);
    ASSERT_EQ(kept.Drawn.size(), fresh.Drawn.size());
    ASSERT_FALSE(fresh.Drawn.empty());
    for (std::size_t i = 0; i < fresh.Drawn.size(); ++i) {
        std::get<0>(kept.Drawn[i]) = std::get<0>(fresh.Drawn[i]); // other faces
        ASSERT_EQ(kept.Drawn[i], fresh.Drawn[i]) << i;
    }
    ExpectSameAssignment(fresh, kept, "kept blocks");
}

TEST(NrMesh, StripAndCurbLinesOfAStation) {
    const TMakePolyline sentinel = [] {
        TMakePolyline p;
        p.Points().push_back(TPointX(-99, -99, 0));
        return p;
    }();
    TAONrMeshLineList m;
    {
        // 1.5 m at -4 % from the edge (5, 2): (5,2) twice, then (6.5, 1.94) three times.
        TAOHogoWidth h;
        Strip(h, 1.5, -4);
        TMakePolyline hogo(sentinel), asc(sentinel), rohai(sentinel);
        m.CalcHogoLine(1, h, TPointX(5, 2, 0), 3, 0, &hogo, &asc, &rohai);
        ExpectLine(hogo, {{5, 2}, {5, 2}, {6.5, 1.94}, {6.5, 1.94}, {6.5, 1.94}}, "flat strip");
        EXPECT_TRUE(asc.IsEqual(sentinel)); // no curb: not touched
        EXPECT_TRUE(rohai.IsEqual(sentinel));
        // The cross fall of the road instead, on the left side.
        h.Data()->nSlpType1 = 1;
        m.CalcHogoLine(0, h, TPointX(-5, 2, 0), 3, 0, &hogo, nullptr, nullptr);
        ExpectLine(hogo, {{-5, 2}, {-5, 2}, {-6.5, 2.045}, {-6.5, 2.045}, {-6.5, 2.045}}, "left, road fall");
    }
    {
        // Two parts: 0.5 m at -2 %, then 1.5 m at -10 %.
        TAOHogoWidth h;
        Strip(h, 2, -2, 0.5, -10);
        TMakePolyline hogo;
        m.CalcHogoLine(1, h, TPointX(5, 2, 0), 0, 0, &hogo, nullptr, nullptr);
        ExpectLine(hogo, {{5, 2}, {5, 2}, {5.5, 1.99}, {7, 1.84}, {7, 1.84}}, "two parts");
    }
    {
        // A curb on the level strip: (0,0) (0.1,0.15) (0.3,0.15) (0.4,0) at the edge.
        TAOHogoWidth h;
        Strip(h, 1.5, 0);
        Curb(h, 0.15, false);
        TMakePolyline hogo, asc;
        m.CalcHogoLine(1, h, TPointX(5, 2, 0), 0, 0, &hogo, &asc, nullptr);
        ExpectLine(asc, {{5, 2}, {5.1, 2.15}, {5.3, 2.15}, {5.4, 2}}, "curb");
        ExpectLine(hogo, {{5, 2}, {5, 2}, {6.5, 2}, {6.5, 2}, {6.5, 2}}, "strip with a curb");
        // Raised: the curb line ends at its top (point 2); the strip runs
        // from the edge over the curb's back and top to 1.5 - 0.3 beyond.
        h.ASC().Data()->IsMtUp = true;
        m.CalcHogoLine(1, h, TPointX(5, 2, 0), 0, 0, &hogo, &asc, nullptr);
        ExpectLine(asc, {{5, 2}, {5.1, 2.15}, {5.3, 2.15}}, "raised curb");
        ExpectLine(hogo, {{5, 2}, {5.4, 2}, {5.3, 2.15}, {6.5, 2.15}}, "raised strip");
    }
    {
        TAOHogoWidth none;
        TMakePolyline hogo(sentinel);
        m.CalcHogoLine(1, none, TPointX(5, 2, 0), 0, 0, &hogo, nullptr, nullptr);
        EXPECT_TRUE(hogo.IsEqual(sentinel));
    }
    // The section itself stays as it was.
    EXPECT_FALSE(m.IsHogo());
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(m.ASCType(), -1);
}

TEST(NrMesh, StripAndCurbLinesBetweenTwoStations) {
    const TMakePolyline sentinel = [] {
        TMakePolyline p;
        p.Points().push_back(TPointX(-99, -99, 0));
        return p;
    }();
    const TPointX edge(5, 2, 0);
    TAONrMeshLineList m;
    {
        // 1.5 m and 2.5 m at -4 %: at a quarter of the way, X 6.75, Y 1.93.
        TAONrFixLineList a, b;
        a.SetSta(100);
        b.SetSta(200);
        Strip(a.Hogo(), 1.5, -4);
        Strip(b.Hogo(), 2.5, -4);
        TMakePolyline hogo(sentinel), asc(sentinel), rohai(sentinel);
        m.CalcHogoLineMid(1, a, b, edge, 0, 0, 125, &hogo, &asc, &rohai);
        ExpectLine(hogo, {{5, 2}, {5, 2}, {6.75, 1.93}, {6.75, 1.93}, {6.75, 1.93}}, "strips");
        EXPECT_TRUE(asc.IsEqual(sentinel));
        EXPECT_TRUE(rohai.IsEqual(sentinel));
        // The strips keep the points they were placed with.
        EXPECT_EQ(a.Hogo().HogoPnt2(), TPointX(6.5, 1.94, 0));
    }
    {
        // Curbs 0.15 and 0.25 high: halfway the top is 0.2 high.
        TAONrFixLineList a, b;
        a.SetSta(100);
        b.SetSta(200);
        Strip(a.Hogo(), 1.5, 0);
        Strip(b.Hogo(), 1.5, 0);
        Curb(a.Hogo(), 0.15, false);
        Curb(b.Hogo(), 0.25, false);
        TMakePolyline hogo(sentinel), asc(sentinel);
        m.CalcHogoLineMid(1, a, b, edge, 0, 0, 150, &hogo, &asc, nullptr);
        ExpectLine(asc, {{5, 2}, {5.1, 2.2}, {5.3, 2.2}, {5.4, 2}}, "curbs");
        ExpectLine(hogo, {{5, 2}, {5, 2}, {6.5, 2}, {6.5, 2}, {6.5, 2}}, "strips with curbs");

        // Nothing is made when only one is raised, when the types differ or
        // when only one has a curb.
        struct Case {
            const char* what;
            void (*change)(TAONrFixLineList&);
        } cases[] = {
            {"one raised", [](TAONrFixLineList& l) { l.Hogo().ASC().Data()->IsMtUp = true; }},
            {"other type", [](TAONrFixLineList& l) { l.Hogo().ASC().Data()->ASCType = 1; }},
            {"one curb", [](TAONrFixLineList& l) { l.Hogo().ASC().Data()->IsASC = false; }},
            {"one strip", [](TAONrFixLineList& l) { l.Hogo().Data()->IsHogo = false; }},
        };
        for (const Case& c : cases) {
            TAONrFixLineList b2;
            b2.Assign(b);
            c.change(b2);
            TMakePolyline h2(sentinel), a2(sentinel);
            m.CalcHogoLineMid(1, a, b2, edge, 0, 0, 150, &h2, &a2, nullptr);
            EXPECT_TRUE(h2.IsEqual(sentinel)) << c.what;
            EXPECT_TRUE(a2.IsEqual(sentinel)) << c.what;
        }
    }
    EXPECT_FALSE(m.IsHogo());
    EXPECT_EQ(m.Count(), 0);
}

// Each face's corners as the face gives them, in the store's order, three
// zeros for a face that is no triangle.
std::vector<dVertex> FaceCorners(THalfEdgeTIN& Tin) {
    std::vector<dVertex> r;
    for (TFaceLoop* F : Tin.Faces()) {
        TFLTrianglePoint t;
        if (!F->GetTri(t)) {
            r.insert(r.end(), 3, dVertex{0, 0, 0});
            continue;
        }
        for (const auto& q : t)
            r.push_back(q.Pnt);
    }
    return r;
}

// The triangulation of the sections with every line and area edge entered
// each time it is met (or, without Repeats, only the first time): the
// section lines of each pair of neighbours (strip, tiers, berms) in turn,
// then the rings of the areas the mesh made, their vertices from the plain
// index in the order the points come.
std::vector<dVertex> CornersOfTheEntries(TAONrMeshs& s, bool Repeats, int* Entered) {
    auto tree = std::make_unique<TVertexAVLTree>();
    TConstEdgeList edges;
    std::set<std::pair<const TVertexItem*, const TVertexItem*>> met;
    auto line = [&](const std::vector<TPointX>& pts) {
        TVertexItem* prev = nullptr;
        for (const TPointX& p : pts) {
            TVertexItem* v = nullptr;
            tree->AddVertex(p.dX, p.dY, p.dZ, v);
            if (!v)
                continue;
            if (prev && v != prev &&
                (Repeats || (met.insert({prev, v}).second && met.insert({v, prev}).second)))
                edges.Add(prev, v);
            prev = v;
        }
    };
    for (int k = 1; k < s.Count(); ++k) {
        const TAONrMeshLineList &P = s.GetItems(k - 1), &C = s.GetItems(k);
        if (P.IsHogo() || C.IsHogo()) {
            if (P.IsRohai() || C.IsRohai()) {
                line({P.Hogo1(), P.Hogo2(), P.Rohai1(), P.Rohai2()});
                line({C.Hogo1(), C.Hogo2(), C.Rohai1(), C.Rohai2()});
            } else {
                line({P.Hogo1(), P.Hogo2()});
                line({C.Hogo1(), C.Hogo2()});
            }
        }
        for (int j = 0; j < std::min(P.Count(), C.Count()); ++j) {
            const TAONrMeshLine &a = P.GetItems(j), &b = C.GetItems(j);
            line({a.NrPnt1(), a.NrPnt2()});
            line({b.NrPnt1(), b.NrPnt2()});
            if (a.IsKdn() && b.IsKdn()) {
                line({a.KdnPnt1(), a.KdnPnt2()});
                line({b.KdnPnt1(), b.KdnPnt2()});
            }
        }
    }
    for (int i = 0; i < s.Mesh()->Areas().Count(); ++i)
        line(s.Mesh()->Areas().Items(i).Points());
    *Entered = edges.Count();
    TMakePolyline outline;
    EXPECT_TRUE(s.MakeOutline(&outline));
    TDwaDelaunay d;
    d.MakeVertexList(tree.get());
    d.Mesh(nullptr, &edges, &outline.Points());
    return FaceCorners(d.Tin());
}

// The triangulation enters every line and area edge each time it is met:
// the same faces with the same corners in the same order, bit for bit, as
// the plain index and constraint list fed with every entry. Straight
// sections of five tiers with berms on both sides, a curved route whose
// inner sides narrow, berms on every tier with a strip in front, sections
// skewed to the route, and one section turned across its neighbours. The
// repeats are not idle: where a section crosses another, the crossing
// point's height is that of the line entered last, and entering each edge
// once would change it.
TEST(NrMesh, TriangulationEntersEveryLineAndAreaEdgeAsMet) {
    struct Case {
        const char* what;
        std::vector<bool> berms;
        bool strip, crossing;
        // The centre point and direction of section k.
        std::function<void(int, TTeskXYD&)> at;
    };
    const std::vector<Case> cases = {
        {"straight, five tiers",
         {true, true, true, true, false},
         false,
         false,
         [](int k, TTeskXYD& x) { x.sta = x.xc = 2.0 * k; }},
        {"curve of 60 m",
         {true, false, true},
         false,
         false,
         [](int k, TTeskXYD& x) {
             x.sta = 2.0 * k;
             const double a = x.sta / 60;
             x.xc = 60 * std::sin(a);
             x.yc = 60 * (1 - std::cos(a));
             x.sc = a;
         }},
        {"berms everywhere, a strip",
         {true, true, true},
         true,
         false,
         [](int k, TTeskXYD& x) { x.sta = x.xc = 3.0 * k; }},
        {"skewed sections",
         {true, false, true, false},
         false,
         false,
         [](int k, TTeskXYD& x) {
             x.sta = x.xc = 1.5 * k;
             x.sc = 0.9;
         }},
        {"a section across its neighbours",
         {true, true, false},
         false,
         true,
         [](int k, TTeskXYD& x) {
             x.sta = x.xc = 2.0 * k;
             x.sc = k == 12 ? 0.35 : 0;
         }},
    };
    auto differing = [](const std::vector<dVertex>& a, const std::vector<dVertex>& b) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += std::memcmp(&a[i], &b[i], sizeof(dVertex)) != 0;
        return n;
    };
    for (const Case& c : cases) {
        TAONrFixLineList l;
        Tiers(l, 0, c.berms);
        if (c.strip)
            Strip(l.Hogo(), 1.5, -4);
        for (int lr = 0; lr < 2; ++lr) {
            TAONrMeshs s;
            for (int k = 0; k <= 30; ++k) {
                TTeskXYD xyd{};
                c.at(k, xyd);
                s.GetItems(s.Add()).MakeDataXyz(lr, l, TPointX(lr == 0 ? -5 : 5, 0, 0), 2, 0, xyd, true);
            }
            ASSERT_TRUE(s.Triangulate()) << c.what;
            const std::vector<dVertex> got = FaceCorners(s.Mesh()->Mesh().Tin());
            int all = 0, once = 0;
            const std::vector<dVertex> want = CornersOfTheEntries(s, true, &all);
            EXPECT_GT(got.size(), 300u) << c.what;
            ASSERT_EQ(got.size(), want.size()) << c.what << " side " << lr;
            for (std::size_t i = 0; i < got.size(); ++i)
                if (std::memcmp(&got[i], &want[i], sizeof(dVertex)) != 0) {
                    ADD_FAILURE() << c.what << " side " << lr << ": corner " << i << " of " << got.size()
                                  << " is (" << got[i].x << ", " << got[i].y << ", " << got[i].z << ") for ("
                                  << want[i].x << ", " << want[i].y << ", " << want[i].z << ")";
                    break;
                }
            EXPECT_EQ(differing(got, want), 0u) << c.what << " side " << lr;
            if (c.crossing) {
                const std::vector<dVertex> firstOnly = CornersOfTheEntries(s, false, &once);
                EXPECT_LT(once, all) << c.what;
                EXPECT_GT(differing(got, firstOnly), 0u) << c.what << " side " << lr;
            }
        }
    }
}

TEST(NrMesh, TriangulateWithoutAreaLeavesAnEmptyMesh) {
    TAONrMeshs s;
    TAONrFixLineList l;
    Tiers(l, 0, {false});
    s.GetItems(s.Add()).MakeData(1, l, TPointX(5, 0, 0), 2, 0); // one section in the plane: a line
    EXPECT_FALSE(s.Triangulate());
    ASSERT_NE(s.Mesh(), nullptr);
    EXPECT_EQ(s.Mesh()->Mesh().Tin().FaceCount(), 0);
}

} // namespace
} // namespace kel
