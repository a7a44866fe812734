#include "engine/editwin/ui/BatchSaveForm.h"

#include "engine/controls/HelpFile.h"
#include "engine/controls/ui/FolderDialog.h"
#include "engine/controls/ui/KelGrid.h"
#include "engine/editwin/SaveDialogs.h"
#include "engine/editwin/ui/SaveDialogsUi.h"
#include "platform/win/FileSystem.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace kel {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

std::string WithDelimiter(std::string d) {
    if (!d.empty() && d.back() != '/')
        d += '/';
    return d;
}

std::string Trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    const size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::string Stem(const std::string& file) {
    return std::filesystem::path(file).stem().string();
}

// Characters no file name may hold are dropped as they are typed into the
// name column.
class TNameKeyFilter : public QObject {
public:
    TNameKeyFilter(TKelGrid* grid, QObject* parent) : QObject(parent), FGrid(grid) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && FGrid->Col() == 1) {
            const QString text = static_cast<QKeyEvent*>(e)->text();
            if (!text.isEmpty() && HasBadFileNameChar(text.toStdString()))
                return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    TKelGrid* FGrid;
};

} // namespace

TDwaSaveDialogForm::TDwaSaveDialogForm(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("ファイルの一括保存"));
    auto* top = new QVBoxLayout(this);
    AddFolderRow(top);
    AddFileGrid(top);
    AddKindRow(top);
    AddButtons(top);
    AddOptionsPanel(top);
    InstallDialogHooks();
    ConnectControls();
    BuildTypeList();
    resize(sizeHint());
}

// The output folder: its history and its browse button.
void TDwaSaveDialogForm::AddFolderRow(QVBoxLayout* top) {
    auto* dirRow = new QHBoxLayout;
    auto* lblDir = new QLabel(QStringLiteral("出力フォルダ(&F)："), this);
    cbxDir = new QComboBox(this);
    cbxDir->setObjectName(QStringLiteral("cbxDir"));
    cbxDir->setEditable(true);
    cbxDir->setMinimumWidth(360);
    lblDir->setBuddy(cbxDir);
    btnFolderRef = new QPushButton(QStringLiteral("..."), this);
    btnFolderRef->setObjectName(QStringLiteral("btnFolderRef"));
    dirRow->addWidget(lblDir);
    dirRow->addWidget(cbxDir, 1);
    dirRow->addWidget(btnFolderRef);
    top->addLayout(dirRow);
}

// The files: number, output name and comment, with the pop-up of the
// output marks.
void TDwaSaveDialogForm::AddFileGrid(QVBoxLayout* top) {
    ListGrid = new TKelGrid(this);
    ListGrid->setObjectName(QStringLiteral("ListGrid"));
    ListGrid->SetColCount(3);
    ListGrid->SetRowCount(2);
    ListGrid->SetFixedRows(1);
    ListGrid->SetFixedCols(0);
    ListGrid->SetOptions(ListGrid->Options() | goEditing | goRangeSelect);
    const int widths[] = {48, 174, 235};
    const char* titles[] = {"No", "出力ファイル名", "コメント"};
    for (int c = 0; c < 3; ++c) {
        ListGrid->SetColWidths(c, widths[c]);
        ListGrid->SetCells(c, 0, titles[c]);
    }
    ListGrid->setMinimumHeight(160);
    auto* keys = new TNameKeyFilter(ListGrid, this);
    ListGrid->installEventFilter(keys);
    if (ListGrid->InplaceEditor())
        ListGrid->InplaceEditor()->installEventFilter(keys);
    top->addWidget(ListGrid, 1);
    PopupMenu = new QMenu(this);
    struct TMark {
        const char* Name;
        const char* Text;
        int Mode;
        bool Selection;
    };
    const TMark marks[] = {{"itmAllOn", "全て出力", 0, false},
                           {"itmAllOff", "全て出力解除", 1, false},
                           {"itmAllInvert", "全て出力反転", 2, false},
                           {nullptr, nullptr, 0, false},
                           {"itmSelOn", "選択範囲を出力", 0, true},
                           {"itmSelOff", "選択範囲を出力解除", 1, true},
                           {"itmSelInvert", "選択範囲の出力反転", 2, true}};
    for (const TMark& m : marks) {
        if (!m.Name) {
            PopupMenu->addSeparator();
            continue;
        }
        QAction* a = PopupMenu->addAction(QString::fromUtf8(m.Text));
        a->setObjectName(QString::fromLatin1(m.Name));
        const int mode = m.Mode;
        const bool sel = m.Selection;
        QObject::connect(a, &QAction::triggered, this, [this, mode, sel] { MarkRows(mode, sel); });
    }
    ListGrid->SetPopupMenu(PopupMenu);
}

