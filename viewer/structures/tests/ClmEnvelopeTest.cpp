// Clearance envelope outlines worked out by hand for simple road surfaces,
// the stretch rule, and the solids written from the stretches.
#include "viewer/structures/ClmEnvelope.h"

#include "platform/sys/KelError.h"
#include "viewer/railmodel/AcisSection.h"
#include "viewer/railmodel/tests/SolidTestUtil.h"
#include "viewer/structures/ClmData.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kel;

namespace {

// A road of half width 3.5 with shoulders to 4, cross slopes in percent
// (positive rising away from the centre line).
TCLMSurface Road(double slopeL, double slopeR) {
    TCLMSurface s;
    const double sl[2] = {slopeL, slopeR};
    for (int i = 0; i < 2; ++i) {
        const double sg = i == 0 ? -1 : 1;
        TCLMSide& d = s.Side[i];
        d.HasSha = d.HasFk = true;
        d.SlopeS = d.SlopeR = sl[i];
        d.R = {TPointX{0, 0, 0}, TPointX{sg * 3.5, 3.5 * sl[i] / 100, 0},
               TPointX{sg * 4, 4 * sl[i] / 100, 0}};
    }
    return s;
}

TCLMDim Dim() {
    TCLMDim d;
    d.InitData(10, 0); // H 4.8, slope 2 %, W1 0.5, H1 0.7, no curbs outside
    return d;
}

void ExpectPoint(const TPointX& p, double x, double y, const char* what) {
    EXPECT_NEAR(p.dX, x, 1e-7) << what;
    EXPECT_NEAR(p.dY, y, 1e-7) << what;
}

// 4.8 above a line of slope 2 %, measured square to it, is 4.8 sqrt(1.0004)
// above it vertically.
const double kLift = 4.8 * std::sqrt(1.0004);

TEST(ClmOutline, CrownedRoadHasAnApexAndVerticalSidesAtTheThreshold) {
    const TCLMOutline o = CalcCLMOutline(Road(-2, -2), Dim());
    ASSERT_TRUE(o.PolyFlg);
    EXPECT_FALSE(o.PolyLRFlg[0] || o.PolyLRFlg[1]);
    ASSERT_EQ(o.Poly2D.Count(), 17);
    const auto& p = o.Poly2D.Points();
    ExpectPoint(p[0], 0, 0, "R0");
    ExpectPoint(p[2], 4, -0.08, "R2");
    ExpectPoint(p[4], 4, -0.08, "C2 (no curb)");
    // The slope equals the threshold: the side stays vertical over C2.
    ExpectPoint(p[5], 4, -0.08 + kLift - 0.7, "C");
    ExpectPoint(p[6], 3.5, -0.07 + kLift, "D");
    ExpectPoint(p[8], 0, kLift, "apex");
    ExpectPoint(p[11], -4, -0.08 + kLift - 0.7, "left C");
    ExpectPoint(p[16], 0, 0, "left R0");
}

TEST(ClmOutline, SteeperSlopeTiltsTheSides) {
    const TCLMOutline o = CalcCLMOutline(Road(-2.5, -2.5), Dim());
    ASSERT_EQ(o.Poly2D.Count(), 17);
    const TPointX C2 = o.Poly2D[4], C = o.Poly2D[5];
    // C lies on the normal through C2 (direction (0.025, 1) normalised).
    const double nx = 0.025, ny = 1;
    EXPECT_NEAR((C.dX - C2.dX) * ny - (C.dY - C2.dY) * nx, 0, 1e-12);
    EXPECT_GT(C.dX, 4);
}

TEST(ClmOutline, OneWaySlopePutsTheApexAboveTheLeftInnerPoint) {
    const TCLMOutline o = CalcCLMOutline(Road(-2, 2), Dim());
    ASSERT_EQ(o.Poly2D.Count(), 17);
    // Both top lines are parallel: R0 left + 4.8 along the left normal,
    // (-sin a, cos a) with tan a = 0.02.
    const double a = std::atan(0.02);
    ExpectPoint(o.Poly2D[8], -4.8 * std::sin(a), 4.8 * std::cos(a), "apex");
}

TEST(ClmOutline, OverlayRaisesTopAndCorners) {
    TCLMDim d = Dim();
    d.SetbOverLay(true);
    const TCLMOutline o = CalcCLMOutline(Road(-2, -2), d);
    const double lift = std::sqrt(1.0004);
    ExpectPoint(o.Poly2D[5], 4, -0.08 + kLift - 0.7 + 0.05 * lift, "C'");
    ExpectPoint(o.Poly2D[6], 3.5, -0.07 + kLift + 0.2 * lift, "D'");
    ExpectPoint(o.Poly2D[8], 0, kLift + 0.2 * lift, "apex");
}

TEST(ClmOutline, MedianGivesTwoSideOutlines) {
    TCLMSurface s = Road(-2, -2);
    for (int i = 0; i < 2; ++i) {
        const double sg = i == 0 ? -1 : 1;
        s.Side[i].Median = i == 1;
        for (auto& r : s.Side[i].R)
            r.dX += sg * 1.5; // a median 3 wide
    }
    const TCLMOutline o = CalcCLMOutline(s, Dim());
    EXPECT_FALSE(o.PolyFlg);
    ASSERT_TRUE(o.PolyLRFlg[0] && o.PolyLRFlg[1]);
    ASSERT_EQ(o.PolyLR2D[0].Count(), 13);
    ASSERT_EQ(o.PolyLR2D[1].Count(), 13);
    // Right side: the outer end first, back along the median end to R0.
    const auto& r = o.PolyLR2D[1].Points();
    ExpectPoint(r[0], 1.5, 0, "R0");
    ExpectPoint(r[12], 1.5, 0, "R0 again");
    ExpectPoint(r[11], 1.5, 0.25, "M1");
    ExpectPoint(r[10], 1.25, 0.25, "M2");
    // Median end, vertical side over M2: C 0.7 below the top line, D 0.5
    // towards the road.
    ExpectPoint(r[9], 1.25, kLift - 0.7 + 0.005, "median C");
    ExpectPoint(r[8], 1.75, kLift - 0.005, "median D");
    // Left side: the median end first.
    const auto& l = o.PolyLR2D[0].Points();
    ExpectPoint(l[1], -1.5, 0.25, "left M1");
    ExpectPoint(l[12], -1.5, 0, "left R0");
}

TEST(ClmOutline, OneSideWithoutCarriagewayKeepsSeventeenPoints) {
    TCLMSurface s = Road(-2, -2);
    s.Side[0].HasSha = s.Side[0].HasFk = false;
    const TCLMOutline o = CalcCLMOutline(s, Dim());
    ASSERT_TRUE(o.PolyFlg);
    ASSERT_EQ(o.Poly2D.Count(), 17);
    EXPECT_EQ(o.Poly2D[8], o.Poly2D[7]); // no apex: the point repeated
    // The side without points starts from the other's inner point.
    EXPECT_EQ(o.Poly2D[16], TPointX(0, 0, 0));
    TCLMSurface none = Road(-2, -2);
    none.Side[0].HasSha = none.Side[1].HasSha = false;
    EXPECT_FALSE(CalcCLMOutline(none, Dim()).PolyFlg);
}

TEST(ClmStretches, InsetBreaksAndTheShortRule) {
    std::vector<double> st;
    for (int i = 0; i <= 10; ++i)
        st.push_back(2.0 * i);
    const auto s = CLMStretches(st, {0, 10, 10.00005, 20});
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], (std::vector<double>{1e-5, 2, 4, 6, 8, 10 - 1e-5}));
    EXPECT_EQ(s[1].front(), 10.00005 + 1e-5);
    EXPECT_EQ(s[1].size(), 6u);
    EXPECT_EQ(CLMStretches(st, {0, 0.00013}).size(), 1u);
    EXPECT_TRUE(CLMStretches(st, {0, 0.00011}).empty());
    EXPECT_TRUE(CLMStretches(st, {5, 5}).empty());
    EXPECT_EQ(CopyStaRange({3, 1, 2, 2.0000001, 9}, 1, 3), (std::vector<double>{1, 2, 3}));
}

