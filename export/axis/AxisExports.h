#pragma once
// The alignment calculations of the export library as the other libraries
// bind them: the enumeration of alignment pieces, a piece and an ellipse as
// polylines, the IP line, the division of a main line into as few figures
// as possible with its switches, and the memory exports that every block
// handed out is freed with (the C heap, shared by the whole process).
// Flags are read from the low byte of their 32-bit argument.
#include "engine/roaddata/DovSyuLine.h"
#include "engine/roaddata/OrvLine.h"
#include "platform/sys/KelExport.h"

#include <cstdint>

extern "C" {
KEL_EXPORT void dovEnumOrvline2rEx2(int32_t Flag, const kel::TTeskSYU* Syu, const kel::TTeskHEI_BLOCK* Hei,
                                    double Sta1, double Sta2, double AddOffset, int32_t* Count,
                                    kel::TOrvLine2R** Lines, kel::TOrvLineElemRef** Refs);
KEL_EXPORT void dovEnumOrvline2rEx(int32_t Flag, const kel::TTeskSYU* Syu, const kel::TTeskHEI_BLOCK* Hei,
                                   double Sta1, double Sta2, double AddOffset, int32_t* Count,
                                   kel::TOrvLine2R** Lines);
KEL_EXPORT void dovEnumOrvline2r(const kel::TTeskSYU* Syu, const kel::TTeskHEI_BLOCK* Hei, double Sta1,
                                 double Sta2, double AddOffset, int32_t* Count, kel::TOrvLine2R** Lines);
// A negative size gives nil.
KEL_EXPORT void* dovGetMem(int32_t Size);
KEL_EXPORT void* dovAllocMem(int32_t Size);
KEL_EXPORT void* dovReallocMem(void* P, int32_t NewSize);
KEL_EXPORT int32_t dovFreeMem(void* P);
KEL_EXPORT void dovOrvLineToPolyLine(int32_t AxisMode, const kel::TOrvLine2R* Line, double Pitch,
                                     kel::TPolyLine** Poly);
KEL_EXPORT int32_t dovEllipseToPolyLine(kel::TEllipse* Ellipse);
KEL_EXPORT void dovEnumIpLine(const kel::TTeskSYU* Syu, double Sta1, double Sta2, int32_t* Count,
                              kel::TIpLineSeg** Segments, int32_t Flag);
KEL_EXPORT void dovEnumIpLine2(const kel::TTeskSYU* Syu, double Sta1, double Sta2, int32_t* Count,
                               kel::TIpLineSeg** Segments, kel::TIpLineKind** Kinds, int32_t Flag);
KEL_EXPORT void dovSetPieIAFlg(int32_t Flag);
KEL_EXPORT int32_t dovGetPieIAFlg();
KEL_EXPORT void dovDivSyuline(int32_t AxisMode, int32_t MakeArcs, int32_t Count, const kel::TOrvLine2R* Lines,
                              int32_t* OutCount, kel::TPolyRec** OutRecs);
KEL_EXPORT int32_t dovFreePolyRec(int32_t Count, kel::TPolyRec** Recs);
KEL_EXPORT void dovSetCutSyuline(int32_t Flag);
KEL_EXPORT int32_t dovGetCutSyuline();
}
