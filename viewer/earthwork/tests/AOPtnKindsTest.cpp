/*
 * Checks the kinds of station-range lists by saving them to a memory stream, loading the bytes
 * into a fresh list and comparing values, sizes and single bytes. Stored file names are resolved
 * through a replaceable project-library provider, so the fixture installs a fake one before each
 * test and restores the former one afterwards. Image and Load carry data between a list and its
 * bytes, and RowRecord cuts out the first row so that its layout can be measured. Other tests
 * cover merging, reversal, selection indexes, rounding lengths and hashing. The last one feeds
 * shortened and altered images to the loaders.
 */
#include "viewer/earthwork/AOPtnKinds.h"

#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "engine/render/Lookup3.h"
#include "platform/sys/KelError.h"
#include "viewer/routecache/TeskRampCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kel {
namespace {

// A project-file library that knows one file.
std::u16string gListedName = u"/project/ランプ.ARA";
TDataFileCtl gCtl{};
std::string gKnown = "ramp.ara";

// A null name is treated as empty and so is not found. The returned block points into gListedName,
// which lives at namespace scope, so the pointer stays valid after the call.
TDataFileCtl* FakeLookup(const char16_t* Name) {
    std::u16string n(Name ? Name : u"");
    if (n != u"ramp.ara")
        return nullptr;
    gCtl.lpName = gListedName.data();
    return &gCtl;
}

class FakeProjel : public TProjectModule {
public:
    // The lookup is handed out as an untyped pointer under its exported name. Other names give
    // null, so a caller sees a library that lacks that entry.
    void* Entry(const char* Name) override {
        return std::string(Name) == "tirpGetFileToDataCtl" ? reinterpret_cast<void*>(&FakeLookup) : nullptr;
    }
};

TProjectModule* Listing() {
    static FakeProjel m;
    return &m;
}

// Stands in for a library that cannot be loaded. It leaves by exception, so a caller gets no
// module pointer to test for null.
TProjectModule* NoLibrary() {
    throw EProjectLibError("Projel.DLLが見つかりません");
}

// SetProjectLibProvider returns the provider it replaces. Keeping that in FOld lets a test switch
// to NoLibrary halfway without affecting the tests that run after it.
class AOPtnKinds : public ::testing::Test {
protected:
    void SetUp() override { FOld = SetProjectLibProvider(&Listing); }
    void TearDown() override { SetProjectLibProvider(FOld); }
    TProjectLibProvider FOld = nullptr;
};

template <class L> std::vector<std::uint8_t> Image(const L& l) {
    TMemoryStream m;
    l.SaveToStream(m);
    return m.Bytes();
}

template <class L> void Load(L& l, const std::vector<std::uint8_t>& b) {
    TMemoryStream m(b);
    l.LoadFromStream(m);
}

// The row records inside their blocks: list block length, Int32 count, row
// block length, then the record.
std::vector<std::uint8_t> RowRecord(const std::vector<std::uint8_t>& listImage) {
    // Bytes 0 to 3 hold the list block length and 4 to 7 the count, so the first row's length is
    // at 8 and its record starts at 12. Rows after the first are not returned.
    std::uint32_t n = 0;
    std::memcpy(&n, listImage.data() + 8, 4);
    return {listImage.begin() + 12, listImage.begin() + 12 + n};
}

TEST_F(AOPtnKinds, WidthEdgeRecordAndProjectName) {
    TAOPtnFkEdgeList l;
    // The larger station is given first on purpose: the record must keep 20 in front, although the
    // row reads its range in ascending order.
    l.Add(20, 10);
    auto& r = l.GetItems(0);
    r.SetStaEdge2(semExclude);
    r.SetFileName("ramp.ara");
    r.SetOfkIdx(2);
    r.SetJsfIdx(3);
    r.SetID(9);
    r.SetRmpDir(1);
    const auto b = Image(l);
    const auto rec = RowRecord(b);
    // 8 + 8 + 4 + 4, the name as 4 + 2 * 8, then four Int32.
    ASSERT_EQ(rec.size(), 24u + 20u + 16u);
    double s1 = 0;
    std::memcpy(&s1, rec.data(), 8);
    EXPECT_EQ(s1, 20);
    // Offset 20 follows two 8-byte stations and the first 4-byte edge index. The comparison looks
    // at the low byte of a little-endian value, and semExclude is stored as 1.
    EXPECT_EQ(rec[20], 1); // StaEdgeIndex2 as Int32
    TAOPtnFkEdgeList back;
    Load(back, b);
    ASSERT_EQ(back.Count(), 1);
    // The row was saved as ramp.ara. Loading passes that name to the library and keeps the full
    // name it lists, so the text differs from what was set.
    EXPECT_EQ(back.GetItems(0).FileName(), "/project/ランプ.ARA");
    EXPECT_EQ(back.GetItems(0).RmpDir(), 1);
    EXPECT_EQ(back.GetItems(0).ID(), 9);
    EXPECT_EQ(back.GetItems(0).StaEdge2(), semExclude);
    EXPECT_THROW(back.GetItems(-1), EListError);
    // Without the optional direction.
    std::vector<std::uint8_t> shortImg(b.begin(), b.end() - 4);
    // The four cut bytes lie inside both nested blocks. The list length at 0 and the row length at
    // 8 must therefore both shrink by 4, or a block would announce bytes that the image does not
    // have.
    std::uint32_t len = 0;
    std::memcpy(&len, shortImg.data(), 4);
    len -= 4;
    std::memcpy(shortImg.data(), &len, 4);
    std::memcpy(&len, shortImg.data() + 8, 4);
    len -= 4;
    std::memcpy(shortImg.data() + 8, &len, 4);
    // The list already holds a row with direction 1. Reading 0 afterwards shows that loading
    // replaces old rows and that a missing direction does not inherit the earlier value.
    Load(back, shortImg);
    EXPECT_EQ(back.GetItems(0).RmpDir(), 0);
    EXPECT_EQ(back.GetItems(0).ID(), 9);
    // Without the library the load fails with its binding error.
    SetProjectLibProvider(&NoLibrary);
    // The text is checked as well as the type, because EKelError alone would also accept an
    // unrelated failure.
    try {
        Load(back, b);
        ADD_FAILURE() << "no error";
    } catch (const EKelError& e) {
        EXPECT_NE(std::string(e.what()).find("が見つかりません"), std::string::npos);
    }
}

TEST_F(AOPtnKinds, WidthEdgeOfAnUnknownRouteStaysUnbound) {
    TTeskRampCacheList caches;
    TAOPtnFkEdgeList l;
    l.Add(0, 10);
    auto& r = l.GetItems(0);
    r.SetFileName("/nowhere/none.ARA");
    r.SetCacheList(&caches);
    // The pointer starts out non-null and is not followed here. Only then does the null check
    // below prove that a failed search clears it, just as 5 must turn into -1.
    TCNoseData* nd = reinterpret_cast<TCNoseData*>(&r);
    int se = 5, id = 7;
    EXPECT_FALSE(r.FindCNoseData(1, 0, 10, nd, se, id));
    EXPECT_EQ(nd, nullptr);
    EXPECT_EQ(se, -1);
    // The flag says that the lookup was tried, not that it succeeded: it is set while the cache
    // pointer is null. ClearAra takes it back.
    EXPECT_TRUE(r.IsInitAraCache());
    EXPECT_EQ(r.AraCache(), nullptr);
    r.ClearAra();
    EXPECT_FALSE(r.IsInitAraCache());
    // The two lists run in parallel. The row's name matches entry 1 of the first list without
    // regard to case, so it takes entry 1 of the second.
    r.ChangeFileName({"a.ara", "/NOWHERE/NONE.ara"}, {"x", "renamed.ARA"});
    EXPECT_EQ(r.FileName(), "renamed.ARA");
}

TEST_F(AOPtnKinds, NoSlopeRowsFlagsAndMerge) {
    TAOPtnNrNoneList l;
    // AddDivSta returns the index of the new row. With 0 as its last argument the row includes its
    // start and excludes its end.
    EXPECT_EQ(l.AddDivSta(0, 10, 0), 0);
    auto& a = l.GetItems(0);
    EXPECT_EQ(a.StaEdge1(), semInclude);
    EXPECT_EQ(a.StaEdge2(), semExclude);
    a.SetIsFixInsert1(true);
    a.SetIsFixInsert2(true);
    EXPECT_FALSE(a.IsFixInsert1()); // only at an excluded end
    EXPECT_TRUE(a.IsFixInsert2());
    l.AddDivSta(5, 20, 1);
    auto& b = l.GetItems(1);
    b.SetIsFixInsert1(true);
    b.SetStaEdge2(semExclude);
    b.SetIsFixInsert2(false);
    // Round trip with the flags; a record without them reads both false.
    const auto img = Image(l);
    // Two stations and two 4-byte edge indexes make 24 bytes, and each flag adds one byte.
    EXPECT_EQ(RowRecord(img).size(), 24u + 2u);
    TAOPtnNrNoneList c;
    Load(c, img);
    ASSERT_EQ(c.Count(), 2);
    // The raw getters show the stored flags without the test for an excluded end, so they are the
    // ones to use when checking the stream.
    EXPECT_TRUE(c.GetItems(0).RawFixInsert2());
    EXPECT_TRUE(c.GetItems(1).RawFixInsert1());
    // Rows 0 to 10 and 5 to 20 become 0 to 20. The end now belongs to the second row, so its
    // excluded edge and its cleared end flag replace those of the first, whose flag was set.
    l.mergeOverLap();
    ASSERT_EQ(l.Count(), 1);
    EXPECT_EQ(l.GetItems(0).Sta1(), 0);
    EXPECT_EQ(l.GetItems(0).Sta2(), 20);
    EXPECT_EQ(l.GetItems(0).StaEdge2(), semExclude);
    EXPECT_FALSE(l.GetItems(0).RawFixInsert2()); // from the second row
    // A row inside another goes; an enclosing later row is taken whole.
    TAOPtnNrNoneList m;
    m.Add(0, 30);
    m.Add(10, 20);
    m.Add(40, 50);
    m.Add(35, 60, semExclude);
    m.GetItems(3).SetIsFixInsert1(true);
    // Row 10 to 20 disappears into 0 to 30. Row 40 to 50 gives way to the later 35 to 60, which
    // brings its excluded start and its flag along.
    m.mergeOverLap();
    ASSERT_EQ(m.Count(), 2);
    EXPECT_EQ(m.GetItems(0).Sta2(), 30);
    EXPECT_EQ(m.GetItems(1).Sta1(), 35);
    EXPECT_EQ(m.GetItems(1).Sta2(), 60);
    EXPECT_TRUE(m.GetItems(1).IsFixInsert1());
    // Reversal exchanges the flags with the ends.
    TAOPtnNrNoneList r;
    r.AddDivSta(0, 10, 0);
    r.GetItems(0).SetIsFixInsert2(true);
    // With limits 0 and 100 a station s becomes 100 - s, so 0 to 10 turns into 90 to 100. The
    // excluded end at 10 is now the start at 90, and its flag has to move with it.
    r.ReverseSta(0, 100);
    EXPECT_EQ(r.GetItems(0).StaEdge1(), semExclude);
    EXPECT_TRUE(r.GetItems(0).IsFixInsert1());
}

TEST_F(AOPtnKinds, SlopeIntersectionOrderSurvivesSaveLoadAndAssign) {
    // Saving and Assign are separate paths, so both are run for each order value. A field added to
    // one path but not the other would be lost there.
    for (TAONrInterOrder o : {nioNone, nioSub, nioMain, nioClear, nioConect}) {
        TAOPtnNrInterList l;
        l.AddInter(0, 10, "other.ara", o);
        l.GetItems(0).SetPlnName("案1");
        l.GetItems(0).SetGrdPolyType(gptEarthLine);
        TAOPtnNrInterList back;
        Load(back, Image(l));
        EXPECT_EQ(back.GetItems(0).Order(), o);
        EXPECT_EQ(back.GetItems(0).PlnName(), "案1");
        EXPECT_EQ(back.GetItems(0).GrdPolyType(), gptEarthLine);
        TAOPtnNrInterList copy;
        copy.Assign(l);
        EXPECT_EQ(copy.GetItems(0).Order(), o);
    }
    TAOPtnNrInterData d(nullptr);
    struct Case {
        int idx;
        TAONrInterOrder o;
    };
    // The selection index has its own sequence: 1 is nioMain, 2 nioSub, 3 nioConect and 4
    // nioClear. The out-of-range 9 falls back to nioNone and so reads back as 0.
    for (Case c : {Case{0, nioNone}, Case{1, nioMain}, Case{2, nioSub}, Case{3, nioConect}, Case{4, nioClear},
                   Case{9, nioNone}}) {
        d.SetOrderIdx(c.idx);
        EXPECT_EQ(d.Order(), c.o);
        EXPECT_EQ(d.OrderIdx(), c.idx == 9 ? 0 : c.idx);
    }
}

TEST_F(AOPtnKinds, EarthDirectionsKeepOnlyTheirRows) {
    TAOPtnEarthDirList l;
    l.Add(5, 10);
    l.GetItems(0).SetEarthDir(2);
    l.Add(20, 30);
    EXPECT_EQ(l.FindEarthDir(7), 2);
    // Station 15 lies in the gap between the two rows. The result -1 means that no row was found,
    // while 0 can be a row's own direction.
    EXPECT_EQ(l.FindEarthDir(15), -1);
    const auto img = Image(l);
    // The block length and the count take 4 bytes each and each row only 4 for its direction, 16
    // in all. The stations are not stored, so they come back as 0 below.
    EXPECT_EQ(img.size(), 4u + 4u + 2 * 4u);
    TAOPtnEarthDirList back;
    Load(back, img);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.GetItems(1).Sta1(), 0);
    EXPECT_EQ(back.GetItems(1).Sta2(), 0);
    EXPECT_EQ(back.GetItems(1).EarthDir(), 0);
}

