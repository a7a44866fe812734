#pragma once
// The list of recently opened files shared by both main windows: at most 30
// full paths, newest first, in the values "OpenHistory_1" to
// "OpenHistory_30" of the section "TKelVM00Form" of the program's settings.
#include <string>
#include <vector>

namespace kel::win {
class SettingsStore;
}

namespace kel {

inline constexpr int kOpenHistoryMax = 30;

// The non-empty entries in the order 1..30 (missing values count as empty).
std::vector<std::string> LoadOpenHistory(win::SettingsStore* Store = nullptr);
// Re-reads the history, removes the path wherever it stands (paths compare
// exactly: the file system tells letter cases apart), puts it first, keeps
// 30 entries and writes all 30 values (empty ones clear old values).
std::vector<std::string> AddOpenHistory(const std::string& Path, win::SettingsStore* Store = nullptr);

} // namespace kel
