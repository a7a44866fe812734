#include "engine/roaddata/OfkHeiList.h"

#include "alignment/tests/OfkTestSupport.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kel {
namespace {

using testing::Straight;
using testing::TestAlignment;
using testing::TestOfk;

TEST(OfkHeiList, SplitOfkIndexTable) {
    struct Case {
        int index, side, element;
    } cases[] = {{2, -1, 0}, {0, 0, 1}, {1, 0, 0}, {3, 1, 0}, {5, 1, 2}};
    for (const Case& c : cases) {
        int side = 9, elem = 9;
        SplitOfkIndex(2, 3, c.index, side, elem);
        EXPECT_EQ(side, c.side) << c.index;
        EXPECT_EQ(elem, c.element) << c.index;
    }
}

TEST(OfkHeiList, WithoutWidthBlockOneZeroLineOverTheAlignment) {
    TestAlignment a;
    a.Build({0, 0, 0}, 100, {Straight(400)});
    THeiList list;
    MakeHeiListFromOfk(&a.syu, nullptr, list);
    ASSERT_EQ(list.Count(), 1);
    THeiData& h = list.GetHeiData(0);
    ASSERT_EQ(h.BlockCount(), 1);
    ASSERT_EQ(h.GetDataCounts(0), 1);
    const TTeskHEI_BLOCK* b = h.GetBlocks(0);
    EXPECT_EQ(+b->Flg, 1);
    EXPECT_EQ(+b->Ssta, 100);
    EXPECT_EQ(+b->Esta, 500);
    EXPECT_EQ(+b->DATA[0].lsta1, 100);
    EXPECT_EQ(+b->DATA[0].lsta2, 500);
    EXPECT_EQ(+b->DATA[0].d1, 0);
    EXPECT_EQ(+b->DATA[0].d2, 0);
    EXPECT_EQ(h.Ofk_nl, 0);
    EXPECT_THROW(list.GetHeiData(1), EListError);
}

struct Widths {
    TestAlignment a;
    TestOfk ofk;
    TTeskOFK_BLOCK* blk = nullptr;
    Widths() {
        a.Build({0, 0, 0}, 0, {Straight(500)});
        // Area 0: two lanes on the left (3 m, 1 m), one on the right (3.5 m).
        const int a0 = ofk.AddArea(0, {AWRTP_SY, AWRTP_SY}, {AWRTP_SY});
        ofk.AddWidthRow(a0, 0, 0, {3, 1}, {3.5});
        // Area 1 from 300: nothing on the left, one lane of 2 m on the right.
        const int a1 = ofk.AddArea(300, {}, {AWRTP_SY});
        ofk.AddWidthRow(a1, 300, 0, {}, {2});
        blk = ofk.Block();
    }
};

TEST(OfkHeiList, BlocksOfOneAreaInBothOrders) {
    Widths w;
    auto h = MakeHeiDataFromOfk(&w.a.syu, w.blk, 0);
    ASSERT_EQ(h->BlockCount(), 4);
    EXPECT_EQ(h->Ofk_nl, 2);
    EXPECT_EQ(h->Ofk_nr, 1);
    // [centre, left 1, left 0, right 0]; offsets are right positive, the
    // left edges at -4 (outer) and -3 (inner).
    auto d1 = [&](int blk) { return double(h->GetBlocks(blk)->DATA[0].d1); };
    EXPECT_EQ(d1(0), 0);
    EXPECT_EQ(d1(1), -4);
    EXPECT_EQ(d1(2), -3);
    EXPECT_EQ(d1(3), 3.5);
    EXPECT_EQ(h->GetNames(1).rfind("左：", 0), 0u);
    EXPECT_EQ(h->GetNames(3).rfind("右：", 0), 0u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(+h->GetBlocks(i)->Flg, 1);
        EXPECT_EQ(+h->GetBlocks(i)->Ssta, 0);
        EXPECT_EQ(+h->GetBlocks(i)->Esta, 300 - 1e-6);
    }
    auto o = MakeOfkHeiData(&w.a.syu, w.blk, 0);
    ASSERT_EQ(o->BlockCount(), 4);
    // [left 1, left 0, centre, right 0]: the combined element order.
    EXPECT_EQ(double(o->GetBlocks(0)->DATA[0].d1), -4);
    EXPECT_EQ(double(o->GetBlocks(1)->DATA[0].d1), -3);
    EXPECT_EQ(double(o->GetBlocks(2)->DATA[0].d1), 0);
    EXPECT_EQ(double(o->GetBlocks(3)->DATA[0].d1), 3.5);
    for (int n = 0; n < 4; ++n) {
        int side = 0, elem = 0;
        SplitOfkIndex(o->Ofk_nl, o->Ofk_nr, n, side, elem);
        if (side < 0) {
            EXPECT_EQ(n, 2);
        }
    }
}

TEST(OfkHeiList, AreaWithoutLeftElementsKeepsTheCentreFirst) {
    Widths w;
    THeiList list;
    MakeOfkHeiList(&w.a.syu, w.blk, list);
    ASSERT_EQ(list.Count(), 2);
    THeiData& h = list.GetHeiData(1);
    ASSERT_EQ(h.BlockCount(), 2);
    EXPECT_EQ(double(h.GetBlocks(0)->DATA[0].d1), 0);
    EXPECT_EQ(double(h.GetBlocks(1)->DATA[0].d1), 2);
    EXPECT_EQ(+h.GetBlocks(0)->Ssta, 300);
    EXPECT_EQ(+h.GetBlocks(0)->Esta, 500); // the last area runs to the end
    list.SetExtraObject(std::make_unique<THeiList::TExtraObject>());
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ExtraObject(), nullptr);
}

