// Pitch marks: outlines across the road at the marked stations, checked
// against the alignment library's offset points and the closed-form
// heights, and labels with the station and curve texts.
#include "viewer/scene/PitchLines.h"

#include "viewer/scene/tests/StepRouteFixture.h"

#include "viewer/routecache/TeskNOSE.h"
#include "viewer/scene/PlotRanges.h"

#include "core/values/StaList.h"
#include "core/values/StaText.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kel {
namespace {

using test::StepRoute;

// The decimals go, with their point, when they are all zeros: "12.000" becomes "12", but "12.050"
// keeps even its last zero. Text in front of the number does no harm, and "1.0.0" with its two
// points stays whole.
TEST(PitchLines, TrimZeroDecimals) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"12.000", "12"}, {"12.", "12"},         {"12.050", "12.050"}, {"12", "12"},
        {"", ""},         {"R=250.00", "R=250"}, {"A=80.5", "A=80.5"}, {"1.0.0", "1.0.0"}};
    for (const auto& [in, want] : cases)
        EXPECT_EQ(TrimZeroDecimals(in), want) << in;
}

// Each outline vertex is turned back into station and offset and checked by itself, so the order
// of the vertices and their exact number stay open here.
TEST(PitchLines, OutlinesLieOnTheCrossSectionAtTheMarkedStations) {
    // Both sides a 3.5 m lane falling 2 % outwards, on a curve.
    StepRoute r(true, {{16, 3.5, -2, 0}}, {{16, 3.5, -2, 0}});
    TStaList L;
    L.Add(50, 0, TStaKinds(kStaKindMainPoint)); // arc start
    // The kinds work as bits: 0x1 alone gives no outline here, while the same bit joined with
    // kStaKindMarked at 130 does.
    L.Add(80, 0, TStaKinds(0x1));               // not marked
    L.Add(100, 0, TStaKinds(kStaKindMarked));
    L.Add(130, 0, TStaKinds(kStaKindMarked | 0x1));
    TKel3DModel_OfkPitch m(nullptr);
    MakeOfkPitchLines(r.route, m, L);

    // The sizes are asserted, not just expected, because the elements are indexed right below.
    ASSERT_EQ(m.PolyList(0).size(), 1u); // main point
    ASSERT_EQ(m.PolyList(1).size(), 2u); // the other marked stations
    EXPECT_EQ(m.PolyList(0)[0].LineWeight, 2);
    EXPECT_EQ(m.PolyList(1)[0].LineWeight, 1);
    const double stations[3] = {50, 100, 130};
    // The two marked stations are read in the order of the station list, 100 before 130.
    const TM3DPolyline* lines[3] = {&m.PolyList(0)[0], &m.PolyList(1)[0], &m.PolyList(1)[1]};
    for (int i = 0; i < 3; ++i) {
        const TM3DPolyline& pl = *lines[i];
        ASSERT_GE(pl.Count, 3) << i;
        double lo = 1e9, hi = -1e9;
        for (int k = 0; k < pl.Count; ++k) {
            const TPointX p = test::PlanVertex(m, pl.VertexIdx[static_cast<std::size_t>(k)]);
            double sta = 0, off = 0;
            r.StaOffsetOf(p.dX, p.dY, sta, off);
            EXPECT_NEAR(sta, stations[i], 1e-6) << i << "/" << k;
            // The expected height is one straight slope over the whole width. At offset 3.5 it
            // lies 0.07 below the centre height, at -3.5 it lies 0.07 above it.
            EXPECT_NEAR(p.dZ, StepRoute::CentreHeight(stations[i]) - 0.02 * off, 1e-6) << i << "/" << k;
            lo = std::min(lo, off);
            hi = std::max(hi, off);
        }
        // Both edges must be reached; an outline shrunk towards the centre would still pass every
        // check in the loop above.
        EXPECT_NEAR(lo, -3.5, 1e-6);
        EXPECT_NEAR(hi, 3.5, 1e-6);
        // The right edge point is where the library puts offset 3.5.
        double ex = 0, ey = 0;
        r.OffsetPoint(stations[i], 3.5, ex, ey);
        bool found = false;
        // The edge point may stand anywhere in the outline, so all vertices are searched for it.
        for (int k = 0; k < pl.Count; ++k) {
            const TPointX p = test::PlanVertex(m, pl.VertexIdx[static_cast<std::size_t>(k)]);
            found = found || (std::hypot(p.dX - ex, p.dY - ey) < 1e-6);
        }
        EXPECT_TRUE(found) << i;
    }
}

