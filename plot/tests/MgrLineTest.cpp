#include "PlotFixture.h"

#include <cmath>
#include <numbers>
#include <random>

namespace kel {
namespace {

using gdi::EGdiOp;
using gdi::TGdiPoint;
using LineTest = test::PlotFixture;

std::vector<TMgrPointX> Pts(std::initializer_list<std::pair<double, double>> l) {
    std::vector<TMgrPointX> v;
    for (auto [x, y] : l)
        v.push_back({x, y, 0});
    return v;
}

TEST_F(LineTest, NilAndShortInputs) {
    auto p = Pts({{1, 1}, {2, 2}});
    EXPECT_EQ(mgrLine(nullptr, 0, 0, 1, 1), 0);
    EXPECT_EQ(mgrLine_pix(nullptr, 0, 0, 1, 1), 0);
    EXPECT_EQ(mgrPolyline(nullptr, 2, p.data()), 0);
    EXPECT_EQ(mgrPolyline(&ctl, 2, nullptr), 0);
    EXPECT_EQ(mgrPolyline(&ctl, 1, p.data()), 0);
    EXPECT_EQ(mgrPolygon(&ctl, 0, p.data()), 0);
    EXPECT_EQ(mgrPolyline_Ptn(&ctl, 2, p.data(), nullptr, 0), 0);
    ctl.nModeFlag = 1;
    mgrLimInit(&ctl);
    EXPECT_EQ(mgrPolyline(&ctl, 1, p.data()), -1);
    EXPECT_EQ(ctl.LimPoint[0], 1.0);
    EXPECT_TRUE(dev.Records().empty());
}

// Dash 2 mm, gap 1 mm at 1:1000: 2 m and 1 m. Vertices at 0, 4 and 6 m.
TEST_F(LineTest, DashesRunOnAcrossVertices) {
    mgrLineStyle(&ctl, 1, 2, 1, 0);
    auto p = Pts({{0, 10}, {4, 10}, {6, 10}});
    TLINEPTN pat{};
    pat.nCnt = -1;
    ASSERT_EQ(mgrPolyline_Ptn(&ctl, 3, p.data(), &pat, 0), -1);
    const auto s = dev.Segments();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].from, Dev(0, 10));
    EXPECT_EQ(s[0].to, Dev(2, 10));
    EXPECT_EQ(s[1].from, Dev(3, 10)); // the second dash, in two pieces meeting at 4
    EXPECT_EQ(s[1].to, Dev(4, 10));
    EXPECT_EQ(s[2].from, Dev(4, 10));
    EXPECT_EQ(s[2].to, Dev(5, 10));
    EXPECT_EQ(pat.nIdx, 1); // ends at the end of the gap 5..6
    EXPECT_NEAR(pat.dBlank, 0, 1e-12);
}

// The dash ends inside a segment are the pixels of the points the pattern
// lengths reach along its direction (its angle, cosine and sine), in any
// direction and at a turned view, for segments of every length: the walker
// may find them another way only where that gives the same pixels.
TEST_F(LineTest, DashEndsArePixelsOfThePointsAlongTheDirection) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> pos(20, 180), len(0.01, 60), ang(-4, 4);
    for (const double view : {0.0, 0.3}) {
        mgrSetV0Point(&ctl, 0, 0, 0, 0, view);
        mgrLineStyle(&ctl, 1, 2, 1, 0);
        size_t pieces = 0;
        for (int k = 0; k < 3000; ++k) {
            const double x1 = pos(rng), y1 = pos(rng), l = len(rng), a = ang(rng);
            const double x2 = x1 + l * std::cos(a), y2 = y1 + l * std::sin(a);
            TLINEPTN pat{};
            double total;
            ASSERT_TRUE(mgr::FillLinePattern(&ctl, pat, total));
            dev.Clear();
            mgr::WalkDashes(&ctl, pat, x1, y1, x2, y2, nullptr);
            // The pieces the pattern gives, through the context's conversion.
            const double L = std::hypot(x2 - x1, y2 - y1);
            double theta = std::atan2(y2 - y1, x2 - x1);
            if (theta < 0)
                theta += 2 * std::numbers::pi;
            const double ct = std::cos(theta), st = std::sin(theta);
            const auto pixel = [&](double h) {
                TGdiPoint q;
                mgrConvAxis1(&ctl, x1 + h * ct, y1 + h * st, &q.x, &q.y);
                return q;
            };
            std::vector<gdi::TRecordingDevice::TSegment> want;
            double h = 0;
            for (int i = 0;; ++i) {
                const double from = h;
                h = std::min(L, h + pat.dLen[i % pat.nCnt]);
                if (i % 2 == 0) {
                    TGdiPoint a0 = pixel(from), b0 = pixel(h);
                    if (a0 == b0)
                        b0 = {a0.x + 1, a0.y + 1};
                    want.push_back({a0, b0});
                }
                if (h >= L)
                    break;
            }
            const auto got = dev.Segments();
            ASSERT_EQ(got.size(), want.size()) << k;
            for (size_t i = 0; i < got.size(); ++i) {
                ASSERT_EQ(got[i].from, want[i].from) << k << " piece " << i;
                ASSERT_EQ(got[i].to, want[i].to) << k << " piece " << i;
            }
            pieces += got.size();
        }
        EXPECT_GT(pieces, 20000u);
    }
}

