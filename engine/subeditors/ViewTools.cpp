/*
 * Supplies the tools that zoom the edit window, move its centre and turn its view angle. InitTool
 * sets the points a tool asks for, DrawShape shows feedback between picks, and Execute reads the
 * picked points through GetHitInfo and passes the result to the window interface. The centre and
 * angle tools store the current view as an undo entry before they change it, while the zoom tools
 * call the window directly. RegisterViewTools ties the classes to their tool numbers and has to
 * run before those numbers can produce these tools.
 */
#include "engine/subeditors/ViewTools.h"
#include "engine/subeditors/InsertCrossPoint.h"

#include "engine/drawing/PlotCtl.h"
#include "engine/editwin/DwaUndo.h"
#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

TOneAction PointStep() {
    TOneAction a{};
    a.Act = evPoint;
    return a;
}

// The context number: the height-editing one in that help mode, else the
// mapped CAD one.
int32_t Context(TBrelToolManager* mgr, int32_t lu, int32_t cad) {
    // Only the CAD number goes through ConvertHelpContext; the lu number is returned as it stands.
    // A null manager counts as not being in that mode, so zoom-all gives 29000 with the mode on
    // and the mapped 17000 otherwise.
    return mgr && mgr->IsLuMode() ? lu : ConvertHelpContext(cad);
}

// A new view-position undo entry with the drawing's current view, before
// the view changes.
void AddViewUndo(IBrelInterface* w) {
    if (!w)
        return;
    TUndoManager* undo = w->GetUndoList();
    TPlotCtl* plot = w->GetPlotCtl();
    // With no view record there is nothing to save, so the function leaves quietly and the caller
    // carries on with its change.
    if (!undo || !plot || !plot->lpViewAngle[0])
        return;
    // The entry may be refused. No head is stored then, and the caller, which gets no result,
    // changes the view all the same.
    if (TUndoItem* item = undo->AddUndoData(ueViewPos))
        item->AddUndoHead(plot->lpViewAngle[0], -1);
}

// Answers IsUpdateDRect with true for the point and rectangle tools below; a subclass that needs
// the other answer overrides it again, as the zoom rectangle does.
class TToolUpdateRect : public TBrelTool {
public:
    using TBrelTool::TBrelTool;
    bool IsUpdateDRect() override { return true; }
};

// Two points spanning a rectangle, drawn as a rubber band after the first.
class TToolRect : public TToolUpdateRect {
public:
    using TToolUpdateRect::TToolUpdateRect;
    void InitTool() override {
        TBrelTool::InitTool();
        SetToolAttr(taHalfToggle);
        // Two point steps: ActionIndex() is 0 while the first is awaited and 1 once it is
        // recorded, which the hint, the rubber band and the cursor all test.
        SetActions({PointStep(), PointStep()});
    }
    std::string GetHintMessage() override {
        return ActionIndex() == 0 ? "矩形領域を指示(1/2点目)" : "矩形領域を指示(2/2点目)";
    }
    void DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) override {
        if (backup || ActionIndex() < 1 || !canvas)
            return;
        const THitXYD first = GetHitInfo(0)->HitXYD;
        int32_t x1, y1, x2, y2;
        ToPixel(first.dX, first.dY, x1, y1);
        ToPixel(xyd.dX, xyd.dY, x2, y2);
        // The converted points are window pixels; subtracting the origin carried by the hit makes
        // them relative to the canvas. Both corners need the same shift or the band would be
        // distorted.
        x1 -= xyd.iOrgX, x2 -= xyd.iOrgX, y1 -= xyd.iOrgY, y2 -= xyd.iOrgY;
        auto pen = gdi::TGdiPen::Create(gdi::PS_DOT, 1, mIF() && mIF()->GetBackColorFlg() ? 0xFFFFFF : 0);
        canvas->SelectObject(pen.get());
        // Polyline does not close a figure by itself, so the first corner is repeated as the fifth
        // point.
        const gdi::TGdiPoint pts[] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
        canvas->Polyline(pts, 5);
    }
    void GetMouseCursor(THitXYD& xyd, int32_t& cursor, bool& showLine) override {
        if (ActionIndex() < 1) {
            TBrelTool::GetMouseCursor(xyd, cursor, showLine);
            return;
        }
        cursor = -21; // the hand-point cursor
        showLine = false;
    }

