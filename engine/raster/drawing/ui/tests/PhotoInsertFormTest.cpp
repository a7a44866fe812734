// The aerial-photo insert form driven with QTest (offscreen): first use,
// the file page's refusals, and the tile page's coordinate-system refusal.
#include "engine/raster/drawing/ui/PhotoInsertForm.h"
#include "engine/controls/MessageDlg.h"
#include "engine/raster/drawing/tests/RasterTestSupport.h"
#include "engine/raster/drawing/ui/tests/UiTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace kel {
namespace {

using namespace kel::test;

// Drives the photo insert form with simulated clicks and keys and checks its labels, buttons and
// messages. Lambdas take the place of the form's hooks for the file choice, the coordinate system
// dialog and the tile download; they count calls or give fixed answers. TDialogs gathers the
// message texts in Shown. Both tests fill Logic first and call DispData to bring it to the widgets
// before showing the form.
void ClickTab(TLuPhotoForm& f, int i) {
    QTabBar* bar = f.PageControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
}

// Follows one user through the tile page: refused in Web Mercator, then given another coordinate
// system, then accepted.
TEST(TLuPhotoForm, FirstUseAndTheTilePagesRefusal) {
    EnsureApp();
    TDialogs dialogs;
    TMemoryValueCache cache;
    TLuPhotoForm f(nullptr, nullptr);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("航空写真を挿入"));
    f.Logic.FCSInfo = CS(csWebMercator, 0);
    f.Logic.LoadValueCache(cache);
    f.DispData();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_EQ(f.PageControl1->currentIndex(), 0);
    // The file page has no file yet; the tile page needs none, so the same button is enabled
    // there.
    EXPECT_FALSE(f.btnOK->isEnabled());
    EXPECT_EQ(f.edtStateText->text(), QStringLiteral("座標系変換なし / 画像縮小率 100.000% / 256色に減色"));
    ClickTab(f, 1);
    EXPECT_EQ(f.PageControl1->currentIndex(), 1);
    EXPECT_TRUE(f.btnOK->isEnabled());
    EXPECT_EQ(f.cbxTileImg->count(), 1);
    EXPECT_FALSE(f.cbxTileImg->isEnabled());
    EXPECT_EQ(f.EditZoomLv->value(), 15);
    // Web Mercator has about 156543.03 m per pixel at level 0 and halves it with each level:
    // divided by 2^15 that is 4.78, and by 2^16 it is 2.39, as expected after the step up.
    EXPECT_EQ(f.LabelResolution->text(), QStringLiteral("解像度 約    4.78m / px"));
    EXPECT_TRUE(f.chkClearPhoto->isChecked());
    EXPECT_TRUE(f.chkQuantColor->isChecked());
    EXPECT_EQ(f.edtStateText2->text(), QStringLiteral("Webメルカトル"));
    int downloads = 0;
    // The counter shows that the refusal comes before the download: it is still 0 after the first
    // OK and 1 after the second.
    f.MakeTileImgDov = [&] {
        ++downloads;
        return true;
    };
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    // ASSERT rather than EXPECT, since the next line would otherwise index an empty list.
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0], "現設定では地理院タイル参照を実行できません\r\n"
                                "図面の座標系を「JGD2011/JGD2000/日本測地系」に設定してください");
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(downloads, 0);
    f.CoordSystemDialog = [](QWidget*, TLuCSInfo& cs) {
        // The new system goes back through the reference, and true stands for a dialog closed with
        // OK.
        cs = CS(csJGD2011, 9);
        return true;
    };
    QTest::mouseClick(f.btnCSInfo, Qt::LeftButton);
    EXPECT_EQ(f.edtStateText2->text(), QStringLiteral("JGD2011 9系"));
    f.EditZoomLv->setFocus();
    QTest::keyClick(f.EditZoomLv, Qt::Key_Up);
    EXPECT_EQ(f.LabelResolution->text(), QStringLiteral("解像度 約    2.39m / px"));
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    EXPECT_EQ(downloads, 1);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // The level stepped in the spin box from 15 to 16 has arrived in the stored settings.
    EXPECT_EQ(f.Logic.FTileImgConfig.ZoomLv, 16);
}

TEST(TLuPhotoForm, FilePageRefusals) {
    EnsureApp();
    TDialogs dialogs;
    TLuPhotoForm f(nullptr, nullptr);
    f.Logic.FCSInfo = CS(csNone, 0);
    // Asking for a conversion while the drawing has no coordinate system is the conflict that is
    // refused first.
    f.Logic.FPhotoConfig.IsTranslateCS = true;
    int asked = 0;
    f.ReferRasterFile = [&](std::string& file, bool& placed) {
        ++asked;
        file = "/photos/scan.png";
        // A file without a placement: the form then offers the adjustment, and OK, though enabled,
        // is refused until that is done.
        placed = false;
        return true;
    };
    f.DispData();
    f.show();
    QTest::mouseClick(f.btnChange, Qt::LeftButton);
    EXPECT_EQ(asked, 0); // refused before any file dialog
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    // rfind from position 0 tests only the beginning of the message, so the rest of its text is
    // left open.
    EXPECT_EQ(dialogs.Shown[0].rfind("現設定では座標系変換を実行できません", 0), 0u);
    f.Logic.FCSInfo = CS(csJGD2011, 9);
    QTest::mouseClick(f.btnChange, Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.edtFileName->text(), QStringLiteral("/photos/scan.png"));
    EXPECT_FALSE(f.btnPhotoConfig->isEnabled());
    EXPECT_TRUE(f.btnAdjust->isEnabled());
    EXPECT_TRUE(f.btnOK->isEnabled());
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    ASSERT_EQ(dialogs.Shown.size(), 2u);
    EXPECT_EQ(dialogs.Shown[1], "座標調整していない為、決定できません");
    EXPECT_TRUE(f.isVisible());
}

} // namespace
} // namespace kel
