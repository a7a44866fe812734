// The route's 3D slope settings read by the design-data readers, and what
// the route data and the scene ask of its layers.
#include "viewer/slopegen/Norimen3DReaders.h"

#include "core/values/StaList.h"
#include "core/values/StaRange.h"
#include "engine/drawing/PolylineList.h"
#include "engine/roaddata/NinData.h"
#include "engine/roaddata/Tesksk20.h"
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/slopegen/OrvODNNorimen20.h"
#include "viewer/slopegen/tests/NorimenFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace kel {
namespace {

// Stands in for the readers behind TNorimen3DReaders and counts what reaches it, so the test can
// tell calls that are passed on from calls that are answered in front.
class CountingReaders : public IRDDesignDataReaders {
public:
    void LoadStructures(TRDRouteData&, const std::string&) override { ++structures; }
    void LoadClearances(TRDRouteData&, const std::string&) override { ++clearances; }
    // Sets h and returns true, so a caller that starts with false can see that both the result and
    // the out-parameter came through from here.
    bool LoadOdnData(TRDRouteData&, const std::string&, const std::string&, bool& h) override {
        h = true;
        return true;
    }
    void LoadNorimen3D(TRDRouteData&, const std::string&, bool) override { ++norimen; }
    void Forget(const TRDRouteData&) noexcept override { ++forgotten; }
    int structures = 0, clearances = 0, norimen = 0, forgotten = 0;
};

TEST(Norimen3DReaders, ReadsTheRouteResultFileAndAnswersForItsLayers) {
    // Declared first so the project library stays installed until the lists and readers below are
    // destroyed; BuildRoute refers to files that only this scope makes known.
    test::TProjectScope project;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("n3dreaders_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string ara = (dir / "R.ARA").string();
    TOrvODNnorimenList saved;
    test::BuildRoute(saved);
    // A recognisable value: it comes back below as LPit, which shows that the settings were read
    // from the file.
    saved.ConfigInfo().FLPit = 12;
    ASSERT_TRUE(saved.SaveToFile(ara));

    // readers is given a pointer to next, so next is declared first and destroyed last.
    CountingReaders next;
    TNorimen3DReaders readers(&next);
    TRDRouteData a, b;
    EXPECT_EQ(readers.Norimen3D(a), nullptr);
    EXPECT_EQ(readers.SideCount(a), 0);
    readers.LoadNorimen3D(a, ara, true);
    ASSERT_NE(readers.Norimen3D(a), nullptr);
    // The slope settings are handled by readers itself and not passed on.
    EXPECT_EQ(next.norimen, 0);
    EXPECT_EQ(readers.SideCount(a), 2);
    // BuildLayers adds three layers per earth kind: shoulder, slope tier and berm. Index 2 is
    // therefore the berm, which it numbers 1.
    ASSERT_EQ(readers.LayerCount(a, 1, 1), 3);
    TNrKdnType kind = nkNone;
    int num = -1;
    ASSERT_TRUE(readers.LayerKind(a, 1, 1, 2, kind, num));
    EXPECT_EQ(kind, nkKdn);
    EXPECT_EQ(num, 1);
    // Index 3 is one past the last layer and side 2 one past the last side; both are refused by
    // the return value.
    EXPECT_FALSE(readers.LayerKind(a, 1, 1, 3, kind, num));
    EXPECT_FALSE(readers.LayerKind(a, 2, 0, 0, kind, num));
    TPolylineList outline;
    EXPECT_TRUE(readers.LayerOutline(a, 0, 0, 1, outline));
    EXPECT_GT(outline.Count(), 0);
    TPolylineList faces;
    std::vector<int> earth, koubai;
    // The fill tier falls outward (0.5 per metre): fill, an ordinary slope.
    ASSERT_TRUE(readers.LayerFaces(a, 0, 0, 1, 1.0, 25.0, faces, earth, koubai));
    // The kinds run parallel to the faces, so earth[i] belongs to faces[i].
    ASSERT_EQ(faces.Count(), static_cast<int>(earth.size()));
    EXPECT_EQ(earth[0], mkMori);
    EXPECT_EQ(koubai[0], 0);
    // The cut tier rises outward.
    ASSERT_TRUE(readers.LayerFaces(a, 0, 1, 1, 1.0, 25.0, faces, earth, koubai));
    // With a Drop of -0.5 the tier runs from 2 m to 5 m outside the edge and from 1.0 to 2.5 above
    // it; fill has the same heights below the edge.
    EXPECT_EQ(earth[0], mkKiri);
    TSk20SyuPit_Rec pit;
    ASSERT_TRUE(readers.Pitches(a, pit));
    EXPECT_DOUBLE_EQ(pit.LPit, 12);
    EXPECT_FALSE(readers.Pitches(b, pit));
    TStaRange range;
    readers.EarthRange(a, 0, 0, range);
    EXPECT_GT(range.Count(), 0);

    // Not in 3D-plan mode: reset to two default sides, the file not read.
    readers.LoadNorimen3D(a, ara, false);
    EXPECT_EQ(readers.SideCount(a), 2);
    EXPECT_EQ(readers.LayerCount(a, 0, 0), 0);
    // A route without a result file gets the defaults.
    readers.LoadNorimen3D(b, (dir / "none.ARA").string(), true);
    EXPECT_EQ(readers.SideCount(b), 2);
    EXPECT_EQ(readers.LayerCount(b, 0, 0), 0);
    // One entry per route: loading a again replaced its data instead of adding a third entry.
    EXPECT_EQ(readers.Count(), 2u);

    readers.LoadStructures(a, ara);
    readers.LoadClearances(a, ara);
    bool hogo = false;
    EXPECT_TRUE(readers.LoadOdnData(a, ara, "P", hogo));
    EXPECT_TRUE(hogo);
    EXPECT_EQ(next.structures + next.clearances, 2);
    // Forgetting drops the route's own entry and also tells the next readers.
    readers.Forget(a);
    EXPECT_EQ(readers.Norimen3D(a), nullptr);
    EXPECT_EQ(next.forgotten, 1);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// A straight alignment 0..400.
struct StraightRoute {
    StraightRoute() {
        rows[0].sta = 0;
        rows[0].len = 400;
        rows[0].curve = 1;
        rows[1].sta = 400;
        rows[1].curve = 65535;
        // Must come before the assignments below, which it would otherwise wipe out.
        std::memset(&syu, 0, sizeof syu);
        syu.ssta = 0;
        syu.esta = 400;
        syu.nn = 2;
        syu.data = rows;
        // The empty deleter leaves syu owned by this object. The route points into its own
        // fixture, so a copy of the fixture would still refer to the first one's syu and rows.
        route.SetSyu(std::shared_ptr<TTeskSYU>(&syu, [](TTeskSYU*) {}));
        route.FPlotSSta = 0;
        route.FPlotESta = 400;
        route.FPlotOfkPitch = false;
    }
    TTeskSYU_DATA rows[2]{};
    TTeskSYU syu;
    TRDRouteData route;
};

// Kind bits of the station at s, with the top bit added so that a station without kinds still
// differs from 0. Zero thus means that no station lies within 1e-9 of s.
std::uint32_t KindsAt(const TStaList& l, double s) {
    for (int i = 0; i < l.Count(); ++i)
        if (std::fabs(l.Items(i) - s) < 1e-9)
            return l.Kinds(i).Bits | 0x80000000u;
    return 0;
}

// The plan-3D slope mode's stations: the named stations of the block the
// settings name (bit 22) inside the range, the route's extra stations,
// nothing for a reversed range.
TEST(Norimen3DReaders, RoundStationsOfThePlanSlopeMode) {
    test::TProjectScope project;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("n3dround_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string ara = (dir / "R.ARA").string();
    TOrvODNnorimenList saved;
    test::BuildRoute(saved);
    // Block indexes start at 0, so 1 selects block "B" and leaves out the station at 130 in "A".
    saved.ConfigInfo().FNinIndex = 1;
    saved.ConfigInfo().FRPit[0] = 0;
    ASSERT_TRUE(saved.SaveToFile(ara));
    TNorimen3DReaders readers;
    StraightRoute a;
    readers.LoadNorimen3D(a.route, ara, true);
    a.route.NinData().AddBlock("A");
    a.route.NinData().AddData(0, "a", 130);
    a.route.NinData().AddBlock("B");
    // For the range 100 to 200, one station lies inside, one 3e-7 short of the end, and two
    // outside.
    for (double s : {120.25, 199.9999997, 330.5, 50.0})
        a.route.NinData().AddData(1, "b", s);
    // Outside the first range asked for but inside the second, 200 to 300.
    a.route.AddStaList().Add(250, 0, TStaKinds(2048u));

    TStaList l;
    readers.GetRoundSta3(a.route, l, nullptr, nullptr, true, 100, 200);
    ASSERT_GT(l.Count(), 0);
    EXPECT_DOUBLE_EQ(l.Items(0), 100);
    EXPECT_DOUBLE_EQ(l.Items(l.Count() - 1), 200);
    EXPECT_TRUE(KindsAt(l, 120.25) & 4194304u);
    EXPECT_TRUE(KindsAt(l, 200) & 4194304u) << "snapped onto the range end";
    EXPECT_EQ(KindsAt(l, 130), 0u) << "another block";
    EXPECT_EQ(KindsAt(l, 330.5), 0u) << "outside the range";
    EXPECT_EQ(KindsAt(l, 50), 0u);
    // Stations must rise by more than 0.5e-6; keeping both 199.9999997 and 200 would leave a gap
    // of only 3e-7 and fail here.
    for (int i = 1; i < l.Count(); ++i)
        EXPECT_GT(l.Items(i) - l.Items(i - 1), 0.5e-6) << i;
    readers.GetRoundSta3(a.route, l, nullptr, nullptr, true, 200, 300);
    EXPECT_TRUE(KindsAt(l, 250) & 2048u);
    EXPECT_EQ(KindsAt(l, 330.5), 0u);

    // A block index outside the named stations adds none of them.
    readers.Norimen3D(a.route)->ConfigInfo().FNinIndex = 5;
    readers.GetRoundSta3(a.route, l, nullptr, nullptr, true, 100, 200);
    EXPECT_EQ(KindsAt(l, 120.25), 0u);
    readers.GetRoundSta3(a.route, l, nullptr, nullptr, true, 300, 200);
    // l still held the stations of the previous call, so a reversed range has to empty the list,
    // not just add nothing.
    EXPECT_EQ(l.Count(), 0);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kel
