#include "engine/controls/ui/DblSpinEdit.h"
#include "engine/controls/ui/KelEdit.h"
#include "engine/controls/ui/LabeledControls.h"

#include <gtest/gtest.h>

#include "UserTyping.h"
#include "WidgetApp.h"

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <numbers>

using namespace kel;

namespace {
struct EditForm : kel::testing::WidgetTest {
    std::unique_ptr<QWidget> formPtr;
    QWidget* form = nullptr;
    QLineEdit* other = nullptr;
    void SetUp() override {
        WidgetTest::SetUp();
        formPtr = std::make_unique<QWidget>();
        form = formPtr.get();
        form->resize(400, 300);
        other = new QLineEdit(form);
        other->move(0, 250);
    }
    void Show() { ASSERT_TRUE(kel::testing::ActivateWindowOf(form)); }
    void Focus(QWidget* w) {
        w->setFocus();
        QApplication::processEvents();
    }
    void Type(QWidget* w, const QString& s) { kel::testing::TypeInto(w, s); }
};
double Deg(double d) {
    return d * std::numbers::pi / 180.0;
}
} // namespace

TEST_F(EditForm, TypedTextIsLimitedAndReformattedWhenLeft) {
    auto* e = new TDblEdit(form);
    e->resize(120, 22);
    e->EditStyle().SetSKeta(3);
    e->SetMin(0);
    e->SetMax(10);
    Show();
    Type(e, "12.34");
    EXPECT_EQ(e->Value(), 10.0); // read while typing
    Focus(other);
    EXPECT_EQ(e->text(), "10.000");
    EXPECT_EQ(e->Value(), 10.0);
    // Enter with raNormal reads the text too.
    e->SetRetKeyAlign(raNormal);
    Type(e, "-3");
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(e->Value(), 0.0);
    EXPECT_EQ(e->text(), "0.000");
}

// Tabbing into a field and typing replaces what it showed, in every kind of
// value edit; a click into it places the caret instead.
TEST_F(EditForm, TabbingInSelectsTheTextSoThatTypingReplacesIt) {
    auto* dbl = new TDblEdit(form);
    dbl->EditStyle().SetSKeta(6);
    auto* sta = new TStaEdit(form);
    sta->EditStyle().SetSKeta(6);
    auto* deg = new TDegEdit(form);
    deg->EditStyle().SetDegStyle(esDMS);
    struct Case {
        TKelEdit* edit;
        double shown;
        QString typed;
        double expected;
    };
    const Case cases[] = {
        {dbl, 120.0, "250", 250.0}, // "120.000000" while shown
        {sta, 120.0, "250", 250.0},
        {deg, Deg(12.5), "30", Deg(30)},
    };
    int y = 0;
    for (const Case& c : cases) {
        c.edit->setGeometry(0, y, 200, 22);
        y += 30;
    }
    Show();
    for (const Case& c : cases) {
        c.edit->SetValue(c.shown);
        Type(c.edit, c.typed);
        QTest::keyClick(c.edit, Qt::Key_Tab);
        EXPECT_NEAR(c.edit->Value(), c.expected, 1e-9) << c.edit->metaObject()->className();
    }
    dbl->SetValue(120);
    QTest::mouseClick(dbl, Qt::LeftButton, {}, QPoint(4, 11));
    ASSERT_TRUE(dbl->hasFocus());
    EXPECT_FALSE(dbl->hasSelectedText());
    // Switched off, entering keeps the text unselected.
    dbl->SetAutoSelect(false);
    kel::testing::TypeInto(dbl, "5");
    EXPECT_EQ(dbl->text(), "120.0000005");
}

TEST_F(EditForm, EnterWithTabAlignMovesFocusOn) {
    auto* e = new TDblEdit(form);
    Show();
    Type(e, "7");
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_FALSE(e->hasFocus());
    EXPECT_EQ(e->Value(), 7.0);
}

