// The section sweeper: bodies from rings joined by each of the four rules,
// with volumes, face counts and closedness worked out by hand.
#include "viewer/railmodel/AcisSection.h"
#include "viewer/railmodel/tests/SolidTestUtil.h"

#include "platform/sys/KelError.h"
#include "viewer/scene3d/Kel3DModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <set>

using namespace kel;

namespace {

// A closed ring (closing point repeated) in the plane x = X.
TMakePolyline RingAtX(double X, const std::vector<std::pair<double, double>>& yz) {
    TMakePolyline p;
    for (const auto& [y, z] : yz)
        p.Points().push_back({X, y, z});
    p.Points().push_back(p.Points().front());
    return p;
}

// 2 x 3 rectangle, counter-clockwise seen from -X.
const std::vector<std::pair<double, double>> kRect = {{0, 0}, {0, 3}, {2, 3}, {2, 0}};

TEST(SectionSweep, OneSectionGivesTwoFaces) {
    TZimAcisSection s;
    s.NewBody(0);
    s.AddSectionNormal2(RingAtX(0, kRect));
    s.EndSection();
    ASSERT_EQ(s.BodyCount(), 1);
    EXPECT_EQ(s.BodyFaceCount(0), 2);
    EXPECT_TRUE(BodyIsClosed(s, 0));
    EXPECT_NEAR(BodyVolume(s, 0), 0, 1e-12);
    // NewBody right after EndSection makes no empty body.
    s.NewBody(0);
    s.EndSection();
    EXPECT_EQ(s.BodyCount(), 1);
}

TEST(SectionSweep, PrismVolumeFacesAndClosedness) {
    // Rings at x = 0, 4, 10 of each joining rule: 2 x 3 x 10 = 60.
    for (int rule = 0; rule < 3; ++rule) {
        TZimAcisSection s;
        s.NewBody(0);
        for (double x : {0.0, 4.0, 10.0}) {
            TMakePolyline r = RingAtX(x, kRect);
            if (rule == 0)
                s.AddSectionNormal(r, THousen{});
            else if (rule == 1)
                s.AddSectionNormal2(r);
            else {
                TMakePolyline codes = r;
                for (auto& p : codes.Points())
                    p.dZ = 0.4; // code 0 after rounding
                codes.DeleteLast();
                r.DeleteLast();
                s.AddSection(r, codes, THousen{});
            }
        }
        s.EndSection();
        ASSERT_EQ(s.BodyCount(), 1) << rule;
        EXPECT_EQ(s.BodyFaceCount(0), 2 + 2 * 4) << rule;
        EXPECT_TRUE(BodyIsClosed(s, 0)) << rule;
        EXPECT_NEAR(std::fabs(BodyVolume(s, 0)), 60, 1e-9) << rule;
    }
}

// Everything a face takes from its loop and shell, bit for bit.
struct TFaceRecord {
    const TAcisLoop* loop;
    bool forward;
    std::int32_t color;
    bool autoFrame;
    std::array<double, 9> frame;
};

std::vector<TFaceRecord> FaceRecords(const TAcisShell& sh) {
    std::vector<TFaceRecord> r;
    for (int f = 0; f < sh.FaceCount(); ++f) {
        const TAcisFace& face = sh.Face(f);
        const TAcisPlaneSurface& s = face.Surface();
        const TPointX o = s.Origin(), n = s.Normal(), u = s.UDirection();
        r.push_back({face.FirstLoop(),
                     face.IsForward(),
                     face.FaceColor(),
                     face.FirstLoop()->AutoHousen(),
                     {o.dX, o.dY, o.dZ, n.dX, n.dY, n.dZ, u.dX, u.dY, u.dZ}});
    }
    return r;
}

// Faces whose shell, owner and order hold: each face in the shell, on its
// loop, followed by the next.
int ShellLinkErrors(const TAcisShell& sh) {
    int wrong = 0;
    for (int f = 0; f < sh.FaceCount(); ++f) {
        const TAcisFace& face = sh.Face(f);
        wrong += face.Owner() != &sh || face.FirstLoop()->Owner() != &face ||
                 face.NextFace() != (f + 1 < sh.FaceCount() ? &sh.Face(f + 1) : nullptr);
    }
    return wrong;
}

bool SameFaces(const std::vector<TFaceRecord>& a, const std::vector<TFaceRecord>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return x.loop == y.loop && x.forward == y.forward && x.color == y.color &&
                      x.autoFrame == y.autoFrame &&
                      std::memcmp(x.frame.data(), y.frame.data(), sizeof x.frame) == 0;
           });
}

