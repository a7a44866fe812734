/*
 * Exercises the pointer list TYList, the lists of integers, doubles and arrays, the growing bit
 * set TYBits with its stream form, and the backups that undo changes to variables. The list tests
 * put integers or the addresses of local pairs into the slots, so the items must outlive the
 * list's use of them. Results on random data are held against the standard library or against a
 * rule such as sortedness. The generators have fixed seeds, so a failure can be repeated.
 */
#include "core/values/VoClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace kel;

namespace {

// Integers kept in the pointer slots, compared as integers.
void* P(intptr_t v) {
    return reinterpret_cast<void*>(v);
}
intptr_t V(void* p) {
    return reinterpret_cast<intptr_t>(p);
}
// Compares instead of subtracting, since the difference of two pointer-sized integers might not
// fit the int result.
int IntCompare(void* a, void* b) {
    return V(a) < V(b) ? -1 : V(a) > V(b) ? 1 : 0;
}

std::vector<intptr_t> Values(const TYList& l) {
    std::vector<intptr_t> v;
    for (int i = 0; i < l.Count(); ++i)
        v.push_back(V(l.Items(i)));
    return v;
}

} // namespace

TEST(YList, AddExKeepsTheOrder) {
    TYList l;
    l.CompareProc = IntCompare;
    EXPECT_EQ(l.AddEx(P(5)), 0);
    l.Clear();
    // Add appends without sorting, so the values have to be given in ascending order before AddEx
    // can place another one.
    for (int v : {1, 3, 5, 7})
        l.Add(P(v));
    // An equal value goes behind the one already there: 5 stands at index 2, and the new one lands
    // at 3.
    EXPECT_EQ(l.AddEx(P(5)), 3);
    EXPECT_EQ(Values(l), (std::vector<intptr_t>{1, 3, 5, 5, 7}));
    EXPECT_EQ(l.AddEx(P(0)), 0);
    EXPECT_EQ(l.AddEx(P(9)), 6);

    // Random inserts always leave a sorted list and return the real index.
    std::mt19937 rng(3u);
    TYList r;
    r.CompareProc = IntCompare;
    for (int i = 0; i < 300; ++i) {
        const intptr_t v = static_cast<intptr_t>(rng() % 50);
        const int at = r.AddEx(P(v));
        ASSERT_EQ(V(r.Items(at)), v);
    }
    const auto vals = Values(r);
    EXPECT_TRUE(std::is_sorted(vals.begin(), vals.end()));
}

TEST(YList, IndexOfEx) {
    TYList l;
    l.CompareProc = IntCompare;
    for (int v : {1, 3, 5, 7})
        l.Add(P(v));
    EXPECT_EQ(l.IndexOfEx(P(4)), -1);
    EXPECT_EQ(l.IndexOfEx(P(7)), 3);
    EXPECT_EQ(l.IndexOfEx(P(1)), 0);
    TYList empty;
    EXPECT_EQ(empty.IndexOfEx(P(1)), -1);
}

TEST(YList, PointerOrderWithoutCompare) {
    int a[3];
    TYList l;
    // With no CompareProc set, the addresses themselves decide. Elements of one array have
    // ascending addresses, so the expected order is certain.
    l.AddEx(&a[2]);
    l.AddEx(&a[0]);
    l.AddEx(&a[1]);
    EXPECT_EQ(l.Items(0), &a[0]);
    EXPECT_EQ(l.Items(2), &a[2]);
    EXPECT_THROW(l.Items(3), EListError);
}

