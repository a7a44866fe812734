// The edit window driven as a user drives it: the painted back image probed
// at the figures' pixels, scrolling by keys, popups, style words and their
// shortcuts, and a snapping tool fed by mouse events.
#include "engine/editwin/tests/ui/FormFixture.h"

#include "engine/editwin/EditServices.h"
#include "engine/editwin/ui/EditMenus.h"
#include "engine/render/ui/WmfForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <QTreeWidget>
#include <numbers>

#include <set>
#include <stdexcept>
#include <vector>

using namespace kel;
using namespace kel::formtest;

namespace {

// A tool of one point that snaps under the cursor and records the point
// each click gave it.
std::vector<THitXYD> gPicked;
constexpr int32_t kSnapTestTool = 901;

struct TSnapPointTool : TOnePointTool {
    using TOnePointTool::TOnePointTool;
    bool CursorSnaps() override { return true; }
    bool IsRedraw() override { return false; }
    void Execute() override { gPicked.push_back(GetHitInfo(0)->HitXYD); }
};

void RegisterTestTools() {
    static const bool once = [] {
        RegisterToolClass(kSnapTestTool, &MakeToolOf<TSnapPointTool>);
        return true;
    }();
    (void)once;
    RegisterCommandTools();
}

} // namespace

TEST_F(FormFixture, BackImageHasInkAtEveryFigure) {
    const QImage img = Form->BackImage();
    ASSERT_FALSE(img.isNull());
    ASSERT_GT(Form->Model().View().vZoom(), 0) << "the first fit ran when the window was shown";
    for (double x : {965.0, 980.0, 1000.0, 1035.0})
        EXPECT_TRUE(Near(img, Pixel(x, 2000).x(), Pixel(x, 2000).y(), IsInk)) << x;
    for (double y : {1985.0, 2015.0})
        EXPECT_TRUE(Near(img, Pixel(1000, y).x(), Pixel(1000, y).y(), IsInk)) << y;
    EXPECT_TRUE(Near(img, Pixel(1000, 1970).x(), Pixel(1000, 1970).y(), IsRed)) << "colour 1 is red";
    EXPECT_TRUE(Near(img, Pixel(1000, 2030).x(), Pixel(1000, 2030).y(), IsInk)) << "colour 7 black on white";
    const QPointF empty = Pixel(1020, 2015);
    EXPECT_TRUE(IsWhite(img.pixel(empty.toPoint()))) << "nothing drawn between the figures";
    EXPECT_EQ(Form->GrabPaper().size(), img.size()) << "the paper panel is as large as the back image";
}

TEST_F(FormFixture, BlackBackgroundDrawsColourSevenWhite) {
    Form->SetBackColor(true);
    const QImage img = Form->BackImage();
    EXPECT_TRUE(Near(img, Pixel(1000, 2030).x(), Pixel(1000, 2030).y(), IsWhite));
    const QPointF empty = Pixel(1020, 2015);
    EXPECT_EQ(qRed(img.pixel(empty.toPoint())), 0) << "black paper";
    // Back to white: colour 7 is black again.
    Form->SetBackColor(false);
    EXPECT_TRUE(Near(Form->BackImage(), Pixel(1000, 2030).x(), Pixel(1000, 2030).y(), IsInk));
    EXPECT_FALSE(Near(Form->BackImage(), Pixel(1000, 2030).x(), Pixel(1000, 2030).y(), IsWhite, 0));
}

TEST_F(FormFixture, ScrollStepCopiesThePixelsAndPlotsTheStripOnly) {
    TEditView& v = Form->Model().View();
    v.SetZoomDirect(400);
    v.ScrollTo(v.VvSize().iSizeZW / 2, v.VvSize().iSizeZH / 2);
    Form->DovPlot();
    ASSERT_TRUE(v.ScrollBarH().Enabled);
    const QImage before = Form->BackImage().copy();
    std::vector<gdi::TGdiRect> plotted;
    Form->OnPlotRect = [&](const gdi::TGdiRect& r) { plotted.push_back(r); };
    const int32_t leftBefore = v.ViewBox().Left;
    QTest::keyClick(Form.get(), Qt::Key_Right);
    const int32_t d = v.ViewBox().Left - leftBefore;
    ASSERT_EQ(d, kScrollSmallChange);
    ASSERT_EQ(plotted.size(), 1u);
    const gdi::TGdiRect strip = plotted[0];
    EXPECT_EQ(strip.right - strip.left, d) << "only the uncovered strip";
    EXPECT_EQ(strip.right, v.ViewBox().Left + v.ViewBox().Width);
    const QImage after = Form->BackImage();
    ASSERT_EQ(after.size(), before.size());
    int differing = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x + d < before.width(); ++x)
            differing += after.pixel(x, y) != before.pixel(x + d, y);
    EXPECT_EQ(differing, 0) << "outside the strip the new image is the old one shifted";
    EXPECT_EQ(Form->ScrollBarH->value(), v.ScrollBarH().Position) << "the bar follows the view";
}

