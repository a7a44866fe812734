/*
 * Checks the settings data of a rail route through their byte form: a filled object is saved, read
 * back and saved again, and equal bytes stand for equal data. Hand-built and damaged inputs go
 * through the same reader, which has to take an input whole or throw and keep what it held. The
 * section list is tested on its own with small tables of stations. The last part swaps the
 * provider of the project library, which is shared state, and puts the old one back at the end.
 */
#include "engine/rail/RailSettings.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace kel {
namespace {

std::vector<uint8_t> Bytes(TRWBData& d) {
    TMemoryStream m;
    d.SaveToStream(m);
    return m.Bytes();
}

// A settings file with every part filled.
void Fill(TRWBData& d) {
    // The values differ from those of a new object, where both types are 2, so a field lost in
    // saving or reading shows up.
    d.SetTrackType(4);
    d.SetUpDownType(1);
    d.SetBaseFile("本線.ARA");
    d.SetConstFile("定数線.ARA");
    const int k = d.TurnStaList().Add(0, 0, TStaKinds{0}, 0);
    TStaRec& r = d.TurnStaList().StaRec(k);
    r.dSta = 125.5, r.Attr = 3, r.dX = 10, r.dY = -20, r.dS = 0.25, r.Text = "P1(P先)";
    d.TurnList().Add(NewTurnout(ttSimple));
    d.TurnList().Add(NewTurnout(ttScissors));
    d.TurnList().GetItems(0).SetCommaText("S1,10-A,10,0-30-00.000,10,20,0,0,0,0,0");
    const int s = d.SectionList().Add();
    d.SectionList().Items(s).Name = "駅構内";
    d.SectionList().Items(s).Sta1 = 100;
    d.SectionList().Items(s).Sta2 = 300;
    d.SectionList().Items(s).Attr = 5;
}

// The bytes go out in the machine's own order; the expected header in the round-trip test is
// little-endian.
void PutU32(std::vector<uint8_t>& b, uint32_t v) {
    uint8_t x[4];
    std::memcpy(x, &v, 4);
    b.insert(b.end(), x, x + 4);
}

// The header, block 1 without the constant file, block 2 empty and, unless
// cut, a section block: a file of version 1.
std::vector<uint8_t> OldFile(uint32_t ver, bool withSections, bool withTurnouts) {
    std::vector<uint8_t> b = {'R', 'W', 'B', 'D', 'A', 'T', 'A', 0};
    PutU32(b, ver);
    // Block 1 states its length first: type, direction and name length take four bytes each and
    // the name three, 15 in all. The constant file would follow the name, and its absence is known
    // only from this length.
    PutU32(b, 4 + 4 + 4 + 3);
    PutU32(b, 1); // side line
    PutU32(b, 0); // down
    PutU32(b, 3);
    b.insert(b.end(), {'A', 'B', 'C'});
    PutU32(b, 4);
    PutU32(b, 0);
    // The turnout list is a bare count without a block length in front, unlike the blocks before
    // and after it.
    if (withTurnouts)
        PutU32(b, 0);
    if (withSections) {
        PutU32(b, 4);
        PutU32(b, 0);
    }
    return b;
}

TEST(RWBData, NewDataAndTexts) {
    TRWBData d;
    EXPECT_EQ(d.FileVer(), 2u);
    EXPECT_EQ(d.TrackType(), 2);
    EXPECT_EQ(d.UpDownType(), 2);
    EXPECT_EQ(RailTrackTypeText(3), "測量中心線");
    EXPECT_EQ(RailTrackTypeText(9), "市電及び軌道");
    EXPECT_EQ(RailUpDownTypeText(1), "上り線");
    EXPECT_EQ(RailUpDownTypeText(5), "その他");
    // "Other" is shown last in the list of the dialogs.
    const int places[7] = {0, 1, 6, 2, 3, 4, 5};
    // The two functions must undo each other. Value 2 moves to place 6 and the values 3 to 6 each
    // move up by one, so 3 is shown at place 2 and 6 at place 5.
    for (int v = 0; v < 7; ++v) {
        EXPECT_EQ(RailTrackTypeToListIndex(v), places[v]);
        EXPECT_EQ(RailTrackTypeFromListIndex(places[v]), v);
    }
}

TEST(RWBData, RoundTripIsByteIdentical) {
    TRWBData d;
    Fill(d);
    const std::vector<uint8_t> b = Bytes(d);
    // The tag and the version contain zero bytes, so the 12 bytes are compared with memcmp; a
    // string comparison would stop at the first zero.
    EXPECT_EQ(std::memcmp(b.data(), "RWBDATA\0\x02\0\0\0", 12), 0);
    TRWBData r;
    TMemoryStream in(b);
    r.LoadFromStream(in);
    EXPECT_EQ(r.TrackType(), 4);
    EXPECT_EQ(r.UpDownType(), 1);
    EXPECT_EQ(r.BaseFile(), "本線.ARA");
    EXPECT_EQ(r.ConstFile(), "定数線.ARA");
    ASSERT_EQ(r.TurnStaList().Count(), 1);
    EXPECT_EQ(r.TurnStaList().StaRec(0).Text, "P1(P先)");
    EXPECT_EQ(r.TurnStaList().StaRec(0).dS, 0.25);
    EXPECT_TRUE(r.TurnStaList().Kinds(0).Has(0));
    ASSERT_EQ(r.TurnList().Count(), 2);
    EXPECT_EQ(r.TurnList().GetItems(1).GetTurnType(), ttScissors);
    EXPECT_EQ(r.TurnList().GetItems(0).TurnID(), "S1");
    ASSERT_EQ(r.SectionList().Count(), 1);
    EXPECT_EQ(r.SectionList().Items(0).Name, "駅構内");
    EXPECT_EQ(Bytes(r), b);
    TRWBData c;
    c.Assign(r);
    EXPECT_EQ(Bytes(c), b);
}

TEST(RWBData, OlderAndShorterFiles) {
    struct Case {
        uint32_t ver;
        bool sections, turnouts;
    };
    // Versions 0 and 1 have no turnout list, versions 2 and 65535 do. The section block may be
    // absent in either form, which then reads as no sections.
    const Case cases[] = {
        {1, true, false}, {1, false, false}, {2, false, true}, {0, true, false}, {65535, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ver);
        TRWBData d;
        // The object is filled first, so anything the load fails to reset would show in the empty
        // lists and the empty constant file below.
        Fill(d);
        TMemoryStream in(OldFile(c.ver, c.sections, c.turnouts));
        d.LoadFromStream(in);
        EXPECT_EQ(d.FileVer(), 2u);
        EXPECT_EQ(d.TrackType(), 1);
        EXPECT_EQ(d.UpDownType(), 0);
        EXPECT_EQ(d.BaseFile(), "ABC");
        EXPECT_EQ(d.ConstFile(), ""); // block 1 ends after the base file
        EXPECT_EQ(d.TurnStaList().Count(), 0);
        EXPECT_EQ(d.TurnList().Count(), 0);
        EXPECT_EQ(d.SectionList().Count(), 0);
        // Saved as version 2 with a turnout list.
        const std::vector<uint8_t> b = Bytes(d);
        // Byte 8 is the low byte of the version, right behind the eight-byte tag.
        EXPECT_EQ(b[8], 2);
        TRWBData r;
        TMemoryStream back(b);
        r.LoadFromStream(back);
        EXPECT_EQ(Bytes(r), b);
    }
}

TEST(RWBData, RefusalsComeBeforeAnyChange) {
    TRWBData held;
    Fill(held);
    const std::vector<uint8_t> before = Bytes(held);
    struct Case {
        std::vector<uint8_t> bytes;
        const char* msg;
    };
    std::vector<uint8_t> badTag = OldFile(1, true, false);
    // Only the closing zero of the tag is changed: all eight bytes count, not just the letters.
    badTag[7] = 'X';
    const Case cases[] = {
        {OldFile(65536, true, true), "このバージョンの鉄道設定ファイルは開けません"},
        {OldFile(0xFFFFFFFF, true, true), "このバージョンの鉄道設定ファイルは開けません"},
        {badTag, "*.RWBファイルではありません"},
        {{'R', 'W', 'B', 'D', 'A', 'T', 'A', 0, 2, 0, 0}, "*.RWBファイルではありません"},
        {{}, "*.RWBファイルではありません"},
    };
    // The version limit lies between 65535, which the test above reads, and 65536. 0xFFFFFFFF
    // would be -1 as a signed number and pass a plain upper bound. The 11-byte input has the right
    // tag but ends inside the version.
    for (const Case& c : cases) {
        TMemoryStream in(c.bytes);
        try {
            held.LoadFromStream(in);
            ADD_FAILURE() << c.msg;
        } catch (const EInOutError& e) {
            EXPECT_STREQ(e.what(), c.msg);
        }
        EXPECT_EQ(Bytes(held), before);
    }
}

// Without a block around it, a damaged turnout list would leave everything
// after it unreadable: the whole load fails and the held data stay.
TEST(RWBData, TruncationAndMutatedCountsKeepTheHeldData) {
    TRWBData src;
    Fill(src);
    const std::vector<uint8_t> b = Bytes(src);
    TRWBData held;
    held.SetBaseFile("held");
    const std::vector<uint8_t> before = Bytes(held);
    for (size_t cut = 0; cut < b.size(); ++cut) {
        TMemoryStream in(b.data(), cut);
        try {
            held.LoadFromStream(in);
        } catch (const EKelError&) {
            EXPECT_EQ(Bytes(held), before) << cut;
            continue;
        }
        // Only a cut right before the section block reads as a whole file.
        EXPECT_EQ(held.SectionList().Count(), 0) << cut;
        // A cut that was accepted has replaced the held data. They are put back to the state saved
        // in before, as the next refused cut is compared with it.
        held.Clear();
        held.SetBaseFile("held");
    }
    // The values are written at each offset behind the tag and version, so they hit lengths and
    // counts as well as the middle of texts and numbers. They are the largest signed number, -1
    // when read as signed, and 65536.
    for (size_t at = 12; at + 4 <= b.size(); ++at)
        for (uint32_t v : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x10000u}) {
            std::vector<uint8_t> m = b;
            std::memcpy(m.data() + at, &v, 4);
            TRWBData d;
            Fill(d);
            const std::vector<uint8_t> mine = Bytes(d);
            TMemoryStream in(m);
            try {
                d.LoadFromStream(in);
            } catch (const EKelError&) {
                EXPECT_EQ(Bytes(d), mine) << at;
                continue;
            }
            // Damage that only changes a value may be accepted. What was read then has to survive
            // another save and load unchanged.
            TRWBData r;
            const std::vector<uint8_t> once = Bytes(d);
            TMemoryStream back(once);
            r.LoadFromStream(back);
            EXPECT_EQ(Bytes(r), once) << at;
        }
}