TEST_F(AOPtnKinds, StandardSlopeRecordAndDefaults) {
    TAOPtnStdNoriList l;
    l.SetDataIndex(4);
    l.Add(0, 50);
    auto* r = l.GetItems(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->DataIndex(), 4); // from the list
    // This list returns a pointer and answers a bad index with null, whereas the width-edge list
    // above returns a reference and throws EListError.
    EXPECT_EQ(l.GetItems(-1), nullptr);
    r->SetDataName("標準");
    r->SetDispIsEarthRound(1, true);
    // The sign is dropped: -3 is read back as 3, and 3 is also the length that takes effect after
    // loading.
    r->SetDispEarthRoundLen(1, -3);
    EXPECT_EQ(r->GetDispEarthRoundLen(1), 3);
    // The name needs a 4-byte length and 4 bytes for its two UTF-16 units, so the whole record is
    // 26 + 21 + 8 = 55 bytes.
    const auto img = Image(l);
    // 8 + 8 + 1 + 1 + 4 + 4, five single bytes and two Doubles, the name.
    EXPECT_EQ(RowRecord(img).size(), 26u + 21u + 4u + 4u);
    TAOPtnStdNoriList back;
    Load(back, img);
    EXPECT_EQ(back.DataIndex(), 4);
    EXPECT_EQ(back.GetItems(0)->DataName(), "標準");
    EXPECT_TRUE(back.GetItems(0)->GetIsEarthRound(1));
    EXPECT_EQ(back.GetItems(0)->GetEarthRoundLen(1), 3);
    // A row block that ends after FastEarth keeps the new-row defaults.
    TMemoryStream m;
    // The image is written by hand to get a row block shorter than SaveToStream makes. The nested
    // calls give the same shape: a list block with the count, then one block per row. The edges
    // are single bytes in this kind.
    WriteBlock(m, [](TStream& S) {
        WriteValue(S, std::int32_t{1});
        WriteBlock(S, [](TStream& R) {
            WriteValue(R, 1.0);
            WriteValue(R, 2.0);
            WriteValue(R, std::uint8_t{0});
            WriteValue(R, std::uint8_t{1});
            WriteValue(R, std::int32_t{7});
            WriteValue(R, std::int32_t{1});
        });
    });
    // The list's own values follow after its block. The first of them is the list's DataIndex,
    // separate from the 7 stored in the row.
    WriteValue(m, std::int32_t{2});
    WriteValue(m, std::int32_t{0});
    // Writing leaves the position at the end, so it has to go back before the same stream is read.
    m.SetPosition(0);
    TAOPtnStdNoriList s;
    // A value other than the default is set first. Otherwise the last check could not tell a reset
    // during loading from a field that was left alone.
    s.SetValidEarthType(kEarthFlat);
    s.LoadFromStream(m);
    const auto* d = s.GetItems(0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->StaEdge2(), semExclude);
    EXPECT_EQ(d->DataIndex(), 7);
    EXPECT_FALSE(d->IsNrNone());
    EXPECT_EQ(d->FixEarthDir(), fedNone);
    EXPECT_EQ(d->ValidEarthType(), kEarthFill | kEarthCut);
    EXPECT_FALSE(d->GetDispIsEarthRound(0));
    EXPECT_EQ(d->GetDispEarthRoundLen(0), 10.0);
    EXPECT_EQ(d->GetDispEarthRoundLen(1), 10.0);
    EXPECT_EQ(d->DataName(), "");
    EXPECT_EQ(s.DataIndex(), 2);
    EXPECT_EQ(s.ValidEarthType(), kEarthFill | kEarthCut); // cleared, no byte stored
}

