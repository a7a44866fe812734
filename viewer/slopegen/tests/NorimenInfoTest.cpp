/*
 * Checks the slope-generation settings, the list of referenced files and the list of rounding
 * ranges, mostly by writing an object to a memory stream, reading it back and comparing fields or
 * raw bytes. Several tests patch single bytes at computed offsets before loading, so the offsets
 * must change together with the stream layout. The last two tests compare the buffered block
 * writer and reader with the plain ones on nested blocks built from a seed. Tests that look up
 * files in the project keep a project scope alive for their whole body.
 */
#include "viewer/slopegen/NorimenInfo.h"

#include "core/base/Stream.h"
#include "core/records/TeskSyu.h"
#include "engine/roaddata/Tesksk20.h"
#include "platform/sys/KelError.h"
#include "viewer/slopegen/tests/NorimenFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace kel {
namespace {

// The bytes serve as a fingerprint of the streamed state: comparing two results covers each field
// that is written, but not fields left out of the stream, such as FLandXmlPit.
std::vector<std::uint8_t> InfoBytes(const TOrvODNnorimenInfo& I) {
    TMemoryStream m;
    I.SaveToStream(m);
    return m.Bytes();
}

// Read errors pass through to the caller, which the EXPECT_THROW checks rely on.
void LoadInfo(TOrvODNnorimenInfo& I, const std::vector<std::uint8_t>& B) {
    TMemoryStream m(B);
    I.LoadFromStream(m);
}

TEST(NorimenInfo, MarginWidthBySlopeHeight) {
    TOrvODNnorimenInfo I;
    I.initData();
    // A negative height picks the second kind of margin, whose second row starts at a height of 5
    // inclusive: -5.0 gives 1.0 while -4.9 still gives 0.5. The first kind has a single default
    // row, so 100.0 gives 0.5 as well.
    struct Case {
        double h, w;
    } cases[] = {{3.0, 0.5}, {0.0, 0.5}, {-7.0, 1.0}, {-5.0, 1.0}, {-4.9, 0.5}, {100.0, 0.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(I.GetYoyuHaba(c.h), c.w) << c.h;
    // The first row counts from 0 whatever its height.
    I.GetYoyu(0).Items(0).FHeight = 2.0;
    EXPECT_DOUBLE_EQ(I.GetYoyuHaba(1.0), 0.5);
    // With no rows left there is no fallback width: the lookup throws.
    I.GetYoyu(0).Clear();
    EXPECT_THROW(I.GetYoyuHaba(1.0), EListError);
}

// Version, 3 reserved, rounding (1 + 8), margins of both kinds (the
// default rows: 1 and 2 per list), then the groups read while bytes are left.
TEST(NorimenInfo, StreamLayoutAndOptionalGroups) {
    TOrvODNnorimenInfo I;
    I.initData();
    I.FIsAll = false;
    I.FLPit = 7;
    I.FRPit[4] = 9;
    I.FGenkyouDD1 = -150;
    const std::vector<std::uint8_t> b = InfoBytes(I);
    // Each kind holds two lists and two further bytes. A list takes 8 bytes plus 16 per row, so
    // the default rows give 24 * 2 + 2 = 50 and 40 * 2 + 2 = 82, together 132.
    const std::size_t margins = (4 + 4 + 16) * 2 + 2 + (4 + 4 + 32) * 2 + 2;
    const std::size_t head = 4 + 1 + 8 + 1 + 1 + 8;
    // The head is 23 bytes and the margins end at 155; the later groups add 129, which makes 284.
    // Adding a margin row changes this total.
    ASSERT_EQ(b.size(), head + margins + 2 + 1 + 13 * 8 + 4 + 1 + 1 + 16);
    std::int32_t v = 0;
    std::memcpy(&v, b.data(), 4);
    EXPECT_EQ(v, 101);
    TOrvODNnorimenInfo r;
    LoadInfo(r, b);
    // Writing the loaded copy again compares all streamed fields at once, including those not
    // checked one by one below.
    EXPECT_EQ(InfoBytes(r), b);
    EXPECT_FALSE(r.FIsAll);
    EXPECT_DOUBLE_EQ(r.FLPit, 7);
    EXPECT_DOUBLE_EQ(r.FGenkyouDD1, -150);
    // Ending after the margins: the defaults of the later groups.
    TOrvODNnorimenInfo s;
    // Stopping exactly at byte 155 is a valid end of stream, while the cut at 40 further down
    // falls inside the margins. The source had FIsAll false and FLPit 7, so the values expected
    // here cannot come from the bytes.
    LoadInfo(s,
             std::vector<std::uint8_t>(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(head + margins)));
    EXPECT_TRUE(s.FIsAll);
    EXPECT_DOUBLE_EQ(s.FLPit, 20);
    EXPECT_DOUBLE_EQ(s.FGenkyouDD1, -200);
    EXPECT_EQ(s.FRmpDirectType, TDirectType::dtLine);
    // A short margin block is a read error.
    EXPECT_THROW(LoadInfo(s, std::vector<std::uint8_t>(b.begin(), b.begin() + 40)), EReadError);
}

TEST(NorimenInfo, VersionHundredKeepsTheDefaultPitches) {
    TOrvODNnorimenInfo I;
    I.initData();
    I.FLPit = 7;
    I.FRLen = {1, 2, 3, 4, 5};
    I.FRPit = {6, 7, 8, 9, 10};
    I.FSta1 = 12;
    std::vector<std::uint8_t> b = InfoBytes(I);
    const std::int32_t v100 = 100;
    // Only the version number changes; the bytes behind it keep the layout of 101 and still hold
    // the pitch 7. The loader has to decide by version: it takes FSta1 from the stream but leaves
    // pitches and lengths at their defaults.
    std::memcpy(b.data(), &v100, 4);
    TOrvODNnorimenInfo r;
    LoadInfo(r, b);
    EXPECT_DOUBLE_EQ(r.FSta1, 12);
    EXPECT_DOUBLE_EQ(r.FLPit, 20);
    const double len[5] = {30, 150, 300, 750, 3000}, pit[5] = {1, 2, 4, 5, 10};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(r.FRLen[i], len[i]);
        EXPECT_DOUBLE_EQ(r.FRPit[i], pit[i]);
    }
}

TEST(NorimenInfo, RefusesUnknownRampRuleAndEndlessStations) {
    TOrvODNnorimenInfo I;
    I.initData();
    std::vector<std::uint8_t> b = InfoBytes(I);
    // The ramp rule is the byte after the named-station index.
    const std::size_t rule = b.size() - 16 - 1 - 1;
    b[rule] = 2;
    TOrvODNnorimenInfo r;
    EXPECT_THROW(LoadInfo(r, b), EReadError);
    // Start again from valid bytes, otherwise the bad ramp rule would cause the refusal and the
    // infinite station would go untested.
    b = InfoBytes(I);
    // The first of the 13 doubles, 158 with the default rows: 266 less the 4-byte index and 104
    // bytes of doubles.
    const std::size_t sta1 = b.size() - 16 - 1 - 1 - 4 - 13 * 8;
    const double inf = std::numeric_limits<double>::infinity();
    std::memcpy(&b[sta1], &inf, 8);
    EXPECT_THROW(LoadInfo(r, b), EReadError);
}

TEST(NorimenInfo, PitchTablesAndStationKinds) {
    TOrvODNnorimenInfo I;
    I.initData();
    TSk20SyuPit_Rec rec;
    I.SetSk20Pit(&rec);
    EXPECT_DOUBLE_EQ(rec.LPit, 20);
    ASSERT_EQ(rec.Count, 5);
    EXPECT_DOUBLE_EQ(rec.RLen[4], 3000);
    EXPECT_DOUBLE_EQ(rec.RPit[0], 1);
    EXPECT_EQ(I.StaFlgs(), 5537u);
    I.FLandXmlPit = true;
    // The same record still holds five entries from the first call, so the count of 0 must be
    // written by SetSk20Pit itself.
    I.SetSk20Pit(&rec);
    EXPECT_EQ(rec.Count, 0);
    // 5537 - 5409 = 128: the switch removes one bit and leaves the other station kinds as they
    // were.
    EXPECT_EQ(I.StaFlgs(), 5409u);
    // One pitch replaces the straight value and the pitch table, but the lengths that go with the
    // table stay, as the 300 below shows.
    I.SetNosePit(3);
    EXPECT_DOUBLE_EQ(I.FLPit, 3);
    EXPECT_DOUBLE_EQ(I.FRPit[2], 3);
    EXPECT_DOUBLE_EQ(I.FRLen[2], 300);
    // Copies carry the switch the stream does not.
    TOrvODNnorimenInfo c;
    c.Assign(I);
    EXPECT_TRUE(c.FLandXmlPit);
    EXPECT_DOUBLE_EQ(c.FRPit[4], 3);
}

TEST(NorimenInfo, RoundingLengthChoices) {
    TOrvODNnorimenInfo I;
    I.initData();
    EXPECT_EQ(I.HogoRoundIdx(), 1);
    // A length that matches none of the choices reports index 0, and setting index 0 stores 0.5.
    // Reading the index and setting it back therefore turns 1.5 into 0.5.
    I.FHogoRoundLen = 1.5;
    EXPECT_EQ(I.HogoRoundIdx(), 0);
    I.FHogoRoundLen = 2.0;
    EXPECT_EQ(I.HogoRoundIdx(), 2);
    I.SetHogoRoundIdx(0);
    EXPECT_DOUBLE_EQ(I.FHogoRoundLen, 0.5);
    I.SetIsRmpDirectType(false);
    EXPECT_EQ(I.FRmpDirectType, TDirectType::dtCenter);
}

TEST(NorimenInfo, ReverseAndShiftStations) {
    TOrvODNnorimenInfo I;
    I.initData();
    // A range of 0-0 counts as not set, so neither call moves it; taken as real stations, 0 would
    // become 50 and then 950.
    I.ShiftSta(0, 50);
    I.ReverseSta(0, 1000);
    // The range 0-0 of the defaults stays.
    EXPECT_DOUBLE_EQ(I.FSta1, 0);
    EXPECT_DOUBLE_EQ(I.FSta2, 0);
    I.FSta1 = 100;
    I.FSta2 = 300;
    I.GetYoyuLR(0, 0).Items(0).FWidth = 0.7;
    I.SetIsYoyuLR(0, 1, false);
    // Each station becomes 0 + 1000 - sta, and the two ends change places to stay ascending:
    // 100-300 turns into 700-900. The margins change sides too: the first index is exchanged and
    // the second, the kind, is kept.
    I.ReverseSta(0, 1000);
    EXPECT_DOUBLE_EQ(I.FSta1, 700);
    EXPECT_DOUBLE_EQ(I.FSta2, 900);
    EXPECT_DOUBLE_EQ(I.GetYoyuLR(1, 0).Items(0).FWidth, 0.7);
    EXPECT_DOUBLE_EQ(I.GetYoyuLR(0, 0).Items(0).FWidth, 0.5);
    EXPECT_FALSE(I.GetIsYoyuLR(1, 1));
    EXPECT_TRUE(I.GetIsYoyuLR(0, 1));
    // The shift subtracts the first argument and adds the second: 700 - 100 + 90 = 690.
    I.ShiftSta(100, 90);
    EXPECT_DOUBLE_EQ(I.FSta1, 690);
}

TEST(NorimenInfo, GenerationRange) {
    TOrvODNnorimenInfo I;
    I.initData();
    TTeskSYU syu{};
    syu.ssta = 0;
    syu.esta = 500;
    double a = 0, b = 0;
    I.GetSta(&syu, a, b, false);
    EXPECT_DOUBLE_EQ(a, 0);
    EXPECT_DOUBLE_EQ(b, 500);
    I.FIsAll = false;
    I.FSta1 = 600;
    I.FSta2 = 200;
    // With the last argument false the stored stations come back untouched, neither put in order
    // nor limited to the route, so the caller can receive a start beyond the end.
    I.GetSta(&syu, a, b, false);
    EXPECT_DOUBLE_EQ(a, 600);
    EXPECT_DOUBLE_EQ(b, 200);
    // With true the pair is ordered to 200-600 and then cut to the route 0-500, giving 200-500.
    I.GetSta(&syu, a, b, true);
    EXPECT_DOUBLE_EQ(a, 200);
    EXPECT_DOUBLE_EQ(b, 500);
    I.FSta1 = 700;
    I.FSta2 = 800;
    // 700-800 misses the route altogether; the result is then the whole route, not an empty range.
    I.GetSta(&syu, a, b, true);
    EXPECT_DOUBLE_EQ(a, 0);
    EXPECT_DOUBLE_EQ(b, 500);
}

TEST(NorimenRefList, FilesByNameAndProjectLookup) {
    test::TProjectScope project;
    TOrvODNnorimenRefList L;
    EXPECT_FALSE(L.FIsInitData);
    EXPECT_EQ(L.AddFile("/data/ground1.lux", 16384, true), 0);
    EXPECT_TRUE(L.FIsInitData);
    EXPECT_EQ(L.AddFile("/data/other.ARA", 5, false), 1);
    // Names match without regard to case. The call returns the index of the existing entry and
    // leaves its type at 16384, ignoring the 1 passed here.
    EXPECT_EQ(L.AddFile("/DATA/GROUND1.LUX", 1, false), 0);
    EXPECT_EQ(L.Items(0).FDataType, 16384);
    EXPECT_EQ(L.AddFile("/data/ground2.lux", 16384, true), 2);
    std::vector<std::string> names;
    L.GetFileNames(names, 16384);
    EXPECT_EQ(names, (std::vector<std::string>{"/data/ground1.lux", "/data/ground2.lux"}));
    // The vector is refilled, not appended to, or it would now hold four names. A type of -1 does
    // not select by equality, yet it yields two names from three entries.
    L.GetFileNames(names, -1);
    EXPECT_EQ(names.size(), 2u);
    // The second entry is unknown to the project and is dropped on reading.
    TMemoryStream m;
    L.SaveToStream(m);
    TOrvODNnorimenRefList r;
    TMemoryStream in(m.Bytes());
    r.LoadFromStream(in);
    // Dropping an entry closes the gap, so ground2 moves from index 2 to 1; indices kept from
    // before a save may not hold after loading.
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Items(1).FileName(), "/data/ground2.lux");
    EXPECT_EQ(r.Items(1).Comment(), "ground2");
    TOrvODNnorimenRefList c;
    c.Assign(r);
    EXPECT_TRUE(c.FIsInitData);
    // The copy carries no comment text of its own, yet Comment() still returns one, so it does not
    // depend on FComment being filled.
    EXPECT_TRUE(c.Items(0).FComment.empty());
    EXPECT_EQ(c.Items(0).Comment(), "ground1");
}

TEST(NorimenRefList, NamesKeepTheirCodePageBytes) {
    test::TProjectScope project;
    // The name has to be known to the project, or the entry would be dropped when the list is read
    // back.
    test::KnowFile("/data/現況.lux", "現況");
    TOrvODNnorimenRefList L;
    L.AddFile("/data/現況.lux", 16384, true);
    TMemoryStream m;
    L.SaveToStream(m);
    const AnsiString ansi = ToAnsi("/data/現況.lux");
    // Flag, count, block length, type, then the byte count and the CP932 bytes.
    const std::vector<std::uint8_t>& b = m.Bytes();
    std::uint32_t n = 0;
    std::memcpy(&n, &b[1 + 4 + 4 + 4], 4);
    // The count is in bytes, not characters: the two kanji take two bytes each in CP932, so the
    // name is 6 + 4 + 4 = 14 bytes, where UTF-8 would need 16.
    ASSERT_EQ(n, ansi.size());
    EXPECT_EQ(std::memcmp(&b[1 + 4 + 4 + 4 + 4], ansi.data(), n), 0);
    TOrvODNnorimenRefList r;
    TMemoryStream in(b);
    r.LoadFromStream(in);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Items(0).FileName(), "/data/現況.lux");
}

