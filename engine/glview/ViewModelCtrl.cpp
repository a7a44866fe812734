/*
 * Keeps the state of a 3D view (zoom in percent, view point, rotation angles) and turns it into
 * OpenGL projection and model matrices. The panel size and the model extents together give the
 * view volume, and both must be set before CalcViewModel does anything. Mouse, wheel and key
 * handlers only change the stored state and, apart from the zoom steps, ask the panel to repaint;
 * ResetViewModel then loads the matrices from it. A drag is computed from a copy of the view taken
 * at button down. The same state can be written to and read back from "name=value" text lines.
 */
#include "engine/glview/ViewModelCtrl.h"

#include "core/base/DebugOutput.h"
#include "engine/glview/GLPanel.h"
#include "platform/mathul/Mathul.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace kel {

namespace {

// One tolerance serves for degrees, view point offsets and cosines alike.
constexpr double kEps = 1e-8;

// An angle in degrees brought into one turn through the radian helpers.
double NormDeg(double d) {
    // Angles already in range come back bit for bit, so an exact 270 stays 270; AdjustViewPoint
    // compares against that value with ==.
    if (d >= 0.0 && d < 360.0)
        return d;
    return nubRad2Degd(nubNormRadd(nubDeg2Radd(d)));
}

// The fourth position component is 0, which makes the light directional. OpenGL transforms the
// direction by the model-view matrix current at this call, so the moment of the call decides what
// the light turns with.
void SetupLight(GLenum light, float x, float y, float z, float d, float a) {
    glEnable(light);
    const GLfloat specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat dif[4] = {d, d, d, 1.0f};
    const GLfloat amb[4] = {a, a, a, 1.0f};
    const GLfloat pos[4] = {x, y, z, 0.0f};
    glLightfv(light, GL_SPECULAR, specular);
    glLightfv(light, GL_DIFFUSE, dif);
    glLightfv(light, GL_AMBIENT, amb);
    glLightfv(light, GL_POSITION, pos);
}

void RotateXY(const TVMPoint& r) {
    if (std::fabs(r.x) > kEps)
        glRotated(r.x, 1, 0, 0);
    if (std::fabs(r.y) > kEps)
        glRotated(r.y, 0, 1, 0);
}

} // namespace

// Lights 1 and 2 are given their values and switched off again, so only light 0 shines unless
// other code enables them. The direction (1, 1, sqrt 2) stands 45 degrees above the XY plane,
// since its horizontal length is also sqrt 2.
void SetupModelViewLights() {
    const float s2 = static_cast<float>(std::sqrt(2.0));
    SetupLight(GL_LIGHT0, 1.0f, 1.0f, s2, 0.7f, 0.0f);
    SetupLight(GL_LIGHT1, 1.0f, 1.0f, s2, 0.8f, 0.2f);
    glDisable(GL_LIGHT1);
    SetupLight(GL_LIGHT2, 0.0f, 0.0f, 1.0f, 0.2f, 0.0f);
    glDisable(GL_LIGHT2);
}

