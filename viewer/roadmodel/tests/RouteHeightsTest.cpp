// Route heights: the height record by station, the section and nose
// heights at offsets, the alignment point with planned height and angle.
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadmodel/tests/RoadRoute.h"

#include "viewer/routecache/TeskAR1.h"
#include "viewer/routecache/tests/NoseFixture.h"

#include "engine/drawing/MakePolyline.h"
#include "engine/rail/RailList.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkData.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

using test::Comp;
using test::RoadFixture;

// Wraps a pointer in a shared_ptr whose deleter does nothing, so the route can hold an alignment
// it doesn't own. The pointee must outlive every copy of the result.
std::shared_ptr<TTeskSYU> Borrow(TTeskSYU* s) {
    return std::shared_ptr<TTeskSYU>(s, [](TTeskSYU*) {});
}

using test::RoadRoute;

TEST(RouteHeights, SectionHeightsAtOffsets) {
    RoadFixture road(200, 10, 1);
    road.AddArea(0, {{1, 3.5, -2, 0}}, {{1, 3.5, -2, 0}, {16, 2.5, -4, 0}});
    RoadRoute r(road);
    // The record is built for station 100 but carries blocks, not a height. The same record is
    // therefore used at station 50 further down, where the grade gives 10.5 instead of 11.0.
    const TRDCalcHeightRec rec = r.route.MakeCalcHeightRec_Sta(100);
    ASSERT_EQ(rec.Mode, TRDCalcHMode::chARA);
    EXPECT_EQ(rec.lpOfk, r.route.CurOfkBlock());
    EXPECT_EQ(rec.lpJsf, r.route.CurJsfBlock());
    // Centre 11.0; offsets to the right positive (the lane falls 2 %, the
    // shoulder 4 %).
    const double dd[3] = {0, 2, 5};
    double cSta[3], cDD[3], chh[3];
    r.route.RouteCalcH_Ex2(rec, 100, dd, 3, cSta, cDD, chh);
    // Offset 2 stays in the lane: 2 * 0.02 = 0.04 down. Offset 5 crosses the whole 3.5 m lane
    // (0.07) and then 1.5 m of shoulder at 4 % (0.06), giving 10.87.
    const double want[3] = {11.0, 11.0 - 0.04, 11.0 - 0.07 - 0.06};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(chh[i], want[i], 1e-9) << i;
        // In chARA mode the station and offset come back exactly as given, since nothing is
        // projected. Nose mode differs, as a later test shows.
        EXPECT_EQ(cSta[i], 100);
        EXPECT_EQ(cDD[i], dd[i]);
    }
    EXPECT_NEAR(r.route.RouteCalcH(rec, 50, 0), 10.5, 1e-9);
    double s = 0, d = 0;
    EXPECT_NEAR(r.route.RouteCalcH_Ex(rec, 50, 2, s, d), 10.5 - 0.04, 1e-9);
    EXPECT_EQ(s, 50);
    EXPECT_EQ(d, 2);
    // The left lane rises 2 % towards its edge (a signed width of -3.5).
    EXPECT_NEAR(r.route.RouteCalcH(rec, 50, -3.5), 10.5 + 0.07, 1e-9);
}

// Tells two cases apart: a count of 0 leaves the output arrays untouched, while a section that
// can't be evaluated overwrites them with zeros.
TEST(RouteHeights, NoOffsetsWriteNothingAndAFailedSectionWritesZeros) {
    RoadFixture road(200, 10, 1);
    road.AddArea(0, {{1, 3.5, -2, 0}}, {{1, 3.5, -2, 0}});
    RoadRoute r(road);
    TRDCalcHeightRec rec = r.route.MakeCalcHeightRec(TRDCalcHMode::chARA, 0);
    // The outputs start at 7, a value neither case produces, so an untouched element differs from
    // one set to zero.
    double dd[1] = {1}, cSta[1] = {7}, cDD[1] = {7}, chh[1] = {7};
    r.route.RouteCalcH_Ex2(rec, 100, dd, 0, cSta, cDD, chh);
    EXPECT_EQ(chh[0], 7);
    EXPECT_EQ(cSta[0], 7);
    rec.lpOfk = nullptr; // nothing to evaluate
    r.route.RouteCalcH_Ex2(rec, 100, dd, 1, cSta, cDD, chh);
    EXPECT_EQ(chh[0], 0);
    EXPECT_EQ(cSta[0], 0);
    EXPECT_EQ(cDD[0], 0);
    // Forces a value outside the known modes. The mode is rejected with an exception rather than
    // the zeros that the null section block gave above.
    rec.Mode = static_cast<TRDCalcHMode>(7);
    try {
        r.route.RouteCalcH(rec, 100, 0);
        // Reached only if the call returns without throwing, which would otherwise let the test
        // pass unnoticed.
        ADD_FAILURE();
    } catch (const EKelError& e) {
        EXPECT_EQ(std::string(e.what()), "CalcH_Rec.Mode : Unknown Mode");
    }
}

