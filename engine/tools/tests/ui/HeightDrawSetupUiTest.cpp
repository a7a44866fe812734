// The section drawing settings dialog driven off screen over a private
// user folder: the paper row of an unknown size, the cell rules, styles
// for a selection across a line and a text row, and the standard values.
#include <gtest/gtest.h>

#include "engine/tools/ui/HeightDrawSetup.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>

using namespace kel;
namespace fs = std::filesystem;

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "tools_ui_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = QApplication::instance() ? static_cast<QApplication*>(QApplication::instance())
                                                        : new QApplication(argc, argv);
    return *app;
}

template <class F> void WhenShown(F f) {
    QTimer::singleShot(0, [f] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            f(static_cast<TLuHDrawSetup*>(d));
    });
}

class HeightDrawSetup : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        Root = fs::temp_directory_path() / ("kel-hds-" + std::to_string(::getpid()));
        fs::remove_all(Root);
        fs::create_directories(Root / "kel/TeskLu");
        setenv("XDG_DATA_HOME", Root.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        fs::remove_all(Root);
    }
    fs::path Root;
};

} // namespace

TEST_F(HeightDrawSetup, CellRulesStylesAndPaper) {
    TLuMstFile m;
    m.LuPaperInfo()->nPaperIdx = 0; // A0: not offered
    const bool ok = ShowLuHDrawSetup(nullptr, m, true, [](TLuHDrawSetup& f) {
        f.ChooseStyle = [](int, TLineStyle& s) {
            s = {3, 6};
            return true;
        };
        WhenShown([](TLuHDrawSetup* f) {
            EXPECT_EQ(f->cbxPaper->currentIndex(), 1); // the A4 row
            ASSERT_EQ(f->GridDrawInfo->rowCount(), 8);
            EXPECT_EQ(f->GridDrawInfo->cellWidget(0, 3), nullptr); // a line row has no font
            f->GridDrawInfo->item(3, 2)->setText("0");             // text size 0
            EXPECT_EQ(f->GridDrawInfo->item(3, 2)->text(), QStringLiteral("0.1"));
            f->GridDrawInfo->item(1, 2)->setText("-0.3"); // a line width
            EXPECT_EQ(f->GridDrawInfo->item(1, 2)->text(), QStringLiteral("0.3"));
            f->GridDrawInfo->item(0, 2)->setText("0");
            EXPECT_EQ(f->GridDrawInfo->item(0, 2)->text(), QStringLiteral("0"));
            f->GridDrawInfo->item(4, 5)->setText("9");
            EXPECT_EQ(f->GridDrawInfo->item(4, 5)->text(), QStringLiteral("6"));
            f->GridPitch->item(0, 0)->setText("-5");
            EXPECT_EQ(f->GridPitch->item(0, 0)->text(), QStringLiteral("5"));
            // A selection across a line row and a text row.
            f->GridDrawInfo->setCurrentCell(2, 1);
            f->GridDrawInfo->selectionModel()->select(
                QItemSelection(f->GridDrawInfo->model()->index(2, 1), f->GridDrawInfo->model()->index(3, 1)),
                QItemSelectionModel::Select);
            QTest::mouseClick(f->sbnRef, Qt::LeftButton);
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
        });
    });
    ASSERT_TRUE(ok);
    const TLuxDrawInfo& d = *m.LuDrawInfo();
    EXPECT_EQ(+m.LuPaperInfo()->nPaperIdx, 4);
    EXPECT_EQ(+d.Items[3].fSize, 0.1f);
    EXPECT_EQ(+d.Items[1].fSize, 0.3f);
    EXPECT_EQ(+d.Items[4].nSKeta, 6);
    EXPECT_EQ(+d.HPitch, 5);
    for (int k : {2, 3}) {
        EXPECT_EQ(+d.Items[k].nStyle, 3);
        EXPECT_EQ(+d.Items[k].nColor, 6);
    }
    EXPECT_EQ(+d.Items[0].nColor, 7);
    EXPECT_TRUE(AnsiField(d.Items[3].szFontName, 64) ==
                AnsiField(TLuMstFile::DefaultDrawInfo().Items[3].szFontName, 64));
}

TEST_F(HeightDrawSetup, StandardValuesAndCancel) {
    TLuMstFile stored;
    stored.LuDrawInfo()->LPitch = 25;
    stored.SaveToFile();
    TLuMstFile m;
    const auto before = m.Items(__LUMST_DRAWINFO__);
    const bool ok = ShowLuHDrawSetup(nullptr, m, false, [](TLuHDrawSetup&) {
        WhenShown([](TLuHDrawSetup* f) {
            EXPECT_EQ(f->GridDrawInfo->rowCount(), 5);
            QTest::mouseClick(f->btnLoadDefault, Qt::LeftButton);
            EXPECT_EQ(f->GridPitch->item(0, 1)->text(), QStringLiteral("25"));
            f->GridPitch->item(0, 0)->setText("2");
            QTest::mouseClick(f->btnSaveDefault, Qt::LeftButton);
            QTest::mouseClick(f->btnCancel, Qt::LeftButton);
        });
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(m.Items(__LUMST_DRAWINFO__), before); // Cancel leaves the master
    TLuMstFile saved;
    saved.LoadFromFile();
    EXPECT_EQ(+saved.LuDrawInfo()->HPitch, 2);
    EXPECT_EQ(+saved.LuDrawInfo()->LPitch, 25);
}
