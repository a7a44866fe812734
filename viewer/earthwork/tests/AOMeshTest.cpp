#include "viewer/earthwork/AOMesh.h"

#include "core/base/Stream.h"
#include "engine/drawing/PolylineList.h"
#include "engine/tin/ConstEdge.h"
#include "engine/tin/HalfEdge.h"
#include "engine/tin/VertexIndex.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace kel {
namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<std::uint8_t> Bytes(const TAOMeshPolyline& p) {
    TMemoryStream m;
    p.SaveToStream(m);
    return m.Bytes();
}

std::vector<std::uint8_t> Bytes(const TAOMeshPolylineList& l) {
    TMemoryStream m;
    l.SaveToStream(m);
    return m.Bytes();
}

template <class T> T At(const std::vector<std::uint8_t>& b, std::size_t off) {
    T v{};
    std::memcpy(&v, b.data() + off, sizeof v);
    return v;
}

// A polyline with every streamed field away from its new value.
void Fill(TAOMeshPolyline& p, int n, double base) {
    for (int i = 0; i < n; ++i)
        p.Points().push_back(TPointX(base + i, base - i, 0.25 * i));
    p.Color1 = 3;
    p.Color2 = 4;
    p.LayerNo = 11;
    p.LineNo = 12;
    p.RaiseZ = false;
    p.MtupFlg = true;
    p.MtupRoadNo = 5;
    p.Mtup = 1.75;
    p.MtupMode = 2;
}

void Ring(TMakePolyline& p, std::initializer_list<std::pair<double, double>> pts) {
    for (auto [x, y] : pts)
        p.Points().push_back(TPointX(x, y, 0));
}

