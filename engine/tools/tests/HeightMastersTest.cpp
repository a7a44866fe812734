// The height tools' master files and mesh-file records: the height-view
// master, the frame and raster masters, the mesh-making and contour
// settings, byte for byte, with the faults of damaged input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/tools/HeightLuxChunks.h"
#include "engine/tools/LuFrameList.h"
#include "engine/tools/LuMstFile.h"
#include "engine/tools/MakeMeshInfo.h"
#include "engine/tools/SettingsDialogs.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"

namespace kel {
namespace {

namespace fs = std::filesystem;

// Tests compare masters by their saved bytes, so a difference in any written field shows, not just
// in the fields a test names.
std::vector<uint8_t> Bytes(const TLuMstFile& m) {
    TMemoryStream s;
    m.SaveToStream(s);
    return s.Bytes();
}
template <class L> std::vector<uint8_t> ListBytes(const L& l) {
    TMemoryStream s;
    l.SaveToStream(s);
    return s.Bytes();
}

// Appends the four bytes in the machine's own order, the same order in which the tests read counts
// back with memcpy.
void PutI32(std::vector<uint8_t>& b, int32_t v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + 4);
}
void PutF64(std::vector<uint8_t>& b, double v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + 8);
}
std::vector<uint8_t> MstMagic() {
    const char m[] = "Orv-Lu MSTFILE\x1A";
    return std::vector<uint8_t>(m, m + 16); // the terminating zero is the 16th byte
}
// A record is a type byte, a four-byte length and the content, so its header takes 5 bytes. The
// five zeros that the tests append by hand are the end record: type 0 with length 0.
void PutRecord(std::vector<uint8_t>& b, uint8_t type, const std::vector<uint8_t>& rec) {
    b.push_back(type);
    PutI32(b, int32_t(rec.size()));
    b.insert(b.end(), rec.begin(), rec.end());
}

// The user's data folder of each test is its own.
class HeightMasters : public ::testing::Test {
protected:
    // The process number and the test name keep tests that run at the same time out of each
    // other's folders. remove_all clears what a stopped run with the same number may have left.
    void SetUp() override {
        Root = fs::temp_directory_path() / ("kel-hm-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Root);
        fs::create_directories(Root);
        if (const char* d = std::getenv("XDG_DATA_HOME"))
            Old = d;
        // The default paths of the master files lie under this variable, so it must be set before
        // a test loads or saves a master; otherwise the test would work on the real data of the
        // user.
        setenv("XDG_DATA_HOME", Root.c_str(), 1);
    }
    void TearDown() override {
        // An empty Old stands for a variable that was not set; one that was set but empty also
        // ends up unset.
        if (Old.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", Old.c_str(), 1);
        fs::remove_all(Root);
    }
    // Makes a one-byte file together with its parent folders and returns the full path. Name
    // lookups depend on whether a file exists, so tests call this before resolving names.
    std::string Touch(const std::string& rel) {
        const fs::path p = Root / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
        return p.string();
    }
    // A frame master registering the given files.
    void RegisterFrames(const std::vector<std::string>& files) {
        TLuFrameList l;
        for (const std::string& f : files) {
            l.Add();
            l.SetFileName(l.Count() - 1, ToAnsi(f));
        }
        // Writes the list to its default place under Root, where a height-view master looks up
        // frames while loading; call this before LoadFromStream.
        l.SaveToFile();
    }
    fs::path Root;
    std::string Old;
};

// --- Height-view master -----------------------------------------------------

TEST_F(HeightMasters, FreshMasterIs9607BytesInItsOrderAndRoundTrips) {
    TLuMstFile m;
    const auto b = Bytes(m);
    // The size adds up as 16 for the magic, 5 + 9288 for the drawing record, 5 + 288 for the paper
    // record and 5 for the end record: 9607.
    ASSERT_EQ(b.size(), 9607u);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 16), MstMagic());
    // DRAWINFO, PAPER, END.
    EXPECT_EQ(b[16], 2);
    int32_t n;
    // The type byte sits at 16 and the length at 17 to 20, so the content starts at 21 and the
    // next type byte at 21 + 9288.
    std::memcpy(&n, &b[17], 4);
    EXPECT_EQ(n, 9288);
    EXPECT_EQ(b[21 + 9288], 1);
    std::memcpy(&n, &b[22 + 9288], 4);
    EXPECT_EQ(n, 288);
    EXPECT_EQ(b[26 + 9288 + 288], 0);
    TLuMstFile r;
    TMemoryStream s(b);
    r.LoadFromStream(s);
    EXPECT_EQ(Bytes(r), b);

    const TLuxPaperInfo& p = *m.LuPaperInfo();
    // The unary plus makes a value of the field, so the macro's reference binds to a temporary and
    // not to a member inside the record; it also widens small integers, which then print as
    // numbers.
    EXPECT_EQ(+(p.nPaperIdx), 4);
    EXPECT_EQ(+(p.nDirect), 1);
    // Only the sum of the four margins is checked here, not each margin.
    EXPECT_EQ(+(p.nLeft + p.nTop + p.nRight + p.nBottom), 40);
    const TLuxDrawInfo& d = *m.LuDrawInfo();
    EXPECT_EQ(+(d.LPitch), 10);
    EXPECT_EQ(+(d.HPitch), 10);
    EXPECT_EQ(+(d.Version), 1u);
    EXPECT_EQ(+(d.Items[6].nStyle), 1);
    EXPECT_EQ(+(d.Items[7].nSKeta), 5);
    EXPECT_EQ(+(d.Items[8].nType), dtUnuse);
    EXPECT_EQ(AnsiField(d.Items[4].szLayerName, 64), AnsiString("MESH_TXT"));
    const uint8_t gothic[] = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x83, 0x53,
                              0x83, 0x56, 0x83, 0x62, 0x83, 0x4E, 0};
    // sizeof takes in the closing zero, so a longer name with the same beginning would fail.
    EXPECT_EQ(std::memcmp(d.Items[3].szFontName, gothic, sizeof gothic), 0);
    EXPECT_EQ(d.Items[0].szFontName[0], 0);
}

