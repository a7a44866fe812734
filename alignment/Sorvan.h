#pragma once
// Sorvan, the alignment geometry library: station evaluation, intersections,
// constructions, cross-section widths, slopes and heights, offset lines from
// widths and the IP line list over a caller-owned alignment record.
//
// Conventions of every export:
//  - Results are Int32 codes: 0 success, 3009 missing record, rows or data,
//    a station outside the alignment or a search without result; other
//    values are codes of the math library passed through. No exception
//    leaves an export (an internal failure is reported as 3009).
//  - Coordinates are in surveying order (X north, Y east). The library
//    works in the math library's exchanged frame on private copies of the
//    rows it reads; the caller's records are never written (only the result
//    records and arrays named as outputs), so they are unchanged on every
//    exit, failures included, and a record may be read by several calls.
//  - Output arrays are written without a capacity argument; each export
//    states below how many entries the caller must provide. Results are
//    collected internally and copied out at the end.
#include <cstdint>

#include "engine/roaddata/TeskSyu.h"
#include "platform/sys/KelExport.h"
#include "engine/roaddata/TeskHei.h"
#include "engine/roaddata/TeskJsf.h"
#include "engine/roaddata/TeskOfk.h"
#include "platform/mathul/Mathul.h"

extern "C" {

// ---- Station to coordinates ----------------------------------------------
// Centre-line point at Sta and, with a block (items), the offset-line point.
KEL_EXPORT std::int32_t orvSyuXYD1(kel::TTeskSYU* Syu, kel::TTeskHEI_BLOCK* Block, double Sta,
                                   kel::TTeskXYD* Xyd);
// Point at the signed offset Dist on a ray turned from the normal by Angle.
KEL_EXPORT std::int32_t orvSyuXYD2(kel::TTeskSYU* Syu, double Sta, double Dist, double Angle,
                                   kel::TTeskXYD* Xyd);
// Grade-line height, profile height and gradient (percent) at Sta.
KEL_EXPORT std::int32_t orvSyuXYD3(kel::TTeskSYU* Syu, kel::TTeskJSF_BLOCK* Jsf, double Sta,
                                   double* GradeHeight, double* Height, double* Gradient);
KEL_EXPORT std::int32_t orvSyuXYD3_Plot(kel::TTeskSYU* Syu, kel::TTeskJSF_BLOCK* Jsf, double Sta,
                                        double* GradeHeight, double* Height, double* Gradient);
// Cross slopes of the width area at Sta: Result needs 6 doubles (outer left
// protective shoulder, left shoulder, left roadway, right roadway, right
// shoulder, outer right protective shoulder).
KEL_EXPORT std::int32_t orvSyuXYD4(kel::TTeskSYU* Syu, kel::TTeskOFK_BLOCK* Ofk, double Sta,
                                   double* Result);

// ---- Element walk and intersections ---------------------------------------
// Copies row Index into Element (no axis exchange).
KEL_EXPORT std::int32_t orvSyuToSen(kel::TTeskSYU* Syu, std::int32_t Index, kel::TSENKEId* Element);
// Range: two stations (0, 0 = the whole alignment). Line: X, Y, direction.
// Circle: centre X, Y, radius. Stations needs room for 6 x the number of
// offset pieces: (nn - 1) without a block, (nn - 1) + NN with one.
KEL_EXPORT std::int32_t orvSyuLine(kel::TTeskSYU* Syu, kel::TTeskHEI_BLOCK* Block, double* Range,
                                   double* Line, std::int32_t* Count, double* Stations);
KEL_EXPORT std::int32_t orvSyuArc(kel::TTeskSYU* Syu, kel::TTeskHEI_BLOCK* Block, double* Range,
                                  double* Circle, std::int32_t* Count, double* Stations);
// StationsA and StationsB each need room for 6 x (pieces of A) x (pieces of
// B) entries in the worst case; in practice one per crossing.
KEL_EXPORT std::int32_t orvInter(kel::TTeskSYU* SyuA, kel::TTeskHEI_BLOCK* BlockA, double* RangeA,
                                 kel::TTeskSYU* SyuB, kel::TTeskHEI_BLOCK* BlockB, double* RangeB,
                                 std::int32_t* Count, double* StationsA, double* StationsB);

// ---- Constructions ----------------------------------------------------------
// Mode 0 plain, otherwise on the offset line. Point: X, Y. Stations needs
// room for 2 per offset piece (see orvSyuLine).
KEL_EXPORT std::int32_t orvGeo1(std::int32_t Mode, kel::TTeskSYU* Syu, kel::TTeskHEI_BLOCK* Block,
                                double* Range, double* Point, std::int32_t* Count, double* Stations);
KEL_EXPORT std::int32_t orvGeo2(std::int32_t Mode, kel::TTeskSYU* Syu, kel::TTeskHEI_BLOCK* Block,
                                double* Range, double* Point, std::int32_t* Count, double* Stations);
// Stations needs room for 1 per offset piece.
KEL_EXPORT std::int32_t orvGeo3(std::int32_t Mode, kel::TTeskSYU* Syu, kel::TTeskHEI_BLOCK* Block,
                                double* Range, double Direction, std::int32_t* Count,
                                double* Stations);
// Closest approach: station on A, station on B and their distance.
KEL_EXPORT std::int32_t orvGeo4(std::int32_t Mode, kel::TTeskSYU* SyuA, kel::TTeskHEI_BLOCK* BlockA,
                                double* RangeA, kel::TTeskSYU* SyuB, kel::TTeskHEI_BLOCK* BlockB,
                                double* RangeB, double* StaA, double* StaB, double* Distance);
// Nearest foot of the perpendicular. Point: 48 bytes, X and Y read.
KEL_EXPORT std::int32_t orvGeo1x(kel::TTeskSYU* Syu, double* Range, double* Point,
                                 kel::TTeskXYD* Xyd);

// ---- Cross-section widths, slopes, planned-height position ------------------
// Side 0 left, 1 right. Offset and slope arrays need one double per
// component of the side (nl of the master side, at least 1).
KEL_EXPORT std::int32_t orvArea_shift(kel::TTeskOFK_AREA* Area, double Sta, double* Shift);
KEL_EXPORT std::int32_t orvOfk_shift(kel::TTeskOFK_BLOCK* Ofk, double Sta, double* Shift);
KEL_EXPORT std::int32_t orvArea_f(std::int32_t Side, kel::TTeskOFK_AREA* Area, double Sta,
                                  double* Offsets);
KEL_EXPORT std::int32_t orvOfk_f(std::int32_t Side, kel::TTeskOFK_BLOCK* Ofk, double Sta,
                                 double* Offsets);
// Mode 0: the shift in slot 0; 1 left offsets plus shift; other right.
KEL_EXPORT std::int32_t orvOfk_f_shift(std::int32_t Mode, kel::TTeskOFK_BLOCK* Ofk, double Sta,
                                       double* Offsets);
// One slot of orvOfk_f_shift; 0 <= Index < component count of the side
// (mode 0: Index 0 only).
KEL_EXPORT std::int32_t orvOfk_f_line(std::int32_t Mode, std::int32_t Index,
                                      kel::TTeskOFK_BLOCK* Ofk, double Sta, double* Offset);
KEL_EXPORT std::int32_t orvOfk_f_type(std::int32_t Mode, std::int32_t Kind,
                                      kel::TTeskOFK_BLOCK* Ofk, double Sta, double* Offset);
KEL_EXPORT std::int32_t orvArea_k(std::int32_t Side, kel::TTeskOFK_AREA* Area, double Sta,
                                  double* Slopes);
KEL_EXPORT std::int32_t orvOfk_k(std::int32_t Side, kel::TTeskOFK_BLOCK* Ofk, double Sta,
                                 double* Slopes);
KEL_EXPORT std::int32_t orvArea_sf(std::int32_t Side, kel::TTeskOFK_AREA* Area, double Sta,
                                   double* Width, double* Height);
KEL_EXPORT std::int32_t orvArea_ph(std::int32_t Side, kel::TTeskOFK_AREA* Area, double Sta,
                                   double* Position);
KEL_EXPORT std::int32_t orvOfk_ph(std::int32_t Side, kel::TTeskOFK_BLOCK* Ofk, double Sta,
                                  double* Position);

// ---- Cross-section heights (Heights: 2 doubles) ------------------------------
KEL_EXPORT std::int32_t orvArea_h(kel::TTeskSYU* Syu, kel::TTeskJSF_BLOCK* Jsf,
                                  kel::TTeskOFK_AREA* Area, double Sta, double Offset,
                                  double* Heights);
KEL_EXPORT std::int32_t orvOfk_h(kel::TTeskSYU* Syu, kel::TTeskJSF_BLOCK* Jsf,
                                 kel::TTeskOFK_BLOCK* Ofk, double Sta, double Offset,
                                 double* Heights);
KEL_EXPORT std::int32_t orvOfk_h2(kel::TTeskSYU* Syu, kel::TTeskJSF_BLOCK* Jsf,
                                  kel::TTeskOFK_BLOCK* Ofk, double Sta, double Offset,
                                  double* Heights);
KEL_EXPORT std::int32_t orvOfk_hh(kel::TTeskSYU* Syu, kel::TTeskJSF_BLOCK* Jsf,
                                  kel::TTeskOFK_BLOCK* Ofk, double Sta, std::int32_t Break,
                                  double* Heights);
KEL_EXPORT std::int32_t orvOfk_hh2(kel::TTeskSYU* Syu, kel::TTeskJSF_BLOCK* Jsf,
                                   kel::TTeskOFK_BLOCK* Ofk, double Sta, std::int32_t Break,
                                   double* Heights);

// ---- Offset lines from widths, offset-line chainage ---------------------------
// Kind 0 centre (shift line), 1 left, 2 right component edge. Out->DATA needs
// room for (FK rows + SFD rows + 1) items.
KEL_EXPORT std::int32_t orvOfkToHei(kel::TTeskSYU* Syu, kel::TTeskOFK_BLOCK* Ofk,
                                    std::int32_t AreaIndex, std::int32_t Component,
                                    std::int32_t Kind, kel::TTeskHEI_BLOCK* Out);
KEL_EXPORT std::int32_t orvKfkHei(kel::TTeskSYU* Syu, kel::TTeskHEI_BLOCK* Block, double Sta,
                                  double* Length);
KEL_EXPORT std::int32_t orvKfkSyu(kel::TTeskSYU* Syu, kel::TTeskHEI_BLOCK* Block, double Length,
                                  double* Sta);

// ---- IP line list -------------------------------------------------------------
// Ipl->DATA needs room for nn rows (one per IP, never more than nn).
KEL_EXPORT std::int32_t orvSyuToIPL2(kel::TTeskSYU* Syu, kel::TTeskIPL2* Ipl);

} // extern "C"
