// The clearance data of each route read from its .CLM, the rest passed on.
#include "viewer/structures/ClmDataReaders.h"

#include "viewer/roadmodel/RDRouteData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kel {
namespace {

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
    EXPECT_TRUE(hogo);
    readers.LoadStructures(a, ara);
    readers.LoadNorimen3D(a, ara, true);
    EXPECT_EQ(next.structures + next.norimen + next.odn, 3);
    readers.Forget(a);
    EXPECT_EQ(readers.Data(a), nullptr);
    EXPECT_EQ(next.forgotten, 1);
    EXPECT_EQ(readers.Count(), 2u);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kel