// The sweeper makes each face as its loop is made; a shell made at the end
// from the same loops (the general path) must give the same faces, bit for
// bit: rings twisted out of their planes, with repeated points (collapses
// into triangles), given and automatic cap frames, planar and split quads,
// and enough faces to fill many of the shell's blocks.
TEST(SectionSweep, FacesMadeWithTheirLoopsMatchAShellMadeAtTheEnd) {
    struct TCase {
        const char* name;
        int rings, points;
        bool given; // cap frames given (AddSectionNormal) or automatic
        bool repeats;
    } const cases[] = {
        {"twisted", 400, 9, false, false},
        {"collapsing", 300, 7, false, true},
        {"given caps", 50, 5, true, false},
        {"one ring", 1, 6, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> jitter(-0.05, 0.05);
        TZimAcisSection s;
        s.NewBody(0);
        for (int i = 0; i < c.rings; ++i) {
            TMakePolyline ring;
            for (int k = 0; k < c.points; ++k) {
                const double t = 2 * std::numbers::pi * k / c.points + 0.01 * i;
                const TPointX p{0.5 * i + jitter(rng), 2 * std::cos(t), 1.5 * std::sin(t) + jitter(rng)};
                // A repeated point: the ring collapses there.
                ring.Points().push_back(c.repeats && k > 0 && (i + k) % 4 == 0 ? ring.Points().back() : p);
            }
            ring.Points().push_back(ring.Points().front());
            if (c.given) {
                s.AddSectionNormal(ring, THousen{-1, 0, 0, 0, 1, 0});
            } else {
                s.AddSectionNormal2(ring);
            }
        }
        s.EndSection();
        ASSERT_EQ(s.BodyCount(), 1);
        const TAcisShell& made = *s.BodyList()[0].Lump().Shell();
        ASSERT_EQ(made.FaceCount(), s.FLCount());
        EXPECT_EQ(ShellLinkErrors(made), 0);
        const std::vector<TFaceRecord> fast = FaceRecords(made);
        std::vector<TAcisLoopRec> loops;
        for (const TFaceRecord& r : fast)
            loops.push_back({const_cast<TAcisLoop*>(r.loop), true});
        const TAcisShell& general = *s.AddShell(loops);
        EXPECT_EQ(ShellLinkErrors(general), 0);
        EXPECT_TRUE(SameFaces(fast, FaceRecords(general)));
    }
}

// A body's faces take the face colour current when the body ends, also
// where it changed while the rings were added.
TEST(SectionSweep, FacesTakeTheColourCurrentWhenTheBodyEnds) {
    const struct {
        std::vector<std::int32_t> before; // colour set before each ring
        std::int32_t atEnd;
    } cases[] = {
        {{7, 7, 7}, 7},
        {{7, 8, 7}, 7},
        {{7, 7, 7}, 9},
        {{3, 4, 5}, 5},
    };
    for (const auto& c : cases) {
        TZimAcisSection s;
        s.NewBody(0);
        for (std::size_t i = 0; i < c.before.size(); ++i) {
            TZimAcisSection::SetFaceColor(c.before[i]);
            s.AddSectionNormal2(RingAtX(static_cast<double>(i), kRect));
        }
        TZimAcisSection::SetFaceColor(c.atEnd);
        s.EndSection();
        int wrong = 0;
        for (int f = 0; f < s.BodyFaceCount(0); ++f)
            wrong += s.BodyFaceColor(0, f) != c.atEnd;
        EXPECT_EQ(wrong, 0) << c.atEnd;
    }
    TZimAcisSection::SetFaceColor(2);
}

// Rings added after a body has ended, without a new body: the builder's
// loop list still holds the earlier loops, so the next body's shell has
// them first, then its own (the first body's faces lose their loops).
TEST(SectionSweep, RingsAfterAnEndedBodyJoinItsLoops) {
    TZimAcisSection s;
    s.NewBody(0);
    s.AddSectionNormal2(RingAtX(0, kRect));
    s.AddSectionNormal2(RingAtX(1, kRect));
    s.EndSection();
    const std::vector<TFaceRecord> first = FaceRecords(*s.BodyList()[0].Lump().Shell());
    s.AddSectionNormal2(RingAtX(5, kRect));
    s.AddSectionNormal2(RingAtX(6, kRect));
    s.EndSection();
    ASSERT_EQ(s.BodyCount(), 2);
    const TAcisShell& second = *s.BodyList()[1].Lump().Shell();
    ASSERT_EQ(second.FaceCount(), 12);
    EXPECT_EQ(s.FLCount(), 12);
    EXPECT_EQ(ShellLinkErrors(second), 0);
    const std::vector<TFaceRecord> all = FaceRecords(second);
    EXPECT_TRUE(SameFaces(first, {all.begin(), all.begin() + 6}));
    // The same loops through a shell made at once.
    std::vector<TAcisLoopRec> loops;
    for (const TFaceRecord& r : all)
        loops.push_back({const_cast<TAcisLoop*>(r.loop), true});
    EXPECT_TRUE(SameFaces(all, FaceRecords(*s.AddShell(loops))));
}

TEST(SectionSweep, IdenticalRingIsDropped) {
    TZimAcisSection s;
    s.NewBody(0);
    s.AddSectionNormal2(RingAtX(0, kRect));
    s.AddSectionNormal2(RingAtX(1, kRect));
    const int faces = s.FLCount();
    const int verts = s.VertexCount();
    s.AddSectionNormal2(RingAtX(1, kRect));
    EXPECT_EQ(s.FLCount(), faces);
    EXPECT_EQ(s.VertexCount(), verts + 4); // made, then left unused
    s.EndSection();
    EXPECT_EQ(s.BodyFaceCount(0), 6);
    // The unused ring is not written: 8 vertices reach the body.
    int written = 0;
    for (const std::string& l : SplitCrLf(s.SatText()))
        written += l.rfind("vertex ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(written, 8);
}

TEST(SectionSweep, DedupTableMapsGivenPointsToKeptOnes) {
    const struct {
        std::vector<double> xs;
        std::vector<int> table;
        int kept;
    } cases[] = {
        {{0, 1, 2, 3}, {0, 1, 2, 3}, 4},
        {{0, 0, 1, 2, 2, 3}, {0, 0, 1, 2, 2, 3}, 4},
        {{0, 1, 1, 1, 2}, {0, 1, 1, 1, 2}, 3},
        {{0, 1, 2, 0}, {0, 1, 2, 3}, 4}, // the last is not compared with the first
    };
    for (const auto& c : cases) {
        TMakePolyline ring, kept;
        for (double x : c.xs)
            ring.Points().push_back({x, 0, 0});
        EXPECT_EQ(TZimAcisSection::DedupTable(ring, kept), c.table);
        EXPECT_EQ(kept.Count(), c.kept);
    }
}

TEST(SectionSweep, CollapsedPointJoinsWithATriangle) {
    // A 2 x 2 square ring, then one whose corners 1 and 2 coincide at the
    // square's corner (0, 2), then the square again, one apart.
    const std::vector<std::pair<double, double>> sq = {{0, 0}, {0, 2}, {2, 2}, {2, 0}};
    const std::vector<std::pair<double, double>> tri = {{0, 0}, {0, 2}, {0, 2}, {2, 0}};
    TZimAcisSection s;
    s.NewBody(0);
    s.AddSectionNormal2(RingAtX(0, sq));
    s.AddSectionNormal2(RingAtX(1, tri));
    EXPECT_EQ(s.LastConnectTbl(), (std::vector<int>{0, 1, 1, 2}));
    s.AddSectionNormal2(RingAtX(2, sq));
    s.EndSection();
    EXPECT_TRUE(BodyIsClosed(s, 0));
    // Each half: a planar quad, a triangle at the collapse, the skew quad
    // split in two, a planar quad; plus the two caps.
    EXPECT_EQ(s.BodyFaceCount(0), 2 + 5 + 5);
    // The convex hull of square and triangle holds 10/3 (cross-section
    // areas 4(1-t)^2 + 8t(1-t) + 2t^2). The skew quad of the first half is
    // split along its inner diagonal, cutting off the tetrahedron of its four
    // corners (2/3); the second half's split follows the outer diagonal.
    EXPECT_NEAR(std::fabs(BodyVolume(s, 0)), 10.0 / 3 - 2.0 / 3 + 10.0 / 3, 1e-9);
}

TEST(SectionSweep, BothRingsCollapsingTogetherMakeNoFace) {
    const std::vector<std::pair<double, double>> tri = {{0, 0}, {1, 2}, {1, 2}, {2, 0}};
    TZimAcisSection s;
    s.NewBody(0);
    s.AddSectionNormal2(RingAtX(0, tri));
    s.AddSectionNormal2(RingAtX(1, tri));
    s.EndSection();
    // Two caps and three sides of a triangular prism.
    EXPECT_EQ(s.BodyFaceCount(0), 5);
    EXPECT_TRUE(BodyIsClosed(s, 0));
    EXPECT_NEAR(std::fabs(BodyVolume(s, 0)), 2, 1e-12);
}

TEST(SectionSweep, JoinErrorKeepsTheEarlierFaces) {
    TZimAcisSection s;
    s.NewBody(0);
    s.AddSectionNormal(RingAtX(0, kRect), THousen{});
    s.AddSectionNormal(RingAtX(1, kRect), THousen{});
    const int faces = s.FLCount();
    try {
        s.AddSectionNormal(RingAtX(2, {{0, 0}, {0, 3}, {1, 4}, {2, 3}, {2, 0}}), THousen{});
        FAIL() << "no error";
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "ConnectSect_Normal: 断面点数が異なります");
    }
    EXPECT_EQ(s.FLCount(), faces);
    s.EndSection();
    EXPECT_EQ(s.BodyFaceCount(0), 6);
    EXPECT_TRUE(BodyIsClosed(s, 0));
    EXPECT_NEAR(std::fabs(BodyVolume(s, 0)), 6, 1e-12);
}

TEST(SectionSweep, IndexTablesOfDifferentLengthsAreRefused) {
    TZimAcisSection s;
    s.NewBody(0);
    s.AddSectionNormal2(RingAtX(0, kRect));
    try {
        s.AddSectionNormal2(RingAtX(1, {{0, 0}, {0, 3}, {1, 4}, {2, 3}, {2, 0}}));
        FAIL() << "no error";
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "ConnectSectNorm: 頂点数が異なります");
    }
    EXPECT_EQ(s.FLCount(), 1);
}

