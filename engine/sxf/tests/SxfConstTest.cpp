/*
 * Exercises a table of drawing-layer settings from its defaults and setters through editing,
 * merging with default entries, streaming, file storage, chooser lists and line preview. Many
 * cases start from a filled sample table, change one thing and compare the result by the table's
 * own equality check, which ignores working values such as the layer number. Those values
 * therefore get separate assertions wherever their reset or survival matters. Stream cases turn a
 * table into bytes through a memory stream, so the same data can be measured, cut short or altered
 * before it is loaded again.
 */
#include "engine/sxf/SxfConst.h"

#include "engine/drawing/BrelColor.h"
#include "platform/gdi/RecordingDevice.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <random>

using namespace kel;

namespace {

// Expected texts go through the same conversion as the stored ones, so Japanese literals are
// compared in the Ansi encoding and not as UTF-8 bytes.
AnsiString A(const char* utf8) {
    return ToAnsi(utf8);
}

// Sets three fields and leaves the others at the defaults of TSxfSetLAYER; callers that need
// another column, such as LineName, assign it afterwards.
TSxfSetLAYER Entry(const char* name, TCOlFLGS mode, int32_t color) {
    TSxfSetLAYER e;
    e.name = A(name);
    e.mode = mode;
    e.Color = color;
    return e;
}

// A table with a caption, a user style and width, and entries whose working
// values differ from the defaults.
TCSXFSetLAYERS Sample() {
    TCSXFSetLAYERS t;
    t.SetCaption(A("道路平面図"));
    // Slot 12 lies outside the ten standard widths, so Clear keeps it; the entries below refer to
    // it by LineWidth = 12.
    t.LineWidths[12] = 45;
    t.LineStyles[20].Name = A("ユーザ線");
    t.LineStyles[20].Seg = 2;
    t.LineStyles[20].Style = {3, 1, 0.5, 1};
    // The shift gives each entry a different mode: 0x3FF, 0x1FF and 0xFF. Entries 0 and 2 share
    // the name "Road", so the sample also covers duplicate names.
    for (int i = 0; i < 3; ++i) {
        TSxfSetLAYER e = Entry(i == 1 ? "中心線" : "Road", static_cast<TCOlFLGS>(0x3FF >> i), 10 + i);
        e.LineType = i;
        e.LineWidth = 12;
        e.MojiSize = 250 + i;
        e.Checked = i != 2;
        // LayerNo, HRatio and LineLayerVisible are working values that loading resets. They must
        // differ from 0, 0.5 and true here, or the round-trip checks could not tell a reset from a
        // stored value.
        e.LayerNo = 5;
        e.HRatio = 0.75;
        e.LineLayerVisible = false;
        t.Add(e);
    }
    return t;
}

std::vector<uint8_t> Bytes(const TCSXFSetLAYERS& t, bool framed) {
    TMemoryStream m;
    if (framed)
        t.SaveToStream_F(m);
    else
        t.SaveToStream(m);
    return m.Bytes();
}

} // namespace

TEST(SxfSetLayers, NewTableHasStandardStylesAndWidths) {
    TCSXFSetLAYERS t;
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.LineStyles[1].Name, A("破線"));
    EXPECT_EQ(t.LineStyles[1].Seg, 1);
    EXPECT_DOUBLE_EQ(t.LineStyles[1].Style[0], 6);
    EXPECT_DOUBLE_EQ(t.LineStyles[1].Style[1], 1.5);
    // The three-point long chain stores a fifth pair beyond its four segments.
    EXPECT_EQ(t.LineStyles[5].Seg, 4);
    // Style holds dash and gap in pairs, pair k at 2k and 2k + 1, so index 8 is the dash of the
    // fifth pair, one past what Seg 4 covers.
    EXPECT_DOUBLE_EQ(t.LineStyles[5].Style[8], 0.25);
    // Widths are whole hundredths of a millimetre: 13 means 0.13 mm. Slot 9 holds 0 and is the one
    // the second numbering of widths leaves out.
    const int32_t widths[10] = {13, 18, 25, 35, 50, 70, 100, 140, 200, 0};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(t.LineWidths[i], widths[i]);
    // A new entry has the documented defaults.
    t.SetCount(1);
    const TSxfSetLAYER e = t.GetLAYER(0);
    EXPECT_EQ(e.name, A("???"));
    // 254 is 0xFE: bits 1 to 7 are set and bit 0 is clear.
    EXPECT_EQ(e.mode, 254);
    EXPECT_EQ(e.LineName, A("LAYER_LINE"));
    EXPECT_EQ(e.MojiFont, A("ＭＳ ゴシック"));
    EXPECT_DOUBLE_EQ(e.HRatio, 0.5);
}

