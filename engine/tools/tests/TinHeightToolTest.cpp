// Heights from the surface through the tool on an edit window with a
// surface file: the plane's heights at every changed vertex, the options,
// the reserved layers, the question and the one undo step.
#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditWindow.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/SurfaceList.h"
#include "engine/tools/LuTools.h"
#include "engine/tools/TinHeightTool.h"

using namespace kel;
using kel::dovtest::NewRecord;

namespace {

double Plane(double x, double y) {
    return 2 + x / 2 + y / 4;
}

class TinHeightTest : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        DrawingTestBase::SetUp();
        p_->ID_Current = 1;
        RegisterHeightTools();
        EditDialogServices() = TEditDialogServices{};
        EditDialogServices().Ask = [this](void*, const std::string& s, TAskKind, TAskIcon) {
            Asked.push_back(s);
            return Answer;
        };
        Win = TEditWindow::Create(p_, false);
        TDwaDelaunay& m = Lux.MeshList().GetItems(Lux.MeshList().Emplace());
        for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}})
            m.AddPoint(x, y, Plane(x, y));
        ASSERT_EQ(m.Mesh2(nullptr), 2);
        Win->SetLux(&Lux);
    }
    void TearDown() override {
        Win.reset();
        EditDialogServices() = TEditDialogServices{};
        DrawingTestBase::TearDown();
    }
    THeader* Poly(const std::vector<TPointX>& pts, uint16_t layer = 0) {
        THeader* h = AddFigure(0, BREL_POLYLINE, NewPolyLine(pts), layer);
        h->nAllowZ = 1;
        h->bPlot = true;
        h->HeaderID = p_->ID_Current++;
        return h;
    }
    static const TPolyLine& P(THeader* h) { return *static_cast<TPolyLine*>(h->lpData); }

    std::shared_ptr<TEditWindow> Win;
    TLuxFile Lux;
    std::vector<std::string> Asked;
    bool Answer = true;
};

} // namespace

TEST_F(TinHeightTest, VerticesTakeTheSurfaceHeightInsideOnly) {
    THeader* h = Poly({{2, 2, 0}, {8, 6, 0}, {30, 6, 5}});
    Win->SelectHeader(h, -1);
    ASSERT_TRUE(ApplyTinHeight(Win.get(), {}));
    ASSERT_EQ(P(h).nN, 3);
    EXPECT_DOUBLE_EQ(P(h).lpPoint[0].dZ, Plane(2, 2));
    EXPECT_DOUBLE_EQ(P(h).lpPoint[1].dZ, Plane(8, 6));
    EXPECT_EQ(P(h).lpPoint[2].dZ, 5) << "outside the surface";
    EXPECT_EQ(int(h->nAllowZ), 2);
    EXPECT_TRUE(Win->Modified());
    EXPECT_EQ(Win->SelectList().Count(), 0);
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_EQ(P(h).lpPoint[0].dZ, 0);
    EXPECT_EQ(int(h->nAllowZ), 1);
}

TEST_F(TinHeightTest, Options) {
    THeader* h = Poly({{2, 2, 0}, {6, 2, 12.5}, {8, 8, -1}});
    Win->SelectHeader(h, -1);
    TTinHeightOptions under;
    under.UnderZero = true;
    ASSERT_TRUE(ApplyTinHeight(Win.get(), under));
    EXPECT_DOUBLE_EQ(P(h).lpPoint[0].dZ, Plane(2, 2));
    EXPECT_EQ(P(h).lpPoint[1].dZ, 12.5) << "above 0 kept";
    EXPECT_DOUBLE_EQ(P(h).lpPoint[2].dZ, Plane(8, 8));

    // Points inserted where the line crosses the triangles' edge, each on
    // the surface.
    THeader* across = Poly({{1, 5, 0}, {9, 5, 0}});
    Win->SelectHeader(across, -1);
    TTinHeightOptions cross;
    cross.IntegerMode = true;
    ASSERT_TRUE(ApplyTinHeight(Win.get(), cross));
    ASSERT_EQ(P(across).nN, 3);
    for (int32_t i = 0; i < P(across).nN; ++i) {
        const TPointX& q = P(across).lpPoint[i];
        EXPECT_NEAR(q.dZ, Plane(q.dX, q.dY), 1e-9) << i;
    }
    EXPECT_NEAR(P(across).lpPoint[1].dX, 5, 1e-9) << "the diagonal crossing";

    auto* c = NewRecord<TCircle>();
    c->dX = 5, c->dY = 5, c->dR = 1, c->dS2 = 6.283185307179586;
    THeader* circle = AddFigure(0, BREL_CIRCLE, c, 0);
    circle->HeaderID = p_->ID_Current++;
    Win->SelectHeader(circle, -1);
    ASSERT_TRUE(ApplyTinHeight(Win.get(), {}));
    EXPECT_EQ(circle->nType, BREL_CIRCLE);
    EXPECT_DOUBLE_EQ(static_cast<TCircle*>(circle->lpData)->dZ, Plane(5, 5));
    Win->SelectHeader(circle, -1);
    TTinHeightOptions arcs;
    arcs.ArcPolyMode = true;
    ASSERT_TRUE(ApplyTinHeight(Win.get(), arcs));
    EXPECT_EQ(circle->nType, BREL_POLYLINE);
}

TEST_F(TinHeightTest, ReservedLayersQuestionAndNothingToDo) {
    THeader* tinLine = Poly({{2, 2, 0}, {3, 3, 0}}, LU_TIN);
    THeader* plain = Poly({{2, 2, 0}, {3, 3, 0}});
    Answer = false;
    const int32_t n = Win->GetUndoList()->Count();
    EXPECT_FALSE(ApplyTinHeight(Win.get(), {}));
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0], "選択中の図形がありません\r\n全ての図形に対して処理を実行してよろしいですか？");
    EXPECT_EQ(P(plain).lpPoint[0].dZ, 0);
    EXPECT_EQ(Win->GetUndoList()->Count(), n) << "No: no undo step";
    Answer = true;
    ASSERT_TRUE(ApplyTinHeight(Win.get(), {}));
    EXPECT_DOUBLE_EQ(P(plain).lpPoint[0].dZ, Plane(2, 2));
    EXPECT_EQ(P(tinLine).lpPoint[0].dZ, 0) << "the surface's own layers are never changed";
    // Only a reserved-layer figure selected: nothing left, no step.
    Win->SelectHeader(tinLine, -1);
    const int32_t m = Win->GetUndoList()->Count();
    EXPECT_FALSE(ApplyTinHeight(Win.get(), {}));
    EXPECT_EQ(Win->GetUndoList()->Count(), m);
}
