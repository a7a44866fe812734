// Route caches answering the route's 3D slope data and structure slopes:
// read on first use, kept while the file is unchanged, read again when it
// is newer on disk, empty for a missing file.
#include "viewer/slopegen/NorimenCache.h"

#include "viewer/slopegen/OrvODNNorimen20.h"
#include "viewer/slopegen/SlopeStruct.h"
#include "viewer/slopegen/tests/NorimenFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace kel {
namespace {

namespace fs = std::filesystem;

TEST(NorimenCache, SlopeDataOfTheRouteReadOnceAndAgainWhenNewer) {
    test::TProjectScope project;
    const fs::path dir = fs::path(KEL_TEST_OUTPUT_DIR) / ("norimencache_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string ara = (dir / "R.ARA").string();
    TOrvODNnorimenList saved;
    test::BuildRoute(saved);
    ASSERT_TRUE(saved.SaveToFile(ara));
    TAoStructList structs;
    structs.AddData();
    structs.AddDataBoxLite(1, 0);
    ASSERT_TRUE(structs.SaveToFile(ara));

    TTeskNorimenCacheList caches;
    TTeskAraCache* base = caches.GetItems(caches.AddCache(ara));
    ASSERT_NE(base, nullptr);
    TTeskNorimenCache& c = *caches.GetItems(0);
    TOrvODNnorimenList* n = c.Norimen3D();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(base->GetNorimen3D(), n) << "through the route cache's own getter";
    EXPECT_EQ(n->Count(), 2);
    TAoStructList* s = c.Norimen3DStruct();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Count(), 2);
    EXPECT_EQ(c.Norimen3D(), n) << "kept while unchanged";
    EXPECT_EQ(c.Norimen3DStruct(), s);

    // Newer structure slopes on disk are read again.
    structs.AddData();
    ASSERT_TRUE(structs.SaveToFile(ara));
    const fs::path obj = dir / "R.N3DOBJ";
    fs::last_write_time(obj, fs::last_write_time(obj) + std::chrono::hours(1));
    EXPECT_EQ(c.Norimen3DStruct()->Count(), 3);
    EXPECT_EQ(c.Norimen3D()->Count(), 2);

    // Missing files answer empty data.
    TTeskNorimenCache& none = *caches.GetItems(caches.AddCache((dir / "none.ARA").string()));
    ASSERT_NE(none.Norimen3D(), nullptr);
    EXPECT_EQ(none.Norimen3D()->Count(), 2) << "the two default sides";
    EXPECT_EQ(none.Norimen3DStruct()->Count(), 0);
    fs::remove_all(dir);
}

} // namespace
} // namespace kel
