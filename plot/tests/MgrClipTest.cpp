#include "PlotFixture.h"

namespace kel {
namespace {

using mgr::ClipPolygon;
using mgr::ClipSegment;

struct ClipTest : test::PlotFixture {
    void SetUp() override {
        PlotFixture::SetUp();
        mgrSetClipRect(0, 0, 100, 100);
    }
};

TEST_F(ClipTest, ClipRectangleSettings) {
    TMgrRect r;
    mgrGetClipRect(&r);
    EXPECT_EQ(r, (TMgrRect{0, 0, 100, 100}));
    mgrInitClipRect();
    mgrGetClipRect(&r);
    EXPECT_EQ(r, (TMgrRect{-16383, -16383, 16383, 16383}));
    mgrSetDotSize(-4);
    EXPECT_EQ(mgrGetDotSize(), 4);
}

TEST_F(ClipTest, SegmentCases) {
    struct {
        std::int32_t in[4];
        std::int32_t result;
        std::int32_t out[4];
    } cases[] = {
        {{10, 10, 90, 90}, 0x100, {10, 10, 90, 90}}, // inside
        {{-50, 10, -10, 90}, 0, {-50, 10, -10, 90}}, // left of the rectangle
        // Corner to corner: each end lies on two edges and carries both bits.
        {{-10, -10, 110, 110}, 0x1 | 0x4 | 0x20 | 0x80, {0, 0, 100, 100}},
        // Beyond left and top: the left edge moves the end to (0, 0), and
        // the top edge is then tried from there, not from the outside end
        // (which would give (7, 0)).
        {{-12, -1, 7, 0}, 0x1 | 0x4, {0, 0, 7, 0}},
        {{50, -50, 50, 150}, 0x4 | 0x80, {50, 0, 50, 100}}, // vertical through
        {{-20, 50, 50, 50}, 0x1, {0, 50, 50, 50}},          // only the first end moves
        {{50, 50, 50, 200}, 0x80, {50, 50, 50, 100}},       // only the second end moves
        {{-10, 220, 220, -10}, 0, {-10, 220, 220, -10}},    // misses past a corner
    };
    for (const auto& k : cases) {
        std::int32_t x1 = k.in[0], y1 = k.in[1], x2 = k.in[2], y2 = k.in[3];
        EXPECT_EQ(ClipSegment(x1, y1, x2, y2), k.result) << k.in[0] << "," << k.in[1];
        if (k.result) {
            EXPECT_EQ(x1, k.out[0]);
            EXPECT_EQ(y1, k.out[1]);
            EXPECT_EQ(x2, k.out[2]);
            EXPECT_EQ(y2, k.out[3]);
        }
    }
}

TEST_F(ClipTest, DiagonalCrossingDrawsEdgeToEdge) {
    mgr::DrawClippedSegment(&ctl, -10, -10, 110, 110);
    auto s = dev.Segments();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].from, (gdi::TGdiPoint{0, 0}));
    EXPECT_EQ(s[0].to, (gdi::TGdiPoint{100, 100}));
}

TEST_F(ClipTest, CoincidingClippedEndsStillDrawOnePixel) {
    mgr::DrawClippedSegment(&ctl, 40, 40, 40, 40);
    auto s = dev.Segments();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].from, (gdi::TGdiPoint{40, 40}));
    EXPECT_EQ(s[0].to, (gdi::TGdiPoint{41, 41}));
    dev.Clear();
    mgr::DrawClippedSegment(&ctl, -40, 40, -30, 40);
    EXPECT_TRUE(dev.Segments().empty());
}

// With the widest clip rectangle a point at the largest device value still
// draws its single pixel (the one-pixel segment stops at the limit).
TEST_F(ClipTest, OnePixelSegmentAtTheLargestDeviceValue) {
    mgrSetClipRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    ASSERT_EQ(mgrLine_pix(&ctl, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX), -1);
    const auto s = dev.Segments();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].from, (TMgrPoint{INT32_MAX, INT32_MAX}));
    dev.Clear();
    mgrLine_pix(&ctl, 7, INT32_MAX, 7, INT32_MAX);
    ASSERT_EQ(dev.Segments().size(), 1u);
    EXPECT_EQ(dev.Segments()[0].to, (TMgrPoint{8, INT32_MAX}));
}

TEST_F(ClipTest, TriangleWithOneVertexOutsideBecomesQuadrilateral) {
    const gdi::TGdiPoint tri[] = {{-20, 50}, {80, 10}, {80, 90}};
    const auto out = ClipPolygon(tri, 3);
    ASSERT_EQ(out.size(), 4u);
    // The left edge cuts the sides from (-20, 50) at y = 50 -+ 40 * 20 / 100.
    std::vector<gdi::TGdiPoint> want = {{0, 42}, {80, 10}, {80, 90}, {0, 58}};
    for (const auto& p : want)
        EXPECT_NE(std::find(out.begin(), out.end(), p), out.end()) << p.x << "," << p.y;
    for (const auto& p : out) {
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, 100);
    }
}

TEST_F(ClipTest, PolygonInsideUnchangedOutsideEmpty) {
    const gdi::TGdiPoint sq[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    const auto in = ClipPolygon(sq, 4);
    EXPECT_EQ(in, std::vector<gdi::TGdiPoint>(sq, sq + 4));
    const gdi::TGdiPoint far[] = {{200, 200}, {300, 200}, {300, 300}};
    EXPECT_TRUE(ClipPolygon(far, 3).empty());
    EXPECT_TRUE(ClipPolygon(sq, 0).empty());
    // A polygon enclosing the whole rectangle becomes the rectangle.
    const gdi::TGdiPoint big[] = {{-50, -50}, {150, -50}, {150, 150}, {-50, 150}};
    const auto r = ClipPolygon(big, 4);
    ASSERT_EQ(r.size(), 4u);
    for (const auto& p : r) {
        EXPECT_TRUE(p.x == 0 || p.x == 100);
        EXPECT_TRUE(p.y == 0 || p.y == 100);
    }
}

TEST_F(ClipTest, Dots) {
    mgrSetColor(&ctl, 0x0000FF);
    mgr::DrawDot(&ctl, 50, 50);
    auto px = dev.Find(gdi::EGdiOp::SetPixel);
    ASSERT_EQ(px.size(), 1u);
    EXPECT_EQ(px[0]->points[0], (gdi::TGdiPoint{50, 50}));
    EXPECT_EQ(px[0]->color, 0x0000FFu);
    dev.Clear();
    mgr::DrawDot(&ctl, 150, 50); // outside
    EXPECT_TRUE(dev.Records().empty());
    // Size 3 at the corner: only the inside part of the square.
    mgrSetDotSize(3);
    mgr::DrawDot(&ctl, 0, 0);
    auto rc = dev.Find(gdi::EGdiOp::Rectangle);
    ASSERT_EQ(rc.size(), 1u);
    EXPECT_EQ(rc[0]->rect, (gdi::TGdiRect{0, 0, 2, 2}));
    EXPECT_FALSE(rc[0]->brushHollow);
    EXPECT_EQ(rc[0]->brushColor, 0x0000FFu);
    dev.Clear();
    mgr::DrawDot(&ctl, 300, 300);
    EXPECT_TRUE(dev.Find(gdi::EGdiOp::Rectangle).empty());
}

} // namespace
} // namespace kel
