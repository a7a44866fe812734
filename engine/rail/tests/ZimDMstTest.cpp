// The railway dimension master: the default entry, the current index
// through the list operations and KelRWD.MST in its old and block layouts.
#include "engine/rail/ZimDMst.h"

#include "MasterTestSupport.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

using railtest::Bytes;

TEST(ZimDMst, NewMasterHasOneDefaultEntry) {
    TZimDMst m(false);
    ASSERT_EQ(m.Count(), 1);
    EXPECT_EQ(m.GetName(0), "鉄道断面設定");
    EXPECT_EQ(m.CurIndex(), 0);
    // The entry took the first DC set and the current track-centre entry.
    EXPECT_EQ(m.CurData().RailLim().RailType(), 0);
    EXPECT_TRUE(m.CurData().RailTcl().DATA().IsGateK);
    EXPECT_EQ(m.CurData().RailInfo().Gauge(), 1067);
}

TEST(ZimDMst, CurrentIndexThroughEdits) {
    TZimDMst m(false);
    m.Add(true);
    m.Add(true);
    m.SetName(1, "b");
    m.SetName(2, "c");
    // Entry 0 is the current one here. Inserting in front of it moves it to position 1, and the
    // index goes with it: the index follows the entry, not the position.
    m.Insert(0);
    EXPECT_EQ(m.CurIndex(), 1);
    EXPECT_EQ(m.CurData().Name(), "鉄道断面設定");
    m.SetCurIndex(0);
    // An exchange carries the index along with the entry that is current: 0 becomes 2, and the
    // second exchange brings it back to 0.
    m.Exchange(0, 2);
    EXPECT_EQ(m.CurIndex(), 2);
    m.Exchange(0, 2);
    EXPECT_EQ(m.CurIndex(), 0);
    m.SetCurIndex(m.Count() - 1);
    // The current entry is the last of four, number 3. Deleting it leaves three, so the index must
    // drop to 2 or it would point past the end.
    m.Delete(m.Count() - 1);
    EXPECT_EQ(m.CurIndex(), m.Count() - 1);
}

TEST(ZimDMst, BlockLayoutRoundTrip) {
    TZimDMst m(false);
    m.Add(true);
    m.SetName(1, "二番目");
    m.GetItems(1).RailInfo().SetMaxTrainSpeed(95);
    m.SetCurIndex(1);
    const auto b = Bytes([&](TStream& s) { m.SaveToStream(s); });
    uint32_t ver = 0;
    std::memcpy(&ver, b.data(), 4);
    EXPECT_EQ(ver, 200u);
    TZimDMst r(false);
    TMemoryStream in(b);
    r.LoadFromStream(in);
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.CurIndex(), 1);
    EXPECT_EQ(r.GetName(1), "二番目");
    EXPECT_EQ(r.GetItems(1).RailInfo().MaxTrainSpeed(), 95);
    // Saving what was read must give the same bytes again, which also catches fields that the
    // checks above do not look at.
    EXPECT_EQ(Bytes([&](TStream& s) { r.SaveToStream(s); }), b);
    // Version 299 reads the same way; 300 is refused.
    auto b299 = b;
    railtest::PutU32(b299, 0, 299);
    TMemoryStream in299(b299);
    r.LoadFromStream(in299);
    EXPECT_EQ(r.Count(), 2);
    auto b300 = b;
    railtest::PutU32(b300, 0, 300);
    TMemoryStream in300(b300);
    try {
        r.LoadFromStream(in300);
        FAIL();
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "このバージョンの鉄道断面マスタファイルは読み込めません");
    }
    EXPECT_EQ(r.Count(), 2);
}

TEST(ZimDMst, OldLayoutVersion199) {
    TZimDMst src(false);
    src.Add(true);
    src.SetName(1, "old");
    // The old layout is written out by hand: version, the fixed header record with the current
    // index, the entry count, then for each entry 512 reserved bytes, the name, and the rail,
    // limit and track-centre parts in that order.
    const auto b = Bytes([&](TStream& s) {
        WriteValue(s, uint32_t(199));
        TZimDMst_Rec rec{};
        rec.CurIndex = 1;
        s.WriteBuffer(&rec, sizeof(rec));
        WriteValue(s, int32_t(2));
        for (int i = 0; i < 2; ++i) {
            WriteReserved(s, 512);
            WriteString(s, src.GetName(i));
            src.GetItems(i).RailInfo().SaveToStream(s);
            src.GetItems(i).RailLim().SaveToStream(s);
            src.GetItems(i).RailTcl().SaveToStream(s);
        }
    });
    TZimDMst r(false);
    TMemoryStream in(b);
    r.LoadFromStream(in);
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.GetName(1), "old");
    EXPECT_EQ(r.CurIndex(), 1);
    // The version read from the file is not kept; the master reports 200, the one it saves with.
    EXPECT_EQ(r.VER(), 200u);
}

TEST(ZimDMst, DamagedFilesLeaveTheMaster) {
    TZimDMst m(false);
    m.Add(true);
    const auto valid = Bytes([&](TStream& s) { m.SaveToStream(s); });
    for (size_t n = 0; n < valid.size(); n += 11) {
        std::vector<uint8_t> cut(valid.begin(), valid.begin() + n);
        TZimDMst r(false);
        TMemoryStream in(cut);
        // A cut file may load or be refused with EKelError; an exception of another type would
        // escape and fail the test.
        try {
            r.LoadFromStream(in);
        } catch (const EKelError&) {
        }
        // Accepted or refused, what the master holds is whole.
        EXPECT_GE(r.Count(), 1) << n;
        if (r.Count() > 0)
            EXPECT_GE(r.CurIndex(), 0);
    }
    // A stored index beyond the entries is clamped.
    auto b = valid;
    // Offset 8 holds the current index. The file has two entries, so a stored 9 comes back as 1,
    // the last valid index.
    railtest::PutI32(b, 8, 9);
    TZimDMst r(false);
    TMemoryStream in(b);
    r.LoadFromStream(in);
    EXPECT_EQ(r.CurIndex(), 1);
    // A huge count in the header block is refused.
    auto big = valid;
    railtest::PutI32(big, 8 + 260, 1 << 29);
    TMemoryStream bin(big);
    EXPECT_THROW(r.LoadFromStream(bin), EReadError);
}

} // namespace
} // namespace kel
