#pragma once
// Plane geometry of road and railway alignments: directions, local and
// global frames, line and circle crossings, straights, arcs, clothoids and
// other transition curves with offsets, constructions on elements,
// fixed-element solvers and vertical-curve quantities.
//
// Every entry is a plain extern "C" function exported by its exact name.
// Conventions shared by all entries:
//  - Int32 results: 0 on success, otherwise one of the result codes below.
//  - Outputs are pointers; a null output pointer is skipped.
//  - Offset pieces (const THEIKOUd*) may be null (no offset). Only the first
//    32 bytes of a piece are read (l1, d1, l2, d2); KfkMode is ignored.
//  - Of an input element only mode, x1, y1, s1, rs, para, re and len are read
//    (the first 60 bytes); output elements are filled completely.
//  - Axis modes: 0 mathematical axes, angles counter-clockwise from +X;
//    1 x east / y north, azimuth clockwise from north; 2 surveying order
//    (X north, Y east), azimuth from +X towards +Y; 3 is treated as 1.
//    Positive across values, offsets and radii lie to the right of travel.
//  - Entries are reentrant, raise no exceptions and no floating-point traps,
//    never hand memory to their callers and never write beyond the documented
//    buffer sizes. Evaluation, frames and lines do not allocate at all; the
//    searches (crossings, feet, solvers) use scratch memory internally.

#include <cstdint>

#include "platform/sys/KelExport.h"

namespace kel {

#pragma pack(push, 1)

using Double2 = double[2];
using Double3 = double[3];
static_assert(sizeof(Double2) == 16);
static_assert(sizeof(Double3) == 24);

// Axis mode of a call (0..3). The geometric entries take the mode as Int32;
// this byte type serves records and Sorvan's own exports.
using TAXISMode = std::uint8_t;
// Zone of the plane rectangular coordinate system (1..19).
using TAXISNO = std::uint8_t;
static_assert(sizeof(TAXISMode) == 1 && sizeof(TAXISNO) == 1);

// One alignment element.
struct TSENKEId {
    std::int32_t mode; // element kind (see the kind constants below)
    double x1;         // start point
    double y1;
    double s1;   // start direction
    double rs;   // start radius, signed (right positive), 0 = straight
    double para; // kind 3: clothoid A; 4..8, 11, 12: curve length;
                 // 9, 10, 13, 14: abscissa extent; 1, 2: ignored
    double re;   // end radius, signed
    double len;  // signed length; negative = measured against s1
    double x2;   // end point
    double y2;
    double s2; // end direction
    double xm; // arc centre
    double ym;
};
static_assert(sizeof(TSENKEId) == 100);

// One offset piece: offset d1 at position l1, linear to d2 at l2, constant
// outside; l1 == l2 is a jump (d1 up to l1, d2 after it).
struct THEIKOUd {
    double l1;
    double d1;
    double l2;
    double d2;
    std::int32_t KfkMode; // passed through, never read by the library

    void SetData(double al1, double ad1, double al2, double ad2) {
        l1 = al1;
        d1 = ad1;
        l2 = al2;
        d2 = ad2;
    }
};
static_assert(sizeof(THEIKOUd) == 36);

// One fixed-element solver row.
struct TELEINd {
    double para1;       // transition before the element
    double rr;          // radius, 0 = straight
    double para2;       // transition after (negative: egg transition)
    double tl;          // straight after the exit transition
    std::int32_t mode1; // fixing condition 0..6
    double x1;          // point 1
    double y1;
    double s1; // direction at point 1
    double x2; // point 2
    double y2;
    double xm; // centre or third point
    double ym;
    std::int32_t mode2; // 1 = the longer arc
    std::int32_t modeL; // 32-bit Boolean: the length is a condition
    double ll;          // element length
};
static_assert(sizeof(TELEINd) == 108);

using PTSENKEId = TSENKEId*;
using PTHEIKOUd = THEIKOUd*;
using PTELEINd = TELEINd*;

#pragma pack(pop)

// Result codes.
constexpr std::int32_t kNubOk = 0;
constexpr std::int32_t kNubZeroDenominator = 1001;    // denominator zero
constexpr std::int32_t kNubNoIntersection = 2001;     // no intersection
constexpr std::int32_t kNubBadDistance = 2002;        // bad distance between points
constexpr std::int32_t kNubSamePoint = 2003;          // same coordinates
constexpr std::int32_t kNubErrorTooLarge = 2004;      // iteration did not converge
constexpr std::int32_t kNubRadiusSignMismatch = 3001; // end radii not of the same sign
constexpr std::int32_t kNubZeroParameter = 3002;      // parameter is zero
constexpr std::int32_t kNubEqualCurvature = 3003;     // same curvature at both ends
constexpr std::int32_t kNubBeforeStart = 3004;        // distance from start negative
constexpr std::int32_t kNubBeyondEnd = 3005;          // distance beyond the end
constexpr std::int32_t kNubZeroRadius = 3006;         // R is zero
constexpr std::int32_t kNubBadKind = 3007;            // bad transition-curve kind
constexpr std::int32_t kNubNoSolution = 3009;         // no solution

// Element kinds held in TSENKEId::mode.
constexpr std::int32_t kNubKindNone = 0;
constexpr std::int32_t kNubKindStraight = 1;
constexpr std::int32_t kNubKindArc = 2;
constexpr std::int32_t kNubKindClothoid = 3;   // para = A
constexpr std::int32_t kNubKindClothoidL = 4;  // para = length
constexpr std::int32_t kNubKindLinearL = 5;    // linear curvature, by length
constexpr std::int32_t kNubKindSineL = 6;      // sine half-wave, by length
constexpr std::int32_t kNubKindCubicTcl = 7;   // cubic parabola, by length
constexpr std::int32_t kNubKindSineXTcl = 8;   // sine along abscissa, by length
constexpr std::int32_t kNubKindCubicX = 9;     // cubic parabola, by abscissa
constexpr std::int32_t kNubKindSineX = 10;     // sine along abscissa, by abscissa
constexpr std::int32_t kNubKindCubic2Tcl = 11; // as 7 (second standard)
constexpr std::int32_t kNubKindSineX2Tcl = 12; // as 8 (second standard)
constexpr std::int32_t kNubKindCubic2X = 13;   // as 9
constexpr std::int32_t kNubKindSineX2X = 14;   // as 10

// Maximum number of results of the crossing entries.
constexpr int kNubMaxCross = 6;

} // namespace kel

