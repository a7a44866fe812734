/*
 * Checks the width data records and the list of extension items that travels with their blocks.
 * The record cases fill a TOfkData through MakeMaster and FillArea, then call the free functions
 * on the raw block, area and row records: copying, comparing, reversing, streaming and station or
 * width queries. The extension cases use a small item type whose payload is a string, so that
 * replacing, moving and shifting items shows in its text. Fields of packed records go through V
 * before an assertion, because it would otherwise bind a reference to them.
 */
#include "engine/section/OfkRecords.h"

#include "OfkTestSupport.h"
#include "core/base/Stream.h"
#include "engine/section/OfkData.h"
#include "engine/section/WRExtData.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace kel;
using namespace kel::test;

namespace {

TEST(OfkRecords, StreamSizesOfEmptyParts) {
    TTeskOFK_BLOCK b{};
    TMemoryStream ms;
    SaveToStream(b, ms);
    // The image is the 40-byte comment and the 4-byte area count. The array pointer is not
    // written, so the record in memory is larger at 52 bytes.
    EXPECT_EQ(ms.Size(), 44);
    ms.SetPosition(0);
    TTeskOFK_BLOCK back{};
    LoadFromStream(back, ms);
    EXPECT_EQ(V(back.AREA), nullptr);
    EXPECT_EQ(V(back.nn), 0);

    // Rows but no components: count, 48 bytes of master, two zero counts,
    // then stations, shift flags and shifts.
    TOfkData d;
    d.SetBlockCount(1);
    d.SetAreaCounts(0, 1);
    TOfkMstData empty;
    empty.SetBlockCount(1);
    d.ChangeOfkMst(0, 0, empty.GetData(0), false);
    // The rows come after the master block, the order FillArea uses as well. Each of the three
    // rows then costs 8 + 4 + 8 bytes, giving 120 in all.
    d.SetFkCounts(0, 0, 3);
    TMemoryStream fk;
    SaveToStream(d.GetAreaPtr(0, 0)->FK, fk);
    EXPECT_EQ(fk.Size(), 4 + 48 + 8 + 3 * (8 + 4 + 8));
}

TEST(OfkRecords, AreaWithoutMasterStillReadsBack) {
    // An inserted area has no master block; saved, it must load again.
    TOfkData d;
    d.SetBlockCount(1);
    d.SetAreaCounts(0, 1);
    TOfkMstData m = MakeMaster({{AWRTP_SY, 3}}, {{AWRTP_SY, 3}});
    FillArea(d, 0, 0, m, {{0, 0, {3}, {3}}, {100, 0, {3}, {3}}});
    // The insert pushes the filled area to index 1. If the area without a master were written in a
    // form the reader does not expect, the area after it would be read from the wrong position, so
    // the checks look at index 1.
    ASSERT_TRUE(d.AreaInsert(0, 0));
    EXPECT_EQ(V(d.GetAreaPtr(0, 0)->FK.MstBlk), nullptr);
    TMemoryStream ms;
    d.SaveToStream(ms);
    ms.SetPosition(0);
    TOfkData back;
    back.LoadFromStream(ms);
    ASSERT_EQ(back.BlockCount(), 1);
    EXPECT_EQ(back.GetAreaCounts(0), 2);
    EXPECT_EQ(back.GetFkCounts(0, 1), 2);
    EXPECT_DOUBLE_EQ(back.GetFK_DD(0, 1, 1, 1, 0), 3.0);
}

TEST(OfkRecords, AssignCompareAndComments) {
    TOfkData d;
    d.SetBlockCount(1);
    d.SetAreaCounts(0, 1);
    TOfkMstData m = MakeMaster({{AWRTP_SY, 3}, {AWRTP_RO, 1}}, {{AWRTP_SY, 3}});
    FillArea(d, 0, 0, m, {{0, 0, {3, 1}, {3}}, {50, 0.5, {3.5, 1}, {3}}, {100, 0, {3, 1}, {3}}});
    // The copy starts zeroed, so Assign meets null pointers and zero counts instead of stray
    // values.
    TTeskOFK_BLOCK copy{};
    Assign(copy, *d.GetBlocks(0));
    EXPECT_TRUE(Compare(copy, *d.GetBlocks(0)));
    EXPECT_NE(V(copy.AREA), V(d.GetBlocks(0)->AREA)); // deep
    // A single flag of row 1 is enough to make the blocks differ, although no width has changed.
    d.SetFK_FLG(0, 0, 1, 0, 0, 1);
    EXPECT_FALSE(Compare(copy, *d.GetBlocks(0)));
    // The raw record has arrays of its own after the deep copy, so it is handed to Clear when it
    // is done with.
    Clear(copy);

    TTeskOFK_BLOCK b{};
    SetComment(b, std::string(40, 'x'));
    // Both comment fields have 40 bytes, yet a block keeps 38 characters and an area 39. The limit
    // given to strnlen stops the scan at the end of the field.
    EXPECT_EQ(strnlen(b.Comment, 40), 38u);
    TTeskOFK_AREA a{};
    SetComment(a, std::string(40, 'y'));
    EXPECT_EQ(strnlen(a.Comment, 40), 39u);

    // An area without a master block copies only its start and name.
    TTeskOFK_AREA src{};
    src.sta = 12.5;
    SetComment(src, "area");
    TTeskOFK_AREA dst{};
    Assign(dst, src);
    EXPECT_EQ(V(dst.sta), 12.5);
    EXPECT_STREQ(dst.Comment, "area");
    EXPECT_EQ(V(dst.FK.nn), 0);
}

// Clear does not leave plain zeros: the first mode becomes 3, the distance from the centre line,
// and the second 0, both sides.
TEST(OfkRecords, PlannedHeightPosition) {
    TTeskOFK_DATA_PH ph{};
    Clear(ph);
    EXPECT_EQ(Mode1(ph), 3);
    EXPECT_EQ(Mode2(ph), 0);
    EXPECT_EQ(V(ph.DATA.dd[0]), 0.0);
    EXPECT_TRUE(IsInsertFH(ph));
    EXPECT_EQ(Mode1_Str(ph), "センターラインからの離れ");
    EXPECT_EQ(Mode2_Str(ph), "左右");
    // The second mode sits one byte up, so 512 = 2 * 256 stores 2 there. Reversal turns it into 1
    // and exchanges the two SelFk pairs, {1, 2} and {3, 4}. A second reversal restores both.
    ph.Mode[0] = 2 + 512;
    ph.DATA.SelFk[0][0] = 1;
    ph.DATA.SelFk[0][1] = 2;
    ph.DATA.SelFk[1][0] = 3;
    ph.DATA.SelFk[1][1] = 4;
    ReverseSta(ph, 0, 100);
    EXPECT_EQ(Mode2(ph), 1);
    EXPECT_EQ(V(ph.DATA.SelFk[0][0]), 3);
    EXPECT_EQ(V(ph.DATA.SelFk[1][1]), 2);
    ReverseSta(ph, 0, 100);
    EXPECT_EQ(Mode2(ph), 2);
    EXPECT_EQ(V(ph.DATA.SelFk[0][0]), 1);
}

// One block with three areas that start at 0, 100 and 200. A test that needs other areas changes
// the counts and starts itself.
class OfkBlockQueries : public ::testing::Test {
protected:
    void SetUp() override {
        d.SetBlockCount(1);
        d.SetAreaCounts(0, 3);
        for (int i = 0; i < 3; ++i)
            d.GetAreaPtr(0, i)->sta = 100.0 * i;
    }
    TOfkData d;
};

// An area runs from its own start up to, but not including, the next start: 99.9 is in area 0 and
// 100 in area 1. Stations before the first start belong to area 0 and those past the last start to
// the last area. Three functions must agree on this, and OfkBlockAreaIndex takes the station
// first.
TEST_F(OfkBlockQueries, AreaOfAStation) {
    const TTeskOFK_BLOCK& b = *d.GetBlocks(0);
    const struct {
        double sta;
        int area;
    } cases[] = {{-5, 0}, {0, 0}, {99.9, 0}, {100, 1}, {150, 1}, {200, 2}, {250, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetAreaNo(b, c.sta), c.area) << c.sta;
        EXPECT_EQ(OfkBlockAreaIndex(c.sta, b), c.area) << c.sta;
        EXPECT_EQ(d.GetAreaNo(0, c.sta), c.area) << c.sta;
    }
    const auto r1 = GetAreaSta(b, 1, 0, 500, 0.001);
    EXPECT_DOUBLE_EQ(r1.first, 100);
    // The end stays one gap before the next area, 200 - 0.001. The last area has no follower and
    // ends at the given 500 without a gap.
    EXPECT_DOUBLE_EQ(r1.second, 199.999);
    const auto r2 = GetAreaSta(b, 2, 0, 500, 0.001);
    EXPECT_EQ(r2, (std::pair<double, double>{200, 500}));
    EXPECT_THROW(GetAreaSta(b, 3, 0, 500, 0.001), EAbort);
    TTeskOFK_BLOCK none{};
    EXPECT_EQ(GetAreaNo(none, 5), -1);
    EXPECT_EQ(OfkBlockAreaIndex(5, none), -1);
}

// Here the area is clipped to the alignment and no gap is taken off. Area 2 starts at 200, beyond
// the end at 180, and becomes the empty range 180 to 180.
TEST_F(OfkBlockQueries, AreaRangesOnAnAlignmentAndBreakIndexes) {
    TTeskSYU syu{};
    syu.ssta = 20;
    syu.esta = 180;
    const struct {
        int area;
        double s, e;
    } cases[] = {{0, 20, 100}, {1, 100, 180}, {2, 180, 180}};
    for (const auto& c : cases) {
        double r[2];
        OfkAreaStaRange(syu, *d.GetBlocks(0), c.area, r);
        EXPECT_DOUBLE_EQ(r[0], c.s) << c.area;
        EXPECT_DOUBLE_EQ(r[1], c.e) << c.area;
    }
    TTeskOFK_MST_BLOCK m{};
    m.DATA[0].nl = 3;
    m.DATA[1].nl = 2;
    // The value 9 is no valid answer, so it shows that both outputs are written, also at the
    // centre.
    int side = 9, index = 9;
    // Breaks are numbered from the outer left edge. With 3 components left and 2 right, 0 is the
    // outermost left one (index 2), 3 the centre and 5 the outermost right one (5 - 3 - 1 = 1).
    FkIndexToSide(m, 3, side, index);
    EXPECT_EQ(side, -1);
    EXPECT_EQ(index, 0);
    FkIndexToSide(m, 0, side, index);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(index, 2);
    FkIndexToSide(m, 5, side, index);
    EXPECT_EQ(side, 1);
    EXPECT_EQ(index, 1);
}

// Over 0 to 300, an area's new start comes from its old end: 0 to 100 becomes 200 to 300, and 100
// to 300 becomes 0 to 200. Row order turns round too, so the former row at 50 is now row 0 at 300
// - 50 = 250. The slope -4 of the second right component moves to the left side as 4.
TEST_F(OfkBlockQueries, ReverseBlockStations) {
    d.SetAreaCounts(0, 2);
    TOfkMstData m = MakeMaster({{AWRTP_SY, 3}}, {{AWRTP_SY, 3}, {AWRTP_RO, 1}});
    FillArea(d, 0, 0, m, {{0, 0.25, {3}, {3, 1}}, {50, 0.5, {3.5}, {3, 1.5}}});
    FillArea(d, 0, 1, m, {{100, 0, {3}, {3, 1}}, {250, 0, {3}, {4, 1}}});
    d.GetAreaPtr(0, 0)->sta = 0;
    d.GetAreaPtr(0, 1)->sta = 100;
    d.SetSlpCounts(0, 0, 2);
    d.SetSLP_sta(0, 0, 1, 40);
    d.SetSlp_DATA(0, 0, 1, 0, 0, 2.0);
    d.SetSlp_DATA(0, 0, 1, 1, 1, -4.0);
    TTeskOFK_BLOCK before{};
    Assign(before, *d.GetBlocks(0));
    ReverseSta(*d.GetBlocks(0), 0, 300);
    EXPECT_DOUBLE_EQ(V(d.GetAreaPtr(0, 0)->sta), 0);   // the former second area
    EXPECT_DOUBLE_EQ(V(d.GetAreaPtr(0, 1)->sta), 200); // the former first area
    // The former first area, mirrored: left and right exchanged, shifts negated.
    EXPECT_EQ(d.MstFkNN(0, 1, 0), 2);
    EXPECT_DOUBLE_EQ(d.GetFK_Sta(0, 1, 0), 250);
    EXPECT_DOUBLE_EQ(d.GetFK_SHIFT(0, 1, 0), -0.5);
    EXPECT_DOUBLE_EQ(d.GetFK_DD(0, 1, 0, 0, 1), 1.5);
    EXPECT_DOUBLE_EQ(d.GetSlp_DATA(0, 1, 0, 0, 1), 4.0);
    // Reversing twice over the same range must give back the starting block, including row order
    // and signs.
    ReverseSta(*d.GetBlocks(0), 0, 300);
    EXPECT_TRUE(Compare(before, *d.GetBlocks(0)));
    Clear(before);
}

// Edge positions start from the shift: on the left 0.5 - (3 + 2) = -4.5, on the right 0.5 + 3.5 =
// 4.0. The total counts the surface but not the AWRTP_HG component, whose 0.5 appears as the
// walkway maximum.
TEST(OfkRowQueries, EdgesTotalsAndMaxima) {
    TOfkData d;
    d.SetBlockCount(1);
    d.SetAreaCounts(0, 1);
    TOfkMstData m =
        MakeMaster({{AWRTP_SY, 3}, {AWRTP_SF, 0}}, {{AWRTP_SY, 3}, {AWRTP_RO, 1}, {AWRTP_HG, 0.5}});
    FillArea(d, 0, 0, m, {{0, 0.5, {3, 2}, {3.5, 1, 0.5}}});
    const TTeskOFK_DATA_FK& fk = d.GetAreaPtr(0, 0)->FK;
    EXPECT_DOUBLE_EQ(GetFK_WW(fk, 0, 0, 1), -4.5);
    EXPECT_DOUBLE_EQ(GetFK_WW(fk, 0, 1, 0), 4.0);
    EXPECT_DOUBLE_EQ(GetFK_WW(fk, 0, 1, 9), 0.5); // out of range: the shift
    EXPECT_DOUBLE_EQ(GetFk_Total(fk, 0), 3 + 2 + 3.5 + 1);
    EXPECT_DOUBLE_EQ(GetMaxFk_Roadway(fk, 0), 3.5);
    EXPECT_DOUBLE_EQ(GetMaxFk_Walkway(fk, 0), 0.5);
    EXPECT_EQ(MaxFkIndex(fk, 1, false), 4); // nL 2 + nR 3 - 1 skipped
    EXPECT_EQ(MaxFkIndex(fk, 0, false), 1);
    // With true the result is the outermost break of the side, 0 on the left and 2 + 3 = 5 on the
    // right. With false the outer surface or AWRTP_HG is passed over.
    EXPECT_EQ(MaxFkIndex(fk, 1, true), 5);
    EXPECT_EQ(MaxFkIndex(fk, 0, true), 0);
}

// Slopes keep one sign direction across the whole section, so 2 on the left and -2 on the right is
// the symmetric case. Equal signs, or one flat side, make a one-way fall, while a wholly flat
// section does not. The maximum compares absolute values.
TEST(OfkRowQueries, OneWayFall) {
    TOfkMstData m = MakeMaster({{AWRTP_SY, 3}, {AWRTP_SY, 3}}, {{AWRTP_SY, 3}, {AWRTP_SY, 3}});
    TOfkData d;
    d.SetBlockCount(1);
    d.SetAreaCounts(0, 1);
    FillArea(d, 0, 0, m, {{0, 0, {3, 3}, {3, 3}}});
    const struct {
        double l0, l1, r0, r1;
        bool kata;
    } cases[] = {{2, 2, -2, -2, false}, {-2, -2, -2, -2, true}, {0, 0, -2, -2, true}, {0, 0, 0, 0, false}};
    for (const auto& c : cases) {
        d.SetSlp_DATA(0, 0, 0, 0, 0, c.l0);
        d.SetSlp_DATA(0, 0, 0, 0, 1, c.l1);
        d.SetSlp_DATA(0, 0, 0, 1, 0, c.r0);
        d.SetSlp_DATA(0, 0, 0, 1, 1, c.r1);
        const TTeskOFK_AREA& a = *d.GetAreaPtr(0, 0);
        EXPECT_EQ(IsKataSlp(a.SLP, a.FK.MstBlk, 0), c.kata) << c.l0 << " " << c.r0;
        EXPECT_DOUBLE_EQ(GetMaxSlp(a.SLP, a.FK.MstBlk, 0), std::max(std::fabs(c.l0), std::fabs(c.r0)));
    }
}

// --- extension list ---

class TItem : public TWRExtData {
public:
    // An item with a selectable identifier, which lets one class stand for several kinds of
    // extension data.
    explicit TItem(std::uint32_t id = 2, std::string payload = "") : payload_(std::move(payload)), id_(id) {}
    void Clear() override { payload_.clear(); }
    std::uint32_t DataID() const override { return id_; }
    void SaveToStream(TStream& S) override {
        S.WriteBuffer(payload_.data(), static_cast<int64_t>(payload_.size()));
    }
    void LoadFromStream(TStream& S) override {
        // The whole stream is taken as payload, so it must hold this item's bytes and nothing
        // else.
        payload_.assign(static_cast<size_t>(S.Size()), '\0');
        S.ReadBuffer(payload_.data(), S.Size());
    }
    // Appends the distance moved, for example "+5" for 10 to 15, so that a missed or doubled call
    // can be seen.
    void ShiftSta(double o, double n) override { payload_ += "+" + std::to_string(static_cast<int>(n - o)); }
    std::string payload_;

private:
    std::uint32_t id_;
};

TEST(WRExtData, TrailerFormAndItems) {
    TWRExtDataList list;
    list.SetCount(2);
    TMemoryStream ms;
    list.SaveToStream(ms);
    // The marker takes 16 bytes: 15 characters and the zero written out in the literal. The
    // remaining 12 describe two empty entries.
    EXPECT_EQ(ms.Size(), 28);
    EXPECT_EQ(std::memcmp(ms.Memory(), "<_AWR_EXTDATA_>\0", 16), 0);

    TItem first(2, "one"), second(2, "second");
    list.AddExtData(0, first);
    // The same identifier replaces the earlier item, so the entry still counts one.
    list.AddExtData(0, second);
    ASSERT_EQ(list.GetItems(0).Count(), 1);
    TItem out;
    EXPECT_TRUE(list.WriteExtData(0, out));
    EXPECT_EQ(out.payload_, "second");
    TItem untouched(2, "keep");
    // Entry 1 has no such item: the call reports false and must leave the object as it was.
    EXPECT_FALSE(list.WriteExtData(1, untouched));
    EXPECT_EQ(untouched.payload_, "keep");

    // An unknown identifier survives a cycle, in its place.
    list.GetItems(1).AddRaw(7, reinterpret_cast<const std::uint8_t*>("xyz"), 3);
    TItem late(2, "late");
    list.AddExtData(1, late);
    TMemoryStream s2;
    list.SaveToStream(s2);
    s2.SetPosition(0);
    TWRExtDataList back;
    back.LoadFromStream(s2);
    ASSERT_EQ(back.Count(), 2);
    ASSERT_EQ(back.GetItems(1).Count(), 2);
    EXPECT_EQ(back.GetItems(1).GetItems(0).nID, 7u);
    EXPECT_EQ(std::memcmp(back.GetItems(1).GetItems(0).lpData, "xyz", 3), 0);
    TMemoryStream s3;
    back.SaveToStream(s3);
    // Equal bytes after a second save show that the item with identifier 7 kept its content and
    // place, though no class here reads it.
    EXPECT_EQ(s2.Bytes(), s3.Bytes());
}

TEST(WRExtData, DamagedTrailers) {
    TWRExtDataList list;
    list.SetCount(2);
    TItem it(2, "payload");
    list.AddExtData(1, it);
    TMemoryStream ms;
    list.SaveToStream(ms);
    const std::vector<uint8_t> good = ms.Bytes();
    for (size_t i = 0; i < 16; ++i) {
        std::vector<uint8_t> bad = good;
        // Changing one bit in any of the 16 marker bytes, the closing zero included, must give the
        // message that no extension data is held.
        bad[i] ^= 0x20;
        TMemoryStream s(bad.data(), bad.size());
        TWRExtDataList r;
        try {
            r.LoadFromStream(s);
            ADD_FAILURE() << "magic byte " << i;
        } catch (const EReadError& e) {
            EXPECT_STREQ(e.what(), "拡張情報を保持していません");
        }
    }
    // Cuts start behind the marker, where the reader has already accepted the trailer and must
    // notice that the rest is too short.
    for (size_t cut = 16; cut < good.size(); ++cut) {
        TMemoryStream s(good.data(), cut);
        TWRExtDataList r;
        EXPECT_THROW(r.LoadFromStream(s), EReadError) << cut;
    }
}

TEST(WRExtData, EntriesFollowTheBlocks) {
    TOfkData d;
    d.SetBlockCount(3);
    TItem it(2, "b1");
    d.ExtList().AddExtData(1, it);
    // A refused insert must not add an entry either, which the count of 4 after the next insert
    // confirms.
    EXPECT_FALSE(d.BlockInsert(3));
    ASSERT_TRUE(d.BlockInsert(0));
    EXPECT_EQ(d.ExtList().Count(), 4);
    EXPECT_EQ(d.ExtList().GetItems(2).Count(), 1);
    // The item was moved from entry 1 to 2 by the insert and goes to 3 with its block. Deleting
    // block 3 then removes it.
    ASSERT_TRUE(d.BlockExchange(2, 3));
    EXPECT_EQ(d.ExtList().GetItems(3).Count(), 1);
    ASSERT_TRUE(d.BlockDelete(3));
    EXPECT_EQ(d.ExtList().Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(d.ExtList().GetItems(i).Count(), 0);

    // Items registered for station changes follow ShiftSta.
    TOfkData::RegisterStationItem(42, [] { return std::make_unique<TItem>(42); });
    TItem st(42, "s");
    d.ExtList().AddExtData(0, st);
    d.ShiftSta(10, 15);
    TItem got(42);
    ASSERT_TRUE(d.ExtList().WriteExtData(0, got));
    EXPECT_EQ(got.payload_, "s+5");
    EXPECT_EQ(d.ExtList().GetItems(1).Count(), 0); // no item added elsewhere
}

} // namespace
