// Main lines: range, offset rows, dash continuity across joints, radius
// lines, main-point marks and the point array.
#include "plot/internal/MgrDraw.h"
#include "plot/tests/PlotFixture.h"

#include <cstring>

namespace kel::test {
namespace {

// An alignment along world +x at y = 100 in mathematical axes, made of
// straights of the given lengths (each a main point).
struct TAlign {
    TTeskSYU syu{};
    std::vector<TTeskSYU_DATA> rows;
    explicit TAlign(std::initializer_list<double> lens) {
        double sta = 0;
        for (double l : lens) {
            TTeskSYU_DATA r{};
            r.sta = sta;
            r.len = l;
            r.curve = 1;
            r.x1 = sta;
            r.y1 = 100;
            r.x2 = sta + l;
            r.y2 = 100;
            rows.push_back(r);
            sta += l;
        }
        TTeskSYU_DATA end{};
        end.sta = sta;
        end.curve = 0xFFFF;
        end.x1 = end.x2 = sta;
        end.y1 = end.y2 = 100;
        rows.push_back(end);
        syu.ssta = 0;
        syu.esta = sta;
        syu.nn = static_cast<std::int32_t>(rows.size());
        TTeskSYU_DATA* p = rows.data();
        std::memcpy(reinterpret_cast<char*>(&syu) + offsetof(TTeskSYU, data), &p, sizeof p);
    }
};

struct THei {
    TTeskHEI_BLOCK blk{};
    std::vector<TTeskHEI_DATA> items;
    THei(std::initializer_list<std::array<double, 3>> spans) {
        for (const auto& s : spans) {
            TTeskHEI_DATA d{};
            d.lsta1 = s[0];
            d.lsta2 = s[1];
            d.d1 = d.d2 = s[2];
            items.push_back(d);
        }
        blk.NN = static_cast<std::int32_t>(items.size());
        TTeskHEI_DATA* p = items.data();
        std::memcpy(reinterpret_cast<char*>(&blk) + offsetof(TTeskHEI_BLOCK, DATA), &p, sizeof p);
    }
};

class SyuLine : public PlotFixture {};

TEST_F(SyuLine, EqualStationsDrawTheWholeAlignment) {
    TAlign a({100, 50});
    mgrLimInit(&ctl);
    ctl.nModeFlag = 1;
    mgrSyuLineEx(&ctl, &a.syu, nullptr, 30, 30, 0);
    EXPECT_NEAR(ctl.LimPoint[0], 0, 1e-6);
    EXPECT_NEAR(ctl.LimPoint[2], 150, 1e-6);
}

TEST_F(SyuLine, OffsetRowsWithAGapDrawNothingInTheGap) {
    mgrSetScale(&ctl, 2000); // 2 pixels per metre: 0..500 m fits
    TAlign a({150, 150, 100});
    THei h({{100, 200, 5}, {250, 300, 5}});
    mgrSyuLine(&ctl, &a.syu, &h.blk, 0, 0);
    const auto segs = dev.Segments();
    ASSERT_FALSE(segs.empty());
    const double px = ctl.dvpFact[0];
    for (const auto& s : segs) {
        const double x1 = s.from.x / px, x2 = s.to.x / px;
        const double lo = std::min(x1, x2), hi = std::max(x1, x2);
        EXPECT_FALSE(lo < 249 && hi > 201) << lo << " .. " << hi;
        EXPECT_GE(lo, 99);
        EXPECT_LE(hi, 301);
    }
    // No main-point marks with offset rows.
    EXPECT_EQ(dev.Count(gdi::EGdiOp::Ellipse), 0u);
    EXPECT_EQ(dev.Count(gdi::EGdiOp::Arc), 0u);
}

TEST_F(SyuLine, DashPhaseRunsOnAcrossElementJoints) {
    // Dash 2 mm, gap 1 mm at 1:1000: 2 m and 1 m. Elements 0-5 and 5-10:
    // dashes 0-2, 3-5, 6-8, 9-10; a pattern restarted at 5 would dash 5-7.
    TAlign a({5, 5});
    mgrLineStyle(&ctl, 1, 2, 1, 0);
    mgrSyuLineEx(&ctl, &a.syu, nullptr, 0, 10, 0);
    bool covers7 = false, coversGap = false;
    for (const auto& s : dev.Segments()) {
        const int lo = std::min(s.from.x, s.to.x), hi = std::max(s.from.x, s.to.x);
        if (lo <= 28 && hi >= 28)
            covers7 = true; // 7 m
        if (lo < 23 && hi > 21)
            coversGap = true; // 5.25 .. 5.75 m
    }
    EXPECT_TRUE(covers7);
    EXPECT_FALSE(coversGap);
}

TEST_F(SyuLine, MarksAtMainPointsAndTheStartCircle) {
    TAlign a({50, 50});
    mgrSyuLine(&ctl, &a.syu, nullptr, 0, 0);
    // Three filled marks (two main points and the end) and one unfilled circle.
    EXPECT_EQ(dev.Count(gdi::EGdiOp::Ellipse), 3u);
    EXPECT_EQ(dev.Count(gdi::EGdiOp::Arc), 1u);
    EXPECT_EQ(ctl.lBkColor, 0xFFFFFFu); // background restored
}

TEST_F(SyuLine, RadiusLinesAtCurveMainPoints) {
    TAlign a({50, 50, 50});
    a.rows[1].curve = 2;
    a.rows[1].sr = a.rows[1].er = 1e9; // flat enough to draw as the straight
    a.rows[1].xm1 = 50;
    a.rows[1].ym1 = 150;
    a.rows[1].xm2 = 100;
    a.rows[1].ym2 = 150;
    mgrSyuLineEx(&ctl, &a.syu, nullptr, 0, 150, 1);
    int radial = 0;
    for (const auto& s : dev.Segments())
        if (s.from.x == s.to.x && std::abs(s.from.y - s.to.y) > 150)
            ++radial;
    EXPECT_EQ(radial, 2);
}

TEST_F(SyuLine, AnOffsetBlockWithoutRowsStillSuppressesRadiusLines) {
    // The same curve as above; a block is handed over but holds no rows: the
    // line and the marks are drawn as without a block, radius lines are not.
    TAlign a({50, 50, 50});
    a.rows[1].curve = 2;
    a.rows[1].sr = a.rows[1].er = 1e9;
    a.rows[1].xm1 = 50;
    a.rows[1].ym1 = 150;
    a.rows[1].xm2 = 100;
    a.rows[1].ym2 = 150;
    THei empty({});
    mgrSyuLineEx(&ctl, &a.syu, &empty.blk, 0, 150, 1 | 4);
    int radial = 0, along = 0;
    for (const auto& s : dev.Segments()) {
        if (s.from.x == s.to.x && std::abs(s.from.y - s.to.y) > 150)
            ++radial;
        if (s.from.y == Dev(0, 100).y && s.to.y == s.from.y)
            ++along;
    }
    EXPECT_EQ(radial, 0);
    EXPECT_GT(along, 0);
    EXPECT_EQ(dev.Count(gdi::EGdiOp::Ellipse), 4u); // four main points filled
    EXPECT_EQ(dev.Count(gdi::EGdiOp::Arc), 1u);     // and the start circle
}

TEST(SyuPointArray, GrowsByThousandsKeepingOneFreeRecord) {
    mgr::TSyuPointArray a;
    std::vector<TMgrPointX> pts(2500, TMgrPointX{1, 2, 0});
    a.Append(pts.data(), 999);
    EXPECT_EQ(a.Capacity(), 1000);
    a.Append(pts.data(), 1);
    EXPECT_EQ(a.Capacity(), 2000);
    mgr::TSyuPointArray b;
    b.Append(pts.data(), 2500);
    EXPECT_EQ(b.Capacity(), 3000);
    EXPECT_EQ(b.Count(), 2500);
}

TEST(SyuPointArray, NearDuplicatesKeepTheLastOfARun) {
    mgr::TSyuPointArray a;
    const TMgrPointX pts[3] = {{0, 0, 0}, {0, 0.0000001, 0}, {5, 5, 0}};
    a.Append(pts, 3);
    a.RemoveNearDuplicates();
    ASSERT_EQ(a.Count(), 2);
    EXPECT_EQ(a.Data()[0].Y, 0.0000001);
    EXPECT_EQ(a.Data()[1].X, 5);
}

TEST(SyuPointArray, NearDuplicateRuns) {
    // x coordinates along y = 0; steps below 1e-6 join a run, whose last
    // point is kept.
    struct Case {
        std::vector<double> in, out;
    } cases[] = {
        {{0, 1, 1, 1, 2}, {0, 1, 2}},
        {{0, 0.4e-6, 0.8e-6, 1.2e-6, 5}, {1.2e-6, 5}}, // each step under 1e-6: one run
        {{3, 3, 3, 3}, {3}},
        {{0, 2e-6, 4e-6}, {0, 2e-6, 4e-6}},
        {{7}, {7}},
        {{1, 2, 2, 3, 3, 3, 4}, {1, 2, 3, 4}},
    };
    for (const Case& k : cases) {
        mgr::TSyuPointArray a;
        std::vector<TMgrPointX> pts;
        for (double x : k.in)
            pts.push_back({x, 0, 0});
        a.Append(pts.data(), static_cast<int>(pts.size()));
        a.RemoveNearDuplicates();
        ASSERT_EQ(a.Count(), static_cast<int>(k.out.size())) << k.in.size();
        for (std::size_t i = 0; i < k.out.size(); ++i)
            EXPECT_EQ(a.Data()[i].X, k.out[i]);
    }
    // Many coincident points collapse to one.
    mgr::TSyuPointArray big;
    std::vector<TMgrPointX> same(5000, TMgrPointX{4, 4, 0});
    same.push_back({9, 9, 0});
    big.Append(same.data(), static_cast<int>(same.size()));
    big.RemoveNearDuplicates();
    ASSERT_EQ(big.Count(), 2);
    EXPECT_EQ(big.Data()[1].X, 9);
}

TEST(SyuLineArgs, NilInputsDrawNothing) {
    gdi::TRecordingDevice dev(100, 100);
    TMgrCtrl c{};
    mgrInit(&c, &dev);
    mgrSyuLine(nullptr, nullptr, nullptr, 0, 0);
    mgrSyuLine(&c, nullptr, nullptr, 0, 0);
    TTeskSYU empty{};
    mgrSyuLine(&c, &empty, nullptr, 0, 0);
    EXPECT_TRUE(dev.Records().empty());
}

} // namespace
} // namespace kel::test
