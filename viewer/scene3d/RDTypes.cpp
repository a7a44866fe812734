/*
 * Helper functions without shared state: name lookup that ignores ASCII case, unique naming, file
 * times, path resolution and stream reading. All name checks go through one comparison, so a name
 * that lookup finds is also one that unique naming avoids. Paths are resolved as text, against a
 * given folder or the executable's own.
 */
#include "viewer/scene3d/RDTypes.h"

#include "core/base/AppPaths.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>

namespace kel {

namespace fs = std::filesystem;

// Bytes outside A to Z pass unchanged whatever the locale, so multi-byte text is not altered.
static char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameTextNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

int IndexOfNoCase(const std::vector<std::string>& Names, const std::string& Name) {
    for (std::size_t i = 0; i < Names.size(); ++i)
        if (SameTextNoCase(Names[i], Name))
            return static_cast<int>(i);
    return -1;
}

std::string MakeUniqueName(const std::string& S, const std::vector<std::string>& Names) {
    if (IndexOfNoCase(Names, S) < 0)
        return S;
    // The suffix goes on the whole of S: with "Sign" and "sign_1" listed, "SIGN" becomes "SIGN_2".
    // The loop ends because the list is finite.
    for (int i = 1;; ++i) {
        std::string n = S + "_" + std::to_string(i);
        if (IndexOfNoCase(Names, n) < 0)
            return n;
    }
}

TSystemTime GetFileWriteTime(const std::string& FileName) {
    TSystemTime t;
    struct stat st {};
    if (::stat(FileName.c_str(), &st) != 0)
        return t;
    const long long ms = static_cast<long long>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    if (!gmtime_r(&secs, &tm))
        return t;
    // tm counts years from 1900 and months from 0, while the Windows layout has the full year and
    // January as 1.
    t.wYear = static_cast<std::uint16_t>(tm.tm_year + 1900);
    t.wMonth = static_cast<std::uint16_t>(tm.tm_mon + 1);
    t.wDayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
    t.wDay = static_cast<std::uint16_t>(tm.tm_mday);
    t.wHour = static_cast<std::uint16_t>(tm.tm_hour);
    t.wMinute = static_cast<std::uint16_t>(tm.tm_min);
    t.wSecond = static_cast<std::uint16_t>(tm.tm_sec);
    t.wMilliseconds = static_cast<std::uint16_t>(((ms % 1000) + 1000) % 1000);
    return t;
}

bool SystemTimeBefore(const TSystemTime& A, const TSystemTime& B) {
    // Weekday and milliseconds are left out, so of two times within the same second neither is
    // before the other.
    const std::uint16_t a[] = {A.wYear, A.wMonth, A.wDay, A.wHour, A.wMinute, A.wSecond};
    const std::uint16_t b[] = {B.wYear, B.wMonth, B.wDay, B.wHour, B.wMinute, B.wSecond};
    for (int i = 0; i < 6; ++i)
        if (a[i] != b[i])
            return a[i] < b[i];
    return false;
}

std::string ExeFolder() {
    const fs::path exe(dwaGetExeName());
    std::string dir = exe.parent_path().string();
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

std::string ExpandPathUnder(const std::string& Folder, const std::string& FileName) {
    std::string folder = Folder;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    if (FileName.empty())
        return folder;
    std::string name = FileName;
    for (char& c : name)
        if (c == '\\')
            c = '/';
    fs::path p(name);
    if (!p.is_absolute())
        p = fs::path(folder) / p;
    // Normalising is pure text work: folder "/app" and name "tex\..\a.bmp" give "/app/a.bmp",
    // whether or not the file exists.
    const std::string r = p.lexically_normal().string();
    return r.empty() ? folder : r;
}

std::string ExpandExePath(const std::string& FileName) {
    return ExpandPathUnder(ExeFolder(), FileName);
}

} // namespace kel

#include "core/base/Stream.h"

#include <fstream>
#include <iterator>
namespace kel {
void ReadBlockStrict(TStream& S, const std::function<void(TStream&)>& proc) {
    const int64_t at = S.Position();
    std::uint32_t len = 0;
    ReadValue(S, len);
    if (static_cast<int64_t>(len) > BytesLeft(S))
        throw EReadError("ブロックがデータの終わりを越えています");
    // Back to the length field, where ReadBlock has to start, so the stream must be able to seek.
    // A length of 50 with 30 bytes left has already thrown.
    S.SetPosition(at);
    ReadBlock(S, proc);
}

bool ReadFileToMemory(const std::string& FileName, TMemoryStream& m) {
    std::ifstream in(FileName, std::ios::binary);
    if (!in)
        return false;
    std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Old content goes only once the file is open, so a failed open leaves m as it was; an empty
    // file gives an empty stream and true.
    m.SetSize(0);
    if (!b.empty())
        m.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
    m.SetPosition(0);
    return true;
}

std::vector<std::uint8_t> ReadRestOfStream(TStream& S) {
    const int64_t left = BytesLeft(S);
    std::vector<std::uint8_t> b(static_cast<std::size_t>(left));
    if (left > 0)
        S.ReadBuffer(b.data(), left);
    return b;
}
} // namespace kel
