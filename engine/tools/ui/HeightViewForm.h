#pragma once
// "地盤高確認機能": the window of the ground height check tool. Page
// "切断線入力" holds the cut lines and the points of the current line with
// their buttons, the mouse and input modes and the calculation options;
// page "直線入力" (shown only while the window has no tool manager) gives
// straight lines by their two end points, typed or clicked; page "座標リスト" lists the crossings of the
// lines with the ground or the site and makes their section drawings. Every edit goes through the tool's
// cut-line editor (one undo item per change).
#include "engine/tools/HeightCheckTool.h"
#include "engine/tools/HeightView.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QAction;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;

namespace kel {

class TPolyViewForm;

// The preview edit window of the section drawings: opened modeless over
// the pages by the height view window (its handle, 0 when none opened) and
// destroyed by handle (a handle no longer live is ignored). Installed by
// the library that holds the edit window's entry.
struct TSectionPreviewServices {
    std::function<uint64_t(QWidget* owner, IBrelInterface* window, const std::vector<TDovFileList>& pages)>
        Open;
    std::function<void(uint64_t handle)> Destroy;
};
TSectionPreviewServices& SectionPreviewServices();

// The output name of a preview page: folder + "DATA/" + the drawing's base
// name (no folder, no extension) + "_" + the page caption up to " - ".
std::string SectionOutFileName(const std::string& folder, const std::string& drawingFile,
                               const std::string& caption);

class TLuHViewForm : public QWidget {
public:
    TLuHViewForm(QWidget* owner, TLuHViewEditor& editor, IBrelInterface* mIF);
    ~TLuHViewForm() override;
    void ReadLuLines();
    int TabIndex() const;
    // Leaving the input page needs a valid cut line; entering the results
    // page computes them.
    bool SetPage(int page);
    void ShowAnsList(int i);
    // Section drawings of lines a..b into temporary files, then the preview.
    void DrawSections(int a, int b);
    // Destroys the preview window of the last drawings, if still open.
    void ClosePreview();
    uint64_t PreviewHandle() const noexcept { return FPreview; }
    // The tool's right-click menu: a new cut line, the mouse modes, the
    // results page, the end of the check.
    QMenu* BuildPopupTool();
    void PopupTool(int x, int y);
    // The grids' right-click menu: cut, copy and paste on the grid it was
    // opened on (the active grid).
    QMenu* PopupMenu1 = nullptr;
    QAction *itmCut = nullptr, *itmCopy = nullptr, *itmPaste = nullptr;
    void SetEditMode(int m);
    // Restores the size the manager keeps for this window; later moves and
    // sizes are kept there (null: none).
    void SetToolManager(TBrelToolManager* mgr);

    std::function<void(const QString&)> Error;
    std::function<void(const std::vector<TDovFileList>&)> OpenPreview;
    std::function<void()> OnClose;
    // Shows the polygon list window of the chosen line (modal by default).
    std::function<void(TPolyViewForm&)> ShowPolyView;

    QTabWidget* PageControl1;
    QTableWidget *GridPolylist, *gridPointList, *GridAnsList;
    // The straight-line page: one row per line (number, comment, start and
    // end point), the count of lines and the mode of clicked lines.
    QTableWidget* GridLineList;
    QSpinBox* edtLineCount;
    QComboBox* cbxInputMode2;
    // A click in the drawing on the straight-line page: every second one
    // makes a line (true when the lines changed).
    bool AddLineData(double x, double y);
    QWidget* PaintBox; // the current line's marker beside the line grid
    QSpinBox *edtPolyCount, *edtPointCount;
    QPushButton *btnAdd_Poly, *btnDelete_Poly, *btnInsert_Poly, *btnExchangeU_Poly, *btnExchangeD_Poly;
    QPushButton *btnAdd_Pnt, *btnDelete_Pnt, *btnInsert_Pnt, *btnExchageU_Pnt, *btnExchagneD_Pnt;
    QPushButton *sbnMode_Add, *sbnMode_Edit, *sbnMode_Delete, *sbnCopyPoly;
    // "線種設定": the cut lines' display settings, in one undo frame.
    QPushButton* sbnLineSetup;
    QComboBox *cbxInputMode, *cbxViewLayer;
    QRadioButton *rbAll, *rbVect, *rbTin, *rbNoFilter, *rbVertexOnly;
    QListWidget* lstLineList;
    QLabel* LblPntCount;
    QPushButton *sbnDrawAll, *sbnDraw, *sbnSetupDrawInfo;
    QCheckBox* chkPlotPolygon; // hidden: the areas' outlines in the drawings
    QPushButton* SpeedButton1; // hidden: the chosen line's closed areas

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // The steps of the constructor: the pages' controls, the grids' menu,
    // the handlers of each page.
    void CreateCutLinePage(QWidget* page0);
    void CreateLinePage(QWidget* page1);
    void CreateListPage(QWidget* page2);
    void CreatePopupMenu();
    void ConnectPages();
    void ConnectCutLineInput();
    void ConnectLineInput();
    void ConnectResults();
    void Changed(bool changed);
    void ShowPoints();
    void WriteCurLine();
    void ReadLineGrid();
    void WriteLineRow(int row);
    void SetCalcModes(uint8_t modes);
    TLuHViewEditor& FEditor;
    IBrelInterface* FmIF;
    TSectionTempFiles FTempFiles;
    uint64_t FPreview = 0; // the open preview window's handle
    int FPage = 0;
    int FHiddenClicks = 0;
    TBrelToolManager* FToolMgr = nullptr;
    bool FRestoring = false;
    void StoreWindowSize();
    void GridCopy(QTableWidget* g);
    void GridCutPaste(QTableWidget* g, bool paste, bool writeBack = true);
    QTableWidget* FPopupGrid = nullptr;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    bool FFilling = false;
};

// Fills the tool's window factory.
void RegisterHeightViewForm();

} // namespace kel