TEST_F(FormFixture, FailingDrawCallbackIsDroppedAfterOneCall) {
    int calls = 0;
    Form->Model().SetDrawProc([&](TMgrCtrl*, const gdi::TGdiRect*) {
        ++calls;
        throw std::runtime_error("host failed");
    });
    Form->DovPlot();
    Form->DovPlot();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(Form->Model().DrawProc());
    EXPECT_TRUE(Near(Form->BackImage(), Pixel(980, 2000).x(), Pixel(980, 2000).y(), IsInk))
        << "the plot completed";
}

TEST_F(FormFixture, RightClickRequestsThePopupAtTheClick) {
    QMenu* shown = nullptr;
    QPoint where;
    auto saved = TKelAD00Form::PopupHook();
    TKelAD00Form::PopupHook() = [&](QMenu* m, const QPoint& at) {
        shown = m;
        where = at;
    };
    const QPoint click(120, 90);
    QTest::mouseClick(Form->PaintBox, Qt::RightButton, {}, click);
    TKelAD00Form::PopupHook() = saved;
    EXPECT_EQ(shown, Form->PopupMenu);
    EXPECT_EQ(where, Form->PaintBox->mapToGlobal(click));
}

TEST_F(FormFixture, StyleWordShowsTheTablesControls) {
    const std::vector<TBrelStyle> styles = {
        StyleOf({}),
        StyleOf({csLuFunctions}),
        StyleOf({csDebug}),
        StyleOf({csFileConv, csPages}),
        StyleOf({csFontEdit, csLayerSetup, csScale}),
        StyleOf({csNetEdit, csTinViewBtn}),
    };
    for (const TBrelStyle& s : styles) {
        Form->SetStyle(s);
        const TBrelStyle stored = NormalizeStyle(s);
        for (const char* name :
             {"itmSetLayer", "itmSave", "itmExport", "itmUndo", "itmDebug", "itmSelectAll", "itmDelText",
              "itmShowTin", "itmLWDisp", "itmPDF", "itmAbout", "itmInputText"})
            EXPECT_EQ(Form->Item(name)->isVisible(), StyleControlVisible(name, stored, Form->StyleContext()))
                << name << " style " << s.to_string();
        for (const char* name :
             {"sbnDelete", "sbnShowTin", "sbnDelText", "sbnEditText", "sbnMeasure", "sbnExport"}) {
            QToolButton* b = Form->Button(name);
            QToolBar* bar = qobject_cast<QToolBar*>(b->parentWidget());
            ASSERT_NE(bar, nullptr);
            QAction* holder = bar->findChild<QAction*>(QString::fromUtf8(name) + "_holder");
            ASSERT_NE(holder, nullptr) << name;
            EXPECT_EQ(holder->isVisible(), StyleControlVisible(name, stored, Form->StyleContext()))
                << name << " style " << s.to_string();
        }
    }
}