TEST_F(AOPtnKinds, StandardSlopeSelectionProperties) {
    TAOPtnStdNoriData r(nullptr);
    r.SetDataIndex(3);
    // The display index joins two fields. 0 stands for no slope and leaves DataIndex at 3; a
    // positive index clears the no-slope state and stores itself less one, so 5 gives DataIndex 4.
    r.SetDispIndex(0);
    EXPECT_EQ(r.DataIndex(), 3);
    EXPECT_EQ(r.DispIndex(), 0);
    r.SetDispIndex(5);
    EXPECT_EQ(r.DispIndex(), 5);
    EXPECT_EQ(r.DataIndex(), 4);
    EXPECT_FALSE(r.IsNrNone());
    // One selection sets both FastEarth and the fixed direction: 3 is FastEarth 0 fixed to fill, 4
    // is FastEarth 1 fixed to cut, and 2 is FastEarth 2 with nothing fixed. The out-of-range 7
    // leaves the row as it was.
    r.SetDispFastEarth(4);
    EXPECT_EQ(r.FastEarth(), 1);
    EXPECT_EQ(r.FixEarthDir(), fedCut);
    EXPECT_EQ(r.DispFastEarth(), 4);
    r.SetDispFastEarth(7);
    EXPECT_EQ(r.DispFastEarth(), 4);
    r.SetDispFastEarth(3);
    EXPECT_EQ(r.FastEarth(), 0);
    EXPECT_EQ(r.FixEarthDir(), fedFill);
    r.SetDispFastEarth(2);
    EXPECT_EQ(r.FastEarth(), 2);
    EXPECT_FALSE(r.IsFixEarthDir());
    struct Case {
        TMKHEarthTypes set;
        int idx;
    };
    // Index 0 covers both two-type sets, so it does not tell them apart. Writing 0 back gives fill
    // and cut, which means that a set of fill and flat does not survive a trip through the index.
    for (Case c : {Case{kEarthFill | kEarthCut, 0}, Case{kEarthFill | kEarthFlat, 0}, Case{kEarthFill, 1},
                   Case{kEarthCut, 2}, Case{kEarthFlat, 3}}) {
        r.SetValidEarthType(c.set);
        EXPECT_EQ(r.ValidEarthIdx(), c.idx);
    }
    r.SetValidEarthIdx(0);
    EXPECT_EQ(r.ValidEarthType(), kEarthFill | kEarthCut);
    r.SetValidEarthIdx(9);
    EXPECT_EQ(r.ValidEarthType(), kEarthFill | kEarthCut);
}

