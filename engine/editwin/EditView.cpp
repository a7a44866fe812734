/*
 * Keeps zoom, scale, angle, centre and scroll state of one edit window, turns them into a pixel
 * layout, and asks an IEditViewHost to plot. Setters store a value; UpdateLayout derives the paper
 * sizes from it, ScrollTo places the paper, and UpdateViewRect finds the visible part. Conversions
 * use the sizes of the last UpdateLayout, so the zoom code measures a point before that call and
 * restores it afterwards. Spins of zoom, scale and angle change the labels at once and are applied
 * when the settle timer ends, or directly if it cannot start.
 */
#include "engine/editwin/EditView.h"

#include "core/base/ScopedSetter.h"
#include "core/values/ToleranceMath.h"
#include "engine/drawing/BrelSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace kel {

namespace {

// Halves go upwards for negative values too: 2.5 gives 3 and -2.5 gives -2, where lround would
// give -3.
int32_t RoundHalfUp(double v) noexcept {
    return static_cast<int32_t>(std::floor(v + 0.5));
}

// Rounds once, at the end. 210 mm at 96 dpi is 793.70, so 794 pixels at zoom 100 and 397 at zoom
// 50.
int32_t Pixels(double mm, int32_t dpi, int32_t zoom) noexcept {
    return static_cast<int32_t>(std::lround(mm * dpi / 25.4 * zoom / 100.0));
}

// The right and bottom edges are outside, so adjoining rectangles share no point.
bool PtInRect(const gdi::TGdiRect& r, int32_t x, int32_t y) noexcept {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// A rectangle narrower than 2 * d comes out inverted, and PtInRect then finds no point in it.
gdi::TGdiRect Shrunk(const gdi::TGdiRect& r, int32_t d) noexcept {
    return {r.left + d, r.top + d, r.right - d, r.bottom - d};
}

gdi::TGdiRect AtOrigin(const gdi::TGdiRect& r) noexcept {
    return {0, 0, r.right - r.left, r.bottom - r.top};
}

} // namespace

// Derives the pixel sizes of the paper and its inner frame, unzoomed (iSizeW, iWakuW) and zoomed
// (the Z fields). The zoomed ones start from millimetres again, so rounding is not magnified: 210
// mm at 96 dpi and zoom 400 gives 3175, not 4 * 794 = 3176. As fields are rounded separately,
// margins and frame may add up to a pixel more or less than the paper.
void ComputeVvSize(const TDiskSetPaper& paper, int32_t dpi, int32_t zoom, TVvSize& vv) {
    vv = TVvSize{};
    vv.dpi = dpi;
    vv.iZoom = zoom;
    vv.dSizeW = paper.nPlotWidth();
    vv.dSizeH = paper.nPlotHeight();
    vv.dLeft = paper.nLeft;
    vv.dTop = paper.nTop;
    vv.dRight = paper.nRight;
    vv.dBottom = paper.nBottom;
    vv.dWakuW = vv.dSizeW - paper.nLeft - paper.nRight;
    vv.dWakuH = vv.dSizeH - paper.nTop - paper.nBottom;
    vv.iSizeWd = vv.dSizeW * dpi / 25.4;
    vv.iSizeHd = vv.dSizeH * dpi / 25.4;
    vv.iSizeW = Pixels(vv.dSizeW, dpi, 100);
    vv.iSizeH = Pixels(vv.dSizeH, dpi, 100);
    vv.iLeft = Pixels(vv.dLeft, dpi, 100);
    vv.iTop = Pixels(vv.dTop, dpi, 100);
    vv.iWakuW = Pixels(vv.dWakuW, dpi, 100);
    vv.iWakuH = Pixels(vv.dWakuH, dpi, 100);
    vv.iSizeZW = Pixels(vv.dSizeW, dpi, zoom);
    vv.iSizeZH = Pixels(vv.dSizeH, dpi, zoom);
    vv.iLeftZ = Pixels(vv.dLeft, dpi, zoom);
    vv.iTopZ = Pixels(vv.dTop, dpi, zoom);
    vv.iWakuZW = Pixels(vv.dWakuW, dpi, zoom);
    vv.iWakuZH = Pixels(vv.dWakuH, dpi, zoom);
}

bool RectEmpty(const gdi::TGdiRect& r) noexcept {
    return r.right <= r.left || r.bottom <= r.top;
}

// Rectangles that merely touch count as disjoint. On false, out is all zeros and not the inverted
// rectangle, so callers can go on using its width and height.
bool IntersectRect(gdi::TGdiRect& out, const gdi::TGdiRect& a, const gdi::TGdiRect& b) noexcept {
    out = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (RectEmpty(out)) {
        out = {};
        return false;
    }
    return true;
}

// Removes b from a where the rest is still one rectangle, that is, where b spans a fully along one
// axis and reaches an edge; otherwise out stays a. Taking {60,0,120,50} from {0,0,100,50} leaves
// {0,0,60,50}. Returns whether something is left.
bool SubtractRect(gdi::TGdiRect& out, const gdi::TGdiRect& a, const gdi::TGdiRect& b) noexcept {
    out = a;
    gdi::TGdiRect i;
    if (!IntersectRect(i, a, b))
        return !RectEmpty(a);
    const bool fullW = i.left == a.left && i.right == a.right;
    const bool fullH = i.top == a.top && i.bottom == a.bottom;
    if (fullW && fullH) {
        out = {};
        return false;
    }
    if (fullH) {
        if (i.left == a.left)
            out.left = i.right;
        else if (i.right == a.right)
            out.right = i.left;
    } else if (fullW) {
        if (i.top == a.top)
            out.top = i.bottom;
        else if (i.bottom == a.bottom)
            out.bottom = i.top;
    }
    return true;
}

namespace {

// The copy of one axis, written for the horizontal one over an accessor
// that swaps the axes for the vertical one.
struct TAxis {
    bool Horz;
    // Returned by reference, because ScrollCopy also writes edges through these.
    int32_t& Lo(gdi::TGdiRect& r) const { return Horz ? r.left : r.top; }
    int32_t& Hi(gdi::TGdiRect& r) const { return Horz ? r.right : r.bottom; }
};

TScrollCopy ScrollCopy(const TViewBox& oldView, const TViewBox& newView, bool horz) {
    const TAxis ax{horz};
    TScrollCopy c;
    gdi::TGdiRect O = oldView.Rect();
    c.Modified = newView.Rect();
    const int32_t d = ax.Lo(O) - ax.Lo(c.Modified);
    if (d != 0) {
        gdi::TGdiRect i;
        // Without overlap nothing can be copied, and Modified remains the whole new view.
        if (IntersectRect(i, O, c.Modified)) {
            c.Source = AtOrigin(O);
            c.Dest = c.Source;
            ax.Lo(c.Dest) += d;
            ax.Hi(c.Dest) += d;
            gdi::TGdiRect strip;
            // If the new view also sticks out of the old one along the other axis, the rest is no
            // single rectangle, and SubtractRect hands back the whole new view.
            SubtractRect(strip, c.Modified, O);
            c.Modified = strip;
        }
        return c;
    }
    // Same starting edge, so the view was at most resized. Growing from 0..400 to 0..450 leaves
    // 400..450 to plot; shrinking copies just the part that remains and plots nothing.
    if (ax.Hi(O) == ax.Hi(c.Modified)) {
        c.Modified = {};
    } else if (ax.Hi(O) < ax.Hi(c.Modified)) {
        ax.Lo(c.Modified) = ax.Hi(O);
        c.Source = AtOrigin(O);
        c.Dest = c.Source;
    } else {
        c.Dest = AtOrigin(c.Modified);
        c.Source = AtOrigin(O);
        ax.Hi(c.Source) = ax.Hi(c.Dest);
        c.Modified = {};
    }
    return c;
}

} // namespace

TScrollCopy ScrollCopyHorz(const TViewBox& oldView, const TViewBox& newView) {
    return ScrollCopy(oldView, newView, true);
}

TScrollCopy ScrollCopyVert(const TViewBox& oldView, const TViewBox& newView) {
    return ScrollCopy(oldView, newView, false);
}

// Gives the scale denominator below (type 1), above (type 2) or near a. With a pitch of 100, type
// 1 takes 1050 to 1000 and 1000 to 900; type 2 takes both to 1100. Other types drop a remainder
// below 3 and round a larger one up: 1002 gives 1000, 1003 gives 1100. The 64-bit arithmetic keeps
// the next multiple from overflowing before the clamp.
int32_t StepScale(int32_t a, int32_t type, bool scalePitchStyle, int32_t sclPitch, int32_t autoPitch) {
    if (!scalePitchStyle) {
        // The rounding pitch is a global setting that mgrGetRoundScale takes no argument for, so
        // it is swapped in for the call and put back for other users.
        const int32_t previous = mgrGetAutoScalePitch();
        mgrSetAutoScalePitch(autoPitch);
        const int32_t r = mgrGetRoundScale(a, type);
        mgrSetAutoScalePitch(previous);
        return r;
    }
    const int64_t p = sclPitch > 0 ? sclPitch : 1;
    const int64_t q = a / p;
    int64_t r;
    if (type == 1)
        r = p * q - (a % p == 0 ? p : 0);
    else if (type == 2)
        r = p * (q + 1);
    else
        r = a % p < 3 ? p * q : p * (q + 1);
    return static_cast<int32_t>(std::clamp<int64_t>(r, 1, kMaxViewScale));
}

// Moves to the next multiple of step in its direction: from 47, step 10 gives 50 and step -10
// gives 40; from 50 they give 60 and 40. Step 0 is handled first because it would divide by zero.
// limit must be at least 1 for the clamp.
int32_t ZoomStepValue(int32_t z, int32_t step, int32_t limit) noexcept {
    if (step == 0)
        return std::clamp(z, 1, limit);
    int64_t t;
    if (z % step != 0)
        t = step > 0 ? int64_t(step) * (z / step + 1) : int64_t(step) * (z / step);
    else
        t = int64_t(z) + step;
    return static_cast<int32_t>(std::clamp<int64_t>(t, 1, limit));
}

// Largest zoom at which the paper fits beside the scroll bars, 0 when there is no paper width.
// Above 10 it is cut down to a multiple of 5: 780 usable pixels for a paper of 794 give 98, then
// 95. A paper height of 0 yields INT32_MAX, so that axis does not limit the result.
int32_t FitZoomValue(int32_t W, int32_t H, int32_t iSizeW, int32_t iSizeH, int32_t limit) noexcept {
    if (iSizeW == 0)
        return 0;
    auto fit = [](int32_t size, int32_t paper) {
        if (paper == 0)
            return INT32_MAX;
        int32_t z = int32_t(int64_t(size - kScrollBarSize) * 100 / paper);
        if (z > 10)
            z = z / 5 * 5;
        return z;
    };
    return std::clamp(std::min(fit(W, iSizeW), fit(H, iSizeH)), 1, limit);
}

// zoomBase is the value that stands for 100 %: 12345 with base 10000 gives "123.45%", 1234 with
// base 1000 gives "123.4%". Any other base prints zoom as whole percent, padded to three places.
std::string ZoomLabelText(int32_t zoom, int32_t zoomBase) {
    char buf[48];
    if (zoomBase == 10000)
        std::snprintf(buf, sizeof buf, "%.2f%%", zoom / 100.0);
    else if (zoomBase == 1000)
        std::snprintf(buf, sizeof buf, "%.1f%%", zoom / 10.0);
    else
        std::snprintf(buf, sizeof buf, "%3d%%", zoom);
    return buf;
}

// Formats radians as whole degrees padded to three places. With a non-zero axis mode the angle
// runs the other way: 45 degrees shows as 315, and 0 stays 0 because fmod folds the full turn
// back. With mode 0 the angle is not reduced.
std::string AngleLabelText(double angle, int32_t plotAxisMode) {
    constexpr double kTwoPi = 2 * std::numbers::pi;
    if (plotAxisMode != 0) {
        angle = kTwoPi - angle;
        angle = std::fmod(angle, kTwoPi);
        if (angle < 0)
            angle += kTwoPi;
    }
    const double deg = std::round(angle * 57.29577951308232);
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, deg, std::chars_format::fixed, 0);
    std::string s(buf, ec == std::errc() ? end : buf);
    while (s.size() < 3)
        s.insert(s.begin(), ' ');
    // The suffix is three bytes long, so a two- or three-digit angle gives a string of size 6.
    return s + "\xEF\xBE\x9F";
}

