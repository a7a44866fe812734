#pragma once
// Alignment elements as pieces and pieces as points: the enumeration of the
// elements of an alignment (optionally along an offset line) between two
// stations, the division of one piece into points at a pitch with its offset
// ramp, and the division of an ellipse into its outline. Every block handed
// out comes from the C allocator (the drawing records' own, BrelFreeMem) and
// is released by the caller with FreeOrvMem.
#include "core/records/TeskHei.h"
#include "core/records/TeskSyu.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelPoint.h"

#include <cstdint>

namespace kel {

#pragma pack(push, 1)
struct TOrvLineElemRef {
    int32_t Index; // element index
    double Sta;    // station of the element start
};
static_assert(sizeof(TOrvLineElemRef) == 12);
#pragma pack(pop)

// The pieces of the alignment between Sta1 and Sta2 (the whole alignment
// when they are equal), along Hei when it has items; AddOffset is added to
// every offset. Lines and Refs are nil when nothing was found, 1-byte blocks
// when the call left early; the caller frees both in every case. With Flag,
// zero-length elements are skipped in the plain mode.
void EnumOrvline2rEx2(bool Flag, const TTeskSYU* Syu, const TTeskHEI_BLOCK* Hei, double Sta1, double Sta2,
                      double AddOffset, int32_t& Count, TOrvLine2R*& Lines, TOrvLineElemRef*& Refs);
void EnumOrvline2rEx(bool Flag, const TTeskSYU* Syu, const TTeskHEI_BLOCK* Hei, double Sta1, double Sta2,
                     double AddOffset, int32_t& Count, TOrvLine2R*& Lines);
void EnumOrvline2r(const TTeskSYU* Syu, const TTeskHEI_BLOCK* Hei, double Sta1, double Sta2, double AddOffset,
                   int32_t& Count, TOrvLine2R*& Lines);

// The points of one piece at the pitch (curves; a straight gives its ends and
// ramp breaks) in the math library's axis mode. Poly is a new record whose
// point array is new as well; free lpPoint, then Poly.
void OrvLineToPolyLine(int32_t AxisMode, const TOrvLine2R& Line, double Pitch, TPolyLine*& Poly);
// The outline of an ellipse or elliptic arc into its PlotPoly (the old one is
// not released); always true.
bool EllipseToPolyLine(TEllipse& Ellipse);

void* GetOrvMem(int32_t Size);
void* AllocOrvMem(int32_t Size);
void* ReallocOrvMem(void* P, int32_t NewSize);
int32_t FreeOrvMem(void* P) noexcept;

} // namespace kel
