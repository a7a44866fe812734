#include "engine/controls/ui/FolderDialog.h"

#include "engine/controls/FolderOps.h"
#include "engine/controls/MessageDlg.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kel {

class TSHTreeView::Filter : public QSortFilterProxyModel {
public:
    explicit Filter(TSHTreeView* tree) : QSortFilterProxyModel(tree), FTree(tree) {}
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        auto* m = static_cast<QFileSystemModel*>(sourceModel());
        QModelIndex i = m->index(row, 0, parent);
        if (m->isDir(i))
            return true;
        if (!(FTree->ViewItem() & viFile))
            return false;
        std::vector<std::string> exts;
        for (const QString& e : FTree->ViewFileExt())
            exts.push_back(e.toStdString());
        return PassesExtFilter(m->fileName(i).toStdString(), exts);
    }
    void Refilter() { invalidateFilter(); }

private:
    TSHTreeView* FTree;
};

TSHTreeView::TSHTreeView(QWidget* Parent) : QTreeView(Parent) {
    FModel = new QFileSystemModel(this);
    FModel->setReadOnly(true);
    FProxy = new Filter(this);
    FProxy->setSourceModel(FModel);
    setModel(FProxy);
    for (int c = 1; c < FModel->columnCount(); ++c)
        hideColumn(c);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    SetShowHidden(false);
    FModel->setRootPath(QDir::rootPath());
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { CurrentChanged(); });
}

QSortFilterProxyModel* TSHTreeView::Proxy() const {
    return FProxy;
}

void TSHTreeView::SetShowHidden(bool v) {
    FShowHidden = v;
    QDir::Filters f = QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives;
    if (FViewItems & viFile)
        f |= QDir::Files;
    if (v)
        f |= QDir::Hidden;
    FModel->setFilter(f);
}

void TSHTreeView::SetViewItem(TSHViewItems v) {
    if (v == FViewItems)
        return;
    FViewItems = v;
    SetShowHidden(FShowHidden);
    FProxy->Refilter();
}

void TSHTreeView::SetViewFileExt(const QStringList& v) {
    FViewFileExt = v;
    FProxy->Refilter();
}

QString TSHTreeView::NodeToFullPath(const QModelIndex& Node) const {
    if (!Node.isValid())
        return {};
    QModelIndex src = Node.model() == FProxy ? FProxy->mapToSource(Node) : Node;
    return FModel->filePath(src);
}

QString TSHTreeView::Path() const {
    return NodeToFullPath(currentIndex());
}

void TSHTreeView::SetPath(const QString& Path) {
    QFileInfo fi(Path);
    if (Path.isEmpty() || !fi.isDir())
        return;
    QModelIndex src = FModel->index(fi.absoluteFilePath());
    if (!src.isValid())
        return;
    QModelIndex idx = FProxy->mapFromSource(src);
    for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
        expand(p);
    setCurrentIndex(idx);
    scrollTo(idx);
}

void TSHTreeView::CurrentChanged() {
    QString p = Path();
    if (p == FFolder)
        return;
    FFolder = p;
    if (OnChangeFolder)
        OnChangeFolder(this);
}

void TSHTreeView::RefreshTree() {
    QString keep = FFolder;
    FProxy->Refilter();
    FFolder.clear();
    if (!keep.isEmpty() && QFileInfo(keep).isDir())
        SetPath(keep);
    else
        CurrentChanged();
}

bool InputFolderName(QWidget* Owner, const QString& Caption, const QString& Prompt, QString& Value) {
    QDialog d(Owner);
    d.setWindowTitle(Caption);
    auto* layout = new QVBoxLayout(&d);
    auto* label = new QLabel(Prompt, &d);
    label->setToolTip(Prompt);
    layout->addWidget(label);
    auto* edit = new QLineEdit(Value, &d);
    edit->setMaxLength(255);
    edit->selectAll();
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(&d);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    layout->addWidget(buttons);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        d.adjustSize();
        d.move(s->availableGeometry().center() - QPoint(d.width() / 2, d.height() / 2));
    }
    if (d.exec() != QDialog::Accepted)
        return false;
    Value = edit->text();
    return true;
}

