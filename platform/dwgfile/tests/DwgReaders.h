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
#include <vector>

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

// The listings of files by one reader, in their order, from one run of the
// listing script (each file is read by a fresh instance of the reader); a
// file without a listing gets {"error": -2} and the script's output.
inline std::vector<json> ListEach(const std::string& reader, const std::vector<fs::path>& files) {
    const std::string script = std::string(KEL_SCRIPTS_DIR) + "/dwg-list.mjs";
    std::string cmd = "node " + Q(script) + " " + Q(testtools::NpmFolder()) + " " + reader;
    for (const fs::path& f : files)
        cmd += " " + Q(f.string());
    const std::string out = testtools::Shell(cmd + " 2>/dev/null");
    // The readers may print notes of their own before a listing.
    std::vector<json> lists;
    for (size_t at = out.find("{\"reader\""); at != std::string::npos && lists.size() < files.size();
         at = out.find("{\"reader\"", at)) {
        const size_t end = out.find('\n', at);
        lists.push_back(json::parse(out.substr(at, end == std::string::npos ? end : end - at)));
        at = end;
    }
    while (lists.size() < files.size())
        lists.push_back(json{{"error", -2}, {"message", out}});
    return lists;
}

// The listing of a file by one reader.
inline json List(const std::string& reader, const fs::path& file) {
    return ListEach(reader, {file})[0];
}

inline bool Near(double a, double b, double rel) {
    return std::fabs(a - b) <= rel * std::max({1.0, std::fabs(a), std::fabs(b)});
}

} // namespace kel::dwgtest
