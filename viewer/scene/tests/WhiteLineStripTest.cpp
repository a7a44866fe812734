// Painted strands: dash ends against offset-line lengths computed from the
// closed form of an arc, solid lines, widths, range ends and face flags.
#include "viewer/scene/WhiteLineStrip.h"

#include "alignment/tests/SorvanTestSupport.h"
#include "core/values/StaList.h"
#include "viewer/scene3d/Kel3DModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

using namespace kel;
namespace kt = kel::testing;

namespace {

struct Fixture {
    kt::TestAlignment a;
    std::vector<TTeskHEI_DATA> items;
    TTeskHEI_BLOCK block{};
    TStaList sta;
    std::vector<double> asked; // stations the heights were asked for
    TRouteHeights3 heights;
    double offset;

    Fixture(const std::vector<kt::Elem>& elems, double off, double pitch) : offset(off) {
        a.Build({5000, 3000, 0.3}, 0, elems);
        TTeskHEI_DATA d{};
        d.lsta1 = 0;
        d.d1 = off;
        d.lsta2 = a.syu.esta;
        d.d2 = off;
        items.push_back(d);
        block.NN = 1;
        block.DATA = items.data();
        for (double s = 0; s <= a.syu.esta + 1e-9; s += pitch)
            sta.Add(s);
        heights = [this](double s, const double(&o)[3], double(&z)[3]) {
            asked.push_back(s);
            for (int i = 0; i < 3; ++i)
                z[i] = 50 + 0.02 * s + 0.1 * o[i];
        };
    }
};

struct DashRun {
    std::vector<TPointX> centre; // centre points of the sections of one dash
};

// A model vertex in surveying axes (the model keeps X and Y exchanged).
TPointX PlanVertex(const TKel3DModel& m, int idx) {
    const TPointX p = *m.GetVertex(idx);
    return m.ReverseXY() ? TPointX{p.dY, p.dX, p.dZ} : p;
}

// Dashes of the model: consecutive left faces sharing a section.
std::vector<DashRun> Dashes(const TKel3DModel& m, int color, bool reversed) {
    std::vector<DashRun> runs;
    const auto& faces = m.FaceListCull(color);
    for (std::size_t i = 0; i < faces.size(); i += 2) {
        const auto& v = faces[i]->VertexIdx;
        const TPointX q = PlanVertex(m, v[reversed ? 2 : 1]), p = PlanVertex(m, v[reversed ? 1 : 2]);
        if (runs.empty() || !(runs.back().centre.back() == q))
            runs.push_back({{q}});
        runs.back().centre.push_back(p);
    }
    return runs;
}

TEST(WhiteLineStrip, DashEndsFollowTheOffsetLineOnAnArc) {
    // Right-turning arc of radius 200, the strand 3.5 m to the right: its
    // line has radius 196.5, so a length l along it spans l * 200 / 196.5
    // of station.
    const double R = 200, d = 3.5, k = R / (R - d);
    Fixture f({kt::Straight(50), kt::Arc(R, 300), kt::Straight(50)}, d, 10);
    const double st = 60, ed = 330, dash = 6, gap = 9;
    for (bool rev : {false, true}) {
        TKel3DModel m;
        MakeWhiteLine_Once(&f.a.syu, m, f.sta, f.heights, &f.block, st, ed, -0.075, 0.075, ltDash, dash, gap,
                           3, rev);
        const std::vector<DashRun> runs = Dashes(m, 3, rev);
        const double span = (ed - st) / k; // offset-line length of the range
        const int expected = static_cast<int>(std::floor(span / (dash + gap))) + 1;
        ASSERT_EQ(static_cast<int>(runs.size()), expected) << rev;
        for (int i = 0; i < expected; ++i) {
            const double l0 = i * (dash + gap), l1 = std::min(l0 + dash, span);
            const double s0 = rev ? ed - l0 * k : st + l0 * k, s1 = rev ? ed - l1 * k : st + l1 * k;
            const kt::Pose p0 = f.a.At(s0, d), p1 = f.a.At(s1, d);
            const TPointX& b = runs[static_cast<std::size_t>(i)].centre.front();
            const TPointX& e = runs[static_cast<std::size_t>(i)].centre.back();
            EXPECT_NEAR(b.dX, p0.x, 2e-5) << rev << " dash " << i;
            EXPECT_NEAR(b.dY, p0.y, 2e-5) << rev << " dash " << i;
            EXPECT_NEAR(e.dX, p1.x, 2e-5) << rev << " dash " << i;
            EXPECT_NEAR(e.dY, p1.y, 2e-5) << rev << " dash " << i;
            // Every section between the ends is a list station.
            for (std::size_t j = 1; j + 1 < runs[static_cast<std::size_t>(i)].centre.size(); ++j) {
                const TPointX& c = runs[static_cast<std::size_t>(i)].centre[j];
                bool onStation = false;
                for (int s = 0; s < f.sta.Count() && !onStation; ++s) {
                    const kt::Pose q = f.a.At(f.sta[s], d);
                    onStation = std::hypot(c.dX - q.x, c.dY - q.y) < 1e-6;
                }
                EXPECT_TRUE(onStation) << rev << " dash " << i << " section " << j;
            }
        }
    }
}

// The stations inside the dashes of an ascending list are found by
// bisection; a list that is not ascending is walked from its start (from
// its end when reversed). A list with one more station outside the range
// where the walk never reaches it (appended before the range, or put first
// beyond it when reversed) is not ascending but has the same stations
// inside every dash: both paint the same sections at the same stations.
TEST(WhiteLineStrip, DashesOnAnAscendingListAreThoseOfTheWalk) {
    for (bool rev : {false, true}) {
        Fixture sorted({kt::Straight(40), kt::Arc(-150, 120), kt::Straight(40)}, -2.25, 3.7);
        Fixture walked({kt::Straight(40), kt::Arc(-150, 120), kt::Straight(40)}, -2.25, 3.7);
        if (rev)
            walked.sta.Insert(0, 199.0);
        else
            walked.sta.Add(1.0);
        TKel3DModel ms, mw;
        MakeWhiteLine_Once(&sorted.a.syu, ms, sorted.sta, sorted.heights, &sorted.block, 12.5, 190, -0.1, 0.1,
                           ltDash, 3, 4.5, 1, rev);
        MakeWhiteLine_Once(&walked.a.syu, mw, walked.sta, walked.heights, &walked.block, 12.5, 190, -0.1, 0.1,
                           ltDash, 3, 4.5, 1, rev);
        ASSERT_FALSE(sorted.asked.empty());
        EXPECT_EQ(sorted.asked, walked.asked) << rev;
        const auto& fs = ms.FaceListCull(1);
        const auto& fw = mw.FaceListCull(1);
        ASSERT_EQ(fs.size(), fw.size()) << rev;
        for (std::size_t i = 0; i < fs.size(); ++i)
            for (int k = 0; k < 4; ++k) {
                const TPointX a = PlanVertex(ms, fs[i]->VertexIdx[k]),
                              b = PlanVertex(mw, fw[i]->VertexIdx[k]);
                EXPECT_TRUE(a.dX == b.dX && a.dY == b.dY && a.dZ == b.dZ) << rev << " face " << i;
            }
    }
}

TEST(WhiteLineStrip, SolidLineWidthsAndHeights) {
    Fixture f({kt::Straight(200)}, -1.75, 20);
    struct Case {
        TLineType type;
        double len, blank;
    };
    // A dash with a zero gap or a zero length is drawn solid.
    for (const Case c : {Case{ltSolid, 0, 0}, Case{ltDash, 5, 0}, Case{ltDash, 0, 5}}) {
        TKel3DModel m;
        f.asked.clear();
        MakeWhiteLine_Once(&f.a.syu, m, f.sta, f.heights, &f.block, 40, 120, -0.15, 0.15, c.type, c.len,
                           c.blank, 2, false);
        // Stations 40, 60, 80, 100, 120: four intervals of two faces.
        const auto& faces = m.FaceListCull(2);
        ASSERT_EQ(faces.size(), 8u);
        ASSERT_EQ(f.asked.size(), 5u);
        EXPECT_EQ(f.asked.front(), 40);
        EXPECT_NEAR(f.asked.back(), 120 - 1e-6, 1e-12); // a range end is taken just before it
        const auto& v = faces[0]->VertexIdx;
        const TPointX ql = PlanVertex(m, v[0]), qc = PlanVertex(m, v[1]), pl = PlanVertex(m, v[3]);
        const kt::Pose c0 = f.a.At(40, -1.75), l0 = f.a.At(40, -1.9), l1 = f.a.At(60, -1.9);
        EXPECT_NEAR(qc.dX, c0.x, 1e-6);
        EXPECT_NEAR(qc.dY, c0.y, 1e-6);
        EXPECT_NEAR(ql.dX, l0.x, 1e-6);
        EXPECT_NEAR(ql.dY, l0.y, 1e-6);
        EXPECT_NEAR(pl.dX, l1.x, 1e-6);
        EXPECT_NEAR(ql.dZ, 50 + 0.02 * 40 + 0.1 * -1.9 + 0.01, 1e-9);
        EXPECT_NEAR(qc.dZ, 50 + 0.02 * 40 + 0.1 * -1.75 + 0.01, 1e-9);
    }
    // A range reaching the alignment's end is evaluated at the end itself.
    TKel3DModel m;
    f.asked.clear();
    MakeWhiteLine_Once(&f.a.syu, m, f.sta, f.heights, &f.block, 160, 200, 0.1, 0.1, ltSolid, 0, 0, 2, false);
    ASSERT_EQ(f.asked.size(), 3u);
    EXPECT_EQ(f.asked.back(), 200);
}

TEST(WhiteLineStrip, FaceFlagsRestored) {
    Fixture f({kt::Straight(100)}, 0, 10);
    TKel3DModel m;
    m.SetReverseFace(false);
    m.SetCullFace(false);
    MakeWhiteLine_Once(&f.a.syu, m, f.sta, f.heights, &f.block, 0, 50, 0.1, 0.1, ltDash, 3, 2, 1, true);
    EXPECT_FALSE(m.ReverseFace());
    EXPECT_FALSE(m.CullFace());
    EXPECT_FALSE(m.FaceListCull(1).empty());
    m.SetReverseFace(true);
    const TRouteHeights3 failing = [](double, const double(&)[3], double(&)[3]) {
        throw std::runtime_error("no heights");
    };
    EXPECT_THROW(
        MakeWhiteLine_Once(&f.a.syu, m, f.sta, failing, &f.block, 0, 50, 0.1, 0.1, ltSolid, 0, 0, 1, false),
        std::runtime_error);
    EXPECT_TRUE(m.ReverseFace());
    EXPECT_FALSE(m.CullFace());
}

TEST(WhiteLineStrip, NegativeDashLengthsStillAdvance) {
    Fixture f({kt::Straight(100)}, 0, 10);
    TKel3DModel m;
    // Without taking sizes the pair (4, -4) would never leave its start.
    MakeWhiteLine_Once(&f.a.syu, m, f.sta, f.heights, &f.block, 0, 40, 0.1, 0.1, ltDash, 4, -4, 1, false);
    EXPECT_EQ(Dashes(m, 1, false).size(), 5u); // dashes at 0, 8, 16, 24, 32
}

} // namespace
