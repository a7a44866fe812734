#pragma once
// The sheet of a LandXML drawing and its contour classes: an A0 sheet
// (841 x 1189 mm) scaled to the data, index contours by their interval.
#include "engine/drawing/BrelPoint.h"

#include <cstdint>

namespace kel::landxml {

// The index interval used when the given one rounds to 0 at millimetres.
inline constexpr double kDefaultIndexInterval = 5.0;

struct TLandXMLSheet {
    int32_t Scale = 1000; // denominator
    double CenterX = 0, CenterY = 0;
};

// The northing extent fits the 841 mm side and the easting extent the
// 1189 mm side; 1:1000 for data without extent.
TLandXMLSheet CalcLandXMLSheet(double X1, double Y1, double X2, double Y2);

// Whether a contour at Z lies on the index interval (both rounded half up to
// millimetres). An interval that rounds to 0 counts as the default 5.
bool IsIndexContour(double Z, double Interval);

} // namespace kel::landxml
