#pragma once
// The drawing edit window on Qt Widgets (TKelAD00Form): a main window over
// the window model with its menus and tool bars from the command tables,
// the drawing area with the back image (the plotted drawing, rebuilt only
// in ModifiedRect) and the overlay over it (rubber bands, tool shapes, the
// snap marker, the hit box and cross-hair), the scroll bars, the four-panel
// status bar, the 600 ms settle timer of the zoom, scale and angle
// controls, and the mouse, wheel and key input of the edit window. The
// mouse handlers keep the view's own input (the hand scroll, the middle
// button) and hand the rest to the tool manager: the current tool, else the
// window's default tool. A running area selection is the area tool; the
// form only shows its mode panel and draws its outline.
//
// Nothing here runs a nested event loop: plots run to their end without
// processing input, the settle wait is a single-shot timer, popup menus
// open through PopupHook.
#include "engine/controls/WheelNotch.h"
#include "engine/editwin/AreaSelectTool.h"
#include "engine/editwin/EditStyle.h"
#include "engine/editwin/EditWindow.h"
#include "engine/editwin/ui/BrelSpeedButton.h"
#include "engine/editwin/ui/DefaultTool.h"

#include <QEvent>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QSet>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QAction;
class QComboBox;
class QPrinter;
class QLabel;
class QMenu;
class QScrollBar;
class QTimer;
class QToolBar;
class QToolButton;

namespace kel {

class TKelAD00Form;
struct TColorModeRestore;
class TDblClickLabel;
class TSpinButtons;

// The paper panel of the drawing area: shows the back image and paints the
// overlay; its mouse events go to the form.
class TEditPaper : public QWidget {
public:
    explicit TEditPaper(TKelAD00Form* form, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    TKelAD00Form* FForm;
};

// Posted to the application object when a help file is missing, so that
// the host program can show its own help.
inline constexpr uint32_t EWM_APP_HELP = 0xB01F;
// The object that stands for the process's application window.
QObject* FindAppWindow();
// Shows a page of a help file (HELP_CONTENTS or HELP_CONTEXT with its
// number); when the file is not installed the request goes to the host
// program (EWM_APP_HELP), which shows its own help or says that there is
// none. False when nothing could take the request.
bool ShowHelpFile(const std::string& file, uint32_t command, int64_t data);

// A message of an edit window to its host window ($8300..$8303), sent to
// the host's widget and answered by setting Result there; also the help
// request posted to the application.
class TEditHostEvent : public QEvent {
public:
    TEditHostEvent(uint32_t msg, uintptr_t wParam, intptr_t lParam)
        : QEvent(EventType()), Msg(msg), WParam(wParam), LParam(lParam) {}
    static QEvent::Type EventType();
    uint32_t Msg;
    uintptr_t WParam;
    intptr_t LParam;
    intptr_t Result = 0;
};

class TKelAD00Form : public QMainWindow, private IEditWindowHost, private IDefaultToolHost {
public:
    // The window shows the drawing (owned when owned is true).
    explicit TKelAD00Form(TPlotCtl* plot, bool owned = false, QWidget* parent = nullptr);
    ~TKelAD00Form() override;

    TEditWindow& Model() noexcept { return *FModel; }
    TEditView& View() noexcept { return FModel->View(); }
    TBrelInterfaceRef Interface() { return FModel->Ref(); }
    // The page controls and the caption after a command changed the pages.
    void RefreshPages() { PagesChanged(); }

    // ---- style word
    virtual void SetStyle(const TBrelStyle& s);
    // Whether a host's close request runs the close query first (the base
    // window does; a sub-editor may close at once).
    virtual bool HandlesCloseQuery() { return true; }
    // The modal result a host's close request leaves (0 until one came).
    int32_t ExtCloseResult() const noexcept { return FExtCloseResult; }
    bool CloseRequested() const noexcept { return bCloseFlg; }
    // A modal window's result once it closed: the host's close result when
    // it set one, else the close question's answer (6 saved, 7 not); 0
    // while open and for a modeless window.
    int32_t ModalResult() const noexcept { return FModalResult; }
    virtual void AdjustStyle() {}
    // Separators only between visible items; a menu with nothing visible
    // is hidden (run after every change of the items' visibility).
    void TidyMenus();
    TBrelStyle Style() const noexcept { return FCadStyle; }
    TStyleContext& StyleContext() noexcept { return FStyleCtx; }

