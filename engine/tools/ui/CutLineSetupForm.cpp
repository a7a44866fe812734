#include "engine/tools/ui/CutLineSetupForm.h"

#include "engine/glview/ui/LineSetUpDlg.h"
#include "platform/sys/Codec.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

namespace kel {

namespace {
QString Num(double v) {
    return QString::number(v, 'g', 15);
}
double ToNum(const QTableWidgetItem* it) {
    bool ok = false;
    const double v = it ? it->text().trimmed().toDouble(&ok) : 0;
    return ok && std::isfinite(v) ? v : 0;
}
// The "線種・色" cell's text: the style and colour numbers, kept for the
// readers of the grid; the cell itself shows the sample.
QString StyleText(const TLuLineDrawInfo& d) {
    return QStringLiteral("%1 / %2").arg(d.nStyle).arg(d.nColor);
}

// Column 1 drawn as the line-style sample of its row, inset by one pixel.
class TStyleSampleDelegate : public QStyledItemDelegate {
public:
    TStyleSampleDelegate(TLuHLSetupForm& form) : QStyledItemDelegate(&form), FForm(form) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int r = index.row();
        if (index.column() != 1 || r < 0 || r >= FForm.WorkList().Count()) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        const TLuLineDrawInfo& d = const_cast<TLuLineList&>(FForm.WorkList()).GetItems(r).DrawInfo;
        const QRect inner = option.rect.adjusted(1, 1, -1, -1);
        p->fillRect(inner, Qt::white);
        DrawLineStyleSample(*p, inner, TLineStyle{d.nStyle, d.nColor}, false);
    }

private:
    TLuHLSetupForm& FForm;
};
} // namespace

std::function<bool(QWidget* parent, int mode, const std::u16string& title, TLineStyle& style)>&
LineStyleDialogService() {
    static std::function<bool(QWidget*, int, const std::u16string&, TLineStyle&)> f;
    return f;
}

TLuHLSetupForm::TLuHLSetupForm(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("切断線の表示設定"));
    GridSetup = new QTableWidget(0, 5, this);
    GridSetup->setObjectName("GridSetup");
    GridSetup->setHorizontalHeaderLabels({QString(), QStringLiteral("線種・色"), QStringLiteral("線幅(mm)"),
                                          QStringLiteral("ﾌｫﾝﾄ名"), QStringLiteral("ﾌｫﾝﾄｻｲｽﾞ(mm)")});
    GridSetup->verticalHeader()->hide();
    GridSetup->setSelectionMode(QAbstractItemView::ContiguousSelection);
    GridSetup->setItemDelegateForColumn(1, new TStyleSampleDelegate(*this));
    sbnRef = new QPushButton(QStringLiteral("..."), this);
    btnOK = new QPushButton(QStringLiteral("OK(&O)"), this);
    btnCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    btnApply = new QPushButton(QStringLiteral("適用(&A)"), this);
    for (QPushButton* b : {sbnRef, btnOK, btnCancel, btnApply})
        b->setAutoDefault(false);
    btnApply->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sbnRef);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnApply);
    auto* top = new QVBoxLayout(this);
    top->addWidget(GridSetup, 1);
    top->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        GridToWkList();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnApply, &QPushButton::clicked, this, [this] {
        if (OnApply)
            OnApply(this, FWkList);
        UpdateApply();
    });
    connect(sbnRef, &QPushButton::clicked, this, [this] { ChooseStyleForSelection(); });
    connect(GridSetup, &QTableWidget::cellDoubleClicked, this, [this](int, int c) {
        if (c == 1)
            ChooseStyleForSelection();
    });
    // Leaving a width or size cell: its absolute value.
    connect(GridSetup, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (FFilling)
            return;
        if (it->column() == 2 || it->column() == 4) {
            const double v = ToNum(it);
            if (v < 0) {
                FFilling = true;
                it->setText(Num(std::fabs(v)));
                FFilling = false;
            }
        }
        UpdateApply();
    });
    ChooseStyle = [this](TLineStyle& s) {
        const auto& dialog = LineStyleDialogService();
        return dialog && dialog(this, 0, u"線種・色設定", s);
    };
}

void TLuHLSetupForm::ShowRow(int r) {
    const TLuLineDrawInfo& d = FWkList.GetItems(r).DrawInfo;
    GridSetup->setItem(r, 0, new QTableWidgetItem(QStringLiteral("L%1").arg(r + 1)));
    GridSetup->item(r, 0)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    GridSetup->setItem(r, 1, new QTableWidgetItem(StyleText(d)));
    GridSetup->item(r, 1)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    GridSetup->setItem(r, 2, new QTableWidgetItem(Num(d.dWidth)));
    auto* font = new QComboBox(GridSetup);
    font->setEditable(true);
    font->addItems({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("ＭＳ 明朝"),
                    QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("ＭＳ Ｐ明朝")});
    font->setEditText(QString::fromStdString(FromAnsi(DrawInfoFontName(d))));
    GridSetup->setCellWidget(r, 3, font);
    // A font chosen goes to every selected row.
    connect(font, &QComboBox::activated, this, [this, font, r](int) {
        std::set<int> rows{r};
        for (const QModelIndex& m : GridSetup->selectionModel()->selectedIndexes())
            rows.insert(m.row());
        for (int row : rows)
            if (auto* c = qobject_cast<QComboBox*>(GridSetup->cellWidget(row, 3)))
                c->setEditText(font->currentText());
        UpdateApply();
    });
    connect(font, &QComboBox::editTextChanged, this, [this] {
        if (!FFilling)
            UpdateApply();
    });
    GridSetup->setItem(r, 4, new QTableWidgetItem(Num(d.dFontSize)));
}