TEST_F(FormFixture, CtrlLIsInertUnderTheEmptyStyle) {
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QSignalSpy spy(Form->Item("itmSetLayer"), &QAction::triggered);
    Form->SetStyle(StyleOf({}));
    QTest::keyClick(Form.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(spy.count(), 0) << "a hidden item's shortcut does nothing";
    Form->SetStyle(StyleOf({csLayerSetup}));
    QTest::keyClick(Form.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(FormFixture, SnappingToolReceivesTheExactEndAndTheMarkerShows) {
    RegisterTestTools();
    gPicked.clear();
    Form->SetStyle(StyleOf({csLuFunctions}));
    TSnapRec snap = EmptySnapRec();
    snap.bSnap = true;
    snap.bSnapOnly = true;
    snap.bTanten = true;
    snap.bEnshin = true;
    Form->Model().SetSnapData(snap);
    Form->SnapWndChanged();
    EXPECT_EQ(Form->StatusPanel[1]->text().toStdString(), "破棄 [端/円]");
    EXPECT_TRUE(Form->sbnSnap->isChecked());

    Form->Model().ToolMgr().SetToolFlg(kSnapTestTool);
    ASSERT_NE(Form->Model().ToolMgr().CurTool(), nullptr);
    const QPoint end = At(960, 2000);
    const QPoint off = end + QPoint(-2, 2); // about 3 pixels off the end
    QTest::mouseMove(Form->PaintBox, off);
    const QImage shown = Form->GrabPaper();
    // The end-point mark: a plus with vertical arms above and below the end
    // (the line itself is horizontal), at the end and not at the cursor
    // (3 pixels above the end the hit box's top edge inverts the mark).
    EXPECT_TRUE(IsInk(shown.pixel(end + QPoint(0, 3))));
    EXPECT_TRUE(IsInk(shown.pixel(end + QPoint(0, -2))));
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, off);
    ASSERT_EQ(gPicked.size(), 1u);
    EXPECT_DOUBLE_EQ(gPicked[0].dX, 960);
    EXPECT_DOUBLE_EQ(gPicked[0].dY, 2000);
    EXPECT_EQ(gPicked[0].SnapFlg & 0xFF, kSnapEndPoint);

    // Away from every end a snap-only tool takes nothing.
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(1020, 2015));
    EXPECT_EQ(gPicked.size(), 1u);
}

TEST_F(FormFixture, HandScrollingMovesTheViewWithTheMouse) {
    TEditView& v = Form->Model().View();
    v.SetZoomDirect(400);
    v.ScrollTo(v.VvSize().iSizeZW / 2, v.VvSize().iSizeZH / 2);
    Form->DovPlot();
    int32_t h0 = 0, v0 = 0;
    v.ViewCentre(h0, v0);
    int plots = 0;
    Form->OnPlotRect = [&](const gdi::TGdiRect&) { ++plots; };
    const QPoint start(200, 150);
    QTest::mousePress(Form->PaintBox, Qt::MiddleButton, {}, start);
    ASSERT_TRUE(Form->HandScrolling());
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(-30, -20)), QPointF(), Qt::NoButton,
                     Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(Form->PaintBox, &move);
    int32_t h1 = 0, v1 = 0;
    v.ViewCentre(h1, v1);
    EXPECT_EQ(h1 - h0, 30);
    EXPECT_EQ(v1 - v0, 20);
    EXPECT_EQ(plots, 2) << "one strip per bar, no full plot";
    QTest::mouseRelease(Form->PaintBox, Qt::MiddleButton, {}, start + QPoint(-30, -20));
    EXPECT_FALSE(Form->HandScrolling());
}

TEST_F(FormFixture, WmfBlockItemOpensTheBlockDialog) {
    Form->SetStyle(StyleOf({csDebug}));
    QAction* item = Form->Item("WMF1");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isVisible());
    QString seen;
    int rows = -1;
    // The dialog is modal: it is looked at and closed once it is up.
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            seen = QString::fromLatin1(w->metaObject()->className());
            if (auto* f = dynamic_cast<TWmfForm*>(w)) {
                rows = f->ListView1 ? f->ListView1->topLevelItemCount() : -1;
                f->reject();
            }
        }
    });
    item->trigger();
    EXPECT_FALSE(seen.isEmpty()) << "a modal dialog was shown";
    EXPECT_GE(rows, 1) << "the drawing's blocks are listed";
}

