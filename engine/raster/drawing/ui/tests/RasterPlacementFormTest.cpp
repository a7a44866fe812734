// The raster placement window driven with QTest and wheel events
// (offscreen): fitting on load, wheel and button zoom steps with the view
// history, the zoom window, and a registration through the adjust dialog.
#include "engine/raster/drawing/ui/RasterPlacementForm.h"
#include "engine/controls/MessageDlg.h"
#include "engine/raster/KelDib.h"
#include "engine/raster/drawing/RasterDrawing.h"
#include "engine/raster/drawing/ui/tests/UiTestSupport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace kel {
namespace {

using namespace kel::test;

namespace fs = std::filesystem;

// Drives the placement window over a small 24-bit raster that TDrawing writes to a temporary
// folder and deletes at the end of its scope. The folder carries the process id, so test processes
// running side by side do not share files, and TDrawing has to outlive any loading or saving of
// its file. Loading fits the raster to the window, so the zoom tests set the view to 100%
// themselves and call PlotScreen to bring that to the widgets.
struct TDrawing {
    fs::path Dir = fs::temp_directory_path() / ("kel_placementform_" + std::to_string(::getpid()));
    std::string File;
    TDrawing(int w, int h) {
        fs::create_directories(Dir);
        TKelDib img;
        CreateDIB(img, w, h, 24);
        for (int x = 0; x < w; ++x)
            img.SetPixel(x, 0, 0xFF0000);
        File = (Dir / "scan.dov").string();
        WriteImageDrawing(img, File, "");
    }
    ~TDrawing() {
        // The overload with an error code does not throw on a file system error, which would end
        // the program in a destructor.
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }
};

// Sends the event directly and returns after it is handled, so labels can be checked right away. A
// delta of 120 is one notch of a common wheel.
void Wheel(QWidget* w, QPoint at, int delta) {
    QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// The zoom goes from 100 to 135 with a notch, to 130 with the button, back to 135 with undo and to
// 100 with a notch the other way.
TEST(TKelDib00Form, WheelAndButtonsStepTheMagnification) {
    EnsureApp();
    TDrawing d(400, 300);
    TMemoryRegStore reg;
    TKelDib00Form f(nullptr, reg);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    ASSERT_TRUE(f.LoadDovFile(d.File));
    EXPECT_TRUE(f.windowTitle().endsWith(QString::fromStdString(d.File).toUpper()));
    EXPECT_EQ(f.stInfo->text(), QStringLiteral("元ラスタ情報:400×300[Pixel] / 24[bit]"));
    // Set to 100 % and step with the wheel.
    f.View.SetZoom(1);
    // SetZoom changes only the view; the label and the undo button follow with this call.
    f.PlotScreen();
    EXPECT_EQ(f.lblZoom->text(), QStringLiteral("100%"));
    EXPECT_FALSE(f.sbnZoomUndo->isEnabled());
    Wheel(f.Image, QPoint(10, 10), 120);
    EXPECT_EQ(f.lblZoom->text(), QStringLiteral("135%"));
    EXPECT_TRUE(f.sbnZoomUndo->isEnabled());
    EXPECT_FALSE(f.Shown().isNull());
    QTest::mouseClick(f.sbnZoomDown, Qt::LeftButton);
    EXPECT_EQ(f.lblZoom->text(), QStringLiteral("130%"));
    QTest::mouseClick(f.sbnZoomUndo, Qt::LeftButton);
    EXPECT_EQ(f.lblZoom->text(), QStringLiteral("135%"));
    Wheel(f.Image, QPoint(10, 10), -120);
    EXPECT_EQ(f.lblZoom->text(), QStringLiteral("100%"));
    // A raster smaller than the view: no scroll bars.
    f.View.SetZoom(0.5);
    f.PlotScreen();
    // At 0.5 the 400×300 raster takes 200×150 pixels, which fits into the window in both
    // directions.
    EXPECT_FALSE(f.HScroll->isEnabled());
    EXPECT_FALSE(f.VScroll->isEnabled());
}

TEST(TKelDib00Form, ZoomWindowNeedsTwoDistinctCorners) {
    EnsureApp();
    TDrawing d(400, 300);
    TMemoryRegStore reg;
    TKelDib00Form f(nullptr, reg);
    f.show();
    ASSERT_TRUE(f.LoadDovFile(d.File));
    f.View.SetZoom(1);
    f.PlotScreen();
    QTest::mouseClick(f.sbnZoomWnd, Qt::LeftButton);
    QTest::mouseClick(f.Image, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(f.Image, Qt::LeftButton, {}, QPoint(10, 60)); // same column: nothing
    EXPECT_EQ(f.lblZoom->text(), QStringLiteral("100%"));
    // The first corner at (10,10) is still waiting, so the next click can complete the rectangle.
    EXPECT_TRUE(f.View.FMouseDowned);
    QTest::mouseClick(f.Image, Qt::LeftButton, {}, QPoint(110, 60));
    EXPECT_FALSE(f.View.FMouseDowned);
    // The rectangle from (10,10) to (110,60) has width and height, so this time the zoom changes.
    EXPECT_NE(f.lblZoom->text(), QStringLiteral("100%"));
    QTest::mouseClick(f.Image, Qt::RightButton, {}, QPoint(20, 20)); // ends the mode
    EXPECT_FALSE(f.sbnZoomWnd->isChecked());
}

// Registers two points 100 pixels apart on one row as 10 units apart in the second coordinate, so
// a pixel stands for 0.1 unit. The second coordinate grows to the right along the row, which is
// why the reported rotation is 0.
TEST(TKelDib00Form, RegisteredThroughTheAdjustDialog) {
    EnsureApp();
    TDialogs dialogs;
    TDrawing d(400, 300);
    TMemoryRegStore reg;
    TKelDib00Form f(nullptr, reg);
    f.show();
    ASSERT_TRUE(f.LoadDovFile(d.File));
    f.View.SetZoom(1);
    f.PlotScreen();
    QTest::mouseClick(f.sbnSetGrid, Qt::LeftButton);
    TKelDib01Form* a = f.Adjust();
    ASSERT_TRUE(a->isVisible());
    EXPECT_EQ(a->windowTitle(), QStringLiteral("座標設定(２点の座標を指定)"));
    // The button turns on the pick mode through the form's host interface; the next click on the
    // image delivers the pixel and ends the mode.
    QTest::mouseClick(a->BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(f.View.Fxyflg);
    // (A null point would mean the widget's centre to QTest.)
    QTest::mouseClick(f.Image, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_FALSE(f.View.Fxyflg);
    EXPECT_EQ(a->edtPixX1->text(), QStringLiteral("1"));
    QTest::mouseClick(a->BitBtn2, Qt::LeftButton);
    QTest::mouseClick(f.Image, Qt::LeftButton, {}, QPoint(101, 1));
    EXPECT_EQ(a->edtPixX2->text(), QStringLiteral("101"));
    a->edtNewX1->setText("1000");
    a->edtNewY1->setText("2000");
    a->edtNewX2->setText("1000");
    a->edtNewY2->setText("2010");
    QTest::mouseClick(a->btnExec, Qt::LeftButton);
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0], "調整回転角 = 0.000000");
    EXPECT_TRUE(f.View.MDibz.PosFlg());
    EXPECT_TRUE(f.View.Modified);
    // Once registered, the raster can only be reverted, so the two buttons have changed places.
    EXPECT_FALSE(f.sbnSetGrid->isEnabled());
    EXPECT_TRUE(f.orgBtn->isEnabled());
    EXPECT_FALSE(a->isVisible());
    QTest::mouseMove(f.Image, QPoint(5, 5));
    EXPECT_TRUE(f.stPosition->text().startsWith(QStringLiteral("実座標=(")));
    // Closing asks; Yes saves the drawing, which loads back registered.
    f.DataComment = "走査図";
    // Drops the rotation message, so the question about saving is the first entry.
    dialogs.Shown.clear();
    dialogs.Answer = 6;
    // Rejecting runs through done(), where the modified window asks its question; the answer 6
    // saves.
    f.reject();
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0], "ファイル名:" + d.File + "\r\nコメント:走査図\r\n\r\n保存しますか？");
    EXPECT_FALSE(f.isVisible());
    // A second window reads the saved file, so the checks below see what was written and not the
    // first window's state.
    TKelDib00Form g(nullptr, reg);
    ASSERT_TRUE(g.LoadDovFile(d.File));
    EXPECT_TRUE(g.View.MDibz.PosFlg());
    // The second coordinate of the second point, entered above as 2010.
    const double e2 = g.View.MDibz.Data().RealPos[1][1];
    EXPECT_DOUBLE_EQ(e2, 2010);
    EXPECT_FALSE(g.View.Modified);
}

} // namespace
} // namespace kel
