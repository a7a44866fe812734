#include "engine/section/OfkData.h"

#include "OfkTestSupport.h"
#include "alignment/Sorvan.h"
#include "core/base/Stream.h"
#include "engine/section/OfkRecords.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

using namespace kel;
using namespace kel::test;

namespace {

std::vector<uint8_t> Bytes(const TOfkData& d) {
    TMemoryStream ms;
    d.SaveToStream(ms);
    return ms.Bytes();
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    TMemoryStream ms(bytes.data(), bytes.size());
    ms.SaveToFile(path);
}

// A route of two areas with widths, cross-falls and surface rows.
void MakeRoute(TOfkData& d) {
    d.SetBlockCount(1);
    d.SetNames(0, "本線");
    d.SetAreaCounts(0, 2);
    TOfkMstData m = MakeMaster({{AWRTP_SY, 3.25}, {AWRTP_RS, 0.5}, {AWRTP_RO, 1.0}},
                               {{AWRTP_SY, 3.25}, {AWRTP_SF, 0}, {AWRTP_RO, 1.25}});
    FillArea(d, 0, 0, m,
             {{0, 0, {3.25, 0.5, 1}, {3.25, 0, 1.25}},
              {40, 0.1, {3.5, 0.5, 1}, {3.25, 0, 1.5}},
              {90, 0, {3.75, 0.5, 1}, {3.5, 0, 1.25}}});
    FillArea(d, 0, 1, m,
             {{100, 0, {3.25, 0.5, 1}, {3.25, 0, 1.25}}, {300, 0.3, {3.25, 0.5, 2}, {3.25, 0, 1.25}}});
    d.GetAreaPtr(0, 1)->sta = 100;
    for (int a = 0; a < 2; ++a) {
        d.SetSlpCounts(0, a, 2);
        d.SetSLP_sta(0, a, 1, a == 0 ? 90 : 300);
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 3; ++k) {
                d.SetSlp_DATA(0, a, r, 0, k, 2.0 + r);
                d.SetSlp_DATA(0, a, r, 1, k, -2.0 - r);
            }
        d.SetSfdCounts(0, a, 2);
        d.SetSFD_sta(0, a, 1, a == 0 ? 90 : 300);
        for (int r = 0; r < 2; ++r)
            for (int lr = 0; lr < 2; ++lr) {
                d.SetSFD_WIDTH(0, a, r, lr, 0.5 + r);
                d.SetSFD_HEIGHT(0, a, r, lr, 0.05);
            }
    }
}

TEST(OfkFile, RoundTripIsByteExact) {
    TOfkData d;
    MakeRoute(d);
    const std::string path = TempName("route.XYZ");
    ASSERT_TRUE(d.SaveToFile(path));
    EXPECT_TRUE(std::filesystem::exists(TempName("route.AWR")));
    TOfkData back;
    ASSERT_TRUE(back.LoadFromFile(path)); // route.AWR whatever the extension
    const std::vector<uint8_t> once = Bytes(back);
    TOfkData again;
    TMemoryStream ms(once.data(), once.size());
    again.LoadFromStream(ms);
    EXPECT_EQ(Bytes(again), once);
    EXPECT_EQ(back.GetNames(0), "本線");
    EXPECT_DOUBLE_EQ(back.GetFK_DD(0, 0, 1, 1, 2), 1.5);
}

