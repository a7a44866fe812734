#pragma once
// The road master settings dialog: the frame TTeskRD90Form with its page
// control, the base page TTeskRD99Form (entry names, the name box and the
// entry buttons) and the pages of the colour sets, lane lines, guardrails,
// noise barriers, SXF layer sets, signs and zebra markings.
#include "viewer/dialogs/MasterPages.h"
#include "viewer/dialogs/ViewDialogs.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;

namespace kel {

class TKelGrid;
class TSetLayerForm;

// Colour cells of one grid: the colour each cell showed last, given back
// when the cell check refuses a text that is no colour.
class TColorCellMemory {
public:
    void Remember(std::int32_t ACol, std::int32_t ARow, std::int32_t Color) { FShown[{ACol, ARow}] = Color; }
    // The cell check of a colour cell.
    void Check(TKelGridModel& Grid, std::int32_t ACol, std::int32_t ARow, bool Low24);
    bool Has(std::int32_t ACol, std::int32_t ARow) const { return FShown.count({ACol, ARow}) != 0; }

private:
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> FShown;
};

class TTeskRD99Form : public QWidget {
public:
    explicit TTeskRD99Form(QWidget* Owner, std::int32_t Tag, const char* Caption);
    ~TTeskRD99Form() override;

    void InitForm(TRDMST& AMst, TMstEditOrigins* Origins = nullptr);
    void SetPageCtl(QTabWidget* PageCtl);
    void RestorePageCtl();
    void DispData(std::int32_t nIdx);
    void GetData(std::int32_t nIdx);
    void GetCurData();
    std::int32_t BoundIndex() const noexcept { return bkIdx; }
    std::int32_t Tag() const noexcept { return FTag; }
    QWidget* Sheet() const { return TabSheet; }

