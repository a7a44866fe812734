#pragma once
// The print dialog of the edit window (TBrelPrintDlg) and the window's print
// and printer set-up commands. The dialog chooses the printer, orientation,
// range of pages (the shown page, all, or the checked ones), copies,
// collation, reduction, monochrome and the subtraction of the unprintable
// area; it shows the largest paper of the chosen pages. It is kept for the
// window's lifetime and only hidden after each use, so its choices last
// between uses; the printer, orientation and offset box are read anew.
//
// The print command fills the dialog from the window's pages, shows it and
// prints the chosen pages as one job on the window's printer, each page on
// its own paper and orientation when the dialog says so.
#include "engine/editwin/PrintPages.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QImage;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;

namespace kel {

class TKelAD00Form;

class TBrelPrintDlg : public QDialog {
public:
    explicit TBrelPrintDlg(QWidget* parent = nullptr);
    ~TBrelPrintDlg() override;

    // The printer the dialog sets up (orientation and printer name); not
    // owned. Without one the printer controls are empty.
    void SetPrinter(QPrinter* printer);

    // Shows the dialog modally; true for Print.
    bool Execute();
    // 0: one page (only "current"); otherwise several pages.
    void SetMode(int32_t nMode);
    // The chosen page indexes.
    std::vector<int32_t> GetPrintIdx() const;
    // Adds a page with its text and its paper.
    void AddPage(const QString& text, const TPagePaper& paper, bool checked);
    void ClearPages();

    bool PrintZoom() const;
    bool PrintZoom_Input() const;
    // The reduction percentage while it is chosen, else 0.
    double ZoomValue() const;
    bool PrintMono() const;
    bool PrintCollate() const;
    int32_t Copies() const;
    bool Offset() const;
    // True only while the box is visible and checked.
    bool AutoPaper() const;
    void SetShowAutoPaper(bool v);
    bool ShowAutoPaper() const noexcept { return FShowAutoPaper; }
    void SetShowPaperSize(bool v);
    bool ShowPaperSize() const noexcept { return FShowPaperSize; }
    void SetTitle(const QString& t);
    QString Title() const { return FTitle; }
    // The text of the paper-size line.
    QString PaperSizeText() const;
    // The popup of the page list by tag: 1 checks all, 2 clears all, 3 inverts.
    void ListPopupAction(int32_t tag);

    int32_t FDefPageIdx = -1;

    QComboBox* cbxPrinterList = nullptr;
    QPushButton* btnPrinterSetup = nullptr;
    QLabel *lblAlign = nullptr, *lblPort = nullptr, *lblState = nullptr, *lblComment = nullptr;
    QRadioButton *rbtnV = nullptr, *rbtnH = nullptr;
    QLabel* imgPaper = nullptr;
    QCheckBox* chkAutoPaper = nullptr;
    QRadioButton *rbnAll = nullptr, *rbnSele = nullptr, *rbnDef = nullptr;
    QListWidget* lstZumen = nullptr;
    QMenu* ListPopup = nullptr;
    QLabel* lblPaperSize = nullptr;
    QLineEdit* edtPaperSize = nullptr;
    QSpinBox* DblEdit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Image1 = nullptr;
    QCheckBox* cbxPrintZoom = nullptr;
    QCheckBox* chkPrintZoom_Input = nullptr;
    QSpinBox* edtZoomValue = nullptr;
    QCheckBox* cbxPrintMono = nullptr;
    QCheckBox* chkOffset = nullptr;
    QPushButton *btnPrint = nullptr, *btnClose = nullptr;
    QTimer* Timer1 = nullptr;

private:
    void RangeClicked();
    void UpdatePaperSize();
    void UpdatePrinterState();
    void ReadOrientation();
    void UpdateZoomControls();
    void PrinterChosen(int index);
    void PrinterSetupClicked();
    void RebuildPrinterList();

    QPrinter* FPrinter = nullptr;
    QString FTitle;
    int FDefHeight = 0;
    bool FShowAutoPaper = false, FFirstTime = true, FShowPaperSize = false;
    std::vector<TPagePaper> FPaperSizeList;
};

// Wires the print and printer set-up commands of the window and gives the
// window its print dialog, kept for the window's lifetime.
void ConnectPrintCommands(TKelAD00Form& form);
TBrelPrintDlg* PrintDialogOf(TKelAD00Form& form);
// The print command: the dialog, then the chosen pages as one job.
void PrintCommand(TKelAD00Form& form);

// The system's printer, made on each use: the print jobs' and the paper
// sizes the paper dialog and the printer set-up show; null when the system
// has no printer. Tests put in a PDF printer.
std::function<std::unique_ptr<QPrinter>()>& PrinterHook();
// Where a print job goes when the system has no printer (a host's printer
// into a file the user names, asked for only when a job starts); null, or
// a null printer: the job is not started.
std::function<std::unique_ptr<QPrinter>()>& PrintFallbackHook();
// A print job's printer: the system's, else the fallback's.
std::unique_ptr<QPrinter> JobPrinter();
// The error boxes of the print commands (owner, text); off-screen they go
// to the log.
std::function<void(QWidget*, const QString&)>& PrintErrorHook();

} // namespace kel
