// Vertex clean-up, the polyline cut, offsets, circles and arcs on an edit
// window: the index tables of the cut, the collinear run, the sides and
// height differences of offsets, the arcs through three points both ways
// and the warnings, each change one undo step.
#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/HeaderList.h"
#include "engine/editwin/EditWindow.h"
#include "engine/tools/LuTools.h"
#include "engine/tools/ShapeEdit.h"
#include "engine/tools/ShapeTools.h"
#include "platform/gdi/RecordingDevice.h"

#include <cmath>

using namespace kel;

namespace {

constexpr double kPi = 3.14159265358979323846;

class EditTest : public dovtest::DrawingTestBase {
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
    THeader* Poly(std::vector<TPointX> pts, bool closed = false) {
        TPolyLine p;
        p.nN = int32_t(pts.size());
        p.lpPoint = pts.data();
        THeader* h = Win->MakePolyline(p, 2, closed);
        h->nLayer = 5;
        h->nColor = 4;
        return h;
    }
    static std::vector<TPointX> Pts(const THeader* h) {
        if (uint32_t(h->nType) == BREL_LINE) {
            const auto* l = static_cast<const TLine*>(h->lpData);
            return {{l->dX1, l->dY1, l->dZ1}, {l->dX2, l->dY2, l->dZ2}};
        }
        const auto* p = static_cast<const TPolyLine*>(h->lpData);
        return std::vector<TPointX>(p->lpPoint, p->lpPoint + p->nN);
    }
    static std::vector<double> Xs(const THeader* h) {
        std::vector<double> v;
        for (const TPointX& p : Pts(h))
            v.push_back(p.dX);
        return v;
    }
    static std::vector<TPointX> Six() {
        return {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 0, 4}, {5, 0, 5}};
    }
    std::shared_ptr<TEditWindow> Win;
};

} // namespace

TEST(CutTables, OpenAndClosedIndexes) {
    using V = std::vector<int32_t>;
    struct TOpen {
        int32_t a, b;
        std::vector<V> want;
    } open[] = {
        {2, 4, {{0, 1, 2}, {4, 5}}},       {4, 2, {{0, 1, 2}, {4, 5}}}, {0, 5, {}},
        {3, 3, {{0, 1, 2, 3}, {3, 4, 5}}}, {0, 1, {{1, 2, 3, 4, 5}}},
    };
    for (const TOpen& c : open)
        EXPECT_EQ(CutOpenParts(6, c.a, c.b), c.want) << c.a << "-" << c.b;
    struct TClosed {
        int32_t a, b;
        V want;
    } closed[] = {
        {4, 1, {1, 2, 3, 4}},
        {1, 4, {4, 5, 0, 1}},
        {2, 2, {2, 3, 4, 5, 0, 1, 2}},
    };
    for (const TClosed& c : closed)
        EXPECT_EQ(CutClosedPart(6, c.a, c.b), c.want) << c.a << "-" << c.b;
    EXPECT_TRUE(CutOpenParts(6, 0, 6).empty()) << "an index past the end cuts nothing";
}

