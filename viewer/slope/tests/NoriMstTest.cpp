/*
 * Tests the slope master: its built-in blocks, the binary forms it reads, its file and the edits
 * on its blocks. MasterBytes writes a master by hand in a given version, and whatever version is
 * read, the object then holds and saves version 23. A failed load must leave the earlier content
 * in place, which the tests see as the four cut and two fill built-in blocks. Constructing with
 * TBuiltIn starts from those blocks, while the default constructor picks up the master file if
 * there is one. The fixture provides the folder for that file.
 */
#include "viewer/slope/NoriMst.h"

#include "viewer/slope/tests/SlopeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kel {
namespace {

using test::PutF64;
using test::PutI32;
using test::PutZeros;

// One tier as stored. The first four values exist in each form; the two shape arrays are written
// only for versions above 20.
struct TTestTier {
    double g, h, kw, kh;
    double KW[5], KH[5];
};

// A master in the form of version Ver, written field by field.
std::vector<uint8_t> MasterBytes(int32_t Ver, const std::vector<std::vector<TTestTier>>& Cut,
                                 const std::vector<std::vector<TTestTier>>& Fill, double Yoyuu = 0.25) {
    // The header takes 16 + 108 = 124 bytes. A block takes 164 and a tier 116, or 156 and 32 up to
    // version 20. Tests that patch bytes or check sizes rely on these numbers.
    TMemoryStream s;
    PutI32(s, Ver);
    PutI32(s, static_cast<int32_t>(Cut.size() + Fill.size()));
    PutI32(s, static_cast<int32_t>(Cut.size()));
    PutI32(s, static_cast<int32_t>(Fill.size()));
    PutZeros(s, 108);
    int list = 0;
    for (const auto* blocks : {&Cut, &Fill}) {
        int no = 0;
        for (const auto& tiers : *blocks) {
            PutI32(s, list);
            // The buffer is cleared first because all 40 bytes go into the record, including those
            // behind the name.
            char name[40] = {};
            std::snprintf(name, sizeof name, "B%d-%d", list, ++no);
            s.WriteBuffer(name, 40);
            PutI32(s, no);
            PutI32(s, static_cast<int32_t>(tiers.size()));
            PutI32(s, 0);
            if (Ver > 20) {
                PutI32(s, 7);
                PutI32(s, 0);
            }
            // The margin is written in each version, so a reader of an older form has to discard
            // it actively.
            PutF64(s, Yoyuu);
            PutZeros(s, 92);
            for (const TTestTier& t : tiers) {
                PutF64(s, t.g);
                PutF64(s, t.h);
                PutF64(s, t.kw);
                PutF64(s, t.kh);
                if (Ver > 20) {
                    for (double v : t.KW)
                        PutF64(s, v);
                    for (double v : t.KH)
                        PutF64(s, v);
                    PutI32(s, 3);
                }
            }
        }
        ++list;
    }
    return s.Bytes();
}

// The shape widths add up to 3.0 while kw is 2.0, so a reader that recomputed the berm from the
// shape would fail the check for 2.0.
const TTestTier kTier{1.5, 4.0, 2.0, 0.1, {0.5, 0.5, 1.0, 0.5, 0.5}, {0.2, 0.3, 0, 0.3, 0.2}};

class NoriMstTest : public test::SlopeFolderTest {};

TEST_F(NoriMstTest, WithoutFileTheBuiltInMasterHasFourCutAndTwoFillBlocks) {
    TNoriMst m;
    EXPECT_EQ(m.GetBlockNN(0), 4);
    EXPECT_EQ(m.GetBlockNN(1), 2);
    std::vector<std::string> lines;
    EXPECT_EQ(m.GetBlockList(0, lines), 4);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"切土1[1:1.2]", "切土2[1:1.0]", "切土3[1:1.5]", "切土4[1:1.8]"}));
    m.GetBlockList(1, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"盛土1[1:1.8]", "盛土2[1:1.5]"}));
    const TNoriMstDataHead* b = m.GetBlock(1, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->noriban, 2);
    EXPECT_EQ(b->dansuu, 1);
    EXPECT_DOUBLE_EQ(b->data[0].noriH, 5.0);
    EXPECT_DOUBLE_EQ(b->data[0].kodanW, 1.5);
    EXPECT_DOUBLE_EQ(b->keijo[0].KW[2], 1.5);
    // Indexes outside the master do not throw: they give a null block, a count of 0 or an empty
    // name.
    EXPECT_EQ(m.GetBlock(0, 4), nullptr);
    EXPECT_EQ(m.GetDATANN(2, -1), 0);
    EXPECT_EQ(m.GetNoriName(0, 9), "");
}

