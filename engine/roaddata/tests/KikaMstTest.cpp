/*
 * Checks the alignment criteria at three levels: one set with its tables per speed
 * (TKikaMst_DATA), the master file with several sets and a selection (TKikaMst), and the route
 * data that holds its own copy of a set (TARYDATA). Image and At32 expose the stored bytes, so
 * layout and version upgrades can be checked at fixed offsets. Tests that touch files derive from
 * MasterFolder, which redirects the master's static default folder. Order matters there, because a
 * TKikaMst reads the saved file when it is constructed.
 */
#include "engine/roaddata/KikaMst.h"

#include "RoadDataTestSupport.h"
#include "platform/win/FileSystem.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kel {
namespace {

// Takes a non-const reference because saving changes the set: it raises Version to 4.
std::vector<uint8_t> Image(TKikaMst_DATA& d) {
    TMemoryStream ms;
    d.SaveToStream(ms);
    return ms.Bytes();
}

// Copies the bytes instead of casting the pointer, since a table size of 634 leaves later values
// off a 4-byte boundary.
int32_t At32(const std::vector<uint8_t>& b, size_t off) {
    int32_t v;
    std::memcpy(&v, b.data() + off, 4);
    return v;
}

// Offsets in a set image: name 0, Version 40, TBL_nn 140, switches 144,
// selections 268, tables from 504; a default table takes 634 bytes.
constexpr size_t kVersionAt = 40;
constexpr size_t kKenAt = 144;
// The 40 bytes of switches are followed by 84 reserved bytes, which puts the selections at 268.
constexpr size_t kSelAt = 144 + 40 + 84;
constexpr size_t kTablesAt = 504;
// Holds for default tables only. The lists inside are stored with their counts, so other counts
// give another size.
constexpr size_t kTableSize = 634;
// GENR_K of a default table: 9 singles, MINR (4 + 39), MINR_T, PARA1 (4 + 26), PARA2 (4 + 26).
constexpr size_t kGenrKInTable = 117 + 43 + 13 + 30 + 30;

// The master file of the tests in a private folder of this process.
class MasterFolder : public ::testing::Test {
protected:
    void SetUp() override { TKikaMst::SetDefaultFolder(dir_.File("")); }
    // The default folder is static and would otherwise still name this fixture's folder after dir_
    // is destroyed.
    void TearDown() override { TKikaMst::SetDefaultFolder(""); }
    test::TempFolder dir_;
};

TEST(KikaMstData, DefaultsAndValidation) {
    TKikaMst_DATA d;
    EXPECT_EQ(d.MName(), "");
    EXPECT_EQ(d.TBLnn(), 8);
    int tab = -1;
    // tab tells where the check stopped: 0 here for the missing name, 1 and 3 below for groups of
    // the tables, 4 when no error was found.
    EXPECT_FALSE(d.ErrCheckMSTTBL(tab));
    EXPECT_EQ(tab, 0);
    d.SetMName("基準");
    EXPECT_TRUE(d.ErrCheckMSTTBL(tab));
    EXPECT_EQ(tab, 4);
    // an error mark in use names its group
    d.GetPTBL(2)->ENTO2[1].CHECK = true;
    EXPECT_FALSE(d.ErrCheckMSTTBL(tab));
    EXPECT_EQ(tab, 3);
    d.GetPTBL(2)->ENTO2[1].CHECK = false;
    d.GetPTBL(0)->PARA1[0].CHECK = true; // PARA_flg 2: PARA1 is not in use
    EXPECT_TRUE(d.ErrCheckMSTTBL(tab));
    // Now PARA1 is in use, and the mark that was ignored before makes the check fail in group 1.
    d.PKEN().PARA_flg = 1;
    EXPECT_FALSE(d.ErrCheckMSTTBL(tab));
    EXPECT_EQ(tab, 1);
    d.PKEN().PARA_flg = 4;
    EXPECT_FALSE(d.ErrCheckMSTTBL(tab));
    EXPECT_EQ(tab, 0);
}

TEST(KikaMstData, DefaultTableValues) {
    TKikaMst_DATA d;
    const TKikaMstTBL& t60 = *d.GetPTBL(3);
    EXPECT_EQ(t60.SPEED.DATA, 60);
    EXPECT_EQ(t60.MINR_T.DATA, 220);
    EXPECT_EQ(t60.ENKA1[9].KIJYUN, 2);
    EXPECT_EQ(t60.ENKA1[9].DATA, 2000);
    EXPECT_EQ(t60.JARI[2].DATA, 280);
    EXPECT_EQ(d.GetPTBL(7)->SKyoku.DATA, kKikaNoValue);
    EXPECT_EQ(d.GetENTONN(0, 0), 6);
    EXPECT_EQ(d.GetHOJANN(0, 1), 3);
    EXPECT_EQ(d.GetENKA(0, 1, 3).DATA, 0); // beyond ENKA2's three entries
    // An index past the tables gives null here and a count of 0 below, so callers must test the
    // pointer.
    EXPECT_EQ(d.GetPTBL(8), nullptr);
    EXPECT_EQ(d.GetMINRNN(9), 0);
}

TEST(KikaMstData, AplhaCoefficients) {
    TKikaMst_DATA d;
    const double e120[4] = {0.0005984, 0.0007590, 0.0008571, 0.0009946};
    const double e20[4] = {0.0215440, 0.0273272, 0.0308590, 0.0358087};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(d.GetPTBL(0)->Aplha[i], e120[i], 1e-12);
        EXPECT_NEAR(d.GetPTBL(7)->Aplha[i], e20[i], 1e-12);
    }
    // reading keeps existing tables' coefficients; tables made by reading hold zeros
    TKikaMst_DATA two;
    two.SetTBLnn(2);
    // 33 differs from the 100 km/h that table 1 has by default, which shows whose speed the
    // coefficients follow after reading.
    two.GetPTBL(1)->SPEED.DATA = 33;
    TMemoryStream ms(Image(two));
    d.LoadFromStream(ms);
    EXPECT_EQ(d.TBLnn(), 2);
    double a100[4], a33[4];
    TKikaMst_DATA::CalcAplha(100, a100);
    TKikaMst_DATA::CalcAplha(33, a33);
    EXPECT_EQ(d.GetPTBL(1)->Aplha[0], a100[0]); // the table's own, not the read speed's
    EXPECT_NE(a100[0], a33[0]);
    TKikaMst_DATA fresh;
    // With no tables left, reading has to create them, and created tables do not get their
    // coefficients calculated.
    fresh.SetTBLnn(0);
    TMemoryStream ms2(Image(two));
    fresh.LoadFromStream(ms2);
    EXPECT_EQ(fresh.GetPTBL(1)->Aplha[0], 0);
    TKikaMst_DATA def;
    TMemoryStream ms3(Image(two));
    def.LoadFromStream(ms3);
    EXPECT_NEAR(def.GetPTBL(1)->Aplha[0], TKikaMst_DATA().GetPTBL(1)->Aplha[0], 0);
}

