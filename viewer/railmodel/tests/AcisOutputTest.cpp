// Outputs of a solid model: sorting, the body tree and its IFC through a
// recording writer, the triangle list, the mesh file with its companion
// drawing, and IFC through the engine's writer.
#include "viewer/railmodel/AcisIfc.h"
#include "viewer/railmodel/AcisSection.h"
#include "viewer/railmodel/tests/SolidTestUtil.h"

#include "engine/dov/DovFile.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/drawing/PolylineList.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/LuxExports.h"
#include "engine/tin/SurfaceList.h"
#include "engine/tin/Tessellate.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>

using namespace kel;

namespace {

// Each writer call becomes one line of text in log, so a test can compare the whole order of calls
// with a list of strings. The points of a face don't fit such a line, so log holds only their
// count and faces holds the points themselves.
class RecordingIfc : public IAcisIfcWriter {
public:
    void SetHorizontalCoordinate(std::int32_t z) override { log.push_back("zone " + std::to_string(z)); }
    void SetColor(std::int32_t c) override { log.push_back("color " + std::to_string(c)); }
    void NewElement(const std::string& n, const std::vector<std::string>* p) override {
        log.push_back("element " + n + Props(p));
    }
    void AddFace(const TMakePolyline& poly) override {
        log.push_back("face " + std::to_string(poly.Count()));
        faces.push_back(poly.Points());
    }
    // Only the X of the first point is logged; the second point is ignored, so a wrong direction
    // would not show up in the log.
    void PushGrid(const TPointX& o, const TPointX&) override { log.push_back("grid " + SatNumber(o.dX)); }
    void NewBlockElemety(const std::string& n, const std::vector<std::string>& p) override {
        log.push_back("block " + n + Props(&p));
    }
    void CloseBlockElemet() override { log.push_back("close"); }
    void SaveToFile(const std::string& f) override { log.push_back("save " + f); }

    // A null list and an empty one both give an empty string, so the log cannot tell them apart.
    // With one property the result is " [K=V]", which makes "element first [K=V]".
    static std::string Props(const std::vector<std::string>* p) {
        std::string s;
        if (p)
            for (const auto& x : *p)
                s += " [" + x + "]";
        return s;
    }
    std::vector<std::string> log;
    // Indexed in call order across all elements, not restarted for each one.
    std::vector<std::vector<TPointX>> faces;
};

// A one-section body (two faces) with the given identifier and name.
void AddFlatBody(TZimAcisSection& s, const TVuq_BodyID& id, const std::string& name) {
    // NewBody comes before SetBodyName because a new body starts with an empty name.
    s.NewBody(id.ID);
    s.SetBodyName(name);
    TMakePolyline r;
    // The closing point repeats the first. A single ring has no neighbour to be joined to, so the
    // body consists of its two caps alone.
    r.Points() = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}};
    s.AddSectionNormal2(r);
    s.EndSection();
}

TEST(BodyListSort, ByIdThenNameWithoutCaseThenOrder) {
    TZimAcisSection s;
    AddFlatBody(s, TVuq_BodyID(2), "a");
    AddFlatBody(s, TVuq_BodyID(1), "beta");
    AddFlatBody(s, TVuq_BodyID(1), "Alpha");
    AddFlatBody(s, TVuq_BodyID(1), "alpha");
    AddFlatBody(s, TVuq_BodyID(0xFF00000000000000ull), "z"); // unsigned: last
    AddFlatBody(s, TVuq_BodyID(1), "ALPHA");
    s.BodyList().StableSort();
    std::vector<std::string> names;
    for (int i = 0; i < s.BodyCount(); ++i)
        names.push_back(s.BodyList()[i].BodyName());
    // The identifier decides first, so "a" with 2 follows "beta" with 1. "Alpha", "alpha" and
    // "ALPHA" are equal without case and keep the order in which they were added, which an
    // unstable sort would not guarantee.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "alpha", "ALPHA", "beta", "a", "z"}));
}

