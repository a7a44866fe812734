/*
 * Supplies the Qt dialogs behind the factory table and registers them in one call. The drive, plan
 * and coordinates dialogs are adapters: each creates a form as a child of the road window, keeps a
 * plain pointer to it and forwards the interface calls. The other entries are lambdas that mostly
 * run a modal form on the stack and carry its result back to the window or scene. Small host
 * objects and callbacks give the forms what they need from the window, so the window and its scene
 * must outlive them.
 */
#include "viewer/roadview/ui/StandardDialogs.h"

#include "viewer/roadview/BigBitmap.h"
#include "viewer/roadview/ui/RoadOutput.h"
#include "viewer/roadview/ui/RoadViewDialogs.h"
#include "viewer/roadview/ui/TeskRD00Form.h"

#include "viewer/dialogs/CommonProcs.h"
#include "viewer/dialogs/DisplayDataEdit.h"
#include "viewer/dialogs/DriveSettingsScene.h"
#include "viewer/dialogs/GenkyoListEdit.h"
#include "viewer/dialogs/MasterPages.h"
#include "viewer/dialogs/PlanRoutes.h"
#include "viewer/dialogs/ui/ColorForms.h"
#include "viewer/dialogs/ui/DisplayDataForm.h"
#include "viewer/dialogs/ui/DriveSettingsForm.h"
#include "viewer/dialogs/ui/FormHelpers.h"
#include "viewer/dialogs/ui/MasterSettingsForms.h"
#include "viewer/dialogs/ui/PlanViewForm.h"
#include "viewer/dialogs/ui/SmallForms.h"
#include "viewer/dialogs/ui/ViewPointForms.h"
#include "viewer/dialogs/ui/ViewPointSceneRoutes.h"
#include "viewer/railmodel/RailwayServices.h"
#include "viewer/roadmodel/DriveIcList.h"
#include "viewer/roadmodel/DriveRoute.h"
#include "viewer/roadmodel/PlanLibrary.h"
#include "viewer/scene/PlanReload.h"
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/scene3d/RDMST.h"
#include "viewer/util/RoadHelp.h"

#include "core/base/ProjectLib.h"
#include "core/base/ScopedSetter.h"
#include "engine/controls/HelpFile.h"

#include <QFileDialog>

#include <algorithm>
#include <cstring>
#include <optional>

