// Selection lists of figures: sorted membership, selection marks, undo
// reports, guide points and the drawing walk.
#include "engine/drawing/HeaderList.h"
#include "platform/sys/KelError.h"

#include "DrawingFixture.h"

#include <cmath>
#include <utility>
#include <vector>

namespace kel::test {
namespace {

// Keeps every report in the order it arrives, as figure and point index, so that a test can count
// them. It only points to the figures and must not be read for them after they are freed.
struct TUndoLog : ISelectUndoItem {
    std::vector<std::pair<THeader*, int32_t>> Calls;
    void AddUndoHead(THeader* h, int32_t index) override { Calls.emplace_back(h, index); }
};

class HeaderListTest : public DrawingFixture {
protected:
    // Gives each point its own index as height and marks it as plotted. The point array hangs on
    // the figure's data record and is taken from the Brel allocator like the other figure data.
    THeader* Cloud(TBlock* b, int32_t n) {
        THeader* h = AddFigure(b, BREL_POINTCLOUD, sizeof(TBrelPointCloud));
        auto* c = static_cast<TBrelPointCloud*>(h->lpData);
        c->nN = n;
        c->lpPoint = static_cast<TPointXColor*>(BrelAllocArray(static_cast<size_t>(n), sizeof(TPointXColor)));
        for (int32_t i = 0; i < n; ++i) {
            c->lpPoint[i].bPlot = true;
            c->lpPoint[i].Pnt.dZ = i;
        }
        return h;
    }
};

TEST_F(HeaderListTest, MembershipMarksAndUndoReports) {
    TBlock* b = AddBlock(11);
    THeader* line = AddFigure(b, BREL_LINE, sizeof(TLine));
    THeader* cloud = Cloud(b, 8);
    THeaderList list;
    TUndoLog undo;
    list.BeginSelectUndo(&undo);
    // Index -1 stands for the figure as a whole, 0 and up for one point of a cloud. Add returns
    // the place of the new entry, or -1 when that pair is already in the list.
    EXPECT_GE(Val(list.Add(line, -1)), Val(0));
    EXPECT_EQ(Val(line->nAlign), Val(1));
    EXPECT_EQ(Val(list.Add(line, -1)), Val(-1)); // no second entry, no undo report
    EXPECT_EQ(Val(undo.Calls.size()), Val(1u));
    // Added as 5 and then 2 on purpose: the list sorts the entries of one figure by point index,
    // not by time of adding.
    list.Add(cloud, 5);
    list.Add(cloud, 2);
    ASSERT_EQ(Val(list.Count()), Val(3));
    const int32_t first = list.IndexOf(cloud, 2), second = list.IndexOf(cloud, 5);
    ASSERT_GE(Val(first), Val(0));
    EXPECT_EQ(Val(second), Val(first + 1)); // point 2 before point 5
    EXPECT_EQ(Val(cloud->GetAlign(5)), Val(1));
    EXPECT_EQ(Val(cloud->nAlign), Val(0)); // the figure itself is not marked
    EXPECT_EQ(Val(list.IndexOf(cloud, 3)), Val(-1));

    list.Delete(cloud, 5);
    EXPECT_EQ(Val(cloud->GetAlign(5)), Val(0));
    EXPECT_EQ(Val(list.Count()), Val(2));
    // Ends the reports before Clear, which removes the line and point 2 and resets their marks
    // without adding to the four calls counted below.
    list.EndSelectUndo();
    list.Clear();
    EXPECT_EQ(Val(line->nAlign), Val(0));
    EXPECT_EQ(Val(cloud->GetAlign(2)), Val(0));
    EXPECT_EQ(Val(undo.Calls.size()), Val(4u)); // line, 5, 2 added; 5 deleted; nothing after EndSelectUndo
    EXPECT_THROW(list.Headers(0), EListError);
}

// Deleting takes two steps: DeleteMark only notes an entry, so that indexes stay valid during a
// loop, and ApplyDeleteMark removes what was noted. Noting f[1] twice must still take out one
// entry, from 3 to 2.
TEST_F(HeaderListTest, DeleteMarksRemoveEachEntryOnce) {
    TBlock* b = AddBlock(11);
    THeader* f[3];
    THeaderList list;
    for (THeader*& h : f) {
        h = AddFigure(b, BREL_LINE, sizeof(TLine));
        list.Add(h, -1);
    }
    list.DeleteMark(f[1], -1);
    list.DeleteMark(f[1], -1);
    list.ApplyDeleteMark();
    EXPECT_EQ(Val(list.Count()), Val(2));
    EXPECT_EQ(Val(f[1]->nAlign), Val(0));
    EXPECT_EQ(Val(list.IndexOf(f[1], -1)), Val(-1));
    list.ApplyDeleteMark(); // the marks were cleared
    EXPECT_EQ(Val(list.Count()), Val(2));
    // Clears the selection mark behind the list's back. RemoveUnselected goes by the figures'
    // marks, so f[0] drops out and f[2], still marked, stays.
    f[0]->nAlign = 0;
    list.RemoveUnselected();
    ASSERT_EQ(Val(list.Count()), Val(1));
    EXPECT_EQ(Val(list.Headers(0)), Val(f[2]));
}

TEST_F(HeaderListTest, GuidePointsFollowTheFigureAndPlotBox) {
    TBlock* b = AddBlock(11);
    THeader* circle = AddFigure(b, BREL_CIRCLE, sizeof(TCircle));
    auto* c = static_cast<TCircle*>(circle->lpData);
    c->dX = 10;
    c->dY = 10;
    c->dR = 2;
    c->dS1 = 0;
    c->dS2 = 2 * M_PI;
    THeaderList list;
    list.SetPlotBox(false);
    list.Add(circle, -1);
    EXPECT_EQ(Val(list.Items(0).nN()), Val(0));
    // Switching the box on gives points to entries already in the list; the circle is not added
    // again.
    list.SetPlotBox(true);
    ASSERT_EQ(Val(list.Items(0).nN()), Val(5));
    // The centre comes first, then the points at 0, 90, 180 and 270 degrees, each the radius of 2
    // away: 10 + 2 = 12 to the right, 10 - 2 = 8 to the left.
    const double expected[5][2] = {{10, 10}, {12, 10}, {10, 12}, {8, 10}, {10, 8}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(list.Items(0).Points[i].dX, expected[i][0], 1e-12) << i;
        EXPECT_NEAR(list.Items(0).Points[i].dY, expected[i][1], 1e-12) << i;
    }
    EXPECT_EQ(Val(list.Items(0).Col), Val(0xFF3F00u));
    c->dS2 = 1e-9; // an arc shorter than 1e-6
    EXPECT_EQ(Val(MakeGuideRec(circle, -1, true).nN()), Val(0));
    // A quarter circle gets only two points instead of the full circle's five; the second is its
    // end, at height 10 + 2 * sin(90 degrees) = 12.
    c->dS2 = M_PI / 2;
    TGuideRec arc = MakeGuideRec(circle, -1, true);
    ASSERT_EQ(Val(arc.nN()), Val(2));
    EXPECT_NEAR(arc.Points[1].dY, 12, 1e-12);
    list.Clear();
}

TEST_F(HeaderListTest, CalcModeFiltersMarkBitFifteen) {
    TBlock* b = AddBlock(11);
    THeader* low = AddFigure(b, BREL_LINE, sizeof(TLine));
    THeader* text = AddFigure(b, BREL_TEXT, sizeof(TText));
    static_cast<TLine*>(low->lpData)->dZ1 = 1;
    static_cast<TLine*>(low->lpData)->dZ2 = 2;
    THeaderList list;
    list.Add(low, -1);
    list.Add(text, -1);
    // Bit 15 is set on top of the low part, 0x8000 + 1 = 0x8001, so the low value survives being
    // filtered out.
    list.SetCalcModeAll(true, 7, 0);
    EXPECT_EQ(Val(low->nAllowZ), Val(0x8001));
    EXPECT_EQ(Val(text->nAllowZ), Val(0x8001));
    list.SetCalcModeAll(false, 2, 1.5); // Z 1 is below 1.5: the line does not pass
    EXPECT_EQ(Val(low->nAllowZ), Val(0x8001));
    // The line's heights, 1 and 2, both lie within the limit of 2.0, so bit 15 is cleared and the
    // plain 1 remains.
    list.SetCalcModeAll(false, 1, 2.0);
    EXPECT_EQ(Val(low->nAllowZ), Val(1));
    // Moves the low part from 1 to 2 and leaves bit 15 alone: 1 becomes 2 for the line, 0x8001
    // becomes 0x8002 for the text.
    list.HInputed_Marker();
    EXPECT_EQ(Val(low->nAllowZ), Val(2));
    EXPECT_EQ(Val(text->nAllowZ), Val(0x8002));
    list.SetCalcModeAll(false, 4, 0); // height entered: the line only
    EXPECT_EQ(Val(low->nAllowZ), Val(2));
    EXPECT_EQ(Val(text->nAllowZ), Val(0x8002));
    list.Clear();
}

TEST_F(HeaderListTest, TheWalkSkipsSelectedFiguresAndSurfaceLayers) {
    TBlock* b = AddBlock(11);
    for (int32_t layer : {0, 1, 4091, 4092, 4093})
        AddLayer(layer, 1, 0, true);
    THeader* plain = AddFigure(b, BREL_LINE, sizeof(TLine), 0);
    THeader* selected = AddFigure(b, BREL_LINE, sizeof(TLine), 1);
    // Marked by hand without an entry in any list, as if it had been selected earlier; the walk
    // must go by the mark.
    selected->nAlign = 1;
    for (uint16_t layer : {4091, 4092, 4093})
        AddFigure(b, BREL_LINE, sizeof(TLine), layer);
    THeader* cloud = Cloud(b, 3);
    static_cast<TBrelPointCloud*>(cloud->lpData)->lpPoint[1].nAlign = 1;
    THeaderList list;
    // The callback accepts everything, so whatever is left out below was left out by the walk
    // itself.
    SelectWalkCore(
        p_, list, [](THeader*, void*, void*, int32_t) { return true; }, nullptr, nullptr);
    EXPECT_EQ(Val(list.IndexOf(plain, -1) >= 0), Val(true));
    EXPECT_EQ(Val(list.IndexOf(selected, -1)), Val(-1));
    EXPECT_GE(Val(list.IndexOf(cloud, 0)), Val(0));
    EXPECT_EQ(Val(list.IndexOf(cloud, 1)), Val(-1));
    EXPECT_GE(Val(list.IndexOf(cloud, 2)), Val(0));
    // The plain line and cloud points 0 and 2. A cloud is entered point by point, and the total
    // also proves that nothing from layers 4091 to 4093 came in.
    EXPECT_EQ(Val(list.Count()), Val(3));
    list.Clear();
    selected->nAlign = 0;
}

} // namespace
} // namespace kel::test