// Four bodies: two sharing ID1..ID5 (differing in IDY), one under a second
// ID2, one under a second ID1.
void FourBodies(TZimAcisSection& s) {
    TVuq_BodyID b = TVuq_BodyID::Create(1, 1, 1, 1, 1);
    b.SetIDY(1);
    // The bodies are added out of order (d, b, a, c), so the expected lists, which run a, b, c, d,
    // also show that building the tree sorts them.
    AddFlatBody(s, TVuq_BodyID::Create(2, 0, 0, 0), "d");
    AddFlatBody(s, b, "b");
    AddFlatBody(s, TVuq_BodyID::Create(1, 1, 1, 1, 1), "a");
    AddFlatBody(s, TVuq_BodyID::Create(1, 2, 0, 0), "c");
}

TEST(BodyTree, LevelsAndTextsWithoutNaming) {
    TZimAcisSection s;
    FourBodies(s);
    s.MakeBodyTree(nullptr);
    // The number of ※ marks is the level. Every body hangs at level 6 under five levels of groups,
    // even where its identifier parts are zero: c has the same text 01-02 on levels 2 to 5. Bodies
    // a and b share one level-5 group, so IDY makes no group of its own.
    const std::vector<std::string> expected = {
        "<ROOT>",
        "01-00-0000-0000-000000※<Node>01-00-0000-0000-000000",
        "01-01-0000-0000-000000※※<Node>01-01-0000-0000-000000",
        "01-01-0001-0000-000000※※※<Node>01-01-0001-0000-000000",
        "01-01-0001-0001-000000※※※※<Node>01-01-0001-0001-000000",
        "01-01-0001-0001-010000※※※※※<Node>01-01-0001-0001-010000",
        "01-01-0001-0001-010000※※※※※※:a",
        "01-01-0001-0001-010000※※※※※※:b",
        "01-02-0000-0000-000000※※<Node>01-02-0000-0000-000000",
        "01-02-0000-0000-000000※※※<Node>01-02-0000-0000-000000",
        "01-02-0000-0000-000000※※※※<Node>01-02-0000-0000-000000",
        "01-02-0000-0000-000000※※※※※<Node>01-02-0000-0000-000000",
        "01-02-0000-0000-000000※※※※※※:c",
        "02-00-0000-0000-000000※<Node>02-00-0000-0000-000000",
        "02-00-0000-0000-000000※※<Node>02-00-0000-0000-000000",
        "02-00-0000-0000-000000※※※<Node>02-00-0000-0000-000000",
        "02-00-0000-0000-000000※※※※<Node>02-00-0000-0000-000000",
        "02-00-0000-0000-000000※※※※※<Node>02-00-0000-0000-000000",
        "02-00-0000-0000-000000※※※※※※:d",
    };
    EXPECT_EQ(s.BodyTree()._ToDebug(), expected);
    EXPECT_EQ(s.BodyTree().Items(0).Level(), 1);
    // Addresses are compared: a group two levels down must lead back to this very tree object, not
    // to an equal one.
    EXPECT_EQ(&s.BodyTree().Items(0).Items(0).Root(), &s.BodyTree());
}

TEST(BodyTree, IfcCollapsesSingleChildGroupsAndShortShellsHaveNoFaces) {
    TZimAcisSection s;
    FourBodies(s);
    s.SetHorizontalCoordinate(9);
    s.MakeBodyTree(nullptr);
    RecordingIfc ifc;
    // A group with a single child opens no block. 01-00 has two children, 01-01 and 01-02, and
    // keeps its block. The chain from 01-01 down to level 5 becomes one block around a and b. The
    // groups over c and over d have one child all the way down, so these elements are written
    // without a block of their own.
    s.WriteIFC(ifc);
    // Bodies from NewBody carry no placement: no grid entries; their
    // two-face shells give elements without faces.
    const std::vector<std::string> expected = {
        "zone 9",
        "block 01-00-0000-0000-000000",
        "block 01-01-0000-0000-000000",
        "element a",
        "element b",
        "close",
        "element c",
        "close",
        "element d",
    };
    EXPECT_EQ(ifc.log, expected);
}

