/*
 * Exercises the storage behind a grid: matrices of cell types and control records, merged
 * rectangles, a parser for tab-separated text, converters for stored cell type codes, and the
 * style settings. The matrix tests build a small known grid, apply one operation and compare every
 * cell, so a misplaced copy shows up as a wrong number. The stream tests write a matrix to memory
 * and read it back, also after cutting or altering its bytes. The style tests watch a refresh
 * callback to check when a setter notifies and what state it exposes at that moment.
 */
#include "engine/controls/GridStorage.h"
#include "engine/controls/GridCellsStyle.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kel;

namespace {
// Gives every cell a value that names its own position: the high byte is the row plus one and the
// low byte the column. Column 1 of row 2 holds 0x301, so a failed comparison shows at once which
// cell ended up in the wrong place.
TCellTypeMem Matrix(int cols, int rows) {
    TCellTypeMem m;
    m.SetColCount(cols);
    m.SetRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m.SetCellType(c, r, 0x100 * (r + 1) + c);
    return m;
}
} // namespace

// Growing a matrix repeats its last line instead of filling with zeros: columns 3 and 4 take the
// value of column 2, and rows 2 and 3 that of row 1.
TEST(CellTypeMem, ResizeRepeatsLastLine) {
    TCellTypeMem m = Matrix(3, 2);
    m.SetColCount(5);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(m.GetCellType(c, r), 0x100 * (r + 1) + c);
        EXPECT_EQ(m.GetCellType(3, r), m.GetCellType(2, r));
        EXPECT_EQ(m.GetCellType(4, r), m.GetCellType(2, r));
    }
    m.SetRowCount(4);
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(m.GetCellType(c, 2), m.GetCellType(c, 1));
        EXPECT_EQ(m.GetCellType(c, 3), m.GetCellType(c, 1));
    }
    // An empty matrix has no last line to repeat, so its new cells are 0. Setting the rows before
    // the columns also covers the state in which one dimension is still zero.
    TCellTypeMem e;
    e.SetRowCount(2);
    e.SetColCount(3);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(e.GetCellType(c, 1), 0);
}

TEST(CellTypeMem, InsertDeleteExchangeMove) {
    // Each operation starts from the same matrix of 2 columns and 3 rows. An inserted line repeats
    // the line at the insertion point, so two rows inserted at 1 leave 0x200 in three rows
    // running. A deletion is cut to the lines that exist: 10 rows from row 1 remove two and leave
    // one. A move shifts the lines between source and target by one place, while an exchange
    // leaves them alone.
    struct Case {
        const char* name;
        void (*op)(TCellTypeMem&);
        int cols, rows;
        std::vector<uint16_t> want; // row-major
    } cases[] = {
        {"insert row 1 x2",
         [](TCellTypeMem& m) { m.InsertRow(1, 2); },
         2,
         5,
         {0x100, 0x101, 0x200, 0x201, 0x200, 0x201, 0x200, 0x201, 0x300, 0x301}},
        {"delete past end", [](TCellTypeMem& m) { m.DeleteRow(1, 10); }, 2, 1, {0x100, 0x101}},
        {"delete row 0", [](TCellTypeMem& m) { m.DeleteRow(0, 1); }, 2, 2, {0x200, 0x201, 0x300, 0x301}},
        {"insert col 0",
         [](TCellTypeMem& m) { m.InsertCol(0, 1); },
         3,
         3,
         {0x100, 0x100, 0x101, 0x200, 0x200, 0x201, 0x300, 0x300, 0x301}},
        {"delete col past end", [](TCellTypeMem& m) { m.DeleteCol(1, 5); }, 1, 3, {0x100, 0x200, 0x300}},
        {"exchange rows",
         [](TCellTypeMem& m) { m.ExchangeRow(0, 2); },
         2,
         3,
         {0x300, 0x301, 0x200, 0x201, 0x100, 0x101}},
        {"exchange cols",
         [](TCellTypeMem& m) { m.ExchangeCol(0, 1); },
         2,
         3,
         {0x101, 0x100, 0x201, 0x200, 0x301, 0x300}},
        {"move row 0 to 2",
         [](TCellTypeMem& m) { m.MoveRow(0, 2); },
         2,
         3,
         {0x200, 0x201, 0x300, 0x301, 0x100, 0x101}},
        {"move row 2 to 0",
         [](TCellTypeMem& m) { m.MoveRow(2, 0); },
         2,
         3,
         {0x300, 0x301, 0x100, 0x101, 0x200, 0x201}},
    };
    for (const auto& c : cases) {
        TCellTypeMem m = Matrix(2, 3);
        c.op(m);
        // The sizes are asserted before the cells because the flattened list can't tell 2 by 3
        // from 3 by 2.
        ASSERT_EQ(m.ColCount(), c.cols) << c.name;
        ASSERT_EQ(m.RowCount(), c.rows) << c.name;
        std::vector<uint16_t> got;
        for (int r = 0; r < m.RowCount(); ++r)
            for (int cc = 0; cc < m.ColCount(); ++cc)
                got.push_back(m.GetCellType(cc, r));
        EXPECT_EQ(got, c.want) << c.name;
    }
}