namespace kel {

namespace {

// What the window offers the dialogs.
class TWindowProcs : public ICommonProcs {
public:
    // Holds a plain reference, so the window must outlive this object and each form that was given
    // its address.
    explicit TWindowProcs(TTeskRD00Form& W) : FWindow(W) {}
    bool IsDriveing() const override { return FWindow.IsDriveing(); }
    TViewPoint GetVP() const override { return FWindow.GetVP(); }
    void SetVP(const TViewPoint& VP) override { FWindow.SetVP(VP); }
    bool IsRoadMode() const override { return FWindow.IsRoadMode(); }
    void ShowHelp(std::int32_t Topic) override { HelpFileCommand(GetRoadHelpFile(), HELP_CONTEXT, Topic); }

private:
    TTeskRD00Form& FWindow;
};

// Routes added in the display data dialog load their design data from the
// project's files with the scene's services.
class TSceneRouteLoader : public IRDRouteInfoLoader {
public:
    explicit TSceneRouteLoader(TTeskAPE& Scene) : FScene(Scene) {}
    bool LoadAlignment(TRDRouteInfo& Route, TDataFileCtl* Ctl) override {
        // The services go in before the load, which builds the route with them; the order matters
        // in LoadFromRvinData as well.
        Route.SetServices(FScene.RouteList()->RouteServices());
        return Route.LoadFromDataFileCtl(Ctl);
    }
    void LoadDesignData(TRDRouteInfo&) override {}
    bool LoadFromRvinData(TRDRouteInfo& Route, TDataFileCtl* Ctl, const TDriveRoute& R,
                          const std::string& Name) override {
        Route.SetServices(FScene.RouteList()->RouteServices());
        return Route.LoadFromRvinData(Ctl, R, Name);
    }
    TDataFileCtl* GetProjectFileDataCtl(const std::string& FileName) override {
        // The kel:: prefix is needed: without it the name finds this member function first and the
        // call recurses without end.
        return kel::GetProjectFileDataCtl(FileName);
    }

private:
    TTeskAPE& FScene;
};

// What Apply of the display data dialog asks of the window.
class TDisplayDataWindow : public IDisplayDataWindow {
public:
    // W may be null when the dialog's parent is not a road viewer window. The window calls then do
    // nothing and the queries give false or a default viewpoint, while FRefresh still runs if one
    // was given.
    TDisplayDataWindow(TTeskRD00Form* W, std::function<void()> Refresh)
        : FWindow(W), FRefresh(std::move(Refresh)) {}
    bool HasInterchangeOption() const override { return FWindow && FWindow->CheckOP(TRoadOpFunc::rfIC); }
    void RecreateRoutes(const std::vector<int>& Routes, bool AllRoutes) override {
        if (!FWindow)
            return;
        // With AllRoutes set the index list is ignored and the whole scene is rebuilt; otherwise
        // only the routes listed are.
        if (AllRoutes)
            FWindow->RecreateObj(true);
        else
            FWindow->RecreateRoutes(Routes);
    }
    void DoUpdateRouteList() override {
        if (FRefresh)
            FRefresh();
    }
    void InitViewPoint(int Index) override {
        if (FWindow)
            FWindow->InitViewPoint(Index, 0);
    }
    TViewPoint GetVP() const override { return FWindow ? FWindow->GetVP() : TViewPoint{}; }
    void SetVP(const TViewPoint& VP) override {
        if (FWindow)
            FWindow->SetVP(VP);
    }
    void GLRepaint() override {
        if (FWindow)
            FWindow->GLRepaint();
    }

private:
    TTeskRD00Form* FWindow;
    std::function<void()> FRefresh;
};

// The project's data file chosen through a file dialog: alignments (kind 2)
// or drawings (any other kind).
TDataFileCtl* ChooseProjectFile(QWidget* Parent, const std::string& Title, std::int32_t Kind) {
    const QString filter = Kind == 2 ? Q("線形データ (*.ARA *.ara)") : Q("図面 (*.dov *.DOV)");
    const QString file = QFileDialog::getOpenFileName(Parent, Q(Title), QString(), filter);
    // Cancelling the file dialog gives an empty name and so null, without asking the project
    // library at all.
    return file.isEmpty() ? nullptr : GetProjectFileDataCtl(U(file));
}

// The plan view window over the window's scene and drive.
class TPlanViewAdapter : public IPlanViewForm {
public:
    // The form is a child of the window and is not deleted here. Its view gets the address of
    // FProcs, so the adapter has to stay in place for as long as the form uses it.
    explicit TPlanViewAdapter(TTeskRD00Form& W) : FWindow(W), FProcs(W), FForm(new TTeskRD13Form(&W)) {
        FForm->View.SetCommonProcs(&FProcs);
        FForm->View.CanChangeVp = true;
    }
    void RouteListChanged() override {
        if (TTeskAPE* doc = FWindow.APEDATA())
            FForm->UpdateRouteList(MakePlanRoutes(*doc->RouteList()), {});
    }
    void UpdateDriveData(const TDriveRouteList* Path) override {
        // The view must have the new path before the form updates from it.
        FForm->View.SetDriveData(Path);
        FForm->UpdateDriveData();
    }
    void RedrawRoutes() override { FForm->DrawRoute(); }
    void ShowForm() override {
        FForm->show();
        FForm->raise();
        // The keys go to the window shown (Escape closes it).
        FForm->activateWindow();
    }
    bool IsShown() const override { return FForm->isVisible(); }
    bool DrawInset(gdi::TBitmap& Inset) override {
        auto dc = MakeBitmapDevice(Inset);
        if (!dc)
            return false;
        // The viewpoint marker is drawn filled for the drawing.
        const bool fill = FForm->View.FillVp;
        FForm->View.FillVp = true;
        FForm->DrawImageCanvas(*dc, Inset.Width(), Inset.Height());
        // The flag goes back to its earlier value, so drawing a movie inset leaves the marker
        // style of the plan window on screen unchanged.
        FForm->View.FillVp = fill;
        return true;
    }

private:
    TTeskRD00Form& FWindow;
    TWindowProcs FProcs;
    TTeskRD13Form* FForm; // owned by the window as its child
};

// The coordinates dialog over the window's scene routes.
class TChgViewPointAdapter : public IChgViewPointForm {
public:
    // The window must already have its scene, as the route list is taken from it here. The form
    // receives the addresses of FRoutes and FProcs, which is why both are declared before FForm
    // and are built first.
    explicit TChgViewPointAdapter(TTeskRD00Form& W)
        : FProcs(W), FRoutes(*W.APEDATA()->RouteList()), FForm(new TTeskRD17Form(&W, &FRoutes, &FProcs)) {
        FForm->UpdateRouteList();
    }
    void InitDisp() override { FForm->InitDisp(); }
    void ShowForm() override {
        FForm->show();
        FForm->raise();
        // The keys go to the window shown (Escape closes it).
        FForm->activateWindow();
    }
    void HideForm() override { FForm->hide(); }
    void RouteListChanged() override { FForm->UpdateRouteList(); }

private:
    TWindowProcs FProcs;
    TSceneViewPointRoutes FRoutes;
    TTeskRD17Form* FForm; // owned by the window as its child
};

// The drive settings dialog over the window's scene routes.
class TDriveSetupAdapter : public IDriveSetupDialog {
public:
    // Members are built in the order they are declared: FForm comes last because its constructor
    // takes FRoutes by reference and the callbacks that Host() returns. Like the coordinates
    // adapter, this one needs the scene to exist already.
    explicit TDriveSetupAdapter(TTeskRD00Form& W)
        : FWindow(W), FProcs(W), FRoutes(*W.APEDATA()->RouteList()),
          FForm(new TTeskRD11Form(&W, FRoutes, Host())) {
        FForm->HorzForm->View.SetCommonProcs(&FProcs);
    }
    void Init(bool DriveIc, bool RoadMode) override { FForm->InitForm(DriveIc, RoadMode); }
    void RouteListChanged() override {
        // Both lists come from the same scene route list and are refreshed together, so the plan
        // and the route choice agree; the scene's DriveIndex is passed on for the choice.
        FForm->HorzForm->UpdateRouteList(MakePlanRoutes(*FWindow.APEDATA()->RouteList()), {});
        FForm->UpDateList(FWindow.APEDATA()->Option().DriveIndex);
    }
    void SetViewerMode(bool v) override { FForm->FViewerMode = v; }
    TResult Execute() override {
        // Every drive command chooses its partner afresh.
        FForm->InitSubForm();
        // Without this reset, GetSubForm could return a window picked in an earlier run, which may
        // have been closed since.
        FSubForm = nullptr;
        const int r = FForm->exec();
        // The form ends with QDialog::Accepted (1) for a drive and with 6 for a movie. Every other
        // code, including the 0 of a closed or rejected dialog, counts as a cancel.
        return r == QDialog::Accepted ? drDrive : r == 6 ? drMovie : drCancel;
    }
    int GetSelectIndex() const override { return FForm->SelectIndex(); }
    bool GetIsDrivePause() const override { return FForm->IsDrivePause(); }
    int GetPauseIndex() const override { return FForm->FDrivePauseIdx; }
    bool GetDriveIC() const override { return FForm->DriveIC(); }
    bool GetDrive2Screen() const override { return FForm->Drive2Screen(); }
    // The partner chosen with the dialog's own choice, while driving together is on.
    TTeskRD00Form* GetSubForm() const override { return FForm->Drive2Screen() ? FSubForm : nullptr; }
    int GetScreenDivIdx() const override { return FForm->FDivIdx; }
    std::string GetMovieFileName() const override { return FForm->FSaveFileName; }
    bool GetDriveIcFlag() const override { return FForm->DriveIC(); }
    TTeskRD11Form* Form() const { return FForm; }

private:
    // Runs while the constructor is still initialising, before FForm has a value. The callbacks
    // capture only this and read the members when they are called, so nothing in the body itself
    // may use FForm.
    TDriveSettingsHost Host() {
        TDriveSettingsHost h;
        // "動画保存": the window's movie dialog; the drive then records.
        h.SaveMovieDlg = [this]() -> std::optional<std::string> {
            // No value is returned both when the window has no output object and when the movie
            // dialog is cancelled, so the form cannot tell the two apart.
            TRoadOutput* out = RoadOutputOf(FWindow);
            std::string name;
            if (out && out->SaveMovieDlg(name))
                return name;
            return std::nullopt;
        };
        // The preview: the drive path the window would drive.
        h.MakeDrivePath = [this](std::int32_t Pos, bool Interchange) -> std::unique_ptr<TDriveRouteList> {
            TRDRouteData* r = FRoutes.RouteData(Pos);
            // Null means no preview: either there is no route at that position or the window has
            // no drive geometry yet.
            if (!r || !FWindow.DriveGeometry)
                return nullptr;
            // The path gets a plain pointer to the geometry, which the window goes on owning; the
            // path must not be used after the window has dropped it.
            auto p = std::make_unique<TDriveRouteList>(FWindow.DriveGeometry.get());
            // The interchange path needs both the switch and a non-empty list. With Interchange
            // true but a list of 0 entries, the path falls back to the single route, started from
            // its own drive settings.
            if (Interchange && r->DriveIcList() && r->DriveIcList()->Count() > 0)
                p->MakeDriveIcData(*r->DriveIcList());
            else
                p->MakeDriveOneData(*r, DriveInfoForStart(*r->DriveInfo()));
            return p;
        };
        // The partner: one of the window's registered road viewer windows.
        h.SelectSubForm = [this](std::string& Name, std::int32_t& Division) {
            TTeskRD00Form* sub = nullptr;
            int div = 0;
            // Leaving early keeps FSubForm as it was, so a cancelled second choice does not lose
            // the partner picked before it in the same run.
            if (!FWindow.SelectSubForm(sub, div) || !sub)
                return false;
            FSubForm = sub;
            Name = sub->GetDataName();
            Division = div;
            return true;
        };
        return h;
    }
    TTeskRD00Form& FWindow;
    TWindowProcs FProcs;
    TSceneDriveRoutes FRoutes;
    TTeskRD00Form* FSubForm = nullptr;
    TTeskRD11Form* FForm; // owned by the window as its child
};

} // namespace

std::unique_ptr<IDriveSetupDialog> MakeDriveSetupDialog(TTeskRD00Form& Owner) {
    return std::make_unique<TDriveSetupAdapter>(Owner);
}

void InstallStandardRoadViewDialogs() {
    // Works on a copy of the current table, so an entry that is not assigned below keeps the
    // factory it had.
    TRoadViewDialogs d = RoadViewDialogs();
    d.ViewPointName = [](QWidget* Parent) { return MakeViewPointNameDialog(Parent); };
    d.AddPause = [](QWidget* Parent, TDriveInfo& Settings, int RouteIdx, double Sta) {
        TTeskRD1GForm f(Parent);
        // The pause is added by the callback while the form is still open, and the return value
        // only reports how the form was closed. The callback holds Settings by reference, which is
        // sound because exec() returns before this function does.
        f.Init(Settings.PauseInfoList.size(), RouteIdx, Sta,
               [&](const TDrivePauseInfo& P) { Settings.PauseInfoList.push_back(P); });
        return f.exec() == QDialog::Accepted;
    };
    d.SubForm = [](QWidget* Parent, const std::vector<std::string>& Names, int& Chosen, int& Division) {
        // The dialog takes std::int32_t references, so the int values pass through copies. They
        // are written back on cancel too; callers should go by the returned flag.
        std::int32_t c = Chosen, v = Division;
        const bool ok = SelectPartnerWindow(Parent, Names, c, v);
        Chosen = c;
        Division = v;
        return ok;
    };
    d.ViewSettings = [](QWidget* Parent, double& AngleOfView, int& VisibilityLength) {
        std::int32_t v = VisibilityLength;
        const bool ok = ShowViewSettings(Parent, AngleOfView, v);
        VisibilityLength = v;
        return ok;
    };
    d.KeyHelp = [](QWidget* Parent, bool ViewerMode) {
        // Modeless, so the form has to outlive this call: it is made on the heap and deletes
        // itself when closed. Each call opens another window.
        auto* f = new TTeskRD03Form(Parent, ViewerMode);
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->show();
    };
    d.CommonColor = [](QWidget* Parent, bool RoadMode, TTeskAPE& Scene) {
        return ExecuteColorSettingsDialog(Parent, RoadMode, Scene);
    };
    d.SlopeSpec = [](QWidget* Parent, int Proposed) {
        std::int32_t k = Proposed;
        // Cancel becomes 0, which is outside 1 to 3 and so reads as no format.
        return ChooseSlopeDataSpec(Parent, k) ? static_cast<int>(k) : 0;
    };
    // The list dialog edits a copy of the scene's viewpoints, taken back
    // when anything differs.
    d.ViewPointList = [](QWidget* Parent, TTeskAPE& Scene) {
        auto& vps = Scene.VPList();
        TViewPointList list;
        for (const auto& [name, vp] : vps)
            list.Add(name, vp);
        {
            TTeskRD16Form f(Parent, list);
            // The result of exec() is not looked at: edits count however the dialog was closed,
            // and the comparison below decides whether anything changed.
            f.exec();
        }
        std::vector<std::pair<std::string, TViewPoint>> back;
        for (std::int32_t i = 0; i < list.Count(); ++i)
            back.emplace_back(list.GetName(i), list.GetViewPoint(i));
        // The sizes are compared first because std::equal takes its length from back alone and
        // would run past a shorter vps. Order counts as well: swapping two of three viewpoints
        // leaves the size at 3, but the first moved pair differs and the list is reported as
        // changed.
        const bool changed =
            back.size() != vps.size() ||
            !std::equal(back.begin(), back.end(), vps.begin(), [](const auto& a, const auto& b) {
                return a.first == b.first && std::memcmp(&a.second, &b.second, sizeof a.second) == 0;
            });
        if (changed)
            vps = std::move(back);
        return changed;
    };
    // The user's master is edited; on OK each scene master takes over the
    // entries that matched the user's entries when the dialog opened.
    d.MasterSettings = [](QWidget* Parent, const std::vector<TTeskAPE*>& Scenes) {
        TRDMST user;
        if (TRDMST::ExistMstFile())
            user.LoadFromFile(std::string());
        // The matches must be noted before the dialog changes user, since afterwards an edited
        // entry would no longer equal the scene's. Each scene gets a slot, even a null one, to
        // keep the indices in step: for scenes A, null, B the matches of B are at index 2 in both
        // loops.
        std::vector<std::vector<TMstEntryMatch>> matches;
        for (TTeskAPE* s : Scenes)
            matches.push_back(s && s->RDMST() ? NoteMasterMatches(user, *s->RDMST())
                                              : std::vector<TMstEntryMatch>{});
        TMstEditOrigins origins;
        // A cancel returns here, before any scene master has been touched.
        if (!EditRoadMaster(Parent, user, {}, &origins))
            return false;
        for (std::size_t i = 0; i < Scenes.size(); ++i)
            if (Scenes[i] && Scenes[i]->RDMST())
                CarryMasterEdits(user, origins, matches[i], *Scenes[i]->RDMST());
        return true;
    };
    d.DisplayData = [](QWidget* Parent, TTeskAPE& Scene, bool Driving, std::function<void()> Refresh) {
        // Null when the parent is not a road viewer window. The dialog still opens then, in road
        // mode, without the interchange option, the common procedures or the link update.
        auto* window = dynamic_cast<TTeskRD00Form*>(Parent);
        TSceneRouteLoader loader(Scene);
        TDisplayDataEdit edit(Scene, &loader);
        // Refresh is moved into procs and is empty from here on; the form reaches it through
        // DoUpdateRouteList.
        TDisplayDataWindow procs(window, std::move(Refresh));
        TDisplayDataHost host;
        host.SelectDataFile = [Parent](const std::string& Title, std::int32_t Kind) {
            return ChooseProjectFile(Parent, Title, Kind);
        };
        host.Warn = [](const std::string& Text, const std::string& Caption) { ShowError(Text, Caption); };
        host.Ask = [](const std::string& Text, const std::string& Caption) {
            return AskYesNo(Text, Caption);
        };
        host.GrantIC = procs.HasInterchangeOption();
        host.EditLock = Driving;
        // The routes' tracks, from the rail lists they hold.
        static TRDTrackNames tracks;
        host.Tracks = &tracks;
        host.SelectPlanFile = [Parent]() -> std::string {
            const QString f = QFileDialog::getOpenFileName(Parent, Q("線形検討データ選択"), QString(),
                                                           Q("線形検討データ・線形データ (*)"));
            return U(f);
        };
        host.DataFileOf = [](const std::string& File) -> TDataFileCtl* {
            try {
                return GetProjectFileDataCtl(File);
            } catch (const std::exception&) {
                return nullptr; // the project library is not there
            }
        };
        // Scene is captured by reference and window as a pointer. Both last long enough because
        // the host is moved into the form, which ends inside this call.
        host.ChoosePlan = [window, &Scene](TDisplayDataEdit& Edit, const std::string& File,
                                           std::string& Warning) {
            // The plan library is outside: without it no interface, and only
            // the plan file's name is taken.
            pln::IPlanInterfaceBase* intf = nullptr;
            if (LoadPlanLibrary(false))
                CreatePlanArgInterface(intf, File);
            // Declared after the interface is created, so that it is freed on each way out, once
            // ChoosePlan has finished with it. The pointer is captured by reference.
            const TScopeRestore release([&p = intf] { FreePlanArgInterface(p); });
            TDisplayDataEdit::TPlanChoiceHost h;
            // Without a window this is false, which agrees with the form being opened in road mode
            // in that case.
            h.RailwayHost = window && !window->IsRoadMode();
            h.DataFileCtl = [&Scene](const std::string& f) -> TDataFileCtl* {
                try {
                    return Scene.Drawings().GetProjectFileDataCtl(f);
                } catch (const std::exception&) {
                    return nullptr; // the project library is not there
                }
            };
            if (window)
                h.UpdateLinks = [window, &Scene] {
                    UpdateLinkApt3DShown(window, Scene, window->PlanLinks, window->DmyDataFileCtl());
                };
            return Edit.ChoosePlan(File, intf, h, Warning);
        };
        // Filled only when there is a window, since TWindowProcs needs a reference to one. It
        // stands before the form, so it is destroyed after it and the pointer in host stays good.
        std::optional<TWindowProcs> common;
        if (window) {
            common.emplace(*window);
            host.CommonProcs = &*common;
        }
        // The scene's existing-ground objects, where the CAD output made them.
        std::unique_ptr<IGenkyoListEdit> genkyo;
        // The cast gives null both for a scene without such an object and for one that offers no
        // list editing; host.Genkyo is then null. The editor is owned here and lives until the
        // form is gone.
        if (auto* source = dynamic_cast<IGenkyoListEditSource*>(Scene.Genkyo()))
            genkyo = source->MakeGenkyoListEdit();
        host.Genkyo = genkyo.get();
        // The form comes last because it refers to edit, procs and the objects host points to;
        // locals are destroyed in reverse order, so it goes first. host has been moved from and
        // must not be used below.
        TTeskRD10Form f(Parent, edit, procs, window ? window->IsRoadMode() : true, std::move(host));
        f.exec();
    };
    d.DriveSetup = [](TTeskRD00Form& Owner) { return MakeDriveSetupDialog(Owner); };
    d.ChgViewPoint = [](TTeskRD00Form& Owner) -> std::unique_ptr<IChgViewPointForm> {
        return std::make_unique<TChgViewPointAdapter>(Owner);
    };
    d.PlanView = [](TTeskRD00Form& Owner) -> std::unique_ptr<IPlanViewForm> {
        return std::make_unique<TPlanViewAdapter>(Owner);
    };
    // Only this call makes the new factories visible, all of them at once.
    SetRoadViewDialogs(std::move(d));
}

} // namespace kel