// Old paper records come in two lengths: six integers make 24 bytes, and a seventh, the frame
// index, makes 28. Loading must turn both into the 288-byte form, which holds the frame's file
// name instead of an index.
TEST_F(HeightMasters, OldPaperRecordsAreUpgraded) {
    const std::string frame = Touch("frames/A3.dov");
    // The frame must be registered before the load, because the index in an old record is looked
    // up in the saved frame master.
    RegisterFrames({frame});
    struct Case {
        int size;
        int32_t index;
        const char* name; // expected frame file name
    } cases[] = {
        {24, 0, ""},            // the oldest layout has no frame
        {28, 0, frame.c_str()}, // an index into the registered frames
        {28, -1, ""},
        {28, 1, ""}, // beyond the registered frames
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> rec;
        // In record order these are the paper index, the direction and the four margins. The
        // margins all differ, so a field read from the wrong place would show.
        for (int32_t v : {3, 0, 11, 12, 13, 14})
            PutI32(rec, v);
        if (c.size == 28)
            PutI32(rec, c.index);
        std::vector<uint8_t> b = MstMagic();
        PutRecord(b, 1, rec);
        b.insert(b.end(), {0, 0, 0, 0, 0});
        TLuMstFile m;
        TMemoryStream s(b);
        m.LoadFromStream(s);
        const TLuxPaperInfo& p = *m.LuPaperInfo();
        EXPECT_EQ(+(p.nPaperIdx), 3) << c.size;
        EXPECT_EQ(+(p.nDirect), 0);
        EXPECT_EQ(+(p.nLeft), 11);
        EXPECT_EQ(+(p.nBottom), 14);
        // With one registered frame only index 0 gives a name; -1 and 1 both give an empty name
        // and no error.
        EXPECT_EQ(m.LuPaper_FrameFileName(), ToAnsi(c.name)) << c.size << " " << c.index;
        // The stored record has the full size after the upgrade, so the next save writes the new
        // form.
        EXPECT_EQ(m.Items(__LUMST_PAPER__).size(), 288u);
    }
}

TEST_F(HeightMasters, DrawRecordVersionDecidesItemsFiveToSeven) {
    // A version 0 record has items 5 to 7 replaced on loading, while a version 1 record keeps
    // them. Either way the loaded record then says version 1, so saving and loading again does not
    // replace them a second time.
    for (uint32_t version : {0u, 1u}) {
        TLuxDrawInfo d = TLuMstFile::DefaultDrawInfo();
        d.Version = version;
        // Colour 3 differs from the 7 of a replaced item, so the checks can tell a kept item from
        // a replaced one.
        for (int k = 0; k < 8; ++k)
            d.Items[k].nColor = 3;
        std::vector<uint8_t> rec(reinterpret_cast<uint8_t*>(&d), reinterpret_cast<uint8_t*>(&d) + sizeof d);
        std::vector<uint8_t> b = MstMagic();
        PutRecord(b, 2, rec);
        b.insert(b.end(), {0, 0, 0, 0, 0});
        TLuMstFile m;
        TMemoryStream s(b);
        m.LoadFromStream(s);
        EXPECT_EQ(+(m.LuDrawInfo()->Version), 1u);
        // Item 4 is the last one before the replaced range and keeps its colour in both versions.
        EXPECT_EQ(+(m.LuDrawInfo()->Items[4].nColor), 3);
        for (int k = 5; k < 8; ++k)
            EXPECT_EQ(+(m.LuDrawInfo()->Items[k].nColor), version == 0 ? 7 : 3) << version << " " << k;
    }
}

TEST_F(HeightMasters, RecordsInAnyOrderTheLaterWinsAndOnlyRegisteredFramesStay) {
    const std::string frame = Touch("f/B.dov");
    RegisterFrames({frame});
    // Builds the content of a full-size paper record from the defaults, with just the paper index
    // and the frame name changed.
    auto paper = [](const std::string& name, int32_t idx) {
        TLuxPaperInfo p = TLuMstFile::DefaultPaper();
        p.nPaperIdx = idx;
        SetAnsiField(p.FrameFileName, 260, ToAnsi(name));
        return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&p),
                                    reinterpret_cast<uint8_t*>(&p) + sizeof p);
    };
    std::vector<uint8_t> b = MstMagic();
    // Both records name the registered frame and differ in the paper index, so the 5 read below
    // can only come from the second one.
    PutRecord(b, 1, paper(frame, 2));
    PutRecord(b, 1, paper(frame, 5));
    b.insert(b.end(), {0, 0, 0, 0, 0});
    TLuMstFile m;
    TMemoryStream s(b);
    m.LoadFromStream(s);
    EXPECT_EQ(+(m.LuPaperInfo()->nPaperIdx), 5);
    EXPECT_EQ(m.LuPaper_FrameFileName(), ToAnsi(frame));

    std::vector<uint8_t> u = MstMagic();
    PutRecord(u, 1, paper((Root / "f/unregistered.dov").string(), 2));
    u.insert(u.end(), {0, 0, 0, 0, 0});
    TMemoryStream su(u);
    // m still holds the registered frame from the load before, so the empty name shows that the
    // new record replaced it and that its unregistered frame was dropped.
    m.LoadFromStream(su);
    EXPECT_EQ(m.LuPaper_FrameFileName(), AnsiString());

    // Only the magic and the end record: the defaults.
    std::vector<uint8_t> e = MstMagic();
    e.insert(e.end(), {0, 0, 0, 0, 0});
    TMemoryStream se(e);
    // The same object is loaded again on purpose: what earlier loads left in it must not survive a
    // stream without records.
    m.LoadFromStream(se);
    EXPECT_EQ(Bytes(m), Bytes(TLuMstFile()));
}