TEST(KikaMstData, ImageRoundTripVersionAndReserved) {
    TKikaMst_DATA d;
    d.SetMName("条件");
    // Version and the reserved fields get stray values on purpose: saving must write 4 for the
    // version and zeros for the rest.
    d.PDATA().Version = 1;
    d.PDATA().Reserve1[5] = 7;
    d.PKEN().Reserve2[3] = 9;
    auto b = Image(d);
    // 504 + 8 x 634 = 5576 bytes.
    ASSERT_EQ(b.size(), kTablesAt + 8 * kTableSize);
    EXPECT_EQ(At32(b, kVersionAt), 4);
    EXPECT_EQ(d.PDATA().Version, 4);
    for (size_t i = 44; i < 140; ++i)
        EXPECT_EQ(b[i], 0) << i;
    for (size_t i = kKenAt + 40; i < kKenAt + 124; ++i)
        EXPECT_EQ(b[i], 0) << i;
    for (size_t i = kSelAt + 60; i < kTablesAt; ++i)
        EXPECT_EQ(b[i], 0) << i;
    TKikaMst_DATA r;
    TMemoryStream ms(b);
    r.LoadFromStream(ms);
    EXPECT_EQ(r.MName(), "条件");
    EXPECT_EQ(Image(r), b);
}

