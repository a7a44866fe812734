#pragma once
// The dialogs the road viewer window opens, behind small interfaces: the
// dialogs module provides them and registers its factories here at start
// (SetRoadViewDialogs); a factory left empty makes the window fall back to
// the plain behaviour noted at each entry.
#include "viewer/roadmodel/DriveInfo.h"
#include "viewer/roadmodel/ViewPointList.h"
#include "viewer/scene3d/RDTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace kel {

namespace gdi {
class TBitmap;
}

class TTeskAPE;
class TTeskRD00Form;
class TDriveRouteList;

// The drive settings dialog (modal; owned by the window).
class IDriveSetupDialog {
public:
    enum TResult { drCancel, drDrive, drMovie };
    virtual ~IDriveSetupDialog() = default;
    virtual void Init(bool DriveIc, bool RoadMode) = 0;
    virtual void RouteListChanged() = 0;
    virtual void SetViewerMode(bool v) = 0;
    // Fills the partner list; shows the settings of the selected route; modal.
    virtual TResult Execute() = 0;
    virtual int GetSelectIndex() const = 0;
    virtual bool GetIsDrivePause() const = 0;
    virtual int GetPauseIndex() const = 0;
    virtual bool GetDriveIC() const = 0;
    virtual bool GetDrive2Screen() const = 0;
    virtual TTeskRD00Form* GetSubForm() const = 0;
    virtual int GetScreenDivIdx() const = 0;
    virtual std::string GetMovieFileName() const = 0;
    // The interchange switch stored with the scene.
    virtual bool GetDriveIcFlag() const = 0;
};

// The simple plan view (modeless; owned by the window).
class IPlanViewForm {
public:
    virtual ~IPlanViewForm() = default;
    virtual void RouteListChanged() = 0;
    virtual void UpdateDriveData(const TDriveRouteList* Path) = 0;
    virtual void RedrawRoutes() = 0;
    virtual void ShowForm() = 0;
    virtual bool IsShown() const = 0;
    // Draws the plan into the bitmap at its size (the movie inset); false
    // when there is nothing to draw with.
    virtual bool DrawInset(gdi::TBitmap& /*Inset*/) { return false; }
};

// The viewpoint-by-coordinates dialog (modeless).
class IChgViewPointForm {
public:
    virtual ~IChgViewPointForm() = default;
    virtual void InitDisp() = 0;
    virtual void ShowForm() = 0;
    virtual void HideForm() = 0;
    virtual void RouteListChanged() = 0;
};

struct TRoadViewDialogs {
    // Without: a drive starts over the scene's drive route with its settings.
    std::function<std::unique_ptr<IDriveSetupDialog>(TTeskRD00Form& Owner)> DriveSetup;
    std::function<std::unique_ptr<IPlanViewForm>(TTeskRD00Form& Owner)> PlanView;
    std::function<std::unique_ptr<IChgViewPointForm>(TTeskRD00Form& Owner)> ChgViewPoint;
    // The viewpoint name dialog (new or edit); without: the proposed name is taken.
    std::function<TViewPointNameDialog(QWidget* Parent)> ViewPointName;
    // The viewpoint list dialog over the scene's list; true when it changed.
    std::function<bool(QWidget* Parent, TTeskAPE& Scene)> ViewPointList;
    // The pause dialog at a route station; true when a pause was added.
    std::function<bool(QWidget* Parent, TDriveInfo& Settings, int RouteIdx, double Sta)> AddPause;
    // The partner choice: the windows offered by their data names; the
    // chosen index (-1 on cancel) and the division.
    std::function<bool(QWidget* Parent, const std::vector<std::string>& Names, int& Chosen, int& Division)>
        SubForm;
    // The view settings: field of view (radians) and visibility (m); true on OK.
    std::function<bool(QWidget* Parent, double& AngleOfView, int& VisibilityLength)> ViewSettings;
    // The key help window (modeless), with the table of the window's mode.
    std::function<void(QWidget* Parent, bool ViewerMode)> KeyHelp;
    // The common colours; true when changed (OK without a change is false).
    std::function<bool(QWidget* Parent, bool RoadMode, TTeskAPE& Scene)> CommonColor;
    // The slope-data format: 1, 2 or 3, anything else for none.
    std::function<int(QWidget* Parent, int Proposed)> SlopeSpec;
    // The master settings over the user's master file: true on OK, when
    // the edited entries were carried into the scene masters.
    std::function<bool(QWidget* Parent, const std::vector<TTeskAPE*>& Scenes)> MasterSettings;
    // The display data dialog (routes of the scene).
    std::function<void(QWidget* Parent, TTeskAPE& Scene, bool Driving, std::function<void()> Refresh)>
        DisplayData;
};

TRoadViewDialogs& RoadViewDialogs();
void SetRoadViewDialogs(TRoadViewDialogs d);

} // namespace kel