TEST(OfkFile, SmallAndEmptyFiles) {
    const std::string path = TempName("small.AWR");
    TOfkData d;
    WriteFile(path, {0, 0, 0, 0});
    EXPECT_FALSE(d.LoadFromFile(path));
    EXPECT_EQ(d.BlockCount(), 0);

    // One block without areas: one lane per side at station 0.
    TOfkData one;
    one.SetBlockCount(1);
    one.SetNames(0, "");
    const std::vector<uint8_t> bytes = Bytes(one);
    WriteFile(path, bytes);
    for (bool check : {false, true}) {
        ASSERT_TRUE(d.LoadFromFile(path, check)) << check;
        ASSERT_EQ(d.GetAreaCounts(0), 1);
        EXPECT_EQ(d.GetNames(0), "(名称未設定)");
        EXPECT_EQ(d.MstFkNN(0, 0, 0), 1);
        EXPECT_EQ(d.MstFkNN(0, 0, 1), 1);
        EXPECT_EQ(d.GetFkCounts(0, 0), 1);
        EXPECT_EQ(d.GetSlpCounts(0, 0), 1);
        EXPECT_EQ(d.GetFK_DD(0, 0, 0, 0, 0), 0.0);
    }

    // One block whose first area has no width rows.
    TOfkData rowless;
    rowless.SetBlockCount(1);
    rowless.SetAreaCounts(0, 1);
    TOfkMstData m = MakeMaster({{AWRTP_SY, 3}}, {{AWRTP_SY, 3}});
    rowless.ChangeOfkMst(0, 0, m.GetData(0), false);
    rowless.SetFkCounts(0, 0, 0);
    WriteFile(path, Bytes(rowless));
    EXPECT_FALSE(d.LoadFromFile(path, true));
    EXPECT_EQ(d.BlockCount(), 0);
    ASSERT_TRUE(d.LoadFromFile(path, false));
    EXPECT_EQ(d.GetFkCounts(0, 0), 1);

    // Saving no blocks writes the count only; one block always the trailer.
    TOfkData none;
    EXPECT_EQ(Bytes(none).size(), 4u);
    const std::vector<uint8_t> withTrailer = Bytes(one);
    ASSERT_GE(withTrailer.size(), 4u + 44 + 24);
    EXPECT_EQ(std::memcmp(withTrailer.data() + 4 + 44, "<_AWR_EXTDATA_>", 16), 0);

    // Blocks and nothing after them: an entry per block.
    std::vector<uint8_t> bare(withTrailer.begin(), withTrailer.begin() + 4 + 44);
    TMemoryStream s(bare.data(), bare.size());
    d.LoadFromStream(s);
    EXPECT_EQ(d.BlockCount(), 1);
    EXPECT_EQ(d.ExtList().Count(), 1);
    // Bytes after the blocks that are no trailer: no blocks at all.
    bare.insert(bare.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    WriteFile(path, bare);
    EXPECT_FALSE(d.LoadFromFile(path));
    EXPECT_EQ(d.BlockCount(), 0);
}

TEST(OfkFile, TruncationAndMutationNeverLeavePartialData) {
    TOfkData d;
    MakeRoute(d);
    const std::vector<uint8_t> good = Bytes(d);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        // Cutting inside the trailer or the blocks leaves no blocks, except
        // exactly at the end of the blocks (a file without trailer).
        TMemoryStream s(good.data(), cut);
        TOfkData r;
        r.LoadFromStream(s);
        if (r.BlockCount() != 0) {
            EXPECT_EQ(r.GetAreaCounts(0), 2) << cut;
            EXPECT_EQ(Bytes(r).size(), good.size()) << cut;
        }
    }
    std::mt19937 rng(20261227);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> mut = good;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % mut.size();
            if (rng() % 3 == 0 && at + 4 <= mut.size()) {
                const int32_t v = static_cast<int32_t>(rng());
                std::memcpy(mut.data() + at, &v, 4);
            } else {
                mut[at] = static_cast<uint8_t>(rng());
            }
        }
        TMemoryStream s(mut.data(), mut.size());
        TOfkData r;
        r.LoadFromStream(s);
        // Whatever was read saves and reads back to the same bytes.
        const std::vector<uint8_t> once = Bytes(r);
        TMemoryStream s2(once.data(), once.size());
        TOfkData r2;
        r2.LoadFromStream(s2);
        EXPECT_EQ(Bytes(r2), once);
    }
}

TEST(OfkFile, SharedModeLeavesTheCallersRecord) {
    TOfkData src;
    MakeRoute(src);
    const std::vector<uint8_t> bytes = Bytes(src);
    TTeskOFK* rec = static_cast<TTeskOFK*>(std::calloc(1, sizeof(TTeskOFK)));
    {
        TOfkData view;
        view.SetShareData(rec);
        TMemoryStream s(bytes.data(), bytes.size());
        view.LoadFromStream(s);
        EXPECT_EQ(view.BlockCount(), 1);
        view.SetShareData(nullptr);
        EXPECT_EQ(view.BlockCount(), 0);
        view.SetShareData(rec);
    }
    ASSERT_EQ(V(rec->bnn), 1);
    EXPECT_EQ(V(rec->BLOCK[0].nn), 2);
    TOfkData writer;
    writer.SetShareData(rec);
    EXPECT_EQ(Bytes(writer), bytes);
    writer.SetShareData(nullptr);
    EXPECT_TRUE(TeskOFK_Free(rec));
    EXPECT_EQ(rec, nullptr);
    EXPECT_FALSE(TeskOFK_Free(rec));
}

