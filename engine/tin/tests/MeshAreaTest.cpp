/*
 * Checks mesh areas, which are outlines made of vertices, from point tests and streaming up to
 * joining neighbouring areas and sorting them into levels. The fixture's vertex list owns the
 * vertices and the outlines merely refer to them, so areas that touch share the same vertex
 * objects. Area builds such an outline and puts it in a TTempAreaInfoList, Union joins two of them
 * and empties the partner, and Adjust is checked on whole lists.
 */
#include "engine/tin/MeshArea.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/sys/KelError.h"

namespace kel {
namespace {

// Vertices owned by the fixture; areas refer to them as a TIN's would.
class AreaTest : public ::testing::Test {
protected:
    // Owns the vertices (true); the other lists in these tests are built with false and only point
    // at them, so this one has to outlive their use.
    TVertexList verts{true};
    TVertexItem* V(double x, double y) { return verts.Add(x, y, 0, true); }
    // Returns the vertex already at this place, or adds one. Two squares that both name (1, 0)
    // thus get the same object, which makes their common side a shared one.
    TVertexItem* Find(double x, double y) {
        const int i = verts.IndexOfVertex(x, y, 0);
        return i >= 0 ? verts[i] : V(x, y);
    }
    // A closed chain over shared vertices (the first repeated at the end).
    std::unique_ptr<TVertexList> Chain(std::initializer_list<std::pair<double, double>> pts) {
        auto l = std::make_unique<TVertexList>(false);
        for (auto [x, y] : pts)
            l->AddItem(Find(x, y));
        // Repeats the first pointer to close the outline, so a square has a Count of 5.
        l->AddItem(l->First());
        return l;
    }
    // Tests keep the returned reference while they add further areas, so adding to the list must
    // leave earlier elements where they are.
    TTempAreaInfo& Area(TTempAreaInfoList& list, double value,
                        std::initializer_list<std::pair<double, double>> pts) {
        TTempAreaInfo& a = list[list.Add(value)];
        a.PolyVList = Chain(pts);
        return a;
    }
};

TEST_F(AreaTest, PointInVertexPolygonBothOrientations) {
    TDwaMeshAreaItem ccw, cw;
    TVertexList a(false), b(false);
    // Four corners, counter-clockwise and without the closing repeat; b takes the same vertices in
    // reverse.
    for (auto [x, y] : {std::pair{0.0, 0.0}, {10, 0}, {10, 10}, {0, 10}})
        a.AddItem(Find(x, y));
    for (int i = a.Count() - 1; i >= 0; --i)
        b.AddItem(a[i]);
    ccw.SetVertexItems(&a);
    cw.SetVertexItems(&b);
    for (auto* it : {&ccw, &cw}) {
        EXPECT_TRUE(it->PtInVertexPolygon(TPointX(5, 5)));
        EXPECT_FALSE(it->PtInVertexPolygon(TPointX(15, 5)));
        EXPECT_FALSE(it->PtInVertexPolygon(TPointX(-1e-3, 5)));
        // Within AEPS of a vertex's X counts as on that X.
        EXPECT_EQ(it->PtInVertexPolygon(TPointX(10 - 1e-9, 5)), it->PtInVertexPolygon(TPointX(10, 5)));
    }
    TDwaMeshAreaItem none;
    // An item without vertices contains no point.
    EXPECT_FALSE(none.PtInVertexPolygon(TPointX(0, 0)));
    ccw.CalcBoundsRect();
    EXPECT_EQ(ccw.BoundsRect().dX2, 10);
    EXPECT_EQ(ccw.BoundsRect().dY1, 0);
    // Start values that no expected result has, so it shows when the call fails to set them.
    int idx = -2;
    double len = -1;
    EXPECT_TRUE(ccw.VertexOnlineCheck(TPointX(10, 4), idx, len));
    // Side 1 runs from vertex 1 at (10, 0) to vertex 2 at (10, 10), and (10, 4) lies on it.
    EXPECT_EQ(idx, 1);
    EXPECT_FALSE(ccw.VertexOnlineCheck(TPointX(0, 5), idx, len)); // last to first is not a side
    EXPECT_EQ(idx, -1);
    // With the first vertex repeated there is a side from (0, 10) to (0, 0), so the point refused
    // above is now found.
    a.AddItem(a.First());
    ccw.SetVertexItems(&a);
    EXPECT_TRUE(ccw.VertexOnlineCheck(TPointX(0, 5)));
}

TEST_F(AreaTest, ListStreamAssignAndErrors) {
    TDwaMeshAreaList list;
    TDwaMeshAreaItem& it = list[list.Add()];
    for (auto p : {TPointX(0, 0, 1), TPointX(4, 0, 2), TPointX(4, 4, 3), TPointX(0, 0, 1)})
        it.Points().push_back(p);
    it.Value = 2.5;
    // An area without points, so that the stream also holds the empty case.
    list.Add();
    EXPECT_THROW(list.GetItems(2), EListError);
    TDwaMeshAreaList copy;
    list.AssignTo(copy);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy[0].Value, 2.5);
    TMemoryStream s;
    list.SaveToStream(s);
    const auto bytes = s.Bytes();
    // Writing left the position at the end, so it goes back to the start before reading.
    s.SetPosition(0);
    TDwaMeshAreaList back;
    back.LoadFromStream(s);
    ASSERT_EQ(back.Count(), 2);
    // The items count as equal although Value is 2.5 in one and 0 in the other: the stream does
    // not carry Value, and IsEqual does not compare it.
    EXPECT_TRUE(back[0].IsEqual(list[0]));
    EXPECT_EQ(back[0].Value, 0);
    EXPECT_EQ(back[0].VertexCount(), 0);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        TMemoryStream t;
        t.WriteBuffer(bytes.data(), static_cast<int64_t>(cut));
        t.SetPosition(0);
        TDwaMeshAreaList keep;
        // The list already has an item, so a failed load that cleared it or added to it would
        // change the count.
        keep.Add();
        EXPECT_THROW(keep.LoadFromStream(t), EReadError) << cut;
        EXPECT_EQ(keep.Count(), 1);
    }
    std::mt19937 rng(4);
    // The result is not checked: a changed coordinate is still valid data. What counts is that the
    // load returns or throws EReadError.
    for (int k = 0; k < 2000; ++k) {
        auto m = bytes;
        m[rng() % m.size()] = static_cast<uint8_t>(rng());
        TMemoryStream t;
        t.WriteBuffer(m.data(), static_cast<int64_t>(m.size()));
        t.SetPosition(0);
        TDwaMeshAreaList l;
        try {
            l.LoadFromStream(t);
        } catch (const EReadError&) {
        }
    }
}

