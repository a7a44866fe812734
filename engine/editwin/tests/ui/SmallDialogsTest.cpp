// The move-step, wheel settings and placement dialogs driven off screen,
// alone and on the edit window: preselection and results of the step, the
// wheel setting's filling, visibility, storing on OK only, the tool manager
// taking a confirmed setting; the placement loaded from the drawing's view
// with its changed-flags, the axis order and the automatic scale; the screen
// cursors and the cursor and cross-hair a tool asks for.
#include "engine/editwin/ui/SmallDialogs.h"
#include "engine/controls/ui/KelEdit.h"
#include "engine/editwin/tests/ui/FormFixture.h"
#include "engine/editwin/ui/KelAD93Form.h"
#include "engine/editwin/ui/ScreenCursors.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <functional>
#include <numbers>

using namespace kel;
using namespace kel::formtest;

namespace {

// Runs f on the modal dialog of type T once it is open.
template <class T> void OnModal(std::function<void(T&)> f) {
    QTimer::singleShot(0, [f] {
        if (auto* d = dynamic_cast<T*>(QApplication::activeModalWidget()))
            f(*d);
        else
            ADD_FAILURE() << "no modal dialog";
    });
}

void ClearStoredWheel() {
    win::SettingsStore::Default().DeleteKey("HKEY_CURRENT_USER\\" + GetAppRegKeyPath());
}

class SmallDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ClearStoredWheel();
    }
};

} // namespace

TEST_F(SmallDialogs, MovePitchPreselectionAndResults) {
    struct Case {
        int32_t pitch;
        int preselected;
    };
    const Case cases[] = {{0, 2}, {-3, 2}, {1, 0}, {4, 0}, {5, 1}, {7, 1}, {9, 1}, {10, 2}, {25, 2}};
    for (const Case& c : cases) {
        int seen = -1;
        OnModal<TKelAD94Form>([&](TKelAD94Form& d) {
            seen = d.ItemIndex();
            d.btnOK->click();
        });
        const int32_t expect[3] = {1, 5, 10};
        EXPECT_EQ(ShowMovePitchDialog(c.pitch, {}, 0, nullptr), expect[c.preselected]) << c.pitch;
        EXPECT_EQ(seen, c.preselected) << c.pitch;
    }
    // Cancel keeps the caller's value.
    OnModal<TKelAD94Form>([](TKelAD94Form& d) {
        d.SetItemIndex(0);
        d.btnCancel->click();
    });
    EXPECT_EQ(ShowMovePitchDialog(7, {}, 0, nullptr), 7);
    OnModal<TKelAD94Form>([](TKelAD94Form& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("図表の移動単位設定"));
        EXPECT_EQ(d.rgpPitch->title(), QStringLiteral("図表の移動単位"));
        QTest::mouseClick(d.rbnPitch[1], Qt::LeftButton, {}, QPoint(6, d.rbnPitch[1]->height() / 2));
        d.btnOK->click();
    });
    EXPECT_EQ(ShowMovePitchDialog(1, {}, 0, nullptr), 5);
}