TEST(OfkFile, NamesAndFailedSaves) {
    TOfkData d;
    d.SetBlockCount(1);
    d.SetNames(0, std::string(50, 'n'));
    EXPECT_EQ(d.GetNames(0).size(), 39u);
    // A folder that does not exist: the save fails and says so.
    EXPECT_FALSE(d.SaveToFile("/nonexistent-folder/x.AWR"));

    // A stream that refuses writes makes SaveToStream raise.
    struct TFullStream : TMemoryStream {
        int64_t Write(const void*, int64_t) override { return 0; }
    } full;
    EXPECT_THROW(d.SaveToStream(full), EWriteError);
}

TEST(OfkFile, PlainRecordReader) {
    TOfkData d;
    MakeRoute(d);
    d.SetFK_DD(0, 0, 0, 0, 0, -2.0);
    d.SetFK_DD(0, 0, 1, 0, 0, 1500.0);
    d.SetNames(0, "");
    const std::string path = TempName("plain.AWR");
    ASSERT_TRUE(d.SaveToFile(path));
    TTeskOFK* P = nullptr;
    TMemoryStream tail;
    ASSERT_TRUE(TeskOFK_LoadEx(path, P, &tail));
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(FromAnsi(std::string_view(P->BLOCK[0].Comment)), "(名称未設定)");
    EXPECT_EQ(P->BLOCK[0].AREA[0].FK.FK_L[0], 0.0);
    EXPECT_EQ(P->BLOCK[0].AREA[0].FK.FK_L[3], 0.0);
    EXPECT_EQ(std::memcmp(tail.Memory(), "<_AWR_EXTDATA_>", 16), 0);
    TeskOFK_Free(P);

    // A damaged file: the error passes on and nothing stays allocated.
    std::vector<uint8_t> bytes = Bytes(d);
    bytes.resize(bytes.size() / 2);
    WriteFile(path, bytes);
    TTeskOFK* Q = reinterpret_cast<TTeskOFK*>(0x1);
    EXPECT_THROW(TeskOFK_Load(path, Q), EReadError);
    EXPECT_EQ(Q, nullptr);
    TTeskOFK* R = nullptr;
    EXPECT_FALSE(TeskOFK_Load(TempName("missing.AWR"), R));
}

// The width data's own evaluation agrees with the alignment library's
// reading of the same records in place.
TEST(OfkFile, EvaluationAgreesWithTheAlignmentLibrary) {
    TOfkData d;
    MakeRoute(d);
    TOfkData copy;
    d.AssignTo(copy); // Sorvan writes surface widths into the record it reads
    TTeskOFK_BLOCK* blk = copy.GetBlocks(0);
    for (double s = 0; s <= 320; s += 1.0) {
        const int a = d.GetAreaNo(0, s);
        TTeskOFK_AREA* e = TOfkData::EvaluateAreaAt(*d.GetAreaPtr(0, a), s);
        double off[100] = {}, slope[100] = {}, shift = 0;
        ASSERT_EQ(orvOfk_shift(blk, s, &shift), 0);
        EXPECT_NEAR(shift, e->FK.Shift[0], 1e-9) << s;
        for (int lr = 0; lr < 2; ++lr) {
            ASSERT_EQ(orvOfk_f(lr, blk, s, off), 0);
            ASSERT_EQ(orvOfk_k(lr, blk, s, slope), 0);
            for (int k = 0; k < (lr == 0 ? AreaNL(*e) : AreaNR(*e)); ++k) {
                if (e->FK.MstBlk->DATA[lr].AWRTP[k] == AWRTP_SF)
                    continue;
                EXPECT_NEAR(off[k], GetFK_WW(e->FK, 0, lr, k) - e->FK.Shift[0], 1e-9) << s << " " << lr << k;
                EXPECT_NEAR(slope[k], lr == 0 ? e->SLP.Slp_L[k] : e->SLP.Slp_R[k], 1e-9) << s;
            }
        }
        TOfkData::FreeEvaluatedArea(e);
    }
}

} // namespace
