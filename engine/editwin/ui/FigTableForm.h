#pragma once
// The figure-table dialog "図表の表示設定": the movable blocks of the
// window's drawing (figures and tables placed on the sheet) as a tree of
// check boxes, child tables under their table, applied by "OK" or
// "適用 (&A)".
#include <QDialog>

#include <functional>

class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kel {

class TEditWindow;

class TKelAD03Form : public QDialog {
public:
    TKelAD03Form(TEditWindow& window, QWidget* owner, std::function<void()> refresh);

    // Rebuilds the window's figure-table list and the tree from it.
    void UpdateInsideBlock();
    // Writes the check states into the blocks' visibility.
    void UpdateOutsideBlock();
    void Apply();
    bool Modified() const;
    void SetModified(bool on);
    // Checks a node, its children likewise; a child sets its parent to
    // whether any of its siblings is checked.
    void SetChecked(QTreeWidgetItem* node, bool on);
    void CheckItems(int tag);
    void SetRefresh(std::function<void()> refresh) { FRefresh = std::move(refresh); }

    QTreeWidget* BlockTree = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnModified = nullptr;
    QMenu* PopupMenu1 = nullptr;

private:
    TEditWindow& FWindow;
    std::function<void()> FRefresh;
    bool FFilling = false;
};

} // namespace kel
