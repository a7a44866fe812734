/*
 * Turns clock time into pictures: elapsed milliseconds, less paused and menu time and plus
 * adjustments in seconds, give a drive time, the path turns that into a length, and the length
 * gives a viewpoint for each window. Step, home, end and add-pause requests only set flags, which
 * a paused pass consumes. Moves while paused shift the time and not the position, so own and
 * partner paths stay in step on one clock. Begin has to run before Pass, and End frees the paths.
 */
#include "viewer/roadview/DriveSession.h"

#include "viewer/dialogs/DriveSettings.h"
#include "viewer/roadmodel/DriveIcList.h"
#include "viewer/roadmodel/RDRouteData.h"

#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace kel {

std::int64_t TSteadyClock::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TSteadyClock& TSteadyClock::Instance() {
    static TSteadyClock c;
    return c;
}

// ---- building the drive path

void BindDrivePathToScene(TDriveRouteList& Path) {
    Path.IndexOnList = [](const TRDRouteData& R) { return R.IndexOnList(); };
    Path.RvinStopStation = [](const TRDRouteData& R, std::int32_t Kind, double& Sta) {
        const std::vector<double>& stops = R.RvinRouteData().StopSta;
        // Kind is a zero-based index into the stop stations; out of range, Sta is left as it was.
        if (Kind < 0 || static_cast<std::size_t>(Kind) >= stops.size())
            return false;
        Sta = stops[static_cast<std::size_t>(Kind)];
        return true;
    };
}

void MakeDriveRoute(TDriveRouteList& Path, TRDRouteData& Route, const TDriveRouteChoice& Choice) {
    Path.Clear();
    BindDrivePathToScene(Path);
    TDriveIcList* chain = Route.DriveIcList();
    if (Choice.PreviewPause) {
        // The path is already cleared, so a chain without a first route leaves an empty path and
        // not the previous drive.
        if (!chain || chain->Count() == 0 || !chain->Getitems(0).Route)
            return;
        TRDRouteData* first = chain->Getitems(0).Route;
        // The hook holds a bare pointer, so the chain's first route has to outlive every call of
        // it. The argument is ignored.
        Path.FirstRoutePauses = [first](const TRDRouteData&) { return first->DriveInfo()->PauseInfoList; };
        // The found route's own drive settings: a route of the chain.
        Path.MakeDrivePauseData(*chain, Choice.PauseIdx, [chain](const TRDRouteData& R) {
            for (std::int32_t i = 0; i < chain->Count(); ++i)
                if (TRDRouteData* r = chain->Getitems(i).Route; r == &R)
                    return *r->DriveInfo();
            // A route that is not in the chain gets default settings.
            return TDriveInfo{};
        });
        return;
    }
    // With a missing or empty chain an interchange drive falls through to the route alone.
    if (Choice.OverIC && chain && chain->Count() > 0) {
        Path.MakeDriveIcData(*chain);
        return;
    }
    const TDriveInfo d = DriveInfoForStart(*Route.DriveInfo());
    Path.MakeDriveData(Route, d, d);
    // Without the transfer pass the pause sections would take no time.
    Path.MakePauseStops();
}

// ---- frame rate

void TFrameRate::Reset(std::int64_t Frames, std::int64_t Tick) {
    // One sample remains after a reset, so Rate gives nothing until the next Add.
    FSamples.clear();
    FSamples.emplace_back(Frames, Tick);
}

void TFrameRate::Add(std::int64_t Frames, std::int64_t Tick) {
    if (FSamples.size() >= 60)
        FSamples.pop_front();
    FSamples.emplace_back(Frames, Tick);
}

std::optional<double> TFrameRate::Rate() const {
    if (FSamples.size() < 2)
        return std::nullopt;
    const auto& a = FSamples.front();
    const auto& b = FSamples.back();
    if (b.second <= a.second)
        return std::nullopt;
    // Ticks are milliseconds: 120 frames over 2000 ms give 60.
    return static_cast<double>(b.first - a.first) * 1000.0 / static_cast<double>(b.second - a.second);
}