void TViewModelRec::SetGLViewModel(double Zoom, bool IsLight, double HeightFact, bool IsRoadView) const {
    glEnable(GL_LIGHTING);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    // The height scaling below also stretches normals; this brings them back to unit length so the
    // shading stays right.
    glEnable(GL_NORMALIZE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Dividing by the zoom shrinks the visible extents: at zoom 2 a range of -100 to 100 becomes
    // -50 to 50. Zoom must not be 0. Depth is left unzoomed.
    glOrtho(VSpace[0] / Zoom, VSpace[1] / Zoom, VSpace[2] / Zoom, VSpace[3] / Zoom, VSpace[4], VSpace[5]);
    // Applied to the projection matrix, so the view point shifts the picture in the screen plane
    // after all model rotations, whatever the angles are.
    gluLookAt(VPoint.x, VPoint.y, 0.1, VPoint.x, VPoint.y, 0.0, 0.0, 1.0, 0.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    RotateXY(MRotate);
    // Placed after the X and Y rotation but before the Z rotation: the light tilts with the model
    // yet stays put when the model turns about its vertical axis. For a road view the caller's own
    // lights remain.
    if (!IsRoadView)
        SetupModelViewLights();
    if (std::fabs(MRotate.z) > kEps)
        glRotated(MRotate.z, 0, 0, 1);
    glScaled(1.0, 1.0, HeightFact);
    if (!IsLight) {
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_LIGHTING);
    }
}

TViewModelCtrl::TViewModelCtrl() = default;
TViewModelCtrl::~TViewModelCtrl() {
    FGlPanel = nullptr;
}

void TViewModelCtrl::Repaint() {
    if (FGlPanel)
        FGlPanel->PaintOpenGL();
}

void TViewModelCtrl::TakePanelSize() {
    if (!FGlPanel)
        return;
    FImageW = FGlPanel->ClientWidth();
    FImageH = FGlPanel->ClientHeight();
    FIsImageSize = true;
}

void TViewModelCtrl::SetViewData(double x, double y, double z) {
    // The first value becomes half the shorter side of the view volume, the second its half depth.
    // No point within x, y and z of the origin is farther away than the second value, however the
    // model is turned. For 30, 40, 0 they are 40 and 50.
    FViewData[0] = std::max(x, y);
    FViewData[1] = std::sqrt(x * x + y * y + z * z);
    FIsViewData = true;
}

namespace {
// The view volume of a W x H image over the model extents.
std::array<double, 6> ViewVolume(const std::array<double, 2>& ViewData, int W, int H) {
    const double c = ViewData[0];
    std::array<double, 6> vs = {-c, c, -c, c, -ViewData[1], ViewData[1]};
    // An image of no height keeps the square volume.
    const double r = H > 0 ? static_cast<double>(W) / H : 1.0;
    // The shorter image side keeps the model extent and the longer one grows, so the scale is
    // equal both ways. With c = 100, an 800 x 400 image gives 200 across and 100 up; 400 x 800
    // gives 100 across and 200 up. Zero width also leaves the square volume.
    if (W > H) {
        vs[0] *= r;
        vs[1] *= r;
    } else if (r > 0.0) {
        vs[2] /= r;
        vs[3] /= r;
    }
    return vs;
}
} // namespace

void TViewModelCtrl::CalcViewModel() {
    if (!FIsImageSize || !FIsViewData)
        return;
    auto& vs = FViewModel.VSpace;
    vs = ViewVolume(FViewData, FImageW, FImageH);
    // Full visible width and height at 100 percent zoom; panning and wheel zoom convert pixels to
    // model units with them.
    FAreaSize = {2.0 * vs[1], 2.0 * vs[3]};
}

void TViewModelCtrl::OnResize() {
    TakePanelSize();
    CalcViewModel();
    Repaint();
}

void TViewModelCtrl::ClearViewModel() {
    TakePanelSize();
    FZoomFact = 100;
    CalcViewModel();
    FViewModel.VPoint = {};
    FViewModel.MRotate = {315.0, 0.0, FFixAngle};
}

// The depth range grows with an exaggerated height, so a factor of 300 percent triples it, but it
// never shrinks below the plain extent when the height is flattened.
void TViewModelCtrl::ResetViewModel(bool Offscreen) {
    const double h = FHeightFact * 0.01;
    FViewModel.VSpace[4] = -FViewData[1] * std::max(h, 1.0);
    FViewModel.VSpace[5] = FViewData[1] * std::max(h, 1.0);
    if (!Offscreen) {
        glViewport(0, 0, FImageW, FImageH);
        FViewModel.SetGLViewModel(FZoomFact * 0.01, FIsLight, h, FIsRoadView);
        return;
    }
    // Offscreen drawing keeps the viewport the caller has set and fits the volume to its
    // proportions. This happens in a local copy, so the panel's own volume and area size stay
    // valid for mouse handling. Only the first four values are replaced; the depth range set above
    // is kept.
    GLint vp[4] = {0, 0, FImageW, FImageH};
    glGetIntegerv(GL_VIEWPORT, vp);
    TViewModelRec m = FViewModel;
    if (FIsViewData) {
        const auto vs = ViewVolume(FViewData, vp[2], vp[3]);
        std::copy(vs.begin(), vs.begin() + 4, m.VSpace.begin());
    }
    m.SetGLViewModel(FZoomFact * 0.01, FIsLight, h, FIsRoadView);
}

void TViewModelCtrl::StMakeCurrent() {
    ClearFpuExceptions();
    if (FGlPanel)
        FGlPanel->MakeCurrent();
}

void TViewModelCtrl::EdMakeCurrent() {
    if (FGlPanel)
        FGlPanel->ReleaseContext();
    ClearFpuExceptions();
}

void TViewModelCtrl::StMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // A double click with any button but the left resets the view and starts no drag.
    if ((Shift & ssDouble) && Button != TMouseButton::mbLeft) {
        ClearViewModel();
        Repaint();
        return;
    }
    FIsDown = true;
    // The middle button pans, the others rotate.
    IsTrans = Button == TMouseButton::mbMiddle;
    IsRotate = !IsTrans;
    // The start view is taken as it is; no context is needed for that here.
    bkViewModel = FViewModel;
    bkPointX = X;
    bkPointY = Y;
}