extern "C" {

// ---- Angles and numbers -------------------------------------------------
KEL_EXPORT void nubSwapd(double* A, double* B);
KEL_EXPORT double nubSgnd(double V);
KEL_EXPORT double nubRecipd(double V);
KEL_EXPORT double nubDeg2Radd(double D);
KEL_EXPORT double nubRad2Degd(double R);
KEL_EXPORT double nubNormRadd(double A);
KEL_EXPORT double nubNormShiftRadd(double A, double Eps = 0.0);
KEL_EXPORT double nubChangeRadd(double A);
KEL_EXPORT double nubHDaiked(double X1, double Y1, double X2, double Y2, double X);

// ---- Points, frames, lines and circles ----------------------------------
KEL_EXPORT std::int32_t nubDirectiond(std::int32_t Mode, double X1, double Y1, double X2, double Y2,
                                      double* Dir, double* Dist);
KEL_EXPORT std::int32_t nubXY2Gbld(std::int32_t Mode, double X0, double Y0, double Dir, double U, double V,
                                   double* X, double* Y);
KEL_EXPORT std::int32_t nubXY2Lcld(std::int32_t Mode, double X0, double Y0, double Dir, double X, double Y,
                                   double* U, double* V);
KEL_EXPORT std::int32_t nubInterLined(std::int32_t Mode, double X1, double Y1, double Dir1, double Off1,
                                      double X2, double Y2, double Dir2, double Off2, double* X, double* Y);
KEL_EXPORT std::int32_t nubCircleCenterd(std::int32_t Mode, double X1, double Y1, double X2, double Y2,
                                         double R, double* XC, double* YC);
KEL_EXPORT std::int32_t nubLineArcd(std::int32_t Mode, double X, double Y, double Dir, double Off, double XC,
                                    double YC, double R, double ROff, kel::Double2 PX, kel::Double2 PY);
KEL_EXPORT std::int32_t nubCircleTangd(std::int32_t Mode, double XC1, double YC1, double R1, double XC2,
                                       double YC2, double R2, double* X, double* Y, double* Dir);
KEL_EXPORT std::int32_t nubKaikiCircled(std::int32_t Mode, std::int32_t N, const kel::Double2* Pts,
                                        kel::Double2 Centre, double* A, double* B);

// ---- Element evaluation, crossings and constructions --------------------
KEL_EXPORT std::int32_t nubSenkeiXYD1d(std::int32_t Mode, const kel::TSENKEId* E, const kel::THEIKOUd* P,
                                       double T, double* X, double* Y, double* Dir);
KEL_EXPORT std::int32_t nubSenkeiXYD2d(std::int32_t Mode, const kel::TSENKEId* E, const kel::THEIKOUd* P,
                                       double T, double* X, double* Y, double* Dir);
// Length along the offset line of the piece from position 0 to X. A
// transition (not a straight or an arc) measured more than its own extent
// beyond its ends gives 3005 and length 0.
KEL_EXPORT std::int32_t nubKfkxd(const kel::TSENKEId* E, const kel::THEIKOUd* P, double X, double* Len);
KEL_EXPORT std::int32_t nubLineCurved(std::int32_t Mode, double X, double Y, double Dir,
                                      const kel::TSENKEId* E, const kel::THEIKOUd* P, std::int32_t* N,
                                      double T[6]);
KEL_EXPORT std::int32_t nubArcCurved(std::int32_t Mode, double XC, double YC, double R,
                                     const kel::TSENKEId* E, const kel::THEIKOUd* P, std::int32_t* N,
                                     double T[6]);
KEL_EXPORT std::int32_t nubInter2d(std::int32_t Mode, const kel::TSENKEId* EA, const kel::THEIKOUd* PA,
                                   const kel::TSENKEId* EB, const kel::THEIKOUd* PB, std::int32_t* N,
                                   double TA[6], double TB[6]);
// The constructions (nubGeo1xd .. nubGeo4zd) search positions in [L1, L2]
// (the whole element when L1 = L2) that lie on the element itself, widened
// by 1e-9 at its ends; nothing beyond the element is searched (3009 when no
// part of the range lies on it). Only an unbounded straight has no ends.
KEL_EXPORT std::int32_t nubGeo1xd(std::int32_t Mode, double PX, double PY, const kel::TSENKEId* E, double L1,
                                  double L2, double* T1, double* T2);
KEL_EXPORT std::int32_t nubGeo1zd(std::int32_t Mode, double PX, double PY, const kel::TSENKEId* E,
                                  const kel::THEIKOUd* P, double L1, double L2, double* T1, double* T2);
KEL_EXPORT std::int32_t nubGeo1d(std::int32_t Mode, std::int32_t Kind, double Eps, double PX, double PY,
                                 double X0, double Y0, double S0, double R1, double Para, double R2, double D,
                                 kel::Double2 FX, kel::Double2 FY, kel::Double2 FT, std::int32_t* N);
// Tangent points: the positions in [L1, L2] (on the element) where the tangent through the
// point of the offset line of the piece (the centre line without one) passes
// through (PX, PY): the first two found, in order, or the one found in both
// results; 3009 when there is none. The x-variant takes the centre line's
// direction at the offset point, the z-variant the offset curve's own
// tangent; they agree for constant offsets.
KEL_EXPORT std::int32_t nubGeo2xd(std::int32_t Mode, double PX, double PY, const kel::TSENKEId* E,
                                  const kel::THEIKOUd* P, double L1, double L2, double* T1, double* T2);
KEL_EXPORT std::int32_t nubGeo2zd(std::int32_t Mode, double PX, double PY, const kel::TSENKEId* E,
                                  const kel::THEIKOUd* P, double L1, double L2, double* T1, double* T2);
KEL_EXPORT std::int32_t nubGeo3xd(std::int32_t Mode, double Dir, const kel::TSENKEId* E, double L1, double L2,
                                  double* T);
KEL_EXPORT std::int32_t nubGeo3zd(std::int32_t Mode, double Dir, const kel::TSENKEId* E,
                                  const kel::THEIKOUd* P, double L1, double L2, double* T);
KEL_EXPORT std::int32_t nubGeo4xd(std::int32_t Mode, const kel::TSENKEId* EA, const kel::THEIKOUd* PA,
                                  double L1A, double L2A, const kel::TSENKEId* EB, const kel::THEIKOUd* PB,
                                  double L1B, double L2B, double* TA, double* TB);
KEL_EXPORT std::int32_t nubGeo4zd(std::int32_t Mode, const kel::TSENKEId* EA, const kel::THEIKOUd* PA,
                                  double L1A, double L2A, const kel::TSENKEId* EB, const kel::THEIKOUd* PB,
                                  double L1B, double L2B, double* TA, double* TB);

// ---- Transition curves and curve helpers --------------------------------
KEL_EXPORT double nubCloAtoLd(double A, double R1, double R2);
KEL_EXPORT double nubCloLtoAd(double L, double R1, double R2);
KEL_EXPORT std::int32_t nubCurvesd(std::int32_t Kind, double Eps, double R1, double A, double R2, double* X,
                                   double* Y, double* Tau, double* Xm, double* DR);
KEL_EXPORT std::int32_t nubCurveOrigind(std::int32_t Mode, std::int32_t Kind, double Eps, double X, double Y,
                                        double Dir, double R1, double Para, double R2, double* X0, double* Y0,
                                        double* S0);
KEL_EXPORT std::int32_t nubKanwad(std::int32_t Kind, double Eps, double R1, double Para, double R2, double X,
                                  double* U, double* V, double* A, double* XM, double* YM, double* R);
KEL_EXPORT std::int32_t nubTetuK0d(std::int32_t Kind, double R1, double Para, double R2, double Z,
                                   double* K0);
KEL_EXPORT std::int32_t nubTcltoXd(std::int32_t Kind, double R1, double L, double R2, double* X);
KEL_EXPORT std::int32_t nubTcltoX2d(std::int32_t Kind, double R1, double L, double R2, double S, double* X);
KEL_EXPORT std::int32_t nubXtoTcl2d(std::int32_t Kind, double R1, double R2, double XExt, double X,
                                    double* S);
KEL_EXPORT std::int32_t nubEnsinMLd(std::int32_t Kind, double R1, double A1, double A2, double R2, double TL,
                                    double* M);
KEL_EXPORT std::int32_t nubTotu3d(std::int32_t Kind, double A1, double A2, double E, double* R);
KEL_EXPORT std::int32_t nubTotu1d(std::int32_t Kind, double R, double E, double* A);

// ---- Fixed-element solvers ----------------------------------------------
// Rows: N solver rows (the first row's para1 and the last row's para2 are 0).
// Elems: room for 5 * N + 1 elements; Count receives the number written.
// Output: chained elements, per row [entry transition if para1], body,
// [exit transition if para2 > 0, or the egg transition if para2 < 0],
// [straight tl], closed by an end element (kind 1, length 0) at the last
// body's end. nubEleCP12d lists only [point row's body, fixed row's body,
// end]. Kind: transition kind 3..6 (3007 otherwise); 3009 when unsolvable.
KEL_EXPORT std::int32_t nubEle21d(std::int32_t Kind, std::int32_t N, const kel::TELEINd* Rows,
                                  kel::TSENKEId* Elems, std::int32_t* Count);
KEL_EXPORT std::int32_t nubEle12d(std::int32_t Kind, std::int32_t N, const kel::TELEINd* Rows,
                                  kel::TSENKEId* Elems, std::int32_t* Count);
KEL_EXPORT std::int32_t nubEleCP21d(std::int32_t Kind, std::int32_t N, const kel::TELEINd* Rows,
                                    kel::TSENKEId* Elems, std::int32_t* Count);
KEL_EXPORT std::int32_t nubEleCP12d(std::int32_t Kind, std::int32_t N, const kel::TELEINd* Rows,
                                    kel::TSENKEId* Elems, std::int32_t* Count);
KEL_EXPORT std::int32_t nubEle2f2d(std::int32_t Kind, std::int32_t N, const kel::TELEINd* Rows,
                                   kel::TSENKEId* Elems, std::int32_t* Count);
KEL_EXPORT std::int32_t nubEle2LF2d(std::int32_t Kind, std::int32_t N, const kel::TELEINd* Rows,
                                    kel::TSENKEId* Elems, std::int32_t* Count);
KEL_EXPORT std::int32_t nubEle2FL2d(std::int32_t Kind, std::int32_t N, const kel::TELEINd* Rows,
                                    kel::TSENKEId* Elems, std::int32_t* Count);
KEL_EXPORT std::int32_t nubEle2L1d(std::int32_t Kind, std::int32_t N, const kel::TELEINd* Rows,
                                   kel::TSENKEId* Elems, std::int32_t* Count);
KEL_EXPORT std::int32_t nubEle1L2d(std::int32_t Kind, std::int32_t N, const kel::TELEINd* Rows,
                                   kel::TSENKEId* Elems, std::int32_t* Count);
KEL_EXPORT std::int32_t nubEle2F1Ld(std::int32_t Kind, std::int32_t N, const kel::TELEINd* Rows,
                                    kel::TSENKEId* Elems, std::int32_t* Count);
KEL_EXPORT std::int32_t nubEle1LF2d(std::int32_t Kind, std::int32_t N, const kel::TELEINd* Rows,
                                    kel::TSENKEId* Elems, std::int32_t* Count);

// ---- Vertical alignment (grades in percent) -----------------------------
KEL_EXPORT std::int32_t nubJyuKoubaid(double H1, double Run, double H2, double* G);
KEL_EXPORT std::int32_t nubJyuKouKyorid(double H1, double H2, double G, double* Run);
KEL_EXPORT std::int32_t nubJyuKouDakad(double H, double G, double Run, double* H2);
KEL_EXPORT std::int32_t nubJyuVcl2Vcrd(double G1, double G2, double L, double* R);
KEL_EXPORT std::int32_t nubJyuVcr2Vcld(double G1, double G2, double R, double* L);
KEL_EXPORT std::int32_t nubJyuKyokusend(double H, double G1, double G2, double L, double X, double* R1,
                                        double* R2, double* R3);
KEL_EXPORT std::int32_t nubJyuKoubaiKensakud(double G1, double G2, double L, double M, double* D);

} // extern "C"