std::string FrameRateText(double Fps) {
    char b[64];
    std::snprintf(b, sizeof b, "%.2f", Fps);
    std::string s = b;
    // Thousands separators in the integer part.
    const auto dot = s.find('.');
    // A comma goes in only where a digit stands before it. For 1234567.89 the point is at 7, so
    // commas go in at 4 and then 1, giving 1,234,567.89; for -123.45 the loop starts at 1, which
    // is not past the sign, and nothing is inserted.
    const std::size_t start = s[0] == '-' ? 1 : 0;
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(dot) - 3; i > static_cast<std::ptrdiff_t>(start);
         i -= 3)
        s.insert(static_cast<std::size_t>(i), ",");
    return s + " [FPS]";
}

double DriveStepLength(bool Shift, bool Ctrl) {
    if (Shift)
        return 5.0;
    if (Ctrl)
        return 0.2;
    return 1.0;
}

void CalcEyeAxis(const TRDXYD& a, const TRDXYD& b, double& hs, double& vs) {
    double dir = 0, dist = 0;
    nubDirectiond(2, a.xx, a.yy, b.xx, b.yy, &dir, &dist);
    if (dist < 1e-6) {
        hs = a.sc;
        vs = 0;
        return;
    }
    hs = dir;
    // In radians: a rise of 1 m over 10 m gives about 0.0997.
    vs = std::atan2(b.hh - a.hh, dist);
}

namespace {
// Carries a point beyond the path's end on along its direction.
void CarryOn(TRDXYD& p, double d) {
    // Both plan points are moved by the same d along the same direction, so their offset from each
    // other is kept; height and station stay those of the path's end.
    double x = 0, y = 0;
    nubXY2Gbld(2, p.xc, p.yc, p.sc, d, 0, &x, &y);
    p.xc = x;
    p.yc = y;
    nubXY2Gbld(2, p.xx, p.yy, p.sc, d, 0, &x, &y);
    p.xx = x;
    p.yy = y;
}
} // namespace

TDriveFrame ComputeDriveFrame(const TDriveRouteList& Path, double CurPos, double CurTime, bool HasRvinRoute,
                              const TViewPoint& Current,
                              const std::function<std::string(const TRDXYD&)>& StationText) {
    TDriveFrame F;
    // Starting from the window's present viewpoint keeps the fields that are not set below, and is
    // what the caller gets back with Ok false when no section holds CurPos.
    F.VP = Current;
    const TDriveInfo& D = Path.PreDriveInfo;
    const std::int32_t idx = Path.SearchDriveIdx(CurPos);
    TRDXYD P;
    if (idx < 0 || !Path.drvXyd_Idx(CurPos, idx, P))
        return F;
    F.Ok = true;
    if (StationText)
        F.StatusText = StationText(P);
    const double len = Path.FDriveLen;
    TRDXYD S;
    DriveSightAhead(Path, CurPos, D.SightDistance, S);
    TRDXYD A;
    // The angles are taken 5 m ahead of the eye, or at the path's end when that is nearer; if no
    // point is found there, the eye's own point serves.
    if (!Path.drvXyd(std::min(CurPos + 5.0, len), A))
        A = P;
    double h = A.sc + D.EyeAngleH, v = A.vc + D.EyeAngleV;
    TRDXYD E = P;
    E.hh += Path.FEyeHeight;
    TRDXYD T = S;
    // Only the copy T is carried on, while S stays on the path for the sight mark. With a path of
    // 1000 m, the eye at 980 and a sight distance of 50, T moves 30 m past the end.
    if (!S.Inside)
        CarryOn(T, CurPos + D.SightDistance - len);
    double h2 = 0, v2 = 0;
    CalcEyeAxis(E, T, h2, v2);
    F.VP.eyeX = P.xx;
    F.VP.eyeY = P.yy;
    F.VP.eyeZ = P.hh + Path.FEyeHeight;
    if (D.EyeAxis) {
        F.VP.AngleH = h2;
        // EyeAxisVS aims only the horizontal angle at the sight point and keeps the vertical one
        // from the point 5 m ahead.
        F.VP.AngleV = D.EyeAxisVS ? v : v2;
    } else {
        if (HasRvinRoute) {
            TRDXYD Q;
            SightPointAhead(Path, CurPos, 4.0, Q);
            if (!Q.Inside)
                CarryOn(Q, CurPos - len + 4.0);
            // These angles replace both values computed above, EyeAngleH and EyeAngleV included.
            CalcEyeAxis(P, Q, h, v);
        }
        F.VP.AngleH = h;
        F.VP.AngleV = v;
    }
    // Added after the cases, so the swing applies whichever way the eye is aimed.
    F.VP.AngleH += Path.CalcSwingAngle(CurTime);
    if (D.SightFlg) {
        F.SightOn = true;
        F.Sight = S;
        // With S.dd at 2 and a width of 4 the three offsets are 0, 2 and 4.
        const double offs[3] = {S.dd - D.SightWidth / 2, S.dd, S.dd + D.SightWidth / 2};
        for (int i = 0; i < 3; ++i) {
            double x = 0, y = 0;
            nubXY2Gbld(2, S.xc, S.yc, S.sc, 0, offs[i], &x, &y);
            F.SightPos[static_cast<std::size_t>(i)] = {x, y, S.hh};
        }
    }
    return F;
}

