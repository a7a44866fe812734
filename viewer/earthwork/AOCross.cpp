/*
 * Geometry helpers for cross-section work: cutting a polyline with a line given by a point and an
 * angle, testing nearness by station or by x, and deriving a coordinate system from a polyline's
 * corner. The cutting itself is left to TDMCrossPoly, and the functions here supply the points and
 * tolerance or copy out its results.
 */
#include "viewer/earthwork/AOCross.h"

#include "core/values/StaList.h"
#include "engine/drawing/BrelUCS.h"
#include "engine/drawing/MakePolyline.h"
#include "viewer/tinclip/DMCrossPoly.h"

#include <cmath>

namespace kel {

namespace {

// Tolerance of the TMakePolyline overloads and of IsInXRange; the array overloads take theirs from
// the caller.
constexpr double kEps = 5e-6;

struct TV {
    double x, y, z;
};
TV Sub(const TPointX& a, const TPointX& b) {
    return {a.dX - b.dX, a.dY - b.dY, a.dZ - b.dZ};
}
TV Cross(const TV& a, const TV& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
TPointX Unit(const TV& v) {
    const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero-length vector is returned as it is, avoiding a division by zero.
    return l > 0 ? TPointX(v.x / l, v.y / l, v.z / l) : TPointX(v.x, v.y, v.z);
}

} // namespace

bool IsNearClSta(const TStaList* AList, double ASta) {
    if (!AList)
        return false;
    // The list need not be sorted. The limit is exclusive: with 100 listed, 104.9 is near and 105
    // is not.
    for (int i = 0; i < AList->Count(); ++i)
        if (std::fabs(AList->Items(i) - ASta) < 5.0)
            return true;
    return false;
}

bool CrossPolyLine(double x, double y, double angle, const TMakePolyline& APoly, bool bPolygon,
                   TDMCrossPoly& ACross) {
    return CrossPolyLine(x, y, angle, APoly.Addr(), APoly.Count(), bPolygon, ACross, kEps);
}

bool CrossPolyLine(double x, double y, double angle, const TPointX* APoints, int ACount, bool bPolygon,
                   TDMCrossPoly& ACross, double AEps) {
    return ACross.Calc(x, y, angle, APoints, ACount, bPolygon, AEps);
}

bool GetCrossPoints(double x, double y, double angle, const TMakePolyline& APoly, bool bPolygon, int& ACount,
                    std::vector<TAOxPoint_Rec>& APoints) {
    return GetCrossPoints(x, y, angle, APoly.Addr(), APoly.Count(), bPolygon, ACount, APoints, kEps);
}

bool GetCrossPoints(double x, double y, double angle, const TPointX* APoints, int ACount, bool bPolygon,
                    int& ACountOut, std::vector<TAOxPoint_Rec>& AList, double AEps) {
    TDMCrossPoly c;
    const bool r = c.Calc(x, y, angle, APoints, ACount, bPolygon, AEps);
    ACountOut = c.Count();
    // The caller's list is replaced even when Calc returns false, and holds copies because c ends
    // with this call.
    AList.resize(static_cast<std::size_t>(ACountOut));
    for (int i = 0; i < ACountOut; ++i) {
        const TDMCrossPoint& p = c.Items(i);
        AList[static_cast<std::size_t>(i)] = {p.Pnt, p.dLen, p.dHei};
    }
    return r;
}

// Looks at x only and includes the closing edge from the last point to the first. For an edge from
// x 0 to 10, x 4 gives 4 * -6 <= 0, a hit, and x 12 gives 12 * 2, a miss. An empty polyline gives
// false.
bool IsInXRange(const TMakePolyline& APoly, const TPointX& APnt) {
    const int n = APoly.Count();
    for (int i = 0; i < n; ++i) {
        const int j = i + 1 == n ? 0 : i + 1;
        double a = APnt.dX - APoly.GetPoint(i).dX;
        double b = APnt.dX - APoly.GetPoint(j).dX;
        // Differences below the tolerance become 0, so a point just beyond an edge's end still
        // counts.
        if (std::fabs(a) < kEps)
            a = 0;
        if (std::fabs(b) < kEps)
            b = 0;
        if (a * b <= 0)
            return true;
    }
    return false;
}

void MakePolyUCS(const TMakePolyline& APoly, TBrelUCS& AUCS) {
    // Only the first three points are used; with fewer, AUCS is left unchanged.
    if (APoly.Count() < 3)
        return;
    const TPointX p0 = APoly.GetPoint(0), p1 = APoly.GetPoint(1), p2 = APoly.GetPoint(2);
    const TV u = Sub(p0, p1), v = Sub(p2, p1);
    const TV n = Cross(u, v);
    // The double product equals v scaled by the squared length of n: with u (0,2,0) and v (3,0,0)
    // it is (108,0,0). Unit then removes the scale.
    const TV xs = Cross(n, Cross(v, n));
    const TV ys = Cross(n, Cross(u, n));
    AUCS.SetInsPnt(p1);
    AUCS.SetZAxis(Unit(n));
    AUCS.SetXAxis(Unit(xs));
    AUCS.SetYAxis(Unit(ys));
}

TPointX RoundPnt5(const TPointX& APnt) {
    return APnt.RoundKeta2D(5);
}

} // namespace kel