// ---------------------------------------------------------------------------

TEditView::TEditView(IEditViewHost& host) : FHost(host), FZoomStack(kZoomHistoryBytes, false) {
    FZoomStack.SetDupFlg(false);
    mgrInit(&FGrCtrl, nullptr);
}

// Keeps the pointer, not a copy: later setters write into the caller's record, so it has to
// outlive its use here. A scale of 0 is replaced by 1000 in that record too. Null detaches the
// view and leaves the cached values as they were.
void TEditView::SetView(TSetViewAngle* view) {
    FView = view;
    if (!view)
        return;
    if (view->nScale == 0)
        view->nScale = 1000;
    FvScale = view->nScale;
    FvX = view->dX;
    FvY = view->dY;
    FvAngle = view->dAngle;
    // Set so that the next setter calls store their value even if it equals the cached one.
    flUpdateRect = true;
    UpdateLayout();
}

// Stores the size without moving anything; the bars follow at the next UpdateLayout.
void TEditView::SetClientSize(int32_t W, int32_t H) noexcept {
    FW = std::max(W, 0);
    FH = std::max(H, 0);
}

// Sets up a context for paper pixels at the current layout. It takes the zoom from FVvSize, not
// from FvZoom, so after SetvZoom conversions still match the old layout until UpdateLayout runs.
// KeepCentreAtZoom depends on this.
void TEditView::PrepareContext(TMgrCtrl& ctx) const {
    mgrInit(&ctx, ctx.vphDC);
    mgrSetAxis(&ctx, FAxisMode);
    mgrSetVVPort(&ctx, FVvSize.iSizeZW, FVvSize.iSizeZH);
    mgrSetVVSize(&ctx, FVvSize.dSizeW, FVvSize.dSizeH);
    mgrSetVPort(&ctx, 0, 0, FVvSize.iSizeZW, FVvSize.iSizeZH);
    ctx.Zoom = FVvSize.iZoom / 100.0;
    if (FView) {
        mgrSetScale(&ctx, FView->nScale != 0 ? FView->nScale : 1);
        mgrSetV0Point(&ctx, FView->dOrgX, FView->dOrgY, FView->dX, FView->dY, FView->dAngle);
    }
}

