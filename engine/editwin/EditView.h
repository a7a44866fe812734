#pragma once
// The view of an edit window as a model: the current view record of the
// drawing shown as a sheet of paper at a zoom inside the drawing area, with
// its coordinate spaces (world metres, paper millimetres, paper pixels,
// client pixels), the zoom, scale and angle controls with their steps and
// limits, the zoom history, the layout of the sheet and the scroll bars,
// scrolling by copying strips of the back bitmap, the storable view
// positions and the settle wait of the spin controls.
//
// Calling order: SetView (the drawing's current view record), SetClientSize
// (the drawing area), then AutoZoom for the first fit. Every change of zoom,
// scale, origin or angle sets UpdateRectFlag; the window's plot clears it.
// Everything the model cannot do itself (plotting, the host notification,
// undo entries, the clock and the message pump of the settle wait, the
// cursor) goes through IEditViewHost, so that tests drive it with a fake.
#include "core/base/ByteTrie.h"
#include "engine/drawing/PageRecords.h"
#include "engine/drawing/PlotCtl.h"
#include "platform/gdi/GdiObjects.h"
#include "plot/Plotan.h"

#include <cstdint>
#include <string>

namespace kel {

inline constexpr int32_t kScrollBarSize = 17;
inline constexpr int32_t kScrollBarBlankSize = 16;
inline constexpr uint32_t kSettleWaitMs = 600;
inline constexpr double kViewPosUnit = 16777216.0; // 2^24
inline constexpr int32_t kMaxViewScale = 2000000000;
inline constexpr int32_t kZoomHistoryBytes = 512;
inline constexpr int32_t kScrollSmallChange = 10;

// The paper of a view in millimetres and pixels at 100 % and at the zoom:
// millimetres x dpi / 25.4 x zoom / 100, rounded.
void ComputeVvSize(const TDiskSetPaper& paper, int32_t dpi, int32_t zoom, TVvSize& vv);

// A rectangle given by its corner and size (the sheet in client pixels, the
// visible part of the sheet in paper pixels).
struct TViewBox {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    gdi::TGdiRect Rect() const noexcept { return {Left, Top, Left + Width, Top + Height}; }
    friend bool operator==(const TViewBox&, const TViewBox&) = default;
};

struct TScrollBarState {
    bool Enabled = false;
    int32_t Max = 0;
    int32_t Position = 0;
    int32_t SmallChange = kScrollSmallChange;
    int32_t LargeChange = 20;
    gdi::TGdiRect Bounds{}; // in the drawing area
};

// What one scroll by copy does with the back bitmap: the source and the
// destination of the copy (view-relative pixels; empty: no copy) and the
// newly visible strip to plot (paper pixels; empty: nothing).
struct TScrollCopy {
    gdi::TGdiRect Source{};
    gdi::TGdiRect Dest{};
    gdi::TGdiRect Modified{};
};
TScrollCopy ScrollCopyHorz(const TViewBox& oldView, const TViewBox& newView);
TScrollCopy ScrollCopyVert(const TViewBox& oldView, const TViewBox& newView);

bool RectEmpty(const gdi::TGdiRect& r) noexcept;
bool IntersectRect(gdi::TGdiRect& out, const gdi::TGdiRect& a, const gdi::TGdiRect& b) noexcept;
// a minus b when that is one rectangle, else a itself; false when a is
// covered by b (out empty).
bool SubtractRect(gdi::TGdiRect& out, const gdi::TGdiRect& a, const gdi::TGdiRect& b) noexcept;

// One step of the scale: type 1 a smaller denominator, 2 a larger, other
// types round. With the pitch style the multiples of pitch, else Plotan's
// rounded scales with its automatic pitch set to autoPitch for the call.
int32_t StepScale(int32_t scale, int32_t type, bool scalePitchStyle, int32_t sclPitch, int32_t autoPitch);
// The zoom after a step of step percent (signed): the next multiple of the
// step above or below, or one step on a multiple; within 1..the zoom limit.
int32_t ZoomStepValue(int32_t zoom, int32_t step, int32_t limit) noexcept;
// The zoom at which a sheet of iSizeW x iSizeH pixels at 100 % fits a
// drawing area of W x H pixels; 0 when iSizeW is 0.
int32_t FitZoomValue(int32_t W, int32_t H, int32_t iSizeW, int32_t iSizeH, int32_t limit) noexcept;
// "%3.0f" of the angle in degrees followed by the half-width degree mark;
// the angle is turned to one full turn minus itself while plotAxisMode is
// not 0.
std::string AngleLabelText(double angle, int32_t plotAxisMode);
// The zoom label: "%3d%" of the zoom value, or the value in hundredths
// ("%.2f%") for a zoom base of 10000 and in tenths ("%.1f%") for 1000.
std::string ZoomLabelText(int32_t zoom, int32_t zoomBase = 100);

class IEditViewHost {
public:
    virtual ~IEditViewHost() = default;
    // Redraws the whole view, or the ModifiedRect after a scroll by copy.
    virtual void DovPlot() {}
    virtual void PlotModifiedRect(const gdi::TGdiRect& /*paperRect*/) {}
    virtual void CopyBackBitmap(const gdi::TGdiRect& /*source*/, const gdi::TGdiRect& /*dest*/) {}
    virtual void RepaintOverlay() {}
    virtual void ParamNotify() {}
    virtual void SetModified() {}
    // The scale, zoom or angle label changed: shown at once.
    virtual void LabelsChanged() {}
    // A new view-position undo entry holding the current view record; with
    // mergeViewPos a current view-position entry is emptied and reused.
    virtual void RecordViewUndo(bool /*mergeViewPos*/) {}
    virtual void ShowWarning(const std::string& /*text*/) {}
    // The cursor in the drawing panel's client pixels; false when it is
    // outside the panel.
    virtual bool CursorPos(int32_t& /*x*/, int32_t& /*y*/) { return false; }
    // The settle wait: milliseconds of a monotonic clock, and the window's
    // single-shot settle timer, (re)started for ms milliseconds; when it
    // runs out the window calls TEditView::SettleElapsed. No messages are
    // processed meanwhile. False when the host has no timer: the value then
    // applies at once.
    virtual uint32_t TickCount() = 0;
    virtual bool StartSettleTimer(uint32_t /*ms*/) { return false; }
    // The plotting context of the block the window operates on, null when
    // none: positions then go through that block's placement.
    virtual TMgrCtrl* OperatedBlockContext() { return nullptr; }
    // The placement of that block, null when none: the scale, the angle and
    // the origin point of the view's commands then go into it.
    virtual TBlockSpInfo* OperatedBlockPlacement() { return nullptr; }
};

class TEditView {
public:
    explicit TEditView(IEditViewHost& host);
    TEditView(const TEditView&) = delete;
    TEditView& operator=(const TEditView&) = delete;

