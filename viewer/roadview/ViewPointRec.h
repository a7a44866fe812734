#pragma once
// The viewpoint record of the road viewer.
#include <cstdint>

namespace kel {

#pragma pack(push, 1)
struct TViewPoint {
    double eyeX = 0, eyeY = 0, eyeZ = 0, AngleH = 0, AngleV = 0, AngleB = 0;
};
#pragma pack(pop)
static_assert(sizeof(TViewPoint) == 48);

} // namespace kel
