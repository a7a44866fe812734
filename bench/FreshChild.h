#pragma once
// Timing helpers of comparisons against a reference in the same program:
// thread CPU time, alternating order, and runs in a child process of their
// own, so that neither side inherits the heap the other left behind.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>

namespace kelbench {

// CPU time of the calling thread, so that other load on the core counts less.
inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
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

// f(out) run in a child process forked for it, which hands back the n
// numbers f puts in out; false (out untouched) if the child fails.
template <class F> bool InChild(F f, double* out, size_t n) {
    int fd[2];
    if (pipe(fd) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        double v[8] = {};
        f(v);
        const ssize_t bytes = static_cast<ssize_t>(n * sizeof(double));
        const bool ok = n <= 8 && write(fd[1], v, static_cast<size_t>(bytes)) == bytes;
        _exit(ok ? 0 : 1);
    }
    close(fd[1]);
    double v[8] = {};
    const ssize_t bytes = static_cast<ssize_t>(n * sizeof(double));
    bool ok = pid > 0 && n <= 8 && read(fd[0], v, static_cast<size_t>(bytes)) == bytes;
    close(fd[0]);
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    for (size_t i = 0; ok && i < n; ++i)
        out[i] = v[i];
    return ok;
}

// Thread CPU seconds of one run of f in a child process forked for it, so
// that each side starts from memory it has never touched, as the first
// run of a session does. NaN if the child fails.
template <class F> double InFreshChild(F f) {
    double s = NAN;
    InChild(
        [&](double* out) {
            const double c0 = ThreadSeconds();
            f();
            out[0] = ThreadSeconds() - c0;
        },
        &s, 1);
    return s;
}

} // namespace kelbench