// Entries are found by the address of their key. A second entry for the same key throws even
// though its data differs.
TEST_F(AreaTest, MountupVertexListRefusesDuplicates) {
    TMountupVertexList l;
    int key = 0;
    PMountupVertexData d = l.AddData(&key, 3, 1.5);
    EXPECT_EQ(d->AreaIdx, 3);
    EXPECT_EQ(l.Find(&key), d);
    EXPECT_THROW(l.AddData(&key, 1, 0), EListError);
}

TEST_F(AreaTest, AddAreaItemFilters) {
    TTempAreaInfoList list;
    auto item = [](std::initializer_list<TPointX> pts, double v) {
        TDwaMeshAreaItem it;
        for (const auto& p : pts)
            it.Points().push_back(p);
        it.Value = v;
        return it;
    };
    // One case for each filter: an outline that is not closed, one with just two distinct points,
    // and one whose value is next to zero.
    auto open = item({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1);
    auto three = item({{0, 0}, {1, 0}, {0, 0}}, 1);
    auto tiny = item({{0, 0}, {1, 0}, {1, 1}, {0, 0}}, 1e-9);
    auto cw = item({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, 1);
    for (auto* it : {&open, &three, &tiny})
        list.AddAreaItem(*it);
    EXPECT_EQ(list.Count(), 0);
    list.AddAreaItem(cw);
    ASSERT_EQ(list.Count(), 1);
    // The outline went in clockwise, which gives a negative signed area; a positive one shows that
    // the stored polygon was turned round.
    EXPECT_GT(list[0].Poly.MensekiRaw(), 0);
    // The entry points back at the caller's item and does not copy it, so that item has to outlive
    // this use.
    EXPECT_EQ(list[0].SrcData, &cw);
}

TEST_F(AreaTest, UnionOfSquares) {
    TTempAreaInfoList list;
    // One shared vertex only: no union.
    TTempAreaInfo& a = Area(list, 1, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    TTempAreaInfo& b = Area(list, 1, {{1, 1}, {2, 1}, {2, 2}, {1, 2}});
    EXPECT_FALSE(a.Union(b));
    // A shared side: one outline of six vertices and the closing one.
    TTempAreaInfo& c = Area(list, 1, {{1, 0}, {2, 0}, {2, 1}, {1, 1}});
    ASSERT_TRUE(a.Union(c));
    EXPECT_TRUE(c.Removed());
    // The two squares have 4 + 4 corners and share two, which leaves 6, plus the closing one. (1,
    // 0) and (1, 1) stay although they now lie on straight sides.
    ASSERT_EQ(a.PolyVList->Count(), 7);
    EXPECT_EQ(a.PolyVList->First(), a.PolyVList->Last());
    const std::pair<double, double> want[] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ((*a.PolyVList)[k]->Vertex.x, want[k].first);
        EXPECT_EQ((*a.PolyVList)[k]->Vertex.y, want[k].second);
    }
    // 4 + 4 sides less the shared one from each square make 6.
    EXPECT_EQ(a.EdgeList.Count(), 6);
    // With a copy of itself: the copy empties.
    TTempAreaInfo& d = Area(list, 1, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    TTempAreaInfo& e = Area(list, 1, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_TRUE(d.Union(e));
    EXPECT_TRUE(e.Removed());
    EXPECT_EQ(d.PolyVList->Count(), 5);
}

TEST_F(AreaTest, AdversarialUnionsEnd) {
    // Random chains over a small pool of shared vertices (repeats, reversed
    // runs): every union ends; a refused one changes nothing, an accepted
    // one leaves a closed outline and an emptied partner.
    std::vector<TVertexItem*> pool;
    for (int i = 0; i < 7; ++i)
        pool.push_back(V(i, i * i % 5));
    std::mt19937 rng(21);
    int joined = 0;
    for (int t = 0; t < 3000; ++t) {
        TTempAreaInfo a, b;
        for (TTempAreaInfo* it : {&a, &b}) {
            it->PolyVList = std::make_unique<TVertexList>(false);
            // 3 to 8 vertices before the closing one, drawn with repeats from a pool of 7, so
            // outlines can cross themselves or run back along a side.
            const int n = 3 + static_cast<int>(rng() % 6);
            for (int k = 0; k < n; ++k)
                it->PolyVList->AddItem(pool[rng() % pool.size()]);
            it->PolyVList->AddItem(it->PolyVList->First());
        }
        // Holds pointers, so the comparison after a refusal shows the same vertices in the same
        // order and not merely equal coordinates.
        const std::vector<TVertexItem*> before = a.PolyVList->Items().ToVector();
        if (a.Union(b)) {
            ++joined;
            EXPECT_EQ(a.PolyVList->First(), a.PolyVList->Last());
            EXPECT_TRUE(b.Removed());
        } else {
            EXPECT_EQ(a.PolyVList->Items(), before);
            EXPECT_FALSE(b.Removed());
        }
    }
    // Makes sure the accepting branch was reached; otherwise its checks would pass unused.
    EXPECT_GT(joined, 0);
}

TEST_F(AreaTest, AdjustNestsLevels) {
    {
        // Overlapping squares sharing a side, values 1 and 2.
        TTempAreaInfoList list;
        // The higher value is added first, so the ascending order below comes from Adjust. Level 1
        // covers both squares, 6 vertices and the closing one, while level 2 keeps its own square
        // with 5.
        Area(list, 2.0, {{1, 0}, {2, 0}, {2, 1}, {1, 1}});
        Area(list, 1.0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        list.Adjust();
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list[0].Value, 1.0);
        EXPECT_EQ(list[0].PolyVList->Count(), 7);
        EXPECT_EQ(list[1].Value, 2.0);
        EXPECT_EQ(list[1].PolyVList->Count(), 5);
        EXPECT_EQ(list[1].EdgeList.Count(), 4);
    }
    {
        // Nested squares 1 and 3: two levels, the inner one at 3.
        TTempAreaInfoList list;
        // The squares have no vertex in common. The outer outline keeps its corner (6, 6), and no
        // level appears at 2, since levels come from the values present.
        Area(list, 3.0, {{2, 2}, {4, 2}, {4, 4}, {2, 4}});
        Area(list, 1.0, {{0, 0}, {6, 0}, {6, 6}, {0, 6}});
        list.Adjust();
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list[0].Value, 1.0);
        EXPECT_EQ((*list[0].PolyVList)[2]->Vertex.x, 6);
        EXPECT_EQ(list[1].Value, 3.0);
    }
    {
        // Two separate areas of one value stay as they are; one area alone too.
        TTempAreaInfoList list;
        // Same value but no common side, so there is nothing to join.
        Area(list, 1.0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        Area(list, 1.0, {{5, 5}, {6, 5}, {6, 6}, {5, 6}});
        list.Adjust();
        EXPECT_EQ(list.Count(), 2);
        TTempAreaInfoList one;
        Area(one, 4.0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        one.Adjust();
        EXPECT_EQ(one.Count(), 1);
        EXPECT_EQ(one[0].Value, 4.0);
    }
}

} // namespace
} // namespace kel
