// The road window's drawing: the OpenGL panel's set-up, lighting, the frame and the bird's-eye marker,
// picking and unprojecting a point.
#include "viewer/roadview/ui/TeskRD00Form.h"

#include "viewer/roadview/ui/TeskRD00Kit.h"

#include "core/base/ProjectLib.h"
#include "core/base/ScopedSetter.h"
#include "platform/sys/Codec.h"
#include "viewer/dialogs/DriveSettings.h"
#include "viewer/roadmodel/DriveGeometry.h"
#include "viewer/roadmodel/PlanLibrary.h"
#include "viewer/roadmodel/RDDOVList.h"
#include "viewer/roadview/OpenHistory.h"
#include "viewer/roadview/RoadSimExport.h"
#include "viewer/roadview/SceneDocView.h"
#include "viewer/roadview/SceneHeader.h"
#include "viewer/roadview/ui/AboutBox.h"
#include "viewer/roadview/ui/BusyNow.h"
#include "viewer/roadview/ui/RoadOutput.h"
#include "viewer/roadview/ui/RoadViewDialogs.h"
#include "viewer/scene/PlanReload.h"
#include "viewer/scene/RouteUnit.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/util/RoadHelp.h"

#include "engine/controls/HelpFile.h"
#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/ControlState.h"
#include "engine/controls/ui/ProgressForm.h"
#include "engine/glview/GLOffscreen.h"
#include "engine/glview/ui/MouseInput.h"
#include "platform/sys/KelError.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace kel {

using namespace roadform;

// ---- drawing

void TTeskRD00Form::GLRepaint() {
    TFpuGuard fpu;
    // The projection is chosen anew on every request, so a change of FViewerMode takes effect with
    // the next frame. The painting itself comes later, when the panel calls back into
    // GLPanelPaint.
    GLPanel->SetOrthographic(FViewerMode);
    GLPanel->update();
}

// Runs through the panel's OnInit callback, once a context exists, and sets the state the frames
// rely on without setting it again.
void TTeskRD00Form::GLPanelInit() {
    glEnableClientState(GL_VERTEX_ARRAY);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_ALPHA_TEST);
    // Fragments with an alpha of 0.5 or less are dropped before they reach the depth buffer, so
    // cut-out textures do not hide what lies behind their holes. What passes is blended: an alpha
    // of 0.6 mixes 60 % of the surface with 40 % of the background.
    glAlphaFunc(GL_GREATER, 0.5f);
    // The texture's colour replaces the lit colour, so lighting does not change opaque textured
    // surfaces.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glCullFace(GL_BACK);
    // FBackColor holds red in its low byte: 0xFF8000 gives red 0, green 128 and blue 255.
    // ApplyOptions repeats this split when the colour changes later.
    glClearColor((FBackColor & 0xFF) / 255.0f, ((FBackColor >> 8) & 0xFF) / 255.0f,
                 ((FBackColor >> 16) & 0xFF) / 255.0f, 1.0f);
    glClearStencil(0);
    glEnable(GL_POLYGON_OFFSET_FILL);
    SetupLighting();
}

void TTeskRD00Form::SetLight1Level(double a) {
    kel::SetLight1Level(a);
}

void TTeskRD00Form::SetDrawTypeAndRebuild(TDrawType Type) {
    // Rebuilding takes time that a running drive does not count.
    MenuLoopEnter();
    FSwitches.DrawType = Type;
    Action("itmWire")->setChecked(FSwitches.DrawType == TDrawType::dtWire);
    Action("itmPers")->setChecked(FSwitches.DrawType == TDrawType::dtPers);
    // The light set-up depends on the draw type, so it follows the assignment above.
    SetupLighting();
    try {
        RecreateObj(false);
    } catch (...) {
        // The rebuild can throw; without this exit the drive's clock would stay held after the
        // error.
        MenuLoopExit();
        throw;
    }
    MenuLoopExit();
    GLRepaint();
}

// Called both from inside panel callbacks, where a context is current, and from menu or load code,
// where none is. A panel that is not initialised yet needs nothing here, as GLPanelInit calls this
// again.
void TTeskRD00Form::SetupLighting() {
    const bool own = !GLContextIsCurrent();
    if (own) {
        if (!GLPanel->isValid())
            return;
        GLPanel->MakeCurrent();
    }
    // The context is given back below only if it was taken here; otherwise a paint under way would
    // lose it.
    SetupFrameLighting(FSwitches.DrawType);
    if (own)
        GLPanel->ReleaseContext();
}

// The sideways and vertical shifts count only during a drive; at other times the axis follows the
// viewpoint and RotH and RotV alone.
void TTeskRD00Form::UpdateEyeAxis() {
    kel::UpdateEyeAxis(FCurVP, RotH, RotV, LookVect, DriveFlg ? TraShiftH : 0.0, DriveFlg ? TraShiftV : 0.0);
}