TEST_F(FormFixture, ToolSetServicesAreCalledThroughTheTable) {
    TEditWindowServices& sv = EditWindowServices();
    const TEditWindowServices saved = sv;
    std::vector<int32_t> recorded;
    int repeats = 0;
    double askedWidth = 0;
    sv.SetCmdHistory = [&](IBrelInterface*, int32_t flag) { recorded.push_back(flag); };
    sv.RepeatLastCommand = [&](IBrelInterface*) { ++repeats; };
    sv.ShowPaperDialog = [&](void*, TDiskSetPaper& paper) {
        askedWidth = paper.nWidth;
        paper.nWidth = 420;
        paper.nHeight = 297;
        return true;
    };
    Form->ItemClick(20, false);
    Form->ItemClick(100, true);
    EXPECT_EQ(recorded, (std::vector<int32_t>{19, 0})) << "the flag of each command, 0 included";
    QTest::keyClick(Form.get(), Qt::Key_Space);
    EXPECT_EQ(repeats, 1) << "the space bar repeats the last command";
    Form->SetStyle(StyleOf({csLuFunctions}));
    QApplication::processEvents(); // the tool bar lays its buttons out
    ASSERT_TRUE(Form->Button("btnPaper")->isVisibleTo(Form.get()));
    QTest::mouseClick(Form->Button("btnPaper"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(askedWidth, 200) << "the dialog starts from the view's paper";
    EXPECT_DOUBLE_EQ(p_->lpViewAngle[0]->PaperSize.nWidth, 420);
    EXPECT_EQ(Form->Model().View().VvSize().iSizeW, int32_t(std::lround(420 * 96 / 25.4)))
        << "the sheet of the new paper";
    sv = saved;
}

TEST_F(FormFixture, DeferredDeletionLeavesOtherEventsAndHeldReferences) {
    const TBrelInterfaceRef ref = Form->Interface();
    ASSERT_TRUE(ref.Alive());
    // An event for another object, queued before the window goes.
    QObject other;
    int delivered = 0;
    QTimer::singleShot(0, &other, [&] { ++delivered; });
    Form.release()->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ref.Alive()) << "the window is gone";
    EXPECT_EQ(ref.Call(uint32_t(0), &IBrelInterface::GetZoomValue), 0u)
        << "a held reference answers the failure";
    EXPECT_EQ(delivered, 0) << "nothing else was dispatched by the destruction";
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 1) << "and nothing was lost";
}

TEST_F(FormFixture, KeyChordsFollowTheKeysHeldDown) {
    Form->SetStyle(StyleOf({}));
    const Qt::KeyboardModifiers both = Qt::ShiftModifier | Qt::ControlModifier;
    auto chord = [&](Qt::Key a, Qt::Key b) {
        QTest::keyPress(Form.get(), a, both);
        QTest::keyPress(Form.get(), b, both);
        QTest::keyRelease(Form.get(), b, both);
        QTest::keyRelease(Form.get(), a, both);
    };
    // The debug style comes with the third D+E chord and goes with the next.
    chord(Qt::Key_D, Qt::Key_E);
    chord(Qt::Key_D, Qt::Key_E);
    EXPECT_FALSE(Form->Style().test(csDebug));
    chord(Qt::Key_D, Qt::Key_E);
    EXPECT_TRUE(Form->Style().test(csDebug));
    EXPECT_TRUE(Form->Item("itmDebug")->isVisible());
    chord(Qt::Key_D, Qt::Key_E);
    EXPECT_FALSE(Form->Style().test(csDebug));
    // D and E pressed one after the other (not held together) are no chord.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(Form.get(), Qt::Key_D, both);
        QTest::keyClick(Form.get(), Qt::Key_E, both);
    }
    EXPECT_FALSE(Form->Style().test(csDebug));
    // H+M cycles the help mode.
    TBrelToolManager& mgr = Form->Model().ToolMgr();
    ASSERT_EQ(mgr.HelpMode(), hmNorm);
    chord(Qt::Key_H, Qt::Key_M);
    EXPECT_EQ(mgr.HelpMode(), hmCAD);
    chord(Qt::Key_H, Qt::Key_M);
    EXPECT_EQ(mgr.HelpMode(), hmLU);
    chord(Qt::Key_H, Qt::Key_M);
    EXPECT_EQ(mgr.HelpMode(), hmNorm);
}

TEST_F(FormFixture, CodeWordShowsTheHiddenItems) {
    Form->SetStyle(StyleOf({}));
    ASSERT_FALSE(Form->Item("itmPolyOpt")->isVisible());
    for (char c : std::string("ZEZIZU"))
        QTest::keyClick(Form.get(), Qt::Key(Qt::Key_A + (c - 'A')));
    EXPECT_FALSE(Form->Item("itmPolyOpt")->isVisible());
    QTest::keyClick(Form.get(), Qt::Key_Z);
    for (const char* n :
         {"itmQmb_CalcHeight", "itmZero_CalcHeight", "itmZero_RefHeightText", "itmAddPhotos", "itmPolyOpt"})
        EXPECT_TRUE(Form->Item(n)->isVisible()) << n;
}