    // Entry commands (the buttons).
    void btnAddClick();
    void btnCopyClick();
    void btnDeleteClick();
    void btnUPClick();
    void btnDownClick();
    void btnApplyClick();
    // An entry chosen in the list.
    void SelectEntry(std::int32_t Index);
    virtual void _Resize() {}

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet = nullptr;
    QLabel* lblDataName = nullptr;
    QLineEdit* edtName = nullptr;
    QLabel* lblDataList = nullptr;
    QListWidget* lstNames = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnCopy = nullptr;
    QPushButton* btnUP = nullptr;
    QPushButton* btnDown = nullptr;
    // Where a page puts its editor.
    QWidget* EditorArea = nullptr;
    // The colour chooser of the colour cells (tests replace it).
    static std::function<bool(QWidget* Parent, std::int32_t& Color)>& ChooseColor();

protected:
    TRDMST& Mst() { return *FMstData; }
    TMstPageList& List() { return *FList; }
    virtual void _DispData(std::int32_t nIdx) = 0;
    virtual void _GetData(std::int32_t nIdx, const std::string& ACaption) = 0;
    // Wires a grid's cell check: the remembered cell on a click and when the
    // grid is left (ExitChecksCurrent: the current cell, and none is
    // remembered), the range after a cut or paste.
    void WireGrid(TKelGrid* Grid, TGridCoord& Remembered,
                  std::function<void(std::int32_t, std::int32_t)> Check, bool ExitChecksCurrent = false);
    // The colour button of a cell: the chooser; on OK the colour goes into
    // that column of every selected row.
    void ColorButton(TKelGrid* Grid, TColorCellMemory& Memory, std::int32_t ACol, std::int32_t ARow);
    void PaintColorCells(TKelGrid* Grid, std::function<bool(std::int32_t, std::int32_t)> IsColorCell);
    // The colours the page's colour cells showed, and the remembered cell
    // of the cell check of its grid.
    TColorCellMemory FColors;
    TGridCoord FBkPos = kNoCell;

private:
    void SelectRow(std::int32_t i);
    std::int32_t SelectedIndex() const;
    std::int32_t FTag;
    std::int32_t bkIdx = -1;
    TRDMST* FMstData = nullptr;
    std::unique_ptr<TMstPageList> FList;
    QString FCaption;
    bool FUpdating = false;
};

// Drawing colours.
class TTeskRD91Form : public TTeskRD99Form {
public:
    explicit TTeskRD91Form(QWidget* Owner);
    void SetMode(bool ARoadMode);
    bool RoadMode() const { return FRoadMode; }
    TKelGrid* GridColor = nullptr;

protected:
    void _DispData(std::int32_t nIdx) override;
    void _GetData(std::int32_t nIdx, const std::string& ACaption) override;

private:
    std::string FCaptionFmt;
    bool FRoadMode = true;
};

// Lane-marking lines with their preview.
class TTeskRD92Form : public TTeskRD99Form {
public:
    explicit TTeskRD92Form(QWidget* Owner);
    void DrawPreview();
    TKelGrid* GridWLine = nullptr;
    QLabel* imgPreview = nullptr;
    int dpi = 96;
    double m2dot = 96 * kInchPerCm;
    void _Resize() override { DrawPreview(); }

protected:
    void _DispData(std::int32_t nIdx) override;
    void _GetData(std::int32_t nIdx, const std::string& ACaption) override;

private:
    std::int32_t FShown = -1;
};

class TTeskRD93Form : public TTeskRD99Form {
public:
    explicit TTeskRD93Form(QWidget* Owner);
    TKelGrid* GridGuard = nullptr;

protected:
    void _DispData(std::int32_t nIdx) override;
    void _GetData(std::int32_t nIdx, const std::string& ACaption) override;
};

class TTeskRD94Form : public TTeskRD99Form {
public:
    explicit TTeskRD94Form(QWidget* Owner);
    TKelGrid* GridBarrier = nullptr;

protected:
    void _DispData(std::int32_t nIdx) override;
    void _GetData(std::int32_t nIdx, const std::string& ACaption) override;
};

// SXF layer sets.
class TTeskRD95Form : public TTeskRD99Form {
public:
    explicit TTeskRD95Form(QWidget* Owner);
    ~TTeskRD95Form() override;
    QWidget* pnlColor = nullptr;
    TSetLayerForm* FSxfForm = nullptr;

protected:
    void _DispData(std::int32_t nIdx) override;
    void _GetData(std::int32_t nIdx, const std::string& ACaption) override;
};

// Signs.
class TTeskRD96Form : public TTeskRD99Form {
public:
    explicit TTeskRD96Form(QWidget* Owner);
    void DrawPreview();
    void _Resize() override { DrawPreview(); }
    // The board count changed (the spin edit).
    void BoardCountChanged(int Value);
    TKelGrid* KelGrid1 = nullptr;
    TKelGrid* KelGrid2 = nullptr;
    TKelGrid* KelGrid3 = nullptr;
    TKelGrid* KelGrid4 = nullptr;
    QSpinBox* DblSpinEdit1 = nullptr;
    QLabel* imgPreview = nullptr;
    TKelGrid* BoardGrid() const;
    std::int32_t Idx = -1;
    std::int32_t smode = 0;

protected:
    void _DispData(std::int32_t nIdx) override;
    void _GetData(std::int32_t nIdx, const std::string& ACaption) override;

private:
    void PostChoice(std::int32_t ACol);
    TGridCoord FBkPos1 = kNoCell, FBkPos2 = kNoCell, FBkPos3 = kNoCell, FBkPos4 = kNoCell;
    bool FShowing = false;
};

// Zebra markings.
class TTeskRD97Form : public TTeskRD99Form {
public:
    explicit TTeskRD97Form(QWidget* Owner);
    TKelGrid* DataGrid = nullptr;
    QLabel* imgPreview = nullptr;

protected:
    void _DispData(std::int32_t nIdx) override;
    void _GetData(std::int32_t nIdx, const std::string& ACaption) override;
};

class TTeskRD90Form : public QDialog {
public:
    // Railway: only the drawing-colour page, in railway mode.
    explicit TTeskRD90Form(QWidget* Owner, bool Railway);
    ~TTeskRD90Form() override;
    void InitForm(TRDMST& AMst);
    bool CheckModify();
    // The help topic of a request (-1: the frame's own, by the active tab);
    // 0 for no help.
    std::int32_t HelpContextFor(std::int32_t Requested) const;
    TTeskRD99Form* Page(int Slot) const { return FPageForms[static_cast<std::size_t>(Slot)].get(); }
    const TMstEditOrigins& Origins() const { return FOrigins; }

    QStatusBar* StatusBar1 = nullptr;
    QTabWidget* PageCtl = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void done(int r) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void PageCtlChange(int Index);
    TRDMST* FMst = nullptr;
    std::vector<std::uint8_t> bkStm;
    std::array<std::unique_ptr<TTeskRD99Form>, 7> FPageForms;
    TMstEditOrigins FOrigins;
};

// Runs the dialog on the master; true on OK. Prepare (tests) acts on the
// frame before it runs; Origins receives where each entry came from.
bool ShowMasterSettingsDialog(QWidget* Owner, TRDMST& Mst,
                              const std::function<void(TTeskRD90Form&)>& Prepare = {},
                              TMstEditOrigins* Origins = nullptr);
// The dialog, then on OK the master file (FileName empty: the default file).
// A failed save is reported and answers false; the previous file stays.
bool EditRoadMaster(QWidget* Owner, TRDMST& Mst, const std::function<void(TTeskRD90Form&)>& Prepare = {},
                    TMstEditOrigins* Origins = nullptr, const std::string& FileName = {});

} // namespace kel
