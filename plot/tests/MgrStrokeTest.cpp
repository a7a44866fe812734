#include "PlotFixture.h"

#include <cmath>
#include <numbers>

namespace kel {
namespace {

using gdi::TGdiPoint;
using StrokeTest = test::PlotFixture;

// The view of the fixture is world x 0..250, y -0.25..199.75 (device 0..1000,
// 800..0); its top-right corner (250, 199.75) is device (1000, 0). A line
// through that corner at 45 degrees leaves the view again on the bottom edge
// at x = 250 - 200 = 50, device (200, 800).
TEST_F(StrokeTest, LinesThroughACornerOfTheView) {
    constexpr double kPi = std::numbers::pi;
    struct TCase {
        const char* name;
        bool whole;
        double x, y, angle;
        TGdiPoint a, b; // the drawn segment, in either order
    } cases[] = {
        {"whole line from the corner", true, 250, 199.75, kPi / 4, {1000, 0}, {200, 800}},
        {"whole line through the corner", true, 150, 99.75, kPi / 4, {1000, 0}, {200, 800}},
        {"ray away from the corner", false, 200, 149.75, kPi + kPi / 4, {800, 200}, {200, 800}},
        {"ray towards the corner", false, 200, 149.75, kPi / 4, {800, 200}, {1000, 0}},
        // Touching the view at the corner only: one pixel there, nothing
        // from the far start point.
        {"line touching the corner", true, 300, 149.75, 3 * kPi / 4, {1000, 0}, {1001, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dev.Clear();
        const int r = mgr::DrawLineAcrossView(&ctl, c.x, c.y, c.angle, c.whole);
        EXPECT_EQ(r, c.whole ? 2 : 1);
        const auto s = dev.Segments();
        ASSERT_EQ(s.size(), 1u);
        const bool forward = s[0].from == c.a && s[0].to == c.b;
        const bool backward = s[0].from == c.b && s[0].to == c.a;
        EXPECT_TRUE(forward || backward)
            << "(" << s[0].from.x << ", " << s[0].from.y << ") - (" << s[0].to.x << ", " << s[0].to.y << ")";
    }
}

} // namespace
} // namespace kel