TEST_F(FormFixture, DisplayAndSnapSettingsPersistForTheNextWindow) {
    EXPECT_FALSE(Form->BackColor()) << "white paper without a stored setting";
    const TSnapRec first = Form->Model().GetSnapData();
    EXPECT_TRUE(first.bTanten && first.bKouten) << "the default snap kinds";
    EXPECT_FALSE(first.bSnap || first.bEnshin);
    Form->Item("itmBack")->trigger();
    EXPECT_TRUE(Form->BackColor());
    Form->SetStyle(StyleOf({csLuFunctions}));
    TSnapRec snap = EmptySnapRec();
    snap.bSnap = snap.bEnshin = true;
    Form->Model().SetSnapData(snap);
    Form->SnapWndChanged();
    Form.reset();
    Form = std::make_unique<TKelAD00Form>(p_, false);
    EXPECT_TRUE(Form->BackColor());
    EXPECT_TRUE(Form->Item("itmBack")->isChecked());
    // Read where the window snaps (its snap button shows).
    EXPECT_FALSE(Form->Model().GetSnapData().bSnap);
    Form->SetStyle(StyleOf({csLuFunctions}));
    const TSnapRec again = Form->Model().GetSnapData();
    EXPECT_TRUE(again.bSnap && again.bEnshin);
    EXPECT_FALSE(again.bTanten);
}

TEST_F(FormFixture, AreaSelectionByRectangleAndPolygon) {
    Form->SetStyle(StyleOf({csLuFunctions}));
    THeaderList& sel = Form->Model().SelectList();
    // Shift-click, move, click: the rectangle over the red line only.
    const QPoint a = At(940, 1960), b = At(1060, 1975);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, Qt::ShiftModifier, a);
    ASSERT_EQ(Form->SelectMode(), TAreaSelectShape::Rectangle);
    QTest::mouseMove(Form->PaintBox, b);
    // The rubber band: dotted edges through the corners, drawn over the paper
    // (the edge through the first corner: the cursor's row has the cross-hair).
    const QImage band = Form->GrabPaper();
    const QRect r = QRect(a, b).normalized();
    int ink = 0;
    for (int x = r.left() + 2; x < r.right() - 2; ++x)
        ink += IsInk(band.pixel(x, a.y()));
    EXPECT_GT(ink, (r.width() - 4) / 4) << "dots along the edge through the first corner";
    EXPECT_LT(ink, r.width() - 4) << "dotted, not solid";
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, b);
    EXPECT_EQ(Form->SelectMode(), TAreaSelectShape::None);
    EXPECT_GE(sel.IndexOf(Red, -1), 0);
    EXPECT_LT(sel.IndexOf(Horz, -1), 0);
    EXPECT_LT(sel.IndexOf(Seven, -1), 0);

    // A polygon around the top line: three clicks and Enter.
    Form->Model().CancelSelectHeader();
    Form->SetAreaModeChoice(TAreaSelectShape::Polygon);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, Qt::ShiftModifier, At(940, 2025));
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(1060, 2025));
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(1060, 2035));
    EXPECT_EQ(Form->SelectAreaPoly().size(), 3u);
    QTest::mouseClick(Form->PaintBox, Qt::RightButton, {}, At(1060, 2035));
    EXPECT_EQ(Form->SelectAreaPoly().size(), 2u) << "a right click takes the last vertex back";
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(940, 2035));
    QTest::keyClick(Form.get(), Qt::Key_Return);
    EXPECT_EQ(Form->SelectMode(), TAreaSelectShape::None);
    EXPECT_GE(sel.IndexOf(Seven, -1), 0);
    EXPECT_LT(sel.IndexOf(Red, -1), 0);
}