TEST(KikaMstData, UpgradesOlderVersions) {
    TKikaMst_DATA d;
    d.SetMName("old");
    // Each value differs from what an upgrade would set, so a kept value and a replaced one can be
    // told apart.
    d.PKEN().KEN_PCC = 0;
    d.PKEN().PCC_Index = 3;
    d.PKEN().KEN_CLOB = 1;
    d.GetPTBL(6)->GENR_K.DATA = kKikaNoValue;
    auto b = Image(d);
    // Changes nothing but the version number in the same image, so any difference between the
    // results comes from the upgrade rules.
    auto withVersion = [&](int32_t v) {
        auto c = b;
        std::memcpy(c.data() + kVersionAt, &v, 4);
        auto r = std::make_unique<TKikaMst_DATA>();
        TMemoryStream ms(c);
        r->LoadFromStream(ms);
        return r;
    };
    auto v2 = withVersion(2);
    EXPECT_EQ(v2->GetPTBL(6)->GENR_K.DATA, 260);
    EXPECT_EQ(v2->PKEN().KEN_CLOB, 0);
    // Reading upgrades the values but keeps the version number read; only saving raises it.
    EXPECT_EQ(v2->PDATA().Version, 2);
    auto v3 = withVersion(3);
    EXPECT_EQ(v3->GetPTBL(6)->GENR_K.DATA, kKikaNoValue);
    auto v0 = withVersion(0);
    // Version 0 also replaces the two PCC settings, which version 4 below keeps as stored.
    EXPECT_EQ(v0->PKEN().KEN_PCC, 1);
    EXPECT_EQ(v0->PKEN().PCC_Index, 1);
    auto v4 = withVersion(4);
    EXPECT_EQ(v4->PKEN().KEN_PCC, 0);
    EXPECT_EQ(v4->PKEN().PCC_Index, 3);
    EXPECT_EQ(v4->PKEN().KEN_CLOB, 1);
    // GENR_K sits at the same place in the image of table 6
    EXPECT_EQ(At32(b, kTablesAt + 6 * kTableSize + kGenrKInTable + 8), kKikaNoValue);
}

TEST(KikaMstData, SlopeForRadius) {
    TKikaMst_DATA d;
    struct Case {
        int speed;
        double r;
        double slope;
        int flg;
    } cases[] = {
        {120, 600, 10, 0}, {120, 570, 100, 1}, {120, 9000, 0, 2}, {60, 2000, 2, 0}, {60, 150, 10, 1}};
    for (const auto& c : cases) {
        // Starts from a value that the method does not return for a known speed, so a flag left
        // untouched can be recognised.
        int flg = -5;
        EXPECT_EQ(d.KOUBAI_Check1(0, c.speed, c.r, flg), c.slope) << c.speed << " " << c.r;
        EXPECT_EQ(flg, c.flg) << c.speed << " " << c.r;
    }
    int flg = -5;
    // 70 km/h has no table: the slope is 0 and flg keeps its old value, so callers must set flg
    // beforehand.
    EXPECT_EQ(d.KOUBAI_Check1(0, 70, 600, flg), 0);
    EXPECT_EQ(flg, -5);
    // ENTO1 at 40 km/h: 60 (100), 63 (6) ...
    EXPECT_EQ(d.KOUBAI_Check2(0, 40, 62, flg), 6);
    // 62 lies between the entries 60 and 63 and takes the value of the upper one, 6, which counts
    // as found.
    EXPECT_EQ(flg, 0);
    // 120 km/h has no ENTO values
    EXPECT_EQ(d.KOUBAI_Check2(0, 120, 62, flg), 0);
    EXPECT_EQ(flg, 2);
    EXPECT_EQ(TKikaMst_DATA::SPEED_Check(20), 7);
    EXPECT_EQ(TKikaMst_DATA::SPEED_Check(25), -1);
}

// For cells that point to a value. Marks and null pointers also occur in the grids and must be
// compared, not read.
int32_t ValueAt(void* p) {
    return *static_cast<int32_t*>(p);
}

