#pragma once
// The geodetic core of Japanese surveying: the Bessel and GRS-80 ellipsoids,
// the meridian arc, the transverse Mercator projection of the 19 plane
// rectangular zones (scale 0.9999 at each zone's origin) in both directions
// with convergence and scale, geographic <-> earth-centred coordinates, and
// the zone nearest to a position. Angles in radians (east positive), lengths
// in metres; plane points in surveying axes, X northing and Y easting.
#include <cstdint>
#include <string>
#include <vector>

namespace kel {

enum TEpMode : std::int32_t { epBessel = 0, epGRS80 = 1 };

// The datum of the conversions: Tokyo on Bessel, JGD2000 and JGD2011 on GRS-80.
enum TAXISMode2 : std::uint8_t { TokyoDatum = 0, JGD2000 = 1, JGD2011 = 2 };

// A plane point (X, Y, Z) or a geographic point (B, L, Z).
struct TXYBL {
    double X = 0, Y = 0, Z = 0;
};
using TXYBLList = std::vector<TXYBL>;
using TXYBLLists = std::vector<TXYBLList>;

class TEllipParC {
public:
    explicit TEllipParC(TEpMode mode);

    std::string name;
    double a = 0, f1 = 0, f = 0, e = 0, AEE = 0, CEE = 0, Ep2 = 0;
    double AJ = 0, BJ = 0, CJ = 0, DJ = 0, EJ = 0, FJ = 0, GJ = 0, HJ = 0, IJ = 0;
    double e2 = 0, e4 = 0, e6 = 0, e8 = 0, e10 = 0, e12 = 0, e14 = 0, e16 = 0;

    double MeridianArc(double B) const noexcept;
    // The same from the sine and cosine of B.
    double MeridianArc(double B, double sinB, double cosB) const noexcept;
    // The meridian arc of each zone's origin latitude (index 0: latitude 0).
    double ZoneArc[20] = {};
    void BLHToXYZ(double B, double L, double h, double& X, double& Y, double& Z) const noexcept;
    // A point on the polar axis raises EAbort.
    void XYZToBLH(double X, double Y, double Z, double& B, double& L, double& h) const;
};

// The shared ellipsoid of a datum's ellipsoid number (0 Bessel, else GRS-80).
const TEllipParC& Ellipsoid(std::int32_t ep) noexcept;
// Ellipsoid number of a datum.
inline std::int32_t DatumEllipsoid(std::int32_t datum) noexcept {
    return datum == TokyoDatum ? epBessel : epGRS80;
}

// Zone outside 1..19: 0 and 0.
void GetZoneOrigin(std::int32_t zone, double& B0, double& L0) noexcept;

// Forward projection; an arithmetic failure gives 0, 0, 0, 0.9999.
void BLToPlane(std::int32_t ep, std::int32_t zone, double B, double L, double& X, double& Y, double& conv,
               double& scale) noexcept;
inline void BLToPlaneXY(std::int32_t ep, std::int32_t zone, double B, double L, double& X, double& Y,
                        double& conv, double& scale) noexcept {
    BLToPlane(ep, zone, B, L, X, Y, conv, scale);
}
// Inverse projection; an arithmetic failure gives the zone origin, 0, 0.9999.
void PlaneToBL(std::int32_t ep, std::int32_t zone, double X, double Y, double& B, double& L, double& conv,
               double& scale) noexcept;

struct TJPRCS19Data {
    std::int32_t code = 0;
    std::string Name1, Name2, Name3;
    double B = 0, L = 0; // radians
    std::uint8_t AxisNo = 0;
};

// Reference points with their zone; parsed from "JPRCS19"-format text.
class TJPRCS19 {
public:
    // Heading line, then code,name1,name2,name3,lat,lon,zone per line; a
    // malformed line raises EConvertError and leaves the table empty.
    void LoadFromText(const std::string& text);
    // Loads the math library's table on the first call.
    std::uint8_t FindAxisNo(double aB, double aL);
    bool bLoadResource = false;
    std::vector<TJPRCS19Data> FList;
};

// The zone of the nearest reference point (the shared table).
std::uint8_t FindZoneOfBL(double B, double L);

} // namespace kel