// ---- the session

void TDriveSession::Begin(std::unique_ptr<TDriveRouteList> Own, IDriveWindow* OwnWin,
                          std::unique_ptr<TDriveRouteList> Partner, IDriveWindow* PartnerWin) {
    FOwn = std::move(Own);
    FOwnWin = OwnWin;
    // A partner needs both a path and a window: if either is missing, both members end up null, so
    // testing FPartner is enough later on.
    FPartner = PartnerWin ? std::move(Partner) : nullptr;
    FPartnerWin = FPartner ? PartnerWin : nullptr;
    // On equal times the own path leads. Own must not be null, since the passes use it unchecked.
    FOwnLeads = !FPartner || FOwn->FDriveTime >= FPartner->FDriveTime;
    FDriving = true;
    FStop = FPaused = false;
    FReturn = FProceed = FHome = FEnd = FAddPause = false;
    FHavePrevSight = false;
    FInterfereList.Reset();
    FInMenu = false;
    ResetClock(FClock->NowMs());
}

void TDriveSession::ResetClock(std::int64_t Now) {
    FStart = Now;
    FPausedMs = 0;
    FMenuMs = 0;
    FStepAdj = FInterfereAdj = 0;
    // No tick is negative, so the next running pass sees a change and takes a rate sample.
    FPrevTick60 = -1;
    FPrevTick = Now;
    FFrames = 0;
    FRate.Reset(0, Now);
}

std::int64_t TDriveSession::Elapsed(std::int64_t Now) const {
    return Now - FStart - FPausedMs - FMenuMs;
}

// Example: 10000 ms since the start, 3000 of them paused and 2000 in menus, with a step adjustment
// of 1.5, give 6.5 s.
double TDriveSession::CurTimeAt(std::int64_t Now) const {
    return static_cast<double>(Elapsed(Now)) / 1000.0 + FStepAdj + FInterfereAdj;
}

// FPausedMs grows only in Pass, so between passes the live clock would run ahead of it.
double TDriveSession::CurTime() const {
    // While paused the clock stands at the last pass.
    return CurTimeAt(FPaused || FInMenu ? FPrevTick : FClock->NowMs());
}

double TDriveSession::CurPos() const {
    if (!FOwn)
        return 0;
    return FOwn->ClampDrivePos(FOwn->CalcTimeLength(CurTime()));
}

void TDriveSession::End() {
    if (!FDriving)
        return;
    FDriving = false;
    FStop = FPaused = false;
    FInterfereList.Reset();
    FOwn.reset();
    FPartner.reset();
    FPartnerWin = nullptr;
    // Runs last: the hook finds FDriving false and both paths freed, and a nested End returns at
    // once.
    if (OnEnded)
        OnEnded();
}

