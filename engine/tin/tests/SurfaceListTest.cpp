/*
 * Checks that lists of surfaces and their attributes survive a round trip through a stream, and
 * that a list of soils turns into stacked surfaces and back. Ground supplies a level lattice, the
 * soil rebuild lowers copies of it by the soils' offsets, and FirstZ tells where a layer ended up.
 * A memory stream has one position for writing and reading, so it is set back to 0 before a load.
 */
#include <gtest/gtest.h>

#include "engine/tin/SurfaceList.h"
#include "engine/tin/tests/LuxTestUtil.h"

using namespace kel;
using namespace kel::luxtest;

namespace {

// Three points a side at spacing 10 make 8 faces. Emplace returns the new index, so the list may
// already hold surfaces.
void Ground(TDwaDelaunayList& L, double z0) {
    Lattice(L.GetItems(L.Emplace()), 3, 10, [z0](double, double) { return z0; });
}

double FirstZ(const TDwaDelaunayList& L) {
    return L.GetItems(0).GetVertex(0)->z;
}

} // namespace

TEST(SurfaceAttr, OldAndShortRecordsReadWithDefaults) {
    TDwaDelaunayList L;
    Ground(L, 1);
    // Old form: the count and the surface blocks only.
    TMemoryStream full;
    L.SaveToStream(full);
    TMemoryStream old;
    WriteValue(old, int32_t(1));
    WriteBlock(old, [&](TStream& B) { L.GetItems(0).SaveToStream(B); });
    old.SetPosition(0);
    TDwaDelaunayList R;
    R.LoadFromStream(old);
    ASSERT_EQ(R.Count(), 1);
    EXPECT_EQ(R.GetAttr(0).Desc, "ExistingGround");
    EXPECT_EQ(R.GetAttr(0).BulkingFactorL, 1.0);
    EXPECT_TRUE(R.GetAttr(0).Visible);
    EXPECT_EQ(R.GetItems(0).Tin().FaceCount(), L.GetItems(0).Tin().FaceCount());

    // A record that stops after the lower material, with a blank description.
    TMemoryStream rec;
    // The record carries no field names, so the order of the writes decides: 1.3 is the first
    // double and comes back as BulkingFactorL, the last string as MaterialLower. Three blanks
    // count as no description and give way to the default text.
    WriteBlock(rec, [](TStream& B) {
        WriteBoolean(B, true);
        WriteUString(B, std::string("n"));
        WriteUString(B, std::string("   "));
        WriteValue(B, 1.3);
        WriteValue(B, 2.0);
        WriteUString(B, std::string());
        WriteUString(B, std::string("上"));
        WriteUString(B, std::string("下"));
    });
    rec.SetPosition(0);
    TDwaSurfAttr a;
    // Filled beforehand to show that a short record resets the fields it lacks: the 9 becomes 0
    // and the reference "x" goes, instead of staying from before.
    a.Color = 9;
    a.AlignmentRefs = {"x"};
    a.LoadFromStream(rec);
    EXPECT_EQ(a.Desc, "ExistingGround");
    EXPECT_TRUE(a.AlignmentRefs.empty());
    EXPECT_TRUE(a.Visible);
    EXPECT_EQ(a.Color, 0);
    EXPECT_EQ(a.MaterialLower, "下");
    EXPECT_EQ(a.BulkingFactorL, 1.3);
}

TEST(SurfaceList, EmptyListAndFlags) {
    TDwaDelaunayList L;
    TMemoryStream m;
    L.SaveToStream(m);
    EXPECT_EQ(m.Size(), 6);
    EXPECT_FALSE(L.Visible());
    // With no surface to carry the flag, setting it has no effect and the list still reads as not
    // visible.
    L.SetVisible(true);
    EXPECT_FALSE(L.Visible());
    EXPECT_TRUE(L.IsEmpty());
    L.Emplace();
    EXPECT_TRUE(L.IsEmpty()); // a surface without faces
    EXPECT_THROW(L.GetAttr(1), EListError);
    // The description is matched by its start, whatever the case: "soillayer-3" and "SOILLAYER"
    // count, but a space inside or a missing last letter does not.
    struct TCase {
        const char* Desc;
        bool Soil;
    } cases[] = {{"soillayer-3", true}, {"Soil Layer", false}, {"SoilLaye", false}, {"SOILLAYER", true}};
    for (const auto& c : cases) {
        L.GetAttr(0).Desc = c.Desc;
        EXPECT_EQ(L.HasSoilLayer(), c.Soil) << c.Desc;
    }
}

TEST(SurfaceList, CountBeyondTheBytesIsRefusedAndTheListKept) {
    TDwaDelaunayList L;
    Ground(L, 4);
    TMemoryStream m;
    // Four bytes cannot hold 1000000 surfaces, so the read throws, and the surface already in the
    // list must stay.
    WriteValue(m, int32_t(1000000));
    WriteValue(m, int32_t(0));
    m.SetPosition(0);
    EXPECT_THROW(L.LoadFromStream(m), EReadError);
    EXPECT_EQ(L.Count(), 1);
}