TEST_F(NoriMstTest, OlderFormsReadAsVersion23WithTheirDefaults) {
    struct Case {
        int32_t ver;
        bool shapesKept, marginKept;
    };
    // Version 20 has neither shapes nor a usable margin, 22 adds the shapes, and 23 keeps both.
    for (const Case c : {Case{20, false, false}, Case{22, true, false}, Case{23, true, true}}) {
        SCOPED_TRACE(c.ver);
        // The fill block has two tiers, so the checks on data[1] also prove that the reader steps
        // by the right tier size for the version.
        const auto bytes = MasterBytes(c.ver, {{kTier}}, {{kTier, kTier}});
        TMemoryStream s(bytes);
        TNoriMst m{TNoriMst::TBuiltIn{}};
        m.LoadFromStream(s);
        EXPECT_EQ(s.Position(), static_cast<int64_t>(bytes.size()));
        EXPECT_EQ(m.Version(), 23);
        ASSERT_EQ(m.GetBlockNN(0), 1);
        ASSERT_EQ(m.GetBlockNN(1), 1);
        const TNoriMstDataHead& f = *m.GetBlock(1, 0);
        EXPECT_EQ(f.dansuu, 2);
        EXPECT_EQ(m.GetNoriName(1, 0), "B1-1");
        EXPECT_DOUBLE_EQ(f.data[1].noriG, 1.5);
        EXPECT_DOUBLE_EQ(f.data[1].noriH, 4.0);
        EXPECT_DOUBLE_EQ(f.yoyuu, c.marginKept ? 0.25 : 0.0);
        EXPECT_DOUBLE_EQ(f.data[0].kodanW, c.shapesKept ? 2.0 : 1.5);
        EXPECT_DOUBLE_EQ(f.data[0].kodanH, c.shapesKept ? 0.1 : 0.0);
        // Without stored shapes the default berm of 1.5 goes entirely into the third width, and
        // the others stay 0.
        const double kw0 = c.shapesKept ? 0.5 : 0.0, kw2 = c.shapesKept ? 1.0 : 1.5;
        EXPECT_DOUBLE_EQ(f.keijo[0].KW[0], kw0);
        EXPECT_DOUBLE_EQ(f.keijo[0].KW[2], kw2);
        EXPECT_DOUBLE_EQ(f.keijo[0].KH[1], c.shapesKept ? 0.3 : 0.0);
        EXPECT_EQ(f.zkeino, c.ver > 20 ? 7 : 0);
    }
}

TEST_F(NoriMstTest, ABlockWithoutTiersGetsOneZeroTier) {
    TMemoryStream s(MasterBytes(23, {{}}, {}));
    TNoriMst m{TNoriMst::TBuiltIn{}};
    m.LoadFromStream(s);
    const TNoriMstDataHead& b = *m.GetBlock(0, 0);
    // dansuu and the vector size differ on purpose here: data[0] and keijo[0] exist to be read,
    // but a loop over the real tiers must go by dansuu.
    EXPECT_EQ(b.dansuu, 0);
    ASSERT_EQ(b.data.size(), 1u);
    EXPECT_EQ(b.data[0].noriG, 0.0);
    ASSERT_EQ(b.keijo.size(), 1u);
}