// Damaged input: counts beyond the bytes, unknown types, short and long
// records, names without their zero; a refused stream leaves the defaults
// only, never the records read before the damage.
TEST_F(HeightMasters, DamagedMasterRecords) {
    TLuxPaperInfo p = TLuMstFile::DefaultPaper();
    // Three paper indexes tell the outcomes apart: 2 comes from the record, 4 is the default and 9
    // is the state before the load.
    p.nPaperIdx = 2;
    const std::vector<uint8_t> goodPaper(reinterpret_cast<uint8_t*>(&p),
                                         reinterpret_cast<uint8_t*>(&p) + 288);
    struct Case {
        const char* what;
        std::vector<uint8_t> tail; // after the magic
        bool ok;
        int32_t paper; // nPaperIdx afterwards
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> t;
        // The valid record comes before the damage, so a loader that applied records as it read
        // them would leave 2 here and not the expected 4.
        PutRecord(t, 1, goodPaper);
        t.push_back(2);
        PutI32(t, 1 << 30); // more than the stream holds
        cases.push_back({"count beyond the bytes", t, false, 4});
    }
    {
        std::vector<uint8_t> t;
        PutRecord(t, 1, goodPaper);
        t.push_back(1);
        // A negative length must be refused as such; taken as an offset it would move the reading
        // position backwards.
        PutI32(t, -5);
        cases.push_back({"negative count", t, false, 4});
    }
    {
        std::vector<uint8_t> t;
        // An unknown type is passed over by its length. Type 7 has 40 bytes to skip and type 255
        // has none, and the paper record between them must still be found.
        PutRecord(t, 7, std::vector<uint8_t>(40, 0xEE));
        PutRecord(t, 1, goodPaper);
        PutRecord(t, 255, {});
        t.insert(t.end(), {0, 0, 0, 0, 0});
        cases.push_back({"unknown types skipped", t, true, 2});
    }
    {
        std::vector<uint8_t> t;
        // Twelve bytes hold the first three integers, so the paper index 2 is read and the fields
        // after them come from the defaults.
        PutRecord(t, 1, std::vector<uint8_t>(goodPaper.begin(), goodPaper.begin() + 12));
        t.insert(t.end(), {0, 0, 0, 0, 0});
        cases.push_back({"short paper completed", t, true, 2});
    }
    {
        std::vector<uint8_t> t;
        PutRecord(t, 1, {}); // an empty paper record: the defaults
        t.insert(t.end(), {0, 0, 0, 0, 0});
        cases.push_back({"empty paper record", t, true, 4});
    }
    {
        std::vector<uint8_t> t;
        std::vector<uint8_t> longer = goodPaper;
        // One byte over 288 is enough for a refusal: short records are filled up, but long ones
        // are not cut down.
        longer.push_back(0);
        PutRecord(t, 1, longer);
        t.insert(t.end(), {0, 0, 0, 0, 0});
        cases.push_back({"long paper refused", t, false, 4});
    }
    {
        std::vector<uint8_t> t;
        // The records are whole, yet without the end record the stream counts as cut off and its
        // paper index 2 is not taken.
        PutRecord(t, 1, goodPaper);
        cases.push_back({"no end record", t, false, 4});
    }
    for (const Case& c : cases) {
        TLuMstFile m;
        m.LuPaperInfo()->nPaperIdx = 9; // the state before the call
        std::vector<uint8_t> b = MstMagic();
        b.insert(b.end(), c.tail.begin(), c.tail.end());
        TMemoryStream s(b);
        if (c.ok) {
            EXPECT_NO_THROW(m.LoadFromStream(s)) << c.what;
        } else {
            EXPECT_THROW(m.LoadFromStream(s), EReadError) << c.what;
        }
        EXPECT_EQ(+(m.LuPaperInfo()->nPaperIdx), c.paper) << c.what;
        // Both records must have their full size after every case, the refused ones included.
        EXPECT_EQ(m.Items(__LUMST_PAPER__).size(), 288u) << c.what;
        EXPECT_EQ(m.Items(__LUMST_DRAWINFO__).size(), 9288u) << c.what;
    }
    // A short drawing record keeps its bytes and the defaults behind them.
    std::vector<uint8_t> t = MstMagic();
    // The first byte fills the type of item 0 and the next four its colour, 9. The record stops
    // there, so HPitch far behind them keeps its default of 10.
    PutRecord(t, 2, {3, 9, 0, 0, 0});
    t.insert(t.end(), {0, 0, 0, 0, 0});
    TLuMstFile m;
    TMemoryStream s(t);
    m.LoadFromStream(s);
    EXPECT_EQ(+(m.LuDrawInfo()->Items[0].nType), dtFontKeta);
    EXPECT_EQ(+(m.LuDrawInfo()->Items[0].nColor), 9);
    EXPECT_EQ(+(m.LuDrawInfo()->HPitch), 10);
    // Wrong magic.
    std::vector<uint8_t> w = MstMagic();
    // Position 3 holds the '-' of the magic; one wrong byte is enough for a refusal.
    w[3] = 'x';
    TMemoryStream sw(w);
    // The message itself is part of what is checked, which EXPECT_THROW cannot do; ADD_FAILURE
    // covers the case that nothing is thrown.
    try {
        m.LoadFromStream(sw);
        ADD_FAILURE();
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "マスタファイルではありません");
    }
    // The load before had changed item 0 of the drawing record, so equality with a new master
    // shows that the refused load reset it.
    EXPECT_EQ(Bytes(m), Bytes(TLuMstFile()));
}

TEST_F(HeightMasters, FrameFileNameIsBoundedBothWays) {
    TLuMstFile m;
    // Fills the field directly, past the setter, as a damaged file could. The getter must stop at
    // the end of the field and return 260 characters.
    std::memset(m.LuPaperInfo()->FrameFileName, 'A', 260); // no zero at all
    EXPECT_EQ(m.LuPaper_FrameFileName().size(), 260u);
    // The setter keeps one byte of the 260 for the closing zero, so 400 characters are cut to 259.
    m.SetLuPaper_FrameFileName(AnsiString(std::string(400, 'B')));
    EXPECT_EQ(m.LuPaper_FrameFileName(), AnsiString(std::string(259, 'B')));
    // A double-byte character is never cut in two.
    m.SetLuPaper_FrameFileName(AnsiString(std::string(258, 'C') + "\x82\xA0"));
    EXPECT_EQ(m.LuPaper_FrameFileName().size(), 258u);
}

