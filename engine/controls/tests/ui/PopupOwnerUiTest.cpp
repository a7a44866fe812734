// The popup-owner rule: an ownerless popup menu opened from a control is
// owned by the control's window; a menu with an owner keeps it.
#include "engine/controls/ui/PopupOwner.h"

#include <gtest/gtest.h>

#include "WidgetApp.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace kel;
using kel::testing::WidgetTest;

namespace {

// A control that opens the menu it is given on a context-menu request.
class TMenuControl : public QWidget {
public:
    using QWidget::QWidget;
    QMenu* Menu = nullptr;

protected:
    void contextMenuEvent(QContextMenuEvent* e) override {
        if (Menu)
            Menu->popup(e->globalPos());
    }
};

} // namespace

TEST_F(WidgetTest, OwnerlessPopupMenusBelongToTheControlsWindow) {
    ASSERT_TRUE(InstallPopupOwnerRule());
    EXPECT_TRUE(InstallPopupOwnerRule()) << "a second call does nothing more";
    for (int w = 0; w < 2; ++w) {
        // Two windows: each menu goes to the window its control is in.
        QWidget form;
        form.resize(200, 100);
        auto* control = new TMenuControl(&form);
        control->setGeometry(10, 10, 80, 40);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        auto ownerless = std::make_unique<QMenu>();
        ownerless->addAction(QStringLiteral("項目"));
        control->Menu = ownerless.get();
        QContextMenuEvent ask(QContextMenuEvent::Mouse, QPoint(5, 5), control->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(control, &ask);
        ASSERT_TRUE(ownerless->isVisible()) << w;
        ASSERT_NE(ownerless->windowHandle(), nullptr);
        EXPECT_EQ(ownerless->windowHandle()->transientParent(), form.windowHandle()) << w;
        ownerless->hide();

        // A menu with an owner of its own is left alone.
        QWidget other;
        other.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
        QMenu owned(&other);
        owned.addAction(QStringLiteral("項目"));
        control->Menu = &owned;
        QApplication::sendEvent(control, &ask);
        ASSERT_TRUE(owned.isVisible());
        EXPECT_NE(owned.windowHandle()->transientParent(), form.windowHandle());
        owned.hide();
    }
    EXPECT_EQ(PopupOwnerOf(nullptr), nullptr);
}
