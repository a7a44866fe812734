// The raster master's dialogs driven with QTest (offscreen) over an
// in-memory master.
#include "engine/raster/drawing/ui/RasterMasterForms.h"
#include "engine/controls/MessageDlg.h"
#include "engine/raster/drawing/tests/RasterTestSupport.h"
#include "engine/raster/drawing/ui/tests/UiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cctype>

namespace kel {
namespace {

using namespace kel::test;

// Checks the raster registration and background selection dialogs over a master held in memory,
// whose Stored pairs are a name and a path. The registration tests own their form and show it
// without blocking, so they click it directly. The selection test goes through
// ShowSelectRasterForm, which blocks, and works the dialog from a zero-delay timer. TDialogs
// records the messages and supplies the answers.
TEST(TLuRasterForm, EmptyMasterThenOneRegistrationAndTheDuplicateWarning) {
    EnsureApp();
    TDialogs dialogs;
    TMemoryRasterList m("/r/");
    TLuRasterForm f(nullptr, m);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("ラスタ図形登録"));
    // Returns the same path at each call, so the second click on Add meets a file already
    // registered.
    f.Logic.ReferRasterFile = [] { return std::string("/r/site.dov"); };
    f.InitForm();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_TRUE(f.btnAdd->isEnabled());
    EXPECT_TRUE(f.btnOK->isEnabled());
    EXPECT_TRUE(f.btnCancel->isEnabled());
    // With an empty list there is no line to edit, move or delete, so these controls are off while
    // Add, OK and Cancel work.
    for (QWidget* w : std::initializer_list<QWidget*>{f.btnInsert, f.btnDelete, f.sbnExchangeU, f.edtComment,
                                                      f.edtFileName, f.SpeedButton1})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    QTest::mouseClick(f.btnAdd, Qt::LeftButton);
    ASSERT_EQ(f.lstItemList->count(), 1);
    EXPECT_EQ(f.lstItemList->item(0)->text(), QStringLiteral("site"));
    // The field shows the path in upper case, whereas the warning further down quotes it as the
    // file choice returned it.
    EXPECT_EQ(f.edtFileName->text(), QStringLiteral("/R/SITE.DOV"));
    EXPECT_TRUE(f.btnDelete->isEnabled());
    QTest::mouseClick(f.btnAdd, Qt::LeftButton);
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0], "[/r/site.dov]は既に登録されています");
    EXPECT_EQ(f.lstItemList->count(), 1);
    // Changed and closed: the question, declined keeps the window.
    dialogs.Answer = 2;
    QTest::mouseClick(f.btnCancel, Qt::LeftButton);
    EXPECT_EQ(dialogs.Shown.size(), 2u);
    EXPECT_EQ(dialogs.Shown[1], "設定が変更されています\r\n保存せずに終了してよろしいですか？");
    EXPECT_TRUE(f.isVisible());
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(m.Stored.size(), 1u);
}

// Text typed into the name field alone does not count as a change: Cancel closes at once and the
// master keeps the old name.
TEST(TLuRasterForm, RenameOnlyInTheFieldClosesWithoutAQuestion) {
    EnsureApp();
    TDialogs dialogs;
    TMemoryRasterList m("/r/");
    m.Stored = {{"a", "/r/a.dov"}, {"b", "/r/b.dov"}};
    TLuRasterForm f(nullptr, m);
    f.InitForm();
    f.show();
    f.edtComment->setFocus();
    // Selecting the old text first makes the typed name replace it.
    f.edtComment->selectAll();
    QTest::keyClicks(f.edtComment, "renamed");
    QTest::mouseClick(f.btnCancel, Qt::LeftButton);
    EXPECT_TRUE(dialogs.Shown.empty());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(m.Stored[0].first, "a");
}

TEST(TSelectRasterForm, TickedInMasterOrder) {
    EnsureApp();
    TMemoryRasterList m("/r/");
    m.Stored = {{"a", "/r/a.dov"}, {"b", "/r/b.dov"}, {"c", "/r/c.dov"}};
    // Out of master order on purpose, and with one path the master lacks, which has to disappear
    // from the result.
    std::vector<std::string> files = {"/r/c.dov", "/x/gone.dov", "/r/a.dov"};
    QTimer::singleShot(0, [&] {
        auto* f = dynamic_cast<TSelectRasterForm*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("背景に表示するラスタ図形の選択"));
        ASSERT_EQ(f->lstRaster->count(), 3);
        EXPECT_EQ(f->lstRaster->item(1)->checkState(), Qt::Unchecked);
        // Reversing twice must restore the ticks: a and c become b, then a and c again.
        f->lstRaster->findChild<QAction*>("itmSelectRev")->trigger();
        f->lstRaster->findChild<QAction*>("itmSelectRev")->trigger();
        QTest::mouseClick(f->btnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowSelectRasterForm(nullptr, m, files));
    // The result follows the master, a before c, although c came first in the input, and the paths
    // are returned in upper case.
    EXPECT_EQ(files, (std::vector<std::string>{"/R/A.DOV", "/R/C.DOV"}));
}

} // namespace
} // namespace kel
