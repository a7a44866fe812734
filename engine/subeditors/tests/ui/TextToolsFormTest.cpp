// The text and flag-label tools driven through the edit window: the move
// of a text with its group by the text-move mode, with and without Shift
// at the pick; the flip of a text's output angle and its undo; the flag
// tool's guide line following Ctrl and Shift while they are pressed; the
// move of a flag figure's texts along their lines, with its preview.
#include "alignment/tests/SorvanTestSupport.h"
#include "engine/dov/DovRoute.h"
#include "engine/dov/ParaDimRecord.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/editwin/tests/ui/FormFixture.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/LineDimShape.h"
#include "engine/render/ParaDimShape.h"
#include "engine/roaddata/AraFile.h"
#include "engine/subeditors/TextTools.h"

#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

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

TEST_F(TextToolsForm, MovedTextIsPreviewedWhereTheMouseIs) {
    Choose(kToolMoveText);
    const QPoint from = Inside(A);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, from);
    ASSERT_EQ(Form->Model().ToolMgr().CurTool()->ActionIndex(), 1);
    // 40 pixels straight up: the dotted line and the cursor's vertical
    // line run up the pick's column, its horizontal line along the
    // mouse's row; the text's glyphs lie right of the column, above and
    // below the row.
    const QPoint offset(0, -40);
    const auto inkRight = [&](const QImage& img) {
        int n = 0;
        for (int dy = -10; dy <= 10; ++dy)
            for (int dx = 4; dx < 40 && std::abs(dy) > 1; ++dx) {
                const QPoint q = from + offset + QPoint(dx, dy);
                n += img.valid(q) && IsInk(img.pixel(q));
            }
        return n;
    };
    EXPECT_EQ(inkRight(Form->GrabPaper()), 0) << "nothing drawn there before";
    QTest::mouseMove(Form->PaintBox, from + offset);
    QApplication::processEvents();
    EXPECT_GT(inkRight(Form->GrabPaper()), 10) << "the text is drawn displaced with the mouse";
    EXPECT_EQ(inkRight(Form->BackImage()), 0) << "only on the overlay";
    const TPointD a0 = Place(A);
    Form->Model().ToolMgr().Cancel();
    EXPECT_EQ(Place(A).dX, a0.dX) << "the preview moved nothing";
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
        EXPECT_EQ(Form->StatusPanel[2]->text().toStdString(), c.guide);
        QKeyEvent release(QEvent::KeyRelease, key, own);
        QApplication::sendEvent(Form.get(), &release);
        EXPECT_EQ(Form->StatusPanel[2]->text().toStdString(),
                  "引き出し角の変更(+Ctrl:法線方向,+Shift:長さ変更機能ON/OFF)");
    }
    EXPECT_EQ(Form->Model().ToolMgr().GetHintMessage(), "引き出し角・長さ編集を行う旗上げを指示");
}

