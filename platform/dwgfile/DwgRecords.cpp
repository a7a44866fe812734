/*
 * Turns an entity's DXF groups into the typed field record of its kind. The type name picks the
 * field struct, with group 70 deciding further for POLYLINE and VERTEX, and the struct's own Take
 * then fills it from the groups. RecordOfGroups puts the value so chosen into a shared record.
 * HasTypedRecord keeps its own list of the same names, so a kind added to one place must be added
 * to the other.
 */
#include "platform/dwgfile/DwgRecords.h"

namespace kel::dwgfile {

namespace {

// f comes by value with the members the caller preset (arc, kind, pface) already in it when Take
// runs; its type F decides which alternative of the variant the result holds.
template <class F> TEntityRecord::TValue Taken(const TEntity& e, F f) {
    f.Take(fields::TGroups(e));
    return f;
}

} // namespace

bool HasTypedRecord(std::string_view t) {
    return t == "LINE" || t == "POINT" || t == "CIRCLE" || t == "ARC" || t == "ELLIPSE" || t == "RAY" ||
           t == "XLINE" || t == "3DFACE" || t == "SOLID" || t == "TRACE" || t == "LWPOLYLINE" ||
           t == "TEXT" || t == "INSERT" || t == "MINSERT" || t == "SPLINE" || t == "MTEXT" || t == "ATTRIB" ||
           t == "ATTDEF" || t == "ACAD_TABLE" || t == "DIMENSION" || t == "ARC_DIMENSION" ||
           t == "LARGE_RADIAL_DIMENSION" || t == "LEADER" || t == "IMAGE" || t == "HATCH" ||
           t == "POLYLINE" || t == "VERTEX";
}

std::shared_ptr<const TEntityRecord> RecordOfGroups(const TEntity& e) {
    TEntityRecord::TValue v = ValueOfGroups(e);
    // An empty value becomes a null pointer, so a record made here never holds std::monostate.
    if (std::holds_alternative<std::monostate>(v))
        return nullptr;
    return std::make_shared<const TEntityRecord>(TEntityRecord{std::move(v)});
}

TEntityRecord::TValue ValueOfGroups(const TEntity& e) {
    using namespace fields;
    const std::string_view t = e.type;
    if (t == "LINE")
        return Taken(e, TLineFields{});
    if (t == "POINT")
        return Taken(e, TPointFields{});
    // Both kinds end in the same alternative, so only the arc flag tells them apart afterwards.
    if (t == "CIRCLE" || t == "ARC")
        return Taken(e, TCircleFields{.arc = t == "ARC"});
    if (t == "ELLIPSE")
        return Taken(e, TEllipseFields{});
    if (t == "RAY" || t == "XLINE")
        return Taken(e, TRayFields{});
    if (t == "3DFACE")
        return Taken(e, TFace3dFields{});
    if (t == "SOLID" || t == "TRACE")
        return Taken(e, TSolidFields{});
    if (t == "LWPOLYLINE")
        return Taken(e, TLwpolylineFields{});
    if (t == "INSERT" || t == "MINSERT")
        return Taken(e, TInsertFields{.kind = t == "MINSERT" ? TKind::Minsert : TKind::Insert});
    if (t == "SPLINE")
        return Taken(e, TSplineFields{});
    if (t == "MTEXT")
        return Taken(e, TMtextFields{});
    if (t == "TEXT" || t == "ATTRIB" || t == "ATTDEF") {
        TTextFields f{.kind = t == "TEXT" ? TKind::Text : t == "ATTRIB" ? TKind::Attrib : TKind::Attdef};
        // This Take wants a release too, so Taken does not fit; 1015 is passed whatever the entity
        // came from.
        f.Take(TGroups(e), bits::TVersion{1015});
        return f;
    }
    if (t == "ACAD_TABLE") {
        // Placed as an insert of its block along its direction (11).
        const TGroups g(e);
        TInsertFields f{.kind = TKind::Table};
        f.Take(g);
        // Set after Take, so that counts or spacings it found cannot turn the table into an array
        // of inserts.
        f.columns = f.rows = 1;
        f.columnSpacing = f.rowSpacing = 0;
        f.hasDirection = g.Find(11) != nullptr;
        if (f.hasDirection)
            g.P(11, f.direction);
        return f;
    }
    if (t == "DIMENSION" || t == "ARC_DIMENSION" || t == "LARGE_RADIAL_DIMENSION") {
        TDimensionFields f;
        f.TakeAny(TGroups(e), t);
        return f;
    }
    if (t == "LEADER")
        return Taken(e, TLeaderFields{});
    if (t == "IMAGE")
        return Taken(e, TImageFields{});
    if (t == "HATCH")
        return Taken(e, THatchFields{});
    if (t == "POLYLINE") {
        // A polyface mesh (64), a polygon mesh (16), a 3D polyline (8), else 2D.
        const int flags = TGroups(e).I(70);
        // The order decides when several bits are set: 80 (64 + 16) is a polyface mesh, 9 (8 + 1)
        // a 3D polyline.
        if (flags & 64)
            return Taken(e, TPolylineFields{.pface = true});
        if (flags & 16)
            return Taken(e, TMeshFields{});
        if (flags & 8)
            return Taken(e, TPolylineFields{});
        return Taken(e, TPolyline2dFields{});
    }
    if (t == "VERTEX") {
        // A face record (128 without 64), a vertex of a polyface mesh (both),
        // of a polygon mesh (64), of a 3D polyline (32), else of a 2D one.
        const int flags = TGroups(e).I(70);
        if ((flags & 128) && !(flags & 64))
            return Taken(e, TFaceFields{});
        // 192 (128 + 64) fails the test above and stops here; testing 64 first would make it a
        // polygon mesh vertex.
        if (flags & 128)
            return Taken(e, TVertexFields{.kind = TKind::VertexPface});
        if (flags & 64)
            return Taken(e, TVertexFields{.kind = TKind::VertexMesh});
        if (flags & 32)
            return Taken(e, TVertexFields{.kind = TKind::Vertex3d});
        return Taken(e, TVertex2dFields{});
    }
    return std::monostate();
}

} // namespace kel::dwgfile
