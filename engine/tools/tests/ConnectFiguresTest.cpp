// The connect tool's join on an edit window: point order, the height rules
// of the join, closing one figure, one undo step and the modified mark.
#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/editwin/EditWindow.h"
#include "engine/tools/ConnectFigures.h"
#include "engine/tools/LuTools.h"

using namespace kel;

namespace {

class ConnectTest : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        DrawingTestBase::SetUp();
        p_->ID_Current = 1;
        RegisterHeightTools();
        Win = TEditWindow::Create(p_, false);
    }
    void TearDown() override {
        Win.reset();
        DrawingTestBase::TearDown();
    }
    THeader* Poly(const std::vector<TPointX>& pts, uint16_t allowZ) {
        THeader* h = AddFigure(0, BREL_POLYLINE, NewPolyLine(pts), 0);
        h->nAllowZ = allowZ;
        h->bPlot = true;
        h->HeaderID = p_->ID_Current++;
        return h;
    }
    static std::vector<TPointX> Pts(THeader* h) {
        const auto* p = static_cast<TPolyLine*>(h->lpData);
        return std::vector<TPointX>(p->lpPoint, p->lpPoint + p->nN);
    }
    std::shared_ptr<TEditWindow> Win;
};

} // namespace

TEST_F(ConnectTest, HeightRulesOfTheJoin) {
    struct TCase {
        const char* what;
        uint16_t m1, m2;
        std::vector<double> z1, z2, want; // want: every Z of the result
    };
    const TCase cases[] = {
        {"neither entered: heights as they are", 1, 1, {1, 2}, {3, 4}, {1, 2, 0, 3, 4}},
        {"second entered: its end height on the first and the join", 1, 2, {1, 2}, {7, 8}, {7, 7, 7, 7, 8}},
        {"first entered: its end height on the join and the second", 2, 1, {5, 6}, {3, 4}, {5, 6, 6, 6, 6}},
        {"both constant: the second flattened", 2, 2, {5, 5}, {9, 9}, {5, 5, 5, 5, 5}},
        {"both entered, sloped: interpolated", 2, 2, {4, 6}, {10, 12}, {4, 6, 8, 10, 12}},
    };
    for (const TCase& c : cases) {
        THeader* a = Poly({{0, 0, c.z1[0]}, {10, 0, c.z1[1]}}, c.m1);
        THeader* b = Poly({{30, 0, c.z2[0]}, {40, 0, c.z2[1]}}, c.m2);
        // End of a to start of b with one point between.
        std::vector<TPointX> conn = StraightConnector({10, 0, c.z1[1]}, {30, 0, c.z2[0]}, 3);
        THeader* made = ConnectFigures(Win.get(), {a, true}, {b, false}, conn);
        ASSERT_NE(made, nullptr) << c.what;
        const std::vector<TPointX> r = Pts(made);
        ASSERT_EQ(r.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < r.size(); ++i)
            EXPECT_DOUBLE_EQ(r[i].dZ, c.want[i]) << c.what << " " << i;
        EXPECT_EQ(r[2].dX, 20);
        EXPECT_FALSE(a->bPlot || b->bPlot);
        EXPECT_TRUE(made->bPlot);
    }
    EXPECT_TRUE(Win->Modified()) << "a join marks the drawing modified";
}

TEST_F(ConnectTest, OrderFollowsThePickedEndsAndUndoRestores) {
    // Start of a joined to end of b, no intermediate points.
    THeader* a = Poly({{10, 0, 0}, {20, 0, 0}}, 1);
    THeader* b = Poly({{-10, 0, 0}, {0, 0, 0}}, 1);
    THeader* made =
        ConnectFigures(Win.get(), {a, false}, {b, true}, StraightConnector({10, 0, 0}, {0, 0, 0}, 2));
    ASSERT_NE(made, nullptr);
    const std::vector<TPointX> r = Pts(made);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].dX, 20);
    EXPECT_EQ(r[1].dX, 10);
    EXPECT_EQ(r[2].dX, 0);
    EXPECT_EQ(r[3].dX, -10);
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_TRUE(a->bPlot && b->bPlot);
    EXPECT_FALSE(made->bPlot);
}

TEST_F(ConnectTest, ClosingOneFigure) {
    THeader* u = Poly({{0, 0, 2}, {10, 0, 2}, {10, 10, 2}, {0, 10, 4}}, 2);
    THeader* made =
        ConnectFigures(Win.get(), {u, true}, {u, false}, StraightConnector({0, 10, 4}, {0, 0, 2}, 3));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->nType, BREL_POLYGON);
    const std::vector<TPointX> r = Pts(made);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].dX, 0);
    EXPECT_EQ(r[4].dY, 5);
    EXPECT_DOUBLE_EQ(r[4].dZ, 3) << "halfway between 4 and 2";
    EXPECT_EQ(int(made->nAllowZ), 2);
    EXPECT_FALSE(u->bPlot);
}

TEST_F(ConnectTest, ToolPicksTwoEndsAndJoinsOnDoubleClick) {
    THeader* a = Poly({{0, 0, 0}, {10, 0, 0}}, 1);
    THeader* b = Poly({{20, 0, 0}, {30, 0, 0}}, 1);
    Win->ToolMgr().SetToolFlg(kToolConnect);
    auto* t = dynamic_cast<TToolConnect*>(Win->ToolMgr().CurTool());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetHintMessage(), "端点を指示(1/2点目)");
    auto end = [](THeader* h, double x, int32_t flag) {
        THitInfo r{};
        r.HitXYD.dX = x;
        r.HitShape = h;
        r.Cord = r.iTanFlg = flag;
        return r;
    };
    bool q = false;
    t->SetHitInfo(end(a, 10, 1), q);
    EXPECT_EQ(t->GetActions(1)->ExcludedFigure(), a) << "the same end cannot be picked again";
    EXPECT_EQ(int32_t(t->GetActions(1)->BlockNo[0]), 1);
    t->SetHitInfo(end(b, 20, 0), q);
    ASSERT_EQ(t->ActionIndex(), 2);
    ASSERT_EQ(t->Points.size(), 2u) << "ConnectCount 0: a straight connection";
    t->ConnectInit(1);
    ASSERT_EQ(t->Points.size(), 3u);
    EXPECT_EQ(t->Points[1].dX, 15);
    t->DoDblClick(THitXYD{});
    EXPECT_FALSE(a->bPlot || b->bPlot);
    EXPECT_EQ(t->ActionIndex(), 0) << "restarts at the first pick";
    EXPECT_TRUE(Win->Modified());
}
