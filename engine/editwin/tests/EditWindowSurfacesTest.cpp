/*
 * Checks that the height operations can read a surface through the edit window alone. SetUp
 * creates a window on the base class's drawing and fills a surface file with one mesh of a known
 * plane, but the window answers no surface until a test hands it that file with SetLux. The tests
 * then add points or polylines to the drawing, run them through Apply and compare the stored
 * heights with the plane's value at each place.
 */
#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/editwin/EditWindow.h"
#include "engine/render/FigureHeights.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/SurfaceList.h"

#include <memory>
#include <vector>

using namespace kel;
using kel::dovtest::NewRecord;

namespace {

// The plane z = 2 + x/2 + y/4 over the square (0, 0)..(10, 10): whichever
// diagonal the triangulation takes, every point of the square lies on it.
double Plane(double x, double y) {
    return 2 + x / 2 + y / 4;
}

class SurfaceWindow : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        DrawingTestBase::SetUp();
        Win = TEditWindow::Create(p_, false);
        TDwaDelaunay& m = Lux.MeshList().GetItems(Lux.MeshList().Emplace());
        for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}})
            m.AddPoint(x, y, Plane(x, y));
        // Four corners make two triangles. A fatal failure here keeps the test body from running
        // on a surface that was not built.
        ASSERT_EQ(m.Mesh2(nullptr), 2);
    }
    void TearDown() override {
        // The window was created on the base class's drawing, so it goes before that drawing is
        // torn down.
        Win.reset();
        DrawingTestBase::TearDown();
    }
    THeader* Point(double x, double y, double z) {
        auto* p = NewRecord<TPointX>();
        *p = TPointX{x, y, z};
        return AddFigure(0, BREL_POINTZ, p, 0);
    }
    // The window asked only as the height operations' view of it.
    void Apply(IBrelSurfaces& surfaces, std::vector<THeader*> list, uint32_t setting = 0) {
        ApplyTinHeightsToList(surfaces, p_, list, TTinHeightSetting{setting});
    }

    TLuxFile Lux;
    std::shared_ptr<TEditWindow> Win;
};

} // namespace

TEST_F(SurfaceWindow, WindowAnswersTheTinsOfItsSurfaceFile) {
    // The reference is taken before SetLux and still sees the file afterwards: the answers come
    // from the window's present state.
    IBrelSurfaces& s = *Win;
    EXPECT_EQ(s.SurfaceCount(), 0) << "no surface file yet";
    EXPECT_EQ(s.Surface(0), nullptr);
    Win->SetLux(&Lux);
    EXPECT_EQ(s.SurfaceCount(), 1);
    EXPECT_NE(s.Surface(0), nullptr);
    EXPECT_EQ(s.Surface(-1), nullptr);
    EXPECT_EQ(s.Surface(1), nullptr);
}

TEST_F(SurfaceWindow, PointHeightsFromTheSurface) {
    struct TCase {
        double x, y, z;
        uint32_t setting;
        double expected;
        const char* what;
    } cases[] = {
        {4, 2, -1, 0, 4.5, "inside: 2 + 2 + 0.5"},
        {10, 10, 0, 0, 9.5, "on a corner"},
        {20, 5, 7, 0, 7, "off the surface keeps its height"},
        {4, 2, 3, 1, 3, "only below zero keeps a height above 0"},
        {4, 2, -3, 1, 4.5, "only below zero takes the surface under 0"},
    };
    Win->SetLux(&Lux);
    for (const TCase& c : cases) {
        THeader* h = Point(c.x, c.y, c.z);
        Apply(*Win, {h}, c.setting);
        EXPECT_DOUBLE_EQ(static_cast<TPointX*>(h->lpData)->dZ, c.expected) << c.what;
    }
}

TEST_F(SurfaceWindow, WithoutSurfaceFileNothingChanges) {
    THeader* h = Point(4, 2, -1);
    Apply(*Win, {h});
    EXPECT_DOUBLE_EQ(static_cast<TPointX*>(h->lpData)->dZ, -1);
}

TEST_F(SurfaceWindow, PolylinesAreDraped) {
    Win->SetLux(&Lux);
    // On the plane (2, 2) gives 2 + 1 + 0.5 = 3.5 and (8, 6) gives 2 + 4 + 1.5 = 7.5, while x = 30
    // lies outside the square.
    THeader* plain = AddFigure(0, BREL_POLYLINE, NewPolyLine({{2, 2, 0}, {8, 6, 0}, {30, 6, 5}}), 0);
    Apply(*Win, {plain});
    const auto* pl = static_cast<TPolyLine*>(plain->lpData);
    ASSERT_EQ(pl->nN, 3);
    EXPECT_DOUBLE_EQ(pl->lpPoint[0].dZ, 3.5);
    EXPECT_DOUBLE_EQ(pl->lpPoint[1].dZ, 7.5);
    EXPECT_DOUBLE_EQ(pl->lpPoint[2].dZ, 5) << "off the surface";

    // Either diagonal of the square meets y = 5 at (5, 5): one point added.
    THeader* crossing = AddFigure(0, BREL_POLYLINE, NewPolyLine({{1, 5, 0}, {9, 5, 0}}), 0);
    // Setting 0x10000 adds a vertex where the line crosses a triangle edge. At y = 5 the plane is
    // 3.25 + x/2, so x = 1, 5 and 9 give 3.75, 5.75 and 7.75.
    Apply(*Win, {crossing}, 0x10000);
    // The record is read again after the call, since the polyline has grown by a vertex.
    pl = static_cast<TPolyLine*>(crossing->lpData);
    ASSERT_EQ(pl->nN, 3);
    EXPECT_NEAR(pl->lpPoint[1].dX, 5, 1e-9);
    EXPECT_NEAR(pl->lpPoint[1].dY, 5, 1e-9);
    EXPECT_NEAR(pl->lpPoint[0].dZ, 3.75, 1e-9);
    EXPECT_NEAR(pl->lpPoint[1].dZ, 5.75, 1e-9);
    EXPECT_NEAR(pl->lpPoint[2].dZ, 7.75, 1e-9);
}