protected:
    // Converts by the axis system the subclass chooses with IsBlockCoord, the same choice
    // PixelRect makes, so the rubber band and the executed rectangle agree.
    void ToPixel(double X, double Y, int32_t& x, int32_t& y) {
        double px = 0, py = 0;
        if (IsBlockCoord())
            mIF()->ConvAxis1_Block(X, Y, px, py);
        else
            mIF()->ConvAxis1(X, Y, px, py);
        x = int32_t(std::trunc(px + 0.5));
        y = int32_t(std::trunc(py + 0.5));
    }
    // The pixel rectangle of the two points, normalised.
    gdi::TGdiRect PixelRect() {
        // Needs both picks recorded and a window interface; the Execute methods that call it test
        // mIF() beforehand.
        const THitXYD a = GetHitInfo(0)->HitXYD, b = GetHitInfo(1)->HitXYD;
        double ax, ay, bx, by;
        if (IsBlockCoord()) {
            mIF()->ConvAxis1_Block(a.dX, a.dY, ax, ay);
            mIF()->ConvAxis1_Block(b.dX, b.dY, bx, by);
        } else {
            mIF()->ConvAxis1(a.dX, a.dY, ax, ay);
            mIF()->ConvAxis1(b.dX, b.dY, bx, by);
        }
        auto t = [](double v) { return int32_t(std::trunc(v + 0.5)); };
        // Minimum and maximum are taken per axis, so the corners may be picked in any order:
        // pixels (300, 200) then (100, 50) give left 100, top 50, right 300, bottom 200.
        return {t(std::min(ax, bx)), t(std::min(ay, by)), t(std::max(ax, bx)), t(std::max(ay, by))};
    }
};

class TToolZoomRect final : public TToolRect {
public:
    using TToolRect::TToolRect;
    bool IsUpdateDRect() override { return false; }
    bool SnapFree() override { return true; }
    std::string GetGuideMessage(uint32_t) override { return "窓ズーム(任意領域を指示)"; }
    int32_t ContextID() override { return Context(ToolMgr(), 29000, 14000); }
    void Execute() override {
        if (mIF())
            mIF()->ZoomRect(PixelRect());
    }
};

// Base of the zooms that need no picking: the action list is empty, and their Execute methods read
// no hit information.
class TToolZoomRun : public TBrelTool {
public:
    using TBrelTool::TBrelTool;
    void InitTool() override {
        TBrelTool::InitTool();
        SetToolAttr(taPrompt);
        SetActions({});
    }
    bool IsRedraw() override { return false; }
    bool IsUpdateDRect() override { return false; }
};

class TToolZoomAll final : public TToolZoomRun {
public:
    using TToolZoomRun::TToolZoomRun;
    int32_t ContextID() override { return Context(ToolMgr(), 29000, 17000); }
    void Execute() override {
        if (mIF())
            mIF()->AutoZoom();
    }
};

class TToolZoomUndo final : public TToolZoomRun {
public:
    using TToolZoomRun::TToolZoomRun;
    int32_t ContextID() override { return Context(ToolMgr(), 29000, 18000); }
    void Execute() override {
        if (mIF())
            mIF()->UndoZoom();
    }
};

// One class serves both directions. In a non-zero zoom mode it adds a signed pitch, otherwise it
// multiplies by a ratio through ViewZoomStep.
template <bool In> class TToolZoomStep final : public TToolZoomRun {
public:
    using TToolZoomRun::TToolZoomRun;
    int32_t ContextID() override { return Context(ToolMgr(), 29000, In ? 15000 : 16000); }
    void Execute() override {
        IBrelInterface* w = mIF();
        TBrelToolManager* m = ToolMgr();
        if (!w || !m)
            return;
        if (m->ZoomMode() != 0) {
            // Shift makes the step ten times larger, in this mode only: a pitch of 5 gives +5 or
            // -5, and with Shift +50 or -50.
            const int32_t n = m->ZoomPitch() * (m->ShiftHeld() ? 10 : 1);
            w->ZoomInc(In ? n : -n);
        } else {
            w->ZoomSet(ViewZoomStep(int32_t(w->GetZoomValue()), In, 0, m->ZoomRatio()));
        }
    }
};