    // The drawing's current view record (kept, not owned); its scale,
    // centre and angle are mirrored. A view with scale 0 gets 1000.
    void SetView(TSetViewAngle* view);
    TSetViewAngle* View() const noexcept { return FView; }
    void SetClientSize(int32_t W, int32_t H) noexcept;
    int32_t ClientWidth() const noexcept { return FW; }
    int32_t ClientHeight() const noexcept { return FH; }
    void SetDpi(int32_t dpi) noexcept { FDpi = dpi > 0 ? dpi : 96; }
    int32_t Dpi() const noexcept { return FDpi; }
    void SetAxisMode(int32_t mode) noexcept { FAxisMode = mode; }
    int32_t AxisMode() const noexcept { return FAxisMode; }
    void SetPlotAxisMode(int32_t mode) noexcept { FPlotAxisMode = mode; }

    // ---- transforms (prepare the plotting context first)
    void PrepareContext(TMgrCtrl& ctx) const;
    // The same for the current view at another zoom (the view's sheet
    // recomputed for it).
    void PrepareContextAt(TMgrCtrl& ctx, int32_t zoom) const;
    TMgrCtrl& GrCtrl() noexcept { return FGrCtrl; }
    void ConvAxis1(double X, double Y, double& px, double& py);
    void ConvAxis2(double px, double py, double& X, double& Y);
    void ConvAxis1_Block(double X, double Y, double& px, double& py);
    void ConvAxis2_Block(double px, double py, double& X, double& Y);
    void ConvPix2mm(int32_t iX, int32_t iY, double& mx, double& my);

