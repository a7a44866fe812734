#pragma once
// Ratio lines of a benchmark program: after the run, each pair registered
// here prints one line with the time of ours over the reference's (wall and
// CPU), so a run is read without a calculator. Pairs whose benchmarks did
// not run (a filter left one out) print nothing.
#include <string>
#include <vector>

namespace kelbench {

struct TRatio {
    std::string words;     // what is compared, in the benchmark's words
    std::string ours;      // benchmark name (with its arguments, if any)
    std::string reference; // the reference benchmark's name
};

inline std::vector<TRatio>& Ratios() {
    static std::vector<TRatio> r;
    return r;
}

inline bool AddRatio(std::string words, std::string ours, std::string reference) {
    Ratios().push_back({std::move(words), std::move(ours), std::move(reference)});
    return true;
}

} // namespace kelbench

#define KEL_BENCH_RATIO_CAT2(a, b) a##b
#define KEL_BENCH_RATIO_CAT(a, b) KEL_BENCH_RATIO_CAT2(a, b)
// KEL_BENCH_RATIO("load a surface", "BM_LoadSurface", "BM_Pugi_LoadSurface");
#define KEL_BENCH_RATIO(words, ours, reference)                                                              \
    [[maybe_unused]] static const bool KEL_BENCH_RATIO_CAT(kelBenchRatio_, __LINE__) =                       \
        ::kelbench::AddRatio(words, ours, reference)
