// The clearance and structure data of each route read from its .CLM and
// .AST, the rest passed on; the bridge and tunnel ranges of a route.
#include "viewer/structures/ClmDataReaders.h"
#include "viewer/structures/CstServices.h"

#include "core/values/StaRange.h"

#include "viewer/roadmodel/RDRouteData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kel {
namespace {

// Checks that per-route clearance and structure data are kept in a layer which also hands the
// calls on to the next reader. The stub here only counts calls and returns fixed answers, so a
// counter that rises proves the layer forwarded the call. Each test first saves a data file, loads
// it through the layer under a route object, and then looks the data up by that same object. The
// second test also feeds the loaded structures to the range service.
class CountingReaders : public IRDDesignDataReaders {
public:
    int structures = 0, clearances = 0, norimen = 0, odn = 0, forgotten = 0;
    void LoadStructures(TRDRouteData&, const std::string&) override { ++structures; }
    void LoadClearances(TRDRouteData&, const std::string&) override { ++clearances; }
    bool LoadOdnData(TRDRouteData&, const std::string&, const std::string&, bool& h) override {
        ++odn;
        h = true;
        return true;
    }
    void LoadNorimen3D(TRDRouteData&, const std::string&, bool) override { ++norimen; }
    void Forget(const TRDRouteData&) noexcept override { ++forgotten; }
};

TEST(ClmDataReaders, ReadsEachRoutesFileAndPassesTheRestOn) {
    const auto dir = std::filesystem::temp_directory_path() / ("clmreaders-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left, as a failed ASSERT
    // returns before the removal at the end.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string ara = (dir / "R1.ARA").string();
    {
        TCLMData d;
        d.ResetData(2, 0, 3);
        d.SetEnabled(true);
        ASSERT_TRUE(d.SaveToFile(ara));
    }
    CountingReaders next;
    // The address of next is handed over, so next is declared first and is destroyed after
    // readers.
    TClmDataReaders readers(&next);
    TRDRouteData a, b, c;
    EXPECT_EQ(readers.Data(a), nullptr);
    readers.LoadClearances(a, ara);
    ASSERT_NE(readers.Data(a), nullptr);
    EXPECT_TRUE(readers.Data(a)->Enabled());
    EXPECT_EQ(readers.Data(a)->DIMList().Count(), 3);
    // No file: cleared data.
    readers.LoadClearances(b, (dir / "R2.ARA").string());
    ASSERT_NE(readers.Data(b), nullptr);
    EXPECT_EQ(readers.Data(b)->DIMList().Count(), 0);
    // A damaged file: cleared as well, not half read.
    std::ofstream(dir / "R3.CLM", std::ios::binary) << std::string(300, '\x01');
    readers.LoadClearances(c, (dir / "R3.ARA").string());
    EXPECT_EQ(readers.Data(c)->DIMList().Count(), 0);
    EXPECT_FALSE(readers.Data(c)->Enabled());
    EXPECT_EQ(next.clearances, 3);
    bool hogo = false;
    EXPECT_TRUE(readers.LoadOdnData(a, ara, "P", hogo));
    // The stub sets this flag, so true here means the reference went through to it.
    EXPECT_TRUE(hogo);
    readers.LoadStructures(a, ara);
    readers.LoadNorimen3D(a, ara, true);
    EXPECT_EQ(next.structures + next.norimen + next.odn, 3);
    readers.Forget(a);
    EXPECT_EQ(readers.Data(a), nullptr);
    EXPECT_EQ(next.forgotten, 1);
    // Three routes were loaded and one forgotten; the missing and the damaged file still hold an
    // entry each.
    EXPECT_EQ(readers.Count(), 2u);
    std::filesystem::remove_all(dir);
}

TEST(ClmDataReaders, StructuresOfEachRouteAndTheirRanges) {
    const auto dir = std::filesystem::temp_directory_path() / ("astreaders-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string ara = (dir / "R1.ARA").string();
    {
        TCESData d;
        TCEBrdData& b = d.BrdList().GetItems(d.BrdList().Add("B"));
        b.SetdSta1(100);
        b.SetdSta2(200);
        b.InitData(true, 0);
        TCETnlData& t = d.TnlList().GetItems(d.TnlList().Add("T"));
        t.SetdSta1(500);
        t.SetdSta2(800);
        // A box between the bridge and the tunnel: the ranges below must come out as two, without
        // 300 to 310.
        TCEBoxData& x = d.BoxList().GetItems(d.BoxList().Add("X"));
        x.SetdSta1(300);
        x.SetdSta2(310);
        ASSERT_TRUE(d.SaveToFile(ara));
    }
    CountingReaders next;
    TClmDataReaders readers(&next);
    TCstStructureServices services(readers);
    TRDRouteData a, b;
    TStaRange none;
    // Asked before anything is loaded for the route, the service adds no range.
    services.BridgeTunnelRanges(a, none);
    EXPECT_EQ(none.Count(), 0);
    readers.LoadStructures(a, ara);
    readers.LoadStructures(b, (dir / "R2.ARA").string());
    EXPECT_EQ(next.structures, 2);
    ASSERT_NE(readers.CesData(a), nullptr);
    EXPECT_EQ(readers.CesData(a)->BridgeCount(), 1);
    // A bridge from 100 to 200 with piers every 20 m.
    const TCEBrdPierList& piers = readers.CesData(a)->BrdList().GetItems(0).PierList();
    ASSERT_EQ(piers.Count(), 6);
    for (int i = 0; i < piers.Count(); ++i)
        EXPECT_EQ(piers.GetItems(i).dSta(), 100 + 20 * i);
    // R2 has no file, yet the route gets an empty structure set, not null.
    ASSERT_NE(readers.CesData(b), nullptr);
    EXPECT_EQ(readers.CesData(b)->TnlCount(), 0);
    TStaRange r;
    services.BridgeTunnelRanges(a, r);
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r[0].ssta(), 100);
    EXPECT_EQ(r[0].esta(), 200);
    EXPECT_EQ(r[1].ssta(), 500);
    EXPECT_EQ(r[1].esta(), 800);
    readers.Forget(a);
    EXPECT_EQ(readers.CesData(a), nullptr);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kel
