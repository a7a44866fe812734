#include "engine/tools/ui/MakeLineForm.h"

#include "engine/controls/ui/KelEdit.h"
#include "engine/editwin/EditSettings.h"
#include "engine/editwin/ui/EditForm.h"
#include "engine/tools/ui/ToolFormLink.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace kel {

namespace {

QString Num(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return QString::fromUtf8(buf);
}

} // namespace

TInpurValueForm::TInpurValueForm(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    if (owner)
        setFont(owner->font());
}

void TInpurValueForm::InitForm(const QString& ATitle, const QString& ACaption, double AValue, int SKeta) {
    setWindowTitle(ATitle);
    auto* label = new QLabel(ACaption, this);
    label->adjustSize();
    edtValue = new TDblEdit(this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    edtValue->SetMin(1);
    edtValue->SetMax(9999);
    edtValue->EditStyle().SetSKeta(SKeta);
    edtValue->SetValue(AValue);
    constexpr int clientWidth = 150;
    label->move(8, 8);
    const int top = label->height() + 3 + 8;
    edtValue->setGeometry(8, top, 100, edtValue->sizeHint().height());
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    const int bw = (clientWidth - 24) / 2;
    const int by = edtValue->geometry().bottom() + 1 + 8;
    const int bh = btnOK->sizeHint().height();
    btnOK->setGeometry(8, by, bw, bh);
    btnCancel->setGeometry(8 + bw + 8, by, bw, bh);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(clientWidth, by + bh + 8);
}

bool TLuMakeLineForm2::InputValue(const QString& ATitle, const QString& ACaption, int32_t& AValue) {
    TInpurValueForm dlg(this);
    dlg.InitForm(ATitle, ACaption, AValue, 0);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    AValue = dlg.edtValue->IntValue();
    return true;
}

TLuMakeLineForm2::TLuMakeLineForm2(QWidget* owner, TLuMakeLineEdit* edit) : TLuToolForm(owner), FEdit(edit) {
    setWindowTitle(QString::fromUtf8("折れ線作成/編集"));
    CreateControls();
    CreatePopupMenus();
    Confirm = [this](const QString& text) {
        return QMessageBox::question(this, windowTitle(), text, QMessageBox::Ok | QMessageBox::Cancel) ==
               QMessageBox::Ok;
    };
    ConnectControls();
    Refresh();
    FixMinimumSize();
}

// The count, the check boxes, the mode buttons, the grid and the buttons.
void TLuMakeLineForm2::CreateControls() {
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    chkClosed = new QCheckBox(QString::fromUtf8("図形を閉じる"), this);
    edtCount = new QSpinBox(this);
    edtCount->setRange(0, 1000000);
    top->addWidget(new QLabel(QString::fromUtf8("座標数"), this));
    top->addWidget(edtCount);
    top->addWidget(chkClosed);
    root->addLayout(top);
    auto* checks = new QHBoxLayout;
    chkAutoScroll = new QCheckBox(QString::fromUtf8("自動ｽｸﾛｰﾙ"), this);
    chkElevPlot = new QCheckBox(QString::fromUtf8("標高表示"), this);
    chkAutoScroll->setChecked(ReadRegBool("TeskLu", "AutoScroll", true));
    chkElevPlot->setChecked(ReadRegBool("TeskLu", "ELEVPLOTMODE", true));
    checks->addWidget(chkAutoScroll);
    checks->addWidget(chkElevPlot);
    root->addLayout(checks);

    auto* modes = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    auto modeButton = [&](const char* hint, TLuEditMode m) {
        auto* b = new QToolButton(this);
        b->setCheckable(true);
        b->setToolTip(QString::fromUtf8(hint));
        b->setText(QString::fromUtf8(hint));
        group->addButton(b);
        modes->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, m] {
            if (FEdit->EditMode != m)
                FEdit->EditState = 0;
            FEdit->EditMode = m;
        });
        return b;
    };
    sbnMode_Add = modeButton("座標追加(マウス操作)", emAdd);
    sbnMode_Edit = modeButton("座標編集(マウス操作)", emEdit);
    sbnMode_Delete = modeButton("座標削除(マウス操作)", emDelete);
    root->addLayout(modes);

    gridPoly = new QTableWidget(this);
    gridPoly->setColumnCount(3);
    gridPoly->setHorizontalHeaderLabels(
        {QString::fromUtf8("X座標"), QString::fromUtf8("Y座標"), QString::fromUtf8("標高")});
    gridPoly->horizontalHeader()->setStretchLastSection(true);
    root->addWidget(gridPoly);

    auto* buttons = new QGridLayout;
    auto button = [&](const char* text, int r, int c) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        buttons->addWidget(b, r, c);
        return b;
    };
    btnUndo = button("元に戻す", 0, 0);
    btnRedo = button("やり直す", 0, 1);
    btnNew = button("新規作成", 0, 2);
    btnIns = button("挿入", 1, 0);
    btnInsMany = button("n点挿入", 1, 1);
    btnDel = button("削除", 1, 2);
    btnClear = button("全削除", 2, 0);
    btnCalc = button("標高補間計算", 2, 1);
    btnApply = button("折れ線確定", 2, 2);
    btnRef = button("標高参照", 3, 0);
    btnRef->setCheckable(true);
    btnChgPoly = button("編集対象変更", 3, 1);
    btnChgPoly->setCheckable(true);
    btnChgPoly->setToolTip(QString::fromUtf8("編集対象の折れ線を変更"));
    root->addLayout(buttons);
}

