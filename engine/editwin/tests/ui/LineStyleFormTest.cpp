// The height line-style dialog driven off screen.
#include "engine/editwin/tests/ui/FormFixture.h"

#include "engine/drawing/BrelColor.h"
#include "engine/editwin/ui/LineStyleForm.h"
#include "engine/tin/LuLineStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace kel;
using namespace kel::formtest;

namespace {

// Tests the dialog on its own, without an edit window. The form starts from the stored settings
// and OK writes them, so SetUp stores the built-in values again before each test; App() comes
// first because it points the settings to this run's own folder.
class LineStyleFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        TLuLineStyleList defaults; // the built-in values stored
        for (int i = 0; i < TLuLineStyleList::kCount; ++i)
            defaults.SetItems(i, TLuLineStyleList::Defaults()[size_t(i)]);
        defaults.SetRegLuLStyle();
    }
    // Column 1 holds the value; a grid row has the same index in Entries().
    static void Type(TLuLSetupForm& f, int row, const char* value) {
        f.SetupGrid->item(row, 1)->setText(QString::fromLatin1(value));
    }
};

} // namespace

TEST_F(LineStyleFormTest, LevelsSortOnOkAndColoursStay) {
    TLuLSetupForm f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("線種・色設定"));
    // Rows 10 to 16 are the seven levels, typed out of order. OK sorts the values alone: the 30
    // typed in row 10 ends in row 13, which keeps its own colour.
    const double levels[] = {30, 10, 20, 0, 40, 50, 60};
    int32_t colours[7];
    for (int i = 0; i < 7; ++i) {
        Type(f, 10 + i, QByteArray::number(levels[i]).constData());
        colours[i] = f.Entries()[size_t(10 + i)].LStyle.nColor;
    }
    EXPECT_TRUE(f.btnApply->isEnabled());
    bool applied = false;
    f.OnApply = [&] { applied = true; };
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    EXPECT_TRUE(applied);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(f.Entries()[size_t(10 + i)].dValue, 10.0 * i);
        EXPECT_EQ(f.Entries()[size_t(10 + i)].LStyle.nColor, colours[i]) << "colours stay with their rows";
    }
    // The process-wide table and the user's settings, in stored order.
    EXPECT_EQ(GetHeightColorEntry(GridToStored(13)).dThreshold, 30.0);
    TLuLineStyleList stored;
    stored.GetRegLuLStyle();
    EXPECT_EQ(stored.GetItems(GridToStored(13)).dValue, 30.0);
}

TEST_F(LineStyleFormTest, NegativeRoundPitchBecomesZero) {
    TLuLSetupForm f;
    // Row 0 is the round pitch. The value is corrected as soon as it is entered, without OK, and
    // the cell is rewritten with three decimals.
    Type(f, 0, "-2");
    EXPECT_EQ(f.Entries()[0].dValue, 0);
    EXPECT_EQ(f.SetupGrid->item(0, 1)->text(), QStringLiteral("0.000"));
}

TEST_F(LineStyleFormTest, InitialValuesThenCancelLeaveTheSettings) {
    TLuLineStyleList changed;
    changed.GetRegLuLStyle();
    // 7.5 differs from the built-in 5.0, so the checks can tell stored values from initial ones.
    // It must be stored before the form is made, as the form reads the settings then.
    changed.SetItems(0, {7.5, {1, 9}});
    changed.SetRegLuLStyle();
    {
        TLuLSetupForm f;
        f.Ask = [](const QString& q) {
            EXPECT_EQ(q, QStringLiteral("初期値を読込みます"));
            return true;
        };
        EXPECT_EQ(f.Entries()[0].dValue, 7.5);
        QTest::mouseClick(f.btnInit, Qt::LeftButton);
        EXPECT_EQ(f.Entries()[0].dValue, 5.0) << "the built-in round pitch";
        QTest::mouseClick(f.btnCancel, Qt::LeftButton);
    }
    TLuLineStyleList after;
    // A fresh list reads the settings again, showing that the initial values reached only the
    // form.
    after.GetRegLuLStyle();
    EXPECT_EQ(after.GetItems(0).dValue, 7.5) << "Cancel writes nothing";
}

// 標高計算 opens "標高計算": row 1 fixes level 1 and row 2 level 7, each
// showing its elevation; the user picks level 4 in row 2's list with the
// keys (its elevation shows), enters 10 m and 40 m and presses OK: the
// seven levels lie on the line through them, 10 m apart. Cancel keeps them.
TEST_F(LineStyleFormTest, LevelHeightsFromTwoFixedLevels) {
    TLuLSetupForm f;
    f.show();
    ASSERT_TRUE(f.btnSetHeight->isEnabled());
    // Cancel goes first, while the levels are still untouched; before is taken anew in each round.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        const auto before = f.Entries();
        bool seen = false;
        // Queued ahead of the click because the level dialog is modal and the click returns only
        // after it closes.
        QTimer::singleShot(0, [&] {
            auto* d = dynamic_cast<TLuLSetupHeightForm*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr) << "the level dialog is open";
            seen = true;
            EXPECT_EQ(d->windowTitle(), QStringLiteral("標高計算"));
            EXPECT_EQ(d->FixLevel[0]->currentIndex(), 0);
            EXPECT_EQ(d->FixLevel[1]->currentIndex(), 6);
            EXPECT_EQ(d->grdFixlevel->item(1, 2)->text(), QString::number(before[16].dValue, 'f', 3));
            d->FixLevel[1]->setFocus();
            // Three steps up from index 6 reach index 3, which is level 4 and grid row 13.
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(d->FixLevel[1], Qt::Key_Up);
            EXPECT_EQ(d->FixLevel[1]->currentText(), QStringLiteral("レベル4"));
            EXPECT_EQ(d->grdFixlevel->item(1, 2)->text(), QString::number(before[13].dValue, 'f', 3));
            d->grdFixlevel->item(0, 2)->setText(QStringLiteral("10"));
            d->grdFixlevel->item(1, 2)->setText(QStringLiteral("40"));
            QTest::mouseClick(ok ? d->btnOK : d->btnCancel, Qt::LeftButton);
        });
        QTest::mouseClick(f.btnSetHeight, Qt::LeftButton);
        EXPECT_TRUE(seen);
        // With 10 at level 1 and 40 at level 4 the step is (40 - 10) / 3 = 10, so the line runs on
        // past the second fixed level to 70 at level 7.
        for (int i = 0; i < 7; ++i)
            EXPECT_NEAR(f.Entries()[size_t(10 + i)].dValue,
                        ok ? 10.0 * (i + 1) : before[size_t(10 + i)].dValue, 1e-9)
                << "level " << i + 1;
    }
    // The levels from the OK round are in the form but not yet applied.
    EXPECT_TRUE(f.btnApply->isEnabled());
}
