#pragma once
// The two outside DWG readers of the tests (npm packages installed by
// scripts/install-deps into the build) and the listing scripts/dwg-list.mjs
// gives of a file through either.
#include "cmake/KelTestTools.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace kel::dwgtest {

namespace fs = std::filesystem;
using nlohmann::json;

inline const char* const kReaders[] = {"libredwg", "libdxfrw"};

inline std::string Q(const std::string& s) {
    return "'" + s + "'";
}

inline bool ReadersInstalled() {
    const fs::path m = fs::path(testtools::NpmFolder()) / "node_modules" / "@mlightcad";
    return testtools::HaveNpm() && fs::is_directory(m / "libredwg-web") &&
           fs::is_directory(m / "libdxfrw-web");
}

#define NEED_READERS()                                                                                       \
    if (!ReadersInstalled())                                                                                 \
    GTEST_SKIP() << "the DWG readers are not installed in " << testtools::NpmFolder()                        \
                 << " (scripts/install-deps --npm installs them; npm is needed)"

// The listing of a file by one reader.
inline json List(const std::string& reader, const fs::path& file) {
    const std::string script = std::string(KEL_SCRIPTS_DIR) + "/dwg-list.mjs";
    const std::string out = testtools::Shell("node " + Q(script) + " " + Q(testtools::NpmFolder()) + " " +
                                             reader + " " + Q(file.string()) + " 2>/dev/null");
    const size_t at = out.find("{\"reader\"");
    if (at == std::string::npos)
        return json{{"error", -2}, {"message", out}};
    return json::parse(out.substr(at));
}

inline bool Near(double a, double b, double rel) {
    return std::fabs(a - b) <= rel * std::max({1.0, std::fabs(a), std::fabs(b)});
}

} // namespace kel::dwgtest