TEST_F(AOPtnKinds, RoundingZones) {
    TAOPtnStdNoriList l;
    l.Add(0, 15);
    auto* r = l.GetItems(0);
    r->SetDispIsEarthRound(0, true);
    r->SetDispIsEarthRound(1, true);
    // The default lengths of 10 at each end need 20 on a row of 15. Each zone is limited to 7.5,
    // so both end at station 7.5 and touch without overlapping.
    EXPECT_TRUE(r->ChkValidRoundLen());
    EXPECT_EQ(r->GetEarthRoundLen(0), 7.5);
    EXPECT_EQ(r->GetEarthRoundLen(1), 7.5);
    EXPECT_EQ(r->GetEarthRoundSta(0), 7.5);
    EXPECT_EQ(r->GetEarthRoundSta(1), 7.5);
    l.Add(0, 5);
    auto* s = l.GetItems(1);
    s->SetDispIsEarthRound(0, true);
    s->SetDispIsEarthRound(1, true);
    s->SetDispEarthRoundLen(0, 30);
    s->SetDispEarthRoundLen(1, 40);
    // Entered lengths of 30 and 40 do not pass on a row of 5. The check also changes the row: both
    // flags, switched on just before, are off afterwards.
    EXPECT_FALSE(s->ChkValidRoundLen());
    EXPECT_FALSE(s->GetDispIsEarthRound(0));
    EXPECT_FALSE(s->GetDispIsEarthRound(1));
    EXPECT_EQ(s->GetEarthRoundLen(0), 0); // flag off: whatever the length
    // The Disp getters show what was entered, the others what takes effect. A flag that is on with
    // length 0 gives no rounding.
    s->SetDispIsEarthRound(0, true);
    s->SetDispEarthRoundLen(0, 0);
    EXPECT_FALSE(s->GetIsEarthRound(0));
    // Reversal exchanges the zones with the ends.
    TAOPtnStdNoriList v;
    v.Add(0, 100);
    v.GetItems(0)->SetDispIsEarthRound(0, true);
    v.GetItems(0)->SetDispEarthRoundLen(0, 4);
    // Range 0 to 100 maps onto itself here, so the only visible change is that the zone and its
    // length of 4 pass from end 0 to end 1.
    v.ReverseSta(0, 100);
    EXPECT_TRUE(v.GetItems(0)->GetDispIsEarthRound(1));
    EXPECT_EQ(v.GetItems(0)->GetDispEarthRoundLen(1), 4);
    EXPECT_FALSE(v.GetItems(0)->GetDispIsEarthRound(0));
}

