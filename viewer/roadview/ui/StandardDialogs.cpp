#include "viewer/roadview/ui/StandardDialogs.h"

#include "viewer/roadview/ui/RoadViewDialogs.h"
#include "viewer/roadview/ui/TeskRD00Form.h"

#include "viewer/dialogs/CommonProcs.h"
#include "viewer/dialogs/PlanRoutes.h"
#include "viewer/dialogs/ui/ColorForms.h"
#include "viewer/dialogs/ui/PlanViewForm.h"
#include "viewer/dialogs/ui/SmallForms.h"
#include "viewer/dialogs/ui/ViewPointForms.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/util/RoadHelp.h"

#include "engine/controls/HelpFile.h"


#include <algorithm>
#include <cstring>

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

private:
    TTeskRD00Form& FWindow;
    TWindowProcs FProcs;
    TTeskRD13Form* FForm; // owned by the window as its child
};

} // namespace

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
    d.PlanView = [](TTeskRD00Form& Owner) -> std::unique_ptr<IPlanViewForm> {
        return std::make_unique<TPlanViewAdapter>(Owner);
    };
    SetRoadViewDialogs(std::move(d));
}

} // namespace kel
