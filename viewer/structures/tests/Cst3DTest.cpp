// The 3D lists of structures: counts, deep copies and clearing.
#include "viewer/structures/Cst3D.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

// Returns a unit square at height z, closed by repeating its first corner, so it holds five
// points. Index 0 is (0, 0) and index 2 is (1, 1); the tests read single corners back by these
// indices.
TMakePolyline Square(double z) {
    TMakePolyline p;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}, {0.0, 0.0}})
        p.AddPoint(x, y, z);
    return p;
}

TEST(Cst3D, BridgeDecksCopyDeeplyAndClear) {
    TCEBrd3DList decks;
    decks.SetCount(2);
    // This reference is used until after the copy below, so the count of the list must not change
    // in between.
    TCEBrd3D& d = decks.GetItems(0);
    d.Name = "deck";
    d.IsNOERROR = true;
    d.StaList().Add(100);
    d.StaList().Add(120, 1);
    d.PolyListD().Items(d.PolyListD().Add()).Assign(Square(5));
    d.GetPolyListDLR(1).Items(d.GetPolyListDLR(1).Add()).Assign(Square(6));
    TCEPier3D& p = d.Pier3DList().GetItems(d.Pier3DList().Add());
    p.Name = "P1橋脚";
    p.Data.IsNOERROR = true;
    p.Data.dSta = 120;
    // The two outlines form one entry. The first index of GetPolyLineD picks the outline and the
    // second the entry, so (1, 0) reads Square(-3), while (0, 1) asks for a second entry and
    // throws.
    p.AddPolyLineD(Square(0), Square(-3));
    EXPECT_EQ(p.Count(), 1);
    EXPECT_EQ(p.GetPolyLineD(1, 0)[0].dZ, -3);
    EXPECT_THROW(p.GetPolyLineD(0, 1), EListError);

    // The destination comes first: item 0 is copied over item 1.
    decks.Copy(1, 0);
    TCEBrd3D& c = decks.GetItems(1);
    // The source is moved only after the copy, so a copy that shared its points would now read 9
    // instead of 0.
    d.PolyListD().Items(0).SetPoint(0, TPointX{9, 9, 9});
    EXPECT_EQ(c.PolyListD().Items(0)[0].dX, 0) << "a copy, not shared";
    EXPECT_EQ(c.StaList().Count(), 2);
    EXPECT_EQ(c.StaList().Attr(1), 1);
    EXPECT_EQ(c.GetPolyListDLR(1).Count(), 1);
    ASSERT_EQ(c.Pier3DList().Count(), 1);
    EXPECT_EQ(c.Pier3DList().GetItems(0).Name, "P1橋脚");
    EXPECT_TRUE(c.Pier3DList().GetItems(0).Data.IsNOERROR);
    EXPECT_EQ(c.Pier3DList().GetItems(0).GetPolyLineD(1, 0)[2].dZ, -3);

    c.Clear();
    EXPECT_FALSE(c.IsNOERROR);
    EXPECT_EQ(c.Pier3DList().Count(), 0);
    EXPECT_EQ(c.PolyListD().Count(), 0);
    EXPECT_TRUE(c.Name.empty());

    decks.SetCount(1);
    EXPECT_EQ(decks.Count(), 1);
    EXPECT_EQ(decks.Last().Name, "deck");
    EXPECT_THROW(decks.GetItems(1), EListError);
    TCEBrd3DList other;
    other.Assign(decks);
    EXPECT_EQ(other.GetItems(0).Pier3DList().Count(), 1);
}

TEST(Cst3D, TunnelsBoxesAndTheirParts) {
    TCETnl3DList tunnels;
    TCETnl3D& t = tunnels.GetItems(tunnels.Add());
    t.IsNOERROR = true;
    t.GetPolyListD(1, 2).Items(t.GetPolyListD(1, 2).Add()).Assign(Square(1));
    t.GetEnt(1).Name = "end";
    t.GetEnt(1).IsNOERROR = true;
    t.GetEnt(1).SurfW[1] = 3;
    // The new empty item takes index 0 and pushes the filled tunnel to index 1, which is why the
    // next copy runs from 1 to 0.
    tunnels.Insert(0);
    EXPECT_FALSE(tunnels.GetItems(0).IsNOERROR);
    tunnels.Copy(0, 1);
    EXPECT_EQ(tunnels.GetItems(0).GetPolyListD(1, 2).Count(), 1);
    EXPECT_EQ(tunnels.GetItems(0).GetPolyListD(0, 2).Count(), 0);
    EXPECT_EQ(tunnels.GetItems(0).GetEnt(1).Name, "end");
    EXPECT_EQ(tunnels.GetItems(0).GetEnt(1).SurfW[1], 3);
    tunnels.Exchange(0, 1);
    tunnels.Delete(0);
    EXPECT_EQ(tunnels.Count(), 1);

    TCEBox3DList boxes;
    TCEBox3D& b = boxes.GetItems(boxes.Add());
    b.GetBoxWing3D(0).SetBoxMakiKomiPnt(1, TPointX{1, 2, 3});
    b.GetBoxWing3D(0).SetBoxMakikomiSta(1, 150);
    b.SetBoxWingPnt(1, TPointX{4, 5, 6});
    // The reference b is still used after this Add, so the list has to keep its existing items in
    // place while it grows.
    boxes.Add();
    boxes.Copy(1, 0);
    EXPECT_EQ(boxes.GetItems(1).GetBoxWing3D(0).GetBoxMakikomiPnt(1).dY, 2);
    EXPECT_EQ(boxes.GetItems(1).GetBoxWing3D(0).GetBoxMakikomiSta(1), 150);
    EXPECT_EQ(boxes.GetItems(1).GetBoxWingPnt(1).dZ, 6);
    // Clearing must also reach the values inside the nested wing, not just the box's own points.
    b.Clear();
    EXPECT_EQ(b.GetBoxWingPnt(1).dZ, 0);
    EXPECT_EQ(b.GetBoxWing3D(0).GetBoxMakikomiSta(1), 0);
}

} // namespace
} // namespace kel
