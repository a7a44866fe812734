#include "engine/dxfimport/ImportLog.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace kel {

namespace {
std::mutex gLogLock;
std::deque<std::string> gLines;
constexpr size_t kKept = 256;
} // namespace

void ImportDebugLog(const std::string& line) {
    std::fprintf(stderr, "[import] %s\n", line.c_str());
    std::lock_guard<std::mutex> g(gLogLock);
    gLines.push_back(line);
    while (gLines.size() > kKept)
        gLines.pop_front();
}

std::vector<std::string> ImportDebugLines() {
    std::lock_guard<std::mutex> g(gLogLock);
    return {gLines.begin(), gLines.end()};
}

void ClearImportDebugLines() {
    std::lock_guard<std::mutex> g(gLogLock);
    gLines.clear();
}

} // namespace kel