TEST_F(NoriMstTest, ANewerVersionIsATypedErrorAndTheFileGivesTheBuiltIns) {
    const auto bytes = MasterBytes(24, {{kTier}}, {});
    TMemoryStream s(bytes);
    TNoriMst m{TNoriMst::TBuiltIn{}};
    try {
        m.LoadFromStream(s);
        FAIL() << "no error";
    } catch (const ENoriMstVersion& e) {
        EXPECT_STREQ(e.what(), "ファイルの読み込みに失敗しました");
    }
    // The refused load changed nothing. LoadFromFile below meets the same bytes but reports them
    // by returning false instead of throwing.
    EXPECT_EQ(m.GetBlockNN(0), 4);
    WriteBytes(MasterFile(), bytes);
    TNoriMst g{TNoriMst::TBuiltIn{}};
    EXPECT_FALSE(g.LoadFromFile());
    EXPECT_EQ(g.GetBlockNN(0), 4);
    EXPECT_EQ(g.GetBlockNN(1), 2);
}

TEST_F(NoriMstTest, ATruncatedFileFailsAndLeavesTheBuiltIns) {
    const auto bytes = MasterBytes(23, {{kTier, kTier}, {kTier}}, {{kTier}});
    // Each length short of the full 1080 bytes must fail. Many cuts fall after the block counts or
    // whole blocks were read, so a load that stored data as it went would leave 2 cut blocks, not
    // 4.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        TMemoryStream s(part);
        TNoriMst m{TNoriMst::TBuiltIn{}};
        EXPECT_THROW(m.LoadFromStream(s), EReadError) << cut;
        EXPECT_EQ(m.GetBlockNN(0), 4) << cut;
    }
    std::vector<uint8_t> part(bytes.begin(), bytes.end() - 1);
    WriteBytes(MasterFile(), part);
    TNoriMst m{TNoriMst::TBuiltIn{}};
    EXPECT_FALSE(m.LoadFromFile());
    EXPECT_EQ(m.GetBlockNN(0), 4);
    EXPECT_EQ(m.GetBlockNN(1), 2);
}

TEST_F(NoriMstTest, CountsBeyondTheDataAreRefusedBeforeAllocating) {
    // Offsets 8 and 12 hold the cut and fill block counts, behind the version and the total.
    for (int field : {8, 12}) {
        // The large count must give a read error too, not a failed allocation, so it has to be
        // compared with the bytes left first.
        for (int32_t bad : {-1, 0x7fffffff}) {
            auto bytes = MasterBytes(23, {{kTier}}, {});
            std::memcpy(bytes.data() + field, &bad, 4);
            TMemoryStream s(bytes);
            TNoriMst m{TNoriMst::TBuiltIn{}};
            EXPECT_THROW(m.LoadFromStream(s), EReadError) << field << " " << bad;
        }
    }
    auto bytes = MasterBytes(23, {{kTier}}, {});
    const int32_t bad = 1 << 28;
    // The first block starts at 124, and its list number, name and block number take 4 + 40 + 4 =
    // 48 bytes before the tier count.
    std::memcpy(bytes.data() + 124 + 48, &bad, 4); // the block's tier count
    TMemoryStream s(bytes);
    TNoriMst m{TNoriMst::TBuiltIn{}};
    EXPECT_THROW(m.LoadFromStream(s), EReadError);
}

TEST_F(NoriMstTest, SavingWritesVersion23WithZeroReservesAndReadsBackToTheSameBytes) {
    // Starting from version 20 makes the written form differ from the one read: the tiers grow
    // from 32 to 116 bytes.
    TMemoryStream s(MasterBytes(20, {{kTier}}, {{kTier}}));
    TNoriMst m{TNoriMst::TBuiltIn{}};
    m.LoadFromStream(s);
    TMemoryStream out;
    m.SaveToStream(out);
    const auto& b = out.Bytes();
    ASSERT_EQ(b.size(), 124u + 2 * (164 + 116));
    int32_t v = 0;
    std::memcpy(&v, b.data(), 4);
    EXPECT_EQ(v, 23);
    // Bytes 16 to 123 are the header's reserve; the block's reserve below begins 72 bytes into the
    // block, behind its margin, and runs for 92.
    for (std::size_t i = 16; i < 124; ++i)
        ASSERT_EQ(b[i], 0) << i;
    for (std::size_t i = 124 + 72; i < 124 + 164; ++i)
        ASSERT_EQ(b[i], 0) << i;
    // Writing left the position at the end, so it must go back to the start before the same stream
    // is read.
    out.SetPosition(0);
    TNoriMst again{TNoriMst::TBuiltIn{}};
    again.LoadFromStream(out);
    TMemoryStream out2;
    again.SaveToStream(out2);
    EXPECT_EQ(out2.Bytes(), b);
}

