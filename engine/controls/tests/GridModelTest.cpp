#include "engine/controls/GridModel.h"
#include "core/records/TeskSyu.h"

#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace kel;

namespace {

// A 4 x 4 grid (one fixed line each) whose data cells are input lengths.
class GridFixture : public ::testing::Test {
protected:
    void SetUp() override {
        g.SetColCount(4);
        g.SetRowCount(4);
        g.SetDefaultColWidth(120);
        for (int r = 1; r < 4; ++r)
            for (int c = 1; c < 4; ++c)
                g.SetCellType(c, r, 0x8100);
    }
    std::string Stored(int c, int r) { return g.StoredText(c, r); }
    TKelGridModel g;
};

} // namespace

TEST(GridEscapes, BackslashSurvivesTheRoundTrip) {
    struct Case {
        const char* text;
        const char* stored;
    } cases[] = {
        {"C:\\new", "C:\\\\new"}, {"a\r\nb", "a\\nb"}, {"a\rb", "a\\rb"},
        {"x\ty", "x\\ty"},        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeCellText(c.text), c.stored) << c.text;
        const std::string back = std::string(c.text) == "a\r\nb" ? "a\nb" : c.text;
        EXPECT_EQ(UnescapeCellText(EscapeCellText(c.text)), back) << c.text;
    }
    // A backslash before any other character is dropped, keeping the character.
    EXPECT_EQ(UnescapeCellText("\\q\\"), "q\\");
}

TEST_F(GridFixture, NormalisingStore) {
    g.SetCells(1, 1, "12.5");
    EXPECT_EQ(Stored(1, 1), "12.50000");
    g.SetCells(1, 1, " 1234.5 ");
    EXPECT_EQ(Stored(1, 1), "1,234.50000");
    g.SetCells(1, 1, "");
    EXPECT_EQ(Stored(1, 1), "0.00000");
    g.SetCells(1, 1, "abc");
    EXPECT_EQ(Stored(1, 1), "0.00000");
    g.CanSpaceOnly = true;
    g.SetCells(1, 1, "  ");
    EXPECT_EQ(Stored(1, 1), "");

    g.SetCellType(2, 1, 0x8000);
    g.SetCells(2, 1, " ab ");
    EXPECT_EQ(Stored(2, 1), "ab");
    g.EditStyle().SetStrSty(esNone);
    g.SetCells(2, 1, " ab ");
    EXPECT_EQ(Stored(2, 1), " ab ");
    g.SetCells(2, 1, "line1\nline2");
    EXPECT_EQ(Stored(2, 1), "line1\\nline2");
    g.SetCells(2, 1, "C:\\new");
    EXPECT_EQ(UnescapeCellText(g.GetCells(2, 1)), "C:\\new");
}

// A text cell re-stored by a change of its type, by a new size or by a
// reformat keeps its text: the stored escapes are not escaped again.
TEST_F(GridFixture, TextsKeepTheirLineBreaksWhenCellsAreReformatted) {
    const std::string text = "高さ\n(m) C:\\dir";
    const auto steps = std::vector<std::pair<const char*, std::function<void()>>>{
        {"type", [&] { g.SetCellType(2, 1, 0x0000); }},
        {"size", [&] { g.SetColCount(6); }},
        {"reformat", [&] { g.ReformatAll(); }},
    };
    g.SetCellType(2, 1, 0x8000);
    g.SetCells(2, 1, text);
    const std::string stored = Stored(2, 1);
    ASSERT_EQ(UnescapeCellText(stored), text);
    for (const auto& [what, step] : steps) {
        step();
        EXPECT_EQ(Stored(2, 1), stored) << what;
        EXPECT_EQ(UnescapeCellText(g.GetCells(2, 1)), text) << what;
    }
}

// The editor shows a text cell's escapes; taking an edit back stores them
// once, a line break typed as its escape, a lone backslash as itself.
TEST_F(GridFixture, AnEditedTextCellKeepsItsEscapesOnce) {
    struct Case {
        const char* Typed;
        const char* Text; // the cell's text afterwards
    };
    const Case cases[] = {
        {"a\\nb C:\\\\d", "a\nb C:\\d"}, // the editor's own text taken back unchanged
        {"C:\\dir", "C:\\dir"},
        {"tab\\there\\", "tab\there\\"},
    };
    g.SetCellType(2, 1, 0x8000);
    g.SetFocused(true);
    for (const Case& c : cases) {
        g.SetCells(2, 1, "a\nb C:\\d");
        g.FocusCell(2, 1, true);
        ASSERT_TRUE(g.EditorActive());
        EXPECT_EQ(g.EditorText(), Stored(2, 1));
        g.SetEditorText(c.Typed);
        g.CommitEditor();
        EXPECT_EQ(UnescapeCellText(Stored(2, 1)), c.Text) << c.Typed;
        g.FocusCell(1, 1, true);
    }
}

