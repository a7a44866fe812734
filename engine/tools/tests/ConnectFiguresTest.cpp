// The connect tool's join on an edit window: point order, the height rules
// of the join, closing one figure, one undo step and the modified mark.
#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/editwin/EditWindow.h"
#include "engine/tools/ConnectFigures.h"
#include "engine/tools/LuTools.h"
#include "platform/gdi/RecordingDevice.h"

#include <functional>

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

TEST(ConnectPoints, EditsKeepTheEnds) {
    const std::vector<TPointX> five = {{0, 0, 1}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 2}};
    auto xs = [](const std::vector<TPointX>& p) {
        std::vector<double> x;
        for (const TPointX& q : p)
            x.push_back(q.dX);
        return x;
    };
    struct TCase {
        const char* what;
        std::function<bool(std::vector<TPointX>&)> edit;
        bool changed;
        std::vector<double> want;
    };
    const TCase cases[] = {
        {"insert at 1: halfway between the start and the old first",
         [](auto& p) { return ConnInsertPoint(p, 1); },
         true,
         {0, 0.5, 1, 2, 3, 4}},
        {"insert before the end", [](auto& p) { return ConnInsertPoint(p, 4); }, true, {0, 1, 2, 3, 3.5, 4}},
        {"insert at the start does nothing",
         [](auto& p) { return ConnInsertPoint(p, 0); },
         false,
         {0, 1, 2, 3, 4}},
        {"delete a middle point", [](auto& p) { return ConnDeletePoint(p, 2); }, true, {0, 1, 3, 4}},
        {"delete the start", [](auto& p) { return ConnDeletePoint(p, 0); }, false, {0, 1, 2, 3, 4}},
        {"delete the end", [](auto& p) { return ConnDeletePoint(p, 4); }, false, {0, 1, 2, 3, 4}},
        {"up on the first middle point", [](auto& p) { return ConnMoveUp(p, 1); }, false, {0, 1, 2, 3, 4}},
        {"up on the second", [](auto& p) { return ConnMoveUp(p, 2); }, true, {0, 2, 1, 3, 4}},
        {"up on the end", [](auto& p) { return ConnMoveUp(p, 4); }, false, {0, 1, 2, 3, 4}},
        {"down on the last middle point", [](auto& p) { return ConnMoveDown(p, 3); }, false, {0, 1, 2, 3, 4}},
        {"down on the first", [](auto& p) { return ConnMoveDown(p, 1); }, true, {0, 2, 1, 3, 4}},
        {"count 3 removes before the end",
         [](auto& p) {
             ConnSetCount(p, 3);
             return true;
         },
         true,
         {0, 1, 4}},
        {"count 1 becomes 2",
         [](auto& p) {
             ConnSetCount(p, 1);
             return true;
         },
         true,
         {0, 4}},
        {"count 6 adds before the end",
         [](auto& p) {
             ConnSetCount(p, 6);
             return true;
         },
         true,
         {0, 1, 2, 3, 0, 4}},
    };
    for (const TCase& c : cases) {
        std::vector<TPointX> p = five;
        EXPECT_EQ(c.edit(p), c.changed) << c.what;
        EXPECT_EQ(xs(p), c.want) << c.what;
        EXPECT_EQ(p.front().dZ, 1) << c.what;
        EXPECT_EQ(p.back().dZ, 2) << c.what;
    }
}

namespace {

// The window's stand-in: its current row and what the tool asked of it.
class TFakeConn00Form : public IConn00Form {
public:
    void Show() override { Visible = true; }
    void Hide() override { Visible = false; }
    void SetEnabled(bool) override {}
    void* Widget() override { return nullptr; }
    void Attach(std::vector<TPointX>* p) override { Pts = p; }
    void Refresh() override { ++Refreshes; }
    int32_t SelectIndex() override { return Row; }
    std::vector<TPointX>* Pts = nullptr;
    bool Visible = false;
    int Refreshes = 0;
    int32_t Row = -1;
};

} // namespace

