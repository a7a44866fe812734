// The kinds of entities by their DXF names, as the writer picks them: each
// name of the table gives a kind of that name (the first where several
// share it, the writer taking the exact one from the groups), objects and
// names not in the table none.
#include "platform/dwgfile/DwgKinds.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kel::dwgfile::kinds {
namespace {

TEST(DwgKinds, EntitiesFoundByTheirDxfNames) {
    struct TCase {
        std::string_view dxf;
        TKind kind; // Unknown: none
    };
    const TCase cases[] = {
        {"LINE", TKind::Line},
        {"POINT", TKind::Point},
        {"CIRCLE", TKind::Circle},
        {"ARC", TKind::Arc},
        {"ELLIPSE", TKind::Ellipse},
        {"TEXT", TKind::Text},
        {"LWPOLYLINE", TKind::Lwpolyline},
        {"POLYLINE", TKind::Polyline2d},
        {"VERTEX", TKind::Vertex2d},
        {"3DFACE", TKind::Face3d},
        {"SOLID", TKind::Solid},
        {"INSERT", TKind::Insert},
        {"HATCH", TKind::Hatch},
        {"DIMENSION", TKind::DimOrdinate},
        {"IMAGE", TKind::Image},
        {"XLINE", TKind::Xline},
        {"RAY", TKind::Ray},
        {"TRACE", TKind::Trace},
        // Objects, other spellings and names of no kind.
        {"LAYER", TKind::Unknown},
        {"IMAGEDEF", TKind::Unknown},
        {"UNKNOWN", TKind::Unknown},
        {"line", TKind::Unknown},
        {"LWPLINE", TKind::Unknown},
        {"", TKind::Unknown},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.dxf));
        const TObjectKind* k = KindOfEntity(c.dxf);
        if (c.kind == TKind::Unknown) {
            EXPECT_EQ(k, nullptr);
            continue;
        }
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->kind, c.kind);
        EXPECT_EQ(std::string_view(k->dxf), c.dxf);
        EXPECT_TRUE(k->entity);
    }
}

} // namespace
} // namespace kel::dwgfile::kinds