void TViewModelCtrl::MouseMove(TShiftState Shift, int X, int Y) {
    if (!FIsDown)
        return;
    // Offsets are measured from the button-down point and applied to the saved view, not to the
    // previous move. Rounding therefore does not build up, and returning to the start point brings
    // the start view back.
    const double dx = X - bkPointX;
    const double dy = Y - bkPointY;
    const double w = FImageW > 0 ? FImageW : 1;
    const double hgt = FImageH > 0 ? FImageH : 1;
    const bool sh = Shift & ssShift, ct = Shift & ssCtrl;
    if (IsRotate) {
        double f = 1.0;
        // Shift and Ctrl together rotate more finely when zoomed in: up to 200 percent the divisor
        // is 1, at 1000 percent it is 5, and from 5000 percent it stays 25.
        if (sh && ct)
            f = std::clamp(FZoomFact * 0.005, 1.0, 25.0);
        FViewModel.MRotate = bkViewModel.MRotate;
        FViewModel.VPoint = bkViewModel.VPoint;
        // Both axes divide by the image height, so equal pixel distances turn equally; a drag over
        // the full height is 240 degrees before the divisor.
        const double ax = dy / hgt * 240.0 / f;
        const double az = dx / hgt * 240.0 / f;
        if (sh && ct) {
            FViewModel.MRotate.x += ax;
            FViewModel.MRotate.z += az;
        } else {
            // Shift alone locks the tilt and Ctrl alone locks the turn about Z.
            if (!sh)
                FViewModel.MRotate.x += ax;
            if (!ct)
                FViewModel.MRotate.z += az;
        }
        // The limit comes first because the view point has to be adjusted to the angles finally
        // used.
        LimitRotation(bkViewModel.MRotate);
        AdjustViewPoint(bkViewModel.MRotate);
    } else if (IsTrans) {
        FViewModel.VPoint = bkViewModel.VPoint;
        const double z = FZoomFact * 0.01;
        double mx = dx / w, my = dy / hgt;
        // Shift alone restricts the pan to the axis with the larger movement relative to the image
        // size.
        if (sh && !ct) {
            if (std::fabs(mx) < std::fabs(my))
                mx = 0.0;
            else
                my = 0.0;
        }
        // The view point moves against the pointer so that the model follows it; Y has the
        // opposite sign because screen Y runs downward. With a width of 400 at 200 percent, half
        // an image width moves it by 100.
        FViewModel.VPoint.x = bkViewModel.VPoint.x - mx * FAreaSize[0] / z;
        FViewModel.VPoint.y = bkViewModel.VPoint.y + my * FAreaSize[1] / z;
    }
    Repaint();
}

