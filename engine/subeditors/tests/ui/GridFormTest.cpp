// The grid-fitting tool driven through the edit window: grid lines picked
// in a row give their intersection, typed grid points and site
// coordinates fit the drawing after the confirmation (both grid points on
// their site coordinates within 1e-9), Cancel changes nothing, and a
// refusal is shown instead of fitting.
#include "engine/subeditors/ui/GridForm.h"
#include "engine/editwin/tests/ui/FormFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace kel;
using namespace kel::formtest;

namespace {

class GridForm : public FormFixture {
protected:
    void SetUp() override {
        RegisterGridTool();
        FormFixture::SetUp();
        Messages.clear();
        TKelAD02Form::MessageHook() = [this](const std::string& text, bool question) {
            Messages.push_back(text);
            return question ? Answer : true;
        };
        Form->Model().ToolMgr().SetToolFlg(kToolGrid);
        ASSERT_NE(Form->Model().ToolMgr().CurTool(), nullptr);
        Grid = static_cast<TKelAD02Form*>(Form->Model().ToolMgr().CurTool()->SubForm());
        ASSERT_NE(Grid, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Grid));
    }
    void TearDown() override {
        Form->Model().ToolMgr().Cancel();
        TKelAD02Form::MessageHook() = nullptr;
        FormFixture::TearDown();
    }
    // A radio button is hit on its indicator and label, at its left.
    static void ClickRadio(QRadioButton* b) {
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    static void Type(QLineEdit* e, double v) {
        e->clear();
        QTest::keyClicks(e, QString::number(v, 'f', 6));
    }
    const TLine& L(THeader* h) { return *static_cast<const TLine*>(h->lpData); }
    TKelAD02Form* Grid = nullptr;
    std::vector<std::string> Messages;
    bool Answer = true;
};

TEST_F(GridForm, GridLinesPickedInARowGiveTheirIntersection) {
    ClickRadio(Grid->rgpInputMode[0]);
    ASSERT_EQ(Grid->InputMode(), imLine);
    QTest::mouseClick(Grid->BitBtn[0], Qt::LeftButton);
    EXPECT_EQ(Form->Model().ToolMgr().GetGuideMessage(0), "グリッド登録(任意直線を指示)");
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(1030, 2000));
    EXPECT_EQ(Grid->Header[0], Horz);
    EXPECT_TRUE(Grid->BitBtn[1]->isChecked()) << "line 2 of the grid is asked for next";
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(1000, 2015));
    EXPECT_EQ(Grid->Header[1], Vert);
    EXPECT_EQ(Grid->edtInterX[0]->text().toStdString(), "1000.000000");
    EXPECT_EQ(Grid->edtInterY[0]->text().toStdString(), "2000.000000");
    EXPECT_EQ(Grid->edtNewX[0]->text().toStdString(), "1000.000000") << "the site edits start from it";
    EXPECT_EQ(Form->Model().ToolMgr().GetGuideMessage(0), "グリッド登録");
    // Fitting needs both grids.
    QTest::mouseClick(Grid->btnExec, Qt::LeftButton);
    EXPECT_EQ(Messages, (std::vector<std::string>{"グリッド線の登録を行って下さい"}));
}

TEST_F(GridForm, TypedGridPointsFitTheDrawingOntoTheSiteCoordinates) {
    ClickRadio(Grid->rgpInputMode[1]);
    Grid->cbxPick->setCurrentIndex(4); // typed input
    ASSERT_EQ(Grid->InputMode(), imUserInput);
    ClickRadio(Grid->rgpMode[0]);
    // Grid points at both ends of the red line, site coordinates elsewhere.
    const double G[2][2] = {{950, 1970}, {1050, 1970}},
                 N[2][2] = {{-30500.25, 12000.5}, {-30420.0, 12060.125}};
    for (int g = 0; g < 2; ++g) {
        Type(Grid->edtInterX[g], G[g][0]);
        Type(Grid->edtInterY[g], G[g][1]);
        Type(Grid->edtNewX[g], N[g][0]);
        Type(Grid->edtNewY[g], N[g][1]);
    }
    Answer = false;
    QTest::mouseClick(Grid->btnExec, Qt::LeftButton);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].rfind("調整移動量 = ", 0), 0u);
    EXPECT_EQ(L(Red).dX1, 950) << "Cancel changes nothing";
    Answer = true;
    QTest::mouseClick(Grid->btnExec, Qt::LeftButton);
    EXPECT_NEAR(L(Red).dX1, N[0][0], 1e-9);
    EXPECT_NEAR(L(Red).dY1, N[0][1], 1e-9);
    EXPECT_NEAR(L(Red).dX2, N[1][0], 1e-9);
    EXPECT_NEAR(L(Red).dY2, N[1][1], 1e-9);
    EXPECT_TRUE(Form->Model().Modified());
    EXPECT_EQ(Grid->edtInterX[0]->text(), Grid->edtNewX[0]->text()) << "the grid points now at their site";
}

// The choice of virtual intersections and the window's placement are the
// user's: the next grid window starts with them.
TEST_F(GridForm, VirtualChoiceAndPlacementAreKept) {
    TBrelToolManager& mgr = Form->Model().ToolMgr();
    ClickRadio(Grid->rgpInputMode[0]);
    ASSERT_TRUE(Grid->cbxVirtual->isVisible());
    for (const bool checked : {false, true}) {
        if (Grid->cbxVirtual->isChecked() != checked)
            QTest::mouseClick(Grid->cbxVirtual, Qt::LeftButton, {},
                              QPoint(6, Grid->cbxVirtual->height() / 2));
        ASSERT_EQ(Grid->cbxVirtual->isChecked(), checked);
        const QPoint at = Grid->pos() + QPoint(checked ? -15 : 25, 18);
        Grid->move(at);
        mgr.Cancel();
        mgr.SetToolFlg(kToolGrid);
        ASSERT_NE(mgr.CurTool(), nullptr);
        Grid = static_cast<TKelAD02Form*>(mgr.CurTool()->SubForm());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Grid));
        EXPECT_EQ(Grid->cbxVirtual->isChecked(), checked);
        EXPECT_EQ(Grid->pos(), at) << checked;
    }
}

TEST_F(GridForm, SameGridPointsAreRefused) {
    ClickRadio(Grid->rgpInputMode[1]);
    Grid->cbxPick->setCurrentIndex(4);
    ClickRadio(Grid->rgpMode[0]);
    for (int g = 0; g < 2; ++g) {
        Type(Grid->edtInterX[g], 10);
        Type(Grid->edtInterY[g], 20);
        Type(Grid->edtNewX[g], g * 5.0);
        Type(Grid->edtNewY[g], 0);
    }
    QTest::mouseClick(Grid->btnExec, Qt::LeftButton);
    EXPECT_EQ(Messages, (std::vector<std::string>{"２つの指定座標が同一です"}));
    EXPECT_EQ(L(Red).dX1, 950);
}

} // namespace
