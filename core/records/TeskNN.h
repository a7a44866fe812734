#pragma once
// Named-station records: groups ("blocks") of stations that carry a name of
// their own. Packed byte layouts shared with the named-station file.
#include <cstddef>
#include <cstdint>

namespace kel {

#pragma pack(push, 1)

struct TTeskNN_DATA {
    double sta;       // station in metres
    char comment[20]; // ANSI, zero-padded
};
static_assert(sizeof(TTeskNN_DATA) == 28);

struct TTeskNN {
    char Nincom[32];    // block name, ANSI, zero-padded
    std::int32_t nn;    // entry count
    TTeskNN_DATA* data; // nn entries
};
static_assert(sizeof(TTeskNN) == 44);
static_assert(offsetof(TTeskNN, data) == 36);

struct TTeskNN2 {
    std::int32_t bnn; // block count
    TTeskNN* Block;   // bnn blocks
};
static_assert(sizeof(TTeskNN2) == 12);

#pragma pack(pop)

} // namespace kel