// A flag figure on a straight alignment from (1000, 2005) along +X
// (station = X - 1000), on the side of +Y: its dimension line 10 mm out
// (10 units at 1:1000) from station 10 to 35, station lines from 1 mm out
// to 0.5 mm beyond the dimension line. Its texts are red.
class FlagMoveForm : public FormFixture {
protected:
    void SetUp() override {
        RegisterTextTools();
        FormFixture::SetUp();
        Align.Build({1000, 2005, 0}, 0, {kel::testing::Straight(60)});
        TSetRoute* route = NewRouteEntry();
        route->nNo = 0;
        TTeskSYU* syu = TeskSYU_New();
        std::memcpy(static_cast<void*>(syu), &Align.syu, sizeof(TTeskSYU));
        syu->data = static_cast<TTeskSYU_DATA*>(std::calloc(Align.rows.size(), sizeof(TTeskSYU_DATA)));
        std::memcpy(static_cast<void*>(syu->data), Align.rows.data(),
                    Align.rows.size() * sizeof(TTeskSYU_DATA));
        syu->bnn = 0;
        syu->break_ = nullptr;
        route->Syu = syu;
        p_->lpRoute[0] = route;
        auto* st = static_cast<TSetHata*>(BrelAllocMem(sizeof(TSetHata)));
        std::memset(st, 0, sizeof *st);
        st->nNo = 1;
        st->nStaMode = 2;
        st->dLen1 = 10;
        st->dLen2 = 5;
        p_->lpHataInfo[1] = st;
        auto* r = static_cast<TBrelParaDim*>(BrelAllocMem(sizeof(TBrelParaDim)));
        new (r) TBrelParaDim();
        TParaDimFixed f{};
        f.nKind = 2;
        f.dBlank1 = f.dBlank2 = 1;
        f.nOfkNo = -1;
        f.nHataMode = 1;
        f.nLevel = 1;
        f.nOutFlg = 3;
        f.nColor = kBlackNo;
        f.nTextColor = f.nTextColor2 = f.nTextColor3 = kRedNo;
        f.dHeight1 = f.dHeight2 = f.dHeightSta = 3;
        f.stSta = f.dSta1 = 10;
        f.edSta = f.dSta2 = 35;
        SetParaDimFixed(*r, f);
        const char* texts[4] = {"UP", "LO", "S1", "S2"};
        for (int i = 0; i < 4; ++i)
            r->lpStr[i] = BrelStrAlloc(AnsiString(std::string(texts[i])));
        r->Arrow[0].lFlg = r->Arrow[1].lFlg = awNone;
        r->nBlock8[2] = 1000; // the lower text near the start, clear of the upper one
        Flag = AddFigure(0, BREL_PARADIM, r, 0);
        Flag->nAttr = 1;
        Flag->nColor = kBlackNo;
        Flag->HeaderID = p_->ID_Current++;
        Form->Model().RegisterFigures({Flag});
        Form->DovPlot();
        Form->Model().ToolMgr().SetToolFlg(kToolMoveText);
        ASSERT_EQ(Form->Model().ToolMgr().ToolFlg(), kToolMoveText);
    }
    const int32_t* Ext() const { return static_cast<TBrelParaDim*>(Flag->lpData)->nBlock8; }
    // The world point of a paper pixel.
    TPointD World(QPoint px) {
        int32_t sx = 0, sy = 0;
        Form->Model().View().ScrollOffset(sx, sy);
        double X = 0, Y = 0;
        Form->Model().ConvAxis2(px.x() + sx, px.y() + sy, X, Y);
        return {X, Y};
    }
    // A red pixel of the figure's text part (1 upper, 2 lower, 0 station
    // texts in order) as plotted.
    QPoint TextPixel(int32_t index, int32_t nth = 0) {
        TBrelPtrList lines{}, texts{};
        TShapeListsGuard guard{lines, texts};
        EXPECT_TRUE(brelGetShape_ParaDim(p_, Flag, 1000, &lines, &texts));
        for (int32_t i = 0; i < texts.Count; ++i) {
            const auto* t = static_cast<const TPolyline2_Text*>(texts.Items[i]);
            if (t->TextIndex != index || nth-- > 0)
                continue;
            const QPoint base = At(t->dx, t->dy);
            QPoint best;
            int bestD = 1 << 30;
            const QImage& img = Form->BackImage();
            for (int dy = -25; dy <= 25; ++dy)
                for (int dx = -25; dx <= 25; ++dx)
                    if (img.valid(base.x() + dx, base.y() + dy) &&
                        IsRed(img.pixel(base.x() + dx, base.y() + dy)) && dx * dx + dy * dy < bestD) {
                        bestD = dx * dx + dy * dy;
                        best = {base.x() + dx, base.y() + dy};
                    }
            EXPECT_LT(bestD, 1 << 30) << "the text is not plotted";
            return best;
        }
        ADD_FAILURE() << "no text part " << index;
        return {};
    }
    static int RedAround(const QImage& img, QPoint c, int r) {
        int n = 0;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (img.valid(c.x() + dx, c.y() + dy) && IsRed(img.pixel(c.x() + dx, c.y() + dy)))
                    ++n;
        return n;
    }
    kel::testing::TestAlignment Align;
    THeader* Flag = nullptr;
};