TEST(PitchLines, InANoseThePointsFollowTheRampLines) {
    StepRoute r(true, {{16, 3.5, -2, 0}}, {{16, 3.5, -2, 0}});
    // Nose 0 from 40 to 80 with two ramp lines at -2 m and 5 m, on this
    // route's own alignment and blocks.
    TCNoseData& nose = r.route.GetCNoseData(0);
    nose.DAT.dNoseStaR[0] = 40;
    nose.DAT.dNoseStaR[1] = 80;
    nose.SyuR = r.route.Syu();
    nose.JsfR = r.route.CurJsfBlock();
    nose.SetOfkR(r.route.CurOfkBlock());
    TTeskHEI_DATA d{};
    // One row with the same distance at both ends gives a line that stays at -2 over stations 0 to
    // 200.
    d.lsta1 = 0, d.d1 = -2, d.lsta2 = 200, d.d2 = -2;
    TTeskHEI_BLOCK b{};
    b.NN = 1;
    // The block just points at d, so d has to live until OffsetHei has read it.
    b.DATA = &d;
    nose.HeiR = std::make_unique<THeiData>();
    const double offs[3] = {0, 7, 3};
    OffsetHei(*nose.HeiR, b, offs); // lines at -2, 5 and 1
    // Station 60, marked below, lies inside the nose's range of 40 to 80.
    r.route.SetValidNose(0, true);
    TStaList L;
    L.Add(60, 0, TStaKinds(kStaKindMarked));
    TKel3DModel_OfkPitch m(nullptr);
    MakeOfkPitchLines(r.route, m, L);
    ASSERT_EQ(m.PolyList(1).size(), 1u);
    const TM3DPolyline& pl = m.PolyList(1)[0];
    ASSERT_EQ(pl.Count, 3);
    // The vertices come in the order of the ramp lines, not sorted by offset: the line at 1 lies
    // between the other two and still comes last.
    const double want[3] = {-2, 5, 1};
    for (int k = 0; k < 3; ++k) {
        const TPointX p = test::PlanVertex(m, pl.VertexIdx[static_cast<std::size_t>(k)]);
        double ex = 0, ey = 0;
        r.OffsetPoint(60, want[k], ex, ey);
        EXPECT_NEAR(p.dX, ex, 1e-6) << k;
        EXPECT_NEAR(p.dY, ey, 1e-6) << k;
        // Beyond the 3.5 m lane the section runs on level.
        EXPECT_NEAR(p.dZ, StepRoute::CentreHeight(60) - 0.02 * std::min(want[k], 3.5), 1e-6) << k;
    }
}

// A marked station the alignment does not reach is an error for the caller, not an outline quietly
// left out.
TEST(PitchLines, StationOutsideTheAlignmentRaises) {
    StepRoute r(false, {{16, 3.5, -2, 0}}, {{16, 3.5, -2, 0}});
    TStaList L;
    L.Add(250, 0, TStaKinds(kStaKindMarked));
    TKel3DModel_OfkPitch m(nullptr);
    EXPECT_THROW(MakeOfkPitchLines(r.route, m, L), EKelError);
}

