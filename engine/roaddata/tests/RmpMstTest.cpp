/*
 * Checks the ramp design master: its built-in sets, the file image, the repairs made while
 * reading, speed lookup and list editing. A new TRmpMstData already holds two built-in sets, and
 * most tests start from them. Each set has a name and a table of 9 rows by 26 columns of doubles,
 * with the speed in column 0. The last test feeds damaged images to the reader, which must either
 * accept them consistently or raise and leave the object as it was.
 */
#include "engine/roaddata/RmpMst.h"

#include "engine/roaddata/tests/MasterFolderFixture.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kel {
namespace {

class RmpMstTest : public test::MasterFolderTest {};

std::vector<std::string> Names(const TRmpMstData& m) {
    std::vector<std::string> l;
    m.GetList(l);
    return l;
}

TEST_F(RmpMstTest, WithoutFileTheTwoBuiltInSets) {
    TRmpMstData m;
    EXPECT_FALSE(m.LoadFromFile());
    EXPECT_EQ(Names(m), (std::vector<std::string>{"設計条件(ランプ)", "設計条件(縦断検討)"}));
    std::vector<std::string> speeds;
    m.GetSokuList(speeds, 1);
    EXPECT_EQ(speeds, (std::vector<std::string>{"120", "100", "80", "60", "50", "40", "30", "20", "0"}));
    EXPECT_EQ(m.GetBlock(0)->data[3][16], 140.0);
    EXPECT_EQ(m.GetBlock(1)->data[2][24], 3500.0);
    EXPECT_EQ(m.GetBlock(0)->data[8][15], 1.5);
}

TEST_F(RmpMstTest, WrittenBuiltInMasterIs3868BytesWithItsHeader) {
    TRmpMstData m;
    ASSERT_TRUE(m.SaveToFile());
    const auto bytes = test::ReadBytes(TRmpMstData::GetRmpMstFile());
    // Two tables of 9 * 26 * 8 = 1872 bytes take 3744 of these bytes; the other 124 hold the
    // header and the rest of the stored data.
    ASSERT_EQ(bytes.size(), 3868u);
    const std::string head(reinterpret_cast<const char*>(bytes.data()), 28);
    EXPECT_EQ(head, ToAnsi("[ランプ設計マスターファイル]").view());
    EXPECT_EQ(bytes[28], 0);
    EXPECT_FALSE(m.Modified());
    TRmpMstData r;
    EXPECT_TRUE(r.LoadFromFile());
    TMemoryStream a, b;
    m.SaveToStream(a);
    r.SaveToStream(b);
    EXPECT_EQ(a.Bytes(), b.Bytes());
}

TEST_F(RmpMstTest, FileWithOnlyTheRampSetGetsTheCheckSetAppended) {
    TRmpMstData m;
    // Loading adds the missing second set in memory only, so Modified must report that the object
    // now differs from its file.
    m.Delete(1);
    ASSERT_TRUE(m.SaveToFile());
    TRmpMstData r;
    ASSERT_TRUE(r.LoadFromFile());
    EXPECT_EQ(r.Count(), 2);
    EXPECT_EQ(r.GetNames(1), "設計条件(縦断検討)");
    EXPECT_TRUE(r.Modified());
}

TEST_F(RmpMstTest, ZeroSpeedsTakeTheRampSpeeds) {
    TRmpMstData m;
    // All nine speeds are cleared. Reading fills them from the ramp defaults but must leave the
    // other cells alone, which the planted 1234 shows.
    for (int r = 0; r < 9; ++r)
        m.GetBlock(0)->data[r][0] = 0;
    m.GetBlock(0)->data[4][1] = 1234;
    TMemoryStream s;
    m.SaveToStream(s);
    s.SetPosition(0);
    TRmpMstData r;
    r.LoadFromStream(s);
    EXPECT_EQ(r.GetBlock(0)->data[0][0], 120.0);
    EXPECT_EQ(r.GetBlock(0)->data[6][0], 35.0);
    EXPECT_EQ(r.GetBlock(0)->data[4][1], 1234.0);
}

TEST_F(RmpMstTest, SerchSokuTable) {
    TRmpMstData m;
    struct Case {
        double speed;
        int row;
    };
    // Speeds outside the table do not fail: 200 gives the first row and 10 the last.
    for (const Case c :
         {Case{45, 5}, Case{120, 0}, Case{200, 0}, Case{10, 8}, Case{25, 8}, Case{35, 6}, Case{59.9, 4}})
        EXPECT_EQ(m.SerchSoku(0, c.speed), c.row) << c.speed;
}

TEST_F(RmpMstTest, CountInsertAndSelection) {
    TRmpMstData m;
    // A negative count is taken as zero, so the next Add starts from an empty list.
    m.SetCount(-3);
    EXPECT_EQ(m.Count(), 0);
    m.Add();
    EXPECT_EQ(Names(m), std::vector<std::string>{"新規"});
    EXPECT_EQ(std::memcmp(m.GetBlock(0)->data, TRmpMstData::MakeRampDefaultBlock().data, 9 * 26 * 8), 0);
    TRmpMstData n;
    n.Insert(0);
    EXPECT_EQ(Names(n), (std::vector<std::string>{"新規", "設計条件(ランプ)", "設計条件(縦断検討)"}));
    TRmpMstData s;
    EXPECT_EQ(s.GetSelectData(1), 0);
    EXPECT_EQ(Names(s), std::vector<std::string>{"設計条件(縦断検討)"});
    // Only one set is left, so 9 is out of range. The result is the built-in ramp set, although
    // the list no longer held it.
    s.GetSelectData(9);
    EXPECT_EQ(Names(s), std::vector<std::string>{"設計条件(ランプ)"});
    TRmpMstData t;
    // Set 2 of n is the check set, shifted by the insertion above; t has the same set at index 1.
    EXPECT_EQ(t.GetEqualIndex(n, 2), 1);
}

TEST_F(RmpMstTest, ReaderRaisesOnDamageAndKeepsItsSets) {
    TRmpMstData m;
    TMemoryStream s;
    m.SaveToStream(s);
    test::TruncateAndMutate(s.Bytes(), [](const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out) {
        TMemoryStream in(bytes);
        TRmpMstData r;
        // The changed name would be lost if a failing read had already replaced part of the
        // object.
        r.SetNames(0, "kept");
        try {
            r.LoadFromStream(in);
        } catch (const EReadError&) {
            EXPECT_EQ(r.Count(), 2);
            EXPECT_EQ(r.GetNames(0), "kept");
            return false;
        }
        TMemoryStream o;
        r.SaveToStream(o);
        out = o.Bytes();
        return true;
    });
}

} // namespace
} // namespace kel