TEST_F(HeightMasters, TruncationAtEveryOffsetGivesTheFileOrTheDefaults) {
    TLuMstFile src;
    // Both records get a value that is not the default, so a load that kept either of them from a
    // cut stream would differ from the defaults.
    src.LuPaperInfo()->nPaperIdx = 10;
    src.LuDrawInfo()->ScaleMode = 2;
    const auto b = Bytes(src);
    const auto defaults = Bytes(TLuMstFile());
    // Tests each of the first 64 lengths and the last 399, where the magic, the paper record and
    // the end record lie, and every 97th length or so in between to save time. At 9602 bytes both
    // records are whole, but the end record is missing and the load must fail.
    for (size_t n = 0; n < b.size(); n += (n < 64 || n > b.size() - 400) ? 1 : 97) {
        TLuMstFile m;
        TMemoryStream s(b.data(), n);
        EXPECT_THROW(m.LoadFromStream(s), EReadError) << n;
        ASSERT_EQ(Bytes(m), defaults) << n;
    }
}

TEST_F(HeightMasters, MasterFileFallsBackToDefaults) {
    TLuMstFile m;
    m.LuPaperInfo()->nPaperIdx = 3;
    const std::string file = TLuMstFile::GetDefaultFile();
    EXPECT_EQ(file, (Root / "kel/TeskLu/TeskLuH.MST").string());
    EXPECT_THROW(m.SaveToFile(), EKelError); // the folder is not made here
    fs::create_directories(Root / "kel/TeskLu");
    m.SaveToFile();
    TLuMstFile r;
    r.LoadFromFile();
    EXPECT_EQ(Bytes(r), Bytes(m));
    // Six bytes are fewer than the magic. LoadFromFile then gives the defaults without throwing,
    // unlike LoadFromStream. The temporary stream closes at the end of the statement, so the bytes
    // are on disk before the load.
    std::ofstream(file, std::ios::trunc) << "Orv-Lu";
    r.LoadFromFile();
    EXPECT_EQ(Bytes(r), Bytes(TLuMstFile()));
}

// --- Frame and raster masters -----------------------------------------------

TEST_F(HeightMasters, FrameListFirstUseAndNewEntries) {
    TLuFrameList l;
    // Loading with no file present creates one that holds just the header: 16 bytes of magic, the
    // version at 16 and the entry count at 20, together 24 bytes.
    l.LoadFromFile();
    EXPECT_EQ(win::FileSizeOf(TLuFrameList::GetDefaultFile()), 24u);
    EXPECT_EQ(TLuFrameList::GetDefaultFile(), (Root / "kel/TeskLu/FRAME/LuFrame.mst").string());
    EXPECT_EQ(TLuRasterList::GetDefaultFile(), (Root / "kel/TeskLu/Raster/LuRaster.mst").string());
    l.Add();
    EXPECT_EQ(l.GetComment(0), ToAnsi("新規図枠1"));
    EXPECT_EQ(l.GetSclDxf(0), 1.0);
    EXPECT_EQ(l.GetLineWidth(0), 0.1);
    l.Add();
    l.Add();
    // The number in a new name goes by how many entries came before and not by the position: three
    // exist, so the one inserted at the front is number 4.
    l.Insert(0);
    EXPECT_EQ(l.GetComment(0), ToAnsi("新規図枠4"));
    TLuRasterList r;
    r.Add();
    EXPECT_EQ(r.GetComment(0), ToAnsi("新規ラスタ図形1"));
    // There are four entries, 0 to 3, so 4 is the first index that Delete refuses. Insert is tried
    // at 5, since 4 would be the place right behind the last entry.
    EXPECT_THROW(l.Delete(4), EListError);
    EXPECT_THROW(l.Insert(5), EListError);
    // The scale is 1000 times the DXF value divided by the millimetre value, as a whole number: 1
    // and 3 give 333. A millimetre value of 0 gives 0 and no division.
    struct {
        double dxf, mm;
        int32_t scale;
    } scales[] = {{1, 1, 1000}, {2, 1, 2000}, {1, 3, 333}, {1, 0, 0}};
    for (const auto& c : scales) {
        l.SetSclDxf(0, c.dxf);
        l.SetSclMM(0, c.mm);
        EXPECT_EQ(l.GetScale(0), c.scale);
    }
}

TEST_F(HeightMasters, FrameAndRasterFilesRoundTripAndVersions) {
    TLuFrameList l;
    l.Add();
    // An empty comment takes no bytes of its own, so this entry adds just its 32 fixed bytes to
    // the file.
    l.SetComment(0, AnsiString());
    l.Add();
    l.SetFileName(1, ToAnsi("/data/枠 A.dov"));
    l.SetLineWidth(1, 0.35);
    const auto b = ListBytes(l);
    // Each frame entry has 32 fixed bytes: three doubles and the lengths of its two texts. The
    // texts count in their ANSI bytes, which differ in number from the bytes of the source
    // literals.
    EXPECT_EQ(b.size(), 24u + 2 * 32 + ToAnsi("新規図枠2").size() + ToAnsi("/data/枠 A.dov").size());
    TLuFrameList r;
    TMemoryStream s(b);
    r.LoadFromStream(s);
    EXPECT_EQ(ListBytes(r), b);
    EXPECT_TRUE(r.Equal(l));
    // Version: the low half is ignored, a major version above 1 refused.
    for (auto [ver, ok] : {std::pair{0x00010005, true},
                           {0x00000000, true},
                           {0x00020000, false},
                           {int32_t(0xFFFF0000), false}}) {
        // Only the version at offset 16 changes; the entries stay valid. 0xFFFF0000 is negative as
        // an int32_t, so a plain signed test for a major version above 1 would let it through.
        auto v = b;
        std::memcpy(&v[16], &ver, 4);
        TMemoryStream sv(v);
        if (ok) {
            r.LoadFromStream(sv);
            EXPECT_EQ(r.Count(), 2);
        } else {
            try {
                r.LoadFromStream(sv);
                ADD_FAILURE();
            } catch (const EReadError& e) {
                EXPECT_STREQ(e.what(), "このバージョンの図枠マスタファイルは読み込めません");
            }
            // r held two entries from an accepted load, so 0 shows that a refusal empties the
            // list.
            EXPECT_EQ(r.Count(), 0);
        }
    }
    TLuRasterList rl;
    rl.Add();
    rl.SetFileName(0, AnsiString("photo.tif"));
    const auto rb = ListBytes(rl);
    // A raster entry has no scales or line width: its fixed part is the two text lengths, 8 bytes.
    // The final 9 is the length of "photo.tif".
    EXPECT_EQ(rb.size(), 24u + 8 + ToAnsi("新規ラスタ図形1").size() + 9);
    TMemoryStream frameAsRaster(b);
    // The bytes are a valid frame file, so it is the kind of file that is refused here; the raster
    // entry added before must go as well.
    EXPECT_THROW(rl.LoadFromStream(frameAsRaster), EReadError);
    EXPECT_EQ(rl.Count(), 0);
}

