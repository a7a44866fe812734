#pragma once
// The viewer's temporary files and on-disk spelling of file names (kept with
// the shared value module so that engine and viewer use one implementation).
#include <string>

namespace kel {

// The program's temporary folder ($TMPDIR/Kel_TEMP/, private to the user),
// with a trailing '/'; the plain temporary folder when it cannot be made.
std::string GetAppTempFolder();
// Creates a new empty file "Kel<hex>.TMP" exclusively in GetAppTempFolder and
// returns its name; with an extension the file of the same stem with that
// extension is created exclusively too and its name returned (the .TMP file
// stays beside it). EInOutError when no file can be created.
std::string MakeTempFileName(const std::string& Extension = {});
// When the file exists: deletes it and the file of the same stem whose
// extension is ".tmp" in any letter case.
void DeleteFileAndTmp(const std::string& FileName);
// The name part of Path as the folder spells it: the exact name when it
// exists, else the one entry equal to it without case; the name as given
// when there is none (or several).
std::string FileNameOnDisk(const std::string& Path);
// The name part without its extension, spelt as on disk when OnDisk is true.
std::string FileTitle(const std::string& Path, bool OnDisk);

} // namespace kel
