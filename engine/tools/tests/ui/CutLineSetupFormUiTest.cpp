// The cut-line display dialog driven off screen: styles for the selected
// rows, widths made positive, the apply button against the caller's lines.
#include <gtest/gtest.h>

#include "engine/tools/ui/CutLineSetupForm.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <set>

using namespace kel;

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "tools_ui_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = QApplication::instance() ? static_cast<QApplication*>(QApplication::instance())
                                                        : new QApplication(argc, argv);
    return *app;
}

template <class F> void WhenShown(F f) {
    QTimer::singleShot(0, [f] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            f(static_cast<TLuHLSetupForm*>(d));
    });
}

class CutLineSetupForm : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        for (int i = 0; i < 3; ++i)
            lines.Add(0, i, 10, i, AnsiString());
    }
    TLuLineList lines;
};

} // namespace

TEST_F(CutLineSetupForm, EmptyListIsRefused) {
    TLuLineList none;
    QString said;
    EXPECT_FALSE(ShowLuHLSetup(nullptr, none, {}, [&](const QString& m) { said = m; }));
    EXPECT_EQ(said, QStringLiteral("切断線が登録されていません"));
}

TEST_F(CutLineSetupForm, StylesWidthsAndApply) {
    int applied = 0;
    auto onApply = [&](QObject*, const TLuLineList& wk) {
        ++applied;
        lines.Assign(wk); // the height view copies the drawing infos
    };
    const bool ok = ShowLuHLSetup(nullptr, lines, onApply, {}, [&](TLuHLSetupForm& f) {
        f.ChooseStyle = [](TLineStyle& s) {
            s = {2, 5};
            return true;
        };
        WhenShown([&](TLuHLSetupForm* f) {
            EXPECT_FALSE(f->btnApply->isEnabled());
            f->GridSetup->setCurrentCell(0, 1);
            f->GridSetup->selectionModel()->select(
                QItemSelection(f->GridSetup->model()->index(0, 1), f->GridSetup->model()->index(2, 1)),
                QItemSelectionModel::Select);
            QTest::mouseClick(f->sbnRef, Qt::LeftButton);
            for (int r = 0; r < 3; ++r) {
                EXPECT_EQ(f->WorkList().Count(), 3);
                EXPECT_EQ(const_cast<TLuLineList&>(f->WorkList()).GetItems(r).DrawInfo.nStyle, 2);
                EXPECT_EQ(const_cast<TLuLineList&>(f->WorkList()).GetItems(r).DrawInfo.nColor, 5);
            }
            EXPECT_TRUE(f->btnApply->isEnabled());
            f->GridSetup->item(1, 2)->setText(QStringLiteral("-0.7"));
            EXPECT_EQ(f->GridSetup->item(1, 2)->text(), QStringLiteral("0.7"));
            QTest::mouseClick(f->btnApply, Qt::LeftButton);
            EXPECT_FALSE(f->btnApply->isEnabled()); // the caller's lines equal the copy now
            f->GridSetup->item(2, 4)->setText(QStringLiteral("9"));
            EXPECT_TRUE(f->btnApply->isEnabled());
            QTest::mouseClick(f->btnCancel, Qt::LeftButton);
        });
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(applied, 1);
    // Cancel after an apply keeps what was applied, not what came after.
    EXPECT_EQ(lines.GetItems(0).DrawInfo.nStyle, 2);
    EXPECT_EQ(lines.GetItems(1).DrawInfo.dWidth, 0.7);
    EXPECT_EQ(lines.GetItems(2).DrawInfo.dFontSize, 3.5);
}

#include <QComboBox>
#include <QImage>
#include <QScrollBar>

namespace {

// The colours of a cell as the grid shows it, less white.
std::set<QRgb> CellColours(QTableWidget* g, int r, int c) {
    const QImage shown = g->viewport()->grab().toImage();
    const QRect cell = g->visualRect(g->model()->index(r, c)).adjusted(2, 2, -2, -2);
    std::set<QRgb> colours;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (shown.rect().contains(x, y) && (shown.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                colours.insert(shown.pixel(x, y) & 0xFFFFFF);
    return colours;
}

} // namespace

// Shown, the dialog has room for every column (no sideways scrolling) and
// draws each line's style sample in its "線種・色" cell, in the line's
// colour; a style chosen with "..." redraws the sample.
TEST_F(CutLineSetupForm, EveryColumnShownAndTheStyleDrawnAsASample) {
    lines.GetItems(0).DrawInfo.nColor = 1;
    lines.GetItems(1).DrawInfo.nColor = 1;
    bool shown = false;
    ShowLuHLSetup(nullptr, lines, {}, {}, [&](TLuHLSetupForm& f) {
        f.ChooseStyle = [](TLineStyle& s) {
            s = {0, 5};
            return true;
        };
        WhenShown([&](TLuHLSetupForm* d) {
            shown = true;
            QTableWidget* g = d->GridSetup;
            EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0) << "every column in view";
            const QRect last = g->visualRect(g->model()->index(0, g->columnCount() - 1));
            EXPECT_LE(last.right(), g->viewport()->width());
            // The font drop-down shows its longest name whole.
            if (auto* font = qobject_cast<QComboBox*>(g->cellWidget(0, 3)))
                for (int i = 0; i < font->count(); ++i)
                    EXPECT_LE(font->fontMetrics().horizontalAdvance(font->itemText(i)),
                              g->columnWidth(3) - 24)
                        << font->itemText(i).toStdString();
            const std::set<QRgb> before = CellColours(g, 0, 1);
            EXPECT_FALSE(before.empty()) << "a sample, not a blank cell";
            // Row 1 chosen anew: its sample changes colour, row 2 keeps it.
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                              g->visualRect(g->model()->index(0, 1)).center());
            QTest::mouseClick(d->sbnRef, Qt::LeftButton);
            EXPECT_NE(CellColours(g, 0, 1), before);
            EXPECT_EQ(CellColours(g, 1, 1), before);
            QTest::mouseClick(d->btnCancel, Qt::LeftButton);
        });
    });
    EXPECT_TRUE(shown);
}

#include "engine/tools/ui/PolyViewForm.h"

#include <QTabBar>

// The polygon list of a cut line: one tab per closed area, its points in
// the grid; a line without areas gives no tabs and an empty grid.
TEST_F(CutLineSetupForm, PolygonListTabs) {
    TLuPoints l;
    l.AddPoint(0, 0);
    l.AddPoint(20, 0);
    std::vector<TInterXYD> ground = {{TPointX(0, 0, 10), 0, 0}, {TPointX(20, 0, 10), 20, 0}};
    std::vector<TInterXYD> site = {
        {TPointX(0, 0, 12), 0, 0}, {TPointX(10, 0, 8), 10, 0}, {TPointX(20, 0, 12), 20, 0}};
    l.SetAnsBuf(0, 2, ground.data());
    l.SetAnsBuf(1, 3, site.data());
    l.AnalyzePolygon();
    TPolyViewForm f;
    f.View(&l);
    ASSERT_GT(l.PolyNN(), 0);
    EXPECT_EQ(f.TabControl1->count(), l.PolyNN());
    EXPECT_EQ(f.TabControl1->tabText(0), QStringLiteral("1"));
    EXPECT_EQ(f.KelGrid1->rowCount(), int(l.GetPolygons(0).size()));
    EXPECT_EQ(f.KelGrid1->item(0, 0)->text(), QStringLiteral("1"));
    if (l.PolyNN() > 1) {
        f.show();
        QTest::mouseClick(f.TabControl1, Qt::LeftButton, {}, f.TabControl1->tabRect(1).center());
        EXPECT_EQ(f.TabIndex(), 1);
        EXPECT_EQ(f.KelGrid1->rowCount(), int(l.GetPolygons(1).size()));
    }
    TLuPoints none;
    f.View(&none);
    EXPECT_EQ(f.TabControl1->count(), 0);
    EXPECT_EQ(f.KelGrid1->rowCount(), 0);
}