TEST(SxfSetLayers, ClearResetsStandardButKeepsUserStylesAndCaption) {
    TCSXFSetLAYERS t = Sample();
    // One standard style and one standard width are spoiled first, so the checks after Clear prove
    // a restore and not just untouched values.
    t.LineStyles[3].Seg = 0;
    t.LineWidths[2] = 99;
    t.Clear();
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.Caption(), A("道路平面図"));
    EXPECT_EQ(t.LineStyles[3].Seg, 2);
    EXPECT_EQ(t.LineWidths[2], 25);
    EXPECT_EQ(t.LineWidths[12], 45);
    EXPECT_EQ(t.LineStyles[20].Name, A("ユーザ線"));
}

TEST(SxfSetLayers, ValueRulesOfSetters) {
    TCSXFSetLAYERS t;
    t.SetCount(1);
    // An unusable colour is replaced by 7 instead of being rejected: 0, -1 and 300 all end there.
    // 0x3123456 is far above 255 and is still kept whole, so the rule is not a plain upper limit.
    struct {
        int32_t in, stored;
    } colors[] = {{0, 7}, {8, 8}, {300, 7}, {-1, 7}, {255, 255}, {0x3123456, 0x3123456}};
    for (auto c : colors) {
        t.SetColor(0, c.in);
        EXPECT_EQ(t.GetLAYER(0).Color, c.stored) << c.in;
    }
    // A width in millimetres is stored as the index of the slot holding the same hundredths: 0.35
    // becomes 35, found in slot 3. No slot holds 30, so 0.3 falls back to 0, which is also the
    // true match for 0.13.
    struct {
        double mm;
        int32_t index;
    } widths[] = {{0.35, 3}, {0.3, 0}, {0.13, 0}, {2.0, 8}, {0.45, 12}};
    // Must come before the loop: 0.45 finds slot 12 only because 45 is put there.
    t.LineWidths[12] = 45;
    for (auto w : widths) {
        t.SetLineWidth_D(0, w.mm);
        EXPECT_EQ(t.GetLineWidth(0), w.index) << w.mm;
    }
    // The second numbering skips style slot 15: 0 to 14 agree in both, and from slot 16 on it is
    // one lower, so 16 reads as 15. Type 32 is past the last of the 32 styles and becomes 0.
    t.SetLineType(0, 16);
    EXPECT_EQ(t.GetLineType2(0), 15);
    t.SetLineType2(0, 15);
    EXPECT_EQ(t.GetLineType(0), 16);
    t.SetLineType2(0, 14);
    EXPECT_EQ(t.GetLineType(0), 14);
    t.SetLineType(0, 32);
    EXPECT_EQ(t.GetLineType(0), 0);
    // Widths have the same kind of gap at slot 9, so 9 in the second numbering is slot 10.
    t.SetLineWidth2(0, 9);
    EXPECT_EQ(t.GetLineWidth(0), 10);
    EXPECT_EQ(t.GetLineWidth2(0), 9);
    t.SetMojiSize_D(0, 3.5);
    EXPECT_EQ(t.GetMojiSize(0), 350);
    t.SetMojiFont(0, AnsiString());
    EXPECT_EQ(t.GetMojiFont(0), A("ＭＳ ゴシック"));
}

