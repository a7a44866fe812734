#pragma once
// The raster placement window "ラスタ図形座標設定" without widgets: the
// placed raster shown at a magnification of 1 % to 999 %, turned and
// scrolled, its view history, the fits, the texts of its labels, status
// bar and caption, and the registration from the adjust dialog's points.
#include "engine/raster/KelDibz.h"
#include "engine/raster/drawing/RasterViewState.h"

#include <functional>
#include <string>

namespace kel {

class TKelDib00View {
public:
    TKelDibz MDibz;
    TZoomUndo Undo;
    std::int32_t FScale = 1000;
    double FAngle = 0; // degrees
    std::int32_t FAxisMode = 1;
    bool Modified = false;
    bool Fxyflg = false;
    bool FDebug = false;
    // The world panel's size and what the view shows of the rendered raster.
    int PanelW = 519, PanelH = 419;
    int FlvvPixelX = 0, FlvvPixelY = 0; // the whole rendered raster
    int FlvpPixelX = 0, FlvpPixelY = 0; // the visible part
    int ScrollX = 0, ScrollY = 0;
    bool HScrollEnabled = false, VScrollEnabled = false;
    int HScrollMax = 0, VScrollMax = 0;
    // Zoom window: first corner in scrolled pixels.
    bool FMouseDowned = false;
    int ClickX = 0, ClickY = 0;

    // Asked before a registration with "調整回転角 = %.6f"; false cancels.
    std::function<bool(const std::string&)> Confirm;

    double Zoom() const noexcept { return FZoom; }
    // Limited to 0.01..9.99; a started zoom window's corner follows.
    void SetZoom(double z);
    void InitView();
    // Recomputes the rendered size for the rotation and magnification and
    // the scroll bars for the panel.
    void Layout();
    // The source pixel under a view point.
    void GetPixelXY(int x, int y, std::int32_t& ax, std::int32_t& ay) const;

    void UpdateUndo();
    // After a redraw: an entry equal to the current view is dropped.
    void AddUndoCheck();
    bool UndoView();

    // ± 5 %, keeping the pixel at the view centre.
    void ZoomPlus5(int d);
    // A wheel step keeping the pixel under the mouse; a zero delta fits.
    void Wheel(int delta, int mouseX, int mouseY);
    // The whole raster in the panel; the magnification in percent.
    int ZoomFit();
    void ZoomToRect(int left, int top, int right, int bottom);
    // Display rotation ± 10°.
    void Rotate(int d);

    std::string ScaleLabel() const;
    std::string AngleLabel() const;
    std::string ZoomLabel() const;
    // Status panel 0 for the mouse at a view point; pick state of the adjust dialog.
    std::string PositionText(int x, int y, int pickingPoint, bool set1, int x1, int y1, bool set2, int x2,
                             int y2) const;
    std::string InfoText() const;
    std::string Caption(const std::string& fileName) const;

    // The registration from the raster's reference points: true after the
    // confirmation, the raster fitted.
    bool SetZahyou();
    // Back to the state before the registration.
    void UndoRegistration();

private:
    void ScrollToCentre(double cx, double cy);
    double FZoom = 1;
};

} // namespace kel