    // ---- colour modes (EditFormColorModes.cpp)
    // 1 figure colours, 3 by height kind, 0 by level (2: one fixed colour).
    virtual int32_t GetShapeColorMode();
    // Checks the item of the mode and redraws.
    void SetShapeColorMode(int32_t mode);
    // The figure-colour display's mode (17 one colour, 64 eight colours)
    // and its colour.
    int32_t ColorMode = 64;
    uint32_t palColor = 0;

    // ---- controls by name
    QAction* Item(const std::string& name) const;
    QToolButton* Button(const std::string& name) const;
    QMenu* Menu(const std::string& name) const;
    QWidget* pnlWorld = nullptr;
    TEditPaper* PaintBox = nullptr;
    QScrollBar* ScrollBarH = nullptr;
    QScrollBar* ScrollBarV = nullptr;
    QWidget* pnlScrollBarBlank = nullptr;
    QLabel* pnlMessage = nullptr; // the centred message over the drawing area
    QLabel* pnlHint = nullptr;    // the current tool's floating hint
    QToolBar* tbToolBar = nullptr;
    QToolBar* tbShortCutBar = nullptr;
    // The scale, angle and zoom boxes of tbToolBar: each label shows the
    // value (a double click: automatic scale, angle 0, whole drawing), each
    // spin steps it.
    TDblClickLabel* ScaleLabel = nullptr;
    TDblClickLabel* SSLabel = nullptr;
    TDblClickLabel* ZmLabel = nullptr;
    TSpinButtons* spbScale = nullptr;
    TSpinButtons* spbRotate = nullptr;
    TSpinButtons* spbLoope = nullptr;
    QLabel* StatusPanel[4] = {};
    QToolButton* sbnSnap = nullptr;
    QMenu* PopupMenu = nullptr;
    QMenu* SnapPopup = nullptr;
    QTimer* SettleTimer = nullptr;

    // ---- painting
    // The back image: the visible part of the sheet as last plotted.
    const QImage& BackImage() const noexcept { return FBack; }
    // The drawing area as the screen shows it (back image and overlay).
    QImage GrabPaper();
    // Mode 0: the visible part plotted anew; 3: the page's paper put on the
    // clipboard as a metafile; other modes do nothing here.
    void DovPlotMode(uint8_t mode);
    // The clipboard copy of mode 3, under the centred message; false (and
    // the reason logged) when no metafile could be made.
    bool ClipboardCopy();
    // The clipboard format of that metafile.
    static QString ClipboardMetafileMime() { return QStringLiteral("image/x-wmf"); }
    void DovPlot() override { DovPlotMode(0); }
    // The rectangle (paper pixels) grown by 8 and cut to the view, plotted.
    void AreaPlot(const gdi::TGdiRect& r) override;
    // One figure plotted onto the back image (its rectangle grown by 8).
    void OnePlot(THeader* h);
    // Status panel 3's summary of the visible selected figures.
    std::string SelectShapeInfoText();
    // The hit box and cross-hair shown or not, and the drawing area's cursor
    // (a screen cursor number), set only when it changes.
    void CurShowHide(bool visible, int32_t cursor);
    bool CrossVisible() const noexcept { return FCrossShown; }
    void SetBackColor(bool black);
    bool BackColor() const noexcept { return FBackBlack; }
    int32_t PlotCount() const noexcept { return FPlotCount; }
    // Each plotted rectangle (paper pixels), for observers.
    std::function<void(const gdi::TGdiRect&)> OnPlotRect;

    // ---- commands and input
    // The command dispatcher: the tag selects a tool flag; a menu item adds
    // the keep bit so that it keeps a running tool of that flag.
    void ItemClick(int32_t tag, bool fromMenu);
    // One zoom step in or out (the zoom spin and the menu items).
    void ZoomUP10Click();
    void ZoomDown10Click();
    void SnapWndChanged();
    void ShowGuideMes(uint32_t shift);
    // The floating hint: the current tool's, a text (sized to it plus 8
    // pixels each way; none hides it), and its place away from the cursor.
    void ShowHintMes() override;
    void SetHintMessage(const QString& text);
    void AdjustHintWindow();
    // The message centred over the drawing area; an empty text removes it.
    // While it shows, a resize keeps the picture (no plot).
    void MessagePlot(const QString& text);

