#pragma once
// Operations the program runs on the alignment records: reversing and
// shifting stations, moving the geometry by a transform, freeing and
// clearing the dynamic parts, the stream form of the fixed-element input and
// the .FIX file reader, and the diagnostic text of an evaluated point.
//
// Row arrays of the records are C heap blocks (std::malloc/std::calloc);
// the records that these functions allocate themselves are C++ objects
// (new/delete), as the other free functions of the records have them.
#include "core/base/Stream.h"
#include "core/base/Vectord.h"
#include "core/records/TeskJsf.h"
#include "core/records/TeskSyu.h"

#include <string>

namespace kel {

// Station operations; a and b are two stations whose mean is the mirror.
// A break: bsta1 and bsta2 exchanged, then each replaced by a + b - value.
void TTeskSYU_BREAK_ReverseSta(TTeskSYU_BREAK& B, double a, double b) noexcept;
// A break: b - a added to both stations.
void TTeskSYU_BREAK_ShiftSta(TTeskSYU_BREAK& B, double a, double b) noexcept;
// The break rows in reverse order, each reversed.
void TTeskSYU_ReverseSta(TTeskSYU& Syu, double a, double b) noexcept;
// Every break shifted (the main points stay).
void TTeskSYU_ShiftSta(TTeskSYU& Syu, double a, double b) noexcept;
// ssta, esta and every main-point station shifted by b - a (breaks stay).
void TTeskSYU_ShiftSyuDataSta(TTeskSYU& Syu, double a, double b) noexcept;
// The rows in reverse order; in each, sr and er exchanged and negated.
void TTeskKAT_ReverseData(TTeskKAT& Kat) noexcept;

// Geometry transforms: points through TransXY, directions through
// TransAngle; radii, lengths and stations unchanged.
void TTeskSYU_DATA_TransformBy(TTeskSYU_DATA& D, const TMatrixd& M);
void TTeskSYU_TransformBy(TTeskSYU& Syu, const TMatrixd& M);
void TTeskKAT_DATA_TransformBy(TTeskKAT_DATA& D, const TMatrixd& M);
// The rows only; the record's own xx, yy, ss, xp, yp stay.
void TTeskKAT_TransformBy(TTeskKAT& Kat, const TMatrixd& M);
// x1/y1, s1 (unless mode1 is 5), x2/y2 and xm/ym.
void TTeskFIX_DATA_TransformBy(TTeskFIX_DATA& D, const TMatrixd& M);
void TTeskFIX_TransformBy(TTeskFIX& Fix, const TMatrixd& M);

// Frees the record's extension data and clears the reference.
void TTeskSYU_FreeExtendedData(TTeskSYU& Syu) noexcept;
// Frees the rows; nn := 0.
void TTeskFIX_Clear(TTeskFIX& Fix) noexcept;
// Frees the rows and the record (from new); the reference becomes null.
void FreeFixRecord(TTeskFIX*& Fix) noexcept;
// Frees the point and shift arrays of a heap block (from new) and the block;
// false for a null reference.
bool FreeJsfBlock(TTeskJSF_BLOCK*& Block) noexcept;

// Stream form: Int32 curve, Int32 nn, four zero bytes, nn rows of 108 bytes.
// Loading checks the count against the bytes left before allocating and
// replaces the record's rows only when the whole read succeeded (EReadError
// otherwise, the record untouched).
void TTeskFIX_SaveToStream(const TTeskFIX& Fix, TStream& S);
void TTeskFIX_LoadFromStream(TTeskFIX& Fix, TStream& S);

// Reads the .FIX file beside BaseFileName (its extension replaced). A
// missing file gives 0 and leaves Fix as it was; a file that reads whole
// gives 1 with Fix a new record (any earlier one freed); a short or damaged
// file, or one that cannot be read, gives 0 and leaves Fix as it was.
int ReadFixFile(const std::string& BaseFileName, TTeskFIX*& Fix);

// "TTeskXYD…Sta=%.6f idx=%d xc=%.6f yc=%.6f sc=%.6f" with sc in degrees.
std::string TTeskXYD_ToString(const TTeskXYD& X);

} // namespace kel
