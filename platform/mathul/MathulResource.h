#pragma once
// Embedded data of the plane-geometry library. The reference-point table
// "JPRCS19" is text: a heading line, then one line per reference point,
//   code,name1,name2,name3,latitude,longitude,zone
// with decimal-degree angles and the zone (1..19) of the Japanese plane
// rectangular coordinate system. Names are UTF-8.

#include <string_view>

namespace kel {

// The embedded resource of that name, or an empty view when there is none.
std::string_view MathulResource(std::string_view name);

} // namespace kel
