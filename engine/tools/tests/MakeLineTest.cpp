// The polyline being made or edited: point insertion, check marks, the
// closed rule, interpolation and the history of its own; and the making
// tool on an edit window, replacing an edited figure in one undo step.
#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/HeaderList.h"
#include "engine/editwin/EditWindow.h"
#include "engine/tools/LuTools.h"
#include "engine/tools/MakeLine.h"

using namespace kel;

namespace {

std::vector<std::array<double, 3>> Xyz(const TLuMakeLineEdit& e) {
    std::vector<std::array<double, 3>> v;
    for (const TPointX& p : e.Poly().Points())
        v.push_back({p.dX, p.dY, p.dZ});
    return v;
}

std::vector<bool> Checks(const TLuMakeLineEdit& e) {
    std::vector<bool> v;
    for (int32_t i = 0; i < e.Count(); ++i)
        v.push_back(e.Checked(i));
    return v;
}

} // namespace

TEST(MakeLineEdit, InsertingPoints) {
    TLuMakeLineEdit e;
    e.AddPoint(0, 0, 1);
    e.AddPoint(3, 4, 2);
    e.AddPoint(6, 4, 3);
    e.InsPointAuto(0, 1);
    ASSERT_EQ(e.Count(), 4);
    EXPECT_NEAR(e.Poly()[0].dX, -0.6, 1e-12) << "1.0 before the first vertex, in line with the first segment";
    EXPECT_NEAR(e.Poly()[0].dY, -0.8, 1e-12);
    EXPECT_EQ(e.Poly()[0].dZ, 1);
    EXPECT_FALSE(e.Checked(0));

    TLuMakeLineEdit q;
    q.AddPoint(0, 0, 10);
    q.AddPoint(8, 0, 14);
    q.InsPointAuto(1, 3);
    EXPECT_EQ(Xyz(q), (std::vector<std::array<double, 3>>{
                          {0, 0, 10}, {2, 0, 11}, {4, 0, 12}, {6, 0, 13}, {8, 0, 14}}));
    EXPECT_EQ(Checks(q), (std::vector<bool>{false, true, true, true, false}));

    TLuMakeLineEdit one;
    one.AddPoint(5, 7, 3);
    one.InsPointAuto(0, 2);
    EXPECT_EQ(Xyz(one), (std::vector<std::array<double, 3>>{{3, 7, 3}, {4, 7, 3}, {5, 7, 3}}));
    EXPECT_EQ(Checks(one), (std::vector<bool>{false, false, false}));
}

TEST(MakeLineEdit, ChecksHeightsAndTheClosedRule) {
    TLuMakeLineEdit e;
    e.AddPoint(0, 0, 0);
    e.AddPoint(1, 0, 0.00000001);
    EXPECT_EQ(Checks(e), (std::vector<bool>{true, false})) << "0 is checked, 1e-8 is not";
    e.SetClosedBox(true);
    EXPECT_FALSE(e.Closed()) << "two vertices never close";
    e.AddPoint(1, 1, 5);
    EXPECT_TRUE(e.Closed());
    e.SetClosedBox(false);
    e.SetLayer(4094);
    e.SetClosedBox(false);
    EXPECT_TRUE(e.Closed()) << "layer 4094 closes";

    // Editing a vertex with a clicked height of 0 keeps its height.
    e.EditPoint(2, 2, 2, 0);
    EXPECT_EQ(e.Poly()[2].dZ, 5);
    EXPECT_EQ(e.Poly()[2].dX, 2);
    // The reference height on a checked row changes nothing.
    e.SelectIndex = 0;
    e.SetHeight(7);
    EXPECT_EQ(e.Poly()[0].dZ, 0);
    e.SelectIndex = 2;
    e.SetHeight(7);
    EXPECT_EQ(e.Poly()[2].dZ, 7);

    // Interpolation of the checked rows along the plan length.
    TLuMakeLineEdit f;
    f.AddPoint(0, 0, 10);
    f.AddPoint(5, 0, 0);
    f.AddPoint(10, 0, 20);
    f.CalcHeights();
    EXPECT_DOUBLE_EQ(f.Poly()[1].dZ, 15);

    f.AdjustCount(5);
    ASSERT_EQ(f.Count(), 5);
    EXPECT_EQ(f.Poly()[4].dX, 10) << "added vertices repeat the last one";
}