TEST(TaoRoundingList, BlendEndsAtAStation) {
    TaoRoundingList L;
    // The length widens each range on both sides: 100-110 gets a lead-in from 95 and a run-out to
    // 115, and 118-130 a lead-in from 113. Station 112 therefore lies in one run-out only, while
    // 114 lies in both zones and blends from 110 to 118.
    L.SetLen(5);
    L.AddData(100, 110, 1);
    L.AddData(118, 130, 1);
    L.AddData(300, 310, 0);
    struct Case {
        double sta;
        int mk;
        bool result;
        TaoRoundingInfo st, ed;
    } cases[] = {
        // Inside a range of the other kind: both ends anchored.
        {105, 0, true, {100, true}, {110, true}},
        // A lone lead-in: the blend starts unanchored.
        {97, 0, true, {95, false}, {100, true}},
        // A lone run-out.
        {112, 0, true, {110, true}, {115, false}},
        // The run-out of one range and the lead-in of the next.
        {114, 0, true, {110, true}, {118, true}},
        // Ranges of the own kind do not count.
        {105, 1, false, {0, false}, {0, false}},
        {200, 0, false, {0, false}, {0, false}},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so that a result of false can be checked to leave 0 and false in
        // both ends and not values from the case before.
        TaoRoundingInfo st, ed;
        EXPECT_EQ(L.GetRoundInfo(c.sta, c.mk, st, ed), c.result) << c.sta;
        EXPECT_DOUBLE_EQ(st.Sta, c.st.Sta) << c.sta;
        EXPECT_EQ(st.IsEnabled, c.st.IsEnabled) << c.sta;
        EXPECT_DOUBLE_EQ(ed.Sta, c.ed.Sta) << c.sta;
        EXPECT_EQ(ed.IsEnabled, c.ed.IsEnabled) << c.sta;
    }
    L.FIsEnabled = false;
    TaoRoundingInfo st, ed;
    EXPECT_FALSE(L.GetRoundInfo(105, 0, st, ed));
}

