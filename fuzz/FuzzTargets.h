#pragma once
// The table of the replay program: every fuzz target's entry point and
// seeds under the target's name (fuzz/CMakeLists.txt writes the table).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kel::fuzz {

struct TTarget {
    const char* name;
    int (*one)(const std::uint8_t* data, std::size_t size);
    void (*seeds)(std::vector<std::string>& out);
};

extern const TTarget kTargets[];
extern const std::size_t kTargetCount;

} // namespace kel::fuzz
