#pragma once
// The points, point lists and arc records the 3D model works with: the
// least of the drawing model's shared types that the model, its shape
// builders and its scene record need.
#include <cmath>
#include <cstdint>
#include <vector>

namespace kel {

class TStream;

// Three doubles; a NaN Z marks a 2D point. Two points are equal when their
// squared distance (in plan when either Z is NaN) is below 1e-16.
struct TPointX {
    double dX = 0.0;
    double dY = 0.0;
    double dZ = 0.0;

    bool operator==(const TPointX& o) const noexcept;
    TPointX operator-(const TPointX& o) const noexcept { return {dX - o.dX, dY - o.dY, dZ - o.dZ}; }
    double Distance2D() const noexcept { return std::sqrt(dX * dX + dY * dY); }
    double Distance() const noexcept { return std::sqrt(dX * dX + dY * dY + dZ * dZ); }
    // The 24 bytes of the point, unchanged.
    void WriteStm(TStream& S) const;
    void ReadStm(TStream& S);
};
static_assert(sizeof(TPointX) == 24);

inline TPointX PointX(double x, double y, double z) {
    return {x, y, z};
}
inline TPointX PointX2D(double x, double y) {
    return {x, y, 0.0};
}

// How TMakePolyline::AddPoint treats a point equal to the last one.
enum : int { mdpNone = 0, mdpPlan = 1, mdpCube = 2 };

// A growable list of points with a caller's tag.
class TMakePolyline {
public:
    int Count() const noexcept { return static_cast<int>(FPoints.size()); }
    void SetCount(int n) { FPoints.resize(n < 0 ? 0 : static_cast<std::size_t>(n)); }
    std::int64_t Tag = 0;
    int CheckMode = mdpNone;

    void Clear() { FPoints.clear(); }
    void AddPoint(const TPointX& p);
    void AddPoint(double x, double y, double z) { AddPoint(TPointX{x, y, z}); }
    void InsPoint(int index, const TPointX& p);
    // The index equal to Count gives point 0; any other out-of-range index
    // raises ERangeError "GetPointの範囲エラー".
    const TPointX& GetPoint(int index) const;
    void SetPoint(int index, const TPointX& p);
    TPointX* PointAry() noexcept { return FPoints.data(); }
    const TPointX* PointAry() const noexcept { return FPoints.data(); }
    std::vector<TPointX>& Points() noexcept { return FPoints; }
    const std::vector<TPointX>& Points() const noexcept { return FPoints; }
    void AdjustCapacity() { FPoints.shrink_to_fit(); }
    void Reverse();
    void ExchangeXY();
    // Replaces the points by the divided circular arc (Z 0); angles in
    // radians, counter-clockwise from dS1 to dS2 (dS2 <= dS1 adds a turn).
    void ArcToPolyLine(double dX, double dY, double dR, double dS1, double dS2);
    // The divided elliptic arc: radii dR1 along and dR2 across the rotation dRad.
    void EllipseToPolyLine(double dX, double dY, double dR1, double dR2, double dRad, double dS1, double dS2);

    // Int32 count, then count x 24 bytes.
    void SaveToStream(TStream& S) const;
    // Reads into a fresh list; the count is checked against the bytes left
    // (EReadError), and the list is replaced only on success.
    void LoadFromStream(TStream& S);

private:
    std::vector<TPointX> FPoints;
};

// Circle or arc figure record (64 bytes in the drawing model; the point
// list is not kept here).
struct TCircle {
    double dX = 0, dY = 0, dZ = 0, dR = 0, dS1 = 0, dS2 = 0;
    std::int32_t nMode = 0;
    // dX, dY, dZ, dS1, dS2, nMode and an empty point list (48 bytes).
    void Road3DSaveToStream(TStream& S) const;
    // The same fields back (dR untouched); the stored point list is skipped.
    void Road3DLoadFromStream(TStream& S);
};

struct TEllipse {
    double dX = 0, dY = 0, dZ = 0, dR1 = 0, dR2 = 0, dRad = 0, dS1 = 0, dS2 = 0;
    std::int32_t nMode = 0;
    // dX, dY, dZ, dR1, dR2, dRad, dS1, dS2, nMode and an empty point list (72 bytes).
    void Road3DSaveToStream(TStream& S) const;
    void Road3DLoadFromStream(TStream& S);
};

} // namespace kel
