// The rail list of a route and its file .RWR: tracks and the current index,
// round trips, old tracks without a track-centre entry, damaged files.
#include "engine/rail/RailList.h"

#include "MasterTestSupport.h"
#include "RailTestSupport.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kel {
namespace {

using railtest::Bytes;
using railtest::TestAlignment;

class RailListTest : public ::testing::Test {
protected:
    // Both tracks share the alignment owned by A. Track 0 is "上り" and track 1 "下り"; the tests
    // below tell the tracks apart by these names, because an index alone would not show which
    // track an edit moved.
    void SetUp() override {
        L.SetSYU(&A.Syu);
        L.Add(true);
        L.SetName(0, "上り");
        L.Add(true);
        L.SetName(1, "下り");
        L.ResetData();
    }
    TestAlignment A{railtest::ClothoidArcClothoid()};
    TRailList L{false};
};

TEST_F(RailListTest, RoundTripIsByteIdentical) {
    L.GetItem(1).RailCant().GetItem(0).fill[3] = 5; // reserved: written as 0
    L.SetCurIndex(1);
    const auto b = Bytes([&](TStream& s) { L.SaveToStream(s); });
    int32_t v = 0, cur = 0;
    // The stream starts with the version and then the current index, four bytes each.
    // StoredIndexIsClamped overwrites the same two places.
    std::memcpy(&v, b.data(), 4);
    std::memcpy(&cur, b.data() + 4, 4);
    EXPECT_EQ(v, 100);
    EXPECT_EQ(cur, 1);
    TRailList r(false);
    r.SetSYU(&A.Syu);
    TMemoryStream in(b);
    r.LoadFromStream(in);
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.GetName(1), "下り");
    // Comparing a second save with the first covers the stored fields at once, without naming each
    // one.
    EXPECT_EQ(Bytes([&](TStream& s) { r.SaveToStream(s); }), b);
    // Without an alignment the same bytes come back as well.
    TRailList n(false);
    TMemoryStream in2(b);
    n.LoadFromStream(in2);
    EXPECT_EQ(Bytes([&](TStream& s) { n.SaveToStream(s); }), b);
    // The evaluation after reading equals the one before.
    TRailD_Rec x, y;
    // Station 200 lies inside the curve, which starts at 160, so the values compared come from the
    // curve and not from plain straight track.
    L.GetItem(0).GetRailD(200, x, true, true);
    r.GetItem(0).GetRailD(200, y, true, true);
    EXPECT_EQ(x.Cant, y.Cant);
    EXPECT_EQ(x.WR1, y.WR1);
}

TEST_F(RailListTest, StoredIndexIsClamped) {
    auto b = Bytes([&](TStream& s) { L.SaveToStream(s); });
    // Index 5 is past the end of a list of two tracks, so reading brings it down to the last one,
    // 1. The version 77 put in front of it does not survive either: VER() still gives 100.
    railtest::PutI32(b, 4, 5);
    railtest::PutI32(b, 0, 77);
    TRailList r(false);
    TMemoryStream in(b);
    r.LoadFromStream(in);
    EXPECT_EQ(r.CurIndex(), 1);
    EXPECT_EQ(r.VER(), 100);
    // A negative index becomes 0 as long as the list holds tracks. Only the empty list below
    // reports -1, and asking it for its current track throws.
    railtest::PutI32(b, 4, -3);
    TMemoryStream in2(b);
    r.LoadFromStream(in2);
    EXPECT_EQ(r.CurIndex(), 0);
    TRailList e(false);
    EXPECT_EQ(e.CurIndex(), -1);
    EXPECT_THROW(e.CurData(), EListError);
}

TEST_F(RailListTest, CurrentTrackThroughEdits) {
    L.SetCurIndex(1);
    // The current index follows its track when tracks come or go: inserting at 1 pushes "下り" from
    // 1 to 2, and deleting track 0 brings it back to 1.
    L.Insert(1, true);
    EXPECT_EQ(L.CurIndex(), 2);
    EXPECT_EQ(L.CurData().Name(), "下り");
    L.Delete(0);
    EXPECT_EQ(L.CurData().Name(), "下り");
    // An exchange leaves the index where it is. The list goes from new, "下り" to "下り", new, so
    // index 1 now means the other track.
    L.Exchange(0, 1);
    EXPECT_EQ(L.CurIndex(), 1);
    std::vector<std::string> names;
    EXPECT_TRUE(L.GetNameList(names));
    EXPECT_EQ(names.size(), 2u);
    TRailList e(false);
    // An empty list returns false and still replaces the two old names with one placeholder, so
    // the caller has something to show.
    EXPECT_FALSE(e.GetNameList(names));
    EXPECT_EQ(names, std::vector<std::string>{"データなし"});
    e.SetSYU(&A.Syu);
    e.MakeDefData();
    ASSERT_EQ(e.Count(), 1);
    EXPECT_EQ(e.GetName(0), "鉄道断面データ");
}

