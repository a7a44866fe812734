#include "platform/dwgfile/DwgRecords.h"

namespace kel::dwgfile {

namespace {

template <class F> std::shared_ptr<const TEntityRecord> Taken(const TEntity& e, F f) {
    f.Take(fields::TGroups(e));
    return std::make_shared<const TEntityRecord>(TEntityRecord{f});
}

} // namespace

bool HasTypedRecord(std::string_view t) {
    return t == "LINE" || t == "POINT" || t == "CIRCLE" || t == "ARC" || t == "ELLIPSE" || t == "RAY" ||
           t == "XLINE" || t == "3DFACE" || t == "SOLID" || t == "TRACE" || t == "LWPOLYLINE" ||
           t == "TEXT" || t == "INSERT" || t == "MINSERT" || t == "SPLINE" || t == "MTEXT";
}

std::shared_ptr<const TEntityRecord> RecordOfGroups(const TEntity& e) {
    using namespace fields;
    const std::string_view t = e.type;
    if (t == "LINE")
        return Taken(e, TLineFields{});
    if (t == "POINT")
        return Taken(e, TPointFields{});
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
    if (t == "TEXT") {
        TTextFields f;
        f.Take(fields::TGroups(e), bits::TVersion{1015});
        return std::make_shared<const TEntityRecord>(TEntityRecord{std::move(f)});
    }
    return nullptr;
}

} // namespace kel::dwgfile
