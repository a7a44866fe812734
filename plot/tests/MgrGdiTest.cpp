/*
 * Checks the mgdi calls, which subtract a common origin from the caller's coordinates and pass the
 * result to a device. The origin is set without naming a device or context, so it is state shared
 * by all the tests here. Each test sets the origin it needs, draws, and then reads back from the
 * recording device what arrived there. Null or unusable arguments must give 0 or a null region and
 * leave no record.
 */
#include "PlotFixture.h"

namespace kel {
namespace {

using gdi::EGdiOp;
using gdi::TGdiPoint;

// Gives each test a fresh device and puts the shared origin back to zero afterwards; otherwise one
// test's offset would shift the coordinates expected by the next.
struct GdiTest : ::testing::Test {
    void TearDown() override { mgrSetMgrOrg(0, 0); }
    gdi::TRecordingDevice dev{200, 200};
};

TEST_F(GdiTest, OriginOffsetIsSubtracted) {
    mgrSetMgrOrg(100, 50);
    std::int32_t x = 0, y = 0;
    mgrGetMgrOrg(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    // Reaches the device as (150 - 100, 80 - 50) = (50, 30), the start of the segment checked
    // below.
    EXPECT_EQ(mgdiMoveToEx(&dev, 150, 80, nullptr), 1);
    EXPECT_EQ(mgdiLineTo(&dev, 100, 50), 1);
    auto s = dev.Segments();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].from, (TGdiPoint{50, 30}));
    EXPECT_EQ(s[0].to, (TGdiPoint{0, 0}));
}

TEST_F(GdiTest, ShapesAndPointArraysAreOffset) {
    mgrSetMgrOrg(10, 20);
    mgdiRectangle(&dev, 10, 20, 30, 40);
    mgdiEllipse(&dev, 10, 20, 30, 40);
    mgdiRoundRect(&dev, 10, 20, 30, 40, 5, 6);
    // The two points after the box are offset as well: (30, 30) becomes (20, 10).
    mgdiArc(&dev, 10, 20, 30, 40, 30, 30, 10, 30);
    mgdiPie(&dev, 10, 20, 30, 40, 30, 30, 10, 30);
    const TGdiPoint pts[] = {{10, 20}, {30, 20}, {30, 40}};
    mgdiPolyline(&dev, pts, 3);
    mgdiPolygon(&dev, pts, 3);
    const auto& r = dev.Records();
    ASSERT_EQ(r.size(), 7u);
    // The first five records are the shapes given by a box; (10, 20, 30, 40) less the origin (10,
    // 20) is (0, 0, 20, 20).
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(r[i].rect, (gdi::TGdiRect{0, 0, 20, 20})) << i;
    EXPECT_EQ(r[2].a, 5); // corner sizes are not offset
    EXPECT_EQ(r[3].points[0], (TGdiPoint{20, 10}));
    EXPECT_EQ(r[5].points, (std::vector<TGdiPoint>{{0, 0}, {20, 0}, {20, 20}}));
    EXPECT_EQ(r[6].points, r[5].points);
    // The caller's array is untouched.
    EXPECT_EQ(pts[0], (TGdiPoint{10, 20}));
}

TEST_F(GdiTest, PolygonUsesWindingAndRestoresTheFillMode) {
    // Starts from a mode other than WINDING, so that restoring the mode can be told from leaving
    // WINDING set.
    dev.SetPolyFillMode(gdi::ALTERNATE);
    const TGdiPoint pts[] = {{0, 0}, {10, 0}, {10, 10}};
    mgdiPolygon(&dev, pts, 3);
    ASSERT_EQ(dev.Count(EGdiOp::Polygon), 1u);
    EXPECT_EQ(dev.Records()[0].fillMode, gdi::WINDING);
    EXPECT_EQ(dev.GetPolyFillMode(), gdi::ALTERNATE);
}

TEST_F(GdiTest, TextAndRegions) {
    mgrSetMgrOrg(5, 5);
    const gdi::TGdiRect rc{0, 0, 10, 10};
    EXPECT_EQ(mgdiExtTextOutW(&dev, 10, 10, gdi::ETO_CLIPPED, &rc, u"ab", 2, nullptr), 1);
    auto t = dev.Find(EGdiOp::TextOut);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->points[0], (TGdiPoint{5, 5}));
    EXPECT_EQ(t[0]->rect, rc); // passed unchanged
    EXPECT_EQ(t[0]->text, u"ab");
    // ANSI text in code page 932: "道" is 0x93 0xB9.
    const char sj[] = {'\x93', '\xB9', 'A'};
    // One advance per byte: the two 7s of the double-byte character add up to 14 for its single
    // UTF-16 unit, and the 5 stays with the A.
    const std::int32_t dx[] = {7, 7, 5};
    EXPECT_EQ(mgdiExtTextOutA(&dev, 5, 5, 0, nullptr, sj, 3, dx), 1);
    t = dev.Find(EGdiOp::TextOut);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1]->text, u"道A");
    EXPECT_EQ(t[1]->dx, (std::vector<std::int32_t>{14, 5}));
    gdi::TGdiRect box{5, 5, 105, 105};
    EXPECT_GT(mgdiDrawText(&dev, u"x", 1, &box, 0), 0);
    EXPECT_EQ(dev.Find(EGdiOp::DrawText)[0]->rect, (gdi::TGdiRect{0, 0, 100, 100}));
    // Becomes (0, 0), (20, 0), (0, 20) in the region. Its long side is x + y = 20, so (1, 1) is
    // inside and (19, 19) outside.
    const TGdiPoint tri[] = {{5, 5}, {25, 5}, {5, 25}};
    gdi::TGdiRegion* rgn = mgdiCreatePolygonRgn(tri, 3, gdi::WINDING);
    ASSERT_NE(rgn, nullptr);
    EXPECT_TRUE(rgn->Contains(1, 1));
    EXPECT_FALSE(rgn->Contains(19, 19));
    // The region belongs to the caller, who has to release it.
    rgn->Release();
}

