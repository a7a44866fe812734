#pragma once
// The folder tree (the file system from its root down, filled lazily, with
// files of chosen extensions on request) and the folder selection dialog
// built on it, with folder creation, renaming and deletion to the trash.
#include <QDialog>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QTreeView>
#include <functional>
#include <string>
#include <vector>

class QFileSystemModel;
class QLabel;
class QMenu;
class QAction;
class QPushButton;

namespace kel {

enum TSHViewItem : uint8_t { viNetwork = 1, viFile = 2 };
using TSHViewItems = uint8_t;
enum TExpandNode : uint8_t { eiMyComp = 1, eiNetwork = 2 };
using TExpandNodes = uint8_t;

class TSHTreeView : public QTreeView {
public:
    explicit TSHTreeView(QWidget* Parent = nullptr);
    // The selected folder's path; empty when nothing is selected.
    QString Path() const;
    // Selects an existing folder (expanding its ancestors); a path that does
    // not exist leaves the selection.
    void SetPath(const QString& Path);
    QString NodeToFullPath(const QModelIndex& Node) const;
    TSHViewItems ViewItem() const { return FViewItems; }
    void SetViewItem(TSHViewItems v);
    const QStringList& ViewFileExt() const { return FViewFileExt; }
    void SetViewFileExt(const QStringList& v);
    TExpandNodes ExpandNodes() const { return FExpandNodes; }
    void SetExpandNodes(TExpandNodes v) { FExpandNodes = v; }
    bool ShowHidden() const { return FShowHidden; }
    void SetShowHidden(bool v);
    void RefreshTree();
    QFileSystemModel* FileModel() const { return FModel; }
    QSortFilterProxyModel* Proxy() const;
    std::function<void(TSHTreeView*)> OnChangeFolder;

private:
    class Filter;
    void CurrentChanged();
    QFileSystemModel* FModel;
    Filter* FProxy;
    QString FFolder;
    TSHViewItems FViewItems = 0;
    QStringList FViewFileExt;
    TExpandNodes FExpandNodes = eiMyComp;
    bool FShowHidden = false;
};

// The name prompt: a small modal dialog with a prompt, an edit and OK /
// cancel; true and the edited text on OK.
bool InputFolderName(QWidget* Owner, const QString& Caption, const QString& Prompt, QString& Value);
using TInputFolderName = std::function<bool(QWidget*, const QString&, const QString&, QString&)>;

class TSelectDirDlg : public QDialog {
public:
    explicit TSelectDirDlg(QWidget* Parent = nullptr);
    TSHTreeView* SHTreeView1;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QLabel* Label1;
    QPushButton* btnMakeFolder;
    QMenu* PopupMenu1;
    QAction* itmMakeFolder;
    QAction* itmRename;
    QAction* itmDelete;
    QAction* N1;

    std::function<void()> DlgShow;
    std::function<void(bool& CanClose)> DlgCanClose;
    // The name prompt (tests replace it).
    TInputFolderName InputName = InputFolderName;

    void SHTreeView1ChangeFolder();
    void UpdateMenuState();
    void btnMakeFolderClick();
    void itmRenameClick();
    void itmDeleteClick();
    void N1Click();
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
};

class TSHSelectDirDlg {
public:
    std::string Path;
    TSHViewItems ViewItem = 0;
    std::vector<std::string> ViewFileExt;
    TExpandNodes ExpandNodes = eiMyComp;
    bool ShowMakeFolder = true;
    std::string Title = "フォルダ選択";
    int HelpContext = 0;
    std::function<void(TSHSelectDirDlg*)> OnShow;
    std::function<void(TSHSelectDirDlg*)> OnClose;
    std::function<void(TSHSelectDirDlg*, bool&)> OnCanClose;
    QWidget* Owner = nullptr;
    // Called with the form before it runs (tests drive it from here).
    std::function<void(TSelectDirDlg*)> OnCreateForm;
    bool Execute();
};

} // namespace kel