TEST(BodyTree, NamingEventGivesGroupTextsAndProperties) {
    TZimAcisSection s;
    FourBodies(s);
    std::vector<std::uint64_t> asked;
    s.MakeBodyTree([&](std::uint64_t id, std::string& name, std::vector<std::string>& props) {
        asked.push_back(id);
        name = "G" + TVuq_BodyID(id).ToString();
        // N is the running number of the call, so the properties found later in the IFC show when
        // each group was named.
        props.push_back("N=" + std::to_string(asked.size()));
    });
    // Children before parents: the deepest group of the first branch first.
    ASSERT_EQ(asked.size(), 14u);
    EXPECT_EQ(TVuq_BodyID(asked[0]).ToString(), "01-01-0001-0001-010000");
    // The first branch is named from level 5 up to level 2, which makes 01-01 the fourth call.
    EXPECT_EQ(TVuq_BodyID(asked[3]).ToString(), "01-01-0000-0000-000000");
    // The four groups of 01-02 take calls 5 to 8, so their common parent comes ninth. The five
    // groups of 02 follow, giving 14 in all.
    EXPECT_EQ(TVuq_BodyID(asked[8]).ToString(), "01-00-0000-0000-000000");
    RecordingIfc ifc;
    s.WriteIFC(ifc);
    ASSERT_GE(ifc.log.size(), 3u);
    // Entry 0 is the zone line, so the blocks start at 1.
    EXPECT_EQ(ifc.log[1], "block G01-00-0000-0000-000000 [N=9]");
    // The level-5 group takes the text and properties of the level-2 group
    // above its single-child chain.
    EXPECT_EQ(ifc.log[2], "block G01-01-0000-0000-000000 [N=4]");
}

TEST(BodyTree, DefaultNamingUsesTheClock) {
    // The clock belongs to the class, not to one tree, so it stays set for whatever runs
    // afterwards until it is reset. Fixed texts make the expected properties exact.
    TBodyTree::SetClock([](std::string& d, std::string& t) {
        d = "2026/12/28";
        t = "21:00:05";
    });
    TZimAcisSection s;
    FourBodies(s);
    s.MakeBodyTree(s.BodyTree().DummyEvent());
    RecordingIfc ifc;
    s.WriteIFC(ifc);
    // Reset before the checks, because a failing ASSERT leaves the test at once and would leave
    // the fixed clock in place for later tests.
    TBodyTree::SetClock(nullptr);
    ASSERT_GE(ifc.log.size(), 2u);
    // Here the group's text is its identifier as 16 hexadecimal digits, with ID1 in the top byte:
    // 01 followed by zeros.
    EXPECT_EQ(ifc.log[1], "block 0100000000000000 [DATE=2026/12/28] [TIME=21:00:05] [ID=0100000000000000]");
}

TEST(AcisIfc, BodiesWithoutTreeAreSortedAndCubesGiveFaces) {
    TACISFile f;
    f.SetCurBodyID(TVuq_BodyID(2));
    f.SetBodyName("second");
    BuildUnitCube(f, 7);
    f.SetCurBodyID(TVuq_BodyID(1));
    f.SetBodyName("first");
    // Set after the first cube is built, so only the body built next carries the property;
    // "element second" is expected without one.
    f.PropertyList() = {"K=V"};
    BuildUnitCube(f);
    // Called after both cubes are built and expected to colour the faces of both.
    f.SetColorAll(30);
    RecordingIfc ifc;
    f.WriteIFC(ifc);
    std::vector<std::string> expected = {"zone 0", "element first [K=V]"};
    for (int i = 0; i < 6; ++i) {
        expected.push_back("color 30");
        // Four points for a square: the writer gets the corners without the repeated closing point
        // that the loop's own polyline has.
        expected.push_back("face 4");
    }
    expected.push_back("grid 0");
    expected.push_back("element second");
    for (int i = 0; i < 6; ++i) {
        expected.push_back("color 30");
        expected.push_back("face 4");
    }
    // This cube was built at x = 7, yet its grid origin is still 0: the grid entry does not follow
    // the position of the geometry.
    expected.push_back("grid 0");
    EXPECT_EQ(ifc.log, expected);
    // The model's coordinates unchanged: the first cube's bottom face.
    EXPECT_EQ(ifc.faces[0][1], TPointX(0, 1, 0));
}

