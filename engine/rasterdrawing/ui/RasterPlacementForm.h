#pragma once
// The raster placement window "ラスタ図形座標設定" on Qt Widgets over its view
// (RasterPlacementView.h): the shown part of the raster with its scroll
// bars, the zoom buttons, wheel, keys, clicks and middle-button panning,
// the scale, rotation and magnification spins with their 400 ms bursts,
// the labels and status texts, the adjust and settings dialogs, save-as
// in the image formats (and, in debug mode, the drawing versions),
// printing, help and the hidden debug mode.
#include "engine/controls/ui/SmallWidgets.h"
#include "engine/rasterdrawing/RasterPlacementView.h"
#include "engine/rasterdrawing/ui/RasterAdjustForms.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>

#include <functional>
#include <memory>
#include <vector>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPrinter;
class QScrollBar;
class QToolButton;

namespace kel {

// What the save-as dialog is given and gives back.
struct TRasterSaveAsRequest {
    std::vector<int> Rows;  // rows of kRasterSaveTypes offered, in order
    std::string Filter;     // "name|*ext|name|*ext..."
    int FilterIndex = 1;    // 1-based into Rows, in and out
    std::string InitialDir; // the data file's folder
    std::string FileName;   // proposed, in; chosen, out
};

class TKelDib00Form : public QDialog, private IRasterAdjustHost {
public:
    TKelDib00Form(QWidget* owner, IRegIntegerStore& reg);
    ~TKelDib00Form() override;
    TKelDib00View View;

    // Loads the first placed raster of a drawing file; false when it has none.
    bool LoadDovFile(const std::string& fileName);
    void PlotScreen();
    // Writes the placed raster as the window's drawing; not modified afterwards.
    void SaveDovFile(const std::string& fileName);
    // Save as in the image formats (Algorithms of the save-as command).
    void SaveAs();
    // Prints the raster at its registration angle, fitted to the page of
    // the window's printer.
    void Print();
    // The printer set-up of the window's printer (paper, orientation),
    // kept for the next print.
    void PrinterSetupCommand();
    // Opens another drawing holding a raster (a modified one asks first).
    void OpenCommand();
    // The part of the raster the view shows, as an image file (the image
    // types of save-as) or on the clipboard.
    void ExportView();
    void CopyView();
    // Help at a context of the help file (through the help dispatcher).
    void ShowHelp(int context);
    // The help command: the adjust dialog's context while it is shown, 68000
    // in zoom-window mode, 60000 otherwise.
    void HelpCommand();
    // The data file's comment, the title of the saved drawing.
    std::string DataComment;
    // The help file of the height-editing tools.
    std::string HelpFile = "TeskLu.HLP";
    const std::string& FileName() const noexcept { return FFileName; }
    // Whether the drawing was saved to its file since loading.
    bool SavedOnce() const noexcept { return FSavedOnce; }
    // Closing a modified window asks whether to save it; refused during a burst.
    void done(int r) override;
    TKelDib01Form* Adjust() const noexcept { return FAdjust.get(); }

    // The save dialog (replaceable): true with the chosen name and type.
    std::function<bool(QWidget*, TRasterSaveAsRequest&)> SaveDialog;
    // The print dialog on the window's printer (replaceable); false cancels.
    std::function<bool(QWidget*, QPrinter&)> PrintSetup;
    // The printer set-up dialog on the window's printer (replaceable);
    // false cancels.
    std::function<bool(QWidget*, QPrinter&)> PrinterSetup;
    // The open dialog for a drawing (replaceable): true with the chosen name.
    std::function<bool(QWidget*, std::string& file)> OpenDialog;
    // The window's printer, made on first use and kept while the window lives.
    QPrinter* Printer();

    // Bursts: true while a click must only update the labels; otherwise
    // waits until 400 ms have passed without a further click.
    bool waiting();
    bool Waiting() const noexcept { return FWaitFlg; }
    // Redraws so far (a burst redraws once).
    int PlotCount() const noexcept { return FPlotCount; }
    // Run when the window is destroyed: the data file is closed there.
    std::function<void()> OnDestroyed;

