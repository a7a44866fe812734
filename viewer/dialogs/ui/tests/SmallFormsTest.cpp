#include "viewer/dialogs/ui/SmallForms.h"

#include "UiTestSupport.h"
#include "viewer/dialogs/ui/FormHelpers.h"
#include <QMenu> // KelGrid.h needs the whole class

#include "engine/controls/tests/ui/KelGridFit.h"
#include "engine/controls/ui/KelGrid.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace kel;
using namespace kel::test;

namespace {
struct SmallFormsTest : ::testing::Test {
    TRecordedMessages msgs;
    void SetUp() override { EnsureApp(); }
};
} // namespace

TEST_F(SmallFormsTest, PauseDialogDefaultsAndStationPause) {
    std::vector<TDrivePauseInfo> added;
    TTeskRD1GForm f(nullptr);
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("一時停止位置の追加"));
    f.Init(0, 2, 345.5, [&](const TDrivePauseInfo& p) { added.push_back(p); });
    EXPECT_EQ(f.edtName->text(), QString::fromUtf8("(新規)1"));
    EXPECT_TRUE(f.rbYes->isChecked());
    EXPECT_EQ(f.edtTime->value(), 3.0);
    EXPECT_EQ(f.edtAngleL->value(), 30.0);
    EXPECT_EQ(f.edtAngleL->maximum(), 180.0);
    EXPECT_EQ(f.cmbMode->itemText(2), QString::fromUtf8("首振り(右→左)"));
    EXPECT_FALSE(f.RvinShown());

    f.edtName->setText("");
    f.OkClick();
    ASSERT_EQ(msgs.Shown.size(), 1u);
    EXPECT_EQ(msgs.Shown[0].Msg, "名称が未設定です");
    EXPECT_TRUE(added.empty());

    f.edtName->setText("P1");
    f.cmbMode->setCurrentIndex(1);
    f.edtTime->setValue(5.25);
    f.rbNo->setChecked(true);
    f.OkClick();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].Name, "P1");
    EXPECT_EQ(added[0].RouteIdx, 2);
    EXPECT_EQ(added[0].Sta, 345.5);
    EXPECT_EQ(added[0].Mode, 1);
    EXPECT_EQ(added[0].Time, 5.25);
    EXPECT_FALSE(added[0].EnableFlg);
}

TEST_F(SmallFormsTest, IntersectionPauseAndCancel) {
    int calls = 0;
    EXPECT_FALSE(AddRvinPause(nullptr, {}, 0, [&](const TDrivePauseInfo&) { ++calls; }));
    std::vector<TDrivePauseInfo> added;
    WhenShown([] {
        auto* f = static_cast<TTeskRD1GForm*>(QApplication::activeModalWidget());
        EXPECT_TRUE(f->RvinShown());
        EXPECT_EQ(f->edtName->text(), QString::fromUtf8("(新規)3"));
        f->cmbRvinName->setCurrentIndex(1);
        f->cmbStopPosition->setCurrentIndex(1);
        f->btnOK->click();
    });
    EXPECT_TRUE(AddRvinPause(nullptr, {"交差点A", "交差点B"}, 2,
                             [&](const TDrivePauseInfo& p) { added.push_back(p); }));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].RvinName, "交差点B");
    EXPECT_EQ(added[0].RouteIdx, 1);
    EXPECT_EQ(added[0].Sta, 0);
    WhenShown([] { static_cast<TTeskRD1GForm*>(QApplication::activeModalWidget())->btnCancel->click(); });
    EXPECT_FALSE(
        AddRvinPause(nullptr, {"交差点A"}, 0, [&](const TDrivePauseInfo& p) { added.push_back(p); }));
    EXPECT_EQ(added.size(), 1u);
    EXPECT_EQ(calls, 0);
}