TEST(TaoRoundingList, StreamOfThreeRanges) {
    TaoRoundingList L;
    L.SetLen(2);
    L.AddData(30, 40, 1);
    L.AddData(10, 20, 0);
    L.AddData(50, 60, -1);
    L.FIsEnabled = false;
    TMemoryStream m;
    L.SaveToStream(m);
    // The header is 13 bytes: count, enabled flag and length. Each range is a 4-byte block length,
    // a 4-byte kind and three doubles, 32 bytes, so the whole is 13 + 96 = 109.
    ASSERT_EQ(m.Bytes().size(), 4u + 1 + 8 + 3 * (4 + 4 + 3 * 8));
    TaoRoundingList r;
    TMemoryStream in(m.Bytes());
    r.LoadFromStream(in);
    ASSERT_EQ(r.Count(), 3);
    EXPECT_FALSE(r.FIsEnabled);
    // Ranges keep the order in which they were added, through the stream too; only SortList puts
    // them in order of station.
    EXPECT_DOUBLE_EQ(r.Items(0).FSta1, 30);
    EXPECT_EQ(r.Items(1).Fmk, 0);
    EXPECT_FALSE(r.Items(2).IsEnabled());
    // The lead-in and run-out stations are worked out even for a range that is not enabled: 50 - 2
    // and 60 + 2.
    EXPECT_DOUBLE_EQ(r.Items(2).StSta(), 48);
    EXPECT_DOUBLE_EQ(r.Items(2).EdSta(), 62);
    r.SortList();
    EXPECT_DOUBLE_EQ(r.Items(0).FSta1, 10);
    // A new length also reaches the ranges already in the list.
    r.SetLen(3);
    EXPECT_DOUBLE_EQ(r.Items(1).FLen, 3);
    // An earth kind outside -1..1 is refused.
    std::vector<std::uint8_t> b = m.Bytes();
    const std::int32_t bad = 2;
    // Offset 17 is the kind of the first range: the header, then its block length.
    std::memcpy(&b[13 + 4], &bad, 4);
    TMemoryStream bin(b);
    EXPECT_THROW(r.LoadFromStream(bin), EReadError);
}

