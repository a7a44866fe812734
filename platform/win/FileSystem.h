#pragma once
// Folders, module paths, temporary files and file times, over std::filesystem
// and POSIX. Folder results end with '/'. Paths are kept as given (the file
// systems here are case-sensitive); where a name is looked for
// case-insensitively the function says so.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kel::win {

// Full path of the running executable (/proc/self/exe).
std::string ExecutablePath();
// Full path of the loaded file (executable or shared library) holding the
// given code or data address; empty when it cannot be told.
std::string ModulePathOf(const void* address);
// True when the address lies in the main executable rather than in a shared library.
bool IsAddressInMainProgram(const void* address);

// $TMPDIR (default /tmp), with a trailing '/'.
std::string TempFolder();
// The per-user temporary folder TempFolder() + "Kel_TEMP/", mode 0700, owned
// by the current user and not a symbolic link; missing folders above it are
// created (mode 0700). When that name is taken by another user,
// "Kel_TEMP-<uid>/" is used; when neither can be made, TempFolder() itself.
std::string AppTempFolder();
// $XDG_DATA_HOME (default ~/.local/share) + "kel/", created when missing
// (when create is true). Empty when no home folder is known.
std::string AppDataFolder(bool create = true);

// Creates a new empty file exclusively (O_CREAT|O_EXCL, mode 0600) in folder,
// named <first three characters of prefix><8 random hex digits><extension>,
// and returns its full name; nullopt with errno set when no file could be
// made. The extension includes its dot (".TMP"). Path delimiters in prefix
// and extension become '_', so the file is always made in folder itself.
std::optional<std::string> CreateUniqueFile(std::string_view folder, std::string_view prefix,
                                            std::string_view extension);
// A part of a file name with each '/', '\' and NUL replaced by '_': it names
// an entry of one folder and can never lead out of it.
std::string SafeNamePart(std::string_view part);
// Creates the file exclusively; false when it exists or cannot be made.
bool CreateFileExclusive(const std::string& path);

bool FileExists(const std::string& path); // a file that is not a folder
// Whether a file (not a folder) is read-only: no write permission for
// anyone, which stops the superuser too as the attribute does, or none for
// this user.
bool IsReadOnlyFile(const std::string& path);
// Whether the open descriptor's file is still the one under name (not
// removed or replaced since it was opened; a link is not followed).
bool StillNamed(int fd, const std::string& name);
bool DirectoryExists(const std::string& path, bool followLinks = true);
// Deletes a file (not a folder); false when it did not exist or could not be deleted.
bool DeleteFile(const std::string& path);
// Entries of a folder whose names equal name when ASCII letters are compared
// without case; empty when the folder cannot be read.
std::vector<std::string> FindNamesNoCase(const std::string& folder, std::string_view name);

// Modification time in nanoseconds since 1970-01-01 UTC; nullopt when the
// file does not exist.
std::optional<std::int64_t> FileWriteTimeNs(const std::string& path);
bool SetFileWriteTimeNs(const std::string& path, std::int64_t ns);
std::optional<std::uint64_t> FileSizeOf(const std::string& path);

// The local time zone's offset from UTC in seconds at the given moment
// (positive east of Greenwich).
long LocalUtcOffsetSeconds(std::int64_t unixSeconds);

// The folder part (with trailing '/') and the name part of a path; both
// '/' and '\' separate.
std::string ExtractFilePath(std::string_view path);
std::string ExtractFileName(std::string_view path);
// The extension of the name part, with its dot; empty when there is none.
std::string ExtractFileExt(std::string_view path);
std::string ChangeFileExt(std::string_view path, std::string_view extension);
// Appends '/' unless the path ends with a delimiter; an empty path stays empty.
std::string IncludeTrailingDelimiter(std::string_view path);

} // namespace kel::win
