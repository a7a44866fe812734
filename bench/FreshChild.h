#pragma once
// Timing helpers of comparisons against a reference in the same program
// (Linux): thread CPU time, the two sides taken in turns, and runs in a
// child process forked for them, so that each side starts from the memory
// the benchmark program had before, not from what the other side or
// earlier benchmarks left.
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>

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

// f(out) run in a child process forked for it, which hands back the n (at
// most 8) numbers f puts in out; false (out untouched) if the child fails.
template <class F> bool InChild(F f, double* out, size_t n) {
    if (n > 8)
        return false;
    int fd[2];
    if (pipe(fd) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        double v[8] = {};
        f(v);
        const ssize_t bytes = static_cast<ssize_t>(n * sizeof(double));
        const bool ok = write(fd[1], v, static_cast<size_t>(bytes)) == bytes;
        _exit(ok ? 0 : 1);
    }
    close(fd[1]);
    double v[8] = {};
    const ssize_t bytes = static_cast<ssize_t>(n * sizeof(double));
    bool ok = pid > 0 && read(fd[0], v, static_cast<size_t>(bytes)) == bytes;
    close(fd[0]);
    int status = 1;
    if (pid > 0)
        waitpid(pid, &status, 0);
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    for (size_t i = 0; ok && i < n; ++i)
        out[i] = v[i];
    return ok;
}

struct TChildTimes {
    double Cpu = NAN, Wall = NAN; // seconds of the thread's CPU and of the clock
};

// ABefore() unmeasured, then AMeasured() measured, in a child forked for
// them; NaN for both when the child fails.
template <class B, class F> TChildTimes InFreshChild(B ABefore, F AMeasured) {
    double v[2] = {NAN, NAN};
    InChild(
        [&](double* out) {
            ABefore();
            const double c0 = ThreadSeconds(), w0 = WallSeconds();
            AMeasured();
            out[0] = ThreadSeconds() - c0;
            out[1] = WallSeconds() - w0;
        },
        v, 2);
    return {v[0], v[1]};
}

// The thread CPU seconds of AMeasured in a child forked for it, so that it
// starts from memory it has never touched, as the first run of a session
// does (NaN if it fails).
template <class F> double InFreshChild(F AMeasured) {
    return InFreshChild([] {}, AMeasured).Cpu;
}

} // namespace kel::bench
