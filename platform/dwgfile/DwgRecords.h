#pragma once
// The typed field records of the entities the drawing conversion takes as
// they are, without going through their DXF groups: both readers give
// them, a DWG's read from its bits (DwgRead: TEntity::record, beside the
// groups), a DXF's taken from its groups by the records' Take
// (RecordOfGroups). Entities of the other kinds come as groups alone.
#include "platform/dwgfile/DwgFields.h"

#include <memory>
#include <string_view>
#include <variant>

namespace kel::dwgfile {

struct TEntityRecord {
    // LINE; POINT; CIRCLE and ARC; ELLIPSE; RAY and XLINE; 3DFACE; SOLID and
    // TRACE; LWPOLYLINE; TEXT, ATTRIB and ATTDEF (the text's kind); INSERT,
    // MINSERT and ACAD_TABLE (the block's name as the group 2 beside, an
    // insert's attributes as children); SPLINE; MTEXT; DIMENSION (every
    // kind), ARC_DIMENSION and LARGE_RADIAL_DIMENSION (the block's name as
    // the group 2 beside); LEADER; IMAGE (its file as the group 1 beside);
    // HATCH; POLYLINE (2D, 3D, polyface, mesh) and its VERTEX children
    // (vertices of each kind, faces).
    using TValue =
        std::variant<std::monostate, fields::TLineFields, fields::TPointFields, fields::TCircleFields,
                     fields::TEllipseFields, fields::TRayFields, fields::TFace3dFields, fields::TSolidFields,
                     fields::TLwpolylineFields, fields::TTextFields, fields::TInsertFields,
                     fields::TSplineFields, fields::TMtextFields, fields::TDimensionFields,
                     fields::TLeaderFields, fields::TImageFields, fields::THatchFields,
                     fields::TPolyline2dFields, fields::TPolylineFields, fields::TMeshFields,
                     fields::TVertex2dFields, fields::TVertexFields, fields::TFaceFields>;
    TValue value;
};

// Whether entities of the type (a DXF name) have a typed record.
bool HasTypedRecord(std::string_view type);

// The record of an entity of such a type from its groups; null for the
// other types. A POLYLINE's kind and a VERTEX's are told by their flags
// (70), as a DXF gives them. A group that should be a number and is not
// raises EKelError.
std::shared_ptr<const TEntityRecord> RecordOfGroups(const TEntity& e);
// The same fields as a value (empty, std::monostate, for the other
// types), for a caller that keeps them in a room of their own size.
TEntityRecord::TValue ValueOfGroups(const TEntity& e);

} // namespace kel::dwgfile
