#pragma once
// The cross-section of a route at a station as a row of points per side
// (component edges with heights, cross-falls, kinds and names) in the frame
// of a reference point, with the planned-height points inserted.
#include "core/records/TeskHei.h"
#include "core/records/TeskJsf.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskSyu.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

class THeiData;
class TM4_OP3_Kekka_Data;

inline constexpr std::int32_t kOP3NoLines = 1113;     // no offset-line records
inline constexpr std::int32_t kOP3NoArea = 1111;      // no width area or component counts
inline constexpr std::int32_t kOP3EdgeMissing = 1112; // a component edge not on the alignment

// Mode 1 at the record's own station (K.sta), mode 0 against another route
// (stations found from the reference point RefPnt: x, y, direction). The
// direction is turned by a right angle to the section line. HeiList holds
// the per-area offset lines (MakeAreaHeiList). 0 or an error code.
std::int32_t CalcOP3Section(int Mode, TTeskSYU* Syu, const std::vector<std::unique_ptr<THeiData>>& HeiList,
                            TTeskJSF_BLOCK* JsfBlock, TTeskOFK_BLOCK* OfkBlock, const double (&StaRange)[2],
                            const double (&RefPnt)[3], TM4_OP3_Kekka_Data& K, int Decimals, bool PlanFlag);

// The station nearest to Pnt where the line through it in its direction
// meets the alignment (on Block when given), at Decimals decimals, snapped
// to a main point within 10^-Decimals; Xyd evaluated there.
std::int32_t NearestSyuSta(TTeskSYU* Syu, TTeskHEI_BLOCK* Block, const double (&StaRange)[2],
                           const double (&Pnt)[3], TTeskXYD& Xyd, int Decimals);

// Area index at Sta (0 before the first area, the last one after the last)
// and the component counts of its master, 0 without one. False without
// width areas.
bool GetAreaAndCounts(const TTeskOFK_BLOCK* OfkBlock, double Sta, int& Area, int& nL, int& nR);
double SlopePercent(double h1, double h2, double d1, double d2);
double Pow10Neg(int n);
void InsertPlanHeightPoints(TM4_OP3_Kekka_Data& K, bool Flag);

} // namespace kel
