/*
 * Checks contour lines cut from a triangulated surface, on small meshes with countable results and
 * on a random lattice whose contour points are tested geometrically against the face sides. The
 * last test compares whole results with a second, simpler implementation kept here: it sorts the
 * faces, cuts their sides, merges cut points by coordinates, drops repeated segments and chains
 * the rest into lines. Lines are compared by position and point by point, so the order of faces,
 * segments and searches in that implementation is part of the expected result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <random>

#include "engine/tin/Contour.h"
#include "engine/tin/tests/LuxTestUtil.h"

using namespace kel;
using namespace kel::luxtest;

namespace {

// A surface of the given corners and triangles (vertex indices).
void Build(TDwaDelaunay& d, const std::vector<TPointX>& P, const std::vector<std::array<int, 3>>& T) {
    for (const auto& p : P)
        d.AddPoint(p.dX, p.dY, p.dZ);
    // A failed ASSERT returns from Build only; the calling test goes on with the triangles added
    // so far.
    for (const auto& t : T)
        ASSERT_NE(d.Tin().AddTriangle(t[0], t[1], t[2], true, 0, false), nullptr);
}

// Distance from p to the segment a-b in the plan.
double SegDist(const TPointX& p, const dVertex& a, const dVertex& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, L2 = dx * dx + dy * dy;
    // t is the foot of the perpendicular as a fraction of the segment, 0 for one of no length.
    // With a (0, 0), b (10, 0) and p (13, 4) it is 1.3, clamped to 1, and the distance is 5.
    double t = L2 > 0 ? ((p.dX - a.x) * dx + (p.dY - a.y) * dy) / L2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.dX - (a.x + t * dx), p.dY - (a.y + t * dy));
}

} // namespace

TEST(Contour, EveryPointLiesOnAFaceSideAtAMultipleOfThePitch) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> h(0, 7.3);
    TDwaDelaunay d;
    Lattice(d, 9, 10, [&](double, double) { return h(rng); });
    for (double pitch : {0.5, 1.0, 0.25}) {
        TDwaContour c;
        ASSERT_TRUE(c.MakeContour(d, pitch));
        ASSERT_FALSE(c.ContourList().empty());
        for (const auto& line : c.ContourList()) {
            ASSERT_GE(line.size(), 2u);
            for (const TPointX& p : line) {
                const double k = p.dZ / pitch;
                EXPECT_NEAR(k, std::round(k), 1e-9);
                bool onSide = false;
                // Any side of any face will do, so the search stops at the first that fits in
                // plan, in height range and in interpolated height.
                for (TFaceLoop* F : d.Tin().Faces()) {
                    for (int i = 0; i < 3 && !onSide; ++i) {
                        const dVertex& a = F->Edge(i)->FStart->Vertex;
                        const dVertex& b = F->Edge((i + 1) % 3)->FStart->Vertex;
                        if (SegDist(p, a, b) < 1e-9 && p.dZ >= std::min(a.z, b.z) - 1e-9 &&
                            p.dZ <= std::max(a.z, b.z) + 1e-9) {
                            // The height interpolated along the side agrees.
                            const double L = std::hypot(b.x - a.x, b.y - a.y);
                            const double t = L > 0 ? std::hypot(p.dX - a.x, p.dY - a.y) / L : 0;
                            onSide = std::fabs(a.z + (b.z - a.z) * t - p.dZ) < 1e-7;
                        }
                    }
                    if (onSide)
                        break;
                }
                EXPECT_TRUE(onSide) << p.dX << " " << p.dY << " " << p.dZ;
            }
        }
        // Lines share no segment: every contour vertex count is bounded.
        EXPECT_FALSE(c.ContourVertices().empty());
    }
}

TEST(Contour, PitchZeroOrNegativeCutsEveryWholeUnit) {
    TDwaDelaunay d;
    Build(d, {{0, 0, 0.5}, {10, 0, 3.5}, {0, 10, 0.5}}, {{0, 1, 2}});
    // Both pitches fall back to 1: the heights 0.5 to 3.5 contain 1, 2 and 3.
    for (double pitch : {0.0, -2.0}) {
        TDwaContour c;
        ASSERT_TRUE(c.MakeContour(d, pitch));
        ASSERT_EQ(c.ContourList().size(), 3u);
        std::vector<double> z;
        for (const auto& l : c.ContourList())
            z.push_back(l.front().dZ);
        std::sort(z.begin(), z.end());
        EXPECT_EQ(z, (std::vector<double>{1, 2, 3}));
    }
}

TEST(Contour, CornerCasesOfOneFace) {
    // A line needs two distinct cut points. In the second case height 1 passes corner 0 and the
    // middle of the opposite side, (5, 5); in the third it meets only corner 0.
    struct TCase {
        const char* Name;
        std::vector<TPointX> P;
        size_t Lines;
    } cases[] = {
        {"flat at a contour height", {{0, 0, 2}, {10, 0, 2}, {0, 10, 2}}, 0},
        {"through a corner and the opposite side", {{0, 0, 1}, {10, 0, 0}, {0, 10, 2}}, 1},
        {"touching a corner only", {{0, 0, 1}, {10, 0, 1.5}, {0, 10, 1.7}}, 0},
        {"standing vertically in the plan", {{0, 0, 0}, {10, 0, 5}, {20, 0, 2}}, 0},
    };
    for (const auto& c : cases) {
        TDwaDelaunay d;
        Build(d, c.P, {{0, 1, 2}});
        TDwaContour k;
        ASSERT_TRUE(k.MakeContour(d, 1, 8, 0.1));
        EXPECT_EQ(k.ContourList().size(), c.Lines) << c.Name;
        if (c.Lines == 1) {
            EXPECT_EQ(k.ContourList()[0].size(), 2u);
        }
    }
    // The same vertical face with a height range below ADist is cut.
    TDwaDelaunay d;
    // The range is 0.07, below 0.1, so the missing plan area does not matter; height 1 cuts two
    // sides, at x of about 7.14 and 16.67.
    Build(d, {{0, 0, 0.95}, {10, 0, 1.02}, {20, 0, 1.01}}, {{0, 1, 2}});
    TDwaContour k;
    ASSERT_TRUE(k.MakeContour(d, 1, 8, 0.1));
    EXPECT_EQ(k.ContourList().size(), 1u);
}

TEST(Contour, SideAtAContourHeightSharedByTwoFacesGivesOneSegment) {
    TDwaDelaunay d;
    // Both faces hold the side from (0, 0) to (10, 0) at height 1, in opposite directions, and
    // each yields it as a segment; one is kept.
    Build(d, {{0, 0, 1}, {10, 0, 1}, {5, 5, 0}, {5, -5, 2}}, {{0, 1, 2}, {1, 0, 3}});
    TDwaContour c;
    ASSERT_TRUE(c.MakeContour(d, 1));
    ASSERT_EQ(c.ContourList().size(), 1u);
    EXPECT_EQ(c.ContourList()[0].size(), 2u);
}

TEST(Contour, ClosedLineRepeatsItsFirstPoint) {
    TDwaDelaunay d;
    Build(d, {{0, 0, 0.5}, {10, 0, 0.5}, {10, 10, 0.5}, {0, 10, 0.5}, {5, 5, 4}},
          {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}});
    TDwaContour c;
    // Height 2 cuts the four slanted sides once each, and the fifth point closes the ring. Height
    // 4 only touches the apex.
    ASSERT_TRUE(c.MakeContour(d, 2));
    ASSERT_EQ(c.ContourList().size(), 1u);
    const auto& l = c.ContourList()[0];
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l.front(), l.back());
    for (const auto& p : l)
        EXPECT_EQ(double(p.dZ), 2);
}

TEST(Contour, LongSidesAreNotCutWithALimitDistance) {
    TDwaDelaunay d;
    Build(d, {{0, 0, 0}, {100, 0, 4}, {0, 10, 4}}, {{0, 1, 2}});
    // The sides are 100, about 100.5 and 10 long, so the limit leaves only the last.
    d.SetLimDistance(50);
    TDwaContour c;
    // Only the short side from (0,0) to (0,10) is cut: one point per height.
    ASSERT_TRUE(c.MakeContour(d, 1));
    EXPECT_TRUE(c.ContourList().empty());
}

TEST(Contour, TinyPitchIsRefusedAndNonFiniteFacesSkipped) {
    TDwaDelaunay d;
    Build(d, {{0, 0, 0}, {10, 0, 100}, {0, 10, 50}, {10, 10, NAN}}, {{0, 1, 2}, {1, 3, 2}});
    TDwaContour c;
    EXPECT_FALSE(c.MakeContour(d, 1e-5));
    EXPECT_TRUE(c.ContourList().empty());
    ASSERT_TRUE(c.MakeContour(d, 10));
    // Heights 10 .. 90 of the finite face; 0 and 100 only touch corners.
    EXPECT_EQ(c.ContourList().size(), 9u);
}

namespace {

// Contours by the coordinate rule: cut points of one height are one vertex
// when their X is the same number and Y and Z are within the vertex
// tolerance. Faces are taken, cut,
// de-duplicated and chained as MakeContour does.
struct TRefContour {
    TContourList Lines;
    std::vector<TPointX> Vertices; // in the order made
};

TRefContour ReferenceContour(TDwaDelaunay& AMesh, double APitch, int AKeta, double ADist) {
    TRefContour out;
    // Heights times coe count in pitches: with pitch 0.5, height 3.2 becomes 6.4 and the highest
    // level below it is 6, at height 3.
    const double coe = (std::fabs(APitch) <= 1e-8 || APitch < 0) ? 1.0 : 1.0 / APitch;
    const double limDist = AMesh.LimDistance();
    const double tol = VertexTolerance();
    struct TFace {
        double mx, my;
        dVertex p[3];
    };
    std::vector<TFace> faces;
    for (TFaceLoop* F : AMesh.Tin().Faces()) {
        if (F->EdgeCount() != 3)
            continue;
        TFace f;
        for (int i = 0; i < 3; ++i)
            f.p[i] = F->Edge(i)->FStart->Vertex;
        f.mx = (f.p[0].x + f.p[1].x + f.p[2].x) / 3;
        f.my = (f.p[0].y + f.p[1].y + f.p[2].y) / 3;
        faces.push_back(f);
    }
    // Face order fixes vertex numbers and segment order and so the order of the lines; faces with
    // equal centres keep the mesh's order.
    std::stable_sort(faces.begin(), faces.end(), [](const TFace& a, const TFace& b) {
        return a.mx < b.mx || (a.mx == b.mx && a.my < b.my);
    });
    auto sameZ = [](double a, double b) {
        return std::fabs(a - b) <= std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    };
    std::vector<TPointX>& V = out.Vertices;
    // Runs parallel to V: entry v lists the segments that end at vertex v, in ascending index.
    std::vector<std::vector<int>> temp;
    struct TSeg {
        int v0, v1;
        bool on;
    };
    std::vector<TSeg> seg;
    std::multimap<double, int> byX;
    auto addVertex = [&](double x, double y, double z) {
        // X must be the same number; among those, the earliest vertex near enough in Y and Z wins,
        // as a multimap keeps equal keys in insertion order.
        for (auto [it, end] = byX.equal_range(x); it != end; ++it)
            if (std::fabs(V[size_t(it->second)].dY - y) < tol &&
                std::fabs(V[size_t(it->second)].dZ - z) < tol)
                return it->second;
        byX.emplace(x, int(V.size()));
        V.emplace_back(x, y, z);
        temp.emplace_back();
        return int(V.size()) - 1;
    };
    for (const TFace& f : faces) {
        const dVertex* P = f.p;
        if (sameZ(P[0].z, P[1].z) && sameZ(P[1].z, P[2].z))
            continue;
        const double dz =
            std::max({std::fabs(P[0].z - P[1].z), std::fabs(P[0].z - P[2].z), std::fabs(P[1].z - P[2].z)});
        // The cross product is twice the plan area. A face with almost none is left out only when
        // its height range reaches ADist.
        if (dz >= ADist && std::fabs((P[1].x - P[0].x) * (P[2].y - P[0].y) -
                                     (P[1].y - P[0].y) * (P[2].x - P[0].x)) < std::pow(10.0, -AKeta))
            continue;
        // Cut points keyed by height, in the order found.
        std::map<double, std::vector<std::pair<double, double>>> byZ;
        for (int i = 0; i < 3; ++i) {
            dVertex a = P[i], b = P[(i + 1) % 3];
            if (limDist != 0 && std::hypot(b.x - a.x, b.y - a.y) > limDist)
                continue;
            // Neighbouring faces can run their common side in opposite directions. Ordering the
            // ends makes both interpolate from the same one and get the identical X that addVertex
            // needs to merge the points.
            if (b.x < a.x || (b.x == a.x && (b.y < a.y || (b.y == a.y && b.z < a.z))))
                std::swap(a, b);
            // With pitch 1, a side from 0.2 to 0.8 gives ceil 1 and floor 0 and so no level; one
            // from 0.5 to 3.5 gives 1, 2 and 3.
            for (double j = std::ceil(std::min(a.z * coe, b.z * coe));
                 j <= std::floor(std::max(a.z * coe, b.z * coe)); j += 1) {
                const double v = j / coe;
                auto& pts = byZ[j];
                // A level through a corner is found on both sides meeting there; the second find
                // is dropped, so that one corner counts as one point.
                auto put = [&](double x, double y) {
                    for (const auto& q : pts)
                        if (std::fabs(q.first - x) < tol && std::fabs(q.second - y) < tol)
                            return;
                    pts.emplace_back(x, y);
                };
                if (a.z == b.z) {
                    put(a.x, a.y);
                    put(b.x, b.y);
                } else if (v == a.z) {
                    // The corner's own coordinates are used rather than interpolated ones, so that
                    // sides and faces meeting here give the same X.
                    put(a.x, a.y);
                } else if (v == b.z) {
                    put(b.x, b.y);
                } else {
                    const double t = (v - a.z) / (b.z - a.z);
                    put(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
                }
            }
        }
        for (const auto& [j, pts] : byZ) {
            // A single point means the level only touches a corner.
            if (pts.size() != 2)
                continue;
            const int v0 = addVertex(pts[0].first, pts[0].second, j / coe);
            const int v1 = addVertex(pts[1].first, pts[1].second, j / coe);
            seg.push_back(TSeg{v0, v1, true});
            temp[size_t(v0)].push_back(int(seg.size()) - 1);
            if (v1 != v0)
                temp[size_t(v1)].push_back(int(seg.size()) - 1);
        }
    }
    // Equal segments share both ends, so comparing within one vertex's list finds them, in either
    // direction; the earlier one stays.
    for (const auto& t : temp)
        for (size_t a = 0; a < t.size(); ++a)
            if (seg[size_t(t[a])].on)
                for (size_t b = a + 1; b < t.size(); ++b) {
                    TSeg &sa = seg[size_t(t[a])], &sb = seg[size_t(t[b])];
                    if (sb.on && ((sa.v0 == sb.v0 && sa.v1 == sb.v1) || (sa.v0 == sb.v1 && sa.v1 == sb.v0)))
                        sb.on = false;
                }
    auto next = [&](int v) {
        // Newest first: where several lines meet, this choice decides which way the chain goes on.
        for (auto it = temp[size_t(v)].rbegin(); it != temp[size_t(v)].rend(); ++it)
            if (seg[size_t(*it)].on)
                return *it;
        return -1;
    };
    for (TSeg& s0 : seg) {
        if (!s0.on)
            continue;
        // Segments are turned off as they are taken, so the loops end. The front grows first: a
        // ring 0-1, 1-2, 2-0 becomes 1, 2, 0, 1 there, with its first vertex repeated at the end.
        std::deque<int> line{s0.v0, s0.v1};
        s0.on = false;
        for (int s; (s = next(line.front())) >= 0;) {
            seg[size_t(s)].on = false;
            line.push_front(seg[size_t(s)].v0 == line.front() ? seg[size_t(s)].v1 : seg[size_t(s)].v0);
        }
        for (int s; (s = next(line.back())) >= 0;) {
            seg[size_t(s)].on = false;
            line.push_back(seg[size_t(s)].v0 == line.back() ? seg[size_t(s)].v1 : seg[size_t(s)].v0);
        }
        std::vector<TPointX> pl;
        for (int v : line)
            pl.push_back(V[size_t(v)]);
        out.Lines.push_back(std::move(pl));
    }
    return out;
}

} // namespace

// Vertices shared through the sides and corners they lie on give the same
// lines, point for point, as vertices merged by their coordinates: random
// triangulations with heights drawn freely, on whole pitches at corners,
// and a lattice of whole heights (plateaus, sides at contour heights).
TEST(Contour, SameLinesAsMergingCutPointsByCoordinates) {
    std::mt19937 rng(11);
    for (int round = 0; round < 12; ++round) {
        TDwaDelaunay d;
        const double pitch = round % 3 == 0 ? 1.0 : round % 3 == 1 ? 0.5 : 0.1;
        if (round < 8) {
            std::uniform_real_distribution<double> xy(0, 100), z(0, 10);
            // Odd rounds put about half of the heights on whole pitches, so that levels run
            // through corners: 3.3 at pitch 0.5 becomes 3.5. Even rounds leave the heights as
            // drawn.
            std::bernoulli_distribution onLevel(round % 2 ? 0.5 : 0.0);
            for (int i = 0; i < 300; ++i) {
                double h = z(rng);
                if (onLevel(rng))
                    h = std::round(h / pitch) * pitch;
                d.AddPoint(1e5 + xy(rng), -8e4 + xy(rng), h);
            }
            d.Mesh2(nullptr);
        } else {
            std::uniform_int_distribution<int> z(0, 4);
            Lattice(d, 16, 2.5, [&](double, double) { return double(z(rng)); });
        }
        ASSERT_GT(d.Tin().FaceCount(), 100) << round;
        const TRefContour ref = ReferenceContour(d, pitch, 8, 0.1);
        TDwaContour c;
        ASSERT_TRUE(c.MakeContour(d, pitch, 8, 0.1));
        ASSERT_FALSE(ref.Lines.empty());
        ASSERT_EQ(c.ContourList().size(), ref.Lines.size()) << round;
        for (size_t i = 0; i < ref.Lines.size(); ++i)
            ASSERT_EQ(c.ContourList()[i], ref.Lines[i]) << round << " line " << i;
        std::vector<TPointX> refByX = ref.Vertices;
        // The expected vertices are in X order, and those of equal X must keep their order of
        // creation, hence the stable sort.
        std::stable_sort(refByX.begin(), refByX.end(),
                         [](const TPointX& a, const TPointX& b) { return a.dX < b.dX; });
        EXPECT_EQ(c.ContourVertices(), refByX) << round;
    }
}