TEST_F(LineTest, WalkResumesInsideAGap) {
    mgrLineStyle(&ctl, 1, 2, 1, 0);
    auto p = Pts({{0, 10}, {2.5, 10}, {6, 10}});
    TLINEPTN pat{};
    double total;
    ASSERT_TRUE(mgr::FillLinePattern(&ctl, pat, total));
    mgr::WalkDashes(&ctl, pat, 0, 10, 2.5, 10, nullptr);
    EXPECT_EQ(pat.nIdx, 1);
    EXPECT_NEAR(pat.dBlank, 0.5, 1e-12);
    dev.Clear();
    mgr::WalkDashes(&ctl, pat, 2.5, 10, 6, 10, nullptr);
    const auto s = dev.Segments();
    ASSERT_EQ(s.size(), 1u); // 0.5 m of gap first, then the dash 3..5
    EXPECT_EQ(s[0].from, Dev(3, 10));
    EXPECT_EQ(s[0].to, Dev(5, 10));
    EXPECT_EQ(pat.nIdx, 1);
    EXPECT_NEAR(pat.dBlank, 0, 1e-12);
}

// Pattern 2 m dash, 1 m gap along a 2.5 m line. A record asking for the
// context's pattern (count -1) starts at the first dash; a record left by a
// previous call resumes where that call ended, so that a line drawn piece by
// piece keeps its dash phase; a wild state is not trusted.
TEST_F(LineTest, PatternStateOfTheCallerOnEntry) {
    struct TCase {
        const char* name;
        std::int32_t cnt, idx;
        double blank;
        double dashFrom, dashTo; // world X of the first dash
    } cases[] = {
        {"fresh record", -1, 1, 0.7, 0, 2},
        {"resumes inside the gap", 2, 1, 0.5, 0.5, 2.5},
        {"resumes inside the dash", 2, 0, 1.5, 0, 1.5},
        {"index out of range starts afresh", 2, 7, 0.5, 0, 2},
        {"negative rest starts afresh", 2, 1, -3, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dev.Clear();
        mgrLineStyle(&ctl, 1, 2, 1, 0);
        auto p = Pts({{0, 10}, {2.5, 10}});
        TLINEPTN pat{};
        pat.nCnt = c.cnt;
        pat.nIdx = c.idx;
        pat.dBlank = c.blank;
        mgrPolyline_Ptn(&ctl, 2, p.data(), &pat, 0);
        const auto s = dev.Segments();
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(s[0].from, Dev(c.dashFrom, 10));
        EXPECT_EQ(s[0].to, Dev(c.dashTo, 10));
        EXPECT_EQ(pat.nCnt, 2);
    }
}

// The dash walker takes the pixel of a segment's end from the end point
// when that is sure to equal the pixel of the start moved by the length
// along the direction: checked against that point over views and segments
// of every size, near and far from the zero point.
TEST_F(LineTest, EndPixelEqualsTheWalkedEndWheneverItAnswers) {
    struct TView {
        std::int32_t axis, scale;
        double angle, x0, y0;
    } const views[] = {{0, 1000, 0, 0, 0},           {1, 500, 0, 0, 0},
                       {1, 12599, 0.4, 100, -50},    {0, 250, -2.5, 30, 40},
                       {1, 2000, 0, -95000, 148000}, {0, 100000, 1.1, 0, 0},
                       {1, 50, 3.0, 12.5, -7.25}};
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0, 1);
    int answered = 0, asked = 0;
    for (const TView& v : views) {
        mgrSetAxis(&ctl, v.axis);
        mgrSetScale(&ctl, v.scale);
        mgrSetV0Point(&ctl, 10, 20, v.x0, v.y0, v.angle);
        const double span = 0.25 * v.scale;
        for (int k = 0; k < 4000; ++k) {
            const double x1 = v.x0 + span * (unit(rng) - 0.3), y1 = v.y0 + span * (unit(rng) - 0.3);
            const double len = std::pow(10.0, -3 + 7 * unit(rng)) * v.scale / 1000, dir = 7 * unit(rng);
            const double x2 = x1 + len * std::cos(dir), y2 = y1 + len * std::sin(dir);
            double theta, L;
            mgr::DirectionDistance(x1, y1, x2, y2, theta, L);
            const TGdiPoint walked =
                mgr::DevicePoint(&ctl, x1 + L * std::cos(theta), y1 + L * std::sin(theta));
            TGdiPoint q{};
            ++asked;
            if (!mgr::EndPixel(&ctl, x1, y1, x2, y2, L, q))
                continue;
            ++answered;
            EXPECT_EQ(q.x, walked.x) << "view " << (&v - views) << " segment " << k;
            EXPECT_EQ(q.y, walked.y) << "view " << (&v - views) << " segment " << k;
        }
    }
    EXPECT_GT(answered, asked * 9 / 10); // the shortcut is the rule
    // Values the rounding keeps as they are, or too far to bound, are left
    // to the walk.
    TGdiPoint q{};
    mgrSetV0Point(&ctl, 0, 0, 0, 0, 0);
    EXPECT_FALSE(mgr::EndPixel(&ctl, 0, 0, 1e300, 0, 1e300, q));
    EXPECT_FALSE(mgr::EndPixel(&ctl, 1, 1, std::nan(""), 1, 1, q));
}

