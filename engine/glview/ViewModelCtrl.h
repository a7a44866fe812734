#pragma once
// The camera of a model view: an orthographic view of a model on an OpenGL
// panel, turned by mouse drags, arrow keys, the wheel and preset views. It
// keeps the view volume, the point looked at, the rotation angles (degrees
// about X, Y and Z) and the zoom factor (percent), loads the projection and
// model-view matrices with the lights before each frame, draws the axis
// cross while the user rotates, and copies the view to and from name=value
// texts for the clipboard.
#include "engine/controls/FormUtils.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kel {

class TGLPanelBase;

// Three doubles of the view (the point looked at, the rotation angles).
struct TVMPoint {
    double x = 0.0, y = 0.0, z = 0.0;
    bool operator==(const TVMPoint&) const = default;
};

struct TViewModelRec {
    // left, right, bottom, top, near, far of the view volume at zoom 100.
    std::array<double, 6> VSpace{};
    TVMPoint VPoint;  // only x and y are used for the view
    TVMPoint MRotate; // degrees about X, Y and Z
    bool operator==(const TViewModelRec&) const = default;
    // Loads the projection and model view (lights when not a road view);
    // needs a current context.
    void SetGLViewModel(double Zoom, bool IsLight, double HeightFact, bool IsRoadView) const;
    void CalcTranse() const {}
};

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
// Shift-state bit of a double click (with the bits of TShiftStateFlag).
inline constexpr TShiftState ssDouble = 64;

// The three fixed lights of a model view (directions fixed in the eye frame).
void SetupModelViewLights();

class TViewModelCtrl {
public:
    TViewModelCtrl();
    ~TViewModelCtrl();
    TViewModelCtrl(const TViewModelCtrl&) = delete;
    TViewModelCtrl& operator=(const TViewModelCtrl&) = delete;

    void Init(TGLPanelBase* AGlPanel) { FGlPanel = AGlPanel; }
    TGLPanelBase* GlPanel() const noexcept { return FGlPanel; }

    // The model extents: the half extent in plan is the larger of x and y,
    // the radius the length of (x, y, z).
    void SetViewData(double x, double y, double z);
    void CalcViewModel();
    // Takes the panel's client size, recomputes the view volume and repaints.
    void OnResize();
    // Zoom 100, centred, rotation (315, 0, FixAngle).
    void ClearViewModel();
    // Viewport, projection and model view of the next frame (context current).
    // Off-screen the viewport set for the pass stays (a tile's part of a
    // virtual screen) and the view volume takes the virtual screen's aspect.
    void ResetViewModel(bool Offscreen = false);
    void StMakeCurrent();
    void EdMakeCurrent();

    void StMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    void MouseMove(TShiftState Shift, int X, int Y);
    void EdMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    // Cancels a drag, restoring the view of its start.
    void BrkMouseDown();

    // Arrow keys (virtual key codes 37 to 40): rotate with IsCtrl, else move.
    void ChgViewModel(std::uint16_t Key, bool IsCtrl);
    // One step in (> 0), out (< 0) or back to 100 (0); true when changed.
    bool ChgZoomFact(int nMode);
    // One step keeping the model point under the pixel (PosX, PosY) in place.
    bool ChgZoomFactWheel(int nMode, int PosX, int PosY);
    // 5 degrees about the axis nMode div 2, positive for an even nMode.
    void OnRotate(int nMode);
    // Shaft 0 turns MRotate.z, 1 MRotate.x (tilt, limited to 0..90 from
    // plan view), 2 MRotate.y.
    void OnRotateShaft(int nShaft, double dRotate);
    // One step: 0 left, 1 right, 2 up, 3 down.
    void OnTranse(int nMode);
    // Preset view 0 to 9; other modes only clear the view.
    void OnViewRotate(int nMode);
    // The axis cross in the middle of the panel while a rotating drag runs.
    void PlotModelVector();

    // Sets the values "ZoomFact", "VPoint.x" ... "MRotate.z" in a list of
    // name=value lines (existing lines of those names are replaced).
    void ViewDataToClipBord(std::vector<std::string>& AClipBord) const;
    // Reads them back: 100 and 0 for missing values or values that are no number.
    void ViewDataFromClipBord(const std::vector<std::string>& AClipBord);

    // ---- properties
    double FixAngle() const noexcept { return FFixAngle; }
    void SetFixAngle(double v) noexcept { FFixAngle = v; }
    int FixScale() const noexcept { return FFixScale; }
    void SetFixScale(int v) noexcept { FFixScale = v; }
    int ZoomFact() const noexcept { return FZoomFact; }
    void SetZoomFact(int v) noexcept { FZoomFact = v; }
    int HeightFact() const noexcept { return FHeightFact; }
    void SetHeightFact(int v) noexcept { FHeightFact = v; }
    const TVMPoint& MRotate() const noexcept { return FViewModel.MRotate; }
    void SetMRotate(const TVMPoint& v) noexcept { FViewModel.MRotate = v; }
    const TVMPoint& VPoint() const noexcept { return FViewModel.VPoint; }
    void SetVPoint(const TVMPoint& v) noexcept { FViewModel.VPoint = v; }
    bool IsLimitRotate() const noexcept { return FIsLimitRotate; }
    void SetIsLimitRotate(bool v) noexcept { FIsLimitRotate = v; }
    bool IsLight() const noexcept { return FIsLight; }
    void SetIsLight(bool v) noexcept { FIsLight = v; }
    bool IsRoadView() const noexcept { return FIsRoadView; }
    void SetIsRoadView(bool v) noexcept { FIsRoadView = v; }
    bool IsDown() const noexcept { return FIsDown; }
    bool Rotating() const noexcept { return FIsDown && IsRotate; }
    const TViewModelRec& ViewModel() const noexcept { return FViewModel; }
    const std::array<double, 2>& AreaSize() const noexcept { return FAreaSize; }
    int ImageWidth() const noexcept { return FImageW; }
    int ImageHeight() const noexcept { return FImageH; }

    // The text of a clipboard value: 16 significant digits, trailing zeros
    // trimmed to one decimal; NaN and infinities as "0.0". Never locale-dependent.
    static std::string ViewValueText(double v);

private:
    void Repaint();
    void TakePanelSize();
    void LimitRotation(const TVMPoint& Start);
    void AdjustViewPoint(const TVMPoint& Old);

    TGLPanelBase* FGlPanel = nullptr;
    double FFixAngle = 0.0;
    int FFixScale = 1000;
    bool FIsImageSize = false;
    bool FIsViewData = false;
    int FImageW = 0, FImageH = 0;
    std::array<double, 2> FViewData{};
    int FZoomFact = 100;
    std::array<double, 2> FAreaSize{};
    int FHeightFact = 100;
    TViewModelRec FViewModel;
    bool FIsLimitRotate = true;
    bool FIsLight = false;
    bool FIsDown = false;
    bool IsRotate = false;
    bool IsTrans = false;
    bool FIsRoadView = false;
    int bkPointX = 0, bkPointY = 0;
    TViewModelRec bkViewModel;
};

// The "3DViewParam" clipboard text shared by both viewer windows: lines
// "name=value" each ended by CR LF, "3DViewParam=True" first.
std::string ViewParamClipText(const TViewModelCtrl& C);
// When the text's "3DViewParam" reads "True" in any case, the control
// takes its values (missing ones as zoom 100 and zeros); false otherwise.
bool ApplyViewParamClipText(TViewModelCtrl& C, const std::string& Text);

} // namespace kel
