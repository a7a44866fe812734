// The grip marks of the edit window on the recording device: a hollow
// 7 x 7 square about each point, only those meeting the rectangle, the
// current point's square drawn again last in its own colour, and the pen
// and brush of the device given back.
#include <gtest/gtest.h>

#include "engine/render/GripBoxes.h"
#include "platform/gdi/RecordingDevice.h"

#include <vector>

using namespace kel;

namespace {

class GripBoxes : public ::testing::Test {
protected:
    static constexpr int kW = 400, kH = 300;
    void SetUp() override {
        mgrInit(&Ctl, &Dev);
        mgrSetVVPort(&Ctl, kW, kH);
        mgrSetVVSize(&Ctl, kW * 25.4 / 96, kH * 25.4 / 96);
        mgrSetVPort(&Ctl, 0, 0, kW, kH);
        mgrSetAxis(&Ctl, 0);
        mgrSetScale(&Ctl, 1000);
        mgrSetV0Point(&Ctl, 0, 0, 0, 0, 0);
    }
    gdi::TGdiPoint Pixel(const TPointX& p) {
        int32_t x = 0, y = 0;
        mgrConvAxis1(&Ctl, p.dX, p.dY, &x, &y);
        return {x, y};
    }
    std::vector<const gdi::TGdiRecord*> Boxes() const { return Dev.Find(gdi::EGdiOp::Rectangle); }

    gdi::TRecordingDevice Dev{kW, kH, gdi::EGdiDeviceKind::Memory, 96};
    TMgrCtrl Ctl{};
};

} // namespace

TEST_F(GripBoxes, SquaresAboutEachPointTheCurrentOneOnTop) {
    const std::vector<TPointX> pts = {{10, 10, 0}, {30, 20, 5}, {50, 40, 0}};
    constexpr gdi::TColorRef kGuide = 0xFF3F00, kSelected = 0x0000FF;
    gdi::TGdiPen* pen = Dev.CurrentPen();
    gdi::TGdiBrush* brush = Dev.CurrentBrush();
    PlotGripBoxes(&Ctl, int32_t(pts.size()), pts.data(), 1, kSelected, kGuide, nullptr);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 4u) << "three squares and the current one again";
    for (size_t i = 0; i < 4; ++i) {
        const gdi::TGdiPoint c = Pixel(pts[i < 3 ? i : 1]);
        const gdi::TGdiRect r = boxes[i]->rect;
        EXPECT_EQ(r.left, c.x - 3) << i;
        EXPECT_EQ(r.top, c.y - 3) << i;
        EXPECT_EQ(r.right, c.x + 4) << i;
        EXPECT_EQ(r.bottom, c.y + 4) << i;
        EXPECT_TRUE(boxes[i]->brushHollow) << i;
        EXPECT_EQ(boxes[i]->penColor, i < 3 ? kGuide : kSelected) << i;
    }
    // The device has its own pen and brush again.
    EXPECT_EQ(Dev.CurrentPen(), pen);
    EXPECT_EQ(Dev.CurrentBrush(), brush);
}

TEST_F(GripBoxes, OnlySquaresMeetingTheRectangle) {
    const std::vector<TPointX> pts = {{10, 10, 0}, {50, 40, 0}};
    const gdi::TGdiPoint a = Pixel(pts[0]);
    // A rectangle that ends one pixel right of the first square's left edge.
    const gdi::TGdiRect r{a.x - 10, a.y - 10, a.x - 2, a.y + 10};
    PlotGripBoxes(&Ctl, 2, pts.data(), 1, 0x0000FF, 0xFF3F00, &r);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u) << "the second point's square lies outside, the current one too";
    EXPECT_EQ(boxes[0]->rect.left, a.x - 3);
    // Nothing for no points, a null list or an index out of range.
    Dev.Clear();
    PlotGripBoxes(&Ctl, 0, pts.data(), 0, 0, 0, nullptr);
    PlotGripBoxes(&Ctl, 2, nullptr, 0, 0, 0, nullptr);
    PlotGripBoxes(nullptr, 2, pts.data(), 0, 0, 0, nullptr);
    EXPECT_TRUE(Boxes().empty());
    PlotGripBoxes(&Ctl, 2, pts.data(), 7, 0, 0, nullptr);
    EXPECT_EQ(Boxes().size(), 2u) << "no current square for an index out of range";
}
