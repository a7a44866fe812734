#include "engine/editwin/ui/LayerForm.h"

#include "engine/controls/ui/ControlState.h"
#include "engine/editwin/EditWindow.h"
#include "engine/glview/ui/LineSetUpDlg.h"
#include "platform/sys/Codec.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace kel {

namespace {

constexpr int kNoRole = Qt::UserRole;

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

// ---------------------------------------------------------------------------
// "画層編集"

TMakeLayerForm::TMakeLayerForm(QWidget* owner, const TPlotCtl* plot, bool nameCheck)
    : QDialog(owner), FPlot(plot), FNameCheck(nameCheck) {
    setObjectName("MakeLayerForm");
    setWindowTitle(QStringLiteral("画層編集"));
    setWindowFlag(Qt::Tool);
    edtLayerName = new QLineEdit(this);
    edtLayerName->setObjectName("edtLayerName");
    edtLayerName->setMaxLength(255);
    edtLayerName->installEventFilter(this);
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setFixedSize(64, 16);
    sbnLineSetup = Button(this, "sbnLineSetup", QStringLiteral("..."));
    // A speed button: Enter in the name moves on past it to OK.
    sbnLineSetup->setFocusPolicy(Qt::NoFocus);
    sbnOK = Button(this, "sbnOK", QStringLiteral("OK"));
    sbnCancel = Button(this, "sbnCancel", QStringLiteral("ｷｬﾝｾﾙ"));
    // OK is the default button: Return confirms once the name is entered.
    sbnOK->setDefault(true);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("画層名")));
    lay->addWidget(edtLayerName);
    auto* style = new QHBoxLayout;
    style->addWidget(new QLabel(QStringLiteral("線種・色")));
    style->addWidget(Image1);
    style->addWidget(sbnLineSetup);
    lay->addLayout(style);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sbnOK);
    buttons->addWidget(sbnCancel);
    lay->addLayout(buttons);
    ShowErrorMsg = [this](const QString& s) { QMessageBox::critical(this, windowTitle(), s); };
    connect(sbnOK, &QPushButton::clicked, this, &TMakeLayerForm::accept);
    connect(sbnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(sbnLineSetup, &QPushButton::clicked, this, &TMakeLayerForm::LineSetupClick);
    Draw();
}

void TMakeLayerForm::SetLineStyle(int32_t style) {
    FLStyle.nStyle = style;
    Draw();
}

void TMakeLayerForm::SetColorNo(int32_t color) {
    FLStyle.nColor = color;
    Draw();
}

void TMakeLayerForm::LineSetupClick() {
    TLineStyle chosen{};
    if (!ShowLineSetUpDlgW(0, FLStyle.nStyle, FLStyle.nColor, u"線種・色設定", chosen, this))
        return;
    FLStyle = chosen;
    Draw();
}

