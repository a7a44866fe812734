// The track-centre master: presets, term values, the current entry through
// the list operations and the file KelRWL.MST.
#include "engine/rail/ZimTcl.h"

#include "MasterTestSupport.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

using railtest::Bytes;

TEST(ZimTclMst, NewMasterHasTwoPresetsSecondCurrent) {
    TZimTclMst m;
    ASSERT_EQ(m.Count(), 2);
    EXPECT_EQ(m.CurIndex(), 1);
    EXPECT_TRUE(m.CurData().DATA().IsGateK);
    EXPECT_EQ(m.CurData().TclTerm(), termZimC);
    EXPECT_EQ(m.GetItems(0).TclTerm(), termZimNC);
    EXPECT_EQ(m.GetItems(0).GetTclTermStr(tiVm), "設計最高速度");
    EXPECT_EQ(m.GetItems(1).GetTclTermStr(tiV), "計画速度");
}

TEST(ZimTclData, TermValues) {
    struct Case {
        int preset, term, lnSpd, C, Cd, V, gauge;
        int want;
    } cases[] = {
        {0, 0, 100, 100, 0, 100, 1067, 80},  // 100 x 0.8
        {0, 1, 100, 100, 0, 100, 1067, 100}, // 10000 x 0.01
        {0, 2, 100, 100, 0, 100, 1067, 0},   // no deficiency
        {1, 0, 120, 100, 0, 120, 1435, 75},  // 100 x 0.75 x 1.0
        {2, 0, 120, 100, 0, 120, 1067, 80},  // 100 / 1000 x 800
        {2, 0, 120, 102, 0, 120, 1067, 85},  // 81.6 up to 5 mm
        {0, 0, 70, 100, 0, 70, 1067, 60},    // column 3: 0.6
        {0, 2, 120, 0, 30, 120, 1067, 35},   // 3600 x 0.009 = 32.4 -> 35
    };
    for (const Case& c : cases) {
        TZimTclData d;
        d.InitData("", c.preset);
        EXPECT_EQ(d.GetTcl(c.term, c.lnSpd, c.C, c.Cd, c.V, c.gauge, false), c.want)
            << c.preset << " " << c.term << " " << c.C;
    }
    TZimTclData d;
    d.InitData("", 0);
    EXPECT_EQ(d.Name(), "新規");
    EXPECT_EQ(d.GetNameHyo(0, 0), "1.0C");
    EXPECT_EQ(d.GetNameHyo(1, 4), "(0.007CV)");
    // With the flag the last column applies: 100 x 0.4.
    EXPECT_EQ(d.GetTcl(0, 120, 100, 0, 120, 1067, true), 40);
}

TEST(ZimTclMst, CurrentIndexFollowsItsEntry) {
    TZimTclMst m;
    m.Insert(0);
    EXPECT_EQ(m.CurIndex(), 2);
    m.Exchange(2, 0);
    EXPECT_EQ(m.CurIndex(), 0);
    m.Exchange(1, 0);
    EXPECT_EQ(m.CurIndex(), 1);
    m.SetCurIndex(2);
    m.Delete(2);
    EXPECT_EQ(m.CurIndex(), 1);
}

TEST(ZimTclMst, RoundTripAndOldEntries) {
    TZimTclMst m;
    const auto b = Bytes([&](TStream& s) { m.SaveToStream(s); });
    uint32_t ver = 0;
    std::memcpy(&ver, b.data(), 4);
    EXPECT_EQ(ver, 101u);
    TZimTclMst r;
    r.Clear();
    TMemoryStream in(b);
    r.LoadFromStream(in);
    EXPECT_EQ(r.Count(), 2);
    EXPECT_EQ(r.CurIndex(), 1);
    EXPECT_EQ(Bytes([&](TStream& s) { r.SaveToStream(s); }), b);

    // An entry written before bit 1 of its flags existed.
    TZimTclData e;
    e.InitData("old", 2);
    auto eb = Bytes([&](TStream& s) { e.SaveToStream(s); });
    const size_t rec = 4 + 3; // name count and "old"
    railtest::PutU32(eb, rec + 177, 1);
    TZimTclData o;
    TMemoryStream ein(eb);
    o.LoadFromStream(ein);
    EXPECT_EQ(o.TblMode(), 0);
    EXPECT_EQ(o.CantUnit(), 0);
    EXPECT_DOUBLE_EQ(double(o.DATA().TclK_Mode2[0][0]), 800);
    EXPECT_EQ(uint32_t(o.DATA().InitFlags), 3u);
}

TEST(ZimTclMst, StoredCurrentIndexIsClamped) {
    TZimTclMst m;
    m.SetCurIndex(7);
    auto b = Bytes([&](TStream& s) { m.SaveToStream(s); });
    TZimTclMst r;
    TMemoryStream in(b);
    r.LoadFromStream(in);
    EXPECT_EQ(r.CurIndex(), 1);
    EXPECT_NO_THROW(r.CurData());
    // No entries: -1, and CurData is a list error rather than a stray read.
    TZimTclMst e;
    e.Clear();
    e.SetCurIndex(3);
    auto eb = Bytes([&](TStream& s) { e.SaveToStream(s); });
    TMemoryStream ein(eb);
    r.LoadFromStream(ein);
    EXPECT_EQ(r.CurIndex(), -1);
    EXPECT_THROW(r.CurData(), EListError);
}

TEST(ZimTclMst, RefusedAndDamagedFiles) {
    TZimTclMst m;
    const auto valid = Bytes([&](TStream& s) { m.SaveToStream(s); });
    auto b = valid;
    railtest::PutU32(b, 0, 250);
    TMemoryStream in(b);
    EXPECT_THROW(m.LoadFromStream(in), EKelError);
    EXPECT_EQ(m.Count(), 2);
    for (size_t n = 0; n < valid.size(); n += 5) {
        std::vector<uint8_t> cut(valid.begin(), valid.begin() + n);
        TZimTclMst r;
        TMemoryStream cin(cut);
        EXPECT_THROW(r.LoadFromStream(cin), EKelError) << n;
        EXPECT_EQ(r.Count(), 2) << n;
    }
    auto big = valid;
    railtest::PutI32(big, 4 + 260, 1 << 28);
    TMemoryStream bin(big);
    EXPECT_THROW(m.LoadFromStream(bin), EReadError);
}

} // namespace
} // namespace kel