TEST_F(GridFixture, CellTypeChanges) {
    g.SetCellType(0, 2, 0x8200);
    EXPECT_EQ(g.GetCellType(0, 2), 0x0200);
    g.SetValue(1, 1, 2.5);
    g.SetCellType(1, 1, 0x8400);
    EXPECT_EQ(Stored(1, 1), "2.500");
    g.CanReformat = false;
    g.SetCellType(1, 1, 0x8100);
    EXPECT_EQ(Stored(1, 1), "2.500");
}

TEST_F(GridFixture, EditorTextStandsForTheCurrentCell) {
    g.SetValue(1, 1, 5);
    g.SetFocused(true);
    g.FocusCell(1, 1, true);
    EXPECT_TRUE(g.EditorActive());
    EXPECT_EQ(g.EditorText(), "5.00000");
    g.SetEditorText("7.25");
    EXPECT_DOUBLE_EQ(g.GetValue(1, 1), 7.25);
    EXPECT_EQ(Stored(1, 1), "5.00000");
    g.SetFocused(false);
    EXPECT_DOUBLE_EQ(g.GetValue(1, 1), 5);
}

TEST_F(GridFixture, IntValueClampsAndRoundsToEven) {
    for (int c = 1; c < 4; ++c)
        g.SetCellType(c, 2, 0x8400);
    struct Case {
        double v;
        int32_t want;
    } cases[] = {{3e10, 2147483647}, {-3e10, INT32_MIN}, {2.5, 2}, {3.5, 4}, {-2.5, -2}};
    for (const auto& c : cases) {
        g.SetValue(1, 2, c.v);
        EXPECT_EQ(g.GetIntValue(1, 2), c.want) << c.v;
    }
}

TEST_F(GridFixture, DropDownItems) {
    g.SetCellType(1, 1, 0x8000);
    g.ValueList().MojiValues() = {"Alpha", "Beta"};
    EXPECT_THROW(g.GetStringItems(1, 1), EReadError);
    try {
        g.SetItemIndex(1, 1, 0);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Combobox is not arranged KelGrid[1,1]");
    }
    g.SetCtrlType(1, 1, ctValueList);
    g.SetItemIndex(1, 1, 1);
    EXPECT_EQ(g.GetCells(1, 1), "Beta");
    EXPECT_EQ(g.GetItemIndex(1, 1), 1);
    g.SetCells(1, 1, "alpha");
    EXPECT_EQ(g.GetItemIndex(1, 1), 0); // without regard to case
    g.SetItemIndex(1, 1, 2);            // at the count: the first item
    EXPECT_EQ(g.GetCells(1, 1), "Alpha");
    g.SetItemIndex(1, 1, -1);
    EXPECT_EQ(g.GetCells(1, 1), "");
    EXPECT_TRUE(g.TextNotInItems(1, 1));

    g.SetCtrlType(2, 1, ctValueList);
    g.ValueList().LengthValues().Add(2);
    g.ValueList().LengthValues().Add(1);
    const auto items = g.GetStringItems(2, 1);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], "1.00000");
    EXPECT_EQ(&g.GetValueItems(2, 1), &g.ValueList().LengthValues());
    g.SetCtrlType(3, 1, ctOther1 + 1);
    g.ValueList().OtherValues().GetOtherValue(1) = {"x"};
    EXPECT_EQ(g.GetStringItems(3, 1), std::vector<std::string>{"x"});
    EXPECT_THROW(g.GetValueItems(3, 1), EReadError);
    // Fixed cells never drop down.
    g.SetCtrlType(0, 1, ctValueList);
    EXPECT_FALSE(g.HasDropDown(0, 1));
}

