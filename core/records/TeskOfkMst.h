#pragma once
// Width-master records: the components of a cross-section on either side of
// the centre line, numbered from the centre outwards.
#include <cstddef>
#include <cstdint>

namespace kel {

// The most components one side of a section holds: the alignment library
// and the route caches fill arrays of this size.
constexpr std::int32_t kOfkMaxComponents = 100;

// Component kinds (AWRTP).
constexpr std::int32_t AWRTP_CT = 1;   // 中央帯 (median)
constexpr std::int32_t AWRTP_SY = 16;  // 車線 (lane)
constexpr std::int32_t AWRTP_RS = 17;  // 路肩側帯
constexpr std::int32_t AWRTP_SF = 18;  // ｻｰﾌｪｲｽ (surface)
constexpr std::int32_t AWRTP_CS = 19;  // 中央帯側帯
constexpr std::int32_t AWRTP_RO = 32;  // 路肩部 (shoulder)
constexpr std::int32_t AWRTP_EV = 48;  // 環境施設
constexpr std::int32_t AWRTP_HG = 64;  // 保護路肩
constexpr std::int32_t AWRTP_OH = 240; // その他

#pragma pack(push, 1)

// One side of a master block; every array holds nl entries.
struct TTeskOFK_MST_DATA {
    std::int32_t nl;     // component count
    std::int32_t* AWRTP; // component kinds
    char* Name;          // nl names of 20 bytes each
    double* dd;          // standard widths
    double* mh;          // step heights
};
static_assert(sizeof(TTeskOFK_MST_DATA) == 36);

struct TTeskOFK_MST_BLOCK {
    char DanName[40];
    double cl;
    TTeskOFK_MST_DATA DATA[2]; // 0 left, 1 right
};
static_assert(sizeof(TTeskOFK_MST_BLOCK) == 120);
static_assert(offsetof(TTeskOFK_MST_BLOCK, DATA) == 48);

#pragma pack(pop)

} // namespace kel
