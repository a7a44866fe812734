// The shapes of the window's small controls, drawn on a recording device:
// the box a shape takes for its control size and pen width.
#include <gtest/gtest.h>

#include "engine/editwin/ShapeEx.h"
#include "platform/gdi/RecordingDevice.h"

using namespace kel;
using gdi::EGdiOp;

TEST(ShapeEx, RectanglesAndEllipsesByPenWidth) {
    struct Case {
        int32_t w, h, pen;
        TShapeExType shape;
        EGdiOp op;
        gdi::TGdiRect rect;
    } cases[] = {
        {10, 10, 0, stRectangle, EGdiOp::Rectangle, {0, 0, 10, 10}},
        {10, 10, 1, stRectangle, EGdiOp::Rectangle, {0, 0, 10, 10}},
        {10, 10, 3, stRectangle, EGdiOp::Rectangle, {1, 1, 9, 9}},
        {40, 20, 1, stCircle, EGdiOp::Ellipse, {10, 0, 30, 20}},
        {40, 20, 1, stEllipse, EGdiOp::Ellipse, {0, 0, 40, 20}},
        {40, 20, 1, stSquare, EGdiOp::Rectangle, {10, 0, 30, 20}},
        {40, 20, 1, stRoundSquare, EGdiOp::RoundRect, {10, 0, 30, 20}},
    };
    for (const Case& c : cases) {
        gdi::TRecordingDevice dev(100, 100);
        ASSERT_TRUE(PaintShapeEx(dev, c.w, c.h, c.pen, c.shape));
        const auto recs = dev.Find(c.op);
        ASSERT_EQ(recs.size(), 1u) << int(c.shape);
        EXPECT_EQ(recs[0]->rect, c.rect) << c.w << "x" << c.h << " pen " << c.pen;
    }
    gdi::TRecordingDevice dev(100, 100);
    PaintShapeEx(dev, 40, 20, 1, stRoundRect);
    const auto round = dev.Find(EGdiOp::RoundRect);
    ASSERT_EQ(round.size(), 1u);
    EXPECT_EQ(round[0]->a, 5) << "corner radii a quarter of the smaller side";
    EXPECT_EQ(round[0]->b, 5);
}

TEST(ShapeEx, LinesOfOnePixelWideAndHighControls) {
    struct Case {
        int32_t w, h;
        TShapeExType shape;
        gdi::TGdiPoint from, to;
    } cases[] = {
        {1, 50, stLineDrops, {0, 0}, {0, 49}}, // the vertical cross-hair line
        {80, 1, stLineDrops, {0, 0}, {79, 0}}, // the horizontal one
        {10, 10, stLineDrops, {0, 0}, {9, 9}},
        {10, 10, stLineRises, {0, 9}, {9, 0}},
    };
    for (const Case& c : cases) {
        gdi::TRecordingDevice dev(100, 100);
        ASSERT_TRUE(PaintShapeEx(dev, c.w, c.h, 1, c.shape));
        const auto seg = dev.Segments();
        ASSERT_EQ(seg.size(), 1u);
        EXPECT_EQ(seg[0].from, c.from) << c.w << "x" << c.h;
        EXPECT_EQ(seg[0].to, c.to) << c.w << "x" << c.h;
    }
}

TEST(ShapeEx, InvertedRectangleIsLeftToTheSurface) {
    gdi::TRecordingDevice dev(100, 100);
    EXPECT_FALSE(PaintShapeEx(dev, 10, 10, 1, stRectNot));
    EXPECT_TRUE(dev.Records().empty()) << "neither pen nor brush";
    const TShapeExBox b = ShapeExBox(10, 10, 1, stRectNot);
    EXPECT_EQ(b.W, 10);
    EXPECT_EQ(b.H, 10);
}