TEST(YList, MergeSortIsStable) {
    std::pair<int, char> items[] = {{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}};
    TYList l;
    for (auto& it : items)
        l.Add(&it);
    // Equal keys keep their order of insertion: b and d have key 1, a and c have key 2, which
    // gives "bdac". The difference can serve as the result because the keys are small.
    l.MergeSort([](void* x, void* y) {
        return static_cast<std::pair<int, char>*>(x)->first - static_cast<std::pair<int, char>*>(y)->first;
    });
    std::string order;
    for (int i = 0; i < l.Count(); ++i)
        order += static_cast<std::pair<int, char>*>(l.Items(i))->second;
    EXPECT_EQ(order, "bdac");

    // Against std::stable_sort on random keys.
    std::mt19937 rng(11u);
    std::vector<std::pair<int, int>> data(101);
    // Seven possible keys for 101 items produce many ties. The second member records the original
    // position, so two tied items in the wrong order show up in the comparison.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = {static_cast<int>(rng() % 7), static_cast<int>(i)};
    TYList big;
    for (auto& d : data)
        big.Add(&d);
    auto byFirst = [](void* x, void* y) {
        return static_cast<std::pair<int, int>*>(x)->first - static_cast<std::pair<int, int>*>(y)->first;
    };
    big.MergeSort(byFirst);
    auto expected = data;
    std::stable_sort(expected.begin(), expected.end(), [](auto& x, auto& y) { return x.first < y.first; });
    for (int i = 0; i < big.Count(); ++i)
        EXPECT_EQ((*static_cast<std::pair<int, int>*>(big.Items(i))), (expected[static_cast<size_t>(i)]));
}

TEST(YList, SortEx) {
    std::pair<uint16_t, char> items[] = {{2, 'a'}, {0, 'b'}, {1, 'c'}, {0, 'd'}};
    TYList l;
    for (auto& it : items)
        l.Add(&it);
    auto key = [](void* x, uint32_t) { return static_cast<std::pair<uint16_t, char>*>(x)->first; };
    auto order = [&] {
        std::string s;
        for (int i = 0; i < l.Count(); ++i)
            s += static_cast<std::pair<uint16_t, char>*>(l.Items(i))->second;
        return s;
    };
    // A bound of 0 leaves the list as it is, even though the keys here go up to 2.
    l.SortEx(key, 0, 0);
    EXPECT_EQ(order(), "abcd");
    // The second argument is the largest key allowed. The keys 2, 0, 1, 0 of a, b, c, d give
    // "bdca", with ties in their old order.
    l.SortEx(key, 2, 0);
    EXPECT_EQ(order(), "bdca");
    // A key above the bound is refused instead of writing out of bounds.
    items[0].first = 9;
    EXPECT_THROW(l.SortEx(key, 2, 0), EListError);
    // The refused call has not moved any item.
    EXPECT_EQ(order(), "bdca");
}

TEST(ValueLists, IntDoubleAndArrays) {
    TIntList il;
    EXPECT_THROW(il.LastInt(), EListError);
    il.Add(4);
    EXPECT_EQ(il.Add(-7), 1);
    EXPECT_EQ(il.LastInt(), -7);
    il.SetItems(0, 9);
    EXPECT_EQ(il[0], 9);

    TDoubleList dl;
    // The NaN is included on purpose: it compares false with everything, so a plain less-than
    // gives no valid sort order. The list puts it last, behind 3.5.
    for (double d : {3.5, -1.0, std::nan(""), 2.0, -1.0})
        dl.Add(d);
    dl.Sort();
    EXPECT_EQ(dl[0], -1.0);
    EXPECT_EQ(dl[1], -1.0);
    EXPECT_EQ(dl[3], 3.5);
    EXPECT_TRUE(std::isnan(dl[4]));
    dl.Delete(0);
    EXPECT_EQ(dl.Count(), 4);
    // Four values remain, so the valid indexes are 0 to 3.
    EXPECT_THROW(dl.Delete(4), EListError);

    TDoubleArrayList al;
    al.Add(std::vector<double>{5, 1});
    al.Add(std::vector<double>{2, 9, 9});
    const double raw[] = {-3};
    al.Add(raw, 1);
    // The leading elements decide the order: -3, 2, 5. The longest array therefore ends up in the
    // middle.
    al.Sort();
    EXPECT_EQ(al.Items(0)[0], -3);
    EXPECT_EQ(al.Items(1)[1], 9);
    EXPECT_EQ(al.Length(2), 2u);
    al.Clear();
    EXPECT_EQ(al.Count(), 0);
}