void TViewModelCtrl::EdMouseDown(TMouseButton, TShiftState, int, int) {
    FIsDown = false;
    IsRotate = false;
    IsTrans = false;
    Repaint();
}

void TViewModelCtrl::BrkMouseDown() {
    if (!FIsDown)
        return;
    // Zero displacement recomputes the view from the saved start. It has to precede the release,
    // since MouseMove does nothing once the drag flag is cleared.
    MouseMove(0, bkPointX, bkPointY);
    EdMouseDown(TMouseButton::mbLeft, 0, bkPointX, bkPointY);
}

// With the limit on, the tilt stays between 270 (edge-on) and 360, which is the same as 0 (from
// above). A start below 270 counts as the 0 end: from 0, a drag to -30 gives 330, one to 10 stops
// at 0 and one to -100 stops at 270. From 315, a drag to 375 stops at 0.
void TViewModelCtrl::LimitRotation(const TVMPoint& Start) {
    auto& r = FViewModel.MRotate;
    if (FIsLimitRotate) {
        if (Start.x < 270.0) {
            if (r.x > 0.0)
                r.x = 0.0;
            else if (r.x < -90.0)
                r.x = 270.0;
        } else {
            if (r.x < 270.0)
                r.x = 270.0;
            else if (r.x > 360.0)
                r.x = 0.0;
        }
    }
    r.x = NormDeg(r.x);
    r.z = NormDeg(r.z);
}

// Keeps the same spot of the model's ground plane in view when the angles change. The screen
// offset is stretched back by the old tilt, carried from the old Z angle to the new one, then
// shortened by the new tilt. With Z unchanged and tilt going from 315 to 300, an offset of 10 up
// becomes about 14.14 on the ground and 7.07 on screen.
void TViewModelCtrl::AdjustViewPoint(const TVMPoint& Old) {
    auto& vp = FViewModel.VPoint;
    const auto& r = FViewModel.MRotate;
    // Outside a road view, small zooms leave the view point as it is.
    if (!FIsRoadView && FZoomFact < 150)
        return;
    if (std::fabs(vp.x) < kEps && std::fabs(vp.y) < kEps)
        return;
    if (std::fabs(Old.x - r.x) < kEps && std::fabs(Old.y - r.y) < kEps && std::fabs(Old.z - r.z) < kEps)
        return;
    double a = vp.x, b = vp.y;
    if (std::fabs(Old.y) > kEps) {
        const double c = std::cos(nubDeg2Radd(Old.y));
        // Edge-on the cosine is practically zero and the division would blow the offset up, so it
        // is skipped.
        if (std::fabs(c) > kEps)
            a /= c;
    }
    if (std::fabs(Old.x) > kEps) {
        const double c = std::cos(nubDeg2Radd(Old.x));
        if (std::fabs(c) > kEps)
            b /= c;
    }
    double lx = 0, ly = 0, gx = 0, gy = 0;
    nubXY2Lcld(0, 0.0, 0.0, nubDeg2Radd(Old.z), a, b, &lx, &ly);
    nubXY2Gbld(0, 0.0, 0.0, nubDeg2Radd(r.z), lx, ly, &gx, &gy);
    const double oldX = vp.x, oldY = vp.y;
    vp.x = gx * std::cos(nubDeg2Radd(r.y)) + (Old.y == 270.0 ? oldX : 0.0);
    // At exactly 270 the view is edge-on and an offset up the screen is height, not ground
    // distance, so it is carried over as it was.
    vp.y = gy * std::cos(nubDeg2Radd(r.x)) + (Old.x == 270.0 ? oldY : 0.0);
}

