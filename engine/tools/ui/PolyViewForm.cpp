#include "engine/tools/ui/PolyViewForm.h"

#include <QHeaderView>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kel {

TPolyViewForm::TPolyViewForm(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("ポリライン表示"));
    TabControl1 = new QTabBar(this);
    KelGrid1 = new QTableWidget(0, 4, this);
    KelGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("No"), QStringLiteral("X座標"), QStringLiteral("Y座標"), QStringLiteral("Z座標")});
    KelGrid1->verticalHeader()->hide();
    KelGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[4] = {48, 100, 100, 100};
    for (int c = 0; c < 4; ++c)
        KelGrid1->setColumnWidth(c, widths[c]);
    auto* top = new QVBoxLayout(this);
    top->addWidget(TabControl1);
    top->addWidget(KelGrid1, 1);
    connect(TabControl1, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0)
            ShowTab(i);
    });
    setMinimumSize(sizeHint());
}

void TPolyViewForm::View(const TLuPoints* line) {
    FLine = line;
    const QSignalBlocker block(TabControl1);
    while (TabControl1->count() > 0)
        TabControl1->removeTab(0);
    KelGrid1->setRowCount(0);
    const int n = line ? line->PolyNN() : 0;
    for (int i = 0; i < n; ++i)
        TabControl1->addTab(QString::number(i + 1));
    if (n > 0)
        SetTabIndex(0);
}

int TPolyViewForm::TabIndex() const {
    return TabControl1->currentIndex();
}

void TPolyViewForm::SetTabIndex(int i) {
    const QSignalBlocker block(TabControl1);
    TabControl1->setCurrentIndex(i);
    ShowTab(i);
}

void TPolyViewForm::ShowTab(int n) {
    KelGrid1->setUpdatesEnabled(false);
    KelGrid1->setRowCount(0);
    if (FLine && n >= 0 && n < FLine->PolyNN()) {
        const std::vector<TPointX>& pts = FLine->GetPolygons(n);
        KelGrid1->setRowCount(int(pts.size()));
        for (int i = 0; i < int(pts.size()); ++i) {
            const TPointX& p = pts[size_t(i)];
            const double v[3] = {p.dX, p.dY, p.dZ};
            KelGrid1->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
            for (int c = 0; c < 3; ++c)
                KelGrid1->setItem(i, c + 1, new QTableWidgetItem(QString::number(v[c], 'f', 3)));
        }
    }
    KelGrid1->setUpdatesEnabled(true);
}

} // namespace kel