TEST_F(GridFixture, StationSettingsFormatAndClamp) {
    g.SetCellType(1, 1, 0x8803);
    TStaNode& n = g.EditStyle().Station().GetStaAry(3);
    n.SetMin(100);
    n.SetMax(200);
    g.SetValue(1, 1, 50);
    EXPECT_EQ(Stored(1, 1), g.FormatValue(0x8803, 1, ffDisplay, 100));
    EXPECT_DOUBLE_EQ(g.GetValue(1, 1), 100);

    // A pitch change keeps the values and shows them in the new pitch.
    g.SetCellType(2, 1, 0x8800);
    g.SetValue(2, 1, 1234.5);
    const std::string before = Stored(2, 1);
    g.EditStyle().Station().GetStaAry(0).SetPitch(20);
    EXPECT_NE(Stored(2, 1), before);
    EXPECT_DOUBLE_EQ(g.GetValue(2, 1), 1234.5);
    EXPECT_EQ(Stored(2, 1),
              StationToText(esDouro, esStaBack, esUnSigned, 18, 6, 20, TStaBreaks(), 1234.5)
                  .substr(StationToText(esDouro, esStaBack, esUnSigned, 18, 6, 20, TStaBreaks(), 1234.5)
                              .find_first_not_of(' ')));
}

TEST_F(GridFixture, MergedCellsAndOutsideAccess) {
    g.SetCellType(1, 1, 0x8000);
    g.SetCellType(2, 1, 0x8100);
    g.SetCells(1, 1, "anchor");
    g.AddMergeRect(1, 1, 2, 1);
    EXPECT_EQ(g.GetCells(2, 1), "anchor");
    EXPECT_DOUBLE_EQ(g.GetValue(2, 1), 0);
    g.SetChecked(2, 1, true);
    EXPECT_TRUE(g.GetChecked(1, 1));

    const int cols = g.ColCount();
    EXPECT_EQ(g.GetCells(cols, 1), "");
    EXPECT_EQ(g.GetValue(1, -1), 0);
    EXPECT_EQ(g.GetCellType(cols, 0), 0);
    EXPECT_FALSE(g.GetChecked(-1, 0));
    g.SetCells(cols, 1, "x");
    g.SetCellType(1, -1, 0x8100);
    g.SetChecked(cols, 0, true);
    g.SetCtrlType(-1, 0, 1);
    EXPECT_EQ(g.ColCount(), cols);
}

TEST(GridModel, GrowingColumnsRepeatsTypesAndFormats) {
    TKelGridModel g;
    g.SetColCount(3);
    g.SetRowCount(3);
    for (int r = 1; r < 3; ++r)
        g.SetCellType(2, r, 0x8100);
    g.SetColCount(5);
    for (int r = 1; r < 3; ++r)
        for (int c = 3; c < 5; ++c) {
            EXPECT_EQ(g.GetCellType(c, r), 0x8100);
            EXPECT_EQ(g.StoredText(c, r), "0.00000");
        }
    g.CanSpaceOnly = true;
    g.SetRowCount(4);
    EXPECT_EQ(g.StoredText(3, 3), "");
}

TEST(GridModel, TitlesAndCorner) {
    TKelGridModel g;
    g.SetColCount(3);
    g.SetRowCount(3);
    TStringsCollection cols;
    cols.Add() = {"", "幅", "高さ"};
    g.SetColTitles(cols);
    EXPECT_EQ(g.GetCells(1, 0), ""); // not until the titles are written
    TStringsCollection rows;
    rows.Add() = {"No", "1", "2"};
    g.SetRowTitles(rows);
    g.DispColRowTitles(true, true);
    EXPECT_EQ(g.GetCells(1, 0), "幅");
    EXPECT_EQ(g.GetCells(0, 2), "2");
    EXPECT_EQ(g.GetCells(0, 0), "No");
    EXPECT_EQ(g.ColTitles().GetItem(0)[0], "No"); // the corner is kept in step
}