TEST(RWBData, FilesByName) {
    // The process id in the name keeps test runs at the same time out of each other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("rwb-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string name = (dir / "R1.RWB").string();
    TRWBData d;
    Fill(d);
    d.SaveToFile(name);
    TRWBData r;
    r.SetBaseFile("old");
    EXPECT_TRUE(r.LoadFromFile(name));
    EXPECT_EQ(r.FileName(), name);
    EXPECT_EQ(Bytes(r), Bytes(d));
    // A missing file is no error: the call returns false and the object is emptied, so "old" and
    // the turnouts do not stay behind.
    EXPECT_FALSE(r.LoadFromFile((dir / "NONE.RWB").string()));
    EXPECT_EQ(r.BaseFile(), "");
    EXPECT_EQ(r.TurnList().Count(), 0);
    std::filesystem::remove_all(dir);
}

struct Sec {
    const char* name;
    double s1, s2;
    int32_t attr;
};

void Load(TAraSectionList& l, std::initializer_list<Sec> secs) {
    l.Clear();
    for (const Sec& s : secs) {
        TAraSectionData& d = l.Items(l.Add());
        d.Name = s.name, d.Sta1 = s.s1, d.Sta2 = s.s2, d.Attr = s.attr;
    }
}

void ExpectList(const TAraSectionList& l, std::initializer_list<Sec> secs) {
    // The count is asserted first, since the loop would otherwise index past the end of a shorter
    // list.
    ASSERT_EQ(l.Count(), static_cast<int>(secs.size()));
    int i = 0;
    for (const Sec& s : secs) {
        EXPECT_EQ(l.Items(i).Name, s.name) << i;
        EXPECT_EQ(l.Items(i).Sta1, s.s1) << i;
        EXPECT_EQ(l.Items(i).Sta2, s.s2) << i;
        EXPECT_EQ(l.Items(i).Attr, s.attr) << i;
        ++i;
    }
}

