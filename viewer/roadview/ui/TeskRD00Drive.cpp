// The road window's drive-through (its clock, timer, passes and keys) and its two-screen partner.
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

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
namespace kel {

using namespace roadform;

// ---- drive-through

void TTeskRD00Form::SetDriveClock(IMonotonicClock& Clock) {
    // The session is replaced whole, so the call has no effect during a drive. BeginDrive sets the
    // callbacks on the session for each drive, so a new one needs no copying.
    if (!FDrive->Driving())
        FDrive = std::make_unique<TDriveSession>(Clock);
}

// Brackets a stretch of time the drive must not count, such as an open dialog or a rebuild. Each
// call needs its MenuLoopExit, also on the way out of an exception.
void TTeskRD00Form::MenuLoopEnter() {
    CancelHint();
    FDrive->MenuLoopEnter();
}

void TTeskRD00Form::MenuLoopExit() {
    FDrive->MenuLoopExit();
}

void TTeskRD00Form::itmStartDriveClick(bool FromMenu) {
    FViewerMode = false; // left for good
    // One command serves both purposes: it starts a drive when none runs and otherwise pauses or
    // resumes the running one.
    if (!FDrive->Driving()) {
        DriveStart();
        return;
    }
    FDrive->TogglePause(FromMenu);
    // The timer's interval depends on the pause state just changed, and the partner's buttons are
    // refreshed along with this window's.
    UpdateDriveTimer();
    UpdateToolButton();
    if (FSubForm)
        FSubForm->UpdateToolButton();
}

void TTeskRD00Form::itmStopDriveClick() {
    if (FDrive->Driving()) {
        // This only asks the session to stop. The window's own clean-up is done in DriveEnded,
        // which the session calls through OnEnded.
        FDrive->RequestStop();
        GLRepaint();
    }
}

// Collects the settings, builds the route to drive and, with a partner, the partner's route, then
// either records a movie or hands both paths to BeginDrive. Without a registered settings dialog
// the drive starts at once with the stored route index.
void TTeskRD00Form::DriveStart() {
    TRDRouteList& L = *FAPEDATA->RouteList();
    if (L.Count() == 0 || FDrive->Driving())
        return;
    int idx = FAPEDATA->Option().DriveIndex;
    TTeskRD00Form* partner = nullptr;
    bool movie = false;
    if (DriveSetup) {
        DriveSetup->SetViewerMode(FViewerMode);
        MenuLoopEnter();
        const auto r = DriveSetup->Execute();
        MenuLoopExit();
        if (r == IDriveSetupDialog::drCancel)
            return;
        movie = r == IDriveSetupDialog::drMovie; // the drive is recorded instead of shown
        idx = DriveSetup->GetSelectIndex();
        // Stored in the document because AddPauseAt and PauseCount look the driven route up by
        // this index while the drive runs.
        FAPEDATA->Option().DriveIndex = idx;
        // The dialog may still hold a window that has closed since it was chosen. The registry
        // compares addresses only, so it can be asked before the pointer is used.
        if (DriveSetup->GetDrive2Screen() && IsRegisteredForm(DriveSetup->GetSubForm()))
            partner = DriveSetup->GetSubForm();
        FDrive->PreviewsOnePause = DriveSetup->GetIsDrivePause();
        FDrive->DrivesOverIC = DriveSetup->GetDriveIC();
    }
    FDriveEndAndClose = false;
    // A stored index can be out of date: with three routes, an index of 5 falls back to the first
    // route. The list is known not to be empty here.
    if (idx < 0 || idx >= L.Count())
        idx = 0;
    if (!DriveGeometry)
        return;
    TRDRoute* route = L.Items(idx);
    auto path = std::make_unique<TDriveRouteList>(DriveGeometry.get());
    ShowBusy("走行データ作成中");
    try {
        TDriveRouteChoice choice;
        choice.PreviewPause = FDrive->PreviewsOnePause;
        choice.PauseIdx = DriveSetup ? DriveSetup->GetPauseIndex() : -1;
        choice.OverIC = FDrive->DrivesOverIC;
        MakeDriveRoute(*path, *route, choice);
    } catch (...) {
        // The busy form has to go before the error leaves this function, or it would stay up
        // behind the message.
        HideBusy();
        throw;
    }
    HideBusy();
    std::unique_ptr<TDriveRouteList> partnerPath;
    // A partner without routes or drive geometry gets no path, and the drive then runs in this
    // window alone.
    if (partner && partner->DriveGeometry && partner->APEDATA()->RouteList()->Count() > 0) {
        TTeskAPE& pd = *partner->APEDATA();
        int pi = pd.Option().DriveIndex;
        if (pi < 0 || pi >= pd.RouteList()->Count())
            pi = 0;
        TRDRoute* pr = pd.RouteList()->Items(pi);
        partnerPath = std::make_unique<TDriveRouteList>(partner->DriveGeometry.get());
        // The partner drives its own route alone, with its own settings.
        MakeDriveRoute(*partnerPath, *pr, TDriveRouteChoice{});
        // The panels must be joined before BeginDrive, which takes the partner into the drive only
        // when FSubForm and its path are both there.
        ShowSubForm(partner, DriveSetup ? DriveSetup->GetScreenDivIdx() : 0);
    }
    if (movie) {
        // The recorder gets plain pointers; both paths stay owned here and are freed when this
        // function returns.
        if (TRoadOutput* out = RoadOutputOf(*this))
            out->RecordDrive(DriveSetup->GetMovieFileName(), *path, partnerPath ? partner : nullptr,
                             partnerPath.get());
        // A recording does not pass through BeginDrive and DriveEnded here, so the partner's panel
        // is given back at this point.
        RestoreSubForm();
        return;
    }
    BeginDrive(std::move(path), std::move(partnerPath));
}

// Only railway projects have interference lists; road mode and routes without a named data file
// give null.
TInterfereInfoList* TTeskRD00Form::InterfereOf(TRDRouteData* Route) {
    if (FRoadMode || !Route || !Route->DataFileCtl() || !Route->DataFileCtl()->lpName)
        return nullptr;
    return FRailProjects.InterfereOf(Utf16ToUtf8(Route->DataFileCtl()->lpName));
}

TMovieInterference TTeskRD00Form::PrepareRailInterference(bool NoStop) {
    TMovieInterference I;
    if (FRoadMode)
        return I;
    if (ISceneGenkyo* g = FAPEDATA->Genkyo())
        I.GenNames = g->CheckedNames();
    // Each route's list is prepared with the checked terrain names before the drive or movie uses
    // it, so the names have to be collected first.
    TRDRouteList& L = *FAPEDATA->RouteList();
    for (int i = 0; i < L.Count(); ++i)
        if (TInterfereInfoList* list = InterfereOf(L.Items(i)))
            PrepareInterference(*list, I.GenNames, NoStop);
    // The callback holds this window, so the returned value must not be used after the window is
    // gone.
    I.InterfereOf = [this](TRDRouteData* r) { return InterfereOf(r); };
    I.StaText = [](double v) { return QString::number(v, 'f', 3).toStdString(); };
    return I;
}

// Takes ownership of both paths and starts the drive. A missing path or a drive already running
// makes the call do nothing, and the paths given are then freed.
void TTeskRD00Form::BeginDrive(std::unique_ptr<TDriveRouteList> Path,
                               std::unique_ptr<TDriveRouteList> PartnerPath) {
    if (!Path || FDrive->Driving())
        return;
    FDrive->RailwayHost = !FRoadMode;
    if (!FRoadMode) {
        TMovieInterference I = PrepareRailInterference(Path->PreDriveInfo.NoStopInterfere);
        FDrive->GenNames = std::move(I.GenNames);
        FDrive->InterfereOf = std::move(I.InterfereOf);
    } else {
        // The session outlives a single drive, so anything an earlier one left is cleared.
        FDrive->GenNames.clear();
        FDrive->InterfereOf = nullptr;
    }
    FDrive->HasRvinRoute = FAPEDATA->RouteList()->IsExistRvinRoute();
    FDrive->ShowRate = [this](const std::string& t) { FStatus[1]->setText(QString::fromStdString(t)); };
    FDrive->Message = [this](const std::string& t) { dwaMessageDlgOwned(this, t, mtWarning, {mbOK}, 0); };
    FDrive->StationText = [](const TRDXYD& p) {
        return std::string("線形:") + (p.Route ? p.Route->Name() : std::string()) +
               ", 測点:" + QString::number(p.sta, 'f', 3).toStdString();
    };
    FDrive->AddPauseAt = [this](TRDRouteData*, std::int32_t RouteIdx, double Sta) {
        if (!RoadViewDialogs().AddPause)
            return;
        TRDRouteList& L = *FAPEDATA->RouteList();
        // The index is read when the pause is added, not when the drive starts, and is checked
        // again because the list may differ by then.
        const int idx = FAPEDATA->Option().DriveIndex;
        if (idx < 0 || idx >= L.Count())
            return;
        // The clock is held while the dialog is open, so the time spent in it does not move the
        // drive on.
        MenuLoopEnter();
        RoadViewDialogs().AddPause(this, *L.Items(idx)->DriveInfo(), RouteIdx, Sta);
        MenuLoopExit();
    };
    FDrive->PauseCount = [this] {
        TRDRouteList& L = *FAPEDATA->RouteList();
        const int idx = FAPEDATA->Option().DriveIndex;
        return idx >= 0 && idx < L.Count() ? static_cast<int>(L.Items(idx)->DriveInfo()->PauseInfoList.size())
                                           : 0;
    };
    FDrive->OnEnded = [this] { DriveEnded(); };
    IDriveWindow* partnerWin = nullptr;
    if (FSubForm && PartnerPath) {
        // The drive overwrites the partner's viewpoint; DriveEnded brings the saved one back.
        FSubForm->PushVP();
        partnerWin = FSubForm;
        // The partner shows the second screen: neither window is split.
        Path->DisableTwoScreen();
        PartnerPath->DisableTwoScreen();
    }
    // The plan view gets a plain pointer, taken before the path moves into the session. DriveEnded
    // passes null so that it does not keep the path beyond the drive.
    if (HorzForm)
        HorzForm->UpdateDriveData(Path.get());
    FDrive->Begin(std::move(Path), this, std::move(PartnerPath), partnerWin);
    // This sets DriveFlg, which painting and closing test, so it must follow Begin.
    UpdateToolButton();
    UpdateDriveTimer();
}

// To be called after whatever may start, pause or end the drive. An interval of 0 fires once per
// turn of the event loop; the 15 ms of a pause give at most about 66 passes a second.
void TTeskRD00Form::UpdateDriveTimer() {
    if (!FDrive->Driving()) {
        FDriveTimer->stop();
        return;
    }
    // Running: a frame on every pass of the loop; paused: the loop waits.
    FDriveTimer->start(FDrive->Paused() ? 15 : 0);
}

void TTeskRD00Form::DrivePass() {
    try {
        TFpuGuard fpu;
        FDrive->Pass();
    } catch (const std::exception& ex) {
        // The message box runs an event loop of its own, in which a live timer would start further
        // passes and stack up more boxes.
        FDriveTimer->stop();
        dwaMessageDlgOwned(this, ex.what(), mtError, {mbOK}, 0);
        return;
    }
    // The pass may have paused or resumed the drive, which changes the interval. If it ended the
    // drive, DriveEnded has already stopped the timer.
    if (FDrive->Driving())
        UpdateDriveTimer();
}

void TTeskRD00Form::DriveEnded() {
    FDriveTimer->stop();
    // The partner is put right while FSubForm still points to it; RestoreSubForm below clears that
    // pointer.
    if (FSubForm) {
        FSubForm->PopVP();
        FSubForm->UpdateToolButton();
        FSubForm->GLRepaint();
    }
    FStatus[2]->clear();
    if (HorzForm)
        HorzForm->UpdateDriveData(nullptr);
    FDriveFrame = {};
    UpdateToolButton();
    GLRepaint();
    RestoreSubForm();
    if (FDriveEndAndClose) {
        FDriveEndAndClose = false;
        // The session calls this function from within its own work, so the window closes on a
        // later turn of the event loop. By then DriveFlg is false and closeEvent goes on to the
        // question about saving.
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void TTeskRD00Form::ShowDriveFrame(const TDriveFrame& Frame) {
    // A frame that is not Ok is skipped, and the last good view stays on the screen.
    if (!Frame.Ok)
        return;
    FDriveFrame = Frame;
    // The drive moves the window's real viewpoint, so after the end the view stays at the last
    // place shown.
    FCurVP = Frame.VP;
    FStatus[2]->setText(QString::fromStdString(Frame.StatusText));
    DispVp();
    GLRepaint();
}

void TTeskRD00Form::DriveTurn(TMoveAction Action) {
    StepViewPoint(FCurVP, Action, 1.0, BirdView());
    GLRepaint();
}

bool TTeskRD00Form::DriveKeyDown(int QtKey, Qt::KeyboardModifiers Mods) {
    // Keys outside this table return false without touching the session, so that the caller can
    // handle them otherwise.
    TDriveKey k = TDriveKey::dkNone;
    switch (QtKey) {
    case Qt::Key_P:
        k = TDriveKey::dkP;
        break;
    case Qt::Key_Space:
        k = TDriveKey::dkSpace;
        break;
    case Qt::Key_Escape:
        k = TDriveKey::dkEscape;
        break;
    case Qt::Key_Up:
        k = TDriveKey::dkUp;
        break;
    case Qt::Key_Down:
        k = TDriveKey::dkDown;
        break;
    case Qt::Key_PageUp:
        k = TDriveKey::dkPageUp;
        break;
    case Qt::Key_PageDown:
        k = TDriveKey::dkPageDown;
        break;
    case Qt::Key_Home:
        k = TDriveKey::dkHome;
        break;
    case Qt::Key_End:
        k = TDriveKey::dkEnd;
        break;
    case Qt::Key_Left:
        k = TDriveKey::dkLeft;
        break;
    case Qt::Key_Right:
        k = TDriveKey::dkRight;
        break;
    case Qt::Key_S:
        k = TDriveKey::dkS;
        break;
    default:
        return false;
    }
    const bool used = FDrive->KeyDown(k, Mods & Qt::ShiftModifier, Mods & Qt::ControlModifier, FViewerMode);
    // A key can pause, resume or stop the drive, so buttons and timer are brought up to date
    // whatever the session returned.
    UpdateToolButton();
    UpdateDriveTimer();
    return used;
}

// ---- two-screen partner

bool TTeskRD00Form::SelectSubForm(TTeskRD00Form*& ASubForm, int& ADivIdx) {
    // Both results are cleared first, so a cancelled choice leaves null and -1.
    ASubForm = nullptr;
    ADivIdx = -1;
    std::vector<TTeskRD00Form*> forms;
    std::vector<std::string> names;
    for (int i = 0; i < GetFormCount(); ++i) {
        TTeskRD00Form* f = GetFormItem(i);
        // A window that already is a partner, or has one, is left out, so pairs never grow into
        // chains.
        if (f == this || f->IsDriveing() || f->FRequireForm || f->FSubForm)
            continue;
        // The two lists grow together, so the index chosen among the names also picks the window.
        forms.push_back(f);
        names.push_back(f->GetDataName());
    }
    int chosen = -1, div = 0;
    if (!RoadViewDialogs().SubForm || !RoadViewDialogs().SubForm(this, names, chosen, div) || chosen < 0 ||
        chosen >= static_cast<int>(forms.size()))
        return false;
    ASubForm = forms[static_cast<std::size_t>(chosen)];
    // The division index is kept within 0 to 3; a 7 would become 3.
    ADivIdx = std::clamp(div, 0, 3);
    return true;
}

void TTeskRD00Form::ShowSubForm(TTeskRD00Form* ASubForm, int ADivIdx) {
    // An earlier partner gets its panel back first, even when the new one is null, so a call with
    // null simply ends the pairing.
    RestoreSubForm();
    if (!ASubForm || ASubForm == this)
        return;
    FSubForm = ASubForm;
    // The back link marks the partner as lent: SelectSubForm skips it, and FormClose uses it to
    // get the panel back.
    ASubForm->FRequireForm = this;
    FScreenDivIdx = ADivIdx;
    ASubForm->hide();
    // Both panels leave their layouts because AlignSubForm places them by hand; a layout would
    // stretch them over the whole canvas again.
    pnlCanvas->layout()->removeWidget(GLPanel);
    ASubForm->pnlCanvas->layout()->removeWidget(ASubForm->GLPanel);
    // With shared contexts the partner's display lists survive the move.
    ASubForm->GLPanel->setParent(pnlCanvas);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    ASubForm->GLPanel->show();
    AlignSubForm();
}

void TTeskRD00Form::AlignSubForm() {
    // Without a partner the layout sizes the panel. With one, resizeEvent calls this so that both
    // halves follow the window.
    if (!FSubForm)
        return;
    TPanelBounds own, partner;
    SubFormBounds(FScreenDivIdx, pnlCanvas->width(), pnlCanvas->height(), own, partner);
    GLPanel->setGeometry(own.Left, own.Top, own.Width, own.Height);
    FSubForm->GLPanel->setGeometry(partner.Left, partner.Top, partner.Width, partner.Height);
}

void TTeskRD00Form::RestoreSubForm() {
    if (!FSubForm)
        return;
    // Undoes ShowSubForm: each panel returns to its own canvas and layout, and the links are
    // cleared on both sides. The local pointer is needed because FSubForm is cleared before the
    // partner is shown.
    TTeskRD00Form* sub = FSubForm;
    sub->GLPanel->setParent(sub->pnlCanvas);
    sub->pnlCanvas->layout()->addWidget(sub->GLPanel);
    sub->GLPanel->show();
    pnlCanvas->layout()->addWidget(GLPanel);
    sub->FRequireForm = nullptr;
    FSubForm = nullptr;
    if (!sub->isVisible())
        sub->show();
    // Showing the partner again can put it on top, so this window is brought back to the front.
    raise();
}

} // namespace kel