TEST_F(GridFixture, EnterWalk) {
    // Inputs at (1,1), (3,1), (2,2), (3,3); others read-only, (2,1) special.
    for (int r = 1; r < 4; ++r)
        for (int c = 1; c < 4; ++c)
            g.SetCellType(c, r, 0x0100);
    g.SetCellType(1, 1, 0x8100);
    g.SetCellType(3, 1, 0x8100);
    g.SetCellType(2, 2, 0x8100);
    g.SetCellType(3, 3, 0x8100);
    g.SetCellType(2, 1, ckSpecial);
    struct Case {
        TMGRetKeyAlign align;
        bool back;
        int c, r, wc, wr;
    } cases[] = {
        {mgTabCol, false, 1, 1, 3, 1}, {mgTabCol, false, 3, 1, 2, 2}, {mgTabCol, false, 3, 3, 1, 1},
        {mgTabCol, true, 1, 1, 3, 3},  {mgTabCol, true, 2, 2, 3, 1},  {mgTabRow, false, 1, 1, 2, 2},
        {mgTabRow, false, 2, 2, 3, 1}, {mgTabRow, true, 3, 1, 2, 2},  {mgTabRow, true, 1, 1, 3, 3},
        {mgNorm, false, 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        const TGridPos p = g.NextInputCell(c.align, c.back, c.c, c.r);
        EXPECT_EQ(p.Col, c.wc) << int(c.align) << c.back << c.c << c.r;
        EXPECT_EQ(p.Row, c.wr) << int(c.align) << c.back << c.c << c.r;
    }
    g.OutputTabStop = true;
    TGridPos p = g.NextInputCell(mgTabCol, false, 1, 1);
    EXPECT_EQ(p.Col, 3); // never stops on the special cell
    p = g.NextInputCell(mgTabCol, false, 3, 1);
    EXPECT_EQ(p.Col, 1);
    EXPECT_EQ(p.Row, 2);
    g.OutputTabStop = false;
    g.FocusChange = true;
    p = g.NextInputCell(mgTabCol, false, 3, 3);
    EXPECT_EQ(p.Col, 3);
    EXPECT_EQ(p.Row, 3);
    EXPECT_EQ(g.Host().FocusNextRequests, 1);
}

TEST_F(GridFixture, MoveCellClampsAndReportsCellsLeft) {
    std::vector<std::pair<int, int>> left, changed;
    g.OnCheckCellEvent = [&](int c, int r) { left.push_back({c, r}); };
    g.OnColRowChanged = [&](int c, int r) { changed.push_back({c, r}); };
    EXPECT_TRUE(g.MoveCell(-5, 10000));
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 3);
    EXPECT_FALSE(g.MoveCell(1, 3));
    EXPECT_TRUE(g.MoveCell(2, 2));
    // The first move has no previous cell to report.
    EXPECT_EQ(left, (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{1, 3}}));
}

TEST_F(GridFixture, EnterCommitsTheTypedValueAndMoves) {
    g.SetFocused(true);
    g.FocusCell(1, 1, true);
    g.SetEditorText("12.3456");
    int checks = 0;
    g.OnCheckCellEvent = [&](int c, int r) { checks += (c == 1 && r == 1); };
    g.EnterKey(false);
    EXPECT_EQ(Stored(1, 1), "12.34560");
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(checks, 1);
}

TEST_F(GridFixture, JumpOverSpecialCells) {
    g.SetCellType(2, 1, ckSpecial);
    g.SetCellType(3, 1, ckSpecial);
    g.MoveCell(1, 1);
    TGridPos t;
    EXPECT_FALSE(g.JumpOverSpecial(1, 0, t)); // nothing beyond the run
    g.SetCellType(3, 1, 0x8100);
    ASSERT_TRUE(g.JumpOverSpecial(1, 0, t));
    EXPECT_EQ(t.Col, 3);
    EXPECT_FALSE(g.JumpOverSpecial(0, 1, t));
}

TEST_F(GridFixture, CopyBlocksAndSingleCells) {
    for (int c = 1; c < 3; ++c)
        for (int r = 1; r < 3; ++r)
            g.SetCellType(c, r, 0x8000);
    g.SetCells(1, 1, "a");
    g.SetCells(2, 1, "b");
    g.SetCells(1, 2, "c");
    g.SetCells(2, 2, "d");
    int events = 0;
    g.OnGridClipboardEvent = [&](TMGClipboardAction a, const TGridRect&) { events += a == maCopy; };
    g.CopyToClipboard_Rect({1, 1, 2, 2});
    EXPECT_EQ(g.Host().Clipboard, "a\tb\r\nc\td\r\n");
    EXPECT_EQ(events, 1);
    g.CopyToClipboard_Rect({1, 1, 1, 1});
    EXPECT_EQ(g.Host().Clipboard, "a");
    EXPECT_EQ(events, 1);
    g.SetValue(3, 3, 1234.5); // a comma needs no quotes between tabs
    g.CopyToClipboard_Rect({3, 3, 3, 3});
    EXPECT_EQ(g.Host().Clipboard, "1,234.50000");
}

TEST_F(GridFixture, QuotedCellsRoundTrip) {
    for (int c = 1; c < 4; ++c)
        g.SetCellType(c, 1, 0x8000), g.SetCellType(c, 2, 0x8000);
    g.EditStyle().SetStrSty(esNone);
    g.SetCells(1, 1, "x\ny \"q\"");
    g.SetCells(2, 1, "tab\there");
    g.SetCells(3, 1, "C:\\new");
    const std::string s1 = Stored(1, 1), s2 = Stored(2, 1), s3 = Stored(3, 1);
    g.CopyToClipboard_Rect({1, 1, 3, 1});
    EXPECT_EQ(g.Host().Clipboard, "\"x\ny \"\"q\"\"\"\t\"tab\there\"\tC:\\new\r\n");
    g.PasteFromClipboard_Rect({1, 2, 1, 2});
    EXPECT_EQ(Stored(1, 2), s1);
    EXPECT_EQ(Stored(2, 2), s2);
    EXPECT_EQ(Stored(3, 2), s3);
}

