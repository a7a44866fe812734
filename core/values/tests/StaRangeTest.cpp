/*
 * Checks a list of station ranges that stays sorted and disjoint while ranges are added, cut out,
 * copied and compared. Tests build a fresh TStaRange, change it, and compare its contents through
 * ExpectRanges, which uses Ranges to copy the ends into plain pairs. The tables start each case
 * from the same contents, so cases don't affect one another. The last test swaps in a derived item
 * class to check that copying a list also copies the extra field.
 */
#include "core/values/StaRange.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kel;

namespace {
struct R {
    double s, e;
};
std::vector<R> Ranges(const TStaRange& r) {
    std::vector<R> out;
    for (int i = 0; i < r.Count(); ++i)
        out.push_back({r[i].ssta(), r[i].esta()});
    return out;
}
// The size check comes first because the loop indexes both vectors. A fatal failure here leaves
// only this helper; the calling test runs on.
void ExpectRanges(const TStaRange& r, const std::vector<R>& want) {
    const auto got = Ranges(r);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_DOUBLE_EQ(got[i].s, want[i].s) << i;
        EXPECT_DOUBLE_EQ(got[i].e, want[i].e) << i;
    }
}
} // namespace

TEST(StaRange, AddSwapsAndKeepsAttributesWithTheirEnds) {
    TStaRange r;
    EXPECT_EQ(r.Add(30, 10, 1, 2), 0);
    ExpectRanges(r, {{10, 30}});
    EXPECT_EQ(r[0].Attr1(), 2);
    EXPECT_EQ(r[0].Attr2(), 1);
}

// A new range joins neighbours it overlaps or touches within a small tolerance: a start of
// 10.0000004 joins 0 to 10, but 10.000001 stays separate. The index is where the resulting range
// ends up.
TEST(StaRange, AddTable) {
    struct C {
        double s, e;
        int index;
        std::vector<R> after;
    } cases[] = {
        {10.0000004, 20, 0, {{0, 30}}},
        {12, 15, 1, {{0, 10}, {12, 15}, {20, 30}}},
        {5, 25, 0, {{0, 30}}},
        {40, 50, 2, {{0, 10}, {20, 30}, {40, 50}}},
        {-20, -10, 0, {{-20, -10}, {0, 10}, {20, 30}}},
        {-5, 0, 0, {{-5, 10}, {20, 30}}},
        {30.0000004, 35, 1, {{0, 10}, {20, 35}}},
        {10.000001, 19.999999, 1, {{0, 10}, {10.000001, 19.999999}, {20, 30}}},
    };
    for (const auto& c : cases) {
        TStaRange r;
        // Attributes 7 and 8 differ from the 1 and 1 added later, so a merged range shows whose
        // attributes survived.
        r.Add(0, 10, 7, 8);
        r.Add(20, 30);
        EXPECT_EQ(r.Add(c.s, c.e, 1, 1), c.index) << c.s;
        ExpectRanges(r, c.after);
        if (c.index == 0 && c.after.size() == 1) {
            EXPECT_EQ(r[0].Attr1(), 7); // the merged range keeps the first range's attributes
        }
    }
}

TEST(StaRange, ExcludeTable) {
    struct C {
        double s, e;
        std::vector<R> after;
    } cases[] = {
        {40, 60, {{0, 40}, {60, 100}}}, {-10, 50, {{50, 100}}}, {50, 200, {{0, 50}}}, {-1, 101, {}},
        {200, 300, {{0, 100}}},
    };
    for (const auto& c : cases) {
        TStaRange r;
        r.Add(0, 100, 3, 4);
        r.Exclude(c.s, c.e);
        ExpectRanges(r, c.after);
        // Cutting 40 to 60 out of 0 to 100 leaves two pieces, and both must carry the original
        // attributes.
        for (int i = 0; i < r.Count(); ++i) {
            EXPECT_EQ(r[i].Attr1(), 3);
            EXPECT_EQ(r[i].Attr2(), 4);
        }
    }
}

TEST(StaRange, QueriesAndEquality) {
    TStaRange r;
    r.Add(0, 10);
    r.Add(20, 30);
    EXPECT_EQ(r.IndexOfRange(10.0000004), 0);
    EXPECT_EQ(r.IndexOfRange(10.000001), -1);
    EXPECT_EQ(r.IndexOfRange(25), 1);
    EXPECT_TRUE(r.IsCross(10.0000004, 15));
    EXPECT_FALSE(r.IsCross(11, 19));
    EXPECT_FALSE(TStaRange().IsCross(0, 1));
    int a = 0, b = 0;
    // Receives the first and last index of the ranges crossed, or -1 in both when the span lies in
    // a gap.
    r.GetCrossArea(5, 25, a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    r.GetCrossArea(11, 19, a, b);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);

    TStaRange o;
    o.Add(1e-7, 10);
    o.Add(20, 30 - 1e-7);
    EXPECT_TRUE(r.Equal(o));
    o[0];
    // The ends still match within tolerance, so only the attribute makes the lists differ.
    o.Items(0).SetAttr1(1);
    EXPECT_FALSE(r.Equal(o));
    TStaRange c;
    c.Assign(r);
    EXPECT_TRUE(c.Equal(r));
    // Adding a list to itself must leave the two ranges as they are.
    c.AddRange(&c);
    EXPECT_EQ(c.Count(), 2);
    c.AddRange(nullptr);
    c.Delete(0);
    EXPECT_EQ(c.Count(), 1);
    EXPECT_THROW(c.Delete(3), EListError);
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
}

namespace {
struct TNoseItem : TStaRangeItem {
    int Extra = 0;
    void Assign(const TStaRangeItem& s) override {
        TStaRangeItem::Assign(s);
        // The pointer cast gives null for a plain base item, in which case Extra keeps its value.
        if (auto* n = dynamic_cast<const TNoseItem*>(&s))
            Extra = n->Extra;
    }
};
} // namespace

TEST(StaRange, DescendantItemClass) {
    TStaRange r(StaRangeItemClass<TNoseItem>());
    r.Add(0, 5);
    auto* item = dynamic_cast<TNoseItem*>(&r.Items(0));
    ASSERT_NE(item, nullptr);
    item->Extra = 5;
    TStaRange c(StaRangeItemClass<TNoseItem>());
    c.Assign(r);
    EXPECT_EQ(dynamic_cast<TNoseItem&>(c.Items(0)).Extra, 5);
}
