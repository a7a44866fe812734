/*
 * Runs a modal dialog that edits a copy of a soil layer list in a grid. InitForm fills the copy
 * FList, ShowData rebuilds the rows from it and GetData reads the cells back into it. A new layer
 * count goes through GetData, a resize and ShowData, so values already typed survive. Closing with
 * OK passes through done, which reads the grid once more and may refuse to close. The caller's
 * list is written only after exec has returned Accepted.
 */
#include "engine/tools/ui/SoilLayerForm.h"

#include "engine/tools/SettingsDialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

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

} // namespace

TLUOffsetTinForm::TLUOffsetTinForm(QWidget* owner, bool withRatio) : QDialog(owner) {
    setWindowTitle(QStringLiteral("土層面データ作成"));
    setSizeGripEnabled(true);
    if (withRatio) {
        // The rate column moves the offset from column 1 to 2. Without it FCOL_RATIO stays -1,
        // which the other methods test to know the mode.
        FCOL_RATIO = 1;
        FCOL_OFFSET = 2;
    }
    gridList = new QTableWidget(0, withRatio ? 3 : 2, this);
    gridList->setObjectName(withRatio ? "gridListV15" : "gridListV14");
    QStringList titles{QStringLiteral("土質区分名")};
    if (withRatio)
        titles << QStringLiteral("土量変化率");
    titles << QStringLiteral("オフセット[m]");
    gridList->setHorizontalHeaderLabels(titles);
    edtSoilList = new QSpinBox(this);
    edtSoilList->setObjectName("edtSoilList");
    edtSoilList->setRange(0, 99);
    btnOk = new QPushButton(QStringLiteral("作成"), this);
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    // Buttons in a QDialog are auto-default otherwise, and Enter pressed to finish a number would
    // also trigger one of them.
    btnOk->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    auto* count = new QHBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("データ数"), this));
    count->addWidget(edtSoilList);
    count->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(count);
    top->addWidget(gridList, 1);
    top->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // editingFinished comes on Enter or loss of focus, not per keystroke: typing 12 over 20 does
    // not first cut the list to 1 layer and lose the rest.
    connect(edtSoilList, &QSpinBox::editingFinished, this, [this] { SetCount(edtSoilList->value()); });
    ShowErrors = [this](const std::vector<std::string>& msgs) {
        QStringList l;
        for (const std::string& m : msgs)
            l << QString::fromStdString(m);
        QMessageBox::critical(this, windowTitle(), l.join(QStringLiteral("\r\n")));
    };
}

void TLUOffsetTinForm::InitForm(const TLuSoilItemList& AList) {
    FList.Assign(AList);
    ShowData();
}

// The grid must be read before the resize, while its rows still match FList; ShowData then
// overwrites the cells.
void TLUOffsetTinForm::SetCount(int n) {
    GetData();
    FList.SetCount(n);
    ShowData();
}

void TLUOffsetTinForm::ShowData() {
    edtSoilList->setValue(FList.Count());
    gridList->clearContents();
    // An empty list still shows one blank row. GetData is bounded by FList.Count(), so that row is
    // never read.
    gridList->setRowCount(std::max(FList.Count(), 1));
    std::vector<std::pair<std::string, const TLuSoilItem*>> defs;
    TLuSoilItemList::SetSoilDefItems(defs);
    for (int r = 0; r < FList.Count(); ++r) {
        const TLuSoilItem& it = FList.GetItems(r);
        auto* name = new QComboBox(gridList);
        name->setEditable(true);
        name->setMaxVisibleItems(16);
        for (const auto& [n, item] : defs)
            name->addItem(QString::fromStdString(n), item ? item->L : 0.0);
        // Adding items to an empty combo box selects the first one. The selection is cleared first
        // and the text set after it, so a stored name that is not among the standard ones shows
        // unchanged.
        name->setCurrentIndex(-1);
        name->setEditText(QString::fromStdString(it.Name));
        gridList->setCellWidget(r, FCOL_NAME, name);
        if (FCOL_RATIO >= 0) {
            gridList->setItem(r, FCOL_RATIO, new QTableWidgetItem(Num(it.L)));
            // A standard class brings its change rate.
            connect(name, &QComboBox::activated, this, [this, r, name](int i) {
                // The activated signal follows a user's choice, not the calls above, so showing a
                // stored layer leaves its own rate alone.
                if (auto* cell = gridList->item(r, FCOL_RATIO))
                    cell->setText(Num(name->itemData(i).toDouble()));
            });
        }
        // With 3 layers, rows 0 and 1 show their offsets and row 2 is blank and locked.
        auto* off = new QTableWidgetItem(r + 1 < FList.Count() ? Num(it.Offset) : QString());
        if (r + 1 == FList.Count())
            off->setFlags(off->flags() & ~Qt::ItemIsEditable);
        gridList->setItem(r, FCOL_OFFSET, off);
    }
}

void TLUOffsetTinForm::GetData() {
    for (int r = 0; r < FList.Count() && r < gridList->rowCount(); ++r) {
        TLuSoilItem it;
        if (auto* name = qobject_cast<QComboBox*>(gridList->cellWidget(r, FCOL_NAME)))
            it.Name = name->currentText().toStdString();
        if (FCOL_RATIO >= 0)
            it.L = ToNum(gridList->item(r, FCOL_RATIO));
        // The bottom layer is stored with offset 0 whatever its cell holds. When the list grows
        // from 2 to 3 layers, row 1 therefore reappears with an editable 0.
        it.Offset = r + 1 < FList.Count() ? ToNum(gridList->item(r, FCOL_OFFSET)) : 0;
        FList.GetItems(r) = it;
    }
}

// QDialog routes both accept and reject through here. Returning without the base call keeps the
// window open with the input intact; a cancel skips reading and checking.
void TLUOffsetTinForm::done(int r) {
    if (r == QDialog::Accepted) {
        GetData();
        const std::vector<std::string> msgs = CheckSoilItems(FList, FCOL_RATIO >= 0);
        if (!msgs.empty()) {
            if (ShowErrors)
                ShowErrors(msgs);
            return;
        }
    }
    QDialog::done(r);
}

bool ShowLuOffsetTinForm(QWidget* Owner, TLuSoilItemList& AList, bool withRatio,
                         const std::function<void(TLUOffsetTinForm&)>& beforeShow) {
    TLUOffsetTinForm f(Owner, withRatio);
    f.InitForm(AList);
    // The hook runs on a filled form just before the modal loop starts, so it can still change
    // widgets or replace ShowErrors.
    if (beforeShow)
        beforeShow(f);
    if (f.exec() != QDialog::Accepted)
        return false;
    AList.Assign(f.List());
    return true;
}

} // namespace kel
