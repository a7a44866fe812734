#pragma once
// Where things are: the host program, this module's own file, the temporary
// and application-data folders, the settings key; temporary files that are
// removed when the module unloads; small file-name helpers.
//
// Folder results end with '/'. Paths are kept as the system gives them
// (never upper-cased); file-name comparisons (extensions, known program
// names) are case-insensitive.
#include <string>
#include <string_view>
#include <vector>

namespace kel {

// The settings root and the names of the engine's temporary files.
inline constexpr const char* kSettingsRoot = "Software\\Kel\\";
inline constexpr const char* kAppTempSubFolder = "Kel_TEMP";
inline constexpr const char* kDefaultTempPrefix = "Kel";
// The suite's railway design program, whose settings the engine uses inside a CAD host.
inline constexpr const char* kRailwayProgramName = "TeskRW.EXE";
// Extension of the suite's CAD plug-in modules.
inline constexpr const char* kPlugInModuleExt = ".krx";

// Program and library files.
std::string dwaGetExeName();
std::string dwaGetModuleName();
std::string dwaGetModulePath();
bool IsHostAcad();
bool IsHostRevit();
bool IsHostCadProgram();

// Folders.
std::string GetTempDir();
std::string GetAppTempDir();
// A few shell special folders by their CSIDL numbers (the create flag 0x8000
// may be or-ed in): application data (0x1A, 0x1C, 0x23), documents and the
// profile (0x05, 0x28: the home folder), the desktop (0x10). Empty for others.
std::string dwaGetSpecialFolder(int csidl);
std::string GetAppDataDir();
bool dwaDirExists(const std::string& Name, bool FollowLink = true);

// Settings key.
std::string dwaGetAppFileName(bool IgnorePlugInModule, const std::string& ProgramName);
std::string GetSiblingProgramPath(bool IgnorePlugInModule, const std::string& ProgramName);
std::string GetAppRegKeyPath();
// The same decisions for given host and module files (what the functions
// above apply to the running process).
bool IsCadHostFile(const std::string& exeName);
std::string SiblingProgramPathFor(const std::string& moduleName, bool IgnorePlugInModule,
                                  const std::string& ProgramName);
std::string AppFileNameFor(const std::string& exeName, const std::string& moduleName, bool IgnorePlugInModule,
                           const std::string& ProgramName);

// Temporary files. GetTempFileNameEx creates "<prefix><hex>.TMP" exclusively
// in GetAppTempDir (an empty prefix is "Kel") and registers it; with an
// extension it also creates, exclusively, the file of the same stem with that
// extension, registers it and returns its name. Path delimiters in the
// prefix or the extension become '_', so the files stay in GetAppTempDir.
// EInOutError when no file can be created.
std::string GetTempFileNameEx(const std::string& Prefix, const std::string& Extension);
std::string GetTempFileNameExt(const std::string& Extension);
std::string GetTempFileNameDef();
void RegisterTempFile(const std::string& FileName);
// Deletes the file when it exists, and the file of the same stem whose
// extension is ".tmp" in any letter case.
void DeleteTempFile(const std::string& FileName);
// Deletes every listed file that exists, last entry first, removing each
// entry (also when its file cannot be deleted).
void DeleteListedFiles(std::vector<std::string>& Files);
// The registered files, in registration order; deleting them empties the list.
std::vector<std::string> RegisteredTempFiles();
void DeleteRegisteredTempFiles();

// File names.
int CompareFileExt(const std::string& FileName, const std::string& Ext);
bool SameFileExt(const std::string& FileName, const std::string& Ext);
// FileName taken relative to Folder when it is relative, '.' and '..'
// resolved; '\' counts as a separator; empty for an empty FileName. The
// process's current folder is not changed.
std::string ExpandFileNameIn(const std::string& Folder, const std::string& FileName);
std::string ReplaceInvalidFileNameChars(const std::string& Text);
// The program registered for a file type; always empty here (the desktop's
// associations are not consulted).
std::string GetAssocExecutable(const std::string& Association, const std::string& Extra);

// Case-insensitive comparison of file names (ASCII letters): <0, 0, >0.
int CompareFileNames(std::string_view a, std::string_view b);

} // namespace kel
