// The main program of every benchmark: Google Benchmark's run, then the
// ratio lines of the pairs registered with KEL_BENCH_RATIO (Ratio.h), and
// the ratio counters the benchmarks computed themselves (a counter whose
// name holds "ratio" or "_vs_"), each on a line of its own.
#include "Ratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>

namespace {

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    explicit TRatioReporter(OutputOptions o) : benchmark::ConsoleReporter(o) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            std::string key = r.run_name.function_name;
            if (!r.run_name.args.empty())
                key += "/" + r.run_name.args;
            TSum& s = sums_[key];
            s.seconds += r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            s.cpuSeconds += r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            ++s.runs;
            for (const auto& [name, c] : r.counters) {
                if (name.find("ratio") != std::string::npos || name.find("_vs_") != std::string::npos)
                    counters_.push_back(r.benchmark_name() + "  " + name + " = " + Format(c.value));
            }
        }
    }

    void PrintRatios() const {
        bool any = false;
        for (const auto& q : kelbench::Ratios()) {
            auto a = sums_.find(q.ours), b = sums_.find(q.reference);
            if (a == sums_.end() || b == sums_.end() || b->second.seconds <= 0)
                continue;
            const double ours = a->second.seconds / a->second.runs * 1e3;
            const double ref = b->second.seconds / b->second.runs * 1e3;
            const double oursCpu = a->second.cpuSeconds / a->second.runs * 1e3;
            const double refCpu = b->second.cpuSeconds / b->second.runs * 1e3;
            if (!any)
                std::printf("\n");
            any = true;
            // Wall time decides (benchmarks with worker pools); the CPU time
            // of the benchmark's thread beside it reads better on a loaded
            // machine for those that run on the one thread.
            std::printf("ratio  %s: ours / reference = %.3f wall (%.3f ms / %.3f ms, %.2fx its speed), "
                        "%.3f CPU\n",
                        q.words.c_str(), ours / ref, ours, ref, ours > 0 ? ref / ours : 0.0,
                        refCpu > 0 ? oursCpu / refCpu : 0.0);
        }
        if (!counters_.empty() && !any)
            std::printf("\n");
        for (const auto& line : counters_)
            std::printf("ratio  %s\n", line.c_str());
        std::fflush(stdout);
    }

private:
    static std::string Format(double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f", v);
        return buf;
    }
    struct TSum {
        double seconds = 0;
        double cpuSeconds = 0;
        int runs = 0;
    };
    std::map<std::string, TSum> sums_;
    std::vector<std::string> counters_;
};

} // namespace

int main(int argc, char** argv) {
    // Another output format asked for: Google Benchmark's own reporting only.
    bool console = true;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0 &&
            std::strcmp(argv[i] + 19, "console") != 0)
            console = false;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!console) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        TRatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color
                                                      : benchmark::ConsoleReporter::OO_None);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintRatios();
    }
    benchmark::Shutdown();
    return 0;
}