// Same setup for a zoom of the caller's choice. The sizes go into a local TVvSize, so the window's
// own layout is untouched; without a view they are zero.
void TEditView::PrepareContextAt(TMgrCtrl& ctx, int32_t zoom) const {
    TVvSize vv{};
    if (FView)
        ComputeVvSize(FView->PaperSize, FDpi, zoom, vv);
    mgrInit(&ctx, ctx.vphDC);
    mgrSetAxis(&ctx, FAxisMode);
    mgrSetVVPort(&ctx, vv.iSizeZW, vv.iSizeZH);
    mgrSetVVSize(&ctx, vv.dSizeW, vv.dSizeH);
    mgrSetVPort(&ctx, 0, 0, vv.iSizeZW, vv.iSizeZH);
    ctx.Zoom = zoom / 100.0;
    if (FView) {
        mgrSetScale(&ctx, FView->nScale != 0 ? FView->nScale : 1);
        mgrSetV0Point(&ctx, FView->dOrgX, FView->dOrgY, FView->dX, FView->dY, FView->dAngle);
    }
}

// Drawing coordinates to paper pixels; ConvAxis2 is the way back. The context is prepared anew on
// each call, so a centre, scale or angle just written to FView already counts.
void TEditView::ConvAxis1(double X, double Y, double& px, double& py) {
    PrepareContext(FGrCtrl);
    mgrConvAxis(&FGrCtrl, X, Y, &px, &py);
}

void TEditView::ConvAxis2(double px, double py, double& X, double& Y) {
    PrepareContext(FGrCtrl);
    mgrConvAxis2(&FGrCtrl, px, py, &X, &Y);
}

// Uses the context of the block being operated on when the host reports one, else the view's own.
void TEditView::ConvAxis1_Block(double X, double Y, double& px, double& py) {
    PrepareContext(FGrCtrl);
    TMgrCtrl* b = FHost.OperatedBlockContext();
    mgrConvAxis(b ? b : &FGrCtrl, X, Y, &px, &py);
}

