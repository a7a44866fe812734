#pragma once
// What the 3D scene model reads of a planar-faced solid model: its bodies in
// list order, each with its attribute word (bits 16-19 area, 12-15 and 8-11
// the two indices, 0-7 the attribute) and the faces of its shell.
#include <cstdint>

namespace kel {

class TMakePolyline;

class IAcisSolidModel {
public:
    virtual ~IAcisSolidModel() = default;
    virtual int BodyCount() const = 0;
    virtual std::int32_t BodyAttr(int body) const = 0;
    virtual int BodyFaceCount(int body) const = 0;
    // Appends the face outline (closing point repeated); false, appending
    // nothing, for a face no body uses.
    virtual bool BodyFacePolyLine(int body, int face, TMakePolyline& poly) const = 0;
    // The face's colour as a TColor value.
    virtual std::int32_t BodyFaceColor(int body, int face) const = 0;
};

} // namespace kel
