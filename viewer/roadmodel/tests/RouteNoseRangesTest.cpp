// Nose ranges: the merge of ramp pieces into a route's nose range list,
// the nose station range record and the nose lookups of a route.
#include "viewer/roadmodel/RouteNoseRanges.h"

#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/routecache/TeskAR1.h"
#include "viewer/routecache/TeskNOSE.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace kel {
namespace {

// Distinct fake ramps: only their addresses are compared.
TRDRouteData* Ramp(int i) {
    return reinterpret_cast<TRDRouteData*>(static_cast<std::uintptr_t>(0x1000 + 16 * i));
}

std::unique_ptr<TNoseStaRangeItem> Piece(double s, double e, bool left, bool right, int ramp, int fb = 0) {
    auto it = std::make_unique<TNoseStaRangeItem>();
    it->Setssta(s);
    it->Setesta(e);
    it->SetIsLeft(left);
    it->SetIsRight(right);
    for (int lr = 0; lr < 2; ++lr) {
        it->SetFB(lr, fb);
        it->SetRamp(lr, Ramp(ramp));
    }
    return it;
}

struct Want {
    double s, e;
    int mode;    // 1 left, 2 right, 3 both
    int ramp[2]; // ramp of each side present (-1: not compared)
};

void ExpectList(const TNoseStaRangeList& l, const std::vector<Want>& w) {
    ASSERT_EQ(l.Count(), static_cast<int>(w.size()));
    for (int i = 0; i < l.Count(); ++i) {
        const TNoseStaRangeItem& it = l.GetItems(i);
        EXPECT_NEAR(it.ssta(), w[i].s, 1e-9) << i;
        EXPECT_NEAR(it.esta(), w[i].e, 1e-9) << i;
        EXPECT_EQ(it.FMode, w[i].mode) << i;
        for (int lr = 0; lr < 2; ++lr)
            if (w[i].ramp[lr] >= 0)
                EXPECT_EQ(it.GetRamp(lr), Ramp(w[i].ramp[lr])) << i << " side " << lr;
    }
}

TEST(NoseRangeList, MergeExamples) {
    {
        // A left ramp, then a right ramp overlapping its end.
        TNoseStaRangeList l;
        l.AddNoseRange(*Piece(100, 200, true, false, 1));
        ExpectList(l, {{100, 200, 1, {1, -1}}});
        l.AddNoseRange(*Piece(150, 250, false, true, 2));
        ExpectList(l, {{100, 150, 1, {1, -1}}, {150, 200, 3, {1, 2}}, {200, 250, 2, {-1, 2}}});
    }
    {
        // A left ramp inside a left piece of another: split in three, the
        // first ramp kept everywhere.
        TNoseStaRangeList l;
        l.AddNoseRange(*Piece(100, 200, true, false, 1));
        l.AddNoseRange(*Piece(120, 130, true, false, 2));
        ExpectList(l, {{100, 120, 1, {1, -1}}, {120, 130, 1, {1, -1}}, {130, 200, 1, {1, -1}}});
    }
    {
        // A touching right ramp: the touched end becomes a zero-length piece.
        TNoseStaRangeList l;
        l.AddNoseRange(*Piece(100, 200, true, false, 1));
        l.AddNoseRange(*Piece(200, 300, false, true, 2));
        ExpectList(l, {{100, 200, 1, {1, -1}}, {200, 200, 3, {1, 2}}, {200, 300, 2, {-1, 2}}});
    }
    {
        // Before, after and between the pieces, and over a gap.
        TNoseStaRangeList l;
        l.AddNoseRange(*Piece(100, 200, true, false, 1));
        l.AddNoseRange(*Piece(400, 500, true, false, 2));
        l.AddNoseRange(*Piece(10, 20, false, true, 3));
        l.AddNoseRange(*Piece(600, 700, false, true, 4));
        l.AddNoseRange(*Piece(250, 300, false, true, 5));
        ExpectList(l, {{10, 20, 2, {-1, 3}},
                       {100, 200, 1, {1, -1}},
                       {250, 300, 2, {-1, 5}},
                       {400, 500, 1, {2, -1}},
                       {600, 700, 2, {-1, 4}}});
        // Over [150, 450]: the part of the first piece, the gaps and the
        // pieces inside all get the right side; the existing right side of
        // [250, 300] keeps its ramp.
        l.AddNoseRange(*Piece(150, 450, false, true, 6));
        ExpectList(l, {{10, 20, 2, {-1, 3}},
                       {100, 150, 1, {1, -1}},
                       {150, 200, 3, {1, 6}},
                       {200, 250, 2, {-1, 6}},
                       {250, 300, 2, {-1, 5}},
                       {300, 400, 2, {-1, 6}},
                       {400, 450, 3, {2, 6}},
                       {450, 500, 1, {2, -1}},
                       {600, 700, 2, {-1, 4}}});
    }
    {
        // Over everything, sticking out at both ends.
        TNoseStaRangeList l;
        l.AddNoseRange(*Piece(100, 200, true, false, 1));
        l.AddNoseRange(*Piece(50, 250, true, false, 2));
        ExpectList(l, {{50, 100, 1, {2, -1}}, {100, 200, 1, {1, -1}}, {200, 250, 1, {2, -1}}});
    }
}

TEST(NoseRangeList, APieceAddingNoSideStillSplitsThePieceHoldingIt) {
    TNoseStaRangeList l;
    l.AddNoseRange(*Piece(100, 200, true, true, 1));
    l.AddNoseRange(*Piece(120, 130, false, false, 2));
    ExpectList(l, {{100, 120, 3, {1, 1}}, {120, 130, 3, {1, 1}}, {130, 200, 3, {1, 1}}});
    // Overlapping one end without a side: unchanged.
    l.AddNoseRange(*Piece(190, 210, false, false, 3));
    ASSERT_EQ(l.Count(), 4);
    EXPECT_NEAR(l.GetItems(2).esta(), 200, 1e-9);
    EXPECT_NEAR(l.GetItems(3).ssta(), 200, 1e-9); // the part beyond the end
    EXPECT_TRUE(l.GetItems(3).IsSelf());
}

TEST(NoseRangeList, TolerancesOfTheEnds) {
    // An end within half a micrometre counts as equal: no sliver is made.
    TNoseStaRangeList l;
    l.AddNoseRange(*Piece(100, 200, true, false, 1));
    l.AddNoseRange(*Piece(100.0000004, 199.9999996, false, true, 2));
    ExpectList(l, {{100, 200, 3, {1, 2}}});
}

// The brute-force model: ranges in their order; at a station each side is
// the OR of the ranges holding it, its ramp the first such range's.
struct Model {
    std::vector<std::unique_ptr<TNoseStaRangeItem>> ranges;
    bool Covered(double x) const {
        for (const auto& r : ranges)
            if (x > r->ssta() && x < r->esta())
                return true;
        return false;
    }
    bool Side(double x, int lr, TRDRouteData*& ramp) const {
        for (const auto& r : ranges)
            if (x > r->ssta() && x < r->esta() && (lr == 0 ? r->IsLeft() : r->IsRight())) {
                ramp = r->GetRamp(lr);
                return true;
            }
        return false;
    }
};

TEST(NoseRangeList, SeededMergesAgreeWithTheBruteForceModel) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> start(0, 99), len(1, 30), kind(0, 3);
        TNoseStaRangeList l;
        Model m;
        const int n = 5 + static_cast<int>(seed % 7) * 10;
        for (int i = 0; i < n; ++i) {
            // Ends on a 10 m grid, so that ends often touch and coincide.
            const double s = start(rng) * 10.0, e = s + len(rng) * 10.0;
            const int k = kind(rng);
            l.AddNoseRange(*Piece(s, e, k & 1, k & 2, i, i % 2));
            m.ranges.push_back(Piece(s, e, k & 1, k & 2, i, i % 2));
        }
        // A sorted list of pieces that do not overlap.
        for (int i = 0; i < l.Count(); ++i) {
            const auto& it = l.GetItems(i);
            ASSERT_LE(it.ssta(), it.esta() + 1e-9) << seed;
            if (i > 0)
                ASSERT_LE(l.GetItems(i - 1).esta(), it.ssta() + 1e-9) << seed << " " << i;
        }
        // Sampled between the grid lines.
        for (double x = 0.5; x < 1400; x += 2.5) {
            if (std::fmod(x, 10.0) == 0)
                continue;
            int holder = -1;
            for (int i = 0; i < l.Count(); ++i)
                if (x > l.GetItems(i).ssta() && x < l.GetItems(i).esta()) {
                    ASSERT_EQ(holder, -1) << "two pieces hold " << x;
                    holder = i;
                }
            ASSERT_EQ(holder >= 0, m.Covered(x)) << seed << " at " << x;
            if (holder < 0)
                continue;
            const auto& it = l.GetItems(holder);
            for (int lr = 0; lr < 2; ++lr) {
                TRDRouteData* want = nullptr;
                const bool side = m.Side(x, lr, want);
                ASSERT_EQ(lr == 0 ? it.IsLeft() : it.IsRight(), side)
                    << seed << " at " << x << " side " << lr;
                if (side)
                    EXPECT_EQ(it.GetRamp(lr), want) << seed << " at " << x;
            }
        }
    }
}