// A ramp route on the nose fixture's ramp with nose 0 valid.
struct RampRoute {
    // Declared before the ramp so that it is destroyed after it: the ramp borrows this fixture's
    // alignment through a deleter that does nothing.
    test::NoseFixture f;
    TRDRouteData ramp;
    RampRoute() {
        // The height data has to be made before AssignTo hands the nose over to the ramp below. A
        // constructor can't use ASSERT_TRUE, which returns on failure, so a failure here is
        // reported and setup goes on.
        EXPECT_TRUE(f.nose.MakeHeiData());
        ramp.SetSyu(Borrow(&f.syuR));
        auto ar1 = std::make_unique<TTeskAR1>();
        ar1->NoseHei[0].Mode = 1;
        ramp.SetNose(std::move(ar1));
        f.nose.AssignTo(ramp.GetCNoseData(0));
        ramp.SetValidNose(0, true);
    }
    TCNoseData& nose() { return ramp.GetCNoseData(0); }
};

TEST(RouteHeights, RecordInsideANoseWithoutRampRulesTakesTheRampBlocks) {
    RampRoute r;
    TNoseData& d = r.nose().DAT;
    // The nose covers ramp stations 0 to 100, so station 50 falls inside it and station 150
    // outside.
    d.dNoseStaR[0] = 0;
    d.dNoseStaR[1] = 100;
    TRDCalcHeightRec rec = r.ramp.MakeCalcHeightRec_Sta(50);
    EXPECT_EQ(rec.Mode, TRDCalcHMode::chARA);
    // The record names the nose even though its mode is chARA; the mode alone doesn't tell whether
    // a station lies in a nose.
    EXPECT_EQ(rec.Nose, &r.nose());
    EXPECT_EQ(rec.lpJsf, r.nose().JsfR);
    EXPECT_EQ(rec.lpOfk, r.nose().OfkR());
    // With ramp height rules the nose's surface.
    r.ramp.Nose()->AR1HDATA.NOSEH[0].mode1 = 2;
    rec = r.ramp.MakeCalcHeightRec_Sta(50);
    EXPECT_EQ(rec.Mode, TRDCalcHMode::chNose);
    EXPECT_EQ(rec.Nose, &r.nose());
    // Outside the nose: the route's own blocks.
    rec = r.ramp.MakeCalcHeightRec_Sta(150);
    EXPECT_EQ(rec.Mode, TRDCalcHMode::chARA);
    EXPECT_EQ(rec.Nose, nullptr);
}