void TEditView::ConvAxis2_Block(double px, double py, double& X, double& Y) {
    PrepareContext(FGrCtrl);
    TMgrCtrl* b = FHost.OperatedBlockContext();
    mgrConvAxis2(b ? b : &FGrCtrl, px, py, &X, &Y);
}

// Divides both directions by the horizontal factor; a factor of 0 gives 0 instead of a division by
// zero.
void TEditView::ConvPix2mm(int32_t iX, int32_t iY, double& mx, double& my) {
    PrepareContext(FGrCtrl);
    const double fx = FGrCtrl.dvvFact[0];
    mx = fx != 0 ? iX / fx : 0;
    my = fx != 0 ? iY / fx : 0;
}

// Stores the zoom, held within 1 and the limit, and leaves FVvSize alone, so callers can still
// measure on the old layout before they call UpdateLayout.
void TEditView::SetvZoom(int32_t z) {
    const int32_t limit = GetZoomLimitValue();
    if (z <= 0)
        z = 1;
    if (z > limit)
        z = limit;
    if (z != FvZoom || flUpdateRect) {
        FvZoom = z;
        flUpdateRect = true;
    }
}

void TEditView::SetvScale(int32_t s) {
    if (s < 1)
        s = 1;
    if (s != FvScale || flUpdateRect) {
        FvScale = s;
        if (FView)
            FView->nScale = s;
        flUpdateRect = true;
    }
}

void TEditView::SetvX(double x) {
    if (!flUpdateRect && x == FvX)
        return;
    flUpdateRect = true;
    FvX = x;
    if (FView)
        FView->dX = x;
}

void TEditView::SetvY(double y) {
    if (!flUpdateRect && y == FvY)
        return;
    flUpdateRect = true;
    FvY = y;
    if (FView)
        FView->dY = y;
}

void TEditView::SetvAngle(double a) {
    if (!flUpdateRect && a == FvAngle)
        return;
    flUpdateRect = true;
    FvAngle = a;
    if (FView)
        FView->dAngle = a;
}

// Overwrites the attached record and refreshes the cached values and labels. The layout is not
// recomputed, so another paper size shows after the next UpdateLayout.
void TEditView::SetViewAngle(const TSetViewAngle& view) {
    if (!FView)
        return;
    *FView = view;
    FvScale = FView->nScale;
    FvAngle = FView->dAngle;
    FvX = FView->dX;
    FvY = FView->dY;
    RefreshLabels();
}

// While a block is being operated on, scale and angle show the block's values; the zoom is the
// view's in either case.
void TEditView::RefreshLabels() {
    const TBlockSpInfo* sp = FHost.OperatedBlockPlacement();
    FScaleLabel = "1/" + std::to_string(sp ? sp->SpScale : FvScale);
    FZoomLabel = ZoomLabelText(FvZoom);
    FAngleLabel = AngleLabelText(sp ? sp->dSpAngle : FvAngle, FPlotAxisMode);
    FHost.LabelsChanged();
}

// Recomputes the paper sizes and the rectangles built on them, so it has to follow a change of
// zoom, paper or client size. FWakuRect gets its size here, but its corner comes from HorzLayout
// and VertLayout, so a scroll call usually follows.
void TEditView::UpdateLayout() {
    RefreshLabels();
    if (FView)
        ComputeVvSize(FView->PaperSize, FDpi, FvZoom, FVvSize);
    FPaperRect = {0, 0, FVvSize.iSizeZW, FVvSize.iSizeZH};
    FWakuRectPaper = {FVvSize.iLeftZ, FVvSize.iTopZ, FVvSize.iLeftZ + FVvSize.iWakuZW,
                      FVvSize.iTopZ + FVvSize.iWakuZH};
    FWakuRect.Width = FVvSize.iSizeZW;
    FWakuRect.Height = FVvSize.iSizeZH;
    FBarV.Bounds = {FW - kScrollBarSize, 0, FW, FH - kScrollBarSize};
    FBarH.Bounds = {0, FH - kScrollBarSize, FW - kScrollBarSize, FH};
    FBlank = {FBarV.Bounds.left, FBarH.Bounds.top, FBarV.Bounds.left + kScrollBarBlankSize,
              FBarH.Bounds.top + kScrollBarBlankSize};
}

// p is the paper pixel to show in the middle of the area. With 800 usable pixels, a paper of 1600
// and p = 600, Left is 400 - 600 = -200, so the view starts at paper pixel 200. A paper of 600
// fits: its own middle replaces p, Left is 100, and the bar is disabled.
void TEditView::HorzLayout(int32_t p) {
    FBarH.Enabled = true;
    FBarH.Max = FVvSize.iSizeZW;
    double c = p;
    if (FVvSize.iSizeZW <= FW - kScrollBarSize) {
        c = FVvSize.iSizeZW / 2.0;
        FBarH.Enabled = false;
    }
    FWakuRect.Left = static_cast<int32_t>(std::trunc((FW - kScrollBarSize) / 2.0 - c));
}

void TEditView::VertLayout(int32_t p) {
    FBarV.Enabled = true;
    FBarV.Max = FVvSize.iSizeZH;
    double c = p;
    if (FVvSize.iSizeZH <= FH - kScrollBarSize) {
        c = FVvSize.iSizeZH / 2.0;
        FBarV.Enabled = false;
    }
    FWakuRect.Top = static_cast<int32_t>(std::trunc((FH - kScrollBarSize) / 2.0 - c));
}

