#pragma once
// File dialogs whose result must be representable in the system code page,
// since the engine's files store names in it: the dialog runs again, after
// an error message, until the chosen name survives the round trip or the
// user cancels.
#include <functional>
#include <string>

namespace kel {

extern const char* const kAnsiUnsafeFileNameMessage;

// Whether a UTF-8 name converts to the system code page and back unchanged.
bool IsAnsiSafeFileName(const std::string& Name);

// Run shows the dialog and gives the chosen name (false: cancelled).
bool ExecuteDlgAnsiSafe(const std::function<bool(std::string& FileName)>& Run);

// A bare file name (no separator) joins the initial folder, which is then
// cleared; anything else stays as it is.
void MergeInitialDir(std::string& InitialDir, std::string& FileName);

} // namespace kel