void Square(TMakePolyline& p, double x0, double y0, double x1, double y1) {
    Ring(p, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// n points on a circle of radius r about (cx, cy), closed by a copy of the first.
void Circle(TMakePolyline& p, double cx, double cy, double r, int n) {
    for (int i = 0; i < n; ++i)
        p.Points().push_back(
            TPointX(cx + r * std::cos(2 * kPi * i / n), cy + r * std::sin(2 * kPi * i / n), 0));
    p.Points().push_back(p.First());
}

TEST(MeshPolylineStream, LayoutOfTheFields) {
    TAOMeshPolyline p;
    Fill(p, 2, 10);
    const std::vector<std::uint8_t> b = Bytes(p);
    ASSERT_EQ(b.size(), 38u + 24u * 2u);
    EXPECT_EQ(At<std::int32_t>(b, 0), 2);
    EXPECT_EQ(At<double>(b, 4), 10.0);
    EXPECT_EQ(At<double>(b, 4 + 24 + 8), 9.0); // Y of the second point
    EXPECT_EQ(At<double>(b, 4 + 24 + 16), 0.25);
    EXPECT_EQ(At<std::int32_t>(b, 52), 3); // Color1
    EXPECT_EQ(b[56], 0);                   // RaiseZ
    EXPECT_EQ(b[57], 1);                   // MtupFlg
    EXPECT_EQ(At<std::int32_t>(b, 58), 5);
    EXPECT_EQ(At<double>(b, 62), 1.75);
    EXPECT_EQ(At<std::int32_t>(b, 70), 2);
    EXPECT_EQ(At<std::int32_t>(b, 74), 11); // LayerNo
    EXPECT_EQ(At<std::int32_t>(b, 78), 12); // LineNo
    EXPECT_EQ(At<std::int32_t>(b, 82), 4);  // Color2
}

TEST(MeshPolylineStream, RoundTripAndTheOptionalTail) {
    TAOMeshPolyline p;
    Fill(p, 3, -2);
    p.Tag = 77;
    p.Lv = 4;
    const std::vector<std::uint8_t> b = Bytes(p);
    TAOMeshPolyline q;
    TMemoryStream in(b);
    q.LoadFromStream(in);
    EXPECT_EQ(Bytes(q), b);
    EXPECT_EQ(q.Tag, 0); // neither the tag nor the level is stored
    EXPECT_EQ(q.Lv, 0);

    // Ending after the mount-up mode: the last three fields keep their values.
    std::vector<std::uint8_t> cut(b.begin(), b.end() - 12);
    TAOMeshPolyline fresh;
    TMemoryStream c1(cut);
    fresh.LoadFromStream(c1);
    EXPECT_EQ(fresh.LayerNo, -1);
    EXPECT_EQ(fresh.LineNo, -1);
    EXPECT_EQ(fresh.Color2, 7);
    EXPECT_EQ(fresh.Color1, 3);
    EXPECT_EQ(fresh.Count(), 3);
    TAOMeshPolyline kept;
    kept.LayerNo = 9;
    kept.Color2 = 1;
    TMemoryStream c2(cut);
    kept.LoadFromStream(c2);
    EXPECT_EQ(kept.LayerNo, 9);
    EXPECT_EQ(kept.Color2, 1);
}

TEST(MeshPolylineStream, BadCountsAndShortDataLeaveThePolylineAlone) {
    TAOMeshPolyline p;
    Fill(p, 2, 1);
    const std::vector<std::uint8_t> good = Bytes(p);
    struct Case {
        const char* what;
        std::int32_t count;
        std::size_t keep;
    } cases[] = {
        {"negative count", -1, good.size()},     {"count beyond the bytes", 3, good.size()},
        {"huge count", 0x7fffffff, good.size()}, {"cut inside a point", 2, 20},
        {"cut inside the fixed fields", 2, 60},  {"cut inside the tail", 2, good.size() - 5},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> b(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.keep));
        std::memcpy(b.data(), &c.count, 4);
        TAOMeshPolyline q;
        Fill(q, 1, 50);
        const std::vector<std::uint8_t> before = Bytes(q);
        TMemoryStream in(b);
        EXPECT_THROW(q.LoadFromStream(in), EReadError) << c.what;
        EXPECT_EQ(Bytes(q), before) << c.what;
    }
}

TEST(MeshPolylineListStream, RoundTripAndTruncationAtEveryOffset) {
    TAOMeshPolylineList l;
    Fill(l.AddItem(), 2, 0);
    Fill(l.AddItem(), 0, 0);
    Fill(l.AddItem(), 3, 5);
    l.Items(2).Color2 = 2;
    const std::vector<std::uint8_t> b = Bytes(l);
    ASSERT_EQ(b.size(), 4u + (4 + 38 + 48) + (4 + 38) + (4 + 38 + 72));
    EXPECT_EQ(At<std::int32_t>(b, 0), 3);
    EXPECT_EQ(At<std::uint32_t>(b, 4), 86u); // the first block's length

    TAOMeshPolylineList back;
    TMemoryStream in(b);
    back.LoadFromStream(in);
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(Bytes(back), b);

    for (std::size_t cut = 0; cut < b.size(); ++cut) {
        std::vector<std::uint8_t> part(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(cut));
        TAOMeshPolylineList t;
        Fill(t.AddItem(), 1, 99);
        const std::vector<std::uint8_t> before = Bytes(t);
        TMemoryStream s(part);
        if (cut == b.size() - 12) {
            // The last block ends after its mount-up mode: taken with the
            // values of a new polyline for the three tail fields.
            t.LoadFromStream(s);
            ASSERT_EQ(t.Count(), 3);
            EXPECT_EQ(t.Items(2).Color2, 7);
            EXPECT_EQ(t.Items(2).LayerNo, -1);
            EXPECT_EQ(t.Items(2).LineNo, -1);
            EXPECT_EQ(t.Items(2).Count(), 3);
            continue;
        }
        EXPECT_THROW(t.LoadFromStream(s), EReadError) << "cut at " << cut;
        EXPECT_EQ(Bytes(t), before) << "cut at " << cut;
    }
}

TEST(MeshPolylineListStream, ListCountBeyondTheBytes) {
    for (std::int32_t n : {-1, 1, 1000000}) {
        TMemoryStream m;
        WriteValue(m, n);
        m.SetPosition(0);
        TAOMeshPolylineList l;
        l.AddItem();
        EXPECT_THROW(l.LoadFromStream(m), EReadError) << n;
        EXPECT_EQ(l.Count(), 1);
    }
}

TEST(MeshPolyline, AssignToAMeshPolylineAndToAPlainOne) {
    TAOMeshPolyline src;
    Fill(src, 3, 2);
    src.Tag = 5;
    src.Lv = 3;
    src.Inner = true;
    int data = 0;
    src.MtupCalcData = &data;
    int calls = 0;
    src.MtupCalcProc = [&calls](double& Z, double, double, double, void*) {
        ++calls;
        Z = 1;
        return true;
    };
    TAOMakeMeshVertexClass v(nullptr);
    v.AddEdgePolyline(src, true);
    ASSERT_EQ(src.VertexCount(), 3);

    TAOMeshPolyline dst;
    dst.Tag = 9;
    src.AssignTo(dst);
    EXPECT_EQ(Bytes(dst), Bytes(src));
    EXPECT_EQ(dst.Tag, 9); // the target's tag stays
    EXPECT_EQ(dst.Lv, 3);
    EXPECT_TRUE(dst.Inner);
    EXPECT_EQ(dst.MtupCalcData, &data);
    ASSERT_EQ(dst.VertexCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dst.GetVertexItems(i), src.GetVertexItems(i));
    ASSERT_TRUE(dst.MtupCalcProc);
    double z = 0;
    dst.MtupCalcProc(z, 0, 0, 0, nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(dst.MtupParamProc);

    TMakePolyline plain;
    src.AssignTo(plain);
    EXPECT_EQ(plain.Count(), 3);
    EXPECT_EQ(plain.Tag, 5);
    EXPECT_EQ(plain.GetPoint(2), src.GetPoint(2));
}

TEST(MeshPolyline, PolyInPolygonUsesItsOwnOutline) {
    TAOMeshPolyline area;
    Square(area, 0, 0, 10, 10);
    TMakePolyline inside, onEdge, partly;
    Ring(inside, {{1, 1}, {9, 2}});
    Ring(onEdge, {{0, 5}, {10, 10}, {5, 5}});
    Ring(partly, {{5, 5}, {11, 5}});
    EXPECT_TRUE(area.PolyInPolygon(&inside));
    EXPECT_TRUE(area.PolyInPolygon(&onEdge));
    EXPECT_FALSE(area.PolyInPolygon(&partly));
    TMakePolyline empty;
    EXPECT_FALSE(area.PolyInPolygon(&empty));
    EXPECT_FALSE(area.PolyInPolygon(nullptr));
    TAOMeshPolyline two;
    Ring(two, {{0, 0}, {10, 10}});
    EXPECT_FALSE(two.PolyInPolygon(&inside));
}

// A ring of its vertex items tested through the X index CalcBoundsRect
// makes (a ring of 16 vertices or more) answers as the same ring tested edge
// by edge: a comb of teeth with vertical sides, a spike and repeated points,
// at points on a grid, on the vertices' X, within the tolerance of it and
// outside the ring; then the index of a ring given other vertices.
TEST(MeshPolyline, IndexedRingAnswersAsEdgeByEdge) {
    std::vector<std::unique_ptr<TVertexItem>> owned;
    auto ringOf = [&](const std::vector<std::pair<double, double>>& xy) {
        std::vector<TVertexItem*> r;
        for (const auto& [x, y] : xy) {
            owned.push_back(std::make_unique<TVertexItem>(x, y, 0.0));
            r.push_back(owned.back().get());
        }
        return r;
    };
    std::vector<std::pair<double, double>> comb;
    for (int t = 0; t < 6; ++t) {
        const double x = 2.0 * t;
        comb.insert(comb.end(), {{x, 0}, {x, 3 + t % 2}, {x + 1, 3 + t % 2}, {x + 1, 1}});
    }
    comb.insert(comb.end(), {{12, 1}, {12, 1}, {13, 6}, {12.5, -1}, {6.25, -2}, {0, -1}});
    std::vector<std::pair<double, double>> other;
    for (int i = 0; i < 24; ++i) {
        const double a = 2 * kPi * i / 24;
        other.emplace_back(6 + 5 * std::cos(a), 1 + 3 * std::sin(a));
    }
    std::vector<double> xs, ys;
    for (double x = -1.5; x <= 14.5; x += 0.25)
        xs.push_back(x);
    for (double y = -3; y <= 7; y += 0.3)
        ys.push_back(y);
    for (const auto& [x, y] : comb)
        for (double d : {0.0, 0.5e-8, -0.5e-8, 3e-8, -3e-8})
            xs.push_back(x + d);
    for (const auto* ring : {&comb, &other}) {
        const std::vector<TVertexItem*> items = ringOf(*ring);
        ASSERT_GE(items.size(), 16u);
        TAOMeshPolyline plain, indexed;
        plain.SetVertexItems(items);
        indexed.SetVertexItems(ringOf(comb));
        indexed.CalcBoundsRect(); // an index of another ring, dropped with it
        indexed.SetVertexItems(items);
        indexed.CalcBoundsRect();
        int inside = 0;
        for (double x : xs)
            for (double y : ys) {
                const bool want = plain.PtInVertexPolygon(x, y);
                EXPECT_EQ(indexed.PtInVertexPolygon(x, y), want) << x << ", " << y;
                inside += want;
            }
        EXPECT_GT(inside, 0);
        EXPECT_LT(inside, static_cast<int>(xs.size() * ys.size()));
    }
}

TEST(MeshPolylineList, AddSkipsEqualMeshPolylinesAndCopiesPlainOnes) {
    TAOMeshPolylineList l;
    TAOMeshPolyline a;
    Fill(a, 2, 0);
    a.Tag = 4;
    EXPECT_EQ(l.Add(&a), 0);
    EXPECT_EQ(l.Items(0).Tag, 0); // a new polyline's tag
    EXPECT_EQ(l.Items(0).Color1, 3);
    EXPECT_EQ(l.Add(&a), -1);
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(l.Add(static_cast<const TAOMeshPolyline*>(nullptr)), -1);

    TMakePolyline plain;
    Ring(plain, {{1, 2}, {3, 4}});
    plain.Tag = 6;
    EXPECT_EQ(l.Add(&plain), 1);
    EXPECT_EQ(l.Items(1).Tag, 6);
    EXPECT_EQ(l.Items(1).Color1, 7);
    EXPECT_EQ(l.Add(&plain), 2); // plain polylines are not checked for equals

    TAOMeshPolylineList other;
    TAOMeshPolyline b;
    Fill(b, 3, 8);
    other.Add(&a);
    other.Add(&b);
    l.AddLines(&other);
    EXPECT_EQ(l.Count(), 4); // a was there already
    EXPECT_TRUE(l.Items(3).IsEqual(b));

    TPolylineList plainList;
    plainList.Items(plainList.Add()).Assign(plain);
    plainList.Items(plainList.Add()).Assign(plain);
    l.AddLines(&plainList);
    EXPECT_EQ(l.Count(), 6);
    l.AddLines(static_cast<const TPolylineList*>(nullptr));
    EXPECT_EQ(l.Count(), 6);
}

TEST(MeshPolylineList, SortAByLevelThenSmallerArea) {
    TAOMeshPolylineList l;
    struct Item {
        int lv;
        double side; // a square of this side
    } items[] = {{0, 1}, {2, 3}, {1, 5}, {2, 2}, {0, 0.5}};
    for (const Item& it : items) {
        TAOMeshPolyline& p = l.AddItem();
        p.Lv = it.lv;
        Square(p, 0, 0, it.side, it.side);
    }
    l.SortA();
    const std::pair<int, double> want[] = {{2, 4}, {2, 9}, {1, 25}, {0, 0.25}, {0, 1}};
    ASSERT_EQ(l.Count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(l.Items(i).Lv, want[i].first) << i;
        EXPECT_DOUBLE_EQ(l.Items(i).Menseki(), want[i].second) << i;
    }
}

// Polylines added past the first blocks of slots keep their places and
// addresses; deleting the first, a middle and the last leaves the others in
// order, the list grows on after it, and a cleared list starts afresh.
TEST(MeshPolylineList, AddDeleteAndClearAcrossItsBlocks) {
    TAOMeshPolylineList l;
    std::vector<const TAOMeshPolyline*> at;
    for (int i = 0; i < 300; ++i) {
        TAOMeshPolyline& p = l.AddItem();
        p.Tag = i;
        p.Points().assign(static_cast<std::size_t>(i % 7 + 1), TPointX(i, -i, 0.5));
        at.push_back(&p);
    }
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(&l.Items(i), at[static_cast<std::size_t>(i)]) << i;
    l.Delete(299);
    l.Delete(150);
    l.Delete(0);
    EXPECT_THROW(l.Delete(297), std::exception);
    ASSERT_EQ(l.Count(), 297);
    std::vector<std::intptr_t> want;
    for (int i = 1; i < 299; ++i)
        if (i != 150)
            want.push_back(i);
    for (int i = 0; i < 297; ++i) {
        const TAOMeshPolyline& p = l.Items(i);
        EXPECT_EQ(p.Tag, want[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(p.Count(), static_cast<int>(p.Tag % 7 + 1)) << i;
        EXPECT_EQ(&p, at[static_cast<std::size_t>(p.Tag)]) << i;
    }
    for (int i = 0; i < 40; ++i)
        l.AddItem().Tag = 1000 + i;
    ASSERT_EQ(l.Count(), 337);
    EXPECT_EQ(l.Items(296).Tag, 298);
    EXPECT_EQ(l.Items(336).Tag, 1039);
    EXPECT_EQ(l.Find(1000, false), 297);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    TAOMeshPolyline& p = l.AddItem();
    EXPECT_EQ(p.Count(), 0);
    EXPECT_EQ(p.Tag, 0);
    EXPECT_EQ(l.Count(), 1);
}

TEST(MeshPolylineList, AssignToReplacesTheTarget) {
    TAOMeshPolylineList src, dst;
    Fill(src.AddItem(), 2, 1);
    Fill(src.AddItem(), 2, 1); // equal items are both copied
    src.Items(1).Lv = 2;
    dst.AddItem();
    dst.AddItem();
    dst.AddItem();
    src.AssignTo(dst);
    ASSERT_EQ(dst.Count(), 2);
    EXPECT_EQ(Bytes(dst), Bytes(src));
    EXPECT_EQ(dst.Items(1).Lv, 2);
}

TEST(MeshPolylineList, PolyInPolygonAllPntSamplesTheCentroidOfShortRings) {
    // Triangle (0,0) (12,0) (0,12): centroid (4, 4); midpoint of points 0
    // and count div 2 = (6, 0).
    TMakePolyline tri;
    Ring(tri, {{0, 0}, {12, 0}, {0, 12}});
    TAOMeshPolylineList l;
    Square(l.AddItem(), 5.5, -0.5, 6.5, 0.5); // holds the midpoint only
    Square(l.AddItem(), 3.5, 3.5, 4.5, 4.5);  // holds the centroid
    Square(l.AddItem(), -1, -1, 20, 20);      // holds both
    EXPECT_EQ(l.PolyInPolygonAllPnt(&tri, true), 1);
    EXPECT_EQ(l.PolyInPolygonAllPnt(&tri, false), 2);

    // The same triangle with 8 points a side (24 in all) optimises to three
    // points: still the centroid. Point 12 is (6, 6), so the midpoint would
    // be (3, 3).
    TMakePolyline dense;
    const double corners[4][2] = {{0, 0}, {12, 0}, {0, 12}, {0, 0}};
    for (int e = 0; e < 3; ++e)
        for (int k = 0; k < 8; ++k) {
            const double t = k / 8.0;
            dense.Points().push_back(TPointX(corners[e][0] + t * (corners[e + 1][0] - corners[e][0]),
                                             corners[e][1] + t * (corners[e + 1][1] - corners[e][1]), 0));
        }
    ASSERT_EQ(dense.Count(), 24);
    ASSERT_EQ(dense.GetPoint(12), TPointX(6, 6, 0));
    TAOMeshPolylineList m;
    Square(m.AddItem(), 2.5, 2.5, 3.5, 3.5);
    Square(m.AddItem(), 3.5, 3.5, 4.5, 4.5);
    EXPECT_EQ(m.PolyInPolygonAllPnt(&dense, true), 1);

    TMakePolyline empty;
    EXPECT_EQ(l.PolyInPolygonAllPnt(&empty, true), -1);
    EXPECT_EQ(l.PolyInPolygonAllPnt(nullptr, true), -1);
    TMakePolyline far;
    Ring(far, {{100, 100}, {101, 100}, {100, 101}});
    EXPECT_EQ(l.PolyInPolygonAllPnt(&far, true), -1);
}

TEST(MeshPolylineList, PolyInPolygonAllPntSamplesAnEarOfLongRings) {
    // A convex ring of 24 points: the sample is inside an ear triangle, so
    // inside the ring, and not the ring's centre (every ear of a convex ring
    // leaves the centre out).
    TMakePolyline ring;
    for (int i = 0; i < 24; ++i)
        ring.Points().push_back(TPointX(10 * std::cos(2 * kPi * i / 24), 10 * std::sin(2 * kPi * i / 24), 0));
    TAOMeshPolylineList l;
    Square(l.AddItem(), -0.01, -0.01, 0.01, 0.01);
    l.AddItem().Assign(ring);
    EXPECT_EQ(l.PolyInPolygonAllPnt(&ring, true), 1);
}

TEST(MeshPolylineList, PolyInPolygonRadiusMatchesClosedRingsWithin3) {
    TAOMeshPolylineList l;
    Circle(l.AddItem(), 0, 0, 10, 36);
    Circle(l.AddItem(), 50, 0, 20, 36);
    Circle(l.AddItem(), 0, 50, 11, 36);
    TAOMeshPolyline& open = l.AddItem();
    Circle(open, 0, 0, 12, 36);
    open.DeleteLast();
    struct Case {
        double r;
        int want;
    } cases[] = {
        {12, 2},   // 10 and 11 within 3, the open ring of 12 passed over; the last wins
        {16, -1},  // 4 from 20, 5 from 11, 6 from 10
        {18.5, 1}, // 1.5 from 20
        {7.5, 0},  // 2.5 from 10, 3.5 from 11
        {22.9, 1}, // 2.9 from 20
    };
    for (const Case& c : cases) {
        TMakePolyline p;
        Circle(p, 7, 7, c.r, 40);
        EXPECT_EQ(l.PolyInPolygonRadius(&p), c.want) << c.r;
    }
    TMakePolyline openPoly;
    Circle(openPoly, 0, 0, 10, 36);
    openPoly.DeleteLast();
    EXPECT_EQ(l.PolyInPolygonRadius(&openPoly), -1);
    EXPECT_EQ(l.PolyInPolygonRadius(nullptr), -1);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// The collector's vertices and edges equal those of the plain index fed
// point by point, also with exact repeats and points within the index's
// tolerance of each other (seeded); the same with room for the points met
// exactly asked for before (too little, and ample) and halfway through.
TEST(MeshVertexCollector, SameVerticesAndEdgesAsThePlainIndex) {
    const double tol = VertexTolerance();
    ASSERT_GT(tol, 0);
    std::uint64_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    std::vector<TAOMeshPolyline> polys(400);
    for (TAOMeshPolyline& p : polys) {
        const int n = 2 + static_cast<int>(next() * 8);
        for (int i = 0; i < n; ++i) {
            // A 6 x 6 grid of sites, each point on a site or up to 1.6
            // tolerances beside it, heights 0 or 1.
            const double x = std::floor(next() * 6), y = std::floor(next() * 6);
            const double j = next() < 0.5 ? 0 : (next() - 0.5) * 3.2 * tol;
            const double k = next() < 0.5 ? 0 : (next() - 0.5) * 3.2 * tol;
            p.Points().push_back(TPointX(x + j, y + k, next() < 0.5 ? 0 : 1));
        }
    }
    const struct {
        std::size_t Before, Halfway; // room asked for (0: none)
    } rooms[] = {{0, 0}, {10, 0}, {5000, 0}, {0, 5000}};
    for (const auto& room : rooms) {
        const std::string what = std::to_string(room.Before) + " / " + std::to_string(room.Halfway);
        TMakePolyline outer;
        TAOMakeMeshVertexClass c(&outer);
        if (room.Before)
            c.ReserveSeen(room.Before);
        TVertexAVLTree plain;
        TConstEdgeList plainEdges;
        for (std::size_t q = 0; q < polys.size(); ++q) {
            TAOMeshPolyline& p = polys[q];
            if (room.Halfway && q == polys.size() / 2)
                c.ReserveSeen(room.Halfway);
            c.AddEdgePolyline(p, true);
            ASSERT_EQ(p.VertexCount(), p.Count()) << what;
            TVertexItem* prev = nullptr;
            for (int i = 0; i < p.Count(); ++i) {
                TVertexItem* v = nullptr;
                plain.AddVertex(p[i].dX, p[i].dY, p[i].dZ, v);
                ASSERT_NE(v, nullptr) << what;
                const TVertexItem* w = p.GetVertexItems(i);
                EXPECT_EQ(w->Vertex.x, v->Vertex.x) << what;
                EXPECT_EQ(w->Vertex.y, v->Vertex.y) << what;
                EXPECT_EQ(w->Vertex.z, v->Vertex.z) << what;
                if (prev && v != prev)
                    plainEdges.Add(prev, v);
                prev = v;
            }
        }
        EXPECT_EQ(c.EdgeList().Count(), plainEdges.Count()) << what;
        EXPECT_EQ(c.VertexTree()->ItemCount(), plain.ItemCount()) << what;
        EXPECT_LT(plain.ItemCount(), 36 * 2 * 4) << what; // points were merged
        TVertexList owner;                                // the plain index's vertices, freed with the list
        plain.MakeVertexListFromTree(owner);
    }
}

// Polylines made again of points collected before, given with the vertices
// Exact named for those points, get the vertices and edges a second
// collector finds by searching: points exactly on their vertex and points
// merged into a vertex within the tolerance (which Exact leaves out).
TEST(MeshVertexCollector, KnownVerticesAsTheSearchFindsThem) {
    const double tol = VertexTolerance();
    std::uint64_t seed = 777;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    TMakePolyline outer;
    TAOMakeMeshVertexClass searched(&outer), told(&outer), lines(&outer);
    // The points met so far, with the vertex Exact gave for each.
    std::vector<std::pair<TPointX, TVertexItem*>> met;
    int exact = 0, merged = 0;
    for (int round = 0; round < 600; ++round) {
        TAOMeshPolyline a, b;
        std::vector<TVertexItem*> known;
        const int n = 2 + static_cast<int>(next() * 6);
        for (int i = 0; i < n; ++i) {
            if (!met.empty() && next() < 0.6) {
                const auto& m = met[static_cast<std::size_t>(next() * static_cast<double>(met.size()))];
                a.Points().push_back(m.first);
                known.push_back(m.second);
            } else {
                const double x = std::floor(next() * 8), y = std::floor(next() * 8);
                const double j = next() < 0.5 ? 0 : (next() - 0.5) * 3.2 * tol;
                a.Points().push_back(TPointX(x + j, y, next() < 0.5 ? 0 : 1));
                known.push_back(nullptr);
            }
        }
        b.Points() = a.Points();
        TMakePolyline plain;
        plain.Points() = a.Points();
        searched.AddEdgePolyline(a, true);
        told.AddEdgePolyline(b, true, known.data());
        // A plain line: the same vertices, and none kept with it.
        lines.AddEdgeLine(plain, true);
        ASSERT_EQ(lines.Exact().size(), searched.Exact().size());
        for (std::size_t i = 0; i < lines.Exact().size(); ++i)
            EXPECT_EQ(lines.Exact()[i] != nullptr, searched.Exact()[i] != nullptr) << round << " " << i;
        ASSERT_EQ(told.Exact().size(), b.Points().size());
        ASSERT_EQ(a.VertexCount(), b.VertexCount());
        for (int i = 0; i < a.VertexCount(); ++i) {
            const dVertex &p = a.GetVertexItems(i)->Vertex, &q = b.GetVertexItems(i)->Vertex;
            EXPECT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << round << " " << i;
        }
        for (std::size_t i = 0; i < b.Points().size(); ++i) {
            TVertexItem* v = told.Exact()[i];
            const TPointX& p = b.Points()[i];
            if (v) {
                EXPECT_TRUE(v->Vertex.x == p.dX && v->Vertex.y == p.dY && v->Vertex.z == p.dZ);
                EXPECT_EQ(v, b.GetVertexItems(static_cast<int>(i)));
                ++exact;
            } else {
                ++merged;
            }
            met.emplace_back(p, v);
        }
    }
    EXPECT_GT(exact, 100);
    EXPECT_GT(merged, 100);
    // The same edges between the same places.
    for (const TAOMakeMeshVertexClass* other : {&told, &lines}) {
        EXPECT_EQ(searched.VertexTree()->ItemCount(), other->VertexTree()->ItemCount());
        ASSERT_EQ(searched.EdgeList().Count(), other->EdgeList().Count());
        for (int i = 0; i < other->EdgeList().Count(); ++i)
            for (auto [e, f] :
                 {std::pair{searched.EdgeList().GetItems(i)->v1, other->EdgeList().GetItems(i)->v1},
                  std::pair{searched.EdgeList().GetItems(i)->v2, other->EdgeList().GetItems(i)->v2}})
                EXPECT_TRUE(e->Vertex.x == f->Vertex.x && e->Vertex.y == f->Vertex.y &&
                            e->Vertex.z == f->Vertex.z)
                    << i;
    }
}

// The same with heights told apart: many points share their plan position,
// so that the points the collector remembers last meet others at the same
// place but another height.
TEST(MeshVertexCollector, SameVerticesAsThePlainIndexIn3D) {
    TVertexMatchGuard guard(3, true);
    std::vector<TPointX> pts;
    for (int k = 0; k < 3; ++k)
        for (int site = 0; site < 3; ++site)
            for (int h = 0; h < 300; ++h)
                pts.push_back(TPointX(site * 10.0, 5.0, h * 0.25));
    std::uint64_t seed = 99;
    for (std::size_t i = pts.size(); i > 1; --i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        std::swap(pts[i - 1], pts[static_cast<std::size_t>(seed >> 33) % i]);
    }
    std::vector<TAOMeshPolyline> polys(pts.size() / 5);
    for (std::size_t i = 0; i < polys.size() * 5; ++i)
        polys[i / 5].Points().push_back(pts[i]);
    TMakePolyline outer;
    TAOMakeMeshVertexClass c(&outer);
    TVertexAVLTree plain;
    for (TAOMeshPolyline& p : polys) {
        c.AddEdgePolyline(p, true);
        ASSERT_EQ(p.VertexCount(), p.Count());
        for (int i = 0; i < p.Count(); ++i) {
            TVertexItem* v = nullptr;
            plain.AddVertex(p[i].dX, p[i].dY, p[i].dZ, v);
            ASSERT_NE(v, nullptr);
            const TVertexItem* w = p.GetVertexItems(i);
            EXPECT_EQ(w->Vertex.x, v->Vertex.x);
            EXPECT_EQ(w->Vertex.z, v->Vertex.z);
            EXPECT_EQ(w->Vertex.z, p[i].dZ);
        }
    }
    EXPECT_EQ(c.VertexTree()->ItemCount(), 900);
    EXPECT_EQ(plain.ItemCount(), 900);
    TVertexList owner;
    plain.MakeVertexListFromTree(owner);
}

} // namespace
} // namespace kel
