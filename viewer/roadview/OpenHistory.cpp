#include "viewer/roadview/OpenHistory.h"

#include "engine/controls/FormState.h"

#include <algorithm>

namespace kel {

namespace {
const char* const kSection = "TKelVM00Form";
std::string ValueName(int i) {
    return "OpenHistory_" + std::to_string(i);
}
} // namespace

std::vector<std::string> LoadOpenHistory(win::SettingsStore* Store) {
    TFormStateSection sec(kSection, Store);
    std::vector<std::string> list;
    for (int i = 1; i <= kOpenHistoryMax; ++i) {
        std::string v = sec.ReadText(ValueName(i), {});
        if (!v.empty())
            list.push_back(std::move(v));
    }
    return list;
}

std::vector<std::string> AddOpenHistory(const std::string& Path, win::SettingsStore* Store) {
    std::vector<std::string> list = LoadOpenHistory(Store);
    std::erase(list, Path);
    list.insert(list.begin(), Path);
    if (list.size() > kOpenHistoryMax)
        list.resize(kOpenHistoryMax);
    TFormStateSection sec(kSection, Store);
    for (int i = 1; i <= kOpenHistoryMax; ++i)
        sec.WriteText(ValueName(i), i <= static_cast<int>(list.size()) ? list[i - 1] : std::string());
    sec.Flush();
    return list;
}

} // namespace kel