bool TViewModelCtrl::ChgZoomFact(int nMode) {
    // Refused during a drag, whose moves combine the saved view with the current zoom.
    if (FIsDown)
        return false;
    const int old = FZoomFact;
    int z = 100;
    if (nMode < 0) {
        // The factor is about 1/1.35, so a step out undoes a step in: 100 goes to 135 and back to
        // 100. Small values could stick through rounding, hence the forced step of at least 1.
        // False means that the limit was reached, or that mode 0 found 100 already set.
        z = MulDiv(old, 74074, 100000);
        if (z >= old)
            z = old - 1;
        z = std::max(z, 1);
    } else if (nMode > 0) {
        z = MulDiv(old, 135000, 100000);
        if (z <= old)
            z = old + 1;
        z = std::min(z, 99999);
    }
    if (z == old)
        return false;
    FZoomFact = z;
    return true;
}

bool TViewModelCtrl::ChgZoomFactWheel(int nMode, int PosX, int PosY) {
    const double oldF = FZoomFact * 0.01;
    if (!ChgZoomFact(nMode))
        return false;
    const double newF = FZoomFact * 0.01;
    const double w = FImageW > 0 ? FImageW : 1;
    const double h = FImageH > 0 ? FImageH : 1;
    // Pointer offset from the image centre in model units at 100 percent. The view point is moved
    // so that the spot under the pointer stays there: at the right edge of a 400 wide area, going
    // from 100 to 135 percent moves it by 200 - 148.1 = 51.9.
    const double ex = (PosX - w * 0.5) / w * FAreaSize[0];
    const double ey = (PosY - h * 0.5) / h * FAreaSize[1];
    auto& vp = FViewModel.VPoint;
    vp.x = vp.x - ex / newF + ex / oldF;
    vp.y = vp.y + ey / newF - ey / oldF;
    return true;
}

void TViewModelCtrl::OnRotate(int nMode) {
    // Modes 0 and 1 turn about Z, 2 and 3 about X, 4 and 5 about Y; even modes add 5 degrees, odd
    // ones subtract 5.
    OnRotateShaft(nMode / 2, (nMode % 2 == 0) ? 5.0 : -5.0);
}

void TViewModelCtrl::OnRotateShaft(int nShaft, double dRotate) {
    if (std::fabs(dRotate) < kEps)
        return;
    auto& r = FViewModel.MRotate;
    double* angle = nShaft == 0 ? &r.z : nShaft == 1 ? &r.x : nShaft == 2 ? &r.y : nullptr;
    if (!angle)
        return;
    const TVMPoint old = r;
    // Works on the opposite angle, so subtracting here raises the stored one: 315 gives 45, then
    // 40, then 320. For X the clamp to 0..90 keeps the tilt between 270 and 360, whether or not
    // FIsLimitRotate is set.
    double w = NormDeg(360.0 - *angle) - dRotate;
    if (nShaft == 1)
        w = std::clamp(w, 0.0, 90.0);
    *angle = NormDeg(360.0 - w);
    AdjustViewPoint(old);
    Repaint();
}

void TViewModelCtrl::OnTranse(int nMode) {
    // One step is a twentieth of the shorter visible side: a 400 x 300 area at 200 percent moves
    // by 7.5. Modes 0 and 1 shift X, 2 and 3 shift Y.
    double s = std::min(FAreaSize[0], FAreaSize[1]) / 20.0 / (FZoomFact * 0.01);
    if (nMode % 2 != 0)
        s = -s;
    if (nMode == 0 || nMode == 1)
        FViewModel.VPoint.x -= s;
    else if (nMode == 2 || nMode == 3)
        FViewModel.VPoint.y += s;
    Repaint();
}

void TViewModelCtrl::ChgViewModel(std::uint16_t Key, bool IsCtrl) {
    // A key change during a drag would be overwritten by the next move, which starts from the
    // saved view.
    if (FIsDown)
        return;
    int mode = -1;
    switch (Key) {
    case 37:
        mode = 0;
        break;
    case 39:
        mode = 1;
        break;
    case 38:
        mode = 2;
        break;
    case 40:
        mode = 3;
        break;
    default:
        return;
    }
    if (IsCtrl)
        OnRotate(mode);
    else
        OnTranse(mode);
}