// The kind of the files and whether they overwrite files of the same name.
void TDwaSaveDialogForm::AddKindRow(QVBoxLayout* top) {
    auto* kindRow = new QHBoxLayout;
    auto* lblKind = new QLabel(QStringLiteral("ﾌｧｲﾙの種類(&T)："), this);
    cbxFileExt = new QComboBox(this);
    cbxFileExt->setObjectName(QStringLiteral("cbxFileExt"));
    lblKind->setBuddy(cbxFileExt);
    chkOverWrite = new QCheckBox(QStringLiteral("同名ファイルを上書保存(&O)"), this);
    chkOverWrite->setObjectName(QStringLiteral("chkOverWrite"));
    kindRow->addWidget(lblKind);
    kindRow->addWidget(cbxFileExt, 1);
    kindRow->addWidget(chkOverWrite);
    top->addLayout(kindRow);
}

void TDwaSaveDialogForm::AddButtons(QVBoxLayout* top) {
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(QStringLiteral("ヘルプ(&H)"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    top->addLayout(buttons);
}

// The options panel of the save dialogs at the bottom.
void TDwaSaveDialogForm::AddOptionsPanel(QVBoxLayout* top) {
    FForm = new TLuDxfOptForm(nullptr);
    FForm->hide();
    top->addWidget(FForm->pnlDxfOut);
    FForm->pnlDxfOut->show();
}

// The messages, the folder question and the folder browser as the user
// meets them.
void TDwaSaveDialogForm::InstallDialogHooks() {
    ShowError = [this](const QString& text) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("エラー"), text, QMessageBox::Ok, this);
        box.exec();
    };
    AskCreateFolder = [this](const QString& text) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("確認"), text,
                        QMessageBox::Ok | QMessageBox::Cancel, this);
        return box.exec() == QMessageBox::Ok;
    };
    BrowseFolder = [this](const QString& start) {
        TSHSelectDirDlg dlg;
        dlg.Path = start.toStdString();
        dlg.ViewItem = viNetwork;
        dlg.Owner = this;
        return dlg.Execute() ? Q(dlg.Path) : QString();
    };
}

void TDwaSaveDialogForm::ConnectControls() {
    QObject::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    QObject::connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    QObject::connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (FHelpContext != 0 && !FHelpFile.empty())
            HelpFileCommand(FHelpFile, HELP_CONTEXT, FHelpContext);
    });
    QObject::connect(btnFolderRef, &QPushButton::clicked, this, [this] {
        const QString d = BrowseFolder ? BrowseFolder(Q(FOutDir)) : QString();
        if (!d.isEmpty())
            SetOutDir(d.toStdString());
    });
    QObject::connect(cbxDir, &QComboBox::editTextChanged, this,
                     [this](const QString& t) { FOutDir = t.toStdString(); });
    QObject::connect(chkOverWrite, &QCheckBox::toggled, this, [this](bool on) { FOverWrite = on; });
    QObject::connect(cbxFileExt, &QComboBox::currentIndexChanged, this, [this](int) { TypeChanged(); });
}

TDwaSaveDialogForm::~TDwaSaveDialogForm() {
    // The panel goes back to its form, which frees it.
    FForm->pnlDxfOut->setParent(FForm);
    delete FForm;
}