TEST_F(LineTest, ThinPolylineOnOnePixelDrawsOnePixel) {
    auto p = Pts({{10, 10}, {10.01, 10.01}, {10.02, 10}});
    ASSERT_EQ(mgrPolyline(&ctl, 3, p.data()), -1);
    const auto s = dev.Segments();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].from, Dev(10, 10));
    EXPECT_EQ(s[0].to, (TGdiPoint{Dev(10, 10).x + 1, Dev(10, 10).y}));
}

TEST_F(LineTest, StraightOnPointsMergeInTheDeviceList) {
    auto p = Pts({{0, 10}, {1, 10}, {2, 10}, {2, 12}});
    const auto d = mgr::DevicePointList(&ctl, p.data(), 4);
    EXPECT_EQ(d, (std::vector<TGdiPoint>{Dev(0, 10), Dev(2, 10), Dev(2, 12)}));
}

// A thin solid polyline through device points gives the device what the
// polyline through world points whose device points they are gives, and
// leaves the caller's pattern record as that leaves it: random walks of
// steps from a tenth of a pixel to a few, with turns back, repeats and
// points off the view, in views turned and not. On a context of a dashed,
// wide or extent-mode line it draws nothing and gives 0.
TEST_F(LineTest, PolylineThroughDevicePointsGivesWhatItsWorldPointsGive) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> unit(0, 1);
    int compared = 0;
    for (const double view : {0.0, 0.45, -2.0}) {
        mgrSetV0Point(&ctl, 0, 0, 10, -5, view);
        for (int k = 0; k < 60; ++k) {
            std::vector<TMgrPointX> world;
            double x = 250 * unit(rng) - 20, y = 200 * unit(rng) - 20, dir = 7 * unit(rng);
            const int n = 2 + k % 40;
            for (int i = 0; i < n; ++i) {
                world.push_back({x, y, 0});
                const double step = (k % 3 == 0 ? 0.025 : 0.25) * (0.1 + 3 * unit(rng));
                dir += i % 7 == 3 ? std::numbers::pi : 0.8 * (unit(rng) - 0.5); // some turn straight back
                if (i % 11 != 5)                                                // some repeat
                    x += step * std::cos(dir), y += step * std::sin(dir);
            }
            std::vector<TGdiPoint> device;
            for (const TMgrPointX& q : world)
                device.push_back(mgr::DevicePoint(&ctl, q.X, q.Y));
            TLINEPTN fromWorld{}, fromDevice{};
            fromWorld.nCnt = fromDevice.nCnt = k % 2 == 0 ? -1 : 3; // fresh, and left by a dashed line
            fromWorld.nIdx = fromDevice.nIdx = 1;
            fromWorld.dBlank = fromDevice.dBlank = 0.5;
            dev.Clear();
            ASSERT_EQ(mgrPolyline_Ptn(&ctl, n, world.data(), &fromWorld, 0), -1);
            const auto want = dev.Records();
            dev.Clear();
            ASSERT_EQ(mgrPolyline_pix(&ctl, n, device.data(), &fromDevice), -1);
            const auto got = dev.Records();
            ASSERT_EQ(got.size(), want.size()) << "view " << view << " line " << k;
            for (size_t r = 0; r < got.size(); ++r) {
                EXPECT_EQ(int(got[r].op), int(want[r].op)) << "line " << k << " record " << r;
                EXPECT_EQ(got[r].points, want[r].points) << "line " << k << " record " << r;
                EXPECT_EQ(got[r].penColor, want[r].penColor) << "line " << k << " record " << r;
                EXPECT_EQ(got[r].penStyle, want[r].penStyle) << "line " << k << " record " << r;
            }
            EXPECT_EQ(fromDevice.nCnt, fromWorld.nCnt);
            EXPECT_EQ(fromDevice.nIdx, fromWorld.nIdx);
            EXPECT_EQ(fromDevice.dBlank, fromWorld.dBlank);
            compared += want.empty() ? 0 : 1;
        }
    }
    EXPECT_GT(compared, 120); // most lines leave ink in the view
    // Not a thin solid line: nothing drawn.
    const std::vector<TGdiPoint> two{{10, 10}, {40, 30}};
    TLINEPTN pat{};
    pat.nCnt = -1;
    dev.Clear();
    mgrLineStyle(&ctl, 1, 2, 1, 0);
    EXPECT_EQ(mgrPolyline_pix(&ctl, 2, two.data(), &pat), 0);
    mgrLineStyle(&ctl, 0x100, 0, 0, 0);
    mgrSetPen(&ctl, 50, 0x0000FF);
    EXPECT_EQ(mgrPolyline_pix(&ctl, 2, two.data(), &pat), 0);
    mgrLineStyle(&ctl, 0, 0, 0, 0);
    mgrSetPen(&ctl, 1, 0x0000FF);
    ctl.nModeFlag = 1;
    EXPECT_EQ(mgrPolyline_pix(&ctl, 2, two.data(), &pat), 0);
    ctl.nModeFlag = 0;
    EXPECT_TRUE(dev.Records().empty());
    EXPECT_EQ(mgrPolyline_pix(&ctl, 1, two.data(), &pat), 0);
    EXPECT_EQ(mgrPolyline_pix(nullptr, 2, two.data(), &pat), 0);
    EXPECT_EQ(mgrPolyline_pix(&ctl, 2, nullptr, &pat), 0);
    EXPECT_EQ(mgrPolyline_pix(&ctl, 2, two.data(), nullptr), 0);
    EXPECT_EQ(mgrPolyline_pix(&ctl, 2, two.data(), &pat), -1); // thin solid again
    EXPECT_FALSE(dev.Records().empty());
}