    // ---- command bar and embedding (also through the window interface)
    // Hides the separators that no shown button follows and keeps the
    // added buttons at the end of the command bar; nothing while the
    // window is not shown.
    void InitToolBar() override;
    // A command button appended to tbShortCutBar (tag, hint), owned by the
    // window; the first added button with a tag, or null.
    TBrelSpeedButton* AddSpeedButton(int32_t tag = 0, const QString& hint = {});
    TBrelSpeedButton* FindSpeedButton(int32_t tag) const;
    std::vector<TBrelSpeedButton*> AddedButtons() const;
    // The drawing area's panel (moved out by MoveParent).
    QWidget* pnlAll() const noexcept { return pnlWorld; }
    // A top-level window (its address or native id) owned by this one; the
    // drawing area with the bars above it moved into a host's widget, or
    // back (null): the window hides then. Anything that is not a live widget
    // outside them is ignored.
    void SetParentTo(void* window) override;
    void MoveParent(void* parent) override;
    // The drawing area and its bars shown, or hidden with the reduced bar
    // tbLuDummy in their place (files may be dropped on the window then).
    void EnablePanel(bool on);
    QToolBar* tbLuDummy = nullptr;
    // The paper pixel of an overlay pixel, and the cursor record built there.
    void MakeHitXyd(THitXYD& xyd, int32_t iX, int32_t iY, uint32_t shift);
    const THitXYD& CursorHit() const noexcept { return wkHitXyd; }
    bool HandScrolling() const noexcept { return bUScroll; }
    // The running area selection (the area tool, current while it runs):
    // its outline's kind (None while none runs) and its clicked points in
    // drawing coordinates.
    TAreaSelectShape SelectMode() const;
    const std::vector<TPointX>& SelectAreaPoly() const;
    // The mode panel's choice, as a click on it.
    void SetAreaModeChoice(TAreaSelectShape mode);
    // The area in drawing coordinates: a rectangle upright on the screen
    // (its four corners) or the polygon, with the cursor point when asked.
    std::vector<TPointX> AreaSelectPolygon(bool withCursor);
    // The same area in paper pixels.
    std::vector<gdi::TGdiPoint> AreaSelectPixels(bool withCursor);
    // Leaves a running area selection without selecting.
    void CancelSelectArea();
    QWidget* pnlSelectAreaMode = nullptr;
    QWidget* rgpSelectMode = nullptr;
    QAbstractButton* rgpSelectModeItem[2] = {};
    QAbstractButton* btnApplySelectArea = nullptr;
    // The settle timer ran out (the timer's slot; tests call it to settle
    // at once).
    void SettleElapsed();

    // Every popup menu opens through this hook (menu, global position);
    // the default runs QMenu::popup, which returns at once.
    static std::function<void(QMenu*, const QPoint&)>& PopupHook();
    // Every Yes/No/Cancel question of the window goes through this hook
    // (owner, text) → 6, 7 or 2; the default shows a modal box (Cancel
    // without a screen).
    static std::function<int32_t(QWidget*, const QString&)>& QuestionHook();

    // ---- printing
    // The pages (indexes into the page list) as one print job titled with
    // the print title; with autoPaper each page on its own paper size and
    // orientation. False when nothing was printed; a failure is warned,
    // never raised.
    bool PrintPages(const std::vector<int32_t>& indexes, QPrinter& printer, bool autoPaper);

    // ---- pages
    // The page selector and its buttons (shown with the pages style).
    QToolBar* tbPageBar = nullptr;
    QComboBox* cbxZuIdx = nullptr;
    QToolButton* sbnPrev = nullptr;
    QToolButton* sbnNext = nullptr;
    // The live edit windows, oldest first. A handle is a number the window
    // gets when it is made, never given again while the library runs (an
    // address could be the freed window's), null for anything that is not
    // a live window.
    static const std::vector<TKelAD00Form*>& LiveForms();
    static TKelAD00Form* FromHandle(uint64_t handle);
    uint64_t Handle() const noexcept { return FHandle; }

    // The millisecond clock of the settle wait; tests inject their own.
    std::function<uint32_t()> Clock;
    // The host window's messages ($8300..$8303).
    std::function<intptr_t(uint32_t, uintptr_t, intptr_t)> HostSink;
    // The host window by its native handle: messages go to its widget as a
    // TEditHostEvent while that widget lives (0: none).
    void SetParentWnd(uint64_t wnd);
    uint64_t ParentWnd() const noexcept { return FParentWnd; }
    // Takes the bounds and state the host answers ($8302); nothing when the
    // host is gone or answers 0.
    void SetUserWndPos();