void TDriveSession::SetPaused(bool v) {
    if (!FDriving || FPaused == v)
        return;
    // Set before the windows are called, so that they read the new state when they repaint.
    FPaused = v;
    if (FOwnWin) {
        if (v)
            FOwnWin->DriveRepaint();
        FOwnWin->DriveStateChanged();
    }
    if (FPartnerWin && v)
        FPartnerWin->DriveRepaint();
}

void TDriveSession::TogglePause(bool FromMenu) {
    if (!FDriving)
        return;
    if (PreviewsOnePause) {
        FStop = true;
        if (FOwnWin)
            FOwnWin->DriveRepaint();
        return;
    }
    const bool pausing = !FPaused;
    SetPaused(pausing);
    // Corrects what MenuLoopExit did under the old state, so that one has to run first. When
    // pausing, the next paused pass counts from the last pass and so covers the menu period, which
    // would otherwise be deducted twice. When resuming, no paused pass will count it any more, so
    // it is added here.
    if (FromMenu)
        FMenuMs += pausing ? -FLastMenu : FLastMenu;
}

void TDriveSession::MenuLoopEnter() {
    FMenuSt = FClock->NowMs();
    FInMenu = true;
}

void TDriveSession::MenuLoopExit() {
    // An exit without an enter is ignored, as FMenuSt would be stale.
    if (!FInMenu)
        return;
    FInMenu = false;
    FLastMenu = FClock->NowMs() - FMenuSt;
    // While paused the period is left to the next paused pass, which counts it from FPrevTick.
    if (FDriving && !FPaused)
        FMenuMs += FLastMenu;
}

bool TDriveSession::KeyDown(TDriveKey Key, bool Shift, bool Ctrl, bool ViewerMode) {
    if (!FDriving)
        return false;
    switch (Key) {
    case TDriveKey::dkP:
        if (ViewerMode)
            return false;
        SetPaused(!FPaused);
        return true;
    case TDriveKey::dkEscape:
        // Escape only pauses and does not resume, unlike P.
        SetPaused(true);
        return true;
    case TDriveKey::dkSpace:
        FOwn->SwitchEyeHeight();
        return true;
    default:
        break;
    }
    // The keys below work on a standing drive; while it runs they are reported as unused.
    if (!FPaused)
        return false;
    switch (Key) {
    case TDriveKey::dkUp:
    case TDriveKey::dkPageUp:
        RequestProceed(Shift, Ctrl);
        return true;
    case TDriveKey::dkDown:
    case TDriveKey::dkPageDown:
        RequestReturn(Shift, Ctrl);
        return true;
    case TDriveKey::dkHome:
        RequestHome();
        return true;
    case TDriveKey::dkEnd:
        RequestEnd();
        return true;
    case TDriveKey::dkLeft:
    case TDriveKey::dkRight:
        if (!Shift)
            return false;
        if (FOwnWin)
            FOwnWin->DriveTurn(Key == TDriveKey::dkLeft ? maTurnLeft : maTurnRight);
        return true;
    case TDriveKey::dkS:
        if (!(Shift && Ctrl) || !DrivesOverIC)
            return false;
        // At 100 pauses the key still counts as used but asks for no further pause; without the
        // PauseCount hook there is no limit.
        if (PauseCount && PauseCount() >= 100) {
            if (Message)
                Message("一時停止設定をこれ以上追加できません。");
        } else {
            FAddPause = true;
        }
        return true;
    default:
        return false;
    }
}

