// The clearance-limit master: default sets, dimension functions, the file
// KelRWK.MST of every version and refused or damaged files.
#include "engine/rail/ZimLim.h"

#include "MasterTestSupport.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

using railtest::Bytes;

TEST(ZimLimKMst, NewMasterHoldsOneDefaultSetPerRailType) {
    TZimLimKMst m;
    const char* names[7] = {"直流断面データ",      "交流断面データ",      "新幹線断面データ",
                            "地下鉄(G)断面データ", "地下鉄(M)断面データ", "地下鉄(H,Z,N)断面データ",
                            "私鉄(T)断面データ"};
    for (int rt = 0; rt < 7; ++rt) {
        TZimLimList* l = m.GetList(rt);
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(l->Count(), 1);
        EXPECT_EQ(l->GetName(0), names[rt]);
        EXPECT_EQ(l->GetItems(0).RailType(), rt);
    }
    // A rail type outside 0 to 6 gives a null pointer, not an exception, so callers have to test
    // the result.
    EXPECT_EQ(m.GetList(7), nullptr);
    EXPECT_EQ(m.GetList(-1), nullptr);
    TZimLimData& dc = m.GetList(0)->GetItems(0);
    // 4300 - 2150 + sqrt(2150^2 - 1900^2) = 3156.23
    EXPECT_EQ(dc.GetKenHB(), 3156);
    // 4000 + sqrt(1800^2 - 1350^2) = 5190.59
    EXPECT_EQ(dc.GetKenHT(), 5191);
    EXPECT_EQ(dc.GetKenWide(), 3800);
    EXPECT_EQ(dc.GetTrolley_Dim(0), 500);
    EXPECT_EQ(dc.GetTrolley_Dim(1), 4550);
    EXPECT_EQ(dc.GetHose_Dim(1, 0), 1475);
    // High-speed: Top_Type 0, GetKenHT = T2 = 5700, GetKenH3 = T1 = 7700.
    TZimLimData& ss = m.GetList(2)->GetItems(0);
    EXPECT_EQ(ss.GetKenHT(), 5700);
    EXPECT_EQ(ss.GetKenH3(), 7700);
    EXPECT_EQ(ss.GetKenHB(), 4600);
    EXPECT_EQ(ss.GetTrolley_Dim(0), 0);
    // Subway G: width B2 = 3000, GetKenHB = B8 = 3177.
    TZimLimData& g = m.GetList(3)->GetItems(0);
    EXPECT_EQ(g.GetKenWide(), 3000);
    EXPECT_EQ(g.GetKenHB(), 3177);
    // 1500 - 915 = 585 here, while GetKenWB takes the gauge it is given: (3000 - 1435) / 2 =
    // 782.5.
    EXPECT_DOUBLE_EQ(g.GetKenWA(), 3000 / 2.0 - 1830 / 2.0);
    EXPECT_DOUBLE_EQ(g.GetKenWB(1435), (3000 - 1435) / 2.0);
}

TEST(ZimLimData, EdgeCases) {
    TZimLimData none;
    EXPECT_EQ(none.Name(), "新規");
    EXPECT_EQ(none.RailType(), -1);
    none.InitData();
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(none.GetBase_Dim(i), 0);
    // For rail type -1 the height is refused with an exception; a returned 0 would pass for a real
    // dimension.
    EXPECT_THROW(none.GetKenHB(), EKelError);
    EXPECT_EQ(none.RailTypeStr(), "");

    TZimLimData dc("x", 0);
    // 3001 / 2 = 1500.5 must round up to 1501; truncating or rounding halves to even would both
    // give 1500.
    dc.SetBase_Dim(1, 3001);
    EXPECT_EQ(dc.GetFootW1(), 1501);

    TZimLimData ss("s", 2);
    ss.SetTop_Type(5);
    ss.InitTopData();
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(ss.GetTop_Dim(i), 0);
    EXPECT_THROW(ss.GetKenHT(), EKelError);
    // InitTopData fills the dimensions for the top type set at that moment, so the type has to be
    // set first.
    ss.SetTop_Type(1);
    ss.InitTopData();
    EXPECT_EQ(ss.GetKenHT(), 5450); // T5
    EXPECT_EQ(ss.GetKenH3(), 6450); // T3
}