// Insertion and growth treat a control record differently. An inserted column takes over nType but
// has its data cleared, while growth through SetRowCount copies the last row together with its
// data. The record set at column 1 therefore moves to column 2, and its data value 1 appears again
// in the new row 2.
TEST(CtrlMem, InsertClearsStateAndRowGrowthCopiesIt) {
    TCtrlMem m;
    m.SetColCount(2);
    m.SetRowCount(2);
    TCtrlRec check;
    check.nType = 1;
    check.data[0] = 1;
    m.SetTypeData(1, 1, check);
    m.InsertCol(1, 1);
    EXPECT_EQ(m.GetTypeData(1, 1).nType, 1);
    EXPECT_EQ(m.GetTypeData(1, 1).data[0], 0);
    EXPECT_EQ(m.GetTypeData(2, 1).data[0], 1);
    m.SetRowCount(3);
    EXPECT_EQ(m.GetTypeData(2, 2).data[0], 1);
    m.InsertRow(0, 1);
    EXPECT_EQ(m.GetTypeData(2, 0).nType, 0);
    // A deletion past the end is cut instead of reading beyond the block.
    m.DeleteRow(2, 100);
    EXPECT_EQ(m.RowCount(), 2);
    m.DeleteCol(1, 100);
    EXPECT_EQ(m.ColCount(), 1);
}

// The rectangles are left, top, right, bottom with both ends included. The first two overlap at
// cell 2,2, where the one added later wins the lookup. A cell outside them all gives the default
// rectangle.
TEST(MergeRects, LookupShiftAndRemnants) {
    TMergeRects m;
    m.AddRect({1, 1, 3, 2});
    m.AddRect({2, 2, 4, 4});
    m.AddRect({-1, 0, 1, 1}); // ignored
    EXPECT_EQ(m.Count(), 2);
    EXPECT_EQ(m.CellToGridRect(2, 2), (TGridRect{2, 2, 4, 4}));
    EXPECT_EQ(m.CellToGridRect(1, 1), (TGridRect{1, 1, 3, 2}));
    EXPECT_EQ(m.CellToGridRect(9, 9), TGridRect{});

    TMergeRects r;
    r.AddRect({0, 3, 1, 4});
    // A row inserted above the rectangle moves it down whole, from rows 3 to 4 to rows 4 to 5.
    r.InsertRow(1);
    EXPECT_EQ(r.GetRects(0), (TGridRect{0, 4, 1, 5}));
    TMergeRects c;
    c.AddRect({4, 1, 5, 1});
    // Deleting column 4 shrinks columns 4 to 5 to a single cell. One cell is no merge, so the
    // entry is dropped.
    c.DeleteCol(4);
    EXPECT_EQ(c.Count(), 0);
    TMergeRects copy;
    // Assign reports whether anything changed, so a second call with the same content returns
    // false.
    EXPECT_TRUE(copy.Assign(m));
    EXPECT_FALSE(copy.Assign(m));
    // Deletion goes by cell and takes each rectangle covering it; both cover 2,2, so none is left.
    m.DeleteRect(2, 2);
    EXPECT_EQ(m.Count(), 0);
}

TEST(TabMatrix, ParseTable) {
    // Short rows are padded to the widest one, hence the empty cell after "c". Quotes group a
    // field only when they open it and are closed again; otherwise they stay as text. CR, LF and
    // CRLF each end a row. An empty last field counts only when a line break follows: "a", tab,
    // newline gives two columns, but "a", tab alone gives one.
    struct Case {
        const char* text;
        std::vector<std::vector<std::string>> want;
    } cases[] = {
        {"a\tb\r\nc", {{"a", "b"}, {"c", ""}}},
        {"\"x\ty\"\tz", {{"x\ty", "z"}}},
        {"a\"b", {{"a\"b"}}},
        {"\"open", {{"\"open"}}},
        {"\"l1\nl2 \"\"q\"\"\"\r\n", {{"l1\nl2 \"q\""}}},
        {"a\rb\nc\r\n", {{"a"}, {"b"}, {"c"}}},
        {"a\t\n", {{"a", ""}}},
        {"a\t", {{"a"}}},
        {"", {}},
        {"日本\t語", {{"日本", "語"}}},
    };
    for (const auto& c : cases) {
        TTabMatrix t;
        t.SetTabText(c.text);
        ASSERT_EQ(t.RowCount(), static_cast<int>(c.want.size())) << c.text;
        for (int r = 0; r < t.RowCount(); ++r) {
            ASSERT_EQ(t.ColCount(), static_cast<int>(c.want[r].size())) << c.text;
            for (int col = 0; col < t.ColCount(); ++col)
                EXPECT_EQ(t.GetCells(col, r), c.want[r][col]) << c.text;
        }
    }
}

