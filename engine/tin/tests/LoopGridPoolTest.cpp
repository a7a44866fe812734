// The location grid and the face list of a large TIN built on a pool are
// the ones the face by face build gives: the same cell lists in the same
// order, the same triangle copies, the same walk starts and heights.
#include "engine/drawing/PolylineList.h"
#include "engine/tin/DwaDelaunay.h"
#include "platform/sys/ThreadPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace kel {
namespace {

struct TGridState {
    std::vector<std::vector<TFaceLoop*>> Cells;
    std::vector<TFaceLoopGrid::TTriEntry> Entries;
    std::vector<int> Hints;
    TFLRectX Rect;
};

TGridState Snapshot(THalfEdgeTIN& tin) {
    TGridState s;
    TFaceLoopGrid& g = tin.Grid();
    s.Rect = g.Rect();
    for (int i = 0; i < g.Count(); ++i)
        s.Cells.push_back(g.Item(i).FList);
    for (size_t i = 0; i < tin.Faces().size(); ++i) {
        const TFaceLoopGrid::TTriEntry* e = g.Entry(static_cast<int>(i));
        s.Entries.push_back(e ? *e : TFaceLoopGrid::TTriEntry{{}, {}, {}, {-2, -2, -2}, nullptr});
    }
    // The walk start of every sub-cell, probed at its centre.
    const int div = TFaceLoopGrid::kHintDiv;
    for (int r = 0; r < g.YCount() * div; ++r)
        for (int c = 0; c < g.XCount() * div; ++c)
            s.Hints.push_back(
                g.Hint(s.Rect.dX1 + (c + 0.5) * g.XPitch() / div, s.Rect.dY1 + (r + 0.5) * g.YPitch() / div));
    return s;
}

bool SameEntry(const TFaceLoopGrid::TTriEntry& a, const TFaceLoopGrid::TTriEntry& b) {
    return std::memcmp(a.x, b.x, sizeof a.x) == 0 && std::memcmp(a.y, b.y, sizeof a.y) == 0 &&
           std::memcmp(a.z, b.z, sizeof a.z) == 0 && std::memcmp(a.mate, b.mate, sizeof a.mate) == 0 &&
           a.face == b.face;
}

class LoopGridPool : public ::testing::Test {
protected:
    void SetUp() override {
        // Scattered points (about 60,000 faces, several runs of faces per
        // worker), heights varying so that the entries differ.
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> u(0, 1000);
        for (int i = 0; i < 30000; ++i) {
            const double x = u(rng), y = u(rng);
            mesh.AddPoint(x, y, 0.01 * x + 0.002 * y * y / 1000);
        }
        mesh.Mesh2(nullptr);
        ASSERT_GT(mesh.Tin().Faces().size(), 50000u);
    }
    TDwaDelaunay mesh;
    TThreadPool pool{7};
};

TEST_F(LoopGridPool, GridEqualsFaceByFaceBuild) {
    THalfEdgeTIN& tin = mesh.Tin();
    tin.UpdateLoopGrid();
    const TGridState serial = Snapshot(tin);
    tin.UpdateLoopGrid(&pool);
    const TGridState para = Snapshot(tin);

    ASSERT_EQ(serial.Cells.size(), para.Cells.size());
    ASSERT_EQ(serial.Cells.size(), 100u * 100u);
    size_t listed = 0;
    for (size_t c = 0; c < serial.Cells.size(); ++c) {
        ASSERT_EQ(serial.Cells[c], para.Cells[c]) << "cell " << c;
        // Faces are listed in store order.
        for (size_t k = 1; k < para.Cells[c].size(); ++k)
            ASSERT_LT(para.Cells[c][k - 1]->FStoreIndex, para.Cells[c][k]->FStoreIndex);
        listed += para.Cells[c].size();
    }
    EXPECT_GE(listed, tin.Faces().size());
    ASSERT_EQ(serial.Entries.size(), para.Entries.size());
    for (size_t i = 0; i < serial.Entries.size(); ++i) {
        ASSERT_TRUE(SameEntry(serial.Entries[i], para.Entries[i])) << "face " << i;
        EXPECT_EQ(para.Entries[i].face, tin.Faces()[i]);
    }
    EXPECT_EQ(serial.Hints, para.Hints);
}

TEST_F(LoopGridPool, HeightsAndFaceListEqualWithAndWithoutPool) {
    THalfEdgeTIN& tin = mesh.Tin();
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-10, 1010);
    std::vector<TPointX> probes;
    for (int i = 0; i < 2000; ++i)
        probes.emplace_back(u(rng), u(rng), 0);

    auto heights = [&](TThreadPool* p) {
        std::vector<double> h;
        tin.BeginCalcHeight(p);
        for (const TPointX& q : probes) {
            double z = 0;
            h.push_back(tin.CalcHeight(q, z) ? z : -1e300);
        }
        tin.EndCalcHeight();
        return h;
    };
    const std::vector<double> a = heights(nullptr), b = heights(&pool);
    EXPECT_EQ(a, b);
    // Points inside the hull find a face: the probes away from the border
    // have heights.
    int found = 0;
    for (size_t i = 0; i < probes.size(); ++i)
        if (probes[i].dX > 50 && probes[i].dX < 950 && probes[i].dY > 50 && probes[i].dY < 950) {
            EXPECT_GT(a[i], -1e300);
            ++found;
        }
    EXPECT_GT(found, 1000);

    TPolylineList s, p;
    tin.GetTinListA(s);
    tin.GetTinListA(p, &pool);
    ASSERT_EQ(s.Count(), static_cast<int>(tin.Faces().size()));
    ASSERT_EQ(s.Count(), p.Count());
    for (int i = 0; i < s.Count(); ++i) {
        ASSERT_EQ(s[i].Count(), 3);
        ASSERT_TRUE(s[i].IsEqual(p[i])) << "face " << i;
        ASSERT_EQ(s[i].Capacity(), p[i].Capacity());
    }
}

} // namespace
} // namespace kel
