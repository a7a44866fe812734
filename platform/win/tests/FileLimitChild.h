#pragma once
// Runs work in a child process whose files may grow to limit bytes: with
// SIGXFSZ at its default the child dies at that byte (a save killed there),
// ignored the write fails as on a full disk. work gets the descriptor of a
// pipe whose text comes back in *text, and gives the child's exit status;
// the result is that status, or 128 + the signal that ended the child.
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kel::testing {

template <class F> int RunWithFileLimit(rlim_t limit, bool killed, F&& work, std::string* text = nullptr) {
    int pipe[2];
    if (::pipe(pipe) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe[0]);
        ::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
        const rlimit r{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &r);
        ::_exit(work(pipe[1]));
    }
    ::close(pipe[1]);
    std::string got;
    char buf[512];
    for (ssize_t n; (n = ::read(pipe[0], buf, sizeof buf)) > 0;)
        got.append(buf, size_t(n));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (text)
        *text = got;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

} // namespace kel::testing