void TEditView::SetScrollPositions(int32_t h, int32_t v) {
    // A bar's position stays within its range, and the layout follows it.
    h = std::clamp(h, 0, std::max(FVvSize.iSizeZW, 0));
    v = std::clamp(v, 0, std::max(FVvSize.iSizeZH, 0));
    // The layouts come first because they decide whether a bar is enabled. A disabled bar keeps
    // its old Position, which is why ViewCentre does not read it.
    HorzLayout(h);
    VertLayout(v);
    if (FBarH.Enabled)
        FBarH.Position = h;
    if (FBarV.Enabled)
        FBarV.Position = v;
}

void TEditView::ScrollTo(int32_t h, int32_t v) {
    SetScrollPositions(h, v);
    UpdateViewRect();
}

// The paper pixel in the middle of the view: the bar's position where the bar is in use, else the
// middle of the visible part.
void TEditView::ViewCentre(int32_t& h, int32_t& v) const noexcept {
    h = FBarH.Enabled ? FBarH.Position : RoundHalfUp(FViewRect.Left + FViewRect.Width / 2.0);
    v = FBarV.Enabled ? FBarV.Position : RoundHalfUp(FViewRect.Top + FViewRect.Height / 2.0);
}

void TEditView::ScrollOffset(int32_t& x, int32_t& y) const noexcept {
    x = FBarH.Enabled ? FViewRect.Left : 0;
    y = FBarV.Enabled ? FViewRect.Top : 0;
}

// Intersects the usable area with the placed paper and stores the result in paper pixels. Returns
// true when the back bitmap no longer serves, because the corner moved or the view outgrew it; its
// recorded size is then zeroed.
bool TEditView::UpdateViewRect() {
    gdi::TGdiRect R;
    IntersectRect(R, {0, 0, FW - kScrollBarSize, FH - kScrollBarSize}, FWakuRect.Rect());
    TViewBox nv{std::max(0, -FWakuRect.Left), std::max(0, -FWakuRect.Top), R.right - R.left,
                R.bottom - R.top};
    bool dropped = false;
    if (!(nv == FViewRect)) {
        const bool sameCorner = nv.Left == FViewRect.Left && nv.Top == FViewRect.Top;
        FViewRect = nv;
        if (sameCorner && FBackW >= nv.Width && FBackH >= nv.Height) {
            dropped = false;
        } else {
            dropped = true;
            FBackW = FBackH = 0;
        }
    }
    FBarH.LargeChange = std::max(20, FViewRect.Width / 2);
    FBarV.LargeChange = std::max(20, FViewRect.Height / 2);
    return dropped;
}

// Starts or extends the wait that gathers quick spins into one change. op is a bit, so zoom, scale
// and angle can be pending together. False means the timer did not start and nothing is pending:
// the caller has to finish the change itself.
bool TEditView::WaitDelay(uint8_t op) {
    FWaitSt = FHost.TickCount();
    if (FWaitFlg) {
        // A running wait ends 600 ms after this call and applies this value too.
        FSettleOps |= op;
        FHost.StartSettleTimer(kSettleWaitMs);
        return true;
    }
    if (!FHost.StartSettleTimer(kSettleWaitMs))
        return false;
    FWaitFlg = true;
    FSettleOps = op;
    return true;
}

// Applies what was gathered, zoom first. The flag and the bits are cleared beforehand, so a change
// started from within the finishing calls begins a new wait. A late timer tick finds the flag down
// and does nothing.
void TEditView::SettleElapsed() {
    if (!FWaitFlg)
        return;
    FWaitFlg = false;
    const uint8_t ops = FSettleOps;
    FSettleOps = 0;
    if (ops & kSettleZoom)
        FinishZoom(FSettleZoomFrom, FSettleAboutCursor);
    FSettleAboutCursor = false;
    if (ops & kSettleScale) {
        FinishScale();
        // FinishZoom plots by itself; FinishScale and FinishAngle do not, so the whole view is
        // marked and plotted here.
        FModifiedRect = FViewRect.Rect();
        FHost.DovPlot();
    }
    if (ops & kSettleAngle) {
        FinishAngle();
        FModifiedRect = FViewRect.Rect();
        FHost.DovPlot();
    }
}

// Shows the target in the label at once and stores it, while picture and layout stay at the old
// zoom until FinishZoom. Going 100, 110, 120 within one wait keeps 100 as the start, so the
// history gets one entry and the positions are measured on the picture still shown.
void TEditView::ZoomValue(int32_t z) {
    const TScopedSetter zooming(FZoomingCount, FZoomingCount + 1);
    if (z == FvZoom)
        return;
    bool aboutCursor = FCrossCurZoom;
    const int32_t target = std::clamp(z, 1, GetZoomLimitValue());
    const int32_t old = FvZoom;
    std::string zl = std::to_string(target);
    while (zl.size() < 3)
        zl.insert(zl.begin(), ' ');
    FZoomLabel = zl + "%";
    FHost.LabelsChanged();
    SetvZoom(target);
    int32_t cx = 0, cy = 0;
    if (aboutCursor && !FHost.CursorPos(cx, cy))
        aboutCursor = false;
    if (!(FWaitFlg && (FSettleOps & kSettleZoom))) {
        // The first zoom of a wait keeps the zoom of the picture on screen.
        FSettleZoomFrom = old;
        FSettleAboutCursor = aboutCursor;
    }
    if (WaitDelay(kSettleZoom))
        return;
    FinishZoom(old, aboutCursor);
}