namespace {
void ErrorBox(const std::string& msg) {
    dwaMessageBox(msg, "エラー", 0x10, 0);
}

std::string WithName(const char* fmt, const std::string& name) {
    std::string s = fmt;
    std::size_t p = s.find("%s");
    if (p != std::string::npos)
        s.replace(p, 2, name);
    return s;
}
} // namespace

TSelectDirDlg::TSelectDirDlg(QWidget* Parent) : QDialog(Parent) {
    setWindowTitle(QStringLiteral("フォルダ選択"));
    setObjectName("SelectDirDlg");
    auto* top = new QVBoxLayout(this);
    SHTreeView1 = new TSHTreeView(this);
    SHTreeView1->setObjectName("SHTreeView1");
    top->addWidget(SHTreeView1, 1);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    top->addWidget(Label1);
    auto* row = new QHBoxLayout;
    btnMakeFolder = new QPushButton(QStringLiteral("フォルダ作成(&K)..."), this);
    row->addWidget(btnMakeFolder);
    row->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK(&O)"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    top->addLayout(row);
    PopupMenu1 = new QMenu(this);
    itmMakeFolder = PopupMenu1->addAction(QStringLiteral("フォルダの作成(&K)"));
    itmRename = PopupMenu1->addAction(QStringLiteral("フォルダの名前の変更(&R)"));
    itmDelete = PopupMenu1->addAction(QStringLiteral("フォルダの削除(&D)"));
    N1 = PopupMenu1->addAction(QStringLiteral("最新の情報へ更新(&F)"));
    SHTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SHTreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        UpdateMenuState();
        PopupMenu1->popup(SHTreeView1->viewport()->mapToGlobal(p));
    });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnMakeFolder, &QPushButton::clicked, this, [this] { btnMakeFolderClick(); });
    connect(itmMakeFolder, &QAction::triggered, this, [this] { btnMakeFolderClick(); });
    connect(itmRename, &QAction::triggered, this, [this] { itmRenameClick(); });
    connect(itmDelete, &QAction::triggered, this, [this] { itmDeleteClick(); });
    connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    SHTreeView1->OnChangeFolder = [this](TSHTreeView*) { SHTreeView1ChangeFolder(); };
    resize(360, 420);
    setMinimumSize(size()); // FormCreate: the design size is the smallest
    SHTreeView1ChangeFolder();
}

void TSelectDirDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (DlgShow)
        DlgShow();
}

void TSelectDirDlg::done(int r) {
    if (r == QDialog::Accepted && DlgCanClose) {
        bool can = true;
        DlgCanClose(can);
        if (!can)
            return;
    }
    QDialog::done(r);
}

void TSelectDirDlg::SHTreeView1ChangeFolder() {
    QString path = SHTreeView1->Path();
    btnOK->setEnabled(!path.isEmpty());
    btnMakeFolder->setEnabled(!path.isEmpty());
    if (path.isEmpty()) {
        Label1->setText(QStringLiteral("無効なパスです"));
        Label1->setToolTip({});
    } else {
        Label1->setText(path);
        Label1->setToolTip(path);
    }
    UpdateMenuState();
}

void TSelectDirDlg::UpdateMenuState() {
    bool make = !btnMakeFolder->isHidden() && btnMakeFolder->isEnabled();
    bool ordinary = make && IsOrdinaryFolder(SHTreeView1->Path().toStdString());
    // An entry is visible exactly when it is enabled (a hidden action also
    // reads as disabled, so both are set from the decisions).
    for (auto [a, on] : {std::pair{itmMakeFolder, make}, {itmRename, ordinary}, {itmDelete, ordinary}}) {
        a->setVisible(on);
        a->setEnabled(on);
    }
}

