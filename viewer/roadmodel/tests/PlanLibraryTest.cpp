#include "viewer/roadmodel/PlanLibrary.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kel {
namespace {

namespace fs = std::filesystem;

// The binding holds one process-wide handle: the cases run in this order.
class PlanLibrary : public ::testing::Test {
protected:
    static std::string WritePlan(const std::string& name, const std::string& text) {
        const fs::path p = fs::temp_directory_path() / ("d40plan_" + std::to_string(::getpid()) + name);
        std::ofstream(p) << text;
        return p.string();
    }
};

TEST_F(PlanLibrary, ANilInterfaceNeitherLoadsNorRaisesAndAMissingFileIsNamed) {
    SetPlanLibraryFolder((fs::temp_directory_path() / "d40-no-such-folder").string());
    pln::IPlanInterfaceBase* none = nullptr;
    EXPECT_NO_THROW(FreePlanArgInterface(none));
    EXPECT_EQ(PlanLibraryLoadCount(), 0);
    EXPECT_FALSE(LoadPlanLibrary(false));
    try {
        CreatePlanArgInterface(none, "x.json");
        FAIL();
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "libkelplan.soが見つかりません");
    }
    EXPECT_EQ(none, nullptr);
}

TEST_F(PlanLibrary, LoadsOnceAndListsTheRoutesOfBothGroupsSkippingNilOnes) {
    SetPlanLibraryFolder(KEL_PLAN_LIB_DIR);
    const std::string plan = WritePlan("a.json", R"({
      "groups": [[{"file": "C:/data/Main.AWR", "visible": true, "ofk": 2, "jsf": 1, "cache": 11},
                  null,
                  {"file": "C:/data/Ramp.AWR", "visible": false, "ofk": 0, "jsf": 3, "cache": 12}],
                 [{"file": "C:/data/Other.AWR", "cache": 13}]],
      "dataFile": "C:/data/plan.dat",
      "rvin": [{"name": "交差点1", "centre": [1, 2, 3],
                "routes": [{"id": 4, "name": "右折", "in": "Main", "out": "Ramp", "inSkhk": 1,
                            "points": [[0, 0, 0], [10, 0, 1]], "stops": [5]}]}]})");
    pln::IPlanInterfaceBase* a = nullptr;
    pln::IPlanInterfaceBase* b = nullptr;
    CreatePlanArgInterface(a, plan);
    CreatePlanArgInterface(b, plan);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PlanLibraryLoadCount(), 1);

    TPlnRouteInfoList L;
    EXPECT_EQ(L.MakeRouteInfo(a), 0);
    ASSERT_EQ(L.Count(), 3) << "the nil route adds no copy of the one before";
    EXPECT_EQ(L.Items(0).FileName, "C:/data/Main.AWR");
    EXPECT_EQ(L.Items(0).OfkIndex, 2);
    EXPECT_EQ(L.Items(1).FileName, "C:/data/Ramp.AWR");
    EXPECT_FALSE(L.Items(1).Visible);
    EXPECT_EQ(L.Items(1).JsfIndex, 3);
    EXPECT_EQ(L.Items(2).CacheID, 13);
    EXPECT_EQ(L.Items(2).OfkIndex, 0) << "a fresh record per route";
    EXPECT_EQ(L.IndexOfName("c:/DATA/ramp.awr"), 1);
    EXPECT_EQ(L.IndexOfName("c:/data/none.awr"), -1);
    EXPECT_EQ(TPlnRouteInfoList().IndexOfName("x"), -1);

    std::u16string data;
    std::vector<pln::IDriveRouteRvin*> rv;
    ASSERT_TRUE(a->RvinRoutes(data, rv));
    ASSERT_EQ(rv.size(), 1u);
    EXPECT_EQ(rv[0]->RouteCount(), 1);
    pln::TPlnDriveRoute r;
    rv[0]->Route(r, 0);
    EXPECT_EQ(r.ID, 4);
    EXPECT_EQ(r.Points.size(), 6u);

    FreePlanArgInterface(a);
    FreePlanArgInterface(b);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(PlanLibraryLoadCount(), 1);

    // A file that is not a plan description gives no interface.
    pln::IPlanInterfaceBase* c = nullptr;
    const std::string bad = WritePlan("bad.json", "{ not json");
    CreatePlanArgInterface(c, bad);
    EXPECT_EQ(c, nullptr);
    fs::remove(plan);
    fs::remove(bad);
}

} // namespace
} // namespace kel
