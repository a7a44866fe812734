// The cut-line editing of the ground height check: mouse input modes, the
// hit search, the rubber band, the buttons under the undo frame, the page
// rule, the calculation options and the results rows.
#include <gtest/gtest.h>

#include "engine/tools/HeightViewEditor.h"

namespace kel {
namespace {

class HeightViewEditor : public ::testing::Test {
protected:
    TLuLineList lines;
    int records = 0;
    TLuHViewEditor ed{lines, [this](const TLuLineList&) { ++records; }};
};

TEST_F(HeightViewEditor, MouseInputModes) {
    ed.SetEditMode(hvmAdd);
    EXPECT_TRUE(ed.AddPointData(1, 2)); // no lines: L1 with that point
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_EQ(lines.GetItems(0).PntCount(), 1);
    EXPECT_EQ(records, 1);
    ed.AddPointData(3, 4);
    ed.AddPointData(5, 6);
    ed.InputMode = THViewInput::Insert;
    ed.CurPoint = 1;
    ed.AddPointData(9, 9);
    EXPECT_EQ(lines.GetItems(0).Points[1].dX, 9);
    EXPECT_EQ(lines.GetItems(0).PntCount(), 4);
    // "置換+改行" on the last row replaces it and stays there.
    ed.InputMode = THViewInput::ReplaceNext;
    ed.CurPoint = 3;
    ed.AddPointData(7, 7);
    EXPECT_EQ(lines.GetItems(0).Points[3].dX, 7);
    EXPECT_EQ(ed.CurPoint, 3);
    ed.CurPoint = 1;
    ed.AddPointData(8, 8);
    EXPECT_EQ(ed.CurPoint, 2);
    // "置換" on a line without points appends.
    ed.AddLine();
    ed.InputMode = THViewInput::Replace;
    ed.AddPointData(4, 4);
    EXPECT_EQ(lines.GetItems(1).PntCount(), 1);
    for (const TPointX& p : lines.GetItems(0).Points)
        EXPECT_EQ(p.dZ, 0);
}

// Straight lines: every second click makes a line by the line input mode;
// the first only keeps the start (the rubber band) and records nothing.
TEST_F(HeightViewEditor, StraightLinesByTwoClicks) {
    struct TStep {
        THViewInput mode;
        int curLine;
        double x1, y1, x2, y2;
        int count, at, curAfter;
    };
    const TStep steps[] = {
        {THViewInput::Replace, -1, 0, 0, 10, 0, 1, 0, 0},   // no lines: appends in any mode
        {THViewInput::Add, 0, 1, 1, 2, 2, 2, 1, 1},         // appended, current
        {THViewInput::Insert, 1, 5, 5, 6, 6, 3, 1, 1},      // before the current line
        {THViewInput::Replace, 0, 7, 0, 7, 9, 3, 0, 0},     // the current line's points
        {THViewInput::ReplaceNext, 1, 8, 0, 8, 9, 3, 1, 2}, // then the next line
        {THViewInput::ReplaceNext, 2, 3, 3, 4, 4, 3, 2, 2}, // the last line stays current
    };
    int wantRecords = 0;
    for (const TStep& st : steps) {
        ed.LineInputMode = st.mode;
        ed.CurLine = st.curLine;
        EXPECT_FALSE(ed.AddLineData(st.x1, st.y1));
        EXPECT_EQ(records, wantRecords);
        const std::vector<TPointX> band = ed.GetLineWorkDraw(30, 40);
        ASSERT_EQ(band.size(), 2u);
        EXPECT_EQ(band[0].dX, st.x1);
        EXPECT_EQ(band[1].dY, 40);
        EXPECT_TRUE(ed.AddLineData(st.x2, st.y2));
        EXPECT_EQ(records, ++wantRecords);
        EXPECT_TRUE(ed.GetLineWorkDraw(30, 40).empty());
        ASSERT_EQ(lines.Count(), st.count);
        const TLuPoints& l = lines.GetItems(st.at);
        ASSERT_EQ(l.PntCount(), 2);
        EXPECT_EQ(l.Points[0].dX, st.x1);
        EXPECT_EQ(l.Points[0].dY, st.y1);
        EXPECT_EQ(l.Points[1].dX, st.x2);
        EXPECT_EQ(l.Points[1].dY, st.y2);
        EXPECT_EQ(ed.CurLine, st.curAfter);
    }
    // A mode change drops a kept start; a line written again unchanged
    // records nothing.
    ed.AddLineData(1, 1);
    ed.SetEditMode(hvmAdd);
    EXPECT_FALSE(ed.LineStartPending());
    EXPECT_FALSE(ed.WriteStraightLine(0, lines.GetItems(0).Comment, 7, 0, 7, 9));
    EXPECT_EQ(records, wantRecords);
    EXPECT_TRUE(ed.WriteStraightLine(0, lines.GetItems(0).Comment, 7, 0, 7, 10));
    EXPECT_EQ(lines.GetItems(0).Points[1].dY, 10);
}

TEST_F(HeightViewEditor, EditAndDeleteByHits) {
    lines.Add(0, 0, 10, 0, AnsiString());
    lines.Add(0, 5, 10, 5, AnsiString());
    ed.CurLine = 0;
    ed.SetEditMode(hvmEdit);
    EXPECT_FALSE(ed.EditPointData(50, 50, 1)); // away from every point: nothing
    EXPECT_EQ(ed.EditIndex(), 0);
    EXPECT_FALSE(ed.EditPointData(10.4, 4.8, 1)); // picks L2's end
    EXPECT_EQ(ed.EditIndex(), 1);
    const auto band = ed.GetWorkDraw(30, 30);
    ASSERT_EQ(band.size(), 2u); // predecessor and cursor
    EXPECT_EQ(band[0].dX, 0);
    EXPECT_TRUE(ed.EditPointData(100, 100, 1)); // the second click moves it, however far
    EXPECT_EQ(lines.GetItems(1).Points[1].dX, 100);
    EXPECT_EQ(records, 1);
    ed.SetEditMode(hvmDelete);
    EXPECT_EQ(ed.GetWorkDraw(0, 0).size(), 4u); // every point
    EXPECT_FALSE(ed.DeletePointData(50, 50, 1));
    EXPECT_TRUE(ed.DeletePointData(0.2, 0.1, 1));
    EXPECT_EQ(lines.GetItems(0).PntCount(), 1);
    ed.SetEditMode(hvmNone);
    EXPECT_TRUE(ed.GetWorkDraw(1, 1).empty());
    ed.SetEditMode(hvmAdd);
    ed.CurLine = 1;
    const auto add = ed.GetWorkDraw(3, 3);
    ASSERT_EQ(add.size(), 2u);
    EXPECT_EQ(add[0].dX, 100);
    EXPECT_EQ(add[1].dX, 3);
}

TEST_F(HeightViewEditor, ButtonsRecordOnlyChanges) {
    EXPECT_FALSE(ed.DeleteLine());
    EXPECT_TRUE(ed.AddLine());
    EXPECT_TRUE(ed.AddLine());
    ed.CurLine = 0;
    EXPECT_FALSE(ed.MoveLine(-1)); // up on the first row
    ed.CurLine = 1;
    EXPECT_FALSE(ed.MoveLine(+1)); // down on the last row
    EXPECT_EQ(records, 2);
    EXPECT_TRUE(ed.AddPoint());
    EXPECT_TRUE(ed.AddPoint());
    EXPECT_FALSE(ed.MovePoint(+1));
    lines.GetItems(1).Points[0].dX = 3;
    ed.CurPoint = 0;
    EXPECT_TRUE(ed.MovePoint(+1));
    EXPECT_EQ(lines.GetItems(1).Points[1].dX, 3);
    // Writing back unchanged values records nothing; a write-back sets Z 0
    // and clears the results.
    const int before = records;
    EXPECT_FALSE(ed.WriteLine(1, AnsiString(), {{0, 0}, {3, 0}}));
    EXPECT_EQ(records, before);
    lines.GetItems(1).Points[1].dZ = 5;
    TInterXYD a{TPointX(1, 0, 2), 1, 0};
    lines.GetItems(1).SetAnsBuf(0, 1, &a);
    EXPECT_TRUE(ed.WriteLine(1, AnsiString(), {{0, 0}, {3, 0}}));
    EXPECT_EQ(lines.GetItems(1).Points[1].dZ, 0);
    EXPECT_EQ(lines.GetItems(1).GetAnsNn(0), 0);
    EXPECT_TRUE(ed.CanLeaveInputPage());
    EXPECT_TRUE(ed.SetLineCount(0));
    EXPECT_EQ(lines.Count(), 0);
    EXPECT_EQ(ed.CurLine, -1);
    EXPECT_FALSE(ed.CanLeaveInputPage());
    ed.AddPointData(1, 1); // one point is no valid cut line
    EXPECT_FALSE(ed.CanLeaveInputPage());
}

TEST_F(HeightViewEditor, CalculationOptions) {
    struct {
        int data, filter;
        uint8_t modes;
    } cases[] = {{0, 0, 6}, {1, 0, 2}, {2, 0, 4}, {0, 1, 14}, {2, 1, 12}, {1, 1, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(CalcModesOf(c.data, c.filter), c.modes) << c.data << c.filter;
        int d, f;
        bool on;
        CalcModeChoices(c.modes, d, f, on);
        EXPECT_EQ(d, c.data);
        EXPECT_EQ(on, c.data != 1);
        EXPECT_EQ(f, c.data == 1 ? 0 : c.filter);
    }
    int d, f;
    bool on;
    CalcModeChoices(0, d, f, on); // neither kind: all data
    EXPECT_EQ(d, 0);
}

TEST_F(HeightViewEditor, ResultRows) {
    lines.Add(0, 0, 10, 0, AnsiString("a"));
    lines.Add(0, 5, 10, 5, AnsiString());
    TInterXYD a[2] = {{TPointX(2, 0, 12.5), 2, 0}, {TPointX(6, 0, 13.25), 6, 0}};
    lines.GetItems(0).SetAnsBuf(0, 2, a);
    auto all = AnsListRows(lines, -1, 0);
    ASSERT_EQ(all.size(), 5u); // 1 + (2 + 1) + (1 + 1)
    EXPECT_TRUE(all[0].Header);
    EXPECT_EQ(all[0].Cells[0], "L1");
    EXPECT_EQ(all[0].Cells[1], "a");
    EXPECT_EQ(all[2].Cells[4], "13.250");
    EXPECT_TRUE(all[3].Header);
    EXPECT_EQ(all[4].Cells[1], kNoCrossing);
    auto one = AnsListRows(lines, 1, 0);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].Cells[1], "-");
    EXPECT_EQ(AnsListRows(lines, 0, 5).size(), 1u); // layer 1: none
    EXPECT_EQ(AnsListRows(lines, 0, -2).size(), 2u);
}

} // namespace
} // namespace kel
