#pragma once
// A window for a profiler around one timed call of a benchmark, so that a
// profile shows that call alone and not the fixture's building or the
// reference beside it. With KEL_BENCH_PERF_FIFOS set to "<control>:<ack>",
// the two FIFOs of a `perf record -D -1 --control=fifo:<control>,<ack>`
// run, the window tells perf to start recording when it opens and to stop
// when it closes, each time waiting for perf's answer; without it the
// window does nothing. It is opened and closed outside the timed span.
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace kel::bench {

class TPerfWindow {
public:
    TPerfWindow() { Tell("enable\n"); }
    ~TPerfWindow() { Tell("disable\n"); }
    TPerfWindow(const TPerfWindow&) = delete;
    TPerfWindow& operator=(const TPerfWindow&) = delete;

private:
    static void Tell(const char* command) {
        const char* fifos = std::getenv("KEL_BENCH_PERF_FIFOS");
        const char* colon = fifos ? std::strchr(fifos, ':') : nullptr;
        if (!colon)
            return;
        const std::string control(fifos, colon), ack(colon + 1);
        if (const int fd = ::open(control.c_str(), O_WRONLY); fd >= 0) {
            const ssize_t n = ::write(fd, command, std::strlen(command));
            ::close(fd);
            if (n <= 0)
                return;
        }
        if (const int fd = ::open(ack.c_str(), O_RDONLY); fd >= 0) {
            char answer[8];
            (void)::read(fd, answer, sizeof answer);
            ::close(fd);
        }
    }
};

} // namespace kel::bench
