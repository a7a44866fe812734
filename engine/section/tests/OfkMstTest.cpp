/*
 * Builds width masters in memory and checks their range flags, block editing, name trimming, file
 * format and text export. Many cases append a block with MakeBlock, let InitHata write the flags,
 * then read them back as bytes or as the ranges of GetHataIndex. CheckHata answers true when the
 * flags are inconsistent, so a sound block is expected to give false. The setters SETFK_DATA and
 * SetFK_Counts take the side before the component or count, while the getters of one component
 * take the component before the side. File cases write below KEL_TEST_OUTPUT_DIR.
 */
#include "engine/section/OfkMst.h"

#include "core/base/Stream.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

using namespace kel;

namespace {

// One component of a side: its AWRTP_ kind code and its width. MakeBlock supplies the same name
// and a zero last value for each.
struct Comp {
    int kind;
    double dd;
};

// A master of one block, symmetric sides given centre outward.
void MakeBlock(TOfkMstData& m, std::initializer_list<Comp> side) {
    // The old count is the index of the block about to be appended, so repeated calls on one
    // master add blocks. The flags stay zero until a test calls InitHata.
    const int ix = m.BlockCount();
    m.SetBlockCount(ix + 1);
    m.SetNames(ix, "test");
    for (int lr = 0; lr < 2; ++lr) {
        // The count goes first because it creates the component slots that SETFK_DATA then fills.
        m.SetFK_Counts(ix, lr, static_cast<int>(side.size()));
        int k = 0;
        for (const Comp& c : side)
            m.SETFK_DATA(ix, lr, k++, c.kind, "c", c.dd, 0);
    }
}

// The process id keeps parallel test processes apart. Within one process the same name gives the
// same path, so tests that must not see each other's files need different names.
std::string TempPath(const std::string& name) {
    std::filesystem::create_directories(KEL_TEST_OUTPUT_DIR);
    return std::string(KEL_TEST_OUTPUT_DIR) + "/" + std::to_string(::getpid()) + "-" + name;
}

// Each level takes two bits of a boundary byte, lowest level first: 1 begins a range, 2 ends one,
// 3 does both. Boundary -1 is 0x0D, binary 11 01: level 0 begins {-1, 0}, while level 1 ends {-2,
// -1} and begins {-1, 1}. Boundary -2 is 0x14, a begin on levels 1 and 2, and boundary 2 is 0x28,
// the matching ends.
TEST(OfkMstFlags, LaneAndShoulderDefaults) {
    TOfkMstData m;
    MakeBlock(m, {{AWRTP_SY, 3.5}, {AWRTP_RO, 1.0}});
    ASSERT_TRUE(m.InitHata(0, true));
    const std::uint8_t boundaries[] = {0x14, 0x0D, 0x03, 0x0E, 0x28};
    for (int b = -2; b <= 2; ++b)
        EXPECT_EQ(m.GetFK_HataEx(0, b), boundaries[b + 2]) << "boundary " << b;
    // The byte stored for a component is not the byte of its outer boundary: the first left
    // component holds 0x07 while boundary -1 gives 0x0D. The two getters cannot replace each
    // other.
    EXPECT_EQ(m.GetFK_HATA(0, 0, 0), 0x07);
    EXPECT_EQ(m.GetFK_HATA(0, 1, 0), 0x1C);
    EXPECT_EQ(m.GetFK_HATA(0, 0, 1), 0x0B);
    EXPECT_EQ(m.GetFK_HATA(0, 1, 1), 0x2C);
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(m.GetHataIndex(0, 0), (THataIndex{{-1, 0}, {0, 1}}));
    EXPECT_EQ(m.GetHataIndex(0, 1), (THataIndex{{-2, -1}, {-1, 1}, {1, 2}}));
    EXPECT_EQ(m.GetHataIndex(0, 2), (THataIndex{{-2, 2}}));
    EXPECT_TRUE(m.GetHataIndex(0, 3).empty());
    EXPECT_FALSE(m.CheckHata(0));
}

// Boundary n is the outer edge of the nth component from the centre, negative on the left. The
// innermost component here is AWRTP_CT, so level 0 has one range {-1, 1} across the centre instead
// of two that meet at 0. Level 1 groups neighbours, for example the two lanes as {2, 4}, and level
// 2 spans {-6, 6}, which leaves out the outermost AWRTP_HG.
TEST(OfkMstFlags, SevenComponentSection) {
    TOfkMstData m;
    MakeBlock(m, {{AWRTP_CT, 1},
                  {AWRTP_CS, 0.5},
                  {AWRTP_SY, 3.5},
                  {AWRTP_SY, 3.5},
                  {AWRTP_RS, 0.5},
                  {AWRTP_RO, 1.25},
                  {AWRTP_HG, 1.5}});
    ASSERT_TRUE(m.InitHata(0, true));
    EXPECT_EQ(m.GetHataIndex(0, 0), (THataIndex{{-6, -5},
                                                {-5, -4},
                                                {-4, -3},
                                                {-3, -2},
                                                {-2, -1},
                                                {-1, 1},
                                                {1, 2},
                                                {2, 3},
                                                {3, 4},
                                                {4, 5},
                                                {5, 6}}));
    EXPECT_EQ(m.GetHataIndex(0, 1),
              (THataIndex{{-7, -6}, {-6, -4}, {-4, -2}, {-2, 2}, {2, 4}, {4, 6}, {6, 7}}));
    EXPECT_EQ(m.GetHataIndex(0, 2), (THataIndex{{-6, 6}}));
}

// Ranges are named by boundary position and not by width, so a component of width 0 still has two
// boundaries. The range has to run from 2 to 4, because one starting at 3 would leave the surface
// by itself.
TEST(OfkMstFlags, ZeroWidthSurfaceJoinsTheShoulder) {
    TOfkMstData m;
    MakeBlock(m, {{AWRTP_SY, 3.5}, {AWRTP_RS, 0.5}, {AWRTP_SF, 0}, {AWRTP_RO, 1.0}});
    m.InitHata(0, true);
    // Level 0: the surface (position 3) and the shoulder (4) form one range.
    const THataIndex r = m.GetHataIndex(0, 0);
    EXPECT_NE(std::find(r.begin(), r.end(), Integer2{2, 4}), r.end());
    EXPECT_EQ(std::find(r.begin(), r.end(), Integer2{3, 4}), r.end());
}

// The repair reads the boundaries from the outer left edge to the outer right edge. A begin that
// never ends is cleared, and of two begins before an end the one further left survives.
TEST(OfkMstFlags, CheckAndRepair) {
    TOfkMstData m;
    MakeBlock(m, {{AWRTP_SY, 3.5}, {AWRTP_RO, 1.0}});
    // Having no flags at all counts as consistent, which is why blocks without ranges pass the
    // check.
    EXPECT_FALSE(m.CheckHata(0)); // all zero
    // A begin with no end on level 0.
    m.SetFK_HATA2(0, 1, 0, 0, 1);
    EXPECT_TRUE(m.CheckHata(0));
    m.CheckHataError(0);
    EXPECT_FALSE(m.CheckHata(0));
    EXPECT_EQ(m.GetFK_HATA(0, 1, 0), 0);
    // Two begins before one end: the first begin and the end remain.
    m.SetFK_HATA2(0, 1, 0, 0, 1); // left outer
    m.SetFK_HATA2(0, 0, 0, 0, 1); // left inner
    m.SetFK_HATA2(0, 0, 1, 0, 2); // right inner ends
    EXPECT_TRUE(m.CheckHata(0));
    m.CheckHataError(0);
    EXPECT_FALSE(m.CheckHata(0));
    EXPECT_EQ(m.GetFK_HATA2(0, 1, 0, 0), 1);
    EXPECT_EQ(m.GetFK_HATA2(0, 0, 0, 0), 0);
    EXPECT_EQ(m.GetFK_HATA2(0, 0, 1, 0), 2);
}

// With false, InitHata writes defaults only into a block whose flags are all zero, and its result
// tells whether it did its work. The value 0x03 set by hand must therefore survive the second
// call, which returns false.
TEST(OfkMstFlags, InitKeepsExistingFlagsUnlessAsked) {
    TOfkMstData m;
    MakeBlock(m, {{AWRTP_SY, 3.5}});
    EXPECT_TRUE(m.InitHata(0, false)); // all zero: defaults written
    const std::uint8_t h = m.GetFK_HATA(0, 0, 0);
    EXPECT_NE(h, 0);
    m.SetFK_HATA(0, 0, 0, 0x03);
    EXPECT_FALSE(m.InitHata(0, false));
    EXPECT_EQ(m.GetFK_HATA(0, 0, 0), 0x03);
    // A block without components: nothing to write, still true.
    m.SetBlockCount(2);
    EXPECT_FALSE(m.CheckHata(1));
    EXPECT_TRUE(m.InitHata(1, true));
    // Index 5 lies beyond the two blocks, so even a forced call reports false.
    EXPECT_FALSE(m.InitHata(5, true));
}

// Block 1 is block 0 with its sides exchanged. Reversal must swap the sides and also turn begins
// into ends, as the default bytes 0x14 at boundary -2 and 0x28 at boundary 2 show.
TEST(OfkMstFlags, ReverseOfDefaultsIsDefaultsOfTheMirror) {
    TOfkMstData m;
    m.SetBlockCount(2);
    for (int b = 0; b < 2; ++b) {
        m.SetFK_Counts(b, b == 0 ? 0 : 1, 2);
        m.SetFK_Counts(b, b == 0 ? 1 : 0, 3);
        m.SETFK_DATA(b, b == 0 ? 0 : 1, 0, AWRTP_SY, "a", 3, 0);
        m.SETFK_DATA(b, b == 0 ? 0 : 1, 1, AWRTP_RO, "b", 1, 0);
        m.SETFK_DATA(b, b == 0 ? 1 : 0, 0, AWRTP_SY, "a", 3, 0);
        m.SETFK_DATA(b, b == 0 ? 1 : 0, 1, AWRTP_SF, "c", 0, 0);
        m.SETFK_DATA(b, b == 0 ? 1 : 0, 2, AWRTP_HG, "d", 1, 0);
        m.InitHata(b, true);
    }
    ReverseSta(m.GetData(0), 0, 100);
    for (int lr = 0; lr < 2; ++lr)
        for (int k = 0; k < m.GetFK_Counts(0, lr); ++k)
            EXPECT_EQ(m.GetFK_HATA(0, k, lr), m.GetFK_HATA(1, k, lr)) << lr << "/" << k;
}

// Growing from 3 to 5 keeps the old components and adds nameless ones of kind AWRTP_OH. Shrinking
// to 2 keeps the innermost two.
TEST(OfkMstBlocks, CountsNamesAndWidths) {
    TOfkMstData m;
    m.SetBlockCount(1);
    m.SetFK_Counts(0, 0, 3);
    for (int k = 0; k < 3; ++k)
        m.SETFK_DATA(0, 0, k, AWRTP_SY, "x" + std::to_string(k), k + 1.0, 0.5);
    m.SetFK_Counts(0, 0, 5);
    EXPECT_EQ(m.GetFK_TP(0, 3, 0), AWRTP_OH);
    EXPECT_EQ(m.GetFK_Names(0, 4, 0), "");
    EXPECT_EQ(m.GetFK_DD(0, 2, 0), 3.0);
    m.SetFK_Counts(0, 0, 2);
    EXPECT_EQ(m.GetFK_Counts(0, 0), 2);
    EXPECT_EQ(m.GetFK_Names(0, 1, 0), "x1");
    // A name of 19 bytes is cut to 18; kind names and codes.
    m.SetFK_Names(0, 0, 0, "abcdefghijklmnopqrs");
    EXPECT_EQ(m.GetFK_Names(0, 0, 0), "abcdefghijklmnopqr");
    EXPECT_EQ(GetFkTypeCode(" 車線 "), AWRTP_SY);
    EXPECT_EQ(GetFkTypeCode("その他"), AWRTP_OH);
    // A kind name that is not in the table falls back to AWRTP_OH, just as an unknown code falls
    // back to its name.
    EXPECT_EQ(GetFkTypeCode("歩道"), AWRTP_OH);
    EXPECT_EQ(GetFkTypeName(77), "その他");
    // Invalid addresses.
    EXPECT_EQ(m.GetFK_DD(0, 9, 0), 0.0);
    EXPECT_EQ(m.GetFK_Counts(3, 0), 0);
    m.SetFK_DD(3, 0, 0, 1.0);
    // Over the component limit: refused.
    m.SetFK_Counts(0, 1, kOfkMaxComponents + 1);
    EXPECT_EQ(m.GetFK_Counts(0, 1), 0);
}

// For a surface the result stops at its inner edge, 3.0. For another kind it includes the
// component itself and a surface before it: 3.0 + 0.5 + 1.0 = 4.5.
TEST(OfkMstBlocks, WidthToASurface) {
    TOfkMstData m;
    m.SetBlockCount(1);
    m.SetFK_Counts(0, 1, 3);
    m.SETFK_DATA(0, 1, 0, AWRTP_SY, "a", 3.0, 0);
    m.SETFK_DATA(0, 1, 1, AWRTP_SF, "b", 0.5, 0);
    m.SETFK_DATA(0, 1, 2, AWRTP_RO, "c", 1.0, 0);
    EXPECT_DOUBLE_EQ(m.GetFK_DX(0, 1, 1), 3.0);
    EXPECT_DOUBLE_EQ(m.GetFK_DX(0, 2, 1), 4.5);
}

TEST(OfkMstBlocks, InsertDeleteExchangeCopy) {
    TOfkMstData m;
    m.SetBlockCount(2);
    m.SetNames(0, "A");
    m.SetNames(1, "B");
    // An insert needs the index of an existing block, so the count itself is refused. Appending is
    // the task of AddBlock.
    EXPECT_FALSE(m.BlockInsert(2));
    EXPECT_TRUE(m.BlockInsert(0));
    ASSERT_EQ(m.BlockCount(), 3);
    EXPECT_EQ(m.GetNames(0), "");
    EXPECT_EQ(m.GetNames(1), "A");
    EXPECT_TRUE(m.BlockExchange(1, 2));
    EXPECT_EQ(m.GetNames(1), "B");
    m.SetFK_Counts(1, 0, 2);
    m.SETFK_DATA(1, 0, 1, AWRTP_RO, "s", 2.0, 0);
    // The source comes first: block 1 is copied over block 0.
    EXPECT_TRUE(m.BlockCopy(1, 0));
    EXPECT_TRUE(m.BlockCopy(1, 1)); // onto itself: unchanged
    EXPECT_EQ(m.GetFK_DD(1, 1, 0), 2.0);
    EXPECT_EQ(m.GetFK_DD(0, 1, 0), 2.0);
    m.SetFK_DD(0, 1, 0, 5.0);
    EXPECT_EQ(m.GetFK_DD(1, 1, 0), 2.0); // deep copy
    EXPECT_TRUE(m.BlockDelete(0));
    EXPECT_FALSE(m.BlockDelete(7));
    EXPECT_EQ(m.BlockCount(), 2);
    EXPECT_EQ(m.AddBlock("b"), -1); // case-insensitive
    EXPECT_EQ(m.AddBlock("C"), 2);
    // AddNewBlock does not apply the name check of AddBlock, so a second "B" is accepted. Its
    // source belongs to the same master that is growing.
    const int ix = m.AddNewBlock(m.GetData(0));
    EXPECT_EQ(m.GetNames(ix), "B");
    EXPECT_EQ(m.GetFK_DD(ix, 1, 0), 2.0);
}

// A cell has 20 bytes, of which 18 may hold text. Cutting must not leave half of a double-byte
// character, so the kept length is 17 or 18 here.
TEST(OfkMstNames, TrimSjisNames20) {
    char cells[3 * kOfkNameCell] = {};
    // Full-width ")" at bytes 17-18 becomes ")".
    std::memset(cells, 'a', 17);
    cells[17] = static_cast<char>(0x81);
    cells[18] = static_cast<char>(0x6A);
    // This marker shows that the last byte of a cell is left alone.
    cells[19] = 0x5A;
    // A double-byte character starting at byte 17 is dropped.
    std::memset(cells + 20, 'b', 17);
    cells[20 + 17] = static_cast<char>(0x82);
    cells[20 + 18] = static_cast<char>(0xA0);
    // A double-byte character at 16-17 is kept: its trail byte is not a lead byte.
    std::memset(cells + 40, 'c', 16);
    cells[40 + 16] = static_cast<char>(0x88);
    // The value 0x9F can also be a lead byte in Shift_JIS, so its role follows only from reading
    // the cell from its start.
    cells[40 + 17] = static_cast<char>(0x9F);
    TrimSjisNames20(3, cells);
    EXPECT_EQ(std::string(cells, 18), std::string(17, 'a') + ")");
    EXPECT_EQ(cells[18], 0);
    EXPECT_EQ(static_cast<unsigned char>(cells[19]), 0x5A);
    EXPECT_EQ(std::strlen(cells + 20), 17u);
    EXPECT_EQ(std::strlen(cells + 40), 18u);
}

TEST(OfkMstFile, TemplatesWhenTheFileIsMissing) {
    TOfkMstData m;
    const std::string path = TempPath("missing.MST");
    // The built-in templates are loaded only when no file exists, so a leftover must go first.
    std::filesystem::remove(path);
    ASSERT_TRUE(m.LoadFromFile(path));
    ASSERT_EQ(m.BlockCount(), 41);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(m.GetNames(0), "Orv-VeldⅢ(国交省)");
    EXPECT_EQ(m.GetNames(5), "首都高(外回り)");
    EXPECT_EQ(m.GetNames(7), "ランプA規格(1方向1車線)");
    EXPECT_EQ(m.GetNames(24), "林道1級(2車線)");
    EXPECT_EQ(m.GetNames(30), "NEXCO-１級（４車線)");
    EXPECT_EQ(m.GetNames(40), "農道[5.0m]");
    EXPECT_EQ(m.GetFK_Names(0, 0, 0), "分離帯(側帯を除く)"); // 18 bytes, whole
    EXPECT_EQ(m.GetFK_Names(1, 6, 1), "サーフェイスダウン");
    EXPECT_EQ(m.GetFK_Names(2, 0, 1), "車線(右)");
    for (int i = 0; i < m.BlockCount(); ++i) {
        EXPECT_FALSE(m.CheckHata(i)) << i;
        EXPECT_FALSE(m.GetHataIndex(i, 1).empty()) << i;
    }
    // This master is filled by its constructor, and its first block is number 7 of the full list.
    TOfkMstRsmp ramps;
    ASSERT_EQ(ramps.BlockCount(), 17);
    EXPECT_EQ(ramps.GetNames(0), "ランプA規格(1方向1車線)");
    int firstC = -1;
    for (int i = 0; i < ramps.BlockCount() && firstC < 0; ++i)
        if (ramps.GetNames(i).find("ランプC規格") != std::string::npos)
            firstC = i;
    EXPECT_EQ(ramps.GetNames(firstC), "ランプC規格(1方向1車線)");
}

TEST(OfkMstFile, SaveLoadRoundTripAndHeader) {
    TOfkMstData m;
    ASSERT_TRUE(m.LoadFromFile(TempPath("none.MST")));
    const std::string path = TempPath("TeskOFK.MST");
    ASSERT_TRUE(m.SaveToFile(path));
    std::ifstream f(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), {});
    ASSERT_GE(bytes.size(), 44u);
    const AnsiString header = ToAnsi("[横断幅員マスターファイル]");
    // Two brackets and twelve double-byte characters give 2 + 24 = 26 bytes. Zeros fill the title
    // field to 40, and the 4-byte block count makes the header 44.
    EXPECT_EQ(header.size(), 26u);
    EXPECT_EQ(bytes.substr(0, 26), std::string(header.view()));
    EXPECT_EQ(bytes.substr(26, 14), std::string(14, '\0'));
    TOfkMstData back;
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(back.BlockCount(), 41);
    EXPECT_FALSE(back.ModifiedFile(path));
    back.SetFK_DD(3, 0, 0, 9.5);
    EXPECT_TRUE(back.ModifiedFile(path));
    // An empty master saves 44 bytes and its file is deleted.
    TOfkMstData empty;
    TMemoryStream ms;
    empty.SaveToStream(ms);
    EXPECT_EQ(ms.Size(), 44);
    // The path still holds the 41 saved blocks, so the deletion can be observed.
    empty.SaveToFile(path);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(OfkMstFile, EmptySidesAndFlaglessBlocks) {
    TOfkMstData m;
    m.SetBlockCount(1);
    m.SetNames(0, "empty");
    TMemoryStream ms;
    m.SaveToStream(ms);
    // An empty block adds its 40-byte name, 8 more bytes and two 4-byte side counts.
    EXPECT_EQ(ms.Size(), 44 + 48 + 8);
    ms.SetPosition(0);
    TOfkMstData back;
    back.LoadFromStream(ms);
    EXPECT_EQ(back.GetNames(0), "empty");
    // A block saved without flags receives defaults on loading.
    MakeBlock(m, {{AWRTP_SY, 3.0}});
    TMemoryStream raw;
    m.SetFK_HATA(1, 0, 0, 0);
    m.SetFK_HATA(1, 0, 1, 0);
    // Write the block directly, bypassing the save-time repair (all-zero flags are consistent).
    m.SaveToStream(raw);
    raw.SetPosition(0);
    // The target already holds a block. Index 1 is the second block of this stream because loading
    // replaces the old contents.
    back.LoadFromStream(raw);
    EXPECT_NE(back.GetFK_HATA(1, 0, 0), 0);
}

TEST(OfkMstFile, DamagedFilesLeaveNoBlocks) {
    TOfkMstData m;
    MakeBlock(m, {{AWRTP_SY, 3.0}, {AWRTP_RO, 1.0}});
    m.InitHata(0, true);
    TMemoryStream ms;
    m.SaveToStream(ms);
    const std::vector<uint8_t> good = ms.Bytes();
    const std::string path = TempPath("cut.MST");
    // Every length short of the full one must fail, including 0: an empty file is an error, unlike
    // an absent one.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        TMemoryStream part(good.data(), cut);
        part.SaveToFile(path);
        TOfkMstData r;
        EXPECT_FALSE(r.LoadFromFile(path)) << cut;
        EXPECT_EQ(r.BlockCount(), 0);
    }
    // Counts far beyond the bytes: refused before allocating.
    std::vector<uint8_t> bad = good;
    const int32_t huge = 0x7FFFFFFF;
    // Byte 40 holds the block count. The second case hits the left component count, which follows
    // the 44-byte header and 48 bytes of block.
    std::memcpy(bad.data() + 40, &huge, 4);
    TMemoryStream b1(bad.data(), bad.size());
    TOfkMstData r1;
    EXPECT_THROW(r1.LoadFromStream(b1), EReadError);
    bad = good;
    std::memcpy(bad.data() + 44 + 48, &huge, 4);
    TMemoryStream b2(bad.data(), bad.size());
    EXPECT_THROW(r1.LoadFromStream(b2), EReadError);
    // Seeded mutations: each load succeeds or throws a read error.
    uint32_t seed = 12345;
    for (int round = 0; round < 500; ++round) {
        std::vector<uint8_t> mut = good;
        for (int k = 0; k < 3; ++k) {
            seed = seed * 1103515245u + 12345u;
            mut[(seed >> 8) % mut.size()] = static_cast<uint8_t>(seed >> 24);
        }
        TMemoryStream s(mut.data(), mut.size());
        TOfkMstData r;
        try {
            r.LoadFromStream(s);
            // Whatever a load accepts must also be fit for saving. An exception of another type is
            // not caught and fails the test.
            TMemoryStream again;
            r.SaveToStream(again);
        } catch (const EReadError&) {
        }
    }
}

TEST(OfkMstText, InitTextFormat) {
    TOfkMstData m;
    m.SetBlockCount(1);
    m.SetNames(0, "林道1級(2車線)");
    m.SetFK_Counts(0, 0, 1);
    m.SETFK_DATA(0, 0, 0, AWRTP_SY, "車線", 2.75, 0);
    const std::string path = TempPath("init.txt");
    m.MakeInitText(path);
    // Binary mode keeps the \r\n pairs as written. The text is stored in the ANSI code page and
    // decoded before the search.
    std::ifstream f(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), {});
    const std::string text = FromAnsi(bytes);
    EXPECT_NE(text.find("  ix := AddBlock('林道1級(2車線)');\r\n  if(ix>=0)then\r\n  begin\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("    FK_Counts[  ix, 0] := 1;\r\n"), std::string::npos);
    EXPECT_NE(text.find("    SETFK_DATA( ix, 0,  0, AWRTP_SY, '車線'," + std::string(18, ' ') +
                        " 2.750, 0.000);\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("    InitHata(   ix, True); //旗上げの初期化\r\n  end;\r\n  //-------------\r\n"),
              std::string::npos);
}

} // namespace