TEST_F(SmallDialogs, WheelDialogDefaultsVisibilityAndStoring) {
    {
        TWheelSetupForm f(nullptr);
        f.show();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("環境設定"));
        EXPECT_EQ(f.cbxWheelMode->currentText(), QStringLiteral("表示倍率を変更する"));
        EXPECT_TRUE(f.rbnZoomMode[0]->isChecked());
        EXPECT_EQ(f.trkZoom->value(), 5);
        EXPECT_TRUE(f.trkZoom->isVisible());
        EXPECT_FALSE(f.edtZoomPitch->isVisible());
        EXPECT_EQ(f.edtZoomPitch->value(), 10);
        // The fixed pitch shows the pitch edit instead of the slider.
        QTest::mouseClick(f.rbnZoomMode[1], Qt::LeftButton, {}, QPoint(6, f.rbnZoomMode[1]->height() / 2));
        EXPECT_FALSE(f.trkZoom->isVisible());
        EXPECT_FALSE(f.lblSmall->isVisible());
        EXPECT_TRUE(f.edtZoomPitch->isVisible());
        EXPECT_TRUE(f.lblPitchUnit->isVisible());
        EXPECT_GT(f.FMinWidth, 0);
        EXPECT_EQ(f.minimumWidth(), f.FMinWidth);
    }
    // Cancel stores nothing.
    OnModal<TWheelSetupForm>([](TWheelSetupForm& d) {
        d.cbxWheelMode->setCurrentIndex(0);
        d.btnCancel->click();
    });
    EXPECT_FALSE(ShowWheelSetupDialog(nullptr, {}, 0));
    EXPECT_TRUE(ReadRegBinary("ZUROZADUZ", "WHEELINFO").empty());
    // OK stores the five bytes, which the next dialog shows.
    OnModal<TWheelSetupForm>([](TWheelSetupForm& d) {
        d.cbxWheelMode->setCurrentIndex(0);
        d.rbnZoomMode[1]->click();
        d.edtZoomPitch->setValue(250);
        d.trkZoom->setValue(8);
        d.btnOk->click();
    });
    EXPECT_TRUE(ShowWheelSetupDialog(nullptr, {}, 0));
    const std::vector<uint8_t> b = ReadRegBinary("ZUROZADUZ", "WHEELINFO");
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b, (std::vector<uint8_t>{0, 1, 250, 0, 8}));
    TWheelSetupForm again(nullptr);
    EXPECT_EQ(again.cbxWheelMode->currentIndex(), 0);
    EXPECT_TRUE(again.rbnZoomMode[1]->isChecked());
    EXPECT_EQ(again.edtZoomPitch->value(), 250);
    // A stored value of another size is ignored.
    const uint8_t four[4] = {0, 1, 2, 3};
    WriteRegBinary("ZUROZADUZ", "WHEELINFO", four, sizeof four);
    TWheelSetupForm def(nullptr);
    EXPECT_EQ(def.cbxWheelMode->currentIndex(), 1);
    EXPECT_EQ(def.trkZoom->value(), 5);
}

class SmallDialogsOnWindow : public FormFixture {};

TEST_F(SmallDialogsOnWindow, SetupMenuItemsRunTheDialogs) {
    OnModal<TKelAD94Form>([](TKelAD94Form& d) {
        EXPECT_EQ(d.ItemIndex(), 0) << "the window starts with 1 mm";
        d.SetItemIndex(2);
        d.btnOK->click();
    });
    Form->Item("itmMovePitch")->trigger();
    EXPECT_EQ(Form->Model().GetMovePitch(), 10);

    Form->Model().ToolMgr().SetWheelSettings(1, 0, 10, 5);
    OnModal<TWheelSetupForm>([](TWheelSetupForm& d) {
        d.cbxWheelMode->setCurrentIndex(0);
        d.btnOk->click();
    });
    Form->Item("itmWheelConfig")->trigger();
    EXPECT_EQ(Form->Model().ToolMgr().WheelMode(), 0) << "a confirmed setting is loaded again";
}

