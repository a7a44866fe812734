// The drive-through frame of the road viewer window, off-screen through EGL
// on the machine's OpenGL (llvmpipe here) at 1280 x 720 in perspective
// (45 degrees, far plane 2,000 m), over the generated sample road made
// 10 km long:
//  - a drive: per frame one pass of the drive session (clock, position,
//    sight point, viewpoint), the eye axis and the display lists of the
//    frame plan, as the window draws it; the path follows the road's
//    surface points; the counters give the mean and the slowest-second
//    frame rates;
//  - the reference: the same drive with every model sent directly each
//    frame (no display lists);
//  - opening: a settings file read, the scene built, its display lists
//    made and the first drive frame drawn.
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include "DriveScene.h"

#include <chrono>
#include <deque>

namespace {

using namespace kel;
using namespace kel::bench;

// The window: the session's frame drawn at once.
class TBenchWindow : public IDriveWindow {
public:
    TDriveScene* S = nullptr;
    bool Direct = false;
    TViewPoint vp;
    TViewPoint CurrentVP() override { return vp; }
    void ShowDriveFrame(const TDriveFrame& f) override {
        vp = f.VP;
        S->Frame(vp, Direct);
    }
    void DriveRepaint() override {}
    void DriveStateChanged() override {}
    void DriveTurn(TMoveAction) override {}
};

// The drive's own clock runs at 1/30 s per frame so that every run covers
// the same positions; the rates come from the real time of each frame.
class TFrameClock : public IMonotonicClock {
public:
    std::int64_t t = 0;
    std::int64_t NowMs() override { return t; }
};

void Drive(benchmark::State& state, bool Direct) {
    if (Skip(state))
        return;
    TDriveScene s;
    s.Open(SettingsFile());
    TFrameClock clock;
    TDriveSession session(clock);
    TBenchWindow win;
    win.S = &s;
    win.Direct = Direct;
    using Clock = std::chrono::steady_clock;
    std::vector<double> stamps;
    // 10 km in 2,000 frames: 60 km/h with 0.3 s of drive per frame.
    double covered = 0;
    for (auto _ : state) {
        if (!session.Driving())
            session.Begin(s.Path(60), &win);
        clock.t += 300;
        session.Pass();
        stamps.push_back(std::chrono::duration<double>(Clock::now().time_since_epoch()).count());
        if (stamps.size() == 1000) {
            // What the frame shows: the share of pixels that are not the sky.
            std::vector<std::uint8_t> px(static_cast<std::size_t>(kWidth) * kHeight * 4);
            glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
            std::size_t drawn = 0;
            for (std::size_t i = 0; i < px.size(); i += 4)
                drawn += px[i] != (s.Back & 0xFF) || px[i + 1] != ((s.Back >> 8) & 0xFF) ||
                         px[i + 2] != ((s.Back >> 16) & 0xFF);
            covered = 100.0 * static_cast<double>(drawn) / (static_cast<double>(kWidth) * kHeight);
        }
    }
    state.counters["scene_pixels_pct"] = covered;
    state.SetLabel(std::to_string(static_cast<int>(s.Route.FPlotESta)) + " m path");
    const double total = stamps.size() > 1 ? stamps.back() - stamps.front() : 0;
    // The slowest second: the fewest frames finished within any one second.
    std::size_t worst = stamps.size();
    for (std::size_t i = 0, j = 0; i < stamps.size(); ++i) {
        while (j < stamps.size() && stamps[j] - stamps[i] <= 1.0)
            ++j;
        if (stamps.back() - stamps[i] >= 1.0)
            worst = std::min(worst, j - i - 1);
    }
    state.counters["fps"] = total > 0 ? (stamps.size() - 1) / total : 0;
    state.counters["fps_slowest_second"] = total >= 1.0 ? static_cast<double>(worst) : 0;
}

void BM_DriveFrame(benchmark::State& state) {
    Drive(state, false);
}
BENCHMARK(BM_DriveFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2000);

void BM_DriveFrameDirect(benchmark::State& state) {
    Drive(state, true);
}
BENCHMARK(BM_DriveFrameDirect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1200);

void BM_HostedOpenToFirstFrame(benchmark::State& state) {
    if (Skip(state))
        return;
    SettingsFile();
    for (auto _ : state) {
        TDriveScene s;
        s.Open(SettingsFile());
        TFrameClock clock;
        TDriveSession session(clock);
        TBenchWindow win;
        win.S = &s;
        session.Begin(s.Path(60), &win);
        session.Pass();
    }
}
BENCHMARK(BM_HostedOpenToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("a drive frame through the display lists, beside every model sent directly", "BM_DriveFrame",
                "BM_DriveFrameDirect");