TEST_F(EditForm, ValueDoesNotDependOnTheFieldWidth) {
    auto* e = new TDblEdit(form);
    e->resize(30, 22); // room for a few digits only
    Show();
    e->SetValue(1234567890.0);
    EXPECT_EQ(e->text(), "");
    EXPECT_EQ(e->Value(), 1234567890.0);
    EXPECT_EQ(e->IntValue(), 1234567890);
    Focus(e);
    Focus(other); // entering and leaving without typing keeps the value
    EXPECT_EQ(e->Value(), 1234567890.0);
    e->resize(300, 22);
    EXPECT_EQ(e->text(), "1234567890");
    e->resize(30, 22);
    EXPECT_EQ(e->Value(), 1234567890.0);
}

TEST_F(EditForm, OnChangedFiresOnceForOneChange) {
    auto* e = new TDblEdit(form);
    int calls = 0;
    double old = -1;
    e->OnChanged = [&](TKelEdit*, double o) {
        ++calls;
        old = o;
    };
    e->SetValue(5);
    e->SetValue(5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(old, 0.0);
}

TEST_F(EditForm, AngleEditShowsAnotherFormWhileFocused) {
    auto* e = new TDegEdit(form);
    e->resize(200, 22);
    e->EditStyle().SetDegStyle(esKjDMS);
    e->EditStyle().SetSKeta(1);
    Show();
    e->SetValue(Deg(12 + 5 / 60.0 + 9.5 / 3600.0));
    EXPECT_EQ(e->text(), "12度05分09.5秒");
    EXPECT_EQ(e->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    Focus(e);
    EXPECT_EQ(e->text(), "12-05-09.5");
    EXPECT_EQ(e->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    e->SetRetKeyAlign(raNormal);
    QTest::keyClicks(e, "12-30");
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_NEAR(e->Value(), Deg(12.5), 1e-12);
    Focus(other);
    EXPECT_EQ(e->text(), "12度30分00.0秒");
}

TEST_F(EditForm, StationEditWithBreak) {
    auto* e = new TStaEdit(form);
    e->resize(200, 22);
    e->EditStyle().SetPitch(20);
    e->BreakSta().SetCount(1);
    e->BreakSta().SetBrkDat(0, {100.0, 150.0});
    Show();
    e->SetValue(120);
    EXPECT_EQ(e->text(), "8+10");
    Type(e, "8+10");
    Focus(other);
    EXPECT_DOUBLE_EQ(e->Value(), 120.0);
}

TEST_F(EditForm, DropDownListChoosesAndEscapeKeeps) {
    auto* e = new TDblEdit(form);
    e->resize(120, 22);
    e->SetKelEditType(keComboBox);
    ASSERT_NE(e->Button(), nullptr);
    for (double v : {1.0, 2.0, 3.0, 4.0, 5.0})
        e->ValueList().Add(v);
    e->SetDropDownCount(3);
    Show();
    Focus(e);
    QTest::keyClick(e, Qt::Key_F4);
    ASSERT_TRUE(e->ListVisible());
    int item = e->List()->sizeHintForRow(0);
    EXPECT_EQ(e->List()->height(), 3 * item + 2 * e->List()->frameWidth());
    EXPECT_TRUE(e->hasFocus());
    QTest::keyClick(e, Qt::Key_Down);
    QTest::keyClick(e, Qt::Key_Down);
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->Value(), 2.0);
    QTest::keyClick(e, Qt::Key_F4);
    QTest::keyClick(e, Qt::Key_Down);
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->Value(), 2.0);
    e->SetKelEditType(keNorm);
    EXPECT_EQ(e->Button(), nullptr);
}

TEST_F(EditForm, PasteInsertsOnlyTheFirstCell) {
    auto* e = new TDblEdit(form);
    Show();
    Focus(e);
    QApplication::clipboard()->setText("4\tb\r\nc");
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e->text(), "4");
    Focus(other);
    EXPECT_EQ(e->Value(), 4.0);
}

TEST_F(EditForm, SpinStepsWithinLimits) {
    auto* e = new TDblSpinEdit(form);
    e->EditStyle().SetSKeta(1);
    e->SetMin(0);
    e->SetMax(10);
    e->SetValue(9.5);
    int changed = 0, clicks = 0;
    e->OnChanged = [&](TKelEdit*, double) { ++changed; };
    e->OnUpDownClick = [&](TDblSpinEdit*, TUDBtnType) { ++clicks; };
    e->UpDown()->UpButton()->click();
    EXPECT_EQ(e->Value(), 10.0);
    e->UpDown()->UpButton()->click();
    EXPECT_EQ(e->Value(), 10.0);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(e->UpDown()->Position(), 0);
    e->UpDown()->DownButton()->click();
    EXPECT_EQ(e->Value(), 9.0);
}

