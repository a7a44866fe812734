// Cross-point insertion: the merge table of coincident points, and the
// tool on an edit window: a line crossing two lines becomes a four-point
// polyline with height state 2, polygons stay closed, crossings at height
// 0 are skipped on request, system layers take no part, one undo step.
#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/dovcalc/DovCalc.h"
#include "engine/drawing/HeaderList.h"
#include "engine/drawing/InterLinesXyd.h"
#include "engine/editwin/EditWindow.h"
#include "engine/subeditors/IndexedCrossings.h"
#include "engine/subeditors/InsertCrossPoint.h"
#include "engine/subeditors/ViewTools.h"

#include <cstring>
#include <random>

using namespace kel;

namespace {

// Plain aggregate, so the table rows below can be written as brace triples; ToPts turns them into
// TPointX by calling its three-argument constructor.
struct TP {
    double x, y, z;
};

std::vector<TPointX> ToPts(const std::vector<TP>& v) {
    std::vector<TPointX> r;
    for (const TP& p : v)
        r.emplace_back(p.x, p.y, p.z);
    return r;
}

} // namespace

// Coincidence has a tolerance: offsets of 4e-7 and 1e-7 from a vertex merge with it instead of
// adding a point. A height of 0 counts as no height, which is why a crossing at (1e-7, 0, 0) takes
// over the vertex's place but leaves its height 1.
TEST(InsertCrossings, MergeTableOfCoincidentPoints) {
    struct TCase {
        const char* what;
        std::vector<TP> verts;
        // Crossing point and the zero-based index of the source segment it lies on: (10, 5) with
        // index 1 belongs to the segment from (10, 0) to (10, 10).
        std::vector<TCrossOnSource> cross;
        std::vector<TP> want;
    } cases[] = {
        {"crossings inserted in order",
         {{0, 0, 1}, {10, 0, 1}},
         {{{3, 0, 5}, 0}, {{7, 0, 9}, 0}},
         {{0, 0, 1}, {3, 0, 5}, {7, 0, 9}, {10, 0, 1}}},
        {"a crossing with a height on a vertex: its place and height",
         {{0, 0, 1}, {5, 0, 1}, {10, 0, 1}},
         {{{5.0000004, 0, 7}, 0}},
         {{0, 0, 1}, {5.0000004, 0, 7}, {10, 0, 1}}},
        {"a crossing without height on a vertex: its place only",
         {{0, 0, 1}, {10, 0, 3}},
         {{{1e-7, 0, 0}, 0}},
         {{1e-7, 0, 1}, {10, 0, 3}}},
        {"two crossings at one place: the larger height",
         {{0, 0, 0}, {10, 0, 0}},
         {{{4, 0, 3}, 0}, {{4, 0, 5}, 0}, {{6, 0, 8}, 0}, {{6, 0, 2}, 0}},
         {{0, 0, 0}, {4, 0, 5}, {6, 0, 8}, {10, 0, 0}}},
        {"a crossing without height before a vertex with one",
         {{0, 0, 0}, {10, 0, 4}},
         {{{9.9999996, 0, 0}, 0}},
         {{0, 0, 0}, {9.9999996, 0, 4}}},
        {"crossings on the second segment",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}},
         {{{10, 5, 2}, 1}},
         {{0, 0, 0}, {10, 0, 0}, {10, 5, 2}, {10, 10, 0}}},
    };
    for (const TCase& c : cases) {
        // A new buffer per case, so no case can depend on what an earlier one left in it.
        TYRecDoubleBuffer buf;
        const std::vector<TPointX> got = InsertCrossings(ToPts(c.verts), c.cross, buf);
        const std::vector<TPointX> want = ToPts(c.want);
        // Must stop the test on a mismatch, because the loop indexes want by got's size.
        ASSERT_EQ(got.size(), want.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            // This comparison allows a few units in the last place, so 5.0000004 and 5 count as
            // different. That shows whose position survived the merge, the crossing's or the
            // vertex's.
            EXPECT_DOUBLE_EQ(got[i].dX, want[i].dX) << c.what << " " << i;
            EXPECT_DOUBLE_EQ(got[i].dY, want[i].dY) << c.what << " " << i;
            EXPECT_DOUBLE_EQ(got[i].dZ, want[i].dZ) << c.what << " " << i;
        }
    }
}

