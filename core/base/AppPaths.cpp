/*
 * Answers where the running program, its module and its folders are, derives the settings key from
 * that, and keeps a process-wide list of temporary files to delete. The path questions go to the
 * win:: layer, and the decisions on top of them take the file names as parameters, so they can be
 * run for any host and module. Temporary files are created first and then entered in one
 * mutex-guarded list, which is emptied on request or when the list object is destroyed. The
 * remaining functions work on name text, with comparisons folding ASCII letters.
 */
#include "core/base/AppPaths.h"

#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace kel {

namespace {

// The registered temporary files, deleted when the module unloads.
struct TempFileList {
    std::mutex mutex;
    std::vector<std::string> files;
    // DeleteListedFiles takes no lock itself, so whoever passes this shared list must hold the
    // mutex, as here and in DeleteRegisteredTempFiles.
    ~TempFileList() {
        std::lock_guard lock(mutex);
        DeleteListedFiles(files);
    }
};

// Built on first use, so a file can be registered even while other static objects are still being
// initialised.
TempFileList& TempList() {
    static TempFileList list;
    return list;
}

// Only the address matters: it lies inside this module, which lets ModulePathOf tell a library
// from the executable that loaded it.
int AnchorForModule = 0;

} // namespace

// Bytes are compared unsigned after folding A-Z to lower case, so bytes from 0x80 up sort after
// ASCII. When one name is a prefix of the other, the shorter comes first. '_' (95) sorts before
// 'A', which counts as 97.
int CompareFileNames(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x += 32;
        if (y >= 'A' && y <= 'Z')
            y += 32;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string dwaGetExeName() {
    return win::ExecutablePath();
}

std::string dwaGetModuleName() {
    return win::ModulePathOf(&AnchorForModule);
}

std::string dwaGetModulePath() {
    return win::ExtractFilePath(dwaGetModuleName());
}

bool IsCadHostFile(const std::string& exeName) {
    std::string n = win::ExtractFileName(exeName);
    return CompareFileNames(n, "ACAD.EXE") == 0 || CompareFileNames(n, "Revit.exe") == 0;
}

bool IsHostAcad() {
    return CompareFileNames(win::ExtractFileName(dwaGetExeName()), "ACAD.EXE") == 0;
}

bool IsHostRevit() {
    return CompareFileNames(win::ExtractFileName(dwaGetExeName()), "Revit.exe") == 0;
}

bool IsHostCadProgram() {
    return IsHostAcad() || IsHostRevit();
}

std::string GetTempDir() {
    return win::TempFolder();
}

std::string GetAppTempDir() {
    return win::AppTempFolder();
}

std::string dwaGetSpecialFolder(int csidl) {
    // The create flag sits above the low byte that selects the folder: 0x801A gives create = true
    // and case 0x1A. Only the application-data cases use it.
    const bool create = (csidl & 0x8000) != 0;
    const char* home = std::getenv("HOME");
    std::string h = home && *home ? win::IncludeTrailingDelimiter(home) : std::string();
    switch (csidl & 0xFF) {
    case 0x1A:
    case 0x1C:
    case 0x23:
        return win::AppDataFolder(create);
    case 0x05:
    case 0x28:
        return h;
    case 0x10:
        return h.empty() ? h : h + "Desktop/";
    default:
        return {};
    }
}

std::string GetAppDataDir() {
    return dwaGetSpecialFolder(0x801A);
}

bool dwaDirExists(const std::string& Name, bool FollowLink) {
    return win::DirectoryExists(Name, FollowLink);
}

std::string SiblingProgramPathFor(const std::string& moduleName, bool IgnorePlugInModule,
                                  const std::string& ProgramName) {
    // A plug-in module stands for itself here, and ProgramName is not looked at.
    if (!IgnorePlugInModule && CompareFileNames(win::ExtractFileExt(moduleName), kPlugInModuleExt) == 0)
        return moduleName;
    const std::string folder = win::ExtractFilePath(moduleName);
    const std::string ext = win::ExtractFileExt(ProgramName);
    // "TeskRW.EXE" becomes "TeskRW_PV.EXE". The variant wins when present; otherwise the plain
    // name is returned without checking that it exists.
    const std::string variant = win::ChangeFileExt(ProgramName, "") + "_PV" + ext;
    // The variant is a known program name: it is found without case (the
    // settings key it names matches without case too).
    if (win::FileExists(folder + variant))
        return folder + variant;
    // "." serves the search alone; the result is still built from the empty folder and stays a
    // bare name.
    for (const auto& n : win::FindNamesNoCase(folder.empty() ? std::string(".") : folder, variant))
        if (win::FileExists(folder + n))
            return folder + n;
    return folder + ProgramName;
}

std::string AppFileNameFor(const std::string& exeName, const std::string& moduleName, bool IgnorePlugInModule,
                           const std::string& ProgramName) {
    if (!IsCadHostFile(exeName))
        return exeName;
    return SiblingProgramPathFor(moduleName, IgnorePlugInModule, ProgramName);
}

std::string GetSiblingProgramPath(bool IgnorePlugInModule, const std::string& ProgramName) {
    return SiblingProgramPathFor(dwaGetModuleName(), IgnorePlugInModule, ProgramName);
}

std::string dwaGetAppFileName(bool IgnorePlugInModule, const std::string& ProgramName) {
    return AppFileNameFor(dwaGetExeName(), dwaGetModuleName(), IgnorePlugInModule, ProgramName);
}

std::string GetAppRegKeyPath() {
    // Outside a CAD host the key ends in the executable's own file name; inside one, in the
    // plug-in's name or in that of the railway program beside the module.
    return std::string(kSettingsRoot) + win::ExtractFileName(dwaGetAppFileName(false, kRailwayProgramName));
}

// --- temporary files ---

void RegisterTempFile(const std::string& FileName) {
    auto& l = TempList();
    std::lock_guard lock(l.mutex);
    l.files.push_back(FileName);
}

std::vector<std::string> RegisteredTempFiles() {
    auto& l = TempList();
    std::lock_guard lock(l.mutex);
    return l.files;
}

void DeleteRegisteredTempFiles() {
    auto& l = TempList();
    std::lock_guard lock(l.mutex);
    DeleteListedFiles(l.files);
}

static void Unregister(const std::string& FileName) {
    auto& l = TempList();
    std::lock_guard lock(l.mutex);
    // Searches from the back, so with duplicates the latest entry goes. A reverse iterator's
    // base() is one element past it, hence the std::next before erasing.
    auto it = std::find(l.files.rbegin(), l.files.rend(), FileName);
    if (it != l.files.rend())
        l.files.erase(std::next(it).base());
}

std::string GetTempFileNameEx(const std::string& Prefix, const std::string& Extension) {
    const std::string prefix = Prefix.empty() ? kDefaultTempPrefix : Prefix;
    const std::string folder = GetAppTempDir();
    for (int attempt = 0; attempt < 20; ++attempt) {
        // The .TMP file reserves the stem. If the data file's name is already taken, both are
        // given up and the next attempt uses a newly created one.
        auto tmp = win::CreateUniqueFile(folder, prefix, ".TMP");
        if (!tmp) {
            // Saved at once, because building the message may change errno.
            int err = errno;
            throw EInOutError("一時ファイルを作成できません: " + folder + " (" + std::strerror(err) + ")",
                              err);
        }
        RegisterTempFile(*tmp);
        if (Extension.empty())
            return *tmp;
        // The data file is made exclusively too, so the name handed out is
        // always a file this call created.
        std::string data = win::ChangeFileExt(*tmp, win::SafeNamePart(Extension));
        // With the extension ".TMP" the two names coincide, and an exclusive create would fail on
        // the file just made.
        if (data == *tmp)
            return *tmp;
        if (win::CreateFileExclusive(data)) {
            RegisterTempFile(data);
            return data;
        }
        // Must be read before DeleteFile, which may overwrite errno; the value decides between
        // another attempt (EEXIST) and throwing.
        int err = errno;
        win::DeleteFile(*tmp);
        Unregister(*tmp);
        if (err != EEXIST)
            throw EInOutError("一時ファイルを作成できません: " + data + " (" + std::strerror(err) + ")", err);
    }
    throw EInOutError("一時ファイルを作成できません: " + folder, EEXIST);
}

std::string GetTempFileNameExt(const std::string& Extension) {
    return GetTempFileNameEx(kDefaultTempPrefix, Extension);
}

std::string GetTempFileNameDef() {
    return GetTempFileNameEx(kDefaultTempPrefix, "");
}

// The registered list is not touched: an entry for this file stays until the list is emptied,
// where a missing file is skipped.
void DeleteTempFile(const std::string& FileName) {
    if (FileName.empty())
        return;
    if (win::FileExists(FileName))
        win::DeleteFile(FileName);
    // The twin carries the same stem and ".tmp" in whatever letter case.
    const std::string folder = win::ExtractFilePath(FileName);
    const std::string stem = win::ExtractFileName(win::ChangeFileExt(FileName, ""));
    for (const auto& n : win::FindNamesNoCase(folder.empty() ? std::string(".") : folder, stem + ".tmp")) {
        // The search ignores case for the whole name, but the stem must match exactly: for
        // "Kel1.dat", "Kel1.Tmp" is deleted and "KEL1.tmp" is kept.
        if (n.compare(0, stem.size(), stem) != 0)
            continue;
        std::string twin = folder + n;
        if (twin != FileName && win::FileExists(twin))
            win::DeleteFile(twin);
    }
}

void DeleteListedFiles(std::vector<std::string>& Files) {
    while (!Files.empty()) {
        // A reference into the vector, so the entry is popped only after its last use. Popping
        // even after a failed delete lets the loop end.
        const std::string& f = Files.back();
        if (win::FileExists(f))
            win::DeleteFile(f);
        Files.pop_back();
    }
}

// --- file names ---

int CompareFileExt(const std::string& FileName, const std::string& Ext) {
    // Ext is given with its dot, like kPlugInModuleExt.
    return CompareFileNames(win::ExtractFileExt(FileName), Ext);
}

bool SameFileExt(const std::string& FileName, const std::string& Ext) {
    return CompareFileExt(FileName, Ext) == 0;
}

std::string ExpandFileNameIn(const std::string& Folder, const std::string& FileName) {
    namespace fs = std::filesystem;
    if (FileName.empty())
        return {};
    auto slashes = [](std::string s) {
        std::replace(s.begin(), s.end(), '\\', '/');
        return s;
    };
    fs::path name(slashes(FileName));
    fs::path base = Folder.empty() ? fs::current_path() : fs::path(slashes(Folder));
    // A relative Folder is itself taken from the current folder, so the result is absolute either
    // way.
    if (base.is_relative())
        base = fs::current_path() / base;
    fs::path full = name.is_absolute() ? name : base / name;
    // Works on the text alone: the file need not exist and links are not followed. "..\c.txt" in
    // "/a/b" gives "/a/c.txt"; ".." gives "/a/", which then loses its slash.
    std::string out = full.lexically_normal().string();
    // Keep a trailing delimiter only where the name had one.
    if (out.size() > 1 && out.back() == '/' && FileName.back() != '/' && FileName.back() != '\\')
        out.pop_back();
    return out;
}

std::string ReplaceInvalidFileNameChars(const std::string& Text) {
    std::string out = Text;
    // strchr also matches the terminating zero of its list, so a zero byte in the text needs the
    // extra test to stay unchanged.
    for (char& c : out)
        if (std::strchr("\\/:*?\"<>|", c) && c != '\0')
            c = '_';
    return out;
}

std::string GetAssocExecutable(const std::string&, const std::string&) {
    return {};
}

} // namespace kel