// The grid's menu of check marks and the mouse menu.
void TLuMakeLineForm2::CreatePopupMenus() {
    PopupGrid = new QMenu(this);
    const std::pair<const char*, bool> groups[2] = {{"標高のチェックを付ける(&A)", true},
                                                    {"標高のチェックを外す(&B)", false}};
    const char* rows[3] = {"全て(&A)", "標高 0[m] の行(&Z)", "標高 9999/-9999[m] の行(&N)"};
    for (const auto& [title, on] : groups) {
        QMenu* sub = PopupGrid->addMenu(QString::fromUtf8(title));
        for (int32_t which = 0; which < 3; ++which) {
            const bool mark = on;
            connect(sub->addAction(QString::fromUtf8(rows[which])), &QAction::triggered, this,
                    [this, which, mark] { FEdit->CheckRows(which, mark); });
        }
    }
    PopupMouse = new QMenu(this);
    itmApply = PopupMouse->addAction(QString::fromUtf8("折れ線確定(&E)"));
    PopupMouse->addSeparator();
    itmDelLastPoint = PopupMouse->addAction(QString::fromUtf8("最後の座標を削除(&D)"));
    PopupMouse->addSeparator();
    QMenu* modeMenu = PopupMouse->addMenu(QString::fromUtf8("動作モード(&M)"));
    const std::pair<const char*, TLuEditMode> modeItems[3] = {
        {"追加(&A)", emAdd}, {"編集(&E)", emEdit}, {"削除(&D)", emDelete}};
    for (int i = 0; i < 3; ++i) {
        itmMode[i] = modeMenu->addAction(QString::fromUtf8(modeItems[i].first));
        itmMode[i]->setCheckable(true);
        const TLuEditMode m = modeItems[i].second;
        connect(itmMode[i], &QAction::triggered, this, [this, m] {
            if (FEdit->EditMode != m)
                FEdit->EditState = 0;
            FEdit->EditMode = m;
            Refresh();
            if (FEdit->OnChanged)
                FEdit->OnChanged();
        });
    }
    PopupMouse->addSeparator();
    itmEnd = PopupMouse->addAction(QString::fromUtf8("折れ線作成/編集の終了(&X)"));
    connect(itmApply, &QAction::triggered, this, [this] {
        if (OnApply)
            OnApply();
    });
    connect(itmDelLastPoint, &QAction::triggered, this, [this] {
        if (FEdit->Count() > 0)
            FEdit->DeleteLastPoint();
    });
    connect(itmEnd, &QAction::triggered, this, [this] {
        // Ending the tool frees this window: not from inside its own menu.
        if (ConfirmDiscard())
            QTimer::singleShot(0, this, [this] {
                if (OnCancel)
                    OnCancel();
            });
    });
}

