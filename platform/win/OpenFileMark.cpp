#include "platform/win/OpenFileMark.h"

#include "platform/win/FileSystem.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kel::win {

namespace {

std::string HostName() {
    char host[HOST_NAME_MAX + 1] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        return {};
    return host;
}

// "pid host": the holder a mark file names.
TMarkHolder ReadHolder(int fd) {
    char buf[512];
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    TMarkHolder h;
    if (n <= 0)
        return h;
    std::string_view text(buf, size_t(n));
    if (const size_t end = text.find('\n'); end != std::string_view::npos)
        text = text.substr(0, end);
    const auto [rest, ec] = std::from_chars(text.data(), text.data() + text.size(), h.Pid);
    if (ec != std::errc())
        h.Pid = 0;
    else if (rest < text.data() + text.size() && *rest == ' ')
        h.Host.assign(rest + 1, text.data() + text.size());
    return h;
}

} // namespace

bool TMarkHolder::ThisProcess() const {
    return Pid == long(::getpid()) && Host == HostName();
}

std::string OpenFileMarkName(const std::string& file) {
    return ExtractFilePath(file) + "." + ExtractFileName(file) + ".~lock";
}

TOpenFileMark::TOpenFileMark(std::string file, std::string markFile, int fd)
    : FFile(std::move(file)), FMarkFile(std::move(markFile)), FFd(fd) {}

TOpenFileMark::~TOpenFileMark() {
    // Removed while it is still locked, so that nobody takes a mark that is
    // about to vanish.
    if (StillNamed(FFd, FMarkFile))
        ::unlink(FMarkFile.c_str());
    ::close(FFd);
}

std::unique_ptr<TOpenFileMark> TOpenFileMark::Take(const std::string& file,
                                                   std::optional<TMarkHolder>* holder) {
    const std::string mark = OpenFileMarkName(file);
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = ::open(mark.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            return nullptr;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (holder && (err == EWOULDBLOCK || err == EAGAIN))
                *holder = ReadHolder(fd);
            ::close(fd);
            return nullptr;
        }
        if (!StillNamed(fd, mark)) {
            ::close(fd);
            continue;
        }
        // Free: never taken, or its holder died. The holder is this one now.
        const std::string text = std::to_string(::getpid()) + " " + HostName() + "\n";
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) != ssize_t(text.size())) {
            ::unlink(mark.c_str());
            ::close(fd);
            return nullptr;
        }
        return std::unique_ptr<TOpenFileMark>(new TOpenFileMark(file, mark, fd));
    }
    return nullptr;
}

std::optional<TMarkHolder> OpenFileHolder(const std::string& file) {
    const std::string mark = OpenFileMarkName(file);
    const int fd = ::open(mark.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<TMarkHolder> h;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        h = ReadHolder(fd);
    ::close(fd);
    return h;
}

} // namespace kel::win
