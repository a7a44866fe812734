#pragma once
// The control-point sub-editors. TDwaCP01Form edits a copy of the host's
// control-point set through the control-point tools (add, delete and move
// offered; insert and exchange hidden); TKelAD00Form1 offers add and delete
// and handles those clicks itself (an added point snaps by the window's snap
// settings; a click deletes the first point within 6.5 pixels). Both draw
// the points over the drawing and copy them back into the host's set only
// when the user answers Yes on closing with at least one point.
#include "engine/editwin/ui/EditForm.h"
#include "engine/roaddata/AcpData.h"

#include <cstdint>
#include <string>

class QAction;
class QCheckBox;
class QMenu;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kel {

class TDwaCP01Form : public TKelAD00Form {
public:
    explicit TDwaCP01Form(QWidget* parent = nullptr);
    ~TDwaCP01Form() override;

    // A copy of the host's set to edit; the host's set is written only on a
    // confirmed close.
    void SetCpData(TCP* Cp);
    TCP& WorkData() noexcept { return wkCpData; }
    bool CpModified = false;
    void AdjustStyle() override;

    QToolButton *sbnAddCP = nullptr, *sbnDelCP = nullptr, *sbnMoveCP = nullptr, *sbnInsCP = nullptr,
                *sbnExchangeCp = nullptr;
    std::u16string FCpHelp;
    int32_t FCpHelpContext = 0;

    // The debug panel (shown only when the style holds csDebug): the point
    // tree (one root, a child per point in order; names edited in place,
    // children dragged to reorder), the grid of the selected point and the
    // "CP結線" check.
    QWidget* pnlCP1 = nullptr;
    QTreeWidget* tvCpTree1 = nullptr;
    QTableWidget* mgCPData1 = nullptr;
    QCheckBox* cbCPLine1 = nullptr;
    QMenu* pmCP1 = nullptr;
    QAction* miCPDel1 = nullptr;
    // The tree rebuilt from the working set, child index selected (limited
    // to the last one).
    void RefreshCpTree(int32_t index);
    // The working set put into the order of the tree's children (after a
    // drag).
    void ReorderFromTree();
    void miCPDel1Click();

protected:
    // The form handles tools 160 and 161 itself (TKelAD00Form1).
    explicit TDwaCP01Form(bool selfHandled, QWidget* parent);
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void SelectCpTool(int32_t id);
    void HandleClick(const QPoint& pos);
    void PaintPoints();
    // The screen position of the point under the mouse while the delete
    // tool, or the move tool before its first pick, is down.
    bool CpUnderCursor(const QPoint& mouse, QPoint& at);
    void BuildDebugPanel();
    void tvCpTree1Change();
    void tvCpTree1Edited(QTreeWidgetItem* item);
    int32_t SelectedCp() const;
    bool FFillingTree = false;

    bool FSelfHandled = false;
    bool FInPaint = false;
    TCP* lpOrgCpData = nullptr;
    TCP wkCpData;
};

class TKelAD00Form1 : public TDwaCP01Form {
public:
    explicit TKelAD00Form1(QWidget* parent = nullptr) : TDwaCP01Form(true, parent) {}
};

} // namespace kel
