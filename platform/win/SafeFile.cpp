#include "platform/win/SafeFile.h"
#include "platform/sys/FileErrors.h"

#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kel::win {

namespace {

std::string RandomHex() {
    static const char* hex = "0123456789abcdef";
    std::uint8_t r[8] = {};
    size_t got = 0;
    while (got < sizeof r) {
        const ssize_t n = ::getrandom(r + got, sizeof r - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        got += static_cast<size_t>(n);
    }
    if (got < sizeof r)
        throw EFCreateError(std::string("no random bytes for a temporary name: ") + std::strerror(errno));
    std::string s;
    for (std::uint8_t b : r) {
        s += hex[b >> 4];
        s += hex[b & 15];
    }
    return s;
}

// The folder holding path ("." for a bare name), without a trailing '/'.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Whether name is one of the saver's temporaries for a target named base:
// "." base "." 16 hex digits ".tmp".
bool IsTemporaryOf(std::string_view name, std::string_view base) {
    const size_t stem = 1 + base.size() + 1;
    if (name.size() != stem + 16 + 4 || name[0] != '.' || name.substr(1, base.size()) != base ||
        name[1 + base.size()] != '.' || !name.ends_with(".tmp"))
        return false;
    for (char c : name.substr(stem, 16))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

void RemoveStaleTemporaries(const std::string& target) {
    std::string base = ExtractFileName(target);
    if (base.empty())
        return;
    if (base.size() > 180)
        base.resize(180);
    const std::string folder = target.find('/') == std::string::npos ? std::string(".") : FolderOf(target);
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return;
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(d))
        if (IsTemporaryOf(e->d_name, base))
            stale.push_back(folder + "/" + e->d_name);
    ::closedir(d);
    for (const std::string& name : stale) {
        const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        // A writer holds its temporary locked until it renamed or removed
        // it: a lock that is free belongs to a writer that died.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            StillNamed(fd, name))
            ::unlink(name.c_str());
        ::close(fd);
    }
}

TSafeFileWriter::TSafeFileWriter(std::string target, mode_t newFileMode)
    : target_(std::move(target)), newFileMode_(newFileMode & 07777) {
    if (target_.empty() || target_.back() == '/')
        throw EFCreateError(CannotCreateFileText(target_) + "ファイル名がありません。");
    // An existing target's bits are given at Commit; meanwhile the temporary
    // is private. A new file is created with its final bits (umask applied).
    struct stat st {};
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    const mode_t createMode = exists ? 0600 : newFileMode_;
    const std::string folder =
        target_.find('/') == std::string::npos ? std::string() : FolderOf(target_) + "/";
    // The name part is shortened so that the temporary's name stays within
    // the file system's limit.
    std::string base = ExtractFileName(target_);
    if (base.size() > 180)
        base.resize(180);
    // What an earlier save of this file left when it was killed goes first.
    RemoveStaleTemporaries(target_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = folder + "." + base + "." + RandomHex() + ".tmp";
        fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
        if (fd_ < 0) {
            if (errno != EEXIST)
                break;
            continue;
        }
        // Locked while it is written, so that another save's clean-up
        // leaves it alone; one that took it for stale in the moment
        // before the lock removed it: another name.
        if (::flock(fd_, LOCK_EX) == 0 && StillNamed(fd_, temp_))
            return;
        ::close(fd_);
        fd_ = -1;
    }
    const int err = errno;
    temp_.clear();
    throw EFCreateError(CannotCreateFileText(target_, err));
}

TSafeFileWriter::~TSafeFileWriter() {
    Discard();
}

void TSafeFileWriter::Discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

void TSafeFileWriter::Fail(int err) {
    Discard();
    throw EWriteError(CannotWriteFileText(target_, err));
}

void TSafeFileWriter::Write(const void* data, size_t size) {
    if (fd_ < 0)
        throw EWriteError("Cannot write file \"" + target_ + "\": not open");
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        if (n == 0)
            Fail(ENOSPC);
        p += n;
        size -= static_cast<size_t>(n);
    }
}

void TSafeFileWriter::Commit() {
    if (fd_ < 0)
        throw EWriteError("Cannot write file \"" + target_ + "\": not open");
    // A writer that wrote the temporary by its name may have replaced the
    // file: the one under the name is flushed and renamed.
    if (!StillNamed(fd_, temp_)) {
        const int fd = ::open(temp_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            Fail(errno);
        ::close(fd_);
        fd_ = fd;
    }
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0 && ::fchmod(fd_, st.st_mode & 07777) != 0)
        Fail(errno);
    if (::fsync(fd_) != 0)
        Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        Fail(errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
        Fail(errno);
    temp_.clear();
    // Make the rename itself durable; a folder that cannot be flushed (some
    // file systems refuse) leaves the saved file in place.
    const int dfd = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

void SaveFileSafely(const std::string& target, std::string_view bytes, mode_t newFileMode) {
    TSafeFileWriter w(target, newFileMode);
    w.Write(bytes.data(), bytes.size());
    w.Commit();
}

} // namespace kel::win
