/*
 * Provides the zero-filled memory that drawing data lives in, length-checked stream reading, and
 * the arithmetic and binary records of points, lines, polylines, rectangles, circles and ellipses.
 * Readers check the length of a fixed record before they change a member, then take it field by
 * field or as one raw block, so member order is part of the format. Polyline points come from
 * BrelAllocArray and go back through BrelFreeMem, which adds to a shared count of freed pieces.
 */
#include "engine/drawing/BrelPoint.h"

#include "engine/drawing/FigureRuns.h"
#include "engine/drawing/internal/UntypedFileIo.h"

#include "core/base/Vectord.h"
#include "core/values/ToleranceMath.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/ShardedCount.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace kel {

void* BrelAllocMem(size_t size) {
    // A size of 0 asks for one byte, because calloc may return null for zero bytes and null here
    // has to mean failure. Callers rely on the memory being zeroed.
    void* p = std::calloc(size ? size : 1, 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

namespace {
TShardedCount<uint64_t> gFreed;
} // namespace

void BrelFreeMem(void* p) noexcept {
    if (!p)
        return;
    gFreed.Add(1);
    // FreePiece gets the first try; only a pointer it does not take goes to std::free, so no block
    // is released twice.
    if (!figure_runs::FreePiece(p))
        std::free(p);
}

void figure_runs::CountFreed(uint64_t n) noexcept {
    gFreed.Add(n);
}

uint64_t BrelFreedCount() noexcept {
    return gFreed.Total();
}

void* BrelAllocArray(size_t count, size_t elemSize) {
    // Guards the multiplication below. With a 64-bit size_t, 2^61 elements of 24 bytes would wrap
    // to 0 and yield a one-byte block. Testing elemSize first avoids dividing by zero.
    if (elemSize && count > std::numeric_limits<size_t>::max() / elemSize)
        throw std::bad_alloc();
    return BrelAllocMem(count * elemSize);
}

bool SameDouble(double a, double b) noexcept {
    return std::fabs(a - b) < 1e-8;
}

void NeedBytes(TStream& S, int64_t n) {
    // Negative lengths are refused too, since a count computed from file data may be negative.
    if (n < 0 || BytesLeft(S) < n)
        throw EReadError("ストリームの読み込みエラー");
}

void ReadRaw(TStream& S, void* dest, int64_t n) {
    NeedBytes(S, n);
    S.ReadBuffer(dest, n);
}

void SkipBytes(TStream& S, int64_t n) {
    NeedBytes(S, n);
    ReadSkip(S, n);
}

namespace {

double ZeroSmall(double v, double limit) {
    // The limit itself counts as small, and -0.0 also comes out as plain 0.0.
    return std::fabs(v) <= limit ? 0.0 : v;
}

} // namespace

void UntypedFileIo(TFileStream& F, const std::function<void(TStream&)>& io) {
    try {
        // Stream errors leave here as EInOutError with the file name in front; other exceptions
        // pass through unchanged.
        io(F);
    } catch (const EStreamError& e) {
        throw EInOutError(F.FileName() + ": " + e.what());
    }
}

KEL_UNTYPED_FILE_IO(TPointX)
KEL_UNTYPED_FILE_IO(TPointXColor)
KEL_UNTYPED_FILE_IO(TLine)
KEL_UNTYPED_FILE_IO(TRectX)
KEL_UNTYPED_FILE_IO(TCircle)
KEL_UNTYPED_FILE_IO(TEllipse)
KEL_UNTYPED_FILE_IO(TPolyLine)

void TPolyLine::ReadPolygon(TFileStream& F) {
    UntypedFileIo(F, [this](TStream& S) { ReadPolygonStm(S); });
}

// ---------------------------------------------------------------------------
// TPointX

TPointX::TPointX(const TPoint3Dd& v) : dX(v.X), dY(v.Y), dZ(v.Z) {}

TPointX TPointX::FromArray(const double* values, size_t count) {
    TPointX p;
    // Coordinates the array does not supply keep their default, and values past the third are
    // ignored. With count 0 the pointer is not read.
    if (count > 0)
        p.dX = values[0];
    if (count > 1)
        p.dY = values[1];
    if (count > 2)
        p.dZ = values[2];
    return p;
}

bool TPointX::Is2D() const noexcept {
    // A NaN in dZ marks a point without height. It has to be tested with isnan, because NaN
    // compares unequal even to itself.
    return std::isnan(dZ);
}

bool operator==(const TPointX& a, const TPointX& b) noexcept {
    // If either point lacks a height, only X and Y count, so a 2D point equals points of any
    // height above it. Equality is therefore not transitive.
    if (a.Is2D() || b.Is2D())
        return SamePoint2D(a, b);
    const long double dx = static_cast<long double>(a.dX) - b.dX;
    const long double dy = static_cast<long double>(a.dY) - b.dY;
    const long double dz = static_cast<long double>(a.dZ) - b.dZ;
    // Compares squares to save the root: 1e-16 is the square of the distance tolerance 1e-8.
    return dx * dx + dy * dy + dz * dz < 1e-16L;
}

long double SquaredDistance2D(const TPointX& a, const TPointX& b) noexcept {
    const long double dx = static_cast<long double>(a.dX) - b.dX;
    const long double dy = static_cast<long double>(a.dY) - b.dY;
    return dx * dx + dy * dy;
}

bool SamePoint2D(const TPointX& a, const TPointX& b) noexcept {
    return SquaredDistance2D(a, b) < 1e-16L;
}

double TPointX::Distance() const {
    return std::hypot(std::hypot(dX, dY), dZ);
}

double TPointX::Distance2D() const {
    return std::hypot(dX, dY);
}

TPointX TPointX::Normalize() const {
    const double len = Distance();
    // Written as a negation so that it catches NaN as well as 0. A 2D point has a NaN length and
    // comes back unchanged.
    if (!(len > 0))
        return *this;
    return *this / len;
}

double TPointX::Angle2D() const {
    double dir = 0, dist = 0;
    nubDirectiond(0, 0, 0, dX, dY, &dir, &dist);
    return dir;
}

double TPointX::AngleTo2D(const TPointX& o) const {
    // The cross product over the dot product gives the signed turn from this vector to o,
    // counterclockwise positive: from (1,0) to (0,1) it is atan2(1, 0), a quarter turn.
    return std::atan2(dX * o.dY - dY * o.dX, dX * o.dX + dY * o.dY);
}

double TPointX::DotProduct(const TPointX& o) const {
    return dX * o.dX + dY * o.dY + dZ * o.dZ;
}

TPointX TPointX::CrossProduct(const TPointX& o) const {
    return {dY * o.dZ - dZ * o.dY, dZ * o.dX - dX * o.dZ, dX * o.dY - dY * o.dX};
}

void TPointX::SwapXY() {
    const double x = dX;
    dX = dY;
    dY = x;
}

TPointX TPointX::RoundKeta2D(int digits) const {
    const double limit = Pow10(-digits);
    // Z is set to 0.0, so the result is no longer a 2D point in the sense of Is2D.
    return {ZeroSmall(RoundDigits(dX, digits), limit), ZeroSmall(RoundDigits(dY, digits), limit), 0.0};
}

TPointX TPointX::ROundKeta3D(int digits) const {
    const double limit = Pow10(-digits);
    return {ZeroSmall(RoundDigits(dX, digits), limit), ZeroSmall(RoundDigits(dY, digits), limit),
            ZeroSmall(RoundDigits(dZ, digits), limit)};
}

void TPointX::ReadStm(TStream& S) {
    NeedBytes(S, 24);
    dX = ReadAs<double>(S);
    dY = ReadAs<double>(S);
    dZ = ReadAs<double>(S);
}

void TPointX::WriteStm(TStream& S) const {
    WriteValue(S, dX);
    WriteValue(S, dY);
    WriteValue(S, dZ);
}

void TPointXColor::ReadStm(TStream& S) {
    // 24 bytes of point, 4 of colour and 2 of nAllowZ. The fields are read singly because the
    // struct in memory may hold padding.
    NeedBytes(S, 30);
    Pnt.ReadStm(S);
    nColor = ReadAs<int32_t>(S);
    nAllowZ = ReadAs<uint16_t>(S);
}

void TPointXColor::WriteStm(TStream& S) const {
    Pnt.WriteStm(S);
    WriteValue(S, nColor);
    WriteValue(S, nAllowZ);
}

// ---------------------------------------------------------------------------
// TPointD

bool operator==(const TPointD& a, const TPointD& b) noexcept {
    // Each axis is compared on its own, unlike TPointX, which compares the distance.
    return SameValueD(a.dX, b.dX, 5e-9) && SameValueD(a.dY, b.dY, 5e-9);
}

double TPointD::Distance() const {
    return std::hypot(dX, dY);
}

double TPointD::Angle() const {
    return std::atan2(dY, dX);
}

TPointD TPointD::Normalize() const {
    const double len = Distance();
    if (!(len > 0))
        return *this;
    return *this / len;
}

void TPointD::SwapXY() {
    const double x = dX;
    dX = dY;
    dY = x;
}

bool PtInDRect(const TDRect& r, double x, double y) noexcept {
    // Edges count as inside. r[0] must hold the smaller coordinates; with swapped corners no point
    // matches.
    return r[0].dX <= x && x <= r[1].dX && r[0].dY <= y && y <= r[1].dY;
}

// ---------------------------------------------------------------------------
// TLine

void TLine::ReadStm(TStream& S) {
    NeedBytes(S, 48);
    // Fills the members from dX1 onwards in one read, so reordering them would change the file
    // format.
    ReadRaw(S, &dX1, 48);
}

void TLine::WriteStm(TStream& S) const {
    S.WriteBuffer(&dX1, 48);
}

void TLine::ReadSkip(TStream& S) {
    SkipBytes(S, 48);
}

// ---------------------------------------------------------------------------
// TPolyLine

void AllocPolyLine(TPolyLine& p, int32_t count) {
    if (count < 0)
        count = 0;
    // The previous lpPoint is not freed; that is up to the caller. Even a count of 0 gives a
    // non-null pointer, and if the allocation throws, p is unchanged.
    p.lpPoint = static_cast<TPointX*>(BrelAllocArray(static_cast<size_t>(count), sizeof(TPointX)));
    p.nN = count;
}

void FreePolyLine(TPolyLine& p) noexcept {
    p.nN = 0;
    BrelFreeMem(p.lpPoint);
    p.lpPoint = nullptr;
}

void CopyPolyLine(TPolyLine& dest, const TPolyLine& source) {
    TPolyLine copy;
    // Building the copy aside leaves dest untouched if the allocation fails. A source with a count
    // but no points yields that many zeroed points.
    AllocPolyLine(copy, source.nN);
    if (source.nN > 0 && source.lpPoint)
        std::memcpy(static_cast<void*>(copy.lpPoint), source.lpPoint, sizeof(TPointX) * source.nN);
    dest = copy;
}

namespace {

int32_t ReadPointCount(TStream& S) {
    int32_t n = 0;
    NeedBytes(S, 4);
    n = ReadAs<int32_t>(S);
    if (n < 0)
        throw EReadError("ストリームの読み込みエラー: 点数が負です");
    // Checked before anything is allocated, so a damaged count cannot request a huge array. The
    // product is 64-bit because a large int32 count times 24 overflows 32 bits.
    NeedBytes(S, static_cast<int64_t>(n) * 24);
    return n;
}

void ReadPoints(TStream& S, TPolyLine& p, int32_t n, int32_t extra) {
    TPolyLine fresh;
    // The extra slots lie behind the n points, zeroed, and nN does not count them.
    fresh.lpPoint = static_cast<TPointX*>(BrelAllocArray(static_cast<size_t>(n) + extra, sizeof(TPointX)));
    fresh.nN = n;
    // The points as TPointX::WriteStm wrote them, coordinate by coordinate:
    // the array's own layout, read at once.
    if (n > 0)
        ReadRaw(S, fresh.lpPoint, static_cast<int64_t>(n) * int64_t(sizeof(TPointX)));
    p = fresh;
}

} // namespace

void TPolyLine::ReadStm(TStream& S) {
    ReadPoints(S, *this, ReadPointCount(S), 0);
}

void TPolyLine::ReadPolygonStm(TStream& S) {
    const int32_t n = ReadPointCount(S);
    // One more slot is allocated for a closing point. A triangle has nN 3 and four slots, with
    // lpPoint[3] equal to lpPoint[0]; WriteStm goes by nN and does not write the closing point.
    ReadPoints(S, *this, n, 1);
    if (n > 0)
        lpPoint[n] = lpPoint[0];
}

void TPolyLine::WriteStm(TStream& S) const {
    // A missing array or a negative count is written as an empty polyline, which ReadStm accepts.
    const int32_t n = lpPoint ? std::max(nN, 0) : 0;
    WriteValue(S, n);
    for (int32_t i = 0; i < n; ++i)
        lpPoint[i].WriteStm(S);
}

void TPolyLine::ReadSkip(TStream& S) {
    SkipBytes(S, static_cast<int64_t>(ReadPointCount(S)) * 24);
}

void TPolyLine::MakeWriteData(TByteDynArray& head, TByteDynArray& data) const {
    const int32_t n = lpPoint ? std::max(nN, 0) : 0;
    // head followed by data gives the same bytes as WriteStm, but ready in memory.
    head.resize(4);
    std::memcpy(head.data(), &n, 4);
    data.resize(static_cast<size_t>(n) * sizeof(TPointX));
    if (n > 0)
        std::memcpy(data.data(), lpPoint, data.size());
}

// ---------------------------------------------------------------------------
// TRectX

bool TRectX::IntersectRect(const TRectX& o) const noexcept {
    // Touching counts as intersecting: X ranges 0 to 10 and 10 to 20 overlap. Both rectangles need
    // their first corner to be the smaller one.
    return o.dX2 >= dX1 && dX2 >= o.dX1 && o.dY2 >= dY1 && dY2 >= o.dY1;
}

bool TRectX::PtInRect(const TPointX& p) const noexcept {
    return dX1 <= p.dX && p.dX <= dX2 && dY1 <= p.dY && p.dY <= dY2;
}

void TRectX::Offset(double dx, double dy) noexcept {
    dX1 += dx;
    dX2 += dx;
    dY1 += dy;
    dY2 += dy;
}

void TRectX::ReadStm(TStream& S) {
    NeedBytes(S, 40);
    ReadRaw(S, &dX1, 40);
}

void TRectX::WriteStm(TStream& S) const {
    S.WriteBuffer(&dX1, 40);
}

void TRectX::ReadSkip(TStream& S) {
    SkipBytes(S, 40);
}

// ---------------------------------------------------------------------------
// TCircle

void TCircle::AngleRange(bool mirror, double& start, double& end) const {
    start = dS1;
    end = dS2;
    if (mirror) {
        start = k2PI - start;
        end = k2PI - end;
    }
    // An arc that passes the zero direction has its end below its start. From 6.0 to 1.0 the end
    // becomes about 7.283, a span of 1.283, so radius 10 gives an ArcLen of about 12.83. Equal
    // angles stay a span of 0.
    if (start > end)
        end += k2PI;
}

double TCircle::ArcLen(double& start, double& end) const {
    AngleRange(false, start, end);
    return std::fabs(dR * (end - start));
}

double TCircle::ArcLen() const {
    double s, e;
    return ArcLen(s, e);
}

bool TCircle::IsArc() const {
    double s, e;
    AngleRange(false, s, e);
    // A span within 1e-8 of a full turn counts as a closed circle.
    return std::fabs(e - s) <= k2PI - 1e-8;
}

void TCircle::ReadStm(TStream& S) {
    NeedBytes(S, 60);
    ReadRaw(S, &dX, 48);
    nMode = ReadAs<int32_t>(S);
    SkipBytes(S, 8);
    // The record holds no points, so PlotPoly starts out empty. The 8 bytes skipped above match
    // those WriteReserved puts out.
    PlotPoly = TPolyLine();
}

void TCircle::WriteStm(TStream& S) const {
    S.WriteBuffer(&dX, 48);
    WriteValue(S, nMode);
    WriteReserved(S, 8);
}

void TCircle::ReadSkip(TStream& S) {
    SkipBytes(S, 60);
}

void TCircle::Road3DSaveToStream(TStream& S) const {
    WriteValue(S, dX);
    WriteValue(S, dY);
    WriteValue(S, dZ);
    WriteValue(S, dS1);
    WriteValue(S, dS2);
    WriteValue(S, nMode);
    TPolyLine().WriteStm(S);
}

void TCircle::Road3DLoadFromStream(TStream& S) {
    NeedBytes(S, 44);
    dX = ReadAs<double>(S);
    dY = ReadAs<double>(S);
    dZ = ReadAs<double>(S);
    dS1 = ReadAs<double>(S);
    dS2 = ReadAs<double>(S);
    nMode = ReadAs<int32_t>(S);
    // Steps over the polyline that ends the record, whatever its length, so the stream stands at
    // the next record.
    TPolyLine::ReadSkip(S);
}

// ---------------------------------------------------------------------------
// TEllipse

namespace {

double VectorDirection(double x, double y) {
    if (x == 0 && y == 0)
        return 0;
    return NormalizeRad(std::atan2(y, x));
}

} // namespace

double TEllipse::EllipseToCircleAngle(double r1, double r2, double angle) {
    if (std::fabs(r1) < 1e-8 || std::fabs(r2) < 1e-8)
        return 0;
    // Scaling the sine and using atan2 keeps the quadrant. With r1 2 and r2 1, an angle of 0.7854
    // becomes 0.4636; CircleToEllipseAngle scales by the inverse ratio and turns it back to
    // 0.7854.
    return VectorDirection(std::cos(angle), std::sin(angle) * r2 / r1);
}

double TEllipse::CircleToEllipseAngle(double r1, double r2, double angle) {
    if (std::fabs(r1) < 1e-8 || std::fabs(r2) < 1e-8)
        return 0;
    return VectorDirection(std::cos(angle), std::sin(angle) * r1 / r2);
}

void TEllipse::ReadStm(TStream& S) {
    NeedBytes(S, 76);
    ReadRaw(S, &dX, 64);
    nMode = ReadAs<int32_t>(S);
    SkipBytes(S, 8);
    PlotPoly = TPolyLine();
}

void TEllipse::WriteStm(TStream& S) const {
    S.WriteBuffer(&dX, 64);
    WriteValue(S, nMode);
    WriteReserved(S, 8);
}

void TEllipse::ReadSkip(TStream& S) {
    SkipBytes(S, 76);
}

void TEllipse::Road3DSaveToStream(TStream& S) const {
    S.WriteBuffer(&dX, 64);
    WriteValue(S, nMode);
    TPolyLine().WriteStm(S);
}

void TEllipse::Road3DLoadFromStream(TStream& S) {
    // 64 raw bytes plus 4 for nMode; the polyline behind them checks its own length.
    NeedBytes(S, 68);
    ReadRaw(S, &dX, 64);
    nMode = ReadAs<int32_t>(S);
    TPolyLine::ReadSkip(S);
}

} // namespace kel