TEST_F(NoriMstTest, SaveToFileWritesOnlyWhenNeededAndReopensEqual) {
    TNoriMst m{TNoriMst::TBuiltIn{}};
    // These 26 characters need at least two bytes each, 52 in all, and cannot fit the 40-byte
    // field with its terminator.
    m.SetNoriName(0, 1, "長い名前の切土ブロックです長い名前の切土ブロックです");
    EXPECT_TRUE(m.NeedSaveToFile());
    ASSERT_TRUE(m.SaveToFile());
    EXPECT_FALSE(m.NeedSaveToFile());
    TNoriMst g;
    // The reopened name equals the one in m, so m reports the shortened name already and not just
    // the file.
    EXPECT_EQ(g.GetNoriName(0, 1), m.GetNoriName(0, 1));
    EXPECT_LE(std::strlen(g.GetBlock(0, 1)->noriName), 39u);
    EXPECT_EQ(std::filesystem::directory_iterator(dir / "master") == std::filesystem::directory_iterator(),
              false);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir / "master")) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1); // no temporary left beside it
}

TEST_F(NoriMstTest, FindBlockIgnoresInterAndSumKodanAddsTheShape) {
    TNoriMst m{TNoriMst::TBuiltIn{}};
    TNoriMstDataHead b = *m.GetBlock(0, 2);
    b.inter = 1;
    // The block still matches although inter differs; a changed tier height below makes it a
    // different block.
    EXPECT_EQ(m.FindBlock(0, b), 2);
    b.data[0].noriH = 5.5;
    EXPECT_EQ(m.FindBlock(0, b), -1);
    const double KW[5] = {0.5, 0.5, 1.0, 0.5, 0.5}, KH[5] = {0.2, 0.3, 0, 0.3, 0.2};
    double w = 0, h = 0;
    SumKodan(KW, KH, w, h);
    EXPECT_DOUBLE_EQ(w, 3.0);
    EXPECT_NEAR(h, 0.0, 1e-15);
    // A null shape counts as no berm: both outputs are set to 0, replacing the 3.0 from the call
    // above.
    SumKodan(nullptr, w, h);
    EXPECT_EQ(w, 0.0);
    EXPECT_EQ(h, 0.0);
}

TEST_F(NoriMstTest, BlockEditsKeepTheCountsAndSortByName) {
    TNoriMst m{TNoriMst::TBuiltIn{}};
    m.SetNoriName(0, 0, "z");
    m.SetNoriName(0, 1, "B");
    m.SetNoriName(0, 2, "a");
    m.SetNoriName(0, 3, "c");
    // Sorting ignores case, since plain byte order would put "B" before "a". The gradients in the
    // list show that whole blocks move and not just their names.
    EXPECT_TRUE(m.SortName(0));
    std::vector<std::string> lines;
    m.GetBlockList(0, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"a[1:1.5]", "B[1:1.0]", "c[1:1.8]", "z[1:1.2]"}));
    // The result tells whether the order changed, so sorting a sorted list gives false.
    EXPECT_FALSE(m.SortName(0));
    m.ExChange(0, 0, 3);
    EXPECT_EQ(m.GetNoriName(0, 0), "z");
    EXPECT_TRUE(m.DeleteBlock(0, 0));
    EXPECT_EQ(m.GetBlockNN(0), 3);
    // The total covers both kinds: 3 cut blocks left plus 2 fill blocks.
    EXPECT_EQ(m.norisuu(), 5);
    // Setting the tier count must resize data and keijo together, because tier i uses element i of
    // both.
    m.SetDataNN(0, 0, 3);
    EXPECT_EQ(m.GetDATANN(0, 0), 3);
    EXPECT_EQ(m.GetBlock(0, 0)->keijo.size(), 3u);
}

} // namespace
} // namespace kel