// Counts and lengths are checked against the bytes left; a refused file
// leaves the list empty, not partly read.
TEST_F(HeightMasters, DamagedFrameFiles) {
    TLuFrameList l;
    for (int i = 0; i < 3; ++i)
        l.Add();
    const auto b = ListBytes(l);
    // Copies the valid file and overwrites four bytes. Offset 20 is the entry count; the first
    // entry starts at 24, with its comment length at 24 + 24 and its file-name length at 24 + 28.
    auto patched = [&](size_t at, int32_t v) {
        auto c = b;
        std::memcpy(&c[at], &v, 4);
        return c;
    };
    const std::vector<std::vector<uint8_t>> bad = {
        patched(20, 1 << 28),      // entries the file cannot hold
        patched(20, -1),           //
        patched(24 + 24, 1 << 30), // a name length beyond the file
        patched(24 + 28, -7),      // a negative file-name length
        std::vector<uint8_t>(b.begin(), b.end() - 3),
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        TLuFrameList r;
        // The list starts with one entry, so a count of 0 afterwards means that the load emptied
        // it.
        r.Add();
        TMemoryStream s(bad[i]);
        EXPECT_THROW(r.LoadFromStream(s), EReadError) << i;
        EXPECT_EQ(r.Count(), 0) << i;
    }
    // A cut exactly between two entries is refused too, because the count in the header still says
    // three.
    for (size_t n = 0; n < b.size(); ++n) {
        TLuFrameList r;
        TMemoryStream s(b.data(), n);
        EXPECT_THROW(r.LoadFromStream(s), EReadError) << n;
        EXPECT_EQ(r.Count(), 0);
    }
}

