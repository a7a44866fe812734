#pragma once
// The decompositions of figures defined against a route's alignment: the
// route itself (centre line, offset lines, width lines with their radius
// lines and main-point marks, and the drawn parts of its other kinds),
// route dimensions, parallel dimensions, section marks and single
// alignment elements. Each becomes lines,
// arcs, circles, polylines and texts through the write procedures, so every
// writer gets the same geometry.
#include "export/common/WriteProcs.h"

#include <cstdint>

namespace kel {

struct TTeskSYU;
struct TTeskHEI_BLOCK;

// The figures every writer decomposes alike through the write procedures
// (composed lines, survey points, routes and their dimensions, section
// marks, single alignment elements): h written and true; any other kind
// false.
bool WriteComposedFigure(const TOutParamRec& Param, THeader* lpHead);

void WriteRoute(const TOutParamRec& Param, THeader* lpHead);
void WriteRouteDim(const TOutParamRec& Param, THeader* lpHead);
void WriteOrvLine2R(const TOutParamRec& Param, THeader* lpHead);
// A dimension parallel to the alignment outside the route's offsets: its
// span with arrow heads or strokes and its texts, and the leaders at its
// two stations with their texts.
void WriteParaDim(const TOutParamRec& Param, THeader* lpHead);
// A section mark across the alignment at a station: the titles at both
// ends with their arrows, the total width and the widths between the
// offsets, each a dimension line with arrow heads and its value.
void WriteDanmen(const TOutParamRec& Param, THeader* lpHead);

// The line of the alignment (Block nil) or of an offset block between two
// stations (equal stations: the whole alignment), with the radius lines and
// main-point marks of a centre line; arcs shorter than 1e-5 are left out.
void WriteRouteLine(const TOutParamRec& Param, THeader* lpHead, TTeskSYU* Syu, const TTeskHEI_BLOCK* Block,
                    double S1, double S2, double AddOffset);
// An offset line without marks, every arc kept.
void WriteRouteOffsetLine(const TOutParamRec& Param, TBlock* Block, int32_t nLayer, int32_t nAttr,
                          int32_t nColor, TTeskSYU* Syu, const TTeskHEI_BLOCK* Hei, double S1, double S2);
// The range cut to the offset block's stations, compared at 1e-5 (which
// becomes the default tolerance).
void ClipStaRange(double S1, double S2, const TTeskHEI_BLOCK& Block, double& T1, double& T2);
// (end - start) of the normalised angles, a whole turn added when the start
// is not below the end, times the radius.
double ArcLength(const TCircle& C) noexcept;
// An alignment arc of equal offsets at both ends (unless F's ArcFlg asks
// for polylines).
bool IsOrvArc(const TOrvLine2R& L, const TDxfOutInfo* F) noexcept;

} // namespace kel
