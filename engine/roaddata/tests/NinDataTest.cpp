/*
 * Checks TNinData, which keeps named blocks of station entries sorted by station, in its binary
 * image, its files and its editing calls. Image() turns the data into bytes, and equal bytes stand
 * for equal data throughout. Stream loading raises on damage and keeps the old contents, whereas
 * file loading answers false and leaves the data empty. The later cases cover sorting, station
 * changes, block edits and indexes out of range.
 */
#include "engine/roaddata/NinData.h"

#include "RoadDataTestSupport.h"
#include "platform/win/FileSystem.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kel {
namespace {

std::vector<uint8_t> Image(const TNinData& d) {
    TMemoryStream ms;
    d.SaveToStream(ms);
    return ms.Bytes();
}

// The entries of block 0 are added in descending order on purpose: AddData sorts them, so index 0
// is "B" at 100 and index 1 is "A" at 300.
TNinData TwoBlocks() {
    TNinData d;
    d.AddBlock("交差点");
    d.AddData(0, "A", 300);
    d.AddData(0, "B", 100);
    d.AddBlock("橋");
    d.AddData(1, "C", 50);
    return d;
}

TEST(NinData, FileLayoutStoresTheFirstBlockTwice) {
    TNinData d;
    d.AddBlock("blk");
    d.AddData(0, "x", 12.5);
    auto b = Image(d);
    // parts 1+2 (40 + 28), part 3 (8), part 4 (40), part 5 (28)
    ASSERT_EQ(b.size(), 40u + 28 + 8 + 40 + 28);
    // Four bytes are compared so that the terminating zero of the name is included.
    EXPECT_EQ(std::memcmp(b.data(), "blk", 4), 0);
    int32_t n0, bnn;
    // The entry count stands at byte 32 of the head, behind the name field. The parts start at 0,
    // 40, 68, 76 and 116, so the block count is read at 40 + 28 = 68 and the second copy of the
    // head begins at 76.
    std::memcpy(&n0, b.data() + 32, 4);
    std::memcpy(&bnn, b.data() + 68, 4);
    EXPECT_EQ(n0, 1);
    EXPECT_EQ(bnn, 1);
    EXPECT_EQ(std::memcmp(b.data(), b.data() + 76, 40), 0);       // both heads equal
    EXPECT_EQ(std::memcmp(b.data() + 40, b.data() + 116, 28), 0); // both entries equal
    // An entry begins with its station as a double, followed by the name.
    double sta;
    std::memcpy(&sta, b.data() + 116, 8);
    EXPECT_EQ(sta, 12.5);

    TNinData r;
    TMemoryStream ms(b);
    ASSERT_TRUE(r.LoadFromStream(ms));
    EXPECT_EQ(r.BlockCount(), 1);
    EXPECT_EQ(Image(r), b);
}

TEST(NinData, RoundTripOfSeveralBlocksIsByteIdentical) {
    TNinData d = TwoBlocks();
    auto b = Image(d);
    TNinData r;
    TMemoryStream ms(b);
    ASSERT_TRUE(r.LoadFromStream(ms));
    EXPECT_EQ(r.BlockCount(), 2);
    EXPECT_EQ(r.GetBlockName(1), "橋");
    EXPECT_EQ(r.GetDataName(0, 0), "B");
    EXPECT_EQ(r.GetDataSta(0, 1), 300);
    EXPECT_EQ(Image(r), b);
}

TEST(NinData, OlderSingleBlockForm) {
    // A block without a name gets kNinNoName when this form is read. A given name is kept.
    for (const char* name : {"", "old"}) {
        TNinData one;
        one.AddBlock(name);
        one.AddData(0, "p", 7);
        auto b = Image(one);
        b.resize(40 + 28); // parts 1 and 2 only
        TNinData r;
        TMemoryStream ms(b);
        ASSERT_TRUE(r.LoadFromStream(ms));
        ASSERT_EQ(r.BlockCount(), 1);
        EXPECT_EQ(r.GetBlockName(0), *name ? std::string(name) : std::string(kNinNoName));
        EXPECT_EQ(r.GetDataSta(0, 0), 7);
        // written again it is the full form, which reads back the same
        TNinData again;
        TMemoryStream ms2(Image(r));
        ASSERT_TRUE(again.LoadFromStream(ms2));
        EXPECT_EQ(Image(again), Image(r));
    }
}

TEST(NinData, ShortOrDamagedStreamRaisesAndKeepsData) {
    TNinData d = TwoBlocks();
    auto b = Image(d);
    // The target holds data of its own under a changed name, so a partial overwrite by the failing
    // load would show.
    TNinData r = TwoBlocks();
    r.SetBlockName(0, "kept");
    // The first block takes 40 + 2 * 28 = 96 bytes. A cut exactly there would read as the older
    // form; at 100 it falls inside the 8 bytes of part 3 and must be refused.
    std::vector<uint8_t> cut(b.begin(), b.begin() + 100);
    TMemoryStream ms(cut);
    EXPECT_THROW(r.LoadFromStream(ms), EReadError);
    EXPECT_EQ(r.GetBlockName(0), "kept");
    // a count far beyond the bytes is refused before allocating
    auto big = b;
    int32_t huge = 0x7fffffff;
    std::memcpy(big.data() + 32, &huge, 4);
    TMemoryStream ms2(big);
    EXPECT_THROW(r.LoadFromStream(ms2), EReadError);
}

TEST(NinData, FilesAndEmptyData) {
    test::TempFolder dir;
    const std::string f = dir.File("route.xyz");
    // The extension given does not matter for saving or loading: "route.xyz" and "route.other"
    // both lead to route.ANP.
    TNinData empty;
    EXPECT_FALSE(empty.SaveToFile(f)); // nothing to write
    EXPECT_FALSE(win::FileExists(dir.File("route.ANP")));
    EXPECT_FALSE(empty.Modified(f));
    empty.AddBlock("only"); // one block without entries: still empty data
    empty.SaveToFile(f);
    EXPECT_FALSE(win::FileExists(dir.File("route.ANP")));

    TNinData d = TwoBlocks();
    // Data with entries counts as modified as long as no file exists. After saving, the comparison
    // is with the file, so changing one station from 50 to 51 is enough to make it modified again.
    EXPECT_TRUE(d.Modified(f));
    ASSERT_TRUE(d.SaveToFile(f));
    EXPECT_TRUE(win::FileExists(dir.File("route.ANP")));
    EXPECT_FALSE(d.Modified(f));
    TNinData r;
    ASSERT_TRUE(r.LoadFromFile(dir.File("route.other")));
    EXPECT_EQ(Image(r), Image(d));
    d.SetDataSta(1, 0, 51);
    EXPECT_TRUE(d.Modified(f));

    // Three bytes are too short for a head. The failure comes back as false, and the blocks r had
    // loaded before are gone.
    test::WriteBytes(dir.File("bad.ANP"), {1, 2, 3});
    EXPECT_FALSE(r.LoadFromFile(dir.File("bad.ANP")));
    EXPECT_EQ(r.BlockCount(), 0);
    EXPECT_FALSE(r.LoadFromFile(""));
    EXPECT_FALSE(r.LoadFromFile(dir.File("missing.ANP")));
}

TEST(NinData, TextsAreCutToTheirFields) {
    TNinData d;
    // The block name field has 32 bytes and the entry name field 20, each with a terminating zero,
    // which leaves 31 and 19 characters.
    d.AddBlock(std::string(40, 'n'));
    EXPECT_EQ(d.GetBlockName(0), std::string(31, 'n'));
    d.AddData(0, std::string(25, 'c'), 1);
    EXPECT_EQ(d.GetDataName(0, 0), std::string(19, 'c'));
    // There is one block with one entry, so every index used from here on lies outside. Reads
    // answer "", 0 or nullptr, and edits answer false or do nothing.
    EXPECT_EQ(d.GetDataName(0, 5), "");
    EXPECT_EQ(d.GetDataSta(3, 0), 0);
    d.SetDataSta(3, 0, 9); // ignored
    EXPECT_FALSE(d.BlockDelete(1));
    EXPECT_FALSE(d.BlockInsert(1));
    EXPECT_FALSE(d.BlockExchange(0, 1));
    EXPECT_EQ(d.GetData(1), nullptr);
}

TEST(NinData, AddDataSortsStably) {
    TNinData d;
    d.AddBlock("b");
    d.AddData(0, "m", 200);
    d.AddData(0, "first", 100);
    // The same station as "first": equal stations must keep the order in which they were added.
    d.AddData(0, "second", 100);
    d.AddData(0, "low", 50);
    EXPECT_EQ(d.GetDataName(0, 0), "low");
    EXPECT_EQ(d.GetDataName(0, 1), "first");
    EXPECT_EQ(d.GetDataName(0, 2), "second");
    EXPECT_EQ(d.GetDataName(0, 3), "m");
    // DataSort answers whether it had to change the order. The exchange of the first and last
    // entry below gives it something to do.
    EXPECT_FALSE(d.DataSort(0));
    d.DataExchange(0, 0, 3);
    EXPECT_TRUE(d.DataSort(0));
}

TEST(NinData, StaNameAtSixDecimals) {
    TNinData d;
    d.AddBlock("b");
    d.AddData(0, " name ", 100.0);
    d.AddData(0, "other", 200.000001);
    // Stations are compared at six decimals: 100.0000004 rounds to 100.000000 and matches,
    // 100.000001 does not. The name comes back without its outer blanks.
    EXPECT_EQ(d.GetStaName(0, 100.0000004), "name");
    EXPECT_EQ(d.GetStaName(0, 100.000001), "");
    EXPECT_EQ(d.GetStaName(0, 200.000001), "other");
    EXPECT_EQ(d.GetStaName(1, 100), "");
}

TEST(NinData, ReverseAndShift) {
    TNinData d;
    d.AddBlock("b");
    d.AddData(0, "A", 100);
    d.AddData(0, "B", 300);
    // Each station s becomes 1000 - s, so 300 turns into 700 and 100 into 900. The order of the
    // entries is turned round as well to stay ascending.
    d.ReverseSta(0, 1000);
    EXPECT_EQ(d.GetDataName(0, 0), "B");
    EXPECT_EQ(d.GetDataSta(0, 0), 700);
    EXPECT_EQ(d.GetDataName(0, 1), "A");
    EXPECT_EQ(d.GetDataSta(0, 1), 900);
    // The shift is the difference of the two values, 15 - 10 = 5, so 700 becomes 705.
    d.ShiftSta(10, 15);
    EXPECT_EQ(d.GetDataSta(0, 0), 705);
}

TEST(NinData, BlockListsAndSorting) {
    TNinData d;
    std::vector<std::string> list;
    EXPECT_EQ(d.GetBlockListEx(list), 0);
    EXPECT_EQ(list, std::vector<std::string>{kNinNoData});
    d.AddBlock("b");
    d.AddBlock(" ");
    d.AddBlock("a");
    // The answer is the number of blocks, while the list has one line more, because kNinNotUsed
    // comes first. A list index is therefore the block index plus 1. Without blocks the single
    // line is kNinNoData.
    EXPECT_EQ(d.GetBlockListEx(list), 3);
    EXPECT_EQ(list, (std::vector<std::string>{kNinNotUsed, "b", kNinNoName, "a"}));
    // The blank name sorts before "a". The answer tells whether the order changed, so a second
    // call in the same direction gives false.
    EXPECT_TRUE(d.BlockSort(true));
    d.GetBlockList(list);
    EXPECT_EQ(list, (std::vector<std::string>{kNinNoName, "a", "b"}));
    EXPECT_FALSE(d.BlockSort(true));
    EXPECT_TRUE(d.BlockSort(false));
    d.GetBlockList(list);
    EXPECT_EQ(list, (std::vector<std::string>{"b", "a", kNinNoName}));
}

TEST(NinData, BlockEditing) {
    TNinData d = TwoBlocks();
    // The copy overwrites block 1 and adds none, so the count is 3 only after the insert that
    // follows.
    ASSERT_TRUE(d.BlockCopy(0, 1));
    EXPECT_EQ(d.GetBlockName(1), "交差点");
    EXPECT_EQ(d.GetDataCounts(1), 2);
    ASSERT_TRUE(d.BlockInsert(0));
    EXPECT_EQ(d.BlockCount(), 3);
    EXPECT_EQ(d.GetDataCounts(0), 0);
    TTeskNN* all = d.AllData();
    // The entries of all blocks together: none in the inserted block and two in each of the
    // others.
    EXPECT_EQ(all->nn, 4);
    EXPECT_EQ(all->data[0].sta, 100);
    // Only the first block stays, which is the empty one just inserted. A negative count acts as
    // 0.
    d.SetBlockCount(1);
    EXPECT_EQ(d.GetDataCounts(0), 0);
    d.SetBlockCount(-3);
    EXPECT_EQ(d.BlockCount(), 0);

    TNinData src = TwoBlocks();
    d.Assign(src.Data());
    EXPECT_EQ(Image(d), Image(src));
    d.AddBlock("copy", src.GetData(0));
    EXPECT_EQ(d.GetDataCounts(2), 2);
}

TEST(NinData, PurgeAndFixNear) {
    TNinData d;
    d.AddBlock("b");
    d.AddData(0, "a", 10);
    d.AddData(0, "dup", 10.00001);
    d.AddData(0, "c", 20);
    // 10 and 10.00001 count as the same station, so one of them goes and "c" moves up to index 1.
    d.PurgeJLXMLDBL(0);
    ASSERT_EQ(d.GetDataCounts(0), 2);
    EXPECT_EQ(d.GetDataName(0, 1), "c");
    // A station within 0.1 of a given value takes that value: 10 becomes 9.9 and 20 becomes 20.05.
    TeskNN_FixNearSta(*d.GetData(0), {9.9, 20.05}, 0.1);
    EXPECT_EQ(d.GetDataSta(0, 0), 9.9);
    EXPECT_EQ(d.GetDataSta(0, 1), 20.05);
    d.DeleteItem(0, 0);
    EXPECT_EQ(d.GetDataCounts(0), 1);
    d.DeleteItem(0, 4);
    EXPECT_EQ(d.GetDataCounts(0), 1);
}

TEST(NinData, TruncationAndMutation) {
    test::TruncateAndMutate(Image(TwoBlocks()), [](const std::vector<uint8_t>& b, std::vector<uint8_t>& out) {
        TNinData x;
        TMemoryStream ms(b);
        try {
            x.LoadFromStream(ms);
        } catch (const EKelError&) {
            EXPECT_EQ(x.BlockCount(), 0);
            return false;
        }
        out = Image(x);
        // A load can also end without raising but with no blocks. This counts as refused, so only
        // images that gave blocks are compared after saving.
        return x.BlockCount() > 0;
    });
}

} // namespace
} // namespace kel