namespace {

class CrossTest : public dovtest::DrawingTestBase {
protected:
    // The base class goes first because p_ comes from it, and the window is created over p_ last.
    void SetUp() override {
        DrawingTestBase::SetUp();
        p_->ID_Current = 1;
        RegisterViewTools();
        Win = TEditWindow::Create(p_, false);
    }
    void TearDown() override {
        // The window was created over p_, so it is released before the base class tears down.
        Win.reset();
        DrawingTestBase::TearDown();
    }
    // The layer is written to the header after the line is made; tests pass 4091 to get a line on
    // a system layer.
    THeader* Line(double x1, double y1, double z1, double x2, double y2, double z2, uint16_t layer = 0) {
        TLine l;
        l.dX1 = x1, l.dY1 = y1, l.dZ1 = z1, l.dX2 = x2, l.dY2 = y2, l.dZ2 = z2;
        THeader* h = Win->MakeLine(l, 2, 0);
        h->nLayer = layer;
        return h;
    }
    THeader* Poly(std::vector<TPointX> pts, bool closed) {
        TPolyLine p;
        p.nN = int32_t(pts.size());
        // Points into the by-value parameter, which gives a writable array that lives until
        // MakePolyline has returned.
        p.lpPoint = pts.data();
        return Win->MakePolyline(p, 2, closed);
    }
    // Makes the cross-point tool current and returns it, or null if the current tool is of another
    // type, so callers assert on the result. The string behind msg is captured by pointer and must
    // outlive the tool's last message; without it messages are dropped.
    TToolInsertCrossPoint* Tool(std::string* msg = nullptr) {
        Win->ToolMgr().SetToolFlg(kToolInsertCrossPoint);
        auto* t = dynamic_cast<TToolInsertCrossPoint*>(Win->ToolMgr().CurTool());
        if (t)
            t->Message = [msg](const std::string& m, bool) {
                if (msg)
                    *msg = m;
            };
        return t;
    }
    // The cast is unchecked: pass polyline or polygon headers, whose lpData is a TPolyLine.
    static std::vector<TPointX> Pts(const THeader* h) {
        const auto* p = static_cast<const TPolyLine*>(h->lpData);
        return std::vector<TPointX>(p->lpPoint, p->lpPoint + p->nN);
    }
    std::shared_ptr<TEditWindow> Win;
};

} // namespace

TEST_F(CrossTest, ALineCrossingTwoLinesBecomesAFourPointPolyline) {
    THeader* src = Line(0, 0, 0, 10, 0, 0);
    Line(3, -5, 5, 3, 5, 5);
    Line(7, -5, 9, 7, 5, 9);
    // Crosses the source at (5, 0), between the two expected points, so taking it in would give
    // five points instead of four.
    Line(5, -5, 100, 5, 5, 100, 4091); // system layer: no part
    Win->GetHeaderList()->Add(src, -1);
    TToolInsertCrossPoint* t = Tool();
    ASSERT_NE(t, nullptr);
    // Height calculation is off here; the polygon test below leaves it at its default and gets
    // interpolated heights.
    t->CalcHei = false;
    const std::vector<THeader*> made = t->InsertCrossPnt();
    // Guards the made[0] accesses that follow.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(uint32_t(made[0]->nType), BREL_POLYLINE);
    EXPECT_EQ(int(made[0]->nAllowZ), 2);
    const auto pts = Pts(made[0]);
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_NEAR(pts[1].dX, 3, 1e-9);
    EXPECT_NEAR(pts[1].dZ, 5, 1e-9);
    EXPECT_NEAR(pts[2].dX, 7, 1e-9);
    EXPECT_NEAR(pts[2].dZ, 9, 1e-9);
    // The source is not destroyed but has its bPlot flag cleared, and the selection is emptied.
    EXPECT_FALSE(src->bPlot);
    EXPECT_EQ(Win->GetHeaderList()->Count(), 0);
    // A single undo has to swap both flags back: the source is plotted again and the new polyline
    // is not.
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_TRUE(src->bPlot);
    EXPECT_FALSE(made[0]->bPlot);
}

