#pragma once
// The texture picker: a folder tree and the folder's bitmaps as thumbnails
// (loaded when they come into view), the file name box with completion, and
// the width and height that each texture takes in the scene, kept per
// folder in "Texturelist.csv". A list is created only after asking, is
// written only when its content changes, and never in a read-only folder.
#include "viewer/dialogs/TextureList.h"

#include <QComboBox>
#include <QDialog>

#include <functional>
#include <set>
#include <string>

class QFileSystemModel;
class QFileSystemWatcher;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QTimer;
class QTreeView;

namespace kel {

struct TTexturePickResult {
    std::string FileName;
    double Width = 0, Height = 0;
};

// The default texture folder: the remembered folder when it exists, else
// "TEXTURE/案内標識/" (guide signs, flg) or "TEXTURE/補助標識/" beside the
// program, else the program's folder.
std::string TextureDefaultFolder(bool flg);
// The base list text of a sign category (0 .. 6) from the resources; empty
// when missing.
TTextureLines TextureBaseList(int Category);

class TTeskRDIA01FORM;

// The file name box: opening its drop-down completes the typed name.
class TTexNameCombo : public QComboBox {
public:
    TTexNameCombo(TTeskRDIA01FORM* Form, QWidget* Parent);
    void showPopup() override;

private:
    TTeskRDIA01FORM* FForm;
};

class TTeskRDIA01FORM : public QDialog {
public:
    TTeskRDIA01FORM(QWidget* Owner, const std::string& svPath, bool TEXflg);
    ~TTeskRDIA01FORM() override;

    // The tree's folder.
    std::string CurrentFolder() const;
    void SetFolder(const std::string& Folder);
    // The list of the folder's bitmap captions.
    void RefreshList();
    // F5: refresh, keep the folder's list in step, show the sizes.
    void Reload();
    // Completion of the file name box.
    void Complete();
    // The path of the chosen file (name box, ".bmp").
    std::string ChosenPath() const;
    bool CheckFile(const std::string& Path, bool Messages);
    // Sizes of the chosen file into the two edits (the list created first, after asking).
    void ShowSizes(const std::string& Path);
    // Sizes of the two edits into the folder's list.
    void WriteSizes(const std::string& Path);
    // Brings an existing list in step with the folder.
    void KeepInStep(const std::string& Folder);
    // Creates a folder's list after asking; true when one exists afterwards.
    bool CreateList(const std::string& Folder);
    void BulkEdit();
    // Loads the thumbnails of the items in view; how many were loaded.
    int LoadVisibleThumbnails();
    int ThumbSize() const;

    // Opening a file with the desktop's program (tests replace it).
    std::function<void(const std::string&)> OpenWithDesktop;
    // The help topic of the picker in the current help set.
    std::int32_t HelpContext() const;
    // F1: opens the help topic (tests replace it; default the road help file).
    std::function<void(std::int32_t)> ShowHelp;

    QTreeView* SHTreeView1 = nullptr;
    QComboBox* SHComboBox1 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QLineEdit* DblEdit1 = nullptr;
    QLineEdit* DblEdit2 = nullptr;
    QPushButton* Button3 = nullptr;
    QListWidget* ListView1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    TTexNameCombo* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QFileSystemModel* FolderModel = nullptr;
    QFileSystemWatcher* SHChangeNotifier1 = nullptr;
    QSplitter* Splitter1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    void FolderChanged();
    void ItemChosen(bool Messages);
    std::string FolderOf(const std::string& Path) const;
    std::string svPath;
    bool TEXflg;
    QTimer* FThumbTimer = nullptr;
    std::set<std::string> FDeclined; // folders whose list the user declined
};

// Runs the picker; OK gives the chosen file with the sizes above 0.
TTexturePickResult ShowTexturePicker(QWidget* Owner, const std::string& InitialName, bool TEXflg);

} // namespace kel
