#pragma once
// The viewer's temporary files and on-disk spelling of file names.
#include <string>

namespace kel {

// The program's temporary folder (GetAppTempDir): "Kel_TEMP" under the
// system temporary folder, created when missing; ends with '/'.
std::string GetAppTempFolder();
// Creates a new empty file "Kel<unique>.tmp" in GetAppTempFolder and returns
// its name; with an extension (".dov" or "dov") the returned name carries
// that extension instead while the created ".tmp" file stays as a claim on
// the name. EInOutError when no file can be created.
std::string MakeTempFileName(const std::string& Extension = std::string());
// When the file exists: deletes it and the file of the same stem with the
// extension ".Tmp" (in any letter case).
void DeleteFileAndTmp(const std::string& FileName);
// The name part of Path spelled as the folder stores it (names compared
// without case); the name part as given when no such file is found.
std::string FileNameOnDisk(const std::string& Path);
// The name part without its extension, spelled as on disk when OnDisk.
std::string FileTitle(const std::string& Path, bool OnDisk);

} // namespace kel