TEST_F(EditTest, CutReplacesInOneUndoStep) {
    THeader* h = Poly(Six());
    std::vector<THeader*> made = CutPolyline(Win.get(), h, 2, 4);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(Xs(made[0]), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(Xs(made[1]), (std::vector<double>{4, 5}));
    EXPECT_EQ(int(made[0]->nLayer), int(5));
    EXPECT_EQ(int(made[1]->nColor), int(4));
    EXPECT_EQ(int(made[0]->nAllowZ), int(h->nAllowZ));
    EXPECT_FALSE(h->bPlot);
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_TRUE(h->bPlot);
    EXPECT_FALSE(made[0]->bPlot || made[1]->bPlot);

    // Nothing left: the polyline disappears, and undo brings it back.
    THeader* g = Poly(Six());
    EXPECT_TRUE(CutPolyline(Win.get(), g, 0, 5).empty());
    EXPECT_FALSE(g->bPlot);
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_TRUE(g->bPlot);

    THeader* ring = Poly(Six(), true);
    made = CutPolyline(Win.get(), ring, 1, 4);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(uint32_t(made[0]->nType), BREL_POLYLINE);
    EXPECT_EQ(Xs(made[0]), (std::vector<double>{4, 5, 0, 1}));
}

TEST_F(EditTest, CutToolKeepsToTheFiguresSelectedAtItsStart) {
    THeader* a = Poly(Six());
    THeader* b = Poly({{0, 10, 0}, {1, 10, 0}, {2, 10, 0}, {3, 10, 0}});
    THeader* c = Poly({{0, 20, 0}, {1, 20, 0}, {2, 20, 0}, {3, 20, 0}});
    Win->GetHeaderList()->Add(a, -1);
    Win->GetHeaderList()->Add(b, -1);
    Win->ToolMgr().SetToolFlg(kToolCutLineId);
    auto* t = dynamic_cast<TToolCutLine*>(Win->ToolMgr().CurTool());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->SelectCnt(), 2);
    // The vertex hit stands in for the window's: the figure and vertex by
    // the click's y and x; a named figure must match.
    std::vector<THeader*> rows{a, b, c};
    bool contoursHidden = true;
    t->PickVertex = [&](double x, double y, THitInfo& info) {
        if (TSetLayer* l = brelGetLayer(p_, 4091))
            contoursHidden = contoursHidden && l->bVisible == 0;
        THeader* h = rows[size_t(std::lround(y / 10))];
        if (info.HitShape && info.HitShape != h)
            return false;
        info.HitShape = h;
        info.Cord = int32_t(std::lround(x));
        info.HitXYD.dX = x;
        info.HitXYD.dY = y;
        return true;
    };
    auto click = [&](double x, double y) {
        THitInfo hit{};
        hit.HitXYD.dX = x;
        hit.HitXYD.dY = y;
        bool q = true;
        t->SetHitInfo(hit, q);
        EXPECT_FALSE(q);
    };
    click(1, 20);
    EXPECT_EQ(t->Cnt(), 0) << "an unselected polyline cannot be cut while figures were selected";
    click(1, 0);
    ASSERT_EQ(t->Cnt(), 1);
    EXPECT_EQ(t->GetHintMessage(), "削除する折れ線区間を指定(終了位置)");
    click(2, 10);
    EXPECT_EQ(t->Cnt(), 1) << "the second vertex must lie on the same figure";
    click(3, 0);
    EXPECT_EQ(t->Cnt(), 0);
    ASSERT_EQ(t->LastMade.size(), 2u);
    EXPECT_EQ(Xs(t->LastMade[0]), (std::vector<double>{0, 1}));
    EXPECT_EQ(t->SelectCnt(), 1);
    click(0, 10);
    click(2, 10);
    EXPECT_EQ(t->SelectCnt(), 0);
    click(1, 20);
    click(2, 20);
    ASSERT_EQ(t->LastMade.size(), 2u) << "after two cuts any polyline can be cut";
    EXPECT_FALSE(c->bPlot);
    if (brelGetLayer(p_, 4091))
        EXPECT_TRUE(contoursHidden) << "contour lines are never picked";
}

TEST(Simplify, CollinearRunsRingsAndCoincidentEnds) {
    std::vector<TPointX> run = {{0, 0, 1}, {1, 0.001, 5}, {2, 0, 3}};
    std::vector<TPointX> same = run;
    EXPECT_FALSE(SimplifyPointList(same, 0, false)) << "tolerance 0 keeps every vertex";
    EXPECT_EQ(same.size(), 3u);
    ASSERT_TRUE(SimplifyPointList(run, 0.01, false));
    ASSERT_EQ(run.size(), 2u);
    EXPECT_EQ(run[1].dZ, 3);

    // A ring whose first vertex lies on a straight run keeps it.
    std::vector<TPointX> ring = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {-10, 10, 0}, {-10, 0, 0}};
    ASSERT_TRUE(SimplifyPointList(ring, 0.01, true));
    EXPECT_EQ(ring.front().dX, 0);
    EXPECT_EQ(ring.size(), 5u);

    std::vector<TPointX> loop = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    ASSERT_TRUE(SimplifyPointList(loop, 0.01, false));
    EXPECT_EQ(loop.front().dX, loop.back().dX);
    EXPECT_EQ(loop.front().dY, loop.back().dY);
    EXPECT_EQ(loop.size(), 5u);
}

TEST_F(EditTest, PolyOptReplacesInOneStepAndRecordsNothingWhenNothingChanges) {
    THeader* h = Poly({{0, 0, 1}, {1, 0.001, 5}, {2, 0, 3}});
    THeader* other = Poly({{0, 5, 0}, {1, 5.001, 0}, {2, 5, 0}});
    EXPECT_EQ(PolyOptRun(Win.get(), {h, other}, 0), 0);
    EXPECT_FALSE(Win->UndoCommand()) << "no undo item";
    ASSERT_EQ(PolyOptRun(Win.get(), {h, other}, 0.01), 2);
    EXPECT_FALSE(h->bPlot || other->bPlot);
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_TRUE(h->bPlot && other->bPlot) << "one undo restores every replaced polyline";

    // The tool with nothing selected asks before it runs on everything.
    Win->ToolMgr().SetToolFlg(kToolPolyOptId);
    auto* t = dynamic_cast<TToolPolyOpt*>(Win->ToolMgr().CurTool());
    ASSERT_NE(t, nullptr);
    std::string asked;
    t->AskOk = [&](const std::string& m) {
        asked = m;
        return true;
    };
    t->Execute();
    EXPECT_NE(asked.find("選択中の図形がありません"), std::string::npos);
    EXPECT_FALSE(h->bPlot);
}

