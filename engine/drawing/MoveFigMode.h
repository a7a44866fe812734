#pragma once
// The move modes of figures and blocks: a byte with one bit per mode
// (vertical, horizontal, vertical from the bottom edge).
#include <cstdint>

namespace kel {

enum TMoveFigMode : uint8_t { mmVert = 0, mmHorz = 1, mmVertBottom = 2 };
using TMoveFigModes = uint8_t; // bit per TMoveFigMode

} // namespace kel
