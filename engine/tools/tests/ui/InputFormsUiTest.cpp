// The small input forms driven by keys and clicks off screen.
#include <gtest/gtest.h>

#include "engine/editwin/EditCommands.h"
#include "engine/render/PlotSwitches.h"
#include "engine/tools/InputForms.h"
#include "engine/tools/ui/InputForms.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using namespace kel;

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "tools_ui_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Left to the process's end: destroying it after the tests' statics
    // fails on the input devices.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Runs f on the active modal dialog once the event loop is running.
template <class F> void WhenShown(F f) {
    QTimer::singleShot(0, [f] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            f(d);
    });
}

class ToolFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        SetPlotTextFactor(1.0);
    }
};

} // namespace

TEST_F(ToolFormsTest, NewTextRefusesBlanksAndKeepsItsSettings) {
    WriteInputTextSettings({2, 3.5, 0});
    {
        TLuInputTextForm f;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("文字作成"));
        EXPECT_EQ(f.edtHeight->value(), 3.5);
        QStringList warned;
        f.Warn = [&](const QString& s) { warned << s; };
        f.SetLayers({{"道路", 4}, {"水路", 9}});
        EXPECT_EQ(f.LayerNo(), 4) << "entry 0 first";
        f.SetLayerNo(9);
        EXPECT_EQ(f.cbxLayer->currentIndex(), 1);
        f.show();
        QTest::keyClicks(f.Edit1, "   ");
        QTest::mouseClick(f.btnOK, Qt::LeftButton);
        ASSERT_EQ(warned.size(), 1);
        EXPECT_EQ(warned[0], QStringLiteral("文字を一文字以上入力して下さい"));
        EXPECT_TRUE(f.isVisible()) << "the form stays";
        QTest::keyClicks(f.Edit1, "a ");
        QTest::mouseClick(f.btnOK, Qt::LeftButton);
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(f.Edit1->text(), QStringLiteral("   a ")) << "used as typed";
    }
    {
        TLuInputTextForm f;
        f.edtHeight->setValue(7.25);
        f.reject();
    }
    EXPECT_EQ(ReadInputTextSettings().Height, 7.25) << "Cancel stores the new height as well";
}

TEST_F(ToolFormsTest, RouteDimensionTextsInTwoLines) {
    TKelAD90Form f;
    f.SetBottomString("下1\n下2");
    EXPECT_EQ(f.edtBottom1->text(), QStringLiteral("下1"));
    EXPECT_EQ(f.edtBottom2->text(), QStringLiteral("下2"));
    EXPECT_EQ(f.BottomString(), "下1\r\n下2");
    f.SetTopString("上");
    EXPECT_EQ(f.TopString(), "上\r\n");
    f.show();
    f.edtTop1->setFocus();
    QTest::keyClick(f.edtTop1, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.edtTop2) << "Enter moves on";
    EXPECT_TRUE(f.isVisible()) << "and does not close the form";
}

TEST_F(ToolFormsTest, ParallelDimensionColourPanel) {
    TKelAD91Form f;
    f.SetColorNo(256);
    EXPECT_EQ(f.pnlColor->text(), QStringLiteral("BYLAYER"));
    f.SetColorNo(3);
    EXPECT_TRUE(f.pnlColor->text().isEmpty());
    EXPECT_EQ(f.ColorNo(), 3);
}

TEST_F(ToolFormsTest, FactorPreviewAndCancel) {
    WriteFontPreview(true);
    int redraws = 0;
    double seen = 0;
    WhenShown([&](QDialog* d) {
        auto* fact = d->findChild<QDoubleSpinBox*>("edtFact");
        fact->setValue(200);
        emit fact->editingFinished();
        seen = GetPlotTextFactor();
        QTest::mouseClick(d->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    });
    double factor = -1;
    EXPECT_FALSE(ShowInputFactForm(
        nullptr, factor, [&] { ++redraws; }, 0));
    EXPECT_EQ(seen, 2.0) << "texts drawn at double size while previewing";
    EXPECT_EQ(factor, 0);
    EXPECT_EQ(GetPlotTextFactor(), 1.0);
    EXPECT_EQ(redraws, 2) << "the preview, then the normal size again";

    WriteFontPreview(false);
    redraws = 0;
    WhenShown([&](QDialog* d) {
        d->findChild<QDoubleSpinBox*>("edtFact")->setValue(50);
        QTest::mouseClick(d->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    EXPECT_TRUE(ShowInputFactForm(
        nullptr, factor, [&] { ++redraws; }, 0));
    EXPECT_EQ(factor, 0.5);
    EXPECT_EQ(redraws, 0) << "no preview drawing";
}

TEST_F(ToolFormsTest, RegisteredFormsFillTheWindowsDialogTable) {
    EditDialogServices() = TEditDialogServices{};
    RegisterToolForms();
    TEditDialogServices& sv = EditDialogServices();
    ASSERT_TRUE(sv.InputText && sv.EditTwoStrings && sv.EditParaDimTexts && sv.InputFact);
    WhenShown([](QDialog* d) {
        d->findChild<QLineEdit*>("edtTop1")->setText(QStringLiteral("A"));
        QTest::mouseClick(d->findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
    });
    TTwoStringArgs a{"x\r\ny", "z"};
    EXPECT_TRUE(sv.EditTwoStrings(nullptr, a));
    EXPECT_EQ(a.Upper, "A\r\ny");
    EXPECT_EQ(a.Lower, "z\r\n");
    EditDialogServices() = TEditDialogServices{};
}
