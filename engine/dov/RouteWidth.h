#pragma once
// How wide a route is at a station: the width area that holds it, the
// widths of one side interpolated there, the composed width list of both
// sides from the width data or from offset lines, the outermost offsets on
// both sides, the offset of one offset-line block, the station breaks as
// pairs, and the direction and base point of a section name.
#include "core/records/TeskHei.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskSyu.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace kel {

struct TMgrCtrl;
struct TSetText;

inline constexpr int32_t kRouteWidthMax = 100;
inline constexpr int32_t kRouteNoData = 3009;

// Entries run from the outermost left component to the outermost right one.
struct TRouteWidthList {
    int32_t count = 0;
    double dLeft = 0, dRight = 0, dShift = 0;
    int32_t kinds[kRouteWidthMax] = {};
    double widths[kRouteWidthMax] = {};
    double values[kRouteWidthMax] = {};
};

int32_t GetOfkAreaIdx(const TTeskSYU* Ara, const TTeskOFK_BLOCK* OfkBlock, double ASta);
// values receives ncols entries (row after row table of nrows x ncols).
int32_t InterpolateWidthTable(int32_t ncols, int32_t nrows, const double* table, const double* rowSta,
                              double ASta, std::vector<double>& values);
// Side 0 left, 1 right. The area's tables are read, never changed.
int32_t GetAreaWidths(int32_t side, TTeskOFK_AREA* area, double ASta, std::vector<double>& values);
int32_t MakeOfkWidthList(int32_t mode, TTeskOFK_AREA* area, double ASta, TRouteWidthList& list);
bool BlockOffsetAtSta(const TTeskHEI_BLOCK* block, double ASta, double& d);
int32_t MakeHeiWidthList(const TTeskHEI* hei, double ASta, TRouteWidthList& list);
int32_t ReverseWidthList(TRouteWidthList& list);
void GetHeiMinMaxAtSta(TTeskSYU* Ara, TTeskOFK_BLOCK* OfkBlock, const TTeskHEI* Hei, double ASta,
                       double& MaxOffset, double& MinOffset);
// (bsta1, bsta2) of every station break; the result is the break count.
int32_t GetSyuBreakPairs(const TTeskSYU* Syu, std::vector<std::pair<double, double>>& pairs);
// Base point and print angle of a section name along AAngle in a view
// turned by viewAngle (AFlip: the name at the other end).
void SectionNameBase(double AAngle, double viewAngle, bool AFlip, int32_t& base, double& printAngle);
// Selects the name font and colour and sets the base point and text angle
// of a section name drawn along AAngle (flipped to the other side).
void SetSectionNameText(TMgrCtrl* ctx, const TSetText& nameRec, uint32_t rgb, double AAngle, bool AFlip);

} // namespace kel
