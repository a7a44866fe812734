// The figure property window's colour and line-style buttons, wired to the
// edit window's dialogs as the tool's window is made: the colour dialog of
// the exchange services, the line-style dialog driven while it is open.
#include <gtest/gtest.h>

#include "engine/editwin/EditExchange.h"
#include "engine/glview/ui/LineSetUpDlg.h"
#include "engine/tools/LuToolForms.h"
#include "engine/tools/ui/HeightToolForms.h"
#include "engine/tools/ui/Lin00Dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace kel;

namespace {

// The executable's other cases may have made the application already.
QApplication& App() {
    if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *a;
    static int argc = 1;
    static char name[] = "lin00_dialog_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

struct ColourDialogCall {
    int32_t Start = -1;
    bool ByLayer = false;
    int32_t Help = -1;
};

} // namespace

TEST(Lin00Dialogs, ColourButtonOpensTheColourDialogWithTheLayerChoice) {
    App();
    QWidget owner;
    owner.show();
    TLuLin00Form f(&owner);
    WireLin00Dialogs(&f);
    std::vector<ColourDialogCall> calls;
    int32_t answer = 3;
    auto saved = EditExchangeServices().SxfColorDialog;
    EditExchangeServices().SxfColorDialog = [&](int32_t& colour, bool byLayer, uintptr_t, int32_t help) {
        calls.push_back({colour, byLayer, help});
        const bool changed = colour != answer;
        colour = answer;
        return changed;
    };
    QTest::mouseClick(f.sbnColor, Qt::LeftButton);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Start, 7) << "a hatched colour opens at 7";
    EXPECT_TRUE(calls[0].ByLayer);
    EXPECT_EQ(calls[0].Help, 0);
    EXPECT_EQ(f.ColorNo(), 3);
    // The layer's colour chosen: 256, shown as "画層に従う".
    answer = 256;
    QTest::mouseClick(f.sbnColor, Qt::LeftButton);
    EXPECT_EQ(calls.back().Start, 3);
    EXPECT_EQ(f.ColorNo(), 256);
    EXPECT_EQ(f.Image1->text(), QStringLiteral("画層に従う"));
    // Confirming the same number changes nothing.
    QTest::mouseClick(f.sbnColor, Qt::LeftButton);
    EXPECT_EQ(f.ColorNo(), 256);
    EditExchangeServices().SxfColorDialog = {};
    QTest::mouseClick(f.sbnColor, Qt::LeftButton);
    EXPECT_EQ(f.ColorNo(), 256) << "without the SXF module the button does nothing";
    EditExchangeServices().SxfColorDialog = saved;
}

TEST(Lin00Dialogs, LineStyleButtonTakesTheStyleConfirmedInTheDialog) {
    App();
    QWidget owner;
    owner.show();
    TLuLin00Form f(&owner);
    WireLin00Dialogs(&f);
    // Choose the third line kind and confirm; then open again and cancel.
    int32_t chosen = -1;
    QString title;
    auto drive = [&](bool ok) {
        QTimer::singleShot(0, [&, ok] {
            auto* dlg = dynamic_cast<TLineSetUpDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            title = dlg->pnlTitle->text();
            if (ok) {
                dlg->Line[2]->click();
                chosen = dlg->GetLineStyle().nStyle;
                dlg->BitBtn1->click();
            } else {
                dlg->BitBtn2->click();
            }
        });
    };
    drive(true);
    QTest::mouseClick(f.sbnLineStyle, Qt::LeftButton);
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(f.LineStyle(), chosen);
    EXPECT_EQ(title, QStringLiteral("線種設定"));
    drive(false);
    QTest::mouseClick(f.sbnLineStyle, Qt::LeftButton);
    EXPECT_EQ(f.LineStyle(), chosen) << "cancelled: unchanged";
}
