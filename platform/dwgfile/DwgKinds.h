#pragma once
// The kinds of objects of a DWG file from AC1012 on, one table for reading
// and writing: a kind's fixed type number (0 for the kinds that come as a
// class of the class section, by their DXF name), its DXF name, its class
// names when it is written as a class, and whether it is an entity. The
// reader finds a kind by the type number or the class's DXF name; the
// writer asks for the type number or the class names of a kind.
#include <cstdint>
#include <string_view>

namespace kel::dwgfile::kinds {

enum class TKind : uint8_t {
    Unknown,
    Text,
    Attrib,
    Attdef,
    Block,
    Endblk,
    Seqend,
    Insert,
    Minsert,
    Vertex2d,
    Vertex3d,
    VertexMesh,
    VertexPface,
    VertexPfaceFace,
    Polyline2d,
    Polyline3d,
    Arc,
    Circle,
    Line,
    DimOrdinate,
    DimLinear,
    DimAligned,
    DimAng3Pt,
    DimAng2Ln,
    DimRadius,
    DimDiameter,
    Point,
    Face3d,
    PolylinePface,
    PolylineMesh,
    Solid,
    Trace,
    Shape,
    Viewport,
    Ellipse,
    Spline,
    Region,
    Solid3d,
    Body,
    Ray,
    Xline,
    Dictionary,
    OleFrame,
    Mtext,
    Leader,
    Tolerance,
    Mline,
    BlockControl,
    BlockHeader,
    LayerControl,
    Layer,
    StyleControl,
    Style,
    LtypeControl,
    Ltype,
    ViewControl,
    View,
    UcsControl,
    Ucs,
    VportControl,
    Vport,
    AppidControl,
    Appid,
    DimstyleControl,
    Dimstyle,
    VpEntHdrControl,
    VpEntHdr,
    Group,
    MlineStyle,
    Ole2Frame,
    Lwpolyline,
    Hatch,
    ProxyEntity,
    // Kinds that come as classes.
    DictionaryVar,
    Image,
    ImageDef,
    ImageDefReactor,
    ArcDimension,
    LargeRadialDimension,
    Table,
};

struct TObjectKind {
    TKind kind;
    int type;        // the fixed type number; 0 for a kind given by a class
    const char* dxf; // the DXF name
    bool entity;
    // The reader turns it into a figure of the drawing (an entity read).
    bool read;
    // Written as a class: its application and C++ class names.
    const char* app = nullptr;
    const char* cpp = nullptr;
};

// The kind of a fixed type number, or nullptr.
const TObjectKind* KindOfType(int type);
// The kind of a class by its DXF name, or nullptr.
const TObjectKind* KindOfClass(std::string_view dxf);
// The entity kind of a DXF name (as it stands, case and all), or nullptr;
// a name of several kinds gives the first of them (POLYLINE Polyline2d,
// VERTEX Vertex2d, DIMENSION DimOrdinate), the writer taking the one it
// writes from the entity's groups.
const TObjectKind* KindOfEntity(std::string_view dxf);
// A kind's entry.
const TObjectKind& Kind(TKind kind);
// A kind's fixed type number.
inline int TypeOf(TKind kind) {
    return Kind(kind).type;
}

inline bool IsVertex(TKind k) {
    return k >= TKind::Vertex2d && k <= TKind::VertexPfaceFace;
}
// The dimensions of a fixed type and those of a class.
inline bool IsDimension(TKind k) {
    return (k >= TKind::DimOrdinate && k <= TKind::DimDiameter) || k == TKind::ArcDimension ||
           k == TKind::LargeRadialDimension;
}

} // namespace kel::dwgfile::kinds