// ---------------------------------------------------------------------------
// TYBits

TEST(YBits, GrowAndOpenBit) {
    TYBits b;
    EXPECT_EQ(b.Size(), 0);
    EXPECT_EQ(b.StorageSize(), 0);
    // Writing past the end grows the set: bit 40 makes the size 41, which takes two words of 32
    // bits, or 8 bytes.
    b.SetBit(40, true);
    EXPECT_EQ(b.Size(), 41);
    EXPECT_EQ(b.StorageSize(), 8);
    EXPECT_EQ(b.OpenBit(), 0);
    EXPECT_TRUE(b[40]);
    EXPECT_FALSE(b[39]);

    TYBits full;
    full.SetSize(32);
    for (int i = 0; i < 32; ++i)
        full.SetBit(i, true);
    // With no clear bit left, the result is the size, which is the index the next new bit would
    // get.
    EXPECT_EQ(full.OpenBit(), 32);
    full.SetBit(17, false);
    EXPECT_EQ(full.OpenBit(), 17);
}

TEST(YBits, Errors) {
    TYBits b;
    b.SetSize(3);
    try {
        b.SetSize(-1);
        FAIL();
    } catch (const EBitsError& e) {
        EXPECT_STREQ(e.what(), "インデックスが範囲を超えました");
    }
    // Reading needs an index below the size. Writing refuses only negative indexes, because a
    // larger one grows the set.
    EXPECT_THROW(b.GetBit(3), EBitsError);
    EXPECT_THROW(b.GetBit(-1), EBitsError);
    EXPECT_THROW(b.SetBit(-1, true), EBitsError);
    EXPECT_EQ(b.Size(), 3);
}

TEST(YBits, ShrinkWithinAWordKeepsStorage) {
    TYBits b;
    b.SetBit(20, true);
    // Sizes 21 and 10 both need one word, so bit 20 is merely out of reach and not cleared. Only
    // going through size 0 brings fresh zeros.
    b.SetSize(10);
    EXPECT_EQ(b.StorageSize(), 4);
    b.SetSize(21);
    EXPECT_TRUE(b[20]); // same word count: the bits stayed
    b.SetSize(0);
    b.SetSize(21);
    EXPECT_FALSE(b[20]); // storage was freed and made anew
}

TEST(YBits, StreamForm) {
    TYBits b;
    b.SetBit(0, true);
    b.SetBit(33, true);
    b.SetBit(40, true);
    TMemoryStream m;
    b.SaveToStream(m);
    // 41 bits, 8 bytes, word 0 = 1, word 1 = bits 1 and 8 = 0x102.
    EXPECT_EQ(m.Bytes(), (std::vector<uint8_t>{41, 0, 0, 0, 8, 0, 0, 0, 1, 0, 0, 0, 0x02, 0x01, 0, 0}));
    // Saving leaves the position at the end, so it has to go back before the load.
    m.SetPosition(0);
    TYBits back;
    back.LoadFromStream(m);
    EXPECT_TRUE(back.Equal(b));
    TYBits copy;
    copy.Assign(b);
    EXPECT_TRUE(copy.Equal(b));
    copy.SetBit(1, true);
    EXPECT_FALSE(copy.Equal(b));
}

TEST(YBits, RefusesStreamsWhoseCountsDisagree) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The storage size has to be the size rounded up to whole words, in bytes. In the huge case
    // the counts do agree: 0x7FFFFFFF bits need 0x10000000 bytes, so only the absent data can
    // reveal it. Rounding that size up by adding 31 would overflow a 32-bit int.
    const Case cases[] = {
        // 41 bits need 8 bytes; a stream claiming 64 would overrun the storage.
        {"storage larger than the bits", {41, 0, 0, 0, 64, 0, 0, 0}},
        {"storage smaller than the bits", {41, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4}},
        {"negative size", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {"huge size, storage cut", {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0x10}},
        {"storage cut short", {33, 0, 0, 0, 8, 0, 0, 0, 1, 2, 3}},
        {"counts cut short", {1, 0, 0}},
    };
    for (const auto& c : cases) {
        TYBits b;
        b.SetBit(2, true);
        TMemoryStream m(c.bytes);
        EXPECT_THROW(b.LoadFromStream(m), EReadError) << c.name;
        EXPECT_EQ(b.Size(), 3) << c.name; // unchanged
        EXPECT_TRUE(b[2]) << c.name;
    }
}

