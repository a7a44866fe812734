#include "platform/win/SafeFile.h"
#include "platform/sys/FileErrors.h"

#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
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

// Renames from to to unless to exists (where the file system cannot say,
// a plain rename: the names are random).
int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    return ::rename(from.c_str(), to.c_str());
}

// Whether a folder entry is a temporary of a save of the target named base:
// "." base "." 16 lower-case hex digits ".tmp", as RandomHex names them.
bool IsTemporaryOf(const std::string& entry, const std::string& base) {
    const std::string head = "." + base + ".";
    if (entry.size() != head.size() + 16 + 4 || entry.compare(0, head.size(), head) != 0 ||
        entry.compare(entry.size() - 4, 4, ".tmp") != 0)
        return false;
    for (size_t i = head.size(); i < head.size() + 16; ++i)
        if (!((entry[i] >= '0' && entry[i] <= '9') || (entry[i] >= 'a' && entry[i] <= 'f')))
            return false;
    return true;
}

// Removes the temporaries that saves of the target left when their process
// ended before it finished: a live save holds a lock on its temporary from
// the moment it carries the name, so an entry that can be locked is stale.
void RemoveStaleTemporaries(const std::string& folder, const std::string& base) {
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d)
        return;
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(d))
        if (IsTemporaryOf(e->d_name, base))
            stale.push_back(e->d_name);
    ::closedir(d);
    for (const std::string& name : stale) {
        const std::string path = folder + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            StillNamed(fd, path))
            ::unlink(path.c_str());
        ::close(fd);
    }
}

} // namespace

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
    RemoveStaleTemporaries(folder, base);
    // The temporary is made under a name of its own, locked, and only then
    // given the name that marks it as this save's, so that a sweep never
    // takes a live save's file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string hex = RandomHex();
        const std::string fresh = folder + "." + base + "." + hex + ".new";
        fd_ = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
        if (fd_ < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        temp_ = folder + "." + base + "." + hex + ".tmp";
        lockFd_ = ::dup(fd_);
        if (lockFd_ >= 0 && ::flock(lockFd_, LOCK_EX) == 0 && RenameNoReplace(fresh, temp_) == 0)
            return;
        const int err = errno;
        ::unlink(fresh.c_str());
        temp_.clear();
        Discard();
        if (err == EEXIST)
            continue;
        errno = err;
        break;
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
    // The lock goes last: the temporary is gone before anyone may sweep it.
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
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
    ::close(lockFd_);
    lockFd_ = -1;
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
