#pragma once
// What the station lines need of the section-solid writer: a body of
// consecutive closed sections. The writer itself belongs to the railway
// models; this is the least interface it implements.
#include "engine/drawing/MakePolyline.h"
#include "engine/rail/Housen.h"

#include <cstdint>

namespace kel {

class IZimAcisSection {
public:
    virtual ~IZimAcisSection() = default;
    // Ends the current section and starts a new body.
    virtual void NewBody(std::uint64_t BodyID) = 0;
    // Adds the closed outline as the next section of the current body.
    virtual void AddSectionNormal2(const TMakePolyline& Outline, const THousen& Normal) = 0;
};

} // namespace kel
