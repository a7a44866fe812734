#pragma once
// The drive-through: the eye moves along a drive path at the path's
// speeds, with pauses, steps while paused, interference stops in the
// railway host and a partner window driven in step. The window calls
// Pass once per pass of its event loop; nothing here blocks or pumps
// events. Time comes from a monotonic millisecond clock that tests replace.
#include "viewer/roadview/DriveSight.h"
#include "viewer/roadview/ViewMove.h"

#include "viewer/roadmodel/DriveRoute.h"
#include "viewer/scene3d/RDTypes.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace kel {

class IMonotonicClock {
public:
    virtual ~IMonotonicClock() = default;
    virtual std::int64_t NowMs() = 0;
};

// The system's monotonic clock.
class TSteadyClock final : public IMonotonicClock {
public:
    std::int64_t NowMs() override;
    static TSteadyClock& Instance();
};

// The frame rate over the last 60 changes of the 1/60-second tick: pairs
// of frame count and tick. No rate until two samples span time.
class TFrameRate {
public:
    void Reset(std::int64_t Frames, std::int64_t Tick);
    void Add(std::int64_t Frames, std::int64_t Tick);
    std::optional<double> Rate() const;
    std::size_t Count() const noexcept { return FSamples.size(); }

private:
    std::deque<std::pair<std::int64_t, std::int64_t>> FSamples;
};
// "%.2n [FPS]" with thousands separators.
std::string FrameRateText(double Fps);

// The step of a paused drive: 1 m, 5 m with Shift, 0.2 m with Ctrl; Shift wins.
double DriveStepLength(bool Shift, bool Ctrl);

// The horizontal and vertical angle of the line from a to b (plan points
// xx, yy and heights hh); a's direction and 0 below 1e-6 m.
void CalcEyeAxis(const TRDXYD& a, const TRDXYD& b, double& hs, double& vs);

// What one drive frame sets: the viewpoint, the sight point and its three
// cross points (left edge, centre, right edge), the status text.
struct TDriveFrame {
    bool Ok = false;
    TViewPoint VP;
    bool SightOn = false;
    TRDXYD Sight;
    std::array<std::array<double, 3>, 3> SightPos{};
    std::string StatusText;
};
// The frame of the path at CurPos and CurTime. StationText gives the
// route name and station text of the status line ("線形:%s, 測点:%s").
TDriveFrame ComputeDriveFrame(const TDriveRouteList& Path, double CurPos, double CurTime, bool HasRvinRoute,
                              const TViewPoint& Current,
                              const std::function<std::string(const TRDXYD&)>& StationText = {});

// What the drive settings dialog asks the drive to follow.
struct TDriveRouteChoice {
    bool PreviewPause = false; // play one pause of the route's chain
    std::int32_t PauseIdx = -1;
    bool OverIC = false; // follow the route's interchange chain
};

// Lets Path place pauses by the scene's route indexes, the stop stations
// of Rvin-data routes and the pause list of a chain's first route.
void BindDrivePathToScene(TDriveRouteList& Path);

// Fills Path (cleared first) with the drive the settings ask for: one
// pause played, the interchange chain, or the route alone, its range
// shortened by 5 m at the far end when SpFlg is set. A single-route drive
// keeps its pause sections at zero length but gives each its stop, so the
// drive stands at the pause for the pause time and then goes on.
void MakeDriveRoute(TDriveRouteList& Path, TRDRouteData& Route, const TDriveRouteChoice& Choice);

// One window in a drive, as the loop uses it.
class IDriveWindow {
public:
    virtual ~IDriveWindow() = default;
    virtual TViewPoint CurrentVP() = 0;
    // Sets the frame (viewpoint, sight, status) and repaints.
    virtual void ShowDriveFrame(const TDriveFrame& Frame) = 0;
    virtual void DriveRepaint() = 0;
    virtual void DriveStateChanged() = 0;
    // Turns the view by one step while paused.
    virtual void DriveTurn(TMoveAction Action) = 0;
};

enum class TDriveKey {
    dkNone,
    dkP,
    dkSpace,
    dkEscape,
    dkUp,
    dkDown,
    dkPageUp,
    dkPageDown,
    dkHome,
    dkEnd,
    dkLeft,
    dkRight,
    dkS
};

class TDriveSession {
public:
    explicit TDriveSession(IMonotonicClock& Clock = TSteadyClock::Instance()) : FClock(&Clock) {}