TEST(SectionMarks, CodesGiveCentresAndWidenings) {
    const struct {
        std::vector<int> codes;
        const char* error;
        TSectionMarks m;
    } cases[] = {
        {{0, 0, 0, 0}, nullptr, {true, -1, -1, -1, -1, -1, -1}},
        {{1, 0, 0, 1, 0, 0}, nullptr, {false, 0, 3, -1, -1, -1, -1}},
        {{1, 2, 0, 2, 1, 2, 0, 2}, nullptr, {false, 0, 4, 7, 5, 1, 3}},
        {{1, 0, 1, 0, 1}, "ConnectSect: 軌道中心の数が不正", {}},
        {{0, 1, 0, 0}, "ConnectSect: 軌道中心の数が不正", {}},
        {{2, 1, 0, 1}, "ConnectSect: 拡大位置が不正", {}},
    };
    for (const auto& c : cases) {
        std::vector<int> attr = c.codes;
        attr.push_back(attr[0]);
        const int n = static_cast<int>(c.codes.size());
        if (c.error) {
            try {
                TZimAcisSection::GetSectionMarks(attr, n);
                ADD_FAILURE() << c.error;
            } catch (const EKelError& e) {
                EXPECT_STREQ(e.what(), c.error);
            }
            continue;
        }
        const TSectionMarks m = TZimAcisSection::GetSectionMarks(attr, n);
        EXPECT_EQ(m.IsNormal, c.m.IsNormal);
        EXPECT_EQ(m.Center1, c.m.Center1);
        EXPECT_EQ(m.Center2, c.m.Center2);
        EXPECT_EQ(m.WidenLast, c.m.WidenLast);
        EXPECT_EQ(m.WidenAfter2, c.m.WidenAfter2);
        EXPECT_EQ(m.WidenAfter1, c.m.WidenAfter1);
        EXPECT_EQ(m.WidenBefore2, c.m.WidenBefore2);
    }
}