// Dimensions near the end of 32 bits, as a damaged master holds them: the
// heights worked from them are held at the end of the range.
TEST(ZimLimData, HeightsOfEnormousDimensionsStayInRange) {
    TZimLimData dc("x", 0);
    // With radius 1800 and half width 1350 the arc adds sqrt(1800^2 - 1350^2) = 1190.59. On top of
    // INT32_MAX that leaves the 32-bit range, so the result must be held at the limit before it
    // becomes an integer.
    dc.SetTop_Dim(3, INT32_MAX);
    dc.SetTop_Dim(0, 1800);
    dc.SetTop_Dim(1, 2700);
    EXPECT_EQ(dc.GetKenHT(), INT32_MAX);
    TZimLimData ss("s", 2);
    ss.SetTop_Type(1);
    ss.InitTopData();
    ss.SetTop_Dim(5, INT32_MIN);
    EXPECT_EQ(ss.GetKenHT(), INT32_MIN);
    // Half widths worked in doubles: no 32-bit sum overflows.
    TZimLimData wa("w", 0);
    wa.SetTop_Dim(0, 0);
    // T2 and T3 are 2^31 apart, one more than INT32_MAX, so their difference cannot be taken in 32
    // bits.
    wa.SetTop_Dim(2, INT32_MAX);
    wa.SetTop_Dim(3, -1);
    EXPECT_DOUBLE_EQ(wa.GetKenWA(), wa.GetKenWide() / 2.0);
    TZimLimData wide("v", 2);
    wide.SetBase_Dim(2, INT32_MAX);
    EXPECT_DOUBLE_EQ(wide.GetKenWB(-2), (double(wide.GetKenWide()) + 2) / 2.0);
}

TEST(ZimLimKMst, RoundTripWritesVersion102AndZeroTails) {
    TZimLimKMst m;
    m.GetList(0)->Add("second");
    // The reserved tail is filled with a value that must not survive: saving writes zeros in its
    // place, so the 77 comes back as 0.
    m.GetList(0)->GetItems(1).Data().fill[5] = 77;
    const auto b = Bytes([&](TStream& s) { m.SaveToStream(s); });
    uint32_t ver = 0;
    std::memcpy(&ver, b.data(), 4);
    EXPECT_EQ(ver, 102u);
    TZimLimKMst r;
    TMemoryStream in(b);
    r.LoadFromStream(in);
    EXPECT_EQ(r.GetList(0)->Count(), 2);
    EXPECT_EQ(int(r.GetList(0)->GetItems(1).Data().fill[5]), 0);
    EXPECT_EQ(Bytes([&](TStream& s) { r.SaveToStream(s); }), b);
}

TEST(ZimLimKMst, Version100GainsTheLaterLists) {
    TZimLimKMst src;
    src.GetList(0)->SetName(0, "mine");
    // A version 100 file: the version and the first three lists.
    const auto b = Bytes([&](TStream& s) {
        WriteValue(s, uint32_t(100));
        for (int i = 0; i < 3; ++i)
            src.GetList(i)->SaveToStream(s);
    });
    TZimLimKMst m;
    // List 5 starts out empty, so the one set found in it afterwards can only come from the load
    // and not from the constructor.
    m.GetList(5)->Clear();
    TMemoryStream in(b);
    m.LoadFromStream(in);
    EXPECT_EQ(m.GetList(0)->GetName(0), "mine");
    for (int rt = 3; rt < 7; ++rt) {
        ASSERT_EQ(m.GetList(rt)->Count(), 1) << rt;
        EXPECT_EQ(m.GetList(rt)->GetItems(0).RailType(), rt);
    }
    EXPECT_EQ(m.GetList(4)->GetItems(0).GetBase_Dim(0), 2000);
    EXPECT_EQ(m.VER(), 102u);
    const auto out = Bytes([&](TStream& s) { m.SaveToStream(s); });
    uint32_t ver = 0;
    std::memcpy(&ver, out.data(), 4);
    EXPECT_EQ(ver, 102u);
}