TEST(YBits, FuzzedStreams) {
    TYBits b;
    for (int i : {0, 5, 31, 32, 70})
        b.SetBit(i, true);
    TMemoryStream m;
    b.SaveToStream(m);
    const std::vector<uint8_t> valid = m.Bytes();
    for (size_t cut = 0; cut < valid.size(); ++cut) {
        TMemoryStream t(
            std::vector<uint8_t>(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(cut)));
        TYBits x;
        EXPECT_THROW(x.LoadFromStream(t), EReadError) << cut;
    }
    std::mt19937 rng(5u);
    for (int i = 0; i < 500; ++i) {
        auto bytes = valid;
        bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
        // The first 8 bytes hold the two counts. Setting one of them to 0xFF in about half the
        // rounds steers the damage towards negative and very large counts.
        if (rng() % 2)
            bytes[rng() % 8] = 0xFF;
        TMemoryStream t(bytes);
        TYBits x;
        try {
            x.LoadFromStream(t);
            // A damaged stream may still load, for instance if only a data byte changed, but then
            // the storage must match the size.
            EXPECT_EQ(x.StorageSize(), ((x.Size() + 31) / 32) * 4);
        } catch (const EReadError&) {
        }
    }
}

// ---------------------------------------------------------------------------
// Value backup

TEST(ValueBackup, SizedWritesAndRestore) {
    uint8_t buf[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    // Only the low bytes of the value are stored: 0x1FF in one byte leaves 0xFF, and the neighbour
    // keeps 0x22.
    WriteSizedValue(buf, 1, 0x1FF);
    EXPECT_EQ(buf[0], 0xFF);
    EXPECT_EQ(buf[1], 0x22);
    WriteSizedValue(buf + 1, 2, 0x12345678); // unaligned
    EXPECT_EQ(buf[1], 0x78);
    EXPECT_EQ(buf[2], 0x56);
    EXPECT_EQ(buf[3], 0x44);
    WriteSizedValue(buf, 3, 0); // other sizes write nothing
    EXPECT_EQ(buf[0], 0xFF);

    int16_t neg = -5;
    TYBackupColor b;
    // Two bytes are widened with their sign, so -5 stays -5, while a single byte is taken as
    // unsigned, so 0xF0 is 240.
    b.Backup(&neg, 2);
    EXPECT_EQ(b.OrgColor(), -5); // sign-extended
    uint8_t byte = 0xF0;
    b.Backup(&byte, 1);
    EXPECT_EQ(b.OrgColor(), 0xF0); // zero-extended

    // Without a list only the value is written.
    int32_t color = 7;
    SetValueWithBackup(nullptr, &color, 4, 9);
    EXPECT_EQ(color, 9);

    // A field changed twice gets its first value back.
    TYBackupList list;
    // The list has to write through the addresses of these variables later, so they must still
    // exist when RestoreBackups runs.
    int32_t c = 100;
    int16_t s = 3;
    SetValueWithBackup(&list, &c, 4, 200);
    SetValueWithBackup(&list, &s, 2, -1);
    SetValueWithBackup(&list, &c, 4, 300);
    EXPECT_EQ(c, 300);
    // The values of c before its two changes were 100 and 200. The 100 has to win, so restoring
    // from the oldest backup to the newest would wrongly end at 200. Afterwards the list is empty
    // and can be filled again.
    RestoreBackups(list);
    EXPECT_EQ(c, 100);
    EXPECT_EQ(s, 3);
    EXPECT_TRUE(list.empty());
}
