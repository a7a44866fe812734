/*
 * Makes and deletes temporary files and finds how a file name is spelled in its folder. FileTitle
 * builds on FileNameOnDisk when the stored spelling is wanted.
 */
#include "engine/values/TempFiles.h"

#include "engine/base/AppPaths.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"

#include <cerrno>
#include <cstring>

namespace kel {

std::string GetAppTempFolder() { return GetAppTempDir(); }

std::string MakeTempFileName(const std::string& Extension) {
    auto made = win::CreateUniqueFile(GetAppTempFolder(), kDefaultTempPrefix, ".tmp");
    if (!made)
        throw EInOutError(std::string("一時ファイルを作成できません: ") + std::strerror(errno), errno);
    if (Extension.empty())
        return *made;
    // "dov" and ".dov" both enter as ".dov".
    const std::string ext = win::SafeNamePart(Extension[0] == '.' ? Extension : "." + Extension);
    return win::ChangeFileExt(*made, ext);
}

void DeleteFileAndTmp(const std::string& FileName) {
    if (win::FileExists(FileName))
        DeleteTempFile(FileName);
}

std::string FileNameOnDisk(const std::string& Path) {
    const std::string name = win::ExtractFileName(Path);
    // A path without a name part has nothing to look up.
    if (name.empty())
        return name;
    std::string folder = win::ExtractFilePath(Path);
    // A bare name is looked up in the current directory.
    if (folder.empty())
        folder = "./";
    // An exact match wins over names that differ only in case, and spares the folder search.
    if (win::FileExists(folder + name))
        return name;
    auto found = win::FindNamesNoCase(folder, name);
    return found.empty() ? name : found.front();
}

std::string FileTitle(const std::string& Path, bool OnDisk) {
    const std::string name = OnDisk ? FileNameOnDisk(Path) : win::ExtractFileName(Path);
    const std::string ext = win::ExtractFileExt(name);
    return name.substr(0, name.size() - ext.size());
}

} // namespace kel