std::string TDwaSaveDialogForm::InitialDir() const {
    return WithDelimiter(FInitialDir);
}

std::string TDwaSaveDialogForm::OutDir() const {
    return WithDelimiter(FOutDir);
}

void TDwaSaveDialogForm::SetOutDir(const std::string& d) {
    FOutDir = WithDelimiter(d);
    cbxDir->setEditText(Q(FOutDir));
}

void TDwaSaveDialogForm::SetDebug(bool v) {
    if (v == FDebug)
        return;
    FDebug = v;
    BuildTypeList();
}

void TDwaSaveDialogForm::SetIsLu(bool v) {
    if (v == FIsLu)
        return;
    FIsLu = v;
    BuildTypeList();
}

void TDwaSaveDialogForm::SetOverWrite(bool v) {
    FOverWrite = v;
    chkOverWrite->setChecked(v);
}

IDxfOpt& TDwaSaveDialogForm::DxfOpt() {
    return *FForm;
}

void TDwaSaveDialogForm::SetHelp(const std::string& file, int32_t context) {
    FHelpFile = file;
    FHelpContext = context;
    btnHelp->setEnabled(true);
}

void TDwaSaveDialogForm::BuildTypeList() {
    FFileTypes = EnumSaveFileTypes(FDebug, FIsLu);
    FListed = ListedSaveFileTypes(FFileTypes);
    const QSignalBlocker block(cbxFileExt);
    cbxFileExt->clear();
    int dxf = 0;
    for (size_t i = 0; i < FListed.size(); ++i) {
        cbxFileExt->addItem(QString::fromStdString(SaveFileTypeOf(FListed[i]).Caption));
        if (FListed[i] == stDxf)
            dxf = int(i);
    }
    cbxFileExt->setCurrentIndex(dxf);
    TypeChanged();
}

TDwaSelectType TDwaSaveDialogForm::SelectedType() const {
    const int i = cbxFileExt->currentIndex();
    return i >= 0 && size_t(i) < FListed.size() ? FListed[size_t(i)] : stDxf;
}

void TDwaSaveDialogForm::TypeChanged() {
    const std::string ext = SaveFileTypeOf(SelectedType()).Ext;
    FForm->SetControlEnabled(SameExt(ext, ".dxf") || SameExt(ext, ".dwg"));
    FForm->SetSxfControlEnabled(SameExt(ext, ".sfc") || SameExt(ext, ".p21"));
    FForm->SetSelWmf(SameExt(ext, ".wmf") || SameExt(ext, ".emf"));
    FForm->SetSelDwg(SameExt(ext, ".dwg"));
}

void TDwaSaveDialogForm::Clear() {
    FItems.clear();
    FillGrid();
}

void TDwaSaveDialogForm::Add(const std::string& szFile, const std::string& szComment) {
    FItems.push_back({Stem(szFile), szComment, true});
    FillGrid();
}

void TDwaSaveDialogForm::FillGrid() {
    TKelGrid& g = *ListGrid;
    g.SetRowCount(std::max<int32_t>(2, int32_t(FItems.size()) + 1));
    for (int32_t r = 1; r < g.RowCount(); ++r) {
        const bool has = size_t(r - 1) < FItems.size();
        g.SetCtrlType(0, r, has ? ctCheck : ctNone);
        g.SetChecked(0, r, has && FItems[size_t(r - 1)].Checked);
        g.SetCells(0, r, has ? std::to_string(r) : std::string());
        g.SetCellType(1, r, has ? (ckInput | ckString) : ckString);
        g.SetCellType(2, r, has ? (ckInput | ckString) : ckString);
        g.SetCells(1, r, has ? FItems[size_t(r - 1)].Name : std::string());
        g.SetCells(2, r, has ? FItems[size_t(r - 1)].Comment : std::string());
    }
    g.viewport()->update();
}

