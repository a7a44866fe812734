/*
 * Exercises the route list and its item and info classes, cross-section slope ordering, extra line
 * data, parallel-route settings and the height-check list. Most cases fill an object, write it to
 * a TMemoryStream and read it into a second object, so that defaults and stored values can be told
 * apart. Damaged images go through test::TruncateAndMutate, whose callback loads the given bytes
 * and answers true with the object saved again in out, or false when the load was refused.
 */
#include "engine/roaddata/Kousa.h"

#include "engine/drawing/BrelColor.h"
#include "engine/roaddata/OfkVData.h"
#include "engine/roaddata/RoadDataNotice.h"
#include "engine/roaddata/tests/RoadDataTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace kel {
namespace {

using test::V;

// AssignTo carries the file name, both selections, the count and the ZH values. BNO, Sta, HH and
// ODFlg are set on the source only to show that the target comes out with 0 or false.
TEST(KousaTest, ItemStreamKeepsStoredFieldsAndResetsTheOthers) {
    TKousa_DATA a;
    a.SetFileName("道路A.ARA");
    a.SetJSFSelect(2);
    a.SetOfkSelect(3);
    a.SetCount(2);
    a.SetZH(0, 7);
    a.SetZH(1, -4);
    a.SetBNO(1, 9);
    a.SetSta(1, 1, 5.5);
    a.SetHH(0, 0, 1.5);
    a.SetODFlg(1, true);
    TKousa_DATA b;
    a.AssignTo(b);
    EXPECT_EQ(b.GetFileName(), "道路A.ARA");
    EXPECT_EQ(b.JSFSelect(), 2);
    EXPECT_EQ(b.OfkSelect(), 3);
    ASSERT_EQ(b.Count(), 2);
    EXPECT_EQ(b.GetZH(1), -4);
    EXPECT_EQ(b.GetBNO(1), 0);
    EXPECT_EQ(b.GetSta(1, 1), 0.0);
    EXPECT_EQ(b.GetHH(0, 0), 0.0);
    EXPECT_FALSE(b.GetODFlg(1));

    // Growing the count from 2 to 5 must keep the values already entered and give the new places
    // 0.
    TKousa_DATA g;
    g.SetCount(2);
    g.SetZH(1, 5);
    g.SetCount(5);
    EXPECT_EQ(g.GetZH(1), 5);
    EXPECT_EQ(g.GetZH(4), 0);
}

TEST(KousaTest, EmptyListWritesOnlyItsCountAndReplacedItemsAreFreed) {
    TKousa k;
    TMemoryStream s;
    k.SaveToStream(s);
    EXPECT_EQ(s.Size(), 4);
    k.SetNn(2);
    auto item = std::make_unique<TKousa_DATA>();
    item->SetFileName("new");
    k.SetData(1, std::move(item)); // the previous item is freed (checked by the leak sanitizer)
    EXPECT_EQ(k.GetData(1)->GetFileName(), "new");
    TMemoryStream t;
    k.SaveToStream(t);
    // The target starts with one entry, so a refused load can be seen to leave the list as it was:
    // nn is still 1 after EReadError.
    test::TruncateAndMutate(t.Bytes(), [](const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out) {
        TMemoryStream in(bytes);
        TKousa r;
        r.SetNn(1);
        try {
            r.LoadFromStream(in);
        } catch (const EReadError&) {
            EXPECT_EQ(r.nn(), 1);
            return false;
        }
        TMemoryStream o;
        r.SaveToStream(o);
        out = o.Bytes();
        return true;
    });
}

TEST(KousaInfosTest, AddFindsNamesWithoutLetterCaseAndDataFollowInfos) {
    TKousaInfos infos;
    EXPECT_EQ(infos.Add("Road1.ARA", "c", 3), 0);
    // A name differing only in letter case answers the existing index 0, and the new comment and
    // type are dropped: index 0 still has "c" and 3.
    EXPECT_EQ(infos.Add("road1.ara", "other", 5), 0);
    EXPECT_EQ(infos.Add("Road2.ARA", "", 1), 1);
    EXPECT_EQ(infos.GetMSType(0), 3);
    EXPECT_EQ(infos.GetInfo(0)->GetFileComment(), "c");
    EXPECT_EQ(infos.GetData(1)->GetComment(), "Road2.ARA");
    // The indexes are changed in the info, not in the data. SetKousaData must carry them into the
    // list, where they appear as JSFSelect 4 and OfkSelect 6.
    infos.GetInfo(1)->JsfIndex = 4;
    infos.GetInfo(1)->OfkIndex = 6;
    TKousa list;
    infos.SetKousaData(list);
    ASSERT_EQ(list.nn(), 2);
    EXPECT_EQ(list.GetData(1)->GetFileName(), "Road2.ARA");
    EXPECT_EQ(list.GetData(1)->JSFSelect(), 4);
    EXPECT_EQ(list.GetData(1)->OfkSelect(), 6);
    // Infos and types have to move together: after index 0 goes, the type 1 of Road2.ARA is found
    // at index 0.
    infos.Del(0);
    EXPECT_EQ(infos.Count(), 1);
    EXPECT_EQ(infos.GetMSType(0), 1);
}

TEST(KousaInfosTest, ListNamingOneFileTwiceKeepsOneInfoPerEntry) {
    TKousa list;
    list.SetNn(3);
    list.GetData(0)->SetFileName("A.ARA");
    list.GetData(1)->SetFileName("B.ARA");
    list.GetData(2)->SetFileName("a.ara");
    list.GetData(2)->SetJSFSelect(8);
    TKousaInfos infos;
    // Unlike Add, taking over a list does not fold equal names. Entries 0 and 2 name the same
    // file, but merging them would shift the positions, and the 8 of entry 2 would no longer be
    // found at index 2.
    infos.GetKousaData(list);
    ASSERT_EQ(infos.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(infos.GetMSType(i), 0);
    EXPECT_EQ(infos.GetInfo(2)->JsfIndex, 8);
    EXPECT_EQ(infos.GetData(2)->JSFSelect(), 8);
    TKousa back;
    infos.SetKousaData(back);
    EXPECT_EQ(back.nn(), 3);
}

TEST(RoadCrossTest, CalcSlopeOrdersBothPairs) {
    TRoadCross rc;
    TCrossOfk r{};
    r.Count = 4;
    // The offsets run from 5 down to -5 and must come out ascending. Height and flag travel with
    // their offset, so height 1 and the flag, entered at index 0 with offset 5, end at index 3.
    const double sta[4] = {5, 2, -2, -5}, high[4] = {1, 2, 3, 4};
    for (int j = 0; j < 4; ++j) {
        r.sta[j] = sta[j];
        r.High[j] = high[j];
        r.flg[j] = uint8_t(j == 0);
    }
    rc.AddItem(r);
    rc.CalcSlope(-1);
    const TCrossOfk& o = *rc.Last();
    EXPECT_EQ(V(o.sta[0]), -5.0);
    EXPECT_EQ(V(o.sta[1]), -2.0);
    EXPECT_EQ(V(o.sta[2]), 2.0);
    EXPECT_EQ(V(o.sta[3]), 5.0);
    EXPECT_EQ(V(o.High[0]), 4.0);
    EXPECT_EQ(V(o.High[3]), 1.0);
    EXPECT_EQ(V(o.flg[3]), 1);
    // An item added without a source starts with two points, and the flag of the second is set.
    rc.Add();
    EXPECT_EQ(V(rc.Last()->Count), 2);
    EXPECT_EQ(V(rc.Last()->flg[1]), 1);
}

TEST(JsfExDataTest, GrowthDefaultsAndStream) {
    TJsfExData j;
    j.SetCount(2);
    EXPECT_EQ(j.Flg(0), 1);
    EXPECT_EQ(j.Color(1), 0x808080);
    j.SetColor(0, 0x123456);
    TMemoryStream s;
    j.SaveToStream(s);
    EXPECT_EQ(s.Size(), 4 + 10 + 4 + 2 + 8);
    // Saving leaves the position behind the written bytes, so the stream is rewound before it is
    // read.
    s.SetPosition(0);
    TJsfExData r;
    r.LoadFromStream(s);
    EXPECT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Color(0), 0x123456);
}

TEST(ParallelInfoTest, ColoursModesAndStream) {
    TAJTParallelInfoList l;
    EXPECT_EQ(l.ComColor(), brelRGBToColorNo(0x008000));
    const int i = l.AddFileName("P.ARA");
    TAJTParallelInfoData* p = l.Items(i);
    EXPECT_EQ(p->ColorRgb(), l.ComColorRgb());
    p->SetPlotModeidx(7);
    EXPECT_EQ(p->PlotMode(), ppmFH);
    p->SetPlotModeidx(2);
    p->SetIsCalc(true);
    // -1 is already the value of a new route, so setting it changes nothing. Only the real change
    // to 3 resets IsCalc. The plot mode is set before SetIsCalc, which keeps these checks about
    // JsfIdx alone.
    p->SetJsfIdx(-1);
    EXPECT_TRUE(p->IsCalc()) << "an unchanged value keeps the plot";
    p->SetJsfIdx(3);
    EXPECT_FALSE(p->IsCalc());
    EXPECT_EQ(l.indexOfName("p.ara"), 0);
    TMemoryStream s;
    l.SaveToStream(s);
    s.SetPosition(0);
    TAJTParallelInfoList r;
    r.LoadFromStream(s);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Items(0)->PlotMode(), ppmFK);
    EXPECT_EQ(r.Items(0)->JsfIdx(), 3);
    // A route that never got a colour of its own reads 256 here, and its ColorRgb follows the
    // common colour of the list.
    EXPECT_EQ(r.Items(0)->Color(), 256);
    TAJTParallelInfoList moved(std::move(r));
    EXPECT_EQ(moved.Items(0)->ColorRgb(), moved.ComColorRgb()) << "a moved route asks its new list";
}