// Pen 50 tenths of a millimetre at 4 px/mm: half width 10 px.
TEST_F(LineTest, WidePolylineHasMitredCorner) {
    mgrLineStyle(&ctl, 0x100, 0, 0, 0);
    mgrSetPen(&ctl, 50, 0x0000FF);
    EXPECT_DOUBLE_EQ(mgr::HalfPenWidthPx(&ctl), 10.0);
    auto p = Pts({{10, 10}, {20, 10}, {20, 20}});
    ASSERT_EQ(mgrPolyline(&ctl, 3, p.data()), -1);
    const auto polys = dev.Find(EGdiOp::Polygon);
    ASSERT_EQ(polys.size(), 2u);
    // Corner at device (80, 759): the mitre reaches w*sqrt(2) out to (90, 769)
    // and in to (70, 749).
    EXPECT_EQ(polys[0]->points, (std::vector<TGdiPoint>{{40, 769}, {90, 769}, {70, 749}, {40, 749}}));
    EXPECT_EQ(polys[1]->points, (std::vector<TGdiPoint>{{90, 769}, {90, 719}, {70, 719}, {70, 749}}));
    for (const auto* r : polys) {
        EXPECT_EQ(r->fillMode, gdi::WINDING);
        EXPECT_FALSE(r->brushHollow);
        EXPECT_EQ(r->brushColor, 0x0000FFu);
        EXPECT_EQ(r->penWidth, 1);
    }
    // Everything selected for the call is put back.
    EXPECT_EQ(dev.CurrentPen(), gdi::StockBlackPen());
    EXPECT_EQ(dev.CurrentBrush(), gdi::StockWhiteBrush());
}

TEST_F(LineTest, WidePolylineCollapsingToTwoPointsIsOneLine) {
    mgrLineStyle(&ctl, 0x100, 0, 0, 0);
    mgrSetPen(&ctl, 50, 0);
    auto p = Pts({{10, 10}, {10.05, 10}, {20, 10}}); // the middle point is within half a pixel
    mgrPolyline(&ctl, 3, p.data());
    const auto polys = dev.Find(EGdiOp::Polygon);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0]->points, (std::vector<TGdiPoint>{{40, 769}, {80, 769}, {80, 749}, {40, 749}}));
}

