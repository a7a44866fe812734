#pragma once
// Runs a shell command for the tests that check written files with outside
// tools; its output (stderr included) and its exit status.
#include <cstdio>
#include <string>

namespace kel::test {

inline std::string RunCommand(const std::string& cmd, int& rc) {
    std::string out;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    rc = p ? pclose(p) : -1;
    return out;
}

} // namespace kel::test
