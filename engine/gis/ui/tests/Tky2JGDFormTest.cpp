// The datum and zone dialog, driven with mouse and key events.
#include "engine/gis/ui/Tky2JGDForm.h"

#include "engine/controls/ui/GroupBox.h"
#include "engine/controls/ui/LabeledControls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace kel {
namespace {

void EnsureApp() {
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "kel_gis_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// Runs `act` on the dialog once it is shown modally.
void WhenShown(std::function<void(TTky2JGDForm&)> act) {
    QTimer::singleShot(0, [act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<TTky2JGDForm*>(w); f && f->isVisible()) {
                act(*f);
                return;
            }
        ADD_FAILURE() << "dialog not shown";
    });
}

} // namespace

TEST(Tky2JGDForm, OpensOnTheGivenValuesAndOkKeepsThem) {
    EnsureApp();
    std::uint8_t datum = 2, zone = 9;
    WhenShown([](TTky2JGDForm& f) {
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8("座標系の選択"));
        EXPECT_EQ(f.rgAxisSet->ItemIndex(), 0);
        EXPECT_EQ(f.rgAxisSet->GetButtons(0)->text(), QString::fromUtf8("日本測地系(JGD2011)"));
        EXPECT_EQ(f.cbxAxisNo->count(), 19);
        EXPECT_EQ(f.cbxAxisNo->currentText(), QString::fromUtf8("９:関東地方(小笠原諸島を除く)・福島県"));
        EXPECT_EQ(f.Panel2->text(),
                  QString::fromUtf8("※出力可能な図形は、直線・円弧・ポリライン・ポリゴン。"));
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowTky2JGDForm(nullptr, datum, zone));
    EXPECT_EQ(datum, 2);
    EXPECT_EQ(zone, 9);
}

TEST(Tky2JGDForm, ChoiceByMouseAndKeys) {
    EnsureApp();
    std::uint8_t datum = 1, zone = 3;
    WhenShown([](TTky2JGDForm& f) {
        EXPECT_EQ(f.rgAxisSet->ItemIndex(), 1);
        EXPECT_EQ(f.cbxAxisNo->currentIndex(), 2);
        QTest::mouseClick(f.rgAxisSet->GetButtons(2), Qt::LeftButton);
        f.cbxAxisNo->setFocus();
        QTest::keyClick(f.cbxAxisNo, Qt::Key_Down);
        QTest::keyClick(f.cbxAxisNo, Qt::Key_Down);
        QTest::keyClick(&f, Qt::Key_Return);
    });
    EXPECT_TRUE(ShowTky2JGDForm(nullptr, datum, zone));
    EXPECT_EQ(datum, 0); // the Tokyo datum
    EXPECT_EQ(zone, 5);
}

TEST(Tky2JGDForm, CancelKeepsValuesButSavesTheControls) {
    EnsureApp();
    std::uint8_t datum = 2, zone = 9;
    WhenShown([](TTky2JGDForm& f) {
        QTest::mouseClick(f.rgAxisSet->GetButtons(1), Qt::LeftButton);
        f.cbxAxisNo->setCurrentIndex(16);
        QTest::mouseClick(f.BtnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(ShowTky2JGDForm(nullptr, datum, zone));
    EXPECT_EQ(datum, 2);
    EXPECT_EQ(zone, 9);
    // A new dialog restores what was left in the cancelled one.
    TTky2JGDForm again;
    EXPECT_EQ(again.rgAxisSet->ItemIndex(), 1);
    EXPECT_EQ(again.cbxAxisNo->currentIndex(), 16);
}

} // namespace kel
