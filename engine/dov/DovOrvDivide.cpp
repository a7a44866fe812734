// Division of an alignment-element figure into the points it is drawn with,
// through the alignment records' own sampling. This unit sees only the
// alignment library's form of the element record (the drawing records
// declare the same layout under the same name), so the figure is passed in
// as its stored bytes.
#include "engine/roaddata/OrvLine.h"
#include "platform/mathul/Mathul.h"

#include <cmath>
#include <cstring>

namespace kel {

// Stored part of the element: the kind, twelve doubles and KFKMODE.
inline constexpr size_t kOrvElementBytes = 104;
// Divisions that would take more points than this are left to the plotter.
inline constexpr double kMaxOrvPoints = 200000;

bool DivideOrvElement(const void* element, bool mirrored, TPolyLine& out) {
    TOrvLine2R e{};
    std::memcpy(static_cast<void*>(&e), element, kOrvElementBytes);
    const double values[12] = {e.dX, e.dY, e.dS, e.dR1, e.dPara, e.dR2, e.dL1, e.dD1, e.dL2, e.dD2, e.dSta1, e.dSta2};
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    if (e.nCurve < 1 || e.nCurve > 14)
        return false;
    if (mirrored) {
        e.dR1 = -e.dR1;
        e.dR2 = -e.dR2;
    }
    // The element length (a clothoid's from its parameter); a station step
    // of 0.5, a quarter of the length when that is not longer.
    const double L = e.nCurve == 3 ? nubCloAtoLd(e.dPara, e.dR1, e.dR2) : e.dPara;
    if (!std::isfinite(L))
        return false;
    double pitch = 0.5;
    if (e.nCurve != 1 && pitch >= std::fabs(L / 4))
        pitch = std::fabs(L / 4);
    if (pitch <= 0)
        pitch = 1;
    if (e.nCurve != 1 && std::fabs(e.dSta2 - e.dSta1) / pitch > kMaxOrvPoints)
        return false;
    TPolyLine* poly = nullptr;
    OrvLineToPolyLine(2, e, pitch, poly);
    out = *poly;
    FreeOrvMem(poly);
    return true;
}

} // namespace kel
