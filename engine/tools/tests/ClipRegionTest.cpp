// Clip regions from road design data: the band along a straight alignment
// (reversed stations, extension corners), width-stake outlines, control
// point rows joined in their direction, and the polygon left selected.
#include <gtest/gtest.h>

#include "core/records/TeskSyu.h"
#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/dovcalc/DovCalcConst.h"
#include "engine/drawing/HeaderList.h"
#include "engine/editwin/EditWindow.h"
#include "engine/roaddata/HabData.h"
#include "engine/tools/ClipRegion.h"
#include "engine/tools/LuTools.h"
#include "engine/tools/ShapeTools.h"

#include <cmath>

using namespace kel;

namespace {

// Every point of the ring on the band's outline |y| = 50 or its ends.
void ExpectStrip(const TMakePolyline& r, double x0, double x1, double half) {
    for (const TPointX& p : r.Points()) {
        const bool side = std::fabs(std::fabs(p.dY) - half) < 1e-6 && p.dX > x0 - 1e-6 && p.dX < x1 + 1e-6;
        const bool end =
            (std::fabs(p.dX - x0) < 1e-6 || std::fabs(p.dX - x1) < 1e-6) && std::fabs(p.dY) <= half + 1e-6;
        EXPECT_TRUE(side || end) << p.dX << " " << p.dY;
    }
}

} // namespace

TEST(ClipRegions, BandAlongAStraightAlignment) {
    TTeskSYU syu{};
    std::vector<TTeskSYU_DATA> rows;
    ASSERT_TRUE(SyuFromPoints({{0, 0}, {200, 0}}, syu, rows));
    const double s0 = syu.ssta;
    TBandRegionInput in;
    in.SSta1 = s0 + 20;
    in.ESta1 = s0 + 120;
    TMakePolyline a, b;
    ASSERT_TRUE(MakeBandRegion(&syu, in, a));
    ExpectStrip(a, 20, 120, 50);
    std::swap(in.SSta1, in.ESta1);
    ASSERT_TRUE(MakeBandRegion(&syu, in, b));
    EXPECT_TRUE(a.IsEqual(b)) << "stations in reverse order build the same band";
    EXPECT_NEAR(a.Menseki(), 100 * 100, 1e-6);

    in.StartPoint = 5;
    in.EndPoint = 7;
    TMakePolyline c;
    ASSERT_TRUE(MakeBandRegion(&syu, in, c));
    EXPECT_EQ(c.Count(), a.Count() + 4) << "one corner each side beyond both ends";
    ExpectStrip(c, 15, 127, 50);
    EXPECT_NEAR(c.Menseki(), 112 * 100, 1e-6);

    in.ESta1 = in.SSta1;
    TMakePolyline d;
    EXPECT_FALSE(MakeBandRegion(&syu, in, d));
    EXPECT_EQ(d.Count(), 0);
}

TEST(ClipRegions, WidthStakesAndControlPoints) {
    TTeskHAB_BLOCK blk;
    auto row = [](double dl, double dr, double x) {
        TINP r;
        r.dl = dl, r.dr = dr, r.dxl = x, r.dyl = 10, r.dxr = x, r.dyr = -10;
        return r;
    };
    blk.data = {row(5, 5, 0), row(0, 5, 10), row(5, -1, 20)};
    TMakePolyline w;
    ASSERT_TRUE(MakeWidthStakeRegion(blk, w));
    ASSERT_EQ(w.Count(), 4) << "rows with no offset on a side add no point there";
    EXPECT_EQ(w[0].dX, 0);
    EXPECT_EQ(w[1].dX, 20);
    EXPECT_EQ(w[2].dX, 10);
    EXPECT_EQ(w[3].dX, 0);

    const std::vector<TPointX> row1 = {{0, 0, 3}, {10, 0, 3}, {20, 0, 3}};
    const std::vector<TPointX> same = {{20, 10, 0}, {10, 10, 0}, {0, 10, 0}};
    std::vector<TPointX> opposite(same.rbegin(), same.rend());
    TMakePolyline p1, p2;
    ASSERT_TRUE(MakeCPRegion(row1, same, p1));
    ASSERT_TRUE(MakeCPRegion(row1, opposite, p2));
    EXPECT_TRUE(p1.IsEqual(p2)) << "the second row is turned to join head to tail";
    EXPECT_EQ(p1[3].dX, 20);
    EXPECT_EQ(p1[0].dZ, 0);
    TMakePolyline none;
    EXPECT_FALSE(MakeCPRegion({}, {}, none));
    EXPECT_FALSE(MakeCPRegion({{0, 0, 0}, {1, 0, 0}}, {}, none)) << "two points are no region";
}

namespace {
class ClipRegionTool : public dovtest::DrawingTestBase {};
} // namespace

TEST_F(ClipRegionTool, ThePolygonIsLeftSelected) {
    p_->ID_Current = 1;
    RegisterHeightTools();
    auto win = TEditWindow::Create(p_, false);
    win->ToolMgr().SetToolFlg(kToolMakeClipExisting);
    auto* t = dynamic_cast<TToolMakeClipExisting*>(win->ToolMgr().CurTool());
    ASSERT_NE(t, nullptr);
    std::string msg;
    t->Message = [&](const std::string& m) { msg = m; };
    TMakePolyline r;
    EXPECT_EQ(t->MakeClipRegion(r, MakeCPRegion({{0, 0, 0}}, {}, r)), nullptr);
    EXPECT_EQ(msg, "ポリラインを生成できません");
    t->LayerNo = 4094;
    THeader* h = t->MakeClipRegion(r, MakeCPRegion({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {}, r));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(uint32_t(h->nType), BREL_POLYGON);
    EXPECT_EQ(int(h->nLayer), 4094);
    ASSERT_EQ(win->GetHeaderList()->Count(), 1);
    EXPECT_EQ(win->GetHeaderList()->Headers(0), h);
    ASSERT_TRUE(win->UndoCommand());
    EXPECT_FALSE(h->bPlot);
    win.reset();
}
