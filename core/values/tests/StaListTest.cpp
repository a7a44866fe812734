#include "core/values/StaList.h"

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <random>

using namespace kel;

TEST(StaList, AcceptedInterval) {
    TStaList list;
    EXPECT_EQ(list.Add(-1e9), 0); // a new list accepts any station
    list.Clear();
    list.SetStSta(100);
    list.SetEdSta(200);
    EXPECT_GE(list.Add(99.9999996), 0);
    EXPECT_EQ(list.Add(99.9999994), -1);
    EXPECT_GE(list.Add(200.0000004), 0);
    EXPECT_EQ(list.Add(200.0000006), -1);
    EXPECT_FALSE(list.Insert(0, 50));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_THROW(list.Insert(5, 150), EListError);
}

TEST(StaList, DeleteDupCollapsesAChainIntoItsLowestEntry) {
    TStaList list;
    list.Add(11.0, 0x8, {4});
    list.Add(10.0000008, 0x4, {3});
    list.Add(10.0, 0x1, {1}, 42.0);
    list.Add(10.0000004, 0x2, {2});
    list.StaRec(2).Text = "low";
    list.DeleteDup();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], 10.0);
    EXPECT_EQ(list.Attr(0), 0x7);
    EXPECT_EQ(list.Kinds(0), (TStaKinds{1, 2, 3}));
    EXPECT_EQ(list.StaRec(0).Text, "low");
    EXPECT_EQ(list.StaRec(0).dValue, 42.0);
    EXPECT_EQ(list[1], 11.0);

    TStaList empty;
    empty.DeleteDup();
    EXPECT_EQ(empty.Count(), 0);
    empty.Add(3);
    empty.DeleteDup();
    EXPECT_EQ(empty.Count(), 1);
}

TEST(StaList, EqualStationsKeepTheirOrderWhenSorted) {
    // Stable sort: of entries with the same station, the first added survives DeleteDup.
    TStaList list;
    for (int i = 0; i < 40; ++i)
        list.Add(static_cast<double>((i * 7) % 5), i);
    list.Sort();
    for (int i = 1; i < list.Count(); ++i) {
        ASSERT_LE(list[i - 1], list[i]);
        if (list[i - 1] == list[i]) {
            EXPECT_LT(list.Attr(i - 1), list.Attr(i));
        }
    }
    TStaList dup;
    for (int i = 0; i < 20; ++i) {
        dup.Add(5.0, 0);
        dup.StaRec(dup.Count() - 1).Text = std::to_string(i);
    }
    dup.DeleteDup();
    ASSERT_EQ(dup.Count(), 1);
    EXPECT_EQ(dup.StaRec(0).Text, "0");
}

TEST(StaList, DeleteKindAndKindsProperty) {
    TStaList list;
    list.Add(1, 0, {2});
    list.Add(2, 0, {2, 5});
    list.Add(3, 0, {5});
    list.DeleteKind({2});
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Kinds(0), (TStaKinds{5}));
    EXPECT_EQ(list.Kinds(1), (TStaKinds{5}));
    list.SetKinds(0, {3});
    EXPECT_EQ(list.Kinds(0), (TStaKinds{3})); // replaced
}

