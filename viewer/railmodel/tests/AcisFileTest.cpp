// The boundary model and its SAT text: numbers, identifiers, entity order and
// numbering, face frames, and a hand-assembled cube read back by an
// independent ACIS reader.
#include "viewer/railmodel/AcisFile.h"
#include "viewer/railmodel/tests/SolidTestUtil.h"

#include "engine/drawing/PolylineList.h"
#include "engine/tin/Tessellate.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

using namespace kel;

namespace {

TEST(SatNumber, FollowsTheFifteenDigitRule) {
    const struct {
        double v;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {-3.25, "-3.25"},
        {12.5, "12.5"},
        {250.125, "250.125"},
        {100.0, "100"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {0.00001, "1E-005"},
        {1e-10, "1E-010"},
        {-2.5e-7, "-2.5E-007"},
        {1.5e20, "1.5E020"},
        {2e15, "2E015"},
        {1e15, "1E015"},
        {999999999999999.0, "999999999999999"},
        {123456789012345678.0, "1.23456789012346E017"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {-1234.56789012345678, "-1234.56789012346"},
        {1e100, "1E100"},
        {1e-300, "1E-300"},
        {0.1 + 0.2, "0.3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SatNumber(c.v), c.text) << c.v;
}

TEST(VuqBodyID, PartsTextAndLevels) {
    TVuq_BodyID id = TVuq_BodyID::Create(1, 2, 3, 4, 5);
    id.SetIDY(0x77);
    EXPECT_EQ(id.ToString(), "01-02-0003-0004-050000");
    EXPECT_EQ(id.ID1(), 1u);
    EXPECT_EQ(id.ID2(), 2u);
    EXPECT_EQ(id.ID3(), 3u);
    EXPECT_EQ(id.ID4(), 4u);
    EXPECT_EQ(id.ID5(), 5u);
    EXPECT_EQ(id.IDY(), 0x77u);
    EXPECT_EQ(id.GetID(1).ToString(), "01-00-0000-0000-000000");
    EXPECT_EQ(id.ToString(2), "01-02-0000-0000-000000");
    EXPECT_EQ(id.GetID(5).IDY(), 0u);
    EXPECT_EQ(id.GetID(6).IDY(), 0x77u);
    // Each part truncated to its width.
    EXPECT_EQ(TVuq_BodyID::Create(0x1FF, 0x102, 0x12345, 0x10004).ToString(), "FF-02-2345-0004-000000");
    const std::uint64_t raw = 0x0102000300040500ull;
    EXPECT_EQ(TVuq_BodyID(raw).ToString(), "01-02-0003-0004-050000");
    EXPECT_EQ(static_cast<std::uint64_t>(TVuq_BodyID::Create(1, 2, 3, 4, 5)), raw);
}

TEST(T3DPointInequality, RelativeAndAbsoluteTolerance) {
    const struct {
        T3DPoint a, b;
        bool differ;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, false},
        {{0, 0, 0}, {5e-13, 0, 0}, false},
        {{0, 0, 0}, {2e-12, 0, 0}, true},
        {{1e6, 0, 0}, {1e6 + 1e-7, 0, 0}, false}, // within 1e-12 x 1e6
        {{1e6, 0, 0}, {1e6 + 1e-5, 0, 0}, true},
        {{1, 2, 3}, {1, 2, 3.1}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.a != c.b, c.differ) << c.a.x << " " << c.b.x;
}

TEST(SatWriter, EmptyModelWritesFourLines) {
    TACISFile f;
    EXPECT_EQ(f.SatText(), "700 0 0 0\r\n"
                           "15 Kel ACIS WRITER 16 ACIS 7.0 Unknown 24 Tue Jul 10 15:38:32 2007\r\n"
                           "1 9.9999999999999995e-007 1e-010\r\n"
                           "End-of-ACIS-data\r\n");
}

TEST(SatWriter, CubeRecordsInOrder) {
    TACISFile f;
    BuildUnitCube(f);
    const std::vector<std::string> lines = SplitCrLf(f.SatText());
    // body, lump, shell + 6 x (face, colour, plane), 6 x (loop + 4 coedges),
    // 12 x (edge, colour, curve), 8 x (vertex, point).
    ASSERT_EQ(lines.size(), 4u + 1 + 1 + 1 + 18 + 30 + 36 + 16);
    EXPECT_EQ(lines[0], "700 0 1 0");
    EXPECT_EQ(lines[3], "body $-1 -1 $-1 $1 $-1 $-1 #");
    EXPECT_EQ(lines[4], "lump $-1 -1 $-1 $-1 $2 $0 #");
    EXPECT_EQ(lines[5], "shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #");
    // Face 0 (record 3): colour 4, next face 6, loop 21, shell 2, plane 5.
    EXPECT_EQ(lines[6], "face $4 -1 $-1 $6 $21 $2 $-1 $5 forward single #");
    EXPECT_EQ(lines[7], "color-adesk-attrib $-1 -1 $-1 $-1 $3 2 #");
    // The bottom face v0 v3 v2 v1: normal -Z, u from v0 towards v3.
    EXPECT_EQ(lines[8], "plane-surface $-1 -1 $-1 0 0 0 0 0 -1 0 1 0 forward_v I I I I #");
    // The last face (record 18) has no next face.
    EXPECT_EQ(lines[3 + 18], "face $19 -1 $-1 $-1 $46 $2 $-1 $20 forward single #");
    // Loop 0 (record 21) and its first coedge (record 22): edge e3 reversed;
    // e3 is also used forward by the left face's first coedge (record 46 + 1).
    EXPECT_EQ(lines[3 + 21], "loop $-1 -1 $-1 $-1 $22 $3 #");
    EXPECT_EQ(lines[3 + 22], "coedge $-1 -1 $-1 $23 $25 $47 $60 reversed $21 $-1 #");
    // Edge e0 (record 51): colour 52, v0 (87) to v1 (89), length 1, last
    // user the front face's first coedge (record 32), curve 53.
    EXPECT_EQ(lines[3 + 51], "edge $52 -1 $-1 $87 0 $89 1 $32 $53 forward @7 unknown #");
    EXPECT_EQ(lines[3 + 52], "color-adesk-attrib $-1 -1 $-1 $-1 $51 1 #");
    EXPECT_EQ(lines[3 + 53], "straight-curve $-1 -1 $-1 0 0 0 1 0 0 I I #");
    EXPECT_EQ(lines[3 + 87], "vertex $-1 -1 $-1 $75 $88 #");
    EXPECT_EQ(lines[3 + 88], "point $-1 -1 $-1 0 0 0 #");
    EXPECT_EQ(lines.back(), "End-of-ACIS-data");
}

TEST(SatWriter, UnreachedEntitiesAreNotWritten) {
    TACISFile f;
    BuildUnitCube(f);
    const std::size_t before = SplitCrLf(f.SatText()).size();
    TAcisVertex* a = f.AddVertex({5, 5, 5});
    TAcisVertex* b = f.AddVertex({6, 5, 5});
    TAcisEdge* e = f.AddEdge(a, b, true);
    TAcisLoop* l = f.AddLoop({{e, true}, {e, false}});
    f.AddShell({{l, true}});
    EXPECT_EQ(SplitCrLf(f.SatText()).size(), before);
    EXPECT_FALSE(a->IsUsesing());
    EXPECT_EQ(a->No(), 0); // never numbered
}

TEST(SatWriter, OutputLineNoNumbersRecordsOnly) {
    TACISFile f;
    BuildUnitCube(f);
    f.SetOutputLineNo(true);
    const std::vector<std::string> lines = SplitCrLf(f.SatText());
    EXPECT_EQ(lines[0], "700 0 1 0");
    EXPECT_EQ(lines[3], "-0 body $-1 -1 $-1 $1 $-1 $-1 #");
    EXPECT_EQ(lines[4].rfind("-1 lump ", 0), 0u);
    EXPECT_EQ(lines.back(), "End-of-ACIS-data");
}

TEST(SatWriter, CoincidentEdgeHasZeroLengthAndDirection) {
    TACISFile f;
    TAcisVertex* a = f.AddVertex({1, 2, 3});
    TAcisVertex* b = f.AddVertex({1, 2, 3});
    TAcisEdge* e = f.AddEdge(a, b, true);
    EXPECT_EQ(e->Len(), 0);
    std::string line;
    e->Param().WriteSat(line);
    EXPECT_EQ(line, "straight-curve $-1 -1 $-1 1 2 3 0 0 0 I I #");
}

// An edge shared by four triangles (a fan around it): its users in the
// order their loops were made, each coedge's partner the next of them and
// the last's the first, as the SAT records name them.
TEST(SatWriter, EdgeOfFourUsersKeepsTheirOrderAndPartners) {
    TACISFile f;
    TAcisVertex* a = f.AddVertex({0, 0, 0});
    TAcisVertex* b = f.AddVertex({0, 0, 1});
    TAcisEdge* spine = f.AddEdge(a, b, true);
    std::vector<const TAcisCoedge*> made;
    for (int k = 0; k < 4; ++k) {
        TAcisVertex* c = f.AddVertex({std::cos(k * 1.5), std::sin(k * 1.5), 0.5});
        const TAcisEdgeRec uses[3] = {{spine, k % 2 == 0},
                                      {f.AddEdge(k % 2 == 0 ? b : a, c, true), true},
                                      {f.AddEdge(c, k % 2 == 0 ? a : b, true), true}};
        made.push_back(&f.AddLoop(uses, 3)->Coedge(0));
    }
    ASSERT_EQ(spine->CoedgeCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(spine->CoedgeAt(i), made[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(made[static_cast<std::size_t>(i)]->Partner(), made[static_cast<std::size_t>((i + 1) % 4)])
            << i;
    }
}

// An edge's length and unit direction against the line's own set-up of the
// same two points (every bit), from a zero-length edge through tiny and huge
// spans to random ones.
TEST(EdgeLine, LengthAndDirectionMatchTheLineParamBitForBit) {
    std::vector<std::pair<TPointX, TPointX>> cases = {
        {{1, 2, 3}, {1, 2, 3}},
        {{0, 0, 0}, {1e-300, 0, 0}},
        {{0, 0, 0}, {1e-160, 1e-160, 1e-160}},
        {{-1e300, 0, 0}, {1e300, 0, 0}},
        {{0, 0, 0}, {1e200, 1e200, 0}},
        {{5, -7, 0.25}, {-3, 11, 9.5}},
    };
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(-1e4, 1e4);
    for (int i = 0; i < 2000; ++i)
        cases.push_back({{u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}});
    auto bits = [](const TPointX& p) {
        std::array<std::uint64_t, 3> b{};
        std::memcpy(b.data(), &p, sizeof b);
        return b;
    };
    TACISFile f;
    int wrong = 0;
    for (const auto& [a, b] : cases) {
        const TAcisEdge* e = f.AddEdge(f.AddVertex(a), f.AddVertex(b), true);
        TAcisLineParam line;
        line.Init(a.dX, a.dY, a.dZ, b.dX, b.dY, b.dZ);
        const TPointX d = b - a;
        const double len = std::sqrt(d.dX * d.dX + d.dY * d.dY + d.dZ * d.dZ), got = e->Len();
        wrong += bits(e->Param().Root()) != bits(line.Root()) ||
                 bits(e->Param().Direction()) != bits(line.Direction()) ||
                 std::memcmp(&len, &got, sizeof len) != 0;
    }
    EXPECT_EQ(wrong, 0);
}

// Each coedge's neighbours are the ones before and after it in its loop, the
// last's next the first: for loops held inline and on the heap, and after a
// loop is set up again with another length. A coedge outside a loop has none.
TEST(LoopCoedges, NeighboursFollowTheirPlaceInTheLoop) {
    TACISFile f;
    std::vector<TAcisVertex*> v;
    for (int i = 0; i < 8; ++i)
        v.push_back(f.AddVertex({std::cos(i * 0.7), std::sin(i * 0.7), 0}));
    auto uses = [&](int n) {
        std::vector<TAcisEdgeRec> r;
        for (int i = 0; i < n; ++i)
            r.push_back(
                {f.AddEdge(v[static_cast<std::size_t>(i)], v[static_cast<std::size_t>((i + 1) % n)], true),
                 true});
        return r;
    };
    auto walk = [](const TAcisLoop& l) {
        const int n = l.CoedgeCount();
        int wrong = 0;
        for (int j = 0; j < n; ++j) {
            const TAcisCoedge& c = l.Coedge(j);
            wrong += c.Next() != &l.Coedge((j + 1) % n) || c.Prev() != &l.Coedge((j + n - 1) % n) ||
                     c.Owner() != &l || c.Next()->Prev() != &c;
        }
        return wrong;
    };
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        TAcisLoop* l = f.AddLoop(uses(n));
        ASSERT_EQ(l->CoedgeCount(), n);
        EXPECT_EQ(walk(*l), 0);
        const int again = n <= 3 ? n + 3 : n - 3; // across the inline limit and back
        l->Init(uses(again));
        ASSERT_EQ(l->CoedgeCount(), again);
        EXPECT_EQ(walk(*l), 0);
    }
    const TAcisCoedge lone;
    EXPECT_EQ(lone.Next(), nullptr);
    EXPECT_EQ(lone.Prev(), nullptr);
}

// A triangle's frame through its own three uses and through four uses with
// one corner repeated (the repeat dropped, the same three corners kept): the
// same frame bit for bit, over random triangles, slivers, collinear and
// coincident corners (within the tolerance or just beyond it), with no frame,
// a zero frame and a given one.
TEST(FaceFrame, TriangleFramesMatchThoseOfLoopsWithARepeatedCorner) {
    std::vector<std::array<TPointX, 3>> tris = {
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        {{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}},     // collinear
        {{{0, 0, 0}, {1e-13, 0, 0}, {0, 1, 0}}}, // first two within the tolerance
        {{{0, 0, 0}, {2e-12, 0, 0}, {0, 1, 0}}}, // just beyond it
        {{{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}},     // one point
        {{{1e6, 1e6, 10}, {1e6 + 1e-3, 1e6, 10}, {1e6, 1e6 + 1e-3, 10 + 1e-9}}},
        {{{0, 0, 0}, {1, 0, 0}, {1, 5e-13, 0}}}, // last two within the tolerance
    };
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> u(-100, 100);
    for (int i = 0; i < 500; ++i)
        tris.push_back({{{u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}}});
    const THousen given{0, 0.6, 0.8, 1, 0, 0};
    int wrong = 0;
    for (int frame = 0; frame < 3; ++frame) {
        TACISFile f;
        std::vector<TAcisLoopRec> loops;
        for (const auto& t : tris) {
            TAcisVertex* v[4] = {f.AddVertex(t[0]), f.AddVertex(t[1]), f.AddVertex(t[1]), f.AddVertex(t[2])};
            TAcisEdge* e[3] = {f.AddEdge(v[0], v[1], true), f.AddEdge(v[1], v[3], true),
                               f.AddEdge(v[3], v[0], true)};
            TAcisLoop* three = f.AddLoop({{e[0], true}, {e[1], true}, {e[2], true}});
            TAcisLoop* four = f.AddLoop({{e[0], true},
                                         {f.AddEdge(v[1], v[2], true), true},
                                         {f.AddEdge(v[2], v[3], true), true},
                                         {e[2], true}});
            for (TAcisLoop* l : {three, four}) {
                l->SetAutoHousen(frame == 0);
                if (frame == 2)
                    l->SetHousen(given);
                loops.push_back({l, true});
            }
        }
        const TAcisShell* s = f.AddShell(loops);
        for (int i = 0; i + 1 < s->FaceCount(); i += 2) {
            const TAcisPlaneSurface &a = s->Face(i).Surface(), &b = s->Face(i + 1).Surface();
            const TPointX x[3] = {a.Origin(), a.Normal(), a.UDirection()},
                          y[3] = {b.Origin(), b.Normal(), b.UDirection()};
            wrong += std::memcmp(x, y, sizeof x) != 0 ||
                     s->Face(i).FirstLoop()->AutoHousen() != s->Face(i + 1).FirstLoop()->AutoHousen();
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(FaceFrame, CollinearLoopFallsBackToMinusZ) {
    TACISFile f;
    TAcisVertex* v[3] = {f.AddVertex({0, 0, 0}), f.AddVertex({1, 1, 1}), f.AddVertex({2, 2, 2})};
    TAcisEdge* e[3] = {f.AddEdge(v[0], v[1], true), f.AddEdge(v[1], v[2], true), f.AddEdge(v[2], v[0], true)};
    TAcisLoop* l = f.AddLoop({{e[0], true}, {e[1], true}, {e[2], true}});
    TAcisShell* s = f.AddShell({{l, true}});
    const TPointX n = s->Face(0).Surface().Normal();
    EXPECT_EQ(n.dX, 0);
    EXPECT_EQ(n.dY, 0);
    EXPECT_EQ(n.dZ, -1);
    const double r = 1 / std::sqrt(3.0);
    EXPECT_NEAR(s->Face(0).Surface().UDirection().dX, r, 1e-15);
}

TEST(FaceFrame, GivenNormalIsKeptAndRepeatsAreSkipped) {
    TACISFile f;
    // A square with its second corner repeated: the frame's origin is the
    // first start point, the automatic normal follows the point order.
    TAcisVertex* v[5] = {f.AddVertex({0, 0, 0}), f.AddVertex({2, 0, 0}), f.AddVertex({2, 0, 0}),
                         f.AddVertex({2, 2, 0}), f.AddVertex({0, 2, 0})};
    std::vector<TAcisEdgeRec> uses;
    for (int i = 0; i < 5; ++i)
        uses.push_back({f.AddEdge(v[i], v[(i + 1) % 5], true), true});
    TAcisLoop* autoLoop = f.AddLoop(uses);
    TAcisLoop* givenLoop = f.AddLoop(uses);
    givenLoop->SetAutoHousen(false);
    givenLoop->SetHousen(THousen{0, 0, -1, 0, 1, 0}); // disagrees with the order
    TAcisShell* s = f.AddShell({{autoLoop, true}, {givenLoop, true}});
    EXPECT_EQ(s->Face(0).Surface().Normal().dZ, 1);
    EXPECT_EQ(s->Face(0).Surface().UDirection().dX, 1);
    EXPECT_EQ(s->Face(1).Surface().Normal().dZ, -1);
    EXPECT_EQ(s->Face(1).Surface().UDirection().dY, 1);
    EXPECT_EQ(s->Face(1).Surface().Origin().dX, 0);
    EXPECT_EQ(s->Face(0).NextFace(), &s->Face(1));
    EXPECT_EQ(s->Face(1).NextFace(), nullptr);
}

// The automatic normal of a face is the sum of the unit normals of its
// triangles, also where the loop is twisted out of its plane. The dart
// (0,0,0) (4,0,0) (1,1,h) (0,2,0) has its third corner inward, so its only
// triangles are 0-1-2 (area 2 in plan) and 0-2-3 (area 1).
TEST(FaceFrame, TwistedLoopSumsItsUnitTriangleNormals) {
    struct TCase {
        double h;
        TPointX normal;
    } const cases[] = {
        {0, {0, 0, 1}},
        // The triangles' normals (0,-4h,4) and (-2h,0,2) made unit: for
        // h = 1 (0,-1,1)/sqrt2 + (-1,0,1)/sqrt2, where the area vector
        // would point along (-1,-2,3); for h = 1/2 (0,-1,2)/sqrt5 +
        // (-1,0,2)/sqrt5, the area vector along (-1,-2,6).
        {1, {-1, -1, 2}},
        {0.5, {-1, -1, 4}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.h);
        TACISFile f;
        TAcisVertex* v[4] = {f.AddVertex({0, 0, 0}), f.AddVertex({4, 0, 0}), f.AddVertex({1, 1, c.h}),
                             f.AddVertex({0, 2, 0})};
        std::vector<TAcisEdgeRec> uses;
        for (int i = 0; i < 4; ++i)
            uses.push_back({f.AddEdge(v[i], v[(i + 1) % 4], true), true});
        TAcisShell* s = f.AddShell({{f.AddLoop(uses), true}});
        const TPointX n = s->Face(0).Surface().Normal();
        const double l =
            std::sqrt(c.normal.dX * c.normal.dX + c.normal.dY * c.normal.dY + c.normal.dZ * c.normal.dZ);
        EXPECT_NEAR(n.dX, c.normal.dX / l, 1e-12);
        EXPECT_NEAR(n.dY, c.normal.dY / l, 1e-12);
        EXPECT_NEAR(n.dZ, c.normal.dZ / l, 1e-12);
    }
}

// Convex four-point loops take their two triangles without the
// tessellator: the same triangles in the same order, hence the same normal
// bit for bit, on seeded loops of every kind (planes at random, level,
// upright and 1:1 faces with corners sharing coordinates, loops a little
// twisted, darts, survey coordinates); most convex ones take the direct
// way.
TEST(FaceFrame, ConvexFourPointLoopsGetTheTessellatorsTrianglesAndNormal) {
    std::mt19937_64 rng(20261230);
    std::uniform_real_distribution<double> u(-1, 1);
    const auto same = [](const TPointX& a, const TPointX& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    struct TKind {
        const char* name;
        double offset, twist, jitter;
        bool onAxes;
        int minDirect; // of 20,000
    } const kinds[] = {
        {"planes at random", 0, 0, 0.3, false, 15000},
        {"survey coordinates", 3e5, 0, 0.3, false, 15000},
        {"a little twisted", 3e5, 1e-9, 0.3, false, 15000},
        {"twisted", 0, 0.2, 0.3, false, 5000},
        {"darts and bow ties", 0, 0, 1.6, false, 1000},
        {"level, upright and 1:1 on the axes", 1e5, 0, 0.3, true, 5000},
    };
    for (const TKind& k : kinds) {
        SCOPED_TRACE(k.name);
        int direct = 0;
        for (int it = 0; it < 20000; ++it) {
            TPointX ax{u(rng), u(rng), u(rng)}, bx{u(rng), u(rng), u(rng)};
            if (k.onAxes) {
                // Frames from the axes and 1:1 diagonals, sides on whole
                // decimetres: many corners share a coordinate.
                const TPointX dirs[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 0}};
                ax = dirs[rng() % 6];
                do
                    bx = dirs[rng() % 6];
                while (same(ax, bx));
            }
            const TPointX at{k.offset * u(rng), k.offset * u(rng), 100 * u(rng)};
            TPointX P[4];
            for (int c = 0; c < 4; ++c) {
                const double a = 3.14159265358979 / 2 * c + k.jitter * u(rng);
                double r = 1 + 0.5 * u(rng), x = r * std::cos(a), y = r * std::sin(a);
                if (k.onAxes)
                    x = std::round(x * 10) / 10, y = std::round(y * 10) / 10;
                const TPointX off = (ax * x) + (bx * y);
                P[c] = at + off + TPointX{0, 0, k.twist * u(rng)};
            }
            TPointX tri[2][3];
            if (AcisConvexQuadTriangles(P, tri)) {
                ++direct;
                // The two triangles in order, each with its corners in
                // order, of the open loop and of the loop closed by its
                // first point again.
                const auto sameTri = [&](const TPointX* a, const TMakePolyline& b) {
                    return same(a[0], b[0]) && same(a[1], b[1]) && same(a[2], b[2]);
                };
                for (int closed = 0; closed < 2; ++closed) {
                    TMakePolyline poly;
                    poly.Points().assign(P, P + 4);
                    if (closed)
                        poly.Points().push_back(P[0]);
                    TPolylineList ref;
                    TessellatePolygon(poly, ref);
                    ASSERT_EQ(ref.Count(), 2) << it << " " << closed;
                    ASSERT_TRUE(sameTri(tri[0], ref[0]) && sameTri(tri[1], ref[1])) << it << " " << closed;
                }
            }
            const TPointX n = AcisLoopNormal(P, 4), m = AcisLoopNormalTessellated(P, 4);
            ASSERT_TRUE(same(n, m)) << it;
        }
        EXPECT_GE(direct, k.minDirect);
    }
    // The side quads of a ring swept along a rising curve (the loops a
    // track's solid is made of).
    int direct = 0, quads = 0;
    const auto ring = [](double s, int k) {
        const double R = 3000, a = s / R, t = 2 * 3.14159265358979 * k / 17;
        const double off = 2 * std::cos(t), h = 0.8 * std::sin(t) + 1;
        return TPointX{R * std::sin(a) - off * std::sin(a), R * (1 - std::cos(a)) + off * std::cos(a),
                       0.01 * s + h};
    };
    for (int i = 0; i < 400; ++i)
        for (int k = 0; k < 17; ++k, ++quads) {
            const TPointX P[4] = {ring(2.0 * i, k), ring(2.0 * i, k + 1), ring(2.0 * i + 2, k + 1),
                                  ring(2.0 * i + 2, k)};
            TPointX tri[2][3];
            direct += AcisConvexQuadTriangles(P, tri);
            ASSERT_TRUE(same(AcisLoopNormal(P, 4), AcisLoopNormalTessellated(P, 4))) << i << " " << k;
        }
    EXPECT_GE(direct, quads * 9 / 10);
}

TEST(FacePolyline, ClosingPointTwiceAndUnusedFacesGiveNothing) {
    TACISFile f;
    BuildUnitCube(f);
    TMakePolyline p;
    ASSERT_TRUE(f.BodyList()[0].Lump().Shell()->GetFacePolyLine(1, p));
    ASSERT_EQ(p.Count(), 5);
    EXPECT_EQ(p[0], p[4]);
    EXPECT_EQ(p[1], TPointX(1, 0, 1)); // top: v4 v5 v6 v7
    // A shell no body reaches.
    TAcisVertex* a = f.AddVertex({0, 0, 0});
    TAcisVertex* b = f.AddVertex({1, 0, 0});
    TAcisVertex* c = f.AddVertex({0, 1, 0});
    TAcisLoop* l = f.AddLoop(
        {{f.AddEdge(a, b, true), true}, {f.AddEdge(b, c, true), true}, {f.AddEdge(c, a, true), true}});
    TAcisShell* s = f.AddShell({{l, true}});
    TMakePolyline q;
    EXPECT_FALSE(s->GetFacePolyLine(0, q));
    EXPECT_EQ(q.Count(), 0);
}

TEST(AcisFile, ClearKeepsNameAndAttributeAndLoopIndexIsChecked) {
    TACISFile f;
    f.SetBodyName("x");
    f.SetBodyAttr(7);
    f.SetCurBodyID(TVuq_BodyID(5));
    BuildUnitCube(f);
    EXPECT_EQ(f.Count_Loop(), 6);
    EXPECT_THROW(f.Items_Loop(6), EListError);
    EXPECT_EQ(f.BodyList()[0].BodyName(), "x");
    EXPECT_EQ(f.BodyAttr(0), 7);
    f.Clear();
    EXPECT_EQ(f.BodyCount(), 0);
    EXPECT_EQ(f.Count_Loop(), 0);
    EXPECT_EQ(f.CurBodyID().ID, 0u);
    EXPECT_EQ(f.BodyName(), "x");
}

// An entity of the size of an edge that counts its constructions and
// destructions and carries a payload filled from its number.
struct TPoolProbe {
    static inline int Alive = 0;
    std::array<std::uint64_t, 26> Payload{};
    TPoolProbe() { ++Alive; }
    ~TPoolProbe() { --Alive; }
    void Fill(std::uint64_t n) {
        for (std::size_t k = 0; k < Payload.size(); ++k)
            Payload[k] = n * 131 + k;
    }
    bool Holds(std::uint64_t n) const {
        for (std::size_t k = 0; k < Payload.size(); ++k)
            if (Payload[k] != n * 131 + k)
                return false;
        return true;
    }
};

// The pool against a list of the pointers it handed out: across its heap
// block and several mapped regions every entity keeps its place, number and
// bytes (no two overlap), iteration follows creation, and Clear destroys
// each once; a refill after Clear (regions reused) behaves the same.
TEST(AcisPool, EntitiesKeepPlaceNumberAndBytesAcrossMappedRegions) {
    // 200k probes of 208 bytes: a heap block and five 8 MiB regions.
    constexpr std::size_t kN = 200000;
    TAcisPool<TPoolProbe> pool;
    for (int round = 0; round < 2; ++round) {
        std::vector<TPoolProbe*> given;
        for (std::size_t i = 0; i < kN; ++i) {
            TPoolProbe* p = pool.Add();
            p->Fill(i);
            given.push_back(p);
        }
        ASSERT_EQ(pool.size(), kN);
        EXPECT_EQ(TPoolProbe::Alive, static_cast<int>(kN));
        std::size_t bad = 0, i = 0;
        for (TPoolProbe* p : pool) {
            bad += p != given[i] || pool[i] != given[i] || !p->Holds(i) ||
                   reinterpret_cast<std::uintptr_t>(p) % alignof(TPoolProbe) != 0;
            ++i;
        }
        EXPECT_EQ(i, kN);
        EXPECT_EQ(bad, 0u) << round;
        std::vector<TPoolProbe*> sorted = given;
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t k = 1; k < kN; ++k)
            ASSERT_GE(reinterpret_cast<char*>(sorted[k]) - reinterpret_cast<char*>(sorted[k - 1]),
                      static_cast<std::ptrdiff_t>(sizeof(TPoolProbe)));
        pool.Clear();
        EXPECT_EQ(pool.size(), 0u);
        EXPECT_EQ(TPoolProbe::Alive, 0);
    }
}

TEST(AcisColours, EachThreadStartsAtOneAndTwo) {
    SetAcisEdgeColor(9);
    SetAcisFaceColor(8);
    std::int32_t e = 0, fc = 0;
    std::thread t([&] {
        e = AcisEdgeColor();
        fc = AcisFaceColor();
    });
    t.join();
    EXPECT_EQ(e, 1);
    EXPECT_EQ(fc, 2);
    EXPECT_EQ(AcisEdgeColor(), 9);
    SetAcisEdgeColor(1);
    SetAcisFaceColor(2);
}

TEST(SatFile, SaveReplacesTheWholeFileAndFailsCleanly) {
    const auto dir = TempDir("sat");
    const std::string path = (dir / "m.sat").string();
    {
        std::ofstream o(path, std::ios::binary);
        o << std::string(100000, 'x');
    }
    TACISFile f;
    f.SaveToFile(path);
    EXPECT_EQ(ReadAll(path), f.SatText());
    // A folder that does not exist: an error, nothing left behind.
    EXPECT_THROW(f.SaveToFile((dir / "none" / "m.sat").string()), EKelError);
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
    std::filesystem::remove_all(dir);
}

TEST(SatFile, CubeReadBackByAnIndependentReader) {
    if (!HaveSatReader())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    TACISFile f;
    BuildUnitCube(f, 1000.5, -2000.25, 10);
    const auto dir = TempDir("satcube");
    const std::string path = (dir / "cube.sat").string();
    f.SaveToFile(path);
    const TSatReadBack r = ReadSatBack(path);
    ASSERT_EQ(r.bodies, 1);
    ASSERT_EQ(r.meshes.size(), 1u);
    EXPECT_EQ(r.meshes[0].faces, 6);
    ASSERT_EQ(r.meshes[0].vertices.size(), 8u);
    for (const TPointX& v : r.meshes[0].vertices) {
        const double dx = v.dX - 1000.5, dy = v.dY + 2000.25, dz = v.dZ - 10;
        for (double d : {dx, dy, dz})
            EXPECT_TRUE(std::fabs(d) < 1e-9 || std::fabs(d - 1) < 1e-9) << d;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
