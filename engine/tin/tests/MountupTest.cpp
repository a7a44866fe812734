/*
 * Tests Mountup, which lifts listed plan areas of a triangulated surface to new heights, on a
 * level grid of 121 points. Each case builds a fresh TFlat, describes its areas through Square,
 * hangs callbacks on the list item where needed, runs Mountup on the TIN and then reads heights,
 * plan area and wall faces back from the changed mesh. Walls are vertical and cover no plan area,
 * so the total must stay 100 however many of them appear.
 */
#include "engine/tin/Mountup.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/tin/DwaDelaunay.h"

namespace kel {
namespace {

// A flat TIN over the integer grid 0..10 at height h.
struct TFlat {
    TDwaDelaunay d;
    explicit TFlat(double h) {
        for (int x = 0; x <= 10; ++x)
            for (int y = 0; y <= 10; ++y)
                d.AddPoint(x, y, h);
        // Must follow the AddPoint calls: the faces are built from the points present at this
        // moment.
        d.Mesh2(nullptr);
    }
    THalfEdgeTIN& Tin() { return d.Tin(); }
    // Heights of the vertices at (x, y), lowest first.
    std::vector<double> Heights(double x, double y) {
        std::vector<double> z;
        for (int i = 0; i < d.VertexCount(); ++i) {
            const dVertex& v = *d.GetVertex(i);
            // Exact comparison works because grid coordinates are small integers, which a double
            // holds without rounding. Vertices stacked on one plan position all match, so a rim
            // vertex yields several heights.
            if (v.x == x && v.y == y)
                z.push_back(v.z);
        }
        std::sort(z.begin(), z.end());
        return z;
    }
    // Sums half the absolute cross product of two edges in plan: (0,0), (1,0), (1,1) gives 1 / 2 =
    // 0.5, and 200 such faces give 100. The absolute value makes the turning direction of a face
    // irrelevant.
    double PlanArea() {
        double a = 0;
        for (TFaceLoop* F : Tin().Faces()) {
            TFLTrianglePoint T;
            if (!F->GetTri(T))
                continue;
            a += std::fabs((T[1].Pnt.x - T[0].Pnt.x) * (T[2].Pnt.y - T[0].Pnt.y) -
                           (T[1].Pnt.y - T[0].Pnt.y) * (T[2].Pnt.x - T[0].Pnt.x)) /
                 2;
        }
        return a;
    }
    // Counts the faces whose plan projection collapses to a line. A unit grid triangle has a cross
    // product of 1, so the 1e-12 limit only has to absorb rounding.
    int WallFaces() {
        int n = 0;
        for (TFaceLoop* F : Tin().Faces()) {
            TFLTrianglePoint T;
            if (!F->GetTri(T))
                continue;
            const double cr = (T[1].Pnt.x - T[0].Pnt.x) * (T[2].Pnt.y - T[0].Pnt.y) -
                              (T[1].Pnt.y - T[0].Pnt.y) * (T[2].Pnt.x - T[0].Pnt.x);
            if (std::fabs(cr) < 1e-12)
                ++n;
        }
        return n;
    }
};

void Square(TDwaMeshAreaList& l, double x1, double y1, double x2, double y2, double value, int mode = 0) {
    TDwaMeshAreaItem& a = l[l.Add()];
    // The first corner is repeated at the end, so the ring is handed over closed.
    for (auto p :
         {TPointX(x1, y1, 0), TPointX(x2, y1, 0), TPointX(x2, y2, 0), TPointX(x1, y2, 0), TPointX(x1, y1, 0)})
        a.Points().push_back(p);
    a.Value = value;
    a.Mode = mode;
}

TEST(Mountup, FlatSquareGetsWallsAndKeepsItsPlanArea) {
    TFlat f(0);
    const int before = f.d.VertexCount();
    TDwaMeshAreaList l;
    Square(l, 3, 3, 7, 7, 2);
    Mountup(f.Tin(), l);
    f.d.CheckTin();
    EXPECT_EQ(f.Heights(5, 5), std::vector<double>({2}));
    EXPECT_EQ(f.Heights(4, 6), std::vector<double>({2}));
    EXPECT_EQ(f.Heights(1, 1), std::vector<double>({0}));
    // Each of the 16 rim vertices: itself at 2 and a copy at 0.
    for (auto [x, y] : {std::pair{3.0, 3.0}, {5.0, 3.0}, {7.0, 6.0}, {3.0, 7.0}})
        EXPECT_EQ(f.Heights(x, y), std::vector<double>({0, 2})) << x << " " << y;
    // A 4 x 4 square has 4 * 4 = 16 grid points on its rim, and each is doubled: 121 + 16 = 137.
    // Interior vertices move without a copy.
    EXPECT_EQ(f.d.VertexCount(), before + 16);
    // The rim has 16 unit edges, and the wall on each is a quad of two triangles.
    EXPECT_EQ(f.WallFaces(), 32);
    EXPECT_NEAR(f.PlanArea(), 100, 1e-9);
    // Faces outside the square rest on the copies at height 0.
    for (TFaceLoop* F : f.Tin().Faces()) {
        TFLTrianglePoint T;
        ASSERT_TRUE(F->GetTri(T));
        // The centroid tells which side of the rim a face is on. A wall's centroid lies on the rim
        // itself, for instance at cx = 3, so the strict comparisons below put it in neither
        // branch.
        const double cx = (T[0].Pnt.x + T[1].Pnt.x + T[2].Pnt.x) / 3,
                     cy = (T[0].Pnt.y + T[1].Pnt.y + T[2].Pnt.y) / 3;
        const double cr = (T[1].Pnt.x - T[0].Pnt.x) * (T[2].Pnt.y - T[0].Pnt.y) -
                          (T[1].Pnt.y - T[0].Pnt.y) * (T[2].Pnt.x - T[0].Pnt.x);
        if (cx < 3 || cx > 7 || cy < 3 || cy > 7) {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(T[k].Pnt.z, 0);
        } else if (cx > 3 && cx < 7 && cy > 3 && cy < 7 && std::fabs(cr) > 1e-12) {
            // Faces with plan extent inside the square are lifted.
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(T[k].Pnt.z, 2);
        }
    }
}

TEST(Mountup, NestedAreasLiftToTheirOwnLevels) {
    TFlat f(0);
    TDwaMeshAreaList l;
    Square(l, 2, 2, 8, 8, 1);
    Square(l, 4, 4, 6, 6, 3);
    Mountup(f.Tin(), l);
    f.d.CheckTin();
    // The inner area ends at its own value 3, not at 1 + 3 = 4: nested values do not add up.
    EXPECT_EQ(f.Heights(5, 5), std::vector<double>({3}));
    EXPECT_EQ(f.Heights(3, 3), std::vector<double>({1}));
    EXPECT_EQ(f.Heights(1, 1), std::vector<double>({0}));
    EXPECT_EQ(f.Heights(4, 5), std::vector<double>({1, 3})); // inner rim: walls from 1 to 3
    EXPECT_EQ(f.Heights(2, 5), std::vector<double>({0, 1})); // outer rim: walls from 0 to 1
    EXPECT_NEAR(f.PlanArea(), 100, 1e-9);
}

TEST(Mountup, CallbackModesAndIgnoredAreas) {
    {
        TFlat f(0);
        TDwaMeshAreaList l;
        Square(l, 3, 3, 7, 7, 2, 1);
        // A callback that returns false supplies no height, so the area falls back on its Value: 2
        // on the ground at 0.
        l[0].CalcProc = [](double&, double, double, double, void*) { return false; };
        Mountup(f.Tin(), l);
        EXPECT_EQ(f.Heights(5, 5), std::vector<double>({2}));
    }
    {
        TFlat f(0);
        TDwaMeshAreaList l;
        Square(l, 3, 3, 7, 7, 2, 1);
        l[0].CalcProc = [](double& z, double x, double, double, void*) {
            // The height comes back through the reference and may vary over the area; at x = 5 it
            // is 15, and the Value of 2 plays no part.
            z = 10 + x;
            return true;
        };
        Mountup(f.Tin(), l);
        EXPECT_EQ(f.Heights(5, 5), std::vector<double>({15}));
    }
    {
        // Mode 2 without any height batch of the caller: the samples on the
        // plane at 10 are found, the area ends at 10 + 1.5.
        TFlat f(10);
        TDwaMeshAreaList l;
        Square(l, 3, 3, 7, 7, 1.5, 2);
        l[0].ParamProc = [](double& X0, double& Y0, double& Th, double& D1, double& D2, double& D, double x,
                            double y, double, void*) {
            X0 = x;
            Y0 = y;
            Th = 0.3;
            D1 = -0.5;
            D2 = 0.5;
            D = 0.1;
            return true;
        };
        // Establishes that no height batch is open beforehand; the same count afterwards shows
        // that Mountup closes whatever it opens itself.
        ASSERT_EQ(f.Tin().BeginCalcHeightCount(), 0);
        Mountup(f.Tin(), l);
        EXPECT_EQ(f.Tin().BeginCalcHeightCount(), 0);
        EXPECT_DOUBLE_EQ(f.Heights(5, 5)[0], 11.5);
    }
    {
        TFlat f(0);
        const int faces = f.Tin().FaceCount();
        TDwaMeshAreaList l;
        // A lift this small counts as none: the face count stays as it was, where a real lift
        // would add 32 wall faces. An empty list likewise changes nothing.
        Square(l, 3, 3, 7, 7, 0.000000001);
        Mountup(f.Tin(), l);
        EXPECT_EQ(f.Tin().FaceCount(), faces);
        TDwaMeshAreaList empty;
        Mountup(f.Tin(), empty);
        EXPECT_EQ(f.Tin().FaceCount(), faces);
    }
}

} // namespace
} // namespace kel

