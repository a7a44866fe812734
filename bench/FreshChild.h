#pragma once
// One measured run in a child process forked for it (Linux), so that each
// side of a comparison starts from the memory the benchmark program had
// before, not from what the other side or earlier benchmarks left; and the
// two sides taken in turns.
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>

namespace kel::bench {

// CPU time of the calling thread, so that other load on the core counts less.
inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct TChildTimes {
    double Cpu = NAN, Wall = NAN; // seconds of the thread's CPU and of the clock
};

// ABefore() unmeasured, then AMeasured() measured, in a child forked for
// them; NaN for both when the child fails.
template <class B, class F> TChildTimes InFreshChild(B ABefore, F AMeasured) {
    int fd[2];
    if (pipe(fd) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        ABefore();
        const double c0 = ThreadSeconds(), w0 = WallSeconds();
        AMeasured();
        const TChildTimes t{ThreadSeconds() - c0, WallSeconds() - w0};
        const bool ok = write(fd[1], &t, sizeof t) == static_cast<ssize_t>(sizeof t);
        _exit(ok ? 0 : 1);
    }
    close(fd[1]);
    TChildTimes t;
    if (pid < 0 || read(fd[0], &t, sizeof t) != static_cast<ssize_t>(sizeof t))
        t = {};
    close(fd[0]);
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
    return status == 0 ? t : TChildTimes{};
}

// The thread CPU seconds of AMeasured in a child forked for it (NaN if it fails).
template <class F> double InFreshChild(F AMeasured) {
    return InFreshChild([] {}, AMeasured).Cpu;
}

// Both sides once, the first side first in even repetitions, so that
// neither always runs after the other.
template <class A, class B> void InTurn(int r, A& first, B& second) {
    if (r % 2 == 0) {
        first();
        second();
    } else {
        second();
        first();
    }
}

} // namespace kel::bench
