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
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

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

// The picture panel's note on the line width: its two lines break between
// words, never inside "ワイヤーフレーム", and each line fits the panel.
TEST(SaveOptionsForm, TheLineWidthNoteBreaksBetweenWords) {
    testing::EnsureWidgetApp();
    TTeskRD01Form f;
    for (const bool road : {true, false}) {
        SCOPED_TRACE(road ? "road" : "railway");
        f.SetRoadMode(road);
        const QString one = f.lblComment1->text(), two = f.lblComment2->text();
        const QString word = QStringLiteral("ワイヤーフレーム");
        EXPECT_TRUE(one.contains(word) || two.contains(word))
            << one.toStdString() << " / " << two.toStdString();
        EXPECT_EQ((one + two).toStdString(), road ? "※線幅 ： 法面エッジ、又は、ワイヤーフレーム表示時の線幅"
                                                  : "※線幅 ： ワイヤーフレーム表示時の線幅");
        f.pnlPicture->adjustSize();
        for (const QLabel* l : {f.lblComment1, f.lblComment2})
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), f.pnlPicture->width());
    }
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

// The save dialog's file list in detail: a folder's type reads "フォルダー",
// a file's its extension and "ファイル", and the type and date columns are
// wide enough for their texts.
TEST(SaveOptionsForm, TheFileListNamesTypesInJapaneseAndShowsWholeDates) {
    testing::EnsureWidgetApp();
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kel_savelist_" + std::to_string(::getpid()));
    fs::create_directories(dir / "図面");
    { std::ofstream(dir / "view.png") << "x"; }
    TTeskRD01Form f;
    QString folderType, fileType, problem;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg) {
            problem = "no dialog";
            return;
        }
        auto* tree = dlg->findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* model = tree ? qobject_cast<QAbstractItemModel*>(tree->model()) : nullptr;
        if (!tree || !model) {
            dlg->reject();
            problem = "no file list";
            return;
        }
        // The list fills as the folder is read.
        (void)QTest::qWaitFor([&] { return model->rowCount(tree->rootIndex()) >= 2; }, 5000);
        QTest::qWait(100);
        for (int r = 0; r < model->rowCount(tree->rootIndex()); ++r) {
            const QModelIndex name = model->index(r, 0, tree->rootIndex());
            const QString type = model->index(r, 2, tree->rootIndex()).data().toString();
            if (name.data().toString() == QStringLiteral("図面"))
                folderType = type;
            if (name.data().toString() == QStringLiteral("view.png"))
                fileType = type;
            for (const int c : {2, 3}) {
                const QString text = model->index(r, c, tree->rootIndex()).data().toString();
                if (tree->columnWidth(c) < tree->fontMetrics().horizontalAdvance(text) + 4)
                    problem = "column " + QString::number(c) + " clips " + text;
            }
        }
        dlg->reject();
    });
    int index = 3;
    QString name = QString::fromStdString((dir / "view").string());
    ExecuteSaveDialog(nullptr, f.pnlPicture, QStringLiteral("t"),
                      QStringLiteral("PNGファイル(*.png)|*.png|JPEGファイル(*.jpg)|*.jpg"), index,
                      QStringLiteral("png"), name);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    EXPECT_EQ(folderType.toStdString(), "フォルダー");
    EXPECT_EQ(fileType.toStdString(), "PNG ファイル");
    fs::remove_all(dir);
}

} // namespace
} // namespace kel
