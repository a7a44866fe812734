#pragma once
// Geometry the figure writers share: a growable point buffer, the outline
// of a wide polyline, the tick of a station point figure, and queries over
// offset-line data (the offset of a line at a station, the composition of
// widths across the lines, the offset range of a route).
#include "core/records/TeskHei.h"
#include "core/records/TeskSyu.h"
#include "engine/drawing/BrelPoint.h"

#include <cstdint>

namespace kel {

struct TTeskOFK_BLOCK;

class TPointXList {
public:
    TPointXList();
    ~TPointXList();
    TPointXList(const TPointXList&) = delete;
    TPointXList& operator=(const TPointXList&) = delete;

    void Clear() noexcept { FCount = 0; }
    void AddPoint(const TPointX& p);
    // Hands the points to the caller (a C heap block trimmed to N points,
    // null for none) and restarts empty.
    void RemoveData(int32_t& N, TPointX*& P);
    void SetCapacity(int32_t n);
    TPointX* Addr() const noexcept { return FData; }
    int32_t Count() const noexcept { return FCount; }
    const TPointX& operator[](int32_t i) const noexcept { return FData[i]; }

private:
    int32_t FCap = 0;
    TPointX* FData = nullptr;
    int32_t FCount = 0;
};

// The two outlines of a line of Width (and, open, its two end caps). Lines
// is a C heap array of Count polylines whose points are C heap blocks;
// Count 0 and null for fewer than 2 points.
void MakeDoubleLine(bool Closed, const TPolyLine* Poly, double Width, int32_t& Count, TPolyLine*& Lines);
// The tick of a station point (X, Y, direction, length): half the length
// times Scale / 1000 on either side, across the direction.
void MakeTickLine(int32_t AxisMode, int32_t Scale, const double* Rec, TPointX* Out);
bool HeiOffsetAtSta(const TTeskHEI_BLOCK* Block, double Sta, double& D);

#pragma pack(push, 1)
struct TWidthComposition {
    int32_t Count;
    double Left, Right, Z;
    int32_t Flags[100];
    double Widths[100];
    double Extra[100];
};
#pragma pack(pop)
static_assert(sizeof(TWidthComposition) == 4 + 24 + 400 + 800 + 800);

// 0, or 3009 when no block holds the station (W untouched).
int32_t MakeWidthComposition(const TTeskHEI* Hei, double Sta, TWidthComposition& W);
int32_t ReverseWidthComposition(TWidthComposition& W);

// The largest and smallest offset at Sta of the offset lines (Hei) and of
// the width area holding Sta (Ofk): the area's first side line for the
// smallest, its last for the largest; both start at 0.
void GetOffsetRangeAt(TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, const TTeskHEI* Hei, double Sta, double& MaxD,
                      double& MinD);

double MinTol(double A, double B) noexcept;
double MaxTol(double A, double B) noexcept;

} // namespace kel