// Buffered blocks nest (a side's lines inside its areas) and reuse their
// buffers between blocks: the bytes stay those of plain blocks.
TEST(NorimenInfo, BufferedBlocksWriteThePlainBlockForm) {
    // A lambda cannot name itself, so it receives itself as self to recurse. The seed alone fixes
    // the tree: seed % 4 children, down to depth 3, each with the seed * 7 + i.
    auto body = [](TStream& S, int depth, int seed, auto& self, bool buffered) -> void {
        WriteValue(S, static_cast<int32_t>(seed));
        for (int i = 0; i < seed % 4 && depth < 3; ++i) {
            auto inner = [&](TStream& B) { self(B, depth + 1, seed * 7 + i, self, buffered); };
            if (buffered)
                WriteBlockBuffered(S, inner);
            else
                WriteBlock(S, inner);
        }
        // A large block now and then, which is not kept for the next one.
        if (seed % 13 == 0)
            for (int k = 0; k < (5 << 20) / 8; ++k)
                WriteValue(S, static_cast<double>(k));
    };
    // 26 and 39 are multiples of 13 and write 5 MiB at the top level; 11 does so one level down,
    // through its child 78. Ending on 5 puts a small block after the large ones, where leftover
    // buffer content would show up.
    for (int seed : {3, 7, 11, 26, 39, 5}) {
        TMemoryStream a, b;
        WriteBlockBuffered(a, [&](TStream& B) { body(B, 0, seed, body, true); });
        WriteBlock(b, [&](TStream& B) { body(B, 0, seed, body, false); });
        EXPECT_EQ(a.Bytes(), b.Bytes()) << seed;
    }
}

