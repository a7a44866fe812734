#pragma once
// Pieces of the DXF import that tests reach directly.
#include "platform/sys/AnsiString.h"

#include <cmath>
#include <string_view>

namespace kel {

// MTEXT without its format codes; paragraph breaks come out as CR LF.
AnsiString RemoveMTextCodes(std::string_view s);

// The distance between the base lines of an MTEXT's lines: five thirds of
// its height at a spacing factor (group 44) of one.
inline double MTextLinePitch(double height, double factor) {
    if (!(factor > 0) || !std::isfinite(factor))
        factor = 1;
    return height * 5 / 3 * factor;
}

} // namespace kel
