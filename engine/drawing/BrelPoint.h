#pragma once
// The value records of a drawing (points, rectangles, polylines, circles,
// ellipses) with the operations the whole engine uses on them: arithmetic,
// comparison at the drawing's fixed tolerances, lengths and angles, rounding
// and the arc-angle rules, and their stored forms.
//
// A TPointX whose dZ is NaN is a 2D point: comparisons involving it ignore Z.
// The records keep the 4-byte field alignment their stored forms rely on.
// Memory that records own (point arrays, texts) comes from BrelAllocMem and
// goes back through BrelFreeMem, so that any holder can free it by kind.
#include "core/base/Stream.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kel {

struct TPoint3Dd;

// ---------------------------------------------------------------------------
// Record memory: zero-filled blocks; a size that overflows or a failed
// allocation raises std::bad_alloc. BrelFreeMem of null does nothing.
void* BrelAllocMem(size_t size);
void BrelFreeMem(void* p) noexcept;
// count elements of elemSize bytes; std::bad_alloc when the product overflows.
void* BrelAllocArray(size_t count, size_t elemSize);
// How many blocks BrelFreeMem has freed so far: while it stands, every
// record seen since is still live (it only grows).
uint64_t BrelFreedCount() noexcept;

// Absolute difference below 1e-8.
bool SameDouble(double a, double b) noexcept;

// Points and lines are byte-aligned records: they sit inside packed records
// at any offset, so references to them are always sound.
#pragma pack(push, 1)

struct TPointD;

struct TPointX {
    double dX = 0;
    double dY = 0;
    double dZ = 0;

    constexpr TPointX() = default;
    constexpr TPointX(double x, double y) : dX(x), dY(y), dZ(0) {}
    constexpr TPointX(double x, double y, double z) : dX(x), dY(y), dZ(z) {}
    TPointX(const TPoint3Dd& v);
    // X, Y, Z from elements 0, 1, 2 as far as the array is long; missing ones 0.
    static TPointX FromArray(const double* values, size_t count);

    bool Is2D() const noexcept;
    // Squared distance below 1e-16, in 2D when either Z is NaN.
    friend bool operator==(const TPointX& a, const TPointX& b) noexcept;
    friend bool operator!=(const TPointX& a, const TPointX& b) noexcept { return !(a == b); }
    friend TPointX operator+(const TPointX& a, const TPointX& b) {
        return {a.dX + b.dX, a.dY + b.dY, a.dZ + b.dZ};
    }
    friend TPointX operator-(const TPointX& a, const TPointX& b) {
        return {a.dX - b.dX, a.dY - b.dY, a.dZ - b.dZ};
    }
    friend TPointX operator-(const TPointX& a) { return {0 - a.dX, 0 - a.dY, 0 - a.dZ}; }
    friend TPointX operator*(const TPointX& a, double f) { return {a.dX * f, a.dY * f, a.dZ * f}; }
    friend TPointX operator/(const TPointX& a, double f) { return {a.dX / f, a.dY / f, a.dZ / f}; }

    double Distance() const;
    double Distance2D() const;
    TPointX Normalize() const;
    // Direction of (X, Y) from the origin by the math library, [0, 2pi).
    double Angle2D() const;
    // Signed angle from this vector to other in the XY plane, (-pi, pi].
    double AngleTo2D(const TPointX& other) const;
    double DotProduct(const TPointX& other) const;
    TPointX CrossProduct(const TPointX& other) const;
    void SwapXY();
    // X and Y rounded half away from zero, Z = 0; components not above
    // 10^-digits in magnitude become exactly 0.
    TPointX RoundKeta2D(int digits) const;
    TPointX ROundKeta3D(int digits) const;

    // Stored form: X, Y, Z (24 bytes).
    void ReadStm(TStream& S);
    void WriteStm(TStream& S) const;
    // The untyped-file form: the stored form on a file; a failure raises
    // EInOutError.
    void Read(TFileStream& F);
    void Write(TFileStream& F) const;
};
static_assert(sizeof(TPointX) == 24);

// Squared 2D distance in extended precision.
long double SquaredDistance2D(const TPointX& a, const TPointX& b) noexcept;
bool SamePoint2D(const TPointX& a, const TPointX& b) noexcept;
inline bool SamePoint(const TPointX& a, const TPointX& b) noexcept {
    return a == b;
}

