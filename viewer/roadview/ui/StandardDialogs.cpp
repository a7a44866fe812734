#include "viewer/roadview/ui/StandardDialogs.h"

#include "viewer/roadview/BigBitmap.h"
#include "viewer/roadview/ui/RoadOutput.h"
#include "viewer/roadview/ui/RoadViewDialogs.h"
#include "viewer/roadview/ui/TeskRD00Form.h"

#include "viewer/dialogs/CommonProcs.h"
#include "viewer/dialogs/DriveSettingsScene.h"
#include "viewer/dialogs/PlanRoutes.h"
#include "viewer/dialogs/ui/ColorForms.h"
#include "viewer/dialogs/ui/DriveSettingsForm.h"
#include "viewer/dialogs/ui/PlanViewForm.h"
#include "viewer/dialogs/ui/SmallForms.h"
#include "viewer/dialogs/ui/ViewPointForms.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/util/RoadHelp.h"

#include "engine/controls/HelpFile.h"


#include <algorithm>
#include <cstring>
#include <optional>

namespace kel {

namespace {

// What the window offers the dialogs.
class TWindowProcs : public ICommonProcs {
public:
    explicit TWindowProcs(TTeskRD00Form& W) : FWindow(W) {}
    bool IsDriveing() const override { return FWindow.IsDriveing(); }
    TViewPoint GetVP() const override { return FWindow.GetVP(); }
    void SetVP(const TViewPoint& VP) override { FWindow.SetVP(VP); }
    bool IsRoadMode() const override { return FWindow.IsRoadMode(); }
    void ShowHelp(std::int32_t Topic) override { HelpFileCommand(GetRoadHelpFile(), HELP_CONTEXT, Topic); }

private:
    TTeskRD00Form& FWindow;
};

// The plan view window over the window's scene and drive.
class TPlanViewAdapter : public IPlanViewForm {
public:
    explicit TPlanViewAdapter(TTeskRD00Form& W) : FWindow(W), FProcs(W), FForm(new TTeskRD13Form(&W)) {
        FForm->View.SetCommonProcs(&FProcs);
        FForm->View.CanChangeVp = true;
    }
    void RouteListChanged() override {
        if (TTeskAPE* doc = FWindow.APEDATA())
            FForm->UpdateRouteList(MakePlanRoutes(*doc->RouteList()), {});
    }
    void UpdateDriveData(const TDriveRouteList* Path) override {
        FForm->View.SetDriveData(Path);
        FForm->UpdateDriveData();
    }
    void RedrawRoutes() override { FForm->DrawRoute(); }
    void ShowForm() override {
        FForm->show();
        FForm->raise();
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
        FForm->View.FillVp = fill;
        return true;
    }

private:
    TTeskRD00Form& FWindow;
    TWindowProcs FProcs;
    TTeskRD13Form* FForm; // owned by the window as its child
};

// The drive settings dialog over the window's scene routes.
class TDriveSetupAdapter : public IDriveSetupDialog {
public:
    explicit TDriveSetupAdapter(TTeskRD00Form& W)
        : FWindow(W), FRoutes(*W.APEDATA()->RouteList()), FForm(new TTeskRD11Form(&W, FRoutes, Host(W))) {}
    void Init(bool DriveIc, bool RoadMode) override { FForm->InitForm(DriveIc, RoadMode); }
    void RouteListChanged() override { FForm->UpDateList(FWindow.APEDATA()->Option().DriveIndex); }
    void SetViewerMode(bool v) override { FForm->FViewerMode = v; }
    TResult Execute() override {
        const int r = FForm->exec();
        return r == QDialog::Accepted ? drDrive : r == 6 ? drMovie : drCancel;
    }
    int GetSelectIndex() const override { return FForm->SelectIndex(); }
    bool GetIsDrivePause() const override { return FForm->IsDrivePause(); }
    int GetPauseIndex() const override { return FForm->FDrivePauseIdx; }
    bool GetDriveIC() const override { return FForm->DriveIC(); }
    bool GetDrive2Screen() const override { return FForm->Drive2Screen(); }
    // The partner is chosen by the window's own partner command.
    TTeskRD00Form* GetSubForm() const override { return nullptr; }
    int GetScreenDivIdx() const override { return FForm->FDivIdx; }
    std::string GetMovieFileName() const override { return FForm->FSaveFileName; }
    bool GetDriveIcFlag() const override { return FForm->DriveIC(); }

private:
    static TDriveSettingsHost Host(TTeskRD00Form& W) {
        TDriveSettingsHost h;
        // "動画保存": the window's movie dialog; the drive then records.
        h.SaveMovieDlg = [&W]() -> std::optional<std::string> {
            TRoadOutput* out = RoadOutputOf(W);
            std::string name;
            if (out && out->SaveMovieDlg(name))
                return name;
            return std::nullopt;
        };
        return h;
    }
    TTeskRD00Form& FWindow;
    TSceneDriveRoutes FRoutes;
    TTeskRD11Form* FForm; // owned by the window as its child
};

} // namespace

std::unique_ptr<IDriveSetupDialog> MakeDriveSetupDialog(TTeskRD00Form& Owner) {
    return std::make_unique<TDriveSetupAdapter>(Owner);
}

void InstallStandardRoadViewDialogs() {
    TRoadViewDialogs d = RoadViewDialogs();
    d.ViewPointName = [](QWidget* Parent) { return MakeViewPointNameDialog(Parent); };
    d.AddPause = [](QWidget* Parent, TDriveInfo& Settings, int RouteIdx, double Sta) {
        TTeskRD1GForm f(Parent);
        f.Init(Settings.PauseInfoList.size(), RouteIdx, Sta,
               [&](const TDrivePauseInfo& P) { Settings.PauseInfoList.push_back(P); });
        return f.exec() == QDialog::Accepted;
    };
    d.SubForm = [](QWidget* Parent, const std::vector<std::string>& Names, int& Chosen, int& Division) {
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
    d.KeyHelp = [](QWidget* Parent) {
        auto* f = new TTeskRD03Form(Parent);
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->show();
    };
    d.CommonColor = [](QWidget* Parent, bool RoadMode, TTeskAPE& Scene) {
        return ExecuteColorSettingsDialog(Parent, RoadMode, Scene);
    };
    d.SlopeSpec = [](QWidget* Parent, int Proposed) {
        std::int32_t k = Proposed;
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
            f.exec();
        }
        std::vector<std::pair<std::string, TViewPoint>> back;
        for (std::int32_t i = 0; i < list.Count(); ++i)
            back.emplace_back(list.GetName(i), list.GetViewPoint(i));
        const bool changed = back.size() != vps.size() ||
                             !std::equal(back.begin(), back.end(), vps.begin(), [](const auto& a, const auto& b) {
                                 return a.first == b.first && std::memcmp(&a.second, &b.second, sizeof a.second) == 0;
                             });
        if (changed)
            vps = std::move(back);
        return changed;
    };
    d.DriveSetup = [](TTeskRD00Form& Owner) { return MakeDriveSetupDialog(Owner); };
    d.PlanView = [](TTeskRD00Form& Owner) -> std::unique_ptr<IPlanViewForm> {
        return std::make_unique<TPlanViewAdapter>(Owner);
    };
    SetRoadViewDialogs(std::move(d));
}

} // namespace kel
