#pragma once
// The data grid on Qt Widgets: TKelGrid draws a TKelGridModel (fixed lines
// frozen, merged rectangles, check boxes, special and title cells), edits
// input cells in place, drops down value lists, offers the clipboard, CSV
// and workbook commands in its popup menu, and turns keys, mouse and wheel
// into the model's navigation.
#include "engine/controls/GridModel.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QToolButton>

#include <functional>
#include <memory>

class QMenu;

namespace kel {

class TKelGrid;

// The in-place editor: hands Enter, F4, the drop-down keys and the edge
// arrows to its grid.
class TInplaceEditEx : public QLineEdit {
public:
    explicit TInplaceEditEx(TKelGrid* Grid);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    TKelGrid* FGrid;
};

// The list that drops down under the current cell.
class TDropDownListBox : public QListWidget {
public:
    explicit TDropDownListBox(QWidget* Owner);
    // The widest item text in pixels.
    int MaxItemWidth() const;
    std::function<void(bool Accept)> OnCloseUpEvent;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
};

// The button of the current cell: a drop-down arrow or "...".
class TInternalButton : public QToolButton {
public:
    explicit TInternalButton(QWidget* Parent);
    TIBDrawMode Mode() const { return FMode; }
    void SetMode(TIBDrawMode m);

private:
    TIBDrawMode FMode = dmRefButton;
};

class TKelGrid : public QAbstractScrollArea, public TKelGridModel, private IGridHost {
public:
    explicit TKelGrid(QWidget* Parent = nullptr);
    ~TKelGrid() override;

    // --- geometry ---
    int32_t LeftCol() const { return FLeftCol; }
    int32_t TopRow() const { return FTopRow; }
    void SetTopLeft(int32_t ACol, int32_t ARow);
    // The cell's rectangle in viewport pixels (also when scrolled away).
    QRect CellRect(int32_t ACol, int32_t ARow) const;
    // The rectangle of a block of cells in viewport pixels, placed as if no
    // line were hidden.
    QRect BlockRect(const TGridRect& R) const;
    // RealBoxRect: a block in unscrolled grid pixels.
    QRect RealBoxRect(int32_t ALeft, int32_t ATop, int32_t ARight, int32_t ABottom) const;
    // The cell under a viewport point; false outside the cells.
    bool MouseToCell(const QPoint& P, int32_t& ACol, int32_t& ARow) const;
    QRect CellChkRect(int32_t ACol, int32_t ARow) const;
    int CheckColumnWidth() const { return FCheckWidth + 3; }

    // --- drawing (in the grid's manner, also for OnDrawCell handlers) ---
    // 0 normal, 1 fixed or special, 2 selected, 3 tinted, 4 tinted and selected.
    int CellDrawState(int32_t ACol, int32_t ARow) const;
    void DefDrawTextEx(QPainter& P, int32_t ACol, int32_t ARow, bool Fill, const std::string& Text,
                       TStrStyle H, TStrVStyle V);
    void DefDrawText(QPainter& P, int32_t ACol, int32_t ARow, bool Fill, const std::string& Text);
    void DrawChkBox(QPainter& P, int32_t ACol, int32_t ARow, bool Fill);
    std::function<void(QPainter& P, int32_t ACol, int32_t ARow, const QRect& R, int State)> OnDrawCell;
    // A key pressed on the grid itself (not in the in-place editor, not
    // while a list is dropped down), before the grid's own keys; true when
    // handled.
    std::function<bool(int Key, Qt::KeyboardModifiers Modifiers)> OnKeyDown;
    // Places or hides the internal button.
    void UpdateInternalButton();

    // --- editing ---
    TInplaceEditEx* InplaceEditor() const { return FEditor; }
    TDropDownListBox* DropDownList() const { return FList; }
    TInternalButton* InternalButton() const { return FButton; }
    bool DroppedDown() const { return FList && FList->isVisible(); }
    void DropDown();
    void CloseUp(bool Accept);
    // Keys the editor hands on; true when handled.
    bool GridKey(QKeyEvent* e);
    void EditorEnter(bool Shift);
    // The left button went down in the editor, and the pointer left the
    // editor while held: the grid takes over and selects a range.
    void MouseDownInEditor();
    void DragFromEditor(const QPoint& ViewportPos, Qt::MouseButtons Buttons);
    void MouseUpFromEditor();

    // Brackets for long series of cell changes: no repaint in between.
    void DisablePaint();
    void EnablePaint();

    // --- clipboard and commands ---
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void SaveCSV_Rect(const TGridRect& R);
    // Writes the grid into a new workbook and opens it with the desktop's program.
    void SendExcelToWorkbook(TGetBookMode Mode);
    // The menu the grid shows on a right click (Part of the popup merge rules).
    QMenu* PopupMenu() const { return FUserMenu; }
    void SetPopupMenu(QMenu* m) { FUserMenu = m; }
    QMenu* GetPopupMenu();
    void AdjustBoundsRect(bool AdjustWidth, bool AdjustHeight);
    QSize CalcAdjustBounds(bool AdjustWidth, bool AdjustHeight) const;

    // Shows error messages; replaced by tests (default: a modal message box
    // owned by the grid's window, caption "エラー").
    std::function<void(const QString&)> MessageHandler;
    // Asks for a CSV file name; replaced by tests (default: the save dialog).
    std::function<QString()> CsvFileNameHandler;
    // Opens a written workbook; replaced by tests (default: the desktop's program).
    std::function<void(const QString&)> OpenFileHandler;
    std::string LastWorkbook;

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* e) override;

private:
    friend class TInplaceEditEx;
    // IGridHost
    void InvalidateCells(const TGridRect& R) override;
    void InvalidateAll() override;
    void EditorChanged(bool On) override;
    void ShowError(const std::string& Message) override;
    std::string ClipboardText() override;
    void SetClipboardText(const std::string& Text) override;
    int TextWidth(const std::string& Text) override;
    void FocusNextControl() override;

    void UpdateFocus();
    void PlaceEditor();
    void UpdateScrollBars();
    void ScrollInView(int32_t ACol, int32_t ARow);
    void DrawCell(QPainter& P, int32_t ACol, int32_t ARow, const QRect& Clip);
    void DrawFixedEdges(QPainter& P, int32_t ACol, int32_t ARow, const QRect& R);
    QColor BrushOfState(int State) const;
    QColor FontOfState(int32_t ACol, int32_t ARow, int State) const;
    int FixedWidth() const;
    int32_t FirstCol() const;
    int32_t FirstRow() const;
    int FixedHeight() const;
    void MoveTo(int32_t ACol, int32_t ARow);
    void BuildMenu(QMenu* m);

    int32_t FLeftCol = 1, FTopRow = 1;
    int FCheckWidth = 13, FCheckHeight = 13;
    TInplaceEditEx* FEditor = nullptr;
    TDropDownListBox* FList = nullptr;
    TInternalButton* FButton = nullptr;
    QPointer<QMenu> FUserMenu;
    QMenu* FDefaultMenu = nullptr;
    bool FMouseDown = false;
    int32_t FDownCol = -1, FDownRow = -1;
    // A border being dragged: a column (or, with FSizingRows, a row) and
    // where it starts.
    int FSizingCol = -1, FSizingStart = 0;
    bool FSizingRows = false;
    // The line whose far border is under P within the sizing zones, or -1.
    int HotBorder(bool Rows, const QPoint& P) const;
    bool FCancelMode = false;
    bool FSyncing = false;
};

} // namespace kel