#pragma pack(pop)
#pragma pack(push, 4)

// One point of a point cloud (32 bytes in memory, 30 stored).
struct TPointXColor {
    TPointX Pnt;
    int32_t nColor = 0;
    bool bPlot = false;
    uint8_t nAlign = 0;
    uint16_t nAllowZ = 0;

    // Stored form: point, colour, height-input state; presence and selection
    // marks are not stored (reading leaves them as they are).
    void ReadStm(TStream& S);
    void WriteStm(TStream& S) const;
    static constexpr int32_t DataSize() { return 30; }
    void Read(TFileStream& F);
    void Write(TFileStream& F) const;
};
static_assert(sizeof(TPointXColor) == 32);
static_assert(offsetof(TPointXColor, nAllowZ) == 30);

#pragma pack(pop)
#pragma pack(push, 1)

struct TPointD {
    double dX = 0;
    double dY = 0;

    constexpr TPointD() = default;
    constexpr TPointD(double x, double y) : dX(x), dY(y) {}
    explicit constexpr TPointD(const TPointX& p) : dX(p.dX), dY(p.dY) {}
    static constexpr TPointD FromSingle(float x, float y) { return {x, y}; }
    constexpr TPointX ToPointX() const { return {dX, dY, 0}; }

    friend TPointD operator+(const TPointD& a, const TPointD& b) { return {a.dX + b.dX, a.dY + b.dY}; }
    friend TPointD operator-(const TPointD& a, const TPointD& b) { return {a.dX - b.dX, a.dY - b.dY}; }
    friend TPointD operator*(const TPointD& a, double f) { return {a.dX * f, a.dY * f}; }
    friend TPointD operator/(const TPointD& a, double f) { return {a.dX / f, a.dY / f}; }
    // Both components within 5e-9.
    friend bool operator==(const TPointD& a, const TPointD& b) noexcept;
    friend bool operator!=(const TPointD& a, const TPointD& b) noexcept { return !(a == b); }

    double Distance() const;
    double Angle() const;
    TPointD Normalize() const;
    void SwapXY();
};
static_assert(sizeof(TPointD) == 16);

// Minimum corner, maximum corner.
using TDRect = TPointD[2];
// Closed rule: edges inside.
bool PtInDRect(const TDRect& r, double x, double y) noexcept;

struct TLine {
    double dX1 = 0, dY1 = 0, dZ1 = 0;
    double dX2 = 0, dY2 = 0, dZ2 = 0;

    void ReadStm(TStream& S);
    void WriteStm(TStream& S) const;
    static void ReadSkip(TStream& S);
    void Read(TFileStream& F);
    void Write(TFileStream& F) const;
};
static_assert(sizeof(TLine) == 48);

#pragma pack(pop)
#pragma pack(push, 4)

struct TPolyLine {
    int32_t nN = 0;
    TPointX* lpPoint = nullptr;

    // Stored form: count (int32), then count points of 24 bytes. Reading
    // allocates a zeroed array; a negative count or one beyond the bytes
    // left raises EReadError before anything is allocated.
    void ReadStm(TStream& S);
    void WriteStm(TStream& S) const;
    static void ReadSkip(TStream& S);
    // Polygon: the same form; the array in memory has one more point that
    // repeats the first (not counted in nN, not stored).
    void ReadPolygonStm(TStream& S);
    static void ReadSkipPolygon(TStream& S) { ReadSkip(S); }
    // Head (4-byte count) and data (copy of the points) for the file writer.
    void MakeWriteData(TByteDynArray& head, TByteDynArray& data) const;
    void MakePolygonWriteData(TByteDynArray& head, TByteDynArray& data) const { MakeWriteData(head, data); }
    // The size of the record in the 32-bit builds whose layout the stored
    // forms of circles and ellipses keep.
    static constexpr int32_t SizeOfWin32() { return 8; }
    void Read(TFileStream& F);
    void Write(TFileStream& F) const;
    void ReadPolygon(TFileStream& F);
};
static_assert(sizeof(TPolyLine) == 12);