void TViewModelCtrl::OnViewRotate(int nMode) {
    // Angles about X, Y and Z: entry 0 looks from above, 1 to 4 edge-on from four sides, 5 to 9
    // tilted by 45 degrees.
    static constexpr TVMPoint kPresets[10] = {{0, 0, 0},     {270, 0, 0},  {270, 0, 180}, {270, 0, 90},
                                              {270, 0, 270}, {315, 0, 45}, {315, 0, 135}, {315, 0, 315},
                                              {315, 0, 225}, {315, 0, 0}};
    // Must come first, as it sets its own rotation along with zoom and view point.
    ClearViewModel();
    // A mode outside the table leaves the cleared view.
    if (nMode >= 0 && nMode < 10)
        FViewModel.MRotate = kPresets[nMode];
    Repaint();
}

// Draws three coloured axes with end points, turned like the model, while a rotating drag is under
// way; otherwise it leaves the picture as it is.
void TViewModelCtrl::PlotModelVector() {
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
    glPushMatrix();
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    if (FIsDown && IsRotate && FImageW > 0 && FImageH > 0) {
        const double w = FImageW, h = FImageH;
        const double L = std::min(w, h) * 0.2;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Two units make one pixel, so L is a tenth of the shorter side on screen: 60 pixels in an
        // 800 x 600 image. Neither zoom, view point nor height factor affects it.
        glOrtho(-w, w, -h, h, -w, w);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        RotateXY(FViewModel.MRotate);
        if (std::fabs(FViewModel.MRotate.z) > kEps)
            glRotated(FViewModel.MRotate.z, 0, 0, 1);
        // Vertex 0 is the origin and 1 to 3 are the axis tips, hence the i + 1 below.
        const GLdouble pts[12] = {0, 0, 0, L, 0, 0, 0, L, 0, 0, 0, L};
        const GLfloat cols[3][3] = {{1.0f, 0.0f, 0.3f}, {0.0f, 1.0f, 0.3f}, {0.0f, 0.3f, 1.0f}};
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_DOUBLE, 0, pts);
        glLineWidth(2.0f);
        for (int i = 0; i < 3; ++i) {
            glColor3fv(cols[i]);
            const GLuint idx[2] = {0, static_cast<GLuint>(i + 1)};
            glDrawElements(GL_LINES, 2, GL_UNSIGNED_INT, idx);
        }
        glPointSize(4.0f);
        glColor3f(1.0f, 1.0f, 1.0f);
        glDrawArrays(GL_POINTS, 0, 1);
        for (int i = 0; i < 3; ++i) {
            glColor3fv(cols[i]);
            glDrawArrays(GL_POINTS, i + 1, 1);
        }
        glDisableClientState(GL_VERTEX_ARRAY);
        // Line width is not among the attribute groups pushed above, so it is set back by hand.
        glLineWidth(1.0f);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }
    glPopMatrix();
    glPopAttrib();
}

std::string TViewModelCtrl::ViewValueText(double v) {
    char buf[512];
    if (!std::isfinite(v))
        return "0.0";
    const double a = std::fabs(v);
    // Digits of the integer part written without decimals.
    auto r0 = std::to_chars(buf, buf + sizeof buf, std::round(a), std::chars_format::fixed, 0);
    const int k = static_cast<int>(r0.ptr - buf);
    // About 15 digits in total: 315 has three before the point and gets 12 decimals. From 16
    // integer digits on there are none, and so no point either.
    const int decimals = std::max(0, 15 - k);
    // 16 significant digits, then the decimals the width leaves.
    char sig[64];
    auto rs = std::to_chars(sig, sig + sizeof sig, v, std::chars_format::scientific, 15);
    double rounded = v;
    std::from_chars(sig, rs.ptr, rounded);
    auto r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, decimals);
    std::string s(buf, r.ptr);
    const auto dot = s.find('.');
    if (dot != std::string::npos) {
        // Trailing zeros go, but one digit stays after the point: 315 is written "315.0".
        while (s.size() > dot + 2 && s.back() == '0')
            s.pop_back();
    }
    return s;
}