// Stations along +X (north), the road surface of the station given.
TCLMStationProc Along(std::function<TCLMSurface(double)> surface) {
    return [surface](double sta, TCLMStation& st) {
        st.X = sta;
        st.Y = 0;
        st.Dir = 0;
        st.Area = 0;
        st.Surface = surface(sta);
        return true;
    };
}

TCLMData OneSet() {
    TCLMData d;
    d.ResetData(10, 0, 1);
    return d;
}

TEST(ClmSolids, AStretchWhoseApexCaseChangesKeepsItsSolid) {
    TCLM3D item;
    MakeCLM3D({0, 2, 4}, OneSet(), Along([](double sta) {
                  TCLMSurface s = Road(-2, -2);
                  if (sta > 1)
                      s.Side[0].HasSha = s.Side[0].HasFk = false;
                  return s;
              }),
              item);
    ASSERT_TRUE(item.PolyListFlg());
    ASSERT_EQ(item.PolyList().Count(), 3);
    // Placed: offsets to the east (Y), elevations to Z.
    EXPECT_NEAR(item.PolyList()[0][2].dY, 4, 1e-12);
    EXPECT_NEAR(item.PolyList()[0][2].dZ, -0.08, 1e-12);
    EXPECT_NEAR(item.PolyList()[2][2].dX, 4, 1e-12);
    TCLM3DList list;
    list.GetItems(list.Add()).Assign(item);
    TZimAcisSection acis;
    ASSERT_NO_THROW(PlotCLMAcis(acis, list, 5));
    ASSERT_EQ(acis.BodyCount(), 1);
    EXPECT_EQ(acis.BodyList()[0].BodyName(), "道路建築限界(00)");
    EXPECT_EQ(acis.BodyAttr(0), 16);
    EXPECT_EQ(acis.BodyFaceColor(0, 0), 5);
    // The sections are handed back as they were.
    EXPECT_NEAR(item.PolyList()[0][2].dY, 4, 1e-12);
    EXPECT_NEAR(list.GetItems(0).PolyList()[0][2].dY, 4, 1e-12);
}

