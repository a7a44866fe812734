// The move-step and wheel settings dialogs driven off screen, alone and
// from the edit window's setup menu: preselection and results of the step,
// the wheel setting's filling, visibility, storing on OK only, and the
// tool manager taking a confirmed setting.
#include "engine/editwin/tests/ui/FormFixture.h"
#include "engine/editwin/ui/SmallDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <functional>

using namespace kel;
using namespace kel::formtest;

namespace {

// Runs f on the modal dialog of type T once it is open.
template <class T> void OnModal(std::function<void(T&)> f) {
    QTimer::singleShot(0, [f] {
        if (auto* d = dynamic_cast<T*>(QApplication::activeModalWidget()))
            f(*d);
        else
            ADD_FAILURE() << "no modal dialog";
    });
}

void ClearStoredWheel() {
    win::SettingsStore::Default().DeleteKey("HKEY_CURRENT_USER\\" + GetAppRegKeyPath());
}

class SmallDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ClearStoredWheel();
    }
};

} // namespace

TEST_F(SmallDialogs, MovePitchPreselectionAndResults) {
    struct Case {
        int32_t pitch;
        int preselected;
    };
    const Case cases[] = {{0, 2}, {-3, 2}, {1, 0}, {4, 0}, {5, 1}, {7, 1}, {9, 1}, {10, 2}, {25, 2}};
    for (const Case& c : cases) {
        int seen = -1;
        OnModal<TKelAD94Form>([&](TKelAD94Form& d) {
            seen = d.ItemIndex();
            d.btnOK->click();
        });
        const int32_t expect[3] = {1, 5, 10};
        EXPECT_EQ(ShowMovePitchDialog(c.pitch, {}, 0, nullptr), expect[c.preselected]) << c.pitch;
        EXPECT_EQ(seen, c.preselected) << c.pitch;
    }
    // Cancel keeps the caller's value.
    OnModal<TKelAD94Form>([](TKelAD94Form& d) {
        d.SetItemIndex(0);
        d.btnCancel->click();
    });
    EXPECT_EQ(ShowMovePitchDialog(7, {}, 0, nullptr), 7);
    OnModal<TKelAD94Form>([](TKelAD94Form& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("図表の移動単位設定"));
        EXPECT_EQ(d.rgpPitch->title(), QStringLiteral("図表の移動単位"));
        QTest::mouseClick(d.rbnPitch[1], Qt::LeftButton, {}, QPoint(6, d.rbnPitch[1]->height() / 2));
        d.btnOK->click();
    });
    EXPECT_EQ(ShowMovePitchDialog(1, {}, 0, nullptr), 5);
}

TEST_F(SmallDialogs, WheelDialogDefaultsVisibilityAndStoring) {
    {
        TWheelSetupForm f(nullptr);
        f.show();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("環境設定"));
        EXPECT_EQ(f.cbxWheelMode->currentText(), QStringLiteral("表示倍率を変更する"));
        EXPECT_TRUE(f.rbnZoomMode[0]->isChecked());
        EXPECT_EQ(f.trkZoom->value(), 5);
        EXPECT_TRUE(f.trkZoom->isVisible());
        EXPECT_FALSE(f.edtZoomPitch->isVisible());
        EXPECT_EQ(f.edtZoomPitch->value(), 10);
        // The fixed pitch shows the pitch edit instead of the slider.
        QTest::mouseClick(f.rbnZoomMode[1], Qt::LeftButton, {}, QPoint(6, f.rbnZoomMode[1]->height() / 2));
        EXPECT_FALSE(f.trkZoom->isVisible());
        EXPECT_FALSE(f.lblSmall->isVisible());
        EXPECT_TRUE(f.edtZoomPitch->isVisible());
        EXPECT_TRUE(f.lblPitchUnit->isVisible());
        EXPECT_GT(f.FMinWidth, 0);
        EXPECT_EQ(f.minimumWidth(), f.FMinWidth);
    }
    // Cancel stores nothing.
    OnModal<TWheelSetupForm>([](TWheelSetupForm& d) {
        d.cbxWheelMode->setCurrentIndex(0);
        d.btnCancel->click();
    });
    EXPECT_FALSE(ShowWheelSetupDialog(nullptr, {}, 0));
    EXPECT_TRUE(ReadRegBinary("ZUROZADUZ", "WHEELINFO").empty());
    // OK stores the five bytes, which the next dialog shows.
    OnModal<TWheelSetupForm>([](TWheelSetupForm& d) {
        d.cbxWheelMode->setCurrentIndex(0);
        d.rbnZoomMode[1]->click();
        d.edtZoomPitch->setValue(250);
        d.trkZoom->setValue(8);
        d.btnOk->click();
    });
    EXPECT_TRUE(ShowWheelSetupDialog(nullptr, {}, 0));
    const std::vector<uint8_t> b = ReadRegBinary("ZUROZADUZ", "WHEELINFO");
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b, (std::vector<uint8_t>{0, 1, 250, 0, 8}));
    TWheelSetupForm again(nullptr);
    EXPECT_EQ(again.cbxWheelMode->currentIndex(), 0);
    EXPECT_TRUE(again.rbnZoomMode[1]->isChecked());
    EXPECT_EQ(again.edtZoomPitch->value(), 250);
    // A stored value of another size is ignored.
    const uint8_t four[4] = {0, 1, 2, 3};
    WriteRegBinary("ZUROZADUZ", "WHEELINFO", four, sizeof four);
    TWheelSetupForm def(nullptr);
    EXPECT_EQ(def.cbxWheelMode->currentIndex(), 1);
    EXPECT_EQ(def.trkZoom->value(), 5);
}

class SmallDialogsOnWindow : public FormFixture {};

TEST_F(SmallDialogsOnWindow, SetupMenuItemsRunTheDialogs) {
    OnModal<TKelAD94Form>([](TKelAD94Form& d) {
        EXPECT_EQ(d.ItemIndex(), 0) << "the window starts with 1 mm";
        d.SetItemIndex(2);
        d.btnOK->click();
    });
    Form->Item("itmMovePitch")->trigger();
    EXPECT_EQ(Form->Model().GetMovePitch(), 10);

    Form->Model().ToolMgr().SetWheelSettings(1, 0, 10, 5);
    OnModal<TWheelSetupForm>([](TWheelSetupForm& d) {
        d.cbxWheelMode->setCurrentIndex(0);
        d.btnOk->click();
    });
    Form->Item("itmWheelConfig")->trigger();
    EXPECT_EQ(Form->Model().ToolMgr().WheelMode(), 0) << "a confirmed setting is loaded again";
}
