#pragma once
// Offset-line records: a block of items, each a station span along which the
// line runs at a signed offset (right positive) changing linearly between
// its two ends. The byte layout is shared with the alignment library and the
// offset-line files, so it is fixed here field by field.
#include <cstddef>
#include <cstdint>

namespace kel {

#pragma pack(push, 1)

// One item: between lsta1 and lsta2 the offset runs linearly from d1 to d2.
struct TTeskHEI_DATA {
    char comment[40];
    std::int32_t mode; // 0 constant offset, 1 linear
    double lsta1;
    double d1;
    double lsta2;
    double d2;
};
static_assert(sizeof(TTeskHEI_DATA) == 76);
static_assert(offsetof(TTeskHEI_DATA, mode) == 40);
static_assert(offsetof(TTeskHEI_DATA, lsta1) == 44);
static_assert(offsetof(TTeskHEI_DATA, d2) == 68);

// One offset line. Items are in station order and do not overlap; between
// items there is no offset line.
struct TTeskHEI_BLOCK {
    char Comment[40];
    std::int32_t Flg; // not 0: Ssta .. Esta bound the line's use
    double Ssta;
    double Esta;
    std::int32_t NN;     // item count
    TTeskHEI_DATA* DATA; // NN items
};
static_assert(sizeof(TTeskHEI_BLOCK) == 72);
static_assert(offsetof(TTeskHEI_BLOCK, Flg) == 40);
static_assert(offsetof(TTeskHEI_BLOCK, Ssta) == 44);
static_assert(offsetof(TTeskHEI_BLOCK, Esta) == 52);
static_assert(offsetof(TTeskHEI_BLOCK, NN) == 60);
static_assert(offsetof(TTeskHEI_BLOCK, DATA) == 64);

// One set of offset lines (the .AWL file and the embedded offset-line stream).
struct TTeskHEI {
    char SystemName[16];
    std::int32_t hnn;      // block count
    TTeskHEI_BLOCK* Block; // hnn blocks, each owning its items
};
static_assert(sizeof(TTeskHEI) == 28);
static_assert(offsetof(TTeskHEI, Block) == 20);

#pragma pack(pop)

} // namespace kel
