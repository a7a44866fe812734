/*
 * Tests the text form of a line style and the grid that sorts the end points of connection records
 * into cells. For the grid the order matters: add the records, call DivisionArea, and only then
 * read pitches and cells. Its entries point at the records themselves, so these have to outlive
 * the grid's use.
 */
#include "engine/drawing/EditRecords.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

TEST(EditRecords, LineStyleTextRoundTrip) {
    TLuLineStyle s{};
    s.dValue = 0.25;
    s.LStyle.nColor = 2;
    s.LStyle.nStyle = 1;
    EXPECT_EQ(LineStyleToText(s), "\"0.25000\", \"2\", \"1\"");
    // The text keeps five decimals, so this value comes back as 1.23457 and not in full.
    s.dValue = 1.2345678;
    s.LStyle.nColor = -7;
    TLuLineStyle t{};
    ParseLineStyleText(LineStyleToText(s), t);
    EXPECT_DOUBLE_EQ(t.dValue, 1.23457);
    EXPECT_EQ(t.LStyle.nColor, -7);
    EXPECT_EQ(t.LStyle.nStyle, 1);
    ParseLineStyleText("3.5,4,5", t); // unquoted items read the same
    EXPECT_DOUBLE_EQ(t.dValue, 3.5);
    EXPECT_EQ(t.LStyle.nStyle, 5);
}

TEST(EditRecords, MalformedLineStyleText) {
    TLuLineStyle t{};
    t.dValue = 9;
    // A missing item and an unreadable one raise different errors; 2.5 is unreadable because the
    // second item must be a whole number.
    EXPECT_THROW(ParseLineStyleText("\"0.5\", \"2\"", t), EListError);
    EXPECT_THROW(ParseLineStyleText("\"x\", \"2\", \"1\"", t), EConvertError);
    EXPECT_THROW(ParseLineStyleText("\"0.5\", \"2.5\", \"1\"", t), EConvertError);
    EXPECT_EQ(t.dValue, 9); // untouched on failure
}

TConnInfo Line(double x1, double y1, double x2, double y2) {
    TConnInfo c{};
    c.TanPnt[0] = TPointX(x1, y1, 0);
    c.TanPnt[1] = TPointX(x2, y2, 0);
    return c;
}

TEST(EditRecords, DivRectsCellsOfEndPoints) {
    TConnInfo a = Line(0, 0, 64, 12.8), b = Line(128, 25.6, 1, 1);
    TDivRects d;
    EXPECT_FALSE(d.DivisionArea()); // nothing added
    d.AddPoint(&a);
    d.AddPoint(&b);
    ASSERT_TRUE(d.DivisionArea());
    // The ends span 128 by 25.6, split into 128 cells each way: pitch 1 and 0.2.
    EXPECT_DOUBLE_EQ(d.PitchX(), 1);
    EXPECT_DOUBLE_EQ(d.PitchY(), 0.2);
    int x = 0, y = 0;
    // Positions outside the extent are moved to the nearest border cell.
    d.GetPos(-5, -5, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    d.GetPos(500, 500, x, y);
    EXPECT_EQ(x, 127);
    EXPECT_EQ(y, 127);
    d.GetPos(128, 25.6, x, y); // the extent's own corner
    EXPECT_EQ(x, 127);
    EXPECT_EQ(y, 127);
    d.GetPos(64.5, 12.9, x, y);
    EXPECT_EQ(x, 64);
    EXPECT_EQ(y, 64);
    ASSERT_EQ(d.GetDivRect(64, 64).size(), 1u);
    EXPECT_EQ(d.GetDivRect(64, 64)[0].Info, &a);
    // The second end of a, (64, 12.8), falls in cell 64, 12.8 / 0.2 = 64.
    EXPECT_EQ(d.GetDivRect(64, 64)[0].Index, 1);
    EXPECT_EQ(d.GetDivRect(127, 127).size(), 1u);
    const TRectX& r = d.GetDivRectPos(3, 2);
    EXPECT_DOUBLE_EQ(r.dX1, 3);
    EXPECT_DOUBLE_EQ(r.dX2, 4);
    EXPECT_DOUBLE_EQ(r.dY1, 0.4);
    // A second division registers every end again.
    ASSERT_TRUE(d.DivisionArea());
    EXPECT_EQ(d.GetDivRect(64, 64).size(), 2u);
}

TEST(EditRecords, DivRectsDegenerateExtents) {
    TConnInfo v1 = Line(5, 0, 5, 100), v2 = Line(5, 50, 5, 25);
    TDivRects d;
    d.AddPoint(&v1);
    d.AddPoint(&v2);
    ASSERT_TRUE(d.DivisionArea()); // all on one vertical line
    EXPECT_LT(d.PitchX(), 1e-8);
    int x = 9, y = 0;
    d.GetPos(5, 50, x, y);
    EXPECT_EQ(x, 0);
    // The height of 100 gives a pitch of 0.78125, and 50 / 0.78125 = 64.
    EXPECT_EQ(y, 64);

    TConnInfo dot = Line(3, 3, 3, 3);
    TDivRects z;
    z.AddPoint(&dot);
    // A single spot has no extent in either direction, so there is nothing to divide.
    EXPECT_FALSE(z.DivisionArea());
}

} // namespace
} // namespace kel
