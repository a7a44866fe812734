// The vertex tree: parameters within 5e-7 are one key, vertices of one key
// within 1e-8 are one vertex taking both attributes, listing in key order.
#include "export/clip/ClipVertex.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

TEST(ClipVertexTest, KeysAndMerging) {
    TClipVertexAVLTree t;
    TClipVertexItem *a = nullptr, *b = nullptr;
    EXPECT_TRUE(t.AddVertex(1, 1, 0, 0, 2.0, cvaPt, a));
    // Same key (4e-7 apart) and within 1e-8: the held vertex, both marks.
    EXPECT_FALSE(t.AddVertex(1 + 5e-9, 1, 0, 0, 2.0 + 4e-7, cvaIP, b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->FAttr, cvaPt | cvaIP);
    // Same key, another place: kept after it.
    TClipVertexItem* c = nullptr;
    EXPECT_TRUE(t.AddVertex(3, 1, 0, 0, 2.0 - 3e-7, cvaIP, c));
    // Another key (6e-7 apart), same place: a vertex of its own.
    TClipVertexItem* d = nullptr;
    EXPECT_TRUE(t.AddVertex(1, 1, 0, 0, 2.0 + 6e-7, cvaPt, d));
    TClipVertexItem* e = nullptr;
    EXPECT_TRUE(t.AddVertex(0, 0, 0, 0, 0.5, cvaPt, e));
    TClipVertexItem* n = nullptr;
    EXPECT_FALSE(t.AddVertex(0, 0, 0, 0, std::nan(""), cvaPt, n));
    EXPECT_EQ(n, nullptr);
    TClipTempVertexList list;
    t.MakeVertexList(list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], e);
    EXPECT_EQ(list[1], a);
    EXPECT_EQ(list[2], c);
    EXPECT_EQ(list[3], d);
    t.Clear();
    t.MakeVertexList(list);
    EXPECT_TRUE(list.empty());
}

TEST(ClipVertexTest, OutCodesOfAWindow) {
    const TPointX sq[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const TClipPoly w = TClipPoly::Make(sq, 4);
    const struct {
        double x, y;
        int code;
    } cases[] = {
        {5, 5, 0},   {5, -1, 2},  {11, 5, 1},   {5, 11, 4},        {-1, 5, 8},        {-1, -1, 10},
        {11, 11, 5}, {11, -1, 3}, {-1, 11, 12}, {10 + 5e-9, 5, 0}, {10 + 2e-8, 5, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(w.OutCode(c.x, c.y), c.code) << c.x << " " << c.y;
        EXPECT_EQ(w.Inside(c.x, c.y), c.code == 0) << c.x << " " << c.y;
    }
    EXPECT_EQ(TClipPoly().OutCode(100, 100), 0);
}

} // namespace
} // namespace kel
