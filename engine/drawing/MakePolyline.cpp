/*
 * Edits one ordered vector of 3D points, in which nearly every change keeps the points contiguous
 * so that blocks can be copied to and from raw arrays and streams. Single points and ranges are
 * appended through AddPoint, which applies CheckMode, while insertion, block copy and loading
 * bypass it. Index checks go through GetPoint or raise the same range error. Storage grows through
 * Reserve and Grow, so references and pointers to points do not survive a call that adds points.
 * The transforms rewrite the coordinates in place and keep the count.
 */
#include "engine/drawing/MakePolyline.h"

#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kel {

// The extern declaration in the header gives this const pointer external linkage; without it the
// name would be local to this source.
const char* const SGetPointRangeError = "GetPointの範囲エラー";

namespace {
// Formats into a stack buffer first and takes a second pass only when the text does not fit. A
// result of 159 characters fits with its terminator; one of 160 is formatted again into a string
// of 161, which is then cut to 160. A formatting error gives an empty string.
std::string Format(const char* fmt, auto... args) {
    char buf[160];
    int n = std::snprintf(buf, sizeof buf, fmt, args...);
    if (n < 0)
        return {};
    if (static_cast<size_t>(n) < sizeof buf)
        return std::string(buf, static_cast<size_t>(n));
    std::string s(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(s.data(), s.size(), fmt, args...);
    s.resize(static_cast<size_t>(n));
    return s;
}
} // namespace

TMakePolyline::TMakePolyline() {
    FPrec.SetPrecision(8);
}

// Delegating first gives the new list its own precision setting of 8, since Assign does not carry
// FPrec over. CheckMode is copied separately for the same reason.
TMakePolyline::TMakePolyline(const TMakePolyline& other) : TMakePolyline() {
    Assign(other);
    CheckMode = other.CheckMode;
}

TMakePolyline& TMakePolyline::operator=(const TMakePolyline& other) {
    if (this != &other) {
        Assign(other);
        CheckMode = other.CheckMode;
    }
    return *this;
}

void TMakePolyline::Assign(const TMakePolyline& source) {
    if (this == &source)
        return;
    FPoints.assign(source.FPoints.begin(), source.FPoints.end());
    // assign may keep a larger old buffer, so the excess is given up here.
    AdjustCapacity();
    Tag = source.Tag;
}

void TMakePolyline::Clear() {
    // Swapping with an empty temporary frees the buffer when the temporary dies; clear() would
    // keep the capacity.
    std::vector<TPointX>().swap(FPoints);
}

void TMakePolyline::AdjustCapacity() {
    if (FPoints.capacity() != FPoints.size())
        std::vector<TPointX>(FPoints.begin(), FPoints.end()).swap(FPoints);
}

void TMakePolyline::Reserve(size_t n) {
    // Rounds up to a multiple of 16: 16 stays 16, 17 becomes 32.
    if (FPoints.capacity() < n)
        FPoints.reserve((n + 15) & ~size_t{15});
}

// With a capacity of 32, a request for 33 reserves 64, and a request for 100 reserves 112.
void TMakePolyline::Grow(size_t n) {
    // Appending point by point must not copy the list for every 16 points.
    if (FPoints.capacity() < n)
        Reserve(std::max(n, FPoints.capacity() * 2));
}

void TMakePolyline::SetCount(int n) {
    size_t c = n < 0 ? 0 : static_cast<size_t>(n);
    Reserve(c);
    FPoints.resize(c);
}

const TPointX& TMakePolyline::GetPoint(int index) const {
    if (index >= 0 && index < Count())
        return FPoints[static_cast<size_t>(index)];
    // The test index > 0 keeps an empty list, where index 0 equals Count, from reading a point
    // that does not exist.
    if (index == Count() && index > 0)
        return FPoints[0];
    throw ERangeError(SGetPointRangeError);
}

void TMakePolyline::SetPoint(int index, const TPointX& p) {
    if (index < 0 || index >= Count())
        throw ERangeError(SGetPointRangeError);
    FPoints[static_cast<size_t>(index)] = p;
}

// With 4 points, index 3 runs from point 3 back to point 0. Index 4 is accepted by GetPoint and
// gives a segment of zero length at point 0.
TFloatLine TMakePolyline::GetLine(int idx) const {
    const TPointX& a = GetPoint(idx);
    const TPointX& b = GetPoint(idx + 1 >= Count() ? 0 : idx + 1);
    return {a.dX, a.dY, b.dX, b.dY};
}

bool TMakePolyline::AddPoint(const TPointX& point) {
    const TPointX p = point; // may be one of this list's points
    if (!FPoints.empty()) {
        // Only the last point is compared, so equal points further back stay possible. This
        // reference ends with the block because Grow may move the storage.
        const TPointX& last = FPoints.back();
        if (CheckMode == mdpSquare && SamePoint2D(last, p))
            return false;
        if (CheckMode == mdpCube && last == p)
            return false;
    }
    Grow(FPoints.size() + 1);
    FPoints.push_back(p);
    return true;
}

int TMakePolyline::AddPoints(int n, const TPointX* src) {
    int added = 0;
    for (int i = 0; i < n; ++i)
        added += AddPoint(src[i]) ? 1 : 0;
    return added;
}

int TMakePolyline::AddPoints(const TMakePolyline& src, int ix1, int ix2, bool rev) {
    // For an empty source this gives the range 0 .. -1, which the next test turns into a result of
    // 0 instead of a range error.
    if (ix1 == -1 && ix2 == -1) {
        ix1 = 0;
        ix2 = src.Count() - 1;
    }
    if (ix2 < ix1)
        return 0;
    if (ix1 < 0 || ix2 >= src.Count())
        throw ERangeError(SGetPointRangeError);
    // Copy first: src may be this list.
    std::vector<TPointX> pts(src.FPoints.begin() + ix1, src.FPoints.begin() + ix2 + 1);
    if (rev)
        std::reverse(pts.begin(), pts.end());
    // The points pass through AddPoint in their final order, so CheckMode can refuse some and the
    // result can be below the length of the range.
    return AddPoints(static_cast<int>(pts.size()), pts.data());
}

void TMakePolyline::InsPoint(int index, const TPointX& point) {
    const TPointX p = point; // may be one of this list's points
    if (index < 0 || index > Count())
        throw ERangeError(SGetPointRangeError);
    Grow(FPoints.size() + 1);
    FPoints.insert(FPoints.begin() + index, p);
}

int TMakePolyline::InsPoint(int index, const TMakePolyline& src, int ix1, int ix2) {
    if (ix1 == -1 && ix2 == -1) {
        ix1 = 0;
        ix2 = src.Count() - 1;
    }
    if (ix2 < ix1)
        return 0;
    // Both ranges are checked before anything is changed, so an error leaves the list as it was.
    if (ix1 < 0 || ix2 >= src.Count() || index < 0 || index > Count())
        throw ERangeError(SGetPointRangeError);
    // The copy is needed because src may be this list, and Grow would invalidate iterators into
    // it.
    std::vector<TPointX> pts(src.FPoints.begin() + ix1, src.FPoints.begin() + ix2 + 1);
    Grow(FPoints.size() + pts.size());
    FPoints.insert(FPoints.begin() + index, pts.begin(), pts.end());
    return static_cast<int>(pts.size());
}

void TMakePolyline::DelPoint(int index, int cnt) {
    if (cnt < 1)
        return;
    if (index < 0 || index > Count())
        throw ERangeError(SGetPointRangeError);
    // The sum is taken in 64 bits so that a huge cnt cannot overflow. With 5 points, index 3 and
    // cnt 10, 13 is not below 5 and the list is cut to 3 points.
    if (static_cast<int64_t>(index) + cnt < Count())
        FPoints.erase(FPoints.begin() + index, FPoints.begin() + index + cnt);
    else
        FPoints.resize(static_cast<size_t>(index));
}

void TMakePolyline::DeleteLast() {
    if (!FPoints.empty())
        FPoints.pop_back();
}

void TMakePolyline::Exchange(int idx1, int idx2) {
    if (idx1 < 0 || idx2 < 0 || idx1 >= Count() || idx2 >= Count())
        throw ERangeError(SGetPointRangeError);
    std::swap(FPoints[static_cast<size_t>(idx1)], FPoints[static_cast<size_t>(idx2)]);
}

// An index of -1 deletes nothing and only puts p in front; an index of the last point or beyond
// leaves p alone in the list. CheckMode plays no part.
void TMakePolyline::TrimPointS(int index, const TPointX& p) {
    DelPoint(0, index + 1);
    InsPoint(0, p);
}

// A negative index below -1 is treated as -1 and empties the list first, while an index at or past
// the last point removes nothing. Because p goes through AddPoint, CheckMode may refuse it when it
// equals the last point kept.
void TMakePolyline::TrimPointE(int index, const TPointX& p) {
    if (index + 1 < Count())
        FPoints.resize(static_cast<size_t>(std::max(index + 1, 0)));
    AddPoint(p);
}

bool TMakePolyline::Equal_PointX(int no1, int no2) const {
    return SamePoint2D(GetPoint(no1), GetPoint(no2));
}

bool TMakePolyline::Equal_PointX(const TPointX& p1, const TPointX& p2) noexcept {
    return SamePoint2D(p1, p2);
}

bool TMakePolyline::Equal_PointX(int no, const TPointX& p) const {
    return SamePoint2D(GetPoint(no), p);
}

// Comparing bytes is stricter than comparing numbers: 0.0 and -0.0 differ. Tag and CheckMode are
// not in the stream and do not count.
bool TMakePolyline::IsEqual(const TMakePolyline& other) const {
    TMemoryStream a, b;
    SaveToStream(a);
    other.SaveToStream(b);
    return a.Bytes() == b.Bytes();
}

void TMakePolyline::CopyFromPointXAry(int n, const TPointX* src) {
    SetCount(n);
    if (n > 0)
        std::memcpy(FPoints.data(), src, static_cast<size_t>(n) * sizeof(TPointX));
}

void TMakePolyline::CopyToPointXAry(TPointX* dst) const {
    if (!FPoints.empty())
        std::memcpy(dst, FPoints.data(), FPoints.size() * sizeof(TPointX));
}

void TMakePolyline::CopyTo_PolylineRec(TPolyLine& poly, bool noChangeXY) const {
    TPolyLine rec;
    AllocPolyLine(rec, Count());
    for (int i = 0; i < Count(); ++i) {
        // Works on a copy of the point, so the exchange leaves this list untouched.
        TPointX p = FPoints[static_cast<size_t>(i)];
        if (!noChangeXY)
            std::swap(p.dX, p.dY);
        rec.lpPoint[i] = p;
    }
    poly = rec;
}

void TMakePolyline::ExchangeXY() {
    for (auto& p : FPoints)
        std::swap(p.dX, p.dY);
}

// Mirrors about the line X = baseX: with baseX 10, X 13 becomes 7.
void TMakePolyline::FlipX(double baseX) {
    for (auto& p : FPoints)
        p.dX = baseX - (p.dX - baseX);
}

void TMakePolyline::FlipY(double baseY) {
    for (auto& p : FPoints)
        p.dY = baseY - (p.dY - baseY);
}

void TMakePolyline::Reverse() {
    std::reverse(FPoints.begin(), FPoints.end());
}

void TMakePolyline::OffesetPoints(double mx, double my, double mz) {
    if (mx == 0 && my == 0 && mz == 0)
        return;
    for (auto& p : FPoints) {
        p.dX += mx;
        p.dY += my;
        p.dZ += mz;
    }
}

void TMakePolyline::Turn(double mx, double my, double ss, bool turnLeft) {
    const double a = turnLeft ? ss : -ss;
    const double c = std::cos(a), s = std::sin(a);
    for (auto& p : FPoints) {
        // Both differences are taken before dX is overwritten, since the new dY needs the old X.
        // Turning (12, 0) left by a quarter about (10, 0) gives (0, 2), as the centre is not added
        // back.
        const double x = p.dX - mx, y = p.dY - my;
        p.dX = x * c - y * s;
        p.dY = x * s + y * c;
    }
}

// With ss 0, a point with offset 3 and height 5 lands at (x0, y0 + 3) with Z = zz + 5.
void TMakePolyline::ConvertSectionTo3D(double x0, double y0, double ss, double zz) {
    const double c = std::cos(ss), s = std::sin(ss);
    for (auto& p : FPoints) {
        const double off = p.dX, h = p.dY;
        p.dX = x0 - off * s;
        p.dY = y0 + off * c;
        p.dZ = h + zz;
    }
}

void TMakePolyline::SaveToStream(TStream& S) const {
    WriteValue(S, static_cast<int32_t>(Count()));
    if (!FPoints.empty())
        S.WriteBuffer(FPoints.data(), static_cast<int64_t>(FPoints.size() * sizeof(TPointX)));
}

void TMakePolyline::LoadFromStream(TStream& S) {
    int32_t n = 0;
    ReadValue(S, n);
    if (n < 0)
        throw EReadError("点列の点数が不正です");
    // Checked before the allocation, so a false count cannot ask for a huge vector; the product is
    // 64-bit to avoid overflow.
    NeedBytes(S, static_cast<int64_t>(n) * 24);
    std::vector<TPointX> pts(static_cast<size_t>(n));
    if (n > 0)
        S.ReadBuffer(pts.data(), static_cast<int64_t>(n) * 24);
    // The swap comes last, so a failed read leaves the old points in place. Tag and CheckMode are
    // not touched.
    FPoints.swap(pts);
}

void TMakePolyline::SaveToCSV(const std::string& fileName, bool bTypeCP) const {
    std::string text;
    for (int i = 0; i < Count(); ++i) {
        const TPointX& p = FPoints[static_cast<size_t>(i)];
        // The numbered form counts from 1, while DebugList counts from 0.
        text += bTypeCP ? Format("%d, %.6f, %.6f, 0, %.6f", i + 1, p.dX, p.dY, p.dZ)
                        : Format("%.6f, %.6f, %.6f", p.dX, p.dY, p.dZ);
        text += "\r\n";
    }
    // The whole text is built in memory first and written in one go; an empty list still writes a
    // file, with no lines.
    TMemoryStream(text.data(), text.size()).SaveToFile(fileName);
}

std::string TMakePolyline::DebugList() const {
    std::string s = "TMakePolyline--------------------Count=" + std::to_string(Count());
    for (int i = 0; i < Count(); ++i) {
        const TPointX& p = FPoints[static_cast<size_t>(i)];
        // Entries are separated by a bare CR, and the index is padded to two digits, so 3 shows as
        // 03.
        s += Format("\r%.2d:X=%.6f,Y=%.6f,Z=%.6f", i, p.dX, p.dY, p.dZ);
    }
    s += "\r----------------";
    return s;
}

} // namespace kel