// The mode panel, the apply button's rule, Ctrl at the finish, the Esc
// item, one undo step per area that changed the selection, and a rectangle
// upright on a turned screen.
TEST_F(FormFixture, AreaSelectionPanelCtrlEscAndTurnedView) {
    Form->SetStyle(StyleOf({csLuFunctions}));
    THeaderList& sel = Form->Model().SelectList();
    TUndoManager& undo = *Form->Model().GetUndoList();
    ASSERT_NE(Form->pnlSelectAreaMode, nullptr);
    EXPECT_FALSE(Form->pnlSelectAreaMode->isVisible());

    // Polygon mode chosen on the panel once it shows; two points leave the
    // apply button disabled and Enter inert.
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, Qt::ShiftModifier, At(940, 2025));
    ASSERT_EQ(Form->SelectMode(), TAreaSelectShape::Rectangle);
    EXPECT_TRUE(Form->pnlSelectAreaMode->isVisible());
    EXPECT_EQ(Form->rgpSelectModeItem[0]->text(), QStringLiteral("矩形"));
    EXPECT_TRUE(Form->rgpSelectModeItem[0]->isChecked());
    EXPECT_FALSE(Form->btnApplySelectArea->isEnabled());
    QTest::mouseClick(Form->rgpSelectModeItem[1], Qt::LeftButton);
    EXPECT_EQ(Form->SelectMode(), TAreaSelectShape::Polygon);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(1060, 2025));
    EXPECT_FALSE(Form->btnApplySelectArea->isEnabled());
    QTest::keyClick(Form.get(), Qt::Key_Return);
    EXPECT_EQ(Form->SelectMode(), TAreaSelectShape::Polygon) << "Enter does nothing with two points";
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(1060, 2035));
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(940, 2035));
    EXPECT_TRUE(Form->btnApplySelectArea->isEnabled());
    const int32_t before = undo.Count();
    QTest::mouseClick(Form->btnApplySelectArea, Qt::LeftButton);
    EXPECT_EQ(Form->SelectMode(), TAreaSelectShape::None);
    EXPECT_FALSE(Form->pnlSelectAreaMode->isVisible());
    EXPECT_GE(sel.IndexOf(Seven, -1), 0);
    EXPECT_EQ(undo.Count(), before + 1) << "one step for the area";

    // The next area starts in the mode last chosen; Ctrl at its finish
    // takes the figures out of the selection.
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, Qt::ShiftModifier, At(940, 2025));
    EXPECT_EQ(Form->SelectMode(), TAreaSelectShape::Polygon);
    Form->SetAreaModeChoice(TAreaSelectShape::Rectangle);
    EXPECT_EQ(Form->SelectMode(), TAreaSelectShape::Rectangle);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, Qt::ControlModifier, At(1060, 2035));
    EXPECT_LT(sel.IndexOf(Seven, -1), 0);
    EXPECT_EQ(undo.Count(), before + 2);

    // An area over nothing selects nothing and records nothing.
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, Qt::ShiftModifier, At(905, 2045));
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(910, 2040));
    EXPECT_EQ(undo.Count(), before + 2);

    // The Esc item leaves a running area selection and keeps the selection.
    ASSERT_TRUE(
        Form->Model().ClickSelect(int32_t(Pixel(1000, 1970).x()), int32_t(Pixel(1000, 1970).y()), 0) ||
        sel.IndexOf(Red, -1) >= 0);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, Qt::ShiftModifier, At(905, 2045));
    ASSERT_EQ(Form->SelectMode(), TAreaSelectShape::Rectangle);
    Form->Item("itmSelCancel")->trigger();
    EXPECT_EQ(Form->SelectMode(), TAreaSelectShape::None);
    EXPECT_GE(sel.IndexOf(Red, -1), 0);

    // A turned view: the rectangle's corners are a pixel rectangle upright
    // on the screen; in drawing axes they are turned with the view.
    Form->Model().View().ApplyAngle(std::numbers::pi / 6);
    Form->SettleElapsed();
    const QPoint a = At(960, 1990), b = At(1040, 2010);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, Qt::ShiftModifier, a);
    QTest::mouseMove(Form->PaintBox, b);
    const std::vector<gdi::TGdiPoint> px = Form->AreaSelectPixels(true);
    ASSERT_EQ(px.size(), 4u);
    int32_t sx = 0, sy = 0;
    Form->View().ScrollOffset(sx, sy);
    EXPECT_NEAR(px[0].x - sx, a.x(), 1);
    EXPECT_NEAR(px[0].y - sy, a.y(), 1);
    EXPECT_NEAR(px[2].x - sx, b.x(), 1);
    EXPECT_NEAR(px[2].y - sy, b.y(), 1);
    EXPECT_EQ(px[1].y, px[0].y);
    EXPECT_EQ(px[1].x, px[2].x);
    EXPECT_EQ(px[3].x, px[0].x);
    EXPECT_EQ(px[3].y, px[2].y);
    const std::vector<TPointX> world = Form->AreaSelectPolygon(true);
    EXPECT_GT(std::fabs(world[1].dY - world[0].dY), 1) << "the screen's top edge is turned in drawing axes";
    Form->CancelSelectArea();
}