namespace {

const char* const kViewNames[7] = {"ZoomFact",  "VPoint.x",  "VPoint.y", "VPoint.z",
                                   "MRotate.x", "MRotate.y", "MRotate.z"};

// Replaces the first line with this name or appends one, leaving other lines alone. Requiring '='
// right after the name keeps a longer name with the same beginning from matching.
void SetValue(std::vector<std::string>& list, const std::string& name, const std::string& value) {
    for (auto& line : list) {
        if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
            line[name.size()] == '=') {
            line = name + "=" + value;
            return;
        }
    }
    list.push_back(name + "=" + value);
}

const std::string* FindValue(const std::vector<std::string>& list, const std::string& name,
                             std::string& out) {
    for (const auto& line : list) {
        if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
            line[name.size()] == '=') {
            out = line.substr(name.size() + 1);
            // Trailing blanks or a carriage return would fail the whole-text number checks of the
            // caller.
            while (!out.empty() && (out.back() == '\r' || out.back() == ' '))
                out.pop_back();
            return &out;
        }
    }
    return nullptr;
}

} // namespace

void TViewModelCtrl::ViewDataToClipBord(std::vector<std::string>& AClipBord) const {
    const auto& vp = FViewModel.VPoint;
    const auto& mr = FViewModel.MRotate;
    SetValue(AClipBord, kViewNames[0], std::to_string(FZoomFact));
    const double vals[6] = {vp.x, vp.y, vp.z, mr.x, mr.y, mr.z};
    for (int i = 0; i < 6; ++i)
        SetValue(AClipBord, kViewNames[i + 1], ViewValueText(vals[i]));
}

// A missing or malformed entry falls back to its default, 100 for the zoom and 0 for the rest,
// rather than keeping the current value. A number must fill its whole text, so "12abc" is
// rejected. Repainting is left to the caller.
void TViewModelCtrl::ViewDataFromClipBord(const std::vector<std::string>& AClipBord) {
    std::string text;
    int zoom = 100;
    if (FindValue(AClipBord, kViewNames[0], text)) {
        int v = 0;
        auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        if (r.ec == std::errc() && r.ptr == text.data() + text.size())
            zoom = v;
    }
    double vals[6] = {};
    for (int i = 0; i < 6; ++i) {
        if (!FindValue(AClipBord, kViewNames[i + 1], text))
            continue;
        double v = 0;
        auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        if (r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(v))
            vals[i] = v;
    }
    // The zoom stays inside the range the steps keep.
    FZoomFact = std::clamp(zoom, 1, 99999);
    FViewModel.VPoint = {vals[0], vals[1], vals[2]};
    FViewModel.MRotate = {vals[3], vals[4], vals[5]};
}

std::string ViewParamClipText(const TViewModelCtrl& C) {
    std::vector<std::string> list{"3DViewParam=True"};
    C.ViewDataToClipBord(list);
    std::string text;
    for (const auto& line : list)
        text += line + "\r\n";
    return text;
}

bool ApplyViewParamClipText(TViewModelCtrl& C, const std::string& Text) {
    std::vector<std::string> list;
    std::size_t p = 0;
    while (p <= Text.size()) {
        // Either character ends a line, and the empty piece between the two of a CR LF pair is
        // dropped below. At the end of the text p becomes size + 1, which ends the loop.
        std::size_t e = Text.find_first_of("\r\n", p);
        if (e == std::string::npos)
            e = Text.size();
        if (e > p)
            list.push_back(Text.substr(p, e - p));
        p = e + 1;
    }
    std::string flag;
    // Without the marker line the view is left untouched. Its name must match exactly, while the
    // value may be in any letter case.
    if (!FindValue(list, "3DViewParam", flag) || flag.size() != 4)
        return false;
    for (auto& ch : flag)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (flag != "true")
        return false;
    C.ViewDataFromClipBord(list);
    return true;
}

} // namespace kel
