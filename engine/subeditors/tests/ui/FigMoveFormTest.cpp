// The figure-move window driven with keys: the target list of the
// drawing's figures, and a typed reference position that moves the listed
// figure there in both directions whatever its modes.
#include "engine/subeditors/ui/FigMoveForm.h"
#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/HeaderServices.h"
#include "engine/editwin/tests/ui/FormFixture.h"
#include "engine/render/BlockLayout.h"
#include "plot/Plotan.h"

#include <QComboBox>
#include <QLineEdit>

#include <cstring>

using namespace kel;
using namespace kel::formtest;

namespace {

class TFigWindow final : public IBrelInterface {
public:
    explicit TFigWindow(TPlotCtl* p) : Plot(p) { Ctl.lScale = 1000; }
    TPlotCtl* GetPlotCtl() override { return Plot; }
    TMgrCtrl* GetGrCtl() override { return &Ctl; }
    TMoveFigInfo* GetFigInfo() override { return &Info; }
    void MakeFigInfo() override { MakeMoveFigInfo(&Ctl, Plot, 0, Info); }
    bool GetMFigFormVisible() override { return true; }
    void SetModified(bool v) override { Modified = v; }
    TPlotCtl* Plot;
    TMgrCtrl Ctl{};
    TMoveFigInfo Info{};
    bool Modified = false;
};

class FigMoveForm : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        App();
        InstallFigMoveForm();
        RegisterFigureMoveTool();
        DrawingTestBase::SetUp();
        Fig = NewBlock();
        Fig->nBlock = 300;
        Fig->nSpMode = 1;
        Fig->nStateFlg = 0x20; // horizontal drags only
        TBlockSpInfo sp{};
        sp.SpScale = 1000, sp.dSpX = 30, sp.dSpY = 20;
        Fig->SpInfo = sp;
        std::strcpy(Fig->szName, "Plan");
        Fig->nClpMode = 2;
        const TDRect clip = {TPointD(30, 20), TPointD(70, 50)};
        std::memcpy(&Fig->dClpRect, &clip, sizeof clip);
        p_->lpLastBlock->lpNext = Fig;
        p_->lpLastBlock = Fig;
        AppendHeaderToBlock(p_, Fig, NewHeader())->nType = BREL_LINE;
        Fig->lpTop->lpData = dovtest::NewRecord<TLine>();
        Win = std::make_unique<TFigWindow>(p_);
    }
    void TearDown() override {
        FreeMoveFigInfo(Win->Info);
        DrawingTestBase::TearDown();
    }
    TBlock* Fig = nullptr;
    std::unique_ptr<TFigWindow> Win;
};

TEST_F(FigMoveForm, TypedPositionMovesTheFigureBothWays) {
    TBrelToolManager mgr(Win.get());
    mgr.SetToolFlg(kToolMoveFig);
    ASSERT_NE(mgr.CurTool(), nullptr);
    auto* form = static_cast<TKelAD07Form*>(static_cast<IFigMoveForm*>(mgr.CurTool()->SubForm()));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle().toStdString(), "図表の移動");
    ASSERT_EQ(form->MoveGrp->count(), 3);
    EXPECT_EQ(form->MoveGrp->itemText(2).toStdString(), "Plan");
    form->MoveGrp->setCurrentIndex(2);
    const double x0 = form->edtX0->text().toDouble(), y0 = form->edtY0->text().toDouble();
    // Ten millimetres right and five down, typed and confirmed with Enter.
    form->edtX0->clear();
    QTest::keyClicks(form->edtX0, QString::number(x0 + 10, 'f', 1));
    form->edtY0->clear();
    QTest::keyClicks(form->edtY0, QString::number(y0 + 5, 'f', 1));
    QTest::keyClick(form->edtY0, Qt::Key_Return);
    const TBlockSpInfo sp = Fig->SpInfo;
    EXPECT_NEAR(sp.dSpX, 40, 1e-9);
    EXPECT_NEAR(sp.dSpY, 25, 1e-9) << "typed positions ignore the horizontal-only mode";
    EXPECT_TRUE(Win->Modified);
    EXPECT_NEAR(form->edtX0->text().toDouble(), x0 + 10, 0.05) << "the window shows the new place";
    // A value that is no number is put back and moves nothing.
    form->edtX0->clear();
    QTest::keyClicks(form->edtX0, "abc");
    QTest::keyClick(form->edtX0, Qt::Key_Return);
    EXPECT_NEAR(form->edtX0->text().toDouble(), x0 + 10, 0.05);
    EXPECT_NEAR(TBlockSpInfo(Fig->SpInfo).dSpX, 40, 1e-9);
}

} // namespace
