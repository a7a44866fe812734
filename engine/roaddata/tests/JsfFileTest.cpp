/*
 * Checks how TJsfData stores, saves, reloads and edits its blocks. Typically Fill builds the
 * blocks, Image turns them into bytes, and a second object reads those bytes back, so equal images
 * stand for equal data. One test writes its records by hand to reach states that the setters would
 * not produce. The two mutation tests pass a valid image to test::TruncateAndMutate with a
 * callback that answers false for a refused load and otherwise hands back the rewritten bytes.
 */
#include "RoadDataTestSupport.h"
#include "engine/roaddata/JsfData.h"
#include "engine/roaddata/internal/RoadDataCommon.h"

#include <sys/stat.h>

namespace kel {
namespace {

using test::V;

struct Pt {
    double sta, h, vcl = 0;
};

// Data of one block per point list, titled T0, T1, ...
void Fill(TJsfData& j, std::initializer_list<std::initializer_list<Pt>> blocks) {
    j.SetBlockCount(int(blocks.size()));
    int b = 0;
    for (auto& pts : blocks) {
        TJsfBlock* k = j.GetData(b);
        k->SetTitles("T" + std::to_string(b));
        // The count has to be set before the points are written, because GetData2 addresses points
        // that already exist.
        k->SetDataCount(int(pts.size()));
        int i = 0;
        for (const Pt& p : pts) {
            k->GetData2(i)->sta = p.sta;
            k->GetData2(i)->hyoko = p.h;
            k->GetData2(i)->vcl = p.vcl;
            ++i;
        }
        ++b;
    }
}

std::vector<uint8_t> Image(const TJsfData& j) {
    TMemoryStream ms;
    j.SaveToStream(ms);
    return ms.Bytes();
}

TEST(JsfFile, LayoutAndRoundTrip) {
    TJsfData j;
    // Two blocks of different length, only the first with a shift, make a wrong record size or a
    // wrong order show up in the reload.
    Fill(j, {{{0, 10}, {100, 12}, {200, 10, 0}}, {{0, 1}, {5, 2}}});
    j.GetData(0)->SetShiftCount(1);
    j.GetData(0)->Shift()[0].sta = 150;
    j.GetData(0)->Shift()[0].hs = 0.3;
    j.SetSelect(1);
    const auto img = Image(j);
    // Eight bytes hold Select and the block count. Each block then takes 112 bytes, 48 per point,
    // a 4-byte shift count and 16 per shift: 8 + 276 + 212 = 496.
    EXPECT_EQ(8u + (112 + 48 * 3 + 4 + 16) + (112 + 48 * 2 + 4), img.size());
    TJsfData b;
    TMemoryStream ms(img);
    b.LoadFromStream(ms, false);
    EXPECT_EQ(img, Image(b));
    EXPECT_EQ(1, b.Select());
    EXPECT_EQ("T1", b.GetTitle(1));
    EXPECT_EQ(0.3, V(b.GetData(0)->Shift()[0].hs));
}

TEST(JsfFile, OnePointBlockEmptyTitleAndSelectFix) {
    test::TempFolder dir;
    // Select 5, two blocks: the first stores one point and no title.
    TMemoryStream ms;
    WriteValue(ms, int32_t(5));
    WriteValue(ms, int32_t(2));
    for (int b = 0; b < 2; ++b) {
        TTeskJSF_BLOCK blk{};
        if (b == 1)
            std::strcpy(blk.Title, "B");
        blk.nn = b == 0 ? 1 : 2;
        ms.WriteBuffer(&blk, 112);
        for (int i = 0; i < blk.nn; ++i) {
            TTeskJSF_DATA p{};
            p.sta = 10.0 * (i + 1);
            p.hyoko = 3;
            ms.WriteBuffer(&p, 48);
        }
        WriteValue(ms, int32_t(0));
    }
    test::WriteBytes(dir.File("r.AHR"), ms.Bytes());
    TJsfData j;
    // The bytes were written as r.AHR but are requested as r.ARA, so the load has to replace the
    // extension itself.
    ASSERT_TRUE(j.LoadFromFile(dir.File("r.ARA")));
    // The stored single point is filled up to two, and the added one sits at sta 0.
    EXPECT_EQ(2, j.GetDataCount(0));
    EXPECT_EQ(0.0, V(j.GetData(0)->GetData2(1)->sta));
    EXPECT_EQ("(名称未設定)", j.GetTitle(0));
    EXPECT_EQ(0, j.Select());
    EXPECT_EQ(0, V(j.Memory()->Select));
    EXPECT_TRUE(j.Modified()); // Select was mended after the backup

    TJsfData s;
    ms.SetPosition(0);
    s.LoadFromStream(ms, false);
    // This stream load leaves the stored 5 in the record while Select() already answers 0.
    // LoadFromFile above mends the record as well.
    EXPECT_EQ(5, V(s.Memory()->Select));
    EXPECT_EQ(0, s.Select());
}

TEST(JsfFile, SavingRules) {
    test::TempFolder dir;
    TJsfData j;
    Fill(j, {{{0, 10}, {100, 12}}});
    ASSERT_TRUE(j.SaveToFile(dir.File("r.ARA")));
    EXPECT_FALSE(j.Modified());
    TJsfData k;
    ASSERT_TRUE(k.LoadFromFile(dir.File("r")));
    EXPECT_FALSE(k.Modified());
    // Removing the file behind k's back makes a skipped write visible: the save answers true, yet
    // the file does not come back.
    std::filesystem::remove(dir.File("r.AHR"));
    EXPECT_TRUE(k.SaveToFile(dir.File("r"))); // unmodified: nothing written
    EXPECT_FALSE(std::filesystem::exists(dir.File("r.AHR")));

    j.SetTitle(0, "changed");
    ASSERT_TRUE(j.SaveToFile(dir.File("r")));
    ::chmod(dir.File("r.AHR").c_str(), 0444);
    { // refused by its permission bits, also for a user who could write it
        j.SetTitle(0, "again");
        EXPECT_FALSE(j.SaveToFile(dir.File("r")));
        EXPECT_TRUE(j.Modified());
    }
    ::chmod(dir.File("r.AHR").c_str(), 0644);
    j.Clear();
    // Saving an object without blocks deletes the existing file instead of writing an empty one.
    EXPECT_TRUE(j.SaveToFile(dir.File("r")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("r.AHR")));
    EXPECT_FALSE(j.LoadFromFile(dir.File("r")));
}

TEST(JsfData, BlockManagementAndNames) {
    TJsfData j;
    std::vector<std::string> list;
    // The answer is false without blocks, but the list still receives one placeholder line.
    EXPECT_FALSE(j.GetBlockList(list));
    EXPECT_EQ(std::vector<std::string>{"データなし"}, list);
    Fill(j, {{{0, 1}, {10, 2}}});
    j.GetData(0)->SetShiftCount(1);
    j.SetTitle(0, "A");
    ASSERT_TRUE(j.BlockDuplicate(0));
    EXPECT_EQ("ｺﾋﾟｰ ～ A", j.GetTitle(1));
    EXPECT_EQ(2, j.GetDataCount(1));
    EXPECT_EQ(1, j.GetShiftCount(1));
    j.SetTitle(0, "縦断線形(1)");
    j.SetTitle(1, "縦断線形(3)");
    // The lowest free number is taken: with 1 and 3 in use, the result is 2.
    EXPECT_EQ("縦断線形(2)", j.UniqBlkName());
    EXPECT_EQ(1, j.FindName("縦断線形(3)"));
    EXPECT_TRUE(j.UniqTitles("x"));

    // GetData returns one shared object that it points at the requested block, so an earlier
    // result changes meaning with the next call.
    EXPECT_EQ(j.GetData(0), j.GetData(1));
    EXPECT_EQ("縦断線形(3)", j.GetData(1)->Titles());
    EXPECT_EQ(nullptr, j.GetData(2));

    // An index equal to the count is accepted and appends. The inserted block has vflg 0, while
    // one added by SetBlockCount has 1.
    ASSERT_TRUE(j.BlockInsert(2));
    EXPECT_EQ(0, V(j.Block()[2].vflg));
    j.SetBlockCount(4);
    EXPECT_EQ(1, V(j.Block()[3].vflg));
    EXPECT_FALSE(j.BlockInsert(9));
    ASSERT_TRUE(j.BlockExchange(0, 1));
    EXPECT_EQ("縦断線形(3)", j.GetTitle(0));
    ASSERT_TRUE(j.BlockDelete(0));
    EXPECT_EQ("縦断線形(1)", j.GetTitle(0));
    EXPECT_EQ("", j.GetTitle(7));

    TJsfBlock own;
    // GetBlockClass copies, so the new title stays in own. GetBlockClass_Ref below shares the
    // block, so the title reaches j.
    ASSERT_TRUE(j.GetBlockClass(own, 0));
    own.SetTitles("copy");
    EXPECT_EQ("縦断線形(1)", j.GetTitle(0));
    ASSERT_TRUE(j.GetBlockClass_Ref(own, 0));
    own.SetTitles("ref");
    EXPECT_EQ("ref", j.GetTitle(0));
    j.BackupData();
    j.SetTitle(0, "x");
    j.RestoreData();
    EXPECT_EQ("ref", j.GetTitle(0));
}

TEST(JsfFile, TruncationAndMutation) {
    TJsfData j;
    Fill(j, {{{0, 10}, {100, 12}, {200, 10}}, {{0, 1}, {5, 2}}});
    j.GetData(1)->SetShiftCount(1);
    test::TruncateAndMutate(Image(j), [](const std::vector<uint8_t>& b, std::vector<uint8_t>& out) {
        TJsfData d;
        TMemoryStream ms(b);
        try {
            d.LoadFromStream(ms, true);
        } catch (const EReadError&) {
            // A refused load must not leave half-read blocks behind.
            EXPECT_EQ(0, d.BlockCount());
            return false;
        }
        out = Image(d);
        return true;
    });
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// The bare record readers that other records embed blocks with.
TEST(JsfFile, RecordReadersTruncationAndMutation) {
    TJsfData j;
    j.SetBlockCount(2);
    j.GetData(0)->SetDataCount(3);
    j.GetData(1)->SetShiftCount(2);
    TMemoryStream ms;
    TeskJSF_SaveToStream(ms, *j.Memory());
    test::TruncateAndMutate(ms.Bytes(), [](const std::vector<uint8_t>& b, std::vector<uint8_t>& out) {
        TTeskJSF rec{};
        TMemoryStream in(b);
        try {
            TeskJSF_LoadFromStream(in, rec);
        } catch (const EReadError&) {
            // The reader clears the record before it throws, so this branch has nothing to free.
            // After a successful read the caller must call TeskJSF_Free.
            EXPECT_EQ(0, test::V(rec.bnn));
            EXPECT_EQ(nullptr, test::V(rec.BLOCK));
            return false;
        }
        TMemoryStream w;
        TeskJSF_SaveToStream(w, rec);
        TeskJSF_Free(rec);
        out = w.Bytes();
        return true;
    });
}

} // namespace
} // namespace kel