namespace kel {
namespace {

TEST(Mountup, Mode5AreaTakesCallbackHeightsAndStaysConsistent) {
    TFlat f(0);
    TDwaMeshAreaList l;
    // Value 1 and the callback's 4 differ, so the rim shows both levels: the lift by Value leaves
    // a copy at 1, and the callback's height comes on top of it.
    Square(l, 3, 3, 7, 7, 1, 5);
    l[0].CalcProc = [](double& z, double, double, double, void*) {
        z = 4;
        return true;
    };
    Mountup(f.Tin(), l);
    f.d.CheckTin();
    EXPECT_EQ(f.Heights(5, 5), std::vector<double>({4}));
    EXPECT_EQ(f.Heights(1, 1), std::vector<double>({0}));
    // A rim vertex: the area's height on top, the lifted level's copy and
    // the surface's copy below it.
    EXPECT_EQ(f.Heights(5, 3), std::vector<double>({0, 1, 4}));
    EXPECT_NEAR(f.PlanArea(), 100, 1e-9);
    for (TFaceLoop* F : f.Tin().Faces()) {
        TFLTrianglePoint T;
        ASSERT_TRUE(F->GetTri(T));
        const double cx = (T[0].Pnt.x + T[1].Pnt.x + T[2].Pnt.x) / 3,
                     cy = (T[0].Pnt.y + T[1].Pnt.y + T[2].Pnt.y) / 3;
        // The 0.1 band around the rim leaves out the walls, whose centroids lie on it. A unit grid
        // triangle beside the rim has its centroid at least 1/3 away, as at 3.333, so it is still
        // checked.
        if (cx < 2.9 || cx > 7.1 || cy < 2.9 || cy > 7.1) {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(T[k].Pnt.z, 0);
        } else if (cx > 3.1 && cx < 6.9 && cy > 3.1 && cy < 6.9) {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(T[k].Pnt.z, 4);
        }
    }
}

TEST(Mountup, Mode5WallsLeftHangingAreRemoved) {
    // The callback brings the area back to the ground: every wall then
    // stands with open ground on both sides and goes.
    TFlat f(0);
    TDwaMeshAreaList l;
    Square(l, 3, 3, 7, 7, 1, 5);
    l[0].CalcProc = [](double& z, double, double, double, void*) {
        z = 0;
        return true;
    };
    Mountup(f.Tin(), l);
    f.d.CheckTin();
    // The lift by 1 would leave walls between 0 and 1 at the rim; with the area back at 0 they
    // join nothing and must be gone, while the plan area stays fully covered.
    EXPECT_EQ(f.WallFaces(), 0);
    EXPECT_NEAR(f.PlanArea(), 100, 1e-9);
    EXPECT_EQ(f.Heights(5, 5), std::vector<double>({0}));
}

} // namespace
} // namespace kel