void TMakeLayerForm::Draw() {
    QImage image(Image1->size(), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    DrawLineStyleOnImage(image, FLStyle);
    Image1->setPixmap(QPixmap::fromImage(image));
}

bool TMakeLayerForm::CheckLayerName() {
    const std::string refusal = kel::CheckLayerName(edtLayerName->text().toStdString(), FPlot, FNameCheck);
    if (refusal.empty())
        return true;
    ShowErrorMsg(QString::fromStdString(refusal));
    return false;
}

void TMakeLayerForm::accept() {
    if (CheckLayerName())
        QDialog::accept();
}

bool TMakeLayerForm::eventFilter(QObject* o, QEvent* e) {
    // Enter moves the focus on and is swallowed.
    if (o == edtLayerName && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            (k->modifiers() & Qt::ShiftModifier ? sbnCancel : sbnOK)->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// ---------------------------------------------------------------------------
// "画層設定"

TKelAD01Form::TKelAD01Form(TEditWindow& window, QWidget* owner, std::function<void()> refresh)
    : QDialog(owner), FWindow(window), FRefresh(std::move(refresh)) {
    setObjectName("KelAD01Form");
    setWindowTitle(QStringLiteral("画層設定"));
    setModal(false);
    Label1 = new QLabel(QStringLiteral("チェック＝表示／チェック解除＝非表示／右クリック＝補助機能"), this);
    Label1->setStyleSheet(QStringLiteral("color: blue"));
    LayerList = new QListWidget(this);
    LayerList->setObjectName("LayerList");
    LayerList->setContextMenuPolicy(Qt::CustomContextMenu);
    pnlEdit = new QWidget(this);
    pnlEdit->setObjectName("pnlEdit");
    btnMake = Button(pnlEdit, "btnMake", QStringLiteral("作成"));
    btnDelete = Button(pnlEdit, "btnDelete", QStringLiteral("削除"));
    btnEdit = Button(pnlEdit, "btnEdit", QStringLiteral("編集"));
    auto* edit = new QVBoxLayout(pnlEdit);
    edit->addWidget(btnMake);
    edit->addWidget(btnDelete);
    edit->addWidget(btnEdit);
    edit->addStretch();
    bbtnModified = Button(this, "bbtnModified", QStringLiteral("適用 (&A)"));
    bbtnModified->setToolTip(QStringLiteral("表示設定の変更し、再描画（ウインドウを閉じない）"));
    auto* mid = new QHBoxLayout;
    mid->addWidget(LayerList);
    mid->addWidget(pnlEdit);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Label1);
    lay->addLayout(mid);
    lay->addWidget(bbtnModified);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    const std::pair<const char*, const char*> items[] = {
        {"itmSelectAll", "すべて選択"}, {"itmCancelAll", "すべて選択解除"}, {"itmNotAll", "選択反転"}};
    for (int tag = 1; tag <= 3; ++tag) {
        QAction* a = PopupMenu1->addAction(QString::fromUtf8(items[tag - 1].second));
        a->setObjectName(QString::fromLatin1(items[tag - 1].first));
        connect(a, &QAction::triggered, this, [this, tag] { CheckItems(tag); });
    }
    PopupMenu1->addSeparator();
    QAction* filter = PopupMenu1->addAction(QStringLiteral("表示絞り込み"));
    filter->setObjectName("N2");
    connect(filter, &QAction::triggered, this, [this] {
        QString text = FFilterText;
        if (AskFilter(text)) {
            FFilterText = text;
            UpdateLayerList();
        }
    });
    connect(LayerList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(LayerList->viewport()->mapToGlobal(p)); });

    MakeLayer = [this](QString& name, int32_t& style, int32_t& color, bool nameCheck) {
        TMakeLayerForm f(this, FWindow.GetPlotCtl(), nameCheck);
        f.edtLayerName->setText(name);
        f.SetLineStyle(style);
        f.SetColorNo(color);
        if (f.exec() != QDialog::Accepted)
            return false;
        name = QString::fromStdString(TrimLayerName(f.edtLayerName->text().toStdString()));
        style = f.LineStyle(), color = f.ColorNo();
        return true;
    };
    Ask = [this](const QString& s) {
        return QMessageBox::warning(this, windowTitle(), s, QMessageBox::Ok | QMessageBox::Cancel) ==
               QMessageBox::Ok;
    };
    ShowError = [this](const QString& s) { QMessageBox::critical(this, windowTitle(), s); };
    AskFilter = [this](QString& text) {
        bool ok = false;
        const QString t = QInputDialog::getText(this, QStringLiteral("表示絞り込み"),
                                                QStringLiteral("部分文字指定"), QLineEdit::Normal, text, &ok);
        if (ok)
            text = t;
        return ok;
    };

    connect(LayerList, &QListWidget::itemChanged, this, [this](QListWidgetItem* i) { ItemChecked(i); });
    connect(LayerList, &QListWidget::itemSelectionChanged, this, [this] { LayerListClick(); });
    connect(btnMake, &QPushButton::clicked, this, [this] { MakeClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { EditClick(); });
    connect(bbtnModified, &QPushButton::clicked, this, [this] { Apply(); });
    SetMode(lmNorm);
    UpdateInsideLayer();
    setMinimumSize(sizeHint());
    LoadFormPosition(this);
}

void TKelAD01Form::SetMode(TLayerMode mode) {
    FMode = mode;
    pnlEdit->setVisible(mode == lmEdit);
    LayerList->setSelectionMode(mode == lmEdit ? QAbstractItemView::ExtendedSelection
                                               : QAbstractItemView::SingleSelection);
    LayerListClick();
}

bool TKelAD01Form::Modified() const {
    return bbtnModified->isEnabled();
}

void TKelAD01Form::SetModified(bool on) {
    bbtnModified->setEnabled(on);
    FWork.SetModified(on);
}

void TKelAD01Form::UpdateInsideLayer() {
    FWork.Load(FWindow.GetPlotCtl());
    UpdateLayerList();
    SetModified(false);
}

void TKelAD01Form::UpdateLayerList() {
    FFilling = true;
    LayerList->clear();
    const bool debug = FWindow.IsDebug();
    for (const TLayerWorkCopy::TEntry& e : FWork.Entries(FFilterText.toStdString())) {
        QString text = QString::fromStdString(e.Name);
        if (debug)
            text += QStringLiteral("[%1]").arg(e.No);
        auto* item = new QListWidgetItem(text, LayerList);
        item->setData(kNoRole, e.No);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(e.Visible ? Qt::Checked : Qt::Unchecked);
    }
    FFilling = false;
    LayerListClick();
}

void TKelAD01Form::ItemChecked(QListWidgetItem* item) {
    if (FFilling || !item)
        return;
    FWork.SetVisible(item->data(kNoRole).toInt(), item->checkState() == Qt::Checked);
    SetModified(true);
}

void TKelAD01Form::CheckItems(int tag) {
    bool changed = false;
    FFilling = true;
    for (int i = 0; i < LayerList->count(); ++i) {
        QListWidgetItem* item = LayerList->item(i);
        const bool on = item->checkState() == Qt::Checked;
        const bool next = tag == 1 ? true : tag == 2 ? false : !on;
        if (next != on) {
            item->setCheckState(next ? Qt::Checked : Qt::Unchecked);
            FWork.SetVisible(item->data(kNoRole).toInt(), next);
            changed = true;
        }
    }
    FFilling = false;
    if (changed || tag == 3)
        SetModified(true);
}

void TKelAD01Form::LayerListClick() {
    bool any = false;
    for (QListWidgetItem* item : LayerList->selectedItems())
        any = any || IsLayerDeletable(item->data(kNoRole).toInt());
    btnDelete->setEnabled(any);
    btnEdit->setEnabled(any);
}

QString TKelAD01Form::NameOfNo(int32_t no) const {
    const TSetLayer& r = FWork.Record(no);
    return QString::fromStdString(FromAnsi(std::string_view(r.szName, strnlen(r.szName, sizeof r.szName))));
}

void TKelAD01Form::MakeClick() {
    if (FWork.FreePosition() < 0) {
        ShowError(QStringLiteral("これ以上画層を作成する事はできません"));
        return;
    }
    QString name;
    int32_t style = 0, color = 7;
    if (!MakeLayer(name, style, color, true))
        return;
    FWork.Create(name.toStdString(), style, color);
    UpdateLayerList();
    SetModified(true);
}

void TKelAD01Form::DeleteClick() {
    std::vector<QListWidgetItem*> chosen;
    for (int i = 0; i < LayerList->count(); ++i)
        if (LayerList->item(i)->isSelected() && IsLayerDeletable(LayerList->item(i)->data(kNoRole).toInt()))
            chosen.push_back(LayerList->item(i));
    if (chosen.empty())
        return;
    const QString text =
        chosen.size() == 1
            ? QStringLiteral("画層[%1]に属する図形も全て削除されます")
                      .arg(NameOfNo(chosen[0]->data(kNoRole).toInt())) +
                  QStringLiteral("\r\n削除してよろしいですか")
            : QStringLiteral("選択した画層に属する図形も全て削除されます\r\n削除してよろしいですか");
    if (!Ask(text))
        return;
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
        FWork.Delete((*it)->data(kNoRole).toInt());
        delete *it;
    }
    SetModified(true);
}

void TKelAD01Form::EditClick() {
    QListWidgetItem* item = LayerList->currentItem();
    if (!item)
        return;
    const int32_t no = item->data(kNoRole).toInt();
    if (!IsLayerDeletable(no))
        return;
    const TSetLayer& r = FWork.Record(no);
    QString name = NameOfNo(no);
    int32_t style = r.nLineNo, color = r.nColor;
    if (!MakeLayer(name, style, color, false))
        return;
    FWork.Edit(no, name.toStdString(), style, color);
    const Qt::CheckState state = item->checkState();
    FFilling = true;
    item->setText(FWindow.IsDebug() ? name + QStringLiteral("[%1]").arg(no) : name);
    item->setCheckState(state);
    FFilling = false;
    SetModified(true);
}

void TKelAD01Form::Apply() {
    if (!Modified())
        return;
    FWork.SetModified(true);
    FWork.Apply(FWindow);
    if (FRefresh)
        FRefresh();
    SetModified(false);
}

void TKelAD01Form::closeEvent(QCloseEvent* e) {
    if (Modified() && !Ask(QStringLiteral("変更せず閉じてもよろしいですか"))) {
        e->ignore();
        return;
    }
    SaveFormPosition(this);
    e->accept();
}

} // namespace kel