TEST(StaList, Searches) {
    TStaList list;
    for (double s : {10.0, 20.0, 30.0})
        list.Add(s);
    EXPECT_EQ(list.BinarySearch(15), ~1);
    EXPECT_EQ(list.BinarySearch(20), 1);
    EXPECT_EQ(list.BinarySearch(5), ~0);
    EXPECT_EQ(list.BinarySearch(35), ~3);
    EXPECT_EQ(list.IndexOfSortPos(20.0000001, true), 2);
    EXPECT_EQ(list.IndexOf(20.0000004), 1);
    EXPECT_EQ(list.IndexOf(20.0000006), -1);

    TStaList l2;
    for (double s : {10.0, 20.0, 20.0, 30.0})
        l2.Add(s);
    struct C {
        double s;
        bool front;
        int pos;
    } cases[] = {{5, true, 0}, {40, true, 4}, {25, true, 3}, {20, true, 1}, {20, false, 2}, {30, true, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(l2.IndexOfSortPos(c.s, c.front), c.pos) << c.s << " " << c.front;
    EXPECT_EQ(TStaList().IndexOfSortPos(1, true), -1);
}

TEST(StaList, AssignAndAddStaList) {
    TStaList a, b;
    a.Add(1, 1);
    a.Add(2, 2);
    b.SetStSta(5);
    b.SetEdSta(6);
    b.SetTag(9);
    b.AddStaList(a); // no interval check
    EXPECT_EQ(b.Count(), 2);
    b.Assign(a);
    EXPECT_EQ(b.Count(), 2);
    EXPECT_EQ(b.Tag(), 9);
    EXPECT_EQ(b.StSta(), 5);
    a.AddStaList(a);
    EXPECT_EQ(a.Count(), 4);
    EXPECT_THROW(a.Delete(4), EListError);
    EXPECT_THROW(a.Items(-1), EListError);
}

namespace {
struct TMyItem : TCustomStaListItem {
    TMyItem() { SetKinds({7}); }
    int Extra = 0;
    void Assign(const TCustomStaListItem& s) override {
        TCustomStaListItem::Assign(s);
        if (auto* m = dynamic_cast<const TMyItem*>(&s))
            Extra = m->Extra;
    }
};
struct TMyList : TCustomStaList {
    TCustomStaListItemClass GetItemClass() const override { return StaListItemClass<TMyItem>(); }
};
} // namespace

TEST(CustomStaList, ItemClassKindsAndMerging) {
    TMyList list;
    list.Add(10.0, 1, {1});
    list.Add(10.0000004, 2, {2});
    list.Add(5.0, 4, {});
    auto* item = dynamic_cast<TMyItem*>(&list.Items(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Kinds(), (TStaKinds{1, 7})); // the constructor's kinds stay
    item->Extra = 99;
    list.SetKinds(0, {3});
    EXPECT_EQ(list.Kinds(0), (TStaKinds{1, 3, 7})); // writing adds
    list.DeleteDup();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], 5.0);
    EXPECT_EQ(list.Attr(1), 3);
    EXPECT_EQ(list.Kinds(1), (TStaKinds{1, 2, 3, 7}));
    TMyList copy;
    copy.Assign(list);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(dynamic_cast<TMyItem&>(copy.Items(1)).Extra, 99);
    copy.DeleteKind({7}); // the entry at 5.0 had only the constructor's kind
    EXPECT_EQ(copy.Count(), 1);
    copy.DeleteKind({1, 2, 3});
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_EQ(list.BinarySearch(10.0), 1);
    EXPECT_EQ(list.IndexOfSortPos(7, true), 1);
    TCustomStaList plain;
    plain.Add(1);
    EXPECT_NE(dynamic_cast<const TCustomStaListItem*>(&plain.Items(0)), nullptr);
}

TEST(CustomStaList, ItemStreamForm) {
    TCustomStaListItem a;
    a.SetSta(12.5);
    a.SetAttr(-3);
    a.SetText("測点");
    a.ReplaceKinds(TStaKinds(0x01020304u));
    TMemoryStream s;
    a.SaveToStream_DefParam(s);
    // 8 + 4 + (4 + 4 bytes of code-page text) + 1 + 4
    EXPECT_EQ(s.Size(), 25);
    EXPECT_EQ(s.Bytes()[20], 4);
    EXPECT_EQ(s.Bytes()[21], 0x04);
    s.SetPosition(0);
    TCustomStaListItem b;
    b.LoadFromStream_DefParam(s);
    EXPECT_EQ(b.Sta(), 12.5);
    EXPECT_EQ(b.Attr(), -3);
    EXPECT_EQ(b.Text(), "測点");
    EXPECT_EQ(b.Kinds(), a.Kinds());

    // A kind count of 2 fills only the low two bytes; a count of 6 skips the rest.
    for (uint8_t n : {uint8_t{2}, uint8_t{6}}) {
        TMemoryStream t;
        WriteValue(t, 1.0);
        WriteValue(t, int32_t{0});
        WriteString(t, std::string());
        WriteValue(t, n);
        for (uint8_t i = 0; i < n; ++i)
            WriteValue(t, static_cast<uint8_t>(0x11 * (i + 1)));
        WriteValue(t, uint8_t{0xEE}); // what follows the item
        t.SetPosition(0);
        TCustomStaListItem c;
        c.ReplaceKinds(TStaKinds(0xFFFFFFFFu));
        c.LoadFromStream_DefParam(t);
        EXPECT_EQ(c.Kinds().Bits, n == 2 ? 0x2211u : 0x44332211u);
        uint8_t next = 0;
        ReadValue(t, next);
        EXPECT_EQ(next, 0xEE);
    }
}

TEST(CustomStaList, ItemStreamTruncationAndMutation) {
    TCustomStaListItem a;
    a.SetSta(3.25);
    a.SetText("abc");
    a.ReplaceKinds({1, 9});
    TMemoryStream good;
    a.SaveToStream_DefParam(good);
    const auto bytes = good.Bytes();
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        TMemoryStream t(bytes.data(), cut);
        TCustomStaListItem b;
        b.SetSta(-1);
        EXPECT_THROW(b.LoadFromStream_DefParam(t), EReadError) << cut;
        EXPECT_EQ(b.Sta(), -1) << cut; // unchanged after a failed read
    }
    std::mt19937 rng(12345);
    for (int round = 0; round < 500; ++round) {
        auto m = bytes;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < flips; ++k)
            m[rng() % m.size()] = static_cast<uint8_t>(rng());
        TMemoryStream t(m.data(), m.size());
        TCustomStaListItem b;
        try {
            b.LoadFromStream_DefParam(t);
        } catch (const EKelError&) {
        }
    }
}
