// The cross-section drawing master TeskSECT.MST.
#include "engine/section/SakuMst.h"
#include "GenkyouTestSupport.h"
#include "core/base/AppPaths.h"
#include "core/base/FileCache.h"
#include "core/base/Registry.h"
#include "engine/roaddata/RoadDataNotice.h"
#include "engine/roaddata/SakuMstLink.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace kel {
namespace {

using test::ScratchDir;

// A file that can't be opened gives an empty vector, not an exception, so comparing with expected
// bytes is what shows that it is missing.
std::vector<uint8_t> ReadAll(const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
// Replaces whatever the file held. The stream closes on return, so the bytes are on disk before a
// test loads the file.
void WriteAll(const std::string& f, const std::vector<uint8_t>& b) {
    std::ofstream out(f, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A record with default settings and only the name changed, so two calls with the same name give
// records that compare equal. The name is stored as ANSI bytes, of which at most 79 are copied.
TM4_OP3_SakuMstData Named(const std::string& name) {
    TM4_OP3_SakuMstData d{};
    SetSakuMstDefault(d);
    std::strncpy(d.comment, ToAnsi(name).c_str(), 79);
    return d;
}

// A master file of the given version with the given records (records only
// for versions of 44 or less).
std::vector<uint8_t> MasterImage(int32_t major, int32_t minor, std::vector<TM4_OP3_SakuMstData> recs,
                                 const std::vector<TCSXFSetLAYERS>* tables = nullptr) {
    // The header is four 32-bit values: major, minor, record count and a zero, 16 bytes in all.
    // Records start right after it.
    TMemoryStream ms;
    WriteValue(ms, major);
    WriteValue(ms, minor);
    WriteValue(ms, int32_t(recs.size()));
    WriteValue(ms, int32_t(0));
    for (size_t i = 0; i < recs.size(); ++i) {
        ms.WriteBuffer(&recs[i], sizeof recs[i]);
        // Above version 44 each record is followed directly by its own layer table, so tables must
        // then be given and hold at least as many entries as recs.
        if (major > 44)
            (*tables)[i].SaveToStream_F(ms);
    }
    return ms.Bytes();
}

// Shared set-up for loads through the configured path. The header h and the tables l are parallel:
// h->data[i] belongs with (*l)[i], and the tests check that loading, adding and sorting keep them
// paired.
class SakuMst : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings key ends in the program's file name. It must point at the scratch folder
        // before the first load, because SakuMstFileName takes its folder from there.
        TRegistryIniFile settings(std::string(kSettingsRoot) +
                                  win::ExtractFileName(dwaGetAppFileName(true, kRailwayProgramName)));
        settings.WriteString("SYSCONFIG", "MstPath11", masters.Path() + "/");
        settings.UpdateFile();
        oldNotice =
            SetDataNoticeHandler([this](TDataNoticeKind, const std::string& t) { notices.push_back(t); });
    }
    // The handler set in SetUp captures this fixture, so the former one has to be back before the
    // fixture is destroyed.
    void TearDown() override { SetDataNoticeHandler(oldNotice); }
    ScratchDir masters;
    std::vector<std::string> notices;
    TDataNoticeHandler oldNotice;
    std::unique_ptr<TM4_OP3_SakuMstHeader> h;
    std::unique_ptr<TSakuMstLayers> l;
};

TEST_F(SakuMst, RecordDefaultsAndLayout) {
    TM4_OP3_SakuMstData d{};
    TCSXFSetLAYERS t;
    InitSakuMstData(2, d, t);
    EXPECT_EQ("NEXCO(H29.9)", d.Name());
    // Fields are read by byte offset because the record is written to disk as raw memory; a moved
    // field would change the file format. Offsets such as 935 are unaligned, hence memcpy rather
    // than a pointer cast.
    const auto* b = reinterpret_cast<const uint8_t*>(&d);
    int32_t v = 0;
    std::memcpy(&v, b + 92, 4);
    EXPECT_EQ(3000, v); // HataHeight
    std::memcpy(&v, b + 200, 4);
    EXPECT_EQ(65535, v);
    double deg = 0;
    std::memcpy(&deg, b + 692, 8);
    // 60 degrees in radians: 60 x 0.017453292519943295. Angles are held in radians throughout the
    // record.
    EXPECT_DOUBLE_EQ(1.0471975511965976, deg);
    uint16_t w = 0;
    std::memcpy(&w, b + 935, 2);
    EXPECT_EQ(6000, w);
    EXPECT_EQ(1, b[212]); // OmitStaFlg
    ASSERT_EQ(30, t.Count());
    EXPECT_EQ("C-TTL", t.GetLineName(0).bytes());
    EXPECT_EQ(4, t.GetLineWidth(0));
    EXPECT_EQ(30, t.GetMode(0));
    EXPECT_EQ(162, t.GetMode(1));
    EXPECT_EQ(1400, t.GetMojiSize(1));
    EXPECT_EQ(500, t.GetMojiSize(16));
    EXPECT_EQ(191, t.GetMode(24));
    EXPECT_EQ(31, t.GetMode(27));
    EXPECT_TRUE(t.GetChecked(27));
    EXPECT_EQ(30, t.GetColor(21));
    EXPECT_EQ("ボックス", FromAnsi(t.GetLname(29)));
    // Entries are zero-based, so index 19 holds number 20, still a circled character, while index
    // 24 holds 25 in square brackets.
    EXPECT_EQ(25u, CircledNumbers().size());
    EXPECT_EQ("①", CircledNumbers()[0]);
    EXPECT_EQ("⑳", CircledNumbers()[19]);
    EXPECT_EQ("[25]", CircledNumbers()[24]);
}

TEST_F(SakuMst, NoFileGivesTheDefaultMasterAndLeavesNoFile) {
    LoadSakuMst(h, l);
    ASSERT_TRUE(h && l);
    EXPECT_EQ(45, h->MajorVer);
    EXPECT_EQ(4, h->MinorVer);
    ASSERT_EQ(1, h->Num());
    EXPECT_EQ("国土交通省(H29.3)", h->data[0].Name());
    EXPECT_EQ("D-TTL", (*l)[0]->GetLineName(0).bytes());
    EXPECT_EQ(2, (*l)[0]->GetColor(0));
    EXPECT_TRUE(notices.empty());
    // Loading with no file only builds the master in memory; nothing appears in the folder until
    // SaveSakuMst is called.
    EXPECT_FALSE(win::FileExists(SakuMstFileName()));
    EXPECT_TRUE(std::filesystem::is_empty(masters.Path()));
}

TEST_F(SakuMst, ByteExactRoundTripAndSave) {
    LoadSakuMst(h, l);
    TCSXFSetLAYERS t;
    TM4_OP3_SakuMstData d{};
    InitSakuMstData(2, d, t);
    // The default master already holds one record, so this one lands at index 1, which the lookup
    // further down expects.
    AddSakuMst(d, t, *h, *l);
    SaveSakuMst(*h, *l);
    const auto b = ReadAll(SakuMstFileName());
    ASSERT_GT(b.size(), 16u + 2 * 948);
    int32_t v[3];
    std::memcpy(v, b.data(), 12);
    EXPECT_EQ(45, v[0]);
    EXPECT_EQ(4, v[1]);
    EXPECT_EQ(2, v[2]);
    // The first table begins after the 16-byte header and one 948-byte record, at offset 964.
    EXPECT_EQ(0, std::memcmp(b.data() + 16 + 948, "SXFL", 4));
    LoadSakuMst(h, l);
    ASSERT_EQ(2, h->Num());
    SaveSakuMst(*h, *l);
    EXPECT_EQ(b, ReadAll(SakuMstFileName()));
    EXPECT_EQ(1, FindSakuMst(*h, *l, d, t));
    // The added master keeps its own copy of the table, so changing t here makes the lookup miss
    // instead of changing both sides.
    t.SetColor(3, 99);
    EXPECT_EQ(-1, FindSakuMst(*h, *l, d, t)); // only the table differs
}

TEST_F(SakuMst, OldMasterIsUpgradedWithOneNotice) {
    std::vector<TM4_OP3_SakuMstData> recs{Named("b"), Named("a")};
    // A value that the upgrade from version 44 must clear. The same field is left alone for a
    // current file, as UpgradesByVersion checks.
    recs[0].NoriHVFlg = 5;
    WriteAll(SakuMstFileName(), MasterImage(44, 3, recs));
    LoadSakuMst(h, l);
    // Two records from the file come first in their old order, then the two built-in templates are
    // appended at indexes 2 and 3.
    ASSERT_EQ(4, h->Num());
    EXPECT_EQ("国土交通省(H29.3)", h->data[2].Name());
    EXPECT_EQ("NEXCO(H29.9)", h->data[3].Name());
    EXPECT_EQ(0, int(h->data[0].NoriHVFlg));
    EXPECT_EQ("LAYER_FRAME", (*l)[0]->GetLineName(0).bytes());
    EXPECT_EQ(162, (*l)[1]->GetMode(1));
    EXPECT_EQ(30, (*l)[1]->Count());
    ASSERT_EQ(1u, notices.size());
    EXPECT_EQ("横断図マスタの設定項目が変更されました。\r横断図マスタのレイヤ名等の内容を確認してください。",
              notices[0]);
    // Nothing was saved in between, so this reads the master again without a second notice. The
    // count of one also relies on no earlier load in the process having given it.
    LoadSakuMst(h, l);
    EXPECT_EQ(1u, notices.size()); // once per process
    // Saving writes the current version number, which is what stops the next load from appending
    // the templates again: the count stays 4 rather than growing to 6.
    SaveSakuMst(*h, *l);
    const auto b = ReadAll(SakuMstFileName());
    int32_t v[3];
    std::memcpy(v, b.data(), 12);
    EXPECT_EQ(45, v[0]);
    EXPECT_EQ(4, v[1]);
    EXPECT_EQ(4, v[2]);
    LoadSakuMst(h, l);
    EXPECT_EQ(4, h->Num()); // no templates appended again
    h->SortData(*l);
    // Plain code-unit order: capitals, then small letters, then kanji.
    EXPECT_EQ("NEXCO(H29.9)", h->data[0].Name());
    EXPECT_EQ("a", h->data[1].Name());
    EXPECT_EQ("b", h->data[2].Name());
    EXPECT_EQ("国土交通省(H29.3)", h->data[3].Name());
    EXPECT_EQ("C-TTL", (*l)[0]->GetLineName(0).bytes()); // the tables moved with their records
    EXPECT_EQ("D-TTL", (*l)[3]->GetLineName(0).bytes());
}

TEST_F(SakuMst, ShortLayerTableIsCompletedByItsDetectedType) {
    TCSXFSetLAYERS t;
    t.SetCount(24);
    // With all names blanked, row 3 set below is the only clue to the table's type. Its lower-case
    // spelling checks that letter case doesn't matter.
    for (int r = 0; r < 24; ++r) {
        t.SetLineName(r, AnsiString());
        t.SetMojiName(r, AnsiString());
    }
    t.SetLineName(3, AnsiString("d-str"));
    std::vector<TCSXFSetLAYERS> tables{t};
    WriteAll(SakuMstFileName(), MasterImage(45, 4, {Named("x")}, &tables));
    LoadSakuMst(h, l);
    ASSERT_EQ(1, h->Num());
    // Rows 24 to 29 were absent and are filled in from the matching template, here the one whose
    // names start with D-.
    ASSERT_EQ(30, (*l)[0]->Count());
    EXPECT_EQ("D-BMK", (*l)[0]->GetLineName(24).bytes());
    EXPECT_EQ("D-STR-STRn", (*l)[0]->GetLineName(29).bytes());
}

TEST_F(SakuMst, UpgradesByVersion) {
    struct Case {
        int32_t major, minor;
        int hataLevel, kobaiYNum, hanaflg, habNameDeg, noriHV;
    } cases[] = {
        {10, 2, 1, 4, 1, 6000, 0}, {10, 3, 0, 4, 1, 6000, 0}, {10, 4, 0, 0, 1, 6000, 0},
        {35, 4, 0, 0, 0, 6000, 0}, {44, 0, 0, 0, 0, 6000, 0}, {45, 1, 0, 0, 0, 0, 0},
        {45, 4, 0, 0, 0, 0, 9},
    };
    // The record starts zeroed, so a 0 in the first four columns means the upgrade left the field
    // alone, and another number means it filled it in. For example, KobaiYNum becomes 4 up to 10/3
    // and stays 0 from 10/4. NoriHVFlg starts at 9, so there 0 means cleared and 9 means kept.
    for (const Case& k : cases) {
        TM4_OP3_SakuMstData d{};
        d.RomenDeg = -1;
        d.NoriRomenDeg = 7;
        d.NoriHVFlg = 9;
        UpgradeSakuMst(d, k.major, k.minor);
        EXPECT_EQ(k.hataLevel, int(d.HataLevel1)) << k.major << "/" << k.minor;
        EXPECT_EQ(k.kobaiYNum, int(d.KobaiYNum)) << k.major << "/" << k.minor;
        EXPECT_EQ(k.hanaflg, int(d.Hanaflg)) << k.major << "/" << k.minor;
        EXPECT_EQ(k.habNameDeg, int(d.HabNameDeg)) << k.major << "/" << k.minor;
        EXPECT_EQ(k.noriHV, int(d.NoriHVFlg)) << k.major << "/" << k.minor;
        // Both angles end at 60 degrees for every version in the table, even 45/4, whatever they
        // held before.
        EXPECT_DOUBLE_EQ(1.0471975511965976, double(d.RomenDeg));
        EXPECT_DOUBLE_EQ(1.0471975511965976, double(d.NoriRomenDeg));
    }
}

// Saving rounds the angles to hundredths of a degree; a rounded angle rounds
// to itself, so a master saved, read and saved again gives the same bytes.
TEST_F(SakuMst, RoundedAnglesRoundToThemselves) {
    const double c = 0.017453292519943295;
    // A value read from a damaged master: about -1.5e39.
    const double huge = std::bit_cast<double>(std::uint64_t{0xc83fe0c152382d73});
    struct Case {
        double in, want;
        bool kept; // exactly the value given
    } cases[] = {
        {30.004 * c, 30 * c, false},
        {359.995 * c + 1e-12, 360 * c, false},
        {-45.126 * c, -45.13 * c, false},
        {999999.99 * c, 999999.99 * c, false}, // hundredths within the range
        {huge, huge, true},                    // far beyond any angle
        {1e40, 1e40, true},
        {2e9 * c, 2e9 * c, true}, // a billion degrees and more
    };
    for (const Case& k : cases) {
        // 30.004 degrees goes to 30.00 and -45.126 to -45.13. The 1e-12 added to 359.995 lifts it
        // clear of the halfway point, so it goes up to 360.
        const double once = RoundDegree(k.in);
        if (k.kept)
            EXPECT_EQ(once, k.in) << k.in;
        else
            EXPECT_DOUBLE_EQ(once, k.want) << k.in;
        // Compared exactly, not within a tolerance: a difference in the last bit would already
        // change the saved bytes.
        EXPECT_EQ(RoundDegree(once), once) << k.in;
    }
    TM4_OP3_SakuMstHeader h;
    TSakuMstLayers l;
    h.data.resize(1);
    SetSakuMstDefault(h.data[0]);
    // A master built by hand needs one table for its one record, with all its rows filled, before
    // it can be saved.
    l.push_back(std::make_unique<TCSXFSetLAYERS>());
    for (int32_t r = 0; r < kSakuMstLayerRows; ++r)
        InitSakuMstLayer(*l.back(), r, 0);
    // One angle far too large to round and one a hair off 30 degrees, so the first save has to
    // cope with both kinds.
    h.data[0].YajiDeg = huge;
    h.data[0].RomenDeg = 30.0000000000016 * c;
    TMemoryStream first, second;
    SaveSakuMstStream(first, h, l);
    // The stream stands at its end after writing; loading starts from the current position.
    first.SetPosition(0);
    std::unique_ptr<TM4_OP3_SakuMstHeader> h2;
    std::unique_ptr<TSakuMstLayers> l2;
    LoadSakuMstStream(first, h2, l2);
    SaveSakuMstStream(second, *h2, *l2);
    EXPECT_EQ(second.Bytes(), first.Bytes());
}

TEST_F(SakuMst, TagsAndRoundedAnglesCompareSame) {
    TM4_OP3_SakuMstData a = Named("x"), b = Named("x");
    // 30.004 degrees rounds to 30.00, the same as the default, so the records still compare equal.
    // The filler byte changed next is ignored too, while a real setting such as HataAki is not.
    b.YajiDeg = (30 + 0.004) * 0.017453292519943295;
    b.dummy2[5] = 7;
    EXPECT_EQ(RoundDegree(a.YajiDeg), RoundDegree(b.YajiDeg));
    EXPECT_TRUE(a.Same(b));
    b.HataAki = 1;
    EXPECT_FALSE(a.Same(b));

    TM4_OP3_SakuMstData c = Named("x");
    // Without the 65535 mark the later fields count as unset: loading replaces HanaNext 5 with 700
    // and writes the tags 65535 and 3.
    c.InitTag = 0;
    c.HanaNext = 5;
    TMemoryStream ms;
    ms.WriteBuffer(&c, sizeof c);
    ms.SetPosition(0);
    TM4_OP3_SakuMstData r{};
    r.LoadFromStream(ms);
    EXPECT_EQ(65535, int(r.InitTag));
    EXPECT_EQ(3, int(r.VerTag));
    EXPECT_EQ(700, int(r.HanaNext));
    c.InitTag = 65535;
    // With the mark present but VerTag 1, HanaNext and HogoHataLv still get defaults, 700 and 1,
    // yet VerTag itself stays 1.
    c.VerTag = 1;
    c.HogoHataLv = 9;
    TMemoryStream ms2;
    ms2.WriteBuffer(&c, sizeof c);
    ms2.SetPosition(0);
    r.LoadFromStream(ms2);
    EXPECT_EQ(1, int(r.VerTag));
    EXPECT_EQ(700, int(r.HanaNext));
    EXPECT_EQ(1, int(r.HogoHataLv));
}

TEST_F(SakuMst, NewerOrBadMastersAreRefusedAndLeaveNothing) {
    TCSXFSetLAYERS t;
    TM4_OP3_SakuMstData d{};
    InitSakuMstData(1, d, t);
    std::vector<TCSXFSetLAYERS> tables{t};
    const auto good = MasterImage(45, 4, {d}, &tables);
    auto newer = good;
    const int32_t v46 = 46;
    // The major version is the first four bytes, so this image differs from the good one in
    // nothing else.
    std::memcpy(newer.data(), &v46, 4);
    WriteAll(SakuMstFileName(), good);
    // Fills h and l first, so that the null check at the end proves the failed load cleared them
    // and didn't leave the former master in place.
    LoadSakuMst(h, l);
    ASSERT_TRUE(h);
    WriteAll(SakuMstFileName(), newer);
    try {
        LoadSakuMst(h, l);
        FAIL() << "a newer master was read";
    } catch (const EReadError& e) {
        EXPECT_NE(nullptr, std::strstr(e.what(), "Unknown version"));
    }
    EXPECT_EQ(newer, ReadAll(SakuMstFileName()));
    EXPECT_TRUE(h == nullptr && l == nullptr);
}

TEST_F(SakuMst, EveryTruncationAndSeededMutationLoadsOrFailsCleanly) {
    TCSXFSetLAYERS t;
    TM4_OP3_SakuMstData d{};
    InitSakuMstData(1, d, t);
    std::vector<TCSXFSetLAYERS> tables{t, t};
    const auto good = MasterImage(45, 4, {d, Named("y")}, &tables);
    const std::string f = masters.File("m.MST");
    // Cuts at every byte through the header and the start of the first record, then at every
    // seventh. n = 0 is an empty file.
    for (size_t n = 0; n < good.size(); n += (n < 64 ? 1 : 7)) {
        WriteAll(f, std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(n)));
        try {
            LoadSakuMstFile(f, h, l);
            ASSERT_TRUE(h && l);
        } catch (const EKelError&) {
            ASSERT_TRUE(h == nullptr && l == nullptr) << n;
        }
    }
    // The fixed seed gives the same mutations on every run, so a failing round can be repeated.
    std::mt19937 rng(162);
    for (int round = 0; round < 200; ++round) {
        auto m = good;
        for (int k = 0; k < 3; ++k)
            m[rng() % m.size()] = uint8_t(rng());
        WriteAll(f, m);
        try {
            LoadSakuMstFile(f, h, l);
        } catch (const EKelError&) {
            ASSERT_TRUE(h == nullptr && l == nullptr);
        }
    }
}

TEST_F(SakuMst, MasterChoiceFormReachesThisMaster) {
    // As the engine library's start list registers it.
    RegisterSakuMstAccess();
    // The factory has something to make only after the registration above. The interface passes
    // records as raw bytes, which is why they are copied or cast here.
    std::unique_ptr<ISakuMstAccess> a = MakeSakuMstAccess();
    ASSERT_TRUE(a);
    a->LoadSakuMst();
    ASSERT_EQ(1, a->Count());
    TM4_OP3_SakuMstData d{};
    std::memcpy(&d, a->Record(0), sizeof d);
    EXPECT_EQ("国土交通省(H29.3)", d.Name());
    EXPECT_EQ(0, a->IndexOfSakuMst(a->Record(0), a->Table(0)));
    TM4_OP3_SakuMstData other = Named("mine");
    a->AddSakuMst(reinterpret_cast<const uint8_t*>(&other), a->Table(0));
    // Both records share the same table contents, so index 1 is found by the record alone.
    EXPECT_EQ(1, a->IndexOfSakuMst(reinterpret_cast<const uint8_t*>(&other), a->Table(0)));
    a->SaveSakuMst();
    // Reads the file directly, which shows that the interface saved to the same master that the
    // plain functions use.
    LoadSakuMst(h, l);
    EXPECT_EQ(2, h->Num());
}

} // namespace
} // namespace kel