TEST(PitchLines, LabelsCarryStationAndCurveTexts) {
    StepRoute r(true, {{16, 3.5, -2, 0}}, {{16, 3.5, -2, 0}});
    TStaList L;
    L.Add(0, 0, TStaKinds(kStaKindMainPoint));  // straight: station only
    L.Add(50, 0, TStaKinds(kStaKindMainPoint)); // arc of radius 200
    L.Add(100, 0, TStaKinds(kStaKindMarked));
    L.Add(120, 0, TStaKinds(kStaKindMarked)); // the drive path misses it
    L.Add(140, 0, TStaKinds(0x1));            // not marked
    TOfkPitchSource src;
    // The callbacks hold L and r by reference, so both must outlive each use of src.
    src.StaList = [&](int a) { return a == 0 ? &L : nullptr; };
    src.LabelPoint = [&](double s, double& X, double& Y, double& Z) {
        // Answering false leaves X, Y and Z unset and means that this station gets no label. The
        // station is compared with a tolerance because it arrives as a double.
        if (std::fabs(s - 120) < 1e-9)
            return false;
        r.OffsetPoint(s, 1.75, X, Y);
        Z = StepRoute::CentreHeight(s);
        return true;
    };
    src.RailCurveText = [](double) { return std::string(" / C=50 / S=5"); }; // a road route ignores it
    std::unique_ptr<TKel3DModel_OfkPitch> lines;
    std::unique_ptr<TKel3DModel_OfkPitch_Param> texts;
    MakeOfkPitch(r.route, lines, texts, nullptr, src, opLines | opTexts);
    ASSERT_TRUE(lines && texts);
    EXPECT_EQ(lines->ModelType(), TModelType::mtPolyline);
    EXPECT_EQ(texts->ModelType(), TModelType::mtText);
    EXPECT_EQ(texts->GetBaseTColor(0), src.SyuColor);
    EXPECT_EQ(texts->GetBaseTColor(3), src.TextColor);
    // Stations 0, 50, 100 and 120 have an outline. The missing label point at 120 costs the label
    // but not the line.
    EXPECT_EQ(lines->PolyList(0).size() + lines->PolyList(1).size(), 4u);

    const auto& t = texts->TextList(3);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].szStr, "0");
    // The curve text joins the station at the main point where the arc starts; the merely marked
    // station 100 shows its station alone.
    EXPECT_EQ(t[1].szStr, "50 / R=200");
    EXPECT_EQ(t[2].szStr, "100");
    const TPointX p = test::PlanVertex(*texts, t[2].VertexIdx);
    double ex = 0, ey = 0;
    r.OffsetPoint(100, 1.75, ex, ey);
    EXPECT_NEAR(p.dX, ex, 1e-9);
    EXPECT_NEAR(p.dY, ey, 1e-9);
    // The height is the one LabelPoint gave. No crossfall is taken off for the offset of 1.75,
    // which would make it 0.035 lower.
    EXPECT_NEAR(p.dZ, 11.0, 1e-9);

    // Labels only: the line model is left alone.
    std::unique_ptr<TKel3DModel_OfkPitch_Param> texts2;
    // The line model is already filled, so lines built a second time would show as a changed
    // count.
    const std::size_t before = lines->PolyList(1).size();
    MakeOfkPitch(r.route, lines, texts2, nullptr, src, opTexts);
    EXPECT_EQ(lines->PolyList(1).size(), before);
    EXPECT_EQ(texts2->TextList(3).size(), 3u);
}

// The row that starts at the station decides the text: curve 3 gives A= from para, 2 gives R= from
// sr, 5 gives TCL= from len, and 9 gives nothing. Signs are dropped, so -250.5 reads as 250.5.
TEST(PitchLines, CurveTextsByElementKind) {
    TTeskSYU_DATA rows[4] = {};
    rows[0].sta = 0, rows[0].curve = 3, rows[0].para = -80, rows[0].len = 40;
    rows[1].sta = 40, rows[1].curve = 2, rows[1].sr = -250.5;
    rows[2].sta = 90, rows[2].curve = 5, rows[2].len = 30.25;
    rows[3].sta = 120, rows[3].curve = 9, rows[3].len = 12;
    TTeskSYU syu{};
    syu.nn = 4;
    syu.data = rows;
    EXPECT_EQ(PitchCurveText(syu, 0, {}), "A=80");
    EXPECT_EQ(PitchCurveText(syu, 40, {}), "R=250.5");
    // PitchCurveText itself appends the rail text whenever a callback is given; leaving it out for
    // a road route happens in MakeOfkPitch.
    EXPECT_EQ(PitchCurveText(syu, 40, [](double) { return std::string(" / C=50 / S=5"); }),
              "R=250.5 / C=50 / S=5");
    EXPECT_EQ(PitchCurveText(syu, 90, {}), "TCL=30.25");
    EXPECT_EQ(PitchCurveText(syu, 120, {}), "");
    // Station 60 lies within the row from 40 to 90, but the text belongs to the row's first
    // station.
    EXPECT_EQ(PitchCurveText(syu, 60, {}), "");
}

// With a pitch of 20, station 130.25 is 6 whole pitches and 10.25 over, so "6+10.250". Decimals
// that are not all zero keep their three places. Without an alignment the plain station is
// written.
TEST(PitchLines, StationTextsDropLeadingZerosAndZeroDecimals) {
    TTeskSYU syu{};
    syu.sokpit = 20;
    syu.soksyu1 = esDouro; // pitch number "+" remainder
    syu.esta = 1000;
    EXPECT_EQ(PitchStationText(&syu, 120), "6+0");
    EXPECT_EQ(PitchStationText(&syu, 125), "6+5");
    EXPECT_EQ(PitchStationText(&syu, 130.25), "6+10.250");
    EXPECT_EQ(PitchStationText(&syu, 121.5), "6+1.500");
    EXPECT_EQ(PitchStationText(nullptr, 150), "150");
    EXPECT_EQ(PitchStationText(nullptr, 150.125), "150.125");
}

} // namespace
} // namespace kel