TEST_F(AOPtnKinds, NoSlopeTestsOfTheStyleList) {
    TAOPtnStdNoriList l;
    l.AddNrNone(10, 20);
    l.AddNrNone(20, 30);
    l.Add(30, 40); // a style row: ignored
    // The last argument is both input and output, a row index carried between calls. It is set
    // back to 0 before each independent question.
    std::int32_t k = 0;
    // Station 20 is covered on both sides, by 10 to 20 before it and 20 to 30 after it. Station 10
    // fails further down because only the side after it has no slope.
    EXPECT_TRUE(l.IsRangeNrNone(20, k));
    EXPECT_EQ(k, 3);
    k = 0;
    EXPECT_TRUE(l.IsRangeNrNone(15, k));
    EXPECT_EQ(k, 0);
    k = 0;
    EXPECT_FALSE(l.IsRangeNrNone(10, k));
    EXPECT_EQ(k, 1);
    k = 0;
    EXPECT_TRUE(l.IsRangeNrNone(10, 10, 100, k)); // also the first slope station
    EXPECT_EQ(k, 3);
    k = 0;
    // At 30 the row before has no slope but the one after is a style row, so the answer is no.
    // Once the range ends at 30, the side after it no longer counts and the same station passes.
    EXPECT_FALSE(l.IsRangeNrNone(30, 0, 100, k));
    EXPECT_EQ(k, 2);
    k = 0;
    EXPECT_TRUE(l.IsRangeNrNone(30, 0, 30, k));
    k = 0;
    EXPECT_FALSE(l.IsRangeNrNone(35, 0, 35, k)); // no row touches it
    EXPECT_EQ(k, 0);
    TAOPtnNrNoneList none;
    // Only the two no-slope rows are handed over. Their insert flags read true, which also means
    // that both ends are excluded, since the flag is hidden at an included end.
    l.SetNrNone(none);
    ASSERT_EQ(none.Count(), 2);
    EXPECT_TRUE(none.GetItems(1).IsFixInsert1());
    EXPECT_TRUE(none.GetItems(1).IsFixInsert2());
    // Sorting is not by station alone: the style row from 30 comes before the no-slope row from
    // 10.
    l.Sort();
    EXPECT_FALSE(l.GetItems(0)->IsNrNone());
    EXPECT_EQ(l.GetItems(1)->Sta1(), 10);
    l.DeleteInterNrNone();
    EXPECT_EQ(l.Count(), 1);
}

