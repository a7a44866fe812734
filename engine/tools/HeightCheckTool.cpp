/*
 * Edits the window's list of height-view lines by mouse, on two pages of a form: point by point on
 * page 0, straight lines on page 1. Clicks go to an editor that works directly on the window's
 * list and reports a change through a callback with the former list, which becomes the undo step.
 * The drawing code asks the same editor for its working points, so what is shown follows the
 * editor's state. The editor is created before the form, which is built on it, and neither exists
 * when the window has no line list.
 */
#include "engine/tools/HeightCheckTool.h"

#include "engine/dovcalc/PointPick.h"
#include "engine/editwin/DwaUndo.h"
#include "platform/gdi/GdiDevice.h"

#include <cmath>

namespace kel {

THeightCheckFormServices& HeightCheckFormServices() noexcept {
    static THeightCheckFormServices s;
    return s;
}

TToolHPrev::TToolHPrev(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr)
    : TBrelTool(nFlg, mIF, mgr) {}

// The form was built on a reference to the editor, so it is destroyed first, whatever the order of
// the members.
TToolHPrev::~TToolHPrev() {
    FForm.reset();
}

// Receives the list as it was before the change, which is what undo has to restore. The cast is
// needed only because AddUndoHead takes a plain void pointer.
void TToolHPrev::Committed(const TLuLineList& before) {
    IBrelInterface* w = mIF();
    if (!w)
        return;
    if (TUndoManager* undo = w->GetUndoList())
        undo->AddUndoData(ueHVLine)->AddUndoHead(static_cast<void*>(const_cast<TLuLineList*>(&before)), -1);
    w->MakeHViewDov(true);
    w->SetModified(true);
}

void TToolHPrev::Created() {
    TBrelTool::Created();
    IBrelInterface* w = mIF();
    TLuLineList* lines = w ? w->GetHViewLines() : nullptr;
    // Without a list there is neither editor nor form, and the other methods test for both. With a
    // list but no form factory, clicks still edit points, as on page 0.
    if (!lines)
        return;
    FEditor =
        std::make_unique<TLuHViewEditor>(*lines, [this](const TLuLineList& before) { Committed(before); });
    if (const auto& make = HeightCheckFormServices().MakeForm)
        FForm = make(w->GetForm(), *FEditor, w);
    if (FForm)
        FForm->SetToolManager(ToolMgr());
    if (FForm)
        FForm->OnClose = [this] {
            if (ToolMgr())
                ToolMgr()->Cancel();
        };
}

void TToolHPrev::InitTool() {
    TBrelTool::InitTool();
    SetToolAttr(taToggle);
    SetActions({TOneAction{evStop}});
    if (FForm)
        FForm->Show();
    // Starting the tool drops a pick left over from earlier use.
    if (FEditor)
        FEditor->SetEditIndex(0);
}

// Cancelling is refused only while the edit index is exactly 1; without an editor it is allowed.
bool TToolHPrev::CanCancel() {
    return !FEditor || FEditor->EditIndex() != 1;
}

// The form rereads the lines after a click on either page even if nothing changed, while the
// drawing is redrawn only on a change. The click is passed on to the base tool in every case.
bool TToolHPrev::SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) {
    if (FEditor && (!FForm || FForm->TabIndex() == 0)) {
        const double x = AHitInfo.HitXYD.dX, y = AHitInfo.HitXYD.dY;
        IBrelInterface* w = mIF();
        bool changed = false;
        if (w && w->GetGrCtl()) {
            const gdi::TGdiRect rect = w->GetHitRect(x, y);
            TMgrCtrl* ctx = w->GetGrCtl();
            // Set anew at each click and before the edit calls, because the rectangle belongs to
            // this click's position. It is copied into the function, which stays in the editor
            // after this method returns.
            FEditor->InHitBox = [ctx, rect](double px, double py, double& dist) {
                return PixelDistance(ctx, rect, px, py, dist);
            };
        }
        switch (FEditor->EditMode()) {
        case hvmAdd:
            changed = FEditor->AddPointData(x, y);
            break;
        case hvmEdit:
            changed = FEditor->EditPointData(x, y, 0);
            break;
        case hvmDelete:
            changed = FEditor->DeletePointData(x, y, 0);
            break;
        default:
            break;
        }
        if (FForm)
            FForm->ReadLuLines();
        if (changed && w)
            w->AllRedraw();
    } else if (FEditor && FForm && FForm->TabIndex() == 1) {
        // The straight-line page: every second click makes a line.
        const bool changed = FEditor->AddLineData(AHitInfo.HitXYD.dX, AHitInfo.HitXYD.dY);
        FForm->ReadLuLines();
        if (IBrelInterface* w = mIF(); changed && w)
            w->AllRedraw();
    }
    return TBrelTool::SetHitInfo(AHitInfo, QuerySelect);
}

// The menu opens only on the point page and with no pick under way; false tells the caller that
// nothing was shown.
bool TToolHPrev::ShowToolPopup(int32_t X, int32_t Y) {
    if (!FForm || !FEditor || FEditor->EditIndex() != 0 || FForm->TabIndex() != 0)
        return false;
    FForm->PopupTool(X, Y);
    return true;
}

void TToolHPrev::UpdateSubForm() {
    if (FForm)
        FForm->ReadLuLines();
}