void TTeskRD00Form::GLPanelPaint(bool Offscreen) {
    TFpuGuard fpu;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (FViewerMode)
        FVMCtrl.ResetViewModel(Offscreen);
    // A drive split in this window: the driver's view, then the bird view
    // (pictures and movies lay the screens out by their own division).
    const TDriveRouteList* path = DriveFlg ? FDrive->OwnPath() : nullptr;
    TViewportRect first, second;
    if (!Offscreen && !FViewerMode && FAPEDATA && path && path->FTwoScreenFlg &&
        TwoScreenViewports(path->FTwoScreenType, GLPanel->ClientWidth(), GLPanel->ClientHeight(), first,
                           second)) {
        // A reference to the document's own option, which GLDraw reads through BirdView(). The
        // loop overwrites it for each half, so the user's setting has to come back afterwards.
        bool& bird = FAPEDATA->Option().BirdView;
        const TScopedSetter keepBird(bird);
        for (const TViewportRect* v : {&first, &second}) {
            bird = v == &second;
            glViewport(v->X, v->Y, v->W, v->H);
            glMatrixMode(GL_MODELVIEW);
            // gluLookAt multiplies onto the current matrix, so without a fresh identity the second
            // view would build on the first.
            glLoadIdentity();
            GLDraw(Offscreen);
        }
        return;
    }
    GLDraw(Offscreen);
    if (FViewerMode)
        FVMCtrl.PlotModelVector();
}

void TTeskRD00Form::GLDraw(bool Offscreen) {
    const TPointX org = FRoad3DOrgPoint;
    // The scene is drawn relative to its origin: an eye at north 35010 with the origin at 35000
    // gives ex = 10. UnProjectPoint adds the same origin back.
    const double ex = FCurVP.eyeX - org.dX, ey = FCurVP.eyeY - org.dY, ez = FCurVP.eyeZ - org.dZ;
    UpdateEyeAxis();
    const bool bird = BirdView();
    if (!FViewerMode) {
        // OpenGL x is the survey Y (east), y the survey X (north).
        if (bird) {
            // Straight down from 100 m above the eye, north up.
            gluLookAt(0, 0, 0, 0, 1, 0, 0, 0, 1);
            // The look-at along +y and this quarter turn cancel out, which leaves OpenGL's default
            // view down -z with north up. Only the translation then counts: a point at the eye's
            // own place lands at (0, 0, -100), 100 m in front of the camera.
            glRotated(90, 1, 0, 0);
            glTranslated(-ey, -ex, -100 - ez);
        } else {
            // The y vector of LookVect is the viewing direction and the z vector the up direction,
            // both with x and y swapped like the eye.
            gluLookAt(ey, ex, ez, ey + LookVect.yy, ex + LookVect.yx, ez + LookVect.yz, LookVect.zy,
                      LookVect.zx, LookVect.zz);
        }
    }
    // A selection pass narrows the projection to the pick area and an offscreen picture has its
    // own size; either one stored here would send later picks to wrong places.
    if (!Offscreen && !GLPanel->SelectionMode()) {
        // Picks and the bird-view grab unproject through this frame's view.
        glGetDoublev(GL_MODELVIEW_MATRIX, FFrameView.ModelView);
        glGetDoublev(GL_PROJECTION_MATRIX, FFrameView.Projection);
        glGetIntegerv(GL_VIEWPORT, FFrameView.Viewport);
        FFrameView.Valid = FFrameView.Viewport[2] > 0 && FFrameView.Viewport[3] > 0;
    }
    // OpenGL transforms a light's position by the modelview matrix current at the call, so this
    // has to follow the camera set-up.
    SetFrameLightPositions(FSwitches.DrawType);
    DrawFrameLists(FSwitches, Hooks.CallLists, Hooks.ClassLighting);
    if (DriveFlg && bird && !FViewerMode)
        DrawBirdViewMarker(ex, ey, ez);
}

void TTeskRD00Form::DrawBirdViewMarker(double ex, double ey, double ez) {
    // The eye's position in cyan, unlit and untextured.
    glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glPointSize(5.0f);
    glColor3f(0.0f, 1.0f, 1.0f);
    glBegin(GL_POINTS);
    glVertex3d(ey, ex, ez + 0.5);
    glEnd();
    glPopAttrib();
}

bool TTeskRD00Form::BirdView() const {
    return FAPEDATA && FAPEDATA->Option().BirdView;
}

bool TTeskRD00Form::PickObject(double X, double Y, TPickHit& Hit) {
    Hit = {};
    if (!GLPanel->isValid())
        return false;
    // A selection record takes three words plus its names, so 512 words hold 128 hits of one name
    // each.
    std::vector<GLuint> buf(512);
    int hits = 0;
    {
        TFpuGuard fpu;
        GLPanel->SetOrthographic(FViewerMode);
        hits = GLPanel->Selection(static_cast<int>(X), static_cast<int>(Y), buf.data(),
                                  static_cast<int>(buf.size()));
    }
    Hit = NearestPickHit(buf.data(), static_cast<int>(buf.size()), hits);
    return Hit.Hit;
}

bool TTeskRD00Form::UnProjectPoint(double X, double Y, double Depth, TPickPoint& P) const {
    if (!FFrameView.Valid)
        return false;
    const int* vp = FFrameView.Viewport;
    double ox = 0, oy = 0, oz = 0;
    // Window Y counts down from the top and OpenGL's counts up from the bottom: in a viewport 600
    // high, Y = 0 becomes 600.
    if (gluUnProject(X, vp[3] - Y, Depth, FFrameView.ModelView, FFrameView.Projection, vp, &ox, &oy, &oz) !=
        GL_TRUE)
        return false;
    // OpenGL y is the survey X, x the survey Y.
    P.X = oy + FRoad3DOrgPoint.dX;
    P.Y = ox + FRoad3DOrgPoint.dY;
    P.Z = oz + FRoad3DOrgPoint.dZ;
    return true;
}

} // namespace kel
