/*
 * Tests the list of cached routes and the cache of a single route. The list tests use names only:
 * they check lookup without regard to ASCII case, the order of duplicates and the identifiers,
 * with a plain linear scan as the reference. The file tests write a route's alignment, width,
 * profile and ground files with chosen write times, change them behind the cache's back, and check
 * what is read again after UpdateAra. Contents are told apart by simple marks such as the end
 * station or the number of blocks.
 */
#include "viewer/routecache/TeskAraCache.h"

#include "engine/roaddata/AraFile.h"
#include "engine/section/OfkRecords.h"
#include "platform/win/FileSystem.h"
#include "viewer/routecache/OfkSingleData.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using namespace kel;
using kel::test::Comp;
using kel::test::RoadFixture;

namespace {

// The steps depend on each other. After the move the order of identifiers is 2, 0, 1, and the
// lookups that follow rely on it.
TEST(CacheList, NamesIdentifiersAndOrder) {
    TTeskAraCacheList l;
    EXPECT_EQ(l.IndexOfName("/p/Route1.ARA", true), 0);
    EXPECT_EQ(l.IndexOfName("/P/ROUTE1.ara", true), 0); // another case: found, nothing added
    EXPECT_EQ(l.Count(), 1);
    // An empty name is refused even when adding is allowed.
    EXPECT_EQ(l.IndexOfName("", true), -1);
    EXPECT_EQ(l.IndexOfName("/p/route2.ARA", false), -1);
    EXPECT_EQ(l.Count(), 1);
    // AddCache appends without looking for the name, unlike IndexOfName.
    EXPECT_EQ(l.AddCache("/p/route2.ARA"), 1);
    EXPECT_EQ(l.AddCache("/p/ROUTE2.ARA"), 2); // the same name again: first match stays
    EXPECT_EQ(l.IndexOfName("/p/Route2.ara", false), 1);
    EXPECT_EQ(l.GetItems(2)->FileName(), "/p/ROUTE2.ARA"); // kept as given
    EXPECT_EQ(l.GetItemsId(2), l.GetItems(2));
    l.Move(2, 0);
    EXPECT_EQ(l.GetItems(0)->CacheID(), 2);
    EXPECT_EQ(l.indexOfID(2), 0);
    EXPECT_EQ(l.IndexOfName("/p/route2.ARA", false), 0); // now the first match
    // Renaming an item must update the name index too: the first route2 is now the item at index
    // 2.
    l.GetItems(0)->InitAra("/p/other.ARA");
    EXPECT_EQ(l.IndexOfName("/p/route2.ARA", false), 2);
    EXPECT_EQ(l.IndexOfName("/p/OTHER.ARA", false), 0);
    l.ClearItems();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.GetItemsId(1), nullptr);
    EXPECT_EQ(l.AddCache("x"), 0);
    // Identifiers 0 to 2 were given out before the list was cleared, so the next is 3 although the
    // index starts again at 0.
    EXPECT_EQ(l.GetItems(0)->CacheID(), 3); // identifiers are never reused
    // This switch overrides the caller's wish to add.
    l.FIsDynamicAdd = false;
    EXPECT_EQ(l.IndexOfName("y", true), -1);
    EXPECT_THROW(l.GetItems(5), EListError);
}