TEST_F(LineTest, OutlinedWideSegmentDrawsFourEdges) {
    mgrLineStyle(&ctl, 0x300, 0, 0, 0);
    mgrSetPen(&ctl, 50, 0);
    mgrLine(&ctl, 10, 10, 20, 10);
    EXPECT_EQ(dev.Segments().size(), 4u);
    EXPECT_EQ(dev.Count(EGdiOp::Polygon), 0u);
}

TEST_F(LineTest, PenWidthInPixelsUsesADevicePen) {
    mgrSetPen(&ctl, 5, 0);
    mgrLine(&ctl, 10, 10, 20, 10);
    ASSERT_EQ(dev.Segments().size(), 1u);
    EXPECT_EQ(dev.Find(EGdiOp::LineTo)[0]->penWidth, 5);
    ctl.nLineType = 0x100;
    EXPECT_DOUBLE_EQ(mgr::HalfPenWidthPx(&ctl), 10.0 * 5 * 4 / 200); // 5 tenths at 4 px/mm: 1 px
    mgrSetMMLineWidthMode(1);
    EXPECT_DOUBLE_EQ(mgr::HalfPenWidthPx(&ctl), 0.1);
}

TEST_F(LineTest, LinePixAndPolygonClosure) {
    mgrLine_pix(&ctl, 3, 4, 30, 40);
    ASSERT_EQ(dev.Segments().size(), 1u);
    EXPECT_EQ(dev.Segments()[0].to, (TGdiPoint{30, 40}));
    dev.Clear();
    auto p = Pts({{10, 10}, {20, 10}, {20, 20}});
    mgrPolygon(&ctl, 3, p.data());
    const auto s = dev.Segments();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[2].to, Dev(10, 10));
}

TEST_F(LineTest, LinesAcrossTheView) {
    // The view is world x 0..250, y 0..200 (device 1000 x 800).
    mgrLine2(&ctl, 100, 100, 0); // horizontal, border to border
    auto s = dev.Segments();
    ASSERT_EQ(s.size(), 1u);
    const int y = Dev(100, 100).y;
    EXPECT_EQ(s[0].from.y, y);
    EXPECT_EQ(s[0].to.y, y);
    EXPECT_EQ(std::min(s[0].from.x, s[0].to.x), 0);
    EXPECT_EQ(std::max(s[0].from.x, s[0].to.x), 1000);
    dev.Clear();
    mgrLine2h(&ctl, 100, 100, 0); // ray to the right only
    s = dev.Segments();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].from, Dev(100, 100));
    EXPECT_EQ(s[0].to.x, 1000);
    dev.Clear();
    mgrLine2h(&ctl, -100, 100, std::numbers::pi); // outside, pointing away
    EXPECT_TRUE(dev.Segments().empty());
    mgrLine2h(&ctl, -100, 100, 0); // outside, pointing in: the chord
    s = dev.Segments();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(std::min(s[0].from.x, s[0].to.x), 0);
    // In extent mode only the point counts.
    dev.Clear();
    ctl.nModeFlag = 1;
    mgrLimInit(&ctl);
    EXPECT_EQ(mgrLine2(&ctl, 7, 8, 0.3), -1);
    EXPECT_EQ(ctl.LimPoint[0], 7.0);
    EXPECT_EQ(ctl.LimPoint[3], 8.0);
    EXPECT_TRUE(dev.Records().empty());
}

TEST_F(LineTest, FarAwayAndNonFinitePointsDoNotBreakDrawing) {
    auto p = Pts({{0, 10}, {1e300, -1e300}, {NAN, 5}, {INFINITY, 3}, {10, 10}});
    EXPECT_EQ(mgrPolyline(&ctl, 5, p.data()), -1);
    mgrLineStyle(&ctl, 1, 2, 1, 0);
    EXPECT_EQ(mgrPolyline(&ctl, 5, p.data()), -1);
    EXPECT_EQ(mgrLine(&ctl, 0, 0, NAN, 1), -1);
    mgrLineStyle(&ctl, 0x100, 0, 0, 0);
    mgrSetPen(&ctl, 50, 0);
    EXPECT_EQ(mgrPolyline(&ctl, 5, p.data()), -1);
    EXPECT_EQ(mgrPolygon(&ctl, 5, p.data()), -1);
    for (const auto& s : dev.Segments()) {
        EXPECT_GE(s.from.x, -16383);
        EXPECT_LE(s.from.x, 16383);
    }
}

} // namespace
} // namespace kel
