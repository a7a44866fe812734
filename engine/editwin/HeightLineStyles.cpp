#include "engine/editwin/HeightLineStyles.h"

#include "core/base/AppPaths.h"
#include "engine/tin/LuLineStyle.h"
#include "platform/mathul/Mathul.h"
#include "platform/win/SafeFile.h"
#include "platform/win/SettingsStore.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace kel {

int32_t GridToStored(int32_t g) noexcept {
    if (g >= 3 && g <= 8)
        return g + 8;
    if (g >= 9 && g <= 16)
        return g - 6;
    return g;
}

int32_t StoredToGrid(int32_t s) noexcept {
    if (s >= 11 && s <= 16)
        return s - 8;
    if (s >= 3 && s <= 10)
        return s + 6;
    return s;
}

TLuStyleTable ToGridOrder(const TLuStyleTable& stored) {
    TLuStyleTable g{};
    for (int32_t s = 0; s < kLuStyleCount; ++s)
        g[size_t(StoredToGrid(s))] = stored[size_t(s)];
    return g;
}

TLuStyleTable ToStoredOrder(const TLuStyleTable& grid) {
    TLuStyleTable s{};
    for (int32_t g = 0; g < kLuStyleCount; ++g)
        s[size_t(GridToStored(g))] = grid[size_t(g)];
    return s;
}

const TLuStyleTable& LuStyleDefaults() {
    static const TLuStyleTable defaults = [] {
        TLuStyleTable t{};
        const auto& d = TLuLineStyleList::Defaults();
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = d[i];
        return t;
    }();
    return defaults;
}

bool SortLevelValues(TLuStyleTable& g) {
    bool moved = false;
    for (size_t i = 10; i < 16; ++i)
        for (size_t j = i + 1; j <= 16; ++j)
            if (g[i].dValue > g[j].dValue) {
                std::swap(g[i].dValue, g[j].dValue);
                moved = true;
            }
    return moved;
}

double ClampRoundPitch(double v) noexcept {
    return v < 0 ? 0 : v;
}

void SpreadLevelHeights(TLuLineStyle* levels, int32_t n, int32_t l1, double e1, int32_t l2, double e2) {
    for (int32_t i = 0; i <= n; ++i)
        levels[i].dValue = l1 == l2 || std::fabs(e1 - e2) < 1e-8 ? e1 : nubHDaiked(l1, e1, l2, e2, i);
}

std::string StandardFileKey(int32_t g) {
    if (g <= 8)
        return "LINE" + std::to_string(g);
    if (g <= 16)
        return "LEVEL" + std::to_string(g - 9);
    return "LINE" + std::to_string(g - 8);
}

std::string UserStandardFile() {
    return win::SettingsStore::DefaultFolder() + "TeskLu.ini";
}

std::string InstallStandardFile() {
    return (std::filesystem::path(dwaGetExeName()).parent_path() / "TeskLu.ini").string();
}

std::string StandardFileText(const TLuStyleTable& grid) {
    std::string out = "[STYLE]\r\n";
    for (int32_t g = 0; g < kLuStyleCount; ++g)
        out += StandardFileKey(g) + "=" + LineStyleToText(grid[size_t(g)]) + "\r\n";
    return out;
}

TLuStyleTable ParseStandardFile(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream in(text);
    std::string line;
    bool inStyle = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inStyle = line == "[STYLE]";
            continue;
        }
        const size_t eq = line.find('=');
        if (inStyle && eq != std::string::npos && !values.count(line.substr(0, eq)))
            values.emplace(line.substr(0, eq), line.substr(eq + 1));
    }
    TLuStyleTable grid{};
    for (int32_t g = 0; g < kLuStyleCount; ++g) {
        TLuLineStyle& e = grid[size_t(g)];
        e = LuStyleDefaults()[size_t(GridToStored(g))];
        auto it = values.find(StandardFileKey(g));
        if (it == values.end())
            continue;
        TLuLineStyle read = e;
        try {
            ParseLineStyleText(it->second, read);
            e = read;
        } catch (const std::exception&) {
            // An entry that does not parse keeps its default.
        }
    }
    return grid;
}

TLuStyleTable LoadStandardFile() {
    for (const std::string& file : {UserStandardFile(), InstallStandardFile()}) {
        std::ifstream f(file, std::ios::binary);
        if (!f)
            continue;
        std::ostringstream s;
        s << f.rdbuf();
        return ParseStandardFile(s.str());
    }
    return ParseStandardFile(std::string());
}

void SaveStandardFile(const TLuStyleTable& grid) {
    const std::string file = UserStandardFile();
    // A user without settings yet has no folder either.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    win::SaveFileSafely(file, StandardFileText(grid));
}

} // namespace kel