TEST(AcisIfc, EngineWriterWritesTheElements) {
    TACISFile f;
    f.SetBodyName("ブロック");
    BuildUnitCube(f);
    const auto dir = TempDir("ifc");
    const std::string path = (dir / "solid.ifc").string();
    f.SaveToFileIFC(path);
    const std::string text = ReadAll(path);
    EXPECT_NE(text.find("IFCCLOSEDSHELL"), std::string::npos);
    EXPECT_NE(text.find("IFCBUILDINGELEMENTPROXY"), std::string::npos);
    EXPECT_NE(text.find("'Body', 'Brep'"), std::string::npos);
    // The folder "no" does not exist, so the file cannot be created, and the failure has to reach
    // the caller as an exception.
    EXPECT_THROW(f.SaveToFileIFC((dir / "no" / "x.ifc").string()), EKelError);
    std::filesystem::remove_all(dir);
}

TEST(TinList, CubeGivesTwelveTrianglesWithAxesExchanged) {
    TACISFile f;
    BuildUnitCube(f, 10, 20, 0);
    TPolylineList tris;
    f.GetTinList(tris);
    ASSERT_EQ(tris.Count(), 12);
    double area = 0;
    for (int t = 0; t < tris.Count(); ++t) {
        ASSERT_EQ(tris[t].Count(), 3);
        for (const TPointX& p : tris[t].Points()) {
            // The cube starts at x = 10, y = 20, so after the exchange X lies between 20 and 21
            // and Y between 10 and 11.
            EXPECT_TRUE(p.dX >= 20 - 1e-12 && p.dX <= 21 + 1e-12) << p.dX;
            EXPECT_TRUE(p.dY >= 10 - 1e-12 && p.dY <= 11 + 1e-12) << p.dY;
        }
        const TPointX a = tris[t][1] - tris[t][0], b = tris[t][2] - tris[t][0];
        area += a.CrossProduct(b).Distance() / 2;
    }
    // Half the length of the cross product is a triangle's area: twelve halves make the six unit
    // faces. A missing or doubled triangle would change the sum.
    EXPECT_NEAR(area, 6, 1e-12);
    TACISFile empty;
    // The list still holds the twelve triangles from before, so this also checks that GetTinList
    // empties it first.
    empty.GetTinList(tris);
    EXPECT_EQ(tris.Count(), 0);
}

// The triangle list as each face's own polyline gives it: the loop's
// vertex chain, X and Y exchanged, triangles kept, other polygons
// tessellated.
void TinListByFacePolylines(const TACISFile& f, TPolylineList& list) {
    list.Clear();
    for (int b = 0; b < f.BodyList().Count(); ++b) {
        // A body may have no shell; the loop condition then skips it.
        const TAcisShell* s = f.BodyList()[b].Lump().Shell();
        for (int i = 0; s && i < s->FaceCount(); ++i) {
            if (!s->Face(i).IsUsesing())
                continue;
            TMakePolyline poly;
            s->Face(i).FirstLoop()->GetPolyline(poly);
            // The exchange comes before the splitting, so that the tessellator works on the
            // coordinates of the result. Exchanging afterwards could give other diagonals or
            // another point order.
            poly.ExchangeXY();
            const auto& p = poly.Points();
            // Four points with the last equal to the first are a closed triangle, of which three
            // points are kept.
            if (p.size() == 4 && p[3] == p[0])
                list[list.Add()].Points().assign(p.begin(), p.begin() + 3);
            else
                TessellatePolygon(poly, list);
        }
    }
}

