#pragma once
// Folder operations of the folder selection dialog: checking a typed folder
// name, creating and renaming folders, and deleting by moving a folder to
// the desktop's trash (freedesktop trash), never by removing it outright.
#include <string>
#include <string_view>
#include <vector>

namespace kel {

extern const char* const kFolderNameCharsMessage; // "フォルダ名に「/:,;*?"<>|」は使用できません"
extern const char* const kFolderExistsMessage;    // "[%s]は既に存在します"
extern const char* const kFolderCreateFailedMessage;
extern const char* const kFolderRenameFailedMessage;
extern const char* const kFolderDeleteFailedMessage;

// A name with one of the listed characters, a backslash, a control
// character, or a name that is "." or "..".
bool HasForbiddenFolderChar(std::string_view Name);

// The extension filter of file lists: every file passes an empty list;
// otherwise its extension (without the dot) must equal an entry, case ignored.
bool PassesExtFilter(const std::string& FileName, const std::vector<std::string>& Exts);

enum class TFolderResult { Ok, Empty, Unchanged, Forbidden, Exists, Failed };

// Creates Parent/Name with missing parents.
TFolderResult MakeFolder(const std::string& Parent, const std::string& Name, std::string& NewPath);
// Renames Path to NewName in the same folder; a name equal to the old one
// (case ignored) changes nothing, an existing target is not replaced.
TFolderResult RenameFolder(const std::string& Path, const std::string& NewName, std::string& NewPath);

// A folder that may be renamed or deleted: an existing directory that is
// not the root, the home folder or a trash folder.
bool IsOrdinaryFolder(const std::string& Path);

// Moves a file or folder to the trash of its file system: the home trash
// ($XDG_DATA_HOME/Trash) or, on another file system, the top directory's
// ".Trash-<uid>"; writes the matching ".trashinfo". False, and nothing
// removed, when no trash can take it.
bool MoveToTrash(const std::string& Path, std::string* TrashedAs = nullptr);
std::string HomeTrashFolder();

} // namespace kel