// The index against the first match of a linear scan with an ASCII
// case-insensitive compare: names of every length up to 80 from an alphabet
// with the neighbours of both letter ranges and bytes from 0x80 up, names
// repeated in another case, and questions that differ from a name in one
// byte anywhere (the short tail, a full word, the last overlapping word).
TEST(CacheList, NameIndexAgreesWithALinearScan) {
    // '@', '[', '`' and '{' stand just outside the letter ranges and must not be folded. 0xc1,
    // 0xda, 0xe1 and 0xfa are A, Z, a and z with the top bit set, which would catch a compare that
    // ignores that bit.
    const std::string alphabet = std::string("@AZ[`az{09/._") + "\xc1\xda\xe1\xfa\x81\xff";
    auto same = [](const std::string& a, const std::string& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            auto f = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
            if (f(a[i]) != f(b[i]))
                return false;
        }
        return true;
    };
    // A xorshift generator with a fixed seed, so each run asks the same questions. The state must
    // not be zero, or it would stay zero.
    std::uint64_t s = 0x9e3779b97f4a7c15ull;
    auto next = [&s] {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    };
    TTeskAraCacheList l;
    std::vector<std::string> names;
    for (int k = 0; k < 3000; ++k) {
        std::string n;
        if (!names.empty() && next() % 4 == 0) {
            n = names[next() % names.size()]; // again, letters in another case
            for (char& c : n)
                if (next() % 2 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                    c = static_cast<char>(c ^ 0x20);
        } else {
            const size_t len = 1 + next() % 80;
            for (size_t i = 0; i < len; ++i)
                n += alphabet[next() % alphabet.size()];
        }
        names.push_back(n);
        // A repeated name still gets its own place, so the index returned is the running number.
        ASSERT_EQ(l.AddCache(n), k);
    }
    auto linear = [&](const std::string& q) {
        for (size_t i = 0; i < names.size(); ++i)
            if (same(names[i], q))
                return static_cast<int>(i);
        return -1;
    };
    int found = 0;
    for (int k = 0; k < 6000; ++k) {
        std::string q = names[next() % names.size()];
        for (char& c : q)
            if (next() % 2 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                c = static_cast<char>(c ^ 0x20);
        // Half of the questions get one byte replaced and each seventh loses its last byte. A
        // one-byte name may become empty, for which both sides answer -1.
        if (k % 2)
            q[next() % q.size()] = alphabet[next() % alphabet.size()];
        if (k % 7 == 0)
            q.pop_back();
        const int want = linear(q);
        found += want >= 0;
        ASSERT_EQ(l.IndexOfName(q, false), want) << q;
    }
    // Even k that are not multiples of 7 keep their name apart from case, so at least 2571 of the
    // 6000 questions are found.
    EXPECT_GT(found, 1000); // both found and missing names were asked
    EXPECT_LT(found, 5000);
    // The rebuilt index after a move keeps the first match in the new order.
    l.Move(static_cast<int>(names.size()) - 1, 0);
    // Rotating the reversed range by one brings the last name to the front, the same change as the
    // move in the list.
    std::rotate(names.rbegin(), names.rbegin() + 1, names.rend());
    for (size_t i = 0; i < names.size(); i += 7)
        ASSERT_EQ(l.IndexOfName(names[i], false), linear(names[i]));
}

class CacheFiles : public ::testing::Test {
protected:
    std::string dir, base;
    RoadFixture road{1000, 100, 1.0};
    void SetUp() override {
        // A directory for each test, emptied first, so that no test sees files of another one or
        // of an earlier run.
        dir = std::string(KEL_TEST_OUTPUT_DIR) + "/routecache_cache_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        base = dir + "/route.ARA";
        road.AddArea(0, {{16, 3.5, 2.0, 0.0}, {32, 0.75, 4.0, 0.1}},
                     {{16, 3.25, 2.0, 0.02}, {32, 0.5, -3.0, 0.0}});
    }
    // The end station marks which writing the cache has read. The write time is set last, because
    // writing the file gives it the current time.
    void WriteAra(double esta, std::int64_t t) {
        road.ara.Memory().esta = esta;
        ASSERT_TRUE(TeskSYU_WriteFile(base, road.ara.Memory()));
        win::SetFileWriteTimeNs(base, t);
    }
    // The number of blocks serves as the mark here; the blocks themselves are equal.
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
    // Times in nanoseconds, a minute or more apart, so that newer and older depend neither on the
    // speed of the test nor on the resolution of the file system.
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
    // Kept to show that a reread raises the generation while the alignment stays the same object,
    // so pointers to it remain good.
    const std::uint64_t g = c->Generation();
    TTeskSYU* syu = c->GetSyuData();
    // New contents everywhere; only the width file is newer.
    WriteAra(900, kT0);
    WriteAwr(2, kT0 + kMinute);
    // An older time is not a reason to read again; only a newer one is.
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
    // Each station gets two ground points, 5 to either side, so that the sections are not empty.
    // The number of stations tells the writings apart.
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
    // A missing file gives an empty object, so callers can ask for the count without a null check.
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
    // Ten minutes older than the alignment, which must not keep a file that has not been read yet
    // from being read.
    WriteAhr(1, kT0 - 10 * kMinute);
    EXPECT_FALSE(c.IsJsf()); // not retried on every call
    c.UpdateAra();
    EXPECT_TRUE(c.IsJsf());
    // This cache belongs to no list and so has no identifier.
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
    // One block was written, so index 1 is just past the end; this and a negative index give null.
    EXPECT_EQ(c->GetOfkBlock(1), nullptr);
    EXPECT_EQ(c->GetJsfBlock(-1), nullptr);
    double s1 = 0, s2 = 0;
    ASSERT_TRUE(c->GetSyuSta(s1, s2));
    EXPECT_EQ(s2, 1000);
    double dh[2], slp = -1;
    // Two components on each side make five break points, 0 to 4 from the left edge, with the
    // centre at 2. At station 200 a grade of 1 percent from 100 gives 102. The slope starts at -1
    // to show that 0 is really written.
    c->CalcStaHeightSlp(200, 2, dh, slp); // the centre
    EXPECT_EQ(slp, 0);
    EXPECT_NEAR(dh[0], 102, 1e-9);
    c->CalcStaHeightSlp(200, 0, dh, slp); // left outer edge: the shoulder
    EXPECT_EQ(slp, 4.0);
    // Right side: the right outer edge, the mirror of the left one.
    double edge[2];
    // Side 1 must agree with break point 4 and side 0 with break point 0.
    OfkHeightAtBreak(c->GetSyuData(), c->PJsfBlock(), c->POfkBlock(), 200, 4, edge);
    c->CalcStaHeightX(200, 1, dh);
    EXPECT_DOUBLE_EQ(dh[0], edge[0]);
    c->CalcStaHeightX(200, 0, dh);
    OfkHeightAtBreak(c->GetSyuData(), c->PJsfBlock(), c->POfkBlock(), 200, 0, edge);
    EXPECT_DOUBLE_EQ(dh[0], edge[0]);
    c->Clear();
    EXPECT_EQ(c->POfkBlock(), nullptr);
    // Clearing drops the data but keeps the name, so the same cache can still be used for its
    // route.
    EXPECT_EQ(c->FileName(), base);
    // Copying takes the name, identifier and selected blocks, not the data.
    TTeskAraCache other(nullptr);
    c->SetOfkIdx(0);
    other.CopyAraCache(*c);
    EXPECT_EQ(other.CacheID(), c->CacheID());
    EXPECT_EQ(other.GetOfkIdx(), 0);
    // The copy has not taken over the widths as read.
    EXPECT_FALSE(other.FOfkInit);
}

} // namespace
