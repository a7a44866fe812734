#pragma once
// The geometry of a block as the drawing canvas hands it on: drawing
// coordinates, paper millimetres, or a block's civil or mathematical axes.
#include <cstdint>

namespace kel {

enum TCvsAxisMode : int32_t { caCivil = 0, caMM = 1, caBlkCivil = 2, caBlkMath = 3 };

} // namespace kel