TEST_F(FlagMoveForm, UpperTextSlidesAlongTheFlagLineWithAPreviewAndNoUndo) {
    const int32_t undo0 = Form->Model().GetUndoList()->Index();
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, TextPixel(1));
    ASSERT_EQ(Form->Model().ToolMgr().CurTool()->ActionIndex(), 1) << "the upper text was picked";
    EXPECT_EQ(Form->Model().ToolMgr().GetHintMessage(), "移動後の位置を指示");
    // The destination near station 31, a little off the flag line.
    const QPoint to = At(1031, 2016);
    EXPECT_EQ(RedAround(Form->GrabPaper(), to, 6), 0) << "nothing red there before the preview";
    QTest::mouseMove(Form->PaintBox, to);
    QApplication::processEvents();
    EXPECT_GT(RedAround(Form->GrabPaper(), to, 12), 5) << "the preview shows the text where it goes";
    EXPECT_EQ(Ext()[0], 5000) << "nothing stored before the second click";
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, to);
    // Station of the destination 21 of the range's 25: the ratio of the
    // straight flag line is the share of the stations.
    const TPointD w = World(to);
    const int32_t expected = int32_t(std::trunc((w.dX - 1010) / 25 * 10000 + 0.5));
    EXPECT_NEAR(expected, 8400, 100);
    EXPECT_EQ(Ext()[0], expected);
    EXPECT_EQ(Ext()[2], 1000) << "the lower text stays";
    EXPECT_TRUE(Form->Model().Modified());
    EXPECT_EQ(Form->Model().GetUndoList()->Index(), undo0) << "no undo entry";
    // The text is drawn at its new place.
    EXPECT_GT(RedAround(Form->BackImage(), to, 12), 5);

    // Moved to where it already is: nothing changes, nothing is modified.
    Form->Model().SetModified(false);
    ASSERT_EQ(Form->Model().ToolMgr().ToolFlg(), kToolMoveText) << "the tool stays for the next text";
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, TextPixel(1));
    ASSERT_EQ(Form->Model().ToolMgr().CurTool()->ActionIndex(), 1);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, to);
    EXPECT_EQ(Ext()[0], expected);
    EXPECT_FALSE(Form->Model().Modified());
}

TEST_F(FlagMoveForm, StationTextSlidesAlongItsStationLine) {
    // The start station line runs at station 10 from offset 1 to 10.5; its
    // text starts at the inner end and runs outwards, its glyphs on the
    // side of -X. Picked over the line and the glyphs' edge: the line is
    // hit too, the text wins.
    const QPoint glyph = TextPixel(0, 0);
    EXPECT_LT(glyph.x(), At(1010, 2006).x()) << "the glyphs lie left of the line";
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(1009.4, 2007.5));
    ASSERT_EQ(Form->Model().ToolMgr().CurTool()->ActionIndex(), 1) << "the station text was picked";
    const QPoint to = At(1011, 2005 + 1 + 0.6 * 9.5);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, to);
    const TPointD w = World(to);
    const int32_t expected = int32_t(std::trunc((w.dY - 2006) / 9.5 * 10000 + 0.5));
    EXPECT_NEAR(expected, 6000, 150);
    EXPECT_EQ(Ext()[4], expected);
    EXPECT_EQ(Ext()[6], 0) << "the other end stays";
    EXPECT_TRUE(Form->Model().Modified());
}

TEST_F(FlagMoveForm, ThePickedDimensionLineStartsOver) {
    // The dimension line beyond the texts: a part without a text code.
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(1030, 2015));
    ASSERT_NE(Form->Model().ToolMgr().CurTool(), nullptr);
    EXPECT_EQ(Form->Model().ToolMgr().CurTool()->ActionIndex(), 0);
    EXPECT_EQ(Form->Model().ToolMgr().GetHintMessage(), "移動する文字列を指示");
    EXPECT_FALSE(Form->Model().Modified());
}

} // namespace