// Pins the hash function itself, so that a failure in the row hash test below can be traced to the
// chain. The arguments are data, byte length without the closing zero, and seed.
TEST(Lookup3, PublishedVectors) {
    EXPECT_EQ(hashlittle("", 0, 0), 0xdeadbeefu);
    EXPECT_EQ(hashlittle("", 0, 0xdeadbeef), 0xbd5b7ddeu);
    const char* s = "Four score and seven years ago";
    EXPECT_EQ(hashlittle(s, 30, 0), 0x17770551u);
    EXPECT_EQ(hashlittle(s, 30, 1), 0xcd628161u);
}

TEST(AOPtnStdNoriHash, DependsOnTheGeometryOnly) {
    TAOPtnStdNoriList l;
    l.Add(0, 50);
    auto* r = l.GetItems(0);
    const std::int32_t h0 = r->MakeHashCode(1);
    // The chain by hand: type byte, then station and rounding length per end.
    std::uint8_t t = 3;
    std::uint32_t h = hashlittle(&t, 1, 1);
    const double v[4] = {0, 0, 50, 0};
    for (double x : v)
        h = hashlittle(&x, 8, h);
    EXPECT_EQ(static_cast<std::uint32_t>(h0), h);
    r->SetDataName("x");
    r->SetDataIndex(9);
    r->SetDispEarthRoundLen(0, 5); // the flag is off: no length
    EXPECT_EQ(r->MakeHashCode(1), h0);
    // The 5 entered above counts from here on, as the flag now lets it into the chain.
    r->SetDispIsEarthRound(0, true);
    EXPECT_NE(r->MakeHashCode(1), h0);
    EXPECT_NE(l.GetItems(0)->MakeHashCode(2), r->MakeHashCode(1));
}