TEST_F(SmallDialogsOnWindow, PlacementDialogLoadsTheViewAndFlagsChanges) {
    TSetViewAngle* v = p_->lpViewAngle[0];
    v->dAngle = std::numbers::pi / 2;
    {
        TKelAD93Form f(Form.get());
        EXPECT_EQ(f.windowTitle(), QStringLiteral("図面配置設定"));
        EXPECT_FALSE(f.DblEAngle->isVisibleTo(&f));
        f.InitData();
        EXPECT_EQ(f.DegEdit1->text(), QStringLiteral("90-00-00.000"));
        EXPECT_DOUBLE_EQ(f.dAngle(), 90);
        EXPECT_EQ(f.dScale(), 1000);
        EXPECT_EQ(f.dCx(), 1000);
        EXPECT_EQ(f.dCy(), 2000);
        EXPECT_EQ(f.dZoom(), Form->Model().View().vZoom());
        // Nothing edited: nothing to apply.
        EXPECT_FALSE(f.ChkScale() || f.ChkAngle() || f.ChkCx() || f.ChkCy() || f.ChkZoom());
        f.SetdScale(500);
        f.DblECy->SetValue(2000.5);
        EXPECT_TRUE(f.ChkScale());
        EXPECT_TRUE(f.ChkCy());
        EXPECT_FALSE(f.ChkCx());
    }
    // The other axis order exchanges X and Y.
    Form->Model().SetPlotAxisMode(1);
    TKelAD93Form f(Form.get());
    f.InitData();
    EXPECT_EQ(f.dCx(), 2000);
    EXPECT_EQ(f.dCy(), 1000);
    Form->Model().SetPlotAxisMode(0);
    // Automatic scale: scale and centre from the drawing again, the angle
    // and zoom as shown.
    f.SetdZoom(333);
    f.AutoScaleClick();
    EXPECT_EQ(f.dScale(), double(p_->lpViewAngle[0]->nScale));
    EXPECT_EQ(f.dCx(), double(p_->lpViewAngle[0]->dX));
    EXPECT_EQ(f.dZoom(), 333);
    EXPECT_DOUBLE_EQ(f.dAngle(), 90);
}