TEST(SxfSetLayers, InvalidIndexReadsNeutralValuesAndIgnoresWrites) {
    TCSXFSetLAYERS t;
    t.SetCount(1);
    // With one entry, -1 lies before the table and 1 equals Count, the first index past the end.
    for (int32_t i : {-1, 1}) {
        EXPECT_TRUE(t.GetChecked(i));
        EXPECT_EQ(t.GetColor(i), 0);
        EXPECT_DOUBLE_EQ(t.GetLineWidth_D(i), 0.13);
        EXPECT_EQ(t.GetMojiFont(i), A("ＭＳ ゴシック"));
        EXPECT_FALSE(t.GetLayerVisible(i));
        EXPECT_TRUE(t.GetLAYER(i).name.empty());
        EXPECT_EQ(t.GetLAYER(i).mode, 0);
        t.SetColor(i, 5);
        t.SetLayerNo(i, 9);
    }
    // Shows that the ignored writes did not land on the neighbouring entry. The 0 is the initial
    // colour; SetColor would have turned a 0 into 7.
    EXPECT_EQ(t.GetLAYER(0).Color, 0);
    EXPECT_EQ(t.GetLayerNo(0), 0);
    // Fails only when both flags are off; either one being on is enough.
    EXPECT_FALSE(t.GetchkLINE(0) && !t.GetchkMOJI(0));
}

TEST(SxfSetLayers, InsertMoveSwapDelete) {
    TCSXFSetLAYERS t;
    for (const char* n : {"a", "b", "c"})
        t.Add(Entry(n, 254, 1));
    // Insert without an entry duplicates the one at that index: a b c becomes a b c c.
    t.Insert(2);
    ASSERT_EQ(t.Count(), 4);
    EXPECT_EQ(t.GetLname(2), A("c"));
    EXPECT_EQ(t.GetLname(3), A("c"));
    t.Insert(4); // Count: nothing
    EXPECT_EQ(t.Count(), 4);
    t.Insert(1, Entry("x", 254, 1));
    EXPECT_EQ(t.GetLname(1), A("x"));
    EXPECT_EQ(t.GetLname(2), A("b"));
    // Move takes the entry out and puts it at the target index, shifting those between: a x b c c
    // becomes x b c c a. Swap then exchanges just the two named entries.
    t.Move(0, t.Count() - 1);
    EXPECT_EQ(t.GetLname(t.Count() - 1), A("a"));
    EXPECT_EQ(t.GetLname(0), A("x"));
    t.Swap(0, 1);
    EXPECT_EQ(t.GetLname(0), A("b"));
    t.Delete(0);
    EXPECT_EQ(t.GetLname(0), A("x"));
    EXPECT_EQ(t.Count(), 4);
    EXPECT_EQ(t.IndexOfName(u"X"), 0);
    EXPECT_EQ(t.IndexOfName(u"zz"), -1);
}

TEST(SxfSetLayers, IndexOfNameFoldsOnlyAsciiLetters) {
    TCSXFSetLAYERS t;
    t.Add(Entry("Road", 254, 1));
    t.Add(Entry("ソ", 254, 1)); // a double-byte character whose trail byte is a letter
    EXPECT_EQ(t.IndexOfName(u"ROAD"), 0);
    EXPECT_EQ(t.IndexOfName(u"road"), 0);
    const AnsiString so = A("ソ");
    ASSERT_EQ(so.size(), 2u);
    std::string folded = so.bytes();
    // Flipping bit 0x20 is what changes the case of an ASCII letter. Done to a trail byte it makes
    // a different character, so a search folding byte by byte could wrongly match here.
    folded[1] = static_cast<char>(folded[1] ^ 0x20);
    EXPECT_EQ(t.IndexOfName(AnsiString(folded)), -1);
}