bool TDriveSession::PausedRequests(std::int64_t Now) {
    // Steps are measured on the leading path, and the other one follows through the shared clock.
    const TDriveRouteList& ref = *LeadPath();
    const double curTime = CurTimeAt(Now);
    const double pos = ref.ClampDrivePos(ref.CalcTimeLength(curTime));
    bool moved = true;
    auto toStart = [&] { ResetClock(Now); };
    // The end is reached as a fresh clock plus the whole drive time.
    auto toEnd = [&] {
        ResetClock(Now);
        FStepAdj = ref.FDriveTime;
    };
    if (FHome) {
        toStart();
    } else if (FEnd) {
        toEnd();
    } else if (FReturn) {
        // A step is kept as a shift in time: from 12.0 s to a target the path reaches at 11.5 s,
        // FStepAdj falls by 0.5. A step that would reach or pass the start resets the clock
        // instead.
        if (pos - FStep <= 0)
            toStart();
        else
            FStepAdj += ref.CalcLengthTime(pos - FStep) - curTime;
    } else if (FProceed) {
        if (pos + FStep >= ref.FDriveLen)
            toEnd();
        else
            FStepAdj += ref.CalcLengthTime(pos + FStep) - curTime;
    } else {
        moved = false;
        // A pause is added only when no move was asked for in the same pass, and not on an
        // exchange section.
        if (FAddPause && AddPauseAt) {
            const std::int32_t idx = ref.SearchDriveIdx(pos);
            if (idx >= 0) {
                const TDriveRouteItem& it = ref.GetItems(idx);
                double sta = 0;
                if (!it.FExchange && ref.drvSta_Idx(pos, idx, sta))
                    AddPauseAt(it.FRoute, it.FRouteIdx, sta);
            }
        }
    }
    // Requests that lost to one with higher priority are dropped, not queued.
    FHome = FEnd = FReturn = FProceed = FAddPause = false;
    if (moved)
        FPrevTick = Now; // the clock stands while paused
    return moved;
}

void TDriveSession::DrawOne(TDriveRouteList& Path, IDriveWindow* Win, double CurTime, bool AllowStop,
                            bool Leads) {
    double pos = Path.CalcTimeLength(CurTime);
    const bool atEnd = CurTime >= Path.FDriveTime || pos >= Path.FDriveLen;
    pos = Path.ClampDrivePos(pos);
    // Only the leading path ends the drive, so the shorter one stands at its end until the longer
    // is done. The stop takes effect at the next pass, after this last frame has been shown.
    if (atEnd && AllowStop && Leads)
        FStop = true;
    // Tested after the end check, so a path without a window still ends the drive.
    if (!Win)
        return;
    Win->ShowDriveFrame(ComputeDriveFrame(Path, pos, CurTime, HasRvinRoute, Win->CurrentVP(), StationText));
}

void TDriveSession::DrawFrames(double CurTime, bool AllowStop) {
    DrawOne(*FOwn, FOwnWin, CurTime, AllowStop, FOwnLeads);
    if (FPartner)
        DrawOne(*FPartner, FPartnerWin, CurTime, AllowStop, !FOwnLeads);
}

bool TDriveSession::InterferenceStop(std::int64_t Now, std::int64_t Tick60) {
    const double curTime = CurTimeAt(Now);
    const double pos = FOwn->ClampDrivePos(FOwn->CalcTimeLength(curTime));
    const double dist = FOwn->PreDriveInfo.SightDistance;
    TRDXYD s;
    if (!DriveSightAhead(*FOwn, pos, dist, s) || !s.Route) {
        return false;
    }
    const TInterfereInfoList* list = InterfereOf(s.Route);
    const double prevSta = FHavePrevSight && FPrevSight.Route == s.Route ? FPrevSight.sta : s.sta;
    // Stored even when the route has no entries, so the next interval starts here and not further
    // back.
    FPrevSight = s;
    FHavePrevSight = true;
    if (!list)
        return false;
    std::int32_t first = -1, last = -1;
    if (!CollectInterfereInRange(*list, GenNames, prevSta, s.sta, FInterfereList, first, last))
        return false;
    const double L1 = FOwn->CalcDriveLength(*s.Route, list->GetItems(first).SSta);
    const double L2 = FOwn->CalcDriveLength(*s.Route, list->GetItems(last).ESta);
    const bool useFirst = L2 >= L1;
    TInterfereInfo& e = list->GetItems(useFirst ? first : last);
    // The mark keeps the resumed drive from stopping at this entry again.
    e.Stoped = true;
    TRDXYD eye;
    // The eye is set back by the sight distance, so that the sight point and not the eye stands at
    // the range.
    DriveSightBehind(*FOwn, useFirst ? L1 : L2, dist, eye);
    CollectInterfereAt(*list, GenNames, useFirst ? e.SSta : e.ESta, FInterfereList);
    const double eyeLen = eye.Route ? FOwn->CalcDriveLength(*eye.Route, eye.sta) : 0.0;
    // Moves the clock to the time at which the eye is there; an eye without a route counts as the
    // start of the path.
    FInterfereAdj += FOwn->CalcLengthTime(eyeLen) - curTime;
    SetPaused(true);
    // Paused time is counted from here, so the next paused pass leaves the adjusted position where
    // it is.
    FPrevTick = Now;
    FPrevTick60 = Tick60;
    DrawFrames(CurTimeAt(Now), false);
    return true;
}

