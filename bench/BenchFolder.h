#pragma once
// A folder of its own for a benchmark's files, named <parent>/kel-<name>-XXXXXX
// and removed with everything in it when the program ends.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

namespace kelbench {

inline std::string BenchFolder(const std::string& name, const std::string& parent = "/tmp") {
    static std::vector<std::string> made; // built before the handler below, so it outlives it
    std::string tmpl = parent + "/kel-" + name + "-XXXXXX";
    if (!::mkdtemp(tmpl.data())) {
        std::perror(tmpl.c_str());
        std::exit(1);
    }
    if (made.empty())
        std::atexit([] {
            for (const std::string& d : made) {
                std::error_code ec;
                std::filesystem::remove_all(d, ec);
            }
        });
    made.push_back(tmpl);
    return tmpl;
}

// The folder of this run of the program, under the system's temporary
// folder: two benchmark programs run at once never share a file.
inline const std::filesystem::path& RunFolder() {
    static const std::filesystem::path p =
        BenchFolder("run", std::filesystem::temp_directory_path().string());
    return p;
}

} // namespace kelbench