TEST(MakeLineEdit, HistoryOfItsOwn) {
    TLuMakeLineEdit e;
    EXPECT_FALSE(e.CanUndo());
    e.AddPoint(0, 0, 1);
    e.AddPoint(1, 0, 1);
    e.AddPoint(2, 0, 1);
    EXPECT_EQ(e.HistoryCount(), 4);
    e.SetCell(1, 0, 1); // the same value: no entry
    EXPECT_EQ(e.HistoryCount(), 4);
    e.Undo();
    e.Undo();
    EXPECT_EQ(e.Count(), 1);
    EXPECT_TRUE(e.CanRedo());
    e.AddPoint(9, 9, 1);
    EXPECT_FALSE(e.CanRedo()) << "a new edit drops the redo tail";
    EXPECT_EQ(e.HistoryCount(), 3);
    e.Undo();
    EXPECT_EQ(e.Count(), 1);
    e.Redo();
    EXPECT_EQ(e.Poly()[1].dX, 9);
    e.Clear();
    EXPECT_FALSE(e.CanUndo()) << "clearing all cannot be undone";
}

namespace {

class MakeLineToolTest : public dovtest::DrawingTestBase {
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
    TToolMakeLine2* Tool() {
        Win->ToolMgr().SetToolFlg(kToolMakeLine2Id);
        return dynamic_cast<TToolMakeLine2*>(Win->ToolMgr().CurTool());
    }
    std::shared_ptr<TEditWindow> Win;
};

} // namespace

TEST_F(MakeLineToolTest, ApplyingReplacesTheEditedFigure) {
    std::vector<TPointX> pts = {{0, 0, 1}, {5, 0, 2}, {5, 5, 3}};
    TPolyLine p;
    p.nN = 3;
    p.lpPoint = pts.data();
    THeader* org = Win->MakePolyline(p, 1, false);
    org->nLayer = 8;
    Win->GetHeaderList()->Add(org, -1);
    TToolMakeLine2* t = Tool();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Form().Count(), 3) << "the one selected polyline is loaded";
    EXPECT_EQ(t->Form().OrgHeader, org);
    t->Form().AddPoint(0, 5, 4);
    THeader* made = t->ApplyPolyline();
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(org->bPlot);
    EXPECT_EQ(int(made->nLayer), 8);
    EXPECT_EQ(GetHeaderAllowZ(made) & 0xFF, 2);
    EXPECT_EQ(static_cast<TPolyLine*>(made->lpData)->nN, 4);
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_TRUE(org->bPlot);
    EXPECT_FALSE(made->bPlot);
}

TEST_F(MakeLineToolTest, Layer4094ClosesAndMarksTheFigure) {
    TToolMakeLine2* t = Tool();
    ASSERT_NE(t, nullptr);
    t->Form().SetLayer(4094);
    THitInfo hit{};
    bool q = true;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}}) {
        hit.HitXYD.dX = x;
        hit.HitXYD.dY = y;
        t->SetHitInfo(hit, q);
    }
    EXPECT_FALSE(q);
    EXPECT_EQ(t->GetHintMessage(), "座標を指示");
    THeader* made = t->ApplyPolyline();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(uint32_t(made->nType), BREL_POLYGON);
    EXPECT_NE(int(made->nAllowZ) & 0x8000, 0);
    EXPECT_EQ(t->Form().Count(), 0) << "empty again";

    // A selected circle gives an empty form with its layer.
    TCircle c;
    c.dR = 2;
    THeader* circle = Win->MakeCircle(c, 1, 0);
    circle->nLayer = 12;
    Win->GetHeaderList()->Clear();
    Win->GetHeaderList()->Add(circle, -1);
    t->InitTool();
    EXPECT_EQ(t->Form().Count(), 0);
    EXPECT_EQ(t->Form().LayerNo, 12);
    EXPECT_EQ(t->Form().OrgHeader, nullptr);

    // The n-point count comes back on the next start; 0 or less reads as 1.
    EXPECT_EQ(t->Form().InsCount, 5);
    t->Form().InsCount = 0;
    Win->ToolMgr().Cancel();
    t = Tool();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Form().InsCount, 1);
}

TEST(MakeLineLabels, HeightsShowThreeDecimalsWithoutTrailingZeros) {
    const std::pair<double, const char*> cases[] = {
        {12.5, "12.5"}, {10, "10"},     {0.0004, "0"},    {-1.25, "-1.25"},
        {9999, "9999"}, {-0.0001, "0"}, {3.125, "3.125"},
    };
    for (const auto& [z, text] : cases)
        EXPECT_EQ(HeightLabel(z), text) << z;
}