class TToolCenterXY final : public TToolUpdateRect {
public:
    using TToolUpdateRect::TToolUpdateRect;
    void InitTool() override {
        TBrelTool::InitTool();
        SetToolAttr(taHalfToggle);
        SetActions({PointStep()});
    }
    bool IsBlockCoord() override { return true; }
    bool SnapFree() override { return true; }
    std::string GetGuideMessage(uint32_t) override { return "中心座標変更(任意座標を指示)"; }
    std::string GetHintMessage() override { return "中心座標を指示"; }
    int32_t ContextID() override { return Context(ToolMgr(), 27000, 13000); }
    void Execute() override {
        const THitXYD p = GetHitInfo(0)->HitXYD;
        // The undo entry has to come before MoveCenter, or it would hold the new centre instead of
        // the old one.
        AddViewUndo(mIF());
        if (mIF())
            mIF()->MoveCenter(p.dX, p.dY);
    }
};

class TToolCenterRect final : public TToolRect {
public:
    using TToolRect::TToolRect;
    bool IsBlockCoord() override { return true; }
    bool SnapFree() override { return true; }
    std::string GetGuideMessage(uint32_t) override { return "中心座標変更(任意領域を指示)"; }
    int32_t ContextID() override { return Context(ToolMgr(), 26000, 12000); }
    void Execute() override {
        IBrelInterface* w = mIF();
        if (!w)
            return;
        const gdi::TGdiRect r = PixelRect();
        double X = 0, Y = 0;
        // The midpoint is found in whole pixels, an odd width rounding down: left 100 and right
        // 301 give 200. It is then turned back into block coordinates, matching IsBlockCoord and
        // the kind of position TToolCenterXY passes to MoveCenter.
        w->ConvAxis2_Block(r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2, X, Y);
        AddViewUndo(w);
        w->MoveCenter(X, Y);
    }
};

// Turns the view to the direction from the first picked point to the second. The distance between
// them is computed along the way but not used.
class TToolAngle final : public TBrelTool {
public:
    using TBrelTool::TBrelTool;
    void InitTool() override {
        TBrelTool::InitTool();
        SetToolAttr(taToggle);
        SetActions({PointStep(), PointStep()});
    }
    bool IsUpdateDRect() override { return true; }
    bool HitMode() override { return true; }
    bool SnapFree() override { return false; }
    bool CursorSnaps() override { return true; }
    TSnapRec QuerySnapMode() override {
        // In height-editing mode the base class's snap settings stand; otherwise the set is built
        // from an empty record, so just the five kinds named here are switched on.
        if (ToolMgr() && ToolMgr()->IsLuMode())
            return TBrelTool::QuerySnapMode();
        TSnapRec s = EmptySnapRec();
        s.bSnap = s.bTanten = s.bKouten = s.bCP = s.bTouroku = true;
        return s;
    }
    std::string GetGuideMessage(uint32_t) override { return "回転角調整"; }
    std::string GetHintMessage() override {
        return ActionIndex() == 0 ? "座標指示(1/2点目)" : "座標指示(2/2点目)";
    }
    int32_t ContextID() override { return Context(ToolMgr(), 43500, 18500); }
    void DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) override {
        if (backup || ActionIndex() < 1 || !canvas || !mIF())
            return;
        const THitXYD a = GetHitInfo(0)->HitXYD;
        double ax, ay, bx, by;
        mIF()->ConvAxis1(a.dX, a.dY, ax, ay);
        mIF()->ConvAxis1(xyd.dX, xyd.dY, bx, by);
        auto pen = gdi::TGdiPen::Create(gdi::PS_DOT, 1, mIF()->GetBackColorFlg() ? 0xFFFFFF : 0);
        canvas->SelectObject(pen.get());
        const gdi::TGdiPoint pts[] = {
            {int32_t(std::lround(ax)) - xyd.iOrgX, int32_t(std::lround(ay)) - xyd.iOrgY},
            {int32_t(std::lround(bx)) - xyd.iOrgX, int32_t(std::lround(by)) - xyd.iOrgY}};
        canvas->Polyline(pts, 2);
    }
    void Execute() override {
        IBrelInterface* w = mIF();
        TPlotCtl* plot = w ? w->GetPlotCtl() : nullptr;
        if (!plot || !plot->lpViewAngle[0])
            return;
        const THitXYD a = GetHitInfo(0)->HitXYD, b = GetHitInfo(1)->HitXYD;
        double dir = 0, dist = 0;
        nubDirectiond(2, a.dX, a.dY, b.dX, b.dY, &dir, &dist);
        // Must precede the assignment to dAngle: view points at the drawing's own record, the one
        // AddViewUndo saves, so a later call would store the angle already changed.
        AddViewUndo(w);
        TSetViewAngle* view = plot->lpViewAngle[0];
        view->dAngle = nubChangeRadd(dir);
        w->SetViewAngle(*view);
        // Passes the centre held in the view record, so the tool itself supplies a new angle but
        // no new position.
        w->MoveCenter(view->dX, view->dY);
    }
};

} // namespace

