#pragma once
// The edit window as a model without widgets: one drawing (a page) with its
// view, the tool manager, the undo history, the selection list, the snap
// settings and the hit box, the host's callbacks and the private messages.
// It implements IBrelInterface, so tools, dialogs and hosts drive it as
// they drive the window, IBrelHelpContext, and IBrelSurfaces over the TINs
// of its surface file, for the height operations. Hosts and tools keep
// TBrelInterfaceRef references (weak: a call after the window has gone
// answers the failure value); the window is made through Create as a shared
// object for that reason.
//
// The widget side (a later layer) supplies the plotting, the clock and the
// message pump of the settle wait, the cursor and warning boxes, and the
// messages to the host window through IEditWindowHost; tests pass a fake.
#include "engine/drawing/BrelInterface.h"
#include "engine/drawing/DwaHeaderEnumerator.h"
#include "engine/drawing/HeaderList.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/editwin/DwaTool.h"
#include "engine/editwin/DwaUndo.h"
#include "engine/editwin/EditView.h"
#include "engine/editwin/PrintPages.h"
#include "engine/render/FigureHeights.h"
#include "engine/render/HitTest.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kel {
namespace win {
class TOpenFileMark;
}

// Private messages of the window and messages to its host.
inline constexpr uint32_t EWM_GETPARAM = 0x7401;
inline constexpr uint32_t EWM_SETPARAM = 0x7501;
inline constexpr uint32_t EWM_PLOT = 0x7410;
inline constexpr uint32_t EWM_GETINTERFACE = 0x83FF;
// A host's request to close the window (wParam 1: without asking).
inline constexpr uint32_t EWM_CLOSE = 0x0010;
inline constexpr uint32_t EWM_HOST_DESTROYED = 0x8300;
inline constexpr uint32_t EWM_HOST_CLOSED = 0x8301;
inline constexpr uint32_t EWM_HOST_PLACEMENT = 0x8302;
inline constexpr uint32_t EWM_HOST_DIVIDEARC = 0x8303;
inline constexpr int32_t kHitBoxSnap = 11, kHitBoxPlain = 7;
inline constexpr int32_t kContourInputTool = 113, kPolyOffsetTool = 147;

// What the window needs of its widgets and of the host window.
class IEditWindowHost {
public:
    virtual ~IEditWindowHost() = default;
    virtual uint32_t TickCount();
    // The window's single-shot settle timer (see IEditViewHost); false
    // without one.
    virtual bool StartSettleTimer(uint32_t /*ms*/) { return false; }
    virtual void ShowWarning(const std::string& /*text*/) {}
    virtual void DovPlot() {}
    virtual void PlotRect(const gdi::TGdiRect& /*paperRect*/) {}
    // Scrolling by copy: the back bitmap's pixels of source (view-relative)
    // move to dest, before the uncovered strip is plotted.
    virtual void CopyBackBitmap(const gdi::TGdiRect& /*source*/, const gdi::TGdiRect& /*dest*/) {}
    virtual void RepaintOverlay() {}
    virtual bool CursorPos(int32_t& /*x*/, int32_t& /*y*/) { return false; }
    // A message to the host window ($8300..$8303); its answer.
    virtual intptr_t SendToHost(uint32_t /*msg*/, uintptr_t /*wParam*/, intptr_t /*lParam*/) { return 0; }
    // A question with Yes, No and Cancel: 6, 7 or 2; without widgets the
    // answer is Cancel, so that nothing is lost unasked.
    virtual int32_t AskYesNoCancel(const std::string& /*text*/) { return 2; }
    // The page list or the shown page changed: page controls, caption.
    virtual void PagesChanged() {}
    // Drawing for tools: figures plotted onto the back image, a rectangle
    // (paper pixels) plotted again.
    virtual void HeaderDraw(const std::vector<THeader*>& /*figures*/) {}
    virtual void AreaPlot(const gdi::TGdiRect& /*paperRect*/) {}
    // The selection summary of the status bar.
    virtual void UpdateSelectShapeInfo() {}
    virtual void RefreshMouseCursor() {}
    // Places a tool window (a QWidget) relative to the drawing area or the
    // window, keeping its size.
    virtual void AdjustWindowPos(void* /*form*/, TDwaWndPos /*pos*/) {}
    virtual bool IsModal() { return false; }
    virtual bool IsKelMode() { return false; }
    // The style applied again (host-dependent parts appear or go).
    virtual void ReapplyStyle() {}
    // A host's close request ($0010; discard: close without asking): 1 when
    // the window refused and stays, else 0.
    virtual intptr_t HostCloseRequest(bool /*discard*/) { return 0; }
    // The command bar: laid out again; a button added at its end (tag and
    // hint) and found by its tag; help stored on an added button; the hint
    // of the GUI-setting button.
    virtual void InitToolBar() {}
    virtual void* AddButton(int32_t /*tag*/, const std::string& /*hint*/) { return nullptr; }
    virtual void* SearchButton(int32_t /*tag*/) { return nullptr; }
    virtual void SetHelp_AddBtn(int32_t /*tag*/, const AnsiString& /*file*/, int32_t /*context*/) {}
    virtual void SetGuiButtonHint(const AnsiString& /*hint*/) {}
    // The current tool's floating hint shown or hidden.
    virtual void ShowHintMes() {}
    // Embedding: another top-level window owned by this one; the drawing
    // area moved into a host's widget (null: back into the window).
    virtual void SetParentTo(void* /*window*/) {}
    virtual void MoveParent(void* /*parent*/) {}
    // Whether snapping exists in this window (its snap button shows).
    virtual bool SnapAvailable() { return true; }
    // The drawing file a conversion writes, asked of the user (proposed:
    // the source's name with the drawing extension, in the source's
    // folder); empty when cancelled, so that without widgets nothing is
    // converted unasked.
    virtual std::string AskConvertedFile(const std::string& /*proposed*/) { return {}; }
    // The window disabled while a converter runs (off: enabled again, the
    // focus given back when it had it).
    virtual void SetConverting(bool /*on*/) {}
    // The tool bar's scale, zoom or angle label changed.
    virtual void LabelsChanged() {}
    // The host's title format changed: the caption is built again.
    virtual void UpdateCaption() {}
};