TEST_F(AOPtnKinds, PairStreamAndAssign) {
    TAOPtnStdNoriListLR p;
    p.GetItems(0).Add(0, 10);
    p.GetItems(1).AddNrNone(5, 6);
    p.GetItems(1).SetFastEarth(2);
    TAOPtnStdNoriListLR q;
    q.Assign(p);
    EXPECT_EQ(q.GetItems(0).Count(), 1);
    ASSERT_EQ(q.GetItems(1).Count(), 1);
    EXPECT_TRUE(q.GetItems(1).GetItems(0)->IsNrNone());
    EXPECT_EQ(q.GetItems(1).FastEarth(), 2);
    // Comparing the bytes also covers stored fields that have no check of their own above.
    EXPECT_EQ(Image(q), Image(p));
}

// Every prefix of every list image, and images with one byte changed, load
// or fail with a stream error; nothing else.
TEST_F(AOPtnKinds, TruncatedAndMutatedImages) {
    TAOPtnFkEdgeList fk;
    fk.Add(0, 10);
    fk.GetItems(0).SetFileName("ramp.ara");
    TAOPtnNrInterList in;
    in.AddInter(1, 2, "x.ara", nioMain);
    TAOPtnNrNoneList nn;
    nn.AddDivSta(1, 2, 1);
    TAOPtnStdNoriListLR sn;
    sn.GetItems(0).Add(0, 10);
    sn.GetItems(1).AddNrNone(3, 4);
    // Each attempt gets a new list, so one failed load cannot influence the next. Only EReadError
    // is caught; another exception escapes and fails the test.
    auto check = [](auto make, const std::vector<std::uint8_t>& img) {
        for (std::size_t n = 0; n <= img.size(); ++n) {
            std::vector<std::uint8_t> b(img.begin(), img.begin() + static_cast<std::ptrdiff_t>(n));
            auto l = make();
            try {
                Load(*l, b);
            } catch (const EReadError&) {
            }
        }
        // One byte is changed at a time. In the top byte of a 32-bit length or count, 0x7f gives a
        // huge positive number and 0xff a negative signed one, which a loader has to turn down
        // before relying on it.
        for (std::size_t i = 0; i < img.size(); ++i)
            for (std::uint8_t v : {std::uint8_t{0}, std::uint8_t{0x7f}, std::uint8_t{0xff}}) {
                auto b = img;
                b[i] = v;
                auto l = make();
                try {
                    Load(*l, b);
                } catch (const EReadError&) {
                }
            }
    };
    check([] { return std::make_unique<TAOPtnFkEdgeList>(); }, Image(fk));
    check([] { return std::make_unique<TAOPtnNrInterList>(); }, Image(in));
    check([] { return std::make_unique<TAOPtnNrNoneList>(); }, Image(nn));
    check([] { return std::make_unique<TAOPtnStdNoriListLR>(); }, Image(sn));
}

} // namespace
} // namespace kel
