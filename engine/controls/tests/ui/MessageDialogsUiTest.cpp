#include "engine/controls/ui/MessagePump.h"
#include "engine/controls/ui/QtMessageDialogs.h"

#include <gtest/gtest.h>

#include "WidgetApp.h"

#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace kel;
using kel::testing::WidgetTest;

namespace {
struct MessageFormTest : WidgetTest {
    std::unique_ptr<TMessageForm> Form(const TMessageRequest& r) {
        return std::unique_ptr<TMessageForm>(TQtMessageDialogs::CreateForm(r));
    }
};
} // namespace

TEST_F(MessageFormTest, ButtonsOfTheMessageBoxFlags) {
    TMessageRequest r;
    MessageBoxFlagsToDialog(0x4001, r.DlgType, r.Buttons);
    auto f = Form(r);
    EXPECT_EQ(f->ButtonCount(), 3);
    EXPECT_NE(f->Button(mbOK), nullptr);
    EXPECT_NE(f->Button(mbCancel), nullptr);
    EXPECT_NE(f->Button(mbHelp), nullptr);
    // The question icon maps to a dialog without an icon.
    MessageBoxFlagsToDialog(0x24, r.DlgType, r.Buttons);
    auto q = Form(r);
    EXPECT_EQ(q->findChild<QWidget*>("Image"), nullptr);
    EXPECT_EQ(q->ButtonCount(), 2);
}

TEST_F(MessageFormTest, NoCancelButtonIgnoresEscape) {
    TMessageRequest r;
    r.Buttons = {mbYes, mbNo, mbCancel};
    r.NoCancelButton = true;
    auto f = Form(r);
    EXPECT_EQ(f->CancelButton(), nullptr);
    f->show();
    QTest::keyClick(f.get(), Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());
    r.NoCancelButton = false;
    auto g = Form(r);
    EXPECT_EQ(g->CancelButton(), g->Button(mbCancel));
    r.Buttons = {mbYes, mbNo};
    auto h = Form(r); // no Cancel: No acts on Escape
    EXPECT_EQ(h->CancelButton(), h->Button(mbNo));
}

TEST_F(MessageFormTest, ExecReturnsTheButtonsResultAndTakesTheWindowCaption) {
    TQtMessageDialogs dialogs;
    QWidget owner;
    owner.setWindowTitle("図面編集");
    owner.setGeometry(100, 100, 400, 300);
    owner.show();
    TMessageRequest r;
    r.Owner = &owner;
    r.Buttons = {mbYes, mbNo};
    r.UseWindowCaption = true;
    r.Placement = TMessagePlacement::OwnerWorkArea;
    QString caption;
    QTimer::singleShot(0, [&] {
        auto* f = dynamic_cast<TMessageForm*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        caption = f->windowTitle();
        f->Button(mbNo)->click();
    });
    EXPECT_EQ(dialogs.ShowMessage(r), mrNo);
    EXPECT_EQ(caption, "図面編集");
}

TEST_F(MessageFormTest, PlacementOverOwnerWorkAreaAndInvalidOwner) {
    QWidget owner;
    QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    owner.setGeometry(avail.x() + 100, avail.y() + 100, 400, 300);
    owner.show();
    TMessageRequest r;
    r.Owner = &owner;
    r.Placement = TMessagePlacement::OwnerWorkArea;
    auto f = Form(r);
    QRect fr = owner.frameGeometry();
    EXPECT_EQ(f->x(), fr.x() + fr.width() / 2 - f->width() / 2);
    EXPECT_EQ(f->y(), fr.y() + fr.height() / 2 - f->height() / 2);
    // A pointer that is no widget: no owner, default position.
    int notAWidget = 0;
    r.Owner = &notAWidget;
    EXPECT_EQ(OwnerWidget(r.Owner), nullptr);
    EXPECT_EQ(Form(r)->parentWidget(), nullptr);
}

TEST_F(MessageFormTest, CentreWindowClampsToTheMonitor) {
    QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget ref, win;
    ref.setGeometry(screen.x(), screen.y() + 100, 300, 200);
    win.resize(400, 100);
    ref.show();
    dwaCenterWindow(&ref, &win, false);
    EXPECT_EQ(win.x(), screen.x()); // not 50 pixels left of the monitor
    QPoint before = win.pos();
    dwaMoveToMonitorOf(&ref, &win, true); // same monitor: stays
    EXPECT_EQ(win.pos(), before);
}

TEST_F(WidgetTest, PaintPumpDropsClicksDeferredPumpKeepsThem) {
    QPushButton button("b");
    button.resize(50, 20);
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    auto postClick = [&] {
        QPoint c(10, 10);
        QCoreApplication::postEvent(&button,
                                    new QMouseEvent(QEvent::MouseButtonPress, c, button.mapToGlobal(c),
                                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(&button,
                                    new QMouseEvent(QEvent::MouseButtonRelease, c, button.mapToGlobal(c),
                                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    };
    postClick();
    dwaProcessPaintMessages();
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0);
    postClick();
    ProcessMessagesDeferred([](QObject*, QEvent* e) {
        return e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonRelease;
    });
    EXPECT_EQ(clicks, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, PumpsRefuseClosingOtherWindows) {
    QWidget data;
    data.show();
    ResetCloseRequested();
    QCoreApplication::postEvent(&data, new QCloseEvent);
    dwaProcessMessages_Progress();
    EXPECT_TRUE(data.isVisible());
    EXPECT_TRUE(CloseRequestedDuringPump());
    ResetCloseRequested();
}
