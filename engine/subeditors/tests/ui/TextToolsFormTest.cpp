// The text and flag-label tools driven through the edit window: the move
// of a text with its group by the text-move mode, with and without Shift
// at the pick; the flip of a text's output angle and its undo; the flag
// tool's guide line following Ctrl and Shift while they are pressed.
#include "engine/editwin/tests/ui/FormFixture.h"
#include "engine/render/AreaIndex.h"
#include "engine/subeditors/TextTools.h"

#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include <cmath>
#include <cstring>

using namespace kel;
using namespace kel::formtest;

namespace {

class TextToolsForm : public FormFixture {
protected:
    void SetUp() override {
        RegisterTextTools();
        FormFixture::SetUp();
        A = Text(1010, 2012, 5, "AAAA");
        B = Text(1020, 1985, 5, "BBBB");
        C = Text(975, 1985, 0, "CCCC");
        Form->Model().RegisterFigures({A, B, C});
        Form->DovPlot();
    }
    void TearDown() override {
        brelSetTextMoveMode(0);
        FormFixture::TearDown();
    }
    THeader* Text(double x, double y, int32_t group, const char* s) {
        auto* t = dovtest::NewRecord<TText>();
        t->dX = x, t->dY = y, t->dHeight = 4;
        t->lpStr = BrelStrAlloc(AnsiString(s));
        t->nLen[0] = int16_t(std::strlen(s));
        THeader* h = AddFigure(0, BREL_TEXT, t, 0);
        h->nGroupNo = group;
        h->HeaderID = p_->ID_Current++;
        h->nColor = kBlackNo;
        return h;
    }
    static TPointD Place(THeader* h) {
        const auto* t = static_cast<TText*>(h->lpData);
        return {t->dX, t->dY};
    }
    // An inked pixel of the text as plotted, found right of its base point.
    QPoint Inside(THeader* h) {
        const TPointD p = Place(h);
        const QPoint base = At(p.dX, p.dY);
        const QImage& img = Form->BackImage();
        for (int dy = -20; dy <= 20; ++dy)
            for (int dx = 0; dx < 40; ++dx)
                if (img.valid(base.x() + dx, base.y() + dy) && IsInk(img.pixel(base.x() + dx, base.y() + dy)))
                    return {base.x() + dx, base.y() + dy};
        ADD_FAILURE() << "the text is not plotted";
        return base;
    }
    void Choose(int32_t tool) {
        Form->Model().ToolMgr().SetToolFlg(tool);
        ASSERT_EQ(Form->Model().ToolMgr().ToolFlg(), tool);
    }
    THeader *A = nullptr, *B = nullptr, *C = nullptr;
};

TEST_F(TextToolsForm, MoveModesDecideWhatMovesWithThePickedText) {
    struct Case {
        uint8_t mode;
        Qt::KeyboardModifiers pickKeys;
        bool aMoves, bMoves;
    } cases[] = {
        {0, Qt::NoModifier, true, false},    // the picked text alone
        {1, Qt::NoModifier, true, true},     // with the other text of its group
        {1, Qt::ShiftModifier, true, false}, // Shift at the pick: alone
        {2, Qt::NoModifier, false, false},   // any other mode: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        brelSetTextMoveMode(c.mode | 0x100); // only the low byte counts
        EXPECT_EQ(TextMoveMode(), c.mode);
        Choose(kToolMoveText);
        const TPointD a0 = Place(A), b0 = Place(B), c0 = Place(C);
        const int32_t undo0 = Form->Model().GetUndoList()->Index();
        const QPoint from = Inside(A);
        QTest::mouseClick(Form->PaintBox, Qt::LeftButton, c.pickKeys, from);
        ASSERT_EQ(Form->Model().ToolMgr().CurTool()->ActionIndex(), 1) << "the text was picked";
        EXPECT_EQ(Form->Model().ToolMgr().GetHintMessage(), "移動後の位置を指示");
        QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, from + QPoint(40, 0));
        const double dx = Place(A).dX - a0.dX;
        EXPECT_EQ(Form->Model().GetUndoList()->Index(), undo0 + 1) << "one undo entry, empty or not";
        EXPECT_EQ(dx != 0, c.aMoves);
        if (c.aMoves) {
            EXPECT_GT(dx, 0);
            EXPECT_NEAR(Place(A).dY, a0.dY, 1e-9);
        }
        EXPECT_EQ(Place(B).dX - b0.dX != 0, c.bMoves);
        if (c.bMoves)
            EXPECT_NEAR(Place(B).dX - b0.dX, dx, 1e-9) << "the group moves by the same displacement";
        EXPECT_EQ(Place(C).dX, c0.dX) << "group 0 never follows";
        Form->Model().ToolMgr().Cancel();
        Form->Model().UndoCommand();
        EXPECT_NEAR(Place(A).dX, a0.dX, 1e-9) << "undo puts the text back";
    }
}