TEST(NoseRangeList, ManyPiecesAcrossChunksAndCopies) {
    TNoseStaRangeList l;
    for (int i = 0; i < 1000; ++i)
        l.AddNoseRange(*Piece(i * 10.0, i * 10.0 + 5, i % 2 == 0, i % 2 == 1, i));
    ASSERT_EQ(l.Count(), 1000);
    // One range over all of them fills the 999 gaps.
    l.AddNoseRange(*Piece(0, 9995, true, true, 5000));
    ASSERT_EQ(l.Count(), 1999);
    for (int i = 0; i < l.Count(); ++i) {
        EXPECT_EQ(l.GetItems(i).FMode, 3);
        EXPECT_NEAR(l.GetItems(i).ssta(), i * 5.0, 1e-9);
    }
    EXPECT_EQ(l.GetItems(0).GetRamp(0), Ramp(0));
    EXPECT_EQ(l.GetItems(0).GetRamp(1), Ramp(5000));
    TNoseStaRangeList c;
    c.Assign(l);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    ASSERT_EQ(c.Count(), 1999);
    EXPECT_EQ(c.GetItems(1998).GetRamp(0), Ramp(5000));
    EXPECT_THROW(c.GetItems(1999), EListError);
    EXPECT_THROW(c.GetItems(-1), EListError);
    EXPECT_THROW(c.GetItems(0).GetFB(2), EListError);
}

TEST(NoseStaRange, RecordFromTheNosePoints) {
    TNOSE_OUT o;
    o.dBpStaC = 300, o.dNpStaC = 250, o.dBpStaR = 10, o.dNpStaR = 60;
    TNoseHeiData h{};
    TNoseStaRange r;
    r.stRmp = -1;
    SetNoseStaRange(r, o, h); // height mode 0: unchanged
    EXPECT_EQ(r.stRmp, -1);
    h.Mode = 1;
    SetNoseStaRange(r, o, h);
    EXPECT_EQ(r.stCL, 250);
    EXPECT_EQ(r.edCL, 300);
    EXPECT_EQ(r.stRmp, 10);
    EXPECT_EQ(r.edRmp, 60);
    EXPECT_EQ(r.BpStaC, 300);
    EXPECT_EQ(r.NpStaR, 60);
    h.Mode = 2;
    h.TEP = 200;
    SetNoseStaRange(r, o, h);
    EXPECT_EQ(r.stCL, 200);
    EXPECT_EQ(r.edCL, 250);
}

} // namespace
} // namespace kel