TEST_F(EditTest, OffsetSidesAndHeightDifference) {
    TLine l;
    l.dX2 = 10, l.dZ1 = l.dZ2 = 10;
    THeader* line = Win->MakeLine(l, 2, 0);
    line->nLayer = 9;
    THeader* made = MakeOffset(Win.get(), line, 1.2, 0.5);
    ASSERT_NE(made, nullptr);
    const auto pts = Pts(made);
    // Right of +X in the drawing's mathematical axes is -Y.
    EXPECT_NEAR(pts[0].dY, -1.2, 1e-12);
    EXPECT_NEAR(pts[1].dY, -1.2, 1e-12);
    EXPECT_EQ(pts[0].dZ, 10.5);
    EXPECT_EQ(int(made->nLayer), int(9));
    EXPECT_EQ(int(made->nAllowZ), int(line->nAllowZ));
    EXPECT_TRUE(line->bPlot) << "the picked figure stays";
    EXPECT_EQ(MakeOffset(Win.get(), line, 5e-9, 0), nullptr);

    // The tool: a click 2.5 left of a polyline makes a copy 2.5 to its left.
    THeader* p = Poly({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    Win->ToolMgr().SetToolFlg(kToolOffsetId);
    auto* t = dynamic_cast<TToolOffset*>(Win->ToolMgr().CurTool());
    ASSERT_NE(t, nullptr);
    double d = 0;
    ASSERT_TRUE(t->OffsetOfPoint(p, 5, 2.5, d));
    EXPECT_NEAR(d, -2.5, 1e-12);
    std::string err;
    t->Error = [&](const std::string& m) { err = m; };
    t->DistValue = 0;
    t->OffsetFromForm(true);
    EXPECT_EQ(err, "離れ0のオフセット図形は作成できません");
    t->DistValue = 1.5;
    t->OffsetZ = -0.25;
    Win->ToolMgr().Cancel();
    Win->ToolMgr().SetToolFlg(kToolOffsetId);
    t = dynamic_cast<TToolOffset*>(Win->ToolMgr().CurTool());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->DistValue, 1.5) << "kept in the value cache while the window lives";
    EXPECT_EQ(t->OffsetZ, -0.25);
    const auto copy = OffsetCopyPoints(p, d, 0);
    ASSERT_EQ(copy.size(), 3u);
    for (const TPointX& q : copy)
        EXPECT_NEAR(q.dY, 2.5, 1e-12);
}

TEST_F(EditTest, CircleAtTheTypedElevation) {
    Win->ToolMgr().SetToolFlg(kToolMakeCircle);
    auto* t = dynamic_cast<TToolMakeCircle*>(Win->ToolMgr().CurTool());
    ASSERT_NE(t, nullptr);
    std::string warned;
    t->Warn = [&](const std::string& m) { warned = m; };
    t->Height = 12.5;
    t->LayerNo = 3;
    t->MouseClick(1, 1, 99);
    t->MouseClick(1, 1, 99);
    EXPECT_EQ(warned, "半径が無効な値です(ゼロ、又はマイナス)");
    EXPECT_EQ(t->Points.size(), 1u) << "the second point is dropped";
    t->MouseClick(4, 5, 77);
    ASSERT_NE(t->LastMade, nullptr);
    const auto* c = static_cast<const TCircle*>(t->LastMade->lpData);
    EXPECT_EQ(c->dR, 5);
    EXPECT_EQ(c->dZ, 12.5);
    EXPECT_EQ(c->dS1, 0);
    EXPECT_NEAR(c->dS2, 2 * kPi, 1e-15);
    EXPECT_EQ(GetHeaderAllowZ(t->LastMade) & 0xFF, 2);
    EXPECT_EQ(int(t->LastMade->nLayer), int(3));
    EXPECT_TRUE(t->Points.empty());
    THeader* made = t->LastMade;
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_FALSE(made->bPlot);
}

TEST_F(EditTest, ArcsThroughThreePointsBothWaysAndTheWarnings) {
    const TPointX a{10, 0, 0}, mid{0, 10, 0}, b{-10, 0, 0};
    auto passes = [](const TCircle& c, double phi) {
        double s2 = c.dS2;
        if (c.dS1 > s2)
            s2 += 2 * kPi;
        double p = phi;
        while (p < c.dS1)
            p += 2 * kPi;
        return p <= s2;
    };
    TCircle ccw, cw;
    ASSERT_EQ(MakeArc3Point(a, mid, b, 4, ccw), "");
    ASSERT_EQ(MakeArc3Point(b, mid, a, 4, cw), "");
    for (const TCircle* c : {&ccw, &cw}) {
        EXPECT_NEAR(c->dX, 0, 1e-12);
        EXPECT_NEAR(c->dY, 0, 1e-12);
        EXPECT_NEAR(c->dR, 10, 1e-12);
        EXPECT_EQ(c->dZ, 4);
        EXPECT_TRUE(passes(*c, kPi / 2)) << "through the passing point";
        EXPECT_FALSE(passes(*c, -kPi / 2));
    }
    EXPECT_NEAR(ccw.dS1, cw.dS1, 1e-12) << "the same arc either way";
    EXPECT_NEAR(ccw.dS2, cw.dS2, 1e-12);

    struct TCase {
        TPointX p0, p1, p2;
        const char* want;
    } cases[] = {
        {a, a, b, "起点座標と通過点座標が同一です"},
        {a, b, b, "通過点座標と終点座標が同一です"},
        {a, b, a, "起点座標と終点座標が同一です"},
        {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, "3点が一直線上にあるため円弧を作成できません"},
    };
    for (const TCase& c : cases) {
        TCircle arc;
        EXPECT_EQ(MakeArc3Point(c.p0, c.p1, c.p2, 0, arc), c.want);
    }

    Win->ToolMgr().SetToolFlg(kToolMakeArc);
    auto* t = dynamic_cast<TToolMakeArc*>(Win->ToolMgr().CurTool());
    ASSERT_NE(t, nullptr);
    std::string warned;
    t->Warn = [&](const std::string& m) { warned = m; };
    t->SetArcType(MAKE_ARC_CENTER);
    EXPECT_EQ(t->GetHintMessage(), "円心座標を指定");
    t->MouseClick(0, 0, 0);
    t->MouseClick(3, 4, 0);
    t->MouseClick(100, 0, 0);
    t->MouseClick(50, 0, 0);
    EXPECT_EQ(warned, "起終角が同一です");
    EXPECT_EQ(t->Points.size(), 3u);
    t->Height = 2;
    t->MouseClick(0, 100, 0);
    ASSERT_NE(t->LastMade, nullptr);
    const auto* c = static_cast<const TCircle*>(t->LastMade->lpData);
    EXPECT_EQ(c->dR, 5) << "only the radius point sets the radius";
    EXPECT_NEAR(c->dS1, 0, 1e-12);
    EXPECT_NEAR(c->dS2, kPi / 2, 1e-12);
    EXPECT_EQ(c->dZ, 2);
    t->MouseClick(0, 0, 0);
    t->SetArcType(MAKE_ARC_3POINT);
    EXPECT_TRUE(t->Points.empty()) << "switching the type forgets the points";
}

TEST_F(EditTest, ArcRubberDrawing) {
    Win->ToolMgr().SetToolFlg(kToolMakeArc);
    auto* t = dynamic_cast<TToolMakeArc*>(Win->ToolMgr().CurTool());
    ASSERT_NE(t, nullptr);
    THitXYD cur{};
    cur.dX = 0, cur.dY = -10;
    gdi::TRecordingDevice dev(800, 600);
    t->DrawShape(&dev, cur, false);
    EXPECT_TRUE(dev.Records().empty()) << "nothing without a held point";
    t->MouseClick(10, 0, 0);
    t->MouseClick(0, 10, 0);
    t->DrawShape(&dev, cur, true);
    EXPECT_EQ(dev.Count(gdi::EGdiOp::Arc), 0u) << "the backup image holds the markers only";
    t->DrawShape(&dev, cur, false);
    EXPECT_EQ(dev.Count(gdi::EGdiOp::Arc), 1u) << "the circle through the two points and the cursor";
    dev.Clear();
    t->SetArcType(MAKE_ARC_CENTER);
    t->MouseClick(0, 0, 0);
    t->MouseClick(5, 0, 0);
    t->DrawShape(&dev, cur, true);
    EXPECT_EQ(dev.Count(gdi::EGdiOp::Ellipse), 1u) << "the circle of the radius, also on the backup";
}
