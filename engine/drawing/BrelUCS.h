#pragma once
// A user coordinate system: an origin and three axes placed in the world
// (drawing) coordinate system, converting points both ways, built from an
// insertion point and two angles, and stored in a stream (97 bytes).
#include "core/base/Vectord.h"
#include "engine/drawing/BrelPoint.h"

#include <cstdint>

namespace kel {

class TBrelUCS {
public:
    TBrelUCS() { Clear(true); }
    TBrelUCS(const TBrelUCS&) = delete;
    TBrelUCS& operator=(const TBrelUCS&) = delete;
    virtual ~TBrelUCS() = default;

    // Identity axes at the origin.
    void Clear(bool enabled);
    bool Enabled() const noexcept { return FEnabled; }
    void SetEnabled(bool on) noexcept {
        FEnabled = on;
        ++FVersion;
    }
    // Grows with every change of the axes, origin or enabled flag: callers
    // keep what they derived from the system until it moves on.
    std::uint64_t Version() const noexcept { return FVersion; }

    TPointX XAxis() const noexcept { return Row(0); }
    TPointX YAxis() const noexcept { return Row(1); }
    TPointX ZAxis() const noexcept { return Row(2); }
    TPointX InsPnt() const noexcept { return Row(3); }
    void SetXAxis(const TPointX& v) { SetRow(0, v, 0); }
    void SetYAxis(const TPointX& v) { SetRow(1, v, 0); }
    void SetZAxis(const TPointX& v) { SetRow(2, v, 0); }
    void SetInsPnt(const TPointX& v) { SetRow(3, v, 1); }
    const TMatrix3Dd& Matrix() const noexcept { return FMatrix; }

    // Enabled; the unit axes turned by vs about vAxis, then by -hs about Z.
    void SetUCS(const TPointX& insPnt, double hs, double vs, const TPoint3Dd& vAxis);
    void SetUCS(const TPointX& insPnt, double hs, double vs);
    // SetUCS with hs - pi/2 about the X axis; then, for scale > 0, the axes
    // scaled by scale / 1000.
    void SetUCSmm(const TPointX& insPnt, double hs, double vs, int32_t scale);
    // Every axis multiplied by factor; the insertion point stays.
    void SetUCSScale(double factor);
    void SwapXYAxis();

    TPointX UCStoWCS(const TPointX& p) const;
    TPointX WCStoUCS(const TPointX& p) const;

    // Enabled flag (1 byte), InsPnt, XAxis, YAxis, ZAxis.
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    // Copies this system into dest when this is exactly a TBrelUCS (through
    // its stored form); EConvertError otherwise.
    virtual void AssignTo(TBrelUCS& dest) const;
    void Assign(const TBrelUCS& source) { source.AssignTo(*this); }

private:
    TPointX Row(int r) const noexcept;
    void SetRow(int r, const TPointX& v, double w);

    bool FEnabled = true;
    TMatrix3Dd FMatrix;
    std::uint64_t FVersion = 0;
    mutable bool FInitInvMat = false;
    mutable TMatrix3Dd FInvMat;
};

} // namespace kel
