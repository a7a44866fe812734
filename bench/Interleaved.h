#pragma once
// Ours and a reference measured in turns within one benchmark: short rounds
// of the reference and of ours, one after the other (reference, ours,
// reference, ours, ...), each pair of rounds giving one speed ratio. A load
// that comes and goes on the machine then falls on both sides of a pair
// alike instead of on whichever benchmark happened to run at the time; the
// median pair says how the two compare, the worst pair how far one burst of
// load can move a single comparison.
//
// Each side is a callable run(n) making n calls in a row and returning a sum
// of its results (kept, so that nothing is optimised away). Both sides make
// the same number of calls in every round, from the same place in their
// input, so every pair compares the same work.
//
// Counters (printed as ratio lines by the benchmarks' main program):
//   speed_ratio_median, speed_ratio_worst   reference time / our time per
//       pair, from the thread's CPU time (> 1: ours is faster): the median
//       pair and the worst one
//   speed_ratio_low_decile                  a tenth of the pairs lie below
//   wall_speed_ratio_median                 the median from wall time (a
//       side taken off the core in its round loses a whole time slice
//       there, so the worst pair by wall time says nothing of the code)
//   preempted_pairs                         the share of pairs in which a
//       side's wall time exceeded its CPU time by more than 2 %
//   ours_ns / reference_ns                  median CPU time per call
//   calls_per_side                           every call each side made in
//       this run (warm-up included: instructions per call under callgrind
//       are the inclusive cost of RoundOfOurs or RoundOfReference divided
//       by it)
//
// KEL_BENCH_PAIR_CALLS=n in the environment fixes the calls of a round to
// n (no warm-up, no sizing by time), so that two builds profiled under
// callgrind count the same work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace kelbench {

struct TRoundTime {
    double cpu = 0, wall = 0; // seconds
};

inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

template <class F> [[gnu::always_inline]] inline TRoundTime TimedRound(F& f, long n, double& sink) {
    const auto w0 = std::chrono::steady_clock::now();
    const double c0 = ThreadCpuSeconds();
    sink += f(n);
    const double c1 = ThreadCpuSeconds();
    const auto w1 = std::chrono::steady_clock::now();
    return {c1 - c0, std::chrono::duration<double>(w1 - w0).count()};
}
// One round of a side, timed; kept out of line and named apart, so that a
// profile tells the two sides from each other.
template <class F> [[gnu::noinline]] TRoundTime RoundOfOurs(F& f, long n, double& sink) {
    return TimedRound(f, n, sink);
}
template <class F> [[gnu::noinline]] TRoundTime RoundOfReference(F& f, long n, double& sink) {
    return TimedRound(f, n, sink);
}

struct TPairOptions {
    int pairs = 201;            // pairs of rounds compared
    double roundSeconds = 1e-3; // length of one round of the reference
};

inline double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    const std::size_t m = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(m), v.end());
    return v[m];
}

// Runs the interleaved rounds once (register the benchmark with
// ->Iterations(1)) and sets the counters above.
template <class Ref, class Ours>
void InterleavedPairs(benchmark::State& st, Ref&& reference, Ours&& ours, TPairOptions o = {}) {
    double sink = 0;
    long calls = 0;
    std::vector<double> cpuSpeed, wallSpeed, oursNs, refNs;
    int preempted = 0;
    const char* fixed = std::getenv("KEL_BENCH_PAIR_CALLS");
    const long fixedCalls = fixed ? std::atol(fixed) : 0;
    for (auto _ : st) {
        long n = fixedCalls;
        if (n <= 0) {
            // Warm both sides up, then size a round from the reference's time.
            n = 64;
            for (;;) {
                const TRoundTime r = RoundOfReference(reference, n, sink);
                RoundOfOurs(ours, n, sink);
                calls += n;
                if (r.cpu >= o.roundSeconds / 4 || n >= (1L << 30))
                    break;
                n *= 2;
            }
            const TRoundTime r = RoundOfReference(reference, n, sink);
            RoundOfOurs(ours, n, sink);
            calls += n;
            if (r.cpu > 0)
                n = std::max(1L, long(double(n) * o.roundSeconds / r.cpu));
        }
        for (int k = 0; k < o.pairs; ++k) {
            const TRoundTime a = RoundOfReference(reference, n, sink);
            const TRoundTime b = RoundOfOurs(ours, n, sink);
            calls += n;
            if (a.cpu <= 0 || b.cpu <= 0 || a.wall <= 0 || b.wall <= 0)
                continue;
            if (a.wall > 1.02 * a.cpu || b.wall > 1.02 * b.cpu)
                ++preempted;
            cpuSpeed.push_back(a.cpu / b.cpu);
            wallSpeed.push_back(a.wall / b.wall);
            oursNs.push_back(b.cpu / double(n) * 1e9);
            refNs.push_back(a.cpu / double(n) * 1e9);
        }
    }
    benchmark::DoNotOptimize(sink);
    if (cpuSpeed.empty()) {
        st.SkipWithError("no round could be timed");
        return;
    }
    st.counters["speed_ratio_median"] = Median(cpuSpeed);
    st.counters["speed_ratio_worst"] = *std::min_element(cpuSpeed.begin(), cpuSpeed.end());
    std::vector<double> sorted = cpuSpeed;
    std::sort(sorted.begin(), sorted.end());
    st.counters["speed_ratio_low_decile"] = sorted[sorted.size() / 10];
    st.counters["wall_speed_ratio_median"] = Median(wallSpeed);
    st.counters["preempted_pairs"] = double(preempted) / double(cpuSpeed.size());
    st.counters["ours_ns"] = Median(oursNs);
    st.counters["reference_ns"] = Median(refNs);
    st.counters["calls_per_side"] = double(calls);
}

} // namespace kelbench