// GetTinList of f point for point as TinListByFacePolylines gives it.
void ExpectSameTinListAsFacePolylines(const TACISFile& f, std::size_t m) {
    TPolylineList got, want;
    f.GetTinList(got);
    TinListByFacePolylines(f, want);
    // Two empty lists would match each other and prove nothing.
    ASSERT_GT(want.Count(), 0) << m;
    ASSERT_EQ(got.Count(), want.Count()) << m;
    for (int t = 0; t < got.Count(); ++t) {
        ASSERT_EQ(got[t].Count(), want[t].Count()) << m << " " << t;
        for (int k = 0; k < got[t].Count(); ++k) {
            // Compared without a tolerance: both ways must do the same arithmetic in the same
            // order, not merely come close.
            EXPECT_EQ(got[t][k].dX, want[t][k].dX) << m << " " << t << " " << k;
            EXPECT_EQ(got[t][k].dY, want[t][k].dY) << m << " " << t << " " << k;
            EXPECT_EQ(got[t][k].dZ, want[t][k].dZ) << m << " " << t << " " << k;
        }
    }
}

// The closing point is copied from the front, so yz must hold at least one point.
TMakePolyline RingAt(double x, const std::vector<std::pair<double, double>>& yz) {
    TMakePolyline p;
    for (const auto& [y, z] : yz)
        p.Points().push_back({x, y, z});
    p.Points().push_back(p.Points().front());
    return p;
}

// Every kind of face the builders make: quads of a cube, the triangles and
// capping polygons of both normal sweeps (a rectangle, a roof, a roof with
// a repeated point in every ring), a section swept along a bent route,
// several bodies in one model, far from the origin.
TEST(TinList, SameTrianglesAsEachFacePolylineTessellated) {
    const std::vector<std::pair<double, double>> rect = {{0, 0}, {0, 3}, {2, 3}, {2, 0}};
    const std::vector<std::pair<double, double>> roof = {{0, 0}, {0, 3}, {1, 4}, {2, 3}, {2, 0}};
    const std::vector<std::pair<double, double>> dup = {{0, 0}, {0, 3}, {0, 3}, {1, 4}, {2, 3}, {2, 0}};
    std::vector<std::unique_ptr<TZimAcisSection>> models;
    {
        auto f = std::make_unique<TZimAcisSection>();
        BuildUnitCube(*f, -45000.25, 123000.5, 17);
        models.push_back(std::move(f));
    }
    for (int rule = 0; rule < 2; ++rule) {
        auto f = std::make_unique<TZimAcisSection>();
        for (int body = 0; body < 3; ++body) {
            f->NewBody(static_cast<std::uint64_t>(body));
            for (int k = 0; k < 12; ++k) {
                // Body 0 is the rectangle and body 1 the roof. Body 2 is the roof again under rule
                // 0, and the ring with the repeated point under rule 1, so that ring goes only
                // through AddSectionNormal2.
                const auto& yz = body == 0 ? rect : body == 1 || rule == 0 ? roof : dup;
                TMakePolyline r = RingAt(-12000 + 2.5 * k, yz);
                // The whole ring is shifted, the closing point included, so it stays closed.
                for (auto& q : r.Points())
                    q.dY += 38000 + 0.01 * k * k, q.dZ += 0.3 * std::sin(k);
                if (rule == 0)
                    f->AddSectionNormal(r, THousen{});
                else
                    f->AddSectionNormal2(r);
            }
            f->EndSection();
        }
        models.push_back(std::move(f));
    }
    {
        auto f = std::make_unique<TZimAcisSection>();
        TMakePolyline section, route;
        // Subtracting 1 centres the two-wide roof on the route.
        for (const auto& [y, z] : roof)
            section.Points().push_back({0, y - 1, z});
        route.Points() = {{100, 200, 5}, {100, 205, 5}, {103, 209, 5.5}, {108, 211, 6}};
        f->NewBody(7);
        f->AddSwept(route, section, 0);
        f->EndSection();
        models.push_back(std::move(f));
    }
    for (std::size_t m = 0; m < models.size(); ++m)
        ExpectSameTinListAsFacePolylines(*models[m], m);
}