// In chNose mode the inputs are a station and offsets on the ramp, while the returned pairs are
// stations and offsets on the main line. The heights must equal the nose's own Calch at those
// returned pairs.
TEST(RouteHeights, NoseHeightsAreTheNoseSurfaceAtTheProjectedPoint) {
    RampRoute r;
    TNoseData& d = r.nose().DAT;
    d.dNoseSta[0] = 100;
    d.dNoseSta[1] = 200;
    TRDCalcHeightRec rec;
    rec.Mode = TRDCalcHMode::chNose;
    rec.Nose = &r.nose();
    // The ramp runs from (100, 6) at angle th off the main line along X.
    const double th = r.f.th;
    for (double s : {10.0, 40.0, 80.0}) {
        const double dd[3] = {0, 1.5, -1.5};
        double cSta[3], cDD[3], chh[3];
        r.ramp.RouteCalcH_Ex2(rec, s, dd, 3, cSta, cDD, chh);
        // The ramp point at distance s in main line coordinates: at s = 40 it is (100 + 40 cos th,
        // 6 + 40 sin th). As the main line runs along X, these are its station and its distance to
        // the side.
        const double cx = 100 + s * std::cos(th), cy = 6 + s * std::sin(th);
        EXPECT_NEAR(cSta[0], cx, 1e-6) << s;
        // Compared without its sign, so the test fixes the distance from the main line but not
        // which side counts as positive.
        EXPECT_NEAR(std::fabs(cDD[0]), cy, 1e-6) << s;
        // The two offsets lie on opposite normals of the ramp.
        const double px = 1.5 * std::sin(th), py = 1.5 * std::cos(th);
        // Finds from the first result which normal a positive offset took; the checks below then
        // require the matching Y shift and the opposite normal for the negative offset.
        const bool firstLeft = std::fabs(cSta[1] - (cx - px)) < 1e-6;
        EXPECT_NEAR(cSta[1], firstLeft ? cx - px : cx + px, 1e-6);
        EXPECT_NEAR(std::fabs(cDD[1]), firstLeft ? cy + py : cy - py, 1e-6);
        EXPECT_NEAR(cSta[2], firstLeft ? cx + px : cx - px, 1e-6);
        EXPECT_NEAR(std::fabs(cDD[2]), firstLeft ? cy - py : cy + py, 1e-6);
        for (int i = 0; i < 3; ++i) {
            double h = 0;
            r.nose().Calch(cSta[i], cDD[i], h);
            EXPECT_DOUBLE_EQ(chh[i], h) << s << " " << i;
        }
    }
    // Given on the main line: the nose surface at that station and offset.
    rec.Mode = TRDCalcHMode::chTp;
    double h = 0;
    r.nose().Calch(150, 5, h);
    // In chTp mode station 150 and offset 5 go to the nose surface as they are, without projection
    // from the ramp.
    EXPECT_DOUBLE_EQ(r.ramp.RouteCalcH(rec, 150, 5), h);
}

TEST(RouteHeights, AlignmentPointWithPlannedHeightAndAngle) {
    RoadFixture road(200, 10, 100); // a 100 % grade
    road.AddArea(0, {{1, 3.5, -2, 0}}, {{1, 3.5, -2, 0}});
    RoadRoute r(road);
    double x, y, z, h, v;
    // A station before the start is held at the start: x is 0 and the height is the initial 10,
    // not 10 - 20. The angle is atan(1), a quarter of pi, for the 100 % grade.
    r.route.RouteJsfXyd(-20, x, y, z, h, v);
    EXPECT_NEAR(x, 0, 1e-9);
    EXPECT_NEAR(z, 10, 1e-9);
    EXPECT_NEAR(v, M_PI / 4, 1e-12);
    r.route.RouteJsfXyd(1.5, x, y, z, h, v);
    EXPECT_NEAR(x, 1.5, 1e-9);
    EXPECT_NEAR(z, 11.5, 1e-9);
    r.route.SetJsfIdx(3); // no such profile block
    // Without a profile block the plan position is still found; just the height and the vertical
    // angle fall to zero.
    r.route.RouteJsfXyd(50, x, y, z, h, v);
    EXPECT_NEAR(x, 50, 1e-9);
    EXPECT_EQ(z, 0);
    EXPECT_EQ(v, 0);
    TMakePolyline top, base;
    // Seeds one output with a point, so the check below shows that old content is cleared and not
    // merely that nothing was added.
    top.Points().push_back(TPointX(1, 2, 3));
    r.route.GetTrainClearance(50, top, base);
    EXPECT_TRUE(top.Points().empty());
    EXPECT_TRUE(base.Points().empty());
}

// The slope subsystem's answers, recorded.
class TFakeSlopeSections : public IRDSlopeSectionServices {
public:
    int calls = 0;
    TTeskXYD seen{};
    bool flag = false, answer = true;
    // Adds its point even when the answer is false, so callers must go by the return value and not
    // by whether the polyline has points.
    bool MakeNoriSectionAtXyd(TRDRouteData&, const TTeskXYD& Xyd, TMakePolyline& Poly, bool Flag) override {
        ++calls;
        seen = Xyd;
        flag = Flag;
        Poly.Points().push_back(TPointX(Xyd.xc, Xyd.yc - 5, 1));
        return answer;
    }
};

class TFakeEarthworkRange : public IRDEarthworkSettings {
public:
    bool has = true;
    bool IsHogoInclude(const TRDRouteData&) override { return true; }
    bool ConfigSta(const TRDRouteData&, double& Sta1, double& Sta2) override {
        // Leaves both stations unwritten when there is no range, so the caller has to supply its
        // own values.
        if (!has)
            return false;
        // Well inside the 200 m alignment, so this range can't be mistaken for the whole-alignment
        // fallback.
        Sta1 = 20, Sta2 = 80;
        return true;
    }
};

