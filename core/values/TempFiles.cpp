/*
 * Makes and removes the program's temporary files and works out how a file name is spelled on
 * disk. MakeTempFileName reserves a name by creating the file, so a returned name already exists
 * as an empty file. FileTitle builds on FileNameOnDisk, which falls back to the given spelling
 * when the folder offers no single match.
 */
#include "core/values/TempFiles.h"

#include "core/base/AppPaths.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"

#include <cerrno>
#include <cstring>

namespace kel {

std::string GetAppTempFolder() {
    return win::IncludeTrailingDelimiter(GetAppTempDir());
}

std::string MakeTempFileName(const std::string& Extension) {
    const std::string folder = GetAppTempFolder();
    for (int attempt = 0; attempt < 20; ++attempt) {
        auto tmp = win::CreateUniqueFile(folder, kDefaultTempPrefix, ".TMP");
        if (!tmp) {
            const int err = errno;
            throw EInOutError("一時ファイルを作成できません: " + folder + " (" + std::strerror(err) + ")",
                              err);
        }
        if (Extension.empty())
            return *tmp;
        const std::string data = win::ChangeFileExt(*tmp, win::SafeNamePart(Extension));
        // With an extension equal to that of tmp both names are the same file, and an exclusive
        // create would fail on the file just made.
        if (data == *tmp || win::CreateFileExclusive(data))
            return data;
        // Saved before DeleteFile, which may change errno. EEXIST means just this stem is taken,
        // so the loop tries another.
        const int err = errno;
        win::DeleteFile(*tmp);
        if (err != EEXIST)
            throw EInOutError("一時ファイルを作成できません: " + data + " (" + std::strerror(err) + ")", err);
    }
    throw EInOutError("一時ファイルを作成できません: " + folder, EEXIST);
}

void DeleteFileAndTmp(const std::string& FileName) {
    if (win::FileExists(FileName))
        DeleteTempFile(FileName);
}

std::string FileNameOnDisk(const std::string& Path) {
    const std::string name = win::ExtractFileName(Path);
    if (name.empty() || win::FileExists(Path) || win::DirectoryExists(Path))
        return name;
    const std::string folder = win::ExtractFilePath(Path);
    auto found = win::FindNamesNoCase(folder.empty() ? std::string(".") : folder, name);
    return found.size() == 1 ? found[0] : name;
}

std::string FileTitle(const std::string& Path, bool OnDisk) {
    const std::string name = OnDisk ? FileNameOnDisk(Path) : win::ExtractFileName(Path);
    return win::ChangeFileExt(name, "");
}

} // namespace kel