TEST(SxfSetLayers, UseStateFollowsEntryAbove) {
    TCSXFSetLAYERS t;
    // An entry with the checkbox bit answers with its own state, and one with the follow bit takes
    // the state of the entry above it.
    const TCOlFLGS own = ColBit(COL_CHECKBOX), follow = ColBit(COL_GrayBox2);
    t.Add(Entry("first follows", follow, 1));
    t.Add(Entry("own", own, 1));
    t.Add(Entry("follows", follow, 1));
    t.Add(Entry("follows too", follow, 1));
    t.Add(Entry("plain", 0, 1));
    t.SetChecked(0, false);
    t.SetChecked(1, false);
    t.SetChecked(4, false);
    // The stored false has no effect here: entry 0 follows but has nothing above it. Entry 4 has
    // neither bit and likewise reads as in use.
    EXPECT_TRUE(t.GetChecked(0));
    EXPECT_FALSE(t.GetChecked(1));
    EXPECT_FALSE(t.GetChecked(2));
    // The state passes through a chain: entry 3 asks entry 2, which follows entry 1.
    EXPECT_FALSE(t.GetChecked(3));
    EXPECT_TRUE(t.GetChecked(4));
    // Nothing is copied to the followers, so changing entry 1 shows at once in entry 3.
    t.SetChecked(1, true);
    EXPECT_TRUE(t.GetChecked(3));
}

TEST(SxfSetLayers, AdjustToDefaultEntry) {
    const TCOlFLGS color = ColBit(COL_Color), lname = ColBit(COL_LineName), grey = ColBit(COL_GrayBox);
    TCSXFSetLAYERS t;
    TSxfSetLAYER user = Entry("old", lname, 42);
    user.LineName = A("MINE");
    t.Add(user);
    t.Add(user);
    t.Add(user);
    TSxfSetLAYER addsColor = Entry("new", lname | color, 3);
    addsColor.LineName = A("DEF");
    // The mode bits say which columns an entry has. The name comes from the default, a column new
    // to the user's entry takes the default's value (3), and a column both have keeps the user's.
    t.AdjsutSxfLayer(0, addsColor);
    EXPECT_EQ(t.GetLname(0), A("new"));
    EXPECT_EQ(t.GetLAYER(0).Color, 3);
    EXPECT_EQ(t.GetLineName(0), A("MINE")); // both have it: the user's value stays
    EXPECT_EQ(t.GetMode(0), lname | color);

    TSxfSetLAYER user2 = Entry("old", lname | color | grey, 42);
    t.SetLAYER(1, user2);
    // The reverse case: the default has no colour column, so the user's 42 gives way to the
    // neutral 7 and the bit is dropped.
    t.AdjsutSxfLayer(1, Entry("new", lname, 3));
    EXPECT_EQ(t.GetLAYER(1).Color, 7);
    EXPECT_EQ(t.GetMode(1), lname | grey); // the grey bit is not touched

    // Neither side has the colour column here, so the value is left alone and stays 42.
    t.AdjsutSxfLayer(2, Entry("renamed", lname, 3));
    EXPECT_EQ(t.GetLname(2), A("renamed"));
    EXPECT_EQ(t.GetLAYER(2).Color, 42);

    // The railway merge also brings the grey bits in and uses the default font.
    TSxfSetLAYER e = Entry("x", ColBit(COL_MojiFont) | grey, 1);
    e.MojiFont = A("Other");
    AdjustSxfSetLAYER(e, Entry("y", ColBit(COL_GrayBox2), 1));
    EXPECT_EQ(e.mode, ColBit(COL_GrayBox2));
    EXPECT_EQ(e.MojiFont, A("ＭＳ ゴシック"));
}