// Seeded tracks far from the origin, swept by both normal rules: rings of
// 3 to 9 points (some with a dent) rolled by a changing cant along a rising
// curve, and every fourth one along a straight line at 45 degrees in plan
// with a vertical side, whose side faces are plane quads, those of the
// vertical side with no clear axis to project on. Most quads take the
// direct split; the rest go through the tessellator.
TEST(TinList, SeededSweepsGiveTheSameTrianglesAsEachFacePolylineTessellated) {
    // A fixed seed gives the same generator output on each run, but the values drawn through the
    // distribution may differ between standard libraries. The checks at the end therefore use
    // proportions, not exact counts.
    std::mt19937 rng(20261230);
    std::uniform_real_distribution<double> u(-1, 1);
    int quads = 0, direct = 0;
    for (int seed = 0; seed < 24; ++seed) {
        const int n = 3 + seed % 7;
        const bool dent = seed % 3 == 2;
        // These seeds are odd, so the straight tracks all go through AddSectionNormal.
        const bool straight = seed % 4 == 1;
        const double R = 200 + 3000 * (1 + u(rng)), x0 = 41000 * u(rng), y0 = -128000 + 500 * u(rng);
        std::vector<std::pair<double, double>> yz;
        for (int k = 0; k < n; ++k) {
            // Points are 2 pi / n apart and move by at most 0.2 / n, so their angles keep
            // increasing and the outline does not cross itself.
            const double t = 2 * 3.14159265358979 * k / n + 0.2 * u(rng) / n;
            const double r = (dent && k == n / 2 ? 0.3 : 1) * (1.5 + 0.4 * u(rng));
            yz.push_back({r * std::cos(t), 0.6 * r * std::sin(t) + 1});
        }
        // Points 0 and 1 get the same sideways offset, which makes the side between them vertical.
        // At 45 degrees in plan its normal has X and Y parts of equal size, so neither axis is the
        // clear one to drop.
        if (straight)
            yz[1].first = yz[0].first;
        auto f = std::make_unique<TZimAcisSection>();
        f->NewBody(static_cast<std::uint64_t>(seed));
        for (int i = 0; i < 40; ++i) {
            const double st = 2.0 * i, a = straight ? 3.14159265358979 / 4 : st / R;
            // A cant that changes from ring to ring twists the sides out of plane. On the straight
            // it is 0, the rings are shifted copies of each other, and the sides are plane but for
            // rounding.
            const double cant = straight ? 0 : 0.08 * std::sin(0.3 * i + seed) + 0.01 * u(rng);
            const double cx = x0 + (straight ? st * std::cos(a) : R * std::sin(a));
            const double cy = y0 + (straight ? st * std::sin(a) : R * (1 - std::cos(a))), cz = 30 + 0.01 * st;
            const double nx = -std::sin(a), ny = std::cos(a);
            TMakePolyline ring;
            for (const auto& [y, z] : yz) {
                // The outline point is turned by the cant about the track point, giving an offset
                // across the track and a height; the offset is then laid along the plan normal
                // (nx, ny).
                const double off = y * std::cos(cant) - z * std::sin(cant),
                             h = y * std::sin(cant) + z * std::cos(cant);
                ring.Points().push_back({cx + off * nx, cy + off * ny, cz + h});
            }
            ring.Points().push_back(ring.Points().front());
            if (seed % 2 == 0)
                f->AddSectionNormal2(ring);
            else
                f->AddSectionNormal(ring, THousen{});
        }
        f->EndSection();
        const TAcisShell* sh = f->BodyList()[0].Lump().Shell();
        ASSERT_NE(sh, nullptr) << seed;
        for (int i = 0; i < sh->FaceCount(); ++i) {
            TMakePolyline poly;
            sh->Face(i).FirstLoop()->GetPolyline(poly);
            poly.ExchangeXY();
            TPointX tri[2][3];
            if (poly.Count() == 5 && poly[4] == poly[0]) {
                ++quads;
                // The result is added as a number, so direct counts the quads the split accepted.
                // The triangles themselves are not used here.
                direct += AcisConvexQuadTriangles(poly.Points().data(), tri);
            }
        }
        ExpectSameTinListAsFacePolylines(*f, static_cast<std::size_t>(seed));
    }
    // Together the two bounds make sure that both ways were taken: over half of the quads split
    // directly, and at least one left to the tessellator. Otherwise the comparison above could
    // pass with one way untested.
    EXPECT_GT(direct, quads / 2) << quads;
    EXPECT_LT(direct, quads) << quads;
}