    QWidget* Image;
    QScrollBar* HScroll;
    QScrollBar* VScroll;
    QToolButton* sbnSetGrid;
    QToolButton* sbnZoomWnd;
    QToolButton* sbnZoomUp;
    QToolButton* sbnZoomDown;
    QToolButton* sbnZoomAll;
    QToolButton* sbnZoomUndo;
    QToolButton* sbnFileOut;
    QToolButton* orgBtn;
    QToolButton* SpeedButton7;
    QToolButton* sbnZuSetup;
    QToolButton* btnClose;
    TSpinButtons* spbScale;
    TSpinButtons* spbRotate;
    TSpinButtons* spbLoope;
    QLabel* lblScale;
    QLabel* lblAngle;
    QLabel* lblZoom;
    QLabel* pnlMessage;
    QLabel* stPosition;
    QLabel* stInfo;
    QMenu* PopupMenu;

    // What the image widget shows (for tests and painting).
    const QImage& Shown() const noexcept { return FShown; }

    // The image widget's events.
    void ImageWheel(int delta, QPoint at);
    void ImageMousePress(Qt::MouseButton b, QPoint at);
    void ImageMouseRelease(Qt::MouseButton b);
    void ImageDoubleClick(Qt::MouseButton b);
    void ImageMouseMove(QPoint at);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // A modal window starts its adjust dialog anew.
    void showEvent(QShowEvent* e) override;

private:
    // IRasterAdjustHost
    TKelDibz& Raster() override { return View.MDibz; }
    bool IsModal() const override { return isModal(); }
    std::int32_t AxisMode() const override { return View.FAxisMode; }
    bool SetZahyou() override;
    void Redraw() override { PlotScreen(); }
    void SetPickMode(bool on) override { View.Fxyflg = on; }
    void Registered() override;

    void SetScaleAngle();
    void ShowLabels();
    void SyncScrollBars();
    void UpdateCaption();
    void MessagePlot(const QString& text);
    // One click of a burst command: start (push the view, keep the pixel
    // under vx, vy), change, and redraw once after the burst.
    void BurstClick(const std::function<void()>& change, int vx, int vy, bool keepPixel);
    void ZoomFitCommand();
    void SettingsCommand();
    void ZoomWindowOff();
    void BuildMenus();
    QHBoxLayout* CreateToolBar();
    QGridLayout* CreateView();
    QHBoxLayout* CreateStatusBar();
    void ConnectControls();
    // Takes the raster read from a drawing file (none: an empty view).
    bool LoadRaster(std::unique_ptr<TKelDibz> d, const std::string& fileName);
    // A modified drawing asks whether to save it: false to stay (Cancel, or
    // the save failed).
    bool QuerySave();
    // The set pixel points of the shown adjust dialog marked on the view:
    // point 1 in lime, point 2 in red.
    void DrawGridMarks();
    // The part of the rendered raster the view shows; false when none.
    bool ShownPart(TKelDib& out) const;
    // Asks for a file of one of the save-as types rows (filterIndex, 1-based
    // into rows, proposed and chosen), with the overwrite question; false
    // when cancelled.
    bool AskSaveFile(const std::vector<int>& rows, int& filterIndex, std::string& file);

    std::unique_ptr<TKelDib01Form> FAdjust;
    QImage FShown;
    bool FSyncing = false;
    std::string FFileName;
    // Bursts.
    bool Ren = true;
    bool FWaitFlg = false;
    QElapsedTimer FWaitSt;
    int FPlotCount = 0;
    int FDebugCount = 0;
    int FSaveFilterIndex = 1;
    int FExportFilterIndex = 1;
    bool FSavedOnce = false;
    QPoint FWheelAt;
    QMenu* FDebugMenu = nullptr;
    bool FAdjustPlaced = false;
    std::shared_ptr<QPrinter> FPrinter;
};

// The window as the edit window opens it for a project data file: owned by
// the application, not modal, freed when closed; the window goes to
// onOpened, and onClosed runs when it is destroyed.
TKelDib00Form* ShowRasterPlacementWindow(const std::string& fileName, const std::string& comment,
                                         const std::function<void(TKelDib00Form*)>& onOpened,
                                         std::function<void()> onClosed = {});
// The axis mode of an open placement window found by its handle (the
// window given to onOpened); false when no such window is open.
bool SetRasterPlacementAxisMode(const void* window, std::int32_t mode);
// Its axis mode; false when no such window is open.
bool GetRasterPlacementAxisMode(const void* window, std::int32_t& mode);
// The placement windows open now, oldest first.
std::vector<TKelDib00Form*> OpenRasterPlacementWindows();

} // namespace kel