    // Input of the paper panel.
    void PaintBoxMouseDown(Qt::MouseButton button, uint32_t shift, int32_t X, int32_t Y, bool dbl);
    void PaintBoxMouseMove(uint32_t shift, int32_t X, int32_t Y);
    void PaintBoxMouseUp();
    void PaintBoxMouseLeave();
    void PaintBoxPaint(QPainter& p);
    // One wheel step (delta 120 up, -120 down) at a pixel of the paper panel.
    void FormMouseWheel(const QPoint& paperPos, int delta, Qt::KeyboardModifiers mods);
    // A wheel event's angle: parts of a notch (high-resolution wheels,
    // touchpads) add up, and each whole notch is one FormMouseWheel step.
    void WheelEvent(const QPoint& paperPos, int angle, Qt::KeyboardModifiers mods);
    // A click activated the window: the next mouse-down is swallowed.
    void MouseActivated() noexcept { FMouseActivate = true; }
    // A mouse-down in the drawing area while another window of the program
    // is active: activates this one; true unless that window was this one's
    // own (the current tool's window, a window it owns).
    bool ActivatedByClick();
    // The caption from the host's title format: "%%F" the page's file,
    // "%%f" its name, "%%C" its comment, and " *CAD*" or " *Lu*" in the
    // help modes.
    void UpdateCaption() override;

protected:
    // Before each plot of the window: reports the engine's colour mode and
    // fixed colour (restored after the plot) and sets the mode the window
    // draws in, by its shape colour mode.
    virtual void UpdatePlotColorMode(int32_t& mode, uint32_t& colour);
    // The window's colour mode set for one plot, the engine's put back when
    // the returned scope ends.
    TColorModeRestore PlotColorScope();
    // Whether the height view's lines are drawn: with the debug or the
    // height-editing style here; sub-editor windows decide for themselves.
    virtual bool IsHvDraw() const;

    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void ReapplyStyle() override { SetStyle(FCadStyle); }
    intptr_t HostCloseRequest(bool discard) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    // Handles count up from 1 across every window the library makes.
    static uint64_t NextHandle() noexcept;
    const uint64_t FHandle = NextHandle();