TEST(GridClipboard, PasteTilesAndSkipsReadOnlyCells) {
    TKelGridModel g;
    g.SetColCount(6);
    g.SetRowCount(6);
    for (int r = 1; r < 6; ++r)
        for (int c = 1; c < 6; ++c)
            g.SetCellType(c, r, 0x8000);
    g.SetCellType(2, 3, 0x0000); // read-only
    TTabMatrix m;
    m.SetTabText("p\tq\r\n");
    std::vector<std::pair<int, int>> checked;
    TGridRect pasted;
    g.OnCheckCellEvent = [&](int c, int r) { checked.push_back({c, r}); };
    g.OnGridClipboardEvent = [&](TMGClipboardAction, const TGridRect& r) { pasted = r; };
    g.PasteFromClipboard_Rect2({1, 1, 3, 4}, m); // 3 x 4 block
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(g.GetCells(1, r), "p");
        EXPECT_EQ(g.GetCells(2, r), r == 3 ? "" : "q");
        EXPECT_EQ(g.GetCells(3, r), "p");
    }
    EXPECT_EQ(g.GetCells(4, 1), "");
    EXPECT_EQ(checked.size(), 12u);
    EXPECT_EQ(pasted, (TGridRect{1, 1, 3, 4}));

    TKelGridModel h;
    h.SetColCount(6);
    h.SetRowCount(3);
    for (int c = 1; c < 6; ++c)
        h.SetCellType(c, 1, 0x8000);
    h.PasteFromClipboard_Rect2({3, 1, 3, 1}, m); // one cell: fills to its right
    EXPECT_EQ(h.GetCells(3, 1), "p");
    EXPECT_EQ(h.GetCells(4, 1), "q");
    EXPECT_EQ(h.GetCells(5, 1), "");
}

TEST_F(GridFixture, CutLeavesFormattedZeros) {
    g.SetValue(1, 1, 3);
    g.SetValue(2, 1, 4);
    int checks = 0;
    g.OnCheckCellEvent = [&](int, int) { ++checks; };
    g.CutToClipboard_Rect({1, 1, 2, 1});
    EXPECT_EQ(g.Host().Clipboard, "3.00000\t4.00000\r\n");
    EXPECT_EQ(Stored(1, 1), "0.00000");
    EXPECT_EQ(checks, 2);
}

TEST_F(GridFixture, CsvFileIsAnsiQuotedAndReplacedWhole) {
    g.SetCellType(2, 1, 0x8000);
    g.SetValue(1, 1, 1000);
    g.SetCells(2, 1, "道路");
    const auto dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "grid_csv";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "out.csv").string();
    std::ofstream(file) << "old contents that are longer than the new ones";
    g.SaveToCsvFile(file, {1, 1, 2, 1});
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "\"1,000.00000\"," + std::string(ToAnsi("道路").view()) + "\r\n");
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename(), "out.csv");
    EXPECT_THROW(g.SaveToCsvFile((dir / "missing" / "x.csv").string(), {1, 1, 1, 1}), EKelError);
}