// --- the height-check list ---

TEST(OfkVDataTest, NewEntriesHaveNaNGroundHeights) {
    TOfkVData d;
    d.SetCount(1);
    // NaN is not equal even to itself, so the bit pattern is compared: a quiet NaN with the sign
    // bit set.
    EXPECT_EQ(std::bit_cast<uint64_t>(d.GetList(0)->GH[0]), 0xFFF8000000000000ull);
    EXPECT_TRUE(std::isnan(d.GetList(0)->GH[1]));
}

TEST(OfkVDataTest, StationsSortFindReverse) {
    TOfkVData d;
    EXPECT_TRUE(d.AddSta(40));
    EXPECT_TRUE(d.AddSta(10));
    EXPECT_TRUE(d.AddSta(100));
    // A station only 5e-9 away from an existing one counts as the same and is not added.
    EXPECT_FALSE(d.AddSta(100.000000005));
    EXPECT_EQ(d.Count(), 3);
    EXPECT_EQ(d.GetList(0)->Sta, 10.0);
    d.DeleteSta(2);
    // With 10 and 40 left, each station s becomes 100 - s, giving 90 and 60. The entries are then
    // in ascending order again, so 60 comes first.
    d.ReverseSta(0, 100);
    EXPECT_EQ(d.GetList(0)->Sta, 60.0);
    EXPECT_EQ(d.GetList(1)->Sta, 90.0);
    d.SortSta(true);
    EXPECT_EQ(d.GetList(0)->Sta, 90.0);
}