namespace {

// The bytes run blue, green, red: 0x0000FF is pure red, and 0xFF3F00 is blue 255, green 63, red 0.
constexpr gdi::TColorRef kMarkColor = 0xFF3F00;
constexpr gdi::TColorRef kHitColor = 0x0000FF;

void UsePen(gdi::TGdiDevice* c, int style, gdi::TColorRef color) {
    auto pen = gdi::TGdiPen::Create(style, 1, color);
    c->SelectObject(pen.get());
}

// The square from (x - 4, y - 4) to (x + 4, y + 4) with its cross.
void Marker(gdi::TGdiDevice* c, int32_t x, int32_t y) {
    c->Rectangle(x - 4, y - 4, x + 4, y + 4);
    c->MoveToEx(x, y - 4, nullptr);
    c->LineTo(x, y + 4);
    c->MoveToEx(x - 4, y, nullptr);
    c->LineTo(x + 4, y);
}

} // namespace

// Draws the editor's unfinished work over the drawing. Page 1 shows the line being drawn, page 0
// the points according to the edit mode, and further pages show nothing.
void TToolHPrev::DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) {
    IBrelInterface* w = mIF();
    if (!canvas || !w || backup || !FEditor)
        return;
    if (FForm && FForm->TabIndex() == 1) {
        // The straight line from its kept start to the cursor.
        const std::vector<TPointX> band = FEditor->GetLineWorkDraw(xyd.dX, xyd.dY);
        if (band.size() < 2)
            return;
        gdi::TGdiPoint px[2];
        for (int i = 0; i < 2; ++i) {
            double x = 0, y = 0;
            w->ConvAxis1(band[size_t(i)].dX, band[size_t(i)].dY, x, y);
            // Rounds to the nearest pixel, then moves to the canvas origin: 250.6 with an origin
            // of 200 gives 251 - 200 = 51. The points below are converted the same way.
            px[i].x = int32_t(std::floor(x + 0.5)) - xyd.iOrgX;
            px[i].y = int32_t(std::floor(y + 0.5)) - xyd.iOrgY;
        }
        UsePen(canvas, gdi::PS_DOT, kMarkColor);
        canvas->Polyline(px, 2);
        UsePen(canvas, gdi::PS_SOLID, kMarkColor);
        // Only the kept start is marked; the other end is the cursor.
        Marker(canvas, px[0].x, px[0].y);
        return;
    }
    if (FForm && FForm->TabIndex() != 0)
        return;
    const int mode = FEditor->EditMode();
    if (mode == hvmNone)
        return;
    const std::vector<TPointX> work = FEditor->GetWorkDraw(xyd.dX, xyd.dY);
    std::vector<gdi::TGdiPoint> px(work.size());
    for (size_t i = 0; i < work.size(); ++i) {
        double x = 0, y = 0;
        w->ConvAxis1(work[i].dX, work[i].dY, x, y);
        px[i].x = int32_t(std::floor(x + 0.5)) - xyd.iOrgX;
        px[i].y = int32_t(std::floor(y + 0.5)) - xyd.iOrgY;
    }
    if (mode == hvmAdd || (mode == hvmEdit && FEditor->EditIndex() != 0)) {
        UsePen(canvas, gdi::PS_DOT, kMarkColor);
        if (px.size() > 1)
            canvas->Polyline(px.data(), int(px.size()));
        UsePen(canvas, gdi::PS_SOLID, kMarkColor);
        // Adding: the last point is the cursor and gets no marker.
        const size_t n = mode == hvmAdd && !px.empty() ? px.size() - 1 : px.size();
        for (size_t i = 0; i < n; ++i)
            Marker(canvas, px[i].x, px[i].y);
        return;
    }
    // Edit without a pick, and delete: every point, the one under the
    // cursor (nearest the centre of the hit box) in red.
    int hit = -1;
    double best = INFINITY;
    int32_t cx = 0, cy = 0;
    {
        double x = 0, y = 0;
        w->ConvAxis1(xyd.dX, xyd.dY, x, y);
        cx = int32_t(std::floor(x + 0.5)) - xyd.iOrgX;
        cy = int32_t(std::floor(y + 0.5)) - xyd.iOrgY;
    }
    const gdi::TGdiRect box = w->GetHitRect(xyd.dX, xyd.dY);
    // Half the box's width serves for both axes: a width of 11 gives 5 pixels each way, and a
    // width of 1 gives 0, raised to 1.
    const int32_t half = std::max<int32_t>(1, (box.right - box.left) / 2);
    for (size_t i = 0; i < px.size(); ++i) {
        const double d = std::hypot(double(px[i].x - cx), double(px[i].y - cy));
        // The comparison is strict, so of two points equally near the cursor the earlier one is
        // kept.
        if (std::abs(px[i].x - cx) <= half && std::abs(px[i].y - cy) <= half && d < best) {
            best = d;
            hit = int(i);
        }
    }
    // A second pass, since the nearest point is known only after all have been compared.
    for (size_t i = 0; i < px.size(); ++i) {
        UsePen(canvas, gdi::PS_SOLID, int(i) == hit ? kHitColor : kMarkColor);
        Marker(canvas, px[i].x, px[i].y);
    }
}

void RegisterHeightCheckTool() {
    // The static's initialiser runs once, so calling this again does not register the class twice.
    static const bool once = [] {
        RegisterToolClass(kToolHPrev, &MakeToolOf<TToolHPrev>);
        return true;
    }();
    (void)once;
}

} // namespace kel