TEST(ConvCellType, UpgradeDowngradeAndLineSizes) {
    EXPECT_EQ(TConvertCellType_V101::Upgrade(0x95), 0x8200);
    EXPECT_EQ(TConvertCellType_V101::Upgrade(0xF0), 0x7000);
    EXPECT_EQ(TConvertCellType_V101::Upgrade(0x80), 0x8000);
    EXPECT_EQ(TConvertCellType_V101::Upgrade(0x5F), 0x080F);
    uint8_t code = 9;
    // A type with no one-byte code makes Downgrade return false and set the output to 0, so the 9
    // put there beforehand must be gone.
    EXPECT_FALSE(TConvertCellType_V101::Downgrade(0x0810, code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(TConvertCellType_V101::Downgrade(0x8801, code));
    EXPECT_EQ(code, 0xD1);
    EXPECT_EQ(TConvertCellType_V100::Upgrade(17), 0x8700);
    EXPECT_EQ(TConvertCellType_V100::Upgrade(26), 0x7000);
    EXPECT_EQ(TConvertCellType_V100::Upgrade(30), 0);
    EXPECT_TRUE(TConvertCellType_V100::Downgrade(0x8807, code));
    EXPECT_EQ(code, 25);
    EXPECT_FALSE(TConvertCellType_V100::Downgrade(0x0200, code));
    // Codes take 5 bits, and a line is rounded up to an even number of bytes. 8 cells need 40
    // bits, which is 5 bytes, stored as 6; 16 cells need exactly 10; 24 cells need 15, stored as
    // 16.
    EXPECT_EQ(TConvertCellType_V100(8, 1).BufferLineSize(), 6);
    EXPECT_EQ(TConvertCellType_V100(16, 1).BufferLineSize(), 10);
    EXPECT_EQ(TConvertCellType_V100(3, 1).BufferLineSize(), 2);
    EXPECT_EQ(TConvertCellType_V100(24, 1).BufferLineSize(), 16);
}

TEST(ConvCellType, Form100BitsAndStoredForms) {
    // Three cells with the codes 13 (input text), 1 (length) and 26 (special):
    // 01101 00001 11010 -> 0110 1000 | 0111 0100 (padded).
    const uint8_t bytes[] = {0x68, 0x74};
    TMemoryStream s(bytes, sizeof bytes);
    TCellTypeMem m;
    m.SetColCount(3);
    m.SetRowCount(1);
    ReadCellTypeMatrix(s, m, false);
    EXPECT_EQ(m.GetCellType(0, 0), 0x8000);
    EXPECT_EQ(m.GetCellType(1, 0), 0x0100);
    EXPECT_EQ(m.GetCellType(2, 0), 0x7000);

    TMemoryStream w;
    WriteCellTypeMatrix(w, m);
    // The header takes 8 bytes, seven characters and a closing zero, and each of the three cells
    // adds one byte.
    ASSERT_EQ(w.Size(), 8 + 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.Bytes().data())), "grid101");
    // This value has no one-byte code, so the writer changes to the form with two bytes per cell
    // and the other header text: 8 + 6 bytes.
    m.SetCellType(1, 0, 0x0810);
    TMemoryStream w2;
    WriteCellTypeMatrix(w2, m);
    ASSERT_EQ(w2.Size(), 8 + 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(w2.Bytes().data())), "grid102");

    TCellTypeMem back;
    back.SetColCount(3);
    back.SetRowCount(1);
    w2.SetPosition(0);
    ReadCellTypeMatrix(w2, back, true);
    EXPECT_EQ(back, m);
    // Other dimensions: the headed form is skipped and defaults stay.
    TCellTypeMem other;
    other.SetColCount(3);
    other.SetRowCount(1);
    w2.SetPosition(0);
    // Only the last argument differs from the read above; with false the headed bytes leave the
    // cells at 0.
    ReadCellTypeMatrix(w2, other, false);
    EXPECT_EQ(other.GetCellType(1, 0), 0);
}