// Area selection is a tool: Esc ends one half drawn, with or without a tool
// under it, and the tool it passed over is current again, hears of the
// area's selection and starts the next area with its next click.
TEST_F(FormFixture, EscEndsAnAreaSelectionHalfDrawn) {
    RegisterTestTools();
    // The debug style shows the condition selection's button.
    Form->SetStyle(StyleOf({csLuFunctions, csDebug}));
    THeaderList& sel = Form->Model().SelectList();
    TBrelToolManager& mgr = Form->Model().ToolMgr();
    ASSERT_TRUE(
        Form->Model().ClickSelect(int32_t(Pixel(1000, 1970).x()), int32_t(Pixel(1000, 1970).y()), 0) ||
        sel.IndexOf(Red, -1) >= 0);

    // Without a tool: a rectangle under way, Esc, and the selection stays.
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, Qt::ShiftModifier, At(905, 2045));
    QTest::mouseMove(Form->PaintBox, At(960, 2010));
    ASSERT_EQ(Form->SelectMode(), TAreaSelectShape::Rectangle);
    ASSERT_NE(mgr.CurTool(), nullptr) << "the area tool runs";
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    EXPECT_EQ(Form->SelectMode(), TAreaSelectShape::None);
    EXPECT_EQ(mgr.CurTool(), nullptr);
    EXPECT_FALSE(Form->pnlSelectAreaMode->isVisible());
    EXPECT_TRUE(Form->CrossVisible()) << "the cross-hair is back";
    EXPECT_GE(sel.IndexOf(Red, -1), 0) << "Esc left the area, not the selection";
    QTest::mouseMove(Form->PaintBox, At(1020, 2015));
    EXPECT_TRUE(Form->AreaSelectPixels(true).empty());

    // Over the condition selection, a tool that picks figures: a click on
    // nothing starts the area there, the tool's button stays down; a
    // polygon of two vertices, Esc, and the tool is current again.
    QToolButton* selectHead = Form->Button("sbnSelectHead");
    ASSERT_NE(selectHead, nullptr);
    ASSERT_TRUE(selectHead->isVisibleTo(Form.get()));
    QTest::mouseClick(selectHead, Qt::LeftButton);
    ASSERT_EQ(mgr.ToolFlg(), kSelectHeadTool);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(940, 2025));
    ASSERT_EQ(Form->SelectMode(), TAreaSelectShape::Rectangle);
    EXPECT_TRUE(Form->pnlSelectAreaMode->isVisible());
    EXPECT_TRUE(selectHead->isChecked()) << "the tool under the area is still the user's";
    QTest::mouseClick(Form->rgpSelectModeItem[1], Qt::LeftButton);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(1060, 2025));
    ASSERT_EQ(Form->SelectAreaPoly().size(), 2u);
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    EXPECT_EQ(Form->SelectMode(), TAreaSelectShape::None) << "Esc ends the area, not the tool under it";
    EXPECT_EQ(mgr.ToolFlg(), kSelectHeadTool) << "the tool the area passed over is current again";
    EXPECT_TRUE(selectHead->isChecked());
    EXPECT_FALSE(Form->pnlSelectAreaMode->isVisible());
    EXPECT_GE(sel.IndexOf(Red, -1), 0);

    // The tool's next click on nothing starts the next area (a polygon, as
    // last chosen); closed by Enter, it selects, and the tool hears of it.
    gSelectionNews = 0;
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(940, 2025));
    ASSERT_EQ(Form->SelectMode(), TAreaSelectShape::Polygon);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(1060, 2025));
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(1060, 2035));
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(940, 2035));
    QTest::keyClick(Form.get(), Qt::Key_Return);
    EXPECT_EQ(Form->SelectMode(), TAreaSelectShape::None);
    EXPECT_GE(sel.IndexOf(Seven, -1), 0);
    EXPECT_EQ(mgr.ToolFlg(), kSelectHeadTool);
    EXPECT_EQ(gSelectionNews, 1) << "the tool under the area hears of its selection";

    // A right click takes a vertex back; on the last one it ends the area.
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(905, 2045));
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(910, 2040));
    QTest::mouseClick(Form->PaintBox, Qt::RightButton, {}, At(910, 2040));
    EXPECT_EQ(Form->SelectAreaPoly().size(), 1u);
    QTest::mouseClick(Form->PaintBox, Qt::RightButton, {}, At(910, 2040));
    EXPECT_EQ(Form->SelectMode(), TAreaSelectShape::None);
    EXPECT_EQ(mgr.ToolFlg(), kSelectHeadTool);

    // The rules of the tool under the area hold while it runs: Ctrl+A
    // selects everything, as the condition selection allows.
    Form->Model().CancelSelectHeader();
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(905, 2045));
    ASSERT_NE(Form->SelectMode(), TAreaSelectShape::None);
    QTest::keyClick(Form.get(), Qt::Key_A, Qt::ControlModifier);
    for (THeader* h : {Horz, Vert, Red, Seven})
        EXPECT_GE(sel.IndexOf(h, -1), 0);
    mgr.AllCancel();
}