void TDriveSession::AfterPausedMove(double OldPos) {
    if (!RailwayHost || !InterfereOf)
        return;
    const double dist = FOwn->PreDriveInfo.SightDistance;
    // PausedRequests has set FPrevTick to the moment of the move, so this is the position after
    // it.
    const double newPos = FOwn->ClampDrivePos(FOwn->CalcTimeLength(CurTimeAt(FPrevTick)));
    TRDXYD so, sn;
    if (!DriveSightAhead(*FOwn, OldPos, dist, so) || !DriveSightAhead(*FOwn, newPos, dist, sn) || !sn.Route)
        return;
    TInterfereInfoList* list = InterfereOf(sn.Route);
    if (!list)
        return;
    std::int32_t first = -1, last = -1;
    CollectInterfereInRange(*list, GenNames, so.sta, sn.sta, FInterfereList, first, last);
    // Entries the step passed over count as stopped at, so that a resumed drive does not halt for
    // them.
    for (std::int32_t k = 0; k < FInterfereList.Count(); ++k)
        list->GetItems(FInterfereList[k]).Stoped = true;
    // Replaces the collected range by the entries at the new sight station.
    CollectInterfereAt(*list, GenNames, sn.sta, FInterfereList);
    FPrevSight = sn;
    FHavePrevSight = true;
}

bool TDriveSession::Pass() {
    if (!FDriving)
        return false;
    if (FInMenu)
        return true; // a menu or modal dialog is open: nothing is driven
    try {
        const std::int64_t now = FClock->NowMs();
        const std::int64_t el = Elapsed(now);
        // 100 ms make tick 6; a time at or before zero counts as tick 0.
        const std::int64_t tick60 = el > 0 ? el * 60 / 1000 : 0;
        if (FOwnWin)
            FOwnWin->DriveStateChanged();
        if (FStop) {
            End();
            return false;
        }
        if (RailwayHost && InterfereOf && !FPaused) {
            if (InterferenceStop(now, tick60) && FPaused)
                return true;
        }
        if (FPaused) {
            // Counting from the last pass and not from the moment of pausing holds the drive at
            // the last frame drawn.
            FPausedMs += now - FPrevTick;
            FPrevTick = now;
            FPrevTick60 = tick60;
            // Read before the requests change the adjustments, as AfterPausedMove needs both ends
            // of the move.
            const double oldPos = CurPos();
            if (PausedRequests(now)) {
                AfterPausedMove(oldPos);
                DrawFrames(CurTimeAt(now), false);
            }
            // Restarting the samples keeps standing time out of the rate.
            FRate.Reset(FFrames, now);
            return true;
        }
        // Several passes may fall within one tick; only the first of them adds a sample.
        if (tick60 != FPrevTick60)
            FRate.Add(FFrames, now);
        DrawFrames(CurTimeAt(now), true);
        ++FFrames;
        FPrevTick60 = tick60;
        FPrevTick = now;
        if (ShowRate) {
            if (const auto r = FRate.Rate())
                ShowRate(FrameRateText(*r));
        }
        return true;
    } catch (...) {
        // A failure ends the drive properly, with the paths freed and OnEnded called, before the
        // caller sees the exception.
        End();
        throw;
    }
}

} // namespace kel