TEST(RouteHeights, SlopeSectionAtAStationThroughTheSlopeServices) {
    RoadFixture road(200, 10, 1);
    road.AddArea(0, {{1, 3.5, -2, 0}}, {{1, 3.5, -2, 0}});
    RoadRoute r(road);
    TMakePolyline poly;
    EXPECT_FALSE(r.route.CalcNrKdnPolyProc(50, poly)); // no services: no 3D slopes
    EXPECT_TRUE(poly.Points().empty());

    TFakeSlopeSections sections;
    TRDRouteServices sv;
    sv.SlopeSections = &sections;
    r.route.SetServices(&sv);
    ASSERT_TRUE(r.route.CalcNrKdnPolyProc(50, poly));
    EXPECT_EQ(sections.calls, 1);
    EXPECT_TRUE(sections.flag);
    // The road runs along X from 0: station 50 is the point (50, 0).
    EXPECT_NEAR(sections.seen.sta, 50, 1e-9);
    EXPECT_NEAR(sections.seen.xc, 50, 1e-9);
    EXPECT_NEAR(sections.seen.yc, 0, 1e-9);
    ASSERT_EQ(poly.Count(), 1);
    sections.answer = false;
    // The service's refusal is passed on as the route's own result. This is also the second
    // counted call.
    EXPECT_FALSE(r.route.CalcNrKdnPolyProc(60, poly));

    // Without an alignment the slopes are not asked.
    TRDRouteData bare;
    bare.SetServices(&sv);
    EXPECT_FALSE(bare.CalcNrKdnPolyProc(50, poly));
    // Still 2, from stations 50 and 60: the route without an alignment returned before reaching
    // the service.
    EXPECT_EQ(sections.calls, 2);
}

TEST(RouteHeights, EarthworkStationRangeOrTheWholeAlignment) {
    RoadFixture road(200, 10, 1);
    road.AddArea(0, {{1, 3.5, -2, 0}}, {{1, 3.5, -2, 0}});
    RoadRoute r(road);
    // Neither value is an end of the alignment, so the checks show that both were written.
    double a = -1, b = -1;
    r.route.OdnConfigSta(a, b);
    EXPECT_EQ(a, r.route.ssta());
    EXPECT_EQ(b, r.route.esta());
    EXPECT_NEAR(b - a, 200, 1e-9);
    TFakeEarthworkRange ew;
    TRDRouteServices sv;
    sv.Earthwork = &ew;
    r.route.SetServices(&sv);
    r.route.OdnConfigSta(a, b);
    EXPECT_EQ(a, 20);
    EXPECT_EQ(b, 80);
    // The service is asked again on each call, so the change takes effect without setting the
    // services anew.
    ew.has = false;
    r.route.OdnConfigSta(a, b);
    EXPECT_EQ(a, r.route.ssta());
    EXPECT_EQ(b, r.route.esta());
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// The route's current railway data item follows RailIdx over its rail list.
TEST(RouteRailData, CurrentItem) {
    RoadFixture road(200, 10, 1);
    RoadRoute r(road);
    EXPECT_EQ(r.route.CurRailData(), nullptr);
    auto rail = std::make_unique<TRailList>(false);
    rail->Add(false);
    rail->SetName(0, "上り");
    rail->Add(false);
    rail->SetName(1, "下り");
    r.route.SetRail(std::move(rail));
    // No index has been set yet, so the first item is the default.
    EXPECT_EQ(r.route.CurRailData()->Name(), "上り");
    r.route.SetRailIdx(1);
    ASSERT_NE(r.route.CurRailData(), nullptr);
    EXPECT_EQ(r.route.CurRailData()->Name(), "下り");
    EXPECT_EQ(r.route.Rail()->Count(), 2);
    // Equal to the item count, the first index past the end; it gives null, as does -1 below.
    r.route.SetRailIdx(2);
    EXPECT_EQ(r.route.CurRailData(), nullptr);
    r.route.SetRailIdx(-1);
    EXPECT_EQ(r.route.CurRailData(), nullptr);
    r.route.SetRail(std::make_unique<TRailList>(false));
    // The index is still -1 here. Back at 0, the null result comes from the empty list and not
    // from a negative index.
    r.route.SetRailIdx(0);
    EXPECT_EQ(r.route.CurRailData(), nullptr);
}

} // namespace
} // namespace kel
