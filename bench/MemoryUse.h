#pragma once
// The process's memory as benchmarks report it (Linux).
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace kel::bench {

// The peak resident size of the process, KiB.
inline int64_t PeakRssKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The peak resident size is set back to the present one, so that what
// earlier benchmarks of the process held does not count.
inline bool ResetPeakRss() {
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

// A size of /proc/self/status ("VmHWM:" the peak since the last reset,
// "VmRSS:" the present resident size), KiB (-1 when unknown).
inline int64_t StatusKiB(const char* AName) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(AName);
    while (std::getline(in, line))
        if (line.compare(0, n, AName) == 0)
            return std::strtoll(line.c_str() + n, nullptr, 10);
    return -1;
}

} // namespace kel::bench
