#include "viewer/dialogs/ui/SaveOptionsForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

#include "engine/controls/tests/ui/WidgetApp.h"

namespace kel {
namespace {

TEST(SaveOptionsForm, FirstStartShowsTheDefaults) {
    testing::EnsureWidgetApp();
    TTeskRD01Form f;
    EXPECT_EQ(f.cbxFPS->currentText(), QStringLiteral("29.97"));
    EXPECT_EQ(f.FPS(), 29970);
    EXPECT_EQ(f.cbxSize->currentText(), QStringLiteral("640x480(VGA)(4:3)"));
    EXPECT_EQ(f.cbxBitRate->currentText(), QStringLiteral("中"));
    EXPECT_EQ(f.BitRate(), 40u);
    ASSERT_EQ(f.cbxCodec->count(), 1);
    EXPECT_EQ(f.cbxCodec->currentText(), QStringLiteral("無圧縮"));
    EXPECT_FALSE(f.barQuality->isEnabled());
    EXPECT_FALSE(f.btnConfig->isEnabled());
    EXPECT_FALSE(f.btnAbort->isEnabled());
    EXPECT_EQ(f.cbxPicSize->currentText(), QStringLiteral("現在のウィンドウサイズ"));
    EXPECT_FALSE(f.grpPicOpt->isEnabled());
    EXPECT_EQ(f.cbxPicUnit->currentText(), QStringLiteral("Pixel"));
    EXPECT_EQ(f.edtPicDPI->value(), 96);
    EXPECT_EQ(f.edtPicXSize->value(), 640);
    EXPECT_EQ(f.cbxPicLineWeight->currentText(), QStringLiteral("極細"));
    EXPECT_EQ(PictureInfoToBytes(f.PictureInfo()), PictureInfoToBytes(TSavePictureInfo{}));
}

TEST(SaveOptionsForm, MillimetresEnableTheDpiAndTwoDecimals) {
    testing::EnsureWidgetApp();
    TTeskRD01Form f;
    f.cbxPicSize->setCurrentIndex(1);
    EXPECT_TRUE(f.grpPicOpt->isEnabled());
    EXPECT_FALSE(f.edtPicDPI->isEnabled());
    f.cbxPicUnit->setCurrentIndex(1);
    EXPECT_TRUE(f.edtPicDPI->isEnabled());
    EXPECT_EQ(f.edtPicXSize->decimals(), 2);
    f.cbxPicUnit->setCurrentIndex(0);
    EXPECT_FALSE(f.edtPicDPI->isEnabled());
    EXPECT_EQ(f.edtPicXSize->decimals(), 0);
}

TEST(SaveOptionsForm, SceneFileTypeDisablesTheModelOptionsAndCodecsFollowTheType) {
    testing::EnsureWidgetApp();
    TTeskRD01Form f;
    f.SaveDlgTypeChange(3);
    EXPECT_FALSE(f.grpOutputType->isEnabled());
    EXPECT_FALSE(f.chkOutDriveLine->isEnabled());
    f.SaveDlgTypeChange(2);
    EXPECT_TRUE(f.grpOutputType->isEnabled());
    f.SetEnabledCodec(false);
    EXPECT_TRUE(f.cbxBitRate->isEnabled());
    EXPECT_FALSE(f.cbxCodec->isEnabled());
    f.SetRoadMode(false);
    EXPECT_TRUE(f.lblComment2->text().isEmpty());
}

TEST(SaveOptionsForm, SaveDialogLendsThePanelAndGivesItBack) {
    testing::EnsureWidgetApp();
    TTeskRD01Form f;
    QWidget* home = f.pnlPicture->parentWidget();
    bool sawInDialog = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        sawInDialog = f.pnlPicture->window() == dlg;
        dlg->reject();
    });
    int index = 3;
    QString name = QStringLiteral("view");
    std::vector<int> types;
    const bool ok =
        ExecuteSaveDialog(nullptr, f.pnlPicture, QStringLiteral("t"),
                          QStringLiteral("ビットマップファイル(*.bmp)|*.bmp|JPEGファイル(*.jpg)|*.jpg|"
                                         "PNGファイル(*.png)|*.png"),
                          index, QStringLiteral("JPG"), name, [&](int i) { types.push_back(i); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(sawInDialog);
    EXPECT_EQ(f.pnlPicture->parentWidget(), home);
    EXPECT_EQ(index, 3);
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), 3);
}

} // namespace
} // namespace kel