class TDwaDelaunay;
class IDxfOpt;
struct TWindowOverlays;
struct TBrelOutInfo;
struct TOpenInfo;

// One TIN of the window's surface file as a surface of the height
// operations: heights, draping of polylines and the marker interpolation of
// its half-edge TIN. The mesh is not owned.
class TTinSurface final : public IBrelSurface {
public:
    explicit TTinSurface(TDwaDelaunay* mesh = nullptr) noexcept : FMesh(mesh) {}
    void SetMesh(TDwaDelaunay* mesh) noexcept { FMesh = mesh; }
    void BeginCalc() override;
    void EndCalc() override;
    bool CalcHeight(double x, double y, double& z) override;
    std::vector<TPointX> CalcPolyLineHeight(const std::vector<TPointX>& points, bool insertCrossings,
                                            bool onlyBelowZero) override;
    void CalcInterpHeight(THeader* h) override;

private:
    TDwaDelaunay* FMesh;
};

class TEditWindow : public IBrelInterface,
                    public IBrelHelpContext,
                    public IBrelSurfaces,
                    private IEditViewHost {
public:
    // The window owns the drawing when owned is true.
    static std::shared_ptr<TEditWindow> Create(TPlotCtl* plot, bool owned, IEditWindowHost* host = nullptr);
    ~TEditWindow() override;
    TEditWindow(const TEditWindow&) = delete;
    TEditWindow& operator=(const TEditWindow&) = delete;

    TBrelInterfaceRef Ref() {
        return TBrelInterfaceRef(std::static_pointer_cast<IBrelInterface>(FSelf.lock()));
    }
    TEditView& View() noexcept { return FView; }
    TBrelToolManager& ToolMgr() noexcept { return *FToolMgr; }
    THeaderList& SelectList() noexcept { return FSelectList; }
    // The device of hit tests (an off-screen image of the drawing area).
    void SetDevice(gdi::TGdiDevice* dev) noexcept;
    void SetClientSize(int32_t W, int32_t H);
    // The style word; its scale-pitch item switches the scale steps.
    void SetStyle(const TBrelStyle& s) {
        FCadStyle = s;
        FView.SetScalePitchStyle(s.test(size_t(kStyleScalePitch)));
    }
    bool Modified() const noexcept { return FModified; }
    int32_t HitBoxSize() const noexcept { return FHitBoxSize; }
    void SetUId(int32_t id) noexcept { FuID = id; }
    void SetModifiedProc(TModifiedProc p) { FModifiedProc = std::move(p); }
    void SetEnableParamNotify(bool on) noexcept { FEnableParamNotify = on; }
    bool InParamNotify() const noexcept { return FInParamNotify; }
    void SetExeName(const std::string& name) { FszExeName = name; }
    void SetPages(const std::vector<TDovFileList>& pages, int32_t current);

    // ---- pages and files
    // The window's own copy of nn entries (nothing for nn <= 0 or no list);
    // no page is shown until ZuIdx is written. Answers 0.
    int32_t SetDovList(int32_t nn, const TDovFileList* list);
    int32_t ListNN() const noexcept { return int32_t(FPages.size()); }
    // Shows page value: the close question first (a failed save or Cancel
    // keeps the shown page), then the page's file is loaded. False when the
    // shown page stays.
    bool SetZuIdx(int32_t value);
    // The save question's answer (the numbers are the message box's, which
    // FormCloseQuery hands on).
    enum class TCloseAnswer : int32_t { Save = 6, DontSave = 7, Cancel = 2 };
    TCloseAnswer CloseCheck();
    // Empties the window (no pages, empty drawing).
    void CloseDov();
    // The drawing file to show for a file of any kind: the file itself, or
    // the drawing its converter made (beside it, after asking before an
    // overwrite); empty when the kind is not offered, the conversion failed
    // or was refused. Converter failures are warned, never raised.
    // chooseFolder: the user names the drawing the converter writes;
    // enteredHeights: the readers take nonzero elevations as entered
    // heights for this conversion.
    std::string MakeOpenable(const std::string& file, int32_t unit, bool chooseFolder = false,
                             bool enteredHeights = false);
    // The same for a file the caller has looked at already (its head read once).
    std::string MakeOpenable(const TOpenInfo& info, int32_t unit, bool chooseFolder = false,
                             bool enteredHeights = false);
    // Opens a file in this window as its one page (newWindow: hands the
    // drawing to the host to open in a window of its own; nothing without
    // a host); false when nothing was opened. The host's open query is
    // asked first and may refuse; the host hears of the file shown.
    bool OpenDov(const std::string& file, int32_t unit, bool newWindow = false, bool chooseFolder = false,
                 bool enteredHeights = false);
    bool OpenDov(const TOpenInfo& info, int32_t unit, bool newWindow = false, bool chooseFolder = false,
                 bool enteredHeights = false);
    // The warning of the last open that failed (which file, what failed and
    // why), as the user was shown it; empty after one that opened or that
    // the user cancelled.
    const std::string& OpenProblem() const noexcept { return FOpenProblem; }
    // The close rule of height-editing hosts: a user's close of the host's
    // last drawing window (while the drawing area is visible) empties the
    // window instead and tells the host that no file is shown. True when
    // the window emptied itself and must stay open.
    bool KeepOpenForHost(bool hostAsked, bool panelVisible);
    // The host's opened-file callback, when it has one, told the file now
    // shown (empty: none).
    void TellHostFileShown(const AnsiString& file);
    // The open command: the save question first (a failed save or Cancel
    // stops it), then OpenDov.
    bool OpenCommand(const std::string& file, int32_t unit, bool chooseFolder = false,
                     bool enteredHeights = false);
    // The shown page reloaded from its file (deferred while a tool runs).
    void DovReload();
    void DelayDovReload();
    // A reload was asked while a tool executed and waits for DelayDovReload.
    bool DovReloadPending() const noexcept { return FCallDovReload; }
    // The close query: false while busy, on Cancel and when the save fails.
    // answer, when given, hears the close question's answer (6 or 7 when
    // closing is allowed).
    bool FormCloseQuery(int32_t* answer = nullptr);
    void SetWaitFlg(bool on) noexcept { FWaitFlg = on; }
    // The save core: page nIdx to outFile in the kind its extension selects;
    // every kind but the own format needs options. A failed save keeps the
    // page modified and the old file as it was.
    bool SaveFileCore(int32_t nIdx, const std::string& outFile, const IDxfOpt* opt);
    bool SaveDovFile(const std::string& outFile, const IDxfOpt* opt) {
        return SaveFileCore(FZuIdx, outFile, opt);
    }
    // The save command: the shown page to its own file.
    bool SaveCommand();
    // Whether an output file may be written (warnings name the file). A
    // symbolic link is judged by the file it points to, which a save writes.
    bool CheckFileAttr(const std::string& fileName);
    // The shown page's file marked as open in this window (see
    // platform/win/OpenFileMark.h), after the page was loaded or renamed;
    // a file another window holds is told and shown read-only: its save is
    // refused while the other holds it.
    void MarkShownFile();
    // Whether this window holds the shown page's file.
    bool HoldsShownFile() const noexcept { return FShownMark != nullptr; }
    bool IsWriteDov() const noexcept { return FIsWriteDov; }
    // The whole-page transformation: about (x0, y0) scaled by scl, turned
    // by ss (radians), moved back and by (mx, my). The undo history is
    // cleared: its items hold coordinates from before.
    void Filter(double x0, double y0, double mx, double my, double ss, double scl);
    // The output record for file output (print: for printing, grey when
    // monochrome asked).
    TBrelOutInfo MakeOutInfo(bool print, bool monochrome) const;
    void SetArcFlg(int32_t v) noexcept { FArcFlg = uint8_t(v); }
    // The paper of every page, read from the page files (0 x 0 for a file
    // that cannot be read).
    std::vector<TPagePaper> MakePaperList() const;
    // The drawing of page i for output: the shown drawing, or a scratch one
    // read from the page's file (null when it cannot be read); give it back
    // through ReleasePageDrawing.
    TPlotCtl* PageDrawing(int32_t i);
    void ReleasePageDrawing(TPlotCtl* plot) noexcept;
    bool GetDivArcFlg(const IDxfOpt& opt);
    const std::vector<TDovFileList>& Pages() const noexcept { return FPages; }
    int32_t ZuIdx() const noexcept { return FZuIdx; }
    TOperateParamRec OpeParam() const noexcept { return FOpeParam; }
    // The block that carries the shown page's view parameters instead of
    // the drawing's view record: named by the page's operation parameters,
    // present and with a placement of its own. Null when there is none.
    TBlock* OperationBlock() const noexcept;
    // The drawing's current view shown: its scale, angle and centre; a view
    // of scale 0 gets 1000 and is scaled automatically; else zoom z (> 0)
    // and the view positions ph, pv (fractions of 2^24 of the sheet) are
    // kept while pages keep their zoom, otherwise the sheet is fitted.
    void ChangeViewNum(int32_t z, int32_t ph, int32_t pv);
    // Whether the host runs in its height-editing mode (always so in the
    // debug style; never without a host interface).
    bool GetHostLuMode();
    // Hosts older than version 1.6 read height lines of two points only:
    // for them every longer height line of the surface is cut so.
    void CutHeightLinesForHost();
    // Whether the height-view drawing is shown.
    bool IsHvDraw() const noexcept {
        return HasStyle(FCadStyle, kStyleDebug) || HasStyle(FCadStyle, kStyleLuFunctions);
    }
    // The view's scroll offsets in pixels (0 for a disabled bar).
    void GetScrollPos(int32_t& x, int32_t& y) { FView.ScrollOffset(x, y); }
    // A new drawing file name of its own in the program's private temporary
    // folder (the file is made empty, so that no one else takes the name);
    // the caller deletes it with DeleteFileAndTmp.
    static std::string GetTempDrawingName();
    bool TextTransparent(int32_t page) const;
    const std::string& TitleFormat() const noexcept { return FTitleFormat; }
    const std::u16string& PrintTitle() const noexcept { return FPrintTitle; }
    int32_t PrintDlgMode() const noexcept { return FPrintDlgMode; }
    // The last print dialog's reduce-to-fit, monochrome and reduction
    // percentage (0 for none) choices.
    void SetPrintChoices(bool zoomDown, bool mono, double zoomValue) noexcept {
        FPrintZoomDown = zoomDown;
        FPrintMono = mono;
        FPrintZoomValue = zoomValue;
    }
    bool PrintZoomDown() const noexcept { return FPrintZoomDown; }
    bool PrintMono() const noexcept { return FPrintMono; }
    double PrintZoomValue() const noexcept { return FPrintZoomValue; }
    bool WriteLW() const noexcept { return FWriteLW; }
    int32_t SaveState() const noexcept { return FSaveState; }
    int32_t PageChangeState() const noexcept { return FPageChangeState; }
    bool GuiButtonDown() const noexcept { return FGuiButtonDown; }
    const TDrawProc& DrawProc() const noexcept { return FDrawProc; }
    // The host's draw callback after each plot; a callback that raises is
    // dropped with an empty one.
    void SetDrawProc(TDrawProc p) { FDrawProc = std::move(p); }
    // Points a window adds to the automatic-scale extent (mgrLimPoint on the
    // extent context), after the drawing's own figures.
    using TExtraAutoScale = std::function<void(TMgrCtrl& ctx)>;
    void SetExtraAutoScale(TExtraAutoScale f) { FExtraAutoScale = std::move(f); }

    // The private messages: the answer by message and code, 0 for unknown ones.
    intptr_t Dispatch(uint32_t msg, uintptr_t wParam, intptr_t lParam);
    // Window closed: the host hears $8300 and held references fail from now.
    void ParamNotify();

    // ---- selection commands
    bool ClickSelect(int32_t X, int32_t Y, uint32_t shift);
    void SelectHeader(THeader* h, int32_t nIdx);
    void SelectAll();
    // Adds the figures inside the outlines of the selected figures (one
    // step); false when nothing was found.
    bool SelectInner();
    void CancelSelectHeader();
    void DeleteSelectHeader();
    // Pixel polygon; mode 1 select, 2 deselect; hits equal to skip entries
    // are left out.
    bool SelectByArea(const std::vector<gdi::TGdiPoint>& poly, int32_t mode, const THitTestRecAry* skip,
                      gdi::TGdiRect& rect);
    // An area the user closed (pixel polygon): its figures selected, or
    // taken out with remove, in one undo step; the changed part plotted and
    // the current tool told. False when nothing changed.
    bool SelectInArea(const std::vector<gdi::TGdiPoint>& poly, bool remove);
    TAreaSelectMode SelMode() const noexcept { return FSelMode; }
    void SetSelMode(TAreaSelectMode m) noexcept { FSelMode = m; }

    // ---- IBrelInterface
    int32_t QueryInterface(const TKelGuid& iid, void** obj) override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    TBrelNotifyGuiEdit GetNotifyGuiEdit() override { return FNotifyGuiEdit; }
    void SetNotifyGuiEdit(TBrelNotifyGuiEdit p) override { FNotifyGuiEdit = std::move(p); }
    TBrelGetGuiCursor GetGetGuiCursor() override { return FGetGuiCursor; }
    void SetGetGuiCursor(TBrelGetGuiCursor p) override { FGetGuiCursor = std::move(p); }
    TBrelNotifyEdit GetNotifyEdit() override { return FNotifyDwaEdit; }
    void SetNotifyEdit(TBrelNotifyEdit p) override { FNotifyDwaEdit = std::move(p); }
    TBrelChangedTextEvent GetChangedTextEvent() override { return FChangedTextEvent; }
    void SetChangedTextEvent(TBrelChangedTextEvent p) override { FChangedTextEvent = std::move(p); }
    TBrelChangedPoly2Event GetChangedPoly2Event() override { return FChangedPoly2Event; }
    void SetChangedPoly2Event(TBrelChangedPoly2Event p) override { FChangedPoly2Event = std::move(p); }
    TBrelPageChangingEvent GetPageChangingEvent() override { return FPageChangingEvent; }
    void SetPageChangingEvent(TBrelPageChangingEvent p) override { FPageChangingEvent = std::move(p); }
    TBrelPageChangedEvent GetPageChangedEvent() override { return FPageChangedEvent; }
    void SetPageChangedEvent(TBrelPageChangedEvent p) override { FPageChangedEvent = std::move(p); }
    THeaderList* GetHeaderList() override { return &FSelectList; }
    void SetDrawTerminated(bool v) override { FDrawTerminated = v; }
    bool DrawTerminated() const noexcept { return FDrawTerminated; }
    void SetModified(bool v) override { FModified = v; }
    int32_t GetExeType() override;
    int32_t GetScalePitch() override { return FView.SclPitch(); }
    void SetScalePitch(int32_t v) override;
    int32_t GetRotatePitch() override { return FView.RotatePitch(); }
    void SetRotatePitch(int32_t v) override;
    bool GetAutoScalePass() override { return FAutoScalePass; }
    void SetAutoScalePass(bool v) override { FAutoScalePass = v; }
    bool GetMFigFormVisible() override { return FMFigFormVisible; }
    void SetMFigFormVisible(bool v) override { FMFigFormVisible = v; }
    AnsiString GetOutFileName(int32_t nIdx) override;
    void SetOutFileName(int32_t nIdx, const AnsiString& v) override;
    TDovFileList* GetDovFileList() override { return FPages.empty() ? nullptr : FPages.data(); }
    void SetDrawOrder(bool v) override;
    bool GetDrawOrder() override { return FValidDrawOrder && FGetDrawOrderType != 0; }
    void SetBackColorFlg(bool v) override { FBackColorFlg = v; }
    bool GetBackColorFlg() override { return FBackColorFlg; }
    void SetPlotAxisMode(int32_t v) override;
    int32_t GetPlotAxisMode() override { return FPlotAxisMode; }
    void SetExtendPoly2Edit(bool v) override { FExtendPoly2Edit = v; }
    bool GetExtendPoly2Edit() override { return FExtendPoly2Edit; }
    void SetPrintDlgMode(int32_t m) override { FPrintDlgMode = m; }
    IBrelHelpContext* GetHelpInterface() override { return this; }
    void SetLuInterface(std::shared_ptr<ILuInterface> lu) override {
        FLuInterface = std::move(lu);
        FHost->ReapplyStyle();
    }
    uint32_t GetLuVersion() override { return FLuInterface ? FLuInterface->GetLuVersion() : 0; }
    ILuInterface* LuInterface() const noexcept { return FLuInterface.get(); }
    void* GetHWND() override { return this; }
    void* GetForm() override { return this; }
    TPlotCtl* GetPlotCtl() override { return FPlot; }
    TLuxFile* GetLux() override { return FLux; }
    // The surface file object of the page (kept, not owned).
    void SetLux(TLuxFile* lux) noexcept { FLux = lux; }
    TMgrCtrl* GetGrCtl() override { return &FView.GrCtrl(); }
    TMoveFigInfo* GetFigInfo() override { return &FFigInfo; }
    int32_t GetMovePitch() override { return FMovePitch; }
    // 1, 5 or 10 mm, as the move-step dialog gives it.
    void SetMovePitch(int32_t pitch) noexcept { FMovePitch = pitch; }
    gdi::TGdiRect GetHitRect(double dX, double dY) override;
    TUndoManager* GetUndoList() override { return FUndo.get(); }
    TBrelStyle GetCadStyle() override { return FCadStyle; }
    void ConvAxis1(double X, double Y, double& px, double& py) override { FView.ConvAxis1(X, Y, px, py); }
    void ConvAxis2(double px, double py, double& X, double& Y) override { FView.ConvAxis2(px, py, X, Y); }
    void ConvAxis1_Block(double X, double Y, double& px, double& py) override {
        FView.ConvAxis1_Block(X, Y, px, py);
    }
    void ConvAxis2_Block(double px, double py, double& X, double& Y) override {
        FView.ConvAxis2_Block(px, py, X, Y);
    }
    void ConvPix2mm(int32_t iX, int32_t iY, double& mx, double& my) override {
        FView.ConvPix2mm(iX, iY, mx, my);
    }
    void Scroll_Small(int32_t dx, int32_t dy) override { FView.Scroll_Small(dx, dy); }
    void Scroll_Large(int32_t dx, int32_t dy) override { FView.Scroll_Large(dx, dy); }
    void MoveViewCenter(double X, double Y) override { FView.MoveViewCenter(X, Y); }
    void AllRedraw() override;
    void WorkRedraw() override;
    void HeaderDraw(const std::vector<THeader*>& figures) override { FHost->HeaderDraw(figures); }
    void AreaPlot(const gdi::TGdiRect& r) override { FHost->AreaPlot(r); }
    void UpdateSelectShapeInfo() override { FHost->UpdateSelectShapeInfo(); }
    void RefreshMouseCursor() override { FHost->RefreshMouseCursor(); }
    void AdjustWindowPos(void* form, TDwaWndPos pos) override { FHost->AdjustWindowPos(form, pos); }
    bool IsModal() override { return FHost->IsModal(); }
    bool IsKelMode() override { return FHost->IsKelMode(); }
    void UpdateDRect() override;
    // While a scope stands, UpdateDRect (and so a large RegisterFigures, where
    // its figures cannot be appended to the index) only
    // notes that a pass is due, and the outermost scope's end makes that one
    // pass, as long as no figure has been freed since the scope began or
    // since FiguresLeftIndex: the area index must never hold a freed figure
    // while its refill waits, so after any other freeing the pass runs at
    // once. Whoever frees figures inside a scope takes them out of the index
    // first (RemoveLayerFiguresFromIndex, or EmptyIndexForRefill) and then
    // calls FiguresLeftIndex.
    class TRectPassScope {
    public:
        explicit TRectPassScope(TEditWindow& w);
        TRectPassScope(const TRectPassScope&) = delete;
        TRectPassScope& operator=(const TRectPassScope&) = delete;
        ~TRectPassScope();

    private:
        TEditWindow& FWindow;
    };
    // The figures freed so far were all taken out of the area index.
    void FiguresLeftIndex();
    // The pass after edits the area index followed (figures taken out with
    // TakeLayerFiguresOutOfIndex, many figures appended with
    // RegisterFigures), the rest of the drawing as the last pass left it:
    // what the full pass would leave, made from the last refill where the
    // index can vouch for it (RenewTextSizeRects, AppendFiguresToIndex),
    // else the full pass. Waits for the outermost scope as UpdateDRect does.
    void UpdateEditedDRect();
    // Takes the layers' top-level figures out of the area index before they
    // are freed: out of the lists only where the index is the last refill's
    // (true; UpdateEditedDRect may then stand in for the full pass), else
    // the index is emptied for a full refill (false).
    bool TakeLayerFiguresOutOfIndex(std::initializer_list<int> layers);
    // The layers' figures that ended the drawing, old, took new records in
    // place and are now figures (the same chain's tail; the records of old
    // beyond them not freed yet): their entries are renewed in the area
    // index where it is the last refill's (true; UpdateEditedDRect may then
    // stand in for the full pass), else the index is emptied for a full
    // refill (false). Either way the index then lists none of old beyond
    // figures: the caller frees those and calls FiguresLeftIndex.
    bool RenewLayerTailInIndex(std::initializer_list<int> layers, const std::vector<THeader*>& old,
                               const std::vector<THeader*>& figures);
    void AutoZoom() override { FView.AutoZoom(); }
    // Scale and centre so that the drawing fits the paper less its margins
    // (scale 1000 and centre (0, 0) for an empty drawing), then the fit.
    // The automatic scale; nothing while the window shows no scale box
    // (SetScaleBoxShown).
    void AutoScale() override {
        if (FScaleBoxShown)
            FitScale();
    }
    // Scale and centre that fit the drawing, then the fitting zoom, whether
    // or not the scale box shows: for a page without a scale and for the
    // placement dialog's own request.
    void FitScale();
    // Whether the scale spin is on the tool bar; a window without one keeps
    // its scale (true until a form says otherwise).
    void SetScaleBoxShown(bool shown) noexcept { FScaleBoxShown = shown; }
    bool ScaleBoxShown() const noexcept { return FScaleBoxShown; }
    // The view (or the operated block) turned back to angle 0 without an
    // undo entry: redrawn, labels renewed, modified, notified.
    void ResetViewAngle();
    void ZoomSet(int32_t z) override { FView.ZoomSet(z); }
    uint32_t GetZoomValue() override { return uint32_t(FView.vZoom()); }
    void ZoomInc(int32_t step) override { FView.ZoomInc(step); }
    void UndoZoom() override { FView.UndoZoom(); }
    void ZoomRect(const gdi::TGdiRect& r) override { FView.ZoomRect(r); }
    void MoveCenter(double X, double Y) override { FView.MoveCenter(X, Y); }
    void MoveCenterRect(const gdi::TGdiRect& r) override { FView.MoveCenterRect(r); }
    void SetViewAngle(const TSetViewAngle& v) override { FView.SetViewAngle(v); }
    bool GetViewAngle(TSetViewAngle& v) override;
    void SelectInterLine(double x1, double y1, double x2, double y2) override;
    bool GetTanten(double dX, double dY, THeader* noHit, int32_t noHitFlg, THitInfo& info) override;
    bool GetChoten(double dX, double dY, THitInfo& info) override;
    bool GetInterPoint(double dX, double dY, THitInfo& info) override;
    bool GetEnshin(double dX, double dY, THitInfo& info) override;
    bool GetPointZ(double dX, double dY, THitInfo& info) override;
    void UpdateHitBoxSize() override { UpdateHitBoxSize(FHitBoxCX, FHitBoxCY); }
    void UpdateHitBoxSize(int32_t curX, int32_t curY) override;
    void* GetShortCutButton(int32_t flag) override { return &FButtons[flag]; }
    int32_t HitTest_Select(double dX, double dY) override;
    bool HitTestGrp(double dX, double dY, THitTestEx& req) override;
    // The overlay drawing's group hit test, which the window's owner supplies
    // (without one nothing is hit).
    bool HitTestGrpLu(double dX, double dY, THitTestEx& req) override {
        return FLuHitTest && FLuHitTest(dX, dY, req);
    }
    void SetLuHitTest(std::function<bool(double, double, THitTestEx&)> test) { FLuHitTest = std::move(test); }
    bool HitTest(double dX, double dY, THitTestEx& req) override;
    bool HitTestEx(double dX, double dY, THitTestEx& req, std::vector<THitTestRec>& list) override;
    bool GetGeo1(THeader* h, double dX, double dY, bool bPntOnly, int32_t& nNo, double& dL, double& ax,
                 double& ay, double& ass) override;
    bool GetPolyArea(THeader* h, bool bConnect, double& dX, double& dY, double& dAns) override;
    void ShowGuideMes(unsigned shift) override;
    void MakeFigInfo() override;
    bool AddUndoBuffer_SelectShape(TUndoEvent ev) override;
    void SelectWalk(TSelectHeadersProc proc, void* style, void* data) override;
    void UnselectWalk(TSelectHeadersProc proc, void* style, void* data) override;
    void BeginSelectUndo() override;
    void EndSelectUndo() override;
    AnsiString CurFileName() override;
    void SetMainBlockNo(int32_t zuIdx, int32_t blkNo) override;
    int32_t GetMainBlockNo(int32_t zuIdx) override;
    bool IsDebug() override { return HasStyle(FCadStyle, kStyleDebug); }
    void CallGuiSetupEvent(int32_t groupNo) override;
    int32_t CallGuiSetupCursor(int32_t groupNo) override;
    // Snapping reads off, and takes no settings, where the window has no
    // snap button.
    TSnapRec GetSnapData() override;
    void SetSnapData(const TSnapRec& s) override {
        if (FHost->SnapAvailable())
            FSnap = s;
    }
    void InitToolBar() override { FHost->InitToolBar(); }
    void* AddButton(int32_t tag, const std::string& hint) override { return FHost->AddButton(tag, hint); }
    void* SearchButton(int32_t tag) override { return FHost->SearchButton(tag); }
    void SetHelp_AddBtn(int32_t tag, const AnsiString& file, int32_t context) override {
        FHost->SetHelp_AddBtn(tag, file, context);
    }
    // The help of the GUI-setting button (used by the help request of its
    // tool) and its hint.
    void SetHelp_GuiBtn(const AnsiString& file, int32_t context, const AnsiString& hint) override;
    const AnsiString& GuiHelpFile() const noexcept { return FGuiHelp; }
    int32_t GuiHelpContext() const noexcept { return FGuiHelpContext; }
    void ShowHintMes() override { FHost->ShowHintMes(); }
    void SetParentTo(void* window) override { FHost->SetParentTo(window); }
    void MoveParent(void* parent) override { FHost->MoveParent(parent); }
    void GetPlotOrg(int32_t& x0, int32_t& y0) override { FView.ScrollOffset(x0, y0); }
    // Draws the figures onto the device displaced by (mx, my) pixels, each
    // through its block's context, stopping when the drawing is terminated.
    void TempDraw(gdi::TGdiDevice* dc, int32_t mx, int32_t my, const std::vector<THeader*>& list) override;
    // Lets a tool plot onto the device through a copy of the window's
    // context, displaced by (mx, my) pixels.
    void TempDrawMgr(gdi::TGdiDevice* dc, int32_t mx, int32_t my,
                     const std::function<void(TMgrCtrl*)>& proc) override;
    void RegisterFigures(const std::vector<THeader*>& figures) override;

    // ---- figure commands (EditCommands.cpp)
    THeader* MakeText_core(double X, double Y, double AAngle, double AHeight, uint32_t modes,
                           const AnsiString& text, int32_t base, int32_t block) override;
    THeader* MakeText(double X, double Y, double AAngle, double AHeight, uint32_t modes,
                      const AnsiString& text, int32_t base, int32_t block, int32_t surface) override;
    THeader* MakeText_none(double X, double Y, double AAngle, double AHeight, uint32_t modes,
                           const AnsiString& text, int32_t base, int32_t block) override;
    THeader* MakeLine(const TLine& line, uint16_t allowZ, int32_t block) override;
    THeader* MakeLine_none(const TLine& line, uint16_t allowZ, int32_t block) override;
    THeader* MakePolyline(const TPolyLine& poly, uint16_t allowZ, bool closed) override;
    THeader* MakePolyline_none(const TPolyLine& poly, uint16_t allowZ, bool closed) override;
    THeader* MakeCircle(const TCircle& circle, uint16_t allowZ, int32_t block) override;
    THeader* MakeEllipse(const TEllipse& ellipse, uint16_t allowZ, int32_t block) override;
    bool EditText(THeader* h, int32_t) override;
    bool EditText_Danmen(THeader* h, int32_t) override;
    bool EditText_RouteDim(THeader* h, int32_t) override;
    bool RevTextAngle(THeader* h, int32_t flg) override;
    bool FactTextAll() override;
    bool EditRouteDimData(THeader* h, int32_t, uint32_t shift, double dX, double dY) override;
    // ---- the text parts and leaders of dimensions (TextPartEdits.cpp):
    // each accepted change is one undo item, recorded before it is made.
    bool EditText_ParaDim(THeader* h, int32_t flg) override;
    bool EditText_LineDim(THeader* h, int32_t) override;
    bool EditText_Polyline2(THeader* h, int32_t index) override;
    bool EditRouteDim(THeader* h, int32_t, uint32_t shift, double dX, double dY) override;
    bool EditPolyline2Data(THeader* h, int32_t hitIdx, uint32_t shift, double hitX, double hitY, double dX,
                           double dY) override;
    bool EditPolyline2(THeader* h, int32_t hitIdx, uint32_t shift, double hitX, double hitY, double dX,
                       double dY) override;
    bool MoveHeader(THeader* h, double mx, double my) override;
    // Moves the figure blocks st..ed, or the listed ones, by (mx, my) paper
    // millimetres both ways; rectangles and extent follow, the redraw is the
    // caller's. True when any block moved.
    bool MoveFigBlock(int32_t st, int32_t ed, double mx, double my);
    bool MoveFigBlock(const std::vector<int32_t>& blocks, double mx, double my);
    void DeleteHeader(THeader* h) override;
    void InputText(double dX, double dY) override;
    void GetLayerList(TNamedNumbers& list) override;
    void GetLayerListSpc(TNamedNumbers& list) override;
    // The delete command: the selection, recorded as command 48.
    void DeleteCommand();
    // The undo and redo commands; false when there was nothing to do.
    bool UndoCommand() { return UndoRedoCommand(false); }
    bool RedoCommand() { return UndoRedoCommand(true); }
    // After the question: the history emptied.
    bool ClearUndoMemory();
    // After the question: duplicates hidden in one step; their count.
    int32_t RemoveDuplicates();
    // Route flags of kinds 20..25 and 30..35 turned towards the circle
    // centre (kind 32), in one step; the count of figures changed.
    int32_t DimInsideAll();
    // The isometric or perspective picture from the south-west; the history
    // is cleared (its items hold coordinates from before).
    void ProjectSouthWest(bool perspective);
    // The height view overlay: the cut lines of the surface file as a
    // drawing of their own (null without cut lines or surface file).
    TLuLineList* GetHViewLines() override;
    void UpdateLuLines() override { MakeHViewDov(false); }
    void MakeHViewDov(bool redraw) override;
    TPlotCtl* HViewDrawing() const noexcept { return FHView.get(); }
    // The state of the view, grid and photo commands (MapSheetCommands.h).
    std::shared_ptr<TWindowOverlays>& OverlaySlot() noexcept { return FOverlays; }

    // ---- IBrelSurfaces: the TINs of the surface file, none without one.
    // A surface stays valid until the surface file's TIN list changes.
    int32_t SurfaceCount() override;
    IBrelSurface* Surface(int32_t index) override;

    // ---- IBrelHelpContext
    TGetBrelHelpContextEvent Get_RequestHelpConText() override { return FGeneHelpEvent; }
    void Set_RequestHelpConText(TGetBrelHelpContextEvent e) override { FGeneHelpEvent = std::move(e); }
    AnsiString Get_HelpFile() override { return FGeneHelp; }
    void Set_HelpFile(const AnsiString& f) override { FGeneHelp = f; }
    int32_t GetGeneHelpContext(TDwaHelpGene request) override;
    AnsiString GetGeneHelpFile() override { return FGeneHelp; }

    const std::string& GuideText() const noexcept { return FGuideText; }

private:
    TEditWindow(TPlotCtl* plot, bool owned, IEditWindowHost* host);
    // The waiting pass of UpdateEditedDRect, at once.
    void RenewEditedRects();

    // ---- IEditViewHost
    void DovPlot() override;
    void PlotModifiedRect(const gdi::TGdiRect& r) override;
    void RepaintOverlay() override;
    void SetModified() override { FModified = true; }
    void RecordViewUndo(bool mergeViewPos) override;
    void ShowWarning(const std::string& text) override;
    bool CursorPos(int32_t& x, int32_t& y) override;
    uint32_t TickCount() override;
    bool StartSettleTimer(uint32_t ms) override;
    void CopyBackBitmap(const gdi::TGdiRect& source, const gdi::TGdiRect& dest) override;
    TMgrCtrl* OperatedBlockContext() override;
    TBlockSpInfo* OperatedBlockPlacement() override;
    void LabelsChanged() override { FHost->LabelsChanged(); }

    bool Searchable() const noexcept { return FPlot && FDevice; }
    bool SnapResult(bool found, const TPointX& p, const THitTestEx& req, int32_t tanFlg, THitInfo& info);
    intptr_t GetParam(uintptr_t code, intptr_t lParam);
    intptr_t SetParam(uintptr_t code, intptr_t lParam);
    bool ToolBlocksSelection(bool alsoNonSelecting) const;
    void PlotAround(const gdi::TGdiRect& r);
    // The update protocol around a changed figure.
    void BeginFigureUpdate(THeader* h);
    void EndFigureUpdate(THeader* h);
    void NotifyTextChanged(THeader* h);
    void NotifyPoly2Changed(THeader* h);
    // One undo item holding the figures' present state (kind ueText).
    void RecordTextUndo(const std::vector<THeader*>& figures);
    THeader* AddFigure(int32_t blockNo, uint32_t type, void* data, uint16_t allowZ, int32_t surface);
    void PlaceNewFigure(THeader* h, bool deviceRect);
    THeader* NewText(double X, double Y, double AAngle, double AHeight, uint32_t modes,
                     const AnsiString& text, int32_t base, int32_t block, int32_t surface);
    THeader* NewLine(const TLine& line, uint16_t allowZ, int32_t block, bool deviceRect);
    THeader* NewPolyline(const TPolyLine& poly, uint16_t allowZ, bool closed, bool deviceRect);
    bool UndoRedoCommand(bool redo);

    std::weak_ptr<TEditWindow> FSelf;
    int32_t FRectPassDefer = 0;
    bool FRectPassDue = false;
    bool FRectPassRenew = false;          // a pass of UpdateEditedDRect waits
    std::vector<THeader*> FRectPassAdded; // appended figures waiting for their entries
    uint64_t FRectPassFreed = 0;          // freed figures when the index last held none freed
    IEditWindowHost* FHost;
    IEditWindowHost FDefaultHost;
    TPlotCtl* FPlot;
    bool FOwned;
    gdi::TGdiDevice* FDevice = nullptr;
    // The shown page's surface: the window's own unless SetLux lends another.
    std::shared_ptr<TLuxFile> FOwnLux;
    TLuxFile* FLux = nullptr;
    std::vector<std::unique_ptr<TTinSurface>> FSurfaces;
    TEditView FView;
    THeaderList FSelectList;
    std::unique_ptr<TUndoManager> FUndo;
    std::unique_ptr<TBrelToolManager> FToolMgr;
    std::unique_ptr<TUndoItem> FSelectUndo;
    TSnapRec FSnap = EmptySnapRec();
    int32_t FHitBoxSize = kHitBoxPlain, FHitBoxCX = 0, FHitBoxCY = 0;
    TAreaSelectMode FSelMode = amCross;
    TBrelStyle FCadStyle;
    bool FModified = false, FDrawTerminated = false, FBackColorFlg = false;
    int32_t FuID = 0;
    TModifiedProc FModifiedProc;
    bool FEnableParamNotify = true, FInParamNotify = false, FNotifyAutoScale = false;
    TMoveFigInfo FFigInfo{};
    TOperateParamRec FOpeParam{true, 0};
    std::vector<TOperateParamRec> FOpeParamAry;
    TMgrCtrl FOpeBlockCtl{}; // the operation block's context for conversions
    int32_t FMovePitch = 1;
    uint32_t FAutoScalePitch = 0;
    bool FAutoScalePass = false, FMFigFormVisible = false, FValidDrawOrder = false;
    bool FScaleBoxShown = true;
    uint8_t FGetDrawOrderType = 0;
    int32_t FPlotAxisMode = 0;
    bool FExtendPoly2Edit = false;
    int32_t FPrintDlgMode = 0;
    bool FPrintZoomDown = false, FPrintMono = false;
    double FPrintZoomValue = 0;
    std::vector<TDovFileList> FPages;
    std::vector<uint8_t> FTextTransparentAry;
    std::vector<AnsiString> FOutFileNameAry;
    int32_t FZuIdx = -1;
    std::string FTitleFormat = "図面出力 - %%F";
    std::u16string FPrintTitle = u"図面出力";
    bool FWriteLW = false;
    int32_t FSaveState = 0, FPageChangeState = 0;
    bool FGuiButtonDown = false;
    TDrawProc FDrawProc;
    TExtraAutoScale FExtraAutoScale;
    std::string FszExeName;
    std::shared_ptr<ILuInterface> FLuInterface;
    AnsiString FGeneHelp;
    TGetBrelHelpContextEvent FGeneHelpEvent;
    TBrelNotifyGuiEdit FNotifyGuiEdit;
    TBrelGetGuiCursor FGetGuiCursor;
    TBrelNotifyEdit FNotifyDwaEdit;
    TBrelChangedTextEvent FChangedTextEvent;
    TBrelChangedPoly2Event FChangedPoly2Event;
    TBrelPageChangingEvent FPageChangingEvent;
    TBrelPageChangedEvent FPageChangedEvent;
    std::map<int32_t, TToolButtonState> FButtons;
    std::string FGuideText;
    AnsiString FGuiHelp;
    int32_t FGuiHelpContext = 0;
    std::vector<int32_t> FDefScaleAry;
    bool FCallDovReload = false, FWaitFlg = false, FIsWriteDov = false;
    std::string FOpenProblem;
    // The shown page's file as it was read (the file a link points to),
    // the window's mark on it, and whether the file on disk is still the
    // one read; SaveFileCore asks before it overwrites a changed one.
    struct TFileStamp {
        uint64_t Dev = 0, Ino = 0, Size = 0;
        int64_t MTimeNs = 0;
        bool operator==(const TFileStamp&) const = default;
    };
    std::string FShownFile;
    std::optional<TFileStamp> FShownStamp;
    std::unique_ptr<win::TOpenFileMark> FShownMark;
    static std::optional<TFileStamp> StampOf(const std::string& file);
    void ReleaseShownFile();
    // Whether outFile (the file a link points to) may be overwritten: not
    // held by another window, and asked about when it changed on disk
    // since the shown page was read from it. False: refused or declined,
    // told already.
    bool MaySaveOver(const std::string& outFile, const std::string& target, bool shown);
    // The open routine's warnings, kept as OpenProblem.
    void OpenWarning(const std::string& text);
    uint8_t FArcFlg = 0;
    struct TPlotDeleter {
        void operator()(TPlotCtl* p) const noexcept;
    };
    std::unique_ptr<TPlotCtl, TPlotDeleter> FHView;
    std::function<bool(double, double, THitTestEx&)> FLuHitTest;
    std::shared_ptr<TWindowOverlays> FOverlays;
};

} // namespace kel