void TLuHLSetupForm::InitForm(TLuLineList& list) {
    FOrgList = &list;
    FWkList.Assign(list);
    FFilling = true;
    GridSetup->setRowCount(FWkList.Count());
    for (int r = 0; r < FWkList.Count(); ++r)
        ShowRow(r);
    FFilling = false;
    btnApply->setEnabled(false);
    FitColumns();
}

void TLuHLSetupForm::FitColumns() {
    // Every column wide enough for its title and cells (the font cells for
    // their drop-downs), and the grid for every column.
    GridSetup->resizeColumnsToContents();
    const QHeaderView* head = GridSetup->horizontalHeader();
    for (int c = 0; c < GridSetup->columnCount(); ++c) {
        int w = std::max(GridSetup->columnWidth(c), head->sectionSizeHint(c));
        if (c == 1)
            w = std::max(w, 80); // room for the sample
        for (int r = 0; r < GridSetup->rowCount(); ++r)
            if (QWidget* cell = GridSetup->cellWidget(r, c)) {
                w = std::max(w, cell->sizeHint().width());
                // A drop-down: its longest name whole, beside its arrow.
                if (auto* box = qobject_cast<QComboBox*>(cell))
                    for (int i = 0; i < box->count(); ++i)
                        w = std::max(w, box->fontMetrics().horizontalAdvance(box->itemText(i)) + 40);
            }
        GridSetup->setColumnWidth(c, w);
    }
    int total = 2 * GridSetup->frameWidth() + GridSetup->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < GridSetup->columnCount(); ++c)
        total += GridSetup->columnWidth(c);
    GridSetup->setMinimumWidth(total);
}

void TLuHLSetupForm::GridToWkList() {
    for (int r = 0; r < FWkList.Count(); ++r) {
        TLuPoints& l = FWkList.GetItems(r);
        if (auto* c = qobject_cast<QComboBox*>(GridSetup->cellWidget(r, 3)))
            l.SetSzFontName(ToAnsi(c->currentText().trimmed().toStdString()));
        l.DrawInfo.dWidth = ToNum(GridSetup->item(r, 2));
        l.DrawInfo.dFontSize = ToNum(GridSetup->item(r, 4));
    }
}

void TLuHLSetupForm::UpdateApply() {
    if (FFilling || !FOrgList)
        return;
    GridToWkList();
    btnApply->setEnabled(!FOrgList->Equal(FWkList));
}

void TLuHLSetupForm::ChooseStyleForSelection() {
    const int cur = GridSetup->currentRow() >= 0 ? GridSetup->currentRow() : 0;
    if (cur >= FWkList.Count() || !ChooseStyle)
        return;
    TLineStyle s{FWkList.GetItems(cur).DrawInfo.nStyle, FWkList.GetItems(cur).DrawInfo.nColor};
    if (!ChooseStyle(s))
        return;
    std::set<int> rows{cur};
    for (const QModelIndex& m : GridSetup->selectionModel()->selectedIndexes())
        rows.insert(m.row());
    FFilling = true;
    for (int r : rows) {
        FWkList.GetItems(r).DrawInfo.nStyle = s.nStyle;
        FWkList.GetItems(r).DrawInfo.nColor = s.nColor;
        GridSetup->item(r, 1)->setText(StyleText(FWkList.GetItems(r).DrawInfo));
    }
    FFilling = false;
    UpdateApply();
}

bool ShowLuHLSetup(QWidget* owner, TLuLineList& list, const TApplyDrawInfoEvent& OnApply,
                   const std::function<void(const QString&)>& error,
                   const std::function<void(TLuHLSetupForm&)>& beforeShow) {
    if (list.Count() == 0) {
        const QString m = QStringLiteral("切断線が登録されていません");
        if (error)
            error(m);
        else
            QMessageBox::critical(owner, QStringLiteral("切断線の表示設定"), m);
        return false;
    }
    TLuHLSetupForm f(owner);
    f.InitForm(list);
    f.OnApply = OnApply;
    if (beforeShow)
        beforeShow(f);
    if (f.exec() != QDialog::Accepted)
        return false;
    if (OnApply)
        OnApply(nullptr, f.WorkList());
    return true;
}

} // namespace kel