// Another tool takes over from an area selection: one chosen by its button
// and one the host program chooses (the GUI button's message), which runs
// the next click instead of the area.
TEST_F(FormFixture, AnotherToolTakesOverFromAnAreaSelection) {
    RegisterTestTools();
    Form->SetStyle(StyleOf({csLuFunctions}));
    TBrelToolManager& mgr = Form->Model().ToolMgr();
    QToolButton* zoomWindow = Form->Button("sbnZoomWnd");
    ASSERT_NE(zoomWindow, nullptr);

    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, Qt::ShiftModifier, At(905, 2045));
    ASSERT_EQ(Form->SelectMode(), TAreaSelectShape::Rectangle);
    QTest::mouseClick(zoomWindow, Qt::LeftButton);
    EXPECT_EQ(Form->SelectMode(), TAreaSelectShape::None);
    EXPECT_EQ(mgr.ToolFlg(), 16);
    EXPECT_TRUE(zoomWindow->isChecked());
    EXPECT_FALSE(Form->pnlSelectAreaMode->isVisible());
    mgr.AllCancel();

    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, Qt::ShiftModifier, At(905, 2045));
    ASSERT_EQ(Form->SelectMode(), TAreaSelectShape::Rectangle);
    Form->Model().Dispatch(EWM_SETPARAM, 203, 1);
    EXPECT_EQ(Form->SelectMode(), TAreaSelectShape::None);
    EXPECT_EQ(mgr.ToolFlg(), 21);
    EXPECT_FALSE(Form->pnlSelectAreaMode->isVisible());
    EXPECT_TRUE(Form->CrossVisible()) << "the new tool's cursor, not the area's hand";
    // The click is the new tool's point: it ends its run, nothing is selected.
    const int32_t selected = Form->Model().SelectList().Count();
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(1020, 2015));
    EXPECT_EQ(Form->SelectMode(), TAreaSelectShape::None);
    EXPECT_EQ(Form->Model().SelectList().Count(), selected);
    mgr.AllCancel();
}

// Every tool button without a caption shows a picture of its own with ink on
// it (its command's short label), no two buttons alike, instead of its
// component name cut to the button's width.
TEST_F(FormFixture, ToolButtonsWithoutACaptionShowTheirOwnPicture) {
    std::set<std::string_view> seen;
    size_t pictured = 0;
    for (const TButtonEntry& e : ToolButtonEntries()) {
        if (e.Kind == TButtonKind::Separator || !e.Caption.empty())
            continue;
        QToolButton* b = Form->Button(std::string(e.Name));
        ASSERT_NE(b, nullptr) << e.Name;
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly) << e.Name;
        const QImage img = b->icon().pixmap(20, 20).toImage();
        int ink = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ink += qAlpha(img.pixel(x, y)) > 0;
        EXPECT_GT(ink, 8) << e.Name;
        EXPECT_TRUE(seen.insert(ButtonGlyph(e.Name)).second) << e.Name << " looks like another button";
        ++pictured;
    }
    EXPECT_GT(pictured, 50u);
}