void TSelectDirDlg::btnMakeFolderClick() {
    QString current = SHTreeView1->Path();
    if (current.isEmpty())
        return;
    QString name;
    if (!InputName(this, QStringLiteral("フォルダ名入力"),
                   QStringLiteral("作成するフォルダ名を入力して下さい\n[") + current + "]", name) ||
        name.isEmpty())
        return;
    std::string n = name.toStdString(), newPath;
    switch (MakeFolder(current.toStdString(), n, newPath)) {
    case TFolderResult::Forbidden:
        ErrorBox(kFolderNameCharsMessage);
        return;
    case TFolderResult::Exists:
        ErrorBox(WithName(kFolderExistsMessage, n));
        return;
    case TFolderResult::Failed:
        ErrorBox(WithName(kFolderCreateFailedMessage, n));
        return;
    case TFolderResult::Ok:
        N1Click();
        SHTreeView1->SetPath(QString::fromStdString(newPath));
        return;
    default:
        return;
    }
}

void TSelectDirDlg::itmRenameClick() {
    QString current = SHTreeView1->Path();
    if (!IsOrdinaryFolder(current.toStdString()))
        return;
    QString name = QFileInfo(current).fileName();
    if (!InputName(this, QStringLiteral("フォルダ名入力"),
                   QStringLiteral("変更後のフォルダ名を入力して下さい\n[") + current + "]", name))
        return;
    std::string newPath;
    switch (RenameFolder(current.toStdString(), name.toStdString(), newPath)) {
    case TFolderResult::Forbidden:
        ErrorBox(kFolderNameCharsMessage);
        return;
    case TFolderResult::Failed:
        ErrorBox(kFolderRenameFailedMessage);
        return;
    case TFolderResult::Ok:
        SHTreeView1->RefreshTree();
        SHTreeView1->SetPath(QString::fromStdString(newPath));
        return;
    default:
        return;
    }
}

void TSelectDirDlg::itmDeleteClick() {
    QString current = SHTreeView1->Path();
    if (!IsOrdinaryFolder(current.toStdString()))
        return;
    std::string question = "[" + current.toStdString() + "]をごみ箱に移動しますか?";
    if (dwaMessageDlgOwned(this, question, mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
        return;
    QString parent = QFileInfo(current).absolutePath();
    if (!MoveToTrash(current.toStdString())) {
        ErrorBox(kFolderDeleteFailedMessage);
        return;
    }
    SHTreeView1->SetPath(parent);
    SHTreeView1->RefreshTree();
}

void TSelectDirDlg::N1Click() {
    SHTreeView1->RefreshTree();
    SHTreeView1ChangeFolder();
}

bool TSHSelectDirDlg::Execute() {
    TSelectDirDlg form(Owner);
    form.setWindowTitle(QString::fromStdString(Title));
    form.setProperty("HelpContext", HelpContext);
    form.SHTreeView1->SetExpandNodes(ExpandNodes);
    form.SHTreeView1->SetViewItem(ViewItem);
    QStringList exts;
    for (const auto& e : ViewFileExt)
        exts << QString::fromStdString(e);
    form.SHTreeView1->SetViewFileExt(exts);
    form.SHTreeView1->RefreshTree();
    form.btnMakeFolder->setVisible(ShowMakeFolder);
    if (OnShow)
        form.DlgShow = [this] { OnShow(this); };
    if (OnCanClose)
        form.DlgCanClose = [this](bool& can) { OnCanClose(this, can); };
    form.SHTreeView1->SetPath(QString::fromStdString(Path));
    form.SHTreeView1ChangeFolder();
    if (OnCreateForm)
        OnCreateForm(&form);
    bool ok = form.exec() == QDialog::Accepted;
    Path = ok ? form.SHTreeView1->Path().toStdString() : std::string();
    if (OnClose)
        OnClose(this);
    return ok;
}

} // namespace kel