TEST(KikaMstData, GridAccessors) {
    TKikaMst_DATA d;
    // Table -1 asks for all tables: one mark and eight values make nine cells.
    auto minr = d.GetUSGMINR(-1, 1);
    ASSERT_EQ(minr.size(), 9u);
    EXPECT_EQ(minr[0], kKikaMarkOn);
    const int h[8] = {710, 460, 280, 150, 100, 60, 30, 15};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ValueAt(minr[size_t(i) + 1]), h[i]);
    auto para2 = d.GetUSGPARA2(-1, 0);
    ASSERT_EQ(para2.size(), 9u);
    EXPECT_EQ(para2[0], kKikaMarkOn);
    const int p[6] = {140, 90, 70, 50, 35, 20};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ValueAt(para2[size_t(i) + 1]), p[i]);
    // Tables without a value are left out and the rest move up: 120 km/h has none, so 140 stands
    // in the first cell. The free cells at the end are null, and a position does not give the
    // table number.
    EXPECT_EQ(para2[7], nullptr);
    EXPECT_EQ(para2[8], nullptr);
    EXPECT_EQ(d.GetUSGPARA2(0, 0).size(), 1u); // -999 at 120 km/h: marker only
    auto enka = d.GetUSGENKA1(3, 0);
    ASSERT_EQ(enka.size(), 2u);
    EXPECT_EQ(ValueAt(enka[0]), 120);
    EXPECT_EQ(ValueAt(enka[1]), 150);
    EXPECT_EQ(d.GetUSGENKA1(6, 0).size(), 0u);
    // Two cells for each of eight tables. Table 6 alone gives none, yet it still takes its place
    // in this list.
    EXPECT_EQ(d.GetUSGENKA1(-1, 0).size(), 16u);
    // entries point into the set: editing through them changes the table
    *static_cast<int32_t*>(enka[0]) = 121;
    EXPECT_EQ(d.GetPTBL(3)->ENKA1[0].DATA, 121);
    auto cl0 = d.GetUSGCL(2, 0);
    ASSERT_EQ(cl0.size(), 2u);
    EXPECT_EQ(ValueAt(cl0[0]), 140);
    auto cl1 = d.GetUSGCL(-1, 1);
    EXPECT_EQ(cl1[0], kKikaMarkOn); // CL_flg 0 selects CL_K
    EXPECT_EQ(ValueAt(cl1[1]), 1400);
    EXPECT_EQ(d.GetUSGL3(-1).size(), 10u);
    EXPECT_EQ(d.GetUSGL3(0)[1], kKikaMarkOff);
    EXPECT_EQ(d.GetUSGSKyoku2(4).size(), 2u);
    EXPECT_EQ(d.GetUSGSKyoku2(5).size(), 1u);
    EXPECT_EQ(d.GetUSGSKyoku1(6).size(), 1u);
    EXPECT_EQ(d.GetUSGPCC(1)[0], kKikaMarkOn);
    EXPECT_EQ(d.GetUSGHOSO(-1, 1).size(), 8u);
    EXPECT_EQ(d.GetUSGJARI(0, 0).size(), 0u);
    EXPECT_EQ(d.USGSPEED().size(), 8u);
    // The grid accessors throw for a bad index, whereas GetPTBL answers null.
    EXPECT_THROW(d.GetUSGHOSO(0, 5), ERangeError);
    EXPECT_THROW(d.GetUSGL3(8), ERangeError);
}

TEST(KikaMstData, TruncationAndMutation) {
    TKikaMst_DATA d;
    d.SetMName("x");
    d.SetTBLnn(2);
    test::TruncateAndMutate(Image(d), [](const std::vector<uint8_t>& b, std::vector<uint8_t>& out) {
        TKikaMst_DATA x;
        const auto before = Image(x);
        TMemoryStream ms(b);
        try {
            x.LoadFromStream(ms);
        } catch (const EKelError&) {
            // Loading is all or nothing: after an error the set still has the content it had
            // before.
            EXPECT_EQ(Image(x), before);
            return false;
        }
        out = Image(x);
        return true;
    });
}

TEST_F(MasterFolder, MasterWithoutFile) {
    TKikaMst m;
    ASSERT_EQ(m.Count(), 1);
    EXPECT_EQ(m.items(0)->MName(), "線形検証条件1");
    EXPECT_EQ(m.SELno(), 0);
    EXPECT_FALSE(m.LoadFromFile());
    EXPECT_EQ(TKikaMst::GetDefaultFilename(), dir_.File("TeskKIKA.MST"));
    // Added sets are named by their position, counted from 1.
    m.SetCount(3);
    EXPECT_EQ(m.items(2)->MName(), "線形検証条件3");
    EXPECT_EQ(m.items(3), nullptr);
}

