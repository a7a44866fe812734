#include "engine/landxml/LandXMLSheet.h"

#include "core/values/StaText.h"

#include <cmath>

namespace kel::landxml {

TLandXMLSheet CalcLandXMLSheet(double X1, double Y1, double X2, double Y2) {
    TLandXMLSheet s;
    const double a = X1 < X2 ? std::ceil(std::fabs((X2 - X1) * 1000 / 841)) : 0;
    const double b = Y1 < Y2 ? std::ceil(std::fabs((Y2 - Y1) * 1000 / 1189)) : 0;
    const double m = std::max(a, b);
    s.Scale = m > 0 && m < 2e9 ? static_cast<int32_t>(m) : m >= 2e9 ? 2000000000 : 1000;
    s.CenterX = (X1 + X2) / 2;
    s.CenterY = (Y1 + Y2) / 2;
    return s;
}

bool IsIndexContour(double Z, double Interval) {
    RoundDecimal(Z, 3, 1);
    RoundDecimal(Interval, 3, 1);
    double div = std::floor(std::fabs(Interval) * 1000);
    if (!(div >= 1))
        div = kDefaultIndexInterval * 1000;
    const double z = std::floor(std::fabs(Z) * 1000);
    if (!std::isfinite(z) || !std::isfinite(div))
        return false;
    return std::fmod(z, div) == 0;
}

} // namespace kel::landxml
