#include "viewer/routecache/TeskAraCache.h"

#include "engine/roaddata/AraFile.h"
#include "engine/section/OfkRecords.h"
#include "platform/win/FileSystem.h"
#include "viewer/routecache/OfkSingleData.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kel;
using kel::test::Comp;
using kel::test::RoadFixture;

namespace {

TEST(CacheList, NamesIdentifiersAndOrder) {
    TTeskAraCacheList l;
    EXPECT_EQ(l.IndexOfName("/p/Route1.ARA", true), 0);
    EXPECT_EQ(l.IndexOfName("/P/ROUTE1.ara", true), 0); // another case: found, nothing added
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(l.IndexOfName("", true), -1);
    EXPECT_EQ(l.IndexOfName("/p/route2.ARA", false), -1);
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(l.AddCache("/p/route2.ARA"), 1);
    EXPECT_EQ(l.AddCache("/p/ROUTE2.ARA"), 2); // the same name again: first match stays
    EXPECT_EQ(l.IndexOfName("/p/Route2.ara", false), 1);
    EXPECT_EQ(l.GetItems(2)->FileName(), "/p/ROUTE2.ARA"); // kept as given
    EXPECT_EQ(l.GetItemsId(2), l.GetItems(2));
    l.Move(2, 0);
    EXPECT_EQ(l.GetItems(0)->CacheID(), 2);
    EXPECT_EQ(l.indexOfID(2), 0);
    EXPECT_EQ(l.IndexOfName("/p/route2.ARA", false), 0); // now the first match
    l.GetItems(0)->InitAra("/p/other.ARA");
    EXPECT_EQ(l.IndexOfName("/p/route2.ARA", false), 2);
    EXPECT_EQ(l.IndexOfName("/p/OTHER.ARA", false), 0);
    l.ClearItems();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.GetItemsId(1), nullptr);
    EXPECT_EQ(l.AddCache("x"), 0);
    EXPECT_EQ(l.GetItems(0)->CacheID(), 3); // identifiers are never reused
    l.FIsDynamicAdd = false;
    EXPECT_EQ(l.IndexOfName("y", true), -1);
    EXPECT_THROW(l.GetItems(5), EListError);
}

class CacheFiles : public ::testing::Test {
protected:
    std::string dir, base;
    RoadFixture road{1000, 100, 1.0};
    void SetUp() override {
        dir = std::string(KEL_TEST_OUTPUT_DIR) + "/routecache_cache_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        base = dir + "/route.ARA";
        road.AddArea(0, {{16, 3.5, 2.0, 0.0}, {32, 0.75, 4.0, 0.1}},
                     {{16, 3.25, 2.0, 0.02}, {32, 0.5, -3.0, 0.0}});
    }
    void WriteAra(double esta, std::int64_t t) {
        road.ara.Memory().esta = esta;
        ASSERT_TRUE(TeskSYU_WriteFile(base, road.ara.Memory()));
        win::SetFileWriteTimeNs(base, t);
    }
    void WriteAwr(int blocks, std::int64_t t) {
        TOfkData d;
        d.SetBlockCount(blocks);
        for (int i = 0; i < blocks; ++i)
            Assign(*d.GetBlocks(i), *road.Ofk());
        ASSERT_TRUE(d.SaveToFile(base));
        win::SetFileWriteTimeNs(win::ChangeFileExt(base, ".AWR"), t);
    }
    void WriteAhr(int blocks, std::int64_t t) {
        TJsfData d;
        d.SetBlockCount(blocks);
        for (int i = 0; i < blocks; ++i)
            TeskJSF_BLOCK_CopyBlock(*road.Jsf(), d.Block()[i]);
        ASSERT_TRUE(d.SaveToFile(base));
        win::SetFileWriteTimeNs(win::ChangeFileExt(base, ".AHR"), t);
    }
    static constexpr std::int64_t kT0 = 1600000000LL * 1000000000LL;
    static constexpr std::int64_t kMinute = 60LL * 1000000000LL;
};

TEST_F(CacheFiles, TouchingTheWidthsRereadsOnlyTheWidths) {
    WriteAra(1000, kT0);
    WriteAwr(1, kT0);
    WriteAhr(1, kT0);
    TTeskAraCacheList l;
    TTeskAraCache* c = l.GetItems(l.IndexOfName(base, true));
    ASSERT_TRUE(c->IsSyu());
    EXPECT_EQ(c->GetSyuData()->esta, 1000);
    EXPECT_EQ(c->GetOfkData()->BlockCount(), 1);
    EXPECT_EQ(c->GetJsfData()->BlockCount(), 1);
    const std::uint64_t g = c->Generation();
    TTeskSYU* syu = c->GetSyuData();
    // New contents everywhere; only the width file is newer.
    WriteAra(900, kT0);
    WriteAwr(2, kT0 + kMinute);
    WriteAhr(2, kT0 - kMinute); // restored from a backup: older
    l.UpdateAra();
    EXPECT_EQ(c->GetOfkData()->BlockCount(), 2);
    EXPECT_GT(c->Generation(), g);
    EXPECT_EQ(c->GetSyuData(), syu);
    EXPECT_EQ(c->GetSyuData()->esta, 1000);
    EXPECT_EQ(c->GetJsfData()->BlockCount(), 1);
    // A file that disappears keeps its data.
    std::filesystem::remove(win::ChangeFileExt(base, ".AWR"));
    l.UpdateAra();
    EXPECT_EQ(c->GetOfkData()->BlockCount(), 2);
}

