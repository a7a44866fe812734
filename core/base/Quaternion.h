#pragma once
// A quaternion that turns a point (held in X, Y, Z) about an axis through
// the origin or through a given centre: p' = q* p q, which turns clockwise
// about the axis seen from its tip.
#include "core/base/Vectord.h"

#include <memory>

namespace kel {

class TQuaternion {
public:
    // With createRot the two helper quaternions that Rotation needs are made.
    explicit TQuaternion(bool createRot = false);
    TQuaternion(const TQuaternion& o) : TQuaternion(o.FQ != nullptr) { Assign(o); }
    TQuaternion& operator=(const TQuaternion& o) {
        Assign(o);
        return *this;
    }
    ~TQuaternion();

    // Copies T, X, Y and Z.
    void Assign(const TQuaternion& o) {
        FT = o.FT;
        FX = o.FX;
        FY = o.FY;
        FZ = o.FZ;
    }

    double T() const noexcept { return FT; }
    double X() const noexcept { return FX; }
    double Y() const noexcept { return FY; }
    double Z() const noexcept { return FZ; }
    void SetComponents(double t, double x, double y, double z) {
        FT = t;
        FX = x;
        FY = y;
        FZ = z;
    }

    void SetXYZ(double ax, double ay, double az);
    void GetXYZ(double& ax, double& ay, double& az) const;
    void Offset(double ax, double ay, double az);
    void Add(const TQuaternion& q);
    void Sub(const TQuaternion& q);
    // Self := Self (x) q.
    void Mul(const TQuaternion& q);

    // Turns the point about axis v (through the origin) by the half-angle
    // sine and cosine.
    void Rotation(double sinValue, double cosValue, const TPoint3Dd& v);
    void Rotation(double rad, const TPoint3Dd& v);
    // About the axis through (cx, cy, cz).
    void Rotation(double cx, double cy, double cz, double rad, const TPoint3Dd& v);
    void Rotation(double cx, double cy, double cz, double sinValue, double cosValue, const TPoint3Dd& v);

    // Any vector type with X(), Y() and Z() getters serves as an axis.
    template <class V>
    requires requires(const V& a) {
        a.X();
        a.Y();
        a.Z();
    }
    void Rotation(double rad, const V& v) { Rotation(rad, TPoint3Dd(v.X(), v.Y(), v.Z())); }

private:
    double FT = 0, FX = 0, FY = 0, FZ = 0;
    std::unique_ptr<TQuaternion> FQ, FR;
};

// The shared unit axes (1,0,0), (0,1,0), (0,0,1).
const TPoint3Dd& GetXAxisVector();
const TPoint3Dd& UnitVectorY();
const TPoint3Dd& UnitVectorZ();

} // namespace kel
