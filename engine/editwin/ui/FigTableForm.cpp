#include "engine/editwin/ui/FigTableForm.h"

#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/DwaHeaderEnumerator.h"
#include "engine/editwin/EditWindow.h"
#include "platform/sys/Codec.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>

namespace kel {

namespace {

constexpr int kIndexRole = Qt::UserRole;

QPushButton* Button(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    return b;
}

bool Checked(const QTreeWidgetItem* n) {
    return n->checkState(0) == Qt::Checked;
}

} // namespace

TKelAD03Form::TKelAD03Form(TEditWindow& window, QWidget* owner, std::function<void()> refresh)
    : QDialog(owner), FWindow(window), FRefresh(std::move(refresh)) {
    setObjectName("KelAD03Form");
    setWindowTitle(QStringLiteral("図表の表示設定"));
    auto* label =
        new QLabel(QStringLiteral("チェック＝表示／チェック解除＝非表示／右クリック＝補助機能"), this);
    BlockTree = new QTreeWidget(this);
    BlockTree->setObjectName("BlockTree");
    BlockTree->setHeaderHidden(true);
    BlockTree->setRootIsDecorated(false);
    BlockTree->setItemsExpandable(false);
    BlockTree->setContextMenuPolicy(Qt::CustomContextMenu);
    btnOK = Button(this, "btnOK", QStringLiteral("OK"),
                   QStringLiteral("表示設定の変更し、再描画（ウインドウを閉じる）"));
    btnCancel = Button(this, "btnCancel", QStringLiteral("ｷｬﾝｾﾙ"),
                       QStringLiteral("表示設定の変更をキャンセル（ウインドウを閉じる）"));
    btnModified = Button(this, "btnModified", QStringLiteral("適用 (&A)"),
                         QStringLiteral("表示設定の変更し、再描画（ウインドウを閉じない）"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnModified);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(label);
    lay->addWidget(BlockTree);
    lay->addLayout(buttons);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    const char* const names[] = {"itmSelectAll", "itmCancelAll", "itmNotAll"};
    const char* const captions[] = {"すべて選択", "すべて選択解除", "選択反転"};
    for (int tag = 1; tag <= 3; ++tag) {
        QAction* a = PopupMenu1->addAction(QString::fromUtf8(captions[tag - 1]));
        a->setObjectName(QString::fromLatin1(names[tag - 1]));
        connect(a, &QAction::triggered, this, [this, tag] { CheckItems(tag); });
    }
    connect(BlockTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(BlockTree->viewport()->mapToGlobal(p)); });
    connect(BlockTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* n, int) {
        if (FFilling)
            return;
        // The box was toggled by the user: spread it as SetChecked does.
        const bool on = Checked(n);
        FFilling = true;
        n->setCheckState(0, on ? Qt::Unchecked : Qt::Checked);
        FFilling = false;
        SetChecked(n, on);
    });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        UpdateOutsideBlock();
        if (FRefresh)
            FRefresh();
        SetModified(false);
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnModified, &QPushButton::clicked, this, [this] { Apply(); });
    SetModified(false);
}

bool TKelAD03Form::Modified() const {
    return btnModified->isEnabled();
}

void TKelAD03Form::SetModified(bool on) {
    btnModified->setEnabled(on);
}

void TKelAD03Form::UpdateInsideBlock() {
    FWindow.MakeFigInfo();
    const TMoveFigInfo* info = FWindow.GetFigInfo();
    TPlotCtl* p = FWindow.GetPlotCtl();
    FFilling = true;
    BlockTree->clear();
    if (!info || info->nFigNum <= 0 || !p) {
        new QTreeWidgetItem(BlockTree, QStringList{QStringLiteral("対象となる図表はありません")});
        BlockTree->setEnabled(false);
        FFilling = false;
        SetModified(false);
        return;
    }
    BlockTree->setEnabled(true);
    QTreeWidgetItem* top = nullptr;
    for (int32_t i = 0; i < info->nFigNum; ++i) {
        const TFigInfo& fi = info->lpFigInfo[i];
        const QString name =
            QString::fromStdString(FromAnsi(std::string_view(fi.szName, strnlen(fi.szName, 256))));
        QTreeWidgetItem* n = fi.ParentBlock != 0 && top ? new QTreeWidgetItem(top, QStringList{name})
                                                        : new QTreeWidgetItem(BlockTree, QStringList{name});
        if (fi.ParentBlock == 0 || !top)
            top = n;
        n->setData(0, kIndexRole, i);
        n->setFlags(n->flags() | Qt::ItemIsUserCheckable);
        TBlock* b = FindBlockByNo(p, fi.nNo);
        n->setCheckState(0, b && brelBlockVisible(p, b) ? Qt::Checked : Qt::Unchecked);
    }
    BlockTree->expandAll();
    FFilling = false;
    SetModified(false);
}

void TKelAD03Form::SetChecked(QTreeWidgetItem* node, bool on) {
    if (!node || Checked(node) == on)
        return;
    FFilling = true;
    node->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    FFilling = false;
    SetModified(true);
    for (int i = 0; i < node->childCount(); ++i)
        SetChecked(node->child(i), on);
    if (node->childCount() == 0 && node->parent()) {
        QTreeWidgetItem* parent = node->parent();
        bool any = false;
        for (int i = 0; i < parent->childCount(); ++i)
            any = any || Checked(parent->child(i));
        FFilling = true;
        parent->setCheckState(0, any ? Qt::Checked : Qt::Unchecked);
        FFilling = false;
    }
}

void TKelAD03Form::CheckItems(int tag) {
    for (int t = 0; t < BlockTree->topLevelItemCount(); ++t) {
        QTreeWidgetItem* top = BlockTree->topLevelItem(t);
        if (tag == 3) {
            if (top->childCount() == 0)
                SetChecked(top, !Checked(top));
            for (int i = 0; i < top->childCount(); ++i)
                SetChecked(top->child(i), !Checked(top->child(i)));
        } else {
            SetChecked(top, tag == 1);
        }
    }
}

void TKelAD03Form::UpdateOutsideBlock() {
    const TMoveFigInfo* info = FWindow.GetFigInfo();
    TPlotCtl* p = FWindow.GetPlotCtl();
    if (!Modified() || !info || !p)
        return;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* n) {
        const int32_t i = n->data(0, kIndexRole).toInt();
        if (i >= 0 && i < info->nFigNum)
            if (TBlock* b = FindBlockByNo(p, info->lpFigInfo[i].nNo))
                brelSetBlockVisible(p, b, Checked(n));
        for (int c = 0; c < n->childCount(); ++c)
            walk(n->child(c));
    };
    for (int t = 0; t < BlockTree->topLevelItemCount(); ++t)
        walk(BlockTree->topLevelItem(t));
}

void TKelAD03Form::Apply() {
    // The refresh rebuilds the tree: the selection and the top row come back
    // by position.
    const QModelIndex current = BlockTree->currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    const QModelIndex parentIdx = current.isValid() ? current.parent() : QModelIndex();
    const int parentRow = parentIdx.isValid() ? parentIdx.row() : -1;
    UpdateOutsideBlock();
    if (FRefresh)
        FRefresh();
    SetModified(false);
    if (row >= 0) {
        QTreeWidgetItem* again = parentRow >= 0 ? (BlockTree->topLevelItem(parentRow)
                                                       ? BlockTree->topLevelItem(parentRow)->child(row)
                                                       : nullptr)
                                                : BlockTree->topLevelItem(row);
        if (again) {
            BlockTree->setCurrentItem(again);
            BlockTree->scrollToItem(again);
        }
    }
    BlockTree->setFocus();
}

} // namespace kel