TEST_F(CrossTest, HeightsInterpolatedPolygonsClosedAndZeroSkipped) {
    THeader* ring = Poly({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
    Line(5, -5, 4, 5, 15, 4);
    // Would cross the ring at (0, 5) and (10, 5) and raise the count from six to eight if it were
    // not skipped.
    Line(-5, 5, 0, 15, 5, 0); // at height 0: skipped
    Win->GetHeaderList()->Add(ring, -1);
    TToolInsertCrossPoint* t = Tool();
    ASSERT_NE(t, nullptr);
    // No option is set before this call, so skipping height 0 and interpolating heights are both
    // the tool's defaults. Both crossings have height 4, so interpolating between them gives 4 at
    // the four corners.
    const std::vector<THeader*> made = t->InsertCrossPnt();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(uint32_t(made[0]->nType), BREL_POLYGON) << "a polygon stays closed";
    const auto pts = Pts(made[0]);
    ASSERT_EQ(pts.size(), 6u) << "four vertices and the two crossings of x = 5";
    for (const TPointX& p : pts)
        EXPECT_NEAR(p.dZ, 4, 1e-9) << "vertices at 0 interpolated from the crossings";
}

TEST_F(CrossTest, NothingCrossedStillReplacedAndTheMessages) {
    THeader* lone = Poly({{0, 0, 1}, {10, 0, 2}}, false);
    Win->GetHeaderList()->Add(lone, -1);
    TToolInsertCrossPoint* t = Tool();
    ASSERT_NE(t, nullptr);
    t->CalcHei = false;
    const auto made = t->InsertCrossPnt();
    // A figure that crosses nothing is still replaced by a new one, with the same two points and
    // the source's own height state rather than 2.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(Pts(made[0]).size(), 2u);
    EXPECT_EQ(int(made[0]->nAllowZ), int(lone->nAllowZ));
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_TRUE(lone->bPlot);

    std::string msg;
    // Fetched again to attach the message string; the first call installed a handler that drops
    // messages.
    t = Tool(&msg);
    Win->GetHeaderList()->Clear();
    EXPECT_TRUE(t->InsertCrossPnt().empty());
    EXPECT_EQ(msg, "選択図形がありません");
    // A circle makes the selection non-empty but holds no polyline, which leads to the second
    // message instead of the first.
    TCircle c;
    c.dR = 1;
    Win->GetHeaderList()->Add(Win->MakeCircle(c, 1, 0), -1);
    EXPECT_TRUE(t->InsertCrossPnt().empty());
    EXPECT_EQ(msg, "選択図形に折れ線が含まれていないので、処理を中止します");
}

// Runs both calculations over the same random drawing and demands identical results in identical
// order. The seed is fixed so that a failure can be repeated.
TEST_F(CrossTest, IndexedCrossingsEqualTheLineSetCalculation) {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> u(0, 200), d(-15, 15), z(0, 9);
    for (int i = 0; i < 400; ++i) {
        const double x = u(rng), y = u(rng);
        if (i % 3 == 0)
            Poly({{x, y, z(rng)}, {x + d(rng), y + d(rng), z(rng)}, {x + d(rng), y + d(rng), z(rng)}},
                 i % 2 == 0);
        else
            Line(x, y, z(rng), x + d(rng), y + d(rng), z(rng), uint16_t(i % 5 == 0 ? 4091 : 0));
    }
    TCircle c;
    // dS2 is two pi, so this is a full circle, adding a curved figure to the lines and polylines.
    c.dX = 100, c.dY = 100, c.dR = 40, c.dS2 = 6.283185307179586, c.dZ = 3;
    Win->MakeCircle(c, 2, 0);
    for (double ext : {0.0, 2.5})
        for (TJO_CalcModes modes : {TJO_CalcModes(jocmShapeVect), jocmShapeVect | jocmSkipZero}) {
            TInterLinesXyd a, b;
            for (TInterLinesXyd* s : {&a, &b}) {
                // The range leaves out layer 4091, on which some of the random lines were put.
                s->AddLayerGroup("0-4086");
                for (int k = 0; k < 12; ++k) {
                    std::vector<TPointX> pts = {
                        {0, 10.0 + 15 * k, 0}, {90, 17.0 * k, 0}, {200, 200 - 11.0 * k, 0}};
                    s->AddPolyline(int32_t(pts.size()), pts.data(), {});
                }
            }
            CalcInterLinesCross(p_, modes, ext, a, false);
            CalcInterLinesCrossIndexed(p_, modes, ext, b);
            for (int32_t k = 0; k < a.Count(); ++k) {
                // Equal counts are required before the loop reads b with a's count as its bound.
                ASSERT_EQ(a.GetInterCount(k, 0), b.GetInterCount(k, 0)) << k;
                // Without this, two calculations that both found nothing would pass.
                EXPECT_GT(a.GetInterCount(k, 0), 0);
                for (int32_t i = 0; i < a.GetInterCount(k, 0); ++i) {
                    // Packed records: copied out, never bound.
                    TInterXYD p, q;
                    std::memcpy(static_cast<void*>(&p), &a.GetInterXyd(k, 0)[i], sizeof p);
                    std::memcpy(static_cast<void*>(&q), &b.GetInterXyd(k, 0)[i], sizeof q);
                    // Exact equality, not nearness: the indexed way may change the speed but not a
                    // coordinate.
                    EXPECT_EQ(p.Pnt.dX, q.Pnt.dX);
                    EXPECT_EQ(p.Pnt.dY, q.Pnt.dY);
                    EXPECT_EQ(p.Pnt.dZ, q.Pnt.dZ);
                    EXPECT_EQ(p.DataIdx, q.DataIdx);
                }
            }
        }
}