// Sets nN and allocates count points (contents unspecified; zeroed here).
void AllocPolyLine(TPolyLine& p, int32_t count);
void FreePolyLine(TPolyLine& p) noexcept;
// Allocates the source's count in dest and copies every point (dest's old
// points are not freed: dest is taken as empty).
void CopyPolyLine(TPolyLine& dest, const TPolyLine& source);

struct TRectX {
    double dX1 = 0, dY1 = 0, dX2 = 0, dY2 = 0, dZ = 0;

    // Touching edges count.
    bool IntersectRect(const TRectX& other) const noexcept;
    bool PtInRect(const TPointX& p) const noexcept;
    void Offset(double dx, double dy) noexcept;
    void Offset(const TPointD& d) noexcept { Offset(d.dX, d.dY); }

    void ReadStm(TStream& S);
    void WriteStm(TStream& S) const;
    static void ReadSkip(TStream& S);
    void Read(TFileStream& F);
    void Write(TFileStream& F) const;
};
static_assert(sizeof(TRectX) == 40);

// Circle or arc. PlotPoly is the cached outline for drawing: owned, never stored;
// no points with a count of -1 mark a division that is due (CircleDivision.h).
struct TCircle {
    double dX = 0, dY = 0, dZ = 0;
    double dR = 0;
    double dS1 = 0, dS2 = 0;
    int32_t nMode = 0;
    TPolyLine PlotPoly;

    // start = dS1, end = dS2 (mirrored: 2pi minus each); end raised by 2pi
    // when start > end.
    void AngleRange(bool mirror, double& start, double& end) const;
    double ArcLen(double& start, double& end) const;
    double ArcLen() const;
    // The span is at most 2pi - 1e-8.
    bool IsArc() const;

    // Stored form (60 bytes): X, Y, Z, R, S1, S2, mode, 8 zero bytes. Reading
    // leaves PlotPoly empty (the old outline is not freed: the record is
    // taken as fresh); writing never touches it.
    void ReadStm(TStream& S);
    void WriteStm(TStream& S) const;
    static void ReadSkip(TStream& S);
    static constexpr int32_t DiskSize() { return TPolyLine::SizeOfWin32() + 52; }
    void Read(TFileStream& F);
    void Write(TFileStream& F) const;
    // Road-scene form: X, Y, Z, S1, S2, mode and an empty point list; the
    // radius is not part of it.
    void Road3DLoadFromStream(TStream& S);
    void Road3DSaveToStream(TStream& S) const;
};
static_assert(sizeof(TCircle) == 64);

struct TEllipse {
    double dX = 0, dY = 0, dZ = 0;
    double dR1 = 0, dR2 = 0;
    double dRad = 0;
    double dS1 = 0, dS2 = 0;
    int32_t nMode = 0;
    TPolyLine PlotPoly;

    // Both answer 0 when either radius is below 1e-8 in magnitude.
    static double EllipseToCircleAngle(double r1, double r2, double angle);
    static double CircleToEllipseAngle(double r1, double r2, double angle);

    // Stored form (76 bytes): eight doubles, mode, 8 zero bytes.
    void ReadStm(TStream& S);
    void WriteStm(TStream& S) const;
    static void ReadSkip(TStream& S);
    static constexpr int32_t DiskSize() { return TPolyLine::SizeOfWin32() + 68; }
    void Read(TFileStream& F);
    void Write(TFileStream& F) const;
    void Road3DLoadFromStream(TStream& S);
    void Road3DSaveToStream(TStream& S) const;
};
static_assert(sizeof(TEllipse) == 80);

#pragma pack(pop)

// Runs a stored-form read or write on a file for the untyped-file
// operations: a failed read or write raises EInOutError naming the file.
void UntypedFileIo(TFileStream& F, const std::function<void(TStream&)>& io);

// Raises EReadError when fewer than n bytes are left in S.
void NeedBytes(TStream& S, int64_t n);
// Reads n raw bytes into dest (EReadError when fewer are left).
void ReadRaw(TStream& S, void* dest, int64_t n);
// One scalar read into a temporary, so that no reference is bound to a
// field of a packed record.
template <class T> T ReadAs(TStream& S) {
    T v{};
    ReadValue(S, v);
    return v;
}
// Skips n bytes, raising EReadError when fewer are left.
void SkipBytes(TStream& S, int64_t n);

} // namespace kel
