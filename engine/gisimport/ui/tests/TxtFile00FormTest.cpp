// The point import form driven with mouse and key events: column meanings
// chosen from the grid's drop-downs (a code stays on one column), class
// cells, the duplicate refusal, the exchange question of latitude and
// longitude, the meaning row of a long point-cloud preview in view,
// the LAS caption, cancel and OK through the import entry.
#include "engine/gisimport/ui/TxtFile00Form.h"

#include "engine/gisimport/ui/tests/FormTestRig.h"

#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/GroupBox.h"
#include "engine/controls/ui/KelGrid.h"
#include "engine/controls/ui/LabeledControls.h"
#include "engine/gisimport/LasFile.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace kel {
namespace {

using gistest::EnsureApp;
using gistest::TAnswers;

namespace fs = std::filesystem;

// A folder of the test process: ctest runs the cases of this program side
// by side, each writing files of the same names.
std::string Dir() {
    const fs::path d = fs::path(KEL_TEST_OUTPUT_DIR) / ("txtform-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d.string();
}

std::string WriteIn(const std::string& name, const std::string& text) {
    const std::string f = Dir() + "/" + name;
    std::ofstream(f, std::ios::binary) << text;
    return f;
}

struct TFormFixture : ::testing::Test {
    void SetUp() override { EnsureApp(); }
    // Loads the text as a preview and shows the form over it.
    void Open(const std::string& text, const std::string& name = "p.csv") {
        TMemoryStream m(text.data(), text.size());
        ASSERT_TRUE(data.PreLoadFromStream(m, name));
        Show();
    }
    void Show() {
        form = std::make_unique<TTxtFile00Form>(nullptr, data, choice);
        form->SetGridData();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Reads a point cloud of another program as the import does.
    void OpenLas(const std::string& file) {
        data.IsLas = true;
        ASSERT_TRUE(data.PreLoadFromFile(file));
        Show();
    }
    QWidget* GridFocus() {
        TKelGrid* g = form->XYZGrid;
        return g->InplaceEditor() && g->InplaceEditor()->isVisible()
                   ? static_cast<QWidget*>(g->InplaceEditor())
                   : static_cast<QWidget*>(g);
    }
    // Clicks the column's meaning cell, opens its drop-down with F4 and
    // takes the item Steps below the current one.
    void Choose(int col, int steps) {
        TKelGrid* g = form->XYZGrid;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, g->CellRect(col, 0).center());
        ASSERT_EQ(g->Col(), col);
        QTest::keyClick(GridFocus(), Qt::Key_F4);
        ASSERT_TRUE(g->DroppedDown());
        const Qt::Key k = steps < 0 ? Qt::Key_Up : Qt::Key_Down;
        for (int i = 0; i < std::abs(steps); ++i)
            QTest::keyClick(GridFocus(), k);
        QTest::keyClick(GridFocus(), Qt::Key_Return);
        ASSERT_FALSE(g->DroppedDown());
    }
    std::vector<std::string> RowTexts(int r) {
        std::vector<std::string> v;
        for (int c = 0; c < form->XYZGrid->ColCount(); ++c)
            v.push_back(form->XYZGrid->GetCells(c, r));
        return v;
    }
    TTxtFileData data;
    TTxtFileInChoice choice;
    std::unique_ptr<TTxtFile00Form> form;
};

TEST_F(TFormFixture, ChoosingAMeaningTakesItFromTheOtherColumn) {
    Open("No,X,Y,Z\n1,-12345.678,45678.901,12.3\n2,-12346.5,45679.25,12.5\n");
    EXPECT_EQ(data.Column, (std::vector<int32_t>{0, 2, 1, 3}));
    EXPECT_EQ(RowTexts(0), (std::vector<std::string>{"未処理", "Y座標(東)", "X座標(北)", "標高"}));
    EXPECT_EQ(RowTexts(2), (std::vector<std::string>{"1", "-12345.678", "45678.901", "12.3"}));
    EXPECT_TRUE(form->BtnOK->isEnabled());
    // Column 0 from "未処理" three down to "標高": column 3 gets "未処理".
    Choose(0, 3);
    EXPECT_EQ(data.Column, (std::vector<int32_t>{3, 2, 1, 0}));
    EXPECT_EQ(RowTexts(0), (std::vector<std::string>{"標高", "Y座標(東)", "X座標(北)", "未処理"}));
    // Taking X away from column 2 leaves no X: OK is off until it returns.
    Choose(2, -1);
    EXPECT_EQ(data.Column, (std::vector<int32_t>{3, 2, 0, 0}));
    EXPECT_FALSE(form->BtnOK->isEnabled());
    Choose(3, 1);
    EXPECT_EQ(data.Column, (std::vector<int32_t>{3, 2, 0, 1}));
    EXPECT_TRUE(form->BtnOK->isEnabled());
}

TEST_F(TFormFixture, ClassCellsAndTheClassGroups) {
    Open("1.5,2.5,3.5,2\n1.5,2.5,3.5,5\n1.5,2.5,3.5,x\n1.5,2.5,3.5,y\n");
    EXPECT_TRUE(form->cbxPCDownSample->isEnabled());
    EXPECT_FALSE(form->ComboClassSaveType->isEnabled());
    Choose(3, 7); // "未処理" to "分類コード"
    EXPECT_EQ(data.Column[3], 7);
    std::vector<std::string> cells;
    for (int r = 1; r <= 4; ++r)
        cells.push_back(form->XYZGrid->GetCells(3, r));
    EXPECT_EQ(cells, (std::vector<std::string>{"地表(2)", "高植生(5)", "x(64)", "y(65)"}));
    EXPECT_FALSE(form->cbxPCDownSample->isEnabled());
    EXPECT_TRUE(form->ComboClassSaveType->isEnabled());
    // "地表データのみ読み込む" turns off the other group.
    form->ComboClassSaveType->setCurrentIndex(1);
    EXPECT_TRUE(form->cbkClass1PCDownSample->isEnabled());
    EXPECT_FALSE(form->cbkClass2PCDownSample->isEnabled());
    form->ComboClassSaveType->setCurrentIndex(2);
    EXPECT_FALSE(form->cbkClass1PCDownSample->isEnabled());
    EXPECT_TRUE(form->cbkClass2PCDownSample->isEnabled());
    // Back to "未処理": the fields come back.
    Choose(3, -7);
    EXPECT_EQ(form->XYZGrid->GetCells(3, 3), "x");
}

TEST_F(TFormFixture, DuplicateMeaningsAreRefused) {
    Open("1.5,2.5,3.5\n1.5,2.5,3.5\n");
    data.Column = {1, 2, 1};
    form->SetGridData();
    TAnswers a;
    QTest::mouseClick(form->BtnOK, Qt::LeftButton);
    ASSERT_EQ(a.Shown.size(), 1u);
    EXPECT_EQ(a.Shown[0], "割り当てエラー\r\n列項目に「X座標(北)」が複数設定されています。");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->result(), 0);
}

TEST_F(TFormFixture, LatitudeFirstAsksForTheExchange) {
    // Default assignment: the first column Y, the second X. '35.68,139.75'
    // gives X 139.75 > Y 35.68.
    struct {
        const char* Text;
        bool Asked;
        int Reply;
        bool Swap;
    } cases[] = {
        {"35.60,139.70\n35.68,139.75\n", true, mrYes, true},
        {"35.60,139.70\n35.68,139.75\n", true, mrNo, false},
        {"139.70,35.60\n139.75,35.68\n", false, mrYes, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        data = {};
        choice = {};
        Open(c.Text);
        // Zone 9 (Tokyo) is guessed and offered once B, L is chosen.
        EXPECT_EQ(form->AxisNo(), 8);
        EXPECT_TRUE(form->rgpAxisType->isEnabled());
        EXPECT_FALSE(form->ComboAxisNo->isEnabled());
        QTest::mouseClick(form->rgpAxisType->GetButtons(1), Qt::LeftButton);
        EXPECT_EQ(form->rgpAxisType->ItemIndex(), 1);
        EXPECT_TRUE(form->ComboAxisNo->isEnabled());
        EXPECT_EQ(form->ComboAxisNo->currentIndex(), 8);
        TAnswers a;
        a.Replies = {c.Reply};
        QTest::mouseClick(form->BtnOK, Qt::LeftButton);
        EXPECT_EQ(a.Shown.size(), c.Asked ? 1u : 0u);
        if (c.Asked)
            EXPECT_EQ(
                a.Shown[0],
                "Ｘ座標とＹ座標が逆の可能性があるデータです。\r\nデータを入れ替えて、処理を行いますか？");
        EXPECT_EQ(form->result(), int(QDialog::Accepted));
        EXPECT_EQ(choice.SwapFlg, c.Swap);
        EXPECT_EQ(choice.AxisTypeIndex, 1);
        EXPECT_EQ(choice.AxisNoIndex, 8);
    }
}

// The radio groups of the middle row at the form's own size: every button
// shows its whole text inside its group and the form, nothing lies over it
// (the point under its centre is the button), and a click there takes the
// choice. The form stays within a common screen's width.
TEST_F(TFormFixture, EveryRadioButtonShowsAndTakesItsClick) {
    Open("No,X,Y,Z\n1,-12345.678,45678.901,12.3\n");
    EXPECT_LE(form->width(), 1024);
    const QRect inForm = form->rect();
    const QRect axis(form->grpAxisOption->mapTo(form.get(), QPoint()), form->grpAxisOption->size());
    EXPECT_TRUE(inForm.contains(axis)) << axis.x() << "," << axis.width() << " in " << inForm.width();
    // The datums are enabled with "B ，L → X ，Y": the system first.
    for (TKelRadioGroup* g : {form->rgUnitFlg, form->rgpAxisType, form->rgpAxisMode1, form->rgpAxisMode2}) {
        SCOPED_TRACE(g->objectName().toStdString());
        ASSERT_GE(g->ButtonCount(), 2);
        // Backwards, so that every click changes the choice.
        for (int i = g->ButtonCount() - 1; i >= 0; --i) {
            SCOPED_TRACE(i);
            QRadioButton* b = g->GetButtons(i);
            ASSERT_TRUE(b->isVisible());
            ASSERT_GT(b->width(), 0);
            EXPECT_GE(b->width(), b->sizeHint().width());
            const QRect r(b->mapTo(form.get(), QPoint()), b->size());
            EXPECT_TRUE(inForm.contains(r));
            EXPECT_TRUE(QRect(QPoint(), g->size()).contains(QRect(b->pos(), b->size())));
            const QPoint centre = r.center();
            ASSERT_EQ(form->childAt(centre), b);
            QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->mapFrom(form.get(), centre));
            EXPECT_EQ(g->ItemIndex(), i);
        }
        if (g == form->rgpAxisType) {
            QTest::mouseClick(g->GetButtons(1), Qt::LeftButton);
            ASSERT_EQ(g->ItemIndex(), 1);
            ASSERT_TRUE(form->rgpAxisMode1->isEnabled());
        }
    }
    // The zone list is usable beside them.
    EXPECT_TRUE(form->ComboAxisNo->isEnabled());
    EXPECT_GT(form->ComboAxisNo->width(), 100);
}

// A point cloud previews more lines than the grid shows: the meaning row
// stays in view, also after the preview was scrolled with the wheel, and
// is chosen there with the mouse and the keys.
TEST_F(TFormFixture, PointCloudPreviewShowsTheMeaningRow) {
    const struct {
        const char* File;
        std::vector<std::string> Heads;
    } cases[] = {
        {"d0-scan.las", {"Y座標(東)", "X座標(北)", "標高", "分類コード"}},
        {"d2-rgb.las",
         {"Y座標(東)", "X座標(北)", "標高", "R(0～255)", "G(0～255)", "B(0～255)", "分類コード"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const std::string f = std::string(KEL_SHARED_DATA_DIR) + "/laz/" + c.File;
        if (!fs::exists(f)) {
            GTEST_SKIP() << "outside test files missing: " << f;
        }
        data = {};
        choice = {};
        OpenLas(f);
        TKelGrid* g = form->XYZGrid;
        ASSERT_EQ(g->RowCount(), TTxtFileData::kPreviewLines + 1);
        EXPECT_EQ(RowTexts(0), c.Heads);
        // More lines than room: the preview scrolls, from its meaning row.
        ASSERT_GT(g->CellRect(0, g->RowCount() - 1).bottom(), g->viewport()->height());
        EXPECT_EQ(g->CellRect(0, 0).top(), 0);
        // The wheel walks the current line to the end and back.
        const QPoint at = g->CellRect(1, 3).center();
        for (int step : {-120, 120}) {
            for (int i = 0; i < g->RowCount(); ++i) {
                QWheelEvent w(at, g->viewport()->mapToGlobal(at), QPoint(), QPoint(0, step), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(g->viewport(), &w);
            }
            EXPECT_EQ(g->CellRect(0, 0).top() < 0, step < 0) << step;
        }
        // Column 2 from "標高" three up to "未処理".
        Choose(2, -3);
        EXPECT_EQ(data.Column[2], 0);
        EXPECT_EQ(g->GetCells(2, 0), "未処理");
        EXPECT_TRUE(form->BtnOK->isEnabled());
        // Column 2 back to "標高" and column 0's Y given to column 1: the
        // two coordinate columns exchange their meanings.
        Choose(2, 3);
        Choose(1, 1);
        EXPECT_EQ(RowTexts(0)[0], "X座標(北)");
        EXPECT_EQ(RowTexts(0)[1], "Y座標(東)");
        EXPECT_EQ(RowTexts(0)[2], "標高");
        EXPECT_EQ(g->CellRect(0, 0).top(), 0);
        form.reset();
    }
}

// Through the import entry: the installed form, cancelled and accepted.
template <class F> void WhenShown(std::function<void(F&)> act) {
    QTimer::singleShot(0, [act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<F*>(w); f && f->isVisible()) {
                act(*f);
                return;
            }
        ADD_FAILURE() << "form not shown";
    });
}

TEST(TxtFile00Form, CancelWritesNothingAndOkWritesTheDrawing) {
    EnsureApp();
    InstallTxtFileInForm();
    const std::string in = WriteIn("pts.csv", "1.5,2.5,3.5\n1.75,2.75,3.25\n");
    const std::string out = Dir() + "/pts.dov";
    fs::remove(out);
    WhenShown<TTxtFile00Form>([](TTxtFile00Form& f) {
        EXPECT_EQ(f.windowTitle().toStdString(), "CSVファイル読み込み設定");
        EXPECT_FALSE(f.cbxFolder->isVisible());
        QTest::mouseClick(f.BtnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(ExecTxtFileIn(in, out));
    EXPECT_FALSE(fs::exists(out));
    WhenShown<TTxtFile00Form>([](TTxtFile00Form& f) { QTest::mouseClick(f.BtnOK, Qt::LeftButton); });
    EXPECT_TRUE(ExecTxtFileIn(in, out));
    EXPECT_TRUE(fs::exists(out));
    SetTxtFileInForm({});
}

TEST(TxtFile00Form, LasFilesOpenWithTheirColumns) {
    EnsureApp();
    InstallTxtFileInForm();
    const std::string in = Dir() + "/scan.las", out = Dir() + "/scan.dov";
    {
        TFileStream f(in, fmCreate);
        const double scale[3] = {0.01, 0.01, 0.01}, offset[3] = {0, 0, 0};
        TLasWriter w(f, 3, scale, offset);
        w.Add({100.25, 200.5, 10.75, 65535, 0, 0, 2});
        w.Add({101.5, 201.25, 11.5, 255, 256, 1, 6});
        w.Finish();
    }
    fs::remove(out);
    WhenShown<TTxtFile00Form>([](TTxtFile00Form& f) {
        EXPECT_EQ(f.windowTitle().toStdString(), "LASファイル読み込み設定");
        EXPECT_EQ(f.XYZGrid->GetCells(0, 0), "Y座標(東)");
        EXPECT_EQ(f.XYZGrid->GetCells(1, 0), "X座標(北)");
        EXPECT_EQ(f.XYZGrid->GetCells(6, 0), "分類コード");
        EXPECT_EQ(f.XYZGrid->GetCells(6, 1), "地表(2)");
        EXPECT_EQ(f.XYZGrid->GetCells(6, 2), "建物(6)");
        EXPECT_EQ(f.XYZGrid->GetCells(3, 1), "255");
        EXPECT_TRUE(f.ComboClassSaveType->isEnabled());
        f.ComboClassSaveType->setCurrentIndex(3);
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(ExecTxtFileIn(in, out));
    EXPECT_TRUE(fs::exists(out));
    EXPECT_TRUE(fs::exists(Dir() + "/scan_地表以外.dov"));
    SetTxtFileInForm({});
}

} // namespace
} // namespace kel