TEST(AraSectionList, MakeListFillsTheGaps) {
    TAraSectionList l, out;
    Load(l, {{"A", 20, 30, 2}, {"B", 50, 120, 3}});
    // The limits may come in either order. Gaps get an empty name and attribute -1, and B, which
    // runs to 120, is cut at 100.
    l.MakeList(100, 0, out);
    ExpectList(out, {{"", 0, 20, -1}, {"A", 20, 30, 2}, {"", 30, 50, -1}, {"B", 50, 100, 3}});
    l.MakeList(25, 60, out);
    ExpectList(out, {{"A", 25, 30, 2}, {"", 30, 50, -1}, {"B", 50, 60, 3}});
    TAraSectionList empty;
    empty.MakeList(5, 15, out);
    ExpectList(out, {{"", 5, 15, -1}});
    // A range of 1e-9 counts as empty. No gap item is made, and the item from the call before is
    // gone from the output.
    empty.MakeList(5, 5 + 1e-9, out);
    EXPECT_EQ(out.Count(), 0);
}

TEST(AraSectionList, ReverseSortShiftAndLookup) {
    TAraSectionList l;
    Load(l, {{"a", 10, 20, 2}, {"b", 30, 60, 2}});
    // Station s becomes 100 - s, so 30 to 60 turns into 40 to 70. The ends swap to keep Sta1 the
    // smaller, and the items change places to stay in rising order.
    l.ReverseSta(0, 100);
    ExpectList(l, {{"b", 40, 70, 2}, {"a", 80, 90, 2}});
    l.ShiftSta(0, 5);
    ExpectList(l, {{"b", 45, 75, 2}, {"a", 85, 95, 2}});
    // Item y is given backwards, from 30 to 10. Sorting first turns it round and then places it
    // before x by its start.
    Load(l, {{"x", 50, 60, 2}, {"y", 30, 10, 2}});
    l.Sort();
    ExpectList(l, {{"y", 10, 30, 2}, {"x", 50, 60, 2}});
    // Names match without regard to case and outer blanks, and stations within a small tolerance:
    // 1e-9 passes, 0.1 does not. The attribute has to be equal.
    EXPECT_EQ(l.IndexOfData("  X ", 50, 60 + 1e-9, 2), 1);
    EXPECT_EQ(l.IndexOfData("x", 50, 60, 3), -1);
    EXPECT_EQ(l.IndexOfData("x", 50, 60.1, 2), -1);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

std::u16string gKnownName = u"/project/基準.ARA";
TDataFileCtl gKnownCtl{};

TDataFileCtl* KnownLookup(const char16_t* Name) {
    if (!Name || std::u16string(Name) != gKnownName)
        return nullptr;
    // lpName points into gKnownName, so that string must keep its buffer while the record is in
    // use.
    gKnownCtl.lpName = gKnownName.data();
    return &gKnownCtl;
}

class KnownProjel : public TProjectModule {
public:
    void* Entry(const char* Name) override {
        // The lookup is handed out as an untyped address, as from a loaded library. Its signature
        // has to match what the caller casts it to, because the compiler cannot check it.
        return std::string(Name) == "tirpGetFileToDataCtl" ? reinterpret_cast<void*>(&KnownLookup) : nullptr;
    }
};
TProjectModule* KnownLibrary() {
    // The module is static because only its address is returned.
    static KnownProjel m;
    return &m;
}
TProjectModule* MissingLibrary() {
    throw EProjectLibError("Projel.DLLが見つかりません");
}

TEST(RailSettings, BaseAndConstantRoutesOfTheProject) {
    TRWBData d;
    // The throwing provider comes first: any request to the library would end in an exception, so
    // the two null results prove that empty names are answered without it.
    const TProjectLibProvider old = SetProjectLibProvider(&MissingLibrary);
    // No names: nothing is asked of the project library.
    EXPECT_EQ(d.GetBaseData(), nullptr);
    EXPECT_EQ(d.GetConstData(), nullptr);
    d.SetBaseFile("/project/基準.ARA");
    EXPECT_THROW(d.GetBaseData(), EProjectLibError);
    SetProjectLibProvider(&KnownLibrary);
    d.SetConstFile("/project/無い.ARA");
    EXPECT_EQ(d.GetBaseData(), &gKnownCtl);
    // A name the library does not know gives null, while a library that cannot be found throws.
    EXPECT_EQ(d.GetConstData(), nullptr);
    SetProjectLibProvider(old);
}

} // namespace
} // namespace kel
