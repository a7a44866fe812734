#include "platform/win/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kel::win {

namespace fs = std::filesystem;

namespace {

inline bool IsDelim(char c) noexcept {
    return c == '/' || c == '\\';
}

std::string EnvFolder(const char* var) {
    const char* v = std::getenv(var);
    if (!v || !*v)
        return {};
    return v;
}

// A folder the current user owns, that is a real folder and not a link,
// with mode 0700. Creates it when missing.
bool EnsurePrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // Checked and tightened through one descriptor, so a link put in its
    // place between the steps is never followed.
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
              ((st.st_mode & 0777) == 0700 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    return ok;
}

std::uint32_t RandomWord() {
    std::uint32_t v = 0;
    if (::getrandom(&v, sizeof v, 0) == static_cast<ssize_t>(sizeof v))
        return v;
    static thread_local std::mt19937 gen{std::random_device{}()};
    return gen();
}

} // namespace

std::string ExecutablePath() {
    std::error_code ec;
    auto p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

bool IsAddressInMainProgram(const void* address) {
    Dl_info info{};
    struct link_map* map = nullptr;
    if (::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || !map)
        return false;
    void* self = ::dlopen(nullptr, RTLD_LAZY);
    if (!self)
        return false;
    struct link_map* mainMap = nullptr;
    bool result = ::dlinfo(self, RTLD_DI_LINKMAP, &mainMap) == 0 && mainMap == map;
    ::dlclose(self);
    return result;
}

std::string ModulePathOf(const void* address) {
    if (IsAddressInMainProgram(address))
        return ExecutablePath();
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname)
        return {};
    std::error_code ec;
    auto p = fs::weakly_canonical(fs::absolute(info.dli_fname, ec), ec);
    return ec ? std::string(info.dli_fname) : p.string();
}

std::string TempFolder() {
    std::string t = EnvFolder("TMPDIR");
    if (t.empty() || t[0] != '/')
        t = "/tmp";
    return IncludeTrailingDelimiter(t);
}

std::string AppTempFolder() {
    std::string base = TempFolder();
    if (!DirectoryExists(base)) {
        // The temporary folder itself may be missing: make it and its parents.
        std::error_code ec;
        fs::create_directories(base, ec);
        if (!ec)
            ::chmod(base.c_str(), 0700);
    }
    std::string own = base + "Kel_TEMP";
    if (EnsurePrivateFolder(own))
        return own + '/';
    std::string alt = own + '-' + std::to_string(::geteuid());
    if (EnsurePrivateFolder(alt))
        return alt + '/';
    return base;
}

std::string AppDataFolder(bool create) {
    std::string d = EnvFolder("XDG_DATA_HOME");
    if (d.empty() || d[0] != '/') {
        std::string home = EnvFolder("HOME");
        if (home.empty())
            return {};
        d = IncludeTrailingDelimiter(home) + ".local/share";
    }
    std::string result = IncludeTrailingDelimiter(d) + "kel/";
    if (create) {
        std::error_code ec;
        fs::create_directories(result, ec);
    }
    return result;
}

bool CreateFileExclusive(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

std::string SafeNamePart(std::string_view part) {
    std::string out(part);
    for (char& c : out)
        if (c == '/' || c == '\\' || c == '\0')
            c = '_';
    return out;
}

std::optional<std::string> CreateUniqueFile(std::string_view folder, std::string_view prefix,
                                            std::string_view extension) {
    static const char* hex = "0123456789ABCDEF";
    std::string dir = IncludeTrailingDelimiter(folder);
    // The first three characters of the prefix; a UTF-8 sequence is never cut.
    std::size_t cut = 0;
    for (int chars = 0; chars < 3 && cut < prefix.size(); ++chars) {
        ++cut;
        while (cut < prefix.size() && (static_cast<unsigned char>(prefix[cut]) & 0xC0) == 0x80)
            ++cut;
    }
    const std::string pre = SafeNamePart(prefix.substr(0, cut));
    const std::string ext = SafeNamePart(extension);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint32_t r = RandomWord();
        std::string name = dir + pre;
        for (int i = 7; i >= 0; --i)
            name += hex[(r >> (i * 4)) & 15];
        name += ext;
        if (CreateFileExclusive(name))
            return name;
        if (errno != EEXIST)
            return std::nullopt;
    }
    errno = EEXIST;
    return std::nullopt;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsReadOnlyFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
            (::access(path.c_str(), W_OK) != 0 && errno == EACCES));
}

bool StillNamed(int fd, const std::string& name) {
    struct stat a {
    }, b{};
    return ::fstat(fd, &a) == 0 && ::lstat(name.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

bool DirectoryExists(const std::string& path, bool followLinks) {
    struct stat st {};
    int r = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    return r == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return ::unlink(path.c_str()) == 0;
}

std::vector<std::string> FindNamesNoCase(const std::string& folder, std::string_view name) {
    std::vector<std::string> out;
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d)
        return out;
    while (struct dirent* e = ::readdir(d)) {
        std::string_view n(e->d_name);
        if (n.size() != name.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < n.size() && same; ++i) {
            unsigned char a = static_cast<unsigned char>(n[i]), b = static_cast<unsigned char>(name[i]);
            if (a >= 'A' && a <= 'Z')
                a += 32;
            if (b >= 'A' && b <= 'Z')
                b += 32;
            same = a == b;
        }
        if (same)
            out.emplace_back(n);
    }
    ::closedir(d);
    return out;
}

std::optional<std::int64_t> FileWriteTimeNs(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool SetFileWriteTimeNs(const std::string& path, std::int64_t ns) {
    struct timespec ts[2];
    ts[0].tv_sec = 0;
    ts[0].tv_nsec = UTIME_OMIT;
    ts[1].tv_sec = static_cast<time_t>(ns / 1000000000);
    ts[1].tv_nsec = static_cast<long>(ns % 1000000000);
    if (ts[1].tv_nsec < 0) {
        ts[1].tv_nsec += 1000000000;
        ts[1].tv_sec -= 1;
    }
    return ::utimensat(AT_FDCWD, path.c_str(), ts, 0) == 0;
}

std::optional<std::uint64_t> FileSizeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

long LocalUtcOffsetSeconds(std::int64_t unixSeconds) {
    time_t t = static_cast<time_t>(unixSeconds);
    struct tm local {};
    if (!::localtime_r(&t, &local))
        return 0;
    return local.tm_gmtoff;
}

std::string ExtractFilePath(std::string_view path) {
    std::size_t i = path.size();
    while (i > 0 && !IsDelim(path[i - 1]))
        --i;
    return std::string(path.substr(0, i));
}

std::string ExtractFileName(std::string_view path) {
    std::size_t i = path.size();
    while (i > 0 && !IsDelim(path[i - 1]))
        --i;
    return std::string(path.substr(i));
}

std::string ExtractFileExt(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        char c = path[i - 1];
        if (IsDelim(c))
            break;
        if (c == '.')
            return std::string(path.substr(i - 1));
    }
    return {};
}

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
    std::size_t cut = path.size();
    for (std::size_t i = path.size(); i > 0; --i) {
        char c = path[i - 1];
        if (IsDelim(c))
            break;
        if (c == '.') {
            cut = i - 1;
            break;
        }
    }
    std::string out(path.substr(0, cut));
    out += extension;
    return out;
}

std::string IncludeTrailingDelimiter(std::string_view path) {
    std::string s(path);
    if (!s.empty() && !IsDelim(s.back()))
        s += '/';
    return s;
}

} // namespace kel::win