TEST_F(ConnectTest, WindowShownAfterTheSecondEndAndTheDrawing) {
    THeader* a = Poly({{0, 0, 0}, {10, 0, 0}}, 1);
    THeader* b = Poly({{20, 0, 0}, {30, 0, 0}}, 1);
    Win->ToolMgr().SetToolFlg(kToolConnect);
    auto* t = dynamic_cast<TToolConnect*>(Win->ToolMgr().CurTool());
    ASSERT_NE(t, nullptr);
    auto owned = std::make_unique<TFakeConn00Form>();
    TFakeConn00Form* f = owned.get();
    t->SetForm(std::move(owned));
    EXPECT_EQ(f->Pts, &t->Points);
    // A sheet at 1:100 centred on the figures: 1 m is 10 mm.
    static TSetViewAngle view{};
    view.PaperSize.nWidth = 254;
    view.PaperSize.nHeight = 127;
    view.nScale = 100;
    view.dOrgX = 127;
    view.dOrgY = 63.5;
    view.dX = 15;
    view.dY = 0;
    Win->View().SetView(&view);
    Win->View().SetDpi(254);
    Win->View().SetAxisMode(0);
    Win->View().SetClientSize(627, 417);
    Win->View().SetZoomDirect(100);
    double p0x = 0, p0y = 0, p1x = 0, p1y = 0;
    Win->ConvAxis1(0, 0, p0x, p0y);
    Win->ConvAxis1(30, 0, p1x, p1y);
    ASSERT_GT(std::abs(p1x - p0x), 40) << "the view shows the figures apart";
    THitInfo r{};
    r.HitXYD.dX = 10;
    r.HitShape = a;
    r.Cord = r.iTanFlg = 1;
    bool q = false;
    t->SetHitInfo(r, q);
    EXPECT_FALSE(f->Visible);

    // Before the second end: a dotted arrow from the first end to the cursor.
    gdi::TRecordingDevice dev(400, 400);
    THitXYD cur{};
    cur.dX = 15;
    cur.dY = 5;
    t->DrawShape(&dev, cur, false);
    int dotted = 0;
    for (const gdi::TGdiRecord& rec : dev.Records())
        if (rec.op == gdi::EGdiOp::LineTo && rec.penStyle == gdi::PS_DOT && rec.penColor == 0xFF3F00)
            ++dotted;
    EXPECT_EQ(dotted, 3) << "the line and the two wings of its head";
    gdi::TRecordingDevice backup(400, 400);
    t->DrawShape(&backup, cur, true);
    EXPECT_TRUE(backup.Records().empty()) << "nothing into the backup image before the second end";

    r.HitXYD.dX = 20;
    r.HitShape = b;
    r.Cord = r.iTanFlg = 0;
    t->SetHitInfo(r, q);
    EXPECT_TRUE(f->Visible);
    t->ConnectInit(2);
    f->Row = 1;
    gdi::TRecordingDevice dev2(400, 400);
    t->DrawShape(&dev2, cur, false);
    std::vector<const gdi::TGdiRecord*> rects;
    const gdi::TGdiRecord* line = nullptr;
    for (const gdi::TGdiRecord& rec : dev2.Records()) {
        if (rec.op == gdi::EGdiOp::Rectangle)
            rects.push_back(&rec);
        if (rec.op == gdi::EGdiOp::Polyline)
            line = &rec;
    }
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->points.size(), 4u);
    ASSERT_EQ(rects.size(), 4u) << "a square for every point";
    EXPECT_EQ(rects[0]->rect.right - rects[0]->rect.left, 11) << "the ends with side 10";
    EXPECT_EQ(rects[0]->penWidth, 2);
    EXPECT_EQ(rects[1]->penColor, 0x0000FFu) << "the current row in red";
    EXPECT_EQ(rects[1]->penWidth, 2);
    EXPECT_EQ(rects[2]->rect.right - rects[2]->rect.left, 7) << "the others with side 6";
    EXPECT_EQ(rects[2]->penColor, 0xFF3F00u);
    EXPECT_EQ(rects[2]->penWidth, 1);

    t->ApplyClick();
    EXPECT_FALSE(f->Visible) << "hidden again after the join";
    EXPECT_TRUE(t->Points.empty());
}
