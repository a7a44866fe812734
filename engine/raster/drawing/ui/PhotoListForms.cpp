// The photo order and deletion dialogs' widgets.
#include "engine/raster/drawing/ui/PhotoListForms.h"
#include "engine/raster/drawing/ui/CheckList.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kel {

TRearrangePhoto::TRearrangePhoto(QWidget* owner) : QDialog(owner) {
    setObjectName("TRearrangePhoto");
    setWindowTitle(QStringLiteral("航空写真表示順設定"));
    auto* top = new QVBoxLayout(this);
    auto* mid = new QHBoxLayout;
    LstPhoto = new QListWidget(this);
    LstPhoto->setObjectName("LstPhoto");
    mid->addWidget(LstPhoto);
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("前面"), this));
    side->addStretch();
    btnUp = new QToolButton(this);
    btnUp->setObjectName("btnUp");
    btnUp->setArrowType(Qt::UpArrow);
    btnDown = new QToolButton(this);
    btnDown->setObjectName("btnDown");
    btnDown->setArrowType(Qt::DownArrow);
    side->addWidget(btnUp);
    side->addWidget(btnDown);
    side->addStretch();
    side->addWidget(new QLabel(QStringLiteral("背面"), this));
    mid->addLayout(side);
    top->addLayout(mid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("適用(&A)"), this);
    btnCancel = new QPushButton(QStringLiteral("キャンセル(&C)"), this);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    top->addLayout(buttons);
    connect(btnUp, &QToolButton::clicked, this, [this] {
        int sel = LstPhoto->currentRow();
        if (Logic.MoveUp(sel))
            Fill(sel);
    });
    connect(btnDown, &QToolButton::clicked, this, [this] {
        int sel = LstPhoto->currentRow();
        if (Logic.MoveDown(sel))
            Fill(sel);
    });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumSize(sizeHint());
}

void TRearrangePhoto::Fill(int selected) {
    LstPhoto->clear();
    for (const auto& l : Logic.Lines())
        LstPhoto->addItem(QString::fromStdString(l.Text));
    if (selected >= 0 && selected < LstPhoto->count())
        LstPhoto->setCurrentRow(selected);
}

void TRearrangePhoto::InitForm(const std::vector<THeader*>& headers) {
    Logic.InitForm(headers);
    Fill(headers.empty() ? -1 : 0);
}

TLuSelPhotoForm::TLuSelPhotoForm(QWidget* owner) : QDialog(owner) {
    setObjectName("TLuSelPhotoForm");
    setWindowTitle(QStringLiteral("削除する航空写真の選択"));
    auto* top = new QVBoxLayout(this);
    lstRaster = new QListWidget(this);
    lstRaster->setObjectName("lstRaster");
    AddCheckListActions(
        lstRaster, [this] { Logic.SelectAll(); }, [this] { Logic.UnSelectAll(); },
        [this] { Logic.SelectRev(); },
        [this] {
            Fill();
            UpdateOKState();
        });
    top->addWidget(lstRaster);
    pnlBottom = new QLabel(QStringLiteral(" 削除する航空写真にチェックを付けて「決定」を押して下さい"), this);
    top->addWidget(pnlBottom);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("削除(&S)"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("中止(&C)"), this);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    top->addLayout(buttons);
    connect(lstRaster, &QListWidget::itemChanged, this, [this](QListWidgetItem* it) {
        if (FFilling)
            return;
        Logic.SetChecked(lstRaster->row(it), it->checkState() == Qt::Checked);
        UpdateOKState();
    });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumSize(sizeHint());
}

void TLuSelPhotoForm::Fill() {
    FFilling = true;
    const int sel = lstRaster->currentRow();
    lstRaster->clear();
    for (int i = 0; i < Logic.Count(); ++i)
        AddCheckLine(lstRaster, Logic.LineText(i), Logic.Checked(i));
    lstRaster->setCurrentRow(sel >= 0 ? sel : (Logic.Count() > 0 ? 0 : -1));
    FFilling = false;
}

void TLuSelPhotoForm::InitForm(const std::vector<THeader*>& headers) {
    Logic.InitForm(headers);
    Fill();
    UpdateOKState();
}

void TLuSelPhotoForm::UpdateOKState() {
    btnOK->setEnabled(Logic.OkEnabled());
}

bool ShowRearrangePhoto(QWidget* owner, const std::vector<THeader*>& headers) {
    TRearrangePhoto f(owner);
    f.InitForm(headers);
    if (f.exec() != QDialog::Accepted)
        return false;
    f.Logic.Apply();
    return true;
}

bool ShowLuPhotoSelForm(QWidget* owner, const std::vector<THeader*>& headers, std::vector<int>& result) {
    TLuSelPhotoForm f(owner);
    f.InitForm(headers);
    result.clear();
    if (f.exec() != QDialog::Accepted)
        return false;
    result = f.Logic.Result();
    return !result.empty();
}

} // namespace kel
