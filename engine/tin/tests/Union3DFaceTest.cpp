/*
 * Feeds small triangles and quads to TDwaUnion3DFace and reads back the vertex list and half-edge
 * mesh behind it, to pin down when corners merge, which height survives, how a quad is cut and
 * what outlives the union. The last test compares RoundHalfAwayFast bit by bit with TPrecision on
 * every value the fast version accepts. Its random input comes from a fixed seed, so a failure
 * repeats.
 */
#include <gtest/gtest.h>

#include "engine/tin/Union3DFace.h"

#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>

using namespace kel;

namespace {

// A shared edge is counted from both of its faces, so two triangles joined along one edge give 2
// and separate ones give 0.
int InteriorMates(THalfEdgeTIN& tin) {
    int n = 0;
    for (TFaceLoop* F : tin.Faces())
        for (int i = 0; i < F->EdgeCount(); ++i)
            n += F->Edge(i)->FMate != nullptr;
    return n;
}

} // namespace

// The faces meet along (10, 0)-(0, 10), the second one's copies of those corners being shifted by
// Dx and Dz. Merged they leave 4 vertices, unmerged 3 + 3 = 6. In the first case 100.2002 rounds
// to 100.2 at 3 decimals, in the second 100.202 stays apart, and in the third 100.2 and 100.4 both
// round to 100.
TEST(Union3DFace, CornersEqualAfterRoundingShareVertices) {
    struct TCase {
        int Unit;
        double Dx, Dz;
        int Vertices;
        int Mates;
    } cases[] = {
        {0, 2e-7, 2e-4, 4, 2}, // within the rounding of 6 and 3 decimals
        {0, 0, 0.002, 6, 0},   // heights differ after rounding to 3 decimals
        {1, 2e-4, 0.2, 4, 2},  // 3 and 0 decimals
    };
    for (const auto& c : cases) {
        TDwaUnion3DFace u;
        u.SetUnitFlg(c.Unit);
        const TPointX a[3] = {{0, 0, 100.2}, {10, 0, 100.2}, {0, 10, 100.2}};
        const TPointX b[3] = {{10 + c.Dx, 0, 100.2 + c.Dz}, {10, 10, 100}, {0, 10 - c.Dx, 100.2 + c.Dz}};
        EXPECT_EQ(u.Add3DFace(3, a), 0);
        u.Add3DFace(3, b);
        EXPECT_EQ(u.VertexList().Count(), c.Vertices) << c.Unit << " " << c.Dz;
        EXPECT_EQ(u.Tin().FaceCount(), 2);
        EXPECT_EQ(InteriorMates(u.Tin()), c.Mates) << c.Unit << " " << c.Dz;
    }
}

// With unit 1 the heights 100.2 and 100.4 at (0, 0) both round to 100, so 6 corners make 5
// vertices. The lower one is added first, so keeping the first value seen would fail here.
TEST(Union3DFace, SharedVertexKeepsTheHighestHeight) {
    TDwaUnion3DFace u;
    u.SetUnitFlg(1);
    const TPointX a[3] = {{0, 0, 100.2}, {10, 0, 0}, {0, 10, 0}};
    const TPointX b[3] = {{0, 0, 100.4}, {-10, 0, 0}, {0, -10, 0}};
    u.Add3DFace(3, a);
    u.Add3DFace(3, b);
    EXPECT_EQ(u.VertexList().Count(), 5);
    EXPECT_EQ(u.VertexList().GetVertex(0)->z, 100.4);
}