TEST(SxfSetLayers, AdjustAllTakesNewEntriesFromDefaults) {
    TCSXFSetLAYERS t;
    TSxfSetLAYER mine = Entry("a", ColBit(COL_Color), 99);
    t.Add(mine);
    std::vector<TSxfSetLAYER> defs = {Entry("A", ColBit(COL_Color), 1), Entry("B", ColBit(COL_Color), 2)};
    defs[1].LineName = A("ignored: not a column of B");
    // Entries are paired by position. Index 0 keeps its own colour 99, and index 1 does not exist
    // yet and is created from the default.
    t.AdjsutSxfLayerAll(defs);
    ASSERT_EQ(t.Count(), 2);
    EXPECT_EQ(t.GetLAYER(0).Color, 99);
    EXPECT_EQ(t.GetLname(1), A("B"));
    EXPECT_EQ(t.GetLAYER(1).Color, 2);
    EXPECT_EQ(t.GetMode(1), ColBit(COL_Color));

    TCSXFSetLAYERS def;
    for (const auto& d : defs)
        def.Add(d);
    TCSXFSetLAYERS longer;
    for (int i = 0; i < 3; ++i)
        longer.Add(mine);
    AdjustSXFSetLAYERSTo(longer, def);
    EXPECT_EQ(longer.Count(), 2);
    TCSXFSetLAYERS shorter;
    // Unlike the merge above, missing entries are copied whole, including a LineName whose column
    // bit is not set.
    AdjustSXFSetLAYERSToArray(shorter, defs);
    ASSERT_EQ(shorter.Count(), 2);
    EXPECT_EQ(shorter.GetLineName(1), defs[1].LineName); // a whole copy of the default
}

// A stored table of the railway settings brought to the program's defaults
// up to a high index: the count, the labels and the new entries.
TEST(SxfSetLayers, AdjustLayersToDefaultsUpToTheHighIndex) {
    const TCOlFLGS color = ColBit(COL_Color), lname = ColBit(COL_LineName);
    TCSXFSetLAYERS def;
    def.Add(Entry("D0", color, 1));
    def.Add(Entry("D1", color | lname, 2));
    def.Add(Entry("D2", color, 3));
    def.Add(Entry("D3", color, 4));
    // The resulting count is the smaller of high + 1 and the number of defaults: high 2 gives 3,
    // high 9 stops at 4, and high -1 empties the table.
    struct Case {
        int stored, high, count;
    } cases[] = {
        {1, 2, 3}, // shorter: defaults 1 and 2 appended
        {4, 1, 2}, // longer: cut at the end
        {2, 1, 2}, // equal
        {0, 9, 4}, // a high index beyond the defaults: all of them
        {3, -1, 0},
    };
    for (const Case& c : cases) {
        TCSXFSetLAYERS t;
        for (int i = 0; i < c.stored; ++i)
            t.Add(Entry("mine", color, 90 + i));
        AdjustLayersToDefaults(t, def, c.high);
        ASSERT_EQ(t.Count(), c.count) << c.stored << " " << c.high;
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(t.GetLname(i), def.GetLname(i)) << i;
            // Kept where stored (same colour column), the default's otherwise.
            EXPECT_EQ(t.GetLAYER(i).Color, i < c.stored ? 90 + i : i + 1) << i;
            // Default 1 also has the line name column, so a stored entry gains that bit although
            // its colour is kept.
            EXPECT_EQ(t.GetMode(i), def.GetMode(i)) << i;
        }
    }
}

TEST(SxfSetLayers, StreamRoundTripResetsWorkingValues) {
    const TCSXFSetLAYERS t = Sample();
    for (bool framed : {false, true}) {
        const auto bytes = Bytes(t, framed);
        TMemoryStream m(bytes);
        TCSXFSetLAYERS r;
        if (framed)
            r.LoadFromStream_F(m);
        else
            r.LoadFromStream(m);
        EXPECT_TRUE(r.CheckSXFSetLAYERS(t));
        // Loading must consume exactly what was saved, or data following the table in the same
        // stream would be read from the wrong place.
        EXPECT_EQ(m.Position(), m.Size());
        EXPECT_DOUBLE_EQ(r.GetRatio_HMoji(0), 0.5);
        EXPECT_TRUE(r.GetLineLayerVisible(0));
        EXPECT_EQ(r.GetLayerNo(0), 0);
        // The table check above passes in spite of the reset working values; with true, Same has
        // to notice them.
        EXPECT_FALSE(r.GetLAYER(0).Same(t.GetLAYER(0), true));
    }
    EXPECT_EQ(t.GetSaveSize(), static_cast<int64_t>(Bytes(t, false).size()));
    // The framed form: magic, size, then the plain form.
    const auto plain = Bytes(t, false), framed = Bytes(t, true);
    ASSERT_EQ(framed.size(), plain.size() + 8);
    EXPECT_EQ(std::string(framed.begin(), framed.begin() + 4), "SXFL");
    // The size is stored low byte first. Two of its bytes are enough here because the sample is
    // well under 65536 bytes long.
    EXPECT_EQ(framed[4] | framed[5] << 8, static_cast<int>(plain.size()));
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), framed.begin() + 8));
}

