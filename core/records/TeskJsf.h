#pragma once
// Vertical-alignment records: a block of vertical intersection points with
// their vertical curves and a list of height steps. The layout is shared
// with the alignment library, which reads a block in place.
#include <cstddef>
#include <cstdint>

namespace kel {

#pragma pack(push, 1)

// One vertical intersection point.
struct TTeskJSF_DATA {
    double sta;    // station
    double hyoko;  // height of the intersection point
    double vcl;    // vertical curve length (0: no curve)
    double vcr;    // vertical curve radius
    double slope;  // grade kept with the point
    double InpFlg; // bit set held as a whole number
};
static_assert(sizeof(TTeskJSF_DATA) == 48);

// A height step that applies from sta on.
struct TTeskJSF_SHIFT {
    double sta;
    double hs;
};
static_assert(sizeof(TTeskJSF_SHIFT) == 16);

struct TTeskJSF_BLOCK {
    char Title[80];
    std::int32_t kflg;
    std::int32_t flg; // 0: first to last point; otherwise ssta .. esta
    double ssta;
    double esta;
    std::int32_t vflg; // 2: curves given by radius, offsets rounded to mm
    std::int32_t nn;   // point count
    TTeskJSF_DATA* Data;
    std::int32_t snn; // shift count
    TTeskJSF_SHIFT* SHIFT;
};
static_assert(sizeof(TTeskJSF_BLOCK) == 132);
static_assert(offsetof(TTeskJSF_BLOCK, ssta) == 88);
static_assert(offsetof(TTeskJSF_BLOCK, vflg) == 104);
static_assert(offsetof(TTeskJSF_BLOCK, nn) == 108);
static_assert(offsetof(TTeskJSF_BLOCK, Data) == 112);
static_assert(offsetof(TTeskJSF_BLOCK, snn) == 120);
static_assert(offsetof(TTeskJSF_BLOCK, SHIFT) == 124);

// The whole vertical-alignment file in memory.
struct TTeskJSF {
    std::int32_t Select;   // index of the selected block
    std::int32_t bnn;      // block count
    TTeskJSF_BLOCK* BLOCK; // bnn blocks, each owning its arrays
};
static_assert(sizeof(TTeskJSF) == 16);
static_assert(offsetof(TTeskJSF, BLOCK) == 8);

#pragma pack(pop)

} // namespace kel
