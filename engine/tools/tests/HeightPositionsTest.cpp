// Height positions along a polyline: the result polyline in both modes from
// the worked cases, InsIndex, the errors and a closed reference.
#include <gtest/gtest.h>

#include "engine/tools/HeightPositions.h"
#include "platform/sys/KelError.h"

#include <cmath>

using namespace kel;

namespace {

// Poly points into the storage of Pts and does not own it. A TRef must therefore outlive each list
// that uses it and stay uncopied, with Pts unchanged in size.
struct TRef {
    std::vector<TPointX> Pts;
    TPolyLine Poly;
    explicit TRef(std::vector<TPointX> p) : Pts(std::move(p)) {
        Poly.nN = int32_t(Pts.size());
        Poly.lpPoint = Pts.data();
    }
};

std::vector<double> Zs(const THIN10List& l) {
    std::vector<double> z;
    for (const TPointX& p : l.AnsPoly())
        z.push_back(p.dZ);
    return z;
}

} // namespace

TEST(HeightPositions, InsertModeKeepsVertexHeights) {
    TRef ref({{0, 0, 1}, {10, 0, 2}, {20, 0, 4}}); // lengths 0, 10, 20
    THIN10List l;
    // The mode is set before Init. In this mode the reference heights 1, 2 and 4 stay, and only
    // the inserted point at length 5 takes a typed height.
    l.SetInsMode(true);
    l.Init(&ref.Poly);
    l.AddLen(5, 3);
    ASSERT_EQ(l.AnsPolyCount(), 4);
    EXPECT_EQ(Zs(l), (std::vector<double>{1, 3, 2, 4}));
    EXPECT_EQ(l.AnsPoly()[1].dX, 5);
    EXPECT_EQ(l.InsIndex(), 1);
    l.AddPnt(2, 99);
    EXPECT_EQ(Zs(l), (std::vector<double>{1, 3, 2, 4})) << "a vertex position changes nothing here";
    // Position 0 is the one inserted at 5; with height 0 it no longer counts for InsIndex.
    l.SetHeights(0, 0);
    EXPECT_EQ(l.InsIndex(), -1) << "no inserted height above 1e-4";
}

TEST(HeightPositions, HeightsFromTheNearestPositions) {
    TRef ref({{0, 0, 1}, {10, 0, 2}, {20, 0, 4}});
    THIN10List l;
    l.Init(&ref.Poly);
    l.AddLen(5, 3);
    l.AddLen(15, 5);
    ASSERT_EQ(l.AnsPolyCount(), 5);
    const std::vector<double> z = Zs(l);
    EXPECT_EQ(z[1], 3);
    EXPECT_EQ(z[2], 3) << "at 10 neither is nearer: the first (a = b)";
    EXPECT_EQ(z[3], 5);
    // From 5 to 15 the height rises by 2 over 10, or 0.2 per unit, so 5 further on it is 5 + 1 =
    // 6.
    EXPECT_DOUBLE_EQ(z[4], 6) << "at 20 extrapolated along 5 and 15";
    EXPECT_EQ(l.InsIndex(), 1);
    l.AddPnt(2, 7);
    EXPECT_EQ(Zs(l).back(), 7) << "a vertex position gives its vertex the typed height";
    l.Clear();
    EXPECT_EQ(l.AnsPolyCount(), 0);
}

TEST(HeightPositions, ErrorsAndClosedReference) {
    TRef ref({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    THIN10List l;
    l.Init(&ref.Poly);
    // The open reference is 10 + 10 = 20 long and has vertices 0 to 2, so length 25 and vertex 3
    // both lie outside.
    EXPECT_THROW(l.AddLen(25, 1), EKelError);
    EXPECT_THROW(l.AddPnt(3, 1), EKelError);
    THIN10List closed;
    closed.SetShapeClose(true);
    closed.SetInsMode(true);
    closed.Init(&ref.Poly);
    EXPECT_NEAR(closed.Len(3), 20 + std::hypot(10, 10), 1e-12);
    // The closing side runs from 20 to about 34.14, so 25 is now valid; its point goes behind the
    // last vertex, at index 3.
    closed.AddLen(25, 2); // on the closing side
    ASSERT_EQ(closed.AnsPolyCount(), 4);
    EXPECT_EQ(closed.AnsPoly()[3].dZ, 2);
    THIN10List empty;
    TRef none({});
    empty.Init(&none.Poly);
    // With no vertices even length 0 is refused.
    EXPECT_THROW(empty.AddLen(0, 1), EKelError);
}
