// The road window's viewpoint movement under the keys, the wheel and the mouse.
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

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
namespace kel {

using namespace roadform;

// ---- viewpoint movement

void TTeskRD00Form::MoveVP(TMoveAction Action, double MovePitch) {
    if (DriveFlg && !FDrivePause)
        return;
    UpdateEyeAxis();
    if (FViewerMode) {
        if (StepFreeView(FVMCtrl, Action))
            GLRepaint();
        return;
    }
    StepViewPoint(FCurVP, Action, MovePitch, BirdView());
    DispVp();
    GLRepaint();
}

void TTeskRD00Form::itmMoveClick(QAction* Sender) {
    static const std::pair<const char*, TMoveAction> items[] = {
        {"itmMoveFront", maFront},
        {"itmMoveBack", maBack},
        {"itmMoveLeft", maLeft},
        {"itmMoveRight", maRight},
        {"itmMoveUp", maUp},
        {"itmMoveDown", maDown},
        {"itmMoveTurnLeft", maTurnLeft},
        {"itmMoveTurnRight", maTurnRight},
        {"itmMoveTurnUp", maTurnUp},
        {"itmMoveTurnDown", maTurnDown},
    };
    if (!Sender)
        return;
    for (const auto& [name, action] : items)
        if (Sender->objectName() == QLatin1String(name)) {
            MoveVP(action, 1.0);
            return;
        }
}

void TTeskRD00Form::SetVP(const TViewPoint& VP) {
    FCurVP = VP;
    GLRepaint();
}

void TTeskRD00Form::btnInitViewClick() {
    RestoreFreeView(FVMCtrl, FInitView);
    GLRepaint();
}

void TTeskRD00Form::RecheckDragState(Qt::KeyboardModifiers Mods) {
    const bool c = Mods & Qt::ControlModifier, s = Mods & Qt::ShiftModifier;
    if (c != FCtrl || s != FShift) {
        const QPoint p = GLPanel->mapFromGlobal(QCursor::pos());
        RecordDragState(p.x(), p.y(), Mods);
    }
}

bool TTeskRD00Form::FormKeyDown(int QtKey, Qt::KeyboardModifiers Mods) {
    CancelHint();
    if (FDrag) {
        RecheckDragState(Mods);
        return true;
    }
    if (DriveFlg)
        return DriveKeyDown(QtKey, Mods);
    const std::uint16_t vk = VirtualKeyOf(QtKey);
    if (!vk)
        return false;
    const auto a = KeyMoveAction(vk, ShiftStateOf(Mods));
    if (!a)
        return false;
    MoveVP(*a, 1.0);
    return true;
}

void TTeskRD00Form::keyPressEvent(QKeyEvent* e) {
    if (!e->isAutoRepeat() && std::find(FKeysDown.begin(), FKeysDown.end(), e->key()) == FKeysDown.end())
        FKeysDown.push_back(e->key());
    if (FormKeyDown(e->key(), e->modifiers()))
        return;
    // Characters typed into the window: the hidden word and the debug chord.
    const QString text = e->text();
    if (!text.isEmpty() && !FViewerMode) {
        const bool chord = (e->modifiers() & Qt::ShiftModifier) && (e->modifiers() & Qt::ControlModifier) &&
                           std::count(FKeysDown.begin(), FKeysDown.end(), Qt::Key_K) &&
                           std::count(FKeysDown.begin(), FKeysDown.end(), Qt::Key_L);
        bool rebuild = false;
        for (const char32_t c : text.toUcs4())
            rebuild |= FHidden.KeyPress(c, chord);
        if (FHidden.DebugMode())
            FRoadOpFunc |= OpBit(TRoadOpFunc::rfDebug);
        else
            FRoadOpFunc &= static_cast<TRoadOpFuncs>(~OpBit(TRoadOpFunc::rfDebug));
        if (rebuild)
            RecreateObj(false);
        UpdateToolButton();
        UpdateCaption();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void TTeskRD00Form::keyReleaseEvent(QKeyEvent* e) {
    if (!e->isAutoRepeat())
        std::erase(FKeysDown, e->key());
    if (FDrag)
        RecheckDragState(e->modifiers());
    QMainWindow::keyReleaseEvent(e);
}

bool TTeskRD00Form::FormMouseWheel(QWheelEvent* e) {
    const QPointF pos = e->position() * GLPanel->devicePixelRatioF();
    const int delta = e->angleDelta().y();
    if (FViewerMode) {
        // One zoom step per notch of the wheel; no vertical movement (a
        // sideways scroll, a gesture) is no step.
        if (pos.x() < 0 || pos.y() < 0 || pos.x() >= GLPanel->ClientWidth() ||
            pos.y() >= GLPanel->ClientHeight())
            return true;
        const int n = FWheel.Add(delta);
        bool changed = false;
        for (int i = 0; i < std::abs(n); ++i) {
            if (!FVMCtrl.ChgZoomFactWheel(n > 0 ? 1 : -1, static_cast<int>(pos.x()),
                                          static_cast<int>(pos.y())))
                break;
            changed = true;
        }
        if (changed)
            GLRepaint();
        return true;
    }
    CancelHint();
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= GLPanel->ClientWidth() || pos.y() >= GLPanel->ClientHeight())
        return false;
    // Whole notches only: no vertical movement is no step, and parts of a
    // notch from high-resolution wheels add up to one.
    const int n = FWheel.Add(delta);
    if (n == 0)
        return true;
    const Qt::KeyboardModifiers m = e->modifiers();
    if (DriveFlg) {
        // A paused drive proceeds (up) or returns (down).
        if (!FDrivePause)
            return true;
        if (n > 0)
            FDrive->RequestProceed(m & Qt::ShiftModifier, m & Qt::ControlModifier);
        else
            FDrive->RequestReturn(m & Qt::ShiftModifier, m & Qt::ControlModifier);
        UpdateToolButton();
        UpdateDriveTimer();
        return true;
    }
    const TMoveAction a = WheelMoveAction(n > 0 ? 1 : -1, ShiftStateOf(m));
    for (int i = 0; i < std::abs(n); ++i)
        MoveVP(a, 1.0);
    return true;
}

void TTeskRD00Form::RecordDragState(double x, double y, Qt::KeyboardModifiers Mods) {
    FCtrl = Mods & Qt::ControlModifier;
    FShift = Mods & Qt::ShiftModifier;
    // In bird view the drag grabs the object under the pointer at its depth.
    FHit = false;
    FStWZ = 1.0;
    if (BirdView()) {
        TPickHit hit;
        FHit = PickObject(x, y, hit);
        if (FHit)
            FStWZ = hit.Depth;
    }
    FStWX = x;
    FStWY = y;
    FStVP = FCurVP;
}

void TTeskRD00Form::PickMoveViewPoint(double x, double y, Qt::KeyboardModifiers Mods) {
    TPickHit hit;
    TPickPoint pt;
    if (!PickObject(x, y, hit) || !UnProjectPoint(x, y, hit.Depth, pt))
        return;
    const bool ctrl = Mods & Qt::ControlModifier, shift = Mods & Qt::ShiftModifier;
    std::string routeName, sta;
    const std::string* name = nullptr;
    const TRDRouteList& L = *FAPEDATA->RouteList();
    if (PickKind(hit.Name) == 1 && PickIndex(hit.Name) < L.Count()) {
        const TRDRoute* r = L.Items(PickIndex(hit.Name));
        routeName = r->Name();
        sta = PickStationText(r->Syu(), pt.X, pt.Y);
        name = &routeName;
    }
    std::string msg = PickPointText(name, sta, pt, ctrl);
    if (ctrl && shift)
        QGuiApplication::clipboard()->setText(QString::fromStdString(msg));
    msg += std::string("\r\n\r\n") + kPickMoveQuestion;
    if (dwaMessageDlgOwned(this, msg, mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
        return;
    MoveToPickPoint(FCurVP, pt, ctrl);
    DispVp();
    GLRepaint();
}

void TTeskRD00Form::GLPanelMouseDown(QMouseEvent* e, bool Double) {
    if (FDrag || (DriveFlg && !FDrivePause))
        return;
    const QPointF p = e->position() * GLPanel->devicePixelRatioF();
    if (FViewerMode) {
        if (Double && (e->button() == Qt::RightButton || e->button() == Qt::MiddleButton)) {
            btnInitViewClick();
            return;
        }
        FVMCtrl.StMouseDown(MouseButtonOf(e->button()),
                            ShiftStateOf(e->modifiers(), e->buttons()) | (Double ? ssDouble : 0),
                            static_cast<int>(p.x()), static_cast<int>(p.y()));
        return;
    }
    if (e->buttons() & Qt::RightButton) {
        RecordDragState(p.x(), p.y(), e->modifiers());
        FDragButtonOn = true;
    } else {
        FDragButtonOn = false;
        if (Double && e->button() != Qt::RightButton)
            PickMoveViewPoint(p.x(), p.y(), e->modifiers());
    }
}

void TTeskRD00Form::GLPanelMouseMove(QMouseEvent* e) {
    if (DriveFlg && !FDrivePause)
        return;
    const QPointF p = e->position() * GLPanel->devicePixelRatioF();
    if (FViewerMode) {
        FVMCtrl.MouseMove(ShiftStateOf(e->modifiers(), e->buttons()), static_cast<int>(p.x()),
                          static_cast<int>(p.y()));
        return;
    }
    const double dx = p.x() - FStWX, dy = p.y() - FStWY;
    if (FDragButtonOn) {
        const int drag = QApplication::startDragDistance();
        if (std::abs(dx) >= drag || std::abs(dy) >= drag) {
            FDrag = true;
            FDragButtonOn = false;
        }
    }
    if (!FDrag)
        return;
    const double fx = dx / std::max(1, GLPanel->ClientWidth());
    const double fy = dy / std::max(1, GLPanel->ClientHeight());
    const bool bird = BirdView();
    if (bird && !FCtrl) {
        // The grabbed point stays under the pointer; nothing grabbed, nothing moves.
        TPickPoint from, to;
        if (!FHit || !UnProjectPoint(FStWX, FStWY, FStWZ, from) || !UnProjectPoint(p.x(), p.y(), FStWZ, to))
            return;
        FCurVP = BirdGrabViewPoint(FStVP, from, to);
    } else {
        FCurVP = DragViewPoint(FStVP, FCurVP, fx, fy, FCtrl, FShift, bird);
    }
    DispVp();
    GLRepaint();
}

void TTeskRD00Form::GLPanelMouseUp(QMouseEvent* e) {
    const QPointF p = e->position() * GLPanel->devicePixelRatioF();
    if (FViewerMode) {
        FVMCtrl.EdMouseDown(MouseButtonOf(e->button()), ShiftStateOf(e->modifiers()), static_cast<int>(p.x()),
                            static_cast<int>(p.y()));
        return;
    }
    FDrag = false;
    FDragButtonOn = false;
}

bool TTeskRD00Form::eventFilter(QObject* o, QEvent* e) {
    if (o == GLPanel) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            GLPanelMouseDown(static_cast<QMouseEvent*>(e), false);
            return true;
        case QEvent::MouseButtonDblClick:
            GLPanelMouseDown(static_cast<QMouseEvent*>(e), true);
            return true;
        case QEvent::MouseMove:
            GLPanelMouseMove(static_cast<QMouseEvent*>(e));
            return true;
        case QEvent::MouseButtonRelease:
            GLPanelMouseUp(static_cast<QMouseEvent*>(e));
            return true;
        case QEvent::Wheel:
            return FormMouseWheel(static_cast<QWheelEvent*>(e));
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            return FormKeyDown(k->key(), k->modifiers());
        }
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

} // namespace kel