// The handlers of the grid, the buttons and the check boxes.
void TLuMakeLineForm2::ConnectControls() {
    gridPoly->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(gridPoly, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupGrid->popup(gridPoly->viewport()->mapToGlobal(p)); });

    connect(btnUndo, &QPushButton::clicked, this, [this] { FEdit->Undo(); });
    connect(btnRedo, &QPushButton::clicked, this, [this] { FEdit->Redo(); });
    connect(btnNew, &QPushButton::clicked, this, [this] {
        if (FEdit->Count() > 0 && Confirm &&
            !Confirm(QString::fromUtf8("「折れ線確定」を実行していない内容は破棄されます\r\n"
                                       "新規作成を実行してよろしいですか？")))
            return;
        FEdit->InitData();
        FEdit->SetHitPoly(false);
        FEdit->EditMode = emAdd;
    });
    connect(btnIns, &QPushButton::clicked, this, [this] { FEdit->InsPointAuto(SelectedRow(), 1); });
    connect(btnInsMany, &QPushButton::clicked, this, [this] {
        if (FEdit->Count() == 0)
            return;
        int32_t n = std::max(FEdit->InsCount, 1);
        if (!InputValue(QString::fromUtf8("n点挿入"), QString::fromUtf8("挿入点数"), n))
            return;
        FEdit->InsCount = std::max(n, 1);
        FEdit->InsPointAuto(SelectedRow(), FEdit->InsCount);
    });
    // "標高参照" (also Ctrl+R while it is enabled) and "編集対象変更".
    connect(btnRef, &QPushButton::clicked, this, [this](bool on) {
        FEdit->SetbRef(on);
        Refresh();
        if (FEdit->OnChanged)
            FEdit->OnChanged();
    });
    auto* ctrlR = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    ctrlR->setContext(Qt::WidgetWithChildrenShortcut);
    connect(ctrlR, &QShortcut::activated, this, [this] {
        if (btnRef->isEnabled())
            btnRef->click();
    });
    connect(btnChgPoly, &QPushButton::clicked, this, [this](bool on) {
        FEdit->SetHitPoly(on);
        Refresh();
        if (FEdit->OnChanged)
            FEdit->OnChanged();
    });
    connect(btnDel, &QPushButton::clicked, this, [this] { FEdit->DeletePoint(SelectedRow()); });
    connect(btnClear, &QPushButton::clicked, this, [this] { FEdit->Clear(); });
    connect(btnCalc, &QPushButton::clicked, this, [this] { FEdit->CalcHeights(); });
    connect(btnApply, &QPushButton::clicked, this, [this] {
        if (OnApply)
            OnApply();
    });
    connect(chkClosed, &QCheckBox::clicked, this, [this](bool on) { FEdit->SetClosedBox(on); });
    connect(edtCount, &QSpinBox::editingFinished, this, [this] { FEdit->AdjustCount(edtCount->value()); });
    connect(gridPoly, &QTableWidget::cellChanged, this, [this](int r, int c) { CellChanged(r, c); });
    connect(gridPoly, &QTableWidget::currentCellChanged, this, [this](int r, int, int, int) {
        if (FShowing)
            return;
        FEdit->SelectIndex = r;
        if (OnGridClick && FEdit->Count() > 0)
            OnGridClick();
    });
    const auto storeCheck = [this](QCheckBox* box, const char* name) {
        connect(box, &QCheckBox::clicked, this, [this, name](bool on) {
            WriteRegBool("TeskLu", name, on);
            if (OnGridClick && FEdit->Count() > 0)
                OnGridClick();
            if (FEdit->OnChanged)
                FEdit->OnChanged();
        });
    };
    storeCheck(chkAutoScroll, "AutoScroll");
    storeCheck(chkElevPlot, "ELEVPLOTMODE");
}

bool TLuMakeLineForm2::ConfirmDiscard() {
    if (FEdit->Count() < 2)
        return true;
    return !Confirm || Confirm(QString::fromUtf8("「折れ線確定」を実行していない内容は破棄されます\r\n"
                                                 "本機能を終了してよろしいですか？"));
}

void TLuMakeLineForm2::ShowPopup(int x, int y) {
    itmApply->setEnabled(btnApply->isEnabled());
    for (int i = 0; i < 3; ++i)
        itmMode[i]->setChecked(int(FEdit->EditMode) == i + 1);
    PopupMouse->popup(QPoint(x, y));
}

void TLuMakeLineForm2::closeEvent(QCloseEvent* e) {
    if (!ConfirmDiscard()) {
        e->ignore();
        return;
    }
    TLuToolForm::closeEvent(e);
}

int TLuMakeLineForm2::SelectedRow() const {
    const int r = gridPoly->currentRow();
    return r >= 0 ? r : FEdit->SelectIndex;
}