TEST_F(TextToolsForm, FlipTurnsTheOutputAngleAndUndoTurnsItBack) {
    Choose(kToolAngleText);
    EXPECT_EQ(Form->Model().ToolMgr().GetGuideMessage(0), "文字列出力角の反転(任意文字列を指示/旗上げ不可)");
    const double s0 = static_cast<TText*>(A->lpData)->dS;
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, Inside(A));
    const double s1 = static_cast<TText*>(A->lpData)->dS;
    EXPECT_NEAR(std::fabs(s1 - s0), M_PI, 1e-9);
    ASSERT_NE(Form->Model().ToolMgr().CurTool(), nullptr) << "the tool stays for the next text";
    Form->Model().ToolMgr().Cancel();
    Form->Model().UndoCommand();
    EXPECT_NEAR(static_cast<TText*>(A->lpData)->dS, s0, 1e-9);
}

TEST_F(TextToolsForm, DeleteHidesOnlyTheTextPicked) {
    Choose(kToolDelText);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, Inside(C));
    EXPECT_FALSE(C->bPlot);
    EXPECT_TRUE(A->bPlot && B->bPlot);
    EXPECT_TRUE(Horz->bPlot) << "a line is no text";
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(1030, 2000));
    EXPECT_TRUE(Horz->bPlot);
}

TEST_F(TextToolsForm, FlagToolGuideFollowsCtrlAndShift) {
    Choose(kToolDimEdit);
    Form->activateWindow();
    struct Case {
        Qt::KeyboardModifiers keys;
        const char* guide;
    } cases[] = {
        {Qt::ControlModifier | Qt::ShiftModifier, "法線方向に固定＋長さの変更"},
        {Qt::ControlModifier, "法線方向に固定"},
        {Qt::ShiftModifier, "引き出し角＋長さの変更"},
        {Qt::AltModifier, "引き出し角の変更(+Ctrl:法線方向,+Shift:長さ変更機能ON/OFF)"},
    };
    for (const Case& c : cases) {
        const Qt::Key key = c.keys & Qt::ShiftModifier     ? Qt::Key_Shift
                            : c.keys & Qt::ControlModifier ? Qt::Key_Control
                                                           : Qt::Key_Alt;
        // As the platform delivers them: a modifier key's press without its
        // own modifier, its release with it (the event reads them turned).
        const Qt::KeyboardModifier own = key == Qt::Key_Shift     ? Qt::ShiftModifier
                                         : key == Qt::Key_Control ? Qt::ControlModifier
                                                                  : Qt::AltModifier;
        QKeyEvent press(QEvent::KeyPress, key, c.keys & ~own);
        QApplication::sendEvent(Form.get(), &press);
        EXPECT_EQ(Form->StatusPanel[3]->text().toStdString(), c.guide);
        QKeyEvent release(QEvent::KeyRelease, key, own);
        QApplication::sendEvent(Form.get(), &release);
        EXPECT_EQ(Form->StatusPanel[3]->text().toStdString(),
                  "引き出し角の変更(+Ctrl:法線方向,+Shift:長さ変更機能ON/OFF)");
    }
    EXPECT_EQ(Form->Model().ToolMgr().GetHintMessage(), "引き出し角・長さ編集を行う旗上げを指示");
}

} // namespace
