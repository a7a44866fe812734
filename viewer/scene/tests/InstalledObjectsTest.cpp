// Installed objects on a straight road along +X: how many objects a row
// gives and where (count, pitch, area ends), the board rectangle on either
// side of the road, crossed boards, boxes and the forward tilt, rows that
// build nothing, and textures taken only from the scene's image list.
#include "viewer/scene/InstalledObjects.h"

#include "viewer/scene/RouteBuild.h"
#include "viewer/scene/tests/RoadsideFixture.h"

#include "viewer/roadmodel/RoadsideRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>

namespace kel {
namespace {

using test::AllFaces;

struct SecchiRoute {
    test::RoadsideScene s;
    TKel3DModel_Secchi model;
    SecchiRoute() {
        TSecchiData& d = s.route->SecchiRows();
        TSecchiBlock& b = d.GetItems(d.Add());
        b.Add();
        b.Add();
    }
    // A new row of area Area: a 2 m x 1 m board on the left edge.
    TSecchiInfoRec& Row(int Area = 0) {
        TSecchiInfo& rows = s.route->SecchiRows().GetItems(0).GetItems(Area);
        TSecchiInfoRec& r = *rows.GetItem(rows.Add());
        r.Color = 0x00FF00;
        r.Sta = 50;
        r.fkIdx = 0;
        r.Width = 2;
        r.Height = 1;
        r.HPosi = 1;
        r.Count = 1;
        r.TexFileName = test::RoadsideScene::kBoard;
        return r;
    }
    void Run(int Area = 0) { MakeSecchi(*s.route, model, Area, s.Hei(Area)); }
    // The station of each face's first corner (the boards stand across the road).
    std::vector<double> FaceStations() const {
        std::vector<double> v;
        for (const auto& f : AllFaces(model))
            v.push_back(s.Local(model, *f.Face, 0).s);
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST(InstalledObjects, CountAndPitchGiveTheRepeatedObjects) {
    struct Case {
        int count;
        double pitch;
        std::vector<double> stations;
    };
    const Case cases[] = {
        {0, 10, {50}},                  // no count: one object
        {-4, 10, {50}},                 // a negative count too
        {5, 0, {50}},                   // no pitch: one object whatever the count
        {5, -3, {50}},                  // a negative pitch too
        {3, 10, {50, 60, 70}},          // the row repeats every pitch
        {5, 15, {50, 65, 80, 95, 100}}, // past the area's end: pulled onto it once
    };
    for (const Case& c : cases) {
        SecchiRoute r;
        TSecchiInfoRec& row = r.Row();
        row.Count = c.count;
        row.Pitch = c.pitch;
        r.Run();
        std::vector<double> got = r.FaceStations();
        ASSERT_EQ(got.size(), c.stations.size()) << c.count << " x " << c.pitch;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.stations[i], 1e-6) << c.count << " x " << c.pitch;
    }
}

TEST(InstalledObjects, StationsBeforeTheAreaStandAtItsStartAndHugeCountsStayBounded) {
    SecchiRoute r;
    TSecchiInfoRec& row = r.Row(1); // area 1: stations 100 .. 200
    row.Sta = 90;
    row.Pitch = 4;
    row.Count = 4; // 90, 94, 98 before the area, 102 inside
    TSecchiInfoRec& many = r.Row(1);
    many.Sta = 150;
    many.Pitch = 1;
    many.Count = 2000000000; // a damaged row: every object past 200 is the one at 200
    many.Color = 0x0000FF;
    r.Run(1);
    std::set<double> first, second;
    for (const auto& f : AllFaces(r.model))
        (r.model.GetBaseTColor(f.Color) == 0x00FF00 ? first : second)
            .insert(std::round(r.s.Local(r.model, *f.Face, 0).s * 1e6) / 1e6);
    EXPECT_EQ(first, (std::set<double>{100, 102}));
    EXPECT_EQ(second.size(), 51u);
    EXPECT_EQ(*second.begin(), 150);
    EXPECT_EQ(*second.rbegin(), 200);
}

TEST(InstalledObjects, BoardRectangleStandsOnTheMovedEdgeAndMirrorsOnTheRight) {
    // A board 2 m wide, 1 m high, 0.5 m above the road, moved 1 m outward
    // from each edge: with mode 0 it spans from the point towards positive
    // offsets on the left, and (mirrored) towards negative ones on the right.
    SecchiRoute r;
    TSecchiInfoRec& l = r.Row();
    l.Dist = -1;
    l.HOffset = 0.5;
    l.HPosi = 0;
    TSecchiInfoRec& rt = r.Row();
    rt.fkIdx = 2;
    rt.Dist = 1;
    rt.HOffset = 0.5;
    rt.HPosi = 0;
    rt.Color = 0x0000FF;
    r.Run();
    const auto faces = AllFaces(r.model);
    ASSERT_EQ(faces.size(), 2u);
    const double zl = r.s.RoadZ(50, -3.5), zr = r.s.RoadZ(50, 3.5);
    for (const auto& f : faces) {
        const bool left = r.model.GetBaseTColor(f.Color) == 0x00FF00;
        // Corners run towards positive offsets on both sides: the board spans
        // -4.5 .. -2.5 on the left and 2.5 .. 4.5 on the right.
        const double y0 = left ? -4.5 : 2.5, y1 = left ? -2.5 : 4.5, z = (left ? zl : zr) + 0.5;
        const test::RoadsideScene::SOZ c[4] = {r.s.Local(r.model, *f.Face, 0), r.s.Local(r.model, *f.Face, 1),
                                               r.s.Local(r.model, *f.Face, 2),
                                               r.s.Local(r.model, *f.Face, 3)};
        const double want[4][2] = {{y0, z}, {y1, z}, {y1, z + 1}, {y0, z + 1}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(c[k].s, 50, 1e-9);
            EXPECT_NEAR(c[k].o, want[k][0], 1e-9) << (left ? "left " : "right ") << k;
            EXPECT_NEAR(c[k].z, want[k][1], 1e-9) << (left ? "left " : "right ") << k;
        }
        EXPECT_GE(f.Face->TextureIdx, 0);
        EXPECT_FALSE(f.Culled);
    }
}

TEST(InstalledObjects, CrossedBoardsBoxesAndTheForwardTilt) {
    const double pi = std::numbers::pi;
    {
        SecchiRoute r;
        r.Row().ModelType = 1; // two boards crossed about the point (centred)
        r.Run();
        const auto faces = AllFaces(r.model);
        ASSERT_EQ(faces.size(), 2u);
        const auto a0 = r.s.Local(r.model, *faces[0].Face, 0), a1 = r.s.Local(r.model, *faces[0].Face, 1);
        const auto b0 = r.s.Local(r.model, *faces[1].Face, 0), b1 = r.s.Local(r.model, *faces[1].Face, 1);
        // The first across the road, the second along it, both through the point.
        EXPECT_NEAR(a0.s, 50, 1e-9);
        EXPECT_NEAR(a1.s, 50, 1e-9);
        EXPECT_NEAR(std::fabs(a1.o - a0.o), 2, 1e-9);
        EXPECT_NEAR(b0.o, -3.5, 1e-9);
        EXPECT_NEAR(b1.o, -3.5, 1e-9);
        EXPECT_NEAR(std::fabs(b1.s - b0.s), 2, 1e-9);
        EXPECT_NEAR((b0.s + b1.s) / 2, 50, 1e-9);
        EXPECT_EQ(faces[0].Face->TextureIdx, faces[1].Face->TextureIdx);
    }
    {
        SecchiRoute r;
        TSecchiInfoRec& box = r.Row();
        box.ModelType = 2;
        box.Depth = 0.4;
        TSecchiInfoRec& flat = r.Row(); // a box without depth is one board
        flat.ModelType = 2;
        flat.Depth = 0;
        flat.Sta = 20;
        r.Run();
        int boxFaces = 0, boards = 0;
        for (const auto& f : AllFaces(r.model)) {
            const auto p = r.s.Local(r.model, *f.Face, 0);
            if (std::fabs(p.s - 20) < 1e-6) {
                ++boards;
                EXPECT_GE(f.Face->TextureIdx, 0);
            } else {
                ++boxFaces;
                EXPECT_EQ(f.Face->TextureIdx, -1);
                for (int k = 0; k < 4; ++k) {
                    const double x = r.s.Local(r.model, *f.Face, k).s;
                    EXPECT_TRUE(std::fabs(x - 50) < 1e-9 || std::fabs(x - 50.4) < 1e-9) << x;
                }
            }
        }
        EXPECT_EQ(boxFaces, 6);
        EXPECT_EQ(boards, 1);
    }
    {
        // Tilted forward by 30 degrees: the bottom edge stays, the top edge
        // moves along the direction of the road by height x sin and sinks.
        SecchiRoute r;
        TSecchiInfoRec& t = r.Row();
        t.DownAngle = pi / 6;
        r.Run();
        const auto faces = AllFaces(r.model);
        ASSERT_EQ(faces.size(), 1u);
        const double z = r.s.RoadZ(50, -3.5);
        for (int k = 0; k < 4; ++k) {
            const auto p = r.s.Local(r.model, *faces[0].Face, k);
            const bool top = k >= 2;
            EXPECT_NEAR(p.s, top ? 50 + 0.5 : 50, 1e-9) << k;
            EXPECT_NEAR(p.z, top ? z + std::cos(pi / 6) : z, 1e-9) << k;
        }
    }
}

TEST(InstalledObjects, RowsOutOfRangeAndErasedRowsBuildNothing) {
    SecchiRoute r;
    r.Row().bErase = true;
    r.Row().fkIdx = 7; // no such width edge
    r.Row().fkIdx = -5;
    r.Row().ModelType = 3;      // no such model type
    r.Row().Sta = std::nan(""); // damaged rows
    r.Row().Dist = std::nan("");
    r.Run();
    EXPECT_TRUE(AllFaces(r.model).empty());
    // Areas and width blocks the rows do not have are left alone.
    MakeSecchi(*r.s.route, r.model, 5, r.s.Hei(0));
    r.s.route->SecchiRows().Clear();
    r.Run();
    EXPECT_TRUE(AllFaces(r.model).empty());
}

TEST(InstalledObjects, TexturesComeOnlyFromTheImageList) {
    // A picture file that exists but is not listed is never opened.
    const auto file = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "secchi_unlisted.bmp";
    test::WriteBmpFile(file.string(), 0x00FF00);
    SecchiRoute r;
    r.Row().TexFileName = file.string();
    r.Run();
    std::filesystem::remove(file);
    const auto faces = AllFaces(r.model);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].Face->TextureIdx, -1);
    EXPECT_EQ(r.model.TextureCount(), 0);
    // The listed image is the board's texture.
    SecchiRoute listed;
    listed.Row();
    listed.Run();
    EXPECT_EQ(listed.model.TextureCount(), 1);
}

TEST(InstalledObjects, TheStepBuildsIntoTheRoutesInstalledObjectModel) {
    SecchiRoute r;
    r.Row(0);
    r.Row(1).Sta = 150;
    TSecchiInfoRec& gone = r.Row(1);
    gone.Sta = 160;
    gone.bErase = true;
    TRouteBuildDriver().MakeObjectModel(*r.s.route, true);
    auto* m = dynamic_cast<TKel3DModel_Secchi*>(r.s.route->SecchiModel.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(AllFaces(*m).size(), 2u);
}

} // namespace
} // namespace kel