TEST_F(SmallFormsTest, PartnerChoice) {
    WriteFormInt("TTeskRD14Form", "Division", 0);
    std::int32_t idx = 5, div = 5;
    EXPECT_FALSE(SelectPartnerWindow(nullptr, {}, idx, div));
    EXPECT_EQ(idx, -1);
    EXPECT_EQ(div, 0);
    ASSERT_EQ(msgs.Shown.size(), 1u);
    EXPECT_EQ(msgs.Shown[0].Msg, "起動中のVelmarが存在しません");
    EXPECT_EQ(msgs.Shown[0].Caption, "情報");

    EXPECT_TRUE(SelectPartnerWindow(nullptr, {"A", "B"}, idx, div, [](TTeskRD14Form& f) {
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8("2画面走行を行うVelmarの選択"));
        EXPECT_EQ(f.lstOpRoad->currentRow(), 0);
        EXPECT_EQ(f.Division(), 0);
        WhenShown([&f] {
            f.lstOpRoad->setCurrentRow(1);
            f.SetDivision(3);
            f.btnOK->click();
        });
    }));
    EXPECT_EQ(idx, 1);
    EXPECT_EQ(div, 3);
    EXPECT_FALSE(SelectPartnerWindow(nullptr, {"A"}, idx, div, [](TTeskRD14Form& f) {
        EXPECT_EQ(f.Division(), 3); // the split chosen last time
        WhenShown([&f] { f.btnCancel->click(); });
    }));
    EXPECT_EQ(idx, -1);
}

TEST_F(SmallFormsTest, ViewSettingsClampOnOkAndKeepOnCancel) {
    struct {
        const char* angle;
        const char* dist;
        double deg;
        int d;
    } cases[] = {{"0.5", "0", 1, 1}, {"200", "100000", 180, 99999}, {"60", "1500", 60, 1500}};
    for (const auto& c : cases) {
        double a = 0.7;
        std::int32_t d = 800;
        EXPECT_TRUE(ShowViewSettings(nullptr, a, d, [&](TTeskRD04Form& f) {
            EXPECT_EQ(f.windowTitle(), QString::fromUtf8("視界設定"));
            EXPECT_EQ(f.gridValue->GetCells(1, 2), "800");
            WhenShown([&f, &c] {
                f.gridValue->SetCells(1, 1, c.angle);
                f.gridValue->SetCells(1, 2, c.dist);
                // Leaving the cells runs the check.
                CheckViewSettingsCell(*f.gridValue, 1, 1);
                f.btnOK->click();
            });
        }));
        EXPECT_NEAR(a * 180 / kPi, c.deg, 1e-9) << c.angle;
        EXPECT_EQ(d, c.d) << c.dist;
    }
    double a = 0.7;
    std::int32_t d = 800;
    EXPECT_FALSE(ShowViewSettings(nullptr, a, d, [](TTeskRD04Form& f) {
        WhenShown([&f] {
            f.gridValue->SetCells(1, 1, "5");
            f.btnCancel->click();
        });
    }));
    EXPECT_EQ(a, 0.7);
    EXPECT_EQ(d, 800);
}

// The titles and values of the grid and the buttons' captions shown whole.
TEST_F(SmallFormsTest, ViewSettingsShowsItsTextsWhole) {
    double a = kPi;
    std::int32_t d = 99999;
    EXPECT_FALSE(ShowViewSettings(nullptr, a, d, [](TTeskRD04Form& f) {
        WhenShown([&f] {
            EXPECT_EQ(f.gridValue->GetCells(0, 2), "視界距離[m]");
            const std::vector<std::string> cells = uitest::CutGridCells(*f.gridValue);
            std::string cut;
            for (const std::string& c : cells)
                cut += c + "\n";
            EXPECT_EQ(cut, "");
            EXPECT_EQ(uitest::CutCaptionText(&f), "");
            QTest::keyClick(&f, Qt::Key_Escape);
        });
    }));
}

TEST_F(SmallFormsTest, ViewSettingsChecksCellLeftByClick) {
    TTeskRD04Form f(nullptr);
    FillViewSettingsGrid(*f.gridValue, 1.0, 100);
    f.gridValue->FocusCell(1, 1, true);
    f.gridValue->OnClick();
    f.gridValue->SetCells(1, 1, "0.5");
    f.gridValue->FocusCell(1, 2, true);
    f.gridValue->OnClick();
    EXPECT_EQ(f.gridValue->GetCells(1, 1), "1.00");
    // A paste into the distance is checked at once.
    f.gridValue->SetCells(1, 2, "100000");
    f.gridValue->OnGridClipboardEvent(maPaste, TGridRect{1, 2, 1, 2});
    EXPECT_EQ(f.gridValue->GetCells(1, 2), "99999");
}

TEST_F(SmallFormsTest, KeyHelpWindow) {
    TTeskRD03Form f(nullptr);
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("視点移動ショートカットキー"));
    EXPECT_TRUE(f.Memo1->isReadOnly());
    EXPECT_EQ(f.Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(f.Memo1->toPlainText().toUtf8().toStdString(), KeyHelpText());
}
