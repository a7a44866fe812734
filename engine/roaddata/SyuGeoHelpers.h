#pragma once
// Geometric questions about one alignment and, optionally, one offset line
// of it: the running length along the offset line and its inverse, the
// offset and offset point at a station, the nearest station to a point and
// the crossing of a straight line. All curve work is done by the alignment
// library and the math library; these functions combine their answers.
#include "core/base/Precision.h"
#include "core/records/TeskHei.h"
#include "core/records/TeskSyu.h"

#include <cstdint>
#include <vector>

namespace kel {

#pragma pack(push, 4)
// The cached length along the offset line of one whole element.
struct TKfkLen {
    bool flg;
    double Len;
};
#pragma pack(pop)
static_assert(sizeof(TKfkLen) == 12);

// Indexed by element; the caller sizes it to the alignment's nn, zeroed, and
// clears it whenever the alignment or the offset line changes.
using TKfkLenAry = std::vector<TKfkLen>;

// A piece of an offset line inside one element: distances from the element
// start and the offsets at both ends.
struct THeiPiece {
    double x1, y1, x2, y2;
};

// Length along the offset line from station 0 (from the line's start as the
// station there) up to Sta; Sta itself where there is no offset line.
void KfkLenAtSta(TTeskSYU* Syu, TKfkLenAry& Cache, TTeskHEI_BLOCK* Block, double Sta, double& Len);
// The station whose length is Len (at most 303 length queries).
void KfkStaAtLen(TTeskSYU* Syu, TKfkLenAry& Cache, TTeskHEI_BLOCK* Block, double Len, double& Sta);
// The first item containing Sta within [Lo, Hi] (negative: first or last
// item); -1 when none.
int32_t HeiBlockFindItem(const TOrvPrec* Prec, const TTeskHEI_BLOCK* Block, double Sta, int32_t Lo,
                         int32_t Hi);
bool HeiBlockOffsetAt(const TOrvPrec* Prec, const TTeskHEI_BLOCK* Block, double Sta, double& Offset);
int32_t SyuXYDWithOffset(const TOrvPrec* Prec, TTeskSYU* Syu, const TTeskHEI_BLOCK* Block, double Sta,
                         TTeskXYD& XYD);
bool SyuNearestSta(const TOrvPrec* Prec, TTeskSYU* Syu, TTeskHEI_BLOCK* Block, double SSta, double ESta,
                   double X, double Y, double& Sta, double& XC, double& YC, double& Dir);
bool SyuNearestStaAll(const TOrvPrec* Prec, TTeskSYU* Syu, TTeskHEI_BLOCK* Block, double X, double Y,
                      double& Sta, double& XC, double& YC, double& Dir);
bool SyuLineIntersect(const TOrvPrec* Prec, TTeskSYU* Syu, TTeskHEI_BLOCK* Block, double SSta, double ESta,
                      double X, double Y, double Dir, TTeskXYD& XYD);
// Without offset lines the nearest-station and line-crossing searches look
// at the elements near the point first (on by default); off, they sample
// every element of the range (the reference the local search must match).
void SetSyuLocalSearch(bool On);
// 0, or 3009 when no item from ItemIdx on covers [S1, S2].
int32_t HeiPieceOnElement(double ElemSta, const TTeskHEI_BLOCK* Block, int32_t& ItemIdx, double& S1,
                          double& S2, THeiPiece& Piece);

} // namespace kel