    // Begins a drive over Own (and Partner with its window); the longer in
    // time leads; the clock is reset.
    void Begin(std::unique_ptr<TDriveRouteList> Own, IDriveWindow* OwnWin,
               std::unique_ptr<TDriveRouteList> Partner = nullptr, IDriveWindow* PartnerWin = nullptr);
    // One pass of the loop; false once the drive has ended (End ran).
    bool Pass();
    // Leaves the driving state and frees the paths; OnEnded runs once.
    void End();

    bool Driving() const noexcept { return FDriving; }
    bool Paused() const noexcept { return FPaused; }
    bool StopRequested() const noexcept { return FStop; }

    // ---- requests (from buttons, menus and keys)
    void RequestStop() { FStop = true; }
    // Start button or menu: a drive that previews one pause stops; otherwise
    // pause toggles (menu: the last menu period is taken back out).
    void TogglePause(bool FromMenu);
    void SetPaused(bool v);
    void RequestProceed(bool Shift, bool Ctrl) { FProceed = true, FStep = DriveStepLength(Shift, Ctrl); }
    void RequestReturn(bool Shift, bool Ctrl) { FReturn = true, FStep = DriveStepLength(Shift, Ctrl); }
    void RequestHome() { FHome = true; }
    void RequestEnd() { FEnd = true; }
    void RequestAddPause() { FAddPause = true; }
    // Keys while driving; true when used. ViewerMode blocks "P".
    bool KeyDown(TDriveKey Key, bool Shift, bool Ctrl, bool ViewerMode);

    // ---- menus and modal dialogs: their time is not driven
    void MenuLoopEnter();
    void MenuLoopExit();
    bool InMenu() const noexcept { return FInMenu; }

    // ---- the clock
    double CurTime() const;
    double CurTimeAt(std::int64_t Now) const;
    double CurPos() const; // of the own path at the current time, clamped
    TDriveRouteList* OwnPath() const noexcept { return FOwn.get(); }
    TDriveRouteList* PartnerPath() const noexcept { return FPartner.get(); }
    const TDriveRouteList* LeadPath() const noexcept { return FOwnLeads ? FOwn.get() : FPartner.get(); }
    bool OwnLeads() const noexcept { return FOwnLeads; }
    std::int64_t FrameCount() const noexcept { return FFrames; }
    const TFrameRate& FrameRate() const noexcept { return FRate; }
    const TInterfereIndexList& InterfereList() const noexcept { return FInterfereList; }

    // ---- settings and hooks
    bool PreviewsOnePause = false; // the settings preview one pause
    bool DrivesOverIC = false;     // the settings drive over an interchange
    bool RailwayHost = false;      // interference stops
    bool HasRvinRoute = false;
    std::function<int()> PauseCount;                 // pauses of the drive route's settings
    std::function<void(const std::string&)> Message; // a message box
    std::function<void(const std::string&)> ShowRate;
    std::function<std::string(const TRDXYD&)> StationText;
    // The pause dialog at a station of the route (section route index).
    std::function<void(TRDRouteData* Route, std::int32_t RouteIdx, double Sta)> AddPauseAt;
    // Interference entries of a route (nullptr when none) and the scene's
    // existing-ground object names.
    std::function<TInterfereInfoList*(TRDRouteData*)> InterfereOf;
    std::vector<std::string> GenNames;
    std::function<void()> OnEnded;

private:
    void ResetClock(std::int64_t Now);
    std::int64_t Elapsed(std::int64_t Now) const;
    bool PausedRequests(std::int64_t Now);
    void DrawFrames(double CurTime, bool AllowStop);
    void DrawOne(TDriveRouteList& Path, IDriveWindow* Win, double CurTime, bool AllowStop, bool Leads);
    bool InterferenceStop(std::int64_t Now, std::int64_t Tick60);
    void AfterPausedMove(double OldPos);

    IMonotonicClock* FClock;
    std::unique_ptr<TDriveRouteList> FOwn, FPartner;
    IDriveWindow* FOwnWin = nullptr;
    IDriveWindow* FPartnerWin = nullptr;
    bool FOwnLeads = true;
    bool FDriving = false, FStop = false, FPaused = false;
    bool FReturn = false, FProceed = false, FHome = false, FEnd = false, FAddPause = false;
    double FStep = 1.0;
    // Clock state.
    std::int64_t FStart = 0, FPausedMs = 0, FMenuMs = 0, FPrevTick = 0, FPrevTick60 = -1, FFrames = 0;
    double FStepAdj = 0, FInterfereAdj = 0;
    TFrameRate FRate;
    // Menu time.
    bool FInMenu = false;
    std::int64_t FMenuSt = 0, FLastMenu = 0;
    // Interference.
    bool FHavePrevSight = false;
    TRDXYD FPrevSight;
    TInterfereIndexList FInterfereList;
};

} // namespace kel