TEST_F(GridFixture, InsertAndDeleteLines) {
    g.SetCtrlType(1, 2, ctCheck);
    g.SetChecked(1, 2, true);
    g.SetCells(1, 2, "7");
    g.InsertRow(2, 1);
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.GetCellType(1, 2), 0x8100);
    EXPECT_EQ(g.StoredText(1, 2), "");
    EXPECT_FALSE(g.GetChecked(1, 2));
    EXPECT_EQ(g.GetCtrlType(1, 2), ctCheck);
    EXPECT_EQ(g.StoredText(1, 3), "7.00000");
    EXPECT_TRUE(g.GetChecked(1, 3));

    g.AddMergeRect(1, 3, 2, 4);
    g.InsertRow(1, 1);
    EXPECT_EQ(g.MergeRects().GetRects(0), (TGridRect{1, 4, 2, 5}));
    g.DeleteRow(5, 1); // its last row: the rectangle shrinks instead of taking in the row below
    EXPECT_EQ(g.MergeRects().GetRects(0), (TGridRect{1, 4, 2, 4}));
    EXPECT_EQ(g.MergeRectCount(), 1);
    g.AddMergeRect(1, 1, 2, 2);
    g.DeleteRow(1, 1); // its first row: one row of two cells remains
    ASSERT_EQ(g.MergeRectCount(), 2);
    EXPECT_EQ(g.MergeRects().GetRects(0), (TGridRect{1, 3, 2, 3}));
    EXPECT_EQ(g.MergeRects().GetRects(1), (TGridRect{1, 1, 2, 1}));

    TKelGridModel h;
    h.SetRowCount(4); // one fixed, three data rows
    try {
        h.DeleteRow(1, 3);
        FAIL();
    } catch (const ERangeError& e) {
        EXPECT_STREQ(e.what(), "これ以上の行削除はできません");
    }
    EXPECT_THROW(h.DeleteRow(0, 1), ERangeError);
    EXPECT_THROW(h.DeleteCol(0, 1), ERangeError);
    h.DeleteRow(1, 2);
    EXPECT_EQ(h.RowCount(), 2);
    // A range past the end is cut there.
    h.SetRowCount(5);
    h.DeleteRow(3, 100);
    EXPECT_EQ(h.RowCount(), 3);
    h.DeleteCol(2, 100);
    EXPECT_EQ(h.ColCount(), 2);
}

TEST(GridSort, StableByValueOrText) {
    TKelGridModel g;
    g.SetColCount(3);
    g.SetRowCount(6);
    for (int r = 1; r < 6; ++r)
        g.SetCellType(1, r, 0x8100), g.SetCellType(2, r, 0x8000);
    const double vals[] = {10, 9, 10, 2, 9};
    const char* texts[] = {"a", "B", "c", "a", "b"};
    for (int r = 1; r < 6; ++r) {
        g.SetValue(1, r, vals[r - 1]);
        g.SetCells(2, r, texts[r - 1]);
        g.SetCells(0, r, std::to_string(r));
    }
    auto order = [&] {
        std::string s;
        for (int r = 1; r < 6; ++r)
            s += g.GetCells(0, r);
        return s;
    };
    EXPECT_TRUE(g.CustomRowSortEx(nullptr, 1, true));
    EXPECT_EQ(order(), "42513"); // 2, 9, 9, 10, 10: equal keys keep their order
    EXPECT_FALSE(g.CustomRowSortEx(nullptr, 1, true));
    EXPECT_TRUE(g.CustomRowSortEx(nullptr, 1, false));
    EXPECT_EQ(order(), "13254");
    EXPECT_TRUE(g.CustomRowSortEx(nullptr, 2, true));
    // "B" < "a" < "a" < "b" < "c" by character codes; the two "a" rows keep
    // the order the descending sort left them in (1 above 4).
    EXPECT_EQ(order(), "21453");
    EXPECT_EQ(g.GetCells(1, 1), "9.00000"); // the other columns move with their row
    int calls = 0;
    g.CustomRowSortEx(
        [&](TKelGridModel& s, TGridPos a, TGridPos b, bool) {
            ++calls;
            return -(s.GetCells(0, a.Row).compare(s.GetCells(0, b.Row)));
        },
        0, true);
    EXPECT_EQ(order(), "54321");
    EXPECT_GT(calls, 0);
}

TEST(GridSizing, AdjustColumnWidth) {
    TKelGridModel g;
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SetCells(1, 0, "title-long");
    g.SetCells(1, 1, "abc");
    const int w = g.AdjustColWidth(1, false, false);
    EXPECT_EQ(w, 8 * 3 + 8 + 4); // default host: 8 pixels per column
    EXPECT_EQ(g.AdjustColWidth(1, true, false), 8 * 10 + 8 + 4);
    g.SetCellType(1, 2, 0x8000);
    const int before = g.ColWidths(1);
    EXPECT_EQ(g.AdjustColWidth(1, true, false), before); // an input column stays
    g.SetCtrlType(2, 1, ctCheck);
    g.SetCells(2, 1, "ab");
    EXPECT_EQ(g.AdjustColWidth(2, false, true), 8 * 2 + 8 + 16 + 4);
    int cx, cy;
    g.CalcClientSize(cx, cy);
    EXPECT_EQ(cy, 3 * (21 + 1));
}