TEST_F(RailListTest, TrackWithoutTrackCentreEntry) {
    // A track whose rail information lacks bit 0x20 holds no track-centre
    // entry: the next track starts right after its formation list.
    TMemoryStream one;
    L.GetItem(0).SaveToStream(one);
    const auto t0 = one.Bytes();
    // The name is stored as a four-byte length and its ANSI bytes. The size must therefore come
    // from ToAnsi, as a Japanese name has another length in the source string.
    const size_t tclLen = 4 + ToAnsi(L.GetItem(0).RailTcl().Name()).size() + 1201;
    const size_t nameLen = 4 + ToAnsi(L.GetName(0)).size();
    auto b = Bytes([&](TStream& s) { L.SaveToStream(s); });
    // The first track starts at 520 + 900 + 4 = 1424. These offsets follow the file layout and
    // must change together with it.
    const size_t start = 520 + (512 + 4 + 384) + 4;
    const size_t flg = start + 252 + 260 + nameLen + 124;
    uint32_t f = 0;
    std::memcpy(&f, b.data() + flg, 4);
    // The bit and the bytes have to go together: with the bit cleared but the entry kept, the
    // second track would be read from the wrong place. The entry is the tail of the first track,
    // so the cut runs from start + size - tclLen to start + size, behind the bit's own position.
    railtest::PutU32(b, flg, f & ~0x20u);
    b.erase(b.begin() + start + t0.size() - tclLen, b.begin() + start + t0.size());
    TRailList r(false);
    TMemoryStream in(b);
    r.LoadFromStream(in);
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.GetName(1), "下り");
    // It takes the master's current track-centre entry.
    EXPECT_EQ(r.GetItem(0).RailTcl().Name(), r.ZimTCL().CurData().Name());
}

TEST_F(RailListTest, DamagedFilesLeaveTheList) {
    const auto valid = Bytes([&](TStream& s) { L.SaveToStream(s); });
    // Each cut is shorter than the valid file and has to be refused, the empty input at n = 0
    // included. The step of 97 keeps the number of loads small.
    for (size_t n = 0; n < valid.size(); n += 97) {
        std::vector<uint8_t> cut(valid.begin(), valid.begin() + n);
        TRailList r(false);
        r.Add(false);
        r.SetName(0, "kept");
        TMemoryStream in(cut);
        EXPECT_THROW(r.LoadFromStream(in), EKelError) << n;
        ASSERT_EQ(r.Count(), 1) << n;
        EXPECT_EQ(r.GetName(0), "kept");
    }
    auto big = valid;
    // This puts 1 << 30 into the four bytes right before the first track. The data behind them end
    // far too early for that, and the load has to stop with a read error.
    railtest::PutI32(big, 520 + 512 + 4 + 384, 1 << 30);
    TRailList r(false);
    TMemoryStream in(big);
    EXPECT_THROW(r.LoadFromStream(in), EReadError);
}

TEST_F(RailListTest, Files) {
    const std::string dir = std::string(KEL_TEST_OUTPUT_DIR) + "/rail";
    std::filesystem::create_directories(dir);
    const std::string name = dir + "/route.ARA";
    // A file left by an earlier run would make the first Exists check fail.
    std::filesystem::remove(dir + "/route.RWR");
    EXPECT_FALSE(TRailList::Exists(name));
    EXPECT_FALSE(L.SaveToFile(""));
    // The given extension is replaced: route.ARA is saved as route.RWR, and loading route.xyz
    // below finds that same file.
    EXPECT_TRUE(L.SaveToFile(name));
    EXPECT_TRUE(TRailList::Exists(name));
    EXPECT_TRUE(std::filesystem::exists(dir + "/route.RWR"));
    TRailList r(false);
    EXPECT_TRUE(r.LoadFromFile(dir + "/route.xyz"));
    EXPECT_EQ(r.Count(), 2);
    // A missing file returns false and empties the list, whereas a damaged stream throws and keeps
    // it.
    EXPECT_FALSE(r.LoadFromFile(dir + "/none.ARA"));
    EXPECT_EQ(r.Count(), 0);
    EXPECT_FALSE(r.LoadFromFile(""));
}

TEST_F(RailListTest, ShiftAndReverseEditTheCurvesOnce) {
    // Two tracks share the one curve list. The curve start goes from 160 to 170; shifting it once
    // per track would give 180.
    L.ShiftSta(0, 10);
    EXPECT_DOUBLE_EQ(double(L.RailCurve().GetItem(0).sta1), 170);
    EXPECT_DOUBLE_EQ(double(L.GetItem(0).RailKenRange().GetItem(0).Sta2), 510);
    // Reversing between 10 and 510 maps station s to 520 - s. The curve's old end, 270, becomes
    // its new start at 250, and its radius changes sign.
    L.ReverseSta(10, 510);
    EXPECT_DOUBLE_EQ(double(L.RailCurve().GetItem(0).sta1), 520 - 270);
    EXPECT_DOUBLE_EQ(double(L.RailCurve().GetItem(0).rr), -400);
}

TEST_F(RailListTest, TrackNameFieldAndCopy) {
    L.GetItem(0).SetCLFileName(std::string(300, 'c'));
    EXPECT_EQ(L.GetItem(0).CLFileName(), std::string(259, 'c'));
    // The target index comes first: track 1 takes the name and the file name of track 0.
    L.Copy(1, 0);
    EXPECT_EQ(L.GetName(1), "上り");
    EXPECT_EQ(L.GetItem(1).CLFileName(), std::string(259, 'c'));
    EXPECT_EQ(&L.GetItem(1).RailInfo(), &L.GetItem(1).RailInfo());
    TRailList d(false);
    L.AssignTo(d);
    EXPECT_EQ(d.Count(), 2);
}

} // namespace
} // namespace kel
