#include "engine/controls/FolderOps.h"

#include "engine/controls/internal/PercentEncode.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace kel {

const char* const kFolderNameCharsMessage = "フォルダ名に「/:,;*?\"<>|」は使用できません";
const char* const kFolderExistsMessage = "[%s]は既に存在します";
const char* const kFolderCreateFailedMessage = "[%s]の作成に失敗しました";
const char* const kFolderRenameFailedMessage = "フォルダ名の変更に失敗しました";
const char* const kFolderDeleteFailedMessage = "フォルダの削除に失敗しました";

namespace {
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return s;
}

std::string JoinPath(const std::string& a, const std::string& b) {
    if (a.empty() || a.back() == '/')
        return a + b;
    return a + "/" + b;
}

bool IsDir(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

bool EnsureTrash(const fs::path& trash) {
    std::error_code ec;
    fs::create_directories(trash / "files", ec);
    fs::create_directories(trash / "info", ec);
    if (!IsDir(trash / "files") || !IsDir(trash / "info"))
        return false;
    ::chmod(trash.c_str(), 0700);
    return true;
}

// Reserves a name in the trash by creating its info file exclusively.
bool ReserveInfo(const fs::path& trash, const std::string& base, const std::string& infoPath,
                 std::string& name) {
    char date[32];
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tm);
    std::string text =
        "[Trash Info]\nPath=" + internal::PercentEncode(infoPath, true) + "\nDeletionDate=" + date + "\n";
    for (int n = 1; n < 10000; ++n) {
        name = n == 1 ? base : base + "." + std::to_string(n);
        fs::path info = trash / "info" / (name + ".trashinfo");
        int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ok = ::close(fd) == 0 && ok;
        if (!ok) {
            ::unlink(info.c_str());
            return false;
        }
        if (Exists(trash / "files" / name)) {
            ::unlink(info.c_str());
            continue;
        }
        return true;
    }
    return false;
}

bool TrashInto(const fs::path& trash, const fs::path& abs, const std::string& infoPath,
               std::string* trashedAs) {
    if (!EnsureTrash(trash))
        return false;
    std::string name;
    if (!ReserveInfo(trash, abs.filename().string(), infoPath, name))
        return false;
    fs::path target = trash / "files" / name;
    if (::rename(abs.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink((trash / "info" / (name + ".trashinfo")).c_str());
        errno = err;
        return false;
    }
    if (trashedAs)
        *trashedAs = target.string();
    return true;
}

fs::path MountTop(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0)
        return {};
    fs::path cur = p;
    while (cur.has_parent_path() && cur != cur.root_path()) {
        fs::path parent = cur.parent_path();
        struct stat ps {};
        if (::stat(parent.c_str(), &ps) != 0 || ps.st_dev != st.st_dev)
            break;
        cur = parent;
    }
    return cur;
}
} // namespace

bool HasForbiddenFolderChar(std::string_view Name) {
    if (Name == "." || Name == "..")
        return true;
    for (unsigned char c : Name) {
        if (c < 0x20 || c == 0x7F)
            return true;
        switch (c) {
        case '/':
        case ':':
        case ',':
        case ';':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
        case '\\':
            return true;
        default:
            break;
        }
    }
    return false;
}

bool PassesExtFilter(const std::string& FileName, const std::vector<std::string>& Exts) {
    if (Exts.empty())
        return true;
    std::size_t dot = FileName.find_last_of('.');
    std::size_t slash = FileName.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string ext = Lower(FileName.substr(dot + 1));
    for (const std::string& e : Exts)
        if (Lower(e) == ext)
            return true;
    return false;
}

TFolderResult MakeFolder(const std::string& Parent, const std::string& Name, std::string& NewPath) {
    if (Name.empty())
        return TFolderResult::Empty;
    if (HasForbiddenFolderChar(Name))
        return TFolderResult::Forbidden;
    NewPath = JoinPath(Parent, Name);
    fs::path p = fs::u8path(NewPath);
    if (IsDir(p))
        return TFolderResult::Exists;
    std::error_code ec;
    fs::create_directories(p, ec);
    return IsDir(p) ? TFolderResult::Ok : TFolderResult::Failed;
}

TFolderResult RenameFolder(const std::string& Path, const std::string& NewName, std::string& NewPath) {
    fs::path old = fs::u8path(Path);
    while (old.has_filename() == false && old.has_parent_path() && old != old.root_path())
        old = old.parent_path();
    std::string oldName = old.filename().string();
    if (NewName.empty() || Lower(NewName) == Lower(oldName))
        return TFolderResult::Unchanged;
    if (HasForbiddenFolderChar(NewName))
        return TFolderResult::Forbidden;
    fs::path target = old.parent_path() / fs::u8path(NewName);
    NewPath = target.string();
    if (Exists(target))
        return TFolderResult::Failed;
    std::error_code ec;
    fs::rename(old, target, ec);
    return ec ? TFolderResult::Failed : TFolderResult::Ok;
}

bool IsOrdinaryFolder(const std::string& Path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::u8path(Path), ec);
    if (ec || !IsDir(p) || p == p.root_path())
        return false;
    if (const char* home = std::getenv("HOME"); home && fs::weakly_canonical(home, ec) == p)
        return false;
    fs::path trash = fs::weakly_canonical(fs::u8path(HomeTrashFolder()), ec);
    for (fs::path q = p; !q.empty(); q = q.parent_path()) {
        if (q == trash || q.filename().string().rfind(".Trash", 0) == 0)
            return false;
        if (q == q.root_path())
            break;
    }
    return true;
}

std::string HomeTrashFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return std::string(data) + "/Trash";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share/Trash";
}

bool MoveToTrash(const std::string& Path, std::string* TrashedAs) {
    std::error_code ec;
    fs::path abs = fs::absolute(fs::u8path(Path), ec);
    if (ec || !Exists(abs))
        return false;
    while (!abs.has_filename() && abs.has_parent_path() && abs != abs.root_path())
        abs = abs.parent_path();
    if (abs == abs.root_path())
        return false;
    fs::path home = fs::u8path(HomeTrashFolder());
    if (TrashInto(home, abs, abs.string(), TrashedAs))
        return true;
    if (errno != EXDEV)
        return false;
    // Another file system: its top directory's trash, with the path relative to it.
    fs::path top = MountTop(abs.parent_path());
    if (top.empty())
        return false;
    fs::path trash = top / (".Trash-" + std::to_string(::getuid()));
    return TrashInto(trash, abs, fs::relative(abs, top, ec).string(), TrashedAs);
}

} // namespace kel
