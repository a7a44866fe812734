// Merging drawings with their surface data, and the soil layers of a
// section intersection container taken from a surface data set.
#include "engine/tin/DovLuxMerge.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/PolyInterXyd.h"
#include "engine/tin/LuLines.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/SurfaceList.h"
#include "engine/tin/tests/LuxTestUtil.h"

#include <gtest/gtest.h>

using namespace kel;
using namespace kel::luxtest;

namespace {

// A data set with nLines height lines, one surface named surface and one
// soil layer of one surface named soil (its top at height z).
void Fill(TLuxFile& f, int nLines, const char* surface, const char* soil, double z) {
    for (int i = 0; i < nLines; ++i) {
        const int k = f.LuLines().AddNewData(AnsiString("line"));
        f.LuLines().GetItems(k).AddPoint(i, 0, z);
        f.LuLines().GetItems(k).AddPoint(i, 5, z);
    }
    const int m = f.MeshList().Emplace();
    Lattice(f.MeshList().GetItems(m), 3, 10, [z](double, double) { return z; });
    f.MeshList().GetAttr(m).Name = surface;
    TDwaDelaunayList& layer = f.SoilList().GetItems(f.SoilList().Emplace());
    const int s = layer.Emplace();
    Lattice(layer.GetItems(s), 3, 10, [z](double, double) { return z - 2; });
    layer.GetAttr(s).Name = soil;
}

struct TDrawings {
    TPlotCtl* dest = NewPlotCtl();
    TPlotCtl* source = NewPlotCtl();
    TDrawings() { brelAddBlock_mem(source, 11, "S", 0); }
    ~TDrawings() {
        DeletePlotCtl(dest);
        DeletePlotCtl(source);
    }
};

TEST(DovLuxMerge, SurfaceDataFollowsTheDrawing) {
    TDrawings d;
    TLuxFile to, from;
    Fill(to, 1, "地表", "層A", 10);
    Fill(from, 2, "S2", "層B", 20);
    ASSERT_TRUE(MergeDovWithLux(d.dest, d.source, &to, &from, false, false));
    EXPECT_NE(FindBlockByNo(d.dest, 11), nullptr);
    EXPECT_EQ(to.LuLines().Count(), 3);
    EXPECT_EQ(to.LuLines().GetItems(2).Points[1].dZ, 20.0);
    ASSERT_EQ(to.MeshList().Count(), 2);
    EXPECT_EQ(to.MeshList().GetAttr(1).Name, "S2");
    EXPECT_NE(&to.MeshList().GetItems(1), &from.MeshList().GetItems(0));
    ASSERT_EQ(to.SoilList().Count(), 2);
    EXPECT_EQ(to.SoilList().GetItems(1).GetAttr(0).Name, "層B");
    EXPECT_EQ(to.SoilList().GetItems(1).GetItems(0).VertexCount(), 9); // the 3 x 3 lattice
    EXPECT_NE(&to.SoilList().GetItems(1), &from.SoilList().GetItems(0));
    // The source's data set is untouched.
    EXPECT_EQ(from.LuLines().Count(), 2);
    EXPECT_EQ(from.MeshList().Count(), 1);
    EXPECT_EQ(from.SoilList().Count(), 1);
}

TEST(DovLuxMerge, WithoutBothDataSetsOnlyTheDrawingsMerge) {
    TDrawings d;
    TLuxFile to;
    Fill(to, 1, "a", "b", 0);
    ASSERT_TRUE(MergeDovWithLux(d.dest, d.source, &to, nullptr, false, false));
    EXPECT_NE(FindBlockByNo(d.dest, 11), nullptr);
    EXPECT_EQ(to.MeshList().Count(), 1);
    EXPECT_EQ(to.SoilList().Count(), 1);
    // A refused drawing merge leaves the surface data alone.
    TLuxFile from;
    Fill(from, 1, "c", "d", 0);
    EXPECT_FALSE(MergeDovWithLux(d.dest, d.dest, &to, &from, false, false));
    EXPECT_EQ(to.MeshList().Count(), 1);
    EXPECT_EQ(to.LuLines().Count(), 1);
}

// Two soil layers after ClearAnsData: every section gets two empty soil
// profiles referring to the two new attribute objects, which copy the
// attributes of each layer's first surface; a layer without surfaces gets
// empty attributes; none clears them.
TEST(PolyInterSoil, SoilLayersOfASurfaceDataSet) {
    TDwaSoilLayerList soil;
    TDwaDelaunayList& a = soil.GetItems(soil.Emplace());
    a.Emplace();
    a.Emplace();
    a.GetAttr(0).Name = "粘土";
    a.GetAttr(0).Desc = "SoilLayer-1";
    a.GetAttr(0).MaterialUpper = "up";
    a.GetAttr(0).MaterialLower = "low";
    a.GetAttr(0).AlignmentRefs = {"R1", "本線"};
    a.GetAttr(1).Name = "second surface";
    soil.Emplace(); // no surfaces

    TPolyInterXyd x;
    x.AddSectSta(0, true);
    x.AddSectSta(10, true);
    x.ClearAnsData();
    x.SetSoilLayers(&soil);
    ASSERT_EQ(x.GetSoilCount(), 2);
    ILXMLSurfaceAttr* first = x.GetSoilAttr(0);
    EXPECT_STREQ(first->GetName(), "粘土");
    EXPECT_STREQ(first->GetDesc(), "SoilLayer-1");
    EXPECT_STREQ(first->GetMaterialUpper(), "up");
    EXPECT_STREQ(first->GetMaterialLower(), "low");
    ASSERT_EQ(first->GetAlignmentRefCount(), 2);
    EXPECT_STREQ(first->GetAlignmentRef(1), "本線");
    EXPECT_STREQ(x.GetSoilAttr(1)->GetName(), "");
    for (int32_t i = 0; i < 2; ++i) {
        IPolyInterSection* s = x.GetSection(i);
        ASSERT_EQ(s->GetSoilCount(), 2);
        for (int32_t k = 0; k < 2; ++k) {
            EXPECT_EQ(s->GetSoilPoly(k)->GetAttr(), x.GetSoilAttr(k));
            EXPECT_EQ(s->GetSoilPoly(k)->GetCount(), 0);
        }
    }
    // The attributes are copies: the layer may change afterwards.
    a.GetAttr(0).Name = "changed";
    EXPECT_STREQ(first->GetName(), "粘土");

    x.ClearAnsData();
    x.SetSoilLayers(nullptr);
    EXPECT_EQ(x.GetSoilCount(), 0);
    EXPECT_EQ(x.GetSection(0)->GetSoilCount(), 0);
}

} // namespace