TEST_F(MasterFolder, MasterFileRoundTripAndSelection) {
    TKikaMst m;
    m.SetCount(3);
    m.items(1)->SetMName("B");
    ASSERT_TRUE(m.SaveToFile());
    TKikaMst r;
    // The constructor already reads the file that m saved, so no explicit load is needed.
    EXPECT_EQ(r.Count(), 3);
    EXPECT_EQ(r.items(1)->MName(), "B");
    EXPECT_TRUE(r.CheckMST());
    r.items(2)->GetPTBL(0)->L.DATA = 1;
    EXPECT_FALSE(r.CheckMST());

    TMemoryStream ms;
    m.SaveToStream(ms);
    auto b = ms.Bytes();
    EXPECT_EQ(At32(b, 0), 100);
    EXPECT_EQ(At32(b, 8), 3);
    // A selection of 5 among three sets is out of range and is read as 0. The -1 further down
    // means no selection and is kept.
    int32_t sel = 5;
    std::memcpy(b.data() + 12, &sel, 4);
    TMemoryStream m5(b);
    r.LoadFromStream(m5);
    EXPECT_EQ(r.SELno(), 0);
    sel = -1;
    std::memcpy(b.data() + 12, &sel, 4);
    TMemoryStream m1(b);
    r.LoadFromStream(m1);
    EXPECT_EQ(r.SELno(), -1);
    int tab = 0;
    EXPECT_EQ(r.ErrCheckMST(tab), -1);
    r.SetSELno(2);
    EXPECT_EQ(r.ErrCheckMST(tab), 0);
    r.items(1)->SetMName("");
    // Set 2 is selected but set 1 lost its name, so the check is not limited to the selected set.
    EXPECT_EQ(r.ErrCheckMST(tab), 2);

    // a damaged file leaves one set and answers false
    test::WriteBytes(dir_.File("TeskKIKA.MST"), std::vector<uint8_t>(b.begin(), b.begin() + 600));
    // The constructor meets the damaged file without throwing and falls back to a single set.
    TKikaMst bad;
    EXPECT_EQ(bad.Count(), 1);
    EXPECT_FALSE(bad.LoadFromFile());
}

TEST_F(MasterFolder, MasterEditing) {
    TKikaMst m;
    m.SetCount(3);
    m.SetSELno(2);
    EXPECT_TRUE(m.MSTDel(0));
    // The selection moves down with its set when an earlier one is deleted.
    EXPECT_EQ(m.SELno(), 1);
    EXPECT_EQ(m.Count(), 2);
    EXPECT_FALSE(m.MSTDel(2));
    EXPECT_FALSE(m.MSTDel(-1));
    EXPECT_TRUE(m.MSTDel(1)); // the selected last set
    EXPECT_EQ(m.SELno(), 0);
    EXPECT_TRUE(m.MSTDel(0));
    EXPECT_EQ(m.Count(), 0);
    // With no sets left, the selection becomes -1 instead of staying at 0.
    EXPECT_EQ(m.SELno(), -1);

    TKikaMst c;
    c.items(0)->SetMName("A");
    c.items(0)->GetPTBL(1)->L.DATA = 77;
    EXPECT_EQ(c.MSTCopy(-1), -1);
    // The copy is appended and its index returned; the invalid source above gives -1.
    ASSERT_EQ(c.MSTCopy(0), 1);
    EXPECT_EQ(c.items(1)->MName(), "コピー～A");
    EXPECT_EQ(c.items(1)->GetPTBL(1)->L.DATA, 77);
    std::vector<std::string> names;
    c.GetMNameList(names);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "コピー～A"}));
    c.MSTDATAInit(1);
    EXPECT_EQ(c.items(1)->GetPTBL(1)->L.DATA, 85);
}

TEST_F(MasterFolder, MasterTruncationAndMutation) {
    TKikaMst m;
    m.SetCount(2);
    m.items(0)->SetTBLnn(1);
    m.items(1)->SetTBLnn(1);
    TMemoryStream ms;
    m.SaveToStream(ms);
    test::TruncateAndMutate(
        ms.Bytes(),
        [](const std::vector<uint8_t>& b, std::vector<uint8_t>& out) {
            TKikaMst x;
            TMemoryStream in(b);
            try {
                x.LoadFromStream(in);
            } catch (const EKelError&) {
                EXPECT_EQ(x.Count(), 1);
                return false;
            }
            TMemoryStream o;
            x.SaveToStream(o);
            out = o.Bytes();
            return true;
        },
        150);
}