bool TDwaSaveDialogForm::GetChecked(int32_t nIdx) const {
    if (nIdx < 0 || nIdx >= Count())
        return false;
    return ListGrid->GetChecked(0, nIdx + 1);
}

void TDwaSaveDialogForm::SetChecked(int32_t nIdx, bool v) {
    if (nIdx < 0 || nIdx >= Count())
        return;
    FItems[size_t(nIdx)].Checked = v;
    ListGrid->SetChecked(0, nIdx + 1, v);
    ListGrid->viewport()->update();
}

std::string TDwaSaveDialogForm::GetFileName(int32_t nIdx) const {
    if (nIdx < 0 || nIdx >= Count())
        return {};
    return OutDir() + Trimmed(ListGrid->GetCells(1, nIdx + 1)) + SaveFileTypeOf(SelectedType()).Ext;
}

void TDwaSaveDialogForm::SetFileName(int32_t nIdx, const std::string& v) {
    if (nIdx >= 0 && nIdx < Count())
        ListGrid->SetCells(1, nIdx + 1, v);
}

std::string TDwaSaveDialogForm::GetComment(int32_t nIdx) const {
    return nIdx >= 0 && nIdx < Count() ? ListGrid->GetCells(2, nIdx + 1) : std::string();
}

void TDwaSaveDialogForm::SetComment(int32_t nIdx, const std::string& v) {
    if (nIdx >= 0 && nIdx < Count())
        ListGrid->SetCells(2, nIdx + 1, v);
}

bool TDwaSaveDialogForm::CheckFileName() const {
    for (int32_t i = 0; i < Count(); ++i)
        if (HasBadFileNameChar(ListGrid->GetCells(1, i + 1)))
            return false;
    return true;
}

void TDwaSaveDialogForm::AddDirRecord(const std::string& szDir) {
    kel::AddDirRecord(FDirs, szDir);
    const QString text = cbxDir->currentText();
    const QSignalBlocker block(cbxDir);
    cbxDir->clear();
    for (const std::string& d : FDirs)
        cbxDir->addItem(Q(d));
    cbxDir->setEditText(text);
}

void TDwaSaveDialogForm::MarkRows(int mode, bool selection) {
    int32_t first = 0, last = Count() - 1;
    if (selection) {
        const TGridRect s = ListGrid->Selection();
        first = std::max<int32_t>(0, std::min(s.Top, s.Bottom) - 1);
        last = std::min<int32_t>(Count() - 1, std::max(s.Top, s.Bottom) - 1);
    }
    for (int32_t i = first; i <= last; ++i)
        SetChecked(i, mode == 0 ? true : mode == 1 ? false : !GetChecked(i));
}

bool TDwaSaveDialogForm::Execute() {
    bool over = false;
    LoadBatchSaveHistory(FDirs, over);
    {
        const QSignalBlocker block(cbxDir);
        cbxDir->clear();
        for (const std::string& d : FDirs)
            cbxDir->addItem(Q(d));
    }
    SetOverWrite(over);
    SetOutDir(FInitialDir.empty() ? QDir::currentPath().toStdString() : FInitialDir);
    FillGrid();
    TypeChanged();
    return exec() == QDialog::Accepted;
}

void TDwaSaveDialogForm::btnOKClick() {
    if (!CheckFileName()) {
        ShowError(QStringLiteral("ファイル名に以下の文字は使用できません\n") +
                  QString::fromUtf8(kBadFileNameChars));
        return;
    }
    const std::string dir = OutDir();
    if (!win::DirectoryExists(dir)) {
        if (!AskCreateFolder(QStringLiteral("出力先フォルダ[%1]を作成しますか？").arg(Q(dir))))
            return;
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (!win::DirectoryExists(dir)) {
            ShowError(QStringLiteral("出力先フォルダ名が不正です"));
            return;
        }
    }
    AddDirRecord(dir);
    SaveBatchSaveHistory(FDirs, FOverWrite);
    accept();
}

} // namespace kel