TEST_F(CacheFiles, TheExistingGroundIsCachedAndCheckedLikeTheOthers) {
    auto writeAgn = [&](std::vector<double> stations, std::int64_t t) {
        TGenkyou g;
        g.SetCount(static_cast<std::int32_t>(stations.size()));
        for (size_t i = 0; i < stations.size(); ++i) {
            TGenKyou_Data& d = g.Getdata(static_cast<std::int32_t>(i));
            d.Setsta(stations[i]);
            d.Data(0).Add(-5, 1);
            d.Data(0).Add(5, 2);
        }
        ASSERT_TRUE(g.SaveToFile(base));
        win::SetFileWriteTimeNs(win::ChangeFileExt(base, ".AGN"), t);
    };
    TTeskAraCache c(nullptr);
    c.InitAra(base);
    EXPECT_EQ(c.GetGenData()->Count(), 0); // missing
    writeAgn({30, 10, 20}, kT0);
    c.UpdateAra();
    ASSERT_EQ(c.GetGenData()->Count(), 3);
    EXPECT_EQ(c.GetGenData()->Getdata(0).sta(), 10); // sorted on reading
    writeAgn({5}, kT0);                              // same time: not read again
    c.UpdateAra();
    EXPECT_EQ(c.GetGenData()->Count(), 3);
    writeAgn({5}, kT0 + kMinute);
    c.UpdateAra();
    EXPECT_EQ(c.GetGenData()->Count(), 1);
    c.Clear();
    EXPECT_FALSE(c.FGenInit);
}

TEST_F(CacheFiles, AFailedReadIsRetriedAfterUpdateAra) {
    WriteAra(1000, kT0);
    TTeskAraCache c(nullptr);
    c.InitAra(base);
    EXPECT_FALSE(c.IsJsf());
    WriteAhr(1, kT0 - 10 * kMinute);
    EXPECT_FALSE(c.IsJsf()); // not retried on every call
    c.UpdateAra();
    EXPECT_TRUE(c.IsJsf());
    EXPECT_EQ(c.CacheID(), -1);
}

TEST_F(CacheFiles, BlocksHeightsAndClear) {
    WriteAra(1000, kT0);
    WriteAwr(1, kT0);
    WriteAhr(1, kT0);
    TTeskAraCacheList l;
    TTeskAraCache* c = l.GetItems(l.AddCache(base));
    EXPECT_EQ(c->POfkBlock(), nullptr); // index -1
    c->SetOfkIdx(0);
    c->SetJsfIdx(0);
    ASSERT_NE(c->POfkBlock(), nullptr);
    EXPECT_EQ(c->GetOfkBlock(1), nullptr);
    EXPECT_EQ(c->GetJsfBlock(-1), nullptr);
    double s1 = 0, s2 = 0;
    ASSERT_TRUE(c->GetSyuSta(s1, s2));
    EXPECT_EQ(s2, 1000);
    double dh[2], slp = -1;
    c->CalcStaHeightSlp(200, 2, dh, slp); // the centre
    EXPECT_EQ(slp, 0);
    EXPECT_NEAR(dh[0], 102, 1e-9);
    c->CalcStaHeightSlp(200, 0, dh, slp); // left outer edge: the shoulder
    EXPECT_EQ(slp, 4.0);
    // Right side: the right outer edge, the mirror of the left one.
    double edge[2];
    OfkHeightAtBreak(c->GetSyuData(), c->PJsfBlock(), c->POfkBlock(), 200, 4, edge);
    c->CalcStaHeightX(200, 1, dh);
    EXPECT_DOUBLE_EQ(dh[0], edge[0]);
    c->CalcStaHeightX(200, 0, dh);
    OfkHeightAtBreak(c->GetSyuData(), c->PJsfBlock(), c->POfkBlock(), 200, 0, edge);
    EXPECT_DOUBLE_EQ(dh[0], edge[0]);
    c->Clear();
    EXPECT_EQ(c->POfkBlock(), nullptr);
    EXPECT_EQ(c->FileName(), base);
    // Copying takes the name, identifier and selected blocks, not the data.
    TTeskAraCache other(nullptr);
    c->SetOfkIdx(0);
    other.CopyAraCache(*c);
    EXPECT_EQ(other.CacheID(), c->CacheID());
    EXPECT_EQ(other.GetOfkIdx(), 0);
    EXPECT_FALSE(other.FOfkInit);
}

} // namespace
