// The kinds of objects of a DWG file (DwgKinds.h).
#include "platform/dwgfile/DwgKinds.h"

#include <array>
#include <cstring>

namespace kel::dwgfile::kinds {

namespace {

using K = TKind;
constexpr bool kEntity = true, kObject = false, kRead = true, kSkipped = false;

// In the order of TKind.
constexpr TObjectKind kKinds[] = {
    {K::Unknown, 0, "UNKNOWN", kObject, kSkipped},
    {K::Text, 1, "TEXT", kEntity, kRead},
    {K::Attrib, 2, "ATTRIB", kEntity, kRead},
    {K::Attdef, 3, "ATTDEF", kEntity, kRead},
    {K::Block, 4, "BLOCK", kEntity, kSkipped},
    {K::Endblk, 5, "ENDBLK", kEntity, kSkipped},
    {K::Seqend, 6, "SEQEND", kEntity, kSkipped},
    {K::Insert, 7, "INSERT", kEntity, kRead},
    {K::Minsert, 8, "MINSERT", kEntity, kRead},
    {K::Vertex2d, 10, "VERTEX", kEntity, kRead},
    {K::Vertex3d, 11, "VERTEX", kEntity, kRead},
    {K::VertexMesh, 12, "VERTEX", kEntity, kRead},
    {K::VertexPface, 13, "VERTEX", kEntity, kRead},
    {K::VertexPfaceFace, 14, "VERTEX", kEntity, kRead},
    {K::Polyline2d, 15, "POLYLINE", kEntity, kRead},
    {K::Polyline3d, 16, "POLYLINE", kEntity, kRead},
    {K::Arc, 17, "ARC", kEntity, kRead},
    {K::Circle, 18, "CIRCLE", kEntity, kRead},
    {K::Line, 19, "LINE", kEntity, kRead},
    {K::DimOrdinate, 20, "DIMENSION", kEntity, kRead},
    {K::DimLinear, 21, "DIMENSION", kEntity, kRead},
    {K::DimAligned, 22, "DIMENSION", kEntity, kRead},
    {K::DimAng3Pt, 23, "DIMENSION", kEntity, kRead},
    {K::DimAng2Ln, 24, "DIMENSION", kEntity, kRead},
    {K::DimRadius, 25, "DIMENSION", kEntity, kRead},
    {K::DimDiameter, 26, "DIMENSION", kEntity, kRead},
    {K::Point, 27, "POINT", kEntity, kRead},
    {K::Face3d, 28, "3DFACE", kEntity, kRead},
    {K::PolylinePface, 29, "POLYLINE", kEntity, kRead},
    {K::PolylineMesh, 30, "POLYLINE", kEntity, kRead},
    {K::Solid, 31, "SOLID", kEntity, kRead},
    {K::Trace, 32, "TRACE", kEntity, kRead},
    {K::Shape, 33, "SHAPE", kEntity, kSkipped},
    {K::Viewport, 34, "VIEWPORT", kEntity, kSkipped},
    {K::Ellipse, 35, "ELLIPSE", kEntity, kRead},
    {K::Spline, 36, "SPLINE", kEntity, kRead},
    {K::Region, 37, "REGION", kEntity, kSkipped},
    {K::Solid3d, 38, "3DSOLID", kEntity, kSkipped},
    {K::Body, 39, "BODY", kEntity, kSkipped},
    {K::Ray, 40, "RAY", kEntity, kRead},
    {K::Xline, 41, "XLINE", kEntity, kRead},
    {K::Dictionary, 42, "DICTIONARY", kObject, kSkipped},
    {K::OleFrame, 43, "OLEFRAME", kEntity, kSkipped},
    {K::Mtext, 44, "MTEXT", kEntity, kRead},
    {K::Leader, 45, "LEADER", kEntity, kRead},
    {K::Tolerance, 46, "TOLERANCE", kEntity, kSkipped},
    {K::Mline, 47, "MLINE", kEntity, kSkipped},
    {K::BlockControl, 48, "BLOCK_CONTROL", kObject, kSkipped},
    {K::BlockHeader, 49, "BLOCK_RECORD", kObject, kSkipped},
    {K::LayerControl, 50, "LAYER_CONTROL", kObject, kSkipped},
    {K::Layer, 51, "LAYER", kObject, kSkipped},
    {K::StyleControl, 52, "STYLE_CONTROL", kObject, kSkipped},
    {K::Style, 53, "STYLE", kObject, kSkipped},
    {K::LtypeControl, 56, "LTYPE_CONTROL", kObject, kSkipped},
    {K::Ltype, 57, "LTYPE", kObject, kSkipped},
    {K::ViewControl, 60, "VIEW_CONTROL", kObject, kSkipped},
    {K::View, 61, "VIEW", kObject, kSkipped},
    {K::UcsControl, 62, "UCS_CONTROL", kObject, kSkipped},
    {K::Ucs, 63, "UCS", kObject, kSkipped},
    {K::VportControl, 64, "VPORT_CONTROL", kObject, kSkipped},
    {K::Vport, 65, "VPORT", kObject, kSkipped},
    {K::AppidControl, 66, "APPID_CONTROL", kObject, kSkipped},
    {K::Appid, 67, "APPID", kObject, kSkipped},
    {K::DimstyleControl, 68, "DIMSTYLE_CONTROL", kObject, kSkipped},
    {K::Dimstyle, 69, "DIMSTYLE", kObject, kSkipped},
    {K::VpEntHdrControl, 70, "VP_ENT_HDR_CONTROL", kObject, kSkipped},
    {K::VpEntHdr, 71, "VP_ENT_HDR", kObject, kSkipped},
    {K::Group, 72, "GROUP", kObject, kSkipped},
    {K::MlineStyle, 73, "MLINESTYLE", kObject, kSkipped},
    {K::Ole2Frame, 74, "OLE2FRAME", kEntity, kSkipped},
    // Before AC1015 light polylines and hatches are classes.
    {K::Lwpolyline, 77, "LWPOLYLINE", kEntity, kRead, "ObjectDBX Classes", "AcDbPolyline"},
    {K::Hatch, 78, "HATCH", kEntity, kRead, "ObjectDBX Classes", "AcDbHatch"},
    {K::ProxyEntity, 498, "ACAD_PROXY_ENTITY", kEntity, kSkipped},
    {K::DictionaryVar, 0, "DICTIONARYVAR", kObject, kSkipped, "ObjectDBX Classes", "AcDbDictionaryVar"},
    {K::Image, 0, "IMAGE", kEntity, kRead, "ISM", "AcDbRasterImage"},
    {K::ImageDef, 0, "IMAGEDEF", kObject, kSkipped, "ISM", "AcDbRasterImageDef"},
    {K::ImageDefReactor, 0, "IMAGEDEF_REACTOR", kObject, kSkipped, "ISM", "AcDbRasterImageDefReactor"},
    // Drawn by their blocks.
    {K::ArcDimension, 0, "ARC_DIMENSION", kEntity, kRead},
    {K::LargeRadialDimension, 0, "LARGE_RADIAL_DIMENSION", kEntity, kRead},
    {K::Table, 0, "ACAD_TABLE", kEntity, kRead},
};

constexpr bool InOrder() {
    for (size_t i = 0; i < std::size(kKinds); ++i)
        if (kKinds[i].kind != TKind(i))
            return false;
    return true;
}
static_assert(InOrder(), "the kinds are listed in the order of TKind");

struct TByType {
    std::array<const TObjectKind*, 500> at{};
    TByType() {
        for (const TObjectKind& k : kKinds)
            if (k.type > 0)
                at[size_t(k.type)] = &k;
    }
};

} // namespace

const TObjectKind* KindOfType(int type) {
    static const TByType byType;
    return type > 0 && type < int(byType.at.size()) ? byType.at[size_t(type)] : nullptr;
}

const TObjectKind* KindOfClass(std::string_view dxf) {
    if (dxf == "LWPLINE")
        dxf = "LWPOLYLINE";
    for (const TObjectKind& k : kKinds)
        if ((k.type == 0 || k.app) && k.kind != K::Unknown && dxf == k.dxf)
            return &k;
    return nullptr;
}

const TObjectKind* KindOfEntity(std::string_view dxf) {
    for (const TObjectKind& k : kKinds)
        if (k.entity && dxf == k.dxf)
            return &k;
    return nullptr;
}

const TObjectKind& Kind(TKind kind) {
    return kKinds[size_t(kind)];
}

} // namespace kel::dwgfile::kinds