TEST_F(SmallDialogs, PlacementDialogWithoutAnEditWindowLoadsNothing) {
    QWidget owner;
    TKelAD93Form f(&owner);
    f.SetdScale(250);
    f.InitData();
    f.AutoScaleClick();
    EXPECT_EQ(f.dScale(), 250);
    EXPECT_EQ(f.wkScale, 0);
    // The release of Esc cancels.
    f.show();
    QTest::keyPress(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    QTest::keyRelease(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
}

// ---------------------------------------------------------------------------
// Screen cursors and the cursor a tool asks for

namespace {

constexpr int32_t kHandCursorTool = 902;

// A tool that asks for the hand pointer and no cross-hair.
struct THandCursorTool : TOnePointTool {
    using TOnePointTool::TOnePointTool;
    void GetMouseCursor(THitXYD&, int32_t& ACursor, bool& ShowLine) override {
        ACursor = -21;
        ShowLine = false;
    }
};

} // namespace

TEST_F(SmallDialogs, DirectionAndStandardCursors) {
    InstallDirectionCursors();
    InstallDirectionCursors(); // once is enough
    for (const int32_t n : {256, 257, 258, 260, 261, 262, 264, 265, 266}) {
        EXPECT_TRUE(HasScreenCursor(n)) << n;
        const QCursor c = ScreenCursor(n);
        EXPECT_EQ(c.shape(), Qt::BitmapCursor) << n;
        EXPECT_EQ(c.hotSpot(), QPoint(16, 16)) << n;
    }
    for (const int32_t n : {259, 263, 267, 268})
        EXPECT_FALSE(HasScreenCursor(n)) << n;
    // Up and right point their own ways: the pictures differ.
    EXPECT_NE(ScreenCursor(257).pixmap().toImage(), ScreenCursor(264).pixmap().toImage());
    const std::pair<int32_t, Qt::CursorShape> standard[] = {
        {0, Qt::ArrowCursor},     {-1, Qt::BlankCursor},   {-2, Qt::ArrowCursor},
        {-3, Qt::CrossCursor},    {-4, Qt::IBeamCursor},   {-7, Qt::SizeVerCursor},
        {-9, Qt::SizeHorCursor},  {-11, Qt::WaitCursor},   {-21, Qt::PointingHandCursor},
        {-22, Qt::SizeAllCursor}, {1000, Qt::ArrowCursor},
    };
    for (const auto& [n, shape] : standard)
        EXPECT_EQ(ScreenCursor(n).shape(), shape) << n;
}

TEST_F(SmallDialogsOnWindow, TheToolsCursorAndCrossHair) {
    static const bool once = [] {
        RegisterToolClass(kHandCursorTool, &MakeToolOf<THandCursorTool>);
        return true;
    }();
    (void)once;
    const QPoint p = At(1020, 2010);
    // Under X the pointer moves on the server and the move event follows.
    QTest::mouseMove(Form->PaintBox, p);
    (void)QTest::qWaitFor([&] { return Form->PaintBox->cursor().shape() == Qt::BlankCursor; }, 2000);
    EXPECT_EQ(Form->PaintBox->cursor().shape(), Qt::BlankCursor) << "the cross-hair stands for the cursor";
    QImage img = Form->GrabPaper();
    EXPECT_TRUE(Near(img, p.x(), 5, IsInk)) << "the vertical line of the cross-hair";

    Form->Model().ToolMgr().SetToolFlg(kHandCursorTool);
    QTest::mouseMove(Form->PaintBox, p + QPoint(1, 0));
    (void)QTest::qWaitFor([&] { return Form->PaintBox->cursor().shape() == Qt::PointingHandCursor; }, 2000);
    EXPECT_EQ(Form->PaintBox->cursor().shape(), Qt::PointingHandCursor);
    img = Form->GrabPaper();
    EXPECT_FALSE(Near(img, p.x() + 1, 5, IsInk)) << "no cross-hair";
    Form->Model().ToolMgr().AllCancel();
}

// ---------------------------------------------------------------------------
// Grip marks of the selection and the paper outlines on the back image

namespace {

bool IsGuideBlue(QRgb c) {
    // The guide colour: red 0, green 63, blue 255.
    return qRed(c) < 40 && qGreen(c) > 30 && qGreen(c) < 100 && qBlue(c) > 200;
}

} // namespace

TEST_F(SmallDialogsOnWindow, SelectedFiguresShowTheirGrips) {
    const QPoint end = At(960, 2000);
    // A corner of the 7 x 7 square about the line's end.
    const QPoint corner = end + QPoint(-3, -3);
    EXPECT_FALSE(Near(Form->GrabPaper(), corner.x(), corner.y(), IsGuideBlue, 0)) << "nothing selected yet";
    Form->Model().SelectHeader(Horz, -1);
    Form->DovPlotMode(0);
    QImage img = Form->GrabPaper();
    EXPECT_TRUE(Near(img, corner.x(), corner.y(), IsGuideBlue, 1)) << "the grip square at the line's end";
    EXPECT_TRUE(Near(img, end.x() + 3, end.y() + 3, IsGuideBlue, 1));
    EXPECT_FALSE(Near(img, end.x(), end.y() - 12, IsGuideBlue, 2)) << "only the square";
    // A hidden figure shows none.
    Horz->bPlot = false;
    Form->DovPlotMode(0);
    EXPECT_FALSE(Near(Form->GrabPaper(), corner.x(), corner.y(), IsGuideBlue, 1));
    Horz->bPlot = true;
}

TEST_F(SmallDialogsOnWindow, PaperOutlinesFollowTheirLineStates) {
    const gdi::TGdiRect paper = Form->Model().View().PaperRect();
    int32_t sx = 0, sy = 0;
    Form->Model().View().ScrollOffset(sx, sy);
    // A point on the sheet's top edge a third of the way along.
    const int x = (2 * paper.left + paper.right) / 3 - sx, y = paper.top - sy;
    ASSERT_GE(y, 0) << "the sheet's top edge is in view";
    auto redAt = [&] { return Near(Form->GrabPaper(), x, y, IsRed, 1); };
    EXPECT_FALSE(redAt());
    TPaperLine lines{};
    lines.OutPaperLine = {1, 0, 0, 1}; // on, layer 0, pen 0, colour 1 (red)
    p_->PaperLine = lines;
    Form->DovPlotMode(0);
    EXPECT_TRUE(redAt()) << "the sheet outline";
    // Off, a missing layer or a hidden one: no outline.
    for (const auto& [flag, layerNo] : {std::pair{0, 0}, std::pair{1, 77}}) {
        lines.OutPaperLine = {flag, layerNo, 0, 1};
        p_->PaperLine = lines;
        Form->DovPlotMode(0);
        EXPECT_FALSE(redAt()) << flag << " " << layerNo;
    }
    lines.OutPaperLine = {1, 0, 0, 1};
    p_->PaperLine = lines;
    p_->lpLayer[0]->bVisible = 0;
    Form->DovPlotMode(0);
    EXPECT_FALSE(redAt()) << "hidden layer";
    p_->lpLayer[0]->bVisible = -1;
}

// ---------------------------------------------------------------------------
// The centred message and the floating hint

TEST_F(SmallDialogsOnWindow, CentredMessageAndFloatingHint) {
    Form->MessagePlot(QStringLiteral("航空写真追加中..."));
    QLabel* m = Form->pnlMessage;
    ASSERT_TRUE(m->isVisible());
    EXPECT_EQ(m->text(), QStringLiteral("航空写真追加中..."));
    const QPoint mc = m->geometry().center(), wc = Form->pnlWorld->rect().center();
    EXPECT_LE(std::abs(mc.x() - wc.x()), 1);
    EXPECT_LE(std::abs(mc.y() - wc.y()), 1);
    Form->MessagePlot({});
    EXPECT_FALSE(m->isVisible());

    QLabel* h = Form->pnlHint;
    Form->SetHintMessage(QStringLiteral("始点を指示"));
    ASSERT_TRUE(h->isVisible());
    const QSize t = h->fontMetrics().size(0, QStringLiteral("始点を指示"));
    EXPECT_EQ(h->size(), QSize(t.width() + 8, t.height() + 8));
    // The cursor far from the top left: the hint stays there.
    const QPoint far = Form->PaintBox->mapFrom(Form->pnlWorld, Form->pnlWorld->rect().center());
    QTest::mouseMove(Form->PaintBox, far);
    EXPECT_EQ(h->pos(), QPoint(0, 0));
    // Near it: the hint goes to the bottom left corner above the scroll bar.
    // (The paper may not reach that corner: the move is handed on as the
    // paper panel would.)
    const QPoint near =
        Form->PaintBox->mapFrom(Form->pnlWorld, QPoint(h->width() / 2 + 2, h->height() / 2 + 2));
    Form->PaintBoxMouseMove(0, near.x(), near.y());
    const int bar = Form->ScrollBarH->isVisible() ? Form->ScrollBarH->height() : 0;
    EXPECT_EQ(h->pos(), QPoint(0, Form->pnlWorld->height() - bar - h->height()));
    Form->PaintBoxMouseMove(0, far.x(), far.y());
    EXPECT_EQ(h->pos(), QPoint(0, 0));
    Form->SetHintMessage({});
    EXPECT_FALSE(h->isVisible());
    EXPECT_EQ(h->size(), QSize(0, 0));
}

namespace kel::formtest {
std::shared_ptr<void> AttachCutLine(TEditWindow& w, double x1, double y1, double x2, double y2,
                                    int32_t colour);
}

TEST_F(SmallDialogsOnWindow, HeightViewLinesShowInTheHeightEditingStyle) {
    // A red cut line across empty paper between the fixture's lines.
    const std::shared_ptr<void> lux = AttachCutLine(Form->Model(), 955, 1985, 985, 1985, 1);
    ASSERT_NE(Form->Model().HViewDrawing(), nullptr);
    const QPoint mid = At(970, 1985);
    Form->DovPlotMode(0);
    EXPECT_FALSE(Near(Form->GrabPaper(), mid.x(), mid.y(), IsRed, 1))
        << "the plain style shows no height view";
    TBrelStyle lu;
    lu.set(size_t(csLuFunctions));
    Form->SetStyle(lu);
    Form->DovPlotMode(0);
    EXPECT_TRUE(Near(Form->GrabPaper(), mid.x(), mid.y(), IsRed, 1)) << "the cut line over the drawing";
    Form->Model().SetLux(nullptr);
}