TEST(SxfSetLayers, PlainFormLayout) {
    // Caption, 16 widths, style count, 32 styles (name, Seg, 10 Doubles),
    // entry count: an empty table with an empty caption.
    TCSXFSetLAYERS t;
    const auto b = Bytes(t, false);
    size_t styleNames = 0;
    for (const auto& s : t.LineStyles)
        styleNames += s.Name.size();
    // Strings carry a two-byte length, so the empty caption costs 2 and each style costs 2 + 4 +
    // 80 = 86 bytes plus its name. The style count thus starts at 2 + 64 = 66.
    EXPECT_EQ(b.size(), 2 + 64 + 4 + 32 * (2 + 4 + 80) + styleNames + 4);
    EXPECT_EQ(b[2], 13);  // first width
    EXPECT_EQ(b[66], 32); // style count
}

TEST(SxfSetLayers, BadFrameAndShortStreamsLeaveTableUntouched) {
    const TCSXFSetLAYERS orig = Sample();
    auto framed = Bytes(orig, true);
    framed[0] = 'X';
    TCSXFSetLAYERS t = Sample();
    TMemoryStream m(framed);
    try {
        t.LoadFromStream_F(m);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Data Error");
    }
    EXPECT_TRUE(t.CheckSXFSetLAYERS(orig));
    // The table check does not see LayerNo, so this separately proves that a failed load did not
    // reset the working values either.
    EXPECT_EQ(t.GetLayerNo(0), 5);

    const auto plain = Bytes(orig, false);
    // Tries each possible cut from an empty stream to one byte short; the full length is left out
    // because it loads.
    for (size_t n = 0; n < plain.size(); ++n) {
        TMemoryStream cut(std::vector<uint8_t>(plain.begin(), plain.begin() + n));
        TCSXFSetLAYERS r = Sample();
        EXPECT_THROW(r.LoadFromStream(cut), EReadError) << n;
        EXPECT_TRUE(r.CheckSXFSetLAYERS(orig));
    }
    // The fixed seed makes a failing round repeatable. Altered bytes may still form a valid table,
    // so either EReadError or a table that survives another save and load is accepted; any other
    // exception fails the test.
    std::mt19937 rng(77);
    for (int round = 0; round < 500; ++round) {
        auto mut = plain;
        for (int k = 0; k < 3; ++k)
            mut[rng() % mut.size()] = static_cast<uint8_t>(rng());
        TMemoryStream s(mut);
        TCSXFSetLAYERS r;
        try {
            r.LoadFromStream(s);
            TCSXFSetLAYERS again;
            TMemoryStream w;
            r.SaveToStream(w);
            w.SetPosition(0);
            again.LoadFromStream(w);
            EXPECT_TRUE(again.CheckSXFSetLAYERS(r));
        } catch (const EReadError&) {
        }
    }
}

// A line style whose dash or gap length is no number, or infinite, never
// equals itself: the table is refused and the held one kept.
TEST(SxfSetLayers, LineStylesOfNoNumberAreRefused) {
    const TCSXFSetLAYERS orig = Sample();
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        SCOPED_TRACE(bad);
        TCSXFSetLAYERS styled = Sample();
        styled.LineStyles[20].Name = AnsiString(std::string("user"));
        styled.LineStyles[20].Seg = 2;
        // Index 1 is the gap of the first pair, within the two pairs that Seg puts to use. Saving
        // writes the value as it is; the refusal happens on loading.
        styled.LineStyles[20].Style[1] = bad;
        TMemoryStream m;
        styled.SaveToStream(m);
        m.SetPosition(0);
        TCSXFSetLAYERS r = Sample();
        EXPECT_THROW(r.LoadFromStream(m), EReadError);
        EXPECT_TRUE(r.CheckSXFSetLAYERS(orig));
    }
}