struct TMeshSink {
    TDwaDelaunayList list;
    // The loader hands back the context pointer untyped, so the caller must pass the address of a
    // TMeshSink.
    static void Proc(void* c, TStream& s) { static_cast<TMeshSink*>(c)->list.LoadFromStream(s); }
};

TEST(MeshFile, TrianglesAndCompanionDrawingAreWritten) {
    TACISFile f;
    BuildUnitCube(f);
    const auto dir = TempDir("lux");
    const std::string base = (dir / "cube.xyz").string();
    // The given extension is replaced: cube.xyz leads to cube.lux for the mesh and cube.DOV for
    // the drawing.
    f.SaveToFileLux(base);
    const std::string lux = (dir / "cube.lux").string();
    TMeshSink sink;
    ASSERT_TRUE(MeshList_LoadFromLux(lux.c_str(), &sink, &TMeshSink::Proc));
    ASSERT_EQ(sink.list.Count(), 1);
    EXPECT_EQ(sink.list.GetItems(0).GetTinListA().size(), 12u);
    EXPECT_EQ(sink.list.GetItems(0).VertexCount(), 36); // equal points not merged
    TPlotCtl* plot = NewPlotCtl();
    ASSERT_TRUE(LoadDrawingFileChecked((dir / "cube.DOV").string(), plot, nullptr, TBrelReadSkipRec()));
    bool block = false;
    // The block must also have content; an empty block of that name does not count.
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
        block = block || (std::strcmp(b->szName, "3D-DXF") == 0 && b->lpTop != nullptr);
    EXPECT_TRUE(block);
    DeletePlotCtl(plot);
    // Without bodies: the drawing and a mesh file of one empty surface.
    TACISFile empty;
    empty.SaveToFileLux((dir / "empty.xyz").string());
    TMeshSink e;
    EXPECT_TRUE(MeshList_LoadFromLux((dir / "empty.lux").string().c_str(), &e, &TMeshSink::Proc));
    EXPECT_TRUE(std::filesystem::exists(dir / "empty.DOV"));
    std::filesystem::remove_all(dir);
}

TEST(MeshFile, AFailedMeshWriteIsReported) {
    TACISFile f;
    BuildUnitCube(f);
    const auto dir = TempDir("luxfail");
    // The mesh file's name is taken by a folder: the drawing is written, the
    // mesh file cannot be.
    std::filesystem::create_directories(dir / "m.lux");
    EXPECT_THROW(f.SaveToFileLux((dir / "m.xyz").string()), EKelError);
    std::filesystem::remove_all(dir);
}

} // namespace
