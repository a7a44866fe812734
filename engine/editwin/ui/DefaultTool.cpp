/*
 * Handles the mouse presses that reach the default tool. Both handlers fetch the pixel and keys
 * from the host and add the model's scroll, since ClickSelect and the hit box work in scrolled
 * paper pixels. The model then selects or reports, and the host repaints.
 */
#include "engine/editwin/ui/DefaultTool.h"

#include "engine/drawing/DxfOption.h"
#include "engine/editwin/DebugReports.h"
#include "engine/editwin/EditWindow.h"

namespace kel {

void SelectByClick(TEditWindow& model, IDefaultToolHost& host, uint32_t shift, int32_t paperX,
                   int32_t paperY) {
    // Shift alone skips ClickSelect through the short circuit, so the area starts whatever lies
    // there; Shift with Ctrl still goes to ClickSelect.
    if ((shift & (kShiftShift | kShiftAlt | kShiftCtrl)) == kShiftShift ||
        !model.ClickSelect(paperX, paperY, shift))
        host.StartAreaSelect(paperX, paperY);
    host.RepaintPaper();
}

TDefaultTool::TDefaultTool(TEditWindow& model, IDefaultToolHost& host)
    : TBrelTool(0, &model, &model.ToolMgr()), FModel(model), FHost(host) {}

bool TDefaultTool::IsShapeSelect() {
    const TBrelStyle s = FModel.GetCadStyle();
    return s.test(csDebug) || s.test(csLuFunctions) || s.test(csNetEdit);
}

bool TDefaultTool::SetHitInfo(const THitInfo&, bool& QuerySelect) {
    QuerySelect = false;
    if (!IsShapeSelect())
        return false;
    const IDefaultToolHost::TPress press = FHost.PaperPress();
    int32_t sx = 0, sy = 0;
    FModel.GetScrollPos(sx, sy);
    SelectByClick(FModel, FHost, press.Shift, press.X + sx, press.Y + sy);
    return true;
}

bool TDefaultTool::ShowToolPopup(int32_t X, int32_t Y) {
    const IDefaultToolHost::TPress press = FHost.PaperPress();
    if (!(press.Shift & (kShiftCtrl | kShiftShift))) {
        FHost.OpenWindowMenu(X, Y);
        return true;
    }
    // The debug style's reports of what lies under the hit box.
    if (!FModel.IsDebug())
        return true;
    int32_t sx = 0, sy = 0;
    FModel.GetScrollPos(sx, sy);
    // Halving rounds down: size 7, pixel 100 and scroll 20 give 117 to 124.
    const int32_t size = FModel.HitBoxSize(), half = size / 2;
    const int32_t left = press.X + sx - half, top = press.Y + sy - half;
    const gdi::TGdiRect box{left, top, left + size, top + size};
    // Ctrl wins when both keys are down.
    if (press.Shift & kShiftCtrl)
        DebugFigureReport(FModel, press.X, press.Y, box);
    else
        FHost.ShowStatusReport(DebugEndPointReport(FModel, press.X, press.Y, box));
    FHost.RepaintPaper();
    return true;
}

} // namespace kel