TEST(SxfSetLayers, FilesPlainAndInRecords) {
    const auto dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "sxf";
    std::filesystem::create_directories(dir);
    const TCSXFSetLAYERS t = Sample();
    const std::string f = (dir / "layers.sxl").string();
    t.SaveToFile(f);
    // The file holds the plain form with no magic or size in front, so its length equals
    // GetSaveSize.
    EXPECT_EQ(std::filesystem::file_size(f), static_cast<uintmax_t>(t.GetSaveSize()));
    TCSXFSetLAYERS r;
    r.LoadFromFile(Utf8ToUtf16(f));
    EXPECT_TRUE(r.CheckSXFSetLAYERS(t));

    // The file is filled up to a multiple of the record length; a length of 1 needs no filling and
    // covers the unpadded case.
    for (int32_t rec : {1, 128}) {
        TMemoryStream file;
        t.SaveToFile_F(file, rec);
        EXPECT_EQ(file.Size() % rec, 0);
        WriteValue(file, int32_t(0x5A5A5A5A)); // what follows in the caller's file
        file.SetPosition(0);
        TCSXFSetLAYERS q;
        q.LoadFromFile_F(file, rec);
        EXPECT_TRUE(q.CheckSXFSetLAYERS(t));
        // Loading must also skip the filling, leaving just the four bytes of the marker unread.
        EXPECT_EQ(file.Size() - file.Position(), 4);
    }
}

TEST(SxfSetLayers, CheckComparesStylesByUsedPairs) {
    TCSXFSetLAYERS a = Sample(), b = Sample();
    EXPECT_TRUE(a.CheckSXFSetLAYERS(b));
    b.LineStyles[20].Style[6] = 9; // beyond Seg 2: not compared
    EXPECT_TRUE(a.CheckSXFSetLAYERS(b));
    // Lengths are compared with a tolerance: a difference of 1e-9 counts as equal and one of about
    // 1e-6 does not.
    b.LineStyles[20].Style[1] += 1e-9;
    EXPECT_TRUE(a.CheckSXFSetLAYERS(b));
    b.LineStyles[20].Style[1] += 1e-6;
    EXPECT_FALSE(a.CheckSXFSetLAYERS(b));
    TCSXFSetLAYERS c = Sample();
    c.SetCaption(A("other"));
    EXPECT_FALSE(a.CheckSXFSetLAYERS(c));
    TCSXFSetLAYERS d = Sample();
    d.SetLayerNo(0, 77); // a working value
    EXPECT_TRUE(a.CheckSXFSetLAYERS(d));
    d.SetMojiSize(0, 1);
    EXPECT_FALSE(a.CheckSXFSetLAYERS(d));
}