TEST(GridPersistence, DeclaredPropertiesRoundTrip) {
    TKelGridModel a;
    a.SetColCount(4);
    a.SetRowCount(3);
    a.SetCellType(1, 1, 0x8100);
    a.SetCellType(2, 1, 0x8801);
    a.SetCtrlType(3, 1, ctCheck);
    a.AddMergeRect(1, 2, 3, 2);
    a.EditStyle().Station().GetStaAry(1).SetPitch(20);
    a.EditStyle().Station().GetStaAry(1).SetMax(500);
    a.BreakSta().GetBreakAry(1).SetCount(1);
    a.BreakSta().GetBreakAry(1).SetBrkDat(0, TdatBrk{100, 150});
    a.ValueList().LengthValues().Add(3.5);
    auto props = a.WriteDeclaredProperties();
    EXPECT_EQ(props.count("SelfColCount"), 0u);
    ASSERT_EQ(props["nCellType"].size(), 8u + 12u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(props["nCellType"].data())), "grid101");
    EXPECT_EQ(props["nStationChild"].size(), 96u);
    EXPECT_EQ(props["nStationChild2"].size(), 256u);
    EXPECT_EQ(props["nCtrlType"].size(), 12u * 12u);

    TKelGridModel b;
    b.SetColCount(4);
    b.SetRowCount(3);
    b.BreakSta().GetBreakAry(1).SetCount(1);
    b.ReadDeclaredProperties(props);
    EXPECT_EQ(b.GetCellType(2, 1), 0x8801);
    EXPECT_EQ(b.GetCtrlType(3, 1), ctCheck);
    EXPECT_EQ(b.MergeRects().GetRects(0), (TGridRect{1, 2, 3, 2}));
    EXPECT_EQ(b.EditStyle().Station().GetStaAry(1).Pitch(), 20);
    EXPECT_EQ(b.EditStyle().Station().GetStaAry(1).Max(), 500);
    TdatBrk p{};
    b.BreakSta().GetBreakAry(1).GetBrkDat(0, p);
    EXPECT_EQ(p[1], 150);
    EXPECT_EQ(b.ValueList().LengthValues().Count(), 1);

    a.SetCellType(1, 1, 0x0810);
    auto props2 = a.WriteDeclaredProperties();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(props2["nCellType"].data())), "grid102");
    EXPECT_EQ(props2["nCellType"].size(), 8u + 24u);

    // Against an equal ancestor only the counts are written.
    TKelGridModel anc;
    anc.SetColCount(4);
    anc.SetRowCount(3);
    anc.ReadDeclaredProperties(a.WriteDeclaredProperties());
    anc.BreakSta().GetBreakAry(1).SetCount(1);
    anc.ReadDeclaredProperties(a.WriteDeclaredProperties());
    auto diff = a.WriteDeclaredProperties(&anc);
    EXPECT_EQ(diff.count("SelfColCount"), 1u);
    EXPECT_EQ(diff.count("nCellType"), 0u);
    EXPECT_EQ(diff.count("nMergeRects"), 0u);

    // Data of other dimensions is skipped.
    TKelGridModel c;
    c.SetColCount(5);
    c.SetRowCount(3);
    c.ReadDeclaredProperties(diff);
    c.ReadDeclaredProperties(props);
    EXPECT_EQ(c.GetCellType(2, 1), 0);
}

TEST(GridPersistence, TruncatedPropertiesRaise) {
    TKelGridModel a;
    a.SetColCount(3);
    a.SetRowCount(3);
    a.AddMergeRect(1, 1, 2, 2);
    a.ValueList().LengthValues().Add(1);
    const auto props = a.WriteDeclaredProperties();
    for (const auto& [name, bytes] : props) {
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            TKelGridModel b;
            b.SetColCount(3);
            b.SetRowCount(3);
            auto p = props;
            p[name].resize(cut);
            try {
                b.ReadDeclaredProperties(p);
            } catch (const EReadError&) {
            }
            EXPECT_EQ(b.ColCount(), 3) << name << cut;
        }
        uint32_t seed = 7;
        for (int k = 0; k < 100 && !bytes.empty(); ++k) {
            auto p = props;
            seed = seed * 1664525u + 1013904223u;
            p[name][seed % bytes.size()] ^= static_cast<uint8_t>(seed >> 24);
            TKelGridModel b;
            b.SetColCount(3);
            b.SetRowCount(3);
            try {
                b.ReadDeclaredProperties(p);
            } catch (const EKelError&) {
            }
        }
    }
}