TEST(ZimLimKMst, RefusedAndDamagedFilesLeaveTheMaster) {
    TZimLimKMst good;
    good.GetList(1)->Add("kept");
    const auto valid = Bytes([&](TStream& s) { good.SaveToStream(s); });
    const auto before = valid;
    {
        auto b = valid;
        railtest::PutU32(b, 0, 200);
        TZimLimKMst m;
        // The same extra set as in the file makes this master save to the same bytes, so comparing
        // with before shows any change the refused load made.
        m.GetList(1)->Add("kept");
        TMemoryStream in(b);
        try {
            m.LoadFromStream(in);
            FAIL();
        } catch (const EKelError& e) {
            EXPECT_STREQ(e.what(), "このバージョンの鉄道断面マスタファイルは読み込めません");
        }
        EXPECT_EQ(Bytes([&](TStream& s) { m.SaveToStream(s); }), before);
    }
    // Truncated at every offset: refused, the master unchanged.
    for (size_t n = 0; n < valid.size(); n += 7) {
        // Lengths rise by 7 from 0, the empty file. Each of them must raise, because a load that
        // stopped halfway without an error would leave lists that do not belong together.
        std::vector<uint8_t> cut(valid.begin(), valid.begin() + n);
        TZimLimKMst m;
        m.GetList(1)->Add("kept");
        TMemoryStream in(cut);
        EXPECT_THROW(m.LoadFromStream(in), EKelError) << n;
        EXPECT_EQ(Bytes([&](TStream& s) { m.SaveToStream(s); }), before) << n;
    }
    // A huge count is refused before anything is reserved.
    auto b = valid;
    // Offset 4, right after the version, is the count of the first list. 0x7FFFFFF0 is still
    // positive as a signed number, so a check for negative counts alone would let it through.
    railtest::PutI32(b, 4, 0x7FFFFFF0);
    TZimLimKMst m;
    TMemoryStream in(b);
    EXPECT_THROW(m.LoadFromStream(in), EReadError);
}

TEST(ZimLimKMst, MissingFileKeepsDefaults) {
    TZimLimKMst m;
    // Emptying the list first tells the two outcomes apart: a master reset to its defaults would
    // have one set here again, while one left alone keeps 0.
    m.GetList(0)->Clear();
    m.LoadFromFile(std::string(KEL_TEST_OUTPUT_DIR) + "/no-such-KelRWK.MST");
    EXPECT_EQ(m.GetList(0)->Count(), 0);
}

TEST(ZimLimList, EditingOperations) {
    TZimLimList l(1);
    l.InitData("");
    EXPECT_EQ(l.GetName(0), "建築限界データ");
    l.Insert("a", 0);
    l.Add("b");
    EXPECT_EQ(l.Names(), (std::vector<std::string>{"a", "建築限界データ", "b"}));
    l.Exchange(0, 2);
    EXPECT_EQ(l.GetName(0), "b");
    // The target comes first: entry 0 is copied over entry 1, name included, and the count stays
    // at three.
    l.Copy(1, 0);
    EXPECT_EQ(l.GetName(1), "b");
    l.Delete(1);
    EXPECT_EQ(l.Count(), 2);
    EXPECT_THROW(l.GetItems(5), EListError);
    EXPECT_EQ(l.RailTypeStr(), "普通鉄道(交流電化区間)");
}

} // namespace
} // namespace kel