TEST_F(MasterFolder, RouteDataFollowsTheMaster) {
    TKikaMst m;
    m.SetCount(2);
    m.items(1)->SetMName("選択");
    m.items(1)->GetPTBL(0)->L.DATA = 101;
    m.SetSELno(1);
    ASSERT_TRUE(m.SaveToFile());

    TARYDATA a;
    // A non-zero flag beforehand shows that the failed load resets it.
    a.SetKENFLG(3);
    EXPECT_FALSE(a.LoadFromFile(dir_.File("route.ALN")));
    EXPECT_EQ(a.KENFLG(), 0);
    // Without a route file the data comes from the set selected in the master, although the load
    // answers false.
    EXPECT_EQ(a.CURDATA().MName(), "選択");
    EXPECT_EQ(a.CURDATA().GetPTBL(0)->L.DATA, 101);
    EXPECT_TRUE(TARYDATA::FILEComp(a.CURDATA()));
    a.CURDATA().GetPTBL(0)->L.DATA = 102;
    EXPECT_FALSE(TARYDATA::FILEComp(a.CURDATA()));

    a.SetKENFLG(5);
    // The name is given with .ALN, but the data goes to route.ARY beside it.
    ASSERT_TRUE(a.SaveToFile(dir_.File("route.ALN")));
    auto b = test::ReadBytes(dir_.File("route.ARY"));
    EXPECT_EQ(At32(b, 0), 100);
    EXPECT_EQ(At32(b, 4), 5);
    TARYDATA r;
    ASSERT_TRUE(r.LoadFromFile(dir_.File("route.ARY")));
    EXPECT_EQ(r.varsion(), 100);
    EXPECT_EQ(r.KENFLG(), 5);
    // The route keeps its own edited value 102; the master's 101 is not taken over when a route
    // file exists.
    EXPECT_EQ(r.CURDATA().GetPTBL(0)->L.DATA, 102);
    EXPECT_TRUE(r.CheckMSTDATA(dir_.File("route.ARY")));
    r.SetKENFLG(6);
    EXPECT_FALSE(r.CheckMSTDATA(dir_.File("route.ARY")));

    ASSERT_TRUE(r.SaveToMST());
    TKikaMst after;
    // SaveToMST appends the route's set to the two in the file and overwrites neither.
    ASSERT_EQ(after.Count(), 3);
    EXPECT_EQ(after.items(2)->GetPTBL(0)->L.DATA, 102);
}

TEST_F(MasterFolder, RouteDataWithoutSelectedSetTakesDefaults) {
    TKikaMst m;
    m.items(0)->GetPTBL(0)->L.DATA = 5;
    m.SetSELno(-1);
    ASSERT_TRUE(m.SaveToFile());
    TARYDATA a;
    a.CURDATA().GetPTBL(0)->L.DATA = 9;
    a.InitData();
    // Neither the master's 5 nor the earlier 9 survives: without a selection the built-in value is
    // used.
    EXPECT_EQ(a.CURDATA().GetPTBL(0)->L.DATA, 100);
}

TEST(AryData, SpeedIndex) {
    TARYDATA a;
    struct {
        int kmh, ix;
    } cases[] = {{60, 3}, {70, 2}, {10, 7}, {130, 0}, {120, 0}, {20, 7}};
    // A speed between two tables takes the faster one, so 70 gives 2 while 60 gives 3. Speeds
    // outside the tables are held at the ends 0 and 7.
    for (auto c : cases)
        EXPECT_EQ(a.IndexOfKmh(c.kmh), c.ix) << c.kmh;
    EXPECT_EQ(SpeedOfIndex(8), 25);
    // Index 8 lies past the eight tables and means 25 km/h; it is mapped to table 6, and the
    // unknown 12 to table 0.
    EXPECT_EQ(a.SPEED_INO(8), 6);
    EXPECT_EQ(a.SPEED_INO(12), 0);
}

TEST(AryData, TruncationAndMutation) {
    TARYDATA a;
    a.CURDATA().SetTBLnn(1);
    TMemoryStream ms;
    a.SaveToStream(ms);
    test::TruncateAndMutate(
        ms.Bytes(),
        [](const std::vector<uint8_t>& b, std::vector<uint8_t>& out) {
            TARYDATA x;
            TMemoryStream in(b);
            try {
                x.LoadFromStream(in);
            } catch (const EKelError&) {
                // After a failed load the object is back at version 0 with eight default tables,
                // not partly filled.
                EXPECT_EQ(x.varsion(), 0);
                EXPECT_EQ(x.CURDATA().TBLnn(), 8);
                return false;
            }
            TMemoryStream o;
            x.SaveToStream(o);
            out = o.Bytes();
            return true;
        },
        150);
}

} // namespace
} // namespace kel