// Returns the next zoom value for a ratio step. It depends on its arguments alone; zoomMode is
// ignored, and the caller handles the pitch mode itself.
int32_t ViewZoomStep(int32_t zoom, bool in, int32_t zoomMode, int32_t ratio) noexcept {
    (void)zoomMode;
    // Each unit of ratio adds five percent to a base of ten: ratio 0 gives 1.10, ratio 2 gives
    // 1.20.
    const double f = (110 + 5 * ratio) / 100.0;
    // The factor is held as an integer scaled by 100000, and zooming out uses its reciprocal. For
    // ratio 0 that is 110000 in and 90909 out, taking zoom 100 to 110 or to 91.
    const int64_t R = std::llround(in ? f * 100000 : 100000 / f);
    // A multiply-divide rounded to the nearest, halves away from zero.
    const int64_t num = int64_t(zoom) * R;
    // The half added takes the sign of the product because integer division cuts toward zero. Zoom
    // 15 in at ratio 0 is 1650000, plus 50000, divided to 17.
    int64_t z = (num + (num >= 0 ? 50000 : -50000)) / 100000;
    // Small values can round back to themselves, which would leave the zoom stuck: 4 at ratio 0
    // gives 4.4, rounded to 4, so it is pushed to 5.
    if (in && z <= zoom)
        z = int64_t(zoom) + 1;
    // The same guard downward: 4 gives 3.64, rounded to 4, so it becomes 3.
    if (!in && z >= zoom)
        z = int64_t(zoom) - 1;
    // The result never drops below 1. Zooming out from 1 is forced to 0 by the step above and
    // comes back as 1.
    return int32_t(std::max<int64_t>(z, 1));
}

void RegisterViewTools() {
    // The static's initialiser runs once even with concurrent callers, so repeated calls register
    // nothing twice.
    static const bool once = [] {
        RegisterToolClass(kToolZoomAll, &MakeToolOf<TToolZoomAll>);
        RegisterToolClass(kToolZoomUp, &MakeToolOf<TToolZoomStep<true>>);
        RegisterToolClass(kToolZoomDown, &MakeToolOf<TToolZoomStep<false>>);
        RegisterToolClass(kToolZoomUndo, &MakeToolOf<TToolZoomUndo>);
        RegisterToolClass(kToolZoomRect, &MakeToolOf<TToolZoomRect>);
        RegisterToolClass(kToolCenterXY, &MakeToolOf<TToolCenterXY>);
        RegisterToolClass(kToolCenterRect, &MakeToolOf<TToolCenterRect>);
        RegisterToolClass(kToolAngle, &MakeToolOf<TToolAngle>);
        RegisterInsertCrossPointTool();
        return true;
    }();
    (void)once;
}

} // namespace kel