TEST(Union3DFace, QuadSplitsAlongTheFirstDiagonalAndOtherCountsAreRefused) {
    TDwaUnion3DFace u;
    // Five points, so that the refused count of 5 below still has a full array behind it.
    const TPointX q[5] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 5, 5}};
    u.Add3DFace(4, q);
    ASSERT_EQ(u.Tin().FaceCount(), 2);
    auto corners = [&](int f) {
        std::vector<int> c;
        for (int i = 0; i < 3; ++i)
            c.push_back(u.Tin().Face(f)->Edge(i)->FStart->Attr);
        return c;
    };
    EXPECT_EQ(corners(0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(corners(1), (std::vector<int>{0, 2, 3}));
    for (int n : {2, 5}) {
        try {
            u.Add3DFace(n, q);
            FAIL() << n;
        } catch (const EKelError& e) {
            EXPECT_STREQ(e.what(), "3DFaceは3点or4点のみ対応");
        }
        // A refused call must leave the quad's 4 vertices and 2 faces as they were.
        EXPECT_EQ(u.VertexList().Count(), 4);
        EXPECT_EQ(u.Tin().FaceCount(), 2);
    }
}

TEST(Union3DFace, CallersTinOutlivesTheUnionAndClearEmptiesIt) {
    TVertexList vl(true);
    THalfEdgeTIN tin(&vl);
    const TPointX a[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    {
        TDwaUnion3DFace u(tin, vl);
        u.Add3DFace(3, a);
    }
    EXPECT_EQ(vl.Count(), 3);
    EXPECT_EQ(tin.FaceCount(), 1);
    // The second union starts on a mesh that already holds a face, and its Clear must empty that
    // too.
    TDwaUnion3DFace u(tin, vl);
    u.Add3DFace(3, a);
    u.Clear();
    EXPECT_EQ(vl.Count(), 0);
    EXPECT_EQ(tin.FaceCount(), 0);
}

// The binary rounding of the corner keys gives the precision object's
// result wherever it answers, and leaves to it the values near a tie.
TEST(Union3DFace, FastRoundingAgreesWithThePrecisionObject) {
    std::mt19937_64 rng(96);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> digits(-8, 14);
    const int decimals[] = {0, 3, 6};
    const double pows[] = {1e0, 1e3, 1e6};
    // Each precision counts 300000 random and 3 * 200000 grid values, 2.7 million in all. Over 0.8
    // of them must be answered, otherwise a fast path that refused everything would pass
    // unnoticed.
    int64_t answered = 0, total = 0;
    for (int k = 0; k < 3; ++k) {
        TPrecision prec;
        prec.SetPrecision(decimals[k]);
        // Counted: the plain values, not the ties made on purpose.
        auto check = [&](double v, bool counted = false) {
            double r = 0;
            total += counted;
            if (!RoundHalfAwayFast(v, pows[k], r))
                return;
            answered += counted;
            const double want = prec.Round(v);
            // Bytes are compared because == would take -0.0 for 0.0.
            ASSERT_EQ(std::memcmp(&r, &want, sizeof r), 0)
                << std::setprecision(17) << v << " at " << decimals[k] << ": " << r << " vs " << want;
        };
        for (int i = 0; i < 300000; ++i) {
            // Magnitudes from 1e-8 to 1e14, either sign.
            const double v = (unit(rng) + 0.1) * std::pow(10.0, digits(rng)) * (i % 2 ? -1 : 1);
            check(v, true);
            // Ties and near ties at the rounded decimal and at the 15th digit.
            const double step = 1 / pows[k];
            // Half a step above the value rounded down: v = 2.3 at 0 decimals gives the tie 2.5.
            const double tie = (std::floor(v * pows[k]) + 0.5) * step;
            check(tie);
            check(std::nextafter(tie, 0.0));
            check(std::nextafter(tie, 1e300));
            check(tie + step * 1e-9);
            check(tie - step * 1e-9);
        }
        // Grid coordinates of surveys and their heights.
        for (int i = 0; i < 200000; ++i) {
            check(-35000.0 + i * 0.001, true);
            check(12.3 + i * 0.0005, true);
            check(0.01 * i + 0.02 * (i / 7), true);
        }
        for (double v :
             {0.0, -0.0, 1e-7, 9.99999e-8, 0.5, 1.5, 2.5, -0.5, 0.0005, 0.0015, 123.4565, 1e13 / pows[k],
              std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
            check(v);
    }
    // The fast path answers nearly always (not below 1e-7, nor from 1e13 on).
    EXPECT_GT(double(answered), 0.8 * double(total));
}