TEST(ClmSolids, NamesAndAttributesRepeatEverySixteenStretches) {
    TCLM3DList list;
    std::vector<double> breaks;
    for (int i = 0; i <= 17; ++i)
        breaks.push_back(10.0 * i);
    std::vector<double> st;
    for (int i = 0; i <= 85; ++i)
        st.push_back(2.0 * i);
    MakeCLM3DList(st, breaks, OneSet(), Along([](double) { return Road(-2, -2); }), list);
    ASSERT_EQ(list.Count(), 17);
    TZimAcisSection acis;
    PlotCLMAcis(acis, list, 3);
    ASSERT_EQ(acis.BodyCount(), 17);
    EXPECT_EQ(acis.BodyList()[3].BodyName(), "道路建築限界(03)");
    EXPECT_EQ(acis.BodyAttr(3), 3 * 65536 + 16);
    EXPECT_EQ(acis.BodyList()[16].BodyName(), "道路建築限界(16)");
    EXPECT_EQ(acis.BodyAttr(16), 16);
    ReplotCLMAcis(acis, list, 3);
    ASSERT_EQ(acis.BodyCount(), 17);
    EXPECT_EQ(acis.BodyAttr(3), 0);
    // Per-side bodies of a road with a median.
    TCLM3DList lr;
    MakeCLM3DList({0, 5, 10}, {0, 10}, OneSet(), Along([](double) {
                      TCLMSurface s = Road(-2, -2);
                      s.Side[0].Median = true;
                      return s;
                  }),
                  lr);
    TZimAcisSection two;
    PlotCLMAcis(two, lr, 3);
    ASSERT_EQ(two.BodyCount(), 2);
    EXPECT_EQ(two.BodyList()[0].BodyName(), "道路建築限界-左断面(00)");
    EXPECT_EQ(two.BodyList()[1].BodyName(), "道路建築限界-右断面(00)");
    EXPECT_EQ(two.BodyAttr(1), 17);
    // No dimension set: nothing; an area without a set: the list's error.
    TCLM3DList none;
    MakeCLM3DList(st, breaks, TCLMData{}, Along([](double) { return Road(-2, -2); }), none);
    EXPECT_EQ(none.Count(), 0);
    TCLM3D bad;
    EXPECT_THROW(MakeCLM3D(
                     {0, 2}, OneSet(),
                     [](double sta, TCLMStation& s) {
                         s.X = sta;
                         s.Area = 1;
                         s.Surface = Road(-2, -2);
                         return true;
                     },
                     bad),
                 EListError);
}

} // namespace

namespace {

TEST(ClmSolids, EnvelopeVolumeAndAnIndependentReader) {
    TCLM3DList list;
    MakeCLM3DList({0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}, {0, 20}, OneSet(),
                  Along([](double) { return Road(-2, -2); }), list);
    TZimAcisSection acis;
    PlotCLMAcis(acis, list, 3);
    ASSERT_EQ(acis.BodyCount(), 1);
    EXPECT_TRUE(BodyIsClosed(acis, 0));
    // The outline: the road band of height L over 2 x 3.5, the corner cuts
    // from L to L - 0.7 over 0.5 on each side: 8 L - 0.35, swept over the
    // stretch inset by 1e-5 at both ends.
    EXPECT_NEAR(std::fabs(BodyVolume(acis, 0)), (8 * kLift - 0.35) * (20 - 2e-5), 1e-7);
    if (!HaveSatReader())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    const auto dir = TempDir("clmsat");
    const std::string path = (dir / "clm.sat").string();
    acis.SaveToFile(path);
    // The reader script of the solid-model tests, beside this module.
    const auto viewerDir = std::filesystem::path(KEL_TEST_DATA_DIR).parent_path().parent_path().parent_path();
    const TSatReadBack r = ReadSatBack(path, (viewerDir / "railmodel" / "tests" / "data").string());
    ASSERT_EQ(r.bodies, 1) << r.raw;
    ASSERT_EQ(r.meshes.size(), 1u);
    EXPECT_EQ(r.meshes[0].faces, acis.BodyFaceCount(0));
    std::filesystem::remove_all(dir);
}

} // namespace