TEST(ConvCellType, TruncatedStoredFormsRaiseAndKeepMatrix) {
    TCellTypeMem m;
    m.SetColCount(4);
    m.SetRowCount(3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m.SetCellType(c, r, r == 1 ? 0x0810 : 0x8100);
    // The false pass must come first, because the true pass edits m in place. It replaces the
    // 0x0810 cells of row 1, the ones with no one-byte code, so both stored forms get cut.
    for (bool v101 : {false, true}) {
        if (v101)
            m.SetCellType(0, 1, 0x8100), m.SetCellType(1, 1, 0x8100), m.SetCellType(2, 1, 0),
                m.SetCellType(3, 1, 0);
        TMemoryStream w;
        WriteCellTypeMatrix(w, m);
        const auto& full = w.Bytes();
        for (size_t cut = 0; cut < full.size(); ++cut) {
            TMemoryStream s(full.data(), cut);
            TCellTypeMem t;
            t.SetColCount(4);
            t.SetRowCount(3);
            // A marker that the stream doesn't contain. If a read raises, it must still be there,
            // which shows that no cell is stored before the input has proved long enough.
            t.SetCellType(0, 0, 0x1234);
            try {
                ReadCellTypeMatrix(s, t, true);
            } catch (const EReadError&) {
                EXPECT_EQ(t.GetCellType(0, 0), 0x1234) << cut;
            }
        }
        // Seeded mutations of the header and the words never read outside.
        uint32_t seed = 12345;
        for (int k = 0; k < 200; ++k) {
            auto bytes = full;
            seed = seed * 1103515245u + 12345u;
            bytes[seed % bytes.size()] ^= static_cast<uint8_t>(seed >> 16);
            TMemoryStream s(bytes.data(), bytes.size());
            TCellTypeMem t;
            t.SetColCount(4);
            t.SetRowCount(3);
            try {
                ReadCellTypeMatrix(s, t, true);
            } catch (const EReadError&) {
            }
            // Whether or not the read raised, bytes in the stream must not resize the caller's
            // matrix.
            EXPECT_EQ(t.ColCount(), 4);
        }
    }
}

TEST(CellsStyle, DefaultsAndStationSettings) {
    TCellsStyle st;
    EXPECT_EQ(st.Length().SKeta(), 5);
    EXPECT_EQ(st.Length().Kamma(), esKamma);
    EXPECT_EQ(st.Axis().SKeta(), 6);
    EXPECT_EQ(st.Param().SKeta(), 3);
    EXPECT_EQ(st.Degnity().DegStyle(), esDMS);
    EXPECT_EQ(st.Station().SKeta(), 6);
    int refreshes = 0;
    st.SetOnRefresh([&] { ++refreshes; });
    TStaNode& n = st.Station().GetStaAry(0);
    // A pitch of zero or below is refused without a refresh.
    n.SetPitch(0);
    n.SetPitch(-5);
    EXPECT_EQ(refreshes, 0);
    int seenBk = 0;
    // The callback runs inside SetPitch, before bkPitch is updated, so it still sees 100; after
    // the call bkPitch is 20.
    st.SetOnRefresh([&] { seenBk = n.bkPitch; });
    n.SetPitch(20);
    EXPECT_EQ(seenBk, 100); // old pitch while the grid re-formats
    EXPECT_EQ(n.bkPitch, 20);

    TStaNode& m = st.Station().GetStaAry(1);
    // Min never stays above Max: the setter called last wins and pulls the other bound along.
    // Setting Max to 100 lowers Min from 200 to 100, then setting Min to 300 raises Max to 300.
    m.SetMin(200);
    m.SetMax(100);
    EXPECT_EQ(m.Min(), 100);
    m.SetMin(300);
    EXPECT_EQ(m.Max(), 300);
    // NaN compares unequal to itself, so a node holding it isn't even equal to itself.
    TStaNode nan;
    nan.SetMax(NAN);
    EXPECT_FALSE(nan.Equal(nan));

    refreshes = 0;
    st.SetOnRefresh([&] { ++refreshes; });
    // The setting reaches the nodes up to the last index, 255, yet the grid is refreshed once and
    // not per node.
    st.Station().SetLessSta(esStaKyori);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(st.Station().GetStaAry(255).LessSta(), esStaKyori);
    try {
        st.Station().GetStaAry(256);
        FAIL();
    } catch (const ERangeError& e) {
        EXPECT_STREQ(e.what(), "StaAry[256] is Out of Range]");
    }
    TStaEditStyle other;
    other.SetSign(esSigned);
    other.SetPitch(50);
    // Only the node's own settings are taken from the style: the pitch of 50 arrives in node 3,
    // while the sign of the whole station style stays unsigned.
    st.Station().SetStaStyleAry(3, other);
    EXPECT_EQ(st.Station().Sign(), esUnSigned);
    EXPECT_EQ(st.Station().GetStaAry(3).Pitch(), 50);
    EXPECT_EQ(st.Station().GetStaStyleAry(3).Pitch(), 50);

    TCellsStyle copy;
    EXPECT_FALSE(copy.Equal(st));
    copy.Assign(st);
    EXPECT_TRUE(copy.Equal(st));
}
