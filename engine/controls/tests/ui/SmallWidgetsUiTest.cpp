#include "engine/controls/ui/OwnedForm.h"
#include "engine/controls/ui/SmallWidgets.h"

#include <gtest/gtest.h>

#include "UserTyping.h"
#include "WidgetApp.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

using namespace kel;
using kel::testing::WidgetTest;

namespace {
// An owner that counts the wheel turns and keys it receives.
struct Owner : QWidget {
    int wheels = 0;
    std::vector<int> keys;
    void wheelEvent(QWheelEvent* e) override {
        ++wheels;
        e->accept();
    }
    void keyPressEvent(QKeyEvent* e) override {
        keys.push_back(e->key() | static_cast<int>(e->modifiers()));
        e->accept();
    }
};

void Wheel(QWidget* target, QPoint pos) {
    QWheelEvent e(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}
} // namespace

TEST_F(WidgetTest, OwnedFormNeedsAWidgetOwner) {
    QObject notAWidget;
    try {
        TOwnedForm f(&notAWidget);
        FAIL();
    } catch (const EOwnedFormError& e) {
        EXPECT_EQ(std::string(e.what()), "<.Create>\r\n AOwnerがTWincontrolじゃない");
    }
    EXPECT_EQ(OwnedFormRegistry().FormCount(), 0u);
}

TEST_F(WidgetTest, OwnersListedWhileTheyOwnForms) {
    Owner owner;
    auto* a = new TOwnedForm(&owner);
    auto* b = new TOwnedForm(&owner);
    EXPECT_TRUE(a->isWindow());
    EXPECT_EQ(a->parentWidget(), &owner);
    EXPECT_TRUE(OwnedFormRegistry().IsOwner(&owner));
    delete a;
    EXPECT_TRUE(OwnedFormRegistry().IsOwner(&owner));
    b->EndOwnedMode();
    EXPECT_FALSE(OwnedFormRegistry().IsOwner(&owner));
    EXPECT_EQ(b->parentWidget(), nullptr);
    delete b;
}

TEST_F(WidgetTest, WheelAndShortcutsGoToTheOwner) {
    Owner owner;
    TOwnedForm f(&owner);
    f.resize(100, 100);
    Wheel(&f, {10, 10});
    EXPECT_EQ(owner.wheels, 1); // etAllPass
    f.SetCommonEventPass(etNCPass);
    Wheel(&f, {10, 10});
    EXPECT_EQ(owner.wheels, 1); // over the tool window: its own
    Wheel(&f, {500, 10});
    EXPECT_EQ(owner.wheels, 2);
    f.SetCommonEventPass(etNone);
    Wheel(&f, {500, 10});
    EXPECT_EQ(owner.wheels, 2);
    auto* edit = new QLineEdit(&f);
    ASSERT_TRUE(kel::testing::ActivateWindowOf(&f));
    edit->setFocus();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&f, &del);
    EXPECT_TRUE(owner.keys.empty()); // Delete with a control of the form focused stays
    QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QApplication::sendEvent(&f, &undo);
    ASSERT_EQ(owner.keys.size(), 1u);
    EXPECT_EQ(owner.keys[0], Qt::Key_Z | Qt::ControlModifier);
    f.SetPassShortCuts(false);
    QApplication::sendEvent(&f, &undo);
    EXPECT_EQ(owner.keys.size(), 1u);
}

TEST_F(WidgetTest, TransparentPanelPaintsNothingAndTakesArrows) {
    QWidget host;
    host.resize(100, 100);
    auto* panel = new TPanelEx(&host);
    EXPECT_TRUE(panel->Transparent());
    panel->resize(50, 50);
    QImage before(50, 50, QImage::Format_ARGB32);
    before.fill(Qt::red);
    QImage img = before;
    panel->render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(img.pixelColor(25, 25), QColor(Qt::red));
    panel->SetTransparent(false);
    panel->render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_NE(img.pixelColor(25, 25), QColor(Qt::red));
    std::vector<int> keys;
    panel->OnKeyDown = [&](int k) { keys.push_back(k); };
    auto* other = new QPushButton(&host);
    (void)other;
    ASSERT_TRUE(kel::testing::ActivateWindowOf(&host));
    panel->setFocus();
    QTest::keyClick(panel, Qt::Key_Down);
    QTest::keyClick(panel, Qt::Key_Left);
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Down, Qt::Key_Left}));
    EXPECT_TRUE(panel->hasFocus());
}

TEST_F(WidgetTest, CheckImagesAreSharedAndFive) {
    const auto& a = CheckStateImages();
    const auto& b = CheckStateImages();
    EXPECT_EQ(&a, &b);
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(a[1].size(), QSize(16, 16));
    EXPECT_NE(a[1].toImage(), a[2].toImage()); // unchecked and checked differ
}

TEST_F(WidgetTest, FormServices) {
    QWidget form;
    form.setObjectName("TestForm");
    form.setFixedSize(400, 300);
    SetFormSizeable(&form);
    EXPECT_EQ(form.size(), QSize(400, 300));
    EXPECT_NE(form.minimumSize(), form.maximumSize());
    try {
        SetFormSizeable(&form);
        FAIL();
    } catch (const EKelError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("TestFormのBorderStyleは、既にリサイズ可能です", 0), 0u);
    }
    auto* panel = new QWidget(&form);
    auto* button = new QPushButton(panel);
    int panelSignals = 0, buttonClicks = 0;
    QObject::connect(panel, &QObject::objectNameChanged, [&] { ++panelSignals; });
    QObject::connect(button, &QPushButton::clicked, [&] { ++buttonClicks; });
    TBlockedSignals held = dwaDisableEvents(panel, true);
    panel->setObjectName("p");
    button->click();
    EXPECT_EQ(panelSignals, 1); // the root keeps its handlers
    EXPECT_EQ(buttonClicks, 0);
    dwaRestoreEvents(held);
    button->click();
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_EQ(ScaleByParentForm(&form, 10), 10); // no parent form
}

TEST_F(WidgetTest, FocusKeptAcrossDisableAndCursorStack) {
    QWidget form;
    auto* edit = new QLineEdit(&form);
    new QLineEdit(&form);
    ASSERT_TRUE(kel::testing::ActivateWindowOf(&form));
    edit->setFocus();
    bool had = false;
    EnableControlKeepFocus(had, edit, false);
    EXPECT_TRUE(had);
    EXPECT_FALSE(edit->isEnabled());
    EnableControlKeepFocus(had, edit, true);
    EXPECT_TRUE(edit->hasFocus());
    dwaPushCursor(Qt::WaitCursor);
    dwaPushCursor(Qt::WaitCursor);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    dwaPopCursor();
    dwaPopCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    dwaPopCursor(); // unbalanced: ignored
}