// FindFile: the stored name, then the master folder with the name part
// (split at '/' and '\'); the case of names is kept and compared exactly.
TEST_F(HeightMasters, FindFileCandidatesAndExactNames) {
    const std::string here = Touch("frames/F1.dov");
    // This file lies in the frame master's folder, so a stored path that no longer exists can be
    // resolved to it by the name part alone.
    const std::string inMaster = Touch("kel/TeskLu/FRAME/F2.dov");
    struct {
        std::string stored, found;
    } cases[] = {
        {here, here},
        {"D:\\FRAMES\\F2.dov", inMaster},
        {"/gone/F2.dov", inMaster},
        {"/gone/f2.DOV", "/gone/f2.DOV"}, // no case folding
        {"D:\\FRAMES\\F9.dov", "D:\\FRAMES\\F9.dov"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TLuFrameList::FindFile(ToAnsi(c.stored)), ToAnsi(c.found)) << c.stored;
    TLuFrameList l;
    l.Add();
    // The entry keeps the text as given; the lookup takes place in GetFileName and IndexOf, while
    // StoredFileName returns the raw text.
    l.SetFileName(0, ToAnsi("c:\\Frame\\F2.dov"));
    EXPECT_EQ(l.StoredFileName(0), ToAnsi("c:\\Frame\\F2.dov"));
    EXPECT_EQ(l.GetFileName(0), ToAnsi(inMaster));
    EXPECT_EQ(l.IndexOf(ToAnsi(inMaster)), 0);
    EXPECT_EQ(l.IndexOf(ToAnsi("/x/F2.dov")), 0); // resolves to the same file
    EXPECT_EQ(l.IndexOf(ToAnsi("/x/f2.dov")), -1);
    EXPECT_EQ(TLuFrameList().IndexOf(ToAnsi(here)), -1);

    TLuFrameList a, b;
    a.Add();
    b.Add();
    a.SetFileName(0, AnsiString("/p/a.dov"));
    b.SetFileName(0, AnsiString("/p/A.dov"));
    EXPECT_FALSE(a.Equal(b));
    b.SetFileName(0, AnsiString("/p/a.dov"));
    EXPECT_TRUE(a.Equal(b));
    b.SetComment(0, ToAnsi("新規図枠1 "));
    EXPECT_FALSE(a.Equal(b));
    // Puts the comment back, so the scale is the only thing left that can make the next comparison
    // fail.
    b.SetComment(0, a.GetComment(0));
    // NaN is unequal to itself, and Equal compares the scales as numbers, so a list with such a
    // scale does not even equal itself.
    b.SetSclMM(0, std::nan(""));
    EXPECT_FALSE(b.Equal(b));
    TLuFrameList c;
    // Assign takes over the name as looked up, so the copy's stored name can differ from the one
    // in the source.
    c.Assign(l);
    EXPECT_EQ(c.StoredFileName(0), ToAnsi(inMaster)); // the resolved name
}

// --- Mesh-making settings ---------------------------------------------------

std::vector<uint8_t> Block(const std::vector<uint8_t>& content) {
    std::vector<uint8_t> b;
    PutI32(b, int32_t(content.size()));
    b.insert(b.end(), content.begin(), content.end());
    return b;
}

TEST_F(HeightMasters, MeshInfoDefaultsAndShortBlocks) {
    TMakeMeshInfo fresh;
    TMakeMeshInfo r;
    r.LayerInfo();
    TMemoryStream s(fresh.Bytes());
    r.LoadFromStream(s);
    EXPECT_EQ(r.LayerInfo().Count(), 0);
    EXPECT_EQ(r.CullPolyline().FLimLen, 4.0);
    // The angle limit is kept in radians; the default is 4 degrees, about 0.0698.
    EXPECT_DOUBLE_EQ(r.CullPolyline().FLimRad, 4 * 3.14159265358979323846 / 180);
    EXPECT_TRUE(r.CullPolyline().FSkipZero);
    EXPECT_TRUE(r.CullPolyline().FValid);
    EXPECT_TRUE(r.CullArc().FValid);
    EXPECT_EQ(r.CullArc().FLimRadius, 0.5);
    EXPECT_FALSE(r.LimtDistance().FValid);
    EXPECT_EQ(r.Bytes(), fresh.Bytes());

    // Item blocks ending after ArcMode, with the old keep-edges Boolean
    // set and clear, under a polyline switch that is off; no fourth block.
    auto item = [](bool keepEdges) {
        // The content is 9 bytes: a name length of 2, the two letters, two Booleans and the
        // ArcMode byte. A reader must take what would follow from defaults or from the old values.
        std::vector<uint8_t> c;
        PutI32(c, 2);
        c.push_back('L');
        c.push_back('1');
        c.push_back(1);
        c.push_back(keepEdges ? 1 : 0);
        c.push_back(2); // ArcMode
        return Block(c);
    };
    std::vector<uint8_t> layers;
    PutI32(layers, 2);
    for (bool k : {true, false}) {
        const auto b = item(k);
        layers.insert(layers.end(), b.begin(), b.end());
    }
    // The polyline block has its switch off, then two doubles, and ends before SkipZero, which
    // must therefore come out as its default, true.
    std::vector<uint8_t> poly = {0};
    PutF64(poly, 3);
    PutF64(poly, 0.5); // no SkipZero
    std::vector<uint8_t> arc = {1};
    PutF64(arc, 2);
    std::vector<uint8_t> all = Block(layers);
    for (const auto& b : {Block(poly), Block(arc)})
        all.insert(all.end(), b.begin(), b.end());
    TMakeMeshInfo m;
    // Set before the load to values that are not the defaults, so the checks can tell "left alone"
    // from "reset".
    m.LimtDistance().FValid = true;
    m.LimtDistance().FLimDistance = 9;
    TMemoryStream ms(all);
    m.LoadFromStream(ms);
    ASSERT_EQ(m.LayerInfo().Count(), 2);
    // The old form has no polyline mode per layer; with the common polyline switch off, the items
    // get mode 0.
    EXPECT_EQ(m.LayerInfo().Items(0).FCullPolyMode, 0);
    // The old Boolean turns into a mode number: true gives 0 and false gives 2.
    EXPECT_EQ(m.LayerInfo().Items(0).FKeepEdge, 0);
    EXPECT_EQ(m.LayerInfo().Items(1).FKeepEdge, 2);
    EXPECT_EQ(m.LayerInfo().Items(0).FArcMode, 2);
    EXPECT_TRUE(m.CullPolyline().FSkipZero);
    EXPECT_EQ(m.CullArc().FLimRadius, 2);
    EXPECT_TRUE(m.LimtDistance().FValid); // kept: the stream has no fourth block
    EXPECT_EQ(m.LimtDistance().FLimDistance, 9);
    // One cycle settles the bytes.
    const auto once = m.Bytes();
    TMakeMeshInfo again;
    TMemoryStream so(once);
    again.LoadFromStream(so);
    EXPECT_EQ(again.Bytes(), once);
}

TEST_F(HeightMasters, DamagedMeshInfoLeavesTheSettings) {
    TMakeMeshInfo src;
    bool isNew = false;
    src.LayerInfo().Add(AnsiString("ROAD"), isNew);
    src.LayerInfo().Add(AnsiString("GROUND"), isNew);
    const auto b = src.Bytes();
    TMakeMeshInfo m;
    // This value makes the settings differ from those in src, so a load that took over part of the
    // stream would change the bytes.
    m.CullArc().FLimRadius = 7;
    const auto before = m.Bytes();
    for (size_t n = 0; n < b.size(); ++n) {
        TMemoryStream s(b.data(), n);
        try {
            m.LoadFromStream(s);
        } catch (const EReadError&) {
            ASSERT_EQ(m.Bytes(), before) << n;
            continue;
        }
        // Only a stream cut right before the fourth block is complete.
        EXPECT_EQ(n, b.size() - 13) << n;
        m.CullArc().FLimRadius = 7;
        // The accepted load replaced the settings, so they are put back for the remaining lengths.
        // The temporary stream lives until the statement ends, long enough for the load.
        m.LoadFromStream(*std::make_unique<TMemoryStream>(before));
    }
    // A layer count beyond the bytes.
    auto c = b;
    int32_t huge = 1 << 29;
    // The layer count follows the four-byte length of the first block, so it is at offset 4.
    std::memcpy(&c[4], &huge, 4);
    TMemoryStream s(c);
    EXPECT_THROW(m.LoadFromStream(s), EReadError);
    EXPECT_EQ(m.Bytes(), before);
}

TSetLayer* Layer(TPlotCtl* p, int i, const char* name, int color, bool visible) {
    // Layer records are released with BrelFreeMem, so they must come from BrelAllocMem. No
    // constructor runs on that memory, hence the memset; the name has to fit szName together with
    // its zero.
    auto* l = static_cast<TSetLayer*>(BrelAllocMem(sizeof(TSetLayer)));
    std::memset(l, 0, sizeof *l);
    l->nNo = i;
    std::strcpy(l->szName, name);
    l->nColor = color;
    l->bVisible = visible ? -1 : 0;
    p->lpLayer[i] = l;
    return l;
}

TEST_F(HeightMasters, MeshLayerListFollowsTheDrawing) {
    TPlotCtl* p = NewPlotCtl();
    TMakeMeshInfo m;
    bool isNew = false;
    m.LayerInfo().Add(AnsiString("gone"), isNew);
    m.LayerInfo().Add(AnsiString("site"), isNew);
    m.LayerInfo().Items(1).FValid = true;
    // Takes out the layer records a new drawing comes with, so the list can only reflect the six
    // set below.
    for (int i = 0; i < kLayerCount; ++i)
        if (IsTableRecord(p->lpLayer[i])) {
            BrelFreeMem(p->lpLayer[i]);
            p->lpLayer[i] = nullptr;
        }
    Layer(p, 0, "zero", 7, true);
    Layer(p, 1, "one", 7, true);
    Layer(p, 5, "Road", 3, false);
    Layer(p, 4093, "tin", 7, true);
    Layer(p, 4095, "SITE", 5, true);
    Layer(p, 4094, "area", 7, true);
    // Of the six layers, three enter the list: 0, 5 and 4095, while 1, 4093 and 4094 are left out.
    // The item "gone" has no layer and is dropped. Road comes before layer 0, so the order is not
    // that of the layer numbers.
    m.UpdateLayerList(p);
    ASSERT_EQ(m.LayerInfo().Count(), 3);
    EXPECT_EQ(AnsiString(m.LayerInfo().Items(0).FLayerName), AnsiString("Road"));
    EXPECT_EQ(AnsiString(m.LayerInfo().Items(1).FLayerName), AnsiString("site")); // found without case
    EXPECT_TRUE(m.LayerInfo().Items(1).FValid);                                   // not new: kept
    EXPECT_EQ(m.LayerInfo().Items(1).FLayerNo, 4095);
    EXPECT_EQ(m.LayerInfo().Items(0).FColorNo, 3);
    EXPECT_FALSE(m.LayerInfo().Items(0).FVisible);
    TTMakeMeshLayerInfoDynArray v;
    // The vector has one place for each layer number and points into the layer list itself, so the
    // pointers hold only while the list is not changed.
    m.GetVector(v);
    ASSERT_EQ(v.size(), 4096u);
    EXPECT_EQ(v[5], &m.LayerInfo().Items(0));
    // Layer 1 exists in the drawing but is kept out of the list, so its place is null, just like
    // that of 17, which has no layer.
    EXPECT_EQ(v[1], nullptr);
    EXPECT_EQ(v[4093], nullptr);
    EXPECT_EQ(v[17], nullptr);
    // A new item for layer 4095 is not valid.
    TMakeMeshInfo n;
    n.UpdateLayerList(p);
    EXPECT_FALSE(n.LayerInfo().Items(n.LayerInfo().IndexOf(AnsiString("SITE"))).FValid);
    // Adding a name that is already there in other letters returns the index of the existing item
    // and sets isNew to false.
    EXPECT_EQ(n.LayerInfo().Add(AnsiString("ZERO"), isNew), n.LayerInfo().IndexOf(AnsiString("zero")));
    EXPECT_FALSE(isNew);
    try {
        n.LayerInfo().Delete(AnsiString("none"));
        ADD_FAILURE();
    } catch (const ERangeError& e) {
        EXPECT_STREQ(e.what(), "TMakeMeshLayerInfoList.Delete(none)");
    }
    DeletePlotCtl(p);
}

// --- Contour settings and the settings dialogs' rules -----------------------

TEST_F(HeightMasters, ContourInputCorrections) {
    TMakeContourInfo c;
    InitContourInfo(c);
    // A marker in bytes that the form has no field for; reading the form must leave them as they
    // were.
    c.Rec.Reserved[100] = 0x5A;
    struct {
        TContourFormValues in;
        double pitK, pitS, minZ, maxZ;
    } cases[] = {
        {{-2, 5, 0, 0, 3.5, false, false}, 5, 2, 0, 0},
        {{0, 0.00005, 0, 0, 3.5, false, false}, 5, 1, 0, 0},
        {{1, -7, 120, 80, 3.5, true, true}, 7, 1, 80, 120},
    };
    for (const auto& k : cases) {
        // c carries over from row to row, so the PitS of 1 in the second row is the default and
        // not the 2 left by the first.
        GetContourData(k.in, c);
        EXPECT_EQ(+(c.Rec.PitK), k.pitK);
        EXPECT_EQ(+(c.Rec.PitS), k.pitS);
        EXPECT_EQ(+(c.Rec.MinZ), k.minZ);
        EXPECT_EQ(+(c.Rec.MaxZ), k.maxZ);
        EXPECT_EQ(+(c.Rec.Reserved[100]), 0x5A);
    }
    // A stored text size of 0 reads back as 3.5; the reserved bytes survive.
    c.Rec.MojiSize = 0;
    TMakeContourInfo d;
    AssignContourInfo(d, c);
    EXPECT_EQ(+(d.Rec.MojiSize), 3.5);
    EXPECT_EQ(+(d.Rec.Reserved[100]), 0x5A);
    EXPECT_EQ(+(ShowContourData(d).MojiSize), 3.5);
    TMakeContourInfo fresh;
    EXPECT_EQ(+(fresh.Rec.PitK), 5.0);
    EXPECT_EQ(+(fresh.Rec.PitS), 1.0);
}

TEST_F(HeightMasters, SettingsCloseRule) {
    using C = TSettingsClose;
    using A = TSaveAnswer;
    // The question is asked only when something was modified and the dialog was not left with OK.
    // In the other rows the answer is a filler: with OK the changes are applied although it says
    // No.
    struct {
        bool modified, ok;
        A answer;
        C result;
        bool asked;
    } cases[] = {
        {false, false, A::Yes, C::Close, false},   {false, true, A::Yes, C::Close, false},
        {true, true, A::No, C::CloseApply, false}, {true, false, A::Yes, C::CloseApply, true},
        {true, false, A::No, C::Close, true},      {true, false, A::Cancel, C::KeepOpen, true},
    };
    for (const auto& c : cases) {
        bool asked = false;
        EXPECT_EQ(SettingsCloseQuery(c.modified, c.ok,
                                     [&] {
                                         asked = true;
                                         return c.answer;
                                     }),
                  c.result);
        EXPECT_EQ(asked, c.asked);
    }
}

TEST_F(HeightMasters, SoilListCheck) {
    TLuSoilItemList l;
    l.Add({"A", 1.2, 0, 0});
    l.Add({"B", 1.1, 0, 0}); // second of three: its offset
    l.Add({"C", 1.0, 0, 0}); // the bottom layer has none
    // All three offsets are 0, yet the message appears once.
    EXPECT_EQ(CheckSoilItems(l, true),
              std::vector<std::string>{"オフセットに有効な数値(0を超える値)を設定してください"});
    TLuSoilItemList e;
    // A name of blanks counts as missing. As the only item this is also the bottom layer, so no
    // offset message is expected.
    e.Add({"  ", 0, 0, 0});
    EXPECT_EQ(CheckSoilItems(e, true),
              (std::vector<std::string>{"土質区分名に名称を設定してください",
                                        "土量変化率に有効な数値(0を超える値)を設定してください"}));
    // With false as the second argument the change rate of 0 is not reported, while the name is
    // still checked.
    EXPECT_EQ(CheckSoilItems(e, false), std::vector<std::string>{"土質区分名に名称を設定してください"});
}

// --- The mesh file carries both records ---------------------------------------

std::map<int, std::vector<uint8_t>> Chunks(const std::vector<uint8_t>& file) {
    std::map<int, std::vector<uint8_t>> out;
    size_t at = 16;
    while (at + 5 <= file.size()) {
        const int type = file[at];
        uint32_t n;
        std::memcpy(&n, &file[at + 1], 4);
        out[type] = std::vector<uint8_t>(file.begin() + long(at + 5), file.begin() + long(at + 5 + n));
        at += 5 + n;
        if (type == 0)
            break;
    }
    return out;
}

TEST_F(HeightMasters, MeshFileCarriesMasterAndMeshSettings) {
    // Comes before the first TLuxFile, whose very first save is expected to hold the master and
    // the mesh settings.
    InstallHeightLuxChunks();
    // The user's standard master is where a new file starts.
    fs::create_directories(Root / "kel/TeskLu");
    TLuMstFile standard;
    // A width that is not the default shows that a new file takes the saved master and not the
    // built-in values.
    standard.LuDrawInfo()->ScaleW = 250;
    standard.SaveToFile();

    TLuxFile lux;
    TMemoryStream s;
    lux.SaveToStream(s);
    auto chunks = Chunks(s.Bytes());
    // The chunk content is a complete master stream with its own magic and end record, so its size
    // is again 9607.
    ASSERT_EQ(chunks[__LU_HVMST__].size(), 9607u);
    EXPECT_EQ(chunks[__LU_HVMST__], Bytes(standard));
    EXPECT_EQ(chunks[__LU_MAKETIN_INFO__], TMakeMeshInfo().Bytes());
    ASSERT_EQ(chunks[__LU_CONTOUR_INFO__].size(), 161u);

    // Edited records, the contour record's reserved bytes and an opaque
    // chunk of another owner go through a file unchanged.
    LuxHVMst(lux)->LuPaperInfo()->nPaperIdx = 11;
    bool isNew = false;
    LuxMakeMeshInfo(lux)->LayerInfo().Add(AnsiString("ROAD"), isNew);
    lux.MakeContourInfo().Rec.Reserved[7] = 0x77;
    lux.MakeContourInfo().Rec.PitS = 0.5;
    // Raw bytes are set only if no factory handles this type, since the point is a chunk that
    // passes through uninterpreted.
    if (!LuxChunkItemFactory(__LU_LANDXMLINFO__))
        lux.SetChunkBytes(__LU_LANDXMLINFO__, {1, 2, 3, 4});
    TMemoryStream s1;
    lux.SaveToStream(s1);
    TLuxFile back;
    // Saving leaves the position at the end; without going back the load would find no bytes.
    s1.SetPosition(0);
    back.LoadFromStream(s1);
    TMemoryStream s2;
    back.SaveToStream(s2);
    EXPECT_EQ(s2.Bytes(), s1.Bytes());
    EXPECT_EQ(+(LuxHVMst(back)->LuPaperInfo()->nPaperIdx), 11);
    EXPECT_EQ(LuxMakeMeshInfo(back)->LayerInfo().Count(), 1);
    EXPECT_EQ(+(back.MakeContourInfo().Rec.Reserved[7]), 0x77);

    // A damaged master chunk reads as the defaults; the rest of the file stays.
    auto bytes = s1.Bytes();
    // Walks the chunks from offset 16 to the type byte of the master chunk. There is no end test,
    // as the file was saved with that chunk.
    const size_t at = [&] {
        size_t a = 16;
        while (bytes[a] != __LU_HVMST__) {
            uint32_t n;
            std::memcpy(&n, &bytes[a + 1], 4);
            a += 5 + n;
        }
        return a;
    }();
    // The 5 skips the chunk's type and length, so this hits the third byte of the master's own
    // magic and leaves the file's chunk structure whole.
    bytes[at + 5 + 2] = 'X'; // inside the master's magic
    TMemoryStream s3(bytes);
    TLuxFile damaged;
    damaged.LoadFromStream(s3);
    EXPECT_EQ(Bytes(*LuxHVMst(damaged)), Bytes(TLuMstFile()));
    // The one layer added before saving is still there, so the damage stayed within the master
    // chunk.
    EXPECT_EQ(LuxMakeMeshInfo(damaged)->LayerInfo().Count(), 1);
}

TEST_F(HeightMasters, RasterNamesOfAMeshFileFollowTheRasterMaster) {
    const std::string kept = Touch("photos/a.tif");
    const std::string moved = Touch("kel/TeskLu/Raster/b.tif");
    TLuRasterList rl;
    rl.Add();
    rl.SetFileName(0, ToAnsi(kept));
    rl.Add();
    rl.SetFileName(1, ToAnsi(moved));
    fs::create_directories(Root / "kel/TeskLu/Raster");
    rl.SaveToFile();
    TLuxFile lux;
    // The first name is registered and stays. The second no longer exists, but is found by its
    // name part in the raster folder and becomes that registered path. The third matches nothing
    // and is removed.
    lux.LuRstList() = {kept, "E:\\old\\b.tif", "/nowhere/c.tif"};
    AdjustRstFileName(lux);
    EXPECT_EQ(lux.LuRstList(), (std::vector<std::string>{kept, moved}));
}

} // namespace
} // namespace kel