TEST_F(GdiTest, NilDeviceAndBadArguments) {
    EXPECT_EQ(mgdiLineTo(nullptr, 1, 1), 0);
    EXPECT_EQ(mgdiPolyline(&dev, nullptr, 3), 0);
    EXPECT_EQ(mgdiPolygon(&dev, nullptr, 3), 0);
    EXPECT_EQ(mgdiFrameRect(&dev, nullptr, nullptr), 0);
    EXPECT_EQ(mgdiDrawText(&dev, u"x", 1, nullptr, 0), 0);
    EXPECT_EQ(mgdiExtTextOutW(&dev, 0, 0, 0, nullptr, nullptr, 3, nullptr), 0);
    EXPECT_EQ(mgdiCreatePolygonRgn(nullptr, 3, gdi::WINDING), nullptr);
    // A zero radius is refused before a pixel is set.
    EXPECT_EQ(mgdiEllipse2(&dev, 0, 0, 0, 5), 0);
    EXPECT_TRUE(dev.Records().empty());
}

TEST_F(GdiTest, MeasuredTextRectangleComesBackInCallerCoordinates) {
    // The measured box is computed on the offset copy and handed back with
    // the offset added again, saturating at the ends of the int32 range.
    struct Case {
        // With INT32_MIN, -100 is offset to 2147483548, just 99 below the top of the range. The
        // extreme cases therefore ask only that the far edges do not fall below the start, while
        // the small origins ask for growth.
        std::int32_t org;
        std::int32_t left, wantRightAtLeast;
    } cases[] = {{7, 20, 21}, {-7, 20, 21}, {INT32_MIN, -100, -100}, {INT32_MAX, 100, 100}};
    for (const Case& k : cases) {
        mgrSetMgrOrg(k.org, k.org);
        gdi::TGdiRect box{k.left, k.left, k.left, k.left};
        EXPECT_GT(mgdiDrawText(&dev, u"xy", 2, &box, gdi::DT_CALCRECT), 0);
        EXPECT_EQ(box.left, k.left);
        EXPECT_EQ(box.top, k.left);
        EXPECT_GE(box.right, k.wantRightAtLeast) << k.org;
        EXPECT_GE(box.bottom, k.wantRightAtLeast) << k.org;
    }
}

TEST_F(GdiTest, Ellipse2StartsOnTheXAxisAndNeverSetsTheYAxis) {
    ASSERT_EQ(mgdiEllipse2(&dev, 100, 100, 10, 10), 1);
    auto px = dev.Find(EGdiOp::SetPixel);
    // The tests below index the first two pixels, so an empty list has to stop here.
    ASSERT_GE(px.size(), 4u);
    EXPECT_EQ(px[0]->points[0], (TGdiPoint{110, 100}));
    EXPECT_EQ(px[1]->points[0].y, 100);
    for (const auto* p : px) {
        // The points straight above and below the centre are left out.
        EXPECT_NE(p->points[0].x, 100);
        EXPECT_EQ(p->color, 0u);
        // Every pixel lies near the circle of radius 10.
        const double dx = p->points[0].x - 100.0, dy = p->points[0].y - 100.0;
        EXPECT_NEAR(std::hypot(dx, dy), 10.0, 1.0);
    }
    // Elongated ellipses stay near their curve too.
    dev.Clear();
    mgdiEllipse2(&dev, 100, 100, 40, 10);
    for (const auto* p : dev.Find(EGdiOp::SetPixel)) {
        // Scales the offset by the radii, so that a point on the curve gives 1. One pixel too far
        // at the top gives 1.1 squared = 1.21, which the tolerance still admits.
        const double u = (p->points[0].x - 100.0) / 40, v = (p->points[0].y - 100.0) / 10;
        EXPECT_NEAR(u * u + v * v, 1.0, 0.25);
    }
}

} // namespace
} // namespace kel
