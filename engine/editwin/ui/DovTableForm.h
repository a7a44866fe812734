#pragma once
// The drawing-check dialog "Dov情報の表示": counts and name checks, the
// drawing's structure as a tree with its tables on the right, the loaded
// modules and the colour number to RGB conversion. It works on the caller's
// drawing directly (hiding and showing figures and blocks, purging unused
// tables and empty blocks).
#include "engine/drawing/PlotCtl.h"

#include <QDialog>

#include <functional>
#include <vector>

class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kel {

class TKelAD97Form : public QDialog {
public:
    // Node kinds of the tree (the item's type data).
    enum : int {
        kPlot = 0,
        kView,
        kLayer,
        kLineStyle,
        kTextStyle,
        kArrow,
        kDimStyle,
        kRoute,
        kHata,
        kDan,
        kBlock
    };
    static constexpr int kOneBlock = 100, kFigureKind = 1000, kPlaceholder = -1;

    TKelAD97Form(TPlotCtl* plot, QWidget* parent = nullptr);
    ~TKelAD97Form() override;

    void Refresh();
    void Purge();
    QPlainTextEdit* meShape = nullptr;
    QTreeWidget* ShapeTree = nullptr;
    QTableWidget* ShapeView = nullptr;
    QTableWidget* LvModule = nullptr;
    QTableWidget* gridRGB = nullptr;
    QLineEdit* edtColorNo = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QPushButton* BtnPurgeTest = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* btnDown = nullptr;
    QPushButton* btnUp = nullptr;
    QMenu* PopupShape = nullptr;
    // The purge's messages (an information box by default).
    std::function<void(const QString&)> ShowMessage;
    // The rows of the table: blocks or figures of the selected node.
    const std::vector<TBlock*>& BlockRows() const noexcept { return FBlockRows; }
    const std::vector<THeader*>& FigureRows() const noexcept { return FHeadRows; }
    // Hides (false) or shows the object of the selected row.
    void SetRowVisible(bool visible);

private:
    void FillModules();
    void FillCounts();
    void BuildTree();
    void Expand(QTreeWidgetItem* item);
    void Select(QTreeWidgetItem* item);
    void ShowDrawingRows();
    void ShowLayerRows();
    void ShowTextStyleRows();
    void ShowBlockRows();
    void ShowFigureRows(QTreeWidgetItem* item, int kind);
    void SetColumns(const char* header);
    void FillFigureRows(const std::vector<THeader*>& rows);
    void ColorDown();
    void ColorUp();

    TPlotCtl* lpPlot;
    std::vector<TBlock*> FBlockRows;
    std::vector<THeader*> FHeadRows;
};

} // namespace kel

extern "C" {
// The drawing-check dialog on the caller's drawing, modal, owned by
// ParentWnd (a QWidget of the caller, or null).
KEL_EXPORT void brelShowDovTable(kel::TPlotCtl* lpPlot, void* ParentWnd);
}