// The reader reuses its buffers per depth as the writer does: nested
// blocks, large ones and a refusal inside read what the plain block reads
// (every value, where each block ends), and reading goes on after a throw.
TEST(NorimenInfo, BufferedBlocksReadThePlainBlockForm) {
    auto write = [](TStream& S, int depth, int seed, auto& self) -> void {
        WriteValue(S, static_cast<int32_t>(seed));
        for (int i = 0; i < seed % 4 && depth < 3; ++i)
            WriteBlock(S, [&](TStream& B) { self(B, depth + 1, seed * 7 + i, self); });
        if (seed % 13 == 0)
            for (int k = 0; k < (5 << 20) / 8; ++k)
                WriteValue(S, static_cast<double>(k));
        // A closing value behind the children: it reads back correctly only if each inner block
        // left the stream exactly at its own end.
        WriteValue(S, static_cast<int32_t>(-seed));
    };
    // Each block read: its values summed, its position at the end, and a
    // refusal at the seed 77 (a read past a block's end).
    auto read = [](TStream& S, int depth, auto& self, bool buffered, std::vector<double>& out) -> void {
        int32_t seed = 0;
        ReadValue(S, seed);
        out.push_back(seed);
        for (int i = 0; i < seed % 4 && depth < 3; ++i) {
            auto inner = [&](TStream& B) { self(B, depth + 1, self, buffered, out); };
            if (buffered)
                ReadBlockBuffered(S, inner);
            else
                ReadBlock(S, inner);
            out.push_back(double(S.Position()));
        }
        if (seed % 13 == 0) {
            // The sum runs over whole numbers up to 655359 and stays far below 2^53, so it is
            // exact and can be compared with equality.
            double sum = 0, v = 0;
            for (int k = 0; k < (5 << 20) / 8; ++k) {
                ReadValue(S, v);
                sum += v;
            }
            out.push_back(sum);
        }
        int32_t back = 0;
        ReadValue(S, back);
        out.push_back(back);
        // By now the block is used up, so this read must fail at the block's end, even though the
        // enclosing stream still has bytes that belong to the next block.
        if (seed == 77) {
            double past = 0;
            ReadValue(S, past);
        }
    };
    // 11 is left out because its child 77 makes the reader throw; it has its own check below.
    for (int seed : {3, 7, 26, 39, 5}) {
        TMemoryStream m;
        WriteBlock(m, [&](TStream& B) { write(B, 0, seed, write); });
        std::vector<double> a, b;
        TMemoryStream ina(m.Bytes()), inb(m.Bytes());
        ReadBlockBuffered(ina, [&](TStream& B) { read(B, 0, read, true, a); });
        ReadBlock(inb, [&](TStream& B) { read(B, 0, read, false, b); });
        EXPECT_EQ(a, b) << seed;
        // The outer streams must also stop at the same place, or whatever follows the block would
        // be read from the wrong offset.
        EXPECT_EQ(ina.Position(), inb.Position()) << seed;
    }
    // 11 holds 77 at depth 1: both refuse; then a read is whole again.
    for (bool buffered : {true, false}) {
        TMemoryStream m;
        WriteBlock(m, [&](TStream& B) { write(B, 0, 11, write); });
        TMemoryStream in(m.Bytes());
        std::vector<double> out;
        auto all = [&](TStream& B) { read(B, 0, read, buffered, out); };
        if (buffered)
            EXPECT_THROW(ReadBlockBuffered(in, all), EReadError);
        else
            EXPECT_THROW(ReadBlock(in, all), EReadError);
    }
    TMemoryStream m;
    WriteBlock(m, [&](TStream& B) { write(B, 0, 3, write); });
    std::vector<double> a, b;
    TMemoryStream ina(m.Bytes()), inb(m.Bytes());
    // The throw above left nested blocks half read. A full match with the plain reader shows that
    // the reused buffers do not stay in the state of the failed read.
    ReadBlockBuffered(ina, [&](TStream& B) { read(B, 0, read, true, a); });
    ReadBlock(inb, [&](TStream& B) { read(B, 0, read, false, b); });
    EXPECT_EQ(a, b);
    EXPECT_EQ(ina.Position(), inb.Position());
}
} // namespace
} // namespace kel