TEST_F(EditForm, SpinIncrementFollowsTheDecimals) {
    auto* e = new TDblSpinEdit(form);
    e->SetIncrement(0.5);
    EXPECT_EQ(e->Increment(), 1.0); // SKeta 0 after creation
    e->EditStyle().SetSKeta(2);
    e->SetIncrement(0.25);
    EXPECT_EQ(e->Increment(), 0.25);
    e->SetIncrement(0.001);
    EXPECT_DOUBLE_EQ(e->Increment(), 0.01);
    e->SetIncrement(0.25);
    e->EditStyle().SetSKeta(0); // the style refresh raises the step
    EXPECT_EQ(e->Increment(), 1.0);
    e->SetUpDownWidth(0);
    EXPECT_EQ(e->UpDown()->width(), 1);
}

TEST_F(EditForm, LabelsFollowTheirControls) {
    Show(); // moves of hidden widgets reach the label when they are shown
    auto* box = new TLabeledComboBox(form);
    box->show();
    box->EditLabel()->setText("種類");
    box->EditLabel()->resize(40, 13);
    box->setGeometry(100, 50, 100, 21);
    box->SetLabelPosition(lpAbove);
    EXPECT_EQ(box->EditLabel()->pos(), QPoint(100, 34));
    box->move(120, 80);
    EXPECT_EQ(box->EditLabel()->pos(), QPoint(120, 64));
    TCustomKelMaskEdit* mask = new TKelMaskEdit(form);
    TBoundLabelKelMaskEdit* maskLabel = mask->EditLabel();
    TBoundLabelComboBox* boxLabel = box->EditLabel();
    EXPECT_EQ(boxLabel->text(), QString("種類"));
    maskLabel->resize(30, 13);
    mask->setGeometry(100, 150, 80, 21);
    mask->show();
    EXPECT_EQ(mask->EditLabel()->pos(), QPoint(100 - 30 - 3, 150 + (21 - 13) / 2));
    EXPECT_TRUE(mask->EditLabel()->isVisible());
    mask->hide();
    EXPECT_FALSE(mask->EditLabel()->isVisible());
    auto* edit = new TDblEdit(form);
    edit->show();
    EXPECT_FALSE(edit->EditLabel()->isVisible()); // edits show their label on request
    edit->SetLabelVisible(true);
    EXPECT_TRUE(edit->EditLabel()->isVisible());
}

TEST_F(EditForm, AutoEnabledColorGreysDisabledControls) {
    auto* mask = new TKelMaskEdit(form);
    QColor window = QApplication::palette().color(QPalette::Active, QPalette::Base);
    QColor face = QApplication::palette().color(QPalette::Button);
    mask->setEnabled(false);
    EXPECT_EQ(mask->palette().color(QPalette::Disabled, QPalette::Base), window);
    mask->SetAutoEnabledColor(true);
    EXPECT_EQ(mask->palette().color(QPalette::Disabled, QPalette::Base), face);
    mask->setEnabled(true);
    EXPECT_EQ(mask->palette().color(QPalette::Active, QPalette::Base), window);
}

TEST_F(EditForm, MaskEditLeftIncompleteRaisesNothing) {
    auto* mask = new TKelMaskEdit(form);
    mask->SetEditMask("999999;_");
    Show();
    Focus(mask);
    QTest::keyClicks(mask, "123");
    Focus(other);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(mask->text(), "123");
}

TEST_F(EditForm, ComboDropDownWidth) {
    auto* box = new TLabeledComboBox(form);
    box->resize(100, 21);
    QString longest = "一番長い項目の名前はこれです";
    for (int i = 0; i < 20; ++i)
        box->addItem(i == 7 ? longest : QString::number(i));
    int text = QFontMetrics(box->font()).horizontalAdvance(longest);
    EXPECT_EQ(box->DroppedWidth(), text + 20);
    while (box->count() > 10)
        box->removeItem(box->count() - 1);
    EXPECT_EQ(box->DroppedWidth(), text + 4);
}