TEST(SoilLayers, ThreeSoilsGiveThreeSurfacesAndReadBack) {
    TDwaDelaunayList ground;
    Ground(ground, 100);
    TLuSoilItemList items;
    items.Add({"A", 1.2, 0.9, 2.0});
    items.Add({"B", 1.3, 0.9, 5.0});
    items.Add({"C", 1.5, 0.9, 9.0});
    TDwaSoilLayerList soil;
    items.RebuildSoilLayers(ground, soil);
    ASSERT_EQ(soil.Count(), 3);
    // A surface is the top of its lower soil, sunk by the offsets of the soils above: 100, then
    // 100 - 2 = 98, then 98 - 5 = 93. Its own Offset is that of the soil just above it. The last
    // soil's 9.0 moves nothing, as no surface lies under it.
    struct TWant {
        double Z;
        const char* Upper;
        const char* Lower;
        double L;
        double Offset;
        const char* Desc;
        const char* Name;
    } want[] = {{100, "現況地形", "A", 1.2, 0, "SoilLayer-1", "土層面-1"},
                {98, "A", "B", 1.3, 2.0, "SoilLayer-2", "土層面-2"},
                {93, "B", "C", 1.5, 5.0, "SoilLayer-3", "土層面-3"}};
    for (int i = 0; i < 3; ++i) {
        const TDwaSurfAttr& a = soil.GetItems(i).GetAttr(0);
        EXPECT_DOUBLE_EQ(FirstZ(soil.GetItems(i)), want[i].Z) << i;
        EXPECT_EQ(a.MaterialUpper, want[i].Upper) << i;
        EXPECT_EQ(a.MaterialLower, want[i].Lower) << i;
        EXPECT_EQ(a.BulkingFactorL, want[i].L) << i;
        EXPECT_EQ(a.Offset, want[i].Offset) << i;
        EXPECT_EQ(a.Desc, want[i].Desc);
        EXPECT_EQ(a.Name, want[i].Name);
        EXPECT_TRUE(a.Visible);
    }
    EXPECT_TRUE(soil.HasSoilLayer());
    // Colours from the table by position.
    EXPECT_EQ(soil.GetItems(0).GetAttr(0).Color, 1);
    EXPECT_EQ(soil.GetItems(2).GetAttr(0).Color, 30);

    TLuSoilItemList back;
    back.MakeList(soil);
    ASSERT_EQ(back.Count(), 3);
    const char* names[] = {"A", "B", "C"};
    // Read back, an offset returns to the soil above the surface: the 2.0 kept on the second
    // surface belongs to A. The last soil has no surface below it and gets 0. C went in as 0.9 and
    // is not recovered.
    const double offs[] = {2.0, 5.0, 0.0}, ls[] = {1.2, 1.3, 1.5};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.GetItems(i).Name, names[i]);
        EXPECT_EQ(back.GetItems(i).Offset, offs[i]);
        EXPECT_EQ(back.GetItems(i).L, ls[i]);
        EXPECT_EQ(back.GetItems(i).C, 0);
    }

    // Stream round trip of the layer list.
    TMemoryStream m;
    soil.SaveToStream(m);
    m.SetPosition(0);
    TDwaSoilLayerList r;
    r.LoadFromStream(m);
    ASSERT_EQ(r.Count(), 3);
    EXPECT_DOUBLE_EQ(FirstZ(r.GetItems(2)), 93);

    TLuSoilItemList none;
    none.RebuildSoilLayers(ground, soil);
    EXPECT_EQ(soil.Count(), 0);
}

TEST(SoilLayers, RebuildKeepsOldColoursByPositionAndNewOnesFollowTheTable) {
    TDwaDelaunayList ground;
    Ground(ground, 0);
    TLuSoilItemList items;
    for (int i = 0; i < 2; ++i)
        items.Add({"s", 1, 1, 1});
    TDwaSoilLayerList soil;
    items.RebuildSoilLayers(ground, soil);
    // Colour and visibility changed by hand on the second layer have to outlive the rebuild to 13
    // layers, which matches old layers to new ones by position.
    soil.GetItems(1).GetAttr(0).Color = 77;
    soil.GetItems(1).GetAttr(0).Visible = false;
    for (int i = 0; i < 11; ++i)
        items.Add({"s", 1, 1, 1});
    items.RebuildSoilLayers(ground, soil);
    ASSERT_EQ(soil.Count(), 13);
    EXPECT_EQ(soil.GetItems(1).GetAttr(0).Color, 77);
    EXPECT_FALSE(soil.GetItems(1).GetAttr(0).Visible);
    EXPECT_EQ(soil.GetItems(4).GetAttr(0).Color, 50);
    EXPECT_EQ(soil.GetItems(12).GetAttr(0).Color, 30);
}

TEST(SoilLayers, LayerWithoutSurfacesDoesNotFailTheRead) {
    TDwaSoilLayerList soil;
    // This layer stays without a surface. It must keep its place in the stream, so that the filled
    // one is still at index 1, while MakeList gives no soil for it.
    soil.Emplace();
    Ground(soil.GetItems(soil.Emplace()), 5);
    TMemoryStream m;
    soil.SaveToStream(m);
    m.SetPosition(0);
    TDwaSoilLayerList r;
    ASSERT_NO_THROW(r.LoadFromStream(m));
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.GetItems(1).GetAttr(0).Color, 17);
    TLuSoilItemList items;
    items.MakeList(r);
    EXPECT_EQ(items.Count(), 1);
}

TEST(SoilLayers, DefaultSoilsAndItemStream) {
    std::vector<std::pair<std::string, const TLuSoilItem*>> s;
    TLuSoilItemList::SetSoilDefItems(s);
    ASSERT_EQ(s.size(), 12u);
    EXPECT_EQ(s.front().first, "レキ質土");
    EXPECT_EQ(s.back().first, "硬岩Ⅱ");
    EXPECT_EQ(s[2].second->L, 1.25);
    TLuSoilItemList a;
    a.Add({"粘性土", 1.25, 0.9, 3});
    TMemoryStream m;
    a.SaveToStream(m);
    m.SetPosition(0);
    TLuSoilItemList b;
    b.LoadFromStream(m);
    ASSERT_EQ(b.Count(), 1);
    EXPECT_EQ(b.GetItems(0).Name, "粘性土");
    EXPECT_EQ(b.GetItems(0).Offset, 3);
}