TEST(OfkHeiList, AreaOutsideTheBlockGivesNoBlocks) {
    Widths w;
    EXPECT_EQ(MakeHeiDataFromOfk(&w.a.syu, w.blk, 5)->BlockCount(), 0);
    EXPECT_EQ(MakeHeiDataFromOfk(&w.a.syu, w.blk, -1)->BlockCount(), 0);
}

// One line converted alone is that block of the whole area, item for item,
// for every block and area of a block with width changes, and no block for
// an index outside the area.
TEST(OfkHeiList, OneLineEqualsThatBlockOfTheArea) {
    Widths w;
    w.ofk.AddWidthRow(0, 120, 0.5, {3.25, 1.5}, {3.5});
    w.ofk.AddWidthRow(0, 210, -0.25, {3.5, 0.75}, {4});
    w.ofk.AddWidthRow(1, 420, 0, {}, {2.5});
    w.blk = w.ofk.Block();
    for (int area = -1; area <= 2; ++area) {
        auto all = MakeOfkHeiData(&w.a.syu, w.blk, area);
        for (int b = -1; b <= all->BlockCount(); ++b) {
            auto one = MakeOfkHeiLine(&w.a.syu, w.blk, area, b);
            if (b < 0 || b >= all->BlockCount()) {
                EXPECT_EQ(one->BlockCount(), 0) << area << " " << b;
                continue;
            }
            ASSERT_EQ(one->BlockCount(), 1) << area << " " << b;
            EXPECT_EQ(one->Ofk_nl, all->Ofk_nl);
            EXPECT_EQ(one->Ofk_nr, all->Ofk_nr);
            EXPECT_EQ(one->GetNames(0), all->GetNames(b));
            const TTeskHEI_BLOCK *x = one->GetBlocks(0), *y = all->GetBlocks(b);
            EXPECT_EQ(+x->Flg, +y->Flg);
            EXPECT_EQ(+x->Ssta, +y->Ssta);
            EXPECT_EQ(+x->Esta, +y->Esta);
            ASSERT_EQ(x->NN, y->NN) << area << " " << b;
            EXPECT_GT(x->NN, 1) << area << " " << b; // the width changes give several items
            for (int i = 0; i < x->NN; ++i)
                EXPECT_EQ(std::memcmp(&x->DATA[i], &y->DATA[i], sizeof x->DATA[i]), 0)
                    << area << " " << b << " " << i;
        }
    }
    // Without a width block the one zero line is block 0.
    EXPECT_EQ(MakeOfkHeiLine(&w.a.syu, nullptr, 0, 0)->BlockCount(), 1);
    EXPECT_EQ(MakeOfkHeiLine(&w.a.syu, nullptr, 0, 1)->BlockCount(), 0);
}

// The stretch excluded from an offset line, on three rows of one block.
TEST(OfkHeiList, ExcludeRangeCutsSplitsAndDeletes) {
    THeiData h;
    h.SetBlockCount(3);
    auto row = [&](int b, double s1, double d1, double s2, double d2) {
        h.SetDataCounts(b, 1);
        TTeskHEI_DATA& r = h.GetBlocks(b)->DATA[0];
        r.lsta1 = s1;
        r.d1 = d1;
        r.lsta2 = s2;
        r.d2 = d2;
        r.mode = d1 == d2 ? 0 : 1;
    };
    row(0, 50, 0, 300, 5); // offset 1 per 50 m
    row(1, 120, 1, 180, 1);
    row(2, 150, 2, 300, 4); // offset at 200: 2 + 2 * 50 / 150
    h.ExcludeRange(100, 200);
    ASSERT_EQ(h.GetDataCounts(0), 2);
    const TTeskHEI_DATA* r = h.GetBlocks(0)->DATA;
    EXPECT_EQ(+r[0].lsta1, 50);
    EXPECT_EQ(+r[0].lsta2, 100);
    EXPECT_NEAR(r[0].d2, 1, 1e-12);
    EXPECT_EQ(+r[1].lsta1, 200);
    EXPECT_NEAR(r[1].d1, 3, 1e-12);
    EXPECT_EQ(+r[1].lsta2, 300);
    EXPECT_EQ(h.GetDataCounts(1), 0);
    ASSERT_EQ(h.GetDataCounts(2), 1);
    EXPECT_EQ(+h.GetBlocks(2)->DATA[0].lsta1, 200);
    EXPECT_NEAR(h.GetBlocks(2)->DATA[0].d1, 2 + 2.0 * 50 / 150, 1e-12);
}

} // namespace
} // namespace kel
