#pragma once
// Sorvan's main-point methods (element lists, fixed elements, IPs), the
// reversal of alignments and inputs, the conversions of main points back
// into inputs, and the ramp construction from a nose.
//
// Conventions:
//  - Results are Int32 codes (0 success); no exception leaves an export.
//  - The main-point methods take an axis mode: 2 the caller's records are in
//    surveying order (X north, Y east), 1 in the math library's frame, 0 in
//    that frame with directions in the other angle convention (converted
//    with nubChangeRadd). The input is read in that mode and left as it was
//    given (except the side effects stated below); the output alignment is
//    written in that mode.
//  - Output rows are written without a capacity argument; the room each
//    export needs is stated with it.
//  - The fixed-element options and the fix index log are per thread.
#include <cstdint>

#include "core/records/TeskHei.h"
#include "core/records/TeskNose.h"
#include "core/records/TeskSyu.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelExport.h"

namespace kel {

#pragma pack(push, 1)

// One intersection point of the IP method.
struct TIpdPoint {
    double X;
    double Y;
    std::int32_t DirFlg; // 0 none; else Dir is given (1: converted in axis mode 0)
    double Dir;
};
static_assert(sizeof(TIpdPoint) == 28);

// One curve pattern of the IP method: kind 1..16 and its values.
struct TIpdCurve {
    std::int32_t Kind;
    double c[30];
};
static_assert(sizeof(TIpdCurve) == 244);

struct TIpdInput {
    std::int32_t curve; // transition kind (3 clothoid)
    std::int32_t IpCount;
    TIpdPoint* Ips;
    std::int32_t CurveCount;
    TIpdCurve* Curves;
};
static_assert(sizeof(TIpdInput) == 28);

#pragma pack(pop)

// Rows a ramp alignment passed to orvNose must have room for.
constexpr int kRampSyuRows = 17;
// Rows the fixed-element record passed to orvNose must have room for.
constexpr int kRampFixRows = 4;

} // namespace kel

extern "C" {

// ---- Element lists -------------------------------------------------------------
// Main points from lengths: Syu->data needs Kat->nn + 1 rows. Leaves every
// row's para absolute and its ll recomputed. Err: 1-based failing row.
KEL_EXPORT std::int32_t orvSyu1(kel::TAXISMode Mode, kel::TTeskKAT* Kat, kel::TTeskSYU* Syu,
                                std::int32_t* Err);
// Main points from points: Syu->data needs Kat->nn rows. Leaves the ll of
// transition rows recomputed and the header's start point, second point,
// hou (2) and start direction in internal axes.
KEL_EXPORT std::int32_t orvSyu2(kel::TAXISMode Mode, kel::TTeskKAT* Kat, kel::TTeskSYU* Syu,
                                std::int32_t* Err);

// ---- Fixed elements ---------------------------------------------------------------
// Set an option; return the previous setting (-1 on, 0 off).
KEL_EXPORT std::int32_t newFixMode(std::int32_t Flag);
KEL_EXPORT std::int32_t newFixMode2(std::int32_t Flag);
KEL_EXPORT std::int32_t GetNewFixMode();
// Circle through three points; Radius signed by the turn 1-2-3.
KEL_EXPORT std::int32_t orvArcCenter3(kel::TAXISMode Mode, double X1, double Y1, double X2, double Y2,
                                      double X3, double Y3, double* XC, double* YC, double* Radius);
// Fixed-element method: Syu->data needs 4 x (rows) + 1 rows. Err: 0-based
// row of a failed row check, else 1-based row of the failure.
KEL_EXPORT std::int32_t orvSyu4(kel::TAXISMode Mode, kel::TTeskFIX* Fix, kel::TTeskSYU* Syu,
                                std::int32_t* Err);
// Input row of every main point of the last fixed-element or IP calculation
// on this thread; owned by the library, valid until the next one.
KEL_EXPORT std::int32_t* GetLastFixIndexTable(std::int32_t* Count, std::int32_t** Table);

// ---- IP method and dispatcher ---------------------------------------------------
// Method 1, 2 (Input: TTeskKAT), 3 (TIpdInput), 4 (TTeskFIX).
KEL_EXPORT std::int32_t orvSyu(kel::TAXISMode Mode, std::int32_t Method, void* Input, kel::TTeskSYU* Syu,
                               std::int32_t* Err);
// Fix->data needs the zero-filled room of the row count of the IP input
// (1 + per curve 1..4 + per IP 1 rows).
KEL_EXPORT std::int32_t orvIPtoFix(kel::TAXISMode Mode, kel::TIpdInput* Input, kel::TTeskFIX* Fix,
                                   std::int32_t* Err);
KEL_EXPORT std::int32_t orvSyu3(kel::TAXISMode Mode, kel::TIpdInput* Input, kel::TTeskSYU* Syu,
                                std::int32_t* Err);

// ---- Reversal (caller's coordinates, in place) ------------------------------------
KEL_EXPORT void orvSyuRev(kel::TTeskSYU* Syu);
KEL_EXPORT void orvKatRev(std::int32_t Count, kel::TTeskKAT_DATA* Rows);
KEL_EXPORT void orvFixRev(std::int32_t Count, kel::TTeskFIX_DATA* Rows);

// ---- Conversions of main points into inputs ---------------------------------------
// Kat->data needs Syu->nn rows; Fix->data needs Syu->nn + 1 rows.
KEL_EXPORT std::int32_t orvCvToKAT(kel::TTeskSYU* Syu, kel::TTeskKAT* Kat);
KEL_EXPORT std::int32_t orvCvToFIX(kel::TTeskSYU* Syu, kel::TTeskFIX* Fix);
KEL_EXPORT std::int32_t orvRmToFIX(std::int32_t DirFlg, kel::TTeskSYU* Syu, kel::TTeskFIX* Fix);

// ---- Ramp noses (surveying order) --------------------------------------------------
KEL_EXPORT std::int32_t orvNoseXY(kel::TTeskSYU* Main, kel::TTeskNOSE* Nose);
KEL_EXPORT std::int32_t RMP_GetBpXY(kel::TTeskSYU* Main, kel::TTeskNOSE* Nose);
KEL_EXPORT std::int32_t RMP_GetEpXY(kel::TTeskSYU* Main, kel::TTeskNOSE* Nose);
KEL_EXPORT std::int32_t RMP_GetNpXY(kel::TTeskSYU* Main, kel::TTeskNOSE* Nose);
// Constant offset over the whole alignment; Block->DATA needs room for 1 item.
KEL_EXPORT void RMP_SetHei(kel::TTeskSYU* Syu, double Offset, kel::TTeskHEI_BLOCK* Block);
// First (lowest) station where Line (X, Y, direction) crosses the alignment.
KEL_EXPORT std::int32_t RMP_SyuLine(kel::TTeskSYU* Syu, kel::TTeskHEI_BLOCK* Block, double* Range,
                                    double* Line, double* Sta);
// Point: at least 6 doubles (X, Y, ..., offset d in the sixth).
KEL_EXPORT std::int32_t orvShift(kel::TTeskSYU* Syu, std::int32_t Index, double* Point, double* Shift);
// Ramp alignment from a nose. Fix->data needs kRampFixRows rows, Ramp->data
// kRampSyuRows rows; Ramp->ssta is the ramp's start station.
KEL_EXPORT std::int32_t orvNose(kel::TTeskNOSE* Nose, kel::TTeskSYU* Main, kel::TTeskFIX* Fix,
                                kel::TTeskSYU* Ramp, std::int32_t* Err);

} // extern "C"
