#pragma once
// The plane-geometry calls of the route build steps, the triangulator and the
// views, in the forms those callers use. Plan coordinates are surveying axes
// (X north, Y east), angles radians.
//
// Local frames are taken in mode 2 of the math library: a position u along
// and v across a direction, v to the right for positive values, the sign of
// the offsets of offset lines (v = a block's offset gives the offset point of
// the alignment evaluation).
#include "platform/mathul/Mathul.h"

#include <cstdint>

namespace kel::scenemath {

struct TPlanPt {
    double x = 0;
    double y = 0;
};

// Local (u along, v across) to plan about (X0, Y0) with direction Dir.
inline TPlanPt LocalToPlan(double X0, double Y0, double Dir, double U, double V) {
    TPlanPt p;
    nubXY2Gbld(2, X0, Y0, Dir, U, V, &p.x, &p.y);
    return p;
}

// Plan to local: the inverse of LocalToPlan for the same point and direction.
inline void PlanToLocal(double X0, double Y0, double Dir, double X, double Y, double& U, double& V) {
    nubXY2Lcld(2, X0, Y0, Dir, X, Y, &U, &V);
}

// Plain rotation of (U, V) by Dir about (X0, Y0) (mode 0).
inline TPlanPt Rotate(double X0, double Y0, double Dir, double U, double V) {
    TPlanPt p;
    nubXY2Gbld(0, X0, Y0, Dir, U, V, &p.x, &p.y);
    return p;
}

// The value at A on the straight line through (A1, B1) and (A2, B2).
inline double LineValueAt(double A1, double B1, double A2, double B2, double A) {
    return nubHDaiked(A1, B1, A2, B2, A);
}

// Direction and plan distance from the first point to the second.
inline void DirectionDistance(double X1, double Y1, double X2, double Y2, double& Dir, double& Dist) {
    nubDirectiond(2, X1, Y1, X2, Y2, &Dir, &Dist);
}

inline double PlanDistance(double X1, double Y1, double X2, double Y2) {
    double dir = 0, dist = 0;
    DirectionDistance(X1, Y1, X2, Y2, dir, dist);
    return dist;
}

// Intersection of the straight lines through the points with the directions;
// false for parallel lines (the point is then left unchanged).
inline bool LineCross(double X1, double Y1, double Dir1, double X2, double Y2, double Dir2, TPlanPt& P) {
    double x = P.x, y = P.y;
    if (nubInterLined(0, X1, Y1, Dir1, 0, X2, Y2, Dir2, 0, &x, &y) != kNubOk)
        return false;
    P = {x, y};
    return true;
}

// The point at arc length Len of a circular arc of radius R starting at the
// origin of its own frame (u along the start direction, w across it) and the
// direction there. A negative radius turns the other way.
inline void ArcPointAt(double R, double Len, double& U, double& W, double& Dir) {
    TSENKEId e{};
    e.mode = kNubKindArc;
    e.rs = R;
    e.re = R;
    e.len = Len;
    nubSenkeiXYD1d(2, &e, nullptr, Len, &U, &W, &Dir);
}

inline double Deg2Rad(double D) {
    return nubDeg2Radd(D);
}
inline double Rad2Deg(double R) {
    return nubRad2Degd(R);
}
// The angle brought into [0, 2 pi).
inline double NormRad(double A) {
    return nubNormRadd(A);
}
inline void Swap(double& A, double& B) {
    nubSwapd(&A, &B);
}

} // namespace kel::scenemath