    // ---- IEditWindowHost
    uint32_t TickCount() override;
    bool StartSettleTimer(uint32_t ms) override;
    void ShowWarning(const std::string& text) override;
    void PlotRect(const gdi::TGdiRect& paperRect) override;
    void CopyBackBitmap(const gdi::TGdiRect& source, const gdi::TGdiRect& dest) override;
    void RepaintOverlay() override;
    bool CursorPos(int32_t& x, int32_t& y) override;
    intptr_t SendToHost(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    int32_t AskYesNoCancel(const std::string& text) override;
    std::string AskConvertedFile(const std::string& proposed) override;
    void SetConverting(bool on) override;
    void PagesChanged() override;
    void HeaderDraw(const std::vector<THeader*>& figures) override;
    void UpdateSelectShapeInfo() override;
    void RefreshMouseCursor() override;
    void AdjustWindowPos(void* form, TDwaWndPos pos) override;
    bool IsModal() override;
    bool IsKelMode() override;
    void* AddButton(int32_t tag, const std::string& hint) override;
    void* SearchButton(int32_t tag) override;
    void SetHelp_AddBtn(int32_t tag, const AnsiString& file, int32_t context) override;
    // F1 over an added button that has a help context (or on it while it
    // has the focus): true, and with open the button's help is shown (its
    // file, else the tools' help file; context -1 the contents).
    bool AddedButtonHelp(const QKeyEvent* e, bool open);
    // Opens a help file at a context (-1 its contents); a file that does
    // not exist is asked of the host program: EWM_APP_HELP posted to the
    // application with the command (1 a context, 3 the contents) and the
    // context (0 for the contents). False when nothing could be shown.
    bool ShowHelp(const std::string& file, int32_t context);
    bool ShowHelp(const AnsiString& file, int32_t context);
    // "ヘルプの表示" and the help key: the host's context for the current
    // tool, else the GUI button's help for the GUI-setup tool, else the
    // tools' help. "目次": the host's contents, else the tools' first page.
    // Windows built on this form with help of their own override them.
    virtual void HelpClick();
    virtual void ContentsClick();
    void SetGuiButtonHint(const AnsiString& hint) override;
    bool SnapAvailable() override;
    // The hit box and the cross-hair lines, each pixel drawn the inverse of
    // the picture below.
    void DrawCursorShapes(QPainter& p);
    void BuildLuDummyBar();
    void BuildPageBar();

    void BuildMenus();
    void BuildToolBars();
    void BuildViewBoxes(QToolBar* bar);
    // The boxes' hints and the automatic scale by the style word.
    void ApplyViewBoxStyle();
    void LabelsChanged() override;
    void BuildStatusBar();
    void LayoutWorld();
    void SyncScrollBars();
    void ScrollBarMoved(bool horz, int value);
    void StartRealtimeScroll(const QPoint& formPos);
    void EndRealtimeScroll();
    void FormKeyDown(int key, uint32_t shift);
    // The current tool's window when it is a live widget, else null.
    QWidget* SubFormWidget() const;
    // ---- IDefaultToolHost
    TPress PaperPress() const override;
    void StartAreaSelect(int32_t paperX, int32_t paperY) override;
    void OpenWindowMenu(int32_t screenX, int32_t screenY) override;
    void ShowStatusReport(const std::string& text) override;
    void RepaintPaper() override;
    TAreaSelectTool* AreaTool() const;
    // Closes the area (Enter, the apply button); Ctrl takes out.
    void FinishAreaSelect(bool ctrl);
    void BuildSelectAreaPanel();
    // The mode panel shows while the area tool runs; its apply button when
    // a polygon can be closed.
    void SyncSelectAreaPanel();
    void rgpSelectModeClick(int32_t item);
    TPointX PaperToDrawing(int32_t paperX, int32_t paperY);
    void DrawAreaSelection(QPainter& p);
    void DrawSnapMarker(QPainter& p);
    void UpdateStatusCoordinates(int32_t X, int32_t Y);
    void WmfBlockClick();
    void OpenSnapWindow();
    void PushSnapToWindow();
    void PaperClick();
    void ButtonClicked(QToolButton* b, int32_t tag);
    // The tool buttons down as the tools are, and the area mode panel.
    void SyncToolButtons();
    // Esc with a current tool: the tool manager's one-step cancel, the
    // menu's Esc item then leaving the selection alone.
    void EscapeToolStep();
    // The grip marks of the visible selected figures (device: the work
    // bitmap's rectangle) and one paper outline along a paper rectangle.
    static bool HasFigures(const TPlotCtl* plot);
    void PlotGuideBoxAll(TMgrCtrl& ctx, const gdi::TGdiRect& device);
    void PlotPaperLine(TMgrCtrl& ctx, const TLineState& state, const gdi::TGdiRect& paperRect);

    std::shared_ptr<TEditWindow> FModel;
    std::unique_ptr<gdi::TGdiDevice> FHitDevice;
    TBrelStyle FCadStyle;
    TStyleContext FStyleCtx;
    std::map<std::string, QAction*> FItems;
    std::map<std::string, QToolButton*> FButtons;
    std::map<std::string, QMenu*> FMenus;
    std::map<int32_t, std::vector<QToolButton*>> FToolButtonsByFlag;
    QImage FBack;
    bool FBackBlack = false;
    bool FDovDrawing = false;
    int32_t FPlotCount = 0;
    THitXYD wkHitXyd{};
    uint32_t __Shift = 0;
    QSet<int> FKeysDown;
    int32_t KelFuncIdx = 0, __DebugFlg = 0;
    bool bEscNone = false;
    bool FMouseActivate = false;
    TWheelNotches FWheel;
    bool bUScroll = false;
    QPoint UniPnt, PrePnt;
    int32_t bkHPos = 0, bkVPos = 0;
    bool FLeaveCursor = true;
    QPoint FMouse;
    bool FSyncingBars = false;
    bool FSyncingPages = false;
    bool FShown = false;
    bool flgZoom = false;
    bool bCloseFlg = false, FCloseAsked = false;
    int32_t FExtCloseResult = 0;
    bool FConvertingHadFocus = false; // while a converter runs
    int32_t FCloseAnswer = 0, FModalResult = 0;
    uint64_t FParentWnd = 0;
    void* FSnapWnd = nullptr; // the tool set's snap window, owned by this form
    bool FAreaPanelShown = false;
    static constexpr int32_t kCursorUnset = INT32_MIN;
    bool FCrossShown = true;
    std::vector<QPointer<TBrelSpeedButton>> FAddBtnList;
    int32_t FCursorNo = kCursorUnset;
};

// For dialogs that change the drawing behind an edit window: the first
// owner of form (along its parents) that is an edit window is marked
// modified; false when none is.
bool NotifyCadModified(QWidget* form);

} // namespace kel