// Moves from the old zoom to FvZoom while keeping the point under the cursor or the view's centre
// in place. A wait that ended where it began (100, 110, 100) leaves no history entry and plots
// nothing.
void TEditView::FinishZoom(int32_t old, bool aboutCursor) {
    if (FvZoom == old)
        return;
    const TScopedSetter zooming(FZoomingCount, FZoomingCount + 1);
    if (aboutCursor)
        FBkCrossCurZoom = true;
    FZoomStack.DWordPush(static_cast<uint32_t>(old));
    int32_t cx = 0, cy = 0, ox = 0, oy = 0, ph = 0, pv = 0, zz = 0;
    // The cursor may have moved during the wait: the point under it now
    // stays under it, measured on the layout of the picture shown (the old
    // zoom's).
    if (aboutCursor && !FHost.CursorPos(cx, cy))
        aboutCursor = false;
    // Goes back to the old zoom for a moment to take the position, which is a fraction of the
    // paper size and so remains meaningful in the new layout.
    const int32_t target = FvZoom;
    FvZoom = old;
    UpdateLayout();
    if (aboutCursor)
        GetCrossPos(cy, cx, ox, oy, ph, pv);
    else
        GetViewPos(zz, ph, pv);
    SetvZoom(target);
    UpdateLayout();
    UpdateViewRect();
    if (aboutCursor)
        SetCrossPos(ox, oy, ph, pv);
    else
        SetViewPos(ph, pv);
    FHost.DovPlot();
    FHost.ParamNotify();
    FBkCrossCurZoom = false;
}

void TEditView::ZoomInc(int32_t step) {
    ZoomValue(ZoomStepValue(FvZoom, step, GetZoomLimitValue()));
}

// Order matters: SetvZoom leaves the layout alone, so ViewCentre and ConvAxis2 still read the
// centre at the old zoom. After UpdateLayout, ConvAxis1 finds the same drawing point at the new
// zoom, and that is where the view scrolls.
void TEditView::KeepCentreAtZoom(int32_t z) {
    SetvZoom(z);
    int32_t h, v;
    ViewCentre(h, v);
    double X, Y;
    ConvAxis2(h, v, X, Y);
    UpdateLayout();
    UpdateViewRect();
    double px, py;
    ConvAxis1(X, Y, px, py);
    ScrollTo(static_cast<int32_t>(std::trunc(px)), static_cast<int32_t>(std::trunc(py)));
}

void TEditView::AutoZoom() {
    // A drawing area without room yet (a window not shown) fits nothing: the
    // first fit waits for the area's size instead of settling at 1 %.
    if (FVvSize.iSizeW == 0 || FW <= kScrollBarSize || FH <= kScrollBarSize)
        return;
    const int32_t z = FitZoomValue(FW, FH, FVvSize.iSizeW, FVvSize.iSizeH, GetZoomLimitValue());
    if (z == FvZoom)
        return;
    // A zoom of 0, as ChangeView leaves it, means nothing was fitted yet: no history entry, no
    // centre to keep. Where the fitted paper disables a bar, the layout centres it whatever
    // position is passed.
    if (FvZoom == 0) {
        SetvZoom(z);
        UpdateLayout();
        UpdateViewRect();
        ScrollTo(0, 0);
        FHost.DovPlot();
        return;
    }
    FZoomStack.DWordPush(static_cast<uint32_t>(FvZoom));
    KeepCentreAtZoom(z);
    FHost.DovPlot();
    FHost.ParamNotify();
}

