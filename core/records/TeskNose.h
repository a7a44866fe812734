#pragma once
// The ramp nose record of the route data: nose type, the branch point BP,
// the taper end EP and the nose point NP on the main line, the ramp's
// element list and, once the ramp is built, the points' stations on the
// ramp. Packed byte layout shared with the route data files.
#include <cstddef>
#include <cstdint>

namespace kel {

#pragma pack(push, 1)

struct TNOSE_DATA {
    std::int32_t TypeK;      // nose type; TypeK & 0xFF00 selects the construction
    std::int32_t NpDistRFlg; // 32-bit boolean (route data)
    std::int32_t BpDirect;   // 0 ramp towards increasing main stations, 1 decreasing
    double BpSta, BpDist;
    double BpXC, BpYC, BpSC; // centre-line point and direction at BpSta
    double BpXD, BpYD;       // offset point
    std::int32_t EpType;     // 0 station given, 1 taper ratio given, 2 crossing
    double EpSta, EpDist, EpSS;
    double EpXC, EpYC, EpSC;
    double EpXD, EpYD;
    double NpSta, NpDistC, NpDistR;
    double NpXC, NpYC, NpSC;
    double NpXD, NpYD;
    double BpStaR, EpStaR, NpStaR; // stations on the ramp
    double NpXR, NpYR, NpSR;       // ramp point and direction at NpStaR
    double NpDR;                   // lateral distance of NP from the ramp
};
static_assert(sizeof(TNOSE_DATA) == 256);
static_assert(offsetof(TNOSE_DATA, EpType) == 68);
static_assert(offsetof(TNOSE_DATA, NpSta) == 136);
static_assert(offsetof(TNOSE_DATA, BpStaR) == 200);

// One ramp element: start radius, clothoid parameter, end radius, length.
struct TNOSE_PARA_ITEM {
    std::int32_t Reserved;
    double sr, para, er, ll;
};
static_assert(sizeof(TNOSE_PARA_ITEM) == 36);

struct TNOSE_PARA {
    std::int32_t nEp; // 1-based ramp element holding EP
    std::int32_t nNp; // 1-based ramp element holding NP
    std::int32_t nn;  // number of elements given (at most 10)
    TNOSE_PARA_ITEM Para[10];
};
static_assert(sizeof(TNOSE_PARA) == 372);

struct TTeskNOSE {
    std::int32_t Mode1;
    std::int32_t Mode2; // 1: the finished ramp is reversed
    double ninSta;
    double ninDX;
    std::int32_t ModeSS;
    double ModeSta;
    std::uint8_t Reserve[32];
    char SyuFile[256];
    TNOSE_DATA NoseData;
    TNOSE_PARA ParaData;
};
static_assert(sizeof(TTeskNOSE) == 952);
static_assert(offsetof(TTeskNOSE, NoseData) == 324);
static_assert(offsetof(TTeskNOSE, ParaData) == 580);

#pragma pack(pop)

} // namespace kel
