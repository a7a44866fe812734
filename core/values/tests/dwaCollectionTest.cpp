#include "core/values/dwaCollection.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include <filesystem>
#include <random>

using namespace kel;

namespace {

using Bytes = std::vector<uint8_t>;

int gLive = 0; // items alive, to see what the lists free

// An item of the family: its base block, an Int32 and a string.
class TItem : public TDwaPersistent {
public:
    TItem() { ++gLive; }
    TItem(int32_t v, std::string n) : Value(v), Name(std::move(n)) { ++gLive; }
    ~TItem() override { --gLive; }
    void SaveToStream(TStream& S) const override {
        TDwaPersistent::SaveToStream(S);
        WriteValue(S, Value);
        WriteString(S, Name);
    }
    void LoadFromStream(TStream& S) override {
        TDwaPersistent::LoadFromStream(S);
        ReadValue(S, Value);
        Name = ReadString(S);
    }
    int32_t Value = 0;
    std::string Name;
};

// A newer writer of the same item that appends a field.
class TItemV2 : public TItem {
public:
    using TItem::TItem;
    void SaveToStream(TStream& S) const override {
        TItem::SaveToStream(S);
        WriteValue(S, 2.5);
    }
};

std::vector<int32_t> Values(const TDwaObjectList<TItem>& l) {
    std::vector<int32_t> v;
    for (TItem* it : l)
        v.push_back(it->Value);
    return v;
}

void Fill(TDwaObjectList<TItem>& l, int n) {
    for (int i = 0; i < n; ++i)
        l.Add(std::make_unique<TItem>(i, "n" + std::to_string(i)));
}

std::string OutDir() {
    const std::string dir = std::string(KEL_TEST_OUTPUT_DIR) + "/dwacollection";
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

TEST(DwaPersistent, BaseIsOneEmptyBlock) {
    TDwaPersistent p;
    EXPECT_EQ(p.Image(), (Bytes{0, 0, 0, 0}));
    // Its reader skips whatever the block holds.
    TMemoryStream m(Bytes{3, 0, 0, 0, 9, 9, 9, 0x42});
    p.LoadFromStream(m);
    EXPECT_EQ(m.Position(), 7);
}

TEST(DwaObjectList, EmptyListLayout) {
    TDwaObjectList<TItem> l;
    EXPECT_EQ(l.Image(), (Bytes{0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(DwaObjectList, OneItemLayout) {
    TDwaObjectList<TItem> l;
    l.Add(std::make_unique<TItem>(0x0102, "ab"));
    // Item image: base 00000000, value 02 01 00 00, string 02000000 'a' 'b' = 14 bytes.
    // Outer: base 0, block of (4 count + 4 item length + 14) = 22.
    const Bytes expected{0, 0, 0, 0, 22, 0, 0, 0, 1, 0, 0, 0, 14, 0,   0,
                         0, 0, 0, 0, 0,  2, 1, 0, 0, 2, 0, 0, 0,  'a', 'b'};
    EXPECT_EQ(l.Image(), expected);
    TDwaObjectList<TItem> back;
    TMemoryStream m(expected);
    back.LoadFromStream(m);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back[0]->Value, 0x0102);
    EXPECT_EQ(back[0]->Name, "ab");
}

TEST(DwaObjectList, ZeroLengthStreamGivesEmptyList) {
    TDwaObjectList<TItem> l;
    Fill(l, 3);
    TMemoryStream empty;
    l.LoadFromStream(empty);
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(gLive, 0);
}

TEST(DwaObjectList, SameComparesImages) {
    TDwaObjectList<TItem> a, b;
    Fill(a, 3);
    Fill(b, 3);
    EXPECT_TRUE(a.Same(b));
    b.Exchange(0, 2);
    EXPECT_FALSE(a.Same(b));
    b.Exchange(0, 2);
    b.Move(0, 2);
    EXPECT_EQ(Values(b), (std::vector<int32_t>{1, 2, 0}));
    TDwaObjectList<TItem> c;
    c.Assign(a);
    EXPECT_TRUE(c.Same(a));
    EXPECT_EQ(Values(c), (std::vector<int32_t>{0, 1, 2}));
}

TEST(DwaObjectList, RangeAndIndexDeletes) {
    {
        TDwaObjectList<TItem> l;
        Fill(l, 5);
        l.TrimStart(1);
        EXPECT_EQ(Values(l), (std::vector<int32_t>{2, 3, 4}));
    }
    {
        TDwaObjectList<TItem> l;
        Fill(l, 5);
        l.TrimEnd(3);
        EXPECT_EQ(Values(l), (std::vector<int32_t>{0, 1, 2}));
    }
    {
        TDwaObjectList<TItem> l;
        Fill(l, 5);
        l.Delete(std::vector<int>{1, 3});
        EXPECT_EQ(Values(l), (std::vector<int32_t>{0, 2, 4}));
        EXPECT_EQ(gLive, 3);
        EXPECT_THROW(l.Delete(3), EListError);
        EXPECT_EQ(l.First()->Value, 0);
        EXPECT_EQ(l.Last()->Value, 4);
    }
    EXPECT_EQ(gLive, 0);
    TDwaObjectList<TItem> empty;
    EXPECT_THROW(empty.First(), EListError);
    EXPECT_THROW(empty.Last(), EListError);
}

TEST(DwaObjectList, OwnershipAndReplacement) {
    {
        TDwaObjectList<TItem> l;
        Fill(l, 2);
        l.SetItems(0, std::make_unique<TItem>(7, "x"));
        EXPECT_EQ(gLive, 2); // the replaced item was freed
        EXPECT_EQ(l[0]->Value, 7);
        EXPECT_EQ(l.Emplace(), 2);
        EXPECT_EQ(l.ToArray().size(), 3u);
        TItem stack;
        EXPECT_THROW(l.Add(stack), EListError);
    }
    EXPECT_EQ(gLive, 0);
    TItem a(1, "a"), b(2, "b");
    {
        TDwaObjectList<TItem> refs(false);
        refs.Add(a);
        refs.Add(b);
        refs.Delete(0);
        refs.Clear();
        EXPECT_THROW(refs.Add(std::make_unique<TItem>()), EListError);
    }
    EXPECT_EQ(gLive, 2); // a non-owning list never frees the caller's items
}

TEST(DwaObjectList, NewerItemBlocksAreSkipped) {
    TDwaObjectList<TItemV2> newer;
    newer.Add(std::make_unique<TItemV2>(10, "first"));
    newer.Add(std::make_unique<TItemV2>(20, "second"));
    TMemoryStream m;
    newer.SaveToStream(m);
    m.SetPosition(0);
    TDwaObjectList<TItem> older;
    older.LoadFromStream(m);
    EXPECT_EQ(Values(older), (std::vector<int32_t>{10, 20}));
    EXPECT_EQ(older[1]->Name, "second");
    EXPECT_TRUE(IsStreamEnd(m));
}

TEST(DwaObjectList, DamagedStreamKeepsTheItemsReadBeforeIt) {
    TDwaObjectList<TItem> src;
    Fill(src, 3);
    const Bytes valid = src.Image();
    // Base block 4, block length 4, count 4, then three item blocks of
    // 4 + 14 bytes ("n0".."n2" are two bytes each).
    const size_t firstItem = 12, itemBytes = 18;
    ASSERT_EQ(valid.size(), firstItem + 3 * itemBytes);

    // A count far beyond what the block holds is refused before allocating;
    // loading began by clearing the list.
    Bytes huge = valid;
    huge[8] = 0xFF;
    huge[9] = 0xFF;
    huge[10] = 0xFF;
    huge[11] = 0x7F;
    TDwaObjectList<TItem> l;
    Fill(l, 2);
    TMemoryStream m(huge);
    EXPECT_THROW(l.LoadFromStream(m), EReadError);
    EXPECT_EQ(l.Count(), 0);

    for (size_t cut = 1; cut < valid.size(); ++cut) {
        Fill(l, 2); // replaced by the load in every case
        TMemoryStream t(Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_THROW(l.LoadFromStream(t), EReadError) << cut;
        // A count whose items cannot have their 4-byte lengths in what is
        // left is refused at once; otherwise the item whose block the cut
        // falls into was added before it failed.
        const int expected =
            cut < firstItem + 3 * 4 ? 0 : static_cast<int>((cut - firstItem) / itemBytes) + 1;
        ASSERT_EQ(l.Count(), expected) << cut;
        for (int i = 0; i + 1 < expected; ++i) {
            EXPECT_EQ(l[i]->Value, i) << cut;
            EXPECT_EQ(l[i]->Name, "n" + std::to_string(i)) << cut;
        }
        EXPECT_EQ(gLive, 3 + expected) << cut;
    }
}

TEST(DwaObjectList, FuzzedStreams) {
    TDwaObjectList<TItem> src;
    Fill(src, 4);
    const Bytes valid = src.Image();
    std::mt19937 rng(17u);
    for (int i = 0; i < 1000; ++i) {
        Bytes b = valid;
        const int n = 1 + static_cast<int>(rng() % 3);
        for (int k = 0; k < n; ++k)
            b[rng() % b.size()] = static_cast<uint8_t>(rng() % 3 == 0 ? 0xFF : rng());
        TMemoryStream m(b);
        TDwaObjectList<TItem> l;
        try {
            l.LoadFromStream(m);
        } catch (const EKelError&) {
        }
    }
    EXPECT_EQ(gLive, 4);
}

TEST(DwaObjectList, FileRoundTrip) {
    const std::string path = OutDir() + "/list.bin";
    TDwaObjectList<TItem> l;
    Fill(l, 3);
    l[1]->Name = "\u8DEF\u7DDA";
    l.SaveToFile(path);
    TDwaObjectList<TItem> back;
    back.LoadFromFile(path);
    EXPECT_TRUE(back.Same(l));
    EXPECT_EQ(back[1]->Name, "\u8DEF\u7DDA");
    EXPECT_EQ(std::filesystem::file_size(path), l.Image().size());

    // An empty file is an empty list.
    { TFileStream f(OutDir() + "/empty.bin", fmCreate); }
    back.LoadFromFile(OutDir() + "/empty.bin");
    EXPECT_EQ(back.Count(), 0);

    // A failed save keeps the previous file.
    EXPECT_THROW(l.SaveToFile(OutDir() + "/no/such/dir/list.bin"), EKelError);
}

// A link planted at a temporary name beside the target is never written through.
TEST(DwaObjectList, SaveNeverFollowsAPlantedLink) {
    const std::string victim = OutDir() + "/victim.bin";
    { std::ofstream(victim, std::ios::binary) << "precious"; }
    const std::string path = OutDir() + "/linked.bin";
    const std::string planted = path + ".~" + std::to_string(::getpid()) + ".tmp";
    std::filesystem::remove(planted);
    ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);
    TDwaObjectList<TItem> l;
    Fill(l, 2);
    l.SaveToFile(path);
    EXPECT_EQ(std::filesystem::file_size(victim), 8u);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
    EXPECT_EQ(std::filesystem::file_size(path), l.Image().size());
    std::filesystem::remove(planted);
}