    // ---- view state
    int32_t vZoom() const noexcept { return FvZoom; }
    int32_t vScale() const noexcept { return FvScale; }
    double vX() const noexcept { return FvX; }
    double vY() const noexcept { return FvY; }
    double vAngle() const noexcept { return FvAngle; }
    void SetvZoom(int32_t z);
    void SetvScale(int32_t s);
    void SetvX(double x);
    void SetvY(double y);
    void SetvAngle(double a);
    void SetViewAngle(const TSetViewAngle& view);
    bool UpdateRectFlag() const noexcept { return flUpdateRect; }
    void ClearUpdateRectFlag() noexcept { flUpdateRect = false; }
    void SetUpdateRectFlag() noexcept { flUpdateRect = true; }

    // ---- layout
    void UpdateLayout();
    bool UpdateViewRect();
    void HorzLayout(int32_t p);
    void VertLayout(int32_t p);
    void SetScrollPositions(int32_t h, int32_t v);
    void ScrollTo(int32_t h, int32_t v);
    void ViewCentre(int32_t& h, int32_t& v) const noexcept;
    void ScrollOffset(int32_t& x, int32_t& y) const noexcept;
    const TVvSize& VvSize() const noexcept { return FVvSize; }
    const TViewBox& WakuBox() const noexcept { return FWakuRect; }
    const TViewBox& ViewBox() const noexcept { return FViewRect; }
    const gdi::TGdiRect& PaperRect() const noexcept { return FPaperRect; }
    const gdi::TGdiRect& WakuRect() const noexcept { return FWakuRectPaper; }
    const TScrollBarState& ScrollBarH() const noexcept { return FBarH; }
    const TScrollBarState& ScrollBarV() const noexcept { return FBarV; }
    gdi::TGdiRect ScrollBarBlank() const noexcept { return FBlank; }
    // The back bitmap's size; the window sets it after a redraw.
    void SetBackBitmapSize(int32_t w, int32_t h) noexcept { FBackW = w, FBackH = h; }
    gdi::TGdiRect ModifiedRect() const noexcept { return FModifiedRect; }

    // ---- labels
    const std::string& ScaleLabel() const noexcept { return FScaleLabel; }
    const std::string& ZoomLabel() const noexcept { return FZoomLabel; }
    const std::string& AngleLabel() const noexcept { return FAngleLabel; }
    void RefreshLabels();

    // ---- zoom
    void ZoomValue(int32_t z);
    void ZoomSet(int32_t z) { ZoomValue(z); }
    void ZoomInc(int32_t step);
    void AutoZoom();
    void ZoomRect(const gdi::TGdiRect& rect);
    void UndoZoom();
    // The next AutoZoom takes the first-fit path (after an automatic scale).
    void ResetZoomForFit() {
        FvZoom = 0;
        flUpdateRect = true;
        UpdateLayout();
    }
    // Sets the zoom without redraw or history (the page read again).
    void SetZoomDirect(int32_t z);
    void SetCrossCurZoom(bool on) noexcept { FCrossCurZoom = on; }
    const TStackStream& ZoomHistory() const noexcept { return FZoomStack; }
    int32_t ZoomingCount() const noexcept { return FZoomingCount; }

