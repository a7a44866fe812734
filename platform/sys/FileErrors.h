#pragma once
// The texts of file errors as users read them: the file and the reason, in
// the system's words.
#include <string>

namespace kel {

// The system's words for an operating-system error number (errno); a number
// without its own words is named with the system's text for it.
std::string OsErrorText(int err);
// "ファイル "<name>" を作成できません。<reason>" and "… を開けません。…" (and
// reading, writing), the reason from the error number (none for 0).
std::string CannotCreateFileText(const std::string& name, int err = 0);
std::string CannotOpenFileText(const std::string& name, int err = 0);
std::string CannotReadFileText(const std::string& name, int err = 0);
std::string CannotWriteFileText(const std::string& name, int err = 0);
// Why a file a reader answered false for did not read: it cannot be opened
// (the system's reason: missing, no access) or its contents are not what
// the reader takes.
std::string FileNotReadText(const std::string& name);

} // namespace kel