TEST(GridStaColumn, FromAlignment) {
    TTeskSYU syu;
    std::memset(&syu, 0, sizeof syu);
    syu.sokpit = 20;
    syu.soksyu1 = 0x0101; // low byte: notation 1
    syu.soksyu2 = 2;
    syu.ssta = 500;
    syu.esta = 100;
    TTeskSYU_DATA rows[2]{};
    rows[0].sta = 100;
    rows[1].sta = 300;
    syu.nn = 2;
    syu.data = rows;
    TTeskSYU_BREAK brk[1]{};
    brk[0].bsta1 = 200;
    brk[0].bsta2 = 210;
    syu.bnn = 1;
    syu.break_ = brk;

    TKelGridModel g;
    g.EditStyle().Station().SetSKeta(3);
    SetGridStaColumn(&syu, 0, g, true);
    EXPECT_EQ(g.EditStyle().Station().SKeta(), 6);
    EXPECT_EQ(g.EditStyle().Station().GetStaAry(0).Pitch(), 100);
    SetGridStaColumn(&syu, 3, g, true);
    const TStaNode& n = g.EditStyle().Station().GetStaAry(2);
    EXPECT_EQ(n.Pitch(), 20);
    EXPECT_EQ(n.StaStyle(), esKTei);
    EXPECT_EQ(n.LessSta(), esStaKyori);
    EXPECT_EQ(n.Min(), 100);
    EXPECT_EQ(n.Max(), 500);
    const TValueList& v = g.ValueList().StationValues().GetStaValue(2);
    ASSERT_EQ(v.Count(), 2);
    EXPECT_FALSE(v.Sorted());
    EXPECT_EQ(v[1], 300);
    TdatBrk p{};
    g.BreakSta().GetBreakAry(2).GetBrkDat(0, p);
    EXPECT_EQ(p[0], 200);
    syu.bnn = 0;
    SetGridStaColumn(&syu, 3, g, false);
    EXPECT_EQ(g.BreakSta().GetBreakAry(2).Count(), 0);
    EXPECT_EQ(g.ValueList().StationValues().GetStaValue(2).Count(), 0);
}

TEST(GridSort, ColumnsByARow) {
    TKelGridModel g;
    g.SetColCount(4);
    g.SetRowCount(3);
    for (int c = 1; c < 4; ++c)
        g.SetCellType(c, 1, 0x8400), g.SetCells(c, 0, std::string(1, char('a' + c)));
    g.SetValue(1, 1, 30);
    g.SetValue(2, 1, 10);
    g.SetValue(3, 1, 20);
    EXPECT_TRUE(g.CustomColSortEx(nullptr, 1, true));
    EXPECT_EQ(g.GetCells(1, 0) + g.GetCells(2, 0) + g.GetCells(3, 0), "cdb");
    EXPECT_EQ(g.StoredText(1, 1), "10.000");
}

TEST_F(GridFixture, SelectCellVetoKeepsEnterInPlace) {
    g.OnSelectCell = [](int, int) { return false; };
    g.MoveCell(1, 1);
    g.EnterKey(false);
    EXPECT_EQ(g.Col(), 1); // the current cell does not pass, nothing more happens
    EXPECT_FALSE(g.CanSelectCell(0, 1));
}

TEST_F(GridFixture, KanjiAngleCellsKeepTheirValues) {
    for (TDegStyle st : {esKjDMS, esSymDMS}) {
        g.EditStyle().Degnity().SetDegStyle(st);
        g.SetCellType(1, 1, 0x8700);
        g.SetValue(1, 1, 1.0);
        EXPECT_NEAR(g.GetValue(1, 1), 1.0, 1e-6) << int(st);
        g.ReformatAll();
        EXPECT_NEAR(g.GetValue(1, 1), 1.0, 1e-6) << int(st);
        g.SetFocused(true);
        g.FocusCell(1, 1, true);
        EXPECT_EQ(g.EditorText().find_first_not_of("0123456789-."), std::string::npos) << g.EditorText();
        EXPECT_NEAR(g.GetValue(1, 1), 1.0, 1e-6) << int(st); // the editor's DMS text
        g.SetFocused(false);
        g.SetEditorActive(false);
    }
}

TEST_F(GridFixture, WheelSkipsSpecialCells) {
    g.SetCellType(1, 2, ckSpecial);
    g.MoveCell(1, 1);
    EXPECT_TRUE(g.WheelDown());
    EXPECT_EQ(g.Row(), 3);
    EXPECT_FALSE(g.WheelDown()); // nothing below
    EXPECT_TRUE(g.WheelUp());
    EXPECT_EQ(g.Row(), 1);
    EXPECT_FALSE(g.WheelUp()); // never into the fixed rows
}