    // ---- scale and angle steps
    void SetScalePitchStyle(bool on) noexcept { FScalePitchStyle = on; }
    void SetSclPitch(int32_t p) noexcept { FSclPitch = p; }
    int32_t SclPitch() const noexcept { return FSclPitch; }
    void SetRotatePitch(int32_t p) noexcept { FRotatePitch = p; }
    int32_t RotatePitch() const noexcept { return FRotatePitch; }
    void SetAutoScalePitch(int32_t p) noexcept { FAutoScalePitch = p; }
    int32_t AutoScalePitch() const noexcept { return FAutoScalePitch; }
    void ScaleSpin(int32_t type);
    void ApplyScale(int32_t n);
    void AngleSpin(bool up, bool ctrl, bool shift);
    void ApplyAngle(double a);
    // Starts or extends the settle wait for the operation (a TSettleOp);
    // answers true when the caller must not apply its value now: the
    // settle applies it.
    bool WaitDelay(uint8_t op);
    bool Waiting() const noexcept { return FWaitFlg; }
    // The settle timer ran out: the pending zoom, scale and angle apply,
    // each with its history or undo entry, one plot and one notification.
    void SettleElapsed();
    // While a zoom waits: the zoom of the picture on screen (the target is
    // vZoom), and whether it zooms about the cursor; 0 when none waits.
    int32_t SettleZoomFrom() const noexcept {
        return FWaitFlg && (FSettleOps & kSettleZoom) ? FSettleZoomFrom : 0;
    }
    bool SettleAboutCursor() const noexcept { return FSettleAboutCursor; }
    enum TSettleOp : uint8_t { kSettleZoom = 1, kSettleScale = 2, kSettleAngle = 4 };
    int32_t PendingScale() const noexcept { return FPendingScale; }
    double PendingAngle() const noexcept { return FPendingAngle; }

    // ---- centre and positions
    void MoveCenter(double X, double Y);
    void MoveCenterRect(const gdi::TGdiRect& rect);
    void MoveViewCenter(double X, double Y);
    void GetViewPos(int32_t& zoom, int32_t& h, int32_t& v) const;
    void SetViewPos(int32_t ph, int32_t pv);
    void GetCrossPos(int32_t y, int32_t x, int32_t& ox, int32_t& oy, int32_t& ph, int32_t& pv) const;
    void SetCrossPos(int32_t ox, int32_t oy, int32_t ph, int32_t pv);
    // A new view of the drawing: its record, the zoom and position to
    // restore (zoom 0: fit).
    void ChangeView(TSetViewAngle* view, int32_t z, int32_t ph, int32_t pv, bool keepZoom);

    // ---- scrolling
    void ScrollHorzByCopy(int32_t position);
    void ScrollVertByCopy(int32_t position);
    void Scroll_Small(int32_t dx, int32_t dy);
    void Scroll_Large(int32_t dx, int32_t dy);

private:
    void KeepCentreAtZoom(int32_t z);
    void FinishZoom(int32_t old, bool aboutCursor);
    void FinishScale();
    void FinishAngle();
    void ScrollByCopy(bool horz, int32_t position);

    IEditViewHost& FHost;
    TSetViewAngle* FView = nullptr;
    TMgrCtrl FGrCtrl{};
    int32_t FW = 0, FH = 0, FDpi = 96;
    int32_t FAxisMode = 1, FPlotAxisMode = 0;
    int32_t FvZoom = 0, FvScale = 1000;
    double FvX = 0, FvY = 0, FvAngle = 0;
    bool flUpdateRect = false;
    TVvSize FVvSize{};
    TViewBox FWakuRect, FViewRect;
    gdi::TGdiRect FPaperRect{}, FWakuRectPaper{}, FModifiedRect{}, FBlank{};
    TScrollBarState FBarH, FBarV;
    int32_t FBackW = 0, FBackH = 0;
    std::string FScaleLabel, FZoomLabel, FAngleLabel;
    TStackStream FZoomStack;
    int32_t FZoomingCount = 0;
    bool FCrossCurZoom = false, FBkCrossCurZoom = false;
    bool FScalePitchStyle = false;
    int32_t FSclPitch = 5, FRotatePitch = 10, FAutoScalePitch = 0;
    bool FWaitFlg = false;
    uint32_t FWaitSt = 0;
    int32_t FPendingScale = 0;
    double FPendingAngle = 0;
    uint8_t FSettleOps = 0;
    int32_t FSettleZoomFrom = 0;
    bool FSettleAboutCursor = false;
};

} // namespace kel
