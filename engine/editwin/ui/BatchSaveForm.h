#pragma once
// The batch save dialog (TDwaSaveDialogForm, "ファイルの一括保存"): the
// output files with check marks and comments in a grid, the output folder
// with its history of ten, the output kind, the overwrite switch and the
// output options panel of the save dialogs below them.
#include "engine/drawing/DxfOption.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace kel {

class TKelGrid;
class TLuDxfOptForm;

class TDwaSaveDialogForm : public QDialog {
public:
    explicit TDwaSaveDialogForm(QWidget* owner = nullptr);
    ~TDwaSaveDialogForm() override;

    QComboBox* cbxDir = nullptr;
    QPushButton* btnFolderRef = nullptr;
    TKelGrid* ListGrid = nullptr;
    QComboBox* cbxFileExt = nullptr;
    QCheckBox* chkOverWrite = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;
    QMenu* PopupMenu = nullptr;

    // With a trailing delimiter, or empty.
    std::string InitialDir() const;
    void SetInitialDir(const std::string& d) { FInitialDir = d; }
    std::string OutDir() const;
    void SetOutDir(const std::string& d);
    bool Debug() const noexcept { return FDebug; }
    void SetDebug(bool v);
    bool IsLu() const noexcept { return FIsLu; }
    void SetIsLu(bool v);
    TDwaSelectTypes FileTypes() const noexcept { return FFileTypes; }
    bool OverWrite() const noexcept { return FOverWrite; }
    void SetOverWrite(bool v);
    // The options of the panel.
    IDxfOpt& DxfOpt();
    TLuDxfOptForm& OptForm() noexcept { return *FForm; }
    // The kind chosen in the list.
    TDwaSelectType SelectedType() const;
    const std::vector<std::string>& DirHistory() const noexcept { return FDirs; }

    bool Execute();
    void Clear();
    // The name without folder and extension, checked.
    void Add(const std::string& szFile, const std::string& szComment);
    int32_t Count() const { return int32_t(FItems.size()); }
    bool CheckFileName() const;
    void AddDirRecord(const std::string& szDir);
    bool GetChecked(int32_t nIdx) const;
    void SetChecked(int32_t nIdx, bool v);
    // The output folder, the row's name without surrounding blanks and the
    // kind's extension.
    std::string GetFileName(int32_t nIdx) const;
    void SetFileName(int32_t nIdx, const std::string& v);
    std::string GetComment(int32_t nIdx) const;
    void SetComment(int32_t nIdx, const std::string& v);
    void SetHelp(const std::string& file, int32_t context);

    // Messages and the folder creation question; tests replace them.
    std::function<void(const QString&)> ShowError;
    std::function<bool(const QString&)> AskCreateFolder;
    // The folder browser; tests replace it (empty: keep the folder).
    std::function<QString(const QString& start)> BrowseFolder;

    void btnOKClick();
    // The pop-up's mark commands: 0 set, 1 clear, 2 invert; on the grid's
    // selection when selection is true.
    void MarkRows(int mode, bool selection);

private:
    void AddFolderRow(QVBoxLayout* top);
    void AddFileGrid(QVBoxLayout* top);
    void AddKindRow(QVBoxLayout* top);
    void AddButtons(QVBoxLayout* top);
    void AddOptionsPanel(QVBoxLayout* top);
    void InstallDialogHooks();
    void ConnectControls();
    void BuildTypeList();
    void TypeChanged();
    void FillGrid();
    void ReadGrid();
    struct TItem {
        std::string Name, Comment;
        bool Checked = true;
    };
    std::vector<TItem> FItems;
    std::vector<std::string> FDirs;
    std::string FInitialDir, FOutDir, FHelpFile;
    int32_t FHelpContext = 0;
    bool FOverWrite = false, FDebug = false, FIsLu = false;
    TLuDxfOptForm* FForm = nullptr;
    TDwaSelectTypes FFileTypes;
    std::vector<TDwaSelectType> FListed;
};

} // namespace kel