TEST(OfkVDataTest, SketaAndWidthAreas) {
    TOfkVData d;
    struct Case {
        int32_t in, stored;
    };
    // Of the tested values, -2, -5 and -7 fall back to 3, while -1, 8 and -8 are stored as given.
    for (const Case c : {Case{-5, 3}, Case{-7, 3}, Case{-2, 3}, Case{-1, -1}, Case{8, 8}, Case{-8, -8}}) {
        d.SetSKETA(c.in);
        EXPECT_EQ(d.SKETA(), c.stored) << c.in;
    }
    // Setting area 3 grows the list to four areas. Places not set read -1, and so does area 9,
    // which lies outside.
    d.SetFKIdx(1, 3, 7);
    ASSERT_EQ(d.AreaCount(), 4);
    EXPECT_EQ(d.GetFKIdx(0, 3), -1);
    EXPECT_EQ(d.GetFKIdx(1, 3), 7);
    EXPECT_EQ(d.GetFKIdx(1, 2), -1);
    EXPECT_EQ(d.GetFKIdx(1, 9), -1);
}

TEST(OfkVDataTest, BlockEndingAfterTheEntriesKeepsDefaults) {
    TOfkVData d;
    d.AddSta(5);
    d.GetList(0)->Text[1] = "右";
    d.FBChkOPT1 = false;
    d.FDefPit = 25;
    d.SetSKETA(6);
    TMemoryStream s;
    d.SaveToStream(s);
    const auto full = s.Bytes();
    // Cut after the entries: 1 + 64 + 8 + 4 + the entry block.
    const size_t entryBlock = 4 + 144 + 4 + 4 + 2; // "右" is two code-page bytes
    std::vector<uint8_t> cut(full.begin(), full.begin() + long(1 + 64 + 8 + 4 + entryBlock));
    TOfkVData r;
    // The saved pitch 25, the false option and the 6 all lie behind the cut at 235 bytes. The 12
    // set beforehand shows that a missing tail keeps the value of the object.
    r.FDefPit = 12;
    TMemoryStream in(cut);
    r.LoadFromStream(in);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.GetList(0)->Text[1], "右");
    EXPECT_TRUE(r.FBChkOPT1);
    EXPECT_EQ(r.FDefPit, 12.0);
    EXPECT_EQ(r.SKETA(), 3);
}

TEST(OfkVDataTest, DamagedImageNoticesAndClears) {
    TOfkVData d;
    d.AddSta(5);
    d.AddSta(6);
    d.SetFKIdx(0, 1, 2);
    TMemoryStream s;
    d.SaveToStream(s);
    int notices = 0;
    // The handler captures the local counter by reference, so the previous one must be put back
    // before the test ends.
    auto old = SetDataNoticeHandler([&](TDataNoticeKind, const std::string& t) {
        EXPECT_EQ(t, "データ[TOfkVData]の読み込みでエラーが発生したのでデータを初期化しました");
        ++notices;
    });
    // 100 bytes end inside the entry block, which starts at byte 77. The load does not throw: it
    // gives one notice and drops even the entry r had before.
    std::vector<uint8_t> cut(s.Bytes().begin(), s.Bytes().begin() + 100);
    TMemoryStream in(cut);
    TOfkVData r;
    r.AddSta(1);
    r.LoadFromStream(in);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(r.Count(), 0);
    test::TruncateAndMutate(s.Bytes(), [](const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out) {
        TMemoryStream in(bytes);
        TOfkVData r;
        r.LoadFromStream(in);
        TMemoryStream o;
        r.SaveToStream(o);
        out = o.Bytes();
        // A damaged image ends as cleared data, not as an exception, so each variant can be saved
        // again.
        return true;
    });
    SetDataNoticeHandler(old);
}

} // namespace
} // namespace kel