// Zooms so that a rectangle given in paper pixels fills the area. 800 usable pixels, zoom 100 and
// a width of 300 give 266, cut to 265; the smaller of both axes is taken so the whole rectangle
// fits. A side of 0 does not limit the zoom. The rectangle must be normalised, as a negative side
// would end at 1 %. Plotting is left to the caller.
void TEditView::ZoomRect(const gdi::TGdiRect& rect) {
    const int32_t limit = GetZoomLimitValue();
    FZoomStack.DWordPush(static_cast<uint32_t>(FvZoom));
    double X, Y;
    // Taken before the zoom changes, because rect refers to the present layout.
    ConvAxis2((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, X, Y);
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    const int64_t zx = w == 0 ? limit : (int64_t(FW - kScrollBarSize) * FvZoom / w) / 5 * 5;
    const int64_t zy = h == 0 ? limit : (int64_t(FH - kScrollBarSize) * FvZoom / h) / 5 * 5;
    SetvZoom(static_cast<int32_t>(std::clamp<int64_t>(std::min(zx, zy), 0, limit)));
    uint32_t top = 0;
    // Drops the entry pushed above when the zoom did not change after all, so that an undo does
    // not lead to the same zoom.
    if (FZoomStack.DWordPop(top) && int32_t(top) != FvZoom)
        FZoomStack.DWordPush(top);
    UpdateLayout();
    double px, py;
    ConvAxis1(X, Y, px, py);
    ScrollTo(static_cast<int32_t>(std::trunc(px)), static_cast<int32_t>(std::trunc(py)));
    PrepareContext(FGrCtrl);
    FHost.ParamNotify();
}

// Pushes nothing itself, so repeated calls walk back through the history until the warning
// appears.
void TEditView::UndoZoom() {
    uint32_t z = 0;
    if (!FZoomStack.DWordPop(z)) {
        FHost.ShowWarning("保存されている倍率データはありません。");
        return;
    }
    KeepCentreAtZoom(static_cast<int32_t>(z));
    FHost.DovPlot();
    FHost.ParamNotify();
}

void TEditView::SetZoomDirect(int32_t z) {
    SetvZoom(z);
    PrepareContext(FGrCtrl);
    UpdateLayout();
    // UpdateLayout does not touch Max, and HorzLayout and VertLayout, which normally set it, do
    // not run here.
    FBarH.Max = FVvSize.iSizeZW;
    FBarV.Max = FVvSize.iSizeZH;
    UpdateViewRect();
}

void TEditView::ScaleSpin(int32_t type) {
    int32_t a = FvScale;
    // Starts from the number in the label, not from FvScale: during a wait the label already shows
    // the pending scale, so quick spins add up. The first two characters are the "1/".
    if (FScaleLabel.size() > 2) {
        int32_t v = 0;
        const char* b = FScaleLabel.data() + 2;
        auto [p, ec] = std::from_chars(b, FScaleLabel.data() + FScaleLabel.size(), v);
        if (ec == std::errc() && v > 0)
            a = v;
    }
    ApplyScale(StepScale(a, type, FScalePitchStyle, FSclPitch, FAutoScalePitch));
    // No wait is running when the timer failed and FinishScale ran at once, so the plot falls to
    // this call; otherwise SettleElapsed does it.
    if (!FWaitFlg) {
        FModifiedRect = FViewRect.Rect();
        FHost.DovPlot();
    }
}

void TEditView::ApplyScale(int32_t n) {
    FScaleLabel = "1/" + std::to_string(n);
    FHost.LabelsChanged();
    // Overwritten by each further spin, so the last value of a wait is the one applied.
    FPendingScale = n;
    if (WaitDelay(kSettleScale))
        return;
    FinishScale();
}

void TEditView::FinishScale() {
    // Recorded before the change, while the old values are still in place. FinishAngle keeps the
    // same order.
    FHost.RecordViewUndo(false);
    if (TBlockSpInfo* sp = FHost.OperatedBlockPlacement()) {
        sp->SpScale = FPendingScale;
        flUpdateRect = true;
    } else {
        SetvScale(FPendingScale);
    }
    FHost.SetModified();
    FHost.ParamNotify();
}

void TEditView::AngleSpin(bool up, bool ctrl, bool shift) {
    int32_t step = FRotatePitch;
    // Ctrl and Shift change the step at a pitch of 10 and at no other; Ctrl wins when both are
    // held.
    if (step == 10) {
        if (ctrl)
            step = 1;
        else if (shift)
            step = 90;
    }
    const TBlockSpInfo* sp = FHost.OperatedBlockPlacement();
    const double current = FWaitFlg ? FPendingAngle : sp ? sp->dSpAngle : FvAngle;
    // Up lowers the angle: from 0 with a pitch of 10 it gives -10 degrees, which ApplyAngle turns
    // into 350.
    ApplyAngle(current + (up ? -step : step) * std::numbers::pi / 180.0);
    if (!FWaitFlg) {
        FModifiedRect = FViewRect.Rect();
        FHost.DovPlot();
    }
}

void TEditView::ApplyAngle(double a) {
    constexpr double kTwoPi = 2 * std::numbers::pi;
    a = std::fmod(a, kTwoPi);
    if (a < 0)
        a += kTwoPi;
    // A tiny negative angle plus a full turn can round to exactly a full turn; this keeps the
    // result below it.
    if (a >= kTwoPi)
        a = 0;
    FAngleLabel = AngleLabelText(a, FPlotAxisMode);
    FHost.LabelsChanged();
    FPendingAngle = a;
    if (WaitDelay(kSettleAngle))
        return;
    FinishAngle();
}

void TEditView::FinishAngle() {
    FHost.RecordViewUndo(false);
    if (TBlockSpInfo* sp = FHost.OperatedBlockPlacement()) {
        sp->dSpAngle = FPendingAngle;
        flUpdateRect = true;
    } else {
        SetvAngle(FPendingAngle);
    }
    FHost.SetModified();
    FHost.ParamNotify();
}

// Moves the operated block if there is one, else the view's centre. It records no undo and plots
// nothing; MoveViewCenter does both around it.
void TEditView::MoveCenter(double X, double Y) {
    if (TBlockSpInfo* sp = FHost.OperatedBlockPlacement()) {
        sp->dSpX0 = X;
        sp->dSpY0 = Y;
        flUpdateRect = true;
    } else {
        SetvX(X);
        SetvY(Y);
    }
    FHost.SetModified();
    FHost.ParamNotify();
}

void TEditView::MoveCenterRect(const gdi::TGdiRect& rect) {
    double X, Y;
    ConvAxis2((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, X, Y);
    MoveCenter(X, Y);
}

// Brings a drawing point into view with the least change. A point at least 5 pixels inside the
// view needs nothing, one elsewhere on the paper is scrolled to, and one off the paper or near its
// edge first makes the drawing centre move there.
void TEditView::MoveViewCenter(double X, double Y) {
    double px, py;
    ConvAxis1(X, Y, px, py);
    int32_t ix = RoundHalfUp(px), iy = RoundHalfUp(py);
    if (PtInRect(Shrunk(FViewRect.Rect(), 5), ix, iy))
        return;
    if (!PtInRect(Shrunk({0, 0, FVvSize.iSizeZW, FVvSize.iSizeZH}, 5), ix, iy)) {
        FHost.RecordViewUndo(true);
        MoveCenter(X, Y);
        // The new centre changed the conversion, so the pixel position is taken again before
        // scrolling.
        ConvAxis1(X, Y, px, py);
        ix = RoundHalfUp(px);
        iy = RoundHalfUp(py);
    }
    ScrollTo(ix, iy);
    FHost.DovPlot();
    FHost.RepaintOverlay();
}

// Gives the centre as a fraction of the paper in units of kViewPosUnit, which makes it independent
// of the zoom: pixel 400 on a paper of 1600 is a quarter, and SetViewPos puts it at 800 on one of
// 3200. Without a layout it gives zeros.
void TEditView::GetViewPos(int32_t& zoom, int32_t& h, int32_t& v) const {
    if (FvZoom == 0 || FVvSize.iSizeZW == 0 || FVvSize.iSizeZH == 0) {
        zoom = h = v = 0;
        return;
    }
    zoom = FvZoom;
    int32_t ch, cv;
    ViewCentre(ch, cv);
    h = RoundHalfUp(double(ch) / FVvSize.iSizeZW * kViewPosUnit);
    v = RoundHalfUp(double(cv) / FVvSize.iSizeZH * kViewPosUnit);
}

void TEditView::SetViewPos(int32_t ph, int32_t pv) {
    ScrollTo(RoundHalfUp(FVvSize.iSizeZW * double(ph) / kViewPosUnit),
             RoundHalfUp(FVvSize.iSizeZH * double(pv) / kViewPosUnit));
}

// Note the order y, x. ox and oy are the cursor's pixel distance from the view's centre, ph and pv
// the paper fraction under it. SetCrossPos subtracts the distance again: with centre 600 and
// cursor pixel 700 on a paper of 1600, doubling gives 1400 - 100 = 1300, and the point stays 100
// pixels from the centre.
void TEditView::GetCrossPos(int32_t y, int32_t x, int32_t& ox, int32_t& oy, int32_t& ph, int32_t& pv) const {
    ox = oy = ph = pv = 0;
    if (FvZoom == 0 || FVvSize.iSizeZW == 0 || FVvSize.iSizeZH == 0)
        return;
    int32_t sx, sy, cx, cy;
    ScrollOffset(sx, sy);
    ViewCentre(cx, cy);
    ox = x + sx - cx;
    oy = y + sy - cy;
    ph = RoundHalfUp(double(x + sx) / FVvSize.iSizeZW * kViewPosUnit);
    pv = RoundHalfUp(double(y + sy) / FVvSize.iSizeZH * kViewPosUnit);
}

void TEditView::SetCrossPos(int32_t ox, int32_t oy, int32_t ph, int32_t pv) {
    ScrollTo(RoundHalfUp(FVvSize.iSizeZW * double(ph) / kViewPosUnit) - ox,
             RoundHalfUp(FVvSize.iSizeZH * double(pv) / kViewPosUnit) - oy);
}

void TEditView::ChangeView(TSetViewAngle* view, int32_t z, int32_t ph, int32_t pv, bool keepZoom) {
    // Set first, so that the setters below store the new view's values even where they equal the
    // old ones.
    flUpdateRect = true;
    FView = view;
    if (!view)
        return;
    if (view->nScale == 0)
        view->nScale = 1000;
    SetvScale(view->nScale);
    SetvAngle(view->dAngle);
    SetvX(view->dX);
    SetvY(view->dY);
    UpdateLayout();
    ScrollTo(FVvSize.iSizeZW / 2, FVvSize.iSizeZH / 2);
    if (z > 0 && keepZoom) {
        SetvZoom(z);
        UpdateLayout();
        UpdateViewRect();
        SetViewPos(ph, pv);
    } else {
        // Marks the view as not fitted, so AutoZoom takes its first-fit path. The layout at zoom 0
        // still yields iSizeW, which is computed at 100 % and which the fit needs. If the area has
        // no room yet, the zoom stays 0 for a later AutoZoom.
        FvZoom = 0;
        UpdateLayout();
        AutoZoom();
    }
}

void TEditView::ScrollByCopy(bool horz, int32_t position) {
    // Copied first, because UpdateViewRect overwrites FViewRect and the old view is needed for the
    // comparison.
    const TViewBox O = FViewRect;
    if (horz)
        HorzLayout(std::clamp(position, 0, std::max(FVvSize.iSizeZW, 0)));
    else
        VertLayout(std::clamp(position, 0, std::max(FVvSize.iSizeZH, 0)));
    TScrollBarState& bar = horz ? FBarH : FBarV;
    if (bar.Enabled)
        bar.Position = std::clamp(position, 0, bar.Max);
    // The bitmap keeps its content: only the strip is plotted anew.
    const int32_t keepW = FBackW, keepH = FBackH;
    UpdateViewRect();
    FBackW = keepW;
    FBackH = keepH;
    const TScrollCopy c = horz ? ScrollCopyHorz(O, FViewRect) : ScrollCopyVert(O, FViewRect);
    FModifiedRect = c.Modified;
    // Copy before plotting: the strip lies over old pixels that still have to be moved.
    if (!RectEmpty(c.Dest))
        FHost.CopyBackBitmap(c.Source, c.Dest);
    if (!RectEmpty(c.Modified))
        FHost.PlotModifiedRect(c.Modified);
    FHost.ParamNotify();
}

void TEditView::ScrollHorzByCopy(int32_t position) {
    ScrollByCopy(true, position);
}

void TEditView::ScrollVertByCopy(int32_t position) {
    ScrollByCopy(false, position);
}

// A direction whose bar is disabled is skipped. The target may lie outside the range, as
// ScrollByCopy clamps it. A diagonal step runs as two passes, one per axis.
void TEditView::Scroll_Small(int32_t dx, int32_t dy) {
    if (FBarH.Enabled)
        ScrollHorzByCopy(FBarH.Position + dx * FBarH.SmallChange);
    if (FBarV.Enabled)
        ScrollVertByCopy(FBarV.Position + dy * FBarV.SmallChange);
}

// Pages by LargeChange, which UpdateViewRect keeps at half the visible size and at least 20
// pixels.
void TEditView::Scroll_Large(int32_t dx, int32_t dy) {
    if (FBarH.Enabled)
        ScrollHorzByCopy(FBarH.Position + dx * FBarH.LargeChange);
    if (FBarV.Enabled)
        ScrollVertByCopy(FBarV.Position + dy * FBarV.LargeChange);
}

} // namespace kel
