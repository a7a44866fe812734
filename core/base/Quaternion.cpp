#include "core/base/Quaternion.h"

#include <cmath>

namespace kel {

TQuaternion::TQuaternion(bool createRot) {
    if (createRot) {
        FQ = std::make_unique<TQuaternion>(false);
        FR = std::make_unique<TQuaternion>(false);
    }
}

TQuaternion::~TQuaternion() = default;

void TQuaternion::SetXYZ(double ax, double ay, double az) {
    SetComponents(0, ax, ay, az);
}

void TQuaternion::GetXYZ(double& ax, double& ay, double& az) const {
    ax = FX;
    ay = FY;
    az = FZ;
}

void TQuaternion::Offset(double ax, double ay, double az) {
    FX += ax;
    FY += ay;
    FZ += az;
}

void TQuaternion::Add(const TQuaternion& q) {
    SetComponents(FT + q.FT, FX + q.FX, FY + q.FY, FZ + q.FZ);
}
void TQuaternion::Sub(const TQuaternion& q) {
    SetComponents(FT - q.FT, FX - q.FX, FY - q.FY, FZ - q.FZ);
}

void TQuaternion::Mul(const TQuaternion& q) {
    const double t = FT, x = FX, y = FY, z = FZ;
    SetComponents(t * q.FT - x * q.FX - y * q.FY - z * q.FZ, t * q.FX + q.FT * x + y * q.FZ - z * q.FY,
                  t * q.FY + q.FT * y + z * q.FX - x * q.FZ, t * q.FZ + q.FT * z + x * q.FY - y * q.FX);
}

void TQuaternion::Rotation(double sinValue, double cosValue, const TPoint3Dd& v) {
    // An object made without helpers gets them on first use.
    if (!FQ)
        FQ = std::make_unique<TQuaternion>(false);
    if (!FR)
        FR = std::make_unique<TQuaternion>(false);
    FQ->SetComponents(cosValue, sinValue * v.X, sinValue * v.Y, sinValue * v.Z);
    FR->SetComponents(FQ->FT, -FQ->FX, -FQ->FY, -FQ->FZ);
    FR->Mul(*this);
    FR->Mul(*FQ);
    Assign(*FR);
}

void TQuaternion::Rotation(double rad, const TPoint3Dd& v) {
    Rotation(std::sin(rad / 2), std::cos(rad / 2), v);
}

void TQuaternion::Rotation(double cx, double cy, double cz, double rad, const TPoint3Dd& v) {
    Rotation(cx, cy, cz, std::sin(rad / 2), std::cos(rad / 2), v);
}

void TQuaternion::Rotation(double cx, double cy, double cz, double sinValue, double cosValue,
                           const TPoint3Dd& v) {
    Offset(-cx, -cy, -cz);
    Rotation(sinValue, cosValue, v);
    Offset(cx, cy, cz);
}

const TPoint3Dd& GetXAxisVector() {
    static const TPoint3Dd v(1, 0, 0);
    return v;
}
const TPoint3Dd& UnitVectorY() {
    static const TPoint3Dd v(0, 1, 0);
    return v;
}
const TPoint3Dd& UnitVectorZ() {
    static const TPoint3Dd v(0, 0, 1);
    return v;
}

} // namespace kel
