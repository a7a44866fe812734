#pragma once
// What the station lines need of the section-solid writer: a body of
// consecutive closed sections. The writer itself belongs to the railway
// models; this is the least interface it implements.
#include "engine/drawing/MakePolyline.h"

#include <cstdint>

namespace kel {

#pragma pack(push, 1)
// The normal of a section: a point and a direction, six Doubles.
struct THousen {
    double X = 0, Y = 0, Z = 0;
    double NX = 0, NY = 0, NZ = 0;
};
static_assert(sizeof(THousen) == 48);
#pragma pack(pop)

class TZimAcisSection {
public:
    virtual ~TZimAcisSection() = default;
    // Ends the current section and starts a new body.
    virtual void NewBody(std::int32_t BodyID) = 0;
    // Adds the closed outline as the next section of the current body.
    virtual void AddSectionNormal2(const TMakePolyline& Outline, const THousen& Normal) = 0;
};

} // namespace kel