TEST(SxfSetLayers, ChooserLists) {
    TCSXFSetLAYERS t;
    t.LineStyles[1].Name = A("changed"); // the standard styles are reset first
    EXPECT_EQ(
        t.GetTextLineWidth(false),
        A("既定1:0.13\n既定2:0.18\n既定3:0.25\n既定4:0.35\n既定5:0.50\n既定6:0.70\n既定7:1.00\n既定8:1.40\n"
          "既定9:2.00\n"));
    // Slot 10 is the first user width, since slot 9 is left out; 30 is shown as 0.30 mm.
    t.LineWidths[10] = 30;
    const AnsiString withCustom = t.GetTextLineWidth(true);
    EXPECT_NE(withCustom.view().find(A("ユーザ1:0.30\n").view()), std::string_view::npos);
    const AnsiString styles = t.GetTextLineStyle(false);
    EXPECT_EQ(styles.view().substr(0, A("既定1:実線\n既定2:破線\n").size()),
              A("既定1:実線\n既定2:破線\n").view());
    TSxfStringList l;
    t.GetStringLineStyle(l, true, false);
    // The 32 slots give 31 lines because slot 15 is skipped, so list position 15 is user style 1
    // from slot 16. Its name is empty and nothing follows the colon.
    EXPECT_EQ(l.size(), 31u); // 15 standard and 16 user styles
    EXPECT_EQ(l[15].Text, A("ユーザ1:"));
    // This order mixes the groups, so Object, not the list position, identifies the style. It uses
    // the second numbering: user style 1 is 15 and user style 8 is 22. The groups of 1, 7, 14 and
    // 9 start at positions 0, 1, 8 and 22.
    t.GetStringLineStyle(l, false, true);
    ASSERT_EQ(l.size(), 1u + 7 + 14 + 9);
    EXPECT_EQ(l[1].Text, A("破線(0.5,0.25)"));
    EXPECT_EQ(l[1].Object, 15);
    EXPECT_EQ(l[8].Text, A("SXF2:破線"));
    EXPECT_EQ(l[8].Object, 1);
    EXPECT_EQ(l[22].Text, A("ユーザ8:"));
    EXPECT_EQ(l[22].Object, 22);
    // Five user widths come first, then the nine standard ones, then user width 6. Object again
    // skips slot 9, so the first user width is 9 and the sixth, in slot 15, is 14.
    t.GetStringLineWidth(l, false, true);
    ASSERT_EQ(l.size(), 5u + 9 + 1);
    EXPECT_EQ(l[0].Object, 9);
    EXPECT_EQ(l[5].Text, A("SXF1(0.13)"));
    EXPECT_EQ(l[14].Text, A("ユーザ6(0.00)"));
    EXPECT_EQ(l[14].Object, 14);
}

TEST(SxfSetLayers, DrawImageLineBands) {
    TCSXFSetLAYERS t;
    const gdi::TGdiRect rc{0, 0, 300, 20};
    {
        // Each case draws on its own device, so the recorded fills belong to one call alone.
        gdi::TRecordingDevice dev(300, 20);
        t.DrawImageLine(dev, rc, false, 1, 0, 3);
        auto fills = dev.Find(gdi::EGdiOp::FillRect);
        ASSERT_EQ(fills.size(), 1u);
        // Width 0.35 mm: half thickness 35 / 50 = 0 raised to 1.
        EXPECT_EQ(fills[0]->rect, (gdi::TGdiRect{0, 9, 300, 11}));
    }
    {
        gdi::TRecordingDevice dev(300, 20);
        // Style 1 is the dashed line and width slot 8 holds 200: half thickness 200 / 50 = 4
        // around the middle row 10 gives rows 6 to 14.
        t.DrawImageLine(dev, rc, true, 1, 1, 8);
        auto fills = dev.Find(gdi::EGdiOp::FillRect);
        // White ground and three dash repeats of 6 + 1.5 over 300 px; the
        // closing band from 300 to 300 is empty and paints nothing.
        ASSERT_EQ(fills.size(), 4u);
        EXPECT_EQ(fills[0]->rect, rc);
        EXPECT_EQ(fills[0]->color, 0xFFFFFFu);
        // 300 / 7.5 / 3 = 13.33 px per mm: dash ends at 80, gap at 100.
        EXPECT_EQ(fills[1]->rect, (gdi::TGdiRect{0, 6, 80, 14}));
        // One repeat is 7.5 mm or 100 px, so the later dashes are the first moved right by 100 and
        // 200.
        EXPECT_EQ(fills[2]->rect, (gdi::TGdiRect{100, 6, 180, 14}));
        EXPECT_EQ(fills[3]->rect, (gdi::TGdiRect{200, 6, 280, 14}));
        EXPECT_EQ(fills[1]->color, brelColorNoToRef(nullptr, nullptr, 1));
    }
}