void TLuMakeLineForm2::CellChanged(int row, int col) {
    if (FShowing || row < 0 || row >= FEdit->Count())
        return;
    QTableWidgetItem* it = gridPoly->item(row, col);
    if (!it)
        return;
    if (col == 2) {
        const bool checked = it->checkState() == Qt::Checked;
        if (checked != FEdit->Checked(row)) {
            FEdit->SetCheck(row, checked);
            return;
        }
    }
    bool ok = false;
    const double v = it->text().toDouble(&ok);
    if (ok)
        FEdit->SetCell(row, col, v);
    else
        Refresh();
}

void TLuMakeLineForm2::Refresh() {
    FShowing = true;
    const int n = FEdit->Count();
    edtCount->setValue(n);
    chkClosed->setChecked(FEdit->ClosedBox() || FEdit->LayerNo == 4094);
    gridPoly->setEnabled(n > 0);
    gridPoly->setRowCount(std::max(n, 1));
    for (int r = 0; r < std::max(n, 1); ++r)
        for (int c = 0; c < 3; ++c) {
            auto* it = new QTableWidgetItem;
            if (n == 0) {
                it->setText("-");
            } else {
                const TPointX& p = FEdit->Poly().Points()[size_t(r)];
                it->setText(Num(c == 0 ? p.dX : c == 1 ? p.dY : p.dZ));
                if (c == 2) {
                    const bool checked = FEdit->Checked(r);
                    it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
                    Qt::ItemFlags f = it->flags() | Qt::ItemIsUserCheckable;
                    if (checked) {
                        f &= ~Qt::ItemIsEditable;
                        it->setForeground(Qt::gray);
                    }
                    it->setFlags(f);
                }
            }
            gridPoly->setItem(r, c, it);
        }
    if (n > 0 && FEdit->SelectIndex >= 0 && FEdit->SelectIndex < n)
        gridPoly->setCurrentCell(FEdit->SelectIndex, 0);
    sbnMode_Add->setChecked(FEdit->EditMode == emAdd);
    sbnMode_Edit->setChecked(FEdit->EditMode == emEdit);
    sbnMode_Delete->setChecked(FEdit->EditMode == emDelete);
    btnRef->setChecked(FEdit->bRef());
    btnChgPoly->setChecked(FEdit->HitPoly());
    FShowing = false;
    UpdateButtonState();
}

void TLuMakeLineForm2::UpdateButtonState() {
    const int n = FEdit->Count();
    for (QPushButton* b : {btnIns, btnInsMany, btnDel, btnClear, btnCalc, btnRef})
        b->setEnabled(n >= 1);
    btnApply->setEnabled(n >= 2);
    btnUndo->setEnabled(FEdit->CanUndo());
    btnRedo->setEnabled(FEdit->CanRedo());
}

namespace {

class TMakeLineLink : public TFormLink<TLuMakeLineForm2, IMakeLineForm> {
public:
    explicit TMakeLineLink(TLuMakeLineForm2* f) : TFormLink(f) {
        f->OnCancel = [this] {
            if (OnCancel)
                OnCancel();
        };
        f->OnGridClick = [this] {
            if (OnGridClick)
                OnGridClick();
        };
    }
    bool AutoScroll() override { return F && F->chkAutoScroll->isChecked(); }
    bool ElevPlot() override { return !F || F->chkElevPlot->isChecked(); }
    void Refresh() override {
        if (F)
            F->Refresh();
    }
    bool ShowPopup(int32_t x, int32_t y) override {
        if (!F)
            return false;
        F->ShowPopup(x, y);
        return true;
    }
};

} // namespace

void RegisterMakeLineForm() {
    TMakeLineFormFactory& f = MakeLineFormFactory();
    if (!f)
        f = [](void* owner, TBrelToolManager*, TLuMakeLineEdit* edit) -> std::unique_ptr<IMakeLineForm> {
            // The edit window names itself as the owner: its form is the
            // live edit form that holds it.
            QWidget* parent = nullptr;
            for (TKelAD00Form* f : TKelAD00Form::LiveForms())
                if (f && static_cast<void*>(&f->Model()) == owner)
                    parent = f;
            if (!parent || !edit)
                return nullptr;
            return std::make_unique<TMakeLineLink>(new TLuMakeLineForm2(parent, edit));
        };
}

} // namespace kel