// A coded ring in the plane x = X: points (y, z) with their codes.
void AddCoded(TZimAcisSection& s, double X, const std::vector<std::array<double, 3>>& yzc) {
    TMakePolyline ring, org;
    for (const auto& p : yzc) {
        ring.Points().push_back({X, p[0], p[1]});
        org.Points().push_back({p[0], p[1], p[2]});
    }
    s.AddSection(ring, org, THousen{});
}

TEST(SectionSweep, ClearanceRingsWithAWideningAfterTheFirstCentre) {
    // A hexagon from its first track centre round; the second ring has a
    // widening point halfway along the first side: one triangle more.
    const std::vector<std::array<double, 3>> a = {{0, 0, 1}, {0, 4, 0}, {2, 5, 0},
                                                  {4, 4, 1}, {4, 0, 0}, {2, -1, 0}};
    std::vector<std::array<double, 3>> b = a;
    b.insert(b.begin() + 1, {0, 2, 2});
    TZimAcisSection s;
    s.NewBody(0);
    AddCoded(s, 0, a);
    AddCoded(s, 3, b);
    s.EndSection();
    EXPECT_EQ(s.BodyFaceCount(0), 2 + 1 + 6);
    EXPECT_TRUE(BodyIsClosed(s, 0));
    // Hexagon area: rectangle 4 x 4 plus two triangles of 4 x 1 / 2.
    EXPECT_NEAR(std::fabs(BodyVolume(s, 0)), 3 * 20, 1e-9);
    // A normal ring cannot follow a clearance ring.
    try {
        AddCoded(s, 0, a);
        AddCoded(s, 5, {{0, 0, 0}, {0, 4, 0}, {4, 4, 0}});
        FAIL() << "no error";
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "ConnectSect: 通常断面と建築限界断面は接続できません");
    }
}

