#include "engine/drawing/BrelUCS.h"

#include "core/base/Quaternion.h"
#include "core/values/ToleranceMath.h"

#include <typeinfo>

namespace kel {

TPointX TBrelUCS::Row(int r) const noexcept {
    return {FMatrix.At(r, 0), FMatrix.At(r, 1), FMatrix.At(r, 2)};
}

void TBrelUCS::SetRow(int r, const TPointX& v, double w) {
    FMatrix.At(r, 0) = v.dX;
    FMatrix.At(r, 1) = v.dY;
    FMatrix.At(r, 2) = v.dZ;
    FMatrix.At(r, 3) = w;
    FInitInvMat = false;
    ++FVersion;
}

void TBrelUCS::Clear(bool enabled) {
    FEnabled = enabled;
    FMatrix = TMatrix3Dd::Identity();
    FInitInvMat = false;
    ++FVersion;
}

namespace {

TPointX Turn(const TPointX& p, double angle, const TPoint3Dd& axis) {
    TQuaternion q(true);
    q.SetXYZ(p.dX, p.dY, p.dZ);
    q.Rotation(angle, axis);
    TPointX r;
    double x, y, z;
    q.GetXYZ(x, y, z);
    r = TPointX(x, y, z);
    return r;
}

} // namespace

void TBrelUCS::SetUCS(const TPointX& insPnt, double hs, double vs, const TPoint3Dd& vAxis) {
    FEnabled = true;
    SetInsPnt(insPnt);
    TPointX axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (TPointX& a : axes)
        a = Turn(Turn(a, vs, vAxis), -hs, UnitVectorZ());
    SetXAxis(axes[0]);
    SetYAxis(axes[1]);
    SetZAxis(axes[2]);
}

void TBrelUCS::SetUCS(const TPointX& insPnt, double hs, double vs) {
    SetUCS(insPnt, hs, vs, UnitVectorY());
}

void TBrelUCS::SetUCSmm(const TPointX& insPnt, double hs, double vs, int32_t scale) {
    SetUCS(insPnt, hs - kPI2, vs, GetXAxisVector());
    if (scale > 0)
        SetUCSScale(scale / 1000.0);
}

void TBrelUCS::SetUCSScale(double factor) {
    const TMatrix3Dd m = FMatrix * TMatrix3Dd::CreateScaling(TPoint3Dd(factor, factor, factor));
    SetXAxis({m.At(0, 0), m.At(0, 1), m.At(0, 2)});
    SetYAxis({m.At(1, 0), m.At(1, 1), m.At(1, 2)});
    SetZAxis({m.At(2, 0), m.At(2, 1), m.At(2, 2)});
}

void TBrelUCS::SwapXYAxis() {
    for (int c = 0; c < 4; ++c) {
        const double t = FMatrix.At(0, c);
        FMatrix.At(0, c) = FMatrix.At(1, c);
        FMatrix.At(1, c) = t;
    }
    for (int r = 0; r < 3; ++r) {
        const double t = FMatrix.At(r, 0);
        FMatrix.At(r, 0) = FMatrix.At(r, 1);
        FMatrix.At(r, 1) = t;
    }
    FInitInvMat = false;
    ++FVersion;
}

TPointX TBrelUCS::UCStoWCS(const TPointX& p) const {
    if (!FEnabled)
        return p;
    return TPointX(TPoint3Dd(p.dX, p.dY, p.dZ) * FMatrix);
}

TPointX TBrelUCS::WCStoUCS(const TPointX& p) const {
    if (!FEnabled)
        return p;
    if (!FInitInvMat) {
        FInvMat = FMatrix.Inverse();
        FInitInvMat = true;
    }
    return TPointX(TPoint3Dd(p.dX, p.dY, p.dZ) * FInvMat);
}

void TBrelUCS::SaveToStream(TStream& S) const {
    WriteBoolean(S, FEnabled);
    for (const TPointX& p : {InsPnt(), XAxis(), YAxis(), ZAxis()})
        p.WriteStm(S);
}

void TBrelUCS::LoadFromStream(TStream& S) {
    NeedBytes(S, 97);
    const bool enabled = ReadBoolean(S);
    TPointX p[4];
    for (TPointX& v : p)
        v.ReadStm(S);
    FEnabled = enabled;
    SetInsPnt(p[0]);
    SetXAxis(p[1]);
    SetYAxis(p[2]);
    SetZAxis(p[3]);
    FInitInvMat = false;
    ++FVersion;
}

void TBrelUCS::AssignTo(TBrelUCS& dest) const {
    if (typeid(*this) != typeid(TBrelUCS))
        throw EConvertError(std::string("Cannot assign a ") + typeid(*this).name() + " to a TBrelUCS");
    TMemoryStream m;
    SaveToStream(m);
    m.SetPosition(0);
    dest.LoadFromStream(m);
}

} // namespace kel