TEST(PlatformSweep, EightPointOutlineMeetsFourPointOne) {
    // Outlines are given with X and Y exchanged; eight points then four
    // (InterChk negative drops points 7, 5, 3, 1).
    TMakePolyline p8;
    const double ring[8][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    auto outline = [&](double z) {
        TMakePolyline p;
        for (const auto& q : ring)
            p.Points().push_back({q[1], q[0], z});
        p.Points().push_back(p.Points().front());
        return p;
    };
    TZimAcisSection s;
    s.NewBody(0);
    s.AddPFormSection(outline(0), 1, 1, 5, THousen{});
    const int longBase = s.EdgeCount() + 4;
    s.AddPFormSection(outline(1), 1, 1, -1, THousen{});
    std::set<std::pair<int, int>> pairs;
    auto index = [&](const TAcisVertex* v, int first) {
        for (int k = 0; k < 8; ++k) {
            const TPointX p = v->XYZ();
            if (std::fabs(p.dX - ring[k][0]) < 1e-12 && std::fabs(p.dY - ring[k][1]) < 1e-12)
                return first ? k : k / 2; // the four-point ring keeps 0, 2, 4, 6
        }
        return -1;
    };
    for (int e = longBase; e < s.EdgeCount(); ++e) {
        const TAcisEdge& ed = s.Items_Edge(e);
        if (ed.St()->XYZ().dZ == 0 && ed.Ed()->XYZ().dZ == 1 && ed.Visibled())
            pairs.insert({index(ed.St(), 1), index(ed.Ed(), 0)});
    }
    // The first edge (0, 0), then one per step that moves.
    const std::set<std::pair<int, int>> expected = {{0, 0}, {1, 1}, {2, 1}, {3, 2},
                                                    {4, 2}, {5, 3}, {6, 3}, {7, 0}};
    EXPECT_EQ(pairs, expected);
    s.EndSection();
    EXPECT_TRUE(BodyIsClosed(s, 0));
    // Four quads and four triangles on the square's sides: the 2 x 2 x 1 prism.
    EXPECT_EQ(s.BodyFaceCount(0), 2 + 8);
    EXPECT_NEAR(std::fabs(BodyVolume(s, 0)), 4, 1e-9);
}

TEST(SweptSolid, StraightRouteGivesABoxWithItsBounds) {
    // A square section in the local Y-Z plane swept along a route heading
    // +Y (alpha = pi/2): local X follows the route, local Y turns to -X.
    TMakePolyline section;
    for (const auto& [y, z] : std::vector<std::pair<double, double>>{{-1, 0}, {1, 0}, {1, 2}, {-1, 2}})
        section.Points().push_back({0, y, z});
    TMakePolyline route;
    route.Points() = {{100, 200, 5}, {100, 205, 5}, {100, 210, 5}};
    TZimAcisSection s;
    s.NewBody(0);
    s.AddSwept(route, section, 0);
    s.EndSection();
    ASSERT_EQ(s.BodyCount(), 1);
    // Segment ends meeting at the middle point give one ring there.
    EXPECT_EQ(s.BodyFaceCount(0), 2 + 2 * 4);
    EXPECT_TRUE(BodyIsClosed(s, 0));
    EXPECT_NEAR(std::fabs(BodyVolume(s, 0)), 2 * 2 * 10, 1e-9);
    TPointX lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (int f = 0; f < s.BodyFaceCount(0); ++f) {
        TMakePolyline p;
        s.BodyFacePolyLine(0, f, p);
        for (const TPointX& q : p.Points()) {
            lo = {std::min(lo.dX, q.dX), std::min(lo.dY, q.dY), std::min(lo.dZ, q.dZ)};
            hi = {std::max(hi.dX, q.dX), std::max(hi.dY, q.dY), std::max(hi.dZ, q.dZ)};
        }
    }
    EXPECT_NEAR(lo.dX, 99, 1e-9);
    EXPECT_NEAR(hi.dX, 101, 1e-9);
    EXPECT_NEAR(lo.dY, 200, 1e-9);
    EXPECT_NEAR(hi.dY, 210, 1e-9);
    EXPECT_NEAR(lo.dZ, 5, 1e-9);
    EXPECT_NEAR(hi.dZ, 7, 1e-9);
    ASSERT_NE(s.BodyList()[0].Root(), nullptr);
    EXPECT_EQ(s.BodyList()[0].Root()->Count(), 3);
}

TEST(SweptSolid, AngleListTurnsEachRing) {
    TMakePolyline section;
    for (const auto& [y, z] : std::vector<std::pair<double, double>>{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        section.Points().push_back({0, y, z});
    TMakePolyline route;
    route.Points() = {{0, 0, 0}, {0, 0, 6}};
    // Rising straight up: beta = pi/2 turns local X to +Z.
    const double h = std::numbers::pi / 2;
    TZimAcisSection s;
    s.NewBody(0);
    s.AddSwept(route, section, {{0, h}, {0, h}}, 0);
    s.EndSection();
    EXPECT_EQ(s.BodyFaceCount(0), 6);
    EXPECT_NEAR(std::fabs(BodyVolume(s, 0)), 2 * 2 * 6, 1e-9);
    TMakePolyline cap;
    s.BodyFacePolyLine(0, 0, cap);
    for (const TPointX& q : cap.Points())
        EXPECT_NEAR(q.dZ, 0, 1e-12);
    // Fewer angle pairs than route points: refused before anything is added.
    TZimAcisSection u;
    EXPECT_THROW(u.AddSwept(route, section, {{0, h}}, 0), ERangeError);
    EXPECT_FALSE(u.HasOpenBody());
    // A route of one point adds nothing.
    TZimAcisSection t;
    TMakePolyline one;
    one.Points() = {{0, 0, 0}};
    t.AddSwept(one, section, 0);
    EXPECT_FALSE(t.HasOpenBody());
}

TEST(SectionSweep, SatOfASweptSolidIsReadByAnIndependentReader) {
    if (!HaveSatReader())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    TZimAcisSection s;
    s.NewBody(0);
    for (double x : {0.0, 5.0, 7.5})
        s.AddSectionNormal2(RingAtX(x, {{0, 0}, {0, 3}, {1, 4}, {2, 3}, {2, 0}}));
    s.EndSection();
    const auto dir = TempDir("satsweep");
    const std::string path = (dir / "sweep.sat").string();
    s.SaveToFile(path);
    const TSatReadBack r = ReadSatBack(path);
    ASSERT_EQ(r.bodies, 1) << r.raw;
    ASSERT_EQ(r.meshes.size(), 1u);
    EXPECT_EQ(r.meshes[0].faces, s.BodyFaceCount(0));
    EXPECT_EQ(r.meshes[0].vertices.size(), 15u);
    std::filesystem::remove_all(dir);
}

TEST(SectionBuilder, ClearResetsColoursAndNewBodyCarriesTheIdentifier) {
    TZimAcisSection s;
    TZimAcisSection::SetFaceColor(5);
    TZimAcisSection::SetEgdeColor(6);
    s.SetBodyName("橋脚");
    s.SetBodyAttr(3 * 65536 + 16);
    s.AddSectionNormal2(RingAtX(0, kRect));
    s.AddSectionNormal2(RingAtX(1, kRect));
    s.EndSection();
    EXPECT_EQ(s.BodyList()[0].BodyName(), "橋脚");
    EXPECT_EQ(s.BodyAttr(0), 3 * 65536 + 16);
    EXPECT_EQ(s.BodyFaceColor(0, 0), 5);
    EXPECT_EQ(s.Items_Edge(0).ColorNo(), 6);
    EXPECT_EQ(s.BodyList()[0].Housen().dX, 0); // after Create: a grid entry
    s.NewBody(TVuq_BodyID::Create(1, 2, 3, 4).ID);
    EXPECT_EQ(AcisFaceColor(), 2);
    EXPECT_EQ(AcisEdgeColor(), 1);
    s.AddSectionNormal2(RingAtX(0, kRect));
    s.EndSection();
    ASSERT_EQ(s.BodyCount(), 2);
    EXPECT_EQ(s.BodyList()[1].BodyID().ToString(), "01-02-0003-0004-000000");
    EXPECT_TRUE(std::isnan(s.BodyList()[1].Housen().dX));
    EXPECT_EQ(s.BodyList()[1].BodyName(), "");
    s.Clear();
    EXPECT_EQ(s.BodyCount(), 0);
}

} // namespace

namespace {

TEST(SweptSolid, FacesGoIntoTheSceneModel) {
    TZimAcisSection s;
    s.NewBody(0);
    s.SetBodyAttr(2 * 65536 + 16);
    TZimAcisSection::SetFaceColor(0x00FFFF);
    for (double x : {0.0, 3.0})
        s.AddSectionNormal2(RingAtX(x, kRect));
    s.EndSection();
    TKel3DModel m;
    m.SetReverseXY(false);
    m.AddAcisModel(s, 0, 100);
    const int c = m.AddTColor(0x00FFFF);
    const auto& list = m.FaceList(c).empty() ? m.FaceListCull(c) : m.FaceList(c);
    ASSERT_EQ(list.size(), 6u);
    double zmin = 1e9;
    for (const auto& f : list)
        for (int v : f->VertexIdx)
            zmin = std::min(zmin, m.GetVertex(v)->dZ);
    EXPECT_DOUBLE_EQ(zmin, 100);
    const std::int32_t area = m.CurAttr()->Area;
    EXPECT_EQ(area, 2);
}

// A sweep large enough that its vertices, edges, loops and faces leave the
// heap for mapped regions: a 2 x 3 prism of 10,000 rings along x. The
// volume and closedness worked out by hand, the vertices in ring order, and
// the SAT text the same when the file is cleared and built again (on the
// regions the first build left) and when a second file is built beside it.
TEST(SectionSweep, LargeSweepOnMappedRegionsKeepsEveryEntity) {
    constexpr int kRings = 10000;
    auto build = [](TZimAcisSection& s) {
        s.NewBody(0);
        for (int i = 0; i < kRings; ++i)
            s.AddSectionNormal2(RingAtX(0.5 * i, kRect));
        s.EndSection();
    };
    TZimAcisSection s;
    build(s);
    ASSERT_EQ(s.BodyCount(), 1);
    ASSERT_EQ(s.BodyFaceCount(0), 2 + 4 * (kRings - 1));
    EXPECT_TRUE(BodyIsClosed(s, 0));
    EXPECT_NEAR(std::fabs(BodyVolume(s, 0)), 6 * 0.5 * (kRings - 1), 1e-6);
    ASSERT_EQ(s.VertexCount(), 4 * kRings);
    // Every edge joins two ring corners, with its root, length and colour
    // from them.
    auto corner = [](const TPointX& p) {
        const double i = p.dX / 0.5;
        if (i != std::round(i) || i < 0 || i >= kRings)
            return false;
        return std::any_of(kRect.begin(), kRect.end(),
                           [&](const auto& c) { return c.first == p.dY && c.second == p.dZ; });
    };
    int wrong = 0;
    for (int e = 0; e < s.EdgeCount(); ++e) {
        const TAcisEdge& ed = s.Items_Edge(e);
        const TPointX a = ed.St()->XYZ(), b = ed.Ed()->XYZ(), d = b - a;
        wrong += !corner(a) || !corner(b) || ed.Param().Root() != a ||
                 ed.ColorNo() != s.Items_Edge(0).ColorNo() ||
                 ed.Len() != std::sqrt(d.dX * d.dX + d.dY * d.dY + d.dZ * d.dZ) || ed.CoedgeCount() != 2;
    }
    EXPECT_EQ(wrong, 0);
    const std::string sat = s.SatText();
    TZimAcisSection beside;
    build(beside);
    EXPECT_TRUE(beside.SatText() == sat);
    s.Clear();
    build(s);
    EXPECT_TRUE(s.SatText() == sat);
}

} // namespace
